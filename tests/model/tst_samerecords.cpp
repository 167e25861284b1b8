// The indexes of record lists find what a walk of the list finds: the first
// same club or athlete other than the record looked up, and the first record
// of an ID, on hundreds of generated lists of names that are equal but for
// case, blanks, digits and punctuation, with records of one ID, as the
// lists grow, and after they were emptied and filled again. The clubs and
// athletes prepared for the similarity questions find what a walk of the
// list finds, after the same questions. The orders of clubs, athletes and
// persons the indexes keep are orders a multiset can keep, and their same
// records are those that were the same before; the name keys they compare
// follow every change of a name. The clubs and persons an import follows
// answer the editors' checks as the checks over the table read anew do.
#include "core/helpers.h"
#include "core/jorvprops.h"
#include "entriesfixture.h"
#include "model/addressdb.h"
#include "model/samerecords.h"
#include "model/storedaddresses.h"
#include "testsupport.h"

#include <QMessageBox>
#include <QRandomGenerator>
#include <QtTest>

#include <functional>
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

// Pieces of club names that are similar in every way a name can be: the
// same but for case (also beyond ASCII and the basic plane), blanks,
// digits and punctuation; one name holding another; names near three
// quarters of their trigrams in common; names of digits only, whose empty
// key is similar to no other key.
const QStringList similarPieces = {QStringLiteral("Rad"),   QStringLiteral("RAD"),   QStringLiteral("sport"),
                                   QStringLiteral("Mus"),   QStringLiteral("ter"),   QStringLiteral("stadt"),
                                   QStringLiteral("statt"), QStringLiteral("Adler"), QStringLiteral("adlr"),
                                   QStringLiteral("Über"),  QStringLiteral("über"),  QStringLiteral("ẞ"),
                                   QStringLiteral("ß"),     QStringLiteral("Σας"),   QStringLiteral("\U00010400"),
                                   QStringLiteral("\U00010428"), QStringLiteral(" "), QStringLiteral("-"),
                                   QStringLiteral("1860"),  QStringLiteral("e.V.")};

Club similarClub(QRandomGenerator& random)
{
    QString name;
    for (int i = int(random.bounded(5)); i >= 0; --i)
        name += similarPieces.at(int(random.bounded(similarPieces.size())));
    Club club = newClub(name);
    club.ID = randomId(random);
    return club;
}

// Pieces of person names that are similar in every way: the same but for
// case (also beyond the basic plane), blanks, dots and hyphens; one name
// holding another; names near three quarters of their trigrams in common;
// names of only dots, hyphens and digits, whose keys hold nothing and are
// similar to none but the same.
const QStringList personPieces = {QStringLiteral("An"),  QStringLiteral("na"),   QStringLiteral("ANNA"),
                                  QStringLiteral("Ber"), QStringLiteral("ger"),  QStringLiteral("berg"),
                                  QStringLiteral("Hans"), QStringLiteral("-"),   QStringLiteral("."),
                                  QStringLiteral(" "),   QStringLiteral("Über"), QStringLiteral("über"),
                                  QStringLiteral("ß"),   QStringLiteral("\U00010400"), QStringLiteral("\U00010428"),
                                  QStringLiteral("K"),   QStringLiteral("\u212A"), QStringLiteral("1"),
                                  QStringLiteral("0815")};

QString personName(QRandomGenerator& random)
{
    QString name;
    for (int i = int(random.bounded(1, 3)); i > 0; --i)
        name += personPieces.at(int(random.bounded(personPieces.size())));
    return name;
}

// A person of one of two clubs, with or without one of two birth years;
// of the given ID, or now and then of one shared with others.
Athlete similarPerson(QRandomGenerator& random, int id = 0)
{
    Athlete person = newPerson(personName(random), personName(random), int(random.bounded(2)));
    const int year = int(random.bounded(3));
    person.birthDate = year == 0 ? QDate() : QDate(1989 + year, 1 + int(random.bounded(12)), 1);
    person.ID = random.bounded(8) == 0 ? randomId(random) : id;
    return person;
}

// A listed person as it is, with its names swapped or cut, or in capitals.
Athlete personLike(QRandomGenerator& random, const Athlete& listed)
{
    Athlete person = listed;
    switch (random.bounded(4)) {
    case 0:
        person.setVorname(listed.Nachname);
        person.setNachname(listed.Vorname);
        break;
    case 1:
        person.setVorname(listed.Vorname.left(int(random.bounded(listed.Vorname.size() + 1))));
        person.setNachname(listed.Nachname.mid(int(random.bounded(listed.Nachname.size() + 1))));
        break;
    case 2:
        person.setVorname(listed.Vorname.toUpper() + personName(random));
        break;
    default:
        break;
    }
    return person;
}

// Counts the ways out that the comparisons of a prepared search with the
// walk of its list reached.
struct WalkTally
{
    int found = 0;
    int severalAsked = 0;
    int probes = 0;
};

// The prepared search finds what the walk of the list finds for one record,
// and asks the same questions in the same order, the user answering alike.
template <typename Record, typename Prepared>
void askAsTheWalk(QRandomGenerator& random, Prepared& similar, const JorvDBList<Record>& list,
                     const Record& record, WalkTally& tally)
{
    QCOMPARE(similar.findSimilar(record, false), list.findSimilar(record, false));
    const quint32 answers = random.generate();
    const auto ask = [&](const std::function<const Record*()>& find, QStringList& questions) {
        PromptRecorder recorder;
        for (int i = 0; i < 32; ++i)
            recorder.queueAnswer((answers >> i & 1) != 0 ? QMessageBox::Yes : QMessageBox::No);
        const Record* answered = find();
        for (const UserPrompt& prompt : qAsConst(recorder.prompts))
            questions.append(prompt.text);
        return answered;
    };
    QStringList prepared;
    QStringList walked;
    const Record* preparedFound = ask([&] { return similar.findSimilar(record, true); }, prepared);
    const Record* walkedFound = ask([&] { return list.findSimilar(record, true); }, walked);
    QCOMPARE(preparedFound, walkedFound);
    QCOMPARE(prepared, walked);
    ++tally.probes;
    tally.found += walkedFound ? 1 : 0;
    tally.severalAsked += walked.size() > 1 ? 1 : 0;
}

// The generated lists reach every way out: a record found, none found,
// several questions before the answer.
void checkWaysOut(const WalkTally& tally)
{
    QVERIFY2(tally.found > tally.probes / 5 && tally.found < tally.probes * 4 / 5,
             qPrintable(QString::number(tally.found)));
    QVERIFY2(tally.severalAsked > tally.probes / 20, qPrintable(QString::number(tally.severalAsked)));
}

// What the followed records of a file find for a record (StoredSearch::find,
// the editors' check), against the check over every record of the table
// read anew (findSameOrSimilar over readAll): the same record, after the
// same warning and questions in the same order, the user answering alike.
template <typename T>
void checkAsTable(QRandomGenerator& random, StoredSearch<T>& followed,
                  const std::function<bool(JorvDBList<T>&)>& readAll, const T& record, WalkTally& tally)
{
    const quint32 answers = random.generate();
    const auto ask = [&](const std::function<int()>& find, QStringList& prompts) {
        PromptRecorder recorder;
        for (int i = 0; i < 32; ++i)
            recorder.queueAnswer((answers >> i & 1) != 0 ? QMessageBox::Yes : QMessageBox::No);
        const int found = find();
        for (const UserPrompt& prompt : qAsConst(recorder.prompts))
            prompts.append(prompt.title + QLatin1Char(' ') + prompt.text);
        return found;
    };
    using Traits = JorvDBListTraits<T>;
    QStringList fromFollowed;
    QStringList fromTable;
    const int followedId = ask(
        [&] {
            const T* found = nullptr;
            return followed.find(record, found) ? (found ? Traits::id(*found) : 0) : -1;
        },
        fromFollowed);
    const int tableId = ask(
        [&] {
            JorvDBList<T> all;
            if (!readAll(all))
                return -1;
            const T* found = findSameOrSimilar(all, record);
            return found ? Traits::id(*found) : 0;
        },
        fromTable);
    QVERIFY(tableId >= 0);
    QCOMPARE(followedId, tableId);
    QCOMPARE(fromFollowed, fromTable);
    ++tally.probes;
    tally.found += tableId > 0 ? 1 : 0;
    tally.severalAsked += fromTable.size() > 1 ? 1 : 0;
}

// A record of the table, picked at random; null for an empty table.
template <typename T>
const T* anyOf(QRandomGenerator& random, const JorvDBList<T>& table)
{
    return table.isEmpty() ? nullptr : &table.at(int(random.bounded(table.size())));
}

// Pieces of the names ordered: besides those of the lists, dots, hyphens,
// apostrophes and punctuation that only one of the keys drops, umlauts
// written out, a sharp s in both cases and as "ss", a Kelvin sign beside
// k, and title-case digraphs.
const QStringList orderedPieces =
    pieces
    + QStringList{QStringLiteral("."),      QStringLiteral("e.V."),    QStringLiteral("'"),  QStringLiteral("&"),
                  QStringLiteral("(Nord)"), QStringLiteral("/"),       QStringLiteral("Müller"),
                  QStringLiteral("MÜLLER"), QStringLiteral("Mueller"), QStringLiteral("ß"),  QStringLiteral("ẞ"),
                  QStringLiteral("ss"),     QStringLiteral("\u212A"),  QStringLiteral("k"),  QStringLiteral("ǅ"),
                  QStringLiteral("ǆ"),      QStringLiteral("Ǆ"),       QStringLiteral("0815")};

QString orderedName(QRandomGenerator& random, int pieceCount)
{
    QString name;
    for (int i = int(random.bounded(pieceCount)); i >= 0; --i)
        name += orderedPieces.at(int(random.bounded(orderedPieces.size())));
    return name;
}

Club orderedClub(QRandomGenerator& random)
{
    Club club;
    // Also names as a read gives them, not simplified.
    if (random.bounded(2))
        club.setName(orderedName(random, 4));
    else
        club.Name = orderedName(random, 4);
    return club;
}

Athlete orderedAthlete(QRandomGenerator& random)
{
    Athlete athlete;
    athlete.setVorname(orderedName(random, 2));
    athlete.setNachname(orderedName(random, 2));
    athlete.Verein = int(random.bounded(2));
    const int year = int(random.bounded(3));
    athlete.birthDate =
        year == 0 ? QDate() : QDate(1989 + year, 1 + int(random.bounded(12)), 1 + int(random.bounded(28)));
    return athlete;
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

// The same records as they were told before the orders: the name keys equal
// without regard to case, for persons the same birth year (none when
// unknown) and, for athletes, the same club; names whose keys hold nothing
// only of the same texts (SQL-safe, simplified, without regard to case).
// Each record's keys are built by a comparison first.
bool sameKeys(const TextKey& a, const TextKey& b)
{
    return a.kept().compare(b.kept(), Qt::CaseInsensitive) == 0;
}

bool sameTexts(const QString& a, const QString& b)
{
    return sqlSafe(a.simplified()).compare(sqlSafe(b.simplified()), Qt::CaseInsensitive) == 0;
}

bool sameAsBefore(const Club& a, const Club& b)
{
    return sameKeys(a.nameKey, b.nameKey) && (!keyHoldsNothing(a.nameKey.kept()) || sameTexts(a.Name, b.Name));
}

bool sameAsBefore(const Person& a, const Person& b)
{
    const int yearA = a.birthDate.isValid() ? a.birthDate.year() : 0;
    const int yearB = b.birthDate.isValid() ? b.birthDate.year() : 0;
    return yearA == yearB && sameKeys(a.firstNameKey, b.firstNameKey) && sameKeys(a.lastNameKey, b.lastNameKey)
           && (!a.nameHoldsNothing() || (sameTexts(a.Vorname, b.Vorname) && sameTexts(a.Nachname, b.Nachname)));
}

bool sameAsBefore(const Athlete& a, const Athlete& b)
{
    return a.Verein == b.Verein && sameAsBefore(static_cast<const Person&>(a), static_cast<const Person&>(b));
}

// Sorted by compare, the records must stand in an order a multiset can
// keep: no later record before an earlier one, each record's sign against
// another the opposite of the other's against it, and the same records in
// runs of their own (a record the same as a later one is the same as all
// between). compare() is 0 for the records that were the same before.
// Every pair is checked: 2,000 records are two million pairs.
template <typename T, typename Compare>
void checkOrder(QVector<T> records, Compare compare)
{
    for (const T& record : qAsConst(records))
        QCOMPARE(compare(record, record), 0); // also builds the keys
    std::stable_sort(records.begin(), records.end(), [&](const T& a, const T& b) { return compare(a, b) < 0; });
    QVector<int> run(records.size(), 0);
    for (int i = 1; i < records.size(); ++i)
        run[i] = run[i - 1] + (compare(records.at(i - 1), records.at(i)) == 0 ? 0 : 1);
    // Many records the same as others, many different.
    QVERIFY2(run.last() > 100 && run.last() < records.size() - 100,
             qPrintable(QStringLiteral("%1 runs of the same").arg(run.last() + 1)));
    for (int i = 0; i < records.size(); ++i) {
        for (int j = i + 1; j < records.size(); ++j) {
            const T& a = records.at(i);
            const T& b = records.at(j);
            const int ab = compare(a, b);
            if (ab > 0 || sign(compare(b, a)) != -sign(ab) || (ab == 0) != (run.at(i) == run.at(j))
                || (ab == 0) != sameAsBefore(a, b))
                QFAIL(qPrintable(QStringLiteral("records %1 and %2 of the order, %3").arg(i).arg(j).arg(ab)));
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
    void similarClubsAsWalk();
    void similarPersonsAsWalk();
    void followedClubsAsTable();
    void followedPersonsAsTable();
    void orderOfTheSame_data();
    void orderOfTheSame();
    void keysFollowTheirNames_data();
    void keysFollowTheirNames();
    void emptyKeysKept();
};

// The prepared clubs find what a walk of the list finds, and ask the same
// questions in the same order, the user answering alike; on hundreds of
// generated lists, for listed clubs and others. A list that grew after it
// was prepared is walked.
void TestSameRecords::similarClubsAsWalk()
{
    QRandomGenerator random(1848);
    WalkTally tally;
    // Under the sanitizers, which look for memory faults in the same code,
    // a fifth of the lists.
    const int share = sanitizedBuild ? 5 : 1;
    for (int round = 0; round < 300 / share; ++round) {
        JorvDBList<Club> list;
        for (int size = int(random.bounded(40)); size > 0; --size)
            list.append(similarClub(random));
        SimilarClubs similar(list);
        const auto compare = [&](const Club& club) { askAsTheWalk(random, similar, list, club, tally); };
        for (int probe = 0; probe < 10; ++probe) {
            compare(similarClub(random));
            if (!list.isEmpty())
                compare(list.at(int(random.bounded(list.size()))));
        }
        list.append(similarClub(random));
        compare(similarClub(random));
        compare(list.last());
    }
    checkWaysOut(tally);
}

// The prepared persons find what a walk of the list finds, and ask the same
// questions in the same order, the user answering alike; on hundreds of
// generated lists, in both orders of names, for listed persons, persons
// like them and others. A list that grew after it was prepared is walked.
void TestSameRecords::similarPersonsAsWalk()
{
    QRandomGenerator random(1849);
    const bool order = lastNameFirst;
    WalkTally tally;
    // Under the sanitizers, which look for memory faults in the same code,
    // a fifth of the lists (both orders of names among them).
    const int share = sanitizedBuild ? 5 : 1;
    for (int round = 0; round < 400 / share; ++round) {
        lastNameFirst = round % 2 != 0;
        JorvDBList<Athlete> list;
        for (int size = int(random.bounded(40)); size > 0; --size)
            list.append(similarPerson(random, list.size() + 1));
        SimilarPersons similar(list);
        const auto compare = [&](const Athlete& person) { askAsTheWalk(random, similar, list, person, tally); };
        for (int probe = 0; probe < 10; ++probe) {
            compare(similarPerson(random));
            if (!list.isEmpty()) {
                const Athlete& listed = list.at(int(random.bounded(list.size())));
                compare(personLike(random, listed));
                compare(listed);
            }
        }
        list.append(similarPerson(random, list.size() + 1));
        compare(similarPerson(random));
        compare(list.last());
    }
    lastNameFirst = order;
    checkWaysOut(tally);
}

// The clubs an import follows answer the club editor's check as the check
// over every club read anew does: on hundreds of generated files changed
// club by club (stored anew, renamed, removed, and stored by another
// connection), for new clubs and stored ones.
void TestSameRecords::followedClubsAsTable()
{
    QRandomGenerator random(1850);
    WalkTally tally;
    for (int round = 0; round < 30; ++round) {
        const QString path = tempFilePath(QStringLiteral("followed-clubs-%1.ldb").arg(round));
        AddressDB db;
        AddressDB other;
        QVERIFY(db.open(path, false) && other.open(path, false));
        for (int size = int(random.bounded(30)); size > 0; --size) {
            Club club = similarClub(random);
            club.ID = 0;
            QVERIFY(db.insertVerein(club) > 0);
        }
        StoredClubs followed(&db);
        QVERIFY(followed.read());
        const auto readAll = [&db](JorvDBList<Club>& all) { return db.getVereineWithoutLogo(all, nullptr, 0); };
        for (int step = 0; step < 20; ++step) {
            JorvDBList<Club> table;
            QVERIFY(readAll(table));
            const Club* listed = anyOf(random, table);
            Club changed = listed ? *listed : Club();
            switch (random.bounded(5)) {
            case 0:
                changed = similarClub(random);
                changed.ID = 0;
                QVERIFY(db.insertVerein(changed) > 0);
                break;
            case 1:
                if (listed) {
                    changed.setName(similarClub(random).Name);
                    QVERIFY(db.updateVerein(changed));
                }
                break;
            case 2:
                if (listed)
                    QVERIFY(db.deleteVerein(changed.ID));
                break;
            case 3:
                changed = similarClub(random);
                changed.ID = 0;
                QVERIFY(other.insertVerein(changed) > 0);
                break;
            default:
                break;
            }
            Club probe = similarClub(random);
            probe.ID = 0;
            checkAsTable<Club>(random, followed, readAll, probe, tally);
            QVERIFY(readAll(table));
            if (const Club* stored = anyOf(random, table)) {
                Club renamed = *stored;
                if (random.bounded(2))
                    renamed.setName(similarClub(random).Name);
                checkAsTable<Club>(random, followed, readAll, renamed, tally);
            }
        }
    }
    checkWaysOut(tally);
}

// A club value of the club as files of other programs hold it: a text
// beginning with its number, its number beyond an int or with a fraction;
// or NULL (no club).
QString oddClubValue(QRandomGenerator& random, int club)
{
    switch (random.bounded(5)) {
    case 0: return QStringLiteral("'%1 RV'").arg(club);
    case 1: return QString::number(club + 4294967296LL);
    case 2: return QString::number(club - 4294967296LL);
    case 3: return QStringLiteral("%1.5").arg(club);
    default: return QStringLiteral("NULL");
    }
}

// The persons an import follows, club by club, answer the person editor's
// check as the check over every person read anew did before it read the
// persons of the club alone: on hundreds of generated files changed person
// by person (stored anew, renamed, moved to the other club, removed,
// merged, stored by another connection, given an odd club value by it),
// whose club column also holds texts, NULL and numbers beyond an int, the
// clubs kept, narrowed and let go as an import keeps them, for new persons
// and stored ones, and for the persons a club was narrowed to. A narrowed
// club's lists read find for those persons what the club's whole read
// found.
void TestSameRecords::followedPersonsAsTable()
{
    QRandomGenerator random(1851);
    WalkTally tally;
    int narrowedProbes = 0;
    // Under the sanitizers, which look for memory faults in the same code,
    // a fifth of the files, and the persons narrowed to counted of a fifth.
    const int share = sanitizedBuild ? 5 : 1;
    for (int round = 0; round < 30 / share; ++round) {
        const QString path = tempFilePath(QStringLiteral("followed-persons-%1.ldb").arg(round));
        AddressDB db;
        AddressDB other;
        QVERIFY(db.open(path, false) && other.open(path, false));
        const auto person = [&random](int club) {
            Athlete made = similarPerson(random);
            made.ID = 0;
            made.Verein = club;
            return made;
        };
        for (int size = 10 + int(random.bounded(30)); size > 0; --size) {
            Athlete made = person(1 + int(random.bounded(2)));
            QVERIFY(db.insertSportler(made) > 0);
            if (random.bounded(4) == 0)
                QVERIFY(db.exec(QStringLiteral("UPDATE sportler SET Verein = %1 WHERE ID = %2;")
                                    .arg(oddClubValue(random, made.Verein))
                                    .arg(made.ID)));
        }
        StoredPersons followed(&db);
        const auto readAll = [&db](JorvDBList<Athlete>& all) { return db.getPersons(all, nullptr, 0); };
        // Of each club the persons it was narrowed to, and its whole read
        // then.
        QHash<int, JorvDBList<Athlete>> lookedFor;
        QHash<int, JorvDBList<Athlete>> wholeRead;
        for (int step = 0; step < 20; ++step) {
            const int club = 1 + int(random.bounded(2));
            switch (random.bounded(4)) {
            case 0:
                followed.release(club);
                lookedFor.remove(club);
                break;
            case 1:
                if (StoredPersons::Persons* persons = followed.club(club); persons && !lookedFor.contains(club)) {
                    JorvDBList<Athlete> some;
                    for (int i = int(random.bounded(4)); i > 0; --i) {
                        if (const Athlete* stored = anyOf(random, persons->read()))
                            some << personLike(random, *stored);
                        some << person(club);
                    }
                    for (Athlete& looked : some)
                        looked.ID = 0;
                    wholeRead.insert(club, persons->read());
                    lookedFor.insert(club, some);
                    followed.narrow(club, some, true);
                }
                break;
            default:
                QVERIFY(followed.club(club));
                break;
            }
            JorvDBList<Athlete> table;
            QVERIFY(readAll(table));
            const Athlete* listed = anyOf(random, table);
            Athlete changed = listed ? *listed : Athlete();
            switch (random.bounded(7)) {
            case 0:
                changed = person(club);
                QVERIFY(db.insertSportler(changed) > 0);
                break;
            case 1:
                if (listed) {
                    const Athlete other = person(3 - changed.Verein);
                    changed.setNachname(other.Nachname);
                    changed.Verein = random.bounded(2) ? other.Verein : changed.Verein;
                    QVERIFY(db.updateAthlete(changed));
                }
                break;
            case 2:
                if (listed)
                    QVERIFY(db.deleteSportler(changed.ID));
                break;
            case 3:
                if (const Athlete* second = anyOf(random, table))
                    db.joinSportler(changed.ID, second->ID);
                break;
            case 4:
                changed = person(club);
                QVERIFY(other.insertSportler(changed) > 0);
                break;
            case 5:
                if (listed)
                    QVERIFY(other.exec(QStringLiteral("UPDATE sportler SET Verein = %1 WHERE ID = %2;")
                                           .arg(oddClubValue(random, 1 + int(random.bounded(2))))
                                           .arg(changed.ID)));
                break;
            default:
                break;
            }
            checkAsTable<Athlete>(random, followed, readAll, person(club), tally);
            QVERIFY(readAll(table));
            // A person like a stored one, new or the stored one edited.
            for (int probe = 0; probe < 2; ++probe) {
                if (const Athlete* stored = anyOf(random, table)) {
                    Athlete like = personLike(random, *stored);
                    like.ID = probe == 0 ? 0 : stored->ID;
                    checkAsTable<Athlete>(random, followed, readAll, like, tally);
                }
            }
            // The persons the club was narrowed to: the editor's check, and
            // the import's look-ups in the lists read.
            const auto narrowed = lookedFor.constFind(club);
            if (narrowed == lookedFor.constEnd())
                continue;
            StoredPersons::Persons* persons = followed.club(club);
            QVERIFY(persons);
            const JorvDBList<Athlete> whole = wholeRead.value(club);
            SameRecords<Athlete> wholeSame(whole);
            SimilarPersons wholeSimilar(whole);
            for (const Athlete& looked : *narrowed) {
                checkAsTable<Athlete>(random, followed, readAll, looked, tally);
                const Athlete* same = persons->readSame().findSame(looked);
                const Athlete* sameInWhole = wholeSame.findSame(looked);
                QCOMPARE(same ? same->ID : -1, sameInWhole ? sameInWhole->ID : -1);
                QList<int> similar;
                for (const int position : persons->readSimilar().similarPositions(looked))
                    similar << persons->read().at(position).ID;
                QList<int> similarInWhole;
                for (const int position : wholeSimilar.similarPositions(looked))
                    similarInWhole << whole.at(position).ID;
                QCOMPARE(similar, similarInWhole);
                ++narrowedProbes;
            }
        }
    }
    checkWaysOut(tally);
    QVERIFY2(narrowedProbes * share > 100, qPrintable(QString::number(narrowedProbes)));
}

void TestSameRecords::orderOfTheSame_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("clubs") << "clubs";
    QTest::newRow("athletes") << "athletes";
    QTest::newRow("persons") << "persons";
}

void TestSameRecords::orderOfTheSame()
{
    QFETCH(QString, kind);
    QRandomGenerator random(815);
    if (kind == QLatin1String("clubs")) {
        QVector<Club> clubs;
        for (int i = 0; i < 2000; ++i)
            clubs.append(orderedClub(random));
        checkOrder(clubs, [](const Club& a, const Club& b) { return a.compareName(b); });
        return;
    }
    QVector<Athlete> athletes;
    for (int i = 0; i < 2000; ++i)
        athletes.append(orderedAthlete(random));
    if (kind == QLatin1String("athletes")) {
        checkOrder(athletes, [](const Athlete& a, const Athlete& b) { return a.compareSame(b); });
    } else {
        QVector<Person> persons(athletes.begin(), athletes.end());
        checkOrder(persons, [](const Person& a, const Person& b) { return a.compareSame(b); });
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
