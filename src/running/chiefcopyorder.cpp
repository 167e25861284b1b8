#include "chiefcopyorder.h"

namespace {

// The copies remembered of one sheet: a Chief sends a sheet anew when it
// changed or was asked for, and no copy is held back on the way while that
// many others of it pass.
constexpr int copiesKept = 8;

}   // namespace

void ChiefCopyOrder::taken(const ChiefSheet& sheet)
{
    QList<QByteArray>& taken = copies[sheet.starter.StartNr];
    const QByteArray digest = ChiefCopies::digestOf(sheet);
    taken.removeAll(digest);
    taken.append(digest);
    while (taken.size() > copiesKept)
        taken.removeFirst();
}

bool ChiefCopyOrder::isOlder(const ChiefSheet& sheet) const
{
    if (!sheet.outOfOrder)
        return false;
    const auto found = copies.constFind(sheet.starter.StartNr);
    if (found == copies.constEnd())
        return false;
    const int at = found->indexOf(ChiefCopies::digestOf(sheet));
    return at >= 0 && at < found->size() - 1;
}
