/*
 * Rebuilds a sheet from a held copy and compares copies in two ways. sameAs() matches received
 * judgements jury by jury against those in force, while digestOf() condenses a copy into a SHA-256
 * value that ChiefCopyOrder lists per start number. Nothing is kept between calls.
 */
#include "chiefsheet.h"

#include "model/acjudgementdata.h"
#include "model/judgementinforce.h"
#include "model/officedecisions.h"

#include <QCryptographicHash>

ChiefSheet ChiefSheet::of(const HeldCopy& copy)
{
    // outOfOrder stays false, so isOlder() never reports a sheet rebuilt here as older.
    ChiefSheet sheet;
    sheet.starter = copy.starter;
    sheet.wertungen = copy.judgements;
    sheet.area = copy.area;
    return sheet;
}

namespace ChiefCopies {

bool sameAs(const QList<Wertung_t>& received, const JudgementsInForce& inForce, const QList<int>& leftOut)
{
    int compared = 0;
    for (const Wertung_t& w : received) {
        if (!JudgementsInForce::isJury(w.Gericht) || leftOut.contains(w.Gericht))
            continue;
        if (!inForce.holds(w.Gericht)
            || !OfficeDecisions::sameJudgement(w, inForce.judgement(w.Gericht).toWertung()))
            return false;
        ++compared;
    }
    // The loop above misses juries absent from the copy: with 1 and 2 received but 1, 2 and 3 in
    // force, held is 3 against compared 2, so the sheets differ.
    int held = 0;
    for (int jury : inForce.juries()) {
        if (!leftOut.contains(jury))
            ++held;
    }
    return held == compared;
}

QByteArray digestOf(const Starter_t& starter, const QList<Wertung_t>& judgements)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const auto add = [&hash](const void* data, size_t size) {
        hash.addData(static_cast<const char*>(data), int(size));
    };
    // Bytes behind the name's terminator must not alter the digest.
    add(starter.WbName, qstrnlen(starter.WbName, nameBytes));
    hash.addData("|", 1);
    add(&starter.m_w, sizeof(starter.m_w));
    add(&starter.AK, sizeof(starter.AK));
    add(starter.u, sizeof(starter.u));
    for (const Wertung_t& received : judgements) {
        // Converted first, so that tactical entries differing only in sequence hash alike; the
        // order of the judgements themselves still counts.
        const Wertung_t w = ACJudgementData(received).toWertung();
        for (qint32 value : {w.Gericht, w.State, w.AbzugSchw, w.AbzugAusf})
            add(&value, sizeof(value));
        for (const WertungMark_t* mark : {&w.A, &w.E})
            add(mark, sizeof(*mark));
        add(w.Uebung, sizeof(w.Uebung));
        for (const auto& t : w.T) {
            add(&t.PKT, sizeof(t.PKT));
            add(&t.LFD, sizeof(t.LFD));
            add(&t.CNT, sizeof(t.CNT));
        }
    }
    return hash.result();
}

QByteArray digestOf(const ChiefSheet& sheet)
{
    // Area and outOfOrder stay out, or isOlder() could not recognise a late repeat.
    return digestOf(sheet.starter, sheet.wertungen);
}

}   // namespace ChiefCopies
