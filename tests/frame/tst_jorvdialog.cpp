/*
 * Runs JorvDialog and WidgetDialog through Qt Test, driving them by keys, clicks, signals and
 * direct calls. EditDialog overrides the base's hooks and writes each editing, printing or
 * database call into a string list, which the tests compare with the expected sequence. Prompts
 * and modal dialogs are answered by a PromptRecorder, so it has to exist, with its answers queued,
 * before the action that asks. Dialogs delete themselves on close through a posted event, so tests
 * that close one create it on the heap, watch it through a QPointer and deliver the pending
 * deletes before checking that it is gone.
 */
#include "core/basetext.h"
#include "frame/documentseam.h"
#include "frame/helpviewer.h"
#include "frame/iconprovider.h"
#include "frame/jorvdialog.h"
#include "model/addressdb.h"
#include "testsupport.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>
#include "testmain.h"

namespace {

// An editor that records what the base calls on it.
class EditDialog : public JorvDialog
{
    Q_OBJECT
public:
    explicit EditDialog(int recordId = 0, AddressDB* database = nullptr)
        : JorvDialog(nullptr, database, nullptr, QPixmap()), recordId(recordId)
    {
    }

    int id() override { return recordId; }
    bool modified() override { return changed; }
    // The attempt is logged before its outcome is decided, so a failed save counts too. The
    // changed flag is cleared only on success; after a failure modified() goes on returning true.
    bool save() override
    {
        calls << QStringLiteral("save");
        if (saveSucceeds)
            changed = false;
        return saveSucceeds;
    }
    void undoAll() override { calls << QStringLiteral("undoAll"); }
    void test() override { calls << QStringLiteral("test"); }
    void slotVereinChanged(int ID) override { calls << QStringLiteral("Verein changed %1").arg(ID); }
    void slotSportlerChanged(int ID) override { calls << QStringLiteral("Sportler changed %1").arg(ID); }
    void slotVereinRemoved(int ID) override { calls << QStringLiteral("Verein removed %1").arg(ID); }
    void slotSportlerRemoved(int ID) override { calls << QStringLiteral("Sportler removed %1").arg(ID); }
    // The page number is logged before it is advanced, so the entry shows what the caller passed
    // in. A log of just "printContents 0 1" therefore means one call, starting at page 0 with 1 as
    // the last argument.
    void printContents(QPainter* painter, int* page, int last) override
    {
        calls << QStringLiteral("printContents %1 %2").arg(*page).arg(last);
        // The cast gives null if the painter works on anything but a printer. The tests only check
        // this pointer against null, because the printer may no longer exist once printing has
        // returned.
        printedOn = dynamic_cast<QPrinter*>(painter->device());
        painterActive = painter->isActive();
        painter->drawText(100, 100, QStringLiteral("Seite"));
        ++*page;
    }

    int recordId;
    bool changed = false;
    bool saveSucceeds = true;
    QStringList calls;
    QPrinter* printedOn = nullptr;
    bool painterActive = false;
};

// Adds nothing but a class name of its own. It is still an EditDialog by inheritance, which is
// what lets the findDialog test tell an exact class match from an inherited one.
class SubEditDialog : public EditDialog
{
    Q_OBJECT
public:
    using EditDialog::EditDialog;
};

// A dialog class that keeps the base's id.
class PlainDialog : public JorvDialog
{
    Q_OBJECT
public:
    explicit PlainDialog(QWidget* parent = nullptr) : JorvDialog(parent, nullptr, nullptr, QPixmap()) {}
};

// A preview of someone else's making: a dialog with the signal the editor
// dialogs connect to.
class OtherPreview : public QDialog
{
    Q_OBJECT
public:
    OtherPreview(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}
signals:
    void paintRequested(QPrinter* printer);
};

// One expected button and its cell in the grid. Rows list these in creation order, not just by
// position, because createButtons compares that order as well.
struct ButtonPlace
{
    int row;
    int column;
    int text;   // base text
    int icon;   // icon table id
    Qt::Alignment alignment;
};

// QIcon has no equality operator, so icons are compared by the pixels they render. The fixed size
// and format keep two renderings of the same icon comparable.
QImage imageOf(const QIcon& icon)
{
    return icon.pixmap(QSize(22, 22)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Buttons inside a separate row widget are grandchildren of the dialog and are left out. When the
// grid lies on the dialog itself its buttons are included, so the caller has to filter them.
QList<QPushButton*> directButtons(QWidget* dialog)
{
    return dialog->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
}

// deleteLater() only posts an event, and a test function does not return to an event loop before
// its checks. Sending the deferred deletes by hand, for all receivers, makes the deletion visible
// to the next line.
void deliverDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Lets a list of places travel through QTest::addColumn and QFETCH. The macro specialises a Qt
// template and so has to stand at global scope, after the unnamed namespace has ended.
Q_DECLARE_METATYPE(QList<ButtonPlace>)

// What a dialog builds once it is open: it asks for its size, and makes do
// with little.
class Wanting : public QWidget
{
public:
    Wanting(const QSize& wanted, QWidget* parent) : QWidget(parent), wanted(wanted) {}
    QSize sizeHint() const override { return wanted; }
    // Far smaller than the wanted size, so that a layout may squeeze the widget. Otherwise a
    // widget wanting 900 x 700 could not end up in a sub-window of 600 x 400.
    QSize minimumSizeHint() const override { return QSize(50, 30); }

private:
    QSize wanted;
};

// Qt Test runs the private slots in the order declared here. A slot ending in _data is not a test
// itself: it fills the table for its namesake, which then runs once per row.
class TestJorvDialog : public QObject
{
    Q_OBJECT
private slots:
    void constructorSetsUpWindow();
    void followsDatabaseSignals();
    void unmodifiedClosesAtOnce();
    void modifiedAsksOnEscape_data();
    void modifiedAsksOnEscape();
    void createButtons_data();
    void createButtons();
    void buttonsCallSlots();
    void undoAsksFirst_data();
    void undoAsksFirst();
    void noFlagsOnlyInvisibleButtons();
    void findDialogMatchesExactClassAndId();
    void bringToFrontShows();
    void fitToContent_data();
    void fitToContent();
    void printOnAcceptedPrinter();
    void printCancelled();
    void previewPaintsThroughPlainPreview();
    void previewThroughInstalledFactory();
    void widgetDialogWithoutContent();
    void widgetDialogOwnsContent();
};

void TestJorvDialog::constructorSetsUpWindow()
{
    // This dialog may live on the stack despite WA_DeleteOnClose because nothing here closes it.
    // Closing it would schedule a delete of an object that did not come from the heap.
    EditDialog dialog;
    // Title, maximise and close buttons, no minimise button; without a parent
    // the toolkit makes it a window of its own.
    const Qt::WindowFlags title = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint
                                  | Qt::WindowCloseButtonHint;
    QCOMPARE(dialog.windowFlags() & title, title);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(dialog.isWindow());
    QVERIFY(dialog.testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!dialog.isModal());
    QVERIFY(!dialog.isSizeGripEnabled());

    // With a parent the flags name no window type: it sits inside the parent.
    QWidget phase;
    // Owned by phase, which deletes it at the end of the test.
    auto* inside = new PlainDialog(&phase);
    QCOMPARE(inside->windowType(), Qt::Widget);
    QCOMPARE(inside->windowFlags() & title, title);
    QVERIFY(!inside->isWindow());
}

void TestJorvDialog::followsDatabaseSignals()
{
    // Declared before the dialog, so the dialog is destroyed first and the database outlives its
    // listener. The signals are emitted directly; no records are needed.
    AddressDB db;
    EditDialog dialog(0, &db);
    emit db.signalVereinChanged(3);
    emit db.signalSportlerChanged(4);
    emit db.signalVereinRemoved(5);
    emit db.signalSportlerRemoved(6);
    // A name change must add no entry: the expected list below ends with the 6 of the signal
    // before. The different numbers also show that each signal reaches its own slot with its own
    // argument.
    emit db.signalNameChanged(7);
    QCOMPARE(dialog.calls, QStringList({ "Verein changed 3", "Sportler changed 4", "Verein removed 5",
                                         "Sportler removed 6" }));
}

void TestJorvDialog::unmodifiedClosesAtOnce()
{
    PromptRecorder recorder;
    QPointer<EditDialog> dialog = new EditDialog;
    dialog->show();
    QVERIFY(dialog->close());
    // Closing has only scheduled the deletion, so the object is still there and its result can be
    // read. After deliverDeletes() that would be too late.
    QVERIFY(dialog);
    // 1 is QDialog::Accepted.
    QCOMPARE(dialog->result(), 1);
    QVERIFY(recorder.prompts.isEmpty());
    deliverDeletes();
    QVERIFY(!dialog);
}

void TestJorvDialog::modifiedAsksOnEscape_data()
{
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("saveSucceeds");
    QTest::addColumn<bool>("staysOpen");
    // Number of "save" entries in the log. It is compared only where the dialog stays open, since
    // the log is otherwise deleted along with the dialog.
    QTest::addColumn<int>("saves");

    QTest::newRow("abort") << QList<int>{ QMessageBox::Abort } << true << true << 0;
    QTest::newRow("save") << QList<int>{ QMessageBox::Save } << true << false << 1;
    QTest::newRow("discard") << QList<int>{ QMessageBox::Discard } << true << false << 0;
    // Retry leads back to the open dialog and does not save again by itself, hence one save and
    // not two.
    QTest::newRow("save fails, retry") << QList<int>{ QMessageBox::Save, QMessageBox::Retry } << false << true << 1;
    // Discard in the second prompt closes the dialog even though the save failed and the data is
    // still marked as changed.
    QTest::newRow("save fails, discard") << QList<int>{ QMessageBox::Save, QMessageBox::Discard } << false << false
                                         << 1;
}

void TestJorvDialog::modifiedAsksOnEscape()
{
    QFETCH(QList<int>, answers);
    QFETCH(bool, saveSucceeds);
    QFETCH(bool, staysOpen);
    QFETCH(int, saves);

    PromptRecorder recorder;
    // One answer per expected prompt, in the order asked: for "save fails, retry" the first goes
    // to the question and the second to the failure message.
    for (int answer : answers)
        recorder.queueAnswer(answer);
    QPointer<EditDialog> dialog = new EditDialog;
    dialog->setWindowTitle(QStringLiteral("Sportler bearbeiten"));
    // Stands for the user's input, which must survive when the dialog stays open.
    auto* name = new QLineEdit(QStringLiteral("Müller"), dialog);
    dialog->changed = true;
    dialog->saveSucceeds = saveSucceeds;
    dialog->show();

    // The key is delivered synchronously, so all prompts have been answered and recorded when this
    // call returns.
    QTest::keyClick(dialog, Qt::Key_Escape);

    // Catches both an extra prompt and a missing one, and has to come before prompts[0] and
    // prompts[1] are accessed.
    QCOMPARE(recorder.prompts.size(), answers.size());
    const UserPrompt& question = recorder.prompts[0];
    QCOMPARE(question.title, QStringLiteral("Sportler bearbeiten"));
    QCOMPARE(question.text,
             QStringLiteral("Die Daten wurden bearbeitet, aber noch nicht gespeichert.<br><br>Was wollen Sie tun?"));
    QCOMPARE(question.icon, int(QMessageBox::Warning));
    QCOMPARE(question.buttons, int(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Abort));
    QCOMPARE(question.defaultButton, int(QMessageBox::Save));
    if (answers.size() > 1) {
        const UserPrompt& failed = recorder.prompts[1];
        QCOMPARE(failed.title, QStringLiteral("Sportler bearbeiten"));
        QCOMPARE(failed.text, QStringLiteral("Die Daten konnten nicht gespeichert werden!"));
        QCOMPARE(failed.icon, int(QMessageBox::Critical));
        QCOMPARE(failed.buttons, int(QMessageBox::Discard | QMessageBox::Retry));
        QCOMPARE(failed.defaultButton, int(QMessageBox::Retry));
    }
    // Delivered in both cases: a dialog that stays open must not have a deletion pending either.
    deliverDeletes();
    if (staysOpen) {
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->changed);
        QCOMPARE(name->text(), QStringLiteral("Müller"));
        QCOMPARE(dialog->calls.count(QStringLiteral("save")), saves);
        // It was never closed and has no parent, so nothing else would delete it.
        delete dialog;
    } else {
        QVERIFY(!dialog);
    }
}

void TestJorvDialog::createButtons_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("withLayout");
    QTest::addColumn<QList<ButtonPlace>>("places");

    // All buttons but one variant of help share row 2, each with a fixed column; a button left out
    // leaves its column empty rather than moving the others. Close is expected in every row of the
    // table, whatever the flags.
    const ButtonPlace print{ 2, 0, 77, IconPrint, Qt::AlignRight };
    const ButtonPlace preview{ 2, 1, 79, IconPreview, Qt::AlignRight };
    const ButtonPlace test{ 2, 2, 82, IconCheck, Qt::AlignRight };
    const ButtonPlace undo{ 2, 3, 72, IconUndo, Qt::AlignRight };
    const ButtonPlace save{ 2, 4, 64, IconSave, Qt::AlignRight };
    const ButtonPlace close{ 2, 5, 66, IconClose, Qt::AlignCenter };
    // Help takes undo's cell (2, 3) when there is no undo button. With undo present it moves to
    // row 1, above close, and is centred like it.
    const ButtonPlace helpBeside{ 2, 3, 76, IconHelp, Qt::AlignRight };
    const ButtonPlace helpAbove{ 1, 5, 76, IconHelp, Qt::AlignCenter };

    QTest::newRow("help alone") << 0x20 << true << QList<ButtonPlace>{ helpBeside, close };
    // 0x24 is 0x20, the bit used alone for help above, plus 0x04 for undo. Both are present, so
    // help goes to (1, 5); it is still created after undo and before close.
    QTest::newRow("help with undo") << 0x24 << true << QList<ButtonPlace>{ undo, helpAbove, close };
    QTest::newRow("print and preview, on the dialog")
        << 0x11 << false << QList<ButtonPlace>{ print, preview, close };
    // The complement also sets every bit above 0x3f, and these must not produce further buttons.
    QTest::newRow("every bit but help")
        << ~0x20 << true << QList<ButtonPlace>{ print, preview, test, undo, save, close };
    QTest::newRow("all") << 0x3f << false
                         << QList<ButtonPlace>{ print, preview, test, undo, helpAbove, save, close };
}

void TestJorvDialog::createButtons()
{
    QFETCH(int, flags);
    QFETCH(bool, withLayout);
    QFETCH(QList<ButtonPlace>, places);

    EditDialog dialog;
    // A null layout is a case of its own: createButtons then has to put its grid on the dialog
    // itself instead of adding a row widget to the layout.
    QVBoxLayout* layout = withLayout ? new QVBoxLayout(&dialog) : nullptr;
    if (layout)
        layout->addWidget(new QLineEdit(&dialog));
    JorvDialog::createButtons(&dialog, layout, flags);

    QGridLayout* grid = nullptr;
    if (layout) {
        // The line edit and one widget holding the whole button row; the buttons are not added to
        // the layout one by one.
        QCOMPARE(layout->count(), 2);
        QWidget* row = layout->itemAt(1)->widget();
        QVERIFY(row);
        QCOMPARE(row->parentWidget(), &dialog);
        grid = qobject_cast<QGridLayout*>(row->layout());
    } else {
        grid = qobject_cast<QGridLayout*>(dialog.layout());
    }
    QVERIFY(grid);
    QCOMPARE(grid->alignment(), Qt::AlignBottom);
    QCOMPARE(grid->contentsMargins(), QMargins(0, 0, 0, 0));
    // Together with the lookup of each place below, this rules out surplus buttons at positions
    // the table does not name.
    QCOMPARE(grid->count(), places.size());

    QList<QWidget*> inOrder;
    for (const ButtonPlace& place : places) {
        QLayoutItem* item = grid->itemAtPosition(place.row, place.column);
        QVERIFY2(item, qPrintable(QStringLiteral("nothing at %1, %2").arg(place.row).arg(place.column)));
        auto* button = qobject_cast<QPushButton*>(item->widget());
        QVERIFY(button);
        QCOMPARE(button->text(), baseText(place.text));
        QCOMPARE(imageOf(button->icon()), imageOf(IconProvider::getIcon(place.icon)));
        QCOMPARE(item->alignment(), place.alignment);
        inOrder << button;
    }
    // The buttons were made in the order of the table: that is the tab order.
    const QList<QPushButton*> made = grid->parentWidget()->findChildren<QPushButton*>();
    QList<QWidget*> madeOrder;
    for (QPushButton* button : made) {
        // Without a layout the grid's parent is the dialog, so the search also finds the two
        // invisible buttons. Only those placed in the grid count for the order.
        if (grid->indexOf(button) >= 0)
            madeOrder << button;
    }
    QCOMPARE(madeOrder, inOrder);

    // And the two invisible buttons, the first of them the default.
    QList<QPushButton*> invisible = directButtons(&dialog);
    // Drops the grid's buttons, which are direct children when the grid lies on the dialog. With a
    // row widget there is nothing to drop.
    invisible.erase(std::remove_if(invisible.begin(), invisible.end(),
                                   [grid](QPushButton* button) { return grid->indexOf(button) >= 0; }),
                    invisible.end());
    QCOMPARE(invisible.size(), 2);
    // A maximum size of zero is what makes these buttons invisible.
    QCOMPARE(invisible[0]->maximumSize(), QSize(0, 0));
    QCOMPARE(invisible[1]->maximumSize(), QSize(0, 0));
    QVERIFY(invisible[0]->isDefault());
}

void TestJorvDialog::buttonsCallSlots()
{
    PromptRecorder recorder;
    QPointer<EditDialog> dialog = new EditDialog;
    JorvDialog::createButtons(dialog, new QVBoxLayout(dialog), JorvDialog::TestButton | JorvDialog::SaveButton);
    dialog->show();
    const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
    // Finds a button by its base text number, the same numbers as in the table above: 82 test, 64
    // save, 66 close. The result is null if there is no such button.
    auto byText = [&](int text) {
        for (QPushButton* button : buttons) {
            if (button->text() == baseText(text))
                return button;
        }
        return static_cast<QPushButton*>(nullptr);
    };
    QTest::mouseClick(byText(82), Qt::LeftButton);
    QTest::mouseClick(byText(64), Qt::LeftButton);
    // Has to be compared before the close button is clicked, because the log disappears with the
    // dialog.
    QCOMPARE(dialog->calls, QStringList({ "test", "save" }));
    QTest::mouseClick(byText(66), Qt::LeftButton);
    deliverDeletes();
    QVERIFY(!dialog);
    // The dialog was never marked as changed, so closing it asks nothing.
    QVERIFY(recorder.prompts.isEmpty());
}

void TestJorvDialog::undoAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("yes") << int(QMessageBox::Yes) << QStringList{ "undoAll" };
    // An empty list: declining must leave undoAll() uncalled.
    QTest::newRow("no") << int(QMessageBox::No) << QStringList();
}

void TestJorvDialog::undoAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(QStringList, calls);
    PromptRecorder recorder;
    recorder.queueAnswer(answer);
    EditDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Verein"));
    JorvDialog::createButtons(&dialog, new QVBoxLayout(&dialog), JorvDialog::UndoButton);
    auto* grid = dialog.findChild<QGridLayout*>();
    // Undo is fetched by its place, row 2 and column 3, as laid down in createButtons_data.
    auto* undo = qobject_cast<QPushButton*>(grid->itemAtPosition(2, 3)->widget());
    dialog.show();
    QTest::mouseClick(undo, Qt::LeftButton);
    QCOMPARE(recorder.prompts.size(), 1);
    const UserPrompt& question = recorder.prompts[0];
    QCOMPARE(question.title, QStringLiteral("Verein"));
    QCOMPARE(question.text, QStringLiteral("Sollen alle Eingaben seit dem letzten 'Speichern' gelöscht werden ?"));
    QCOMPARE(question.buttons, int(QMessageBox::Yes | QMessageBox::No));
    QCOMPARE(question.defaultButton, int(QMessageBox::Yes));
    QCOMPARE(dialog.calls, calls);
}

void TestJorvDialog::noFlagsOnlyInvisibleButtons()
{
    PromptRecorder recorder;
    QPointer<EditDialog> dialog = new EditDialog;
    auto* layout = new QVBoxLayout(dialog);
    auto* first = new QLineEdit(dialog);
    auto* second = new QLineEdit(dialog);
    layout->addWidget(first);
    layout->addWidget(second);
    JorvDialog::createButtons(dialog, layout, 0);

    // Without flags there is no button row at all, not even a close button; the layout keeps just
    // its two line edits.
    QVERIFY(!dialog->findChild<QGridLayout*>());
    QCOMPARE(layout->count(), 2);
    const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
    QCOMPARE(buttons.size(), 2);
    for (QPushButton* button : buttons) {
        QCOMPARE(button->size(), QSize(0, 0));
        QCOMPARE(button->minimumSize(), QSize(0, 0));
        QCOMPARE(button->maximumSize(), QSize(0, 0));
    }
    QVERIFY(buttons[0]->isDefault());

    dialog->show();
    QApplication::setActiveWindow(dialog);
    // Keyboard focus only takes effect in an active window, so focusWidget() could not be relied
    // on without this wait.
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    first->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), first);
    // Return must move the focus to the next field instead of accepting the dialog. The checks
    // below cover both halves: focus on the second field, and a dialog still visible with its
    // result at 0.
    QTest::keyClick(first, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), second);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->result(), 0);

    // The second one opens the help.
    buttons[1]->click();
    QVERIFY(HelpViewer::viewer());
    QVERIFY(HelpViewer::viewer()->isVisible());
    // Hides the help window again, so that it does not stay on screen during the tests that
    // follow.
    HelpViewer::viewer()->hide();
    QVERIFY(recorder.prompts.isEmpty());
    delete dialog;
}

void TestJorvDialog::findDialogMatchesExactClassAndId()
{
    // None of these dialogs is ever shown, so the lookup must find hidden ones too.
    EditDialog five(5);
    EditDialog seven(7);
    SubEditDialog subFive(5);
    PlainDialog plain;

    QCOMPARE(JorvDialog::findDialog("EditDialog", 5), &five);
    QCOMPARE(JorvDialog::findDialog("EditDialog", 7), &seven);
    QCOMPARE(JorvDialog::findDialog("EditDialog", 6), nullptr);
    QCOMPARE(JorvDialog::findDialog("SubEditDialog", 5), &subFive);
    // Id 7 exists, but only on an EditDialog. Class and id have to match on the same object.
    QCOMPARE(JorvDialog::findDialog("SubEditDialog", 7), nullptr);
    // PlainDialog does not override id(), and the base's value is -1. Asking for 0 must therefore
    // find nothing.
    QCOMPARE(JorvDialog::findDialog("PlainDialog", -1), &plain);
    QCOMPARE(JorvDialog::findDialog("PlainDialog", 0), nullptr);
    // The plain dialog is a JorvDialog with id -1, yet the name of a base class must not match it.
    // The same holds for QDialog in the next line.
    QCOMPARE(JorvDialog::findDialog("JorvDialog", -1), nullptr);
    QCOMPARE(JorvDialog::findDialog("QDialog", 5), nullptr);
}

void TestJorvDialog::bringToFrontShows()
{
    EditDialog dialog(12);
    QVERIFY(!dialog.isVisible());
    JorvDialog* found = JorvDialog::findDialog("EditDialog", 12);
    QCOMPARE(found, &dialog);
    found->bringToFront();
    QVERIFY(dialog.isVisible());
}

void TestJorvDialog::fitToContent_data()
{
    QTest::addColumn<QPoint>("at");        // of the sub-window in the area
    QTest::addColumn<QSize>("content");    // wanted by what is added once the window is open
    // "Empty" means a default QSize, which is -1 x -1 and so not valid; fitToContent uses
    // isValid() to tell it from a fixed size.
    QTest::addColumn<QSize>("size");       // of the sub-window afterwards; empty: what it asks for
    QTest::addColumn<QPoint>("movedTo");   // (-1, -1): where it was; (-2, -2): its bottom right corner in the area's

    // The area's visible part is 600 x 400.
    QTest::newRow("grows to what it holds") << QPoint(20, 10) << QSize(300, 200) << QSize() << QPoint(-1, -1);
    QTest::newRow("no larger than the area") << QPoint(0, 0) << QSize(900, 700) << QSize(600, 400) << QPoint(-1, -1);
    // A sub-window at (500, 300) holding 300 x 200 would reach at least to (800, 500), beyond the
    // 600 x 400 area. It keeps its size and is pushed back until its bottom right corner meets the
    // area's.
    QTest::newRow("moved into the area") << QPoint(500, 300) << QSize(300, 200) << QSize() << QPoint(-2, -2);
    // Cut down to the full 600 x 400 it fits only at (0, 0), so it has to leave (100, 50).
    QTest::newRow("larger than the area, from its corner") << QPoint(100, 50) << QSize(900, 700) << QSize(600, 400)
                                                           << QPoint(0, 0);
}

// A dialog that builds what it shows once it is open (as once the file is
// free) takes the size its sub-window asks for then, within the area's
// visible part and moved into it; the widgets added show first. A dialog
// of its own takes its own size hint.
void TestJorvDialog::fitToContent()
{
    QFETCH(QPoint, at);
    QFETCH(QSize, content);
    QFETCH(QSize, size);
    QFETCH(QPoint, movedTo);

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* area = new QMdiArea(&window);
    layout->addWidget(area);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The frame takes its width on both sides, so it is added twice to leave exactly 600 x 400
    // inside. All positions in the table rest on that size, which the next line confirms.
    area->resize(600 + area->frameWidth() * 2, 400 + area->frameWidth() * 2);
    QCOMPARE(area->viewport()->size(), QSize(600, 400));

    auto* dialog = new EditDialog;
    auto* dialogLayout = new QVBoxLayout(dialog);
    // The sub-window takes over the dialog and belongs to the area, which belongs to window; all
    // of them go when window leaves its scope.
    QMdiSubWindow* sub = area->addSubWindow(dialog);
    // Starts deliberately small, so that reaching the expected size takes a real resize.
    sub->setGeometry(QRect(at, QSize(150, 100)));
    sub->show();
    // Lets the first showing and layout finish, so that the content below is added to a dialog
    // that is already open.
    QCoreApplication::processEvents();

    auto* added = new Wanting(content, dialog);
    dialogLayout->addWidget(added);
    dialog->fitToContent();
    // fitToContent() does not show the new widget during the call. That happens later from the
    // event loop, which the next line keeps running until the widget is visible.
    QVERIFY(!added->isVisible());
    QTRY_VERIFY(added->isVisible());
    // One more round of events, so that the resizing and moving are finished before anything is
    // measured.
    QCoreApplication::processEvents();

    // Includes the sub-window's frame and title and the dialog's margins, hence strictly more than
    // the content in both directions. A hint that left out the new widget would fail the check
    // below.
    const QSize asked = sub->sizeHint();
    QVERIFY2(asked.width() > content.width() && asked.height() > content.height(),
             qPrintable(QStringLiteral("%1x%2").arg(asked.width()).arg(asked.height())));
    QCOMPARE(sub->size(), size.isValid() ? size : asked);
    // Top left position that puts the bottom right corners together: a sub-window of 320 x 240
    // would belong at (280, 160).
    const QPoint corner(600 - sub->width(), 400 - sub->height());
    QCOMPARE(sub->pos(), movedTo == QPoint(-1, -1) ? at : movedTo == QPoint(-2, -2) ? corner : movedTo);

    // On its own.
    EditDialog own;
    auto* ownLayout = new QVBoxLayout(&own);
    own.resize(100, 80);
    own.show();
    QVERIFY(QTest::qWaitForWindowExposed(&own));
    ownLayout->addWidget(new Wanting(QSize(300, 200), &own));
    own.fitToContent();
    // Retried while events run, because fitting happens after the call has returned here as well.
    QTRY_COMPARE(own.size(), own.sizeHint());
}

void TestJorvDialog::printOnAcceptedPrinter()
{
    PromptRecorder recorder;
    const QString pdf = tempFilePath(QStringLiteral("sheet.pdf"));
    // Runs in place of the user while the print dialog is open; its return value becomes the
    // dialog's result.
    recorder.queueDialog([pdf](QDialog& dialog) {
        // The user picks "print to file"; the file name is confirmed below.
        auto* print = qobject_cast<QPrintDialog*>(&dialog);
        // Sends the output to a file, so the test needs no real printer.
        print->printer()->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    recorder.queueAnswer(QMessageBox::Save, pdf);
    EditDialog dialog;
    dialog.print();
    QCOMPARE(recorder.dialogs.size(), 1);
    QCOMPARE(recorder.dialogs[0].className, QStringLiteral("QPrintDialog"));
    QCOMPARE(dialog.calls, QStringList({ "printContents 0 1" }));
    QVERIFY(dialog.printedOn);
    QVERIFY(dialog.painterActive);
    // Can be checked at once, since print() has finished painting when it returns. A file that
    // does not exist has size 0 and fails as well.
    QVERIFY(QFileInfo(pdf).size() > 0);
}

void TestJorvDialog::printCancelled()
{
    PromptRecorder recorder;
    recorder.queueDialog(QDialog::Rejected);
    EditDialog dialog;
    dialog.print();
    QCOMPARE(recorder.dialogs.size(), 1);
    // Rejecting the print dialog must end the matter before any page is painted.
    QVERIFY(dialog.calls.isEmpty());
}

void TestJorvDialog::previewPaintsThroughPlainPreview()
{
    PromptRecorder recorder;
    int pages = 0;
    recorder.queueDialog([&pages](QDialog& dialog) {
        auto* view = dialog.findChild<QPrintPreviewWidget*>();
        // Makes the view ask for its pages now, so that the page count read next is filled in.
        view->updatePreview();
        pages = view->pageCount();
        return int(QDialog::Accepted);
    });
    EditDialog dialog;
    dialog.preview();
    QCOMPARE(recorder.dialogs.size(), 1);
    QCOMPARE(recorder.dialogs[0].className, QStringLiteral("PlainPrintPreview"));
    QCOMPARE(recorder.dialogs[0].title, baseText(79));
    QCOMPARE(dialog.calls, QStringList({ "printContents 0 1" }));
    QVERIFY(dialog.printedOn);
    QVERIFY(dialog.painterActive);
    QCOMPARE(pages, 1);
}

void TestJorvDialog::previewThroughInstalledFactory()
{
    // A marker that is never dereferenced. It differs from null, so the comparison with null below
    // only holds if the factory was really called, and called without a parent.
    QWidget* givenParent = reinterpret_cast<QWidget*>(1);
    // Installing a factory returns the one it replaces, which is kept in order to be put back.
    const PrintPreviewFactory before =
        setPrintPreviewFactory([&givenParent](QWidget* parent, Qt::WindowFlags flags) -> std::unique_ptr<QDialog> {
            givenParent = parent;
            return std::make_unique<OtherPreview>(parent, flags);
        });
    PromptRecorder recorder;
    const QString pdf = tempFilePath(QStringLiteral("preview.pdf"));
    recorder.queueDialog([pdf](QDialog& dialog) {
        QPrinter printer;
        printer.setOutputFileName(pdf);
        // The signal is handled synchronously, so the page is painted while this local printer
        // still exists.
        emit qobject_cast<OtherPreview*>(&dialog)->paintRequested(&printer);
        return int(QDialog::Accepted);
    });
    EditDialog dialog;
    dialog.preview();
    // Restored before the first check, because a failing QCOMPARE leaves the function at once. The
    // factory would then stay installed with a reference to the local givenParent.
    setPrintPreviewFactory(before);

    QCOMPARE(givenParent, nullptr);
    QCOMPARE(recorder.dialogs.size(), 1);
    QCOMPARE(recorder.dialogs[0].className, QStringLiteral("OtherPreview"));
    QCOMPARE(dialog.calls, QStringList({ "printContents 0 1" }));
    QVERIFY(QFileInfo(pdf).size() > 0);

    // The plain preview is back.
    QCOMPARE(QString::fromLatin1(createPrintPreview(nullptr, Qt::WindowFlags())->metaObject()->className()),
             QStringLiteral("PlainPrintPreview"));
}

void TestJorvDialog::widgetDialogWithoutContent()
{
    // Null content is allowed: the dialog then consists of its OK button.
    WidgetDialog dialog(nullptr, nullptr, Qt::WindowFlags());
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    const QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons[0]->text(), QStringLiteral("OK"));
    QVERIFY(buttons[0]->isVisible());
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    // One click must finish the dialog exactly once; the argument read below is the result code of
    // that signal.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished[0][0].toInt(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
}

void TestJorvDialog::widgetDialogOwnsContent()
{
    // The content starts without a parent; the dialog has to take it over, as the ancestor check
    // shows.
    QPointer<QLineEdit> content = new QLineEdit;
    auto* dialog = new WidgetDialog(content, nullptr, Qt::WindowFlags());
    dialog->show();
    QVERIFY(dialog->isAncestorOf(content));
    QVERIFY(content->isVisible());
    auto* ok = dialog->findChild<QPushButton*>();
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    // The button row lies below the content.
    QVERIFY(content->geometry().bottom() < ok->mapTo(content->parentWidget(), QPoint(0, 0)).y());
    delete dialog;
    // The QPointer turns null when its object is destroyed, which shows that the dialog deleted
    // the content with itself.
    QVERIFY(!content);
}

// The .moc include that follows is required because classes with Q_OBJECT are defined in this
// source file and not in a header.
JORV_TEST_MAIN(TestJorvDialog)
#include "tst_jorvdialog.moc"
