// The training blocks of the running competition, one per time slot of the
// time plan (at most 10): training on the competition area in the pauses
// (kind 0, ending when the block's competition begins) and on an extra
// training area (kind 1, parallel to the block, earlier by the
// training-before time). Keeps their state, sends the running block of each
// kind to the displays of its areas (kind 0) or to the training-time
// stations (kind 1) through the network engine, reminds the organiser of
// training-area blocks about to begin and reacts to stations that appear.
//
// The cycle: 1 s after setEngine() the first tick, then one every 10 s (the
// lengths go through RunningTime, so tests may shorten them); each kind is
// resent once a minute. Hints and reminders are message boxes that do not
// wait (showModelessPrompt), raised again on every tick while open. The
// current time is RunningTime's. A tick whose options, or a round whose
// starters and times, the file would not give (another program holds it)
// does nothing and sends nothing: the next one asks again. GUI thread only.
#pragma once

#include "net/applocation.h"
#include "net/netrecords.h"
#include "running/duvuvtimestore.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QTimer>

class DuvuvNetEngine;
class QMessageBox;
class QWidget;

// One training of a block.
struct TrainingsTermin
{
    enum State { Planned = 0, Running = 1, Finished = 2 };

    QDateTime begin;      // planned, once started the actual begin
    int length = 0;       // seconds
    int state = Planned;
    quint8 reminded = 0;  // bit 0: the soon-reminder was shown; bit 1: the now-reminder
};

// The training of one time slot.
struct TrainingsBlock
{
    // Per area 1..3 the first and last start number of the slot; 0 and 0
    // when the area has none.
    int firstNr[3] = {0, 0, 0};
    int lastNr[3] = {0, 0, 0};
    TrainingsTermin wettkampfFlaeche;   // kind 0
    TrainingsTermin trainingsFlaeche;   // kind 1

    // The training of kind 0 or 1.
    TrainingsTermin& termin(int kind) { return kind == 0 ? wettkampfFlaeche : trainingsFlaeche; }
    const TrainingsTermin& termin(int kind) const { return kind == 0 ? wettkampfFlaeche : trainingsFlaeche; }
    // When the block's competition begins.
    QDateTime competitionBegin() const { return wettkampfFlaeche.begin.addSecs(wettkampfFlaeche.length); }
};

class DuvuvTrainingszeiten : public DuvuvTimeStore
{
    Q_OBJECT

public:
    // window: the parent of every box of this object.
    DuvuvTrainingszeiten(QWidget* window, RorezarivIvezeDB* db, DuvuvNetEngine* engine);
    ~DuvuvTrainingszeiten() override;

    // Follows the engine's PauseOnAll and newAppPresent and starts the cycle;
    // nothing when it is the engine held already.
    void setEngine(DuvuvNetEngine* engine);

    // The blocks; built on the first call (and again while the plan has
    // none).
    QList<TrainingsBlock>& getTrainingsList();

    // Moves both trainings of the block by the seconds and allows its
    // reminders again; false for an index outside the list.
    bool shiftTraining(int index, int seconds);
    // Starts the kind's training of the block at the next full minute after
    // now + 90 s; another running training of the kind goes back to
    // planned. False for an index outside the list or an unknown kind.
    bool startTraining(int index, int kind);
    // Sends the running training of the kind; a block without starters
    // left is finished. Starters the file would not give (another program
    // holds it) send nothing and finish nothing: the next round sends it.
    void sendBlocks(int kind);

    bool isPauseOnAll() const { return m_PauseOnAll; }

signals:
    void statusChanged();

public slots:
    void PauseOnAll(bool on);
    void timeout();
    void newApp(AppLocation addr);
    void dialogFinished(int result);
    // Kept with the engine's signatures; not connected.
    void Ampel(bool rot, int flaeche);
    void NextStarter(const NetStarterLong* starter, int flaeche);
    void startClock(int time, int flaeche);

private:
    // Shows an information box that does not wait, under the class's title.
    QMessageBox* showInformation(const QString& text, int icon);
    // The reminder of the first block due one, or null.
    QMessageBox* remind();

    DuvuvNetEngine* m_Engine = nullptr;
    QWidget* m_Window;
    QTimer m_Timer;
    int m_Tick = 0;
    QPointer<QMessageBox> m_MessageBox;
    bool m_TrainingInBreaks = false;
    QList<TrainingsBlock> m_TrainingsList;
    bool m_PauseOnAll = false;
};
