// One exercise of the rules with its code, text and points, and the filter of
// the rules' exercise list. Shared by the rules database and the score sheets.
#pragma once

#include "core/figurecode.h"

#include <QList>
#include <QString>

struct Uebung
{
    void clear()
    {
        code = FigureCode();
        text.clear();
        points = 0;
    }
    bool isValid() const { return code.isSet() && !text.isEmpty(); }
    // Two records of one code are the same exercise, whatever their texts.
    bool operator==(const Uebung& other) const { return code == other.code; }
    bool operator!=(const Uebung& other) const { return !(*this == other); }

    FigureCode code;
    QString text;
    double points = 0; // in points
};

// A list of exercises as the rules search finds them and the exercise views
// show them.
using ACFigureList = QList<Uebung>;

// Empty texts and 0 numbers mean "not set".
struct UebungFilter
{
    QString numberPrefix;
    int discipline = 0;
    QString textPart;
    double minPoints = 0; // in points
    double maxPoints = 0;
    double exactPoints = 0;
};
