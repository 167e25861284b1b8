// The plain fixed-size form of a judgement: copied as a whole, passed in
// signals, carried in network messages and read from entries files.
#pragma once

#include "core/jorvdblist.h"

#include <QMetaType>
#include <QtGlobal>

// One mark of the plain record: the five fault counts of an exercise.
struct WertungMark_t
{
    quint8 X;
    quint8 W;
    quint8 S;
    quint8 O;
    quint8 P;
};

// One tactical entry: points, mark index (0 = unused) and count.
struct WertungTactical_t
{
    qint32 PKT;
    quint8 LFD;
    quint8 CNT;
};

// Natural alignment on purpose: the layout is shared with the other programs.
struct Wertung_t
{
    qint32 ID;
    qint32 WbID;
    qint32 WettID;
    qint32 Startnummer;
    qint32 timeStamp;
    qint32 State;
    qint32 Gericht;
    char Ansager[32];
    char Schreiber[32];
    char Obmann[32];
    qint32 AbzugSchw;
    qint32 AbzugAusf;
    WertungMark_t Uebung[30];
    WertungMark_t A;
    WertungMark_t E;
    WertungTactical_t T[9];
    quint16 total;
    qint8 u1;
    qint8 u2;
    qint8 u3;
    qint8 u4;
    qint8 u5;
    qint8 u6;
};

static_assert(sizeof(Wertung_t) == 372, "Wertung_t must keep its 372-byte layout");

Q_DECLARE_METATYPE(Wertung_t)

// The time stamp of the record in seconds since 1970. The field keeps its 32
// bits; read without sign they hold every stamp from 1970 to 2106.
inline qint64 stampSeconds(const Wertung_t& record)
{
    return qint64(quint32(record.timeStamp));
}

using WertungList = PointerList<Wertung_t>;

// Size a buffer given to sqlWertung must have.
enum { WERTUNG_SQL_BUFFER_SIZE = 4096 };

// Writes the INSERT OR REPLACE text of the record into buffer (at least
// WERTUNG_SQL_BUFFER_SIZE bytes); the record's names are cut to 31 bytes and
// made SQL-safe in place.
void sqlWertung(char* buffer, Wertung_t* record);
