/*
 * Tests the pointer list and the value list of core/jorvdblist.h, along with the checks for same
 * and similar records. Ownership is measured by a counter of living Tracked elements, so what a
 * list deleted shows as a number once it is cleared, refilled or destroyed. The record checks run
 * on Named, whose traits supply the comparisons, while a PromptRecorder answers the message boxes
 * and counts them. Qt Test calls init() before each test, which sets the shared counter back to
 * zero.
 */
#include "core/jorvdblist.h"
#include "testsupport.h"

#include <QMessageBox>
#include <QtTest>
#include "testmain.h"

namespace tst_jorvdblist {

namespace {
// Has to be handled by pointer: an implicit copy would not raise alive, yet its destructor would
// lower it.
struct Tracked
{
    static int alive;
    int value;
    explicit Tracked(int v) : value(v) { ++alive; }
    ~Tracked() { --alive; }
};
int Tracked::alive = 0;

// What a database function does with a list it fills.
void fill(PointerList<Tracked>& list, int n)
{
    list.clear();
    for (int i = 0; i < n; ++i)
        list.append(new Tracked(i));
    // Set last, so the clear() above still runs under the flag the previous filling left: off for
    // a new list, on for a refill, which then deletes the old elements.
    list.autoDelete = true;
}
// A record of a name: the same for the same name, similar for the same
// first letter.
struct Named
{
    int ID = 0;
    QString name;
};

} // namespace
} // namespace tst_jorvdblist

// Stands at global scope, between the two parts of the test namespace, because a specialisation
// has to be declared in a namespace that encloses the template, and before JorvDBList<Named> is
// first used.
template <>
struct JorvDBListTraits<tst_jorvdblist::Named>
{
    static QString typeWord() { return QStringLiteral("Name"); }
    static const char* similarQuestion() { return "%1 oder %2?"; }
    static QString name(const tst_jorvdblist::Named& r) { return r.name; }
    static int id(const tst_jorvdblist::Named& r) { return r.ID; }
    // Compares the first letter alone, so Anka is similar to Anna and Anja but not to Bea.
    static bool isSimilar(const tst_jorvdblist::Named& e, const tst_jorvdblist::Named& r)
    {
        return e.name.left(1) == r.name.left(1);
    }
    static bool isSame(const tst_jorvdblist::Named& e, const tst_jorvdblist::Named& r) { return e.name == r.name; }
};

namespace tst_jorvdblist {

class TestJorvDBList : public QObject
{
    Q_OBJECT
private slots:
    void init() { Tracked::alive = 0; }
    void takeOutOfRange_data();
    void takeOutOfRange();
    void takeGivesOwnership();
    void refillDeletesFirstFilling();
    void notOwningLeavesElements();
    void destructionDeletesOwned();
    void valueList();
    void answersHeld_data();
    void answersHeld();
};

void TestJorvDBList::takeOutOfRange_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("negative") << -1;
    QTest::newRow("size") << 3;
}

void TestJorvDBList::takeOutOfRange()
{
    QFETCH(int, index);
    PointerList<Tracked> list;
    fill(list, 3);
    list.current = 2;
    QCOMPARE(list.take(index), static_cast<Tracked*>(nullptr));
    QCOMPARE(list.current, 2);
    QCOMPARE(list.size(), 3);
}

void TestJorvDBList::takeGivesOwnership()
{
    Tracked* taken = nullptr;
    {
        PointerList<Tracked> list;
        fill(list, 3);
        list.current = 2;
        // Taking index 0 moves current from 2 to 0. The list deletes its two remaining elements at
        // the end of the block, so one is left alive and belongs to the test.
        taken = list.take(0);
        QCOMPARE(taken->value, 0);
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.current, 0);
    }
    QCOMPARE(Tracked::alive, 1);
    delete taken;
    QCOMPARE(Tracked::alive, 0);
}

void TestJorvDBList::refillDeletesFirstFilling()
{
    PointerList<Tracked> list;
    fill(list, 4);
    fill(list, 2);
    QCOMPARE(Tracked::alive, 2);
    list.append(nullptr); // a null element is skipped when deleting
    list.clear();
    QCOMPARE(Tracked::alive, 0);
    QVERIFY(list.isEmpty());
}

void TestJorvDBList::notOwningLeavesElements()
{
    // These live on the stack, so a delete by clear() or by the list's destructor would be
    // undefined behaviour; autoDelete stays at its default, off.
    Tracked a(1), b(2);
    {
        PointerList<Tracked> list;
        list.append(&a);
        list.append(&b);
        list.clear();
        QVERIFY(list.isEmpty());
        list.append(&a);
    }
    QCOMPARE(Tracked::alive, 2);
}

void TestJorvDBList::destructionDeletesOwned()
{
    {
        PointerList<Tracked> list;
        fill(list, 5);
    }
    QCOMPARE(Tracked::alive, 0);
}

void TestJorvDBList::valueList()
{
    JorvDBList<QString>* list = new JorvDBList<QString>;
    list->append(QStringLiteral("a"));
    QList<QString>* base = list;
    base->append(QStringLiteral("b"));
    QCOMPARE(list->size(), 2);
    delete list;
}

// The checks of a record given its answers tell and ask each thing once:
// the warning that the same record exists, and the question whether a
// similar one is the same, Yes as well as No; without answers each check
// asks again.
void TestJorvDBList::answersHeld_data()
{
    QTest::addColumn<bool>("withAnswers");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("asked");  // questions over three checks
    QTest::newRow("answers, No") << true << int(QMessageBox::No) << 2;
    QTest::newRow("answers, Yes") << true << int(QMessageBox::Yes) << 1;
    QTest::newRow("none, No") << false << int(QMessageBox::No) << 6;
    QTest::newRow("none, Yes") << false << int(QMessageBox::Yes) << 3;
}

void TestJorvDBList::answersHeld()
{
    QFETCH(bool, withAnswers);
    QFETCH(int, answer);
    QFETCH(int, asked);
    JorvDBList<Named> stored;
    stored << Named{1, QStringLiteral("Anna")} << Named{2, QStringLiteral("Anja")} << Named{3, QStringLiteral("Bea")};
    RecordAnswers answers;
    RecordAnswers* given = withAnswers ? &answers : nullptr;
    PromptRecorder recorder;
    // Six answers cover the row that asks most: No without answers, two similar names in each of
    // three checks.
    for (int i = 0; i < 6; ++i)
        recorder.queueAnswer(answer);
    for (int check = 0; check < 3; ++check) {
        // Anka meets Anna first. Yes ends the search there with ID 1; No goes on to Anja and ends
        // with no record. With answers kept, the later checks repeat the result without asking: 1
        // or 2 questions in all, against 3 or 6.
        const Named* similar = stored.findSimilar(Named{0, QStringLiteral("Anka")}, true, given);
        QCOMPARE(similar ? similar->ID : 0, answer == QMessageBox::Yes ? 1 : 0);
    }
    QCOMPARE(recorder.prompts.size(), asked);
    if (withAnswers)
        QCOMPARE(answer == QMessageBox::Yes ? answers.same : answers.notSame,
                 answer == QMessageBox::Yes ? QSet<int>{1} : (QSet<int>{1, 2}));

    recorder.prompts.clear();
    for (int check = 0; check < 2; ++check) {
        const Named* same = stored.findSame(Named{0, QStringLiteral("Bea")}, true, given);
        QVERIFY(same && same->ID == 3);
    }
    QCOMPARE(recorder.prompts.size(), withAnswers ? 1 : 2);
    QCOMPARE(recorder.prompts.first().title, QStringLiteral("Eintrag vorhanden"));
}

JORV_TEST_MAIN(TestJorvDBList)

} // namespace tst_jorvdblist
#include "tst_jorvdblist.moc"
