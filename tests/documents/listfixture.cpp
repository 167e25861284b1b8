#include "listfixture.h"

#include "core/helpers.h"
#include "model/acjudgementdata.h"
#include "rulesfixture.h"
#include "testsupport.h"

const int singles = makeCombinedID(1, 2, 7);
const int pairs = makeCombinedID(2, 2, 7);

bool ListFixture::open(const QString& name)
{
    if (!OfficeFixture::open(name))
        return false;
    const QString rulesPath = createRulesFile(tempFilePath(QStringLiteral("Reglement.ldb")));
    if (rulesPath.isEmpty() || !rules.open(rulesPath, true))
        return false;
    hessen = club(QStringLiteral("RV Adler"), QStringLiteral("Hessen"));
    bayern = club(QStringLiteral("RSV Falke"), QStringLiteral("Bayern"));
    return hessen > 0 && bayern > 0;
}

int ListFixture::sheet(const QString& name, int discipline, int startNumber, int clubId)
{
    if (!clubId)
        clubId = hessen;
    QList<int> athletes;
    for (int i = 0; i < (discipline == 2 ? 2 : 1); ++i)
        athletes << athlete(name + QString::number(i + 1), name, clubId);
    const int id = entry(name, clubId, discipline, athletes, 10000);
    start(id, startNumber);
    return id;
}

void ListFixture::judgeFinal(int sheet, int execution, const QDateTime& when)
{
    judge(sheet, 1, JudgementFinal, 100, execution, 0, QStringLiteral("Ansager|Schreiber|Obmann"), when);
    judge(sheet, 2, JudgementFinal, 100, execution, 0, QStringLiteral("Ansager2|Schreiber2|Obmann2"), when);
}
