/*
 * Writes persons, entries and judgements straight into the bed's database, each builder resting on
 * the one before. An entry refers to its athletes by number, so they must be inserted first; a
 * final entry is an ordinary one that is then started and judged by juries 1 and 2.
 */
#include "ucibed.h"

#include "entriesfixture.h"
#include "model/accompetitordata.h"
#include "model/acjudgementdata.h"

int UciBed::person(const QString& first, const QString& last, int club, int gender, int birthYear,
                   const QString& uciId, const QString& nation)
{
    Athlete a = newPerson(first, last, club);
    a.Nation = nation;
    a.birthDate = QDate(birthYear, 3, 1);
    a.gender = gender;
    a.uciId.text = uciId;
    return office.db.insertSportler(a);
}

int UciBed::entry(const QString& name, int club, int discipline, int gender, int ageClass,
                  const QList<int>& athletes, int declared)
{
    ACCompetitorData e;
    e.Verein = club;
    e.setName(name);
    e.setDisci(discipline, true);
    e.setGender(gender);
    e.setAgeClass(ageClass);
    for (int i = 0; i < athletes.size(); ++i)
        e.setAthlete(i, athletes.at(i));
    e.setGiven(declared);
    return office.db.insertStarter(e);
}

int UciBed::finalEntry(const QString& name, int club, int discipline, int gender, int ageClass,
                       const QList<int>& athletes, int declared)
{
    const int id = entry(name, club, discipline, gender, ageClass, athletes, declared);
    // Numbers follow the order of calls: the first final entry gets 101, the second 102. Entries
    // made by entry() alone use none up.
    office.start(id, nextNumber++);
    office.judge(id, 1, JudgementFinal, 0, 0);
    office.judge(id, 2, JudgementFinal, 0, 0);
    return id;
}
