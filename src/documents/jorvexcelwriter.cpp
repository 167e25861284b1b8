#include "jorvexcelwriter.h"

#include "spreadsheettext.h"

#include <QDebug>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>

namespace {

// A block's text as a cell text: soft line breaks as line feeds, no-break
// spaces as spaces, inline images left out.
QString cellText(const QTextBlock& block)
{
    QString text = block.text();
    text.replace(JorvDocWriter::lineSeparator, QStringLiteral("\n"));
    text.replace(JorvDocWriter::noBreakSpace, QStringLiteral(" "));
    text.remove(JorvDocWriter::objectReplacement);
    return text;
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

void JorvExcelWriter::cellEnd(bool) {}

void JorvExcelWriter::cellBegin(const QTextTableCell& cell, bool header)
{
    if (!writer)
        return;
    const QTextBlock first = cell.firstCursorPosition().block();
    const QString text = cellText(first);
    QString numberText = text.simplified();
    numberText.replace(QLatin1Char(','), QLatin1Char('.'));
    CellStyle style = writer->defaultStyle();

    const QTextCharFormat cellFormat = cell.format();
    QFont font = cellFormat.font();
    const QTextBlock::iterator fragments = first.begin();
    if (!fragments.atEnd())
        font = fragments.fragment().charFormat().font();

    // Only a cell that a creator marked as its formula becomes one.
    const bool formula =
        !header && SpreadsheetText::isFormulaBlock(first) && SpreadsheetText::isCreatorFormula(text);
    QVariant value = text;
    if (!header && !formula && SpreadsheetText::isPlainNumber(numberText)) {
        if (numberText.contains(QLatin1Char('.'))) {
            value = numberText.toDouble();
        } else if (cell.column() > 2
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

    bool styled = header;
    if (document && font.pointSize() != document->defaultFont().pointSize()) {
        style.font = font;
        styled = true;
    }
    if (header) {
        style.font.setWeight(75);
        style.border = 2;
    }
    if (isText) {
        const Qt::Alignment align = first.blockFormat().alignment();
        if (align & Qt::AlignHCenter) {
            style.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
            styled = true;
        } else if (align & Qt::AlignRight) {
            style.alignment = Qt::AlignRight | Qt::AlignVCenter;
            styled = true;
        }
        if (fontWeight(cellFormat) > 62) {
            style.font.setWeight(75);
            style.border = 2;
            styled = true;
        }
    }
    if (cellFormat.background().style() != Qt::NoBrush) {
        style.background = cellFormat.background();
        styled = true;
    }
    if (cell.rowSpan() > 1 || cell.columnSpan() > 1)
        writer->merge(row, cell.column(), cell.rowSpan(), cell.columnSpan(), style);
    if (formula)
        writer->writeFormula(row, cell.column(), text, styled ? style : writer->defaultStyle());
    else if (styled)
        writer->write(row, cell.column(), value, style);
    else
        writer->write(row, cell.column(), value);
}

void JorvExcelWriter::writeBlock(const QTextBlock& block)
{
    if (insideTable() || !writer || block.text().isEmpty())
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
    writer->write(row, 1, cellText(block), style);
    row += 1;
}
