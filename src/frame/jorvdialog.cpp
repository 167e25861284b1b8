/*
 * Gives the editors their common window: the row of buttons, the way to close, printing and
 * fitting the size. The Close button and reject() both call close(), which leads to closeEvent()
 * and from there to askForSave(); that asks modified() and, on the user's wish, save(). print()
 * and preview() both end in printPreview(), which opens a painter and hands it to printContents().
 * The base versions of these virtual methods mostly just trace or give a neutral answer, so a
 * subclass supplies the data, and its modified() and save() decide together whether a close goes
 * through.
 */
#include "jorvdialog.h"

#include "core/basetext.h"
#include "core/usermessages.h"
#include "documentseam.h"
#include "helpviewer.h"
#include "iconprovider.h"
#include "jorvdecimalbox.h"
#include "jorvtoucharea.h"
#include "model/addressdb.h"
#include "printerdialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>

namespace {

// Customised title bar with title, maximise and close buttons; no window
// type bits, so a dialog with a parent sits inside it.
const Qt::WindowFlags dialogFlags = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint
                                    | Qt::WindowCloseButtonHint;

// One line of the table below: what a button shows, which slot it calls and which grid cell it
// sits in.
struct ButtonSpec
{
    // A 0 marks a button that no flag can leave out of the row.
    int flag;
    int text;        // base text
    int icon;        // icon table id
    // The text made by SLOT(), looked up in the dialog by name at run time. A slot renamed without
    // its entry here still compiles, but its button then does nothing.
    const char* slot;
    int row;
    int column;
    Qt::Alignment alignment;
};

// In the order of making, which is the tab order. Help moves above Close when
// Undo is there too (see createButtons).
const ButtonSpec buttonSpecs[] = {
    { JorvDialog::PrintButton, 77, IconPrint, SLOT(print()), 2, 0, Qt::AlignRight },
    { JorvDialog::PreviewButton, 79, IconPreview, SLOT(preview()), 2, 1, Qt::AlignRight },
    { JorvDialog::TestButton, 82, IconCheck, SLOT(test()), 2, 2, Qt::AlignRight },
    { JorvDialog::UndoButton, 72, IconUndo, SLOT(askForUndo()), 2, 3, Qt::AlignRight },
    { JorvDialog::HelpButton, 76, IconHelp, SLOT(help()), 2, 3, Qt::AlignRight },
    { JorvDialog::SaveButton, 64, IconSave, SLOT(save()), 2, 4, Qt::AlignRight },
    { 0, 66, IconClose, SLOT(close()), 2, 5, Qt::AlignCenter },
};

// The button gets no parent here: adding it to the grid gives it to the widget the grid sits on,
// which then owns it.
QPushButton* makeButton(QWidget* dialog, const ButtonSpec& spec)
{
    auto* button = new QPushButton(IconProvider::getIcon(spec.icon), baseText(spec.text));
    QObject::connect(button, SIGNAL(clicked()), dialog, spec.slot);
    return button;
}

// A button of no size: reachable by its shortcut role only, never by Tab.
QPushButton* makeInvisibleButton(QWidget* dialog, const char* slot)
{
    // The parent is named at once because this button goes into no layout that would take it over.
    auto* button = new QPushButton(dialog);
    button->setFixedSize(0, 0);
    button->setFocusPolicy(Qt::NoFocus);
    QObject::connect(button, SIGNAL(clicked()), dialog, slot);
    return button;
}

} // namespace

// The database may be null; the dialog then follows no record signals.
JorvDialog::JorvDialog(QWidget* parent, AddressDB* database, ReglementDB* rules, const QPixmap&)
    : QDialog(parent), db(database), reglement(rules)
{
    setModal(false);
    // The dialog frees itself after an accepted close, so it has to be made with new, and a
    // pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(dialogFlags);
    if (db) {
        // Connecting to the base's virtual slots is enough: the call reaches a subclass's override
        // without a connection of its own.
        connect(db, &AddressDB::signalVereinChanged, this, &JorvDialog::slotVereinChanged);
        connect(db, &AddressDB::signalSportlerChanged, this, &JorvDialog::slotSportlerChanged);
        connect(db, &AddressDB::signalVereinRemoved, this, &JorvDialog::slotVereinRemoved);
        connect(db, &AddressDB::signalSportlerRemoved, this, &JorvDialog::slotSportlerRemoved);
    }
    setSizeGripEnabled(false);
}

JorvDialog::~JorvDialog() = default;

QWidget* JorvDialog::createButtons(QWidget* dialog, QLayout* layout, int flags)
{
    QWidget* row = nullptr;
    if (flags) {
        QGridLayout* grid = nullptr;
        if (layout) {
            row = new QWidget(dialog);
            layout->addWidget(row);
            grid = new QGridLayout(row);
        } else {
            // The grid becomes the dialog's own layout here, so the dialog must not have one yet;
            // Qt refuses a second.
            row = dialog;
            grid = new QGridLayout(dialog);
        }
        grid->setAlignment(Qt::AlignBottom);
        grid->setContentsMargins(0, 0, 0, 0);
        for (const ButtonSpec& spec : buttonSpecs) {
            // Close has flag 0 and so passes this test whatever the flags are.
            if (spec.flag && !(flags & spec.flag))
                continue;
            QPushButton* button = makeButton(dialog, spec);
            // Undo and Help share row 2, column 3 in the table. With UndoButton and HelpButton
            // both set, Undo keeps that cell and Help goes to row 1, column 5, over Close; with
            // HelpButton alone it stays in row 2, column 3.
            if (spec.flag == HelpButton && (flags & UndoButton))
                grid->addWidget(button, 1, 5, Qt::AlignCenter);
            else
                grid->addWidget(button, spec.row, spec.column, spec.alignment);
        }
    }
    QPushButton* enter = makeInvisibleButton(dialog, SLOT(mapEnterToTab()));
    // As the default button it is clicked when Return reaches the dialog, and its slot then moves
    // the focus on. A button of the row that has the focus takes Return itself, since push buttons
    // in a dialog are auto-default.
    enter->setDefault(true);
    makeInvisibleButton(dialog, SLOT(help()));
    return row;
}

// Goes through the application's widgets, hidden ones included, and gives the first match. The
// name is compared with the meta object's, so a class without Q_OBJECT is found only under the
// name of its nearest base that has it.
JorvDialog* JorvDialog::findDialog(const char* className, int id)
{
    if (!className)
        return nullptr;
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) {
        auto* dialog = qobject_cast<JorvDialog*>(widget);
        if (dialog && std::strcmp(dialog->metaObject()->className(), className) == 0 && dialog->id() == id)
            return dialog;
    }
    return nullptr;
}

void JorvDialog::bringToFront()
{
    show();
    raise();
    activateWindow();
}

// The queued call belongs to the dialog, so Qt drops it if the dialog is destroyed before the
// event loop gets to it.
void JorvDialog::fitToContent()
{
    // Widgets added to a shown window show through the event loop: the size
    // is taken once they do.
    QMetaObject::invokeMethod(this, &JorvDialog::fitToShownContent, Qt::QueuedConnection);
}

void JorvDialog::fitToShownContent()
{
    // The layouts ask again what the scroll areas' contents want.
    for (QAbstractScrollArea* area : findChildren<QAbstractScrollArea*>(QString(), Qt::FindDirectChildrenOnly))
        area->updateGeometry();
    // The outdated size hints have to go before the sub-window is asked for its own below, or the
    // old size would be taken again.
    updateGeometry();
    auto* window = qobject_cast<QMdiSubWindow*>(parentWidget());
    QMdiArea* area = window ? window->mdiArea() : nullptr;
    if (!area) {
        adjustSize();
        return;
    }
    const QRect room = area->viewport()->rect();
    // The hint is cut to the area in view first and raised to the minimum last, so a sub-window
    // whose minimum is larger than the area still gets that minimum.
    QRect wanted(window->pos(), window->sizeHint().boundedTo(room.size()).expandedTo(window->minimumSizeHint()));
    // Moves the window left only as far as needed. In an area 800 wide (right edge 799), a window
    // at x 500 that wants 400 would end at 899; it is moved to end at 799 and starts at 400. One
    // 900 wide may end at 899, so that its left edge stops at 0 rather than leaving the area.
    wanted.moveRight(qMin(wanted.right(), qMax(room.right(), wanted.width() - 1)));
    wanted.moveBottom(qMin(wanted.bottom(), qMax(room.bottom(), wanted.height() - 1)));
    window->setGeometry(wanted);
}

// Starts with modified(), so a dialog without changes closes without a question. An answer of
// false means that the dialog has to stay open.
bool JorvDialog::askForSave()
{
    if (!modified())
        return true;
    raise();
    UserPrompt question;
    question.title = windowTitle();
    question.text = tr("Die Daten wurden bearbeitet, aber noch nicht gespeichert.<br><br>Was wollen Sie tun?");
    question.icon = QMessageBox::Warning;
    question.buttons = QMessageBox::Save | QMessageBox::Discard | QMessageBox::Abort;
    question.defaultButton = QMessageBox::Save;
    question.parent = this;
    const int answer = askUser(question).button;
    if (answer == QMessageBox::Abort)
        return false;
    // save() runs only when Save was chosen; an answer that is neither Abort nor Save counts as
    // discarding.
    if (answer != QMessageBox::Save || save())
        return true;

    UserPrompt failed;
    failed.title = windowTitle();
    failed.text = tr("Die Daten konnten nicht gespeichert werden!");
    failed.icon = QMessageBox::Critical;
    failed.buttons = QMessageBox::Discard | QMessageBox::Retry;
    failed.defaultButton = QMessageBox::Retry;
    failed.parent = this;
    // Retry does not call save() again here: it gives false, so the dialog stays open with its
    // changes and the user can correct them and save once more.
    return askUser(failed).button == QMessageBox::Discard;
}

// A class that keeps this default is found by findDialog() with the id -1.
int JorvDialog::id()
{
    return -1;
}

// While this is false, askForSave() never reaches save(), so a dialog that edits something has to
// override both.
bool JorvDialog::modified()
{
    return false;
}

// This slot and the three after it change nothing in the dialog; a subclass that shows such
// records overrides them to follow the database.
void JorvDialog::slotVereinChanged(int ID)
{
    std::printf("Vereine %d changed\n", ID);
}

void JorvDialog::slotSportlerChanged(int ID)
{
    std::printf("Sportler %d changed\n", ID);
}

void JorvDialog::slotVereinRemoved(int ID)
{
    std::printf("Verein '%d' removed\n", ID);
}

void JorvDialog::slotSportlerRemoved(int ID)
{
    std::printf("Sportler '%d' removed\n", ID);
}

void JorvDialog::undoAll()
{
    std::printf("undoAll\n");
}

void JorvDialog::test()
{
    std::printf("test\n");
}

void JorvDialog::print()
{
    QPrinter printer(QPrinter::HighResolution);
    PrinterDialog dialog(&printer, nullptr);
    // 1 is QDialog::Accepted; with any other result nothing is painted.
    if (dialog.exec() == 1)
        printPreview(dialog.printer());
}

void JorvDialog::preview()
{
    // The preview has no parent, so the pointer alone owns it and frees it on each way out, the
    // early return included.
    const std::unique_ptr<QDialog> preview = createPrintPreview(nullptr, Qt::WindowFlags());
    // Any installed preview names its signal so; without it nothing could be shown.
    if (!connect(preview.get(), SIGNAL(paintRequested(QPrinter*)), this, SLOT(printPreview(QPrinter*)))) {
        qWarning("JorvDialog::preview: %s has no paintRequested(QPrinter*)", preview->metaObject()->className());
        return;
    }
    runDialog(*preview);
}

bool JorvDialog::save()
{
    std::printf("save\n");
    return true;
}

void JorvDialog::help()
{
    HelpViewer::showHelp(metaObject()->className());
}

// QDialog's own reject() hides the dialog without a close event, and unsaved changes would be lost
// without a question.
void JorvDialog::reject()
{
    close();
}

void JorvDialog::mapEnterToTab()
{
    focusNextChild();
}

void JorvDialog::askForUndo()
{
    if (askYesNo(windowTitle(), tr("Sollen alle Eingaben seit dem letzten 'Speichern' gelöscht werden ?"),
                 QMessageBox::Question, true, this))
        undoAll();
}

void JorvDialog::printPreview(QPrinter* printer)
{
    QPainter painter;
    if (!printer || !painter.begin(printer)) {
        qWarning("JorvDialog::printPreview: the printer cannot be painted on");
        return;
    }
    // The counter is local, so each run counts from 0 again, also when a preview asks for its
    // pages repeatedly.
    int page = 0;
    printContents(&painter, &page, 1);
    // Ends the painting, and with it the print job, while the caller's printer is certain to
    // exist.
    painter.end();
}

void JorvDialog::printContents(QPainter*, int*, int)
{
    std::printf("printContents\n");
}

void JorvDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape that reaches the dialog while its field holds a number it
    // refused drops that text, as the field's warning says, and closes
    // nothing.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // The dialog's focusWidget() is the child that has its focus or had it last, so the box is
        // found even when the key was sent to the dialog itself.
        auto* box = qobject_cast<JorvDecimalBox*>(focusWidget());
        if (box && box->holdsTyped()) {
            box->dropTyped();
            box->setFocus(Qt::OtherFocusReason);
            event->accept();
            return;
        }
    }
    // QDialog turns Escape into reject(), which closes through closeEvent(), and Return into a
    // click on the default button.
    QDialog::keyPressEvent(event);
}

// QDialog::closeEvent() must not be called from here: it calls reject() on a visible dialog, and
// reject() calls close() again.
void JorvDialog::closeEvent(QCloseEvent* event)
{
    if (askForSave()) {
        // The result is Accepted after Discard as well, so it does not tell whether anything was
        // saved.
        setResult(QDialog::Accepted);
        event->accept();
    } else {
        event->ignore();
    }
}

WidgetDialog::WidgetDialog(QWidget* content, QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    // The layout has to exist before the touch area is made: the area gives a parent without a
    // layout one of its own, and this one would then be refused.
    auto* layout = new QVBoxLayout(this);
    auto* area = new JorvTouchArea(this);
    layout->addWidget(area);

    auto* page = new QWidget(this);
    auto* pageLayout = new QVBoxLayout(page);
    // Without content the dialog shows just its button.
    if (content)
        pageLayout->addWidget(content);
    auto* row = new QHBoxLayout();
    pageLayout->addLayout(row);
    row->addStretch(10);
    auto* ok = new QPushButton(QStringLiteral("OK"), page);
    row->addWidget(ok);
    row->addStretch(10);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // Comes last because the area sizes the dialog by the page's size hint at this moment; what is
    // added to the page later would not count.
    area->setWidget(page);
}

WidgetDialog::~WidgetDialog() = default;
