// The office's network engine over a small competition, on the private
// loopback network of the test launcher, with stations of the areas played
// by the fake stations of the network tests.
#pragma once

#include "core/reglementdb.h"
#include "core/usermessages.h"
#include "fakestations.h"
#include "officefixture.h"
#include "running/duvuvnetengine.h"
#include "testsupport.h"

#include <QByteArray>
#include <QMap>
#include <QStringList>

#include <functional>
#include <memory>

class DurchfuehrungFenster;
class QDialog;

// The engine (started when it is not the office yet) and the station know
// each other.
bool meetEngine(DuvuvNetEngine& engine, FakeStation& station);

// Returns once a box the office queued by now would have opened: the pause
// its box queue keeps after an answer ran out (a timer set after it fired)
// and what was queued ran.
bool boxesHadTheirChance();

// Puts a link into a state directly, for what its steps never reach (the
// link of an area above the area count).
class DuvuvNetEngineProbe
{
public:
    static void setLink(DuvuvNetEngine& engine, int flaeche, LinkState state) { engine.links[flaeche] = state; }
};

// A final judgement as a judge station makes it.
Wertung_t chiefJudgement(int startNr, int execution);
// A women's elite sheet as a Chief sends it, one judgement per execution
// deduction (jury 1, 2, 3 by position).
FakeChief::Sheet judgedSheet(int startNr, const QByteArray& name, const QList<int>& executions,
                             const QStringList& codes);

// The start number of the score sheet the station sent in its data packet;
// 0 for another message.
int sheetInPacket(const FakePeer& station, int packetId);
// What the Chief believes of each sheet it sent: delivered when the last
// packet that carried it was acknowledged, failed when it gave that one up.
QMap<int, bool> chiefBelief(const FakePeer& chief);

// The judgements in force of the sheet in the competition, jury by jury:
// the execution deduction of a Chief's judgement, 0 for one corrected by
// hand (the percentage form); empty when the file cannot be read.
QList<int> executionsInForce(RorezarivIvezeDB& db, int wbId, int competition);

// Accepts a print dialog with the machine's first printer, if any.
int acceptFirstPrinter(QDialog& dialog);
// The run window's Autoprint switched on: the printer dialog accepted with
// the machine's first printer, the copies dialog set as given.
void configureAutoPrint(PromptRecorder& prompts, DurchfuehrungFenster& window, int listCopies, int sheetCopies,
                        bool byNation = false);

// Boxes as the real modal ones behave: each one runs a nested event loop
// for openMs (timers and datagrams go on) before it is answered from the
// queued answers, else with its default button. While it lives it takes
// every box from the fixture's recorder.
class ModalPrompts
{
public:
    explicit ModalPrompts(int openMs);
    ~ModalPrompts();
    ModalPrompts(const ModalPrompts&) = delete;
    ModalPrompts& operator=(const ModalPrompts&) = delete;

    QList<UserPrompt> prompts;
    QList<int> answers;
    // Runs inside every box when it opens.
    std::function<void(const UserPrompt&)> whileOpen;
    // The most boxes that were open at once.
    int deepest = 0;

private:
    UserPromptHandler previous;
    int open = 0;
};

class EngineFixture
{
public:
    EngineFixture() = default;
    ~EngineFixture();
    EngineFixture(const EngineFixture&) = delete;
    EngineFixture& operator=(const EngineFixture&) = delete;

    // The competition "Pokal" current, two areas, a small rules database
    // and the engine (still "NetMon"); false on failure.
    bool setUp();

    // A women's sheet (elite) of a new rider of the club with the exercise
    // codes and the start number; without rider, the sheet has none and is
    // left out of every results list. Its sheet ID, or -1.
    int sheet(int startNr, const QString& name, int discipline, const QStringList& codes, bool withRider = true);

    // The engine holds the office address and the station and the engine
    // know each other.
    bool meet(FakeStation& station);
    // The office stops (its engine ends, as at the end of the program) and
    // starts again over the same file, not yet holding the office address.
    void restartEngine();

    // The station's data packet was acknowledged by the office, which has
    // handled it then; the office's queued boxes are shown too.
    bool delivered(FakeStation& station, int packetId);
    // What the engine had sent the station before now has reached it: what
    // the event loop held ran, then a packet too short to be a message,
    // queued behind whatever the engine's transport still had to send, was
    // delivered to the station (the transport sends one packet at a time, in
    // order). Only while the engine holds the office address.
    bool sentUpToNow(FakeStation& station);
    // The office has read and handled every datagram the station wrote
    // before now: the station pings, the office reads the station's
    // datagrams in the order they were written and answers a ping as it
    // reads it, and the station read that answer; then what the event loop
    // held ran. Only while no stage of the engine's transport holds incoming
    // datagrams back.
    bool readUpToNow(FakeStation& station);
    // Whatever the engine would still do on its own within ms had its
    // chance: every timer due by then ticked; then as sentUpToNow.
    bool rested(FakeStation& station, int ms);
    // Returns once the engine's state machine visited every area so many
    // more times (its timer ticks once for each area in turn), then as
    // sentUpToNow for the station, if any, else once what the visits queued
    // ran.
    bool visitsPassed(int visits, FakeStation* station = nullptr);
    // The Chief plays its side of the link with the office's competition
    // and meets the office; true once its area's link reached the state
    // (LinkReady: and the Chief took the request for all sheets).
    bool link(FakeChief& chief, LinkState until = LinkReady, int timeoutMs = 20000);
    // The same for several Chiefs at once, each of its own area.
    bool link(const QList<FakeChief*>& chiefs, LinkState until = LinkReady, int timeoutMs = 20000);

    // A judgement of the jury corrected by hand, in the percentage form
    // with one entry of the difficulty at 100 %, stored as the hand scoring
    // stores it (after the Chief's judgements, as the office's decision
    // over the Chief's copy the file holds); its ID, or -1.
    int correction(int wbId, int jury, int difficulty);

    // The competition file as it is on disk.
    QByteArray fileBytes() const;
    int count(const char* table, const QString& condition = QString());

    OfficeFixture office;
    ReglementDB rules;
    // Set before setUp: the stage between the engine's transport and the wire.
    std::shared_ptr<DatagramFilter> filter;
    // Set before setUp or restartEngine: the clock of the engine's transport
    // (ms since 1970); empty: the system clock.
    std::function<qint64()> clock;
    std::unique_ptr<PromptRecorder> prompts;
    std::unique_ptr<DuvuvNetEngine> engine;
    int club = 0;
};
