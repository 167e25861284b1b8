/*
 * Checks what a sheet reads from an entry, its databases and its judgements: header texts,
 * athletes, exercises, start number, check sum and the competition shown. A sheet is handed
 * pointers to an entry, a rules database and a competition, so each test keeps these alive beside
 * it and may change the entry between calls. Clubs and athletes come from one shared database
 * filled before the first test, while tests that store further records open a file of their own.
 * The default competition is static state of the sheet class, which is why it is reset after every
 * test. The table-driven tests take their rows from the _data slot of the same name.
 */
#include "core/figurecode.h"
#include "core/reglementdb.h"
#include "entriesfixture.h"
#include "model/athlete.h"
#include "model/club.h"
#include "model/meldelistedb.h"
#include "model/starter_t.h"
#include "model/wertunglistedb.h"
#include "rulesfixture.h"
#include "sheetfixture.h"
#include "sheets/wertungsbogen.h"
#include "testsupport.h"

#include <QDateTime>
#include <QMetaMethod>
#include <QtTest>
#include "testmain.h"

#include <cstring>
#include <memory>

namespace tst_wertungsbogen {

class TestWertungsbogen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void classOfTheSheet();
    void headerClubText();
    void withoutDatabase();
    void headerTexts_data();
    void headerTexts();
    void athletes_data();
    void athletes();
    void sharedJudgements();
    void ownJudgementsFreed();

    void headerFields_data();
    void headerFields();
    void headerCompetition_data();
    void headerCompetition();
    void defaultCompetition();
    void rulesGeneration();
    void uebungen_data();
    void uebungen();
    void startNr_data();
    void startNr();
    void checkSum_data();
    void checkSum();

private:
    // Clubs RV Adler (BDR) and RSV Blitz (SRB), Anna Meier of the first and
    // Berta Schulz of the second.
    MeldeListeDB db;
    // The ids the database gave on insertion. The tests negate a club's id to make a start
    // community of it.
    int adler = 0, blitz = 0, anna = 0, berta = 0;
};

// Clubs go in before athletes, because an athlete is created with the id of its club. The ids have
// to be positive: 0 stands for an empty place in an entry, and a negative club for a start
// community.
void TestWertungsbogen::initTestCase()
{
    QVERIFY(db.open(tempFilePath("shared.ldb"), false));
    Club a = newClub(QStringLiteral("RV Adler"));
    a.Verband = QStringLiteral("BDR");
    Club b = newClub(QStringLiteral("RSV Blitz"));
    b.Verband = QStringLiteral("SRB");
    adler = db.insertVerein(a);
    blitz = db.insertVerein(b);
    Athlete x = newPerson(QStringLiteral("Anna"), QStringLiteral("Meier"), adler);
    Athlete y = newPerson(QStringLiteral("Berta"), QStringLiteral("Schulz"), blitz);
    anna = db.insertSportler(x);
    berta = db.insertSportler(y);
    QVERIFY(adler > 0 && blitz > 0 && anna > 0 && berta > 0);
}

// Runs after each test, also after one that stopped at a failed check. A default competition left
// behind would reach the next sheets built without one and, for instance, give the "neither" row
// of headerCompetition a name.
void TestWertungsbogen::cleanup()
{
    Wertungsbogen::setWettkampf(nullptr);
}

void TestWertungsbogen::classOfTheSheet()
{
    Starter_t entry;
    // Gives every field a known zero, so that no result hangs on what was on the stack.
    memset(&entry, 0, sizeof(entry));
    Wertungsbogen sheet(nullptr, &entry, nullptr, nullptr);
    const QMetaObject* meta = sheet.metaObject();
    QCOMPARE(meta->className(), "Wertungsbogen");
    QCOMPARE(meta->superClass(), &JorvPrint::staticMetaObject);
    // methodOffset is the index of the first method the class adds itself, so inherited signals
    // and slots do not count. The two signatures are also checked for their order.
    const int first = meta->methodOffset();
    QCOMPARE(meta->methodCount() - first, 2);
    QCOMPARE(meta->method(first).methodSignature(), QByteArray("AkChanged(AK)"));
    QCOMPARE(meta->method(first + 1).methodSignature(), QByteArray("VereinChanged(int)"));
    // type() answers UnknownType for a name that is not registered. A queued connection needs the
    // registration to carry an AK argument.
    QVERIFY(QMetaType::type("AK") != QMetaType::UnknownType);
    // The sheet owns its age classes but not its judgements. Tests rely on the latter when they
    // append the addresses of local variables.
    QVERIFY(sheet.ageClasses.autoDelete);
    QVERIFY(!sheet.wertungen.autoDelete);
    QVERIFY(sheet.simpleGenderRule);
    QVERIFY(!sheet.newReglement);
}

// A start community lists the clubs in the order of its athletes. The first athlete belongs to RSV
// Blitz, so that club leads, although the entry itself refers to RV Adler.
void TestWertungsbogen::headerClubText()
{
    // Hides the member of the same name: the records added here go to a separate file and leave
    // the shared one as it was.
    MeldeListeDB db;
    QVERIFY(db.open(tempFilePath("entries.ldb"), false));
    Club a, b;
    a.Name = QStringLiteral("RV Adler");
    b.Name = QStringLiteral("RSV Blitz");
    const int clubA = db.insertVerein(a);
    const int clubB = db.insertVerein(b);
    Athlete x, y;
    x.Verein = clubB;
    x.setName(QStringLiteral("Meier, Anna"));
    y.Verein = clubA;
    y.setName(QStringLiteral("Schulz, Berta"));
    Starter_t entry;
    memset(&entry, 0, sizeof(entry));
    entry.Verein = -clubA;
    entry.s0 = db.insertSportler(x);
    entry.s1 = db.insertSportler(y);
    Wertungsbogen sheet(&db, &entry, nullptr, nullptr);
    WertungsbogenHeader header;
    QVERIFY(sheet.getHeader(header, nullptr));
    QCOMPARE(header.vereine, QStringLiteral("RSV Blitz / RV Adler"));

    // No club has this id, so the lookup fails and the error names the id. The sheet sees the
    // change because it works on the entry itself and not on a copy.
    entry.Verein = 4711;
    QVERIFY(!sheet.getHeader(header, nullptr));
    QCOMPARE(sheet.error, QStringLiteral("Verein ID=4711 not found in Melde-Database"));
}

// Without a database getHeader fails at the clubs, but keeps what it filled in before: name, check
// sum and declared points. The points are stored in hundredths, so 350 reads "3,50".
void TestWertungsbogen::withoutDatabase()
{
    Starter_t entry;
    memset(&entry, 0, sizeof(entry));
    toCharBuffer(entry.WbName, QStringLiteral("Bogen"), int(sizeof(entry.WbName)));
    toCharBuffer(entry.u0, QStringLiteral("1001a"), 8);
    entry.aufgestellt = 350;
    Wertungsbogen sheet(nullptr, &entry, nullptr, nullptr);
    WertungsbogenHeader header;
    QVERIFY(!sheet.getHeader(header, nullptr));
    QCOMPARE(sheet.error, QStringLiteral("no Melde-Database"));
    QVERIFY(header.vereine.isEmpty());
    // What comes before the clubs is filled all the same.
    QCOMPARE(header.wbName, QStringLiteral("Bogen"));
    QCOMPARE(header.pruefsumme, QStringLiteral("9B00A918"));
    QCOMPARE(header.aufgestellt, QStringLiteral("3,50"));
}

// The discipline text needs the rules database and stays empty without it, which is no failure. A
// missing club makes getHeader fail, yet the discipline text is already there.
void TestWertungsbogen::headerTexts_data()
{
    QTest::addColumn<bool>("withRules");
    QTest::addColumn<int>("clubRef"); // 1 the club, -1 a start community, 0 a missing club
    QTest::addColumn<QString>("disziAk");
    QTest::addColumn<QString>("vereine");
    QTest::addColumn<QString>("verband");
    QTest::addColumn<bool>("ok");

    QTest::newRow("club") << true << 1 << "4er Kunst B" << "RSV Blitz" << "SRB" << true;
    // Both athletes' clubs are named, but there is one association: BDR, that of RV Adler, which
    // is the first athlete's club and also the one whose id is negated.
    QTest::newRow("start community") << true << -1 << "4er Kunst B" << "RV Adler / RSV Blitz" << "BDR" << true;
    QTest::newRow("without rules database") << false << 1 << "" << "RSV Blitz" << "SRB" << true;
    QTest::newRow("club missing") << true << 0 << "4er Kunst B" << "" << "" << false;
}

void TestWertungsbogen::headerTexts()
{
    QFETCH(bool, withRules);
    QFETCH(int, clubRef);
    QFETCH(QString, disziAk);
    QFETCH(QString, vereine);
    QFETCH(QString, verband);
    QFETCH(bool, ok);

    // 4711 is an id the shared database does not hold.
    const int verein = clubRef == 1 ? blitz : clubRef == -1 ? -adler : 4711;
    // The umlaut has to come back unchanged from the entry's name, which is kept in a char buffer.
    Starter_t entry = plainEntry(verein, QStringLiteral("Team \u00DCberflieger"), 4, {anna, berta});
    entry.m_w = 2;
    entry.AK = 3;

    ReglementDB rules;
    QVERIFY(rules.open(createRulesFile(tempFilePath("rules.ldb")), true));
    Wertungsbogen sheet(&db, &entry, withRules ? &rules : nullptr, nullptr);
    WertungsbogenHeader header;
    QCOMPARE(sheet.getHeader(header, nullptr), ok);
    QCOMPARE(header.disziAk, disziAk);
    QCOMPARE(header.wbName, QStringLiteral("Team \u00DCberflieger"));
    QCOMPARE(header.vereine, vereine);
    QCOMPARE(header.verband, verband);
    // An entry without codes has the check sum 0, printed with all eight digits.
    QCOMPARE(header.pruefsumme, QStringLiteral("00000000"));
}

// A gap before the last athlete stays in the list as an empty record, so that the index is still
// the place: 1, 0, 2 gives three records. Empty places after the last athlete are dropped: 0, 2,
// 0, 0 gives two.
void TestWertungsbogen::athletes_data()
{
    QTest::addColumn<QList<int>>("places"); // 1 Anna, 2 Berta, 9 unknown, 0 empty
    QTest::addColumn<bool>("upperCase");
    QTest::addColumn<QStringList>("surnames");
    QTest::addColumn<bool>("ok");

    QTest::newRow("places 0 and 2") << QList<int>{1, 0, 2} << false << QStringList{"Meier", "", "Schulz"} << true;
    QTest::newRow("empty places after the last") << QList<int>{0, 2, 0, 0} << false << QStringList{"", "Schulz"}
                                                 << true;
    QTest::newRow("no athletes") << QList<int>{} << false << QStringList{} << true;
    QTest::newRow("upper-case surnames") << QList<int>{1, 2} << true << QStringList{"MEIER", "SCHULZ"} << true;
    // The list ends before the unknown athlete: Meier stays, and Schulz behind the gap is no
    // longer read.
    QTest::newRow("athlete missing") << QList<int>{1, 9, 2} << false << QStringList{"Meier"} << false;
}

void TestWertungsbogen::athletes()
{
    QFETCH(QList<int>, places);
    QFETCH(bool, upperCase);
    QFETCH(QStringList, surnames);
    QFETCH(bool, ok);

    // Indexed by the place number of the row: 0 gives id 0, an empty place, 1 gives Anna and 2
    // gives Berta. The 9 is caught before the lookup, as it would lie outside the array.
    const int ids[] = {0, anna, berta};
    QList<int> athletes;
    for (int place : places)
        athletes.append(place == 9 ? 999 : ids[place]);
    Starter_t entry = plainEntry(adler, QStringLiteral("Team"), 2, athletes);

    Wertungsbogen sheet(&db, &entry, nullptr, nullptr);
    QList<ExpandedAthlete> list;
    // A leftover record that getAthletes has to remove. If it only appended, the surnames would
    // start with an extra empty one.
    list.append(ExpandedAthlete());
    QCOMPARE(sheet.getAthletes(list, false, upperCase), ok);
    QStringList got, clubs;
    for (const ExpandedAthlete& athlete : qAsConst(list)) {
        got.append(athlete.Nachname);
        clubs.append(athlete.clubName);
    }
    QCOMPARE(got, surnames);
    // Each athlete comes with the name of its own club; an empty place with none.
    for (int i = 0; i < clubs.size(); ++i)
        QCOMPARE(clubs.at(i).isEmpty(), got.at(i).isEmpty());
    if (!ok)
        QCOMPARE(sheet.error, QStringLiteral("Sportler ID=999 not found in Melde-Database"));

    Wertungsbogen withoutDb(nullptr, &entry, nullptr, nullptr);
    // The list still holds the result of the call above. Failing for want of a database has to
    // empty it as well, so that no caller goes on with old athletes.
    QVERIFY(!withoutDb.getAthletes(list, false, false));
    QVERIFY(list.isEmpty());
    QCOMPARE(withoutDb.error, QStringLiteral("no Melde-Database"));
}

void TestWertungsbogen::sharedJudgements()
{
    // The sheet shares the records of an owning list, in its order, and
    // never frees them: either may go first.
    Starter_t entry;
    memset(&entry, 0, sizeof(entry));
    for (bool sheetFirst : {true, false}) {
        auto list = std::make_unique<WertungList>();
        list->autoDelete = true;
        for (int jury = 1; jury <= 3; ++jury) {
            auto* w = new Wertung_t;
            memset(w, 0, sizeof(*w));
            w->Gericht = jury;
            list->append(w);
        }
        // Moved off the start so that the check for 0 below means something: the sheet takes the
        // records but not the position.
        list->current = 2;
        auto sheet = std::make_unique<Wertungsbogen>(nullptr, &entry, nullptr, nullptr);
        sheet->setWertungen(*list);
        // Compares pointers, so equality means the very same records and not equal copies.
        QCOMPARE(sheet->wertungen.items, list->items);
        QCOMPARE(sheet->wertungen.current, 0);
        QVERIFY(!sheet->wertungen.autoDelete);
        QVERIFY(list->autoDelete);
        // With the sheet gone first, the third record is still read through the list. With the
        // list gone first, the records are freed already, and the sheet's destructor must not
        // touch them.
        if (sheetFirst) {
            sheet.reset();
            QCOMPARE(list->at(2)->Gericht, 3);
            list.reset();
        } else {
            list.reset();
            sheet.reset();
        }
    }
}

// The sheet owns a record here and then takes over a list it does not own. Its autoDelete has to
// go off with the change, or it would free the records of the other list.
void TestWertungsbogen::ownJudgementsFreed()
{
    Starter_t entry;
    memset(&entry, 0, sizeof(entry));
    Wertungsbogen sheet(nullptr, &entry, nullptr, nullptr);
    sheet.wertungen.autoDelete = true;
    sheet.wertungen.append(new Wertung_t());
    WertungList other;
    other.append(new Wertung_t());
    // Has to exist before setWertungen is called, to catch the message written there.
    DebugLog log;
    sheet.setWertungen(other);
    QVERIFY(log.has(QStringLiteral("deep copy mapped to simple copy!!")));
    QVERIFY(!sheet.wertungen.autoDelete);
    QCOMPARE(sheet.wertungen.items, other.items);
    sheet.setWertungen(sheet.wertungen); // its own list: nothing changes
    // A setter that emptied its list before copying could leave 0 here.
    QCOMPARE(sheet.wertungen.count(), 1);
    // The record is taken out of the list and freed by hand. The sheet still holds the pointer,
    // which does no harm as it neither reads nor frees it any more.
    delete other.take(0);
}

namespace {

// Takes date and time as local time, so that a sheet showing local time gives 14:35 in any time
// zone. Past January 2038 the seconds no longer fit and wrap: 1 March 2040, 14:35:20, is
// 2214225320 in UTC and becomes -2080741976.
qint32 localSeconds(const QDate& date, const QTime& time)
{
    return qint32(QDateTime(date, time).toSecsSinceEpoch());
}

// All other fields are zero. The record is returned by value, so a caller that passes its address
// on has to keep its copy alive.
Wertung_t judgementOf(int competition, int jury, qint32 time, int startNr)
{
    Wertung_t w;
    memset(&w, 0, sizeof(w));
    w.WettID = competition;
    w.Gericht = jury;
    w.timeStamp = time;
    w.Startnummer = startNr;
    return w;
}

} // namespace

// Place and date belong to the best performance and are shown only with one. The start number
// appears from 100 up: 101 is printed, 99 is not.
void TestWertungsbogen::headerFields_data()
{
    QTest::addColumn<int>("best");
    QTest::addColumn<QString>("place");
    QTest::addColumn<qint32>("date");
    QTest::addColumn<int>("startNr");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QStringList>("expected"); // best, place, date, start number, check sum

    // 23:30 UTC: read as UTC the day stays the 17th wherever the test runs.
    const qint32 late = qint32(QDateTime(QDate(2023, 9, 17), QTime(23, 30), Qt::UTC).toSecsSinceEpoch());
    // Hundredths with a decimal comma: 12345 reads "123,45".
    QTest::newRow("best performance") << 12345 << "Halle" << late << 101 << QStringList{"1001a"}
                                      << QStringList{"123,45", "Halle", "17.09.2023", "101", "9B00A918"};
    // Place and date are set in the entry, but with a best performance of 0 both stay empty.
    QTest::newRow("no best performance") << 0 << "Halle" << late << 0 << QStringList{"1001a", "1002b"}
                                         << QStringList{"", "", "", "", "D97A7D25"};
    // A date of 0 means none and must not be printed as 1 January 1970.
    QTest::newRow("best without place and date") << 900 << "" << 0 << 99 << QStringList{}
                                                 << QStringList{"9,00", "", "", "", "00000000"};
}

void TestWertungsbogen::headerFields()
{
    QFETCH(int, best);
    QFETCH(QString, place);
    QFETCH(qint32, date);
    QFETCH(int, startNr);
    QFETCH(QStringList, codes);
    QFETCH(QStringList, expected);

    Starter_t entry = plainEntry(adler, QStringLiteral("Bogen"), 1, {anna});
    entry.Bestleistung = quint16(best);
    toCharBuffer(entry.PbOrt, place, int(sizeof(entry.PbOrt)));
    entry.PbDatum = date;
    entry.StartNr = startNr;
    entry.aufgestellt = 2075;
    // An outdated check sum. getHeader has to compute it anew from the codes and not show the
    // stored one.
    entry.Prufsumme = 4711;
    setPlainCodes(entry, codes);

    Wertungsbogen sheet(&db, &entry, nullptr, nullptr);
    WertungsbogenHeader header;
    // Remains of an earlier sheet in the same header. Rows without a start number or place expect
    // empty texts, so getHeader has to overwrite these fields even when it has nothing to show.
    header.startNr = QStringLiteral("old");
    header.pbOrt = QStringLiteral("old");
    QVERIFY(sheet.getHeader(header, nullptr));
    QCOMPARE(QStringList({header.bestleistung, header.pbOrt, header.pbDatum, header.startNr, header.pruefsumme}),
             expected);
    QCOMPARE(header.aufgestellt, QStringLiteral("20,75"));
    QCOMPARE(header.wbName, QStringLiteral("Bogen"));
    QVERIFY(header.extraText.isEmpty());
    // The check sum is stored in the entry on the way.
    QCOMPARE(QString::asprintf("%08X", quint32(entry.Prufsumme)), expected.at(4));
}

// Which competition the header shows. A judgement decides first: its competition if the score
// database holds it, otherwise a training with the day and, as the place, the time of the
// judgement. Without a judgement the sheet's own competition counts, and without that the fields
// stay empty.
void TestWertungsbogen::headerCompetition_data()
{
    QTest::addColumn<QString>("database"); // "score", "entries" or "none"
    QTest::addColumn<bool>("withJudgement");
    QTest::addColumn<bool>("known");        // the judgement's competition is stored
    QTest::addColumn<int>("jury");
    QTest::addColumn<bool>("sheetCompetition");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("ort");

    const QDate day(2025, 6, 1);
    const QDate training(2024, 5, 4);
    // A jury number above 0 is added to the name, here " Kr=2"; with jury 0 in the next row the
    // name stays plain.
    QTest::newRow("score database, jury 2") << "score" << true << true << 2 << true << "Pokal Kr=2" << day
                                            << "Musterstadt";
    QTest::newRow("score database, no jury") << "score" << true << true << 0 << false << "Pokal" << day
                                             << "Musterstadt";
    // The sheet has a competition of its own, but it does not step in for the unknown one: the
    // judgement still makes this a training.
    QTest::newRow("competition not stored") << "score" << true << false << 2 << true << "Training" << training
                                            << "14:35";
    // The competition is stored here too, under the id the judgement names. In an entries database
    // it is not used, and the sheet shows a training.
    QTest::newRow("entries database") << "entries" << true << true << 1 << true << "Training" << training
                                      << "14:35";
    QTest::newRow("no database") << "none" << true << true << 1 << false << "Training" << training << "14:35";
    // The stored 32-bit time is negative here. The year comes out as 2040 only if the sheet reads
    // it as unsigned.
    QTest::newRow("training past 2^31 seconds") << "none" << true << true << 1 << false << "Training"
                                                << QDate(2040, 3, 1) << "14:35";
    QTest::newRow("sheet competition") << "score" << false << true << 0 << true << "Cup" << QDate(2025, 7, 6)
                                       << "Irgendwo";
    QTest::newRow("neither") << "score" << false << true << 0 << false << "" << QDate() << "";
}

void TestWertungsbogen::headerCompetition()
{
    QFETCH(QString, database);
    QFETCH(bool, withJudgement);
    QFETCH(bool, known);
    QFETCH(int, jury);
    QFETCH(bool, sheetCompetition);
    QFETCH(QString, name);
    QFETCH(QDate, date);
    QFETCH(QString, ort);

    WertungListeDB scores;
    MeldeListeDB entries;
    // Stays null in the "none" rows, and the sheet then runs without a database.
    MeldeListeDB* used = nullptr;
    if (database == QLatin1String("score")) {
        QVERIFY(scores.open(tempFilePath(QStringLiteral("score.ldb")), false));
        used = &scores;
    } else if (database == QLatin1String("entries")) {
        QVERIFY(entries.open(tempFilePath(QStringLiteral("entries.ldb")), false));
        used = &entries;
    }
    int stored = 0;
    if (used) {
        Competition pokal = competitionOn(QDate(2025, 6, 1));
        pokal.Veranstalter = QStringLiteral("RV Adler");
        stored = used->insertWettkampf(pokal);
        QVERIFY(stored > 0);
    }
    Competition cup = competitionOn(QDate(2025, 7, 6));
    cup.Name = QStringLiteral("Cup");
    cup.Ort = QStringLiteral("Irgendwo");

    Starter_t entry = plainEntry(0, QStringLiteral("Bogen"), 1);
    Wertungsbogen sheet(used, &entry, nullptr, sheetCompetition ? &cup : nullptr);
    // A training shows the day of its judgement.
    const QDate judged = name == QLatin1String("Training") ? date : QDate(2024, 5, 4);
    // An offset of 50 gives an id that is not in the database. The 20 seconds are there to be
    // dropped: the expected place is "14:35".
    const Wertung_t judgement = judgementOf(known ? stored : stored + 50, jury, localSeconds(judged, QTime(14, 35, 20)), 0);
    WertungsbogenHeader header;
    header.wettkampf.Veranstalter = QStringLiteral("old");
    // The result is not checked: without a database getHeader fails at the clubs, while the
    // competition has to be filled all the same.
    sheet.getHeader(header, withJudgement ? &judgement : nullptr);
    QCOMPARE(header.wettkampf.Name, name);
    QCOMPARE(header.wettkampf.date, date);
    QCOMPARE(header.wettkampf.Ort, ort);
    const bool fromDatabase = name.startsWith(QLatin1String("Pokal"));
    QCOMPARE(header.wettkampf.Veranstalter, fromDatabase ? QStringLiteral("RV Adler") : QString());
    // The stored id for a competition from the database, the cup's for the sheet's own, and 0 for
    // a training or for none.
    QCOMPARE(header.wettkampf.ID, fromDatabase ? stored : sheetCompetition && !withJudgement ? cup.ID : 0);
}

// A sheet picks up the default when it is built, so each step sets the default first and then
// creates a new sheet.
void TestWertungsbogen::defaultCompetition()
{
    Starter_t entry = plainEntry(0, QStringLiteral("Bogen"), 1);
    Wertungsbogen before(nullptr, &entry, nullptr, nullptr);
    QVERIFY(!before.wettkampf);

    Competition c = competitionOn(competitionDay);
    Wertungsbogen::setWettkampf(&c);
    c.Name = QStringLiteral("changed later"); // the default is a copy
    Wertungsbogen after(nullptr, &entry, nullptr, nullptr);
    QVERIFY(after.wettkampf);
    QCOMPARE(after.wettkampf->Name, QStringLiteral("Pokal"));
    QCOMPARE(after.wettkampf->date, competitionDay);
    WertungsbogenHeader header;
    after.getHeader(header, nullptr);
    QCOMPARE(header.wettkampf.Ort, QStringLiteral("Musterstadt"));

    // A competition given to the sheet wins.
    Competition own = competitionOn(QDate(2020, 1, 1));
    // The default is still set at this point, so this shows which of the two comes first. The
    // sheet keeps the pointer it was given and makes no copy, so the competition has to outlive
    // it.
    Wertungsbogen given(nullptr, &entry, nullptr, &own);
    QCOMPARE(given.wettkampf, &own);

    Wertungsbogen::setWettkampf(nullptr);
    Wertungsbogen cleared(nullptr, &entry, nullptr, nullptr);
    QVERIFY(!cleared.wettkampf);

    // A competition without date stands for none.
    Competition undated;
    undated.Name = QStringLiteral("ohne Datum");
    Wertungsbogen::setWettkampf(&undated);
    Wertungsbogen none(nullptr, &entry, nullptr, nullptr);
    QVERIFY(!none.wettkampf);
}

// newReglement depends on the rules in use, both at construction and after setReglement. Going
// back to the older rules at the end shows that the flag is also cleared again and not only set.
void TestWertungsbogen::rulesGeneration()
{
    ReglementDB older;
    QVERIFY(older.open(createRulesFile(tempFilePath(QStringLiteral("old.ldb")), QStringLiteral("15.03.2006")), true));
    ReglementDB newer;
    QVERIFY(newer.open(createRulesFile(tempFilePath(QStringLiteral("new.ldb"))), true));
    Starter_t entry = plainEntry(0, QStringLiteral("Bogen"), 1);

    Wertungsbogen sheet(nullptr, &entry, &older, nullptr);
    QVERIFY(!sheet.newReglement);
    sheet.setReglement(&newer);
    QCOMPARE(sheet.reglement, &newer);
    QVERIFY(sheet.newReglement);
    sheet.setReglement(&older);
    QVERIFY(!sheet.newReglement);
}

// One record for each place up to the last code, so that the index stays the place; an empty place
// gives "||0". An entry without codes gives an empty list.
void TestWertungsbogen::uebungen_data()
{
    QTest::addColumn<bool>("withRules");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QStringList>("expected"); // code|text|points per record

    // 1009a is not in the rules file: its record keeps the code, but has no text and 0 points.
    // Without a rules database every code comes out this way.
    const QStringList codes{"1001a", "1002b", "", "", "1009a"};
    QTest::newRow("places 0, 1 and 4") << true << codes
                                       << QStringList{"1001a|Reitsitz Rad|3.5", "1002b|Lenkerstand|4", "||0",
                                                      "||0", "1009a||0"};
    QTest::newRow("without rules database") << false << codes
                                            << QStringList{"1001a||0", "1002b||0", "||0", "||0", "1009a||0"};
    QTest::newRow("first place empty") << true << QStringList{"", "1001a"}
                                       << QStringList{"||0", "1001a|Reitsitz Rad|3.5"};
    QTest::newRow("no codes") << true << QStringList{} << QStringList{};
}

void TestWertungsbogen::uebungen()
{
    QFETCH(bool, withRules);
    QFETCH(QStringList, codes);
    QFETCH(QStringList, expected);

    ReglementDB rules;
    QVERIFY(rules.open(createRulesFile(tempFilePath(QStringLiteral("rules.ldb"))), true));
    Starter_t entry = plainEntry(0, QStringLiteral("Bogen"), 1);
    setPlainCodes(entry, codes);
    Wertungsbogen sheet(&db, &entry, withRules ? &rules : nullptr, nullptr);

    QList<Uebung> list;
    // A leftover record: getUebungen has to clear the list before filling it.
    list.append(Uebung());
    // Succeeds without rules too, unlike getAthletes without its database.
    QVERIFY(sheet.getUebungen(list));
    QStringList got;
    for (const Uebung& u : qAsConst(list))
        got << QStringLiteral("%1|%2|%3").arg(u.code.text(), u.text).arg(u.points);
    QCOMPARE(got, expected);

    // The cache follows the entry's discipline.
    QCOMPARE(sheet.reglementUebungen().isEmpty(), !withRules);
    // Changed in the entry alone, without a call to the sheet. The next call has to notice it and
    // load the other discipline's exercises, which begin with 2001a.
    entry.Diszi = 2;
    if (withRules)
        QCOMPARE(sheet.reglementUebungen().first().code.text(), QStringLiteral("2001a"));
}

void TestWertungsbogen::startNr_data()
{
    QTest::addColumn<bool>("withJudgement");
    QTest::addColumn<int>("entryNumber");
    QTest::addColumn<int>("expected");

    // The first judgement's number wins over the entry's 300. The limit of 100 does not apply to
    // it, so 57 is shown.
    QTest::newRow("from the first judgement") << true << 300 << 57;
    QTest::newRow("entry's from 100") << false << 100 << 100;
    // Numbers below 100 in the entry do not count as start numbers and give 0, which the header
    // shows as an empty text.
    QTest::newRow("entry's below 100") << false << 99 << 0;
}

void TestWertungsbogen::startNr()
{
    QFETCH(bool, withJudgement);
    QFETCH(int, entryNumber);
    QFETCH(int, expected);

    Starter_t entry = plainEntry(adler, QStringLiteral("Bogen"), 1);
    entry.StartNr = entryNumber;
    Wertungsbogen sheet(&db, &entry, nullptr, nullptr);
    // Local records, appended by address below. This works because the sheet's list does not own
    // its items; with autoDelete on it would delete stack memory. The second judgement has a
    // different number, to show that the first one counts.
    Wertung_t first = judgementOf(0, 1, 0, 57);
    Wertung_t second = judgementOf(0, 2, 0, 58);
    if (withJudgement) {
        sheet.wertungen.append(&first);
        sheet.wertungen.append(&second);
    }
    QCOMPARE(sheet.getStartNr(), expected);
    WertungsbogenHeader header;
    QVERIFY(sheet.getHeader(header, nullptr));
    QCOMPARE(header.startNr, expected ? QString::number(expected) : QString());
}

void TestWertungsbogen::checkSum_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("expected"); // empty: only as the code list computes it

    QTest::newRow("no codes") << QStringList{} << "00000000";
    QTest::newRow("1001a") << QStringList{"1001a"} << "9B00A918";
    QTest::newRow("1001a 1002b") << QStringList{"1001a", "1002b"} << "D97A7D25";
    // The same sum as for 1001a and 1002b side by side: empty places add nothing, only the codes
    // and their order matter here.
    QTest::newRow("empty places between") << QStringList{"", "1001a", "", "", "1002b"} << "D97A7D25";
    QTest::newRow("two letters") << QStringList{"1001aa"} << "D82A299B";
    QTest::newRow("pairs") << QStringList{"2001a", "2105ca", "", "2301b", "2250a"} << "";
    QTest::newRow("thirty codes") << codeRun(4001, 30) << "";
}

// Holds three values against each other: the sheet's sum over the entry's codes, that of a code
// list filled with the same codes at the same places, and the one left in the entry. A change to
// one computation alone shows up here.
void TestWertungsbogen::checkSum()
{
    QFETCH(QStringList, codes);
    QFETCH(QString, expected);

    FigureCodeList list;
    for (int i = 0; i < codes.size(); ++i) {
        if (!codes.at(i).isEmpty())
            QVERIFY(list.setAt(i, codes.at(i)));
    }
    Starter_t entry = plainEntry(0, QStringLiteral("Bogen"), 1);
    setPlainCodes(entry, codes);
    // A wrong old value, so that the check below proves checkSum() stores its result, even for an
    // entry without codes, where that result is 0.
    entry.Prufsumme = 4711;
    Wertungsbogen sheet(nullptr, &entry, nullptr, nullptr);
    const quint32 sum = sheet.checkSum();
    QCOMPARE(sum, list.checkSum());
    QCOMPARE(quint32(entry.Prufsumme), sum);
    if (!expected.isEmpty())
        QCOMPARE(QString::asprintf("%08X", sum), expected);
}

JORV_TEST_MAIN(TestWertungsbogen)

} // namespace tst_wertungsbogen
#include "tst_wertungsbogen.moc"
