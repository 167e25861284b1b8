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

void AthleteSelectionTable::readFromDB()
{
    athletes.clear();
    if (database) {
        Athlete filter;
        filter.Verein = singleClub;
        database->getAthletes(athletes, &filter, 0);
    }
    rebuildChoices();
}

void AthleteSelectionTable::rebuildChoices()
{
    QStringList names{ QString() };
    for (const Athlete& athlete : qAsConst(athletes))
        names << athlete.displayName();
    columnChoices[NameColumn] = names;
}

void AthleteSelectionTable::updateRow(int row)
{
    const int id = idAt(row);
    for (const Athlete& athlete : qAsConst(athletes)) {
        if (athlete.ID != id)
            continue;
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
    const int position = index - 1;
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
    singleClub = 0;
    readFromDB();
}

void ACAthleteSelectionTable::readFromDB()
{
    if (singleTeam == 0) {
        AthleteSelectionTable::readFromDB();
        return;
    }
    athletes.clear();
    // Only an entries database holds teams.
    if (auto* entries = qobject_cast<MeldeListeDB*>(database)) {
        ACTeam team(entries, nullptr, singleTeam);
        athletes = team.athletes(2);
    }
    rebuildChoices();
}
