// The import and export commands of the entries window, with an import
// engine that writes through the databases as a real import does: changed
// sheets found and replaced on request, clubs without address asked about,
// the confirmation mail, the late change of one sheet by its discipline's
// matching rules (and, through the program's own import of a corrected
// file, of that sheet alone, by its own entry of the file alone: a team
// known as itself, never by its club), and the export of the readable
// sheets, also of a file another program holds or reads.
#include "core/jorvprops.h"
#include "core/reglementdb.h"
#include "editors/acsheetedit.h"
#include "entriesfixture.h"
#include "frame/acsheetlisting.h"
#include "frame/dateidialog.h"
#include "frame/editoropeners.h"
#include "frame/importformat.h"
#include "frame/jorvdialog.h"
#include "import/meldeexporter.h"
#include "import/meldeimportdialog.h"
#include "lockholder.h"
#include "model/club.h"
#include "office/entriesimportexport.h"
#include "office/installofficeservices.h"
#include "officefixture.h"
#include "rulesfixture.h"
#include "running/duvuvsettings.h"
#include "sheets/wertungsbogen.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QDomDocument>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTreeWidget>
#include <QUrlQuery>
#include <QtTest>
#include "testmain.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace tst_entriesimportexport {

namespace {

const int Yes = 0x4000;
const int No = 0x10000;
// The desktop of a test that refuses every link (no mail program).
const int refusingDesktop = -100;

using Writes = std::function<void(MeldeListeDB* db)>;

// An exporter that fails at the sheet given.
class FailingExporter : public MeldeExporter
{
public:
    FailingExporter(const QString& fileName, int count, int failAt)
        : MeldeExporter(fileName, count, 0), failAt(failAt)
    {
    }
    bool exportWertungsbogen(Wertungsbogen&) override
    {
        if (++calls < failAt)
            return true;
        errorText = QStringLiteral("kaputt");
        return false;
    }
    int failAt;
    int calls = 0;
};

QString points(int hundredths)
{
    return QString::fromLatin1(formatPoints(hundredths));
}


// ---- a club's corrected entries file and the sheets it changes ----

// The riders of the late-change tests by first name (surname "Rad"), each
// of its club.
using Riders = PersonsByName;

// A sheet of a club's entries file: its name (a team's also its team's,
// unless a team name is given), its riders and substitutes, each of its
// club, as the file names persons, its exercises and declared points.
QByteArray sheetXml(const QString& name, const Riders& riders, const QStringList& regulars,
                    const QStringList& substitutes, const QStringList& exercises, const QByteArray& points,
                    const QString& teamName = QString())
{
    const QByteArray club = riders.clubOf.value(regulars.value(0)).toUtf8();
    QByteArray athletes;
    for (const QStringList* list : {&regulars, &substitutes}) {
        const QByteArray tag = list == &regulars ? "Sportler" : "Substitute";
        for (const QString& rider : *list)
            athletes += "<" + tag + "><Vorname>" + rider.toUtf8()
                        + "</Vorname><Nachname>Rad</Nachname><Lizenznummer>10012345678</Lizenznummer>"
                          "<Nation>GER</Nation><Jahrgang>1990</Jahrgang><Geb Tag=\"1\" Monat=\"3\"/>"
                          "<Geschlecht>w</Geschlecht><Verein>"
                        + riders.clubOf.value(rider).toUtf8() + "</Verein></" + tag + ">";
    }
    QByteArray figures;
    for (int i = 0; i < exercises.size(); ++i)
        figures += "<Uebung><LaufendeNummer>" + QByteArray::number(i + 1) + "</LaufendeNummer><Uebungsnummer>"
                   + exercises.at(i).toUtf8() + "</Uebungsnummer></Uebung>";
    const QByteArray team = regulars.size() > 1
                                ? "<TeamName>" + (teamName.isEmpty() ? name : teamName).toUtf8() + "</TeamName>"
                                : QByteArray();
    return "<Starter><Kopfdaten><AK>E</AK><Geschlecht>w</Geschlecht>" + team + "<WBName>" + name.toUtf8()
           + "</WBName><Verein>" + club + "</Verein>" + athletes + "</Kopfdaten><Wertungsbogen>" + figures
           + "<Aufgestellt>" + points + "</Aufgestellt></Wertungsbogen></Starter>";
}

// A stored women's sheet of the elite class, as the import of the file's
// sheet stores it; its ID.
int storedSheet(MeldeListeDB* db, const QString& name, int club, int team, const QList<int>& riders,
                const QStringList& exercises, int points)
{
    ACCompetitorData sheet;
    sheet.Verein = club;
    for (int i = 0; i < exercises.size(); ++i)
        sheet.setFigure(i, exercises.at(i));
    sheet.setDisci(riders.size(), true);
    sheet.team.regulars = riders;
    sheet.team.ID = team;
    sheet.setGender(2);
    sheet.setAgeClass(7);
    sheet.setGiven(points);
    sheet.setName(name);
    return db->insertStarter(sheet) > 0 ? sheet.ID : 0;
}

// A sheet as the entry read of that connection gives it: name, riders,
// substitutes (by first name), exercises; "unread" when there is none.
QString sheetAsRead(MeldeListeDB* db, int id, const Riders& riders)
{
    ACCompetitorData read;
    if (!db->getACCompetitorById(read, id))
        return QStringLiteral("unread");
    QStringList exercises;
    for (int i = 0; i < FigureCodeList::Places; ++i) {
        if (!read.figure(i).isEmpty())
            exercises << read.figure(i);
    }
    QList<int> substitutes = read.team.substitutes;
    std::sort(substitutes.begin(), substitutes.end());
    return QStringLiteral("%1 | %2 | %3 | %4")
        .arg(read.WbName, riders.namesOf(read.team.regulars), riders.namesOf(substitutes),
             exercises.join(QLatin1Char(',')));
}

// While it lives, every question with Ja and Nein after the first one is
// answered so (0: as it defaults), over what the recorder answers.
class AnswerQuestions
{
public:
    explicit AnswerQuestions(int answer)
    {
        recorded = setUserPromptHandler([this, answer](const UserPrompt& prompt) {
            UserAnswer given = recorded(prompt);
            if (asked++ > 0 && answer != 0 && (prompt.buttons & Yes) && (prompt.buttons & No))
                given.button = answer;
            return given;
        });
    }
    ~AnswerQuestions() { setUserPromptHandler(recorded); }
    AnswerQuestions(const AnswerQuestions&) = delete;
    AnswerQuestions& operator=(const AnswerQuestions&) = delete;

private:
    UserPromptHandler recorded;
    int asked = 0;
};

// A club's entries file of the sheets given (sheetXml()), on the rules of
// 2022.
QByteArray entriesXml(const QByteArray& sheets)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Meldung><Version>20030602</Version><Software>"
           "<Reglement>15.03.2022</Reglement></Software><Startpositionen>"
           + sheets + "</Startpositionen></Meldung>\n";
}

// The clubs and their riders (first names, surname "Rad", each a woman of
// 1990 who passes the import's checks), stored; false when the file
// refused one.
bool storeRiders(MeldeListeDB* db, const QMap<QString, QStringList>& members, Riders& riders,
                 QMap<QString, int>* clubs = nullptr)
{
    for (auto club = members.cbegin(); club != members.cend(); ++club) {
        Club stored = newClub(club.key());
        const int id = db->insertVerein(stored);
        if (id <= 0)
            return false;
        if (clubs)
            clubs->insert(club.key(), id);
        for (const QString& first : club.value()) {
            Athlete person = checkedAthlete(first, QStringLiteral("Rad"), id, 1990, QStringLiteral("10012345678"));
            if (db->insertSportler(person) <= 0)
                return false;
            riders.ids.insert(first, person.ID);
            riders.clubOf.insert(first, club.key());
        }
    }
    return true;
}

// A stored women's team of four of the riders and substitutes; its ID.
int storedTeamOf(MeldeListeDB* db, const QString& name, const Riders& riders, const QStringList& four,
                 const QStringList& substitutes)
{
    ACTeamData team;
    team.discipline = 4;
    team.gender = 2;
    team.setName(name);
    team.regulars = riders.idsOf(four);
    team.substitutes = riders.idsOf(substitutes);
    return db->insertTeam(team);
}

// The rules of 2022 with teams of four, more exercises of their own as
// statements give them, opened.
bool openTeamRules(ReglementDB& rules, const QStringList& statements)
{
    const QString file = createRulesFile(tempFilePath(QStringLiteral("teamrules.ldb")));
    return addTeamsOfFour(file) && execOnFile(file, statements) && rules.open(file, true);
}
} // namespace

class TestEntriesImportExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void importDialogsMadeAsNeeded();
    void clubEditorInTheMdiArea();
    void unchangedFileAsksNothing();
    void importWhileTheFileIsHeld_data();
    void importWhileTheFileIsHeld();
    void officesOwnImport();
    void changedSheetReplaced_data();
    void changedSheetReplaced();
    void changedTeamPairedWithItsOwnSheet_data();
    void changedTeamPairedWithItsOwnSheet();
    void replaceQuestionNamesTheChange_data();
    void replaceQuestionNamesTheChange();
    void clubWithoutAddress_data();
    void clubWithoutAddress();
    void confirmationMail();
    void confirmationWithoutMailProgram_data();
    void confirmationWithoutMailProgram();
    void noMail_data();
    void noMail();

    void lastChangeNeedsOneSheet();
    void lastChangeMatches_data();
    void lastChangeMatches();
    void lastChangeRaisedPoints_data();
    void lastChangeRaisedPoints();
    void lastChangeOfTheChosenSheetOnly_data();
    void lastChangeOfTheChosenSheetOnly();
    void lastChangeByTheChosenTeamsOwnEntry_data();
    void lastChangeByTheChosenTeamsOwnEntry();
    void startCommunityNamedByItsClubs_data();
    void startCommunityNamedByItsClubs();
    void oneOfATeamsTwoSheetsCorrected_data();
    void oneOfATeamsTwoSheetsCorrected();
    void ownSheetNameStays_data();
    void ownSheetNameStays();
    void lastChangeAmongTeamsSharingRiders_data();
    void lastChangeAmongTeamsSharingRiders();

    void exportReadableSheets();
    void exportFailure_data();
    void exportFailure();
    void exportOfAHeldFile_data();
    void exportOfAHeldFile();

private:
    // The commands on the test's window; the engine writes what writes does.
    void makeCommands(bool preparation, QMdiArea* area = nullptr, ReglementDB* reglement = nullptr);
    void importWrites(const Writes& writes);
    void tickOnly(int id);
    int clubWithEmail(const QString& name, const QString& email);
    int row(const QString& name);
    // Accepts the export file dialog with this file.
    void chooseExportFile(PromptRecorder& user, const QString& path);
    // "Ja" to the question of "Änderung importieren", then the file chosen.
    static void chooseLastChangeFile(PromptRecorder& user, const QString& path);
    // The import's file dialog choosing the file, then each of the next two
    // editors saved as it opens; the class of each dialog in opened.
    static void chooseImportFile(PromptRecorder& user, const QString& path, QStringList* opened = nullptr);

    std::unique_ptr<OfficeFixture> office;
    ReglementDB rules;
    std::unique_ptr<QWidget> window;
    ACSheetListing* list = nullptr;
    QCheckBox* sendMail = nullptr;
    QCheckBox* handwertung = nullptr;
    std::unique_ptr<EntriesImportExport> commands;
    QList<QList<int>> openedSheets; // id, copy, handwertung
};

void TestEntriesImportExport::initTestCase()
{
    useTestSettings(QStringLiteral("EntriesImportTest"));
    QVERIFY(rules.open(createRulesFile(tempFilePath(QStringLiteral("rules.ldb"))), true));
}

void TestEntriesImportExport::init()
{
    office = std::make_unique<OfficeFixture>();
    QVERIFY(office->open(QStringLiteral("entries.ldb")));
    JorvProps::setDB(&office->db);
    Competition competition = newCompetition(QStringLiteral("Pokal+Cup"), QStringLiteral("Halle"),
                                             officeFixtureDate(), QStringLiteral("RV Halle"));
    setCurrentWettkampf(office->db.insertWettkampf(competition));
    QSettings settings;
    settings.setValue(QStringLiteral("MailSeparator"), QStringLiteral(","));
    settings.setValue(QStringLiteral("MailAttach"), QStringLiteral("attach="));
    openedSheets.clear();
    setSheetEditorOpener([this](MeldeListeDB*, ReglementDB*, int id, bool copy, bool manual) -> JorvDialog* {
        openedSheets.append({ id, int(copy), int(manual) });
        return nullptr;
    });
}

void TestEntriesImportExport::cleanup()
{
    commands.reset();
    window.reset();
    setEntriesImportRunner(EntriesImportRunner());
    setEntriesExporterMaker(EntriesExporterMaker());
    setSheetEditorOpener(SheetEditorOpener());
    setImportedClubEditor(ImportedClubEditor());
    setImportedPersonEditor(ImportedPersonEditor());
    JorvProps::setDB(nullptr);
    office.reset();
}

void TestEntriesImportExport::makeCommands(bool preparation, QMdiArea* area, ReglementDB* reglement)
{
    if (!reglement)
        reglement = &rules;
    window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Meldungen"));
    list = new ACSheetListing(window.get(), &office->db, reglement, true, false);
    handwertung = new QCheckBox(window.get());
    handwertung->setChecked(true);
    EntriesWindowParts parts;
    parts.window = window.get();
    parts.db = &office->db;
    parts.reglement = reglement;
    parts.sheetList = list;
    parts.sheetListCurrent = [] { return true; };
    parts.handwertung = handwertung;
    parts.mdiArea = area;
    if (preparation) {
        sendMail = new QCheckBox(window.get());
        sendMail->setChecked(true);
        parts.sendMail = sendMail;
    }
    commands = std::make_unique<EntriesImportExport>(parts);
}

void TestEntriesImportExport::importWrites(const Writes& writes)
{
    setEntriesImportRunner([writes](MeldeImportDialog&, MeldeListeDB* db, ReglementDB*, bool) {
        writes(db);
        return true;
    });
}

void TestEntriesImportExport::tickOnly(int id)
{
    list->selectAll(false);
    QTreeWidgetItem* item = list->findItem(id);
    QVERIFY(item);
    item->setCheckState(0, Qt::Checked);
}

int TestEntriesImportExport::clubWithEmail(const QString& name, const QString& email)
{
    Club c = newClub(name);
    c.contact.setEmail(email);
    return office->db.insertVerein(c);
}

int TestEntriesImportExport::row(const QString& name)
{
    JorvDBList<ACCompetitorData> all;
    office->db.getACCompetitors(all, nullptr, 0);
    int found = 0;
    for (const ACCompetitorData& entry : qAsConst(all)) {
        if (entry.WbName == name)
            found = found ? -1 : entry.ID;
    }
    return found;
}

void TestEntriesImportExport::importDialogsMadeAsNeeded()
{
    QMdiArea area;
    makeCommands(false, &area);
    struct Seen
    {
        MeldeImportDialog* dialog;
        bool interactive;
        bool askClubChanges;
        QMdiArea* area;
        bool lastChangeOnly;
    };
    QList<Seen> seen;
    setEntriesImportRunner([&seen](MeldeImportDialog& dialog, MeldeListeDB*, ReglementDB*, bool lastChangeOnly) {
        seen.append({ &dialog, dialog.interactive, dialog.askClubChanges, dialog.getMdiArea(), lastChangeOnly });
        return false;
    });
    PromptRecorder user;
    commands->import();
    commands->import();
    const int club = clubWithEmail(QStringLiteral("RV Halle"), QStringLiteral("info@halle.de"));
    const int anna = office->athlete(QStringLiteral("Anna"), QStringLiteral("Abel"), club);
    tickOnly(office->entry(QStringLiteral("Abel"), club, 1, { anna }, 10000));
    user.queueAnswer(Yes);
    commands->importLastChange();

    QCOMPARE(seen.size(), 3);
    QCOMPARE(seen.at(0).dialog, seen.at(1).dialog);
    QVERIFY(seen.at(0).interactive && seen.at(0).askClubChanges && !seen.at(0).lastChangeOnly);
    QCOMPARE(seen.at(0).area, &area);
    QVERIFY(!seen.at(2).interactive && seen.at(2).lastChangeOnly);
    // A failed late-change import opens nothing.
    QVERIFY(openedSheets.isEmpty());
}

void TestEntriesImportExport::clubEditorInTheMdiArea()
{
    // The window sits in a sub-window of the area.
    QMdiArea area;
    makeCommands(false);
    area.addSubWindow(window.get());
    importWrites([this](MeldeListeDB*) { clubWithEmail(QStringLiteral("RSV Nord"), QString()); });
    PromptRecorder user;
    user.queueAnswer(Yes);
    bool inArea = false;
    user.queueDialog([&inArea, &area](QDialog& editor) {
        inArea = area.subWindowList().size() == 2 && area.subWindowList().last()->widget() == &editor;
        return int(QDialog::Accepted);
    });
    commands->import();
    QCOMPARE(user.dialogs.size(), 1);
    QVERIFY(inArea);
    QCOMPARE(area.subWindowList().size(), 1);
    // The window goes before the area that holds it.
    commands.reset();
    area.removeSubWindow(window.get());
}

// The office's own import, as the entries window runs it with the
// office's editors: the import dialog's file dialog, the editors of the new
// person and of the score sheet, each saved as the user saves it, and the
// entry stored in the window's file with its athlete and club.
void TestEntriesImportExport::officesOwnImport()
{
    const int club = clubWithEmail(QStringLiteral("RV Adler"), QStringLiteral("info@adler.de"));
    const QString path = tempFilePath(QStringLiteral("entries.xml"));
    QVERIFY(writeTestFile(
        path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Meldung><Version>20030602</Version><Software>"
              "<Reglement>15.03.2022</Reglement></Software><Startpositionen><Starter><Kopfdaten><AK>E</AK>"
              "<Geschlecht>w</Geschlecht><WBName>Anna Abel</WBName><Verein>RV Adler</Verein><Sportler>"
              "<Vorname>Anna</Vorname><Nachname>Abel</Nachname><Lizenznummer>10012345678</Lizenznummer>"
              "<Nation>GER</Nation><Jahrgang>1990</Jahrgang><Geb Tag=\"1\" Monat=\"3\"/><Geschlecht>w</Geschlecht>"
              "</Sportler></Kopfdaten><Wertungsbogen><Uebung><LaufendeNummer>1</LaufendeNummer><Uebungsnummer>1001a"
              "</Uebungsnummer></Uebung><Uebung><LaufendeNummer>2</LaufendeNummer><Uebungsnummer>1002b"
              "</Uebungsnummer></Uebung><Aufgestellt>7,50</Aufgestellt></Wertungsbogen></Starter>"
              "</Startpositionen></Meldung>\n"));
    installOfficeServices();
    makeCommands(false);
    PromptRecorder user;
    QStringList opened;
    chooseImportFile(user, path, &opened);
    commands->import();
    QCOMPARE(opened, (QStringList{"DateiDialog", "SportlerEdit", "ACSheetEdit"}));
    const int anna = row(QStringLiteral("Anna Abel"));
    QVERIFY(anna > 0);
    ACCompetitorData entry;
    QVERIFY(office->db.getACCompetitorById(entry, anna));
    QCOMPARE(entry.getClubId(), club);
    QCOMPARE(entry.team.regulars.size(), 1);
    Athlete athlete;
    QVERIFY(office->db.getAthlete(athlete, entry.team.regulars.first()));
    QCOMPARE(athlete.displayName(false), QStringLiteral("Anna Abel"));
    QCOMPARE(athlete.Verein, club);
    QVERIFY(list->findItem(anna));
}

void TestEntriesImportExport::unchangedFileAsksNothing()
{
    const int club = clubWithEmail(QStringLiteral("RV Halle"), QStringLiteral("info@halle.de"));
    const int anna = office->athlete(QStringLiteral("Anna"), QStringLiteral("Abel"), club);
    office->entry(QStringLiteral("Abel"), club, 1, { anna }, 10000);
    makeCommands(true);
    importWrites([](MeldeListeDB*) {});
    PromptRecorder user;
    DesktopRecorder desktop;
    commands->import();
    QCOMPARE(user.prompts.size(), 0);
    QVERIFY(desktop.urls.isEmpty());
}

void TestEntriesImportExport::importWhileTheFileIsHeld_data()
{
    QTest::addColumn<bool>("heldBefore"); // before the import, else once it stored its sheets
    QTest::newRow("held before the import") << true;
    QTest::newRow("held once the import stored") << false;
}

// The sheets the import is told from, or those it tells the added ones by,
// unread while another program holds the file: a box says so, and nothing
// is imported (held before) or nothing asked nor confirmed from a list the
// file did not give (held after). Once the file is free the import goes as
// ever.
void TestEntriesImportExport::importWhileTheFileIsHeld()
{
    QFETCH(bool, heldBefore);
    const int club = clubWithEmail(QStringLiteral("RV Halle"), QStringLiteral("info@halle.de"));
    const int anna = office->athlete(QStringLiteral("Anna"), QStringLiteral("Abel"), club);
    const int bea = office->athlete(QStringLiteral("Bea"), QStringLiteral("Bauer"), club);
    const int cora = office->athlete(QStringLiteral("Cora"), QStringLiteral("Cramer"), club);
    office->entry(QStringLiteral("Abel"), club, 1, { anna }, 10000);
    makeCommands(true);
    std::unique_ptr<LockHolder> other;
    if (heldBefore) {
        other = std::make_unique<LockHolder>(office->db.fileName, LockHolder::Exclusive);
        QVERIFY(other->took());
    }
    // Each run adds a sheet of its own; the first one that stores while the
    // file is to be held after it lets another program take it.
    const QList<QPair<QString, int>> added{{QStringLiteral("Bauer"), bea}, {QStringLiteral("Cramer"), cora}};
    int runs = 0;
    setEntriesImportRunner([&](MeldeImportDialog&, MeldeListeDB*, ReglementDB*, bool) {
        const QPair<QString, int> sheet = added.value(runs++);
        office->entry(sheet.first, club, 1, { sheet.second }, 9000);
        if (!heldBefore && runs == 1)
            other = std::make_unique<LockHolder>(office->db.fileName, LockHolder::Exclusive);
        return true;
    });
    PromptRecorder user;
    DesktopRecorder desktop;
    commands->import();
    const QString held = JorvDB::heldText().toHtmlEscaped();
    QCOMPARE(user.prompts.size(), 1);
    if (heldBefore) {
        QCOMPARE(runs, 0);
        QCOMPARE(user.prompts.first().text, QStringLiteral("Die Meldung wurde nicht importiert: Die Wertungsbögen "
                                                           "können nicht gelesen werden: ")
                                                + held);
    } else {
        QVERIFY(other && other->took());
        QCOMPARE(runs, 1);
        QCOMPARE(user.prompts.first().text,
                 QStringLiteral("Die Meldung wurde importiert, die Wertungsbögen können danach aber nicht gelesen "
                                "werden: ")
                     + held
                     + QStringLiteral("<br><br>Geänderte Bögen werden deshalb nicht zum Ersetzen angeboten, und es "
                                      "wird keine Meldebestätigung versandt."));
    }
    QVERIFY(desktop.urls.isEmpty());

    // Once the file is free: imported, the added sheet confirmed.
    other.reset();
    user.prompts.clear();
    commands->import();
    QVERIFY2(user.prompts.isEmpty(), qPrintable(user.prompts.value(0).text));
    QTRY_COMPARE(desktop.mailsAnswered(), 1);
    const QString body = QUrlQuery(desktop.urls.first()).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    const QString confirmed = added.value(runs - 1).first;
    QVERIFY2(body.contains(QLatin1Char('\n') + confirmed + QStringLiteral(" - "))
                 && !body.contains(QStringLiteral("\nAbel - ")),
             qPrintable(body));
}

void TestEntriesImportExport::changedSheetReplaced_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Yes replaces") << Yes;
    QTest::newRow("No keeps both") << No;
}

void TestEntriesImportExport::changedSheetReplaced()
{
    QFETCH(int, answer);

    const int club = clubWithEmail(QStringLiteral("RV Halle"), QStringLiteral("info@halle.de"));
    const int anna = office->athlete(QStringLiteral("Anna"), QStringLiteral("Abel"), club);
    const int old = office->entry(QStringLiteral("Abel"), club, 1, { anna }, 10000);
    makeCommands(false);
    importWrites([this, club, anna](MeldeListeDB*) { office->entry(QStringLiteral("Abel"), club, 1, { anna }, 10550); });
    PromptRecorder user;
    user.queueAnswer(answer);
    commands->import();

    QCOMPARE(user.prompts.size(), 1);
    const UserPrompt& question = user.prompts.first();
    QCOMPARE(question.icon, 4);
    QCOMPARE(question.defaultButton, Yes);
    QCOMPARE(question.text,
             "Die Meldung scheint eine Änderung für den Starter <b>\u2068Abel\u2069</b> zu enthalten.<br><br>Mit geänderten <ul>"
             "<li>Punkten alt: <b>" + points(10000) + "</b> neu: <b>" + points(10550)
                 + "<br>Achtung: Die Punkte wurden erhöht!</b></li></ul><br><br>Wollen Sie den alten Bogen "
                   "<b>ersetzen?</b><br><br><b>Ja</b>: Der gespeicherte Bogen <b>\u2068Abel\u2069</b> (ohne "
                   "Startnummer) wird mit der Meldung überschrieben.<br><b>Nein</b>: Beide Bögen bleiben "
                   "gespeichert.");

    JorvDBList<ACCompetitorData> all;
    office->db.getACCompetitors(all, nullptr, 0);
    if (answer == Yes) {
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first().ID, old);
        QCOMPARE(all.first().aufgestellt, 10550);
    } else {
        QCOMPARE(all.size(), 2);
    }
}

void TestEntriesImportExport::changedTeamPairedWithItsOwnSheet_data()
{
    QTest::addColumn<bool>("startCommunities"); // both teams stored under the placeholder club
    QTest::newRow("two start communities") << true;
    QTest::newRow("two teams of one club") << false;
}

// The import of a team with one rider changed asks to replace that team's
// sheet, not the other team's of the same club: Yes leaves the other sheet
// as it was.
void TestEntriesImportExport::changedTeamPairedWithItsOwnSheet()
{
    QFETCH(bool, startCommunities);

    const int club = clubWithEmail(QStringLiteral("RV Halle"), QStringLiteral("info@halle.de"));
    const int stored = startCommunities ? -1 : club;
    QList<int> athletes;
    for (const char* name : {"Abel", "Bauer", "Claus", "Dorn", "Eck", "Fink", "Graf", "Hahn", "Ilg"})
        athletes << office->athlete(QStringLiteral("Anna"), QString::fromLatin1(name), club);
    const int first = office->entry(QStringLiteral("Vierer 1"), stored, 4, athletes.mid(0, 4), 8000);
    const int second = office->entry(QStringLiteral("Vierer 2"), stored, 4, athletes.mid(4, 4), 8000);
    const QList<int> changed = {athletes.at(4), athletes.at(5), athletes.at(6), athletes.at(8)};
    makeCommands(false);
    importWrites([this, stored, changed](MeldeListeDB*) {
        office->entry(QStringLiteral("Vierer 2"), stored, 4, changed, 8000);
    });
    PromptRecorder user;
    user.queueAnswer(Yes);
    commands->import();

    QCOMPARE(user.prompts.size(), 1);
    QCOMPARE(user.prompts.first().text,
             QStringLiteral("Die Meldung scheint eine Änderung für den Starter <b>\u2068Vierer 2\u2069</b> zu "
                            "enthalten.<br><br>Mit geänderten <ul><li>Sportler</li></ul><br><br>Wollen Sie den "
                            "alten Bogen <b>ersetzen?</b><br><br><b>Ja</b>: Der gespeicherte Bogen "
                            "<b>\u2068Vierer 2\u2069</b> (ohne Startnummer) wird mit der Meldung überschrieben."
                            "<br><b>Nein</b>: Beide Bögen bleiben gespeichert."));
    JorvDBList<ACCompetitorData> all;
    QVERIFY(office->db.getACCompetitors(all, nullptr, 0));
    QCOMPARE(all.size(), 2);
    ACCompetitorData read;
    QVERIFY(office->db.getACCompetitorById(read, first));
    QCOMPARE(read.team.regulars, athletes.mid(0, 4));
    QVERIFY(office->db.getACCompetitorById(read, second));
    QCOMPARE(read.team.regulars, changed);
}

void TestEntriesImportExport::replaceQuestionNamesTheChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("items");
    QTest::addColumn<QString>("name"); // the stored sheet's and its team's
    QTest::addColumn<QString>("kept"); // the sheet's name after Ja
    // What the stored sheet's team row holds beside its athletes ("e-mail",
    // "best"), or "refused": the file refuses to delete a team row.
    QTest::addColumn<QString>("held");
    const QString own = QStringLiteral("Vierer <Nord>");
    QTest::newRow("the substitute only") << "substitute" << "<li>Ersatzsportler</li>" << own << own << "";
    QTest::newRow("a rider") << "rider" << "<li>Sportler</li>" << own << own << "";
    QTest::newRow("the age class") << "age class" << "<li>Altersklasse</li>" << own << own << "";
    QTest::newRow("the exercises") << "exercises" << "<li>Übungen / Reihenfolge </li>" << own << own << "";
    QTest::newRow("the points lowered") << "points"
                                        << "<li>Punkten alt: <b>" + points(10000) + "</b> neu: <b>" + points(9550)
                                               + "</b></li>"
                                        << own << own << "";
    // The operator's own name stays; the one the program gave follows the
    // file's.
    QTest::newRow("the name") << "name"
                              << "<li>Name in der Meldung: <b>\u2068Vierer &lt;Nord&gt; 2\u2069</b>; der Bogen "
                                 "behält seinen Namen <b>\u2068Vierer &lt;Nord&gt;\u2069</b></li>"
                              << own << own << "";
    QTest::newRow("the name the program gave") << "name"
                                               << "<li>Name jetzt: <b>\u2068RV Halle 2\u2069</b>; bisher: "
                                                  "<b>\u2068RV Halle\u2069</b></li>"
                                               << "RV Halle" << "RV Halle 2" << "";
    // The team row left to no sheet stays where it holds what the sheet's
    // new team lacks; a step the file refuses leaves everything as it was.
    QTest::newRow("a rider, the stored team's e-mail") << "rider" << "<li>Sportler</li>" << own << own << "e-mail";
    QTest::newRow("a rider, the stored team's best result")
        << "rider" << "<li>Sportler</li>" << own << own << "best";
    QTest::newRow("a rider, the team row's delete refused")
        << "rider" << "<li>Sportler</li>" << own << own << "refused";
}

// A club's team of four with its substitute stored, its sheet placed as
// 101; its file gives the team again with one change: the question whether
// to replace the stored sheet names the sheet with its start number, what
// changed and what each answer does. Yes leaves the one sheet, with the
// file's data, and its team row left to no sheet goes unless it holds an
// e-mail address or best result; a step the file refuses replaces nothing,
// and a box says so. The changes are announced once stored, outside the
// transaction, and only those stored.
void TestEntriesImportExport::replaceQuestionNamesTheChange()
{
    QFETCH(QString, change);
    QFETCH(QString, items);
    QFETCH(QString, name);
    QFETCH(QString, kept);
    QFETCH(QString, held);
    const int club = clubWithEmail(QStringLiteral("RV Halle"), QStringLiteral("info@halle.de"));
    QList<int> athletes;
    for (const char* first : { "Anna", "Berta", "Carla", "Dora", "Erna", "Ida", "Olga" })
        athletes << office->athlete(QString::fromLatin1(first), QStringLiteral("Abel"), club);
    // A sheet of the riders and the substitute, its team stored first.
    const auto teamSheet = [this, club](const QString& name, const QList<int>& riders, int substitute, int ageClass,
                                        int given, const QString& code, const QString& held) {
        ACTeamData team;
        team.discipline = 4;
        team.gender = 2;
        team.ageClass = ageClass;
        team.setName(name);
        team.regulars = riders;
        team.substitutes = { substitute };
        if (held == QLatin1String("e-mail"))
            team.Email = QStringLiteral("vierer@halle.de");
        if (held == QLatin1String("best")) {
            team.Best = 9800;
            team.BestDatum = QDate(2023, 5, 6);
            team.BestOrt = QStringLiteral("Halle");
        }
        ACCompetitorData sheet;
        sheet.Verein = club;
        sheet.setName(name);
        sheet.setDisci(4, true);
        sheet.setGender(2);
        sheet.setAgeClass(ageClass);
        for (int i = 0; i < riders.size(); ++i)
            sheet.setAthlete(i, riders.at(i));
        sheet.setGiven(given);
        sheet.setFigure(0, code);
        sheet.team.ID = office->db.insertTeam(team);
        // The sheet's store writes its team's best result.
        sheet.team.Best = team.Best;
        sheet.team.BestDatum = team.BestDatum;
        sheet.team.BestOrt = team.BestOrt;
        return sheet.team.ID > 0 ? office->db.insertStarter(sheet) : 0;
    };
    const QList<int> riders = athletes.mid(0, 4);
    const int old = teamSheet(name, riders, athletes.at(5), 7, 10000, QStringLiteral("4001a"), held);
    QVERIFY(old > 0);
    office->start(old, 101);
    ACCompetitorData before;
    QVERIFY(office->db.getACCompetitorById(before, old));
    const int oldTeam = before.team.ID;
    const QString file = office->db.fileName;
    if (held == QLatin1String("refused"))
        QVERIFY(execOnFile(file, {QStringLiteral("CREATE TRIGGER keep_teams BEFORE DELETE ON Teams BEGIN SELECT "
                                                 "RAISE(ABORT, 'Teams bleiben'); END;")}));
    makeCommands(false);
    int added = 0;
    importWrites([&](MeldeListeDB*) {
        QList<int> changedRiders = riders;
        if (change == QLatin1String("rider"))
            changedRiders.last() = athletes.at(4);
        added = teamSheet(change == QLatin1String("name") ? name + QStringLiteral(" 2") : name, changedRiders,
                          athletes.at(change == QLatin1String("substitute") ? 6 : 5),
                          change == QLatin1String("age class") ? 8 : 7,
                          change == QLatin1String("points") ? 9550 : 10000,
                          change == QLatin1String("exercises") ? QStringLiteral("4002a") : QStringLiteral("4001a"),
                          QString());
        QVERIFY(added > 0);
    });
    // Each change announced, and whether a transaction was open then.
    QStringList announced;
    bool inTransaction = false;
    QObject receiver;
    const auto note = [&](const char* what) {
        return [&, what](int id) {
            announced << QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(id);
            inTransaction = inTransaction || office->db.inTransaction();
        };
    };
    connect(&office->db, &MeldeListeDB::signalStarterChanged, &receiver, note("sheet"));
    connect(&office->db, &MeldeListeDB::signalStarterRemoved, &receiver, note("sheet gone"));
    connect(&office->db, &MeldeListeDB::signalTeamRemoved, &receiver, note("team gone"));
    PromptRecorder user;
    user.queueAnswer(Yes);
    commands->import();

    const bool refused = held == QLatin1String("refused");
    QCOMPARE(user.prompts.size(), refused ? 2 : 1);
    const UserPrompt& question = user.prompts.first();
    QCOMPARE(question.defaultButton, Yes);
    const QString imported = change == QLatin1String("name") ? name + QStringLiteral(" 2") : name;
    QCOMPARE(question.text,
             QStringLiteral("Die Meldung scheint eine Änderung für den Starter <b>\u2068%1\u2069</b> zu enthalten."
                            "<br><br>Mit geänderten <ul>%2</ul><br><br>Wollen Sie den alten Bogen <b>ersetzen?</b>"
                            "<br><br><b>Ja</b>: Der gespeicherte Bogen <b>\u2068%3\u2069</b> (Startnummer 101) "
                            "wird mit der Meldung überschrieben.<br><b>Nein</b>: Beide Bögen bleiben gespeichert.")
                 .arg(imported.toHtmlEscaped(), items, name.toHtmlEscaped()));
    JorvDBList<ACCompetitorData> all;
    QVERIFY(office->db.getACCompetitors(all, nullptr, 0));
    ACCompetitorData now;
    QVERIFY(office->db.getACCompetitorById(now, old));
    QCOMPARE(office->db.getStartNr(old), 101);
    // The sheet's old team row, where it stays, and the one it names now,
    // through another connection.
    const QList<int> teams = intsElsewhere(file, "SELECT ID FROM Teams ORDER BY ID;");
    if (refused) {
        // The file's own reason.
        QCOMPARE(user.prompts.last().text,
                 QStringLiteral("Der gespeicherte Bogen <b>\u2068%1\u2069</b> (Startnummer 101) wurde nicht ersetzt; "
                                "beide Bögen bleiben gespeichert:<br><br>Teams bleiben")
                     .arg(name.toHtmlEscaped()));
        QCOMPARE(all.size(), 2);
        QVERIFY(now == before);
        QCOMPARE(teams.size(), 2);
        QVERIFY(teams.contains(oldTeam));
        QVERIFY(!announced.contains(QStringLiteral("sheet %1").arg(old)));
        QVERIFY(!announced.contains(QStringLiteral("sheet gone %1").arg(added)));
        QVERIFY(!announced.contains(QStringLiteral("team gone %1").arg(oldTeam)));
    } else {
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first().ID, old);
        QCOMPARE(all.first().WbName, kept);
        QVERIFY(now.team.ID != oldTeam);
        QCOMPARE(teams, held.isEmpty() ? QList<int>{now.team.ID} : (QList<int>{oldTeam, now.team.ID}));
        QCOMPARE(announced.count(QStringLiteral("sheet %1").arg(old)), 1);
        QCOMPARE(announced.count(QStringLiteral("sheet gone %1").arg(added)), 1);
        QCOMPARE(announced.count(QStringLiteral("team gone %1").arg(oldTeam)), held.isEmpty() ? 1 : 0);
    }
    QVERIFY(!inTransaction);
    QVERIFY(!office->db.inTransaction());
}

void TestEntriesImportExport::clubWithoutAddress_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("edited");

    QTest::newRow("5 characters, Yes") << "a@b.c" << Yes << true << true;
    QTest::newRow("5 characters, No") << "a@b.c" << No << true << false;
    QTest::newRow("6 characters") << "ab@c.d" << Yes << false << false;
}

void TestEntriesImportExport::clubWithoutAddress()
{
    QFETCH(QString, email);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, edited);

    makeCommands(false);
    importWrites([this, email](MeldeListeDB*) { clubWithEmail(QStringLiteral("RSV Nord"), email); });
    PromptRecorder user;
    user.queueAnswer(answer);
    commands->import();

    QCOMPARE(user.prompts.size(), asked ? 1 : 0);
    if (asked)
        QCOMPARE(user.prompts.first().text,
                 QStringLiteral("Der meldende Verein <b>\u2068RSV Nord\u2069</b> hat <b>keine email Adresse</b> hinterlegt.<br><br>"
                                "Haben Sie die Meldung per email erhalten und wollen die <b>Adresse</b> (für den "
                                "späteren Versand der Starter- und Ergebnisliste) <b>jetzt eintragen?</b>"));
    QCOMPARE(user.dialogs.size(), edited ? 1 : 0);
    if (edited)
        QCOMPARE(user.dialogs.first().className, QStringLiteral("ClubEditorStandIn"));
}

void TestEntriesImportExport::confirmationMail()
{
    const int halle = clubWithEmail(QStringLiteral("RV Halle"), QStringLiteral("info@halle.de"));
    const int nord = clubWithEmail(QStringLiteral("RSV Nord"), QStringLiteral("ab@c.d"));
    const int anna = office->athlete(QStringLiteral("Anna"), QStringLiteral("Abel"), halle);
    const int bea = office->athlete(QStringLiteral("Bea"), QStringLiteral("Bauer"), nord);
    makeCommands(true);
    importWrites([this, halle, anna, bea](MeldeListeDB*) {
        office->entry(QStringLiteral("Abel+Bauer"), halle, 2, { anna, bea }, 8000);
    });
    PromptRecorder user;
    DesktopRecorder desktop;
    commands->import();

    // A mail taken tells nothing.
    QTRY_COMPARE(desktop.mailsAnswered(), 1);
    QCOMPARE(user.prompts.size(), 0);
    QCOMPARE(desktop.urls.size(), 1);
    const QUrl url = desktop.urls.first();
    QCOMPARE(url.path(QUrl::FullyDecoded), QStringLiteral("RV_Halle <info@halle.de>,RSV_Nord"));
    const QUrlQuery query(url);
    QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
             QStringLiteral("Meldebestätigung - Pokal+Cup"));
    const QString body = query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    const QStringList lines = body.split(QLatin1Char('\n'));
    QCOMPARE(lines.mid(0, 4), (QStringList{ "Sehr geehrte Damen und Herren,", "",
                                            "die folgenden Starter wurde in den Wettbewerb: PokalundCup importiert.",
                                            "" }));
    QVERIFY2(QRegularExpression(QStringLiteral("^AbelundBauer - .+  aufgestellt: ") + QRegularExpression::escape(points(8000))
                                + QStringLiteral("  Prüfsumme: [0-9A-F]{8}$"))
                 .match(lines.value(4))
                 .hasMatch(),
             qPrintable(lines.value(4)));
    QVERIFY(body.endsWith(QStringLiteral("\n\n\nMit sportlichen Grüßen\nRV Halle")));
}

// Without a mail program the user is told whom to send the confirmation:
// a desktop that refuses, the desktop's own opener ending as it does
// without a mail program or with a failing one, no opener.
void TestEntriesImportExport::confirmationWithoutMailProgram_data()
{
    QTest::addColumn<int>("opener");  // its exit status, none, or a refusing desktop
    QTest::newRow("refusing desktop") << refusingDesktop;
    QTest::newRow("opener without a mail program") << 3;
    QTest::newRow("opener whose mail program failed") << 4;
    QTest::newRow("no opener on the path") << int(DesktopOpenerStandIn::none);
}

void TestEntriesImportExport::confirmationWithoutMailProgram()
{
    QFETCH(int, opener);
    const int halle = clubWithEmail(QStringLiteral("RV <Halle>"), QStringLiteral("info@halle.de"));
    const int anna = office->athlete(QStringLiteral("Anna"), QStringLiteral("Abel"), halle);
    makeCommands(true);
    importWrites([this, halle, anna](MeldeListeDB*) { office->entry(QStringLiteral("Abel"), halle, 1, { anna }, 8000); });
    PromptRecorder user;
    // Told when the desktop's answer comes.
    if (opener == refusingDesktop) {
        DesktopRecorder desktop(false);
        commands->import();
        QCOMPARE(desktop.urls.size(), 1);
        QTRY_COMPARE(user.prompts.size(), 1);
    } else {
        const DesktopOpenerStandIn standIn(opener);
        commands->import();
        QTRY_COMPARE(user.prompts.size(), 1);
        QCOMPARE(standIn.runs().size(), opener == DesktopOpenerStandIn::none ? 0 : 1);
    }

    QCOMPARE(user.prompts.first().title, QStringLiteral("email"));
    QCOMPARE(user.prompts.first().icon, 2);
    QCOMPARE(user.prompts.first().text,
             QStringLiteral("Es konnte <b>kein email-Programm gestartet</b> werden; die Meldebestätigung wurde nicht "
                            "erstellt.<br><br>Empfänger: \u2068RV_Halle_ &lt;info@halle.de&gt;\u2069"));
}

void TestEntriesImportExport::noMail_data()
{
    QTest::addColumn<bool>("preparation");
    QTest::addColumn<bool>("checked");
    QTest::newRow("box unchecked") << true << false;
    QTest::newRow("run mode") << false << false;
}

void TestEntriesImportExport::noMail()
{
    QFETCH(bool, preparation);
    QFETCH(bool, checked);

    const int halle = clubWithEmail(QStringLiteral("RV Halle"), QStringLiteral("info@halle.de"));
    const int anna = office->athlete(QStringLiteral("Anna"), QStringLiteral("Abel"), halle);
    makeCommands(preparation);
    if (sendMail)
        sendMail->setChecked(checked);
    importWrites([this, halle, anna](MeldeListeDB*) { office->entry(QStringLiteral("Abel"), halle, 1, { anna }, 8000); });
    PromptRecorder user;
    DesktopRecorder desktop;
    commands->import();
    QVERIFY(desktop.urls.isEmpty());
    sendMail = nullptr;
}

void TestEntriesImportExport::lastChangeNeedsOneSheet()
{
    const int club = clubWithEmail(QStringLiteral("RV Halle"), QStringLiteral("info@halle.de"));
    const int anna = office->athlete(QStringLiteral("Anna"), QStringLiteral("Abel"), club);
    const int first = office->entry(QStringLiteral("Abel"), club, 1, { anna }, 10000);
    const int second = office->entry(QStringLiteral("Abel 2"), club, 1, { anna }, 10000);
    makeCommands(false);
    bool imported = false;
    setEntriesImportRunner([&imported](MeldeImportDialog&, MeldeListeDB*, ReglementDB*, bool) {
        imported = true;
        return true;
    });
    list->findItem(first)->setCheckState(0, Qt::Checked);
    list->findItem(second)->setCheckState(0, Qt::Checked);
    PromptRecorder user;
    commands->importLastChange();
    QCOMPARE(user.prompts.size(), 1);
    QCOMPARE(user.prompts.first().text,
             QStringLiteral("Es kann nur <b>genau ein Starter</b> durch einen Import geändert werden!"));
    QCOMPARE(user.prompts.first().title, QStringLiteral("Meldungen"));
    QVERIFY(!imported);
}

void TestEntriesImportExport::lastChangeMatches_data()
{
    QTest::addColumn<int>("discipline");
    QTest::addColumn<bool>("sameOrder");
    QTest::addColumn<bool>("sameClub");
    QTest::addColumn<bool>("sameRiders");
    QTest::addColumn<bool>("matches");

    QTest::newRow("1er, same first athlete") << 1 << true << true << true << true;
    QTest::newRow("2er, both in order") << 2 << true << true << true << true;
    QTest::newRow("2er, other pair") << 2 << false << true << true << false;
    QTest::newRow("4er, same club") << 4 << false << true << true << true;
    // A team is known by its athletes, not by the club it starts for.
    QTest::newRow("4er, its riders for another club") << 4 << true << false << true << true;
    QTest::newRow("4er, another team of the club") << 4 << true << true << false << false;
}

void TestEntriesImportExport::lastChangeMatches()
{
    QFETCH(int, discipline);
    QFETCH(bool, sameOrder);
    QFETCH(bool, sameClub);
    QFETCH(bool, sameRiders);
    QFETCH(bool, matches);

    const int club = clubWithEmail(QStringLiteral("RV Halle"), QStringLiteral("info@halle.de"));
    const int other = clubWithEmail(QStringLiteral("RSV Nord"), QStringLiteral("info@nord.de"));
    QList<int> athletes;
    for (const char* name : { "Abel", "Bauer", "Claus", "Dorn", "Eck", "Fink", "Graf", "Hahn" })
        athletes << office->athlete(QStringLiteral("Anna"), QString::fromLatin1(name), club);
    const int size = discipline == 4 ? 4 : discipline;
    const QList<int> team = athletes.mid(0, size);
    QList<int> changed = sameRiders ? team : athletes.mid(4, size);
    if (!sameOrder)
        std::reverse(changed.begin(), changed.end());
    const int target = office->entry(QStringLiteral("Team"), club, discipline, team, 0, 7, 0, { "1001" });
    office->start(target, 105);
    makeCommands(false);
    const int clubOfImport = sameClub ? club : other;
    importWrites([this, clubOfImport, discipline, changed](MeldeListeDB*) {
        office->entry(QStringLiteral("Team neu"), clubOfImport, discipline, changed, 9000, 7, 0, { "1002" });
    });
    tickOnly(target);

    PromptRecorder user;
    user.queueAnswer(Yes);
    commands->importLastChange();

    QCOMPARE(user.prompts.first().text,
             QStringLiteral("Soll der Starter: <br><b>105  \u2068Team\u2069</b><br><br>wirklich geändert werden?"
                            "<br><br><b>Ja</b>: Als Nächstes wählen Sie die Meldedatei mit der Änderung (z.B. die "
                            "korrigierte Meldung des Vereins); aus ihr wird nur dieser Wertungsbogen geändert.<br>"
                            "<b>Nein</b>: Es wird nichts geändert."));
    Starter_t stored;
    std::memset(&stored, 0, sizeof stored);
    QVERIFY(office->db.getStarterById(stored, target));
    QCOMPARE(stored.StartNr, 105);
    QCOMPARE(int(stored.aufgestellt), matches ? 9000 : 0);
    // Under the operator's own name; the import's row gone.
    QCOMPARE(row(QStringLiteral("Team")), target);
    QCOMPARE(row(QStringLiteral("Team neu")), 0);
    QCOMPARE(user.prompts.size(), matches ? 1 : 2);
    if (!matches) {
        QCOMPARE(user.prompts.last().title, QStringLiteral("Velto-Qt"));
        QCOMPARE(user.prompts.last().text,
                 QStringLiteral("Es konnte kein passender bzw. geänderter Wertungsbogen gefunden werden."));
    }
    QCOMPARE(openedSheets, (QList<QList<int>>{ { target, 0, 1 } }));
}

void TestEntriesImportExport::lastChangeRaisedPoints_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Yes replaces") << Yes;
    QTest::newRow("No keeps") << No;
}

void TestEntriesImportExport::lastChangeRaisedPoints()
{
    QFETCH(int, answer);

    const int club = clubWithEmail(QStringLiteral("RV Halle"), QStringLiteral("info@halle.de"));
    const int anna = office->athlete(QStringLiteral("Anna"), QStringLiteral("Abel"), club);
    const int target = office->entry(QStringLiteral("Abel"), club, 1, { anna }, 10000);
    makeCommands(false);
    importWrites([this, club, anna](MeldeListeDB*) { office->entry(QStringLiteral("Abel neu"), club, 1, { anna }, 10500); });
    tickOnly(target);
    PromptRecorder user;
    user.queueAnswer(Yes);
    user.queueAnswer(answer);
    commands->importLastChange();

    QVERIFY(user.prompts.size() >= 2);
    const UserPrompt& raised = user.prompts.at(1);
    QCOMPARE(raised.icon, 3);
    QCOMPARE(raised.defaultButton, No);
    QVERIFY(raised.text.startsWith("Die aufgestellten Punkte wurden von <b>" + points(10000) + "</b> auf <b>"
                                   + points(10500) + " erhöht!</b>"));
    Starter_t stored;
    std::memset(&stored, 0, sizeof stored);
    QVERIFY(office->db.getStarterById(stored, target));
    QCOMPARE(int(stored.aufgestellt), answer == Yes ? 10500 : 10000);
    QCOMPARE(row(QStringLiteral("Abel")), target);
    QCOMPARE(row(QStringLiteral("Abel neu")), 0);
}

void TestEntriesImportExport::lastChangeOfTheChosenSheetOnly_data()
{
    QTest::addColumn<QString>("change"); // of the file against the stored sheets
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("answer");     // to whether a team of other substitutes is the stored one
    QTest::addColumn<bool>("asked");     // that question
    QTest::addColumn<QString>("alpha");  // "RV Alpha" as it reads back: substitutes | exercises
    QTest::addColumn<QString>("box");    // after the import: "line-up", "none found", none

    const QString before = QStringLiteral("Ida | 4001a,4002a");
    for (const int answer : {Yes, No}) {
        const char* said = answer == Yes ? "Ja" : "Nein";
        QTest::addRow("team's substitute, team chosen, %s", said)
            << "team's substitute" << "RV Alpha" << answer << true << "Mia | 4001a,4002a" << "line-up";
        QTest::addRow("team's substitute, other sheet chosen, %s", said)
            << "team's substitute" << "Olga Rad" << answer << true << before << "none found";
        QTest::addRow("other team's substitute, team chosen, %s", said)
            << "other team's substitute" << "RV Alpha" << answer << true << before << "none found";
        QTest::addRow("other team's substitute, other sheet chosen, %s", said)
            << "other team's substitute" << "Olga Rad" << answer << true << before << "none found";
        QTest::addRow("team's exercises, team chosen, %s", said)
            << "team's exercises" << "RV Alpha" << answer << false << "Ida | 4001a,4003a" << QString();
        QTest::addRow("team's exercises, other sheet chosen, %s", said)
            << "team's exercises" << "Olga Rad" << answer << false << before << "none found";
        QTest::addRow("nothing, team chosen, %s", said)
            << "nothing" << "RV Alpha" << answer << false << before << "none found";
        QTest::addRow("nothing, other sheet chosen, %s", said)
            << "nothing" << "Olga Rad" << answer << false << before << "none found";
    }
}

// "Änderung importieren" of a club's corrected file through the program's
// import (file dialog, reader, quiet engine): the stored team "RV Alpha"
// (substitute Ida), the team "RV Beta" (substitute Nora) and the single
// "Olga Rad"; the file holds all three, "RV Alpha" with the substitute Mia
// or other exercises, or "RV Beta" with the substitute Paula, or nothing
// changed. Only the chosen sheet changes: a line-up taken from the file is
// its change and named so, exercises are its change by the matching rules;
// every other sheet, and every team no changed sheet names, reads back as
// before through the program's connection and another, and the file holds
// no row more. Without a change of the chosen sheet the box says none was
// found. The team editor of the chosen sheet opens either way.
void TestEntriesImportExport::lastChangeOfTheChosenSheetOnly()
{
    QFETCH(QString, change);
    QFETCH(QString, chosen);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(QString, alpha);
    QFETCH(QString, box);

    // Teams of four of exercises of their own.
    ReglementDB teamRules;
    const QString rulesFile = createRulesFile(tempFilePath(QStringLiteral("teamrules.ldb")));
    QVERIFY(addTeamsOfFour(rulesFile));
    QVERIFY(execOnFile(rulesFile, {QStringLiteral("INSERT INTO uebungen VALUES ('4003a', 'Kehrsitz', 2.0);")}));
    QVERIFY(teamRules.open(rulesFile, true));

    Riders riders;
    QMap<QString, int> clubs;
    const QStringList alphaRiders = {"Anna", "Fina", "Berta", "Gina", "Ida", "Mia", "Olga"};
    const QStringList betaRiders = {"Hanna", "Jana", "Klara", "Lena", "Nora", "Paula"};
    for (const QString& club : {QStringLiteral("RV Alpha"), QStringLiteral("RV Beta")}) {
        Club stored = newClub(club);
        clubs.insert(club, office->db.insertVerein(stored));
        QVERIFY(clubs.value(club) > 0);
        for (const QString& first : club == QLatin1String("RV Alpha") ? alphaRiders : betaRiders) {
            Athlete person = checkedAthlete(first, QStringLiteral("Rad"), clubs.value(club), 1990,
                                            QStringLiteral("10012345678"));
            QVERIFY(office->db.insertSportler(person) > 0);
            riders.ids.insert(first, person.ID);
            riders.clubOf.insert(first, club);
        }
    }
    const QStringList alphaFour = {"Anna", "Fina", "Berta", "Gina"};
    const QStringList betaFour = {"Hanna", "Jana", "Klara", "Lena"};
    const auto storedTeam = [this, &riders](const QString& name, const QStringList& four, const QString& substitute) {
        ACTeamData team;
        team.discipline = 4;
        team.gender = 2;
        team.setName(name);
        team.regulars = riders.idsOf(four);
        team.substitutes = riders.idsOf({substitute});
        return office->db.insertTeam(team);
    };
    const QStringList exercises = {"4001a", "4002a"};
    const int alphaTeam = storedTeam(QStringLiteral("RV Alpha"), alphaFour, QStringLiteral("Ida"));
    const int betaTeam = storedTeam(QStringLiteral("RV Beta"), betaFour, QStringLiteral("Nora"));
    QVERIFY(alphaTeam > 0 && betaTeam > 0);
    const int alphaSheet = storedSheet(&office->db, QStringLiteral("RV Alpha"), clubs.value("RV Alpha"), alphaTeam,
                                       riders.idsOf(alphaFour), exercises, 500);
    const int betaSheet = storedSheet(&office->db, QStringLiteral("RV Beta"), clubs.value("RV Beta"), betaTeam,
                                      riders.idsOf(betaFour), exercises, 500);
    const int olgaSheet = storedSheet(&office->db, QStringLiteral("Olga Rad"), clubs.value("RV Alpha"), 0,
                                      riders.idsOf({"Olga"}), {"1001a", "1002b"}, 750);
    QVERIFY(alphaSheet > 0 && betaSheet > 0 && olgaSheet > 0);
    const QString file = office->db.fileName;
    const QString betaBefore = sheetAsRead(&office->db, betaSheet, riders);
    const QString olgaBefore = sheetAsRead(&office->db, olgaSheet, riders);
    const QStringList teamsBefore = textsElsewhere(file, "SELECT * FROM Teams ORDER BY ID;");

    const QString path = tempFilePath(QStringLiteral("korrektur.xml"));
    QVERIFY(writeTestFile(
        path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Meldung><Version>20030602</Version><Software>"
              "<Reglement>15.03.2022</Reglement></Software><Startpositionen>"
                  + sheetXml(QStringLiteral("RV Alpha"), riders, alphaFour,
                             {change == QLatin1String("team's substitute") ? "Mia" : "Ida"},
                             {"4001a", change == QLatin1String("team's exercises") ? "4003a" : "4002a"}, "5,00")
                  + sheetXml(QStringLiteral("RV Beta"), riders, betaFour,
                             {change == QLatin1String("other team's substitute") ? "Paula" : "Nora"}, exercises,
                             "5,00")
                  + sheetXml(QStringLiteral("Olga Rad"), riders, {"Olga"}, {}, {"1001a", "1002b"}, "7,50")
                  + "</Startpositionen></Meldung>\n"));

    makeCommands(false, nullptr, &teamRules);
    const int target = chosen == QLatin1String("RV Alpha") ? alphaSheet : olgaSheet;
    tickOnly(target);
    PromptRecorder user;
    chooseLastChangeFile(user, path);
    // The question whether a team of other substitutes is the stored one.
    const UserPromptHandler recorded = setUserPromptHandler([&recorded, answer](const UserPrompt& prompt) {
        UserAnswer given = recorded(prompt);
        if (prompt.title == QStringLiteral("Ähnliche Einträge"))
            given.button = answer;
        return given;
    });
    commands->importLastChange();
    setUserPromptHandler(recorded);

    // The file dialog; the question whether to change the sheet, the one of
    // the team look-up, the box.
    QCOMPARE(user.dialogs.size(), 1);
    QStringList titles;
    for (const UserPrompt& prompt : qAsConst(user.prompts))
        titles << prompt.title;
    QCOMPARE(titles.size(), 1 + (asked ? 1 : 0) + (box.isEmpty() ? 0 : 1));
    QVERIFY(user.prompts.first().text.startsWith(QStringLiteral("Soll der Starter:")));
    QCOMPARE(titles.count(QStringLiteral("Ähnliche Einträge")), asked ? 1 : 0);
    const UserPrompt& last = user.prompts.last();
    if (box == QLatin1String("line-up")) {
        QCOMPARE(last.title, QStringLiteral("Meldungen"));
        QCOMPARE(last.text, QStringLiteral("Der Wertungsbogen <b>\u2068RV Alpha\u2069</b> wurde geändert:<br><br>"
                                           "Ersatzsportler jetzt: \u2068Mia Rad\u2069; bisher: \u2068Ida Rad\u2069"));
    } else if (box == QLatin1String("none found")) {
        QCOMPARE(last.title, QStringLiteral("Velto-Qt"));
        QCOMPARE(last.text, QStringLiteral("Es konnte kein passender bzw. geänderter Wertungsbogen gefunden werden."));
    }
    QCOMPARE(openedSheets, (QList<QList<int>>{{target, 0, 1}}));

    // The three sheets through the program's connection and another; no
    // row more, nor a team row but for a changed sheet.
    RorezarivIvezeDB other;
    QVERIFY(other.open(file, false));
    const QString alphaRead = QStringLiteral("RV Alpha | Anna,Fina,Berta,Gina | ") + alpha;
    for (MeldeListeDB* db : {static_cast<MeldeListeDB*>(&office->db), static_cast<MeldeListeDB*>(&other)}) {
        QCOMPARE(sheetAsRead(db, alphaSheet, riders), alphaRead);
        QCOMPARE(sheetAsRead(db, betaSheet, riders), betaBefore);
        QCOMPARE(sheetAsRead(db, olgaSheet, riders), olgaBefore);
    }
    QCOMPARE(intsElsewhere(file, "SELECT COUNT(*) FROM starter;"), QList<int>{3});
    const QStringList teamsAfter = textsElsewhere(file, "SELECT * FROM Teams ORDER BY ID;");
    if (alpha.startsWith(QLatin1String("Mia"))) {
        // The line-up taken by the sheet's team when the file's team is the
        // stored one (its only sheet); otherwise by a team of its own, the
        // stored team, left to no sheet, gone.
        QCOMPARE(teamsAfter.size(), teamsBefore.size());
        QVERIFY(!teamsAfter.contains(teamsBefore.at(0)));
        QVERIFY(teamsAfter.contains(teamsBefore.at(1)));
        QCOMPARE(teamsAfter.at(0).section(QLatin1Char('|'), 0, 0) == teamsBefore.at(0).section(QLatin1Char('|'), 0, 0),
                 answer == Yes);
    } else {
        QCOMPARE(teamsAfter, teamsBefore);
    }
}

void TestEntriesImportExport::lastChangeByTheChosenTeamsOwnEntry_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("changes"); // the file's changes against the stored sheets
    QTest::addColumn<int>("answer");          // to every question of the import; 0: its default
    QTest::addColumn<bool>("takes");          // the chosen sheet reads back with its change of the file
    QTest::addColumn<QString>("box");         // "line-up", "none found", "ambiguous", none

    struct Row
    {
        const char* chosen;
        QStringList changes;
        bool takes;
        const char* box;
    };
    const QList<Row> rows = {
        // A start community: its own substitute, in place; another team's
        // entry never changes it, with or without its own change.
        {"SG AB", {"AB substitute"}, true, "line-up"},
        {"SG AB", {"A2 rider"}, false, "none found"},
        {"SG AB", {"CD rider"}, false, "none found"},
        {"SG AB", {"AB substitute", "CD rider"}, true, "line-up"},
        // Its own substitute in place beside another entry of most of its
        // riders: the entry that changed it in place is its own.
        {"SG AB", {"AB substitute", "AB other rider"}, true, "line-up"},
        // A team of one club: its own rider, as a new row of its team.
        {"A1", {"A1 rider"}, true, ""},
        {"A1", {"A2 rider"}, false, "none found"},
        {"A1", {"CD rider"}, false, "none found"},
        {"A1", {"A2 rider", "A1 rider"}, true, ""},
        // Two entries of the file that could both be the team.
        {"A1", {"A1 rider", "A1 other rider"}, false, "ambiguous"},
        // A single and a pair by their riders.
        {"single", {"single exercises"}, true, ""},
        {"single", {"A2 rider"}, false, "none found"},
        {"single", {"CD rider", "single exercises"}, true, ""},
        {"pair", {"pair exercises"}, true, ""},
        {"pair", {"A2 rider", "pair exercises"}, true, ""},
        // Another start community's changed entry, stored beside its sheet
        // of another name on "Ja", never takes the chosen one's place.
        {"SG CD", {"AB renamed", "AB substitute"}, false, "none found"},
    };
    const char* said[3] = {"Ja", "Nein", "default"};
    const int answers[3] = {Yes, No, 0};
    for (const Row& row : rows) {
        for (int a = 0; a < 3; ++a)
            QTest::addRow("%s, %s, %s", row.chosen, qPrintable(row.changes.join(QLatin1String(" + "))), said[a])
                << QString::fromLatin1(row.chosen) << row.changes << answers[a] << row.takes
                << QString::fromLatin1(row.box);
    }
}

// "Änderung importieren" of a club's corrected file through the program's
// import (file dialog, reader, quiet engine) among two start communities
// ("Vierer AB" of RV Alpha and RV Beta, "Vierer CD" of RV Gamma and RV
// Delta, both stored under the placeholder club), two teams of RV Alpha
// ("Vierer A1", "Vierer A2"), a single and a pair, stored as the import of
// the club's first file stored them. Only the chosen sheet changes, and
// only by its own entry of the file: another team's entry, of its club or
// another start community, never does, and the rows and teams the import
// added for it are gone; when two entries could both be the chosen team,
// nothing changes and the box names them. Every other sheet and team reads
// back as before through the program's connection and another.
void TestEntriesImportExport::lastChangeByTheChosenTeamsOwnEntry()
{
    QFETCH(QString, chosen);
    QFETCH(QStringList, changes);
    QFETCH(int, answer);
    QFETCH(bool, takes);
    QFETCH(QString, box);

    ReglementDB teamRules;
    const QString rulesFile = createRulesFile(tempFilePath(QStringLiteral("teamrules.ldb")));
    QVERIFY(addTeamsOfFour(rulesFile));
    QVERIFY(execOnFile(rulesFile, {QStringLiteral("INSERT INTO Figures VALUES ('1', '7', 2, '', 0, 0);"),
                                   QStringLiteral("INSERT INTO Figures VALUES ('2', '7', 2, '', 0, 0);"),
                                   QStringLiteral("INSERT INTO uebungen VALUES ('2106a', 'Schulterstand', 4.0);")}));
    QVERIFY(teamRules.open(rulesFile, true));

    Riders riders;
    const QMap<QString, QStringList> members = {
        {QStringLiteral("RV Alpha"),
         {"Anna", "Berta", "Ida", "Zoe", "Fina", "Gina", "Lisa", "Mona", "Nina", "Yvonne", "Quinn", "Olga", "Petra",
          "Rita", "Sara", "Tina", "Uta", "Vera", "Wanda", "Xenia"}},
        {QStringLiteral("RV Beta"), {"Hanna", "Jana"}},
        {QStringLiteral("RV Gamma"), {"Carla", "Dora", "Kim"}},
        {QStringLiteral("RV Delta"), {"Emma", "Frieda", "Greta"}},
    };
    for (auto club = members.cbegin(); club != members.cend(); ++club) {
        Club stored = newClub(club.key());
        const int id = office->db.insertVerein(stored);
        QVERIFY(id > 0);
        for (const QString& first : club.value()) {
            Athlete person = checkedAthlete(first, QStringLiteral("Rad"), id, 1990, QStringLiteral("10012345678"));
            QVERIFY(office->db.insertSportler(person) > 0);
            riders.ids.insert(first, person.ID);
            riders.clubOf.insert(first, club.key());
        }
    }

    // The club's file: every sheet, as first stored or with the changes.
    struct Sheet
    {
        QString name;
        QString team;
        QStringList regulars;
        QStringList substitutes;
        QStringList exercises;
        QByteArray points;
    };
    const QStringList teamExercises = {"4001a", "4002a"};
    const QMap<QString, Sheet> first = {
        {"SG AB",
         {"SG: RV Alpha / RV Beta", "Vierer AB", {"Anna", "Berta", "Hanna", "Jana"}, {"Ida"}, teamExercises, "5,00"}},
        {"SG CD",
         {"SG: RV Gamma / RV Delta", "Vierer CD", {"Carla", "Dora", "Emma", "Frieda"}, {"Greta"}, teamExercises,
          "5,00"}},
        {"A1", {"RV Alpha", "Vierer A1", {"Fina", "Gina", "Lisa", "Mona"}, {"Nina"}, teamExercises, "5,00"}},
        {"A2", {"RV Alpha", "Vierer A2", {"Olga", "Petra", "Rita", "Sara"}, {"Tina"}, teamExercises, "5,00"}},
        {"single", {"Vera Rad", QString(), {"Vera"}, {}, {"1001a", "1002b"}, "7,50"}},
        {"pair", {"Wanda Rad / Xenia Rad", QString(), {"Wanda", "Xenia"}, {}, {"2105ca", "2106a"}, "6,00"}},
    };
    const auto fileOf = [&riders](const QList<Sheet>& sheets) {
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Meldung><Version>20030602</Version><Software>"
                         "<Reglement>15.03.2022</Reglement></Software><Startpositionen>";
        for (const Sheet& sheet : sheets)
            xml += sheetXml(sheet.name, riders, sheet.regulars, sheet.substitutes, sheet.exercises, sheet.points,
                            sheet.team);
        return xml + "</Startpositionen></Meldung>\n";
    };
    const QString firstFile = tempFilePath(QStringLiteral("erste.xml"));
    QVERIFY(writeTestFile(firstFile, fileOf(first.values())));
    {
        PromptRecorder quiet;
        MeldeImportDialog load(false);
        QVERIFY(load.importChosenFile(firstFile, ImportKavo, &office->db, &teamRules, false, false, true));
        QCOMPARE(load.importedIds.size(), 6);
        QCOMPARE(quiet.prompts.size(), 0);
    }
    QMap<QString, int> ids;
    {
        JorvDBList<ACCompetitorData> all;
        QVERIFY(office->db.getACCompetitors(all, nullptr, 0));
        for (const ACCompetitorData& entry : qAsConst(all)) {
            for (auto sheet = first.cbegin(); sheet != first.cend(); ++sheet) {
                if (entry.team.regulars == riders.idsOf(sheet->regulars))
                    ids.insert(sheet.key(), entry.ID);
            }
        }
    }
    QCOMPARE(ids.size(), 6);
    if (changes.contains(QLatin1String("AB renamed")))
        QVERIFY(office->db.renameStarter(ids.value("SG AB"), QStringLiteral("Vierer Alpha Beta")));

    QMap<QString, Sheet> corrected = first;
    QList<Sheet> extra;
    for (const QString& change : qAsConst(changes)) {
        if (change == QLatin1String("AB substitute"))
            corrected["SG AB"].substitutes = QStringList{"Zoe"};
        else if (change == QLatin1String("A1 rider"))
            corrected["A1"].regulars.replace(3, QStringLiteral("Yvonne"));
        else if (change == QLatin1String("A1 other rider"))
            extra << Sheet{"RV Alpha", "Vierer A1", {"Fina", "Gina", "Quinn", "Mona"}, {"Nina"}, teamExercises, "5,00"};
        else if (change == QLatin1String("AB other rider"))
            extra << Sheet{"SG: RV Alpha / RV Beta", "Vierer AB", {"Anna", "Berta", "Hanna", "Quinn"}, {"Ida"},
                           teamExercises, "5,00"};
        else if (change == QLatin1String("A2 rider"))
            corrected["A2"].regulars.replace(3, QStringLiteral("Uta"));
        else if (change == QLatin1String("CD rider"))
            corrected["SG CD"].regulars.replace(1, QStringLiteral("Kim"));
        else if (change == QLatin1String("single exercises"))
            corrected["single"].exercises = QStringList{"1002b", "1004a"};
        else if (change == QLatin1String("pair exercises"))
            corrected["pair"].exercises = QStringList{"2106a", "2105ca"};
    }
    const QString path = tempFilePath(QStringLiteral("korrektur.xml"));
    QVERIFY(writeTestFile(path, fileOf(corrected.values() + extra)));

    const QString file = office->db.fileName;
    QMap<QString, QString> before;
    for (auto id = ids.cbegin(); id != ids.cend(); ++id)
        before.insert(id.key(), sheetAsRead(&office->db, id.value(), riders));
    const QStringList teamsBefore = textsElsewhere(file, "SELECT * FROM Teams ORDER BY ID;");
    ACCompetitorData chosenBefore;
    QVERIFY(office->db.getACCompetitorById(chosenBefore, ids.value(chosen)));

    makeCommands(false, nullptr, &teamRules);
    const int target = ids.value(chosen);
    tickOnly(target);
    PromptRecorder user;
    chooseLastChangeFile(user, path);
    {
        // Every question after the first gets the row's answer.
        const AnswerQuestions answering(answer);
        commands->importLastChange();
    }

    // The file dialog; the questions of the import (none about raised
    // points: the file declares the same); the team's editor; the boxes
    // that only tell: none but the one of the row.
    QCOMPARE(user.dialogs.size(), 1);
    QCOMPARE(openedSheets, (QList<QList<int>>{{target, 0, 1}}));
    QList<UserPrompt> boxes;
    for (const UserPrompt& prompt : qAsConst(user.prompts)) {
        QVERIFY(!prompt.text.contains(QStringLiteral("Die aufgestellten Punkte")));
        if (!(prompt.buttons & No))
            boxes << prompt;
    }
    QCOMPARE(boxes.size(), box.isEmpty() ? 0 : 1);
    const auto persons = [](const QStringList& names) {
        QStringList set;
        for (const QString& name : names)
            set << QStringLiteral("\u2068") + name + QStringLiteral(" Rad\u2069");
        return set.join(QStringLiteral(", "));
    };
    const QString chosenName = QStringLiteral("\u2068") + before.value(chosen).section(QStringLiteral(" | "), 0, 0)
                               + QStringLiteral("\u2069");
    if (box == QLatin1String("line-up")) {
        QCOMPARE(boxes.first().title, QStringLiteral("Meldungen"));
        QCOMPARE(boxes.first().text, QStringLiteral("Der Wertungsbogen <b>") + chosenName
                                         + QStringLiteral("</b> wurde geändert:<br><br>Ersatzsportler jetzt: \u2068Zoe "
                                                          "Rad\u2069; bisher: \u2068Ida Rad\u2069"));
    } else if (box == QLatin1String("none found")) {
        QCOMPARE(boxes.first().title, QStringLiteral("Velto-Qt"));
        QCOMPARE(boxes.first().text,
                 QStringLiteral("Es konnte kein passender bzw. geänderter Wertungsbogen gefunden werden."));
    } else if (box == QLatin1String("ambiguous")) {
        QCOMPARE(boxes.first().title, QStringLiteral("Meldungen"));
        QCOMPARE(boxes.first().text, QStringLiteral("Der Wertungsbogen <b>") + chosenName
                                         + QStringLiteral("</b> wurde nicht geändert: Die Meldung enthält mehrere "
                                                          "Wertungsbögen, die dieser Starter sein können, und keiner "
                                                          "davon ist es eindeutig:<ul><li>")
                                         + chosenName + QStringLiteral(": ")
                                         + persons({"Fina", "Gina", "Lisa", "Yvonne", "Nina"})
                                         + QStringLiteral("</li><li>") + chosenName + QStringLiteral(": ")
                                         + persons({"Fina", "Gina", "Quinn", "Mona", "Nina"})
                                         + QStringLiteral("</li></ul>"));
    }

    // Every sheet through the program's connection and another: the chosen
    // one with the change it took, the others as before; no row more, and
    // no team row but the one the chosen sheet names now.
    QString expected = before.value(chosen);
    if (takes) {
        const Sheet& now = corrected.value(chosen);
        QList<int> substitutes = riders.idsOf(now.substitutes);
        std::sort(substitutes.begin(), substitutes.end());
        expected = QStringLiteral("%1 | %2 | %3 | %4")
                       .arg(expected.section(QStringLiteral(" | "), 0, 0),
                            riders.namesOf(riders.idsOf(now.regulars)), riders.namesOf(substitutes),
                            now.exercises.join(QLatin1Char(',')));
    }
    RorezarivIvezeDB other;
    QVERIFY(other.open(file, false));
    for (MeldeListeDB* db : {static_cast<MeldeListeDB*>(&office->db), static_cast<MeldeListeDB*>(&other)}) {
        for (auto id = ids.cbegin(); id != ids.cend(); ++id)
            QCOMPARE(sheetAsRead(db, id.value(), riders), id.key() == chosen ? expected : before.value(id.key()));
    }
    QCOMPARE(intsElsewhere(file, "SELECT COUNT(*) FROM starter;"), QList<int>{6});
    ACCompetitorData chosenNow;
    QVERIFY(other.getACCompetitorById(chosenNow, target));
    if (!first.value(chosen).team.isEmpty()) {
        // The team row the chosen sheet names reads back, with its line-up.
        ACTeamData team;
        QVERIFY(other.getTeamById(team, chosenNow.team.ID));
        QList<int> substitutes = team.substitutes;
        std::sort(substitutes.begin(), substitutes.end());
        QCOMPARE(riders.namesOf(team.regulars) + QStringLiteral(" | ") + riders.namesOf(substitutes),
                 expected.section(QStringLiteral(" | "), 1, 2));
    }
    const QStringList teamsAfter = textsElsewhere(file, "SELECT * FROM Teams ORDER BY ID;");
    for (const QString& team : teamsAfter) {
        if (!teamsBefore.contains(team))
            QCOMPARE(team.section(QLatin1Char('|'), 0, 0).toInt(), chosenNow.team.ID);
    }
    // A row changed or gone is the one the chosen sheet names now (it took
    // the line-up) or the one it named before and left to no sheet, which
    // goes.
    for (const QString& team : teamsBefore) {
        const int id = team.section(QLatin1Char('|'), 0, 0).toInt();
        if (!teamsAfter.contains(team))
            QVERIFY2(id == chosenNow.team.ID || id == chosenBefore.team.ID, qPrintable(team));
    }
    if (chosenBefore.team.ID > 0 && chosenNow.team.ID != chosenBefore.team.ID)
        QCOMPARE(intsElsewhere(file, QByteArrayLiteral("SELECT COUNT(*) FROM Teams WHERE ID = ")
                                         + QByteArray::number(chosenBefore.team.ID) + ';'),
                 QList<int>{0});
    QVERIFY(teamsAfter.size() - teamsBefore.size() <= (takes ? 1 : 0));
}

void TestEntriesImportExport::startCommunityNamedByItsClubs_data()
{
    QTest::addColumn<QString>("path");         // "import", "last change", "editor"
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QStringList>("substitutes"); // the file's
    QTest::addColumn<QString>("name");         // the sheet's at the end
    QTest::addColumn<bool>("community");       // stored with club -1
    QTest::addColumn<QStringList>("regulars");

    const QString before = QStringLiteral("RV Alpha"); // by its regulars' club alone
    const QStringList alphaFour = {"Anna", "Fina", "Gina", "Hanna"};
    // RC Delta's Dora one of the regulars: named as before by the regulars'
    // two clubs, a name no other naming gives it.
    const QStringList twoClubs = {"Anna", "Fina", "Gina", "Dora"};
    const QString beforeTwo = QStringLiteral("SG: RV Alpha / RC Delta");
    const QString current = QStringLiteral("SG: RV Alpha / RC Beta");
    const QString own = QStringLiteral("Alpha-Mädchen");
    struct Change
    {
        const char* row;
        QStringList substitutes;
        QString name;
        bool community;
        QString twoClubsName;   // of the regulars of two clubs; none: the name it had before
    };
    const QList<Change> changes = {
        {"guest swapped", {"Cora"}, QStringLiteral("SG: RV Alpha / RC Gamma"), true,
         QStringLiteral("SG: RV Alpha / RC Delta / RC Gamma")},
        {"third club's substitute added", {"Berta", "Cora"}, QStringLiteral("SG: RV Alpha / RC Beta / RC Gamma"),
         true, QStringLiteral("SG: RV Alpha / RC Delta / RC Beta / RC Gamma")},
        {"substitute dropped", {}, QStringLiteral("RV Alpha"), false, QString()},
        {"nothing changed", {"Berta"}, QStringLiteral("SG: RV Alpha / RC Beta"), true,
         QStringLiteral("SG: RV Alpha / RC Delta / RC Beta")},
    };
    for (const char* path : {"import", "last change"}) {
        for (const Change& change : changes) {
            QTest::addRow("%s, %s, named as before", path, change.row)
                << path << before << change.substitutes << change.name << change.community << alphaFour;
            QTest::addRow("%s, %s, named as now", path, change.row)
                << path << current << change.substitutes << change.name << change.community << alphaFour;
            QTest::addRow("%s, %s, named by the operator", path, change.row)
                << path << own << change.substitutes << own << change.community << alphaFour;
            if (!change.twoClubsName.isEmpty()) {
                QTest::addRow("%s, %s, named as before by the regulars' two clubs", path, change.row)
                    << path << beforeTwo << change.substitutes << change.twoClubsName << true << twoClubs;
            }
        }
    }
    // Saved as it is, without a file.
    QTest::newRow("editor, named as before")
        << "editor" << before << QStringList{"Berta"} << current << true << alphaFour;
    QTest::newRow("editor, named as now") << "editor" << current << QStringList{"Berta"} << current << true << alphaFour;
    QTest::newRow("editor, named by the operator")
        << "editor" << own << QStringList{"Berta"} << own << true << alphaFour;
    QTest::newRow("editor, named as before by the regulars' two clubs")
        << "editor" << beforeTwo << QStringList{"Berta"} << QStringLiteral("SG: RV Alpha / RC Delta / RC Beta")
        << true << twoClubs;
}

// The start community of RV Alpha's four riders (or of three and RC
// Delta's Dora) with a guest substitute of RC Beta, placed on the start
// list under number 101, stored under the name an earlier release gave it
// (its regulars' clubs alone), under the name the program gives it now, or
// under the operator's name. The club's corrected file swaps the guest for
// Cora of RC Gamma, adds Cora, or drops the substitute; imported through
// the entries import or through
// "Änderung importieren" of the sheet on the program's defaults, or no
// file and the sheet saved in its editor as it is. One sheet after each,
// the placed one, with the file's substitutes and the club its line-up
// decides; a name the program gave follows the clubs, told as "Name jetzt"
// in the summary and the box, and the operator's stays. The same file
// imported again finds the sheet without a question where the program
// named it, and changes nothing (a sheet of the same line-up named as before
// takes the name the program gives it now, told as its change, the first
// time); the sheet saved in its editor as it is
// asks nothing and stays the placed sheet under its name.
void TestEntriesImportExport::startCommunityNamedByItsClubs()
{
    QFETCH(QString, path);
    QFETCH(QString, storedName);
    QFETCH(QStringList, substitutes);
    QFETCH(QString, name);
    QFETCH(bool, community);
    QFETCH(QStringList, regulars);

    ReglementDB teamRules;
    const QString rulesFile = createRulesFile(tempFilePath(QStringLiteral("teamrules.ldb")));
    QVERIFY(addTeamsOfFour(rulesFile));
    QVERIFY(teamRules.open(rulesFile, true));
    QVERIFY(JorvProps::setStartgemeinschaft(4, true));

    Riders riders;
    QMap<QString, int> clubs;
    const QMap<QString, QStringList> members = {{QStringLiteral("RV Alpha"), {"Anna", "Fina", "Gina", "Hanna"}},
                                                {QStringLiteral("RC Beta"), {"Berta"}},
                                                {QStringLiteral("RC Gamma"), {"Cora"}},
                                                {QStringLiteral("RC Delta"), {"Dora"}}};
    for (auto club = members.cbegin(); club != members.cend(); ++club) {
        Club stored = newClub(club.key());
        clubs.insert(club.key(), office->db.insertVerein(stored));
        QVERIFY(clubs.value(club.key()) > 0);
        for (const QString& first : club.value()) {
            Athlete person = checkedAthlete(first, QStringLiteral("Rad"), clubs.value(club.key()), 1990,
                                            QStringLiteral("10012345678"));
            QVERIFY(office->db.insertSportler(person) > 0);
            riders.ids.insert(first, person.ID);
            riders.clubOf.insert(first, club.key());
        }
    }
    const QStringList exercises = {"4001a", "4002a"};
    ACTeamData team;
    team.discipline = 4;
    team.gender = 2;
    team.setName(QStringLiteral("Alpha-Team"));
    team.regulars = riders.idsOf(regulars);
    team.substitutes = riders.idsOf({"Berta"});
    QVERIFY(office->db.insertTeam(team) > 0);
    const int sheet = storedSheet(&office->db, storedName, -1, team.ID, team.regulars, exercises, 500);
    QVERIFY(sheet > 0);
    office->start(sheet, 101);
    const QString file = office->db.fileName;
    const QString filePath = tempFilePath(QStringLiteral("korrektur.xml"));
    QVERIFY(writeTestFile(
        filePath, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Meldung><Version>20030602</Version><Software>"
                  "<Reglement>15.03.2022</Reglement></Software><Startpositionen>"
                      + sheetXml(QStringLiteral("Alpha-Team"), riders, regulars, substitutes, exercises, "5,00")
                      + "</Startpositionen></Meldung>\n"));
    const bool operatorNamed = storedName == QStringLiteral("Alpha-Mädchen");
    // Whether the first import changes the sheet: its line-up or its name.
    const bool changed = substitutes != QStringList{"Berta"} || name != storedName;
    const QString changedName = QStringLiteral("Name jetzt: \u2068%1\u2069; bisher: \u2068%2\u2069").arg(name, storedName);
    // Only the name changes where the line-up is the stored one: the change
    // is told as that alone.
    const bool onlyRenamed = substitutes == QStringList{"Berta"} && name != storedName;
    const QString askedBeside = QStringLiteral("existiert bereits");
    const auto texts = [](const PromptRecorder& user) {
        QStringList out;
        for (const UserPrompt& prompt : user.prompts)
            out << prompt.text;
        return out;
    };

    if (path == QLatin1String("import")) {
        PromptRecorder user;
        MeldeImportDialog dialog(false);
        QVERIFY2(dialog.importChosenFile(filePath, ImportKavo, &office->db, &teamRules, false, false, false),
                 qPrintable(dialog.errorText));
        QVERIFY2(dialog.notStored.isEmpty(), qPrintable(dialog.notStored.join(QLatin1Char('\n'))));
        QVERIFY(dialog.importedIds.isEmpty());
        QCOMPARE(dialog.changedIds, changed ? QList<int>{sheet} : QList<int>{});
        QCOMPARE(texts(user).filter(askedBeside).size(), operatorNamed ? 1 : 0);
        QCOMPARE(dialog.report.contains(changedName), name != storedName);
        if (onlyRenamed)
            QVERIFY2(dialog.report.contains(QStringLiteral("<br><b>1 geänderte</b> Wertungsbögen:<ul><li>\u2068%1\u2069"
                                                           "<br>%2</li></ul>")
                                                .arg(storedName, changedName)),
                     qPrintable(dialog.report));
    } else if (path == QLatin1String("last change")) {
        makeCommands(false, nullptr, &teamRules);
        tickOnly(sheet);
        PromptRecorder user;
        chooseLastChangeFile(user, filePath);
        commands->importLastChange();
        QCOMPARE(user.dialogs.size(), 1);
        QCOMPARE(texts(user).filter(askedBeside).size(), operatorNamed ? 1 : 0);
        const QString box = user.prompts.isEmpty() ? QString() : user.prompts.last().text;
        QVERIFY2(box.startsWith(QStringLiteral("Der Wertungsbogen <b>\u2068%1\u2069</b> wurde geändert").arg(storedName))
                     == changed,
                 qPrintable(box));
        QCOMPARE(box.contains(changedName), name != storedName);
        if (onlyRenamed)
            QCOMPARE(box, QStringLiteral("Der Wertungsbogen <b>\u2068%1\u2069</b> wurde geändert:<br><br>%2")
                              .arg(storedName, changedName));
        QCOMPARE(openedSheets, (QList<QList<int>>{{sheet, 0, 1}}));
    }

    // One sheet, the placed one, as another connection reads it.
    const QByteArray sheetRow = "SELECT ID, WbName, Verein FROM starter;";
    const QStringList expected = {
        QStringLiteral("%1|%2|%3").arg(sheet).arg(name).arg(community ? -1 : clubs.value(QStringLiteral("RV Alpha")))};
    if (path != QLatin1String("editor")) {
        QCOMPARE(textsElsewhere(file, sheetRow), expected);
        QCOMPARE(office->db.getStartNr(sheet), 101);
        ACCompetitorData read;
        QVERIFY(office->db.getACCompetitorById(read, sheet));
        QList<int> readSubstitutes = read.team.substitutes;
        std::sort(readSubstitutes.begin(), readSubstitutes.end());
        QList<int> fileSubstitutes = riders.idsOf(substitutes);
        std::sort(fileSubstitutes.begin(), fileSubstitutes.end());
        QCOMPARE(readSubstitutes, fileSubstitutes);

        // The same file again: the sheet as it is, without a question where
        // the program named it.
        PromptRecorder user;
        MeldeImportDialog dialog(false);
        QVERIFY2(dialog.importChosenFile(filePath, ImportKavo, &office->db, &teamRules, false, false, false),
                 qPrintable(dialog.errorText));
        QCOMPARE(texts(user).filter(askedBeside).size(), operatorNamed ? 1 : 0);
        QVERIFY(dialog.importedIds.isEmpty());
        QVERIFY(dialog.changedIds.isEmpty());
        QVERIFY2(dialog.report.contains(QStringLiteral("<b>1 identische</b> Wertungsbögen ignoriert")),
                 qPrintable(dialog.report));
        QCOMPARE(textsElsewhere(file, sheetRow), expected);
    }

    // Saved in its editor as it is: no question, the same sheet.
    {
        PromptRecorder user;
        const std::unique_ptr<ACSheetEdit> editor(new ACSheetEdit(&office->db, &teamRules, sheet, false, false));
        QVERIFY(editor->save());
        QCOMPARE(texts(user), QStringList());
        QCOMPARE(editor->editedRecord().ID, sheet);
    }
    QCOMPARE(textsElsewhere(file, sheetRow), expected);
    QCOMPARE(office->db.getStartNr(sheet), 101);
}

void TestEntriesImportExport::oneOfATeamsTwoSheetsCorrected_data()
{
    // The sheets of the club's file, in its order: "1 …" sheet 1, "2 …"
    // sheet 2 ("as stored", or with its "substitute", "exercises" or a
    // "rider" changed), "third" a list of exercises as close to sheet 1's
    // as to sheet 2's.
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<bool>("twoRows");       // each sheet of a team row of its own (of the same line-up)
    QTest::addColumn<int>("answer");         // to every question of the import; 0: its default
    QTest::addColumn<QString>("first");      // the file's sheet sheet 1 reads back as; empty: as before
    QTest::addColumn<QString>("second");     // the same of sheet 2
    QTest::addColumn<QStringList>("beside"); // the file's sheets stored as sheets of their own
    QTest::addColumn<QStringList>("asked");  // the replace questions: start number named|what changed
    QTest::addColumn<bool>("tied");          // the box that the file's sheet replaced neither
    QTest::addColumn<bool>("firstStoredFirst"); // sheet 1 stored before sheet 2

    const char* said[3] = {"Ja", "Nein", "default"};
    const int answers[3] = {Yes, No, 0};
    const QString exercises = QStringLiteral("<li>Übungen / Reihenfolge </li>");
    const QString secondsExercises = exercises + "<li>Punkten alt: <b>" + points(400) + "</b> neu: <b>" + points(350)
                                     + "</b></li>";
    for (const bool twoRows : {false, true}) {
        const char* rows = twoRows ? "two team rows" : "one team row";
        for (int a = 0; a < 3; ++a) {
            const bool yes = answers[a] != No;
            // The file's sheet put in the place of the stored sheet named
            // (of its start number) on Ja, beside it on Nein.
            const auto taken = [yes](const char* sheet) { return QString::fromLatin1(yes ? sheet : ""); };
            const auto kept = [yes](const QStringList& sheets) { return yes ? QStringList() : sheets; };
            // Taken in place: no question, no other sheet.
            QTest::addRow("substitute, %s, %s", rows, said[a])
                << QStringList{"1 substitute", "2 as stored"} << twoRows << answers[a] << "1 substitute" << ""
                << QStringList() << QStringList() << false << false;
            QTest::addRow("substitute, sheet 1 alone in the file, %s, %s", rows, said[a])
                << QStringList{"1 substitute"} << twoRows << answers[a] << "1 substitute" << "" << QStringList()
                << QStringList() << false << false;
            QTest::addRow("exercises, %s, %s", rows, said[a])
                << QStringList{"1 exercises", "2 as stored"} << twoRows << answers[a] << taken("1 exercises") << ""
                << kept({"1 exercises"}) << QStringList{"101|" + exercises} << false << false;
            QTest::addRow("rider, %s, %s", rows, said[a])
                << QStringList{"1 rider", "2 as stored"} << twoRows << answers[a] << taken("1 rider") << ""
                << kept({"1 rider"}) << QStringList{"101|<li>Sportler</li>"} << false << false;
            // Without the other sheet in the file: the sheet of most of its
            // exercises in place is the one it changes.
            QTest::addRow("exercises, sheet 1 alone in the file, %s, %s", rows, said[a])
                << QStringList{"1 exercises"} << twoRows << answers[a] << taken("1 exercises") << ""
                << kept({"1 exercises"}) << QStringList{"101|" + exercises} << false << false;
            QTest::addRow("rider, sheet 1 alone in the file, %s, %s", rows, said[a])
                << QStringList{"1 rider"} << twoRows << answers[a] << taken("1 rider") << "" << kept({"1 rider"})
                << QStringList{"101|<li>Sportler</li>"} << false << false;
            QTest::addRow("exercises of sheet 2, sheet 2 alone in the file, %s, %s", rows, said[a])
                << QStringList{"2 exercises"} << twoRows << answers[a] << "" << taken("2 exercises")
                << kept({"2 exercises"}) << QStringList{"102|" + secondsExercises} << false << true;
            QTest::addRow("exercises of both sheets, %s, %s", rows, said[a])
                << QStringList{"1 exercises", "2 exercises"} << twoRows << answers[a] << taken("1 exercises")
                << taken("2 exercises") << kept({"1 exercises", "2 exercises"})
                << QStringList{"101|" + exercises, "102|" + secondsExercises} << false << false;
            // As close to either: neither is replaced, and a box says so.
            QTest::addRow("a third list of exercises, %s, %s", rows, said[a])
                << QStringList{"third"} << twoRows << answers[a] << "" << "" << QStringList{"third"} << QStringList()
                << true << false;
        }
    }
}

// A club's team of four with two sheets in one discipline (its entries of
// two competitions), under one team row or two of the same line-up, both
// named "RV Alpha": sheet 1 of four exercises declaring 5,00, on the start
// list as 101, and sheet 2 of three exercises declaring 4,00 as 102, sheet
// 2 stored first (sheet 1 where the file gives sheet 2 alone: the first
// stored is never the one the file changes). The club's corrected file, imported as the entries window
// imports (the file dialog, the real engine with its editors), changes sheet
// 1's substitute, exercises or a rider and gives sheet 2 as stored, or
// gives sheet 1 or sheet 2 alone with a change, or both changed, or a sheet
// of exercises as close to either's. The sheet the file gives is its own:
// a line-up taken in place is sheet 1's change, never paired with sheet 2
// nor deleted; a sheet the file adds is offered as the change of the stored
// sheet of most of its exercises, named by its start number, and where two
// are as close, neither is replaced and a box names both. Both sheets read
// back, through the program's connection and another, as the answers leave
// them, on the start list as before; the summary names what the file
// holds; every team row is a sheet's.
void TestEntriesImportExport::oneOfATeamsTwoSheetsCorrected()
{
    QFETCH(QStringList, given);
    QFETCH(bool, twoRows);
    QFETCH(int, answer);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QStringList, beside);
    QFETCH(QStringList, asked);
    QFETCH(bool, tied);
    QFETCH(bool, firstStoredFirst);

    ReglementDB teamRules;
    QVERIFY(openTeamRules(teamRules, {QStringLiteral("UPDATE Figures SET anzahl = 4 WHERE diszi = '4';"),
                                      QStringLiteral("INSERT INTO uebungen VALUES ('4003a', 'Kehrsitz', 1.5);"),
                                      QStringLiteral("INSERT INTO uebungen VALUES ('4004a', 'Damensitz', 1.0);"),
                                      QStringLiteral("INSERT INTO uebungen VALUES ('4005a', 'Lenkersitz', 0.5);"),
                                      QStringLiteral("INSERT INTO uebungen VALUES ('4006a', 'Sattelstand', 1.0);")}));
    Riders riders;
    QMap<QString, int> clubs;
    QVERIFY(storeRiders(&office->db,
                        {{QStringLiteral("RV Alpha"), {"Anna", "Berta", "Carla", "Dora", "Emma", "Ida", "Mia"}}}, riders,
                        &clubs));
    const QString name = QStringLiteral("RV Alpha");
    const QStringList four = {"Anna", "Berta", "Carla", "Dora"};
    const QStringList firstExercises = {"4002a", "4003a", "4004a", "4005a"};
    const QStringList secondExercises = {"4002a", "4003a", "4005a"};
    const int team = storedTeamOf(&office->db, name, riders, four, {"Ida"});
    const int secondTeam = twoRows ? storedTeamOf(&office->db, name, riders, four, {"Ida"}) : team;
    QVERIFY(team > 0 && secondTeam > 0);
    const auto store = [&](bool firstSheet) {
        return firstSheet ? storedSheet(&office->db, name, clubs.value(name), team, riders.idsOf(four),
                                        firstExercises, 500)
                          : storedSheet(&office->db, name, clubs.value(name), secondTeam, riders.idsOf(four),
                                        secondExercises, 400);
    };
    const int stored = store(firstStoredFirst);
    const int sheet2 = firstStoredFirst ? store(false) : stored;
    const int sheet1 = firstStoredFirst ? stored : store(true);
    QVERIFY(sheet1 > 0 && sheet2 > 0);
    office->start(sheet1, 101);
    office->start(sheet2, 102);
    const QString file = office->db.fileName;
    const QString firstBefore = sheetAsRead(&office->db, sheet1, riders);
    const QString secondBefore = sheetAsRead(&office->db, sheet2, riders);

    // The club's file, and each of its sheets as the program reads it.
    struct Sheet
    {
        QStringList regulars;
        QStringList substitutes;
        QStringList exercises;
        QByteArray points;
    };
    QMap<QString, Sheet> sheets = {
        {"1 as stored", {four, {"Ida"}, firstExercises, "5,00"}},
        {"2 as stored", {four, {"Ida"}, secondExercises, "4,00"}},
        {"third", {four, {"Ida"}, {"4002a", "4003a", "4006a"}, "5,00"}},
        {"2 exercises", {four, {"Ida"}, {"4002a", "4006a", "4005a"}, "3,50"}},
    };
    sheets["1 substitute"] = sheets.value("1 as stored");
    sheets["1 substitute"].substitutes = QStringList{"Mia"};
    sheets["1 exercises"] = sheets.value("1 as stored");
    sheets["1 exercises"].exercises.replace(2, QStringLiteral("4006a"));
    sheets["1 rider"] = sheets.value("1 as stored");
    sheets["1 rider"].regulars.replace(3, QStringLiteral("Emma"));
    QByteArray xml;
    QMap<QString, QString> read;
    int added = 0;
    int identical = 0;
    for (const QString& key : qAsConst(given)) {
        const Sheet& one = sheets.value(key);
        xml += sheetXml(name, riders, one.regulars, one.substitutes, one.exercises, one.points);
        read.insert(key, QStringLiteral("%1 | %2 | %3 | %4")
                             .arg(name, riders.namesOf(riders.idsOf(one.regulars)),
                                  riders.namesOf(riders.idsOf(one.substitutes)), one.exercises.join(QLatin1Char(','))));
        if (key.endsWith(QLatin1String("as stored")))
            ++identical;
        else if (key != QLatin1String("1 substitute"))
            ++added;
    }
    const QString path = tempFilePath(QStringLiteral("korrektur.xml"));
    QVERIFY(writeTestFile(path, entriesXml(xml)));

    installOfficeServices();
    makeCommands(false, nullptr, &teamRules);
    PromptRecorder user;
    QStringList opened;
    chooseImportFile(user, path, &opened);
    {
        // Every question after the first gets the row's answer.
        const AnswerQuestions answering(answer);
        commands->import();
    }

    // The file dialog, and the editor of each sheet the file adds.
    QStringList editors{"DateiDialog"};
    for (int i = 0; i < added; ++i)
        editors << QStringLiteral("ACSheetEdit");
    QCOMPARE(opened, editors);
    QStringList questions;
    QStringList boxes;
    QString summary;
    for (const UserPrompt& prompt : qAsConst(user.prompts)) {
        if (prompt.text.startsWith(QStringLiteral("Die Meldung scheint eine Änderung")))
            questions << prompt.text;
        else if (prompt.text.startsWith(QStringLiteral("Der Bogen")))
            boxes << prompt.text;
        if (prompt.title == QStringLiteral("Kavo - Qt"))
            summary = prompt.text;
    }
    QStringList expectedQuestions;
    for (const QString& question : qAsConst(asked)) {
        expectedQuestions << QStringLiteral("Die Meldung scheint eine Änderung für den Starter <b>\u2068RV "
                                            "Alpha\u2069</b> zu enthalten.<br><br>Mit geänderten <ul>%2</ul><br><br>"
                                            "Wollen Sie den alten Bogen <b>ersetzen?</b><br><br><b>Ja</b>: Der "
                                            "gespeicherte Bogen <b>\u2068RV Alpha\u2069</b> (Startnummer %1) wird "
                                            "mit der Meldung überschrieben.<br><b>Nein</b>: Beide Bögen bleiben "
                                            "gespeichert.")
                                 .arg(question.section(QLatin1Char('|'), 0, 0), question.section(QLatin1Char('|'), 1));
    }
    QCOMPARE(questions, expectedQuestions);
    QCOMPARE(boxes, tied ? QStringList{"Der Bogen <b>\u2068RV Alpha\u2069</b> der Meldung wurde als eigener Bogen "
                                       "gespeichert. Er scheint die Änderung eines gespeicherten Bogens zu sein, passt "
                                       "aber zu diesen gleich gut:<ul><li><b>\u2068RV Alpha\u2069</b> (Startnummer "
                                       "101)</li><li><b>\u2068RV Alpha\u2069</b> (Startnummer 102)</li></ul>Keiner "
                                       "davon wurde überschrieben. Ist er die Änderung eines davon, übernehmen Sie sie "
                                       "dort und löschen den Bogen der Meldung."}
                         : QStringList());
    QVERIFY2(summary.contains(QStringLiteral("<b>%1 neue</b> Wertungsbögen übernommen<br><b>%2 identische</b>")
                                  .arg(added)
                                  .arg(identical)),
             qPrintable(summary));
    if (given.contains(QStringLiteral("1 substitute")))
        QVERIFY2(summary.contains(QStringLiteral("Ersatzsportler jetzt: \u2068Mia Rad\u2069; bisher: \u2068Ida "
                                                 "Rad\u2069")),
                 qPrintable(summary));

    // Every sheet through the program's connection and another: sheet 1
    // and sheet 2 as the file gives them or as before, the file's sheets
    // beside them where the answers keep both.
    QStringList besideRead;
    for (const QString& key : qAsConst(beside))
        besideRead << read.value(key);
    besideRead.sort();
    RorezarivIvezeDB other;
    QVERIFY(other.open(file, false));
    for (MeldeListeDB* db : {static_cast<MeldeListeDB*>(&office->db), static_cast<MeldeListeDB*>(&other)}) {
        JorvDBList<ACCompetitorData> all;
        QVERIFY(db->getACCompetitors(all, nullptr, 0));
        QCOMPARE(sheetAsRead(db, sheet1, riders), first.isEmpty() ? firstBefore : read.value(first));
        QCOMPARE(sheetAsRead(db, sheet2, riders), second.isEmpty() ? secondBefore : read.value(second));
        QStringList others;
        for (const ACCompetitorData& entry : qAsConst(all)) {
            if (entry.ID != sheet1 && entry.ID != sheet2)
                others << sheetAsRead(db, entry.ID, riders);
        }
        others.sort();
        QCOMPARE(others, besideRead);
    }
    QCOMPARE(textsElsewhere(file, "SELECT WbId, StartNr FROM starterliste ORDER BY StartNr;"),
             (QStringList{QStringLiteral("%1|101").arg(sheet1), QStringLiteral("%1|102").arg(sheet2)}));
    // One team row per team: each a sheet's.
    QList<int> named = intsElsewhere(file, "SELECT DISTINCT teamID FROM starter WHERE teamID > 0 ORDER BY teamID;");
    QCOMPARE(intsElsewhere(file, "SELECT ID FROM Teams ORDER BY ID;"), named);
}

void TestEntriesImportExport::ownSheetNameStays_data()
{
    QTest::addColumn<QString>("path");   // "import" or "last change"
    QTest::addColumn<QString>("stored"); // the sheet's name
    QTest::addColumn<QString>("change"); // of the club's file
    QTest::addColumn<int>("answer");     // to every question after the first; 0: its default
    QTest::addColumn<bool>("takes");     // the sheet takes the file's sheet
    QTest::addColumn<QString>("name");   // the sheet's at the end
    QTest::addColumn<QString>("item");   // what the replace question says of the name
    QTest::addColumn<bool>("email");     // the team row holds an e-mail address the file does not give
    QTest::addColumn<bool>("teamLeft");  // that row stays without a sheet

    const QString byRule = QStringLiteral("RV Alpha");
    const char* said[3] = {"Ja", "Nein", "default"};
    const int answers[3] = {Yes, No, 0};
    for (const char* path : {"import", "last change"}) {
        const bool import = QLatin1String(path) == QLatin1String("import");
        for (const QString& stored : {QStringLiteral("Unser Vierer"), QStringLiteral("RV Alpha 2"), byRule}) {
            for (const char* change : {"exercises", "rider"}) {
                // The program's name of the same line-up is the file's.
                if (stored == byRule && QLatin1String(change) == QLatin1String("exercises"))
                    continue;
                // A rider of RC Beta makes the team a start community.
                const QString given = QLatin1String(change) == QLatin1String("rider")
                                          ? QStringLiteral("SG: RV Alpha / RC Beta")
                                          : byRule;
                const QString named = stored == byRule ? given : stored;
                QString item;
                if (import && named != stored)
                    item = QStringLiteral("<li>Name jetzt: <b>\u2068%1\u2069</b>; bisher: <b>\u2068%2\u2069</b></li>")
                               .arg(named, stored);
                else if (import && given != stored)
                    item = QStringLiteral("<li>Name in der Meldung: <b>\u2068%1\u2069</b>; der Bogen behält seinen "
                                          "Namen <b>\u2068%2\u2069</b></li>")
                               .arg(given, stored);
                for (int a = 0; a < 3; ++a) {
                    // Nein to the replace question keeps both sheets;
                    // "Änderung importieren" replaces the chosen one by its
                    // own entry whatever the team look-up answered.
                    const bool takes = !import || answers[a] != No;
                    QTest::addRow("%s, %s, %s, %s", path, qPrintable(stored), change, said[a])
                        << QString::fromLatin1(path) << stored << QString::fromLatin1(change) << answers[a] << takes
                        << (takes ? named : stored) << item << false << false;
                }
            }
        }
        // The team row the sheet leaves holds an e-mail address: where the
        // team the sheet takes is the file's (No to the similar team, its
        // default) it lacks the address, and the row stays; on Ja it is the
        // stored team's line-up with its address, and the row goes.
        const QString community = QStringLiteral("SG: RV Alpha / RC Beta");
        const QString renamed = import ? QStringLiteral("<li>Name jetzt: <b>\u2068%1\u2069</b>; bisher: "
                                                        "<b>\u2068%2\u2069</b></li>")
                                             .arg(community, byRule)
                                       : QString();
        for (int a = 0; a < 3; ++a) {
            // Nein to the replace question keeps both sheets, each of its
            // own team.
            if (import && answers[a] == No)
                continue;
            QTest::addRow("%s, %s, rider, the team's e-mail, %s", path, qPrintable(byRule), said[a])
                << QString::fromLatin1(path) << byRule << "rider" << answers[a] << true << community << renamed
                << true << (answers[a] != Yes);
        }
    }
}

// A club's team of four with a substitute, its one sheet placed as 101
// under the operator's own name, under a name with a number its team row
// does not carry, or under the name the program gives it (its club's). The
// club's file changes the exercises, or a rider for one of RC Beta (a start
// community then); imported as the entries window imports, or through
// "Änderung importieren" of the sheet. Where the sheet takes the file's
// sheet, the operator's name stays on either path and the program's follows
// the file's; the replace question says which; every sheet read back
// through the program's connection and another, the placed one still 101;
// every team row a sheet's.
void TestEntriesImportExport::ownSheetNameStays()
{
    QFETCH(QString, path);
    QFETCH(QString, stored);
    QFETCH(QString, change);
    QFETCH(int, answer);
    QFETCH(bool, takes);
    QFETCH(QString, name);
    QFETCH(QString, item);
    QFETCH(bool, email);
    QFETCH(bool, teamLeft);

    ReglementDB teamRules;
    QVERIFY(openTeamRules(teamRules, {QStringLiteral("INSERT INTO uebungen VALUES ('4003a', 'Kehrsitz', 2.0);")}));
    QVERIFY(JorvProps::setStartgemeinschaft(4, true));
    Riders riders;
    QMap<QString, int> clubs;
    QVERIFY(storeRiders(&office->db,
                        {{QStringLiteral("RV Alpha"), {"Anna", "Berta", "Carla", "Dora", "Ida"}},
                         {QStringLiteral("RC Beta"), {"Emma"}}},
                        riders, &clubs));
    const QString teamName = QStringLiteral("RV Alpha");
    const QStringList four = {"Anna", "Berta", "Carla", "Dora"};
    const QStringList exercises = {"4001a", "4002a"};
    const int team = storedTeamOf(&office->db, teamName, riders, four, {"Ida"});
    QVERIFY(team > 0);
    if (email) {
        ACTeamData typed;
        QVERIFY(office->db.getTeamById(typed, team));
        typed.Email = QStringLiteral("vierer@alpha.de");
        QVERIFY(office->db.updateTeam(typed));
    }
    const int sheet = storedSheet(&office->db, stored, clubs.value(teamName), team, riders.idsOf(four), exercises,
                                  500);
    QVERIFY(sheet > 0);
    office->start(sheet, 101);
    const QString file = office->db.fileName;
    const QString before = sheetAsRead(&office->db, sheet, riders);

    QStringList regulars = four;
    QStringList given = exercises;
    if (change == QLatin1String("rider"))
        regulars.replace(3, QStringLiteral("Emma"));
    else
        given.replace(1, QStringLiteral("4003a"));
    const QString filePath = tempFilePath(QStringLiteral("korrektur.xml"));
    QVERIFY(writeTestFile(filePath, entriesXml(sheetXml(teamName, riders, regulars, {"Ida"}, given, "5,00"))));

    installOfficeServices();
    makeCommands(false, nullptr, &teamRules);
    PromptRecorder user;
    if (path == QLatin1String("import")) {
        chooseImportFile(user, filePath);
    } else {
        tickOnly(sheet);
        chooseLastChangeFile(user, filePath);
    }
    {
        // Every question after the first gets the row's answer.
        const AnswerQuestions answering(answer);
        if (path == QLatin1String("import"))
            commands->import();
        else
            commands->importLastChange();
    }

    // The replace question of the import names the name the sheet keeps;
    // "Änderung importieren" changes the sheet and tells nothing of it.
    QStringList questions;
    for (const UserPrompt& prompt : qAsConst(user.prompts)) {
        QVERIFY2(!prompt.text.contains(QStringLiteral("kein passender")), qPrintable(prompt.text));
        if (prompt.text.startsWith(QStringLiteral("Die Meldung scheint eine Änderung")))
            questions << prompt.text;
    }
    QCOMPARE(questions.size(), path == QLatin1String("import") ? 1 : 0);
    if (!questions.isEmpty()) {
        const QString question = questions.first();
        const int items = question.indexOf(QStringLiteral("<ul>"));
        const QString named = question.mid(items, question.indexOf(QStringLiteral("</ul>")) - items);
        QVERIFY2(item.isEmpty() ? !named.contains(QStringLiteral("Name")) : named.endsWith(item),
                 qPrintable(question));
    }

    // The sheet through the program's connection and another, placed as
    // before; the file's sheet beside it where it did not take it.
    const QString fileSheet = QStringLiteral("%1 | %2 | Ida | %3")
                                  .arg(name, riders.namesOf(riders.idsOf(regulars)), given.join(QLatin1Char(',')));
    RorezarivIvezeDB other;
    QVERIFY(other.open(file, false));
    for (MeldeListeDB* db : {static_cast<MeldeListeDB*>(&office->db), static_cast<MeldeListeDB*>(&other)})
        QCOMPARE(sheetAsRead(db, sheet, riders), takes ? fileSheet : before);
    QCOMPARE(intsElsewhere(file, "SELECT COUNT(*) FROM starter;"), QList<int>{takes ? 1 : 2});
    QCOMPARE(textsElsewhere(file, "SELECT WbId, StartNr FROM starterliste;"),
             QStringList{QStringLiteral("%1|101").arg(sheet)});
    QList<int> named = intsElsewhere(file, "SELECT DISTINCT teamID FROM starter WHERE teamID > 0 ORDER BY teamID;");
    if (teamLeft) {
        // Left with its address.
        QVERIFY(!named.contains(team));
        QCOMPARE(textsElsewhere(file, "SELECT Email FROM Teams WHERE ID = " + QByteArray::number(team) + ";"),
                 QStringList{"vierer@alpha.de"});
        named << team;
        std::sort(named.begin(), named.end());
    }
    QCOMPARE(intsElsewhere(file, "SELECT ID FROM Teams ORDER BY ID;"), named);
}

void TestEntriesImportExport::lastChangeAmongTeamsSharingRiders_data()
{
    QTest::addColumn<QString>("teams");  // the configuration
    QTest::addColumn<int>("chosen");     // the team (by place) chosen
    QTest::addColumn<int>("answer");     // to every question after the first; 0: its default
    QTest::addColumn<QList<int>>("takes"); // the teams (by place) whose sheet reads back as the file gives it

    const char* said[3] = {"Ja", "Nein", "default"};
    const int answers[3] = {Yes, No, 0};
    for (int a = 0; a < 3; ++a) {
        // "Vierer A3" of three of "Vierer AB"'s five athletes, its own row
        // and name another team's: never "Vierer AB" by its athletes.
        QTest::addRow("A3 shares three of AB's riders, AB chosen, %s", said[a])
            << "A3 shares AB's riders" << 0 << answers[a] << QList<int>{};
        QTest::addRow("A3 shares three of AB's riders, A3 chosen, %s", said[a])
            << "A3 shares AB's riders" << 1 << answers[a] << QList<int>{1};
        // Two teams of the club's name swap a rider: each entry is the
        // team it shares most riders with.
        QTest::addRow("two teams of one name swap a rider, first chosen, %s", said[a])
            << "riders swapped" << 0 << answers[a] << QList<int>{0};
        QTest::addRow("two teams of one name swap a rider, second chosen, %s", said[a])
            << "riders swapped" << 1 << answers[a] << QList<int>{1};
    }
}

// "Änderung importieren" among two teams of four of RV Alpha, each with a
// substitute, stored as the import of the club's first file stored them
// (sheets under the club's name): "Vierer AB" and "Vierer A3", which rides
// three of AB's riders, the club's corrected file changing only A3's fourth
// rider; or two teams both named "RV Alpha" whose corrected file swaps a
// rider between them. The chosen sheet takes its own team's entry, never
// another team's that shares most of its riders; of the entries of its
// name the one of most of its riders; every other sheet reads back as
// before, through the program's connection and another; the box says no
// change was found where the file holds none of the chosen team, and none
// names a choice it could not make; every team row is a sheet's.
void TestEntriesImportExport::lastChangeAmongTeamsSharingRiders()
{
    QFETCH(QString, teams);
    QFETCH(int, chosen);
    QFETCH(int, answer);
    QFETCH(QList<int>, takes);

    ReglementDB teamRules;
    QVERIFY(openTeamRules(teamRules, {}));
    Riders riders;
    QVERIFY(storeRiders(&office->db,
                        {{QStringLiteral("RV Alpha"),
                          {"Anna", "Berta", "Carla", "Dora", "Emma", "Fina", "Gina", "Hanna", "Ida", "Jana", "Klara"}}},
                        riders));
    struct Team
    {
        QString name;
        QStringList four;
        QString substitute;
    };
    QList<Team> first;
    QList<Team> corrected;
    if (teams == QLatin1String("A3 shares AB's riders")) {
        first = {{"Vierer AB", {"Anna", "Berta", "Carla", "Dora"}, "Ida"},
                 {"Vierer A3", {"Anna", "Berta", "Carla", "Emma"}, "Fina"}};
        corrected = first;
        corrected[1].four.replace(3, QStringLiteral("Gina"));
    } else {
        first = {{"RV Alpha", {"Anna", "Berta", "Carla", "Dora"}, "Ida"},
                 {"RV Alpha", {"Emma", "Fina", "Gina", "Hanna"}, "Jana"}};
        corrected = first;
        corrected[0].four.replace(3, QStringLiteral("Hanna"));
        corrected[1].four.replace(3, QStringLiteral("Dora"));
    }
    const QStringList exercises = {"4001a", "4002a"};
    const auto fileOf = [&riders, &exercises](const QList<Team>& sheets) {
        QByteArray xml;
        for (const Team& team : sheets)
            xml += sheetXml(QStringLiteral("RV Alpha"), riders, team.four, {team.substitute}, exercises, "5,00",
                            team.name);
        return entriesXml(xml);
    };
    const QString firstFile = tempFilePath(QStringLiteral("erste.xml"));
    QVERIFY(writeTestFile(firstFile, fileOf(first)));
    QList<int> ids;
    {
        PromptRecorder quiet;
        MeldeImportDialog load(false);
        QVERIFY(load.importChosenFile(firstFile, ImportKavo, &office->db, &teamRules, false, false, true));
        ids = load.importedIds;
        QCOMPARE(quiet.prompts.size(), 0);
    }
    QCOMPARE(ids.size(), 2);
    const QString file = office->db.fileName;
    QStringList before;
    for (int id : qAsConst(ids))
        before << sheetAsRead(&office->db, id, riders);
    const QString path = tempFilePath(QStringLiteral("korrektur.xml"));
    QVERIFY(writeTestFile(path, fileOf(corrected)));

    makeCommands(false, nullptr, &teamRules);
    tickOnly(ids.at(chosen));
    PromptRecorder user;
    chooseLastChangeFile(user, path);
    {
        // Every question after the first gets the row's answer.
        const AnswerQuestions answering(answer);
        commands->importLastChange();
    }

    QStringList told;
    for (const UserPrompt& prompt : qAsConst(user.prompts)) {
        if (!(prompt.buttons & No))
            told << prompt.text;
    }
    QCOMPARE(told, takes.isEmpty() ? QStringList{"Es konnte kein passender bzw. geänderter Wertungsbogen gefunden "
                                                 "werden."}
                                   : QStringList());
    QCOMPARE(openedSheets, (QList<QList<int>>{{ids.at(chosen), 0, 1}}));
    RorezarivIvezeDB other;
    QVERIFY(other.open(file, false));
    for (MeldeListeDB* db : {static_cast<MeldeListeDB*>(&office->db), static_cast<MeldeListeDB*>(&other)}) {
        for (int i = 0; i < ids.size(); ++i) {
            const QString now = QStringLiteral("RV Alpha | %1 | %2 | %3")
                                    .arg(riders.namesOf(riders.idsOf(corrected.at(i).four)), corrected.at(i).substitute,
                                         exercises.join(QLatin1Char(',')));
            QCOMPARE(sheetAsRead(db, ids.at(i), riders), takes.contains(i) ? now : before.at(i));
        }
    }
    QCOMPARE(intsElsewhere(file, "SELECT COUNT(*) FROM starter;"), QList<int>{2});
    QList<int> named = intsElsewhere(file, "SELECT DISTINCT teamID FROM starter WHERE teamID > 0 ORDER BY teamID;");
    QCOMPARE(intsElsewhere(file, "SELECT ID FROM Teams ORDER BY ID;"), named);
}

void TestEntriesImportExport::chooseLastChangeFile(PromptRecorder& user, const QString& path)
{
    user.queueAnswer(Yes);
    user.queueDialog([path](QDialog& files) {
        auto* chooser = qobject_cast<DateiDialog*>(&files);
        if (chooser)
            chooser->setFilename(path);
        return int(chooser ? QDialog::Accepted : QDialog::Rejected);
    });
}

void TestEntriesImportExport::chooseImportFile(PromptRecorder& user, const QString& path, QStringList* opened)
{
    for (int i = 0; i < 3; ++i) {
        user.queueDialog([path, opened](QDialog& dialog) {
            if (opened)
                *opened << dialog.metaObject()->className();
            if (auto* chooser = qobject_cast<DateiDialog*>(&dialog)) {
                chooser->setFilename(path);
                return int(QDialog::Accepted);
            }
            auto* record = qobject_cast<JorvDialog*>(&dialog);
            return int(record && record->save() ? QDialog::Accepted : QDialog::Rejected);
        });
    }
}

void TestEntriesImportExport::chooseExportFile(PromptRecorder& user, const QString& path)
{
    user.queueDialog([path](QDialog& dialog) {
        auto* chooser = qobject_cast<DateiDialog*>(&dialog);
        if (!chooser)
            return int(QDialog::Rejected);
        chooser->setFilename(path);
        chooser->done(QDialog::Accepted);
        return int(QDialog::Accepted);
    });
}

void TestEntriesImportExport::exportReadableSheets()
{
    const int club = clubWithEmail(QStringLiteral("RV Halle"), QStringLiteral("info@halle.de"));
    const int anna = office->athlete(QStringLiteral("Anna"), QStringLiteral("Abel"), club);
    QList<int> ids;
    for (const char* name : { "Eins", "Zwei", "Drei" })
        ids << office->entry(QString::fromLatin1(name), club, 1, { anna }, 10000);
    makeCommands(false);
    for (int id : ids)
        list->findItem(id)->setCheckState(0, Qt::Checked);
    // The second sheet's row goes behind the list's back.
    QVERIFY(office->db.exec(QStringLiteral("DELETE FROM starter WHERE ID=%1;").arg(ids.at(1))));

    QList<int> counts;
    setEntriesExporterMaker([&counts](const QString& fileName, int count) {
        counts << count;
        return createMeldeExporter(fileName, 2, count, 0);
    });
    const QString path = tempFilePath(QStringLiteral("export.xml"));
    PromptRecorder user;
    chooseExportFile(user, path);
    commands->exportWB();

    QCOMPARE(counts, QList<int>{ 2 });
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QDomDocument document;
    QVERIFY(document.setContent(&file));
    const QDomNodeList starters = document.elementsByTagName(QStringLiteral("Starter"));
    QCOMPARE(starters.size(), 2);
    QStringList names;
    for (int i = 0; i < starters.size(); ++i)
        names << starters.at(i).firstChildElement("Kopfdaten").firstChildElement("WBName").text();
    names.sort();
    QCOMPARE(names, (QStringList{ "Drei", "Eins" }));
}

void TestEntriesImportExport::exportFailure_data()
{
    QTest::addColumn<bool>("failingSheet");
    QTest::newRow("a sheet is refused") << true;
    QTest::newRow("the file cannot be written") << false;
}

void TestEntriesImportExport::exportFailure()
{
    QFETCH(bool, failingSheet);

    const int club = clubWithEmail(QStringLiteral("RV Halle"), QStringLiteral("info@halle.de"));
    const int anna = office->athlete(QStringLiteral("Anna"), QStringLiteral("Abel"), club);
    const int first = office->entry(QStringLiteral("Eins"), club, 1, { anna }, 10000);
    const int second = office->entry(QStringLiteral("Zwei"), club, 1, { anna }, 10000);
    makeCommands(false);
    list->findItem(first)->setCheckState(0, Qt::Checked);
    list->findItem(second)->setCheckState(0, Qt::Checked);
    const QString path = tempFilePath(QStringLiteral("existing.xml"));
    const QByteArray before("<old>kept</old>\n");
    QVERIFY(writeTestFile(path, before));
    if (failingSheet)
        setEntriesExporterMaker([](const QString& fileName, int count) -> MeldeExporter* {
            return new FailingExporter(fileName, count, 2);
        });

    PromptRecorder user;
    chooseExportFile(user, path);
    user.queueAnswer(Yes); // overwrite
    {
        FileSizeLimit limit(4);
        if (!failingSheet && !limit.active)
            QSKIP("no file size limit here");
        commands->exportWB();
    }

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    QVERIFY(!user.prompts.isEmpty());
    const UserPrompt& last = user.prompts.last();
    QCOMPARE(last.icon, 3);
    if (failingSheet) {
        QCOMPARE(last.text, QStringLiteral("Der Export ist fehlgeschlagen!<br><br>kaputt"));
        QCOMPARE(last.buttons, 0x00040000);
    } else {
        QCOMPARE(last.title, QStringLiteral("XmlExporter"));
    }
    // One box for the failure.
    int critical = 0;
    for (const UserPrompt& prompt : qAsConst(user.prompts))
        critical += prompt.icon == 3 ? 1 : 0;
    QCOMPARE(critical, 1);
}

void TestEntriesImportExport::exportOfAHeldFile_data()
{
    QTest::addColumn<QString>("hold");   // "", "read", "held", "held at the judgements"
    QTest::newRow("file free") << QString();
    QTest::newRow("a long read") << QStringLiteral("read");
    QTest::newRow("held") << QStringLiteral("held");
    QTest::newRow("held at the judgements") << QStringLiteral("held at the judgements");
}

// Two sheets, the first judged, exported while another program holds the
// file, or takes it as the export reads the judgements: no file is written,
// neither one without the sheets nor one without their judgements, and one
// box says why in the program's words (the export that read the sheets
// holds the file for the judgements: whole, or not at all). Exported again
// once the file is free, the file holds both sheets and the judgement. A
// reader is no hindrance.
void TestEntriesImportExport::exportOfAHeldFile()
{
    QFETCH(QString, hold);
    setCurrentWettkampf(office->competition);
    const int club = clubWithEmail(QStringLiteral("RV Halle"), QStringLiteral("info@halle.de"));
    const int anna = office->athlete(QStringLiteral("Anna"), QStringLiteral("Abel"), club);
    const int first = office->entry(QStringLiteral("Eins"), club, 1, { anna }, 10000);
    const int second = office->entry(QStringLiteral("Zwei"), club, 1, { anna }, 10000);
    QVERIFY(office->judge(first, 1, 4, 0, 150) > 0);
    makeCommands(false);
    list->findItem(first)->setCheckState(0, Qt::Checked);
    list->findItem(second)->setCheckState(0, Qt::Checked);

    const auto exported = [this](const QString& path, int& judgements) {
        QStringList names;
        QFile file(path);
        QDomDocument document;
        if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
            return names;
        const QDomNodeList starters = document.elementsByTagName(QStringLiteral("Starter"));
        for (int i = 0; i < starters.size(); ++i)
            names << starters.at(i).firstChildElement("Kopfdaten").firstChildElement("WBName").text();
        names.sort();
        judgements = document.elementsByTagName(QStringLiteral("Wertung")).size();
        return names;
    };

    const QString path = tempFilePath(QStringLiteral("held.xml"));
    PromptRecorder user;
    chooseExportFile(user, path);
    {
        std::unique_ptr<LockHolder> other;
        if (hold == QLatin1String("read") || hold == QLatin1String("held")) {
            other = std::make_unique<LockHolder>(office->db.fileName, hold == QLatin1String("read")
                                                                           ? LockHolder::Shared
                                                                           : LockHolder::Exclusive);
            QVERIFY(other->took());
        }
        const HoldAtLookUp atJudgements(&office->db, "wertung",
                                        hold == QLatin1String("held at the judgements") ? QStringLiteral("exclusive")
                                                                                        : QString(),
                                        true);
        commands->exportWB();
        if (hold == QLatin1String("held at the judgements") && !atJudgements.took)
            hold = QStringLiteral("read");
    }
    int judgements = 0;
    if (hold == QLatin1String("held") || hold == QLatin1String("held at the judgements")) {
        QVERIFY2(!QFile::exists(path), qPrintable(exported(path, judgements).join(QLatin1Char(','))));
        QCOMPARE(user.prompts.size(), 1);
        QCOMPARE(user.prompts.first().icon, 3);
        QCOMPARE(user.prompts.first().text, QStringLiteral("Der Export ist fehlgeschlagen!<br><br>Die Wertungsbögen "
                                                           "können nicht gelesen werden: ")
                                                + JorvDB::heldText().toHtmlEscaped());
        // Once the file is free.
        chooseExportFile(user, path);
        commands->exportWB();
        QCOMPARE(user.prompts.size(), 1);
    } else {
        QVERIFY2(user.prompts.isEmpty(), qPrintable(user.prompts.value(0).text));
    }
    QCOMPARE(exported(path, judgements), (QStringList{ "Eins", "Zwei" }));
    QCOMPARE(judgements, 1);
}

JORV_TEST_MAIN(TestEntriesImportExport)

} // namespace tst_entriesimportexport
#include "tst_entriesimportexport.moc"
