/*
 * Tests how Athlete objects are written to, read from, searched in and removed from the SQLite
 * table sportler, and how they are checked, compared and merged in memory. Qt Test runs init()
 * before each test function and each of its data rows, and cleanup() after it, so a test works on
 * its own database connection and a table that already exists. The database tests mostly fill an
 * Athlete through person(), store it, and then look at the returned ID, the row read back or the
 * exact SQL caught by a SqlTrace. Since many expected values are literal statements, a change in
 * spacing, quoting or column order of the SQL shows up here. The upgrade tests drop the table
 * first and build an older layout by hand.
 */
#include "core/helpers.h"
#include "core/jorvdb.h"
#include "model/athlete.h"
#include "sqltrace.h"
#include "testsupport.h"

#include <QMessageBox>
#include <QRandomGenerator>
#include <QtTest>
#include "testmain.h"

namespace tst_athlete {

namespace {
// createTable() compares this with the text SQLite keeps in sqlite_master, character by character.
// The double space after Nachname and the space in the last VARCHAR (32) therefore have to stay as
// long as the code under test writes them.
const char* const createText =
    "CREATE TABLE sportler ( Verein INTEGER,ID INTEGER PRIMARY KEY,Jahrgang INTEGER,Lizense VARCHAR(12),"
    "Vorname VARCHAR(32),Nachname  VARCHAR(32),m_w CHAR,PLZ VARCHAR(10),Ort VARCHAR(32),Str VARCHAR(32),"
    "Tel VARCHAR(32),Email VARCHAR(64),Nation VARCHAR(4),Language VARCHAR(32),POC VARCHAR(32),"
    "EmergencyPhone VARCHAR(32),Attributes VARCHAR (32) )";

// The columns of the oldest person table, before nation, language,
// emergency contact and roles.
const char* const oldestColumns =
    "Verein INTEGER,ID INTEGER PRIMARY KEY,Jahrgang INTEGER,Lizense VARCHAR(12),Vorname VARCHAR(32),"
    "Nachname  VARCHAR(32),m_w CHAR,PLZ VARCHAR(10),Ort VARCHAR(32),Str VARCHAR(32),Tel VARCHAR(32),Email VARCHAR(64)";

// Leaves ID at the 0 of a new Athlete, which updateInDB() refuses, so a test has to insert the
// person or set an ID first. Gender 1 is written as 'm', and the role gives attributes the value
// 1.
Athlete person(const QString& first, const QString& last, int club, const QDate& born = QDate(1990, 3, 4))
{
    Athlete a;
    a.setVorname(first);
    a.setNachname(last);
    a.Verein = club;
    a.birthDate = born;
    a.gender = 1;
    a.attributes = Athlete::AthleteRole;
    return a;
}

// Gives the names in table order, so a caller can check the position of a column as well as its
// presence.
QStringList columnsOf(JorvDB* db)
{
    QueryResult r;
    db->columns("sportler", r);
    return r.columnNames;
}
} // namespace

// A slot ending in _data supplies the rows for the slot of the same name without that ending. Qt
// Test finds the tests through the private slots, so a new test must be declared there to run at
// all.
class TestAthlete : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void createTable();
    void construction();
    void insertWritesNullAndTakesRowId();
    void updateNeedsId();
    void roundTrip();
    void birthDates_data();
    void birthDates();
    void birthDateRoundTrip_data();
    void birthDateRoundTrip();
    void attributes_data();
    void attributes();
    void check_data();
    void check();
    void comparisons();
    void mergeNeedsSameClub();
    void mergeUciIdAndRoles();
    void queryStatements_data();
    void queryStatements();
    void orders_data();
    void orders();
    void nameFilterWithQuote();
    void getById();
    void personsOfClubAsWholeRead();
    void deleteOne();
    void deleteAll();
    void upgradeOldestTable();
    void upgradeTableWithPocButNoLanguage();
    void upgradeCompleteTableDoesNothing();

private:
    // Owned by this object: created in init(), deleted in cleanup(), and valid only between the
    // two.
    JorvDB* db = nullptr;
};

// The tests count on an empty table at this point. orders(), for example, expects its three
// inserts to get the IDs 1, 2 and 3.
void TestAthlete::init()
{
    db = new JorvDB;
    QVERIFY(db->open(tempFilePath("persons.ldb"), false));
    QVERIFY(Athlete::createTable(db));
}

void TestAthlete::cleanup()
{
    delete db;
    db = nullptr;
}

void TestAthlete::createTable()
{
    QueryResult r;
    QVERIFY(db->query("SELECT sql FROM sqlite_master WHERE name = 'sportler';", r));
    QCOMPARE(r.rows.first().first(), QString::fromLatin1(createText));
}

// Pins which members clear() resets. The person's data go back to the state of a new object, while
// lastError and sql, which describe the last database call, survive.
void TestAthlete::construction()
{
    const Athlete a;
    QCOMPARE(a.ID, 0);
    QCOMPARE(a.Verein, 0);
    QCOMPARE(a.attributes, 0);
    QCOMPARE(a.lastError, 0);
    QVERIFY(a.uciId.text.isEmpty());
    QVERIFY(a.sql.isEmpty());

    Athlete b = person(QStringLiteral("Hans"), QStringLiteral("Muster"), 3);
    b.ID = 4;
    b.uciId = QStringLiteral("10012345678");
    b.lastError = 9;
    b.sql = QStringLiteral("s");
    b.clear();
    QCOMPARE(b.ID, 0);
    QCOMPARE(b.Verein, 0);
    QCOMPARE(b.attributes, 0);
    QVERIFY(b.uciId.text.isEmpty());
    QVERIFY(b.Vorname.isEmpty());
    QCOMPARE(b.lastError, 9);
    QCOMPARE(b.sql, QStringLiteral("s"));

    const ExpandedAthlete e;
    QVERIFY(e.clubName.isEmpty());
    QVERIFY(e.clubVerband.isEmpty());
}

void TestAthlete::insertWritesNullAndTakesRowId()
{
    // SQLite gives a new row the highest existing ID plus one, so a row with ID 20 makes the next
    // one 21. That tells the assigned ID apart from both the preset 3 and a first row's 1.
    db->exec("INSERT INTO sportler (ID) VALUES (20);");
    Athlete a = person(QStringLiteral("Hans"), QStringLiteral("O\"Neil; Jr"), 5);
    a.uciId = QStringLiteral("10012345678");
    a.setNation(QStringLiteral("GER"));
    a.setEmail(QStringLiteral("a&b@x.de"));
    a.attributes = Athlete::AthleteRole | Athlete::CommissaireRole;
    a.ID = 3; // an insert always makes a new row
    // Created after the preparing INSERT, so that only the statement of insertIntoDB() is in the
    // list.
    SqlTrace trace(db);
    QCOMPARE(a.insertIntoDB(db), 21);
    QCOMPARE(a.ID, 21);
    // The ID is written as NULL so that SQLite assigns it. The statement names no columns, so its
    // values must follow the column order of createText. The text is altered on its way: the
    // double quote becomes a single one, doubled for SQL, the semicolon becomes a comma and &
    // becomes +. Roles 1 and 2 become 'AC'.
    QCOMPARE(trace.statements,
             QStringList{QStringLiteral("INSERT OR REPLACE INTO sportler VALUES ( 5, NULL, %1, '10012345678', 'Hans', "
                                        "'O''Neil, Jr', 'm', '', '', '', '', 'a+b@x.de', 'GER', '', '', "
                                        "'', 'AC' );")
                             .arg(dateToSeconds(QDate(1990, 3, 4)))});
    QCOMPARE(a.sql, trace.statements.first());

    // Without the table the insert fails. The result is then -1 and the ID falls back to 0, so the
    // object no longer claims the row 21 it had before.
    db->exec("DROP TABLE sportler;");
    QCOMPARE(a.insertIntoDB(db), -1);
    QCOMPARE(a.ID, 0);
}

void TestAthlete::updateNeedsId()
{
    // The ID is still 0 here, so the update is refused with lastError 9 before any SQL is sent.
    Athlete a = person(QStringLiteral("Hans"), QStringLiteral("Muster"), 5);
    SqlTrace trace(db);
    QVERIFY(!a.updateInDB(db));
    QCOMPARE(a.lastError, 9);
    QVERIFY(trace.statements.isEmpty());

    // The insert puts the new ID into the object, which makes the following update possible. The
    // count of 1 shows that the update changed that row and added none.
    QVERIFY(a.insertIntoDB(db) > 0);
    a.setOrt(QStringLiteral("Halle"));
    QVERIFY(a.updateInDB(db));
    QCOMPARE(db->count("sportler"), 1);
    Athlete back;
    QVERIFY(Athlete::getById(db, back, a.ID));
    QCOMPARE(back.Ort, QStringLiteral("Halle"));
}

void TestAthlete::roundTrip()
{
    Athlete a = person(QStringLiteral("Anna"), QStringLiteral("Schmidt"), 7, QDate(2001, 12, 24));
    a.gender = 2;
    a.uciId = QStringLiteral("10087654321");
    a.setPLZ(QStringLiteral("06108"));
    a.setOrt(QStringLiteral("Halle"));
    a.setStr(QStringLiteral("Weg 1"));
    a.setTel(QStringLiteral("0345"));
    a.setEmail(QStringLiteral("anna@x.de"));
    a.setNation(QStringLiteral("GER"));
    a.setLanguage(QStringLiteral("de"));
    a.setPOC(QStringLiteral("Eva Schmidt"));
    a.setEmergencyPhone(QStringLiteral("0170"));
    // Fax has no column in createText, so it can't come back from the database. It is emptied
    // again before the comparison with the person read.
    a.setFax(QStringLiteral("not stored"));
    // 15 is 1 + 2 + 4 + 8, all four roles at once.
    a.attributes = 15;
    QVERIFY(a.insertIntoDB(db) > 0);
    Athlete back;
    QVERIFY(Athlete::getById(db, back, a.ID));
    a.setFax(QString());
    QVERIFY(back.isEqual(a));

    // Gender 0, unknown, has a mark of its own in the table, '?', and must come back as 0 rather
    // than as one of the two genders.
    Athlete unknown = person(QStringLiteral("Kim"), QStringLiteral("Lee"), 7);
    unknown.gender = 0;
    QVERIFY(unknown.insertIntoDB(db) > 0);
    QVERIFY(unknown.sql.contains(QStringLiteral(", '?', ")));
    QVERIFY(Athlete::getById(db, back, unknown.ID));
    QCOMPARE(back.gender, 0);
}

// The column Jahrgang may hold a bare year or a date in seconds. 1985 taken as seconds would be 33
// minutes into 1 January 1970, but it is read as the year. The date is then 1 January 1985, the
// same as for the seconds of that day, and only birthDateParts tells the two apart.
void TestAthlete::birthDates_data()
{
    QTest::addColumn<QString>("jahrgang");
    QTest::addColumn<QDate>("expected");
    // A bare year gives the year alone.
    QTest::addColumn<int>("parts");
    const int whole = int(DateParts::Whole);
    QTest::newRow("bare year") << "1985" << QDate(1985, 1, 1) << int(DateParts::Year);
    QTest::newRow("zero") << "0" << QDate() << whole;
    // The text goes into the INSERT without quotes, so this row stores a real SQL NULL and not a
    // word.
    QTest::newRow("NULL") << "NULL" << QDate() << whole;
    QTest::newRow("seconds") << QString::number(dateToSeconds(QDate(1985, 6, 30))) << QDate(1985, 6, 30) << whole;
    QTest::newRow("seconds of 1 January") << QString::number(dateToSeconds(QDate(1985, 1, 1))) << QDate(1985, 1, 1)
                                          << whole;
    QTest::newRow("seconds before 1970") << QString::number(dateToSeconds(QDate(1969, 7, 20))) << QDate(1969, 7, 20)
                                         << whole;
}

void TestAthlete::birthDates()
{
    QFETCH(QString, jahrgang);
    QFETCH(QDate, expected);
    // Written with plain SQL because insertIntoDB() stores seconds and could not produce the bare
    // year of the first row.
    QVERIFY(db->exec(QStringLiteral("INSERT INTO sportler (Verein, ID, Jahrgang, Vorname) VALUES (1, 1, %1, \"X\");")
                         .arg(jahrgang)));
    Athlete a;
    QVERIFY(Athlete::getById(db, a, 1));
    QCOMPARE(a.birthDate, expected);
    QCOMPARE(a.birthDate.isNull(), expected.isNull());
    QTEST(int(a.birthDateParts), "parts");
}

// A date is stored as the seconds of its noon. 4 March 1990 is day 7367 after 1 January 1970, and
// 7367 * 86400 + 43200 = 636552000. 15 August 1969 is day -139, and -139 * 86400 + 43200 =
// -11966400.
void TestAthlete::birthDateRoundTrip_data()
{
    QTest::addColumn<QDate>("born");
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<QDate>("readBack");
    QTest::newRow("1969") << QDate(1969, 8, 15) << qint64(-11966400) << QDate(1969, 8, 15);
    QTest::newRow("1990") << QDate(1990, 3, 4) << qint64(636552000) << QDate(1990, 3, 4);
    // 1 January 1970 is stored at its noon, not as the 0 of no birth date
    QTest::newRow("epoch day") << QDate(1970, 1, 1) << qint64(43200) << QDate(1970, 1, 1);
    QTest::newRow("no birth date") << QDate() << qint64(0) << QDate();
}

void TestAthlete::birthDateRoundTrip()
{
    QFETCH(QDate, born);
    QFETCH(qint64, stored);
    QFETCH(QDate, readBack);
    Athlete a = person(QStringLiteral("Hans"), QStringLiteral("Muster"), 1, born);
    QVERIFY(a.insertIntoDB(db) > 0);
    // Looks at the raw column first, because a wrong number could go unnoticed if writing and
    // reading were wrong in the same way.
    QueryResult r;
    QVERIFY(db->query("SELECT Jahrgang FROM sportler;", r));
    QCOMPARE(r.rows.first().first().toLongLong(), stored);
    Athlete back;
    QVERIFY(Athlete::getById(db, back, a.ID));
    QCOMPARE(back.birthDate, readBack);
    QCOMPARE(back.birthDate.isNull(), readBack.isNull());
}

// The letters stand for bits: A is 1, C is 2, R is 4 and F is 8, so ACF is 1 + 2 + 8 = 11. Small
// and unknown letters are ignored. Writing uses the fixed order ACRF, so "FxRA" is 13 and comes
// back as "ARF".
void TestAthlete::attributes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QString>("written");
    QTest::newRow("ACF") << "ACF" << 11 << "ACF";
    QTest::newRow("small letter") << "a" << 0 << "";
    QTest::newRow("any order, other letters") << "FxRA" << 13 << "ARF";
    QTest::newRow("all") << "ACRF" << 15 << "ACRF";
}

void TestAthlete::attributes()
{
    QFETCH(QString, text);
    QFETCH(int, bits);
    QFETCH(QString, written);
    Athlete a;
    a.setAttributes(text);
    QCOMPARE(a.attributes, bits);
    QCOMPARE(a.attributesText(), written);
    QCOMPARE(Athlete::attributesToText(bits), written);
    QCOMPARE(a.isAthlete(), bool(bits & 1));
    QCOMPARE(a.isCommissaire(), bool(bits & 2));
    // Either R or F makes a person responsible, as 12 is 4 + 8. ACF, with 11, counts as
    // responsible though it has no R.
    QCOMPARE(a.isResponsible(), bool(bits & 12));
    QCOMPARE(a.isFachwart(), bool(bits & 8));
}

// What must be filled in depends on the role. In these rows 0x10 marks a missing club, 0x20 a
// missing UCI-ID and 0x40 a missing e-mail address, which is asked of roles 4 and 8 but not of a
// complete athlete. Without a role the same gaps raise no flag.
void TestAthlete::check_data()
{
    QTest::addColumn<int>("roles");
    QTest::addColumn<int>("club");
    QTest::addColumn<bool>("withUciId");
    QTest::addColumn<bool>("withBirthAndGender");
    QTest::addColumn<bool>("withEmail");
    QTest::addColumn<int>("flags");
    QTest::newRow("complete athlete") << 1 << 3 << true << true << false << 0;
    QTest::newRow("athlete without club") << 1 << 0 << true << true << false << 0x10;
    QTest::newRow("commissaire without UCI-ID") << 2 << 3 << false << true << false << 0x20;
    QTest::newRow("athlete without birth date") << 1 << 3 << true << false << false << 0x06;
    QTest::newRow("responsible, nothing but names") << 4 << 3 << false << false << false << 0x40;
    QTest::newRow("responsible with e-mail") << 4 << 3 << false << false << true << 0;
    QTest::newRow("club contact without e-mail") << 8 << 3 << false << false << false << 0x40;
    QTest::newRow("no role") << 0 << 3 << false << false << false << 0;
}

void TestAthlete::check()
{
    QFETCH(int, roles);
    QFETCH(int, club);
    QFETCH(bool, withUciId);
    QFETCH(bool, withBirthAndGender);
    QFETCH(bool, withEmail);
    QFETCH(int, flags);
    Athlete a = person(QStringLiteral("Hans"), QStringLiteral("Muster"), club, QDate(1990, 3, 4));
    // Names and nation are filled in every row, so no row tells what check() does when they are
    // missing.
    a.setNation(QStringLiteral("GER"));
    a.attributes = roles;
    if (withUciId)
        a.uciId = QStringLiteral("10012345678");
    // Birth date and gender are removed together, which is why the athlete row expects two bits,
    // 0x06 = 0x02 + 0x04.
    if (!withBirthAndGender) {
        a.birthDate = QDate();
        a.gender = 0;
    }
    if (withEmail)
        a.setEmail(QStringLiteral("h@x.de"));
    // The result is true exactly when no flag is set, so both are derived from the one expected
    // number.
    QCOMPARE(a.check(), flags == 0);
    QCOMPARE(int(a.checkFlags), flags);
}

// isSame() and isSimilar() overlook case and the hyphen in names but need the same club. The cast
// to Person picks the comparison that knows no club. isEqual() is strict: another role or another
// ID is enough to make it fail.
void TestAthlete::comparisons()
{
    const Athlete a = person(QStringLiteral("Hans-Peter"), QStringLiteral("Meier"), 3);
    Athlete b = person(QStringLiteral("hanspeter"), QStringLiteral("meier"), 3);
    QVERIFY(a.isSame(b));
    QVERIFY(a.isSimilar(b));
    b.Verein = 4;
    QVERIFY(!a.isSame(b));
    QVERIFY(!a.isSimilar(b));
    // as persons they stay the same
    QVERIFY(a.isSame(static_cast<const Person&>(b)));

    Athlete c = a;
    QVERIFY(a.isEqual(c));
    QVERIFY(!a.isDifferent(c));
    c.uciId = QStringLiteral("1");
    QVERIFY(a.isDifferent(c));
    c = a;
    c.attributes = 3;
    QVERIFY(!a.isEqual(c));
    c = a;
    c.ID = 9;
    QVERIFY(!a.isEqual(c));
}

// Another club stops the merge before anything is touched, even when all is to be taken: the own
// data stay equal and the report keeps its old "x".
void TestAthlete::mergeNeedsSameClub()
{
    Athlete own = person(QStringLiteral("Hans"), QStringLiteral("Muster"), 3);
    Athlete other = person(QStringLiteral("Hans"), QStringLiteral("Muster"), 4);
    other.setOrt(QStringLiteral("Halle"));
    other.attributes = 3;
    const Athlete before = own;
    QString report = QStringLiteral("x");
    QVERIFY(!own.merge(other, true, &report));
    QVERIFY(own.isEqual(before));
    QCOMPARE(report, QStringLiteral("x"));
}

// With false as second argument merge() only fills what is empty and reports the other
// differences; with true it takes over the other's values. In these cases it returns whether the
// own person changed, so a false may still come with a filled report.
void TestAthlete::mergeUciIdAndRoles()
{
    Athlete own = person(QStringLiteral("Hans"), QStringLiteral("Muster"), 3);
    own.ID = 1;
    Athlete other = person(QStringLiteral("Hans"), QStringLiteral("Muster"), 3);
    other.ID = 2;
    other.attributes = Athlete::CommissaireRole;
    other.uciId = QStringLiteral("10012345678");

    Athlete quiet = own;
    QString report;
    QVERIFY(quiet.merge(other, false, &report)); // the empty UCI-ID is taken
    QCOMPARE(quiet.uciId.text, QStringLiteral("10012345678"));
    // The roles are not taken here, only reported, as numbers: 1 is the own role and 2 the
    // other's.
    QCOMPARE(quiet.attributes, 1);
    QCOMPARE(report, QStringLiteral("<b>Eigenschaften:</b>  1 --> 2<br>\n"));

    other.uciId = QStringLiteral("10099999999");
    report.clear();
    QVERIFY(!quiet.merge(other, false, &report));
    // The characters U+2068 and U+2069 around each UCI-ID are the Unicode marks that isolate a
    // piece of text from the writing direction around it. They are part of the expected text,
    // though they can't be seen when it is displayed.
    QCOMPARE(report, QStringLiteral("<b>UCI-ID:</b>  \u206810012345678\u2069 --> \u206810099999999\u2069<br>\n"
                                    "<b>Eigenschaften:</b>  1 --> 2<br>\n"));

    // An empty UCI-ID of the other never replaces the own one, also when all
    // is taken.
    Athlete all = own;
    other.uciId = QString();
    all.uciId = QStringLiteral("10012345678");
    // The report is optional, and a null pointer is accepted. The roles become 1 | 2 = 3, while ID
    // and club stay those of the own person.
    QVERIFY(all.merge(other, true, nullptr));
    QCOMPARE(all.attributes, 3); // roles are combined
    QCOMPARE(all.uciId.text, QStringLiteral("10012345678"));
    QCOMPARE(all.ID, 1);
    QCOMPARE(all.Verein, 3);

    // Nor is it a difference, and neither are roles the other lacks: the
    // other has nothing to offer.
    report.clear();
    other.attributes = Athlete::AthleteRole;
    QVERIFY(!all.merge(other, false, &report));
    QVERIFY(!all.merge(other, true, &report));
    QCOMPARE(report, QString());
    QCOMPARE(all.attributes, 3);
    QCOMPARE(all.uciId.text, QStringLiteral("10012345678"));
}

// The role mask turns into a search for its letter in Attributes, and the order number chooses the
// sort column: 1 is Nachname, 2 is Verein, 3 is Jahrgang. Both 0 and 7 leave out ORDER BY, and a
// mask of 0 without a filter leaves out WHERE.
void TestAthlete::queryStatements_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<bool>("withFilter");
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("statement");
    QTest::newRow("commissaires of club 5")
        << 2 << true << 1 << "SELECT * FROM sportler WHERE Attributes LIKE '%C%' AND Verein = 5 ORDER BY Nachname;";
    QTest::newRow("athletes by club") << 1 << false << 2 << "SELECT * FROM sportler WHERE Attributes LIKE '%A%' ORDER BY Verein;";
    QTest::newRow("responsible, by birth") << 4 << false << 3 << "SELECT * FROM sportler WHERE Attributes LIKE '%R%' ORDER BY Jahrgang;";
    QTest::newRow("everyone") << 0 << false << 0 << "SELECT * FROM sportler;";
    QTest::newRow("club only") << 0 << true << 7 << "SELECT * FROM sportler WHERE Verein = 5;";
}

void TestAthlete::queryStatements()
{
    QFETCH(int, mask);
    QFETCH(bool, withFilter);
    QFETCH(int, order);
    QFETCH(QString, statement);
    // Only the club is set. The ID of 0, the empty names and the unknown gender of a new Athlete
    // add no conditions to the statement.
    Athlete filter;
    filter.Verein = 5;
    JorvDBList<Athlete> list;
    // The table is empty, so this entry is there to show that getAthletes() clears the list before
    // it fills it.
    list.append(Athlete());
    SqlTrace trace(db);
    // Qt Test fails the function if this message does not appear, so the debug output of
    // getAthletes() is checked along with the SQL.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("getAthletes ") + statement));
    QVERIFY(Athlete::getAthletes(db, list, withFilter ? &filter : nullptr, mask, order));
    QCOMPARE(trace.statements, QStringList{statement});
    QVERIFY(list.isEmpty());
}

// orders() stores 1 Zander of club 5 born 1960, 2 Adam of club 9 born 2005 and 3 Meier of club 2
// born 1985. No sorting gives the insertion order 1, 2, 3, so a missing ORDER BY can't pass.
void TestAthlete::orders_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("last name") << 1 << QList<int>{2, 3, 1};
    QTest::newRow("club") << 2 << QList<int>{3, 1, 2};
    QTest::newRow("birth date") << 3 << QList<int>{1, 3, 2};
}

void TestAthlete::orders()
{
    QFETCH(int, order);
    QFETCH(QList<int>, ids);
    // Born before 1970, so its stored seconds are negative and must still sort first by birth
    // date.
    Athlete a = person(QStringLiteral("Hans"), QStringLiteral("Zander"), 5, QDate(1960, 1, 2));
    Athlete b = person(QStringLiteral("Eva"), QStringLiteral("Adam"), 9, QDate(2005, 1, 2));
    Athlete c = person(QStringLiteral("Kim"), QStringLiteral("Meier"), 2, QDate(1985, 1, 2));
    // The expected lists name rows by ID, so the IDs are pinned before the order is looked at.
    QCOMPARE(a.insertIntoDB(db), 1);
    QCOMPARE(b.insertIntoDB(db), 2);
    QCOMPARE(c.insertIntoDB(db), 3);
    JorvDBList<Athlete> list;
    QVERIFY(Athlete::getAthletes(db, list, nullptr, 1, order));
    QList<int> got;
    for (const Athlete& x : list)
        got.append(x.ID);
    QCOMPARE(got, ids);
}

// A double quote in a name is kept as a single quote. The filter's name has to go through the same
// change as the stored one, or a search for the name as typed would find nothing.
void TestAthlete::nameFilterWithQuote()
{
    Athlete a = person(QStringLiteral("Sean"), QStringLiteral("O\"Neil"), 5);
    a.gender = 2;
    QVERIFY(a.insertIntoDB(db) > 0);
    Athlete other = person(QStringLiteral("Sean"), QStringLiteral("Neil"), 5);
    QVERIFY(other.insertIntoDB(db) > 0);

    Athlete filter;
    filter.ID = a.ID;
    filter.setVorname(QStringLiteral("Sean"));
    filter.setNachname(QStringLiteral("O\"Neil"));
    filter.gender = 2;
    JorvDBList<Athlete> list;
    SqlTrace trace(db);
    QVERIFY(Athlete::getAthletes(db, list, &filter, 0, 0));
    QCOMPARE(trace.statements.first(),
             QStringLiteral("SELECT * FROM sportler WHERE ID = %1 AND Vorname = 'Sean' AND Nachname = 'O''Neil'"
                            " AND m_w = 'w';")
                 .arg(a.ID));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().Nachname, QStringLiteral("O'Neil"));
}

// A failed search must leave the caller's object as it was, its sql included. IDs of 0 and below
// are turned down without any SQL. A hit replaces everything, so the old lastError and sql are
// gone as well.
void TestAthlete::getById()
{
    Athlete a = person(QStringLiteral("Hans"), QStringLiteral("Muster"), 5);
    QVERIFY(a.insertIntoDB(db) > 0);

    Athlete out = person(QStringLiteral("Keep"), QStringLiteral("Me"), 8);
    out.ID = 77;
    out.lastError = 9;
    out.sql = QStringLiteral("old");
    const Athlete before = out;
    QVERIFY(!Athlete::getById(db, out, a.ID + 1));
    QVERIFY(out.isEqual(before));
    QCOMPARE(out.sql, before.sql);
    {
        SqlTrace trace(db);
        QVERIFY(!Athlete::getById(db, out, 0));
        QVERIFY(!Athlete::getById(db, out, -3));
        QVERIFY(trace.statements.isEmpty());
    }
    QVERIFY(Athlete::getById(db, out, a.ID));
    QCOMPARE(out.ID, a.ID);
    QCOMPARE(out.Vorname, QStringLiteral("Hans"));
    QCOMPARE(out.Verein, 5);
    QCOMPARE(out.lastError, 0);
    QVERIFY(out.sql.isEmpty());
}

// The persons of a club read through the index of clubs are those a read
// of every person gives the club, in the same order, whatever the club
// column holds: whole numbers, numbers with a fraction, numbers beyond an
// int (taken by their low bits), texts with and without a number at their
// start, a blob, NULL; rows of IDs 0 and below too; on hundreds of
// generated tables. So are they with the odd rows read once before this
// connection stored, changed, moved and removed persons (it stores every
// club as a whole number).
void TestAthlete::personsOfClubAsWholeRead()
{
    QVERIFY(Athlete::upgradeTable(db));
    // Without the index the comparison below would say nothing about reading through it.
    QVERIFY(db->indexes().contains(QStringLiteral("sportler_Verein")));
    // 4294967298 is 2^32 + 2, so its low 32 bits give club 2, and -4294967295 is 1 - 2^32 and
    // gives club 1. Such rows belong to a club although their stored number differs from it, which
    // a plain comparison in SQL would miss.
    const QStringList values = {"NULL",       "''",         "'abc'",       "'3abc'", "' 2'", "X'33'",
                                "2.5",        "-0.5",       "1.999",       "-1",     "0",    "1",
                                "2",          "3",          "4294967298",  "-4294967295",
                                "2147483648", "-2147483649", "9e99",       "2"};
    // The fixed seed gives the same sequence of numbers on every run, so a failure can be repeated
    // and the limits at the end hold each time.
    QRandomGenerator random(77);
    // Both counters guard against a test that passes only because its lists were empty or its
    // changes never happened.
    int found = 0;
    int changed = 0;
    // Reads every person without filter or order, picks out each club by its Verein as loaded, and
    // expects getOfClub() to give the same IDs in the same order. With a null pointer the overload
    // without prepared odd rows is used. A failing QVERIFY or QCOMPARE leaves only this lambda,
    // not the test, but the failure is still recorded.
    const auto compareWithWholeRead = [&](const OddClubRows* odd) {
        JorvDBList<Athlete> all;
        QVERIFY(Athlete::getAthletes(db, all, nullptr, 0, 0));
        for (const int club : {-1, 0, 1, 2, 3, 9}) {
            JorvDBList<Athlete> ofClub;
            QVERIFY(odd ? Athlete::getOfClub(db, ofClub, club, *odd) : Athlete::getOfClub(db, ofClub, club));
            QList<int> expected;
            for (const Athlete& person : qAsConst(all)) {
                if (person.Verein == club)
                    expected << person.ID;
            }
            QList<int> read;
            for (const Athlete& person : qAsConst(ofClub))
                read << person.ID;
            QCOMPARE(read, expected);
            found += read.size();
        }
    };
    for (int round = 0; round < 200; ++round) {
        QVERIFY(db->exec("DELETE FROM sportler;"));
        // Gives 0 to 19 rows, so empty tables occur as well.
        for (int i = int(random.bounded(20)); i > 0; --i) {
            // Now and then a row of an ID of 0 or below, as other programs
            // may write one.
            const QString id = random.bounded(5) == 0 ? QString::number(-int(random.bounded(3))) : QStringLiteral("NULL");
            // The few IDs of 0, -1 and -2 may be drawn twice in a round. OR REPLACE then drops the
            // earlier row instead of failing.
            QVERIFY(db->exec(QStringLiteral("INSERT OR REPLACE INTO sportler (ID, Verein, Vorname, Nachname, Attributes) "
                                            "VALUES (%1, %2, 'Anna', 'Berger', 'A');")
                                 .arg(id, values.at(int(random.bounded(values.size()))))));
        }
        compareWithWholeRead(nullptr);
        // Read once before the changes and used again after them. That is the case to prove: rows
        // collected earlier must not bring back a person who has since moved or been removed, nor
        // hide a new one.
        OddClubRows odd;
        QVERIFY(odd.read(db));
        // A copy of the table as it was, so the loop can change rows without disturbing what it
        // walks through.
        JorvDBList<Athlete> all;
        QVERIFY(Athlete::getAthletes(db, all, nullptr, 0, 0));
        for (const Athlete& stored : qAsConst(all)) {
            // The program changes no row of an ID of 0 or below.
            if (stored.ID <= 0)
                continue;
            Athlete person = stored;
            switch (random.bounded(4)) {
            case 0:
                // The upper bound is exclusive, so this gives a club from -1 to 3. A row whose
                // club was odd thereby gets a whole number.
                person.Verein = int(random.bounded(-1, 4));
                QVERIFY(person.updateInDB(db));
                break;
            case 1:
                QVERIFY(Athlete::deleteFromDB(db, person.ID));
                break;
            case 2:
                // The person is a copy of a stored one. With the ID set to 0 it is inserted as a
                // new row, and the original stays.
                person.ID = 0;
                person.Verein = int(random.bounded(-1, 4));
                QVERIFY(person.insertIntoDB(db) > 0);
                break;
            default:
                continue;
            }
            // Reached only after a real change, since the default case continues with the next
            // person.
            ++changed;
        }
        compareWithWholeRead(&odd);
    }
    QVERIFY(found > 2000);
    QVERIFY(changed > 1000);
}

// An ID of 0 is refused before any SQL, so the trace holds just the one DELETE that follows.
void TestAthlete::deleteOne()
{
    Athlete a = person(QStringLiteral("Hans"), QStringLiteral("Muster"), 5);
    QVERIFY(a.insertIntoDB(db) > 0);
    SqlTrace trace(db);
    QVERIFY(!Athlete::deleteFromDB(db, 0));
    QVERIFY(trace.statements.isEmpty());
    QVERIFY(Athlete::deleteFromDB(db, a.ID));
    QCOMPARE(trace.statements, QStringList{QStringLiteral("DELETE FROM sportler WHERE ID = %1").arg(a.ID)});
    QCOMPARE(db->count("sportler"), 0);
}

void TestAthlete::deleteAll()
{
    for (int club = 1; club <= 3; ++club) {
        Athlete a = person(QStringLiteral("Hans"), QStringLiteral("Muster"), club);
        QVERIFY(a.insertIntoDB(db) > 0);
    }
    SqlTrace trace(db);
    QVERIFY(Athlete::deleteAll(db));
    // VACUUM has to come after the COMMIT, because SQLite refuses it inside a transaction.
    QCOMPARE(trace.statements, (QStringList{QStringLiteral("BEGIN TRANSACTION delete_sportler;"),
                                            QStringLiteral("DELETE FROM sportler;"),
                                            QStringLiteral("COMMIT TRANSACTION delete_sportler;"),
                                            QStringLiteral("VACUUM;")}));
    QCOMPARE(db->count("sportler"), 0);

    // With the table gone the DELETE fails. The last statement must then be the ROLLBACK, so no
    // transaction stays open and no VACUUM follows.
    db->exec("DROP TABLE sportler;");
    trace.statements.clear();
    QVERIFY(!Athlete::deleteAll(db));
    QCOMPARE(trace.statements.last(), QStringLiteral("ROLLBACK TRANSACTION delete_sportler;"));
}

// Starts from the 12 oldest columns and two persons with bare years. The upgrade adds the five
// later columns, gives every existing row the role A, creates the index of clubs and tells the
// user once.
void TestAthlete::upgradeOldestTable()
{
    QVERIFY(db->exec("DROP TABLE sportler;"));
    QVERIFY(db->exec(QStringLiteral("CREATE TABLE sportler ( %1 );").arg(QLatin1String(oldestColumns))));
    QVERIFY(db->exec("INSERT INTO sportler VALUES ( 1, 1, 1985, \"\", \"Hans\", \"Muster\", \"m\", \"\", \"\", \"\", \"\", \"\" );"));
    QVERIFY(db->exec("INSERT INTO sportler VALUES ( 2, 2, 1990, \"\", \"Eva\", \"Muster\", \"w\", \"\", \"\", \"\", \"\", \"\" );"));

    // Set up before the upgrade, so that its message is recorded and can be checked below.
    PromptRecorder user;
    SqlTrace trace(db);
    QVERIFY(Athlete::createTable(db)); // an existing table is upgraded
    QCOMPARE(trace.recordStatements(),
             (QStringList{QStringLiteral("ALTER TABLE sportler ADD COLUMN Nation VARCHAR (4);"),
                          QStringLiteral("ALTER TABLE sportler ADD COLUMN Language VARCHAR (32);"),
                          QStringLiteral("ALTER TABLE sportler ADD COLUMN POC VARCHAR (32);"),
                          QStringLiteral("ALTER TABLE sportler ADD COLUMN EmergencyPhone VARCHAR (32);"),
                          QStringLiteral("ALTER TABLE sportler ADD COLUMN Attributes VARCHAR (32);"),
                          QStringLiteral("UPDATE sportler SET Attributes = 'A';"),
                          QStringLiteral("CREATE INDEX IF NOT EXISTS sportler_Verein ON sportler (Verein);")}));
    QCOMPARE(user.prompts.size(), 1);
    QCOMPARE(user.prompts.first().title, QStringLiteral("Sportler Daten"));
    QCOMPARE(user.prompts.first().buttons, int(QMessageBox::Ok));
    QVERIFY(user.prompts.first().text.startsWith(QStringLiteral("Das Datenfeld <b>Sportler</b> wurde verallgemeinert")));

    // The added columns must end up in the order of createText, because insertIntoDB() writes its
    // values by position.
    QCOMPARE(columnsOf(db), (QStringList{"Verein", "ID", "Jahrgang", "Lizense", "Vorname", "Nachname", "m_w", "PLZ", "Ort",
                                         "Str", "Tel", "Email", "Nation", "Language", "POC", "EmergencyPhone", "Attributes"}));
    JorvDBList<Athlete> list;
    // Searching by role shows why the upgrade fills Attributes: a new column holds NULL, which
    // LIKE never matches, so without the UPDATE both old persons would be missing from this list.
    QVERIFY(Athlete::getAthletes(db, list, nullptr, Athlete::AthleteRole, 0));
    QCOMPARE(list.size(), 2);
    for (const Athlete& a : list)
        QCOMPARE(a.attributes, int(Athlete::AthleteRole));
    QCOMPARE(list.first().birthDate, QDate(1985, 1, 1));
}

// Here the later columns are present only in part, so each one has to be looked for by itself.
// Finding POC must neither stop Language from being added nor lead to a second POC, as SQLite
// rejects a duplicate column.
void TestAthlete::upgradeTableWithPocButNoLanguage()
{
    QVERIFY(db->exec("DROP TABLE sportler;"));
    QVERIFY(db->exec(QStringLiteral("CREATE TABLE sportler ( %1,Nation VARCHAR(4),POC VARCHAR(32) );")
                         .arg(QLatin1String(oldestColumns))));
    PromptRecorder user;
    SqlTrace trace(db);
    QVERIFY(Athlete::upgradeTable(db));
    QCOMPARE(trace.recordStatements(),
             (QStringList{QStringLiteral("ALTER TABLE sportler ADD COLUMN Language VARCHAR (32);"),
                          QStringLiteral("ALTER TABLE sportler ADD COLUMN EmergencyPhone VARCHAR (32);"),
                          QStringLiteral("ALTER TABLE sportler ADD COLUMN Attributes VARCHAR (32);"),
                          QStringLiteral("UPDATE sportler SET Attributes = 'A';"),
                          QStringLiteral("CREATE INDEX IF NOT EXISTS sportler_Verein ON sportler (Verein);")}));
    QCOMPARE(user.prompts.size(), 1);
    const QStringList columns = columnsOf(db);
    for (const char* name : {"Language", "POC", "EmergencyPhone", "Attributes"})
        QCOMPARE(columns.count(QLatin1String(name)), 1);
}

// init() has already created the complete table, so both calls must succeed without a recorded
// statement or a message. Upgrading can therefore be repeated on a current table.
void TestAthlete::upgradeCompleteTableDoesNothing()
{
    PromptRecorder user;
    SqlTrace trace(db);
    QVERIFY(Athlete::createTable(db));
    QVERIFY(Athlete::upgradeTable(db));
    QVERIFY(trace.recordStatements().isEmpty());
    QVERIFY(user.prompts.isEmpty());
}

JORV_TEST_MAIN(TestAthlete)

} // namespace tst_athlete
#include "tst_athlete.moc"
