// The indexes of record lists find what a walk of the list finds: the first
// same club or athlete other than the record looked up, and the first record
// of an ID, on hundreds of generated lists of names that are equal but for
// case, blanks, digits and punctuation, with records of one ID, as the
// lists grow, and after they were emptied and filled again. The name keys
// the indexes compare follow every change of a name.
#include "entriesfixture.h"
#include "model/samerecords.h"
#include "testsupport.h"

#include <QRandomGenerator>
#include <QtTest>
#include "testmain.h"

namespace tst_samerecords {

namespace {

// Pieces of names that make many of them the same or nearly so: case also
// beyond ASCII and beyond the basic plane, blanks, digits and punctuation
// that the keys drop.
const QStringList pieces = {QStringLiteral("RV"),     QStringLiteral("rv"),     QStringLiteral("R.V."),
                            QStringLiteral("Adler"),  QStringLiteral("ADLER"),  QStringLiteral("1896"),
                            QStringLiteral("Über"),   QStringLiteral("über"),   QStringLiteral("Uber"),
                            QStringLiteral("Σας"),    QStringLiteral("ΣΑΣ"),    QStringLiteral("\U00010400"),
                            QStringLiteral("\U00010428"), QStringLiteral("-"), QStringLiteral(" "),
                            QString()};

QString randomName(QRandomGenerator& random)
{
    QString name;
    for (int i = int(random.bounded(3)); i >= 0; --i)
        name += pieces.at(int(random.bounded(pieces.size())));
    return name;
}

// An ID: mostly none, some shared by several records.
int randomId(QRandomGenerator& random)
{
    return random.bounded(3) == 0 ? int(random.bounded(-3, 4)) : 0;
}

Club randomClub(QRandomGenerator& random)
{
    Club club = newClub(randomName(random));
    club.ID = randomId(random);
    return club;
}

Athlete randomAthlete(QRandomGenerator& random)
{
    Athlete athlete = newPerson(randomName(random), randomName(random), int(random.bounded(-2, 2)));
    const int year = int(random.bounded(3));
    athlete.birthDate = year == 0 ? QDate() : QDate(1989 + year, 1 + int(random.bounded(12)), 1);
    athlete.ID = randomId(random);
    return athlete;
}

// What the indexes find against what a walk of the list finds, for
// records made by make and for listed records, as the list grows record by
// record; then again for the list emptied and filled anew.
template <typename T, typename Make>
void compareWithWalk(Make make)
{
    QRandomGenerator random(4711);
    for (int round = 0; round < 200; ++round) {
        JorvDBList<T> list;
        SameRecords<T> same(list);
        ListedIds<T> ids(list);
        const auto compare = [&](const T& probe) {
            QVERIFY2(same.findSame(probe) == list.findSame(probe, false), qPrintable(QString::number(round)));
            const int id = JorvDBListTraits<T>::id(probe);
            const T* first = nullptr;
            for (const T& element : qAsConst(list)) {
                if (JorvDBListTraits<T>::id(element) == id) {
                    first = &element;
                    break;
                }
            }
            QVERIFY2(ids.find(id) == first, qPrintable(QString::number(round)));
        };
        for (int refill = 0; refill < 2; ++refill) {
            // Emptied, the index learns of it at the next look-up, as a
            // reader's next addition looks its record up first.
            list.clear();
            compare(make(random));
            for (int size = int(random.bounded(1, 30)); size > 0; --size) {
                list.append(make(random));
                for (int probes = 0; probes < 3; ++probes)
                    compare(make(random));
                compare(list.at(int(random.bounded(list.size()))));
            }
        }
    }
}

} // namespace

class TestSameRecords : public QObject
{
    Q_OBJECT

private slots:
    void clubsAsWalk() { compareWithWalk<Club>(randomClub); }
    void athletesAsWalk() { compareWithWalk<Athlete>(randomAthlete); }
    void orderOfTheSame();
    void keysFollowTheirNames_data();
    void keysFollowTheirNames();
    void emptyKeysKept();
};

// The orders agree with the checks of the same records.
void TestSameRecords::orderOfTheSame()
{
    QRandomGenerator random(815);
    for (int i = 0; i < 2000; ++i) {
        const Club a = randomClub(random);
        const Club b = randomClub(random);
        QCOMPARE(a.compareName(b) == 0, a.isSameName(b));
        QCOMPARE(a.compareName(b) < 0, b.compareName(a) > 0);
        const Athlete x = randomAthlete(random);
        const Athlete y = randomAthlete(random);
        QCOMPARE(x.compareSame(y) == 0, x.isSame(y));
        QCOMPARE(x.compareSame(y) < 0, y.compareSame(x) > 0);
        QCOMPARE(x.Person::compareSame(y) == 0, x.Person::isSame(y));
    }
}

// Every way of changing a name once its keys were built: the next
// comparison finds the record the same as one of the new name, and no
// longer the same as one of the old.
void TestSameRecords::keysFollowTheirNames_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("setter") << "setter";
    QTest::newRow("assignment") << "assignment";
    QTest::newRow("edited in place") << "edited in place";
    QTest::newRow("copy renamed") << "copy renamed";
    QTest::newRow("merged") << "merged";
}

void TestSameRecords::keysFollowTheirNames()
{
    QFETCH(QString, way);
    const QString before = QStringLiteral("Adler");
    const QString after = QStringLiteral("Adlerhorst");
    Club club = newClub(before);
    Athlete person = newPerson(before, before, 1);
    const Club oldClub = newClub(QStringLiteral("ADLER"));
    const Club newClubName = newClub(QStringLiteral("adler-horst"));
    const Athlete oldPerson = newPerson(QStringLiteral("adler"), QStringLiteral("A.D.L.E.R."), 1);
    const Athlete newPersonName = newPerson(QStringLiteral("adler horst"), QStringLiteral("ADLERHORST"), 1);
    QVERIFY(club.isSameName(oldClub));
    QVERIFY(person.isSame(oldPerson));

    if (way == QLatin1String("setter")) {
        club.setName(after);
        person.setVorname(after);
        person.setNachname(after);
    } else if (way == QLatin1String("assignment")) {
        club.Name = after;
        person.Vorname = after;
        person.Nachname = after;
    } else if (way == QLatin1String("edited in place")) {
        club.Name.append(QStringLiteral("horst"));
        person.Vorname += QStringLiteral("horst");
        person.Nachname.replace(before, after);
    } else if (way == QLatin1String("copy renamed")) {
        Club copy = club;
        copy.Name = after;
        club = copy;
        Athlete copied = person;
        copied.Vorname = copied.Nachname = after;
        person = copied;
    } else {
        QVERIFY(club.merge(newClub(after), true, nullptr));
        QVERIFY(person.merge(newPerson(after, after, 1), true, nullptr));
    }
    QCOMPARE(club.Name, after);
    QCOMPARE(person.displayName(false), after + QLatin1Char(' ') + after);
    QVERIFY(club.isSameName(newClubName));
    QVERIFY(!club.isSameName(oldClub));
    QVERIFY(person.isSame(newPersonName));
    QVERIFY(!person.isSame(oldPerson));
}

// A key that came out empty is kept like any other: a name of blanks and
// punctuation is keyed once, not at each comparison; a changed text is
// keyed anew, an equal text from elsewhere is not.
void TestSameRecords::emptyKeysKept()
{
    int made = 0;
    const auto drop = [&made](const QString&) {
        ++made;
        return QString();
    };
    TextKey key;
    QString name = QStringLiteral(" - . ");
    for (int i = 0; i < 3; ++i)
        QVERIFY(key.of(name, drop).isEmpty());
    QCOMPARE(made, 1);
    key.of(QString(QStringLiteral(" - ")) + QStringLiteral(". "), drop);
    QCOMPARE(made, 1);
    name[1] = QLatin1Char('/');
    key.of(name, drop);
    key.of(name, drop);
    QCOMPARE(made, 2);
    key.clear();
    key.of(name, drop);
    QCOMPARE(made, 3);
}

JORV_TEST_MAIN(TestSameRecords)

} // namespace tst_samerecords
#include "tst_samerecords.moc"
