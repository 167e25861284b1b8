// The importer bases: temporary IDs, clubs merged by name key, persons
// listed once, the licence nation and the athlete role, entries merged by
// ID, and the order of the passes of an import.
#include "entriesfixture.h"
#include "model/competition.h"
#include "model/meldeimporter.h"
#include "testsupport.h"

#include <QtTest>
#include "testmain.h"

namespace tst_meldeimporter {

namespace {

// A reader of a fixed source: the clubs, persons and entries given, each
// pass logged.
class ListReader : public MeldeImporter
{
public:
    // The name is only handed to the base, which keeps it as fileName. The passes read the lists
    // below and open no file.
    ListReader() : MeldeImporter(QStringLiteral("source.xml")) {}

    // What the source holds. The tests fill these lists before import(); the passes only read
    // them, so a second run sees the same input.
    QList<Club> clubs;
    QList<Athlete> persons;
    QList<ACCompetitorData> entries;
    // Result the club pass reports. Setting it to false does not keep the clubs from being added,
    // so a failed pass can still leave a filled club list.
    bool clubsRead = true;
    // Names of the passes in the order they ran. It grows over repeated imports until a test
    // clears it.
    QStringList passes;

    bool readVereine() override
    {
        // Logged before any work, so the pass shows up even when it goes on to report failure.
        passes << QStringLiteral("clubs");
        for (const Club& club : qAsConst(clubs))
            addVerein(club);
        // Returned after the clubs are added; contactOfFirstClub() needs them in the list after a
        // failed pass.
        return clubsRead;
    }
    bool readSportler() override
    {
        passes << QStringLiteral("persons");
        for (const Athlete& person : qAsConst(persons))
            addSportler(person);
        return true;
    }
    bool readStarter() override
    {
        passes << QStringLiteral("entries");
        bool ok = true;
        // Each entry is a copy, so whatever the merge does to it cannot reach the source list, and
        // a repeated import starts from unchanged data.
        for (ACCompetitorData entry : qAsConst(entries))
            ok = mergeCompetitor(entry) && ok;
        // True for an empty list. One refused entry makes it false, but the later entries are
        // still merged, because the merge call stands to the left of &&.
        return ok;
    }
};

// An entry with nothing but name and ID set. Two made from the same arguments therefore have the
// same content; ID 0 means the entry brings no ID of its own.
ACCompetitorData entryNamed(const QString& name, int id)
{
    ACCompetitorData entry;
    entry.setName(name);
    entry.ID = id;
    return entry;
}

} // namespace

// Qt Test runs the private slots as tests and feeds a slot the rows of the one with the same name
// plus _data. Each test builds its own reader, so no list or error text carries over from one test
// or row to the next.
class TestMeldeImporter : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void clubsByNameKey();
    void clubSearchAsListWalk();
    void personsListedOnce();
    void licenceNation_data();
    void licenceNation();
    void entriesByID_data();
    void entriesByID();
    void passesAndRepeatedRuns();
    void failedClubPassText();
    void contactOfFirstClub();
    void classFromText_data();
    void classFromText();
};

void TestMeldeImporter::defaults()
{
    ListReader reader;
    Competition competition;
    WertungList judgements;
    QCOMPARE(reader.fileName, QStringLiteral("source.xml"));
    QVERIFY(!reader.noReport);
    QVERIFY(reader.errorText.isEmpty());
    QVERIFY(!reader.ImportWettbewerb(competition));
    QCOMPARE(reader.getReglement(), 2006);
    QCOMPARE(reader.getWertungen(judgements), 0);
    QCOMPARE(reader.getWbId(), -1);
    // The qualified name bypasses the override in ListReader, which would return true for its
    // empty list. Without an override the entry pass fails.
    QVERIFY(!reader.MeldeImporter::readStarter());
}

void TestMeldeImporter::clubsByNameKey()
{
    ListReader reader;
    Club adler = newClub(QStringLiteral("RV Adler"));
    // Differs from the first club in dots, case and the year, none of which count for the name
    // key. It must be merged, not listed as a third club.
    Club sameKey = newClub(QStringLiteral("R.V. adler 1896"));
    sameKey.Verband = QStringLiteral("BDR");
    Club stored = newClub(QStringLiteral("RSV Blitz"));
    stored.ID = 17;
    QVERIFY(reader.addVerein(adler));
    QVERIFY(reader.addVerein(stored));
    QVERIFY(reader.addVerein(sameKey));

    QCOMPARE(reader.vereine.size(), 2);
    const Club& first = reader.vereine.at(0);
    // A club that comes without an ID gets a negative temporary one.
    QCOMPARE(first.ID, -1);
    QCOMPARE(first.Name, QStringLiteral("RV Adler"));
    // The empty federation is filled from the second one.
    QCOMPARE(first.Verband, QStringLiteral("BDR"));
    QVERIFY(first.contact.isFachwart());
    // A club with its ID keeps it.
    QCOMPARE(reader.vereine.at(1).ID, 17);
    // The search returns the ID of the listed club and 0 when there is none. The doubled blank in
    // the name does not matter.
    QCOMPARE(reader.findVerein(newClub(QStringLiteral("RSV  Blitz"))), 17);
    QCOMPARE(reader.findVerein(newClub(QStringLiteral("RC Comet"))), 0);
}

// The club search finds what a walk of the list finds: keys equal but for
// case also beyond ASCII (final sigma, letters outside the basic plane),
// the first of two same clubs, clubs a reader appended itself, a list
// emptied and filled again.
void TestMeldeImporter::clubSearchAsListWalk()
{
    // "ΣΑΣ" ends in a sigma that is written ς in small letters, while plain lowercasing of Σ gives
    // σ. U+10400 takes two UTF-16 units, and its small form is U+10428, so comparing case unit by
    // unit would miss the pair.
    const QStringList names = {QStringLiteral("RV Über"), QStringLiteral("ΣΑΣ Radsport"),
                               QStringLiteral("RV \U00010400"), QStringLiteral("TSV 1860"), QStringLiteral("RSV Blitz")};
    const QStringList probes = names
                               + QStringList{QStringLiteral("rv über"), QStringLiteral("σας radsport"),
                                             QStringLiteral("rv \U00010428"), QStringLiteral("TSV"), QStringLiteral("RSV Blitz"),
                                             QStringLiteral("RV Uber"), QStringLiteral("RC Comet"), QStringLiteral("radsport σας"),
                                             QString()};
    ListReader reader;
    // Compares the search with the list walk for each probe, so no expected IDs are written down
    // here. A failing QVERIFY2 leaves only the lambda: the test is marked as failed, but the
    // remaining steps still run.
    const auto sameAsWalk = [&reader, &probes](const char* step) {
        for (const QString& probe : probes) {
            const Club club = newClub(probe);
            QVERIFY2(reader.findVerein(club) == reader.vereine.findId(club, false),
                     qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(step), probe)));
        }
    };
    for (const QString& name : names)
        QVERIFY(reader.addVerein(newClub(name)));
    sameAsWalk("added");
    QCOMPARE(reader.vereine.size(), names.size());
    Club own = newClub(QStringLiteral("Radsport ΣΑΣ"));
    own.ID = -40;
    // Goes past addVerein(), so the search must notice a club it was never told about.
    reader.vereine.append(own);
    sameAsWalk("appended by the reader");
    reader.vereine.clear();
    // Filled in reverse, so the same names now stand at other places: "RSV Blitz" moves from last
    // to first. Anything the search remembered from the earlier list would give wrong IDs here.
    for (int i = names.size() - 1; i >= 0; --i)
        QVERIFY(reader.addVerein(newClub(names.at(i))));
    sameAsWalk("filled again");
}

void TestMeldeImporter::personsListedOnce()
{
    ListReader reader;
    Athlete anna = newPerson(QStringLiteral("Anna"), QStringLiteral("Meier"), -1);
    anna.birthDate = QDate(2005, 3, 14);
    // No role, so that the check at the end can see addSportler() fill it in.
    anna.attributes = 0;
    Athlete again = anna;
    again.setVorname(QStringLiteral("ANNA"));
    Athlete otherClub = anna;
    otherClub.Verein = -2;
    Athlete judge = newPerson(QStringLiteral("Otto"), QStringLiteral("Obmann"), -1);
    judge.attributes = Athlete::CommissaireRole;

    // Four persons go in and three are listed: "ANNA" differs from "Anna" only in case, while
    // another club makes another person. Adding the duplicate still returns true.
    for (const Athlete& person : {anna, again, otherClub, judge})
        QVERIFY(reader.addSportler(person));
    QCOMPARE(reader.sportler.size(), 3);
    QCOMPARE(reader.sportler.at(0).ID, -1);
    QCOMPARE(reader.sportler.at(1).ID, -2);
    QCOMPARE(reader.sportler.at(2).ID, -3);
    QCOMPARE(reader.findSportler(again), -1);
    // Another birth year is another person; a listed person is no other one.
    Athlete older = anna;
    older.birthDate = QDate(2004, 3, 14);
    QCOMPARE(reader.findSportler(older), 0);
    QCOMPARE(reader.findSportler(reader.sportler.at(0)), 0);
    // Names equal but for case beyond ASCII are the same person's.
    Athlete greek = newPerson(QStringLiteral("Σάββας"), QStringLiteral("Παππάς"), -1);
    QVERIFY(reader.addSportler(greek));
    Athlete greekUpper = greek;
    greekUpper.setVorname(QStringLiteral("ΣΆΒΒΑΣ"));
    greekUpper.setNachname(QStringLiteral("ΠΑΠΠΆΣ"));
    // Three persons were listed before, so this one got -4. The capital sigma at the end of the
    // first name must match the small final ς.
    QCOMPARE(reader.findSportler(greekUpper), -4);
    // A person a reader appended to the list itself is found as well.
    Athlete bert = newPerson(QStringLiteral("Bert"), QStringLiteral("Huber"), -1);
    bert.ID = -9;
    reader.sportler.append(bert);
    // Only the probe loses its ID. The list holds its own copy with -9, and that is the ID the
    // search must return.
    bert.ID = 0;
    QCOMPARE(reader.findSportler(bert), -9);
    // Without a role a person becomes an athlete; a role stays.
    QCOMPARE(reader.sportler.at(0).attributes, int(Athlete::AthleteRole));
    QCOMPARE(reader.sportler.at(2).attributes, int(Athlete::CommissaireRole));
}

// Three leading capital letters of a licence become the nation, but only while the person has
// none: "GER12345678" gives GER, whereas a given SUI wins over the AUT of the licence. Digits
// alone or small letters leave the nation empty.
void TestMeldeImporter::licenceNation_data()
{
    QTest::addColumn<QString>("licence");
    QTest::addColumn<QString>("nation");
    QTest::addColumn<QString>("stored");
    QTest::newRow("old licence") << "GER12345678" << "" << "GER";
    QTest::newRow("UCI-ID") << "10012345678" << "" << "";
    QTest::newRow("nation given") << "AUT12345678" << "SUI" << "SUI";
    QTest::newRow("small letters") << "ger12345678" << "" << "";
}

void TestMeldeImporter::licenceNation()
{
    QFETCH(QString, licence);
    QFETCH(QString, nation);
    QFETCH(QString, stored);
    ListReader reader;
    Athlete person = newPerson(QStringLiteral("Anna"), QStringLiteral("Meier"), -1);
    person.Nation = nation;
    person.uciId.setText(licence);
    reader.addSportler(person);
    QCOMPARE(reader.sportler.at(0).Nation, stored);
}

void TestMeldeImporter::entriesByID_data()
{
    QTest::addColumn<QList<ACCompetitorData>>("entries");
    QTest::addColumn<bool>("merged");
    QTest::addColumn<QList<int>>("ids");
    // Text expected in the debug log. An empty one means the log is not checked, not that nothing
    // was logged.
    QTest::addColumn<QString>("logged");

    const ACCompetitorData anna = entryNamed(QStringLiteral("Anna Meier"), 7);
    QTest::newRow("same ID, same content") << QList<ACCompetitorData>{anna, anna} << true << QList<int>{7}
                                           << QString();
    // The second entry is refused: the merge returns false and the list keeps a single entry with
    // ID 7.
    QTest::newRow("same ID, other name")
        << QList<ACCompetitorData>{anna, entryNamed(QStringLiteral("Berta Bach"), 7)} << false << QList<int>{7}
        << "MeldeImporter::mergeCompetitor failed:";
    // Temporary IDs follow the place in the list: the first entry gets -1, the second keeps its 7,
    // the third gets -3. The equal name does not merge the first two, as their IDs differ.
    QTest::newRow("without ID")
        << QList<ACCompetitorData>{entryNamed(QStringLiteral("Anna Meier"), 0), anna,
                                   entryNamed(QStringLiteral("Berta Bach"), 0)}
        << true << QList<int>{-1, 7, -3} << "MeldeImport::mergeCompetitor new one: Berta Bach 3";
}

void TestMeldeImporter::entriesByID()
{
    QFETCH(QList<ACCompetitorData>, entries);
    QFETCH(bool, merged);
    QFETCH(QList<int>, ids);
    QFETCH(QString, logged);
    // Must exist before the merges, whose messages it collects.
    DebugLog log;
    ListReader reader;
    bool ok = true;
    for (ACCompetitorData entry : entries)
        ok = reader.mergeCompetitor(entry) && ok;
    QCOMPARE(ok, merged);
    QList<int> got;
    for (const ACCompetitorData& entry : qAsConst(reader.starter))
        got << entry.ID;
    QCOMPARE(got, ids);
    if (!logged.isEmpty())
        QVERIFY2(log.lines().filter(logged).size() == 1, qPrintable(log.lines().join('\n')));
}

void TestMeldeImporter::passesAndRepeatedRuns()
{
    ListReader reader;
    reader.clubs = {newClub(QStringLiteral("RV Adler"))};
    reader.persons = {newPerson(QStringLiteral("Anna"), QStringLiteral("Meier"), -1)};
    reader.entries = {entryNamed(QStringLiteral("Anna Meier"), 0)};
    // Run twice on purpose: the second import must replace the lists of the first, not add to
    // them.
    QVERIFY(reader.import());
    QVERIFY(reader.import());
    QCOMPARE(reader.passes, (QStringList{"clubs", "persons", "entries", "clubs", "persons", "entries"}));
    QCOMPARE(reader.vereine.size(), 1);
    QCOMPARE(reader.sportler.size(), 1);
    QCOMPARE(reader.starter.size(), 1);
    QCOMPARE(reader.starter.at(0).ID, -1);

    // A failed club pass skips the persons, never the entries.
    reader.passes.clear();
    reader.clubsRead = false;
    QVERIFY(reader.import());
    QCOMPARE(reader.passes, (QStringList{"clubs", "entries"}));
    // The person of the earlier runs is gone although the person pass did not run, so import()
    // itself empties the list.
    QVERIFY(reader.sportler.isEmpty());
}

void TestMeldeImporter::failedClubPassText()
{
    ListReader reader;
    reader.clubsRead = false;
    reader.entries = {entryNamed(QStringLiteral("Anna Meier"), 0)};
    // The entry pass decides the result.
    QVERIFY(reader.import());
    // The import supplies this text because the reader left errorText empty.
    QCOMPARE(reader.errorText, QStringLiteral("keinen Verein gefunden<br><br>"));

    // A reader's own text stays; a failing entry pass fails the import.
    reader.errorText = QStringLiteral("Datei kaputt");
    // Two names under one ID: the second merge fails, so readStarter() returns false and the
    // import with it.
    reader.entries = {entryNamed(QStringLiteral("Anna Meier"), 4), entryNamed(QStringLiteral("Berta Bach"), 4)};
    QVERIFY(!reader.import());
    QCOMPARE(reader.errorText, QStringLiteral("Datei kaputt"));
}

void TestMeldeImporter::contactOfFirstClub()
{
    ListReader reader;
    Club adler = newClub(QStringLiteral("RV Adler"));
    adler.contact.setVorname(QStringLiteral("Fritz"));
    adler.contact.setNachname(QStringLiteral("Fachwart"));
    adler.contact.setEmail(QStringLiteral("fritz@adler.example"));
    Club blitz = newClub(QStringLiteral("RSV Blitz"));
    Club comet = newClub(QStringLiteral("RC Comet"));
    comet.contact.setNachname(QStringLiteral("Eigen"));
    reader.clubs = {adler, blitz, comet};
    QVERIFY(reader.import());
    QCOMPARE(reader.vereine.size(), 3);
    // The second club came without a contact and takes over that of the first; the third has a
    // name of its own and keeps it.
    QCOMPARE(reader.vereine.at(1).contact.Email, QStringLiteral("fritz@adler.example"));
    QCOMPARE(reader.vereine.at(1).contact.displayName(), reader.vereine.at(0).contact.displayName());
    QCOMPARE(reader.vereine.at(2).contact.Nachname, QStringLiteral("Eigen"));

    // Not after a failed club pass.
    reader.clubsRead = false;
    reader.import();
    // The clubs are listed again from the reader's source, where this one has no contact, and this
    // time nothing is filled in.
    QVERIFY(reader.vereine.at(1).contact.displayName().isEmpty());
}

// Gender is 2 where the text names women or girls and 1 otherwise, also when it names neither.
// Class 0 means no age class was recognised. The German letters and the U numbers meet in the same
// values: "Schüler B" and "U13" both give 3.
void TestMeldeImporter::classFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("gender");
    QTest::addColumn<int>("ageClass");

    QTest::newRow("Juniorinnen") << QStringLiteral("Juniorinnen") << 2 << 6;
    QTest::newRow("Männer") << QStringLiteral("Männer") << 1 << 7;
    QTest::newRow("Women") << QStringLiteral("Women") << 2 << 7;
    QTest::newRow("Schüler B") << QStringLiteral("Schüler B") << 1 << 3;
    QTest::newRow("Schülerinnen U13") << QStringLiteral("Schülerinnen U13") << 2 << 3;
    // Without a letter or number to narrow it down, pupils get a class of their own, 5.
    QTest::newRow("pupils") << QStringLiteral("pupils") << 1 << 5;
    QTest::newRow("Offene Klasse") << QStringLiteral("Offene Klasse") << 1 << 0;
    QTest::newRow("Elite Frauen") << QStringLiteral("Elite Frauen") << 2 << 7;
    QTest::newRow("Schüler D") << QStringLiteral("Schüler D") << 1 << 1;
    QTest::newRow("Schülerinnen C") << QStringLiteral("Schülerinnen C") << 2 << 2;
    QTest::newRow("Schüler A") << QStringLiteral("Schüler A") << 1 << 4;
    QTest::newRow("U9") << QStringLiteral("U9") << 1 << 1;
    QTest::newRow("U11 girls") << QStringLiteral("U11 girls") << 2 << 2;
    // Age classes named together with "Women" or "Men" keep their class.
    QTest::newRow("Junior Women") << QStringLiteral("Junior Women") << 2 << 6;
    QTest::newRow("Junior Men") << QStringLiteral("Junior Men") << 1 << 6;
    QTest::newRow("U19 Women") << QStringLiteral("U19 Women") << 2 << 6;
    QTest::newRow("U15 Women") << QStringLiteral("U15 Women") << 2 << 4;
    QTest::newRow("U13 Men") << QStringLiteral("U13 Men") << 1 << 3;
    QTest::newRow("pupils Women") << QStringLiteral("pupils Women") << 2 << 5;
    // The text is in capitals, unlike the row name: this rule ignores case.
    QTest::newRow("Elite Men") << QStringLiteral("ELITE MEN") << 1 << 7;
    // "FEMALE" contains "MALE", yet the gender must be 2.
    QTest::newRow("Female") << QStringLiteral("FEMALE open") << 2 << 0;
    // Rules of exact case do not apply in another case.
    QTest::newRow("u19") << QStringLiteral("u19") << 1 << 0;
    QTest::newRow("sch") << QStringLiteral("sch B") << 1 << 0;
    // "Elite Frauen" gives gender 2 and class 7; in capitals the word is recognised for neither.
    QTest::newRow("FRAUEN") << QStringLiteral("FRAUEN") << 1 << 0;
    QTest::newRow("NER") << QStringLiteral("OFFENE KLASSE INNEN") << 1 << 0;
}

void TestMeldeImporter::classFromText()
{
    QFETCH(QString, text);
    QFETCH(int, gender);
    QFETCH(int, ageClass);
    ACCompetitorData entry;
    MeldeImporter::classFromText(entry, text);
    QCOMPARE(entry.getGender(), gender);
    QCOMPARE(entry.getAgeClass(), ageClass);

    // An empty text changes nothing.
    MeldeImporter::classFromText(entry, QString());
    // The entry still holds the values of the first call, so a reset by the empty text would show
    // in the rows whose values differ from those of a new entry.
    QCOMPARE(entry.getGender(), gender);
    QCOMPARE(entry.getAgeClass(), ageClass);
}

JORV_TEST_MAIN(TestMeldeImporter)

} // namespace tst_meldeimporter
#include "tst_meldeimporter.moc"
