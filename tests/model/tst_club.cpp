/*
 * Tests the Club model against a real SQLite database: the SQL text it sends, the values that come
 * back, and the comparison and merge rules that need no database. init opens the database, creates
 * the table vereine and leaves both to the next test through the member db; cleanup deletes it
 * again. Tests count rows and expect fixed row ids, so the table has to start empty. Where a test
 * pins SQL, it creates its SqlTrace after the preparation, so that just the statements of the
 * calls under test are compared. The global lastNameFirst is shared state too, and init and
 * cleanup both set it to false.
 */
#include "core/helpers.h"
#include "core/jorvdb.h"
#include "core/jorvprops.h"
#include "model/club.h"
#include "sqltrace.h"
#include "testsupport.h"

#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QtTest>
#include "testmain.h"

namespace tst_club {

namespace {
// Draws a picture of one colour in memory and returns it as the bytes of a file in the given
// format, so the logo tests need no picture files. The colour matters where two logos of equal
// size must differ, as in mergeLogo.
QByteArray encoded(const QSize& size, const char* format, QColor color = Qt::red)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    // The buffer writes into bytes through this pointer, so bytes has to outlive it; being
    // declared first, it is destroyed last.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

bool isPng(const QByteArray& bytes)
{
    // These are the eight bytes with which the PNG standard starts a file. The picture size alone
    // would not tell a converted logo from a BMP kept as it came.
    return bytes.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8));
}

// Goes through setName instead of assigning Name, because setName also drops the kept name key
// that isSameName works with.
Club club(const QString& name)
{
    Club c;
    c.setName(name);
    return c;
}

// Reads the CREATE statement that SQLite keeps in its schema table, blanks between the columns
// included. Without a table vereine there is no row and the result is an empty string.
QString createTextOf(JorvDB* db)
{
    QueryResult r;
    db->query("SELECT sql FROM sqlite_master WHERE name = 'vereine';", r);
    return r.rows.isEmpty() ? QString() : r.rows.first().first();
}
} // namespace

// Qt Test runs these slots in the order of declaration, with init before and cleanup after. A slot
// with a _data partner runs once per row of that partner, and init and cleanup surround each row
// as well.
class TestClub : public QObject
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
    void contactNameSurvives_data();
    void contactNameSurvives();
    void contactWrittenFirstNameFirst_data();
    void contactWrittenFirstNameFirst();
    void nameKeys_data();
    void nameKeys();
    void similarity_data();
    void similarity();
    void logoScaling_data();
    void logoScaling();
    void logoRefusesNonPicture();
    void logoMaximumSize();
    void mergeClubValues();
    void mergeLogo();
    void mergeContact();
    void equality();
    void queryStatements_data();
    void queryStatements();
    void filterWithQuote();
    void withoutLogo();
    void getById();
    void deleteOne();
    void deleteAll();
    void upgradeAddsColumns();
    void upgradeResultIsThatOfLastStatement();

private:
    // Owned by this object: init allocates it, cleanup deletes it and sets it back to null.
    JorvDB* db = nullptr;
};

// When a QVERIFY fails here, Qt Test does not run the test function, so the tests use db without
// checking it first.
void TestClub::init()
{
    lastNameFirst = false;
    db = new JorvDB;
    QVERIFY(db->open(tempFilePath("clubs.ldb"), false));
    QVERIFY(Club::createTable(db));
}

// Qt Test calls this after a failed test too. A failing check returns from the test function at
// once, so a reset of lastNameFirst at the end of a test would be skipped.
void TestClub::cleanup()
{
    delete db;
    db = nullptr;
    lastNameFirst = false;
}

void TestClub::createTable()
{
    // The order of the columns counts as much as their names, because insertIntoDB writes its
    // values by position, without a column list.
    QCOMPARE(createTextOf(db),
             QStringLiteral("CREATE TABLE vereine ( ID       INTEGER PRIMARY KEY,Name     VARCHAR(32),Verband  VARCHAR(32),"
                            "Nummer   VARCHAR(16),Fachwart VARCHAR(32),PLZ      VARCHAR(10),Ort      VARCHAR(32),"
                            "Str      VARCHAR(32),Tel      VARCHAR(32),Email    VARCHAR(64),Fax      VARCHAR(32),"
                            "Nation   VARCHAR (4),Logo     BLOB )"));
    SqlTrace trace(db);
    QVERIFY(Club::createTable(db)); // present: only the upgrade, which finds nothing to do
    QVERIFY(trace.recordStatements().isEmpty());
}

// Checks the values of a new club, then fills several fields and checks which of them clear
// resets.
void TestClub::construction()
{
    Club c;
    QCOMPARE(c.ID, 0);
    QCOMPARE(c.contact.attributes, int(Athlete::FachwartRole));
    QCOMPARE(c.logo.maximumSize, QSize(300, 300));
    QCOMPARE(Club::maxLogoSize(), QSize(300, 300));
    QVERIFY(c.logo.png.isEmpty());

    // the contact of a new club needs an e-mail to pass the check
    c.contact.setVorname(QStringLiteral("Hans"));
    c.contact.setNachname(QStringLiteral("Muster"));
    c.contact.setNation(QStringLiteral("GER"));
    c.contact.Verein = 1;
    QVERIFY(!c.contact.check());
    // Compares the whole flag value, so a second complaint beside the missing e-mail would fail
    // here as well.
    QCOMPARE(int(c.contact.checkFlags), 0x40);

    // Every value set from here on differs from its default; otherwise the checks after clear
    // would pass even if clear did nothing.
    c.ID = 3;
    c.lastError = 9;
    c.setName(QStringLiteral("RV Halle"));
    c.Verband = QStringLiteral("SAH");
    c.contact.attributes = 0;
    c.logo.setPng(encoded(QSize(10, 10), "PNG"));
    c.logo.maximumSize = QSize(50, 50);
    // clear is not the same as a new object: attributes goes from 0 back to the Fachwart role and
    // the picture is dropped, but the logo keeps its maximum size, here 50 x 50 and not 300 x 300.
    c.clear();
    QCOMPARE(c.ID, 0);
    QCOMPARE(c.lastError, 0);
    QVERIFY(c.Name.isEmpty());
    QVERIFY(c.Verband.isEmpty());
    QVERIFY(c.contact.Vorname.isEmpty());
    QCOMPARE(c.contact.attributes, int(Athlete::FachwartRole));
    QVERIFY(c.logo.png.isEmpty());
    QCOMPARE(c.logo.maximumSize, QSize(50, 50));
}

void TestClub::insertWritesNullAndTakesRowId()
{
    // With 8 as the highest id in the table, SQLite gives the next row the id 9. An empty table
    // would give 1, which could not be told from a plain counter.
    db->exec("INSERT INTO vereine (ID) VALUES (8);");
    Club c = club(QStringLiteral("RV \"Halle\""));
    c.Verband = QStringLiteral("SAH");
    c.Nummer = QStringLiteral("12");
    c.Nation = QStringLiteral("GER");
    c.contact.setName(QStringLiteral("Muster, Hans"));
    c.contact.setEmail(QStringLiteral("h@x.de"));
    c.contact.setFax(QStringLiteral("0345-1"));
    c.ID = 2; // an insert always makes a new row
    SqlTrace trace(db);
    QCOMPARE(c.insertIntoDB(db), 9);
    QCOMPARE(c.ID, 9);
    // The ID 2 does not appear, since NULL lets SQLite choose the id. The double quotes in the
    // name become single ones, and these are doubled inside the SQL literal: RV "Halle" is written
    // as 'RV ''Halle'''. The contact goes in as last name, comma, first name, and a club without
    // logo writes the packed form of an empty array, not NULL.
    QCOMPARE(trace.statements,
             QStringList{QStringLiteral("INSERT OR REPLACE INTO vereine VALUES ( NULL, 'RV ''Halle''', 'SAH', '12', "
                                        "'Muster, Hans', '', '', '', '', 'h@x.de', '0345-1', 'GER', '%1' );")
                             .arg(compressToBase64(QByteArray()))});
    QCOMPARE(c.sql, trace.statements.first());

    // Without the table the insert must fail. It returns -1 and takes back the ID 9 from the first
    // insert, so the club does not point to a row that was never written.
    db->exec("DROP TABLE vereine;");
    QCOMPARE(c.insertIntoDB(db), -1);
    QCOMPARE(c.ID, 0);
}

// An update with ID 0 is refused before a statement is sent, with lastError 9. After an insert has
// set the ID, the same object can be updated.
void TestClub::updateNeedsId()
{
    Club c = club(QStringLiteral("RV Halle"));
    SqlTrace trace(db);
    QVERIFY(!c.updateInDB(db));
    QCOMPARE(c.lastError, 9);
    QVERIFY(trace.statements.isEmpty());

    QVERIFY(c.insertIntoDB(db) > 0);
    c.Verband = QStringLiteral("SAH");
    QVERIFY(c.updateInDB(db));
    // Still one row, so the update wrote over the inserted row and did not add a second.
    QCOMPARE(db->count("vereine"), 1);
    Club back;
    QVERIFY(Club::getById(db, back, c.ID, true));
    QCOMPARE(back.Verband, QStringLiteral("SAH"));
}

// Fills the contact and club columns and the logo, and expects a club read back to equal the one
// written.
void TestClub::roundTrip()
{
    Club c = club(QStringLiteral("RV Halle"));
    c.Verband = QStringLiteral("SAH");
    c.Nummer = QStringLiteral("0815");
    c.Nation = QStringLiteral("GER");
    c.contact.setName(QStringLiteral("Muster, Hans"));
    c.contact.setPLZ(QStringLiteral("06108"));
    c.contact.setOrt(QStringLiteral("Halle"));
    c.contact.setStr(QStringLiteral("Weg 1"));
    c.contact.setTel(QStringLiteral("0345"));
    c.contact.setEmail(QStringLiteral("h@x.de"));
    c.contact.setFax(QStringLiteral("0346"));
    // At 40 x 20 the picture is below the maximum size, so it is stored unscaled and the size can
    // be compared after reading.
    QVERIFY(c.logo.setPng(encoded(QSize(40, 20), "PNG", Qt::blue)));
    QVERIFY(c.insertIntoDB(db) > 0);

    Club back;
    QVERIFY(Club::getById(db, back, c.ID, true));
    QVERIFY(back == c);
    QCOMPARE(back.contact.Fax, QStringLiteral("0346"));
    QCOMPARE(QImage::fromData(back.logo.png).size(), QSize(40, 20));
}

// Both settings of lastNameFirst must lead to the same stored text, so the rows differ in nothing
// else.
void TestClub::contactNameSurvives_data()
{
    QTest::addColumn<bool>("lastFirst");
    QTest::newRow("first name first") << false;
    QTest::newRow("last name first") << true;
}

// The column Fachwart holds the name as last name, comma, first name, whatever lastNameFirst says.
// If writing followed the setting, a database saved under one setting would be read wrongly under
// the other.
void TestClub::contactNameSurvives()
{
    QFETCH(bool, lastFirst);
    lastNameFirst = lastFirst;
    Club c = club(QStringLiteral("RV Halle"));
    c.contact.setVorname(QStringLiteral("Anna Maria"));
    c.contact.setNachname(QStringLiteral("Schmidt"));
    QVERIFY(c.insertIntoDB(db) > 0);
    QVERIFY(c.sql.contains(QStringLiteral("'Schmidt, Anna Maria'")));
    Club back;
    // One pass would not show a name that is turned round by saving, because the fault appears at
    // the next read. Each pass therefore reads what the pass before has written.
    for (int save = 0; save < 3; ++save) { // every save and re-read
        QVERIFY(Club::getById(db, back, c.ID, false));
        QCOMPARE(back.contact.Vorname, QStringLiteral("Anna Maria"));
        QCOMPARE(back.contact.Nachname, QStringLiteral("Schmidt"));
        QVERIFY(back.updateInDB(db));
    }
}

// With a comma, the part before it is the last name. Without one, the first word is the first name
// and the rest is the last name, so Hans Peter Muster gives Hans and Peter Muster.
void TestClub::contactWrittenFirstNameFirst_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::newRow("last name first") << "Muster, Hans" << "Hans" << "Muster";
    QTest::newRow("first name first") << "Hans Muster" << "Hans" << "Muster";
    QTest::newRow("three words") << "Hans Peter Muster" << "Hans" << "Peter Muster";
    QTest::newRow("empty") << "" << "" << "";
}

// Writes the column by SQL and not through Club, since insertIntoDB would produce just the form
// with the comma. lastNameFirst is false here, as init leaves it.
void TestClub::contactWrittenFirstNameFirst()
{
    QFETCH(QString, stored);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QVERIFY(db->exec(QStringLiteral("INSERT INTO vereine (ID, Name, Fachwart) VALUES ( 1, \"RV\", \"%1\" );").arg(stored)));
    Club back;
    QVERIFY(Club::getById(db, back, 1, true));
    QCOMPARE(back.contact.Vorname, first);
    QCOMPARE(back.contact.Nachname, last);
    QVERIFY(back.logo.png.isEmpty()); // a NULL logo is no logo
}

// The key keeps the letters of the name in their case and drops digits, blanks and punctuation;
// the comparison then ignores case. "A&B (Nord)" and "AB Nord" both give ABNord and so count as
// the same name.
void TestClub::nameKeys_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("same");
    QTest::newRow("digits, blanks, dots") << "TSV 1860 Musterstadt e.V." << "TSVMusterstadteV" << "tsv musterstadt e.v." << true;
    QTest::newRow("ampersand and parentheses") << "A&B (Nord)" << "ABNord" << "AB Nord" << true;
    QTest::newRow("quotes and hyphen") << "RV \"Adler\"-Süd" << "RVAdlerSüd" << "rv adler süd" << true;
    QTest::newRow("other name") << "RV Halle" << "RVHalle" << "RV Hallo" << false;
    // A key that holds nothing leaves the name text to tell the clubs apart.
    QTest::newRow("without letters, other text") << "1860" << "" << "04" << false;
    QTest::newRow("without letters, the same text") << "1860" << "" << "1860" << true;
    // In the comparison by name text blanks do not count, but the other signs do: the hyphen
    // against the slash in the next row makes two names.
    QTest::newRow("without letters, blanks aside") << "(1) - 2" << "" << " (1)  -  2 " << true;
    QTest::newRow("without letters, other signs") << "(1) - 2" << "" << "(1) / 2" << false;
}

void TestClub::nameKeys()
{
    QFETCH(QString, name);
    QFETCH(QString, key);
    QFETCH(QString, other);
    QFETCH(bool, same);
    const Club a = club(name);
    const Club b = club(other);
    // This call has to come before kept is read: the key is worked out for the comparison and kept
    // afterwards, and setName alone leaves it empty.
    QCOMPARE(a.isSameName(b), same);
    QCOMPARE(a.nameKey.kept(), key);
    Club renamed = a;
    renamed.setName(QStringLiteral("Neu"));
    // A key kept from the old name would make later comparisons use that name, so setName must
    // leave none behind.
    QVERIFY(renamed.nameKey.kept().isEmpty());
}

// Clubs are similar when one key contains the other, in either direction and without regard to
// case, when the keys are equal, or when the spelling is close.
void TestClub::similarity_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("similar");
    QTest::newRow("one contains the other") << "RV Musterstadt" << "RV Musterstadt-Nord" << true;
    QTest::newRow("contained, other way round") << "RV Musterstadt-Nord" << "rv musterstadt" << true;
    QTest::newRow("same name") << "TSV 1860 Musterstadt" << "TSV Musterstadt" << true;
    // One letter of 25 differs, d against t, and neither name contains the other, so this row
    // passes by close spelling alone.
    QTest::newRow("close spelling") << "Radsportverein Musterstadt" << "Radsportverein Musterstatt" << true;
    QTest::newRow("different") << "RV Musterstadt" << "SC Bonn" << false;
    // A name of only digits, blanks and punctuation has an empty key, which
    // holds nothing: such a club is the same only as one of the same name
    // text and similar to no other.
    QTest::newRow("name without letters") << "1. 2. 0" << "RV Musterstadt" << false;
    QTest::newRow("name without letters, other way") << "RV Musterstadt" << "1. 2. 0" << false;
    QTest::newRow("both without letters, other texts") << "1. 2. 0" << "1860 (3)" << false;
    QTest::newRow("both without letters, the same text") << "1860 (3)" << "1860  (3)" << true;
    // The text 1860 is part of TSV 1860, and an empty key would be contained in the key TSV as
    // well. Neither may count, or a club without letters in its name would be similar to all
    // others.
    QTest::newRow("without letters, with letters around") << "1860" << "TSV 1860" << false;
    QTest::newRow("with letters around, without") << "TSV 1860" << "1860" << false;
}

void TestClub::similarity()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, similar);
    QCOMPARE(club(a).isSimilar(club(b)), similar);
}

// Pictures above 300 x 300 shrink with their proportions kept: 600 x 200 is halved to 300 x 100,
// and 100 x 900 is divided by three to 33 x 300. Smaller pictures are not enlarged.
void TestClub::logoScaling_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("stored");
    QTest::newRow("wide, scaled") << QSize(600, 200) << QByteArray("PNG") << QSize(300, 100);
    QTest::newRow("high, scaled") << QSize(100, 900) << QByteArray("PNG") << QSize(33, 300);
    QTest::newRow("small BMP, converted") << QSize(200, 100) << QByteArray("BMP") << QSize(200, 100);
    QTest::newRow("exactly the maximum") << QSize(300, 300) << QByteArray("PPM") << QSize(300, 300);
}

void TestClub::logoScaling()
{
    QFETCH(QSize, size);
    QFETCH(QByteArray, format);
    QFETCH(QSize, stored);
    Club c;
    QVERIFY(c.logo.setPng(encoded(size, format.constData())));
    // The BMP and PPM rows need no scaling, so this shows that conversion to PNG does not depend
    // on it.
    QVERIFY(isPng(c.logo.png));
    QCOMPARE(QImage::fromData(c.logo.png).size(), stored);

    QVERIFY(c.insertIntoDB(db) > 0);
    Club back;
    QVERIFY(Club::getById(db, back, c.ID, true));
    // Reading must not change the size again; the stored picture already fits the maximum.
    QCOMPARE(QImage::fromData(back.logo.png).size(), stored);
}

// Data that is not a picture is refused with false, and so are an empty array and a null pixmap.
void TestClub::logoRefusesNonPicture()
{
    ClubLogo logo(Club::maxLogoSize());
    QVERIFY(logo.setPng(encoded(QSize(10, 10), "PNG")));
    QVERIFY(!logo.setPng(QByteArray("no picture at all")));
    // A refused picture does not leave the former logo in place; the 10 x 10 one set above is
    // gone.
    QVERIFY(logo.png.isEmpty());
    QVERIFY(!logo.setPng(QByteArray()));
    QVERIFY(!logo.setPixmap(QPixmap()));

    // a damaged logo column reads as a club without logo
    QVERIFY(db->exec(QStringLiteral("INSERT INTO vereine (ID, Name, Logo) VALUES ( 1, \"RV\", \"%1\" );")
                         .arg(compressToBase64("no picture"))));
    // The first row unpacks to bytes that are no picture, the second is not even Base64, so the
    // two fail at different stages of reading.
    QVERIFY(db->exec("INSERT INTO vereine (ID, Name, Logo) VALUES ( 2, \"SC\", \"not base64 !\" );"));
    JorvDBList<Club> list;
    QVERIFY(Club::readFromDB(db, list, nullptr, 0, true));
    // A damaged logo costs the club its picture but not its row.
    QCOMPARE(list.size(), 2);
    QVERIFY(list.at(0).logo.png.isEmpty());
    QVERIFY(list.at(1).logo.png.isEmpty());
}

// A new maximum applies to the picture already held: 200 x 100 within 50 x 50 becomes 50 x 25.
// Without a picture the result is false, yet the new maximum is taken for later pictures.
void TestClub::logoMaximumSize()
{
    ClubLogo logo(Club::maxLogoSize());
    QVERIFY(logo.setPng(encoded(QSize(200, 100), "PNG")));
    QVERIFY(logo.setMaximumSize(QSize(50, 50)));
    QCOMPARE(QImage::fromData(logo.png).size(), QSize(50, 25));
    ClubLogo empty(Club::maxLogoSize());
    QVERIFY(!empty.setMaximumSize(QSize(50, 50)));
    QCOMPARE(empty.maximumSize, QSize(50, 50));
}

// merge needs similar names, which holds here because one key contains the other. With false as
// second argument it fills empty fields and just reports values that differ; with true it also
// overwrites those. The result tells whether the club was changed.
void TestClub::mergeClubValues()
{
    Club own = club(QStringLiteral("RV Musterstadt"));
    own.Verband = QStringLiteral("BAY");
    Club other = club(QStringLiteral("RV Musterstadt-Nord"));
    other.Verband = QStringLiteral("BAD");
    other.Nation = QStringLiteral("GER");
    other.Nummer = QStringLiteral("7");

    // A copy is merged, so that own stays as it was for the run with overwriting below.
    Club quiet = own;
    QString report;
    QVERIFY(quiet.merge(other, false, &report));
    QCOMPARE(quiet.Name, QStringLiteral("RV Musterstadt"));
    QCOMPARE(quiet.Verband, QStringLiteral("BAY"));
    QCOMPARE(quiet.Nation, QStringLiteral("GER"));
    QCOMPARE(quiet.Nummer, QStringLiteral("7"));
    // Nation and Nummer were empty and are filled without a line in the report; only the two
    // conflicts are listed. U+2068 and U+2069 isolate the direction of the text between them, so a
    // name written from right to left does not disturb the line.
    QCOMPARE(report, QStringLiteral("<b>Name:</b>  \u2068RV Musterstadt\u2069 --> \u2068RV Musterstadt-Nord\u2069<br>\n"
                                    "<b>Verband:</b>  \u2068BAY\u2069 --> \u2068BAD\u2069<br>\n"));

    Club all = own;
    // This comparison makes the club keep a key for its old name. Without it the check after the
    // merge could not catch a key left over from before.
    QVERIFY(all.isSameName(club(QStringLiteral("rv musterstadt"))));
    QVERIFY(all.merge(other, true, nullptr));
    QCOMPARE(all.Name, QStringLiteral("RV Musterstadt-Nord"));
    QCOMPARE(all.Verband, QStringLiteral("BAD"));
    QVERIFY(!all.isSameName(club(QStringLiteral("rv musterstadt")))); // the key follows the name

    Club stranger = club(QStringLiteral("SC Bonn"));
    // The text x shows that a refused merge neither clears nor extends the report. The clubs are
    // not similar, so even overwriting changes nothing.
    report = QStringLiteral("x");
    QVERIFY(!own.merge(stranger, true, &report));
    QCOMPARE(report, QStringLiteral("x"));
    QCOMPARE(own.Verband, QStringLiteral("BAY"));
}

// An empty logo is filled without a report line. A differing one is reported and kept unless
// overwriting is asked for.
void TestClub::mergeLogo()
{
    Club own = club(QStringLiteral("RV Halle"));
    Club other = club(QStringLiteral("RV Halle"));
    QVERIFY(other.logo.setPng(encoded(QSize(20, 20), "PNG", Qt::green)));
    QString report;
    QVERIFY(own.merge(other, false, &report));
    QCOMPARE(own.logo.png, other.logo.png);
    QVERIFY(report.isEmpty());

    QVERIFY(other.logo.setPng(encoded(QSize(20, 20), "PNG", Qt::yellow)));
    const QByteArray kept = own.logo.png;
    // The result is false although the report has a line, since a conflict that is only reported
    // changes nothing in the club.
    QVERIFY(!own.merge(other, false, &report));
    QCOMPARE(own.logo.png, kept);
    QCOMPARE(report, QStringLiteral("<b>Logo</b> ist geändert<br>\n"));
    QVERIFY(own.merge(other, true, nullptr));
    QCOMPARE(own.logo.png, other.logo.png);
}

// The contact follows the same rules as the club fields. Equal contacts give false and an empty
// report, so the heading Kontakt appears only with a difference below it.
void TestClub::mergeContact()
{
    Club own = club(QStringLiteral("RV Halle"));
    own.contact.setName(QStringLiteral("Muster, Hans"));
    own.contact.setEmail(QStringLiteral("hans@a.de"));
    Club other = own;

    QString report;
    QVERIFY(!own.merge(other, false, &report));
    QVERIFY(report.isEmpty());

    other.contact.setEmail(QStringLiteral("hans@b.de"));
    QVERIFY(!own.merge(other, false, &report));
    QCOMPARE(report, QStringLiteral("<p>Kontakt:<br><b>Email:</b>  \u2068hans@a.de\u2069 --> \u2068hans@b.de\u2069<br>\n"));
    QVERIFY(own.merge(other, true, nullptr));
    QCOMPARE(own.contact.Email, QStringLiteral("hans@b.de"));
}

// The maximum logo size is a setting and not part of the comparison; contact, club fields and
// picture are. b is set back to a before each further change, so each check rests on one
// difference.
void TestClub::equality()
{
    Club a = club(QStringLiteral("RV Halle"));
    a.contact.setName(QStringLiteral("Muster, Hans"));
    Club b = a;
    QVERIFY(a == b);
    b.logo.maximumSize = QSize(10, 10);
    QVERIFY(a == b);
    b.contact.setTel(QStringLiteral("1"));
    QVERIFY(a != b);
    b = a;
    b.Nummer = QStringLiteral("1");
    QVERIFY(a != b);
    b = a;
    QVERIFY(b.logo.setPng(encoded(QSize(5, 5), "PNG")));
    QVERIFY(a != b);
}

// The statement is compared to the letter, runs of blanks included. Orders 1, 2 and 3 sort by
// Name, Verband and PLZ, while 0 and 9 add no ORDER BY.
void TestClub::queryStatements_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("nummer");
    QTest::addColumn<int>("order");
    QTest::addColumn<bool>("withLogo");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("by federation") << 0 << "" << "" << 2 << true << "SELECT * FROM vereine ORDER BY Verband;"
                                   << QStringList{"B", "A", "C"};
    QTest::newRow("by name, no logo")
        << 0 << "" << "" << 1 << false
        << "SELECT ID, Name, Verband, Nummer, Fachwart, PLZ, Ort,        Str, Tel, Email, Fax, Nation FROM vereine ORDER BY Name;"
        << QStringList{"A", "B", "C"};
    QTest::newRow("by postcode") << 0 << "" << "" << 3 << true << "SELECT * FROM vereine ORDER BY PLZ;"
                                 << QStringList{"C", "B", "A"};
    QTest::newRow("all three fields")
        << 1 << "A" << "3" << 9 << true << "SELECT * FROM vereine WHERE  ID = 1 AND  Name = 'A' AND  Nummer = '3';"
        << QStringList{"A"};
    QTest::newRow("number") << 0 << "" << "1" << 0 << true << "SELECT * FROM vereine WHERE  Nummer = '1';"
                            << QStringList{"C"};
}

void TestClub::queryStatements()
{
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(QString, nummer);
    QFETCH(int, order);
    QFETCH(bool, withLogo);
    QFETCH(QString, statement);
    QFETCH(QStringList, names);
    // The values are chosen so that the three orders differ: names give A B C, federations BAD,
    // WTB, ZZZ give B A C, and postcodes 0, 5, 9 give C B A. A comes first because the row with
    // all three fields expects it under ID 1.
    const char* const rows[][4] = {{"A", "WTB", "3", "9"}, {"B", "BAD", "2", "5"}, {"C", "ZZZ", "1", "0"}};
    for (const auto& row : rows) {
        Club c = club(QString::fromLatin1(row[0]));
        c.Verband = QString::fromLatin1(row[1]);
        c.Nummer = QString::fromLatin1(row[2]);
        c.contact.setPLZ(QString::fromLatin1(row[3]));
        QVERIFY(c.insertIntoDB(db) > 0);
    }
    Club filter;
    filter.ID = id;
    filter.Name = name;
    filter.Nummer = nummer;
    // Rows without a filter value pass a null pointer, so that way of calling is covered too.
    const bool anyFilter = id != 0 || !name.isEmpty() || !nummer.isEmpty();
    JorvDBList<Club> list;
    // The list starts with one club in it; the comparison of names at the end fails if readFromDB
    // appends instead of starting afresh.
    list.append(Club());
    SqlTrace trace(db);
    QVERIFY(Club::readFromDB(db, list, anyFilter ? &filter : nullptr, order, withLogo));
    QCOMPARE(trace.statements, QStringList{statement});
    QStringList got;
    for (const Club& c : list)
        got.append(c.Name);
    QCOMPARE(got, names);
}

// insertIntoDB stores RV 'Adler' with single quotes. The filter keeps the double ones as typed and
// must be changed in the same way, or it would never match the stored row.
void TestClub::filterWithQuote()
{
    Club c = club(QStringLiteral("RV \"Adler\""));
    QVERIFY(c.insertIntoDB(db) > 0);
    Club filter;
    filter.Name = QStringLiteral("RV \"Adler\"");
    JorvDBList<Club> list;
    SqlTrace trace(db);
    QVERIFY(Club::readFromDB(db, list, &filter, 0, true));
    QCOMPARE(trace.statements.first(), QStringLiteral("SELECT * FROM vereine WHERE  Name = 'RV ''Adler''';"));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().ID, c.ID);
}

// Reading without logo leaves the picture empty though the row has one. Nation is the last column
// of that shorter list, so its value shows that the columns still meet the right fields.
void TestClub::withoutLogo()
{
    Club c = club(QStringLiteral("RV Halle"));
    c.Nation = QStringLiteral("GER");
    QVERIFY(c.logo.setPng(encoded(QSize(10, 10), "PNG")));
    QVERIFY(c.insertIntoDB(db) > 0);
    Club back;
    QVERIFY(Club::getById(db, back, c.ID, false));
    QVERIFY(back.logo.png.isEmpty());
    QCOMPARE(back.Nation, QStringLiteral("GER"));
}

// When no row is found, the club passed in keeps its values, and id 0 is refused without a
// statement.
void TestClub::getById()
{
    Club c = club(QStringLiteral("RV Halle"));
    QVERIFY(c.insertIntoDB(db) > 0);
    Club out = club(QStringLiteral("Keep"));
    out.ID = 55;
    const Club before = out;
    QVERIFY(!Club::getById(db, out, c.ID + 1, true));
    QVERIFY(out == before);
    SqlTrace trace(db);
    QVERIFY(!Club::getById(db, out, 0, true));
    QVERIFY(trace.statements.isEmpty());
    QVERIFY(Club::getById(db, out, c.ID, true));
    QCOMPARE(out.Name, QStringLiteral("RV Halle"));
    QCOMPARE(out.ID, c.ID);
}

void TestClub::deleteOne()
{
    Club c = club(QStringLiteral("RV Halle"));
    QVERIFY(c.insertIntoDB(db) > 0);
    SqlTrace trace(db);
    // Id 0 stands for a club not yet saved, so nothing is sent to the database.
    QVERIFY(!Club::deleteFromDB(db, 0));
    QVERIFY(trace.statements.isEmpty());
    QVERIFY(Club::deleteFromDB(db, c.ID));
    QCOMPARE(trace.statements, QStringList{QStringLiteral("DELETE FROM vereine WHERE ID = %1;").arg(c.ID)});
    QCOMPARE(db->count("vereine"), 0);
}

void TestClub::deleteAll()
{
    for (const char* name : {"A", "B"}) {
        Club c = club(QString::fromLatin1(name));
        QVERIFY(c.insertIntoDB(db) > 0);
    }
    SqlTrace trace(db);
    QVERIFY(Club::deleteAll(db));
    // VACUUM comes after the COMMIT because SQLite refuses it inside a transaction.
    QCOMPARE(trace.statements, (QStringList{QStringLiteral("BEGIN TRANSACTION delete_vereine;"),
                                            QStringLiteral("DELETE FROM vereine;"),
                                            QStringLiteral("COMMIT TRANSACTION delete_vereine;"),
                                            QStringLiteral("VACUUM;")}));
    QCOMPARE(db->count("vereine"), 0);
}

// Builds a table that lacks the last two columns and checks that createTable adds them and keeps
// the row.
void TestClub::upgradeAddsColumns()
{
    QVERIFY(db->exec("DROP TABLE vereine;"));
    QVERIFY(db->exec("CREATE TABLE vereine ( ID INTEGER PRIMARY KEY,Name VARCHAR(32),Verband VARCHAR(32),Nummer VARCHAR(16),"
                     "Fachwart VARCHAR(32),PLZ VARCHAR(10),Ort VARCHAR(32),Str VARCHAR(32),Tel VARCHAR(32),"
                     "Email VARCHAR(64),Fax VARCHAR(32) );"));
    QVERIFY(db->exec("INSERT INTO vereine VALUES ( 1, \"RV\", \"SAH\", \"1\", \"Muster, Hans\", \"\", \"\", \"\", \"\", \"\", \"\" );"));
    SqlTrace trace(db);
    QVERIFY(Club::createTable(db));
    // ADD COLUMN appends at the end, so Nation has to come before Logo: an insert by position
    // would otherwise put the two values into each other's columns.
    QCOMPARE(trace.recordStatements(), (QStringList{QStringLiteral("ALTER TABLE vereine ADD COLUMN Nation VARCHAR (4);"),
                                                    QStringLiteral("ALTER TABLE vereine ADD COLUMN Logo BLOB;")}));
    Club back;
    QVERIFY(Club::getById(db, back, 1, true));
    QCOMPARE(back.contact.Nachname, QStringLiteral("Muster"));
    // The old row has NULL in the added columns, which reads as a club without logo.
    QVERIFY(back.logo.png.isEmpty());
}

void TestClub::upgradeResultIsThatOfLastStatement()
{
    // A column "nation" is not the column Nation looked for, and SQLite
    // refuses to add it again: the Nation statement fails, the Logo one runs.
    QVERIFY(db->exec("DROP TABLE vereine;"));
    QVERIFY(db->exec("CREATE TABLE vereine ( ID INTEGER PRIMARY KEY,Name VARCHAR(32),nation VARCHAR(4) );"));
    // The expected message has to be announced before the call that causes it, and Qt Test fails
    // the test if it does not arrive.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^SQL FAILED: 'ALTER TABLE vereine ADD COLUMN Nation ")));
    QVERIFY(Club::upgradeTable(db));
    QueryResult r;
    db->columns("vereine", r);
    // The result true covers the Logo statement alone, so the column itself is looked up as well.
    QVERIFY(r.columnNames.contains(QStringLiteral("Logo")));

    // the other way round the result is false
    QVERIFY(db->exec("DROP TABLE vereine;"));
    QVERIFY(db->exec("CREATE TABLE vereine ( ID INTEGER PRIMARY KEY,Name VARCHAR(32),logo BLOB );"));
    // Here Nation is added and Logo is refused because of the column logo, so a false result does
    // not mean that the table is unchanged.
    QVERIFY(!Club::upgradeTable(db));
}

JORV_TEST_MAIN(TestClub)

} // namespace tst_club
#include "tst_club.moc"
