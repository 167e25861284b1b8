/*
 * Lets the user edit cells through a combo box and keeps one id per row beside the cells' texts.
 * An edit runs from edit(), which has the choices prepared, through createEditor() and
 * setEditorData() to setModelData(), whose valueChanged() signal reaches the virtual selected().
 * The delegate holds a pointer to the table's columnChoices, so both work on the same lists. When
 * ids move in delRow() or insertRow(), the cells follow through updateAll() and the subclass's
 * updateRow().
 */
#include "comboboxdelegatetable.h"

#include <QBrush>
#include <QColor>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

const Qt::ItemFlags editableFlags = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled
                                    | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
// Without the editable and drop flags, a cell of a row out of use can be selected and dragged
// from, but neither typed into nor dropped on.
const Qt::ItemFlags greyedChoiceFlags = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
const Qt::ItemFlags plainFlags = Qt::ItemIsEnabled;

} // namespace

// The id list gets its length here and is not resized later. A row that ensureItem() adds
// afterwards therefore has no place for an id: idAt() gives -1 for it and setIdAt() does nothing.
// No row is drawn here, as updateRow() belongs to the subclass.
ComboBoxDelegateTable::ComboBoxDelegateTable(int rows, int columns, bool rowHeightFromFont, QWidget* parent)
    : BaseTable(rows, columns, rowHeightFromFont, parent),
      columnChoices(qMax(0, columns)),
      m_rowsInUse(rows),
      m_ids(qMax(0, rows), -1)
{
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
    m_delegate = new ComboBoxDelegate(this, &columnChoices);
    setItemDelegate(m_delegate);
    connect(m_delegate, &ComboBoxDelegate::valueChanged, this, &ComboBoxDelegateTable::selected);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

ComboBoxDelegateTable::~ComboBoxDelegateTable()
{
    // The delegate points into columnChoices, which dies with this object before the base class
    // would delete its children. It is therefore deleted here, after the view has let go of it.
    setItemDelegate(nullptr);
    delete m_delegate;
}

void ComboBoxDelegateTable::setRowsInUse(int count)
{
    if (count < 0 || count > rowCount())
        return;
    const int from = qMin(m_rowsInUse, count);
    const int to = qMax(m_rowsInUse, count);
    // The count is stored before the redraw because setCellText() compares the row with it. Going
    // from 5 to 8, or from 8 to 5, redraws rows 5, 6 and 7; an equal count redraws nothing.
    m_rowsInUse = count;
    for (int row = from; row < to; ++row)
        updateRow(row);
}

int ComboBoxDelegateTable::idAt(int row) const
{
    return m_ids.value(row, -1);
}

void ComboBoxDelegateTable::setIdAt(int row, int id)
{
    if (row >= 0 && row < m_ids.size())
        m_ids[row] = id;
}

void ComboBoxDelegateTable::getIds(QList<int>& ids) const
{
    ids.clear();
    // The list follows the current row count, so rows added after construction appear as -1.
    for (int row = 0; row < rowCount(); ++row)
        ids.append(idAt(row));
}

void ComboBoxDelegateTable::setIds(const QList<int>& ids)
{
    // Entries beyond the rows the table was built with are dropped.
    for (int row = 0; row < m_ids.size(); ++row)
        m_ids[row] = ids.value(row, -1);
    updateAll();
}

bool ComboBoxDelegateTable::hasChoices(int column) const
{
    return column >= 0 && column < columnChoices.size() && !columnChoices.at(column).isEmpty();
}

QTableWidgetItem* ComboBoxDelegateTable::setCellText(int row, int column, const QString& text, int alignment)
{
    QTableWidgetItem* cell = BaseTable::setCellText(row, column, text, alignment);
    if (!cell)
        return nullptr;
    const bool choices = hasChoices(column);
    if (row < m_rowsInUse) {
        // An empty value removes the cell's own colour, so that a row coming back into use loses
        // its grey and red and shows the view's colours again.
        if (choices)
            cell->setData(Qt::BackgroundRole, QVariant());
        else
            cell->setBackground(QBrush(QColor(QStringLiteral("#f0f0f0"))));
        cell->setData(Qt::ForegroundRole, QVariant());
        cell->setFlags(choices ? editableFlags : plainFlags);
    } else {
        cell->setBackground(QBrush(QColor(QStringLiteral("lightgray"))));
        cell->setForeground(QBrush(QColor(QStringLiteral("red"))));
        cell->setFlags(choices ? greyedChoiceFlags : plainFlags);
    }
    return cell;
}

void ComboBoxDelegateTable::updateAll()
{
    for (int row = 0; row < rowCount(); ++row)
        updateRow(row);
    emit valuesChanged();
}

void ComboBoxDelegateTable::delRow()
{
    const int current = currentRow();
    if (current < 0)
        return;
    const int count = m_ids.size();
    if (current < count) {
        // Copying upwards from the current row closes the gap: ids 4, 7, 9 with row 0 current
        // become 7, 9, -1. A current row beyond the ids changes none, yet the redraw and the
        // signal still follow.
        for (int row = current; row + 1 < count; ++row)
            m_ids[row] = m_ids.at(row + 1);
        m_ids[count - 1] = -1;
    }
    updateAll();
}

void ComboBoxDelegateTable::insertRow()
{
    const int current = currentRow();
    if (current < 0)
        return;
    if (current < m_ids.size()) {
        // The loop runs from the bottom up, since the other direction would copy one id into all
        // rows below. Ids 4, 7, 9 with row 1 current become 4, -1, 7.
        for (int row = m_ids.size() - 1; row > current; --row)
            m_ids[row] = m_ids.at(row - 1);
        m_ids[current] = -1;
    }
    updateAll();
}

void ComboBoxDelegateTable::selected(int, int, int)
{
}

void ComboBoxDelegateTable::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Delete:
        delRow();
        event->accept();
        return;
    case Qt::Key_Insert:
        insertRow();
        event->accept();
        return;
    default:
        BaseTable::keyPressEvent(event);
    }
}

bool ComboBoxDelegateTable::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // This comes first because hasChoices() below and createEditor() later read the lists it may
    // fill. It runs on every call, whether or not an editor opens.
    prepareChoices();
    // The typed character becomes the cell's text, from which the combo box
    // opens; the key itself must not reach the combo box a second time.
    // Only a cell that really opens an editor takes the character, so a
    // grey row or a column without choices keeps showing its data.
    if (event && event->type() == QEvent::KeyPress && trigger == AnyKeyPressed && index.isValid()
        && (editTriggers() & AnyKeyPressed) && (index.flags() & Qt::ItemIsEditable)
        && hasChoices(index.column())) {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        // A key that yields no text, such as a function key, leaves the cell's text alone.
        if (!typed.isEmpty()) {
            if (QTableWidgetItem* cell = ensureItem(index.row(), index.column()))
                cell->setText(typed);
        }
    }
    return BaseTable::edit(index, trigger, nullptr);
}

ComboBoxDelegate::ComboBoxDelegate(QObject* parent, const QVector<QStringList>* choices)
    : QItemDelegate(parent), m_choices(choices)
{
}

QStringList ComboBoxDelegate::columnList(int column) const
{
    if (!m_choices || column < 0 || column >= m_choices->size())
        return QStringList();
    return m_choices->at(column);
}

QWidget* ComboBoxDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const QStringList list = columnList(index.column());
    // Without an editor widget the view opens nothing, which keeps columns without choices closed.
    if (list.isEmpty())
        return nullptr;
    auto* combo = new Delegate(parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setInputMethodHints(Qt::ImhNoPredictiveText);
    // The line edit would show its own menu; without one, the right click
    // reaches the combo box, which shows none.
    combo->lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
    // The combo box and the completer take copies of the list. A refill while the editor is open
    // does not change what they offer, but setModelData() looks typed texts up in the refilled
    // list.
    combo->addItems(list);
    auto* completer = new QCompleter(list, combo);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    combo->setCompleter(completer);
    return combo;
}

void ComboBoxDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo || combo->count() < 1)
        return;
    const QString text = index.data(Qt::EditRole).toString();
    // The lookup is exact and minds upper and lower case, unlike the completer. A single typed
    // letter that is no choice itself goes into the edit line as text, ready to be completed.
    const int position = columnList(index.column()).indexOf(text);
    if (position >= 0 && position < combo->count())
        combo->setCurrentIndex(position);
    else
        combo->setEditText(text);
}

void ComboBoxDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo)
        return;
    int chosen = combo->currentIndex();
    if (const QLineEdit* line = combo->lineEdit()) {
        const QString typed = line->text();
        // With choices "", "Ann", "Ann" and the last one picked, itemText(2) equals the shown text
        // and 2 stands, where a lookup would give 1. The lookup serves a text typed over the
        // current item.
        if (typed != index.data(Qt::EditRole).toString() && combo->itemText(chosen) != typed) {
            const int found = columnList(index.column()).indexOf(typed);
            if (found >= 0)
                chosen = found;
        }
    }
    // The text is written before the signal, so that a redraw done in selected() has the last word
    // on what the cell shows.
    model->setData(index, combo->currentText(), Qt::EditRole);
    // The cast is needed because Qt declares setModelData() const while the signal is not.
    emit const_cast<ComboBoxDelegate*>(this)->valueChanged(index.row(), index.column(), chosen);
}

void ComboBoxDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}

void Delegate::contextMenuEvent(QContextMenuEvent*)
{
}
