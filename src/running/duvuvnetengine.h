// The office's network engine: the one link between the stations on the LAN
// and the competition database. It is the status bar of the office window
// (its texts show in the window's status line, judge lamps 1 to 3 serve as
// the lamps of the Chiefs of areas 1 to 3), owns the transport and the
// message codec and is the only receiver of the codec's signals.
//
// Until startNetwork() takes the office address the transport runs as
// "NetMon": stations are watched and reported (newAppPresent, lost-station
// notices), area status is relayed, but no Chief is linked and no display is
// served. Taking the address replays every station heard so far as newly
// present.
//
// Areas: 1 to 3 in station addresses and in the fl arguments of the requests
// to a Chief; 0 to 2 (area - 1) as flaeche in the engine's signals and in
// sendWettkampf(). The per-area arrays are indexed by area - 1.
//
// A station that started again (the transport's appStartedAgain) is greeted
// as a newly present one (newApp).
//
// A station lost (but the "NetMon" monitors) is told by a critical pop-up
// while the warnings are on; the pop-up stays until it is clicked or the
// station is present again, whatever the office address.
//
// A score sheet from a Chief is acknowledged once what it decided is in the
// file (the receipt, SheetReceipt, keeps what the office has decided about
// each received sheet), before the status line, the results list to the
// displays and wertungPresent; a sheet the file refused is not acknowledged.
// Every other packet is acknowledged on its arrival.
//
// The engine's boxes (its warnings, its questions about a Chief's
// competition and results list, the receipt's questions and the send
// queue's) open one at a time in the order they came, each after the one
// before was answered, always from the event loop. Boxes are modal and run a
// nested event loop in which timers and datagrams go on. GUI thread only.
//
// While sheets a Chief sent are not in the file, a label of the status line
// names their start numbers (unstoredSheets(), unstoredSheetsChanged()). The
// results lists of the disciplines whose sheets were stored while the link
// of their Chief was not ready go to the displays once it is.
//
// A setting or list the file would not give (another program holds it) is
// never taken as its default or as empty: no competition 0, no two areas,
// no factor 1.00. A link step waits for a later tick; the displays' data
// (a display served, the factors, a results list, a sheet scored by hand,
// the pause on all areas) goes once the file is free (JorvDB::freeAgain).
#pragma once

#include "core/jorvdb.h"
#include "model/competition.h"
#include "model/starter_t.h"
#include "model/startergebnislist.h"
#include "model/wertung.h"
#include "net/applocation.h"
#include "net/netrecords.h"
#include "net/veltoaddress.h"
#include "net/veltonetio.h"
#include "net/veltostatusbar.h"
#include "linkstate.h"
#include "sheetreceipt.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class Notification;
class PromptQueue;
class QLabel;
class ReglementDB;
class RorezarivIvezeDB;
class VeltoProtocol;
class Wertungsbogen;

// The latest floor status of one area.
struct FlaecheStatus
{
    NetStarterLong starter{};   // the last starter called at the area
    bool red = true;            // the traffic light is red
    qint64 clock = 0;           // running: start time (s since 1970); standing: seconds run; 0 after a reset
    bool running = false;       // the clock runs
    bool pause = false;         // the area is in pause
};

class DuvuvNetEngine : public VeltoStatusBar, private SheetReceipt::Engine
{
    Q_OBJECT

public:
    DuvuvNetEngine(RorezarivIvezeDB* db, ReglementDB* rules, QWidget* parent = nullptr);
    // With replaceable parts of the transport (tests).
    DuvuvNetEngine(RorezarivIvezeDB* db, ReglementDB* rules, QWidget* parent, VeltoNetIo::Seams seams);
    ~DuvuvNetEngine() override;

    // Takes the office address; false, with "Network connection unusable!"
    // in the status line, when another station holds it.
    bool startNetwork();

    // The status record of area index 0-2; null for any other index.
    FlaecheStatus* getFlaecheStatus(int flaeche);
    // The link state with the Chief of area index 0-2 (LinkIdle for any
    // other index).
    LinkState linkState(int flaeche) const;
    // The own address has the office's station type.
    bool isOffice() const { return office; }
    // Tests only: the link tick and the wait for a Chief's receipt run this
    // many times faster; the wait for a receipt by replyDivisor instead when
    // one is given (a test on a loaded machine needs more room for a reply
    // than for a tick).
    void setTimeScale(int divisor, int replyDivisor = 0);

    // Re-emits the status of all three areas, whatever the area count: the
    // traffic light, the starter, the clock (one that ran for more than 300 s
    // as 301 and stopped) and the pause.
    void refreshAnzeige();

    // The display feed. Without destination, factors go to the displays of
    // areas 1 to 3 and results lists to the displays of the configured
    // areas. Every call reads the database afresh.
    void sendFactors(const VeltoAddress* to);
    // False when the displays' areas could not be read: nothing was sent.
    bool sendErgebnisList(StartErgebnisList& list, const VeltoAddress* to = nullptr);
    // The list of the current competition sorted by start number, with the
    // discipline headers in front of every change of discipline.
    void sendDisziErgebnisList(int combinedID, const VeltoAddress* to = nullptr);
    void sendAllErgebnisLists(const VeltoAddress* to = nullptr);
    void sendSiegerehrung(int combinedDiszi, int limit);
    void sendTrainingsZeiten(int flaeche, TrainingsData data, const VeltoAddress* to);

    // The start numbers of the sheets a Chief sent that are not in the file
    // yet, ascending.
    QList<int> unstoredSheets() const;
    // The title of a box about the sheet of a start number from the Chief of
    // an area.
    static QString sheetBoxTitle(int startNr, int area);

signals:
    void wertungPresent(int WbId);
    void Ampel(bool rot, int flaeche);
    void Platz(int platz, int flaeche);
    void NextStarter(const NetStarterLong* starter, int flaeche);
    void AnzeigeWertung(const NetStarter* starter, int flaeche);
    void startClock(int time, int flaeche);
    void stopClock(int flaeche);
    void resetClock(int flaeche);
    void Pause(bool on, int flaeche);
    void PauseOnAll(bool);
    // Every station the transport reports new, whatever its type and
    // whether the office address is held.
    void newAppPresent(AppLocation addr);
    void warningToShow(QString);
    void unstoredSheetsChanged(QList<int> startNumbers);

public slots:
    virtual void languageChanged();
    void requestWertungen(int fl, int startnummer);
    void requestWertungen(int fl);
    void requestPause(int fl);
    void sendFactors();
    void sendRecord(int StartNr, QString name);
    void sendHandwertung(int WbID);
    // Only text messages from stations are silenced.
    void enableWarnings(bool enable);
    void slotReconnect();
    void enableRejoin(bool);
    // A modal warning box, in its turn among the engine's boxes; once it
    // was answered the same transport warning may be raised again.
    void displayWarning(QString);
    void sendStarter(int ID);
    void wbResponseReceived(int startnummer, int prufsumme, const char* error, VeltoAddress from);
    void wbTxError();
    void wholeWertungReceived(Starter_t starter, WertungList& wertungen, VeltoAddress from);
    void KampfrichterReceived(QString Ansager, QString Schreiber, QString Obmann, VeltoAddress from);
    void Ampel(bool rot, VeltoAddress from);
    void start(int, VeltoAddress);
    void stop(VeltoAddress);
    void resetClock(VeltoAddress);
    void NextStarter(const NetStarterLong*, VeltoAddress);
    void AnzeigeWertung(const NetStarter*, VeltoAddress);
    void PlatzReceived(int, VeltoAddress);
    void PauseReceived(bool, VeltoAddress);
    void StarterRequest(StarterRequestList& requested, VeltoAddress from);
    void ownAddrChanged();
    void newApp(AppLocation addr);
    void appLost(AppLocation);
    void stateMachine();
    void WettkampfReceived(Competition, VeltoAddress);
    void sendWettkampf(int area);
    void ErgebnisListReceived(StartErgebnisList&, VeltoAddress);
    void TextMessage(NetTextMessage, VeltoAddress from);

private:
    // The transport the status-bar base is built over: made before the base.
    static VeltoNetIo* createTransport(VeltoNetIo::Seams seams);
    // A station's message as a pop-up of its kind; the pop-up, or null
    // while the warnings are off.
    Notification* notify(const NetTextMessage& message, const VeltoAddress& from);
    // The index area - 1 of a station area 1..3; -1 for any other area.
    static int areaIndex(int area);

    // The Chief branches of newApp and appLost: a Chief of a configured area
    // starts its link, a lost Chief's link falls back to idle.
    void chiefPresent(const VeltoAddress& addr);
    void chiefLost(const VeltoAddress& addr);
    // The display branch of newApp: a display or information terminal gets
    // the competition, the factors and all results lists, read as one state
    // of the file (one it would not give: once it is free).
    void serveDisplay(const AppLocation& station);
    void serveDisplayAt(const VeltoAddress& to);
    // The factors of every discipline, read from the settings: ask inside a
    // read of the file.
    static FactorList storedFactors();
    // The list to the displays of areas 1..areas.
    void sendToDisplays(StartErgebnisList& list, int areas);
    // Runs steps as one read of the file (JorvDB::read()).
    FileRead readFile(const std::function<bool()>& steps) const;
    // The area count in count; false, logged for what waits, when the file
    // would not give it.
    bool readAreaCount(int& count, const char* what) const;
    // The file is free again: sends what waited for it.
    void sendHeld();

    // The requested-starter form of an entry of a results list.
    void sendRequested(StartErgebnisList_t* entry, const QString& disziText, const VeltoAddress& to);
    // The discipline title with age class of a sheet header for these
    // codes; empty when the rules do not know them.
    QString disziText(int diszi, int gender, int ageClass) const;
    // Emits PauseOnAll for the pauses of the configured areas.
    void announcePauseOnAll();

    // The step of the link of area index 0-2 on its tick.
    void linkStep(int index);
    // The qualification points of every discipline to a Chief; false when
    // the file would not give them (nothing sent).
    bool sendQualiPoints(const VeltoAddress& to);
    // The answer to a question about the link of area index 0-2 counts only
    // while the link still waits for it in the state it was put in.
    bool stillChecking(int index, LinkState checking, const char* what);
    // Compares a Chief's results list (start number, result) with the
    // office's, asks about wrong and extra starters, queues the sheets the
    // Chief lacks and waits for them in LinkSyncWertungen.
    void compareErgebnisList(int index, const QList<QPair<int, int>>& received);
    // The part of the comparison after the question about wrong and extra
    // starters (or without one).
    void syncWithChief(int index, const QList<QPair<int, int>>& received,
                       const QList<QPair<int, int>>& officeSheets, bool extra);
    // The link of area index 0-2 became ready: the displays get the lists
    // of the disciplines stored meanwhile, the receipt asks for what is
    // missing.
    void linkReady(int index);
    // The results lists the displays have not had since sheets of their
    // disciplines were stored while the link of area index 0-2 was not
    // ready; a list the file does not give stays for the next visit.
    void sendPendingLists(int index);

    // The send queue of score sheets to the Chiefs: appends a sheet ID
    // above 0, then sends the next sheet unless one is waiting for its
    // receipt or is being worked on, or the file is held. A sheet the file
    // would not give (another program holds it) is no sheet that is not
    // there: it stays first in the queue, the status line says why, and the
    // queue goes on once the file is free (JorvDB::freeAgain).
    void queueStarter(int WbId);
    // Reports the sheet in flight as not sent, then sends the next one.
    void wbTxFailed(QString reason);
    // The part of queueStarter after a sheet was taken off the queue, with
    // the question whether a sheet already judged is sent after all
    // (answered: what a Yes given to it was about; empty when none was
    // given, and a judged sheet that stands otherwise than the Yes saw it is
    // asked about anew). Failed with reason, Passed over quietly, Sent,
    // Asking (the answer goes on with it), or Held (the file would not give
    // the sheet: it waits).
    enum SendStep { Failed, Passed, Sent, Asking, Held };
    SendStep sendTaken(int WbId, QString& reason, const QByteArray& answered);
    // The answer about a sheet already judged: what a Yes was about, empty
    // for No.
    void sendAfterQuestion(int WbId, const QByteArray& answeredYes);
    // What follows a step of the sheet in flight: true when the next sheet
    // is to be taken.
    bool stepTaken(int WbId, SendStep step, const QString& reason, const QByteArray& answered);
    // The engine ends: no sheet of it is in flight any more.
    void endQueue();
    // The sheet could not be read because another program holds the file:
    // it goes back to the front of the queue, with the Yes given to it if
    // any, and the queue waits until the file is free.
    void waitForFile(int WbId, const QByteArray& answered);
    // What the status line says while the queue waits for the file.
    static QString heldQueueText();
    // A box with Ok among the engine's boxes, titled with the engine's
    // window title (or the title given); one the user's own action opens
    // answers at once, any other comes unasked and leaves the keyboard
    // where it is.
    void showBox(const QString& text, int icon, const QString& title = QString(), bool ownAction = false);
    // The judgements in force of a sheet in the competition; false, with
    // the reason in the database's lastError, when they cannot be read.
    bool readJudgements(int wbId, int competition, WertungList& list) const;
    // The results list of the current competition for the discipline (0:
    // all), read in one read transaction (no write lock: a file the office
    // may only read is read too); false, with the reason in the database's
    // lastError, when it cannot be read, which is no empty list.
    bool readErgebnisListe(StartErgebnisList& list, int combinedId) const;
    // Why the file refused the last read or write, for a status line: the
    // program's words for another program holding it, else the database's.
    QString refusalReason() const;
    // The queue's mutex, traced in the log as the transport's queue lock is
    // (only faults as warnings).
    void lockQueue(int line);
    void unlockQueue(int line);

    // Control messages to the Chiefs whose delivery the engine follows by
    // the transport's packet id: one given up is reported and asked again.
    enum ControlKind { WettkampfRequest, QualiPoints, ErgebnisListRequest, WertungenRequest, PauseRequest };
    struct ControlPacket
    {
        ControlKind kind;
        int area;
    };
    // Notes the message the codec sent last as a control message.
    void trackControl(ControlKind kind, int area);
    void controlDelivered(int sequence);
    void controlFailed(int sequence, QString reason);

    // What the receipt asks of the engine.
    LinkState chiefLink(int area) const override;
    void juryNames(int area, int jury, Wertung_t& judgement) const override;
    void askAgain(int area, int startNr) override;
    void tellStatus(const QString& text) override;
    void tellStored(int wbId, int combinedId, int area, std::shared_ptr<StartErgebnisList> list) override;
    void tellUnstored(const QList<int>& startNumbers) override;
    PromptQueue& boxes() override;

    // Tests set the link state until the link steps do.
    friend class DuvuvNetEngineProbe;

    RorezarivIvezeDB* const db;
    ReglementDB* const rules;
    VeltoNetIo* transport;
    VeltoProtocol* codec = nullptr;
    FlaecheStatus areas[3];
    // Announcer, scribe and chief judge of each jury of each area, UTF-8,
    // NUL-terminated.
    char juryNameTable[3][3][3][32] = {};
    bool office = false;
    LinkState links[3] = {LinkIdle, LinkIdle, LinkIdle};
    int visits[3] = {};
    int tick = 0;
    // The ticks of the links' state machine; a child of the engine named
    // "stateTimer".
    QTimer stateTimer{this};
    QList<int> sendQueue;
    // The queue waits until the file is free again.
    bool queueHeld = false;
    // The Yes given to the sheet that waits first in the queue for the
    // file, for that sheet alone; it ends with the engine.
    struct WaitingAnswer
    {
        int wbId = 0;
        QByteArray premise;
    };
    WaitingAnswer waitingAnswer;
    // How long a sheet sent waits for its Chief's receipt; a child of the
    // engine named "replyTimer".
    QTimer replyTimer{this};
    Starter_t inFlight;
    // The sheet the user has just changed while it is taken to be sent at
    // once: its boxes are the user's own action. 0: none.
    int ownSheet = 0;
    std::unique_ptr<Wertungsbogen> sheetView;
    QMutex queueMutex;
    bool warnings = true;
    // The pop-ups telling that a station is lost, by its station code,
    // until it is back.
    QHash<quint32, QPointer<Notification>> lostNotices;
    int timeDivisor = 1;
    int replyDivisor = 1;
    QMap<int, ControlPacket> controlPackets;
    // The running day's boxes, one at a time.
    PromptQueue* boxQueue = nullptr;
    // What the office has decided about the sheets its Chiefs sent.
    std::unique_ptr<SheetReceipt> receipt;
    // The start numbers not in the file yet, in the status line.
    QLabel* unstoredLabel = nullptr;
    // Per link: the disciplines whose sheets were stored while it was not
    // ready, whose results lists the displays have not had since.
    QSet<int> pendingLists[3];
    // Per link: the area count told whether its Chief's area is in use.
    bool areaChecked[3] = {false, false, false};
    // What waits until the file is free: the factors to every display, the
    // displays to serve, the results lists to the displays, the sheets
    // scored by hand, the pause on all areas.
    bool factorsHeld = false;
    QList<VeltoAddress> heldDisplays;
    QSet<int> heldLists;
    QSet<int> heldHandSheets;
    bool pauseHeld = false;
};
