// Judged score sheets sent by a fake Chief over the private loopback network
// to the office's network engine: stored with competition, arrival time and
// jury names, announced once after the commit with the new results list to
// the displays; identical sheets, rejections, failing database steps, a file
// held by another program, changed exercise lists, judgements corrected by
// hand at the office, a Chief whose datagrams are lost, doubled and
// reordered or come again long after over a second path, a Chief whose
// counter wraps, and a Chief that starts again. A sheet is acknowledged to its
// Chief only when its store step has ended or its question is put, and
// before any receiver of what follows can keep the Chief waiting. A file that
// cannot be written is told as what it is (held by another program,
// write-protected, a password not entered, a failed set-up), once, and the
// sheets are stored once it takes writes; the status line and the run window
// say which sheets are not stored, readable whole, without moving the
// window's buttons.
#include "enginefixture.h"
#include "eventwatch.h"
#include "lockholder.h"
#include "recordingdevice.h"
#include "writeprotection.h"
#include "model/acjudgementdata.h"
#include "model/officedecisions.h"
#include "frame/jorvcombobox.h"
#include "frame/jorvdbselector.h"
#include "running/durchfuehrungfenster.h"
#include "running/duvuvhandwertung.h"
#include "running/handwertungedit.h"
#include "running/duvuvsettings.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QThread>
#include <QUdpSocket>
#include <QtTest>
#include "testmain.h"

#include <sqlite3.h>

#include <cstring>
#include <thread>

namespace tst_duvuvsheetreceipt {

namespace {

const QString footer = QStringLiteral(
    "<font color=\"red\"><br><br><b>Sie müssen diese Wertung vom Chief ausdrucken!<br>Diese Wertung wird nicht in "
    "der Ergebnisliste berücksichtigt!</b></font>");

const QStringList annaCodes = {QStringLiteral("1001a"), QStringLiteral("1002b")};

// The link's ticks run this many times faster in the tests that link a
// Chief; a receipt of a sheet sent to the Chief still has the program's
// whole reply time, which no stall of a loaded machine runs out.
constexpr int linkScale = 20;

FakeChief::Sheet sheetOf(int startNr, const QByteArray& name, const QList<int>& executions,
                         const QStringList& codes = annaCodes)
{
    return judgedSheet(startNr, name, executions, codes);
}

// The stored judgements of a sheet as rows of their key columns.
QStringList storedRows(RorezarivIvezeDB& db, int wbId)
{
    QueryResult result;
    db.query(QStringLiteral("SELECT Gericht, State, WettID, AbzugSchw, AbzugAusf, Ansager, Schreiber, Obmann "
                            "FROM wertung WHERE WbID = %1 ORDER BY Gericht, ID;")
                 .arg(wbId),
             result);
    QStringList rows;
    for (const QStringList& row : qAsConst(result.rows))
        rows << row.join(QLatin1Char('|'));
    return rows;
}

QString tableDump(RorezarivIvezeDB& db, const char* table)
{
    QueryResult result;
    db.query(QStringLiteral("SELECT * FROM %1 ORDER BY ID;").arg(QLatin1String(table)), result);
    QStringList rows;
    for (const QStringList& row : qAsConst(result.rows))
        rows << row.join(QLatin1Char('|'));
    return rows.join(QLatin1Char('\n'));
}

// The text of a refused sheet whose entry does not match.
QString wrongStarter(int startNr, const QString& name, int gender, int ak, int diszi, const QString& storedName,
                     int storedGender, int storedAk, int storedDiszi)
{
    return QStringLiteral("Wertung für falschen Starter <b>%1</b> empfangen!<br>").arg(startNr)
           + QStringLiteral("<table border=\"1\" cellpadding=\"10\">")
           + QStringLiteral("<tr> <td align=\"center\"><b> Chief</b></td><td align=\"center\"><b>Redozazazeruv</b>"
                            "</td> </tr>\n")
           + QStringLiteral("<tr> <td> \u2068%1\u2069 </td><td> \u2068%2\u2069 </td> </tr>\n").arg(name, storedName)
           + QStringLiteral("<tr> <td> Geschlecht=%1 </td><td> Geschlecht=%2 </td> </tr>\n")
                 .arg(gender)
                 .arg(storedGender)
           + QStringLiteral("<tr> <td> Ak=%1 </td><td> Ak=%2 </td> </tr>\n").arg(ak).arg(storedAk)
           + QStringLiteral("<tr> <td> Diszi=%1 </td><td> Diszi=%2 </td> </tr>\n").arg(diszi).arg(storedDiszi)
           + QStringLiteral("</table>") + footer;
}

// Calls the test at the moment the office writes an acknowledgement (on the
// office's thread, the only one that writes them); passes everything on,
// what the office reads through the incoming filter when one is set.
class AckWatch : public DatagramFilter
{
public:
    std::function<void(const TestHeader&)> onAck;
    std::shared_ptr<DatagramFilter> incoming;

    Verdict filter(const Datagram& datagram) override
    {
        if (datagram.direction == Incoming && incoming)
            return incoming->filter(datagram);
        const bool ack = datagram.direction == Outgoing && datagram.bytes.size() >= TestDatagram::headerSize
                         && quint8(datagram.bytes.at(15)) == PacketAck;
        if (ack && onAck)
            onAck(TestDatagram::readHeader(datagram.bytes));
        return Verdict::unchanged(datagram);
    }
};

// A second connection to the office file, as another program of the suite
// reads it while the office writes.
class SecondConnection
{
public:
    explicit SecondConnection(const QString& path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            db = nullptr;
        }
    }
    ~SecondConnection() { sqlite3_close(db); }
    SecondConnection(const SecondConnection&) = delete;
    SecondConnection& operator=(const SecondConnection&) = delete;

    // The judgements of the sheet it sees; -1 when it cannot read them.
    int judgements(int wbId) const
    {
        sqlite3_stmt* statement = nullptr;
        int rows = -1;
        if (db && sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM wertung WHERE WbID = ?;", -1, &statement, nullptr)
                      == SQLITE_OK
            && sqlite3_bind_int(statement, 1, wbId) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
            rows = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
        return rows;
    }

    // The execution deductions of the sheet's judgements it sees, jury by
    // jury; empty when it cannot read them.
    QList<int> executions(int wbId) const
    {
        sqlite3_stmt* statement = nullptr;
        QList<int> found;
        if (db && sqlite3_prepare_v2(db, "SELECT AbzugAusf FROM wertung WHERE WbID = ? ORDER BY Gericht;", -1,
                                     &statement, nullptr)
                      == SQLITE_OK
            && sqlite3_bind_int(statement, 1, wbId) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW)
                found << sqlite3_column_int(statement, 0);
        }
        sqlite3_finalize(statement);
        return found;
    }

private:
    sqlite3* db = nullptr;
};

// What the office showed when an acknowledgement left.
struct AtAck
{
    quint32 packetId = 0;
    qint64 atMs = 0;
    int rows = -1;              // the sheet's judgements, seen by a second connection
    bool inTransaction = true;
    int announced = -1;         // wertungPresent so far
    QString message;            // the status line
    QString error;              // the database's last error
    int rxDelay = 0;            // the transport's delay of the packet being delivered (0: none)
};

// The datagram of a Chief's data packet sent again with a new counter, as
// its resend timer sends it.
QByteArray resendOf(FakePeer& chief, int packetId)
{
    for (const Heard& written : FakePeer::select(chief.written, chief.hostName(), PacketData)) {
        TestHeader header = written.header();
        if (int(header.packetId) != packetId)
            continue;
        header.counter = quint16(header.counter + 500);
        header.checksumGiven = false;
        return TestDatagram::write(header, written.payload());
    }
    return QByteArray();
}

// The stored judgements of the sheet with these execution deductions, jury by
// jury (jury 1, 2, 3 by position) and nothing else.
bool storedAs(RorezarivIvezeDB& db, int wbId, const QList<int>& executions)
{
    QueryResult result;
    if (!db.query(QStringLiteral("SELECT Gericht, AbzugAusf FROM wertung WHERE WbID = %1 ORDER BY Gericht;").arg(wbId),
                  result))
        return false;
    QStringList rows;
    for (const QStringList& row : qAsConst(result.rows))
        rows << row.join(QLatin1Char('|'));
    QStringList expected;
    for (int i = 0; i < executions.size(); ++i)
        expected << QStringLiteral("%1|%2").arg(i + 1).arg(executions.at(i));
    return rows == expected;
}

// No packet the station sent has failed so far.
bool noneFailed(const FakePeer& station)
{
    for (const FakePeer::Outcome& outcome : station.outcomes) {
        if (!outcome.success)
            return false;
    }
    return true;
}

// Every packet the station sent so far has ended, and none failed.
bool allDelivered(const FakePeer& station)
{
    return station.isIdle() && noneFailed(station);
}

// The execution deductions of a Chief's sheet, jury by jury.
QList<int> executionsOf(const FakeChief::Sheet& sheet)
{
    QList<int> executions;
    for (const Wertung_t& w : sheet.judgements)
        executions << w.AbzugAusf;
    return executions;
}

// The engine's label of the sheets not in the file, as the status line shows
// it; empty while it is hidden.
QString unstoredShown(const QWidget& parent)
{
    const auto* label = parent.findChild<QLabel*>(QStringLiteral("unstoredLabel"));
    return label && !label->isHidden() ? label->text() : QString();
}

// True while the engine would queue a changed sheet for the Chiefs.
bool sendsChangedSheets(RorezarivIvezeDB& db, DuvuvNetEngine& engine)
{
    if (!QObject::disconnect(&db, &MeldeListeDB::signalStarterChanged, &engine, &DuvuvNetEngine::sendStarter))
        return false;
    QObject::connect(&db, &MeldeListeDB::signalStarterChanged, &engine, &DuvuvNetEngine::sendStarter);
    return true;
}

} // namespace

class TestDuvuvSheetReceipt : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void storesSheet_data();
    void storesSheet();
    void identicalSheetStoresNothing();
    void changedJudgementReplacesAll();
    void rejections_data();
    void rejections();
    void nameComparedInItsFirst31Bytes_data();
    void nameComparedInItsFirst31Bytes();
    void failingStepKeepsDatabase_data();
    void failingStepKeepsDatabase();
    void lockedFile_data();
    void lockedFile();
    void sheetsWhileTheFileIsHeld_data();
    void sheetsWhileTheFileIsHeld();
    void refusedStoreAskedForUntilTaken_data();
    void refusedStoreAskedForUntilTaken();
    void changedExercisesUpdateEntry();
    void notReadyLinkSendsNoList();
    void handCorrection_data();
    void handCorrection();
    void correctionSentBackIsNoChange();
    void heldForTheQuestion_data();
    void heldForTheQuestion();
    void answerKeptOverRebuiltLinks_data();
    void answerKeptOverRebuiltLinks();
    void restartedChiefWithoutItsStartPing_data();
    void restartedChiefWithoutItsStartPing();
    void declinedThenRestartedChief();
    void chiefStartedAgain_data();
    void chiefStartedAgain();
    void earlierRunsCopyArrivesLate_data();
    void earlierRunsCopyArrivesLate();
    void copiesOverTwoPaths_data();
    void copiesOverTwoPaths();
    void givenUpVersionArrivesLate_data();
    void givenUpVersionArrivesLate();
    void lateFirstCopyThenGivenUpCopy_data();
    void lateFirstCopyThenGivenUpCopy();
    void givenUpFirstCopyArrivesLate_data();
    void givenUpFirstCopyArrivesLate();
    void restartedChiefGoesBackToAnEarlierVersion_data();
    void restartedChiefGoesBackToAnEarlierVersion();
    void counterWrapBetweenSheetAndPing();
    void requestsForSheets();
    void faultyChiefStoresEachSheetOnce();
    void acknowledgedWhenStoreStepEnded_data();
    void acknowledgedWhenStoreStepEnded();
    void slowReceiverDoesNotDelayAcknowledgement_data();
    void slowReceiverDoesNotDelayAcknowledgement();
    void resendOfHeldSheet_data();
    void resendOfHeldSheet();
    void otherMessagesAcknowledgedOnArrival_data();
    void otherMessagesAcknowledgedOnArrival();
    void questionOnlyForCorrectedJuries_data();
    void questionOnlyForCorrectedJuries();
    void boxesOneAtATime();
    void displaysAfterLinkRebuilt_data();
    void displaysAfterLinkRebuilt();
    void handScoringOfOneJury();
    void refusedStoreText_data();
    void refusedStoreText();
    void refusedBoxPassedOverOnceStored();
    void fileThatCannotBeWritten_data();
    void fileThatCannotBeWritten();
    void unstoredShownWhole();

private:
    int receive(FakeChief& chief, const FakeChief::Sheet& sheet);
    // The link with the Chief of area 1 taken down: the office stops and
    // starts again, or the Chief shuts down and a new one with these
    // results takes its place.
    bool rebuildLink(std::unique_ptr<FakeChief>& chief, bool officeRestarted, const QList<QPair<int, int>>& results);

    // Copy k (1 to 9) of the sheets 101 to 109 of area 1 (Anna's, Berta's
    // and seven more) as the Chief sends it, its one jury's execution
    // deduction given.
    static FakeChief::Sheet nineSheet(int k, int execution);
    // The sheets 101 to 109 made, and the Chief's run before it starts
    // again: packets up to id last - 9 to the office (of a long run, its
    // last hundred) or to a display of area 1 none is there to take, then
    // the sheets (execution 300 + k) under ids last - 8 to last, each stored
    // and acknowledged. The sheet IDs in order; empty when anything of that
    // failed.
    QList<int> earlierRun(FakeChief& chief, int last, bool toOffice);
    // The Chief starts again without a shutdown, with its start ping or
    // without, and sends first a sheet, the names of its juries ("names") or
    // a packet for a display ("display"), then sheets 101 to 109 again
    // (execution 400 + k): each is stored, seen by another program reading
    // the file, and acknowledged. The ids of the new run's sheets.
    QList<int> newRun(FakeChief& chief, const QList<int>& wbIds, bool ping, const QString& first);

    // From now on every acknowledgement to the Chief of area 1 is noted in
    // atAcks with what was to be seen at that moment.
    void watchAcks(const SecondConnection& reader, const QSignalSpy& present);
    QList<AtAck> acksOf(int packetId) const;

    std::unique_ptr<EngineFixture> fx;
    std::shared_ptr<AckWatch> ackWatch;
    QList<AtAck> atAcks;
    int anna = 0;    // 101
    int berta = 0;   // 102
    int clara = 0;   // 201
    int dora = 0;    // 305
};

void TestDuvuvSheetReceipt::init()
{
    REQUIRE_PRIVATE_NETWORK();
    fx = std::make_unique<EngineFixture>();
    ackWatch = std::make_shared<AckWatch>();
    fx->filter = ackWatch;
    QVERIFY(fx->setUp());
    setAreaCount(3);
    anna = fx->sheet(101, QStringLiteral("Anna Berg"), 1, annaCodes);
    berta = fx->sheet(102, QStringLiteral("Berta Kunz"), 1, annaCodes);
    clara = fx->sheet(201, QStringLiteral("Clara Dorn"), 1, annaCodes);
    dora = fx->sheet(305, QStringLiteral("Dora Eck"), 1, annaCodes);
    QVERIFY(anna > 0 && berta > 0 && clara > 0 && dora > 0);
}

void TestDuvuvSheetReceipt::cleanup()
{
    fx.reset();
    ackWatch.reset();
    atAcks.clear();
}

void TestDuvuvSheetReceipt::watchAcks(const SecondConnection& reader, const QSignalSpy& present)
{
    atAcks.clear();
    ackWatch->onAck = [this, &reader, &present](const TestHeader& header) {
        if (header.destType != AppChief || header.destArea != 1)
            return;
        AtAck at;
        at.packetId = header.packetId;
        at.atMs = monotonicMs();
        at.rows = reader.judgements(anna);
        at.inTransaction = fx->office.db.inTransaction();
        at.announced = present.count();
        at.message = fx->engine->currentMessage();
        at.error = fx->office.db.lastError;
        at.rxDelay = fx->engine->netIo()->rxDelayMs();
        atAcks.append(at);
    };
}

QList<AtAck> TestDuvuvSheetReceipt::acksOf(int packetId) const
{
    QList<AtAck> found;
    for (const AtAck& at : atAcks) {
        if (int(at.packetId) == packetId)
            found.append(at);
    }
    return found;
}

bool TestDuvuvSheetReceipt::rebuildLink(std::unique_ptr<FakeChief>& chief, bool officeRestarted,
                                        const QList<QPair<int, int>>& results)
{
    if (officeRestarted) {
        fx->restartEngine();
        fx->engine->setTimeScale(linkScale, 1);
        return true;
    }
    chief->sendShutdown();
    if (!QTest::qWaitFor([&] { return fx->engine->linkState(0) == LinkIdle; }, 5000))
        return false;
    chief = std::make_unique<FakeChief>(1);
    chief->script.results = results;
    return true;
}

int TestDuvuvSheetReceipt::receive(FakeChief& chief, const FakeChief::Sheet& sheet)
{
    const int packet = chief.sendSheet(sheet);
    return fx->delivered(chief, packet) ? packet : -1;
}

void TestDuvuvSheetReceipt::storesSheet_data()
{
    QTest::addColumn<int>("chiefArea");
    QTest::addColumn<int>("startNr");
    QTest::addColumn<QString>("names");   // announcer|scribe|chief judge of jury 1, then of jury 2

    QTest::newRow("own area") << 1 << 101 << "Ansa Eins|Schreib Eins|Ober|Ansa Zwei|Schreib Zwei|Ober";
    QTest::newRow("names of the start number's area") << 2 << 305
                                                       << "Drei A|Drei S|Oberdrei|Drei B|Drei T|Oberdrei";
    QTest::newRow("start number outside the areas") << 1 << 450 << "|||||";
}

void TestDuvuvSheetReceipt::storesSheet()
{
    QFETCH(int, chiefArea);
    QFETCH(int, startNr);
    QFETCH(QString, names);

    const int wbId = startNr == 450 ? fx->sheet(450, QStringLiteral("Eva Fink"), 1, annaCodes)
                                    : fx->office.db.getWbIdByStartNr(startNr);
    QVERIFY(wbId > 0);
    const QByteArray name = startNr == 101 ? "Anna Berg" : startNr == 305 ? "Dora Eck" : "Eva Fink";

    FakeChief chief1(1, "CHIEF-1");
    FakeChief chief3(3, "CHIEF-3");
    FakeChief chief(chiefArea, "CHIEF-X");
    FakeDisplay display1(1, AppAnzeige, "DISPLAY-1");
    FakeDisplay display2(2, AppAnzeige, "DISPLAY-2");
    for (FakeStation* s : QList<FakeStation*>{&chief1, &chief3, &display1, &display2})
        QVERIFY(fx->meet(*s));
    QVERIFY(fx->delivered(chief1, chief1.sendJury("Ober", {{"Ansa Eins", "Schreib Eins"}, {"Ansa Zwei", "Schreib Zwei"}})));
    QVERIFY(fx->delivered(chief3, chief3.sendJury("Oberdrei", {{"Drei A", "Drei S"}, {"Drei B", "Drei T"}})));
    // The sender's link comes through its steps. Its Chief has the office's
    // sheets of its area: none is sent to it while this one comes in.
    if (chiefArea == 1)
        chief.script.results = {{101, 1000}, {102, 1000}};
    else
        chief.script.results = {{201, 1000}};
    fx->engine->setTimeScale(linkScale, 1);
    QVERIFY(fx->link(chief));
    QTRY_COMPARE(display1.lines().size(), 3);   // what a new display gets
    QTRY_COMPARE(display2.lines().size(), 3);
    const int before = display1.messages().size();

    QList<int> rowsAtAnnouncement;
    QList<bool> openTransaction;
    connect(fx->engine.get(), &DuvuvNetEngine::wertungPresent, this, [&](int id) {
        rowsAtAnnouncement << fx->count("wertung", QStringLiteral("WbID = %1").arg(id));
        openTransaction << fx->office.db.inTransaction();
    });
    QSignalSpy present(fx->engine.get(), &DuvuvNetEngine::wertungPresent);
    const qint64 from = QDateTime::currentSecsSinceEpoch();
    QVERIFY(receive(chief, sheetOf(startNr, name, {310, 290})) > 0);
    const qint64 to = QDateTime::currentSecsSinceEpoch();

    QCOMPARE(present.count(), 1);
    QCOMPARE(present.first().at(0).toInt(), wbId);
    QCOMPARE(rowsAtAnnouncement, QList<int>{2});
    QCOMPARE(openTransaction, QList<bool>{false});
    QCOMPARE(fx->engine->currentMessage(), QStringLiteral("Wertungsbogen %1 vom Chief erhalten").arg(startNr));
    QVERIFY(fx->prompts->prompts.isEmpty());

    const QStringList parts = names.split(QLatin1Char('|'));
    const QString competition = QString::number(fx->office.competition);
    QCOMPARE(storedRows(fx->office.db, wbId),
             QStringList({QStringLiteral("1|4|%1|120|310|").arg(competition) + parts.mid(0, 3).join(QLatin1Char('|')),
                          QStringLiteral("2|4|%1|120|290|").arg(competition)
                              + parts.mid(3, 3).join(QLatin1Char('|'))}));
    QueryResult stamps;
    QVERIFY(fx->office.db.query(QStringLiteral("SELECT timeStamp FROM wertung WHERE WbID = %1;").arg(wbId), stamps));
    for (const QStringList& row : qAsConst(stamps.rows)) {
        QVERIFY(row.first().toLongLong() >= from);
        QVERIFY(row.first().toLongLong() <= to);
    }

    // The discipline's results list reaches the displays of the configured
    // areas, sorted by start number.
    const QString expected = startNr == 450 ? "Ergebnisse 101 102 201 305 450" : "Ergebnisse 101 102 201 305";
    QTRY_COMPARE(display1.lines().mid(before), QStringList{expected});
    QTRY_COMPARE(display2.lines().last(), expected);
}

void TestDuvuvSheetReceipt::identicalSheetStoresNothing()
{
    FakeChief chief(1);
    QVERIFY(fx->meet(chief));
    QVERIFY(receive(chief, sheetOf(101, "Anna Berg", {310, 290, 300})) > 0);
    const QByteArray stored = fx->fileBytes();
    QSignalSpy present(fx->engine.get(), &DuvuvNetEngine::wertungPresent);
    QSignalSpy changed(&fx->office.db, &WertungListeDB::signalWertungChanged);

    // Sent again, with other time stamps and names, as a Chief answers a
    // request for all sheets.
    FakeChief::Sheet again = sheetOf(101, "Anna Berg", {310, 290, 300});
    again.judgements[1].timeStamp = 1234;
    std::strcpy(again.judgements[1].Obmann, "Anderer");
    QVERIFY(receive(chief, again) > 0);

    QCOMPARE(fx->engine->currentMessage(), QStringLiteral("Wertungsbogen 101 identisch zum Chief"));
    QCOMPARE(fx->count("wertung"), 3);
    QVERIFY(fx->fileBytes() == stored);
    QCOMPARE(present.count(), 0);
    QCOMPARE(changed.count(), 0);
    QVERIFY(fx->prompts->prompts.isEmpty());
}

void TestDuvuvSheetReceipt::changedJudgementReplacesAll()
{
    FakeChief chief(1);
    QVERIFY(fx->meet(chief));
    QVERIFY(receive(chief, sheetOf(101, "Anna Berg", {310, 290})) > 0);
    QVERIFY(fx->office.db.exec("UPDATE wertung SET timeStamp = 1000;"));
    QSignalSpy present(fx->engine.get(), &DuvuvNetEngine::wertungPresent);

    FakeChief::Sheet changed = sheetOf(101, "Anna Berg", {310, 290});
    changed.judgements[1].Uebung[4].O = 1;
    QVERIFY(receive(chief, changed) > 0);

    QCOMPARE(present.count(), 1);
    QCOMPARE(fx->count("wertung"), 2);
    QCOMPARE(fx->count("wertung", QStringLiteral("timeStamp = 1000")), 0);
    QCOMPARE(fx->count("wertung", QStringLiteral("Gericht = 2 AND O5 = 1")), 1);
}

void TestDuvuvSheetReceipt::rejections_data()
{
    QTest::addColumn<int>("chiefType");
    QTest::addColumn<int>("chiefArea");
    QTest::addColumn<int>("link");       // of the sender's area
    QTest::addColumn<int>("startNr");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("gender");
    QTest::addColumn<int>("ak");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<int>("judgements");
    QTest::addColumn<QString>("warning");   // empty: none

    const QStringList codes = annaCodes;
    QTest::newRow("area above the count") << int(AppChief) << 3 << int(LinkReady) << 305 << QByteArray("Dora Eck")
                                          << 2 << 7 << codes << 2
                                          << QStringLiteral("Wertung von unbrauchbarem <b>Chief 3</b> für Starter "
                                                            "<b>305</b> empfangen!")
                                                 + footer;
    QTest::newRow("unusable Chief") << int(AppChief) << 1 << int(LinkUnusable) << 101 << QByteArray("Anna Berg") << 2
                                    << 7 << codes << 2
                                    << QStringLiteral("Wertung von unbrauchbarem <b>Chief 1</b> für Starter "
                                                      "<b>101</b> empfangen!")
                                           + footer;
    QTest::newRow("unknown start number") << int(AppChief) << 1 << int(LinkReady) << 150 << QByteArray("Anna Berg")
                                          << 2 << 7 << codes << 2
                                          << QStringLiteral("Wertung für unbekannten Starter <b>150</b> empfangen!")
                                                 + footer;
    QTest::newRow("other name") << int(AppChief) << 1 << int(LinkReady) << 101 << QByteArray("Anna <Bergmann>") << 2
                                << 7 << codes << 2
                                << wrongStarter(101, QStringLiteral("Anna &lt;Bergmann&gt;"), 2, 7, 1,
                                                QStringLiteral("Anna Berg"), 2, 7, 1);
    // A right-to-left override in the Chief's name ends with the name.
    QTest::newRow("other name turning its direction")
        << int(AppChief) << 1 << int(LinkReady) << 101 << QByteArray("Anna \xe2\x80\xae Berg") << 2 << 7 << codes << 2
        << wrongStarter(101, QStringLiteral("Anna \u202e Berg"), 2, 7, 1, QStringLiteral("Anna Berg"), 2, 7, 1);
    QTest::newRow("other gender") << int(AppChief) << 1 << int(LinkReady) << 101 << QByteArray("Anna Berg") << 1 << 7
                                  << codes << 2
                                  << wrongStarter(101, QStringLiteral("Anna Berg"), 1, 7, 1,
                                                  QStringLiteral("Anna Berg"), 2, 7, 1);
    QTest::newRow("other age class") << int(AppChief) << 1 << int(LinkReady) << 101 << QByteArray("Anna Berg") << 2
                                     << 6 << codes << 2
                                     << wrongStarter(101, QStringLiteral("Anna Berg"), 2, 6, 1,
                                                     QStringLiteral("Anna Berg"), 2, 7, 1);
    QTest::newRow("other discipline") << int(AppChief) << 1 << int(LinkReady) << 101 << QByteArray("Anna Berg") << 2
                                      << 7 << QStringList{QStringLiteral("2001a")} << 2
                                      << wrongStarter(101, QStringLiteral("Anna Berg"), 2, 7, 2,
                                                      QStringLiteral("Anna Berg"), 2, 7, 1);
    QTest::newRow("changed codes failing the checks")
        << int(AppChief) << 1 << int(LinkReady) << 101 << QByteArray("Anna Berg") << 2 << 7
        << QStringList{QStringLiteral("1001a"), QStringLiteral("2001a")} << 2
        << QStringLiteral("Die Wertung für den Starter <b>101</b> wurde fehlerhaft übertragen!<br><br>Bitte fordern "
                          "Sie die Wertung noch einmal manuell vom Chief 1 an.");
    QTest::newRow("sender not a Chief") << int(AppJury) << 1 << int(LinkReady) << 101 << QByteArray("Anna Berg") << 2
                                        << 7 << codes << 2 << QString();
    QTest::newRow("no judgement") << int(AppChief) << 1 << int(LinkReady) << 101 << QByteArray("Anna Berg") << 2 << 7
                                  << codes << 0 << QString();
    QTest::newRow("no starter") << int(AppChief) << 1 << int(LinkReady) << 999 << QByteArray("Anna Berg") << 2 << 7
                                << codes << 2 << QString();
}

void TestDuvuvSheetReceipt::rejections()
{
    QFETCH(int, chiefType);
    QFETCH(int, chiefArea);
    QFETCH(int, link);
    QFETCH(int, startNr);
    QFETCH(QByteArray, name);
    QFETCH(int, gender);
    QFETCH(int, ak);
    QFETCH(QStringList, codes);
    QFETCH(int, judgements);
    QFETCH(QString, warning);

    setAreaCount(2);
    // Juries without names: nothing of them is stored either.
    QVERIFY(fx->office.judge(anna, 1, 4, 100, 200) > 0);
    FakeStation sender(VeltoAddress(chiefType, chiefArea, chiefType == AppJury ? 1 : 0), "SENDER", 7);
    FakeDisplay display(1);
    QVERIFY(fx->meet(sender));
    QVERIFY(fx->meet(display));
    if (chiefArea <= 3)
        DuvuvNetEngineProbe::setLink(*fx->engine, chiefArea - 1, LinkState(link));
    QTRY_COMPARE(display.lines().size(), 3);
    const QByteArray before = fx->fileBytes();
    const int shownBefore = display.messages().size();
    QSignalSpy present(fx->engine.get(), &DuvuvNetEngine::wertungPresent);

    FakeChief::Sheet sheet = sheetOf(startNr, name, QList<int>({300, 280}).mid(0, judgements), codes);
    sheet.gender = gender;
    sheet.ak = ak;
    QList<QByteArray> bodies;
    for (const Wertung_t& w : sheet.judgements)
        bodies << TestBodies::fullWertung(w);
    const int packet = sender.sendToOffice(
        WireMsg::Duvuv, WireMsg::WholeWertung,
        TestBodies::wholeWertung(quint16(startNr), quint8(gender), quint8(ak), name, sheet.codes, bodies));
    QVERIFY(fx->delivered(sender, packet));

    if (warning.isEmpty()) {
        QVERIFY(boxesHadTheirChance());
        QVERIFY(fx->prompts->prompts.isEmpty());
    } else {
        QTRY_COMPARE(fx->prompts->prompts.size(), 1);
        QCOMPARE(fx->prompts->prompts.first().text, warning);
        QCOMPARE(fx->prompts->prompts.first().icon, int(QMessageBox::Warning));
    }
    QVERIFY(fx->fileBytes() == before);
    QCOMPARE(present.count(), 0);
    QVERIFY(!fx->engine->currentMessage().contains(QLatin1String("erhalten")));
    QVERIFY(fx->sentUpToNow(display));
    QCOMPARE(display.messages().size(), shownBefore);
    QVERIFY(sendsChangedSheets(fx->office.db, *fx->engine));
}

void TestDuvuvSheetReceipt::nameComparedInItsFirst31Bytes_data()
{
    QTest::addColumn<int>("differingByte");   // 1-based position of the first byte the Chief has otherwise
    QTest::addColumn<bool>("accepted");

    QTest::newRow("differs after byte 31") << 32 << true;
    QTest::newRow("differs in byte 31") << 31 << false;
}

void TestDuvuvSheetReceipt::nameComparedInItsFirst31Bytes()
{
    QFETCH(int, differingByte);
    QFETCH(bool, accepted);

    // Longer than the name field of the message.
    const QByteArray stored = "Maximiliane Kunstradfahrerin-Langenfeld";
    const int wbId = fx->sheet(106, QString::fromUtf8(stored), 1, annaCodes);
    QVERIFY(wbId > 0);
    FakeChief chief(1);
    QVERIFY(fx->meet(chief));
    QSignalSpy present(fx->engine.get(), &DuvuvNetEngine::wertungPresent);

    QVERIFY(receive(chief, sheetOf(106, stored.left(differingByte - 1) + "X", {300})) > 0);

    if (accepted) {
        QCOMPARE(present.count(), 1);
        QCOMPARE(fx->count("wertung", QStringLiteral("WbID = %1").arg(wbId)), 1);
        QVERIFY(boxesHadTheirChance());
        QVERIFY(fx->prompts->prompts.isEmpty());
    } else {
        QTRY_COMPARE(fx->prompts->prompts.size(), 1);
        QVERIFY(fx->prompts->prompts.first().text.startsWith(
            QStringLiteral("Wertung für falschen Starter <b>106</b> empfangen!<br>")));
        QCOMPARE(present.count(), 0);
        QCOMPARE(fx->count("wertung", QStringLiteral("WbID = %1").arg(wbId)), 0);
    }
}

void TestDuvuvSheetReceipt::failingStepKeepsDatabase_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("trigger");

    const QStringList changed = {QStringLiteral("1001a"), QStringLiteral("1002b"), QStringLiteral("1005a")};
    QTest::newRow("entry update refused")
        << changed
        << "CREATE TRIGGER refuse BEFORE INSERT ON starter BEGIN SELECT RAISE(ABORT, 'kein Platz'); END;";
    QTest::newRow("second judgement refused")
        << annaCodes
        << "CREATE TRIGGER refuse BEFORE INSERT ON wertung WHEN NEW.Gericht = 2 "
           "BEGIN SELECT RAISE(ABORT, 'kein Platz'); END;";
    QTest::newRow("second judgement of changed codes refused")
        << changed
        << "CREATE TRIGGER refuse BEFORE INSERT ON wertung WHEN NEW.Gericht = 2 "
           "BEGIN SELECT RAISE(ABORT, 'kein Platz'); END;";
}

void TestDuvuvSheetReceipt::failingStepKeepsDatabase()
{
    QFETCH(QStringList, codes);
    QFETCH(QString, trigger);

    FakeChief chief(1);
    FakeDisplay display(1);
    QVERIFY(fx->meet(chief));
    QVERIFY(fx->meet(display));
    fx->engine->setTimeScale(linkScale, 1);
    chief.script.results = {{101, 1000}, {102, 1000}};
    QVERIFY(fx->link(chief));
    QTRY_COMPARE(display.lines().size(), 3);
    QVERIFY(fx->office.judge(anna, 1, 4, 100, 200) > 0);
    QVERIFY(fx->office.judge(anna, 2, 4, 110, 210) > 0);
    QVERIFY(fx->office.db.exec(trigger));
    const QString judgementsBefore = tableDump(fx->office.db, "wertung");
    const QString entriesBefore = tableDump(fx->office.db, "starter");
    const int shownBefore = display.messages().size();

    QSignalSpy present(fx->engine.get(), &DuvuvNetEngine::wertungPresent);
    QSignalSpy removed(&fx->office.db, &WertungListeDB::signalWertungRemoved);
    QSignalSpy changed(&fx->office.db, &WertungListeDB::signalWertungChanged);
    QSignalSpy starters(&fx->office.db, &MeldeListeDB::signalStarterChanged);
    chief.sendSheet(sheetOf(101, "Anna Berg", {300, 280, 290}, codes));

    // Not in the file, so never acknowledged: the Chief gives it up.
    QTRY_VERIFY_WITH_TIMEOUT(chiefBelief(chief).contains(101), 10000);
    QVERIFY(!chiefBelief(chief).value(101));
    QCOMPARE(fx->engine->unstoredSheets(), QList<int>{101});
    QTRY_COMPARE(fx->prompts->prompts.size(), 1);
    QVERIFY(fx->prompts->prompts.first().text.contains(QLatin1String("kein Platz")));
    QCOMPARE(fx->prompts->prompts.first().title, QStringLiteral("Wertungsbogen 101 – Chief 1"));
    QCOMPARE(tableDump(fx->office.db, "wertung"), judgementsBefore);
    QCOMPARE(tableDump(fx->office.db, "starter"), entriesBefore);
    QVERIFY(!fx->office.db.inTransaction());
    QCOMPARE(present.count(), 0);
    QCOMPARE(removed.count(), 0);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(starters.count(), 0);
    QVERIFY(!fx->engine->currentMessage().contains(QLatin1String("erhalten")));
    QVERIFY(fx->sentUpToNow(display));
    QCOMPARE(display.messages().size(), shownBefore);
    QVERIFY(sendsChangedSheets(fx->office.db, *fx->engine));
}

void TestDuvuvSheetReceipt::lockedFile_data()
{
    QTest::addColumn<bool>("released");   // the reader lets go as the store begins to wait for it
    QTest::newRow("read lock held") << false;
    QTest::newRow("read lock let go") << true;
}

// Another program reads the office file while a sheet arrives. A sheet
// whose store the reader refused is not acknowledged: the Chief gives it up,
// and once the reader let go it is asked for again and stored.
void TestDuvuvSheetReceipt::lockedFile()
{
    QFETCH(bool, released);

    FakeChief chief(1);
    QVERIFY(fx->meet(chief));
    fx->engine->setTimeScale(linkScale, 1);
    chief.script.results = {{101, 1000}, {102, 1000}};
    QVERIFY(fx->link(chief));
    const FakeChief::Sheet sheet = sheetOf(101, "Anna Berg", {310, 290});
    chief.script.sheets = {sheet};
    QSignalSpy present(fx->engine.get(), &DuvuvNetEngine::wertungPresent);
    const int asked = chief.requestedSheets().count(101);
    const quint64 waitsBefore = fx->office.db.lockWaits();
    {
        LockHolder reader(fx->office.db.fileName, LockHolder::Shared, released ? &fx->office.db : nullptr);
        QVERIFY(reader.took());
        const int packet = chief.sendSheet(sheet);
        if (released) {
            QVERIFY(fx->delivered(chief, packet));
            // Its store met the reader, and waited for it once.
            QVERIFY(reader.gone());
            QCOMPARE(fx->office.db.lockWaits(), waitsBefore + 1);
            QCOMPARE(present.count(), 1);
            QCOMPARE(fx->count("wertung"), 2);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(chiefBelief(chief).contains(101), 10000);
            QVERIFY(!chiefBelief(chief).value(101));
            QCOMPARE(present.count(), 0);
            QCOMPARE(fx->engine->unstoredSheets(), QList<int>{101});
            // Not asked for while the file is held.
            QCOMPARE(chief.requestedSheets().count(101), asked);
        }
        QVERIFY(!fx->office.db.inTransaction());
    }
    if (released) {
        QVERIFY(fx->engine->unstoredSheets().isEmpty());
        QVERIFY(fx->prompts->prompts.isEmpty());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(storedAs(fx->office.db, anna, {310, 290}), 10000);
    QTRY_VERIFY(chiefBelief(chief).value(101));
    QCOMPARE(chief.requestedSheets().count(101), asked + 1);
    QCOMPARE(present.count(), 1);
    QCOMPARE(present.first().at(0).toInt(), anna);
    QVERIFY(fx->engine->unstoredSheets().isEmpty());
    QCOMPARE(fx->prompts->prompts.size(), 1);
    QCOMPARE(fx->prompts->prompts.first().title, QStringLiteral("Wertungsbögen der Chiefs"));
    QVERIFY(fx->prompts->prompts.first().text.startsWith(
        QStringLiteral("Die Wettkampfdatei wird gerade von einem anderen Programm benutzt.")));
}

void TestDuvuvSheetReceipt::sheetsWhileTheFileIsHeld_data()
{
    // The other program lets the file go: while the Chief resends the first
    // sheet it refused (as after 0.5 s), once the Chief gave it up (5 s), or
    // once it gave every sheet up or left (25 s).
    QTest::addColumn<QString>("until");
    // It leaves 5 s after it holds every answer, as a Chief shut down after
    // the last starter of its area; it comes back later.
    QTest::addColumn<bool>("chiefLeaves");

    QTest::newRow("0.5 s, the Chief stays") << "resending" << false;
    QTest::newRow("0.5 s, the Chief leaves") << "resending" << true;
    // Under the sanitizers, which look for memory faults in the same code,
    // the two ends only: between them the file is freed with sheets resent
    // and sheets given up at once, what the two ends walk one by one; the
    // normal build checks every row.
    if (!sanitizedBuild) {
        QTest::newRow("5 s, the Chief stays") << "given up" << false;
        QTest::newRow("5 s, the Chief leaves") << "given up" << true;
    }
    QTest::newRow("25 s, the Chief stays") << "all given up" << false;
    QTest::newRow("25 s, the Chief leaves") << "all given up" << true;
}

// Another program holds the file under an exclusive lock, longer than the
// office's busy wait, while a Chief sends its sheets. Every sheet the Chief
// counts delivered was in the file when its acknowledgement left; one it
// gave up is named in the status line and the run window until it is in the
// file; the office asks for it again once the file takes writes (the Chief
// staying) or once the Chief is linked again. One box says in the program's
// words that the file is busy. The lock's end is set by what the Chief has
// done and the office has read of it, not by a time.
void TestDuvuvSheetReceipt::sheetsWhileTheFileIsHeld()
{
    QFETCH(QString, until);
    QFETCH(bool, chiefLeaves);

    const int emma = fx->sheet(103, QStringLiteral("Emma Nolte"), 1, annaCodes);
    const int frida = fx->sheet(104, QStringLiteral("Frida Ost"), 1, annaCodes);
    QVERIFY(emma > 0 && frida > 0);
    const QList<FakeChief::Sheet> sheets = {sheetOf(101, "Anna Berg", {310, 290}), sheetOf(102, "Berta Kunz", {311}),
                                            sheetOf(103, "Emma Nolte", {312, 292, 282}),
                                            sheetOf(104, "Frida Ost", {313})};
    const QMap<int, int> ids = {{101, anna}, {102, berta}, {103, emma}, {104, frida}};
    const auto inFile = [&](int startNr) {
        for (const FakeChief::Sheet& sheet : sheets) {
            if (sheet.startNr == startNr)
                return storedAs(fx->office.db, ids.value(startNr), executionsOf(sheet));
        }
        return false;
    };
    DurchfuehrungFenster window(nullptr, &fx->office.db, &fx->rules, fx->engine.get());
    auto chief = std::make_unique<FakeChief>(1);
    chief->script.results = {{101, 1000}, {102, 1000}, {103, 1000}, {104, 1000}};
    fx->engine->setTimeScale(linkScale, 1);
    QVERIFY(fx->link(*chief));
    // What it sends when it is asked for a sheet.
    chief->script.sheets = sheets;
    QSignalSpy told(fx->engine.get(), &QStatusBar::messageChanged);

    // Each acknowledgement of a sheet, with the sheets a second connection
    // found in the file at that moment.
    const SecondConnection reader(fx->office.db.fileName);
    QList<QPair<int, QSet<int>>> acks;
    ackWatch->onAck = [&](const TestHeader& header) {
        if (header.destType != AppChief || header.destArea != 1)
            return;
        QSet<int> found;
        for (auto it = ids.cbegin(); it != ids.cend(); ++it) {
            if (reader.judgements(it.value()) > 0)
                found.insert(it.key());
        }
        acks.append(qMakePair(int(header.packetId), found));
    };
    const auto unstoredNow = [&] {
        QList<int> missing;
        for (const FakeChief::Sheet& sheet : sheets) {
            if (!inFile(sheet.startNr))
                missing << sheet.startNr;
        }
        return missing;
    };
    const auto namesOf = [](const QList<int>& numbers) {
        QStringList texts;
        for (int number : numbers)
            texts << QString::number(number);
        return texts.join(QStringLiteral(", "));
    };

    auto other = std::make_unique<LockHolder>(fx->office.db.fileName, LockHolder::Exclusive);
    QVERIFY(other->took());
    for (const FakeChief::Sheet& sheet : sheets)
        chief->sendSheet(sheet);
    const auto givenUp = [&] {
        int failed = 0;
        for (bool delivered : chiefBelief(*chief))
            failed += delivered ? 0 : 1;
        return failed;
    };
    if (until == QLatin1String("resending"))
        QTRY_VERIFY_WITH_TIMEOUT(!fx->engine->unstoredSheets().isEmpty(), 10000);
    else if (until == QLatin1String("given up"))
        QTRY_VERIFY_WITH_TIMEOUT(givenUp() >= 1, 10000);
    else
        QTRY_VERIFY_WITH_TIMEOUT(chief->isIdle() && givenUp() == sheets.size(), 30000);
    // The Chief gives a sheet up as it sends it the last time: the office
    // has read what it sent until now, and refused it, before the file is
    // free.
    QVERIFY(fx->readUpToNow(*chief));
    if (chiefLeaves && until == QLatin1String("all given up")) {
        // Gone before the file is free: nothing of it is in the file, and
        // the status line and the run window say so.
        QTest::qWait(5000 / linkScale);
        chief->sendShutdown();
        QTRY_COMPARE(fx->engine->linkState(0), LinkIdle);
        QCOMPARE(fx->engine->unstoredSheets(), QList<int>({101, 102, 103, 104}));
        QCOMPARE(unstoredShown(*fx->engine), QStringLiteral("Nicht in der Wettkampfdatei: 101, 102, 103, 104"));
        QCOMPARE(unstoredShown(window),
                 QStringLiteral("Noch nicht in der Wettkampfdatei gespeichert: 101, 102, 103, 104"));
    }
    other.reset();

    if (chiefLeaves) {
        if (until != QLatin1String("all given up")) {
            QTRY_VERIFY_WITH_TIMEOUT(chief->isIdle() && chiefBelief(*chief).size() == sheets.size(), 30000);
            QTest::qWait(5000 / linkScale);
            chief->sendShutdown();
            QTRY_COMPARE(fx->engine->linkState(0), LinkIdle);
        }
        // What the Chief counts delivered is in the file; what is not is
        // named, and is not asked for while the Chief is away.
        const QMap<int, bool> belief = chiefBelief(*chief);
        for (auto it = belief.cbegin(); it != belief.cend(); ++it) {
            if (it.value())
                QVERIFY2(inFile(it.key()), qPrintable(QString::number(it.key())));
        }
        const QList<int> missing = unstoredNow();
        QCOMPARE(fx->engine->unstoredSheets(), missing);
        if (!missing.isEmpty()) {
            QCOMPARE(unstoredShown(*fx->engine), QStringLiteral("Nicht in der Wettkampfdatei: ") + namesOf(missing));
            QCOMPARE(unstoredShown(window),
                     QStringLiteral("Noch nicht in der Wettkampfdatei gespeichert: ") + namesOf(missing));
        }
        ackWatch->onAck = nullptr;
        for (const auto& ack : qAsConst(acks)) {
            const int startNr = sheetInPacket(*chief, ack.first);
            if (startNr > 0)
                QVERIFY2(ack.second.contains(startNr), qPrintable(QString::number(startNr)));
        }
        // The Chief comes back and is linked again.
        chief = std::make_unique<FakeChief>(1);
        chief->script.results = {{101, 1000}, {102, 1000}, {103, 1000}, {104, 1000}};
        chief->script.sheets = sheets;
        QVERIFY(fx->link(*chief));
    }
    QTRY_VERIFY_WITH_TIMEOUT(unstoredNow().isEmpty(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(chief->isIdle(), 20000);
    ackWatch->onAck = nullptr;

    // The Chief counts every sheet delivered that it sent since it came, and
    // each acknowledgement left with its sheet in the file.
    const QMap<int, bool> belief = chiefBelief(*chief);
    for (auto it = belief.cbegin(); it != belief.cend(); ++it)
        QVERIFY2(it.value(), qPrintable(QString::number(it.key())));
    if (!chiefLeaves) {
        QCOMPARE(belief.keys(), QList<int>({101, 102, 103, 104}));
        for (const auto& ack : qAsConst(acks)) {
            const int startNr = sheetInPacket(*chief, ack.first);
            if (startNr > 0)
                QVERIFY2(ack.second.contains(startNr), qPrintable(QString::number(startNr)));
        }
    }
    QTRY_VERIFY(fx->engine->unstoredSheets().isEmpty());
    QCOMPARE(unstoredShown(*fx->engine), QString());
    QCOMPARE(unstoredShown(window), QString());
    QVERIFY(told.contains(QVariantList{QStringLiteral("Alle Wertungsbögen der Chiefs sind in der Wettkampfdatei "
                                                      "gespeichert")}));
    QCOMPARE(fx->engine->linkState(0), LinkReady);
    // One box, in the program's words, which says that the file is busy (or
    // was, where it opened once the file was free again).
    QVERIFY(fx->prompts->prompts.size() <= 1);
    for (const UserPrompt& prompt : qAsConst(fx->prompts->prompts)) {
        QVERIFY2(prompt.text.startsWith(QLatin1String("Die Wettkampfdatei wird gerade von einem anderen Programm "
                                                      "benutzt."))
                     || prompt.text.startsWith(QLatin1String("Die Wettkampfdatei wurde von einem anderen Programm "
                                                             "benutzt.")),
                 qPrintable(prompt.text));
        QVERIFY(!prompt.text.contains(QLatin1String("database is locked")));
        // A notice, titled as one.
        QCOMPARE(prompt.title, QStringLiteral("Wertungsbögen der Chiefs"));
    }
    QVERIFY(!fx->office.db.inTransaction());
}

void TestDuvuvSheetReceipt::refusedStoreAskedForUntilTaken_data()
{
    QTest::addColumn<bool>("chiefLeaves");   // else the file takes the sheet at last

    QTest::newRow("until the file takes it") << false;
    QTest::newRow("the Chief leaves and comes back") << true;
}

// A store the file refuses for another reason than a lock is not
// acknowledged either. The sheet is asked for again, each time after a
// longer while, until the file takes it; while its Chief is away it is not
// asked for, and once the Chief is linked again it is. One box tells the
// reason, the status line each new refusal.
void TestDuvuvSheetReceipt::refusedStoreAskedForUntilTaken()
{
    QFETCH(bool, chiefLeaves);

    auto chief = std::make_unique<FakeChief>(2);
    fx->engine->setTimeScale(linkScale, 1);
    chief->script.results = {{201, 1000}};
    QVERIFY(fx->link(*chief));
    const FakeChief::Sheet sheet = sheetOf(201, "Clara Dorn", {300});
    chief->script.sheets = {sheet};
    QVERIFY(fx->office.db.exec("CREATE TRIGGER refuse BEFORE INSERT ON wertung BEGIN SELECT RAISE(ABORT, 'voll'); "
                               "END;"));
    const int before = chief->requestedSheets().count(201);
    QSignalSpy told(fx->engine.get(), &QStatusBar::messageChanged);
    chief->sendSheet(sheet);

    // More often than three times; every copy given up.
    QTRY_VERIFY_WITH_TIMEOUT(chief->requestedSheets().count(201) >= before + 3, 30000);
    QCOMPARE(fx->count("wertung"), 0);
    QVERIFY(!chiefBelief(*chief).value(201, true));
    QCOMPARE(fx->engine->unstoredSheets(), QList<int>{201});
    QTRY_COMPARE(fx->prompts->prompts.size(), 1);
    QCOMPARE(fx->prompts->prompts.first().title, QStringLiteral("Wertungsbogen 201 – Chief 2"));
    QCOMPARE(fx->prompts->prompts.first().text,
             QStringLiteral("Der Wertungsbogen <b>201</b> vom <b>Chief 2</b> konnte nicht gespeichert werden:<br><br>"
                            "voll<br><br>Er wird noch einmal vom Chief angefordert."));
    QVERIFY(told.contains(QVariantList{
        QStringLiteral("Wertungsbogen 201 vom Chief 2 nicht gespeichert (voll), er wird noch einmal angefordert")}));

    if (chiefLeaves) {
        chief->sendShutdown();
        QTRY_COMPARE(fx->engine->linkState(1), LinkIdle);
        QVERIFY(fx->office.db.exec("DROP TRIGGER refuse;"));
        // Named until it is in the file; asked for once the Chief is back.
        QCOMPARE(fx->engine->unstoredSheets(), QList<int>{201});
        chief = std::make_unique<FakeChief>(2);
        chief->script.results = {{201, 1000}};
        chief->script.sheets = {sheet};
        QVERIFY(fx->link(*chief));
    } else {
        QVERIFY(fx->office.db.exec("DROP TRIGGER refuse;"));
    }
    QTRY_VERIFY_WITH_TIMEOUT(storedAs(fx->office.db, clara, {300}), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(chiefBelief(*chief).value(201), 20000);
    QVERIFY(fx->engine->unstoredSheets().isEmpty());
    QCOMPARE(fx->prompts->prompts.size(), 1);
    QTRY_VERIFY(told.contains(QVariantList{QStringLiteral("Alle Wertungsbögen der Chiefs sind in der Wettkampfdatei "
                                                          "gespeichert")}));
}

void TestDuvuvSheetReceipt::changedExercisesUpdateEntry()
{
    FakeChief chief(1);
    QVERIFY(fx->meet(chief));
    QVERIFY(fx->office.judge(anna, 1, 4, 100, 200) > 0);
    QList<int> judgementsAtChange;
    connect(&fx->office.db, &MeldeListeDB::signalStarterChanged, this, [&](int id) {
        if (id == anna)
            judgementsAtChange << fx->count("wertung", QStringLiteral("WbID = %1").arg(id));
    });
    QSignalSpy present(fx->engine.get(), &DuvuvNetEngine::wertungPresent);

    const QStringList codes = {QStringLiteral("1001a"), QStringLiteral("1002b"), QStringLiteral("1005a")};
    QVERIFY(receive(chief, sheetOf(101, "Anna Berg", {300, 280}, codes)) > 0);

    QVERIFY(fx->prompts->prompts.isEmpty());
    Starter_t entry;
    QVERIFY(fx->office.db.getStarterById(entry, anna));
    QCOMPARE(QByteArray(entry.u2), QByteArray("1005a"));
    // The entry is not sent back to the Chief: the next sheet changed is
    // the first it gets.
    Starter_t other;
    QVERIFY(fx->office.db.getStarterById(other, berta));
    QVERIFY(fx->office.db.updateStarter(other));
    QTRY_COMPARE(chief.startersReceived(), QList<int>{102});
    // Announced once the new judgements were committed with the entry.
    QCOMPARE(judgementsAtChange, QList<int>{2});
    QCOMPARE(present.count(), 1);
    QCOMPARE(storedRows(fx->office.db, anna).size(), 2);
    QVERIFY(sendsChangedSheets(fx->office.db, *fx->engine));
}

void TestDuvuvSheetReceipt::notReadyLinkSendsNoList()
{
    FakeChief chief(1);
    FakeDisplay display(1);
    QVERIFY(fx->meet(chief));
    QVERIFY(fx->meet(display));
    // A Chief that has just come is not linked yet.
    QCOMPARE(fx->engine->linkState(0), LinkConnected);
    QTRY_COMPARE(display.lines().size(), 3);   // what a new display gets
    QSignalSpy present(fx->engine.get(), &DuvuvNetEngine::wertungPresent);

    QVERIFY(receive(chief, sheetOf(101, "Anna Berg", {300})) > 0);

    QCOMPARE(present.count(), 1);
    QCOMPARE(fx->count("wertung", QStringLiteral("WbID = %1").arg(anna)), 1);
    QVERIFY(fx->sentUpToNow(display));
    QCOMPARE(display.lines().size(), 3);
}

void TestDuvuvSheetReceipt::handCorrection_data()
{
    QTest::addColumn<bool>("percentForm");   // the stored judgement of jury 2
    QTest::addColumn<int>("storedDifficulty");
    QTest::addColumn<int>("answer");          // 0: no question expected
    QTest::addColumn<bool>("replaced");

    QTest::newRow("correction, Yes") << true << 150 << int(QMessageBox::Yes) << true;
    QTest::newRow("correction, No") << true << 150 << int(QMessageBox::No) << false;
    QTest::newRow("electronic judgement") << false << 150 << 0 << true;
}

void TestDuvuvSheetReceipt::handCorrection()
{
    QFETCH(bool, percentForm);
    QFETCH(int, storedDifficulty);
    QFETCH(int, answer);
    QFETCH(bool, replaced);

    FakeChief chief(1);
    QVERIFY(fx->meet(chief));
    QVERIFY(receive(chief, sheetOf(101, "Anna Berg", {300, 280})) > 0);
    if (percentForm)
        QVERIFY(fx->correction(anna, 2, storedDifficulty) > 0);
    else
        QVERIFY(fx->office.judge(anna, 2, 4, storedDifficulty, 280, 0, QStringLiteral("||"),
                                 QDateTime::currentDateTimeUtc().addSecs(60))
                > 0);
    const QString judgementsBefore = tableDump(fx->office.db, "wertung");
    if (answer != 0)
        fx->prompts->queueAnswer(answer);
    QSignalSpy present(fx->engine.get(), &DuvuvNetEngine::wertungPresent);

    // The Chief's version of jury 2 differs from the one stored last.
    QVERIFY(receive(chief, sheetOf(101, "Anna Berg", {300, 285})) > 0);

    if (answer == 0) {
        QVERIFY(fx->prompts->prompts.isEmpty());
    } else {
        QTRY_COMPARE(fx->prompts->prompts.size(), 1);
        const UserPrompt& question = fx->prompts->prompts.first();
        QCOMPARE(question.kind, UserPrompt::Question);
        QCOMPARE(question.buttons, int(QMessageBox::Yes | QMessageBox::No));
        QCOMPARE(question.defaultButton, int(QMessageBox::No));
        QVERIFY(question.text.contains(QLatin1String("<b>101</b>")));
        QVERIFY(question.text.contains(QLatin1String("Kampfgericht <b>2</b>")));
    }
    QTRY_COMPARE(present.count(), replaced ? 1 : 0);
    if (replaced) {
        QCOMPARE(fx->count("wertung", QStringLiteral("WbID = %1").arg(anna)), 2);
        QCOMPARE(fx->count("wertung", QStringLiteral("Gericht = 2 AND AbzugAusf = 285")), 1);
        QCOMPARE(fx->engine->currentMessage(), QStringLiteral("Wertungsbogen 101 vom Chief erhalten"));
    } else {
        QVERIFY(runQueued() > 0);
        QCOMPARE(tableDump(fx->office.db, "wertung"), judgementsBefore);
        QCOMPARE(present.count(), 0);
        QVERIFY(fx->engine->currentMessage().startsWith(QLatin1String("Wertungsbogen 101 vom Chief nicht")));
    }
}

// The Chief got the office's correction back and sends it with a change of
// another jury: the correction is no judgement that the Chief would change.
void TestDuvuvSheetReceipt::correctionSentBackIsNoChange()
{
    FakeChief chief(1);
    QVERIFY(fx->meet(chief));
    QVERIFY(receive(chief, sheetOf(101, "Anna Berg", {300, 280})) > 0);
    const int corrected = fx->correction(anna, 2, 150);
    QVERIFY(corrected > 0);
    Wertung_t correction;
    QVERIFY(fx->office.db.getWertungById(correction, corrected));
    QSignalSpy present(fx->engine.get(), &DuvuvNetEngine::wertungPresent);

    FakeChief::Sheet sheet = sheetOf(101, "Anna Berg", {301, 280});
    sheet.judgements[1] = correction;
    QVERIFY(receive(chief, sheet) > 0);

    QCOMPARE(present.count(), 1);
    QVERIFY(boxesHadTheirChance());
    QVERIFY(fx->prompts->prompts.isEmpty());
    QCOMPARE(fx->count("wertung", QStringLiteral("WbID = %1").arg(anna)), 2);
    QCOMPARE(fx->count("wertung", QStringLiteral("Gericht = 1 AND AbzugAusf = 301")), 1);
    ACJudgementList latest;
    QVERIFY(fx->office.db.getLatestJudgements(latest, anna, fx->office.competition, nullptr));
    QCOMPARE(latest.size(), 2);
    QCOMPARE(latest.at(1).Gericht, 2);
    QVERIFY(latest.at(1).isPercentForm());
}

void TestDuvuvSheetReceipt::heldForTheQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("during");      // while the question is open: copy, leave, stations, locked
    QTest::addColumn<int>("openMs");          // the question stays open at least this long
    QTest::addColumn<QList<int>>("stored");   // the sheet's execution deductions afterwards; empty: kept

    const int yes = int(QMessageBox::Yes);
    const int no = int(QMessageBox::No);
    // Longer than the Chief sends a packet that is not acknowledged.
    const int pastTheChiefsResends = 2600;
    QTest::newRow("Ja") << yes << QString() << pastTheChiefsResends << QList<int>{300, 285};
    QTest::newRow("Nein") << no << QString() << pastTheChiefsResends << QList<int>();
    QTest::newRow("Ja, a newer copy meanwhile") << yes << "copy" << 0 << QList<int>{300, 333};
    QTest::newRow("Nein, a newer copy meanwhile") << no << "copy" << 0 << QList<int>();
    QTest::newRow("Ja, the Chief leaves meanwhile") << yes << "leave" << 0 << QList<int>{300, 285};
    QTest::newRow("Ja into a file another program holds") << yes << "locked" << 0 << QList<int>{300, 285};
    // 30 s of the office's clock, longer than a station may stay silent.
    QTest::newRow("Ja after 30 s while the stations go on sending")
        << yes << "stations" << 30000 << QList<int>{300, 285};
}

// A sheet that would replace a judgement corrected by hand is taken and
// acknowledged when the question is put, with the correction in the file:
// however long the question stays open, its Chief never gives it up. The
// answer stores it, or keeps the correction; a newer copy arriving meanwhile
// is taken in its place and acknowledged too. The other stations' messages
// are taken as they come. A "Ja" whose store the file refuses stores the
// held copy once the file is free, without a second question and without
// asking the Chief. While the stations go on sending, the office's clock
// runs on a second at a time, and the office looks for stations gone
// silent at every second as its alive tick does.
void TestDuvuvSheetReceipt::heldForTheQuestion()
{
    QFETCH(int, answer);
    QFETCH(QString, during);
    QFETCH(int, openMs);
    QFETCH(QList<int>, stored);

    FakeClock officeClock;
    const bool stations = during == QLatin1String("stations");
    if (stations) {
        fx->clock = officeClock.function();
        fx->restartEngine();
    }
    FakeChief chief(1);
    FakeChief other(2, "CHIEF-2");
    fx->engine->setTimeScale(linkScale, 1);
    chief.script.results = {{101, 1000}, {102, 1000}};
    other.script.results = {{201, 1000}};
    QVERIFY(fx->link({&chief, &other}));
    QVERIFY(receive(chief, sheetOf(101, "Anna Berg", {300, 280})) > 0);
    QVERIFY(fx->correction(anna, 2, 150) > 0);
    const FakeChief::Sheet chiefs = sheetOf(101, "Anna Berg", {300, 285});
    chief.script.sheets = {chiefs};
    const SecondConnection reader(fx->office.db.fileName);
    QCOMPARE(reader.judgements(anna), 3);
    const QStringList annaBefore = storedRows(fx->office.db, anna);
    QSignalSpy present(fx->engine.get(), &DuvuvNetEngine::wertungPresent);
    watchAcks(reader, present);

    int packet = -1;
    int copy = -1;
    int questions = 0;
    bool takenAtQuestion = false;
    bool copyTaken = false;
    bool left = false;
    int lastOther = 0;
    qint64 answeredAt = 0;
    QStringList boxes;
    std::unique_ptr<LockHolder> writer;
    const UserPromptHandler previous = setUserPromptHandler([&](const UserPrompt& prompt) {
        if (prompt.kind != UserPrompt::Question) {
            boxes << prompt.text;
            return defaultAnswer(prompt);
        }
        ++questions;
        takenAtQuestion = fx->delivered(chief, packet);
        QElapsedTimer open;
        open.start();
        if (during == QLatin1String("copy")) {
            copy = chief.sendSheet(sheetOf(101, "Anna Berg", {300, 333}));
            copyTaken = fx->delivered(chief, copy);
        } else if (during == QLatin1String("leave")) {
            chief.sendShutdown();
            left = QTest::qWaitFor([&] { return !stationOf(*fx->engine->netIo(), chief.hostName()); }, 10000);
        } else if (stations) {
            chief.setHeartbeatInterval(1000);
            other.setHeartbeatInterval(1000);
            for (int passed = 0; passed < openMs; passed += 1000) {
                other.sendSheet(sheetOf(201, "Clara Dorn", {300 + ++lastOther}));
                other.sendJury("Ober", {{"Ansa", "Schreib"}});
                chief.sendJury("Ober", {{"Ansa", "Schreib"}});
                chief.sendHeartbeat();
                other.sendHeartbeat();
                QTest::qWait(100);
                officeClock.advance(1000);
                fx->engine->netIo()->checkAlive();
            }
        } else if (during == QLatin1String("locked")) {
            // It writes until the office's store was refused, past its busy
            // wait.
            writer = std::make_unique<LockHolder>(fx->office.db.fileName, LockHolder::Reserved);
        }
        if (!stations)
            QTest::qWait(int(qMax<qint64>(0, openMs - open.elapsed())));
        answeredAt = monotonicMs();
        UserAnswer given = defaultAnswer(prompt);
        given.button = answer;
        return given;
    });
    packet = chief.sendSheet(chiefs);
    QTRY_VERIFY_WITH_TIMEOUT(answeredAt != 0, openMs + 20000);
    if (during == QLatin1String("locked")) {
        // The answer met the other program: it waits, as the status line
        // tells, and nothing of the copy is stored; then the other program
        // is done.
        QTRY_COMPARE(fx->engine->currentMessage(),
                     QStringLiteral("Die Antwort zu Wertungsbogen 101 wird gespeichert, sobald die Wettkampfdatei "
                                    "wieder frei ist"));
        QCOMPARE(storedRows(fx->office.db, anna), annaBefore);
        writer->release();
    }
    if (!stored.isEmpty())
        QTRY_VERIFY_WITH_TIMEOUT(storedAs(fx->office.db, anna, stored), 20000);
    setUserPromptHandler(previous);

    QCOMPARE(questions, 1);
    QVERIFY(takenAtQuestion);
    // Acknowledged before the answer, the correction in the file (an answer
    // given at once may come within the millisecond of the acknowledgement).
    QList<int> taken = {packet};
    if (during == QLatin1String("copy")) {
        QVERIFY(copyTaken);
        taken << copy;
    }
    for (int id : qAsConst(taken)) {
        const QList<AtAck> acks = acksOf(id);
        QVERIFY(!acks.isEmpty());
        QVERIFY(acks.first().atMs <= answeredAt);
        QCOMPARE(acks.first().rows, 3);
        QVERIFY(!acks.first().inTransaction);
        QCOMPARE(acks.first().announced, 0);
    }
    ackWatch->onAck = nullptr;
    // No packet failed at either Chief.
    QTRY_VERIFY_WITH_TIMEOUT(allDelivered(chief), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(allDelivered(other), 20000);
    if (during == QLatin1String("leave"))
        QVERIFY(left);
    if (stations) {
        QVERIFY(lastOther > 0);
        QVERIFY(storedAs(fx->office.db, clara, {300 + lastOther}));
        QCOMPARE(fx->engine->linkState(0), LinkReady);
        QCOMPARE(fx->engine->linkState(1), LinkReady);
    }

    QList<int> announced;
    for (const QList<QVariant>& args : qAsConst(present)) {
        if (args.at(0).toInt() == anna)
            announced << anna;
    }
    if (stored.isEmpty()) {
        QCOMPARE(storedRows(fx->office.db, anna), annaBefore);
        QVERIFY(announced.isEmpty());
        QVERIFY(fx->engine->currentMessage().startsWith(QLatin1String("Wertungsbogen 101 vom Chief nicht")));
    } else {
        QCOMPARE(announced, QList<int>{anna});
    }
    if (during == QLatin1String("locked"))
        QVERIFY(writer->took());
    QVERIFY(boxes.isEmpty());
    QVERIFY(!chief.requestedSheets().contains(101));
    QVERIFY(fx->engine->unstoredSheets().isEmpty());
    // The Chief goes on as before: its next message is taken at once.
    if (during != QLatin1String("leave"))
        QVERIFY(fx->delivered(chief, chief.sendJury("Ober", {{"Ansa", "Schreib"}})));
}

void TestDuvuvSheetReceipt::answerKeptOverRebuiltLinks_data()
{
    QTest::addColumn<bool>("officeRestarted");   // else the Chief is restarted
    QTest::addColumn<bool>("changed");           // the Chief's copy after the rebuild differs

    QTest::newRow("office restarted, same copy") << true << false;
    QTest::newRow("office restarted, changed copy") << true << true;
    QTest::newRow("Chief restarted, same copy") << false << false;
    QTest::newRow("Chief restarted, changed copy") << false << true;
}

// "Nein" to the question about a copy stays with that copy in the file:
// each new link asks its Chief for all its sheets, and the same copy sent
// again is not asked about again; the hand correction stays in force. A
// different copy is asked about, and its "Ja" stores it.
void TestDuvuvSheetReceipt::answerKeptOverRebuiltLinks()
{
    QFETCH(bool, officeRestarted);
    QFETCH(bool, changed);

    auto chief = std::make_unique<FakeChief>(1);
    fx->engine->setTimeScale(linkScale, 1);
    chief->script.results = {{101, 1000}, {102, 1000}};
    QVERIFY(fx->link(*chief));
    QVERIFY(receive(*chief, sheetOf(101, "Anna Berg", {300, 280})) > 0);
    QVERIFY(fx->correction(anna, 2, 150) > 0);
    const FakeChief::Sheet answered = sheetOf(101, "Anna Berg", {300, 285});
    const FakeChief::Sheet next = changed ? sheetOf(101, "Anna Berg", {300, 286}) : answered;

    QList<UserPrompt> questions;
    const UserPromptHandler previous = setUserPromptHandler([&](const UserPrompt& prompt) {
        UserAnswer given = defaultAnswer(prompt);
        if (prompt.kind != UserPrompt::Question)
            return given;
        questions << prompt;
        given.button = questions.size() == 1 ? QMessageBox::No : QMessageBox::Yes;
        return given;
    });
    QVERIFY(fx->delivered(*chief, chief->sendSheet(answered)));
    QTRY_COMPARE_WITH_TIMEOUT(questions.size(), 1, 10000);
    QTRY_VERIFY(fx->engine->currentMessage().startsWith(QLatin1String("Wertungsbogen 101 vom Chief nicht")));
    const QString withCorrection = tableDump(fx->office.db, "wertung");

    QVERIFY(rebuildLink(chief, officeRestarted, {{101, 1000}, {102, 1000}}));
    chief->script.sheets = {next};
    QVERIFY(fx->link(*chief));
    // The Chief sent its sheets on the request of the new link.
    QTRY_VERIFY_WITH_TIMEOUT(chiefBelief(*chief).value(101), 20000);
    if (changed) {
        QTRY_COMPARE_WITH_TIMEOUT(questions.size(), 2, 10000);
        QVERIFY(questions.last().text.contains(QLatin1String("Kampfgericht <b>2</b>")));
        QTRY_VERIFY(storedAs(fx->office.db, anna, {300, 286}));
    } else {
        QVERIFY(boxesHadTheirChance());   // a second question would have opened
        QCOMPARE(questions.size(), 1);
        QCOMPARE(tableDump(fx->office.db, "wertung"), withCorrection);
        QCOMPARE(executionsInForce(fx->office.db, anna, fx->office.competition), (QList<int>{300, 0}));
    }
    setUserPromptHandler(previous);
    QTRY_VERIFY_WITH_TIMEOUT(allDelivered(*chief), 20000);
}

void TestDuvuvSheetReceipt::restartedChiefWithoutItsStartPing_data()
{
    QTest::addColumn<QString>("first");   // what of the Chief's new run the office hears first
    QTest::addColumn<int>("counter");     // the counter of the earlier run's first sheet
    QTest::addColumn<int>("fresh");       // sheets of the new run (the earlier run sent four)

    QTest::newRow("its heartbeat") << "heartbeat" << 100 << 4;
    QTest::newRow("its acknowledgement") << "acknowledgement" << 100 << 4;
    QTest::newRow("its score sheet") << "sheet" << 100 << 4;
    QTest::newRow("its start ping, not lost") << "ping" << 100 << 4;
    QTest::newRow("old counter at 0, up to the old last id") << "sheet" << 65533 << 4;
    QTest::newRow("old counter at 18, up to the old last id") << "sheet" << 15 << 4;
    QTest::newRow("old counter at 18, just below the old last id") << "sheet" << 15 << 3;
    QTest::newRow("old counter at 500, just below the old last id") << "sheet" << 497 << 3;
    QTest::newRow("old counter at 40000, up to the old last id") << "sheet" << 39997 << 4;
    QTest::newRow("old counter at 40000, just below the old last id") << "sheet" << 39997 << 3;
    QTest::newRow("old counter at 65500, up to the old last id") << "sheet" << 65497 << 4;
}

// A Chief starts again while the office runs (its start ping lost unless
// the row says otherwise) and counts its packet ids from 1 again: its new
// sheets take the ids of its earlier run's, up to the last one or just
// below it, whatever counter that run had reached. Each is taken and
// acknowledged; none is acknowledged without being in the file.
void TestDuvuvSheetReceipt::restartedChiefWithoutItsStartPing()
{
    QFETCH(QString, first);
    QFETCH(int, counter);
    QFETCH(int, fresh);

    QList<int> ids;
    for (int k = 0; k < 4; ++k) {
        ids << fx->sheet(110 + k, QStringLiteral("Rider%1 Test").arg(k), 1, annaCodes);
        QVERIFY(ids.last() > 0);
    }
    const auto riderSheet = [](int k, int execution) {
        return sheetOf(110 + k, QStringLiteral("Rider%1 Test").arg(k).toUtf8(), {execution});
    };
    FakeChief chief(1);
    QVERIFY(fx->meet(chief));
    chief.setCounter(quint16(counter));
    QList<int> earlier;
    for (int k = 0; k < ids.size(); ++k)
        earlier << chief.sendSheet(riderSheet(k, 300 + k));
    QTRY_VERIFY_WITH_TIMEOUT(allDelivered(chief), 20000);
    QCOMPARE(earlier, QList<int>({1, 2, 3, 4}));
    for (int k = 0; k < ids.size(); ++k)
        QVERIFY(storedAs(fx->office.db, ids.at(k), {300 + k}));

    const int outcomesBefore = chief.outcomes.size();
    chief.restart(first == QLatin1String("ping"));
    if (first == QLatin1String("acknowledgement")) {
        fx->engine->requestWertungen(1, 110);
    } else if (first != QLatin1String("ping")) {
        // The office's heartbeat, which the new run hears without a word.
        fx->engine->netIo()->sendPong();
    }
    QTRY_VERIFY_WITH_TIMEOUT(chief.knowsOffice(), 10000);
    if (first == QLatin1String("heartbeat"))
        chief.sendHeartbeat();
    QList<int> sent;
    for (int k = 0; k < fresh; ++k)
        sent << chief.sendSheet(riderSheet(k, 400 + k));
    QCOMPARE(sent, earlier.mid(0, fresh));
    QTRY_VERIFY_WITH_TIMEOUT(chief.isIdle(), 30000);

    const QList<FakePeer::Outcome> outcomes = chief.outcomes.mid(outcomesBefore);
    QCOMPARE(outcomes.size(), fresh);
    for (int k = 0; k < ids.size(); ++k) {
        const bool inFile = storedAs(fx->office.db, ids.at(k), {k < fresh ? 400 + k : 300 + k});
        QVERIFY(inFile);
        if (k < fresh) {
            QCOMPARE(outcomes.at(k).packetId, sent.at(k));
            QVERIFY(outcomes.at(k).success);
        }
    }
    QVERIFY(fx->prompts->prompts.isEmpty());
}

// The office declined a Chief's sheet (another program held the file) at
// every transmission, and the Chief gave it up. The Chief starts again; its
// new run sends another sheet, then the same sheet again under the same
// packet id, with the same bytes as the one declined: it is delivered,
// stored and acknowledged, not dropped as a copy of the earlier run's.
void TestDuvuvSheetReceipt::declinedThenRestartedChief()
{
    const int emma = fx->sheet(103, QStringLiteral("Emma Nolte"), 1, annaCodes);
    QVERIFY(emma > 0);
    FakeChief chief(1);
    QVERIFY(fx->meet(chief));
    QCOMPARE(chief.sendSheet(sheetOf(101, "Anna Berg", {300, 280})), 1);
    QTRY_VERIFY_WITH_TIMEOUT(allDelivered(chief), 10000);
    const FakeChief::Sheet declined = sheetOf(102, "Berta Kunz", {311});
    {
        LockHolder other(fx->office.db.fileName, LockHolder::Exclusive);
        QVERIFY(other.took());
        QCOMPARE(chief.sendSheet(declined), 2);
        QTRY_VERIFY_WITH_TIMEOUT(chief.isIdle(), 10000);
        // Its last send read (and declined) while the file is still held.
        QVERIFY(fx->readUpToNow(chief));
    }
    QVERIFY(!chiefBelief(chief).value(102, true));
    QCOMPARE(fx->count("wertung", QStringLiteral("WbID = %1").arg(berta)), 0);

    chief.restart(true);
    QTRY_VERIFY_WITH_TIMEOUT(chief.knowsOffice(), 10000);
    const int outcomesBefore = chief.outcomes.size();
    QCOMPARE(chief.sendSheet(sheetOf(103, "Emma Nolte", {312})), 1);
    QCOMPARE(chief.sendSheet(declined), 2);
    QTRY_VERIFY_WITH_TIMEOUT(chief.isIdle(), 10000);
    const QList<FakePeer::Outcome> outcomes = chief.outcomes.mid(outcomesBefore);
    QCOMPARE(outcomes.size(), 2);
    QVERIFY(outcomes.at(0).success);
    QVERIFY(outcomes.at(1).success);
    QVERIFY(storedAs(fx->office.db, emma, {312}));
    QVERIFY(storedAs(fx->office.db, berta, {311}));
    QVERIFY(fx->engine->unstoredSheets().isEmpty());
}

FakeChief::Sheet TestDuvuvSheetReceipt::nineSheet(int k, int execution)
{
    const QByteArray name = k == 1 ? "Anna Berg" : k == 2 ? "Berta Kunz" : "Rider" + QByteArray::number(k) + " Test";
    return sheetOf(100 + k, name, {execution});
}

QList<int> TestDuvuvSheetReceipt::earlierRun(FakeChief& chief, int last, bool toOffice)
{
    QList<int> wbIds{anna, berta};
    for (int k = 3; k <= 9; ++k) {
        wbIds << fx->sheet(100 + k, QString::fromLatin1(nineSheet(k, 0).name), 1, annaCodes);
        if (wbIds.last() <= 0)
            return QList<int>();
    }
    if (!fx->meet(chief))
        return QList<int>();
    const VeltoAddress display(AppAnzeige, 1, 0);
    for (int id = 1; id <= last - 9; ++id) {
        const bool office = toOffice && id >= last - 100;
        const int sent = office ? chief.sendJury("Ober", {{"Ansa", "Schreib"}})
                                : chief.send(QByteArray("\x02\x03\x00\x00\x01", 5), display);
        if (sent != id)
            return QList<int>();
        if (!office && id % 50 == 0)
            QTest::qWait(2);   // no socket buffer overflows
    }
    for (int k = 1; k <= 9; ++k) {
        if (chief.sendSheet(nineSheet(k, 300 + k)) != last - 9 + k)
            return QList<int>();
    }
    if (!QTest::qWaitFor([&] { return chief.isIdle(); }, 60000))
        return QList<int>();
    for (const FakePeer::Outcome& outcome : qAsConst(chief.outcomes)) {
        if (outcome.success != ((toOffice && outcome.packetId >= last - 100) || outcome.packetId > last - 9))
            return QList<int>();
    }
    const SecondConnection reader(fx->office.db.fileName);
    for (int k = 1; k <= 9; ++k) {
        if (reader.executions(wbIds.at(k - 1)) != QList<int>{300 + k})
            return QList<int>();
    }
    return wbIds;
}

QList<int> TestDuvuvSheetReceipt::newRun(FakeChief& chief, const QList<int>& wbIds, bool ping, const QString& first)
{
    QList<int> ids;
    const int outcomesBefore = chief.outcomes.size();
    chief.restart(ping);
    // The office's heartbeat, which the new run hears without a word.
    fx->engine->netIo()->sendPong();
    if (!QTest::qWaitFor([&] { return chief.knowsOffice(); }, 10000))
        return ids;
    if (first == QLatin1String("names"))
        chief.sendJury("Ober", {{"Ansa", "Schreib"}});
    else if (first == QLatin1String("display"))
        chief.send(QByteArray("\x02\x03\x00\x00\x01", 5), VeltoAddress(AppAnzeige, 1, 0));
    for (int k = 1; k <= 9; ++k)
        ids << chief.sendSheet(nineSheet(k, 400 + k));
    if (!QTest::qWaitFor([&] { return chief.isIdle(); }, 30000))
        return QList<int>();
    // Every sheet of the new run was taken; a packet for a display that is
    // not there is given up.
    const QList<FakePeer::Outcome> outcomes = chief.outcomes.mid(outcomesBefore);
    for (const FakePeer::Outcome& outcome : outcomes) {
        if (outcome.success != (first != QLatin1String("display") || outcome.packetId != 1))
            return QList<int>();
    }
    const SecondConnection reader(fx->office.db.fileName);
    for (int k = 1; k <= 9; ++k) {
        if (reader.executions(wbIds.at(k - 1)) != QList<int>{400 + k})
            return QList<int>();
    }
    return outcomes.size() == ids.size() + (first == QLatin1String("sheet") ? 0 : 1) ? ids : QList<int>();
}

void TestDuvuvSheetReceipt::chiefStartedAgain_data()
{
    QTest::addColumn<int>("earlierLast");   // the earlier run's last packet id
    QTest::addColumn<bool>("toOffice");     // its packets before its sheets went to the office, else to a display
    QTest::addColumn<bool>("ping");         // the new run's start ping reaches the office
    QTest::addColumn<QString>("first");     // the new run's first packet: "sheet", "names", "display"

    for (const int last : {9, 18, 30, 100, 500}) {
        for (const bool toOffice : {true, false}) {
            if (last == 9 && !toOffice)
                continue;   // it sent nothing before its sheets
            for (const bool ping : {false, true}) {
                for (const char* first : {"sheet", "names", "display"}) {
                    QTest::addRow("earlier run up to %d, %s, ping %s, first %s", last,
                                  toOffice ? "all to the office" : "others to a display", ping ? "sent" : "lost",
                                  first)
                        << last << toOffice << ping << QString::fromLatin1(first);
                }
            }
        }
    }
}

// A Chief sent sheets 101 to 109 as its last packets, the office stored
// them, and the Chief dies and starts again at once, without a shutdown: its
// ids count from 1 again, the same sheets changed come under ids its
// earlier run sent them under later, and the office's table of the earlier
// run's packets holds them or no longer does. Every new sheet is stored, read
// so by another program, and acknowledged, whether the start ping comes or
// not and whatever the new run sends first.
void TestDuvuvSheetReceipt::chiefStartedAgain()
{
    QFETCH(int, earlierLast);
    QFETCH(bool, toOffice);
    QFETCH(bool, ping);
    QFETCH(QString, first);

    FakeChief chief(1);
    const QList<int> wbIds = earlierRun(chief, earlierLast, toOffice);
    QCOMPARE(wbIds.size(), 9);

    const QList<int> ids = newRun(chief, wbIds, ping, first);
    QCOMPARE(ids.size(), 9);
    QCOMPARE(ids.first(), first == QLatin1String("sheet") ? 1 : 2);
    QVERIFY(fx->engine->unstoredSheets().isEmpty());
    QVERIFY(fx->prompts->prompts.isEmpty());
}

void TestDuvuvSheetReceipt::earlierRunsCopyArrivesLate_data()
{
    QTest::addColumn<int>("earlierLast");   // the earlier run's last packet id
    QTest::addColumn<bool>("ping");         // the new run's start ping reaches the office
    QTest::addColumn<int>("newLast");       // the new run's last id when the copy comes
    QTest::addColumn<int>("behind");        // ids between the copy's and the new run's last

    for (const int last : {18, 500}) {
        for (const bool ping : {false, true}) {
            QTest::addRow("earlier run up to %d, ping %s, 1 behind", last, ping ? "sent" : "lost")
                << last << ping << 9 << 1;
            QTest::addRow("earlier run up to %d, ping %s, 6 behind", last, ping ? "sent" : "lost")
                << last << ping << 9 << 6;
            QTest::addRow("earlier run up to %d, ping %s, 64 behind", last, ping ? "sent" : "lost")
                << last << ping << 70 << 64;
        }
    }
}

// After the restart of the Chief and its new run's sheets, a datagram of
// the earlier run held back on the way arrives: sheet 103 as the earlier run
// sent it (and the office stored it then), under an id behind the new run's
// last one. It is neither stored over the new run's copy, read so by
// another program, nor acknowledged, and the Chief's next sheet is stored
// and acknowledged as ever.
void TestDuvuvSheetReceipt::earlierRunsCopyArrivesLate()
{
    QFETCH(int, earlierLast);
    QFETCH(bool, ping);
    QFETCH(int, newLast);
    QFETCH(int, behind);

    FakeChief chief(1);
    const QList<int> wbIds = earlierRun(chief, earlierLast, true);
    QCOMPARE(wbIds.size(), 9);
    QByteArray earlierCopy;
    for (const Heard& written : FakePeer::select(chief.written, chief.hostName(), PacketData)) {
        if (int(written.header().packetId) == earlierLast - 6)
            earlierCopy = written.bytes;
    }
    QCOMPARE(sheetInPacket(chief, earlierLast - 6), 103);

    QCOMPARE(newRun(chief, wbIds, ping, QStringLiteral("sheet")).size(), 9);
    const int outcomesBefore = chief.outcomes.size();
    for (int id = 10; id <= newLast; ++id)
        QCOMPARE(chief.sendJury("Ober", {{"Ansa", "Schreib"}}), id);
    QTRY_VERIFY_WITH_TIMEOUT(chief.isIdle(), 20000);
    for (const FakePeer::Outcome& outcome : chief.outcomes.mid(outcomesBefore))
        QVERIFY(outcome.success);

    const SecondConnection reader(fx->office.db.fileName);
    QSignalSpy present(fx->engine.get(), &DuvuvNetEngine::wertungPresent);
    watchAcks(reader, present);
    TestHeader late = TestDatagram::readHeader(earlierCopy);
    late.packetId = quint32(newLast - behind);
    late.checksumGiven = false;
    RawStation wire;
    QVERIFY(wire.send(TestDatagram::write(late, TestDatagram::payload(earlierCopy))));
    // Another sheet of the new run after it: the Chief's run goes on.
    const int next = chief.sendSheet(nineSheet(5, 505));
    QCOMPARE(next, newLast + 1);
    QTRY_VERIFY_WITH_TIMEOUT(chief.isIdle(), 10000);
    QCOMPARE(chief.outcomes.last().packetId, next);
    QVERIFY(chief.outcomes.last().success);

    QCOMPARE(reader.executions(wbIds.at(2)), QList<int>{403});
    QCOMPARE(reader.executions(wbIds.at(4)), QList<int>{505});
    QVERIFY(acksOf(newLast - behind).isEmpty());
    QCOMPARE(acksOf(next).size(), 1);
    QCOMPARE(present.count(), 1);
    QVERIFY(fx->engine->unstoredSheets().isEmpty());
}

void TestDuvuvSheetReceipt::copiesOverTwoPaths_data()
{
    QTest::addColumn<int>("distance");      // the Chief's datagrams between a datagram and its late copy
    QTest::addColumn<bool>("heldBack");     // only the first transmission of version 1, late; else every datagram twice

    QTest::newRow("60 datagrams apart") << 60 << false;
    QTest::newRow("70 datagrams apart") << 70 << false;
    QTest::newRow("80 datagrams apart") << 80 << false;
    QTest::newRow("300 datagrams apart") << 300 << false;
    QTest::newRow("the first transmission held back 73 datagrams") << 73 << true;
}

// The Chief sends sheet 101, then changes one deduction and sends it again;
// every datagram of the Chief comes a second time long after the first (over
// a second path), or the first transmission of the first version comes
// only after the second version was stored. The file keeps the version the
// Chief sent last, and each version was delivered once.
void TestDuvuvSheetReceipt::copiesOverTwoPaths()
{
    QFETCH(int, distance);
    QFETCH(bool, heldBack);

    FakeChief chief(1);
    QVERIFY(fx->meet(chief));
    // The Chief's first data packet is the first version.
    auto path = std::make_shared<SecondPath>(chief.hostName(), distance, heldBack ? 1 : 0);
    ackWatch->incoming = path;
    QSignalSpy deliveries(fx->engine->netIo(), &VeltoNetIo::dataReceived);
    auto heartbeats = [&](int count) {
        for (int i = 0; i < count; ++i) {
            chief.sendHeartbeat();
            if (i % 50 == 49)
                QTest::qWait(2);   // no socket buffer overflows
        }
    };

    const int first = chief.sendSheet(sheetOf(101, "Anna Berg", {310, 290}));
    QCOMPARE(first, 1);
    QVERIFY(fx->delivered(chief, first));
    QVERIFY(storedAs(fx->office.db, anna, {310, 290}));
    heartbeats(10);
    const int second = chief.sendSheet(sheetOf(101, "Anna Berg", {310, 280}));
    QVERIFY(fx->delivered(chief, second));
    QVERIFY(storedAs(fx->office.db, anna, {310, 280}));
    heartbeats(distance + 10);
    QTRY_COMPARE(path->underway(PacketData), 0);
    QVERIFY(runQueued() > 0);   // whatever the late copies would start

    QVERIFY(storedAs(fx->office.db, anna, {310, 280}));
    QCOMPARE(deliveries.count(), 2);
    QVERIFY(allDelivered(chief));
    QVERIFY(fx->prompts->prompts.isEmpty());
}

void TestDuvuvSheetReceipt::givenUpVersionArrivesLate_data()
{
    QTest::addColumn<bool>("held");     // another program holds the file: the office declines each transmission
    QTest::addColumn<int>("givenUp");   // the id of the first version's packet
    QTest::addColumn<int>("behind");    // the Chief's ids between it and its last one

    QTest::newRow("declined while the file is held") << true << 1 << 1;
    QTest::newRow("lost, id 5, 1 behind") << false << 5 << 1;
    QTest::newRow("lost, id 5, 9 behind") << false << 5 << 9;
    QTest::newRow("lost, id 10, 10 behind") << false << 10 << 10;
    QTest::newRow("lost, id 500, 5 behind") << false << 500 << 5;
}

// The Chief gives sheet 101's first version up after its transmissions:
// another program holds the file and the office declines each one the
// Chief's resends bring, or none reaches the office. Then (the file free
// again) the Chief sends a corrected version, which is stored, and sheets of
// 102; only then does the first transmission of the first version arrive,
// over a slower path. It is old, whatever its id: the file, read by another
// program, keeps the version the Chief sent last, the Chief counts that one
// acknowledged, and nothing more is delivered.
void TestDuvuvSheetReceipt::givenUpVersionArrivesLate()
{
    QFETCH(bool, held);
    QFETCH(int, givenUp);
    QFETCH(int, behind);

    FakeChief chief(1);
    QVERIFY(fx->meet(chief));
    auto path = std::make_shared<SecondPath>(chief.hostName(), behind + 30, quint32(givenUp));
    ackWatch->incoming = path;
    QSignalSpy deliveries(fx->engine->netIo(), &VeltoNetIo::dataReceived);
    const SecondConnection reader(fx->office.db.fileName);
    const auto bertaSheet = [](int id) { return sheetOf(102, "Berta Kunz", {200 + id % 100}); };

    // Up to two sheets of 102 before it: the first ids of the Chief's run, or
    // after 497 packets for other stations.
    const int first = qMax(1, givenUp - 2);
    chief.setLastPacketId(quint32(first - 1));
    for (int id = first; id < givenUp; ++id)
        QCOMPARE(receive(chief, bertaSheet(id)), id);

    std::unique_ptr<LockHolder> other;
    if (held) {
        other = std::make_unique<LockHolder>(fx->office.db.fileName, LockHolder::Exclusive);
        QVERIFY(other->took());
    } else {
        chief.setLossRule(FakePeer::Outgoing, [givenUp](const FakePeer::Subject& subject) {
            return subject.kind == PacketData && subject.packetId == quint32(givenUp) && subject.number > 1;
        });
    }
    const int deliveredBefore = deliveries.count();
    QCOMPARE(chief.sendSheet(sheetOf(101, "Anna Berg", {310, 290})), givenUp);
    QTRY_VERIFY_WITH_TIMEOUT(chief.isIdle(), 10000);
    QCOMPARE(chief.outcomes.last().packetId, givenUp);
    QVERIFY(!chief.outcomes.last().success);
    // Its resends when declined; the first transmission is on its way.
    QCOMPARE(deliveries.count() - deliveredBefore, held ? 10 : 0);
    other.reset();

    const int second = chief.sendSheet(sheetOf(101, "Anna Berg", {310, 280}));
    QCOMPARE(second, givenUp + 1);
    for (int id = second + 1; id <= givenUp + behind; ++id)
        QCOMPARE(chief.sendSheet(bertaSheet(id)), id);
    QTRY_VERIFY_WITH_TIMEOUT(chief.isIdle(), 20000);
    for (const FakePeer::Outcome& outcome : qAsConst(chief.outcomes))
        QCOMPARE(outcome.success, outcome.packetId != givenUp);
    QCOMPARE(reader.executions(anna), (QList<int>{310, 280}));
    const int delivered = deliveries.count();
    QCOMPARE(path->underway(PacketData), 1);
    for (int i = 0; i < behind + 40; ++i)
        chief.sendHeartbeat();
    QTRY_COMPARE(path->underway(PacketData), 0);
    QVERIFY(runQueued() > 0);   // whatever the late copy would start

    QCOMPARE(reader.executions(anna), (QList<int>{310, 280}));
    if (behind > 1)
        QCOMPARE(reader.executions(berta), QList<int>{200 + (givenUp + behind) % 100});
    QCOMPARE(deliveries.count(), delivered);
    QVERIFY(fx->engine->unstoredSheets().isEmpty());
}

void TestDuvuvSheetReceipt::lateFirstCopyThenGivenUpCopy_data()
{
    QTest::addColumn<QString>("copy");   // the late copy of id 1: "" none, "office" jury names, "display"
    QTest::addColumn<int>("behind");     // the Chief's ids between the given-up copy and its last one
    QTest::addColumn<int>("givenUp");    // the id of the given-up copy

    for (const char* copy : {"", "office", "display"}) {
        for (const int behind : {1, 6, 9}) {
            QTest::addRow("copy of id 1: %s, %d behind", *copy ? copy : "none", behind)
                << QString::fromLatin1(copy) << behind << 5;
        }
    }
    // The given-up copy is the run's id 2, the packet right after its first.
    for (const char* copy : {"office", "display"}) {
        for (const int behind : {1, 9}) {
            QTest::addRow("copy of id 1: %s, given-up id 2, %d behind", copy, behind)
                << QString::fromLatin1(copy) << behind << 2;
        }
    }
}

// The Chief's id 1 goes to the office (its juries' names) or to a display,
// the ids before the given-up one are sheets of 102, and the given-up one
// is sheet 101's first copy: its first transmission is held back on a
// slower path, every other one lost, and the Chief gives it up; it sends
// the sheet's second copy and more sheets of 102, all stored and
// acknowledged. Then a copy of the id-1 datagram comes
// late, then the held-back first copy of 101. Neither is taken for a new run
// of the Chief: the file, read by another program, keeps the second copy,
// the first is neither delivered nor acknowledged, and the Chief's next
// sheet is stored as ever.
void TestDuvuvSheetReceipt::lateFirstCopyThenGivenUpCopy()
{
    QFETCH(QString, copy);
    QFETCH(int, behind);
    QFETCH(int, givenUp);

    FakeChief chief(1);
    QVERIFY(fx->meet(chief));
    auto path = std::make_shared<SecondPath>(chief.hostName(), behind + 40, quint32(givenUp));
    ackWatch->incoming = path;
    VeltoNetIo* io = fx->engine->netIo();
    QSignalSpy deliveries(io, &VeltoNetIo::dataReceived);
    QSignalSpy startedAgain(io, &VeltoNetIo::appStartedAgain);
    const SecondConnection reader(fx->office.db.fileName);
    const auto bertaSheet = [](int id) { return sheetOf(102, "Berta Kunz", {200 + id}); };

    if (copy == QLatin1String("display"))
        QCOMPARE(chief.send(QByteArray("\x02\x03\x00\x00\x01", 5), VeltoAddress(AppAnzeige, 1, 0)), 1);
    else
        QCOMPARE(chief.sendJury("Ober", {{"Ansa", "Schreib"}}), 1);
    for (int id = 2; id < givenUp; ++id)
        QCOMPARE(chief.sendSheet(bertaSheet(id)), id);
    QTRY_VERIFY_WITH_TIMEOUT(chief.isIdle(), 10000);
    chief.setLossRule(FakePeer::Outgoing, [givenUp](const FakePeer::Subject& subject) {
        return subject.kind == PacketData && subject.packetId == quint32(givenUp) && subject.number > 1;
    });
    QCOMPARE(chief.sendSheet(sheetOf(101, "Anna Berg", {310})), givenUp);
    QTRY_VERIFY_WITH_TIMEOUT(chief.isIdle(), 10000);
    QVERIFY(!chief.outcomes.last().success);
    QCOMPARE(chief.sendSheet(sheetOf(101, "Anna Berg", {320})), givenUp + 1);
    for (int id = givenUp + 2; id <= givenUp + behind; ++id)
        QCOMPARE(chief.sendSheet(bertaSheet(id)), id);
    QTRY_VERIFY_WITH_TIMEOUT(chief.isIdle(), 20000);
    for (const FakePeer::Outcome& outcome : qAsConst(chief.outcomes)) {
        if (outcome.packetId != 1 || copy != QLatin1String("display"))
            QCOMPARE(outcome.success, outcome.packetId != givenUp);
    }
    QCOMPARE(reader.executions(anna), QList<int>{320});
    const int delivered = deliveries.count();

    QSignalSpy present(fx->engine.get(), &DuvuvNetEngine::wertungPresent);
    watchAcks(reader, present);
    if (!copy.isEmpty()) {
        QByteArray first;
        for (const Heard& written : FakePeer::select(chief.written, chief.hostName(), PacketData)) {
            if (first.isEmpty() && written.header().packetId == 1)
                first = written.bytes;
        }
        RawStation wire;
        QVERIFY(wire.send(first));
    }
    QCOMPARE(path->underway(PacketData), 1);
    for (int i = 0; i < behind + 50; ++i)
        chief.sendHeartbeat();
    QTRY_COMPARE(path->underway(PacketData), 0);
    QVERIFY(runQueued() > 0);   // whatever the late copies would start

    QCOMPARE(reader.executions(anna), QList<int>{320});
    QCOMPARE(deliveries.count(), delivered);
    QCOMPARE(startedAgain.count(), 0);
    QVERIFY(acksOf(givenUp).isEmpty());
    const int next = chief.sendSheet(sheetOf(101, "Anna Berg", {330}));
    QCOMPARE(next, givenUp + behind + 1);
    QTRY_VERIFY_WITH_TIMEOUT(chief.isIdle(), 10000);
    QVERIFY(chief.outcomes.last().success);
    QCOMPARE(reader.executions(anna), QList<int>{330});
    QVERIFY(fx->engine->unstoredSheets().isEmpty());
}

void TestDuvuvSheetReceipt::givenUpFirstCopyArrivesLate_data()
{
    QTest::addColumn<bool>("taken");   // the office took a transmission of it (every acknowledgement lost)
    QTest::addColumn<int>("lastId");   // the Chief's last id when the held-back first transmission comes

    for (const bool taken : {true, false}) {
        for (const int last : {5, 20})
            QTest::addRow("%s, at %d", taken ? "taken" : "never taken", last) << taken << last;
    }
}

// The Chief's id 1 is sheet 101's first copy: its first transmission is held
// back on a slower path, and every other one is lost or (taken by the office)
// its acknowledgement is; the Chief gives it up. Id 2 is the sheet's second
// copy, stored; the Chief goes on to its last id. Then the held-back first
// transmission arrives, announced by no start ping: the office takes it for
// no new run of the Chief, the file, read by another program, keeps the
// second copy, and nothing more is delivered or acknowledged under id 1.
void TestDuvuvSheetReceipt::givenUpFirstCopyArrivesLate()
{
    QFETCH(bool, taken);
    QFETCH(int, lastId);

    FakeChief chief(1);
    QVERIFY(fx->meet(chief));
    auto path = std::make_shared<SecondPath>(chief.hostName(), 80, 1);
    ackWatch->incoming = path;
    VeltoNetIo* io = fx->engine->netIo();
    QSignalSpy startedAgain(io, &VeltoNetIo::appStartedAgain);
    const SecondConnection reader(fx->office.db.fileName);
    if (taken) {
        chief.setLossRule(FakePeer::Incoming, [](const FakePeer::Subject& subject) {
            return subject.kind == PacketAck && subject.packetId == 1;
        });
    } else {
        chief.setLossRule(FakePeer::Outgoing, [](const FakePeer::Subject& subject) {
            return subject.kind == PacketData && subject.packetId == 1 && subject.number > 1;
        });
    }
    QCOMPARE(chief.sendSheet(sheetOf(101, "Anna Berg", {310})), 1);
    QTRY_VERIFY_WITH_TIMEOUT(chief.isIdle(), 10000);
    QVERIFY(!chief.outcomes.last().success);
    QCOMPARE(reader.executions(anna), taken ? QList<int>{310} : QList<int>());
    QCOMPARE(chief.sendSheet(sheetOf(101, "Anna Berg", {320})), 2);
    for (int id = 3; id <= lastId; ++id)
        QCOMPARE(chief.sendSheet(sheetOf(102, "Berta Kunz", {200 + id})), id);
    QTRY_VERIFY_WITH_TIMEOUT(chief.isIdle(), 20000);
    QCOMPARE(reader.executions(anna), QList<int>{320});

    QSignalSpy deliveries(io, &VeltoNetIo::dataReceived);
    QSignalSpy present(fx->engine.get(), &DuvuvNetEngine::wertungPresent);
    watchAcks(reader, present);
    QCOMPARE(path->underway(PacketData), 1);
    for (int i = 0; i < 90; ++i)
        chief.sendHeartbeat();
    QTRY_COMPARE(path->underway(PacketData), 0);
    QVERIFY(runQueued() > 0);   // whatever the late copy would start

    QCOMPARE(reader.executions(anna), QList<int>{320});
    QCOMPARE(deliveries.count(), 0);
    QVERIFY(acksOf(1).isEmpty());
    QCOMPARE(startedAgain.count(), 0);
    QCOMPARE(present.count(), 0);
}

void TestDuvuvSheetReceipt::restartedChiefGoesBackToAnEarlierVersion_data()
{
    QTest::addColumn<int>("earlier");   // the earlier run's packets: sheet 101 twice, then jury names
    QTest::addColumn<bool>("ping");     // the new run's start ping reaches the office
    QTest::addColumn<bool>("older");    // the new run's first packet is 101's first version, else a new sheet

    for (const int earlier : {5, 30, 100}) {
        for (const bool ping : {true, false}) {
            for (const bool older : {false, true}) {
                QTest::addRow("earlier run of %d, ping %s, %s", earlier, ping ? "sent" : "lost",
                              older ? "an earlier version" : "a new sheet")
                    << earlier << ping << older;
            }
        }
    }
}

// The Chief sends sheet 101's first version (id 1) and its second (id 2),
// both stored, then its juries' names up to its last id; it dies without a
// shutdown and starts again, its start ping heard or lost, and its first
// packet is sheet 102 (never sent before) or 101's first version once more
// (the Chief went back to it). Out of order, as a new run's first packet,
// the earlier version is declined as older than the copy taken; its next
// transmission, in order, is the new run's own: stored, read so by another
// program, and acknowledged.
void TestDuvuvSheetReceipt::restartedChiefGoesBackToAnEarlierVersion()
{
    QFETCH(int, earlier);
    QFETCH(bool, ping);
    QFETCH(bool, older);

    FakeChief chief(1);
    QVERIFY(fx->meet(chief));
    const SecondConnection reader(fx->office.db.fileName);
    QCOMPARE(chief.sendSheet(sheetOf(101, "Anna Berg", {310})), 1);
    QCOMPARE(chief.sendSheet(sheetOf(101, "Anna Berg", {320})), 2);
    for (int id = 3; id <= earlier; ++id)
        QCOMPARE(chief.sendJury("Ober", {{"Ansa", "Schreib"}}), id);
    QTRY_VERIFY_WITH_TIMEOUT(allDelivered(chief), 30000);
    QCOMPARE(reader.executions(anna), QList<int>{320});

    const int outcomesBefore = chief.outcomes.size();
    chief.restart(ping);
    // The office's heartbeat, which the new run hears without a word.
    fx->engine->netIo()->sendPong();
    QTRY_VERIFY_WITH_TIMEOUT(chief.knowsOffice(), 10000);
    const FakeChief::Sheet first = older ? sheetOf(101, "Anna Berg", {310}) : sheetOf(102, "Berta Kunz", {250});
    QCOMPARE(chief.sendSheet(first), 1);
    QTRY_VERIFY_WITH_TIMEOUT(chief.isIdle(), 10000);
    QCOMPARE(chief.outcomes.size(), outcomesBefore + 1);
    QVERIFY(chief.outcomes.last().success);
    QCOMPARE(reader.executions(older ? anna : berta), QList<int>{older ? 310 : 250});
    QVERIFY(fx->engine->unstoredSheets().isEmpty());
    QVERIFY(fx->prompts->prompts.isEmpty());
}

// The Chief's last sheet went out at counter 65300 and its acknowledgement
// was lost; 300 heartbeats carry the counter past its wrap, the Chief pings,
// and then sends the sheet once more: an ordinary resend, acknowledged and
// neither delivered nor stored again.
void TestDuvuvSheetReceipt::counterWrapBetweenSheetAndPing()
{
    FakeChief chief(1);
    QVERIFY(fx->meet(chief));
    chief.setLossRule(FakePeer::Incoming, [](const FakePeer::Subject& subject) {
        return subject.kind == PacketAck && subject.number == 1;
    });
    QSignalSpy deliveries(fx->engine->netIo(), &VeltoNetIo::dataReceived);
    QSignalSpy changed(&fx->office.db, &WertungListeDB::signalWertungChanged);

    chief.setCounter(65300);
    const int packet = chief.sendSheet(sheetOf(101, "Anna Berg", {310, 290}));
    // Its acknowledgement lost, the Chief sends the sheet again only after
    // the heartbeats and the ping, however long they take.
    chief.holdResends(true);
    for (int i = 0; i < 300; ++i) {
        chief.sendHeartbeat();
        if (i % 50 == 49)
            QTest::qWait(2);   // no socket buffer overflows
    }
    chief.ping();
    chief.holdResends(false);
    QVERIFY(chief.nextCounter() < 65300);
    QVERIFY(fx->delivered(chief, packet));

    const QList<Heard> sent = FakePeer::select(chief.written, chief.hostName(), PacketData);
    QCOMPARE(sent.size(), 2);
    QCOMPARE(int(sent.first().header().counter), 65300);
    QVERIFY(sent.last().header().counter < 1000);
    QVERIFY(storedAs(fx->office.db, anna, {310, 290}));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(deliveries.count(), 1);
    QVERIFY(allDelivered(chief));
}

void TestDuvuvSheetReceipt::requestsForSheets()
{
    FakeChief chief(2, "CHIEF-2");
    QVERIFY(fx->meet(chief));
    fx->engine->requestWertungen(2);
    fx->engine->requestWertungen(2, 205);
    QTRY_COMPARE(chief.requestedSheets(), QList<int>({0, 205}));
}

void TestDuvuvSheetReceipt::faultyChiefStoresEachSheetOnce()
{
    QList<int> sheets;
    for (int k = 0; k < 8; ++k) {
        const int id = fx->sheet(110 + k, QStringLiteral("Rider%1 Test").arg(k), 1, annaCodes);
        QVERIFY(id > 0);
        sheets << id;
    }
    FakeChief chief(1, "CHIEF", 20240504);
    QVERIFY(fx->meet(chief));
    chief.injectFaults(25, 25, 25);
    QSignalSpy present(fx->engine.get(), &DuvuvNetEngine::wertungPresent);

    // Every sheet twice, as after a request for all sheets, in mixed order.
    QList<int> packets;
    for (int round = 0; round < 2; ++round) {
        for (int k = 0; k < sheets.size(); ++k) {
            const int which = round == 0 ? k : sheets.size() - 1 - k;
            packets << chief.sendSheet(sheetOf(110 + which, QStringLiteral("Rider%1 Test").arg(which).toUtf8(),
                                               {300 + which, 280}));
        }
    }
    QVERIFY(fx->delivered(chief, packets.last()));
    for (const FakePeer::Outcome& outcome : qAsConst(chief.outcomes))
        QVERIFY(outcome.success);
    QTRY_COMPARE(chief.outcomes.size(), packets.size());

    QList<int> announced;
    for (const QList<QVariant>& args : qAsConst(present))
        announced << args.at(0).toInt();
    std::sort(announced.begin(), announced.end());
    QCOMPARE(announced, sheets);
    for (int k = 0; k < sheets.size(); ++k) {
        QCOMPARE(fx->count("wertung", QStringLiteral("WbID = %1").arg(sheets.at(k))), 2);
        QCOMPARE(fx->count("wertung", QStringLiteral("WbID = %1 AND AbzugAusf = %2").arg(sheets.at(k)).arg(300 + k)),
                 1);
    }
    QVERIFY(fx->prompts->prompts.isEmpty());
}

void TestDuvuvSheetReceipt::acknowledgedWhenStoreStepEnded_data()
{
    QTest::addColumn<int>("startNr");
    QTest::addColumn<bool>("storedBefore");   // the same sheet was received before
    QTest::addColumn<bool>("writeLocked");    // another program holds the file's write lock
    QTest::addColumn<int>("rowsAtAck");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("message");     // the status line afterwards; empty: unchanged
    QTest::addColumn<bool>("refusedAtAck");   // the store was refused for the lock

    QTest::newRow("new sheet") << 101 << false << false << 2 << true
                               << QStringLiteral("Wertungsbogen 101 vom Chief erhalten") << false;
    QTest::newRow("identical sheet") << 101 << true << false << 2 << false
                                     << QStringLiteral("Wertungsbogen 101 identisch zum Chief") << false;
    QTest::newRow("unknown start number") << 150 << false << false << 0 << false << QString() << false;
    QTest::newRow("locked file: never") << 101 << false << true << 0 << false << QString() << true;
}

// The Chief stops sending a sheet once it is acknowledged: the
// acknowledgement leaves when the store step has ended with the sheet in
// the file (or with nothing to store), and before the status line and
// wertungPresent. A sheet the file refused is never acknowledged.
void TestDuvuvSheetReceipt::acknowledgedWhenStoreStepEnded()
{
    QFETCH(int, startNr);
    QFETCH(bool, storedBefore);
    QFETCH(bool, writeLocked);
    QFETCH(int, rowsAtAck);
    QFETCH(bool, stored);
    QFETCH(QString, message);
    QFETCH(bool, refusedAtAck);

    FakeChief chief(1);
    QVERIFY(fx->meet(chief));
    const FakeChief::Sheet sheet = sheetOf(startNr, "Anna Berg", {310, 290});
    if (storedBefore)
        QVERIFY(receive(chief, sheet) > 0);
    const SecondConnection reader(fx->office.db.fileName);
    QCOMPARE(reader.judgements(anna), storedBefore ? 2 : 0);
    const QByteArray fileBefore = fx->fileBytes();
    const QString messageBefore = fx->engine->currentMessage();
    fx->office.db.lastError.clear();
    QSignalSpy present(fx->engine.get(), &DuvuvNetEngine::wertungPresent);
    watchAcks(reader, present);

    int packet = -1;
    {
        std::unique_ptr<LockHolder> writer;
        if (writeLocked) {
            writer = std::make_unique<LockHolder>(fx->office.db.fileName, LockHolder::Reserved);
            QVERIFY(writer->took());
        }
        packet = chief.sendSheet(sheet);
        if (refusedAtAck) {
            // Given up by the Chief while the lock is held.
            QTRY_VERIFY_WITH_TIMEOUT(chiefBelief(chief).contains(startNr), 10000);
            QVERIFY(!chiefBelief(chief).value(startNr));
        } else {
            QVERIFY(fx->delivered(chief, packet));
        }
    }
    ackWatch->onAck = nullptr;

    const QList<AtAck> acks = acksOf(packet);
    QCOMPARE(acks.isEmpty(), refusedAtAck);
    for (const AtAck& at : acks) {
        QCOMPARE(at.rows, rowsAtAck);
        QVERIFY(!at.inTransaction);
        QCOMPARE(at.announced, 0);
        QCOMPARE(at.message, messageBefore);
    }
    QCOMPARE(present.count(), stored ? 1 : 0);
    if (!refusedAtAck)
        QCOMPARE(fx->engine->currentMessage(), message.isEmpty() ? messageBefore : message);
    QCOMPARE(reader.judgements(anna), rowsAtAck);
    if (!stored)
        QVERIFY(fx->fileBytes() == fileBefore);
    QVERIFY(!fx->office.db.inTransaction());
}

void TestDuvuvSheetReceipt::slowReceiverDoesNotDelayAcknowledgement_data()
{
    QTest::addColumn<bool>("box");   // the receiver runs a box; else it blocks the thread

    QTest::newRow("blocks the thread for 3 s") << false;
    QTest::newRow("shows a box for 3 s") << true;
}

// A receiver of wertungPresent that takes its time (a printout, a box about
// a record) does not keep the Chief resending: the sheet was acknowledged
// before it was announced.
void TestDuvuvSheetReceipt::slowReceiverDoesNotDelayAcknowledgement()
{
    QFETCH(bool, box);

    FakeChief chief(1);
    QVERIFY(fx->meet(chief));
    const SecondConnection reader(fx->office.db.fileName);
    QSignalSpy present(fx->engine.get(), &DuvuvNetEngine::wertungPresent);
    watchAcks(reader, present);
    qint64 receiverFrom = 0;
    qint64 receiverTo = 0;
    connect(fx->engine.get(), &DuvuvNetEngine::wertungPresent, this, [&] {
        receiverFrom = monotonicMs();
        if (box)
            QTest::qWait(3000);
        else
            QThread::msleep(3000);
        receiverTo = monotonicMs();
    });

    const int packet = chief.sendSheet(sheetOf(101, "Anna Berg", {310, 290}));
    QVERIFY(fx->delivered(chief, packet));
    QTRY_VERIFY_WITH_TIMEOUT(receiverTo != 0, 10000);
    ackWatch->onAck = nullptr;

    const QList<AtAck> acks = acksOf(packet);
    QVERIFY(!acks.isEmpty());
    QVERIFY(acks.first().atMs <= receiverFrom);
    QCOMPARE(acks.first().rows, 2);
    QCOMPARE(chief.outcomes.size(), 1);
    QVERIFY(chief.outcomes.first().success);
    if (box) {
        // The Chief had its acknowledgement while the box was open, longer
        // than it would have sent the packet.
        QVERIFY(chief.outcomes.first().atMs < receiverTo);
    }
    QCOMPARE(present.count(), 1);
}

void TestDuvuvSheetReceipt::resendOfHeldSheet_data()
{
    QTest::addColumn<bool>("duringStore");   // else after the first acknowledgement, which the Chief misses

    QTest::newRow("arriving while it is stored") << true;
    QTest::newRow("arriving after its acknowledgement") << false;
}

// A resend of the sheet is a repeat: acknowledged (never before the sheet
// is in the file) and not stored again.
void TestDuvuvSheetReceipt::resendOfHeldSheet()
{
    QFETCH(bool, duringStore);

    FakeChief chief(1);
    QVERIFY(fx->meet(chief));
    if (!duringStore) {
        chief.setLossRule(FakePeer::Incoming,
                          [](const FakePeer::Subject& subject) { return subject.kind == PacketAck && subject.number == 1; });
    }
    const SecondConnection reader(fx->office.db.fileName);
    QSignalSpy present(fx->engine.get(), &DuvuvNetEngine::wertungPresent);
    QSignalSpy changed(&fx->office.db, &WertungListeDB::signalWertungChanged);
    watchAcks(reader, present);

    int packet = -1;
    qint64 resentAt = 0;
    {
        // The store waits for another program's write lock, which goes
        // once the Chief's resend has arrived (well within the busy time).
        std::unique_ptr<LockHolder> writer;
        if (duringStore) {
            writer = std::make_unique<LockHolder>(fx->office.db.fileName, LockHolder::Reserved);
            QVERIFY(writer->took());
        }
        packet = chief.sendSheet(sheetOf(101, "Anna Berg", {310, 290}));
        std::thread resender;
        if (duringStore) {
            const QByteArray resend = resendOf(chief, packet);
            QVERIFY(!resend.isEmpty());
            // Sent behind the packet, which the office reads first; the lock
            // goes right after, well within the office's busy wait.
            resender = std::thread([resend, &resentAt, &writer] {
                {
                    QUdpSocket socket;
                    if (socket.writeDatagram(resend, veltoLoopbackBroadcast, VeltoNet::port) == resend.size())
                        resentAt = monotonicMs();
                }
                writer->release();
            });
        }
        const bool delivered = fx->delivered(chief, packet);
        if (resender.joinable())
            resender.join();
        QVERIFY(delivered);
    }
    QTRY_VERIFY(acksOf(packet).size() >= 2);
    QVERIFY(runQueued() > 0);
    ackWatch->onAck = nullptr;

    const QList<AtAck> acks = acksOf(packet);
    if (duringStore) {
        QVERIFY(resentAt != 0);
        QVERIFY(resentAt < acks.first().atMs);
    }
    for (const AtAck& at : acks) {
        QCOMPARE(at.rows, 2);
        QVERIFY(!at.inTransaction);
    }
    QCOMPARE(present.count(), 1);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(fx->count("wertung"), 2);
    QVERIFY(chief.outcomes.first().success);
    QVERIFY(reportedCounts(*fx->engine->netIo(), chief.address()).duplicates >= 1);
}

void TestDuvuvSheetReceipt::otherMessagesAcknowledgedOnArrival_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("ackedOnArrival");

    QTest::newRow("score sheet") << "sheet" << false;
    QTest::newRow("jury names") << "jury" << true;
    QTest::newRow("clock start") << "clock" << true;
    QTest::newRow("traffic light") << "ampel" << true;
}

// Only a score sheet waits for its store; the Chief's other messages are
// acknowledged before they are handed on (the transport shows the delay of
// a packet only while it hands it on).
void TestDuvuvSheetReceipt::otherMessagesAcknowledgedOnArrival()
{
    QFETCH(QString, message);
    QFETCH(bool, ackedOnArrival);

    FakeChief chief(1);
    QVERIFY(fx->meet(chief));
    chief.setDelay(777);
    const SecondConnection reader(fx->office.db.fileName);
    QSignalSpy present(fx->engine.get(), &DuvuvNetEngine::wertungPresent);
    watchAcks(reader, present);

    int packet = -1;
    if (message == QLatin1String("sheet"))
        packet = chief.sendSheet(sheetOf(101, "Anna Berg", {310}));
    else if (message == QLatin1String("jury"))
        packet = chief.sendJury("Ober", {{"Ansa", "Schreib"}});
    else if (message == QLatin1String("clock"))
        packet = chief.sendStartClock(5);
    else
        packet = chief.sendAmpel(false);
    QVERIFY(fx->delivered(chief, packet));
    ackWatch->onAck = nullptr;

    const QList<AtAck> acks = acksOf(packet);
    QCOMPARE(acks.size(), 1);
    QCOMPARE(acks.first().rxDelay, ackedOnArrival ? 0 : 777);
}

void TestDuvuvSheetReceipt::questionOnlyForCorrectedJuries_data()
{
    QTest::addColumn<int>("answer");
    // The execution deductions of juries 1-3 in force afterwards; 0: by hand.
    QTest::addColumn<QList<int>>("kept");

    QTest::newRow("Nein") << int(QMessageBox::No) << QList<int>{0, 281, 291};
    QTest::newRow("Ja") << int(QMessageBox::Yes) << QList<int>{301, 281, 291};
}

// The Chief sends a sheet of three juries, one of which the office
// corrected by hand. The question names that jury only; the Chief's other
// juries are in the file, and the Chief has its acknowledgement, when it is
// put. "Nein" keeps the hand judgement beside the Chief's others, "Ja" takes
// the Chief's for all.
void TestDuvuvSheetReceipt::questionOnlyForCorrectedJuries()
{
    QFETCH(int, answer);
    QFETCH(QList<int>, kept);

    FakeChief chief(1);
    QVERIFY(fx->meet(chief));
    QVERIFY(receive(chief, sheetOf(101, "Anna Berg", {300, 280, 290})) > 0);
    QVERIFY(fx->correction(anna, 1, 150) > 0);
    QSignalSpy present(fx->engine.get(), &DuvuvNetEngine::wertungPresent);
    const auto inForce = [&] { return executionsInForce(fx->office.db, anna, fx->office.competition); };

    int packet = -1;
    QList<UserPrompt> asked;
    bool deliveredAtQuestion = false;
    QList<int> atQuestion;
    int announcedAtQuestion = -1;
    const UserPromptHandler previous = setUserPromptHandler([&](const UserPrompt& prompt) {
        asked << prompt;
        deliveredAtQuestion = fx->delivered(chief, packet);
        atQuestion = inForce();
        announcedAtQuestion = present.count();
        UserAnswer given = defaultAnswer(prompt);
        given.button = answer;
        return given;
    });
    packet = chief.sendSheet(sheetOf(101, "Anna Berg", {301, 281, 291}));
    QTRY_COMPARE(asked.size(), 1);
    QTRY_COMPARE(inForce(), kept);
    setUserPromptHandler(previous);

    QCOMPARE(asked.first().title, QStringLiteral("Wertungsbogen 101 – Chief 1"));
    QCOMPARE(asked.first().text, QStringLiteral("Die Wertung von Kampfgericht <b>1</b> für Starter <b>101</b> wurde "
                                                "im Redozazazeruv von Hand korrigiert.<br><br>Soll die Wertung vom "
                                                "<b>Chief 1</b> die Korrektur ersetzen?"));
    QVERIFY(deliveredAtQuestion);
    QCOMPARE(atQuestion, (QList<int>{0, 281, 291}));
    QCOMPARE(announcedAtQuestion, 1);
    QCOMPARE(present.count(), answer == QMessageBox::Yes ? 2 : 1);
    QVERIFY(chiefBelief(chief).value(101));
    // Either answer leaves no question held. "Nein" stays with the copy it
    // answered, read through a connection of its own: jury 1 is the
    // office's decision, standing against the copy's judgement of it.
    QCOMPARE(fx->count("chiefkopie"), 0);
    RorezarivIvezeDB file;
    QVERIFY(file.open(fx->office.db.fileName, true));
    OfficeDecisions decisions;
    QVERIFY(decisions.read(&file, anna, -1));
    QCOMPARE(decisions.decided(1), answer == QMessageBox::No);
    if (answer == QMessageBox::No) {
        const FakeChief::Sheet answered = sheetOf(101, "Anna Berg", {301, 281, 291});
        QVERIFY(decisions.standsAgainst(1).holds(&answered.judgements.at(0)));
    }
}

// Two Chiefs send sheets whose juries were corrected by hand, a second
// later than each other, while the operator reads the first question: the
// second question opens only after the first was answered, a moment later,
// and each answer goes to the sheet its box named. A newer copy of the
// sheet whose question waits takes that question's place.
void TestDuvuvSheetReceipt::boxesOneAtATime()
{
    FakeChief chief1(1, "CHIEF-1");
    FakeChief chief2(2, "CHIEF-2");
    QVERIFY(fx->meet(chief1));
    QVERIFY(fx->meet(chief2));
    QVERIFY(receive(chief1, sheetOf(101, "Anna Berg", {300, 280})) > 0);
    QVERIFY(receive(chief2, sheetOf(201, "Clara Dorn", {300, 280})) > 0);
    QVERIFY(fx->correction(anna, 1, 150) > 0);
    QVERIFY(fx->correction(clara, 1, 150) > 0);

    struct Shown
    {
        UserPrompt prompt;
        qint64 openedAt = 0;
        qint64 answeredAt = 0;
    };
    QList<Shown> shown;
    int open = 0;
    int deepest = 0;
    bool laterTaken = false;
    const QList<int> answers = {QMessageBox::Yes, QMessageBox::No};
    const UserPromptHandler previous = setUserPromptHandler([&](const UserPrompt& prompt) {
        Shown box;
        box.prompt = prompt;
        box.openedAt = monotonicMs();
        deepest = qMax(deepest, ++open);
        if (shown.isEmpty()) {
            // The operator reads it; a second later the other Chief's sheet
            // comes, then a newer copy of it.
            QTest::qWait(1000);
            laterTaken = fx->delivered(chief2, chief2.sendSheet(sheetOf(201, "Clara Dorn", {301, 280})))
                         && fx->delivered(chief2, chief2.sendSheet(sheetOf(201, "Clara Dorn", {302, 282})));
            QTest::qWait(200);
        }
        box.answeredAt = monotonicMs();
        --open;
        UserAnswer given = defaultAnswer(prompt);
        given.button = answers.value(shown.size(), QMessageBox::No);
        shown << box;
        return given;
    });
    QVERIFY(fx->delivered(chief1, chief1.sendSheet(sheetOf(101, "Anna Berg", {301, 280}))));
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 2, 10000);
    QVERIFY(boxesHadTheirChance());   // a third box would have opened
    setUserPromptHandler(previous);

    QVERIFY(laterTaken);
    QCOMPARE(shown.size(), 2);
    QCOMPARE(deepest, 1);
    QCOMPARE(shown.at(0).prompt.title, QStringLiteral("Wertungsbogen 101 – Chief 1"));
    QCOMPARE(shown.at(1).prompt.title, QStringLiteral("Wertungsbogen 201 – Chief 2"));
    QVERIFY(!timeDecides || shown.at(1).openedAt - shown.at(0).answeredAt >= QApplication::doubleClickInterval());
    // "Ja" took the Chief's sheet 101; "Nein" kept the hand correction of
    // 201, beside the Chief's jury 2 of its newest copy.
    QVERIFY(storedAs(fx->office.db, anna, {301, 280}));
    ACJudgementList latest;
    QVERIFY(fx->office.db.getLatestJudgements(latest, clara, fx->office.competition, nullptr));
    QCOMPARE(latest.size(), 2);
    QVERIFY(latest.at(0).isPercentForm());
    QCOMPARE(latest.at(1).AbzugAusf, 282);
    QVERIFY(chiefBelief(chief1).value(101));
    QVERIFY(chiefBelief(chief2).value(201));
}

void TestDuvuvSheetReceipt::displaysAfterLinkRebuilt_data()
{
    QTest::addColumn<bool>("officeRestarted");   // else the Chief is restarted

    QTest::newRow("office restarted") << true;
    QTest::newRow("Chief restarted") << false;
}

// The link with a Chief is rebuilt, and while it is not ready again the
// Chief sends sheets of two disciplines: once it is ready, the displays get
// the results lists of both, as the file holds them.
void TestDuvuvSheetReceipt::displaysAfterLinkRebuilt()
{
    QFETCH(bool, officeRestarted);

    const int gina = fx->sheet(106, QStringLiteral("Gina Ruf"), 2, {QStringLiteral("2001a")});
    QVERIFY(gina > 0);
    const QList<QPair<int, int>> results = {{101, 1000}, {102, 1000}, {106, 1000}};
    auto chief = std::make_unique<FakeChief>(1);
    chief->script.results = results;
    fx->engine->setTimeScale(linkScale, 1);
    QVERIFY(fx->link(*chief));
    FakeDisplay display(1);
    QVERIFY(fx->meet(display));
    QTRY_COMPARE(display.lines().size(), 3);
    const int served = display.lines().size();

    QVERIFY(rebuildLink(chief, officeRestarted, results));
    chief->script.answerErgebnisList = false;
    QVERIFY(fx->link(*chief, LinkAskErgebnisList));
    if (officeRestarted) {
        // The office started again serves the display anew.
        QVERIFY(fx->meet(display));
        QTRY_COMPARE(display.lines().size(), 2 * served);
    }
    const int before = display.messages().size();

    QVERIFY(fx->delivered(*chief, chief->sendSheet(sheetOf(101, "Anna Berg", {305}))));
    QVERIFY(fx->delivered(*chief, chief->sendSheet(sheetOf(106, "Gina Ruf", {306}, {QStringLiteral("2001a")}))));
    QVERIFY(fx->engine->linkState(0) != LinkReady);
    QCOMPARE(display.messages().size(), before);
    chief->script.answerErgebnisList = true;
    QTRY_COMPARE_WITH_TIMEOUT(fx->engine->linkState(0), LinkReady, 20000);

    // The lists of both disciplines, with the results the file holds.
    const auto fileResults = [&](int startNr) {
        Starter_t entry;
        StartErgebnisList list;
        QMap<int, int> found;
        if (!fx->office.db.getStarterById(entry, fx->office.db.getWbIdByStartNr(startNr))
            || !fx->office.db.getErgebnisListe(list, fx->office.competition,
                                                 makeCombinedID(entry.Diszi, entry.m_w, entry.AK), QString()))
            return found;
        for (const StartErgebnisList_t* e : qAsConst(list.items)) {
            if (e && e->StartNr > 0)
                found.insert(e->StartNr, e->result);
        }
        return found;
    };
    const auto shownResults = [&](int startNr) {
        QMap<int, int> found;
        const QList<FakeStation::Message> messages = display.messages().mid(before);
        for (const FakeStation::Message& message : messages) {
            if (message.family != WireMsg::Anzeige || message.sub != WireMsg::ErgebnisList)
                continue;
            QMap<int, int> list;
            for (const FakeDisplay::Result& r : FakeDisplay::resultsOf(message))
                list.insert(r.startNr, r.result);
            if (list.contains(startNr))
                found = list;
        }
        return found;
    };
    for (int startNr : {101, 106}) {
        QTRY_VERIFY2_WITH_TIMEOUT(!shownResults(startNr).isEmpty(), qPrintable(QString::number(startNr)), 10000);
        QCOMPARE(shownResults(startNr), fileResults(startNr));
    }
    QVERIFY(fileResults(101).contains(102));
    QVERIFY(!fileResults(106).contains(101));
}

// A sheet of three juries from the Chief; the office corrects one count of
// jury 1 by hand. Only jury 1 gets a new judgement: the Chief's juries 2 and
// 3 stay as they were stored, value for value. The Chief's next copy of the
// sheet, with jury 2 changed and its jury 1 as before, asks nothing: jury 1
// stays the office's correction, jury 2 is stored at once.
void TestDuvuvSheetReceipt::handScoringOfOneJury()
{
    setJuryCount(3);
    FakeChief chief(1);
    QVERIFY(fx->meet(chief));
    FakeChief::Sheet sheet = sheetOf(101, "Anna Berg", {300, 280, 290});
    sheet.judgements[0].Uebung[1].O = 14;
    sheet.judgements[1].T[0].PKT = 175;
    sheet.judgements[2].T[0].PKT = 132;
    QVERIFY(receive(chief, sheet) > 0);
    const QString others = QStringLiteral("WbID = %1 AND Gericht IN (2, 3)").arg(anna);
    QueryResult before;
    QVERIFY(fx->office.db.query(QStringLiteral("SELECT * FROM wertung WHERE %1 ORDER BY ID;").arg(others), before));
    QCOMPARE(before.rows.size(), 2);

    {
        DuvuvHandwertung dialog(nullptr, &fx->office.db, &fx->rules);
        fx->prompts->queueAnswer(QMessageBox::Yes);   // corrected after all
        QComboBox* combo = dialog.sheetSelector()->comboBox();
        combo->setCurrentIndex(combo->findData(anna));
        QCOMPARE(dialog.loadedSheet(), anna);
        QCOMPARE(dialog.editor(1)->countBox(3)->value(), 14);
        QVERIFY(!dialog.modified());
        dialog.editor(1)->countBox(3)->setValue(13);
        QVERIFY(dialog.save());
    }
    QCOMPARE(fx->prompts->prompts.size(), 1);
    QCOMPARE(fx->count("wertung", QStringLiteral("WbID = %1 AND Gericht = 1").arg(anna)), 2);
    QueryResult after;
    QVERIFY(fx->office.db.query(QStringLiteral("SELECT * FROM wertung WHERE %1 ORDER BY ID;").arg(others), after));
    QCOMPARE(after.rows, before.rows);

    FakeChief::Sheet next = sheet;
    next.judgements[1].AbzugAusf = 285;
    const int packet = chief.sendSheet(next);
    QVERIFY(fx->delivered(chief, packet));
    QVERIFY(boxesHadTheirChance());
    QCOMPARE(fx->prompts->prompts.size(), 1);
    ACJudgementList latest;
    QVERIFY(fx->office.db.getLatestJudgements(latest, anna, fx->office.competition, nullptr));
    QCOMPARE(latest.size(), 3);
    QVERIFY(latest.at(0).isPercentForm());
    QCOMPARE(int(latest.at(0).marks.at(0).O), 13);
    QCOMPARE(latest.at(1).AbzugAusf, 285);
    // The Chief's tactical entry is on mark 2.
    QCOMPARE(int(latest.at(1).marks.at(2).tacticalPoints), 175);
    QCOMPARE(int(latest.at(2).marks.at(2).tacticalPoints), 132);
}

void TestDuvuvSheetReceipt::refusedStoreText_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("missing");   // the status line's label
    QTest::addColumn<QString>("stored");    // the status line once all is stored

    QTest::newRow("German") << false << "Wertungsbögen der Chiefs"
                            << "Die Wettkampfdatei wird gerade von einem anderen Programm benutzt. Der Wertungsbogen "
                               "<b>101</b> vom <b>Chief 1</b> ist deshalb noch nicht gespeichert.<br><br>Er wird noch "
                               "einmal vom Chief angefordert, sobald die Datei wieder frei ist. Bis dahin nennt die "
                               "Statuszeile die Startnummern, die noch nicht in der Datei sind."
                            << "Nicht in der Wettkampfdatei: 101"
                            << "Alle Wertungsbögen der Chiefs sind in der Wettkampfdatei gespeichert";
    QTest::newRow("English") << true << "Score sheets of the Chiefs"
                             << "Another program is using the competition file. Score sheet <b>101</b> of <b>Chief "
                                "1</b> is not stored yet.<br><br>It will be requested from the Chief again as soon as "
                                "the file is free."
                             << "Not in the competition file: 101"
                             << "All score sheets of the Chiefs are stored in the competition file";
}

// The box about a store that another program's lock refused says so in the
// program's own words, in the user's language, never in the database's; the
// status line names the sheet until it is stored and then says that all is.
void TestDuvuvSheetReceipt::refusedStoreText()
{
    QFETCH(bool, english);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, missing);
    QFETCH(QString, stored);

    TestTranslator translator;
    const auto source = [](const char* context, const char* german) {
        return QString::fromLatin1(context) + QLatin1Char('|') + QString::fromUtf8(german);
    };
    translator.texts = {
        {source("DuvuvNetEngine", "Wertungsbögen der Chiefs"), QStringLiteral("Score sheets of the Chiefs")},
        {source("DuvuvNetEngine",
                "Die Wettkampfdatei wird gerade von einem anderen Programm benutzt. Der Wertungsbogen <b>%1</b> vom "
                "<b>Chief %2</b> ist deshalb noch nicht gespeichert.<br><br>Er wird noch einmal vom Chief angefordert, "
                "sobald die Datei wieder frei ist. Bis dahin nennt die Statuszeile die Startnummern, die noch nicht in "
                "der Datei sind."),
         QStringLiteral("Another program is using the competition file. Score sheet <b>%1</b> of <b>Chief %2</b> is "
                        "not stored yet.<br><br>It will be requested from the Chief again as soon as the file is "
                        "free.")},
        {source("DuvuvNetEngine", "Nicht in der Wettkampfdatei: %1"),
         QStringLiteral("Not in the competition file: %1")},
        {source("DuvuvNetEngine", "Alle Wertungsbögen der Chiefs sind in der Wettkampfdatei gespeichert"),
         QStringLiteral("All score sheets of the Chiefs are stored in the competition file")},
    };
    if (english)
        QVERIFY(QCoreApplication::installTranslator(&translator));

    FakeChief chief(1);
    fx->engine->setTimeScale(linkScale, 1);
    chief.script.results = {{101, 1000}, {102, 1000}};
    const FakeChief::Sheet sheet = sheetOf(101, "Anna Berg", {310, 290});
    chief.script.sheets = {sheet};
    QVERIFY(fx->link(chief));
    QSignalSpy told(fx->engine.get(), &QStatusBar::messageChanged);
    {
        LockHolder other(fx->office.db.fileName, LockHolder::Exclusive);
        QVERIFY(other.took());
        chief.sendSheet(sheet);
        QTRY_COMPARE_WITH_TIMEOUT(fx->prompts->prompts.size(), 1, 10000);
        QCOMPARE(unstoredShown(*fx->engine), missing);
    }
    QTRY_VERIFY_WITH_TIMEOUT(storedAs(fx->office.db, anna, {310, 290}), 20000);
    QTRY_COMPARE(unstoredShown(*fx->engine), QString());
    if (english)
        QVERIFY(QCoreApplication::removeTranslator(&translator));

    const UserPrompt& box = fx->prompts->prompts.first();
    QCOMPARE(box.title, title);
    QCOMPARE(box.text, text);
    QCOMPARE(box.icon, int(QMessageBox::Warning));
    QVERIFY(!box.text.contains(QLatin1String("database is locked")));
    QVERIFY(told.contains(QVariantList{stored}));
    QCOMPARE(fx->prompts->prompts.size(), 1);
}

// The file is held and let go while the operator reads a question: the box
// about the busy file, whose turn came only after the answer, is not shown
// once the sheet it named is in the file; the status line says that all is.
void TestDuvuvSheetReceipt::refusedBoxPassedOverOnceStored()
{
    FakeChief chief(1);
    fx->engine->setTimeScale(linkScale, 1);
    chief.script.results = {{101, 1000}, {102, 1000}};
    const FakeChief::Sheet second = sheetOf(102, "Berta Kunz", {311});
    chief.script.sheets = {second};
    QVERIFY(fx->link(chief));
    QVERIFY(receive(chief, sheetOf(101, "Anna Berg", {300, 280})) > 0);
    QVERIFY(fx->correction(anna, 1, 150) > 0);
    QSignalSpy told(fx->engine.get(), &QStatusBar::messageChanged);

    QStringList shown;
    bool refusedWhileOpen = false;
    bool storedWhileOpen = false;
    const UserPromptHandler previous = setUserPromptHandler([&](const UserPrompt& prompt) {
        shown << prompt.text;
        if (shown.size() == 1) {
            {
                LockHolder other(fx->office.db.fileName, LockHolder::Exclusive);
                if (other.took()) {
                    chief.sendSheet(second);
                    refusedWhileOpen = QTest::qWaitFor(
                        [&] { return fx->engine->unstoredSheets() == QList<int>{102}; }, 10000);
                }
            }
            storedWhileOpen = QTest::qWaitFor(
                [&] { return fx->engine->unstoredSheets().isEmpty() && storedAs(fx->office.db, berta, {311}); },
                20000);
        }
        UserAnswer given = defaultAnswer(prompt);
        given.button = QMessageBox::No;
        return given;
    });
    chief.sendSheet(sheetOf(101, "Anna Berg", {301, 280}));
    QTRY_COMPARE(shown.size(), 1);
    // A box posted after the answer opens after every box that waited.
    emit fx->engine->warningToShow(QStringLiteral("zuletzt"));
    QTRY_COMPARE_WITH_TIMEOUT(shown.size() > 1 ? shown.last() : QString(), QStringLiteral("zuletzt"), 10000);
    setUserPromptHandler(previous);

    QVERIFY(refusedWhileOpen);
    QVERIFY(storedWhileOpen);
    QCOMPARE(shown.size(), 2);
    QVERIFY2(shown.first().startsWith(QStringLiteral("Die Wertung von Kampfgericht <b>1</b> für Starter <b>101</b>")),
             qPrintable(shown.join(QLatin1Char('|'))));
    QTRY_VERIFY(chiefBelief(chief).value(102));
    QVERIFY(told.contains(QVariantList{QStringLiteral("Alle Wertungsbögen der Chiefs sind in der Wettkampfdatei "
                                                      "gespeichert")}));
}

void TestDuvuvSheetReceipt::fileThatCannotBeWritten_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("reason");   // in the status line
    QTest::newRow("held by another program") << "held" << "die Wettkampfdatei wird von einem anderen Programm benutzt";
    // Under the sanitizers, which look for memory faults in the same code,
    // one file that may not be written besides the held one: the office
    // takes every such file the same way; the normal build checks each.
    if (!sanitizedBuild) {
        QTest::newRow("write-protected") << "write-protected" << "die Datei ist schreibgeschützt";
        QTest::newRow("write password not entered") << "password" << "die Datei ist mit einem Passwort geschützt";
    }
    QTest::newRow("set-up failed") << "set-up failed" << "die Datei konnte nicht eingerichtet werden";
}

// Sheets a Chief sends while the competition file cannot be written: none is
// acknowledged or written, each later one is tried too, the status line
// gives the reason, one box tells what it is and what to do (never that
// another program holds a file that may not be written); a file that may
// not be written is not asked for the sheets again meanwhile, and once the
// file takes writes every sheet is asked for again and stored.
void TestDuvuvSheetReceipt::fileThatCannotBeWritten()
{
    QFETCH(QString, condition);
    QFETCH(QString, reason);

    JorvDB& db = fx->office.db;
    const QString path = db.fileName;
    FakeChief chief(1);
    fx->engine->setTimeScale(linkScale, 1);
    chief.script.results = {{101, 1000}, {102, 1000}};
    QVERIFY(fx->link(chief));
    const QList<FakeChief::Sheet> sheets = {sheetOf(101, "Anna Berg", {310, 290}), sheetOf(102, "Berta Kunz", {311})};
    chief.script.sheets = sheets;
    QSignalSpy told(fx->engine.get(), &QStatusBar::messageChanged);
    QSignalSpy present(fx->engine.get(), &DuvuvNetEngine::wertungPresent);

    const bool held = condition == QLatin1String("held");
    std::unique_ptr<LockHolder> other;
    std::unique_ptr<WriteProtection> protection;
    const auto reopen = [&] {
        db.close();
        return db.open(path, false);
    };
    if (condition == QLatin1String("write-protected")) {
        protection = std::make_unique<WriteProtection>(path);
        if (!protection->isActive())
            QSKIP(qPrintable(QStringLiteral("no write-protected file can be made: ") + protection->whyNot()));
        QVERIFY(reopen());
    } else if (condition == QLatin1String("password")) {
        QVERIFY(db.setWritePassword("ab12"));
        QVERIFY(reopen());
    } else if (condition == QLatin1String("set-up failed")) {
        db.close();
        QVERIFY(breakSetUp(path, false));
        QVERIFY(!db.open(path, false));
        QVERIFY(db.isOpen());
    }
    const QStringList before = freshView(path);
    if (held) {
        other = std::make_unique<LockHolder>(path, LockHolder::Exclusive);
        QVERIFY(other->took());
    }
    const WriteAccess access = db.writeAccess();
    QCOMPARE(access.state, held ? WriteAccess::Held : WriteAccess::Protected);
    const auto sheetBoxes = [&] {
        QList<UserPrompt> boxes;
        for (const UserPrompt& prompt : qAsConst(fx->prompts->prompts)) {
            if (prompt.title.startsWith(QLatin1String("Wertungsb")))
                boxes << prompt;
        }
        return boxes;
    };

    const int asked = chief.requestedSheets().count(101);
    for (const FakeChief::Sheet& sheet : sheets)
        chief.sendSheet(sheet);
    QTRY_COMPARE_WITH_TIMEOUT(fx->engine->unstoredSheets(), QList<int>({101, 102}), 10000);
    // Given up by the Chief: nothing was acknowledged.
    QTRY_VERIFY_WITH_TIMEOUT(chiefBelief(chief).size() == 2, 15000);
    QVERIFY(!chiefBelief(chief).value(101) && !chiefBelief(chief).value(102));
    if (!held) {
        // Not asked for again while the file may not be written, where the
        // refusal of another cause would be at the receipt's next ticks;
        // nothing of it in the file.
        int ticks = 0;
        const EventWatch ticking(fx->engine->findChild<QTimer*>(QStringLiteral("receiptTicker")), QEvent::Timer,
                                 [&ticks] { ++ticks; });
        QTRY_VERIFY(ticks >= 2);
        runQueued();
        QCOMPARE(chief.requestedSheets().count(101), asked);
        QCOMPARE(freshView(path), before);
    }
    QCOMPARE(present.count(), 0);
    // Each file that may not be written here takes writes only once it is
    // opened again: the status line says so, and promises no request.
    QCOMPARE(access.untilOpenedAgain, !held);
    const QString statusText = held ? QStringLiteral("Wertungsbogen 101 vom Chief 1 nicht gespeichert (%1), er wird "
                                                     "noch einmal angefordert")
                                    : QStringLiteral("Wertungsbogen 101 vom Chief 1 nicht gespeichert (%1): die Datei "
                                                     "muss noch einmal geöffnet werden, sobald sie beschrieben werden "
                                                     "kann (Datei → Open oder ein neuer Start des Programms)");
    QVERIFY2(told.contains(QVariantList{statusText.arg(reason)}), qPrintable(reason));
    QTRY_COMPARE(sheetBoxes().size(), 1);
    const UserPrompt box = sheetBoxes().first();
    // The busy file in a notice; a file that may not be written in a box of
    // the sheet that met it first.
    QCOMPARE(box.title, held ? QStringLiteral("Wertungsbögen der Chiefs") : QStringLiteral("Wertungsbogen 101 – Chief 1"));
    if (held) {
        QVERIFY(box.text.startsWith(QLatin1String("Die Wettkampfdatei wird gerade von einem anderen Programm "
                                                  "benutzt.")));
    } else {
        QCOMPARE(box.text, QStringLiteral("Der Wertungsbogen <b>101</b> vom <b>Chief 1</b> kann nicht in der "
                                          "Wettkampfdatei gespeichert werden:<br><br>")
                               + access.advice
                               + QStringLiteral("<br><br>Sobald die Datei noch einmal geöffnet ist und beschrieben "
                                                "werden kann, werden die Wertungsbögen noch einmal vom Chief "
                                                "angefordert; bis sie in der Datei sind, nennt die Statuszeile ihre "
                                                "Startnummern."));
        QVERIFY(!box.text.contains(QLatin1String("anderen Programm")));
    }
    QVERIFY(!box.text.contains(QLatin1String("database")));

    // The file takes writes.
    if (held) {
        other.reset();
    } else if (protection) {
        protection->lift();
        QVERIFY(reopen());
    } else if (condition == QLatin1String("password")) {
        QVERIFY(db.unlockWrite("ab12"));
    } else {
        db.close();
        QVERIFY(breakSetUp(path, true));
        QVERIFY(db.open(path, false));
    }
    QTRY_VERIFY_WITH_TIMEOUT(storedAs(fx->office.db, anna, {310, 290}) && storedAs(fx->office.db, berta, {311}),
                             30000);
    QTRY_VERIFY_WITH_TIMEOUT(chiefBelief(chief).value(101) && chiefBelief(chief).value(102), 20000);
    QTRY_VERIFY(fx->engine->unstoredSheets().isEmpty());
    QTRY_VERIFY(told.contains(QVariantList{QStringLiteral("Alle Wertungsbögen der Chiefs sind in der Wettkampfdatei "
                                                          "gespeichert")}));
    QCOMPARE(sheetBoxes().size(), 1);
    QVERIFY(!fx->office.db.inTransaction());
}

// While sheets are not stored, the status line's message is readable whole
// beside the Chiefs' lamps and the sheets not stored (painted shortened with
// an ellipsis where it would run into them, whole in the bar's tooltip), and
// the run window's red line is wrapped inside its button column: the column
// keeps its width and the buttons their places.
void TestDuvuvSheetReceipt::unstoredShownWhole()
{
    for (int n = 103; n <= 108; ++n)
        QVERIFY(fx->sheet(n, QStringLiteral("Rad %1").arg(n), 1, annaCodes) > 0);
    DurchfuehrungFenster window(nullptr, &fx->office.db, &fx->rules, fx->engine.get());
    window.resize(1200, 900);
    window.show();
    auto* column = window.findChild<QWidget*>(QStringLiteral("buttonColumn"));
    auto* handScoring = window.findChild<QPushButton*>(QStringLiteral("handwertung"));
    auto* windows = window.findChild<QWidget*>(QStringLiteral("mdiArea"));
    QVERIFY(column && handScoring && windows);
    // The status bar as wide as a main window on a small screen.
    fx->engine->resize(1200, fx->engine->sizeHint().height());
    fx->engine->show();
    FakeChief chief(1);
    fx->engine->setTimeScale(linkScale, 1);
    QVERIFY(fx->link(chief));
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int columnWidth = column->width();
    const QRect buttonPlace = handScoring->geometry();
    const QRect windowsPlace = windows->geometry();
    const QRect windowPlace = window.geometry();

    {
        LockHolder other(fx->office.db.fileName, LockHolder::Exclusive);
        QVERIFY(other.took());
        for (int n = 101; n <= 108; ++n) {
            const QByteArray name = n == 101 ? "Anna Berg" : n == 102 ? "Berta Kunz" : "Rad " + QByteArray::number(n);
            chief.script.sheets << sheetOf(n, name, {300 + n % 10});
        }
        for (const FakeChief::Sheet& sheet : qAsConst(chief.script.sheets))
            chief.sendSheet(sheet);
        QTRY_VERIFY_WITH_TIMEOUT(fx->engine->unstoredSheets().size() >= 6, 15000);
        const QString message = fx->engine->currentMessage();
        QVERIFY2(message.startsWith(QLatin1String("Wertungsbogen 10")), qPrintable(message));
        QCoreApplication::processEvents();

        // The status line: what is painted ends left of the first thing
        // beside it, and is the message or its beginning with an ellipsis.
        const QString shown = fx->engine->shownMessage();
        QVERIFY2(shown == message || (shown.endsWith(QChar(0x2026)) && message.startsWith(shown.chopped(1))),
                 qPrintable(shown));
        QCOMPARE(fx->engine->toolTip(), message);
        RecordingDevice device(fx->engine->size(), fx->engine->logicalDpiX());
        fx->engine->render(&device);
        const RecordedText* painted = device.findText(shown);
        QVERIFY2(painted, qPrintable(device.textStrings().join(QLatin1Char('|'))));
        int besideX = fx->engine->width();
        for (QWidget* child : fx->engine->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child->isVisible())
                besideX = qMin(besideX, child->x());
        }
        QVERIFY(besideX < fx->engine->width());
        const qreal end = painted->position.x() + fx->engine->fontMetrics().horizontalAdvance(shown);
        QVERIFY2(end <= besideX, qPrintable(QStringLiteral("%1 > %2").arg(end).arg(besideX)));

        // Beside it the first sheets not stored, all of them in the tooltip.
        const QList<int> unstored = fx->engine->unstoredSheets();
        QStringList numbers;
        for (int n : unstored)
            numbers << QString::number(n);
        QCOMPARE(unstoredShown(*fx->engine),
                 QStringLiteral("Nicht in der Wettkampfdatei: 101, 102, 103, 104, … (%1 Wertungsbögen)")
                     .arg(unstored.size()));
        QCOMPARE(fx->engine->findChild<QLabel*>(QStringLiteral("unstoredLabel"))->toolTip(),
                 QStringLiteral("Nicht in der Wettkampfdatei: ") + numbers.join(QStringLiteral(", ")));

        // The run window: the red line whole, within the column.
        auto* red = window.findChild<QLabel*>(QStringLiteral("unstoredLabel"));
        QVERIFY(red && red->isVisible());
        QVERIFY(red->text().startsWith(QLatin1String("Noch nicht in der Wettkampfdatei gespeichert: 101, 102, 103")));
        QCOMPARE(column->width(), columnWidth);
        QCOMPARE(handScoring->geometry(), buttonPlace);
        QCOMPARE(windows->geometry(), windowsPlace);
        QCOMPARE(window.geometry(), windowPlace);
        QVERIFY(red->width() <= column->width());
        // A sheet refused meanwhile changes the line's text: its height
        // follows when the layout takes the request the change posted, as
        // it does before the window is painted again.
        QTRY_VERIFY(red->height() >= red->heightForWidth(red->width()));
    }
    QTRY_VERIFY_WITH_TIMEOUT(fx->engine->unstoredSheets().isEmpty(), 30000);
    QCOMPARE(column->width(), columnWidth);
}

JORV_TEST_MAIN(TestDuvuvSheetReceipt)

} // namespace tst_duvuvsheetreceipt
#include "tst_duvuvsheetreceipt.moc"
