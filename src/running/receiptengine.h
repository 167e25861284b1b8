// What the receipt of the Chiefs' score sheets (SheetReceipt and its units)
// needs of the network engine, which keeps the links, the jury names, the
// displays and the boxes.
#pragma once

#include "linkstate.h"
#include "model/startergebnislist.h"
#include "model/wertung.h"

#include <QList>
#include <QString>

#include <memory>

class PromptQueue;

class ReceiptEngine
{
public:
    virtual ~ReceiptEngine() = default;
    // The link with the Chief of area 1 to 3 (LinkIdle for any other).
    virtual LinkState chiefLink(int area) const = 0;
    // Announcer, scribe and chief judge of the jury at the area, written
    // into the judgement (blank for an area or jury without names).
    virtual void juryNames(int area, int jury, Wertung_t& judgement) const = 0;
    // Asks the Chief of the area for the sheet again.
    virtual void askAgain(int area, int startNr) = 0;
    // Tells the user in the status line.
    virtual void tellStatus(const QString& text) = 0;
    // A sheet from the Chief of the area was stored: the results list of
    // its discipline, read with it when that Chief's link is ready or when
    // an answer of the user stored it.
    virtual void tellStored(int wbId, int combinedId, int area, std::shared_ptr<StartErgebnisList> list) = 0;
    // The start numbers not in the file yet changed.
    virtual void tellUnstored(const QList<int>& startNumbers) = 0;
    // The queue of the running day's boxes.
    virtual PromptQueue& boxes() = 0;
};
