// The message bodies: every encoder against the independent test body
// writer, every decoder back into the program's records, and received bodies
// that are short or carry texts without NUL.
#include "core/reglementdb.h"
#include "entriesfixture.h"
#include "model/meldelistedb.h"
#include "net/netrecords.h"
#include "rulesfixture.h"
#include "sheets/wertungsbogen.h"
#include "testbodies.h"
#include "testrecords.h"
#include "testsupport.h"

#include <QtTest>
#include "testmain.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

// Lets the struct travel through the QVariant columns of the data tables. The macro has to stand
// at global scope, before the test's own namespace opens.
Q_DECLARE_METATYPE(TestBodies::StarterLong)

namespace tst_netrecords {

namespace {

// Gives a view into the array, not a copy, so the pointer is good only while the array lives
// unchanged. A literal passed directly becomes a temporary array that lasts until the end of the
// statement, which is enough for a decoder call within it.
const uchar* bytesOf(const QByteArray& bytes)
{
    return reinterpret_cast<const uchar*>(bytes.constData());
}

// What toWire writes, into a buffer pre-filled with a pattern so that every
// byte the encoder leaves alone shows.
template <typename Record>
QByteArray wireOf(const Record& record)
{
    // The buffer has the size of the record struct, so the tests using this helper also require
    // the struct to be as long as its body on the wire.
    std::vector<uchar> buffer(sizeof(Record), 0x5A);
    record.toWire(buffer.data());
    return QByteArray(reinterpret_cast<const char*>(buffer.data()), int(buffer.size()));
}

QByteArray repeated(char c, int n)
{
    return QByteArray(n, c);
}

// The texts are read up to their NUL, so this relies on the decoder having terminated them. A
// failing QCOMPARE leaves only this helper and not its caller; here the callers do nothing after
// it.
void compareStarterLong(const NetStarterLong& r, const TestBodies::StarterLong& expected)
{
    QCOMPARE(int(r.StartNr), int(expected.startNr));
    QCOMPARE(int(r.state), int(expected.state));
    QCOMPARE(int(r.uebungen), int(expected.count));
    QCOMPARE(r.points, expected.points);
    QCOMPARE(r.earned, expected.earned);
    QCOMPARE(r.combinedID, expected.combinedID);
    QCOMPARE(QByteArray(r.name), expected.name);
    QCOMPARE(QByteArray(r.club), expected.club);
    QCOMPARE(QByteArray(r.diszi), expected.diszi);
    QCOMPARE(QByteArray(r.Verband), expected.federation);
    QCOMPARE(QByteArray(r.Nation), expected.nation);
}

// One row stands for a person twice: the fields go into the database, and packed is the value
// expected in a header, worked out by hand and not by the code under test.
struct Person_
{
    const char* first;
    const char* last;
    int club;       // 0 Adler, 1 Blitz
    int gender;
    QDate birth;
    const char* nation;
    // Two-digit year times 512, plus month less one times 32, plus day. The largest real date is
    // 31 December of a year 99, 51071, so 0xFFE0 for a missing date cannot be mistaken for one. It
    // is what the same formula gives for year, month and day 0: -32 in 16 bits.
    quint16 packed; // the birth date as the header packs it
};

} // namespace

// Encoders are compared with bodies that TestBodies builds on its own, and decoders are fed those
// same bodies. A mistake made alike in an encoder and its decoder would therefore still show,
// which a round trip alone could not do.
class TestNetRecords : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void competition_data();
    void competition();
    void competitionReceived();
    void juryNames();

    void birthDatePacking_data();
    void birthDatePacking();
    void sheetHeader_data();
    void sheetHeader();
    void sheetHeaderStatus_data();
    void sheetHeaderStatus();
    void sheetHeaderReceived();

    void nextStarter_data();
    void nextStarter();
    void exerciseCount_data();
    void exerciseCount();
    void requestedStarter_data();
    void requestedStarter();
    void starterLongReceived_data();
    void starterLongReceived();
    void displayScore();

    void ergebnis_data();
    void ergebnis();
    void ergebnisList();

    void fullWertung_data();
    void fullWertung();
    void uebungsWertung_data();
    void uebungsWertung();
    void starterResponse();
    void wholeWertung_data();
    void wholeWertung();
    void wholeWertungReceivedHead();

    void textMessage_data();
    void textMessage();
    void textMessageCurrentTime();
    void textMessageReceived_data();
    void textMessageReceived();
    void trainings();
    void trainingsReceived();
    void lists();
    void shortBodies();

    void truncatedBodies();

private:
    Starter_t entryOf(int verein, const QList<int>& people, const char* name);

    MeldeListeDB db;
    ReglementDB rules;
    // Database IDs, with index 0 for RV Adler and 1 for RSV Blitz, matching the club column of the
    // persons. Tests pass the negated ID to make the entry of a mixed team.
    int clubs[2] = {};
    QList<int> people;  // IDs of the persons below, in their order
    QList<Person_> persons;
};

// Fills the databases once for the tests that follow. Expected bodies elsewhere repeat these
// names, federations and dates literally, so a change here has to be carried through to them.
void TestNetRecords::initTestCase()
{
    QVERIFY(db.open(tempFilePath("entries.ldb"), false));
    Club adler = newClub(QStringLiteral("RV Adler"));
    // The clubs get different federations so that the header tests can tell which club a sent
    // federation came from.
    adler.Verband = QStringLiteral("BDR");
    Club blitz = newClub(QStringLiteral("RSV Blitz"));
    blitz.Verband = QStringLiteral("SRB");
    clubs[0] = db.insertVerein(adler);
    clubs[1] = db.insertVerein(blitz);
    // The IDs must be positive, because entries use the sign to tell a team from a single club.
    QVERIFY(clubs[0] > 0 && clubs[1] > 0);

    // Anna has no nation, so a team starting with her must take it from somebody later. Frieda has
    // no birth date and a surname of 37 bytes, which does not fit a 32-byte field.
    persons = {
        {"Anna", "Meier", 0, 2, QDate(2005, 3, 14), "", 5 * 512 + 2 * 32 + 14},
        {"Berta", "Schulz", 1, 2, QDate(1999, 12, 31), "AUT", 99 * 512 + 11 * 32 + 31},
        {"Carl", "Huber", 0, 1, QDate(2010, 1, 1), "SUI", 10 * 512 + 1},
        {"Dora", "Lang", 0, 2, QDate(2000, 7, 4), "GER", 6 * 32 + 4},
        {"Emil", "Kurz", 1, 1, QDate(1988, 2, 29), "", 88 * 512 + 32 + 29},
        {"Frieda", "Hohenzollern-Sigmaringen-Lichtenstein", 0, 2, QDate(), "", 0xFFE0},
    };
    for (const Person_& p : qAsConst(persons)) {
        // The club column is an index and is turned into the database ID here.
        Athlete a = newPerson(QString::fromUtf8(p.first), QString::fromUtf8(p.last), clubs[p.club]);
        a.gender = p.gender;
        a.birthDate = p.birth;
        a.Nation = QString::fromUtf8(p.nation);
        const int id = db.insertSportler(a);
        QVERIFY(id > 0);
        // Appended in the order of persons, so one index reaches both the expected data in persons
        // and the ID in people.
        people.append(id);
    }

    // The year of this date is the rules year 2022 that the headers are expected to carry whenever
    // the rules database is given.
    const QString rulesPath = createRulesFile(tempFilePath("rules.ldb"), QStringLiteral("15.03.2022"));
    QVERIFY(!rulesPath.isEmpty());
    QVERIFY(rules.open(rulesPath, true));
}

// Builds an entry for a club, or for a mixed team if verein is negative. A number from 0 up in
// athletes is an index into people, while a negative one is a raw ID with its sign turned: -999999
// asks for person 999999, who does not exist.
Starter_t TestNetRecords::entryOf(int verein, const QList<int>& athletes, const char* name)
{
    Starter_t s = plainEntry(verein, QString::fromUtf8(name), 1);
    for (int i = 0; i < athletes.size(); ++i)
        s.s[i] = athletes.at(i) < 0 ? -athletes.at(i) : people.at(athletes.at(i));
    return s;
}

// ---------------------------------------------------------------- competition

void TestNetRecords::competition_data()
{
    // The body column serves in both directions. The name needs its own column for the received
    // form, because it may come back shorter than it was sent.
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("ort");
    QTest::addColumn<QString>("veranstalter");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("receivedName");

    const QString dm = QStringLiteral("Deutsche Meisterschaft");
    QTest::newRow("full") << QDate(2024, 5, 18) << "Kirchheim" << "RV Adler" << dm
                          << TestBodies::wettkampf(18, 5, 2024, "Kirchheim", "RV Adler", dm.toUtf8()) << dm;
    // A missing date travels as three zero values and must come back as an invalid QDate, not as
    // some early date.
    QTest::newRow("without date") << QDate() << "Ort" << "" << "Cup"
                                  << TestBodies::wettkampf(0, 0, 0, "Ort", "", "Cup") << "Cup";
    // 40 bytes of two-byte characters: 15 of them fit into 31 bytes.
    const QString umlauts(20, QChar(0xC4));
    // Texts are cut at 31 bytes so that the 32-byte field keeps a NUL. The place name has one byte
    // per character and loses 9 of its 40. In the other text the 16th umlaut would end at byte 32,
    // so 30 bytes are used.
    QTest::newRow("long texts") << QDate(2023, 12, 31) << QString(40, QLatin1Char('x')) << "" << umlauts
                                << TestBodies::wettkampf(31, 12, 2023, repeated('x', 31), "",
                                                         umlauts.left(15).toUtf8())
                                << umlauts.left(15);
}

void TestNetRecords::competition()
{
    QFETCH(QDate, date);
    QFETCH(QString, ort);
    QFETCH(QString, veranstalter);
    QFETCH(QString, name);
    QFETCH(QByteArray, body);
    QFETCH(QString, receivedName);

    Competition sent;
    sent.date = date;
    sent.Ort = ort;
    sent.Veranstalter = veranstalter;
    sent.Name = name;
    QCOMPARE(wireOf(NetWettkampf_t::fromCompetition(sent)), body);

    Competition received;
    // ID and lastError are not part of the body, so readInto must leave them as they are. The old
    // place name, in contrast, has to be overwritten.
    received.ID = 7;
    received.lastError = 3;
    received.Ort = QStringLiteral("old");
    NetWettkampf_t::fromWire(bytesOf(body), body.size()).readInto(received);
    QCOMPARE(received.date, date);
    QCOMPARE(received.Ort, ort.left(31));
    QCOMPARE(received.Veranstalter, veranstalter);
    QCOMPARE(received.Name, receivedName);
    QCOMPARE(received.ID, 7);
    QCOMPARE(received.lastError, 3);
}

// Feeds a body the encoder would not write, to fix how the decoder behaves with data from other
// stations.
void TestNetRecords::competitionReceived()
{
    // Fields without NUL end at their field; a Latin-1 byte is not taken as
    // Latin-1; the body ends inside the organiser.
    WireBytes body(TestBodies::wettkampf(0xFF, 2, 2024, repeated('O', 32), "", ""));
    // The organiser's field starts at byte 36, after 4 bytes of date and 32 of place. Of the 50
    // bytes handed over, 14 belong to it: the 8 of the first text and six V.
    body.text(36, "Caf\xE9 Rad" + repeated('V', 30), 32);
    Competition received;
    received.Name = QStringLiteral("old");
    NetWettkampf_t::fromWire(bytesOf(body.bytes), 50).readInto(received);
    QVERIFY(!received.date.isValid()); // day 0xFF is -1
    QCOMPARE(received.Ort, QString(32, QLatin1Char('O')));
    QCOMPARE(received.Veranstalter, QString::fromUtf8("Caf\xE9 Rad" + repeated('V', 6)));
    // The comparison before this one would also hold if both sides gave the same wrong letter, so
    // this line rules out that the byte was read as a Latin-1 é.
    QVERIFY(received.Veranstalter != QStringLiteral("Caf\u00E9 RadVVVVVV"));
    // The name's field lies wholly beyond the 50 bytes. It must come out empty, and the old name
    // must not survive.
    QCOMPARE(received.Name, QString());
}

// Covers the names of one jury and of all three.
void TestNetRecords::juryNames()
{
    const NetKampfrichter_t one = NetKampfrichter_t::fromNames(QStringLiteral("Anna Ansager"), QString(),
                                                               QStringLiteral("Otto Obmann"));
    QCOMPARE(wireOf(one), TestBodies::jury("Anna Ansager", "", "Otto Obmann"));

    // The parameters start with the Obmann, who is the same for the three juries, followed by the
    // pairs of the juries. On the wire he stands last in each jury's block and is repeated in
    // every one.
    const NetAllKampfrichter_t all = NetAllKampfrichter_t::fromNames(
        QStringLiteral("Otto"), QStringLiteral("A1"), QStringLiteral("S1"), QStringLiteral("A2"), QString(),
        QStringLiteral("A3"), QStringLiteral("S3"));
    const QByteArray allBody = TestBodies::jury("A1", "S1", "Otto") + TestBodies::jury("A2", "", "Otto")
                               + TestBodies::jury("A3", "S3", "Otto");
    QCOMPARE(wireOf(all), allBody);

    // An empty writer in the second jury must stay empty and must not shift the names behind it,
    // so the third jury is checked as well.
    const NetAllKampfrichter_t back = NetAllKampfrichter_t::fromWire(bytesOf(allBody), allBody.size());
    QCOMPARE(back.jury[1].ansager(), QStringLiteral("A2"));
    QCOMPARE(back.jury[1].schreiber(), QString());
    QCOMPARE(back.jury[2].schreiber(), QStringLiteral("S3"));
    for (const NetKampfrichter_t& jury : back.jury)
        QCOMPARE(jury.obmann(), QStringLiteral("Otto"));

    // Names filling their fields stay apart; a Latin-1 name is read as such.
    const QByteArray full = TestBodies::jury(repeated('A', 32), "M\xFCller", repeated('O', 32));
    const NetKampfrichter_t names = NetKampfrichter_t::fromWire(bytesOf(full), full.size());
    QCOMPARE(names.ansager(), QString(32, QLatin1Char('A')));
    QCOMPARE(names.schreiber(), QStringLiteral("M\u00FCller"));
    QCOMPARE(names.obmann(), QString(32, QLatin1Char('O')));
}

// ---------------------------------------------------------------- score-sheet header

void TestNetRecords::birthDatePacking_data()
{
    // Worked example: 14 March 2005 gives 5 * 512 + 2 * 32 + 14 = 2638. The first day of 2000
    // gives 1, since year and month both count as 0. The century is not carried.
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("packed");
    QTest::newRow("2005-03-14") << QDate(2005, 3, 14) << 2638;
    QTest::newRow("1999-12-31") << QDate(1999, 12, 31) << 51071;
    QTest::newRow("2000-01-01") << QDate(2000, 1, 1) << 1;
    QTest::newRow("no date") << QDate() << 0xFFE0;
}

void TestNetRecords::birthDatePacking()
{
    QFETCH(QDate, date);
    QFETCH(int, packed);
    Person person;
    person.birthDate = date;
    QCOMPARE(int(NetSprotler_t::fromPerson(person).birth), packed);
}

void TestNetRecords::sheetHeader_data()
{
    QTest::addColumn<Starter_t>("entry");
    QTest::addColumn<bool>("withRules");
    QTest::addColumn<QByteArray>("body");

    // Builds the expected athlete from the same row that filled the database. The surname is cut
    // to 31 bytes, which matters for Frieda alone.
    const auto athleteOf = [this](int i) {
        const Person_& p = persons.at(i);
        return TestBodies::Sportler{p.packed, quint8(p.gender), p.first, QByteArray(p.last).left(31)};
    };
    // Thirty different codes, so a code that lands in the wrong place shows up in the comparison.
    QList<QByteArray> codes;
    for (int i = 0; i < 30; ++i)
        codes.append(QByteArray::number(1001 + i) + "a");
    codes[29] = "12345678"; // fills its field: copied without NUL

    // A team of two clubs: the clubs in athlete order, the federation of the
    // first club, the nation of the first athlete that has one.
    Starter_t team = entryOf(-clubs[0], {0, 1, 2, 3, 4, 5}, "Team Adler-Blitz");
    // Every number differs from the defaults used in the single-rider rows, so a field the encoder
    // forgets cannot pass by chance.
    team.m_w = 2;
    team.Diszi = 6;
    team.AK = 7;
    team.StartNr = 205;
    for (int i = 0; i < 30; ++i)
        std::memcpy(team.u[i], codes.at(i).constData(), size_t(qMin(8, codes.at(i).size() + 1)));
    TestBodies::Starter teamBody;
    teamBody.club = "RV Adler / RSV Blitz";
    teamBody.name = "Team Adler-Blitz";
    for (int i = 0; i < 6; ++i)
        teamBody.athletes.append(athleteOf(i));
    teamBody.gender = 2;
    teamBody.diszi = 6;
    teamBody.ak = 7;
    teamBody.federation = "BDR";
    // Anna, the first athlete, has no nation; Berta's is the first one set.
    teamBody.nation = "AUT";
    teamBody.startNr = 205;
    teamBody.rulesYear = 2022;
    teamBody.codes = codes;
    QTest::newRow("team of two clubs") << team << true << TestBodies::starter(teamBody);

    // The same expectation with a single change: without a rules database the header carries 2006
    // as the rules year.
    teamBody.rulesYear = 2006;
    QTest::newRow("without rules database") << team << false << TestBodies::starter(teamBody);

    Starter_t single = entryOf(clubs[1], {2}, "Carl Huber");
    single.AK = 7;
    single.StartNr = 101;
    std::strcpy(single.u0, "1001a");
    TestBodies::Starter singleBody;
    singleBody.club = "RSV Blitz";
    singleBody.name = "Carl Huber";
    singleBody.athletes = {athleteOf(2)};
    singleBody.gender = 1;
    singleBody.diszi = 1;
    singleBody.ak = 7;
    singleBody.federation = "SRB";
    singleBody.nation = "SUI";
    singleBody.startNr = 101;
    singleBody.rulesYear = 2022;
    singleBody.codes = {"1001a"};
    QTest::newRow("single rider, five empty athletes") << single << true << TestBodies::starter(singleBody);

    // An athlete that cannot be read: no athletes and so no nation.
    Starter_t missing = entryOf(clubs[1], {2, -999999}, "Carl Huber");
    missing.AK = 7;
    missing.StartNr = 101;
    std::strcpy(missing.u0, "1001a");
    TestBodies::Starter missingBody = singleBody;
    missingBody.athletes.clear();
    missingBody.nation.clear();
    QTest::newRow("athlete missing") << missing << true << TestBodies::starter(missingBody);

    // A club that cannot be read: no club text and no sheet name.
    Starter_t noClub = single;
    // No club has this ID. The sheet's name disappears along with the club's, although the entry
    // itself still holds it; athletes, nation and code are not affected.
    noClub.Verein = 4711;
    TestBodies::Starter noClubBody = singleBody;
    noClubBody.club.clear();
    noClubBody.name.clear();
    noClubBody.federation.clear();
    QTest::newRow("club missing") << noClub << true << TestBodies::starter(noClubBody);
}

// Compares the encoded header with the expected one and then checks the log line written along the
// way.
void TestNetRecords::sheetHeader()
{
    QFETCH(Starter_t, entry);
    QFETCH(bool, withRules);
    QFETCH(QByteArray, body);

    DebugLog log;
    Wertungsbogen sheet(&db, &entry, withRules ? &rules : nullptr, nullptr);
    const NetStarter_t record = NetStarter_t::fromWertungsbogen(sheet, false);
    const QByteArray wire = wireOf(record);
    // Has to come before the loop, which indexes both arrays up to 755.
    QCOMPARE(wire.size(), 756);
    // A loop in place of one comparison of the whole arrays, so that a failure names the position
    // and both values. This leads straight to the field concerned.
    for (int i = 0; i < 756; ++i) {
        if (wire.at(i) != body.at(i))
            QFAIL(qPrintable(QStringLiteral("byte %1: %2 instead of %3")
                                 .arg(i)
                                 .arg(uchar(wire.at(i)))
                                 .arg(uchar(body.at(i)))));
    }
    // Name and club are read back from the expected body, so the log must show the texts as they
    // are sent, already cut. Both go into one arg call, which keeps a percent sign inside a name
    // from being taken as a placeholder.
    const QString kopf = QStringLiteral("Kopf: %1 '%2' von '%3' Reglement =%4")
                             .arg(entry.StartNr)
                             .arg(QString::fromUtf8(WireBytes(body).getText(32, 32)),
                                  QString::fromUtf8(WireBytes(body).getText(0, 32)))
                             .arg(withRules ? 2022 : 2006);
    QVERIFY2(log.has(kopf), qPrintable(log.messages.join(QLatin1Char('\n'))));
}

// The sheet goes with its judgements in the competition it is sent in: the
// status byte tells the sheet's state there, from the judgement in force of
// each jury (the newer of a jury's rows) and of the juries the highest.
void TestNetRecords::sheetHeaderStatus_data()
{
    // In the rows below, state 4 is a final judgement, 5 a medical certificate and 6 absence: 14
    // means jury 1, final. The expected status is 0 in competition, 1 absent, 2 certificate and 3
    // out of competition.
    QTest::addColumn<bool>("isOOC");
    // Jury times 10 plus state, each row newer than the one before it.
    QTest::addColumn<QList<int>>("judgements");
    QTest::addColumn<int>("status");

    QTest::newRow("in competition") << false << QList<int>{} << 0;
    QTest::newRow("out of competition") << true << QList<int>{} << 3;
    // A sheet with exactly one judgement gives 0 for a final one even out of competition. With the
    // second jury's row added, the next case gives 3.
    QTest::newRow("out of competition, one final judgement") << true << QList<int>{14} << 0;
    QTest::newRow("out of competition, two juries") << true << QList<int>{14, 24} << 3;
    QTest::newRow("absent") << false << QList<int>{16} << 1;
    QTest::newRow("medical certificate") << false << QList<int>{15} << 2;
    QTest::newRow("out of competition, absent") << true << QList<int>{16} << 1;
    // The absence noted by jury 1 does not make the sheet absent, because jury 2 has judged.
    QTest::newRow("jury 1 absent, jury 2 judged") << false << QList<int>{16, 24} << 0;
    QTest::newRow("judged, then marked absent") << false << QList<int>{14, 16} << 1;
    // The later judgement replaces the earlier absence within the same jury, so the sheet counts
    // as judged and the out-of-competition status shows.
    QTest::newRow("marked absent, then judged") << true << QList<int>{16, 14} << 3;
    QTest::newRow("certificate, then absent") << false << QList<int>{15, 16} << 1;
    QTest::newRow("absent, then certificate") << false << QList<int>{16, 15} << 2;
    // Two rows that agree: absence wins over being out of competition here as it does with a
    // single row.
    QTest::newRow("out of competition, marked absent twice") << true << QList<int>{16, 16} << 1;
}

// Turns the row's numbers into judgements, gives them to a sheet and reads the status byte of the
// encoded header.
void TestNetRecords::sheetHeaderStatus()
{
    QFETCH(bool, isOOC);
    QFETCH(QList<int>, judgements);
    QFETCH(int, status);

    Starter_t entry = entryOf(clubs[0], {0}, "Anna Meier");
    WertungList rows;
    // The list owns its judgements. It is declared before the sheet and so destroyed after it,
    // which keeps the judgements alive for as long as the sheet may use them.
    rows.autoDelete = true;
    for (int i = 0; i < judgements.size(); ++i) {
        auto* w = new Wertung_t(sampleWertung(i));
        // The tens are the jury and the units the state: 16 gives jury 1 and state 6.
        w->Gericht = judgements.at(i) / 10;
        w->State = judgements.at(i) % 10;
        // Moves every further row later by another minute, so that the order in the table is also
        // the order of age by which the judgement in force is chosen.
        w->timeStamp += 60 * i;
        rows.append(w);
    }
    Wertungsbogen sheet(&db, &entry, &rules, nullptr);
    sheet.setWertungen(rows);
    // Started after the sheet has its judgements, so it holds what the encoding itself logs.
    DebugLog log;
    const QByteArray wire = wireOf(NetStarter_t::fromWertungsbogen(sheet, isOOC));
    // Byte 475 of the header is the status.
    QCOMPARE(int(WireBytes(wire).getU8(475)), status);
    // The log names the status only for a sheet with exactly one judgement; with none or several
    // the line must be missing.
    QCOMPARE(log.has(QStringLiteral("Attest/Fehlt = %1").arg(status)), judgements.size() == 1);
}

// Decodes a header and encodes it again.
void TestNetRecords::sheetHeaderReceived()
{
    TestBodies::Starter s;
    s.club = repeated('C', 32);
    s.athletes = {{0xFFE0, 2, "Anna", "Meier"}, {51071, 1, "Emil", "Kurz"}};
    s.status = 3;
    s.nation = "GER";
    // Larger than 32767, so reading the start number as a signed 16-bit value would give -25331
    // and fail.
    s.startNr = 40205;
    s.rulesYear = 2022;
    const QByteArray body = TestBodies::starter(s);
    const NetStarter_t record = NetStarter_t::fromWire(bytesOf(body), body.size());
    QCOMPARE(int(record.sportler[0].birth), 0xFFE0);
    QCOMPARE(int(record.sportler[1].birth), 51071);
    QCOMPARE(int(record.sportler[1].gender), 1);
    QCOMPARE(QByteArray(record.sportler[1].Nachname), QByteArray("Kurz"));
    QCOMPARE(int(record.status), 3);
    QCOMPARE(int(record.StartNr), 40205);
    QCOMPARE(int(record.reglement), 2022);
    // The nation is compared with its four bytes, including the NUL, and not merely up to it.
    QCOMPARE(QByteArray(record.Nation, 4), QByteArray("GER\0", 4));
    // The club fills its 32 bytes without a NUL and must come back out the same. This decoder
    // therefore keeps the raw bytes, unlike that of NetStarterLong, which gives up the last byte
    // of a full field.
    QCOMPARE(wireOf(record), body);
}

// ---------------------------------------------------------------- display starters

void TestNetRecords::nextStarter_data()
{
    QTest::addColumn<Starter_t>("entry");
    QTest::addColumn<bool>("withRules");
    QTest::addColumn<TestBodies::StarterLong>("expected");

    Starter_t single = entryOf(clubs[0], {2}, "Carl Huber");
    single.AK = 7;
    single.StartNr = 101;
    // The points set up for the programme are what the display record carries as points.
    single.aufgestellt = 54321;
    for (int i = 0; i < 5; ++i)
        std::strcpy(single.u[i], "1001a");
    TestBodies::StarterLong body;
    body.startNr = 101;
    body.count = 5;
    body.points = 54321;
    body.name = "Carl Huber";
    body.club = "RV Adler";
    body.diszi = QStringLiteral("1er Kunst Elite M\u00E4nner").toUtf8();
    // Discipline times 24 plus gender times 8 plus age class: 24 + 8 + 7 = 39 here, and 96 + 16 +
    // 3 = 115 for the team below.
    body.combinedID = 1 * 24 + 1 * 8 + 7;
    body.federation = "BDR";
    body.nation = "SUI";
    QTest::newRow("single rider") << single << true << body;

    // The discipline's title comes from the rules database. Without one it is empty, while the
    // combined number is still sent.
    body.diszi.clear();
    QTest::newRow("without rules database") << single << false << body;

    // The name is cut to 31 bytes; the team's nation is the first one set.
    Starter_t team = entryOf(-clubs[1], {0, 4, 1}, "");
    std::memset(team.WbName, 'N', 40);
    team.m_w = 2;
    team.Diszi = 4;
    team.AK = 3;
    team.StartNr = 305;
    TestBodies::StarterLong teamBody;
    teamBody.startNr = 305;
    // No exercise is filled in, and the count is still 1; exerciseCount covers this lower limit.
    teamBody.count = 1;
    teamBody.name = repeated('N', 31);
    teamBody.club = "RV Adler / RSV Blitz";
    teamBody.diszi = "4er Kunst B";
    teamBody.combinedID = 4 * 24 + 2 * 8 + 3;
    teamBody.federation = "BDR";
    teamBody.nation = "AUT";
    QTest::newRow("team") << team << true << teamBody;
}

// Checks both directions with one expectation: the sheet is encoded to the body, and the body is
// decoded back to the values.
void TestNetRecords::nextStarter()
{
    QFETCH(Starter_t, entry);
    QFETCH(bool, withRules);
    QFETCH(TestBodies::StarterLong, expected);

    Wertungsbogen sheet(&db, &entry, withRules ? &rules : nullptr, nullptr);
    const QByteArray body = TestBodies::starterLong(expected);
    QCOMPARE(wireOf(NetStarterLong::fromWertungsbogen(sheet)), body);

    compareStarterLong(NetStarterLong::fromWire(bytesOf(body), body.size()), expected);
}

// The count is the position of the last filled place and not the number of filled places: 0 and 7
// give 8, gap included. An empty programme gives 1, the same as one exercise.
void TestNetRecords::exerciseCount_data()
{
    QTest::addColumn<QList<int>>("filled");
    QTest::addColumn<int>("count");
    QTest::newRow("none") << QList<int>{} << 1;
    QTest::newRow("only the first") << QList<int>{0} << 1;
    QTest::newRow("second") << QList<int>{1} << 2;
    QTest::newRow("with a gap") << QList<int>{0, 7} << 8;
    QTest::newRow("last place") << QList<int>{0, 1, 29} << 30;
}

void TestNetRecords::exerciseCount()
{
    QFETCH(QList<int>, filled);
    QFETCH(int, count);
    Starter_t entry = entryOf(clubs[0], {0}, "Anna Meier");
    for (int i : filled)
        std::strcpy(entry.u[i], "1001a");
    Wertungsbogen sheet(&db, &entry, nullptr, nullptr);
    // Byte 3 of the record holds the count. The sheet works without a rules database here, as the
    // count does not depend on one.
    QCOMPARE(int(WireBytes(wireOf(NetStarterLong::fromWertungsbogen(sheet))).getU8(3)), count);
}

void TestNetRecords::requestedStarter_data()
{
    QTest::addColumn<QByteArray>("diszi");
    QTest::addColumn<bool>("given");
    QTest::addColumn<QByteArray>("sentDiszi");
    const QByteArray title = QStringLiteral("1er Kunst Elite M\u00E4nner").toUtf8();
    QTest::newRow("discipline text") << title << true << title;
    // The field has 52 bytes and its last is kept for the NUL, so 51 of the 60 letters are sent.
    QTest::newRow("long discipline text") << repeated('D', 60) << true << repeated('D', 51);
    QTest::newRow("no discipline text") << QByteArray() << false << QByteArray();
}

// Encodes a starter from an entry of the results list instead of a sheet. The entry has no
// discipline text of its own, so that one is passed separately.
void TestNetRecords::requestedStarter()
{
    QFETCH(QByteArray, diszi);
    QFETCH(bool, given);
    QFETCH(QByteArray, sentDiszi);

    // Every text of the entry fills its field: each is cut before the last byte.
    StartErgebnisList_t entry;
    // The local struct starts with undefined contents. Clearing it gives the fields not set below
    // a known value.
    std::memset(&entry, 0, sizeof(entry));
    entry.StartNr = 305;
    entry.rank = 2;
    entry.aufgestellt = 9876;
    // Neither the result nor the rank appears in the expected body: the points sent are those set
    // up, 9876.
    entry.result = 8765;
    entry.combinedID = 39;
    // Exactly 32 letters without a NUL, so an encoder that looked for the end of the text would
    // read on into the next field.
    std::memset(entry.WbName, 'N', 32);
    std::memset(entry.club, 'C', 32);
    std::memset(entry.Verband, 'V', 32);
    std::memcpy(entry.Nation, "GERX", 4);

    TestBodies::StarterLong expected;
    expected.startNr = 305;
    expected.points = 9876;
    expected.name = repeated('N', 31);
    expected.club = repeated('C', 31);
    expected.diszi = sentDiszi;
    expected.combinedID = 39;
    expected.federation = repeated('V', 31);
    expected.nation = "GER";
    // A null pointer stands for a missing text and must give an empty field.
    QCOMPARE(wireOf(NetStarterLong::fromErgebnis(entry, given ? diszi.constData() : nullptr)),
             TestBodies::starterLong(expected));
}

void TestNetRecords::starterLongReceived_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<TestBodies::StarterLong>("expected");

    TestBodies::StarterLong s;
    s.startNr = 65001;
    s.state = 5;
    s.count = 17;
    // Four different bytes with the top bit set, so a swapped byte order or a signed reading
    // changes the value. The start number 65001 likewise lies beyond the signed 16-bit range.
    s.points = 0x89ABCDEF;
    s.earned = 4321;
    s.name = "Anna Meier";
    s.club = "RV Adler";
    s.diszi = "1er Kunst Frauen";
    s.combinedID = 0x01020339;
    s.federation = "BDR";
    s.nation = "GER";
    QTest::newRow("whole record") << TestBodies::starterLong(s) << s;

    // An older station's shorter record: federation and nation stay empty.
    TestBodies::StarterLong older = s;
    older.federation.clear();
    older.nation.clear();
    // The 140 bytes end before federation and nation, so these must be empty while the fields in
    // front of them are read as usual.
    QTest::newRow("older form") << TestBodies::starterLong(s).left(140) << older;

    TestBodies::StarterLong full = s;
    full.name = repeated('n', 32);
    full.club = repeated('c', 32);
    full.diszi = repeated('d', 52);
    full.federation = repeated('f', 32);
    full.nation = "ABCD";
    TestBodies::StarterLong bounded = full;
    // Where a text fills its field, the decoder gives the last byte to the NUL, so each expected
    // text is one character shorter than what arrived.
    bounded.name.chop(1);
    bounded.club.chop(1);
    bounded.diszi.chop(1);
    bounded.federation.chop(1);
    bounded.nation.chop(1);
    QTest::newRow("texts without NUL") << TestBodies::starterLong(full) << bounded;
}

// Decodes only, because such short or unterminated records are never produced by the encoder.
void TestNetRecords::starterLongReceived()
{
    QFETCH(QByteArray, body);
    QFETCH(TestBodies::StarterLong, expected);
    compareStarterLong(NetStarterLong::fromWire(bytesOf(body), body.size()), expected);
}

// The short display record, which has a name but no club or discipline.
void TestNetRecords::displayScore()
{
    NetStarter score;
    std::memset(&score, 0, sizeof(score));
    score.StartNr = 999;
    score.state = 4;
    score.uebungen = 12;
    score.points = 123456;
    // Its bytes 1, 2, 3 and 4 make the byte order visible at once if the comparison fails.
    score.earned = 0x01020304;
    std::strcpy(score.name, "Anna Meier");
    const QByteArray body = TestBodies::netStarter(999, 4, 12, 123456, 0x01020304, "Anna Meier");
    QCOMPARE(wireOf(score), body);

    const NetStarter back = NetStarter::fromWire(bytesOf(body), body.size());
    QCOMPARE(int(back.StartNr), 999);
    QCOMPARE(int(back.state), 4);
    QCOMPARE(int(back.uebungen), 12);
    QCOMPARE(back.points, quint32(123456));
    QCOMPARE(back.earned, quint32(0x01020304));
    QCOMPARE(QByteArray(back.name), QByteArray("Anna Meier"));

    // A name of 32 bytes without a NUL loses its last character, as in the longer record.
    const QByteArray full = TestBodies::netStarter(1, 0, 0, 0, 0, repeated('x', 32));
    QCOMPARE(QByteArray(NetStarter::fromWire(bytesOf(full), full.size()).name), repeated('x', 31));
}

// ---------------------------------------------------------------- results list

void TestNetRecords::ergebnis_data()
{
    // The place is one byte on the wire and is read back as a signed number, so what arrives can
    // differ from what was sent. The table therefore has columns for both. Results are 32-bit and
    // keep their sign.
    QTest::addColumn<int>("startNr");
    QTest::addColumn<int>("place");
    QTest::addColumn<bool>("isOOC");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("placeByte");
    QTest::addColumn<int>("receivedPlace");
    QTest::addColumn<bool>("receivedOOC");

    QTest::newRow("first place") << 101 << 1 << false << 12345 << 1 << 1 << false;
    QTest::newRow("place 127") << 102 << 127 << false << 100 << 127 << 127 << false;
    // The byte 200 read as signed is 200 - 256 = -56.
    QTest::newRow("place 200") << 103 << 200 << false << 100 << 200 << -56 << false;
    // Out of competition is sent as 255 in the byte of the place, so the real place 3 is lost. The
    // receiver gets 100 in its stead, together with the flag.
    QTest::newRow("out of competition") << 104 << 3 << true << 9999 << 255 << 100 << true;
    // A real place of 255 has the same byte and so comes back as out of competition.
    QTest::newRow("place 255") << 105 << 255 << false << 1 << 255 << 100 << true;
    QTest::newRow("no result") << 40000 << 0 << false << -100000 << 0 << 0 << false;
    QTest::newRow("absent") << 106 << 0 << false << -99999 << 0 << 0 << false;
    QTest::newRow("medical certificate") << 107 << 0 << false << -99998 << 0 << 0 << false;
}

void TestNetRecords::ergebnis()
{
    QFETCH(int, startNr);
    QFETCH(int, place);
    QFETCH(bool, isOOC);
    QFETCH(int, result);
    QFETCH(int, placeByte);
    QFETCH(int, receivedPlace);
    QFETCH(bool, receivedOOC);

    StartErgebnisList_t entry;
    // Fills the fields that are not set below with a pattern, so an encoder that picked up one of
    // them would produce a wrong body.
    std::memset(&entry, 0x11, sizeof(entry));
    entry.StartNr = startNr;
    entry.rank = place;
    entry.isOOC = isOOC;
    entry.result = result;
    const QByteArray body = TestBodies::ergebnis(quint16(startNr), quint8(placeByte), quint32(result));
    QCOMPARE(wireOf(NetErgebnis_t::fromErgebnis(entry)), body);

    StartErgebnisList_t back;
    // Another pattern on the receiving side. The expected entry starts from zero, so readInto has
    // to clear whatever the body does not carry.
    std::memset(&back, 0x22, sizeof(back));
    NetErgebnis_t::fromWire(bytesOf(body), body.size()).readInto(back);
    StartErgebnisList_t expected;
    std::memset(&expected, 0, sizeof(expected));
    expected.StartNr = startNr;
    expected.rank = receivedPlace;
    expected.isOOC = receivedOOC;
    expected.result = result;
    // Compares the raw memory and not single fields, so leftovers of the pattern show even in
    // texts and points that this test does not name.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(&back), sizeof(back)),
             QByteArray(reinterpret_cast<const char*>(&expected), sizeof(expected)));
}

void TestNetRecords::ergebnisList()
{
    // Two entries and three bytes more. The remainder is too short for an entry and must be
    // ignored, not read as a third one.
    const QByteArray body = TestBodies::ergebnis(101, 1, 500) + TestBodies::ergebnis(102, 255, quint32(-99999))
                            + QByteArray("\x01\x02\x03", 3);
    StartErgebnisList list;
    // Makes the list delete the entries the decoder creates for it. The second list stays empty
    // and has nothing to delete.
    list.autoDelete = true;
    NetErgebnis_t::listFromWire(bytesOf(body), body.size(), list);
    QCOMPARE(list.count(), 2);
    QCOMPARE(list.at(0)->StartNr, 101);
    QCOMPARE(list.at(0)->result, 500);
    QCOMPARE(list.at(1)->rank, 100);
    QVERIFY(list.at(1)->isOOC);
    QCOMPARE(list.at(1)->result, -99999);

    StartErgebnisList none;
    // Seven bytes are less than one entry, so nothing may be added.
    NetErgebnis_t::listFromWire(bytesOf(body), 7, none);
    QVERIFY(none.isEmpty());
}

// ---------------------------------------------------------------- judgements

void TestNetRecords::fullWertung_data()
{
    QTest::addColumn<Wertung_t>("wertung");
    QTest::newRow("final judgement") << sampleWertung(0);
    Wertung_t absent = sampleWertung(9);
    absent.State = 6;
    QTest::newRow("absent") << absent;
    // Limits of the value ranges: a negative state, the largest 16-bit start number, the smallest
    // 32-bit deduction, and a negative value in the last of the tactical places used here.
    Wertung_t extremes = sampleWertung(1);
    extremes.State = -1;
    extremes.Startnummer = 65535;
    extremes.AbzugSchw = std::numeric_limits<qint32>::min();
    extremes.T[8].PKT = -1;
    QTest::newRow("extremes") << extremes;
}

// Encodes a judgement and decodes the same body into a second one.
void TestNetRecords::fullWertung()
{
    QFETCH(Wertung_t, wertung);
    const QByteArray body = TestBodies::fullWertung(wertung);
    QCOMPARE(wireOf(FullWertung::fromWertung(wertung)), body);

    Wertung_t back;
    // The pattern makes a field the decoder forgets differ from the original, where memory that
    // happened to be right could hide it.
    std::memset(&back, 0x33, sizeof(back));
    FullWertung::fromWire(bytesOf(body), body.size()).readInto(back);
    compareCarried(back, wertung, 0);
}

void TestNetRecords::uebungsWertung_data()
{
    // The index 0 or less means the start of the programme, 1 to 30 an exercise, and anything
    // above 30 the end. Values outside the range pick the same marks as the nearest end.
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("marks");

    // Tactical entries of exercise 5 in places 2 and 6: the first counts.
    QTest::newRow("start of the programme") << 0 << 0 << 0 << QByteArray("\x01\x02\x03\x04\x05");
    QTest::newRow("before the start") << -1 << 0 << 0 << QByteArray("\x01\x02\x03\x04\x05");
    // Both places filled by the test belong to exercise 5. The values of the first, 250 points and
    // count 2, are expected, not those of the second and not a sum.
    QTest::newRow("exercise with tactical points") << 5 << 250 << 2 << QByteArray("\x04\x05\x06\x07\xF6");
    QTest::newRow("exercise without") << 7 << 0 << 0 << QByteArray("\x06\x07\x08\x09\xF4");
    QTest::newRow("last exercise") << 30 << 0 << 0 << QByteArray("\x1D\x1E\x1F\x20\xDD");
    QTest::newRow("end of the programme") << 31 << 0 << 0 << QByteArray("\x06\x07\x08\x09\x0A");
    // The marks are those of the end, but the index byte is cut to its low 8 bits: 300 & 0xFF is
    // 44. In the same way -1 is sent as 255.
    QTest::newRow("beyond the end") << 300 << 0 << 0 << QByteArray("\x06\x07\x08\x09\x0A");
}

void TestNetRecords::uebungsWertung()
{
    QFETCH(int, index);
    QFETCH(int, points);
    QFETCH(int, count);
    QFETCH(QByteArray, marks);

    Wertung_t w = sampleWertung(0);
    // Removes the sample's own tactical entries, so the two set below are the only ones an
    // exercise can match.
    for (WertungTactical_t& t : w.T)
        t = {0, 0, 0};
    w.T[2] = {250, 5, 2};
    w.T[6] = {999, 5, 9};
    w.State = 3;
    // The deductions are taken from the judgement itself, as they go out unchanged whatever the
    // index is.
    const QByteArray body =
        TestBodies::uebungsWertung(w.AbzugSchw, w.AbzugAusf, points, 201, quint8(index), 3, quint8(count), marks);
    QCOMPARE(wireOf(NetUebungsWertung_t::fromWertung(w, index)), body);

    const NetUebungsWertung_t back = NetUebungsWertung_t::fromWire(bytesOf(body), body.size());
    QCOMPARE(back.AbzugSchw, w.AbzugSchw);
    QCOMPARE(back.AbzugAusf, w.AbzugAusf);
    QCOMPARE(back.points, points);
    QCOMPARE(int(back.StartNr), 201);
    QCOMPARE(int(back.index), index & 0xFF);
    QCOMPARE(int(back.State), 3);
    QCOMPARE(int(back.count), count);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(back.marks), 5), marks);
}

// The answer to a received entry, with its checksum, number, class and an error text.
void TestNetRecords::starterResponse()
{
    Starter_t entry = entryOf(clubs[0], {0}, "Anna Meier");
    // Above the range of a signed int, so it is stored as a negative number. The body must
    // nevertheless carry the same 32 bits.
    entry.Prufsumme = int(0x9B00A918);
    entry.ID = 70205;
    entry.Diszi = 4;
    entry.AK = 3;
    const QString error = QStringLiteral("\u00DCbung 1001a unbekannt");
    // The ID is cut to 16 bits: 70205 - 65536 = 4669. The error text goes out as UTF-8, so its
    // first letter takes two bytes.
    QCOMPARE(wireOf(NetStarterResponse::fromStarter(entry, error)),
             TestBodies::starterResponse(0x9B00A918, 70205 & 0xFFFF, 4, 3, error.toUtf8()));
    // The error's field has 256 bytes, of which 255 can be text.
    QCOMPARE(wireOf(NetStarterResponse::fromStarter(entry, QString(300, QLatin1Char('e')))),
             TestBodies::starterResponse(0x9B00A918, 70205 & 0xFFFF, 4, 3, repeated('e', 255)));

    // Uses the upper limits for the unsigned fields and an error text without a NUL, which the
    // decoder has to end after 255 characters.
    const QByteArray body = TestBodies::starterResponse(0xFFFFFFFE, 65535, 4, 3, repeated('x', 256));
    const NetStarterResponse back = NetStarterResponse::fromWire(bytesOf(body), body.size());
    QCOMPARE(back.Prufsumme, 0xFFFFFFFEu);
    QCOMPARE(int(back.number), 65535);
    QCOMPARE(int(back.Diszi), 4);
    QCOMPARE(int(back.AK), 3);
    QCOMPARE(QByteArray(back.error), repeated('x', 255));
}

void TestNetRecords::wholeWertung_data()
{
    QTest::addColumn<int>("judgements");
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("three") << 3;
    QTest::newRow("four, three sent") << 4;
}

// Sends a whole sheet with its judgements and reads it back into an entry and a list.
void TestNetRecords::wholeWertung()
{
    QFETCH(int, judgements);

    Starter_t entry = entryOf(clubs[0], {0}, "Anna Meier");
    entry.m_w = 2;
    entry.AK = 3;
    entry.StartNr = 205;
    QList<QByteArray> codes;
    for (int i = 0; i < 30; ++i) {
        // The code at index 12 fills its 8 bytes without a NUL, with ordinary codes on both sides
        // of it. A wrong end would therefore damage a neighbour.
        codes.append(i == 12 ? repeated('8', 8) : QByteArray::number(1001 + i) + "b");
        std::memcpy(entry.u[i], codes.at(i).constData(), size_t(qMin(8, codes.at(i).size() + 1)));
    }
    WertungList list;
    list.autoDelete = true;
    QList<QByteArray> sent;
    for (int i = 0; i < judgements; ++i) {
        list.append(new Wertung_t(sampleWertung(i)));
        // A record holds at most three judgements, so a fourth is left out of the expected body.
        if (i < 3)
            sent.append(TestBodies::fullWertung(sampleWertung(i)));
    }
    Wertungsbogen sheet(&db, &entry, nullptr, nullptr);
    sheet.setWertungen(list);

    DebugLog log;
    int count = -1;
    const WholeWertung record = WholeWertung::fromWertungsbogen(sheet, &count);
    QCOMPARE(count, qMin(judgements, 3));
    // The log names the judgements the sheet has, so 4 in the last row, whereas count gives the 3
    // that are sent.
    QVERIFY(log.has(QStringLiteral("sendWholeWertung (%1)").arg(judgements)));
    // 1012 bytes are the head of 280 and three judgements of 244, which is the longest form of
    // this record.
    QByteArray wire(1012, '\x5A');
    // The length depends on the count: 280, 524 or 1012 bytes in these rows.
    const int length = record.toWire(reinterpret_cast<uchar*>(wire.data()), count);
    QCOMPARE(length, 280 + 244 * count);
    const QByteArray body = TestBodies::wholeWertung(205, 2, 3, "Anna Meier", codes, sent);
    QCOMPARE(wire.left(length), body);

    Starter_t starter;
    WertungList received;
    received.autoDelete = true;
    QCOMPARE(WholeWertung::fromWire(bytesOf(body), body.size(), starter, received), count);
    Starter_t expected;
    // The received entry is compared as raw memory with one that is zero apart from the fields the
    // head carries. The decoder must therefore clear the rest of the entry, which is left
    // uninitialised above.
    std::memset(&expected, 0, sizeof(expected));
    expected.StartNr = 205;
    expected.m_w = 2;
    expected.AK = 3;
    std::strcpy(expected.WbName, "Anna Meier");
    // Copied as a block, because the code without a NUL has to arrive in its place with exactly 8
    // bytes.
    std::memcpy(expected.u, entry.u, sizeof(entry.u));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(&starter), sizeof(starter)),
             QByteArray(reinterpret_cast<const char*>(&expected), sizeof(expected)));
    QCOMPARE(received.count(), count);
    for (int i = 0; i < count; ++i) {
        compareCarried(*received.at(i), sampleWertung(i), i + 1);
        // A failed comparison in compareCarried leaves only that helper. Without this check the
        // loop would go on and report follow-up failures for the other judgements.
        if (QTest::currentTestFailed())
            return;
    }
}

void TestNetRecords::wholeWertungReceivedHead()
{
    // A name filling its field stays 31 bytes and leaves the codes alone;
    // gender and age class are signed bytes, the start number is not.
    const QByteArray body = TestBodies::wholeWertung(0xFFFF, 0xFF, 0x80, repeated('W', 32), {"1001a", "1002b"}, {});
    Starter_t starter;
    WertungList received;
    // No judgements follow the head, so the return value is 0 and the list stays empty.
    QCOMPARE(WholeWertung::fromWire(bytesOf(body), body.size(), starter, received), 0);
    QCOMPARE(QByteArray(starter.WbName), repeated('W', 31));
    QCOMPARE(QByteArray(starter.u0), QByteArray("1001a"));
    QCOMPARE(QByteArray(starter.u1), QByteArray("1002b"));
    QCOMPARE(starter.StartNr, 65535);
    QCOMPARE(starter.m_w, -1);
    QCOMPARE(starter.AK, -128);
    QVERIFY(received.isEmpty());
}

// ---------------------------------------------------------------- text message

void TestNetRecords::textMessage_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("sentText");

    QTest::newRow("warning") << 2 << QStringLiteral("Chief 1 antwortet nicht") << QByteArray("Chief 1 antwortet nicht");
    // Only the low byte of the type is sent: 0x103 arrives as 3.
    QTest::newRow("type cut to a byte") << 0x103 << QStringLiteral("x") << QByteArray("x");
    QTest::newRow("empty") << 1 << QString() << QByteArray();
    // The text's field has 900 bytes including the NUL, which leaves 899 for the text. For
    // umlauts, 450 of them would need 900 bytes and so one too many.
    QTest::newRow("1000 characters") << 3 << QString(1000, QLatin1Char('a')) << repeated('a', 899);
    // Two-byte characters are not split: 449 of them fill 898 bytes.
    QTest::newRow("1000 umlauts") << 3 << QString(1000, QChar(0xE4)) << QString(449, QChar(0xE4)).toUtf8();
}

// Encodes a message with a fixed time and decodes the resulting body.
void TestNetRecords::textMessage()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(QByteArray, sentText);

    NetTextMessage message;
    message.time = QTime(13, 5, 9);
    message.type = type;
    message.text = text;
    QByteArray wire(1020, '\x5A');
    const int length = message.toWire(reinterpret_cast<uchar*>(wire.data()), wire.size());
    // Hour, minute, second and type take a byte each, followed by the text and one NUL. The body
    // ends there and is not padded to the size of the field.
    const QByteArray body = QByteArray("\x0D\x05\x09", 3) + char(type & 0xFF) + sentText + '\0';
    QCOMPARE(length, body.size());
    QCOMPARE(wire.left(length), body);

    const NetTextMessage back = NetTextMessage::fromWire(bytesOf(body), body.size());
    QCOMPARE(back.time, QTime(13, 5, 9));
    QCOMPARE(back.type, type & 0xFF);
    // Compared with the text that was sent and not with the original, since long texts are
    // shortened on the way.
    QCOMPARE(back.text, QString::fromUtf8(sentText));
}

void TestNetRecords::textMessageCurrentTime()
{
    // The time is left unset on purpose, in which case toWire puts in the current one.
    NetTextMessage message;
    message.type = 2;
    message.text = QStringLiteral("x");
    uchar body[16];
    const QTime before = QTime::currentTime();
    // Four bytes of head, one letter and the NUL make 6.
    QCOMPARE(message.toWire(body, int(sizeof(body))), 6);
    const QTime after = QTime::currentTime();
    const QTime sent(body[0], body[1], body[2]);
    QVERIFY(sent.isValid());
    // The body has whole seconds only. A message encoded at 12:00:00.900 says 12:00:00 and would
    // seem to lie before the start, so the lower limit is cut to whole seconds as well.
    QVERIFY2(sent >= QTime(before.hour(), before.minute(), before.second()) && sent <= after,
             qPrintable(sent.toString()));

    // A small buffer shortens the text.
    QCOMPARE(message.toWire(body, 5), 5);
    QCOMPARE(body[4], uchar(0));
}

void TestNetRecords::textMessageReceived_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");

    // Another station cut a UTF-8 text inside a character: read as Latin-1.
    const QByteArray cut = QString(449, QChar(0xE4)).toUtf8() + "\xC3";
    QTest::newRow("cut inside a character") << QByteArray("\x08\x00\x00\x03", 4) + cut + '\0' << QTime(8, 0)
                                            << 3 << QString::fromLatin1(cut);
    // The text is joined on as a separate literal because a, b and c are hex digits and would
    // otherwise be read as part of the escape before them. The type is read without a sign, so
    // 0xFF is 255.
    QTest::newRow("no NUL before the end") << QByteArray("\x17\x3B\x3B\xFF", 4) + "abc" << QTime(23, 59, 59)
                                           << 255 << "abc";
    // Reading stops at the field's 900 bytes even without a NUL. That is one character more than
    // toWire would write, because the decoder does not reserve a place for the end.
    QTest::newRow("text longer than its field") << QByteArray("\x01\x02\x03\x02", 4) + repeated('t', 950)
                                                << QTime(1, 2, 3) << 2 << QString(900, QLatin1Char('t'));
    QTest::newRow("head only") << QByteArray("\x01\x02\x03\x02", 4) << QTime(1, 2, 3) << 2 << QString();
    // Hour 0x19 is 25, which makes the time invalid; type and text must be read all the same.
    QTest::newRow("invalid time") << QByteArray("\x19\x00\x00\x01x", 5) << QTime() << 1 << "x";
}

void TestNetRecords::textMessageReceived()
{
    QFETCH(QByteArray, body);
    QFETCH(QTime, time);
    QFETCH(int, type);
    QFETCH(QString, text);
    const NetTextMessage message = NetTextMessage::fromWire(bytesOf(body), body.size());
    QCOMPARE(message.time, time);
    QCOMPARE(message.type, type);
    QCOMPARE(message.text, text);
}

// ---------------------------------------------------------------- training times

void TestNetRecords::trainings()
{
    // Encodes more entries than fit and checks which of them come back.
    TrainingsData data;
    data.first = 1700000000;
    data.second = 1700003600;
    data.third = 600;
    QList<TestBodies::TrainingsEntry> sent;
    for (int i = 0; i < 20; ++i) {
        TrainingsEntry entry;
        std::memset(&entry, 0, sizeof(entry));
        entry.time = 1700000000 + 300 * i;
        // One name without a NUL in the middle of the list. Its field on the wire is 60 bytes, so
        // 59 letters of the 64 are sent, and the entries behind it must be unaffected.
        if (i == 3)
            std::memset(entry.name, 'L', sizeof(entry.name)); // 64 bytes, no NUL
        else
            std::snprintf(entry.name, sizeof(entry.name), "Starter %d", i);
        data.entries.append(entry);
        // The expected body ends after 15 entries, the number that fits.
        if (i < 15)
            sent.append({quint32(entry.time), i == 3 ? repeated('L', 59) : QByteArray("Starter ") + QByteArray::number(i)});
    }
    QByteArray wire(1020, '\x5A');
    // With a head of 24 bytes and 64 per entry, 15 entries need 984 of the 1020 bytes and a 16th
    // would need 1048. The last two arguments are the area, negative here to check its sign, and
    // the time of sending.
    const int length = data.toWire(reinterpret_cast<uchar*>(wire.data()), wire.size(), -2, 1700000123);
    QCOMPARE(length, 24 + 15 * 64);
    const QByteArray body = TestBodies::trainings(1700000000, 1700003600, 600, 1700000123, -2, sent);
    QCOMPARE(wire.left(length), body);

    // A buffer for three entries takes three.
    QCOMPARE(data.toWire(reinterpret_cast<uchar*>(wire.data()), 24 + 3 * 64 + 10, 1, 0), 24 + 3 * 64);

    quint32 sendTime = 0;
    int area = 0;
    // The time of sending and the area do not belong to TrainingsData, so they come back through
    // the two pointers.
    const TrainingsData back = TrainingsData::fromWire(bytesOf(body), body.size(), &sendTime, &area);
    QCOMPARE(sendTime, 1700000123u);
    QCOMPARE(area, -2);
    QCOMPARE(back.first, time_t(1700000000));
    QCOMPARE(back.second, time_t(1700003600));
    QCOMPARE(back.third, time_t(600));
    QCOMPARE(back.entries.size(), 15);
    for (int i = 0; i < 15; ++i) {
        QCOMPARE(back.entries.at(i).time, time_t(sent.at(i).time));
        QCOMPARE(QByteArray(back.entries.at(i).name), sent.at(i).name);
    }
}

void TestNetRecords::trainingsReceived()
{
    // A name filling its whole field stops before the entry's last byte and
    // never runs into the next entry; times are read without sign.
    QByteArray body = TestBodies::trainings(0xFFFFFFFF, 2, 3, 4, 1,
                                            {{0xFFFFFFFF, repeated('n', 60)}, {0x41414141, "Next"}});
    // Both pointers may be null when the caller does not want the values.
    const TrainingsData back = TrainingsData::fromWire(bytesOf(body), body.size(), nullptr, nullptr);
    // As a signed 32-bit number this value would be -1, a moment before 1970.
    QCOMPARE(back.first, time_t(4294967295LL));
    QCOMPARE(back.entries.size(), 2);
    QCOMPARE(back.entries.at(0).time, time_t(4294967295LL));
    QCOMPARE(QByteArray(back.entries.at(0).name), repeated('n', 59));
    QCOMPARE(QByteArray(back.entries.at(1).name), QByteArray("Next"));

    // A rest shorter than an entry is no entry; a head without entries has none.
    QCOMPARE(TrainingsData::fromWire(bytesOf(body), 24 + 64 + 63, nullptr, nullptr).entries.size(), 1);
    QCOMPARE(TrainingsData::fromWire(bytesOf(body), 24, nullptr, nullptr).entries.size(), 0);
}

// ---------------------------------------------------------------- lists and short bodies

void TestNetRecords::lists()
{
    // Larger than any list written here, so the limits passed to the functions decide what fits,
    // and not the array.
    uchar wire[64];

    // The factor is sent in thousandths, cut and not rounded: 1.2345 becomes 1234. Numbers beyond
    // 16 bits wrap: 70050 - 65536 = 4514, and 70.0 becomes 70000 - 65536 = 4464.
    const FactorList factors = {{49, 1.2345}, {70000 + 50, 70.0}, {51, 0.5}, {52, 1.0}};
    QCOMPARE(factorListToWire(factors, wire, int(sizeof(wire))), 16);
    const QByteArray factorBody =
        WireBytes().be16(0, 49).be16(2, 1234).be16(4, 4514).be16(6, 4464).be16(8, 51).be16(10, 500).be16(12, 52).be16(14, 1000).bytes;
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(wire), 16), factorBody);
    const FactorList factorsBack = factorListFromWire(bytesOf(factorBody), factorBody.size());
    QCOMPARE(factorsBack.size(), 4);
    QCOMPARE(factorsBack.at(0).combinedID, 49);
    // The fourth decimal is lost on the way, so 1.234 comes back for 1.2345.
    QCOMPARE(factorsBack.at(0).factor, 1.234);
    QCOMPARE(factorsBack.at(1).combinedID, 4514);
    QCOMPARE(factorsBack.at(1).factor, 4.464);
    QCOMPARE(factorsBack.at(2).factor, 0.5);
    // Only what the buffer holds is written.
    QCOMPARE(factorListToWire(factors, wire, 10), 8);

    // Each entry is a combined number and its points, both of 16 bits; 65535 must come back
    // unsigned.
    const QualiList quali = {{49, 12345}, {65535, 0}};
    QCOMPARE(qualiListToWire(quali, wire, int(sizeof(wire))), 8);
    const QByteArray qualiBody = WireBytes().be16(0, 49).be16(2, 12345).be16(4, 65535).be16(6, 0).bytes;
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(wire), 8), qualiBody);
    const QualiList qualiBack = qualiListFromWire(bytesOf(qualiBody), qualiBody.size() + 0);
    QCOMPARE(qualiBack.size(), 2);
    QCOMPARE(int(qualiBack.at(0).points), 12345);
    QCOMPARE(int(qualiBack.at(1).combinedID), 65535);

    // Start numbers are cut to 16 bits as well: 70000 becomes 4464 and -1 becomes 65535.
    const StarterRequestList request = {101, 205, 70000, -1};
    QCOMPARE(starterRequestToWire(request, wire, int(sizeof(wire))), 8);
    const QByteArray requestBody = WireBytes().be16(0, 101).be16(2, 205).be16(4, 4464).be16(6, 65535).bytes;
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(wire), 8), requestBody);
    // Seven bytes hold three whole numbers, and the odd byte at the end is ignored.
    QCOMPARE(starterRequestFromWire(bytesOf(requestBody), 7), (StarterRequestList{101, 205, 4464}));
}

void TestNetRecords::shortBodies()
{
    uchar wire[64];
    // The encoder in the argument runs first and fills wire; its returned length then says how
    // much is copied out for the comparison.
    const auto written = [&wire](int length) { return QByteArray(reinterpret_cast<const char*>(wire), length); };

    QCOMPARE(written(flagToWire(true, wire)), QByteArray("\x01"));
    QCOMPARE(written(flagToWire(false, wire)), QByteArray("\x00", 1));
    // Any value other than 0 counts as set, not just the 1 that flagToWire writes. An empty body
    // means not set.
    QVERIFY(flagFromWire(bytesOf("\x07"), 1));
    QVERIFY(!flagFromWire(bytesOf("\x07"), 0));

    QCOMPARE(written(placeToWire(200, wire)), QByteArray("\xC8"));
    // The place is read as signed, as in the results list: 200 comes back as -56, while small
    // negative places survive.
    QCOMPARE(placeFromWire(wire, 1), -56);
    placeToWire(-3, wire);
    QCOMPARE(placeFromWire(wire, 1), -3);

    // 70000 - 65536 is 4464, which is 0x1170, written with the high byte first.
    QCOMPARE(written(uint16ToWire(70000, wire)), QByteArray("\x11\x70"));
    QCOMPARE(uint16FromWire(bytesOf("\xFF\xFE"), 2), 65534);
    QCOMPARE(written(int16ToWire(-2, wire)), QByteArray("\xFF\xFE"));
    QCOMPARE(int(int16FromWire(wire, 2)), -2);

    int combined = 0, limit = -1;
    QCOMPARE(written(siegerehrungToWire(49, 3, wire)), QByteArray("\x00\x31\x00\x03", 4));
    siegerehrungFromWire(wire, 4, combined, limit);
    QCOMPARE(combined, 49);
    QCOMPARE(limit, 3);
    // The third byte is only half of the limit, so the limit counts as missing and is set to 0.
    // The 3 read just before must not be left standing.
    siegerehrungFromWire(wire, 3, combined, limit);
    QCOMPARE(limit, 0);

    // The buffer is filled with a pattern first, so the comparison over 64 bytes shows whether the
    // text's field is padded to its end.
    std::memset(wire, 0x5A, sizeof(wire));
    QCOMPARE(recordToWire(205, QStringLiteral("Rekord 123,45"), wire), 64);
    QCOMPARE(written(64), WireBytes().be16(0, 205).text(2, "Rekord 123,45", 62).bytes);
    // The field has 62 bytes; 61 letters are kept and the NUL takes the last one.
    recordToWire(205, QString(70, QLatin1Char('r')), wire);
    QCOMPARE(written(64), WireBytes().be16(0, 205).text(2, repeated('r', 61), 62).bytes);
    int startNr = 0;
    QString text;
    const QByteArray full = WireBytes().be16(0, 40000).text(2, repeated('R', 62), 62).bytes;
    // Reading does not need the NUL: a text filling its field is taken with all 62 letters.
    recordFromWire(bytesOf(full), full.size(), startNr, text);
    QCOMPARE(startNr, 40000);
    QCOMPARE(text, QString(62, QLatin1Char('R')));
    // Of the 10 bytes, 2 are the start number and 8 are text, which is returned as far as it goes.
    recordFromWire(bytesOf(full), 10, startNr, text);
    QCOMPARE(text, QString(8, QLatin1Char('R')));
}

// ---------------------------------------------------------------- short and unterminated bodies

void TestNetRecords::truncatedBodies()
{
    // Every decoder, every length up to a whole body, over a buffer of exactly
    // that length without a single NUL: no read past it (the sanitizer build
    // checks), and the texts handed out by pointer stay inside their fields.
    const QList<QPair<const char*, std::function<void(const uchar*, int)>>> decoders = {
        {"competition", [](const uchar* b, int n) { Competition c; NetWettkampf_t::fromWire(b, n).readInto(c); }},
        {"jury", [](const uchar* b, int n) { NetAllKampfrichter_t::fromWire(b, n).jury[2].obmann(); }},
        {"sheet header", [](const uchar* b, int n) { NetStarter_t::fromWire(b, n); }},
        {"display starter",
         [](const uchar* b, int n) {
             const NetStarterLong r = NetStarterLong::fromWire(b, n);
             // qstrlen runs until it finds a NUL, and the body contains none. The decoder itself
             // must therefore have ended each text within its field.
             QVERIFY(qstrlen(r.name) < 32 && qstrlen(r.club) < 32 && qstrlen(r.diszi) < 52);
             // The nation is measured with a limit of 4, so a missing NUL gives 4 and fails
             // instead of being searched for beyond the field.
             QVERIFY(qstrlen(r.Verband) < 32 && qstrnlen(r.Nation, 4) < 4);
         }},
        {"display score", [](const uchar* b, int n) { QVERIFY(qstrlen(NetStarter::fromWire(b, n).name) < 32); }},
        {"results list",
         [](const uchar* b, int n) {
             StartErgebnisList list;
             // Makes the list delete the entries of each run; the decoder is called for every
             // length and would otherwise leave them behind.
             list.autoDelete = true;
             NetErgebnis_t::listFromWire(b, n, list);
         }},
        {"judgement", [](const uchar* b, int n) { Wertung_t w; FullWertung::fromWire(b, n).readInto(w); }},
        {"exercise judgement", [](const uchar* b, int n) { NetUebungsWertung_t::fromWire(b, n); }},
        {"starter response",
         [](const uchar* b, int n) { QVERIFY(qstrlen(NetStarterResponse::fromWire(b, n).error) < 256); }},
        {"whole judgement",
         [](const uchar* b, int n) {
             Starter_t s;
             WertungList list;
             list.autoDelete = true;
             WholeWertung::fromWire(b, n, s, list);
             // The entry is not initialised here, so the NUL this relies on has to come from the
             // decoder, for an empty body too.
             QVERIFY(qstrlen(s.WbName) < 32);
         }},
        {"text message", [](const uchar* b, int n) { NetTextMessage::fromWire(b, n); }},
        {"training times",
         [](const uchar* b, int n) {
             for (const TrainingsEntry& e : TrainingsData::fromWire(b, n, nullptr, nullptr).entries)
                 QVERIFY(qstrlen(e.name) < 60);
         }},
        {"lists",
         [](const uchar* b, int n) {
             // These three return lists by value, so nothing needs checking afterwards; what
             // counts is that they do not read too far.
             factorListFromWire(b, n);
             qualiListFromWire(b, n);
             starterRequestFromWire(b, n);
         }},
        {"short bodies",
         [](const uchar* b, int n) {
             int x = 0, y = 0;
             QString text;
             flagFromWire(b, n);
             placeFromWire(b, n);
             uint16FromWire(b, n);
             int16FromWire(b, n);
             siegerehrungFromWire(b, n, x, y);
             recordFromWire(b, n, x, text);
         }},
    };
    for (const auto& decoder : decoders) {
        // 1020 bytes are more than some of these bodies have, so the decoders also meet bodies
        // that are longer than they need.
        for (int length = 0; length <= 1020; ++length) {
            // A new vector for every length, because a sanitizer can notice a read past the end
            // only if the allocation ends exactly there. The fill value is not zero, so no text
            // finds its end by chance.
            std::vector<uchar> body(size_t(length), 0xA5);
            decoder.second(body.data(), length);
            // A failed QVERIFY leaves just the lambda it stands in. This check stops the loops and
            // names the decoder and the length, which the failure itself does not tell.
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("%1, %2 bytes").arg(QLatin1String(decoder.first)).arg(length)));
        }
    }
}

JORV_TEST_MAIN(TestNetRecords)

} // namespace tst_netrecords
#include "tst_netrecords.moc"
