/*
 * Offers the special documents as radio buttons, runs the builder of the chosen one and contains
 * the builder of the UCI results workbooks. The button ids, the option table and the switch in
 * create() share one numbering from 1, and chosenOption carries the choice on to the builders.
 * Each builder first reads the competition and then its lists, and stops when either is refused.
 * The workbook builder gathers the rows of all disciplines before it fills one template again and
 * again, saving it under a new name each time. The points lookup at the top depends only on the
 * competition's event class.
 */
#include "ucidoccreator.h"

#include "core/basetext.h"
#include "core/programfolder.h"
#include "core/usermessages.h"
#include "documents/xlsxwriter.h"
#include "model/athlete.h"
#include "model/competition.h"
#include "model/meldelistedb.h"
#include "running/duvuvsettings.h"
#include "sheets/accompetitorsheet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDebug>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QUrl>

#include <iterator>
#include <vector>

const QString uciTemplatePath = QStringLiteral("UCI/UCI_Event_Results_BLANKO.xlsx");

namespace {

// Points per place of each UCI event class -1..7, each list ended by a 0.
const quint16 uciPoints[9][32] = {
    {30, 25, 20, 18, 16, 14, 12, 10, 8, 6, 0},
    {30, 25, 20, 18, 16, 14, 12, 10, 8, 6, 0},
    {50, 45, 40, 35, 30, 25, 20, 18, 16, 14, 12, 10, 8, 6, 4, 0},
    {30, 25, 20, 18, 16, 14, 12, 10, 8, 6, 0},
    {40, 35, 30, 25, 20, 18, 16, 14, 12, 10, 8, 6, 4, 2, 1, 0},
    {60, 55, 50, 45, 40, 35, 32, 29, 26, 23, 20, 18, 16, 14, 12, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0},
    {100, 80, 70, 65, 60, 55, 50, 45, 40, 35, 33, 31, 29, 27, 25,
     23, 21, 19, 17, 15, 13, 11, 9, 7, 6, 5, 4, 3, 2, 1, 0},
    {200, 160, 140, 130, 120, 110, 100, 90, 80, 70, 0},
    {5, 4, 3, 2, 1, 0},
};

// The UCI disciplines, each a workbook; gender 0: both genders.
struct UciDiscipline
{
    // Passed to uciResultList(); it also decides the letter on the first sheet, "A" for discipline
    // 1 and "T" for the others.
    int discipline;
    int gender;
    // Becomes the ending of the saved file's name, as in "_Single_Men.xlsx"; the sheets inside are
    // selected by index.
    const char* sheet;
};
// The position in this table also indexes the lists and rows in createUciRanking(), so all three
// must keep the same order.
const UciDiscipline uciDisciplines[] = {
    {1, 1, "Single_Men"}, {1, 2, "Single_Women"}, {2, 1, "Pair_Open"}, {2, 2, "Pair_Women"}, {4, 0, "Act-4_Open"},
};

// The documents of the options: caption, title, grid cell.
struct Option
{
    const char* caption;
    const char* title;
    int row;
    int column;
};
// An entry's index plus 1 is its button id and its case in create(), and the cup code compares
// with 5 directly. Inserting an entry anywhere but at the end therefore shifts these numbers. Grid
// column 2 stays free as a gap.
const Option documentOptions[] = {
    {QT_TRANSLATE_NOOP("UciDocCreator", "UCI ranking"), QT_TRANSLATE_NOOP("UciDocCreator", "UCI ranking"), 0, 0},
    {QT_TRANSLATE_NOOP("UciDocCreator", "ETC Wertung"), QT_TRANSLATE_NOOP("UciDocCreator", "ETC Wertung"), 0, 1},
    {QT_TRANSLATE_NOOP("UciDocCreator", "Ergebnisse mit Faktoren"), QT_TRANSLATE_NOOP("UciDocCreator", "Ergebnisse mit Faktoren"), 0, 3},
    {QT_TRANSLATE_NOOP("UciDocCreator", "World Cup"), QT_TRANSLATE_NOOP("UciDocCreator", "Ergebnisse World Cup"), 1, 0},
    {QT_TRANSLATE_NOOP("UciDocCreator", "EEC"), QT_TRANSLATE_NOOP("UciDocCreator", "Ergebnisse EEC"), 1, 1},
};
constexpr int optionCount = int(sizeof(documentOptions) / sizeof(documentOptions[0]));

// Results sheet columns A to M.
constexpr int lastResultColumn = 12;

QString withoutColon(QString text)
{
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

} // namespace

// Class -1 is row 0 of the table and class 7 is row 8, hence the offset of 1. The pointer refers
// to static data, and readers must stop at the 0 that ends the list.
const quint16* uciPointsTable(int uciClass)
{
    if (uciClass < -1 || uciClass > 7)
        return nullptr;
    return uciPoints[uciClass + 1];
}

int uciPointsForPlace(int place)
{
    const quint16* table = uciPointsTable(getUciRanking());
    if (!table || place < 1)
        return 0;
    // Walks to the place instead of indexing directly, so that a place far beyond the list stops
    // at its ending 0 and never leaves the array. In class 7 place 5 gives 1 point, while place 6
    // meets the 0 and gives none.
    for (int i = 0; i < place; ++i) {
        if (table[i] == 0)
            return 0;
    }
    return table[place - 1];
}

UciDocCreator::UciDocCreator(MeldeListeDB* db, ReglementDB* reglement, int competitionId)
    : JorvDocCreator(db, reglement, competitionId)
{
    orientation = 1;
}

QString UciDocCreator::title()
{
    return tr("Spezialitäten");
}

// Builds the options once; while they exist, later calls return the same widget and ignore the
// parent passed.
QWidget* UciDocCreator::optionsWidget(QWidget* parent)
{
    if (options)
        return options;
    auto* box = new QGroupBox(parent);
    box->setContentsMargins(10, 0, 20, 0);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(5, 0, 5, 0);
    optionGroup = new QButtonGroup(box);
    optionGroup->setExclusive(true);
    for (int i = 0; i < optionCount; ++i) {
        auto* button = new QRadioButton(tr(documentOptions[i].caption), box);
        optionGroup->addButton(button, i + 1);
        grid->addWidget(button, documentOptions[i].row, documentOptions[i].column);
        button->setChecked(i == 0);
    }
    grid->setColumnMinimumWidth(2, 50);
    nationBox = new QCheckBox(withoutColon(baseText(63)), box);
    grid->addWidget(nationBox, 0, 4);
    deductionBox = new QCheckBox(tr("Abzug"), box);
    grid->addWidget(deductionBox, 1, 4);
    // buttonClicked comes from the user's clicks and not from setChecked(), so setting the default
    // above announces nothing. The signal is needed because option 1 supports other outputs than
    // the rest.
    connect(optionGroup, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &DocCreator::supportedOutputChanged);
    options = box;
    return box;
}

int UciDocCreator::supportedOutputs()
{
    if (optionGroup && optionGroup->checkedId() == 1)
        return ExcelOutput;
    return PrintOutput | PreviewOutput | PdfOutput | ExcelOutput | WordOutput;
}

// Besides returning the title this stores the choice in chosenOption. With no button checked the
// id is -1, which gives an empty title.
QString UciDocCreator::documentTitle()
{
    if (!optionGroup)
        return QString();
    chosenOption = optionGroup->checkedId();
    if (chosenOption < 1 || chosenOption > optionCount)
        return QString();
    return tr(documentOptions[chosenOption - 1].title);
}

// Takes the choice from the buttons again, so it does not depend on an earlier documentTitle()
// call; without an options widget it makes document 1.
void UciDocCreator::create()
{
    if (optionGroup) {
        qDebug("checkedId(): %d", optionGroup->checkedId());
        chosenOption = optionGroup->checkedId();
    } else {
        chosenOption = 1;
    }
    // Cleared before the builder runs, since a builder that returns on a refusal sets no body and
    // would otherwise leave the previous document standing.
    sheetNames.clear();
    body.clear();
    switch (chosenOption) {
    case 1:
        orientation = 1;
        createUciRanking();
        break;
    case 2:
        orientation = 0;
        createEtcRanking();
        break;
    case 3:
        orientation = 1;
        createFactorResults();
        break;
    // Both cups share one builder, which tells them apart by chosenOption.
    case 4:
    case 5:
        orientation = 1;
        createCupResults();
        break;
    default:
        break;
    }
}

bool UciDocCreator::readCurrentCompetition(Competition& competition)
{
    if (!db)
        return false;
    // Kept apart from the result of the read: the lambda returns false only when the current
    // competition's id could not be read, whereas a competition that does not exist is a
    // successful read with found false. Both lookups run in one read, so that the id and the data
    // belong to the same state of the file.
    bool found = false;
    const FileRead read = db->read([&] {
        int current = 0;
        if (!readCurrentWettkampf(current))
            return false;
        found = db->getWettkampf(competition, current);
        return true;
    });
    return wasRead(read) && found;
}

ACStartResultlist UciDocCreator::uciResultList(MeldeListeDB* db, int competitionId, int discipline, int gender)
{
    ACStartResultlist list;
    // Adds entries in the given order and keeps the first read error, so a later list that was
    // read well cannot hide an earlier failure.
    const auto append = [&list](const ACStartResultlist& more) {
        list.entries += more.entries;
        if (list.readError.isEmpty())
            list.readError = more.readError;
    };
    // The two lists are ranked separately and then joined, so every man stands before the first
    // woman whatever the results are.
    if (gender == 0) {
        list = uciResultList(db, competitionId, discipline, 1);
        append(uciResultList(db, competitionId, discipline, 2));
        return list;
    }
    list = ACStartResultlist(db, nullptr, competitionId, discipline, 7, gender);
    append(ACStartResultlist(db, nullptr, competitionId, discipline, 6, gender));
    list = ACStartResultlist::finishedOnly(list);
    // Elite and juniors carry different ids, so all entries take the id of the first to be sorted
    // as one discipline. The size check also keeps first() from being called on an empty list.
    if (list.entries.size() > 1) {
        const int combinedId = list.entries.first().combinedId;
        for (ACStartResult& entry : list.entries)
            entry.combinedId = combinedId;
        list.sortByResult();
    }
    return list;
}

void UciDocCreator::createUciRanking()
{
    Competition competition;
    if (!readCurrentCompetition(competition)) {
        body.setHtml(tr("<H1>Es ist noch kein Wettkampf definiert.</H1>"));
        return;
    }
    // Every class that awards no UCI points is refused, "KEIN UCI-Ranking"
    // included, although it has a table for the cup documents.
    const int uciClass = getUciRanking();
    if (uciClass < 0 || !uciPointsTable(uciClass)) {
        body.setHtml(tr("<H1>Der Wettkampf ist nicht als UCI-Ranking definiert.</H1>"));
        return;
    }
    XlsxWriter writer(programFilePath(uciTemplatePath), true);
    // Both the first sheet (index 0) and the results sheet (index 1) are written below, so a
    // template with fewer than two cannot be used.
    if (writer.sheetCount() < 2) {
        body.setHtml(tr("<H1>Die Vorlage '%1' konnte nicht gelesen werden.</H1>").arg(uciTemplatePath));
        return;
    }
    const QString html =
        QStringLiteral("<p align=\"center\">&nbsp;<p>&nbsp;<p>")
        + tr("Es wurde je eine Excel Datei pro Disziplin erzeugt und die Ergebnisse eingetragen<p>Bitte prüfen "
             "Sie die Angaben!<p>&nbsp;<p>&nbsp;<p><p>Im Arbeitsblatt <b>'General'</b> müssen noch folgende "
             "Werte eingetragen werden:<p>* Competition Code<p>* Event Code<p>* Competitor type<p>* Result type")
        + QStringLiteral("</p>");

    // The export's name up to the last "." of its file name; a dot in a
    // folder name stays.
    const QFileInfo exportFile(fileName);
    // Keeps the folder part as typed and drops only the last suffix: "out.v2/cup.final.xlsx" gives
    // "out.v2/cup.final", to which each discipline's ending is added.
    const QString baseName = fileName.left(fileName.size() - exportFile.fileName().size())
                             + exportFile.completeBaseName();

    // Every discipline's rows read before any workbook is written: a file
    // the other program holds gives none, never some.
    struct Row
    {
        int place;
        ExpandedAthlete athlete;
        // In hundredths, divided by 100 only when the cell is written.
        int result;
    };
    std::vector<ACStartResultlist> lists;
    for (const UciDiscipline& uci : uciDisciplines) {
        lists.push_back(uciResultList(db, competition.ID, uci.discipline, uci.gender));
        if (!listRead(lists.back()))
            return;
    }
    std::vector<QList<Row>> rows(lists.size());
    const FileRead read = db->read([&] {
        ACCompetitorSheet sheet(db, reglement, competition);
        for (std::size_t d = 0; d < lists.size(); ++d) {
            int place = 0;
            for (const ACStartResult& entry : lists.at(d).entries) {
                if (!sheet.loadCompetitor(entry.sheetId))
                    continue;
                QList<Altersklasse> ageClasses;
                sheet.getAgeClasses(ageClasses);
                // The lists contain juniors too, but only a sheet with age class 7 among its age
                // classes counts here. Places are given after this filter: if the best entry is
                // junior only, the second one gets place 1.
                const bool elite = std::any_of(ageClasses.cbegin(), ageClasses.cend(),
                                               [](const Altersklasse& ageClass) { return ageClass.ak == 7; });
                if (!elite)
                    continue;
                ++place;
                JorvDBList<ExpandedAthlete> athletes;
                sheet.getAthletes(athletes, 0, false);
                // One row per athlete, so both partners of a pair get the same place and the same
                // result.
                for (const ExpandedAthlete& athlete : qAsConst(athletes))
                    rows[d].append(Row{place, athlete, entry.result});
            }
        }
        return true;
    });
    if (!wasRead(read))
        return;

    int lastWrittenRow = 0;  // writer rows; row 0 is the header
    for (std::size_t d = 0; d < std::size(uciDisciplines); ++d) {
        const UciDiscipline& uci = uciDisciplines[d];
        writer.selectSheet(1);
        if (d == 0) {
            // Needed in the first pass only, because the same writer and its sheets serve all the
            // workbooks.
            CellStyle head = writer.defaultStyle();
            head.background = QBrush(Qt::black, Qt::SolidPattern);
            head.textColor = Qt::white;
            for (int column = 0; column <= lastResultColumn; ++column)
                writer.restyleCell(0, column, head);
        } else {
            // Slot 7 keeps the formats of the template's cells.
            for (int row = lastWrittenRow; row >= 1; --row) {
                // The writer still holds the previous discipline's rows. After 12 rows followed by
                // 8, rows 9 to 12 would otherwise be saved into the wrong workbook.
                for (int column = 0; column <= lastResultColumn; ++column)
                    writer.write(row, column, QVariant());
            }
        }

        int line = 1;
        for (const Row& row : qAsConst(rows[d])) {
            const ExpandedAthlete& athlete = row.athlete;
            // Fills columns A, C to F, H, K and M; the others are left as the template has them.
            writer.write(line, 0, row.place);
            writer.write(line, 2, athlete.uciId.text);
            writer.write(line, 3, athlete.Nachname);
            writer.write(line, 4, athlete.Vorname);
            writer.write(line, 5, athlete.Nation);
            writer.write(line, 7, athlete.gender == 1 ? QStringLiteral("M") : QStringLiteral("W"));
            writer.write(line, 10, row.result / 100.0);
            // A running number of the rows, unlike the place in column A: the winning pair has
            // place 1 twice but the numbers 1 and 2 here.
            writer.write(line, 12, line);
            ++line;
        }
        // Becomes 0 for a discipline without rows, and the next pass then has nothing to clear.
        lastWrittenRow = line - 1;

        writer.selectSheet(0);
        writer.write(6, 1, uci.discipline == 1 ? QStringLiteral("A") : QStringLiteral("T"));
        writer.write(7, 1, QStringLiteral("POINTS"));
        const QString path = baseName + QLatin1Char('_') + QLatin1String(uci.sheet) + QStringLiteral(".xlsx");
        // A workbook that could not be saved is not opened, and the loop goes on with the next
        // discipline.
        if (writer.save(path))
            openDesktopUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    }
    body.setHtml(html);
}
