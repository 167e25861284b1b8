// The window "Ergebnisse einlesen" of the competition day: for each
// configured area a small live display that mirrors the area's display
// stations (traffic light, place, next starter, score, clock, pause), the
// area's running results list below it, which takes the room the window
// gives its column, and two buttons that ask the area's Chief for all score
// sheets ("alle Wertungen") or put it into pause ("Pause"), both acting when
// pressed down.
//
// The live slots take the area index 0..2 as the engine emits it;
// updateErgebnis() takes the area number 1..3. A slot for an area without a
// column does nothing. Each stored sheet (the engine's wertungPresent) and
// each changed entry (the database's signalStarterChanged) rebuilds its
// area's list from the database; the rebuilds of an area are gathered, so
// that a burst of sheets (a Chief sending all of them again) costs one
// rebuild, made rebuildDelay ms after the last sheet. updateErgebnis()
// rebuilds at once. A list the file did not give (another program holds
// it) says so, wrapped in the view's own type, and is read again once the
// file is free; so does the window while the file does not give the number
// of areas, whose columns it builds once it does. The reader's scroll
// position is kept unless it was at the top. Without an engine there are no
// live connections and the buttons do nothing. Closing never asks to save.
#pragma once

#include "frame/jorvdialog.h"

#include <QTimer>

class DuvuvNetEngine;
class JorvTextView;
class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QLabel;
class RorezarivIvezeDB;
class WertungViewer;
struct NetStarter;
struct NetStarterLong;

class DuvuvErgebnisseEinlesen : public JorvDialog
{
    Q_OBJECT

public:
    DuvuvErgebnisseEinlesen(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement, DuvuvNetEngine* engine);
    ~DuvuvErgebnisseEinlesen() override;

    // Quiet time after a received sheet before its area's list is rebuilt.
    static constexpr int rebuildDelay = 50;

    bool modified() override;

    // The live display and results view of area index 0..2; null beyond the
    // area count.
    WertungViewer* viewer(int flaeche) const;
    JorvTextView* ergebnisView(int flaeche) const;

public slots:
    void Ampel(bool rot, int flaeche);
    void Platz(int platz, int flaeche);
    void NextStarter(const NetStarterLong* starter, int flaeche);
    void AnzeigeWertung(const NetStarter* starter, int flaeche);
    void startClock(int time, int flaeche);
    void stopClock(int flaeche);
    void resetClock(int flaeche);
    void Pause(bool on, int flaeche);
    // Rebuilds the results list of area number flaeche (1..3) at once.
    void updateErgebnis(int flaeche);
    // Rebuilds the list of the area of the entry WbId, after rebuildDelay
    // ms without another sheet of that area.
    void wertungReceived(int WbId);

private:
    WertungViewer* viewerAt(int flaeche) const;
    // Builds the columns of the areas the file counts. While the file does
    // not give the count, the window says why in their place: false.
    bool buildAreas();
    static QString unreadText(const QString& reason);

    static constexpr int maxAreas = 3;
    WertungViewer* m_viewer[maxAreas] = {};
    JorvTextView* m_ergebnisView[maxAreas] = {};
    QTimer m_rebuild[maxAreas];
    // The area's list could not be read from the file: it is read again
    // once the file is free.
    bool m_unread[maxAreas] = {};
    RorezarivIvezeDB* m_db;
    ReglementDB* m_reglement;
    DuvuvNetEngine* m_engine;
    QGridLayout* m_grid;
    QLabel* m_areasUnread = nullptr;
    QButtonGroup* m_wertungenGroup;
    QButtonGroup* m_pauseGroup;
};
