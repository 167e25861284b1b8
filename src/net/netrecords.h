// The bodies of the suite's messages, byte by byte, and their conversions
// from and into the program's records.
//
// Every body is a fixed layout: integers of more than one byte big-endian,
// texts in fixed-size character arrays. The structs below are those layouts
// with their fields in host order: swapByteOrder() turns the multi-byte
// fields between host and network order in place (it is its own inverse),
// toWire() writes the whole body (sizeof the struct) in network order into a
// buffer that holds it, and fromWire() reads a body of the given length,
// taking bytes after its end as zero, so that nothing past the message is
// ever read. Reserved bytes are written as zero and never read.
//
// Texts: a text from a QString is written with toCharBuffer (at most the
// field size - 1 bytes and a NUL); a text from a record's character array is
// a bounded copy (at most the field size, no NUL when it fills the field).
// Received texts are read up to their NUL, never past their field.
#pragma once

#include "model/competition.h"
#include "model/startergebnislist.h"
#include "model/starter_t.h"
#include "model/wertung.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QTime>
#include <QtGlobal>

#include <cstddef>
#include <cstring>
#include <ctime>
#include <type_traits>

class Person;
class Wertungsbogen;

// The conversions every fixed body shares. A body type derives from
// NetBody<itself> and hides swapByteOrder() when it has fields of more than
// one byte, and terminateTexts() when its received texts are handed out by
// pointer and must end in a NUL within their fields.
template <typename Body>
struct NetBody
{
    void swapByteOrder() {}
    void terminateTexts() {}

    // Writes the whole body (sizeof(Body) bytes) in network order.
    void toWire(uchar* wire) const
    {
        Body record = static_cast<const Body&>(*this);
        record.swapByteOrder();
        std::memcpy(wire, &record, sizeof(Body));
    }

    // The body of length bytes in host order; bytes after its end are zero.
    static Body fromWire(const uchar* wire, int length)
    {
        Body record;
        std::memset(&record, 0, sizeof(Body));
        if (wire && length > 0)
            std::memcpy(&record, wire, size_t(qMin(length, int(sizeof(Body)))));
        record.swapByteOrder();
        record.terminateTexts();
        return record;
    }
};

// Body of VeltoWettkampf (102 bytes).
struct NetWettkampf_t : NetBody<NetWettkampf_t>
{
    quint8 day;
    quint8 month;
    quint16 year;
    char Ort[32];
    char Veranstalter[32];
    char Name[32];
    quint8 one;        // always 1
    quint8 zero;

    // Date (0, 0, 0 without one) and the three texts when not empty.
    static NetWettkampf_t fromCompetition(const Competition& competition);
    // Replaces date, Ort, Veranstalter and Name of competition (texts as
    // UTF-8); its other members stay.
    void readInto(Competition& competition) const;

    void swapByteOrder();
};

// The names of one jury (96 bytes): the body of VeltoKampfrichter and each
// block of VeltoAllKampfrichter.
struct NetKampfrichter_t : NetBody<NetKampfrichter_t>
{
    char Ansager[32];
    char Schreiber[32];
    char Obmann[32];

    static NetKampfrichter_t fromNames(const QString& ansager, const QString& schreiber, const QString& obmann);
    QString ansager() const;
    QString schreiber() const;
    QString obmann() const;
};

// Body of VeltoAllKampfrichter (288 bytes): the names of juries 1, 2 and 3,
// each block with the one Obmann.
struct NetAllKampfrichter_t : NetBody<NetAllKampfrichter_t>
{
    NetKampfrichter_t jury[3];

    static NetAllKampfrichter_t fromNames(const QString& obmann, const QString& ansager1, const QString& schreiber1,
                                          const QString& ansager2, const QString& schreiber2,
                                          const QString& ansager3, const QString& schreiber3);
};

// One athlete of a score-sheet header (68 bytes).
struct NetSprotler_t
{
    quint16 birth;     // (year % 100) × 512 + (month - 1) × 32 + day; 0xFFE0 without a date
    quint8 gender;     // 1 m, 2 w
    quint8 zero;
    char Vorname[32];
    char Nachname[32];

    static NetSprotler_t fromPerson(const Person& person);
    void swapByteOrder();
};

// Body of VeltoStarter (756 bytes): the header of one score sheet for a Chief.
struct NetStarter_t : NetBody<NetStarter_t>
{
    char Verein[32];        // club names of the sheet header
    char WbName[32];        // sheet name of the sheet header
    NetSprotler_t sportler[6];
    quint8 m_w;
    quint8 Diszi;
    quint8 AK;
    quint8 status;          // 0 normal, 1 absent, 2 medical certificate, 3 out of competition
    char Verband[32];
    char Nation[4];
    quint16 StartNr;
    quint16 reglement;      // year of the rules; 2006 without rules database
    char u[30][8];

    // From the sheet's entry, header texts, athletes, judgements (those of
    // the competition it is sent in) and rules.
    static NetStarter_t fromWertungsbogen(Wertungsbogen& sheet, bool isOOC);

    void swapByteOrder();
};

// Body of VeltoNextStarter and VeltoRequestedStarter (176 bytes): one starter
// for a display. A received record is handed out by pointer: its texts
// always end in a NUL within their field.
struct NetStarterLong : NetBody<NetStarterLong>
{
    quint16 StartNr;
    quint8 state;
    quint8 uebungen;        // exercise count (next starter only)
    quint32 points;         // hundredths
    quint32 earned;         // hundredths; written 0
    char name[32];
    char club[32];
    char diszi[52];         // discipline title
    quint8 zero;
    quint8 reserved[7];
    quint32 combinedID;
    char Verband[32];
    char Nation[4];

    // The next starter: from the sheet's entry, header and athletes.
    static NetStarterLong fromWertungsbogen(Wertungsbogen& sheet);
    // A requested starter: from a results-list entry and a discipline text
    // (null: none).
    static NetStarterLong fromErgebnis(const StartErgebnisList_t& entry, const char* diszi);

    void swapByteOrder();
    void terminateTexts();
};

// Body of VeltoAnzeigeWertung (44 bytes): the running score of a starter; the
// first 44 bytes of NetStarterLong in meaning. Handed out by pointer: the
// name of a received record ends in a NUL within its field.
struct NetStarter : NetBody<NetStarter>
{
    quint16 StartNr;        // 999: no starter
    quint8 state;           // judgement state
    quint8 uebungen;        // exercises done so far
    quint32 points;         // hundredths
    quint32 earned;         // hundredths, counted upward
    char name[32];

    void swapByteOrder();
    void terminateTexts();
};

// One entry of VeltoErgebnisList (8 bytes).
struct NetErgebnis_t : NetBody<NetErgebnis_t>
{
    quint16 StartNr;
    qint8 place;            // 255 (-1) for out of competition
    quint8 reserved;
    qint32 result;          // hundredths, or one of the ErgebnisCode values

    static NetErgebnis_t fromErgebnis(const StartErgebnisList_t& entry);
    // Clears entry and fills start number, place, out-of-competition flag
    // and result.
    void readInto(StartErgebnisList_t& entry) const;

    void swapByteOrder();
    // Appends a new entry to list for each whole 8-byte entry of the body
    // (a rest is ignored); the caller's list decides who owns them.
    static void listFromWire(const uchar* body, int length, StartErgebnisList& list);
};

// One tactical entry of a whole judgement (8 bytes).
struct TaktischWertung
{
    qint32 points;          // T_PKT
    quint8 lfd;             // running number of the exercise (T_LFD)
    quint8 count;           // T_CNT
    quint8 reserved[2];
};

// Body of VeltoFullWertung and each judgement of VeltoWholeWertung
// (244 bytes): one jury's judgement of a score sheet.
struct FullWertung : NetBody<FullWertung>
{
    qint32 AbzugSchw;
    qint32 AbzugAusf;
    quint16 Startnummer;
    quint8 State;
    quint8 reserved;
    TaktischWertung taktisch[9];
    quint8 uebung[30][5];   // X, W, S, O, P of exercises 1 to 30
    quint8 start[5];        // A_X, A_W, A_S, A_O and a fifth byte
    quint8 end[5];          // E_X, E_W, E_S, E_O and a fifth byte

    static FullWertung fromWertung(const Wertung_t& wertung);
    // Clears wertung and fills what the body carries; IDs, time stamp, jury
    // and names stay 0 or empty.
    void readInto(Wertung_t& wertung) const;

    void swapByteOrder();
};

// Body of VeltoUebungsWertung (28 bytes): the judgement state of one
// exercise; passed by value in host order.
struct NetUebungsWertung_t : NetBody<NetUebungsWertung_t>
{
    qint32 AbzugSchw;
    qint32 AbzugAusf;
    qint32 points;          // of the tactical entry of the exercise, 0 when none
    quint16 StartNr;
    quint8 index;           // exercise index (low byte)
    quint8 State;
    quint8 count;           // of the tactical entry of the exercise, 0 when none
    quint8 reserved1[3];
    quint8 marks[5];        // start group for index <= 0, exercise 1..30, end group above
    quint8 reserved2[3];

    static NetUebungsWertung_t fromWertung(const Wertung_t& wertung, int index);

    void swapByteOrder();
};

// Body of VeltoStarterResponse (264 bytes): a Chief's answer to a score
// sheet. Handed out by pointer: the error text ends in a NUL within its field.
struct NetStarterResponse : NetBody<NetStarterResponse>
{
    quint32 Prufsumme;
    quint16 number;         // the answered sheet's number (the start number the office sent)
    quint8 Diszi;
    quint8 AK;
    char error[256];        // empty when the sheet was accepted

    static NetStarterResponse fromStarter(const Starter_t& starter, const QString& error);

    void swapByteOrder();
    void terminateTexts();
};

// Body of VeltoWholeWertung: a 280-byte sheet head and up to three whole
// judgements (at most 1012 bytes), sent to the office.
struct WholeWertung : NetBody<WholeWertung>
{
    static constexpr int headSize = 280;
    static constexpr int maxWertungen = 3;

    quint16 StartNr;
    quint8 m_w;
    quint8 AK;
    quint8 reserved[4];
    char WbName[32];
    char u[30][8];
    FullWertung wertung[maxWertungen];

    // The sheet's entry and its first three judgements; count receives how
    // many are carried.
    static WholeWertung fromWertungsbogen(Wertungsbogen& sheet, int* count);

    void swapByteOrder();
    // Writes the head and count judgements; returns 280 + 244 × count.
    int toWire(uchar* body, int count) const;
    // Clears starter and fills it from the head; appends one new judgement
    // per whole 244 bytes after the head (at most three) to wertungen, with
    // the jury (Gericht) set to its position 1, 2, 3. Returns how many.
    static int fromWire(const uchar* body, int length, Starter_t& starter, WertungList& wertungen);
};

// A text message between stations.
struct NetTextMessage
{
    enum Type { Information = 1, Warning = 2, Critical = 3 };

    QTime time;             // the current time is sent when not valid
    int type = Information; // 2 warning, 3 critical, other values information
    QString text;

    static constexpr int textField = 900;

    // Hour, minute, second, type and the text (at most 899 bytes) with its
    // NUL; the body ends after the NUL. A capacity below the full text field
    // shortens the text further. Returns the body length.
    int toWire(uchar* body, int capacity) const;
    static NetTextMessage fromWire(const uchar* body, int length);
};

// One training block of TrainingsData.
struct TrainingsEntry
{
    time_t time;
    char name[64];          // UTF-8, NUL-terminated
};

// Body of VeltoTrainingsZeiten: a 24-byte head and up to 15 entries of 64
// bytes, each a uint32 time and a 60-byte name whose last byte is NUL.
struct TrainingsData
{
    static constexpr int headSize = 24;
    static constexpr int entrySize = 64;
    static constexpr int maxEntries = 15;
    static constexpr int nameField = 60;

    time_t first = 0;
    time_t second = 0;
    time_t third = 0;
    QList<TrainingsEntry> entries;

    // The head with the area and the send time, then as many entries as
    // there are, at most 15 and as many as capacity holds. Names are cut to
    // 59 bytes. Returns the body length.
    int toWire(uchar* body, int capacity, int flaeche, quint32 sendTime) const;
    // Entries = (length - 24) / 64, none below 64 bytes after the head.
    static TrainingsData fromWire(const uchar* body, int length, quint32* sendTime, int* flaeche);
};

// An entry of VeltoFactorList: the factor travels as factor × 1000,
// truncated toward zero and cut to 16 bits.
struct FactorEntry
{
    int combinedID = 0;
    double factor = 1.0;
};
using FactorList = QList<FactorEntry>;

// An entry of VeltoQuali: qualification points (the office sends hundredths).
struct QualiEntry
{
    quint16 combinedID = 0;
    quint16 points = 0;
};
using QualiList = QList<QualiEntry>;

// The start numbers of VeltoStarterRequest (low 16 bits each on the wire).
using StarterRequestList = QList<int>;

// The list bodies: the entries one after the other, as many as capacity
// holds; the readers take every whole entry of the body.
int factorListToWire(const FactorList& list, uchar* body, int capacity);
FactorList factorListFromWire(const uchar* body, int length);
int qualiListToWire(const QualiList& list, uchar* body, int capacity);
QualiList qualiListFromWire(const uchar* body, int length);
int starterRequestToWire(const StarterRequestList& list, uchar* body, int capacity);
StarterRequestList starterRequestFromWire(const uchar* body, int length);

// The short bodies. Each writer returns the body length; each reader takes
// bytes after the body's end as zero.
// One flag byte (VeltoCountDown, VeltoAmpel, VeltoPause): sent 0 or 1, true
// when not 0.
int flagToWire(bool on, uchar* body);
bool flagFromWire(const uchar* body, int length);
// VeltoPlatz: the low byte of the place, read back sign-extended.
int placeToWire(int place, uchar* body);
int placeFromWire(const uchar* body, int length);
// VeltoStartClock, VeltoCurrentUebung: the low 16 bits, read without sign.
int uint16ToWire(int value, uchar* body);
int uint16FromWire(const uchar* body, int length);
// VeltoRequestWertung: a signed 16-bit start number.
int int16ToWire(int value, uchar* body);
short int16FromWire(const uchar* body, int length);
// VeltoSiegerehrung: combined discipline and limit; a body ending before the
// limit gives limit 0.
int siegerehrungToWire(int combinedDiszi, int limit, uchar* body);
void siegerehrungFromWire(const uchar* body, int length, int& combinedDiszi, int& limit);
// VeltoRecord: start number and a record text of at most 61 bytes.
int recordToWire(int startNr, const QString& text, uchar* body);
void recordFromWire(const uchar* body, int length, int& startNr, QString& text);

// The layouts are the wire format: no padding anywhere, every offset fixed.
static_assert(sizeof(NetWettkampf_t) == 102 && offsetof(NetWettkampf_t, Ort) == 4
                  && offsetof(NetWettkampf_t, Veranstalter) == 36 && offsetof(NetWettkampf_t, Name) == 68
                  && offsetof(NetWettkampf_t, one) == 100,
              "NetWettkampf_t layout");
static_assert(sizeof(NetKampfrichter_t) == 96 && sizeof(NetAllKampfrichter_t) == 288, "jury names layout");
static_assert(sizeof(NetSprotler_t) == 68 && offsetof(NetSprotler_t, gender) == 2
                  && offsetof(NetSprotler_t, Vorname) == 4 && offsetof(NetSprotler_t, Nachname) == 36,
              "NetSprotler_t layout");
static_assert(sizeof(NetStarter_t) == 756 && offsetof(NetStarter_t, WbName) == 32
                  && offsetof(NetStarter_t, sportler) == 64 && offsetof(NetStarter_t, m_w) == 472
                  && offsetof(NetStarter_t, Diszi) == 473 && offsetof(NetStarter_t, AK) == 474
                  && offsetof(NetStarter_t, status) == 475 && offsetof(NetStarter_t, Verband) == 476
                  && offsetof(NetStarter_t, Nation) == 508 && offsetof(NetStarter_t, StartNr) == 512
                  && offsetof(NetStarter_t, reglement) == 514 && offsetof(NetStarter_t, u) == 516,
              "NetStarter_t layout");
static_assert(sizeof(NetStarterLong) == 176 && offsetof(NetStarterLong, state) == 2
                  && offsetof(NetStarterLong, uebungen) == 3 && offsetof(NetStarterLong, points) == 4
                  && offsetof(NetStarterLong, earned) == 8 && offsetof(NetStarterLong, name) == 12
                  && offsetof(NetStarterLong, club) == 44 && offsetof(NetStarterLong, diszi) == 76
                  && offsetof(NetStarterLong, zero) == 128 && offsetof(NetStarterLong, combinedID) == 136
                  && offsetof(NetStarterLong, Verband) == 140 && offsetof(NetStarterLong, Nation) == 172,
              "NetStarterLong layout");
static_assert(sizeof(NetStarter) == 44 && offsetof(NetStarter, points) == 4 && offsetof(NetStarter, earned) == 8
                  && offsetof(NetStarter, name) == 12,
              "NetStarter layout");
static_assert(sizeof(NetErgebnis_t) == 8 && offsetof(NetErgebnis_t, place) == 2
                  && offsetof(NetErgebnis_t, result) == 4,
              "NetErgebnis_t layout");
static_assert(sizeof(TaktischWertung) == 8 && offsetof(TaktischWertung, lfd) == 4, "TaktischWertung layout");
static_assert(sizeof(FullWertung) == 244 && offsetof(FullWertung, Startnummer) == 8
                  && offsetof(FullWertung, State) == 10 && offsetof(FullWertung, taktisch) == 12
                  && offsetof(FullWertung, uebung) == 84 && offsetof(FullWertung, start) == 234
                  && offsetof(FullWertung, end) == 239,
              "FullWertung layout");
static_assert(sizeof(NetUebungsWertung_t) == 28 && offsetof(NetUebungsWertung_t, StartNr) == 12
                  && offsetof(NetUebungsWertung_t, index) == 14 && offsetof(NetUebungsWertung_t, State) == 15
                  && offsetof(NetUebungsWertung_t, count) == 16 && offsetof(NetUebungsWertung_t, marks) == 20,
              "NetUebungsWertung_t layout");
static_assert(sizeof(NetStarterResponse) == 264 && offsetof(NetStarterResponse, number) == 4
                  && offsetof(NetStarterResponse, Diszi) == 6 && offsetof(NetStarterResponse, error) == 8,
              "starter response layout");
static_assert(sizeof(WholeWertung) == 1012 && offsetof(WholeWertung, WbName) == 8
                  && offsetof(WholeWertung, u) == 40 && offsetof(WholeWertung, wertung) == WholeWertung::headSize,
              "WholeWertung layout");
static_assert(std::has_unique_object_representations<NetStarter_t>::value
                  && std::has_unique_object_representations<NetStarterLong>::value
                  && std::has_unique_object_representations<NetStarter>::value
                  && std::has_unique_object_representations<WholeWertung>::value
                  && std::has_unique_object_representations<NetUebungsWertung_t>::value
                  && std::has_unique_object_representations<NetErgebnis_t>::value
                  && std::has_unique_object_representations<NetWettkampf_t>::value
                  && std::has_unique_object_representations<NetStarterResponse>::value,
              "message bodies have no padding");

Q_DECLARE_METATYPE(NetUebungsWertung_t)
Q_DECLARE_METATYPE(NetTextMessage)
Q_DECLARE_METATYPE(TrainingsData)
Q_DECLARE_METATYPE(FactorList)
Q_DECLARE_METATYPE(QualiList)
