/*
 * Builds on the list fixture's competition: opening adds twelve exercises to its rules file, after
 * which singles can be entered with those codes and judgements stored under a sheet number.
 */
#include "sheetdocfixture.h"

#include "rulesfixture.h"

QStringList figures(int count)
{
    QStringList codes;
    // Padding to two digits makes 1 into "1101a" and 12 into "1112a"; a count of 0 gives an empty
    // list.
    for (int i = 1; i <= count; ++i)
        codes << QStringLiteral("11%1a").arg(i, 2, 10, QLatin1Char('0'));
    return codes;
}

ACJudgementMark markOf(int x, int w, int s, int o, int p, int tacticalCount, int tacticalPoints)
{
    ACJudgementMark m;
    // The casts keep only the low bits: a mark of 256 would become 0, while the tactical points
    // hold up to 65535.
    m.X = quint8(x);
    m.W = quint8(w);
    m.S = quint8(s);
    m.O = quint8(o);
    m.P = quint8(p);
    m.tacticalCount = quint8(tacticalCount);
    m.tacticalPoints = quint16(tacticalPoints);
    return m;
}

bool SheetDocFixture::open(const QString& name)
{
    // The base opens first because the rows below go into its rules file.
    if (!ListFixture::open(name))
        return false;
    QStringList rows;
    const QStringList codes = figures(12);
    for (int i = 0; i < codes.size(); ++i)
        rows << QStringLiteral("INSERT INTO uebungen VALUES ('%1', 'Figur %2', 2.0);").arg(codes.at(i)).arg(i + 1);
    return execOnFile(rules.fileName, rows);
}

int SheetDocFixture::single(const QString& name, int startNumber, const QStringList& codes, int clubId,
                            const QString& nation)
{
    if (!clubId)
        clubId = hessen;
    const int person = athlete(name + QStringLiteral("1"), name, clubId, nation);
    const int id = entry(name, clubId, 1, {person}, 10000, 7, 0, codes);
    start(id, startNumber);
    return id;
}

int SheetDocFixture::judgeMarks(int sheet, int jury, int state, const QHash<int, ACJudgementMark>& marks,
                                int difficulty, int execution)
{
    ACJudgementData j;
    j.WbID = sheet;
    j.Gericht = jury;
    j.State = state;
    j.AbzugSchw = difficulty;
    j.AbzugAusf = execution;
    // Mark rows absent from the hash keep what a new ACJudgementData holds.
    for (auto it = marks.begin(); it != marks.end(); ++it)
        j.marks[it.key()] = it.value();
    j.times.total = 240;
    return store(j);
}
