#include "core/jorvdblist.h"

#include <QtTest>
#include "testmain.h"

namespace tst_jorvdblist {

namespace {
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
    list.autoDelete = true;
}
} // namespace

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

JORV_TEST_MAIN(TestJorvDBList)

} // namespace tst_jorvdblist
#include "tst_jorvdblist.moc"
