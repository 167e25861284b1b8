/*
 * Builds results-list entries in memory for the tests. Each builder starts from an entry with all
 * bytes zero, so fields it does not set read as 0 or empty, and returns it by value. Only add()
 * allocates, handing its copy to the list.
 */
#include "listentries.h"

#include "core/helpers.h"

#include <cstring>

const int singleWomenB = makeCombinedID(1, 2, 3);

namespace {

StartErgebnisList_t zeroed()
{
    StartErgebnisList_t e;
    memset(&e, 0, sizeof(e));
    return e;
}

} // namespace

StartErgebnisList_t starterEntry(int startNr, const QString& name, int combinedID, int rank, int result)
{
    StartErgebnisList_t e = zeroed();
    e.StartNr = startNr;
    e.combinedID = combinedID;
    e.rank = rank;
    e.result = result;
    e.WbID = startNr;
    e.aufgestellt = 10000;
    toCharBuffer(e.WbName, name, int(sizeof(e.WbName)));
    return e;
}

StartErgebnisList_t headerEntry(int combinedID, const QString& text, int begin, int quali)
{
    StartErgebnisList_t e = zeroed();
    e.combinedID = combinedID;
    e.aufgestellt = begin;
    e.result = quali;
    const QByteArray bytes = text.toUtf8();
    // For 40 bytes, 31 go to WbName and 9 to club. Bytes after the 62nd are dropped, and a short
    // text copies 0 bytes to club.
    const int first = qMin(bytes.size(), 31);
    memcpy(e.WbName, bytes.constData(), size_t(first));
    memcpy(e.club, bytes.constData() + first, size_t(qMin(bytes.size() - first, 31)));
    return e;
}

StartErgebnisList_t pauseEntry(int seconds, int mark)
{
    StartErgebnisList_t e = zeroed();
    e.StartNr = -1;
    e.aufgestellt = seconds;
    e.rank = mark;
    return e;
}

StartErgebnisList_t* add(StartErgebnisList& list, const StartErgebnisList_t& entry)
{
    list.autoDelete = true;
    auto* copy = new StartErgebnisList_t(entry);
    list.append(copy);
    return copy;
}
