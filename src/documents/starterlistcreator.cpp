/*
 * Builds the starter list as a rich-text document from the options ticked by the user and the list
 * read for the competition. Each check box has its list flag as its id in the button group, so the
 * ticked boxes add up directly to the option mask. create() runs the steps in a fixed order:
 * competition, options, list, values fetched by signals, HTML, sheet names and finally the marking
 * of the first column. The steps hand their results on through members, so each relies on those
 * before it.
 */
#include "starterlistcreator.h"

#include "core/basetext.h"
#include "core/usermessages.h"
#include "frame/tabstops.h"
#include "model/meldelistedb.h"
#include "spreadsheettext.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {

// The option bits of the check boxes; the list's own flags by name.
using L = ACStartResultlist;
// Flags without a check box; create() adds them to whatever the user chose.
const int alwaysOn = L::GroupHead | L::ColumnHead | L::ClubColumn;

// The box that a checked box unchecks, 0 for none.
int partnerOf(int bit)
{
    // The pairs point at each other, so whichever box of a pair is checked last wins.
    switch (bit) {
    case L::BestColumn: return L::FactorColumn;
    case L::FactorColumn: return L::BestColumn;
    case L::NationColumn: return L::FederationColumn;
    case L::FederationColumn: return L::NationColumn;
    default: return 0;
    }
}

// One sheet per area of a start list of three areas.
QStringList defaultSheetNames()
{
    return QStringList{QStringLiteral("Fläche 1"), QStringLiteral("Fläche 2"), QStringLiteral("Fläche 3")};
}

QString withoutColon(QString text)
{
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

// The column takes ownership of the row, so callers only fill it.
QHBoxLayout* optionRow(QBoxLayout* column)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(5, 0, 5, 0);
    column->addLayout(row);
    return row;
}

} // namespace

StarterlistCreator::StarterlistCreator(MeldeListeDB* db, ReglementDB* reglement, int competitionId)
    : JorvDocCreator(db, reglement, competitionId), listType(ACStartResultlist::StartList)
{
    sheetNames = defaultSheetNames();
}

StarterlistCreator::~StarterlistCreator() = default;

QString StarterlistCreator::title()
{
    return tr("Starterliste");
}

int StarterlistCreator::supportedOutputs()
{
    return 255;
}

QString StarterlistCreator::nationText()
{
    return baseText(63);
}

QString StarterlistCreator::federationText()
{
    return withoutColon(baseText(10));
}

// Has to run before addOption(), which puts its boxes into this group. The group is a child of the
// box and is destroyed with it.
void StarterlistCreator::newOptionGroup(QWidget* box)
{
    optionGroup = new QButtonGroup(box);
    // The boxes are independent of each other; optionClicked() alone keeps the exclusive pairs
    // apart.
    optionGroup->setExclusive(false);
    connect(optionGroup.data(), QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &StarterlistCreator::optionClicked);
}

QCheckBox* StarterlistCreator::addOption(QWidget* parent, int bit, const QString& text, const QString& toolTip,
                                         bool checked)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QStringLiteral("option%1").arg(bit));
    box->setToolTip(toolTip);
    box->setChecked(checked);
    // The flag serves as the id, by which optionsMask() and optionClicked() find the box again.
    optionGroup->addButton(box, bit);
    // The group tells the options apart; Tab goes to each of them.
    tabToEachButton(optionGroup);
    return box;
}

QWidget* StarterlistCreator::optionsWidget(QWidget* parent)
{
    // Built once: later calls get the same box with the user's choices still in it, whatever
    // parent they pass.
    if (options)
        return options;
    auto* box = new QGroupBox(parent);
    box->setContentsMargins(10, 0, 10, 0);
    newOptionGroup(box);

    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QHBoxLayout* row = optionRow(column);
    row->addWidget(addOption(box, L::AthleteNames, tr("Sportler"), tr("Mannschaften mit Namen aller Sportler"), true));
    row->addWidget(addOption(box, L::UpperCaseSurnames, tr("versal"), tr("Nachname in Großbuchstaben"), false));
    row->addWidget(addOption(box, L::NationColumn, nationText(), tr("Verein mit Nation"), false));
    row->addWidget(addOption(box, L::FederationColumn, federationText(), tr("Verein mit Verband"), false));
    row->addWidget(addOption(box, L::CheckSumColumn, tr("Prüfs."), QString(), false));
    row->addWidget(addOption(box, L::QualiPoints, tr("Quali."), QString(), false));
    row->addWidget(addOption(box, L::PlannedTimes, tr("Zeit pro Diszi."), QString(), false));

    row = optionRow(column);
    row->addWidget(addOption(box, L::BestColumn, tr("Bestl."), QString(), false));
    row->addWidget(
        addOption(box, L::FactorColumn, tr("aufgestellte Punkte mit Faktor anstelle Bestl."), QString(), false));
    row->addSpacing(20);
    row->addWidget(addOption(box, L::DisciplineColumn, tr("Diszi. pro Starter"), QString(), false));
    row->addStretch();

    options = box;
    return box;
}

void StarterlistCreator::optionClicked(QAbstractButton* button)
{
    // Unchecking a box leaves its partner alone, so both of a pair may be off.
    if (!optionGroup || !button || !button->isChecked())
        return;
    const int partner = partnerOf(optionGroup->id(button));
    if (QAbstractButton* other = partner ? optionGroup->button(partner) : nullptr)
        other->setChecked(false);
}

// Without an options box the mask is 0 and create() works with the fixed flags alone. Checked
// boxes with the ids 2 and 8 give 10.
int StarterlistCreator::optionsMask() const
{
    if (!optionGroup)
        return 0;
    int mask = 0;
    for (int i = 0; i < 32; ++i) {
        // The shift is unsigned because bit 31 does not fit a positive int.
        const int bit = int(1u << i);
        const QAbstractButton* box = optionGroup->button(bit);
        if (box && box->isChecked())
            mask |= bit;
    }
    return mask;
}

// Takes the id from the member competition, which create() must have filled first.
void StarterlistCreator::readList()
{
    list = ACStartResultlist(db, reglement, competition.ID, -1);
}

void StarterlistCreator::create()
{
    // Starts from a blank competition so that nothing of an earlier run remains.
    competition = Competition();
    if (!readCompetition(competition)) {
        header.clear();
        body.setHtml(tr("Wettkampfdaten nicht gefunden"));
        return;
    }
    // Computed anew on each run, so a discipline column added by the question below lasts for that
    // document only.
    listOptions = optionsMask() | alwaysOn;
    readList();
    // Tested before the checks for an empty list, which would otherwise report a failed reading as
    // a list without starters.
    if (!listRead(list))
        return;
    // A start list nobody is on yet says so as the document itself.
    if (listType == L::StartList && list.entries.isEmpty()) {
        setBody(tr("<H1>Es sind noch keine Starter eingeteilt.</H1>"));
        return;
    }
    // So does a results list with nobody on it: no start list saved yet, or
    // nobody left by the choice.
    if (list.entries.isEmpty()) {
        setBody(startListSaved() ? tr("<H1>Für diese Auswahl liegen keine Ergebnisse vor.</H1>")
                                 : noStartersHtml());
        return;
    }
    QList<JorvDBString> disciplines;
    list.getDisziplinen(disciplines);
    // Needs the list already read, since its disciplines decide which values are asked for.
    fetchValues(disciplines);
    // Planned times the file would not give.
    if (!listRead(list))
        return;

    // Asked only when the column is not already chosen and the list is mixed; a yes leaves the
    // check box as it is.
    if (!(listOptions & L::DisciplineColumn) && list.isMixed()
        && askYesNo(tr("Disziplinangabe"),
                    tr("Sie haben die Starterliste viel mit dem Expertenmodus erstellt.<br><br>Haben Sie dabei die "
                       "Starter unabhängig von den Disziplinen sortiert und es ist sinnvoll die <b>Disziplin pro "
                       "Starter anzugeben</b>?<br>"),
                    QMessageBox::Question, true))
        listOptions |= L::DisciplineColumn;

    QString html;
    list.toHtml(html, listType, listOptions);
    if (listType == L::StartList)
        nameSheetsByArea();
    // Comes before the marking, which sets states on the blocks of the body filled here.
    setBody(html);
    // The start numbers and places of the first column.
    SpreadsheetText::markCountColumn(body, 0);
}

// Asks for the values by signals whose receivers answer through the reference arguments. They must
// be connected directly, because each answer is used as soon as emit returns. Each store is
// cleared first, even when its option is off, so no values of an earlier run stay in the list.
void StarterlistCreator::fetchValues(const QList<JorvDBString>& disciplines)
{
    list.factors.clear();
    if (listOptions & L::FactorColumn) {
        for (const JorvDBString& discipline : disciplines) {
            double factor = -1;
            emit getFactor(discipline.id, factor);
            // Still -1 when nobody answered; a factor of 0 is dropped as well.
            if (factor > 0)
                list.factors.insert(discipline.id, factor);
        }
    }
    list.qualiPoints.clear();
    if (listOptions & L::QualiPoints) {
        for (const JorvDBString& discipline : disciplines) {
            int points = -1;
            emit getQualiPoints(discipline.id, points);
            // Only -1 means no answer here, so 0 points are kept, unlike a factor of 0.
            if (points != -1)
                list.qualiPoints.insert(discipline.id, points);
        }
    }
    list.times.clear();
    if (listOptions & L::PlannedTimes)
        emit addTimes(list);
}

void StarterlistCreator::nameSheetsByArea()
{
    sheetNames = areaSheetNames(list);
}

QStringList areaSheetNames(const ACStartResultlist& list)
{
    // Every change of area in the list begins a page and so a sheet.
    QStringList names;
    for (int i = 0; i < list.entries.size(); ++i) {
        // The hundreds of a start number are its area: 101 to 199 give 1, 201 gives 2.
        const int area = list.entries.at(i).startNumber / 100;
        // Compares with the entry before, not with all names so far: 101, 102, 201, 103 give the
        // areas 1, 2, 1, since a return to an area begins another sheet.
        if (i == 0 || area != list.entries.at(i - 1).startNumber / 100)
            names << QStringLiteral("Fläche %1").arg(area);
    }
    if (names.isEmpty())
        names = defaultSheetNames();
    return names;
}
