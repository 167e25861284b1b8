// Whether a copy of a score sheet that a Chief sent is older than the one
// the office took: the one home of that rule, asked by the receipt of every
// sheet before it is stored.
//
// A Chief's sheet carries no time of its own: the judgements on the wire
// hold no time stamp, and the one each stored judgement has is the office's
// time of arrival. Which of two copies the Chief made later is told by the
// order it sent them in, within one run of it by its packet ids and across
// its runs by the run each belongs to, which the transport judges
// (RecentPackets), and by the copies themselves: a copy the office took and
// then took another copy over is one its Chief sent before that other copy.
// When such a copy comes once more out of order (behind the last packet id
// heard from its Chief, or as a new run's first packet: a copy held back on
// the way, of this run of the Chief or an earlier one), it is older than the
// sheet the office took: it is neither stored nor acknowledged. The same
// copy in order is the Chief's own latest word (a correction undone): it is
// taken as any other.
//
// Kept for the office's run of the program, a few copies per sheet. An
// office started again knows none of its Chiefs' packet ids either, and
// nothing reaches it out of order before it heard a Chief's packets again.
// GUI thread only.
#pragma once

#include "chiefsheet.h"

#include <QByteArray>
#include <QHash>
#include <QList>

class ChiefCopyOrder
{
public:
    // The office took the copy: stored it, found the file holding it, or
    // holds it for a question about its decisions.
    void taken(const ChiefSheet& sheet);
    // The copy came out of order and is one the office took before another
    // copy of the same sheet.
    bool isOlder(const ChiefSheet& sheet) const;

private:
    // The copies taken of each start number, the latest last.
    QHash<int, QList<QByteArray>> copies;
};
