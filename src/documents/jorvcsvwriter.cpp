/*
 * Writes a document's blocks through one file, driven by the base class's hooks. Most hooks return
 * nothing, so put() notes a failed write in a flag that begin() clears and end() reports.
 */
#include "jorvcsvwriter.h"

#include "spreadsheettext.h"

#include <QTextBlock>

JorvCsvWriter::JorvCsvWriter() = default;

QString JorvCsvWriter::field(const QString& text, bool markedFormula)
{
    QString f = text;
    static const QString formulaStarts = QStringLiteral("=+-@");
    if (!f.isEmpty() && formulaStarts.contains(f.front()) && !SpreadsheetText::isPlainNumber(f)
        && !(markedFormula && SpreadsheetText::isCreatorFormula(f)))
        f.prepend(QLatin1Char('\''));
    if (f.contains(QLatin1Char(';')) || f.contains(QLatin1Char('"')) || f.contains(QLatin1Char('\r'))
        || f.contains(QLatin1Char('\n')) || f.contains(lineSeparator)) {
        // The apostrophe comes first and ends up inside the quotes: an unmarked =A1;"x" becomes
        // "'=A1;""x""".
        f.replace(QLatin1String("\""), QLatin1String("\"\""));
        f = QLatin1Char('"') + f + QLatin1Char('"');
    }
    return f;
}

void JorvCsvWriter::put(const QByteArray& bytes)
{
    if (file.write(bytes) != bytes.size())
        writeFailed = true;
}

bool JorvCsvWriter::begin()
{
    writeFailed = false;
    file.setFileName(fileName);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

bool JorvCsvWriter::end()
{
    // Buffered bytes may fail only when flushed, after put() has seen them accepted.
    if (!file.flush())
        writeFailed = true;
    file.close();
    if (file.error() != QFileDevice::NoError)
        writeFailed = true;
    return !writeFailed;
}

void JorvCsvWriter::rowBegin(bool)
{
    // The line break goes before the row; tableEnd() ends the last one.
    put(QByteArrayLiteral("\n"));
}

void JorvCsvWriter::tableEnd()
{
    put(QByteArrayLiteral("\n"));
}

void JorvCsvWriter::writeBlock(const QTextBlock& block)
{
    put(field(block.text(), SpreadsheetText::isFormulaBlock(block)).toUtf8() + (insideTable() ? QByteArrayLiteral(";") : QByteArrayLiteral(";\n")));
}
