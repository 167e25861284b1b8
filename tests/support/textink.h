// What a reader sees of the texts a PageRecorder recorded, where the text
// layer cannot tell: each text is painted by the toolkit onto an image of
// the printer's resolution, alone and without any clip, and the box of its
// ink (pixels covered at least half) is compared with the field it was
// drawn in (the painter's clip, where it had one), the page's paintable
// rectangle and the ink of the other texts of its page.
#pragma once

#include "pagerecorder.h"

#include <QList>
#include <QRectF>
#include <QStringList>

struct TextInk
{
    QString text;
    QRectF ink;    // device pixels; null for a text without ink
    QRectF line;   // the line it stands on: its width, ascent and descent
    QRectF field;  // the clip it was drawn in; null without
    qreal blank = 0;  // the width of a blank in its font
};

QList<TextInk> textInk(const PageRecorder& printed, int page);

// The plain reference the fast measure of textInk() is checked against: the
// text painted alone on an image of its own, every pixel looked at.
QRectF referenceInkBox(const PageRecorder::Text& text, int resolution);

// The faults a reader sees on the printed pages, as "page 1: 101 cut by its
// field": a text whose ink the field it was drawn in cuts (by more than a
// pixel), a text past the paintable rectangle, two texts whose inks overlap,
// and two texts on one line less than half a blank (of the smaller font)
// apart.
QStringList cutOrCrowded(const PageRecorder& printed);

// The texts a reader sees a line drawn on their page run through (a frame
// line of a table), as "page 1: Nr. over a line": the ink of the text (as
// far as its field shows it) reaches across the whole width of the line's
// pen, over more than half a pixel of its length. Lines neither level nor
// upright are not looked at.
QStringList overLines(const PageRecorder& printed);
