// The plain fixed-size form of a score-sheet entry: the record the entries
// database reads and writes directly, the veto hook receives and the network
// delivers. It mirrors one row of table "starter" plus the start number.
#pragma once

#include <QMetaType>
#include <QtGlobal>

#include <cstddef>

// No constructor: every producer zeroes the whole record before setting
// fields, and a zeroed record is an empty entry. Natural alignment, never
// packed: other programs of the suite exchange it byte for byte.
//
// The athlete places and the code places can be reached by name (s0..s5,
// u0..u29) or by index (s[i], u[i]); both name the same bytes.
struct Starter_t
{
    qint32 ID;        // row ID, 0 for none
    qint32 Verein;    // club ID; negative for a start community
    char WbName[64];  // UTF-8, at most 63 bytes and a NUL
    union {
        qint32 s[6];  // regular athlete IDs in riding order, 0 = empty place
        struct {
            qint32 s0, s1, s2, s3, s4, s5;
        };
    };
    qint32 Prufsumme; // check sum of the codes, bit for bit; 0 = not given
    qint32 PbDatum;   // best result date as seconds since 1970-01-01, 0 = none
    char PbOrt[32];   // UTF-8, at most 31 bytes and a NUL
    qint32 m_w;       // gender 1, 2, 3; 0 none
    qint32 Diszi;     // discipline 1..7, 0 none
    qint32 AK;        // age class 1..7, 0 none
    quint16 Bestleistung; // best result, hundredths
    quint16 aufgestellt;  // declared points, hundredths
    union {
        char u[30][8]; // exercise codes, at most 7 bytes and a NUL each
        struct {
            char u0[8], u1[8], u2[8], u3[8], u4[8], u5[8], u6[8], u7[8], u8[8], u9[8];
            char u10[8], u11[8], u12[8], u13[8], u14[8], u15[8], u16[8], u17[8], u18[8], u19[8];
            char u20[8], u21[8], u22[8], u23[8], u24[8], u25[8], u26[8], u27[8], u28[8], u29[8];
        };
    };
    // Check flag words of the legacy score sheet; the record conversions of
    // the entries leave all 16 bytes zero.
    qint32 errorFlags;
    qint32 ruleFlags;
    qint32 reserved[2];
    qint32 StartNr;   // start number of the score sheet
    qint32 teamID;    // stored team (table "Teams"), 0 for none
};

static_assert(sizeof(Starter_t) == 416, "Starter_t must keep its 416-byte layout");
static_assert(offsetof(Starter_t, s0) == 72, "Starter_t layout");
static_assert(offsetof(Starter_t, PbOrt) == 104, "Starter_t layout");
static_assert(offsetof(Starter_t, Bestleistung) == 148, "Starter_t layout");
static_assert(offsetof(Starter_t, u0) == 152, "Starter_t layout");
static_assert(offsetof(Starter_t, u29) == 384, "Starter_t layout");
static_assert(offsetof(Starter_t, errorFlags) == 392, "Starter_t layout");
static_assert(offsetof(Starter_t, StartNr) == 408, "Starter_t layout");
static_assert(offsetof(Starter_t, teamID) == 412, "Starter_t layout");

Q_DECLARE_METATYPE(Starter_t)
