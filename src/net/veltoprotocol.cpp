/*
 * Translates between framed network messages and typed Qt signals and calls. On the way in,
 * dataReceived picks a handler by the first byte, the handler picks a case by the second, and the
 * decoded body leaves as a signal; unknown values are logged and dropped. On the way out,
 * startMessage writes the frame into the one send buffer, a toWire function fills the body behind
 * it, and send gives both to the transport. Because all send methods share that buffer, a message
 * has to be finished and sent before the next one is started.
 */
#include "veltoprotocol.h"

#include "netimport.h"
#include "sheets/wertungsbogen.h"
#include "veltonetio.h"

#include <QDateTime>
#include <QDebug>
#include <QTime>

#include <cstring>

namespace {

// Whole message lengths (frame included) of the fixed layouts.
constexpr int startClockLength = 6;
constexpr int countDownLength = 5;
constexpr int flagLength = 5;
constexpr int uint16Length = 6;
// These lengths come from the structs' sizes, so the structs are the wire format: adding a member
// changes what is sent and which messages longEnough accepts.
constexpr int anzeigeWertungLength = VeltoProtocol::frameSize + int(sizeof(NetStarter));
constexpr int starterLongLength = VeltoProtocol::frameSize + int(sizeof(NetStarterLong));
// Compared for equality in handleAnzeigeMsg, unlike most lengths here, which are minimums.
constexpr int recordLength = 68;
// VeltoSiegerehrung without its limit.
constexpr int siegerehrungShortLength = 6;
// Covers the head alone; the data behind it varies in length, so this serves as a minimum and not
// as the size to send.
constexpr int trainingsHeadLength = VeltoProtocol::frameSize + TrainingsData::headSize;
constexpr int wettkampfLength = VeltoProtocol::frameSize + int(sizeof(NetWettkampf_t));
constexpr int kampfrichterLength = VeltoProtocol::frameSize + int(sizeof(NetKampfrichter_t));
constexpr int starterLength = VeltoProtocol::frameSize + int(sizeof(NetStarter_t));
constexpr int uebungsWertungLength = VeltoProtocol::frameSize + int(sizeof(NetUebungsWertung_t));
constexpr int fullWertungLength = VeltoProtocol::frameSize + int(sizeof(FullWertung));
constexpr int starterResponseLength = VeltoProtocol::frameSize + int(sizeof(NetStarterResponse));
constexpr int wholeWertungHeadLength = VeltoProtocol::frameSize + WholeWertung::headSize;
constexpr int allKampfrichterLength = VeltoProtocol::frameSize + int(sizeof(NetAllKampfrichter_t));

// A VeltoWholeWertung of this length is read: its head and whole judgements.
bool wholeWertungReadable(int length)
{
    // Negative when even the head is incomplete. A rest of 0 is accepted and means a sheet without
    // judgements, while half a judgement at the end makes the whole message unreadable.
    const int rest = length - wholeWertungHeadLength;
    return rest >= 0 && rest % int(sizeof(FullWertung)) == 0;
}

// VeltoTextMessage down to its time and type.
constexpr int textMessageHeadLength = VeltoProtocol::frameSize + 4;

// Below this a VeltoNextStarter or VeltoRequestedStarter is the older, shorter
// form of the record (without nation, or without federation and nation).
constexpr int olderStarterLongLength = VeltoProtocol::frameSize + 168;

// Most a results-list message carries: 127 entries.
constexpr int ergebnisBodyLimit = 1020;

// The body room of the send buffer.
constexpr int bodyCapacity = VeltoProtocol::maxMessage - VeltoProtocol::frameSize;

// The packet's delay in ms rounded to whole seconds.
int delaySeconds(int rxDelay)
{
    // Half a second rounds up: 499 ms gives 0, 500 ms gives 1 and 1499 ms still gives 1.
    return (rxDelay + 500) / 1000;
}

void registerTypes()
{
    // A function-local static is initialised once, so the registration runs for the first protocol
    // object and is skipped for later ones. The names must match the spelling in the signal
    // declarations, because queued and string-based connections look types up by name.
    static const bool registered = [] {
        qRegisterMetaType<VeltoAddress>("VeltoAddress");
        qRegisterMetaType<Competition>("Competition");
        qRegisterMetaType<Wertung_t>("Wertung_t");
        qRegisterMetaType<Starter_t>("Starter_t");
        qRegisterMetaType<NetUebungsWertung_t>("NetUebungsWertung_t");
        qRegisterMetaType<NetTextMessage>("NetTextMessage");
        qRegisterMetaType<TrainingsData>("TrainingsData");
        qRegisterMetaType<FactorList>("FactorList");
        qRegisterMetaType<QualiList>("QualiList");
        qRegisterMetaType<StarterRequestList>("StarterRequestList");
        qRegisterMetaType<time_t>("time_t");
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace

VeltoProtocol::VeltoProtocol(VeltoNetIo* transport) : transport(transport)
{
    registerTypes();
    // The signature text selects the QString overload of the slot; the other overload takes a
    // message and an address. Such connections are checked at run time, so renaming either side
    // compiles and then fails with a warning.
    connect(transport, SIGNAL(sendTextMessage(QString)), this, SLOT(sendTextMessage(QString)));
    // A non-const reference cannot be stored for queued delivery, so this signal has to reach the
    // slot directly, on the thread of this object.
    connect(transport, SIGNAL(dataReceived(const void*, int, VeltoAddress&)), this,
            SLOT(dataReceived(const void*, int, VeltoAddress&)));
    qDebug("sizeof(NetSprotler_t)=%ld sizeof(NetStarter_t)=%ld sizeof(FullWertung)=%ld sizeof(WholeWertung=%ld",
           long(sizeof(NetSprotler_t)), long(sizeof(NetStarter_t)), long(sizeof(FullWertung)),
           long(sizeof(WholeWertung)));
    qDebug("sizeof(TaktischWertung)=%ld", long(sizeof(TaktischWertung)));
    // One buffer of the largest message size serves all sends. It is cleared just once; later
    // messages overwrite it from the start, so a toWire function must write all the bytes it
    // reports as its length.
    sendBuffer.reset(new uchar[maxMessage]);
    std::memset(sendBuffer.get(), 0, maxMessage);
}

VeltoProtocol::~VeltoProtocol() = default;

// ---------------------------------------------------------------- receiving

bool VeltoProtocol::isWholeWertung(const void* message, int size)
{
    // The length is tested first, because the two type bytes may be read only when a whole frame
    // is present.
    if (!message || size < frameSize)
        return false;
    const uchar* frame = static_cast<const uchar*>(message);
    return frame[0] == DuvuvMsg && frame[1] == VeltoWholeWertung;
}

int VeltoProtocol::wholeWertungStartNr(const void* message, int size)
{
    // Applies the same length rule as recvWholeWertung, so a start number is given just for
    // messages that would also be accepted there. Everything else yields -1.
    if (!isWholeWertung(message, size) || !wholeWertungReadable(size))
        return -1;
    const uchar* body = static_cast<const uchar*>(message) + frameSize;
    return NetBody<WholeWertung>::fromWire(body, size - frameSize).StartNr;
}

void VeltoProtocol::dataReceived(const void* data, int size, VeltoAddress& from)
{
    // With at least a frame present, both type bytes can be read below and the body length passed
    // to the decoders cannot be negative.
    if (!data || size < frameSize) {
        qDebug("VeltoProtocol: msg to short (%d < %ld)", size, long(maxMessage));
        return;
    }
    // Read now: a receiver may run an event loop that delivers the next packet.
    const Received msg{static_cast<const uchar*>(data), size, from, transport ? transport->rxDelayMs() : 0};
    // The first byte selects the handler; the second is left to that handler, since its meaning
    // depends on the family.
    const int family = msg.message[0];
    qDebug("VeltoProtocol::dataReceived type: %d/%d", family, int(msg.message[1]));
    switch (family) {
    case ClockMsg: handleClockMsg(msg); break;
    case AnzeigeMsg: handleAnzeigeMsg(msg); break;
    case ObmannMsg: handleObmannMsg(msg); break;
    case GerichtMsg: handleGerichtMsg(msg); break;
    case DuvuvMsg: handleDuvuvMsg(msg); break;
    default: qDebug("unknown message ID=%d", family); break;
    }
}

bool VeltoProtocol::longEnough(const Received& msg, int needed, const char* handler) const
{
    // A longer message passes, and the decoder then gets the real body length. Cases that need an
    // exact size compare msg.length themselves.
    if (msg.length >= needed)
        return true;
    qDebug("VeltoProtocol::%s sub=%d too short (%d < %d)", handler, int(msg.message[1]), msg.length, needed);
    return false;
}

void VeltoProtocol::handleClockMsg(const Received& msg)
{
    switch (msg.message[1]) {
    case VeltoStartClock:
        // Requires the exact length and ignores others without a log line. The running time is
        // moved on by the time the packet was under way: 10 s sent with a delay of 1600 ms is
        // reported as 12 s.
        if (msg.length == startClockLength)
            emit startClockReceived(uint16FromWire(msg.body(), msg.bodyLength()) + delaySeconds(msg.rxDelay),
                                    msg.from);
        break;
    case VeltoStopClock:
        // Stop and reset carry no body, so the frame check in dataReceived is all they need.
        emit stopClockReceived(msg.from);
        break;
    case VeltoResetClock:
        emit resetClockReceived(msg.from);
        break;
    case VeltoCountDown:
        if (msg.length == countDownLength)
            emit countDownReceived(flagFromWire(msg.body(), msg.bodyLength()), msg.from);
        break;
    default:
        qDebug("VeltoProtocol::handleClockMsg unknown sub=%d", int(msg.message[1]));
        break;
    }
}

void VeltoProtocol::handleAnzeigeMsg(const Received& msg)
{
    static const char handler[] = "handleAnzeigeMsg";
    const uchar* body = msg.body();
    const int length = msg.bodyLength();
    switch (msg.message[1]) {
    case VeltoNextStarter:
        // No length test here, because recvStarterLong also accepts shorter records.
        recvStarterLong(msg, false);
        break;
    case VeltoAnzeigeWertung:
        if (longEnough(msg, anzeigeWertungLength, handler)) {
            // Receivers get a pointer to this local, valid until the signal returns; whoever needs
            // the data longer has to copy it.
            const NetStarter starter = NetStarter::fromWire(body, length);
            emit AnzeigeWertungReceived(&starter, msg.from);
        }
        break;
    case VeltoAmpel:
        if (longEnough(msg, flagLength, handler))
            emit AmpelReceived(flagFromWire(body, length), msg.from);
        break;
    case VeltoPlatz:
        if (longEnough(msg, flagLength, handler))
            emit PlatzReceived(placeFromWire(body, length), msg.from);
        break;
    case VeltoErgebnisList: {
        // Owns the decoded entries, so it must live until the signal has returned. An empty body
        // still leads to a signal, which is how a receiver learns of an empty results list.
        StartErgebnisList list;
        list.autoDelete = true;
        NetErgebnis_t::listFromWire(body, length, list);
        emit ErgebnisListReceived(list, msg.from);
        break;   // the list deletes what it still owns
    }
    case VeltoStarterRequest: {
        // Decoded without a minimum length: the decoder gets the body length, and its result is
        // passed on whatever it holds.
        StarterRequestList request = starterRequestFromWire(body, length);
        for (int startNr : qAsConst(request))
            qDebug("Requ: %d", startNr);
        emit StarterRequestReceived(request, msg.from);
        break;
    }
    case VeltoRequestedStarter:
        recvStarterLong(msg, true);
        break;
    case VeltoPause:
        if (longEnough(msg, flagLength, handler))
            emit PauseReceived(flagFromWire(body, length), msg.from);
        break;
    case VeltoTrainingsZeiten:
        if (longEnough(msg, trainingsHeadLength, handler)) {
            // The head carries the sender's clock and the area; both come back through the
            // pointers while the data is the return value.
            quint32 sendTime = 0;
            int flaeche = 0;
            const TrainingsData data = TrainingsData::fromWire(body, length, &sendTime, &flaeche);
            // Send time plus delay gives roughly what the sender's clock shows now. A receiver can
            // compare that with its own clock without counting the transport time as a difference.
            emit TrainingsZeitenReceived(time_t(sendTime) + delaySeconds(msg.rxDelay), flaeche, data, msg.from);
        }
        break;
    case VeltoFactorList: {
        FactorList list = factorListFromWire(body, length);
        emit FactorListReceived(list, msg.from);
        break;
    }
    case VeltoRecord:
        // Any other size is refused, longer ones included, so the decoder sees just the one known
        // layout. The signal carries no sender address.
        if (msg.length != recordLength) {
            qDebug(">>>>>>>>> VeltoProtocol::recvRecord  INVALID size <<<<<<<<<<<<");
        } else {
            int startNr = 0;
            QString name;
            recordFromWire(body, length, startNr, name);
            qDebug("VeltoProtocol::recvRecord %d %s", startNr, qPrintable(name));
            emit RecordReceived(startNr, name);
        }
        break;
    case VeltoSiegerehrung:
        // The shorter form is the minimum, so messages with and without the limit both get
        // through; the decoder tells them apart by the length it is given.
        if (longEnough(msg, siegerehrungShortLength, handler)) {
            int combinedDiszi = 0;
            int limit = 0;
            siegerehrungFromWire(body, length, combinedDiszi, limit);
            emit SiegerehrungReceived(combinedDiszi, limit);
        }
        break;
    default:
        qDebug("VeltoProtocol::handleAnzeigeMsg unknown sub=%d", int(msg.message[1]));
        break;
    }
}

void VeltoProtocol::recvStarterLong(const Received& msg, bool requested)
{
    // An older sender's record ends before the federation or the nation:
    // what it lacks is read as empty.
    if (msg.length < olderStarterLongLength)
        qDebug("handle older NetStarterLong size: %d / %ld", msg.length, long(sizeof(NetStarterLong)));
    // Gets the real body length and not the size of the struct, since that length is what shows
    // which trailing fields are missing.
    const NetStarterLong starter = NetStarterLong::fromWire(msg.body(), msg.bodyLength());
    // Both message types share one layout; the flag decides just which signal goes out. The
    // pointer is valid until that signal returns.
    if (requested)
        emit RequestedStarterReceived(&starter, msg.from);
    else
        emit NextStarterReceived(&starter, msg.from);
}

void VeltoProtocol::handleObmannMsg(const Received& msg)
{
    switch (msg.message[1]) {
    case VeltoRequestWertung:
        // The length constant is named for the unsigned type but fits here as well: both forms
        // take two bytes. The value is read as signed, matching sendRequestWertung.
        if (longEnough(msg, uint16Length, "handleObmannMsg"))
            emit RequestWertungReceived(int16FromWire(msg.body(), msg.bodyLength()), msg.from);
        break;
    case VeltoWettkampfRequest: {
        // This signal passes the address by pointer. The local copy keeps it valid until the
        // receivers have returned.
        const VeltoAddress from = msg.from;
        emit RequestWettkampfReceived(&from);
        break;
    }
    case VeltoErgebnisListRequest:
        emit RequestErgebnisListReceived(msg.from);
        break;
    case VeltoQuali: {
        // Decoded from whatever body length arrived, without a minimum.
        QualiList list = qualiListFromWire(msg.body(), msg.bodyLength());
        qDebug("VeltoProtocol::handleObmannMsg VeltoQuali");
        emit QualiListReceived(list, msg.from);
        break;
    }
    case VeltoReady:
        emit ReadyReceived(msg.from);
        break;
    default:
        qDebug("VeltoProtocol::handleObmannMsg unknown sub=%d", int(msg.message[1]));
        break;
    }
}

void VeltoProtocol::handleGerichtMsg(const Received& msg)
{
    static const char handler[] = "handleGerichtMsg";
    const uchar* body = msg.body();
    const int length = msg.bodyLength();
    switch (msg.message[1]) {
    case VeltoWettkampf:
        if (longEnough(msg, wettkampfLength, handler)) {
            // Decodes into the member, so the latest competition remains available after the
            // signal.
            NetWettkampf_t::fromWire(body, length).readInto(competition);
            // A copy: a receiver's nested event loop may take the next one.
            const Competition received = competition;
            emit WettkampfReceived(received, msg.from);
        }
        break;
    case VeltoKampfrichter:
        if (longEnough(msg, kampfrichterLength, handler)) {
            // The names are turned into strings first, so the receivers get QString values and
            // never touch the packet.
            const NetKampfrichter_t names = NetKampfrichter_t::fromWire(body, length);
            const QString ansager = names.ansager();
            const QString schreiber = names.schreiber();
            const QString obmann = names.obmann();
            qDebug("VeltoProtocol::recvKampfrichter %s %s %s", qPrintable(ansager), qPrintable(schreiber),
                   qPrintable(obmann));
            emit KampfrichterReceived(ansager, schreiber, obmann, msg.from);
        }
        break;
    case VeltoStarter:
        // The sheet header goes to the network importer, which turns the
        // received copy into host order.
        if (longEnough(msg, starterLength, handler)) {
            // Copied byte by byte, still in network order. Calling a fromWire function here would
            // convert the numbers once more than the importer expects. The copy also gives the
            // struct proper alignment, which a pointer into the packet does not guarantee.
            NetStarter_t starter;
            std::memcpy(&starter, body, sizeof(starter));
            NetImport importer(&starter);
            // Must come after the importer is built: before that, StartNr is still in network
            // order and would print a wrong number on a little-endian machine.
            qDebug("VeltoProtocol::handleGerichtMsg VeltoStarter %d", int(starter.StartNr));
            emit StarterReceived(importer);
        }
        break;
    case VeltoCurrentUebung:
        if (longEnough(msg, uint16Length, handler))
            emit CurrentUebungReceived(uint16FromWire(body, length), msg.from);
        break;
    case VeltoWbFreigeben:
        // Like the closing message below, this has no body and is reported without its sender.
        emit WbFreigebenReceived();
        break;
    case VeltoWbAbschliessen:
        emit WbAbschliessenReceived();
        break;
    case VeltoUebungsWertung:
        if (longEnough(msg, uebungsWertungLength, handler))
            emit UebungsWertungReceived(NetUebungsWertung_t::fromWire(body, length), msg.from);
        break;
    case VeltoFullWertung:
        if (longEnough(msg, fullWertungLength, handler)) {
            // Filled from the wire form, so receivers work with the program's own type and not
            // with the packet layout.
            Wertung_t wertung;
            FullWertung::fromWire(body, length).readInto(wertung);
            emit FullWertungReceived(wertung, msg.from);
        }
        break;
    case VeltoStarterResponse:
        if (longEnough(msg, starterResponseLength, handler)) {
            const NetStarterResponse response = NetStarterResponse::fromWire(body, length);
            emit StarterResponseReceived(int(response.number), int(response.Prufsumme), response.error, msg.from);
        }
        break;
    case VeltoStatusRequest:
        emit StatusRequestReceived(msg.from);
        break;
    default:
        qDebug("VeltoProtocol::handleGerichtMsg unknown sub=%d", int(msg.message[1]));
        break;
    }
}

void VeltoProtocol::handleDuvuvMsg(const Received& msg)
{
    switch (msg.message[1]) {
    case VeltoWholeWertung:
        recvWholeWertung(msg);
        break;
    case VeltoAllKampfrichter:
        recvAllKampfrichter(msg);
        break;
    case VeltoTextMessage:
        // The minimum ends before the text, so a message with an empty text is still delivered.
        if (longEnough(msg, textMessageHeadLength, "handleDuvuvMsg"))
            emit TextMessageReceived(NetTextMessage::fromWire(msg.body(), msg.bodyLength()), msg.from);
        break;
    default:
        qDebug("VeltoProtocol::handleDuvuvMsg unknown sub=%d", int(msg.message[1]));
        break;
    }
}

void VeltoProtocol::recvWholeWertung(const Received& msg)
{
    // Rejected as a whole, before anything is decoded, so receivers never see a sheet with some of
    // its judgements cut off.
    if (!wholeWertungReadable(msg.length)) {
        qDebug("recvWholeWertung: invalid size %d != %ld", msg.length - wholeWertungHeadLength,
               long(sizeof(FullWertung)));
        return;
    }
    Starter_t starter;
    WertungList wertungen;
    // Set before decoding, so the judgements are released when this function ends, unless a
    // receiver has taken them out of the list.
    wertungen.autoDelete = true;
    WholeWertung::fromWire(msg.body(), msg.bodyLength(), starter, wertungen);
    emit WholeWertungReceived(starter, wertungen, msg.from);
    // The list deletes what it still owns.
}

void VeltoProtocol::recvAllKampfrichter(const Received& msg)
{
    if (!longEnough(msg, allKampfrichterLength, "handleDuvuvMsg"))
        return;
    const NetAllKampfrichter_t names = NetAllKampfrichter_t::fromWire(msg.body(), msg.bodyLength());
    // One message becomes three KampfrichterReceived signals, the same signal that a single jury's
    // names produce. Receivers therefore need no separate handling for the combined form. Juries
    // count from 1, the array from 0.
    for (int jury = 1; jury <= 3; ++jury) {
        const NetKampfrichter_t& block = names.jury[jury - 1];
        const QString ansager = block.ansager();
        const QString schreiber = block.schreiber();
        const QString obmann = block.obmann();
        qDebug("Namen(%d.%d). %s %s %s", int(msg.from.area), jury, qPrintable(ansager), qPrintable(schreiber),
               qPrintable(obmann));
        // Copied anew in each pass and given the jury number as sub: a message from area 2 is
        // reported as coming from 2.1, 2.2 and 2.3. The address in msg stays unchanged.
        VeltoAddress from = msg.from;
        from.sub = quint8(jury);
        emit KampfrichterReceived(ansager, schreiber, obmann, from);
    }
}

// ---------------------------------------------------------------- sending

uchar* VeltoProtocol::startMessage(int family, int sub)
{
    // The returned pointer leads into the shared buffer, just behind the frame, and its contents
    // last until the next startMessage. Callers write the body there and then call send with the
    // length including the frame.
    uchar* message = sendBuffer.get();
    message[0] = uchar(family);
    message[1] = uchar(sub);
    // Written for each message, because the buffer is reused and not cleared in between.
    message[2] = 0;
    message[3] = 0;
    return message + frameSize;
}

void VeltoProtocol::send(int length, const VeltoAddress* to)
{
    // Hands over the buffer from its start, frame included. A null receiver is passed on
    // unchanged. The transport can emit a text report that sendTextMessage turns into a new
    // message in this same buffer, so callers must not rely on the buffer's contents once this
    // returns.
    lastSent = transport->sendData(sendBuffer.get(), length, to);
}

void VeltoProtocol::sendStartClock(int sec, const VeltoAddress* to)
{
    // The nesting fixes the order: startMessage writes the frame, uint16ToWire writes behind it
    // and returns the body length, and then send runs. The other one-line senders work the same
    // way.
    send(frameSize + uint16ToWire(sec, startMessage(ClockMsg, VeltoStartClock)), to);
}

void VeltoProtocol::sendStopClock(const VeltoAddress* to)
{
    // The returned body pointer is not needed, as this message consists of its frame alone.
    startMessage(ClockMsg, VeltoStopClock);
    send(frameSize, to);
}

void VeltoProtocol::sendResetClock(const VeltoAddress* to)
{
    startMessage(ClockMsg, VeltoResetClock);
    send(frameSize, to);
}

void VeltoProtocol::sendCountDown(bool down, const VeltoAddress* to)
{
    send(frameSize + flagToWire(down, startMessage(ClockMsg, VeltoCountDown)), to);
}

void VeltoProtocol::sendWettkampf(Competition Wettkampf, const VeltoAddress* to)
{
    // The layout has a fixed size, so the result of toWire is not used and the length constant is
    // sent. It is the same constant that the receiving side requires as its minimum.
    NetWettkampf_t::fromCompetition(Wettkampf).toWire(startMessage(GerichtMsg, VeltoWettkampf));
    send(wettkampfLength, to);
}

void VeltoProtocol::sendKampfrichter(QString Ansager, QString Schreiber, QString Obmann, const VeltoAddress* to)
{
    NetKampfrichter_t::fromNames(Ansager, Schreiber, Obmann).toWire(startMessage(GerichtMsg, VeltoKampfrichter));
    send(kampfrichterLength, to);
}

void VeltoProtocol::sendStarter(Wertungsbogen& Wb, const VeltoAddress* to, bool isOOC)
{
    const NetStarter_t starter = NetStarter_t::fromWertungsbogen(Wb, isOOC);
    // Here toWire does the conversion to network order; on the receiving side the importer undoes
    // it.
    starter.toWire(startMessage(GerichtMsg, VeltoStarter));
    send(starterLength, to);
}

void VeltoProtocol::sendCurrentUebung(int index, const VeltoAddress* to)
{
    send(frameSize + uint16ToWire(index, startMessage(GerichtMsg, VeltoCurrentUebung)), to);
}

void VeltoProtocol::sendWbFreigeben(const VeltoAddress* to)
{
    startMessage(GerichtMsg, VeltoWbFreigeben);
    send(frameSize, to);
}

void VeltoProtocol::sendWbAbschliessen(const VeltoAddress* to)
{
    startMessage(GerichtMsg, VeltoWbAbschliessen);
    send(frameSize, to);
}

void VeltoProtocol::sendUebungsWertung(Wertung_t wertung, int index)
{
    NetUebungsWertung_t::fromWertung(wertung, index).toWire(startMessage(GerichtMsg, VeltoUebungsWertung));
    // Takes no receiver from the caller and always passes null to the transport.
    send(uebungsWertungLength, nullptr);
}

void VeltoProtocol::sendFullWertung(Wertung_t wertung, const VeltoAddress* to)
{
    FullWertung::fromWertung(wertung).toWire(startMessage(GerichtMsg, VeltoFullWertung));
    send(fullWertungLength, to);
}

void VeltoProtocol::sendStarterResponse(Starter_t starter, QString error, const VeltoAddress* to)
{
    NetStarterResponse::fromStarter(starter, error).toWire(startMessage(GerichtMsg, VeltoStarterResponse));
    send(starterResponseLength, to);
}

void VeltoProtocol::sendStatusRequest(const VeltoAddress* to)
{
    startMessage(GerichtMsg, VeltoStatusRequest);
    send(frameSize, to);
}

void VeltoProtocol::sendNextStarter(Wertungsbogen& Wb, const VeltoAddress* to)
{
    const NetStarterLong starter = NetStarterLong::fromWertungsbogen(Wb);
    starter.toWire(startMessage(AnzeigeMsg, VeltoNextStarter));
    send(starterLongLength, to);
}

void VeltoProtocol::sendAnzeigeWertung(NetStarter& starter, const VeltoAddress* to)
{
    starter.toWire(startMessage(AnzeigeMsg, VeltoAnzeigeWertung));
    send(anzeigeWertungLength, to);
}

void VeltoProtocol::sendAmpel(bool rot, const VeltoAddress* to)
{
    send(frameSize + flagToWire(rot, startMessage(AnzeigeMsg, VeltoAmpel)), to);
}

void VeltoProtocol::sendPlatz(int platz, const VeltoAddress* to)
{
    send(frameSize + placeToWire(platz, startMessage(AnzeigeMsg, VeltoPlatz)), to);
}

void VeltoProtocol::sendPause(bool on, const VeltoAddress* to)
{
    send(frameSize + flagToWire(on, startMessage(AnzeigeMsg, VeltoPause)), to);
}

void VeltoProtocol::sendErgebnisList(StartErgebnisList& list, const VeltoAddress* to)
{
    constexpr int entrySize = int(sizeof(NetErgebnis_t));
    // Restarted at 0 here and set to the end of the walk after the last message.
    list.current = 0;
    uchar* body = startMessage(AnzeigeMsg, VeltoErgebnisList);
    int filled = 0;
    int walked = 0;
    for (; walked < list.count(); ++walked) {
        const StartErgebnisList_t* entry = list.at(walked);
        // A missing entry ends the walk: entries behind it are not sent, and current stays at its
        // index.
        if (!entry)
            break;
        if (entry->StartNr <= 0)
            continue;   // discipline headers and pauses
        // Tested before writing, so an entry is never split between messages. With 127 entries to
        // a message, 200 starters go out as 127 and then 73.
        if (filled + entrySize > ergebnisBodyLimit) {
            send(frameSize + filled, to);
            // The frame is written again, because the buffer may have been used for another
            // message during send.
            body = startMessage(AnzeigeMsg, VeltoErgebnisList);
            filled = 0;
        }
        NetErgebnis_t::fromErgebnis(*entry).toWire(body + filled);
        filled += entrySize;
    }
    // Sent without a condition: an empty list produces a bare frame, which tells the receiver that
    // there are no results. If entries were written, the last message holds at least one, since a
    // split happens just before a further entry is added.
    send(frameSize + filled, to);
    // Equals the entry count after a full walk, skipped headers and pauses included.
    list.current = walked;
}

void VeltoProtocol::sendStarterRequest(StarterRequestList& request, const VeltoAddress* to)
{
    uchar* body = startMessage(AnzeigeMsg, VeltoStarterRequest);
    // The length of this list varies, so the writer is given the room behind the frame as its
    // bound and returns how much it used.
    send(frameSize + starterRequestToWire(request, body, bodyCapacity), to);
}

void VeltoProtocol::sendRequestedStarter(StartErgebnisList_t* entry, const char* Diszi, const VeltoAddress* to)
{
    // Without an entry nothing is sent, so the requesting side gets no answer.
    if (!entry)
        return;
    NetStarterLong::fromErgebnis(*entry, Diszi).toWire(startMessage(AnzeigeMsg, VeltoRequestedStarter));
    send(starterLongLength, to);
}

void VeltoProtocol::sendTrainingsZeiten(int flaeche, TrainingsData data, const VeltoAddress* to)
{
    // Used when the caller names no receiver. The address is a local, so it has to serve within
    // the call to send.
    const VeltoAddress trainingsStation(AppRadedizorAdorev, 0, 0);
    // Seconds since 1970 in 32 bits, the type the receiver reads before adding the transport
    // delay.
    const quint32 sendTime = quint32(QDateTime::currentSecsSinceEpoch());
    uchar* body = startMessage(AnzeigeMsg, VeltoTrainingsZeiten);
    send(frameSize + data.toWire(body, bodyCapacity, flaeche, sendTime), to ? to : &trainingsStation);
}

void VeltoProtocol::sendFactorList(FactorList liste, const VeltoAddress* to)
{
    uchar* body = startMessage(AnzeigeMsg, VeltoFactorList);
    send(frameSize + factorListToWire(liste, body, bodyCapacity), to);
}

void VeltoProtocol::sendRecord(int StartNr, QString name)
{
    // The hundreds of the start number select the display's area: 215 goes to area 2, and a number
    // below 100 goes to area 0.
    const VeltoAddress display(AppAnzeige, StartNr / 100, 0);
    send(frameSize + recordToWire(StartNr, name, startMessage(AnzeigeMsg, VeltoRecord)), &display);
}

void VeltoProtocol::sendSiegerehrung(int combinedDiszi, int limit)
{
    // Three separate messages, one per area. After the loop lastSent holds the transport's result
    // for area 3 alone.
    for (int area = 1; area <= 3; ++area) {
        const VeltoAddress display(AppAnzeige, area, 0);
        // Built anew for each: a receiver of the transport's reports may
        // have sent something else meanwhile.
        send(frameSize + siegerehrungToWire(combinedDiszi, limit, startMessage(AnzeigeMsg, VeltoSiegerehrung)),
             &display);
    }
}

void VeltoProtocol::sendWholeWertung(Wertungsbogen& Wb)
{
    const VeltoAddress office(AppDuvuv, 0, 0);
    int count = 0;
    // A statement of its own, because count must be set before toWire uses it. It says how many
    // judgements follow the head, and so the length that the receiver checks for whole judgements.
    const WholeWertung sheet = WholeWertung::fromWertungsbogen(Wb, &count);
    send(frameSize + sheet.toWire(startMessage(DuvuvMsg, VeltoWholeWertung), count), &office);
}

void VeltoProtocol::sendAllKampfrichter(QString Obmann, QString Ansager1, QString Schreiber1, QString Ansager2,
                                        QString Schreiber2, QString Ansager3, QString Schreiber3)
{
    const VeltoAddress office(AppDuvuv, 0, 0);
    // The three juries' names travel together with one shared Obmann; recvAllKampfrichter splits
    // them up again into one signal per jury.
    NetAllKampfrichter_t::fromNames(Obmann, Ansager1, Schreiber1, Ansager2, Schreiber2, Ansager3, Schreiber3)
        .toWire(startMessage(DuvuvMsg, VeltoAllKampfrichter));
    send(allKampfrichterLength, &office);
}

void VeltoProtocol::sendRequestWertung(short Startnummer, const VeltoAddress* to)
{
    // Signed on both sides, so a negative number arrives as it was sent.
    send(frameSize + int16ToWire(Startnummer, startMessage(ObmannMsg, VeltoRequestWertung)), to);
}

void VeltoProtocol::sendWettkampfRequest(const VeltoAddress* to)
{
    startMessage(ObmannMsg, VeltoWettkampfRequest);
    send(frameSize, to);
}

void VeltoProtocol::sendErgebnisListRequest(const VeltoAddress* to)
{
    startMessage(ObmannMsg, VeltoErgebnisListRequest);
    send(frameSize, to);
}

void VeltoProtocol::sendQualiList(QualiList& liste, const VeltoAddress* to)
{
    uchar* body = startMessage(ObmannMsg, VeltoQuali);
    // Bounded by the body room, as for the other lists, and sent as a single message.
    send(frameSize + qualiListToWire(liste, body, bodyCapacity), to);
}

void VeltoProtocol::sendReady(const VeltoAddress* to)
{
    startMessage(ObmannMsg, VeltoReady);
    send(frameSize, to);
}

void VeltoProtocol::sendTextMessage(NetTextMessage message, VeltoAddress to)
{
    // The address was passed by value, so the pointer to it is valid until send returns. The text
    // may have any length; the capacity tells the writer how much room it has.
    send(frameSize + message.toWire(startMessage(DuvuvMsg, VeltoTextMessage), bodyCapacity), &to);
}

void VeltoProtocol::sendTextMessage(QString text)
{
    NetTextMessage message;
    // Reports from the transport carry text alone, so the time is taken here, when the report
    // arrives, and the type is fixed as a warning. The constructor connects the transport's signal
    // to this slot.
    message.time = QTime::currentTime();
    message.type = NetTextMessage::Warning;
    message.text = text;
    sendTextMessage(message, VeltoAddress(AppDuvuv, 0, 0));
}
