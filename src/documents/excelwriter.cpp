/*
 * Holds what both workbook formats share: choice of the writer, page geometry, default style,
 * sheet names and the rule that the own file is saved once. fitPage() picks a paper and calls
 * setupPage(), which stores the printable size that setScaledColumnWidth() multiplies, so the page
 * must be set up before scaled widths. close() and saveOnDestruction() share the closed flag, and
 * whichever comes first saves.
 */
#include "excelwriter.h"

#include "xlswriter.h"
#include "xlsxwriter.h"

#include <QDebug>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

// Inches, width before height, in portrait; landscape is made by transposing. The position is the
// paper size index, so the order must stay.
const QSizeF paperSizes[] = {{0, 0},        {8.5, 11},     {8.5, 14},    {11.71, 16.54},
                             {8.25, 11.71}, {5.83, 8.25}, {9.83, 13.92}, {6.92, 9.83}};
const int paperCount = int(sizeof(paperSizes) / sizeof(paperSizes[0]));

CellStyle initialDefaultStyle()
{
    CellStyle style;
    style.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    style.font.setPointSize(10);
    style.border = 1;
    return style;
}

} // namespace

ExcelWriter::ExcelWriter(const QString& fileName) : defaultCellStyle(initialDefaultStyle()), file(fileName) {}

// The derived part is gone by now and saveOwnFile() can no longer be reached, so saving belongs in
// the derived destructor.
ExcelWriter::~ExcelWriter() = default;

std::unique_ptr<ExcelWriter> ExcelWriter::create(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0)
        return std::make_unique<XlsxWriter>(fileName, false);
    if (suffix.compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0)
        return std::make_unique<XlsWriter>(fileName);
    return nullptr;
}

QSizeF ExcelWriter::paperSize(int size)
{
    // QSizeF() has width and height -1, which tells an unknown index from index 0 with its size of
    // 0 by 0.
    return size >= 0 && size < paperCount ? paperSizes[size] : QSizeF();
}

void ExcelWriter::setupPage(int size, int orientation, const QMarginsF& margins)
{
    qDebug("ExcelWriter::setupPage size=%d ori=%d margins: %3.2f/%3.2f/%3.2f/%3.2f", size, orientation,
           margins.left(), margins.top(), margins.right(), margins.bottom());
    pageMargins = margins;
    if (size >= 0 && size < paperCount) {
        QSizeF paper = paperSizes[size];
        if (orientation == 2)
            paper.transpose();
        // A4 in landscape with margins of 0.5 leaves 10.71 by 7.25 inches.
        printWidth = paper.width() - (margins.left() + margins.right());
        printHeight = paper.height() - (margins.top() + margins.bottom());
    } else {
        printWidth -= margins.left() + margins.right();
        printHeight -= margins.top() + margins.bottom();
    }
}

void ExcelWriter::setDefaultStyle(const CellStyle& style)
{
    defaultCellStyle = style;
}

bool ExcelWriter::write(int row, int column, const QVariant& value)
{
    return write(row, column, value, defaultCellStyle);
}

bool ExcelWriter::merge(int row, int column, int rows, int columns)
{
    return merge(row, column, rows, columns, defaultCellStyle);
}

void ExcelWriter::fitPage(const QSizeF& given, const QMarginsF& margins)
{
    if (given.width() < 0 || given.height() < 0)
        return;
    QSizeF page = given;
    int orientation = 1;
    if (page.width() > page.height()) {
        orientation = 2;
        page.transpose();
    }
    // A4 stays the choice when no paper is large enough. A paper within 0.2 inches both ways wins
    // at once; otherwise the one with the least room to spare in its tighter direction does. A
    // page of 8 by 10 first takes Letter (0.5 spare), then A4 (0.25 spare).
    int size = 4;
    double best = 1000;
    for (int i = 0; i < paperCount; ++i) {
        const double dw = paperSizes[i].width() - page.width();
        const double dh = paperSizes[i].height() - page.height();
        if (std::abs(dw) < 0.2 && std::abs(dh) < 0.2) {
            size = i;
            qDebug("size is: %d", size);
            break;
        }
        if (dw >= 0 && dh >= 0) {
            qDebug("%3.2f / %3.2f  fits in %3.2f / %3.2f", page.width(), page.height(), paperSizes[i].width(),
                   paperSizes[i].height());
            if (std::min(dw, dh) < best) {
                size = i;
                best = std::min(dw, dh);
                qDebug("size could be: %d", size);
            }
        }
    }
    const auto zero = [](double v) { return std::abs(v) < 1e-12; };
    QMarginsF used = margins;
    // Only four zero margins count as not given; a single zero among others is kept.
    if (zero(margins.left()) && zero(margins.top()) && zero(margins.right()) && zero(margins.bottom()))
        used = QMarginsF(0.5, 0.5, 0.5, 0.5);
    setupPage(size, orientation, used);
}

bool ExcelWriter::setScaledColumnWidth(int column, double fraction)
{
    // Both are -1 until a page is set up. With a printable width of 7.25, a fraction of 0.2 gives
    // 1.45 inches.
    if (printWidth < 0 || printHeight < 0)
        return false;
    return setColumnWidth(column, fraction * printWidth);
}

bool ExcelWriter::close()
{
    // Set before saving, so a failed save is reported to the caller and not tried again on
    // destruction.
    closed = true;
    return saveOwnFile();
}

void ExcelWriter::saveOnDestruction()
{
    if (!closed) {
        closed = true;
        if (!saveOwnFile())
            qWarning() << "ExcelWriter: saving" << file << "failed";
    }
}

QString ExcelWriter::validSheetName(const QString& name, const QStringList& taken)
{
    static const QString refused = QStringLiteral("[]:*?/\\");
    QString valid;
    for (const QChar c : name) {
        if (refused.contains(c) || c.unicode() < 0x20)
            valid += QLatin1Char('_');
        else
            valid += c;
    }
    while (valid.startsWith(QLatin1Char('\'')))
        valid.remove(0, 1);
    valid = valid.left(31);
    // Comes after the cut to 31 characters, which can leave an apostrophe at the end.
    while (valid.endsWith(QLatin1Char('\'')))
        valid.chop(1);
    if (valid.isEmpty())
        valid = QStringLiteral("Sheet");
    const auto isTaken = [&taken](const QString& candidate) {
        return std::any_of(taken.begin(), taken.end(), [&candidate](const QString& t) {
            return t.compare(candidate, Qt::CaseInsensitive) == 0;
        });
    };
    // Each try starts from the base, so a second clash gives "A (3)" and not "A (2) (3)". The base
    // is shortened to make room: with " (2)" at most 27 of its characters remain.
    const QString base = valid;
    for (int n = 2; isTaken(valid); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        valid = base.left(31 - suffix.size()) + suffix;
    }
    if (valid != name)
        qDebug() << "ExcelWriter: sheet name" << name << "written as" << valid;
    return valid;
}
