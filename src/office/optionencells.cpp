/*
 * Moves option values and the visibility of class cells between settings and widgets, keyed by the
 * "combinedID" property of each cell. Reading gathers hashes by id, and showing applies them to
 * the widgets, so the two steps can run apart.
 */
#include "optionencells.h"

#include "frame/jorvdecimalbox.h"
#include "frame/settingsread.h"
#include "running/duvuvsettings.h"

#include <QGridLayout>
#include <QSignalBlocker>
#include <QVariant>

#include <memory>

// The result must be checked: a missing sender or property also sets id to 0, just like a stored
// 0.
bool senderCombinedId(const QObject* sender, int& id)
{
    const QVariant value = sender ? sender->property("combinedID") : QVariant();
    id = value.toInt();
    return value.isValid();
}

// The box has no parent yet, so the caller must place or delete it.
JorvDecimalBox* cellSpinBox(double step, double minimum, double maximum, int decimals)
{
    JorvDecimalBox* box = new JorvDecimalBox;
    box->setDecimals(decimals);
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    box->setAlignment(Qt::AlignRight);
    return box;
}

QHash<int, double> cellValues(const QList<QWidget*>& cells, const std::function<double(int)>& value)
{
    QHash<int, double> values;
    for (const QWidget* cell : cells) {
        int id = 0;
        if (senderCombinedId(cell, id))
            values.insert(id, value(id));
    }
    return values;
}

void showCellValues(const QList<QWidget*>& cells, const QHash<int, double>& values)
{
    for (QWidget* cell : cells) {
        int id = 0;
        auto* box = qobject_cast<JorvDecimalBox*>(cell);
        if (!box || !senderCombinedId(cell, id))
            continue;
        // Keeps setValue() from signalling a change as if the user had edited the cell.
        const QSignalBlocker blocker(box);
        // An id without a value shows 0.
        box->setValue(values.value(id));
    }
}

namespace {

// Every widget of the grid that carries a "combinedID", with the id.
template <class Visit>
void visitClassCells(QGridLayout* grid, Visit visit)
{
    for (int i = 0; i < grid->count(); ++i) {
        // Null for spacers and nested layouts, hence the check below.
        QWidget* widget = grid->itemAt(i)->widget();
        int id = 0;
        if (widget && senderCombinedId(widget, id))
            visit(widget, id);
    }
}

} // namespace

QHash<int, bool> offeredClasses(QGridLayout* grid)
{
    QHash<int, bool> offered;
    visitClassCells(grid, [&offered](QWidget*, int id) { offered.insert(id, isDisziIncluded(id)); });
    return offered;
}

void showOfferedCells(QGridLayout* grid, const QHash<int, bool>& offered)
{
    // An id missing from the hash counts as not offered, so an empty hash hides every cell that
    // has an id.
    visitClassCells(grid, [&offered](QWidget* widget, int id) { widget->setVisible(offered.value(id)); });
}

OfferedCellValues offeredCellValues(QGridLayout* grid, const QList<QWidget*>& cells,
                                    const std::function<double(int)>& value)
{
    // The cells stay hidden until the second function shows the offered ones.
    showOfferedCells(grid, QHash<int, bool>());
    // Both returned functions share these hashes, which outlive this call; the grid and cells are
    // plain pointers and must still exist when the functions run.
    const auto values = std::make_shared<QHash<int, double>>();
    const auto offered = std::make_shared<QHash<int, bool>>();
    return {[grid, cells, value, values, offered] {
                *values = cellValues(cells, value);
                *offered = offeredClasses(grid);
                return true;
            },
            [grid, cells, values, offered] {
                showCellValues(cells, *values);
                showOfferedCells(grid, *offered);
            }};
}

void showOfferedCells(QGridLayout* grid, SettingsRead* settings)
{
    if (!settings->isRead())
        return;
    QHash<int, bool> offered;
    const FileRead read = settings->read([grid, &offered] {
        offered = offeredClasses(grid);
        return true;
    });
    // Without this check a read that was not taken could leave the hash empty and hide all cells.
    if (settings->taken(read))
        showOfferedCells(grid, offered);
}
