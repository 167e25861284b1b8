// The message layer every station of the suite speaks: it frames each
// message, checks its length, dispatches it by family and sub-type to one
// signal per message type, and sends each message to its station over the
// transport's reliable data channel.
//
// A message is the payload of one data packet, at most 1024 bytes: family,
// sub-type, two reserved bytes (written as zero, never read) and a body whose
// layout the family and sub-type fix (netrecords.h).
//
// Received messages are decoded from the transport's buffer into records
// local to the dispatch; every signal is emitted synchronously before
// dataReceived returns. Pointers, and lists passed by reference, are valid
// only during the emission: receivers copy what they keep. A receiver that
// keeps entries of a received StartErgebnisList or WertungList takes them out
// of the list or clears its autoDelete flag; what the list still owns after
// the emission is deleted.
//
// Every send builds its message in the one send buffer and hands it to the
// transport, which copies it before it returns. Sends and receipts run on the
// thread of the transport (the GUI thread), so the buffer needs no lock.
#pragma once

#include "model/competition.h"
#include "model/startergebnislist.h"
#include "model/starter_t.h"
#include "model/wertung.h"
#include "net/netrecords.h"
#include "net/veltoaddress.h"

#include <QObject>
#include <QString>

#include <ctime>
#include <memory>

class NetImport;
class VeltoNetIo;
class Wertungsbogen;

// Message families (frame byte 0).
enum MsgFamily
{
    ClockMsg = 1,     // competition clock
    AnzeigeMsg = 2,   // display data
    ObmannMsg = 3,    // requests and data for a chief judge
    GerichtMsg = 4,   // jury and score-sheet data
    DuvuvMsg = 5      // data for the office
};

// Sub-types of ClockMsg.
enum ClockSub
{
    VeltoStartClock = 1,
    VeltoStopClock = 2,
    VeltoResetClock = 3,
    VeltoCountDown = 4
};

// Sub-types of AnzeigeMsg.
enum AnzeigeSub
{
    VeltoNextStarter = 1,
    VeltoAnzeigeWertung = 2,
    VeltoAmpel = 3,
    VeltoPlatz = 4,
    VeltoErgebnisList = 5,
    VeltoStarterRequest = 6,
    VeltoRequestedStarter = 7,
    VeltoPause = 8,
    VeltoTrainingsZeiten = 9,
    VeltoFactorList = 10,
    VeltoRecord = 11,
    VeltoSiegerehrung = 12
};

// Sub-types of ObmannMsg.
enum ObmannSub
{
    VeltoRequestWertung = 1,
    VeltoWettkampfRequest = 2,
    VeltoErgebnisListRequest = 3,
    VeltoQuali = 4,
    VeltoReady = 5
};

// Sub-types of GerichtMsg.
enum GerichtSub
{
    VeltoWettkampf = 1,
    VeltoKampfrichter = 2,
    VeltoStarter = 3,
    VeltoCurrentUebung = 4,
    VeltoWbFreigeben = 5,
    VeltoWbAbschliessen = 6,
    VeltoUebungsWertung = 7,
    VeltoFullWertung = 8,
    VeltoStarterResponse = 9,
    VeltoStatusRequest = 10
};

// Sub-types of DuvuvMsg.
enum DuvuvSub
{
    VeltoWholeWertung = 1,
    VeltoAllKampfrichter = 2,
    VeltoTextMessage = 3
};

class VeltoProtocol : public QObject
{
    Q_OBJECT

public:
    static constexpr int frameSize = 4;
    static constexpr int maxMessage = 1024;

    // Sends and receives over transport, which it does not own.
    explicit VeltoProtocol(VeltoNetIo* transport);
    ~VeltoProtocol() override;

    // The message (a data packet's payload of size bytes) is a score sheet
    // for the office, VeltoWholeWertung, whatever its length.
    static bool isWholeWertung(const void* message, int size);
    // The start number of a score sheet for the office that is read (its
    // length holds the head and whole judgements); -1 for any other message.
    static int wholeWertungStartNr(const void* message, int size);

    // The competition of the last VeltoWettkampf received.
    const Competition& lastCompetition() const { return competition; }
    // The transport's packet id of the last message sent, -1 when the
    // transport took none (so that a sender can tell its packet in the
    // transport's TxSuccess and TxFailure).
    int lastPacketId() const { return lastSent; }

public slots:
    // The receive entry: data (size bytes) stays valid until it returns.
    void dataReceived(const void* data, int size, VeltoAddress& from);

    // A null destination is the transport's default one, the Chief of the own
    // area.
    void sendStartClock(int sec, const VeltoAddress* to = nullptr);
    void sendStopClock(const VeltoAddress* to = nullptr);
    void sendResetClock(const VeltoAddress* to = nullptr);
    void sendCountDown(bool down, const VeltoAddress* to = nullptr);
    void sendWettkampf(Competition Wettkampf, const VeltoAddress* to = nullptr);
    void sendKampfrichter(QString Ansager, QString Schreiber, QString Obmann, const VeltoAddress* to = nullptr);
    void sendStarter(Wertungsbogen& Wb, const VeltoAddress* to, bool isOOC = false);
    void sendCurrentUebung(int index, const VeltoAddress* to = nullptr);
    void sendWbFreigeben(const VeltoAddress* to);
    void sendWbAbschliessen(const VeltoAddress* to);
    // Always to the transport's default destination.
    void sendUebungsWertung(Wertung_t wertung, int index);
    void sendFullWertung(Wertung_t wertung, const VeltoAddress* to = nullptr);
    void sendStarterResponse(Starter_t starter, QString error, const VeltoAddress* to = nullptr);
    void sendStatusRequest(const VeltoAddress* to);
    void sendNextStarter(Wertungsbogen& Wb, const VeltoAddress* to);
    void sendAnzeigeWertung(NetStarter& starter, const VeltoAddress* to);
    void sendAmpel(bool rot, const VeltoAddress* to);
    void sendPlatz(int platz, const VeltoAddress* to);
    void sendPause(bool on, const VeltoAddress* to);
    // The entries with a start number above 0, up to the end of the list or
    // the first empty entry pointer, in messages of at most 127 entries; an
    // empty list still sends one message. The list's current index is left
    // at the number of entries walked.
    void sendErgebnisList(StartErgebnisList& list, const VeltoAddress* to);
    void sendStarterRequest(StarterRequestList& request, const VeltoAddress* to);
    // Nothing when entry is null.
    void sendRequestedStarter(StartErgebnisList_t* entry, const char* Diszi, const VeltoAddress* to);
    // At most 15 entries; a null destination is the training-times station.
    void sendTrainingsZeiten(int flaeche, TrainingsData data, const VeltoAddress* to = nullptr);
    void sendFactorList(FactorList liste, const VeltoAddress* to = nullptr);
    // To the display of the start number's area (its hundreds).
    void sendRecord(int StartNr, QString name);
    // To the displays of areas 1, 2 and 3.
    void sendSiegerehrung(int combinedDiszi, int limit);
    // To the office: the sheet and its first three judgements.
    void sendWholeWertung(Wertungsbogen& Wb);
    // To the office: three blocks of names, each with the one Obmann.
    void sendAllKampfrichter(QString Obmann, QString Ansager1, QString Schreiber1, QString Ansager2,
                             QString Schreiber2, QString Ansager3, QString Schreiber3);
    void sendRequestWertung(short Startnummer, const VeltoAddress* to);
    void sendWettkampfRequest(const VeltoAddress* to);
    void sendErgebnisListRequest(const VeltoAddress* to);
    void sendQualiList(QualiList& liste, const VeltoAddress* to);
    void sendReady(const VeltoAddress* to);
    void sendTextMessage(NetTextMessage message, VeltoAddress to);
    // A warning of the current time to the office (the transport's notices).
    void sendTextMessage(QString text);

signals:
    // Seconds the clock has run, corrected by the packet's delay.
    void startClockReceived(int sec, VeltoAddress from);
    void stopClockReceived(VeltoAddress from);
    void resetClockReceived(VeltoAddress from);
    void countDownReceived(bool down, VeltoAddress from);
    // The last received competition after the update.
    void WettkampfReceived(Competition Wettkampf, VeltoAddress from);
    // From VeltoAllKampfrichter once per jury, with the jury number as sub.
    void KampfrichterReceived(QString Ansager, QString Schreiber, QString Obmann, VeltoAddress from);
    void StarterReceived(NetImport& importer);
    void CurrentUebungReceived(int index, VeltoAddress from);
    void WbFreigebenReceived();
    void WbAbschliessenReceived();
    void UebungsWertungReceived(NetUebungsWertung_t wertung, VeltoAddress from);
    void FullWertungReceived(Wertung_t wertung, VeltoAddress from);
    // error is empty when the sheet was accepted.
    void StarterResponseReceived(int startnummer, int prufsumme, const char* error, VeltoAddress from);
    void StatusRequestReceived(VeltoAddress from);
    void NextStarterReceived(const NetStarterLong* starter, VeltoAddress from);
    void RequestedStarterReceived(const NetStarterLong* starter, VeltoAddress from);
    void AnzeigeWertungReceived(const NetStarter* starter, VeltoAddress from);
    void AmpelReceived(bool rot, VeltoAddress from);
    void PlatzReceived(int platz, VeltoAddress from);
    void PauseReceived(bool on, VeltoAddress from);
    // New entries; the list owns them (autoDelete) unless the receiver
    // takes them.
    void ErgebnisListReceived(StartErgebnisList& list, VeltoAddress from);
    void StarterRequestReceived(StarterRequestList& request, VeltoAddress from);
    // The sender's time stamp corrected by the packet's delay.
    void TrainingsZeitenReceived(time_t timestamp, int flaeche, TrainingsData training, VeltoAddress from);
    void FactorListReceived(FactorList& list, VeltoAddress from);
    void RecordReceived(int StartNr, QString name);
    // limit is 0 when the message ends before it.
    void SiegerehrungReceived(int combinedDiszi, int limit);
    // The judgements are new, numbered jury 1, 2, 3 by position; the list
    // owns them (autoDelete) unless the receiver takes them.
    void WholeWertungReceived(Starter_t starter, WertungList& wertungen, VeltoAddress from);
    void RequestWertungReceived(short Startnummer, VeltoAddress from);
    void RequestWettkampfReceived(const VeltoAddress* from);
    void RequestErgebnisListReceived(VeltoAddress from);
    void QualiListReceived(QualiList& liste, VeltoAddress from);
    void ReadyReceived(VeltoAddress from);
    void TextMessageReceived(NetTextMessage message, VeltoAddress from);

private:
    // One received message: its body and length, the sender, and the
    // transport's delay of the packet, read when it arrived.
    struct Received
    {
        const uchar* message;
        int length;
        const uchar* body() const { return message + frameSize; }
        int bodyLength() const { return length - frameSize; }
        VeltoAddress from;
        int rxDelay;
    };

    void handleClockMsg(const Received& msg);
    void handleAnzeigeMsg(const Received& msg);
    void handleObmannMsg(const Received& msg);
    void handleGerichtMsg(const Received& msg);
    void handleDuvuvMsg(const Received& msg);

    // False (with a debug line) when the message is shorter than the
    // shortest form its type may take.
    bool longEnough(const Received& msg, int needed, const char* handler) const;
    void recvStarterLong(const Received& msg, bool requested);
    void recvWholeWertung(const Received& msg);
    void recvAllKampfrichter(const Received& msg);

    // The body of a new message of family and sub in the send buffer.
    uchar* startMessage(int family, int sub);
    // Hands the first length bytes of the send buffer to the transport.
    void send(int length, const VeltoAddress* to);

    VeltoNetIo* transport;
    int lastSent = -1;
    Competition competition;
    std::unique_ptr<uchar[]> sendBuffer;
};
