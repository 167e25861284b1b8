/*
 * Writes a rich-text document as RTF, sending control words and text to the open file as the base
 * class's walk reports blocks, fragments, tables and cells. begin() emits the preamble and runs
 * the footer and header documents through the same handlers before any body text, so these must
 * also work outside the body. The handlers share state: depth tells outer tables from nested ones,
 * cellStarted marks a cell whose first block is pending, grid holds one position per open table
 * and tableWidth caches the current table's width. Write errors only set writeFailed, which end()
 * turns into the result.
 */
#include "jorvrtfwriter.h"

#include <QBuffer>
#include <QDebug>
#include <QImage>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <algorithm>

namespace {

// Drops trailing zeros, so 11900.0 is written as 11900; the format keeps six significant digits.
QString number(double value)
{
    return QString::number(value, 'g');
}

// A format without an explicit weight is not bold, and 63 is the lowest weight that counts.
bool isBold(const QTextCharFormat& format)
{
    return format.hasProperty(QTextFormat::FontWeight) && format.intProperty(QTextFormat::FontWeight) > 62;
}

// Item n (from 0) of a lettered list: a … z, then aa, ab, … as spreadsheet
// columns are named.
QString listLetters(int n, char first)
{
    // Bijective base 26: there is no zero digit, hence the n - 1 in both steps. Item 27 becomes
    // 28, giving 27 % 26 = 1, "b", then 27 / 26 = 1, "a", so "ab".
    QString letters;
    for (++n; n > 0; n = (n - 1) / 26)
        letters.prepend(QLatin1Char(char(first + (n - 1) % 26)));
    return letters;
}

// The alignment control word of a paragraph.
QByteArray alignmentWord(Qt::Alignment align, bool noneIsLeft)
{
    if (align & Qt::AlignRight)
        return "\\qr ";
    if (align & Qt::AlignLeft)
        return "\\ql ";
    if (!align && noneIsLeft)
        return "\\ql ";
    // Centred and justified text both end here, as does an alignment with no flag when noneIsLeft
    // is false.
    return "\\qc ";
}

// The percentages of a table's column constraints added up (each truncated
// into the integer total) and the number of the other constraints.
void constraintShares(const QVector<QTextLength>& constraints, int& sumPercent, int& others)
{
    sumPercent = 0;
    others = 0;
    // Fixed and variable columns both count as others. Truncation happens at each step: three
    // columns of 33.3 add up to 33, 66 and 99.
    for (const QTextLength& length : constraints) {
        if (length.type() == QTextLength::PercentageLength)
            sumPercent = int(sumPercent + length.rawValue());
        else
            ++others;
    }
}

} // namespace

JorvRtfWriter::JorvRtfWriter() = default;

bool JorvRtfWriter::write(const QString& name, QTextDocument* body, QTextDocument* header, const QString& footerText)
{
    // The header is copied by way of HTML into a member, and a null header clears what an earlier
    // call left there. Both headerDocument and footerHtml must be set before the base class's
    // write(), because begin() reads them.
    if (header)
        headerDocument.setHtml(header->toHtml());
    else
        headerDocument.clear();
    footerHtml = QStringLiteral("<p align=\"center\">");
    if (footerText.isEmpty())
        footerHtml += QStringLiteral("erstellt mit Velto-Qt");
    else
        footerHtml += QString(footerText).replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return JorvDocWriter::write(name, body);
}

void JorvRtfWriter::put(const QByteArray& bytes)
{
    // A short write counts as a failure. The flag is never cleared here, so a later successful
    // write cannot hide an earlier error.
    if (file.write(bytes) != bytes.size())
        writeFailed = true;
}

bool JorvRtfWriter::begin()
{
    // State from an earlier run is reset, so one object can write several files in turn.
    writeFailed = false;
    file.setFileName(fileName);
    depth = 0;
    tableWidth = -1;
    grid.clear();
    cellStarted = false;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;

    // The empty first entry of the colour table is the default colour, which makes black number 1,
    // the number the cell borders in rowDefinition() refer to.
    put(QByteArray("{\\rtf1\\ansi\\deff0 {\\fonttbl {\\f0 Arial;}}\n"
                   "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}\n"
                   "{\\info{\\author Velto-Qt}}\n"));

    const QSizeF paper = paperSize(document->pageSize(), QPageSize::Point);
    const QSizeF text = scaledPage(document->pageSize(), QPageSize::Point);
    // Must be set before the footer and header are walked: frameWidth() falls back to it for
    // anything not inside a narrower frame.
    textWidth = int(text.width() * 20);
    const double h = (paper.width() - text.width()) / 2;
    const double v = (paper.height() - text.height()) / 2;
    // The top margin is never larger than the side margin, and the bottom takes up the difference
    // so that the text height stays the same. With h = 50 and v = 70 points the top gets 50 and
    // the bottom 90, together still 2 * 70.
    put(QStringLiteral("\\paperw%1\\paperh%2\\margl%3\\margr%3\\margt%4\\margb%5\\pgnstarts1\\pgndec\n")
            .arg(number(paper.width() * 20), number(paper.height() * 20), number(h * 20),
                 number(std::min(h, v) * 20), number((v > h ? 2 * v - h : v) * 20)));

    // Three cells ending at 10, 90 and 100 percent of the text width: 900, 8100 and 9000 for a
    // width of 9000. Preferred widths are in fiftieths of a percent, so 500 is 10 percent and 4000
    // is 80. The second cell stays open for the footer text.
    put(QStringLiteral("{\\footer\n{\n\\trowd\\trkeep\\trgaph50\\trautofit1\n"
                       "\\clftsWidth2\\clwWidth500\\cellx%1\n"
                       "\\clvertalc\\clftsWidth2\\clwWidth4000\\cellx%2\n"
                       "\\clftsWidth0\\cellx%3\n{\n\\intbl\\ql\\fs16\\chdate\\cell\n\\intbl")
            .arg(textWidth / 10)
            .arg(textWidth * 9 / 10)
            .arg(textWidth));
    QTextDocument footer;
    footer.setHtml(footerHtml);
    walkFrame(footer.rootFrame());
    put(QByteArray("\\cell\n\\intbl\\qr\\fs16 \\chpgn  / {\\field {\\*\\fldinst NUMPAGES \\\\*MERGEFORMAT}}\\cell\n"
                   "}\n\\row }\n\\pard\\par}\n"));

    if (!headerDocument.isEmpty()) {
        put(QByteArray("{\\header "));
        walkFrame(headerDocument.rootFrame());
        put(QByteArray("\\pard\\par}\n"));
    }
    // \fs counts half points, so a 12 point default font gives \fs24.
    put(QStringLiteral("\\fs%1 \n").arg(document->defaultFont().pointSize() * 2));
    return true;
}

bool JorvRtfWriter::end()
{
    put(QByteArray("}"));
    // Flushing pushes buffered bytes out while a failure can still be noted; the error check after
    // close() covers the closing itself.
    if (!file.flush())
        writeFailed = true;
    file.close();
    if (file.error() != QFileDevice::NoError)
        writeFailed = true;
    if (writeFailed)
        qWarning() << "JorvRtfWriter: writing" << fileName << "failed:" << file.errorString();
    return !writeFailed;
}

void JorvRtfWriter::pageBreak()
{
    put(QByteArray("\\n\\pard\\page\\par\\n"));
}

void JorvRtfWriter::blockBegin(const QTextBlock& block)
{
    // A list item returns early with its own \pard, so it gets a marker even as the first block of
    // a cell, and its block alignment is not written.
    if (QTextList* list = block.textList()) {
        const QTextListFormat format = list->format();
        const int n = list->itemNumber(block);
        // The negative first-line indent hangs the marker to the left of the text: indent 1 gives
        // \li650, with the marker starting at 350.
        QString text = QStringLiteral("\\pard\\fi-300\\li%1").arg(format.indent() * 400 + 250) + format.numberPrefix();
        QString suffix = format.numberSuffix();
        switch (format.style()) {
        case QTextListFormat::ListDisc:
        case QTextListFormat::ListCircle:
        case QTextListFormat::ListSquare:
            text += QStringLiteral("\\bullet");
            break;
        case QTextListFormat::ListLowerAlpha:
            if (suffix.isEmpty())
                suffix = QStringLiteral(")");
            text += QLatin1Char(' ') + listLetters(n, 'a');
            break;
        case QTextListFormat::ListUpperAlpha:
            text += QLatin1Char(' ') + listLetters(n, 'A');
            break;
        case QTextListFormat::ListDecimal:
        case QTextListFormat::ListLowerRoman:
        case QTextListFormat::ListUpperRoman:
            // The space ends the \li number when there is no prefix; without it item 3 at indent 1
            // would read \li6503. Roman styles are numbered in digits as well.
            text += QStringLiteral(" %1").arg(n + 1);
            if (suffix.isEmpty())
                suffix = QStringLiteral(".");
            break;
        default:
            break;
        }
        put(text + suffix + QStringLiteral("\\tab "));
        return;
    }
    // cellBegin() has already written \intbl, the nesting level and the alignment for this block,
    // and a \pard here would reset them.
    if (insideTable() && cellStarted)
        return;
    put(QByteArray(insideTable() ? "\\n\\line\\pard " : "\\n\\pard "));
    put(alignmentWord(block.blockFormat().alignment(), true));
}

void JorvRtfWriter::blockEnd(const QTextBlock&)
{
    // The first block of a cell gets no \par, because the cell end closes its paragraph. Clearing
    // the flag makes later blocks of the same cell start and end paragraphs of their own.
    if (!(insideTable() && cellStarted))
        put(QByteArray("\\par\n"));
    cellStarted = false;
}

void JorvRtfWriter::fragment(const QTextFragment& current, bool last)
{
    const QTextCharFormat format = current.charFormat();
    const int pointSize = format.font().pointSize();
    const int defaultSize = document->defaultFont().pointSize();
    const bool sizeChanged = pointSize != defaultSize;

    QByteArray out;
    // Formats are switched on here and off in reverse order at the end, without a group, so each
    // one set must have its counterpart below.
    if (format.fontUnderline())
        out += "\\ul ";
    if (format.fontStrikeOut())
        out += "\\strike ";
    if (format.fontItalic())
        out += "\\i ";
    if (isBold(format))
        out += "\\b ";
    if (sizeChanged)
        out += "\\fs" + QByteArray::number(pointSize * 2) + ' ';

    QString text = current.text();
    // A line break at the very end of the paragraph would add an empty line before the paragraph
    // end.
    if (last && text.endsWith(lineSeparator)) {
        text.chop(lineSeparator.size());
        qDebug() << "NL at end removed" << text;
    }
    // Backslashes must be escaped first, or those added for braces and \line would be doubled:
    // "a{b" has to become "a\{b", not "a\\{b".
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('{'), QLatin1String("\\{"));
    text.replace(QLatin1Char('}'), QLatin1String("\\}"));
    text.replace(lineSeparator, QLatin1String("\\line "));
    text.replace(noBreakSpace, QLatin1String(" "));
    // Added after the escaping so that these braces remain RTF groups. Start and end adjoin, so
    // the bookmark marks a point behind the text.
    for (const QString& name : format.anchorNames())
        text += QStringLiteral("{\\*\\bkmkstart %1}{\\*\\bkmkend %1}").arg(name);

    QString href = anchorHref(format);
    if (!href.isEmpty()) {
        out += "\n{\\field{\\*\\fldinst HYPERLINK ";
        // A link within the document becomes the field switch \l with the bare bookmark name:
        // "#top" is written as HYPERLINK \\l "top", the backslash being doubled inside RTF text.
        if (href.startsWith(QLatin1Char('#'))) {
            out += "\\\\l \"";
            href.remove(0, 1);
        } else {
            out += "\"";
        }
        // Ends the field instruction and opens the result group, which holds the visible text
        // until the "}} " below closes both result and field.
        out += href.toLatin1() + "\"}{\\fldrslt ";
    }
    for (const QChar c : qAsConst(text)) {
        if (c.unicode() < 128)
            out += char(c.unicode());
        else
            out += "\\u" + QByteArray::number(qint16(c.unicode())) + '?';
    }
    if (!href.isEmpty())
        out += "}} ";

    if (sizeChanged)
        out += "\\fs" + QByteArray::number(defaultSize * 2) + ' ';
    if (isBold(format))
        out += "\\b0 ";
    if (format.fontItalic())
        out += "\\i0 ";
    if (format.fontStrikeOut())
        out += "\\strike0 ";
    if (format.fontUnderline())
        out += "\\ul0 ";
    put(out);
}

void JorvRtfWriter::image(const QTextImageFormat& format)
{
    // The name is tried as a file or resource first, then as base64 data, with or without a data
    // URL prefix. A picture that cannot be read either way is left out.
    QImage picture(format.name());
    if (picture.isNull()) {
        const QString name = format.name();
        const int at = name.indexOf(QLatin1String("base64,"));
        const QString data = at > 0 ? name.mid(at + 7) : name;
        picture.loadFromData(QByteArray::fromBase64(data.toLatin1()));
        if (picture.isNull())
            return;
    }
    int h = int(format.height());
    int w = int(format.width());
    // If either dimension is missing, both come from the picture. The factor 100/72 is undone on
    // output, making one pixel one point: 144 pixels give 200, then 200 * 20 * 72 / 100 = 2880
    // twips.
    if (w < 1 || h < 1) {
        w = picture.width() * 100 / 72;
        h = picture.height() * 100 / 72;
    }
    // Limits the picture to the text width. For 9000 twips o is 12500, so w becomes at most 625,
    // and 625 * 20 * 72 / 100 is 9000 again. The height must be scaled before w is overwritten.
    const int o = textWidth * 100 / 72;
    if (w * 20 > o) {
        const int narrower = o / 20;
        h = h * narrower / w;
        w = narrower;
    }

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");

    QByteArray out = "{\\*\\shppict{\\pict\\picwgoal" + QByteArray::number(w * 20 * 72 / 100) + "\\pichgoal"
                     + QByteArray::number(h * 20 * 72 / 100) + "\\pngblip ";
    const QByteArray hex = png.toHex();
    // Room for one line feed per 128 digits, one more for a partial last line and three bytes for
    // the closing "}}\n".
    out.reserve(out.size() + hex.size() + hex.size() / 128 + 4);
    for (int i = 0; i < hex.size(); i += 128) {
        out += '\n';
        out += hex.mid(i, 128);
    }
    out += "}}\n";
    put(out);
}

// ---- tables ----------------------------------------------------------------

void JorvRtfWriter::tableBegin(QTextTable* table)
{
    // This group is closed by tableEnd(). The outermost table has depth 1, on which the row and
    // cell handlers base their choice of control words.
    put(QByteArray("\n{"));
    ++depth;
    tableWidth = frameWidth(table);
    grid.append(GridPosition());
}

void JorvRtfWriter::tableEnd()
{
    --depth;
    // The cached width belonged to the table just closed; -1 makes rowDefinition() work out the
    // enclosing table's width again.
    tableWidth = -1;
    if (!grid.isEmpty())
        grid.removeLast();
    // After a nested table the text is still in a cell of the outer one, so \intbl and the outer
    // level are restored; after the outermost, table mode ends.
    if (depth == 0)
        put(QStringLiteral("}\n\\pard\\itap%1").arg(depth));
    else
        put(QStringLiteral("}\n\\intbl\\itap%1").arg(depth));
}

void JorvRtfWriter::rowBegin(QTextTable* table, int row)
{
    if (!grid.isEmpty())
        grid.last() = GridPosition{row, 0};
    // An outermost row is defined ahead of its cells. RTF wants the definition of a nested row
    // after them, so rowEnd() writes that one.
    if (depth == 1)
        put(rowDefinition(table, row) + QStringLiteral("{\n"));
}

void JorvRtfWriter::rowEnd(QTextTable* table, int row)
{
    if (depth == 1)
        put(QByteArray("}\\row "));
    else
        put(QStringLiteral(" {\\*\\nesttableprops ") + rowDefinition(table, row) + QStringLiteral("\\nestrow}"));
}

void JorvRtfWriter::cellBegin(const QTextTableCell& cell, bool)
{
    if (!grid.isEmpty())
        grid.last().column = cell.column() + 1;
    Qt::Alignment align = Qt::AlignLeft;
    const QTextFrame::iterator first = cell.begin();
    // The first block decides the alignment of the cell's opening paragraph. A cell that begins
    // with a nested table has no block there and stays left-aligned.
    if (!first.atEnd() && first.currentBlock().isValid() && first.currentBlock().blockFormat().alignment())
        align = first.currentBlock().blockFormat().alignment();
    put(QStringLiteral("\\intbl\\itap%1").arg(depth));
    put(alignmentWord(align, false));
    cellStarted = true;
}

void JorvRtfWriter::cellEnd(bool)
{
    // The \nonesttables group gives readers without nested tables a paragraph break in place of
    // the cell end.
    if (depth == 1)
        put(QByteArray("\\cell\n"));
    else
        put(QByteArray("{\\nestcell{\\nonesttables\\par}\\pard} \n"));
}

void JorvRtfWriter::coveredCell(const QTextTableCell& cell, bool)
{
    if (grid.isEmpty())
        return;
    GridPosition& at = grid.last();
    // The column advances even when nothing is written, so later positions in the row stay right.
    // A cell at row 0, column 1 spanning two rows and two columns writes one cell end in row 1, at
    // column 1, matching the single definition rowDefinition() makes for it.
    const int column = at.column++;
    // Below its first row a cell spanning rows ends once per row, at its
    // first column; the positions it covers to the right stay silent.
    if (at.row > cell.row() && column == cell.column())
        put(QByteArray(depth == 1 ? "\\cell" : "\\nestcell"));
}

QString JorvRtfWriter::rowDefinition(QTextTable* table, int row)
{
    if (tableWidth == -1)
        tableWidth = frameWidth(table);
    const QTextTableFormat format = table->format();

    QString text = QStringLiteral("\n\\trowd\\trkeep\\trgaph50\\trautofit1\n");
    text += QStringLiteral("\\trpaddfb3\\trpaddb%1 \\trpaddft3\\trpaddt%1 \\trpaddfl3\\trpaddl%1 \\trpaddfr3\\trpaddr%1\n")
                .arg(int(format.cellPadding() * 20));
    QString borders;
    if (format.border() > 0) {
        borders = QStringLiteral("\\clbrdrt\\brdrs\\brdrw%1\\brdrcf1 \\clbrdrl\\brdrs\\brdrw%1\\brdrcf1 "
                                 "\\clbrdrb\\brdrs\\brdrw%1\\brdrcf1 \\clbrdrr\\brdrs\\brdrw%1\\brdrcf1\n")
                      .arg(int(20 * format.border()));
    }
    // The preferred table width is given in the first row only. Percentages are in fiftieths, so
    // 80 percent becomes 4000.
    if (row == 0) {
        const QTextLength width = format.width();
        if (width.type() == QTextLength::FixedLength)
            text += QStringLiteral("\\trftsWidth3\\trwWidth%1\n").arg(int(width.rawValue()));
        else if (width.type() == QTextLength::PercentageLength)
            text += QStringLiteral("\\trftsWidth2\\trwWidth%1\n").arg(int(50 * width.rawValue()));
    }
    if (row < format.headerRowCount())
        text += QStringLiteral("\\trhdr\\trkeepfollow");

    const QVector<QTextLength> constraints = format.columnWidthConstraints();
    const int columns = table->columns();
    int sumPercent = 0;
    int others = 0;
    constraintShares(constraints, sumPercent, others);
    // What the percentages leave is split evenly among the other columns: with 40 percent taken,
    // two others and a width of 9000, each gets 60 * 9000 / 100 / 2 = 2700.
    int share = others > 0 ? (100 - sumPercent) * tableWidth / 100 / others : 0;
    // Without any constraint the columns share the width evenly; a zero
    // width would make word processors set one character per line.
    if (constraints.isEmpty() && columns > 0)
        share = tableWidth / columns;

    int edge = 0;
    for (int i = 0; i < columns; ++i) {
        const QTextTableCell cell = table->cellAt(row, i);
        int t = -1;
        double width = share;
        if (i < constraints.size() && constraints.at(i).type() == QTextLength::PercentageLength) {
            const double p = constraints.at(i).rawValue();
            t = int(p * 50);
            width = tableWidth * p / 100;
        }
        // \cellx takes the right edge of a cell, not its width, so the widths are summed,
        // including those of columns skipped below.
        edge = int(edge + width);
        // A cell spanning columns is defined once, at its last column, where edge already covers
        // the whole span.
        if (cell.column() + cell.columnSpan() - 1 != i)
            continue;
        // \clvmgf starts a vertical merge in the cell's first row and \clvmrg continues it in the
        // rows below.
        if (cell.row() < row)
            text += QStringLiteral("\\clvmrg");
        else if (cell.rowSpan() > 1)
            text += QStringLiteral("\\clvmgf");
        switch (cell.format().verticalAlignment()) {
        case QTextCharFormat::AlignTop:
            text += QStringLiteral("\\clvertalt");
            break;
        case QTextCharFormat::AlignBottom:
            text += QStringLiteral("\\clvertalb");
            break;
        case QTextCharFormat::AlignMiddle:
            text += QStringLiteral("\\clvertalc");
            break;
        default:
            break;
        }
        text += borders;
        // The last column has no preferred width, only its edge; columns without a percentage are
        // automatic.
        if (i == columns - 1)
            text += QStringLiteral("\\clftsWidth0\\cellx%1\n").arg(edge);
        else if (t < 1)
            text += QStringLiteral("\\clftsWidth1\\cellx%1\n").arg(edge);
        else
            text += QStringLiteral("\\clftsWidth2\\clwWidth%1\\cellx%2\n").arg(t).arg(edge);
    }
    return text;
}

int JorvRtfWriter::frameWidth(QTextFrame* frame) const
{
    // Ends the recursion: the root frame has no parent, so widths are finally measured against the
    // text width.
    if (!frame)
        return textWidth;
    const QTextLength width = frame->frameFormat().width();
    if (width.type() == QTextLength::FixedLength)
        return int(width.rawValue());
    double e = width.type() == QTextLength::PercentageLength ? width.rawValue() / 100 : 1;

    QTextFrame* parent = frame->parentFrame();
    bool clamp = false;
    if (auto* table = qobject_cast<QTextTable*>(parent)) {
        const QTextTableCell cell = table->cellAt(frame->firstPosition());
        if (cell.isValid()) {
            const QVector<QTextLength> constraints = table->format().columnWidthConstraints();
            const QTextLength column =
                cell.column() < constraints.size() ? constraints.at(cell.column()) : QTextLength();
            if (column.type() == QTextLength::FixedLength)
                return int(column.rawValue());
            if (column.type() == QTextLength::PercentageLength) {
                // The column's percentage replaces the frame's own share instead of being
                // multiplied with it.
                e = column.rawValue() / 100;
            } else {
                int sumPercent = 0;
                int others = 0;
                constraintShares(constraints, sumPercent, others);
                if (others > 0) {
                    // The same even split as in rowDefinition(): 40 percent taken and two others
                    // give 0.3.
                    e = double(100 - sumPercent) / others / 100;
                } else {
                    // No column to share with: what the percentages leave.
                    e = double(100 - sumPercent) / 100;
                    // This branch is reached when the constraint list is empty or too short for
                    // the column. An empty list gives 1; percentages of 100 or more would leave no
                    // width, so the full parent width is used.
                    if (e <= 0)
                        e = 1;
                    clamp = true;
                }
            }
        }
    }
    const int parentWidth = frameWidth(parent);
    const int result = int(parentWidth * e);
    return clamp ? std::min(result, parentWidth) : result;
}
