/*
 * Turns a plain judgement record into one INSERT OR REPLACE statement: sqlWertung() first prepares
 * the names in the record itself, then writes value after value through a BufferWriter, with
 * Literal quoting the names. The statement names no columns, so the order of the writes must match
 * the column order of the table.
 */
#include "model/wertung.h"

#include "core/helpers.h"

#include <charconv>
#include <cstring>

namespace {

// Appends text and numbers to buffer, never beyond its end.
class BufferWriter
{
public:
    BufferWriter(char* buffer, size_t size) : buffer(buffer), size(size) { buffer[0] = '\0'; }

    void text(const char* text)
    {
        // used stays at or below size - 1, so the subtraction cannot wrap; text that does not fit
        // is cut.
        const size_t n = qMin(strlen(text), size - 1 - used);
        memcpy(buffer + used, text, n);
        used += n;
        buffer[used] = '\0';
    }

    // ", " and the decimal number (a statement's next value).
    void value(qint64 number)
    {
        // Room for the longest number: -9223372036854775808 has 20 characters, which with the two
        // in front and the closing zero makes 23 of the 24 bytes.
        char digits[24] = {',', ' '};
        const std::to_chars_result end = std::to_chars(digits + 2, digits + sizeof(digits) - 1, number);
        *end.ptr = '\0';
        text(digits);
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
    // The longest case is 31 apostrophes: 62 characters, the two enclosing ones and the closing
    // zero make 65.
    char value[2 * 31 + 3];
};

} // namespace

void sqlWertung(char* buffer, Wertung_t* record)
{
    if (!buffer || !record)
        return;
    char* names[3] = {record->Ansager, record->Schreiber, record->Obmann};
    for (char* name : names) {
        // Ends the name within its 32 bytes before sqlSafe() and strlen-like loops read it.
        name[31] = '\0';
        sqlSafe(name);
    }

    BufferWriter out(buffer, WERTUNG_SQL_BUFFER_SIZE);
    out.text("INSERT OR REPLACE INTO wertung VALUES (  ");
    if (record->ID < 1) {
        out.text("NULL");
    } else {
        char id[16];
        *std::to_chars(id, id + sizeof(id) - 1, record->ID).ptr = '\0';
        out.text(id);
    }
    for (qint64 n : {qint64(record->WbID), qint64(record->WettID), qint64(record->Startnummer),
                     stampSeconds(*record), qint64(record->State)})
        out.value(n);
    out.value(record->Gericht);
    out.text(",   ");
    out.text(Literal(record->Ansager).value);
    out.text(", ");
    out.text(Literal(record->Schreiber).value);
    out.text(", ");
    out.text(Literal(record->Obmann).value);
    out.value(record->AbzugSchw);
    out.value(record->AbzugAusf);
    for (const WertungMark_t& m : record->Uebung) {
        for (int n : {m.X, m.W, m.S, m.O, m.P})
            out.value(n);
        out.text(" ");
    }
    // These two marks have four columns each; their P is not written.
    for (const WertungMark_t* m : {&record->A, &record->E}) {
        for (int n : {m->X, m->W, m->S, m->O})
            out.value(n);
        out.text(" ");
    }
    for (const WertungTactical_t& t : record->T) {
        for (int n : {int(t.LFD), int(t.CNT), t.PKT})
            out.value(n);
        out.text(" ");
    }
    out.text(" ); ");
}
