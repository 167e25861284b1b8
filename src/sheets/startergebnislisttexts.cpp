// The texts of the stations' results list, its two orderings and the
// discipline texts of its header entries.

#include "model/startergebnislist.h"

#include "core/basetext.h"
#include "core/helpers.h"
#include "model/starter_t.h"
#include "sheets/wertungsbogen.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>
#include <cstring>

namespace {

QString listText(const char* text)
{
    return QCoreApplication::translate("StartErgebnisList", text);
}

// "_____,___": a field to fill in by hand.
const char* const blankResult = "_____,___";

bool isStarter(const StartErgebnisList_t* e)
{
    return e && e->StartNr > 0;
}

bool isHeader(const StartErgebnisList_t* e)
{
    return e && e->StartNr == 0;
}

bool isPause(const StartErgebnisList_t* e)
{
    return e && e->StartNr < 0;
}

QString withoutColon(QString text)
{
    return text.remove(QLatin1Char(':'));
}

// Length of a text field up to its NUL.
int fieldLength(const char* field, int size)
{
    return int(qstrnlen(field, uint(size)));
}

// Writes at most 31 bytes of utf8 from offset into the field, cut at a
// character boundary, and ends it with a NUL; answers the bytes written.
int fillField(char (&field)[32], const QByteArray& utf8, int offset)
{
    const QByteArray rest = utf8.mid(offset);
    const int n = utf8CutLength(rest, int(sizeof(field)) - 1);
    memcpy(field, rest.constData(), size_t(n));
    field[n] = '\0';
    return n;
}

} // namespace

QString StartErgebnisList::getResultText(int kind, const StartErgebnisList_t* entry)
{
    if (!entry)
        return QString();
    switch (entry->result) {
    case ERGEBNIS_ABSENT:
        return listText("Fehlt");
    case ERGEBNIS_ATTEST:
        return listText("Attest");
    case ERGEBNIS_NO_RESULT:
        switch (kind) {
        case ResultList:
            return listText("Fehlt");
        case StartList:
            return QString::fromLatin1(blankResult);
        case PlainList:
            return QString();
        default:
            return QString::fromLatin1(formatPoints(0));
        }
    default:
        break;
    }
    if (kind == StartList)
        return QString::fromLatin1(blankResult);
    return QString::fromLatin1(formatPoints(entry->result < 1 ? 0 : int(entry->result)));
}

QString StartErgebnisList::clubCaption()
{
    return withoutColon(baseText(11));
}

QString StartErgebnisList::federationCaption()
{
    return withoutColon(baseText(10));
}

QString StartErgebnisList::getDisziName(const StartErgebnisList_t* entry)
{
    if (!isHeader(entry))
        return QString();
    // Decoded as one text, so that a character split between the parts
    // comes out whole.
    QByteArray bytes(entry->WbName, fieldLength(entry->WbName, int(sizeof(entry->WbName))));
    bytes.append(entry->club, fieldLength(entry->club, int(sizeof(entry->club))));
    return fromText(bytes.constData(), bytes.size());
}

void StartErgebnisList::sortByPlace(StartErgebnisList& list)
{
    QList<StartErgebnisList_t*>& items = list.items;
    const auto byPlace = [](const StartErgebnisList_t* a, const StartErgebnisList_t* b) { return a->rank < b->rank; };
    int begin = 0;
    while (begin < items.size()) {
        if (!isStarter(items.at(begin))) {
            ++begin;
            continue;
        }
        int end = begin;
        while (end < items.size() && isStarter(items.at(end)))
            ++end;
        std::stable_sort(items.begin() + begin, items.begin() + end, byPlace);
        begin = end;
    }
}

void StartErgebnisList::sortByStartNr(StartErgebnisList& list)
{
    QList<StartErgebnisList_t*>& items = list.items;

    // 1. The headers come out, in their order.
    QList<StartErgebnisList_t*> spares;
    for (int i = 0; i < items.size();) {
        if (isHeader(items.at(i)))
            spares.append(items.takeAt(i));
        else
            ++i;
    }

    // 2. Selection by start number; a pause moves with the starter behind it.
    for (int k = 0; k < items.size(); ++k) {
        int first = k;
        while (first < items.size() && !isStarter(items.at(first)))
            ++first;
        if (first >= items.size())
            break;
        int smallest = -1;
        qint32 number = items.at(first)->StartNr;
        for (int j = first + 1; j < items.size(); ++j) {
            const StartErgebnisList_t* e = items.at(j);
            if (isStarter(e) && e->StartNr < number) {
                smallest = j;
                number = e->StartNr;
            }
        }
        if (smallest < 0)
            continue;
        StartErgebnisList_t* starter = items.takeAt(smallest);
        if (smallest > 1 && isPause(items.at(smallest - 1))) {
            StartErgebnisList_t* pause = items.takeAt(smallest - 1);
            items.insert(k, pause);
            items.insert(k + 1, starter);
        } else {
            items.insert(k, starter);
        }
    }

    // 3. A header in front of every change of discipline. A list that does
    // not own its entries shares a header already in it instead of copying.
    bool haveDiscipline = false;
    qint32 discipline = 0;
    for (int i = 0; i < items.size(); ++i) {
        StartErgebnisList_t* e = items.at(i);
        if (!isStarter(e))
            continue;
        if (haveDiscipline && e->combinedID == discipline)
            continue;
        haveDiscipline = true;
        discipline = e->combinedID;
        StartErgebnisList_t* header = nullptr;
        for (int s = 0; s < spares.size() && !header; ++s) {
            if (spares.at(s)->combinedID == discipline)
                header = spares.takeAt(s);
        }
        for (int j = 0; j < items.size() && !header; ++j) {
            const StartErgebnisList_t* known = items.at(j);
            if (isHeader(known) && known->combinedID == discipline)
                header = list.autoDelete ? new StartErgebnisList_t(*known) : items.at(j);
        }
        if (!header) {
            qDebug("no diszi entry found StarNr=%d!!!", e->StartNr);
            continue;
        }
        items.insert(i, header);
        ++i;
    }

    // 4. Headers of disciplines without starters are left over.
    if (list.autoDelete)
        qDeleteAll(spares);
}

void StartErgebnisList::fillDisziNames(StartErgebnisList& list, ReglementDB* rules)
{
    if (!rules)
        return;
    Starter_t blank;
    memset(&blank, 0, sizeof(blank));
    Wertungsbogen sheet(nullptr, &blank, rules, nullptr);
    for (StartErgebnisList_t* e : qAsConst(list.items)) {
        if (!e || e->WbID >= 1)
            continue;
        int discipline = 0, gender = 0, ageClass = 0;
        if (!splitCombinedID(discipline, gender, ageClass, e->combinedID))
            continue;
        blank.Diszi = discipline;
        blank.m_w = gender;
        blank.AK = ageClass;
        WertungsbogenHeader header;
        sheet.getHeader(header, nullptr); // fails for the clubs only: no entries database
        if (header.disziAk.isEmpty())
            continue;
        const QByteArray utf8 = header.disziAk.toUtf8();
        const int first = fillField(e->WbName, utf8, 0);
        // A text that fits into text 1 leaves no tail of an earlier one.
        if (first < utf8.size())
            fillField(e->club, utf8, first);
        else
            e->club[0] = '\0';
    }
}
