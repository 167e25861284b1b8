/*
 * Shows one points box per class in a grid and stores each edit. The base class builds the grid
 * from the boxes createCell() makes, and input() tells them apart by their "combinedID" property.
 * Stored values reach the boxes through readSettings().
 */
#include "duvuvoptionenquali.h"

#include "core/helpers.h"
#include "frame/jorvdecimalbox.h"
#include "frame/settingsread.h"
#include "optionencells.h"
#include "running/duvuvsettings.h"

#include <QGridLayout>
#include <QLabel>
#include <QShowEvent>

DuvuvOptionenQuali::DuvuvOptionenQuali(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement)
    : DuvuvOptionenDisziTable(parent, db, reglement)
{
    withGender = true;
    buildGrid(true);

    // Taken after the cells are in, so the notes land below the last row: a spacer at r, texts at
    // r + 1 and r + 2, spare height at r + 3.
    const int r = grid->rowCount();
    const int c = grid->columnCount();
    grid->setRowMinimumHeight(r, 20);
    grid->addWidget(new QLabel(tr("<b>0.0</b> Punkte bedeuten <b>KEINE Qualifikation</b> möglich"), this), r + 1, 0,
                    1, c, Qt::AlignCenter);
    grid->addWidget(new QLabel(tr("Eingabefelder sind nur für die <b>ausgewählten Disziplin</b> vorhanden"), this),
                    r + 2, 0, 1, c, Qt::AlignCenter);
    grid->setRowStretch(r + 3, 10);

    const OfferedCellValues stored = offeredCellValues(grid, cells, ::getQualiPoints);
    readSettings(stored.read, stored.show);
}

DuvuvOptionenQuali::~DuvuvOptionenQuali() = default;

void DuvuvOptionenQuali::showEvent(QShowEvent* event)
{
    if (!event->spontaneous())
        showOfferedCells(grid, settings);
    QWidget::showEvent(event);
}

QWidget* DuvuvOptionenQuali::createCell(int diszi, int ak, int gender)
{
    const int id = makeCombinedID(diszi, gender, ak);
    JorvDecimalBox* box = cellSpinBox(0.5, 0, 200, 1);
    box->setProperty("combinedID", id);
    connect(box, &JorvDecimalBox::valueChanged, this, &DuvuvOptionenQuali::input);
    return box;
}

void DuvuvOptionenQuali::input(double points)
{
    // sender() is set only while a signal is running the slot, so a direct call has no class to
    // store under.
    int id = 0;
    if (senderCombinedId(sender(), id))
        setQualiPoints(id, points);
}
