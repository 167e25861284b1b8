/*
 * Expands a small table of percentages into a flat list of rows by age class, discipline and
 * gender, built once on first use and shared by later lookups. A lookup splits the combined id,
 * raises a low age class to 5 and scans the list for the exact row.
 */
#include "etcfactor.h"

#include "core/helpers.h"

namespace {

// Per discipline and gender: elite, juniors, pupils. Disciplines 4 to 7
// have one row for both genders.
struct Line
{
    int diszi;
    int gender; // 0: both
    int percent[3];
};

const Line lines[] = {
    {1, 1, {100, 113, 157}}, {1, 2, {109, 114, 164}}, {2, 1, {125, 141, 233}}, {2, 2, {131, 166, 243}},
    {4, 0, {92, 107, 152}},  {6, 0, {118, 122, 164}}, {5, 0, {145, 146, 176}}, {7, 0, {141, 142, 188}},
};

QList<EtcCoefficient> makeRows()
{
    QList<EtcCoefficient> rows;
    for (int column = 0; column < 3; ++column) {
        const int ak = 7 - column;
        for (const Line& line : lines) {
            // A line with gender 0 yields one row for each gender, so the lookup needs no special
            // case for it.
            for (int gender = 1; gender <= 2; ++gender) {
                if (line.gender == 0 || line.gender == gender)
                    rows.append({ak, line.diszi, gender, line.percent[column]});
            }
        }
    }
    return rows;
}

} // namespace

const QList<EtcCoefficient>& etcCoefficients()
{
    static const QList<EtcCoefficient> rows = makeRows();
    return rows;
}

int etcPercent(int combinedID)
{
    int diszi = 0;
    int gender = 0;
    int ak = 0;
    if (!splitCombinedID(diszi, gender, ak, combinedID))
        return 100;
    // Age class 3 of discipline 1, gender 2 thus finds 164, the factor 1.64.
    if (ak < 5)
        ak = 5;
    for (const EtcCoefficient& row : etcCoefficients()) {
        if (row.ak == ak && row.diszi == diszi && row.gender == gender)
            return row.percent;
    }
    return 100;
}

double etcFactor(int combinedID)
{
    return etcPercent(combinedID) / 100.0;
}
