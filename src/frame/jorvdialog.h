// The base of every editor and working dialog of the office, and the small
// dialog that shows one widget with an "OK" button.
//
// A JorvDialog is a non-modal window that deletes itself when it is closed.
// It follows the club and person signals of the address database it is given
// (the four virtual slots), offers the row of standard buttons (print,
// preview, check, discard, help, save, close) and asks before it closes while
// it holds unsaved changes (modified()): Save, Discard or Abort, and after a
// failed save Discard or Retry. Every way out (Close, the window's close
// button, Escape, reject) reaches closeEvent, which may refuse; Escape only
// while the dialog's focus is on no decimal box holding a number it refused
// (that box drops the text instead, as its warning says). The questions go
// through askUser(), the printer and preview dialogs through runDialog().
// findDialog() finds the open dialog of a class and record id, so that an
// editor opens once per record. A dialog that builds what it shows once it
// is open takes the size it would have opened with (fitToContent()).
#pragma once

#include <QDialog>

class AddressDB;
class QCloseEvent;
class QLayout;
class QPainter;
class QPixmap;
class QPrinter;
class ReglementDB;

class JorvDialog : public QDialog
{
    Q_OBJECT

public:
    // Flags of createButtons(); Close is made whenever any flag is set.
    enum ButtonFlag {
        PrintButton = 0x01,
        TestButton = 0x02,
        UndoButton = 0x04,
        SaveButton = 0x08,
        PreviewButton = 0x10,
        HelpButton = 0x20,
    };

    // The icon is the dialog's symbol; the base does not show it.
    JorvDialog(QWidget* parent, AddressDB* database, ReglementDB* reglement, const QPixmap& icon);
    ~JorvDialog() override;

    // The row of standard buttons for the dialog, whose slots of the same
    // names the buttons call (every JorvDialog has them). With a layout the
    // grid sits on a new widget added to it, otherwise on the dialog itself.
    // Always, even for flags 0, two invisible buttons follow: the dialog's
    // default button, which turns Return into a step to the next field, and
    // one that opens the help. Returns the widget the grid sits on (null for
    // flags 0), for a dialog that builds its content later to let Tab reach
    // the content first (setTabChain()).
    static QWidget* createButtons(QWidget* dialog, QLayout* layout, int flags);

    // The open dialog of exactly this class (not a subclass) whose id() is
    // id; null when there is none.
    static JorvDialog* findDialog(const char* className, int id);

    void bringToFront();

    // Takes the size its content asks for now, as it did when it opened: in
    // a sub-window of an area of sub-windows, the sub-window's (within the
    // part of the area in view, moved into it where it would reach past
    // it); otherwise its own. Taken through the event loop, once what was
    // just added shows. For a dialog that builds what it shows only once
    // the file gives it.
    void fitToContent();

    // True when the dialog may be closed or left: nothing unsaved, saved, or
    // the changes discarded by the user.
    bool askForSave();

    // The id of the record being edited; -1 by default.
    virtual int id();
    // Whether the dialog holds changes not saved yet; false by default.
    virtual bool modified();

public slots:
    virtual void slotVereinChanged(int ID);
    virtual void slotSportlerChanged(int ID);
    virtual void slotVereinRemoved(int ID);
    virtual void slotSportlerRemoved(int ID);
    virtual void undoAll();
    virtual void test();
    // Asks for a printer and paints the contents on it.
    virtual void print();
    void preview();
    // True when saved; the default only traces.
    virtual bool save();
    // The help at the anchor named after the dialog's class.
    void help();
    // Every reject closes the dialog through closeEvent().
    void reject() override;
    void mapEnterToTab();
    void askForUndo();
    // Paints the contents on the printer, starting with page counter 0.
    virtual void printPreview(QPrinter* printer);

public:
    // Paints the pages; an override begins further printer pages itself and
    // keeps the caller's page counter through the pointer. The base passes 1
    // as the last argument.
    virtual void printContents(QPainter* painter, int* page, int);

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape while the focus is on a decimal box that holds a text it
    // refused drops the text instead of closing the dialog.
    void keyPressEvent(QKeyEvent* event) override;

    AddressDB* db;
    ReglementDB* reglement;

private:
    void fitToShownContent();
};

// A dialog showing one widget in a touch-scrollable area with a centred
// "OK" button, which accepts it. The widget becomes the dialog's; the caller
// runs the dialog.
class WidgetDialog : public QDialog
{
public:
    WidgetDialog(QWidget* content, QWidget* parent, Qt::WindowFlags flags);
    ~WidgetDialog() override;
};
