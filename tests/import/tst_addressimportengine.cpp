// The address import: clubs and persons matched against the stored ones,
// changes confirmed, new records stored, temporary IDs mapped, and the
// nations and federations taken over.
#include "core/jorvdb.h"
#include "core/nameicon.h"
#include "entriesfixture.h"
#include "import/addressimportengine.h"
#include "importfixture.h"
#include "lockholder.h"
#include "model/meldelistedb.h"
#include "testsupport.h"

#include <QMessageBox>
#include <QtTest>
#include "testmain.h"

namespace tst_addressimportengine {

namespace {

// The exact wording the engine's report has for clubs. Comparing whole strings also catches a part
// that is added, missing or out of order.
QString clubSummary(int added, int identical)
{
    return QStringLiteral("<br><b>%1 neue</b> Vereine übernommen<br><b>%2 identische</b> Vereine ignoriert<br>")
        .arg(added)
        .arg(identical);
}

// The counterpart for persons; in the report it follows directly on the part of the clubs, also
// when both counts are 0.
QString personSummary(int added, int identical)
{
    return QStringLiteral("<br><b>%1 neue</b> Sportler übernommen<br><b>%2 identische</b> Sportler ignoriert<br>")
        .arg(added)
        .arg(identical);
}

// The condition is a whole clause with its WHERE; without one, all rows of the table count.
int count(MeldeListeDB* db, const char* table, const char* condition = nullptr)
{
    return db->count(table, condition);
}

// The clubs RV Adler of the federation ZZV and RSV Blitz of BAY, and the
// athletes Xaver Ypsilon of the nation XYZ and Anna Berger.
void clubsOfTwoFederations(SourceReader& reader)
{
    Club adler = sourceClub(QStringLiteral("RV Adler"));
    adler.Verband = QStringLiteral("ZZV");
    Club blitz = sourceClub(QStringLiteral("RSV Blitz"));
    blitz.Verband = QStringLiteral("BAY");
    reader.clubs = {adler, blitz};
    // Each club gets one athlete, since a club without any is left out as soon as the source has
    // persons. Anna keeps the nation GER, so the source names one nation outside the usual ones
    // and one within.
    Athlete xyz = sourceAthlete(QStringLiteral("Xaver"), QStringLiteral("Ypsilon"), -1);
    xyz.Nation = QStringLiteral("XYZ");
    reader.persons = {xyz, sourceAthlete(QStringLiteral("Anna"), QStringLiteral("Berger"), -2)};
}

// The names of a table of nations or federations, as another connection
// reads them.
QStringList namesElsewhere(const QString& path, const char* table)
{
    const QStringList rows = freshView(path);
    QStringList names;
    // The view has a line "[table]" before the rows of each table. When that line is missing,
    // indexOf() gives -1, i starts at 0 and the loop does not run, so the result is empty.
    for (int i = rows.indexOf(QStringLiteral("[%1]").arg(QLatin1String(table))) + 1; i > 0 && i < rows.size(); ++i) {
        // The heading of the next table ends this one.
        if (rows.at(i).startsWith(QLatin1Char('[')))
            break;
        // The name is the second of the columns parted by bars.
        names << rows.at(i).section(QLatin1Char('|'), 1, 1);
    }
    return names;
}

} // namespace

// Each test fills a SourceReader, runs an AddressImportEngine on it against a fresh entries file,
// and then checks three places: the engine's lists, its report or error text, and the file itself.
// A PromptRecorder takes the questions and gives the answers queued beforehand. As the class has
// Q_OBJECT within a .cpp file, the .moc file must be included at the end.
class TestAddressImportEngine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void noImporterAndFailingImporter();
    void clubsWithoutPersonsLeftOut();
    void clubsKeptWithoutAnyPerson();
    void clubNationFromAthletes();
    void licenceOnlyFault_data();
    void licenceOnlyFault();
    void storedPersonMerged();
    void changeQuestion_data();
    void changeQuestion();
    void longTextsInChangeQuestion_data();
    void longTextsInChangeQuestion();
    void twoClubsOneStored();
    void quietStoresSimilarClubAsNew();
    void clubWithoutNameLeavesNoTemporaryId();
    void faultyPersonsKept();
    void nationsAndFederations();
    void namesAsTheFileHoldsThem_data();
    void namesAsTheFileHoldsThem();
    void namesWithoutLetters_data();
    void namesWithoutLetters();
    void personsUnreadToldWhy_data();
    void personsUnreadToldWhy();

private:
    // Lives from init() to cleanup(), so for one test function or one row of its data; no record
    // passes from one test to the next.
    ImportFiles* files = nullptr;
};

// When the files cannot be opened the failure is reported here, and Qt Test does not go on to the
// test function itself.
void TestAddressImportEngine::init()
{
    files = new ImportFiles;
    QVERIFY(files->ok());
}

// Qt Test calls this after a failed test too, so the files are freed although a failing check
// returns early from the test.
void TestAddressImportEngine::cleanup()
{
    delete files;
    files = nullptr;
}

void TestAddressImportEngine::noImporterAndFailingImporter()
{
    AddressImportEngine engine;
    QVERIFY(!engine.importAddresses(nullptr, files->db, false));
    QCOMPARE(engine.errorText, QStringLiteral("Das Format wird nicht unterstützt!"));

    // The importer's own result counts: here its entry pass fails.
    SourceReader failing;
    // The two entries share the ID 4. The list of clubs is empty as well, so readVereine() returns
    // false.
    failing.entries = {sourceSingle(QStringLiteral("Anna"), 0, 0, 4), sourceSingle(QStringLiteral("Berta"), 0, 0, 4)};
    QVERIFY(!engine.importAddresses(&failing, files->db, false));
    // The same engine ran just before with another error; the comparison of the whole text shows
    // that nothing of it is left.
    QCOMPARE(engine.errorText, QStringLiteral("keinen Verein gefunden<br><br>"));
    // Only the opening tag is there: an import that ends while reading adds no summary.
    QCOMPARE(engine.report, QStringLiteral("<html>"));
    QCOMPARE(count(files->db, "vereine"), 0);
}

// Anna refers to -2, the second club, so RV Adler is left without a person and must not be stored.
void TestAddressImportEngine::clubsWithoutPersonsLeftOut()
{
    SourceReader reader;
    reader.clubs = {sourceClub(QStringLiteral("RV Adler")), sourceClub(QStringLiteral("RSV Blitz"))};
    reader.persons = {sourceAthlete(QStringLiteral("Anna"), QStringLiteral("Berger"), -2)};
    AddressImportEngine engine;
    PromptRecorder recorder;
    QVERIFY(engine.importAddresses(&reader, files->db, false));
    QVERIFY(recorder.prompts.isEmpty());

    QCOMPARE(count(files->db, "vereine"), 1);
    // The engine's lists keep the positions of the source's lists, so position 1 is RSV Blitz
    // here.
    const Club& blitz = engine.vereine.at(1);
    QVERIFY(blitz.ID > 0);
    // The temporary -2 must have been replaced by the ID the store gave to the club.
    QCOMPARE(engine.sportler.at(0).Verein, blitz.ID);
    QVERIFY(engine.sportler.at(0).ID > 0);
    // The left-out club stays in place, without name.
    QCOMPARE(engine.vereine.size(), 2);
    QVERIFY(engine.vereine.at(0).Name.isEmpty());
    // The club left out counts neither as new nor as identical: two were read, but the summary
    // tells of one.
    QCOMPARE(engine.report, QStringLiteral("<html>") + clubSummary(1, 0) + personSummary(1, 0));

    Athlete stored;
    // Read back from the store, to show that the real club ID was written and not just set in the
    // engine's list.
    QVERIFY(files->db->getAthlete(stored, engine.sportler.at(0).ID));
    QCOMPARE(stored.Verein, blitz.ID);
}

// With no person in the source at all, every club is stored: clubs are left out for want of
// persons only when the source has some.
void TestAddressImportEngine::clubsKeptWithoutAnyPerson()
{
    SourceReader reader;
    reader.clubs = {sourceClub(QStringLiteral("RV Adler")), sourceClub(QStringLiteral("RSV Blitz"))};
    AddressImportEngine engine;
    QVERIFY(engine.importAddresses(&reader, files->db, true));
    QCOMPARE(count(files->db, "vereine"), 2);
    QCOMPARE(engine.report, QStringLiteral("<html>") + clubSummary(2, 0) + personSummary(0, 0));
}

// A club without a nation takes that of the first athlete filed under it. Ida stands first in the
// list but belongs to the other club, and Fanny comes second in RV Adler, so the answer must be
// AUT and neither ITA nor FRA. A nation the source gives is kept: RSV Blitz stays SUI although its
// only athlete is ITA.
void TestAddressImportEngine::clubNationFromAthletes()
{
    SourceReader reader;
    Club adler = sourceClub(QStringLiteral("RV Adler"));
    adler.Nation.clear();
    Club blitz = sourceClub(QStringLiteral("RSV Blitz"));
    blitz.Nation = QStringLiteral("SUI");
    reader.clubs = {adler, blitz};
    Athlete other = sourceAthlete(QStringLiteral("Ida"), QStringLiteral("Italo"), -2);
    other.Nation = QStringLiteral("ITA");
    Athlete first = sourceAthlete(QStringLiteral("Anna"), QStringLiteral("Berger"), -1);
    first.Nation = QStringLiteral("AUT");
    Athlete second = sourceAthlete(QStringLiteral("Fanny"), QStringLiteral("Franz"), -1);
    second.Nation = QStringLiteral("FRA");
    reader.persons = {other, first, second};

    AddressImportEngine engine;
    QVERIFY(engine.importAddresses(&reader, files->db, true));
    Club stored;
    QVERIFY(files->db->getVerein(stored, engine.vereine.at(0).ID, false));
    QCOMPARE(stored.Nation, QStringLiteral("AUT"));
    QVERIFY(files->db->getVerein(stored, engine.vereine.at(1).ID, false));
    QCOMPARE(stored.Nation, QStringLiteral("SUI"));
}

void TestAddressImportEngine::licenceOnlyFault_data()
{
    QTest::addColumn<bool>("quiet");
    QTest::newRow("asked") << false;
    QTest::newRow("quiet") << true;
}

// An athlete whose only fault is a licence number of the form GER12345678 in place of a UCI-ID is
// still imported, after a message when not quiet and without one when quiet.
void TestAddressImportEngine::licenceOnlyFault()
{
    QFETCH(bool, quiet);
    SourceReader reader;
    reader.clubs = {sourceClub(QStringLiteral("RV Adler"))};
    Athlete old = sourceAthlete(QStringLiteral("Anna <i>"), QStringLiteral("Berger"), -1);
    // The nation is left empty and must come out as GER, which both the letters of the licence and
    // the club carry.
    old.Nation.clear();
    old.uciId.setText(QStringLiteral("GER12345678"));
    reader.persons = {old};

    AddressImportEngine engine;
    PromptRecorder recorder;
    QVERIFY(engine.importAddresses(&reader, files->db, quiet));
    QCOMPARE(promptTitles(recorder), quiet ? QStringList() : QStringList{QStringLiteral("UCI-Licence")});
    // The name must be escaped, as the prompt is rich text, and stand between the Unicode marks
    // U+2068 and U+2069, which keep a name written from right to left from reordering the words
    // around it.
    if (!quiet)
        QVERIFY2(recorder.prompts.at(0).text.contains(QStringLiteral("<b>\u2068Anna &lt;i&gt; Berger\u2069</b>")),
                 qPrintable(recorder.prompts.at(0).text));
    Athlete stored;
    QVERIFY(files->db->getAthlete(stored, engine.sportler.at(0).ID));
    QCOMPARE(stored.Nation, QStringLiteral("GER"));
    QCOMPARE(stored.uciId.text, QStringLiteral("GER12345678"));
}

// Runs two imports over one stored athlete: first equal data, then data with more in it than the
// store has. The athlete must keep her ID in both, and no second record may appear.
void TestAddressImportEngine::storedPersonMerged()
{
    Club adler = sourceClub(QStringLiteral("RV Adler"));
    const int clubId = files->db->insertVerein(adler);
    Athlete anna = sourceAthlete(QStringLiteral("Anna"), QStringLiteral("Berger"), clubId);
    const int annaId = files->db->insertSportler(anna);
    QVERIFY(annaId > 0);

    SourceReader reader;
    reader.clubs = {sourceClub(QStringLiteral("RV Adler"))};
    reader.persons = {sourceAthlete(QStringLiteral("Anna"), QStringLiteral("Berger"), -1)};
    AddressImportEngine engine;
    PromptRecorder recorder;
    // Set up before the first import, so that its silence there is checked as well.
    QSignalSpy changed(files->db, &AddressDB::signalSportlerChanged);

    // Equal in every field: nothing asked, nothing written.
    const QStringList before = files->rows("sportler");
    QVERIFY(engine.importAddresses(&reader, files->db, false));
    QVERIFY(recorder.prompts.isEmpty());
    QCOMPARE(files->rows("sportler"), before);
    QCOMPARE(engine.sportler.at(0).ID, annaId);
    QCOMPARE(engine.report, QStringLiteral("<html>") + clubSummary(0, 1) + personSummary(0, 1));
    QVERIFY(changed.isEmpty());

    // Values missing in the store are written back without a question.
    Athlete more = reader.persons.first();
    more.setEmail(QStringLiteral("anna@example.org"));
    more.setOrt(QStringLiteral("Adorf"));
    reader.persons = {more};
    QVERIFY(engine.importAddresses(&reader, files->db, false));
    QVERIFY(recorder.prompts.isEmpty());
    // The spy was empty after the first import, so this one signal comes from the second.
    QCOMPARE(spyIds(changed), QList<int>{annaId});
    Athlete stored;
    QVERIFY(files->db->getAthlete(stored, annaId));
    QCOMPARE(stored.Email, QStringLiteral("anna@example.org"));
    QCOMPARE(stored.Ort, QStringLiteral("Adorf"));
    QCOMPARE(count(files->db, "sportler"), 1);
}

// "No, quiet" is there because a change to a stored record is asked about even in a quiet import.
void TestAddressImportEngine::changeQuestion_data()
{
    QTest::addColumn<bool>("takeOver");
    QTest::addColumn<bool>("quiet");
    QTest::newRow("No") << false << false;
    QTest::newRow("Yes") << true << false;
    QTest::newRow("No, quiet") << false << true;
}

// A club and an athlete are both stored with values other than those of the source, so there is
// one question each. The names and values hold markup and ampersands, to show that the questions
// escape what comes from the file or the store.
void TestAddressImportEngine::changeQuestion()
{
    QFETCH(bool, takeOver);
    QFETCH(bool, quiet);
    const QString clubName = QStringLiteral("RV <b>Adler</b> & Co");
    Club club = sourceClub(clubName);
    const int clubId = files->db->insertVerein(club);
    Athlete anna = sourceAthlete(QStringLiteral("Anna <b>"), QStringLiteral("Berger & Sohn"), clubId);
    anna.setOrt(QStringLiteral("Adorf"));
    const int annaId = files->db->insertSportler(anna);
    QVERIFY(annaId > 0);
    // Taken after the inserts, so the snapshots hold the texts in the form the store gave them,
    // and a later comparison shows changes by the import alone.
    const QStringList persons = files->rows("sportler");
    const QStringList clubs = files->rows("vereine");

    SourceReader reader;
    Club changedClub = sourceClub(clubName);
    changedClub.Verband = QStringLiteral("SRB <i>");
    reader.clubs = {changedClub};
    Athlete moved = sourceAthlete(QStringLiteral("Anna <b>"), QStringLiteral("Berger & Sohn"), -1);
    moved.setOrt(QStringLiteral("Bedorf & Ort"));
    // The stored athlete was given no e-mail address. Alone this would be filled in without
    // asking; beside a changed place of residence it depends on the answer.
    moved.setEmail(QStringLiteral("anna@example.org"));
    reader.persons = {moved};

    AddressImportEngine engine;
    PromptRecorder recorder;
    const int answer = takeOver ? QMessageBox::Yes : QMessageBox::No;
    // One answer for the club and one for the athlete; clubs are dealt with first, as the order of
    // the prompts below shows.
    recorder.queueAnswer(answer);
    recorder.queueAnswer(answer);
    QVERIFY(engine.importAddresses(&reader, files->db, quiet));

    // Asked also in a quiet import.
    QCOMPARE(promptTitles(recorder), (QStringList{QStringLiteral("Import"), QStringLiteral("Import")}));
    const QString clubQuestion = recorder.prompts.at(0).text;
    QVERIFY2(clubQuestion.contains(QStringLiteral("für den Verein <b>\u2068RV &lt;b&gt;Adler&lt;/b&gt; &amp; Co\u2069</b>")),
             qPrintable(clubQuestion));
    // The question shows the old value, an arrow and the new value, each between its own pair of
    // isolating marks.
    QVERIFY2(clubQuestion.contains(QStringLiteral("\u2068BDR\u2069 --> \u2068SRB &lt;i&gt;\u2069")), qPrintable(clubQuestion));
    const QString personQuestion = recorder.prompts.at(1).text;
    QVERIFY2(personQuestion.contains(QStringLiteral("&lt;b&gt;")) && personQuestion.contains(QStringLiteral("&amp; Sohn")),
             qPrintable(personQuestion));
    QVERIFY2(personQuestion.contains(QStringLiteral("\u2068Adorf\u2069 --> \u2068Bedorf &amp; Ort\u2069")), qPrintable(personQuestion));
    // The unescaped form must not appear anywhere, not even beside an escaped one.
    QVERIFY(!personQuestion.contains(QStringLiteral("Anna <b>")));
    QCOMPARE(recorder.prompts.at(1).buttons, int(QMessageBox::Yes | QMessageBox::No));

    if (!takeOver) {
        // Not even the values missing in the store are written.
        QCOMPARE(files->rows("sportler"), persons);
        QCOMPARE(files->rows("vereine"), clubs);
    } else {
        Athlete stored;
        QVERIFY(files->db->getAthlete(stored, annaId));
        // In its stored (SQL-safe) form.
        QCOMPARE(stored.Ort, QStringLiteral("Bedorf + Ort"));
        QCOMPARE(stored.Email, QStringLiteral("anna@example.org"));
        Club storedClub;
        QVERIFY(files->db->getVerein(storedClub, clubId, false));
        QCOMPARE(storedClub.Verband, QStringLiteral("SRB <i>"));
    }
    // Holds for either answer: declining a change still ties the imported person to the stored
    // record and makes no new one.
    QCOMPARE(engine.sportler.at(0).ID, annaId);
}

// The texts of a file in the question about the changes of a stored club or
// person: each cut after as many characters as a name may have, so that the
// box opens at once; Yes stores them whole.
void TestAddressImportEngine::longTextsInChangeQuestion_data()
{
    // Four fields at two lengths give eight rows. A text of exactly maxNameLength is the longest
    // that is shown whole, and one of 100000 characters must be cut. Two fields belong to the club
    // and two to the athlete.
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("length");
    for (const char* field : {"Verband", "contact's phone", "Ort", "UCI-ID"}) {
        QTest::addRow("%s as long as a name", field) << field << AddressImport::maxNameLength;
        QTest::addRow("%s of 100000 characters", field) << field << 100000;
    }
}

void TestAddressImportEngine::longTextsInChangeQuestion()
{
    QFETCH(QString, field);
    QFETCH(int, length);
    Club club = sourceClub(QStringLiteral("RV Adler"));
    // Every field under test has the same value in the store and in the source, apart from the one
    // that the row changes. So exactly one question comes, and one queued answer is enough.
    club.contact.setTel(QStringLiteral("0711 1234"));
    const int clubId = files->db->insertVerein(club);
    Athlete anna = sourceAthlete(QStringLiteral("Anna"), QStringLiteral("Berger"), clubId);
    anna.setOrt(QStringLiteral("Adorf"));
    anna.uciId.text = QStringLiteral("10012345678");
    const int annaId = files->db->insertSportler(anna);
    QVERIFY(annaId > 0);

    // The text as the store gives it back: letters alone.
    const QString text(length, QLatin1Char('X'));
    SourceReader reader;
    Club changedClub = sourceClub(QStringLiteral("RV Adler"));
    changedClub.contact.setTel(QStringLiteral("0711 1234"));
    Athlete moved = sourceAthlete(QStringLiteral("Anna"), QStringLiteral("Berger"), -1);
    moved.setOrt(QStringLiteral("Adorf"));
    moved.uciId.text = QStringLiteral("10012345678");
    // Puts the text into the one field of this row; the other three stay equal to the store.
    if (field == QLatin1String("Verband"))
        changedClub.Verband = text;
    else if (field == QLatin1String("contact's phone"))
        changedClub.contact.setTel(text);
    else if (field == QLatin1String("Ort"))
        moved.setOrt(text);
    else
        moved.uciId.text = text;
    reader.clubs = {changedClub};
    reader.persons = {moved};

    AddressImportEngine engine;
    PromptRecorder recorder;
    recorder.queueAnswer(QMessageBox::Yes);
    QVERIFY(engine.importAddresses(&reader, files->db, false));

    QCOMPARE(promptTitles(recorder), QStringList{QStringLiteral("Import")});
    const QString question = recorder.prompts.at(0).text;
    // A longer text is cut to its first maxNameLength characters and ends in an ellipsis, U+2026;
    // one of just that length has none.
    const QString shown = length > AddressImport::maxNameLength
                              ? QString(AddressImport::maxNameLength, QLatin1Char('X')) + QChar(0x2026)
                              : text;
    // The marks around the text belong to the search: with the opening one before it and the
    // closing one after it, a text shown too long or too short does not match. The message of a
    // failure is cut to 800 characters, as the question could be huge.
    QVERIFY2(question.contains(QStringLiteral(" --> \u2068") + shown + QStringLiteral("\u2069<br>")),
             qPrintable(question.left(800)));
    // Bounds the whole question, so the long text cannot appear uncut in another place either.
    QVERIFY(question.size() < 2000);

    // Taken over whole.
    Club storedClub;
    QVERIFY(files->db->getVerein(storedClub, clubId, false));
    Athlete stored;
    QVERIFY(files->db->getAthlete(stored, annaId));
    // All four fields are gathered to spare a case for each row. contains() compares whole
    // strings, so a text stored in cut form would not be found.
    const QStringList taken{storedClub.Verband, storedClub.contact.Tel, stored.Ort, stored.uciId.text};
    QVERIFY(taken.contains(text));
}

// Two clubs of the source end in one stored club: the first by its equal name without a question,
// the second, one letter longer, by the answer that it is the same. Both athletes must then be
// filed under that one ID.
void TestAddressImportEngine::twoClubsOneStored()
{
    Club adler = sourceClub(QStringLiteral("RV Adler"));
    const int clubId = files->db->insertVerein(adler);

    SourceReader reader;
    reader.clubs = {sourceClub(QStringLiteral("RV Adler")), sourceClub(QStringLiteral("RV Adlerr"))};
    reader.persons = {sourceAthlete(QStringLiteral("Anna"), QStringLiteral("Berger"), -1),
                      sourceAthlete(QStringLiteral("Berta"), QStringLiteral("Bach"), -2)};
    AddressImportEngine engine;
    PromptRecorder recorder;
    // The answers are used in the order of the questions: first whether the similar club is the
    // same, then whether its differing name replaces the stored one.
    recorder.queueAnswer(QMessageBox::Yes); // the same club
    recorder.queueAnswer(QMessageBox::No);  // keep the stored name
    QVERIFY(engine.importAddresses(&reader, files->db, false));

    QCOMPARE(promptTitles(recorder), (QStringList{QStringLiteral("Ähnliche Einträge"), QStringLiteral("Import")}));
    QCOMPARE(engine.vereine.at(0).ID, clubId);
    QCOMPARE(engine.vereine.at(1).ID, clubId);
    QCOMPARE(engine.sportler.at(0).Verein, clubId);
    QCOMPARE(engine.sportler.at(1).Verein, clubId);
    QCOMPARE(count(files->db, "vereine"), 1);
    // The byte array made here lasts until the whole call has ended, so the pointer from
    // constData() stays valid for the query.
    QCOMPARE(count(files->db, "sportler", QStringLiteral("WHERE Verein = %1").arg(clubId).toLatin1().constData()), 2);
    // Clubs are counted by the records of the source, so two are identical although the store
    // holds a single one.
    QCOMPARE(engine.report, QStringLiteral("<html>") + clubSummary(0, 2) + personSummary(2, 0));
}

// The counterpart of twoClubsOneStored(): where that test is asked about RV Adlerr, a quiet import
// does not ask and must not guess that the clubs are one, so it stores a second.
void TestAddressImportEngine::quietStoresSimilarClubAsNew()
{
    Club adler = sourceClub(QStringLiteral("RV Adler"));
    const int clubId = files->db->insertVerein(adler);
    SourceReader reader;
    reader.clubs = {sourceClub(QStringLiteral("RV Adlerr"))};
    reader.persons = {sourceAthlete(QStringLiteral("Anna"), QStringLiteral("Berger"), -1)};
    AddressImportEngine engine;
    PromptRecorder recorder;
    QVERIFY(engine.importAddresses(&reader, files->db, true));
    QVERIFY(recorder.prompts.isEmpty());
    QCOMPARE(count(files->db, "vereine"), 2);
    // An ID above the first club's shows a new record, and not the stored one or a leftover
    // temporary ID.
    QVERIFY(engine.vereine.at(0).ID > clubId);
}

// A club with an empty name is not stored, so the -1 by which Anna refers to it has no real ID to
// become. She then counts as incomplete, and the import ends with an error and leaves both tables
// empty.
void TestAddressImportEngine::clubWithoutNameLeavesNoTemporaryId()
{
    SourceReader reader;
    reader.clubs = {sourceClub(QString())};
    reader.persons = {sourceAthlete(QStringLiteral("Anna"), QStringLiteral("Berger"), -1)};
    AddressImportEngine engine;
    PromptRecorder recorder;
    QVERIFY(!engine.importAddresses(&reader, files->db, false));

    QCOMPARE(recorder.prompts.size(), 1);
    QCOMPARE(recorder.prompts.at(0).icon, int(QMessageBox::Critical));
    QCOMPARE(recorder.prompts.at(0).text, QStringLiteral("Die Sportlerdaten für<br>\u2068Anna Berger\u2069<br>sind nicht vollständig!"));
    // The reference must be cleared to 0. A -1 left here would be a temporary ID outliving the
    // import that gave it meaning.
    QCOMPARE(engine.sportler.at(0).Verein, 0);
    QCOMPARE(engine.sportler.at(0).ID, 0);
    QCOMPARE(count(files->db, "vereine"), 0);
    QCOMPARE(count(files->db, "sportler"), 0);
}

// Runs the engine with the flag and without it on a source whose first athlete has no birth date.
// With the flag she is counted as faulty and the import goes on to Berta; without it the import
// stops before the person after her.
void TestAddressImportEngine::faultyPersonsKept()
{
    SourceReader reader;
    reader.clubs = {sourceClub(QStringLiteral("RV Adler"))};
    Athlete noBirth = sourceAthlete(QStringLiteral("Anna"), QStringLiteral("Berger"), -1);
    noBirth.birthDate = QDate();
    reader.persons = {noBirth, sourceAthlete(QStringLiteral("Berta"), QStringLiteral("Bach"), -1)};
    AddressImportEngine engine;
    engine.keepInvalidSportler = true;
    PromptRecorder recorder;
    QVERIFY(engine.importAddresses(&reader, files->db, true));
    // The faulty athlete keeps her place in the list with the ID 0, so the positions still match
    // those of the source.
    QCOMPARE(engine.sportler.at(0).ID, 0);
    QVERIFY(engine.sportler.at(1).ID > 0);
    QCOMPARE(count(files->db, "sportler"), 1);
    // The line about faulty persons comes after the usual summary, and they count neither as new
    // nor as identical.
    QVERIFY(engine.report.endsWith(personSummary(1, 0) + QStringLiteral("<b>1 fehlerhafte</b> Sportler ignoriert<br>")));

    // Without the flag the first faulty person ends the import.
    engine.keepInvalidSportler = false;
    // Carla is not stored yet, so the count would rise from 1 to 2 if the import went on past the
    // faulty athlete.
    reader.persons = {noBirth, sourceAthlete(QStringLiteral("Carla"), QStringLiteral("Cremer"), -1)};
    QVERIFY(!engine.importAddresses(&reader, files->db, true));
    QVERIFY(engine.report.endsWith(personSummary(0, 0)));
    QCOMPARE(count(files->db, "sportler"), 1);
}

// importNationen() gets no reader: it works on the clubs and persons that importAddresses() left
// in the engine, so that call must come first.
void TestAddressImportEngine::nationsAndFederations()
{
    SourceReader reader;
    clubsOfTwoFederations(reader);
    AddressImportEngine engine;
    QVERIFY(engine.importAddresses(&reader, files->db, true));

    QStringList builtInFederations;
    // Creates the table and lists its names before the import, as the measure for what is added.
    // BAY must be among them, or it could not count as identical below.
    Federations().ensureTable(files->db);
    Federations::getNames(files->db, builtInFederations);
    QVERIFY(builtInFederations.contains(QStringLiteral("BAY")));

    // The address import has already written its summary into the report, so it is emptied to
    // compare the new part alone.
    engine.report.clear();
    // The number chooses the parts: 3 gives nations and federations, 1 the nations alone and 0
    // neither, as the reports below show.
    QVERIFY(engine.importNationen(files->db, 3));
    // Names are counted once each, not for every record that has them: both clubs and Anna are of
    // GER, yet it makes one identical nation.
    QCOMPARE(engine.report,
             QStringLiteral("<br><b>1 neue</b> Nationen übernommen<br><b>1 identische</b> Nationen ignoriert<br>"
                            "<br><b>1 neue</b> Verbände übernommen<br><b>1 identische</b> Verbände ignoriert<br>"));
    QStringList codes;
    // getCodes() returns false here although it fills the list, as the next two checks show, so
    // its result must not be read as a sign of success.
    QVERIFY(!Nations::getCodes(files->db, codes));
    QCOMPARE(codes.count(QStringLiteral("XYZ")), 1);
    QCOMPARE(codes.count(QStringLiteral("GER")), 1);
    QStringList federations;
    Federations::getNames(files->db, federations);
    QCOMPARE(federations.size(), builtInFederations.size() + 1);
    QVERIFY(federations.contains(QStringLiteral("ZZV")));

    // Once stored, nothing is new; only the flags asked for run.
    engine.report.clear();
    QVERIFY(engine.importNationen(files->db, 1));
    // XYZ has moved from new to identical since the first run, which makes two with GER.
    QCOMPARE(engine.report,
             QStringLiteral("<br><b>0 neue</b> Nationen übernommen<br><b>2 identische</b> Nationen ignoriert<br>"));
    engine.report.clear();
    QVERIFY(engine.importNationen(files->db, 0));
    QVERIFY(engine.report.isEmpty());
}

// The nation XYZ and the federation ZZV of an import are new, GER and BAY
// stored, while the file is free, read by another program (its shared lock
// refuses the commits) or held by it (every statement refused). The
// summary counts as new what the file holds, as identical what was read
// from it, and names every name not taken over, with why.
void TestAddressImportEngine::namesAsTheFileHoldsThem_data()
{
    // The columns "added" and "identical" hold for nations and for federations alike, as the
    // source has one new and one stored name of each.
    QTest::addColumn<int>("lock");   // -1: none, else the other program's LockHolder::Kind
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("identical");
    QTest::addColumn<QStringList>("named");   // nations, then federations
    QTest::addColumn<QString>("reason");

    QTest::newRow("file free") << -1 << 1 << 1 << QStringList() << QString();
    // Reading still works under a shared lock, so GER and BAY are found and count as identical.
    // Only the new names fail, at the commit.
    QTest::newRow("read by another program")
        << int(LockHolder::Shared) << 0 << 1 << QStringList{"XYZ", "ZZV"}
        << "Die zuletzt übernommenen Datensätze konnten nicht gespeichert werden";
    // Nothing can be read, so it is unknown whether any name is stored. All four are named, and
    // none counts as new or identical.
    QTest::newRow("held by another program")
        << int(LockHolder::Exclusive) << 0 << 0 << QStringList{"GER", "XYZ", "ZZV", "BAY"}
        << "können nicht gelesen werden:<br>Die Datei wird gerade von einem anderen Programm benutzt.";
}

void TestAddressImportEngine::namesAsTheFileHoldsThem()
{
    QFETCH(int, lock);
    QFETCH(int, added);
    QFETCH(int, identical);
    QFETCH(QStringList, named);
    QFETCH(QString, reason);

    SourceReader reader;
    clubsOfTwoFederations(reader);
    AddressImportEngine engine;
    // Runs while the file is still free, so that only importNationen() meets the lock.
    QVERIFY(engine.importAddresses(&reader, files->db, true));
    // Both tables are created before the lock is taken; otherwise creating them would be refused,
    // and the names could not be compared with those from before.
    QVERIFY(Nations().ensureTable(files->db));
    QVERIFY(Federations().ensureTable(files->db));
    const QString path = files->db->fileName;
    const QStringList nationsBefore = namesElsewhere(path, "Nations");
    const QStringList federationsBefore = namesElsewhere(path, "Federations");
    QVERIFY(nationsBefore.contains(QStringLiteral("GER")));
    QVERIFY(federationsBefore.contains(QStringLiteral("BAY")));

    engine.report.clear();
    PromptRecorder recorder;
    bool ok = false;
    {
        // The block ends the other program's hold before the file is read again below. For a lock
        // of -1 there is no other program and the pointer is null.
        const auto other = otherProgram(path, lock);
        // If the lock was not taken the import would run on a free file, and the row would test
        // nothing.
        QVERIFY(!other || other->took());
        ok = engine.importNationen(files->db, 3);
    }
    // A refused commit must not leave the transaction open, as later writes would end up in it.
    QVERIFY(!files->db->inTransaction());
    // Success means that every name was taken over or was already there; one name left out is
    // enough for false.
    QCOMPARE(ok, named.isEmpty());

    // What the file holds: the new names once stored.
    const QStringList nations = namesElsewhere(path, "Nations");
    const QStringList federations = namesElsewhere(path, "Federations");
    // The growth of each table must equal the number reported as new: 1 on a free file, 0 under
    // either lock.
    QCOMPARE(nations.size() - nationsBefore.size(), added);
    QCOMPARE(federations.size() - federationsBefore.size(), added);
    QCOMPARE(nations.contains(QStringLiteral("XYZ")), added > 0);
    QCOMPARE(federations.contains(QStringLiteral("ZZV")), added > 0);

    // What the summary says of it.
    const QString& report = engine.report;
    for (const QString& kind : {QStringLiteral("Nationen"), QStringLiteral("Verbände")}) {
        // The place %3 occurs twice, and arg() fills both with the same word.
        QVERIFY2(report.contains(QStringLiteral("<br><b>%1 neue</b> %3 übernommen<br><b>%2 identische</b> %3 "
                                                "ignoriert<br>")
                                     .arg(added)
                                     .arg(identical)
                                     .arg(kind)),
                 qPrintable(report));
    }
    QStringList namedNow;
    // Matches one list item: the name between its isolating marks, a break, then the reason up to
    // the next tag. The reason may have one break of its own, as that of a held file does after
    // "können nicht gelesen werden:".
    const QRegularExpression item(QStringLiteral("<li>\u2068([^<]*)\u2069<br>([^<]*(<br>)?[^<]*)"));
    for (auto match = item.globalMatch(report); match.hasNext();) {
        const QRegularExpressionMatch next = match.next();
        namedNow << next.captured(1);
        QVERIFY2(next.captured(2).contains(reason), qPrintable(next.captured(2)));
    }
    // Compares the order too: the nations come before the federations, each in the order in which
    // the report lists them.
    QCOMPARE(namedNow, named);
    // The heading of the names left out appears once for the nations and once for the federations,
    // or not at all.
    QCOMPARE(report.count(QStringLiteral("nicht übernommene</b>")), named.isEmpty() ? 0 : 2);
}

// Clubs and athletes whose name keys hold nothing imported into stored
// ones, quietly and with the questions: each ends in the record meant
// without a question; its athletes are filed under the club meant.
void TestAddressImportEngine::namesWithoutLetters_data()
{
    namesWithoutLettersRows();
}

void TestAddressImportEngine::namesWithoutLetters()
{
    SourceReader reader;
    // Stores the row's records and fills the reader in one go, so it must come before the import.
    const NamesWithoutLetters row(files->db, reader);
    // A refused insert leaves storedIds shorter, and the positions in "meant" would then point to
    // the wrong records.
    QCOMPARE(row.storedIds.size(), row.stored.size());
    const bool clubs = row.clubs;
    const QStringList& imported = row.imported;

    AddressImportEngine engine;
    PromptRecorder recorder;
    QVERIFY2(engine.importAddresses(&reader, files->db, row.quiet), qPrintable(engine.errorText));
    QVERIFY2(recorder.prompts.isEmpty(), qPrintable(promptTitles(recorder).join(QLatin1Char(' '))));
    QCOMPARE(clubs ? engine.vereine.size() : engine.sportler.size(), imported.size());
    for (int i = 0; i < imported.size(); ++i) {
        const int id = clubs ? engine.vereine.at(i).ID : engine.sportler.at(i).ID;
        QVERIFY2(row.endedAsMeant(i, id), qPrintable(imported.at(i)));
        // The i-th athlete was listed under the i-th club, so it must now carry the ID in which
        // that club ended. In the rows of athletes there is only one club, and nothing to compare
        // here.
        if (clubs)
            QCOMPARE(engine.sportler.at(i).Verein, id);
    }
    // Each -1 stands for one new record. For the clubs "1. 2. 0" and "1/2/0" beside the stored RV
    // Adler this gives 1 + 2 = 3 rows; a record wrongly merged or stored twice changes the number.
    const int added = int(row.meant.count(-1));
    QCOMPARE(count(files->db, clubs ? "vereine" : "sportler"), row.stored.size() + added);
}

// The engine has two ways of looking up stored records, chosen by referenceLookUps; both must end
// with the same error text.
void TestAddressImportEngine::personsUnreadToldWhy_data()
{
    QTest::addColumn<bool>("reference");
    QTest::newRow("look-ups") << false;
    QTest::newRow("reference look-ups") << true;
}

// Another program holds the file just as the import reads the stored
// persons of Anna's club: the import ends, telling the file's reason.
void TestAddressImportEngine::personsUnreadToldWhy()
{
    QFETCH(bool, reference);
    // The club has to be stored already, so that the import finds it and goes on to read its
    // stored persons.
    QVERIFY(storeAddresses(files->db, {QStringLiteral("RV Adler")}, {{"Anna", "Berger"}}));
    SourceReader reader;
    reader.clubs = {sourceClub(QStringLiteral("RV Adler"), -1)};
    reader.persons = {sourceAthlete(QStringLiteral("Anna"), QStringLiteral("Berger"), -1, -1)};
    AddressImportEngine engine;
    engine.referenceLookUps = reference;
    PromptRecorder recorder;
    {
        // Takes hold of the file when a statement with the text "sportler WHERE" is reached, not
        // before the import starts. The clubs can thus still be read, and the failure falls on the
        // look-up of persons.
        const HoldAtLookUp other(files->db, "sportler WHERE", QStringLiteral("exclusive"));
        QVERIFY(!engine.importAddresses(&reader, files->db, true));
        // Without this check a changed wording of the statement could let the hold never happen
        // and go unnoticed as its cause.
        QVERIFY(other.took);
    }
    // The error text is rich text, so the reason from the database is escaped before it is
    // compared.
    QCOMPARE(engine.errorText, QStringLiteral("Die gespeicherten Sportler können nicht gelesen werden:<br>")
                                   + JorvDB::heldText().toHtmlEscaped());
    // A quiet import tells the failure through errorText alone and opens no message.
    QVERIFY(recorder.prompts.isEmpty());
}

JORV_TEST_MAIN(TestAddressImportEngine)

} // namespace tst_addressimportengine
#include "tst_addressimportengine.moc"
