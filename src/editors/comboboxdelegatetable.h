// The selection tables of the score-sheet editor are built on
// ComboBoxDelegateTable: a fixed number of rows, each holding one database
// id (-1 for none), of which the leading rowsInUse() are in use; the rest
// show their data grey with red text and cannot be edited. A column with a
// list of choices is edited through an editable combo box over that list
// (ComboBoxDelegate); the position the user chose reaches the subclass's
// selected(), which turns it into data.
//
// Signals: valuesChanged() after every change of the ids through the table
// (updateAll, delRow, insertRow and whatever the subclasses add), never from
// setRowsInUse(). Nothing is stored in a database and the user is never
// asked anything.
//
// Typing over an editable cell replaces its text with the typed character
// and opens the combo box on it; the character stays shown when the edit is
// cancelled, until the row is redrawn.
#pragma once

#include "editors/basetable.h"

#include <QComboBox>
#include <QItemDelegate>
#include <QList>
#include <QStringList>
#include <QVector>

class ComboBoxDelegate;

class ComboBoxDelegateTable : public BaseTable
{
    Q_OBJECT
public:
    ComboBoxDelegateTable(int rows, int columns, bool rowHeightFromFont, QWidget* parent);
    ~ComboBoxDelegateTable() override;

    using BaseTable::edit;

    int rowsInUse() const { return m_rowsInUse; }
    // 0 up to the row count; anything else is ignored. Redraws the rows
    // between the old and the new count only and emits nothing.
    void setRowsInUse(int count);

    // -1 for a row without id or beyond the rows the table was built with.
    int idAt(int row) const;
    void setIdAt(int row, int id);
    // One entry per row, in order.
    void getIds(QList<int>& ids) const;
    // Rows without an entry in the list get -1; then updateAll().
    void setIds(const QList<int>& ids);

    // Text and alignment, then colours and flags after the row (in use or
    // not) and the column (with choices or without).
    QTableWidgetItem* setCellText(int row, int column, const QString& text, int alignment) override;

    // The choices of each column (prepared first, prepareChoices()).
    const QVector<QStringList>& choices()
    {
        prepareChoices();
        return columnChoices;
    }

signals:
    void valuesChanged();

public slots:
    // Redraws every row, then valuesChanged().
    virtual void updateAll();
    // Removes the current row's id, the ids below move up; nothing without
    // a current row.
    virtual void delRow();
    // An empty id at the current row, the ids below move down (the last is
    // lost); nothing without a current row.
    virtual void insertRow();
    // The user chose position index of column col's choices in row row.
    virtual void selected(int row, int col, int index);

protected:
    // Fills the row's cells through setCellText().
    virtual void updateRow(int row) = 0;
    // Runs before the choices are used (an editor opens, choices() is
    // asked): a table that reads its choices only when they are needed
    // reads them here. A column that has choices keeps at least one while
    // they wait to be read, so that its cells stay editable.
    virtual void prepareChoices() {}

    void keyPressEvent(QKeyEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

    // One list per column; an empty list: the column has no combo box.
    QVector<QStringList> columnChoices;

private:
    bool hasChoices(int column) const;

    ComboBoxDelegate* m_delegate = nullptr;
    int m_rowsInUse = 0;
    QVector<int> m_ids;
};

// The cell editor of ComboBoxDelegateTable. It reads the table's choice
// lists when an editor opens, so a refill between two edits is seen by the
// next one, and reports the chosen position through valueChanged().
class ComboBoxDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    ComboBoxDelegate(QObject* parent, const QVector<QStringList>* choices);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    // The position is the combo box's current item while its text is the
    // one shown (so of two equal texts the one chosen counts); a text typed
    // over it is looked up exactly in the column's choices and, when found
    // there, gives the position of its first occurrence.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

signals:
    void valueChanged(int row, int col, int index);

private:
    QStringList columnList(int column) const;

    const QVector<QStringList>* m_choices;
};

// The editable combo box of a cell; it shows no context menu.
class Delegate : public QComboBox
{
public:
    using QComboBox::QComboBox;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};
