/*
 * Compares a document's tables with what was recorded when it was printed. Words are counted
 * twice, in the body's table blocks and in the drawn texts, and a word drawn less often than the
 * body holds it is reported. unreadableTables() adds checks that look at the recorded positions
 * alone. Both return findings as text, and an empty list when there are none.
 */
#include "printedtables.h"

#include "documents/tablecolumns.h"

#include <QFontMetricsF>
#include <QHash>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>

namespace {

QStringList wordsOf(QString text)
{
    // Without its Unicode option the pattern's \s does not match a no-break space, so that becomes
    // a blank first. Body and drawn texts have to be split alike for their counts to compare.
    text.replace(QChar(QChar::Nbsp), QLatin1Char(' '));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.split(blanks, Qt::SkipEmptyParts);
}

// The whole word has to match: "-12", "120,65" and "12:30:05" do, as do underscores around a point
// or comma and eight hex digits in capitals; "120," does not.
const QRegularExpression& valuePattern()
{
    static const QRegularExpression value(QStringLiteral("^([-+]?[0-9]+([.,:][0-9]+)*|_+[.,]_+|[0-9A-F]{8})$"));
    return value;
}

// Values drawn beside each other on one line less than a blank apart.
QStringList valuesCloserThanABlank(const PageRecorder& printed)
{
    QStringList close;
    for (int page = 0; page < printed.pages.size(); ++page) {
        QList<PageRecorder::Text> values;
        for (const PageRecorder::Text& text : printed.pages.at(page)) {
            if (valuePattern().match(text.text.trimmed()).hasMatch())
                values << text;
        }
        std::sort(values.begin(), values.end(),
                  [](const PageRecorder::Text& a, const PageRecorder::Text& b) { return a.at.x() < b.at.x(); });
        for (int i = 0; i < values.size(); ++i) {
            for (int j = i + 1; j < values.size(); ++j) {
                const PageRecorder::Text& left = values.at(i);
                const PageRecorder::Text& right = values.at(j);
                // Base lines up to half the left text's height apart count as one line: 20 pixels
                // for a height of 40.
                if (qAbs(left.at.y() - right.at.y()) > (left.ascent + left.descent) / 2)
                    continue;
                // The narrower blank is the measure: with blanks of 10 and 12 pixels, a distance
                // of 8 is reported and one of 10 is not.
                if (right.at.x() - (left.at.x() + left.width) < std::min(left.blank, right.blank))
                    close << QStringLiteral("page %1: %2 %3 less than a blank apart").arg(page + 1).arg(left.text, right.text);
                break;  // the nearest value to its right on its line
            }
        }
    }
    return close;
}

} // namespace

QStringList notDrawnWhole(const QTextDocument& body, const PageRecorder& printed, WholeWords which)
{
    QHash<QString, int> held;
    QHash<const QTextTable*, int> heads;  // each table's head rows
    for (QTextBlock block = body.begin(); block.isValid(); block = block.next()) {
        const QTextTable* table = QTextCursor(block).currentTable();
        if (!table)
            continue;
        // The head rows are worked out once per table; its later blocks find the number in the
        // hash.
        auto head = heads.constFind(table);
        if (head == heads.constEnd())
            head = heads.insert(table, TableColumns::headRows(table));
        const bool all = which == WholeWords::NumbersAndHeads;
        const bool inHead = all && table->cellAt(block.position()).row() < head.value();
        // With OneLineNumbers a value counts only in a block that must not break, and head words
        // that are no values not at all.
        const bool numbers = all || block.blockFormat().nonBreakableLines();
        for (const QString& word : wordsOf(block.text())) {
            if (inHead || (numbers && valuePattern().match(word).hasMatch()))
                ++held[word];
        }
    }
    // Recorded texts do not tell whether they belong to a table, so all are counted and only a
    // shortfall is reported. A value broken over two lines arrives as two pieces and counts as
    // neither drawn whole.
    QHash<QString, int> drawn;
    for (const QList<PageRecorder::Text>& page : printed.pages) {
        for (const PageRecorder::Text& text : page) {
            for (const QString& word : wordsOf(text.text)) {
                if (held.contains(word))
                    ++drawn[word];
            }
        }
    }
    QStringList missing;
    for (auto word = held.constBegin(); word != held.constEnd(); ++word) {
        if (drawn.value(word.key()) < word.value())
            missing << QStringLiteral("%1 (%2 of %3)").arg(word.key()).arg(drawn.value(word.key())).arg(word.value());
    }
    // A QHash has no fixed order; sorting makes the result repeatable.
    missing.sort();
    return missing;
}

QStringList unreadableTables(const QTextDocument& body, const PageRecorder& printed, WholeWords which)
{
    QStringList faults = notDrawnWhole(body, printed, which);
    // A quarter of the pixels in a millimetre: at 1200 dpi about 47.2 / 4 = 11.8.
    faults += printed.crowded(printed.resolution() / 25.4 / 4);
    faults += valuesCloserThanABlank(printed);
    const qreal pageWidth = printed.pageLayout().paintRectPixels(printed.resolution()).width();
    for (int page = 0; page < printed.pages.size(); ++page) {
        for (const PageRecorder::Text& text : printed.pages.at(page)) {
            if (text.at.x() + text.width > pageWidth + 1)
                faults << QStringLiteral("page %1: %2 past the edge").arg(page + 1).arg(text.text);
        }
    }
    return faults;
}
