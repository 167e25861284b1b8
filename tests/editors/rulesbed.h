// A rules file for the exercise table and the rules search tests: the
// shared small rules database plus numbered exercises of singles and pairs
// and the exercise counts of age class 5 (25 each) and of pairs in age
// class 6 (30).
#pragma once

#include <QString>
#include <QStringList>

// Singles: 1101a "Übung 1" (1.10 points) .. 1110a "Übung 10" (11.00), and
// 1101b "Übung 1 b" (1.50). Pairs on two wheels 2002a .. 2012a, on one wheel
// 2301a .. 2318a. Returns path, or an empty text on failure.
QString createExerciseRules(const QString& path);

// The singles codes 1101a .. 1110a in order.
QStringList singlesCodes();
