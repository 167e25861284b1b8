#include "tablecolumns.h"

#include <QFontMetricsF>
#include <QHash>
#include <QTextBoundaryFinder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <cmath>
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

// The places in a paragraph where a line may end, from its start: after each
// part between two such places.
QVector<int> lineBreaks(const QString& text)
{
    QVector<int> breaks;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    for (int at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        breaks << at;
    return breaks;
}

// A zero-width space: a place where a line may end, which shows nothing.
const QChar breakOpportunity(0x200B);

// Where a word wider than the room of its line may end a line: the parts of
// the paragraph between the places where a line may end that are wider than
// the room get such places inside, into as few pieces of about the same
// width as the room holds, a whole letter at the least. The blanks and
// hyphens of the text stay the places a line ends at first.
void breakInside(const QTextBlock& block, double room, Metrics& metrics)
{
    const QString text = block.text();
    const QVector<int> breaks = lineBreaks(text);
    // The font of each character.
    QVector<const QFontMetricsF*> fonts(text.size(), nullptr);
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QFontMetricsF* fm = &metrics.of(fragment);
        const int from = fragment.position() - block.position();
        for (int i = from; i < from + fragment.length() && i < text.size(); ++i)
            fonts[i] = fm;
    }
    QVector<int> inside;
    int partStart = 0;
    for (int partEnd : breaks) {
        int shown = partEnd;
        while (shown > partStart && text.at(shown - 1).isSpace())
            --shown;
        const QString part = text.mid(partStart, shown - partStart);
        QVector<QPair<int, double>> letters;  // where each begins, and its width
        double partWidth = 0;
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, part);
        for (int at = 0, next = graphemes.toNextBoundary(); next > 0; at = next, next = graphemes.toNextBoundary()) {
            const QFontMetricsF* fm = fonts.at(partStart + at);
            letters.append({partStart + at, fm ? fm->horizontalAdvance(part.mid(at, next - at)) : 0});
            partWidth += letters.constLast().second;
        }
        if (partWidth > room) {
            const double piece = partWidth / std::ceil(partWidth / room);
            double width = 0;
            for (const auto& letter : qAsConst(letters)) {
                if (width > 0 && (width + letter.second / 2 > piece || width + letter.second > room)) {
                    inside << letter.first;
                    width = 0;
                }
                width += letter.second;
            }
        }
        partStart = partEnd;
    }
    // From the end: the places before stay where they are.
    for (int i = inside.size() - 1; i >= 0; --i) {
        QTextCursor cursor(block);
        cursor.setPosition(block.position() + inside.at(i));
        cursor.insertText(QString(breakOpportunity));
    }
}

// The text of a table set smaller by the factor: every piece of it and every
// paragraph's own format, whose font gives an empty paragraph its height.
void setSmaller(QTextTable* table, double factor)
{
    const auto smaller = [factor](QTextCharFormat format) {
        const QFont font = format.font();
        if (font.pointSizeF() > 0)
            format.setFontPointSize(font.pointSizeF() * factor);
        else if (font.pixelSize() > 0)
            format.setProperty(QTextFormat::FontPixelSize, std::max(1, int(font.pixelSize() * factor)));
        return format;
    };
    QTextDocument* document = table->document();
    QTextCursor cursor(document);
    for (QTextBlock block = document->findBlock(table->firstPosition());
         block.isValid() && block.position() <= table->lastPosition(); block = block.next()) {
        QVector<QPair<QPair<int, int>, QTextCharFormat>> pieces;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
            pieces.append({{it.fragment().position(), it.fragment().length()}, smaller(it.fragment().charFormat())});
        cursor.setPosition(block.position());
        cursor.setBlockCharFormat(smaller(block.charFormat()));
        for (const auto& piece : qAsConst(pieces)) {
            cursor.setPosition(piece.first.first);
            cursor.setPosition(piece.first.first + piece.first.second, QTextCursor::KeepAnchor);
            cursor.setCharFormat(piece.second);
        }
    }
}

// The letters a line of a column of text holds at the least.
const int fewLetters = 6;

// Fits one table in a frame of that content width; its text may be set
// smaller down to the share of its size given.
void fit(QTextTable* table, double frameWidth, double smallest = 0.7)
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
    // What lies between the text of two cells side by side besides their
    // paddings.
    const double between = 2 * border + spacing;

    QVector<ColumnNeed> need(columns);
    const double variableShare = variable > 0 ? std::max(0.0, 100 - percent) / 100 / variable : 0;
    for (int c = 0; c < columns; ++c) {
        const QTextLength& length = constraints.at(c);
        need[c].share = length.type() == QTextLength::PercentageLength ? length.rawValue() / 100 : variableShare;
    }
    bool anyValues = false;
    const double tablePadding = format.cellPadding();
    const int headRows = TableColumns::headRows(table);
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
                const QTextBlock::iterator first = block.begin();
                const QFontMetricsF* font = first.atEnd() ? nullptr : &metrics.of(first.fragment());
                // A value or a head keeps a blank's width from the value or
                // head beside it: what the paddings and the border between
                // them do not keep, it keeps in its own cell.
                const double apart =
                    font ? std::max(0.0, font->horizontalAdvance(QLatin1Char(' ')) - padding - between) : 0;
                if (oneLine) {
                    cellNeed.value = std::max(cellNeed.value, lineWidth + padding + apart);
                    anyValues = true;
                } else if (r < headRows) {
                    cellNeed.head = std::max(cellNeed.head, widestWord + padding + apart);
                } else {
                    cellNeed.word = std::max(cellNeed.word, widestWord + padding);
                    // A column of text keeps some letters of a line, or its
                    // widest word where that is shorter.
                    if (font) {
                        const double letters = std::min(widestWord, fewLetters * font->averageCharWidth());
                        cellNeed.least = std::max(cellNeed.least, letters + padding);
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
                wanted = std::max(wanted, holding(cell.word));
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
        words[c] = std::max(heads.at(c), holding(need.at(c).word));
    spread(words, Words);
    // The page is short of room when the columns' shares, each no less than
    // every word whole, come to more than it holds.
    const auto sum = [](const QVector<double>& widths) { return std::accumulate(widths.begin(), widths.end(), 0.0); };
    double atShares = 0;
    for (int c = 0; c < columns; ++c)
        atShares += std::max(need.at(c).share * width, words.at(c));
    if (atShares <= width)
        return;  // the layout's own way holds it
    // Where the page holds not even the values and the heads' words whole,
    // the table's text is set smaller, so that it does, as far as it may.
    if (sum(heads) > width) {
        const double factor = width / sum(heads) * 0.99;
        if (factor >= smallest) {
            setSmaller(table, factor);
            fit(table, frameWidth, smallest / factor);
            return;
        }
    }
    if (sum(values) >= width)
        return;  // nothing holds
    // What the columns must have: every word whole where the page holds
    // them all; else every head's words whole (the text is set smaller where
    // they do not fit) and, of what is left, the same to each column of text
    // that lacks its widest word, but no more than it lacks: those that lack
    // little get their widest word, the others the same part of the rest.
    QVector<double> lower = values;
    const auto asMuchAsHeld = [&](const QVector<double>& wanted, bool textOnly) {
        if (sum(wanted) <= width) {
            lower = wanted;
            return;
        }
        QVector<int> lacking;
        for (int c = 0; c < columns; ++c) {
            if (wanted.at(c) > lower.at(c) && (!textOnly || text(need.at(c))))
                lacking << c;
        }
        std::stable_sort(lacking.begin(), lacking.end(),
                         [&](int a, int b) { return wanted.at(a) - lower.at(a) < wanted.at(b) - lower.at(b); });
        double left = std::max(0.0, width - sum(lower));
        for (int i = 0; i < lacking.size(); ++i) {
            const int c = lacking.at(i);
            const double each = left / (lacking.size() - i);
            const double lacks = wanted.at(c) - lower.at(c);
            lower[c] += std::min(lacks, each);
            left -= std::min(lacks, each);
        }
    };
    asMuchAsHeld(heads, false);
    asMuchAsHeld(words, true);
    // Then a column of values wants no more than it needs; a column of text
    // wants its share, and every word whole. Each column gets what it must
    // have and the same part of what it wants beyond that.
    QVector<double> target(columns);
    for (int c = 0; c < columns; ++c)
        target[c] = text(need.at(c)) ? std::max(need.at(c).share * width, words.at(c)) : lower.at(c);
    const double must = sum(lower);
    const double beyond = sum(target) - must;
    QVector<double> widths(columns);
    for (int c = 0; c < columns; ++c) {
        widths[c] = beyond > 0 ? lower.at(c) + (width - must) * (target.at(c) - lower.at(c)) / beyond
                               : lower.at(c) * width / must;
        constraints[c] = QTextLength(QTextLength::PercentageLength, 100 * widths.at(c) / width);
    }
    format.setColumnWidthConstraints(constraints);
    table->setFormat(format);

    // The words no width holds may end a line inside, where a line ends:
    // else the layout would let every word of the table end a line anywhere.
    if (sum(words) <= width)
        return;
    QVector<QPair<QTextBlock, double>> tooNarrow;  // and the room of their lines
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() != r || cell.column() != c)
                continue;
            const int span = std::min(cell.columnSpan(), columns - c);
            double room = (span - 1) * between - paddings.value(cell.tableCellFormatIndex());
            for (int s = c; s < c + span; ++s)
                room += widths.at(s);
            // As the layout may shape a little wider than the font's metrics.
            room = (room - 2) / 1.01;
            for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
                const QTextBlock block = it.currentBlock();
                if (!block.isValid() || block.blockFormat().nonBreakableLines())
                    continue;
                double lineWidth = 0;
                double widestWord = 0;
                measure(block, false, metrics, lineWidth, widestWord);
                const QTextBlockFormat blockFormat = block.blockFormat();
                const double margins = blockFormat.leftMargin() + blockFormat.rightMargin() + blockFormat.textIndent();
                if (widestWord > room)
                    tooNarrow.append({block, room - margins});
            }
        }
    }
    for (const auto& block : qAsConst(tooNarrow))
        breakInside(block.first, block.second, metrics);
}

} // namespace

namespace TableColumns {

int headRows(const QTextTable* table)
{
    const QTextDocument* document = table->document();
    int rows = std::max(0, table->format().headerRowCount());
    for (; rows < table->rows(); ++rows) {
        bool shown = false;
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(rows, c);
            if (cell.row() != rows || cell.column() != c)
                continue;
            for (QTextBlock block = document->findBlock(cell.firstPosition());
                 block.isValid() && block.position() <= cell.lastPosition(); block = block.next()) {
                for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
                    const QTextFragment fragment = it.fragment();
                    if (fragment.text().trimmed().isEmpty())
                        continue;
                    if (!fragment.charFormat().font().bold())
                        return rows;
                    shown = true;
                }
            }
        }
        if (!shown)
            return rows;
    }
    return rows;
}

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
