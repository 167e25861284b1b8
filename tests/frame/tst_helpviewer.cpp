/*
 * Drives the one help window of the program: creating it, jumping to anchors, searching, finding
 * pages over the language folders and reloading. initTestCase() lays out a small program folder
 * with help pages, and a misleading one in the working folder, before the viewer exists. The
 * window is created by the first test and shared by the later ones, so init() puts language, page,
 * search text and scroll position back before each row. The small helpers read the state of that
 * shared window.
 */
#include "core/languageregistry.h"
#include "core/programfolder.h"
#include "frame/helpviewer.h"
#include "eventwatch.h"
#include "testsupport.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTextBlock>
#include <QTextBrowser>
#include <QtTest>
#include "testmain.h"

namespace tst_helpviewer {

namespace {

// A bare file name without a folder: the viewer has to find it over its search paths, and the
// source of the browser stays this relative name.
const QString helpFile = QStringLiteral("RorezarivIvezeHelp.html");

// A help page: its title line, a text near the top, and anchors far below.
QByteArray helpPage(const char* title)
{
    QByteArray page = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
                      "</head><body><h1>";
    page += title;
    page += "</h1><p>Anfangstext</p><p><a href=\"setlang:GB\">English</a></p>";
    // Filler, so that the first anchor lies well below the visible part and a jump to it gives a
    // scroll value above 0. The search test starts at number 150 of these lines.
    for (int i = 0; i < 200; ++i)
        page += "<p>Zeile " + QByteArray::number(i) + "</p>";
    page += "<p><a name=\"WettkampfEdit\">Wettkampf</a></p>";
    for (int i = 0; i < 100; ++i)
        page += "<p>Mehr " + QByteArray::number(i) + "</p>";
    // The bytes C3 9C are the letter Ü in UTF-8. The literal is split after them, because the b
    // that follows is a hex digit and would be read as part of the escape.
    page += QByteArray("<p><a name=\"\xc3\x9c" "bersicht\">Overview</a></p>");
    // Text after the last anchor as well, so the page can scroll far enough to reach it.
    for (int i = 0; i < 100; ++i)
        page += "<p>Ende " + QByteArray::number(i) + "</p>";
    return page + "</body></html>";
}

HelpViewer* viewer()
{
    return HelpViewer::viewer();
}

QTextBrowser* browser()
{
    // Needs an existing window; viewer() returns null until the first use of the help.
    return viewer()->browser();
}

int scrollValue()
{
    return browser()->verticalScrollBar()->value();
}

QString title()
{
    // The heading is the first block of the page, which tells the help files apart by their
    // titles.
    return browser()->document()->firstBlock().text();
}

int helpWindows()
{
    int count = 0;
    // Hidden windows are in this list too, so a second viewer would be counted even if it was not
    // shown.
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += qobject_cast<HelpViewer*>(widget) != nullptr;
    return count;
}

} // namespace

class TestHelpViewer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    // Has to stay the first test: it checks the very creation of the window, and later ones such
    // as backAndForward() use the viewer it leaves behind.
    void firstUseCreatesOneWindow();
    void anchors_data();
    void anchors();
    void minimizedWindowIsRestored();
    void searchWrapsOnce_data();
    void searchWrapsOnce();
    void lookupOverLanguageFolders_data();
    void lookupOverLanguageFolders();
    void languageChangeReloadsFromTop();
    void setlangLinkReadsPageAgain();
    void backAndForward();

private:
    QString program;
};

void TestHelpViewer::initTestCase()
{
    useTestSettings(QStringLiteral("HelpViewerTest"));

    // Language folders beside the "program"; the working folder holds a
    // German help of its own that must not be found.
    program = testWorkDir() + QStringLiteral("/program");
    const QString p = program + QLatin1Char('/');
    // FR gets a lang.txt but no help page, which makes it the case for the fallback language.
    for (const char* folder : { "DE", "GB", "FR" })
        QVERIFY(QDir().mkpath(p + QLatin1String(folder)));
    QVERIFY(writeTestFile(p + "DE/lang.txt", "Deutsch\n"));
    QVERIFY(writeTestFile(p + "GB/lang.txt", "English\n"));
    QVERIFY(writeTestFile(p + "FR/lang.txt", "Français\n"));
    QVERIFY(writeTestFile(p + "DE/" + helpFile, helpPage("Deutsche Hilfe")));
    QVERIFY(writeTestFile(p + "GB/" + helpFile, helpPage("English help")));
    QVERIFY(writeTestFile(p + "Other.html", "<p>Hilfe neben den Sprachen</p>"));
    QVERIFY(QDir().mkpath(testWorkDir() + QStringLiteral("/work/DE")));
    QVERIFY(writeTestFile(testWorkDir() + QStringLiteral("/work/DE/lang.txt"), "Falsch\n"));
    QVERIFY(writeTestFile(testWorkDir() + QStringLiteral("/work/DE/") + helpFile, helpPage("Falsche Hilfe")));
    // From here on, a lookup relative to the working folder would show "Falsche Hilfe" instead of
    // the page in the program folder.
    QVERIFY(QDir::setCurrent(testWorkDir() + QStringLiteral("/work")));
    setProgramFolder(program);

    QVERIFY(!viewer());
    // The name comes from GB/lang.txt in the program folder, so the registry looks there.
    QCOMPARE(LanguageRegistry::find(QStringLiteral("GB"))->name, QStringLiteral("English"));
}

void TestHelpViewer::init()
{
    LanguageRegistry::setLanguage(QStringLiteral("DE"), QStringLiteral("de"));
    // Skipped before the first test, which expects to find no viewer.
    if (viewer()) {
        viewer()->findChild<QLineEdit*>(QStringLiteral("searchEdit"))->clear();
        HelpViewer::setSource(helpFile);
        browser()->verticalScrollBar()->setValue(0);
    }
}

void TestHelpViewer::firstUseCreatesOneWindow()
{
    PromptRecorder prompts;
    HelpViewer::setSource(helpFile);
    QVERIFY(viewer());
    QVERIFY(!viewer()->parent());
    // Setting the source creates the window and loads the page but does not show it; that is left
    // to showHelp().
    QVERIFY(!viewer()->isVisible());
    QCOMPARE(viewer()->windowTitle(), QStringLiteral("Kavo2008-Qt HelpViewer"));
    QCOMPARE(title(), QStringLiteral("Deutsche Hilfe"));
    QCOMPARE(helpWindows(), 1);

    HelpViewer::showHelp(QStringLiteral("WettkampfEdit"));
    HelpViewer* first = viewer();
    QVERIFY(first->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(first));
    // Scrolling may come after the window is laid out, so this waits for it.
    QTRY_VERIFY(scrollValue() > 0);
    // The page has no such anchor; the same window must be used all the same.
    HelpViewer::showHelp("ApplicationWindow");
    QCOMPARE(viewer(), first);
    QCOMPARE(helpWindows(), 1);

    // Closing only hides it.
    first->close();
    QVERIFY(!first->isVisible());
    HelpViewer::showHelp(QString());
    QCOMPARE(viewer(), first);
    QVERIFY(first->isVisible());
    QVERIFY(prompts.prompts.isEmpty());
}

void TestHelpViewer::anchors_data()
{
    QTest::addColumn<QByteArray>("anchor");
    QTest::addColumn<bool>("scrolls");
    // The rows hold raw bytes for the overload that takes a const char*. The same anchor is asked
    // for twice: as C3 9C in UTF-8 and as DC in ISO-8859-1. DC followed by b is not valid UTF-8,
    // so the viewer has to accept both encodings.
    QTest::newRow("class name") << QByteArray("WettkampfEdit") << true;
    QTest::newRow("UTF-8") << QByteArray("\xc3\x9c" "bersicht") << true;
    QTest::newRow("ISO-8859-1") << QByteArray("\xdc" "bersicht") << true;
    QTest::newRow("unknown") << QByteArray("NoSuchAnchor") << false;
}

void TestHelpViewer::anchors()
{
    QFETCH(QByteArray, anchor);
    QFETCH(bool, scrolls);
    HelpViewer::showHelp(anchor.constData());
    QVERIFY(QTest::qWaitForWindowExposed(viewer()));
    // init() scrolled to the top, so an unknown anchor must leave the value at 0.
    QCOMPARE(scrollValue() > 0, scrolls);
    if (!scrolls)
        return;
    // An empty anchor leaves the page where it is.
    const int where = scrollValue();
    HelpViewer::showHelp(QString());
    QCOMPARE(scrollValue(), where);
    // A null pointer counts as an empty anchor.
    HelpViewer::showHelp(static_cast<const char*>(nullptr));
    QCOMPARE(scrollValue(), where);
}

void TestHelpViewer::minimizedWindowIsRestored()
{
    HelpViewer::showHelp(QStringLiteral("WettkampfEdit"));
    viewer()->showMinimized();
    QVERIFY(viewer()->isMinimized());
    // The same anchor again: the call has to restore the window even though the page does not
    // change.
    HelpViewer::showHelp(QStringLiteral("WettkampfEdit"));
    QVERIFY(!viewer()->isMinimized());
    QVERIFY(viewer()->isVisible());
}

void TestHelpViewer::searchWrapsOnce_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("found");
    // The search starts at "Zeile 150". "Anfangstext" stands above it and is found only after
    // wrapping to the top; "Ende 99" lies below. The second column is the selected text as the
    // page spells it, empty if nothing was found.
    QTest::newRow("above the cursor, other case") << "anfangstext" << "Anfangstext";
    QTest::newRow("below the cursor") << "Ende 99" << "Ende 99";
    QTest::newRow("part of a word") << "ettkamp" << "ettkamp";
    QTest::newRow("missing") << "nirgends" << "";
}

void TestHelpViewer::searchWrapsOnce()
{
    QFETCH(QString, text);
    QFETCH(QString, found);
    PromptRecorder prompts;
    HelpViewer::showHelp(QStringLiteral("WettkampfEdit"));
    QTextCursor cursor = browser()->textCursor();
    // Takes just the end of the match, without its selection; otherwise the row for missing text
    // would still see "Zeile 150" selected.
    cursor.setPosition(browser()->document()->find(QStringLiteral("Zeile 150")).position());
    browser()->setTextCursor(cursor);
    auto* edit = viewer()->findChild<QLineEdit*>(QStringLiteral("searchEdit"));
    QVERIFY(edit);
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(browser()->textCursor().selectedText(), found);
    // Text that is not found is no reason for a message box.
    QVERIFY(prompts.prompts.isEmpty());
}

void TestHelpViewer::lookupOverLanguageFolders_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("shown");
    QTest::newRow("German") << "DE" << "de" << helpFile << "Deutsche Hilfe";
    QTest::newRow("English") << "GB" << "de" << helpFile << "English help";
    QTest::newRow("French without help: DE") << "FR" << "de" << helpFile << "Deutsche Hilfe";
    // FR has no page, so the fallback decides: GB is searched before DE, which comes last. The
    // fallback is given in small letters and still finds the folder GB.
    QTest::newRow("French, English fallback") << "FR" << "gb" << helpFile << "English help";
    QTest::newRow("no language") << "" << "de" << helpFile << "Deutsche Hilfe";
    QTest::newRow("beside the language folders") << "GB" << "de" << "Other.html" << "Hilfe neben den Sprachen";
}

void TestHelpViewer::lookupOverLanguageFolders()
{
    QFETCH(QString, language);
    QFETCH(QString, fallback);
    QFETCH(QString, file);
    QFETCH(QString, shown);
    // No language in force: a code that no folder holds.
    LanguageRegistry::setLanguage(language.isEmpty() ? QStringLiteral("XX") : language, fallback);
    // The stored language is removed as well; the row expects current() to report an empty folder.
    if (language.isEmpty())
        QSettings().remove(QStringLiteral("LANGUAGE"));
    QCOMPARE(LanguageRegistry::current()->folder, language);
    HelpViewer::setSource(file);
    QCOMPARE(title(), shown);
    const QStringList paths = browser()->searchPaths();
    // Four paths in each row, whatever the language: the program folder is second and DE last, as
    // the final resort.
    QCOMPARE(paths.size(), 4);
    QCOMPARE(paths.at(1), program);
    QCOMPARE(paths.at(3), program + QStringLiteral("/DE"));
}

void TestHelpViewer::languageChangeReloadsFromTop()
{
    // Created before the change, so that it catches the line checked at the end.
    DebugLog log;
    HelpViewer::showHelp(QStringLiteral("WettkampfEdit"));
    QVERIFY(QTest::qWaitForWindowExposed(viewer()));
    QVERIFY(scrollValue() > 0);
    LanguageRegistry::setLanguage(QStringLiteral("GB"), QStringLiteral("de"));
    QEvent change(QEvent::LanguageChange);
    // sendEvent() delivers at once, so the page can be checked without waiting.
    QApplication::sendEvent(viewer(), &change);
    QCOMPARE(title(), QStringLiteral("English help"));
    QCOMPARE(scrollValue(), 0);
    QCOMPARE(browser()->source(), QUrl::fromLocalFile(helpFile));
    QVERIFY(log.has(QStringLiteral("HelpViewer::changeEvent GB")));
}

void TestHelpViewer::setlangLinkReadsPageAgain()
{
    HelpViewer::showHelp(QStringLiteral("WettkampfEdit"));
    const QString path = program + QStringLiteral("/DE/") + helpFile;
    // The new text on disk shows that the page is read again and not taken from memory.
    QVERIFY(writeTestFile(path, helpPage("Neue Hilfe")));
    // The page is only reloaded under the current language.
    viewer()->checkAnchorClicked(QUrl(QStringLiteral("setlang:GB")));
    // The reload does not happen within the call, hence the waiting.
    QTRY_COMPARE(title(), QStringLiteral("Neue Hilfe"));
    QTRY_COMPARE(browser()->source(), QUrl::fromLocalFile(helpFile));
    QCOMPARE(LanguageRegistry::current()->folder, QStringLiteral("DE"));
    // Later tests expect the German title again.
    QVERIFY(writeTestFile(path, helpPage("Deutsche Hilfe")));

    // Other links are left to the browser.
    viewer()->checkAnchorClicked(QUrl(QStringLiteral("https://example.org/x")));
    viewer()->checkAnchorClicked(QUrl::fromLocalFile(QStringLiteral("Other.html")));
    // Runs what is queued first; a reload set off by the links above would otherwise go unnoticed.
    QVERIFY(runQueued());
    QCOMPARE(browser()->source(), QUrl::fromLocalFile(helpFile));
}

void TestHelpViewer::backAndForward()
{
    auto* back = viewer()->findChild<QPushButton*>(QStringLiteral("backButton"));
    auto* forward = viewer()->findChild<QPushButton*>(QStringLiteral("forwardButton"));
    auto* home = viewer()->findChild<QPushButton*>(QStringLiteral("homeButton"));
    QVERIFY(back && forward && home);
    // The page loads of init() and of earlier tests would leave the back button enabled.
    browser()->clearHistory();
    QVERIFY(!back->isEnabled());
    HelpViewer::setSource(QStringLiteral("Other.html"));
    QVERIFY(back->isEnabled());
    QVERIFY(!forward->isEnabled());
    back->click();
    QCOMPARE(title(), QStringLiteral("Deutsche Hilfe"));
    QVERIFY(forward->isEnabled());
    forward->click();
    QCOMPARE(browser()->source(), QUrl::fromLocalFile(QStringLiteral("Other.html")));
    // Home leads to the German start page, here from Other.html.
    home->click();
    QCOMPARE(title(), QStringLiteral("Deutsche Hilfe"));
}

JORV_TEST_MAIN(TestHelpViewer)

} // namespace tst_helpviewer
#include "tst_helpviewer.moc"
