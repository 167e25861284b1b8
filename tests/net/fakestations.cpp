/*
 * Plays the stations of a competition area opposite the office. An outgoing message is a four-byte
 * frame plus a body, and goes through sendToOffice() to one fixed address. Incoming payloads stay
 * in the peer's list of deliveries; messages() parses that list anew on each call and removes
 * nothing, so the readers built on it can be called repeatedly and in any order. Once play() has
 * been called, the chief also reacts to each delivery as it comes in and answers from its script.
 */
#include "fakestations.h"

namespace {

const VeltoAddress office(AppDuvuv, 0, 0);

// Byte 0 holds the family and byte 1 the sub-type; bytes 2 and 3 are not filled here, and the
// readers skip them. The body therefore starts at offset 4, which messages() and answer() rely on.
QByteArray frame(int family, int sub, const QByteArray& body)
{
    return WireBytes(4).u8(0, quint32(family)).u8(1, quint32(sub)).bytes + body;
}

FakePeer::Options optionsOf(const VeltoAddress& address, const QByteArray& hostName, quint32 seed)
{
    FakePeer::Options options;
    options.address = address;
    options.hostName = hostName;
    options.seed = seed;
    return options;
}

// Reads the four bytes as two's complement, so FF FF FF FF gives -1 rather than 4294967295.
qint32 signedBe32(const WireBytes& bytes, int offset)
{
    return qint32(bytes.getBe32(offset));
}

} // namespace

// --- FakeStation -------------------------------------------------------------

FakeStation::FakeStation(const VeltoAddress& address, const QByteArray& hostName, quint32 seed)
    : FakePeer(optionsOf(address, hostName, seed))
{
}

void FakeStation::injectFaults(int lossPercent, int duplicatePercent, int reorderPercent)
{
    Faults faults;
    faults.lossPercent = lossPercent;
    faults.duplicatePercent = duplicatePercent;
    faults.reorderPercent = reorderPercent;
    // Both directions get the same chances, so an exchange is exposed twice: at 10 percent loss, a
    // packet and its acknowledgement both get through in about 81 of 100 cases (0.9 × 0.9).
    setFaults(Outgoing, faults);
    setFaults(Incoming, faults);
}

bool FakeStation::knowsOffice() const
{
    return knows(office);
}

int FakeStation::sendToOffice(int family, int sub, const QByteArray& body)
{
    return send(frame(family, sub, body), office);
}

QList<FakeStation::Message> FakeStation::messages() const
{
    QList<Message> found;
    for (const Delivery& delivery : deliveries) {
        // A payload without a whole frame is skipped, which also keeps the at() calls below in
        // range. Exactly four bytes is a valid message with an empty body.
        if (delivery.payload.size() < 4)
            continue;
        Message message;
        // The cast to quint8 matters where char is signed: a byte of 200 would otherwise become
        // -56 and match no family.
        message.family = quint8(delivery.payload.at(0));
        message.sub = quint8(delivery.payload.at(1));
        message.body = delivery.payload.mid(4);
        message.from = delivery.from;
        found.append(message);
    }
    return found;
}

QList<FakeStation::Message> FakeStation::messagesOf(int family, int sub) const
{
    QList<Message> found;
    for (const Message& message : messages()) {
        if (message.family == family && message.sub == sub)
            found.append(message);
    }
    return found;
}

// --- FakeChief ---------------------------------------------------------------

FakeChief::FakeChief(int area, const QByteArray& hostName, quint32 seed)
    : FakeStation(VeltoAddress(AppChief, area, 0), hostName, seed)
{
}

// The position in the judgements list decides the jury, so the order must be kept. The start
// number is cut to 16 bits, gender and ak to 8.
int FakeChief::sendSheet(const Sheet& sheet)
{
    QList<QByteArray> judgements;
    for (const Wertung_t& w : sheet.judgements)
        judgements.append(TestBodies::fullWertung(w));
    return sendToOffice(WireMsg::Duvuv, WireMsg::WholeWertung,
                        TestBodies::wholeWertung(quint16(sheet.startNr), quint8(sheet.gender), quint8(sheet.ak),
                                                 sheet.name, sheet.codes, judgements));
}

int FakeChief::sendJury(const QByteArray& obmann, const QList<QPair<QByteArray, QByteArray>>& ansagerSchreiber)
{
    QByteArray body;
    // Three entries are written whatever the length of the list: value() yields a pair of empty
    // names past its end, and pairs after the third are ignored. The chief judge is repeated in
    // each entry.
    for (int jury = 0; jury < 3; ++jury) {
        const QPair<QByteArray, QByteArray> names = ansagerSchreiber.value(jury);
        body += TestBodies::jury(names.first, names.second, obmann);
    }
    return sendToOffice(WireMsg::Duvuv, WireMsg::AllKampfrichter, body);
}

int FakeChief::sendStartClock(int seconds)
{
    // The body has two bytes, high byte first, so 0 to 65535 seconds fit; 300 becomes 01 2C.
    return sendToOffice(WireMsg::Clock, WireMsg::StartClock, WireBytes(2).be16(0, quint32(seconds)).bytes);
}

int FakeChief::sendStopClock()
{
    return sendToOffice(WireMsg::Clock, WireMsg::StopClock, QByteArray());
}

int FakeChief::sendResetClock()
{
    return sendToOffice(WireMsg::Clock, WireMsg::ResetClock, QByteArray());
}

int FakeChief::sendAmpel(bool red)
{
    return sendToOffice(WireMsg::Anzeige, WireMsg::Ampel, WireBytes(1).u8(0, red ? 1 : 0).bytes);
}

int FakeChief::sendPlatz(int place)
{
    // Only the low byte travels: -1 is sent as FF, and 256 would arrive as 0.
    return sendToOffice(WireMsg::Anzeige, WireMsg::Platz, WireBytes(1).u8(0, quint32(place) & 0xFF).bytes);
}

int FakeChief::sendPause(bool on)
{
    return sendToOffice(WireMsg::Anzeige, WireMsg::Pause, WireBytes(1).u8(0, on ? 1 : 0).bytes);
}

int FakeChief::sendNextStarter(const TestBodies::StarterLong& starter)
{
    return sendToOffice(WireMsg::Anzeige, WireMsg::NextStarter, TestBodies::starterLong(starter));
}

int FakeChief::sendScore(int startNr, int state, int done, int points, const QByteArray& name)
{
    return sendToOffice(WireMsg::Anzeige, WireMsg::AnzeigeWertung,
                        TestBodies::netStarter(quint16(startNr), quint8(state), quint8(done), quint32(points), 0,
                                               name));
}

QList<int> FakeChief::requestedSheets() const
{
    QList<int> numbers;
    for (const Message& message : messagesOf(WireMsg::Obmann, WireMsg::RequestWertung))
        numbers.append(qint16(WireBytes(message.body).getBe16(0)));
    return numbers;
}

QList<bool> FakeChief::pauseRequests() const
{
    QList<bool> requests;
    for (const Message& message : messagesOf(WireMsg::Anzeige, WireMsg::Pause))
        requests.append(WireBytes(message.body).getU8(0) != 0);
    return requests;
}

void FakeChief::play()
{
    // A second connection would make answer() run twice per delivery and send each reply double,
    // so repeated calls do nothing.
    if (playing)
        return;
    playing = true;
    connect(this, &FakePeer::delivered, this, &FakeChief::answer);
}

void FakeChief::answer(const FakePeer::Delivery& delivery)
{
    // Deliveries are decoded here directly, with the same minimum length as in messages(), because
    // the signal hands over one raw payload.
    if (delivery.payload.size() < 4)
        return;
    const int family = quint8(delivery.payload.at(0));
    const int sub = quint8(delivery.payload.at(1));
    const WireBytes body(delivery.payload.mid(4));
    if (family == WireMsg::Obmann && sub == WireMsg::WettkampfRequest) {
        // The script's date is invalid until the test sets it; QDate then reports 0 for day, month
        // and year, and those zeros are sent.
        if (script.answerWettkampf)
            sendToOffice(WireMsg::Gericht, WireMsg::Wettkampf,
                         TestBodies::wettkampf(script.wettkampfDate.day(), script.wettkampfDate.month(),
                                               script.wettkampfDate.year(), "Halle", "RV", script.wettkampfName));
    } else if (family == WireMsg::Obmann && sub == WireMsg::ErgebnisListRequest) {
        if (!script.answerErgebnisList)
            return;
        // The whole list goes out as one message. With no results in the script the body is empty,
        // but the answer is still sent; only answerErgebnisList suppresses it.
        QByteArray list;
        for (const auto& entry : qAsConst(script.results))
            list += TestBodies::ergebnis(quint16(entry.first), 1, quint32(entry.second));
        sendToOffice(WireMsg::Anzeige, WireMsg::ErgebnisList, list);
    } else if (family == WireMsg::Obmann && sub == WireMsg::RequestWertung) {
        const int wanted = qint16(body.getBe16(0));
        for (const Sheet& sheet : qAsConst(script.sheets)) {
            // A request for 0 sends all sheets in script order, one message each. Any other number
            // sends those that carry it, so a number without a sheet gets no answer at all.
            if (wanted == 0 || wanted == sheet.startNr)
                sendSheet(sheet);
        }
    } else if (family == WireMsg::Gericht && sub == WireMsg::Starter) {
        if (script.starterAnswer == Silence)
            return;
        // The receipt normally repeats the start number found at offset 512 of the score sheet; a
        // nonzero receiptNumber replaces it, so a test can send a receipt that does not fit.
        const int number = script.receiptNumber ? script.receiptNumber : int(body.getBe16(512));
        const QByteArray error = script.starterAnswer == ErrorText ? script.starterError : QByteArray();
        // Bytes 473 and 474 of the received sheet are echoed unchanged. The error stays empty for
        // a plain receipt, even if the script holds an error text.
        sendToOffice(WireMsg::Gericht, WireMsg::StarterResponse,
                     TestBodies::starterResponse(0, quint16(number), body.getU8(473), body.getU8(474), error));
    } else if (family == WireMsg::Anzeige && sub == WireMsg::Pause) {
        // The requested state is sent back as the confirmation, with any nonzero byte becoming 1.
        if (script.answerPause)
            sendPause(body.getU8(0) != 0);
    }
}

int FakeChief::wettkampfRequests() const
{
    return messagesOf(WireMsg::Obmann, WireMsg::WettkampfRequest).size();
}

QList<QPair<QByteArray, QDate>> FakeChief::competitions() const
{
    QList<QPair<QByteArray, QDate>> found;
    for (const Message& message : messagesOf(WireMsg::Gericht, WireMsg::Wettkampf))
        found.append(FakeDisplay::competitionOf(message));
    return found;
}

QList<QList<QPair<int, int>>> FakeChief::qualiLists() const
{
    QList<QList<QPair<int, int>>> lists;
    for (const Message& message : messagesOf(WireMsg::Obmann, WireMsg::Quali))
        lists.append(FakeDisplay::factorsOf(message));   // the same 4-byte entries
    return lists;
}

int FakeChief::ergebnisListRequests() const
{
    return messagesOf(WireMsg::Obmann, WireMsg::ErgebnisListRequest).size();
}

QList<int> FakeChief::startersReceived() const
{
    QList<int> numbers;
    // Offset 512 is the same field answer() takes its receipt number from; the two must change
    // together.
    for (const Message& message : messagesOf(WireMsg::Gericht, WireMsg::Starter))
        numbers.append(int(WireBytes(message.body).getBe16(512)));
    return numbers;
}

QByteArray FakeChief::starterName(const Message& message)
{
    return WireBytes(message.body).getText(32, 32);
}

// --- FakeDisplay -------------------------------------------------------------

FakeDisplay::FakeDisplay(int area, int type, const QByteArray& hostName, quint32 seed)
    : FakeStation(VeltoAddress(type, area, 0), hostName, seed)
{
}

// Numbers are packed two bytes each without a count, so three of them sit at offsets 0, 2 and 4.
// An empty list still sends a message, with an empty body.
int FakeDisplay::requestStarters(const QList<int>& startNumbers)
{
    WireBytes body;
    for (int i = 0; i < startNumbers.size(); ++i)
        body.be16(2 * i, quint32(startNumbers.at(i)));
    return sendToOffice(WireMsg::Anzeige, WireMsg::StarterRequest, body.bytes);
}

QList<QPair<int, int>> FakeDisplay::factorsOf(const Message& message)
{
    const WireBytes body(message.body);
    QList<QPair<int, int>> factors;
    // The bound admits whole entries only: a 10-byte body gives the entries at 0 and 4, and the
    // last two bytes are dropped.
    for (int at = 0; at + 4 <= message.body.size(); at += 4)
        factors.append(qMakePair(int(body.getBe16(at)), int(body.getBe16(at + 2))));
    return factors;
}

// Each entry takes eight bytes: start number at 0, place at 2, result at 4, with byte 3 passed
// over. Place and result are signed, so a place byte of FF reads as -1. An incomplete last entry
// is ignored.
QList<FakeDisplay::Result> FakeDisplay::resultsOf(const Message& message)
{
    const WireBytes body(message.body);
    QList<Result> results;
    for (int at = 0; at + 8 <= message.body.size(); at += 8) {
        Result r;
        r.startNr = body.getBe16(at);
        r.place = qint8(body.getU8(at + 2));
        r.result = signedBe32(body, at + 4);
        results.append(r);
    }
    return results;
}

// Reads one fixed layout: the name covers bytes 12 to 43, the club 44 to 75, the discipline 76 to
// 127. Bytes 2, 3, 8 to 11 and 128 to 135 are not read. The length of the body is not examined
// here.
FakeDisplay::Requested FakeDisplay::requestedOf(const Message& message)
{
    const WireBytes body(message.body);
    Requested r;
    r.startNr = body.getBe16(0);
    r.points = signedBe32(body, 4);
    r.name = body.getText(12, 32);
    r.club = body.getText(44, 32);
    r.diszi = body.getText(76, 52);
    r.combinedID = signedBe32(body, 136);
    return r;
}

QPair<QByteArray, QDate> FakeDisplay::competitionOf(const Message& message)
{
    const WireBytes body(message.body);
    // The wire has day, month, then a two-byte year, while QDate wants the year first: 18 0C 07 E8
    // is 24 December 2024. An impossible date gives an invalid QDate, which lines() prints as
    // empty text.
    const QDate date(int(body.getBe16(2)), int(qint8(body.getU8(1))), int(qint8(body.getU8(0))));
    return qMakePair(body.getText(68, 32), date);
}

QStringList FakeDisplay::lines() const
{
    QStringList lines;
    for (const Message& message : messages()) {
        const WireBytes body(message.body);
        QString line;
        if (message.family == WireMsg::Gericht && message.sub == WireMsg::Wettkampf) {
            const QPair<QByteArray, QDate> competition = competitionOf(message);
            // Both values go into a single arg() call, so a competition name that happens to
            // contain %2 is not itself filled in.
            line = QStringLiteral("Wettkampf %1 %2")
                       .arg(QString::fromUtf8(competition.first),
                            competition.second.toString(QStringLiteral("dd.MM.yyyy")));
        } else if (message.family != WireMsg::Anzeige) {
            line = QStringLiteral("%1/%2").arg(message.family).arg(message.sub);
        } else if (message.sub == WireMsg::FactorList) {
            line = QStringLiteral("Faktoren %1").arg(factorsOf(message).size());
        } else if (message.sub == WireMsg::ErgebnisList) {
            QStringList numbers;
            for (const Result& r : resultsOf(message))
                numbers << QString::number(r.startNr);
            // Without results the join is empty and would leave a blank at the end; trimmed()
            // makes the line plain "Ergebnisse".
            line = QStringLiteral("Ergebnisse %1").arg(numbers.join(QLatin1Char(' '))).trimmed();
        } else if (message.sub == WireMsg::RequestedStarter) {
            const Requested r = requestedOf(message);
            line = QStringLiteral("Starter %1 '%2'").arg(r.startNr).arg(QString::fromUtf8(r.diszi));
        } else if (message.sub == WireMsg::Record) {
            line = QStringLiteral("Rekord %1 %2").arg(body.getBe16(0)).arg(QString::fromUtf8(body.getText(2, 62)));
        } else if (message.sub == WireMsg::Siegerehrung) {
            line = QStringLiteral("Siegerehrung %1 %2").arg(body.getBe16(0)).arg(body.getBe16(2));
        } else {
            line = QStringLiteral("%1/%2").arg(message.family).arg(message.sub);
        }
        lines << line;
    }
    return lines;
}
