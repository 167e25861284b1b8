// The Chiefs' copies held in the competition file for a question: the
// table made with the file's tables or on upgrade, the copies kept, read in
// the order of their questions and read back as kept, a row no copy can be
// left out, the copies deleted with the judgements ("Neu", a sheet) and with
// a start, and read without a write lock: refused while another program
// holds the file, never taken for none. Outcomes read from the file through
// a connection of its own.
#include "core/jorvdb.h"
#include "lockholder.h"
#include "model/heldcopy.h"
#include "model/rorezarivivezedb.h"
#include "model/officedecisions.h"
#include "officefixture.h"
#include "ordinaryuser.h"
#include "rulesfixture.h"
#include "sqltrace.h"
#include "testsupport.h"

#include <QtTest>
#include "testmain.h"

#include <cstring>

namespace tst_heldcopies {

namespace {

// The start numbers of the held copies, and their questions, as another
// connection reads them: "101:1,2:" (start number, asked, kept).
QStringList heldRows(const QString& path)
{
    JorvDB other;
    QStringList rows;
    if (!other.open(path, true))
        return {QStringLiteral("unreadable")};
    QueryResult result;
    if (!other.query("SELECT StartNr, Kampfgerichte, Beibehalten FROM chiefkopie ORDER BY Eingang;", result))
        return {QStringLiteral("unreadable")};
    for (const QStringList& row : qAsConst(result.rows))
        rows << row.join(QLatin1Char(':'));
    return rows;
}

Wertung_t judgementOf(int jury, int execution)
{
    Wertung_t w;
    std::memset(&w, 0, sizeof(w));
    w.Gericht = jury;
    w.State = 4;
    w.AbzugAusf = execution;
    w.Uebung[2].W = 3;
    return w;
}

HeldCopy copyOf(int startNr, const QList<int>& asked, const QList<int>& kept = {})
{
    HeldCopy copy;
    copy.startNr = startNr;
    copy.area = startNr / 100;
    copy.starter.StartNr = startNr;
    std::strcpy(copy.starter.WbName, "Anna Berg");
    std::strcpy(copy.starter.u0, "1001a");
    copy.judgements = {judgementOf(1, 300 + startNr), judgementOf(2, 280)};
    copy.asked = asked;
    copy.kept = kept;
    return copy;
}

} // namespace

class TestHeldCopies : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void madeWithTheFile_data();
    void madeWithTheFile();
    void keptAndReadInTheirOrder();
    void rowThatIsNoCopyLeftOut();
    void deletedWithJudgementsAndStarts_data();
    void deletedWithJudgementsAndStarts();
    void readWithoutWriteLock();
    void oldFileReadAsItIs_data();
    void oldFileReadAsItIs();

private:
    std::unique_ptr<OfficeFixture> office;
    int anna = 0;
    int berta = 0;
};

void TestHeldCopies::init()
{
    office = std::make_unique<OfficeFixture>();
    QVERIFY(office->open(QStringLiteral("held.ldb")));
    const int club = office->club(QStringLiteral("RV Halle"), QStringLiteral("SBV"));
    anna = office->entry(QStringLiteral("Anna Berg"), club, 1, {office->athlete("Anna", "Berg", club)}, 9000);
    berta = office->entry(QStringLiteral("Berta Kunz"), club, 1, {office->athlete("Berta", "Kunz", club)}, 9000);
    office->start(anna, 101);
    office->start(berta, 102);
}

void TestHeldCopies::cleanup()
{
    office.reset();
}

void TestHeldCopies::madeWithTheFile_data()
{
    QTest::addColumn<QStringList>("before");   // what an older file was given instead
    QTest::newRow("a new file") << QStringList();
    QTest::newRow("a file without the table") << QStringList{QStringLiteral("DROP TABLE chiefkopie;")};
    QTest::newRow("a table without the answers")
        << QStringList{QStringLiteral("DROP TABLE chiefkopie;"),
                       QStringLiteral("CREATE TABLE chiefkopie ( StartNr INTEGER PRIMARY KEY, Flaeche INTEGER, "
                                      "Eingang INTEGER, Kampfgerichte VARCHAR(16), Bogen BLOB );"),
                       QStringLiteral("INSERT INTO chiefkopie VALUES (101, 1, 1, '2', NULL);")};
}

// A new file has the table; an older one gets it, or its column of the
// answers, when it is opened; a row kept before stays.
void TestHeldCopies::madeWithTheFile()
{
    QFETCH(QStringList, before);
    const QString path = office->db.fileName;
    if (!before.isEmpty()) {
        office.reset();
        QVERIFY(execOnFile(path, before));
        RorezarivIvezeDB db;
        QVERIFY(db.open(path, false));
    }
    JorvDB other;
    QVERIFY(other.open(path, true));
    QueryResult columns;
    QVERIFY(other.columns("chiefkopie", columns));
    QCOMPARE(columns.columnNames,
             (QStringList{"StartNr", "Flaeche", "Eingang", "Kampfgerichte", "Bogen", "Beibehalten"}));
    QCOMPARE(other.count("chiefkopie"), before.size() == 3 ? 1 : 0);
}

// Copies are read in the order of their questions, as they were kept; a
// newer copy with a question keeps the place of the one before, a copy
// whose question was answered goes last when it is asked about again.
void TestHeldCopies::keptAndReadInTheirOrder()
{
    RorezarivIvezeDB& db = office->db;
    QVERIFY(db.keepHeldCopy(copyOf(102, {1})));
    QVERIFY(db.keepHeldCopy(copyOf(101, {2})));
    QVERIFY(db.keepHeldCopy(copyOf(103, {}, {1})));
    HeldCopy newer = copyOf(102, {1, 2});
    newer.judgements[1].AbzugAusf = 285;
    QVERIFY(db.keepHeldCopy(newer));
    QVERIFY(db.keepHeldCopy(copyOf(103, {2}, {1})));
    QCOMPARE(heldRows(db.fileName), (QStringList{"102:1, 2:", "101:2:", "103:2:1"}));

    QList<HeldCopy> copies;
    QVERIFY(db.readHeldCopies(copies));
    QCOMPARE(copies.size(), 3);
    const HeldCopy& read = copies.first();
    QCOMPARE(read.startNr, 102);
    QCOMPARE(read.area, 1);
    QCOMPARE(read.asked, (QList<int>{1, 2}));
    QCOMPARE(read.bytes(), newer.bytes());
    QCOMPARE(read.judgementOf(2)->AbzugAusf, 285);
    QVERIFY(!read.judgementOf(3));

    HeldCopy found;
    bool held = false;
    QVERIFY(db.findHeldCopy(103, found, held));
    QVERIFY(held);
    QCOMPARE(found.kept, QList<int>{1});
    QVERIFY(db.findHeldCopy(104, found, held));
    QVERIFY(!held);
    QVERIFY(db.dropHeldCopy(101));
    QCOMPARE(heldRows(db.fileName), (QStringList{"102:1, 2:", "103:2:1"}));
}

// A row whose copy is no copy of a sheet (cut, too long, of another start
// number) is left out of the copies read; the others are read.
void TestHeldCopies::rowThatIsNoCopyLeftOut()
{
    RorezarivIvezeDB& db = office->db;
    QVERIFY(db.keepHeldCopy(copyOf(101, {1})));
    QVERIFY(db.keepHeldCopy(copyOf(102, {1})));
    QVERIFY(db.keepHeldCopy(copyOf(103, {1})));
    QVERIFY(db.keepHeldCopy(copyOf(104, {1})));
    QVERIFY(db.exec(QStringLiteral("UPDATE chiefkopie SET Bogen = substr(Bogen, 1, 100) WHERE StartNr = 101;")));
    QVERIFY(db.exec(QStringLiteral("UPDATE chiefkopie SET Bogen = zeroblob(1000000) WHERE StartNr = 102;")));
    QVERIFY(db.exec(QStringLiteral("UPDATE chiefkopie SET StartNr = 105 WHERE StartNr = 103;")));
    QVERIFY(db.exec(QStringLiteral("UPDATE chiefkopie SET Kampfgerichte = '1, 7, x, 2, 2' WHERE StartNr = 104;")));
    QList<HeldCopy> copies;
    QVERIFY(db.readHeldCopies(copies));
    QCOMPARE(copies.size(), 1);
    QCOMPARE(copies.first().startNr, 104);
    QCOMPARE(copies.first().asked, (QList<int>{1, 2}));
}

void TestHeldCopies::deletedWithJudgementsAndStarts_data()
{
    QTest::addColumn<QString>("deletion");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("all judgements (Neu)") << "judgements" << QStringList();
    QTest::newRow("the judgements of a sheet") << "sheet" << QStringList{"102:1:"};
    QTest::newRow("a start") << "start" << QStringList{"102:1:"};
    QTest::newRow("a sheet without judgements") << "entry" << QStringList{"101:1:"};
}

// The held copies go with the judgements and with the start they belong to.
void TestHeldCopies::deletedWithJudgementsAndStarts()
{
    QFETCH(QString, deletion);
    QFETCH(QStringList, left);
    RorezarivIvezeDB& db = office->db;
    QVERIFY(office->judge(anna, 1, 4, 100, 200) > 0);
    QVERIFY(db.keepHeldCopy(copyOf(101, {1})));
    QVERIFY(db.keepHeldCopy(copyOf(102, {1})));
    if (deletion == QLatin1String("judgements"))
        QVERIFY(db.deleteWertungen(0));
    else if (deletion == QLatin1String("sheet"))
        QVERIFY(db.deleteWertungen(anna));
    else if (deletion == QLatin1String("start"))
        QVERIFY(db.deleteStartNr(anna));
    else
        QVERIFY(db.deleteStarter(berta));
    QCOMPARE(heldRows(db.fileName), left);
    QVERIFY(!db.inTransaction());
}

// The copies are read without a write lock: beside another program that
// writes they are read, while another program holds the file the read is
// refused (not taken for "none held").
void TestHeldCopies::readWithoutWriteLock()
{
    RorezarivIvezeDB& db = office->db;
    QVERIFY(db.keepHeldCopy(copyOf(101, {1})));
    QList<HeldCopy> copies;
    {
        LockHolder writer(db.fileName, LockHolder::Reserved);
        QVERIFY(writer.took());
        SqlTrace trace(&db);
        QVERIFY(db.readHeldCopies(copies));
        QCOMPARE(copies.size(), 1);
        for (const QString& statement : qAsConst(trace.statements))
            QVERIFY2(!statement.startsWith(QLatin1String("BEGIN")), qPrintable(statement));
    }
    {
        LockHolder holder(db.fileName, LockHolder::Exclusive);
        QVERIFY(holder.took());
        QVERIFY(!db.readHeldCopies(copies));
        HeldCopy found;
        bool held = true;
        QVERIFY(!db.findHeldCopy(101, found, held));
        QVERIFY(!held);
    }
    QVERIFY(db.readHeldCopies(copies));
    QCOMPARE(copies.size(), 1);
}

void TestHeldCopies::oldFileReadAsItIs_data()
{
    QTest::addColumn<QString>("way");   // why the program may only read the file
    QTest::newRow("opened for reading") << "read-only";
    QTest::newRow("write password not entered") << "password";
    QTest::newRow("write-protected, for an ordinary user") << "mode 444";
}

// A file of the last version (its held copies without the answers' column,
// no table of the office's decisions) that the program may only read, and
// so cannot bring up to date, is read as it is: the held copies are seen
// with their questions and no answers, and a sheet's judgements in force
// are read without the office's decisions; nothing is written.
void TestHeldCopies::oldFileReadAsItIs()
{
    QFETCH(QString, way);
    RorezarivIvezeDB& db = office->db;
    QVERIFY(office->judge(anna, 1, 4, 100, 200) > 0);
    QVERIFY(db.keepHeldCopy(copyOf(101, {2})));
    QVERIFY(db.keepHeldCopy(copyOf(102, {1, 2})));
    QString path = db.fileName;
    db.close();
    QStringList make = {QStringLiteral("CREATE TABLE old ( StartNr INTEGER PRIMARY KEY, Flaeche INTEGER, "
                                             "Eingang INTEGER, Kampfgerichte VARCHAR(16), Bogen BLOB );"),
                              QStringLiteral("INSERT INTO old SELECT StartNr, Flaeche, Eingang, Kampfgerichte, Bogen "
                                             "FROM chiefkopie;"),
                              QStringLiteral("DROP TABLE chiefkopie;"),
                              QStringLiteral("ALTER TABLE old RENAME TO chiefkopie;"),
                              QStringLiteral("DROP TABLE handwertung;")};
    if (way == QLatin1String("password"))
        make << QStringLiteral("UPDATE Descriptor SET wrPasswd = '%1';").arg(JorvDB::passwordHash("ab12"));
    QVERIFY(execOnFile(path, make));
    OrdinaryUser user;
    if (way == QLatin1String("mode 444")) {
        path = user.put(path, QStringLiteral("old.ldb"));
        QVERIFY(!path.isEmpty());
        if (!user.become())
            QSKIP(qPrintable(QStringLiteral("not as an ordinary user: ") + user.whyNot()));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    const QStringList before = freshView(path);
    QVERIFY(db.open(path, way == QLatin1String("read-only")));
    QCOMPARE(db.writeAccess().state, WriteAccess::Protected);

    QList<HeldCopy> copies;
    QVERIFY2(db.readHeldCopies(copies), qPrintable(db.lastError));
    QCOMPARE(copies.size(), 2);
    QCOMPARE(copies.at(0).startNr, 101);
    QCOMPARE(copies.at(0).asked, QList<int>{2});
    QVERIFY(copies.at(0).kept.isEmpty());
    QCOMPARE(copies.at(1).asked, (QList<int>{1, 2}));
    QCOMPARE(copies.at(1).bytes(), copyOf(102, {1, 2}).bytes());
    HeldCopy found;
    bool held = false;
    QVERIFY(db.findHeldCopy(102, found, held));
    QVERIFY(held);
    OfficeDecisions decisions;
    QVERIFY2(decisions.read(&db, anna, -1), qPrintable(db.lastError));
    QCOMPARE(decisions.inForce().juries(), QList<int>{1});
    QVERIFY(!decisions.decided(1));
    db.close();
    QCOMPARE(freshView(path), before);
}

JORV_TEST_MAIN(TestHeldCopies)

} // namespace tst_heldcopies
#include "tst_heldcopies.moc"
