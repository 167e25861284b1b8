// What a reader sees of the text a widget painted on the screen, read from
// its grabbed image: a pixel darker than mid grey is ink, and a run of image
// rows that hold ink is a line of text (lines that touch are one).
#pragma once

#include <QImage>
#include <QList>

struct InkRun
{
    int top = 0;
    int height = 0;
};

// The runs of image rows that hold ink, top to bottom.
inline QList<InkRun> inkRunsOf(const QImage& image)
{
    QList<InkRun> runs;
    InkRun run;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = qGray(image.pixel(x, y)) < 128;
        if (ink) {
            if (run.height == 0)
                run.top = y;
            ++run.height;
        } else if (run.height > 0) {
            runs << run;
            run = InkRun();
        }
    }
    if (run.height > 0)
        runs << run;
    return runs;
}

// Their heights.
inline QList<int> inkRuns(const QImage& image)
{
    QList<int> heights;
    for (const InkRun& run : inkRunsOf(image))
        heights << run.height;
    return heights;
}

// The heights of the lines shown whole: the runs that neither the image's
// top nor its bottom edge cuts.
inline QList<int> wholeInkRuns(const QImage& image)
{
    QList<int> heights;
    for (const InkRun& run : inkRunsOf(image)) {
        if (run.top > 0 && run.top + run.height < image.height())
            heights << run.height;
    }
    return heights;
}

// The rightmost image column that holds ink; -1 without ink.
inline int inkRight(const QImage& image)
{
    for (int x = image.width() - 1; x >= 0; --x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) < 128)
                return x;
        }
    }
    return -1;
}
