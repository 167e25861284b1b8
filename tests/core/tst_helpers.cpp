/*
 * Checks the conversion helpers of core/helpers.h: points, times, dates, category codes, SQL-safe
 * text, decoding of bytes, similarity and compression. Many checks are pairs of slots: the _data
 * slot fills a table of named rows, and Qt Test runs the slot of the same stem once per row, which
 * fetches the columns by name. The tests of the decimal mark also share state outside their own
 * locals: they hand a database to JorvProps, formatPoints then follows the mark stored in it, and
 * they finish by setting it back to null. Some of them let a LockHolder take the database file in
 * between, to pin down which mark is written during the hold.
 */
#include "core/helpers.h"
#include "core/jorvdb.h"
#include "core/jorvprops.h"
#include "lockholder.h"
#include "testsupport.h"

#include <QMessageBox>
#include <QtTest>
#include "testmain.h"

namespace tst_helpers {

// Qt Test finds the private slots through the meta-object, so a new check has to be declared here
// as well as defined. Several slots bear the name of the helper they check; inside the class the
// plain name finds the member, so the helper must be called with a leading ::. Because a class
// with Q_OBJECT is declared in a source file, the generated tst_helpers.moc has to be included at
// its end.
class TestHelpers : public QObject
{
    Q_OBJECT
private slots:
    void parsePoints_data();
    void parsePoints();
    void tooManyPointsAreLogged();
    void formatPoints_data();
    void formatPoints();
    void formatPointsFollowsStoredMark();
    void markOfAHeldFile_data();
    void markOfAHeldFile();
    void markOfTheFileInForce_data();
    void markOfTheFileInForce();
    void holdLoggedOnce_data();
    void holdLoggedOnce();
    void formatTime_data();
    void formatTime();
    void codes();
    void sexFromText_data();
    void sexFromText();
    void combinedID_data();
    void combinedID();
    void disziOfUebungNr_data();
    void disziOfUebungNr();
    void dateFromText_data();
    void dateFromText();
    void dateSeconds_data();
    void dateSeconds();
    void storedDate_data();
    void storedDate();
    void dateTexts_data();
    void dateTexts();
    void tmRoundTrip();
    void ensureSuffix_data();
    void ensureSuffix();
    void sqlSafe();
    void fromTextFallsBackToLatin1();
    void intFromText_data();
    void intFromText();
    void fromTextOfAscii_data();
    void fromTextOfAscii();
    void intFromTextReadsAsAtoi_data();
    void intFromTextReadsAsAtoi();
    void sqlLiterals_data();
    void sqlLiterals();
    void storedTexts_data();
    void storedTexts();
    void cutsKeepWholeCharacters_data();
    void cutsKeepWholeCharacters();
    void isolatedNames_data();
    void isolatedNames();
    void similarity_data();
    void similarity();
    void mostSimilarKeepsFirstOfTies();
    void base64Compression();
    void showMessageGoesThroughPromptHandler();
};

// Points are whole hundredths in an int: "12,5" is 12 * 100 + 5 * 10 = 1250. A single digit after
// the mark is therefore tenths, not hundredths.
void TestHelpers::parsePoints_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("points");
    QTest::newRow("whole") << QByteArray("12") << 1200;
    QTest::newRow("one decimal") << QByteArray("12,5") << 1250;
    QTest::newRow("point mark") << QByteArray("12.05") << 1205;
    QTest::newRow("mark only") << QByteArray("12,") << 1200;
    // 999,99 is accepted and 1000 is not; a number past the limit gives 0 and is not clamped to
    // the limit.
    QTest::newRow("largest") << QByteArray("999,99") << 99999;
    QTest::newRow("too large") << QByteArray("1000") << 0;
    // The whole part "-0" has no sign once it is an integer, so the minus must be taken from the
    // text itself. Otherwise this row would give 50.
    QTest::newRow("negative below one") << QByteArray("-0,50") << -50;
    QTest::newRow("negative") << QByteArray("-1,50") << -150;
    QTest::newRow("empty") << QByteArray("") << 0;
    // A tenths place that is no digit counts as 0, yet the hundredths after it are still read:
    // 1200 + 0 + 5 = 1205.
    QTest::newRow("tenths not a digit") << QByteArray("12,x5") << 1205;
    // With both marks present the comma is the decimal mark, and the whole part stops at the
    // point: 1 * 100 + 3 * 10 = 130.
    QTest::newRow("comma before point") << QByteArray("1.2,3") << 130;
    QTest::newRow("leading blank") << QByteArray("  7") << 700;
    QTest::newRow("tenths") << QByteArray("12,3") << 1230;
}

void TestHelpers::parsePoints()
{
    QFETCH(QByteArray, text);
    QFETCH(int, points);
    // Both entry points, the one for bytes and the one for QString, have to agree on each row.
    QCOMPARE(::parsePoints(text.constData()), points);
    QCOMPARE(::pointsFromText(QString::fromLatin1(text)), points);
}

void TestHelpers::tooManyPointsAreLogged()
{
    // ignoreMessage also makes the message compulsory: Qt Test fails the slot if this exact text
    // is never logged. It must be announced before the call that logs it.
    QTest::ignoreMessage(QtDebugMsg, "invalid Punkte: 1000 -> 1000");
    QCOMPARE(::parsePoints("1000"), 0);
    // The cast picks the const char* overload, which a bare nullptr would leave open. A null text
    // counts as no points.
    QCOMPARE(::pointsFromText(static_cast<const char*>(nullptr)), 0);
}

void TestHelpers::formatPoints_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << 1234 << "12,34";
    QTest::newRow("hundredths") << 5 << "0,05";
    // -50 / 100 is 0 in integer division and loses the sign, so the minus has to be written
    // separately for values between -99 and -1.
    QTest::newRow("negative below one") << -50 << "-0,50";
    QTest::newRow("tiny negative") << -5 << "-0,05";
    QTest::newRow("negative") << -150 << "-1,50";
    QTest::newRow("zero") << 0 << "0,00";
    // The result holds at most eight characters: "1234567,89" loses its last two and ends in the
    // mark.
    QTest::newRow("cut to eight") << 123456789 << "1234567,";
}

void TestHelpers::formatPoints()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    QCOMPARE(QString::fromLatin1(::formatPoints(value)), text);
}

void TestHelpers::formatPointsFollowsStoredMark()
{
    JorvDB db;
    QVERIFY(db.open(tempFilePath("props.ldb"), false));
    JorvProps::setDB(&db);
    // The mark is stored through JorvProps, so a database must be set before this call.
    QVERIFY(JorvProps::setDezimalSeparation('.'));
    QCOMPARE(QString::fromLatin1(::formatPoints(1234)), QStringLiteral("12.34"));
    // An int argument is hundredths, while a double is points: 1234 and 12.34 give the same text.
    // Changing the type of an argument at a call therefore changes the number by a factor of 100.
    QCOMPARE(QString::fromLatin1(::formatPoints(12.345)), QStringLiteral("12.34")); // half to even
    // 0.125 is exact in binary, so it is a true tie: 12.5 hundredths go to the even 12, where
    // rounding half up would give 0.13.
    QCOMPARE(QString::fromLatin1(::formatPoints(0.125)), QStringLiteral("0.12"));
    // A mark passed as second argument wins over the stored one, here ';' over '.'.
    QCOMPARE(QString::fromLatin1(::formatPoints(-5, ';')), QStringLiteral("-0;05"));
    // The database is a local of this function, so JorvProps must let go of it before it is
    // destroyed. Without a database the mark is the comma again, as the next comparison expects.
    JorvProps::setDB(nullptr);
    QCOMPARE(QString::fromLatin1(::formatPoints(1234)), QStringLiteral("12,34"));
    QCOMPARE(QString::fromLatin1(::formatPoints(1234, '.')), QStringLiteral("12.34"));
}

void TestHelpers::markOfAHeldFile_data()
{
    QTest::addColumn<QString>("stored");  // the mark stored
    QTest::addColumn<bool>("held");       // another program holds the file when the points are written

    // Both marks are tried because the comma is also the default: the comma rows alone could not
    // tell a kept mark from a fallback.
    for (const char* mark : {".", ","}) {
        QTest::addRow("%s, free", mark) << QString::fromLatin1(mark) << false;
        QTest::addRow("%s, held", mark) << QString::fromLatin1(mark) << true;
    }
}

// Points written while another program holds the file keep the mark the
// file gave, never turn to the default, and nothing is taken from a read
// the file refused outside a read.
void TestHelpers::markOfAHeldFile()
{
    QFETCH(QString, stored);
    QFETCH(bool, held);

    JorvDB db;
    QVERIFY(db.open(tempFilePath("held.ldb"), false));
    JorvProps::setDB(&db);
    QVERIFY(JorvProps::setDezimalSeparation(stored.at(0).toLatin1()));
    const QString expected = QStringLiteral("12") + stored + QStringLiteral("34");
    // The mark has to be read once while the file is free; the comparisons during the hold rely on
    // that earlier read.
    QCOMPARE(QString::fromLatin1(::formatPoints(1234)), expected);
    // Started after the first number has been written, since the log is to cover the time of the
    // hold.
    DebugLog log;
    {
        // The holder lives in a block of its own and is created only for the held rows. Leaving
        // the block destroys it, so the hold is over before the log is examined and the database
        // is let go.
        std::unique_ptr<LockHolder> other;
        if (held) {
            other = std::make_unique<LockHolder>(db.fileName, LockHolder::Exclusive);
            // Without this check a holder that failed to lock the file would let the held rows
            // pass as if they were free ones.
            QVERIFY(other->took());
        }
        QCOMPARE(QString::fromLatin1(::formatPoints(1234)), expected);
        QCOMPARE(decimalMark(), stored.at(0).toLatin1());
    }
    // The mark alone would not show that the file was asked and refused, so the warnings are
    // searched too. They are joined into the failure message to show which reads were refused.
    const QStringList unread = log.lines(QtWarningMsg).filter(QStringLiteral("not read outside a read"));
    QVERIFY2(unread.isEmpty(), qPrintable(unread.join(QLatin1Char('\n'))));
    JorvProps::setDB(nullptr);
}

void TestHelpers::holdLoggedOnce_data()
{
    QTest::addColumn<int>("numbers");   // written during each hold
    QTest::newRow("one number") << 1;
    // 1001 numbers run from 0 to 1000, that is from 0.00 to 10.00, so the whole part changes and
    // reaches two digits.
    QTest::newRow("a repaint of a results list") << 1001;
}

// Numbers written while another program holds the file (a list repainted)
// keep the file's mark, and the log says once that the file is held, not
// once per number; the next hold is told again, once.
void TestHelpers::holdLoggedOnce()
{
    QFETCH(int, numbers);
    JorvDB db;
    QVERIFY(db.open(tempFilePath("logged.ldb"), false));
    JorvProps::setDB(&db);
    QVERIFY(JorvProps::setDezimalSeparation('.'));
    // Reads the stored mark while the file is free, so that there is a mark to keep when the first
    // hold begins.
    QCOMPARE(QString::fromLatin1(::formatPoints(1234)), QStringLiteral("12.34"));
    const QString held = QStringLiteral("held by another connection: ") + db.fileName;
    DebugLog log;
    // Two holds are needed: one shows that the message is not repeated within a hold, the second
    // that it comes back for a new one.
    for (int hold = 1; hold <= 2; ++hold) {
        {
            // Declared inside the inner block so that the lock ends with it; the number written
            // after the block needs the file free again.
            LockHolder other(db.fileName, LockHolder::Exclusive);
            QVERIFY(other.took());
            int afterFirst = 0;
            for (int n = 0; n < numbers; ++n) {
                // The expected text is built without the helper: n = 207 gives "2" and "07",
                // joined as "2.07". The padding to two digits matters for remainders below ten.
                const QString expected = QStringLiteral("%1.%2").arg(n / 100).arg(n % 100, 2, 10, QLatin1Char('0'));
                QCOMPARE(QString::fromLatin1(::formatPoints(n)), expected);
                if (n == 0)
                    afterFirst = log.lines().size();
            }
            // Nothing is logged per number.
            QCOMPARE(log.lines().size(), afterFirst);
        }
        // Free again: the next number is read from the file.
        QCOMPARE(QString::fromLatin1(::formatPoints(5)), QStringLiteral("0.05"));
        // The log spans both holds, so its count of hold messages is cumulative: 1 after the first
        // round, 2 after the second.
        QCOMPARE(log.lines().filter(held).size(), hold);
    }
    JorvProps::setDB(nullptr);
}

void TestHelpers::markOfTheFileInForce_data()
{
    QTest::addColumn<QString>("change");   // made while the file is free, after points were written
    QTest::addColumn<QString>("expected"); // the mark while another program then holds the file

    QTest::newRow("the program stores another mark") << "stored" << ".";
    QTest::newRow("another file opened") << "other file" << ",";
    // Here the JorvDB object, and so its address, stays the same while the file behind it changes.
    // A kept mark tied to the object alone would still be '.' and fail this row.
    QTest::newRow("another file opened on the same connection") << "reopened" << ",";
}

// The mark kept for a held file is the mark of the file in force: one this
// program stored replaces the one read before, and the mark of a file open
// before is none of another file's (a file that stores none writes ",").
void TestHelpers::markOfTheFileInForce()
{
    QFETCH(QString, change);
    QFETCH(QString, expected);

    JorvDB db;
    QVERIFY(db.open(tempFilePath("first.ldb"), false));
    JorvProps::setDB(&db);
    // The first mark is chosen to differ from the expected one in each row: ',' before '.' is
    // stored, and '.' before a file that falls back to ','. A stale mark therefore shows up as a
    // wrong text.
    const char first = change == QLatin1String("stored") ? ',' : '.';
    QVERIFY(JorvProps::setDezimalSeparation(first));
    // Asking for the mark here makes sure that the first file's mark has been read and could be
    // kept by mistake.
    QCOMPARE(decimalMark(), first);

    // Declared outside the branch because JorvProps still uses it, through inForce, after the
    // branch has ended.
    JorvDB other;
    JorvDB* inForce = &db;
    if (change == QLatin1String("stored")) {
        QVERIFY(JorvProps::setDezimalSeparation('.'));
    } else if (change == QLatin1String("other file")) {
        QVERIFY(other.open(tempFilePath("second.ldb"), false));
        JorvProps::setDB(&other);
        inForce = &other;
    } else {
        db.close();
        QVERIFY(db.open(tempFilePath("second.ldb"), false));
        JorvProps::setDB(&db);
    }
    {
        // The file now in force is locked, not the first one. No points are written between the
        // change and the hold, so the mark cannot come from an ordinary formatPoints call in
        // between.
        LockHolder holder(inForce->fileName, LockHolder::Exclusive);
        QVERIFY(holder.took());
        QCOMPARE(QString::fromLatin1(::formatPoints(1234)), QStringLiteral("12") + expected + QStringLiteral("34"));
    }
    JorvProps::setDB(nullptr);
}

// Zero and negative times give an empty text, not "0:00". Minutes are not carried into hours: 3725
// = 62 * 60 + 5 is written "62:05".
void TestHelpers::formatTime_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0 << "";
    QTest::newRow("negative") << -3 << "";
    QTest::newRow("seconds") << 59 << "0:59";
    QTest::newRow("past an hour") << 3725 << "62:05";
}

void TestHelpers::formatTime()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(QString::fromLatin1(::formatTime(seconds)), text);
}

// Codes outside the known range become 0 when read and '0' when written, so a bad code never
// reaches the caller as a number of its own. Digits 1 to 7 are the range for ak: '7' is kept, '8'
// and "9" are not. For the sex, upper and lower case are read alike, 0 stands for unrecognised
// input, and an unknown number is written as '?'.
void TestHelpers::codes()
{
    QCOMPARE(akFromChar('7'), 7);
    QCOMPARE(akFromChar('8'), 0);
    QCOMPARE(disziFromChar('0'), 0);
    QCOMPARE(disziFromText(QStringLiteral("6")), 6);
    QCOMPARE(akFromText(QStringLiteral("9")), 0);
    QCOMPARE(akFromText(QStringLiteral("x")), 0);
    QCOMPARE(akToChar(3), '3');
    QCOMPARE(disziToChar(8), '0');
    QCOMPARE(sexFromChar('W'), 2);
    QCOMPARE(sexFromChar('m'), 1);
    QCOMPARE(sexFromChar('x'), 0);
    QCOMPARE(sexToChar(1), 'm');
    QCOMPARE(sexToChar(2), 'w');
    QCOMPARE(sexToChar(3), '?');
}

void TestHelpers::sexFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("sex");
    // Leading blanks and case do not matter, and both German and English words are understood.
    QTest::newRow("leading blank") << " Weiblich" << 2;
    QTest::newRow("female") << "female" << 2;
    QTest::newRow("Mann") << "Mann" << 1;
    QTest::newRow("other") << "x" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestHelpers::sexFromText()
{
    QFETCH(QString, text);
    QFETCH(int, sex);
    QCOMPARE(::sexFromText(text), sex);
}

// The rows fit id = 24 * diszi + 8 * sex + ak: 3, 2, 5 gives 72 + 16 + 5 = 93, and the largest, 7,
// 2, 7, gives 168 + 16 + 7 = 191.
void TestHelpers::combinedID_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("diszi");
    QTest::addColumn<int>("sex");
    QTest::addColumn<int>("ak");
    QTest::addColumn<bool>("ok");
    QTest::newRow("valid") << 93 << 3 << 2 << 5 << true;
    QTest::newRow("discipline only") << 24 << 1 << 0 << 0 << false;
    // Sex has room for 0 to 2 only. A 3 carries over into the discipline: 48 + 24 + 4 = 76, which
    // is also the id of 3, 0, 4. The original parts cannot be recovered, and the split reports
    // false because the sex comes out as 0.
    QTest::newRow("mixed gender lost") << makeCombinedID(2, 3, 4) << 3 << 0 << 4 << false;
    QTest::newRow("largest") << 191 << 7 << 2 << 7 << true;
}

void TestHelpers::combinedID()
{
    QFETCH(int, id);
    QFETCH(int, diszi);
    QFETCH(int, sex);
    QFETCH(int, ak);
    QFETCH(bool, ok);
    // Started at -1, which no row expects, so a part left unset is noticed. The parts are compared
    // even where the split returns false, since it fills them in that case too.
    int d = -1, s = -1, a = -1;
    QCOMPARE(splitCombinedID(d, s, a, id), ok);
    QCOMPARE(d, diszi);
    QCOMPARE(s, sex);
    QCOMPARE(a, ak);
    // Only an id that splits successfully is put together again and must give the same number.
    if (ok)
        QCOMPARE(makeCombinedID(d, s, a), id);
}

// The discipline is the thousands digit of the number, from 1 to 7; 8001 and negative numbers give
// 0. Letters after the digits are ignored, so "2105ca" still gives 2.
void TestHelpers::disziOfUebungNr_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("diszi");
    QTest::newRow("four") << "4123" << 4;
    QTest::newRow("too high") << "8001" << 0;
    QTest::newRow("negative") << "-3000" << 0;
    QTest::newRow("with letters") << "2105ca" << 2;
}

void TestHelpers::disziOfUebungNr()
{
    QFETCH(QString, number);
    QFETCH(int, diszi);
    QCOMPARE(::disziOfUebungNr(number), diszi);
    QCOMPARE(::disziOfUebungNr(number.toLatin1().constData()), diszi);
}

void TestHelpers::dateFromText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QDate>("date");
    const QDate may17(2024, 5, 17);
    QTest::newRow("dots") << QByteArray("17.5.2024") << may17;
    QTest::newRow("slashes") << QByteArray("17/5/2024") << may17;
    QTest::newRow("iso") << QByteArray("2024-05-17") << may17;
    QTest::newRow("digits") << QByteArray("20240517") << may17;
    // A two-digit year is taken as it stands: "24" is the year 24, not 2024. Callers that want a
    // century have to add it themselves.
    QTest::newRow("two-digit year") << QByteArray("1.2.24") << QDate(24, 2, 1);
    QTest::newRow("bad month") << QByteArray("2024.13.1") << QDate();
    // Three numbers are required; a missing year is not filled in from the current date.
    QTest::newRow("two numbers") << QByteArray("17.5") << QDate();
}

void TestHelpers::dateFromText()
{
    QFETCH(QByteArray, text);
    QFETCH(QDate, date);
    QCOMPARE(::dateFromText(text.constData()), date);
    QCOMPARE(::dateFromText(nullptr), QDate());
}

// A date is stored as the seconds of its noon: 2 January 1970 is 86400 + 43200 = 129600. Because
// of the half day no valid date is ever 0 seconds, which leaves 0 free to mean "no date".
void TestHelpers::dateSeconds_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<qint64>("seconds");
    QTest::newRow("second day") << QDate(1970, 1, 2) << qint64(129600);
    QTest::newRow("epoch day at noon") << QDate(1970, 1, 1) << qint64(43200);
    QTest::newRow("invalid") << QDate() << qint64(0);
    // A day before 1970 is negative, here -43200. Going back to a date must round down to the day;
    // cutting toward zero would give 1 January 1970.
    QTest::newRow("before epoch") << QDate(1969, 12, 31) << qint64(-86400 + 43200);
    QTest::newRow("2024") << QDate(2024, 5, 17) << qint64(19860) * 86400 + 43200;
}

void TestHelpers::dateSeconds()
{
    QFETCH(QDate, date);
    QFETCH(qint64, seconds);
    QCOMPARE(dateToSeconds(date), seconds);
    // Only the invalid date has 0 seconds, and 0 must turn back into an invalid date, not into 1
    // January 1970.
    if (seconds != 0)
        QCOMPARE(secondsToDate(seconds), date);
    else
        QCOMPARE(secondsToDate(0), QDate());
}

// A column may hold seconds or, for births, just a year. The flag says whether a small number may
// be read as a year: 1994 is then 1 January 1994, otherwise no date at all.
void TestHelpers::storedDate_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("bareYear");
    QTest::addColumn<QDate>("date");
    QTest::newRow("NULL") << QString() << true << QDate();
    QTest::newRow("zero") << QStringLiteral("0") << true << QDate();
    QTest::newRow("bare year of a birth") << QStringLiteral("1994") << true << QDate(1994, 1, 1);
    QTest::newRow("bare year elsewhere") << QStringLiteral("1994") << false << QDate();
    // From 3000 on a number is seconds again: 3000 is 50 minutes into 1 January 1970.
    QTest::newRow("first day past the bare years") << QStringLiteral("3000") << false << QDate(1970, 1, 1);
    // Beyond the 32 bits of older readers, which made 1900 a day of 2036.
    QTest::newRow("1900") << QStringLiteral("-2208945600") << true << QDate(1900, 1, 1);
    QTest::newRow("2100") << QString::number(dateToSeconds(QDate(2100, 12, 31))) << false << QDate(2100, 12, 31);
}

void TestHelpers::storedDate()
{
    QFETCH(QString, column);
    QFETCH(bool, bareYear);
    QFETCH(QDate, date);
    QCOMPARE(::storedDate(column, bareYear), date);
    QCOMPARE(::storedDate(column, bareYear).isNull(), date.isNull());
}

void TestHelpers::dateTexts_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("dateTime");
    QTest::addColumn<QString>("longDate");
    // The same texts whatever the language; days and months below ten with
    // their nought, hours in 24.
    for (const QString& locale : userLocales()) {
        // The row names are built with %s, which needs a char pointer. It points into this array,
        // so the array has to live as long as the loop body uses it.
        const QByteArray latin1 = locale.toLatin1();
        const char* name = latin1.constData();
        QTest::addRow("%s: afternoon", name) << locale << QDateTime(QDate(2024, 3, 5), QTime(14, 30)) << "05.03.2024"
                                             << "05.03.2024 14:30" << "Dienstag, 5. März 2024";
        // The 59 seconds are dropped, not rounded up to 09:06.
        QTest::addRow("%s: morning", name) << locale << QDateTime(QDate(2027, 1, 16), QTime(9, 5, 59)) << "16.01.2027"
                                           << "16.01.2027 09:05" << "Samstag, 16. Januar 2027";
        QTest::addRow("%s: midnight", name) << locale << QDateTime(QDate(2024, 12, 31), QTime(0, 0)) << "31.12.2024"
                                            << "31.12.2024 00:00" << "Dienstag, 31. Dezember 2024";
        QTest::addRow("%s: before midnight", name) << locale << QDateTime(QDate(2024, 5, 1), QTime(23, 59))
                                                   << "01.05.2024" << "01.05.2024 23:59" << "Mittwoch, 1. Mai 2024";
        QTest::addRow("%s: no date", name) << locale << QDateTime() << "" << "" << "";
    }
}

void TestHelpers::dateTexts()
{
    QFETCH(QString, locale);
    QFETCH(QDateTime, time);
    QFETCH(QString, date);
    QFETCH(QString, dateTime);
    QFETCH(QString, longDate);
    // Has to be set before the texts are made and stay alive until the last comparison, since the
    // point of the rows is that the default locale has no influence.
    const DefaultLocaleScope language(locale);
    QCOMPARE(dateText(time.date()), date);
    QCOMPARE(dateTimeText(time), dateTime);
    QCOMPARE(longDateText(time.date()), longDate);
}

void TestHelpers::tmRoundTrip()
{
    QCOMPARE(dateTextToSeconds("17.5.2024"), qint64(19860) * 86400 + 43200);
    QCOMPARE(dateTextToSeconds(QStringLiteral("1.3.2024")), qint64(19783) * 86400 + 43200);
    // A day that does not exist gives 0, the value for no date, and does not roll over into March.
    QCOMPARE(dateTextToSeconds("31.2.2024"), qint64(0));
    // 19783 days after the epoch is 1 March 2024; noon plus 61 seconds is 12:01:01.
    const JorvTm* tm = secondsToTm(qint64(19783) * 86400 + 43200 + 61);
    // Years count from 1900 and months from 0, as in the C struct tm, so 124 and 2 mean March
    // 2024. The day of the year is expected counted from 1: 31 + 29 + 1 = 61.
    QCOMPARE(tm->tm_year, 124);
    QCOMPARE(tm->tm_mon, 2);
    QCOMPARE(tm->tm_mday, 1);
    QCOMPARE(tm->tm_hour, 12);
    QCOMPARE(tm->tm_min, 1);
    QCOMPARE(tm->tm_sec, 1);
    QCOMPARE(tm->tm_yday, 61);
}

void TestHelpers::ensureSuffix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("result");
    QTest::newRow("added") << "liste" << "liste.ldb";
    QTest::newRow("case-insensitive") << "liste.LDB" << "liste.LDB";
    QTest::newRow("only after last dot") << "liste.ldb.bak" << "liste.ldb.bak.ldb";
    // A name without a dot that equals the suffix is left alone and does not become "ldb.ldb".
    QTest::newRow("name equal to suffix") << "ldb" << "ldb";
}

// The helper changes its argument in place, so the name itself is compared afterwards.
void TestHelpers::ensureSuffix()
{
    QFETCH(QString, name);
    QFETCH(QString, result);
    ::ensureSuffix(name, QStringLiteral("ldb"));
    QCOMPARE(name, result);
}

// Four characters are exchanged one for one: the double quote for an apostrophe, backslash for
// slash, ampersand for plus, semicolon for comma. The length stays the same, which is what lets
// the char* form work in place. Apostrophes are left as they are; doubling them is the task of
// sqlQuoted.
void TestHelpers::sqlSafe()
{
    QCOMPARE(::sqlSafe(QStringLiteral("a\"b\\c&d;e'f")), QStringLiteral("a'b/c+d,e'f"));
    char text[] = "a\"b\\c&d;e'f";
    ::sqlSafe(text);
    QCOMPARE(QByteArray(text), QByteArray("a'b/c+d,e'f"));
    ::sqlSafe(static_cast<char*>(nullptr));
    // Applying the replacement twice must change nothing more, so text that has already passed
    // through it may pass again.
    QCOMPARE(::sqlSafe(::sqlSafe(QStringLiteral("x;\"y"))), ::sqlSafe(QStringLiteral("x;\"y")));
    QCOMPARE(sqlSafeFromText("M\xc3\xbcller & Co"), QStringLiteral("Müller + Co"));
    QCOMPARE(sqlQuoted(QStringLiteral("O'Neil")), QStringLiteral("O''Neil"));
}

void TestHelpers::intFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("number") << "42" << 42;
    QTest::newRow("blanks, sign, unit") << " -7kg" << -7;
    QTest::newRow("letter beyond ASCII after") << QStringLiteral("12ä") << 12;
    QTest::newRow("letter beyond ASCII before") << QStringLiteral("ä12") << 0;
    // These are full-width digits. Only ASCII digits count, although Unicode classes these as
    // digits too.
    QTest::newRow("other digits") << QStringLiteral("\uff11\uff12") << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("long text") << QStringLiteral("314") + QString(300, QLatin1Char('x')) << 314;
}

void TestHelpers::intFromText()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(::intFromText(text), value);
}

void TestHelpers::fromTextFallsBackToLatin1()
{
    // The literal is split before the "e" because a hex escape takes in as many hex digits as
    // follow, and "e" is one. The two bytes are not valid UTF-8, so the whole text is read as
    // Latin-1.
    QCOMPARE(fromText("Gr\xfc\xdf" "e"), QStringLiteral("Grüße"));
    QCOMPARE(fromText("Gr\xc3\xbc\xc3\x9f" "e"), QStringLiteral("Grüße"));
    QCOMPARE(fromText("abcdef", 3), QStringLiteral("abc"));
    QVERIFY(fromText(nullptr).isNull());
    // an incomplete UTF-8 sequence at the end counts as not UTF-8
    QCOMPARE(fromText("ab\xc3"), QString::fromLatin1("ab\xc3"));
}

void TestHelpers::fromTextOfAscii_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole") << QByteArray("Starter 12") << -1 << "Starter 12";
    QTest::newRow("cut") << QByteArray("Starter 12") << 7 << "Starter";
    // The size is given to QByteArray so that the bytes after the NUL are really there; a length
    // of 5 must still stop at the NUL.
    QTest::newRow("stops at NUL") << QByteArray("ab\0cd", 5) << 5 << "ab";
    QTest::newRow("empty") << QByteArray("") << -1 << "";
    QTest::newRow("ASCII before UTF-8") << QByteArray("abc\xc3\xa4") << -1 << "abcä";
    // Only the first three bytes may be looked at; the fourth, which is not UTF-8, lies beyond the
    // given length.
    QTest::newRow("ASCII part of Latin-1") << QByteArray("abc\xe4") << 3 << "abc";
}

void TestHelpers::fromTextOfAscii()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, length);
    QFETCH(QString, expected);
    const QString text = fromText(bytes.constData(), length);
    QCOMPARE(text, expected);
    // QCOMPARE treats a null and an empty QString as equal, so this has to be asked separately. A
    // null result is kept for a null pointer.
    QVERIFY(!text.isNull());
}

void TestHelpers::intFromTextReadsAsAtoi_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("number") << "640111";
    QTest::newRow("empty") << "";
    QTest::newRow("leading blanks and sign") << " \t\n-17x";
    QTest::newRow("plus") << "+42";
    QTest::newRow("code") << "1001a";
    QTest::newRow("no number") << "abc";
    QTest::newRow("umlaut first") << "ü12";
    QTest::newRow("umlaut after") << "12ü3";
    QTest::newRow("sign alone") << "-";
    QTest::newRow("beyond int") << "99999999999";
    QTest::newRow("below int") << "-99999999999";
    QTest::newRow("beyond long") << "123456789012345678901234567890";
    QTest::newRow("below long") << "-9223372036854775809";
    QTest::newRow("long minimum") << "-9223372036854775808";
    // Only the first 255 bytes count: 250 blanks leave room for five digits, so the number read is
    // 12345.
    QTest::newRow("digits beyond 255 bytes") << QString(250, QLatin1Char(' ')) + QStringLiteral("12345678");
    // The digit is byte 256 and is no longer seen, so the result is 0.
    QTest::newRow("blanks beyond 255 bytes") << QString(255, QLatin1Char(' ')) + QStringLiteral("7");
}

void TestHelpers::intFromTextReadsAsAtoi()
{
    QFETCH(QString, text);
    // The expected value comes from the C library and not from the table, so new rows need only a
    // text. The cut is made in UTF-8 bytes, where an umlaut takes two.
    QCOMPARE(::intFromText(text), atoi(text.toUtf8().left(255).constData()));
    // strtoll clamps to the limits of the 64-bit range, so the rows beyond them expect the largest
    // or smallest value.
    QCOMPARE(::int64FromText(text), qint64(strtoll(text.toUtf8().left(255).constData(), nullptr, 10)));
}

void TestHelpers::sqlLiterals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("literal");
    QTest::addColumn<QString>("safeLiteral");
    QTest::newRow("plain") << "Halle" << "'Halle'" << "'Halle'";
    QTest::newRow("empty") << "" << "''" << "''";
    QTest::newRow("column name") << "Name" << "'Name'" << "'Name'";
    QTest::newRow("apostrophes") << "O'Neil's" << "'O''Neil''s'" << "'O''Neil''s'";
    // The safe form first replaces, then doubles: each double quote becomes an apostrophe, and
    // that becomes two. In the other order the new apostrophes would stay single and end the
    // literal early.
    QTest::newRow("double quotes") << "\"x\"" << "'\"x\"'" << "'''x'''";
    QTest::newRow("statement") << "'); DROP TABLE t; --" << "'''); DROP TABLE t; --'" << "'''), DROP TABLE t, --'";
}

void TestHelpers::sqlLiterals()
{
    QFETCH(QString, text);
    QFETCH(QString, literal);
    QFETCH(QString, safeLiteral);
    QCOMPARE(sqlLiteral(text), literal);
    QCOMPARE(sqlSafeLiteral(text), safeLiteral);
}

void TestHelpers::storedTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("latin") << QStringLiteral("Müller; \"Sohn\"");
    QTest::newRow("below the surrogates") << QStringLiteral("\u4e2d\u6587 \ud7ff");
    // Built with an explicit size, since the literal would otherwise end at the NUL.
    QTest::newRow("NUL inside") << QString::fromUtf8("a\0b", 3);
    QTest::newRow("pair of surrogates") << QStringLiteral("Rad \U0001F6B2");
    QTest::newRow("lone surrogate") << QString(QChar(0xd800)) + QStringLiteral("x");
    QTest::newRow("byte order mark") << QString(QChar(0xfeff)) + QStringLiteral("x");
    QTest::newRow("non-characters") << QString(QChar(0xfffe)) + QChar(0xfdd0);
    QTest::newRow("empty") << QString(QLatin1String(""));
    QTest::newRow("null") << QString();
}

// A text as it comes back once stored: SQL-safe, through UTF-8, never null.
void TestHelpers::storedTexts()
{
    QFETCH(QString, text);
    const QByteArray utf8 = ::sqlSafe(text).toUtf8();
    const QString stored = storedText(text);
    // The expected text takes the long way through UTF-8 using Qt itself, so the rows with lone
    // surrogates or a byte order mark need not state what becomes of them. The size is passed so
    // that a NUL does not cut the text.
    QCOMPARE(stored, QString::fromUtf8(utf8.constData(), utf8.size()));
    QVERIFY(!stored.isNull());
}

// A name set apart for the program's sentences: between a first-strong
// isolate, its own isolates balanced, a line break a blank, cut as a box
// shows a name; escaped for rich text.
void TestHelpers::isolatedNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("isolated");  // FSI and PDI written as [ and ]
    QTest::newRow("plain") << "RV Halle" << "[RV Halle]";
    QTest::newRow("empty") << "" << "[]";
    QTest::newRow("an override stays inside") << "RV \u202EHalle" << "[RV \u202EHalle]";
    QTest::newRow("an isolate of its own kept") << "a\u2067b]c" << "[a\u2067b]c]";
    QTest::newRow("an isolate it closes without opening left out") << "a]\u202Eb" << "[a\u202Eb]";
    // Two isolates are left open, so two closing marks are added before the outer one, three in
    // all.
    QTest::newRow("isolates it leaves open closed") << "\u2066a\u2067b" << "[\u2066a\u2067b]]]";
    // Each break character becomes a blank of its own, so the carriage return and the paragraph
    // separator together give two.
    QTest::newRow("line breaks become blanks") << "RV\nHalle\r\u2029x" << "[RV Halle  x]";
    QTest::newRow("markup") << "RV <b> & Co" << "[RV <b> & Co]";
    // 256 characters are kept and an ellipsis is added, all inside the outer pair.
    QTest::newRow("cut as a box shows it") << QString(300, QLatin1Char('x'))
                                           << "[" + QString(256, QLatin1Char('x')) + QChar(0x2026) + "]";
}

void TestHelpers::isolatedNames()
{
    QFETCH(QString, text);
    QFETCH(QString, isolated);
    // Brackets stand in for the invisible marks U+2068 and U+2069 to keep the table readable.
    // Input and expected text both pass through it, so a bracket in a row's input is a real mark
    // and not a plain bracket. The argument is taken by value because replace changes it.
    const auto marked = [](QString written) {
        return written.replace(QLatin1Char('['), QChar(0x2068)).replace(QLatin1Char(']'), QChar(0x2069));
    };
    QCOMPARE(::isolatedName(marked(text)), marked(isolated));
    QCOMPARE(::isolatedNameHtml(marked(text)), marked(isolated).toHtmlEscaped());
}

// The size is that of the buffer in bytes, terminator included. For "Müller" a size of 3 leaves
// two bytes, M and half of the umlaut, so only M stays; a size of 4 holds the whole umlaut.
void TestHelpers::cutsKeepWholeCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("expected");
    QTest::newRow("cut inside umlaut") << "Müller" << 3 << "M";
    QTest::newRow("cut after umlaut") << "Müller" << 4 << "Mü";
    QTest::newRow("fits") << "Müller" << 20 << "Müller";
    QTest::newRow("inside three-byte char") << "a€b" << 4 << "a";
    QTest::newRow("after three-byte char") << "a€b" << 5 << "a€";
    QTest::newRow("size one") << "abc" << 1 << "";
}

void TestHelpers::cutsKeepWholeCharacters()
{
    QFETCH(QString, text);
    QFETCH(int, size);
    QFETCH(QString, expected);
    // Filled with 'x' so that a missing terminator is noticed: QByteArray keeps a NUL just past
    // its data, the length would then equal the size, and the last check would fail.
    QByteArray buffer(size, 'x');
    toCharBuffer(buffer.data(), text, size);
    QCOMPARE(fromText(buffer.constData()), expected);
    QVERIFY(int(qstrlen(buffer.constData())) < size);
}

void TestHelpers::similarity_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("similar");
    QTest::addColumn<double>("percent");
    QTest::newRow("case") << "Halle" << "halle" << true << 100.0;
    QTest::newRow("both empty") << "" << "" << true << 100.0;
    QTest::newRow("first empty") << "" << "x" << false << 0.0;
    // An empty text is similar only to another empty one; against anything else the share is 0,
    // whichever side it is on.
    QTest::newRow("second empty") << "x" << "" << false << 0.0;
    // "abcd" padded: "  abcd  " has 6 trigrams; "  abxd  " shares "  a", " ab" and "d  "
    QTest::newRow("partial") << "abcd" << "abxd" << false << 50.0;
}

void TestHelpers::similarity()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, similar);
    QFETCH(double, percent);
    // -1 is no possible share, so the comparison shows whether the helper wrote the percentage,
    // even where the answer is false.
    double p = -1;
    // 75 is the share needed and 3 the length of the pieces compared. The partial row shares 3 of
    // 6 pieces, 50 percent, and so falls short.
    QCOMPARE(isSimilar(a, b, 75, 3, Qt::CaseInsensitive, &p), similar);
    QCOMPARE(p, percent);
}

void TestHelpers::mostSimilarKeepsFirstOfTies()
{
    const QStringList list{QStringLiteral("Berlin"), QStringLiteral("Hamburg"), QStringLiteral("berlin")};
    // The percentage goes in as the bar to be beaten and comes out as the share found, so it has
    // to be set before each call.
    double percent = 0;
    QCOMPARE(findMostSimilar(list, QStringLiteral("Berlin"), &percent), 0);
    QCOMPARE(percent, 100.0);
    // The bar must be exceeded, not just met: even an exact match does not beat 100. The answer is
    // then -1 and the percentage is set back to 0.
    percent = 100;
    QCOMPARE(findMostSimilar(list, QStringLiteral("Berlin"), &percent), -1);
    QCOMPARE(percent, 0.0);
}

void TestHelpers::base64Compression()
{
    const QByteArray data = QByteArray("Kunstradsport ").repeated(50);
    QCOMPARE(uncompressFromBase64(compressToBase64(data)), data);
    QVERIFY(uncompressFromBase64(QString()).isEmpty());
    // A text that cannot be unpacked gives an empty array, the same as no text, so callers cannot
    // tell the two apart by the result.
    QVERIFY(uncompressFromBase64(QStringLiteral("bm90IGNvbXByZXNzZWQ=")).isEmpty());
}

void TestHelpers::showMessageGoesThroughPromptHandler()
{
    // Has to exist before the message is shown, so that the prompt is recorded rather than put on
    // the screen to wait for an answer.
    PromptRecorder recorder;
    showMessage(QStringLiteral("Hallo"), 2);
    QCOMPARE(recorder.prompts.size(), 1);
    QCOMPARE(recorder.prompts.first().title, QStringLiteral("Kavo - Qt"));
    QCOMPARE(recorder.prompts.first().text, QStringLiteral("Hallo"));
    QCOMPARE(recorder.prompts.first().icon, 2);
    QCOMPARE(recorder.prompts.first().buttons, int(QMessageBox::Ok));
}

JORV_TEST_MAIN(TestHelpers)

} // namespace tst_helpers
#include "tst_helpers.moc"
