// The plain records of the office's start list and start-list template.
#pragma once

#include <QtGlobal>

// A score sheet with its start number (one row of table "starterliste").
// The hundreds of a start number are the area: area 1 numbers 101 upwards.
struct StarterIdPair
{
    qint32 WbId;    // sheet ID (row of table "starter")
    qint32 StartNr; // 0 = none
};

// One line of an area's start order (one row of table "vorlage").
struct Vorlage_t
{
    qint32 ID;    // area * 100 + position in the area's order, from 1
    qint32 WbId;  // sheet ID of a single entry; -1 a pause line; 0 a group line
    qint32 value; // pause: minutes; group: the group's key; single entry: 0
    qint32 count; // pause: start number it precedes; group: entries taken (0 all left)
};

static_assert(sizeof(StarterIdPair) == 8, "StarterIdPair is two 32-bit integers");
static_assert(sizeof(Vorlage_t) == 16, "Vorlage_t is four 32-bit integers");
