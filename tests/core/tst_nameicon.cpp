/*
 * Checks the name, long name and icon rows that NameIcon, Nations and Federations keep in a
 * database table. Each test starts on a database opened by init and closed by cleanup. Tables made
 * through Nations or Federations come filled with built-in rows, while PlainTable makes the same
 * table empty, for tests that count rows or IDs from the start. Rows are read back through
 * constructors, lists or plain SQL, and SqlTrace records the statements where their exact text, or
 * their absence, matters.
 */
#include "core/helpers.h"
#include "core/jorvdb.h"
#include "core/nameicon.h"
#include "sqltrace.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include "testmain.h"

namespace tst_nameicon {

namespace {
// The order counts: the table test expects each code at its position plus one as ID, so GER at
// position 12 has ID 13. The list is not strictly alphabetical, as UNK stands before UKR.
const QStringList nationCodes = {
    "ARM", "AUS", "AUT", "BEL", "BRA", "CAN", "CRO", "CZE", "DEN", "ESP", "FRA", "GBR",
    "GER", "GRE", "HKG", "HUN", "IRL", "ITA", "JPN", "LIE", "LUX", "MAC", "MAS", "NED",
    "NOR", "PER", "POL", "POR", "ROU", "SIN", "SUI", "SVK", "TUR", "UNK", "UKR", "USA"};

// SQLite keeps the text of the CREATE statement, so the tests compare columns, types and even
// blanks. The result is empty if there is no such table.
QString createTextOf(JorvDB& db, const QString& table)
{
    QueryResult r;
    db.query(QStringLiteral("SELECT sql FROM sqlite_master WHERE name='%1';").arg(table), r);
    return r.rows.isEmpty() ? QString() : r.rows.first().first();
}

// A NameIcon over a table of its own choice, without built-in rows.
class PlainTable : public NameIcon
{
public:
    explicit PlainTable(const QString& table) { tableName = table; }
    // Counts the calls of createTable, which tells a table made by ensureTable from one it found.
    int creates = 0;
    bool createTable(JorvDB* db) override
    {
        ++creates;
        // The base version makes the table only; the built-in rows come from the derived classes
        // Nations and Federations.
        return NameIcon::createTable(db);
    }
};
} // namespace

class TestNameIcon : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void construction();
    void nationsTable();
    void federationsTable();
    void iconsFromLogoFolder();
    void getCodes();
    void lookups_data();
    void lookups();
    void lookupOfCodeWithQuote();
    void insertAndUpdate();
    void deleteClearsRow();
    void readById();
    void ensureTable();
    void equality();
    void builtInFederations_data();
    void builtInFederations();
    void federationNames();

private:
    // Owned by the test object; valid from init to cleanup.
    JorvDB* db = nullptr;
};

// Qt Test runs this before each test function and each data row, so no row sees tables left by
// another.
void TestNameIcon::init()
{
    db = new JorvDB;
    QVERIFY(db->open(tempFilePath("names.ldb"), false));
}

void TestNameIcon::cleanup()
{
    delete db;
    db = nullptr;
    // The logo folder is relative to the working folder. Left behind by iconsFromLogoFolder, it
    // would give icons to tests that expect empty ones.
    QDir(QStringLiteral("LOGOS")).removeRecursively();
}

void TestNameIcon::construction()
{
    const NameIcon plain;
    QVERIFY(plain.tableName.isEmpty());
    QCOMPARE(plain.ID, 0);
    QVERIFY(!plain.isValid());
    QCOMPARE(Nations().tableName, QStringLiteral("Nations"));
    QCOMPARE(Federations().tableName, QStringLiteral("Federations"));

    Nations n;
    // Blanks around the name are cut off, those inside it stay.
    n.setName(QStringLiteral("  G E R "));
    QCOMPARE(n.Name, QStringLiteral("G E R"));
    QVERIFY(n.isValid());
    n.ID = 4;
    n.icon = "x";
    n.statement = QStringLiteral("s");
    // Empties the data of the row, but keeps the table name and the last statement, so the object
    // can be used for the same table again.
    n.clear();
    QVERIFY(!n.isValid());
    QCOMPARE(n.ID, 0);
    QVERIFY(n.icon.isEmpty());
    QCOMPARE(n.statement, QStringLiteral("s"));
    QCOMPARE(n.tableName, QStringLiteral("Nations"));

    NameIcon other;
    QVERIFY(!other.createTable(db)); // no table name
    QVERIFY(!other.ensureTable(db));
}

void TestNameIcon::nationsTable()
{
    Nations nations;
    QVERIFY(nations.createTable(db));
    QCOMPARE(createTextOf(*db, "Nations"),
             QStringLiteral("CREATE TABLE Nations ( ID INTEGER PRIMARY KEY,Name     VARCHAR(32),LongName VARCHAR(32),Icon     BLOB )"));

    QueryResult raw;
    // Plain SQL shows the icon as it is stored, in compressed text; readList below gives it
    // unpacked.
    QVERIFY(db->query("SELECT ID, Name, Icon FROM Nations;", raw));
    QCOMPARE(raw.rows.size(), 36);
    for (int i = 0; i < raw.rows.size(); ++i) {
        QCOMPARE(raw.rows.at(i).at(0), QString::number(i + 1));
        QCOMPARE(raw.rows.at(i).at(1), nationCodes.at(i));
        // no LOGOS folder: the compressed form of empty data
        QCOMPARE(raw.rows.at(i).at(2), compressToBase64(QByteArray()));
    }

    JorvDBList<NameIcon> rows;
    QVERIFY(nations.readList(db, rows, nullptr));
    QCOMPARE(rows.size(), 36);
    QCOMPARE(rows.at(14).LongName, QStringLiteral("Hong Kong, China"));
    QCOMPARE(rows.at(35).LongName, QStringLiteral("United States of Amerika"));
    for (const NameIcon& row : rows) {
        QVERIFY(row.icon.isEmpty());
        // Rows read as plain NameIcon take the table name from the object that read them, since
        // their own would be empty.
        QCOMPARE(row.tableName, QStringLiteral("Nations"));
    }
}

// Goes through ensureTable where nationsTable uses createTable: a missing table is made and filled
// just the same. The last rows check that umlauts survive storing and reading.
void TestNameIcon::federationsTable()
{
    Federations federations;
    QVERIFY(federations.ensureTable(db));
    QCOMPARE(createTextOf(*db, "Federations"),
             QStringLiteral("CREATE TABLE Federations ( ID INTEGER PRIMARY KEY,Name     VARCHAR(32),LongName VARCHAR(32),Icon     BLOB )"));
    JorvDBList<NameIcon> rows;
    QVERIFY(federations.readList(db, rows, nullptr));
    QCOMPARE(rows.size(), 17);
    QCOMPARE(rows.first().Name, QStringLiteral("BAD"));
    QCOMPARE(rows.at(15).Name, QStringLiteral("THÜ"));
    QCOMPARE(rows.at(15).LongName, QStringLiteral("Thüringen"));
    QCOMPARE(rows.last().LongName, QStringLiteral("Württemberg"));
}

void TestNameIcon::iconsFromLogoFolder()
{
    QVERIFY(QDir().mkpath(QStringLiteral("LOGOS/Nationen")));
    // The length is given explicitly, and the bytes need not form a real picture: the icon must
    // come back byte for byte, whatever it holds.
    QByteArray picture("\x89PNG\r\n\x1a\n", 8);
    picture += QByteArray(300, '\x07');
    QFile file(QStringLiteral("LOGOS/Nationen/GER.png"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(picture);
    file.close();

    // The picture has to be in place before this call, because the icons are read while the table
    // is being filled.
    QVERIFY(Nations().createTable(db));
    const Nations ger(db, QStringLiteral("GER"));
    QCOMPARE(ger.icon, picture);
    QVERIFY(Nations(db, QStringLiteral("AUT")).icon.isEmpty());
}

// The result is true when the list holds the built-in codes and false when it comes from the
// table. Either way the former content of the list is replaced.
void TestNameIcon::getCodes()
{
    QStringList codes{QStringLiteral("old")};
    QVERIFY(Nations::getCodes(db, codes)); // no table: the built-in codes
    QCOMPARE(codes, nationCodes);

    PlainTable nations(QStringLiteral("Nations"));
    QVERIFY(nations.ensureTable(db));
    QVERIFY(Nations::getCodes(db, codes)); // an empty table too
    QCOMPARE(codes.size(), 36);
    for (const char* code : {"XYZ", "ABC"}) {
        Nations row;
        row.setName(QString::fromLatin1(code));
        QVERIFY(row.insert(db) > 0);
    }
    QVERIFY(!Nations::getCodes(db, codes));
    // Codes come in the order of their rows and not sorted, which is why XYZ is inserted before
    // ABC.
    QCOMPARE(codes, (QStringList{QStringLiteral("XYZ"), QStringLiteral("ABC")}));

    Nations::defaultCodes(codes);
    QCOMPARE(codes, nationCodes);
}

// The id column is used only where the code is empty and the id is not 0; the other rows look up
// by code. An expected ID of 0 means that nothing is found.
void TestNameIcon::lookups_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("longName");
    QTest::addColumn<int>("expectedId");
    QTest::newRow("GER") << "GER" << 0 << "Germany" << 13;
    QTest::newRow("code with blanks") << " GER " << 0 << "Germany" << 13;
    QTest::newRow("ID 13") << "" << 13 << "Germany" << 13;
    QTest::newRow("empty code") << "" << 0 << "" << 0;
    QTest::newRow("blank code") << "   " << 0 << "" << 0;
    QTest::newRow("negative ID") << "" << -1 << "" << 0;
    QTest::newRow("unknown code") << "XXX" << 0 << "" << 0;
    QTest::newRow("unknown ID") << "" << 99 << "" << 0;
}

void TestNameIcon::lookups()
{
    QFETCH(QString, code);
    QFETCH(int, id);
    QFETCH(QString, longName);
    QFETCH(int, expectedId);
    QVERIFY(Nations().createTable(db));
    // The row "ID 13" therefore uses the constructor with an ID, while "empty code" with id 0 asks
    // for an empty name.
    const Nations found = code.isEmpty() && id != 0 ? Nations(db, id) : Nations(db, code);
    QCOMPARE(found.LongName, longName);
    QCOMPARE(found.ID, expectedId);
    QCOMPARE(found.isValid(), expectedId != 0);
    QCOMPARE(found.tableName, QStringLiteral("Nations"));

    if (expectedId == 0) {
        QVERIFY(!Nations(db, 0).isValid());
    }
    QVERIFY(Federations().createTable(db));
    QCOMPARE(Federations(db, QStringLiteral("THÜ")).LongName, QStringLiteral("Thüringen"));
}

// A double quote is stored as a single one, which SQL text writes doubled: A"B becomes 'A''B' in
// the statement and is read back as A'B. The lookup changes its code in the same way, so the
// original spelling still finds the row.
void TestNameIcon::lookupOfCodeWithQuote()
{
    Federations row;
    row.setName(QStringLiteral("A\"B"));
    row.setLongName(QStringLiteral("Quote"));
    QVERIFY(row.ensureTable(db));
    QVERIFY(row.insert(db) > 0);
    QVERIFY(row.statement.contains(QStringLiteral("'A''B'")));

    // Started after the insert, so it holds the statement of the lookup alone.
    SqlTrace trace(db);
    const Federations found(db, QStringLiteral("A\"B"));
    QCOMPARE(trace.statements, QStringList{QStringLiteral("SELECT * FROM Federations WHERE  Name = 'A''B';")});
    QCOMPARE(found.ID, row.ID);
    QCOMPARE(found.Name, QStringLiteral("A'B"));
}

void TestNameIcon::insertAndUpdate()
{
    // An empty table, so the first row inserted gets ID 1.
    PlainTable table(QStringLiteral("Nations"));
    QVERIFY(table.ensureTable(db));
    QCOMPARE(table.creates, 1);

    Nations row;
    row.setName(QStringLiteral("G\"B"));
    row.setLongName(QStringLiteral("Great; Britain"));
    row.ID = 5; // an insert always makes a new row
    SqlTrace trace(db);
    QCOMPARE(row.insert(db), 1);
    QCOMPARE(row.ID, 1);
    // NULL in place of the ID lets SQLite choose one, so the 5 set above is ignored. The double
    // quote becomes a doubled single quote and the semicolon a comma.
    QCOMPARE(trace.statements.first(),
             QStringLiteral("INSERT OR REPLACE INTO Nations VALUES ( NULL, 'G''B', 'Great, Britain', '%1' );")
                 .arg(compressToBase64(QByteArray())));
    QCOMPARE(trace.statements.first(), row.statement);

    row.LongName = QStringLiteral("Britain");
    row.icon = "picture";
    QVERIFY(row.update(db));
    // Still one row: the update has replaced row 1 and not added another.
    QCOMPARE(db->count("Nations"), 1);
    const Nations back(db, 1);
    QCOMPARE(back.LongName, QStringLiteral("Britain"));
    QCOMPARE(back.icon, QByteArray("picture"));

    Nations fresh;
    fresh.setName(QStringLiteral("NEW"));
    trace.statements.clear();
    // A row with ID 0 was never stored, so the update is refused before any SQL is made, and the
    // statement stays empty.
    QVERIFY(!fresh.update(db));
    QVERIFY(trace.statements.isEmpty());
    QVERIFY(fresh.statement.isEmpty());

    db->exec("DROP TABLE Nations;");
    // Without its table the insert fails with -1 and leaves the ID at 0, so the row does not pass
    // for a stored one.
    QCOMPARE(fresh.insert(db), -1);
    QCOMPARE(fresh.ID, 0);
}

void TestNameIcon::deleteClearsRow()
{
    QVERIFY(Nations().createTable(db));
    Nations ger(db, QStringLiteral("GER"));
    Nations unstored;
    unstored.setName(QStringLiteral("GER"));
    SqlTrace trace(db);
    // The name matches a stored row, but deletion goes by ID. With ID 0 nothing is sent, and the
    // object keeps its data.
    QVERIFY(!unstored.deleteFromDB(db));
    QVERIFY(trace.statements.isEmpty());
    QCOMPARE(unstored.Name, QStringLiteral("GER"));

    QVERIFY(ger.deleteFromDB(db));
    QCOMPARE(trace.statements, QStringList{QStringLiteral("DELETE FROM Nations WHERE ID = 13;")});
    // After a successful deletion the object is cleared as well, so it cannot be updated under an
    // ID that is gone.
    QVERIFY(!ger.isValid());
    QCOMPARE(ger.ID, 0);
    QCOMPARE(db->count("Nations"), 35);
}

void TestNameIcon::readById()
{
    QVERIFY(Federations().createTable(db));
    Federations reader;
    NameIcon out;
    out.setName(QStringLiteral("keep"));
    QVERIFY(!reader.readById(db, out, 0));
    // The built-in rows have the IDs 1 to 17, so 18 is the first one missing. A failed read leaves
    // the target as it was.
    QVERIFY(!reader.readById(db, out, 18));
    QCOMPARE(out.Name, QStringLiteral("keep"));
    QVERIFY(reader.readById(db, out, 2));
    QCOMPARE(out.Name, QStringLiteral("BAY"));
    QCOMPARE(out.LongName, QStringLiteral("Bayern"));
    // The target began without a table name and takes over that of the reader.
    QCOMPARE(out.tableName, QStringLiteral("Federations"));
    QCOMPARE(out.ID, 2);
}

void TestNameIcon::ensureTable()
{
    PlainTable table(QStringLiteral("Nations"));
    QVERIFY(table.ensureTable(db));
    QVERIFY(table.ensureTable(db));
    QCOMPARE(table.creates, 1);
    QCOMPARE(db->count("Nations"), 0); // an existing table is left as it is
    // Nations has built-in rows, yet a table that exists is not filled, even if it is empty.
    QVERIFY(Nations().ensureTable(db));
    QCOMPARE(db->count("Nations"), 0);
}

void TestNameIcon::equality()
{
    Nations a;
    a.setName(QStringLiteral("GER"));
    a.setLongName(QStringLiteral("Germany"));
    a.ID = 13;
    Federations b;
    // Assignment copies the row's data but not the table it belongs to. Comparison likewise leaves
    // out table name and statement, while ID and icon count.
    b = a; // the table name stays
    QCOMPARE(b.tableName, QStringLiteral("Federations"));
    QVERIFY(a == b);
    b.statement = QStringLiteral("other");
    QVERIFY(a == b);
    b.icon = "x";
    QVERIFY(a != b);
    b.icon.clear();
    b.ID = 14;
    QVERIFY(a != b);
}

// The index is the position in the built-in list, from 0, and -1 if nothing fits. Code and long
// name are both compared without regard to case, umlauts included.
void TestNameIcon::builtInFederations_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::newRow("code in small letters") << "bay" << 1;
    QTest::newRow("code") << "NRW" << 9;
    QTest::newRow("code with umlaut") << "THÜ" << 15;
    QTest::newRow("long name") << "Bayern" << 1;
    QTest::newRow("long name in small letters") << "württemberg" << 16;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("unknown code") << "XY" << -1;
    QTest::newRow("unknown name") << "Tirol" << -1;
}

void TestNameIcon::builtInFederations()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    // A value that no search is expected to give, so a call that does not write the index is
    // noticed.
    int found = -2;
    const JorvDBList<NameIcon> rows = Federations::builtInFederations(text, &found);
    QCOMPARE(found, index);
    QCOMPARE(rows.size(), 17);
    for (const NameIcon& row : rows) {
        // These rows do not come from the database, so they have no ID.
        QCOMPARE(row.ID, 0);
        QVERIFY(row.icon.isEmpty());
        QCOMPARE(row.tableName, QStringLiteral("Federations"));
    }
    QCOMPARE(rows.at(1).Name, QStringLiteral("BAY"));
    // Callers that want only the list may pass no index.
    QCOMPARE(Federations::builtInFederations(text, nullptr).size(), 17);
}

void TestNameIcon::federationNames()
{
    QStringList names{QStringLiteral("old")};
    Federations::getNames(db, names);
    QVERIFY(names.isEmpty()); // no built-in fallback
    QVERIFY(Federations().createTable(db));
    // This time the list is filled from the table, in row order, so THÜ is at position 15 as in
    // the built-in list.
    Federations::getNames(db, names);
    QCOMPARE(names.size(), 17);
    QCOMPARE(names.at(15), QStringLiteral("THÜ"));
}

JORV_TEST_MAIN(TestNameIcon)

} // namespace tst_nameicon
#include "tst_nameicon.moc"
