// Small helpers shared by the page painters of the score sheet: fonts,
// alignments, frames and text formatting.
#pragma once

#include "core/helpers.h"
#include "model/acjudgementdata.h"
#include "model/judgementinforce.h"
#include "printtable.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <QVector>

namespace sheetpaint {

const int alignLeft = Qt::AlignLeft | Qt::AlignVCenter;
const int alignRight = Qt::AlignRight | Qt::AlignVCenter;
const int alignCentre = Qt::AlignCenter;
const int alignLeftTop = Qt::AlignLeft | Qt::AlignTop;
const int alignCentreTop = Qt::AlignHCenter | Qt::AlignTop;

const CellFrame noLines(0, 0, 0, 0);
const CellFrame byDefault;

// The column sets of the exercise table, widths in per cent: the jury set,
// which the portrait page's header and summary share so that their column
// edges line up, and the entry set, which hides the jury's columns.
inline const QVector<double>& juryColumnSet()
{
    static const QVector<double> columns = { 4, 7, 3, 20, 8, 8, 10, 9, 5, 5, 4, 5, 3, 3, 3, 3 };
    return columns;
}
inline const QVector<double>& entryColumnSet()
{
    static const QVector<double> columns = { 5, 9, 3, 41, 8, 8, 10, 9, 0, 7, 0, 0, 0, 0, 0, 0 };
    return columns;
}

// The fonts of the sheet: copies of the painter's font in the sizes of 8,
// 10 and 18 points, all times the page's type scale, none smaller than the
// paper's floor for fitted type.
struct SheetFonts
{
    explicit SheetFonts(const QPainter* painter, qreal scale = 1)
        : floor(fittedTypeFloor(painter)), small(sized(painter->font(), 8 * scale, false)),
          normal(sized(painter->font(), 10 * scale, false)), large(sized(painter->font(), 18 * scale, false)),
          smallBold(sized(painter->font(), 8 * scale, true)), normalBold(sized(painter->font(), 10 * scale, true))
    {
    }
    QFont sized(const QFont& base, qreal points, bool bold) const
    {
        QFont font(base);
        font.setPointSizeF(qMax(points, floor));
        font.setBold(bold);
        return font;
    }
    // The normal font in the paper's floor type.
    QFont atFloor() const
    {
        QFont font(normal);
        font.setPointSizeF(floor);
        return font;
    }
    qreal floor;
    QFont small;
    QFont normal;
    QFont large;
    QFont smallBold;
    QFont normalBold;
};

// A team's clubs, as every page of the sheet names them, and by the same
// rule the federations of its clubs: in their field where it holds them
// whole (on a line or two, in the field's font or smaller down to the
// paper's floor); else every one of them on lines of their own in the
// floor's type, as many lines as they take at the width the page gives
// them.
class TeamClubs
{
public:
    TeamClubs(const QString& lead, const QStringList& clubs) : text(FieldText::list(lead, clubs, QStringLiteral(" / ")))
    {
    }
    const FieldText& inField() const { return text; }
    // Whether the field holds them whole, in the painter's font.
    bool heldBy(QPainter* painter, const QRectF& field, int alignment) const
    {
        return holdsWhole(painter, field, alignment, text);
    }
    // The height of their lines at the width.
    qreal linesHeight(QPainter* painter, const SheetFonts& fonts, qreal width, int alignment) const
    {
        const QFont font = painter->font();
        painter->setFont(fonts.atFloor());
        const qreal height = fittedLinesHeight(painter, width, alignment, text);
        painter->setFont(font);
        return height;
    }
    // Draws their lines from the top of the rectangle; a rectangle lower than
    // they take keeps the first clubs whole and counts the others. The
    // height they took.
    qreal drawLines(QPainter* painter, const SheetFonts& fonts, const QRectF& rect, int alignment) const
    {
        const QFont font = painter->font();
        painter->setFont(fonts.atFloor());
        const qreal height = drawFittedLines(painter, rect, alignment, text);
        painter->setFont(font);
        return height;
    }

private:
    FieldText text;
};

// The line height of the font on the painter's device; every height of a
// page that follows the text size is a multiple of it.
inline double lineHeight(const QPainter* painter, const QFont& font)
{
    return QFontMetricsF(font, painter->device()).height();
}

// The title strip of the landscape pages: one and a half 18-pt lines,
// whole device units.
inline int titleHeight(const QPainter* painter, const SheetFonts& fonts)
{
    return int(1.5 * lineHeight(painter, fonts.large));
}

inline QString points(int hundredths)
{
    return QString::fromLatin1(formatPoints(hundredths));
}

inline QString blankBefore(const QString& text)
{
    return QLatin1Char(' ') + text;
}

// A mark of the judgement as a grid of marks per exercise shows it (none of
// a judgement in the percentage form); an empty one beyond its marks.
inline ACJudgementMark markOf(const ACJudgementData& judgement, int index)
{
    return JudgementsInForce::countsOf(judgement, index);
}

// The count of one fault kind (0 X, 1 W, 2 S, 3 O) in the sums of a
// judgement's marks.
inline int faultCount(quint64 sums, int field)
{
    return int((sums >> (8 * field)) & 0xff);
}

} // namespace sheetpaint
