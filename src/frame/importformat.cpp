/*
 * Turns a file into one of the numeric import types and gives the suffix and display name for such
 * a number. Detection goes by the suffix first; only xml and csv files are opened, where marker
 * words near the start decide between types that share a suffix. Nothing is kept between calls, so
 * each detection of such a file reads it again.
 */
#include "importformat.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace {

struct FormatRow
{
    const char* name;
    const char* suffix;
};

// The position of a row is its ImportFormat number, so rows can't be moved or removed; 5 and 11
// are filled with "unknown" rows to keep the later ones in place.
const FormatRow formats[] = {
    { "unknown", "" },                      // 0
    { "BDR/Kuras  (XML)", "xml" },          // 1
    { "Kavo  (XML,XQZ)", "xml" },           // 2
    { "Kavo  (XML,XQZ)", "xqz" },           // 3
    { "Kavo  (XML,XQZ)", "xml" },           // 4
    { "unknown", "" },                      // 5
    { "PDF", "pdf" },                       // 6
    { "Kavo judgement (CSV,XLS)", "csv" },  // 7
    { "Kavo judgement (CSV,XLS)", "xls" },  // 8
    { "Datenbank (LDB)", "ldb" },           // 9
    { "HKG (XLS,XLSX)", "xls" },            // 10
    { "unknown", "" },                      // 11
    { "Trainingszeiten (CSV)", "csv" },     // 12
    { "Tosk (XML,CSV)", "csv" },            // 13
    { "Tosk (XML,CSV)", "xml" },            // 14
};

const int formatCount = int(sizeof(formats) / sizeof(formats[0]));

// The first bytes of a file as UTF-8 text, ending at the first zero byte.
QString leadingText(const QFileInfo& file, int maxBytes)
{
    QFile in(file.absoluteFilePath());
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = in.read(maxBytes);
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    // A character cut in half at the byte limit only spoils the end of the text.
    return QString::fromUtf8(bytes);
}

bool has(const QString& text, const char* word)
{
    return text.contains(QLatin1String(word), Qt::CaseInsensitive);
}

// The name of the first element of an XML text (possibly cut short);
// empty when there is none.
QString rootElement(const QString& text)
{
    QXmlStreamReader reader(text);
    // atEnd() also turns true on a parse error, so a text cut off at the limit ends the loop.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            return reader.name().toString();
    }
    return QString();
}

// The order of the checks matters: "Kunstradmeldung" and "Teammeldung" both contain "meldung", and
// case is ignored, so the plain "Meldung" check has to come after them.
int xmlFormat(const QFileInfo& file)
{
    const QString text = leadingText(file, 10000);
    if (has(text, "cycleball_notification"))
        return ImportToskXml;
    if (has(text, "Kunstradmeldung"))
        return ImportKurasXml;
    if (has(text, "Teammeldung"))
        return ImportTeamXml;
    if (has(text, "Meldung")) {
        // The office's own entries export carries its judgement sheets.
        if (!has(text, "Wertungsblatt") || rootElement(text) == QLatin1String("Meldung"))
            return ImportKavo;
        return ImportJudgementCsv;
    }
    return ImportUnknown;
}

} // namespace

const char* importFormatSuffix(int format)
{
    return format >= 0 && format < formatCount ? formats[format].suffix : "";
}

QString importFormatName(int format)
{
    return QString::fromLatin1(format >= 0 && format < formatCount ? formats[format].name : "unknown");
}

// Both xqz files and plain entries XML come out as ImportKavo (4), not as 2 or 3.
int detectImportFormat(const QFileInfo& file)
{
    const QString suffix = file.suffix().toLower();
    if (suffix == QLatin1String("xqz"))
        return ImportKavo;
    if (suffix == QLatin1String("ldb"))
        return ImportDatabase;
    if (suffix == QLatin1String("xml"))
        return xmlFormat(file);
    if (suffix == QLatin1String("pdf"))
        return ImportPdf;
    if (suffix == QLatin1String("xls") || suffix == QLatin1String("xlsx"))
        return ImportWorkbook;
    // An empty or unreadable csv lacks the word and so counts as ImportToskCsv, whereas such an
    // xml file is ImportUnknown.
    if (suffix == QLatin1String("csv"))
        return has(leadingText(file, 100), "TRAINING") ? ImportTrainingCsv : ImportToskCsv;
    return ImportUnknown;
}
