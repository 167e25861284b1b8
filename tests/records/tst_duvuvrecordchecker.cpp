// The record check of a received sheet over a small office database: which
// sets are compared (categories, the women's fallback, nations, outdated
// sets), the questions asked and their answers, the one announcement, the
// stored values and lists and the opened forms; sheets that are not checked;
// and the check of outdated record data before a competition.
#include "core/jorvprops.h"
#include "model/accompetitordata.h"
#include "model/competition.h"
#include "records/duvuvrecordchecker.h"
#include "recordsbed.h"
#include "running/duvuvsettings.h"
#include "testsupport.h"

#include <QMessageBox>
#include <QSignalSpy>
#include <QtTest>
#include "testmain.h"

#include <functional>

namespace tst_duvuvrecordchecker {

namespace {

using BedAction = std::function<void(RecordsBed&)>;

// A set listed in "Record_List", current (both dates today) unless aged.
DuvuvRecordsBase& makeSet(RecordsBed& bed, const QString& name, int type, const QString& condition = QString())
{
    // The static pointer keeps just the latest set alive, so the returned reference is valid until
    // the next makeSet call. A row with two sets therefore has to finish with the first before it
    // makes the second. What was written stays in the property store and is found again by name.
    static std::unique_ptr<DuvuvRecordsBase> set;
    set = std::make_unique<DuvuvRecordsBase>(name, nullptr, &bed.office.db, nullptr);
    DuvuvRecordsBase::addToRecordList(name);
    set->setTitle(name + QStringLiteral("-Rekord"));
    set->setType(type);
    set->setCondition(condition);
    // True addresses the date of the last update, false the date of the last visit. Both are
    // written because a set counts as outdated once both lie more than 14 days back.
    set->setDate(true, nullptr);
    set->setDate(false, nullptr);
    return *set;
}

// Gives a stored record in whole hundredths. getValue adds a thousandth to what is stored, so the
// cut to int lands on the right number: 18337 is read as 183.371, times 100 is 18337.1, cut to
// 18337. A category without a key reads as 10.001 and gives 1000, a stored zero gives 0.
int stored(RecordsBed& bed, const QString& name, int diszi, int ak, int gender)
{
    // A new object of the same name is used because makeSet may have replaced its own by now; the
    // value comes from the property store.
    DuvuvRecordsBase set(name, nullptr, &bed.office.db, nullptr);
    return int(set.getValue(diszi, ak, gender) * 100.0);
}

// Returns the list exactly as stored, separators included, so that the rows can tell
// "MAC;JPN;HKG;" from "MAC;JPN;HKG;;KOR".
QString listOf(RecordsBed& bed, const QString& name, bool white)
{
    DuvuvRecordsBase set(name, nullptr, &bed.office.db, nullptr);
    return white ? set.getWhitelist() : set.getBlacklist();
}

// Plain ints, since the answers column holds a QList<int> and the recorder is fed from it.
const int Yes = QMessageBox::Yes;
const int No = QMessageBox::No;
const int Ok = QMessageBox::Ok;

// What the check of the current row handed to the desktop.
const DesktopRecorder* desktopNow = nullptr;

} // namespace

} // namespace tst_duvuvrecordchecker

// The macro specialises a template of Qt and has to stand at global scope, which is why the
// namespace is closed before it and opened again after it. Without it BedAction could not be a
// column type of a data table.
Q_DECLARE_METATYPE(tst_duvuvrecordchecker::BedAction)

namespace tst_duvuvrecordchecker {

// Qt Test calls init and cleanup around every data row, so each row starts with a bed of its own
// and no row sees the sets, sheets or lists of another. A slot ending in _data fills the table for
// the slot of the same name.
class TestDuvuvRecordChecker : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void check_data();
    void check();
    void questionTexts();
    void sheetsNotChecked_data();
    void sheetsNotChecked();
    void missingSheet();
    void outdatedData_data();
    void outdatedData();

private:
    // An entry of the discipline with one athlete per nation, all of the age,
    // declaring the points, started with number 101.
    int addEntry(int discipline, int gender, int ageClass, const QStringList& nations, int age, int given);

    // Owned by the fixture: made in init, deleted in cleanup. It is still null while a _data slot
    // runs, so the tables hold functions that receive the bed later.
    RecordsBed* bed = nullptr;
    // Number of the club made in init; addEntry gives it to the athletes as well as to the entry.
    int club = 0;
};

void TestDuvuvRecordChecker::init()
{
    bed = new RecordsBed;
    // A failed check leaves init at once, and Qt Test then skips the test function, so the tests
    // can take an open database for granted.
    QVERIFY(bed->open(QStringLiteral("checker")));
    club = bed->office.club(QStringLiteral("RV Halle"), QStringLiteral("Sachsen-Anhalt"));
}

void TestDuvuvRecordChecker::cleanup()
{
    delete bed;
    bed = nullptr;
}

// The length of the nations list decides how many athletes the entry gets, so a pair needs two
// codes even when they are equal. The points are hundredths: 18337 stands for 183.37. The returned
// sheet number is what judge and checkRecord take, not to be confused with the start number 101.
int TestDuvuvRecordChecker::addEntry(int discipline, int gender, int ageClass, const QStringList& nations, int age,
                                     int given)
{
    QList<int> athletes;
    // The birth year is the current year less the age, so the athletes have the wanted age by
    // calendar year on whatever day the test runs. An age of 18 is what puts an entry of the elite
    // class into the junior category.
    for (int i = 0; i < nations.size(); ++i)
        athletes << bed->office.athlete(QStringLiteral("Anna%1").arg(i), QStringLiteral("Rad"), club, nations.at(i),
                                        QDate::currentDate().year() - age);
    ACCompetitorData e;
    e.Verein = club;
    // The angle brackets are there on purpose: the prompts are rich text, and check() expects the
    // name escaped as "Anna &lt;B&gt;".
    e.setName(QStringLiteral("Anna <B>"));
    e.setDisci(discipline, true);
    e.setGender(gender);
    e.setAgeClass(ageClass);
    for (int i = 0; i < athletes.size(); ++i)
        e.setAthlete(i, athletes.at(i));
    e.setGiven(given);
    const int sheet = bed->office.db.insertStarter(e);
    bed->office.start(sheet, 101);
    return sheet;
}

// Each row gives the sets to prepare, the entry, the answers in the order the prompts appear, and
// a function that looks at the store afterwards. Sets and after are stored functions because the
// bed of the row is made later, in init; whatever they use from here has to be captured by value.
void TestDuvuvRecordChecker::check_data()
{
    QTest::addColumn<BedAction>("sets");
    QTest::addColumn<int>("discipline");
    QTest::addColumn<int>("gender");
    QTest::addColumn<int>("ageClass");
    QTest::addColumn<QStringList>("nations");
    QTest::addColumn<int>("age");
    QTest::addColumn<int>("score");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("prompts");   // a text of each prompt, in order
    QTest::addColumn<QString>("announced");     // title of the signal, empty: none
    QTest::addColumn<BedAction>("after");

    const QStringList GER{"GER"};
    // The end of the announcement. A question also holds the title between the two isolate
    // characters, but follows it with "</b>" and not with "</font>", so this piece cannot match a
    // question by mistake.
    const QString message = QStringLiteral("</b>\u2068%1-Rekord\u2069</font>");

    // An equal result counts as a record: 183.37 against 183.37 is announced, although getValue
    // reads the stored one as 183.371. The next row, with 183.36, shows the other side of the
    // limit.
    QTest::newRow("equal hundredths")
        << BedAction([](RecordsBed& b) { makeSet(b, "A", 5).setValue(1, 7, 2, 183.37); }) << 1 << 2 << 7 << GER
        << 30 << 18337 << QList<int>() << QStringList{message.arg("A")} << "A-Rekord"
        << BedAction([](RecordsBed& b) { QCOMPARE(stored(b, "A", 1, 7, 2), 18337); });
    QTest::newRow("one hundredth short")
        << BedAction([](RecordsBed& b) { makeSet(b, "A", 5).setValue(1, 7, 2, 183.37); }) << 1 << 2 << 7 << GER
        << 30 << 18336 << QList<int>() << QStringList() << ""
        << BedAction([](RecordsBed& b) { QCOMPARE(stored(b, "A", 1, 7, 2), 18337); });
    // The women's value of the 6er disciplines is not read, so a women's entry is measured against
    // the open record of 150 and its 151.00 is stored under gender 1.
    QTest::newRow("6er women against the open record")
        << BedAction([](RecordsBed& b) { makeSet(b, "A", 5).setValue(6, 7, 1, 150); }) << 6 << 2 << 7
        << QStringList{"GER", "GER"} << 30 << 15100 << QList<int>() << QStringList{message.arg("A")} << "A-Rekord"
        << BedAction([](RecordsBed& b) { QCOMPARE(stored(b, "A", 6, 7, 1), 15100); });
    QTest::newRow("women's value only")
        << BedAction([](RecordsBed& b) {
               // The result of 160 lies between the two values: it beats the women's 150 and
               // misses the open 190. Just the women's value may change.
               DuvuvRecordsBase& s = makeSet(b, "A", 5);
               s.setValue(1, 7, 2, 150);
               s.setValue(1, 7, 1, 190);
           })
        << 1 << 2 << 7 << GER << 30 << 16000 << QList<int>() << QStringList{message.arg("A")} << "A-Rekord"
        << BedAction([](RecordsBed& b) {
               QCOMPARE(stored(b, "A", 1, 7, 2), 16000);
               QCOMPARE(stored(b, "A", 1, 7, 1), 19000);
           });
    QTest::newRow("women without a women's record")
        << BedAction([](RecordsBed& b) {
               // The zero has to be written. A category without a key would read as 10.00 and be
               // beaten as a women's record, while a stored zero sends the check on to the open
               // value. There 160 beats 150, and the women's zero stays as it is.
               DuvuvRecordsBase& s = makeSet(b, "A", 5);
               s.setValue(1, 7, 2, 0);
               s.setValue(1, 7, 1, 150);
           })
        << 1 << 2 << 7 << GER << 30 << 16000 << QList<int>() << QStringList{message.arg("A")} << "A-Rekord"
        << BedAction([](RecordsBed& b) {
               QCOMPARE(stored(b, "A", 1, 7, 1), 16000);
               QCOMPARE(stored(b, "A", 1, 7, 2), 0);
           });
    QTest::newRow("junior in the elite class")
        << BedAction([](RecordsBed& b) {
               // The entry is in class 7, but at 18 the athlete may also set a junior record. 160
               // beats the junior 150 and not the elite 200, so category 6 changes and 7 stays.
               // The next row repeats this at 30, where the junior value is out of reach.
               DuvuvRecordsBase& s = makeSet(b, "A", 5);
               s.setValue(1, 6, 2, 150);
               s.setValue(1, 7, 2, 200);
           })
        << 1 << 2 << 7 << GER << 18 << 16000 << QList<int>() << QStringList{message.arg("A")} << "A-Rekord"
        << BedAction([](RecordsBed& b) {
               QCOMPARE(stored(b, "A", 1, 6, 2), 16000);
               QCOMPARE(stored(b, "A", 1, 7, 2), 20000);
           });
    QTest::newRow("adult in the elite class")
        << BedAction([](RecordsBed& b) {
               DuvuvRecordsBase& s = makeSet(b, "A", 5);
               s.setValue(1, 6, 2, 150);
               s.setValue(1, 7, 2, 200);
           })
        << 1 << 2 << 7 << GER << 30 << 16000 << QList<int>() << QStringList() << ""
        << BedAction([](RecordsBed& b) { QCOMPARE(stored(b, "A", 1, 6, 2), 15000); });
    // Age class 3 is no record category of its own; its result is measured against category 5,
    // where 110 beats 100.
    QTest::newRow("pupil of age class 3")
        << BedAction([](RecordsBed& b) { makeSet(b, "A", 5).setValue(1, 5, 2, 100); }) << 1 << 2 << 3 << GER << 12
        << 11000 << QList<int>() << QStringList{message.arg("A")} << "A-Rekord"
        << BedAction([](RecordsBed& b) { QCOMPARE(stored(b, "A", 1, 5, 2), 11000); });
    // Both nations are on both lists, and still neither set of type 1 or 2 is compared, because
    // the two athletes differ in nation. The 1000 checked afterwards is the value read from a
    // category without a key. The next row shows that a set of type 5 has no such limit.
    QTest::newRow("pair of two nations, nation sets")
        << BedAction([](RecordsBed& b) {
               makeSet(b, "N", 2).setWhitelist("GER;SUI;");
               makeSet(b, "C", 1).setWhitelist("GER;SUI;");
           })
        << 2 << 2 << 7 << QStringList{"GER", "SUI"} << 30 << 12000 << QList<int>() << QStringList() << ""
        << BedAction([](RecordsBed& b) { QCOMPARE(stored(b, "N", 2, 7, 2), 1000); });
    QTest::newRow("pair of two nations, other record")
        << BedAction([](RecordsBed& b) { makeSet(b, "O", 5); }) << 2 << 2 << 7 << QStringList{"GER", "SUI"} << 30
        << 12000 << QList<int>() << QStringList{message.arg("O")} << "O-Rekord"
        << BedAction([](RecordsBed& b) { QCOMPARE(stored(b, "O", 2, 7, 2), 12000); });
    // Yes adds the nation to the white list with a separator of its own, hence the double one in
    // "MAC;JPN;HKG;;KOR". The set has no conditions, so the announcement follows at once; no
    // answer is queued for it.
    QTest::newRow("continental, nation accepted")
        << BedAction([](RecordsBed& b) { makeSet(b, "C", 1).setWhitelist("MAC;JPN;HKG;"); }) << 1 << 2 << 7
        << QStringList{"KOR"} << 30 << 12000 << QList<int>{Yes}
        << QStringList{"Nationalität <b>KOR</b>", message.arg("C")} << "C-Rekord"
        << BedAction([](RecordsBed& b) {
               QCOMPARE(listOf(b, "C", true), QStringLiteral("MAC;JPN;HKG;;KOR"));
               QCOMPARE(listOf(b, "C", false), QString());
               QCOMPARE(stored(b, "C", 1, 7, 2), 12000);
           });
    // No puts the nation on the black list, which the row "nation refused before" then shows to
    // work without a question. The white list and the record value stay untouched.
    QTest::newRow("continental, nation refused")
        << BedAction([](RecordsBed& b) { makeSet(b, "C", 1).setWhitelist("MAC;JPN;HKG;"); }) << 1 << 2 << 7
        << QStringList{"KOR"} << 30 << 12000 << QList<int>{No} << QStringList{"Nationalität <b>KOR</b>"} << ""
        << BedAction([](RecordsBed& b) {
               QCOMPARE(listOf(b, "C", true), QStringLiteral("MAC;JPN;HKG;"));
               QCOMPARE(listOf(b, "C", false), QStringLiteral(";KOR"));
               QCOMPARE(stored(b, "C", 1, 7, 2), 1000);
           });
    // 255 codes: the nation's answer would make a list of 1024 bytes.
    const QString fullList = QStringLiteral("MAC;").repeated(255);
    // 255 codes of four bytes make 1020; the added ";KOR" brings 1024, one byte over the limit of
    // 1023. The placeholder takes the name of the list that could not be stored.
    const QString notStored = QStringLiteral("Die Einstellung <b>C-Rekord, %1</b> wurde <b>nicht gespeichert</b>."
                                             "<br><br>Der Text ist mit 1024 Bytes zu lang");
    // A failed store does not undo the answer: the warning appears between question and
    // announcement, and the record still counts. The following row shows the same for a refusal,
    // which ends the check of the set though the black list could not take the nation.
    QTest::newRow("continental, nation accepted, white list full")
        << BedAction([fullList](RecordsBed& b) { makeSet(b, "C", 1).setWhitelist(fullList); }) << 1 << 2 << 7
        << QStringList{"KOR"} << 30 << 12000 << QList<int>{Yes}
        << QStringList{"Nationalität <b>KOR</b>", notStored.arg("white list"), message.arg("C")} << "C-Rekord"
        << BedAction([fullList](RecordsBed& b) {
               QCOMPARE(listOf(b, "C", true), fullList);
               QCOMPARE(stored(b, "C", 1, 7, 2), 12000);
           });
    QTest::newRow("continental, nation refused, black list full")
        << BedAction([fullList](RecordsBed& b) { makeSet(b, "C", 1).setBlacklist(fullList); }) << 1 << 2 << 7
        << QStringList{"KOR"} << 30 << 12000 << QList<int>{No}
        << QStringList{"Nationalität <b>KOR</b>", notStored.arg("black list")} << ""
        << BedAction([fullList](RecordsBed& b) {
               QCOMPARE(listOf(b, "C", false), fullList);
               QCOMPARE(stored(b, "C", 1, 7, 2), 1000);
           });
    // Nations are compared without regard to case: "kor" on the list covers KOR, so there is no
    // question and no second entry.
    QTest::newRow("continental, nation known in other case")
        << BedAction([](RecordsBed& b) { makeSet(b, "C", 1).setWhitelist("MAC;kor"); }) << 1 << 2 << 7
        << QStringList{"KOR"} << 30 << 12000 << QList<int>() << QStringList{message.arg("C")} << "C-Rekord"
        << BedAction([](RecordsBed& b) { QCOMPARE(listOf(b, "C", true), QStringLiteral("MAC;kor")); });
    QTest::newRow("continental, nation refused before")
        << BedAction([](RecordsBed& b) { makeSet(b, "C", 1).setBlacklist(";KOR"); }) << 1 << 2 << 7
        << QStringList{"KOR"} << 30 << 12000 << QList<int>() << QStringList() << ""
        << BedAction([](RecordsBed& b) { QCOMPARE(listOf(b, "C", false), QStringLiteral(";KOR")); });
    // A national set passes over a foreign nation in silence. Unlike a continental set it asks
    // nothing and leaves its list alone.
    QTest::newRow("national, other nation")
        << BedAction([](RecordsBed& b) { makeSet(b, "SUI", 2).setWhitelist("SUI;"); }) << 1 << 2 << 7 << GER << 30
        << 12000 << QList<int>() << QStringList() << ""
        << BedAction([](RecordsBed& b) { QCOMPARE(listOf(b, "SUI", true), QStringLiteral("SUI;")); });
    // An empty nation must not lead to a question, since either answer would put an empty code on
    // a list of the continental set.
    QTest::newRow("starter without nation")
        << BedAction([](RecordsBed& b) {
               makeSet(b, "SUI", 2).setWhitelist("SUI;");
               makeSet(b, "ASIA", 1).setWhitelist("MAC;");
           })
        << 1 << 2 << 7 << QStringList{""} << 30 << 12000 << QList<int>() << QStringList() << ""
        << BedAction([](RecordsBed& b) {
               QCOMPARE(listOf(b, "ASIA", true), QStringLiteral("MAC;"));
               QCOMPARE(listOf(b, "ASIA", false), QString());
               QCOMPARE(stored(b, "SUI", 1, 7, 2), 1000);
           });
    QTest::newRow("outdated set")
        << BedAction([](RecordsBed& b) {
               // Both dates have to be aged. With one of them at 14 days or less the set would
               // still be current, and 120 would beat the 10.00 of the empty category.
               DuvuvRecordsBase& s = makeSet(b, "A", 5);
               const QDate old = QDate::currentDate().addDays(-15);
               s.setDate(true, &old);
               s.setDate(false, &old);
           })
        << 1 << 2 << 7 << GER << 30 << 12000 << QList<int>() << QStringList() << ""
        << BedAction([](RecordsBed& b) { QCOMPARE(stored(b, "A", 1, 7, 2), 1000); });
    // The national set is listed first, yet the world set is asked first. Once the world record is
    // accepted the national one is stored without its own question or announcement, so one Yes
    // serves both sets. The form of the announced world record goes to the desktop.
    QTest::newRow("world and national, both accepted")
        << BedAction([](RecordsBed& b) {
               makeSet(b, "N", 2, "<i>national</i>").setWhitelist("GER");
               makeSet(b, "W", 0, "<i>world</i>").setApproval("https://forms.test/world.pdf");
           })
        << 1 << 2 << 7 << GER << 30 << 12000 << QList<int>{Yes}
        << QStringList{"Bedingungen für einen <b>\u2068W-Rekord\u2069</b> erfüllt?<br><br><i>world</i>", message.arg("W")}
        << "W-Rekord"
        << BedAction([](RecordsBed& b) {
               QCOMPARE(stored(b, "W", 1, 7, 2), 12000);
               QCOMPARE(stored(b, "N", 1, 7, 2), 12000);
               QCOMPARE(desktopNow->urls, QList<QUrl>{QUrl("https://forms.test/world.pdf")});
           });
    // After No to the world record the check goes on to the national set, which now asks for its
    // own conditions and is the one announced. The form of the refused set must stay closed.
    QTest::newRow("world refused, national accepted")
        << BedAction([](RecordsBed& b) {
               makeSet(b, "N", 2, "<i>national</i>").setWhitelist("GER");
               makeSet(b, "W", 0, "<i>world</i>").setApproval("https://forms.test/world.pdf");
           })
        << 1 << 2 << 7 << GER << 30 << 12000 << QList<int>{No, Yes}
        << QStringList{"<i>world</i>", "<i>national</i>", message.arg("N")} << "N-Rekord"
        << BedAction([](RecordsBed& b) {
               QCOMPARE(stored(b, "W", 1, 7, 2), 1000);
               QCOMPARE(stored(b, "N", 1, 7, 2), 12000);
               QVERIFY(desktopNow->urls.isEmpty());
           });
    // The set of type 3 is stored silently after the world record, but the one of type 5 asks its
    // conditions even then. The announcement comes before that question, so the first queued
    // answer is the Ok for it and No belongs to the question.
    QTest::newRow("other record asked after a found one")
        << BedAction([](RecordsBed& b) {
               makeSet(b, "O", 5, "<i>other</i>");
               makeSet(b, "W", 0);
               makeSet(b, "B", 3);
           })
        << 1 << 2 << 7 << GER << 30 << 12000 << QList<int>{Ok, No}
        << QStringList{message.arg("W"), "<i>other</i>"} << "W-Rekord"
        << BedAction([](RecordsBed& b) {
               QCOMPARE(stored(b, "W", 1, 7, 2), 12000);
               QCOMPARE(stored(b, "B", 1, 7, 2), 12000);
               QCOMPARE(stored(b, "O", 1, 7, 2), 1000);
           });
}

void TestDuvuvRecordChecker::check()
{
    QFETCH(BedAction, sets);
    QFETCH(int, discipline);
    QFETCH(int, gender);
    QFETCH(int, ageClass);
    QFETCH(QStringList, nations);
    QFETCH(int, age);
    QFETCH(int, score);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, prompts);
    QFETCH(QString, announced);
    QFETCH(BedAction, after);

    sets(*bed);
    const int sheet = addEntry(discipline, gender, ageClass, nations, age, score);
    // State 4 is the final one, without which the sheet would not be checked. With the two zeros
    // the result equals the declared points.
    bed->office.judge(sheet, 1, 4, 0, 0);

    PromptRecorder recorder;
    for (int answer : answers)
        recorder.queueAnswer(answer);
    DesktopRecorder desktop;
    // The after functions were made before this recorder existed and reach it through the pointer.
    // It is cleared at the end because the recorder is local to this function.
    desktopNow = &desktop;
    DuvuvRecordChecker checker(&bed->office.db, &bed->reglement);
    // The spy counts from its construction on, so it has to stand before checkRecord.
    QSignalSpy spy(&checker, &DuvuvRecordChecker::recordAchieved);
    checker.checkRecord(sheet);

    QStringList texts;
    for (const UserPrompt& p : recorder.prompts)
        texts << p.text;
    // The sizes come first: a difference ends the test here, and the loop below can index both
    // lists safely.
    QCOMPARE(texts.size(), prompts.size());
    for (int i = 0; i < prompts.size(); ++i)
        QVERIFY2(texts.at(i).contains(prompts.at(i)), qPrintable(texts.at(i)));
    for (const UserPrompt& p : recorder.prompts)
        QCOMPARE(p.title, QStringLiteral("Rekorde"));

    if (announced.isEmpty()) {
        QCOMPARE(spy.count(), 0);
    } else {
        // One signal at most, even where several sets were beaten. It carries the start number 101
        // and not the number of the sheet.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().at(0).toInt(), 101);
        QCOMPARE(spy.first().at(1).toString(), announced);
        // Looks the announcement up in the expected texts and uses its position for the recorded
        // ones, which works because both lists were found equal in length and order. With "nation
        // accepted" this is position 1, after the question.
        const UserPrompt& shown = recorder.prompts.at(prompts.indexOf(QRegularExpression(QStringLiteral(".*-Rekord\u2069</font>"))));
        QCOMPARE(shown.text, QStringLiteral("<font size=\"+8\"><b>\u2068Anna &lt;B&gt;\u2069<br><br>%1<br><br></b>\u2068%2\u2069</font>")
                                 .arg(QString::asprintf("%5.2lf", score / 100.0), announced));
        QCOMPARE(shown.icon, int(QMessageBox::Information));
    }
    after(*bed);
    desktopNow = nullptr;
}

// Set name, nation and starter all hold characters of markup and must appear escaped, while the
// conditions are markup themselves and go in as they are. No answers are queued; the third prompt
// shows that both questions were taken as accepted.
void TestDuvuvRecordChecker::questionTexts()
{
    makeSet(*bed, "C&C", 1, "<ul><li>Meisterschaft</li></ul>").setWhitelist("MAC");
    const int sheet = addEntry(1, 2, 7, QStringList{"K<R"}, 30, 12000);
    bed->office.judge(sheet, 1, 4, 0, 0);

    PromptRecorder recorder;
    DuvuvRecordChecker checker(&bed->office.db, &bed->reglement);
    checker.checkRecord(sheet);

    QCOMPARE(recorder.prompts.size(), 3);
    const UserPrompt& nation = recorder.prompts.at(0);
    QCOMPARE(nation.text, QStringLiteral("Der Starter <b>101 \u2068Anna &lt;B&gt;\u2069</b> könnte einen neuen <b>\u2068C&amp;C-"
                                         "Rekord\u2069</b> erzielt haben.<br><br>Ist es mit der Nationalität <b>K&lt;R</b> "
                                         "möglich, einen <b>\u2068C&amp;C-Rekord\u2069</b> zu erzielen?"));
    const UserPrompt& conditions = recorder.prompts.at(1);
    QCOMPARE(conditions.text,
             QStringLiteral("Der Starter <b>101 \u2068Anna &lt;B&gt;\u2069</b> könnte einen neuen <b>\u2068C&amp;C-Rekord"
                            "\u2069</b> erzielt haben.<br><br>Sind die nachfolgenden Bedingungen für einen <b>\u2068C&amp;C-"
                            "Rekord\u2069</b> erfüllt?<br><br><ul><li>Meisterschaft</li></ul>"));
    for (const UserPrompt* p : {&nation, &conditions}) {
        QCOMPARE(p->title, QStringLiteral("Rekorde"));
        QCOMPARE(p->buttons, int(QMessageBox::Yes | QMessageBox::No));
        QCOMPARE(p->defaultButton, int(QMessageBox::Yes));
    }
    QCOMPARE(recorder.prompts.at(2).buttons, int(QMessageBox::Ok));
}

// The last judgement decides: a final state 4 followed by 2 is no longer final. The empty list
// leaves the sheet without a judgement, which has its own log text.
void TestDuvuvRecordChecker::sheetsNotChecked_data()
{
    QTest::addColumn<QList<int>>("states");   // jury 1, 2, ... in time order
    QTest::addColumn<QString>("log");

    QTest::newRow("aborted") << QList<int>{2} << "not final";
    QTest::newRow("unfinished") << QList<int>{3} << "not final";
    QTest::newRow("running") << QList<int>{1} << "not final";
    QTest::newRow("final, then aborted") << QList<int>{4, 2} << "not final";
    QTest::newRow("absent") << QList<int>{6} << "has Attest/Fehlt";
    QTest::newRow("certificate") << QList<int>{5} << "has Attest/Fehlt";
    QTest::newRow("no judgement") << QList<int>() << "not found in result list";
}

void TestDuvuvRecordChecker::sheetsNotChecked()
{
    QFETCH(QList<int>, states);
    QFETCH(QString, log);

    // 120 points would beat this 100, so silence and the unchanged 10000 can come just from the
    // state of the sheet. The log line then tells which of the reasons applied.
    makeSet(*bed, "A", 5).setValue(1, 7, 2, 100);
    const int sheet = addEntry(1, 2, 7, QStringList{"GER"}, 30, 12000);
    for (int i = 0; i < states.size(); ++i)
        bed->office.judge(sheet, i + 1, states.at(i), 0, 0);

    PromptRecorder recorder;
    DebugLog messages;
    DuvuvRecordChecker checker(&bed->office.db, &bed->reglement);
    QSignalSpy spy(&checker, &DuvuvRecordChecker::recordAchieved);
    checker.checkRecord(sheet);
    QVERIFY(recorder.prompts.isEmpty());
    QCOMPARE(spy.count(), 0);
    QCOMPARE(stored(*bed, "A", 1, 7, 2), 10000);
    QVERIFY2(messages.lines().join('\n').contains(QStringLiteral("WB: %1 %2").arg(sheet).arg(log)),
             qPrintable(messages.lines().join('\n')));
}

void TestDuvuvRecordChecker::missingSheet()
{
    makeSet(*bed, "A", 5);
    PromptRecorder recorder;
    DebugLog messages;
    DuvuvRecordChecker checker(&bed->office.db, &bed->reglement);
    // The bed is new and holds no sheet at all, so the number cannot exist. The check has to end
    // with a log line and without a prompt.
    checker.checkRecord(4711);
    QVERIFY(recorder.prompts.isEmpty());
    QVERIFY(messages.has(QStringLiteral("DuvuvRecordChecker::checkRecord WB: 4711 not found")));
}

void TestDuvuvRecordChecker::outdatedData_data()
{
    QTest::addColumn<BedAction>("sets");
    QTest::addColumn<int>("daysAhead");     // competition after today; 9999: no date
    QTest::addColumn<bool>("current");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("firstState");

    const BedAction none([](RecordsBed&) {});
    const BedAction fresh([](RecordsBed& b) { makeSet(b, "A", 5); });
    // One current set and one aged by 30 days. "A<" also tests the escaping of titles in the
    // message, and its makeSet call has to come first since the reference to "B" is used
    // afterwards.
    const BedAction oneOld([](RecordsBed& b) {
        makeSet(b, "A<", 5);
        DuvuvRecordsBase& old = makeSet(b, "B", 5);
        const QDate date = QDate::currentDate().addDays(-30);
        old.setDate(true, &date);
        old.setDate(false, &date);
    });
    QTest::newRow("no set") << none << 2 << true << "" << "";
    QTest::newRow("none outdated") << fresh << 2 << true << "" << "";
    // Age is measured at the day of the competition, not today. Two days ahead "A<" is 2 days old
    // and fine, "B" is 32. In the next row, twenty days ahead, "A<" exceeds the 14 days as well
    // and the advice names a time to update.
    QTest::newRow("two days ahead") << oneOld << 2 << false
                                    << QStringLiteral("<p>Für einige <b>Rekorde</b> sind die hinterlegten Daten <b>zu "
                                                      "alt</b>.<p>Bitte aktualisieren Sie die relavanten Rekorde "
                                                      "(oder verzichten auf die Anzeige evtl. Rekorde).")
                                    << "<font color=\"green\">OK</font>";
    QTest::newRow("twenty days ahead") << oneOld << 20 << false
                                       << "<p>Bitte aktualisieren Sie die relavanten Rekorde <b>10 Tage vor dem "
                                          "Wettbewerb</b> (oder verzichten auf die Anzeige evtl. Rekorde)."
                                       << "<font color=\"red\">veraltet</font>";
    // Without a date no age can be worked out, so even the old set raises no warning.
    QTest::newRow("no competition date") << oneOld << 9999 << true << "" << "";
}

void TestDuvuvRecordChecker::outdatedData()
{
    QFETCH(BedAction, sets);
    QFETCH(int, daysAhead);
    QFETCH(bool, current);
    QFETCH(QString, text);
    QFETCH(QString, firstState);

    sets(*bed);
    Competition competition;
    competition.Name = QStringLiteral("Cup");
    if (daysAhead != 9999)
        competition.date = QDate::currentDate().addDays(daysAhead);
    const int id = bed->office.db.insertWettkampf(competition);
    QVERIFY(id > 0);
    // The check gets no competition passed in; it goes by the current one, which has to be set
    // before the call.
    setCurrentWettkampf(id);

    QWidget parent;
    PromptRecorder recorder;
    DuvuvRecordChecker checker(&bed->office.db, &bed->reglement);
    QCOMPARE(checker.checkOutdated(&parent), current);
    if (current) {
        QVERIFY(recorder.prompts.isEmpty());
        return;
    }
    QCOMPARE(recorder.prompts.size(), 1);
    const UserPrompt& box = recorder.prompts.first();
    // Once one set is outdated the message lists them all, the current ones too, each with its
    // state and in the order of the record list.
    QCOMPARE(box.text, text + QStringLiteral("<br><br>\u2068A&lt;\u2069  ...  <b>") + firstState
                           + QStringLiteral("</b><br>\u2068B\u2069  ...  <b><font color=\"red\">veraltet</font></b>"));
    QCOMPARE(box.title, QString());
    QCOMPARE(box.parent, &parent);
    QCOMPARE(box.buttons, int(QMessageBox::Ok));
}

JORV_TEST_MAIN(TestDuvuvRecordChecker)

} // namespace tst_duvuvrecordchecker
#include "tst_duvuvrecordchecker.moc"
