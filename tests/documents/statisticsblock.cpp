/*
 * Draws one starter's block on a recording device and reads the recorded texts and lines back by
 * their position, so that tests can compare values and bar heights without looking at pixels.
 * drawBlock() has to fill the device first. barEdges() then feeds barTop() and hasBaseStroke(),
 * which take two lines at a place for a bar and a single one for a stroke.
 */
#include "statisticsblock.h"

#include "sheetdocfixture.h"

#include <QPainter>

#include <climits>

Statistik::Statistik(SheetDocFixture& f) : StatisticsCreator(&f.db, &f.rules, f.competition) {}

bool drawBlock(Statistik& creator, RecordingDevice& device, int sheet)
{
    QPainter painter(&device);
    return creator.drawStarterBlock(&painter,
                                    QRect(Block::left, Block::top, Block::width, Block::bottom - Block::top + 1),
                                    10 * 0.415, sheet);
}

QStringList valuesAt(const RecordingDevice& device, int left)
{
    QStringList values;
    for (const RecordedText& text : device.texts) {
        if (text.position == QPointF(left + Block::o - 30, Block::base - 30))
            values << text.text;
    }
    return values;
}

QList<QLineF> barEdges(const RecordingDevice& device, int left)
{
    QList<QLineF> edges;
    for (const RecordedLine& recorded : device.lines) {
        const QLineF& line = recorded.line;
        // The smaller and the larger x are compared, so a line drawn from right to left counts as
        // well.
        const bool across = qMin(line.x1(), line.x2()) == left && qMax(line.x1(), line.x2()) == left + Block::o;
        if (line.y1() == line.y2() && across)
            edges << line;
    }
    return edges;
}

int barTop(const RecordingDevice& device, int left)
{
    const QList<QLineF> edges = barEdges(device, left);
    if (edges.size() != 2)
        return INT_MAX;
    return int(qMin(edges.at(0).y1(), edges.at(1).y1()));
}

bool hasBaseStroke(const RecordingDevice& device, int left)
{
    const QList<QLineF> edges = barEdges(device, left);
    return edges.size() == 1 && edges.first().y1() == Block::base;
}
