// The table widget the editors' small tables are built from: rows as high as
// the font asks for (when wanted), cell items created on demand with flags
// that follow the view's drag-and-drop mode, and a size hint computed from
// the rows and columns, capped at 640 x 480 unless a subclass lifts a cap.
// Tab leaves the table for the window's next field; the arrow keys move
// between its cells.
#pragma once

#include <QTableWidget>

class QHeaderView;
class QIcon;

class BaseTable : public QTableWidget
{
    Q_OBJECT
public:
    BaseTable(int rows, int columns, bool rowHeightFromFont, QWidget* parent);

    // On: every row gets the font's height plus 4 pixels, also the rows
    // ensureItem() adds later. Off: rows keep the heights they have.
    void setRowHeightFromFont(bool on);
    // -1 while rows keep their own heights.
    int fixedRowHeight() const { return m_rowHeight; }

    // The item of the cell, created when missing; the table grows to reach
    // the row. Null outside the columns or above row 0.
    QTableWidgetItem* ensureItem(int row, int column);

    // Both create the item when needed; null where ensureItem() gives null.
    virtual QTableWidgetItem* setCellText(int row, int column, const QString& text, int alignment);
    virtual QTableWidgetItem* setCellIcon(int row, int column, const QIcon& icon);

    // Headers (where they show), rows or columns, frame and visible scroll
    // bars, each direction cut at its cap when the cap is above 0.
    QSize sizeHint() const override;

    int maxHeightHint = 480;
    int maxWidthHint = 640;

private:
    // The header's height (direction vertical) or width where it shows, or
    // its hint while the table is not shown; 0 for a header hidden on a
    // table that shows.
    int headerExtent(const QHeaderView* header, Qt::Orientation direction) const;
    static int hintExtent(int header, int cells, int scrollBar, int cap);

    int m_rowHeight = -1;
};
