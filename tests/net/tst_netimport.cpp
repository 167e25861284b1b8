// The network importer over a received score-sheet header written byte by
// byte: club, athletes with their birth dates, the entry with its exercise
// codes, rules year and sheet id, the absence or medical certificate as one
// judgement, and the defaults without a record.
#include "net/netimport.h"
#include "testbodies.h"
#include "testsupport.h"

#include <QtTest>
#include "testmain.h"

#include <cstring>

namespace tst_netimport {

namespace {

// The packed birth date of a date.
quint16 packed(int year, int month, int day)
{
    // Seven bits for the year without its century, four for the month counted from 0 and five for
    // the day. 14 March 2005 gives 5 * 512 + 2 * 32 + 14 = 2638.
    return quint16((year % 100) * 512 + (month - 1) * 32 + day);
}

// Two of the four athletes lack a name and the third code is empty, so the import has to skip the
// former and keep the place of the latter.
TestBodies::Starter sampleHeader()
{
    TestBodies::Starter s;
    s.club = "RV Möckmühl";
    s.name = "Meier / Schulz";
    s.athletes = {
        {packed(2005, 3, 14), 2, "Anna", "Meier"},
        {packed(2006, 12, 1), 2, "", "Ohne Vorname"},
        {packed(2007, 1, 31), 2, "Berta", "Schulz"},
        {packed(2008, 5, 5), 2, "Ohne Nachname", ""},
    };
    s.gender = 2;
    s.diszi = 2;
    s.ak = 6;
    s.federation = "BDR";
    s.nation = "GER";
    s.startNr = 205;
    s.rulesYear = 2024;
    s.codes = {"2001a", "2012b", "", "2103c"};
    return s;
}

// The received record as the codec hands it over: in network order.
NetStarter_t received(const TestBodies::Starter& header)
{
    const QByteArray body = TestBodies::starter(header);
    NetStarter_t record;
    // The record sits at the start of the body. Copying it out avoids reading it through a pointer
    // that may not be aligned for its fields.
    std::memcpy(&record, body.constData(), sizeof(record));
    return record;
}

} // namespace

// NetImport changes the record it is given, so each test case builds a fresh one and keeps it
// alive as long as the importer.
class TestNetImport : public QObject
{
    Q_OBJECT

private slots:
    void importsTheHeader();
    void judgementOfStatus_data();
    void judgementOfStatus();
    void birthDates_data();
    void birthDates();
    void withoutRecord();
};

void TestNetImport::importsTheHeader()
{
    NetStarter_t record = received(sampleHeader());
    NetImport importer(&record);
    // Converted in place to host order.
    QCOMPARE(int(record.StartNr), 205);
    // The constructor alone does the conversion; import() has not been called yet.
    QCOMPARE(int(record.reglement), 2024);
    QVERIFY(importer.noReport);
    QVERIFY(importer.fileName.isEmpty());

    QVERIFY(importer.import());
    QCOMPARE(importer.vereine.size(), 1);
    const Club& club = importer.vereine.at(0);
    QCOMPARE(club.Name, QStringLiteral("RV Möckmühl"));
    QCOMPARE(club.Verband, QStringLiteral("BDR"));
    // The imported club has no real number yet. The athletes below carry the same -1 as their
    // club.
    QCOMPARE(club.ID, -1);

    // Entries without first name or surname are skipped.
    QCOMPARE(importer.sportler.size(), 2);
    const Athlete& anna = importer.sportler.at(0);
    QCOMPARE(anna.Vorname, QStringLiteral("Anna"));
    QCOMPARE(anna.Nachname, QStringLiteral("Meier"));
    QCOMPARE(anna.birthDate, QDate(2005, 3, 14));
    // The nation stands once in the header and is passed on to the athletes.
    QCOMPARE(anna.Nation, QStringLiteral("GER"));
    QCOMPARE(anna.gender, 2);
    QCOMPARE(anna.Verein, -1);
    QCOMPARE(importer.sportler.at(1).Vorname, QStringLiteral("Berta"));
    QCOMPARE(importer.sportler.at(1).birthDate, QDate(2007, 1, 31));

    QCOMPARE(importer.starter.size(), 1);
    const ACCompetitorData& entry = importer.starter.at(0);
    QCOMPARE(entry.WbName, QStringLiteral("Meier / Schulz"));
    QCOMPARE(entry.getGender(), 2);
    QCOMPARE(entry.getDisci(), 2);
    QCOMPARE(entry.getAgeClass(), 6);
    QCOMPARE(entry.StartNr, 205);
    QCOMPARE(entry.Verein, 1);
    // Members are given as negative places in the athlete list, -1 for the first and -2 for the
    // second. They count only imported athletes, so Berta is -2 although she was third in the
    // header.
    QCOMPARE(entry.team.regulars, (QList<int>{-1, -2}));
    QCOMPARE(entry.figure(0), QStringLiteral("2001a"));
    QCOMPARE(entry.figure(1), QStringLiteral("2012b"));
    // An empty code stays as a gap. Closing it would move 2103c from the fourth place to the
    // third.
    QCOMPARE(entry.figure(2), QString());
    QCOMPARE(entry.figure(3), QStringLiteral("2103c"));
    QCOMPARE(importer.getReglement(), 2024);
    // The start number also serves as the id of the entry.
    QCOMPARE(importer.getWbId(), 205);
}

// Status 1 becomes state 6 and status 2 becomes state 5. Status 3 creates no judgement and shows
// only in isOOC, while an unknown status such as 9 is handled like a medical certificate.
void TestNetImport::judgementOfStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("state");   // 0: no judgement
    QTest::addColumn<bool>("outOfCompetition");
    QTest::newRow("normal") << 0 << 0 << false;
    QTest::newRow("absent") << 1 << 6 << false;
    QTest::newRow("medical certificate") << 2 << 5 << false;
    QTest::newRow("out of competition") << 3 << 0 << true;
    QTest::newRow("unknown status") << 9 << 5 << false;
}

void TestNetImport::judgementOfStatus()
{
    QFETCH(int, status);
    QFETCH(int, state);
    QFETCH(bool, outOfCompetition);
    TestBodies::Starter header = sampleHeader();
    header.status = quint8(status);
    NetStarter_t record = received(header);
    NetImport importer(&record);
    // Answered from the record itself, without import() having run.
    QCOMPARE(importer.isOOC(), outOfCompetition);

    // A list that owned an earlier judgement is emptied first.
    WertungList list;
    // With autoDelete set the list owns its elements, so both old judgements are freed when it is
    // emptied and the new one when it goes out of scope.
    list.autoDelete = true;
    list.append(new Wertung_t{});
    list.append(new Wertung_t{});
    QCOMPARE(importer.getWertungen(list), state ? 1 : 0);
    // The ownership flag must survive the call, or the new judgement would leak.
    QVERIFY(list.autoDelete);
    QCOMPARE(list.size(), state ? 1 : 0);
    if (state) {
        const Wertung_t* judgement = list.at(0);
        QCOMPARE(judgement->State, state);
        QCOMPARE(judgement->WbID, 205);
        QCOMPARE(judgement->Gericht, 0);
        QCOMPARE(judgement->AbzugAusf, 0);
    }
}

void TestNetImport::birthDates_data()
{
    QTest::addColumn<int>("packedDate");
    QTest::addColumn<int>("currentYear");
    QTest::addColumn<QDate>("date");
    QTest::newRow("this year") << int(packed(2024, 6, 1)) << 2024 << QDate(2024, 6, 1);
    // A two-digit year above that of the current year belongs to the century before: 25 is more
    // than 24, so it means 1925 and not 2025.
    QTest::newRow("above this year") << int(packed(2025, 6, 1)) << 2024 << QDate(1925, 6, 1);
    // January is stored as 0, so empty month bits are a valid month and no sign of a missing date.
    QTest::newRow("month bits 0") << int(packed(2010, 1, 15)) << 2024 << QDate(2010, 1, 15);
    QTest::newRow("year 2000") << int(packed(2000, 2, 29)) << 2024 << QDate(2000, 2, 29);
    QTest::newRow("in 1999") << int(packed(1999, 12, 31)) << 1999 << QDate(1999, 12, 31);
    // All year and month bits are set and the day is 0. That would be month 16, so the result is
    // an invalid QDate.
    QTest::newRow("no date") << 0xFFE0 << 2024 << QDate();
}

void TestNetImport::birthDates()
{
    QFETCH(int, packedDate);
    QFETCH(int, currentYear);
    QFETCH(QDate, date);
    // The current year is a parameter, which keeps the century rule testable in any year.
    QCOMPARE(NetImport::birthDate(quint16(packedDate), currentYear), date);
}

// A null record is allowed. Every query then answers with its default, rules year 2006 and id -1,
// and import() reports failure and leaves the three lists empty.
void TestNetImport::withoutRecord()
{
    NetImport importer(nullptr);
    WertungList list;
    QVERIFY(!importer.import());
    QVERIFY(importer.vereine.isEmpty());
    QVERIFY(importer.sportler.isEmpty());
    QVERIFY(importer.starter.isEmpty());
    QCOMPARE(importer.getReglement(), 2006);
    QCOMPARE(importer.getWbId(), -1);
    QCOMPARE(importer.getWertungen(list), 0);
    QVERIFY(list.isEmpty());
    QVERIFY(!importer.isOOC());
}

JORV_TEST_MAIN(TestNetImport)

} // namespace tst_netimport
#include "tst_netimport.moc"
