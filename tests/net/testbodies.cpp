/*
 * Builds the byte strings that network tests use as message bodies. The fixed layouts start as a
 * zeroed WireBytes of the body's size, take their arguments at literal offsets through chained
 * setters and return the buffer, so bytes that no setter touches stay zero. message() puts the
 * four-byte frame in front of a finished body. The functions share no state and depend on each
 * other in no order; the rules for cutting and padding texts come from WireBytes::text().
 */
#include "testbodies.h"

#include "model/wertung.h"

namespace TestBodies {

QByteArray message(int family, int sub, const QByteArray& body)
{
    // Bytes 2 and 3 of the frame stay zero: message(5, 2, body) gives 05 02 00 00 and then the
    // body.
    QByteArray bytes(4, '\0');
    bytes[0] = char(family);
    bytes[1] = char(sub);
    return bytes + body;
}

QByteArray be16(quint32 value)
{
    // Only the low 16 bits survive, without an error: 0x12345 becomes 23 45.
    return WireBytes(2).be16(0, value).bytes;
}

QByteArray u8(quint32 value)
{
    return WireBytes(1).u8(0, value).bytes;
}

QByteArray wettkampf(int day, int month, int year, const QByteArray& ort, const QByteArray& veranstalter,
                     const QByteArray& name)
{
    return WireBytes(102)
        .u8(0, quint32(day))
        .u8(1, quint32(month))
        .be16(2, quint32(year))
        .text(4, ort, 32)
        .text(36, veranstalter, 32)
        .text(68, name, 32)
        .u8(100, 1)
        .u8(101, 0)
        .bytes;
}

QByteArray jury(const QByteArray& ansager, const QByteArray& schreiber, const QByteArray& obmann)
{
    return WireBytes(96).text(0, ansager, 32).text(32, schreiber, 32).text(64, obmann, 32).bytes;
}

QByteArray starter(const Starter& s)
{
    WireBytes d(756);
    d.text(0, s.club, 32).text(32, s.name, 32);
    // Six records of 68 bytes from offset 64 end exactly at 472, where the single-byte fields
    // start. The limit keeps a seventh athlete from running into them and the codes.
    for (int i = 0; i < s.athletes.size() && i < 6; ++i) {
        const int at = 64 + 68 * i;
        const Sportler& a = s.athletes.at(i);
        d.be16(at, a.birth).u8(at + 2, a.gender).u8(at + 3, 0).text(at + 4, a.first, 32).text(at + 36, a.last, 32);
    }
    d.u8(472, s.gender).u8(473, s.diszi).u8(474, s.ak).u8(475, s.status);
    d.text(476, s.federation, 32).text(508, s.nation, 4);
    d.be16(512, s.startNr).be16(514, s.rulesYear);
    // Thirty codes of 8 bytes from 516 end at 756, the size of the body; a further one would make
    // the buffer grow.
    for (int i = 0; i < s.codes.size() && i < 30; ++i)
        d.text(516 + 8 * i, s.codes.at(i), 8);
    return d.bytes;
}

QByteArray starterLong(const StarterLong& s)
{
    // Bytes 129 to 135 are not written and stay zero from the constructor.
    return WireBytes(176)
        .be16(0, s.startNr)
        .u8(2, s.state)
        .u8(3, s.count)
        .be32(4, s.points)
        .be32(8, s.earned)
        .text(12, s.name, 32)
        .text(44, s.club, 32)
        .text(76, s.diszi, 52)
        .u8(128, 0)
        .be32(136, s.combinedID)
        .text(140, s.federation, 32)
        .text(172, s.nation, 4)
        .bytes;
}

QByteArray netStarter(quint16 startNr, quint8 state, quint8 done, quint32 points, quint32 earned,
                      const QByteArray& name)
{
    return WireBytes(44)
        .be16(0, startNr)
        .u8(2, state)
        .u8(3, done)
        .be32(4, points)
        .be32(8, earned)
        .text(12, name, 32)
        .bytes;
}

QByteArray ergebnis(quint16 startNr, quint8 place, quint32 result)
{
    return WireBytes(8).be16(0, startNr).u8(2, place).be32(4, result).bytes;
}

QByteArray fullWertung(const Wertung_t& w)
{
    WireBytes d(244);
    d.be32(0, quint32(w.AbzugSchw)).be32(4, quint32(w.AbzugAusf)).be16(8, quint32(w.Startnummer));
    d.u8(10, quint32(w.State));
    for (int i = 0; i < 9; ++i) {
        // Each entry takes 8 bytes, the last two left zero; nine of them end at 84, where the
        // marks begin.
        const int at = 12 + 8 * i;
        d.be32(at, quint32(w.T[i].PKT)).u8(at + 4, w.T[i].LFD).u8(at + 5, w.T[i].CNT);
    }
    const auto marks = [&d](int at, const WertungMark_t& m) {
        d.u8(at, m.X).u8(at + 1, m.W).u8(at + 2, m.S).u8(at + 3, m.O).u8(at + 4, m.P);
    };
    // Thirty marks of 5 bytes from 84 end at 234, directly before A and E, which fill the body up
    // to 244.
    for (int i = 0; i < 30; ++i)
        marks(84 + 5 * i, w.Uebung[i]);
    marks(234, w.A);
    marks(239, w.E);
    return d.bytes;
}

QByteArray uebungsWertung(qint32 abzugSchw, qint32 abzugAusf, qint32 points, quint16 startNr, quint8 index,
                          quint8 state, quint8 count, const QByteArray& marks)
{
    // Marks are cut to five bytes and land at 20 to 24; a shorter array leaves the rest of them
    // zero.
    return WireBytes(28)
        .be32(0, quint32(abzugSchw))
        .be32(4, quint32(abzugAusf))
        .be32(8, quint32(points))
        .be16(12, startNr)
        .u8(14, index)
        .u8(15, state)
        .u8(16, count)
        .raw(20, marks.left(5))
        .bytes;
}

QByteArray starterResponse(quint32 checkSum, quint16 number, quint8 diszi, quint8 ak, const QByteArray& error)
{
    return WireBytes(264).be32(0, checkSum).be16(4, number).u8(6, diszi).u8(7, ak).text(8, error, 256).bytes;
}

QByteArray wholeWertung(quint16 startNr, quint8 gender, quint8 ak, const QByteArray& name,
                        const QList<QByteArray>& codes, const QList<QByteArray>& judgements)
{
    WireBytes d(280);
    d.be16(0, startNr).u8(2, gender).u8(3, ak).text(8, name, 32);
    for (int i = 0; i < codes.size() && i < 30; ++i)
        d.text(40 + 8 * i, codes.at(i), 8);
    // raw() grows the buffer by one 244-byte slot per judgement, so two give 280 + 488 = 768
    // bytes. A judgement of another size does not move the next slot.
    for (int i = 0; i < judgements.size(); ++i)
        d.raw(280 + 244 * i, judgements.at(i));
    return d.bytes;
}

QByteArray trainings(quint32 first, quint32 second, quint32 third, quint32 sendTime, qint32 area,
                     const QList<TrainingsEntry>& entries)
{
    WireBytes d(24);
    d.be32(0, first).be32(4, second).be32(8, third).be32(12, sendTime).be32(20, quint32(area));
    // Entries follow the 24-byte head in steps of 64, so two make 152 bytes and an empty list
    // leaves the head alone.
    for (int i = 0; i < entries.size(); ++i) {
        const int at = 24 + 64 * i;
        d.be32(at, entries.at(i).time).text(at + 4, entries.at(i).name, 60);
    }
    return d.bytes;
}

} // namespace TestBodies
