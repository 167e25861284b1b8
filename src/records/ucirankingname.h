// The names of the UCI event classes, as the competition data and the UCI
// documents show them.
#pragma once

#include <QString>

// The translated name of a UCI ranking class 0..7; any other value is
// "KEIN UCI-Ranking".
QString uciRankingName(int uciClass);
