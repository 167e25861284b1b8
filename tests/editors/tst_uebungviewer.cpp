// The exercise list: its columns and points texts, replacing the list,
// sorting, pressing a row, the drag's data and picture, which mouse buttons
// start a drag, and the refit after a font change.
#include "editors/uebungviewer.h"
#include "testsupport.h"

#include <QDrag>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>
#include "testmain.h"

namespace tst_uebungviewer {

namespace {

// Only number, text and points are set; the other members stay as the constructor of Uebung leaves
// them, so no test may depend on them.
Uebung exercise(const QString& code, const QString& text, double points)
{
    Uebung u;
    u.code = FigureCode(code);
    u.text = text;
    u.points = points;
    return u;
}

// The order of these entries matters: listed it is 1102a, 1001a, 1050b, sorted by number 1001a,
// 1050b, 1102a. The tests that sort rely on 1050b in row 1 and 1102a in row 2. The points cover
// one digit before the point, zero and two digits.
const ACFigureList three{
    exercise(QStringLiteral("1102a"), QStringLiteral("Sitzsteiger"), 5.2),
    exercise(QStringLiteral("1001a"), QStringLiteral("Reitsitz"), 0),
    exercise(QStringLiteral("1050b"), QStringLiteral("Lenkerstand rückwärts"), 12.5),
};

// Reads from top to bottom as the tree holds the rows now, so the result shows the sorted order
// where sorting is on.
QStringList column(const QTreeWidget& tree, int col)
{
    QStringList out;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        out << tree.topLevelItem(i)->text(col);
    return out;
}

// Records the drags instead of running them.
class RecordingViewer : public UebungViewer
{
public:
    using UebungViewer::UebungViewer;

    // Both lists grow together in execDrag(): entry i of each belongs to the same drag.
    QStringList texts;
    QList<Qt::DropActions> actions;

protected:
    void execDrag(QDrag* drag, Qt::DropActions dropActions) override
    {
        // Read before the delete below, because a QDrag owns its mime data and takes it along.
        texts << drag->mimeData()->text();
        actions << dropActions;
        // Running a real drag would wait for the drop. As nothing runs this one, the override has
        // to free it itself.
        delete drag;
    }
};

// The three exercises in a list on screen.
bool shownWithThree(UebungViewer& viewer)
{
    // The height leaves empty space under the third row; pressingRows() presses there.
    viewer.resize(500, 300);
    viewer.ListChanged(three);
    viewer.show();
    // The cell rectangles the tests click on are valid only once the window is laid out. False
    // means it did not appear in time, so callers wrap the call in QVERIFY.
    return QTest::qWaitForWindowExposed(&viewer);
}

// Sends the move directly to the viewport and returns after it was handled, so results can be
// compared at once. QTest::mouseMove() has no parameter for the buttons held down, which are what
// decides here.
void moveMouse(QWidget* viewport, QPoint at, Qt::MouseButtons buttons)
{
    // A move event is caused by no button, hence Qt::NoButton; the buttons held go into the
    // argument after it.
    QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
}

} // namespace

// Every test makes its own viewer, so they share nothing but the constant list and can run in any
// order. The second constructor argument turns sorting on.
class TestUebungViewer : public QObject
{
    Q_OBJECT
private slots:
    void columns();
    void listOrder_data();
    void listOrder();
    void replacedList();
    void pressingRows();
    void dragDataAndPicture();
    void mouseButtonsStartingDrag_data();
    void mouseButtonsStartingDrag();
    void fontChangeRefits();
};

void TestUebungViewer::columns()
{
    UebungViewer viewer(nullptr, false);
    QCOMPARE(viewer.columnCount(), 3);
    const QTreeWidgetItem* header = viewer.headerItem();
    QCOMPARE(header->text(0), QStringLiteral("ÜbungsNr."));
    QCOMPARE(header->text(1), QStringLiteral("Übungstext"));
    QCOMPARE(header->text(2), QStringLiteral("Punkte"));
    QVERIFY(!viewer.rootIsDecorated());
    QCOMPARE(viewer.editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!viewer.header()->stretchLastSection());
    // The text column takes the width left over, which works out only while the last section does
    // not stretch as well.
    QCOMPARE(viewer.header()->sectionResizeMode(1), QHeaderView::Stretch);

    viewer.ListChanged(three);
    // Points have two decimals and are padded to five characters: 5.2 becomes " 5.20" with a
    // leading blank, 12.5 becomes "12.50" without one.
    QCOMPARE(column(viewer, 2), (QStringList{ " 5.20", " 0.00", "12.50" }));
    QCOMPARE(column(viewer, 1), (QStringList{ "Sitzsteiger", "Reitsitz", "Lenkerstand rückwärts" }));
}

void TestUebungViewer::listOrder_data()
{
    QTest::addColumn<bool>("sorting");
    QTest::addColumn<QStringList>("numbers");

    QTest::newRow("as listed") << false << QStringList{ "1102a", "1001a", "1050b" };
    QTest::newRow("sorted by number") << true << QStringList{ "1001a", "1050b", "1102a" };
}

void TestUebungViewer::listOrder()
{
    QFETCH(bool, sorting);
    QFETCH(QStringList, numbers);

    UebungViewer viewer(nullptr, sorting);
    viewer.ListChanged(three);
    QCOMPARE(column(viewer, 0), numbers);
}

void TestUebungViewer::replacedList()
{
    UebungViewer viewer(nullptr, true);
    viewer.ListChanged(three);
    // The new list replaces the old one: one row is expected, not the four that appending would
    // give.
    viewer.ListChanged({ exercise(QStringLiteral("2001a"), QStringLiteral("Steiger"), 1.1) });
    QCOMPARE(column(viewer, 0), QStringList{ QStringLiteral("2001a") });
    viewer.ListChanged({});
    QCOMPARE(viewer.topLevelItemCount(), 0);
}

void TestUebungViewer::pressingRows()
{
    UebungViewer viewer(nullptr, true);
    QVERIFY(shownWithThree(viewer));
    QSignalSpy spy(&viewer, &UebungViewer::uebungSelected);

    // A press selects the exercise whichever column it hits: the signal carries the number from
    // column 0 even for a press on the text or the points.
    for (int col = 0; col < 3; ++col) {
        const QRect cell = viewer.visualRect(viewer.model()->index(1, col));
        QTest::mousePress(viewer.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::mouseRelease(viewer.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }
    // Three row heights under the last row there is no item. The check that the point still lies
    // in the viewport keeps the press a real one on empty space.
    const QRect last = viewer.visualRect(viewer.model()->index(2, 0));
    const QPoint below(last.center().x(), last.bottom() + 3 * last.height());
    QVERIFY(viewer.viewport()->rect().contains(below));
    QTest::mousePress(viewer.viewport(), Qt::LeftButton, Qt::NoModifier, below);

    // One signal for each of the three columns; the press below the rows adds none. Row 1 of the
    // sorted list is 1050b.
    QCOMPARE(spy.count(), 3);
    for (const QList<QVariant>& args : spy)
        QCOMPARE(args.first().toString(), QStringLiteral("1050b"));
}

void TestUebungViewer::dragDataAndPicture()
{
    UebungViewer viewer(nullptr, true);
    QVERIFY(shownWithThree(viewer));
    // Cleared explicitly, so that the result does not depend on what showing the list made
    // current. Without a current item there is neither data nor picture.
    viewer.setCurrentItem(nullptr);
    QVERIFY(!viewer.dragData());
    QVERIFY(viewer.dragPixmap().isNull());

    QTreeWidgetItem* item = viewer.topLevelItem(2);
    viewer.setCurrentItem(item);
    // The caller owns what dragData() returns; here the scoped pointer frees it.
    QScopedPointer<QMimeData> data(viewer.dragData());
    QVERIFY(data);
    QCOMPARE(data->formats(), QStringList{ QStringLiteral("text/plain") });
    QCOMPARE(data->text(), QStringLiteral("1102a"));

    const QPixmap picture = viewer.dragPixmap();
    // The picture is as wide as the number and text columns together and one row high; the points
    // column is left out.
    const QSize size(viewer.columnWidth(0) + viewer.columnWidth(1), viewer.visualItemRect(item).height());
    QCOMPARE(picture.size(), size);
    // The expected picture is drawn anew and compared pixel by pixel, so a change of colour, font,
    // alignment or separator in the viewer has to be repeated here.
    QPixmap expected(size);
    expected.fill(QColor(QStringLiteral("lightgray")));
    QPainter painter(&expected);
    painter.setFont(viewer.font());
    painter.drawText(expected.rect(), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("1102a | Sitzsteiger"));
    // The painter has to let go of the pixmap before it is turned into an image.
    painter.end();
    QCOMPARE(picture.toImage(), expected.toImage());
}

void TestUebungViewer::mouseButtonsStartingDrag_data()
{
    QTest::addColumn<bool>("current");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<bool>("drag");

    QTest::newRow("left") << true << int(Qt::LeftButton) << true;
    QTest::newRow("right") << true << int(Qt::RightButton) << false;
    // The left button has to be the only one held; a second button prevents the drag.
    QTest::newRow("left and right") << true << int(Qt::LeftButton | Qt::RightButton) << false;
    QTest::newRow("no button") << true << int(Qt::NoButton) << false;
    QTest::newRow("left without current item") << false << int(Qt::LeftButton) << false;
}

void TestUebungViewer::mouseButtonsStartingDrag()
{
    QFETCH(bool, current);
    QFETCH(int, buttons);
    QFETCH(bool, drag);

    RecordingViewer viewer(nullptr, true);
    QVERIFY(shownWithThree(viewer));
    // The current item is row 0 while the pointer moves over row 1. The expected text 1001a thus
    // shows that the drag takes the current item, not the one under the pointer.
    viewer.setCurrentItem(current ? viewer.topLevelItem(0) : nullptr);
    const int itemCount = viewer.topLevelItemCount();

    moveMouse(viewer.viewport(), viewer.visualItemRect(viewer.topLevelItem(1)).center(),
              Qt::MouseButtons(buttons));
    QCOMPARE(viewer.texts, drag ? QStringList{ QStringLiteral("1001a") } : QStringList());
    QCOMPARE(viewer.actions, drag ? QList<Qt::DropActions>{ Qt::MoveAction } : QList<Qt::DropActions>());
    // The drag offers a move, yet the exercise stays in the list.
    QCOMPARE(viewer.topLevelItemCount(), itemCount);
    // The list's own selection by dragging is not used.
    QCOMPARE(viewer.currentItem(), current ? viewer.topLevelItem(0) : nullptr);
}

void TestUebungViewer::fontChangeRefits()
{
    UebungViewer viewer(nullptr, false);
    viewer.ListChanged(three);
    const int before = viewer.columnWidth(0);
    QFont bigger = viewer.font();
    // Needs a default font sized in points; for one sized in pixels pointSizeF() is -1.
    bigger.setPointSizeF(bigger.pointSizeF() * 3);
    // setFont() delivers the font change before it returns, so the new width can be read without
    // running the event loop.
    viewer.setFont(bigger);
    QVERIFY(viewer.columnWidth(0) > before);
}

JORV_TEST_MAIN(TestUebungViewer)

} // namespace tst_uebungviewer
#include "tst_uebungviewer.moc"
