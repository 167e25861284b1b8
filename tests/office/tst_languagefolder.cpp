// The German language folder as the build puts it beside the program (its
// name, flag, rules and Qt's own German texts), and the build's tool that
// makes the sample rules of the folder: it makes them from the script,
// leaves its own files alone while nothing changed, makes them anew when the
// script or the year changed, and never touches a rules file it did not make.
#include "core/helpers.h"
#include "core/languageregistry.h"
#include "core/programfolder.h"
#include "core/reglementdb.h"
#include "rulesfixture.h"
#include "testsupport.h"

#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QDir>
#include <QLibraryInfo>
#include <QProcess>
#include <QPushButton>
#include <QtTest>
#include "testmain.h"

namespace tst_languagefolder {

namespace {

const QString shippedFolder = QStringLiteral(OFFICE_PROGRAM_DIR "/DE");

// What the user does to the folder between two builds.
enum Change { Nothing, Script, NextYear, ForeignRules, ForeignText, RulesEditedByHand, RulesDeleted };

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct ToolRun
{
    int exitCode = -1;
    QString output;
};

ToolRun runTool(const QString& script, const QString& folder, int year)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QStringLiteral(MAKEREGLEMENT), { script, folder, QString::number(year) });
    ToolRun run;
    if (tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit)
        run.exitCode = tool.exitCode();
    run.output = QString::fromUtf8(tool.readAll());
    return run;
}

} // namespace

class TestLanguageFolder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void shippedLanguage();
    void qtTextsInGerman();
    void toolMakesRules();
    void secondBuild_data();
    void secondBuild();
    void toolRefusesScript_data();
    void toolRefusesScript();

private:
    QString script;
};

void TestLanguageFolder::initTestCase()
{
    useTestSettings(QStringLiteral("TestLanguageFolder"));
    setProgramFolder(QStringLiteral(OFFICE_PROGRAM_DIR));
    script = testWorkDir() + QStringLiteral("/Reglement.sql");
    QVERIFY(QFile::copy(QStringLiteral(REGLEMENT_SOURCE), script));
}

void TestLanguageFolder::shippedLanguage()
{
    const LanguageEntry* german = LanguageRegistry::find(QStringLiteral("DE"));
    QCOMPARE(german->folder, QStringLiteral("DE"));
    QCOMPARE(german->name, QStringLiteral("Deutsch"));
    QVERIFY(german->hasReglement);
    QVERIFY(german->hasTranslation);
    // A small picture of a flag: wider than high, and three stripes of
    // different colours.
    QVERIFY(!german->flag.isNull());
    const QImage flag = german->flag.toImage();
    QVERIFY(flag.width() > flag.height() && flag.height() >= 9);
    const QRgb top = flag.pixel(flag.width() / 2, flag.height() / 6);
    const QRgb middle = flag.pixel(flag.width() / 2, flag.height() / 2);
    const QRgb bottom = flag.pixel(flag.width() / 2, flag.height() * 5 / 6);
    QVERIFY(top != middle && middle != bottom && top != bottom);
    QCOMPARE(LanguageRegistry::languages(true).size(), 1);
    for (const char* file : { "Reglement.html", "RorezarivIvezeHelp.html" })
        QVERIFY2(QFileInfo(shippedFolder + QLatin1Char('/') + QLatin1String(file)).size() > 1000, file);
}

// With the system's Qt translations installed, the folder carries them and
// choosing German turns Qt's own buttons German.
void TestLanguageFolder::qtTextsInGerman()
{
    const QString system = QLibraryInfo::location(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm");
    if (!QFile::exists(system))
        QSKIP("the system has no German Qt translations (qttranslations5-l10n)");
    QCOMPARE(contentOf(shippedFolder + QStringLiteral("/qtbase.qm")), contentOf(system));
    QCOMPARE(LanguageRegistry::setLanguage(QStringLiteral("DE"), QStringLiteral("de"))->folder,
             QStringLiteral("DE"));
    QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Close);
    QCOMPARE(box.button(QDialogButtonBox::Yes)->text(), QStringLiteral("&Ja"));
    QCOMPARE(box.button(QDialogButtonBox::No)->text(), QStringLiteral("&Nein"));
    QCOMPARE(box.button(QDialogButtonBox::Close)->text(), QStringLiteral("Schließen"));
}

void TestLanguageFolder::toolMakesRules()
{
    const QString folder = testWorkDir() + QStringLiteral("/made");
    const ToolRun run = runTool(script, folder, 2031);
    QCOMPARE(run.exitCode, 0);

    ReglementDB rules;
    QVERIFY(rules.open(folder + QStringLiteral("/Reglement.ldb"), true));
    QCOMPARE(rules.magic(), int(REGLEMENT_DB_MAGIC));
    QCOMPARE(rules.version(), QStringLiteral("01.01.2031"));
    QCOMPARE(rules.getDisziplinen().size(), 6);

    // The rules text shows what the database holds: the sample notice, the
    // rules date and every exercise under its own anchor.
    const QString text = QString::fromUtf8(contentOf(folder + QStringLiteral("/Reglement.html")));
    QVERIFY(text.contains(QStringLiteral("nicht das Reglement des Verbands")));
    QVERIFY(text.contains(QStringLiteral("01.01.2031 - 31.12.2031")));
    QList<Uebung> exercises;
    QVERIFY(rules.getUebungen(exercises, nullptr));
    QVERIFY(exercises.size() > 200);
    for (const Uebung& exercise : qAsConst(exercises)) {
        QVERIFY2(text.contains(QStringLiteral("<a name=\"%1\"></a>").arg(exercise.code.text())),
                 qPrintable(exercise.code.text()));
    }
    QVERIFY(text.contains(QStringLiteral("Lenkerstand rückwärts, Kreis</td><td align=\"right\">5,00")));
}

void TestLanguageFolder::secondBuild_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("rulesRemade");
    QTest::addColumn<bool>("textRemade");

    QTest::newRow("nothing changed") << int(Nothing) << false << false;
    QTest::newRow("script changed") << int(Script) << true << true;
    QTest::newRow("next year") << int(NextYear) << true << true;
    QTest::newRow("federation's rules put in") << int(ForeignRules) << false << true;
    QTest::newRow("federation's rules text put in") << int(ForeignText) << true << false;
    QTest::newRow("sample rules changed by hand") << int(RulesEditedByHand) << false << true;
    QTest::newRow("own rules deleted") << int(RulesDeleted) << true << false;
}

// A first build, a change by the user or the developer, a second build: the
// tool's own files are made anew only when their source changed (or they
// are gone); a file it did not make stays byte for byte.
void TestLanguageFolder::secondBuild()
{
    QFETCH(int, change);
    QFETCH(bool, rulesRemade);
    QFETCH(bool, textRemade);

    const QString folder = testWorkDir() + QStringLiteral("/second-%1").arg(change);
    const QString rulesPath = folder + QStringLiteral("/Reglement.ldb");
    const QString textPath = folder + QStringLiteral("/Reglement.html");
    QString source = folder + QStringLiteral("-Reglement.sql");
    QVERIFY(QFile::copy(script, source));
    QCOMPARE(runTool(source, folder, 2031).exitCode, 0);

    int year = 2031;
    switch (change) {
    case Script:
    case ForeignRules:
    case ForeignText:
    case RulesEditedByHand:
        QVERIFY(writeTestFile(source, contentOf(source)
                                          + "INSERT INTO uebungen VALUES ('1041a', 'Neue Übung, Kreis', 2.0);\n"));
        break;
    case NextYear: year = 2032; break;
    default: break;
    }
    if (change == ForeignRules) {
        QVERIFY(QFile::remove(rulesPath));
        QCOMPARE(createRulesFile(rulesPath, QStringLiteral("01.01.2030")), rulesPath);
    } else if (change == ForeignText) {
        QVERIFY(writeTestFile(textPath, "<html><body>Reglement des Verbands</body></html>"));
    } else if (change == RulesEditedByHand) {
        QVERIFY(execOnFile(rulesPath, { QStringLiteral("DELETE FROM uebungen WHERE Nr = '1001b';") }));
    } else if (change == RulesDeleted) {
        QVERIFY(QFile::remove(rulesPath));
    }
    const QByteArray rulesBefore = contentOf(rulesPath);
    const QByteArray textBefore = contentOf(textPath);
    const QDateTime textTime = QFileInfo(textPath).lastModified();

    const ToolRun run = runTool(source, folder, year);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(contentOf(rulesPath) != rulesBefore, rulesRemade);
    QCOMPARE(contentOf(textPath) != textBefore, textRemade);
    if (!textRemade)
        QCOMPARE(QFileInfo(textPath).lastModified(), textTime);
    const bool keepsForeign = change == ForeignRules || change == ForeignText || change == RulesEditedByHand;
    QCOMPARE(run.output.contains(QStringLiteral("was not made by the build")), keepsForeign);

    ReglementDB rules;
    QVERIFY(rules.open(rulesPath, true));
    QCOMPARE(rules.version(), change == ForeignRules ? QStringLiteral("01.01.2030")
                                                     : QStringLiteral("01.01.%1").arg(year));
    // A kept file stays kept at the next build as well.
    if (keepsForeign) {
        const QByteArray kept = change == ForeignText ? contentOf(textPath) : contentOf(rulesPath);
        QCOMPARE(runTool(source, folder, year + 1).exitCode, 0);
        QCOMPARE(change == ForeignText ? contentOf(textPath) : contentOf(rulesPath), kept);
    }
}

void TestLanguageFolder::toolRefusesScript_data()
{
    QTest::addColumn<QByteArray>("content");   // empty: no script file
    QTest::addColumn<QString>("message");

    QTest::newRow("missing script") << QByteArray() << QStringLiteral("Reglement.sql: cannot be read");
    QTest::newRow("script with an error") << QByteArray("CREATE TABLE uebungen (Nr VARCHAR(8));\nINSERT INTO x;\n")
                                          << QStringLiteral("syntax error");
}

// A script that cannot be read or run leaves the folder as it was: the
// rules made before stay, nothing half made is left behind.
void TestLanguageFolder::toolRefusesScript()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);

    const QString folder = testWorkDir() + QStringLiteral("/refused-%1").arg(QTest::currentDataTag());
    const QString source = folder + QStringLiteral("-Reglement.sql");
    QVERIFY(QFile::copy(script, source));
    QCOMPARE(runTool(source, folder, 2031).exitCode, 0);
    const QByteArray rulesBefore = contentOf(folder + QStringLiteral("/Reglement.ldb"));
    QVERIFY(QFile::remove(source));
    if (!content.isEmpty())
        QVERIFY(writeTestFile(source, content));

    const ToolRun run = runTool(source, folder, 2031);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.output.contains(message), qPrintable(run.output));
    QCOMPARE(contentOf(folder + QStringLiteral("/Reglement.ldb")), rulesBefore);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

JORV_TEST_MAIN(TestLanguageFolder)

} // namespace tst_languagefolder
#include "tst_languagefolder.moc"
