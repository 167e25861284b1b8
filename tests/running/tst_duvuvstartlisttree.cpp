// The lists of the start-list builder on their own: merging and sorting of
// blocks, the drop rules of the pool and of an area list, the drag data
// read back, splitting a block, the context menus, pauses and their times.
#include "core/jorvdb.h"
#include "core/jorvprops.h"
#include "running/duvuvsettings.h"
#include "running/duvuvstartlisttree.h"
#include "testsupport.h"

#include <QInputDialog>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>
#include "testmain.h"

namespace tst_duvuvstartlisttree {

namespace {

// Both keys reach the lists only as user data in column 1, and shape() prints them as K47 and K46.
// Key 71, used in some rows below, belongs to neither block.
const int keyA = 47; // 1er Kunst, women, age class 7
const int keyB = 46; // age class 6

// The three numbers go into Qt::UserRole of columns 0, 1 and 2, apart from the visible text:
// starter id (0 for blocks and pauses), key (-1 for a pause), then points of a starter or minutes
// of a pause. The item comes back without a parent, so it belongs to the caller until a block or a
// tree takes it.
QTreeWidgetItem* makeItem(int col0, int key, int col2, const QString& text, bool dropTarget)
{
    auto* item = new QTreeWidgetItem;
    item->setText(1, text);
    item->setData(0, Qt::UserRole, col0);
    item->setData(1, Qt::UserRole, key);
    item->setData(2, Qt::UserRole, col2);
    setStartlistFlags(item, dropTarget);
    return item;
}

// The visible name is "S" plus the id, which the deletion prompt test expects to find in the
// question text. A starter is made without the drop flag.
QTreeWidgetItem* starter(int id, int key, int points = 100)
{
    return makeItem(id, key, points, QStringLiteral("S%1").arg(id), false);
}

// A block titled by its key with starters of these ids (points 100 each
// unless given).
QTreeWidgetItem* block(int key, const QList<int>& ids, const QList<int>& points = {})
{
    QTreeWidgetItem* item = makeItem(0, key, 0, QStringLiteral("K%1").arg(key), true);
    // Points are matched by position, and QList::value falls back to 100 past the end, so the
    // points list may be shorter than the ids.
    for (int i = 0; i < ids.size(); ++i)
        item->addChild(starter(ids.at(i), key, points.value(i, 100)));
    return item;
}

// The minutes sit in the same column as a starter's points. This pause accepts drops, unlike one
// made by insertPause, whose drop flag timesAndPauseLength expects to be off.
QTreeWidgetItem* pauseItem(int minutes)
{
    return makeItem(0, -1, minutes, QStringLiteral("Pause"), true);
}

// The list as text: blocks "K<key>[ids]", pauses "P<minutes>", lone
// starters "S<id>".
QString shape(const QTreeWidget* tree)
{
    // The tests compare whole lists through this text, so order and nesting are checked at once: a
    // block of starters 1 and 2, a 5 minute pause and a lone starter 7 give "K47[1,2] P5 S7". An
    // empty list gives an empty string.
    QStringList tops;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = tree->topLevelItem(i);
        if (isStartlistPause(item)) {
            tops << QStringLiteral("P%1").arg(startlistValue(item, 2));
        } else if (isStartlistStarter(item)) {
            tops << QStringLiteral("S%1").arg(startlistValue(item, 0));
        } else {
            // Whatever is neither pause nor starter counts as a block, and one without children
            // still prints, as "K47[]".
            QStringList ids;
            for (int k = 0; k < item->childCount(); ++k)
                ids << QString::number(startlistValue(item->child(k), 0));
            tops << QStringLiteral("K%1[%2]").arg(startlistValue(item, 1)).arg(ids.join(QLatin1Char(',')));
        }
    }
    return tops.join(QLatin1Char(' '));
}

// Exposes the widget's standard drag data and its drop handler (a drop
// event sent from outside a running drag never reaches the handler).
class DragTree : public DuvuvStartlistTree
{
public:
    using DuvuvStartlistTree::DuvuvStartlistTree;
    // mimeData and dropEvent are protected in Qt's tree widget, so only a subclass can reach them.
    // The returned object belongs to the caller, which is why the tests keep it in a
    // QScopedPointer.
    QMimeData* dragData(const QList<QTreeWidgetItem*>& items) const { return mimeData(items); }
    void drop(QDropEvent* event) { dropEvent(event); }
};

} // namespace

// Qt Test runs init and cleanup around each test function and each data row, so no row sees the
// database or the prompts of the one before. Q_OBJECT in a source file needs the .moc include at
// the end.
class TestDuvuvStartlistTree : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void mergeAndSort();
    void poolGathersOneBlockPerKey();
    void dropRules_data();
    void dropRules();
    void dropEventMergesIntoBlockHeader();
    void dragDataReadBack();
    void removingDraggedStarters();
    void splitBlock_data();
    void splitBlock();
    void contextMenus_data();
    void contextMenus();
    void deleteStarterAsksTheWindow();
    void timesAndPauseLength();

private:
    JorvDB* db = nullptr;
    // Stands in for the user: answers and dialog handlers are queued before the call that opens
    // the prompt, and what was shown is recorded for checking afterwards.
    PromptRecorder* prompts = nullptr;
};

void TestDuvuvStartlistTree::init()
{
    db = new JorvDB;
    // A failed QVERIFY leaves init at once, so JorvProps is then given no database and prompts
    // stays null.
    QVERIFY(db->open(tempFilePath(QStringLiteral("props.ldb")), false));
    JorvProps::setDB(db);
    prompts = new PromptRecorder;
}

void TestDuvuvStartlistTree::cleanup()
{
    delete prompts;
    prompts = nullptr;
    // JorvProps has to let go of the database before it is deleted, or it would hold a dangling
    // pointer between tests.
    JorvProps::setDB(nullptr);
    delete db;
    db = nullptr;
}

void TestDuvuvStartlistTree::mergeAndSort()
{
    // By the end the block holds 9 and 2 with 300 points, 4 with 100 and 7 with 50. Ascending
    // points give 7, 4, and then the tie at 300 goes to the lower id, so 2 stands before 9.
    QTreeWidgetItem* target = block(keyA, {9, 4}, {300, 100});
    // A starter joins and the block is ordered by points, then sheet id.
    QVERIFY(mergeIntoBlock(target, starter(2, keyA, 300)));
    // A block hands over its starters.
    QVERIFY(mergeIntoBlock(target, block(keyA, {7}, {50})));
    QTreeWidget tree;
    // The tree is needed only because shape() reads top-level items. It also takes ownership of
    // the block and frees it.
    tree.addTopLevelItem(target);
    QCOMPARE(shape(&tree), QStringLiteral("K47[7,4,2,9]"));

    // Other keys, starters as targets and pauses onto blocks are refused.
    QScopedPointer<QTreeWidgetItem> other(starter(5, keyB));
    // A refused item stays with the caller, so the scoped pointers free these three.
    QVERIFY(!mergeIntoBlock(target, other.data()));
    QScopedPointer<QTreeWidgetItem> same(starter(6, keyA));
    QVERIFY(!mergeIntoBlock(target->child(0), same.data()));
    QScopedPointer<QTreeWidgetItem> pause(pauseItem(10));
    QVERIFY(!mergeIntoBlock(target, pause.data()));
    // Four children as before: a refusal must not leave part of an item behind.
    QCOMPARE(target->childCount(), 4);
}

void TestDuvuvStartlistTree::poolGathersOneBlockPerKey()
{
    DuvuvStartlistTree pool(0, nullptr);
    QSignalSpy changed(&pool, &DuvuvStartlistTree::contentsChanged);
    // The batch mixes an empty block, lone starters and a filled block of key A. All end up in one
    // K47 block: 8 with 50 points first, then 1 and 3, tied at 200 and ordered by id. The whole
    // batch signals one change, not one per item.
    pool.addItems({block(keyA, {}), starter(3, keyA, 200), block(keyB, {5}), starter(1, keyA, 200),
                   block(keyA, {8}, {50})});
    QCOMPARE(shape(&pool), QStringLiteral("K47[8,1,3] K46[5]"));
    QCOMPARE(changed.count(), 1);

    // An area list keeps every item as its own top-level item.
    DuvuvStartlistTree area(1, nullptr);
    area.addItem(block(keyA, {1}));
    area.addItem(block(keyA, {2}));
    QCOMPARE(shape(&area), QStringLiteral("K47[1] K47[2]"));
}

void TestDuvuvStartlistTree::dropRules_data()
{
    QTest::addColumn<int>("area");
    QTest::addColumn<bool>("expert");
    // The other codes are "KA", a block with starter 3 at 50 points, and "KC" and "SC", a block
    // and a lone starter 7 of key 71, which neither list contains. "S3" has 200 points, "KB" holds
    // starter 6.
    QTest::addColumn<QString>("dropped"); // "S<id>" starter of key A, "KB" block of key B, "P" pause
    QTest::addColumn<int>("target");      // -1 none, else top-level row, 10 + k: child k of row 0
    // True for a drag within the same list. In the pool this decides whether a block is placed as
    // its own item, to reorder the list, or merged into the block of its key.
    QTest::addColumn<bool>("internal");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("after");

    // The lists: pool "K47[1,2] K46[5]", area "K47[1,2] P10 K46[5]".
    QTest::newRow("pool: pause disappears") << 0 << false << "P" << -1 << false << true << "K47[1,2] K46[5]";
    // The test drops a fresh block rather than one already listed, so a second K47 appears. That
    // shows that an internal move does not merge.
    QTest::newRow("pool: own block to the end") << 0 << false << "KA" << -1 << true << true
                                                << "K47[1,2] K46[5] K47[3]";
    // Target 11 is starter 2 inside the first block. The dropped block goes in front of that whole
    // block, not between its starters.
    QTest::newRow("pool: own block before target's block")
        << 0 << false << "KB" << 11 << true << true << "K46[6] K47[1,2] K46[5]";
    // The target is the K46 block, yet the starter lands in K47: the pool goes by key, not by
    // where the item was dropped. With 200 points it sorts behind 1 and 2.
    QTest::newRow("pool: starter joins its block") << 0 << false << "S3" << 1 << false << true
                                                   << "K47[1,2,3] K46[5]";
    // Here too the target, K47, is ignored and the key decides. Starters 5 and 6 both have 100
    // points, so the id orders them.
    QTest::newRow("pool: block from elsewhere merges") << 0 << false << "KB" << 0 << false << true
                                                       << "K47[1,2] K46[5,6]";
    QTest::newRow("pool: unknown key as block") << 0 << false << "KC" << -1 << false << true
                                                << "K47[1,2] K46[5] K71[7]";
    // Key 71 has no block in the pool for the starter to join. Only expert mode, in the next row,
    // lets it stand alone.
    QTest::newRow("pool: lone starter refused") << 0 << false << "SC" << -1 << false << false << "K47[1,2] K46[5]";
    QTest::newRow("pool: lone starter in expert mode") << 0 << true << "SC" << -1 << false << true
                                                       << "K47[1,2] K46[5] S7";
    QTest::newRow("area: starter on empty space refused") << 1 << false << "S3" << -1 << false << false
                                                          << "K47[1,2] P10 K46[5]";
    QTest::newRow("area: starter on empty space, expert") << 1 << true << "S3" << -1 << false << true
                                                          << "K47[1,2] P10 K46[5] S3";
    // Unlike the pool, an area list may hold several blocks of one key, so the existing K46 is not
    // extended.
    QTest::newRow("area: block on empty space") << 1 << false << "KB" << -1 << false << true
                                                << "K47[1,2] P10 K46[5] K46[6]";
    QTest::newRow("area: starter on its block's header") << 1 << false << "S3" << 0 << false << true
                                                         << "K47[1,2,3] P10 K46[5]";
    // Row 2 is the K46 block, because the pause takes row 1. Expert mode turns this refusal into
    // an insertion in front of the block.
    QTest::newRow("area: starter on another block refused") << 1 << false << "S3" << 2 << false << false
                                                            << "K47[1,2] P10 K46[5]";
    QTest::newRow("area: starter before another block, expert") << 1 << true << "S3" << 2 << false << true
                                                                << "K47[1,2] P10 S3 K46[5]";
    // Target 1 is the pause, so the block lands between K47 and P10.
    QTest::newRow("area: block before another block") << 1 << false << "KB" << 1 << false << true
                                                      << "K47[1,2] K46[6] P10 K46[5]";
    // The dropped pause lasts 30 minutes, so an unchanged P10 shows that it is neither added nor
    // put in place of the old one, although the drop counts as accepted.
    QTest::newRow("area: pause onto a pause") << 1 << false << "P" << 1 << false << true << "K47[1,2] P10 K46[5]";
    // Dropping on a starter fixes the position by hand: starter 3 stays in front of 2 despite its
    // 200 points against 100. A drop on the block's header sorts instead, as in the header row
    // above.
    QTest::newRow("area: starter before a starter of its key") << 1 << false << "S3" << 11 << false << true
                                                               << "K47[1,3,2] P10 K46[5]";
    QTest::newRow("area: block's starters before a starter") << 1 << false << "KA" << 10 << false << true
                                                             << "K47[3,1,2] P10 K46[5]";
    QTest::newRow("area: other key on a starter refused") << 1 << false << "KB" << 10 << false << false
                                                          << "K47[1,2] P10 K46[5]";
}

void TestDuvuvStartlistTree::dropRules()
{
    QFETCH(int, area);
    QFETCH(bool, expert);
    QFETCH(QString, dropped);
    QFETCH(int, target);
    QFETCH(bool, internal);
    QFETCH(bool, accepted);
    QFETCH(QString, after);

    DuvuvStartlistTree tree(area, nullptr);
    tree.m_expert = expert;
    // The starting rows are put in directly, not through addItem or dropItem, so they stand
    // exactly as listed. The pool gets no pause, which moves K46 up to row 1.
    tree.addTopLevelItem(block(keyA, {1, 2}));
    if (area != 0)
        tree.addTopLevelItem(pauseItem(10));
    tree.addTopLevelItem(block(keyB, {5}));

    QTreeWidgetItem* item = nullptr;
    if (dropped == QLatin1String("S3"))
        item = starter(3, keyA, 200);
    else if (dropped == QLatin1String("SC"))
        item = starter(7, 71);
    else if (dropped == QLatin1String("KA"))
        item = block(keyA, {3}, {50});
    else if (dropped == QLatin1String("KB"))
        item = block(keyB, {6});
    else if (dropped == QLatin1String("KC"))
        item = block(71, {7});
    else
        item = pauseItem(30);
    QTreeWidgetItem* onto = nullptr;
    if (target >= 10)
        onto = tree.topLevelItem(0)->child(target - 10);
    else if (target >= 0)
        onto = tree.topLevelItem(target);

    // The drop happens while this comparison is evaluated, so the list must be read after it.
    QCOMPARE(tree.dropItem(onto, item, internal), accepted);
    QCOMPARE(shape(&tree), after);
}

void TestDuvuvStartlistTree::dropEventMergesIntoBlockHeader()
{
    DragTree source(0, nullptr);
    source.addTopLevelItem(block(keyA, {3}, {50}));
    // The data describes starter 3 alone, without its block, and serves both drops below. Each
    // drop has to decode its own item from it.
    QScopedPointer<QMimeData> data(source.dragData({source.topLevelItem(0)->child(0)}));

    DragTree area(1, nullptr);
    area.addTopLevelItem(block(keyB, {5}));
    area.addTopLevelItem(block(keyA, {1, 2}));
    area.resize(400, 300);
    area.show();
    // The handler has to find the item under the drop position, so the list needs a real size and
    // layout before visualItemRect gives usable points.
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QSignalSpy changed(&area, &DuvuvStartlistTree::contentsChanged);

    const QPoint header = area.visualItemRect(area.topLevelItem(1)).center();
    QDropEvent drop(header, Qt::MoveAction, data.data(), Qt::LeftButton, Qt::NoModifier);
    area.drop(&drop);
    QVERIFY(drop.isAccepted());
    // Starter 3 has 50 points and therefore moves ahead of 1 and 2, which shows that the merge
    // also sorted the block.
    QCOMPARE(shape(&area), QStringLiteral("K46[5] K47[3,1,2]"));
    QCOMPARE(changed.count(), 1);

    // A refused drop (a starter on another key's block) changes nothing.
    const QPoint other = area.visualItemRect(area.topLevelItem(0)).center();
    QDropEvent refused(other, Qt::MoveAction, data.data(), Qt::LeftButton, Qt::NoModifier);
    area.drop(&refused);
    QVERIFY(!refused.isAccepted());
    QCOMPARE(shape(&area), QStringLiteral("K46[5] K47[3,1,2]"));
}

void TestDuvuvStartlistTree::dragDataReadBack()
{
    DragTree tree(1, nullptr);
    QTreeWidgetItem* original = block(keyA, {4, 9}, {100, 250});
    // Text and user data of a column are independent: column 2 now shows "12" while its value
    // remains 0. Both have to survive the drag.
    original->setText(2, QStringLiteral("12"));
    original->child(1)->setToolTip(1, QStringLiteral("Club\nDisziplin"));
    tree.addTopLevelItem(original);

    // The block and its own starters are dragged together. The decoder must nest the starters
    // under the block once, giving two children and not further items.
    QList<QTreeWidgetItem*> dragged{original, original->child(0), original->child(1)};
    QScopedPointer<QMimeData> data(tree.dragData(dragged));
    // Decoding builds a new item owned by the caller; the original stays in the tree.
    QScopedPointer<QTreeWidgetItem> decoded(tree.itemFromMimeData(data.data()));
    QVERIFY(decoded);
    QCOMPARE(decoded->childCount(), 2);
    for (int column = 0; column < 3; ++column) {
        QCOMPARE(decoded->text(column), original->text(column));
        QCOMPARE(startlistValue(decoded.data(), column), startlistValue(original, column));
        QCOMPARE(startlistValue(decoded->child(1), column), startlistValue(original->child(1), column));
    }
    QCOMPARE(decoded->child(1)->toolTip(1), QStringLiteral("Club\nDisziplin"));
    QVERIFY(decoded->flags() & Qt::ItemIsDropEnabled);
    QVERIFY(!(decoded->child(0)->flags() & Qt::ItemIsDropEnabled));

    // A lone starter decodes as one item; empty data as none.
    QScopedPointer<QMimeData> single(tree.dragData({original->child(0)}));
    QScopedPointer<QTreeWidgetItem> one(tree.itemFromMimeData(single.data()));
    QVERIFY(one);
    QCOMPARE(one->childCount(), 0);
    QCOMPARE(startlistValue(one.data(), 0), 4);
    QMimeData empty;
    QVERIFY(!tree.itemFromMimeData(&empty));
}

void TestDuvuvStartlistTree::removingDraggedStarters()
{
    DuvuvStartlistTree tree(1, nullptr);
    tree.addTopLevelItem(block(keyA, {1, 2}));
    tree.addTopLevelItem(pauseItem(5));
    // The spy starts after the list is filled, so the count of 3 at the end covers just the three
    // removals.
    QSignalSpy changed(&tree, &DuvuvStartlistTree::contentsChanged);

    // After this removal starter 2 becomes child 0, so the same expression below names a different
    // starter.
    tree.removeDragged(tree.topLevelItem(0)->child(0));
    QCOMPARE(shape(&tree), QStringLiteral("K47[2] P5"));
    // The last starter of a block takes the block with it.
    tree.removeDragged(tree.topLevelItem(0)->child(0));
    QCOMPARE(shape(&tree), QStringLiteral("P5"));
    tree.removeDragged(tree.topLevelItem(0));
    QCOMPARE(shape(&tree), QString());
    QCOMPARE(changed.count(), 3);
}

void TestDuvuvStartlistTree::splitBlock_data()
{
    // The starter at this index opens the new block and takes those behind it along. At index 0
    // nothing would remain in front, so the list stays as it is.
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("after");
    QTest::newRow("first starter") << 0 << "K47[1,2,3,4,5] K46[6]";
    QTest::newRow("third of five") << 2 << "K47[1,2] K47[3,4,5] K46[6]";
    QTest::newRow("last") << 4 << "K47[1,2,3,4] K47[5] K46[6]";
}

void TestDuvuvStartlistTree::splitBlock()
{
    QFETCH(int, position);
    QFETCH(QString, after);
    DuvuvStartlistTree tree(1, nullptr);
    tree.addTopLevelItem(block(keyA, {1, 2, 3, 4, 5}));
    tree.addTopLevelItem(block(keyB, {6}));
    tree.splitBlock(tree.topLevelItem(0)->child(position));
    QCOMPARE(shape(&tree), after);
    // Three rows exist only if a split took place. The new block then stands directly behind the
    // old one, carries the same title and is open. Qt keeps the open state in the view, so it can
    // be set only once the item is in the tree.
    if (tree.topLevelItemCount() == 3) {
        QCOMPARE(tree.topLevelItem(1)->text(1), tree.topLevelItem(0)->text(1));
        QVERIFY(tree.topLevelItem(1)->isExpanded());
    }
}

void TestDuvuvStartlistTree::contextMenus_data()
{
    QTest::addColumn<int>("area");
    QTest::addColumn<int>("row"); // -1 none, 0 block, 1 pause (areas), 2 lone starter (areas), 10 child of block
    QTest::addColumn<QStringList>("entries");
    // A number for contextChoice, not a position in the menu: 0 splits, 1 removes a pause, 2
    // sorts. Sorting is the only entry of its menu and still has number 2. With -1 nothing is
    // chosen and the "after" column is not read.
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("after");

    const QString start = QStringLiteral("K47[1,2] P5 S7");
    QTest::newRow("pool: nothing") << 0 << -1 << QStringList() << -1 << QString();
    QTest::newRow("pool: block") << 0 << 0 << QStringList() << -1 << QString();
    QTest::newRow("pool: starter") << 0 << 10 << QStringList{"Starter löschen"} << -1 << QString();
    QTest::newRow("area: nothing") << 1 << -1 << QStringList() << -1 << start;
    QTest::newRow("area: pause removed") << 1 << 1 << QStringList{"Pause entfernen"} << 1 << "K47[1,2] S7";
    QTest::newRow("area: block sorted") << 1 << 0 << QStringList{"sortieren"} << 2 << "K47[2,1] P5 S7";
    // Row 11 is starter 2, the second child, so the split leaves one starter in each block.
    QTest::newRow("area: starter in block split")
        << 1 << 11 << QStringList{"Diszi teilen", "Starter löschen"} << 0 << "K47[1] K47[2] P5 S7";
    QTest::newRow("area: lone starter") << 1 << 2 << QStringList{"Starter löschen"} << -1 << start;
}

void TestDuvuvStartlistTree::contextMenus()
{
    QFETCH(int, area);
    QFETCH(int, row);
    QFETCH(QStringList, entries);
    QFETCH(int, choice);
    QFETCH(QString, after);

    DuvuvStartlistTree tree(area, nullptr);
    // Points out of order, so that sorting shows.
    tree.addTopLevelItem(block(keyA, {1, 2}, {300, 100}));
    if (area != 0) {
        tree.addTopLevelItem(pauseItem(5));
        tree.addTopLevelItem(starter(7, keyB));
    }
    QTreeWidgetItem* item = row < 0 ? nullptr
                            : row >= 10 ? tree.topLevelItem(0)->child(row - 10)
                                        : tree.topLevelItem(row);
    QMenu menu;
    // The return value tells whether there is anything to show; an empty menu must give false. The
    // texts are compared in order as well.
    QCOMPARE(tree.fillContextMenu(&menu, item), !entries.isEmpty());
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts << action->text();
    QCOMPARE(texts, entries);
    if (choice >= 0) {
        tree.contextChoice(item, choice);
        QCOMPARE(shape(&tree), after);
    }
}

void TestDuvuvStartlistTree::deleteStarterAsksTheWindow()
{
    DuvuvStartlistTree tree(1, nullptr);
    tree.addTopLevelItem(block(keyA, {1, 2}));
    tree.addTopLevelItem(starter(7, keyB));
    QList<int> asked;
    bool answer = false;
    // The signal hands over its result by reference. The slot runs directly, within the emit, so
    // the list can read ok as soon as the signal returns. Because answer is captured by reference,
    // the test can change the window's reply later.
    connect(&tree, &DuvuvStartlistTree::deleteStarter, this, [&](bool& ok, int WbID) {
        asked << WbID;
        ok = answer;
    });

    // No: nothing asked, nothing removed.
    prompts->queueAnswer(QMessageBox::No);
    tree.deleteStarterItem(tree.topLevelItem(0)->child(0));
    QCOMPARE(prompts->prompts.size(), 1);
    QCOMPARE(prompts->prompts.at(0).title, QStringLiteral("Starter löschen"));
    // The name is wrapped in the Unicode isolate characters U+2068 and U+2069, so a comparison
    // without them would fail.
    QCOMPARE(prompts->prompts.at(0).text,
             QStringLiteral("Wollen Sie den starter:<b> \u2068S1\u2069 </b>wirklich aus dem Wettkampf <b>entfernen?</b>"));
    QVERIFY(asked.isEmpty());

    // Refused by the window: the list stays.
    prompts->queueAnswer(QMessageBox::Yes);
    // Two consents are needed: the user's Yes and ok set to true by the connected window. Here the
    // second is missing, although the signal was sent with id 1.
    tree.deleteStarterItem(tree.topLevelItem(0)->child(0));
    QCOMPARE(asked, QList<int>{1});
    QCOMPARE(shape(&tree), QStringLiteral("K47[1,2] S7"));

    // Deleted: the starters go, an emptied block stays with 0 minutes.
    answer = true;
    prompts->queueAnswer(QMessageBox::Yes);
    prompts->queueAnswer(QMessageBox::Yes);
    prompts->queueAnswer(QMessageBox::Yes);
    // The lone starter 7 goes first, then child 0 twice, which is starter 1 and then 2. With the
    // earlier refused request this makes the sequence 1, 7, 1, 2.
    tree.deleteStarterItem(tree.topLevelItem(1));
    tree.deleteStarterItem(tree.topLevelItem(0)->child(0));
    tree.deleteStarterItem(tree.topLevelItem(0)->child(0));
    QCOMPARE(asked, (QList<int>{1, 7, 1, 2}));
    // This differs from removeDragged, where taking the last starter away removes the block too.
    QCOMPARE(shape(&tree), QStringLiteral("K47[]"));
    QCOMPARE(tree.topLevelItem(0)->text(2), QStringLiteral("0"));
}

void TestDuvuvStartlistTree::timesAndPauseLength()
{
    setBeginTime(QTime(8, 30));
    setRidingTime(keyA, 6.5);
    DuvuvStartlistTree tree(2, nullptr);
    QList<QPair<int, QTime>> ends;
    // The signal passes the time by reference, so the slot stores a copy. The number with it is
    // the area given to the constructor, here 2.
    connect(&tree, &DuvuvStartlistTree::endeChanged, this,
            [&](int area, QTime& time) { ends.append(qMakePair(area, time)); });
    tree.addTopLevelItem(block(keyA, {1, 2, 3}));
    tree.insertPause();
    tree.addTopLevelItem(block(keyB, {4}));
    QVERIFY(tree.m_modified);
    QCOMPARE(tree.topLevelItem(1)->text(1), QStringLiteral("Pause"));
    QVERIFY(!(tree.topLevelItem(1)->flags() & Qt::ItemIsDropEnabled));

    // 3 x 6.5 = 19.5 minutes make 20; the new pause lasts 20.
    QCOMPARE(tree.topLevelItem(0)->text(0), QStringLiteral("08:30"));
    QCOMPARE(tree.topLevelItem(0)->text(2), QStringLiteral("20"));
    QCOMPARE(tree.topLevelItem(1)->text(0), QStringLiteral("08:50"));
    QCOMPARE(tree.topLevelItem(1)->text(2), QStringLiteral("20"));

    // A pause of 0 minutes gives the next item the same start time.
    prompts->queueDialog([](QDialog& dialog) {
        // The handler rejects a dialog with another title, start value or maximum. The pause would
        // then keep its 20 minutes and the check for 0 below would fail.
        auto& input = static_cast<QInputDialog&>(dialog);
        if (input.windowTitle() != QLatin1String("Pausenzeit") || input.intValue() != 20
            || input.intMaximum() != 1440)
            return int(QDialog::Rejected);
        input.setIntValue(0);
        return int(QDialog::Accepted);
    });
    tree.inputPauseTime(tree.topLevelItem(1));
    QCOMPARE(startlistValue(tree.topLevelItem(1), 2), 0);
    QCOMPARE(tree.topLevelItem(2)->text(0), QStringLiteral("08:50"));
    // The last block now starts at 08:50, and its single starter takes 6 minutes, so the area ends
    // at 08:56. No riding time was set for key B in this test.
    QCOMPARE(ends.last(), qMakePair(2, QTime(8, 56)));

    // Cancel keeps the length; other items ask nothing.
    prompts->queueDialog(QDialog::Rejected);
    tree.inputPauseTime(tree.topLevelItem(1));
    QCOMPARE(startlistValue(tree.topLevelItem(1), 2), 0);
    // The count of 2 covers the accepted and the cancelled dialog, so this call on a block opened
    // none.
    tree.inputPauseTime(tree.topLevelItem(0));
    QCOMPARE(prompts->dialogs.size(), 2);
}

JORV_TEST_MAIN(TestDuvuvStartlistTree)

} // namespace tst_duvuvstartlisttree
#include "tst_duvuvstartlisttree.moc"
