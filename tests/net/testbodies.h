// Message bodies for the network tests, written field by field at the
// offsets of the message tables with the test datagram writer. Texts are
// placed as the test states them: a text of the field size fills the field
// without NUL, a shorter one is padded with NUL.
#pragma once

#include "testdatagram.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

struct Wertung_t;

namespace TestBodies {

// A whole message: the frame of family and sub-type, then the body.
QByteArray message(int family, int sub, const QByteArray& body = QByteArray());
// A big-endian 16-bit value and a single byte.
QByteArray be16(quint32 value);
QByteArray u8(quint32 value);

QByteArray wettkampf(int day, int month, int year, const QByteArray& ort, const QByteArray& veranstalter,
                     const QByteArray& name);

QByteArray jury(const QByteArray& ansager, const QByteArray& schreiber, const QByteArray& obmann);

struct Sportler
{
    quint16 birth = 0;
    quint8 gender = 0;
    QByteArray first;
    QByteArray last;
};

struct Starter
{
    QByteArray club;
    QByteArray name;
    QList<Sportler> athletes;       // at most 6; the others stay zero
    quint8 gender = 0;
    quint8 diszi = 0;
    quint8 ak = 0;
    quint8 status = 0;
    QByteArray federation;
    QByteArray nation;
    quint16 startNr = 0;
    quint16 rulesYear = 0;
    QList<QByteArray> codes;        // u0 onward, 8 bytes each
};
QByteArray starter(const Starter& s);

struct StarterLong
{
    quint16 startNr = 0;
    quint8 state = 0;
    quint8 count = 0;
    quint32 points = 0;
    quint32 earned = 0;
    QByteArray name;
    QByteArray club;
    QByteArray diszi;
    quint32 combinedID = 0;
    QByteArray federation;
    QByteArray nation;
};
QByteArray starterLong(const StarterLong& s);

// The 44-byte score of a display.
QByteArray netStarter(quint16 startNr, quint8 state, quint8 done, quint32 points, quint32 earned,
                      const QByteArray& name);

QByteArray ergebnis(quint16 startNr, quint8 place, quint32 result);

// The whole judgement, from the fields of the plain judgement record.
QByteArray fullWertung(const Wertung_t& w);

QByteArray uebungsWertung(qint32 abzugSchw, qint32 abzugAusf, qint32 points, quint16 startNr, quint8 index,
                          quint8 state, quint8 count, const QByteArray& marks);

QByteArray starterResponse(quint32 checkSum, quint16 number, quint8 diszi, quint8 ak, const QByteArray& error);

QByteArray wholeWertung(quint16 startNr, quint8 gender, quint8 ak, const QByteArray& name,
                        const QList<QByteArray>& codes, const QList<QByteArray>& judgements);

struct TrainingsEntry
{
    quint32 time = 0;
    QByteArray name;                // into the 60-byte name field
};
QByteArray trainings(quint32 first, quint32 second, quint32 third, quint32 sendTime, qint32 area,
                     const QList<TrainingsEntry>& entries);

} // namespace TestBodies
