#include "model/athlete.h"
#include "model/club.h"
#include "model/meldelistedb.h"
#include "model/starter_t.h"
#include "sheets/wertungsbogen.h"
#include "testsupport.h"

#include <QtTest>

#include <cstring>

class TestWertungsbogen : public QObject
{
    Q_OBJECT
private slots:
    void headerClubText();
    void withoutDatabase();
};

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

QTEST_MAIN(TestWertungsbogen)
#include "tst_wertungsbogen.moc"
