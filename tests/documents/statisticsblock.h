// One starter's block of the judge statistics, drawn on a recording device
// as the tests draw it, and what a reader finds in it: the values written
// on the bars, the bars' edges and the strokes drawn where a jury has no
// judgement.
#pragma once

#include "documents/statisticscreator.h"
#include "recordingdevice.h"

#include <QLineF>
#include <QList>
#include <QStringList>

struct SheetDocFixture;

// The statistics over a fixture's competition, its block drawing open.
class Statistik : public StatisticsCreator
{
public:
    explicit Statistik(SheetDocFixture& f);
    using StatisticsCreator::drawStarterBlock;
};

// A block of 2400 x 1400 pixels at 254 dpi: bar width 50, line height 41.
struct Block
{
    static constexpr int left = 100;
    static constexpr int top = 100;
    static constexpr int width = 2400;
    static constexpr int o = width / 48;
    static constexpr int line = 41; // trunc(10 x 10 x 0.415)
    static constexpr int bottom = top + 1400 - 1;
    static constexpr int base = bottom - 6 * o - 4 * line;
    static constexpr int barHeight = base - top + 1;
    // The left edge of a jury's bar in a group of the count charts (0 X to
    // 6 "100%") and of the totals chart (0 "Ausf" to 2 "Takt").
    static int countBar(int group, int jury)
    {
        return left + 2 * o + 4 * o * group + (group > 3 ? 3 * o : 0) + jury * o;
    }
    static int totalBar(int total, int jury) { return left + 36 * o + 4 * o * total + jury * o; }
};

// Draws the sheet's block; false when its judgements could not be read.
bool drawBlock(Statistik& creator, RecordingDevice& device, int sheet);
// The texts written upwards from the base line of the bar at left: drawn at
// (30, -30) of the frame at the bar's right edge turned by -90 degrees.
QStringList valuesAt(const RecordingDevice& device, int left);
// The horizontal lines from left to one bar width right of it: the top and
// the bottom edge of a bar drawn there, or a stroke.
QList<QLineF> barEdges(const RecordingDevice& device, int left);
// The top of the bar drawn at left; INT_MAX without a bar.
int barTop(const RecordingDevice& device, int left);
// A stroke on the base line in place of the bar at left.
bool hasBaseStroke(const RecordingDevice& device, int left);
