// A high-resolution printer in PDF mode whose pages are recorded instead of
// written: the texts drawn on each page, in drawing order, with their
// positions in device pixels. Layout, resolution, page layout and print range
// are those of the PDF printer.
#pragma once

#include <QList>
#include <QPointF>
#include <QPrinter>
#include <QStringList>

#include <memory>

class PageRecorder : public QPrinter
{
public:
    PageRecorder();
    ~PageRecorder() override;

    struct Text
    {
        QString text;
        QPointF at;
    };

    QPaintEngine* paintEngine() const override;
    bool newPage() override;

    // One entry per page painted; none when nothing was painted.
    QList<QList<Text>> pages;

    QStringList texts(int page) const;
    // Whether a text drawn on the page contains the given text.
    bool shows(int page, const QString& text) const;
    // The page (from 0) of the first text containing the given text, -1 if none.
    int pageOf(const QString& text) const;

private:
    class Engine;
    std::unique_ptr<Engine> engine;
};
