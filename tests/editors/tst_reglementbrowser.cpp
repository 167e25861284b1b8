// The rules text browser over language folders made by the test: loading
// the rules text and reloading it on a language change, scrolling to an
// exercise, the animation mode with its fitting, speed and Back, the binary
// test of linked files, missing files and web links with their notices,
// the text search and the official PDF documents.
#include "editors/reglementbrowser.h"
#include "core/programfolder.h"
#include "core/siteaddresses.h"
#include "eventwatch.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMovie>
#include <QScrollBar>
#include <QSlider>
#include <QTextBrowser>
#include <QTimer>
#include <QTranslator>
#include <QtTest>
#include "testmain.h"

namespace tst_reglementbrowser {

namespace {

// Makes base text 87 name another language folder.
class FolderTranslator : public QTranslator
{
public:
    explicit FolderTranslator(const QString& folder) : folder(folder) {}

    // Answers a single context and source text pair, the one that names the language folder. The
    // null string returned for other texts makes Qt ask the next translator and finally fall back
    // to the source text, so the rest of the interface stays German.
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        if (qstrcmp(context, "JorvBaseText") == 0 && qstrcmp(sourceText, "DE") == 0)
            return folder;
        return QString();
    }
    // QTranslator counts itself as empty as long as no translation file is loaded, and Qt sends no
    // language change event for an empty translator. Without this override, installing one would
    // change nothing in the browser.
    bool isEmpty() const override { return false; }

private:
    QString folder;
};

QString inBase(const QString& relative)
{
    return languagePath(relative);
}

QUrl fileUrl(const QString& relative)
{
    return QUrl::fromLocalFile(inBase(relative));
}

// A rules text long enough to scroll, with one anchor per exercise.
QByteArray rulesText(const QString& title)
{
    // The title comes first in the text, so the tests tell the languages apart by how the plain
    // text starts. The charset line is needed because the titles and paragraphs contain umlauts
    // and accents in UTF-8.
    QByteArray html = "<html><head><meta charset=\"utf-8\"></head><body><h1>" + title.toUtf8() + "</h1>\n";
    html += "<p><a name=\"1001a\"></a>1001a Reitsitz</p>\n";
    // These lines push the anchor 1102a far below the visible part, so a scroll position above 0
    // proves that the view jumped there.
    for (int i = 0; i < 150; ++i)
        html += "<p>Zeile " + QByteArray::number(i) + "</p>\n";
    // "Kehrsitz" occurs exactly twice, here and in the last paragraph. search() relies on this:
    // its third search has to be back at this place.
    html += "<p><a name=\"1102a\"></a>1102a Kehrsitz vorwärts</p>\n";
    // Filler below the anchor as well, so the view has room to scroll on past 1102a.
    for (int i = 0; i < 150; ++i)
        html += "<p>Mehr " + QByteArray::number(i) + "</p>\n";
    html += "<p>Kehrsitz rückwärts</p>\n</body></html>\n";
    return html;
}

// Scroll positions and fitted sizes need a window that is really laid out. False means the window
// was not exposed within the waiting time of Qt, so callers wrap this in QVERIFY.
bool shown(QWidget& widget, int width = 400, int height = 300)
{
    widget.resize(width, height);
    widget.show();
    return QTest::qWaitForWindowExposed(&widget);
}

} // namespace

class TestReglementBrowser : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void layout();
    void loadsRulesText();
    void languageChangeReloads();
    void showUebungReloadsOnlyFirst();
    void animation();
    void speed();
    void linkedFiles_data();
    void linkedFiles();
    void unopenableFileKeepsVerdict();
    void missingFile_data();
    void missingFile();
    void notices_data();
    void notices();
    void search();
    void pdf_data();
    void pdf();
    void pdfChoice();
};

// Runs before each test function and again before each data row, so lists, copies and linked files
// written by one row are gone for the next.
void TestReglementBrowser::init()
{
    QDir(inBase(QStringLiteral("DE"))).removeRecursively();
    QDir(inBase(QStringLiteral("FR"))).removeRecursively();
    // GB has no rules text of its own here. It exists only while a row of pdf() puts a list into
    // it.
    QDir(inBase(QStringLiteral("GB"))).removeRecursively();
    QVERIFY(writeTestFile(inBase(QStringLiteral("DE/Reglement.html")), rulesText(QStringLiteral("Deutsch"))));
    QVERIFY(writeTestFile(inBase(QStringLiteral("FR/Reglement.html")), rulesText(QStringLiteral("Français"))));
    // QFile::copy neither overwrites a file nor creates folders. It works because DE was removed
    // above and created again by writing the rules text.
    QVERIFY(QFile::copy(testDataPath(QStringLiteral("rules/anim.gif")), inBase(QStringLiteral("DE/anim.gif"))));
    // Missing local files are looked up below this address; missingFile() expects its links to
    // start with it.
    setSiteAddress(Site::RulesWebPage, QStringLiteral("http://rules.test/docs/"));
}

// Runs after failed tests too, so the address set in init() does not stay behind.
void TestReglementBrowser::cleanup()
{
    setSiteAddress(Site::RulesWebPage, QString());
}

void TestReglementBrowser::layout()
{
    ReglementBrowser browser(nullptr);
    QCOMPARE(browser.findChild<QLabel*>(QStringLiteral("title"))->text(),
             QStringLiteral("<font size=+2>Erläuterungen</font>"));
    QCOMPARE(browser.searchEdit()->placeholderText(), QStringLiteral("Suche in der Beschreibung"));
    QCOMPARE(browser.findChild<QWidget*>(QStringLiteral("pdfButton"))->toolTip(),
             QStringLiteral("Öffnet das offizielle PDF-Reglement"));
    // With openLinks off, QTextBrowser does not follow a clicked link itself but still emits
    // anchorClicked. That leaves the choice between text, animation and desktop to the browser.
    QVERIFY(!browser.textView()->openLinks());
    // The window is never shown here, so isVisible() would be false for each child. isHidden()
    // reads the child's own hidden state and tells something even now.
    QVERIFY(browser.movieLabel()->isHidden());
    QVERIFY(browser.speedSlider()->isHidden());
    QCOMPARE(browser.speedSlider()->minimum(), 30);
    QCOMPARE(browser.speedSlider()->maximum(), 200);
    QCOMPARE(browser.speedSlider()->tickInterval(), 25);
    QCOMPARE(browser.speedSlider()->tickPosition(), QSlider::TicksBelow);
    QCOMPARE(browser.speedSlider()->value(), 100);
    // No translator is installed, so the base text "DE" itself is the folder name.
    QCOMPARE(ReglementBrowser::languageFolder(), inBase(QStringLiteral("DE")));
}

void TestReglementBrowser::loadsRulesText()
{
    ReglementBrowser browser(nullptr);
    // The text is loaded by the constructor; the browser need not be shown for it.
    QCOMPARE(browser.textView()->source(), fileUrl(QStringLiteral("DE/Reglement.html")));
    QVERIFY(browser.textView()->toPlainText().startsWith(QStringLiteral("Deutsch")));
}

void TestReglementBrowser::languageChangeReloads()
{
    ReglementBrowser browser(nullptr);
    DebugLog log;
    FolderTranslator french(QStringLiteral("FR"));
    // Qt passes the language change on to the top-level widgets through the event loop, so the new
    // source is awaited with QTRY_COMPARE instead of being read at once.
    QCoreApplication::installTranslator(&french);
    QTRY_COMPARE(browser.textView()->source(), fileUrl(QStringLiteral("FR/Reglement.html")));
    QVERIFY(browser.textView()->toPlainText().startsWith(QStringLiteral("Français")));
    QVERIFY(log.has(QStringLiteral("languageChanged: ReglementBrowser")));

    // A language without rules text leaves the view empty.
    FolderTranslator missing(QStringLiteral("XX"));
    // Qt asks the translator installed last first, so XX wins although the French one is still
    // installed.
    QCoreApplication::installTranslator(&missing);
    QTRY_COMPARE(browser.textView()->source(), fileUrl(QStringLiteral("XX/Reglement.html")));
    QVERIFY(browser.textView()->toPlainText().isEmpty());

    // With both translators removed, the source text counts again and the folder is DE once more.
    QCoreApplication::removeTranslator(&missing);
    QCoreApplication::removeTranslator(&french);
    QTRY_COMPARE(browser.textView()->source(), fileUrl(QStringLiteral("DE/Reglement.html")));
    QVERIFY(browser.textView()->toPlainText().startsWith(QStringLiteral("Deutsch")));
}

void TestReglementBrowser::showUebungReloadsOnlyFirst()
{
    QVERIFY(writeTestFile(inBase(QStringLiteral("DE/note.txt")), "Hinweis\n"));
    ReglementBrowser browser(nullptr);
    QVERIFY(shown(browser));
    QScrollBar* scroll = browser.textView()->verticalScrollBar();

    // Browsed away before the first exercise: the rules text comes back.
    browser.sourceChanged(fileUrl(QStringLiteral("DE/note.txt")));
    QCOMPARE(browser.textView()->source(), fileUrl(QStringLiteral("DE/note.txt")));
    browser.showUebung(QStringLiteral("1102a"));
    QCOMPARE(browser.textView()->source(), fileUrl(QStringLiteral("DE/Reglement.html")));
    QTRY_VERIFY(scroll->value() > 0);
    // Kept as the reference for the next jump: 1001a stands right below the title, so its scroll
    // position has to be smaller.
    const int at1102 = scroll->value();
    browser.showUebung(QStringLiteral("1001a"));
    QTRY_VERIFY(scroll->value() < at1102);

    // Later choices stay on the page shown.
    browser.sourceChanged(fileUrl(QStringLiteral("DE/note.txt")));
    // The one reload was used up by the first call above. The note has no anchor 1102a, and the
    // page stays the same.
    browser.showUebung(QStringLiteral("1102a"));
    QCOMPARE(browser.textView()->source(), fileUrl(QStringLiteral("DE/note.txt")));
}

// Follows one animation from the clicked link through fitting to Back. The movie label and slider
// take the place of the text view and search bar, and hiding the animation swaps them back.
void TestReglementBrowser::animation()
{
    ReglementBrowser browser(nullptr);
    QVERIFY(shown(browser, 400, 300));
    QScrollBar* scroll = browser.textView()->verticalScrollBar();
    browser.showUebung(QStringLiteral("1102a"));
    QTRY_VERIFY(scroll->value() > 0);
    // The place in the text before the animation; Back has to return to it.
    const int position = scroll->value();

    // A link clicked in the text.
    emit browser.textView()->anchorClicked(fileUrl(QStringLiteral("DE/anim.gif")));
    QVERIFY(browser.textView()->isHidden());
    QVERIFY(browser.searchBar()->isHidden());
    QVERIFY(!browser.movieLabel()->isHidden());
    QVERIFY(!browser.speedSlider()->isHidden());
    QCOMPARE(browser.movie()->state(), QMovie::Running);
    QCOMPARE(browser.movieLabel()->movie(), browser.movie());
    QVERIFY(browser.movieLabel()->hasScaledContents());
    // 8 x 4 pixels into 400 - 20 by 300 - 60: the width decides (47.5).
    QCOMPARE(browser.movieLabel()->size(), QSize(380, 190));

    // (300 - 20) / 8 = 35 is smaller than (300 - 60) / 4 = 60, so the width decides again: 8 x 35
    // by 4 x 35 gives 280 by 140.
    browser.resize(300, 300);
    QTRY_COMPARE(browser.movieLabel()->size(), QSize(280, 140));
    // The width would allow (400 - 20) / 8 = 47.5, but the height allows less, so the label
    // becomes 8 x 22.5 = 180 wide and 4 x 22.5 = 90 high.
    browser.resize(400, 150);
    // (150 - 60) / 4 = 22.5 is the smaller factor now.
    QTRY_COMPARE(browser.movieLabel()->size(), QSize(180, 90));

    // Moves the hidden text away from its place. Otherwise the comparison with position below
    // would pass even if Back restored nothing.
    scroll->setValue(0);
    browser.back();
    QVERIFY(browser.movieLabel()->isHidden());
    QVERIFY(!browser.textView()->isHidden());
    QVERIFY(!browser.searchBar()->isHidden());
    QVERIFY(browser.speedSlider()->isHidden());
    QCOMPARE(browser.movie()->state(), QMovie::NotRunning);
    // Scaled contents belong to the animation alone; the same label also shows the text notices.
    QVERIFY(!browser.movieLabel()->hasScaledContents());
    QVERIFY(!browser.movieLabel()->movie());
    // The animation never became the source of the text view, so leaving it does not take a step
    // back in the history.
    QCOMPARE(browser.textView()->source(), fileUrl(QStringLiteral("DE/Reglement.html")));
    QCOMPARE(scroll->value(), position);

    // Back without animation goes back in the history.
    QVERIFY(!browser.hideMovie());
}

void TestReglementBrowser::speed()
{
    ReglementBrowser browser(nullptr);
    QVERIFY(shown(browser));
    browser.sourceChanged(fileUrl(QStringLiteral("DE/anim.gif")));
    // Moving the slider is enough: its value reaches the running movie as a percentage.
    browser.speedSlider()->setValue(50);
    QCOMPARE(browser.movie()->speed(), 50);
    // The slider ends at 30 and cannot send this value. Called directly, setSpeed() turns 0 into
    // 1.
    browser.setSpeed(0);
    QCOMPARE(browser.movie()->speed(), 1);
    // Leaves the slider away from 100, so the check of the next animation shows a real reset.
    // forward() then ends the animation, as Back does.
    browser.speedSlider()->setValue(150);
    browser.forward();
    QVERIFY(browser.movieLabel()->isHidden());

    // Every animation starts at 100 %.
    browser.sourceChanged(fileUrl(QStringLiteral("DE/anim.gif")));
    QCOMPARE(browser.speedSlider()->value(), 100);
    QCOMPARE(browser.movie()->speed(), 100);
}

// The rows mark out what counts as binary: a control character other than white space among the
// first bytes of the file. At most 1024 bytes matter, and the last byte of that block is not
// judged, as the rows for bytes 1023 and 1024 and for the short file show.
void TestReglementBrowser::linkedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("binary");

    // Tab, carriage return, line feed, form feed and vertical tab are control characters as well,
    // but they are ordinary in text and must not make a file binary.
    QByteArray plain = "Text mit\tTab\r\nund\fVorschub\vund\n";
    QTest::newRow("plain text with white space") << plain << false;
    QTest::newRow("HTML") << QByteArray("<html><body><p>Hallo</p></body></html>") << false;
    // The literal is split after \xdf because a hex escape takes in each hex digit that follows;
    // the "e" would otherwise become part of it. The bytes above 0x7f must not be taken for
    // control characters.
    QTest::newRow("Latin-1 umlauts") << QByteArray("Gr\xfc\xdf""e \xe4\xf6\n") << false;
    QTest::newRow("control character at the start") << QByteArray("\x01GIF-artig") << true;
    // The length 7 (3 + 1 + 3) has to be given. Without it QByteArray would stop at the NUL and
    // the file would hold just "abc".
    QTest::newRow("NUL in the middle") << QByteArray("abc\0def", 7) << true;
    QByteArray lastOf1024(1024, 'a');
    // Index 1023 is the 1024th byte. The next row moves the same character one place forward, and
    // the verdict changes.
    lastOf1024[1023] = '\x02';
    QTest::newRow("control character as byte 1024") << lastOf1024 << false;
    QByteArray lastExamined = lastOf1024;
    lastExamined[1023] = 'a';
    lastExamined[1022] = '\x02';
    QTest::newRow("control character as byte 1023") << lastExamined << true;
    QByteArray beyond(2000, 'a');
    // Index 1500 lies beyond the block of 1024 bytes, so even a NUL there leaves the file a text.
    beyond[1500] = '\x00';
    QTest::newRow("control character beyond 1024 bytes") << beyond << false;
    QTest::newRow("last byte of a short file") << QByteArray("abc\x03") << false;
}

void TestReglementBrowser::linkedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, binary);

    // The file name comes from the row's tag, for example "DE/NUL_in_the_middle.dat", so it
    // contains no blanks that would have to be encoded in the link.
    const QString name =
        QStringLiteral("DE/%1.dat").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
    QVERIFY(writeTestFile(inBase(name), bytes));
    // Collects the addresses handed to the desktop in urls, so the test can see which links the
    // browser passed on.
    DesktopRecorder desktop;
    ReglementBrowser browser(nullptr);
    const QUrl link = fileUrl(name);
    browser.sourceChanged(link);
    // A binary file goes to the desktop, and a notice covers the text view while the rules text
    // stays loaded behind it. A text file becomes the view's source and never reaches the desktop.
    if (binary) {
        QCOMPARE(desktop.urls, QList<QUrl>{ link });
        QVERIFY(browser.textView()->isHidden());
        QCOMPARE(browser.textView()->source(), fileUrl(QStringLiteral("DE/Reglement.html")));
    } else {
        QVERIFY(desktop.urls.isEmpty());
        QCOMPARE(browser.textView()->source(), link);
        QVERIFY(!browser.textView()->isHidden());
    }
    // The file is still there, whole.
    QFile file(inBase(name));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
}

void TestReglementBrowser::unopenableFileKeepsVerdict()
{
    // A folder cannot be opened as a file: it keeps the verdict of the link
    // examined before.
    QVERIFY(writeTestFile(inBase(QStringLiteral("DE/data.bin")), QByteArray("\x01\x02", 2)));
    QVERIFY(writeTestFile(inBase(QStringLiteral("DE/note.txt")), "Hinweis\n"));
    QVERIFY(QDir().mkpath(inBase(QStringLiteral("DE/folder"))));
    DesktopRecorder desktop;
    ReglementBrowser browser(nullptr);
    browser.sourceChanged(fileUrl(QStringLiteral("DE/data.bin")));
    // Puts the notice for data.bin away, so the next link starts from the text view.
    browser.hideMovie();
    browser.sourceChanged(fileUrl(QStringLiteral("DE/folder")));
    // The folder follows data.bin to the desktop because the verdict "binary" still stood.
    QCOMPARE(desktop.urls,
             (QList<QUrl>{ fileUrl(QStringLiteral("DE/data.bin")), fileUrl(QStringLiteral("DE/folder")) }));

    browser.hideMovie();
    // This file can be opened and is examined afresh: it is shown as text, and the desktop list
    // stays at two entries.
    browser.sourceChanged(fileUrl(QStringLiteral("DE/note.txt")));
    QCOMPARE(browser.textView()->source(), fileUrl(QStringLiteral("DE/note.txt")));
    QCOMPARE(desktop.urls.size(), 2);
}

// The expected address is the site address plus the path relative to the base folder. A blank
// becomes %20, and a path outside the base folder is appended whole, with a single slash between
// the two.
void TestReglementBrowser::missingFile_data()
{
    QTest::addColumn<QString>("path");    // absolute or relative
    QTest::addColumn<QString>("address");

    QTest::newRow("in a language folder") << inBase(QStringLiteral("DE/anim/fehlt.gif"))
                                          << "http://rules.test/docs/DE/anim/fehlt.gif";
    QTest::newRow("name with a blank") << inBase(QStringLiteral("DE/mit Leer.gif"))
                                       << "http://rules.test/docs/DE/mit%20Leer.gif";
    QTest::newRow("outside the base folder") << "/nirgends/fehlt.gif" << "http://rules.test/docs/nirgends/fehlt.gif";
}

void TestReglementBrowser::missingFile()
{
    QFETCH(QString, path);
    QFETCH(QString, address);

    DesktopRecorder desktop;
    ReglementBrowser browser(nullptr);
    browser.sourceChanged(QUrl::fromLocalFile(path));
    QCOMPARE(desktop.urls, QList<QUrl>{ QUrl(address) });
    // The label is up because the notice about the program being started is shown in it.
    QVERIFY(!browser.movieLabel()->isHidden());
}

// The notices are compared letter for letter, markup included, so a change of wording has to be
// made here too.
void TestReglementBrowser::notices_data()
{
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("notice");

    QTest::newRow("program starts") << true
                                    << "<html>Das Programm zur Darstellung wird gestart.<br><br>Es kann einen Moment "
                                       "daueren.<br><br>Prüfen Sie bitte ob das Programm bereits <b>geöffnet aber "
                                       "minimiert</b> ist, <br>dann wird es u.U. <b>nicht angezeigt</b>!";
    // Only the path of the address appears, without the host. %20 and %26 are decoded to a blank
    // and "&", and the "&" is then written as "&amp;" because the notice is rich text.
    QTest::newRow("no program") << false
                                << "<html>< font size=\"+1\" color=\"red\">Auf Ihrem Computer konnte <b>kein Programm "
                                   "zur Darstellung</b><br>von: /seite &amp; mehr<br>gefunden werden.";
}

void TestReglementBrowser::notices()
{
    QFETCH(bool, opens);
    QFETCH(QString, notice);

    // The row decides whether the desktop reports the address as opened, and with it which of the
    // two notices appears.
    DesktopRecorder desktop(opens);
    DebugLog log;
    ReglementBrowser browser(nullptr);
    QVERIFY(shown(browser));
    // QUrl turns the scheme into lower case when parsing, so the capital letters must make no
    // difference to how the link is treated.
    const QUrl web(QStringLiteral("HTTP://example.org/seite%20%26%20mehr"));
    browser.sourceChanged(web);
    QCOMPARE(desktop.urls, QList<QUrl>{ web });
    QVERIFY(log.has(QStringLiteral("URL is not a file")));
    QVERIFY(log.has(notice));
    QCOMPARE(browser.movieLabel()->text(), notice);
    QVERIFY(!browser.movieLabel()->isHidden());
    QVERIFY(browser.textView()->isHidden());
    QVERIFY(browser.speedSlider()->isHidden());

    // Resizing keeps the notice.
    browser.resize(500, 400);
    // Delivers the resize. Unlike an animation, the notice must not be changed by the fitting.
    QCoreApplication::processEvents();
    QCOMPARE(browser.movieLabel()->text(), notice);

    // It stands for five seconds: the browser's one timer under way, which
    // hides it as it runs out, and nothing before.
    QTimer* stands = activeTimer(browser);
    QVERIFY(stands);
    QCOMPARE(stands->interval(), 5000);
    QVERIFY(stands->isSingleShot());
    int ranOut = 0;
    // Counts the timeouts of the timer while the second watch notes that count whenever the label
    // is hidden. The single entry 1 then means hidden once, during the first timeout; a 0 would
    // mean hidden too early.
    const EventWatch running(stands, QEvent::Timer, [&] { ++ranOut; });
    QList<int> ranOutWhenHidden;
    const EventWatch hidden(browser.movieLabel(), QEvent::Hide, [&] { ranOutWhenHidden << ranOut; });
    // Allows three seconds more than the interval, so a slow machine does not fail the test.
    QTRY_VERIFY_WITH_TIMEOUT(browser.movieLabel()->isHidden(), 8000);
    QCOMPARE(ranOutWhenHidden, QList<int>{1});
    QVERIFY(!browser.textView()->isHidden());
    QVERIFY(browser.movieLabel()->text().isEmpty());
}

void TestReglementBrowser::search()
{
    ReglementBrowser browser(nullptr);
    QVERIFY(shown(browser));
    QTextBrowser* text = browser.textView();
    browser.searchEdit()->setText(QStringLiteral("kehrsitz"));
    // Return in the field searches forward from the start of the text. The lower-case word finds
    // "Kehrsitz", so case is ignored.
    QTest::keyClick(browser.searchEdit(), Qt::Key_Return);
    QCOMPARE(text->textCursor().selectedText(), QStringLiteral("Kehrsitz"));
    // The position is the end of the selected match, which is enough to tell the two matches
    // apart.
    const int first = text->textCursor().position();
    browser.searchForward();
    const int second = text->textCursor().position();
    QVERIFY(second > first);
    // After the last one the search starts over once.
    browser.searchForward();
    QCOMPARE(text->textCursor().position(), first);

    // A search without a match also starts over from the top. Cursor and scroll position therefore
    // have to be put back, and both are compared.
    const int scroll = text->verticalScrollBar()->value();
    browser.searchEdit()->setText(QStringLiteral("nirgendwo"));
    browser.searchForward();
    QCOMPARE(text->textCursor().position(), first);
    QCOMPARE(text->verticalScrollBar()->value(), scroll);
}

// Each row places one list file, and perhaps a local copy beside it, then answers the choice box
// and names the addresses opened and the messages that follow.
void TestReglementBrowser::pdf_data()
{
    QTest::addColumn<QString>("listPath");    // below the base folder, "" none
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("localCopy");   // made beside the list, "" none
    QTest::addColumn<int>("choice");          // action clicked, -1 the box closed
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QStringList>("opened");  // "local:": a file beside the list
    QTest::addColumn<QStringList>("messages");

    // The first line has blanks around it that must be trimmed, the second an encoded blank and a
    // capital extension. The empty line ends the list, so Nie.pdf is never opened.
    const QByteArray two = "  https://rules.test/pdf/Kunstrad.pdf \nhttps://rules.test/pdf/Extra%20Teil.PDF\n\n"
                           "https://rules.test/pdf/Nie.pdf\n";
    // %1 is the place beside the list where a saved copy would be found the next time.
    const QString fetch = QStringLiteral("Das Reglement wird jetzt von der offiziellen Homepage geladen und im "
                                         "Browser geöffnet.<br><br>Wenn Sie das Dokument unter:<br><b>%1</b><br>"
                                         "speichern, steht es ihnen später auch 'offline' zur Verfügung.");
    const QString noProgram = QStringLiteral("Auf Ihrem Rechner ist kein geeignetes Programm zum Öffnen von "
                                             "PDF-Dokumenten registriert.<br>Sie finden das PDF-Dokument unter: "
                                             "<br><br><b>'%1'</b></html>");
    const QString noList = QStringLiteral("Das original PDF-Dokument steht für die gewählte Sprache nicht zur "
                                          "Verfügung.<br>");
    // The language is DE, which has no list here, so the one of GB is used. Kunstrad.pdf exists
    // and opens locally; the other opens from the web, and its message names the decoded file name
    // "Extra Teil.PDF".
    QTest::newRow("list of GB with a local copy")
        << "GB/Reglement.url" << two << "Kunstrad.pdf" << 1 << true
        << QStringList{ "local:Kunstrad.pdf", "https://rules.test/pdf/Extra%20Teil.PDF" }
        << QStringList{ fetch.arg(inBase(QStringLiteral("GB/Extra Teil.PDF"))) };
    QTest::newRow("own list of the language")
        << "DE/Reglement.url" << two << "Extra Teil.PDF" << 1 << true
        << QStringList{ "https://rules.test/pdf/Kunstrad.pdf", "local:Extra Teil.PDF" }
        << QStringList{ fetch.arg(inBase(QStringLiteral("DE/Kunstrad.pdf"))) };
    // Closing the box counts as the unicycle, not as giving up. Only the other list exists, so the
    // user is told that there is none.
    QTest::newRow("box closed: the unicycle list") << "GB/Reglement.url" << two << "Kunstrad.pdf" << -1 << true
                                                   << QStringList() << QStringList{ noList };
    // The empty first line ends the list at once. Nothing is opened, but as a list was found,
    // there is no message either.
    QTest::newRow("unicycle list whose first line is empty")
        << "GB/Einrad.url" << QByteArray("\nhttps://rules.test/pdf/Einrad.pdf\n") << "Einrad.pdf" << 0 << true
        << QStringList() << QStringList();
    QTest::newRow("no list") << "" << QByteArray() << "" << 1 << true << QStringList() << QStringList{ noList };
    QTest::newRow("no program for PDF") << "GB/Reglement.url" << QByteArray("https://rules.test/pdf/Kunstrad.pdf\n")
                                        << "Kunstrad.pdf" << 1 << false << QStringList{ "local:Kunstrad.pdf" }
                                        << QStringList{ noProgram.arg(inBase(QStringLiteral("GB/Kunstrad.pdf"))) };
    // A target that is not a PDF brings no download message. When the desktop fails to open it,
    // the message names the path beside the list, not the web address.
    QTest::newRow("no copy, not a PDF") << "GB/Reglement.url" << QByteArray("https://rules.test/seite.html\n") << ""
                                        << 1 << false << QStringList{ "https://rules.test/seite.html" }
                                        << QStringList{ noProgram.arg(inBase(QStringLiteral("GB/seite.html"))) };
}

void TestReglementBrowser::pdf()
{
    QFETCH(QString, listPath);
    QFETCH(QByteArray, list);
    QFETCH(QString, localCopy);
    QFETCH(int, choice);
    QFETCH(bool, opens);
    QFETCH(QStringList, opened);
    QFETCH(QStringList, messages);

    const QString listFolder = QFileInfo(inBase(listPath)).absolutePath();
    if (!listPath.isEmpty()) {
        QVERIFY(writeTestFile(inBase(listPath), list));
        if (!localCopy.isEmpty())
            QVERIFY(writeTestFile(listFolder + QLatin1Char('/') + localCopy, "%PDF-1.4\n"));
    }

    // The answer has to be queued before pdf() is called, because the call returns only after its
    // boxes have been answered.
    PromptRecorder recorder;
    if (choice >= 0)
        recorder.queueAction(choice);
    else
        recorder.queueAnswer(QMessageBox::NoButton);
    DesktopRecorder desktop(opens);
    ReglementBrowser browser(nullptr);
    // The title lets the checks below prove that the messages carry the window title of the
    // browser.
    browser.setWindowTitle(QStringLiteral("Regeln"));
    browser.pdf();

    QStringList urls;
    for (const QUrl& url : qAsConst(desktop.urls)) {
        const QFileInfo file(url.toLocalFile());
        const bool beside = url.isLocalFile() && file.absolutePath() == listFolder;
        // Files beside the list are shortened to "local:" and their name, since the base folder
        // depends on the run. FullyEncoded keeps "%20" in web addresses as the rows spell it.
        urls << (beside ? QStringLiteral("local:") + file.fileName() : url.toString(QUrl::FullyEncoded));
    }
    QCOMPARE(urls, opened);
    // The first prompt is the choice of discipline, so the messages start at index 1.
    QCOMPARE(recorder.prompts.size(), 1 + messages.size());
    for (int i = 0; i < messages.size(); ++i) {
        const UserPrompt& prompt = recorder.prompts.at(i + 1);
        QCOMPARE(prompt.text, messages.at(i));
        QCOMPARE(prompt.title, QStringLiteral("Regeln"));
        QCOMPARE(prompt.icon, int(QMessageBox::Information));
        QCOMPARE(prompt.buttons, int(QMessageBox::Ok));
    }
}

void TestReglementBrowser::pdfChoice()
{
    // No answer is queued, so the recorder takes the default action of the box.
    PromptRecorder recorder;
    ReglementBrowser browser(nullptr);
    browser.setWindowTitle(QStringLiteral("Regeln"));
    browser.findChild<QAbstractButton*>(QStringLiteral("pdfButton"))->click();
    QCOMPARE(recorder.prompts.size(), 2);
    const UserPrompt& choice = recorder.prompts.first();
    QCOMPARE(choice.title, QStringLiteral("Regeln"));
    QCOMPARE(choice.text, QStringLiteral("Reglement"));
    QCOMPARE(choice.icon, int(QMessageBox::NoIcon));
    // The box has no standard buttons; its two choices are added as actions, with index 0 for the
    // unicycle and index 1 for the artistic cyclist.
    QCOMPARE(choice.buttons, int(QMessageBox::NoButton));
    QCOMPARE(choice.parent, static_cast<QWidget*>(&browser));
    QCOMPARE(choice.actions.size(), 2);
    QCOMPARE(choice.defaultAction, 1);
    for (const PromptButton& button : choice.actions) {
        QCOMPARE(button.iconSize, QSize(64, 64));
        QCOMPARE(button.icon.availableSizes().value(0), QSize(64, 64));
        // The buttons carry pictures instead of text, so the icon sizes checked above are what
        // makes them usable.
        QVERIFY(button.text.isEmpty());
    }
    // Nobody answered: the default, the artistic cyclist, counts; without
    // a list anywhere the user is told.
    QCOMPARE(recorder.prompts.at(1).text,
             QStringLiteral("Das original PDF-Dokument steht für die gewählte Sprache nicht zur Verfügung.<br>"));
}

JORV_TEST_MAIN(TestReglementBrowser)

} // namespace tst_reglementbrowser
#include "tst_reglementbrowser.moc"
