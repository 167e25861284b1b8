// A flat, optionally sortable list of rules exercises: number, text and
// points. Pressing a row emits uebungSelected with its exercise number;
// dragging a row with the left mouse button alone carries the number as
// plain text (move action only) to an exercise table, and the list keeps
// its items. The columns refit themselves when the font changes.
#pragma once

#include "core/uebung.h"

#include <QPixmap>
#include <QTreeWidget>

class QDrag;
class QMimeData;

class UebungViewer : public QTreeWidget
{
    Q_OBJECT
public:
    UebungViewer(QWidget* parent, bool sortingEnabled);

    // The number as plain text; null without a current item.
    QMimeData* dragData() const;
    // "number | text" on light grey, as wide as the number and text columns
    // and as high as the current item's row; null without a current item.
    QPixmap dragPixmap() const;

signals:
    void uebungSelected(QString number);

public slots:
    // Replaces every item by the exercises of the list, in its order (then
    // sorted when sorting is on), and fits the columns.
    void ListChanged(ACFigureList liste);
    void uebungClicked(QTreeWidgetItem* item, int col);

protected:
    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // Runs the drag (a child of the list) with these actions until it is
    // dropped or cancelled.
    virtual void execDrag(QDrag* drag, Qt::DropActions actions);

private:
    void fitColumns();
};
