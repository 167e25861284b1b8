/*
 * Shows exercises as a flat read-only table of code, text and points, and lets the user drag one
 * out by its code. ListChanged() replaces all rows from a list; pressing a row emits its code.
 * Moving the mouse with the left button held starts a drag built from the current row, so that row
 * must exist first.
 */
#include "uebungviewer.h"

#include "core/basetext.h"
#include "editors/exercisedrag.h"

#include <QDrag>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>

namespace {

const int viewerColumns = 3;

// Padded to five characters because the tree sorts cells as text: " 9.50" comes before "10.00",
// while an unpadded "9.50" would come after it. This holds up to 99.99.
QString pointsText(double points)
{
    return QString::asprintf("%5.2f", points);
}

} // namespace

UebungViewer::UebungViewer(QWidget* parent, bool sortingEnabled) : QTreeWidget(parent)
{
    setColumnCount(viewerColumns);
    setRootIsDecorated(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(sortingEnabled);
    setFrameShape(QFrame::NoFrame);

    setHeaderLabels({ baseText(18).remove(QLatin1Char('\n')), baseText(19), baseText(42) });
    sortItems(0, Qt::AscendingOrder);

    // Without this the points column would take part of the spare width meant for the exercise
    // text.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(1, QHeaderView::Stretch);
    fitColumns();

    connect(this, &QTreeWidget::itemPressed, this, &UebungViewer::uebungClicked);
}

void UebungViewer::fitColumns()
{
    for (int column = 0; column < viewerColumns; ++column)
        resizeColumnToContents(column);
}

void UebungViewer::ListChanged(ACFigureList liste)
{
    clear();
    QList<QTreeWidgetItem*> items;
    for (const Uebung& uebung : qAsConst(liste))
        items.append(new QTreeWidgetItem({ uebung.code.text(), uebung.text, pointsText(uebung.points) }));
    addTopLevelItems(items);
    // Sorts by the column and direction the header shows, so a reload keeps the user's choice;
    // without sorting the rows stay in list order.
    if (isSortingEnabled())
        sortItems(header()->sortIndicatorSection(), header()->sortIndicatorOrder());
    fitColumns();
    updateGeometry();
}

void UebungViewer::uebungClicked(QTreeWidgetItem* item, int)
{
    if (item)
        emit uebungSelected(item->text(0));
}

// The caller takes ownership of the result, which is null without a current row.
QMimeData* UebungViewer::dragData() const
{
    const QTreeWidgetItem* item = currentItem();
    if (!item)
        return nullptr;
    auto* data = new QMimeData;
    data->setText(item->text(0));
    return data;
}

QPixmap UebungViewer::dragPixmap() const
{
    QTreeWidgetItem* item = currentItem();
    if (!item)
        return QPixmap();
    // As wide as the code and text columns together; the points are left out.
    const QSize size(columnWidth(0) + columnWidth(1), visualItemRect(item).height());
    return exerciseDragPicture(size, font(), item->text(0) + QStringLiteral(" | ") + item->text(1));
}

void UebungViewer::mouseMoveEvent(QMouseEvent* event)
{
    // Compares the whole button state, so left and right held together start no drag.
    if (!currentItem() || event->buttons() != Qt::LeftButton)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(dragData());
    const QPixmap picture = dragPixmap();
    if (!picture.isNull())
        drag->setPixmap(picture);
    execDrag(drag, Qt::MoveAction);
}

void UebungViewer::execDrag(QDrag* drag, Qt::DropActions actions)
{
    drag->exec(actions);
}

bool UebungViewer::event(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        fitColumns();
    return QTreeWidget::event(event);
}
