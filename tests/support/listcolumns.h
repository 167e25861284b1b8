// The start numbers and places of a start and results list in list order,
// for the tests that compare orders and rankings. Header only, as the shared
// test support does not link the score sheets.
#pragma once

#include "sheets/acstartresultlist.h"

#include <QList>

inline QList<int> startNumbers(const ACStartResultlist& list)
{
    QList<int> numbers;
    for (const ACStartResult& e : list.entries)
        numbers << e.startNumber;
    return numbers;
}

inline QList<int> places(const ACStartResultlist& list)
{
    QList<int> numbers;
    for (const ACStartResult& e : list.entries)
        numbers << e.place;
    return numbers;
}
