/*
 * Fills an entries database through inserts whose return values serve as ids: a club's goes into
 * its athletes, athletes' go into a team, so a test makes clubs first, then athletes, then teams.
 */
#include "entriesbed.h"

#include "entriesfixture.h"
#include "testsupport.h"

EntriesBed::EntriesBed()
{
    const DebugLog quiet; // a new file reports the tables it creates
    ok = db.open(tempFilePath(QStringLiteral("entries.ldb")), false);
}

int EntriesBed::club(const QString& name)
{
    Club c = newClub(name);
    return db.insertVerein(c);
}

int EntriesBed::athlete(const QString& first, const QString& last, int club, int birthYear, const QString& uciId)
{
    Athlete a = newPerson(first, last, club);
    a.birthDate = QDate(birthYear, 3, 1);
    a.uciId.setText(uciId);
    return db.insertSportler(a);
}

int EntriesBed::team(int discipline, const QString& name, const QList<int>& regulars, const QList<int>& substitutes)
{
    ACTeamData t;
    // Only discipline, name and members vary; age class and gender stay fixed.
    t.discipline = discipline;
    t.ageClass = 3;
    t.gender = 2;
    t.setName(name);
    t.addRegulars(regulars);
    for (int id : substitutes)
        t.addSubstitute(id);
    return db.insertTeam(t);
}
