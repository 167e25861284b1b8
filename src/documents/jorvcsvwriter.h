// A document's texts as semicolon-separated UTF-8 text: every block is a
// field, every table row a line.
#pragma once

#include "jorvdocwriter.h"

#include <QFile>

class JorvCsvWriter : public JorvDocWriter
{
public:
    JorvCsvWriter();

    // The field as it goes into the file: quoted (inner quotes doubled) when
    // it holds ";", a quote or a line break; with an apostrophe in front when
    // a spreadsheet program would run it as a formula, unless it is a
    // formula that a creator made and marked (SpreadsheetText::formulaHtml).
    static QString field(const QString& text, bool markedFormula = false);

protected:
    using JorvDocWriter::rowBegin;

    void writeBlock(const QTextBlock& block) override;
    bool begin() override;
    // False when any write or the closing of the file failed.
    bool end() override;
    void tableEnd() override;
    void rowBegin(bool header) override;

private:
    void put(const QByteArray& bytes);

    QFile file;
    bool writeFailed = false;
};
