/*
 * Tests the competitor entry in three areas: editing and merging it in memory, converting it to
 * and from the fixed-size record Starter_t, and keeping odd texts inside one SQL statement when
 * its team is stored. The tests build their own objects from ownEntry(), otherEntry() and
 * zeroedStarter(), so they do not depend on each other's order. Debug messages a test expects are
 * announced with ignoreMessage before the call that prints them, and QtTest fails the test if one
 * does not come. The test class is declared in a source file, which is why the moc output is
 * included at the end.
 */
#include "core/helpers.h"
#include "core/jorvdb.h"
#include "model/accompetitordata.h"
#include "testsupport.h"

#include <QRegularExpression>
#include <QtTest>
#include "testmain.h"

#include <cstring>

namespace tst_accompetitordata {

namespace {

// Clears every byte, any padding included, so that whole records can be compared with memcmp.
Starter_t zeroedStarter()
{
    Starter_t s;
    memset(&s, 0, sizeof(s));
    return s;
}

// A filled entry whose values all differ from those of otherEntry().
ACCompetitorData ownEntry()
{
    ACCompetitorData e;
    e.ID = 4;
    e.Verein = 12;
    // The team has no ID yet, so this sets team.Name as well; namesAndPlace() tests that rule.
    e.setName(QStringLiteral("Alpha"));
    e.team.Best = 1250;
    e.setBestOrt(QStringLiteral("Köln"));
    e.team.BestDatum = QDate(2019, 5, 24);
    e.setGender(1);
    e.setAgeClass(3);
    // An int is taken as hundredths: 10000 means 100,00 points.
    e.setGiven(10000);
    e.setAthlete(0, 7);
    e.setFigure(0, QStringLiteral("1001a"));
    e.setFigure(1, QStringLiteral("1002a"));
    return e;
}

// Against ownEntry() the codes cover three cases of a merge: the same code at place 0, a conflict
// at place 1, and at place 3 a code where the other side is empty. It lists no athletes.
ACCompetitorData otherEntry()
{
    ACCompetitorData e;
    e.ID = 99;
    e.Verein = 13;
    e.setName(QStringLiteral("Beta"));
    e.team.Best = 1300;
    e.setBestOrt(QStringLiteral("Bonn"));
    e.team.BestDatum = QDate(2020, 6, 1);
    e.setGender(2);
    e.setAgeClass(4);
    e.setGiven(11000);
    e.setFigure(0, QStringLiteral("1001a"));
    e.setFigure(1, QStringLiteral("1003a"));
    e.setFigure(3, QStringLiteral("1004b"));
    return e;
}

} // namespace

class TestACCompetitorData : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs the private slots as tests; one ending in _data supplies the rows for the slot
    // of the same name.
    void newEntry();
    void clearKeepsStatement();
    void setDisci();
    void setAthlete();
    void setFigure();
    void setGiven_data();
    void setGiven();
    void namesAndPlace();
    void hasNoFigures();
    void comparisons();
    void mergeEmptyChangesNothing();
    void mergeAthletesOnly();
    void mergeReportsConflicts();
    void mergeWithForceTakesOver();
    void mergeFillsEmptyItems();
    void dump();

    void starterLayout();
    void defaultEntryGivesZeroRecord();
    void toStarterFields();
    void storedTeamNameGoesIntoRecord();
    void fromStarterFields();
    void mixedDisciplinesKeepFirst();
    void isEqual_data();
    void isEqual();
    void substitutesNeverEqual();
    void namesAreCutAtCharacters();
    void rawRecordTextsStayInTheirStatement();

private:
    static const QString attack;
};

// Pasted unchanged into an SQL text, the quote would end the string literal and the semicolon the
// statement, and the rest would run as a command.
const QString TestACCompetitorData::attack = QStringLiteral("x\";DELETE FROM sportler;--");

void TestACCompetitorData::newEntry()
{
    const ACCompetitorData e;
    QCOMPARE(e.getDisci(), 0);
    QCOMPARE(e.figures.checkSum(), quint32(0));
    QCOMPARE(e.StartNr, 0);
    QCOMPARE(e.error, 0);
    QCOMPARE(e.ID, 0);
    QVERIFY(e.hasNoFigures());
    QCOMPARE(e.team, ACTeamData());
    QCOMPARE(e.getAthleteId(0), 0);
    // Place 30 is one past the last (0 to 29); asking for it logs this line and gives an empty
    // text.
    QTest::ignoreMessage(QtDebugMsg, "return Null figure");
    QCOMPARE(e.figure(30), QString());
}

void TestACCompetitorData::clearKeepsStatement()
{
    ACCompetitorData e = ownEntry();
    e.StartNr = 101;
    e.error = 9;
    e.team.substitutes = {8};
    e.sql = QStringLiteral("kept");
    e.clear();
    ACCompetitorData empty;
    // Given the same text as e, so that the comparison cannot fail because of the one member that
    // clear() is to keep.
    empty.sql = QStringLiteral("kept");
    QCOMPARE(e, empty);
    QCOMPARE(e.error, 0);
    QCOMPARE(e.sql, QStringLiteral("kept"));
}

// A sheet without codes takes any discipline given here, and its first code then decides: 2001a
// turns 4 into 2. Once codes exist, another discipline is refused and changes nothing, unless the
// second argument is true; then the codes are dropped.
void TestACCompetitorData::setDisci()
{
    ACCompetitorData e;
    QVERIFY(e.setDisci(4, false));
    QCOMPARE(e.getDisci(), 4);
    QVERIFY(e.setFigure(0, QStringLiteral("2001a")));
    QCOMPARE(e.getDisci(), 2);
    QCOMPARE(e.team.discipline, 2);
    QVERIFY(e.setDisci(2, false));

    QTest::ignoreMessage(QtDebugMsg, "ACCompetitorData::setDisci failed: 2 1");
    QVERIFY(!e.setDisci(1, false));
    QCOMPARE(e.figure(0), QStringLiteral("2001a"));
    QCOMPARE(e.team.discipline, 2);

    QVERIFY(e.setDisci(1, true));
    QCOMPARE(e.getDisci(), 1);
    QCOMPARE(e.team.discipline, 1);
    QCOMPARE(e.figures, FigureCodeList());
}

void TestACCompetitorData::setAthlete()
{
    ACCompetitorData e;
    // Places 0 to 5 exist. Setting one past the end of the list fills the places before it with 0.
    QVERIFY(e.setAthlete(3, 17));
    QCOMPARE(e.team.regulars, (QList<int>{0, 0, 0, 17}));
    QVERIFY(!e.setAthlete(6, 18));
    QVERIFY(!e.setAthlete(-1, 18));
    QCOMPARE(e.team.regulars.size(), 4);

    e.team.substitutes = {5, 9};
    // Athlete 5 was a substitute; becoming a regular removes the ID from the substitutes, so
    // nobody is in both lists.
    QVERIFY(e.setAthlete(0, 5));
    QCOMPARE(e.team.regulars, (QList<int>{5, 0, 0, 17}));
    QCOMPARE(e.team.substitutes, QList<int>{9});
    QCOMPARE(e.getAthleteId(3), 17);
    // Place 4 is past the end of the list and reads as 0, the same as an empty place.
    QCOMPARE(e.getAthleteId(4), 0);
}

void TestACCompetitorData::setFigure()
{
    ACCompetitorData e;
    e.setDisci(6, false);
    QVERIFY(e.setFigure(0, QStringLiteral("1001A"))); // invalid text empties the place
    QCOMPARE(e.figure(0), QString());
    QCOMPARE(e.getDisci(), 6);
    // The first valid code sets the discipline even when it is not at place 0.
    QVERIFY(e.setFigure(2, QStringLiteral("5101b")));
    QCOMPARE(e.team.discipline, 5);
    // A code of another discipline is refused and the place stays empty. Place 30 below is refused
    // although its code would fit.
    QVERIFY(!e.setFigure(3, QStringLiteral("1001a")));
    QCOMPARE(e.figure(3), QString());
    QVERIFY(!e.setFigure(30, QStringLiteral("5101c")));
    QCOMPARE(e.figure(2), QStringLiteral("5101b"));
}

// Halves go to the even neighbour. 0.125 and 0.375 are exact in binary, so they are real ties:
// 12.5 hundredths become 12, and 37.5 become 38.
void TestACCompetitorData::setGiven_data()
{
    QTest::addColumn<double>("points");
    QTest::addColumn<int>("hundredths");
    QTest::newRow("12.5") << 12.5 << 1250;
    QTest::newRow("0.125 to even") << 0.125 << 12;
    QTest::newRow("0.375 to even") << 0.375 << 38;
    QTest::newRow("12.345") << 12.345 << 1234;
    QTest::newRow("0") << 0.0 << 0;
}

void TestACCompetitorData::setGiven()
{
    QFETCH(double, points);
    QFETCH(int, hundredths);
    ACCompetitorData e;
    e.setGiven(points);
    QCOMPARE(e.aufgestellt, hundredths);
    // The int overload takes hundredths as they are; the double overload above takes points and
    // multiplies by 100. A literal with or without a decimal point therefore changes the result a
    // hundredfold.
    e.setGiven(777);
    QCOMPARE(e.aufgestellt, 777);
}

void TestACCompetitorData::namesAndPlace()
{
    ACCompetitorData e;
    // WbName keeps its spaces but has quotes, ampersand, semicolon and backslash replaced by ', +,
    // comma and slash. team.Name keeps those characters, but loses the outer spaces and has the
    // double one reduced to one.
    e.setName(QStringLiteral(" Anna  \"B\" & C;D\\ "));
    QCOMPARE(e.WbName, QStringLiteral(" Anna  'B' + C,D/ "));
    QCOMPARE(e.team.Name, QStringLiteral("Anna \"B\" & C;D\\"));

    // With an ID the team is a stored one, and renaming the sheet no longer renames it.
    e.team.ID = 5;
    e.team.setName(QStringLiteral("Stored team"));
    e.setName(QStringLiteral("Other"));
    QCOMPARE(e.WbName, QStringLiteral("Other"));
    QCOMPARE(e.team.Name, QStringLiteral("Stored team"));

    e.setBestOrt(attack);
    QCOMPARE(e.team.BestOrt, QStringLiteral("x',DELETE FROM sportler,--"));
}

void TestACCompetitorData::hasNoFigures()
{
    ACCompetitorData e;
    QVERIFY(e.setFigure(1, QStringLiteral("1001a")));
    QVERIFY(e.hasNoFigures()); // place 0 decides
    QVERIFY(e.setFigure(0, QStringLiteral("1002a")));
    QVERIFY(!e.hasNoFigures());
}

// Three degrees of likeness, each tried on a copy with one change. operator== notices the start
// number, the email and the place of a code. isSameSheet passes over those three but not over
// another code or athlete. isSimilar, too, accepts another start number but not a further athlete.
void TestACCompetitorData::comparisons()
{
    const ACCompetitorData a = ownEntry();
    ACCompetitorData b = a;
    QVERIFY(a == b);
    b.StartNr = 7;
    QVERIFY(a != b);
    QVERIFY(a.isSameSheet(b));
    QVERIFY(a.isSimilar(b));

    b = a;
    b.setFigure(5, QStringLiteral("1009a"));
    QVERIFY(a != b);
    QVERIFY(!a.isSameSheet(b)); // other check sum

    b = a;
    b.team.Email = QStringLiteral("x@y");
    QVERIFY(a != b);
    QVERIFY(a.isSameSheet(b));

    b = a;
    b.setAthlete(1, 8);
    QVERIFY(!a.isSameSheet(b));
    QVERIFY(!a.isSimilar(b)); // a pair shares both athletes or is another one

    ACCompetitorData moved = a;
    moved.figures.clear();
    moved.setFigure(0, QStringLiteral("1001a"));
    moved.setFigure(7, QStringLiteral("1002a"));
    QVERIFY(a.isSameSheet(moved)); // the same codes in the same order
    QVERIFY(a != moved);
}

// Empty items of the other entry never replace filled ones, not even with force, and merge then
// returns false.
void TestACCompetitorData::mergeEmptyChangesNothing()
{
    ACCompetitorData e = ownEntry();
    const ACCompetitorData before = e;
    QString report;
    QVERIFY(!e.merge(ACCompetitorData(), false, &report));
    QVERIFY(!e.merge(ACCompetitorData(), true, &report));
    QVERIFY(report.isEmpty());
    QCOMPARE(e, before);
}

void TestACCompetitorData::mergeAthletesOnly()
{
    ACCompetitorData e = ownEntry();
    e.team.substitutes = {9};
    ACCompetitorData other;
    other.team.regulars = {7};
    // A shared athlete is enough for merge to return true, although the regulars stay as they
    // were.
    QVERIFY(e.merge(other, false, nullptr));
    QCOMPARE(e.team.regulars, QList<int>{7});

    other.team.regulars = {9, 11};
    other.team.substitutes = {7, 12};
    // Regulars are joined without duplicates, and being a regular wins over being a substitute: 9
    // moves up, and 7, offered as a substitute, is left out because it is a regular already. Only
    // 12 remains.
    QVERIFY(e.merge(other, false, nullptr));
    QCOMPARE(e.team.regulars, (QList<int>{7, 9, 11}));
    QCOMPARE(e.team.substitutes, QList<int>{12});
}

void TestACCompetitorData::mergeReportsConflicts()
{
    ACCompetitorData e = ownEntry();
    ACCompetitorData other = otherEntry();
    // Left in place, the code 1004b would fill the empty place 3 and merge would return true.
    other.figures.setAt(3, QString()); // only conflicts, nothing to fill in
    const ACCompetitorData before = e;
    QString report = QStringLiteral("<p>");
    QVERIFY(!e.merge(other, false, &report));
    // The report is appended to the text already there. Figures count from 1, so index 1 appears
    // as Figure[2]. The invisible characters U+2068 and U+2069 isolate the texts, so that a name
    // written right to left cannot reorder the line around it. The differing club and ID are not
    // reported.
    QCOMPARE(report, QStringLiteral("<p>"
                                    "<b>Name:</b>  \u2068Alpha\u2069 --> \u2068Beta\u2069<br>\n"
                                    "<b>PbBest:</b>  12,50--> 13,00<br>\n"
                                    "<b>PbPlace:</b>  \u2068Köln\u2069 --> \u2068Bonn\u2069<br>\n"
                                    "<b>PbDate:</b>  24.05.2019 --> 01.06.2020<br>\n"
                                    "<b>Gender:</b> 1 --> 2 <br>\n"
                                    "<b>AgeClass:</b> 3 --> 4 <br>\n"
                                    "<b>Given:</b>  100,00--> 110,00<br>\n"
                                    "<b>Figure[2]:</b>1002a --> 1003a<br>\n"));
    QCOMPARE(e, before);
    // Without a report the conflicts are only left alone.
    QVERIFY(!e.merge(other, false, nullptr));
    QCOMPARE(e, before);
}

void TestACCompetitorData::mergeWithForceTakesOver()
{
    ACCompetitorData e = ownEntry();
    const ACCompetitorData other = otherEntry();
    QString report;
    // With force the other entry's filled values win, and nothing is written to the report.
    QVERIFY(e.merge(other, true, &report));
    QVERIFY(report.isEmpty());
    QCOMPARE(e.WbName, QStringLiteral("Beta"));
    QCOMPARE(e.team.Name, QStringLiteral("Beta"));
    QCOMPARE(e.team.Best, quint16(1300));
    QCOMPARE(e.team.BestOrt, QStringLiteral("Bonn"));
    QCOMPARE(e.team.BestDatum, QDate(2020, 6, 1));
    QCOMPARE(e.getGender(), 2);
    QCOMPARE(e.getAgeClass(), 4);
    QCOMPARE(e.aufgestellt, 11000);
    QCOMPARE(e.figures, other.figures);
    // Never merged: club, ID, start number, team ID.
    QCOMPARE(e.Verein, 12);
    QCOMPARE(e.ID, 4);
    // The other entry lists no athletes, so the own one stays.
    QCOMPARE(e.team.regulars, QList<int>{7});
}

void TestACCompetitorData::mergeFillsEmptyItems()
{
    ACCompetitorData e;
    e.setFigure(0, QStringLiteral("2001a"));
    ACCompetitorData other = otherEntry();
    QString report;
    // True because name, points and other empty items were filled, even though a conflict
    // remained. Only the filled place 0 is reported; the codes for the empty places 1 and 3 are
    // left out without a line, being of discipline 1 on a sheet of discipline 2.
    QVERIFY(e.merge(other, false, &report));
    // A code of another discipline cannot join the sheet.
    QCOMPARE(report, QStringLiteral("<b>Figure[1]:</b>2001a --> 1001a<br>\n"));
    QCOMPARE(e.WbName, QStringLiteral("Beta"));
    QCOMPARE(e.aufgestellt, 11000);
    QCOMPARE(e.figure(0), QStringLiteral("2001a"));
    QCOMPARE(e.figure(1), QString());
    QCOMPARE(e.figure(3), QString());
}

void TestACCompetitorData::dump()
{
    ACCompetitorData e = ownEntry();
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(
        "^ID= 4 ClubID= 12 Name= \"Alpha\" gender= 1 ageClass= 3 given= 10000 disci= 1$")));
    // The date is left open in the pattern, so the test does not depend on how Qt prints a QDate.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(
        "^team= 0 \"Alpha\" athlete IDs: \\(7\\) \\(\\) Bestl.: 1250 on: .* in: \"Köln\" email: \"\"$")));
    QTest::ignoreMessage(QtDebugMsg, "Figures: 1001a 1002a . . . . . . . . . . . . . . . . . . . . . . . . . . . .");
    e.dump();
}

// Records may arrive as raw bytes, so size and offsets must not move: teamID, the last field,
// starts at 412 and ends at 416. s3 and s[3], like u29 and u[29], are two names for the same
// memory, which the writes and reads below confirm.
void TestACCompetitorData::starterLayout()
{
    QCOMPARE(sizeof(Starter_t), size_t(416));
    QCOMPARE(alignof(Starter_t), size_t(4));
    QCOMPARE(offsetof(Starter_t, teamID), size_t(412));
    Starter_t s = zeroedStarter();
    s.s3 = 17;
    strcpy(s.u29, "1001a");
    QCOMPARE(s.s[3], 17);
    QCOMPARE(QByteArray(s.u[29]), QByteArray("1001a"));
}

void TestACCompetitorData::defaultEntryGivesZeroRecord()
{
    Starter_t s;
    // Filled with a value other than 0, so that any byte toStarter leaves untouched, padding
    // included, differs from the zero record.
    memset(&s, 0xAB, sizeof(s));
    const Starter_t zero = zeroedStarter();
    ACCompetitorData().toStarter(s);
    QCOMPARE(memcmp(&s, &zero, sizeof(s)), 0);
}

void TestACCompetitorData::toStarterFields()
{
    ACCompetitorData e = ownEntry();
    e.StartNr = 101;
    // One athlete more than the record has places for; 13 is dropped.
    e.team.regulars = {7, 8, 9, 10, 11, 12, 13};
    // Too large for the 16-bit field, which keeps the remainder: 70000 - 65536 = 4464.
    e.setGiven(70000);
    Starter_t s;
    memset(&s, 0xAB, sizeof(s));
    QCOMPARE(&e.toStarter(s), &s);
    QCOMPARE(s.ID, 4);
    QCOMPARE(s.Verein, 12);
    QCOMPARE(QByteArray(s.WbName), QByteArray("Alpha"));
    QCOMPARE(QList<int>({s.s0, s.s1, s.s2, s.s3, s.s4, s.s5}), (QList<int>{7, 8, 9, 10, 11, 12}));
    QCOMPARE(quint32(s.Prufsumme), e.figures.checkSum());
    QCOMPARE(s.PbDatum, qint32(dateToSeconds(QDate(2019, 5, 24))));
    QCOMPARE(QString::fromUtf8(s.PbOrt), QStringLiteral("Köln"));
    QCOMPARE(s.m_w, 1);
    QCOMPARE(s.Diszi, 1);
    QCOMPARE(s.AK, 3);
    QCOMPARE(s.Bestleistung, quint16(1250));
    QCOMPARE(s.aufgestellt, quint16(4464));
    QCOMPARE(QByteArray(s.u0), QByteArray("1001a"));
    QCOMPARE(QByteArray(s.u1), QByteArray("1002a"));
    // All 8 bytes of an unused code must be cleared, not only the first, or old bytes would remain
    // behind the end of the text.
    for (int i = 2; i < 30; ++i)
        QCOMPARE(memcmp(s.u[i], "\0\0\0\0\0\0\0\0", 8), 0);
    QCOMPARE(s.errorFlags, 0);
    QCOMPARE(s.ruleFlags, 0);
    QCOMPARE(s.reserved[0], 0);
    QCOMPARE(s.reserved[1], 0);
    QCOMPARE(s.StartNr, 101);
    QCOMPARE(s.teamID, 0);
}

// For a stored team the record carries the team's name instead of the sheet's. "Sheet name" is
// therefore gone after the way there and back, and both names read "Team Nord".
void TestACCompetitorData::storedTeamNameGoesIntoRecord()
{
    ACCompetitorData e = ownEntry();
    e.team.ID = 5;
    e.team.setName(QStringLiteral("Team Nord"));
    e.setName(QStringLiteral("Sheet name"));
    Starter_t s;
    e.toStarter(s);
    QCOMPARE(QByteArray(s.WbName), QByteArray("Team Nord"));
    QCOMPARE(s.teamID, 5);
    QTest::ignoreMessage(QtDebugMsg, "ACCompetitorData ( const Starter_t) TeamID= 5 \"Team Nord\"");
    const ACCompetitorData back(s);
    QCOMPARE(back.WbName, QStringLiteral("Team Nord"));
    QCOMPARE(back.team.Name, QStringLiteral("Team Nord"));
    QCOMPARE(back.team.ID, 5);
}

void TestACCompetitorData::fromStarterFields()
{
    Starter_t s = zeroedStarter();
    s.ID = 8;
    s.Verein = -3;
    strcpy(s.WbName, "Anna \"B\";");
    // Places 0 to 3 hold 4, 0, 9, 4. Empty places and repeated athletes are skipped when reading,
    // which gives 4, 9; an athlete's index can thus differ from the place in the record.
    s.s0 = 4;
    s.s2 = 9;
    s.s3 = 4;
    s.Prufsumme = 12345; // not read
    s.PbDatum = qint32(dateToSeconds(QDate(2021, 3, 4)));
    strcpy(s.PbOrt, "Bonn");
    s.m_w = 3;
    s.Diszi = 2;
    s.AK = 5;
    // This value and the 65535 below exceed the signed 16-bit range, so they come back right only
    // if the fields are read as unsigned.
    s.Bestleistung = 60000;
    s.aufgestellt = 65535;
    strcpy(s.u0, "2001a");
    memcpy(s.u1, "2002b\0\0\0", 8);
    memcpy(s.u2, "2003abcd", 8); // no NUL: read up to the field's end, invalid
    s.StartNr = 205;
    s.teamID = 0;
    const ACCompetitorData e(s);
    QCOMPARE(e.ID, 8);
    QCOMPARE(e.Verein, -3);
    // Only the sheet's name has its special characters replaced; the team's name keeps the text of
    // the record.
    QCOMPARE(e.WbName, QStringLiteral("Anna 'B',"));
    QCOMPARE(e.team.Name, QStringLiteral("Anna \"B\";"));
    QCOMPARE(e.team.regulars, (QList<int>{4, 9}));
    QCOMPARE(e.team.BestDatum, QDate(2021, 3, 4));
    QCOMPARE(e.team.BestOrt, QStringLiteral("Bonn"));
    QCOMPARE(e.getGender(), 3);
    QCOMPARE(e.getDisci(), 2);
    QCOMPARE(e.getAgeClass(), 5);
    QCOMPARE(e.team.Best, quint16(60000));
    QCOMPARE(e.aufgestellt, 65535);
    QCOMPARE(e.figure(0), QStringLiteral("2001a"));
    QCOMPARE(e.figure(1), QStringLiteral("2002b"));
    QCOMPARE(e.figure(2), QString());
    QCOMPARE(e.StartNr, 205);
    QCOMPARE(e.team.ID, 0);
    QCOMPARE(e.error, 0);
}

// The first code decides, not the record's Diszi of 4. 1001a does not fit 2001a and is dropped,
// but its place stays empty, so 2002a keeps index 2. Unlike setFigure(), reading a record leaves
// team.discipline alone.
void TestACCompetitorData::mixedDisciplinesKeepFirst()
{
    Starter_t s = zeroedStarter();
    s.Diszi = 4;
    strcpy(s.u0, "2001a");
    strcpy(s.u1, "1001a");
    strcpy(s.u2, "2002a");
    const ACCompetitorData e(s);
    QCOMPARE(e.figure(0), QStringLiteral("2001a"));
    QCOMPARE(e.figure(1), QString());
    QCOMPARE(e.figure(2), QStringLiteral("2002a"));
    QCOMPARE(e.figures.discipline, 2);
    QCOMPARE(e.team.discipline, 4); // the codes do not set it here
}

// The number picks the case in the switch of isEqual(). A check sum of 0 counts as not given and
// is accepted, while any other wrong one is not. The best place is not compared.
void TestACCompetitorData::isEqual_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("equal");
    QTest::newRow("own record") << 0 << true;
    QTest::newRow("check sum not given") << 1 << true;
    QTest::newRow("wrong check sum") << 2 << false;
    QTest::newRow("other club") << 3 << false;
    QTest::newRow("other athlete") << 4 << false;
    QTest::newRow("other declared points") << 5 << false;
    QTest::newRow("other code") << 6 << false;
    QTest::newRow("other name") << 7 << false;
    QTest::newRow("other start number") << 8 << false;
    QTest::newRow("other ID") << 9 << false;
    QTest::newRow("other discipline") << 10 << false;
    QTest::newRow("other best place") << 11 << true;
}

void TestACCompetitorData::isEqual()
{
    QFETCH(int, change);
    QFETCH(bool, equal);
    ACCompetitorData e = ownEntry();
    // A second athlete gives case 4 a filled place to change from 8 to 9.
    e.setAthlete(1, 8);
    e.StartNr = 101;
    Starter_t s;
    // The record starts as an exact image of the entry and then changes in one field, so the
    // result depends on that field alone.
    e.toStarter(s);
    switch (change) {
    case 1: s.Prufsumme = 0; break;
    case 2: s.Prufsumme += 1; break;
    case 3: s.Verein = 13; break;
    case 4: s.s1 = 9; break;
    case 5: s.aufgestellt = 1; break;
    case 6: strcpy(s.u1, "1005a"); break;
    case 7: strcpy(s.WbName, "Alphb"); break;
    case 8: s.StartNr = 102; break;
    case 9: s.ID = 5; break;
    case 10: s.Diszi = 2; break;
    case 11: strcpy(s.PbOrt, "Bonn"); break;
    default: break;
    }
    QCOMPARE(e.isEqual(s), equal);
}

// The record is written while 30 is a substitute, yet it equals the entry once the list is empty.
// Substitutes leave no trace in it, so a record can never confirm an entry that has some.
void TestACCompetitorData::substitutesNeverEqual()
{
    ACCompetitorData e = ownEntry();
    e.setDisci(1, false);
    e.team.substitutes = {30};
    Starter_t s;
    e.toStarter(s);
    QVERIFY(!e.isEqual(s));
    e.team.substitutes.clear();
    QVERIFY(e.isEqual(s));
}

void TestACCompetitorData::namesAreCutAtCharacters()
{
    // 62 bytes, then a two-byte character that would end at byte 64.
    const QString longName = QString(62, QLatin1Char('a')) + QStringLiteral("äb");
    // The euro sign takes three bytes in UTF-8, which no longer fit after 30 letters. It must go
    // as a whole, since a part of it would not be valid text.
    const QString longPlace = QString(30, QLatin1Char('p')) + QStringLiteral("€");
    ACCompetitorData e;
    e.setName(longName);
    e.setBestOrt(longPlace);
    Starter_t s;
    e.toStarter(s);
    // 63 bytes would fit before the closing NUL, but the 63rd is the first half of the two-byte
    // character, so the cut falls back to 62. The "b" behind it is lost too.
    QCOMPARE(qstrlen(s.WbName), uint(62));
    QCOMPARE(qstrlen(s.PbOrt), uint(30));

    const ACCompetitorData back(s);
    QCOMPARE(back.WbName, QString(62, QLatin1Char('a')));
    QCOMPARE(back.team.BestOrt, QString(30, QLatin1Char('p')));

    // Characters that fit whole are kept.
    e.setName(QString(61, QLatin1Char('a')) + QStringLiteral("ä"));
    e.toStarter(s);
    const ACCompetitorData whole(s);
    QCOMPARE(whole.WbName, QString(61, QLatin1Char('a')) + QStringLiteral("ä"));
}

void TestACCompetitorData::rawRecordTextsStayInTheirStatement()
{
    JorvDB db;
    QVERIFY(db.open(tempFilePath("entries.ldb"), false));
    QVERIFY(ACTeamData::createTable(db));
    // A table with one row that the DELETE inside the text would empty. Its count is checked after
    // the insert.
    QVERIFY(db.exec("CREATE TABLE sportler ( ID INTEGER PRIMARY KEY );"));
    QVERIFY(db.exec("INSERT INTO sportler VALUES ( 1 );"));

    // A record as it may arrive from the network: raw bytes in every text.
    Starter_t s = zeroedStarter();
    s.s0 = 1;
    s.Diszi = 1;
    // Writes into the record directly, so the text gets there without the replacements of
    // setName() and setBestOrt(). It is the constructor that has to make them.
    toCharBuffer(s.WbName, attack, int(sizeof(s.WbName)));
    toCharBuffer(s.PbOrt, attack, int(sizeof(s.PbOrt)));
    ACCompetitorData e(s);
    const QString safe = QStringLiteral("x',DELETE FROM sportler,--");
    QCOMPARE(e.WbName, safe);
    QCOMPARE(e.team.BestOrt, safe);
    // Assigned to the member directly, so no setter has touched the text; the replacement has to
    // happen when the statement is built.
    e.team.Email = attack;

    const QString statement = e.team.sqlInsertUpdate();
    // The only semicolon is the one that ends the statement, so none of the three texts could
    // start a second one.
    QCOMPARE(statement.count(QLatin1Char(';')), 1);
    QVERIFY(statement.endsWith(QStringLiteral(" );")));
    const int id = e.team.insertIntoDB(db);
    QVERIFY(id > 0);
    QCOMPARE(db.count("sportler"), 1);

    ACTeamData stored;
    QVERIFY(ACTeamData::getById(db, stored, id));
    QCOMPARE(stored.Name, safe);
    QCOMPARE(stored.BestOrt, safe);
    QCOMPARE(stored.Email, safe);
    QCOMPARE(db.count("Teams"), 1);
    // Comes last because db closes when it leaves scope, after the final line of the test.
    QTest::ignoreMessage(QtDebugMsg, "JorvDB::close()");
}

JORV_TEST_MAIN(TestACCompetitorData)

} // namespace tst_accompetitordata
#include "tst_accompetitordata.moc"
