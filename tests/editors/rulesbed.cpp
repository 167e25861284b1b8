/*
 * Builds the rules file in two steps, the shared small database first and then the extra rows in
 * one batch of SQL statements. SheetBed opens such a file beside a fresh entries database and
 * makes entries for score sheets over both.
 */
#include "rulesbed.h"

#include "rulesfixture.h"
#include "testsupport.h"

QStringList singlesCodes()
{
    QStringList codes;
    // Two digits with a leading zero: 1 gives 1101a, 10 gives 1110a.
    for (int n = 1; n <= 10; ++n)
        codes << QStringLiteral("11%1a").arg(n, 2, 10, QLatin1Char('0'));
    return codes;
}

QString createExerciseRules(const QString& path)
{
    if (createRulesFile(path).isEmpty())
        return QString();
    QStringList statements{
        QStringLiteral("INSERT INTO Figures VALUES ('1', '5', 25, '', 0, 0);"),
        QStringLiteral("INSERT INTO Figures VALUES ('2', '5', 25, '', 8, 15);"),
        QStringLiteral("INSERT INTO Figures VALUES ('2', '6', 30, '', 8, 15);"),
        QStringLiteral("INSERT INTO uebungen VALUES ('1101b', 'Übung 1 b', 1.5);"),
    };
    int n = 0;
    for (const QString& code : singlesCodes()) {
        ++n;
        // Points grow by 1.1 per exercise with two decimals, so number 1 has 1.10 and number 10
        // has 11.00.
        statements << QStringLiteral("INSERT INTO uebungen VALUES ('%1', 'Übung %2', %3);")
                          .arg(code)
                          .arg(n)
                          .arg(n * 1.1, 0, 'f', 2);
    }
    const auto twoDigits = [](int i) { return QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')); };
    for (int i = 2; i <= 12; ++i)
        statements << QStringLiteral("INSERT INTO uebungen VALUES ('20%1a', 'Paar %1', 2.0);").arg(twoDigits(i));
    for (int i = 1; i <= 18; ++i)
        statements << QStringLiteral("INSERT INTO uebungen VALUES ('23%1a', 'Einrad %1', 3.0);").arg(twoDigits(i));
    return execOnFile(path, statements) ? path : QString();
}

SheetBed::SheetBed(const QString& rulesPath)
{
    // When the entries database failed to open, the rules file is not opened at all.
    ok = entries.ok && rules.open(rulesPath, true);
}

ACCompetitorData SheetBed::entry(int discipline, int ageClass, const QStringList& codes)
{
    ACCompetitorData record;
    record.team.discipline = discipline;
    record.team.ageClass = ageClass;
    record.team.gender = 1;
    for (int i = 0; i < codes.size(); ++i)
        record.setFigure(i, codes.at(i));
    return record;
}
