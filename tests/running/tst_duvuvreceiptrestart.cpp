// The office killed (SIGKILL) at the moments of a sheet's receipt where it
// has decided something its Chief counts on, then started again after the
// Chief has gone: while the question about a judgement corrected by hand is
// open (with the Chief's copy, or a newer one, acknowledged), and while a
// sheet the file refused is asked for again. The office runs as a process of
// its own: this test program started again with officeFlag. What holds is
// read from the file and from what the Chief believes: every sheet the
// Chief counts delivered is in the file or, held for the question, asked
// about again when the office is back; until the answer the hand
// correction stays in force.
#include "core/jorvprops.h"
#include "enginefixture.h"
#include "lanfixture.h"
#include "lockholder.h"
#include "model/acjudgementdata.h"
#include "model/rorezarivivezedb.h"
#include "running/duvuvsettings.h"
#include "testmain.h"

#include <QMessageBox>
#include <QProcess>
#include <QTextStream>
#include <QtTest>

#include <cstring>

namespace tst_duvuvreceiptrestart {

namespace {

// argv: program officeFlag file rules
const char* const officeFlag = "--receipt-office";
constexpr int linkScale = 20;

const QStringList annaCodes = {QStringLiteral("1001a"), QStringLiteral("1002b")};

// The office of the test: the engine over the file, taking the office
// address. It writes what it shows, one line each ("office" once it holds
// its address, "question"/"box" with title and text, "unstored" with the
// start numbers). A question stays open until the office is killed.
int runOffice(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 4)
        return 2;
    RorezarivIvezeDB db;
    if (!db.open(QString::fromLocal8Bit(argv[2]), false))
        return 3;
    JorvProps::setDB(&db);
    ReglementDB rules;
    if (!rules.open(QString::fromLocal8Bit(argv[3]), true))
        return 4;
    QTextStream out(stdout);
    const auto line = [&out](const QString& text) {
        out << text << '\n';
        out.flush();
    };
    setUserPromptHandler([&line](const UserPrompt& prompt) {
        const bool question = prompt.kind == UserPrompt::Question;
        line(QStringLiteral("%1\t%2\t%3").arg(QLatin1String(question ? "question" : "box"), prompt.title, prompt.text));
        while (question)
            QTest::qWait(1000);
        return defaultAnswer(prompt);
    });
    TransportOptions options;
    options.hostName = QStringLiteral("OFFICE");
    DuvuvNetEngine engine(&db, &rules, nullptr, makeSeams(options));
    engine.setTimeScale(linkScale, 1);
    QObject::connect(&engine, &DuvuvNetEngine::unstoredSheetsChanged, [&line](const QList<int>& numbers) {
        QStringList texts;
        for (int number : numbers)
            texts << QString::number(number);
        line(QStringLiteral("unstored\t") + texts.join(QLatin1Char(' ')));
    });
    if (!engine.startNetwork())
        return 5;
    line(QStringLiteral("office"));
    return app.exec();
}

// The office process and the lines it wrote.
class OfficeProcess
{
public:
    OfficeProcess(const QString& file, const QString& rules)
    {
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] {
            while (process.canReadLine())
                lines << QString::fromUtf8(process.readLine()).trimmed();
        });
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("running_tst_duvuvreceiptrestart"), QLatin1String(officeFlag), file, rules});
    }
    ~OfficeProcess() { kill(); }
    OfficeProcess(const OfficeProcess&) = delete;
    OfficeProcess& operator=(const OfficeProcess&) = delete;

    bool wrote(const QString& start) const
    {
        for (const QString& line : lines) {
            if (line.startsWith(start))
                return true;
        }
        return false;
    }
    // SIGKILL: nothing of the office runs on.
    void kill()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.kill();
        process.waitForFinished(10000);
    }

    QProcess process;
    QStringList lines;
};

FakeChief::Sheet sheetOf(int startNr, const QByteArray& name, const QList<int>& executions)
{
    return judgedSheet(startNr, name, executions, annaCodes);
}

}   // namespace

class TestDuvuvReceiptRestart : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void killedAndStartedAgain_data();
    void killedAndStartedAgain();

private:
    // The Chief plays its side of the link with the office process until
    // it was asked for all its sheets.
    bool link(FakeChief& chief);

    std::unique_ptr<EngineFixture> fx;
    int anna = 0;    // 101
    int berta = 0;   // 102
};

void TestDuvuvReceiptRestart::init()
{
    REQUIRE_PRIVATE_NETWORK();
    fx = std::make_unique<EngineFixture>();
    QVERIFY(fx->setUp());
    anna = fx->sheet(101, QStringLiteral("Anna Berg"), 1, annaCodes);
    berta = fx->sheet(102, QStringLiteral("Berta Kunz"), 1, annaCodes);
    QVERIFY(anna > 0 && berta > 0);
    // The office runs in a process of its own.
    fx->engine.reset();
}

void TestDuvuvReceiptRestart::cleanup()
{
    fx.reset();
}

bool TestDuvuvReceiptRestart::link(FakeChief& chief)
{
    chief.script.wettkampfDate = officeFixtureDate();
    chief.script.results = {{101, 1000}, {102, 1000}};
    chief.play();
    chief.ping();
    return QTest::qWaitFor([&] { return chief.requestedSheets().contains(0); }, 30000);
}

void TestDuvuvReceiptRestart::killedAndStartedAgain_data()
{
    QTest::addColumn<QString>("moment");

    QTest::newRow("question open") << "question";
    QTest::newRow("question open, a newer copy taken") << "newer copy";
    QTest::newRow("asked again, the Chief's copy acknowledged") << "copy acknowledged";
    QTest::newRow("asked again, the request at the Chief") << "request";
}

void TestDuvuvReceiptRestart::killedAndStartedAgain()
{
    QFETCH(QString, moment);
    const bool question = moment == QLatin1String("question") || moment == QLatin1String("newer copy");
    const int competition = fx->office.competition;

    // Sheet 101 from the Chief, jury 2 corrected by hand at the office.
    for (int jury = 1; jury <= 2; ++jury) {
        Wertung_t w = chiefJudgement(101, jury == 1 ? 300 : 280);
        w.WbID = anna;
        w.WettID = competition;
        w.Gericht = jury;
        QVERIFY(fx->office.db.insertWertung(w) > 0);
    }
    ACJudgementData correction;
    correction.WbID = anna;
    correction.WettID = competition;
    correction.Gericht = 2;
    correction.State = 4;
    correction.setPercentForm();
    correction.setPercentMarks({qMakePair(100, 1.5)});
    QVERIFY(fx->office.db.insertJudgement(correction) > 0);
    QVERIFY(fx->office.db.exec(
        QStringLiteral("UPDATE wertung SET timeStamp = timeStamp + 60 WHERE ID = %1;").arg(correction.ID)));
    const QList<int> corrected = {300, 0};
    QCOMPARE(executionsInForce(fx->office.db, anna, competition), corrected);

    auto office = std::make_unique<OfficeProcess>(fx->office.db.fileName, fx->rules.fileName);
    QTRY_VERIFY_WITH_TIMEOUT(office->wrote(QStringLiteral("office")), 20000);
    auto chief = std::make_unique<FakeChief>(1);
    QVERIFY(link(*chief));

    FakeChief::Sheet expected;
    if (question) {
        expected = sheetOf(101, "Anna Berg", {300, 285});
        chief->sendSheet(expected);
        QTRY_VERIFY_WITH_TIMEOUT(office->wrote(QStringLiteral("question\tWertungsbogen 101 – Chief 1")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(chiefBelief(*chief).value(101), 10000);
        if (moment == QLatin1String("newer copy")) {
            expected = sheetOf(101, "Anna Berg", {300, 333});
            const int packet = chief->sendSheet(expected);
            QTRY_VERIFY_WITH_TIMEOUT(chief->outcomes.last().packetId == packet, 10000);
            QVERIFY(chief->outcomes.last().success);
        }
        QCOMPARE(executionsInForce(fx->office.db, anna, competition), corrected);
    } else {
        // The file refuses sheet 102 until the Chief gave it up; then the
        // office asks for it again.
        expected = sheetOf(102, "Berta Kunz", {311});
        chief->script.sheets = {expected};
        const int asked = chief->requestedSheets().count(102);
        {
            LockHolder other(fx->office.db.fileName, LockHolder::Exclusive);
            QVERIFY(other.took());
            // Sent once: when the office tells its refusal it has read the
            // one copy, and no copy is left on the way to be stored once the
            // file is free (a busy office reads a Chief's resends late).
            chief->setTransmissions(1);
            chief->sendSheet(expected);
            QTRY_VERIFY_WITH_TIMEOUT(chiefBelief(*chief).contains(102), 10000);
            QVERIFY(!chiefBelief(*chief).value(102));
            QTRY_VERIFY(office->wrote(QStringLiteral("unstored\t102")));
            chief->setTransmissions(11);
        }
        if (moment == QLatin1String("request"))
            QTRY_VERIFY_WITH_TIMEOUT(chief->requestedSheets().count(102) > asked, 10000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(chiefBelief(*chief).value(102), 10000);
    }
    office->kill();

    // The Chief leaves; what it counts delivered is in the file (a copy held
    // for the question with the correction in force).
    QTRY_VERIFY_WITH_TIMEOUT(chief->isIdle(), 10000);
    const QMap<int, bool> belief = chiefBelief(*chief);
    chief->sendShutdown();
    chief.reset();
    if (!question && belief.value(102))
        QCOMPARE(executionsInForce(fx->office.db, berta, competition), QList<int>{311});
    if (question)
        QCOMPARE(executionsInForce(fx->office.db, anna, competition), corrected);

    // Started again, without the Chief.
    fx->restartEngine();
    fx->engine->setTimeScale(linkScale, 1);
    if (question)
        fx->prompts->queueAnswer(QMessageBox::Yes);
    QVERIFY(fx->engine->startNetwork());
    if (question) {
        QTRY_COMPARE_WITH_TIMEOUT(fx->prompts->prompts.size(), 1, 10000);
        QCOMPARE(fx->prompts->prompts.first().title, QStringLiteral("Wertungsbogen 101 – Chief 1"));
        QTRY_COMPARE(executionsInForce(fx->office.db, anna, competition), QList<int>({300, expected.judgements.at(1).AbzugAusf}));
        QVERIFY(fx->engine->unstoredSheets().isEmpty());
        return;
    }
    // The sheet the Chief does not count delivered comes once it is back.
    chief = std::make_unique<FakeChief>(1);
    chief->script.sheets = {expected};
    chief->script.results = {{101, 1000}, {102, 1000}};
    QVERIFY(fx->link(*chief));
    QTRY_COMPARE_WITH_TIMEOUT(executionsInForce(fx->office.db, berta, competition), QList<int>{311}, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(chief->isIdle(), 20000);
    for (bool delivered : chiefBelief(*chief))
        QVERIFY(delivered);
    QVERIFY(fx->prompts->prompts.isEmpty());
}

int run(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], officeFlag) == 0)
        return runOffice(argc, argv);
    return TestMain::runWith<QApplication, TestDuvuvReceiptRestart>(argc, argv);
}

JORV_TEST_REGISTER(TestDuvuvReceiptRestart, run)

}   // namespace tst_duvuvreceiptrestart
#include "tst_duvuvreceiptrestart.moc"
