/*
 * Keeps one start list as a tree whose items carry their kind, key and points as ints, and
 * recomputes the shown clock times when the list changes. Changes signalled by contentsChanged()
 * reach updateToplevel(), which adds up durations from the top and passes the end on through
 * endeChanged(). A drag copies first and removes later: startDrag() encodes the item, the
 * receiving dropEvent() decodes a copy for dropItem() to place or refuse, and the source calls
 * removeDragged() after acceptance. Merging may delete the item handed in, so callers must not use
 * it afterwards.
 */
#include "running/duvuvstartlisttree.h"

#include "core/helpers.h"
#include "core/usermessages.h"
#include "frame/iconprovider.h"
#include "frame/jorvaction.h"
#include "running/duvuvsettings.h"

#include <QContextMenuEvent>
#include <QDataStream>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QVector>

#include <algorithm>

// A null item reads as 0, and so does a column without stored data, so an item with no data at all
// passes as a block with key 0.
int startlistValue(const QTreeWidgetItem* item, int column)
{
    return item ? item->data(column, Qt::UserRole).toInt() : 0;
}

void setStartlistFlags(QTreeWidgetItem* item, bool acceptsDrops)
{
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
    if (acceptsDrops)
        flags |= Qt::ItemIsDropEnabled;
    item->setFlags(flags);
}

double startlistMinutes(const QTreeWidgetItem* item)
{
    if (isStartlistPause(item))
        return startlistValue(item, 2);
    const double riding = getRidingTime(startlistValue(item, 1));
    // For a block of 5 starters at 5.5 minutes this gives 27.5; the fraction is kept so that the
    // caller rounds once per block and not once per starter. An empty block takes 0 minutes.
    return isStartlistStarter(item) ? riding : riding * item->childCount();
}

void sortBlock(QTreeWidgetItem* block)
{
    QList<QTreeWidgetItem*> children = block->takeChildren();
    // Children with 550, 500 and 550 points and the sheet ids 7, 9 and 3 come out as ids 9, 3, 7.
    std::stable_sort(children.begin(), children.end(), [](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        const int pointsA = startlistValue(a, 2);
        const int pointsB = startlistValue(b, 2);
        if (pointsA != pointsB)
            return pointsA < pointsB;
        return startlistValue(a, 0) < startlistValue(b, 0);
    });
    block->addChildren(children);
}

bool mergeIntoBlock(QTreeWidgetItem* block, QTreeWidgetItem* item)
{
    // A pause counts as a block here, so two pauses match through their shared key -1; the second
    // has no children to give and is just deleted. Comparing block with item keeps an item from
    // being merged into itself and then deleted.
    if (!block || !item || block == item || !isStartlistBlock(block)
        || startlistValue(block, 1) != startlistValue(item, 1))
        return false;
    if (isStartlistStarter(item)) {
        // addChild() takes an item that has no parent yet, so callers pass in detached items.
        block->addChild(item);
    } else {
        block->addChildren(item->takeChildren());
        delete item;
    }
    sortBlock(block);
    return true;
}

namespace {

QTreeWidgetItem* topLevelOf(QTreeWidgetItem* item)
{
    while (item && item->parent())
        item = item->parent();
    return item;
}

} // namespace

DuvuvStartlistTree::DuvuvStartlistTree(int area, QWidget* parent) : QTreeWidget(parent), m_area(area)
{
    setColumnCount(3);
    setHeaderLabels({tr("Zeit"), tr("Disziplin / Name"), QString()});
    QHeaderView* head = header();
    head->setStretchLastSection(false);
    head->setSectionResizeMode(1, QHeaderView::Stretch);
    head->setDefaultAlignment(Qt::AlignCenter);
    const QFontMetrics metrics(font());
    if (m_area == 0)
        head->setMinimumSectionSize(0); // the pool shows no times
    setColumnWidth(0, m_area == 0 ? 0 : metrics.horizontalAdvance(QStringLiteral(" 24:00 ")));
    setColumnWidth(2, metrics.horizontalAdvance(QStringLiteral(" 288,88 ")));
    setRootIsDecorated(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Emitting contentsChanged() is thereby enough to refresh the times and set m_modified;
    // methods that call updateToplevel() directly do the same without telling other listeners of
    // the signal.
    connect(this, &DuvuvStartlistTree::contentsChanged, this, &DuvuvStartlistTree::updateToplevel);
    connect(this, &QTreeWidget::itemDoubleClicked, this, &DuvuvStartlistTree::inputPauseTime);
}

DuvuvStartlistTree::~DuvuvStartlistTree() = default;

void DuvuvStartlistTree::addItem(QTreeWidgetItem* item)
{
    // The first match ends the search, so an entry joins an existing block of its key. No signal
    // is sent here, which lets addItems() refresh the times once for the whole batch.
    if (m_area == 0) {
        for (int i = 0; i < topLevelItemCount(); ++i) {
            if (mergeIntoBlock(topLevelItem(i), item))
                return;
        }
    }
    addTopLevelItem(item);
}

void DuvuvStartlistTree::addItems(const QList<QTreeWidgetItem*>& items)
{
    for (QTreeWidgetItem* item : items)
        addItem(item);
    emit contentsChanged();
}

void DuvuvStartlistTree::updateToplevel()
{
    m_modified = true;
    // The begin and the riding times as one state of the file; times it
    // would not give are shown once it is free, the ones shown stay.
    QTime t;
    QVector<double> planned(topLevelItemCount());
    const FileRead read = readSettings([&] {
        JorvProps::ReadScope scope;
        scope.preload("DuvuvRidingTime_");
        t = getBeginTime();
        for (int i = 0; i < planned.size(); ++i)
            planned[i] = startlistMinutes(topLevelItem(i));
        return true;
    });
    m_timesUnread = !read.read();
    if (m_timesUnread) {
        qDebug("DuvuvStartlistTree::updateToplevel area %d: times not read: %s", m_area, qPrintable(read.reason));
        // UniqueConnection keeps repeated failures from stacking up connections, which would run
        // timesAgain() several times for one signal. The connection stays after a success;
        // m_timesUnread then makes timesAgain() return at once.
        if (JorvDB* db = JorvProps::database())
            connect(db, &JorvDB::freeAgain, this, &DuvuvStartlistTree::timesAgain, Qt::UniqueConnection);
        return;
    }
    if (!t.isValid())
        t = QTime(9, 0);
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        // Rounds up to whole minutes except for fractions below about 0.1: 27.5 becomes 28, so a
        // block starting at 09:00 puts the next item at 09:28, while 27.05 becomes 27.
        const int minutes = int(planned.at(i) + 0.9);
        if (isStartlistBlock(item))
            item->setText(2, QString::number(minutes));
        item->setText(0, t.toString(QStringLiteral("hh:mm")));
        // QTime wraps at midnight: 23:50 plus 20 minutes is shown as 00:10.
        t = t.addSecs(minutes * 60);
    }
    emit endeChanged(m_area, t);
}

void DuvuvStartlistTree::timesAgain()
{
    if (!m_timesUnread)
        return;
    // Only the times: whether the list was changed stays as it was.
    const bool modified = m_modified;
    updateToplevel();
    m_modified = modified;
}

void DuvuvStartlistTree::inputPauseTime(QTreeWidgetItem* item)
{
    if (!item || startlistValue(item, 1) != -1)
        return;
    QInputDialog dialog(this);
    dialog.setWindowTitle(tr("Pausenzeit"));
    dialog.setLabelText(tr("Geben Sie die Pausenzeit in Minuten ein."));
    dialog.setInputMode(QInputDialog::IntInput);
    dialog.setIntRange(0, 1440);
    dialog.setIntStep(1);
    dialog.setIntValue(startlistValue(item, 2));
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    item->setData(2, Qt::UserRole, dialog.intValue());
    emit contentsChanged();
}

void DuvuvStartlistTree::insertPause()
{
    auto* item = new QTreeWidgetItem;
    item->setText(1, tr("Pause"));
    QFont bold = item->font(1);
    bold.setBold(true);
    item->setFont(1, bold);
    item->setFont(2, bold);
    item->setTextAlignment(2, Qt::AlignCenter);
    // Sheet id 0 with key -1 is what isStartlistPause() looks for; the length in column 2 gets its
    // text from updateToplevel().
    item->setData(0, Qt::UserRole, 0);
    item->setData(1, Qt::UserRole, -1);
    item->setData(2, Qt::UserRole, 20);
    setStartlistFlags(item, false);
    // In the pool a pause already there absorbs this one and deletes it, so item must not be used
    // after this call.
    addItem(item);
    emit contentsChanged();
}

void DuvuvStartlistTree::deleteStarterItem(QTreeWidgetItem* item)
{
    if (!isStartlistStarter(item))
        return;
    const QString text = tr("Wollen Sie den starter:<b> %1 </b>wirklich aus dem Wettkampf <b>entfernen?</b>")
                             .arg(isolatedNameHtml(item->text(1)));
    if (!askYesNo(tr("Starter löschen"), text, QMessageBox::Question, false, this))
        return;
    bool ok = false;
    // The receiver writes into the local ok, so it has to run before emit returns, as a direct
    // connection does. With no receiver ok stays false and the item remains in the list.
    emit deleteStarter(ok, startlistValue(item, 0));
    if (!ok)
        return;
    if (QTreeWidgetItem* block = item->parent())
        block->removeChild(item);
    else
        takeTopLevelItem(indexOfTopLevelItem(item));
    delete item;
    updateToplevel();
}

void DuvuvStartlistTree::splitBlock(QTreeWidgetItem* starter)
{
    QTreeWidgetItem* block = starter ? starter->parent() : nullptr;
    if (!block)
        return;
    const int p = block->indexOfChild(starter);
    if (p <= 0)
        return;
    // The copy takes texts, values and flags, not the children.
    auto* copy = new QTreeWidgetItem(*block);
    insertTopLevelItem(indexOfTopLevelItem(block) + 1, copy);
    // Taking index p repeatedly works because later children move up: with 5 children and p = 2
    // the loop takes index 2 three times, in order, and 0 and 1 stay.
    while (block->childCount() > p)
        copy->addChild(block->takeChild(p));
    // setExpanded() works on an item that is already in a tree, so it has to come after the
    // insertion.
    copy->setExpanded(true);
    updateToplevel();
}

bool DuvuvStartlistTree::dropItem(QTreeWidgetItem* target, QTreeWidgetItem* item, bool internal)
{
    const bool block = isStartlistBlock(item);
    const auto refuse = [item]() {
        delete item;
        return false;
    };
    if (m_area == 0) {
        // Dropping a pause on the pool removes it: the copy is deleted here, and the reported
        // acceptance makes the source take out the original.
        if (isStartlistPause(item)) {
            delete item;
            return true;
        }
        // During a move within the pool the original block is still in the list with the same key.
        // Merging the copy would put its starters into that original, which removeDragged() then
        // deletes, so the copy is inserted in front of the target's row instead.
        if (internal && block) {
            if (!target)
                addTopLevelItem(item);
            else
                insertTopLevelItem(indexOfTopLevelItem(topLevelOf(target)), item);
            return true;
        }
        for (int i = 0; i < topLevelItemCount(); ++i) {
            if (mergeIntoBlock(topLevelItem(i), item))
                return true;
        }
        if (!m_expert && !block)
            return refuse();
        addTopLevelItem(item);
        return true;
    }

    if (!target) {
        if (!m_expert && !block)
            return refuse();
        addTopLevelItem(item);
        return true;
    }
    if (!target->parent()) {
        if (mergeIntoBlock(target, item))
            return true;
        if (!m_expert && !block)
            return refuse();
        insertTopLevelItem(indexOfTopLevelItem(target), item);
        return true;
    }
    // The children of a block have to share its key, because startlistMinutes() applies the
    // block's one riding time to all of them.
    if (startlistValue(target, 1) != startlistValue(item, 1))
        return refuse();
    QTreeWidgetItem* parent = target->parent();
    // The dropped item takes the target's place and moves the target down; no sort follows, so a
    // position chosen by hand is kept.
    const int at = parent->indexOfChild(target);
    if (block) {
        parent->insertChildren(at, item->takeChildren());
        delete item;
    } else {
        parent->insertChild(at, item);
    }
    return true;
}

// The data holds row, column and a map of roles for each cell, with no mark between items. A
// column smaller than the one before shows that a new item begins: columns 0, 1, 2, 0, 1, 2 are
// two items. The caller owns the result together with its children.
QTreeWidgetItem* DuvuvStartlistTree::itemFromMimeData(const QMimeData* data)
{
    const QStringList types = mimeTypes();
    if (!data || types.isEmpty())
        return nullptr;
    QByteArray encoded = data->data(types.first());
    QDataStream stream(&encoded, QIODevice::ReadOnly);
    QTreeWidgetItem* top = nullptr;
    QTreeWidgetItem* current = nullptr;
    int previousColumn = -1;
    while (!stream.atEnd()) {
        int row = 0;
        int column = 0;
        QMap<int, QVariant> values;
        stream >> row >> column >> values;
        if (stream.status() != QDataStream::Ok || column < 0 || column > 2)
            break;
        if (!current || column < previousColumn) {
            current = new QTreeWidgetItem;
            if (top)
                top->addChild(current);
            else
                top = current;
        }
        previousColumn = column;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            current->setData(column, it.key(), it.value());
    }
    if (!top)
        return nullptr;
    // Drag data carries no flags: the kind decides them.
    setStartlistFlags(top, isStartlistBlock(top));
    for (int i = 0; i < top->childCount(); ++i)
        setStartlistFlags(top->child(i), false);
    return top;
}

bool DuvuvStartlistTree::fillContextMenu(QMenu* menu, QTreeWidgetItem* item)
{
    if (!item)
        return false;
    const bool starter = isStartlistStarter(item);
    if (m_area == 0 && !starter)
        return false;
    const QString deleteText = tr("Starter löschen");
    if (starter) {
        if (m_area != 0 && item->parent())
            new JorvAction(menu, IconProvider::getIcon(0), tr("Diszi teilen"), nullptr, nullptr, QKeySequence(),
                           SplitChoice);
        new JorvAction(menu, IconProvider::getIcon(5), deleteText, nullptr, nullptr, QKeySequence(), DeleteChoice);
    } else if (isStartlistPause(item)) {
        new JorvAction(menu, IconProvider::getIcon(5), tr("Pause entfernen"), nullptr, nullptr, QKeySequence(),
                       DeleteChoice);
    } else {
        new JorvAction(menu, tr("sortieren"), nullptr, nullptr, QKeySequence(), SortChoice);
    }
    return true;
}

void DuvuvStartlistTree::contextChoice(QTreeWidgetItem* item, int choice)
{
    if (!item)
        return;
    if (isStartlistStarter(item)) {
        if (choice == SplitChoice)
            splitBlock(item);
        else if (choice == DeleteChoice)
            deleteStarterItem(item);
    } else if (isStartlistPause(item)) {
        if (choice == DeleteChoice) {
            delete takeTopLevelItem(indexOfTopLevelItem(item));
            updateToplevel();
        }
    } else if (choice == SortChoice) {
        sortBlock(item);
    }
}

void DuvuvStartlistTree::contextMenuEvent(QContextMenuEvent* event)
{
    QTreeWidgetItem* item = itemAt(viewport()->mapFromGlobal(event->globalPos()));
    QMenu menu(this);
    if (!fillContextMenu(&menu, item))
        return;
    if (QAction* chosen = menu.exec(event->globalPos()))
        contextChoice(item, chosen->data().toInt());
}

void DuvuvStartlistTree::startDrag(Qt::DropActions supportedActions)
{
    QTreeWidgetItem* item = selectedItems().value(0);
    if (!item)
        return;
    // The dragged item goes first and its starters follow, because itemFromMimeData() makes the
    // first one the parent of the rest.
    QList<QTreeWidgetItem*> items{item};
    if (!item->parent()) {
        for (int i = 0; i < item->childCount(); ++i)
            items.append(item->child(i));
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(mimeData(items));
    // exec() returns after the drop was handled. Until removeDragged() runs, the original and the
    // copy both exist; a refused or cancelled drag ends here and leaves the original where it was.
    if (drag->exec(supportedActions, Qt::MoveAction) == Qt::IgnoreAction)
        return;
    removeDragged(item);
}

void DuvuvStartlistTree::removeDragged(QTreeWidgetItem* item)
{
    QTreeWidgetItem* block = item->parent();
    if (block)
        block->removeChild(item);
    else
        takeTopLevelItem(indexOfTopLevelItem(item));
    delete item;
    if (block) {
        if (block->childCount() == 0)
            delete takeTopLevelItem(indexOfTopLevelItem(block));
        else
            block->setExpanded(true);
    }
    // Covers moves within one list as well, which is why dropEvent() leaves the signal out for
    // them.
    emit contentsChanged();
}

void DuvuvStartlistTree::dragEnterEvent(QDragEnterEvent* event)
{
    if (!event->source()) {
        event->ignore();
        return;
    }
    event->setDropAction(event->proposedAction());
    event->accept();
    setState(QAbstractItemView::DraggingState);
}

void DuvuvStartlistTree::dropEvent(QDropEvent* event)
{
    QTreeWidgetItem* item = itemFromMimeData(event->mimeData());
    if (!item) {
        event->ignore();
        return;
    }
    QTreeWidgetItem* target = itemAt(event->pos());
    const bool internal = event->source() == this;
    const bool accepted = dropItem(target, item, internal);
    // The base class handler is not called, so the auto scroll and the dragging state are ended
    // here, for refused drops too.
    stopAutoScroll();
    setState(QAbstractItemView::NoState);
    viewport()->update();
    if (!accepted) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    if (!internal)
        emit contentsChanged();
}
