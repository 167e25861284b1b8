// The view of one team that score sheets, editors and documents need: its
// athletes resolved to full records with their clubs, the lists built from
// them, its display name, its checks with readable messages and the age
// classes it may start in.
#pragma once

#include "core/helpers.h"
#include "core/jorvdblist.h"
#include "core/languageregistry.h"
#include "core/reglementdb.h"
#include "model/acteamdata.h"
#include "model/athlete.h"

#include <QDate>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class AddressDB;
class ACCompetitorData;

// Athletes with their clubs read at once for many teams, each as the team
// view resolves it. A list that builds a row for every entry reads the
// athletes of all its entries into one before it builds the rows and drops
// it afterwards, so nothing it holds is older than that rebuild.
class AthleteSnapshot
{
public:
    // Reads the persons of the IDs beside those read before; IDs of a read
    // that failed stay unknown (false).
    bool read(AddressDB* db, const QList<int>& ids);
    void clear();
    // Whether a read asked for the ID.
    bool holds(int id) const { return asked.contains(id); }
    // The athlete of an ID that was asked for; null when there is none.
    const ExpandedAthlete* find(int id) const;

private:
    QSet<int> asked;
    QHash<int, ExpandedAthlete> found;
};

// Resolves the athlete IDs of one team record and answers the lists built
// from them. The selection "which" of every list: 0 the regulars,
// 1 the substitutes, 2 both (regulars first), anything else nobody.
class ACTeamAthletes
{
public:
    ACTeamAthletes(AddressDB* addressDb, ACTeamData* team);

    // The IDs as the team lists them, zeros included; resolves nothing.
    void athleteIds(QList<int>& out, int which) const;
    // Forgets the resolved athletes; the next list resolves again.
    void invalidate();
    // Reads the athletes of the team unless they are resolved already for
    // its ID. An athlete not in the file is named in resolveErrors; athletes
    // the file would not give (another program holds it) are none missing:
    // resolveErrors says that they cannot be read, and why, and the next
    // list reads them again.
    void reload();

    // One copy per listed ID that was found (an ID listed twice gives two).
    void expandedAthletes(JorvDBList<ExpandedAthlete>& out, int which, bool upperSurname);
    JorvDBList<Athlete> athletes(int which);
    // Each of the following in order of first occurrence, without repeats.
    QStringList clubNames(int which);
    QList<int> clubIds(int which);
    QStringList federations(int which);
    QStringList nations(int which);
    // A start community: the athletes of both lists, a substitute as much as
    // a regular, belong to more than one club. Whatever names or treats a
    // team as one asks this: its name ("SG: "), its sheet's check and the
    // club it is stored with (-1), the editor's "SG" box, the exports.
    bool isStartgemeinschaft();
    // The athletes' common gender, 3 when mixed, 0 without athletes.
    int gender(int which);
    // Display names; with which 2 the substitutes' in "( ... )".
    QStringList athleteNames(int which);
    QList<int> ages(int which, QDate date);
    // 1 nations, 2 the one nation's long name, 3 clubs, 4 federations,
    // otherwise the team name.
    QString nationText(int kind);
    // 1 the one club's logo, 2 the one federation's icon, 3 the one nation's
    // flag; otherwise (or when there is not exactly one) a null image.
    QImage emblem(int kind);
    // The language shared by all athletes; an empty entry when they differ.
    LanguageEntry preferredLanguage(int which);

    AddressDB* addressDb;
    ACTeamData* team;
    // Athletes read beforehand: those it holds are taken from it. Not owned;
    // whoever sets it resets it before the snapshot goes. Copies of a team
    // view read for themselves.
    const AthleteSnapshot* snapshot = nullptr;
    int resolvedTeamId = 0;
    JorvDBList<ExpandedAthlete> resolved;
    QString resolveErrors;
};

// A team with its own copy of the team record, its checks and the age
// classes it may start in. Every operation works on ownTeam.
class ACTeam : public ACTeamAthletes
{
public:
    // db is the entries database (read in its address role: athletes, clubs,
    // teams); reglementDb may be null.
    ACTeam(AddressDB* db, ReglementDB* reglementDb, int teamId);
    ACTeam(AddressDB* db, ReglementDB* reglementDb, const ACTeamData& team);
    ACTeam(AddressDB* db, ReglementDB* reglementDb, const ACCompetitorData& entry);
    ACTeam(const ACTeam& other);
    ACTeam& operator=(const ACTeam& other);
    ~ACTeam();

    // Takes a copy of the team and drops every cache; the team's check.
    bool setTeam(const ACTeamData& t);
    // The stored team with that ID (cleared when there is none); true when
    // one was found.
    bool loadTeam(int id);
    // Takes over an entry's team and reconciles it with the stored team of
    // the same ID as every read of an entry does (ACTeamData::takeStored():
    // another team given the number is not taken); the check of the entry's
    // team.
    bool setCompetitor(const ACCompetitorData& entry);
    void disciplineName(QString& out);

    const QString& errorText() const { return checkMessages; }
    const QString& ageClassErrors() const { return ageClassMessages; }
    QString allMessages() const { return checkMessages + ageClassMessages; }

    // Name for lists and sheet headers: the athlete of a single, the pair's
    // surnames, else the clubs of all its athletes, substitutes included
    // (clubNames(2), with "SG: " for a start community,
    // isStartgemeinschaft()) and the team's number taken from its name.
    QString displayName(bool joinSameSurname, bool* hasNumber);
    // Whether a sheet of this team under that name was named by the program
    // rather than by the operator: the name is one the program gives the
    // team's athletes now (displayName(), a pair's with or without its
    // joined surname) or gave them before: a team named with the blanks its
    // clubs' digits left, or by its regulars' clubs alone ("SG: " only for
    // regulars of more than one club), either way, or a team of one club by
    // that club's name as it is written, with or without the team's number.
    // Compared as the store gives a name back; an empty name is none. A name
    // the program made follows the athletes wherever a sheet takes another
    // line-up (or, for a team named by its clubs, is saved); the operator's
    // stays.
    bool isNamedByRule(const QString& sheetName);
    void checkTeam(int which);
    bool isValidAt(QDate date, int which);
    QList<Altersklasse> computeAgeClasses(QDate date);
    // Computed once per date (an invalid date stands for today).
    void ageClassesAt(QList<Altersklasse>& out, QDate date, int which);
    int ageClassAt(QDate date, int which);
    QString ageClassText(QDate date, int which);
    void ageClassChoices(QList<JorvDBString>& out, QDate date, int which);
    bool anyOlderThan(const Altersklasse& ageClass, QDate date, int which);

    AddressDB* meldeDb;
    ReglementDB* reglementDb;
    ACTeamData ownTeam;
    QList<Altersklasse> ageClassCache;
    QDate ageClassDate;
    QString ageClassMessages;
    bool substituteOutside = false;
    QString checkMessages;

private:
    ACTeam(AddressDB* db, ReglementDB* reglementDb);
    // " " and the team's number taken from its name, or empty.
    QString numberSuffix() const;
    // The clubs as a team's name joins them: each without its digits (a
    // club's year names no team) and without the blanks those leave (with
    // blanksKept, as names were made before: "RSV Jagstfeld 1920" gave
    // "RSV Jagstfeld ").
    static QString namingClubs(const QStringList& clubs, bool blanksKept);
    // Logs the athletes of the entry's team (mine) that its stored team
    // lacks, and those of the stored team the entry does not name.
    static void logDifferences(const ACTeamData& mine, const ACTeamData& stored);
};
