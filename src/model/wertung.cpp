#include "model/wertung.h"

#include "core/helpers.h"

#include <cstdio>

namespace {

// Appends formatted text to buffer, never beyond its end.
class BufferWriter
{
public:
    BufferWriter(char* buffer, size_t size) : buffer(buffer), size(size) { buffer[0] = '\0'; }

    template <typename... Args>
    void add(const char* format, Args... args)
    {
        if (used >= size - 1)
            return;
        const int n = snprintf(buffer + used, size - used, format, args...);
        if (n > 0)
            used = qMin(size - 1, used + size_t(n));
    }

private:
    char* buffer;
    size_t size;
    size_t used = 0;
};

// The SQL literal of a text of at most 31 bytes: between apostrophes, every
// apostrophe doubled.
struct Literal
{
    explicit Literal(const char* text)
    {
        size_t n = 0;
        value[n++] = '\'';
        for (const char* p = text; *p; ++p) {
            if (*p == '\'')
                value[n++] = '\'';
            value[n++] = *p;
        }
        value[n++] = '\'';
        value[n] = '\0';
    }
    char value[2 * 31 + 3];
};

} // namespace

void sqlWertung(char* buffer, Wertung_t* record)
{
    if (!buffer || !record)
        return;
    char* names[3] = {record->Ansager, record->Schreiber, record->Obmann};
    for (char* name : names) {
        name[31] = '\0';
        sqlSafe(name);
    }
    char id[16];
    if (record->ID < 1)
        snprintf(id, sizeof(id), "NULL");
    else
        snprintf(id, sizeof(id), "%d", record->ID);

    BufferWriter out(buffer, WERTUNG_SQL_BUFFER_SIZE);
    const Literal ansager(record->Ansager);
    const Literal schreiber(record->Schreiber);
    const Literal obmann(record->Obmann);
    out.add("INSERT OR REPLACE INTO %s VALUES (  %s, %d, %d, %d, %d, %d, %d,   %s, %s, %s, %d, %d",
            "wertung", id, record->WbID, record->WettID, record->Startnummer, record->timeStamp, record->State,
            record->Gericht, ansager.value, schreiber.value, obmann.value, record->AbzugSchw,
            record->AbzugAusf);
    for (const WertungMark_t& m : record->Uebung)
        out.add(", %d, %d, %d, %d, %d ", m.X, m.W, m.S, m.O, m.P);
    out.add(", %d, %d, %d, %d ", record->A.X, record->A.W, record->A.S, record->A.O);
    out.add(", %d, %d, %d, %d ", record->E.X, record->E.W, record->E.S, record->E.O);
    for (const WertungTactical_t& t : record->T)
        out.add(", %d, %d, %d ", t.LFD, t.CNT, t.PKT);
    out.add("%s", " ); ");
}
