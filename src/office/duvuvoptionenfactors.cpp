/*
 * Shows a decimal box for each class and stores every new factor under the combined id kept in the
 * box. Typed values and those set by the coefficient button take the same way through input(),
 * which also marks the page as modified. showEvent() clears the mark and hideEvent() turns it into
 * a signal, so receivers hear of a whole visit once and not of each edit.
 */
#include "duvuvoptionenfactors.h"

#include "core/helpers.h"
#include "frame/jorvdecimalbox.h"
#include "frame/settingsread.h"
#include "optionencells.h"
#include "records/etcfactor.h"
#include "running/duvuvsettings.h"

#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

DuvuvOptionenFactors::DuvuvOptionenFactors(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement)
    : DuvuvOptionenDisziTable(parent, db, reglement)
{
    withGender = true;
    buildGrid(true);

    const int r = grid->rowCount();
    const int c = grid->columnCount();
    grid->setRowMinimumHeight(r, 20);
    grid->addWidget(new QLabel(QStringLiteral("<br>") +
                                   tr("Die hier hinterlegten Faktoren werden für die Erstellung einer<br>"
                                      "Gesamtergebnisliste über alle Disziplinen verwendet (Weinpreisliste)."),
                               this),
                    r + 1, 0, 1, c - 3, Qt::AlignCenter);
    QPushButton* etc = new QPushButton(tr("ETC Koeffizienten"), this);
    etc->setObjectName(QStringLiteral("etcDefaults"));
    connect(etc, &QPushButton::clicked, this, &DuvuvOptionenFactors::setEtcDefaults);
    grid->addWidget(etc, r + 1, c - 3, 1, 3, Qt::AlignCenter);
    grid->setRowStretch(r + 2, 10);

    // One helper supplies both functions, the one that reads through the global getFactor() and
    // the one that fills the boxes.
    const OfferedCellValues stored = offeredCellValues(grid, cells, ::getFactor);
    readSettings(stored.read, stored.show);
}

DuvuvOptionenFactors::~DuvuvOptionenFactors() = default;

void DuvuvOptionenFactors::showEvent(QShowEvent* event)
{
    // Spontaneous events come from the window system, as when a minimised window is restored; they
    // leave cells and mark alone.
    if (!event->spontaneous()) {
        showOfferedCells(grid, settings);
        modified = false;
    }
    QWidget::showEvent(event);
}

void DuvuvOptionenFactors::hideEvent(QHideEvent* event)
{
    qDebug("DuvuvOptionenFactors::hideEvent modified=%d ", int(modified));
    // The mark is cleared before the signal goes out, so a receiver that causes another hide does
    // not trigger a second announcement.
    const bool announce = modified;
    modified = false;
    if (announce) {
        qDebug("emit factorsChanged()");
        emit factorsChanged();
    }
    QWidget::hideEvent(event);
}

QWidget* DuvuvOptionenFactors::createCell(int diszi, int ak, int gender)
{
    const int id = makeCombinedID(diszi, gender, ak);
    JorvDecimalBox* box = cellSpinBox(0.01, 0.4, 4, 2);
    box->setProperty("combinedID", id);
    connect(box, &JorvDecimalBox::valueChanged, this, &DuvuvOptionenFactors::input);
    return box;
}

void DuvuvOptionenFactors::input(double factor)
{
    int id = 0;
    if (!senderCombinedId(sender(), id))
        return;
    setFactor(id, factor);
    modified = true;
}

void DuvuvOptionenFactors::setEtcDefaults()
{
    for (int row = 0; row < grid->rowCount(); ++row) {
        for (int column = 0; column < grid->columnCount(); ++column) {
            // Empty grid places give a null item and labels fail the cast; both are passed over.
            QLayoutItem* item = grid->itemAtPosition(row, column);
            JorvDecimalBox* box = item ? qobject_cast<JorvDecimalBox*>(item->widget()) : nullptr;
            // Nothing is stored here directly: setValue() leads to input() by way of valueChanged.
            if (box && box->property("combinedID").isValid())
                box->setValue(etcFactor(box->property("combinedID").toInt()));
        }
    }
}
