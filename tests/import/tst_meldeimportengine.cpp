// The entries import: links to clubs, persons and teams, the rules-year
// check, entry names and start numbers, the duplicate check, storing through
// the veto hook and the summary. With the similarity questions, into an
// entries file that holds clubs and athletes already, an import asks what
// the walk of the stored records asked and costs about what the quiet import
// of the same file costs; a name of thousands of characters is refused
// whole, naming the record, by every reader.
#include "core/jorvdb.h"
#include "core/jorvprops.h"
#include "core/reglementdb.h"
#include "documents/excelwriter.h"
#include "entriesfixture.h"
#include "hostilefiles.h"
#include "import/cahkimport.h"
#include "import/kurasxmlimport.h"
#include "import/meldeimportengine.h"
#include "import/xmlimport.h"
#include "importfixture.h"
#include "rulesfixture.h"
#include "lockholder.h"
#include "model/meldelistedb.h"
#include "sheets/accompetitorsheet.h"
#include "similarquestion.h"
#include "sqltrace.h"
#include "testsupport.h"
#include "textorder.h"

#include <QDir>
#include <QInputDialog>
#include <QMessageBox>
#include <QScopeGuard>
#include <QtTest>
#include "testmain.h"

#include <memory>

namespace tst_meldeimportengine {

namespace {

// The engine with its editor hook counted.
class CountingEngine : public MeldeImportEngine
{
public:
    QStringList edited;
    void editSheet(ACCompetitorSheet* sheet) override { edited << sheet->competitor.WbName; }
};

// The engine with an editor for an entry that fails its checks: the user
// corrects its first exercise, then saves (saves times); meanwhile() runs
// before the first save, and the stored team of chosenTeam (when set then)
// is chosen for the entry as the editor's team selector takes one.
class CorrectingEngine : public MeldeImportEngine
{
public:
    QString figure;
    int saves = 1;
    std::function<void()> meanwhile;
    int chosenTeam = 0;
    QStringList refused;
    void invalidSheet(ACCompetitorSheet* sheet) override
    {
        ACCompetitorData entry = sheet->competitor;
        entry.setFigure(0, figure);
        if (meanwhile)
            meanwhile();
        if (chosenTeam > 0 && !sheet->meldeDB->getTeamById(entry.team, chosenTeam))
            refused << QStringLiteral("no team %1").arg(chosenTeam);
        for (int i = 0; i < saves; ++i) {
            QString why;
            if (editedEntryStore(entry, why))
                sheet->competitor = entry;
            else
                refused << why;
        }
    }
};

QString sheetSummary(int added, int ignored)
{
    return QStringLiteral(
               "<br><b>%1 neue</b> Wertungsbögen übernommen<br><b>%2 identische</b> Wertungsbögen ignoriert<br>")
        .arg(added)
        .arg(ignored);
}

QString addressSummary(int addedClubs, int identicalClubs, int addedPersons, int identicalPersons)
{
    return QStringLiteral("<html><br><b>%1 neue</b> Vereine übernommen<br><b>%2 identische</b> Vereine ignoriert<br>"
                          "<br><b>%3 neue</b> Sportler übernommen<br><b>%4 identische</b> Sportler ignoriert<br>")
        .arg(addedClubs)
        .arg(identicalClubs)
        .arg(addedPersons)
        .arg(identicalPersons);
}

// The rows of the tables an import writes.
QStringList importedRows(ImportFiles& files)
{
    QStringList rows;
    for (const char* table : {"vereine", "sportler", "Teams", "starter"})
        rows << files.rows(table);
    return rows;
}

QString teamSummary(int added, int updated, int identical)
{
    return QStringLiteral("<br><b>%1 neue</b> Teams übernommen<br><b>%2</b> Teams <b>aktualisiert</b><br>"
                          "<b>%3 identische</b> Teams ignoriert<br>")
        .arg(added)
        .arg(updated)
        .arg(identical);
}

// The summary's block of the entries not stored: each name, then its
// reason, as rich text.
QString notStoredSummary(const QList<QPair<QString, QString>>& entries)
{
    QStringList items;
    for (const auto& entry : entries)
        items << QChar(0x2068) + entry.first.toHtmlEscaped() + QChar(0x2069) + QStringLiteral("<br>") + entry.second;
    return QStringLiteral("<br><b>%1 nicht übernommene</b> Wertungsbögen:<ul><li>").arg(entries.size())
           + items.join(QStringLiteral("</li><li>")) + QStringLiteral("</li></ul>");
}

// The type and the bytes of every value of the tables an import writes,
// row by row.
QStringList storedValues(JorvDB& db)
{
    QStringList out;
    for (const char* table : {"vereine", "sportler", "Teams", "starter"}) {
        QueryResult columns;
        if (!db.columns(table, columns))
            return {db.lastError};
        QStringList values;
        for (const QString& column : qAsConst(columns.columnNames))
            values << QStringLiteral("typeof(\"%1\") || ':' || hex(\"%1\")").arg(column);
        QueryResult rows;
        if (!db.query(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid;")
                          .arg(values.join(QStringLiteral(", ")), QLatin1String(table)),
                      rows))
            return {db.lastError};
        out << QLatin1String(table);
        for (const QStringList& row : qAsConst(rows.rows))
            out << row.join(QLatin1Char(' '));
    }
    return out;
}

// One club, its athletes Anna and Berta, and their singles.
void twoSingles(SourceReader& reader)
{
    reader.clubs = {sourceClub(QStringLiteral("RV Adler"))};
    reader.persons = {sourceAthlete(QStringLiteral("Anna"), QStringLiteral("Berger"), -1),
                      sourceAthlete(QStringLiteral("Berta"), QStringLiteral("Bach"), -1)};
    reader.entries = {sourceSingle(QStringLiteral("Anna"), -1, -1), sourceSingle(QStringLiteral("Berta"), -1, -2)};
    reader.rulesYear = 2022;
}

// The question whether a record is the same as a similar stored one, the
// names as the record and the stored one give them.
QString similarQuestion(const QString& word, const QString& record, const QString& stored)
{
    return similarQuestionText(word, record.toHtmlEscaped(), stored.toHtmlEscaped());
}

QString personName(const QString& first, const QString& last)
{
    Athlete person;
    person.setVorname(first);
    person.setNachname(last);
    return person.displayName();
}

// The start of the message that refuses a name past the bound.
QString nameRefusal(const QString& what, const QString& name, int length)
{
    return QStringLiteral("%1 <b>\u2068%2\u2069…</b> hat einen Namen von %3 Zeichen; ein Name hat höchstens %4 Zeichen.")
        .arg(what, name.left(40).toHtmlEscaped())
        .arg(length)
        .arg(AddressImport::maxNameLength);
}

// An entry workbook of one single of the club, the athlete "<last> <first>"
// in the form the workbook writes names.
QString entryWorkbook(const QString& club, const QString& first, const QString& last)
{
    const QString path = tempFilePath(QStringLiteral("entries.xlsx"));
    std::unique_ptr<ExcelWriter> writer = ExcelWriter::create(path);
    writer->addSheet(QStringLiteral("figure"));
    writer->write(0, 0, 2022);
    writer->addSheet(QStringLiteral("E1"));
    writer->write(1, 6, QStringLiteral("Women Elite"));
    writer->write(3, 6, QStringLiteral("GER"));
    writer->write(4, 6, club);
    writer->write(2, 0, QStringLiteral("10012345678"));
    writer->write(2, 2, last.toUpper() + QLatin1Char(' ') + first);
    writer->write(2, 4, QStringLiteral("01.03.1990"));
    writer->write(9, 0, QStringLiteral("Seq."));
    for (int i = 0; i < 30; ++i)
        writer->write(12 + i, 0, i + 1);
    writer->write(12, 1, QStringLiteral("1001a"));
    writer->write(13, 1, QStringLiteral("1002b"));
    return writer->save(path) ? path : QString();
}

// A registration of the federation of one entry of the club and athlete.
QByteArray registration(const QByteArray& club, const QByteArray& first, const QByteArray& last)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Kunstradmeldung><Hauptversion>17</Hauptversion>"
           "<VereinMeldung>RV Adler</VereinMeldung><Starter><Kopf><Disziplin>1er Kunstradsport Frauen</Disziplin>"
           "<Verein>" + club + "</Verein></Kopf><Sportler><Vorname>" + first + "</Vorname><Nachname>" + last
           + "</Nachname></Sportler><Aufgestellt>0</Aufgestellt></Starter></Kunstradmeldung>\n";
}

// Stores club "RV Adler" with Anna Berger and Berta Bach, the team
// "Team <Anna>" of Anna with Berta as substitute, and the team's sheet
// "Alte Kür" of the same exercises, ridden by the substitute.
bool storeTeamSheet(MeldeListeDB& db)
{
    Club adler = sourceClub(QStringLiteral("RV Adler"));
    const int clubId = db.insertVerein(adler);
    Athlete anna = sourceAthlete(QStringLiteral("Anna"), QStringLiteral("Berger"), clubId);
    const int annaId = db.insertSportler(anna);
    Athlete berta = sourceAthlete(QStringLiteral("Berta"), QStringLiteral("Bach"), clubId);
    const int bertaId = db.insertSportler(berta);
    ACTeamData team;
    team.discipline = 1;
    team.regulars = {annaId};
    team.substitutes = {bertaId};
    team.setName(QStringLiteral("Team <Anna>"));
    const int teamId = db.insertTeam(team);
    if (clubId <= 0 || annaId <= 0 || bertaId <= 0 || teamId <= 0)
        return false;
    ACCompetitorData old = sourceSingle(QStringLiteral("Alte Kür"), clubId, bertaId);
    old.team.ID = teamId;
    return db.insertStarter(old) > 0;
}

// The reader gives a file of that club with Anna's entry of the same
// exercises, named as given.
void giveEntryOfTheTeam(SourceReader& reader, const QString& name)
{
    reader.clubs = {sourceClub(QStringLiteral("RV Adler"))};
    reader.persons = {sourceAthlete(QStringLiteral("Anna"), QStringLiteral("Berger"), -1)};
    reader.entries = {sourceSingle(name, -1, -1)};
    reader.rulesYear = 2022;
}

// The sheet of the team of four at place (from 0) of a club's file whose
// persons come six to a team (temporary IDs -1 onwards): the first four
// its regulars, the fifth its substitute; exercises 4001a and 4002a.
ACCompetitorData teamOfFour(int place, const QString& name)
{
    ACCompetitorData entry;
    entry.team.discipline = 4;
    entry.team.gender = 2;
    entry.team.ageClass = 7;
    entry.team.regulars = {-1 - 6 * place, -2 - 6 * place, -3 - 6 * place, -4 - 6 * place};
    entry.team.substitutes = {-5 - 6 * place};
    entry.Verein = -1;
    entry.setName(name);
    entry.team.setName(entry.WbName);
    entry.setFigure(0, QStringLiteral("4001a"));
    entry.setFigure(1, QStringLiteral("4002a"));
    return entry;
}

// RV Adler's file of one team of four of that name (its six persons Anna
// to Fina Berger).
void adlerTeamOfFour(SourceReader& reader, const QString& name)
{
    reader.clubs = {sourceClub(QStringLiteral("RV Adler"))};
    reader.rulesYear = 2022;
    for (const char* first : {"Anna", "Berta", "Carla", "Dora", "Ella", "Fina"})
        reader.persons << sourceAthlete(QString::fromLatin1(first), QStringLiteral("Berger"), -1);
    reader.entries = {teamOfFour(0, name)};
}

} // namespace

class TestMeldeImportEngine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void storesEntries();
    void entryWithoutName();
    void noEntries();
    void rulesYear_data();
    void rulesYear();
    void yesMakesImportInteractive();
    void sameSourceTwice_data();
    void sameSourceTwice();
    void sameSheetOtherName_data();
    void sameSheetOtherName();
    void sameTeamOtherAthletes_data();
    void sameTeamOtherAthletes();
    void entryNameInItsQuestions_data();
    void entryNameInItsQuestions();
    void namesKeepTheQuestionInOrder_data();
    void namesKeepTheQuestionInOrder();
    void teamNames_data();
    void teamNames();
    void startNumbers_data();
    void startNumbers();
    void teams();
    void teamsOfEntriesSavedInTheirEditor_data();
    void teamsOfEntriesSavedInTheirEditor();
    void storeRefusedByHook();
    void failingChecks();
    void checksOfAHeldFile_data();
    void checksOfAHeldFile();
    void notStoredBeyondTheBoxInItsDetails_data();
    void notStoredBeyondTheBoxInItsDetails();
    void lineUpsTakenBeyondTheBoxInItsDetails_data();
    void lineUpsTakenBeyondTheBoxInItsDetails();
    void lineUpTakenForTheOneSheetOnly_data();
    void lineUpTakenForTheOneSheetOnly();
    void duplicateQuestionSaysWhatEachAnswerDoes_data();
    void duplicateQuestionSaysWhatEachAnswerDoes();
    void unnamedTeamsNamedByTheirAthletes();
    void similarTeamQuestionSaysWhatIsStored_data();
    void similarTeamQuestionSaysWhatIsStored();
    void clubWithoutName();
    void refusedEntryLeavesNoTeam_data();
    void refusedEntryLeavesNoTeam();
    void nulCharacter_data();
    void nulCharacter();
    void storedAsTheirLiterals();
    void namesWithoutLetters_data();
    void namesWithoutLetters();
    void questionsCostWhatTheyHold_data();
    void questionsCostWhatTheyHold();
    void namePastTheBound_data();
    void namePastTheBound();

private:
    ImportFiles* files = nullptr;
};

void TestMeldeImportEngine::init()
{
    files = new ImportFiles;
    QVERIFY(files->ok());
}

void TestMeldeImportEngine::cleanup()
{
    delete files;
    files = nullptr;
}

// A source that names no entry (an entry workbook): the entry is named
// after its rider before the checks and stored.
void TestMeldeImportEngine::entryWithoutName()
{
    SourceReader reader;
    twoSingles(reader);
    reader.entries = {sourceSingle(QString(), -1, -1)};
    reader.entries.first().team.Name.clear();
    MeldeImportEngine engine;
    PromptRecorder recorder;
    QVERIFY(engine.importMeldung(&reader, files->db, files->rules, false, false, true));
    QCOMPARE(engine.importedIds.size(), 1);
    JorvDBList<ACCompetitorData> stored;
    QVERIFY(files->db->getACCompetitors(stored, nullptr, 5));
    QCOMPARE(stored.size(), 1);
    QVERIFY(stored.at(0).WbName.contains(QStringLiteral("Berger")));
    QVERIFY(recorder.prompts.isEmpty());
}

void TestMeldeImportEngine::storesEntries()
{
    SourceReader reader;
    twoSingles(reader);
    MeldeImportEngine engine;
    PromptRecorder recorder;
    QVERIFY(engine.importMeldung(&reader, files->db, files->rules, false, false, false));

    QCOMPARE(promptTitles(recorder), QStringList{QStringLiteral("Kavo - Qt")});
    QCOMPARE(recorder.prompts.at(0).icon, int(QMessageBox::Information));
    QCOMPARE(recorder.prompts.at(0).text, engine.report);
    QCOMPARE(engine.report, addressSummary(1, 0, 2, 0) + teamSummary(0, 0, 0) + sheetSummary(2, 0));

    QCOMPARE(engine.importedIds.size(), 2);
    JorvDBList<ACCompetitorData> stored;
    QVERIFY(files->db->getACCompetitors(stored, nullptr, 5));
    QCOMPARE(stored.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(stored.at(i).ID, engine.importedIds.at(i));
        QCOMPARE(stored.at(i).getClubId(), engine.vereine.at(0).ID);
        QCOMPARE(stored.at(i).team.regulars, QList<int>{engine.sportler.at(i).ID});
        QCOMPARE(engine.starter.at(i).ID, stored.at(i).ID);
    }
    // Named after the rider.
    QVERIFY(stored.at(0).WbName.contains(QStringLiteral("Berger")));

    // Quiet, or a reader that wants no report: no summary box.
    recorder.prompts.clear();
    reader.noReport = true;
    reader.entries = {sourceSingle(QStringLiteral("Anna"), -1, -1, 0)};
    reader.entries.first().setFigure(2, QStringLiteral("1003c"));
    QVERIFY(engine.importMeldung(&reader, files->db, files->rules, false, false, false));
    QVERIFY(recorder.prompts.isEmpty());
    QCOMPARE(engine.importedIds.size(), 1);
}

void TestMeldeImportEngine::noEntries()
{
    SourceReader reader;
    twoSingles(reader);
    reader.entries.clear();
    reader.errorText = QStringLiteral("Tabelle leer");
    MeldeImportEngine engine;
    PromptRecorder recorder;
    QVERIFY(!engine.importMeldung(&reader, files->db, files->rules, false, false, false));
    QCOMPARE(engine.errorText, QStringLiteral("keinen 'Starter' gefunden.<br><br>Tabelle leer"));
    QVERIFY(recorder.prompts.isEmpty());
}

void TestMeldeImportEngine::rulesYear_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<QStringList>("prompts");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("updateLine");

    const QString importer = QStringLiteral("Kavo-Qt Importer");
    const QString summary = QStringLiteral("Kavo - Qt");
    const QString unknown = QStringLiteral("<li><b>unbekanntes Reglement - keine Änderungen bekannt</b></li>");
    const QString y2016 = QStringLiteral("<li>2016: überarbeitetes Reglement Kunst- und Einrad</li>");
    const QString y2020 = QStringLiteral("<li><b>2020:</b> neue Übungen im 1er und 2er Kunstfahren<br>"
                                         "<b>stark überarbeitetes Reglement Mannschaften und Einrad</b></li>");
    const QString y2021 = QStringLiteral("<li><b>2021:</b> Punktwerte im 1er Kunstfahren<br>Drehsprung, Handstände");
    const QString y2022 = QStringLiteral("<li><b>2022:</b> Punktwerte im 4er/6er Kunstfahren<br>taktische Übungen");
    const QString y2025 =
        QStringLiteral("<li> <b>2025:</b> Punktwerte Schlußübungen 1er Kunstfahren<br>neue Übungsgruppe 1113</li>");

    // Rules before 2008 are refused without a box of the engine (the reason is
    // its error text), before anything is stored; the question is asked
    // before anything is stored too, and No stores the clubs and persons
    // alone: the summary tells what.
    QTest::newRow("no answer") << 0 << QStringList() << QStringList() << false;
    QTest::newRow("2006") << 2006 << QStringList() << QStringList() << false;
    QTest::newRow("2007") << 2007 << QStringList() << QStringList() << false;
    QTest::newRow("own year") << 2022 << QStringList{summary} << QStringList() << false;
    QTest::newRow("2014") << 2014 << QStringList{importer, summary} << QStringList{y2016, y2020, y2021, y2022, y2025}
                          << false;
    QTest::newRow("2018") << 2018 << QStringList{importer, summary} << QStringList{y2020, y2021, y2022, y2025}
                          << false;
    QTest::newRow("2025") << 2025 << QStringList{importer, summary} << QStringList{y2025} << true;
    QTest::newRow("2021") << 2021 << QStringList{importer, summary} << QStringList{unknown} << false;
    QTest::newRow("2008") << 2008 << QStringList{importer, summary} << QStringList{unknown} << false;
    QTest::newRow("2026") << 2026 << QStringList{importer, summary} << QStringList{unknown} << true;
}

void TestMeldeImportEngine::rulesYear()
{
    QFETCH(int, year);
    QFETCH(QStringList, prompts);
    QFETCH(QStringList, items);
    QFETCH(bool, updateLine);

    SourceReader reader;
    twoSingles(reader);
    reader.rulesYear = year;
    reader.entries.first().team.Email = QStringLiteral("team@example.org");
    CountingEngine engine;
    PromptRecorder recorder;
    recorder.queueAnswer(QMessageBox::No);
    const bool accepted = engine.importMeldung(&reader, files->db, files->rules, false, false, false);
    QCOMPARE(promptTitles(recorder), prompts);
    QCOMPARE(accepted, year == 2022);

    // A refusal for the rules stores nothing, not even the clubs and
    // persons; No to the question stores those alone. A team is stored only
    // with its entry.
    const bool asked = !prompts.isEmpty() && prompts.first() == QLatin1String("Kavo-Qt Importer");
    QCOMPARE(files->db->count("vereine"), accepted || asked ? 1 : 0);
    QCOMPARE(files->db->count("sportler"), accepted || asked ? 2 : 0);
    QCOMPARE(files->db->count("Teams"), accepted ? 1 : 0);
    QCOMPARE(files->db->countStarters(), accepted ? 2 : 0);
    QVERIFY(!engine.interactive);
    QVERIFY(engine.edited.isEmpty());
    if (!accepted && !asked)
        QVERIFY(engine.report.isEmpty());
    if (asked) {
        QCOMPARE(recorder.prompts.last().text, engine.report);
        QVERIFY2(engine.report.contains(QStringLiteral("<b>2 neue</b> Sportler übernommen")),
                 qPrintable(engine.report));
        QVERIFY2(!engine.report.contains(QStringLiteral("Wertungsbögen")), qPrintable(engine.report));
    }

    if (year == 2022)
        return;
    if (year <= 2007) {
        QCOMPARE(engine.errorText,
                 QStringLiteral("Die Meldung basiert auf dem <b>veralteten Reglement</b> (1998 - 2006)."
                                "<br><br>Die Wertungsbögen können nicht importiert werden.<br>"
                                "<br>Der Import wurde abgebrochen, bevor etwas gespeichert wurde."));
        return;
    }
    QCOMPARE(engine.errorText, QStringLiteral("Die Wertungsbögen wurden nicht importiert: die Meldung beruht auf dem "
                                              "Reglement von <b>%1</b>, das Programm verwendet das Reglement Stand "
                                              "<b>15.03.2022</b>.")
                                   .arg(year));
    const UserPrompt& box = recorder.prompts.first();
    QCOMPARE(box.defaultButton, int(QMessageBox::Yes));
    QString expected = QStringLiteral("Sie verwenden das Reglement Stand: <b>15.03.2022</b><br>Die Meldung beruht auf "
                                      "dem Reglement von: <b>%1</b>.<br>")
                           .arg(year)
                       + QStringLiteral("<br>Folgende Änderungen sind bekannt: <ul>") + items.join(QString())
                       + QStringLiteral("</ul>");
    if (updateLine)
        expected += QStringLiteral("<b>Bitte aktualisieren Sie ihre Software!<br>");
    expected += QStringLiteral("<br><b>Prüfen Sie die Wertungsbögen bitte sorgfältig!</b><p>Wollen Sie die "
                               "Wertungsbogen importieren?");
    QCOMPARE(box.text, expected);
}

void TestMeldeImportEngine::yesMakesImportInteractive()
{
    SourceReader reader;
    twoSingles(reader);
    reader.rulesYear = 2014;
    CountingEngine engine;
    PromptRecorder recorder;
    recorder.queueAnswer(QMessageBox::Yes);
    QVERIFY(engine.importMeldung(&reader, files->db, files->rules, false, false, true));
    QVERIFY(engine.interactive);
    QCOMPARE(engine.edited.size(), 2);
    // The base hook stores nothing.
    QVERIFY(engine.importedIds.isEmpty());
    QCOMPARE(files->db->countStarters(), 0);

    // The flag stays for the next import, which asks nothing.
    recorder.prompts.clear();
    reader.rulesYear = 2022;
    QVERIFY(engine.importMeldung(&reader, files->db, files->rules, false, false, true));
    QVERIFY(recorder.prompts.isEmpty());
    QCOMPARE(engine.edited.size(), 4);
}

void TestMeldeImportEngine::sameSourceTwice_data()
{
    QTest::addColumn<QString>("club");
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<QString>("entry");   // "": named after the rider

    QTest::newRow("plain") << "RV Adler" << "Berger" << "";
    QTest::newRow("semicolons") << "Müller; Meier" << "Bäcker;Sohn" << "Anna; Kür";
    QTest::newRow("backslashes") << "RV \\ Nord" << "O\\Brien" << "Kür \\ 1";
    QTest::newRow("quotes") << "RV \"Adler\"" << "O'Neill" << "\"Annas\" 'Kür'";
    QTest::newRow("ampersand and umlauts") << "Rad & Sport Grün-Weiß" << "Ärger-Özil" << "Ü & Ö";
    QTest::newRow("lone surrogates") << QStringLiteral("RV ") + QChar(0xD800) + QStringLiteral(" Nord")
                                     << QStringLiteral("Ber") + QChar(0xDC00) + QStringLiteral("ger")
                                     << QStringLiteral("Kür ") + QChar(0xD83D);
}

void TestMeldeImportEngine::sameSourceTwice()
{
    QFETCH(QString, club);
    QFETCH(QString, lastName);
    QFETCH(QString, entry);

    SourceReader reader;
    twoSingles(reader);
    reader.clubs.first().setName(club);
    reader.clubs.first().contact.setNachname(lastName);
    reader.persons.first().setNachname(lastName);
    reader.persons.first().setOrt(club);
    reader.entries.first().team.Email = QStringLiteral("anna@example.org");
    reader.entries.first().team.setName(entry + club);
    reader.entries.first().team.BestOrt = club;
    reader.entries.first().team.BestDatum = QDate(2023, 5, 1);
    if (!entry.isEmpty()) {
        reader.entries.first().setName(entry);
        reader.entries.last().setName(entry + lastName);
    }
    const bool keepName = !entry.isEmpty();
    MeldeImportEngine engine;
    PromptRecorder recorder;
    QVERIFY(engine.importMeldung(&reader, files->db, files->rules, keepName, false, true));
    const QList<int> first = engine.importedIds;
    QCOMPARE(first.size(), 2);
    QCOMPARE(files->db->count("Teams"), 1);
    const QStringList stored = importedRows(*files);

    QSignalSpy clubs(files->db, &AddressDB::signalVereinChanged);
    QSignalSpy persons(files->db, &AddressDB::signalSportlerChanged);
    QVERIFY(engine.importMeldung(&reader, files->db, files->rules, keepName, false, true));
    QVERIFY2(recorder.prompts.isEmpty(), qPrintable(recorder.prompts.value(0).text));
    QVERIFY(engine.importedIds.isEmpty());
    QCOMPARE(engine.report, addressSummary(0, 1, 0, 2) + teamSummary(0, 0, 1) + sheetSummary(0, 2));
    QCOMPARE(importedRows(*files), stored);
    QCOMPARE(clubs.count(), 0);
    QCOMPARE(persons.count(), 0);
}

void TestMeldeImportEngine::sameSheetOtherName_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("stored");
    QTest::newRow("No") << int(QMessageBox::No) << 1;
    QTest::newRow("Yes") << int(QMessageBox::Yes) << 2;
}

void TestMeldeImportEngine::sameSheetOtherName()
{
    QFETCH(int, answer);
    QFETCH(int, stored);
    SourceReader reader;
    twoSingles(reader);
    reader.entries = {sourceSingle(QStringLiteral("Anna <i>"), -1, -1)};
    MeldeImportEngine engine;
    PromptRecorder recorder;
    QVERIFY(engine.importMeldung(&reader, files->db, files->rules, true, false, true));
    QCOMPARE(engine.importedIds.size(), 1);
    const int firstId = engine.importedIds.first();

    reader.entries = {sourceSingle(QStringLiteral("Anna B."), -1, -1)};
    recorder.queueAnswer(answer);
    QVERIFY(engine.importMeldung(&reader, files->db, files->rules, true, false, true));
    QCOMPARE(promptTitles(recorder), QStringList{QStringLiteral("Kavo-Qt Importer")});
    const UserPrompt& question = recorder.prompts.first();
    QCOMPARE(question.defaultButton, int(QMessageBox::No));
    QCOMPARE(question.text, QStringLiteral("Der Wertungsbogen <b>\u2068Anna B.\u2069</b> existiert bereits unter "
                                           "folgenden Namen:<ul><li>\u2068Anna &lt;i&gt;\u2069</li></ul><p>Wollen Sie "
                                           "trotzdem importieren?<p><b>Ja</b>: Die Meldung wird als weiterer "
                                           "Wertungsbogen gespeichert.<br><b>Nein</b>: Kein weiterer Wertungsbogen; "
                                           "<b>\u2068Anna &lt;i&gt;\u2069</b> bleibt unverändert."));
    QCOMPARE(files->db->countStarters(), stored);
    if (stored == 1) {
        QVERIFY(engine.importedIds.isEmpty());
        QVERIFY(engine.report.endsWith(sheetSummary(0, 1)));
    } else {
        QCOMPARE(engine.importedIds.size(), 1);
        QVERIFY(engine.importedIds.first() != firstId);
    }
}

// Anna's single is taken for her stored team (Anna, substitute Berta), whose
// sheet is ridden by Berta: asked whether to import it beside the team's
// sheet of other athletes. Taken, it is of a team of its own line-up (Anna
// alone) under the team's name, counted new; the stored team is not the
// line-up the file gives, so none is counted identical.
void TestMeldeImportEngine::sameTeamOtherAthletes_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("newTeams");
    QTest::newRow("default Yes") << 0 << 2 << 1;
    QTest::newRow("No") << int(QMessageBox::No) << 1 << 0;
}

void TestMeldeImportEngine::sameTeamOtherAthletes()
{
    QFETCH(int, answer);
    QFETCH(int, stored);
    QFETCH(int, newTeams);
    QVERIFY(storeTeamSheet(*files->db));
    SourceReader reader;
    giveEntryOfTheTeam(reader, QStringLiteral("Neue Kür"));
    MeldeImportEngine engine;
    PromptRecorder recorder;
    recorder.queueAnswer(QMessageBox::Yes); // the similar team is the same, asked also when quiet
    if (answer != 0)
        recorder.queueAnswer(answer);
    QVERIFY(engine.importMeldung(&reader, files->db, files->rules, true, false, true));
    QVERIFY(engine.report.contains(teamSummary(newTeams, 0, 0)));

    QCOMPARE(promptTitles(recorder), (QStringList{QStringLiteral("Ähnliche Einträge"), QStringLiteral("Kavo-Qt Importer")}));
    const UserPrompt& question = recorder.prompts.at(1);
    QCOMPARE(question.defaultButton, int(QMessageBox::Yes));
    QCOMPARE(question.text,
             QStringLiteral("Der Wertungsbogen <b>\u2068Neue Kür\u2069</b> existiert für das <b>Team \u2068Team "
                            "&lt;Anna&gt;\u2069 </b>bereits unter folgenden Namen:<ul><li>\u2068Alte Kür\u2069</li></ul><p><b>"
                            "<font color=\"red\">Aber mit unterschiedlicher Besetzung!</font></b><p>Wollen Sie importieren?"
                            "<p><b>Ja</b>: Die Meldung wird als weiterer Wertungsbogen gespeichert.<br><b>Nein</b>: Die "
                            "Meldung wird nicht übernommen; <b>\u2068Alte Kür\u2069</b> bleibt unverändert."));
    QCOMPARE(files->db->countStarters(), stored);
}

// An entry's name as the file gives it, in the question about the similar
// stored team and in the one about that team's sheet: escaped, and cut after
// as many characters as a name may have, so that each box opens at once.
void TestMeldeImportEngine::entryNameInItsQuestions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    const int bound = AddressImport::maxNameLength;
    QTest::newRow("markup") << "<b>Neue</b> Kür" << "<b>Neue</b> Kür";
    QTest::newRow("as long as a name") << QString(bound, QLatin1Char('K')) << QString(bound, QLatin1Char('K'));
    QTest::newRow("of 100000 characters")
        << QString(100000, QLatin1Char('K')) << QString(bound, QLatin1Char('K')) + QChar(0x2026);
    // A character outside the first plane is not split at the cut.
    QTest::newRow("a pair at the cut") << QString(bound - 1, QLatin1Char('K')) + QStringLiteral("\U0001F6B2K")
                                       << QString(bound - 1, QLatin1Char('K')) + QChar(0x2026);
}

void TestMeldeImportEngine::entryNameInItsQuestions()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QVERIFY(storeTeamSheet(*files->db));
    SourceReader reader;
    giveEntryOfTheTeam(reader, name);
    MeldeImportEngine engine;
    PromptRecorder recorder;
    recorder.queueAnswer(QMessageBox::Yes);
    recorder.queueAnswer(QMessageBox::No);
    QVERIFY(engine.importMeldung(&reader, files->db, files->rules, true, false, true));

    QCOMPARE(promptTitles(recorder), (QStringList{QStringLiteral("Ähnliche Einträge"), QStringLiteral("Kavo-Qt Importer")}));
    const QString team = QStringLiteral("Team <Anna>");
    QCOMPARE(recorder.prompts.at(0).text,
             similarTeamQuestionText(shown, team, QStringLiteral("Sportler: \u2068Anna Berger\u2069<br>Ersatzsportler: keine"),
                                     QStringLiteral("Sportler: \u2068Anna Berger\u2069<br>Ersatzsportler: <b>\u2068Berta "
                                                    "Bach\u2069</b>"),
                                     similarTeamYesText(team), similarTeamNoText("none", shown, team)));
    QCOMPARE(recorder.prompts.at(1).text,
             QStringLiteral("Der Wertungsbogen <b>\u2068%1\u2069</b> existiert für das <b>Team \u2068Team &lt;Anna&gt;\u2069 "
                            "</b>bereits unter folgenden Namen:<ul><li>\u2068Alte Kür\u2069</li></ul><p><b><font "
                            "color=\"red\">Aber mit unterschiedlicher Besetzung!</font></b><p>Wollen Sie importieren?"
                            "<p><b>Ja</b>: Die Meldung wird als weiterer Wertungsbogen gespeichert.<br><b>Nein</b>: Die "
                            "Meldung wird nicht übernommen; <b>\u2068Alte Kür\u2069</b> bleibt unverändert.")
                 .arg(shown.toHtmlEscaped()));
    QCOMPARE(files->db->countStarters(), 1);
}

// A club of the file similar to a stored one, its name holding a
// right-to-left override, or Hebrew, or Arabic with a number: the question
// whether both are the same reads in the program's order with each name
// between its words; answered No, the club is stored with its name as the
// file holds it.
void TestMeldeImportEngine::namesKeepTheQuestionInOrder_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("imported");
    QTest::newRow("override") << QStringLiteral("RV Halle 1920") << QStringLiteral("RV \u202EHalle 1920");
    const QString hebrew = QStringLiteral("\u05DE\u05D5\u05E2\u05D3\u05D5\u05DF \u05D7\u05D9\u05E4\u05D4");
    const QString arabic = QStringLiteral("\u0646\u0627\u062F\u064A \u0627\u0644\u0641\u0631\u0648\u0633\u064A\u0629");
    QTest::newRow("Hebrew") << hebrew << hebrew + QStringLiteral(" \u05E6\u05E4\u05D5\u05DF");
    QTest::newRow("Arabic with numbers") << arabic + QStringLiteral(" 1")
                                         << arabic + QStringLiteral(" \u0627\u0644\u0645\u0644\u0643\u064A 12");
}

void TestMeldeImportEngine::namesKeepTheQuestionInOrder()
{
    QFETCH(QString, stored);
    QFETCH(QString, imported);
    QVERIFY(storeAddresses(files->db, {stored}, {}));
    SourceReader reader;
    reader.clubs = {sourceClub(imported)};
    reader.persons = {sourceAthlete(QStringLiteral("Anna"), QStringLiteral("Berger"), -1)};
    reader.entries = {sourceSingle(QStringLiteral("Anna"), -1, -1)};
    reader.rulesYear = 2022;
    MeldeImportEngine engine;
    PromptRecorder recorder;
    recorder.queueAnswer(QMessageBox::No);
    QVERIFY2(engine.importMeldung(&reader, files->db, files->rules, true, false, false), qPrintable(engine.errorText));

    QVERIFY(!recorder.prompts.isEmpty());
    const UserPrompt& question = recorder.prompts.first();
    QCOMPARE(question.title, QStringLiteral("Ähnliche Einträge"));
    const std::unique_ptr<QMessageBox> box(newMessageBox(question));
    QString why;
    QVERIFY2(readsInOrder(laidOutText(*box),
                          {words(QStringLiteral("Die Vereine ")), name(imported), words(QStringLiteral(" und ")),
                           name(stored), words(QStringLiteral(" sind sehr ähnlich.")),
                           words(QStringLiteral("Handelt es sich um denselben Verein?")),
                           words(QStringLiteral("Ja: Es ist ein Verein, der gespeicherte Verein ")), name(stored),
                           words(QStringLiteral(" wird genommen.")), words(QStringLiteral("Nein: ")), name(imported),
                           words(QStringLiteral(" ist ein anderer Verein."))},
                          &why),
             qPrintable(why));
    JorvDBList<Club> clubs;
    QVERIFY(files->db->getVereine(clubs, nullptr, 0));
    QStringList names;
    for (const Club& club : qAsConst(clubs))
        names << club.Name;
    names.sort();
    QStringList expected{stored, imported};
    expected.sort();
    QCOMPARE(names, expected);
}

void TestMeldeImportEngine::teamNames_data()
{
    QTest::addColumn<QString>("name");    // the file's, of the team of four and of its sheet
    QTest::addColumn<QString>("shown");   // the former name as the box names it
    QTest::newRow("a wrong name") << "Falscher Name" << "Falscher Name";
    // A team the file gave no name: named by its athletes.
    QTest::newRow("no name") << "" << "Anna Berger, Berta Berger, Carla Berger, Dora Berger";
}

void TestMeldeImportEngine::teamNames()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    SourceReader reader;
    reader.clubs = {sourceClub(QStringLiteral("RV Adler"))};
    for (const char* first : {"Anna", "Berta", "Carla", "Dora"})
        reader.persons << sourceAthlete(QString::fromLatin1(first), QStringLiteral("Berger"), -1);
    // Without exercises the discipline is the team's.
    ACCompetitorData four = sourceSingle(name, -1, -1);
    four.figures = FigureCodeList();
    four.team.discipline = 4;
    four.team.regulars = {-1, -2, -3, -4};
    four.team.setName(name);
    ACCompetitorData pair = sourceSingle(QStringLiteral("Auch falsch"), -1, -1);
    pair.figures = FigureCodeList();
    pair.team.discipline = 2;
    pair.team.regulars = {-1, -2};
    pair.setFigure(0, QStringLiteral("2001a"));
    pair.setFigure(1, QString());
    reader.entries = {four, pair};
    reader.rulesYear = 2022;

    MeldeImportEngine engine;
    PromptRecorder recorder;
    QVERIFY(engine.importMeldung(&reader, files->db, files->rules, false, false, true));
    const QString teamName = engine.starter.at(0).WbName;
    QVERIFY(teamName.contains(QStringLiteral("RV Adler")));
    QVERIFY(engine.starter.at(1).WbName != QStringLiteral("Auch falsch"));

    QList<UserPrompt> renames;
    for (const UserPrompt& prompt : qAsConst(recorder.prompts)) {
        if (prompt.title == QStringLiteral("Kavo-Qt Importer"))
            renames << prompt;
    }
    QCOMPARE(renames.size(), 1);
    QCOMPARE(renames.at(0).icon, int(QMessageBox::Information));
    QVERIFY2(renames.at(0).text.startsWith(QStringLiteral("Der Name der Mannschaft: <br><b>")),
             qPrintable(renames.at(0).text));
    QVERIFY2(renames.at(0).text.endsWith(QStringLiteral("<br>\u2068RV Adler\u2069</b><br><br>wurde automatisch angepaßt:<br>"
                                                        "von: <b>\u2068%1\u2069</b><br>nach: <b>\u2068%2\u2069</b>")
                                             .arg(shown, teamName)),
             qPrintable(renames.at(0).text));
    if (name.isEmpty())
        return;

    // keepName keeps a given name.
    recorder.prompts.clear();
    QVERIFY(engine.importMeldung(&reader, files->db, files->rules, true, false, true));
    QCOMPARE(engine.starter.at(0).WbName, name);
    for (const UserPrompt& prompt : qAsConst(recorder.prompts))
        QVERIFY2(!prompt.text.contains(QStringLiteral("wurde automatisch angepaßt")), qPrintable(prompt.text));
}

void TestMeldeImportEngine::startNumbers_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<int>("result");
    QTest::newRow("999") << 999 << false << false << 999;
    QTest::newRow("250") << 250 << false << false << 250;
    QTest::newRow("100") << 100 << false << false << 100;
    QTest::newRow("399") << 399 << false << false << 399;
    QTest::newRow("50") << 50 << true << false << 123;
    QTest::newRow("400") << 400 << true << false << 123;
    QTest::newRow("none, cancelled") << 0 << true << true << 0;
}

void TestMeldeImportEngine::startNumbers()
{
    QFETCH(int, number);
    QFETCH(bool, asked);
    QFETCH(bool, cancel);
    QFETCH(int, result);
    SourceReader reader;
    twoSingles(reader);
    reader.entries.removeLast();
    reader.entries.first().StartNr = number;
    MeldeImportEngine engine;
    PromptRecorder recorder;
    int minimum = 0;
    int maximum = 0;
    QString label;
    if (asked) {
        recorder.queueDialog([&](QDialog& dialog) {
            auto* input = qobject_cast<QInputDialog*>(&dialog);
            if (!input)
                return int(QDialog::Rejected);
            minimum = input->intMinimum();
            maximum = input->intMaximum();
            label = input->labelText();
            input->setIntValue(123);
            return int(cancel ? QDialog::Rejected : QDialog::Accepted);
        });
    }
    QVERIFY(engine.importMeldung(&reader, files->db, files->rules, false, true, true));
    QCOMPARE(recorder.dialogs.size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(recorder.dialogs.at(0).className, QStringLiteral("QInputDialog"));
        QCOMPARE(recorder.dialogs.at(0).title, QStringLiteral("Velto-Qt"));
        QCOMPARE(minimum, 100);
        QCOMPARE(maximum, 399);
        QVERIFY2(label.startsWith(QStringLiteral("Bitte geben Sie die Startnummer ein:\n\n\u2068Anna Berger\u2069   1er Kunst ")),
                 qPrintable(label));
    }
    if (cancel) {
        // Not stored, and named with why: no longer counted as the same as a
        // stored one.
        QVERIFY(engine.importedIds.isEmpty());
        QVERIFY2(engine.report.endsWith(sheetSummary(0, 0) + notStoredSummary({{"Anna Berger",
                                                                                "keine Startnummer eingegeben"}})),
                 qPrintable(engine.report));
        QCOMPARE(engine.notStored, QStringList{"Anna Berger: keine Startnummer eingegeben"});
        return;
    }
    QCOMPARE(engine.starter.first().StartNr, result);
    QCOMPARE(engine.importedIds.size(), 1);
}

void TestMeldeImportEngine::teams()
{
    Club adler = sourceClub(QStringLiteral("RV Adler"));
    const int clubId = files->db->insertVerein(adler);
    Athlete carla = sourceAthlete(QStringLiteral("Carla"), QStringLiteral("Cremer"), clubId);
    const int carlaId = files->db->insertSportler(carla);
    Athlete dora = sourceAthlete(QStringLiteral("Dora"), QStringLiteral("Dach"), clubId);
    const int doraId = files->db->insertSportler(dora);
    const int olderId = storeSingleTeam(files->db, carlaId, QStringLiteral("Carlas Team"), QDate(2020, 5, 1), 5000);
    const int newerId = storeSingleTeam(files->db, doraId, QStringLiteral("Doras Team"), QDate(2024, 5, 1), 7000);
    QVERIFY(olderId > 0 && newerId > 0);

    SourceReader reader;
    reader.clubs = {sourceClub(QStringLiteral("RV Adler"))};
    reader.persons = {sourceAthlete(QStringLiteral("Anna"), QStringLiteral("Berger"), -1),
                      sourceAthlete(QStringLiteral("Berta"), QStringLiteral("Bach"), -1),
                      sourceAthlete(QStringLiteral("Carla"), QStringLiteral("Cremer"), -1),
                      sourceAthlete(QStringLiteral("Dora"), QStringLiteral("Dach"), -1)};
    ACCompetitorData withMail = sourceSingle(QStringLiteral("Anna"), -1, -1);
    withMail.team.Email = QStringLiteral("anna@example.org");
    ACCompetitorData plain = sourceSingle(QStringLiteral("Berta"), -1, -2);
    ACCompetitorData better = sourceSingle(QStringLiteral("Carla"), -1, -3);
    better.team.BestDatum = QDate(2023, 6, 1);
    better.team.Best = 6000;
    better.team.BestOrt = QStringLiteral("Xdorf");
    ACCompetitorData worse = sourceSingle(QStringLiteral("Dora"), -1, -4);
    worse.team.BestDatum = QDate(2023, 6, 1);
    worse.team.Best = 6000;
    reader.entries = {withMail, plain, better, worse};
    reader.rulesYear = 2022;

    MeldeImportEngine engine;
    PromptRecorder recorder;
    QSignalSpy teamsChanged(files->db, &MeldeListeDB::signalTeamChanged);
    QVERIFY(engine.importMeldung(&reader, files->db, files->rules, true, false, true));
    QVERIFY(engine.report.contains(teamSummary(1, 1, 1)));
    QCOMPARE(files->db->count("Teams"), 3);

    const int newTeam = engine.starter.at(0).team.ID;
    QVERIFY(newTeam > newerId);
    QCOMPARE(engine.starter.at(1).team.ID, 0);
    QCOMPARE(engine.starter.at(2).team.ID, olderId);
    QCOMPARE(engine.starter.at(2).team.Name, QStringLiteral("Carlas Team"));
    QCOMPARE(engine.starter.at(3).team.ID, newerId);
    QCOMPARE(spyIds(teamsChanged).mid(0, 2), (QList<int>{newTeam, olderId}));

    ACTeamData stored;
    QVERIFY(files->db->getTeamById(stored, olderId));
    QCOMPARE(stored.BestDatum, QDate(2023, 6, 1));
    QCOMPARE(stored.BestOrt, QStringLiteral("Xdorf"));
    // Storing Dora's entry keeps her team's newer best result.
    QVERIFY(files->db->getTeamById(stored, newerId));
    QCOMPARE(stored.BestDatum, QDate(2024, 5, 1));
    QCOMPARE(stored.Best, quint16(7000));
    ACCompetitorData doraEntry;
    QVERIFY(files->db->getACCompetitorById(doraEntry, engine.starter.at(3).ID));
    QCOMPARE(doraEntry.team.BestDatum, QDate(2024, 5, 1));
}

// An entry that fails its checks is corrected and saved in its editor,
// once or twice: its team is stored as for an entry that passes them (a new
// team of the file with its e-mail address, once; a stored team's older
// best result brought up to date). A stored team it was matched to whose
// number another program gave to a team of its own while the editor was
// open is not named by the entry. A stored team chosen in the editor in
// place of the file's new team is the entry's, and the new team is not
// stored.
void TestMeldeImportEngine::teamsOfEntriesSavedInTheirEditor_data()
{
    QTest::addColumn<QString>("team");  // "new", "another chosen", "newer best" or "number taken"
    QTest::addColumn<int>("saves");
    for (const QString& team : {QStringLiteral("new"), QStringLiteral("another chosen"), QStringLiteral("newer best"),
                                QStringLiteral("number taken")}) {
        for (int saves = 1; saves <= 2; ++saves) {
            const QByteArray row = team.toUtf8() + (saves == 1 ? ", saved once" : ", saved twice");
            QTest::newRow(row.constData()) << team << saves;
        }
    }
}

void TestMeldeImportEngine::teamsOfEntriesSavedInTheirEditor()
{
    QFETCH(QString, team);
    QFETCH(int, saves);
    Club adler = sourceClub(QStringLiteral("RV Adler"));
    const int clubId = files->db->insertVerein(adler);
    Athlete anna = sourceAthlete(QStringLiteral("Anna"), QStringLiteral("Berger"), clubId);
    const int annaId = files->db->insertSportler(anna);
    QVERIFY(annaId > 0);
    const int storedId = storeSingleTeam(files->db, annaId, QStringLiteral("Annas Team"), QDate(2020, 5, 1), 5000);
    QVERIFY(storedId > 0);

    SourceReader reader;
    reader.clubs = {sourceClub(QStringLiteral("RV Adler"))};
    reader.persons = {sourceAthlete(QStringLiteral("Anna"), QStringLiteral("Berger"), -1)};
    ACCompetitorData entry = sourceSingle(QStringLiteral("Anna"), -1, -1);
    const bool anew = team == QLatin1String("new") || team == QLatin1String("another chosen");
    if (anew) {
        // Another one than the stored team: one of two.
        QVERIFY(files->db->exec(QStringLiteral("DELETE FROM Teams;")));
        entry.team.Email = QStringLiteral("anna@example.org");
    } else if (team == QLatin1String("newer best")) {
        entry.team.BestDatum = QDate(2023, 6, 1);
        entry.team.Best = 6000;
        entry.team.BestOrt = QStringLiteral("Xdorf");
    }
    CorrectingEngine engine;
    engine.figure = entry.figure(0);
    engine.saves = saves;
    entry.setFigure(0, QStringLiteral("9999z"));
    reader.entries = {entry};
    reader.rulesYear = 2022;
    int chosen = 0;
    if (team == QLatin1String("another chosen")) {
        // Stored by another window while the editor is open.
        engine.meanwhile = [&] {
            chosen = storeSingleTeam(files->db, annaId, QStringLiteral("Annas Wahl"), QDate(2021, 5, 1), 4000);
            engine.chosenTeam = chosen;
        };
    }
    if (team == QLatin1String("number taken")) {
        engine.meanwhile = [&] {
            QVERIFY(files->db->exec(QStringLiteral("DELETE FROM Teams WHERE ID = %1; INSERT INTO Teams (ID, s0, Diszi, "
                                                   "Name, Email) VALUES (%1, 999, 1, 'Fremd', 'fremd@example.org');")
                                        .arg(storedId)));
        };
    }
    PromptRecorder recorder;
    QVERIFY(engine.importMeldung(&reader, files->db, files->rules, true, false, true));
    QVERIFY2(engine.refused.isEmpty(), qPrintable(engine.refused.join(QLatin1Char('\n'))));
    QCOMPARE(engine.importedIds.size(), 1);
    ACCompetitorData stored;
    QVERIFY(files->db->getACCompetitorById(stored, engine.importedIds.first()));
    QCOMPARE(stored.figure(0), engine.figure);

    JorvDBList<ACTeamData> teams;
    QVERIFY(files->db->getTeams(teams, nullptr));
    if (team == QLatin1String("another chosen")) {
        QVERIFY(chosen > 0);
        QCOMPARE(teams.size(), 1);
        QCOMPARE(stored.team.ID, chosen);
        QCOMPARE(teams.first().ID, chosen);
        QVERIFY(teams.first().Email.isEmpty());
        QVERIFY(engine.report.contains(teamSummary(0, 0, 0)));
    } else if (team == QLatin1String("new")) {
        QCOMPARE(teams.size(), 1);
        QVERIFY(stored.team.ID > 0);
        QCOMPARE(teams.first().ID, stored.team.ID);
        QCOMPARE(teams.first().Email, QStringLiteral("anna@example.org"));
        QVERIFY(engine.report.contains(teamSummary(1, 0, 0)));
    } else if (team == QLatin1String("newer best")) {
        QCOMPARE(teams.size(), 1);
        QCOMPARE(stored.team.ID, storedId);
        QCOMPARE(teams.first().BestDatum, QDate(2023, 6, 1));
        QCOMPARE(teams.first().Best, quint16(6000));
        QVERIFY(engine.report.contains(teamSummary(0, 1, 0)));
    } else {
        // The other program's team stays its own, and unnamed by the entry.
        QCOMPARE(teams.size(), 1);
        QCOMPARE(teams.first().Name, QStringLiteral("Fremd"));
        QCOMPARE(stored.team.ID, 0);
        QVERIFY(engine.report.contains(teamSummary(0, 0, 0)));
    }
}

void TestMeldeImportEngine::storeRefusedByHook()
{
    SourceReader reader;
    twoSingles(reader);
    MeldeImportEngine engine;
    PromptRecorder recorder;
    int calls = 0;
    connect(files->db, &MeldeListeDB::competitorHook, this, [&calls](ACCompetitorData& entry, bool& ok) {
        ok = ++calls != 1 || !entry.WbName.contains(QStringLiteral("Berger"));
    });
    QVERIFY(engine.importMeldung(&reader, files->db, files->rules, false, false, true));

    QCOMPARE(recorder.prompts.size(), 1);
    QCOMPARE(recorder.prompts.at(0).icon, int(QMessageBox::Critical));
    // Told in words, naming the entry; the store's own text stays in the log.
    QCOMPARE(recorder.prompts.at(0).text,
             QStringLiteral("Der Starter <b>\u2068%1\u2069</b> wurde nicht importiert.").arg(engine.starter.at(0).WbName));
    JorvDBList<ACCompetitorData> stored;
    QVERIFY(files->db->getACCompetitors(stored, nullptr, 5));
    QCOMPARE(stored.size(), 1);
    QCOMPARE(engine.importedIds, QList<int>{stored.first().ID});
    QCOMPARE(engine.starter.at(0).ID, 0);
    // The summary names the entry refused, with the same words.
    const QString name = engine.starter.at(0).WbName;
    QVERIFY2(engine.report.endsWith(sheetSummary(1, 0) + notStoredSummary({{name, recorder.prompts.at(0).text}})),
             qPrintable(engine.report));
    QCOMPARE(engine.notStored, QStringList{name + ": Der Starter \u2068" + name + "\u2069 wurde nicht importiert."});
}

void TestMeldeImportEngine::failingChecks()
{
    SourceReader reader;
    twoSingles(reader);
    reader.entries.first().setFigure(0, QStringLiteral("9999z"));
    MeldeImportEngine engine;
    PromptRecorder recorder;
    QVERIFY(engine.importMeldung(&reader, files->db, files->rules, true, false, true));
    QCOMPARE(recorder.prompts.size(), 1);
    QCOMPARE(recorder.prompts.at(0).icon, int(QMessageBox::Critical));
    QVERIFY2(recorder.prompts.at(0).text.startsWith(QStringLiteral("Import Error\nWbName='\u2068Anna\u2069'\n\n02: ")),
             qPrintable(recorder.prompts.at(0).text));
    QCOMPARE(engine.importedIds.size(), 1);
    QCOMPARE(files->db->countStarters(), 1);
    // Not counted as ignored either, but named with the checks' lines.
    const QString lines = recorder.prompts.at(0).text.mid(QStringLiteral("Import Error\nWbName='\u2068Anna\u2069'\n\n").size());
    QVERIFY(!lines.isEmpty());
    QVERIFY2(engine.report.endsWith(sheetSummary(1, 0)
                                    + notStoredSummary({{"Anna", lines.trimmed().toHtmlEscaped().replace("\n", "<br>")}})),
             qPrintable(engine.report));
    QCOMPARE(engine.notStored, QStringList{"Anna: " + lines.trimmed().replace("\n", "; ")});
}

// Entries that fail their checks, as many as the summary names or more: it
// names the first 20 with their reasons; its details list each of them.
void TestMeldeImportEngine::checksOfAHeldFile_data()
{
    QTest::addColumn<QString>("hold");  // "", "exclusive": another program's, as the checks read the settings
    QTest::addColumn<bool>("allowed");  // start communities of pairs, as stored
    QTest::newRow("file free, allowed") << QString() << true;
    QTest::newRow("file free, not allowed") << QString() << false;
    QTest::newRow("held, not allowed") << QStringLiteral("exclusive") << false;
}

// A pair of two clubs' athletes, who are stored already: its checks say
// whether the file allows the start community. Another program that holds
// the file as they read that (and lets it go at once) checks no entry by a
// default: the import stops at the entry with the file's state and stores
// nothing of it.
void TestMeldeImportEngine::checksOfAHeldFile()
{
    QFETCH(QString, hold);
    QFETCH(bool, allowed);
    JorvProps::setDB(files->db);
    const auto unbind = qScopeGuard([] { JorvProps::setDB(nullptr); });
    QVERIFY(JorvProps::setStartgemeinschaft(2, allowed));
    const auto source = [](SourceReader& reader) {
        reader.clubs = {sourceClub(QStringLiteral("RV Adler")), sourceClub(QStringLiteral("RV Falke"))};
        reader.persons = {checkedAthlete(QStringLiteral("Anna"), QStringLiteral("Berger"), -1, 1990,
                                         QStringLiteral("10012345678")),
                          checkedAthlete(QStringLiteral("Cora"), QStringLiteral("Cremer"), -2, 1991,
                                         QStringLiteral("10087654321"))};
        reader.rulesYear = 2022;
    };
    SourceReader reader;
    source(reader);
    ACCompetitorData pair = sourceSingle(QStringLiteral("Berger / Cremer"), -1, -1);
    pair.team.discipline = 2;
    pair.team.regulars = {-1, -2};
    pair.setFigure(0, QStringLiteral("2001a"));
    pair.setFigure(1, QString());
    reader.entries = {pair};
    {
        // The clubs and persons stored by an import before.
        SourceReader addresses;
        source(addresses);
        PromptRecorder quiet;
        MeldeImportEngine first;
        first.importMeldung(&addresses, files->db, files->rules, true, false, true);
        QCOMPARE(files->rows("sportler").size(), 2);
    }
    PromptRecorder recorder;
    DebugLog log;
    MeldeImportEngine engine;
    {
        const HoldAtLookUp other(files->db, "JorvProps", hold);
        engine.importMeldung(&reader, files->db, files->rules, true, false, true);
        QCOMPARE(other.took, !hold.isEmpty());
    }
    QString told = engine.errorText;
    for (const UserPrompt& prompt : recorder.prompts)
        told += QLatin1Char('\n') + prompt.text;
    if (!hold.isEmpty()) {
        QVERIFY2(told.contains(QStringLiteral("Die Wertungsbögen können nicht geprüft werden:<br>")
                               + JorvDB::heldText().toHtmlEscaped()),
                 qPrintable(told));
        QVERIFY(!told.contains(QStringLiteral("Import Error")));
        QCOMPARE(files->rows("starter"), QStringList());
    } else {
        QCOMPARE(told.contains(QStringLiteral("Startgemeinschaften sind nicht erlaubt")), !allowed);
    }
    QCOMPARE(log.lines(QtWarningMsg).filter(QStringLiteral("not read outside a read")), QStringList());
}

void TestMeldeImportEngine::notStoredBeyondTheBoxInItsDetails_data()
{
    QTest::addColumn<int>("failing");
    QTest::newRow("20") << 20;
    QTest::newRow("21") << 21;
    QTest::newRow("300") << 300;
}

void TestMeldeImportEngine::notStoredBeyondTheBoxInItsDetails()
{
    QFETCH(int, failing);
    SourceReader reader;
    reader.clubs = {sourceClub(QStringLiteral("RV Adler"))};
    reader.rulesYear = 2022;
    for (int i = 0; i < failing + 1; ++i) {
        QString first = QStringLiteral("A");
        for (int n = i + 26 * 26; n > 0; n /= 26)
            first += QChar('a' + n % 26);
        reader.persons << sourceAthlete(first, QStringLiteral("Berger"), -1);
        reader.entries << sourceSingle(first, -1, -(i + 1));
        if (i > 0)
            reader.entries.last().setFigure(0, QStringLiteral("9999z"));
    }
    MeldeImportEngine engine;
    PromptRecorder recorder;
    QVERIFY(engine.importMeldung(&reader, files->db, files->rules, true, false, false));
    QCOMPARE(files->db->countStarters(), 1);
    const UserPrompt& summary = recorder.prompts.last();
    QCOMPARE(summary.title, QStringLiteral("Kavo - Qt"));
    QCOMPARE(engine.notStored.size(), failing);
    QVERIFY(summary.text.contains(QStringLiteral("<b>%1 nicht übernommene</b> Wertungsbögen:").arg(failing)));
    QCOMPARE(summary.text.count(QStringLiteral("<li>")), std::min(failing, 20));
    QCOMPARE(summary.text.contains(QStringLiteral("und %1 weitere (siehe Details)").arg(failing - 20)), failing > 20);
    if (failing <= 20) {
        QVERIFY(summary.detailedText.isEmpty());
        return;
    }
    const QStringList details = summary.detailedText.split(QLatin1Char('\n'));
    QCOMPARE(details, engine.notStored);
    for (int i = 0; i < failing; ++i)
        QVERIFY2(details.at(i).startsWith(reader.entries.at(i + 1).WbName + QStringLiteral(": 02: ")),
                 qPrintable(details.at(i)));
}

void TestMeldeImportEngine::lineUpsTakenBeyondTheBoxInItsDetails_data()
{
    QTest::addColumn<int>("changed");
    QTest::newRow("20") << 20;
    QTest::newRow("21") << 21;
    QTest::newRow("300") << 300;
}

// A club's file of that many teams of four, each with a substitute,
// imported; then its corrected file, each team's substitute another: every
// stored sheet is the file's, takes the new substitute, and is counted
// changed. The summary names the first twenty, each with its change, and
// how many more; its details name every one.
void TestMeldeImportEngine::lineUpsTakenBeyondTheBoxInItsDetails()
{
    QFETCH(int, changed);
    QVERIFY(addTeamsOfFour(files->rules->fileName));
    SourceReader reader;
    reader.clubs = {sourceClub(QStringLiteral("RV Adler"))};
    reader.rulesYear = 2022;
    for (int i = 0; i < 6 * changed; ++i) {
        QString first = QStringLiteral("A");
        for (int n = i + 26 * 26; n > 0; n /= 26)
            first += QChar('a' + n % 26);
        reader.persons << sourceAthlete(first, QStringLiteral("Berger"), -1);
    }
    for (int i = 0; i < changed; ++i)
        reader.entries << teamOfFour(i, QStringLiteral("Vierer %1").arg(i, 3, 10, QLatin1Char('0')));
    PromptRecorder recorder;
    MeldeImportEngine first;
    QVERIFY(first.importMeldung(&reader, files->db, files->rules, true, false, true));
    QCOMPARE(first.importedIds.size(), changed);
    for (ACCompetitorData& entry : reader.entries)
        entry.team.substitutes = {entry.team.substitutes.first() - 1};

    MeldeImportEngine engine;
    QVERIFY(engine.importMeldung(&reader, files->db, files->rules, true, false, false));
    QCOMPARE(files->db->countStarters(), changed);
    QVERIFY(engine.importedIds.isEmpty());
    QCOMPARE(engine.changedIds.size(), changed);
    const UserPrompt& summary = recorder.prompts.last();
    QCOMPARE(summary.title, QStringLiteral("Kavo - Qt"));
    QVERIFY2(summary.text.contains(sheetSummary(0, 0) + QStringLiteral("<br><b>%1 geänderte</b> Wertungsbögen:<ul><li>")
                                                           .arg(changed)),
             qPrintable(summary.text));
    QCOMPARE(summary.text.count(QStringLiteral("Ersatzsportler jetzt: ")), std::min(changed, 20));
    QCOMPARE(summary.text.contains(QStringLiteral("und %1 weitere (siehe Details)").arg(changed - 20)), changed > 20);
    if (changed <= 20) {
        QVERIFY(summary.detailedText.isEmpty());
        return;
    }
    const QStringList details = summary.detailedText.split(QLatin1Char('\n'));
    QCOMPARE(details, engine.lineUpsTaken);
    QCOMPARE(details.size(), changed);
    for (int i = 0; i < changed; ++i) {
        const QString& person = reader.persons.at(6 * i + 5).Vorname;
        const QString& before = reader.persons.at(6 * i + 4).Vorname;
        QVERIFY2(details.at(i).startsWith(reader.entries.at(i).WbName + QStringLiteral(": Ersatzsportler jetzt: "))
                     && details.at(i).contains(person) && details.at(i).contains(before),
                 qPrintable(details.at(i)));
    }
}

void TestMeldeImportEngine::lineUpTakenForTheOneSheetOnly_data()
{
    QTest::addColumn<int>("only"); // the team (by place) whose sheet may change; -1: any, 3: no sheet of the file
    QTest::newRow("any sheet") << -1;
    QTest::newRow("the second team's sheet") << 1;
    QTest::newRow("no sheet of the file") << 3;
}

// A club's file of three teams of four, each with a substitute, imported;
// then its corrected file, each team's substitute another, imported quietly
// by an engine told the one stored sheet that may change. That sheet alone
// (each, when any may) reads back with the file's substitute, counted
// changed with the words of its change; every other reads back as before,
// counted identical, and nothing is written for it: no team.
void TestMeldeImportEngine::lineUpTakenForTheOneSheetOnly()
{
    QFETCH(int, only);
    QVERIFY(addTeamsOfFour(files->rules->fileName));
    SourceReader reader;
    reader.clubs = {sourceClub(QStringLiteral("RV Adler"))};
    reader.rulesYear = 2022;
    for (const char* first : {"Anna", "Berta", "Carla", "Dora", "Ella", "Fina", "Gina", "Hanna", "Ida", "Jana",
                              "Klara", "Lena", "Mia", "Nora", "Olga", "Paula", "Rita", "Sina"})
        reader.persons << sourceAthlete(QString::fromLatin1(first), QStringLiteral("Berger"), -1);
    for (int i = 0; i < 3; ++i)
        reader.entries << teamOfFour(i, QStringLiteral("Vierer %1").arg(i + 1));
    PromptRecorder recorder;
    MeldeImportEngine first;
    QVERIFY(first.importMeldung(&reader, files->db, files->rules, true, false, true));
    QCOMPARE(first.importedIds.size(), 3);
    const auto substituteOf = [this](int sheet) {
        ACCompetitorData read;
        return files->db->getACCompetitorById(read, sheet) ? read.team.substitutes : QList<int>{-1};
    };
    QList<QList<int>> before;
    for (int i = 0; i < 3; ++i) {
        before << substituteOf(first.importedIds.at(i));
        QCOMPARE(before.last(), QList<int>{first.sportler.at(4 + 6 * i).ID});
    }
    const QStringList teamsBefore = files->rows("Teams");
    for (ACCompetitorData& entry : reader.entries)
        entry.team.substitutes = {entry.team.substitutes.first() - 1};

    MeldeImportEngine engine;
    engine.lineUpFor = only < 0 ? 0 : only < 3 ? first.importedIds.at(only) : first.importedIds.last() + 1;
    QVERIFY(engine.importMeldung(&reader, files->db, files->rules, true, false, true));
    const QList<int> changed = only < 0 ? first.importedIds : only < 3 ? QList<int>{first.importedIds.at(only)}
                                                                        : QList<int>();
    QCOMPARE(engine.changedIds, changed);
    QCOMPARE(engine.lineUpWords.size(), changed.size());
    for (const QString& words : qAsConst(engine.lineUpWords))
        QVERIFY2(words.startsWith(QStringLiteral("Ersatzsportler jetzt: ")), qPrintable(words));
    QVERIFY(engine.importedIds.isEmpty());
    QVERIFY2(engine.report.contains(sheetSummary(0, 3 - changed.size())), qPrintable(engine.report));
    QCOMPARE(files->db->countStarters(), 3);
    for (int i = 0; i < 3; ++i) {
        const int sheet = first.importedIds.at(i);
        const QList<int> now = {engine.sportler.at(5 + 6 * i).ID};
        QCOMPARE(substituteOf(sheet), changed.contains(sheet) ? now : before.at(i));
    }
    // The file's team not taken for the stored one (the question's
    // default): a team of the new line-up for each changed sheet alone, and
    // the team it leaves to no sheet gone.
    const QStringList teamsAfter = files->rows("Teams");
    QCOMPARE(teamsAfter.size(), teamsBefore.size());
    for (int i = 0; i < 3; ++i)
        QCOMPARE(teamsAfter.contains(teamsBefore.at(i)), !changed.contains(first.importedIds.at(i)));
}

void TestMeldeImportEngine::duplicateQuestionSaysWhatEachAnswerDoes_data()
{
    QTest::addColumn<bool>("substituteChanged");
    QTest::addColumn<int>("only"); // the sheet that may change: -1 any, 0 the stored one, 1 another
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("yes");
    QTest::addColumn<QString>("no");
    const QString asSecond = QStringLiteral("<b>Ja</b>: Die Meldung wird als weiterer Wertungsbogen gespeichert.");
    const QString asOwn = QStringLiteral("<b>Ja</b>: Die Meldung wird als eigener Wertungsbogen gelesen; sie ändert "
                                         "den gewählten Bogen nur, wenn sie zu ihm gehört.");
    const QString takes = QStringLiteral("<b>Nein</b>: Kein weiterer Wertungsbogen; <b>\u2068Vierer 1\u2069</b> "
                                         "übernimmt die Besetzung der Meldung (Sportler und Ersatzsportler).");
    const QString stays = QStringLiteral("<b>Nein</b>: Kein weiterer Wertungsbogen; <b>\u2068Vierer 1\u2069</b> "
                                         "bleibt unverändert.");
    QTest::newRow("same line-up, No") << false << -1 << 0 << asSecond << stays;
    QTest::newRow("same line-up, Yes") << false << -1 << int(QMessageBox::Yes) << asSecond << stays;
    QTest::newRow("new substitute, No") << true << -1 << 0 << asSecond << takes;
    QTest::newRow("new substitute, Yes") << true << -1 << int(QMessageBox::Yes) << asSecond << takes;
    QTest::newRow("new substitute of the chosen sheet, No") << true << 0 << 0 << asOwn << takes;
    QTest::newRow("new substitute, another sheet chosen, No") << true << 1 << 0 << asOwn << stays;
}

// A team's sheet stored, then the club's file giving it under another name
// (its substitute changed or not), imported quietly; the question whether
// to import it beside the stored one says what Yes and No do, and each does
// that: Yes stores a second sheet, No keeps the one sheet, which takes the
// file's substitute where the question says so.
void TestMeldeImportEngine::duplicateQuestionSaysWhatEachAnswerDoes()
{
    QFETCH(bool, substituteChanged);
    QFETCH(int, only);
    QFETCH(int, answer);
    QFETCH(QString, yes);
    QFETCH(QString, no);
    QVERIFY(addTeamsOfFour(files->rules->fileName));
    SourceReader reader;
    adlerTeamOfFour(reader, QStringLiteral("Vierer 1"));
    MeldeImportEngine first;
    {
        PromptRecorder quiet;
        QVERIFY(first.importMeldung(&reader, files->db, files->rules, true, false, true));
    }
    QCOMPARE(first.importedIds.size(), 1);
    const int stored = first.importedIds.first();

    reader.entries.first().setName(QStringLiteral("Vierer Eins"));
    reader.entries.first().team.setName(QStringLiteral("Vierer Eins"));
    if (substituteChanged)
        reader.entries.first().team.substitutes = {-6};
    MeldeImportEngine engine;
    engine.lineUpFor = only < 0 ? 0 : only == 0 ? stored : stored + 1;
    // The file's team is not taken for the stored one with another
    // substitute (the question's default); the sheet's question gets the
    // row's answer.
    PromptRecorder recorder;
    if (substituteChanged)
        recorder.queueAnswer(QMessageBox::No);
    if (answer != 0)
        recorder.queueAnswer(answer);
    QVERIFY(engine.importMeldung(&reader, files->db, files->rules, true, false, true));
    const QStringList asked = promptTexts(recorder, QStringLiteral("Kavo-Qt Importer"));
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().startsWith(QStringLiteral("Der Wertungsbogen <b>\u2068Vierer Eins\u2069</b> existiert "
                                                     "bereits unter folgenden Namen:<ul><li>\u2068Vierer 1\u2069</li>"
                                                     "</ul><p>Wollen Sie trotzdem importieren?<p>")),
             qPrintable(asked.first()));
    const QString answers = asked.first().mid(asked.first().lastIndexOf(QStringLiteral("<p>")) + 3);
    QCOMPARE(answers, yes + QStringLiteral("<br>") + no);

    ACCompetitorData read;
    QVERIFY(files->db->getACCompetitorById(read, stored));
    const bool taken = answer != int(QMessageBox::Yes) && no.contains(QStringLiteral("übernimmt"));
    const QList<int> sixth = {engine.sportler.at(5).ID};
    QCOMPARE(read.team.substitutes == sixth, taken);
    QCOMPARE(read.WbName, QStringLiteral("Vierer 1"));
    QCOMPARE(files->db->countStarters(), answer == int(QMessageBox::Yes) ? 2 : 1);
}

// A club's team given without a name (neither the sheet nor the team has
// one), stored, then given again with another substitute: the question
// whether the file's team is the stored one names each by its athletes.
void TestMeldeImportEngine::unnamedTeamsNamedByTheirAthletes()
{
    QVERIFY(addTeamsOfFour(files->rules->fileName));
    SourceReader reader;
    adlerTeamOfFour(reader, QString());
    MeldeImportEngine first;
    {
        PromptRecorder quiet;
        QVERIFY(first.importMeldung(&reader, files->db, files->rules, true, false, true));
    }
    QCOMPARE(first.importedIds.size(), 1);
    ACCompetitorData stored;
    QVERIFY(files->db->getACCompetitorById(stored, first.importedIds.first()));
    ACTeamData storedTeam;
    QVERIFY(files->db->getTeamById(storedTeam, stored.team.ID));
    QCOMPARE(storedTeam.Name, QString());

    reader.entries.first().team.substitutes = {-6};
    MeldeImportEngine engine;
    PromptRecorder recorder;
    QVERIFY(engine.importMeldung(&reader, files->db, files->rules, true, false, true));
    const QStringList asked = promptTexts(recorder, QStringLiteral("Ähnliche Einträge"));
    QCOMPARE(asked.size(), 1);
    const QString file = QStringLiteral("Anna Berger, Berta Berger, Carla Berger, Dora Berger, Fina Berger");
    const QString kept = QStringLiteral("Anna Berger, Berta Berger, Carla Berger, Dora Berger, Ella Berger");
    const QString riders = QStringLiteral("Sportler: \u2068Anna Berger\u2069, \u2068Berta Berger\u2069, \u2068Carla "
                                          "Berger\u2069, \u2068Dora Berger\u2069<br>Ersatzsportler: ");
    QCOMPARE(asked.first(),
             similarTeamQuestionText(file, kept, riders + QStringLiteral("<b>\u2068Fina Berger\u2069</b>"),
                                     riders + QStringLiteral("<b>\u2068Ella Berger\u2069</b>"),
                                     similarTeamYesText(kept), similarTeamNoText("own", file, kept)));
}

void TestMeldeImportEngine::similarTeamQuestionSaysWhatIsStored_data()
{
    QTest::addColumn<QString>("name");     // the file's team and sheet
    QTest::addColumn<QString>("riders");   // the file's, by first letters (Anna .. Fina)
    QTest::addColumn<QString>("substitutes");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("fileLineUp");   // in the question: "marked" letters in brackets
    QTest::addColumn<QString>("storedLineUp");
    QTest::addColumn<QString>("no");           // what No says it stores: "own", "second", "none"
    QTest::addColumn<int>("sheetQuestions");   // the importer's questions about the sheet
    QTest::addColumn<QStringList>("teams");    // as stored after: name|riders|substitutes
    QTest::addColumn<QStringList>("sheets");   // name|riders|substitutes|its team's place in teams
    // What the stored team holds beside its athletes ("e-mail", "best"), and
    // the file's team ("e-mail alike", "newer best", "older best").
    QTest::addColumn<QStringList>("held");
    QTest::addColumn<QString>("left");         // what No says the stored team keeps, left to no sheet

    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    const QString one = QStringLiteral("RV Alpha 1");
    QTest::newRow("substitute changed, Yes")
        << one << "ABCD" << "F" << yes << "ABCD|[F]" << "ABCD|[E]" << "second" << 0
        << QStringList{"RV Alpha 1|ABCD|F"} << QStringList{"RV Alpha 1|ABCD|F|1"} << QStringList() << QString();
    // The stored team, its sheet's only, goes once the sheet took another.
    QTest::newRow("substitute changed, No")
        << one << "ABCD" << "F" << no << "ABCD|[F]" << "ABCD|[E]" << "second" << 0
        << QStringList{"RV Alpha 1|ABCD|F"} << QStringList{"RV Alpha 1|ABCD|F|1"} << QStringList() << QString();
    QTest::newRow("rider changed, Yes")
        << one << "ABCF" << "E" << yes << "ABC[F]|E" << "ABC[D]|E" << "second" << 1
        << QStringList{"RV Alpha 1|ABCD|E", "RV Alpha 1|ABCF|E"}
        << QStringList{"RV Alpha 1|ABCD|E|1", "RV Alpha 1|ABCF|E|2"} << QStringList() << QString();
    QTest::newRow("rider changed, No")
        << one << "ABCF" << "E" << no << "ABC[F]|E" << "ABC[D]|E" << "second" << 0
        << QStringList{"RV Alpha 1|ABCD|E", "RV Alpha 1|ABCF|E"}
        << QStringList{"RV Alpha 1|ABCD|E|1", "RV Alpha 1|ABCF|E|2"} << QStringList() << QString();
    QTest::newRow("renamed, substitute changed, Yes")
        << "RV Alpha Eins" << "ABCD" << "F" << yes << "ABCD|[F]" << "ABCD|[E]" << "own" << 1
        << QStringList{"RV Alpha 1|ABCD|F"} << QStringList{"RV Alpha 1|ABCD|F|1"} << QStringList() << QString();
    QTest::newRow("renamed, substitute changed, No")
        << "RV Alpha Eins" << "ABCD" << "F" << no << "ABCD|[F]" << "ABCD|[E]" << "own" << 1
        << QStringList{"RV Alpha Eins|ABCD|F"} << QStringList{"RV Alpha 1|ABCD|F|1"} << QStringList() << QString();
    QTest::newRow("substitute dropped, Yes")
        << one << "ABCD" << "" << yes << "ABCD|" << "ABCD|[E]" << "none" << 0 << QStringList{"RV Alpha 1|ABCD|"}
        << QStringList{"RV Alpha 1|ABCD||1"} << QStringList() << QString();
    QTest::newRow("substitute dropped, No")
        << one << "ABCD" << "" << no << "ABCD|" << "ABCD|[E]" << "none" << 0 << QStringList{}
        << QStringList{"RV Alpha 1|ABCD||0"} << QStringList() << QString();
    // A stored team holding an e-mail address or a best result the team the
    // sheet names on No lacks stays, without a sheet; Yes keeps them.
    QTest::newRow("substitute changed, stored e-mail, Yes")
        << one << "ABCD" << "F" << yes << "ABCD|[F]" << "ABCD|[E]" << "second" << 0
        << QStringList{"RV Alpha 1|ABCD|F"} << QStringList{"RV Alpha 1|ABCD|F|1"} << QStringList{"e-mail"}
        << "e-mail";
    QTest::newRow("substitute changed, stored e-mail, No")
        << one << "ABCD" << "F" << no << "ABCD|[F]" << "ABCD|[E]" << "second" << 0
        << QStringList{"RV Alpha 1|ABCD|E", "RV Alpha 1|ABCD|F"} << QStringList{"RV Alpha 1|ABCD|F|2"}
        << QStringList{"e-mail"} << "e-mail";
    QTest::newRow("substitute dropped, stored best, No")
        << one << "ABCD" << "" << no << "ABCD|" << "ABCD|[E]" << "none" << 0 << QStringList{"RV Alpha 1|ABCD|E"}
        << QStringList{"RV Alpha 1|ABCD||0"} << QStringList{"best"} << "best";
    QTest::newRow("renamed, substitute changed, stored e-mail and best, No")
        << "RV Alpha Eins" << "ABCD" << "F" << no << "ABCD|[F]" << "ABCD|[E]" << "own" << 1
        << QStringList{"RV Alpha 1|ABCD|E", "RV Alpha Eins|ABCD|F"} << QStringList{"RV Alpha 1|ABCD|F|2"}
        << QStringList{"e-mail", "best"} << "both";
    QTest::newRow("substitute changed, stored best, the file's older, No")
        << one << "ABCD" << "F" << no << "ABCD|[F]" << "ABCD|[E]" << "second" << 0
        << QStringList{"RV Alpha 1|ABCD|E", "RV Alpha 1|ABCD|F"} << QStringList{"RV Alpha 1|ABCD|F|2"}
        << QStringList{"best", "older best"} << "best";
    // One that holds nothing the file's team lacks goes.
    QTest::newRow("substitute changed, stored e-mail, the file's alike, No")
        << one << "ABCD" << "F" << no << "ABCD|[F]" << "ABCD|[E]" << "second" << 0
        << QStringList{"RV Alpha 1|ABCD|F"} << QStringList{"RV Alpha 1|ABCD|F|1"}
        << QStringList{"e-mail", "e-mail alike"} << "";
    QTest::newRow("substitute changed, stored best, the file's newer, No")
        << one << "ABCD" << "F" << no << "ABCD|[F]" << "ABCD|[E]" << "second" << 0
        << QStringList{"RV Alpha 1|ABCD|F"} << QStringList{"RV Alpha 1|ABCD|F|1"}
        << QStringList{"best", "newer best"} << "";
}

// RV Alpha's team of four "RV Alpha 1" (Anna, Berta, Carla and Dora Berger
// riding, Ella their substitute) stored with its sheet by a first import,
// then the club's corrected file (its substitute changed, a rider changed,
// renamed too, or its substitute dropped): the question whether the file's
// team is the stored one names both, lists each one's riders and
// substitutes with those the other does not list alike in bold, and says
// what each answer stores; the team rows and sheets read back as it says
// (the importer's questions about the sheet answered on their defaults).
void TestMeldeImportEngine::similarTeamQuestionSaysWhatIsStored()
{
    QFETCH(QString, name);
    QFETCH(QString, riders);
    QFETCH(QString, substitutes);
    QFETCH(int, answer);
    QFETCH(QString, fileLineUp);
    QFETCH(QString, storedLineUp);
    QFETCH(QString, no);
    QFETCH(int, sheetQuestions);
    QFETCH(QStringList, held);
    QFETCH(QString, left);
    QVERIFY(addTeamsOfFour(files->rules->fileName));
    SourceReader reader;
    adlerTeamOfFour(reader, QStringLiteral("RV Alpha 1"));
    MeldeImportEngine first;
    {
        PromptRecorder quiet;
        QVERIFY(first.importMeldung(&reader, files->db, files->rules, true, false, true));
    }
    QCOMPARE(first.importedIds.size(), 1);
    if (!held.isEmpty()) {
        // What the user typed into the stored team.
        JorvDBList<ACTeamData> stored;
        QVERIFY(files->db->getTeams(stored, nullptr));
        QCOMPARE(stored.size(), 1);
        ACTeamData team = stored.first();
        if (held.contains(QStringLiteral("e-mail")))
            team.Email = QStringLiteral("info@alpha.de");
        if (held.contains(QStringLiteral("best"))) {
            team.Best = 4550;
            team.BestDatum = QDate(2023, 5, 6);
            team.BestOrt = QStringLiteral("Halle");
        }
        QVERIFY(files->db->updateTeam(team));
    }
    QHash<int, QChar> letters;
    for (int i = 0; i < 6; ++i)
        letters.insert(first.sportler.at(i).ID, QLatin1Char(char('A' + i)));
    // Temporary IDs of the file: Anna -1 .. Fina -6.
    const auto temporary = [](const QString& firstLetters) {
        QList<int> ids;
        for (const QChar letter : firstLetters)
            ids << -1 - (letter.unicode() - 'A');
        return ids;
    };
    ACCompetitorData& entry = reader.entries.first();
    entry.setName(name);
    entry.team.setName(name);
    entry.team.regulars = temporary(riders);
    entry.team.substitutes = temporary(substitutes);
    if (held.contains(QStringLiteral("e-mail alike")))
        entry.team.Email = QStringLiteral("Info@Alpha.de");
    for (const QString& best : {QStringLiteral("newer best"), QStringLiteral("older best")}) {
        if (held.contains(best)) {
            entry.team.Best = 4600;
            entry.team.BestDatum = best.startsWith(QLatin1String("newer")) ? QDate(2024, 3, 2) : QDate(2022, 3, 2);
            entry.team.BestOrt = QStringLiteral("Kassel");
        }
    }

    MeldeImportEngine engine;
    PromptRecorder recorder;
    recorder.queueAnswer(answer);
    QVERIFY(engine.importMeldung(&reader, files->db, files->rules, true, false, true));

    const QString stored = QStringLiteral("RV Alpha 1");
    const auto lineUp = [](const QString& letters) {
        static const QStringList firstNames = {"Anna", "Berta", "Carla", "Dora", "Ella", "Fina"};
        const QStringList lists = letters.split(QLatin1Char('|'));
        QStringList lines;
        for (const QString& list : lists) {
            QStringList names;
            for (int i = 0; i < list.size(); ++i) {
                const bool marked = list.at(i) == QLatin1Char('[');
                const QChar letter = marked ? list.at(++i) : list.at(i);
                const QString person = QStringLiteral("\u2068%1 Berger\u2069").arg(firstNames.at(letter.unicode() - 'A'));
                names << (marked ? QStringLiteral("<b>%1</b>").arg(person) : person);
                if (marked)
                    ++i;
            }
            lines << (names.isEmpty() ? QStringLiteral("keine") : names.join(QStringLiteral(", ")));
        }
        return QStringLiteral("Sportler: %1<br>Ersatzsportler: %2").arg(lines.at(0), lines.at(1));
    };
    const QStringList asked = promptTexts(recorder, QStringLiteral("Ähnliche Einträge"));
    QCOMPARE(asked, QStringList{similarTeamQuestionText(name, stored, lineUp(fileLineUp), lineUp(storedLineUp),
                                                        similarTeamYesText(stored),
                                                        similarTeamNoText(no, name, stored, left))});
    QCOMPARE(recorder.prompts.first().defaultButton, int(QMessageBox::No));
    QCOMPARE(promptTexts(recorder, QStringLiteral("Kavo-Qt Importer")).size(), sheetQuestions);

    // The team rows as another connection reads them, and the sheets as the
    // program reads them, each with the place of its team among those rows.
    const QStringList rows = textsElsewhere(files->db->fileName,
                                            "SELECT ID, Name, s0, s1, s2, s3, r1, r2 FROM Teams ORDER BY ID;");
    QList<int> teamIds;
    QStringList teams;
    for (const QString& row : rows) {
        const QStringList fields = row.split(QLatin1Char('|'));
        teamIds << fields.at(0).toInt();
        QString athletes;
        for (int i = 2; i < fields.size(); ++i) {
            if (i == 6)
                athletes += QLatin1Char('|');
            if (fields.at(i).toInt() > 0)
                athletes += letters.value(fields.at(i).toInt());
        }
        teams << fields.at(1) + QLatin1Char('|') + athletes;
    }
    QTEST(teams, "teams");
    JorvDBList<ACCompetitorData> read;
    QVERIFY(files->db->getACCompetitors(read, nullptr, 0));
    QStringList sheets;
    for (const ACCompetitorData& sheet : qAsConst(read)) {
        QString athletes;
        for (int id : sheet.team.regulars)
            athletes += letters.value(id);
        athletes += QLatin1Char('|');
        for (int id : sheet.team.substitutes)
            athletes += letters.value(id);
        sheets << QStringLiteral("%1|%2|%3").arg(sheet.WbName, athletes).arg(teamIds.indexOf(sheet.team.ID) + 1);
    }
    QTEST(sheets, "sheets");
}

void TestMeldeImportEngine::clubWithoutName()
{
    SourceReader reader;
    reader.clubs = {sourceClub(QString()), sourceClub(QStringLiteral("RV Adler"))};
    reader.persons = {sourceAthlete(QStringLiteral("Anna"), QStringLiteral("Berger"), -1),
                      sourceAthlete(QStringLiteral("Berta"), QStringLiteral("Bach"), -2)};
    reader.entries = {sourceSingle(QStringLiteral("Anna"), -1, -1), sourceSingle(QStringLiteral("Berta"), -1, -2)};
    reader.rulesYear = 2022;
    MeldeImportEngine engine;
    engine.keepInvalidSportler = true;
    PromptRecorder recorder;
    QVERIFY(engine.importMeldung(&reader, files->db, files->rules, true, false, true));

    // The person of the nameless club is faulty, its entries have no club.
    QCOMPARE(engine.sportler.at(0).ID, 0);
    QCOMPARE(engine.starter.at(0).Verein, 0);
    QCOMPARE(engine.starter.at(0).team.regulars, QList<int>{0});
    QCOMPARE(engine.starter.at(1).Verein, engine.vereine.at(1).ID);
    QCOMPARE(files->db->count("sportler", "WHERE Verein < 0"), 0);
    QCOMPARE(files->db->count("starter", "WHERE Verein < 0 OR s0 < 0"), 0);
    QCOMPARE(files->db->countStarters(), 1);
}

void TestMeldeImportEngine::refusedEntryLeavesNoTeam_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("shown");   // the start of the message shown
    QTest::newRow("rule check") << "rules" << "Import Error\nWbName='\u2068Anna\u2069'";
    QTest::newRow("veto hook") << "hook" << "Der Starter <b>\u2068Anna\u2069</b> wurde nicht importiert.";
    QTest::newRow("entry not stored") << "entry" << "entry refused";
    QTest::newRow("team not stored") << "team" << "Das Team <b>\u2068Annas Team\u2069</b> kann nicht gespeichert werden:<br>";
}

// Each entry brings a new team (it has a team e-mail); the first entry is
// refused, the second one is stored with its team.
void TestMeldeImportEngine::refusedEntryLeavesNoTeam()
{
    QFETCH(QString, refusal);
    QFETCH(QString, shown);

    SourceReader reader;
    twoSingles(reader);
    reader.entries.first().team.Email = QStringLiteral("anna@example.org");
    reader.entries.first().team.setName(QStringLiteral("Annas Team"));
    reader.entries.last().team.Email = QStringLiteral("berta@example.org");
    reader.entries.last().team.setName(QStringLiteral("Bertas Team"));
    if (refusal == QLatin1String("rules"))
        reader.entries.first().setFigure(0, QStringLiteral("9999z"));
    if (refusal == QLatin1String("entry"))
        QVERIFY(files->db->exec("CREATE TRIGGER refuse BEFORE INSERT ON starter WHEN NEW.s0 = (SELECT MIN(ID) FROM "
                                "sportler) BEGIN SELECT RAISE(ABORT, 'entry refused'); END;"));
    if (refusal == QLatin1String("team"))
        QVERIFY(files->db->exec("CREATE TRIGGER refuse BEFORE INSERT ON Teams WHEN NEW.Name = 'Annas Team' BEGIN "
                                "SELECT RAISE(ABORT, 'team refused'); END;"));
    MeldeImportEngine engine;
    PromptRecorder recorder;
    if (refusal == QLatin1String("hook"))
        connect(files->db, &MeldeListeDB::competitorHook, this, [](ACCompetitorData& entry, bool& ok) {
            ok = entry.WbName != QLatin1String("Anna");
        });
    QSignalSpy teamsChanged(files->db, &MeldeListeDB::signalTeamChanged);
    QVERIFY(engine.importMeldung(&reader, files->db, files->rules, true, false, true));

    QCOMPARE(recorder.prompts.size(), 1);
    QCOMPARE(recorder.prompts.at(0).icon, int(QMessageBox::Critical));
    QVERIFY2(recorder.prompts.at(0).text.startsWith(shown), qPrintable(recorder.prompts.at(0).text));
    if (refusal == QLatin1String("team"))
        QVERIFY(recorder.prompts.at(0).text.contains(QLatin1String("team refused")));
    QCOMPARE(files->rows("Teams").size(), 1);
    QVERIFY(files->rows("Teams").first().contains(QLatin1String("Bertas Team")));
    QCOMPARE(files->db->countStarters(), 1);
    QCOMPARE(engine.starter.at(0).team.ID, 0);
    QCOMPARE(engine.starter.at(0).ID, 0);
    QVERIFY(engine.starter.at(1).team.ID > 0);
    // Only the team that was stored is announced.
    QCOMPARE(spyIds(teamsChanged), QList<int>{engine.starter.at(1).team.ID});
    QVERIFY(engine.report.contains(teamSummary(1, 0, 0)));
    QVERIFY(!files->db->inTransaction());
}

void TestMeldeImportEngine::nulCharacter_data()
{
    QTest::addColumn<QString>("record");   // club, person, team, entry
    QTest::addColumn<QString>("field");    // as the message names it

    QTest::newRow("club name") << "club" << "Name";
    QTest::newRow("club federation") << "club" << "Verband";
    QTest::newRow("club contact e-mail") << "club" << "E-Mail";
    QTest::newRow("first name") << "person" << "Vorname";
    QTest::newRow("last name") << "person" << "Nachname";
    QTest::newRow("place") << "person" << "Ort";
    QTest::newRow("UCI-ID") << "person" << "UCI-ID";
    QTest::newRow("team name") << "team" << "Teamname";
    QTest::newRow("team e-mail") << "team" << "E-Mail";
    QTest::newRow("entry name") << "entry" << "Name des Wertungsbogens";
    QTest::newRow("place of the best result") << "entry" << "Ort der Bestleistung";
}

void TestMeldeImportEngine::nulCharacter()
{
    QFETCH(QString, record);
    QFETCH(QString, field);

    const QString nul = QStringLiteral("Nul") + QChar(0) + QStringLiteral("Zeichen");
    SourceReader reader;
    twoSingles(reader);
    Club& club = reader.clubs.first();
    Athlete& person = reader.persons.first();
    ACCompetitorData& entry = reader.entries.first();
    entry.team.Email = QStringLiteral("anna@example.org");
    const QMap<QString, QString*> texts = {
        {QStringLiteral("club Name"), &club.Name},          {QStringLiteral("club Verband"), &club.Verband},
        {QStringLiteral("club E-Mail"), &club.contact.Email}, {QStringLiteral("person Vorname"), &person.Vorname},
        {QStringLiteral("person Nachname"), &person.Nachname}, {QStringLiteral("person Ort"), &person.Ort},
        {QStringLiteral("person UCI-ID"), &person.uciId.text}, {QStringLiteral("team Teamname"), &entry.team.Name},
        {QStringLiteral("team E-Mail"), &entry.team.Email},  {QStringLiteral("entry Name des Wertungsbogens"), &entry.WbName},
        {QStringLiteral("entry Ort der Bestleistung"), &entry.team.BestOrt},
    };
    QString* text = texts.value(record + QLatin1Char(' ') + field);
    QVERIFY(text);
    text->append(nul);
    const QString message = QStringLiteral("Das Feld „%1“ enthält ein unzulässiges Zeichen.").arg(field);

    MeldeImportEngine engine;
    PromptRecorder recorder;
    const bool ok = engine.importMeldung(&reader, files->db, files->rules, true, false, true);
    for (const QString& row : importedRows(*files))
        QVERIFY2(!row.contains(QLatin1String("Nul")), qPrintable(row));
    if (record == QLatin1String("club") || record == QLatin1String("person")) {
        // The address part ends: the dialog shows the error text.
        QVERIFY(!ok);
        QVERIFY2(engine.errorText.contains(message), qPrintable(engine.errorText));
        QVERIFY(recorder.prompts.isEmpty());
        QCOMPARE(files->db->countStarters(), 0);
        if (record == QLatin1String("club"))
            QCOMPARE(files->db->count("vereine"), 0);
        else
            QCOMPARE(files->db->count("sportler", "WHERE Vorname = 'Anna'"), 0);
        return;
    }
    // The entry is refused with the message; the other one is stored.
    QVERIFY(ok);
    QCOMPARE(recorder.prompts.size(), 1);
    QVERIFY2(recorder.prompts.at(0).text.contains(message), qPrintable(recorder.prompts.at(0).text));
    QCOMPARE(files->db->countStarters(), 1);
    QCOMPARE(files->db->count("Teams"), 0);
}

// The import runs its store statements with bound values: what it stores
// is what the same statements store with every value written in as its
// literal (as the trace writes them), type and bytes alike, whatever the
// texts hold.
void TestMeldeImportEngine::storedAsTheirLiterals()
{
    SourceReader reader;
    Club club = sourceClub(QStringLiteral("RV 'Adler' \"Nord\"; Süd & \\ West"));
    club.Nummer = QStringLiteral("0042");
    club.Verband = QStringLiteral("12");
    club.contact.setPLZ(QStringLiteral("01234"));
    club.contact.setTel(QStringLiteral("-5"));
    club.logo.png = QByteArray("not a picture, stored as given");
    Club numbers = sourceClub(QStringLiteral("1234"));
    numbers.Nummer = QStringLiteral("1e3");
    reader.clubs = {club, numbers};
    Athlete anna = sourceAthlete(QStringLiteral("O'Brien"), QStringLiteral("Müller 😀"), -1);
    anna.setPLZ(QStringLiteral("007"));
    anna.setOrt(QStringLiteral("12.50"));
    anna.setEmail(QStringLiteral("a&b;c@example.org"));
    Athlete berta = sourceAthlete(QStringLiteral("1e3"), QStringLiteral("0x1F"), -2);
    berta.setStr(QStringLiteral(" 12 "));
    Athlete carla = sourceAthlete(QStringLiteral("Carla"), QStringLiteral("-7"), -2);
    reader.persons = {anna, berta, carla};
    ACCompetitorData withTeam = sourceSingle(QStringLiteral("Anna's \"Kür\""), -1, -1);
    withTeam.team.Email = QStringLiteral("anna@example.org");
    withTeam.team.BestDatum = QDate(2021, 6, 1);
    withTeam.team.Best = 6000;
    withTeam.team.BestOrt = QStringLiteral("Köln; \"Halle\"");
    ACCompetitorData plain = sourceSingle(QStringLiteral("123"), -2, -2);
    ACCompetitorData third = sourceSingle(QStringLiteral("'"), -2, -3);
    third.team.Email = QStringLiteral("0815");
    reader.entries = {withTeam, plain, third};
    reader.rulesYear = 2022;

    MeldeImportEngine engine;
    PromptRecorder recorder;
    QStringList statements;
    {
        SqlTrace trace(files->db);
        QVERIFY(engine.importMeldung(&reader, files->db, files->rules, true, false, true));
        statements = trace.statements;
    }
    QCOMPARE(engine.importedIds.size(), 3);
    QCOMPARE(files->db->count("Teams"), 2);
    QCOMPARE(statements.filter(QStringLiteral("UPDATE Teams SET BestDatum = 1622548800, BestOrt = 'Köln, ''Halle''', "
                                              "Best = 6000 WHERE ID = 1;"))
                 .size(),
             1);

    MeldeListeDB literal;
    QVERIFY(literal.open(tempFilePath(QStringLiteral("literal.ldb")), false));
    for (const QString& statement : qAsConst(statements))
        QVERIFY2(literal.exec(statement), qPrintable(statement + QStringLiteral(": ") + literal.lastError));
    const QStringList stored = storedValues(*files->db);
    QCOMPARE(stored.size(), 4 + 2 + 3 + 2 + 3);
    QCOMPARE(stored, storedValues(literal));
}

// Clubs and athletes whose name keys hold nothing imported with an entry
// each into stored ones, quietly and with the questions: each ends in the
// record meant without a question, and its entry is filed under the club
// and the athlete meant.
void TestMeldeImportEngine::namesWithoutLetters_data()
{
    namesWithoutLettersRows();
}

void TestMeldeImportEngine::namesWithoutLetters()
{
    SourceReader reader;
    const NamesWithoutLetters row(files->db, reader);
    QCOMPARE(row.storedIds.size(), row.stored.size());
    const bool clubs = row.clubs;
    const QStringList& imported = row.imported;
    for (int i = 0; i < reader.persons.size(); ++i)
        reader.entries << sourceSingle(QStringLiteral("Kür %1").arg(i), reader.persons.at(i).Verein, -(i + 1));
    reader.rulesYear = 2022;

    MeldeImportEngine engine;
    PromptRecorder recorder;
    QVERIFY2(engine.importMeldung(&reader, files->db, files->rules, true, false, row.quiet), qPrintable(engine.errorText));
    // Asked, the import shows its summary, and nothing else.
    QCOMPARE(promptTitles(recorder), row.quiet ? QStringList() : QStringList{QStringLiteral("Kavo - Qt")});
    QCOMPARE(engine.importedIds.size(), imported.size());
    JorvDBList<ACCompetitorData> entries;
    QVERIFY(files->db->getACCompetitors(entries, nullptr, 5));
    QCOMPARE(entries.size(), imported.size());
    for (int i = 0; i < imported.size(); ++i) {
        const int id = clubs ? engine.vereine.at(i).ID : engine.sportler.at(i).ID;
        QVERIFY2(row.endedAsMeant(i, id), qPrintable(imported.at(i)));
        QCOMPARE(entries.at(i).ID, engine.importedIds.at(i));
        QCOMPARE(entries.at(i).getClubId(), clubs ? id : engine.vereine.at(0).ID);
        QCOMPARE(entries.at(i).team.regulars, QList<int>{engine.sportler.at(i).ID});
    }
    const int added = int(row.meant.count(-1));
    QCOMPARE(files->db->count(clubs ? "vereine" : "sportler"), row.stored.size() + added);
}

// Each file shape imported into a filled entries file twice: quietly, and
// with the questions, every one answered No. The questions are those the
// shape makes, in its order; a name without letters is similar to nothing;
// the import with questions costs a few times the quiet one at most (in
// the processor time of the thread), whatever the file and the stored
// records hold.
void TestMeldeImportEngine::questionsCostWhatTheyHold_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("stored");  // -1: as many as n
    QTest::addColumn<int>("length");  // of the stored names; 0: the shape's
    // The sanitizers look for memory faults in the same code whatever the
    // number of names, and their build leaves the cost alone: it imports a
    // tenth of each file and store, with the same kinds of names and
    // questions; the normal build the whole, its cost measured.
    const int share = sanitizedBuild ? 10 : 1;
    const int n = 2000 / share;
    const int longName = 4000000 / share;
    QTest::addRow("club name without letters, %d stored clubs", n) << "empty-club-key" << n << -1 << 0;
    QTest::addRow("athlete names without letters, %d stored athletes", n) << "empty-athlete-keys" << n << -1 << 0;
    QTest::addRow("club name of %d characters", longName) << "long-club-name" << longName << -1 << 0;
    QTest::addRow("athlete name of %d characters", longName) << "long-athlete-name" << longName << -1 << 0;
    QTest::addRow("%d new clubs against %d stored", n, n) << "many-new-clubs" << n << -1 << 0;
    QTest::addRow("%d new athletes into a club of %d", n, n) << "many-new-athletes" << n << -1 << 0;
    QTest::addRow("%d club names sharing a prefix near the bound", n) << "shared-prefix" << n << -1 << 0;
    QTest::addRow("%d last names sharing a prefix near the bound", n) << "shared-prefix-athletes" << n << -1 << 0;
    QTest::addRow("%d clubs of a, b, c against %d holding their groups, shorter", n, n)
        << "group-clubs" << n << -1 << 0;
    QTest::addRow("%d clubs of a, b, c against %d holding their groups, longer", n, n)
        << "group-clubs" << n << -1 << 256;
    QTest::addRow("%d athletes of a, b, c into %d holding their groups, shorter", n, n)
        << "group-athletes" << n << -1 << 0;
    QTest::addRow("%d athletes of a, b, c into %d holding their groups, longer", n, n)
        << "group-athletes" << n << -1 << 256;
    QTest::addRow("one athlete into a club of %d of long names", 20000 / share)
        << "club-of-long-names" << 1 << 20000 / share << 0;
}

void TestMeldeImportEngine::questionsCostWhatTheyHold()
{
    QFETCH(QString, shape);
    QFETCH(int, n);
    QFETCH(int, stored);
    QFETCH(int, length);
    const Hostile::QuestionCase shaped = Hostile::questionCase(shape, n, stored, length);
    const QString path = tempFilePath(QStringLiteral("questions.xml"));
    QVERIFY(writeTestFile(path, shaped.file));
    QStringList expected;
    for (const QStringList& asked : shaped.clubQuestions)
        expected << similarQuestion(QStringLiteral("Verein"), asked.at(0), asked.at(1));
    for (const QStringList& asked : shaped.athleteQuestions)
        expected << similarQuestion(QStringLiteral("Sportler"), personName(asked.at(0), asked.at(1)),
                                    personName(asked.at(2), asked.at(3)));

    qint64 cost[2] = {0, 0};
    for (const bool quiet : {true, false}) {
        ImportFiles target;
        QVERIFY(target.ok());
        QVERIFY(storeAddresses(target.db, shaped.storedClubs, shaped.storedAthletes));
        const int storedClubs = target.rows("vereine").size();
        const int storedAthletes = target.rows("sportler").size();
        PromptRecorder recorder;
        const DebugLog log;
        XmlImport reader(path);
        MeldeImportEngine engine;
        const qint64 before = threadProcessorMs();
        bool imported = false;
        {
            const MemoryLimit limit(300);
            imported = engine.importMeldung(&reader, target.db, target.rules, true, false, quiet);
        }
        cost[quiet] = threadProcessorMs() - before;
        if (shaped.clubsAfter < 0) {
            QVERIFY(!imported);
            QVERIFY2(engine.errorText.contains(QStringLiteral("Zeichen; ein Name hat höchstens 256 Zeichen.")),
                     qPrintable(engine.errorText.left(300)));
            QCOMPARE(target.rows("vereine").size(), storedClubs);
            QCOMPARE(target.rows("sportler").size(), storedAthletes);
            QCOMPARE(target.rows("starter").size(), 0);
        } else {
            QVERIFY2(imported, qPrintable(engine.errorText));
            QCOMPARE(target.rows("vereine").size(), shaped.clubsAfter);
            QCOMPARE(target.rows("sportler").size(), shaped.athletesAfter);
            QCOMPARE(engine.importedIds.size(), shaped.file.count("<Starter>"));
        }
        const QStringList asked = promptTexts(recorder, QStringLiteral("Ähnliche Einträge"));
        if (quiet)
            QVERIFY(asked.isEmpty());
        else
            QCOMPARE(asked, expected);
    }
    // The sanitizers slow the many small allocations of the questions'
    // index far more than the store that the quiet import mostly spends its
    // time in: their build checks what is asked and stored, the normal build
    // the cost as well.
    if (costDecides)
        QVERIFY2(cost[false] <= 3 * cost[true] + 500,
                 qPrintable(QStringLiteral("%1 ms with questions, %2 ms quiet").arg(cost[false]).arg(cost[true])));
}

// A club or athlete name past the bound of one name, through each reader of
// files from outside: the reader's run fails with the message naming the
// record and lists nothing; the import stores nothing and asks nothing.
void TestMeldeImportEngine::namePastTheBound_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("club");  // else the athlete's name
    QTest::addColumn<int>("length");
    for (const char* format : {"entries", "compressed", "registration", "workbook"}) {
        QTest::addRow("%s, club of 257 characters", format) << format << true << 257;
        QTest::addRow("%s, athlete of 100000 characters", format) << format << false << 100000;
    }
    QTest::newRow("entries, club of 256 characters") << "entries" << true << 256;
    QTest::newRow("entries, athlete of 256 characters") << "entries" << false << 256;
}

void TestMeldeImportEngine::namePastTheBound()
{
    QFETCH(QString, format);
    QFETCH(bool, club);
    QFETCH(int, length);
    const QString name = QStringLiteral("Ü") + QString(length - 1, QLatin1Char('X'));
    const QString clubName = club ? name : QStringLiteral("RV Adler");
    const QString last = club ? QStringLiteral("Berger") : name;
    std::unique_ptr<MeldeImporter> reader;
    QString path;
    if (format == QLatin1String("workbook")) {
        path = entryWorkbook(clubName, QStringLiteral("Anna"), last);
        reader = std::make_unique<CahkImport>(path);
    } else if (format == QLatin1String("registration")) {
        path = tempFilePath(QStringLiteral("registration.xml"));
        QVERIFY(writeTestFile(path, registration(clubName.toUtf8(), "Anna", last.toUtf8())));
        reader = std::make_unique<KurasXmlImport>(path);
    } else {
        const QByteArray file = Hostile::questionCase(QStringLiteral("empty-club-key"), 0).file;
        QByteArray xml = file;
        xml.replace("1. 2. 0", clubName.toUtf8()).replace("<Nachname>Berger", "<Nachname>" + last.toUtf8());
        const bool compressed = format == QLatin1String("compressed");
        path = tempFilePath(compressed ? QStringLiteral("entries.xqz") : QStringLiteral("entries.xml"));
        QVERIFY(writeTestFile(path, compressed ? qCompress(xml) : xml));
        reader = std::make_unique<XmlImport>(path);
    }
    QVERIFY(!path.isEmpty());
    PromptRecorder recorder;
    const bool past = length > AddressImport::maxNameLength;
    const QString refusal =
        (club ? nameRefusal(QStringLiteral("Der Verein"), name, length)
              : nameRefusal(QStringLiteral("Der Sportler"), QStringLiteral("Anna ") + name, length))
        + QStringLiteral("<br>Die Datei <b>%1</b> wird nicht importiert.").arg(QDir::toNativeSeparators(path));
    QCOMPARE(reader->import(), !past);
    if (!past) {
        QCOMPARE(reader->starter.size(), 1);
        return;
    }
    QCOMPARE(reader->errorText, refusal);
    QVERIFY(reader->vereine.isEmpty() && reader->sportler.isEmpty() && reader->starter.isEmpty());

    MeldeImportEngine engine;
    QVERIFY(!engine.importMeldung(reader.get(), files->db, files->rules, true, false, false));
    QCOMPARE(engine.errorText, refusal);
    QCOMPARE(files->rows("vereine").size() + files->rows("sportler").size() + files->rows("starter").size(), 0);
    QVERIFY2(recorder.prompts.isEmpty(), qPrintable(promptTitles(recorder).join(QLatin1Char(' '))));
}

JORV_TEST_MAIN(TestMeldeImportEngine)

} // namespace tst_meldeimportengine
#include "tst_meldeimportengine.moc"
