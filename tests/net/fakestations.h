// Stations of a competition area played by the test on top of the fake peer:
// a Chief that sends judged score sheets, the names of its juries and the
// floor status to the office, and a display (or information terminal) that
// acknowledges and records what the office sends it. Both write and read the
// message bodies field by field from the message tables (nothing is shared
// with the program's codec) and can lay seeded faults (loss, duplication,
// reordering) on the data packets and acknowledgements of both directions.
#pragma once

#include "fakepeer.h"
#include "model/wertung.h"
#include "testbodies.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Message families and sub-types as the message table numbers them.
namespace WireMsg {
enum Family { Clock = 1, Anzeige = 2, Obmann = 3, Gericht = 4, Duvuv = 5 };
enum ClockSub { StartClock = 1, StopClock = 2, ResetClock = 3 };
enum AnzeigeSub {
    NextStarter = 1,
    AnzeigeWertung = 2,
    Ampel = 3,
    Platz = 4,
    ErgebnisList = 5,
    StarterRequest = 6,
    RequestedStarter = 7,
    Pause = 8,
    TrainingsZeiten = 9,
    FactorList = 10,
    Record = 11,
    Siegerehrung = 12
};
enum ObmannSub { RequestWertung = 1, WettkampfRequest = 2, ErgebnisListRequest = 3, Quali = 4 };
enum GerichtSub { Wettkampf = 1, Starter = 3, StarterResponse = 9 };
enum DuvuvSub { WholeWertung = 1, AllKampfrichter = 2 };
}

class FakeStation : public FakePeer
{
    Q_OBJECT

public:
    // One new message the station took, in order of arrival.
    struct Message
    {
        int family = 0;
        int sub = 0;
        QByteArray body;
        VeltoAddress from;
    };

    FakeStation(const VeltoAddress& address, const QByteArray& hostName, quint32 seed);

    // Each data packet and acknowledgement of either direction is lost,
    // passes twice or is held back behind the next one with these chances,
    // decided by the seed.
    void injectFaults(int lossPercent, int duplicatePercent, int reorderPercent);

    bool knowsOffice() const;
    // Queues a message (frame and body) for the office; its packet id.
    int sendToOffice(int family, int sub, const QByteArray& body);

    QList<Message> messages() const;
    QList<Message> messagesOf(int family, int sub) const;
};

class FakeChief : public FakeStation
{
    Q_OBJECT

public:
    // A judged score sheet as the Chief keeps it.
    struct Sheet
    {
        int startNr = 0;
        int gender = 0;
        int ak = 0;
        QByteArray name;
        QList<QByteArray> codes;        // u0 onward
        QList<Wertung_t> judgements;    // jury 1, 2, 3 by position; at most 3
    };

    explicit FakeChief(int area, const QByteArray& hostName = "CHIEF", quint32 seed = 1);

    int sendSheet(const Sheet& sheet);
    // The names of the three juries with the one chief judge.
    int sendJury(const QByteArray& obmann, const QList<QPair<QByteArray, QByteArray>>& ansagerSchreiber);

    int sendStartClock(int seconds);
    int sendStopClock();
    int sendResetClock();
    int sendAmpel(bool red);
    int sendPlatz(int place);
    int sendPause(bool on);
    int sendNextStarter(const TestBodies::StarterLong& starter);
    int sendScore(int startNr, int state, int done, int points, const QByteArray& name);

    // What the office asked of it: the start numbers of its requests for
    // sheets and the values of its pause requests.
    QList<int> requestedSheets() const;
    QList<bool> pauseRequests() const;

    // The link as a Chief keeps it with the office, played from the script
    // once play() was called: each request of the office taken is answered
    // from what the script holds at that moment.
    enum StarterAnswer { Receipt, ErrorText, Silence };
    struct Script
    {
        bool answerWettkampf = true;         // else its competition requests go unanswered
        QByteArray wettkampfName = "Pokal";
        QDate wettkampfDate;
        bool answerErgebnisList = true;
        QList<QPair<int, int>> results;      // its results list: start number, result in hundredths
        QList<Sheet> sheets;                 // its judged sheets, sent when asked for
        StarterAnswer starterAnswer = Receipt;
        QByteArray starterError;
        int receiptNumber = 0;               // answers score sheets with this number instead (0: theirs)
        bool answerPause = true;
    };
    void play();
    Script script;

    // What the office sent it: its competition requests, the competitions,
    // the qualification lists (combined ID, points), its results-list
    // requests and the start numbers and names of the score sheets.
    int wettkampfRequests() const;
    QList<QPair<QByteArray, QDate>> competitions() const;
    QList<QList<QPair<int, int>>> qualiLists() const;
    int ergebnisListRequests() const;
    QList<int> startersReceived() const;
    static QByteArray starterName(const Message& message);

private:
    void answer(const FakePeer::Delivery& delivery);
    bool playing = false;
};

class FakeDisplay : public FakeStation
{
    Q_OBJECT

public:
    struct Result
    {
        int startNr = 0;
        int place = 0;
        int result = 0;
    };
    struct Requested
    {
        int startNr = 0;
        int points = 0;
        int combinedID = 0;
        QByteArray name;
        QByteArray club;
        QByteArray diszi;
    };

    // type: the display (4) or an information terminal (5).
    explicit FakeDisplay(int area, int type = AppAnzeige, const QByteArray& hostName = "DISPLAY", quint32 seed = 1);

    // Asks the office for these starters.
    int requestStarters(const QList<int>& startNumbers);

    // One line per message taken, for checks of order: "Wettkampf <name>
    // <dd.MM.yyyy>", "Faktoren <count>", "Ergebnisse <start numbers>",
    // "Starter <number> '<discipline>'", "Rekord <number> <text>",
    // "Siegerehrung <discipline> <limit>", else "<family>/<sub>".
    QStringList lines() const;

    static QList<QPair<int, int>> factorsOf(const Message& message);   // combined ID, factor × 1000
    static QList<Result> resultsOf(const Message& message);
    static Requested requestedOf(const Message& message);
    static QPair<QByteArray, QDate> competitionOf(const Message& message);   // name and date
};
