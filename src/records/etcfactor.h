// The ETC coefficients: the factor by which the final score of a class is
// multiplied for the overall ranking across disciplines of the European
// team competition. The office's factor page fills them in at one click and
// the ETC team ranking of the records reads the same rows.
#pragma once

#include <QList>

struct EtcCoefficient
{
    int ak;
    int diszi;
    int gender;
    int percent;
};

// The 36 rows of the coefficients (age classes 7 elite, 6 juniors, 5
// pupils), searched in this order.
const QList<EtcCoefficient>& etcCoefficients();

// The coefficient of a combined discipline id in percent. Age classes up to
// 4 take the value of age class 5; a class outside the rows (or an id that
// does not split) gives 100.
int etcPercent(int combinedID);

// The coefficient of a combined discipline id divided by 100. Age classes up
// to 4 take the value of age class 5; a class outside the rows (or an id
// that does not split) gives 1.00.
double etcFactor(int combinedID);
