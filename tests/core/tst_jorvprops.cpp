/*
 * Tests the settings store JorvProps, which keeps texts, numbers and images under keys in one
 * table of a JorvDB file. init() opens a database and binds it to the store, and cleanup() unbinds
 * and deletes it, so the tests work through static calls on a shared binding. They follow a value
 * through the refusal checks and a numbered transaction into the file and back, comparing stored
 * bytes, log lines and traced statements. Some hold the file from a second connection, to see that
 * a busy file is not taken for a missing key; others open a ReadScope, whose remembered answers
 * must follow writes.
 */
#include "core/helpers.h"
#include "core/jorvdb.h"
#include "core/jorvprops.h"
#include "lockholder.h"
#include "sqltrace.h"
#include "testsupport.h"

#include <QImage>
#include <QtTest>
#include "testmain.h"

#include <sqlite3.h>

namespace tst_jorvprops {

// Slots ending in _data fill the rows for the slot of the same name, which Qt Test then runs once
// per row, with init() and cleanup() around each run. The moc include at the end is needed because
// a Q_OBJECT class is defined in a .cpp file.
class TestJorvProps : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void unboundDefaults();
    void createsTable();
    void transactionNamesCount();
    void namedDefaults_data();
    void namedDefaults();
    void intReadsOfTexts_data();
    void intReadsOfTexts();
    void nullValueRemoves();
    void apostrophes();
    void textsStoredExactlyOrRefused_data();
    void textsStoredExactlyOrRefused();
    void bytesStoredExactlyOrRefused_data();
    void bytesStoredExactlyOrRefused();
    void embeddedNulRefused();
    void keysOfPrefix();
    void nameFormat();
    void writeLockedFileRefusesAndKeepsValue();
    void failedCommitLeavesNoTransactionOpen();
    void heldReadIsToldNotDefaulted_data();
    void heldReadIsToldNotDefaulted();
    void heldFileKeepsWhatItHolds_data();
    void heldFileKeepsWhatItHolds();
    void headerLogoFallsBackToFileOnce();
    void images();
    void readScopeReadsEachKeyOnce();
    void readScopeAnswersWrites_data();
    void readScopeAnswersWrites();
    void readScopeAnswersImageWrite();
    void readScopeFollowsAnotherDatabase();
    void preloadTakesRowOfSingleRead();

private:
    JorvDB* db = nullptr;
    QString statements() const;
};

void TestJorvProps::init()
{
    db = new JorvDB;
    QVERIFY(db->open(tempFilePath("props.ldb"), false));
    JorvProps::setDB(db);
}

void TestJorvProps::cleanup()
{
    // Unbound first, so that the static store is not left pointing at a deleted database.
    JorvProps::setDB(nullptr);
    delete db;
    db = nullptr;
}

void TestJorvProps::unboundDefaults()
{
    // With no database a read gives its named default and a write returns false. found starts as
    // true below, so the later false must come from the call.
    JorvProps::setDB(nullptr);
    QCOMPARE(JorvProps::getHeaderContent(), 7);
    QCOMPARE(JorvProps::getDezimalSeparation(), ',');
    QVERIFY(!JorvProps::setInt("X", 1));
    QVERIFY(!JorvProps::setDezimalSeparation('.'));
    bool found = true;
    QCOMPARE(JorvProps::getString("X", "dflt", &found), QStringLiteral("dflt"));
    QVERIFY(!found);
}

void TestJorvProps::createsTable()
{
    QueryResult r;
    QVERIFY(db->query("SELECT sql FROM sqlite_master WHERE name = 'JorvProps';", r));
    // SQLite keeps the text of the CREATE statement, so even the spacing inside the brackets has
    // to match.
    QCOMPARE(r.rows.first().first(), QStringLiteral("CREATE TABLE JorvProps ( key VARCHAR(64), value VARCHAR(1024))"));
}

void TestJorvProps::transactionNamesCount()
{
    JorvProps* props = JorvProps::instance();
    // The test reads the starting number and counts from it, so it does not depend on what earlier
    // writes used.
    const int first = props->transactionCounter;
    // ignoreMessage() does the checking here: Qt Test fails the test if an announced message does
    // not arrive. The first write of A has to be an INSERT, the second an UPDATE, each committed
    // under the number it began with.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("BEGIN TRANSACTION props_%1;INSERT INTO JorvProps VALUES ( 'A', 'x' );").arg(first)));
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("COMMIT TRANSACTION props_%1;").arg(first)));
    QVERIFY(JorvProps::setString("A", "x"));
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("BEGIN TRANSACTION props_%1;UPDATE JorvProps SET value = 'y' WHERE key = 'A' ;").arg(first + 1)));
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("COMMIT TRANSACTION props_%1;").arg(first + 1)));
    QVERIFY(JorvProps::setString("A", "y"));
    // a failing write uses up its number too
    db->exec("DROP TABLE JorvProps; CREATE TABLE JorvProps ( key VARCHAR(64) );");
    // Without a value column this write cannot succeed. Two good writes and this one move the
    // counter from first to first + 3.
    QVERIFY(!JorvProps::setString("B", "z"));
    QCOMPARE(props->transactionCounter, first + 3);
}

void TestJorvProps::namedDefaults_data()
{
    // Selects the case of the switch in namedDefaults(), so a new row needs a new case there.
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("value");
    QTest::newRow("name format") << 0 << 0;
    QTest::newRow("start community 1") << 1 << 0;
    QTest::newRow("start community 2") << 2 << 1;
    QTest::newRow("default club") << 3 << 0;
    QTest::newRow("header layout") << 4 << 0;
    QTest::newRow("header content") << 5 << 7;
    QTest::newRow("banner layout") << 6 << 1;
    QTest::newRow("header height") << 7 << 64;
    QTest::newRow("decimal mark") << 8 << int(',');
}

void TestJorvProps::namedDefaults()
{
    QFETCH(int, which);
    QFETCH(int, value);
    // No row expects -1, so a number without a case fails instead of passing by chance.
    int got = -1;
    switch (which) {
    case 0: got = JorvProps::getNameFormat(); break;
    case 1: got = JorvProps::getStartgemeinschaft(1); break;
    case 2: got = JorvProps::getStartgemeinschaft(2); break;
    case 3: got = JorvProps::getDefaultClub(); break;
    case 4: got = JorvProps::getHeaderLayout(); break;
    case 5: got = JorvProps::getHeaderContent(); break;
    case 6: got = JorvProps::getBannerLayout(); break;
    case 7: got = JorvProps::getHeaderMaxHeight(); break;
    case 8: got = JorvProps::getDezimalSeparation(); break;
    }
    QCOMPARE(got, value);
}

void TestJorvProps::intReadsOfTexts_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("value");
    QTest::newRow("number") << QByteArray("42") << 42;
    QTest::newRow("no number") << QByteArray("abc") << 0;
    // An empty text counts as found but gives the caller's default, 17, whereas a text that is no
    // number gives 0.
    QTest::newRow("empty") << QByteArray("") << 17;
}

void TestJorvProps::intReadsOfTexts()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, value);
    QVERIFY(JorvProps::setString("N", stored.constData()));
    bool found = false;
    QCOMPARE(JorvProps::getInt("N", 17, &found), value);
    QVERIFY(found);
    QVERIFY(JorvProps::setStartgemeinschaft(3, false));
    QVERIFY(!JorvProps::getStartgemeinschaft(3));
    // false is stored as a row of its own rather than by removing the key.
    QVERIFY(db->count("JorvProps", "WHERE key = 'STARTGEMEINSCHAFT_3'") == 1);
}

void TestJorvProps::nullValueRemoves()
{
    const int before = JorvProps::instance()->transactionCounter;
    // Removing a key that is not stored succeeds without starting a transaction, so the counter
    // stays.
    QVERIFY(JorvProps::write("MISSING", nullptr));
    QCOMPARE(JorvProps::instance()->transactionCounter, before);
    QVERIFY(JorvProps::setInt("GONE", 3));
    const int n = JorvProps::instance()->transactionCounter;
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("BEGIN TRANSACTION props_%1;DELETE FROM JorvProps WHERE key = 'GONE';").arg(n)));
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("COMMIT TRANSACTION props_%1;").arg(n)));
    QVERIFY(JorvProps::write("GONE", nullptr));
    bool found = true;
    QCOMPARE(JorvProps::getInt("GONE", 9, &found), 9);
    QVERIFY(!found);
}

void TestJorvProps::apostrophes()
{
    QVERIFY(JorvProps::setString("CLUB", "RV 'Adler'"));
    QCOMPARE(JorvProps::getString("CLUB"), QStringLiteral("RV 'Adler'"));
    QVERIFY(JorvProps::setString("CLUB", QStringLiteral("A'B")));
    QCOMPARE(JorvProps::getString("CLUB"), QStringLiteral("A'B"));
    // An apostrophe is allowed in a value but makes a key unusable: the write is refused and the
    // count below finds no row.
    QVERIFY(!JorvProps::setString("BAD'KEY", "x"));
    QCOMPARE(db->count("JorvProps", "WHERE key LIKE 'BAD%'"), 0);
}

namespace {

QString tooLong(int bytes)
{
    return QStringLiteral("Der Text ist mit %1 Bytes zu lang und wird nicht gespeichert (höchstens 1023 Bytes; ein "
                          "Umlaut zählt zwei).")
        .arg(bytes);
}

// The position counts UTF-16 units from 1: after "ab" a lone half stands at 3.
QString halfPairAt(int position)
{
    return QStringLiteral("Der Text enthält an Stelle %1 ein unvollständiges Zeichen und wird nicht gespeichert.")
        .arg(position);
}

QString leadingMark()
{
    return QStringLiteral("Der Text beginnt mit dem unsichtbaren Zeichen U+FEFF und wird nicht gespeichert.");
}

// The value stored under the key as the file holds it.
QByteArray storedBytes(JorvDB* db, const char* key)
{
    QByteArray bytes;
    // Reads past getString(), so that a test sees the bytes themselves and not a decoded text. The
    // key goes into the SQL unescaped and must hold no apostrophe; without a row the result stays
    // empty.
    db->queryRows(QByteArray("SELECT value FROM JorvProps WHERE key = '" + QByteArray(key) + "';").constData(),
                  [&bytes](const JorvDBRow& row) {
                      int size = 0;
                      const char* text = row.textBytes(0, size);
                      bytes = QByteArray(text, size);
                  });
    return bytes;
}

} // namespace

void TestJorvProps::textsStoredExactlyOrRefused_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("reason"); // empty: stored exactly

    // Leaves 4 of the 1023 bytes allowed. The endings aaü (2 + 2), a€ (1 + 3) and the pair (4)
    // fill them exactly; one more a in front of each makes 1024, and the text is refused whole
    // instead of being cut.
    const QString a1019(1019, QLatin1Char('a'));
    const QString smile = QString::fromUcs4(U"\U0001F600"); // four bytes, a surrogate pair
    const QChar high(0xD83D);
    const QChar low(0xDE00);
    QTest::newRow("1023 bytes") << QString(1023, QLatin1Char('a')) << QString();
    QTest::newRow("1023 bytes ending in a 2-byte character") << a1019 + QStringLiteral("aaü") << QString();
    QTest::newRow("1023 bytes ending in a 3-byte character") << a1019 + QStringLiteral("a€") << QString();
    QTest::newRow("1023 bytes ending in a pair") << a1019 + smile << QString();
    QTest::newRow("1024 bytes") << QString(1024, QLatin1Char('a')) << tooLong(1024);
    QTest::newRow("a 2-byte character across the limit") << a1019 + QStringLiteral("aaaü") << tooLong(1024);
    QTest::newRow("a 3-byte character across the limit") << a1019 + QStringLiteral("aa€") << tooLong(1024);
    QTest::newRow("a pair across the limit") << a1019 + QStringLiteral("a") + smile << tooLong(1024);
    QTest::newRow("NUL") << QStringLiteral("ab") + QChar(0) + QStringLiteral("c") << JorvDB::embeddedNulText();
    QTest::newRow("first half of a pair alone") << QStringLiteral("ab") + high + QStringLiteral("c") << halfPairAt(3);
    QTest::newRow("second half of a pair alone") << QString(low) + QStringLiteral("c") << halfPairAt(1);
    QTest::newRow("first half at the end") << QStringLiteral("abc") + high << halfPairAt(4);
    // Both halves are misplaced here; the message names the first, at 2.
    QTest::newRow("halves the wrong way round") << QStringLiteral("a") + low + high << halfPairAt(2);
    // Reading UTF-8 drops a byte-order mark at the start, and only there.
    const QChar mark(QChar::ByteOrderMark);
    QTest::newRow("byte-order mark first") << mark + QStringLiteral("abc") << leadingMark();
    QTest::newRow("byte-order mark inside") << QStringLiteral("a") + mark + QStringLiteral("bc") << QString();
}

void TestJorvProps::textsStoredExactlyOrRefused()
{
    QFETCH(QString, value);
    QFETCH(QString, reason);
    QVERIFY(JorvProps::setString("TEXT", QStringLiteral("old")));
    // Taken after the first write, so that a refusal can be seen to have used no transaction
    // number, unlike a write that fails in the database.
    const int counter = JorvProps::instance()->transactionCounter;

    // refusal() gives the reason without writing; setString() must reach the same verdict and
    // leave the same text in lastError.
    QCOMPARE(JorvProps::refusal(value), reason);
    QCOMPARE(JorvProps::setString("TEXT", value), reason.isEmpty());
    if (reason.isEmpty()) {
        QCOMPARE(storedBytes(db, "TEXT"), value.toUtf8());
        QCOMPARE(JorvProps::getString("TEXT"), value);
    } else {
        QCOMPARE(db->lastError, reason);
        QCOMPARE(JorvProps::getString("TEXT"), QStringLiteral("old"));
        // Refused before anything ran.
        QCOMPARE(JorvProps::instance()->transactionCounter, counter);
    }
}

void TestJorvProps::bytesStoredExactlyOrRefused_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("reason"); // empty: stored exactly

    const QString noUtf8 = QStringLiteral("Der Text ist kein gültiger UTF-8-Text und wird nicht gespeichert.");
    QTest::newRow("1023 bytes") << QByteArray(1023, 'a') << QString();
    QTest::newRow("1024 bytes") << QByteArray(1024, 'a') << tooLong(1024);
    // The literals are split because e, a and b are hex digits and would otherwise be read as part
    // of the escape before them.
    QTest::newRow("UTF-8") << QByteArray("Gr\xc3\xbc\xc3\x9f" "e") << QString();
    QTest::newRow("Latin-1") << QByteArray("Gr\xfc\xdf" "e") << noUtf8;
    // The first two of the three bytes of €.
    QTest::newRow("a sequence cut short") << QByteArray("ab\xe2\x82") << noUtf8;
    // These three bytes encode the surrogate U+D83D, which UTF-8 does not allow.
    QTest::newRow("half a pair in UTF-8 form") << QByteArray("a\xed\xa0\xbd") << noUtf8;
    QTest::newRow("byte-order mark first") << QByteArray("\xef\xbb\xbf" "abc") << leadingMark();
    QTest::newRow("byte-order mark inside") << QByteArray("a\xef\xbb\xbf" "bc") << QString();
}

void TestJorvProps::bytesStoredExactlyOrRefused()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, reason);
    QVERIFY(JorvProps::setString("BYTES", "old"));

    // Passed as a C string, so the value ends at its first NUL and no row can test one;
    // embeddedNulRefused() does that with a QString.
    QCOMPARE(JorvProps::write("BYTES", value.constData()), reason.isEmpty());
    if (!reason.isEmpty())
        QCOMPARE(db->lastError, reason);
    QCOMPARE(storedBytes(db, "BYTES"), reason.isEmpty() ? value : QByteArray("old"));
}

void TestJorvProps::embeddedNulRefused()
{
    QVERIFY(JorvProps::setString("KEEP", QStringLiteral("old")));
    // Cut at the NUL this would read "new", a value that looks valid, so the whole text has to be
    // refused.
    QString value = QStringLiteral("new");
    value += QChar(0);
    value += QStringLiteral("tail");
    QVERIFY(!JorvProps::setString("KEEP", value));
    QCOMPARE(db->lastError, JorvDB::embeddedNulText());
    QCOMPARE(JorvProps::getString("KEEP"), QStringLiteral("old"));
}

void TestJorvProps::keysOfPrefix()
{
    QVERIFY(JorvProps::setString("Wb_Favorite_1", "1"));
    QVERIFY(JorvProps::setString("Wb_Favorite_12", "0"));
    QVERIFY(JorvProps::setString("Wb_Favorit", "x"));
    QVERIFY(JorvProps::setString("A", "x"));
    // Starts filled, to show that keys() replaces the list and does not add to it.
    QStringList keys{ QStringLiteral("left over") };
    QVERIFY(JorvProps::keys("Wb_Favorite_", keys));
    keys.sort();
    QCOMPARE(keys, (QStringList{ "Wb_Favorite_1", "Wb_Favorite_12" }));
    // No match is a success with an empty list, which keeps it apart from a failed read.
    QVERIFY(JorvProps::keys("none", keys));
    QVERIFY(keys.isEmpty());
    // A file that cannot be read says so.
    db->exec("DROP TABLE JorvProps;");
    QVERIFY(!JorvProps::keys("Wb_Favorite_", keys));
    QVERIFY(db->lastError.contains(QStringLiteral("no such table")));
}

void TestJorvProps::nameFormat()
{
    QVERIFY(JorvProps::setNameFormat(1));
    QVERIFY(lastNameFirst);
    // Overwritten by hand to show that getNameFormat() does not just return the setting but also
    // sets lastNameFirst from it.
    lastNameFirst = false;
    QVERIFY(JorvProps::getNameFormat());
    QVERIFY(lastNameFirst);
    QVERIFY(JorvProps::setNameFormat(2));
    QVERIFY(!JorvProps::getNameFormat());
    QVERIFY(!lastNameFirst);
}

void TestJorvProps::writeLockedFileRefusesAndKeepsValue()
{
    QVERIFY(JorvProps::setString("KEEP", "old"));
    // After this call the connection refuses writes, yet the read below still answers from the
    // file.
    db->unlockWrite(nullptr);
    QVERIFY(!JorvProps::setString("KEEP", "new"));
    QCOMPARE(JorvProps::getString("KEEP"), QStringLiteral("old"));
}

void TestJorvProps::failedCommitLeavesNoTransactionOpen()
{
    QVERIFY(JorvProps::setString("KEY", "old"));
    // Another program reads the file while the value is written: the COMMIT
    // finds the file busy.
    sqlite3* reader = nullptr;
    QCOMPARE(sqlite3_open(db->fileName.toUtf8().constData(), &reader), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    QCOMPARE(sqlite3_prepare_v2(reader, "SELECT * FROM JorvProps;", -1, &stmt, nullptr), SQLITE_OK);
    // Stepping to the first row and stopping there keeps the reader's shared lock, which blocks
    // the COMMIT until the statement is finalised.
    QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
    QVERIFY(!JorvProps::setString("KEY", "new"));
    sqlite3_finalize(stmt);
    sqlite3_close(reader);

    QVERIFY(sqlite3_get_autocommit(db->handle) != 0); // no transaction left open
    QCOMPARE(JorvProps::getString("KEY"), QStringLiteral("old"));
    // A transaction still open would make the next BEGIN fail. Reading again after reopening shows
    // that the value reached the file.
    QVERIFY(JorvProps::setString("KEY", "newer"));
    const QString path = db->fileName;
    QVERIFY(db->open(path, false));
    QCOMPARE(JorvProps::getString("KEY"), QStringLiteral("newer"));
}

void TestJorvProps::heldReadIsToldNotDefaulted_data()
{
    QTest::addColumn<bool>("held");
    QTest::addColumn<bool>("inRead");
    QTest::addColumn<bool>("count");
    // No row counts in a free file: the branch for a free file expects 3, which is the stored
    // setting and not a number of rows.
    QTest::newRow("setting, free") << false << false << false;
    QTest::newRow("setting, free, in a read") << false << true << false;
    QTest::newRow("setting, held") << true << false << false;
    QTest::newRow("setting, held, in a read") << true << true << false;
    QTest::newRow("count, held") << true << false << true;
    QTest::newRow("count, held, in a read") << true << true << true;
}

// A setting or a count the file refuses is the file's state: read() tells it
// as held; a reader that asked outside read() took the default, which the
// log names.
void TestJorvProps::heldReadIsToldNotDefaulted()
{
    QFETCH(bool, held);
    QFETCH(bool, inRead);
    QFETCH(bool, count);
    QVERIFY(JorvProps::setInt("AREAS", 3));
    std::unique_ptr<LockHolder> other;
    if (held)
        other.reset(new LockHolder(db->fileName, LockHolder::Exclusive));
    DebugLog log;
    int value = -1;
    // Returns true even when the value could not be read, so that held() has to come from what
    // read() noticed and not from this result.
    const auto ask = [&] {
        value = count ? db->count("JorvProps") : JorvProps::getInt("AREAS", 2);
        return true;
    };
    // Left as constructed when ask() runs on its own, and then counts as read, which the first row
    // relies on.
    FileRead outcome;
    if (inRead)
        outcome = db->read(ask);
    else
        ask();
    const QStringList warnings = log.lines(QtWarningMsg).filter(QStringLiteral("not read outside a read"));
    if (!held) {
        QCOMPARE(value, 3);
        QVERIFY(outcome.read());
        QVERIFY(warnings.isEmpty());
        return;
    }
    // These are the defaults: 0 for the count and 2, passed by ask(), for the setting that is
    // stored as 3.
    QCOMPARE(value, count ? 0 : 2);
    if (inRead) {
        QVERIFY(outcome.held());
        QCOMPARE(outcome.reason, JorvDB::heldText());
        QVERIFY(warnings.isEmpty());
    } else {
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().contains(count ? QStringLiteral("JorvProps") : QStringLiteral("setting AREAS")),
                 qPrintable(warnings.first()));
    }
    QVERIFY(!db->inTransaction());
    // Once the lock is gone the same read gives 3, so the default taken meanwhile was not kept.
    other.reset();
    QCOMPARE(JorvProps::getInt("AREAS", 2), 3);
}

void TestJorvProps::heldFileKeepsWhatItHolds_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("a text written") << "write";
    QTest::newRow("a key removed") << "remove";
    QTest::newRow("an image written") << "image";
    QTest::newRow("the name format") << "name format";
    // The test does not compare this word: the logo branch is what remains when the other four do
    // not match, so a misspelt row would land there too.
    QTest::newRow("a header logo not stored yet") << "logo";
}

// While another program holds the file, nothing the store cannot read is
// taken as missing: a write is refused rather than made from a guess of
// whether the key is stored, the order of names in force stays, and no
// image file stands in for a logo, nor is stored over it.
void TestJorvProps::heldFileKeepsWhatItHolds()
{
    QFETCH(QString, what);
    QImage red(4, 3, QImage::Format_RGB32);
    red.fill(Qt::red);
    // The file has to exist, or a null logo under the lock would prove nothing about the fallback.
    QVERIFY(red.save(QStringLiteral("logo_left.png")));
    QVERIFY(JorvProps::setString("KEY", "old"));
    // The default format is 0, so a read that fell back to it would give false where the test
    // expects true.
    QVERIFY(JorvProps::setNameFormat(1));
    lastNameFirst = true;
    // Taken before the lock and compared after the block has released it, since an exclusive lock
    // keeps other connections from reading.
    const QStringList before = textsElsewhere(db->fileName, "SELECT key, value FROM JorvProps ORDER BY key;");
    {
        LockHolder other(db->fileName, LockHolder::Exclusive);
        QVERIFY(other.took());
        DebugLog log;
        if (what == QLatin1String("write")) {
            QVERIFY(!JorvProps::setString("KEY", "new"));
            QCOMPARE(JorvProps::lastError(), JorvDB::heldText());
        } else if (what == QLatin1String("remove")) {
            QVERIFY(!JorvProps::write("KEY", nullptr));
            QCOMPARE(JorvProps::lastError(), JorvDB::heldText());
        } else if (what == QLatin1String("image")) {
            QVERIFY(!JorvProps::setImage("PICTURE", red));
            QCOMPARE(JorvProps::lastError(), JorvDB::heldText());
        } else if (what == QLatin1String("name format")) {
            QVERIFY(JorvProps::getNameFormat());
            QVERIFY(lastNameFirst);
        } else {
            QVERIFY(JorvProps::getHeaderLogo(0).isNull());
            QVERIFY(!log.has(QStringLiteral("logo HEADER_LOGO_0 not present")));
        }
        // A write says why it failed; only a read that took a default is
        // named in the log.
        const QStringList unread = log.lines(QtWarningMsg).filter(QStringLiteral("not read outside a read"));
        QCOMPARE(unread.size(), what == QLatin1String("name format") || what == QLatin1String("logo") ? 1 : 0);
        QVERIFY(!db->inTransaction());
    }
    QCOMPARE(textsElsewhere(db->fileName, "SELECT key, value FROM JorvProps ORDER BY key;"), before);
    QCOMPARE(JorvProps::getString("KEY"), QStringLiteral("old"));
}

void TestJorvProps::headerLogoFallsBackToFileOnce()
{
    QImage left(4, 3, QImage::Format_RGB32);
    left.fill(Qt::red);
    QVERIFY(left.save(QStringLiteral("logo_left.png")));
    QTest::ignoreMessage(QtDebugMsg, "logo HEADER_LOGO_0 not present");
    // Finds no key, loads logo_left.png and stores it, so the second call can still answer after
    // the file is removed.
    const QImage first = JorvProps::getHeaderLogo(0);
    QCOMPARE(first.size(), QSize(4, 3));
    QFile::remove(QStringLiteral("logo_left.png"));
    const QImage second = JorvProps::getHeaderLogo(0); // from the store now, no log line
    QCOMPARE(second.size(), QSize(4, 3));
    QCOMPARE(second.pixel(0, 0), left.pixel(0, 0));

    QTest::ignoreMessage(QtDebugMsg, "logo HEADER_LOGO_2 not present");
    // With no file either, an empty value is stored: the key is found from now on although it
    // yields no image.
    QVERIFY(JorvProps::getHeaderLogo(2).isNull());
    bool found = false;
    JorvProps::getImage("HEADER_LOGO_2", &found);
    QVERIFY(found);
    QCOMPARE(JorvProps::getString("HEADER_LOGO_2"), QString());
}

void TestJorvProps::images()
{
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QVERIFY(JorvProps::setImage("PIC", image));
    QVERIFY(JorvProps::setImage("PIC", image)); // second write updates
    QCOMPARE(db->count("JorvProps", "WHERE key = 'PIC'"), 1);
    bool found = false;
    QCOMPARE(JorvProps::getImage("PIC", &found).pixel(1, 1), image.pixel(1, 1));
    QVERIFY(found);
    // A text that is no image gives a null image but still counts as found, so found alone does
    // not prove a usable picture.
    QVERIFY(JorvProps::setString("PIC", "kaputt"));
    QVERIFY(JorvProps::getImage("PIC", &found).isNull());
    QVERIFY(found);
}

void TestJorvProps::readScopeReadsEachKeyOnce()
{
    QVERIFY(JorvProps::setString("Wb_Favorite_3", "1"));
    QVERIFY(JorvProps::setString("A", "x"));
    {
        JorvProps::ReadScope scope;
        SqlTrace trace(db);
        // One statement fetches the whole prefix and also settles absence: Wb_Favorite_3 and
        // Wb_Favorite_4 are then both answered without the file.
        scope.preload("Wb_Favorite_");
        QCOMPARE(trace.recordStatements().size(), 1);
        QCOMPARE(JorvProps::getInt("Wb_Favorite_3", 0), 1);
        bool found = true;
        QCOMPARE(JorvProps::getInt("Wb_Favorite_4", 7, &found), 7); // of the prefix, not stored
        QVERIFY(!found);
        QCOMPARE(JorvProps::getString("A"), QStringLiteral("x"));
        {
            JorvProps::ReadScope inner;
            QCOMPARE(JorvProps::getString("A"), QStringLiteral("x"));
        }
        // The end of an inner scope keeps what the outer one read.
        QCOMPARE(JorvProps::getString("A"), QStringLiteral("x"));
        // The first read remembers that B is missing, so the second costs no statement.
        QCOMPARE(JorvProps::getString("B", "none"), QStringLiteral("none"));
        QCOMPARE(JorvProps::getString("B", "none"), QStringLiteral("none"));
        QCOMPARE(trace.recordStatements().size(), 3); // the prefix, A and B
    }
    // Without a scope every read asks the file.
    SqlTrace trace(db);
    JorvProps::getString("A");
    JorvProps::getString("A");
    QCOMPARE(trace.recordStatements().size(), 2);
}

void TestJorvProps::readScopeAnswersWrites_data()
{
    // Each row sets what the scope knows before the write: a value or an absence, learned by a
    // single read or by the preload.
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<bool>("storedBefore");
    QTest::addColumn<bool>("preload");
    QTest::addColumn<QString>("newValue"); // null: removed

    const QByteArray plain("A");
    const QByteArray favourite("Wb_Favorite_7");
    QTest::newRow("read value changed") << plain << true << false << QStringLiteral("new");
    QTest::newRow("read absence stored") << plain << false << false << QStringLiteral("new");
    QTest::newRow("read value removed") << plain << true << false << QString();
    QTest::newRow("preloaded value changed") << favourite << true << true << QStringLiteral("0");
    QTest::newRow("preloaded absence stored") << favourite << false << true << QStringLiteral("1");
    QTest::newRow("preloaded value removed") << favourite << true << true << QString();
}

void TestJorvProps::readScopeAnswersWrites()
{
    QFETCH(QByteArray, key);
    QFETCH(bool, storedBefore);
    QFETCH(bool, preload);
    QFETCH(QString, newValue);

    if (storedBefore)
        QVERIFY(JorvProps::setString(key.constData(), "old"));
    JorvProps::ReadScope scope;
    if (preload)
        scope.preload("Wb_Favorite_");
    // Puts the old value or its absence into the scope before the write, so that a stale answer
    // would show afterwards.
    QCOMPARE(JorvProps::getString(key.constData(), "none"), storedBefore ? QStringLiteral("old") : QStringLiteral("none"));

    const QByteArray value = newValue.toUtf8();
    // A null QString becomes an empty byte array whose constData() is not null, so removal has to
    // be passed as nullptr explicitly.
    QVERIFY(JorvProps::write(key.constData(), newValue.isNull() ? nullptr : value.constData()));
    bool found = newValue.isNull();
    QCOMPARE(JorvProps::getString(key.constData(), "none", &found), newValue.isNull() ? QStringLiteral("none") : newValue);
    QCOMPARE(found, !newValue.isNull());
    // The write chose its statement from the answers of the scope: one row
    // or none, never a second one.
    const QByteArray condition = "WHERE key = '" + key + "'";
    QCOMPARE(db->count("JorvProps", condition.constData()), newValue.isNull() ? 0 : 1);
}

void TestJorvProps::readScopeAnswersImageWrite()
{
    QImage red(2, 2, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QImage blue = red;
    blue.fill(Qt::blue);
    QVERIFY(JorvProps::setImage("PIC", red));
    JorvProps::ReadScope scope;
    // Brings red into the scope; the read after the write has to give blue although no new scope
    // was opened.
    QCOMPARE(JorvProps::getImage("PIC").pixel(0, 0), red.pixel(0, 0));
    QVERIFY(JorvProps::setImage("PIC", blue));
    QCOMPARE(JorvProps::getImage("PIC").pixel(0, 0), blue.pixel(0, 0));
    QCOMPARE(db->count("JorvProps", "WHERE key = 'PIC'"), 1);
}

void TestJorvProps::readScopeFollowsAnotherDatabase()
{
    QVERIFY(JorvProps::setString("A", "first"));
    JorvDB other;
    QVERIFY(other.open(tempFilePath("other.ldb"), false));
    JorvProps::ReadScope scope;
    scope.preload("Wb_Favorite_");
    QCOMPARE(JorvProps::getString("A"), QStringLiteral("first"));
    // From here neither A nor the preloaded prefix may be answered from the first database: other
    // has no A, and its Wb_Favorite_1 must be unknown again once the binding returns to db.
    JorvProps::setDB(&other);
    QVERIFY(JorvProps::setString("Wb_Favorite_1", "1"));
    QCOMPARE(JorvProps::getString("A", "none"), QStringLiteral("none"));
    QCOMPARE(JorvProps::getInt("Wb_Favorite_1", 0), 1);
    // Bound back before the function ends, because other is destroyed with it.
    JorvProps::setDB(db);
    QCOMPARE(JorvProps::getString("A"), QStringLiteral("first"));
    QCOMPARE(JorvProps::getInt("Wb_Favorite_1", 0), 0);
}

void TestJorvProps::preloadTakesRowOfSingleRead()
{
    // A file of another program may hold a key twice: a preloaded key
    // answers what a read of the key alone answers.
    QVERIFY(db->exec("INSERT INTO JorvProps VALUES ('Wb_Favorite_5', '1');"
                     "INSERT INTO JorvProps VALUES ('Wb_Favorite_5', '0');"
                     "INSERT INTO JorvProps VALUES ('Wb_Favorite_6', '0');"
                     "INSERT INTO JorvProps VALUES ('Wb_Favorite_6', '1');"));
    // Read without a scope, these take the first row inserted. The two keys hold 1 and 0 in
    // opposite orders, so neither a preload keeping the last row nor one keeping the larger value
    // would match both.
    const int five = JorvProps::getInt("Wb_Favorite_5", -1);
    const int six = JorvProps::getInt("Wb_Favorite_6", -1);
    QCOMPARE(five, 1);
    QCOMPARE(six, 0);
    JorvProps::ReadScope scope;
    scope.preload("Wb_Favorite_");
    QCOMPARE(JorvProps::getInt("Wb_Favorite_5", -1), five);
    QCOMPARE(JorvProps::getInt("Wb_Favorite_6", -1), six);
}

JORV_TEST_MAIN(TestJorvProps)

} // namespace tst_jorvprops
#include "tst_jorvprops.moc"
