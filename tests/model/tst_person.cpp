/*
 * Exercises the Person record: splitting and showing names, reading birth dates, deciding whether
 * two records are the same or similar, and merging one record into another. Many checks are
 * table-driven: a function ending in _data fills a table, and the function it is named after runs
 * once per row and fetches the columns by name and type. Records are built by makePerson(),
 * changed field by field where a check needs it, and then compared or merged, with values, result
 * and report text checked separately. The order in which names are shown is a setting shared by
 * the whole process, so cleanup() resets it. The last check passes a person with a licence to
 * UCIValidator and looks at the prompt recorded.
 */
#include "core/basetext.h"
#include "core/jorvdb.h"
#include "core/jorvprops.h"
#include "core/uciid.h"
#include "model/person.h"
#include "testsupport.h"

#include <QMessageBox>
#include <QtTest>
#include "testmain.h"

namespace tst_person {

namespace {

// Leaves birthDateParts as a new Person has it, since only the date is assigned; a test that needs
// another precision sets it afterwards, as mergeBirthDate() does. Without a third argument the
// date is null, which the comparisons treat as unknown.
Person makePerson(const QString& vorname, const QString& nachname, const QDate& birth = QDate())
{
    Person p;
    // The results of both setters are dropped, because the tables also need names that the setters
    // may answer with false, such as "-" or an empty text. The text is stored all the same.
    p.setVorname(vorname);
    p.setNachname(nachname);
    p.birthDate = birth;
    return p;
}

// A person with a licence, as the athlete record carries it.
struct LicensedPerson : Person
{
    // Starts without a number; the two refusals in checkAthlete() depend on that.
    UciId uciId;
};

} // namespace

// Qt Test runs the private slots in the order they are declared here. A slot ending in _data is
// not a test itself but is called before its partner to fill the table, so the two names must
// match exactly, and a new test must be declared here to run at all. Because the class stands in a
// source file, its moc output has to be included at the end.
class TestPerson : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void setName_data();
    void setName();
    void nameSetters();
    void displayName_data();
    void displayName();
    void displayNameFollowsNameFormat();
    void birthDate();
    void check_data();
    void check();
    void isSame_data();
    void isSame();
    void isSimilar_data();
    void isSimilar();
    void namesWithoutLetters_data();
    void namesWithoutLetters();
    void isEqual();
    void assignment();
    void mergeNeedsSimilarPerson();
    void mergeTexts();
    void mergeBirthDate_data();
    void mergeBirthDate();
    void mergeGender_data();
    void mergeGender();
    void mergeReportsInOrder();
    void mergeRefreshesNameKeys();
    void checkAthlete();
};

// Runs after each test function, and for a table after each row. displayName() writes the global,
// and a failed comparison leaves a test function at once, so resetting it at the end of that
// function would not be enough. Later checks, such as the one expecting "Hans Meier" in
// displayNameFollowsNameFormat(), need the order "first last".
void TestPerson::cleanup()
{
    lastNameFirst = false;
}

// Without a comma the first word becomes the first name and the rest the last name; with a comma
// the part before it is the last name. The result column is separate from the split: a name can be
// stored and still be answered with false.
void TestPerson::setName_data()
{
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<QString>("vorname");
    QTest::addColumn<QString>("nachname");
    QTest::addColumn<bool>("result");
    QTest::newRow("last, first") << QString::fromUtf8("Müller, Hans") << "Hans" << QString::fromUtf8("Müller") << true;
    QTest::newRow("first last") << QString::fromUtf8("Hans Müller") << "Hans" << QString::fromUtf8("Müller") << true;
    QTest::newRow("three words") << "Anna Maria Schmidt" << "Anna" << "Maria Schmidt" << true;
    // The comma decides before any blank does: "Anna Maria" stays one first name, whereas the same
    // words without a comma would be split after "Anna".
    QTest::newRow("comma, no blank") << "Schmidt,Anna Maria" << "Anna Maria" << "Schmidt" << true;
    // Blanks and tabs at the ends go, and inner runs shrink to one blank, so the last name reads
    // "Peter Meier" although three blanks stood between the two words.
    QTest::newRow("blanks") << "  Hans \t  Peter   Meier " << "Hans" << "Peter Meier" << true;
    QTest::newRow("single word") << "Hans" << "Hans" << "" << false;
    // Two letters are too few for a true result, as with "Li" in nameSetters(), but both names are
    // filled in nevertheless.
    QTest::newRow("short first name") << "Jo Meier" << "Jo" << "Meier" << false;
    QTest::newRow("empty") << "" << "" << "" << false;
}

void TestPerson::setName()
{
    QFETCH(QString, fullName);
    QFETCH(QString, vorname);
    QFETCH(QString, nachname);
    QFETCH(bool, result);
    Person p;
    QCOMPARE(p.setName(fullName), result);
    QCOMPARE(p.Vorname, vorname);
    QCOMPARE(p.Nachname, nachname);
}

// The length that decides the result is taken after trimming: " Xu" has three characters, but only
// two are left and the answer is false, while "  Ida " keeps three and passes. The town goes
// through the same folding of blanks, which its own check shows by the stored text.
void TestPerson::nameSetters()
{
    Person p;
    QVERIFY(!p.setVorname(QStringLiteral("Li")));
    QVERIFY(p.setVorname(QStringLiteral("  Ida ")));
    QCOMPARE(p.Vorname, QStringLiteral("Ida"));
    QVERIFY(!p.setNachname(QStringLiteral(" Xu")));
    p.setOrt(QStringLiteral("  Bad   Homburg "));
    QCOMPARE(p.Ort, QStringLiteral("Bad Homburg"));
}

// The separator stays when one of the two names is empty, which gives "Meier, " or " Meier" or ",
// Hans". It is dropped only when both are empty, so a person without a name is shown as an empty
// text in either order.
void TestPerson::displayName_data()
{
    QTest::addColumn<QString>("vorname");
    QTest::addColumn<QString>("nachname");
    QTest::addColumn<bool>("lastFirst");
    QTest::addColumn<QString>("shown");
    QTest::newRow("first last") << "Hans" << QString::fromUtf8("Müller") << false << QString::fromUtf8("Hans Müller");
    QTest::newRow("last, first") << "Hans" << QString::fromUtf8("Müller") << true << QString::fromUtf8("Müller, Hans");
    QTest::newRow("only last name, first") << "" << "Meier" << true << "Meier, ";
    QTest::newRow("only last name") << "" << "Meier" << false << " Meier";
    QTest::newRow("only first name") << "Hans" << "" << true << ", Hans";
    QTest::newRow("no name") << "" << "" << true << "";
    QTest::newRow("no name, first") << "" << "" << false << "";
}

// Checks two ways to the same text: the order given as an argument, and the call without one,
// which follows the global lastNameFirst. The argument is tried first, while the global still has
// its reset value, so for rows with true it must win over the global.
void TestPerson::displayName()
{
    QFETCH(QString, vorname);
    QFETCH(QString, nachname);
    QFETCH(bool, lastFirst);
    QFETCH(QString, shown);
    const Person p = makePerson(vorname, nachname);
    QCOMPARE(p.displayName(lastFirst), shown);
    lastNameFirst = lastFirst;
    QCOMPARE(p.displayName(), shown);
}

// One const person is shown three times around two changes of the setting. The text must therefore
// be put together on each call; a text kept in the person would still read "Hans Meier" after the
// first change.
void TestPerson::displayNameFollowsNameFormat()
{
    const Person p = makePerson(QStringLiteral("Hans"), QStringLiteral("Meier"));
    QCOMPARE(p.displayName(), QStringLiteral("Hans Meier"));
    JorvDB db;
    QVERIFY(db.open(tempFilePath(QStringLiteral("props.ldb")), false));
    JorvProps::setDB(&db);
    QVERIFY(JorvProps::setNameFormat(1));
    QCOMPARE(p.displayName(), QStringLiteral("Meier, Hans"));
    QVERIFY(JorvProps::setNameFormat(0));
    QCOMPARE(p.displayName(), QStringLiteral("Hans Meier"));
    // The database is a local object of this function, so JorvProps must let go of the pointer
    // before the function ends.
    JorvProps::setDB(nullptr);
}

// Walks one person through its states in order: no date, a date from text, another one replacing
// it, and a text that is no date. Each step starts from what the one before left behind, so the
// order of the lines matters.
void TestPerson::birthDate()
{
    Person p;
    // Without a birth date the age is -1 and not 0, because 0 is the age of somebody born in the
    // year asked for.
    QCOMPARE(p.age(QDate(2020, 6, 1)), -1);
    QCOMPARE(p.birthDateText(true), QString());
    p.setBirthDate(QStringLiteral("15.03.1990"));
    QCOMPARE(p.birthDate, QDate(1990, 3, 15));
    QCOMPARE(p.birthDateText(true), QStringLiteral("15.03.1990"));
    QCOMPARE(p.birthDateText(false), QStringLiteral("1990"));
    // The age is the difference of the years alone: 2020 - 1990 = 30, although on 1 January the
    // birthday in March is still to come and the age in full years would be 29.
    QCOMPARE(p.age(QDate(2020, 1, 1)), 30);
    QCOMPARE(p.age(), QDate::currentDate().year() - 1990);
    // Besides the dotted form the ISO form is read too; the day differs from the one before, so
    // that a date left unchanged would be noticed.
    p.setBirthDate(QStringLiteral("1990-03-16"));
    QCOMPARE(p.birthDate, QDate(1990, 3, 16));
    // A text that cannot be read as a date clears the old date; keeping 16 March 1990 would hide
    // that the input was not understood.
    p.setBirthDate(QStringLiteral("kein Datum"));
    QVERIFY(p.birthDate.isNull());
    // A date given as text is whole; clear() forgets the parts given.
    p.birthDateParts = DateParts::MonthAndYear;
    p.setBirthDate(QStringLiteral("15.03.1990"));
    QCOMPARE(p.birthDateParts, DateParts::Whole);
    p.birthDateParts = DateParts::Year;
    p.clear();
    QCOMPARE(p.birthDateParts, DateParts::Whole);
}

// Each row tells which bits check() must set: 0x01 for the first name, 0x02 for the birth date,
// 0x04 for the gender and 0x08 for the nation. The dates of the age limits are counted back from
// the current year, so the rows stay at the limits in whatever year they run.
void TestPerson::check_data()
{
    const int year = QDate::currentDate().year();
    QTest::addColumn<QString>("vorname");
    QTest::addColumn<QDate>("birth");
    QTest::addColumn<int>("gender");
    QTest::addColumn<QString>("nation");
    QTest::addColumn<int>("flags");
    QTest::newRow("complete") << "Hans" << QDate(1990, 5, 1) << 1 << "GER" << 0;
    QTest::newRow("born this year") << "Hans" << QDate(year, 1, 1) << 1 << "GER" << 0x02;
    // The limits go by year only. 31 December three years back passes even while the third
    // birthday is still ahead, and 1 January two years back in the next row fails although the
    // second birthday is already reached.
    QTest::newRow("three years") << "Hans" << QDate(year - 3, 12, 31) << 2 << "GER" << 0;
    QTest::newRow("two years") << "Hans" << QDate(year - 2, 1, 1) << 2 << "GER" << 0x02;
    QTest::newRow("100 years") << "Hans" << QDate(year - 100, 1, 1) << 1 << "GER" << 0;
    // Refused because the years differ by 101, although for almost the whole year such a person is
    // still 100 years old. The row before, with a difference of exactly 100, is accepted.
    QTest::newRow("101 years") << "Hans" << QDate(year - 101, 12, 31) << 1 << "GER" << 0x02;
    QTest::newRow("no birth date") << "Hans" << QDate() << 1 << "GER" << 0x02;
    QTest::newRow("two-letter nation") << "Hans" << QDate(1990, 5, 1) << 1 << "DE" << 0x08;
    QTest::newRow("no gender") << "Hans" << QDate(1990, 5, 1) << 0 << "GER" << 0x04;
    QTest::newRow("one-letter name") << "H" << QDate(1990, 5, 1) << 1 << "GER" << 0x01;
    // All four bits together: 0x01 + 0x02 + 0x04 + 0x08 = 0x0f. The gender 3 is refused just as 0
    // is, and a nation of four letters just as one of two.
    QTest::newRow("everything") << "" << QDate() << 3 << "GERM" << 0x0f;
}

// The last name is the same valid one in each row, so it adds nothing to the flags. The return
// value must be true exactly when no bit is set.
void TestPerson::check()
{
    QFETCH(QString, vorname);
    QFETCH(QDate, birth);
    QFETCH(int, gender);
    QFETCH(QString, nation);
    QFETCH(int, flags);
    Person p = makePerson(vorname, QStringLiteral("Meier"), birth);
    p.gender = gender;
    p.setNation(nation);
    // A bit that none of the rows expects is set beforehand. It has to be gone afterwards, which
    // shows that check() starts from zero and does not add to the flags of an earlier call.
    p.checkFlags = 0x80;
    QCOMPARE(p.check(), flags == 0);
    QCOMPARE(int(p.checkFlags), flags);
}

// The two answers part only where one date is missing: an unknown year is no contradiction, so the
// persons stay similar, but it is too little to call them the same. Of two known dates only the
// year counts, so 1 January and 4 July 1990 agree.
void TestPerson::isSame_data()
{
    QTest::addColumn<QDate>("ownBirth");
    QTest::addColumn<QDate>("otherBirth");
    QTest::addColumn<bool>("same");
    QTest::addColumn<bool>("similar");
    QTest::newRow("same year") << QDate(1990, 1, 1) << QDate(1990, 7, 4) << true << true;
    QTest::newRow("no dates") << QDate() << QDate() << true << true;
    QTest::newRow("one date missing") << QDate(1990, 1, 1) << QDate() << false << true;
    QTest::newRow("other years") << QDate(1990, 1, 1) << QDate(1991, 1, 1) << false << false;
}

// The names differ in case and in the hyphen, so they match only through their keys, and the dates
// alone decide the row. isSame() is asked in both directions because the answer must not depend on
// which record holds the missing date.
void TestPerson::isSame()
{
    QFETCH(QDate, ownBirth);
    QFETCH(QDate, otherBirth);
    QFETCH(bool, same);
    QFETCH(bool, similar);
    const Person a = makePerson(QStringLiteral("Hans-Peter"), QStringLiteral("Meier"), ownBirth);
    const Person b = makePerson(QStringLiteral("hanspeter"), QStringLiteral("meier"), otherBirth);
    QCOMPARE(a.isSame(b), same);
    QCOMPARE(b.isSame(a), same);
    QCOMPARE(a.isSimilar(b), similar);
}

// Names may be similar by being swapped, by one containing the other, by a missing part or by a
// close spelling. Years that contradict each other rule it out, as the row with 1990 against 1991
// shows.
void TestPerson::isSimilar_data()
{
    QTest::addColumn<QString>("ownFirst");
    QTest::addColumn<QString>("ownLast");
    QTest::addColumn<QDate>("ownBirth");
    QTest::addColumn<QString>("otherFirst");
    QTest::addColumn<QString>("otherLast");
    QTest::addColumn<QDate>("otherBirth");
    QTest::addColumn<bool>("similar");
    const QDate y1990(1990, 2, 2);
    QTest::newRow("swapped") << "Anna" << "Schmidt" << y1990 << "Schmidt" << "Anna" << QDate(1990, 9, 9) << true;
    QTest::newRow("swapped, one date") << "Anna" << "Schmidt" << QDate() << "Schmidt" << "Anna" << y1990 << true;
    QTest::newRow("swapped, other year") << "Anna" << "Schmidt" << y1990 << "Schmidt" << "Anna" << QDate(1991, 1, 1) << false;
    // The containment runs in opposite directions here: "anna maria" of the other contains the own
    // "Anna", while the own "Schmidt-Berg" contains the other's "schmidt".
    QTest::newRow("contained names") << "Anna" << "Schmidt-Berg" << y1990 << "anna maria" << "schmidt" << y1990 << true;
    QTest::newRow("missing first name") << "" << "Schmidt" << y1990 << "Anna" << "Schmidt" << y1990 << true;
    // Neither "Katharina" nor "Katarina" contains the other, so this match has to come from the
    // closeness of the spelling.
    QTest::newRow("misspelt") << "Katharina" << "Schneider" << y1990 << "Katarina" << "Schneider" << y1990 << true;
    QTest::newRow("other person") << "Anna" << "Schmidt" << y1990 << "Karl" << "Huber" << y1990 << false;
    // A name of only dots and hyphens has an empty key, which is in no key.
    QTest::newRow("names without letters") << "-" << "." << y1990 << "Anna" << "Schmidt" << y1990 << false;
    QTest::newRow("names without letters, other way") << "Anna" << "Schmidt" << y1990 << "-" << "." << y1990 << false;
    // Unlike the empty first name further up, which is passed over as missing, "--" is a name that
    // was given. The equal last name and year do not make up for it.
    QTest::newRow("first name without letters") << "--" << "Schmidt" << y1990 << "Anna" << "Schmidt" << y1990 << false;
}

// Names whose keys hold nothing (only blanks, digits and punctuation): the
// same person only as one of the same name texts (case and runs of blanks
// aside, as the keys are made), similar to none but the same, whatever
// trigrams their shown names share.
void TestPerson::namesWithoutLetters_data()
{
    QTest::addColumn<QString>("ownFirst");
    QTest::addColumn<QString>("ownLast");
    QTest::addColumn<QString>("otherFirst");
    QTest::addColumn<QString>("otherLast");
    QTest::addColumn<bool>("same");
    QTest::newRow("dots and hyphens, other texts") << "-" << "-" << "." << "--" << false;
    // The first names differ only in the length of the run of blanks, which is folded to one
    // before the texts are compared.
    QTest::newRow("dots and hyphens, the same texts") << "- -" << "." << "-  -" << "." << true;
    QTest::newRow("digits, one apart") << "1" << "1234567890123" << "1" << "1234567890124" << false;
    QTest::newRow("digits, the same") << "1" << "1234567890123" << "1" << "1234567890123" << true;
    // Swapped names count as similar for persons with letters in their names, but not here: "1"
    // and "2" are compared each in its own place.
    QTest::newRow("digits, names swapped") << "1" << "2" << "2" << "1" << false;
    QTest::newRow("digits against letters") << "1" << "1234567890123" << "Anna" << "1234567890123" << false;
    QTest::newRow("letters against digits") << "Anna" << "1234567890123" << "1" << "1234567890123" << false;
    // The first literal is a single backslash. Backslash and slash count as the same sign, and so
    // do semicolon and comma; the next row swaps the comma for a dot and is no match.
    QTest::newRow("signs as the key writes them") << "\\" << ";" << "/" << "," << true;
    QTest::newRow("signs, other texts") << "\\" << ";" << "/" << "." << false;
}

// One expected value serves all five comparisons, since for such names being similar must mean no
// more than being the same. The birth date is equal on both sides, so only the names can make a
// difference.
void TestPerson::namesWithoutLetters()
{
    QFETCH(QString, ownFirst);
    QFETCH(QString, ownLast);
    QFETCH(QString, otherFirst);
    QFETCH(QString, otherLast);
    QFETCH(bool, same);
    const QDate born(1990, 2, 2);
    const Person a = makePerson(ownFirst, ownLast, born);
    const Person b = makePerson(otherFirst, otherLast, born);
    QCOMPARE(a.isSame(b), same);
    QCOMPARE(b.isSame(a), same);
    // compareSame() gives an order, and its zero has to agree with isSame(); otherwise sorting by
    // it would not bring together what isSame() calls one person.
    QCOMPARE(a.compareSame(b) == 0, same);
    QCOMPARE(a.isSimilar(b), same);
    QCOMPARE(b.isSimilar(a), same);
}

// Asks in one direction only. Where the direction may matter, the table has a row of its own with
// the two persons exchanged, as for the names without letters.
void TestPerson::isSimilar()
{
    QFETCH(QString, ownFirst);
    QFETCH(QString, ownLast);
    QFETCH(QDate, ownBirth);
    QFETCH(QString, otherFirst);
    QFETCH(QString, otherLast);
    QFETCH(QDate, otherBirth);
    QFETCH(bool, similar);
    const Person a = makePerson(ownFirst, ownLast, ownBirth);
    const Person b = makePerson(otherFirst, otherLast, otherBirth);
    QCOMPARE(a.isSimilar(b), similar);
}

// isEqual() looks at the data entered, not at what is derived from it: other check flags and
// another name key leave two records equal. A single differing field, even one that plays no part
// in isSame(), makes them different.
void TestPerson::isEqual()
{
    Person a = makePerson(QStringLiteral("Hans"), QStringLiteral("Meier"), QDate(1990, 1, 1));
    a.setEmergencyPhone(QStringLiteral("0123"));
    a.gender = 1;
    Person b = a;
    b.checkFlags = 0x0f;
    // Fills the first name's key of b by a function that returns "other", so the key no longer
    // fits the name. A comparison that used the keys would now find a difference.
    b.firstNameKey.of(b.Vorname, [](const QString&) { return QStringLiteral("other"); });
    QVERIFY(a.isEqual(b));
    QVERIFY(!a.isDifferent(b));
    b.setEmergencyPhone(QStringLiteral("0124"));
    QVERIFY(!a.isEqual(b));
    QVERIFY(a.isDifferent(b));
    // b is set back to a before each further change, so each difference is judged by itself and
    // not hidden by the one before.
    b = a;
    b.setOrt(QStringLiteral("Ulm"));
    QVERIFY(a.isDifferent(b));
    b = a;
    b.gender = 2;
    QVERIFY(a.isDifferent(b));
    b = a;
    // Here the case counts: "hans" and "Hans" are different data, although isSame() would take
    // them for one name.
    b.setVorname(QStringLiteral("hans"));
    QVERIFY(a.isDifferent(b));
}

// Assignment must replace, not merge: the phone number b had before has to be gone, because a has
// none. Flags and date parts are compared one by one, so the check does not rest on isEqual()
// alone, which leaves the flags out.
void TestPerson::assignment()
{
    Person a = makePerson(QStringLiteral("Hans"), QStringLiteral("Meier"), QDate(1990, 1, 1));
    a.setPOC(QStringLiteral("Eva Meier"));
    a.check();
    Person b = makePerson(QStringLiteral("Karl"), QStringLiteral("Huber"));
    b.setTel(QStringLiteral("0711"));
    a.birthDateParts = DateParts::Year;
    b = a;
    QVERIFY(b.isEqual(a));
    QCOMPARE(b.birthDateParts, DateParts::Year);
    QCOMPARE(b.checkFlags, a.checkFlags);
    QVERIFY(b.Tel.isEmpty());
    QVERIFY(b.isSame(a));
}

// merge() first asks whether the persons are similar. Anna Schmidt and Karl Huber are not, so even
// takeAll changes nothing, the result is false and the report keeps the text it had.
void TestPerson::mergeNeedsSimilarPerson()
{
    Person own = makePerson(QStringLiteral("Anna"), QStringLiteral("Schmidt"), QDate(1990, 1, 1));
    Person other = makePerson(QStringLiteral("Karl"), QStringLiteral("Huber"), QDate(1990, 1, 1));
    other.setOrt(QStringLiteral("Ulm"));
    QString report = QStringLiteral("before");
    QVERIFY(!own.merge(other, true, &report));
    QCOMPARE(report, QStringLiteral("before"));
    QVERIFY(own.Ort.isEmpty());
    QCOMPARE(own.Vorname, QStringLiteral("Anna"));

    // Equal persons: nothing to take, even with takeAll.
    Person copy = own;
    QVERIFY(!own.merge(copy, true, &report));
    QCOMPARE(report, QStringLiteral("before"));
}

void TestPerson::mergeTexts()
{
    // Rule A: an empty own text is filled, a different one is reported unless
    // takeAll is set, an empty text of the other never replaces one.
    Person own = makePerson(QStringLiteral("Anna"), QStringLiteral("Schmidt"));
    own.setOrt(QString::fromUtf8("Köln"));
    own.setTel(QStringLiteral("0221"));
    Person other = makePerson(QStringLiteral("Anna"), QStringLiteral("Schmidt"));
    other.setOrt(QStringLiteral("Bonn"));
    other.setPLZ(QStringLiteral("53111"));

    // Each case merges into a copy of its own, so that own remains the common starting point for
    // all of them.
    Person first = own;
    QString report = QStringLiteral("x");
    // True because the postcode was filled in. The town stays in conflict at the same time, so the
    // result says only that something changed, not that the two records now agree.
    QVERIFY(first.merge(other, false, &report));
    QCOMPARE(first.PLZ, QStringLiteral("53111"));
    QCOMPARE(first.Ort, QString::fromUtf8("Köln"));
    QCOMPARE(first.Tel, QStringLiteral("0221"));
    // The report is appended to, which is why the "x" is still in front. U+2068 and U+2069 are
    // Unicode isolates around each value, which keep a value in right-to-left script from changing
    // the order of the text around it.
    QCOMPARE(report, QString::fromUtf8("x<b>Ort:</b>  \u2068Köln\u2069 --> \u2068Bonn\u2069<br>\n"));

    Person all = own;
    report.clear();
    QVERIFY(all.merge(other, true, &report));
    QCOMPARE(all.Ort, QStringLiteral("Bonn"));
    QCOMPARE(all.PLZ, QStringLiteral("53111"));
    QCOMPARE(all.Tel, QStringLiteral("0221"));
    // With takeAll the town is taken instead of reported, so the report stays empty. The phone
    // number survives nevertheless, as the other has none to offer.
    QCOMPARE(report, QString());

    // Without a report only the values change.
    Person quiet = own;
    QVERIFY(quiet.merge(other, false, nullptr));
    QCOMPARE(quiet.PLZ, QStringLiteral("53111"));

    // A conflict only: nothing taken.
    other.PLZ.clear();
    Person onlyConflict = own;
    report.clear();
    // With the postcode gone from the other there is nothing left to fill in. The result is false
    // although the report has a line, so a caller that wants to know of conflicts must look at the
    // report.
    QVERIFY(!onlyConflict.merge(other, false, &report));
    QCOMPARE(report, QString::fromUtf8("<b>Ort:</b>  \u2068Köln\u2069 --> \u2068Bonn\u2069<br>\n"));
}

// Since a QDate always has a day and a month, the parts columns say how much of it was given: 1
// May 1994 with the month and year parts means only "05.1994". Each row names the date and the
// parts that own must have afterwards and the exact report.
void TestPerson::mergeBirthDate_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDate>("own");
    QTest::addColumn<int>("ownParts");
    QTest::addColumn<QDate>("other");
    QTest::addColumn<int>("otherParts");
    QTest::addColumn<bool>("takeAll");
    QTest::addColumn<QDate>("result");
    QTest::addColumn<int>("resultParts");
    QTest::addColumn<QString>("report");
    const int whole = int(DateParts::Whole);
    const int month = int(DateParts::MonthAndYear);
    const int year = int(DateParts::Year);
    // The dates of the report read as every date of the office does, whatever
    // the language.
    for (const QString& locale : userLocales()) {
        const QByteArray name = locale.toLatin1();
        // The row name begins with the locale, so a failure tells in which language it happened,
        // and rows of the same case stay apart.
        const auto row = [&name](const char* what) -> QTestData& {
            return QTest::addRow("%s: %s", name.constData(), what);
        };
        // An own 1 January gives way to a fuller date of the same year even though it is marked as
        // whole. This holds for the own side only: the same date on the other side is a real
        // difference, as a row further down shows.
        row("year refined") << locale << QDate(1990, 1, 1) << whole << QDate(1990, 3, 15) << whole << false
                            << QDate(1990, 3, 15) << whole << "";
        row("own missing") << locale << QDate() << whole << QDate(1990, 3, 15) << whole << false << QDate(1990, 3, 15)
                           << whole << "";
        // The own date is 2 January on purpose of the rule above: one day later it no longer
        // passes for a bare year, so the two dates are in conflict.
        row("other day") << locale << QDate(1990, 1, 2) << whole << QDate(1990, 3, 15) << whole << false
                         << QDate(1990, 1, 2) << whole
                         << "<b>geboren:</b>  \u206802.01.1990\u2069 --> \u206815.03.1990\u2069<br>\n";
        row("other day, take all") << locale << QDate(1990, 1, 2) << whole << QDate(1990, 3, 15) << whole << true
                                   << QDate(1990, 3, 15) << whole << "";
        // What the other lacks is no difference, also when all is taken: no
        // date, or parts it was not given (the day, or day and month) that
        // the own date fills in.
        row("other missing") << locale << QDate(1990, 1, 2) << whole << QDate() << whole << false << QDate(1990, 1, 2)
                             << whole << "";
        row("other missing, take all") << locale << QDate(1990, 1, 2) << whole << QDate() << whole << true
                                       << QDate(1990, 1, 2) << whole << "";
        // The year alone agrees with 15 March 1990, so there is no conflict and nothing to gain.
        // The own date keeps its day and its parts, and the next row shows that takeAll does not
        // coarsen it either.
        row("other the year alone") << locale << QDate(1990, 3, 15) << whole << QDate(1990, 1, 1) << year << false
                                    << QDate(1990, 3, 15) << whole << "";
        row("other the year alone, take all") << locale << QDate(1990, 3, 15) << whole << QDate(1990, 1, 1) << year
                                              << true << QDate(1990, 3, 15) << whole << "";
        row("other the month and year") << locale << QDate(1994, 5, 12) << whole << QDate(1994, 5, 1) << month
                                        << false << QDate(1994, 5, 12) << whole << "";
        row("other the month and year, take all") << locale << QDate(1994, 5, 12) << whole << QDate(1994, 5, 1)
                                                  << month << true << QDate(1994, 5, 12) << whole << "";
        // A 1 January the other was given is a day like any other.
        row("other 1 January given") << locale << QDate(1990, 3, 15) << whole << QDate(1990, 1, 1) << whole << false
                                     << QDate(1990, 3, 15) << whole
                                     << "<b>geboren:</b>  \u206815.03.1990\u2069 --> \u206801.01.1990\u2069<br>\n";
        // A part given that differs is a difference, shown as given.
        row("other another month") << locale << QDate(1994, 5, 12) << whole << QDate(1994, 6, 1) << month << false
                                   << QDate(1994, 5, 12) << whole
                                   << "<b>geboren:</b>  \u206812.05.1994\u2069 --> \u206806.1994\u2069<br>\n";
        // Taking all replaces the date together with its parts: the own 12th is lost, and what
        // remains is June 1994 without a day. Taking the date but not the parts would invent a 1
        // June.
        row("other another month, take all") << locale << QDate(1994, 5, 12) << whole << QDate(1994, 6, 1) << month
                                             << true << QDate(1994, 6, 1) << month << "";
        // An own date that gives less is refined by the other's parts.
        row("own the year alone, other the month") << locale << QDate(1994, 1, 1) << year << QDate(1994, 5, 1)
                                                    << month << false << QDate(1994, 5, 1) << month << "";
        row("own the month alone, other the day") << locale << QDate(1994, 5, 1) << month << QDate(1994, 5, 12)
                                                   << whole << false << QDate(1994, 5, 12) << whole << "";
        // A fuller date refines the own one only if the given parts agree. May against June does
        // not, so the own month stays and the report shows each side as precisely as it was given.
        row("own the month alone, other another month")
            << locale << QDate(1994, 5, 1) << month << QDate(1994, 6, 12) << whole << false << QDate(1994, 5, 1)
            << month << "<b>geboren:</b>  \u206805.1994\u2069 --> \u206812.06.1994\u2069<br>\n";
        row("own missing, other the year alone") << locale << QDate() << whole << QDate(1994, 1, 1) << year << false
                                                 << QDate(1994, 1, 1) << year << "";
    }
}

// The two persons have the same name, so only the date can change something. The result of merge()
// must therefore be true exactly when the expected date or its parts differ from the own ones; a
// conflict merely reported, such as 02.01.1990 against 15.03.1990, gives false.
void TestPerson::mergeBirthDate()
{
    QFETCH(QString, locale);
    QFETCH(QDate, own);
    QFETCH(int, ownParts);
    QFETCH(QDate, other);
    QFETCH(int, otherParts);
    QFETCH(bool, takeAll);
    QFETCH(QDate, result);
    QFETCH(int, resultParts);
    QFETCH(QString, report);
    // Must be a named object that lives to the end of the function, because the text of the report
    // is made inside merge() further down.
    const DefaultLocaleScope language(locale);
    Person a = makePerson(QStringLiteral("Anna"), QStringLiteral("Schmidt"), own);
    a.birthDateParts = DateParts(ownParts);
    Person b = makePerson(QStringLiteral("Anna"), QStringLiteral("Schmidt"), other);
    b.birthDateParts = DateParts(otherParts);
    QString text;
    QCOMPARE(a.merge(b, takeAll, &text), result != own || resultParts != ownParts);
    QCOMPARE(a.birthDate, result);
    QCOMPARE(int(a.birthDateParts), resultParts);
    QCOMPARE(text, report);
}

// In the report 1 appears as "m" and 2 as "w". An own 0 is filled from the other without takeAll
// and without a report line, in the same way as an empty text.
void TestPerson::mergeGender_data()
{
    QTest::addColumn<int>("own");
    QTest::addColumn<int>("other");
    QTest::addColumn<bool>("takeAll");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("report");
    QTest::newRow("own none") << 0 << 2 << false << 2 << "";
    QTest::newRow("conflict") << 1 << 2 << false << 1 << "<b>Geschlecht</b>  \u2068m\u2069 --> \u2068w\u2069<br>\n";
    // No gender of the other (0, or a value that is none) is no difference,
    // also when all is taken.
    QTest::newRow("other none") << 2 << 0 << false << 2 << "";
    QTest::newRow("other none, own m") << 1 << 0 << false << 1 << "";
    QTest::newRow("other none, take all") << 1 << 0 << true << 1 << "";
    QTest::newRow("other no gender value, take all") << 1 << 3 << true << 1 << "";
    QTest::newRow("equal") << 1 << 1 << true << 1 << "";
}

void TestPerson::mergeGender()
{
    QFETCH(int, own);
    QFETCH(int, other);
    QFETCH(bool, takeAll);
    QFETCH(int, result);
    QFETCH(QString, report);
    Person a = makePerson(QStringLiteral("Anna"), QStringLiteral("Schmidt"));
    // Copied before the genders are set, so the two persons differ in nothing else, and both the
    // result and the report come from the gender alone.
    Person b = a;
    a.gender = own;
    b.gender = other;
    QString text;
    QCOMPARE(a.merge(b, takeAll, &text), result != own);
    QCOMPARE(a.gender, result);
    QCOMPARE(text, report);
}

// Gives each reported field a different value on both sides and compares the whole report, so a
// changed label, a missing line or another order is noticed. Nothing is empty in own, hence
// nothing can be filled in and the result is false.
void TestPerson::mergeReportsInOrder()
{
    Person own = makePerson(QStringLiteral("Anna"), QStringLiteral("Schmidt"), QDate(1990, 5, 5));
    own.setPLZ("1");
    own.setOrt("2");
    own.setStr("3");
    own.setTel("4");
    own.setFax("5");
    own.setEmail("6");
    own.setNation("GER");
    own.setLanguage("de");
    own.setPOC("Eva");
    own.setEmergencyPhone("7");
    own.gender = 2;
    // The names are chosen to contain the own ones, and the year is 1990 as well. With names that
    // are not similar merge() would refuse and leave the report empty.
    Person other = makePerson(QStringLiteral("Annabell"), QStringLiteral("Schmidtke"), QDate(1990, 6, 6));
    other.setPLZ("a");
    other.setOrt("b");
    other.setStr("c");
    other.setTel("d");
    other.setFax("e");
    other.setEmail("f");
    other.setNation("AUT");
    other.setLanguage("fr");
    other.setPOC("Udo");
    other.setEmergencyPhone("g");
    other.gender = 1;
    const QString expected =
        QStringLiteral("<b>Vorname:</b>  \u2068Anna\u2069 --> \u2068Annabell\u2069<br>\n"
                       "<b>Nachname:</b>  \u2068Schmidt\u2069 --> \u2068Schmidtke\u2069<br>\n"
                       "<b>PLZ:</b>  \u20681\u2069 --> \u2068a\u2069<br>\n"
                       "<b>Ort:</b>  \u20682\u2069 --> \u2068b\u2069<br>\n"
                       "<b>Str.:</b>  \u20683\u2069 --> \u2068c\u2069<br>\n"
                       "<b>Tel.:</b>  \u20684\u2069 --> \u2068d\u2069<br>\n"
                       "<b>Fax.:</b>  \u20685\u2069 --> \u2068e\u2069<br>\n"
                       "<b>Email:</b>  \u20686\u2069 --> \u2068f\u2069<br>\n"
                       "<b>Nation</b>  \u2068GER\u2069 --> \u2068AUT\u2069<br>\n"
                       "<b>geboren:</b>  \u206805.05.1990\u2069 --> \u206806.06.1990\u2069<br>\n"
                       "<b>Geschlecht</b>  \u2068w\u2069 --> \u2068m\u2069<br>\n"
                       "<b>Sprache:</b>  \u2068de\u2069 --> \u2068fr\u2069<br>\n"
                       "<b>Notfall:</b>  \u2068Eva\u2069 --> \u2068Udo\u2069<br>\n"
                       "<b>Notfall Tel,:</b>  \u20687\u2069 --> \u2068g\u2069<br>\n");
    const Person before = own;
    QString report;
    QVERIFY(!own.merge(other, false, &report));
    QCOMPARE(report, expected);
    QVERIFY(own.isEqual(before));

    // A value holding a placeholder is shown as it stands.
    other = own;
    // A value with "%1" in it would be damaged if the line were built by chained arg() calls,
    // because a later call replaces placeholders inside text already inserted.
    other.setOrt(QStringLiteral("%1 %2"));
    report.clear();
    own.merge(other, false, &report);
    QCOMPARE(report, QStringLiteral("<b>Ort:</b>  \u20682\u2069 --> \u2068%1 %2\u2069<br>\n"));
}

// The order is what matters here: the first isSame() makes own build its keys from "Hans", and
// only then does merge() change the name. If the old keys survived, the last comparison would
// still work with "hans" and fail, although the stored name is already right.
void TestPerson::mergeRefreshesNameKeys()
{
    Person own = makePerson(QStringLiteral("Hans"), QStringLiteral("Meier"), QDate(1990, 1, 1));
    const Person other = makePerson(QStringLiteral("Hans-Peter"), QStringLiteral("Meier"), QDate(1990, 1, 1));
    const Person lower = makePerson(QStringLiteral("hanspeter"), QStringLiteral("meier"), QDate(1990, 1, 1));
    QVERIFY(!own.isSame(lower));            // builds the keys of "Hans"
    QVERIFY(own.merge(other, true, nullptr));
    QCOMPARE(own.Vorname, QStringLiteral("Hans-Peter"));
    QVERIFY(own.isSame(lower));
}

// The second argument of UCIValidator::checkAthlete() decides whether a refusal is shown: with
// true it only returns false, with false it also puts up a warning. The number of recorded prompts
// is checked after each call, so an additional one would be noticed.
void TestPerson::checkAthlete()
{
    LicensedPerson athlete;
    athlete.setName(QStringLiteral("Meier, Hans"));
    // Has to exist before the first call, so that the prompts end up in its list, where the checks
    // can read title, icon, buttons and text.
    PromptRecorder prompts;

    QVERIFY(!UCIValidator::checkAthlete(athlete, true));
    QCOMPARE(prompts.prompts.size(), 0);

    QVERIFY(!UCIValidator::checkAthlete(athlete, false));
    QCOMPARE(prompts.prompts.size(), 1);
    const UserPrompt& shown = prompts.prompts.first();
    QCOMPARE(shown.title, QStringLiteral("UCI-Licence"));
    QCOMPARE(shown.icon, int(QMessageBox::Warning));
    QCOMPARE(shown.buttons, int(QMessageBox::Ok));
    QCOMPARE(shown.text,
             QString::fromUtf8("Für den Sportler <b>\u2068Hans Meier\u2069</b> ist nicht die <b>11-stellige UCI-ID</b> "
                               "als Lizenz hinterlegt!<br><br>Bitte korrigieren Sie dies!"));

    // The blanks do not count: 3 + 3 + 3 + 2 digits make the 11 that are needed. The number of
    // prompts then stays at 1, as an accepted athlete brings up no message.
    athlete.uciId.setText(QStringLiteral("100 123 456 78"));
    QVERIFY(UCIValidator::checkAthlete(athlete, false));
    QCOMPARE(prompts.prompts.size(), 1);
}

JORV_TEST_MAIN(TestPerson)

} // namespace tst_person
#include "tst_person.moc"
