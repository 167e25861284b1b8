// The smallest type a text set smaller to fit its place is printed in, as
// measured on the paper: 6 pt on A5 and every larger paper; on a smaller
// paper that paper's share of it (its short side against A5's, 4.3 pt on
// A6), as a page of that size is held closer to read. A text that does not
// fit at this size is not set smaller: it takes more lines or a narrower
// cut of its font, is shortened visibly or the page is laid out otherwise.
#pragma once

namespace TypeFloor {

// A5's short side in millimetres: papers from it upwards keep the full floor.
constexpr double fullFloorShortSideMm = 148.0;
constexpr double fullFloorPoints = 6.0;

// The floor in printed points for a paper whose short side is that many
// millimetres long.
constexpr double printedPoints(double paperShortSideMm)
{
    return paperShortSideMm >= fullFloorShortSideMm || paperShortSideMm <= 0
               ? fullFloorPoints
               : fullFloorPoints * paperShortSideMm / fullFloorShortSideMm;
}

} // namespace TypeFloor
