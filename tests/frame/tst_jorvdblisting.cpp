/*
 * Checks how a tree-based list widget counts, selects, searches, opens, duplicates and deletes its
 * entries, and how it refills itself. Most checks run on a small subclass with five fixed rows,
 * which writes down the ids it is asked to open or delete instead of acting on them. Helpers tick
 * rows, set the current row and feed keys to a popup menu, and the tests then compare the recorded
 * ids, the label texts and the recorded questions. Each test builds its own list, so no ticks or
 * current row carry over. The last test instead puts three real lists on a database file that a
 * second holder keeps locked.
 */
#include "frame/acsheetlisting.h"
#include "frame/jorvdblisting.h"
#include "frame/sportlerlisting.h"
#include "frame/vereinlisting.h"
#include "listbed.h"
#include "lockholder.h"
#include "testsupport.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include "testmain.h"

namespace tst_jorvdblisting {

namespace {

// The id ends up in the item's user data. The texts are UTF-8 bytes, so they must be read with
// QString::fromUtf8, or "Zürich" would not match a search for it.
struct Row
{
    int id;
    const char* name;
    const char* place;
};

// Sorted by name, as the list shows them.
const Row rows[] = {
    { 1, "Anna Huber", "Bern" },
    { 2, "Bruno Keller", "Basel" },
    { 3, "Clara Meier", "Zürich" },
    { 4, "David Roth", "Bern" },
    { 5, "Eva Sutter", "Chur" },
};

// A list of five persons; with withChild, Anna has a child row (id 11).
class PersonList : public JorvDBListing
{
public:
    // The title and the child switch are set before the body runs, because fill() reads withChild.
    // The base constructor cannot reach an override in this class, so the first fill has to be
    // started here; that is why a new list already has fills at 1.
    explicit PersonList(const QString& name = QStringLiteral("Personen"), bool withChild = false)
        : JorvDBListing(nullptr, nullptr), name(name), withChild(withChild)
    {
        PersonList::fill();
    }

    // An empty name is allowed: the count label then falls back to the word "Zeilen".
    QString title() override { return name; }

    // Rebuilds the whole tree. The base class fill() comes last, when the rows are in place and
    // sorted. Clearing the tree deletes its items, so an item pointer taken before a refill must
    // not be used after it.
    void fill() override
    {
        ++fills;
        tree->clear();
        tree->setHeaderLabels({ QStringLiteral("Name"), QStringLiteral("Ort") });
        for (const Row& row : rows) {
            auto* item = new QTreeWidgetItem(tree, QTreeWidgetItem::UserType);
            item->setText(0, QString::fromUtf8(row.name));
            item->setText(1, QString::fromUtf8(row.place));
            // Column 0 carries the id under Qt::UserRole; itemOf() compares the same value, and
            // one test overwrites it to get a negative id.
            item->setData(0, Qt::UserRole, row.id);
            // Setting a state, even Unchecked, is what gives the row a check box. Without this
            // call the check state role stays invalid and the row counts as not tickable.
            item->setCheckState(0, Qt::Unchecked);
            // Only Anna gets a child. Its id 11 differs from the top-level ids 1 to 5, so a result
            // shows clearly which of the two kinds of row was hit.
            if (withChild && row.id == 1) {
                auto* child = new QTreeWidgetItem(item, QTreeWidgetItem::UserType);
                child->setText(0, QStringLiteral("Kind von Anna"));
                child->setData(0, Qt::UserRole, 11);
                child->setCheckState(0, Qt::Unchecked);
                item->setExpanded(true);
            }
        }
        tree->sortByColumn(0, Qt::AscendingOrder);
        JorvDBListing::fill();
    }

    // Records the request as text, so openEditor(5, true) leaves "copy 5" and openEditor(5, false)
    // leaves "5". The null result means that no dialog exists for the caller to show.
    JorvDialog* openEditor(int id, bool copy) override
    {
        opened << QStringLiteral("%1%2").arg(copy ? "copy " : "").arg(id);
        return nullptr;
    }

    // Records the id and leaves the row in the tree, so several deletions in one command do not
    // disturb each other.
    void deleteEntry(int id) override { deleted << id; }

    using JorvDBListing::contextMenu;
    using JorvDBListing::countLabel;
    using JorvDBListing::searchField;
    using JorvDBListing::tree;

    QString name;
    bool withChild;
    // Grows by one with each fill(), the one in the constructor included, so tests compare it with
    // 1 plus the refills they expect.
    int fills = 0;
    QStringList opened;
    QList<int> deleted;
};

// Tries the top-level rows first and then walks the whole tree, children included. The result is
// null for an id that is in neither, so tick() must be given ids that exist.
QTreeWidgetItem* itemOf(PersonList& list, int id)
{
    if (QTreeWidgetItem* item = list.findItem(id))
        return item;
    // Child rows are not found by findItem.
    for (QTreeWidgetItemIterator it(list.tree); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toInt() == id)
            return *it;
    }
    return nullptr;
}

// Setting a check state from code does not emit the tree's itemClicked signal, so the list's
// handler is called by hand, once after all ticks. It also runs for an empty id list, which brings
// the count label up to date.
void tick(PersonList& list, const QList<int>& ids)
{
    for (int id : ids)
        itemOf(list, id)->setCheckState(0, Qt::Checked);
    list.itemClicked();
}

// Ids start at 1 here, so 0 stands for "no current row"; a negative id clears the current row too.
void makeCurrent(PersonList& list, int id)
{
    if (id > 0)
        list.tree->setCurrentItem(itemOf(list, id));
    else
        list.tree->setCurrentItem(nullptr);
}

// Runs trigger while the popup menu it opens gets the keys given (each one
// key press); returns whether a popup opened.
bool answerPopup(const std::function<void()>& trigger, const QList<Qt::Key>& keys)
{
    bool popped = false;
    // The timer is set before the trigger because a menu that runs its own event loop would block
    // until it is closed; the zero timeout then fires inside that loop. The lambda holds
    // references to locals, so it must have run before this function returns.
    QTimer::singleShot(0, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            return;
        popped = true;
        for (Qt::Key key : keys)
            QTest::keyClick(popup, key);
        // Keys that choose nothing would leave the menu open and its loop running, so it is closed
        // here. The pointer is only compared with the active popup before use, since the last key
        // may already have closed the menu.
        if (QApplication::activePopupWidget() == popup)
            popup->close();
    });
    trigger();
    // If the trigger opened no popup, the timer has not fired yet. Handling events here lets it
    // run while popped and keys still exist, and the result stays false.
    QCoreApplication::processEvents();
    return popped;
}

} // namespace

// Qt Test pairs the slots by name: a slot ending in _data fills a table, and the slot without that
// ending runs once for each row of it. Renaming one of a pair means renaming the other.
class TestJorvDBListing : public QObject
{
    Q_OBJECT
private slots:
    void frame();
    void countLabel_data();
    void countLabel();
    void plusAndMinus();
    void selectedIds_data();
    void selectedIds();
    void commands_data();
    void commands();
    void deletionRefused();
    void doubleClickOpens();
    void search_data();
    void search();
    void searchFromTheField();
    void contextMenuWithoutCurrentRow_data();
    void contextMenuWithoutCurrentRow();
    void contextMenuCommands_data();
    void contextMenuCommands();
    void languageChangeRefills();
    void sizeHintCountsSections_data();
    void sizeHintCountsSections();
    void currentIdAndFindItem();
    void changeToldWhileTheFileIsHeld_data();
    void changeToldWhileTheFileIsHeld();
};

void TestJorvDBListing::frame()
{
    PersonList list;
    QCOMPARE(list.fills, 1);
    QCOMPARE(list.tree->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(list.tree->isSortingEnabled());
    QVERIFY(!list.tree->rootIsDecorated());
    QCOMPARE(list.findChild<QLabel*>(QStringLiteral("allLabel"))->text(), QStringLiteral("alle"));
    QCOMPARE(list.searchField->placeholderText(), QStringLiteral("Suchtext"));
    QCOMPARE(list.findChild<QWidget*>(QStringLiteral("searchGroup"))->toolTip(),
             QStringLiteral("Volltextsuche in der Liste"));
    for (const char* name : { "selectAll", "resetAll" }) {
        auto* button = list.findChild<QPushButton*>(QLatin1String(name));
        // The two tick buttons are kept no wider than they are high, whatever height the style
        // gives them.
        QCOMPARE(button->maximumWidth(), button->sizeHint().height());
    }
    QStringList menu;
    QList<int> commands;
    for (QAction* action : list.contextMenu.actions()) {
        menu << action->text();
        commands << action->data().toInt();
    }
    // The order matters beyond this check: contextMenuCommands() reaches a command by the number
    // of Down presses, so a moved or added entry shifts its numbers.
    QCOMPARE(menu, QStringList({ "Bearbeiten", "Duplizieren", "Delete" }));
    QCOMPARE(commands, QList<int>({ 1, 2, 3 }));
    // Rebuilding does not add to the menu.
    list.fill();
    QCOMPARE(list.contextMenu.actions().size(), 3);
}

// The label starts with the number of ticked top-level rows. The part about children appears only
// when at least one child is ticked, and children never add to the first number.
void TestJorvDBListing::countLabel_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("withChild");
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QString>("label");

    QTest::newRow("none") << "Personen" << false << QList<int>() << "0 Personen ausgewählt";
    QTest::newRow("three") << "Personen" << false << QList<int>{ 1, 3, 5 } << "3 Personen ausgewählt";
    QTest::newRow("empty title") << "" << false << QList<int>{ 2 } << "1 Zeilen ausgewählt";
    // Rows 1 and 4 are top-level and 11 is Anna's child, which gives 2 and 1, not 3.
    QTest::newRow("child counted apart") << "Personen" << true << QList<int>{ 1, 11, 4 }
                                         << "2 Personen, 1 child(ren) ausgewählt";
    QTest::newRow("child alone") << "Vereine" << true << QList<int>{ 11 } << "0 Vereine, 1 child(ren) ausgewählt";
}

void TestJorvDBListing::countLabel()
{
    QFETCH(QString, title);
    QFETCH(bool, withChild);
    QFETCH(QList<int>, ticked);
    QFETCH(QString, label);
    PersonList list(title, withChild);
    tick(list, ticked);
    QCOMPARE(list.countLabel->text(), label);
}

// Ticks and unticks everything through the two buttons. The tree has six top-level rows here, but
// only five have a check box, so the label must say 5 and the extra row must not be given one.
void TestJorvDBListing::plusAndMinus()
{
    PersonList list(QStringLiteral("Personen"), true);
    // A row without a check box stays without one.
    auto* plain = new QTreeWidgetItem(list.tree, QTreeWidgetItem::UserType);
    plain->setText(0, QStringLiteral("Zora"));
    plain->setData(0, Qt::UserRole, 9);
    QTest::mouseClick(list.findChild<QPushButton*>(QStringLiteral("selectAll")), Qt::LeftButton);
    QCOMPARE(list.countLabel->text(), QStringLiteral("5 Personen, 1 child(ren) ausgewählt"));
    QVERIFY(!plain->data(0, Qt::CheckStateRole).isValid());
    // Tree order puts a child straight after its parent, so 11 comes between 1 and 2. Id 9 is
    // absent because its row cannot be ticked.
    QCOMPARE(list.selectedIds(true), QList<int>({ 1, 11, 2, 3, 4, 5 }));
    QTest::mouseClick(list.findChild<QPushButton*>(QStringLiteral("resetAll")), Qt::LeftButton);
    QCOMPARE(list.countLabel->text(), QStringLiteral("0 Personen ausgewählt"));
    QVERIFY(list.selectedIds(true).isEmpty());
}

// Ticked rows win over the current row. The current row is used only when nothing is ticked and
// tickedOnly is false; a current value of 0 means there is none.
void TestJorvDBListing::selectedIds_data()
{
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("tickedOnly");
    QTest::addColumn<QList<int>>("ids");

    // Ticked as 4, 2 but returned as 2, 4, since Bruno stands above David in the sorted tree; the
    // current row 3 is left out.
    QTest::newRow("ticked, in tree order") << QList<int>{ 4, 2 } << 3 << false << QList<int>{ 2, 4 };
    QTest::newRow("current when none ticked") << QList<int>() << 3 << false << QList<int>{ 3 };
    QTest::newRow("ticked only") << QList<int>() << 3 << true << QList<int>();
    QTest::newRow("nothing") << QList<int>() << 0 << false << QList<int>();
}

void TestJorvDBListing::selectedIds()
{
    QFETCH(QList<int>, ticked);
    QFETCH(int, current);
    QFETCH(bool, tickedOnly);
    QFETCH(QList<int>, ids);
    PersonList list;
    tick(list, ticked);
    makeCurrent(list, current);
    QCOMPARE(list.selectedIds(tickedOnly), ids);
}

// All three commands take the ticked rows, or else the current one. Opening and duplicating both
// land in opened, where the "copy " prefix tells them apart.
void TestJorvDBListing::commands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<QList<int>>("deleted");

    const QList<int> none;
    QTest::newRow("open ticked, current ignored") << "open" << QList<int>{ 4, 2 } << 3 << QStringList{ "2", "4" } << none;
    QTest::newRow("open current") << "open" << none << 3 << QStringList{ "3" } << none;
    QTest::newRow("open nothing") << "open" << none << 0 << QStringList() << none;
    QTest::newRow("duplicate ticked") << "dup" << QList<int>{ 5 } << 1 << QStringList{ "copy 5" } << none;
    QTest::newRow("duplicate current") << "dup" << none << 2 << QStringList{ "copy 2" } << none;
    QTest::newRow("duplicate nothing") << "dup" << none << 0 << QStringList() << none;
    QTest::newRow("delete ticked") << "del" << QList<int>{ 3, 1 } << 2 << QStringList() << QList<int>{ 1, 3 };
    QTest::newRow("delete current") << "del" << none << 4 << QStringList() << QList<int>{ 4 };
    // With nothing ticked and no current row the question still comes up, and agreeing to it
    // deletes nothing.
    QTest::newRow("delete nothing, still asks") << "del" << none << 0 << QStringList() << none;
}

void TestJorvDBListing::commands()
{
    QFETCH(QString, command);
    QFETCH(QList<int>, ticked);
    QFETCH(int, current);
    QFETCH(QStringList, opened);
    QFETCH(QList<int>, deleted);
    PersonList list;
    list.setWindowTitle(QStringLiteral("Personenliste"));
    tick(list, ticked);
    makeCurrent(list, current);
    // Must exist before the command runs, so that the question is recorded. No answer is queued,
    // and the delete rows expect their ids to be gone, so the recorder's own reply counts as
    // consent.
    PromptRecorder recorder;
    if (command == QLatin1String("open"))
        list.openSelected();
    else if (command == QLatin1String("dup"))
        list.dupSelected();
    else
        list.delSelected();
    QCOMPARE(list.opened, opened);
    QCOMPARE(list.deleted, deleted);
    if (command == QLatin1String("del")) {
        QCOMPARE(recorder.prompts.size(), 1);
        QCOMPARE(recorder.prompts[0].title, QStringLiteral("Personenliste"));
        QCOMPARE(recorder.prompts[0].text, QStringLiteral("Sollen die ausgewählten Einträge gelöscht werden ?"));
        QCOMPARE(recorder.prompts[0].buttons, int(QMessageBox::Yes | QMessageBox::No));
        QCOMPARE(recorder.prompts[0].defaultButton, int(QMessageBox::Yes));
    } else {
        // Opening and duplicating must go ahead without any question.
        QVERIFY(recorder.prompts.isEmpty());
    }
}

void TestJorvDBListing::deletionRefused()
{
    PersonList list;
    tick(list, { 2, 3 });
    PromptRecorder recorder;
    // Queued before the command, because delSelected() asks and acts within the one call. The
    // question must be recorded while no id reaches deleteEntry().
    recorder.queueAnswer(QMessageBox::No);
    list.delSelected();
    QCOMPARE(recorder.prompts.size(), 1);
    QVERIFY(list.deleted.isEmpty());
}

void TestJorvDBListing::doubleClickOpens()
{
    PersonList list;
    list.resize(400, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QTreeWidgetItem* item = list.findItem(3);
    // Scrolling comes before the rectangle is taken, because the rectangle moves with the scroll
    // position and a row out of sight could not be clicked. It is in viewport coordinates, so the
    // clicks go to the viewport, not to the tree.
    list.tree->scrollToItem(item);
    const QPoint centre = list.tree->visualItemRect(item).center();
    QTest::mouseClick(list.tree->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseDClick(list.tree->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    // One entry for a click followed by a double click: the single click opens nothing and the
    // double click opens once.
    QCOMPARE(list.opened, QStringList{ "3" });
    // Called directly, the handler opens the row it is given, 5, although the clicks were on row
    // 3.
    list.itemDoubleClicked(list.findItem(5));
    QCOMPARE(list.opened, QStringList({ "3", "5" }));
}

// The column found is the id that is current after one search step, with 0 for none. A step starts
// at the neighbour of the current row and stops at the end of the tree, so a search that finds
// nothing leaves the current row alone.
void TestJorvDBListing::search_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("found");

    QTest::newRow("down without current starts at the first") << 0 << "bern" << false << 1;
    // "bern" is in rows 1 and 4. From row 1 the search passes 2 (Basel) and 3 (Zürich) and stops
    // at 4; row 1 itself is not tested again.
    QTest::newRow("down steps from the current") << 1 << "bern" << false << 4;
    QTest::newRow("up steps from the current") << 4 << "BERN" << true << 1;
    QTest::newRow("down does not wrap") << 4 << "bern" << false << 4;
    QTest::newRow("up does not wrap") << 1 << "bern" << true << 1;
    QTest::newRow("any column, any case") << 0 << "ZÜRICH" << false << 3;
    QTest::newRow("name column") << 0 << "roth" << false << 4;
    QTest::newRow("no match keeps the current") << 2 << "Genf" << false << 2;
    // Empty text matches every row, so the search becomes a plain step to the next one: 2 to 3
    // going down, 2 to 1 going up.
    QTest::newRow("empty text steps down") << 2 << "" << false << 3;
    QTest::newRow("empty text steps up") << 2 << "" << true << 1;
    QTest::newRow("empty text at the end") << 5 << "" << false << 5;
    QTest::newRow("empty text at the start") << 1 << "" << true << 1;
    // With no current row the search up looks at Anna Huber alone. She does not match, so nothing
    // becomes current although Eva Sutter is in the list.
    QTest::newRow("up without current tests only the first") << 0 << "Sutter" << true << 0;
}

void TestJorvDBListing::search()
{
    QFETCH(int, current);
    QFETCH(QString, text);
    QFETCH(bool, up);
    QFETCH(int, found);
    PersonList list;
    makeCurrent(list, current);
    list.searchField->setText(text);
    // Set up before the search, so that it catches the line the search writes about its direction.
    DebugLog log;
    if (up)
        list.searchUp();
    else
        list.searchDown();
    QCOMPARE(list.currentId(), found);
    QVERIFY(log.has(QStringLiteral("search up=%1").arg(up ? 1 : 0)));
}

// Uses real key presses and button clicks, so it also covers the wiring: Return in the field
// searches down, and each button searches its own way. Each step starts from the row the previous
// one made current, so the order of the steps matters.
void TestJorvDBListing::searchFromTheField()
{
    PersonList list(QStringLiteral("Personen"), true);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.searchField->setFocus();
    // Showing the tree may have made its first row current.
    list.tree->setCurrentItem(nullptr);
    QTest::keyClicks(list.searchField, QStringLiteral("an"));
    QTest::keyClick(list.searchField, Qt::Key_Return);
    QCOMPARE(list.currentId(), 1);
    // The child row lies between Anna and Bruno.
    QTest::keyClick(list.searchField, Qt::Key_Return);
    // "an" also matches "Kind von Anna", which shows that the search enters child rows.
    QCOMPARE(list.currentId(), 11);
    list.searchField->clear();
    QTest::keyClicks(list.searchField, QStringLiteral("ch"));
    QTest::mouseClick(list.findChild<QPushButton*>(QStringLiteral("searchDown")), Qt::LeftButton);
    // "ch" is searched from the child row on: Bruno Keller in Basel does not match, Clara Meier in
    // Zürich does. The next match is Chur in row 5.
    QCOMPARE(list.currentId(), 3);
    QTest::keyClick(list.searchField, Qt::Key_Return);
    QCOMPARE(list.currentId(), 5);
    QTest::mouseClick(list.findChild<QPushButton*>(QStringLiteral("searchUp")), Qt::LeftButton);
    QCOMPARE(list.currentId(), 3);
}

void TestJorvDBListing::contextMenuWithoutCurrentRow_data()
{
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<int>("currentId");
    QTest::newRow("no current row") << QList<int>() << 0;
    QTest::newRow("ticked rows, no current row") << QList<int>{ 1, 2 } << 0;
    QTest::newRow("negative id") << QList<int>() << -7;
}

// No menu may open when there is no current row with a positive id, even if rows are ticked.
void TestJorvDBListing::contextMenuWithoutCurrentRow()
{
    QFETCH(QList<int>, ticked);
    QFETCH(int, currentId);
    PersonList list;
    tick(list, ticked);
    if (currentId < 0) {
        // The row is looked up while it still has id 2. makeCurrent() could not be used for the
        // negative id, as it would clear the current row instead.
        QTreeWidgetItem* item = list.findItem(2);
        item->setData(0, Qt::UserRole, currentId);
        list.tree->setCurrentItem(item);
    } else {
        makeCurrent(list, currentId);
    }
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    PromptRecorder recorder;
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5));
    // If a menu did open, Down and Return would choose its first command, and the checks on opened
    // and deleted would fail as well.
    QVERIFY(!answerPopup([&] { QApplication::sendEvent(&list, &event); }, { Qt::Key_Down, Qt::Key_Return }));
    QVERIFY(list.opened.isEmpty());
    QVERIFY(list.deleted.isEmpty());
    QVERIFY(recorder.prompts.isEmpty());
}

// The menu opens with no entry marked, so one Down reaches the first command and three reach the
// deletion. An answer of 0 means that none is queued, because no question is expected.
void TestJorvDBListing::contextMenuCommands_data()
{
    QTest::addColumn<int>("downs");    // key presses down to the command; -1 none chosen
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<QList<int>>("deleted");
    QTest::addColumn<int>("questions");

    QTest::newRow("edit") << 1 << 0 << QStringList{ "3" } << QList<int>() << 0;
    QTest::newRow("duplicate") << 2 << 0 << QStringList{ "copy 3" } << QList<int>() << 0;
    QTest::newRow("delete") << 3 << int(QMessageBox::Yes) << QStringList() << QList<int>{ 3 } << 1;
    QTest::newRow("delete refused") << 3 << int(QMessageBox::No) << QStringList() << QList<int>() << 1;
    QTest::newRow("closed without choice") << -1 << 0 << QStringList() << QList<int>() << 0;
}

void TestJorvDBListing::contextMenuCommands()
{
    QFETCH(int, downs);
    QFETCH(int, answer);
    QFETCH(QStringList, opened);
    QFETCH(QList<int>, deleted);
    QFETCH(int, questions);
    PersonList list;
    list.setWindowTitle(QStringLiteral("Personenliste"));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Ticks do not matter, and the row under the mouse neither: the command
    // acts on the current row.
    tick(list, { 1, 5 });
    makeCurrent(list, 3);
    PromptRecorder recorder;
    if (answer)
        recorder.queueAnswer(answer);
    QList<Qt::Key> keys;
    // With downs at -1 the loop does not run, and Escape alone is sent to close the menu without a
    // choice.
    for (int i = 0; i < downs; ++i)
        keys << Qt::Key_Down;
    keys << (downs < 0 ? Qt::Key_Escape : Qt::Key_Return);
    // The rectangle is in viewport coordinates while the event goes to the list, so the point has
    // to be mapped. It lies on row 1, yet the commands must act on row 3.
    const QPoint onFirstRow = list.tree->viewport()->mapTo(&list, list.tree->visualItemRect(list.findItem(1)).center());
    QContextMenuEvent event(QContextMenuEvent::Mouse, onFirstRow);
    QVERIFY(answerPopup([&] { QApplication::sendEvent(&list, &event); }, keys));
    QCOMPARE(list.opened, opened);
    QCOMPARE(list.deleted, deleted);
    QCOMPARE(recorder.prompts.size(), questions);
    if (questions) {
        QCOMPARE(recorder.prompts[0].title, QStringLiteral("Personenliste"));
        // The menu asks about a single entry, in other words than the question for the ticked rows
        // in commands().
        QCOMPARE(recorder.prompts[0].text, QStringLiteral("Soll dieser Eintrag gelöscht werden ?"));
        QCOMPARE(recorder.prompts[0].defaultButton, int(QMessageBox::Yes));
    }
}

void TestJorvDBListing::languageChangeRefills()
{
    PersonList list;
    QCOMPARE(list.fills, 1);
    TestTranslator english;
    // Keys are the translation context and the source text, joined by a bar. The menu text has
    // another context than the labels.
    english.texts = {
        { QStringLiteral("JorvDBListing|alle"), QStringLiteral("all") },
        { QStringLiteral("JorvDBListing|ausgewählt"), QStringLiteral("selected") },
        { QStringLiteral("JorvBaseText|Bearbeiten"), QStringLiteral("Edit") },
    };
    DebugLog log;
    QVERIFY(QCoreApplication::installTranslator(&english));
    // The refill may come only after events are handled, so the test waits for it. A count of
    // exactly 2 means one refill for one language change.
    QTRY_COMPARE(list.fills, 2);
    QVERIFY(log.has(QStringLiteral("languageChanged: Personen")));
    QCOMPARE(list.findChild<QLabel*>(QStringLiteral("allLabel"))->text(), QStringLiteral("all"));
    // Only the word after the title changes; the title comes from the test class and is not
    // translated.
    QCOMPARE(list.countLabel->text(), QStringLiteral("0 Personen selected"));
    QCOMPARE(list.contextMenu.actions().first()->text(), QStringLiteral("Edit"));
    QCOMPARE(list.contextMenu.actions().size(), 3);
    QVERIFY(QCoreApplication::removeTranslator(&english));
    // Taking the translator out is a language change too, so a third fill must bring the German
    // texts back.
    QTRY_COMPARE(list.fills, 3);
    QCOMPARE(list.findChild<QLabel*>(QStringLiteral("allLabel"))->text(), QStringLiteral("alle"));
}

void TestJorvDBListing::sizeHintCountsSections_data()
{
    QTest::addColumn<bool>("stretchLast");
    QTest::addColumn<int>("stretchSection");   // -1: none in stretch mode
    QTest::newRow("last section stretched") << true << -1;
    QTest::newRow("no stretch") << false << -1;
    QTest::newRow("first section in stretch mode") << false << 0;
}

// The wanted width is 10 plus the width of both columns. A column that stretches counts with its
// size hint, since its present width only mirrors the space it was given; any other counts as it
// is. Without stretching that makes 10 + 900 + 700 = 1610.
void TestJorvDBListing::sizeHintCountsSections()
{
    QFETCH(bool, stretchLast);
    QFETCH(int, stretchSection);
    PersonList list;
    QHeaderView* header = list.tree->header();
    header->setStretchLastSection(stretchLast);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->resizeSection(0, 900);
    header->resizeSection(1, 700);
    if (stretchSection >= 0)
        header->setSectionResizeMode(stretchSection, QHeaderView::Stretch);
    const int first = stretchSection == 0 ? header->sectionSizeHint(0) : 900;
    const int second = stretchLast ? header->sectionSizeHint(1) : 700;
    // Makes sure the cases can be told apart: if the hint were also 700, a stretched last column
    // would give the same sum as a fixed one.
    QVERIFY(header->sectionSizeHint(1) < 700);
    QCOMPARE(list.sizeHint().width(), 10 + first + second);
    // The qualified call skips the list's own override and gives the plain frame's hint, which the
    // height must equal.
    QCOMPARE(list.sizeHint().height(), list.QFrame::sizeHint().height());

    // Narrow sections leave the frame's own width.
    header->setSectionResizeMode(QHeaderView::Interactive);
    // Takes effect because the line above put both columns back to Interactive. The sum is now
    // only 10 + 5 + 5 = 20, below the frame's own width, so the frame's width wins.
    header->resizeSection(0, 5);
    header->resizeSection(1, 5);
    header->setStretchLastSection(false);
    QCOMPARE(list.sizeHint().width(), list.QFrame::sizeHint().width());
}

// The two lookups differ for children: currentId() returns the id of a current child row, while
// findItem() returns null for that same id, as it does for an unknown one.
void TestJorvDBListing::currentIdAndFindItem()
{
    PersonList list(QStringLiteral("Personen"), true);
    QCOMPARE(list.currentId(), 0);
    QCOMPARE(list.findItem(3)->text(0), QStringLiteral("Clara Meier"));
    QCOMPARE(list.findItem(99), nullptr);
    // Only top-level rows are entries.
    QCOMPARE(list.findItem(11), nullptr);
    makeCurrent(list, 11);
    QCOMPARE(list.currentId(), 11);
}

void TestJorvDBListing::changeToldWhileTheFileIsHeld_data()
{
    QTest::addColumn<QString>("list");   // "persons", "clubs", "sheets"
    QTest::addColumn<bool>("exclusive"); // else another program reads the file
    // Gives six rows, each of the three lists once under an exclusive holder and once under a
    // reader.
    for (const char* list : {"persons", "clubs", "sheets"}) {
        QTest::addRow("%s, another program holds the file", list) << QString::fromLatin1(list) << true;
        QTest::addRow("%s, another program reads the file", list) << QString::fromLatin1(list) << false;
    }
}

// A change the database tells while another program holds the file (its
// row cannot be read) takes no row away: the list says that it cannot be
// read and is read whole once the file is free, with the change. Under a
// reader, the row is read at once.
void TestJorvDBListing::changeToldWhileTheFileIsHeld()
{
    QFETCH(QString, list);
    QFETCH(bool, exclusive);
    ListBed bed;
    QVERIFY(bed.ok);
    const int club = bed.club(QStringLiteral("RV Halle"));
    const int other = bed.club(QStringLiteral("RSV Adler"));
    const int anna = bed.single(QStringLiteral("Anna Adler"), club);
    const int berta = bed.single(QStringLiteral("Berta Bauer"), other);
    QVERIFY(club > 0 && other > 0 && anna > 0 && berta > 0);

    // Declared after the bed, so the list is destroyed before the database it points to.
    std::unique_ptr<JorvDBListing> shown;
    int changed = 0;
    QString newName;
    const char* change = nullptr;
    std::function<void()> tell;
    // Each branch sets up the same five things: the list, the id to report, the new name to look
    // for, the SQL that writes it and the signal that reports it. The lambda refers to changed, so
    // it sends the value set here.
    if (list == QLatin1String("persons")) {
        shown = std::make_unique<SportlerListing>(nullptr, &bed.db);
        Athlete person;
        QVERIFY(bed.db.getAthlete(person, 1));
        changed = person.ID;
        newName = QStringLiteral("Annette");
        change = "UPDATE sportler SET Vorname = 'Annette' WHERE ID = 1;";
        tell = [&] { emit bed.db.signalSportlerChanged(changed); };
    } else if (list == QLatin1String("clubs")) {
        shown = std::make_unique<VereinListing>(nullptr, &bed.db);
        changed = club;
        newName = QStringLiteral("RV Halle 1890");
        change = "UPDATE vereine SET Name = 'RV Halle 1890' WHERE Name = 'RV Halle';";
        tell = [&] { emit bed.db.signalVereinChanged(changed); };
    } else {
        shown = std::make_unique<ACSheetListing>(nullptr, &bed.db, &bed.rules, false, false);
        changed = anna;
        newName = QStringLiteral("Anna Adler-Berg");
        change = "UPDATE starter SET WbName = 'Anna Adler-Berg' WHERE WbName = 'Anna Adler';";
        tell = [&] { emit bed.db.signalStarterChanged(changed); };
    }
    auto* tree = shown->findChild<QTreeWidget*>(QStringLiteral("tree"));
    auto* notice = shown->findChild<QLabel*>(QStringLiteral("readNotice"));
    QCOMPARE(tree->topLevelItemCount(), 2);
    // Written through another connection and before the lock is taken, as an exclusive holder
    // would keep it out. The list still shows the old name until the signal is sent.
    QVERIFY(otherConnectionRuns(bed.db.fileName, change));

    LockHolder holder(bed.db.fileName, exclusive ? LockHolder::Exclusive : LockHolder::Shared);
    QVERIFY(holder.took());
    PromptRecorder prompts;
    tell();
    const auto named = [&] {
        for (int row = 0; row < tree->topLevelItemCount(); ++row) {
            // The changed first name is in column 1 of the persons list; the other two lists have
            // the name in column 0.
            if (tree->topLevelItem(row)->text(list == QLatin1String("persons") ? 1 : 0).contains(newName))
                return true;
        }
        return false;
    };
    if (exclusive) {
        // Both values are taken before the release, because the reload that follows changes the
        // row count and hides the notice. They are compared only afterwards, so a failed check
        // does not end the test with the file still held.
        const int rowsWhileHeld = tree->topLevelItemCount();
        // The list is never shown here, so isVisible() would be false in any case; isHidden()
        // tells whether the label itself was hidden. If there is no such label the text stays
        // empty and the check below fails.
        const QString told = notice && !notice->isHidden() ? notice->text() : QString();
        holder.release();
        QTRY_VERIFY(named());
        QCOMPARE(rowsWhileHeld, 0);
        QVERIFY2(told.startsWith(QStringLiteral("Die Liste kann gerade nicht gelesen werden: ") + JorvDB::busyText()),
                 qPrintable(told));
    }
    QCOMPARE(tree->topLevelItemCount(), 2);
    // Under a reader nothing has waited for events up to here, so the new name must already be in
    // the tree when the signal call returns.
    QVERIFY(named());
    QVERIFY(!notice || notice->isHidden());
    // Trouble reading the file is told in the list itself, never by a message box.
    QCOMPARE(prompts.prompts.size(), 0);
}

JORV_TEST_MAIN(TestJorvDBListing)

} // namespace tst_jorvdblisting
#include "tst_jorvdblisting.moc"
