// The base of the office's phase windows (preparation, options, running): a
// title band over a column of the derived window's own buttons beside an MDI
// area in which the window's dialogs run, with print, help and "Hauptmenü"
// buttons below the column. It keeps the competition and rules databases that
// every dialog of the window gets.
//
// execDialog() is the one way the window runs a dialog: modal, as a
// sub-window of the MDI area (at its own size, or filling the area and
// following it as it changes size), destroyed when it ends. While it runs
// the button column is disabled (which is how the window knows a dialog is
// running) and close() refuses to leave with a box. updateWettkampf()
// follows every dialog; openStartWindow() asks the office to go back to
// its start window. Boxes go through askUser(), dialogs through
// runDialog(). The office attaches the window to itself through
// officeServices().attachPhaseWindow.
#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

class DuvuvApplication;
class QDialog;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;
class QVBoxLayout;
class ReglementDB;
class RorezarivIvezeDB;
class VeltoTitle;

class DuvuvMainWindow : public QWidget
{
    Q_OBJECT

public:
    DuvuvMainWindow(const QString& title, DuvuvApplication* application, RorezarivIvezeDB* db,
                    ReglementDB* reglement);
    ~DuvuvMainWindow() override;

    // How a dialog run by execDialog() opens: at its own size hint (as far
    // as the area shows), or filling the area (fillArea()).
    enum class Opening { OwnSize, FillingTheArea };

    // Runs the dialog modally in the MDI area and deletes it afterwards;
    // its result, -1 without a dialog. Emits updateWettkampf() in any case.
    int execDialog(QDialog* dialog, Opening opening = Opening::OwnSize);

    DuvuvApplication* application() const { return m_application; }
    QPushButton* printButton() const { return m_printButton; }

signals:
    void openStartWindow();
    void updateWettkampf();

public slots:
    // Closes every sub-window and asks for the start window; refused with a
    // box while a dialog runs.
    virtual bool close();
    // The help of the window, or of the dialog in its active sub-window.
    void help();

protected:
    RorezarivIvezeDB* db;
    ReglementDB* reglement;
    // The derived window lays out its own buttons on this widget.
    QWidget* m_buttonColumn;
    QMdiArea* m_mdiArea;

    // The sub-window fills the part of the area in view from the area's top
    // left corner (never below its own least size; the area's scroll bars
    // show the rest), for a window whose content wants all the room it can
    // get. It keeps filling it for as long as it is open: whenever the area
    // changes size (the window maximised, restored or resized, a notice or
    // the status bar taking room), also after the operator moved or resized
    // it, and when the scroll bars its own least size brings take room.
    // Scroll bars that come and go while the operator moves or resizes it
    // leave it where it is put. While minimised it waits; shown normal, it
    // fills the area again. It is not maximised: a maximised sub-window is
    // no larger, and the area would then open every later one maximised
    // too.
    void fillArea(QMdiSubWindow* window);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The button column takes the room below it down to the print button
    // (otherwise left empty), for its layout to give what it holds.
    void columnTakesTheRoom();

private:
    QVBoxLayout* m_leftColumn;
    DuvuvApplication* m_application;
    VeltoTitle* m_title;
    QPushButton* m_printButton;
    // A sub-window that fills the area, with the geometry it was last
    // given: while it has that geometry still, nobody else moved it.
    struct Filling
    {
        QPointer<QMdiSubWindow> window;
        QRect placed;
    };
    QList<Filling> m_filling;
    // The area's size when the part in view last changed size.
    QSize m_areaSize;

    void fit(Filling& filling);
};
