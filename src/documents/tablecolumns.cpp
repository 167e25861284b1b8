#include "tablecolumns.h"

#include <QFontMetricsF>
#include <QHash>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <numeric>

namespace {

// What a column needs, in the document's units, each with the cell's padding.
struct ColumnNeed
{
    double share = 0;  // its part of the table's width
    double value = 0;  // its widest value set on one line
    double head = 0;   // its head's widest word
    double word = 0;   // its widest word of a text that wraps
    double least = 0;  // what a wrapping text needs at the least: a letter
    bool spanned = false;  // under a cell of wrapping text over several columns
};

// A cell over several columns: what it needs of them together.
struct SpanningNeed
{
    int column = 0;
    int span = 0;
    double value = 0;
    double head = 0;
    double word = 0;
    double least = 0;
};

// What the columns must have to hold, with a little over: the layout
// rounds the widths to whole units and shapes the text a little otherwise
// than the font's metrics.
double holding(double width)
{
    return width > 0 ? width * 1.01 + 2 : 0;
}

double cellPadding(const QTextTableCellFormat& format, QTextFormat::Property side, double tablePadding)
{
    return format.hasProperty(side) ? format.doubleProperty(side) : tablePadding;
}

// The font metrics of the document's character formats, each made once.
class Metrics
{
public:
    const QFontMetricsF& of(const QTextFragment& fragment)
    {
        const int index = fragment.charFormatIndex();
        auto found = known.find(index);
        if (found == known.end())
            found = known.insert(index, QFontMetricsF(fragment.charFormat().font()));
        return found.value();
    }

private:
    QHash<int, QFontMetricsF> known;
};

// The block's text in the fonts the document gives its pieces: its width
// on one line and, unless it stays on one line, the widest part between two
// places where a line may break (blanks after it left out).
void measure(const QTextBlock& block, bool oneLine, Metrics& metrics, double& lineWidth, double& widestWord)
{
    lineWidth = 0;
    widestWord = 0;
    const QTextBlockFormat format = block.blockFormat();
    const double margins = format.leftMargin() + format.rightMargin() + format.textIndent();
    if (oneLine) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
            lineWidth += metrics.of(it.fragment()).horizontalAdvance(it.fragment().text());
        lineWidth += margins;
        return;
    }
    const QString text = block.text();
    if (text.isEmpty())
        return;
    QVector<int> breaks;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    for (int at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        breaks << at;
    int part = 0;       // the part between breaks the fragments have reached
    double partWidth = 0;
    int partStart = 0;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QFontMetricsF& fm = metrics.of(fragment);
        const int from = fragment.position() - block.position();
        const int to = from + fragment.length();
        lineWidth += fm.horizontalAdvance(fragment.text());
        for (int at = from; at < to;) {
            const int partEnd = part < breaks.size() ? breaks.at(part) : text.size();
            const int until = std::min(to, partEnd);
            int shown = until;
            if (until == partEnd) {
                while (shown > std::max(at, partStart) && text.at(shown - 1).isSpace())
                    --shown;
            }
            partWidth += fm.horizontalAdvance(text.mid(at, shown - at));
            at = until;
            if (at == partEnd) {
                widestWord = std::max(widestWord, partWidth);
                partWidth = 0;
                partStart = at;
                ++part;
            }
        }
    }
    widestWord = std::max(widestWord, partWidth);
    lineWidth += margins;
    widestWord += margins;
}

// A column of text: one with wrapping text of its own, or one without values
// of its own under a cell of wrapping text over several columns.
bool text(const ColumnNeed& column)
{
    return column.word > 0 || (column.spanned && column.value == 0);
}

// Fits one table in a frame of that content width.
void fit(QTextTable* table, double frameWidth)
{
    QTextTableFormat format = table->format();
    const int columns = table->columns();
    const int rows = table->rows();
    if (columns < 2 || rows < 1 || format.width().type() != QTextLength::PercentageLength)
        return;
    QVector<QTextLength> constraints = format.columnWidthConstraints();
    constraints.resize(columns);
    double percent = 0;
    int variable = 0;
    for (const QTextLength& length : qAsConst(constraints)) {
        if (length.type() == QTextLength::FixedLength)
            return;
        if (length.type() == QTextLength::PercentageLength)
            percent += length.rawValue();
        else
            ++variable;
    }
    // The width the layout shares among the columns, as it works it out.
    const double border = format.border();
    const double spacing = format.cellSpacing();
    const double contents = format.width().value(frameWidth) - 2 * (border + format.padding()) - format.leftMargin()
                            - format.rightMargin();
    const double width = contents - columns * 2 * border - (columns + 1) * spacing;
    if (width <= 0)
        return;

    QVector<ColumnNeed> need(columns);
    const double variableShare = variable > 0 ? std::max(0.0, 100 - percent) / 100 / variable : 0;
    for (int c = 0; c < columns; ++c) {
        const QTextLength& length = constraints.at(c);
        need[c].share = length.type() == QTextLength::PercentageLength ? length.rawValue() / 100 : variableShare;
    }
    bool anyValues = false;
    const double tablePadding = format.cellPadding();
    const int headRows = format.headerRowCount();
    Metrics metrics;
    QHash<int, double> paddings;  // by the cells' formats
    QVector<SpanningNeed> spanning;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() != r || cell.column() != c)
                continue;
            auto known = paddings.constFind(cell.tableCellFormatIndex());
            if (known == paddings.constEnd()) {
                const QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
                known = paddings.insert(cell.tableCellFormatIndex(),
                                        cellPadding(cellFormat, QTextFormat::TableCellLeftPadding, tablePadding)
                                            + cellPadding(cellFormat, QTextFormat::TableCellRightPadding, tablePadding));
            }
            const double padding = known.value();
            ColumnNeed cellNeed;
            cellNeed.least = padding;
            for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
                const QTextBlock block = it.currentBlock();
                if (!block.isValid())
                    continue;  // a frame in the cell: the layout's own way
                const bool oneLine = block.blockFormat().nonBreakableLines();
                double lineWidth = 0;
                double widestWord = 0;
                measure(block, oneLine, metrics, lineWidth, widestWord);
                if (oneLine) {
                    cellNeed.value = std::max(cellNeed.value, lineWidth + padding);
                    anyValues = true;
                } else if (r < headRows) {
                    cellNeed.head = std::max(cellNeed.head, widestWord + padding);
                } else {
                    cellNeed.word = std::max(cellNeed.word, widestWord + padding);
                    const QTextBlock::iterator first = block.begin();
                    if (!first.atEnd()) {
                        const double letter = metrics.of(first.fragment()).horizontalAdvance(QLatin1Char('W'));
                        cellNeed.least = std::max(cellNeed.least, letter + padding);
                    }
                }
            }
            if (cell.columnSpan() > 1) {
                const int span = std::min(cell.columnSpan(), columns - c);
                if (cellNeed.value > 0 || cellNeed.head > 0 || cellNeed.word > 0)
                    spanning.append({c, span, cellNeed.value, cellNeed.head, cellNeed.word, cellNeed.least});
                for (int s = c; cellNeed.word > 0 && s < c + span; ++s)
                    need[s].spanned = true;
                continue;
            }
            ColumnNeed& column = need[c];
            column.value = std::max(column.value, cellNeed.value);
            column.head = std::max(column.head, cellNeed.head);
            column.word = std::max(column.word, cellNeed.word);
            column.least = std::max(column.least, cellNeed.least);
        }
    }
    if (!anyValues)
        return;

    // What the columns must have at the least, each tier also holding the
    // one before: the values on their lines (or a letter of a text), the
    // head's words whole, every word whole. A cell over several columns
    // shares what they lack of it among them; the spacing and borders
    // between them are its own.
    const double between = 2 * border + spacing;
    QVector<double> values(columns), heads(columns), words(columns);
    for (int c = 0; c < columns; ++c)
        values[c] = std::max(holding(need.at(c).value), need.at(c).least);
    enum Tier { Values, Heads, Words };
    const auto spread = [&](QVector<double>& lower, Tier tier) {
        for (const SpanningNeed& cell : qAsConst(spanning)) {
            double wanted = std::max(holding(cell.value), cell.least);
            if (tier >= Heads)
                wanted = std::max(wanted, holding(cell.head));
            if (tier == Words)
                wanted = std::max(wanted, cell.word);
            double has = (cell.span - 1) * between;
            for (int c = cell.column; c < cell.column + cell.span; ++c)
                has += lower.at(c);
            for (int c = cell.column; has < wanted && c < cell.column + cell.span; ++c)
                lower[c] += (wanted - has) / cell.span;
        }
    };
    spread(values, Values);
    for (int c = 0; c < columns; ++c)
        heads[c] = std::max(values.at(c), holding(need.at(c).head));
    spread(heads, Heads);
    for (int c = 0; c < columns; ++c)
        words[c] = std::max(heads.at(c), need.at(c).word);
    spread(words, Words);
    // The page is short of room when the columns' shares, each no less than
    // every word whole, come to more than it holds.
    const auto sum = [](const QVector<double>& widths) { return std::accumulate(widths.begin(), widths.end(), 0.0); };
    double atShares = 0;
    for (int c = 0; c < columns; ++c)
        atShares += std::max(need.at(c).share * width, words.at(c));
    if (atShares <= width || sum(values) >= width)
        return;  // the layout's own way holds it, or nothing does
    const QVector<double>& lower = sum(words) <= width ? words : sum(heads) <= width ? heads : values;
    // Then a column of values wants no more than it needs; a column of text
    // wants its share, and every word whole. Each column gets what it must
    // have and the same part of what it wants beyond that.
    QVector<double> target(columns);
    for (int c = 0; c < columns; ++c)
        target[c] = text(need.at(c)) ? std::max(need.at(c).share * width, words.at(c)) : lower.at(c);
    const double must = sum(lower);
    const double beyond = sum(target) - must;
    for (int c = 0; c < columns; ++c) {
        const double share = beyond > 0 ? lower.at(c) + (width - must) * (target.at(c) - lower.at(c)) / beyond
                                        : lower.at(c) * width / must;
        constraints[c] = QTextLength(QTextLength::PercentageLength, 100 * share / width);
    }
    format.setColumnWidthConstraints(constraints);
    table->setFormat(format);
}

} // namespace

namespace TableColumns {

void fitToPage(QTextDocument* document, double pageWidth)
{
    if (pageWidth <= 0)
        return;
    QTextFrame* root = document->rootFrame();
    const QTextFrameFormat format = root->frameFormat();
    const double contents =
        pageWidth - 2 * (format.border() + format.padding()) - format.leftMargin() - format.rightMargin();
    // One edit: the layout, when there is one, runs once for all tables.
    QTextCursor edit(document);
    edit.beginEditBlock();
    for (QTextFrame* frame : root->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame))
            fit(table, contents);
    }
    edit.endEditBlock();
}

} // namespace TableColumns
