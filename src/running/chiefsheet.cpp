#include "chiefsheet.h"

#include "model/acjudgementdata.h"
#include "model/judgementinforce.h"

#include <QCryptographicHash>

namespace {

bool sameMark(const WertungMark_t& a, const WertungMark_t& b)
{
    return a.X == b.X && a.W == b.W && a.S == b.S && a.O == b.O && a.P == b.P;
}

}   // namespace

ChiefSheet ChiefSheet::of(const HeldCopy& copy)
{
    ChiefSheet sheet;
    sheet.starter = copy.starter;
    sheet.wertungen = copy.judgements;
    sheet.area = copy.area;
    return sheet;
}

namespace ChiefCopies {

bool sameJudgement(const Wertung_t& received, const Wertung_t& stored)
{
    const Wertung_t a = ACJudgementData(received).toWertung();
    const Wertung_t b = ACJudgementData(stored).toWertung();
    if (a.State != b.State || a.AbzugSchw != b.AbzugSchw || a.AbzugAusf != b.AbzugAusf)
        return false;
    if (!sameMark(a.A, b.A) || !sameMark(a.E, b.E))
        return false;
    for (int i = 0; i < 30; ++i) {
        if (!sameMark(a.Uebung[i], b.Uebung[i]))
            return false;
    }
    for (int i = 0; i < 9; ++i) {
        if (a.T[i].PKT != b.T[i].PKT || a.T[i].LFD != b.T[i].LFD || a.T[i].CNT != b.T[i].CNT)
            return false;
    }
    return true;
}

bool sameOfJury(const Wertung_t* a, const Wertung_t* b)
{
    if (!a || !b)
        return !a && !b;
    return sameJudgement(*a, *b);
}

bool sameAs(const QList<Wertung_t>& received, const JudgementsInForce& inForce, const QList<int>& leftOut)
{
    int compared = 0;
    for (const Wertung_t& w : received) {
        if (!JudgementsInForce::isJury(w.Gericht) || leftOut.contains(w.Gericht))
            continue;
        if (!inForce.holds(w.Gericht) || !sameJudgement(w, inForce.judgement(w.Gericht).toWertung()))
            return false;
        ++compared;
    }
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
    add(starter.WbName, qstrnlen(starter.WbName, nameBytes));
    hash.addData("|", 1);
    add(&starter.m_w, sizeof(starter.m_w));
    add(&starter.AK, sizeof(starter.AK));
    add(starter.u, sizeof(starter.u));
    for (const Wertung_t& received : judgements) {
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
    return digestOf(sheet.starter, sheet.wertungen);
}

}   // namespace ChiefCopies
