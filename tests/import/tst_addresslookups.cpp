// The look-ups of an address import's persons without editors: on generated
// files and stored addresses (similar names, the same person twice, changes
// to take over, clubs let go past a small bound of persons kept) they
// decide what the reference way over the clubs as StoredPersons keeps them
// decides, asking the same in the same order; and the stored persons they
// read grow with what the file and the database hold, whatever the order
// of the file's clubs.
#include "import/addressimportengine.h"
#include "importfixture.h"
#include "model/meldelistedb.h"
#include "sqltrace.h"
#include "testsupport.h"

#include "core/usermessages.h"

#include <QMessageBox>
#include <QtTest>
#include "testmain.h"

#include <random>

namespace tst_addresslookups {

namespace {

// Addresses stored before an import, and the import's file.
struct Generated
{
    QStringList clubs;
    // Of each stored club, its persons.
    QVector<QList<Athlete>> persons;
    std::unique_ptr<SourceReader> reader;
};

// Names that are the same, similar (one holding the other, spelled alike)
// or neither; each pair (0 and 1, 2 and 3, ...) mostly similar.
const QStringList firstNames = {QStringLiteral("Anna"),  QStringLiteral("Anne"),  QStringLiteral("Anna Lena"),
                                QStringLiteral("Lena"),  QStringLiteral("Berta"), QStringLiteral("Bert"),
                                QStringLiteral("Carla"), QStringLiteral("Karla")};
const QStringList lastNames = {QStringLiteral("Meier"),  QStringLiteral("Maier"),   QStringLiteral("Meier Schulz"),
                               QStringLiteral("Schulz"), QStringLiteral("Schulze"), QStringLiteral("Bach")};

// A person of random names from those above, born in 1990, 1991 or on no
// given day, living in one of two places or none given.
Athlete randomPerson(std::mt19937& random, int club)
{
    const auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    Athlete person = sourceAthlete(firstNames.at(pick(firstNames.size())), lastNames.at(pick(lastNames.size())), club);
    const int born = pick(10);
    person.birthDate = born == 0 ? QDate() : QDate(born == 1 ? 1991 : 1990, 5, 1);
    const int place = pick(3);
    if (place > 0)
        person.setOrt(place == 1 ? QStringLiteral("Altstadt") : QStringLiteral("Neustadt"));
    return person;
}

// Stored clubs of stored persons, and a file of those clubs and maybe a new
// one, whose persons are stored ones (some with another place or birth
// date), persons of the file before (the same person twice) or new ones,
// in a random order of clubs.
Generated generate(std::mt19937& random)
{
    const auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    Generated out;
    const int clubs = 1 + pick(4);
    for (int c = 0; c < clubs; ++c) {
        out.clubs << QStringLiteral("RV Club %1").arg(QChar('A' + c));
        QList<Athlete> persons;
        for (int n = pick(16); n > 0; --n)
            persons << randomPerson(random, 0);
        out.persons << persons;
    }
    out.reader = std::make_unique<SourceReader>();
    SourceReader& reader = *out.reader;
    const int imported = clubs + pick(2);
    for (int c = 0; c < imported; ++c)
        reader.clubs << sourceClub(c < clubs ? out.clubs.at(c) : QStringLiteral("RV Neu"), -(c + 1));
    for (int n = pick(41); n > 0; --n) {
        const int c = pick(imported);
        Athlete person;
        const int kind = pick(4);
        if (kind == 0 && c < clubs && !out.persons.at(c).isEmpty()) {
            person = out.persons.at(c).at(pick(out.persons.at(c).size()));
            if (pick(2) == 0)
                person.setOrt(QStringLiteral("Neustadt"));
            if (pick(3) == 0)
                person.birthDate = QDate();
        } else if (kind == 1 && !reader.persons.isEmpty()) {
            // Mostly one of the club before: found as it was stored when
            // the club was read again.
            person = reader.persons.at(pick(reader.persons.size()));
            for (int tries = 0; tries < 3 && person.Verein != -(c + 1); ++tries)
                person = reader.persons.at(pick(reader.persons.size()));
            // Or one of a similar name (the names are in pairs of them).
            const int first = firstNames.indexOf(person.Vorname);
            const int last = lastNames.indexOf(person.Nachname);
            const int other = pick(3);
            if (other == 1 && first >= 0)
                person.Vorname = firstNames.at(first ^ 1);
            else if (other == 2 && last >= 0)
                person.Nachname = lastNames.at(last ^ 1);
        } else {
            person = randomPerson(random, 0);
        }
        person.Verein = -(c + 1);
        person.ID = -(reader.persons.size() + 1);
        reader.persons << person;
    }
    return out;
}

bool store(MeldeListeDB* db, const Generated& generated)
{
    if (!db->beginWrite())
        return false;
    for (int c = 0; c < generated.clubs.size(); ++c) {
        Club club = sourceClub(generated.clubs.at(c));
        if (db->insertVerein(club) <= 0)
            return false;
        for (Athlete person : generated.persons.at(c)) {
            person.Verein = club.ID;
            if (db->insertSportler(person) <= 0)
                return false;
        }
    }
    return db->commitWrite();
}

// What an import did: its result and texts, what it asked and was answered
// in order, what the file holds after it, what the engine mapped.
struct Outcome
{
    bool ok = false;
    QStringList texts;
    QStringList asked;
    QStringList stored;
    QStringList mapped;
    // The reads of a club's persons.
    int clubReads = 0;
};

// Imports the generated file into a fresh file of the generated addresses,
// the look-ups the reference way or not; each question answered Yes or No
// by the seeded sequence.
Outcome importGenerated(Generated& generated, const QString& name, bool reference, bool quiet, int bound,
                        unsigned answersSeed)
{
    Outcome outcome;
    MeldeListeDB db;
    if (!db.open(tempFilePath(name), false) || !store(&db, generated))
        return outcome;
    std::mt19937 answers(answersSeed);
    const UserPromptHandler before = setUserPromptHandler([&](const UserPrompt& prompt) {
        UserAnswer answer = defaultAnswer(prompt);
        if (prompt.kind == UserPrompt::Question)
            answer.button = answers() % 2 == 0 ? QMessageBox::Yes : QMessageBox::No;
        outcome.asked << prompt.title + QLatin1Char('|') + prompt.text + QLatin1Char('|')
                             + QString::number(answer.button);
        return answer;
    });
    AddressImportEngine engine;
    engine.referenceLookUps = reference;
    engine.keptPersonsBound = bound;
    {
        SqlTrace trace(&db);
        outcome.ok = engine.importAddresses(generated.reader.get(), &db, quiet);
        for (const QString& statement : qAsConst(trace.statements))
            outcome.clubReads += statement.contains(QLatin1String("FROM sportler WHERE Verein >")) ? 1 : 0;
    }
    setUserPromptHandler(before);
    outcome.texts << engine.report << engine.errorText << engine.addressesNotStored;
    JorvDBList<Athlete> persons;
    if (!Athlete::getAthletes(&db, persons, nullptr, 0, 0))
        return outcome;
    for (Athlete& person : persons)
        outcome.stored << person.sqlInsertUpdate();
    QueryResult clubs;
    if (db.query(QStringLiteral("SELECT * FROM vereine ORDER BY ID;"), clubs)) {
        for (const QStringList& row : qAsConst(clubs.rows))
            outcome.stored << row.join(QLatin1Char('|'));
    }
    for (int i = 0; i < engine.sportler.size(); ++i) {
        Athlete mapped = engine.mappedPersons.at(i);
        outcome.mapped << QStringLiteral("%1 %2 %3 %4")
                              .arg(engine.sportler.at(i).ID)
                              .arg(engine.sportler.at(i).Verein)
                              .arg(engine.mappedPersons.id(i))
                              .arg(mapped.sqlInsertUpdate());
    }
    return outcome;
}

// The rows of stored persons the quiet import reads of a file whose clubs
// of members persons each hold the same persons as the import, its persons
// in rounds over the clubs, past a bound of twice a club's persons kept.
int personRowsRead(int clubs, int members, bool reference)
{
    MeldeListeDB db;
    if (!db.open(tempFilePath(QStringLiteral("rounds-%1-%2.ldb").arg(members).arg(reference)), false)
        || !db.beginWrite())
        return -1;
    SourceReader reader;
    for (int c = 1; c <= clubs; ++c) {
        Club club = sourceClub(QStringLiteral("RV ") + lettersName(1000 + c));
        if (db.insertVerein(club) <= 0)
            return -1;
        reader.clubs << sourceClub(club.Name, -c);
    }
    for (int m = 0; m < members; ++m) {
        for (int c = 1; c <= clubs; ++c) {
            Athlete person = sourceAthlete(lettersName(100 + m), lettersName(5000 + c), c);
            if (db.insertSportler(person) <= 0)
                return -1;
            person.Verein = -c;
            person.ID = -(reader.persons.size() + 1);
            reader.persons << person;
        }
    }
    if (!db.commitWrite())
        return -1;
    AddressImportEngine engine;
    engine.referenceLookUps = reference;
    engine.keptPersonsBound = 2 * members;
    SqlTrace trace(&db);
    if (!engine.importAddresses(&reader, &db, true) || !engine.errorText.isEmpty())
        return -1;
    return trace.rowsRead(QStringLiteral("sportler"));
}

} // namespace

class TestAddressLookUps : public QObject
{
    Q_OBJECT

private slots:
    void sameDecisionsAsTheReference_data();
    void sameDecisionsAsTheReference();
    void rowsReadGrowLinearly();
};

void TestAddressLookUps::sameDecisionsAsTheReference_data()
{
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<bool>("evicting");  // a bound of a few persons kept
    QTest::newRow("quiet, clubs let go") << true << true;
    QTest::newRow("asked, clubs let go") << false << true;
    QTest::newRow("asked, within the bound") << false << false;
}

void TestAddressLookUps::sameDecisionsAsTheReference()
{
    QFETCH(bool, quiet);
    QFETCH(bool, evicting);
    const int inputs = 100;
    int readAgain = 0;
    int asked = 0;
    for (int seed = 0; seed < inputs; ++seed) {
        std::mt19937 random(unsigned(seed) * 7919u + (quiet ? 1u : 0u) + (evicting ? 2u : 0u));
        Generated generated = generate(random);
        const int bound = !evicting ? 50000 : random() % 2u == 0 ? int(random() % 3u) : 3 + int(random() % 20u);
        const unsigned answersSeed = random();
        const QString name = QStringLiteral("%1-%2-%3").arg(seed).arg(quiet).arg(evicting);
        const Outcome reference =
            importGenerated(generated, name + QStringLiteral("-reference.ldb"), true, quiet, bound, answersSeed);
        const Outcome outcome = importGenerated(generated, name + QStringLiteral(".ldb"), false, quiet, bound, answersSeed);
        const QByteArray where = QStringLiteral("input %1").arg(seed).toUtf8();
        QVERIFY2(reference.ok == outcome.ok, where.constData());
        QVERIFY2(!reference.stored.isEmpty(), where.constData());
        QCOMPARE(outcome.asked, reference.asked);
        QCOMPARE(outcome.texts, reference.texts);
        QCOMPARE(outcome.stored, reference.stored);
        QCOMPARE(outcome.mapped, reference.mapped);
        readAgain += reference.clubReads > generated.reader->clubs.size() ? 1 : 0;
        asked += reference.asked.isEmpty() ? 0 : 1;
    }
    // The inputs meant to let clubs go did, mostly; questions were asked.
    if (evicting)
        QVERIFY2(readAgain > inputs / 3, qPrintable(QString::number(readAgain)));
    QVERIFY2(asked > inputs / 3, qPrintable(QString::number(asked)));
}

void TestAddressLookUps::rowsReadGrowLinearly()
{
    // Counted, not timed: the rows read of four times the persons.
    const int clubs = 8;
    const int few = personRowsRead(clubs, 30, false);
    const int many = personRowsRead(clubs, 120, false);
    QVERIFY(few > 0);
    QVERIFY2(many <= 5 * few, qPrintable(QStringLiteral("%1 rows read, %2 of a quarter").arg(many).arg(few)));
}

JORV_TEST_MAIN(TestAddressLookUps)

} // namespace tst_addresslookups
#include "tst_addresslookups.moc"
