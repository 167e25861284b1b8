// The words of a printed PDF with their places, as pdftotext reads them in
// the order they were drawn, and what a reader finds broken in a table:
// a word printed in pieces over the lines of its column, two cells' texts
// drawn without a gap so that they read as one word.
#pragma once

#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

namespace bench {

struct PrintedWord
{
    QString text;
    QRectF box;  // in points
};

// The words of each page in drawing order (pdftotext -bbox -raw); what
// follows the page's "n / N" only, when skipToBody is set: the header and
// the footer come before it. Empty when pdftotext fails.
QVector<QVector<PrintedWord>> printedWords(const QString& pdfPath, bool skipToBody);

// The words of whole that are printed in pieces: a piece ends a line, the
// next piece starts the line below, left of where the piece before it
// ended, within the first piece's column. One note per broken word:
// "120,65 as 120,|65 on page 4".
QStringList brokenOverLines(const QVector<QVector<PrintedWord>>& pages, const QSet<QString>& whole);

// Printed words that are no word of known but two of them run together
// (each at least two letters long, not digits alone): "PlatzName on page 1".
QStringList runTogether(const QVector<QVector<PrintedWord>>& pages, const QSet<QString>& known);

} // namespace bench
