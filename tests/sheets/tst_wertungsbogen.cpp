#include "core/reglementdb.h"
#include "entriesfixture.h"
#include "model/athlete.h"
#include "model/club.h"
#include "model/meldelistedb.h"
#include "model/starter_t.h"
#include "rulesfixture.h"
#include "sheets/wertungsbogen.h"
#include "testsupport.h"

#include <QtTest>

#include <cstring>
#include <memory>

class TestWertungsbogen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void headerClubText();
    void withoutDatabase();
    void headerTexts_data();
    void headerTexts();
    void athletes_data();
    void athletes();
    void sharedJudgements();
    void ownJudgementsFreed();

private:
    // Clubs RV Adler (BDR) and RSV Blitz (SRB), Anna Meier of the first and
    // Berta Schulz of the second.
    MeldeListeDB db;
    int adler = 0, blitz = 0, anna = 0, berta = 0;
};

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

void TestWertungsbogen::headerClubText()
{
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

    entry.Verein = 4711;
    QVERIFY(!sheet.getHeader(header, nullptr));
    QCOMPARE(sheet.error, QStringLiteral("Verein ID=4711 not found in Melde-Database"));
}

void TestWertungsbogen::withoutDatabase()
{
    Starter_t entry;
    memset(&entry, 0, sizeof(entry));
    Wertungsbogen sheet(nullptr, &entry, nullptr, nullptr);
    WertungsbogenHeader header;
    QVERIFY(!sheet.getHeader(header, nullptr));
    QCOMPARE(sheet.error, QStringLiteral("no Melde-Database"));
    QVERIFY(header.vereine.isEmpty());
}

void TestWertungsbogen::headerTexts_data()
{
    QTest::addColumn<bool>("withRules");
    QTest::addColumn<int>("clubRef"); // 1 the club, -1 a start community, 0 a missing club
    QTest::addColumn<QString>("disziAk");
    QTest::addColumn<QString>("vereine");
    QTest::addColumn<QString>("verband");
    QTest::addColumn<bool>("ok");

    QTest::newRow("club") << true << 1 << "4er Kunst B" << "RSV Blitz" << "SRB" << true;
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

    const int verein = clubRef == 1 ? blitz : clubRef == -1 ? -adler : 4711;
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
}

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
    QTest::newRow("athlete missing") << QList<int>{1, 9, 2} << false << QStringList{"Meier"} << false;
}

void TestWertungsbogen::athletes()
{
    QFETCH(QList<int>, places);
    QFETCH(bool, upperCase);
    QFETCH(QStringList, surnames);
    QFETCH(bool, ok);

    const int ids[] = {0, anna, berta};
    QList<int> athletes;
    for (int place : places)
        athletes.append(place == 9 ? 999 : ids[place]);
    Starter_t entry = plainEntry(adler, QStringLiteral("Team"), 2, athletes);

    Wertungsbogen sheet(&db, &entry, nullptr, nullptr);
    QList<ExpandedAthlete> list;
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
        list->current = 2;
        auto sheet = std::make_unique<Wertungsbogen>(nullptr, &entry, nullptr, nullptr);
        sheet->setWertungen(*list);
        QCOMPARE(sheet->wertungen.items, list->items);
        QCOMPARE(sheet->wertungen.current, 0);
        QVERIFY(!sheet->wertungen.autoDelete);
        QVERIFY(list->autoDelete);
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

void TestWertungsbogen::ownJudgementsFreed()
{
    Starter_t entry;
    memset(&entry, 0, sizeof(entry));
    Wertungsbogen sheet(nullptr, &entry, nullptr, nullptr);
    sheet.wertungen.autoDelete = true;
    sheet.wertungen.append(new Wertung_t());
    WertungList other;
    other.append(new Wertung_t());
    DebugLog log;
    sheet.setWertungen(other);
    QVERIFY(log.has(QStringLiteral("deep copy mapped to simple copy!!")));
    QVERIFY(!sheet.wertungen.autoDelete);
    QCOMPARE(sheet.wertungen.items, other.items);
    sheet.setWertungen(sheet.wertungen); // its own list: nothing changes
    QCOMPARE(sheet.wertungen.count(), 1);
    delete other.take(0);
}

QTEST_MAIN(TestWertungsbogen)
#include "tst_wertungsbogen.moc"
