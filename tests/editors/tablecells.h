// Reading the editor tables' cells in tests.
#pragma once

#include <QStringList>

class QTableWidget;

// The texts of the row's cells, "<none>" for a cell without item.
QStringList rowTexts(const QTableWidget& table, int row);
