/*
 * Checks where a JorvAction places itself among the actions of a menu or widget. Ids are kept in
 * QAction::data(), and a new action goes before the first one whose id is equal or larger, or to
 * the end if there is none. Most tests build a starting menu with fillMenu(), create the action,
 * which files itself on construction, and compare the resulting order through texts().
 */
#include "frame/jorvaction.h"
#include "testsupport.h"

#include <QMenu>
#include <QSignalSpy>
#include <QtTest>
#include "testmain.h"

namespace tst_jorvaction {

namespace {

// Builds a menu from tokens: "12" an entry with id 12, "s98" a separator
// with id 98, "m20" a sub-menu with id 20, "-x" an entry "x" without id.
void fillMenu(QMenu& menu, const QStringList& tokens)
{
    // Tokens must not be empty, since their first character decides the kind. An entry whose text
    // is no number needs the leading dash, or it would be given an id too.
    for (const QString& token : tokens) {
        QAction* action = nullptr;
        if (token.startsWith(QLatin1Char('s'))) {
            action = menu.addSeparator();
            // A separator has no text by itself; with the token as text it can be recognized in
            // the expected lists.
            action->setText(token);
        } else if (token.startsWith(QLatin1Char('m'))) {
            // addMenu() does not take ownership, so the parent given here is what deletes the
            // sub-menu. The action returned is the sub-menu's own, and it carries the id.
            action = menu.addMenu(new QMenu(token, &menu));
        } else {
            action = menu.addAction(token.startsWith(QLatin1Char('-')) ? token.mid(1) : token);
        }
        // "12" is read whole and "s98" from its second character, giving 98. Dashed entries keep
        // invalid data, which is how an entry without an id looks.
        if (!token.startsWith(QLatin1Char('-')))
            action->setData(token.mid(token.at(0).isDigit() ? 0 : 1).toInt());
    }
}

// Takes a QWidget so that it serves menus and plain widgets alike; actions() lists them in the
// order shown.
QStringList texts(const QWidget& widget)
{
    QStringList result;
    for (const QAction* action : widget.actions())
        result << action->text();
    return result;
}

// Counts how often its slot runs. The slot is connected by name through SLOT(), so it must stay
// declared as a slot with this exact signature.
class Receiver : public QObject
{
    Q_OBJECT
public:
    int count = 0;
public slots:
    void closeAllWindows() { ++count; }
};

} // namespace

class TestJorvAction : public QObject
{
    Q_OBJECT
private slots:
    void filing_data();
    void filing();
    void insertMenu_data();
    void insertMenu();
    void constructorsWithoutConnection();
    void constructorsWithReceiver();
    void plainEntriesAppended();
};

void TestJorvAction::filing_data()
{
    QTest::addColumn<QStringList>("menu");
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("between two ids") << QStringList{ "1", "12", "14", "s98", "99" } << 13
                                     << QStringList{ "1", "12", "new", "14", "s98", "99" };
    // With equal ids the newer entry comes first.
    QTest::newRow("before an equal id") << QStringList{ "1", "12", "14" } << 12
                                        << QStringList{ "1", "new", "12", "14" };
    QTest::newRow("before a separator") << QStringList{ "1", "12", "s98", "99" } << 50
                                        << QStringList{ "1", "12", "new", "s98", "99" };
    QTest::newRow("before a sub-menu") << QStringList{ "1", "m20", "30" } << 15
                                       << QStringList{ "1", "new", "m20", "30" };
    QTest::newRow("after every id") << QStringList{ "1", "12" } << 100 << QStringList{ "1", "12", "new" };
    QTest::newRow("menu without ids") << QStringList{ "-a", "-b", "-c" } << 1
                                      << QStringList{ "a", "b", "c", "new" };
    // The entry without an id neither stops the search nor counts as 0: the search passes 1 and x
    // and stops at 20, so the new entry lands directly before 20.
    QTest::newRow("entries without id passed over") << QStringList{ "1", "-x", "20" } << 5
                                                    << QStringList{ "1", "x", "new", "20" };
    QTest::newRow("empty menu") << QStringList() << 7 << QStringList{ "new" };
}

void TestJorvAction::filing()
{
    QFETCH(QStringList, menu);
    QFETCH(int, id);
    QFETCH(QStringList, expected);

    QMenu target;
    fillMenu(target, menu);
    // No receiver and no slot: only the placing is tested. The menu is the parent and deletes the
    // action when it goes out of scope.
    auto* action = new JorvAction(&target, QStringLiteral("new"), nullptr, nullptr, QKeySequence(), id);
    QCOMPARE(texts(target), expected);
    QCOMPARE(action->data(), QVariant(id));
    QCOMPARE(action->parent(), &target);
}

void TestJorvAction::insertMenu_data()
{
    QTest::addColumn<QStringList>("menu");
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("empty menu") << QStringList() << 148 << QStringList{ "new" };
    QTest::newRow("between two ids") << QStringList{ "140", "147", "150", "s179" } << 148
                                     << QStringList{ "140", "147", "new", "150", "s179" };
    QTest::newRow("before an equal id") << QStringList{ "140", "148" } << 148
                                        << QStringList{ "140", "new", "148" };
    QTest::newRow("after every id") << QStringList{ "140" } << 148 << QStringList{ "140", "new" };
    QTest::newRow("menu without ids") << QStringList{ "-a" } << 148 << QStringList{ "a", "new" };
}

void TestJorvAction::insertMenu()
{
    QFETCH(QStringList, menu);
    QFETCH(int, id);
    QFETCH(QStringList, expected);

    QMenu target;
    fillMenu(target, menu);
    auto* subMenu = new QMenu(QStringLiteral("new"), &target);
    // The id has to end up on the sub-menu's menuAction(), because that is the action the menu
    // lists and later searches compare.
    QAction* action = JorvAction::insertMenu(&target, subMenu, id);
    QCOMPARE(action, subMenu->menuAction());
    QCOMPARE(action->data(), QVariant(id));
    QCOMPARE(texts(target), expected);

    // An entry filed later by id finds the sub-menu's id.
    new JorvAction(&target, QStringLiteral("later"), nullptr, nullptr, QKeySequence(), id);
    // The same id files the later entry directly before the sub-menu, so its index is one less.
    // Had the sub-menu been left without an id, the entry would have been passed on to a place
    // behind it.
    QCOMPARE(target.actions().at(target.actions().indexOf(action) - 1)->text(), QStringLiteral("later"));
}

void TestJorvAction::constructorsWithoutConnection()
{
    QWidget widget;
    widget.addAction(new QAction(QStringLiteral("20"), &widget));
    widget.actions().last()->setData(20);

    auto* bare = new JorvAction(&widget, 30);
    auto* texted = new JorvAction(QStringLiteral("Zehn"), &widget, 10);
    // 10 goes before 20 and 30 behind it, although 30 was created first. The last text is empty
    // because that constructor takes none.
    QCOMPARE(texts(widget), QStringList({ "Zehn", "20", "" }));
    QCOMPARE(bare->data(), QVariant(30));
    QVERIFY(bare->text().isEmpty());
    QVERIFY(bare->shortcut().isEmpty());
    QCOMPARE(texted->data(), QVariant(10));
    QCOMPARE(texted->parent(), &widget);

    // A parent that is no widget owns the action but files nothing.
    QObject owner;
    auto* loose = new JorvAction(QStringLiteral("lose"), &owner, 5);
    QCOMPARE(loose->parent(), &owner);
    QCOMPARE(loose->data(), QVariant(5));
    // Being a child of an object is not enough to be shown: no widget lists this action.
    QVERIFY(loose->associatedWidgets().isEmpty());
}

void TestJorvAction::constructorsWithReceiver()
{
    QMenu menu;
    Receiver receiver;
    // The pixmap needs a size, or the icon would be null and the check on it below would fail;
    // what it shows does not matter.
    const QIcon icon(QPixmap(8, 8));
    auto* quit = new JorvAction(&menu, QStringLiteral("Quit"), &receiver, SLOT(closeAllWindows()),
                                QKeySequence(QStringLiteral("Ctrl+Q")), 99);
    auto* open = new JorvAction(&menu, icon, QStringLiteral("Open..."), &receiver, SLOT(closeAllWindows()),
                                QKeySequence(), 12);
    // A slot without a receiver must leave the action unconnected, yet still file it by its id.
    auto* silent = new JorvAction(&menu, QStringLiteral("Neu"), nullptr, SLOT(closeAllWindows()), QKeySequence(), 1);
    QCOMPARE(texts(menu), QStringList({ "Neu", "Open...", "Quit" }));
    QCOMPARE(quit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    QVERIFY(open->shortcut().isEmpty());
    QVERIFY(!open->icon().isNull());
    QVERIFY(quit->icon().isNull());

    quit->trigger();
    open->trigger();
    silent->trigger();
    // Three actions triggered, two counted: the one without a receiver reaches nobody.
    QCOMPARE(receiver.count, 2);
}

void TestJorvAction::plainEntriesAppended()
{
    QMenu menu;
    fillMenu(menu, { "100", "s179" });
    // Plain additions go to the end whatever their id...
    QAction* network = menu.addAction(QStringLiteral("181"));
    network->setData(181);
    QAction* early = menu.addAction(QStringLiteral("105"));
    early->setData(105);
    QCOMPARE(texts(menu), QStringList({ "100", "s179", "181", "105" }));
    // ...and a numbered entry is filed before the first larger id it meets.
    new JorvAction(&menu, QStringLiteral("new"), nullptr, nullptr, QKeySequence(), 180);
    // 100 and 179 are smaller than 180, and 181 ends the search. The 105 behind it is not looked
    // at, so in a menu out of order the first larger id decides, not the last smaller one.
    QCOMPARE(texts(menu), QStringList({ "100", "s179", "new", "181", "105" }));
}

JORV_TEST_MAIN(TestJorvAction)

} // namespace tst_jorvaction
#include "tst_jorvaction.moc"
