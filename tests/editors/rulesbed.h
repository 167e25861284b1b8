// A rules file for the exercise table and the rules search tests: the
// shared small rules database plus numbered exercises of singles and pairs
// and the exercise counts of age class 5 (25 each) and of pairs in age
// class 6 (30); and what score sheets over it need.
#pragma once

#include "core/reglementdb.h"
#include "entriesbed.h"
#include "model/accompetitordata.h"

#include <QString>
#include <QStringList>

// Singles: 1101a "Übung 1" (1.10 points) .. 1110a "Übung 10" (11.00), and
// 1101b "Übung 1 b" (1.50). Pairs on two wheels 2002a .. 2012a ("Paar 02"
// ..), on one wheel 2301a .. 2318a. Returns path, or an empty text on
// failure.
QString createExerciseRules(const QString& path);

// The singles codes 1101a .. 1110a in order.
QStringList singlesCodes();

// A fresh entries file and the rules file opened read-only; ok tells
// whether both opened.
class SheetBed
{
public:
    explicit SheetBed(const QString& rulesPath);

    // An entry of the discipline and age class (gender 1) with the codes
    // from place 0 on.
    static ACCompetitorData entry(int discipline, int ageClass, const QStringList& codes);

    EntriesBed entries;
    ReglementDB rules;
    bool ok = false;
};
