/*
 * Tests the main window through a small derived window: its menus and captions, the settings it
 * restores, the check of the rules file, and closing. initTestCase builds one language folder with
 * rules and a settings database, init resets stored settings and the current day before each test,
 * and cleanup puts back the fonts, colours, style and rules that belong to the whole application.
 * Much of the behaviour happens while the window is being constructed, so files, settings, queued
 * answers and recorders must be in place before it. Menu entries are found by the ids kept in
 * their data.
 */
#include "frame/applicationwindow.h"
#include "frame/helpviewer.h"
#include "frame/iconprovider.h"
#include "frame/jorvaction.h"
#include "frame/jorvdialog.h"
#include "frame/languagedialog.h"
#include "core/jorvprops.h"
#include "core/languageregistry.h"
#include "core/programfolder.h"
#include "lockholder.h"
#include "rulesfixture.h"
#include "testsupport.h"

#include <QActionGroup>
#include <QBuffer>
#include <QCloseEvent>
#include <QFontDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QStyleFactory>
#include <QtTest>
#include "testmain.h"

#include <fcntl.h>
#include <unistd.h>

namespace tst_mainwindow {

namespace {

// Used as the name of the test settings and as the application name, and the expected window
// titles and the about text repeat it.
const char appName[] = "VeltoTest";

// A main window set up in the order a derived window follows: language,
// its own entries (id 12 in the file menu, made with another text), then
// the restored settings.
struct WindowSetup
{
    bool toolEntry = false;
    bool applicationEntry = false;
    bool subMenu = false;
    // Invalid unless set; the window then keeps the hint of its base class.
    QSize hint;
};

// Opens the protected menus, groups and actions of ApplicationWindow to the tests. Its hint can
// take effect only in the constructor body, because a virtual call made in the base constructor
// would not reach the sizeHint here.
class MainWindow : public ApplicationWindow
{
public:
    explicit MainWindow(const WindowSetup& setup = WindowSetup())
        : ApplicationWindow(QLatin1String(appName), QStringLiteral("4.3.5"), nullptr, true), hint(setup.hint)
    {
        setLanguage();
        // The text differs on purpose from the one the caption table has for id 12, so a test can
        // see which of the two is shown.
        new JorvAction(fileMenu, QStringLiteral("Open the file"), nullptr, nullptr, QKeySequence(), 12);
        if (setup.toolEntry)
            new JorvAction(toolsMenu, QStringLiteral("Regeln"), nullptr, nullptr, QKeySequence(), 201);
        if (setup.applicationEntry)
            new JorvAction(applicationMenu, QStringLiteral("Chief"), nullptr, nullptr, QKeySequence(), 301);
        // A submenu with the id 16 that holds an entry of its own, for checking how deep new
        // captions reach.
        if (setup.subMenu) {
            auto* exports = new QMenu(QStringLiteral("Exports"), fileMenu);
            JorvAction::insertMenu(fileMenu, exports, 16);
            new JorvAction(exports, QStringLiteral("New list"), nullptr, nullptr, QKeySequence(), 1);
        }
        restoreSettings();
    }

    QSize sizeHint() const override { return hint.isValid() ? hint : ApplicationWindow::sizeHint(); }

    using ApplicationWindow::applicationMenu;
    using ApplicationWindow::dezimalTrennerGroup;
    using ApplicationWindow::fileMenu;
    using ApplicationWindow::helpMenu;
    using ApplicationWindow::languageButton;
    using ApplicationWindow::nameFormatGroup;
    using ApplicationWindow::reglement;
    using ApplicationWindow::settingsMenu;
    using ApplicationWindow::toolsMenu;
    using ApplicationWindow::tooltipAction;
    using ApplicationWindow::virtualStoreAction;

    QSize hint;
};

// An editor whose state the test decides: modified() answers with a flag that can be switched
// while the editor is open.
class Editor : public JorvDialog
{
public:
    // In the initialiser list the outer name is the member and the inner one the parameter.
    explicit Editor(bool changed) : JorvDialog(nullptr, nullptr, nullptr, QPixmap()), changed(changed) {}
    bool modified() override { return changed; }
    bool changed;
};

// Counts the tool tip events that get through to it. It is no part of the main window, so a
// missing event shows that tips are held back in the whole application.
class TipCounter : public QWidget
{
public:
    int tips = 0;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip)
            ++tips;
        return QWidget::event(event);
    }
};

// Entries without data are passed over first, because an invalid variant converts to 0 and would
// be taken for the file menu, whose id is 0. Gives null when the id is missing.
QAction* entry(const QList<QAction*>& actions, int id)
{
    for (QAction* action : actions) {
        if (action->data().isValid() && action->data().toInt() == id)
            return action;
    }
    return nullptr;
}

QAction* entry(const QWidget* menu, int id)
{
    return entry(menu->actions(), id);
}

// An entry without an id shows up as -1, so a list compared as a whole also reveals entries that
// should not be there.
QList<int> ids(const QWidget* menu)
{
    QList<int> result;
    for (const QAction* action : menu->actions())
        result << (action->data().isValid() ? action->data().toInt() : -1);
    return result;
}

// Two icons made separately cannot be compared as objects, so they are drawn at one size and in
// one format and compared by their pixels.
QImage imageOf(const QIcon& icon)
{
    return icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
}

QByteArray flagBytes()
{
    QImage image(30, 20, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString stored(const char* key)
{
    return JorvProps::getString(key, "<none>");
}

// An empty prompt instead of an access past the end when nothing was asked.
UserPrompt lastPrompt(const PromptRecorder& recorder)
{
    return recorder.prompts.isEmpty() ? UserPrompt() : recorder.prompts.last();
}

// Compared in full by rulesDate, markup included, so a change of wording in the window has to be
// repeated here.
const QString notValid = QStringLiteral("<b><font color=#FF0000>Das Reglement ist wahrscheinlich nicht mehr gültig!"
                                        "</font><br><br>Bitte aktualisieren Sie die Software!</b>");
// For a missing rules file the window adds a paragraph that names the folder; the table of
// rulesDate appends it.
const QString cannotOpen = QStringLiteral("<b>Das Reglement kann nicht geöffnet werden!</b><br><br>Wahrscheinlich: <ul>"
                                          "<li>ist Ihr Installation fehlerhaft!!</li><li>wird die ausgewählte Sprache "
                                          "nicht mehr unterstützt</li></ul><br><b>Wählen Sie unbedingt eine andere "
                                          "Sprache!</b>");

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void identity();
    void menuBarOrder_data();
    void menuBarOrder();
    void menuTable_data();
    void menuTable();
    void groups();
    void recaptionedOnLanguageChange();
    void languageButton();
    void languageDialog_data();
    void languageDialog();
    void styleMenu();
    void styleSelected_data();
    void styleSelected();
    void storedStyleRestored();
    void tooltips_data();
    void tooltips();
    void menuGroups_data();
    void menuGroups();
    void settingsOfAHeldFile_data();
    void settingsOfAHeldFile();
    void globalFont_data();
    void globalFont();
    void chooseFont_data();
    void chooseFont();
    void windowSize_data();
    void windowSize();
    void rulesDate_data();
    void rulesDate();
    void askedDateReadsAsTheOffice_data();
    void askedDateReadsAsTheOffice();
    void rulesFromProgramFolder();
    void closeWaitsForModifiedEditors();
    void tellCloseFailedWithoutEditorsCloses();
    void contextMenu_data();
    void contextMenu();
    void helpEntries();
    void about();
    void quitClosesAll();
    void palette_data();
    void palette();
    void fullScreen();
    void virtualStore_data();
    void virtualStore();
    void signalHandler();

private:
    void writeRules(const QString& version);

    QString program;
    QString rulesPath;
    // The settings database behind JorvProps, shared by all tests. A test that wants to lock it
    // takes the file name from here.
    JorvDB* props = nullptr;
    // Font, palette and style belong to the application and not to a window, so they outlive a
    // test unless cleanup puts them back.
    QFont savedFont;
    QPalette savedPalette;
    QString savedStyle;
};

void TestMainWindow::initTestCase()
{
    useTestSettings(QLatin1String(appName));
    // The language folders lie beside the program, not in the working folder.
    program = testWorkDir() + QStringLiteral("/program");
    QVERIFY(writeTestFile(program + QStringLiteral("/DE/lang.txt"), "Deutsch\n"));
    QVERIFY(writeTestFile(program + QStringLiteral("/DE/flag.png"), flagBytes()));
    rulesPath = program + QStringLiteral("/DE/Reglement.ldb");
    writeRules(QStringLiteral("01.03.2024"));
    setProgramFolder(program);
    // The folder must count as a language with rules, or the windows of all later tests would find
    // none to open.
    QCOMPARE(LanguageRegistry::languages(true).size(), 1);

    props = new JorvDB;
    QVERIFY(props->open(tempFilePath(QStringLiteral("Velto.ldb")), false));
    JorvProps::setDB(props);
    savedFont = QApplication::font();
    savedPalette = QApplication::palette();
    // The name is kept rather than the pointer, because the application deletes its old style when
    // a new one is set.
    savedStyle = QApplication::style()->objectName();
}

// A failed comparison in here ends only this helper: the failure is recorded, but the calling
// function goes on.
void TestMainWindow::writeRules(const QString& version)
{
    QCOMPARE(createRulesFile(rulesPath, version), rulesPath);
}

// Gives each test the same start: no stored choices, German as the language and a day on which the
// rules of March 2024 are valid. Tests that expect no prompt rely on all three.
void TestMainWindow::init()
{
    ApplicationWindow::setToday(QDate(2024, 6, 1));
    // Writing a null value removes the setting, so that the window falls back to its default.
    for (const char* key : { "TOOLTIP", "NAMEFORMAT", "DEZIMALSEPARATION", "STYLE" })
        QVERIFY(JorvProps::write(key, nullptr));
    // With a language stored, a new window opens without asking for one.
    QVERIFY(JorvProps::setString("LANGUAGE", QStringLiteral("DE")));
    QSettings().remove(QStringLiteral("GlobalFont"));
    QSettings().remove(QStringLiteral("EMULATE_VIRTUAL_STORE"));
}

// Also runs after a failed test, so a wrong font or a deleted rules file cannot spoil the next
// one.
void TestMainWindow::cleanup()
{
    ApplicationWindow::setToday(QDate());
    QApplication::setFont(savedFont);
    QApplication::setPalette(savedPalette);
    // A new style object is needed each time, as the application takes it over and deletes the one
    // before.
    QApplication::setStyle(QStyleFactory::create(savedStyle));
    // rulesDate and askedDateReadsAsTheOffice write other rules or delete the file, so it is made
    // anew.
    writeRules(QStringLiteral("01.03.2024"));
}

void TestMainWindow::identity()
{
    PromptRecorder recorder;
    MainWindow window;
    QCOMPARE(window.objectName(), QStringLiteral("VeltoTest - Qt"));
    QCOMPARE(window.windowTitle(), QStringLiteral("VeltoTest - Qt"));
    QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Kavo_Velto"));
    QCOMPARE(QCoreApplication::applicationName(), QLatin1String(appName));
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("4.3.5"));
    QVERIFY(!QCoreApplication::testAttribute(Qt::AA_DontShowIconsInMenus));
    QCOMPARE(window.menuBar()->cornerWidget(Qt::TopRightCorner), window.languageButton);
    QVERIFY(window.findChild<LanguageDialog*>());
    // The action stays null unless a window sets it; toggleVirtualStore has to cope with that.
    QCOMPARE(window.virtualStoreAction, nullptr);
    QVERIFY(window.reglement.isOpen());
    // The window's icon is the about entry's.
    QCOMPARE(imageOf(window.windowIcon()), imageOf(IconProvider::getIcon(IconProgram)));
    // Neither the rules check nor the choice of language may ask anything when both are in order.
    // Many tests below end with the same check.
    QVERIFY(recorder.prompts.isEmpty());
    QVERIFY(recorder.dialogs.isEmpty());
}

void TestMainWindow::menuBarOrder_data()
{
    QTest::addColumn<bool>("toolEntry");
    QTest::addColumn<bool>("applicationEntry");
    QTest::addColumn<QList<int>>("bar");

    // The ids count in hundreds: 0 file, 100 settings, 200 tools, 300 application, 900 help. Tools
    // and application leave the bar when they have no entries.
    QTest::newRow("empty menus dropped") << false << false << QList<int>{ 0, 100, 900 };
    QTest::newRow("tools menu with an entry stays") << true << false << QList<int>{ 0, 100, 200, 900 };
    QTest::newRow("application menu with an entry stays") << false << true << QList<int>{ 0, 100, 300, 900 };
}

void TestMainWindow::menuBarOrder()
{
    QFETCH(bool, toolEntry);
    QFETCH(bool, applicationEntry);
    QFETCH(QList<int>, bar);
    PromptRecorder recorder;
    WindowSetup setup;
    setup.toolEntry = toolEntry;
    setup.applicationEntry = applicationEntry;
    MainWindow window(setup);
    QCOMPARE(ids(window.menuBar()), bar);
    for (QAction* action : window.menuBar()->actions())
        QCOMPARE(action->text(), ApplicationWindow::actionText(action->data().toInt()));
    // A menu that was dropped from the bar still exists as an object, and its title is emptied.
    QCOMPARE(window.toolsMenu->title().isEmpty(), !toolEntry);
    QCOMPARE(window.applicationMenu->title().isEmpty(), !applicationEntry);
    // The entry made with its own text is captioned from the table, before
    // the separator.
    QCOMPARE(ids(window.fileMenu), QList<int>({ 12, 98, 99 }));
    QCOMPARE(entry(window.fileMenu, 12)->text(), ApplicationWindow::actionText(12));
    QCOMPARE(entry(window.fileMenu, 12)->text(), QStringLiteral("Open..."));
    QVERIFY(recorder.prompts.isEmpty());
}

void TestMainWindow::menuTable_data()
{
    // The id of the menu in the menu bar, through which the test reaches the entry.
    QTest::addColumn<int>("menu");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("icon");   // -1: none
    QTest::addColumn<QKeySequence>("shortcut");

    // The standard key is resolved for the platform the test runs on, so no key is written out
    // here.
    QTest::newRow("99") << 0 << 99 << "Quit" << int(IconClose) << QKeySequence(QKeySequence::Quit);
    QTest::newRow("101") << 100 << 101 << "Schrift" << -1 << QKeySequence();
    QTest::newRow("103") << 100 << 103 << "Style" << -1 << QKeySequence();
    QTest::newRow("110") << 100 << 110 << "Sprache..." << -1 << QKeySequence();
    QTest::newRow("140") << 100 << 140 << "Namen Format" << -1 << QKeySequence();
    QTest::newRow("145") << 100 << 145 << "Dezimal Trennzeichen" << -1 << QKeySequence();
    QTest::newRow("901") << 900 << 901 << "Help" << int(IconHelp) << QKeySequence(QKeySequence::HelpContents);
    QTest::newRow("912") << 900 << 912 << "über Velto" << int(IconProgram) << QKeySequence(QStringLiteral("Ctrl+F1"));
    QTest::newRow("980") << 900 << 980 << "Tutorials" << int(IconVideo) << QKeySequence();
    QTest::newRow("990") << 900 << 990 << "About Qt" << int(IconQt) << QKeySequence();
    QTest::newRow("991") << 900 << 991 << "Tooltipps" << -1 << QKeySequence();
}

void TestMainWindow::menuTable()
{
    QFETCH(int, menu);
    QFETCH(int, id);
    QFETCH(QString, caption);
    QFETCH(int, icon);
    QFETCH(QKeySequence, shortcut);
    PromptRecorder recorder;
    MainWindow window;
    // The full lists are checked in each row, so an entry that is added, lost or moved fails here.
    // Separators have ids too, 98 and 179.
    QCOMPARE(ids(window.fileMenu), QList<int>({ 12, 98, 99 }));
    QCOMPARE(ids(window.settingsMenu), QList<int>({ 101, 103, 110, 140, 145, 179 }));
    QCOMPARE(ids(window.helpMenu), QList<int>({ 901, 912, 980, 990, 991 }));
    QVERIFY(entry(window.fileMenu, 98)->isSeparator());
    QVERIFY(entry(window.settingsMenu, 179)->isSeparator());

    // From the bar to the menu and from there to the entry. The outer lookup gives null for a
    // wrong id and would then be used unchecked, so the menu column has to name an entry of the
    // bar.
    QAction* action = entry(entry(window.menuBar(), menu)->menu(), id);
    QVERIFY(action);
    QCOMPARE(action->text(), caption);
    if (icon < 0)
        QVERIFY(action->icon().isNull());
    else
        QCOMPARE(imageOf(action->icon()), imageOf(IconProvider::getIcon(icon)));
    QCOMPARE(action->shortcut(), shortcut);
    // Among the entries of the table the tool tip entry is the one that can be ticked.
    QCOMPARE(action->isCheckable(), id == 991);
}

void TestMainWindow::groups()
{
    PromptRecorder recorder;
    MainWindow window;
    QMenu* names = entry(window.settingsMenu, 140)->menu();
    QMenu* marks = entry(window.settingsMenu, 145)->menu();
    QCOMPARE(ids(names), QList<int>({ 141, 142 }));
    QCOMPARE(ids(marks), QList<int>({ 146, 147 }));
    // Group and submenu hold the same actions in the same order. If an action were missing from
    // the group, it could be ticked beside the others.
    QCOMPARE(window.nameFormatGroup->actions(), names->actions());
    QCOMPARE(window.dezimalTrennerGroup->actions(), marks->actions());
    QVERIFY(window.nameFormatGroup->isExclusive());
    QVERIFY(window.dezimalTrennerGroup->isExclusive());
    QCOMPARE(entry(names, 141)->text(), QStringLiteral("Vorname Nachname"));
    QCOMPARE(entry(names, 142)->text(), QStringLiteral("Nachname, Vorname"));
    QCOMPARE(entry(marks, 146)->text(), QStringLiteral(",  (Komma)"));
    QCOMPARE(entry(marks, 147)->text(), QStringLiteral(".  (Punkt)"));
}

void TestMainWindow::recaptionedOnLanguageChange()
{
    PromptRecorder recorder;
    WindowSetup setup;
    setup.subMenu = true;
    MainWindow window(setup);
    QMenu* styles = entry(window.settingsMenu, 103)->menu();
    QMenu* exports = entry(window.fileMenu, 16)->menu();
    // The menu was made with the title "Exports", so this text has already come from the table,
    // while the entry inside it has kept its own.
    QCOMPARE(exports->title(), QStringLiteral("Export..."));
    QCOMPARE(entry(exports, 1)->text(), QStringLiteral("New list"));

    TestTranslator english;
    // The keys are made of context and source text. "Neu" and "Fusion" have translations too,
    // although the texts of the inner entry and of the styles must stay: without them here a wrong
    // replacement would not show.
    english.texts = {
        { QStringLiteral("QPlatformTheme|Open"), QStringLiteral("Öffnen") },
        { QStringLiteral("ApplicationWindow|Einstellungen"), QStringLiteral("Settings") },
        { QStringLiteral("ApplicationWindow|Style"), QStringLiteral("Look") },
        { QStringLiteral("ApplicationWindow|Tooltipps"), QStringLiteral("Tool tips") },
        { QStringLiteral("ApplicationWindow|.  (Punkt)"), QStringLiteral(".  (point)") },
        { QStringLiteral("ApplicationWindow|Export..."), QStringLiteral("Export as...") },
        { QStringLiteral("ApplicationWindow|Neu"), QStringLiteral("New") },
        { QStringLiteral("ApplicationWindow|Fusion"), QStringLiteral("Fusion translated") },
    };
    DebugLog log;
    QVERIFY(QCoreApplication::installTranslator(&english));
    // The change of language reaches the windows as a posted event, so the test has to wait for
    // it. Only "Open" is translated, and the dots are added afterwards.
    QTRY_COMPARE(entry(window.fileMenu, 12)->text(), QStringLiteral("Öffnen..."));
    QVERIFY(log.has(QStringLiteral("languageChanged: ApplicationWindow")));
    QVERIFY(log.has(QStringLiteral("languageChanged: ApplicationWindow DONE")));
    QCOMPARE(entry(window.menuBar(), 100)->text(), QStringLiteral("Settings"));
    QCOMPARE(styles->title(), QStringLiteral("Look"));
    QCOMPARE(window.tooltipAction->text(), QStringLiteral("Tool tips"));
    QCOMPARE(entry(window.dezimalTrennerGroup->actions(), 147)->text(), QStringLiteral(".  (point)"));
    QCOMPARE(exports->title(), QStringLiteral("Export as..."));
    // Deeper entries keep their text, and so do entries without an id.
    QCOMPARE(entry(exports, 1)->text(), QStringLiteral("New list"));
    QCOMPARE(styles->actions().first()->text(), QStyleFactory::keys().first());
    // The change of language must leave the window with its rules open.
    QVERIFY(window.reglement.isOpen());

    QVERIFY(QCoreApplication::removeTranslator(&english));
    // Taking the translator away sends the same event again, and the captions return to their
    // source texts.
    QTRY_COMPARE(entry(window.fileMenu, 12)->text(), QStringLiteral("Open..."));
    QCOMPARE(entry(window.menuBar(), 100)->text(), QStringLiteral("Einstellungen"));
    QVERIFY(recorder.prompts.isEmpty());
}

void TestMainWindow::languageButton()
{
    PromptRecorder recorder;
    MainWindow window;
    QCOMPARE(window.languageButton->text(), QStringLiteral("Deutsch"));
    const QList<QSize> sizes = window.languageButton->icon().availableSizes();
    QCOMPARE(sizes.size(), 1);
    // The flag is stored as 30x20 and brought to the height of a text line, as the only size the
    // icon offers.
    QCOMPARE(sizes.first().height(), QFontMetrics(window.font()).height());
    QVERIFY(recorder.dialogs.isEmpty());
    // The button and the language entry run the language dialog.
    QTest::mouseClick(window.languageButton, Qt::LeftButton);
    // The second way to the same dialog, so two are recorded.
    entry(window.settingsMenu, 110)->trigger();
    QCOMPARE(recorder.dialogs.size(), 2);
    for (const RecordedDialog& dialog : recorder.dialogs)
        QCOMPARE(dialog.className, QStringLiteral("LanguageDialog"));
}

void TestMainWindow::languageDialog_data()
{
    QTest::addColumn<bool>("firstStart");        // no language stored yet
    QTest::addColumn<QList<int>>("ways");        // tried to leave by: 0 Escape, 1 the window's close button
    QTest::newRow("first start, a language chosen") << true << QList<int>();
    QTest::newRow("first start, Escape") << true << QList<int>{ 0 };
    QTest::newRow("first start, close button") << true << QList<int>{ 1 };
    QTest::newRow("first start, Escape and close button") << true << QList<int>{ 0, 1, 0 };
    QTest::newRow("language set, Escape") << false << QList<int>{ 0 };
    QTest::newRow("language set, close button") << false << QList<int>{ 1 };
}

void TestMainWindow::languageDialog()
{
    QFETCH(bool, firstStart);
    QFETCH(QList<int>, ways);
    if (firstStart) {
        // The language is cleared in the settings database and in QSettings, so that neither can
        // supply one and spoil the first start.
        QVERIFY(JorvProps::write("LANGUAGE", nullptr));
        QSettings().remove(QStringLiteral("LANGUAGE"));
    }
    PromptRecorder recorder;
    // Whether the dialog was still open after each way of leaving it.
    QList<bool> open;
    // Has to be queued before the window is made, since on a first start the constructor runs the
    // dialog. The function plays the user: it tries each way of leaving, notes whether the dialog
    // is still there, and at last picks a language.
    recorder.queueDialog([&ways, &open](QDialog& dialog) {
        dialog.show();
        for (int way : qAsConst(ways)) {
            if (way == 0) {
                QTest::keyClick(&dialog, Qt::Key_Escape);
            } else {
                // What the window manager sends for its close button.
                QCloseEvent close;
                // The event goes to the native window, as it would from outside. The handle exists
                // only after show().
                QCoreApplication::sendEvent(dialog.windowHandle(), &close);
            }
            open << dialog.isVisible();
        }
        // Still open on a first start, or when no way of leaving was tried. The click on DE is
        // then what ends it.
        if (dialog.isVisible()) {
            for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
                if (button->property("LANG").toString() == QLatin1String("DE"))
                    button->click();
            }
        }
        return dialog.result();
    });
    MainWindow window;
    // With a language stored the constructor does not ask, so the dialog is called up here and the
    // queued function runs now.
    if (!firstStart) {
        QVERIFY(recorder.dialogs.isEmpty());
        window.chooseLang();
    }
    QCOMPARE(recorder.dialogs.size(), 1);
    QCOMPARE(recorder.dialogs[0].className, QStringLiteral("LanguageDialog"));
    // Without a language the dialog stays; with one it may be left as it is.
    QCOMPARE(open, QVector<bool>(ways.size(), firstStart).toList());
    QVERIFY(!window.findChild<LanguageDialog*>()->isVisible());
    // The outcome is the same in each row: DE was either chosen just now or kept from before.
    QCOMPARE(LanguageRegistry::current()->folder, QStringLiteral("DE"));
    QCOMPARE(stored("LANGUAGE"), QStringLiteral("DE"));
    QVERIFY(window.reglement.isOpen());
    QVERIFY(recorder.prompts.isEmpty());
}

void TestMainWindow::styleMenu()
{
    PromptRecorder recorder;
    MainWindow window;
    QMenu* styles = entry(window.settingsMenu, 103)->menu();
    QStringList names;
    for (const QAction* action : styles->actions()) {
        names << action->text();
        // Style entries carry no id, which keeps them out of the captions replaced by id when the
        // language changes.
        QVERIFY(!action->data().isValid());
    }
    QCOMPARE(names, QStyleFactory::keys());
}

void TestMainWindow::styleSelected_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("known");
    QTest::newRow("Fusion") << "Fusion" << true;
    QTest::newRow("Windows") << "Windows" << true;
    QTest::newRow("unknown") << "Kein Stil" << false;
    QTest::newRow("empty") << "" << false;
}

void TestMainWindow::styleSelected()
{
    QFETCH(QString, name);
    QFETCH(bool, known);
    QVERIFY(QStyleFactory::keys().contains(QStringLiteral("Fusion")));
    PromptRecorder recorder;
    MainWindow window;
    // Setting a style puts another object in place, so an unchanged pointer proves that no style
    // was set, not even the same one again.
    const QStyle* before = QApplication::style();
    QMenu* styles = entry(window.settingsMenu, 103)->menu();
    QAction* action = nullptr;
    for (QAction* candidate : styles->actions()) {
        if (candidate->text() == name)
            action = candidate;
    }
    if (known) {
        QVERIFY(action);
        action->trigger();
        QCOMPARE(stored("STYLE"), name);
        // A style's object name is its key in small letters, while the setting keeps the spelling
        // of the menu.
        QCOMPARE(QApplication::style()->objectName(), name.toLower());
    } else {
        // The menu has no entry with such a name, so the slot is called directly, and with null as
        // well. Neither may store anything.
        QAction other(name, nullptr);
        window.styleSelected(&other);
        window.styleSelected(nullptr);
        QCOMPARE(stored("STYLE"), QStringLiteral("<none>"));
        QCOMPARE(QApplication::style(), before);
    }
}

void TestMainWindow::storedStyleRestored()
{
    QVERIFY(JorvProps::setString("STYLE", QStringLiteral("Fusion")));
    // Starts from another style; otherwise the check would also pass if nothing were restored.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    PromptRecorder recorder;
    MainWindow window;
    QCOMPARE(QApplication::style()->objectName(), QStringLiteral("fusion"));
}

void TestMainWindow::tooltips_data()
{
    QTest::addColumn<QString>("value");   // empty: not stored
    QTest::addColumn<bool>("on");
    QTest::newRow("not stored") << "" << true;
    QTest::newRow("1") << "1" << true;
    QTest::newRow("0") << "0" << false;
}

void TestMainWindow::tooltips()
{
    QFETCH(QString, value);
    QFETCH(bool, on);
    if (!value.isEmpty())
        QVERIFY(JorvProps::setString("TOOLTIP", value));
    PromptRecorder recorder;
    TipCounter counter;
    // Sends the event straight to the widget, so no mouse has to rest and no delay has to run out.
    // The event filter of the application still sees it first.
    const auto askForTip = [&counter] {
        QHelpEvent event(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
        QApplication::sendEvent(&counter, &event);
    };
    {
        // The inner block ends the life of the window before the last request below.
        MainWindow window;
        QCOMPARE(window.tooltipAction->isChecked(), on);
        askForTip();
        // With tips on, the counter goes 1, 1, 2 and then 3 after the window is gone; with tips
        // off, 0, 1, 1 and then 2. It stands still whenever the entry is unticked.
        QCOMPARE(counter.tips, on ? 1 : 0);
        // The row without a stored value expects "1" as well, so opening the window writes the
        // default.
        QCOMPARE(stored("TOOLTIP"), on ? QStringLiteral("1") : QStringLiteral("0"));

        // Ticking the entry switches at once and stores the choice.
        window.tooltipAction->trigger();
        askForTip();
        QCOMPARE(counter.tips, 1);
        QCOMPARE(stored("TOOLTIP"), on ? QStringLiteral("0") : QStringLiteral("1"));
        window.tooltipAction->trigger();
        askForTip();
        QCOMPARE(counter.tips, on ? 2 : 1);
    }
    // Tool tips are the window's: without it, nothing is swallowed.
    askForTip();
    QCOMPARE(counter.tips, on ? 3 : 2);
}

void TestMainWindow::menuGroups_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QString>("value");   // empty: not stored
    QTest::addColumn<int>("checked");
    QTest::addColumn<int>("choice");
    // The setting after choosing the entry. Name formats are stored as 0 for 141 and 1 for 142,
    // decimal marks as the character itself.
    QTest::addColumn<QString>("storedAfter");
    const QByteArray names("NAMEFORMAT");
    const QByteArray marks("DEZIMALSEPARATION");
    QTest::newRow("name format not stored") << names << "" << 141 << 142 << "1";
    QTest::newRow("name format 0") << names << "0" << 141 << 142 << "1";
    QTest::newRow("name format 1, last name first") << names << "1" << 142 << 141 << "0";
    // An unknown value counts as the first entry. Choosing that entry, though it is ticked
    // already, still replaces the 2 with a 0.
    QTest::newRow("name format 2") << names << "2" << 141 << 141 << "0";
    QTest::newRow("separator not stored") << marks << "" << 146 << 147 << ".";
    QTest::newRow("separator point") << marks << "." << 147 << 146 << ",";
    QTest::newRow("separator comma") << marks << "," << 146 << 147 << ".";
}

void TestMainWindow::menuGroups()
{
    QFETCH(QByteArray, key);
    QFETCH(QString, value);
    QFETCH(int, checked);
    QFETCH(int, choice);
    QFETCH(QString, storedAfter);
    const bool names = key == "NAMEFORMAT";
    if (!value.isEmpty())
        QVERIFY(JorvProps::setString(key.constData(), value));
    PromptRecorder recorder;
    // Made before the window, because the name format is logged while the window is constructed.
    DebugLog log;
    MainWindow window;
    QActionGroup* group = names ? window.nameFormatGroup : window.dezimalTrennerGroup;
    QCOMPARE(group->checkedAction(), entry(group->actions(), checked));
    entry(group->actions(), choice)->trigger();
    QCOMPARE(stored(key.constData()), storedAfter);
    if (names) {
        // This line tells the restored format and the next one the id that was chosen, so the two
        // differ in the rows that switch.
        QVERIFY(log.has(QStringLiteral("NameFormat=%1").arg(checked == 142 ? 1 : 0)));
        QVERIFY(log.has(QStringLiteral("nameFormatSelected: %1").arg(choice)));
        // A global that other code reads for the order of names; it has to follow the menu at
        // once.
        QCOMPARE(lastNameFirst, choice == 142);
    }
}

void TestMainWindow::settingsOfAHeldFile_data()
{
    QTest::addColumn<bool>("held");
    QTest::newRow("file free") << false;
    QTest::newRow("another program holds the file") << true;
}

// The settings a window opens with while another program holds the file
// are not taken as their defaults: the menus and the order of names stay as
// they were, and the stored ones are applied once the file is free.
void TestMainWindow::settingsOfAHeldFile()
{
    QFETCH(bool, held);
    QVERIFY(JorvProps::setString("NAMEFORMAT", QStringLiteral("1")));
    QVERIFY(JorvProps::setString("DEZIMALSEPARATION", QStringLiteral(".")));
    // The variable is global and an earlier test may have left it set, which would hide that the
    // stored value was applied too soon, or not at all.
    lastNameFirst = false;
    PromptRecorder recorder;
    DebugLog log;
    // The lock is taken before the window opens, so its first reading of the settings meets a file
    // that is held. Null in the row with the free file.
    auto other = held ? std::make_unique<LockHolder>(props->fileName, LockHolder::Exclusive) : nullptr;
    MainWindow window;
    if (held) {
        QVERIFY(other->took());
        // While the file is held the stored choice is unknown, so 142 must not be ticked; which
        // entry is ticked instead is left open.
        QVERIFY(window.nameFormatGroup->checkedAction() != entry(window.nameFormatGroup->actions(), 142));
        QVERIFY(window.dezimalTrennerGroup->checkedAction() != entry(window.dezimalTrennerGroup->actions(), 147));
        QVERIFY(!lastNameFirst);
        other->release();
    }
    // Nothing calls the window after the release, so it has to notice by itself that the file is
    // free. With a free file the condition holds from the start.
    QTRY_COMPARE(window.nameFormatGroup->checkedAction(), entry(window.nameFormatGroup->actions(), 142));
    QCOMPARE(window.dezimalTrennerGroup->checkedAction(), entry(window.dezimalTrennerGroup->actions(), 147));
    QVERIFY(lastNameFirst);
    QCOMPARE(stored("NAMEFORMAT"), QStringLiteral("1"));
    // (The language is the registry's, with tests of its own.)
    const QStringList unread = log.lines(QtWarningMsg)
                                   .filter(QStringLiteral("not read outside a read"))
                                   .filter(QRegularExpression(QStringLiteral("setting (TOOLTIP|NAMEFORMAT|"
                                                                             "DEZIMALSEPARATION|STYLE) ")));
    // The lines found are printed on failure, as a bare count would not tell which setting was
    // read at the wrong place.
    QVERIFY2(unread.isEmpty(), qPrintable(unread.join(QLatin1Char('\n'))));
}

void TestMainWindow::globalFont_data()
{
    QTest::addColumn<QVariant>("value");   // invalid: not stored
    QTest::addColumn<int>("pointSize");    // -1: the application font stays
    QTest::newRow("not stored") << QVariant() << -1;
    QTest::newRow("font") << QVariant(QFont(QStringLiteral("Serif"), 17)) << 17;
    // The font may be stored as an object or as its text form; both have to be understood.
    QTest::newRow("font as text") << QVariant(QFont(QStringLiteral("Serif"), 19).toString()) << 19;
}

void TestMainWindow::globalFont()
{
    QFETCH(QVariant, value);
    QFETCH(int, pointSize);
    if (value.isValid())
        QSettings().setValue(QStringLiteral("GlobalFont"), value);
    PromptRecorder recorder;
    MainWindow window;
    // Without a stored font the one saved in initTestCase has to be in force, which also relies on
    // cleanup having put it back.
    QCOMPARE(QApplication::font().pointSize(), pointSize < 0 ? savedFont.pointSize() : pointSize);
    if (pointSize > 0)
        QCOMPARE(QApplication::font().family(), QStringLiteral("Serif"));
}

void TestMainWindow::chooseFont_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("kept");
    QTest::newRow("always") << true << int(QMessageBox::Yes) << true;
    QTest::newRow("this time") << true << int(QMessageBox::No) << false;
    QTest::newRow("cancelled") << false << 0 << false;
}

void TestMainWindow::chooseFont()
{
    QFETCH(bool, accepted);
    QFETCH(int, answer);
    QFETCH(bool, kept);
    PromptRecorder recorder;
    MainWindow window;
    const QFont chosen(QStringLiteral("Serif"), 23);
    // Puts the font into the dialog before answering for the user. The cast holds only if the
    // dialog really is a QFontDialog, which the class name below confirms.
    recorder.queueDialog([&](QDialog& dialog) {
        static_cast<QFontDialog&>(dialog).setCurrentFont(chosen);
        return int(accepted ? QDialog::Accepted : QDialog::Rejected);
    });
    // Nothing is queued for the cancelled row, since a cancelled dialog must not lead to the
    // question at all.
    if (answer)
        recorder.queueAnswer(answer);
    entry(window.settingsMenu, 101)->trigger();
    QCOMPARE(recorder.dialogs.size(), 1);
    QCOMPARE(recorder.dialogs[0].className, QStringLiteral("QFontDialog"));
    // Accepting changes the font whatever the answer. The question decides only whether the choice
    // is also stored.
    QCOMPARE(QApplication::font().pointSize(), accepted ? 23 : savedFont.pointSize());
    QCOMPARE(recorder.prompts.size(), accepted ? 1 : 0);
    if (accepted) {
        QCOMPARE(recorder.prompts[0].title, window.windowTitle());
        QCOMPARE(recorder.prompts[0].text, QStringLiteral("Möchten Sie diese Einstellung in Zukunft immer verwenden?"));
        QCOMPARE(recorder.prompts[0].icon, int(QMessageBox::Question));
        QCOMPARE(recorder.prompts[0].defaultButton, int(QMessageBox::Yes));
    }
    // "No" and cancelling must both leave the setting missing, not merely unchanged.
    const QVariant storedFont = QSettings().value(QStringLiteral("GlobalFont"));
    QCOMPARE(storedFont.isValid(), kept);
    if (kept)
        QCOMPARE(storedFont.value<QFont>().pointSize(), 23);
}

void TestMainWindow::windowSize_data()
{
    QTest::addColumn<QSize>("hint");
    QTest::addColumn<bool>("limited");
    QTest::newRow("larger than the screen") << QSize(5000, 4000) << true;
    QTest::newRow("fits") << QSize(500, 300) << false;
}

void TestMainWindow::windowSize()
{
    QFETCH(QSize, hint);
    QFETCH(bool, limited);
    PromptRecorder recorder;
    WindowSetup setup;
    setup.hint = hint;
    // The line looked for below is written during construction.
    DebugLog log;
    MainWindow window(setup);
    const QRect available = window.screen()->availableGeometry();
    // The row that fits needs a screen higher than its 300 pixels; on a smaller one the result
    // would mean nothing.
    QVERIFY(available.height() > 300);
    if (limited)
        QCOMPARE(window.size(), QSize(available.width(), available.height() - 100));
    else
        QCOMPARE(window.size(), hint);
    // Each pair gives the height before the width, so the arguments stand in the opposite order to
    // QSize.
    QVERIFY(log.has(QStringLiteral("height: hint=%1 / %2   maxScreen=%3 / %4")
                        .arg(hint.height())
                        .arg(hint.width())
                        .arg(available.height())
                        .arg(available.width())));
}

void TestMainWindow::rulesDate_data()
{
    QTest::addColumn<QString>("version");   // empty: no rules file
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("message");   // empty: none

    // The placeholder takes the current day as the window writes it.
    const QString askDate = QStringLiteral("Das Datum ihres Rechner ist wesentlich älter als das Reglement!<br><br>"
                                           "Ist <b>heute</b> wirklich der <b><font color=#FF0000>%1</font></b>?");
    const QDate june2025(2025, 6, 1);
    // How long rules last depends on their year. Those of 2020 go on to the end of 2021, those of
    // 2025 to the end of 2025, and those of 2022 to the end of 2024. Each pair of rows tests the
    // last good day and the day after.
    QTest::newRow("2020 rules in 2021") << "15.03.2020" << QDate(2021, 12, 31) << QString();
    QTest::newRow("2020 rules from 2022") << "15.03.2020" << QDate(2022, 1, 1) << notValid;
    QTest::newRow("2025 rules in 2025") << "01.01.2025" << QDate(2025, 12, 31) << QString();
    QTest::newRow("2025 rules from 2026") << "01.01.2025" << QDate(2026, 1, 1) << notValid;
    // The date of the rules may also be written with the year first.
    QTest::newRow("2022 rules in 2024") << "2022-05-01" << QDate(2024, 12, 31) << QString();
    QTest::newRow("2022 rules from 2025") << "2022-05-01" << QDate(2025, 1, 1) << notValid;
    // Rules dated in the following year are accepted silently. From two years ahead, 2027 against
    // 2025, the clock of the computer is doubted instead.
    QTest::newRow("rules of next year") << "01.01.2026" << june2025 << QString();
    QTest::newRow("rules two years ahead") << "01.01.2027" << june2025
                                           << askDate.arg(QStringLiteral("01.06.2025"));
    // No file is opened at all: the one box names the language folder.
    QTest::newRow("no rules file") << "" << june2025
                                   << cannotOpen
                                          + QStringLiteral("<br><br>Im Sprachordner <b>%1</b> fehlt die Datei "
                                                           "<b>Reglement.ldb</b>.")
                                                .arg(QDir::toNativeSeparators(QFileInfo(rulesPath).path()));
}

void TestMainWindow::rulesDate()
{
    QFETCH(QString, version);
    QFETCH(QDate, today);
    QFETCH(QString, message);
    // cleanup writes the file again, so the missing rules end with this row.
    if (version.isEmpty())
        QVERIFY(QFile::remove(rulesPath));
    else
        writeRules(version);
    // The date is checked during construction, so the day has to be fixed before that.
    ApplicationWindow::setToday(today);
    PromptRecorder recorder;
    MainWindow window;
    if (message.isEmpty()) {
        QVERIFY(recorder.prompts.isEmpty());
    } else {
        // One message at most: a missing file must not bring a second box about its date.
        QCOMPARE(recorder.prompts.size(), 1);
        const UserPrompt prompt = lastPrompt(recorder);
        QCOMPARE(prompt.text, message);
        QCOMPARE(prompt.title, QStringLiteral("Kavo - Qt"));
        QCOMPARE(prompt.icon, int(QMessageBox::Critical));
    }
    // The window goes on, with the rules open whenever they opened.
    QCOMPARE(window.reglement.isOpen(), !version.isEmpty());
    // Whatever was wrong with the rules, the menus are complete and the user can still pick
    // another language.
    QCOMPARE(ids(window.menuBar()), QList<int>({ 0, 100, 900 }));
}

void TestMainWindow::askedDateReadsAsTheOffice_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("shown");
    // One pair of rows for each locale, all expecting the same text: the date is written day,
    // month, year with points, whatever the user's locale is.
    for (const QString& locale : userLocales()) {
        const QByteArray name = locale.toLatin1();
        QTest::addRow("%s: first of June", name.constData()) << locale << "01.01.2027" << QDate(2025, 6, 1)
                                                              << "01.06.2025";
        // The day 16 cannot be a month, so a swapped order would be plain to see. The rules are
        // two years ahead of the day, which brings up the question.
        QTest::addRow("%s: sixteenth of January", name.constData())
            << locale << "2029-03-01" << QDate(2027, 1, 16) << "16.01.2027";
    }
}

void TestMainWindow::askedDateReadsAsTheOffice()
{
    QFETCH(QString, locale);
    QFETCH(QString, version);
    QFETCH(QDate, today);
    QFETCH(QString, shown);
    // Has to be in force before the window is made, because the question is asked and its date
    // written during construction.
    const DefaultLocaleScope language(locale);
    writeRules(version);
    ApplicationWindow::setToday(today);
    PromptRecorder recorder;
    MainWindow window;
    QCOMPARE(recorder.prompts.size(), 1);
    QCOMPARE(lastPrompt(recorder).text,
             QStringLiteral("Das Datum ihres Rechner ist wesentlich älter als das Reglement!<br><br>"
                            "Ist <b>heute</b> wirklich der <b><font color=#FF0000>%1</font></b>?")
                 .arg(shown));
}

void TestMainWindow::rulesFromProgramFolder()
{
    // Started from another working folder, the rules beside the program are
    // found all the same.
    QVERIFY(!QFile::exists(QStringLiteral("DE/Reglement.ldb")));
    // Together with the check before it this rules out that the file is found by way of the
    // working folder.
    QVERIFY(QDir::currentPath() != program);
    PromptRecorder recorder;
    MainWindow window;
    QVERIFY(window.reglement.isOpen());
    // The two paths may be spelled differently, for example through a symbolic link, so their
    // canonical forms are compared.
    QCOMPARE(QFileInfo(window.reglement.fileName).canonicalFilePath(), QFileInfo(rulesPath).canonicalFilePath());
    QVERIFY(recorder.prompts.isEmpty());
}

void TestMainWindow::closeWaitsForModifiedEditors()
{
    PromptRecorder recorder;
    MainWindow window;
    window.show();
    QWidget other;
    other.show();
    // Made with new and watched by guarded pointers: an editor deletes itself once closed, and the
    // pointer turning null is how the test sees it.
    QPointer<Editor> clean = new Editor(false);
    QPointer<Editor> changed = new Editor(true);
    clean->show();
    changed->show();

    // The refused close still closes the editors without changes and leaves only the modified one
    // standing.
    QVERIFY(!window.close());
    QVERIFY(window.isVisible());
    QTRY_VERIFY(clean.isNull());
    QVERIFY(changed && changed->isVisible());
    // The message comes some time after the refused close, so there is none here yet and one only
    // after waiting.
    QVERIFY(recorder.prompts.isEmpty());
    QTRY_COMPARE(recorder.prompts.size(), 1);
    QCOMPARE(recorder.prompts[0].title, QStringLiteral("Kavo-Qt"));
    QCOMPARE(recorder.prompts[0].text, QStringLiteral("<b>Bitte schliessen Sie die Fenster</b> mit bearbeiteten Daten."));
    QCOMPARE(recorder.prompts[0].icon, int(QMessageBox::Warning));
    QCOMPARE(recorder.prompts[0].buttons, int(QMessageBox::Ok));
    QVERIFY(window.isVisible());
    // A plain window must stay as long as the main window does, and it goes when that one closes.
    QVERIFY(other.isVisible());

    changed->changed = false;
    // With its data no longer modified the editor lets itself be closed, and nothing holds the
    // main window back any more.
    QVERIFY(changed->close());
    QTRY_VERIFY(changed.isNull());
    QVERIFY(window.close());
    QTRY_VERIFY(!other.isVisible());
    QVERIFY(!window.isVisible());
    // The second close succeeds without another message.
    QCOMPARE(recorder.prompts.size(), 1);
}

void TestMainWindow::tellCloseFailedWithoutEditorsCloses()
{
    PromptRecorder recorder;
    MainWindow window;
    window.show();
    QWidget other;
    other.show();
    DebugLog log;
    // Called directly, as if the last editor had been closed before the message was due. With no
    // editor left it closes the window instead of complaining.
    window.tellCloseFailed();
    QVERIFY(log.has(QStringLiteral("tellCloseFailed()")));
    QVERIFY(!window.isVisible());
    // The other windows follow a moment later.
    QVERIFY(other.isVisible());
    QTRY_VERIFY(!other.isVisible());
    QVERIFY(recorder.prompts.isEmpty());
}

void TestMainWindow::contextMenu_data()
{
    QTest::addColumn<bool>("applicationEntry");
    QTest::newRow("empty application menu") << false;
    QTest::newRow("application menu with an entry") << true;
}

void TestMainWindow::contextMenu()
{
    QFETCH(bool, applicationEntry);
    PromptRecorder recorder;
    WindowSetup setup;
    setup.applicationEntry = applicationEntry;
    setup.hint = QSize(400, 300);
    MainWindow window(setup);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget* popup = nullptr;
    // An open menu runs its own event loop and would hold the test for good. The timer is set
    // beforehand and fires inside that loop, notes the menu and closes it.
    QTimer::singleShot(0, [&popup] {
        popup = QApplication::activePopupWidget();
        if (popup)
            popup->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 60));
    QApplication::sendEvent(&window, &event);
    // Without a menu no inner loop runs, so the timer fires only here. It must do so before the
    // test ends, as it writes to a local variable.
    QCoreApplication::processEvents();
    // An empty application menu must not pop up at all. The pointers are only compared.
    QCOMPARE(popup, applicationEntry ? static_cast<QWidget*>(window.applicationMenu) : nullptr);
}

void TestMainWindow::helpEntries()
{
    PromptRecorder recorder;
    DesktopRecorder desktop;
    MainWindow window;
    entry(window.helpMenu, 980)->trigger();
    // The address is caught by the recorder, so the test can compare it.
    QCOMPARE(desktop.urls, QList<QUrl>{ QUrl(QStringLiteral("https://www.kavo-velto.example/tutorials")) });

    entry(window.helpMenu, 990)->trigger();
    QCOMPARE(recorder.dialogs.size(), 1);
    QCOMPARE(recorder.dialogs[0].className, QStringLiteral("AboutQtBox"));
    QCOMPARE(recorder.dialogs[0].title, QStringLiteral("VeltoTest - Qt"));

    entry(window.helpMenu, 901)->trigger();
    HelpViewer* viewer = HelpViewer::viewer();
    QVERIFY(viewer && viewer->isVisible());
    // Equal cache keys mean that the viewer uses the very icon of the window, not one that merely
    // looks alike.
    QCOMPARE(viewer->windowIcon().cacheKey(), window.windowIcon().cacheKey());
    // The viewer is reached through a static function and not owned by this test, so it is put out
    // of sight for the tests that follow.
    viewer->hide();
    QVERIFY(recorder.prompts.isEmpty());
}

void TestMainWindow::about()
{
    PromptRecorder recorder;
    MainWindow window;
    entry(window.helpMenu, 912)->trigger();
    QCOMPARE(recorder.prompts.size(), 1);
    const QString platform = QSysInfo::buildCpuArchitecture() + QLatin1Char(' ') + QSysInfo::kernelType();
    // The first placeholder takes the platform and the second an extra text, which is empty for
    // the menu entry.
    const QString text = QStringLiteral("<b>VeltoTest</b><br><br>Programm Version: <b>4.3.5</b> &nbsp;&nbsp;(%1)<br>"
                                        "%2<br><br>Bug-Reports bitte an: <a href=\"mailto:info@kavo-velto.example\">"
                                        "info@kavo-velto.example</a><br>Homepage : <a href=\"https://"
                                        "www.kavo-velto.example\">https://www.kavo-velto.example</a>");
    QCOMPARE(recorder.prompts[0].title, QStringLiteral("VeltoTest - Qt"));
    QCOMPARE(recorder.prompts[0].text, text.arg(platform, QString()));
    ApplicationWindow::showAbout(&window, QStringLiteral("Büro <i>Ausgabe</i>"));
    // The extra text appears with its markup, so a caller has to escape whatever should be shown
    // literally.
    QCOMPARE(recorder.prompts[1].text, text.arg(platform, QStringLiteral("Büro <i>Ausgabe</i>")));
}

void TestMainWindow::quitClosesAll()
{
    PromptRecorder recorder;
    MainWindow window;
    window.show();
    entry(window.fileMenu, 99)->trigger();
    QVERIFY(!window.isVisible());
    // Closing the main window closes whatever opened meanwhile a moment later.
    QWidget late;
    // Opened only after Quit has closed the main window. It still disappears, so the windows are
    // gathered when the delayed closing runs and not when it is ordered.
    late.show();
    QTRY_VERIFY(!late.isVisible());
}

void TestMainWindow::palette_data()
{
    // Group and role are passed as ints and turned back into their enums when the brush is looked
    // up.
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("role");
    QTest::addColumn<QColor>("color");
    const int active = QPalette::Active;
    const int inactive = QPalette::Inactive;
    const int disabled = QPalette::Disabled;
    QTest::newRow("window") << active << int(QPalette::Window) << QColor(Qt::lightGray);
    QTest::newRow("text") << inactive << int(QPalette::Text) << QColor(Qt::black);
    QTest::newRow("disabled text") << disabled << int(QPalette::WindowText) << QColor(0x60, 0x60, 0x60);
    QTest::newRow("disabled button text") << disabled << int(QPalette::ButtonText) << QColor(0x60, 0x60, 0x60);
    QTest::newRow("disabled button") << disabled << int(QPalette::Button) << QColor(Qt::gray);
    QTest::newRow("disabled alternate base") << disabled << int(QPalette::AlternateBase) << QColor(Qt::red);
    QTest::newRow("bright text") << active << int(QPalette::BrightText) << QColor(Qt::blue);
    QTest::newRow("disabled midlight") << disabled << int(QPalette::Midlight) << QColor(Qt::lightGray);
    QTest::newRow("highlight") << active << int(QPalette::Highlight) << QColor(0xff, 0x9e, 0x39);
    QTest::newRow("disabled highlight") << disabled << int(QPalette::Highlight) << QColor(0xef, 0xa5, 0x10);
    QTest::newRow("highlighted text") << inactive << int(QPalette::HighlightedText) << QColor(Qt::black);
}

void TestMainWindow::palette()
{
    QFETCH(int, group);
    QFETCH(int, role);
    QFETCH(QColor, color);
    PromptRecorder recorder;
    MainWindow window;
    // The palette is set for the whole application, which is why it is read from there; cleanup
    // restores the saved one.
    window.setupColors();
    const QBrush brush = QApplication::palette().brush(QPalette::ColorGroup(group), QPalette::ColorRole(role));
    QCOMPARE(brush.color(), color);
    QCOMPARE(brush.style(), Qt::SolidPattern);
}

void TestMainWindow::fullScreen()
{
    PromptRecorder recorder;
    MainWindow window;
    // Toggling looks at the present state, so a second call has to lead back. The window need not
    // be shown for this.
    window.toggleFullScreen();
    QVERIFY(window.windowState() & Qt::WindowFullScreen);
    window.toggleFullScreen();
    QVERIFY(!(window.windowState() & Qt::WindowFullScreen));
}

void TestMainWindow::virtualStore_data()
{
    QTest::addColumn<bool>("withAction");
    // The stored setting before the question; "after" is what the answer has to leave behind.
    QTest::addColumn<bool>("before");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("after");

    QTest::newRow("no action") << false << false << 0 << false;
    QTest::newRow("switch on") << true << false << int(QMessageBox::Yes) << true;
    QTest::newRow("stay off") << true << false << int(QMessageBox::No) << false;
    QTest::newRow("switch off") << true << true << int(QMessageBox::Yes) << false;
    QTest::newRow("stay on") << true << true << int(QMessageBox::No) << true;
}

void TestMainWindow::virtualStore()
{
    QFETCH(bool, withAction);
    QFETCH(bool, before);
    QFETCH(int, answer);
    QFETCH(bool, after);
    QSettings().setValue(QStringLiteral("EMULATE_VIRTUAL_STORE"), before);
    PromptRecorder recorder;
    MainWindow window;
    QAction action(QStringLiteral("Windows Bugfix"), nullptr);
    action.setCheckable(true);
    // A click ticks an entry before its handler runs, so the action starts as the opposite of the
    // stored setting, as it would after a real click.
    action.setChecked(!before);
    QSignalSpy toggled(&action, &QAction::toggled);
    // Without an action the window must neither ask nor touch the setting.
    if (withAction)
        window.virtualStoreAction = &action;
    if (answer)
        recorder.queueAnswer(answer);
    window.toggleVirtualStore();
    QCOMPARE(QSettings().value(QStringLiteral("EMULATE_VIRTUAL_STORE")).toBool(), after);
    if (!withAction) {
        QVERIFY(recorder.prompts.isEmpty());
        return;
    }
    QCOMPARE(action.isChecked(), after);
    // Ticking has to follow the setting silently. In "stay off" the action starts ticked and ends
    // unticked, and a signal for that would look like another click.
    QVERIFY(toggled.isEmpty());
    QCOMPARE(recorder.prompts.size(), 1);
    const UserPrompt& question = recorder.prompts[0];
    QCOMPARE(question.title, QStringLiteral("VeltoTest - Qt"));
    QCOMPARE(question.icon, int(QMessageBox::Information));
    QCOMPARE(question.defaultButton, int(QMessageBox::Yes));
    // The text depends on whether the setting was on, while the ending about restarting the
    // program is the same for both.
    QVERIFY(question.text.startsWith(before ? QStringLiteral("Zur Zeit ist die Windows <b>Problemlösung</b> aktive.")
                                            : QStringLiteral("Unter Windows gibt es gelegentlich Probleme")));
    QVERIFY(question.text.endsWith(
        QStringLiteral("?<br><br>Sie müssen das <b>Programm neu starten</b>, damit die Änderung aktiv wird.")));
}

void TestMainWindow::signalHandler()
{
    PromptRecorder recorder;
    MainWindow window;
    window.show();
    int fds[2];
    QCOMPARE(::pipe(fds), 0);
    // Two bytes, so that the rest shows how many the handler took.
    QCOMPARE(::write(fds[1], "xy", 2), ssize_t(2));
    window.signal_handler(fds[0]);
    QVERIFY(!window.isVisible());
    // Exactly one byte was read.
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    char rest[4] = {};
    // The buffer has room for more than one byte, so a result of 1 means that exactly one was
    // left. The pipe does not block here: if the handler had taken both, the read would fail
    // instead of waiting forever.
    QCOMPARE(::read(fds[0], rest, sizeof(rest)), ssize_t(1));
    QCOMPARE(rest[0], 'y');
    ::close(fds[0]);
    ::close(fds[1]);
}

JORV_TEST_MAIN(TestMainWindow)

} // namespace tst_mainwindow
#include "tst_mainwindow.moc"
