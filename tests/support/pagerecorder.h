// A high-resolution printer in PDF mode whose pages are recorded instead of
// written: the texts drawn on each page, in drawing order, with their
// positions in device pixels, their fonts and the fields they were drawn in,
// as a reader sees them: without the zero-width spaces that mark where a line
// may end; and the rectangles drawn. Layout, resolution, page layout and
// print range are those of the PDF printer.
#pragma once

#include <QFont>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QPrinter>
#include <QRectF>
#include <QStringList>
#include <QTransform>

#include <memory>

class PageRecorder : public QPrinter
{
public:
    PageRecorder();
    ~PageRecorder() override;

    struct Text
    {
        QString text;
        QPointF at;          // the start of its base line
        qreal width = 0;     // in device pixels, along its line (a turned text's too)
        qreal ascent = 0;
        qreal descent = 0;
        QFont font;
        QPointF origin;        // the start of its base line before the transformation
        QTransform transform;  // the painter's
        QRectF field;          // the clip it was drawn in, in device pixels; null without
        qreal blank = 0;     // the width of a blank in its font
    };

    QPaintEngine* paintEngine() const override;
    bool newPage() override;

    // One entry per page painted; none when nothing was painted.
    QList<QList<Text>> pages;
    // The rectangles drawn on each page, in device pixels.
    QList<QList<QRectF>> boxes;
    // The lines drawn on each page (a table's frame lines): where they run
    // and how wide their pen is, in device pixels.
    struct Line
    {
        QLineF line;
        qreal width = 1;
    };
    QList<QList<Line>> lines;

    QStringList texts(int page) const;
    // Whether a text drawn on the page contains the given text.
    bool shows(int page, const QString& text) const;
    // The page (from 0) of the first text containing the given text, -1 if none.
    int pageOf(const QString& text) const;
    // Texts drawn beside each other on one line with less than gap device
    // pixels between them, or over each other: "page 2: Platz|Name".
    QStringList crowded(qreal gap) const;
    // The size a text is printed in, in points on the paper: from the width
    // it took on the page, whatever resolution its font was set for and
    // however the painter was scaled; 0 for a text without width.
    qreal printedPoints(const Text& text) const;
    // The texts printed smaller than the smallest type the paper allows, as
    // far as their widths tell it (a document's text, laid out at the
    // screen's resolution, comes out up to 2 % narrower than the printer
    // sets it): "page 2: 101 in 3.9 pt".
    QStringList belowTypeFloor() const;

private:
    class Engine;
    std::unique_ptr<Engine> engine;
};
