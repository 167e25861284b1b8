// The boxes a start of the office can show before its main window applies
// the language, on a German and on an English machine, with German chosen
// and on the first start (nothing chosen yet): the question of a second
// start and the box about rules that no language folder holds. Each is read
// as the user sees it, the real message box made from the prompt at the
// moment it is asked, after the start has taken its language as the
// program's start takes it. The German language folder holds Qt's own
// German texts, as the build makes it.
#include "core/languageregistry.h"
#include "core/programfolder.h"
#include "frame/singleinstance.h"
#include "office/duvuvapplication.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QMap>
#include <QMessageBox>
#include <QSettings>
#include <QtTest>
#include "testmain.h"

#include <memory>

namespace tst_startboxes {

namespace {

// A box as it showed: its title and its buttons' texts, by button.
struct ShownBox
{
    QString title;
    QMap<int, QString> buttons;
};

// While it lives, every prompt is answered with its default, and the box it
// would show is made at that moment and read.
class BoxReader
{
public:
    BoxReader()
    {
        previous = setUserPromptHandler([this](const UserPrompt& prompt) {
            const std::unique_ptr<QMessageBox> box(newMessageBox(prompt));
            ShownBox read;
            read.title = prompt.title;
            for (QAbstractButton* button : box->buttons())
                read.buttons.insert(box->standardButton(button), button->text());
            shown << read;
            return defaultAnswer(prompt);
        });
    }
    ~BoxReader() { setUserPromptHandler(previous); }
    BoxReader(const BoxReader&) = delete;
    BoxReader& operator=(const BoxReader&) = delete;

    QList<ShownBox> shown;

private:
    UserPromptHandler previous;
};

QString uniqueKey()
{
    static int counter = 0;
    return QStringLiteral("jorvtest-startboxes-%1-%2").arg(QCoreApplication::applicationPid()).arg(++counter);
}

} // namespace

class TestStartBoxes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void boxesSpeakTheProgramsLanguage_data();
    void boxesSpeakTheProgramsLanguage();
};

void TestStartBoxes::initTestCase()
{
    const QString german = QLibraryInfo::location(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm");
    if (!QFile::exists(german))
        QSKIP("the system has no German Qt translations (qttranslations5-l10n)");
    useTestSettings(QLatin1String(officeAppName));
    // The German language folder without rules: the start says so.
    const QString program = testWorkDir() + QStringLiteral("/program");
    QVERIFY(writeTestFile(program + QStringLiteral("/DE/lang.txt"), "Deutsch\n"));
    QVERIFY(QFile::copy(german, program + QStringLiteral("/DE/qtbase.qm")));
    setProgramFolder(program);
}

void TestStartBoxes::boxesSpeakTheProgramsLanguage_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<bool>("chosen");   // German chosen on an earlier start
    QTest::addColumn<QString>("box");

    for (const char* system : {"de_DE", "en_US"}) {
        for (bool chosen : {true, false}) {
            for (const char* box : {"second start", "no rules"}) {
                QTest::addRow("%s, %s, %s", system, chosen ? "German chosen" : "first start", box)
                    << QString::fromLatin1(system) << chosen << QString::fromLatin1(box);
            }
        }
    }
}

// The program's language is German (chosen, or the only one installed):
// every button of Qt's own reads German, whatever the system's language.
void TestStartBoxes::boxesSpeakTheProgramsLanguage()
{
    QFETCH(QString, system);
    QFETCH(bool, chosen);
    QFETCH(QString, box);
    // Nothing of an earlier row in force (a language no folder holds):
    // Qt's own texts in English.
    LanguageRegistry::setLanguage(QStringLiteral("XX"), QString());
    QSettings settings;
    settings.remove(QStringLiteral("LANGUAGE"));
    QCOMPARE(QMessageBox(QMessageBox::Question, QString(), QString(), QMessageBox::Yes).button(QMessageBox::Yes)->text(),
             QStringLiteral("&Yes"));
    if (chosen)
        settings.setValue(QStringLiteral("LANGUAGE"), QStringLiteral("DE"));
    DefaultLocaleScope machine(system);

    // The start, as the program makes it.
    LanguageRegistry::setStartLanguage(ApplicationWindow::userSettings(QLatin1String(officeAppName)));
    BoxReader boxes;
    QMap<int, QString> expected;
    if (box == QLatin1String("second start")) {
        const QString key = uniqueKey();
        SingleInstance first(key, {QCoreApplication::applicationFilePath()});
        SingleInstance second(key, {QCoreApplication::applicationFilePath()});
        QVERIFY(!second.shouldStart());
        expected = {{QMessageBox::Yes, QStringLiteral("&Ja")}, {QMessageBox::No, QStringLiteral("&Nein")}};
    } else {
        QVERIFY(!reportMissingRules());
        expected = {{QMessageBox::Ok, QStringLiteral("OK")}};
    }
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown.first().buttons, expected);
    QCOMPARE(settings.value(QStringLiteral("LANGUAGE")).toString(), QLatin1String(chosen ? "DE" : ""));
}

JORV_TEST_MAIN(TestStartBoxes)

} // namespace tst_startboxes
#include "tst_startboxes.moc"
