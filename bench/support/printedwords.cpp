/*
 * Reads the words of a PDF with their boxes by running pdftotext, and looks for two kinds of
 * damage in the text. printedWords() returns one list of words per page, in the order the tool
 * prints them. brokenOverLines() and runTogether() take these pages with a set of words and return
 * a note for each find. Both rely on that order or on the page index, so pass the pages on
 * unchanged.
 */
#include "printedwords.h"

#include <QProcess>
#include <QRegularExpression>

#include <algorithm>

namespace bench {

namespace {

// The ampersand comes last: "&amp;lt;" must become "&lt;", and replacing it first would turn it
// into "<".
QString unescaped(QString text)
{
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&apos;"), QLatin1String("'"));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    return text.replace(QLatin1String("&amp;"), QLatin1String("&"));
}

// Drops what comes before the page's "n / N" (header and footer).
void keepBody(QVector<PrintedWord>& words, int page, int pages)
{
    const QString n = QString::number(page + 1);
    const QString of = QString::number(pages);
    // Looks for three words in a row, such as "1", "/", "12" on the first of 12 pages, and cuts
    // after the first match. A page without them keeps all its words.
    for (int i = 0; i + 2 < words.size(); ++i) {
        if (words.at(i).text == n && words.at(i + 1).text == QLatin1String("/") && words.at(i + 2).text == of) {
            words.remove(0, i + 3);
            return;
        }
    }
}

} // namespace

QVector<QVector<PrintedWord>> printedWords(const QString& pdfPath, bool skipToBody)
{
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"),
                 {QStringLiteral("-bbox"), QStringLiteral("-raw"), pdfPath, QStringLiteral("-")});
    // Waits up to 30 minutes. A tool that is missing, too slow or failing gives an empty result.
    if (!reader.waitForFinished(1800000) || reader.exitCode() != 0)
        return {};
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">(.*)</word>"));
    QVector<QVector<PrintedWord>> pages;
    while (reader.canReadLine()) {
        const QString line = QString::fromUtf8(reader.readLine()).trimmed();
        if (line.startsWith(QLatin1String("<page "))) {
            pages.append(QVector<PrintedWord>());
            continue;
        }
        const QRegularExpressionMatch m = word.match(line);
        if (!m.hasMatch() || pages.isEmpty())
            continue;
        const qreal left = m.captured(1).toDouble();
        const qreal top = m.captured(2).toDouble();
        // The tool prints two corners, while QRectF wants a corner with width and height.
        const QRectF box(left, top, m.captured(3).toDouble() - left, m.captured(4).toDouble() - top);
        pages.last().append(PrintedWord{unescaped(m.captured(5)), box});
    }
    if (skipToBody) {
        for (int p = 0; p < pages.size(); ++p)
            keepBody(pages[p], p, pages.size());
    }
    return pages;
}

QStringList brokenOverLines(const QVector<QVector<PrintedWord>>& pages, const QSet<QString>& whole)
{
    QSet<QString> prefixes;
    for (const QString& w : whole) {
        // Proper prefixes only: "Anna" adds "A", "An" and "Ann", so a word printed whole does not
        // start a search unless it also begins a longer one.
        for (int length = 1; length < w.size(); ++length)
            prefixes.insert(w.left(length));
    }
    QStringList notes;
    for (int p = 0; p < pages.size(); ++p) {
        const QVector<PrintedWord>& words = pages.at(p);
        for (int i = 0; i < words.size(); ++i) {
            const PrintedWord& first = words.at(i);
            if (!prefixes.contains(first.text))
                continue;
            QString joined = first.text;
            QStringList pieces{first.text};
            // Goes on while the joined text can still grow into a known word, so a word broken
            // into three or more pieces is found too.
            for (int j = i + 1; j < words.size() && prefixes.contains(joined); ++j) {
                const QRectF& before = words.at(j - 1).box;
                const QRectF& next = words.at(j).box;
                // A quarter of the word's height, so 3 for a height of 12. Line boxes may overlap
                // by that much and still count as one below the other.
                const qreal slack = before.height() / 4;
                const bool lineBelow = next.top() >= before.bottom() - slack;
                // The next piece must start left of the previous one's right edge and overlap the
                // first piece sideways, which rules out the neighbouring column.
                const bool sameColumn = next.left() < before.right() && next.right() > first.box.left() - slack
                                        && next.left() < first.box.right() + slack;
                if (!lineBelow || !sameColumn)
                    break;
                joined += words.at(j).text;
                pieces << words.at(j).text;
                if (whole.contains(joined)) {
                    notes << QStringLiteral("%1 as %2 on page %3")
                                 .arg(joined, pieces.join(QLatin1Char('|')))
                                 .arg(p + 1);
                    // Continues after the last piece, so that the pieces of a reported word do not
                    // start another search.
                    i = j;
                    break;
                }
            }
        }
    }
    return notes;
}

QStringList runTogether(const QVector<QVector<PrintedWord>>& pages, const QSet<QString>& known)
{
    QStringList notes;
    for (int p = 0; p < pages.size(); ++p) {
        for (const PrintedWord& word : pages.at(p)) {
            const QString& text = word.text;
            // A run of digits alone may as well be the end of a word broken
            // in a narrow column: it tells nothing.
            if (known.contains(text) || std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
                continue;
            // Both parts have at least two characters, so texts shorter than four are never split.
            // With "Anna" and "Berg" known, "AnnaBerg" is found at split 4, and the first split
            // that fits ends the search.
            for (int split = 2; split + 2 <= text.size(); ++split) {
                if (known.contains(text.left(split)) && known.contains(text.mid(split))) {
                    notes << QStringLiteral("%1 on page %2").arg(text).arg(p + 1);
                    break;
                }
            }
        }
    }
    return notes;
}

} // namespace bench
