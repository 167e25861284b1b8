/*
 * Builds records in memory for the tests and stores none of them. checkedAthlete() adds to what
 * newPerson() sets, and PersonsByName translates between names and IDs through a map that is read
 * here but not filled.
 */
#include "entriesfixture.h"

#include "core/helpers.h"

#include <cstring>

Club newClub(const QString& name)
{
    Club c;
    c.setName(name);
    c.Nation = QStringLiteral("GER");
    return c;
}

Competition newCompetition(const QString& name, const QString& ort, const QDate& date, const QString& organiser)
{
    Competition c;
    c.Name = name;
    c.Ort = ort;
    c.date = date;
    c.Veranstalter = organiser;
    return c;
}

Athlete newPerson(const QString& first, const QString& last, int club)
{
    Athlete a;
    a.setVorname(first);
    a.setNachname(last);
    a.Verein = club;
    a.gender = 2;
    a.attributes = Athlete::AthleteRole;
    return a;
}

Athlete checkedAthlete(const QString& first, const QString& last, int club, int birthYear, const QString& uciId)
{
    Athlete a = newPerson(first, last, club);
    a.birthDate = QDate(birthYear, 3, 1);
    a.Nation = QStringLiteral("GER");
    a.uciId.setText(uciId);
    return a;
}

Starter_t plainEntry(int club, const QString& name, int discipline, const QList<int>& athletes)
{
    Starter_t s;
    // Must come before the fields are set, as it wipes the whole record; places without an athlete
    // keep this 0.
    memset(&s, 0, sizeof(s));
    s.Verein = club;
    toCharBuffer(s.WbName, name, int(sizeof(s.WbName)));
    s.Diszi = discipline;
    s.m_w = 1;
    s.AK = 3;
    // A seventh athlete is dropped silently; with two, places 0 and 1 are filled.
    for (int i = 0; i < athletes.size() && i < 6; ++i)
        s.s[i] = athletes.at(i);
    return s;
}

QList<int> spyIds(const QSignalSpy& spy)
{
    QList<int> out;
    // The signal must carry at least one argument, the ID first.
    for (const QList<QVariant>& args : spy)
        out.append(args.first().toInt());
    return out;
}

QList<int> PersonsByName::idsOf(const QStringList& names) const
{
    QList<int> out;
    // An unknown name gives 0, so the result stays as long as the list.
    for (const QString& name : names)
        out << ids.value(name);
    return out;
}

QString PersonsByName::namesOf(const QList<int>& list) const
{
    QStringList out;
    for (int id : list)
        out << ids.key(id, QStringLiteral("?%1").arg(id));
    return out.join(QLatin1Char(','));
}
