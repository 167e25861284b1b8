/*
 * Builds the message bodies from the program's own data and reads them back. Larger records are
 * plain structs: a from... function fills a zeroed one in host order, swapByteOrder() converts its
 * multi-byte fields in place, and readInto() copies a received one into the model after it is back
 * in host order. Text messages, training times, lists and short bodies are instead written byte by
 * byte at fixed offsets. Their readers treat missing bytes as 0 or stop at the last whole entry,
 * while writers without a capacity parameter rely on the caller's buffer being large enough.
 */
#include "netrecords.h"

#include "core/helpers.h"
#include "core/reglementdb.h"
#include "model/acjudgementdata.h"
#include "model/athlete.h"
#include "model/judgementinforce.h"
#include "model/person.h"
#include "sheets/wertungsbogen.h"

#include <QDebug>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

// The rules year a sheet without rules database announces.
constexpr int defaultRulesYear = 2006;

// Converting from and to big-endian is the same operation, so one swapByteOrder() serves both
// sending and receiving. Calling it twice undoes it; on a big-endian host it changes nothing.
template <typename T>
void swapField(T& value)
{
    value = qFromBigEndian(value);
}

// Clearing the whole record keeps stack leftovers out of the datagram and lets the builders skip
// empty texts, whose fields are then already NUL. Body must be a plain struct, since memset
// bypasses constructors.
template <typename Body>
Body zeroed()
{
    Body record;
    std::memset(&record, 0, sizeof(record));
    return record;
}

// A bounded copy of a record's character array: at most size bytes up to
// its NUL, the rest of the field NUL (no terminator when the text fills it).
void boundedCopy(char* field, const char* source, int size)
{
    int i = 0;
    for (; i < size && source[i] != '\0'; ++i)
        field[i] = source[i];
    for (; i < size; ++i)
        field[i] = '\0';
}

// Gives up the last byte of a completely filled field. The array reference supplies the size, so a
// plain pointer is rejected at compile time.
template <int N>
void terminate(char (&field)[N])
{
    field[N - 1] = '\0';
}

template <int N>
QString textOf(const char (&field)[N])
{
    return fromText(field, N);
}

// The bounds check behind the 16-bit and 32-bit readers: a byte past the end of a short body
// counts as 0 instead of being read. Offsets must not be negative.
quint8 byteAt(const uchar* body, int length, int offset)
{
    return offset < length ? body[offset] : 0;
}

// A field cut in half keeps its high byte: a one-byte body of 0x12 reads as 0x1200.
quint16 be16At(const uchar* body, int length, int offset)
{
    return quint16(byteAt(body, length, offset) << 8 | byteAt(body, length, offset + 1));
}

quint32 be32At(const uchar* body, int length, int offset)
{
    // The high half is widened before the shift; shifted as an int, a value of 0x8000 or more
    // would not fit.
    return quint32(be16At(body, length, offset)) << 16 | be16At(body, length, offset + 2);
}

// The order X, W, S, O, P is the wire order of a mark group; readMarks() must use the same one.
void copyMarks(quint8* marks, const WertungMark_t& group)
{
    marks[0] = group.X;
    marks[1] = group.W;
    marks[2] = group.S;
    marks[3] = group.O;
    marks[4] = group.P;
}

void readMarks(WertungMark_t& group, const quint8* marks)
{
    group.X = marks[0];
    group.W = marks[1];
    group.S = marks[2];
    group.O = marks[3];
    group.P = marks[4];
}

// The year of the date in the rules database's version text.
int rulesYear(ReglementDB* reglement)
{
    if (!reglement)
        return defaultRulesYear;
    return dateFromText(reglement->version().toUtf8().constData()).year();
}

// The athletes of the sheet, none when they cannot all be read.
QList<ExpandedAthlete> sheetAthletes(Wertungsbogen& sheet)
{
    QList<ExpandedAthlete> athletes;
    // Drops whatever a failed read may have left, so a sheet is never sent with only some of its
    // athletes.
    if (!sheet.getAthletes(athletes, false, false))
        athletes.clear();
    return athletes;
}

QString firstNation(const QList<ExpandedAthlete>& athletes)
{
    // The first athlete with a nation decides for the whole sheet, even when later ones have
    // another.
    for (const ExpandedAthlete& athlete : athletes) {
        if (!athlete.Nation.isEmpty())
            return athlete.Nation;
    }
    return QString();
}

} // namespace

// ---------------------------------------------------------------- competition

NetWettkampf_t NetWettkampf_t::fromCompetition(const Competition& competition)
{
    // An invalid date has day, month and year 0, which readInto() turns back into an invalid
    // QDate.
    NetWettkampf_t record = zeroed<NetWettkampf_t>();
    record.day = quint8(competition.date.day());
    record.month = quint8(competition.date.month());
    record.year = quint16(competition.date.year());
    if (!competition.Ort.isEmpty())
        toCharBuffer(record.Ort, competition.Ort, int(sizeof(record.Ort)));
    if (!competition.Veranstalter.isEmpty())
        toCharBuffer(record.Veranstalter, competition.Veranstalter, int(sizeof(record.Veranstalter)));
    if (!competition.Name.isEmpty())
        toCharBuffer(record.Name, competition.Name, int(sizeof(record.Name)));
    record.one = 1;
    return record;
}

void NetWettkampf_t::readInto(Competition& competition) const
{
    // The length search stops at the field's size, so a text that fills its field without a NUL is
    // read whole and not beyond it.
    const auto utf8 = [](const char* field, int size) {
        return QString::fromUtf8(field, int(qstrnlen(field, uint(size))));
    };
    competition.date = QDate(year, qint8(month), qint8(day));
    competition.Ort = utf8(Ort, int(sizeof(Ort)));
    competition.Veranstalter = utf8(Veranstalter, int(sizeof(Veranstalter)));
    competition.Name = utf8(Name, int(sizeof(Name)));
}

void NetWettkampf_t::swapByteOrder()
{
    swapField(year);
}



// ---------------------------------------------------------------- jury names

NetKampfrichter_t NetKampfrichter_t::fromNames(const QString& ansager, const QString& schreiber,
                                               const QString& obmann)
{
    NetKampfrichter_t record = zeroed<NetKampfrichter_t>();
    if (!ansager.isEmpty())
        toCharBuffer(record.Ansager, ansager, int(sizeof(record.Ansager)));
    if (!schreiber.isEmpty())
        toCharBuffer(record.Schreiber, schreiber, int(sizeof(record.Schreiber)));
    if (!obmann.isEmpty())
        toCharBuffer(record.Obmann, obmann, int(sizeof(record.Obmann)));
    return record;
}

QString NetKampfrichter_t::ansager() const
{
    return textOf(Ansager);
}

QString NetKampfrichter_t::schreiber() const
{
    return textOf(Schreiber);
}

QString NetKampfrichter_t::obmann() const
{
    return textOf(Obmann);
}



NetAllKampfrichter_t NetAllKampfrichter_t::fromNames(const QString& obmann, const QString& ansager1,
                                                     const QString& schreiber1, const QString& ansager2,
                                                     const QString& schreiber2, const QString& ansager3,
                                                     const QString& schreiber3)
{
    NetAllKampfrichter_t record;
    // Each jury record is complete by itself, so the one obmann is repeated in all three.
    record.jury[0] = NetKampfrichter_t::fromNames(ansager1, schreiber1, obmann);
    record.jury[1] = NetKampfrichter_t::fromNames(ansager2, schreiber2, obmann);
    record.jury[2] = NetKampfrichter_t::fromNames(ansager3, schreiber3, obmann);
    return record;
}



// ---------------------------------------------------------------- score-sheet header

NetSprotler_t NetSprotler_t::fromPerson(const Person& person)
{
    NetSprotler_t record = zeroed<NetSprotler_t>();
    // The packing is undone by NetImport::birthDate(): 9 March 2008 becomes 8 × 512 + 2 × 32 + 9 =
    // 4169. Only two digits of the year travel, so the reader has to choose the century.
    const QDate& date = person.birthDate;
    // Signed int arithmetic: no date (0, 0, 0) packs to -32, 0xFFE0.
    const int packed = (date.year() % 100) * 512 + (date.month() - 1) * 32 + date.day();
    record.birth = quint16(packed);
    record.gender = quint8(person.gender);
    toCharBuffer(record.Vorname, person.Vorname, int(sizeof(record.Vorname)));
    toCharBuffer(record.Nachname, person.Nachname, int(sizeof(record.Nachname)));
    return record;
}

void NetSprotler_t::swapByteOrder()
{
    swapField(birth);
}

// Returns the record in host order; without a starter it is all zeros.
NetStarter_t NetStarter_t::fromWertungsbogen(Wertungsbogen& sheet, bool isOOC)
{
    NetStarter_t record = zeroed<NetStarter_t>();
    const Starter_t* entry = sheet.starter;
    if (!entry)
        return record;

    WertungsbogenHeader header;
    const bool headerRead = sheet.getHeader(header, nullptr);
    if (headerRead && !header.vereine.isEmpty())
        toCharBuffer(record.Verein, header.vereine, int(sizeof(record.Verein)));
    if (headerRead && !header.wbName.isEmpty())
        toCharBuffer(record.WbName, header.wbName, int(sizeof(record.WbName)));

    const QList<ExpandedAthlete> athletes = sheetAthletes(sheet);
    // Athletes beyond the sixth are not carried. Unused slots stay zero, and their empty names
    // tell the importer to skip them.
    for (int i = 0; i < athletes.size() && i < 6; ++i)
        record.sportler[i] = NetSprotler_t::fromPerson(athletes.at(i));

    record.m_w = quint8(entry->m_w);
    record.Diszi = quint8(entry->Diszi);
    record.AK = quint8(entry->AK);
    // The starting value, which the judgements may override: an out-of-competition sheet without
    // judgements stays 3, with an absence it becomes 1, with a certificate 2, and with a single
    // ordinary judgement 0.
    record.status = isOOC ? 3 : 0;
    // The sheet's judgements are those of the competition it is sent in:
    // its state there tells the Chief whether the starter is absent.
    switch (JudgementsInForce::sheetStateOf(sheet.wertungen)) {
    case JudgementAbsent: record.status = 1; break;
    case JudgementAttest: record.status = 2; break;
    default:
        // One judgement of a run: the sheet counts as in the competition.
        if (sheet.wertungen.count() == 1)
            record.status = 0;
        break;
    }
    if (sheet.wertungen.count() == 1)
        qDebug("Attest/Fehlt = %d", record.status);
    toCharBuffer(record.Verband, header.verband, int(sizeof(record.Verband)));
    toCharBuffer(record.Nation, firstNation(athletes), int(sizeof(record.Nation)));
    record.StartNr = quint16(entry->StartNr);
    record.reglement = quint16(rulesYear(sheet.reglement));
    // A code that fills all 8 bytes has no NUL, so readers must bound their access.
    for (int i = 0; i < 30; ++i)
        boundedCopy(record.u[i], entry->u[i], 8);

    qDebug("Kopf: %d '%s' von '%s' Reglement =%d", record.StartNr, qPrintable(textOf(record.WbName)),
           qPrintable(textOf(record.Verein)), record.reglement);
    return record;
}

// Covers the birth dates inside the athlete slots too. NetImport::setStarter() calls this on a
// received record, so nothing else may swap that record before it.
void NetStarter_t::swapByteOrder()
{
    for (NetSprotler_t& athlete : sportler)
        athlete.swapByteOrder();
    swapField(StartNr);
    swapField(reglement);
}



// ---------------------------------------------------------------- display starters

NetStarterLong NetStarterLong::fromWertungsbogen(Wertungsbogen& sheet)
{
    NetStarterLong record = zeroed<NetStarterLong>();
    const Starter_t* entry = sheet.starter;
    if (!entry)
        return record;

    record.StartNr = quint16(entry->StartNr);
    record.uebungen = 1;
    // Searches backwards for the last code in use, so gaps before it are counted: a last code at
    // index 11 gives 12. With only the first code, or none, the count stays 1.
    for (int i = 29; i >= 1; --i) {
        if (entry->u[i][0] != '\0') {
            record.uebungen = quint8(i + 1);
            break;
        }
    }
    record.points = entry->aufgestellt;
    // boundedCopy() leaves no NUL when the name fills the field, so the last byte is forced to NUL
    // afterwards.
    boundedCopy(record.name, entry->WbName, int(sizeof(record.name)));
    terminate(record.name);

    WertungsbogenHeader header;
    sheet.getHeader(header, nullptr);
    if (!header.vereine.isEmpty())
        toCharBuffer(record.club, header.vereine, int(sizeof(record.club)));
    if (!header.disziAk.isEmpty())
        toCharBuffer(record.diszi, header.disziAk, int(sizeof(record.diszi)));
    record.combinedID = quint32(makeCombinedID(entry->Diszi, entry->m_w, entry->AK));
    if (!header.verband.isEmpty())
        toCharBuffer(record.Verband, header.verband, int(sizeof(record.Verband)));
    const QString nation = firstNation(sheetAthletes(sheet));
    if (!nation.isEmpty())
        toCharBuffer(record.Nation, nation, int(sizeof(record.Nation)));
    return record;
}

// Builds the display record from a results-list entry instead of a sheet. A null diszi leaves that
// text empty, and the exercise count stays 0 because it is not set here.
NetStarterLong NetStarterLong::fromErgebnis(const StartErgebnisList_t& entry, const char* diszi)
{
    NetStarterLong record = zeroed<NetStarterLong>();
    record.StartNr = quint16(entry.StartNr);
    record.points = quint32(entry.aufgestellt);
    boundedCopy(record.name, entry.WbName, int(sizeof(record.name)));
    terminate(record.name);
    boundedCopy(record.club, entry.club, int(sizeof(record.club)));
    terminate(record.club);
    if (diszi) {
        boundedCopy(record.diszi, diszi, int(sizeof(record.diszi)));
        terminate(record.diszi);
    }
    record.combinedID = quint32(entry.combinedID);
    boundedCopy(record.Verband, entry.Verband, int(sizeof(record.Verband)));
    terminate(record.Verband);
    boundedCopy(record.Nation, entry.Nation, int(sizeof(record.Nation)));
    terminate(record.Nation);
    return record;
}

void NetStarterLong::swapByteOrder()
{
    swapField(StartNr);
    swapField(points);
    swapField(earned);
    swapField(combinedID);
}


// Meant for records whose texts may fill their fields without a NUL, as received ones can.
// Afterwards each text can be read as a C string, at the cost of the last byte of a full field.
// Byte order is not touched, so it may run before or after swapByteOrder().
void NetStarterLong::terminateTexts()
{
    terminate(name);
    terminate(club);
    terminate(diszi);
    terminate(Verband);
    terminate(Nation);
}

void NetStarter::swapByteOrder()
{
    swapField(StartNr);
    swapField(points);
    swapField(earned);
}


void NetStarter::terminateTexts()
{
    terminate(name);
}

// ---------------------------------------------------------------- results list

NetErgebnis_t NetErgebnis_t::fromErgebnis(const StartErgebnisList_t& entry)
{
    NetErgebnis_t record = zeroed<NetErgebnis_t>();
    record.StartNr = quint16(entry.StartNr);
    // An out-of-competition entry travels as byte 255 in place of its rank, so its real rank is
    // lost. Otherwise only the low 8 bits of the rank are sent.
    record.place = entry.isOOC ? qint8(-1) : qint8(quint8(entry.rank));
    record.result = entry.result;
    return record;
}

// Expects the record in host order and overwrites the whole entry, so anything the record does not
// carry becomes 0. Place 255 comes back as the out-of-competition flag with rank 100, not as the
// rank the sender had.
void NetErgebnis_t::readInto(StartErgebnisList_t& entry) const
{
    std::memset(&entry, 0, sizeof(entry));
    entry.StartNr = StartNr;
    if (quint8(place) == 255) {
        entry.rank = 100;
        entry.isOOC = 1;
    } else {
        entry.rank = place;
    }
    entry.result = result;
}

void NetErgebnis_t::swapByteOrder()
{
    swapField(StartNr);
    swapField(result);
}



// Appends to list without emptying it. The entries are allocated here and left to the list; a rest
// shorter than one record is ignored.
void NetErgebnis_t::listFromWire(const uchar* body, int length, StartErgebnisList& list)
{
    constexpr int size = int(sizeof(NetErgebnis_t));
    for (int offset = 0; offset + size <= length; offset += size) {
        auto* entry = new StartErgebnisList_t;
        fromWire(body + offset, size).readInto(*entry);
        list.append(entry);
    }
}

// ---------------------------------------------------------------- judgements

FullWertung FullWertung::fromWertung(const Wertung_t& wertung)
{
    // The judge number Gericht is not copied into the record; WholeWertung::fromWire() derives it
    // again from the judgement's position.
    FullWertung record = zeroed<FullWertung>();
    record.AbzugSchw = wertung.AbzugSchw;
    record.AbzugAusf = wertung.AbzugAusf;
    record.Startnummer = quint16(wertung.Startnummer);
    record.State = quint8(wertung.State);
    for (int i = 0; i < 9; ++i) {
        record.taktisch[i].points = wertung.T[i].PKT;
        record.taktisch[i].lfd = wertung.T[i].LFD;
        record.taktisch[i].count = wertung.T[i].CNT;
    }
    for (int i = 0; i < 30; ++i)
        copyMarks(record.uebung[i], wertung.Uebung[i]);
    copyMarks(record.start, wertung.A);
    copyMarks(record.end, wertung.E);
    return record;
}

void FullWertung::readInto(Wertung_t& wertung) const
{
    // Clears first, so fields without a counterpart on the wire, such as Gericht, are 0 until the
    // caller sets them.
    std::memset(&wertung, 0, sizeof(wertung));
    wertung.AbzugSchw = AbzugSchw;
    wertung.AbzugAusf = AbzugAusf;
    wertung.Startnummer = Startnummer;
    wertung.State = qint8(State);
    for (int i = 0; i < 9; ++i) {
        wertung.T[i].PKT = taktisch[i].points;
        wertung.T[i].LFD = taktisch[i].lfd;
        wertung.T[i].CNT = taktisch[i].count;
    }
    for (int i = 0; i < 30; ++i)
        readMarks(wertung.Uebung[i], uebung[i]);
    readMarks(wertung.A, start);
    readMarks(wertung.E, end);
}

// The marks are single bytes and need no conversion; the tactical points are swapped entry by
// entry.
void FullWertung::swapByteOrder()
{
    swapField(AbzugSchw);
    swapField(AbzugAusf);
    swapField(Startnummer);
    for (TaktischWertung& entry : taktisch)
        swapField(entry.points);
}



// Carries one exercise of a judgement. The index selects the marks: 0 or below the start group A,
// 1 to 30 the exercises, above 30 the end group E. Index 7, for example, takes Uebung[6].
NetUebungsWertung_t NetUebungsWertung_t::fromWertung(const Wertung_t& wertung, int index)
{
    NetUebungsWertung_t record = zeroed<NetUebungsWertung_t>();
    record.AbzugSchw = wertung.AbzugSchw;
    record.AbzugAusf = wertung.AbzugAusf;
    // The first tactical entry whose LFD equals the index supplies points and count; when there is
    // none both stay 0.
    for (const WertungTactical_t& entry : wertung.T) {
        if (entry.LFD == index) {
            record.points = entry.PKT;
            record.count = entry.CNT;
            break;
        }
    }
    record.StartNr = quint16(wertung.Startnummer);
    record.index = quint8(index);
    record.State = quint8(wertung.State);
    if (index <= 0)
        copyMarks(record.marks, wertung.A);
    else if (index <= 30)
        copyMarks(record.marks, wertung.Uebung[index - 1]);
    else
        copyMarks(record.marks, wertung.E);
    return record;
}

void NetUebungsWertung_t::swapByteOrder()
{
    swapField(AbzugSchw);
    swapField(AbzugAusf);
    swapField(points);
    swapField(StartNr);
}



NetStarterResponse NetStarterResponse::fromStarter(const Starter_t& starter, const QString& error)
{
    NetStarterResponse record = zeroed<NetStarterResponse>();
    record.Prufsumme = quint32(starter.Prufsumme);
    // This is the starter's ID, cut to 16 bits, not its StartNr.
    record.number = quint16(starter.ID);
    record.Diszi = quint8(starter.Diszi);
    record.AK = quint8(starter.AK);
    toCharBuffer(record.error, error, int(sizeof(record.error)));
    return record;
}

void NetStarterResponse::swapByteOrder()
{
    swapField(Prufsumme);
    swapField(number);
}


void NetStarterResponse::terminateTexts()
{
    terminate(error);
}

// Fills the record in host order and reports through count, which may be null, how many judgements
// it holds. toWire() needs that number to know how much to send. Without a starter the record is
// all zeros and the count is 0.
WholeWertung WholeWertung::fromWertungsbogen(Wertungsbogen& sheet, int* count)
{
    WholeWertung record = zeroed<WholeWertung>();
    int carried = 0;
    if (const Starter_t* entry = sheet.starter) {
        record.StartNr = quint16(entry->StartNr);
        record.m_w = quint8(entry->m_w);
        record.AK = quint8(entry->AK);
        boundedCopy(record.WbName, entry->WbName, int(sizeof(record.WbName)));
        terminate(record.WbName);
        for (int i = 0; i < 30; ++i)
            boundedCopy(record.u[i], entry->u[i], 8);
        qDebug("sendWholeWertung (%d)", sheet.wertungen.count());
        // Judgements beyond maxWertungen are left out, as the record has no slot for them.
        carried = qMin(sheet.wertungen.count(), maxWertungen);
        for (int i = 0; i < carried; ++i)
            record.wertung[i] = FullWertung::fromWertung(*sheet.wertungen.at(i));
    }
    if (count)
        *count = carried;
    return record;
}

void WholeWertung::swapByteOrder()
{
    swapField(StartNr);
    for (FullWertung& judgement : wertung)
        judgement.swapByteOrder();
}

// Sends the head and only the first count judgements, so unused slots cost no bytes. The body must
// have room for the length returned.
int WholeWertung::toWire(uchar* body, int count) const
{
    count = qBound(0, count, int(maxWertungen));
    const int length = headSize + count * int(sizeof(FullWertung));
    // Swapping a copy leaves this record in host order, so it can be written again.
    WholeWertung record = *this;
    record.swapByteOrder();
    std::memcpy(body, &record, size_t(length));
    return length;
}

// Overwrites starter but appends to wertungen, so the caller has to empty that list if it wants
// only this sheet. Returns the number of judgements added.
int WholeWertung::fromWire(const uchar* body, int length, Starter_t& starter, WertungList& wertungen)
{
    const WholeWertung record = NetBody<WholeWertung>::fromWire(body, length);
    std::memset(&starter, 0, sizeof(starter));
    starter.StartNr = record.StartNr;
    starter.m_w = qint8(record.m_w);
    starter.AK = qint8(record.AK);
    // At most 31 bytes: the name keeps its NUL even when the field has none.
    boundedCopy(starter.WbName, record.WbName, int(sizeof(record.WbName)) - 1);
    for (int i = 0; i < 30; ++i)
        boundedCopy(starter.u[i], record.u[i], 8);
    // No count is transmitted; it follows from the length. The division rounds down, so a head
    // with two judgements and part of a third gives 2, and a body shorter than the head gives
    // none.
    const int count = length < headSize ? 0 : qMin((length - headSize) / int(sizeof(FullWertung)), int(maxWertungen));
    for (int i = 0; i < count; ++i) {
        auto* judgement = new Wertung_t;
        record.wertung[i].readInto(*judgement);
        // Judges are numbered from 1 by their position in the message.
        judgement->Gericht = i + 1;
        wertungen.append(judgement);
    }
    return count;
}

// ---------------------------------------------------------------- text message

int NetTextMessage::toWire(uchar* body, int capacity) const
{
    // Three time bytes, the type and the text's NUL are the least a message needs.
    if (capacity < 5)
        return 0;
    // A message without a valid time is stamped with the moment it is written.
    const QTime sent = time.isValid() ? time : QTime::currentTime();
    body[0] = uchar(sent.hour());
    body[1] = uchar(sent.minute());
    body[2] = uchar(sent.second());
    body[3] = uchar(type);
    char* field = reinterpret_cast<char*>(body + 4);
    toCharBuffer(field, text, qMin(int(textField), capacity - 4));
    // Only the used part of the text is sent, with its NUL: the text "Hi" gives 4 + 2 + 1 = 7
    // bytes.
    return 4 + int(std::strlen(field)) + 1;
}

NetTextMessage NetTextMessage::fromWire(const uchar* body, int length)
{
    NetTextMessage message;
    // Out-of-range values, such as hour 25, give an invalid QTime rather than an error.
    message.time = QTime(byteAt(body, length, 0), byteAt(body, length, 1), byteAt(body, length, 2), 0);
    message.type = byteAt(body, length, 3);
    if (length > 4)
        message.text = fromText(reinterpret_cast<const char*>(body + 4), qMin(length - 4, int(textField)));
    return message;
}

// ---------------------------------------------------------------- training times

int TrainingsData::toWire(uchar* body, int capacity, int flaeche, quint32 sendTime) const
{
    // Returns 0 without touching the buffer when not even the head fits. Otherwise the head is
    // always written and the entries follow as far as there is room.
    if (capacity < headSize)
        return 0;
    // Times are cut to unsigned 32 bits, which covers dates until 2106; a time of -1 would come
    // back as 4294967295.
    qToBigEndian<quint32>(quint32(first), body);
    qToBigEndian<quint32>(quint32(second), body + 4);
    qToBigEndian<quint32>(quint32(third), body + 8);
    qToBigEndian<quint32>(sendTime, body + 12);
    std::memset(body + 16, 0, 4);
    qToBigEndian<qint32>(flaeche, body + 20);
    // The smallest of three limits applies: the entries present, maxEntries and the whole entries
    // that fit behind the head. Later entries are dropped.
    const int count = qMin(qMin(entries.size(), int(maxEntries)), (capacity - headSize) / entrySize);
    for (int i = 0; i < count; ++i) {
        uchar* wire = body + headSize + i * entrySize;
        qToBigEndian<quint32>(quint32(entries.at(i).time), wire);
        char* name = reinterpret_cast<char*>(wire + 4);
        // 59 bytes at most: the last byte of the entry is always NUL.
        boundedCopy(name, entries.at(i).name, nameField - 1);
        name[nameField - 1] = '\0';
    }
    return headSize + count * entrySize;
}

// Either output pointer may be null when the caller does not need the value. Bytes 16 to 19, which
// toWire() writes as 0, are skipped.
TrainingsData TrainingsData::fromWire(const uchar* body, int length, quint32* sendTime, int* flaeche)
{
    TrainingsData data;
    data.first = time_t(be32At(body, length, 0));
    data.second = time_t(be32At(body, length, 4));
    data.third = time_t(be32At(body, length, 8));
    if (sendTime)
        *sendTime = be32At(body, length, 12);
    if (flaeche)
        *flaeche = qint32(be32At(body, length, 20));
    // The length alone decides how many entries are read; a partial one at the end is ignored.
    for (int offset = headSize; offset + entrySize <= length; offset += entrySize) {
        TrainingsEntry entry;
        // The copy below leaves out the name's last byte, so this clearing is what guarantees its
        // NUL.
        std::memset(&entry, 0, sizeof(entry));
        entry.time = time_t(be32At(body, length, offset));
        boundedCopy(entry.name, reinterpret_cast<const char*>(body + offset + 4), nameField - 1);
        data.entries.append(entry);
    }
    return data;
}

// ---------------------------------------------------------------- lists

int factorListToWire(const FactorList& list, uchar* body, int capacity)
{
    // Each entry takes 4 bytes, and a negative capacity counts as 0. Entries that do not fit are
    // dropped.
    const int count = qMin(list.size(), qMax(capacity, 0) / 4);
    for (int i = 0; i < count; ++i) {
        // Factors travel in thousandths: 1.25 is sent as 1250 and 1.2345 as 1234. Values from 0 to
        // 65.535 fit; 70 would become 70000, be cut to 4464 and read back as 4.464. The check
        // below keeps infinite, NaN and huge values out of the integer conversion, where the
        // result would be undefined, and sends 0.
        const double scaled = list.at(i).factor * 1000.0;
        // Truncated toward zero, then cut to 16 bits.
        const qint64 value = std::isfinite(scaled) && std::fabs(scaled) < 1e15 ? qint64(scaled) : 0;
        qToBigEndian<quint16>(quint16(list.at(i).combinedID), body + 4 * i);
        qToBigEndian<quint16>(quint16(value), body + 4 * i + 2);
    }
    return count * 4;
}

FactorList factorListFromWire(const uchar* body, int length)
{
    FactorList list;
    // The 16 bits are read as unsigned, so a factor never comes back negative.
    for (int offset = 0; offset + 4 <= length; offset += 4)
        list.append({be16At(body, length, offset), be16At(body, length, offset + 2) / 1000.0});
    return list;
}

int qualiListToWire(const QualiList& list, uchar* body, int capacity)
{
    // Same 4-byte layout and capacity rule as the factor list, but the points are sent unscaled.
    const int count = qMin(list.size(), qMax(capacity, 0) / 4);
    for (int i = 0; i < count; ++i) {
        qToBigEndian<quint16>(list.at(i).combinedID, body + 4 * i);
        qToBigEndian<quint16>(list.at(i).points, body + 4 * i + 2);
    }
    return count * 4;
}

QualiList qualiListFromWire(const uchar* body, int length)
{
    QualiList list;
    for (int offset = 0; offset + 4 <= length; offset += 4)
        list.append({be16At(body, length, offset), be16At(body, length, offset + 2)});
    return list;
}

int starterRequestToWire(const StarterRequestList& list, uchar* body, int capacity)
{
    // Two bytes per number: a capacity of 5 takes two numbers and leaves one byte unused.
    const int count = qMin(list.size(), qMax(capacity, 0) / 2);
    for (int i = 0; i < count; ++i)
        qToBigEndian<quint16>(quint16(list.at(i)), body + 2 * i);
    return count * 2;
}

StarterRequestList starterRequestFromWire(const uchar* body, int length)
{
    StarterRequestList list;
    // An odd byte at the end is ignored.
    for (int offset = 0; offset + 2 <= length; offset += 2)
        list.append(be16At(body, length, offset));
    return list;
}

// ---------------------------------------------------------------- short bodies

int flagToWire(bool on, uchar* body)
{
    body[0] = on ? 1 : 0;
    return 1;
}

bool flagFromWire(const uchar* body, int length)
{
    // Any value but 0 means on; an empty body means off.
    return byteAt(body, length, 0) != 0;
}

int placeToWire(int place, uchar* body)
{
    body[0] = uchar(place);
    return 1;
}

int placeFromWire(const uchar* body, int length)
{
    // The byte is read as signed, so -1 is sent as 0xFF and returns as -1. Places from -128 to 127
    // survive the trip; 200 would return as -56.
    return qint8(byteAt(body, length, 0));
}

// Keeps the low 16 bits, so 0 to 65535 survive the trip through uint16FromWire(), while -1 returns
// as 65535.
int uint16ToWire(int value, uchar* body)
{
    qToBigEndian<quint16>(quint16(value), body);
    return 2;
}

int uint16FromWire(const uchar* body, int length)
{
    return be16At(body, length, 0);
}

// Writes the same bytes as the unsigned form; only the reader differs. -5 is sent as 0xFFFB, and
// int16FromWire() makes it -5 again.
int int16ToWire(int value, uchar* body)
{
    return uint16ToWire(value, body);
}

short int16FromWire(const uchar* body, int length)
{
    return qint16(be16At(body, length, 0));
}

int siegerehrungToWire(int combinedDiszi, int limit, uchar* body)
{
    uint16ToWire(combinedDiszi, body);
    uint16ToWire(limit, body + 2);
    return 4;
}

void siegerehrungFromWire(const uchar* body, int length, int& combinedDiszi, int& limit)
{
    combinedDiszi = be16At(body, length, 0);
    // The limit counts only when both its bytes arrived; from a 3-byte body be16At() would
    // otherwise make a false value out of the high byte alone.
    limit = length >= 4 ? be16At(body, length, 2) : 0;
}

int recordToWire(int startNr, const QString& text, uchar* body)
{
    constexpr int textField = 62;
    uint16ToWire(startNr, body);
    // The whole field is sent whatever the text's length, so it is cleared first to keep old
    // buffer contents from going out behind a short text. The body must hold 64 bytes.
    std::memset(body + 2, 0, textField);
    toCharBuffer(reinterpret_cast<char*>(body + 2), text, textField);
    return 2 + textField;
}

void recordFromWire(const uchar* body, int length, int& startNr, QString& text)
{
    // Must match the field size in recordToWire(). A shorter body limits the text to the bytes
    // received, and one of 2 bytes or less gives an empty text.
    constexpr int textField = 62;
    startNr = be16At(body, length, 0);
    text = length > 2 ? fromText(reinterpret_cast<const char*>(body + 2), qMin(length - 2, textField)) : QString();
}
