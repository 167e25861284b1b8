// A paint device that draws nothing and records what was painted on it:
// every text with its position and font, every line with its end points and
// pen, and every fill with its rectangle and colour. Positions are in device
// coordinates (the painter's transformation applied).
#pragma once

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QList>
#include <QPaintDevice>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>

struct RecordedText
{
    QString text;
    QPointF position; // start of the base line
    qreal pointSize = 0;
    int weight = 0;   // QFont::Weight
    bool isBold() const { return weight >= QFont::Bold; }
};

struct RecordedLine
{
    QLineF line;
    qreal penWidth = 0;
    Qt::PenStyle style = Qt::SolidLine;
    QColor color;
};

struct RecordedFill
{
    QRectF rect;
    QColor color;
};

class RecordingEngine;

class RecordingDevice : public QPaintDevice
{
public:
    // An A4 page of 2100 x 2970 pixels at 254 dpi (10 pixels a millimetre)
    // unless told otherwise.
    explicit RecordingDevice(const QSize& size = QSize(2100, 2970), int dpi = 254);
    ~RecordingDevice() override;

    QPaintEngine* paintEngine() const override;

    void clear();

    // The texts in the order drawn.
    QStringList textStrings() const;
    // The first recorded text equal to text; null when there is none.
    const RecordedText* findText(const QString& text) const;
    // Every recorded text equal to text.
    QList<RecordedText> textsEqual(const QString& text) const;
    // The texts whose position lies inside the rectangle, in drawing order.
    QList<RecordedText> textsIn(const QRectF& rect) const;

    QList<RecordedText> texts;
    QList<RecordedLine> lines;
    QList<RecordedFill> fills;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSize size;
    int dpi;
    std::unique_ptr<RecordingEngine> engine;
};
