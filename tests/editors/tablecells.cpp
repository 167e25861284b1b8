/*
 * Reads one row as texts, keeping a missing item distinct from an empty one.
 */
#include "tablecells.h"

#include <QTableWidget>

QStringList rowTexts(const QTableWidget& table, int row)
{
    QStringList out;
    for (int column = 0; column < table.columnCount(); ++column)
        out << (table.item(row, column) ? table.item(row, column)->text() : QStringLiteral("<none>"));
    return out;
}
