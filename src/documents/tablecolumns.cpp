#include "tablecolumns.h"

#include "tablegrid.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QTextBoundaryFinder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextImageFormat>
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

// A size of the text set smaller by the factor, no smaller than the
// smallest size allowed; a size below that already stays as it is.
double smallerSize(double size, double factor, double smallest)
{
    return size > smallest ? std::max(smallest, size * factor) : size;
}

// The font of a format set smaller by the factor, no smaller than the
// smallest size allowed (a font sized in pixels, which the office's
// documents do not use, by the factor alone).
QFont smallerFont(QFont font, double factor, double smallest)
{
    if (factor >= 1)
        return font;
    if (font.pointSizeF() > 0)
        font.setPointSizeF(smallerSize(font.pointSizeF(), factor, smallest));
    else if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(font.pixelSize() * factor)));
    return font;
}

// The font metrics of the document's character formats, each made once, at
// the size they would have set smaller by the factor.
class Metrics
{
public:
    explicit Metrics(double factor = 1, double smallest = 0) : factor(factor), smallest(smallest) {}

    const QFontMetricsF& of(const QTextFragment& fragment)
    {
        const int index = fragment.charFormatIndex();
        auto found = known.find(index);
        if (found == known.end())
            found = known.insert(index, QFontMetricsF(smallerFont(fragment.charFormat().font(), factor, smallest)));
        return found.value();
    }

private:
    double factor;
    double smallest;
    QHash<int, QFontMetricsF> known;
};

// The places in a paragraph where a line may end, from its start: after each
// part between two such places. A line break in the paragraph ("<br>") ends
// a line, which the toolkit's finder of such places does not say.
QVector<int> lineBreaks(const QString& text)
{
    QVector<int> breaks;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    int lineEnd = text.indexOf(QChar(QChar::LineSeparator));
    for (int at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
        for (; lineEnd >= 0 && lineEnd < at; lineEnd = text.indexOf(QChar(QChar::LineSeparator), lineEnd + 1)) {
            if (lineEnd + 1 < at)
                breaks << lineEnd + 1;
        }
        breaks << at;
    }
    return breaks;
}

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
    const QVector<int> breaks = lineBreaks(text);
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

// A paragraph that holds a value, whether or not its table sets it on one
// line: a number (points, a place, a rank, an amount, a date, a time) with
// at most a short unit or currency behind it ("127,03", "3.00 EUR",
// "12 %"), or a blank to be filled in by hand ("_______").
bool holdsValue(const QTextBlock& block)
{
    const QString text = block.text();
    int at = 0;
    int end = text.size();
    const auto space = [](QChar c) { return c.isSpace() || c == QChar(0x200B); };
    while (at < end && space(text.at(at)))
        ++at;
    while (end > at && space(text.at(end - 1)))
        --end;
    if (at == end)
        return false;
    const auto blankLine = [](QChar c) {
        return c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char('-');
    };
    if (std::all_of(text.constBegin() + at, text.constBegin() + end, blankLine))
        return std::any_of(text.constBegin() + at, text.constBegin() + end,
                           [](QChar c) { return c == QLatin1Char('_'); })
               || end - at == 1;
    // A number: digits in groups apart by a point, comma or colon.
    if (text.at(at) == QLatin1Char('+') || text.at(at) == QLatin1Char('-'))
        ++at;
    if (at == end || !text.at(at).isDigit())
        return false;
    while (at < end && text.at(at).isDigit()) {
        ++at;
        if (at + 1 < end && (text.at(at) == QLatin1Char('.') || text.at(at) == QLatin1Char(',')
                             || text.at(at) == QLatin1Char(':'))
            && text.at(at + 1).isDigit())
            ++at;
    }
    // Then a unit or currency of a few signs, after a blank or not.
    if (at < end && space(text.at(at)))
        ++at;
    const int unit = end - at;
    return unit <= 4 && std::none_of(text.constBegin() + at, text.constBegin() + end,
                                     [&space](QChar c) { return c.isDigit() || space(c); });
}

// A paragraph set on one line: marked so, or a value.
bool oneLineParagraph(const QTextBlock& block)
{
    return block.blockFormat().nonBreakableLines() || holdsValue(block);
}

// A column of text: one with wrapping text of its own, or one without values
// of its own under a cell of wrapping text over several columns.
bool text(const ColumnNeed& column)
{
    return column.word > 0 || (column.spanned && column.value == 0);
}


// A zero-width space: a place where a line may end, which shows nothing.
const QChar breakOpportunity(0x200B);

// The metrics of the font of each character of the block.
QVector<const QFontMetricsF*> characterFonts(const QTextBlock& block, Metrics& metrics)
{
    const int size = block.text().size();
    QVector<const QFontMetricsF*> fonts(size, nullptr);
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QFontMetricsF* fm = &metrics.of(fragment);
        const int from = fragment.position() - block.position();
        for (int i = from; i < from + fragment.length() && i < size; ++i)
            fonts[i] = fm;
    }
    return fonts;
}

// The width of the text between two places as the layout sets it, in runs
// of one font (the letters alone come to more, as the font sets some pairs
// closer).
double widthInRuns(const QString& text, const QVector<const QFontMetricsF*>& fonts, int from, int to)
{
    double width = 0;
    for (int run = from; run < to;) {
        int end = run + 1;
        while (end < to && fonts.at(end) == fonts.at(run))
            ++end;
        if (const QFontMetricsF* fm = fonts.at(run))
            width += fm->horizontalAdvance(text.mid(run, end - run));
        run = end;
    }
    return width;
}

// Where a word wider than the room of its line may end a line: the parts of
// the paragraph between the places where a line may end that are wider than
// the room get such places inside, into as few pieces of about the same
// width as the room holds, a whole letter at the least. The blanks and
// hyphens of the text stay the places a line ends at first.
void breakInside(const QTextBlock& block, double room, Metrics& metrics)
{
    const QString text = block.text();
    const QVector<int> breaks = lineBreaks(text);
    const QVector<const QFontMetricsF*> fonts = characterFonts(block, metrics);
    QVector<int> inside;
    int partStart = 0;
    for (int partEnd : breaks) {
        int shown = partEnd;
        while (shown > partStart && text.at(shown - 1).isSpace())
            --shown;
        const QString part = text.mid(partStart, shown - partStart);
        const double partWidth = widthInRuns(text, fonts, partStart, shown);
        if (partWidth > room) {
            QVector<QPair<int, double>> letters;  // where each begins, and its width
            QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, part);
            for (int at = 0, next = graphemes.toNextBoundary(); next > 0;
                 at = next, next = graphemes.toNextBoundary()) {
                const QFontMetricsF* fm = fonts.at(partStart + at);
                letters.append({partStart + at, fm ? fm->horizontalAdvance(part.mid(at, next - at)) : 0});
            }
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

// The text from the first to the last position set smaller by the factor,
// no smaller than the smallest size allowed: every piece of it and every
// paragraph's own format, whose font gives an empty paragraph its height;
// its pictures by the factor too, where asked.
void setSmallerBetween(QTextDocument* document, int first, int last, double factor, double smallest, bool pictures)
{
    const auto smaller = [factor, smallest, pictures](QTextCharFormat format) {
        const QFont font = format.font();
        // A size given relative to the document's ("<small>") would be
        // worked out from the document's size again: it becomes the size.
        format.clearProperty(QTextFormat::FontSizeAdjustment);
        if (font.pointSizeF() > 0)
            format.setFontPointSize(smallerSize(font.pointSizeF(), factor, smallest));
        else if (font.pixelSize() > 0)
            format.setProperty(QTextFormat::FontPixelSize, std::max(1, int(font.pixelSize() * factor)));
        if (pictures && format.isImageFormat()) {
            QTextImageFormat image = format.toImageFormat();
            if (image.width() > 0)
                image.setWidth(image.width() * factor);
            if (image.height() > 0)
                image.setHeight(image.height() * factor);
            return QTextCharFormat(image);
        }
        return format;
    };
    QTextCursor cursor(document);
    for (QTextBlock block = document->findBlock(first); block.isValid() && block.position() <= last;
         block = block.next()) {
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

// The text of a table set smaller.
void setSmaller(QTextTable* table, double factor, double smallest)
{
    setSmallerBetween(table->document(), table->firstPosition(), table->lastPosition(), factor, smallest, false);
}

// The letters a line of a column of text holds at the least.
const int fewLetters = 10;

// The room a table shares among its columns, as the layout works it out.
struct Room
{
    double width = 0;    // what the columns share
    double between = 0;  // what lies between the text of two cells side by side besides their paddings
    QVector<QTextLength> constraints;
};

// The room of a table fitted here: one of at least two columns, of a width
// in percent, whose columns have widths in percent or none; false for any
// other.
bool roomOf(const QTextTable* table, double frameWidth, Room& room)
{
    const QTextTableFormat format = table->format();
    const int columns = table->columns();
    if (columns < 2 || table->rows() < 1 || format.width().type() != QTextLength::PercentageLength)
        return false;
    room.constraints = format.columnWidthConstraints();
    room.constraints.resize(columns);
    for (const QTextLength& length : qAsConst(room.constraints)) {
        if (length.type() == QTextLength::FixedLength)
            return false;
    }
    const double border = format.border();
    const double spacing = format.cellSpacing();
    const double contents = format.width().value(frameWidth) - 2 * (border + format.padding()) - format.leftMargin()
                            - format.rightMargin();
    room.width = contents - columns * 2 * border - (columns + 1) * spacing;
    room.between = 2 * border + spacing;
    return room.width > 0;
}

// What the columns of a table need at a size of its text, and what they
// must have at the least, each tier also holding the one before: the values
// on their lines (or a few letters of a text), the head's words whole, every
// word whole.
struct Needs
{
    QVector<ColumnNeed> need;
    QVector<SpanningNeed> spanning;
    QHash<int, double> paddings;  // by the cells' formats
    double largest = 0;  // the largest type of the table, in points
    QVector<double> values, heads, words;
};

double sum(const QVector<double>& widths)
{
    return std::accumulate(widths.begin(), widths.end(), 0.0);
}

// Measures the table's columns in the fonts the metrics give.
Needs measureNeeds(const QTextTable* table, const Room& room, Metrics& metrics)
{
    const QTextTableFormat format = table->format();
    const int columns = table->columns();
    const int rows = table->rows();
    Needs needs;
    QVector<ColumnNeed>& need = needs.need;
    need.resize(columns);
    double percent = 0;
    int variable = 0;
    for (const QTextLength& length : room.constraints) {
        if (length.type() == QTextLength::PercentageLength)
            percent += length.rawValue();
        else
            ++variable;
    }
    const double variableShare = variable > 0 ? std::max(0.0, 100 - percent) / 100 / variable : 0;
    for (int c = 0; c < columns; ++c) {
        const QTextLength& length = room.constraints.at(c);
        need[c].share = length.type() == QTextLength::PercentageLength ? length.rawValue() / 100 : variableShare;
    }
    const double tablePadding = format.cellPadding();
    const int headRows = TableColumns::headRows(table);
    const QTextDocument* document = table->document();
    const QVector<int> starts = TableGrid::cellStarts(table);
    int index = -1;  // of the cell in reading order
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (!TableGrid::begins(table, cell, r, c))
                continue;
            ++index;
            auto known = needs.paddings.constFind(cell.tableCellFormatIndex());
            if (known == needs.paddings.constEnd()) {
                const QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
                known = needs.paddings.insert(
                    cell.tableCellFormatIndex(),
                    cellPadding(cellFormat, QTextFormat::TableCellLeftPadding, tablePadding)
                        + cellPadding(cellFormat, QTextFormat::TableCellRightPadding, tablePadding));
            }
            const double padding = known.value();
            ColumnNeed cellNeed;
            cellNeed.least = padding;
            TableGrid::forEachParagraph(document, cell, starts, index, [&](const QTextBlock& block) {
                if (!block.isValid())
                    return true;  // a frame in the cell: the layout's own way
                for (QTextBlock::iterator piece = block.begin(); !piece.atEnd(); ++piece) {
                    const QFont font = piece.fragment().charFormat().font();
                    if (font.pointSizeF() > 0)
                        needs.largest = std::max(needs.largest, font.pointSizeF());
                }
                const bool oneLine = oneLineParagraph(block);
                double lineWidth = 0;
                double widestWord = 0;
                measure(block, oneLine, metrics, lineWidth, widestWord);
                const QTextBlock::iterator first = block.begin();
                const QFontMetricsF* font = first.atEnd() ? nullptr : &metrics.of(first.fragment());
                // A value or a head keeps a blank's width from the value or
                // head beside it: what the paddings and the border between
                // them do not keep, it keeps in its own cell.
                const double apart =
                    font ? std::max(0.0, font->horizontalAdvance(QLatin1Char(' ')) - padding - room.between) : 0;
                if (oneLine) {
                    cellNeed.value = std::max(cellNeed.value, lineWidth + padding + apart);
                } else if (r < headRows) {
                    cellNeed.head = std::max(cellNeed.head, widestWord + padding + apart);
                } else if (widestWord > 0) {
                    // A paragraph of blanks alone is no text.
                    cellNeed.word = std::max(cellNeed.word, widestWord + padding);
                    // A column of text keeps some letters of a line, or its
                    // widest word where that is shorter.
                    if (font) {
                        const double letters = std::min(widestWord, fewLetters * font->averageCharWidth());
                        cellNeed.least = std::max(cellNeed.least, letters + padding);
                    }
                }
                return true;
            });
            if (cell.columnSpan() > 1) {
                const int span = std::min(cell.columnSpan(), columns - c);
                if (cellNeed.value > 0 || cellNeed.head > 0 || cellNeed.word > 0)
                    needs.spanning.append({c, span, cellNeed.value, cellNeed.head, cellNeed.word, cellNeed.least});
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

    // The tiers. A cell over several columns shares what they lack of it
    // among them; the spacing and borders between them are its own.
    QVector<double>& values = needs.values;
    QVector<double>& heads = needs.heads;
    QVector<double>& words = needs.words;
    values.resize(columns);
    heads.resize(columns);
    words.resize(columns);
    for (int c = 0; c < columns; ++c)
        values[c] = std::max(holding(need.at(c).value), need.at(c).least);
    enum Tier { Values, Heads, Words };
    const auto spread = [&](QVector<double>& lower, Tier tier) {
        for (const SpanningNeed& cell : qAsConst(needs.spanning)) {
            double wanted = std::max(holding(cell.value), cell.least);
            if (tier >= Heads)
                wanted = std::max(wanted, holding(cell.head));
            if (tier == Words)
                wanted = std::max(wanted, holding(cell.word));
            double has = (cell.span - 1) * room.between;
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
    return needs;
}

// The page is short of room when the columns' shares, each no less than
// every word whole, come to more than it holds.
bool shortOfRoom(const Needs& needs, const Room& room)
{
    double atShares = 0;
    for (int c = 0; c < needs.need.size(); ++c)
        atShares += std::max(needs.need.at(c).share * room.width, needs.words.at(c));
    return atShares > room.width;
}

// How far the table's text is set smaller: not at all where every word is
// whole at its size; else as little as makes every word whole, and where
// not even the smallest type allowed does, that type, so that a word is
// broken only where no width holds it in it.
double smallerBy(const QTextTable* table, const Room& room, const Needs& needs, double smallest)
{
    if (sum(needs.words) <= room.width || needs.largest <= smallest)
        return 1;
    const double least = smallest / needs.largest;
    const auto wordsHeld = [&](double factor) {
        Metrics metrics(factor, smallest);
        return sum(measureNeeds(table, room, metrics).words) <= room.width;
    };
    if (!wordsHeld(least))
        return least;
    // The largest factor that holds them, to a hundredth of the type.
    double held = least;
    double tooLarge = 1;
    while (tooLarge - held > 0.01) {
        const double middle = (held + tooLarge) / 2;
        (wordsHeld(middle) ? held : tooLarge) = middle;
    }
    return held;
}

// The widths in which the columns of the needs share the width: every
// word whole where the width holds them all; else every head's words whole
// (where the type holds them) and, of what is left, the same to each column
// of text that lacks its widest word, but no more than it lacks: those that
// lack little get their widest word, the others the same part of the rest.
// Then a column of values wants no more than it needs; a column of text
// wants its share, and every word whole. Each column gets what it must have
// and the same part of what it wants beyond that.
QVector<double> widthsHolding(const Needs& needs, double width)
{
    const QVector<ColumnNeed>& need = needs.need;
    const int columns = need.size();
    QVector<double> lower = needs.values;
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
    asMuchAsHeld(needs.heads, false);
    asMuchAsHeld(needs.words, true);
    QVector<double> target(columns);
    for (int c = 0; c < columns; ++c)
        target[c] = text(need.at(c)) ? std::max(need.at(c).share * width, needs.words.at(c)) : lower.at(c);
    const double must = sum(lower);
    const double beyond = sum(target) - must;
    QVector<double> widths(columns);
    for (int c = 0; c < columns; ++c) {
        widths[c] = beyond > 0 ? lower.at(c) + (width - must) * (target.at(c) - lower.at(c)) / beyond
                               : must > 0 ? lower.at(c) * width / must : width / columns;
    }
    return widths;
}

// The lines a paragraph takes on lines of that room, in the fonts the
// metrics give: broken where a line may end, a part wider than a line over
// as many lines as it fills.
int linesOf(const QTextBlock& block, double room, Metrics& metrics)
{
    const QString text = block.text();
    if (text.isEmpty() || room <= 0)
        return 1;
    const QVector<const QFontMetricsF*> fonts = characterFonts(block, metrics);
    const auto widthOf = [&](int from, int to) { return widthInRuns(text, fonts, from, to); };
    int lines = 1;
    double line = 0;
    int partStart = 0;
    for (int partEnd : lineBreaks(text)) {
        int shown = partEnd;
        while (shown > partStart && text.at(shown - 1).isSpace())
            --shown;
        const double part = widthOf(partStart, shown);
        if (line > 0 && line + part > room) {
            ++lines;
            line = 0;
        }
        if (part > room) {
            const int filled = int(std::ceil(part / room));
            lines += filled - 1;
            line = part - (filled - 1) * room;
        } else {
            line += part;
        }
        line += widthOf(shown, partEnd);
        if (partEnd < text.size() && text.at(partEnd - 1) == QChar(QChar::LineSeparator)) {
            ++lines;
            line = 0;
        }
        partStart = partEnd;
    }
    return lines;
}

// Visits the cells of the table in reading order, each with its row, its
// place in reading order and the room of its lines in columns of those
// widths: the columns it spans less its padding.
template<typename Visit>
void forEachCellRoom(const QTextTable* table, const Room& room, const Needs& needs, const QVector<double>& widths,
                     Visit visit)
{
    const int columns = table->columns();
    int index = -1;
    for (int r = 0; r < table->rows(); ++r) {
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (!TableGrid::begins(table, cell, r, c))
                continue;
            ++index;
            const int span = std::min(cell.columnSpan(), columns - c);
            double lineRoom = (span - 1) * room.between - needs.paddings.value(cell.tableCellFormatIndex());
            for (int s = c; s < c + span; ++s)
                lineRoom += widths.at(s);
            visit(r, cell, index, lineRoom);
        }
    }
}

// The lines the table's rows take in columns of those widths, in the fonts
// the metrics give: of each row, those of its cell of the most lines (a
// cell over several rows counts in its first).
int rowLines(const QTextTable* table, const Room& room, const Needs& needs, const QVector<double>& widths,
             Metrics& metrics)
{
    const QVector<int> starts = TableGrid::cellStarts(table);
    QVector<int> most(table->rows(), 1);
    forEachCellRoom(table, room, needs, widths, [&](int r, const QTextTableCell& cell, int index, double lineRoom) {
        int cellLines = 0;
        TableGrid::forEachParagraph(table->document(), cell, starts, index, [&](const QTextBlock& block) {
            if (!block.isValid())
                return true;
            const QTextBlockFormat format = block.blockFormat();
            const double margins = format.leftMargin() + format.rightMargin() + format.textIndent();
            cellLines += oneLineParagraph(block) ? 1 : linesOf(block, lineRoom - margins, metrics);
            return true;
        });
        most[r] = std::max(most.at(r), cellLines);
    });
    return std::accumulate(most.cbegin(), most.cend(), 0);
}

// The property of a table's format that marks a table whose rows keep on a
// narrower page the lines they take at the reference width.
const int rowLinesKept = QTextFormat::UserProperty + 1;

// How far the text of a table that keeps its rows' lines is set smaller on
// a page narrower than the reference: not at all where its rows take no
// more lines there than at the reference width, in the type the fitting
// gives the table there; else as little as makes them take no more, and
// where not even the smallest type allowed does, that type.
double linesKeptBy(const QTextTable* table, const Room& room, const Needs& needs, double referenceWidth,
                   double smallest)
{
    Room reference;
    if (!roomOf(table, referenceWidth, reference) || needs.largest <= smallest)
        return 1;
    // What the columns need does not depend on the width they share: in
    // the type as written, it is what the table was measured to need.
    const auto linesAt = [&](const Room& on, double factor) {
        Metrics metrics(factor, smallest);
        const Needs at = factor < 1 ? measureNeeds(table, on, metrics) : needs;
        return rowLines(table, on, at, widthsHolding(at, on.width), metrics);
    };
    const double referenceFactor = smallerBy(table, reference, needs, smallest);
    const int most = linesAt(reference, referenceFactor);
    if (linesAt(room, 1) <= most)
        return 1;
    const double least = smallest / needs.largest;
    if (linesAt(room, least) > most)
        return least;
    // The largest factor that keeps them, to a hundredth of the type.
    double kept = least;
    double tooLarge = 1;
    while (tooLarge - kept > 0.01) {
        const double middle = (kept + tooLarge) / 2;
        (linesAt(room, middle) <= most ? kept : tooLarge) = middle;
    }
    return kept;
}

// Fits one table in a frame of that content width; its text may be set
// smaller down to the smallest type allowed (in the document's points). A
// table that keeps its rows' lines is fitted whatever its room, and on a
// frame narrower than the reference width set smaller so that they do.
// False when not even that type holds the values and the heads' words
// whole and a few letters of each text column a line.
bool fit(QTextTable* table, double frameWidth, double smallest, double referenceWidth)
{
    Room room;
    if (!roomOf(table, frameWidth, room))
        return true;
    Metrics metrics;
    Needs needs = measureNeeds(table, room, metrics);
    const bool keepsLines = table->format().boolProperty(rowLinesKept);
    if (!keepsLines && !shortOfRoom(needs, room))
        return true;  // the layout's own way holds it
    double factor = smallerBy(table, room, needs, smallest);
    if (keepsLines && referenceWidth > frameWidth)
        factor = std::min(factor, linesKeptBy(table, room, needs, referenceWidth, smallest));
    if (factor < 1) {
        setSmaller(table, factor, smallest);
        metrics = Metrics();
        needs = measureNeeds(table, room, metrics);
    }
    const double width = room.width;
    const bool readable = sum(needs.heads) <= width;
    if (sum(needs.values) >= width)
        return readable;  // nothing holds

    const int columns = table->columns();
    const QVector<double> widths = widthsHolding(needs, width);
    QVector<QTextLength> constraints = room.constraints;
    for (int c = 0; c < columns; ++c)
        constraints[c] = QTextLength(QTextLength::PercentageLength, 100 * widths.at(c) / width);
    QTextTableFormat format = table->format();
    format.setColumnWidthConstraints(constraints);
    table->setFormat(format);

    // The words no width holds may end a line inside, where a line ends:
    // else the layout would let every word of the table end a line anywhere.
    if (sum(needs.words) <= width)
        return readable;
    QVector<QPair<QTextBlock, double>> tooNarrow;  // and the room of their lines
    const QVector<int> starts = TableGrid::cellStarts(table);
    forEachCellRoom(table, room, needs, widths, [&](int, const QTextTableCell& cell, int index, double lineRoom) {
        // Less a unit: the layout rounds the columns' widths.
        lineRoom -= 1;
        TableGrid::forEachParagraph(table->document(), cell, starts, index, [&](const QTextBlock& block) {
            if (!block.isValid() || oneLineParagraph(block))
                return true;
            double lineWidth = 0;
            double widestWord = 0;
            measure(block, false, metrics, lineWidth, widestWord);
            const QTextBlockFormat blockFormat = block.blockFormat();
            const double margins = blockFormat.leftMargin() + blockFormat.rightMargin() + blockFormat.textIndent();
            if (widestWord > lineRoom)
                tooNarrow.append({block, lineRoom - margins});
            return true;
        });
    });
    for (const auto& block : qAsConst(tooNarrow))
        breakInside(block.first, block.second, metrics);
    return readable;
}

// Whether the table can be set readably in a frame of that content width:
// the layout's own way holds it, or the values and the heads' words whole
// and a few letters of each text column a line, at the smallest type
// allowed at the least.
bool readable(const QTextTable* table, double frameWidth, double smallest)
{
    Room room;
    if (!roomOf(table, frameWidth, room))
        return true;
    Metrics metrics;
    const Needs needs = measureNeeds(table, room, metrics);
    if (sum(needs.heads) <= room.width)
        return true;
    if (needs.largest <= smallest)
        return false;
    Metrics smallestType(smallest / needs.largest, smallest);
    return sum(measureNeeds(table, room, smallestType).heads) <= room.width;
}

// The content width of the document's root frame on a page of that width.
double contentWidth(const QTextDocument* document, double pageWidth)
{
    const QTextFrameFormat format = document->rootFrame()->frameFormat();
    return pageWidth - 2 * (format.border() + format.padding()) - format.leftMargin() - format.rightMargin();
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
            if (!TableGrid::begins(table, cell, rows, c))
                continue;
            const int last = TableGrid::lastPosition(table, rows, c);
            for (QTextBlock block = document->findBlock(cell.firstPosition());
                 block.isValid() && block.position() <= last; block = block.next()) {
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

void keepRowLines(QTextDocument* document)
{
    QTextCursor edit(document);
    edit.beginEditBlock();
    for (QTextFrame* frame : document->rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            QTextTableFormat format = table->format();
            format.setProperty(rowLinesKept, true);
            table->setFormat(format);
        }
    }
    edit.endEditBlock();
}

bool fitToPage(QTextDocument* document, double pageWidth, double smallestPoints, double referenceWidth)
{
    if (pageWidth <= 0)
        return true;
    const double contents = contentWidth(document, pageWidth);
    const double reference = referenceWidth > 0 ? contentWidth(document, referenceWidth) : 0;
    bool allReadable = true;
    // One edit: the layout, when there is one, runs once for all tables.
    QTextCursor edit(document);
    edit.beginEditBlock();
    for (QTextFrame* frame : document->rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame))
            allReadable = fit(table, contents, smallestPoints, reference) && allReadable;
    }
    edit.endEditBlock();
    return allReadable;
}

bool setTypeSmaller(QTextDocument* document, double factor, double smallestPoints)
{
    bool smaller = false;
    for (QTextBlock block = document->begin(); block.isValid() && !smaller; block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd() && !smaller; ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            smaller = format.isImageFormat() || format.font().pointSizeF() > smallestPoints
                      || format.font().pixelSize() > 1;
        }
    }
    if (!smaller || factor >= 1)
        return false;
    QTextCursor edit(document);
    edit.beginEditBlock();
    setSmallerBetween(document, 0, document->characterCount(), factor, smallestPoints, true);
    edit.endEditBlock();
    return true;
}

bool readableOnPage(const QTextDocument* document, double pageWidth, double smallestPoints)
{
    if (pageWidth <= 0)
        return false;
    const double contents = contentWidth(document, pageWidth);
    for (QTextFrame* frame : document->rootFrame()->childFrames()) {
        const auto* table = qobject_cast<const QTextTable*>(frame);
        if (table && !readable(table, contents, smallestPoints))
            return false;
    }
    return true;
}

} // namespace TableColumns
