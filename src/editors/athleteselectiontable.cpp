/*
 * Lets the user pick an athlete per row and shows the data of the id the row holds. The choices
 * are read late: a new club, a new team or a change in the database only marks them as unread, and
 * the first call that needs the list reads it. The team variant replaces the source of the list,
 * not this cycle.
 */
#include "athleteselectiontable.h"

#include "core/basetext.h"
#include "model/acteam.h"
#include "model/addressdb.h"
#include "model/meldelistedb.h"

#include <QHeaderView>

namespace {

enum Column { UciColumn = 0, NameColumn = 1, YearColumn = 2, ColumnCount = 3 };

const int centred = Qt::AlignCenter;
const int leftAligned = Qt::AlignLeft | Qt::AlignVCenter;

} // namespace

AthleteSelectionTable::AthleteSelectionTable(AddressDB* db, int rows, QWidget* parent)
    : ComboBoxDelegateTable(rows, ColumnCount, false, parent), database(db)
{
    setHorizontalHeaderLabels({ QStringLiteral("UCI-ID"), baseText(60), baseText(61) });
    if (QHeaderView* header = horizontalHeader()) {
        header->setStretchLastSection(false);
        header->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
        const QFontMetrics metrics = fontMetrics();
        const int dash = metrics.horizontalAdvance(QStringLiteral("---"));
        setColumnWidth(UciColumn, metrics.horizontalAdvance(QStringLiteral("88888888888")) + dash);
        setColumnWidth(YearColumn, metrics.horizontalAdvance(QStringLiteral("00.00.2000")) + dash);
        // Leaves the stretching name column two UCI-ID widths: three plus the year column, less
        // the two other columns.
        header->setMinimumWidth(3 * columnWidth(UciColumn) + columnWidth(YearColumn));
    }
    AthleteSelectionTable::readFromDB();
    if (database) {
        connect(database, &AddressDB::signalSportlerChanged, this, &AthleteSelectionTable::readFromDB);
        connect(database, &AddressDB::signalWettkampfRemoved, this, &AthleteSelectionTable::readFromDB);
    }
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
}

void AthleteSelectionTable::setSingleClub(int ID)
{
    singleClub = ID;
    readFromDB();
}

// Rows already shown keep their ids and texts; only the choices are dropped.
void AthleteSelectionTable::readFromDB()
{
    unread = true;
    athletes.clear();
    // The empty choice keeps the name cells editable until the choices are
    // read.
    columnChoices[NameColumn] = QStringList{ QString() };
}

void AthleteSelectionTable::readAthletes()
{
    if (database) {
        Athlete filter;
        filter.Verein = singleClub;
        database->getAthletes(athletes, &filter, 0);
    }
}

void AthleteSelectionTable::prepareChoices()
{
    if (!unread)
        return;
    // Cleared whatever the read brings: an empty result also stands until readFromDB() sets the
    // flag again.
    unread = false;
    athletes.clear();
    readAthletes();
    QStringList names{ QString() };
    for (const Athlete& athlete : qAsConst(athletes))
        names << athlete.displayName();
    columnChoices[NameColumn] = names;
}

const JorvDBList<Athlete>& AthleteSelectionTable::athleteList()
{
    prepareChoices();
    return athletes;
}

bool AthleteSelectionTable::offered(int id, Athlete& athlete)
{
    // One query for the single id spares reading the whole club just to show a row. The flag stays
    // set, so the full read still comes when the choices are needed.
    if (unread && byClub()) {
        // The athlete of the id, as the read of the club's athletes would
        // hold it.
        if (id <= 0 || !database)
            return false;
        Athlete filter;
        filter.ID = id;
        filter.Verein = singleClub;
        JorvDBList<Athlete> found;
        if (!database->getAthletes(found, &filter, 0) || found.isEmpty())
            return false;
        athlete = found.first();
        return true;
    }
    prepareChoices();
    for (const Athlete& listed : qAsConst(athletes)) {
        if (listed.ID == id) {
            athlete = listed;
            return true;
        }
    }
    return false;
}

// An id the current club or team does not offer is blanked and reset to 0, so the source has to be
// set before the rows are refreshed.
void AthleteSelectionTable::updateRow(int row)
{
    Athlete athlete;
    if (offered(idAt(row), athlete)) {
        setCellText(row, UciColumn, athlete.uciId.text, centred);
        setCellText(row, NameColumn, athlete.displayName(), leftAligned);
        setCellText(row, YearColumn, athlete.birthDateText(false), centred);
        return;
    }
    for (int column = 0; column < ColumnCount; ++column)
        setCellText(row, column, QString(), leftAligned);
    setIdAt(row, 0);
}

void AthleteSelectionTable::selected(int row, int, int index)
{
    prepareChoices();
    const int position = index - 1;
    // Choice 3 is athletes.at(2). The blank choice 0 gives -1, and updateRow(), finding no such
    // athlete, stores 0 before valuesChanged is announced.
    const int id = position >= 0 && position < athletes.size() ? athletes.at(position).ID : -1;
    setIdAt(row, id);
    updateRow(row);
    emit valuesChanged();
}

ACAthleteSelectionTable::ACAthleteSelectionTable(AddressDB* db, int rows, QWidget* parent)
    : AthleteSelectionTable(db, rows, parent)
{
}

void ACAthleteSelectionTable::setSingleTeam(int ID)
{
    singleTeam = ID;
    // Forgets the earlier club, so going back to team 0 does not bring it back as a filter.
    singleClub = 0;
    readFromDB();
}

void ACAthleteSelectionTable::readAthletes()
{
    if (singleTeam == 0) {
        AthleteSelectionTable::readAthletes();
        return;
    }
    // Only an entries database holds teams.
    if (auto* entries = qobject_cast<MeldeListeDB*>(database)) {
        ACTeam team(entries, nullptr, singleTeam);
        athletes = team.athletes(2);
    }
}
