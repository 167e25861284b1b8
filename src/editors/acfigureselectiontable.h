// The exercise table of a score sheet: 30 rows, one per exercise place, with
// the exercise number, its text and its points from the rules. Rows beyond
// the number of exercises the rules allow (for pairs plus the empty places
// between the two-wheel and the one-wheel block) show grey with red text and
// cannot be edited.
//
// Every change is written at once into the score sheet the table works on,
// through a copy of its entry record handed back in one step; a code of
// another discipline than the sheet's empties its place. The table keeps no
// exercises of its own, stores nothing in a database, asks nothing, and
// emits valuesChanged() after each change.
//
// Exercises are chosen in combo boxes (number or text), shifted with Delete
// and Insert, removed, swapped and moved through the context menu (Cut and
// Paste move within the sheet and do not touch the clipboard), and dragged
// as plain text holding the number: within the table a drop moves the
// exercise, a drop from elsewhere (the exercise list, another sheet) sets
// the place and leaves the source as it was. Drops of another discipline
// are refused while the sheet holds exercises.
#pragma once

#include "editors/comboboxdelegatetable.h"

#include <QPixmap>
#include <QStringList>

class ACCompetitorSheet;
class QAction;
class QDrag;
class QMenu;
class QMimeData;

class ACFigureSelectionTable : public ComboBoxDelegateTable
{
    Q_OBJECT
public:
    // sheet is not owned and must outlive the table.
    ACFigureSelectionTable(ACCompetitorSheet* sheet, QWidget* parent);

    // Empties the place and moves the places after it up one; the last
    // place becomes empty. Nothing is redrawn.
    void removeFigure(int row);
    // Removes every listed place (duplicates count once), then redraws.
    void removeFigures(const QList<int>& rows);
    // The places of all selected cells; the selection is cleared.
    void removeSelectedFigures();
    // Exchanges two places (0..29, different) and redraws them.
    void swapFigures(int a, int b);
    // Takes the exercise out of place from and puts it at place to, the
    // places between shifting towards from.
    void moveFigure(int from, int to);

    // The number of the current row as plain text; null when the row or
    // its number cell is missing.
    QMimeData* dragData() const;
    // "number | text" on light grey, as wide as the text column and as high
    // as the current row; null when dragData() is.
    QPixmap dragPixmap() const;

    QMenu* contextMenu() const { return m_menu; }
    QAction* swapAction() const { return m_swapAction; }
    int cutRow() const { return m_cutRow; }
    const QStringList& codeChoices() const { return m_codeChoices; }
    const QStringList& textChoices() const { return m_textChoices; }

public slots:
    // Rows in use from the rules, then every row redrawn and valuesChanged().
    void updateAll() override;
    // Removes the current row's exercise; the places below move up.
    void delRow() override;
    // An empty place at the current row (the first without one), the places
    // below move down and the last exercise is lost.
    void insertRow() override;
    // Refills the choices from the rules exercises of the sheet's discipline;
    // draws nothing.
    virtual void readFromDB();
    // Position index of the choices (0: none) becomes the row's exercise.
    void selected(int row, int col, int index) override;

protected:
    void updateRow(int row) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

    // Shows the menu at the position until an action is chosen or it is
    // closed.
    virtual void execMenu(const QPoint& globalPos);
    // Runs the drag until it is dropped or cancelled.
    virtual void execDrag(QDrag* drag, Qt::DropActions actions);

private:
    // The code of a place; empty outside 0..29.
    QString placeCode(int place) const;
    // Writes codes into places (pairs of place and code) through one copy of
    // the entry record; places outside 0..29 are ignored.
    void setPlaces(const QList<QPair<int, QString>>& places);
    // Whether the text, taken as one exercise code, suits the sheet.
    bool fitsSheet(const QString& text) const;
    void swapSelected();
    void cut();
    void paste();

    ACCompetitorSheet* m_sheet;
    // The data of the drag this table runs, while it runs.
    const QMimeData* m_ownDrag = nullptr;
    QStringList m_codeChoices;
    QStringList m_textChoices;
    QMenu* m_menu = nullptr;
    QAction* m_swapAction = nullptr;
    int m_cutRow = -1;
};
