// A score sheet as a Chief sent it, and how two copies of a sheet, or a copy
// and the file, are compared: the receipt's units (ChiefSheetStore,
// CorrectionQuestions, StoreRefusals) all compare through these functions,
// two judgements as OfficeDecisions::sameJudgement() does. A received
// judgement is compared in the form it is stored in (tactical entries in
// mark order), so a sheet sent again as it was stored is no change.
#pragma once

#include "model/heldcopy.h"
#include "model/starter_t.h"
#include "model/wertung.h"

#include <QByteArray>
#include <QList>

class JudgementsInForce;

struct ChiefSheet
{
    Starter_t starter;
    QList<Wertung_t> wertungen;
    int area = 0;   // of the Chief that sent it
    // It came behind the Chief's last packet, or as the first packet of a
    // new run of it (VeltoNetIo::deliveredOutOfOrder).
    bool outOfOrder = false;

    // The copy held for the question, as its Chief sent it.
    static ChiefSheet of(const HeldCopy& copy);
};

namespace ChiefCopies {

// The part of a sheet name that identifies it.
constexpr int nameBytes = 31;

// The received judgements of the juries, apart from those left out, equal
// the judgements in force of the same juries, and no other jury has one. A
// judgement of another number than a jury's counts nowhere.
bool sameAs(const QList<Wertung_t>& received, const JudgementsInForce& inForce,
            const QList<int>& leftOut = QList<int>());
// What tells one copy of a Chief's sheet from another: the entry's name,
// class and exercise codes and the judgements as they are compared.
QByteArray digestOf(const Starter_t& starter, const QList<Wertung_t>& judgements);
QByteArray digestOf(const ChiefSheet& sheet);

}   // namespace ChiefCopies
