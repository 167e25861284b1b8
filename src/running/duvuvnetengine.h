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
// A score sheet from a Chief is acknowledged when its store step has ended,
// committed or refused, or when the question about a judgement corrected by
// hand is put for it, before the status line, the results list to the
// displays and wertungPresent; every other packet on its arrival.
//
// Warnings are shown through queued connections, so a box raised inside a
// slot opens only after that slot returned to the event loop. Boxes are
// modal and run a nested event loop in which timers and datagrams go on.
// GUI thread only.
#pragma once

#include "model/competition.h"
#include "model/starter_t.h"
#include "model/startergebnislist.h"
#include "model/wertung.h"
#include "net/applocation.h"
#include "net/netrecords.h"
#include "net/veltoaddress.h"
#include "net/veltonetio.h"
#include "net/veltostatusbar.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QTimer>

#include <memory>

class ReglementDB;
class RorezarivIvezeDB;
class VeltoProtocol;
class Wertungsbogen;

// The state of the office's link with the Chief of one area.
enum LinkState {
    LinkIdle = 0,               // no Chief
    LinkConnected = 1,          // a Chief has become present; wait
    LinkAskWettkampf = 2,       // ask the Chief for its competition
    LinkCheckWettkampf = 3,     // a received competition is being compared
    LinkSendQuali = 4,          // send the qualification points
    LinkWaitQuali = 5,          // wait
    LinkAskErgebnisList = 6,    // ask the Chief for its results list
    LinkCheckErgebnisList = 7,  // a received results list is being compared
    LinkSyncWertungen = 8,      // missing sheets go to the Chief, then ask for all sheets
    LinkReady = 9,              // operational
    LinkUnusable = 10           // the Chief is not used
};

// The latest floor status of one area.
struct FlaecheStatus
{
    NetStarterLong starter{};   // the last starter called at the area
    bool red = true;            // the traffic light is red
    qint64 clock = 0;           // running: start time (s since 1970); standing: seconds run; 0 after a reset
    bool running = false;       // the clock runs
    bool pause = false;         // the area is in pause
};

class DuvuvNetEngine : public VeltoStatusBar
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
    void sendErgebnisList(StartErgebnisList& list, const VeltoAddress* to = nullptr);
    // The list of the current competition sorted by start number, with the
    // discipline headers in front of every change of discipline.
    void sendDisziErgebnisList(int combinedID, const VeltoAddress* to = nullptr);
    void sendAllErgebnisLists(const VeltoAddress* to = nullptr);
    void sendSiegerehrung(int combinedDiszi, int limit);
    void sendTrainingsZeiten(int flaeche, TrainingsData data, const VeltoAddress* to);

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
    // A modal warning box; afterwards the same transport warning may be
    // raised again.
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
    // The index area - 1 of a station area 1..3; -1 for any other area.
    static int areaIndex(int area);

    // The Chief branches of newApp and appLost: a Chief of a configured area
    // starts its link, a lost Chief's link falls back to idle.
    void chiefPresent(const VeltoAddress& addr);
    void chiefLost(const VeltoAddress& addr);
    // The display branch of newApp: a display or information terminal gets
    // the competition, the factors and all results lists.
    void serveDisplay(const AppLocation& station);

    // A score sheet from a Chief, copied out of the codec's emission.
    struct ReceivedSheet
    {
        Starter_t starter;
        QList<Wertung_t> wertungen;
        VeltoAddress from;
    };
    // Checks a received sheet and stores its judgements when they differ
    // from the stored ones. Unless confirmed, a sheet that would replace a
    // judgement corrected by hand at the office is held for a question.
    // The transport's held acknowledgement of the packet the sheet came in
    // (ackToken, 0 for none) leaves when the store step has ended, committed
    // or refused, or the sheet is held, and before anything is said or sent
    // about it.
    void receiveSheet(const ReceivedSheet& sheet, bool confirmed, quint64 ackToken);
    // What became of a received sheet, and what is to be said about it.
    struct SheetStep
    {
        enum Outcome { Ignored, Rejected, Identical, Held, Refused, Stored };
        Outcome outcome = Ignored;
        QString warning;      // Rejected
        bool ask = false;     // Held: the question is to be put
        int wbId = 0;         // Stored
        // Stored, the sender's link ready: the results list of its
        // discipline for the displays, read with the sheet's store.
        std::shared_ptr<StartErgebnisList> displayList;
    };
    // The checks and the store of receiveSheet, without a word about them.
    SheetStep storeSheet(const ReceivedSheet& sheet, bool confirmed);
    // A received sheet whose store step failed (the file refused the write,
    // or could not be read for the checks): the reason is told and the sheet
    // asked for again from the Chief of the area, after a while that grows
    // with each refusal in a row, until the file takes it or the Chief
    // leaves. A sheet that was to replace a correction on the user's word
    // (confirmed) keeps that word for its copies asked for.
    void sheetRefused(const ReceivedSheet& sheet, bool confirmed);
    // The time of asking for a refused sheet again has come.
    void askForRefusedSheet(int startNr);
    // Asks whether the held sheet of the start number replaces the office's
    // correction, and stores it on Yes.
    void askAboutCorrection(int startNr);
    // Holds the sheet for the question, in place of an earlier copy.
    void holdSheet(const ReceivedSheet& sheet);
    // The juries of the held sheet whose latest stored judgement is a
    // correction made by hand that the sheet would change; false when the
    // file could not be read.
    bool heldCorrections(int startNr, QList<int>& juries);
    // The juries whose latest stored judgement is a correction made by hand
    // that a received judgement would change.
    static QList<int> correctedJuries(const QList<Wertung_t>& received, const WertungList& stored);
    // The received judgements equal the stored ones in all that is compared.
    static bool identicalToStored(const QList<Wertung_t>& received, const WertungList& stored);
    // Two received lists hold the same judgements, jury by jury.
    static bool sameJudgements(const QList<Wertung_t>& a, const QList<Wertung_t>& b);
    // A received judgement made ready to be stored.
    Wertung_t stamped(const Wertung_t& received, int wbId, int startNr, int competition) const;
    // The requested-starter form of an entry of a results list.
    void sendRequested(StartErgebnisList_t* entry, const QString& disziText, const VeltoAddress& to);
    // The discipline title with age class of a sheet header for these
    // codes; empty when the rules do not know them.
    QString disziText(int diszi, int gender, int ageClass) const;
    // Emits PauseOnAll for the pauses of the configured areas.
    void announcePauseOnAll();

    // The step of the link of area index 0-2 on its tick.
    void linkStep(int index);
    // The qualification points of every discipline to a Chief.
    void sendQualiPoints(const VeltoAddress& to);
    // The answer to a question about the link of area index 0-2 counts only
    // while the link still waits for it in the state it was put in.
    bool stillChecking(int index, LinkState checking, const char* what);
    // Compares a Chief's results list (start number, result) with the
    // office's, asks about wrong and extra starters, queues the sheets the
    // Chief lacks and waits for them in LinkSyncWertungen.
    void compareErgebnisList(int index, const QList<QPair<int, int>>& received);

    // The send queue of score sheets to the Chiefs: appends a sheet ID
    // above 0, then sends the next sheet unless one is waiting for its
    // receipt or is being worked on.
    void queueStarter(int WbId);
    // Reports the sheet in flight as not sent, then sends the next one.
    void wbTxFailed(QString reason);
    // The part of queueStarter after a sheet was taken off the queue:
    // false with reason when the sheet failed, false with an empty reason
    // when it is passed over quietly, true when it was sent.
    bool sendTaken(int WbId, QString& reason);
    // A modal box with Ok, titled with the engine's window title.
    void showBox(const QString& text, int icon);
    // All stored judgements of a sheet, of any competition; false, with
    // the reason in the database's lastError, when they cannot be read.
    bool readJudgements(int wbId, WertungList& list) const;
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

    // Tests set the link state until the link steps do.
    friend class DuvuvNetEngineProbe;

    RorezarivIvezeDB* const db;
    ReglementDB* const rules;
    VeltoNetIo* transport;
    VeltoProtocol* codec = nullptr;
    FlaecheStatus areas[3];
    // Announcer, scribe and chief judge of each jury of each area, UTF-8,
    // NUL-terminated.
    char juryNames[3][3][3][32] = {};
    bool office = false;
    LinkState links[3] = {LinkIdle, LinkIdle, LinkIdle};
    int visits[3] = {};
    int tick = 0;
    QTimer stateTimer;
    QList<int> sendQueue;
    QTimer replyTimer;
    Starter_t inFlight;
    std::unique_ptr<Wertungsbogen> sheetView;
    QMutex queueMutex;
    bool warnings = true;
    int timeDivisor = 1;
    int replyDivisor = 1;
    QMap<int, ControlPacket> controlPackets;
    // Sheets held for the question about a correction, by start number; a
    // later arrival while the question is open replaces the held copy.
    QMap<int, ReceivedSheet> heldSheets;
    // Received sheets whose store failed, by start number, until one of
    // them is stored or its Chief leaves.
    struct RefusedSheet
    {
        int area = 0;           // of the Chief that sent it
        int refusals = 0;       // in a row
        bool asking = false;    // a new request is due
        // The judgements the user let replace a correction, when the refused
        // sheet was one of those: a copy holding them is not asked about
        // again.
        QList<Wertung_t> confirmed;
    };
    QMap<int, RefusedSheet> refusedSheets;
};
