#include "jorvexcelwriter.h"

#include "spreadsheettext.h"

#include <QDebug>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>

namespace {

// A block's text as a cell text: soft line breaks as line feeds, no-break
// spaces as spaces, inline images left out.
QString cellText(QString text)
{
    const auto special = [](QChar c) { return c.unicode() == 0x2028 || c.unicode() == 0xa0 || c.unicode() == 0xfffc; };
    if (std::any_of(text.cbegin(), text.cend(), special)) {
        text.replace(JorvDocWriter::lineSeparator, QStringLiteral("\n"));
        text.replace(JorvDocWriter::noBreakSpace, QStringLiteral(" "));
        text.remove(JorvDocWriter::objectReplacement);
    }
    return text;
}

// The text simplified with "," as ".", when it may be a plain number at all
// (its first character after white space a sign or a digit).
QString numberTextOf(const QString& text)
{
    const auto first = std::find_if(text.cbegin(), text.cend(), [](QChar c) { return !c.isSpace(); });
    if (first == text.cend() || !(first->isDigit() || *first == QLatin1Char('+') || *first == QLatin1Char('-')))
        return QString();
    QString numberText = text.simplified();
    numberText.replace(QLatin1Char(','), QLatin1Char('.'));
    return numberText;
}

int fontWeight(const QTextCharFormat& format)
{
    return format.hasProperty(QTextFormat::FontWeight) ? format.intProperty(QTextFormat::FontWeight) : 50;
}

} // namespace

JorvExcelWriter::JorvExcelWriter() = default;
JorvExcelWriter::~JorvExcelWriter() = default;

bool JorvExcelWriter::begin()
{
    writer = ExcelWriter::create(fileName);
    pending.reset();
    facts.fill(FormatFacts(), formats.size() + 1);
    sheetIndex = 0;
    row = 0;
    newSheet = true;
    return writer != nullptr;
}

bool JorvExcelWriter::end()
{
    if (!writer)
        return false;
    qDebug("writing EXCEL...");
    const bool saved = writer->save(fileName);
    // The writer saves once more as it goes; that save may not hide a
    // failure, and after a failed save there is nothing to repeat.
    bool savedAgain = true;
    if (saved)
        savedAgain = writer->close();
    else
        writer->discard();
    writer.reset();
    return saved && savedAgain;
}

void JorvExcelWriter::openSheet()
{
    if (!newSheet || !writer)
        return;
    const QString name =
        sheetIndex < sheetNames.size() ? sheetNames[sheetIndex] : QStringLiteral("sheet %1").arg(sheetIndex + 1);
    ++sheetIndex;
    writer->addSheet(name);
    row = 0;
    writer->fitPage(document->pageSize(), QMarginsF());
    newSheet = false;
}

void JorvExcelWriter::pageBreak()
{
    newSheet = true;
}

void JorvExcelWriter::tableBegin(QTextTable* table)
{
    if (pending)
        writeCell(document->findBlock(pending->cell.firstPosition()));
    openSheet();
    if (!writer)
        return;
    const QVector<QTextLength> widths = table->format().columnWidthConstraints();
    int sumPct = 0;
    int variable = 0;
    for (const QTextLength& width : widths) {
        if (width.type() == QTextLength::PercentageLength)
            sumPct = int(sumPct + width.rawValue());
        else
            ++variable;
    }
    for (int j = 0; j < widths.size(); ++j) {
        const QTextLength& width = widths[j];
        switch (width.type()) {
        case QTextLength::PercentageLength:
            writer->setScaledColumnWidth(j, width.rawValue() / 100);
            break;
        case QTextLength::FixedLength:
            writer->setColumnWidth(j, width.rawValue() / 96);
            break;
        case QTextLength::VariableLength:
            writer->setScaledColumnWidth(j, float(100 - sumPct) / float(variable) / 100.0f);
            break;
        }
    }
}

void JorvExcelWriter::tableEnd()
{
    row += 1;
}

void JorvExcelWriter::rowBegin(bool) {}

void JorvExcelWriter::rowEnd(bool)
{
    row += 1;
}

void JorvExcelWriter::cellEnd(bool)
{
    if (pending)
        writeCell(document->findBlock(pending->cell.firstPosition()));
}

const JorvExcelWriter::FormatFacts& JorvExcelWriter::formatFacts(int index)
{
    if (index < 0 || index >= formats.size())
        index = formats.size();  // no format of the document: the default format
    FormatFacts& known = facts[index];
    if (!known.known) {
        const QTextCharFormat format = formats.value(index).toCharFormat();
        known.font = format.font();
        known.otherSize = document && known.font.pointSize() != document->defaultFont().pointSize();
        known.bold = fontWeight(format) > 62;
        known.background = format.background();
        known.rowSpan = format.tableCellRowSpan();
        known.columnSpan = format.tableCellColumnSpan();
        known.known = true;
    }
    return known;
}

// The cell is written with its first block, which the walk hands over next:
// a cursor at the cell would have the layout lay the document out as far as
// the cell, and finding the block by the cell's position searches the
// document once more.
void JorvExcelWriter::cellBegin(const QTextTableCell& cell, bool header)
{
    if (!writer)
        return;
    // The column from the walk: asking the cell searches the document.
    pending = PendingCell{cell, header, cellColumn >= 0 ? cellColumn : cell.column()};
}

void JorvExcelWriter::writeCell(const QTextBlock& first)
{
    const QTextTableCell cell = pending->cell;
    const bool header = pending->header;
    const int column = pending->column;
    pending.reset();
    // The text and the format of the first fragment in one pass over the
    // fragments.
    QString blockText;
    int fragmentFormat = -1;
    for (QTextBlock::iterator it = first.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragmentFormat < 0)
            fragmentFormat = fragment.charFormatIndex();
        blockText += fragment.text();
    }
    const QString text = cellText(blockText);
    const QString numberText = numberTextOf(text);
    // What the cell's format says, from the document's formats once for each
    // format: asking the cell for its format copies it.
    const FormatFacts& cellFormat = formatFacts(cell.tableCellFormatIndex());
    const FormatFacts& font = fragmentFormat >= 0 ? formatFacts(fragmentFormat) : cellFormat;

    // Only a cell that a creator marked as its formula becomes one.
    const bool formula =
        !header && SpreadsheetText::isFormulaBlock(first) && SpreadsheetText::isCreatorFormula(text);
    QVariant value = text;
    if (!header && !formula && SpreadsheetText::isPlainNumber(numberText)) {
        if (numberText.contains(QLatin1Char('.'))) {
            value = numberText.toDouble();
        } else if (column > 2
                   || (SpreadsheetText::isNumberBlock(first) && SpreadsheetText::isPlainCount(numberText))) {
            // In the first three columns only the ranks and start numbers
            // that their creator marked as numbers.
            bool fits = false;
            const qint64 number = numberText.toLongLong(&fits);
            if (fits)
                value = number;  // else too long for a number: kept as text
        }
    }
    const bool isText = value.userType() == QMetaType::QString;
    const Qt::Alignment align = isText ? first.blockFormat().alignment() : Qt::Alignment();
    const bool aligned = (align & Qt::AlignHCenter) || (align & Qt::AlignRight);
    const bool bold = isText && cellFormat.bold;
    const bool filled = cellFormat.background.style() != Qt::NoBrush;
    const bool styled = header || font.otherSize || aligned || bold || filled;
    const bool merged = cellFormat.rowSpan > 1 || cellFormat.columnSpan > 1;
    if (!styled) {
        // The default style, as most cells of a list have it.
        if (merged)
            writer->merge(row, column, cellFormat.rowSpan, cellFormat.columnSpan, writer->defaultStyle());
        if (formula)
            writer->writeFormula(row, column, text, writer->defaultStyle());
        else
            writer->write(row, column, value);
        return;
    }

    CellStyle style = writer->defaultStyle();
    if (font.otherSize)
        style.font = font.font;
    if (header) {
        style.font.setWeight(75);
        style.border = 2;
    }
    if (align & Qt::AlignHCenter)
        style.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    else if (align & Qt::AlignRight)
        style.alignment = Qt::AlignRight | Qt::AlignVCenter;
    if (bold) {
        style.font.setWeight(75);
        style.border = 2;
    }
    if (filled)
        style.background = cellFormat.background;
    if (merged)
        writer->merge(row, column, cellFormat.rowSpan, cellFormat.columnSpan, style);
    if (formula)
        writer->writeFormula(row, column, text, style);
    else
        writer->write(row, column, value, style);
}

void JorvExcelWriter::writeBlock(const QTextBlock& block)
{
    if (pending)
        writeCell(block);
    if (cellColumn >= 0 || insideTable() || !writer || block.text().isEmpty())
        return;
    openSheet();
    CellStyle style = writer->defaultStyle();
    style.border = 0;
    style.wordWrap = false;
    const QTextBlock::iterator fragments = block.begin();
    if (!fragments.atEnd()) {
        const QTextCharFormat format = fragments.fragment().charFormat();
        QFont font = format.font();
        const bool bold = format.hasProperty(QTextFormat::FontWeight) && format.intProperty(QTextFormat::FontWeight) >= 63;
        font.setWeight(bold ? 75 : 50);
        if ((document && font.pointSize() != document->defaultFont().pointSize()) || bold)
            style.font = font;
    }
    writer->write(row, 1, cellText(block.text()), style);
    row += 1;
}
