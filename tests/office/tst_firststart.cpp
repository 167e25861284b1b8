// The office started as the program starts it (the start's language, the
// check for rules in any language folder, the main window shown) from a
// home folder of its own, on a German and on an English system, with a
// German and an English language folder beside the program. The first start
// (nothing chosen yet) shows the language dialog and nothing before or
// beside it; the rules are checked once a language is chosen, and a box
// about them comes after the choice, once. The other starts keep what they
// show: a language chosen before, its rules missing, and a language chosen
// later from the menu.
#include "core/languageregistry.h"
#include "core/programfolder.h"
#include "core/reglementdb.h"
#include "frame/applicationwindow.h"
#include "frame/languagedialog.h"
#include "lanfixture.h"
#include "office/duvuvapplication.h"
#include "office/installofficeservices.h"
#include "rulesfixture.h"
#include "running/duvuvnetengine.h"
#include "running/officeservices.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QtTest>
#include "testmain.h"

#include <memory>

namespace tst_firststart {

namespace {

const QDate today(2024, 6, 1);
const QString validRules = QStringLiteral("01.03.2024");
const QString oldRules = QStringLiteral("01.03.2021");

const QString outOfDate = QStringLiteral("<b><font color=#FF0000>Das Reglement ist wahrscheinlich nicht mehr "
                                         "gültig!</font><br><br>Bitte aktualisieren Sie die Software!</b>");
const QString cannotOpen = QStringLiteral("<b>Das Reglement kann nicht geöffnet werden!</b>");

// What a row does with the language dialog when it comes.
enum Choice {
    NoDialog,        // the dialog must not come
    Deutsch,         // "Deutsch" clicked
    EscapeFirst,     // Escape pressed, then "Deutsch" clicked
    EnglishByMenu,   // no dialog at the start; later "English" from the menu
};

// What a box said, shortly: the words a row looks for.
QString shortly(const UserPrompt& prompt)
{
    if (prompt.text.startsWith(outOfDate))
        return QStringLiteral("rules out of date");
    if (prompt.text.startsWith(cannotOpen))
        return QStringLiteral("rules cannot be opened: ") + prompt.text.section(QStringLiteral("<br><br>"), -1);
    if (prompt.text.startsWith(QLatin1String("Leider wird die gew&auml;hlte Sprache")))
        return QStringLiteral("fallback language question");
    return prompt.text;
}

QStringList shortly(const QList<UserPrompt>& prompts)
{
    QStringList texts;
    for (const UserPrompt& prompt : prompts)
        texts << shortly(prompt);
    return texts;
}

QPushButton* languageButton(QDialog& dialog, const QString& code)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->property("LANG").toString() == code)
            return button;
    }
    return nullptr;
}

} // namespace

class TestFirstStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void start_data();
    void start();

private:
    QString program;
    std::unique_ptr<DebugLog> log;
};

void TestFirstStart::initTestCase()
{
    // The German folder as the build makes it, with Qt's own German texts.
    const QString qtGerman = QLibraryInfo::location(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm");
    if (!QFile::exists(qtGerman))
        QSKIP("the system has no German Qt translations (qttranslations5-l10n)");
    useTestSettings(QLatin1String(officeAppName));
    program = testWorkDir() + QStringLiteral("/program");
    QImage flag(12, 8, QImage::Format_RGB32);
    flag.fill(Qt::darkGreen);
    for (const char* language : {"DE", "GB"}) {
        const QString folder = program + QLatin1Char('/') + QLatin1String(language);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeTestFile(folder + QStringLiteral("/lang.txt"),
                              qstrcmp(language, "DE") == 0 ? "Deutsch\n" : "English\n"));
        QVERIFY(flag.save(folder + QStringLiteral("/flag.png")));
        QCOMPARE(createRulesFile(folder + QStringLiteral("/Reglement.ldb"), validRules),
                 folder + QStringLiteral("/Reglement.ldb"));
    }
    QVERIFY(QFile::copy(qtGerman, program + QStringLiteral("/DE/qtbase.qm")));
    setProgramFolder(program);
    ApplicationWindow::setToday(today);
    installOfficeServices();
    DuvuvApplication::setEngineFactory([](RorezarivIvezeDB* db, ReglementDB* rules, QWidget* parent) {
        TransportOptions options;
        options.hostName = QStringLiteral("OFFICE");
        return new DuvuvNetEngine(db, rules, parent, makeSeams(options));
    });
}

void TestFirstStart::init()
{
    // A computer the office never ran on: no settings, no database.
    const QString home = testWorkDir() + QStringLiteral("/home");
    QVERIFY(QDir(home).removeRecursively());
    QVERIFY(QDir().mkpath(home));
    qputenv("HOME", home.toUtf8());
    QSettings().clear();
    log = std::make_unique<DebugLog>();
}

void TestFirstStart::cleanup()
{
    for (const char* language : {"DE", "GB"}) {
        const QString path = program + QLatin1Char('/') + QLatin1String(language) + QStringLiteral("/Reglement.ldb");
        QCOMPARE(createRulesFile(path, validRules), path);
    }
    log.reset();
}

void TestFirstStart::start_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("stored");        // the language chosen on an earlier start
    QTest::addColumn<QString>("rulesOf");       // the folder whose rules are changed
    QTest::addColumn<QString>("rules");         // to this version; empty: the file is missing
    QTest::addColumn<int>("choice");
    QTest::addColumn<QStringList>("boxes");     // what the start shows after the dialog, in order
    QTest::addColumn<QString>("language");      // the language then, its rules open

    const QStringList none;
    const QString missingDE =
        QStringLiteral("rules cannot be opened: Im Sprachordner <b>%1</b> fehlt die Datei <b>Reglement.ldb</b>.");
    for (const char* system : {"de_DE", "en_US", "en_GB"}) {
        const auto row = [system](const char* name) -> QTestData& {
            return QTest::addRow("%s, %s", system, name) << QString::fromLatin1(system);
        };
        row("first start, Deutsch chosen") << "" << "" << "" << int(Deutsch) << none << "DE";
        row("first start, Escape, then Deutsch") << "" << "" << "" << int(EscapeFirst) << none << "DE";
        row("first start, Deutsch chosen, its rules out of date")
            << "" << "DE" << oldRules << int(Deutsch) << QStringList{"rules out of date"} << "DE";
        row("German chosen before") << "DE" << "" << "" << int(NoDialog) << none << "DE";
        row("German chosen before, its rules out of date")
            << "DE" << "DE" << oldRules << int(NoDialog) << QStringList{"rules out of date"} << "DE";
        row("German chosen before, its rules missing")
            << "DE" << "DE" << "" << int(NoDialog) << QStringList{missingDE} << "";
        row("German chosen before, English from the menu")
            << "DE" << "" << "" << int(EnglishByMenu) << QStringList{"fallback language question"} << "GB";
        row("German chosen before, English from the menu, its rules out of date")
            << "DE" << "GB" << oldRules << int(EnglishByMenu)
            << QStringList{"fallback language question", "rules out of date"} << "GB";
    }
}

void TestFirstStart::start()
{
    QFETCH(QString, system);
    QFETCH(QString, stored);
    QFETCH(QString, rulesOf);
    QFETCH(QString, rules);
    QFETCH(int, choice);
    QFETCH(QStringList, boxes);
    QFETCH(QString, language);

    if (!rulesOf.isEmpty()) {
        const QString path = program + QLatin1Char('/') + rulesOf + QStringLiteral("/Reglement.ldb");
        QVERIFY(QFile::remove(path));
        if (!rules.isEmpty())
            QCOMPARE(createRulesFile(path, rules), path);
    }
    for (QString& box : boxes)
        box = box.arg(QDir::toNativeSeparators(program + QStringLiteral("/DE")));
    if (!stored.isEmpty())
        QSettings().setValue(QStringLiteral("LANGUAGE"), stored);
    DefaultLocaleScope machine(system);
    PromptRecorder prompts;

    // What the dialog met: the boxes shown before it came, and those shown
    // while it stood open, its own event loop running.
    int boxesBefore = -1;
    int boxesBeside = -1;
    bool leftByEscape = false;
    const auto choose = [&](const QString& code, bool escapeFirst) {
        prompts.queueDialog([&, code, escapeFirst](QDialog& dialog) {
            boxesBefore = prompts.prompts.size();
            dialog.show();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            if (escapeFirst) {
                QTest::keyClick(&dialog, Qt::Key_Escape);
                leftByEscape = !dialog.isVisible();
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents();
            }
            boxesBeside = prompts.prompts.size() - boxesBefore;
            if (QPushButton* button = languageButton(dialog, code))
                button->click();
            return dialog.result();
        });
    };
    if (choice == Deutsch || choice == EscapeFirst)
        choose(QStringLiteral("DE"), choice == EscapeFirst);

    // The start as the program makes it.
    LanguageRegistry::setStartLanguage(ApplicationWindow::userSettings(QLatin1String(officeAppName)));
    QVERIFY(reportMissingRules());
    auto window = std::make_unique<DuvuvApplication>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_VERIFY(log->has(QStringLiteral("Init version 4.3.5, created with 4.3.5, competition 0")));

    if (choice == EnglishByMenu) {
        QVERIFY(prompts.dialogs.isEmpty());
        prompts.queueAction(1);   // the untranslated texts in English
        choose(QStringLiteral("GB"), false);
        window->chooseLang();
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    if (choice == NoDialog) {
        QVERIFY(prompts.dialogs.isEmpty());
    } else {
        QCOMPARE(prompts.dialogs.size(), 1);
        QCOMPARE(prompts.dialogs.first().className, QStringLiteral("LanguageDialog"));
        // The dialog is the first thing the start shows, and nothing stands
        // beside it.
        QCOMPARE(boxesBefore, 0);
        QCOMPARE(boxesBeside, 0);
        // The first start's dialog is left only with a language chosen.
        QVERIFY(!leftByEscape);
    }
    QCOMPARE(shortly(prompts.prompts), boxes);
    for (const UserPrompt& prompt : qAsConst(prompts.prompts))
        QVERIFY2(!prompt.text.contains(QLatin1String("keine Sprache")), qPrintable(prompt.text));

    QCOMPARE(LanguageRegistry::current()->folder, language.isEmpty() ? QStringLiteral("DE") : language);
    QCOMPARE(QSettings().value(QStringLiteral("LANGUAGE")).toString(),
             language.isEmpty() ? stored : language);
    if (language.isEmpty()) {
        QVERIFY(!window->rules()->isOpen());
    } else {
        QVERIFY(window->rules()->isOpen());
        const QString rules = program + QLatin1Char('/') + language + QStringLiteral("/Reglement.ldb");
        QCOMPARE(QFileInfo(window->rules()->fileName).absoluteFilePath(), QFileInfo(rules).absoluteFilePath());
    }
}

JORV_TEST_MAIN(TestFirstStart)

} // namespace tst_firststart
#include "tst_firststart.moc"
