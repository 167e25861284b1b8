// Moving entries into offered classes: the adaptation rule on single sheets,
// the run over the whole database, and the entries administration's veto
// hooks that check every entry written while the window is open.
#include "core/jorvprops.h"
#include "core/reglementdb.h"
#include "entriesfixture.h"
#include "lockholder.h"
#include "model/starter_t.h"
#include "office/duvuvdbadmin.h"
#include "office/duvuvdisziadapter.h"
#include "officefixture.h"
#include "rulesfixture.h"
#include "running/duvuvsettings.h"
#include "sheets/accompetitorsheet.h"
#include "testsupport.h"

#include <QMessageBox>
#include <QSignalSpy>
#include <QtTest>
#include "testmain.h"

#include <cstring>
#include <memory>

namespace tst_duvuvdisziadapter {

namespace {

// Ages are counted at this year.
constexpr int refYear = 2031;

// An office database with one club, a rules database whose age classes
// overlap (3: 11-12, 4: 11-14, 5: 13-16 with one 17-year-old allowed,
// 6: 11-99, 7: 15-99), the settings bound to the office database and the
// current competition dated in January of refYear.
struct AdaptBed
{
    // A constructor can't use the QtTest checks, so the outcome goes into ok and init() tests it
    // there. The globals are set even when opening failed, because the destructor resets them in
    // either case.
    AdaptBed()
    {
        const DebugLog quiet;
        const QString path = createRulesFile(tempFilePath(QStringLiteral("Reglement.ldb")));
        // The chain stops at the first step that fails, so the office database is not opened
        // without a rules file. Class 5 takes two rows: 13 to 16 as the normal range and 17 to 17
        // for the one older rider. The overlaps are what give an age several candidates: 12 lies
        // in 3, 4 and 6, while 15 lies in 5, 6 and 7.
        ok = !path.isEmpty()
             && execOnFile(path, {
                                     QStringLiteral("DELETE FROM Altersklassen;"),
                                     QStringLiteral("INSERT INTO Altersklassen VALUES ('3', 11, 12, '', 0, "
                                                    "'Schüler', 'Schülerinnen', '0');"),
                                     QStringLiteral("INSERT INTO Altersklassen VALUES ('4', 11, 14, '', 0, "
                                                    "'U15 m', 'U15 w', '0');"),
                                     QStringLiteral("INSERT INTO Altersklassen VALUES ('5', 13, 16, '', 0, "
                                                    "'Junioren', 'Juniorinnen', '0');"),
                                     QStringLiteral("INSERT INTO Altersklassen VALUES ('5', 17, 17, '', 1, "
                                                    "'', '', '0');"),
                                     QStringLiteral("INSERT INTO Altersklassen VALUES ('6', 11, 99, '', 0, "
                                                    "'Offen m', 'Offen w', '0');"),
                                     QStringLiteral("INSERT INTO Altersklassen VALUES ('7', 15, 99, '', 0, "
                                                    "'Elite Männer', 'Elite Frauen', '0');"),
                                 })
             && office.open(QStringLiteral("adapt.ldb")) && rules.open(path, true);
        // The settings keep a pointer to a member of this bed. offer() and the setters in the
        // tests need it, and it must be cleared before office goes away.
        JorvProps::setDB(&office.db);
        Competition current;
        current.ID = office.competition;
        current.date = QDate(refYear, 1, 20);
        // This is a static of the sheet class and so outlives the bed. The tests rely on it for
        // the year at which ages are counted.
        ACCompetitorSheet::defaultWettkampf = current;
        if (ok)
            club = office.club(QStringLiteral("RV Halle"), QStringLiteral("BDR"));
    }
    // The body runs before the members are destroyed, so the settings let go of office.db while it
    // still exists, and the next test does not inherit this competition.
    ~AdaptBed()
    {
        ACCompetitorSheet::defaultWettkampf = Competition();
        JorvProps::setDB(nullptr);
    }

    // Athletes of the given ages and gender.
    QList<int> athletes(const QList<int>& ages, int gender)
    {
        // The ids come back in the order of the ages, which is also the order in which entry()
        // seats the riders. Names restart at A0 with another call; athletes from different calls
        // differ by birth date, not by name.
        QList<int> ids;
        for (int age : ages) {
            Athlete a = newPerson(QStringLiteral("A%1").arg(ids.size()), QStringLiteral("Rider"), club);
            // The birthday, 1 March, lies after the competition on 20 January. A 15-year-old born
            // in 2016 is still 14 on that day, so the expected classes come out only when the
            // years are subtracted, 2031 - 2016 = 15.
            a.birthDate = QDate(refYear - age, 3, 1);
            a.gender = gender;
            ids.append(office.db.insertSportler(a));
        }
        return ids;
    }

    // Builds an entry in memory only; the callers insert it or put it on a sheet. Gender and age
    // class are taken as given, even when they contradict the riders, since many cases start from
    // just such an entry. An empty rider list gives an entry without athletes.
    ACCompetitorData entry(int discipline, int gender, int ak, const QList<int>& riders)
    {
        ACCompetitorData e;
        e.Verein = club;
        // The angle brackets are there for hooks(), which expects them escaped in the adaptation
        // notice, "Team &lt;1&gt;" for discipline 1.
        e.setName(QStringLiteral("Team <%1>").arg(discipline));
        e.setDisci(discipline, true);
        e.setGender(gender);
        e.setAgeClass(ak);
        for (int i = 0; i < riders.size(); ++i)
            e.setAthlete(i, riders.at(i));
        return e;
    }

    OfficeFixture office;
    ReglementDB rules;
    // Stays 0 when the databases could not be opened.
    int club = 0;
    bool ok = false;
};

// "d/g/a" texts to offered classes.
void offer(const QStringList& classes)
{
    // Expects exactly three numbers in a text; "1/2/4" is discipline 1, gender 2, age class 4. The
    // class is switched on through the settings, so the bed has to exist already. Classes offered
    // before are not switched off.
    for (const QString& text : classes) {
        const QStringList parts = text.split(QLatin1Char('/'));
        setDisziIncluded(makeCombinedID(parts.at(0).toInt(), parts.at(1).toInt(), parts.at(2).toInt()), true);
    }
}

// Counts by reading the entries back from the database, so a refused insert can be told from one
// that returned an error but still left a row.
int storedCount(MeldeListeDB& db)
{
    JorvDBList<ACCompetitorData> all;
    db.getACCompetitors(all, nullptr, 0);
    return all.size();
}

} // namespace

// QtTest calls init() and cleanup() around every data row, not just once per test function, so
// offered classes, settings and entries of one row don't reach the next.
class TestDuvuvDisziAdapter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void adaptSheet_data();
    void adaptSheet();
    void agesAtCompetitionDate();
    void adaptAllStoresWithoutHook();
    void adaptAllWholeOrNothing_data();
    void adaptAllWholeOrNothing();
    void hooks_data();
    void hooks();
    void settingsOfAHeldFile_data();
    void settingsOfAHeldFile();
    void starterHookCopiesWholeRecord();
    void closedWindowLetsEverythingPass();

private:
    std::unique_ptr<AdaptBed> bed;
};

void TestDuvuvDisziAdapter::init()
{
    // The new bed is built before reset() would destroy an old one, and the old one's destructor
    // would then clear the globals the new one has just set. This works because cleanup() has left
    // the pointer empty.
    bed.reset(new AdaptBed);
    QVERIFY(bed->ok);
}

void TestDuvuvDisziAdapter::cleanup()
{
    // Destroying the bed here, and not at the next init(), keeps the order of the globals right:
    // cleared first, then set again.
    bed.reset();
}

void TestDuvuvDisziAdapter::adaptSheet_data()
{
    QTest::addColumn<int>("discipline");
    QTest::addColumn<QList<int>>("ages");
    QTest::addColumn<int>("athleteGender");
    QTest::addColumn<int>("gender");
    QTest::addColumn<int>("ak");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<bool>("strict");
    // What adaptSheet() returns: 0 when the entry's class is already offered, 1 when the entry was
    // changed, -1 when no offered class fits.
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("newGender");
    QTest::addColumn<int>("newAk");

    // Candidates of a 12-year-old: 3, 4, 6; of 15-year-olds: 5, 6, 7.
    QTest::newRow("already offered") << 1 << QList<int>{ 12 } << 2 << 2 << 3 << QStringList{ "1/2/3", "1/2/4" }
                                     << false << 0 << 2 << 3;
    // Class 3 is not offered, 4 is the next candidate of a 12-year-old and is taken; 6 is offered
    // too but comes later.
    QTest::newRow("next candidate") << 1 << QList<int>{ 12 } << 2 << 2 << 3 << QStringList{ "1/2/4", "1/2/6" } << false
                                    << 1 << 2 << 4;
    // The age class stays 3 and only the gender goes from 1 to 2, which still counts as a change.
    QTest::newRow("gender follows athletes") << 1 << QList<int>{ 12 } << 2 << 1 << 3 << QStringList{ "1/2/3" } << false
                                             << 1 << 2 << 3;
    // No women's class is offered, so in discipline 2 the women may move to the men's class 4. The
    // next row shows that discipline 1 has no such way out.
    QTest::newRow("free gender falls back to men") << 2 << QList<int>{ 12, 12 } << 2 << 2 << 3
                                                   << QStringList{ "2/1/4" } << false << 1 << 1 << 4;
    QTest::newRow("only other gender offered") << 1 << QList<int>{ 12 } << 2 << 2 << 3 << QStringList{ "1/1/3" }
                                               << false << -1 << 2 << 3;
    QTest::newRow("other discipline offered") << 1 << QList<int>{ 12 } << 2 << 2 << 3 << QStringList{ "2/2/3" }
                                              << false << -1 << 2 << 3;
    // Without athletes there are no ages and so no candidates: the result is -1 although the
    // entry's own class is offered.
    QTest::newRow("no athletes") << 1 << QList<int>{} << 2 << 2 << 3 << QStringList{ "1/2/3", "1/1/3" } << false << -1
                                 << 2 << 3;
    // From class 3 to class 6 is three up, which the strict setting refuses to a 12-year-old. The
    // row "not strict: three classes up" has the same input and moves.
    QTest::newRow("strict: pupils, three classes up") << 1 << QList<int>{ 12 } << 2 << 2 << 3
                                                      << QStringList{ "1/2/6" } << true << -1 << 2 << 3;
    QTest::newRow("strict: pupils, one class up") << 1 << QList<int>{ 12 } << 2 << 2 << 3
                                                  << QStringList{ "1/2/4", "1/2/6" } << true << 1 << 2 << 4;
    QTest::newRow("not strict: three classes up") << 1 << QList<int>{ 12 } << 2 << 2 << 3 << QStringList{ "1/2/6" }
                                                  << false << 1 << 2 << 6;
    // Both riders are 15 and within class 5, their first candidate, so strictly they may not go up
    // to 7. In the next row the 17-year-old is above the normal limit of 16, and the same move is
    // allowed.
    QTest::newRow("strict: nobody above the first") << 2 << QList<int>{ 15, 15 } << 2 << 2 << 5
                                                    << QStringList{ "2/2/7" } << true << -1 << 2 << 5;
    QTest::newRow("strict: one above the first") << 2 << QList<int>{ 15, 17 } << 2 << 2 << 5
                                                 << QStringList{ "2/2/7" } << true << 1 << 2 << 7;
    // The strict rule limits moving up only: from 7 down to the first candidate, 5, is allowed.
    QTest::newRow("strict: first candidate offered") << 2 << QList<int>{ 15, 15 } << 2 << 2 << 7
                                                     << QStringList{ "2/2/5" } << true << 1 << 2 << 5;
}

void TestDuvuvDisziAdapter::adaptSheet()
{
    QFETCH(int, discipline);
    QFETCH(QList<int>, ages);
    QFETCH(int, athleteGender);
    QFETCH(int, gender);
    QFETCH(int, ak);
    QFETCH(QStringList, offered);
    QFETCH(bool, strict);
    QFETCH(int, result);
    QFETCH(int, newGender);
    QFETCH(int, newAk);

    offer(offered);
    setForceStrictAk(strict);
    const ACCompetitorData entry = bed->entry(discipline, gender, ak, bed->athletes(ages, athleteGender));
    ACCompetitorSheet sheet(&bed->office.db, entry, &bed->rules, ACCompetitorSheet::defaultWettkampf);
    DuvuvDisziAdapter::Offer stored;
    // The offered classes are fetched inside a read of the database and handed to adaptSheet() as
    // a finished set, so the rule itself has no need to look up settings.
    QVERIFY(bed->office.db.read([&stored, discipline] {
        stored.read({discipline});
        return true;
    }).read());
    QCOMPARE(DuvuvDisziAdapter::adaptSheet(sheet, stored), result);
    QCOMPARE(sheet.competitor.getGender(), newGender);
    QCOMPARE(sheet.competitor.getAgeClass(), newAk);
    // For 0 and -1 the whole entry has to be as it was, not only the two fields compared above.
    if (result != 1)
        QVERIFY(sheet.competitor == entry);
}

void TestDuvuvDisziAdapter::agesAtCompetitionDate()
{
    // Eleven in the competition's year, and only the class of the
    // 11-year-olds is offered: counted at today's date she would fit no
    // class and keep her entry.
    offer({ "1/2/3" });
    Athlete a = newPerson(QStringLiteral("Lena"), QStringLiteral("Jung"), bed->club);
    a.birthDate = QDate(refYear - 11, 3, 1);
    a.gender = 2;
    // Class 4 admits an 11-year-old as well, so the entry is valid but not offered; the only way
    // to an offered class is down to 3.
    ACCompetitorData entry = bed->entry(1, 2, 4, { bed->office.db.insertSportler(a) });
    const int id = bed->office.db.insertStarter(entry);
    QVERIFY(id > 0);
    {
        DuvuvDisziAdapter adapter(&bed->office.db, &bed->rules);
        adapter.adaptAll();
    }
    ACCompetitorData stored;
    QVERIFY(bed->office.db.getACCompetitorById(stored, id));
    QCOMPARE(stored.getAgeClass(), 3);
}

void TestDuvuvDisziAdapter::adaptAllStoresWithoutHook()
{
    offer({ "1/2/4" });
    MeldeListeDB& db = bed->office.db;
    // The three entries stand for the three outcomes with only class 4 offered: a 12-year-old in 3
    // moves to 4, a 40-year-old fits just 6 and 7 and stays in 7, and a 13-year-old is in 4
    // already.
    ACCompetitorData movable = bed->entry(1, 2, 3, bed->athletes({ 12 }, 2));
    ACCompetitorData unfit = bed->entry(1, 2, 7, bed->athletes({ 40 }, 2));
    ACCompetitorData fitting = bed->entry(1, 2, 4, bed->athletes({ 13 }, 2));
    const int movableId = db.insertStarter(movable);
    const int unfitId = db.insertStarter(unfit);
    const int fittingId = db.insertStarter(fitting);
    QVERIFY(movableId > 0 && unfitId > 0 && fittingId > 0);

    int hookCalls = 0;
    // Declared after the counter, so it is destroyed first and its connections end before the
    // variable they write to is gone.
    QObject receiver;
    // Connected after the inserts, which would otherwise count as well. The run must store its
    // moves without asking the hooks, or an open window would check entries that are just being
    // adapted.
    QObject::connect(&db, &MeldeListeDB::competitorHook, &receiver, [&hookCalls](ACCompetitorData&, bool&) { ++hookCalls; });
    QObject::connect(&db, &MeldeListeDB::starterHook, &receiver, [&hookCalls](Starter_t&, bool&) { ++hookCalls; });
    QSignalSpy changed(&db, &MeldeListeDB::signalStarterChanged);

    DuvuvDisziAdapter adapter(&db, &bed->rules);
    adapter.adaptAll();

    QCOMPARE(hookCalls, 0);
    // Only the moved entry is announced; the unfit and the fitting one are not written again.
    QCOMPARE(spyIds(changed), QList<int>{ movableId });
    ACCompetitorData stored;
    QVERIFY(db.getACCompetitorById(stored, movableId));
    QCOMPARE(stored.getAgeClass(), 4);
    QVERIFY(db.getACCompetitorById(stored, unfitId));
    QCOMPARE(stored.getAgeClass(), 7);
    QVERIFY(db.getACCompetitorById(stored, fittingId));
    QCOMPARE(stored.getAgeClass(), 4);
}

void TestDuvuvDisziAdapter::adaptAllWholeOrNothing_data()
{
    QTest::addColumn<int>("lock");   // -1: none, else another program's LockHolder::Kind during the run
    QTest::newRow("file free") << -1;
    QTest::newRow("another program writes") << int(LockHolder::Reserved);
}

// The entries are moved as one change of the file: while another program
// writes it, none is moved and the outcome says the file is held, so that
// the request for the adaptation stays; with the file free both are moved.
void TestDuvuvDisziAdapter::adaptAllWholeOrNothing()
{
    QFETCH(int, lock);
    offer({ "1/2/4" });
    MeldeListeDB& db = bed->office.db;
    ACCompetitorData first = bed->entry(1, 2, 3, bed->athletes({ 12 }, 2));
    // Both riders fit class 4, which is 11 to 14, so both entries would move and a run that
    // stopped halfway would show.
    ACCompetitorData second = bed->entry(1, 2, 3, bed->athletes({ 13 }, 2));
    const int firstId = db.insertStarter(first);
    const int secondId = db.insertStarter(second);
    QVERIFY(firstId > 0 && secondId > 0);
    // Taken after the inserts and before the other program takes its lock, so a later difference
    // can come only from the run.
    const QStringList before = freshView(db.fileName);
    QSignalSpy changed(&db, &MeldeListeDB::signalStarterChanged);
    FileRead made;
    {
        // The other program's hold ends with this block, after the adapter is gone, and the file
        // is compared when it is free again.
        const auto other = otherProgram(db.fileName, lock);
        // Makes sure the lock was really taken; without it the held row would test a free file.
        if (other)
            QVERIFY(other->took());
        DuvuvDisziAdapter adapter(&db, &bed->rules);
        made = adapter.adaptAll();
    }
    const bool free = lock < 0;
    QCOMPARE(made.read(), free);
    QCOMPARE(made.held(), !free);
    // A held file must show in three places: the outcome carries the held text, the file's content
    // is the same, and no change was announced for an entry that was not moved.
    if (!free) {
        QCOMPARE(made.reason, JorvDB::heldText());
        QCOMPARE(freshView(db.fileName), before);
        QCOMPARE(changed.count(), 0);
        return;
    }
    // Both ids are expected, in the order of their inserting. Reading back the second shows that
    // the run went past the first.
    QCOMPARE(spyIds(changed), (QList<int>{ firstId, secondId }));
    ACCompetitorData stored;
    QVERIFY(db.getACCompetitorById(stored, secondId));
    QCOMPARE(stored.getAgeClass(), 4);
}

void TestDuvuvDisziAdapter::hooks_data()
{
    QTest::addColumn<bool>("asRecord");
    QTest::addColumn<int>("discipline");
    QTest::addColumn<QList<int>>("ages");
    QTest::addColumn<int>("athleteGender");
    QTest::addColumn<int>("gender");
    QTest::addColumn<int>("ak");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<bool>("autoAdapt");
    QTest::addColumn<QList<int>>("answers");
    // The boxes: "?" free-gender question, "i" adaptation notice, "!" the
    // last question.
    QTest::addColumn<QString>("boxes");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<int>("storedGender");
    QTest::addColumn<int>("storedAk");

    const QList<int> none;
    const QList<int> yes{ QMessageBox::Yes };
    const QList<int> no{ QMessageBox::No };
    // The cases run twice, once as ACCompetitorData and once as Starter_t. The two kinds go
    // through different hooks and have to give the same boxes and the same stored entry.
    for (bool asRecord : { false, true }) {
        const char* form = asRecord ? "record: " : "entry: ";
        // newRow() copies the name, so the temporary string may end with this statement.
        auto row = [form](const char* name) -> QTestData& { return QTest::newRow(qPrintable(QString::fromLatin1(form) + QLatin1String(name))); };
        row("offered, matching") << asRecord << 1 << QList<int>{ 12 } << 2 << 2 << 3 << QStringList{ "1/2/3" } << true
                                 << none << "" << true << 2 << 3;
        row("gender follows athletes") << asRecord << 1 << QList<int>{ 12 } << 2 << 1 << 3 << QStringList{ "1/2/3" }
                                       << true << none << "" << true << 2 << 3;
        // The user is asked only when both classes are offered: Yes keeps the women in the men's
        // class 1, No in the next row puts them into 2.
        row("women as men: yes keeps") << asRecord << 2 << QList<int>{ 12, 12 } << 2 << 1 << 3
                                       << QStringList{ "2/1/3", "2/2/3" } << true << yes << "?" << true << 1 << 3;
        row("women as men: no") << asRecord << 2 << QList<int>{ 12, 12 } << 2 << 1 << 3
                                << QStringList{ "2/1/3", "2/2/3" } << true << no << "?" << true << 2 << 3;
        // With no women's class to go to there is no choice to offer, so the entry is stored as
        // men without a question.
        row("women as men, women's class not offered") << asRecord << 2 << QList<int>{ 12, 12 } << 2 << 1 << 3
                                                       << QStringList{ "2/1/3" } << true << none << "" << true << 1
                                                       << 3;
        row("men as women: no question") << asRecord << 2 << QList<int>{ 12, 12 } << 1 << 2 << 3
                                         << QStringList{ "2/1/3", "2/2/3" } << true << none << "" << true << 1 << 3;
        row("adapted") << asRecord << 1 << QList<int>{ 12 } << 2 << 2 << 3 << QStringList{ "1/2/4" } << true << none
                       << "i" << true << 2 << 4;
        // The same entry as in "adapted", but with adaptation switched off: class 4 is not tried
        // and the last question comes at once. The two zeros are not looked at, since nothing is
        // stored.
        row("no adaptation: no") << asRecord << 1 << QList<int>{ 12 } << 2 << 2 << 3 << QStringList{ "1/2/4" }
                                 << false << no << "!" << false << 0 << 0;
        // At 40 the rider does not fit class 4, so nothing can be adapted. Yes stores the entry
        // unchanged in class 3 and makes that class an offered one.
        row("no class: yes") << asRecord << 1 << QList<int>{ 40 } << 2 << 2 << 3 << QStringList{ "1/2/4" } << true
                             << yes << "!" << true << 2 << 3;
        row("no class: no") << asRecord << 1 << QList<int>{ 40 } << 2 << 2 << 3 << QStringList{ "1/2/4" } << true << no
                            << "!" << false << 0 << 0;
        // A late entry made by start number: nothing to adapt, no class
        // added; it is checked once saved with its athletes.
        row("no athletes: stored as entered") << asRecord << 1 << QList<int>{} << 2 << 1 << 3 << QStringList{ "1/2/4" }
                                              << true << none << "" << true << 1 << 3;
    }
}

void TestDuvuvDisziAdapter::hooks()
{
    QFETCH(bool, asRecord);
    QFETCH(int, discipline);
    QFETCH(QList<int>, ages);
    QFETCH(int, athleteGender);
    QFETCH(int, gender);
    QFETCH(int, ak);
    QFETCH(QStringList, offered);
    QFETCH(bool, autoAdapt);
    QFETCH(QList<int>, answers);
    QFETCH(QString, boxes);
    QFETCH(bool, stored);
    QFETCH(int, storedGender);
    QFETCH(int, storedAk);

    offer(offered);
    setAutoDisziAdapt(autoAdapt);
    RorezarivIvezeDB& db = bed->office.db;
    ACCompetitorData entry = bed->entry(discipline, gender, ak, bed->athletes(ages, athleteGender));
    // The window's existence is what puts its hooks on the database, so it is created before the
    // insert and lives to the end of the test.
    DuvuvDBAdmin admin(nullptr, &db, &bed->rules, false);

    PromptRecorder prompts;
    // The boxes come up inside insertStarter(), so the answers have to be queued before it is
    // called.
    for (int answer : answers)
        prompts.queueAnswer(answer);
    int id = 0;
    if (asRecord) {
        Starter_t record;
        entry.toStarter(record);
        id = db.insertStarter(record);
    } else {
        id = db.insertStarter(entry);
    }

    // One letter per box, in the order shown, so the comparison catches a missing box, an
    // additional one and a wrong order. A text that is not recognised becomes "x", which no row
    // expects.
    QString shown;
    for (const UserPrompt& prompt : qAsConst(prompts.prompts)) {
        if (prompt.text.contains(QStringLiteral("eigentlich <b>weiblich</b>"))) {
            shown += QLatin1Char('?');
            QCOMPARE(prompt.title, admin.windowTitle());
        } else if (prompt.text.contains(QStringLiteral("wurde die Disziplin angepaßt"))) {
            shown += QLatin1Char('i');
            QCOMPARE(prompt.title, QStringLiteral("Disziplin:"));
            QVERIFY(prompt.text.contains(QStringLiteral("von <b>2er Kunst Schülerinnen</b>"))
                    || prompt.text.contains(QStringLiteral("von <b>1er Kunst Schülerinnen</b>")));
            QVERIFY(prompt.text.contains(QStringLiteral("auf <b>1er Kunst U15 w</b>")));
            QVERIFY(prompt.text.contains(QStringLiteral("Team &lt;1&gt;")));
        } else if (prompt.text.contains(QStringLiteral("konnte keiner Disziplin"))) {
            shown += QLatin1Char('!');
            QCOMPARE(prompt.title, admin.windowTitle());
            QCOMPARE(prompt.defaultButton, int(QMessageBox::Yes));
        } else {
            shown += QLatin1Char('x');
        }
    }
    QCOMPARE(shown, boxes);
    // A refusal has to reach the caller as -1 with its reason and leave the database without the
    // entry.
    if (!stored) {
        QCOMPARE(id, -1);
        QCOMPARE(db.lastError, QStringLiteral("insertStarter(): refused by user"));
        QCOMPARE(storedCount(db), 0);
        return;
    }
    QVERIFY(id > 0);
    ACCompetitorData back;
    QVERIFY(db.getACCompetitorById(back, id));
    QCOMPARE(back.getGender(), storedGender);
    QCOMPARE(back.getAgeClass(), storedAk);
    // A stored entry with athletes must end up in an offered class, either because it was offered
    // before or because Yes to the last question added it. Without athletes the class is not
    // added: 1/1/3 stays off while 1/2/4 is offered.
    QCOMPARE(isDisziIncluded(makeCombinedID(discipline, storedGender, storedAk)), !ages.isEmpty());
}

void TestDuvuvDisziAdapter::settingsOfAHeldFile_data()
{
    QTest::addColumn<QString>("step");   // "hook": an entry written; "all": the run over the database
    QTest::addColumn<bool>("held");      // another program takes the file as the settings are read
    for (const char* step : {"hook", "all"}) {
        QTest::addRow("%s, file free", step) << step << false;
        QTest::addRow("%s, held at the settings", step) << step << true;
    }
}

// Offered classes another program's hold would not give move no entry and
// let none through as if nothing were offered: the hook refuses the entry
// with one box in the program's words, the run over the database changes
// nothing. With the file free the class is adapted.
void TestDuvuvDisziAdapter::settingsOfAHeldFile()
{
    QFETCH(QString, step);
    QFETCH(bool, held);
    offer({"1/2/4"});
    setAutoDisziAdapt(true);
    RorezarivIvezeDB& db = bed->office.db;
    ACCompetitorData entry = bed->entry(1, 2, 3, bed->athletes({12}, 2));
    int id = 0;
    // Inserted before the window exists, so the entry gets into the file with its class 3 and is
    // left for the run to move. In the "hook" step the insert comes later, with the window open.
    if (step == QLatin1String("all"))
        id = db.insertStarter(entry);
    const QStringList before = freshView(db.fileName);
    PromptRecorder prompts;
    DebugLog log;
    {
        // The window comes before the hold, so the hold meets the settings looked up by the insert
        // or the run, not anything the window does while it is being built.
        DuvuvDBAdmin admin(nullptr, &db, &bed->rules, false);
        const HoldAtLookUp hold(&db, "JorvProps", held ? QStringLiteral("exclusive") : QString());
        if (step == QLatin1String("hook")) {
            id = db.insertStarter(entry);
        } else {
            DuvuvDisziAdapter adapter(&db, &bed->rules);
            QCOMPARE(adapter.adaptAll().read(), !held);
        }
        // Shows that the hold really came about in the held rows; if the settings were never
        // looked up, those rows would pass without having tested anything.
        QCOMPARE(hold.took, held);
    }
    ACCompetitorData stored;
    if (held) {
        // For "all" the snapshot already contains the entry in class 3, for "hook" it has none, so
        // one comparison covers "not moved" and "not stored".
        QCOMPARE(freshView(db.fileName), before);
        if (step == QLatin1String("hook")) {
            QVERIFY(id <= 0);
            QCOMPARE(prompts.prompts.size(), 1);
            QVERIFY2(prompts.prompts.first().text.contains(JorvDB::heldText().toHtmlEscaped()),
                     qPrintable(prompts.prompts.first().text));
        }
    } else {
        QVERIFY(db.getACCompetitorById(stored, id));
        QCOMPARE(stored.getAgeClass(), 4);
    }
    // Holds for all four rows: the offered classes have to be looked up within a read of the
    // database, even when that read fails.
    QCOMPARE(log.lines(QtWarningMsg).filter(QStringLiteral("not read outside a read")), QStringList());
}

void TestDuvuvDisziAdapter::starterHookCopiesWholeRecord()
{
    offer({ "2/2/4" });
    RorezarivIvezeDB& db = bed->office.db;
    // Two women of 12 and 13 entered as men in class 3. The only offered class, 2/2/4, admits both
    // ages, so the hook has to change gender and age class together.
    const ACCompetitorData entry = bed->entry(2, 1, 3, bed->athletes({ 12, 13 }, 2));
    Starter_t given;
    entry.toStarter(given);
    given.StartNr = 17;
    given.Prufsumme = 12345; // not the codes' check sum
    // A recognisable pattern in the reserved bytes, so that losing or clearing them on the way
    // through the hook can show in the comparison.
    std::memset(given.reserved, 0x5a, sizeof given.reserved);

    DuvuvDBAdmin admin(nullptr, &db, &bed->rules, false);
    PromptRecorder prompts;
    Starter_t hooked = given;
    bool ok = true;
    // Called directly and not through an insert, because the record has to be looked at as the
    // hook leaves it, before anything is stored.
    admin.starterHook(hooked, ok);
    QVERIFY(ok);

    // The expected record takes the other way: the same data through competitorHook() and then
    // back into a record.
    ACCompetitorData expected(given);
    bool expectedOk = true;
    admin.competitorHook(expected, expectedOk);
    QCOMPARE(expected.getAgeClass(), 4);
    QCOMPARE(expected.getGender(), 2);
    Starter_t expectedRecord;
    expected.toStarter(expectedRecord);
    // Checked on its own because both ways convert the record: a start number lost in the
    // conversion would be missing on both sides, and the comparison of the bytes would still
    // succeed.
    QCOMPARE(hooked.StartNr, 17);
    QVERIFY(std::memcmp(&hooked, &expectedRecord, sizeof(Starter_t)) == 0);
}

void TestDuvuvDisziAdapter::closedWindowLetsEverythingPass()
{
    RorezarivIvezeDB& db = bed->office.db;
    {
        // Opened and closed at once. The hooks have to go with the window, or the inserts below
        // would call into a destroyed object.
        DuvuvDBAdmin admin(nullptr, &db, &bed->rules, false);
    }
    PromptRecorder prompts;
    // An open window would object to this entry: a woman of 40 entered as a man in class 3, with
    // no class offered.
    ACCompetitorData entry = bed->entry(1, 1, 3, bed->athletes({ 40 }, 2));
    Starter_t record;
    entry.toStarter(record);
    const int entryId = db.insertStarter(entry);
    const int recordId = db.insertStarter(record);
    QVERIFY(entryId > 0 && recordId > 0);
    QVERIFY(prompts.prompts.isEmpty());
    ACCompetitorData back;
    // Read back through the record's id, so the Starter_t form is shown to be stored with its
    // gender and class untouched.
    QVERIFY(db.getACCompetitorById(back, recordId));
    QCOMPARE(back.getGender(), 1);
    QCOMPARE(back.getAgeClass(), 3);
}

// The test class is defined in this .cpp, so its moc output has to be included here too. That is
// done after the namespace is closed, because the generated code names the class with its
// namespace.
JORV_TEST_MAIN(TestDuvuvDisziAdapter)

} // namespace tst_duvuvdisziadapter
#include "tst_duvuvdisziadapter.moc"
