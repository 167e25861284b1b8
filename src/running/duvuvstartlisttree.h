// One list of the start-list builder: the pool of entries not yet assigned
// (area 0) or the running order of one competition area (1..3).
//
// A list holds three kinds of top-level item: blocks, whose children are the
// starters of one block key; pauses; and, in expert mode only, lone
// starters. Every item keeps one int under Qt::UserRole in each column:
//   block:   0, key, 0
//   pause:   0, -1, length in minutes
//   starter: score-sheet id, key, declared points (hundredths)
// The key is the entry's combined discipline id, or -10 minus its club
// number when the lists are built by club; -1 marks a pause.
//
// Items move by drag and drop between the lists of one window; dropItem()
// decides where a dropped item lands (or refuses it). The context menu
// splits, sorts and deletes; deleting a starter asks the window through the
// synchronous signal deleteStarter(ok, WbID), which deletes the entry from
// the database at once. Every question and the pause-length dialog go
// through askUser() and runDialog(). GUI thread only.
#pragma once

#include <QList>
#include <QTime>
#include <QTreeWidget>

class QMenu;
class QMimeData;

// The int of the item's column under Qt::UserRole.
int startlistValue(const QTreeWidgetItem* item, int column);
inline bool isStartlistStarter(const QTreeWidgetItem* item)
{
    return startlistValue(item, 0) > 0;
}
inline bool isStartlistPause(const QTreeWidgetItem* item)
{
    return startlistValue(item, 0) == 0 && startlistValue(item, 1) == -1;
}
// Blocks and pauses answer true; pauses also count as blocks when items are
// dropped.
inline bool isStartlistBlock(const QTreeWidgetItem* item)
{
    return startlistValue(item, 0) == 0;
}
// Drag flags of the kinds: blocks (and pauses read from a stored list)
// also accept drops.
void setStartlistFlags(QTreeWidgetItem* item, bool acceptsDrops);
// Planned minutes of a top-level item before rounding: a pause's length,
// else the riding time of its key times its starters (one for a lone
// starter, the children of a block). It reads the riding time: ask inside
// a read of the file (JorvDB::read()).
double startlistMinutes(const QTreeWidgetItem* item);

// Puts item into block when block is a block or pause of the same key: a
// starter becomes the last child, a block or pause hands over its children
// and is deleted. The block is then sorted. False (item untouched) when the
// keys differ or block is no block.
bool mergeIntoBlock(QTreeWidgetItem* block, QTreeWidgetItem* item);
// Orders a block's children by declared points, equal points by sheet id.
void sortBlock(QTreeWidgetItem* block);

class DuvuvStartlistTree : public QTreeWidget
{
    Q_OBJECT
public:
    // Context-menu choices.
    enum MenuChoice { SplitChoice = 0, DeleteChoice = 1, SortChoice = 2 };

    DuvuvStartlistTree(int area, QWidget* parent);
    ~DuvuvStartlistTree() override;

    // The pool joins item to the first top-level item that merges it, else
    // appends it; an area list always appends.
    void addItem(QTreeWidgetItem* item);
    void addItems(const QList<QTreeWidgetItem*>& items);

    // Appends a new pause of 20 minutes.
    void insertPause();
    // Asks, then deletes the entry of the starter item from the database
    // (deleteStarter) and, when that succeeded, from the list.
    void deleteStarterItem(QTreeWidgetItem* item);
    // Moves the starter and the ones after it into a new block of the same
    // key right after their block; nothing for the first starter.
    void splitBlock(QTreeWidgetItem* starter);
    // Places item (from a drop) relative to target (null: empty space); the
    // list takes the item in any case and deletes it when it is refused or
    // not needed. internal: the drag started in this list.
    bool dropItem(QTreeWidgetItem* target, QTreeWidgetItem* item, bool internal);
    // The dragged items decoded from the list widgets' drag data: the first
    // item with the others as its children; null when nothing decodes.
    QTreeWidgetItem* itemFromMimeData(const QMimeData* data);
    // Fills menu with the context menu of item (null: empty space); false
    // when the item has none.
    bool fillContextMenu(QMenu* menu, QTreeWidgetItem* item);
    // Carries out a choice of the context menu on item.
    void contextChoice(QTreeWidgetItem* item, int choice);

    int m_area;
    bool m_expert = false;
    bool m_modified = false;

signals:
    void contentsChanged();
    void endeChanged(int area, QTime& zeit);
    // Asked before an entry is deleted; the receiver deletes it and sets ok.
    void deleteStarter(bool& ok, int WbID);

public slots:
    // Start times of the top-level items, durations of blocks and pauses,
    // the end time; marks the list modified. The begin and the riding times
    // are read as one state of the file; times it would not give leave the
    // shown ones and are shown once it is free (JorvDB::freeAgain).
    void updateToplevel();
    // Asks for the length of a pause (other items are left alone).
    void inputPauseTime(QTreeWidgetItem* item);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

public:
    // Takes the dragged item out after its drop was accepted; a block left
    // without starters goes with it.
    void removeDragged(QTreeWidgetItem* item);

private:
    // The file is free again: the times it would not give.
    void timesAgain();
    bool m_timesUnread = false;
};
