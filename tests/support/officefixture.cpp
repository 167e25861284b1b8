/*
 * Builds records one at a time through the model and hands back what each insert returns, for the
 * test to pass to later calls. open() comes first, as it sets the competition that store() writes
 * into each judgement. judge() only fills a judgement and leaves stamping and writing to store().
 * displayedEntry() needs no database: it condenses judgements by jury.
 */
#include "officefixture.h"

#include "entriesfixture.h"
#include "model/accompetitordata.h"
#include "model/acjudgementdata.h"
#include "model/competition.h"
#include "model/judgementinforce.h"

#include <QtTest>

QDate officeFixtureDate()
{
    return QDate(2024, 5, 4);
}

bool OfficeFixture::open(const QString& name)
{
    if (!db.open(tempFilePath(name), false))
        return false;
    Competition c;
    c.date = officeFixtureDate();
    c.Ort = QStringLiteral("Halle");
    c.Name = QStringLiteral("Pokal");
    competition = db.insertWettkampf(c);
    return competition > 0;
}

int OfficeFixture::club(const QString& name, const QString& federation)
{
    Club c = newClub(name);
    c.Verband = federation;
    return db.insertVerein(c);
}

int OfficeFixture::athlete(const QString& first, const QString& last, int club, const QString& nation, int birthYear)
{
    Athlete a = newPerson(first, last, club);
    a.Nation = nation;
    a.birthDate = QDate(birthYear, 3, 1);
    a.gender = 2;
    return db.insertSportler(a);
}

int OfficeFixture::entry(const QString& name, int club, int discipline, const QList<int>& athletes, int given,
                         int ageClass, int best, const QStringList& codes)
{
    ACCompetitorData e;
    e.Verein = club;
    e.setName(name);
    e.setDisci(discipline, true);
    e.setGender(2);
    e.setAgeClass(ageClass);
    for (int i = 0; i < athletes.size(); ++i)
        e.setAthlete(i, athletes.at(i));
    e.setGiven(given);
    e.team.Best = quint16(best);
    for (int i = 0; i < codes.size(); ++i)
        e.setFigure(i, codes.at(i));
    return db.insertStarter(e);
}

// QVERIFY returns from this helper alone: a failure is recorded, but the calling test runs on.
void OfficeFixture::start(int sheet, int number)
{
    QVERIFY(db.setStartNr(StarterIdPair{sheet, number}));
}

int OfficeFixture::judge(int sheet, int jury, int state, int difficulty, int execution, int tactical,
                         const QString& names, QDateTime when)
{
    ACJudgementData j;
    j.WbID = sheet;
    j.Gericht = jury;
    j.State = state;
    // value() gives an empty string for a part left out, so "A|B" leaves the chief judge empty.
    const QStringList parts = names.split(QLatin1Char('|'));
    j.Ansager = parts.value(0);
    j.Schreiber = parts.value(1);
    j.Obmann = parts.value(2);
    j.AbzugSchw = difficulty;
    j.AbzugAusf = execution;
    // The whole deduction goes into one mark, counted once; with 0 the marks stay untouched.
    if (tactical) {
        j.marks[3].tacticalCount = 1;
        j.marks[3].tacticalPoints = quint16(tactical);
    }
    j.times.total = 240;
    return store(j, when);
}

int OfficeFixture::store(ACJudgementData j, QDateTime when)
{
    // The clock moves on even when a time is given: the first judgement without one gets 09:01,
    // and after one with its own time the next gets 09:03.
    clock = clock.addSecs(60);
    j.WettID = competition;
    j.timeStamp = when.isValid() ? when : clock;
    const QDateTime stamp = j.timeStamp;
    const int id = db.insertJudgement(j);
    // Stored with the time of the insert; the test sets its own.
    if (id > 0 && !db.exec(QStringLiteral("UPDATE wertung SET timeStamp = %1 WHERE ID = %2;")
                               .arg(stamp.toSecsSinceEpoch()).arg(id)))
        return -1;
    return id;
}

StartErgebnisList_t displayedEntry(const StartErgebnisList_t& shown, const JudgementsInForce& inForce)
{
    ErgebnisJury juries[3];
    for (const ACJudgementData& j : inForce.counted()) {
        // Juries count from 1, so Gericht must lie between 1 and 3. A jury without a counted
        // judgement keeps its default values.
        ErgebnisJury& counted = juries[j.Gericht - 1];
        counted.timeStamp = j.timeStampSeconds();
        counted.State = j.State;
        counted.AbzugSchw = j.AbzugSchw;
        counted.AbzugAusf = j.AbzugAusf;
        counted.tactical[0] = j.tacticalSum();
    }
    return finishErgebnis(shown, juries);
}
