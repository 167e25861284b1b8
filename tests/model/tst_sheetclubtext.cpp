/*
 * Checks the club and federation text that sheetClubText builds for an entry, using a temporary
 * database with two clubs and four athletes, one of whom names a club that was not stored. QtTest
 * runs initTestCase once before the rest, and it keeps the IDs the inserts return in members. The
 * data rows are written before those IDs can be known, so they hold small indexes, which clubTexts
 * turns into IDs.
 */
#include "model/addressdb.h"
#include "model/athlete.h"
#include "model/club.h"
#include "model/sheetclubtext.h"
#include "model/starter_t.h"
#include "testsupport.h"

#include <QtTest>
#include "testmain.h"

#include <cstring>

namespace tst_sheetclubtext {

class TestSheetClubText : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void clubTexts_data();
    void clubTexts();
    void withoutDatabase();

private:
    AddressDB db;
    int clubA = 0, clubB = 0;
    int athlete(int club, const char* name);
    int a1 = 0, a2 = 0, a3 = 0, orphan = 0;
};

int TestSheetClubText::athlete(int club, const char* name)
{
    Athlete a;
    a.Verein = club;
    a.setName(QString::fromUtf8(name));
    return db.insertSportler(a);
}

void TestSheetClubText::initTestCase()
{
    QVERIFY(db.open(tempFilePath("clubs.ldb"), false));
    Club a, b;
    a.Name = QStringLiteral("RV Adler");
    a.Verband = QStringLiteral("BDR");
    b.Name = QStringLiteral("RSV Blitz");
    b.Verband = QStringLiteral("SRB");
    clubA = db.insertVerein(a);
    clubB = db.insertVerein(b);
    QVERIFY(clubA > 0 && clubB > 0);
    a1 = athlete(clubA, "Meier, Anna");
    a2 = athlete(clubB, "Schulz, Berta");
    a3 = athlete(clubA, "Huber, Clara");
    // The athlete exists but club 999 does not, so looking up the club fails and not the athlete.
    orphan = athlete(999, "Ohne, Verein");
}

void TestSheetClubText::clubTexts_data()
{
    // 1 stands for clubA; 0 and -1 go into the entry unchanged.
    QTest::addColumn<int>("club");
    QTest::addColumn<QList<int>>("athletes"); // indexes: 1 a1, 2 a2, 3 a3, 4 orphan
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("federation");
    QTest::addColumn<bool>("ok");
    // The athlete belongs to RSV Blitz, yet RV Adler is expected: a club set in the entry wins
    // over the athlete's own.
    QTest::newRow("own club") << 1 << QList<int>{2} << "RV Adler" << "BDR" << true;
    QTest::newRow("single start community") << -1 << QList<int>{1} << "RV Adler" << "BDR" << true;
    // Text and federation follow the order of the athletes, so the second athlete's club comes
    // first here.
    QTest::newRow("pair of two clubs") << -1 << QList<int>{2, 1} << "RSV Blitz / RV Adler" << "SRB" << true;
    // Athletes 1 and 3 share a club, which is named once; index 0 gives an empty place.
    QTest::newRow("team, each club once") << 0 << QList<int>{1, 2, 3, 0} << "RV Adler / RSV Blitz" << "BDR"
                                          << true;
    // The text gathered before the failure stays in place.
    QTest::newRow("missing club") << -1 << QList<int>{1, 4} << "RV Adler" << "BDR" << false;
    QTest::newRow("first club missing") << -1 << QList<int>{4, 1} << "" << "" << false;
}

void TestSheetClubText::clubTexts()
{
    QFETCH(int, club);
    QFETCH(QList<int>, athletes);
    QFETCH(QString, text);
    QFETCH(QString, federation);
    QFETCH(bool, ok);
    Starter_t entry;
    memset(&entry, 0, sizeof(entry));
    entry.Verein = club == 1 ? clubA : club;
    const int ids[] = {0, a1, a2, a3, orphan};
    for (int i = 0; i < athletes.size(); ++i)
        entry.s[i] = ids[athletes[i]];
    QString got, message;
    QCOMPARE(sheetClubText(&db, entry, got, message), ok);
    QCOMPARE(got, text);
    // The old value must be overwritten even when the call fails, as the last row expects an empty
    // federation.
    QString gotFederation = QStringLiteral("old");
    QCOMPARE(sheetClubText(&db, entry, got, message, &gotFederation), ok);
    QCOMPARE(got, text);
    QCOMPARE(gotFederation, federation);
    if (!ok)
        QCOMPARE(message, QStringLiteral("Verein ID=999 not found in Melde-Database"));
}

void TestSheetClubText::withoutDatabase()
{
    Starter_t entry;
    memset(&entry, 0, sizeof(entry));
    QString text, message;
    QVERIFY(!sheetClubText(nullptr, entry, text, message));
    QCOMPARE(message, QStringLiteral("no Melde-Database"));
}

JORV_TEST_MAIN(TestSheetClubText)

} // namespace tst_sheetclubtext
#include "tst_sheetclubtext.moc"
