/*
 * Sets up an empty six-column table and appends entries to it as rows of text, with header order
 * and cell order kept in step by hand.
 */
#include "running/doppelstarttable.h"

#include <QHeaderView>

DoppelStartTable::DoppelStartTable(QWidget* parent) : QTableWidget(0, 6, parent)
{
    setHorizontalHeaderLabels(
        {tr("Zeit"), tr(" Sportler"), tr("Fl"), tr("Disziplin 1"), tr("Fl"), tr("Disziplin 2")});
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAlternatingRowColors(true);
    // Tab goes on to the window's next field; the arrow keys move between
    // the rows.
    setTabKeyNavigation(false);
    // No rows exist yet, so the widths come from the headers alone; the fixed columns below keep
    // them.
    resizeColumnsToContents();
    QHeaderView* head = horizontalHeader();
    head->setStretchLastSection(true);
    // Even columns (0, 2, 4: gap and areas) stay fixed, odd ones share the remaining width.
    for (int column = 0; column < 6; ++column)
        head->setSectionResizeMode(column, column % 2 == 0 ? QHeaderView::Fixed : QHeaderView::Stretch);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

DoppelStartTable::~DoppelStartTable() = default;

void DoppelStartTable::addRow(const DoppelStartEntry& entry)
{
    const int row = rowCount();
    insertRow(row);
    // Follows the headers, not the struct: each area precedes its discipline.
    const QStringList texts{QString::number(entry.gap), entry.name,   QString::number(entry.area1),
                            entry.diszi1,               QString::number(entry.area2), entry.diszi2};
    // The table takes ownership of the items.
    for (int column = 0; column < texts.size(); ++column)
        setItem(row, column, new QTableWidgetItem(texts.at(column)));
    setRowHeight(row, fontMetrics().height() + 4);
}
