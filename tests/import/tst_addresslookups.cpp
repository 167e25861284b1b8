// The look-ups of an address import's persons without editors: on generated
// files and stored addresses (similar names, the same person twice, changes
// to take over, clubs let go past a small bound of persons kept, another
// program changing stored persons while the import asks) they decide what
// the reference way over the clubs as StoredPersons keeps them decides,
// asking the same in the same order, and so does the way with editors; and
// the stored persons they read grow with what the file and the database
// hold, whatever the order of the file's clubs.
#include "import/addressimportengine.h"
#include "import/meldeimportdialog.h"
#include "importfixture.h"
#include "lockholder.h"
#include "model/meldelistedb.h"
#include "sqltrace.h"
#include "testsupport.h"

#include "core/usermessages.h"

#include <QMessageBox>
#include <QRegularExpression>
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

// Another program's change of a stored person (the one of a random place in
// the order of IDs, when there is one): deleted, renamed (to one of the first
// names, which come in similar pairs), born a year later, moved to another
// club, or living elsewhere.
QByteArray changeElsewhere(std::mt19937& random)
{
    const auto pick = [&random](int n) { return QByteArray::number(int(random() % unsigned(n))); };
    const QByteArray person = " WHERE ID = (SELECT ID FROM sportler ORDER BY ID LIMIT 1 OFFSET " + pick(40) + ");";
    switch (random() % 5u) {
    case 0: return "DELETE FROM sportler" + person;
    case 1:
        return "UPDATE sportler SET Vorname = '" + firstNames.at(pick(firstNames.size()).toInt()).toUtf8() + "'"
               + person;
    case 2: return "UPDATE sportler SET Jahrgang = Jahrgang + 366 * 86400" + person;
    case 3:
        return "UPDATE sportler SET Verein = IFNULL((SELECT ID FROM vereine ORDER BY ID LIMIT 1 OFFSET " + pick(4)
               + "), Verein)" + person;
    default: return "UPDATE sportler SET Ort = 'Neustadt'" + person;
    }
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
    // Another program's changes made, and those it could not make.
    int changedElsewhere = 0;
    int notChanged = 0;
    // Editors opened.
    int editors = 0;
    // The file imported into.
    QString path;
};

// How an import looks its persons up: without editors (ClubLookUps), the
// reference way without editors, or through the import dialog with editors.
enum class Way { LookUps, Reference, Editors };

// How an import runs.
struct Run
{
    Way way = Way::LookUps;
    bool quiet = false;
    int bound = 50000;
    // Each question answered Yes or No by the sequence of this seed, or
    // every one Yes.
    unsigned answersSeed = 0;
    bool allYes = false;
    // While the import shows its n-th prompt (from 0; it committed what it
    // stored before), another program runs the statements returned (none
    // when empty) on the file.
    std::function<QByteArray(int)> elsewhere;
};

// Imports the generated file into a fresh file of the generated addresses.
Outcome importGenerated(Generated& generated, const QString& name, const Run& run)
{
    Outcome outcome;
    MeldeListeDB db;
    if (!db.open(tempFilePath(name), false) || !store(&db, generated))
        return outcome;
    outcome.path = db.fileName;
    std::mt19937 answers(run.answersSeed);
    PromptRecorder recorder;
    const UserPromptHandler recorded = setUserPromptHandler([&](const UserPrompt& prompt) {
        UserAnswer answer = defaultAnswer(prompt);
        if (prompt.kind == UserPrompt::Question)
            answer.button = run.allYes || answers() % 2 == 0 ? QMessageBox::Yes : QMessageBox::No;
        const QByteArray change = run.elsewhere ? run.elsewhere(outcome.asked.size()) : QByteArray();
        // The other program does not wait for the disk: the file does not
        // outlive the test.
        if (!change.isEmpty())
            ++(otherConnectionRuns(db.fileName, "PRAGMA synchronous = OFF; " + change) ? outcome.changedElsewhere
                                                                                      : outcome.notChanged);
        outcome.asked << prompt.title + QLatin1Char('|') + prompt.text + QLatin1Char('|')
                             + QString::number(answer.button);
        return answer;
    });
    std::unique_ptr<AddressImportEngine> engine;
    if (run.way == Way::Editors)
        engine = std::make_unique<MeldeImportDialog>(true);
    else
        engine = std::make_unique<AddressImportEngine>();
    engine->referenceLookUps = run.way == Way::Reference;
    engine->keptPersonsBound = run.bound;
    {
        SqlTrace trace(&db);
        outcome.ok = engine->importAddresses(generated.reader.get(), &db, run.quiet);
        for (const QString& statement : qAsConst(trace.statements))
            outcome.clubReads += statement.contains(QLatin1String("FROM sportler WHERE Verein >")) ? 1 : 0;
    }
    setUserPromptHandler(recorded);
    outcome.editors = recorder.dialogs.size();
    const AddressImportEngine& done = *engine;
    outcome.texts << done.report << done.errorText << done.addressesNotStored;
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
    for (int i = 0; i < done.sportler.size(); ++i) {
        Athlete mapped = done.mappedPersons.at(i);
        outcome.mapped << QStringLiteral("%1 %2 %3 %4")
                              .arg(done.sportler.at(i).ID)
                              .arg(done.sportler.at(i).Verein)
                              .arg(done.mappedPersons.id(i))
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
    void foundPersonChangedElsewhere_data();
    void foundPersonChangedElsewhere();
    void rowsReadGrowLinearly();
};

void TestAddressLookUps::sameDecisionsAsTheReference_data()
{
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<bool>("evicting");   // a bound of a few persons kept
    QTest::addColumn<bool>("elsewhere");  // another program changes stored persons while the import asks
    QTest::newRow("quiet, clubs let go") << true << true << false;
    QTest::newRow("asked, clubs let go") << false << true << false;
    QTest::newRow("asked, within the bound") << false << false << false;
    QTest::newRow("asked, clubs let go, changed elsewhere") << false << true << true;
    QTest::newRow("asked, within the bound, changed elsewhere") << false << false << true;
}

void TestAddressLookUps::sameDecisionsAsTheReference()
{
    QFETCH(bool, quiet);
    QFETCH(bool, evicting);
    QFETCH(bool, elsewhere);
    const int inputs = 100;
    int readAgain = 0;
    int asked = 0;
    int changed = 0;
    for (int seed = 0; seed < inputs; ++seed) {
        std::mt19937 random(unsigned(seed) * 7919u + (quiet ? 1u : 0u) + (evicting ? 2u : 0u)
                            + (elsewhere ? 4u : 0u));
        Generated generated = generate(random);
        Run run;
        run.quiet = quiet;
        run.bound = !evicting ? 50000 : random() % 2u == 0 ? int(random() % 3u) : 3 + int(random() % 20u);
        run.answersSeed = random();
        // At every other prompt or so, the same change in both imports.
        const unsigned changesSeed = random();
        std::mt19937 changes;
        if (elsewhere) {
            run.elsewhere = [&changes](int) {
                return changes() % 2u == 0 ? changeElsewhere(changes) : QByteArray();
            };
        }
        const QString name = QStringLiteral("%1-%2-%3-%4").arg(seed).arg(quiet).arg(evicting).arg(elsewhere);
        changes.seed(changesSeed);
        run.way = Way::Reference;
        const Outcome reference = importGenerated(generated, name + QStringLiteral("-reference.ldb"), run);
        changes.seed(changesSeed);
        run.way = Way::LookUps;
        const Outcome outcome = importGenerated(generated, name + QStringLiteral(".ldb"), run);
        const QByteArray where = QStringLiteral("input %1").arg(seed).toUtf8();
        QVERIFY2(reference.ok == outcome.ok, where.constData());
        QVERIFY2(!reference.stored.isEmpty(), where.constData());
        QCOMPARE(outcome.asked, reference.asked);
        QCOMPARE(outcome.texts, reference.texts);
        QCOMPARE(outcome.stored, reference.stored);
        QCOMPARE(outcome.mapped, reference.mapped);
        QCOMPARE(reference.notChanged + outcome.notChanged, 0);
        readAgain += reference.clubReads > generated.reader->clubs.size() ? 1 : 0;
        asked += reference.asked.isEmpty() ? 0 : 1;
        changed += reference.changedElsewhere > 0 ? 1 : 0;
    }
    // The inputs meant to let clubs go did, mostly; questions were asked;
    // the other program changed persons.
    if (evicting)
        QVERIFY2(readAgain > inputs / 3, qPrintable(QString::number(readAgain)));
    QVERIFY2(asked > inputs / 3, qPrintable(QString::number(asked)));
    if (elsewhere)
        QVERIFY2(changed > inputs / 3, qPrintable(QString::number(changed)));
}

// Stored: Anna and Berta Berger of "RV Adler" (of Altstadt) and Bernd Berg
// of "RV Berg". The file: Anna and Berta of "RV Adler", both of Neustadt.
// While the import asks whether to take over Anna's changes (Yes), another
// program changes Berta, whom the import looks up next. Every way of the
// look-ups decides as the persons were read with her club: the import goes
// on and Berta counts as found; she is asked about (and written) only while
// the stored row is still the person found (names and birth year) of that
// club; else her row stays as the other program left it.
void TestAddressLookUps::foundPersonChangedElsewhere_data()
{
    QTest::addColumn<QByteArray>("change");
    QTest::addColumn<QStringList>("askedAbout");
    // Berta's row afterwards: first and last name, birth year, club, place
    // (empty: none).
    QTest::addColumn<QString>("berta");

    const QByteArray berta = " WHERE Vorname = 'Berta';";
    QTest::newRow("deleted") << QByteArray("DELETE FROM sportler" + berta) << QStringList{"Anna Berger"}
                             << QString();
    QTest::newRow("renamed") << QByteArray("UPDATE sportler SET Vorname = 'Berta Maria'" + berta)
                             << QStringList{"Anna Berger"}
                             << QStringLiteral("Berta Maria Berger 1990 RV Adler Altstadt");
    QTest::newRow("born in another year") << QByteArray("UPDATE sportler SET Jahrgang = Jahrgang + 366 * 86400" + berta)
                                          << QStringList{"Anna Berger"}
                                          << QStringLiteral("Berta Berger 1991 RV Adler Altstadt");
    QTest::newRow("moved to another club")
        << QByteArray("UPDATE sportler SET Verein = (SELECT ID FROM vereine WHERE Name = 'RV Berg')" + berta)
        << QStringList{"Anna Berger"} << QStringLiteral("Berta Berger 1990 RV Berg Altstadt");
    // Still the person found, of her club: her changes are asked about.
    QTest::newRow("living elsewhere") << QByteArray("UPDATE sportler SET Ort = 'Mitte'" + berta)
                                      << QStringList{"Anna Berger", "Berta Berger"}
                                      << QStringLiteral("Berta Berger 1990 RV Adler Neustadt");
}

void TestAddressLookUps::foundPersonChangedElsewhere()
{
    QFETCH(QByteArray, change);
    QFETCH(QStringList, askedAbout);
    QFETCH(QString, berta);

    const auto ofAltstadt = [](const QString& first, const QString& last) {
        Athlete person = sourceAthlete(first, last, 0);
        person.setOrt(QStringLiteral("Altstadt"));
        return person;
    };
    const auto source = [](const QString& first) {
        Athlete person = sourceAthlete(first, QStringLiteral("Berger"), -1);
        person.setOrt(QStringLiteral("Neustadt"));
        return person;
    };
    Generated generated;
    generated.clubs = QStringList{"RV Adler", "RV Berg"};
    generated.persons = {{ofAltstadt(QStringLiteral("Anna"), QStringLiteral("Berger")),
                          ofAltstadt(QStringLiteral("Berta"), QStringLiteral("Berger"))},
                         {ofAltstadt(QStringLiteral("Bernd"), QStringLiteral("Berg"))}};
    generated.reader = std::make_unique<SourceReader>();
    generated.reader->clubs = {sourceClub(QStringLiteral("RV Adler"), -1)};
    generated.reader->persons = {source(QStringLiteral("Anna")), source(QStringLiteral("Berta"))};
    generated.reader->persons[0].ID = -1;
    generated.reader->persons[1].ID = -2;

    const QString tag = QString::fromUtf8(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    QList<Outcome> outcomes;
    for (const Way way : {Way::Reference, Way::LookUps, Way::Editors}) {
        Run run;
        run.way = way;
        run.allYes = true;
        run.elsewhere = [&change](int prompt) { return prompt == 0 ? change : QByteArray(); };
        const QString name = QStringLiteral("%1-%2.ldb").arg(tag).arg(int(way));
        outcomes << importGenerated(generated, name, run);
        const Outcome& outcome = outcomes.last();
        QCOMPARE(outcome.changedElsewhere, 1);
        QCOMPARE(outcome.editors, 0);
        QVERIFY2(outcome.ok, qPrintable(outcome.texts.join(QLatin1Char(' '))));

        // Whom it asked about, Yes each time.
        QStringList about;
        for (const QString& asked : outcome.asked) {
            const QRegularExpression question(QStringLiteral("^Import\\|Die aktuelle Meldung enthält "
                                                             "<b>Änderungen</b> für <b>\u2068([^<]*)\u2069</b>"));
            const QRegularExpressionMatch match = question.match(asked);
            QVERIFY2(match.hasMatch(), qPrintable(asked));
            QVERIFY2(asked.endsWith(QStringLiteral("|%1").arg(int(QMessageBox::Yes))), qPrintable(asked));
            about << match.captured(1);
        }
        QCOMPARE(about, askedAbout);
        QCOMPARE(outcome.texts.value(0),
                 QStringLiteral("<html><br><b>0 neue</b> Vereine übernommen<br><b>1 identische</b> Vereine "
                                "ignoriert<br><br><b>0 neue</b> Sportler übernommen<br><b>2 identische</b> Sportler "
                                "ignoriert<br>"));
        QCOMPARE(outcome.texts.value(1), QString());

        // Berta's row as another connection reads it; Anna took the file's
        // place.
        const QStringList rows = textsElsewhere(outcome.path,
                                                "SELECT Vorname || ' ' || Nachname || ' ' || "
                                                "strftime('%Y', Jahrgang, 'unixepoch') || ' ' || "
                                                "(SELECT Name FROM vereine WHERE vereine.ID = sportler.Verein) || "
                                                "' ' || Ort FROM sportler WHERE Nachname = 'Berger' ORDER BY ID;");
        QCOMPARE(rows.value(0), QStringLiteral("Anna Berger 1990 RV Adler Neustadt"));
        QCOMPARE(rows.value(1), berta);
        QCOMPARE(rows.size(), berta.isEmpty() ? 1 : 2);
    }
    // Each way asked, wrote and mapped alike.
    for (int i = 1; i < outcomes.size(); ++i) {
        QCOMPARE(outcomes.at(i).asked, outcomes.first().asked);
        QCOMPARE(outcomes.at(i).texts, outcomes.first().texts);
        QCOMPARE(outcomes.at(i).stored, outcomes.first().stored);
        QCOMPARE(outcomes.at(i).mapped, outcomes.first().mapped);
    }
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
