// The import dialog: the file dialog through the dialog runner, the reader
// of each type, the summary and the failure boxes through the prompt seam,
// the remembered folder, the editor hooks with and without an MDI area, the
// program's editors of an import (the person and score-sheet editors built
// once for its records), the stored persons of each club held only while
// the import needs them, and the list import of names split at blanks.
#include "core/jorvprops.h"
#include "documents/excelwriter.h"
#include "editors/acsheetedit.h"
#include "editors/sportleredit.h"
#include "editors/vereinedit.h"
#include "frame/acsheetlisting.h"
#include "frame/jorvdbselector.h"
#include "frame/dateidialog.h"
#include "frame/importformat.h"
#include "frame/jorvdateedit.h"
#include "hostilefiles.h"
#include "import/addressimportengine.h"
#include "import/meldeimportdialog.h"
#include "import/xmlexporter.h"
#include "entriesfixture.h"
#include "importfixture.h"
#include "lockholder.h"
#include "model/meldelistedb.h"
#include "model/storedaddresses.h"
#include "rulesfixture.h"
#include "sqltrace.h"
#include "core/reglementdb.h"
#include "sheets/accompetitorsheet.h"
#include "sheets/acstartresultlist.h"
#include "testsupport.h"
#include "textorder.h"
#include "xmlfixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDomDocument>
#include <QLabel>
#include <QTreeWidget>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QUrl>
#include <QtTest>
#include "testmain.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace tst_meldeimportdialog {

namespace {

using Cells = QMap<QPair<int, int>, QVariant>;

// An entry workbook with one single of "RV Adler" that the fixture rules
// accept (marker: the rules year).
QString writeWorkbook(const QString& name, const QString& club = QStringLiteral("RV Adler"),
                      const QVariant& marker = 2022)
{
    const QString path = tempFilePath(name);
    std::unique_ptr<ExcelWriter> writer = ExcelWriter::create(path);
    writer->addSheet(QStringLiteral("figure"));
    writer->write(0, 0, marker);
    writer->addSheet(QStringLiteral("E1"));
    Cells c;
    c[{1, 6}] = QStringLiteral("Women Elite");
    c[{3, 6}] = QStringLiteral("GER");
    if (!club.isEmpty())
        c[{4, 6}] = club;
    c[{5, 6}] = QStringLiteral("Pokal <&>");
    c[{6, 6}] = QStringLiteral("2024-05-01");
    c[{7, 6}] = QStringLiteral("Veranstalter");
    c[{2, 0}] = QStringLiteral("10012345678");
    c[{2, 2}] = QStringLiteral("BERGER Anna");
    c[{2, 4}] = QStringLiteral("01.03.1990");
    c[{9, 0}] = QStringLiteral("Seq.");
    for (int i = 0; i < 30; ++i)
        c[{12 + i, 0}] = i + 1;
    c[{12, 1}] = QStringLiteral("1001a");
    c[{13, 1}] = QStringLiteral("1002b");
    for (auto it = c.constBegin(); it != c.constEnd(); ++it)
        writer->write(it.key().first, it.key().second, it.value());
    return writer->save(path) ? path : QString();
}

// Chooses the file in the file dialog and accepts it.
PromptRecorder::DialogAction choose(const QString& path)
{
    return [path](QDialog& dialog) {
        auto* files = qobject_cast<DateiDialog*>(&dialog);
        if (!files)
            return int(QDialog::Rejected);
        if (!path.isEmpty())
            files->setFilename(path);
        return int(QDialog::Accepted);
    };
}

int count(ImportFiles& files, const char* table)
{
    return files.rows(table).size();
}

QStringList texts(const PromptRecorder& recorder)
{
    QStringList out;
    for (const UserPrompt& prompt : recorder.prompts)
        out << prompt.text;
    return out;
}

// An editor of an imported club that saves it when its run is accepted.
class ClubEditorStub : public QDialog
{
public:
    ClubEditorStub(AddressDB* db, Club* club) : db(db), club(club) {}
    void done(int result) override
    {
        if (result == Accepted)
            club->ID = db->insertVerein(*club);
        QDialog::done(result);
    }
    AddressDB* db;
    Club* club;
};

// ---- entries files written here, and another program on the same file ----

// An entries file of the starters, made for the fixture rules (their rules
// date).
QByteArray entriesFile(const QByteArray& starters)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Meldung><Version>20030602</Version>"
           "<Software><Reglement>15.03.2022</Reglement></Software><Startpositionen>"
           + starters + "</Startpositionen></Meldung>\n";
}

// The person elements of an athlete born 1 March 1990, a woman of GER with a
// valid UCI-ID.
const QByteArray fullAthlete = "<Lizenznummer>10012345678</Lizenznummer><Nation>GER</Nation>"
                               "<Jahrgang>1990</Jahrgang><Geb Tag=\"1\" Monat=\"3\"/><Geschlecht>w</Geschlecht>";

// A starter of one athlete of the club with two exercises the fixture rules
// know; head: the gender and age class part of its Kopfdaten.
QByteArray starter(const QByteArray& club, const QByteArray& first, const QByteArray& last,
                   const QByteArray& athlete = fullAthlete,
                   const QByteArray& head = "<AK>E</AK><Geschlecht>w</Geschlecht>")
{
    return "<Starter><Kopfdaten>" + head + "<WBName>" + first + " " + last + "</WBName><Verein>" + club
           + "</Verein><Sportler><Vorname>" + first + "</Vorname><Nachname>" + last + "</Nachname>" + athlete
           + "</Sportler></Kopfdaten><Wertungsbogen><Uebung><LaufendeNummer>1</LaufendeNummer>"
             "<Uebungsnummer>1001a</Uebungsnummer></Uebung><Uebung><LaufendeNummer>2</LaufendeNummer>"
             "<Uebungsnummer>1002b</Uebungsnummer></Uebung><Aufgestellt>7,50</Aufgestellt></Wertungsbogen>"
             "</Starter>";
}

// Runs the statements on the file through a connection of its own, as
// another program of the suite does.
bool execElsewhere(const QString& path, const QByteArray& statements)
{
    return otherConnectionRuns(path, statements.constData());
}

// The rows of the table as another connection reads them, in ID order,
// each as its values joined by "|".
QStringList rowsElsewhere(const QString& path, const char* table)
{
    return textsElsewhere(path, QByteArray("SELECT * FROM ") + table + " ORDER BY ID;");
}

// The entries of the file, as a second connection reads them back: the
// name of each with the names of its athlete, in the order stored.
QStringList entriesElsewhere(const QString& path)
{
    return textsElsewhere(path, "SELECT IFNULL(starter.WbName, '') || ': ' || IFNULL(sportler.Vorname, '') || ' ' || "
                                "IFNULL(sportler.Nachname, '') FROM starter LEFT JOIN sportler ON sportler.ID = "
                                "starter.s0 ORDER BY starter.ID;");
}

// The team number the entry of that ID holds in its row, as another
// connection reads it; -1 when there is no such entry.
int teamNumberElsewhere(const QString& path, int entry)
{
    return intsElsewhere(path, "SELECT teamID FROM starter WHERE ID = " + QByteArray::number(entry) + ';')
        .value(0, -1);
}

// The numbers of the teams no entry of the file names, as another
// connection reads them.
QList<int> teamsOfNoEntryElsewhere(const QString& path)
{
    return intsElsewhere(path, "SELECT ID FROM Teams WHERE ID NOT IN (SELECT teamID FROM starter WHERE teamID IS NOT "
                               "NULL) ORDER BY ID;");
}

// The birth date of the person of that ID as another connection reads its
// row (Jahrgang in seconds at noon); null when there is none.
QDate birthDateElsewhere(const QString& path, int id)
{
    for (const QString& row : rowsElsewhere(path, "sportler")) {
        const QStringList values = row.split(QLatin1Char('|'));
        if (values.value(1).toInt() == id)
            return secondsToDate(values.value(2).toLongLong());
    }
    return QDate();
}

// Lukas Zimmermann of "RV Adler", a man born 12 May 1994 with a valid UCI-ID,
// stored with his club; his ID.
int storeLukas(MeldeListeDB* db)
{
    Club adler = sourceClub(QStringLiteral("RV Adler"));
    if (db->insertVerein(adler) <= 0)
        return 0;
    Athlete lukas = sourceAthlete(QStringLiteral("Lukas"), QStringLiteral("Zimmermann"), adler.ID);
    lukas.gender = 1;
    lukas.birthDate = QDate(1994, 5, 12);
    return db->insertSportler(lukas) > 0 ? lukas.ID : 0;
}

// Lukas's entry of the sheet's two exercises stored under name and without
// a team: under another name than the file's, an import of his entry asks
// whether to import it as well; under the file's, it finds the stored one.
// Whether it was stored.
bool storeEarlierEntryOfLukas(MeldeListeDB* db, int lukas, const QString& name = QStringLiteral("L. Zimmermann"))
{
    ACCompetitorData earlier;
    earlier.team.discipline = 1;
    earlier.team.ageClass = 7;
    earlier.team.gender = 1;
    earlier.team.regulars = {lukas};
    earlier.Verein = 1;
    earlier.setName(name);
    earlier.setFigure(0, QStringLiteral("1001a"));
    earlier.setFigure(1, QStringLiteral("1002b"));
    return db->insertStarter(earlier) > 0;
}

// A starter of a man of "RV Adler" (licence and nation as stored); born:
// his birth date elements; exercises: the two of the sheet.
QByteArray manOfAdler(const QByteArray& first, const QByteArray& last, const QByteArray& born,
                      const QByteArray& exercises = "1001a 1002b")
{
    QByteArray xml = starter("RV Adler", first, last,
                             "<Lizenznummer>10012345678</Lizenznummer><Nation>GER</Nation>" + born
                                 + "<Geschlecht>m</Geschlecht>",
                             "<AK>E</AK><Geschlecht>m</Geschlecht>");
    const QList<QByteArray> codes = exercises.split(' ');
    return xml.replace("1001a", codes.value(0)).replace("1002b", codes.value(1));
}

// The names of the persons of the file, as another connection reads them,
// in ID order.
QStringList personsElsewhere(const QString& path)
{
    return textsElsewhere(path, "SELECT Vorname || ' ' || Nachname FROM sportler ORDER BY ID;");
}

// An import dialog (without editors for the records it may store as they
// are) whose person without birth date opens the program's person editor;
// with readFirst, another program begins to read the file (its shared
// lock refuses every commit) just before that editor opens.
class ReadAroundTheEditor : public MeldeImportDialog
{
public:
    ReadAroundTheEditor() : MeldeImportDialog(false) {}
    bool readFirst = false;
    std::function<void()> readNow;
    void invalidSportler(AddressDB* db, Athlete* person) override
    {
        if (readFirst)
            readNow();
        MeldeImportDialog::invalidSportler(db, person);
    }
};

// While it lives, the program's own editors are the import's.
class RealEditors
{
public:
    RealEditors()
    {
        clubs = setImportedClubEditor(
            [](AddressDB* db, Club* club, StoredSearch<Club>* stored, const RecordAnswers* answers) -> QDialog* {
                return VereinEdit::openImported(db, club, stored, answers);
            });
        setImportedPersonEditor([](AddressDB* db, Athlete* person, StoredSearch<Athlete>* stored, QDialog* reused,
                                   const RecordAnswers* answers) {
            return SportlerEdit::openImported(db, person, stored, qobject_cast<SportlerEdit*>(reused), answers);
        });
    }
    ~RealEditors()
    {
        setImportedClubEditor(clubs);
        setImportedPersonEditor(nullptr);
    }

private:
    ImportedClubEditor clubs;
};

// Saves the editor as the user's Save does: accepted when it saved.
int saveEditor(QDialog& editor)
{
    auto* record = qobject_cast<JorvDialog*>(&editor);
    return int(record && record->save() ? QDialog::Accepted : QDialog::Rejected);
}

// While it lives, the boxes of that title get that button, the others
// their queued or default answer; all are recorded.
class AnswerByTitle
{
public:
    // asked: runs before each box of those titles is answered.
    AnswerByTitle(const QMap<QString, int>& buttons, std::function<void()> asked = {})
    {
        recorded = setUserPromptHandler([this, buttons, asked](const UserPrompt& prompt) {
            UserAnswer answer = recorded(prompt);
            if (buttons.contains(prompt.title)) {
                if (asked)
                    asked();
                answer.button = buttons.value(prompt.title);
            }
            return answer;
        });
    }
    ~AnswerByTitle() { setUserPromptHandler(recorded); }

private:
    UserPromptHandler recorded;
};

// What an import of addresses did to a file and asked: the prompts (title
// and text) and editors in their order, the persons and clubs as a read
// gives them, the rows the import read of the persons.
struct ImportOutcome
{
    bool ok = false;
    QStringList prompts;
    QStringList editors;
    QStringList persons;
    QStringList clubs;
    int personRowsRead = 0;
};

// The persons of the file as a read of every person gives them, each with
// its ID (or without, sorted: for files whose new persons were stored in
// another order).
QStringList readPersons(MeldeListeDB* db, bool withIds)
{
    JorvDBList<Athlete> all;
    QStringList out;
    if (!Athlete::getAthletes(db, all, nullptr, 0, 0))
        return {QStringLiteral("unreadable")};
    for (Athlete& person : all) {
        if (!withIds)
            person.ID = 0;
        out << person.sqlInsertUpdate();
    }
    if (!withIds)
        out.sort();
    return out;
}

// The import of the reader's clubs and persons into db: through the
// import dialog with the program's club and person editors, each saved as
// it opens, or quietly by the engine alone; past bound persons kept (0:
// the engine's own bound).
ImportOutcome importAddressesInto(MeldeListeDB* db, SourceReader& reader, bool editors, int bound = 0)
{
    ImportOutcome outcome;
    PromptRecorder recorder;
    for (int i = 0; i < reader.clubs.size() + reader.persons.size(); ++i)
        recorder.queueDialog(saveEditor);
    {
        const RealEditors real;
        SqlTrace trace(db);
        if (editors) {
            MeldeImportDialog dialog(true);
            if (bound > 0)
                dialog.keptPersonsBound = bound;
            outcome.ok = dialog.importAddresses(&reader, db, false);
        } else {
            AddressImportEngine engine;
            if (bound > 0)
                engine.keptPersonsBound = bound;
            outcome.ok = engine.importAddresses(&reader, db, true);
        }
        outcome.personRowsRead = trace.rowsRead(QStringLiteral("sportler"));
    }
    for (const UserPrompt& prompt : qAsConst(recorder.prompts))
        outcome.prompts << prompt.title + QLatin1Char(' ') + prompt.text;
    for (const RecordedDialog& dialog : qAsConst(recorder.dialogs))
        outcome.editors << dialog.className + QLatin1Char(' ') + dialog.title;
    outcome.persons = readPersons(db, true);
    QueryResult clubs;
    if (db->query(QStringLiteral("SELECT * FROM vereine ORDER BY ID;"), clubs)) {
        for (const QStringList& row : qAsConst(clubs.rows))
            outcome.clubs << row.join(QLatin1Char('|'));
    }
    return outcome;
}

// ---- a club's teams of four and what every reader makes of their sheets ----

// The persons of the team tests, each of its club (stored with it), by
// first name; surname "Rad" for all.
using ClubTeams = PersonsByName;

// Stores the persons (first name, club) and their clubs; false when the
// file refused one.
bool storeClubTeams(MeldeListeDB* db, const QList<QPair<QString, QString>>& members, ClubTeams& out)
{
    QMap<QString, int> clubs;
    for (const auto& member : members) {
        if (!clubs.contains(member.second)) {
            Club club = sourceClub(member.second);
            if (db->insertVerein(club) <= 0)
                return false;
            clubs.insert(member.second, club.ID);
        }
        Athlete person = sourceAthlete(member.first, QStringLiteral("Rad"), clubs.value(member.second));
        if (db->insertSportler(person) <= 0)
            return false;
        out.ids.insert(member.first, person.ID);
        out.clubOf.insert(member.first, member.second);
    }
    return true;
}

// Teams of four with exercises of their own in the rules, start
// communities allowed.
bool rulesForTeamsOfFour(ReglementDB* rules)
{
    return addTeamsOfFour(rules->fileName) && JorvProps::setStartgemeinschaft(4, true);
}

// A sheet of a team of four as a club's entries file gives it: named
// "Vierer S" (sheet and team), the regulars and substitutes each with its
// club, the exercises 4001a and 4002a.
QByteArray teamSheetXml(const ClubTeams& persons, const QStringList& regulars, const QStringList& substitutes)
{
    QByteArray athletes;
    for (const QStringList* list : {&regulars, &substitutes}) {
        const QByteArray tag = list == &regulars ? "Sportler" : "Substitute";
        for (const QString& member : *list)
            athletes += "<" + tag + "><Vorname>" + member.toUtf8() + "</Vorname><Nachname>Rad</Nachname>"
                        + fullAthlete + "<Verein>" + persons.clubOf.value(member).toUtf8() + "</Verein></" + tag
                        + ">";
    }
    return "<Starter><Kopfdaten><AK>E</AK><Geschlecht>w</Geschlecht><TeamName>Vierer S</TeamName>"
           "<WBName>Vierer S</WBName><Verein>RV Alpha</Verein>"
           + athletes
           + "</Kopfdaten><Wertungsbogen><Uebung><LaufendeNummer>1</LaufendeNummer>"
             "<Uebungsnummer>4001a</Uebungsnummer></Uebung><Uebung><LaufendeNummer>2"
             "</LaufendeNummer><Uebungsnummer>4002a</Uebungsnummer></Uebung><Aufgestellt>5,00"
             "</Aufgestellt></Wertungsbogen></Starter>";
}

// A stored sheet of a team of four of those riders, exercises and name,
// naming the team; its ID (0 when refused).
int storeTeamSheet(MeldeListeDB* db, const QList<int>& riders, int team, const QString& name,
                   const QStringList& exercises = {QStringLiteral("4001a"), QStringLiteral("4002a")})
{
    ACCompetitorData sheet;
    sheet.Verein = -1;
    for (int i = 0; i < exercises.size(); ++i)
        sheet.setFigure(i, exercises.at(i));
    sheet.team.regulars = riders;
    sheet.team.ID = team;
    sheet.setGender(2);
    sheet.setAgeClass(7);
    sheet.setName(name);
    return db->insertStarter(sheet) > 0 ? sheet.ID : 0;
}

// The IDs joined with ",", in their order or ascending.
QString idsText(QList<int> ids, bool sorted)
{
    if (sorted)
        std::sort(ids.begin(), ids.end());
    QStringList out;
    for (int id : ids)
        out << QString::number(id);
    return out.join(QLatin1Char(','));
}

// A sheet as the entry read gives it: name, team number and name, riders,
// substitutes (ascending); "unread" when there is none.
QString entryAsRead(MeldeListeDB* db, int id)
{
    ACCompetitorData read;
    if (!db->getACCompetitorById(read, id))
        return QStringLiteral("unread");
    return QStringLiteral("%1 | team %2 %3 | %4 | %5")
        .arg(read.WbName)
        .arg(read.team.ID)
        .arg(read.team.Name, idsText(read.team.regulars, false), idsText(read.team.substitutes, true));
}

// A sheet as the plain read gives it: name, riders and team number.
QString plainAsRead(MeldeListeDB* db, int id)
{
    Starter_t read;
    memset(&read, 0, sizeof(read));
    if (!db->getStarterById(read, id))
        return QStringLiteral("unread");
    QStringList riders;
    for (int rider : read.s) {
        if (rider != 0)
            riders << QString::number(rider);
    }
    return QStringLiteral("%1 | team %2 | %3")
        .arg(QString::fromUtf8(read.WbName))
        .arg(read.teamID)
        .arg(riders.join(QLatin1Char(',')));
}

// What each reader of the office makes of a stored sheet, with the
// program's own connection and with another: the entry read and the plain
// read (both connections), the results list's entry (its clubs and
// riders), the entries window (how many of its rows carry the sheet's
// name), and the score-sheet editor opened on it (its team box, its clubs
// line and its "SG" box).
struct SheetReaders
{
    QString entry;
    QString entryElsewhere;
    QString plain;
    QString plainElsewhere;
    QStringList resultClubs;
    QStringList resultNames;
    int windowRows = 0;
    int teamBoxId = -1;
    QString teamBoxName;
    QString clubsLine;
    bool sgTicked = false;
};

SheetReaders readSheet(MeldeListeDB* db, ReglementDB* rules, int id)
{
    SheetReaders out;
    out.entry = entryAsRead(db, id);
    out.plain = plainAsRead(db, id);
    MeldeListeDB other;
    if (other.open(db->fileName, false)) {
        out.entryElsewhere = entryAsRead(&other, id);
        out.plainElsewhere = plainAsRead(&other, id);
    }
    ACCompetitorData read;
    if (!db->getACCompetitorById(read, id))
        return out;
    const ACStartResult result(read, db, rules, QDate());
    out.resultClubs = result.clubs;
    out.resultNames = result.names;
    ACSheetListing window(nullptr, db, rules, false, false);
    if (auto* tree = window.findChild<QTreeWidget*>()) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            out.windowRows += tree->topLevelItem(i)->text(0) == read.WbName ? 1 : 0;
    }
    ACSheetEdit editor(db, rules, id, false, false);
    if (auto* box = editor.findChild<JorvDBSelector*>(QStringLiteral("team"))) {
        out.teamBoxId = box->currentId();
        out.teamBoxName = box->currentText();
    }
    if (auto* clubs = editor.findChild<QLabel*>(QStringLiteral("clubs")))
        out.clubsLine = clubs->text();
    if (auto* sg = editor.findChild<QCheckBox*>(QStringLiteral("sg")))
        out.sgTicked = sg->isChecked();
    return out;
}

} // namespace

class TestMeldeImportDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void workbookEndToEnd();
    void entriesXmlEndToEnd();
    void federationXmlEndToEnd();
    void summary_data();
    void summary();
    void unreadableFileRefusedAtOnce_data();
    void unreadableFileRefusedAtOnce();
    void entriesOfLettersWithoutDisciplineImported();
    void summaryEscapesAndMailLink();
    void namesKeepTheSummaryInOrder_data();
    void namesKeepTheSummaryInOrder();
    void summaryOfWhateverTheFileHolds_data();
    void summaryOfWhateverTheFileHolds();
    void fileReadOnce();
    void noEndsTheImport();
    void typeWithoutReader();
    void failureWithoutText();
    void cancelledFileDialog();
    void folderOfferedAgain();
    void folderTheStoreRefuses_data();
    void folderTheStoreRefuses();
    void clubEditorInMdiArea();
    void clubEditorWithoutArea();
    void unsavedClubStopsTheImport();
    void sheetEditorMaximised();
    void realEditorsBuiltOnce_data();
    void realEditorsBuiltOnce();
    void clubsLetGo_data();
    void clubsLetGo();
    void oddClubValuesAsWholeNumbers_data();
    void oddClubValuesAsWholeNumbers();
    void orderOfTheFile_data();
    void orderOfTheFile();
    void personOfAnEntryChangedElsewhere_data();
    void personOfAnEntryChangedElsewhere();
    void riderDeletedBeforeLookedUp_data();
    void riderDeletedBeforeLookedUp();
    void storedNameWarnedOnce();
    void missingValuesKeepTheStored_data();
    void missingValuesKeepTheStored();
    void refusedForItsRulesBeforeStoring_data();
    void refusedForItsRulesBeforeStoring();
    void birthDateOfTheFileInItsParts_data();
    void birthDateOfTheFileInItsParts();
    void rulesQuestionDecidesTheSheets_data();
    void rulesQuestionDecidesTheSheets();
    void ownRenameBeforeAnEarlierEntry_data();
    void ownRenameBeforeAnEarlierEntry();
    void teamsStoredThroughTheEditors();
    void questionsAskedOncePerRecord_data();
    void questionsAskedOncePerRecord();
    void clubQuestionAskedOnce_data();
    void clubQuestionAskedOnce();
    void editorSaveWhileTheFileIsUsed_data();
    void editorSaveWhileTheFileIsUsed();
    void teamOfAnEntryDeletedElsewhere_data();
    void teamOfAnEntryDeletedElsewhere();
    void summaryOfWhatReachedTheFile_data();
    void summaryOfWhatReachedTheFile();
    void addressSummaryOfWhatReachedTheFile_data();
    void addressSummaryOfWhatReachedTheFile();
    void teamNumberTakenDuringTheImport_data();
    void teamNumberTakenDuringTheImport();
    void changedLineUpOfAStoredTeam_data();
    void changedLineUpOfAStoredTeam();
    void correctedTeamNamedByAllItsAthletes_data();
    void correctedTeamNamedByAllItsAthletes();
    void startCommunityOfAllItsAthletes_data();
    void startCommunityOfAllItsAthletes();
    void storedStartCommunityGivenOneClubsLineUp_data();
    void storedStartCommunityGivenOneClubsLineUp();
    void correctedSheetStoredUnderAnotherName_data();
    void correctedSheetStoredUnderAnotherName();
    void correctedFileOfAHeldFile_data();
    void correctedFileOfAHeldFile();
    void teamLookUpOfAHeldFile_data();
    void teamLookUpOfAHeldFile();
    void duplicateCheckOfAHeldFile_data();
    void duplicateCheckOfAHeldFile();
    void expandWildcardPath_data();
    void expandWildcardPath();
    void importFiles();

private:
    ImportFiles* files = nullptr;
    ImportedClubEditor previousClubEditor;
};

void TestMeldeImportDialog::init()
{
    files = new ImportFiles;
    QVERIFY(files->ok());
    JorvProps::setDB(files->db);
    previousClubEditor =
        setImportedClubEditor([](AddressDB* db, Club* club, StoredSearch<Club>*, const RecordAnswers*) -> QDialog* {
            return new ClubEditorStub(db, club);
        });
}

void TestMeldeImportDialog::cleanup()
{
    setImportedClubEditor(previousClubEditor);
    JorvProps::setDB(nullptr);
    delete files;
    files = nullptr;
}

void TestMeldeImportDialog::workbookEndToEnd()
{
    const QString path = writeWorkbook("entries.xlsx");
    PromptRecorder recorder;
    recorder.queueDialog(choose(path));
    MeldeImportDialog dialog(false);
    QVERIFY2(dialog.importFile(files->db, files->rules, false, false, false), qPrintable(dialog.errorText));
    QCOMPARE(count(*files, "vereine"), 1);
    QCOMPARE(count(*files, "sportler"), 1);
    QCOMPARE(count(*files, "starter"), 1);
    QCOMPARE(dialog.importedIds.size(), 1);
    QVERIFY(!texts(recorder).join("").contains("MeldungsImport"));
    for (const UserPrompt& prompt : recorder.prompts)
        QVERIFY(prompt.title != QLatin1String("MeldungsImport"));
    QCOMPARE(MeldeImportDialog::getImportPath(), QFileInfo(path).absolutePath());
    QCOMPARE(JorvProps::getString("MELDE_IMPORT_PATH"), QFileInfo(path).absolutePath());
}

void TestMeldeImportDialog::entriesXmlEndToEnd()
{
    XmlSourceFiles source;
    QVERIFY(source.ok());
    const QString path = tempFilePath("export.xml");
    {
        XmlExporter exporter(path, 2, 0, false);
        std::unique_ptr<ACCompetitorSheet> single(source.validSheet(0));
        QVERIFY(exporter.exportSheet(*single));
        QVERIFY(exporter.finish());
    }
    PromptRecorder recorder;
    recorder.queueDialog(choose(path));
    MeldeImportDialog dialog(false);
    QVERIFY2(dialog.importFile(files->db, files->rules, false, false, false), qPrintable(dialog.errorText));
    QCOMPARE(count(*files, "starter"), 1);
    QVERIFY(count(*files, "vereine") >= 1);
}

void TestMeldeImportDialog::federationXmlEndToEnd()
{
    const QString path = tempFilePath("kuras.xml");
    QVERIFY(writeTestFile(
        path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Kunstradmeldung><Hauptversion>17</Hauptversion>"
              "<VereinMeldung>RV Adler</VereinMeldung><Starter><Kopf><Disziplin>1er Kunstradsport Frauen</Disziplin>"
              "<Startername>Anna</Startername></Kopf><Sportler><Vorname>Anna</Vorname><Nachname>Berger</Nachname>"
              "<UCIId>100 1234 5678</UCIId><Gebdat>1990-03-01</Gebdat><Geschlecht>W</Geschlecht><LKZ>GER</LKZ>"
              "</Sportler><Uebungen><Uebung><Reihenfolge>1</Reihenfolge><Nr>1001a</Nr></Uebung></Uebungen>"
              "<Aufgestellt>3,5</Aufgestellt></Starter></Kunstradmeldung>\n"));
    QCOMPARE(detectImportFormat(QFileInfo(path)), int(ImportKurasXml));
    PromptRecorder recorder;
    recorder.queueDialog(choose(path));
    MeldeImportDialog dialog(false);
    QVERIFY2(dialog.importFile(files->db, files->rules, false, false, false), qPrintable(dialog.errorText));
    QCOMPARE(count(*files, "vereine"), 1);
    QCOMPARE(count(*files, "sportler"), 1);
}

void TestMeldeImportDialog::summary_data()
{
    QTest::addColumn<QString>("locale");
    for (const QString& locale : userLocales())
        QTest::newRow(locale.toLatin1().constData()) << locale;
}

void TestMeldeImportDialog::summary()
{
    QFETCH(QString, locale);
    const DefaultLocaleScope language(locale);
    const QString path = writeWorkbook("summary.xlsx");
    PromptRecorder recorder;
    recorder.queueDialog(choose(path));
    recorder.queueAnswer(QMessageBox::No);
    MeldeImportDialog dialog(true);
    QVERIFY(!dialog.importFile(files->db, files->rules, false, false, false));
    QCOMPARE(recorder.prompts.size(), 1);
    const UserPrompt& prompt = recorder.prompts.first();
    QCOMPARE(prompt.title, QString("MeldungsImport"));
    QCOMPARE(prompt.icon, int(QMessageBox::Information));
    QCOMPARE(prompt.buttons, int(QMessageBox::Yes | QMessageBox::No));
    QCOMPARE(prompt.defaultButton, int(QMessageBox::Yes));
    // The competition's date as every date of the office reads.
    QCOMPARE(prompt.text, QString("<html><b>\u2068RV Adler\u2069<br> </b> meldet für:<b> \u2068Pokal &lt;&amp;&gt;\u2069</b><br>am <b>01.05.2024"
                                  "</b>.<br><br>1 Sportler<br>1 Starter<br><br>Wollen Sie die Meldung importieren?"));
    // Nothing cut, no club left out: no details.
    QVERIFY(prompt.detailedText.isEmpty());
    QCOMPARE(count(*files, "vereine"), 0);
}

// A file the reader of its format cannot read is refused at once with the
// reader's reason, in every format: never offered as an import of "???",
// and not read a second time by the import.
void TestMeldeImportDialog::unreadableFileRefusedAtOnce_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("format");
    QTest::addColumn<QStringList>("boxes");  // before the refusal
    QTest::addColumn<QString>("reason");
    QTest::newRow("workbook of an entry without its club")
        << "no club" << int(ImportWorkbook) << QStringList{"<html>invalid/empty sheet '\u2068E1\u2069' ignored!</html>"}
        << "Zuordnung des Vereins fehlgeschlagen.";
    QTest::newRow("a newcomer's workbook") << "columns" << int(ImportWorkbook) << QStringList()
                                           << "'Figure' sheet nicht gefunden - das ist keine CAHK Datei.";
    QTest::newRow("no workbook") << "text" << int(ImportWorkbook) << QStringList()
                                 << "falsches Dateiformat - das ist keine CAHK Datei.";
    QTest::newRow("the federation's file as the suite's")
        << "kuras" << int(ImportKavo) << QStringList()
        << "Die Datei enthält nicht das erwartete Datenformat.<br>Wahrscheinlich handelt es sich um eine "
           "<b>BDR/Kuras XML</b> Meldung.";
    // The entry's name in the reason escaped, and cut as a name past the
    // bound of one name is.
    QTest::newRow("exercise out of place in an entry named with markup")
        << "entry named" << int(ImportKavo) << QStringList()
        << "\u2068&lt;i&gt;Anna &amp; Co&lt;/i&gt;\u2069<br>ungültige Übungsanzahl";
    QTest::newRow("exercise out of place in an entry of a long name")
        << "entry of a long name" << int(ImportKavo) << QStringList()
        << QChar(0x2068) + QString(AddressImport::maxNameLength, QLatin1Char('A')) + QChar(0x2026) + QChar(0x2069)
               + "<br>ungültige Übungsanzahl";
    // A file that names no entry, or an entry without what makes one.
    QTest::newRow("a registration without entries")
        << "kuras" << int(ImportKurasXml) << QStringList() << "keinen 'Starter' gefunden.<br><br>";
    QTest::newRow("a registration's entry without discipline")
        << "kuras entry without discipline" << int(ImportKurasXml) << QStringList() << "keine Disziplin";
    QTest::newRow("an entry without discipline")
        << "entry without discipline" << int(ImportKavo) << QStringList() << "\u2068Anna\u2069<br>keine Disziplin";
    QTest::newRow("an entry of an unknown age class")
        << "entry of an unknown age class" << int(ImportKavo) << QStringList() << "\u2068Anna\u2069<br>ungültige Altersklasse";
    QTest::newRow("the suite's file as the federation's")
        << "kavo" << int(ImportKurasXml) << QStringList()
        << "Die Datei enthält nicht das erwartete Datenformat.<br>Wahrscheinlich handelt es sich um eine "
           "<b>Kavo XML</b> Meldung.";
}

void TestMeldeImportDialog::unreadableFileRefusedAtOnce()
{
    QFETCH(QString, content);
    QFETCH(int, format);
    QFETCH(QStringList, boxes);
    QFETCH(QString, reason);
    QString path;
    if (content == QLatin1String("no club")) {
        path = writeWorkbook("noclub.xlsx", QString());
    } else if (content == QLatin1String("columns")) {
        path = tempFilePath("neu.xlsx");
        std::unique_ptr<ExcelWriter> writer = ExcelWriter::create(path);
        writer->addSheet(QStringLiteral("Tabelle1"));
        const QStringList columns = {"Vorname", "Nachname", "Geschlecht", "Geburtsdatum", "Verein",
                                     "Nation", "UCI-ID",   "Disziplin",  "Altersklasse"};
        for (int column = 0; column < columns.size(); ++column)
            writer->write(0, column, columns[column]);
        QVERIFY(writer->save(path));
    } else if (content == QLatin1String("text")) {
        path = tempFilePath("liste.xls");
        QVERIFY(writeTestFile(path, "Vorname;Nachname\n"));
    } else if (content.startsWith(QLatin1String("entry "))) {
        // The suite's entries file of one entry, changed as the row says.
        QByteArray xml = Hostile::questionCase(QStringLiteral("empty-club-key"), 0).file;
        xml.replace("1. 2. 0", "RV Adler");
        if (content == QLatin1String("entry without discipline")) {
            xml.replace("<Disziplin>1er Kunst Elite</Disziplin><AK>E</AK>", "");
        } else if (content == QLatin1String("entry of an unknown age class")) {
            xml.replace("<AK>E</AK>", "<AK>X</AK>");
        } else {
            const QByteArray name = content == QLatin1String("entry named") ? "&lt;i&gt;Anna &amp; Co&lt;/i&gt;"
                                                                            : QByteArray(100000, 'A');
            xml.replace("<WBName>Anna</WBName>", "<WBName>" + name + "</WBName>")
                .replace("<LaufendeNummer>2</LaufendeNummer>", "<LaufendeNummer>31</LaufendeNummer>");
        }
        path = tempFilePath("entry.xml");
        QVERIFY(writeTestFile(path, xml));
    } else if (content == QLatin1String("kuras entry without discipline")) {
        path = tempFilePath("kuras.xml");
        QVERIFY(writeTestFile(path, "<?xml version=\"1.0\"?>\n<Kunstradmeldung><VereinMeldung>RV Adler</VereinMeldung>"
                                    "<Starter><Kopf><Verein>RV Adler</Verein></Kopf><Sportler><Vorname>Anna</Vorname>"
                                    "<Nachname>Berger</Nachname></Sportler><Aufgestellt>0</Aufgestellt></Starter>"
                                    "</Kunstradmeldung>\n"));
    } else if (content == QLatin1String("kuras")) {
        path = tempFilePath("kuras.xml");
        QVERIFY(writeTestFile(path, "<?xml version=\"1.0\"?>\n<Kunstradmeldung><VereinMeldung>RV Adler</VereinMeldung>"
                                    "</Kunstradmeldung>\n"));
    } else {
        path = tempFilePath("kavo.xml");
        QVERIFY(writeTestFile(path, "<?xml version=\"1.0\"?>\n<Meldung><Version>20030602</Version></Meldung>\n"));
    }
    PromptRecorder recorder;
    MeldeImportDialog dialog(true);
    {
        const MemoryLimit limit(300);
        QVERIFY(!dialog.importChosenFile(path, format, files->db, files->rules, false, false, false));
    }
    QCOMPARE(texts(recorder), boxes << "<html>" + reason + "</html>");
    QCOMPARE(recorder.prompts.last().icon, int(QMessageBox::Critical));
    for (const UserPrompt& prompt : recorder.prompts)
        QVERIFY(prompt.title != QLatin1String("MeldungsImport"));
    // The import did not run.
    QVERIFY(dialog.errorText.isEmpty());
    QCOMPARE(count(*files, "vereine"), 0);
}

// Entries whose heads give gender and age class by their letters need no
// discipline: the dialog offers all of them for the import, and imports
// them.
void TestMeldeImportDialog::entriesOfLettersWithoutDisciplineImported()
{
    const auto lettersOnly = [](int entries) {
        QByteArray xml = Hostile::questionCase(QStringLiteral("many-new-clubs"), entries, 0).file;
        const int letters = xml.count("<AK>E</AK><Geschlecht>w</Geschlecht>");
        const int disciplines = xml.count("<Disziplin>1er Kunst Elite</Disziplin>");
        xml.replace("<Disziplin>1er Kunst Elite</Disziplin>", "");
        const QString path = tempFilePath(QStringLiteral("letters%1.xml").arg(entries));
        return letters == entries && disciplines == entries && writeTestFile(path, xml) ? path : QString();
    };
    const QString offered = lettersOnly(5000);
    QVERIFY(!offered.isEmpty());
    PromptRecorder recorder;
    recorder.queueAnswer(QMessageBox::No);
    {
        MeldeImportDialog dialog(true);
        const MemoryLimit limit(300);
        QVERIFY(!dialog.importChosenFile(offered, ImportKavo, files->db, files->rules, false, false, false));
    }
    QCOMPARE(recorder.prompts.size(), 1);
    QCOMPARE(recorder.prompts.first().title, QString("MeldungsImport"));
    QVERIFY2(recorder.prompts.first().text.contains("5000 Sportler<br>5000 Starter"),
             qPrintable(recorder.prompts.first().text));
    QCOMPARE(count(*files, "vereine"), 0);

    const QString imported = lettersOnly(20);
    QVERIFY(!imported.isEmpty());
    MeldeImportDialog quiet(false);
    QVERIFY2(quiet.importChosenFile(imported, ImportKavo, files->db, files->rules, true, false, true),
             qPrintable(quiet.errorText));
    QCOMPARE(count(*files, "starter"), 20);
    QCOMPARE(recorder.prompts.size(), 1);
}

// An interactive import reads the file once: the summary is made of the
// lists of that reading, and the import takes them. Each entry of the file
// is read once (the reader logs each entry's head as it reads it).
void TestMeldeImportDialog::fileReadOnce()
{
    const QString path = tempFilePath("twice.xml");
    QVERIFY(writeTestFile(path, Hostile::questionCase(QStringLiteral("many-new-athletes"), 100).file));
    QVERIFY(storeAddresses(files->db, {QStringLiteral("RV Adler")}, {}));
    setImportedPersonEditor([](AddressDB* db, Athlete* person, StoredSearch<Athlete>*, QDialog*,
                               const RecordAnswers*) -> QDialog* {
        person->ID = db->insertSportler(*person);
        return nullptr;
    });
    PromptRecorder recorder;
    recorder.queueDialog(choose(path));
    const DebugLog log;
    MeldeImportDialog dialog(true);
    dialog.importFile(files->db, files->rules, true, false, false);
    setImportedPersonEditor(nullptr);
    QCOMPARE(log.lines().filter(QRegularExpression(QStringLiteral("^got HeaderData for: "))).size(), 100);
    QCOMPARE(recorder.prompts.first().title, QString("MeldungsImport"));
    QVERIFY(recorder.prompts.first().text.contains(QStringLiteral("100 Sportler<br>100 Starter")));
    // The import took the lists of that reading.
    QCOMPARE(count(*files, "sportler"), 100);
}

void TestMeldeImportDialog::summaryEscapesAndMailLink()
{
    SourceReader reader;
    Club club = sourceClub(QStringLiteral("RV \"Adler\" <b>"));
    club.contact.setTel(QStringLiteral("0711 <1>"));
    reader.clubs << club;
    QVERIFY(!reader.import() || true);
    reader.import();
    const QString text = MeldeImportDialog::summaryPrompt(&reader, true).text;
    const Club& stored = reader.vereine.first();
    QVERIFY(text.startsWith("<html><b>\u2068" + stored.Name.toHtmlEscaped() + "\u2069<br> </b> meldet.<br><br>"));
    QVERIFY(!text.contains(" für:"));
    QVERIFY(text.contains("Kontakt:<br>\u2068" + stored.contact.displayName() + "\u2069<br>Tel. \u20680711 &lt;1&gt;\u2069<br><a href=\""));
    QVERIFY(!text.contains("<b>\"") && !text.contains("\"Adler\""));
    const QRegularExpressionMatch link = QRegularExpression("<a href=\"([^\"]*)\">([^<]*)</a>").match(text);
    QVERIFY(link.hasMatch());
    QCOMPARE(link.captured(2), QString("\u2068kontakt@example.org\u2069"));
    const QUrl url(link.captured(1).replace("&amp;", "&"));
    QCOMPARE(url.scheme(), QString("mailto"));
    QCOMPARE(url.path(), stored.Name + " <kontakt@example.org>");
    QCOMPARE(QUrl::fromPercentEncoding(url.query(QUrl::FullyEncoded).toLatin1()), QString("subject=Meldung "));

    // Without name and e-mail address no contact block.
    reader.vereine.first().contact = Athlete();
    QVERIFY(!MeldeImportDialog::summaryPrompt(&reader, true).text.contains("Kontakt:"));
}

namespace {

// A reader of clubs whose competition has a name.
class NamedCompetitionReader : public SourceReader
{
public:
    QString competitionName;
    bool ImportWettbewerb(Competition& competition) override
    {
        competition.Name = competitionName;
        return true;
    }
};

// What laying out the box of the summary costs, in the thread's processor
// time.
// The least of three rounds: the first box of a rare character also pays
// for finding a font that has it, once for the whole program.
qint64 boxCost(const UserPrompt& prompt)
{
    qint64 least = std::numeric_limits<qint64>::max();
    for (int round = 0; round < 3; ++round) {
        const qint64 before = threadProcessorMs();
        const std::unique_ptr<QMessageBox> box(newMessageBox(prompt));
        box->sizeHint();
        least = std::min(least, threadProcessorMs() - before);
    }
    return least;
}

// A name of the most characters: the text repeated, with a blank after the
// first three letters or without any, told apart by its first letters.
QString longName(int i, const QString& repeated, bool blank)
{
    QString name = QStringLiteral("RV");
    if (blank)
        name += QLatin1Char(' ');
    for (int k = 0; k < 3; ++k, i /= 26)
        name += QChar('a' + i % 26);
    if (blank)
        name += QLatin1Char(' ');
    while (name.size() + repeated.size() <= AddressImport::maxNameLength)
        name += repeated;
    return name;
}

// A box of a prompt shown as it opens and then with its details: the
// largest size it took, without and with the frame the platform puts
// around it, and the state in which a button lay outside it.
struct ShownBox
{
    QSize largest;
    QSize largestFrame;
    QString buttonOutside;
    bool details = false;
};

ShownBox showBox(const UserPrompt& prompt)
{
    const std::unique_ptr<QMessageBox> box(newMessageBox(prompt));
    box->show();
    ShownBox shown;
    if (!QTest::qWaitForWindowExposed(box.get())) {
        shown.buttonOutside = QStringLiteral("never shown");
        return shown;
    }
    const auto look = [&box, &shown](const QString& state) {
        shown.largest = shown.largest.expandedTo(box->size());
        shown.largestFrame = shown.largestFrame.expandedTo(box->frameGeometry().size());
        for (QAbstractButton* button : box->buttons()) {
            if (!box->rect().contains(QRect(button->mapTo(box.get(), QPoint()), button->size())))
                shown.buttonOutside = state;
        }
    };
    look(QStringLiteral("summary"));
    for (QAbstractButton* button : box->buttons()) {
        if (box->buttonRole(button) == QMessageBox::ActionRole) {
            button->click();
            QApplication::processEvents();
            shown.details = true;
            look(QStringLiteral("details shown"));
        }
    }
    box->hide();
    return shown;
}

// The lines of the clubs a summary names, and the line telling how many
// more there are (empty when none).
QStringList namedClubs(const QString& summary, QString* more)
{
    const int head = QStringLiteral("<html><b>").size();
    QStringList lines = summary.mid(head, summary.indexOf(QStringLiteral(" </b>")) - head).split("<br>");
    lines.removeLast();  // the one after the last <br>
    *more = !lines.isEmpty() && !lines.last().startsWith(QChar(0x2068)) ? lines.takeLast() : QString();
    return lines;
}

} // namespace

// The clubs and the competition of a file named in the summary: a club
// whose name holds a right-to-left override, a Hebrew first club, Arabic
// clubs and competition. The box lays out its own words left to right in
// their order, each name between them.
void TestMeldeImportDialog::namesKeepTheSummaryInOrder_data()
{
    QTest::addColumn<QStringList>("clubs");
    QTest::addColumn<QString>("competition");
    const QString hebrew = QStringLiteral("\u05DE\u05D5\u05E2\u05D3\u05D5\u05DF \u05D7\u05D9\u05E4\u05D4");
    const QString arabic = QStringLiteral("\u0646\u0627\u062F\u064A \u0627\u0644\u0641\u0631\u0648\u0633\u064A\u0629");
    QTest::newRow("an override in a club's name") << QStringList{QStringLiteral("RV \u202EAdler")} << "Pokal";
    QTest::newRow("a Hebrew first club") << QStringList{hebrew, QStringLiteral("RV Adler")} << "Pokal";
    QTest::newRow("Arabic clubs and competition")
        << QStringList{arabic + QStringLiteral(" 1"), QStringLiteral("\u0646\u0627\u062F\u064A \u0627\u0644\u0634\u0628\u0627\u0628 2")}
        << QStringLiteral("\u0643\u0623\u0633 2024");
}

void TestMeldeImportDialog::namesKeepTheSummaryInOrder()
{
    QFETCH(QStringList, clubs);
    QFETCH(QString, competition);
    NamedCompetitionReader reader;
    for (const QString& club : qAsConst(clubs))
        reader.clubs << sourceClub(club);
    reader.competitionName = competition;
    QVERIFY(reader.import());
    const std::unique_ptr<QMessageBox> box(newMessageBox(MeldeImportDialog::summaryPrompt(&reader, true)));
    QList<TextPart> parts;
    for (const QString& club : qAsConst(clubs))
        parts << name(club);
    parts << words(QStringLiteral("meldet für:")) << name(competition) << words(QStringLiteral("am "))
          << words(QStringLiteral("0 Sportler")) << words(QStringLiteral("Wollen Sie die Meldung importieren?"));
    QString why;
    QVERIFY2(readsInOrder(laidOutText(*box), parts, &why), qPrintable(why));
}

// The summary of a file of many clubs, or of texts far longer than a name,
// names the first 10 clubs and how many more there are, each text on one
// line, a wider one cut with "…". Its details list the first 20 clubs and
// each text cut, whole. Its box fits the room it has on its screen with its
// buttons, also with the details shown, whatever the fonts make of a line:
// where the box of 10 clubs would not fit, the summary names as many of
// them as fit. The box is laid out at no more than the cost of the box of
// the most a summary shows.
void TestMeldeImportDialog::summaryOfWhateverTheFileHolds_data()
{
    QTest::addColumn<int>("clubs");
    QTest::addColumn<QString>("repeated");  // what the club names are made of
    QTest::addColumn<bool>("blank");        // in the club names
    QTest::addColumn<int>("textLength");    // of the contact's name, phone and e-mail, the competition's name
    const int name = AddressImport::maxNameLength;
    QTest::newRow("one club") << 1 << "x" << true << 20;
    QTest::newRow("10 clubs") << 10 << "x" << true << 20;
    QTest::newRow("11 clubs") << 11 << "x" << true << 20;
    QTest::newRow("21 clubs") << 21 << "x" << true << 20;
    QTest::newRow("2000 clubs of the longest names") << 2000 << "x" << true << 20;
    QTest::newRow("20 clubs of 256 letters without a blank") << 20 << "x" << false << name;
    QTest::newRow("wide letters") << 20 << "W" << false << name;
    QTest::newRow("East Asian letters") << 20 << QString::fromUtf8("國") << false << name;
    QTest::newRow("a ligature of many letters") << 20 << QString(QChar(0xFDFD)) << false << name;
    QTest::newRow("stacked marks") << 20 << QString::fromUtf8("e\u0301\u0302\u0303") << false << name;
    QTest::newRow("letters beyond the first plane") << 20 << QString::fromUtf8("\U0001D54F") << false << name;
    QTest::newRow("texts as long as a name") << 1 << "x" << true << name;
    QTest::newRow("texts one longer than a name") << 1 << "x" << true << name + 1;
    QTest::newRow("texts of a million characters") << 1 << "x" << true << 1000000;
}

void TestMeldeImportDialog::summaryOfWhateverTheFileHolds()
{
    QFETCH(int, clubs);
    QFETCH(QString, repeated);
    QFETCH(bool, blank);
    QFETCH(int, textLength);
    const int name = AddressImport::maxNameLength;
    NamedCompetitionReader reader;
    for (int i = 0; i < clubs; ++i)
        reader.clubs << sourceClub(longName(i, repeated, blank));
    const QString text = QString(textLength - 1, QLatin1Char('t')) + QLatin1Char('<');
    reader.clubs.first().contact.setNachname(text);
    reader.clubs.first().contact.setEmail(text);
    reader.clubs.first().contact.setTel(text);
    reader.competitionName = text;
    QVERIFY(reader.import());
    QCOMPARE(reader.vereine.size(), clubs);

    // The room of a box on a small screen of 1366 x 768, beside its title
    // bar and a panel of the desktop; on a screen of any height.
    const QSize smallScreen(1366, 768 - 80);
    const QSize anyHeight(1366, 1000000);
    const UserPrompt all = MeldeImportDialog::summaryPrompt(&reader, true, anyHeight);
    const UserPrompt prompt = MeldeImportDialog::summaryPrompt(&reader, true, smallScreen);
    const QString& summary = prompt.text;
    const QStringList details = prompt.detailedText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);

    // Each club named is on a line of its own, whole or its start with "…":
    // the first 10 where there is room, as many of them as fit on the small
    // screen. The clubs left out are counted.
    QString more;
    const QStringList allLines = namedClubs(all.text, &more);
    QCOMPARE(allLines.size(), std::min(clubs, 10));
    const QStringList lines = namedClubs(summary, &more);
    const int listed = lines.size();
    QVERIFY2(listed >= 1 && listed <= allLines.size(), qPrintable(QString::number(listed)));
    QCOMPARE(lines, allLines.mid(0, listed));
    QCOMPARE(more, clubs > listed ? "und " + QString::number(clubs - listed) + " weitere Vereine" : QString());
    bool nameCut = false;
    // Each text set apart from the box's words.
    const auto inner = [](const QString& shown) {
        return shown.startsWith(QChar(0x2068)) && shown.endsWith(QChar(0x2069)) ? shown.mid(1).chopped(1)
                                                                                 : QStringLiteral("not set apart");
    };
    for (int i = 0; i < listed; ++i) {
        const QString& whole = reader.vereine.at(i).Name;
        const QString line = inner(lines.at(i));
        if (line == whole.toHtmlEscaped())
            continue;
        QVERIFY2(line.endsWith(QChar(0x2026)) && whole.startsWith(line.chopped(1)), qPrintable(line));
        nameCut = true;
    }
    // The texts beside the clubs on their lines likewise.
    const QRegularExpressionMatch competition =
        QRegularExpression(QStringLiteral(" für:<b> \u2068(t*)(&lt;|…)\u2069</b>")).match(summary);
    QVERIFY2(competition.hasMatch(), qPrintable(summary));
    const QString shownText = competition.captured(1) + competition.captured(2);
    QVERIFY(summary.contains("<br>Tel. \u2068" + shownText + "\u2069<br>"));
    QVERIFY(summary.contains("\">\u2068" + shownText + "\u2069</a>"));
    const bool textCut = shownText.endsWith(QChar(0x2026));
    // When the box cuts a text or leaves clubs out, the details list the
    // first 20 clubs whole, and how many more, then each other text cut,
    // whole as a message shows a text of the file: past the length of a
    // name its first characters and "…".
    if (nameCut || textCut || clubs > listed) {
        for (int i = 0; i < std::min(clubs, 20); ++i)
            QCOMPARE(details.value(i), reader.vereine.at(i).Name);
        QCOMPARE(details.value(20) == "und " + QString::number(clubs - 20) + " weitere Vereine", clubs > 20);
        const QString bounded = text.size() > name ? text.left(name) + QChar(0x2026) : text;
        QCOMPARE(details.contains(bounded), textCut);
    } else {
        QVERIFY(details.isEmpty());
    }
    QVERIFY(summary.size() < 12000);

    // The box fits the small screen with its buttons, with the details
    // shown too.
    const ShownBox shown = showBox(prompt);
    const QString told = QStringLiteral("%1 clubs named: %2 x %3")
                             .arg(listed)
                             .arg(shown.largest.width())
                             .arg(shown.largest.height());
    QVERIFY2(shown.largest.width() <= smallScreen.width() && shown.largest.height() <= smallScreen.height(),
             qPrintable(told));
    QVERIFY2(shown.buttonOutside.isEmpty(), qPrintable(shown.buttonOutside + ": a button outside the box, " + told));
    QCOMPARE(shown.details, !details.isEmpty());
    // Fewer clubs named only where the box of all would not fit: with the
    // room of that box all are named, with a pixel less fewer.
    const int allHeight = showBox(all).largest.height();
    QCOMPARE(listed < allLines.size(), allHeight > smallScreen.height());
    QCOMPARE(MeldeImportDialog::summaryPrompt(&reader, true, QSize(1366, allHeight)).text, all.text);
    if (allLines.size() > 1)
        QVERIFY(namedClubs(MeldeImportDialog::summaryPrompt(&reader, true, QSize(1366, allHeight - 1)).text, &more)
                    .size()
                < allLines.size());
    // On the screen the box opens on, whatever its size.
    const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
    const ShownBox onItsScreen = showBox(MeldeImportDialog::summaryPrompt(&reader, true));
    QVERIFY2(onItsScreen.largestFrame.height() <= available.height(),
             qPrintable(QStringLiteral("%1 of %2").arg(onItsScreen.largestFrame.height()).arg(available.height())));

    // Its box costs no more than the box of the most a summary shows: 20
    // clubs of the longest names, texts as long as a name (compared in the
    // normal build, costDecides).
    NamedCompetitionReader control;
    for (int i = 0; i < 20; ++i)
        control.clubs << sourceClub(longName(i, QStringLiteral("x"), true));
    const QString longest = QString(name - 1, QLatin1Char('t')) + QLatin1Char('<');
    control.clubs.first().contact.setNachname(longest);
    control.clubs.first().contact.setEmail(longest);
    control.clubs.first().contact.setTel(longest);
    control.competitionName = longest;
    QVERIFY(control.import());
    const qint64 controlCost = boxCost(MeldeImportDialog::summaryPrompt(&control, true, smallScreen));
    const qint64 cost = boxCost(prompt);
    QVERIFY2(!costDecides || cost <= 3 * controlCost + 100,
             qPrintable(QStringLiteral("%1 ms, %2 ms the most shown").arg(cost).arg(controlCost)));
}

void TestMeldeImportDialog::noEndsTheImport()
{
    const QString path = writeWorkbook("no.xlsx");
    PromptRecorder recorder;
    recorder.queueDialog(choose(path));
    recorder.queueAnswer(QMessageBox::No);
    MeldeImportDialog dialog(true);
    QVERIFY(!dialog.importFile(files->db, files->rules, false, false, false));
    QCOMPARE(recorder.prompts.size(), 1);
    QCOMPARE(count(*files, "sportler"), 0);
}

void TestMeldeImportDialog::typeWithoutReader()
{
    const QString path = tempFilePath("list.pdf");
    QVERIFY(writeTestFile(path, "%PDF-1.4\n"));
    PromptRecorder recorder;
    MeldeImportDialog dialog(true);
    QVERIFY(!dialog.importChosenFile(path, ImportPdf, files->db, files->rules, false, false, false));
    QCOMPARE(texts(recorder), QStringList{"<html>Das Format wird nicht unterstützt!</html>"});
    QCOMPARE(recorder.prompts.first().icon, int(QMessageBox::Critical));
}

// Rules older than the workbook's year refused by the user: the club and
// the person are stored, the score sheet is not, and the import's last box
// says why.
void TestMeldeImportDialog::failureWithoutText()
{
    const QString path = writeWorkbook("old.xlsx", QStringLiteral("RV Adler"), 2017);
    PromptRecorder recorder;
    recorder.queueDialog(choose(path));
    recorder.queueAnswer(QMessageBox::No);  // the rules question
    MeldeImportDialog dialog(false);
    QVERIFY(!dialog.importFile(files->db, files->rules, false, false, false));
    QCOMPARE(promptTitles(recorder), (QStringList{"Kavo-Qt Importer", "Kavo - Qt", "Kavo - Qt"}));
    QCOMPARE(texts(recorder).last(),
             QString("<html>Die Wertungsbögen wurden nicht importiert: die Meldung beruht auf dem Reglement von "
                     "<b>2017</b>, das Programm verwendet das Reglement Stand <b>15.03.2022</b>.</html>"));
    QCOMPARE(count(*files, "vereine"), 1);
    QCOMPARE(count(*files, "sportler"), 1);
    QCOMPARE(count(*files, "starter"), 0);
}

void TestMeldeImportDialog::cancelledFileDialog()
{
    PromptRecorder recorder;
    MeldeImportDialog dialog(true);
    QTest::ignoreMessage(QtDebugMsg, "Import skipped");
    QVERIFY(!dialog.importFile(files->db, files->rules, false, false, false));
    QVERIFY(recorder.prompts.isEmpty());
    QCOMPARE(recorder.dialogs.size(), 1);
    QCOMPARE(recorder.dialogs.first().className, QString("DateiDialog"));
}

void TestMeldeImportDialog::folderOfferedAgain()
{
    QDir().mkpath(testWorkDir() + "/meldungen");
    const QString refused = writeWorkbook("meldungen/refused.xlsx");
    PromptRecorder recorder;
    MeldeImportDialog dialog(true);
    recorder.queueDialog(choose(refused));
    recorder.queueAnswer(QMessageBox::No);
    QVERIFY(!dialog.importFile(files->db, files->rules, false, false, false));
    QCOMPARE(MeldeImportDialog::getImportPath(), QFileInfo(refused).absolutePath());

    // The next run's file dialog offers it; its browser starts there.
    QString offered;
    recorder.queueDialog([&offered](QDialog& shown) {
        offered = shown.findChild<QObject*>() ? MeldeImportDialog::getImportPath() : QString();
        return int(QDialog::Rejected);
    });
    QVERIFY(!dialog.importFile(files->db, files->rules, false, false, false));
    QCOMPARE(offered, QFileInfo(refused).absolutePath());

    const QString failing = writeWorkbook("meldungen/failing.xlsx", QString());
    recorder.queueDialog(choose(failing));
    QVERIFY(!dialog.importFile(files->db, files->rules, false, false, false));
    QCOMPARE(MeldeImportDialog::getImportPath(), QFileInfo(failing).absolutePath());
}

void TestMeldeImportDialog::folderTheStoreRefuses_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("stored");
    QTest::newRow("1023 bytes") << 1023 << true;
    QTest::newRow("1024 bytes") << 1024 << false;
}

// The import goes on whether or not its folder could be kept.
void TestMeldeImportDialog::folderTheStoreRefuses()
{
    QFETCH(int, bytes);
    QFETCH(bool, stored);
    const QString folder = folderOfPathBytes(bytes);
    QVERIFY(!folder.isEmpty());
    QVERIFY(JorvProps::setString("MELDE_IMPORT_PATH", testWorkDir()));
    const QString path = folder + QStringLiteral("/list.pdf");
    QVERIFY(writeTestFile(path, "%PDF-1.4\n"));
    PromptRecorder recorder;
    MeldeImportDialog dialog(true);
    QVERIFY(!dialog.importChosenFile(path, ImportPdf, files->db, files->rules, false, false, false));

    QStringList expected;
    if (!stored)
        expected << "Die Einstellung <b>Importverzeichnis</b> wurde <b>nicht gespeichert</b>.<br><br>Der Text ist mit "
                    "1024 Bytes zu lang und wird nicht gespeichert (höchstens 1023 Bytes; ein Umlaut zählt zwei).";
    expected << "<html>Das Format wird nicht unterstützt!</html>";
    QCOMPARE(texts(recorder), expected);
    if (!stored)
        QCOMPARE(recorder.prompts.first().icon, int(QMessageBox::Warning));
    QCOMPARE(MeldeImportDialog::getImportPath(), stored ? folder : testWorkDir());
}

void TestMeldeImportDialog::clubEditorInMdiArea()
{
    QMdiArea area;
    MeldeImportDialog dialog(true);
    dialog.setMdiArea(&area);
    PromptRecorder recorder;
    bool wasSubWindow = false;
    recorder.queueDialog([&](QDialog& editor) {
        const QList<QMdiSubWindow*> subs = area.subWindowList();
        wasSubWindow = subs.size() == 1 && subs.first()->widget() == &editor;
        return int(QDialog::Accepted);
    });
    Club club = sourceClub(QStringLiteral("RV Neu"));
    dialog.editVerein(files->db, &club);
    QVERIFY(wasSubWindow);
    QVERIFY(area.subWindowList().isEmpty());
    QVERIFY(club.ID > 0);
}

void TestMeldeImportDialog::clubEditorWithoutArea()
{
    MeldeImportDialog dialog(true);
    PromptRecorder recorder;
    bool isWindow = false;
    recorder.queueDialog([&](QDialog& editor) {
        isWindow = editor.isWindow() && editor.parent() == nullptr;
        return int(QDialog::Accepted);
    });
    Club club = sourceClub(QStringLiteral("RV Neu"));
    dialog.editVerein(files->db, &club);
    QVERIFY(isWindow);
    QCOMPARE(recorder.dialogs.size(), 1);
    QVERIFY(club.ID > 0);
}

// The engine takes the ID the editor left; an editor closed without saving
// ends the import.
void TestMeldeImportDialog::unsavedClubStopsTheImport()
{
    SourceReader reader;
    reader.clubs << sourceClub(QStringLiteral("RV Neu"));
    reader.persons << sourceAthlete(QStringLiteral("Anna"), QStringLiteral("Berger"), -1);
    MeldeImportDialog dialog(true);
    {
        PromptRecorder recorder;
        recorder.queueDialog(QDialog::Rejected);
        QVERIFY(!dialog.importAddresses(&reader, files->db, true));
        QCOMPARE(count(*files, "vereine"), 0);
    }
    {
        PromptRecorder recorder;
        recorder.queueDialog(QDialog::Accepted);
        dialog.keepInvalidSportler = true;
        dialog.importAddresses(&reader, files->db, true);
        QCOMPARE(count(*files, "vereine"), 1);
        QVERIFY(dialog.vereine.first().ID > 0);
    }
}

void TestMeldeImportDialog::sheetEditorMaximised()
{
    QMdiArea area;
    area.resize(800, 600);
    MeldeImportDialog dialog(true);
    dialog.setMdiArea(&area);
    ACCompetitorSheet sheet(files->db, files->rules, Competition());
    sheet.setCompetitor(sourceSingle(QStringLiteral("Anna"), 0, 0));
    PromptRecorder recorder;
    bool maximised = false;
    QString title;
    recorder.queueDialog([&](QDialog& editor) {
        const QList<QMdiSubWindow*> subs = area.subWindowList();
        maximised = subs.size() == 1 && subs.first()->widget() == &editor && subs.first()->isMaximized();
        title = editor.windowTitle();
        return int(QDialog::Rejected);
    });
    dialog.invalidSheet(&sheet);
    QVERIFY(maximised);
    QCOMPARE(title, QString("Kavo-Qt Starter Import"));
    QVERIFY(area.subWindowList().isEmpty());
    QCOMPARE(recorder.dialogs.size(), 1);
}

// The import of new clubs, athletes and entries with the program's editors,
// each saved as it opens: a club editor for each club, one person editor
// and one score-sheet editor built for all the athletes and entries and
// filled again for each (in the MDI area or as windows), gone when the
// import ends; every record stored.
void TestMeldeImportDialog::realEditorsBuiltOnce_data()
{
    QTest::addColumn<bool>("inArea");
    QTest::newRow("in an MDI area") << true;
    QTest::newRow("as windows") << false;
}

void TestMeldeImportDialog::realEditorsBuiltOnce()
{
    QFETCH(bool, inArea);
    const int n = 3;
    const QString path = tempFilePath(QStringLiteral("new.xml"));
    QVERIFY(writeTestFile(path, Hostile::questionCase(QStringLiteral("many-new-clubs"), n, 0, 8).file));
    setImportedClubEditor(
        [](AddressDB* db, Club* club, StoredSearch<Club>* stored, const RecordAnswers* answers) -> QDialog* {
            return VereinEdit::openImported(db, club, stored, answers);
        });
    setImportedPersonEditor([](AddressDB* db, Athlete* person, StoredSearch<Athlete>* stored, QDialog* reused,
                               const RecordAnswers* answers) {
        return SportlerEdit::openImported(db, person, stored, qobject_cast<SportlerEdit*>(reused), answers);
    });
    QMdiArea area;
    MeldeImportDialog dialog(true);
    if (inArea)
        dialog.setMdiArea(&area);
    PromptRecorder recorder;
    // Of each kind of editor, the last one run and how many runs found it
    // again.
    QHash<QString, QPointer<QDialog>> last;
    QHash<QString, int> runs;
    QHash<QString, int> again;
    for (int i = 0; i < 3 * n; ++i) {
        recorder.queueDialog([&](QDialog& editor) {
            const QString kind = QString::fromLatin1(editor.metaObject()->className());
            ++runs[kind];
            again[kind] += last.value(kind) == &editor ? 1 : 0;
            last[kind] = &editor;
            auto* record = qobject_cast<JorvDialog*>(&editor);
            return int(record && record->save() ? QDialog::Accepted : QDialog::Rejected);
        });
    }
    const bool imported = dialog.importChosenFile(path, ImportKavo, files->db, files->rules, false, false, false);
    setImportedPersonEditor(nullptr);
    QVERIFY(imported);
    QCOMPARE(count(*files, "vereine"), n);
    QCOMPARE(count(*files, "sportler"), n);
    QCOMPARE(files->db->countStarters(), n);
    for (const char* kind : {"VereinEdit", "SportlerEdit", "ACSheetEdit"})
        QCOMPARE(runs.value(kind), n);
    QCOMPARE(again.value("VereinEdit"), 0);
    QCOMPARE(again.value("SportlerEdit"), n - 1);
    QCOMPARE(again.value("ACSheetEdit"), n - 1);
    QCOMPARE(recorder.dialogs.size(), 3 * n);
    QVERIFY(area.subWindowList().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* window : QApplication::topLevelWidgets())
        QVERIFY2(!qobject_cast<JorvDialog*>(window), window->metaObject()->className());
}

// Athletes imported into clubs of many members: each club's persons (with
// the index of their names) are read when the import first looks up a
// person of that club, then narrowed to those that its persons still to
// come find, and let go after its last one; past a bound of persons kept,
// the other clubs are let go and read again when needed. Each row: the
// athletes of each club (in rounds over the clubs), whether those after
// the first round are of a member's name without birth date (similar to
// that member: found as similar and asked), the bound (0: the engine's
// own), and the persons held as each athlete's editor opens (a club read
// again holds its athlete imported before).
void TestMeldeImportDialog::clubsLetGo_data()
{
    QTest::addColumn<int>("rounds");
    QTest::addColumn<bool>("similar");
    QTest::addColumn<int>("bound");
    QTest::addColumn<QList<int>>("held");
    QTest::newRow("one athlete per club") << 1 << false << 0 << QList<int>{200, 200, 200, 200};
    QTest::newRow("two per club, in rounds") << 2 << false << 0 << QList<int>{200, 200, 200, 200, 0, 0, 0, 0};
    QTest::newRow("two per club, in rounds, similar to members")
        << 2 << true << 0 << QList<int>{200, 201, 202, 203, 4, 3, 2, 1};
    QTest::newRow("two per club, in rounds, similar to members, past a bound")
        << 2 << true << 2 << QList<int>{200, 201, 202, 201, 203, 203, 2, 1};
}

void TestMeldeImportDialog::clubsLetGo()
{
    QFETCH(int, rounds);
    QFETCH(bool, similar);
    QFETCH(int, bound);
    QFETCH(QList<int>, held);
    const int clubs = 4;
    const int members = 200;
    const auto name = lettersName;
    SourceReader reader;
    QVERIFY(files->db->beginWrite());
    for (int c = 0; c < clubs; ++c) {
        Club club = sourceClub(QStringLiteral("RV ") + name(1000 + c));
        const int id = files->db->insertVerein(club);
        QVERIFY(id > 0);
        for (int m = 0; m < members; ++m) {
            Athlete member = sourceAthlete(name(m), name(2000 + c), id);
            QVERIFY(files->db->insertSportler(member) > 0);
        }
        reader.clubs << sourceClub(club.Name, -(c + 1));
    }
    QVERIFY(files->db->commitWrite());
    for (int r = 0; r < rounds; ++r) {
        for (int c = 0; c < clubs; ++c) {
            reader.persons << sourceAthlete(name(3000 + 10 * r + c), name(4000 + 10 * r + c), -(c + 1));
            if (r > 0 && similar) {
                reader.persons.last() = sourceAthlete(name(r), name(2000 + c), -(c + 1));
                reader.persons.last().birthDate = QDate();
            }
        }
    }
    QList<int> seen;
    setImportedPersonEditor([&seen](AddressDB* db, Athlete* person, StoredSearch<Athlete>* stored, QDialog*,
                                    const RecordAnswers*) {
        const auto* persons = dynamic_cast<StoredPersons*>(stored);
        seen << (persons ? persons->held() : -1);
        person->ID = db->insertSportler(*person);
        return nullptr;
    });
    MeldeImportDialog dialog(true);
    if (bound > 0)
        dialog.keptPersonsBound = bound;
    PromptRecorder recorder;
    // With the similarity questions: the index of each club's names is built.
    const bool imported = dialog.importAddresses(&reader, files->db, false);
    setImportedPersonEditor(nullptr);
    QVERIFY(imported);
    QCOMPARE(count(*files, "sportler"), clubs * (members + rounds));
    QCOMPARE(seen, held);
}

// Stored athletes whose club value is odd, as files of other programs hold
// them (NULL, a text after the number, the number beyond an int or with a
// fraction), in a file of 20 clubs of 5 athletes each: an import of those
// clubs with an athlete the same as an odd one (with a new place: a
// change question), one the same as a whole-numbered one (likewise), one
// similar to an odd one (the similarity question) and a new one each, and
// three new clubs with an athlete each, stores the same records and asks
// the same questions as into the file whose club values are the
// whole numbers a read takes from them; through the import dialog with the
// program's editors and quietly. The odd rows are read once for the
// import (their IDs, and each whole once with its club), not once for
// every club. Each row: the kind of odd value, the odd rows, the way.
void TestMeldeImportDialog::oddClubValuesAsWholeNumbers_data()
{
    QTest::addColumn<QString>("odd");        // the odd value of club value Verein
    QTest::addColumn<QString>("asNumber");   // the whole number a read takes from it
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("editors");
    const QList<QPair<const char*, QPair<const char*, const char*>>> kinds = {
        {"NULL", {"NULL", "0"}},
        {"text", {"Verein || ' RV'", "Verein"}},
        {"past an int", {"Verein + 4294967296", "Verein"}},
        {"below an int", {"Verein - 4294967296", "Verein"}},
        {"fraction", {"Verein + 0.5", "Verein"}},
    };
    // The sanitizers look for memory faults in the same code whatever the
    // number of odd rows and whatever the odd value the editors are opened
    // on: their build takes a file of 200 odd rows of each kind quietly,
    // and through the editors for the first kind; the normal build every
    // row.
    const QList<int> oddRows = sanitizedBuild ? QList<int>{200} : QList<int>{1000, 10000};
    for (const auto& kind : kinds) {
        for (const int rows : oddRows) {
            for (const bool editors : {true, false}) {
                if (sanitizedBuild && editors && kind != kinds.first())
                    continue;
                QTest::addRow("%s, %d rows, %s", kind.first, rows, editors ? "editors" : "quiet")
                    << kind.second.first << kind.second.second << rows << editors;
            }
        }
    }
}

void TestMeldeImportDialog::oddClubValuesAsWholeNumbers()
{
    QFETCH(QString, odd);
    QFETCH(QString, asNumber);
    QFETCH(int, rows);
    QFETCH(bool, editors);
    const int clubs = 20;
    const int members = 5;
    const auto fill = [&](MeldeListeDB* db, const QString& clubValue) {
        if (!db->beginWrite())
            return false;
        for (int c = 1; c <= clubs; ++c) {
            Club club = sourceClub(QStringLiteral("RV ") + lettersName(1000 + c));
            if (db->insertVerein(club) != c)
                return false;
            for (int m = 0; m < members; ++m) {
                Athlete member = sourceAthlete(lettersName(m), lettersName(2000 + c), c);
                member.setOrt(QStringLiteral("Altstadt"));
                if (db->insertSportler(member) <= 0)
                    return false;
            }
        }
        for (int i = 0; i < rows; ++i) {
            Athlete member = sourceAthlete(lettersName(5000 + i), QStringLiteral("Odd") + lettersName(i % clubs), 1 + i % clubs);
            member.setOrt(QStringLiteral("Altstadt"));
            if (db->insertSportler(member) <= 0)
                return false;
        }
        return db->exec(QStringLiteral("UPDATE sportler SET Verein = %1 WHERE Nachname LIKE 'Odd%';").arg(clubValue))
               && db->commitWrite();
    };
    const auto source = [&] {
        auto reader = std::make_unique<SourceReader>();
        for (int c = 1; c <= clubs + 3; ++c)
            reader->clubs << sourceClub(QStringLiteral("RV ") + lettersName(1000 + c), -c);
        for (int c = 1; c <= clubs; ++c) {
            // The first odd athlete of the club and its first athlete, each
            // with a new place; one of a name holding the second odd one's;
            // a new one.
            Athlete same = sourceAthlete(lettersName(5000 + c - 1), QStringLiteral("Odd") + lettersName((c - 1) % clubs), -c);
            same.setOrt(QStringLiteral("Neustadt"));
            Athlete member = sourceAthlete(lettersName(0), lettersName(2000 + c), -c);
            member.setOrt(QStringLiteral("Neustadt"));
            reader->persons << same << member
                            << sourceAthlete(lettersName(5000 + clubs + c - 1) + QStringLiteral("x"),
                                             QStringLiteral("Odd") + lettersName((c - 1) % clubs), -c)
                            << sourceAthlete(lettersName(3000 + c), lettersName(4000 + c), -c);
        }
        for (int c = clubs + 1; c <= clubs + 3; ++c)
            reader->persons << sourceAthlete(lettersName(3000 + c), lettersName(4000 + c), -c);
        for (int i = 0; i < reader->persons.size(); ++i)
            reader->persons[i].ID = -(i + 1);
        return reader;
    };

    MeldeListeDB oddFile;
    MeldeListeDB wholeFile;
    QVERIFY(oddFile.open(tempFilePath(QStringLiteral("odd.ldb")), false));
    QVERIFY(wholeFile.open(tempFilePath(QStringLiteral("whole.ldb")), false));
    QVERIFY(fill(&oddFile, odd));
    QVERIFY(fill(&wholeFile, asNumber));
    QCOMPARE(readPersons(&oddFile, true), readPersons(&wholeFile, true));

    std::unique_ptr<SourceReader> reader = source();
    const ImportOutcome intoOdd = importAddressesInto(&oddFile, *reader, editors);
    reader = source();
    const ImportOutcome intoWhole = importAddressesInto(&wholeFile, *reader, editors);
    QVERIFY(intoOdd.ok);
    QVERIFY(intoWhole.ok);
    QCOMPARE(intoOdd.persons, intoWhole.persons);
    QCOMPARE(intoOdd.clubs, intoWhole.clubs);
    QCOMPARE(intoOdd.prompts, intoWhole.prompts);
    QCOMPARE(intoOdd.editors, intoWhole.editors);
    // Something was asked, found and stored.
    QVERIFY(!intoOdd.prompts.isEmpty());
    QVERIFY(intoOdd.persons.size() > clubs * members + rows + clubs);
    if (editors)
        QVERIFY(intoOdd.editors.size() >= clubs + 3);
    QVERIFY2(intoOdd.personRowsRead <= intoWhole.personRowsRead + 2 * rows,
             qPrintable(QStringLiteral("%1 against %2").arg(intoOdd.personRowsRead).arg(intoWhole.personRowsRead)));
}

// Athletes of 6 stored clubs (of 100 athletes each, past the bound of 500
// persons kept, and of 80, within it), 6 of each club new, one the same as
// a stored one with a new place and one similar to one, imported in the
// file's order grouped by club, in rounds over the clubs and grouped in
// reverse: every order stores what the grouped one stores and asks the
// same questions (in its own order), and reads each club's persons once,
// as the grouped one does; through the import dialog with the program's
// editors and quietly.
void TestMeldeImportDialog::orderOfTheFile_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<int>("members");
    QTest::addColumn<bool>("editors");
    for (const char* order : {"round robin", "reversed", "grouped"}) {
        for (const int members : {100, 80}) {
            for (const bool editors : {true, false})
                QTest::addRow("%s, %d members, %s", order, members, editors ? "editors" : "quiet")
                    << QString::fromLatin1(order) << members << editors;
        }
    }
}

void TestMeldeImportDialog::orderOfTheFile()
{
    QFETCH(QString, order);
    QFETCH(int, members);
    QFETCH(bool, editors);
    const int clubs = 6;
    const int bound = 500;
    const auto fill = [&](MeldeListeDB* db) {
        if (!db->beginWrite())
            return false;
        for (int c = 1; c <= clubs; ++c) {
            Club club = sourceClub(QStringLiteral("RV ") + lettersName(1000 + c));
            if (db->insertVerein(club) != c)
                return false;
            for (int m = 0; m < members; ++m) {
                Athlete member = sourceAthlete(lettersName(100 + m), lettersName(2000 + c), c);
                member.setOrt(QStringLiteral("Altstadt"));
                if (db->insertSportler(member) <= 0)
                    return false;
            }
        }
        return db->commitWrite();
    };
    // The persons of each club: the same as the club's first athlete (with
    // a place), one of a name holding its second's, six new ones.
    QVector<QList<Athlete>> ofClub(clubs);
    for (int c = 1; c <= clubs; ++c) {
        Athlete same = sourceAthlete(lettersName(100), lettersName(2000 + c), -c);
        same.setOrt(QStringLiteral("Neustadt"));
        ofClub[c - 1] << same << sourceAthlete(lettersName(101) + QStringLiteral("xy"), lettersName(2000 + c), -c);
        for (int n = 0; n < 6; ++n)
            ofClub[c - 1] << sourceAthlete(lettersName(3000 + 10 * c + n), lettersName(4000 + c), -c);
    }
    const auto source = [&](const QString& way) {
        auto reader = std::make_unique<SourceReader>();
        for (int c = 1; c <= clubs; ++c)
            reader->clubs << sourceClub(QStringLiteral("RV ") + lettersName(1000 + c), -c);
        if (way == QLatin1String("round robin")) {
            for (int i = 0; i < ofClub.first().size(); ++i) {
                for (int c = 0; c < clubs; ++c)
                    reader->persons << ofClub[c].at(i);
            }
        } else {
            for (int c = 0; c < clubs; ++c)
                reader->persons << ofClub[c];
            if (way == QLatin1String("reversed"))
                std::reverse(reader->persons.begin(), reader->persons.end());
        }
        for (int i = 0; i < reader->persons.size(); ++i)
            reader->persons[i].ID = -(i + 1);
        return reader;
    };

    MeldeListeDB ordered;
    MeldeListeDB grouped;
    QVERIFY(ordered.open(tempFilePath(QStringLiteral("ordered.ldb")), false));
    QVERIFY(grouped.open(tempFilePath(QStringLiteral("grouped.ldb")), false));
    QVERIFY(fill(&ordered));
    QVERIFY(fill(&grouped));
    std::unique_ptr<SourceReader> reader = source(order);
    const ImportOutcome inOrder = importAddressesInto(&ordered, *reader, editors, bound);
    reader = source(QStringLiteral("grouped"));
    const ImportOutcome inGroups = importAddressesInto(&grouped, *reader, editors, bound);
    QVERIFY(inOrder.ok);
    QVERIFY(inGroups.ok);
    QCOMPARE(readPersons(&ordered, false), readPersons(&grouped, false));
    QVERIFY(readPersons(&ordered, false).size() >= clubs * (members + 6));
    QCOMPARE(inOrder.clubs, inGroups.clubs);
    QStringList asked = inOrder.prompts;
    QStringList askedInGroups = inGroups.prompts;
    asked.sort();
    askedInGroups.sort();
    QCOMPARE(asked, askedInGroups);
    QVERIFY(!asked.isEmpty());
    QCOMPARE(inOrder.editors.size(), inGroups.editors.size());
    QVERIFY2(inOrder.personRowsRead <= inGroups.personRowsRead,
             qPrintable(QStringLiteral("%1 against %2").arg(inOrder.personRowsRead).arg(inGroups.personRowsRead)));
    QVERIFY(inGroups.personRowsRead >= clubs * members);
}

void TestMeldeImportDialog::personOfAnEntryChangedElsewhere_data()
{
    QTest::addColumn<QString>("way");
    // When the second connection writes: empty while the persons are
    // looked up, "hook:" and the entry before whose storing it writes (the
    // veto hook asks), or "editor:" and the entry whose score-sheet editor
    // is open.
    QTest::addColumn<QString>("moment");
    QTest::addColumn<QByteArray>("change");
    // The entries read back: their names and the names of their athletes.
    QTest::addColumn<QStringList>("stored");
    // Each entry named as not stored (its name), and why.
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<QStringList>("reasons");
    // How many of them the editors told in a box of their own (-1: those
    // refused as their score-sheet editor stored them, all but at the
    // look-up).
    QTest::addColumn<int>("toldWithEditors");

    const QByteArray club = "(SELECT ID FROM vereine WHERE Name = 'RV %1')";
    const auto clubOf = [&club](const QByteArray& name) { return QByteArray(club).replace("%1", name); };
    const auto gone = [](const QByteArray& first) { return "DELETE FROM sportler WHERE Vorname = '" + first + "';"; };
    const auto clubGone = [&clubOf](const QByteArray& name) {
        return "DELETE FROM sportler WHERE Verein = " + clubOf(name) + "; DELETE FROM vereine WHERE Name = 'RV "
               + name + "';";
    };
    // Another program stores a person of its own in the place of one.
    const auto replaced = [&](const QByteArray& first, const QByteArray& clubName) {
        return gone(first) + "INSERT INTO sportler (Verein, Vorname, Nachname, Attributes) VALUES (" + clubOf(clubName)
               + ", 'Zora', 'Fremd', 'A');";
    };
    const QByteArray annaMoved = "UPDATE sportler SET Ort = 'Neustadt', Str = 'Hauptstr. 1' WHERE Vorname = 'Anna';";
    const QByteArray annaToBerg = "UPDATE sportler SET Verein = " + clubOf("Berg") + " WHERE Vorname = 'Anna';";
    const QByteArray annaRenamed = "UPDATE sportler SET Vorname = 'Anja' WHERE Vorname = 'Anna';";
    // The club's row goes, its persons' rows stay.
    const QByteArray adlerRowGone = "DELETE FROM vereine WHERE Name = 'RV Adler';";

    const QString gonePrefix = QStringLiteral("Der Sportler <b>\u2068%1\u2069</b> ist nicht mehr in der Datenbank");
    const auto isGone = [&gonePrefix](const QString& name) { return gonePrefix.arg(name) + QStringLiteral("."); };
    const auto heldBy = [&gonePrefix](const QString& name, const QString& holder) {
        return gonePrefix.arg(name) + QStringLiteral(": seine Nummer trägt jetzt <b>\u2068%1\u2069</b>.").arg(holder);
    };
    const auto clubIsGone = [](const QString& name) {
        return QStringLiteral("Der Verein <b>\u2068RV Adler\u2069</b> des Sportlers <b>\u2068%1\u2069</b> ist nicht "
                              "mehr in der Datenbank.")
            .arg(name);
    };

    const QStringList all = {"Bernd Berg", "Anna Berger", "Berta Berger", "Carla Berger", "Erna Neu", "Dora Neu"};
    const auto without = [&all](const QStringList& names) {
        QStringList rest;
        for (const QString& name : all) {
            if (!names.contains(name))
                rest << name + QStringLiteral(": ") + name;
        }
        return rest;
    };
    const QStringList adler = {"Anna Berger", "Berta Berger", "Carla Berger"};
    for (const QString& way : {QStringLiteral("editors"), QStringLiteral("without editors"), QStringLiteral("quiet")}) {
        const QByteArray row = way.toUtf8() + ": ";
        QTest::newRow(row + "last person stored, its number given to Erna")
            << way << QString() << gone("Carla") << without({"Carla Berger"}) << QStringList{"Carla Berger"}
            << QStringList{heldBy("Carla Berger", "Erna Neu")} << -1;
        QTest::newRow(row + "last person stored, its number taken by another program")
            << way << QString() << replaced("Carla", "Adler") << without({"Carla Berger"})
            << QStringList{"Carla Berger"} << QStringList{heldBy("Carla Berger", "Zora Fremd")} << -1;
        QTest::newRow(row + "another person") << way << QString() << gone("Anna") << without({"Anna Berger"})
                                              << QStringList{"Anna Berger"} << QStringList{isGone("Anna Berger")} << -1;
        QTest::newRow(row + "a club with its person")
            << way << QString() << clubGone("Berg") << without({"Bernd Berg"}) << QStringList{"Bernd Berg"}
            << QStringList{isGone("Bernd Berg")} << -1;
        QTest::newRow(row + "the club of the last persons stored, their numbers given to Erna and Dora")
            << way << QString() << clubGone("Adler") << without(adler) << adler
            << QStringList{heldBy("Anna Berger", "Erna Neu"), heldBy("Berta Berger", "Dora Neu"),
                           isGone("Carla Berger")} << -1;
        QTest::newRow(row + "the club's row alone")
            << way << QString() << adlerRowGone << without(adler) << adler
            << QStringList{clubIsGone("Anna Berger"), clubIsGone("Berta Berger"), clubIsGone("Carla Berger")} << -1;
        QTest::newRow(row + "an address changed")
            << way << QString() << annaMoved << without({}) << QStringList() << QStringList() << -1;
        // The same person in another club: her entry is hers.
        QTest::newRow(row + "a person moved to another club")
            << way << QString() << annaToBerg << without({}) << QStringList() << QStringList() << -1;
        QTest::newRow(row + "a person renamed") << way << QString() << annaRenamed << without({"Anna Berger"})
                                                << QStringList{"Anna Berger"}
                                                << QStringList{heldBy("Anna Berger", "Anja Berger")} << -1;
        // The veto hook asks before an entry is stored: the persons were
        // read for the entries' checks before. With the editors, the
        // score-sheet editor stores the entry; a change while it is open is
        // found by its own checks first where they refuse the entry (the
        // person gone, Zora no athlete of its category), in their words.
        for (const QString& when : {QStringLiteral("hook:"), QStringLiteral("editor:")}) {
            const bool hook = when == QLatin1String("hook:");
            if (!hook && way != QLatin1String("editors"))
                continue;
            const QByteArray at = hook ? " as its entry is stored" : " while its score-sheet editor is open";
            const int toldFirst = hook ? -1 : 0;
            QTest::newRow(row + "the last person's number taken by another program" + at)
                << way << when + QStringLiteral("Dora Neu") << replaced("Dora", "Neu") << without({"Dora Neu"})
                << QStringList{"Dora Neu"} << QStringList{heldBy("Dora Neu", "Zora Fremd")} << toldFirst;
            QTest::newRow(row + "a person deleted" + at)
                << way << when + QStringLiteral("Anna Berger") << gone("Anna") << without({"Anna Berger"})
                << QStringList{"Anna Berger"} << QStringList{isGone("Anna Berger")} << toldFirst;
            QTest::newRow(row + "a person moved to another club" + at)
                << way << when + QStringLiteral("Anna Berger") << annaToBerg << without({}) << QStringList()
                << QStringList() << -1;
            QTest::newRow(row + "a person renamed" + at)
                << way << when + QStringLiteral("Anna Berger") << annaRenamed << without({"Anna Berger"})
                << QStringList{"Anna Berger"} << QStringList{heldBy("Anna Berger", "Anja Berger")} << -1;
        }
        QTest::newRow(row + "the club's row as its first entry is stored")
            << way << QStringLiteral("hook:Anna Berger") << adlerRowGone << without(adler) << adler
            << QStringList{clubIsGone("Anna Berger"), clubIsGone("Berta Berger"), clubIsGone("Carla Berger")}
            // Berta's and Carla's entries are refused before their editors.
            << 1;
    }
}

// A second connection changes the stored persons while the import runs:
// after the stored persons of the file were looked up (with the editors
// while the first person editor is open, else while the question about
// Carla's changes is asked) and before the new persons Erna and Dora (of
// the new club "RV Neu") are stored; while the veto hook asks before an
// entry is stored; or while an entry's score-sheet editor is open. Bernd of
// "RV Berg" was stored first, then Anna, Berta and Carla of "RV Adler".
// SQLite gives the number of a deleted last row to the next new one. Every
// entry read back is its own athlete's, also when she moved to another
// club; every entry whose athlete is gone or is another person now, or
// whose athlete's club is gone, is named in the summary with why.
void TestMeldeImportDialog::personOfAnEntryChangedElsewhere()
{
    QFETCH(QString, way);
    QFETCH(QString, moment);
    QFETCH(QByteArray, change);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, named);
    QFETCH(QStringList, reasons);
    QFETCH(int, toldWithEditors);

    Club berg = sourceClub(QStringLiteral("RV Berg"));
    QVERIFY(files->db->insertVerein(berg) > 0);
    Athlete bernd = sourceAthlete(QStringLiteral("Bernd"), QStringLiteral("Berg"), berg.ID);
    QVERIFY(files->db->insertSportler(bernd) > 0);
    QVERIFY(storeAddresses(files->db, {QStringLiteral("RV Adler")},
                           {{"Anna", "Berger"}, {"Berta", "Berger"}, {"Carla", "Berger"}}));
    // Carla's nation in the file differs from the stored one: the question
    // about it comes in every way of the import (answered No).
    const QByteArray carlaOfAustria = QByteArray(fullAthlete).replace("GER", "AUT");
    const QString path = tempFilePath(QStringLiteral("six.xml"));
    QVERIFY(writeTestFile(path, entriesFile(starter("RV Berg", "Bernd", "Berg") + starter("RV Adler", "Anna", "Berger")
                                            + starter("RV Adler", "Berta", "Berger")
                                            + starter("RV Adler", "Carla", "Berger", carlaOfAustria)
                                            + starter("RV Neu", "Erna", "Neu") + starter("RV Neu", "Dora", "Neu"))));

    const bool editors = way == QLatin1String("editors");
    const bool quiet = way == QLatin1String("quiet");
    bool changed = false;
    const auto changeNow = [&] {
        if (!changed)
            changed = execElsewhere(files->db->fileName, change);
    };
    const RealEditors real;
    PromptRecorder recorder;
    const bool lookUp = moment.isEmpty();
    const QString entry = moment.section(QLatin1Char(':'), 1);
    const AnswerByTitle answers({{QStringLiteral("Import"), int(QMessageBox::No)}}, [&] {
        if (!editors && lookUp)
            changeNow();
    });
    for (int i = 0; i < 12; ++i) {
        recorder.queueDialog([&](QDialog& editor) {
            if (lookUp && qobject_cast<SportlerEdit*>(&editor))
                changeNow();
            auto* sheet = qobject_cast<ACSheetEdit*>(&editor);
            if (moment.startsWith(QLatin1String("editor:")) && sheet && sheet->editedRecord().WbName == entry)
                changeNow();
            return saveEditor(editor);
        });
    }
    // A window of the program that asks before an entry is stored; the
    // other program writes while it asks.
    QObject hookWindow;
    QObject::connect(files->db, &MeldeListeDB::competitorHook, &hookWindow, [&](ACCompetitorData& stored, bool&) {
        if (!moment.startsWith(QLatin1String("hook:")) || stored.WbName != entry)
            return;
        askYesNo(QStringLiteral("Startnummer"), QStringLiteral("Startnummer vergeben?"), QMessageBox::Question, true);
        changeNow();
    });
    MeldeImportDialog dialog(editors);
    QVERIFY2(dialog.importChosenFile(path, ImportKavo, files->db, files->rules, false, false, quiet),
             qPrintable(dialog.errorText));
    QVERIFY(changed);
    QCOMPARE(entriesElsewhere(files->db->fileName), stored);

    // The summary as the box shows it; a quiet import shows none.
    QString summary = dialog.report;
    if (!quiet) {
        QCOMPARE(recorder.prompts.last().title, QStringLiteral("Kavo - Qt"));
        summary = recorder.prompts.last().text;
        QVERIFY(recorder.prompts.last().detailedText.isEmpty());
    }
    QVERIFY2(summary.contains(QStringLiteral("<b>%1 neue</b> Wertungsbögen übernommen<br><b>0 identische</b> "
                                             "Wertungsbögen ignoriert<br>")
                                  .arg(stored.size())),
             qPrintable(summary));
    QCOMPARE(dialog.notStored.size(), named.size());
    if (named.isEmpty()) {
        QVERIFY2(!summary.contains(QStringLiteral("nicht übernommene")), qPrintable(summary));
        return;
    }
    QVERIFY2(summary.contains(QStringLiteral("<br><b>%1 nicht übernommene</b> Wertungsbögen:<ul><li>")
                                  .arg(named.size())),
             qPrintable(summary));
    for (int i = 0; i < named.size(); ++i) {
        QVERIFY2(summary.contains(QStringLiteral("<li>\u2068%1\u2069<br>%2</li>").arg(named.at(i), reasons.at(i))),
                 qPrintable(summary));
        QVERIFY2(dialog.notStored.at(i).startsWith(named.at(i) + QStringLiteral(": Der ")),
                 qPrintable(dialog.notStored.at(i)));
    }
    // The reason is the athlete's alone.
    QVERIFY2(!summary.contains(QStringLiteral("MUSS")), qPrintable(summary));
    // Each is told at once as well, in a box of its own (by its score-sheet
    // editor as it stores the entry); with the editors an entry refused
    // before it is offered to an editor is told by the summary alone.
    int told = 0;
    for (const UserPrompt& prompt : qAsConst(recorder.prompts)) {
        if (prompt.icon == QMessageBox::Critical && prompt.text.contains(QStringLiteral("nicht mehr in der Datenbank")))
            ++told;
    }
    if (!editors)
        QCOMPARE(told, named.size());
    else
        QCOMPARE(told, toldWithEditors >= 0 ? toldWithEditors : lookUp ? 0 : named.size());
}

void TestMeldeImportDialog::riderDeletedBeforeLookedUp_data()
{
    QTest::addColumn<QString>("way");
    for (const char* way : {"editors", "without editors", "quiet"})
        QTest::newRow(way) << QString::fromLatin1(way);
}

// Five riders of "RV Adler", stored, each with a sheet in the file, which
// gives Berta, the second, the nation AUT. While the import asks whether to
// take that over (No), another program deletes Carla, whom the import looks
// up after Berta. The import goes on: Carla counts as found, the other four
// sheets are stored and hers is named as not stored, her rider gone; with
// the look-ups without editors as with the former ones, which ask, tell
// and store the same, and as with the editors.
void TestMeldeImportDialog::riderDeletedBeforeLookedUp()
{
    QFETCH(QString, way);
    const bool editors = way == QLatin1String("editors");
    const bool quiet = way == QLatin1String("quiet");
    const QStringList riders = {"Anna", "Berta", "Carla", "Dora", "Erna"};
    const QByteArray ofAustria = QByteArray(fullAthlete).replace("GER", "AUT");
    QByteArray sheets;
    for (const QString& rider : riders)
        sheets += starter("RV Adler", rider.toUtf8(), "Berger",
                          rider == QLatin1String("Berta") ? ofAustria : fullAthlete);
    const QString path = tempFilePath(QStringLiteral("five.xml"));
    QVERIFY(writeTestFile(path, entriesFile(sheets)));

    struct Outcome
    {
        // Imported, with Carla deleted during it; else why not.
        bool imported = false;
        QString error;
        QStringList prompts;
        QStringList entries;
        QString report;
        QStringList notStored;
        QStringList persons;
    };
    const auto importInto = [&](MeldeListeDB* db, bool reference) {
        Outcome outcome;
        QVector<QStringList> stored;
        for (const QString& rider : riders)
            stored << QStringList{rider, QStringLiteral("Berger")};
        if (!storeAddresses(db, {QStringLiteral("RV Adler")}, stored))
            return outcome;
        const RealEditors real;
        PromptRecorder recorder;
        for (int i = 0; i < riders.size(); ++i)
            recorder.queueDialog(saveEditor);
        int deleted = 0;
        const AnswerByTitle answers({{QStringLiteral("Import"), int(QMessageBox::No)}}, [&] {
            if (deleted == 0)
                deleted = execElsewhere(db->fileName, "DELETE FROM sportler WHERE Vorname = 'Carla';") ? 1 : -1;
        });
        MeldeImportDialog dialog(editors);
        dialog.referenceLookUps = reference;
        outcome.imported = dialog.importChosenFile(path, ImportKavo, db, files->rules, false, false, quiet);
        outcome.error = deleted == 1 ? dialog.errorText : QStringLiteral("Carla not deleted");
        outcome.imported = outcome.imported && deleted == 1;
        for (const UserPrompt& prompt : qAsConst(recorder.prompts))
            outcome.prompts << prompt.title + QLatin1Char('|') + prompt.text;
        outcome.entries = entriesElsewhere(db->fileName);
        outcome.report = dialog.report;
        outcome.notStored = dialog.notStored;
        outcome.persons = rowsElsewhere(db->fileName, "sportler");
        return outcome;
    };
    MeldeListeDB referenceFile;
    QVERIFY(referenceFile.open(tempFilePath(QStringLiteral("reference.ldb")), false));
    const Outcome reference = importInto(&referenceFile, true);
    const Outcome outcome = importInto(files->db, false);
    QVERIFY2(reference.imported, qPrintable(reference.error));
    QVERIFY2(outcome.imported, qPrintable(outcome.error));

    QCOMPARE(outcome.entries, QStringList({"Anna Berger: Anna Berger", "Berta Berger: Berta Berger",
                                           "Dora Berger: Dora Berger", "Erna Berger: Erna Berger"}));
    QVERIFY2(outcome.report.contains(QStringLiteral("<br><b>0 neue</b> Sportler übernommen<br><b>5 identische</b> "
                                                    "Sportler ignoriert<br>")),
             qPrintable(outcome.report));
    QVERIFY2(outcome.report.contains(QStringLiteral("<b>4 neue</b> Wertungsbögen übernommen")),
             qPrintable(outcome.report));
    QVERIFY2(outcome.report.contains(QStringLiteral("<li>\u2068Carla Berger\u2069<br>Der Sportler "
                                                    "<b>\u2068Carla Berger\u2069</b> ist nicht mehr in der "
                                                    "Datenbank.</li>")),
             qPrintable(outcome.report));
    QCOMPARE(outcome.notStored.size(), 1);
    QCOMPARE(outcome.persons.size(), 4);
    // One question of changes, about Berta; "Ok" is no reason given
    // anywhere.
    const QStringList questions = outcome.prompts.filter(QRegularExpression(QStringLiteral("^Import\\|")));
    QCOMPARE(questions.size(), 1);
    QVERIFY2(questions.first().startsWith(QStringLiteral("Import|Die aktuelle Meldung enthält <b>Änderungen</b> "
                                                         "für <b>\u2068Berta Berger\u2069</b>")),
             qPrintable(questions.first()));
    QVERIFY2(!outcome.report.contains(QStringLiteral("<br>Ok")), qPrintable(outcome.report));

    QCOMPARE(outcome.prompts, reference.prompts);
    QCOMPARE(outcome.entries, reference.entries);
    QCOMPARE(outcome.report, reference.report);
    QCOMPARE(outcome.notStored, reference.notStored);
    QCOMPARE(outcome.persons, reference.persons);
}

// A person stored by another program while the import's first person editor
// is open comes next in the file: the editor opened for it warns once that
// the person exists, then asks whether to merge. Yes: the entry is the
// stored person's.
void TestMeldeImportDialog::storedNameWarnedOnce()
{
    Club adler = sourceClub(QStringLiteral("RV Adler"));
    QVERIFY(files->db->insertVerein(adler) > 0);
    const int club = adler.ID;
    Athlete anna = sourceAthlete(QStringLiteral("Anna"), QStringLiteral("Berger"), club);
    QVERIFY(files->db->insertSportler(anna) > 0);
    const QString path = tempFilePath(QStringLiteral("two.xml"));
    QVERIFY(writeTestFile(path, entriesFile(starter("RV Adler", "Erna", "Neu") + starter("RV Adler", "Carla", "Neu"))));

    const RealEditors editors;
    PromptRecorder recorder;
    const AnswerByTitle answers({{QStringLiteral("Kavoline-Qt Person"), int(QMessageBox::Yes)}});
    bool stored = false;
    for (int i = 0; i < 4; ++i) {
        recorder.queueDialog([&](QDialog& editor) {
            if (!stored && qobject_cast<SportlerEdit*>(&editor)) {
                Athlete carla = sourceAthlete(QStringLiteral("Carla"), QStringLiteral("Neu"), club);
                stored = execElsewhere(files->db->fileName, carla.storeStatement().toText().toUtf8());
            }
            return saveEditor(editor);
        });
    }
    MeldeImportDialog dialog(true);
    QVERIFY2(dialog.importChosenFile(path, ImportKavo, files->db, files->rules, false, false, false),
             qPrintable(dialog.errorText));
    QVERIFY(stored);
    QStringList boxes;
    for (const UserPrompt& prompt : qAsConst(recorder.prompts))
        boxes << prompt.title;
    QCOMPARE(boxes, (QStringList{"MeldungsImport", "Eintrag vorhanden", "Kavoline-Qt Person", "Kavo - Qt"}));
    QCOMPARE(recorder.prompts.at(1).text, QStringLiteral("Sportler '\u2068Carla Neu\u2069' existiert bereits!\n"));
    // The person editor ran once for each person; Carla is the one stored
    // elsewhere, her entry hers.
    const QStringList persons = rowsElsewhere(files->db->fileName, "sportler");
    QCOMPARE(persons.size(), 3);
    QCOMPARE(rowsElsewhere(files->db->fileName, "starter").size(), 2);
    ACCompetitorData carlasEntry;
    QVERIFY(files->db->getACCompetitorById(carlasEntry, dialog.importedIds.last()));
    const QStringList carla = persons.filter(QStringLiteral("|Carla|Neu|"));
    QCOMPARE(carla.size(), 1);
    QCOMPARE(carlasEntry.team.regulars.value(0), carla.first().section(QLatin1Char('|'), 1, 1).toInt());
}

// An athlete stored with every value (a man born 14 May 1990, athlete and
// commissaire) imported again from a source that lacks some of them, in
// each format that reads persons: nothing it lacks is offered as a change
// or taken over the stored value. Where the source gives no birth date the
// stored athlete is only similar (asked, answered Yes). The entry is
// stored with the stored athlete.
void TestMeldeImportDialog::missingValuesKeepTheStored_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("file");  // empty: a workbook
    QTest::addColumn<bool>("similar");
    const QByteArray man = "<AK>E</AK><Geschlecht>m</Geschlecht>";
    const QByteArray licence = "<Lizenznummer>10012345678</Lizenznummer><Nation>GER</Nation>";
    const QByteArray born = "<Jahrgang>1990</Jahrgang><Geb Tag=\"14\" Monat=\"5\"/>";
    const auto entries = [&man](const QByteArray& athlete, const QByteArray& head = QByteArray()) {
        return entriesFile(starter("RV Adler", "Lukas", "Zimmermann", athlete, head.isEmpty() ? man : head));
    };
    QTest::newRow("entries file without Geschlecht") << int(ImportKavo) << entries(licence + born) << false;
    QTest::newRow("entries file without birth date")
        << int(ImportKavo) << entries(licence + "<Geschlecht>m</Geschlecht>") << true;
    QTest::newRow("entries file of Jahrgang 0, as written without one")
        << int(ImportKavo) << entries(licence + "<Jahrgang>0</Jahrgang><Geb Tag=\"0\" Monat=\"0\"/><Geschlecht>m</Geschlecht>")
        << true;
    QTest::newRow("entries file of the birth year alone")
        << int(ImportKavo) << entries(licence + "<Jahrgang>1990</Jahrgang><Geschlecht>m</Geschlecht>") << false;
    QTest::newRow("entries file of an empty UCI-ID, without nation")
        << int(ImportKavo) << entries("<Lizenznummer></Lizenznummer>" + born + "<Geschlecht>m</Geschlecht>") << false;
    QTest::newRow("entries file without age class and gender")
        << int(ImportKavo) << entries(licence + born, "<Disziplin>1er Kunst</Disziplin>") << false;
    QTest::newRow("entries file of the names alone") << int(ImportKavo) << entries(QByteArray()) << true;
    QTest::newRow("registration without Geschlecht, Gebdat and UCIId")
        << int(ImportKurasXml)
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Kunstradmeldung><Hauptversion>17</Hauptversion>"
                      "<VereinMeldung>RV Adler</VereinMeldung><Starter><Kopf><Disziplin>1er Kunstradsport</Disziplin>"
                      "<Startername>Lukas</Startername></Kopf><Sportler><Vorname>Lukas</Vorname>"
                      "<Nachname>Zimmermann</Nachname><LKZ>GER</LKZ></Sportler><Uebungen><Uebung>"
                      "<Reihenfolge>1</Reihenfolge><Nr>1001a</Nr></Uebung><Uebung><Reihenfolge>2</Reihenfolge>"
                      "<Nr>1002b</Nr></Uebung></Uebungen><Aufgestellt>7,50</Aufgestellt></Starter></Kunstradmeldung>\n")
        << true;
    QTest::newRow("workbook without category, birth date and UCI-ID") << int(ImportWorkbook) << QByteArray() << true;
}

void TestMeldeImportDialog::missingValuesKeepTheStored()
{
    QFETCH(int, format);
    QFETCH(QByteArray, file);
    QFETCH(bool, similar);
    Club adler = sourceClub(QStringLiteral("RV Adler"));
    QVERIFY(files->db->insertVerein(adler) > 0);
    Athlete lukas = sourceAthlete(QStringLiteral("Lukas"), QStringLiteral("Zimmermann"), adler.ID);
    lukas.gender = 1;
    lukas.birthDate = QDate(1990, 5, 14);
    lukas.attributes = Athlete::AthleteRole | Athlete::CommissaireRole;
    QVERIFY(files->db->insertSportler(lukas) > 0);
    const QStringList before = rowsElsewhere(files->db->fileName, "sportler");

    QString path;
    if (file.isEmpty()) {
        path = tempFilePath(QStringLiteral("lukas.xlsx"));
        std::unique_ptr<ExcelWriter> writer = ExcelWriter::create(path);
        writer->addSheet(QStringLiteral("figure"));
        writer->write(0, 0, 2022);
        writer->addSheet(QStringLiteral("E1"));
        writer->write(4, 6, QStringLiteral("RV Adler"));
        writer->write(2, 2, QStringLiteral("Zimmermann Lukas"));
        writer->write(9, 0, QStringLiteral("Seq."));
        for (int i = 0; i < 30; ++i)
            writer->write(12 + i, 0, i + 1);
        writer->write(12, 1, QStringLiteral("1001a"));
        writer->write(13, 1, QStringLiteral("1002b"));
        QVERIFY(writer->save(path));
    } else {
        path = tempFilePath(QStringLiteral("lukas.xml"));
        QVERIFY(writeTestFile(path, file));
    }
    PromptRecorder recorder;
    const AnswerByTitle answers({{QStringLiteral("Ähnliche Einträge"), int(QMessageBox::Yes)}});
    MeldeImportDialog dialog(false);
    QVERIFY2(dialog.importChosenFile(path, format, files->db, files->rules, false, false, false),
             qPrintable(dialog.errorText));
    const QStringList titles = promptTitles(recorder);
    QVERIFY2(!titles.contains(QStringLiteral("Import")), qPrintable(texts(recorder).join("\n")));
    QCOMPARE(titles.count(QStringLiteral("Ähnliche Einträge")), similar ? 1 : 0);
    QCOMPARE(rowsElsewhere(files->db->fileName, "sportler"), before);
    const QStringList entries = rowsElsewhere(files->db->fileName, "starter");
    QCOMPARE(entries.size(), 1);
    ACCompetitorData entry;
    QVERIFY(files->db->getACCompetitorById(entry, dialog.importedIds.value(0)));
    QCOMPARE(entry.team.regulars, QList<int>{lukas.ID});
}

// An entries file without a rules date, or of rules before 2008, is refused
// for it before anything is stored, with the reason in the one box that
// ends the import.
void TestMeldeImportDialog::refusedForItsRulesBeforeStoring_data()
{
    QTest::addColumn<QByteArray>("software");  // in place of the file's Software element
    QTest::newRow("no rules date") << QByteArray();
    QTest::newRow("rules of 2006") << QByteArray("<Software><Reglement>01.01.2006</Reglement></Software>");
}

void TestMeldeImportDialog::refusedForItsRulesBeforeStoring()
{
    QFETCH(QByteArray, software);
    const QString path = tempFilePath(QStringLiteral("old.xml"));
    QByteArray xml = entriesFile(starter("RV Neu", "Erna", "Neu"));
    xml.replace("<Software><Reglement>15.03.2022</Reglement></Software>", software);
    QVERIFY(writeTestFile(path, xml));
    const RealEditors editors;
    PromptRecorder recorder;
    MeldeImportDialog dialog(true);
    QVERIFY(!dialog.importChosenFile(path, ImportKavo, files->db, files->rules, false, false, false));
    QCOMPARE(promptTitles(recorder), (QStringList{"MeldungsImport", "Kavo - Qt"}));
    QCOMPARE(recorder.prompts.last().icon, int(QMessageBox::Critical));
    QCOMPARE(recorder.prompts.last().text,
             QStringLiteral("<html>Die Meldung basiert auf dem <b>veralteten Reglement</b> (1998 - 2006).<br><br>Die "
                            "Wertungsbögen können nicht importiert werden.<br><br>Der Import wurde abgebrochen, bevor "
                            "etwas gespeichert wurde.</html>"));
    QVERIFY(recorder.dialogs.isEmpty());
    for (const char* table : {"vereine", "sportler", "starter"})
        QVERIFY(rowsElsewhere(files->db->fileName, table).isEmpty());
}

// Lukas, stored born 12 May 1994, imported again from a file that gives his
// birth date whole, as month and year, as the year alone or not at all, in
// each way of the import: the file's date counts in the parts it gives.
// Where those agree with the stored date nothing is offered and the stored
// day stays; where they differ the change is offered (and taken, Yes).
// Without a birth date Lukas is only similar (asked, Yes).
void TestMeldeImportDialog::birthDateOfTheFileInItsParts_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QByteArray>("born");
    QTest::addColumn<QString>("offered");  // the change question's line, empty when none
    QTest::addColumn<QDate>("stored");
    const QByteArray year = "<Jahrgang>1994</Jahrgang>";
    const QDate may12(1994, 5, 12);
    for (const QString& way : {QStringLiteral("editors"), QStringLiteral("without editors"), QStringLiteral("quiet")}) {
        const QByteArray row = way.toUtf8() + ": ";
        QTest::newRow(row + "whole, the stored day") << way << year + "<Geb Tag=\"12\" Monat=\"5\"/>" << QString()
                                                     << may12;
        QTest::newRow(row + "whole, another day")
            << way << year + "<Geb Tag=\"14\" Monat=\"5\"/>"
            << "<b>geboren:</b>  \u206812.05.1994\u2069 --> \u206814.05.1994\u2069<br>" << QDate(1994, 5, 14);
        QTest::newRow(row + "whole, 1 January")
            << way << year + "<Geb Tag=\"1\" Monat=\"1\"/>"
            << "<b>geboren:</b>  \u206812.05.1994\u2069 --> \u206801.01.1994\u2069<br>" << QDate(1994, 1, 1);
        QTest::newRow(row + "month and year, the stored month") << way << year + "<Geb Monat=\"5\"/>" << QString()
                                                                << may12;
        QTest::newRow(row + "month and year, another month")
            << way << year + "<Geb Monat=\"6\"/>"
            << "<b>geboren:</b>  \u206812.05.1994\u2069 --> \u206806.1994\u2069<br>" << QDate(1994, 6, 1);
        QTest::newRow(row + "the year alone") << way << year + "<Geb/>" << QString() << may12;
        QTest::newRow(row + "the year alone, without Geb") << way << year << QString() << may12;
        // A quiet import asks no similarity question: the person without
        // birth date is another one there.
        if (way != QLatin1String("quiet"))
            QTest::newRow(row + "none") << way << QByteArray() << QString() << may12;
    }
}

void TestMeldeImportDialog::birthDateOfTheFileInItsParts()
{
    QFETCH(QString, way);
    QFETCH(QByteArray, born);
    QFETCH(QString, offered);
    QFETCH(QDate, stored);
    const int lukas = storeLukas(files->db);
    QVERIFY(lukas > 0);
    const QString path = tempFilePath(QStringLiteral("lukas.xml"));
    QVERIFY(writeTestFile(path, entriesFile(manOfAdler("Lukas", "Zimmermann", born))));
    const bool editors = way == QLatin1String("editors");
    const RealEditors real;
    PromptRecorder recorder;
    recorder.queueDialog(saveEditor);
    const AnswerByTitle answers({{QStringLiteral("Ähnliche Einträge"), int(QMessageBox::Yes)},
                                 {QStringLiteral("Import"), int(QMessageBox::Yes)}});
    MeldeImportDialog dialog(editors);
    QVERIFY2(dialog.importChosenFile(path, ImportKavo, files->db, files->rules, false, false,
                                     way == QLatin1String("quiet")),
             qPrintable(dialog.errorText));
    const QStringList changes = promptTexts(recorder, QStringLiteral("Import"));
    if (offered.isEmpty()) {
        QVERIFY2(changes.isEmpty(), qPrintable(changes.join('\n')));
    } else {
        QCOMPARE(changes.size(), 1);
        QVERIFY2(changes.first().contains(offered), qPrintable(changes.first()));
    }
    // Lukas alone, with the date as the file gave it or as stored; his entry
    // his.
    QCOMPARE(rowsElsewhere(files->db->fileName, "sportler").size(), 1);
    QCOMPARE(birthDateElsewhere(files->db->fileName, lukas), stored);
    QCOMPARE(entriesElsewhere(files->db->fileName), QStringList{"Lukas Zimmermann: Lukas Zimmermann"});
}

// The question about the rules of another year answered Yes or No, and a
// file refused for its rules (no rules date, rules of 2007): the question is
// asked before anything is stored; No stores the club and the persons of
// the file and no score sheet nor team, as its words say, and the import
// ends with the reason; Yes opens every entry's editor. A refused file
// stores nothing and says so, without the question.
void TestMeldeImportDialog::rulesQuestionDecidesTheSheets_data()
{
    QTest::addColumn<QByteArray>("software");  // in place of the file's Software element
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<int>("persons");
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("last");  // the text of the last box
    const QString refused = QStringLiteral(
        "<html>Die Meldung basiert auf dem <b>veralteten Reglement</b> (1998 - 2006).<br><br>Die Wertungsbögen können "
        "nicht importiert werden.<br><br>Der Import wurde abgebrochen, bevor etwas gespeichert wurde.</html>");
    for (const int answer : {int(QMessageBox::Yes), int(QMessageBox::No)}) {
        const QByteArray said = answer == QMessageBox::Yes ? "Ja: " : "Nein: ";
        const QByteArray other = "<Software><Reglement>15.03.2017</Reglement></Software>";
        if (answer == QMessageBox::Yes)
            QTest::newRow(said + "rules of another year")
                << other << answer << QStringList{"Kavo-Qt Importer", "Kavo - Qt"} << 2 << 2 << QString();
        else
            QTest::newRow(said + "rules of another year")
                << other << answer << QStringList{"Kavo-Qt Importer", "Kavo - Qt", "Kavo - Qt"} << 2 << 0
                << QStringLiteral("<html>Die Wertungsbögen wurden nicht importiert: die Meldung beruht auf dem "
                                  "Reglement von <b>2017</b>, das Programm verwendet das Reglement Stand "
                                  "<b>15.03.2022</b>.</html>");
        QTest::newRow(said + "no rules date") << QByteArray() << answer << QStringList{"Kavo - Qt"} << 0 << 0
                                              << refused;
        QTest::newRow(said + "rules of 2007") << QByteArray("<Software><Reglement>01.01.2007</Reglement></Software>")
                                              << answer << QStringList{"Kavo - Qt"} << 0 << 0 << refused;
    }
}

void TestMeldeImportDialog::rulesQuestionDecidesTheSheets()
{
    QFETCH(QByteArray, software);
    QFETCH(int, answer);
    QFETCH(QStringList, boxes);
    QFETCH(int, persons);
    QFETCH(int, entries);
    QFETCH(QString, last);
    const QString path = tempFilePath(QStringLiteral("rules.xml"));
    // Two singles of new persons, the first with a team e-mail (its team is
    // stored with its entry).
    QByteArray erna = starter("RV Neu", "Erna", "Neu");
    erna.replace("<WBName>", "<TeamMail>team@example.org</TeamMail><WBName>");
    QByteArray xml = entriesFile(erna + starter("RV Neu", "Dora", "Neu"));
    xml.replace("<Software><Reglement>15.03.2022</Reglement></Software>", software);
    QVERIFY(writeTestFile(path, xml));
    const RealEditors real;
    PromptRecorder recorder;
    recorder.queueAnswer(answer);
    for (int i = 0; i < 3; ++i)
        recorder.queueDialog(saveEditor);
    MeldeImportDialog dialog(false);
    QCOMPARE(dialog.importChosenFile(path, ImportKavo, files->db, files->rules, false, false, false),
             entries > 0);
    QCOMPARE(promptTitles(recorder), boxes);
    // The question came before anything was stored; each editor opened was
    // an entry's.
    QCOMPARE(recorder.dialogs.size(), entries);
    QCOMPARE(rowsElsewhere(files->db->fileName, "vereine").size(), persons > 0 ? 1 : 0);
    QCOMPARE(rowsElsewhere(files->db->fileName, "sportler").size(), persons);
    QCOMPARE(rowsElsewhere(files->db->fileName, "starter").size(), entries);
    QCOMPARE(rowsElsewhere(files->db->fileName, "Teams").size(), entries > 0 ? 1 : 0);
    if (!last.isEmpty()) {
        QCOMPARE(recorder.prompts.last().text, last);
        QCOMPARE(recorder.prompts.last().icon, int(QMessageBox::Critical));
    }
    if (boxes.size() > 2) {
        // The summary of what No stored: the club and the persons.
        const QString summary = recorder.prompts.at(1).text;
        QVERIFY2(summary.contains(QStringLiteral("<b>1 neue</b> Vereine übernommen")), qPrintable(summary));
        QVERIFY2(summary.contains(QStringLiteral("<b>2 neue</b> Sportler übernommen")), qPrintable(summary));
        QVERIFY2(!summary.contains(QStringLiteral("Wertungsbögen übernommen")), qPrintable(summary));
    }
}

// Lukas, stored, is in the file twice: first as "Lukas", then as "Lucas",
// whom the user confirms as the same (similar, Yes) and whose new first
// name the user takes over (Yes). The entry of Lukas, earlier in the file,
// is stored with him as well: a change the import made itself refuses
// none of his entries.
void TestMeldeImportDialog::ownRenameBeforeAnEarlierEntry_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("editors") << "editors";
    QTest::newRow("without editors") << "without editors";
}

void TestMeldeImportDialog::ownRenameBeforeAnEarlierEntry()
{
    QFETCH(QString, way);
    const int lukas = storeLukas(files->db);
    QVERIFY(lukas > 0);
    const QByteArray born = "<Jahrgang>1994</Jahrgang><Geb Tag=\"12\" Monat=\"5\"/>";
    const QString path = tempFilePath(QStringLiteral("renamed.xml"));
    QVERIFY(writeTestFile(path, entriesFile(manOfAdler("Lukas", "Zimmermann", born)
                                            + manOfAdler("Lucas", "Zimmermann", born, "1004a 1005a"))));
    const RealEditors real;
    PromptRecorder recorder;
    for (int i = 0; i < 2; ++i)
        recorder.queueDialog(saveEditor);
    const AnswerByTitle answers({{QStringLiteral("Ähnliche Einträge"), int(QMessageBox::Yes)},
                                 {QStringLiteral("Import"), int(QMessageBox::Yes)}});
    MeldeImportDialog dialog(way == QLatin1String("editors"));
    QVERIFY2(dialog.importChosenFile(path, ImportKavo, files->db, files->rules, false, false, false),
             qPrintable(dialog.errorText));
    QCOMPARE(promptTexts(recorder, QStringLiteral("Ähnliche Einträge")).size(), 1);
    const QStringList changes = promptTexts(recorder, QStringLiteral("Import"));
    QCOMPARE(changes.size(), 1);
    QVERIFY2(changes.first().contains(QStringLiteral("<b>Vorname:</b>  \u2068Lukas\u2069 --> \u2068Lucas\u2069")),
             qPrintable(changes.first()));
    const QStringList persons = rowsElsewhere(files->db->fileName, "sportler");
    QCOMPARE(persons.size(), 1);
    QVERIFY2(persons.first().contains(QStringLiteral("|Lucas|Zimmermann|")), qPrintable(persons.first()));
    QCOMPARE(entriesElsewhere(files->db->fileName),
             (QStringList{"Lucas Zimmermann: Lucas Zimmermann", "Lucas Zimmermann: Lucas Zimmermann"}));
    QVERIFY(dialog.notStored.isEmpty());
    QCOMPARE(dialog.importedIds.size(), 2);
    for (const int id : qAsConst(dialog.importedIds)) {
        ACCompetitorData entry;
        QVERIFY(files->db->getACCompetitorById(entry, id));
        QCOMPARE(entry.team.regulars, QList<int>{lukas});
    }
}

// Through the import dialog with the program's editors, each saved as the
// user saves it, into a file that holds Lukas and his team of an older best
// result: his entry's newer best result updates his team, and a new entry
// with a team e-mail stores its team, each with its entry.
void TestMeldeImportDialog::teamsStoredThroughTheEditors()
{
    const int lukas = storeLukas(files->db);
    QVERIFY(lukas > 0);
    const int olderId = storeSingleTeam(files->db, lukas, QStringLiteral("Lukas Zimmermann"), QDate(2020, 5, 1), 5000);
    QVERIFY(olderId > 0);
    QByteArray lukasEntry = manOfAdler("Lukas", "Zimmermann", "<Jahrgang>1994</Jahrgang><Geb Tag=\"12\" Monat=\"5\"/>");
    lukasEntry.replace("<WBName>", "<Bestleistung><Punkte>60,00</Punkte><Datum>1.6.2023</Datum><Ort>Xdorf</Ort>"
                                   "</Bestleistung><WBName>");
    QByteArray erna = starter("RV Adler", "Erna", "Neu",
                              "<Nation>GER</Nation><Jahrgang>1990</Jahrgang><Geb Tag=\"1\" Monat=\"3\"/>"
                              "<Geschlecht>w</Geschlecht>");
    erna.replace("<WBName>", "<TeamMail>team@example.org</TeamMail><WBName>");
    const QString path = tempFilePath(QStringLiteral("teams.xml"));
    QVERIFY(writeTestFile(path, entriesFile(lukasEntry + erna)));
    const RealEditors real;
    PromptRecorder recorder;
    recorder.queueDialog(choose(path));
    for (int i = 0; i < 3; ++i)
        recorder.queueDialog(saveEditor);
    MeldeImportDialog dialog(true);
    QVERIFY2(dialog.importFile(files->db, files->rules, false, false, false), qPrintable(dialog.errorText));
    QVERIFY(dialog.notStored.isEmpty());
    QCOMPARE(entriesElsewhere(files->db->fileName),
             (QStringList{"Lukas Zimmermann: Lukas Zimmermann", "Erna Neu: Erna Neu"}));
    QCOMPARE(rowsElsewhere(files->db->fileName, "Teams").size(), 2);
    QCOMPARE(dialog.importedIds.size(), 2);
    ACCompetitorData entry;
    QVERIFY(files->db->getACCompetitorById(entry, dialog.importedIds.at(0)));
    QCOMPARE(entry.team.ID, olderId);
    ACTeamData team;
    QVERIFY(files->db->getTeamById(team, olderId));
    QCOMPARE(team.BestDatum, QDate(2023, 6, 1));
    QCOMPARE(team.BestOrt, QStringLiteral("Xdorf"));
    QCOMPARE(team.Best, quint16(6000));
    QVERIFY(files->db->getACCompetitorById(entry, dialog.importedIds.at(1)));
    QVERIFY(entry.team.ID > olderId);
    QVERIFY(files->db->getTeamById(team, entry.team.ID));
    QCOMPARE(team.Email, QStringLiteral("team@example.org"));
}

// The questions of the dialog's person editors, each asked once for a
// record, whatever the answer: the look-up's similarity question is not
// asked again by the editor opened for the person (nor on saving it); an
// athlete without UCI-ID is warned of once and stored as the import stores
// him; a person another program stored meanwhile is told to exist once,
// and the merge asked once: No refuses the save, saying why, without the
// question (the import ends without the person), Yes merges.
void TestMeldeImportDialog::questionsAskedOncePerRecord_data()
{
    QTest::addColumn<QByteArray>("file");
    // Carla is stored by another program while the first person editor is
    // open.
    QTest::addColumn<bool>("carlaElsewhere");
    QTest::addColumn<int>("answer");  // to the similarity or merge question
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<bool>("imported");
    QTest::addColumn<int>("persons");

    const QByteArray born = "<Jahrgang>1994</Jahrgang><Geb Tag=\"12\" Monat=\"5\"/>";
    const QByteArray lucas = entriesFile(manOfAdler("Lucas", "Zimmermann", born));
    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    QTest::newRow("similar, No") << lucas << false << no << QStringList{"similar"} << true << 2;
    QTest::newRow("similar, Yes") << lucas << false << yes << QStringList{"similar", "changes"} << true << 1;
    QByteArray withoutUci = entriesFile(starter("RV Adler", "Erna", "Neu"));
    withoutUci.replace("<Lizenznummer>10012345678</Lizenznummer>", "");
    QTest::newRow("without UCI-ID") << withoutUci << false << yes << QStringList{"UCI warning"} << true << 2;
    const QByteArray twoNew = entriesFile(starter("RV Adler", "Erna", "Neu") + starter("RV Adler", "Carla", "Neu"));
    QTest::newRow("stored meanwhile, merge No")
        << twoNew << true << no << QStringList{"exists", "merge", "merge declined"} << false << 3;
    QTest::newRow("stored meanwhile, merge Yes") << twoNew << true << yes << QStringList{"exists", "merge"} << true
                                                 << 3;
}

void TestMeldeImportDialog::questionsAskedOncePerRecord()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, carlaElsewhere);
    QFETCH(int, answer);
    QFETCH(QStringList, asked);
    QFETCH(bool, imported);
    QFETCH(int, persons);
    const int lukas = storeLukas(files->db);
    QVERIFY(lukas > 0);
    Athlete stored;
    QVERIFY(files->db->getAthlete(stored, lukas));
    const QString path = tempFilePath(QStringLiteral("asked.xml"));
    QVERIFY(writeTestFile(path, file));

    const RealEditors real;
    PromptRecorder recorder;
    const AnswerByTitle answers({{QStringLiteral("Ähnliche Einträge"), answer},
                                 {QStringLiteral("Kavoline-Qt Person"), answer},
                                 {QStringLiteral("Import"), int(QMessageBox::Yes)}});
    bool elsewhere = false;
    for (int i = 0; i < 4; ++i) {
        recorder.queueDialog([&](QDialog& editor) {
            if (carlaElsewhere && !elsewhere && qobject_cast<SportlerEdit*>(&editor)) {
                Athlete carla = sourceAthlete(QStringLiteral("Carla"), QStringLiteral("Neu"), stored.Verein);
                elsewhere = execElsewhere(files->db->fileName, carla.storeStatement().toText().toUtf8());
            }
            return saveEditor(editor);
        });
    }
    MeldeImportDialog dialog(true);
    QCOMPARE(dialog.importChosenFile(path, ImportKavo, files->db, files->rules, false, false, false), imported);
    QCOMPARE(elsewhere, carlaElsewhere);

    // The questions and refusals about the records, in their order.
    QStringList got;
    for (const UserPrompt& prompt : qAsConst(recorder.prompts)) {
        if (prompt.title == QStringLiteral("Ähnliche Einträge"))
            got << QStringLiteral("similar");
        else if (prompt.title == QStringLiteral("Eintrag vorhanden"))
            got << QStringLiteral("exists");
        else if (prompt.title == QLatin1String("Import"))
            got << QStringLiteral("changes");
        else if (prompt.title == QLatin1String("UCI-Licence"))
            got << QStringLiteral("UCI warning");
        else if (prompt.text.contains(QStringLiteral("Sind die Sportler identisch")))
            got << QStringLiteral("merge");
        else if (prompt.text.contains(QStringLiteral("nicht zusammenführen")))
            got << QStringLiteral("merge declined");
        else if (prompt.text.contains(QStringLiteral("UCI-ID")))
            got << QStringLiteral("UCI refusal");
    }
    QCOMPARE(got, asked);
    QCOMPARE(rowsElsewhere(files->db->fileName, "sportler").size(), persons);
    QCOMPARE(rowsElsewhere(files->db->fileName, "starter").size(), imported ? file.count("<Starter>") : 0);
}

// The club of the file is similar to stored clubs: the look-up asks about
// each pair once, and the club editor opened for a club the user said
// "Nein" to does not ask again, neither when it opens nor when it saves.
// The name of a stored club typed there takes that club: the import goes
// on with it.
void TestMeldeImportDialog::clubQuestionAskedOnce_data()
{
    QTest::addColumn<QStringList>("storedClubs");
    QTest::addColumn<QList<int>>("answers");  // to the look-up's questions, in order
    QTest::addColumn<int>("questions");       // every similarity question of the import
    QTest::addColumn<int>("clubs");           // clubs of the file afterwards
    QTest::addColumn<bool>("clubEditor");
    QTest::addColumn<QString>("typed");       // the club's name typed in its editor (empty: none)

    const int no = QMessageBox::No;
    const int yes = QMessageBox::Yes;
    QTest::newRow("similar, Nein") << QStringList{"RV Adlershof"} << QList<int>{no} << 1 << 2 << true << QString();
    QTest::newRow("similar, Ja") << QStringList{"RV Adlershof"} << QList<int>{yes} << 1 << 1 << false << QString();
    QTest::newRow("similar to two, Nein to both")
        << QStringList{"RV Adlershof", "RV Adlershofen"} << QList<int>{no, no} << 2 << 3 << true << QString();
    QTest::newRow("similar to two, Nein then Ja")
        << QStringList{"RV Adlershof", "RV Adlershofen"} << QList<int>{no, yes} << 2 << 2 << false << QString();
    QTest::newRow("similar, Nein, the stored club's name typed in its editor")
        << QStringList{"RV Adlershof"} << QList<int>{no} << 1 << 1 << true << QStringLiteral("RV Adlershof");
}

void TestMeldeImportDialog::clubQuestionAskedOnce()
{
    QFETCH(QStringList, storedClubs);
    QFETCH(QList<int>, answers);
    QFETCH(int, questions);
    QFETCH(int, clubs);
    QFETCH(bool, clubEditor);
    QFETCH(QString, typed);
    for (const QString& name : storedClubs) {
        Club club = sourceClub(name);
        QVERIFY(files->db->insertVerein(club) > 0);
    }
    const QString path = tempFilePath(QStringLiteral("club.xml"));
    QVERIFY(writeTestFile(path, entriesFile(starter("RV Adlershof e.V.", "Erna", "Neu"))));

    const RealEditors real;
    PromptRecorder recorder;
    QList<int> queued = answers;
    QStringList asked;
    UserPromptHandler recorded = setUserPromptHandler([&](const UserPrompt& prompt) {
        UserAnswer answer = recorded(prompt);
        if (prompt.title == QStringLiteral("Ähnliche Einträge")) {
            asked << prompt.text;
            answer.button = queued.isEmpty() ? int(QMessageBox::No) : queued.takeFirst();
        }
        return answer;
    });
    for (int i = 0; i < 4; ++i) {
        recorder.queueDialog([&typed](QDialog& editor) {
            if (!typed.isEmpty() && qobject_cast<VereinEdit*>(&editor)) {
                for (QLineEdit* input : editor.findChildren<QLineEdit*>()) {
                    if (input->text() == QLatin1String("RV Adlershof e.V."))
                        input->setText(typed);
                }
            }
            return saveEditor(editor);
        });
    }
    MeldeImportDialog dialog(true);
    const bool imported = dialog.importChosenFile(path, ImportKavo, files->db, files->rules, false, false, false);
    setUserPromptHandler(recorded);
    QVERIFY2(imported, qPrintable(dialog.errorText));

    QCOMPARE(asked.size(), questions);
    QVERIFY2(asked.removeDuplicates() == 0, qPrintable(asked.join(QLatin1Char('\n'))));
    QStringList editors;
    for (const RecordedDialog& editor : qAsConst(recorder.dialogs))
        editors << editor.className;
    QCOMPARE(editors.contains(QStringLiteral("VereinEdit")), clubEditor);
    QCOMPARE(rowsElsewhere(files->db->fileName, "vereine").size(), clubs);
    QCOMPARE(entriesElsewhere(files->db->fileName), QStringList{"Erna Neu: Erna Neu"});
}

// The score-sheet editor the import opens for Lukas saves while another
// program uses the file: free, read (its shared lock refuses the commit
// that follows the store) or held (its write lock refuses the store); saved
// with "Speichern" or on closing it ("Speichern" to its question, then
// "Wiederholen" when told the save failed). What reached the file decides
// what the editor is told: refused, it stays open, keeps what was typed
// and says why, the file holds no entry of it, and a save once the file is
// free stores it; the import goes on with Erna's entry.
void TestMeldeImportDialog::editorSaveWhileTheFileIsUsed_data()
{
    QTest::addColumn<int>("lock");  // -1: none, else the other program's LockHolder::Kind
    QTest::addColumn<bool>("closing");
    for (const bool closing : {false, true}) {
        const QByteArray way = closing ? ", saved on closing" : ", saved";
        QTest::newRow("file free" + way) << -1 << closing;
        QTest::newRow("read by another program" + way) << int(LockHolder::Shared) << closing;
        QTest::newRow("held by another program" + way) << int(LockHolder::Reserved) << closing;
    }
}

void TestMeldeImportDialog::editorSaveWhileTheFileIsUsed()
{
    QFETCH(int, lock);
    QFETCH(bool, closing);
    QVERIFY(storeLukas(files->db) > 0);
    const QString path = tempFilePath(QStringLiteral("used.xml"));
    QVERIFY(writeTestFile(path, entriesFile(manOfAdler("Lukas", "Zimmermann",
                                                       "<Jahrgang>1994</Jahrgang><Geb Tag=\"12\" Monat=\"5\"/>")
                                            + starter("RV Adler", "Erna", "Neu"))));
    const QString lukas = QStringLiteral("Lukas Zimmermann");

    const RealEditors real;
    PromptRecorder recorder;
    bool reached = false;
    bool firstSaved = false;
    QStringList told;
    QStringList heldMeanwhile;
    ACCompetitorData shown;
    for (int i = 0; i < 4; ++i) {
        recorder.queueDialog([&](QDialog& editor) {
            auto* sheet = qobject_cast<ACSheetEdit*>(&editor);
            if (reached || !sheet || sheet->editedRecord().WbName != lukas)
                return saveEditor(editor);
            reached = true;
            {
                const auto other = otherProgram(files->db->fileName, lock);
                const int before = recorder.prompts.size();
                if (closing) {
                    UserPromptHandler recorded = setUserPromptHandler([&recorded](const UserPrompt& prompt) {
                        UserAnswer answer = recorded(prompt);
                        for (const int button : {QMessageBox::Save, QMessageBox::Retry}) {
                            if (prompt.buttons & button)
                                answer.button = button;
                        }
                        return answer;
                    });
                    firstSaved = sheet->close();
                    setUserPromptHandler(recorded);
                } else {
                    firstSaved = sheet->save();
                }
                for (int p = before; p < recorder.prompts.size(); ++p)
                    told << recorder.prompts.at(p).text;
                heldMeanwhile = entriesElsewhere(files->db->fileName);
                shown = sheet->editedRecord();
            }
            // The other program is done: the user saves again.
            return saveEditor(editor);
        });
    }
    MeldeImportDialog dialog(true);
    QVERIFY2(dialog.importChosenFile(path, ImportKavo, files->db, files->rules, false, false, false),
             qPrintable(dialog.errorText));
    QVERIFY(reached);

    const bool used = lock >= 0;
    QCOMPARE(firstSaved, !used);
    // Closing asks first whether to save.
    const QString asked = QStringLiteral("Die Daten wurden bearbeitet, aber noch nicht gespeichert.");
    if (closing) {
        QVERIFY(!told.isEmpty());
        QVERIFY2(told.takeFirst().startsWith(asked), qPrintable(asked));
    }
    if (used) {
        QCOMPARE(told.size(), closing ? 2 : 1);
        QVERIFY2(told.first().startsWith(QStringLiteral("Der Wertungsbogen <b>\u2068%1\u2069</b> wurde nicht "
                                                         "gespeichert:<br>Die Datei wird gerade von einem anderen "
                                                         "Programm benutzt.")
                                              .arg(lukas)),
                 qPrintable(told.first()));
        if (closing)
            QCOMPARE(told.last(), QStringLiteral("Die Daten konnten nicht gespeichert werden!"));
        QVERIFY(heldMeanwhile.isEmpty());
        // What was typed is still there, not stored, in the editor that
        // saves it again.
        QCOMPARE(shown.WbName, lukas);
        QCOMPARE(shown.ID, 0);
    } else {
        QVERIFY2(told.isEmpty(), qPrintable(told.join(QLatin1Char('\n'))));
        QCOMPARE(heldMeanwhile, QStringList{"Lukas Zimmermann: Lukas Zimmermann"});
    }
    QCOMPARE(entriesElsewhere(files->db->fileName),
             (QStringList{"Lukas Zimmermann: Lukas Zimmermann", "Erna Neu: Erna Neu"}));
    QVERIFY(dialog.notStored.isEmpty());
    QCOMPARE(dialog.importedIds.size(), 2);
    QCOMPARE(recorder.prompts.last().title, QStringLiteral("Kavo - Qt"));
    QVERIFY2(recorder.prompts.last().text.contains(QStringLiteral("<b>2 neue</b> Wertungsbögen übernommen")),
             qPrintable(recorder.prompts.last().text));
}

// Lukas's entry is matched to his stored team, and another program deletes
// that team before the entry is stored (or gives its number to a team of
// its own): while the import asks whether to import his entry beside a
// stored one of his under another name (after the team was looked up),
// while his score-sheet editor is open, or while the veto hook asks. The
// entry is stored as if the team had been gone at the look-up: with a team
// anew when its team has an e-mail address (as a new team of the file is
// stored), else without a team; no entry names a team that is gone or
// another's, and the summary counts what was stored.
void TestMeldeImportDialog::teamOfAnEntryDeletedElsewhere_data()
{
    QTest::addColumn<bool>("editors");
    QTest::addColumn<QString>("moment");  // "look-up", "editor" or "hook"
    QTest::addColumn<bool>("mail");       // the file gives the team an e-mail address
    QTest::addColumn<bool>("newerBest");  // the file's best result is newer than the stored team's
    QTest::addColumn<bool>("numberTaken");  // another team stored under the number

    for (const bool editors : {true, false}) {
        const QByteArray way = editors ? "editors, " : "without editors, ";
        for (const QString& moment : {QStringLiteral("look-up"), QStringLiteral("editor"), QStringLiteral("hook")}) {
            if (moment == QLatin1String("editor") && !editors)
                continue;
            for (const bool mail : {true, false}) {
                const QByteArray row = way + moment.toUtf8() + (mail ? ", team with e-mail" : ", team without e-mail");
                QTest::newRow(row.constData()) << editors << moment << mail << false << false;
            }
        }
        QTest::newRow(way + "hook, newer best") << editors << QStringLiteral("hook") << true << true << false;
        for (const bool mail : {true, false}) {
            const QByteArray row = way + "hook, its number given to another team"
                                   + (mail ? ", team with e-mail" : ", team without e-mail");
            QTest::newRow(row.constData()) << editors << QStringLiteral("hook") << mail << false << true;
        }
    }
}

void TestMeldeImportDialog::teamOfAnEntryDeletedElsewhere()
{
    QFETCH(bool, editors);
    QFETCH(QString, moment);
    QFETCH(bool, mail);
    QFETCH(bool, newerBest);
    QFETCH(bool, numberTaken);
    const int lukas = storeLukas(files->db);
    QVERIFY(lukas > 0);
    const int teamId = storeSingleTeam(files->db, lukas, QStringLiteral("Lukas Zimmermann"), QDate(2022, 5, 1), 5000);
    QVERIFY(teamId > 0);
    // His entry of the same exercises stored under another name, without a
    // team: the import asks whether to import the file's one as well.
    QVERIFY(storeEarlierEntryOfLukas(files->db, lukas));

    QByteArray entry = manOfAdler("Lukas", "Zimmermann", "<Jahrgang>1994</Jahrgang><Geb Tag=\"12\" Monat=\"5\"/>");
    QByteArray extra = "<Bestleistung><Punkte>40,00</Punkte><Datum>"
                       + QByteArray(newerBest ? "1.6.2023" : "1.6.2021") + "</Datum><Ort>Xdorf</Ort></Bestleistung>";
    if (mail)
        extra += "<TeamMail>lukas@example.org</TeamMail>";
    entry.replace("<WBName>", extra + "<WBName>");
    const QString path = tempFilePath(QStringLiteral("team.xml"));
    QVERIFY(writeTestFile(path, entriesFile(entry)));

    bool deleted = false;
    const auto deleteNow = [&] {
        // The number of the last team is the next one SQLite gives.
        QByteArray change = "DELETE FROM Teams WHERE ID = " + QByteArray::number(teamId) + ";";
        if (numberTaken)
            change += "INSERT INTO Teams (s0, Diszi, Name, Email) VALUES (999, 1, 'Fremd', 'fremd@example.org');";
        if (!deleted)
            deleted = execElsewhere(files->db->fileName, change);
    };
    const RealEditors real;
    PromptRecorder recorder;
    const AnswerByTitle answers({{QStringLiteral("Kavo-Qt Importer"), int(QMessageBox::Yes)}}, [&] {
        if (moment == QLatin1String("look-up"))
            deleteNow();
    });
    for (int i = 0; i < 2; ++i) {
        recorder.queueDialog([&](QDialog& editor) {
            if (moment == QLatin1String("editor") && qobject_cast<ACSheetEdit*>(&editor))
                deleteNow();
            return saveEditor(editor);
        });
    }
    QObject hookWindow;
    QObject::connect(files->db, &MeldeListeDB::competitorHook, &hookWindow, [&](ACCompetitorData&, bool&) {
        if (moment != QLatin1String("hook") || deleted)
            return;
        askYesNo(QStringLiteral("Startnummer"), QStringLiteral("Startnummer vergeben?"), QMessageBox::Question, true);
        deleteNow();
    });
    MeldeImportDialog dialog(editors);
    QVERIFY2(dialog.importChosenFile(path, ImportKavo, files->db, files->rules, false, false, false),
             qPrintable(dialog.errorText));
    QVERIFY(deleted);
    QVERIFY(dialog.notStored.isEmpty());
    QCOMPARE(dialog.importedIds.size(), 1);

    ACCompetitorData stored;
    QVERIFY(files->db->getACCompetitorById(stored, dialog.importedIds.first()));
    QCOMPARE(stored.team.regulars, QList<int>{lukas});
    // The number the row holds, not what a read joined to the teams makes
    // of it.
    const int teamNumber = teamNumberElsewhere(files->db->fileName, stored.ID);
    QStringList teams = rowsElsewhere(files->db->fileName, "Teams");
    if (numberTaken) {
        // The other program's team stays as it stored it, under the number.
        QCOMPARE(teams.filter(QStringLiteral("|Fremd|")).size(), 1);
        QVERIFY(teams.first().startsWith(QStringLiteral("%1|999|").arg(teamId)));
        QVERIFY(teamNumber != teamId);
        teams.removeFirst();
    }
    if (mail) {
        // A team anew (under the number that was free): his, with the
        // file's e-mail address and best result.
        QCOMPARE(teams.size(), 1);
        QVERIFY(teamNumber > 0);
        QCOMPARE(stored.team.ID, teamNumber);
        ACTeamData anew;
        QVERIFY(files->db->getTeamById(anew, teamNumber));
        QCOMPARE(anew.regulars, QList<int>{lukas});
        QCOMPARE(anew.Email, QStringLiteral("lukas@example.org"));
        QCOMPARE(anew.BestDatum, newerBest ? QDate(2023, 6, 1) : QDate(2022, 5, 1));
    } else {
        QVERIFY(teams.isEmpty());
        QCOMPARE(teamNumber, 0);
    }
    const QString summary = recorder.prompts.last().text;
    QVERIFY2(summary.contains(QStringLiteral("<b>%1 neue</b> Teams übernommen<br><b>0</b> Teams <b>aktualisiert"
                                             "</b><br><b>0 identische</b> Teams ignoriert")
                                  .arg(mail ? 1 : 0)),
             qPrintable(summary));
}

// Another program reads the file (its shared lock refuses every commit)
// from just after Lukas's score-sheet editor saved his entry, or from when
// Erna's editor opens, until her first save was refused; then the user
// saves her entry again once the file is free, or closes her editor unsaved
// while the file is still read. Her entry brings a new team of the file
// (its e-mail address). The summary counts every entry and team the file
// holds and names every entry of the file it does not hold; no team is left
// that no entry names.
void TestMeldeImportDialog::summaryOfWhatReachedTheFile_data()
{
    QTest::addColumn<bool>("afterLukas");  // else from when Erna's editor opens
    QTest::addColumn<bool>("saveAgain");   // else her editor closed unsaved
    for (const bool afterLukas : {true, false}) {
        const QByteArray from = afterLukas ? "read from just after Lukas's save" : "read from when Erna's editor opens";
        QTest::newRow(from + ", Erna saved again") << afterLukas << true;
        QTest::newRow(from + ", Erna's editor closed") << afterLukas << false;
    }
}

void TestMeldeImportDialog::summaryOfWhatReachedTheFile()
{
    QFETCH(bool, afterLukas);
    QFETCH(bool, saveAgain);
    QVERIFY(storeLukas(files->db) > 0);
    QByteArray erna = starter("RV Adler", "Erna", "Neu");
    erna.replace("<WBName>", "<TeamMail>erna@example.org</TeamMail><WBName>");
    const QString path = tempFilePath(QStringLiteral("read.xml"));
    QVERIFY(writeTestFile(path, entriesFile(manOfAdler("Lukas", "Zimmermann",
                                                       "<Jahrgang>1994</Jahrgang><Geb Tag=\"12\" Monat=\"5\"/>")
                                            + erna)));
    const QString file = files->db->fileName;
    const QStringList source = {"Lukas Zimmermann", "Erna Neu"};

    const RealEditors real;
    PromptRecorder recorder;
    std::unique_ptr<LockHolder> reader;
    bool read = false;
    const auto readNow = [&] {
        reader = std::make_unique<LockHolder>(file, LockHolder::Shared);
        read = reader->took();
    };
    int ernaSaves = 0;
    bool ernaRefused = false;
    for (int i = 0; i < 4; ++i) {
        recorder.queueDialog([&](QDialog& editor) {
            auto* sheet = qobject_cast<ACSheetEdit*>(&editor);
            if (!sheet)
                return saveEditor(editor);
            if (sheet->editedRecord().WbName == source.first()) {
                const bool saved = sheet->save();
                if (afterLukas)
                    readNow();
                return int(saved ? QDialog::Accepted : QDialog::Rejected);
            }
            if (!afterLukas)
                readNow();
            ++ernaSaves;
            ernaRefused = !sheet->save();
            if (!saveAgain)
                return int(QDialog::Rejected);
            // The other program is done: the user saves again.
            reader->release();
            return saveEditor(editor);
        });
    }
    MeldeImportDialog dialog(true);
    const bool imported = dialog.importChosenFile(path, ImportKavo, files->db, files->rules, false, false, false);
    reader.reset();
    QVERIFY(read);
    QCOMPARE(ernaSaves, 1);
    QVERIFY(ernaRefused);

    // What the file holds.
    QStringList held;
    QList<int> heldIds;
    for (const QString& entry : entriesElsewhere(file))
        held << entry.section(QStringLiteral(": "), 0, 0);
    for (const QString& row : rowsElsewhere(file, "starter"))
        heldIds << row.section(QLatin1Char('|'), 0, 0).toInt();
    const int teams = rowsElsewhere(file, "Teams").size();
    QCOMPARE(held, saveAgain ? source : QStringList{source.first()});
    QCOMPARE(teams, saveAgain ? 1 : 0);
    QCOMPARE(teamsOfNoEntryElsewhere(file), QList<int>());

    // What the summary says of it.
    QCOMPARE(recorder.prompts.last().title, QStringLiteral("Kavo - Qt"));
    const QString summary = recorder.prompts.last().text;
    QVERIFY2(summary.contains(QStringLiteral("<b>%1 neue</b> Wertungsbögen übernommen").arg(held.size())),
             qPrintable(summary));
    QVERIFY2(summary.contains(QStringLiteral("<b>%1 neue</b> Teams übernommen").arg(teams)), qPrintable(summary));
    QCOMPARE(dialog.importedIds, heldIds);
    QStringList named;
    for (const QString& entry : qAsConst(dialog.notStored))
        named << entry.section(QStringLiteral(": "), 0, 0);
    QStringList notHeld = source;
    for (const QString& entry : qAsConst(held))
        notHeld.removeAll(entry);
    QCOMPARE(named, notHeld);
    if (!notHeld.isEmpty()) {
        // Named with the file's reason that refused her last save.
        QVERIFY2(summary.contains(QStringLiteral("<b>1 nicht übernommene</b> Wertungsbögen:<ul><li>\u2068Erna "
                                                 "Neu\u2069<br>Der Wertungsbogen <b>\u2068Erna Neu\u2069</b> wurde "
                                                 "nicht gespeichert:<br>Die Datei wird gerade von einem anderen "
                                                 "Programm benutzt.")),
                 qPrintable(summary));
    } else {
        QVERIFY2(!summary.contains(QStringLiteral("nicht übernommene")), qPrintable(summary));
    }
    QVERIFY2(imported, qPrintable(dialog.errorText));
}

// The athletes Anna, Berta and Carla of the stored club RV Adler are
// imported without editors, by the address import or by the entries import
// with a single of each. Berta has no birth date: the person editor opens
// for her, where the user types it and saves. Another program reads the
// file (its shared lock refuses every commit): from just before her editor
// opens (the commit of Anna is refused) until the user saves; from when her
// editor opens, while she saves (refused), then the user saves again once
// the file is free or closes the editor; or from just after her save to the
// end (the commit of Carla and the entries is refused). The summary counts
// as new the persons and entries the file holds, and names each stored one
// it does not hold.
void TestMeldeImportDialog::addressSummaryOfWhatReachedTheFile_data()
{
    QTest::addColumn<bool>("entries");   // the entries import, else the address import
    QTest::addColumn<QString>("moment");
    QTest::addColumn<QStringList>("persons");  // in the file
    QTest::addColumn<QStringList>("named");    // named as not taken over
    QTest::addColumn<int>("namedEntries");
    QTest::addColumn<bool>("imported");

    const QStringList all = {"Anna Berger", "Berta Bach", "Carla Cremer"};
    for (const bool entries : {true, false}) {
        const QByteArray way = entries ? "entries import, " : "address import, ";
        QTest::newRow(way + "file free") << entries << "free" << all << QStringList() << 0 << true;
        QTest::newRow(way + "read until Berta's save") << entries << "before her editor" << QStringList{"Berta Bach"}
                                                       << QStringList{"Anna Berger"} << 0 << false;
        QTest::newRow(way + "Berta's save refused, saved again")
            << entries << "saved again" << all << QStringList() << 0 << true;
        QTest::newRow(way + "Berta's save refused, editor closed")
            << entries << "closed" << QStringList{"Anna Berger"} << QStringList() << 0 << false;
        QTest::newRow(way + "read from after Berta's save")
            << entries << "after her save" << QStringList{"Anna Berger", "Berta Bach"} << QStringList{"Carla Cremer"}
            << (entries ? 3 : 0) << false;
    }
}

void TestMeldeImportDialog::addressSummaryOfWhatReachedTheFile()
{
    QFETCH(bool, entries);
    QFETCH(QString, moment);
    QFETCH(QStringList, persons);
    QFETCH(QStringList, named);
    QFETCH(int, namedEntries);
    QFETCH(bool, imported);

    Club adler = sourceClub(QStringLiteral("RV Adler"));
    QVERIFY(files->db->insertVerein(adler) > 0);
    SourceReader reader;
    adlerWithFaultyBerta(reader);
    reader.entries = {sourceSingle(QStringLiteral("Anna"), -1, -1), sourceSingle(QStringLiteral("Berta"), -1, -2),
                      sourceSingle(QStringLiteral("Carla"), -1, -3)};
    const QString file = files->db->fileName;

    const RealEditors real;
    PromptRecorder recorder;
    std::unique_ptr<LockHolder> other;
    const auto readNow = [&] {
        other = std::make_unique<LockHolder>(file, LockHolder::Shared);
        QVERIFY(other->took());
    };
    bool reached = false;
    bool refused = false;
    recorder.queueDialog([&](QDialog& editor) {
        auto* person = qobject_cast<SportlerEdit*>(&editor);
        if (!person)
            return int(QDialog::Rejected);
        reached = true;
        person->findChild<JorvDateEdit*>(QStringLiteral("geburt"))->setDate(QDate(1990, 3, 1));
        if (moment == QLatin1String("before her editor"))
            other->release();
        if (moment == QLatin1String("saved again") || moment == QLatin1String("closed")) {
            readNow();
            refused = !person->save();
            if (moment == QLatin1String("closed"))
                return int(QDialog::Rejected);
            other->release();
        }
        const int saved = saveEditor(editor);
        if (moment == QLatin1String("after her save"))
            readNow();
        return saved;
    });
    ReadAroundTheEditor dialog;
    dialog.readFirst = moment == QLatin1String("before her editor");
    dialog.readNow = readNow;
    const bool ok = entries ? dialog.importMeldung(&reader, files->db, files->rules, false, false, false)
                            : dialog.importAddresses(&reader, files->db, false);
    other.reset();
    QVERIFY(reached);
    QCOMPARE(refused, moment == QLatin1String("saved again") || moment == QLatin1String("closed"));
    QVERIFY(!files->db->inTransaction());

    // What the file holds.
    const QStringList held = personsElsewhere(file);
    QCOMPARE(held, persons);
    QCOMPARE(rowsElsewhere(file, "vereine").size(), 1);

    // What the summary says of it, and the box shows.
    const QString& report = dialog.report;
    QVERIFY2(report.startsWith(QStringLiteral("<html><br><b>0 neue</b> Vereine übernommen<br><b>1 identische</b> "
                                              "Vereine ignoriert<br><br><b>%1 neue</b> Sportler übernommen<br><b>0 "
                                              "identische</b> Sportler ignoriert<br>")
                                   .arg(held.size())),
             qPrintable(report));
    QStringList namedNow;
    for (const QString& line : qAsConst(dialog.addressesNotStored))
        namedNow << line.section(QStringLiteral(": "), 0, 0);
    QCOMPARE(namedNow, named);
    if (!named.isEmpty())
        QVERIFY2(report.contains(QStringLiteral("<br><b>1 nicht übernommene</b> Sportler:<ul><li>\u2068%1\u2069<br>Die "
                                                "zuletzt übernommenen Datensätze konnten nicht gespeichert werden")
                                     .arg(named.first())),
                 qPrintable(report));
    else
        QVERIFY2(!report.contains(QStringLiteral("nicht übernommene")), qPrintable(report));
    for (const Athlete& person : qAsConst(dialog.sportler)) {
        if (named.contains(person.displayName()))
            QCOMPARE(person.ID, 0);
    }
    if (entries) {
        QList<int> heldIds;
        for (const QString& row : rowsElsewhere(file, "starter"))
            heldIds << row.section(QLatin1Char('|'), 0, 0).toInt();
        QCOMPARE(heldIds.size(), imported ? 3 : 0);
        QCOMPARE(dialog.importedIds, heldIds);
        QCOMPARE(dialog.notStored.size(), namedEntries);
        // The summary box, once the entries were reached.
        const bool shown = !recorder.prompts.isEmpty() && recorder.prompts.last().title == QLatin1String("Kavo - Qt");
        QCOMPARE(shown, imported || namedEntries > 0);
        if (shown) {
            QCOMPARE(recorder.prompts.last().text, report);
            QVERIFY2(report.contains(QStringLiteral("<b>%1 neue</b> Wertungsbögen übernommen").arg(heldIds.size())),
                     qPrintable(report));
        }
    }
    QCOMPARE(ok, imported);
}

// A club's team "Vierer S" (Anna, Fina, Berta, Gina; substitute Ida, none
// where the file adds one) is stored with its sheet under the name the
// import gives the file's sheet, of the same riders and exercises. The
// sheet was deleted since (the team kept, as an office keeps its teams from
// one event to the next), is the team's only sheet, or stands beside
// another sheet of the team; a sheet of other riders stands beside them.
// The club's corrected file names the sheet with one regular or the
// substitute changed, a substitute added or removed, nothing changed, or
// as it was while the office changed the team's substitute to Mia
// meanwhile; the question whether its team is the stored one is answered
// Yes, No or with its default. A sheet of the file's riders and exercises
// is the stored one: no second sheet, and it reads back with the file's
// line-up, counted changed and named with its change in the summary;
// otherwise (deleted, or other riders) the file's sheet is stored anew.
// Either way the sheet of the file reads back through every reader of the
// office (entry and plain read, with the program's connection and with
// another, the results list, the entries window, the editor's team box and
// clubs line, the export) with exactly the file's riders and substitutes,
// named, as its clubs line, after the clubs of all its athletes (a
// substitute's too); the results list names its riders' clubs. A team
// another sheet reads is never
// changed: the line-up is a team of its own then (under the stored team's
// name when it was taken for it); the team of the sheet alone takes it
// itself. Every other sheet reads back as before. The same file imported
// again stores nothing and counts all identical. Clubs: RV Alpha (Anna,
// Fina), RV Beta (Berta, Olga), RV Delta (Gina alone), RV Gamma (Ida, Mia).
void TestMeldeImportDialog::changedLineUpOfAStoredTeam_data()
{
    QTest::addColumn<bool>("editors");         // the dialog with the editors, or the quiet import
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("stored");       // the earlier sheet: "deleted", "alone", "shared"
    QTest::addColumn<int>("answer");           // to the question whether it is the stored team; 0: default
    QTest::addColumn<QStringList>("regulars"); // the file's
    QTest::addColumn<QStringList>("substitutes");
    QTest::addColumn<QStringList>("before");   // the substitutes the stored sheet read back with
    QTest::addColumn<QString>("name");         // the file's sheet's
    QTest::addColumn<bool>("newSheet");        // stored anew beside (or instead of) the earlier one
    QTest::addColumn<QString>("team");         // its team: "in place", "new", "none", "stored"

    const QStringList four = {"Anna", "Fina", "Berta", "Gina"};
    // The names of the riders' clubs, and with a substitute's of RV Gamma.
    const QString three = QStringLiteral("SG: RV Alpha / RV Beta / RV Delta");
    const QString withGamma = QStringLiteral("SG: RV Alpha / RV Beta / RV Delta / RV Gamma");
    struct Change
    {
        const char* change;
        QStringList regulars;
        QStringList substitutes;
        QStringList before;
        QString name;
    };
    const QList<Change> changes = {
        {"regular", {"Anna", "Fina", "Berta", "Olga"}, {"Ida"}, {"Ida"},
         QStringLiteral("SG: RV Alpha / RV Beta / RV Gamma")},
        {"substitute", four, {"Mia"}, {"Ida"}, withGamma},
        {"added", four, {"Mia"}, {}, withGamma},
        {"removed", four, {}, {"Ida"}, three},
        {"none", four, {"Ida"}, {"Ida"}, withGamma},
        {"office", four, {"Ida"}, {"Mia"}, withGamma},
    };
    const QList<QPair<int, const char*>> answers = {
        {int(QMessageBox::Yes), "Yes"}, {int(QMessageBox::No), "No"}, {0, "default"}};
    for (const bool editors : {true, false}) {
        for (const Change& c : changes) {
            for (const char* stored : {"deleted", "alone", "shared"}) {
                for (const auto& answer : answers) {
                    const bool none = QLatin1String(c.change) == QLatin1String("none");
                    // Nothing asked of a line-up the stored team holds.
                    if (none && answer.first != 0)
                        continue;
                    const bool newSheet =
                        QLatin1String(stored) == QLatin1String("deleted") || QLatin1String(c.change) == QLatin1String("regular");
                    const bool same = answer.first == int(QMessageBox::Yes);
                    QString team = QStringLiteral("new");
                    if (none)
                        team = QStringLiteral("stored");
                    else if (same && !newSheet && QLatin1String(stored) == QLatin1String("alone"))
                        team = QStringLiteral("in place");
                    else if (!same && c.substitutes.isEmpty())
                        team = QStringLiteral("none");
                    QTest::addRow("%s, %s, sheet %s, %s", editors ? "dialog" : "quiet", c.change, stored, answer.second)
                        << editors << QString::fromLatin1(c.change) << QString::fromLatin1(stored) << answer.first
                        << c.regulars << c.substitutes << c.before << c.name << newSheet << team;
                }
            }
        }
    }
}

void TestMeldeImportDialog::changedLineUpOfAStoredTeam()
{
    QFETCH(bool, editors);
    QFETCH(QString, change);
    QFETCH(QString, stored);
    QFETCH(int, answer);
    QFETCH(QStringList, regulars);
    QFETCH(QStringList, substitutes);
    QFETCH(QStringList, before);
    QFETCH(QString, name);
    QFETCH(bool, newSheet);
    QFETCH(QString, team);
    QVERIFY(rulesForTeamsOfFour(files->rules));
    ClubTeams persons;
    QVERIFY(storeClubTeams(files->db,
                           {{"Anna", "RV Alpha"}, {"Fina", "RV Alpha"}, {"Berta", "RV Beta"}, {"Olga", "RV Beta"},
                            {"Gina", "RV Delta"}, {"Ida", "RV Gamma"}, {"Mia", "RV Gamma"}},
                           persons));
    const QString& file = files->db->fileName;
    const QList<int> four = persons.idsOf({"Anna", "Fina", "Berta", "Gina"});

    // The stored team and its sheet under the name the import gives the
    // file's sheet; another sheet of the team, and one of other riders.
    ACTeamData stored0;
    stored0.discipline = 4;
    stored0.gender = 2;
    stored0.setName(QStringLiteral("Vierer S"));
    stored0.regulars = four;
    if (change != QLatin1String("added"))
        stored0.substitutes = persons.idsOf({"Ida"});
    const int teamId = files->db->insertTeam(stored0);
    QVERIFY(teamId > 0);
    const int earlier = storeTeamSheet(files->db, four, teamId, name);
    QVERIFY(earlier > 0);
    if (stored == QLatin1String("deleted"))
        QVERIFY(files->db->deleteStarter(earlier));
    QList<int> others;
    if (stored == QLatin1String("shared"))
        others << storeTeamSheet(files->db, four, teamId, QStringLiteral("Vierer S Pflicht"), {QStringLiteral("4001a")});
    others << storeTeamSheet(files->db, persons.idsOf({"Olga", "Mia", "Fina", "Gina"}), 0, QStringLiteral("Vierer T"));
    QVERIFY(!others.contains(0));
    if (change == QLatin1String("office")) {
        stored0.substitutes = persons.idsOf({"Mia"});
        QVERIFY(files->db->updateTeam(stored0));
    }
    // What they read back before.
    QStringList othersBefore;
    for (int other : qAsConst(others))
        othersBefore << entryAsRead(files->db, other) << plainAsRead(files->db, other);
    const QString earlierBefore = entryAsRead(files->db, earlier);
    if (stored != QLatin1String("deleted"))
        QVERIFY2(earlierBefore.endsWith(QStringLiteral(" | ") + idsText(persons.idsOf(before), true)),
                 qPrintable(earlierBefore));
    const QStringList teamsBefore = rowsElsewhere(file, "Teams");
    const int sheetsBefore = rowsElsewhere(file, "starter").size();

    const QString path = tempFilePath(QStringLiteral("vierer.xml"));
    QVERIFY(writeTestFile(path, entriesFile(teamSheetXml(persons, regulars, substitutes))));

    const RealEditors real;
    PromptRecorder recorder;
    std::unique_ptr<AnswerByTitle> answering;
    if (answer != 0)
        answering = std::make_unique<AnswerByTitle>(QMap<QString, int>{{QStringLiteral("Ähnliche Einträge"), answer}});
    // The score-sheet editor of a sheet stored anew, saved as it opens.
    QStringList edited;
    recorder.queueDialog([&](QDialog& editor) {
        if (auto* sheet = qobject_cast<ACSheetEdit*>(&editor))
            edited << sheet->editedRecord().WbName;
        return saveEditor(editor);
    });
    MeldeImportDialog dialog(editors);
    QVERIFY2(dialog.importChosenFile(path, ImportKavo, files->db, files->rules, false, false, !editors),
             qPrintable(dialog.errorText));
    answering.reset();
    QVERIFY2(dialog.notStored.isEmpty(), qPrintable(dialog.notStored.join(QLatin1Char('\n'))));
    QVERIFY(!files->db->inTransaction());

    // One sheet of the file's riders and exercises: the stored one, unless
    // it was deleted (or its riders are others).
    const bool changed = !newSheet && change != QLatin1String("none");
    QCOMPARE(dialog.importedIds.size(), newSheet ? 1 : 0);
    QCOMPARE(dialog.changedIds, changed ? QList<int>{earlier} : QList<int>());
    QCOMPARE(rowsElsewhere(file, "starter").size(), sheetsBefore + (newSheet ? 1 : 0));
    QCOMPARE(edited, editors && newSheet ? QStringList{name} : QStringList());
    QCOMPARE(promptTitles(recorder).count(QStringLiteral("Ähnliche Einträge")), change == QLatin1String("none") ? 0 : 1);
    const QStringList importerBoxes = promptTexts(recorder, QStringLiteral("Kavo-Qt Importer"));
    QCOMPARE(importerBoxes.filter(QStringLiteral("Aber mit unterschiedlicher Besetzung!")).size(),
             change == QLatin1String("regular") && stored != QLatin1String("deleted")
                     && answer == int(QMessageBox::Yes)
                 ? 1
                 : 0);
    QCOMPARE(importerBoxes.filter(QStringLiteral("existiert bereits")).size(), 0);

    // The file's sheet through every reader, with its team.
    const int id = newSheet ? dialog.importedIds.first() : earlier;
    const int number = teamNumberElsewhere(file, id);
    if (team == QLatin1String("in place") || team == QLatin1String("stored"))
        QCOMPARE(number, teamId);
    else if (team == QLatin1String("none"))
        QCOMPARE(number, 0);
    else
        QVERIFY2(number > teamId, qPrintable(QString::number(number)));
    const QString teamName = team == QLatin1String("none") ? name : QStringLiteral("Vierer S");
    const QString riders = idsText(persons.idsOf(regulars), false);
    const QString entryRead = QStringLiteral("%1 | team %2 %3 | %4 | %5")
                                  .arg(name)
                                  .arg(number)
                                  .arg(number > 0 ? teamName : name, riders,
                                       idsText(persons.idsOf(substitutes), true));
    const QString plainRead = QStringLiteral("%1 | team %2 | %3").arg(name).arg(number).arg(riders);
    QStringList clubs;
    QStringList names;
    for (const QString& rider : regulars) {
        if (!clubs.contains(persons.clubOf.value(rider)))
            clubs << persons.clubOf.value(rider);
        names << QStringLiteral("Rad|") + rider;
    }
    QStringList allClubs = clubs;
    for (const QString& substitute : substitutes) {
        if (!allClubs.contains(persons.clubOf.value(substitute)))
            allClubs << persons.clubOf.value(substitute);
    }
    const SheetReaders read = readSheet(files->db, files->rules, id);
    QCOMPARE(read.entry, entryRead);
    QCOMPARE(read.entryElsewhere, entryRead);
    QCOMPARE(read.plain, plainRead);
    QCOMPARE(read.plainElsewhere, plainRead);
    QCOMPARE(read.resultClubs, clubs);
    QCOMPARE(read.resultNames, names);
    QCOMPARE(read.windowRows, newSheet && stored != QLatin1String("deleted") ? 2 : 1);
    QCOMPARE(read.teamBoxId, number);
    QCOMPARE(read.teamBoxName, number > 0 ? teamName : QString());
    QCOMPARE(read.clubsLine, allClubs.join(QStringLiteral(" / ")));
    {
        ACCompetitorData sheetEntry;
        QVERIFY(files->db->getACCompetitorById(sheetEntry, id));
        ACCompetitorSheet sheet(files->db, files->rules, Competition());
        sheet.setCompetitor(sheetEntry);
        XmlExporter exporter(tempFilePath(QStringLiteral("export.xml")), 1, 0, false);
        QVERIFY(exporter.exportSheet(sheet));
        const QString xml = QString::fromUtf8(exporter.documentBytes());
        QStringList exported;
        const QRegularExpression substitute(QStringLiteral("<Substitute>.*?<Vorname>(\\w+)</Vorname>"),
                                            QRegularExpression::DotMatchesEverythingOption);
        for (auto match = substitute.globalMatch(xml); match.hasNext();)
            exported << match.next().captured(1);
        exported.sort();
        QStringList expected = substitutes;
        expected.sort();
        QCOMPARE(exported, expected);
        exporter.discard();
    }

    // The teams as another connection reads them: the stored team as it
    // was, unless it is the sheet's alone and took the line-up; a new team
    // holding the file's athletes and no others.
    const QStringList teamsAfter = rowsElsewhere(file, "Teams");
    const QList<int> lineUp = persons.idsOf(regulars + substitutes);
    // The stored team, left to no sheet by the sheet that took another,
    // goes.
    const bool dropped = changed && stored == QLatin1String("alone") && team != QLatin1String("in place");
    const auto holdsLineUp = [&lineUp](const QString& row) {
        const QStringList values = row.split(QLatin1Char('|'));
        QSet<int> held;
        for (int column : {1, 2, 3, 4, 5, 6, 15, 16}) {
            if (values.value(column).toInt() > 0)
                held.insert(values.value(column).toInt());
        }
        return held == QSet<int>(lineUp.begin(), lineUp.end());
    };
    if (team == QLatin1String("in place")) {
        QCOMPARE(teamsAfter.size(), teamsBefore.size());
        QVERIFY(holdsLineUp(teamsAfter.first()));
        QCOMPARE(teamsAfter.first().section(QLatin1Char('|'), 8, 8), QStringLiteral("Vierer S"));
    } else {
        const QStringList kept = dropped ? QStringList(teamsBefore.mid(1)) : teamsBefore;
        QCOMPARE(teamsAfter.mid(0, kept.size()), kept);
        QCOMPARE(teamsAfter.size(), kept.size() + (team == QLatin1String("new") ? 1 : 0));
        if (team == QLatin1String("new")) {
            QVERIFY(holdsLineUp(teamsAfter.last()));
            QCOMPARE(teamsAfter.last().section(QLatin1Char('|'), 8, 8), QStringLiteral("Vierer S"));
        }
    }
    // A team without sheet only where there was one.
    const bool left = stored == QLatin1String("deleted") && team != QLatin1String("stored");
    QCOMPARE(teamsOfNoEntryElsewhere(file), left ? QList<int>{teamId} : QList<int>());

    // Every other sheet as before; the earlier one too beside a new sheet.
    QStringList othersAfter;
    for (int other : qAsConst(others))
        othersAfter << entryAsRead(files->db, other) << plainAsRead(files->db, other);
    QCOMPARE(othersAfter, othersBefore);
    if (newSheet && stored != QLatin1String("deleted"))
        QCOMPARE(entryAsRead(files->db, earlier), earlierBefore);

    // The summary's words: the sheet stored anew, changed (with its
    // change, each name set apart), or the same; its team new, brought up
    // to date or the stored one.
    const auto sheetsLine = [](int added, int same) {
        return QStringLiteral("<br><b>%1 neue</b> Wertungsbögen übernommen<br><b>%2 identische</b> Wertungsbögen "
                              "ignoriert<br>")
            .arg(added)
            .arg(same);
    };
    const auto teamsLine = [](int added, int updated, int same) {
        return QStringLiteral("<br><b>%1 neue</b> Teams übernommen<br><b>%2</b> Teams <b>aktualisiert</b><br><b>%3 "
                              "identische</b> Teams ignoriert<br>")
            .arg(added)
            .arg(updated)
            .arg(same);
    };
    const QString& report = dialog.report;
    QVERIFY2(report.contains(sheetsLine(newSheet ? 1 : 0, change == QLatin1String("none") && !newSheet ? 1 : 0)),
             qPrintable(report));
    QVERIFY2(report.contains(teamsLine(team == QLatin1String("new") ? 1 : 0, team == QLatin1String("in place") ? 1 : 0,
                                       team == QLatin1String("stored") ? 1 : 0)),
             qPrintable(report));
    if (changed) {
        const auto named = [&persons, this](const QStringList& firstNames) {
            QStringList out;
            for (const QString& first : firstNames) {
                Athlete person;
                files->db->getAthlete(person, persons.ids.value(first));
                out << QStringLiteral("\u2068%1\u2069").arg(person.displayName().toHtmlEscaped());
            }
            return out.isEmpty() ? QStringLiteral("keine") : out.join(QStringLiteral(", "));
        };
        const QString words = QStringLiteral("<br><b>1 geänderte</b> Wertungsbögen:<ul><li>\u2068%1\u2069<br>Ersatzsportler "
                                             "jetzt: %2; bisher: %3</li></ul>")
                                  .arg(name.toHtmlEscaped(), named(substitutes), named(before));
        QVERIFY2(report.contains(words), qPrintable(report + QStringLiteral("\n") + words));
    } else {
        QVERIFY2(!report.contains(QStringLiteral("geänderte")), qPrintable(report));
    }

    // The same file once more: nothing is stored again, its sheet and team
    // are those stored (asked again only of a team it did not take, where
    // that team is still there).
    const QStringList teamsOnce = rowsElsewhere(file, "Teams");
    const QStringList entriesOnce = rowsElsewhere(file, "starter");
    const int askedOnce = promptTitles(recorder).count(QStringLiteral("Ähnliche Einträge"));
    {
        std::unique_ptr<AnswerByTitle> again;
        if (answer != 0)
            again = std::make_unique<AnswerByTitle>(QMap<QString, int>{{QStringLiteral("Ähnliche Einträge"), answer}});
        MeldeImportDialog second(editors);
        QVERIFY2(second.importChosenFile(path, ImportKavo, files->db, files->rules, false, false, !editors),
                 qPrintable(second.errorText));
        QVERIFY2(second.notStored.isEmpty(), qPrintable(second.notStored.join(QLatin1Char('\n'))));
        QVERIFY(second.importedIds.isEmpty());
        QVERIFY(second.changedIds.isEmpty());
        QVERIFY2(second.report.contains(sheetsLine(0, 1))
                     && second.report.contains(teamsLine(0, 0, team == QLatin1String("none") ? 0 : 1)),
                 qPrintable(second.report));
    }
    QCOMPARE(rowsElsewhere(file, "Teams"), teamsOnce);
    QCOMPARE(rowsElsewhere(file, "starter"), entriesOnce);
    QCOMPARE(promptTitles(recorder).count(QStringLiteral("Ähnliche Einträge")) - askedOnce,
             team == QLatin1String("none") && !dropped ? 1 : 0);
}

// A team of four athletes of three clubs (RV Gamma, RV Delta, RV Beta) is
// entered as the stored team of its athletes. While the import asks about
// Lukas's entry beside a stored one of his (after the teams were looked
// up, before the team's entry is named), another program deletes that team
// and stores a team of RV Alpha under its number. The entry is named after
// the clubs of its own athletes, in the name box and as stored (with the
// score-sheet editors and without), and stored with a team of its own
// athletes; the other program's team stays as it stored it.
void TestMeldeImportDialog::teamNumberTakenDuringTheImport_data()
{
    QTest::addColumn<bool>("editors");
    QTest::newRow("editors") << true;
    QTest::newRow("without editors") << false;
}

void TestMeldeImportDialog::teamNumberTakenDuringTheImport()
{
    QFETCH(bool, editors);
    QVERIFY(rulesForTeamsOfFour(files->rules));
    const int lukas = storeLukas(files->db);
    QVERIFY(lukas > 0);
    QVERIFY(storeEarlierEntryOfLukas(files->db, lukas));

    // The athletes, each of the club named first.
    const QList<QPair<QByteArray, QByteArray>> four = {
        {"RV Gamma", "Gina"}, {"RV Delta", "Dana"}, {"RV Beta", "Bea"}, {"RV Beta", "Berit"}};
    ACTeamData team;
    team.discipline = 4;
    team.setName(QStringLiteral("Vierer"));
    QMap<QByteArray, int> clubs;
    QByteArray athletes;
    int alpha = 0;
    for (const auto& athlete : four + QList<QPair<QByteArray, QByteArray>>{{"RV Alpha", "Alma"}}) {
        if (!clubs.contains(athlete.first)) {
            Club club = sourceClub(QString::fromUtf8(athlete.first));
            QVERIFY(files->db->insertVerein(club) > 0);
            clubs.insert(athlete.first, club.ID);
        }
        Athlete person =
            sourceAthlete(QString::fromUtf8(athlete.second), QStringLiteral("Rad"), clubs.value(athlete.first));
        QVERIFY(files->db->insertSportler(person) > 0);
        if (athlete.first == "RV Alpha") {
            alpha = person.ID;
            continue;
        }
        team.regulars << person.ID;
        athletes += "<Sportler><Vorname>" + athlete.second + "</Vorname><Nachname>Rad</Nachname>" + fullAthlete
                    + "<Verein>" + athlete.first + "</Verein></Sportler>";
    }
    const int teamId = files->db->insertTeam(team);
    QVERIFY(teamId > 0);
    const QByteArray entry = "<Starter><Kopfdaten><AK>E</AK><Geschlecht>w</Geschlecht>"
                             "<TeamMail>vierer@example.org</TeamMail><WBName>Vierer</WBName>"
                             "<Verein>RV Gamma</Verein>"
                             + athletes
                             + "</Kopfdaten><Wertungsbogen><Uebung><LaufendeNummer>1</LaufendeNummer>"
                               "<Uebungsnummer>4001a</Uebungsnummer></Uebung><Uebung><LaufendeNummer>2"
                               "</LaufendeNummer><Uebungsnummer>4002a</Uebungsnummer></Uebung><Aufgestellt>5,00"
                               "</Aufgestellt></Wertungsbogen></Starter>";
    const QString path = tempFilePath(QStringLiteral("four.xml"));
    QVERIFY(writeTestFile(path, entriesFile(manOfAdler("Lukas", "Zimmermann",
                                                       "<Jahrgang>1994</Jahrgang><Geb Tag=\"12\" Monat=\"5\"/>")
                                            + entry)));

    bool taken = false;
    const RealEditors real;
    PromptRecorder recorder;
    const AnswerByTitle answers({{QStringLiteral("Kavo-Qt Importer"), int(QMessageBox::Yes)}}, [&] {
        if (!taken)
            taken = execElsewhere(files->db->fileName,
                                  QStringLiteral("DELETE FROM Teams WHERE ID = %1; INSERT INTO Teams (ID, s0, Diszi, "
                                                 "Name, Email) VALUES (%1, %2, 4, 'Alpha 3', 'alpha@example.org');")
                                      .arg(teamId)
                                      .arg(alpha)
                                      .toUtf8());
    });
    QString named;
    for (int i = 0; i < 2; ++i) {
        recorder.queueDialog([&](QDialog& editor) {
            if (auto* sheet = qobject_cast<ACSheetEdit*>(&editor)) {
                if (sheet->editedRecord().team.discipline == 4)
                    named = sheet->editedRecord().WbName;
            }
            return saveEditor(editor);
        });
    }
    MeldeImportDialog dialog(editors);
    QVERIFY2(dialog.importChosenFile(path, ImportKavo, files->db, files->rules, false, false, false),
             qPrintable(dialog.errorText));
    QVERIFY(taken);
    QVERIFY2(dialog.notStored.isEmpty(), qPrintable(dialog.notStored.join(QLatin1Char('\n'))));
    QCOMPARE(dialog.importedIds.size(), 2);

    const QString expected = QStringLiteral("SG: RV Gamma / RV Delta / RV Beta");
    if (editors)
        QCOMPARE(named, expected);
    const QStringList boxes = promptTexts(recorder, QStringLiteral("Kavo-Qt Importer"));
    const QStringList renamed = boxes.filter(QStringLiteral("wurde automatisch angepaßt"));
    QCOMPARE(renamed.size(), 1);
    QVERIFY2(renamed.first().contains(QStringLiteral("<b>4er Kunst Elite Frauen<br>\u2068%1\u2069</b>")
                                          .arg(QStringLiteral("RV Gamma / RV Delta / RV Beta")))
                 && renamed.first().endsWith(QStringLiteral("nach: <b>\u2068%1\u2069</b>").arg(expected)),
             qPrintable(renamed.first()));
    ACCompetitorData stored;
    QVERIFY(files->db->getACCompetitorById(stored, dialog.importedIds.last()));
    QCOMPARE(stored.WbName, expected);
    QCOMPARE(stored.team.regulars, team.regulars);
    // The other program's team stays its own; the entry's is a team anew of
    // its athletes.
    const QStringList teams = rowsElsewhere(files->db->fileName, "Teams");
    QCOMPARE(teams.size(), 2);
    QVERIFY(teams.first().startsWith(QStringLiteral("%1|%2|").arg(teamId).arg(alpha)));
    const int teamNumber = teamNumberElsewhere(files->db->fileName, stored.ID);
    QVERIFY(teamNumber > 0 && teamNumber != teamId);
    ACTeamData anew;
    QVERIFY(files->db->getTeamById(anew, teamNumber));
    QCOMPARE(anew.regulars, team.regulars);
    QVERIFY(anew.substitutes.isEmpty());
}

// A team of three clubs (Marie and Mona of RV Musterstadt, Jule of RSV
// Jagstfeld, Tina of TSV Tannheim) is stored with its sheet; the club's
// corrected file replaces a starter by Olivia of RC Oberhausen (Tina its
// substitute now), or adds Olivia as a substitute. Taken for the stored
// team or not, the file's sheet is named after the clubs of all its
// athletes, a substitute's too, in the box that tells of the new name, as
// stored, and as every reader reads it, and its clubs line (the editor's)
// names those clubs; the results list names its starters' clubs. Where
// the riders are the same, the stored sheet, under the name the import gave
// its athletes, is the file's sheet without a question: it takes the
// file's line-up and, as its name was the program's, the new name, told in
// the summary; no second sheet.
void TestMeldeImportDialog::correctedTeamNamedByAllItsAthletes_data()
{
    QTest::addColumn<bool>("editors");
    QTest::addColumn<int>("answer");            // to the question whether it is the stored team
    QTest::addColumn<QStringList>("regulars");  // the file's
    QTest::addColumn<QStringList>("substitutes");
    QTest::addColumn<QString>("clubs");         // of all its athletes
    QTest::addColumn<QString>("starters");      // the starters' clubs
    QTest::addColumn<bool>("inPlace");          // the stored sheet of its riders takes it

    for (const bool editors : {true, false}) {
        for (const int answer : {int(QMessageBox::Yes), int(QMessageBox::No)}) {
            const QByteArray row = QByteArray(editors ? "dialog" : "quiet") + (answer == QMessageBox::Yes ? ", Yes" : ", No");
            QTest::newRow(row + ", a starter replaced")
                << editors << answer << QStringList{"Marie", "Mona", "Jule", "Olivia"} << QStringList{"Tina"}
                << "RV Musterstadt / RSV Jagstfeld / RC Oberhausen / TSV Tannheim"
                << "RV Musterstadt / RSV Jagstfeld / RC Oberhausen" << false;
            QTest::newRow(row + ", a substitute of another club added")
                << editors << answer << QStringList{"Marie", "Mona", "Jule", "Tina"} << QStringList{"Olivia"}
                << "RV Musterstadt / RSV Jagstfeld / TSV Tannheim / RC Oberhausen"
                << "RV Musterstadt / RSV Jagstfeld / TSV Tannheim" << true;
        }
    }
}

void TestMeldeImportDialog::correctedTeamNamedByAllItsAthletes()
{
    QFETCH(bool, editors);
    QFETCH(int, answer);
    QFETCH(QStringList, regulars);
    QFETCH(QStringList, substitutes);
    QFETCH(QString, clubs);
    QFETCH(QString, starters);
    QFETCH(bool, inPlace);
    QVERIFY(rulesForTeamsOfFour(files->rules));
    ClubTeams persons;
    QVERIFY(storeClubTeams(files->db,
                           {{"Marie", "RV Musterstadt"}, {"Mona", "RV Musterstadt"}, {"Jule", "RSV Jagstfeld"},
                            {"Tina", "TSV Tannheim"}, {"Olivia", "RC Oberhausen"}},
                           persons));
    ACTeamData team;
    team.discipline = 4;
    team.gender = 2;
    team.setName(QStringLiteral("Vierer S"));
    team.regulars = persons.idsOf({"Marie", "Mona", "Jule", "Tina"});
    QVERIFY(files->db->insertTeam(team) > 0);
    const QString storedName = QStringLiteral("SG: RV Musterstadt / RSV Jagstfeld / TSV Tannheim");
    const int earlier = storeTeamSheet(files->db, team.regulars, team.ID, storedName);
    QVERIFY(earlier > 0);
    const QString earlierBefore = entryAsRead(files->db, earlier);
    const QString path = tempFilePath(QStringLiteral("vierer.xml"));
    QVERIFY(writeTestFile(path, entriesFile(teamSheetXml(persons, regulars, substitutes))));

    const RealEditors real;
    PromptRecorder recorder;
    const AnswerByTitle answers(
        {{QStringLiteral("Ähnliche Einträge"), answer}, {QStringLiteral("Kavo-Qt Importer"), int(QMessageBox::Yes)}});
    QStringList editorLines;
    recorder.queueDialog([&](QDialog& editor) {
        if (auto* line = editor.findChild<QLabel*>(QStringLiteral("clubs")))
            editorLines << line->text();
        return saveEditor(editor);
    });
    MeldeImportDialog dialog(editors);
    QVERIFY2(dialog.importChosenFile(path, ImportKavo, files->db, files->rules, false, false, !editors),
             qPrintable(dialog.errorText));
    QVERIFY2(dialog.notStored.isEmpty(), qPrintable(dialog.notStored.join(QLatin1Char('\n'))));
    QCOMPARE(dialog.importedIds.size(), inPlace ? 0 : 1);
    QCOMPARE(dialog.changedIds, inPlace ? QList<int>{earlier} : QList<int>());

    const QString name = QStringLiteral("SG: ") + clubs;
    const QStringList importerBoxes = promptTexts(recorder, QStringLiteral("Kavo-Qt Importer"));
    const QStringList renamed = importerBoxes.filter(QStringLiteral("wurde automatisch angepaßt"));
    QCOMPARE(renamed.size(), 1);
    QVERIFY2(renamed.first().contains(QStringLiteral("<b>4er Kunst Elite Frauen<br>\u2068%1\u2069</b>").arg(clubs))
                 && renamed.first().endsWith(QStringLiteral("nach: <b>\u2068%1\u2069</b>").arg(name)),
             qPrintable(renamed.first()));
    const QString askedBeside =
        QStringLiteral("existiert bereits unter folgenden Namen:<ul><li>\u2068%1\u2069").arg(storedName);
    QCOMPARE(importerBoxes.filter(askedBeside).size(), 0);
    QCOMPARE(editorLines, editors && !inPlace ? QStringList{clubs} : QStringList());
    QCOMPARE(dialog.report.contains(QStringLiteral("Name jetzt: \u2068%1\u2069; bisher: \u2068%2\u2069")
                                        .arg(name, storedName)),
             inPlace);

    const int id = inPlace ? earlier : dialog.importedIds.first();
    const SheetReaders read = readSheet(files->db, files->rules, id);
    QVERIFY2(read.entry.startsWith(name + QStringLiteral(" | ")), qPrintable(read.entry));
    QVERIFY2(read.entryElsewhere.startsWith(name + QStringLiteral(" | ")), qPrintable(read.entryElsewhere));
    // The plain record holds the first 63 bytes of a name.
    QVERIFY2(read.plain.startsWith(QString::fromUtf8(name.toUtf8().left(63)) + QStringLiteral(" | ")),
             qPrintable(read.plain));
    QCOMPARE(read.resultClubs.join(QStringLiteral(" / ")), starters);
    QCOMPARE(read.clubsLine, clubs);
    QCOMPARE(read.windowRows, 1);
    QCOMPARE(files->db->countStarters(), inPlace ? 1 : 2);
    if (!inPlace)
        QCOMPARE(entryAsRead(files->db, earlier), earlierBefore);
    ACCompetitorData entry;
    QVERIFY(files->db->getACCompetitorById(entry, id));
    QCOMPARE(entry.team.regulars, persons.idsOf(regulars));
    QCOMPARE(entry.team.substitutes, persons.idsOf(substitutes));
    ACCompetitorSheet sheet(files->db, files->rules, Competition());
    sheet.setCompetitor(entry);
    QCOMPARE(sheet.getTeamName(entry, false, nullptr), name);
}

// A club's team of four (Anna, Fina, Gina, Hanna of RV Alpha; Berta and
// Olga of RC Beta; Ida of RV Gamma) of one club, of one club with a guest
// substitute, of two clubs, or of two clubs with a substitute of a third,
// imported with the program's editors where start communities are allowed
// in its discipline and where they are not. A team whose athletes, a
// substitute's club counted, belong to more than one club is a start
// community by every reader: named "SG: " and all their clubs (the box
// that tells of the new name, as stored, as read with another
// connection), its clubs line naming them, stored with club -1, its "SG"
// box ticked (in the editor the import opens and in one opened on the
// stored sheet), no club of its own in the export; where start
// communities are not allowed it is refused under that name, nothing
// stored. A team of one club is named after it and stored with it. The
// same file imported again is counted identical, and so is it where the
// sheet was stored before as the import named it then ("SG: RV Alpha / RC
// Beta" for a team of RV Alpha with a substitute of RC Beta).
void TestMeldeImportDialog::startCommunityOfAllItsAthletes_data()
{
    QTest::addColumn<QStringList>("regulars");
    QTest::addColumn<QStringList>("substitutes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("clubs");         // its clubs line
    QTest::addColumn<bool>("startCommunity");
    QTest::addColumn<bool>("allowed");          // start communities in its discipline
    QTest::addColumn<bool>("storedBefore");     // its sheet stored before, as the import named it then
    QTest::addColumn<QString>("storedName");    // the sheet's name as it reads throughout

    const QStringList alpha = {"Anna", "Fina", "Gina", "Hanna"};
    const QStringList two = {"Anna", "Fina", "Berta", "Olga"};
    // A club's year is no part of a team's name, nor the blank before it.
    const QStringList jagstfeld = {"Anna", "Fina", "Jule", "Kim"};
    const QStringList jagstfeldOnly = {"Jule", "Kim", "Lea", "Mia"};
    struct Team
    {
        const char* row;
        QStringList regulars;
        QStringList substitutes;
        QString name;
        QString clubs;
        bool community;
    };
    const QList<Team> teams = {
        {"one club", alpha, {}, QStringLiteral("RV Alpha"), QStringLiteral("RV Alpha"), false},
        {"one club, a guest substitute", alpha, {"Berta"}, QStringLiteral("SG: RV Alpha / RC Beta"),
         QStringLiteral("RV Alpha / RC Beta"), true},
        {"two clubs", two, {}, QStringLiteral("SG: RV Alpha / RC Beta"), QStringLiteral("RV Alpha / RC Beta"), true},
        {"two clubs, a substitute of a third", two, {"Ida"}, QStringLiteral("SG: RV Alpha / RC Beta / RV Gamma"),
         QStringLiteral("RV Alpha / RC Beta / RV Gamma"), true},
        {"two clubs, one with its year", jagstfeld, {}, QStringLiteral("SG: RV Alpha / RSV Jagstfeld"),
         QStringLiteral("RV Alpha / RSV Jagstfeld 1920"), true},
        {"one club with its year", jagstfeldOnly, {}, QStringLiteral("RSV Jagstfeld"),
         QStringLiteral("RSV Jagstfeld 1920"), false},
    };
    for (const Team& team : teams) {
        QTest::addRow("%s, allowed", team.row) << team.regulars << team.substitutes << team.name << team.clubs
                                               << team.community << true << false << team.name;
        QTest::addRow("%s, not allowed", team.row) << team.regulars << team.substitutes << team.name << team.clubs
                                                   << team.community << false << false << team.name;
        QTest::addRow("%s, stored before", team.row) << team.regulars << team.substitutes << team.name << team.clubs
                                                     << team.community << true << true << team.name;
    }
    // Stored under a name made when the blank before a club's year stayed:
    // the same sheet, whose name keeps reading as it does.
    for (const Team& team : teams.mid(4)) {
        QTest::addRow("%s, stored before with the blank before the year", team.row)
            << team.regulars << team.substitutes << team.name << team.clubs << team.community << true << true
            << team.name + QLatin1Char(' ');
    }
}

void TestMeldeImportDialog::startCommunityOfAllItsAthletes()
{
    QFETCH(QStringList, regulars);
    QFETCH(QStringList, substitutes);
    QFETCH(QString, name);
    QFETCH(QString, clubs);
    QFETCH(bool, startCommunity);
    QFETCH(bool, allowed);
    QFETCH(bool, storedBefore);
    QFETCH(QString, storedName);
    QVERIFY(rulesForTeamsOfFour(files->rules));
    QVERIFY(JorvProps::setStartgemeinschaft(4, allowed));
    ClubTeams persons;
    QVERIFY(storeClubTeams(files->db,
                           {{"Anna", "RV Alpha"}, {"Fina", "RV Alpha"}, {"Gina", "RV Alpha"}, {"Hanna", "RV Alpha"},
                            {"Berta", "RC Beta"}, {"Olga", "RC Beta"}, {"Ida", "RV Gamma"},
                            {"Jule", "RSV Jagstfeld 1920"}, {"Kim", "RSV Jagstfeld 1920"},
                            {"Lea", "RSV Jagstfeld 1920"}, {"Mia", "RSV Jagstfeld 1920"}},
                           persons));
    const QString& file = files->db->fileName;
    Athlete firstRider;
    QVERIFY(files->db->getAthlete(firstRider, persons.ids.value(regulars.first())));
    const int club = startCommunity ? -1 : firstRider.Verein;
    const bool refused = startCommunity && !allowed;

    // The team and its sheet as an import stored them before, under the
    // name it gave them.
    int earlier = 0;
    if (storedBefore) {
        ACCompetitorData sheet;
        sheet.team.discipline = 4;
        sheet.team.gender = 2;
        sheet.team.ageClass = 7;
        sheet.team.setName(QStringLiteral("Vierer S"));
        sheet.team.regulars = persons.idsOf(regulars);
        sheet.team.substitutes = persons.idsOf(substitutes);
        QVERIFY(files->db->insertTeam(sheet.team) > 0);
        sheet.Verein = club;
        sheet.setFigure(0, QStringLiteral("4001a"));
        sheet.setFigure(1, QStringLiteral("4002a"));
        sheet.setName(storedName);
        earlier = files->db->insertStarter(sheet);
        QVERIFY(earlier > 0);
    }
    const QString path = tempFilePath(QStringLiteral("vierer.xml"));
    QVERIFY(writeTestFile(path, entriesFile(teamSheetXml(persons, regulars, substitutes))));

    // Each import: the score-sheet editor it opens (its "SG" box and clubs
    // line), saved, or closed where the sheet is refused.
    const RealEditors real;
    PromptRecorder recorder;
    QStringList opened;
    const auto editorSeen = [&](QDialog& editor) {
        auto* sg = editor.findChild<QCheckBox*>(QStringLiteral("sg"));
        auto* line = editor.findChild<QLabel*>(QStringLiteral("clubs"));
        opened << QStringLiteral("%1 | %2").arg(sg && sg->isChecked() ? "SG" : "-", line ? line->text() : QString());
        return refused ? int(QDialog::Rejected) : saveEditor(editor);
    };
    const QString seen = QStringLiteral("%1 | %2").arg(startCommunity ? "SG" : "-", clubs);
    const auto sheetsLine = [](int added, int same) {
        return QStringLiteral("<br><b>%1 neue</b> Wertungsbögen übernommen<br><b>%2 identische</b> Wertungsbögen "
                              "ignoriert<br>")
            .arg(added)
            .arg(same);
    };
    const QString askedAgain = QStringLiteral("existiert bereits");

    int id = earlier;
    for (int round = 1; round <= 2; ++round) {
        const QString when = QStringLiteral("import %1").arg(round);
        const bool first = round == 1 && !storedBefore;
        const QStringList teamsBefore = rowsElsewhere(file, "Teams");
        const QStringList sheetsBefore = rowsElsewhere(file, "starter");
        recorder.prompts.clear();
        opened.clear();
        recorder.queueDialog(editorSeen);
        MeldeImportDialog dialog(true);
        QVERIFY2(dialog.importChosenFile(path, ImportKavo, files->db, files->rules, false, false, false),
                 qPrintable(when + dialog.errorText));
        const QStringList importerBoxes = promptTexts(recorder, QStringLiteral("Kavo-Qt Importer"));
        const QStringList renamed = importerBoxes.filter(QStringLiteral("wurde automatisch angepaßt"));
        QCOMPARE(renamed.size(), 1);
        QVERIFY2(renamed.first().contains(QStringLiteral("<br>\u2068%1\u2069</b>").arg(clubs))
                     && renamed.first().endsWith(QStringLiteral("nach: <b>\u2068%1\u2069</b>").arg(name)),
                 qPrintable(when + renamed.first()));
        QCOMPARE(importerBoxes.filter(askedAgain).size(), 0);
        QVERIFY(dialog.changedIds.isEmpty());
        if (refused) {
            QCOMPARE(opened, QStringList{seen});
            QVERIFY(dialog.importedIds.isEmpty());
            QCOMPARE(dialog.notStored.size(), 1);
            QVERIFY2(dialog.notStored.first().startsWith(name + QStringLiteral(": "))
                         && dialog.notStored.first().contains(QStringLiteral("Startgemeinschaften sind nicht erlaubt")),
                     qPrintable(when + dialog.notStored.first()));
            QCOMPARE(rowsElsewhere(file, "starter"), QStringList());
            QCOMPARE(rowsElsewhere(file, "Teams"), QStringList());
            continue;
        }
        QVERIFY2(dialog.notStored.isEmpty(), qPrintable(when + dialog.notStored.join(QLatin1Char('\n'))));
        QCOMPARE(opened, first ? QStringList{seen} : QStringList());
        QCOMPARE(dialog.importedIds.size(), first ? 1 : 0);
        QVERIFY2(dialog.report.contains(sheetsLine(first ? 1 : 0, first ? 0 : 1)), qPrintable(when + dialog.report));
        if (first) {
            id = dialog.importedIds.first();
            QCOMPARE(rowsElsewhere(file, "starter").size(), 1);
        } else {
            QCOMPARE(rowsElsewhere(file, "starter"), sheetsBefore);
            QCOMPARE(rowsElsewhere(file, "Teams"), teamsBefore);
        }

        // The stored sheet through every reader.
        const SheetReaders read = readSheet(files->db, files->rules, id);
        QVERIFY2(read.entry.startsWith(storedName + QStringLiteral(" | ")), qPrintable(when + read.entry));
        QVERIFY2(read.entryElsewhere.startsWith(storedName + QStringLiteral(" | ")),
                 qPrintable(when + read.entryElsewhere));
        QVERIFY2(read.plainElsewhere.startsWith(storedName + QStringLiteral(" | ")),
                 qPrintable(when + read.plainElsewhere));
        QCOMPARE(read.clubsLine, clubs);
        QCOMPARE(read.sgTicked, startCommunity);
        QCOMPARE(intsElsewhere(file, "SELECT Verein FROM starter WHERE ID = " + QByteArray::number(id) + ';'),
                 QList<int>{club});
        ACCompetitorData entry;
        QVERIFY(files->db->getACCompetitorById(entry, id));
        ACCompetitorSheet sheet(files->db, files->rules, Competition());
        sheet.setCompetitor(entry);
        XmlExporter exporter(tempFilePath(QStringLiteral("export.xml")), 1, 0, false);
        QVERIFY(exporter.exportSheet(sheet));
        QDomDocument exported;
        QVERIFY(exported.setContent(exporter.documentBytes()));
        exporter.discard();
        const QDomElement head = exported.documentElement()
                                     .firstChildElement(QStringLiteral("Startpositionen"))
                                     .firstChildElement(QStringLiteral("Starter"))
                                     .firstChildElement(QStringLiteral("Kopfdaten"));
        QVERIFY(!head.isNull());
        const QDomElement ownClub = head.firstChildElement(QStringLiteral("Verein"));
        QCOMPARE(ownClub.isNull(), startCommunity);
        QCOMPARE(ownClub.text(), startCommunity ? QString() : clubs);
    }
}

// A stored sheet of RV Alpha's riders with a guest substitute of RC Beta,
// a start community ("SG: RV Alpha / RC Beta", club -1), comes again in
// its club's corrected file with a substitute of RV Alpha: a team of one
// club, named "RV Alpha". Its name the import's, the stored sheet is the
// entry without a question (whatever the importer's questions would be
// answered) and takes what its line-up decides with it: the substitute,
// the name and the club, by every reader, and the summary names the new
// name; no second sheet. The same file imported again is counted
// identical, without a question.
void TestMeldeImportDialog::storedStartCommunityGivenOneClubsLineUp_data()
{
    QTest::addColumn<bool>("editors");
    QTest::addColumn<bool>("beside");  // Yes to the importer's questions
    for (const bool editors : {true, false}) {
        for (const bool beside : {false, true})
            QTest::addRow("%s, %s", editors ? "dialog" : "quiet", beside ? "Yes to a question" : "No to a question")
                << editors << beside;
    }
}

void TestMeldeImportDialog::storedStartCommunityGivenOneClubsLineUp()
{
    QFETCH(bool, editors);
    QFETCH(bool, beside);
    QVERIFY(rulesForTeamsOfFour(files->rules));
    ClubTeams persons;
    QVERIFY(storeClubTeams(files->db,
                           {{"Anna", "RV Alpha"}, {"Fina", "RV Alpha"}, {"Gina", "RV Alpha"}, {"Hanna", "RV Alpha"},
                            {"Ida", "RV Alpha"}, {"Berta", "RC Beta"}},
                           persons));
    const QString& file = files->db->fileName;
    Athlete anna;
    QVERIFY(files->db->getAthlete(anna, persons.ids.value(QStringLiteral("Anna"))));
    const QStringList regulars = {"Anna", "Fina", "Gina", "Hanna"};
    const QString community = QStringLiteral("SG: RV Alpha / RC Beta");

    ACCompetitorData stored;
    stored.team.discipline = 4;
    stored.team.gender = 2;
    stored.team.ageClass = 7;
    stored.team.setName(QStringLiteral("Vierer S"));
    stored.team.regulars = persons.idsOf(regulars);
    stored.team.substitutes = persons.idsOf({"Berta"});
    QVERIFY(files->db->insertTeam(stored.team) > 0);
    stored.Verein = -1;
    stored.setFigure(0, QStringLiteral("4001a"));
    stored.setFigure(1, QStringLiteral("4002a"));
    stored.setName(community);
    const int earlier = files->db->insertStarter(stored);
    QVERIFY(earlier > 0);
    const QString earlierBefore = entryAsRead(files->db, earlier);
    const QString path = tempFilePath(QStringLiteral("vierer.xml"));
    QVERIFY(writeTestFile(path, entriesFile(teamSheetXml(persons, regulars, {"Ida"}))));

    const RealEditors real;
    PromptRecorder recorder;
    const AnswerByTitle answers({{QStringLiteral("Ähnliche Einträge"), int(QMessageBox::Yes)},
                                 {QStringLiteral("Kavo-Qt Importer"),
                                  int(beside ? QMessageBox::Yes : QMessageBox::No)}});
    int edited = 0;
    const auto editor = [&edited](QDialog& dialog) {
        ++edited;
        return saveEditor(dialog);
    };
    const QString askedBeside =
        QStringLiteral("existiert bereits unter folgenden Namen:<ul><li>\u2068%1\u2069").arg(community);

    int id = earlier;
    for (int round = 1; round <= 2; ++round) {
        const QString when = QStringLiteral("import %1: ").arg(round);
        const QStringList sheetsBefore = rowsElsewhere(file, "starter");
        recorder.prompts.clear();
        edited = 0;
        if (editors)
            recorder.queueDialog(editor);
        MeldeImportDialog dialog(editors);
        QVERIFY2(dialog.importChosenFile(path, ImportKavo, files->db, files->rules, false, false, !editors),
                 qPrintable(when + dialog.errorText));
        QVERIFY2(dialog.notStored.isEmpty(), qPrintable(when + dialog.notStored.join(QLatin1Char('\n'))));
        const QStringList importerBoxes = promptTexts(recorder, QStringLiteral("Kavo-Qt Importer"));
        QCOMPARE(importerBoxes.filter(askedBeside).size(), 0);
        QCOMPARE(importerBoxes.filter(QStringLiteral("existiert")).size(), 0);
        if (round == 2) {
            QVERIFY(dialog.importedIds.isEmpty());
            QVERIFY(dialog.changedIds.isEmpty());
            QVERIFY2(dialog.report.contains(QStringLiteral("<b>1 identische</b> Wertungsbögen ignoriert")),
                     qPrintable(when + dialog.report));
            QCOMPARE(rowsElsewhere(file, "starter"), sheetsBefore);
        } else {
            QVERIFY(entryAsRead(files->db, earlier) != earlierBefore);
            QCOMPARE(edited, 0);
            QVERIFY(dialog.importedIds.isEmpty());
            QCOMPARE(dialog.changedIds, QList<int>{earlier});
            QVERIFY2(dialog.report.contains(QStringLiteral("Name jetzt: \u2068RV Alpha\u2069; bisher: \u2068%1\u2069")
                                                .arg(community)),
                     qPrintable(when + dialog.report));
            QCOMPARE(rowsElsewhere(file, "starter").size(), 1);
        }

        // The sheet of the file's line-up through every reader.
        const SheetReaders read = readSheet(files->db, files->rules, id);
        QVERIFY2(read.entry.startsWith(QStringLiteral("RV Alpha | ")), qPrintable(when + read.entry));
        QVERIFY2(read.entryElsewhere.startsWith(QStringLiteral("RV Alpha | ")), qPrintable(when + read.entryElsewhere));
        QVERIFY2(read.plainElsewhere.startsWith(QStringLiteral("RV Alpha | ")), qPrintable(when + read.plainElsewhere));
        QCOMPARE(read.clubsLine, QStringLiteral("RV Alpha"));
        QVERIFY(!read.sgTicked);
        QCOMPARE(read.resultClubs, QStringList{QStringLiteral("RV Alpha")});
        QCOMPARE(intsElsewhere(file, "SELECT Verein FROM starter WHERE ID = " + QByteArray::number(id) + ';'),
                 QList<int>{anna.Verein});
        ACCompetitorData entry;
        QVERIFY(files->db->getACCompetitorById(entry, id));
        QCOMPARE(entry.team.regulars, persons.idsOf(regulars));
        QCOMPARE(entry.team.substitutes, persons.idsOf({"Ida"}));
    }
}

void TestMeldeImportDialog::correctedSheetStoredUnderAnotherName_data()
{
    QTest::addColumn<int>("answer");  // to whether to import it beside the stored one
    QTest::newRow("No, the default") << 0;
    QTest::newRow("Yes") << int(QMessageBox::Yes);
}

// The club's team sheet is stored under another name than the import gives
// the file's sheet ("Vierer S"), of the same riders and exercises, with
// substitute Ida; the corrected file names Mia. Asked whether to import the
// file's sheet beside it: No keeps one sheet, the stored one, which then
// reads back with the file's substitute, counted changed; Yes stores the
// file's sheet beside it with its own line-up and leaves the stored one as
// it was.
void TestMeldeImportDialog::correctedSheetStoredUnderAnotherName()
{
    QFETCH(int, answer);
    QVERIFY(rulesForTeamsOfFour(files->rules));
    ClubTeams persons;
    QVERIFY(storeClubTeams(files->db,
                           {{"Anna", "RV Alpha"}, {"Fina", "RV Alpha"}, {"Berta", "RV Beta"}, {"Gina", "RV Delta"},
                            {"Ida", "RV Gamma"}, {"Mia", "RV Gamma"}},
                           persons));
    ACTeamData team;
    team.discipline = 4;
    team.gender = 2;
    team.setName(QStringLiteral("Vierer S"));
    team.regulars = persons.idsOf({"Anna", "Fina", "Berta", "Gina"});
    team.substitutes = persons.idsOf({"Ida"});
    QVERIFY(files->db->insertTeam(team) > 0);
    const int earlier = storeTeamSheet(files->db, team.regulars, team.ID, QStringLiteral("Vierer S"));
    QVERIFY(earlier > 0);
    const QString before = entryAsRead(files->db, earlier);
    const QString path = tempFilePath(QStringLiteral("vierer.xml"));
    QVERIFY(writeTestFile(path, entriesFile(teamSheetXml(persons, {"Anna", "Fina", "Berta", "Gina"}, {"Mia"}))));

    PromptRecorder recorder;
    QMap<QString, int> buttons{{QStringLiteral("Ähnliche Einträge"), int(QMessageBox::Yes)}};
    if (answer != 0)
        buttons.insert(QStringLiteral("Kavo-Qt Importer"), answer);
    const AnswerByTitle answers(buttons);
    MeldeImportDialog dialog(false);
    QVERIFY2(dialog.importChosenFile(path, ImportKavo, files->db, files->rules, false, false, false),
             qPrintable(dialog.errorText));
    QCOMPARE(promptTexts(recorder, QStringLiteral("Kavo-Qt Importer"))
                 .filter(QStringLiteral("existiert bereits unter folgenden Namen:<ul><li>\u2068Vierer S\u2069"))
                 .size(),
             1);
    const QString mia = QString::number(persons.ids.value(QStringLiteral("Mia")));
    if (answer == 0) {
        QVERIFY(dialog.importedIds.isEmpty());
        QCOMPARE(dialog.changedIds, QList<int>{earlier});
        QCOMPARE(files->db->countStarters(), 1);
        const QString after = entryAsRead(files->db, earlier);
        QVERIFY2(after.startsWith(QStringLiteral("Vierer S | team ")) && after.endsWith(QStringLiteral(" | ") + mia),
                 qPrintable(after));
        QVERIFY2(dialog.report.contains(QStringLiteral("<br><b>1 geänderte</b> Wertungsbögen")), qPrintable(dialog.report));
    } else {
        QCOMPARE(dialog.importedIds.size(), 1);
        QVERIFY(dialog.changedIds.isEmpty());
        QCOMPARE(files->db->countStarters(), 2);
        QCOMPARE(entryAsRead(files->db, earlier), before);
        const QString added = entryAsRead(files->db, dialog.importedIds.first());
        QVERIFY2(added.startsWith(QStringLiteral("SG: RV Alpha / RV Beta / RV Delta / RV Gamma | team "))
                     && added.endsWith(QStringLiteral(" | ") + mia),
                 qPrintable(added));
    }
}

void TestMeldeImportDialog::correctedFileOfAHeldFile_data()
{
    QTest::addColumn<QString>("hold");
    QTest::addColumn<int>("answer");  // to the question whether it is the stored team
    for (const char* hold : {"the stored sheet read", "the change stored", "the change committed"}) {
        QTest::addRow("%s, Yes", hold) << QString::fromLatin1(hold) << int(QMessageBox::Yes);
        QTest::addRow("%s, No", hold) << QString::fromLatin1(hold) << int(QMessageBox::No);
    }
}

// The club's corrected file changes the substitute of a stored sheet.
// Another program holds the file as the import reads that sheet again, as
// it stores the change (from the veto hook on) or as it commits it (a
// reader from the veto hook on): the import says in the program's words
// why the sheet was not changed, and stores nothing of the change, neither
// the sheet nor a team; the connection is back in autocommit. Imported
// again once the file is free, the sheet takes the file's line-up.
void TestMeldeImportDialog::correctedFileOfAHeldFile()
{
    QFETCH(QString, hold);
    QFETCH(int, answer);
    QVERIFY(rulesForTeamsOfFour(files->rules));
    ClubTeams persons;
    QVERIFY(storeClubTeams(files->db,
                           {{"Anna", "RV Alpha"}, {"Fina", "RV Alpha"}, {"Berta", "RV Beta"}, {"Gina", "RV Delta"},
                            {"Ida", "RV Gamma"}, {"Mia", "RV Gamma"}},
                           persons));
    const QString& file = files->db->fileName;
    ACTeamData team;
    team.discipline = 4;
    team.gender = 2;
    team.setName(QStringLiteral("Vierer S"));
    team.regulars = persons.idsOf({"Anna", "Fina", "Berta", "Gina"});
    team.substitutes = persons.idsOf({"Ida"});
    QVERIFY(files->db->insertTeam(team) > 0);
    // As the import named it: a substitute's club too.
    const QString name = QStringLiteral("SG: RV Alpha / RV Beta / RV Delta / RV Gamma");
    const int earlier = storeTeamSheet(files->db, team.regulars, team.ID, name);
    QVERIFY(earlier > 0);
    const QString path = tempFilePath(QStringLiteral("vierer.xml"));
    QVERIFY(writeTestFile(path, entriesFile(teamSheetXml(persons, {"Anna", "Fina", "Berta", "Gina"}, {"Mia"}))));
    const QStringList teamsBefore = rowsElsewhere(file, "Teams");
    const QStringList sheetsBefore = rowsElsewhere(file, "starter");
    const QString readBefore = entryAsRead(files->db, earlier);

    PromptRecorder recorder;
    const AnswerByTitle answers({{QStringLiteral("Ähnliche Einträge"), answer}});
    std::unique_ptr<LockHolder> other;
    const QMetaObject::Connection hook =
        connect(files->db, &MeldeListeDB::competitorHook, this, [&](ACCompetitorData&, bool&) {
            if (hold == QLatin1String("the change stored"))
                other = std::make_unique<LockHolder>(file, LockHolder::Exclusive);
            else if (hold == QLatin1String("the change committed"))
                other = std::make_unique<LockHolder>(file, LockHolder::Shared);
        });
    bool imported = false;
    QString errorText;
    QStringList notStored;
    {
        const HoldAtLookUp atRead(files->db, HoldAtLookUp::Text{"starter.ID = " + QByteArray::number(earlier)},
                                  hold == QLatin1String("the stored sheet read") ? QStringLiteral("exclusive")
                                                                                : QString());
        MeldeImportDialog dialog(false);
        imported = dialog.importChosenFile(path, ImportKavo, files->db, files->rules, false, false, false);
        errorText = dialog.errorText;
        notStored = dialog.notStored;
        QVERIFY(dialog.changedIds.isEmpty());
        QVERIFY(dialog.importedIds.isEmpty());
        QCOMPARE(atRead.took, hold == QLatin1String("the stored sheet read"));
    }
    disconnect(hook);
    if (hold != QLatin1String("the stored sheet read"))
        QVERIFY(other && other->took());
    other.reset();
    QVERIFY(!files->db->inTransaction());

    // Why, in the program's words; nothing of the change in the file.
    const QString held = JorvDB::heldText().toHtmlEscaped();
    if (hold == QLatin1String("the stored sheet read")) {
        QVERIFY(!imported);
        QVERIFY2(errorText.contains(QStringLiteral("Die gespeicherten Wertungsbögen können nicht gelesen werden:<br>")
                                    + held),
                 qPrintable(errorText));
    } else if (hold == QLatin1String("the change stored")) {
        QVERIFY(imported);
        QCOMPARE(notStored.size(), 1);
        QVERIFY2(notStored.first().startsWith(name + QStringLiteral(": ")), qPrintable(notStored.first()));
        // Told at once, and in the summary.
        QCOMPARE(texts(recorder).filter(held).size(), 2);
    } else {
        QVERIFY(!imported);
        QVERIFY2(errorText.contains(QStringLiteral("Die zuletzt übernommenen Datensätze konnten nicht gespeichert")),
                 qPrintable(errorText));
        QCOMPARE(notStored.size(), 1);
    }
    QCOMPARE(rowsElsewhere(file, "Teams"), teamsBefore);
    QCOMPARE(rowsElsewhere(file, "starter"), sheetsBefore);
    QCOMPARE(entryAsRead(files->db, earlier), readBefore);

    // Once the file is free.
    MeldeImportDialog again(false);
    QVERIFY2(again.importChosenFile(path, ImportKavo, files->db, files->rules, false, false, false),
             qPrintable(again.errorText));
    QCOMPARE(again.changedIds, QList<int>{earlier});
    QCOMPARE(rowsElsewhere(file, "starter").size(), sheetsBefore.size());
    QVERIFY2(entryAsRead(files->db, earlier).endsWith(QStringLiteral(" | ") + QString::number(persons.ids.value("Mia"))),
             qPrintable(entryAsRead(files->db, earlier)));
}

void TestMeldeImportDialog::teamLookUpOfAHeldFile_data()
{
    QTest::addColumn<QString>("hold");   // "", "exclusive", "read": another program's, at the look-up
    QTest::newRow("file free") << QString();
    QTest::newRow("another program holds the file") << QStringLiteral("exclusive");
    QTest::newRow("another program reads the file") << QStringLiteral("read");
}

// Lukas's entry names his stored team. Another program that holds the file
// while the import looks the stored teams up (and lets it go at once) makes
// no team of the file a new one: the import says that the stored teams
// cannot be read, in the program's words, and stores no entry. Imported
// again, the entry is stored with his team; a reader is no hindrance.
void TestMeldeImportDialog::teamLookUpOfAHeldFile()
{
    QFETCH(QString, hold);
    const int lukas = storeLukas(files->db);
    QVERIFY(lukas > 0);
    const int teamId = storeSingleTeam(files->db, lukas, QStringLiteral("Lukas Zimmermann"), QDate(2022, 5, 1), 5000);
    QVERIFY(teamId > 0);
    QByteArray entry = manOfAdler("Lukas", "Zimmermann", "<Jahrgang>1994</Jahrgang><Geb Tag=\"12\" Monat=\"5\"/>");
    entry.replace("<WBName>", "<TeamMail>lukas@example.org</TeamMail><WBName>");
    const QString path = tempFilePath(QStringLiteral("team.xml"));
    QVERIFY(writeTestFile(path, entriesFile(entry)));
    const QStringList teamsBefore = rowsElsewhere(files->db->fileName, "Teams");
    QCOMPARE(teamsBefore.size(), 1);

    PromptRecorder recorder;
    bool imported = false;
    QString told;
    {
        const HoldAtLookUp other(files->db, "Teams", hold);
        MeldeImportDialog dialog(false);
        imported = dialog.importChosenFile(path, ImportKavo, files->db, files->rules, false, false, false);
        QCOMPARE(other.took, !hold.isEmpty());
        QCOMPARE(other.released, !hold.isEmpty());
        told = recorder.prompts.isEmpty() ? QString() : recorder.prompts.last().text;
    }
    if (hold == QLatin1String("exclusive")) {
        QVERIFY(!imported);
        QCOMPARE(told, QStringLiteral("<html>Die gespeicherten Teams können nicht gelesen werden:<br>")
                           + JorvDB::heldText().toHtmlEscaped() + QStringLiteral("</html>"));
        QCOMPARE(entriesElsewhere(files->db->fileName), QStringList());
        QCOMPARE(rowsElsewhere(files->db->fileName, "Teams"), teamsBefore);
        // Once the file is free.
        MeldeImportDialog again(false);
        imported = again.importChosenFile(path, ImportKavo, files->db, files->rules, false, false, false);
    }
    QVERIFY(imported);
    QCOMPARE(entriesElsewhere(files->db->fileName), QStringList{"Lukas Zimmermann: Lukas Zimmermann"});
    QCOMPARE(rowsElsewhere(files->db->fileName, "Teams").size(), 1);
    const QStringList sheets = rowsElsewhere(files->db->fileName, "starter");
    QCOMPARE(sheets.size(), 1);
    QCOMPARE(teamNumberElsewhere(files->db->fileName, sheets.first().section(QLatin1Char('|'), 0, 0).toInt()), teamId);
}

void TestMeldeImportDialog::duplicateCheckOfAHeldFile_data()
{
    QTest::addColumn<QString>("hold");   // "", "exclusive", "read": another program's, at the check
    QTest::newRow("file free") << QString();
    QTest::newRow("another program holds the file") << QStringLiteral("exclusive");
    QTest::newRow("another program reads the file") << QStringLiteral("read");
}

// Lukas's entry is stored already, as the import names it. Another program
// that holds the file while the import reads the stored sheets for its
// duplicate check (and lets it go at once) makes no stored sheet a missing
// one: the import stops at the entry, says in the program's words that the
// stored sheets cannot be read, and stores no second sheet of his. Imported
// again once the file is free, the entry is the stored one and is left
// out; a reader is no hindrance.
void TestMeldeImportDialog::duplicateCheckOfAHeldFile()
{
    QFETCH(QString, hold);
    const int lukas = storeLukas(files->db);
    QVERIFY(lukas > 0);
    QVERIFY(storeEarlierEntryOfLukas(files->db, lukas, QStringLiteral("Lukas Zimmermann")));
    const QString path = tempFilePath(QStringLiteral("again.xml"));
    QVERIFY(writeTestFile(path, entriesFile(manOfAdler("Lukas", "Zimmermann",
                                                       "<Jahrgang>1994</Jahrgang><Geb Tag=\"12\" Monat=\"5\"/>"))));
    const QStringList before = rowsElsewhere(files->db->fileName, "starter");
    QCOMPARE(before.size(), 1);

    PromptRecorder recorder;
    bool imported = false;
    QString told;
    {
        const HoldAtLookUp other(files->db, "starter", hold, true);
        MeldeImportDialog dialog(false);
        imported = dialog.importChosenFile(path, ImportKavo, files->db, files->rules, false, false, false);
        QCOMPARE(other.took, !hold.isEmpty());
        told = recorder.prompts.isEmpty() ? QString() : recorder.prompts.last().text;
    }
    QCOMPARE(rowsElsewhere(files->db->fileName, "starter"), before);
    if (hold == QLatin1String("exclusive")) {
        QVERIFY(!imported);
        QVERIFY2(told.contains(QStringLiteral("Die gespeicherten Wertungsbögen können nicht gelesen werden:<br>")
                               + JorvDB::heldText().toHtmlEscaped()),
                 qPrintable(told));
        // Once the file is free.
        MeldeImportDialog again(false);
        imported = again.importChosenFile(path, ImportKavo, files->db, files->rules, false, false, false);
        QCOMPARE(rowsElsewhere(files->db->fileName, "starter"), before);
    }
    QVERIFY(imported);
    QVERIFY2(recorder.prompts.last().text.contains(QStringLiteral("<b>1 identische</b>")),
             qPrintable(recorder.prompts.last().text));
}

void TestMeldeImportDialog::expandWildcardPath_data()
{
    QTest::addColumn<QString>("existing");  // below the test folder
    QTest::addColumn<QString>("given");     // "*?" joints where blanks were
    QTest::addColumn<QString>("expected");  // empty: given unchanged
    QTest::newRow("blank") << "daten/Meldung Verein.xml" << "daten/Meldung*?Verein.xml" << "daten/Meldung Verein.xml";
    QTest::newRow("parentheses and plus") << "daten/Meldung (2)+1.xml" << "daten/Meldung*?(2)+1.xml"
                                          << "daten/Meldung (2)+1.xml";
    QTest::newRow("brackets and dots") << "daten/a [b].c d.xml" << "daten/a*?[b].c*?d.xml" << "daten/a [b].c d.xml";
    QTest::newRow("dot is no wildcard") << "daten/MeldungXxml" << "daten/Meldung*?x.xml" << "";
    QTest::newRow("typed wildcard") << "daten/Liste 7.xml" << "daten/Li*" << "daten/Liste 7.xml";
    QTest::newRow("in a folder") << "dir one/file.xml" << "dir*?one/file.xml" << "dir one/file.xml";
    QTest::newRow("no match") << "daten/x.xml" << "daten/y*?z.xml" << "";
    QTest::newRow("without star") << "daten/x.xml" << "daten/x y.xml" << "";
}

void TestMeldeImportDialog::expandWildcardPath()
{
    QFETCH(QString, existing);
    QFETCH(QString, given);
    QFETCH(QString, expected);
    const QString base = testWorkDir() + "/wild-" + QString::number(qHash(given)) + "/";
    QDir().mkpath(QFileInfo(base + existing).absolutePath());
    QVERIFY(writeTestFile(base + existing, "x"));
    const QString result = MeldeImportDialog::expandWildcardPath(base + given);
    QCOMPARE(result, expected.isEmpty() ? base + given : QFileInfo(base + expected).absoluteFilePath());
}

void TestMeldeImportDialog::importFiles()
{
    const QString dir = testWorkDir() + "/liste";
    QDir().mkpath(dir);
    QVERIFY(writeTestFile(dir + "/Meldung (1)+ Verein.xml", "<x/>"));
    QVERIFY(writeTestFile(dir + "/alone.xml", "<x/>"));
    QVERIFY(writeTestFile(dir + "/a*b", "<x/>"));
    QStringList offered;
    PromptRecorder recorder;
    for (int i = 0; i < 3; ++i)
        recorder.queueDialog([&offered](QDialog& shown) {
            offered << MeldeImportDialog::getImportPath();
            Q_UNUSED(shown)
            return int(QDialog::Rejected);
        });
    MeldeImportDialog dialog(false);
    dialog.importFiles({dir + "/Meldung", "(1)+", "Verein.xml", dir + "/alone.xml", dir + "/left", "over"},
                       files->db, files->rules);
    // One file dialog per existing file; the rest is dropped.
    QCOMPARE(recorder.dialogs.size(), 2);
    QVERIFY(recorder.prompts.isEmpty());

    // A name with "*" in it expands to itself and again, but ends.
    QVERIFY(!MeldeImportDialog::expandWildcardPath(dir + "/a*b/c*d/e*f").isEmpty());
}

JORV_TEST_MAIN(TestMeldeImportDialog)

} // namespace tst_meldeimportdialog
#include "tst_meldeimportdialog.moc"
