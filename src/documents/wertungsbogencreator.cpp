/*
 * Offers the choice of discipline, club and starter and prints a sheet for each starter chosen. A
 * choice of discipline or club runs through updateSelectors(), which refills the selectors from
 * the start list; chosenSheets() later reads the sheet ids back out of the starter selector, so no
 * separate list is kept. create() checks that the sheets can be read, and paint() reads them again
 * to draw them. selectorsUnread keeps the reason of a failed list read, and as long as it is set
 * the selectors may show old choices.
 */
#include "wertungsbogencreator.h"

#include "core/usermessages.h"
#include "frame/jorvcombobox.h"
#include "frame/jorvdbselector.h"
#include "model/competition.h"
#include "model/meldelistedb.h"
#include "presentdisziselector.h"
#include "printedsheets.h"
#include "sheets/accompetitorsheet.h"
#include "starterrules.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace {

const int allClubsId = -2;
// Shared by all the clubs, so the id only tells that some club is chosen; which one follows from
// the entry's text.
const int clubId = -3;

QVBoxLayout* column(QHBoxLayout* row)
{
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    // addLayout() makes the row the owner of the new layout, so callers keep only a plain pointer.
    row->addLayout(layout);
    return layout;
}

// Whether the selector holds exactly these entries.
bool holds(const JorvDBSelector* selector, const QList<JorvDBString>& entries)
{
    const JorvComboBox* box = selector->comboBox();
    if (box->count() != entries.size())
        return false;
    for (int i = 0; i < entries.size(); ++i) {
        // Text and id must both agree at the same place; the same entries in another order count
        // as different.
        if (box->itemText(i) != entries.at(i).text || box->itemData(i).toInt() != entries.at(i).id)
            return false;
    }
    return true;
}

} // namespace

WertungsBogenCreator::WertungsBogenCreator(MeldeListeDB* db, ReglementDB* reglement, int competitionId)
    : JorvDocCreator(db, reglement, competitionId)
{
    // Choices the file would not give are read again once it is free.
    if (db) {
        // With this as the context the connection ends with the creator, so the lambda never runs
        // on a destroyed one.
        connect(db, &JorvDB::freeAgain, this, [this] {
            // Only after a failed read; otherwise each release of the file would refill the
            // selectors.
            if (!selectorsUnread.isEmpty())
                updateSelectors(nullptr);
        });
    }
}

WertungsBogenCreator::~WertungsBogenCreator() = default;

QString WertungsBogenCreator::title()
{
    return tr("Wertungsbogen");
}

int WertungsBogenCreator::supportedOutputs()
{
    return PrintOutput | PreviewOutput | PdfOutput;
}

void WertungsBogenCreator::setCompetition(int id)
{
    JorvDocCreator::setCompetition(id);
    // There is no selector until optionsWidget() has run, which hands it the competitionId of that
    // moment.
    if (disziSelector)
        disziSelector->setCompetition(id);
}

bool WertungsBogenCreator::useStarterLanguage() const
{
    return languageBox && languageBox->isChecked();
}

QWidget* WertungsBogenCreator::optionsWidget(QWidget* parent)
{
    // Built once: later calls return the same widget, whatever parent they pass.
    if (options)
        return options;
    auto* widget = new QWidget(parent);
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);

    QVBoxLayout* left = column(row);
    starterSelector = new JorvDBSelector(widget, 0, -1);
    starterSelector->setObjectName(QStringLiteral("starterSelector"));
    starterSelector->comboBox()->setChoiceByStartNumber(true);
    left->addWidget(starterSelector);
    languageBox = new QCheckBox(tr("Sprache des Starter"), widget);
    languageBox->setObjectName(QStringLiteral("languageBox"));
    languageBox->setChecked(false);
    languageBox->setToolTip(tr("Sprache für den Ausdruck wird anhand der Sprache bzw. Nation des Starters bestimmt"));
    left->addWidget(languageBox);

    QVBoxLayout* right = column(row);
    disziSelector = new PresentDisziSelector(widget, db, reglement, competitionId, true);
    disziSelector->setObjectName(QStringLiteral("disziSelector"));
    right->addWidget(disziSelector);
    clubSelector = new JorvDBSelector(widget, 0, -1);
    clubSelector->setObjectName(QStringLiteral("clubSelector"));
    right->addWidget(clubSelector);

    // The starter selector is not connected: its choice changes no other selector and is read by
    // chosenSheets() when needed.
    connect(disziSelector.data(), &JorvDBSelector::entrySelected, this, &WertungsBogenCreator::updateSelectors);
    connect(clubSelector.data(), &JorvDBSelector::entrySelected, this, &WertungsBogenCreator::updateSelectors);
    options = widget;
    // The first filling has to wait until all three selectors exist, as updateSelectors() returns
    // at once without them.
    updateSelectors(nullptr);
    return widget;
}

void WertungsBogenCreator::updateSelectors(const JorvDBString*)
{
    if (updating || !starterSelector || !disziSelector || !clubSelector)
        return;
    // Refilling the club selector may signal a new entry and lead back here; the flag ends such a
    // nested call at once. It is put back on every way out, the early return below included.
    const QScopedValueRollback<bool> guard(updating, true);

    ACStartResultlist list = disziSelector->getStartResultlist(true);
    // A list the file would not give is no choice without starters: the
    // choices stay as they are until it is free.
    selectorsUnread = list.readError;
    if (!selectorsUnread.isEmpty())
        return;
    QList<JorvDBString> clubs{JorvDBString(tr("alle Vereine"), allClubsId)};
    QStringList names;
    // The names come from the whole list, before it is narrowed to one club further down;
    // otherwise a chosen club would leave only itself to choose from.
    list.getVereine(names);
    for (const QString& name : qAsConst(names))
        clubs.append(JorvDBString(name, clubId));
    // A choice of club leaves the clubs as they are; the selector is not
    // refilled from within its own signal, whose entry it still reads.
    if (!holds(clubSelector, clubs)) {
        // The choice is carried over by its text, since the id is the same for every club.
        const QString remembered = clubSelector->currentText();
        clubSelector->setEntries(clubs);
        clubSelector->setCurrentText(remembered, false);
    }
    if (clubSelector->currentId() == clubId)
        list = list.getVerein(clubSelector->currentText());

    // Id 0 stands for all starters and the others carry their sheet's id, a division
    // chosenSheets() relies on.
    QList<JorvDBString> starters{JorvDBString(tr("alle Starter"), 0)};
    for (const ACStartResult& entry : qAsConst(list.entries))
        starters.append(JorvDBString(QStringLiteral("%1 | %2").arg(entry.startNumber).arg(entry.sheetName),
                                     entry.sheetId));
    // Can be refilled on each call, unlike the clubs, because no signal of this selector leads
    // here.
    starterSelector->setEntries(starters);
}

// Empty before the options exist, which create() treats like a list without starters.
QList<int> WertungsBogenCreator::chosenSheets() const
{
    QList<int> ids;
    if (!starterSelector)
        return ids;
    const int chosen = starterSelector->currentId();
    const JorvComboBox* box = starterSelector->comboBox();
    // A start number typed that no starter has chooses none.
    if (box->currentIndex() < 0)
        return ids;
    for (int i = 0; i < box->count(); ++i) {
        const int id = box->itemData(i).toInt();
        // With entries of ids 0, 41 and 57, a choice of 0 gives 41 and 57, and a choice of 57
        // gives 57 alone. The test for id > 0 leaves out the entry for all starters itself and any
        // starter without a sheet id.
        if (id > 0 && (chosen == 0 || id == chosen))
            ids.append(id);
    }
    return ids;
}

bool WertungsBogenCreator::selectorsRead()
{
    if (selectorsUnread.isEmpty())
        return true;
    // Read again now: the file may be free by now.
    updateSelectors(nullptr);
    if (selectorsUnread.isEmpty())
        return true;
    refuse(selectorsUnread);
    return false;
}

FileRead WertungsBogenCreator::readSheets(PrintedSheets& sheets, Competition& competition, bool judgements)
{
    if (!db)
        return FileRead();
    // Taken from the selector before the read begins, so the lambda touches only the database and
    // the two results.
    const QList<int> ids = chosenSheets();
    return db->read([&] {
        db->getWettkampf(competition, competitionId);
        return sheets.read(db, ids, competitionId, judgements).read();
    });
}

void WertungsBogenCreator::tellMissing(const PrintedSheets& sheets)
{
    // Shows one box per id, one after the other, before any page is drawn.
    for (int id : sheets.missing)
        showMessage(tr("Starter '%1' nicht gefunden!\n").arg(id), QMessageBox::Critical);
}

void WertungsBogenCreator::tellUnread(const FileRead& read)
{
    // The message is HTML, so the reason is escaped to keep its own characters from being taken
    // for markup.
    showMessage(tr("Die Wertungsbögen können nicht gelesen werden:<br>%1").arg(read.reason.toHtmlEscaped()),
                QMessageBox::Critical);
}

// Goes by the sheet's team, so both walks call it for each sheet after setCompetitor(). Without
// the option the sheet keeps the rules it was constructed with.
void WertungsBogenCreator::chooseRules(ACCompetitorSheet& sheet, StarterRules& rules)
{
    if (useStarterLanguage())
        sheet.setReglementDB(rules.forAthletes(sheet.team));
}

void WertungsBogenCreator::create()
{
    body.clear();
    if (!selectorsRead())
        return;
    if (chosenSheets().isEmpty()) {
        setBody(noStartersHtml());
        return;
    }
    // Sheets the file would not give refuse the document before a page is
    // drawn.
    PrintedSheets sheets;
    Competition competition;
    // The read serves only as a test: its sheets are dropped when create() ends, and paint() reads
    // them afresh.
    wasRead(readSheets(sheets, competition, false));
}

bool WertungsBogenCreator::paint(QPainter* painter)
{
    // Everything read before the first page is drawn.
    PrintedSheets sheets;
    Competition competition;
    const FileRead read = readSheets(sheets, competition, false);
    // Can fail even after create() has read the same sheets, as the file may have been taken in
    // between. Nothing is drawn then.
    if (!read.read()) {
        tellUnread(read);
        return false;
    }
    tellMissing(sheets);
    ACCompetitorSheet sheet(db, reglement, competition);
    // Points into the local sheets, which has to outlive the loop; the pointer is cleared once the
    // last sheet is printed.
    sheet.team.snapshot = &sheets.athletes;
    StarterRules rules(reglement);
    int pages = 0;
    for (const PrintedSheets::Sheet& printed : sheets.sheets) {
        sheet.setCompetitor(printed.entry);
        chooseRules(sheet, rules);
        // One counter is handed through all the sheets instead of starting at 0 for each.
        sheet.printPages(painter, &pages, 0);
    }
    sheet.team.snapshot = nullptr;
    // False when no page came out, for instance when no starter was chosen and the loop had
    // nothing to do.
    return pages > 0;
}
