/*
 * Holds a fixed table of user texts and hands them out by number, translated at the moment of the
 * call. A text's id is nothing but its position in the table, so inserting, removing or moving a
 * row silently changes what every later id means; a new text belongs at the end, together with a
 * higher baseTextCount in the header. The table stores source texts only. baseText picks the row,
 * and the translators installed in the application supply the wording.
 */
#include "basetext.h"

#include <QCoreApplication>

namespace {

// One row of the table: the pair of strings by which Qt looks up a translation. Both point to
// string literals, so rows own nothing and the table needs no construction at program start. A row
// missing at the end would still compile and leave two null pointers, while one row too many is a
// compile error; the array size therefore guards the count in one direction only.
struct BaseTextEntry
{
    // Each row writes its context twice. This field takes the first one, which is used for the
    // lookup at run time; the one inside QT_TRANSLATE_NOOP is dropped by the macro and only read
    // by lupdate when it collects texts. The two must agree, or the translation is filed under one
    // context and sought under another.
    const char* context;
    const char* text;
};

// Score-sheet captions (0..45), address and person captions (46..63), then
// common words. The texts borrowed from Qt keep Qt's own contexts and source
// texts, so Qt's translation file translates them.
const BaseTextEntry baseTexts[baseTextCount] = {
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Wertungsbogen") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Trainingsbogen") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Wertungsblatt") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "für Kunstradsport-Wettbewerbe") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "UCI-ID") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Wettbewerber") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Pers. Bestl:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Pkt.") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "am:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "in") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Verband:") }, // 10
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Verein:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Wettbewerb:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Datum/Ort:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Veranstalter:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Disziplin:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Startnummer") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Lfd.\nNr.") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Übungs\nNr.") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Übungstext") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Punkt-\nWert") }, // 20
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Takt-\nPunkte") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Schwierigkeit") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Ausführung\nZeichen") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Ausführung") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Wertungsbogen geprüft von:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Unterschrift") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Ansager:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Schreiber:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Chief:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "SCHWIERIGKEITS-PUNKTE:") }, // 30
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "+ Taktische Punkte:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "GESAMTPUNKTE:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "ERGEBNIS:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "+ Ergebnis Jury 2") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "+ Ergebnis Jury 3") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Jury 1 + 2 (+ 3)") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Abzug Ausführung:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Abzug Schwierigkeit:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "ausgefahren:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Gesamtabzug:") }, // 40
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", ": 2 oder 3 =") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Punkte") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "aufgestellt:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "WB Name:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Prüfsumme:") },
    { "AddressDB", QT_TRANSLATE_NOOP("AddressDB", "Anprechpartner:") },
    { "AddressDB", QT_TRANSLATE_NOOP("AddressDB", "Fachwart:") },
    { "AddressDB", QT_TRANSLATE_NOOP("AddressDB", "Str.:") },
    { "AddressDB", QT_TRANSLATE_NOOP("AddressDB", "PLZ:") },
    { "AddressDB", QT_TRANSLATE_NOOP("AddressDB", "Ort:") }, // 50
    { "AddressDB", QT_TRANSLATE_NOOP("AddressDB", "Tel.:") },
    { "AddressDB", QT_TRANSLATE_NOOP("AddressDB", "Fax.:") },
    { "AddressDB", QT_TRANSLATE_NOOP("AddressDB", "Email:") },
    { "AddressDB", QT_TRANSLATE_NOOP("AddressDB", "Starter") },
    { "AddressDB", QT_TRANSLATE_NOOP("AddressDB", "Nachname:") },
    { "AddressDB", QT_TRANSLATE_NOOP("AddressDB", "Vorname:") },
    { "AddressDB", QT_TRANSLATE_NOOP("AddressDB", "geboren:") },
    { "AddressDB", QT_TRANSLATE_NOOP("AddressDB", "m") },
    { "AddressDB", QT_TRANSLATE_NOOP("AddressDB", "w") },
    { "AddressDB", QT_TRANSLATE_NOOP("AddressDB", "Sportler") }, // 60
    { "AddressDB", QT_TRANSLATE_NOOP("AddressDB", "Jahrgang") },
    { "AddressDB", QT_TRANSLATE_NOOP("AddressDB", "Name") },
    { "AddressDB", QT_TRANSLATE_NOOP("AddressDB", "Nation") },
    { "QPlatformTheme", QT_TRANSLATE_NOOP("QPlatformTheme", "Save") },
    { "QPlatformTheme", QT_TRANSLATE_NOOP("QPlatformTheme", "Open") },
    { "QPlatformTheme", QT_TRANSLATE_NOOP("QPlatformTheme", "Close") },
    { "QLineEdit", QT_TRANSLATE_NOOP("QLineEdit", "Delete") },
    { "QPlatformTheme", QT_TRANSLATE_NOOP("QPlatformTheme", "Cancel") },
    { "QLineEdit", QT_TRANSLATE_NOOP("QLineEdit", "&Copy") },
    { "QLineEdit", QT_TRANSLATE_NOOP("QLineEdit", "Cu&t") }, // 70
    { "QLineEdit", QT_TRANSLATE_NOOP("QLineEdit", "&Paste") },
    { "QPlatformTheme", QT_TRANSLATE_NOOP("QPlatformTheme", "Discard") },
    { "QPlatformTheme", QT_TRANSLATE_NOOP("QPlatformTheme", "Ok") },
    { "JorvBaseText", QT_TRANSLATE_NOOP("JorvBaseText", "Duplizieren") },
    { "JorvBaseText", QT_TRANSLATE_NOOP("JorvBaseText", "Bearbeiten") },
    { "QPlatformTheme", QT_TRANSLATE_NOOP("QPlatformTheme", "Help") },
    { "QPrintPreviewDialog", QT_TRANSLATE_NOOP("QPrintPreviewDialog", "Print") },
    { "QPrintWidget", QT_TRANSLATE_NOOP("QPrintWidget", "Printer") },
    { "QPrintPreviewDialog", QT_TRANSLATE_NOOP("QPrintPreviewDialog", "Print Preview") },
    { "JorvBaseText", QT_TRANSLATE_NOOP("JorvBaseText", "Reglement") }, // 80
    { "JorvBaseText", QT_TRANSLATE_NOOP("JorvBaseText", "Browse...") },
    { "JorvBaseText", QT_TRANSLATE_NOOP("JorvBaseText", "Prüfen") },
    { "QPlatformTheme", QT_TRANSLATE_NOOP("QPlatformTheme", "Abort") },
    { "JorvBaseText", QT_TRANSLATE_NOOP("JorvBaseText", "Tauschen") },
    { "QFileDialog", QT_TRANSLATE_NOOP("QFileDialog", "%1 already exists.\nDo you want to replace it?") },
    { "QFileDialog", QT_TRANSLATE_NOOP("QFileDialog", "Are sure you want to delete '%1'?") },
    // The language of the program texts: a translation gives the folder name
    // of its own language.
    { "JorvBaseText", QT_TRANSLATE_NOOP("JorvBaseText", "DE") },
};

} // namespace

// The result is a new string for the language in force now; a caller that keeps it must ask again
// after a change of language. Placeholders, line breaks and shortcut marks come back as they
// stand: id 85 still contains %1, which the caller has to fill in, id 17 has a line break, and id
// 69 begins with an ampersand.
QString baseText(int id)
{
    // Both ends are checked before the table is touched: with 88 texts, -1 and 88 are turned away,
    // 0 and 87 pass. The fallback is neither empty nor translated, so a wrong id shows up as
    // visible text, and a test for an empty string does not detect it.
    if (id < 0 || id >= baseTextCount)
        return QStringLiteral("MSG_WB_????");
    const BaseTextEntry& entry = baseTexts[id];
    // Without a matching translation Qt returns the source text itself, so id 10 gives "Verband:"
    // and id 87 gives "DE" when no translator knows them. The source is read as UTF-8, which the
    // umlauts in the table depend on.
    return QCoreApplication::translate(entry.context, entry.text);
}
