// The address part of every entries file: persons (table "sportler"),
// clubs ("vereine"), free names ("namen"), competitions ("wettkampf") and
// the nations and federations. The record classes own their SQL; this class
// adds the rules that span tables (a club with persons stays, two persons
// can be merged) and announces every successful change by a signal, after
// the statement has returned and outside the object's lock, so that a
// receiver may read the database again at once.
//
// Every insert (here and in the databases built on it) gives the new row's
// ID, which the record takes, or -1 when the file refused the row: the
// record then stays new (ID 0, RecordTable::insertedId()), nothing is
// announced, and its next insert stores it.
//
// It is the base of the entries database and of the databases built on it;
// the five virtual operations below are overridden there.
#pragma once

#include "core/helpers.h"
#include "core/jorvdb.h"
#include "core/jorvdblist.h"
#include "core/nameicon.h"
#include "model/athlete.h"
#include "model/club.h"
#include "model/competition.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>

class AddressDB : public JorvDB
{
    Q_OBJECT
public:
    AddressDB();
    ~AddressDB() override;

    // Sets up a new file (magic 940829, clubs and persons), adds missing
    // tables to a file of this kind and locks a file of any other kind.
    bool init() override;

    // In this order after init(); the subclasses rely on it.
    virtual bool deleteVerein(int ID);
    virtual bool deleteSportler(int ID);
    // Keeps the smaller of two person IDs and deletes the other one; -1 when
    // both are 0.
    virtual int joinSportler(int ID1, int ID2);
    virtual bool deleteWettkampf(int ID);
    virtual bool createTables();

    // Free names (table "namen").
    static QString nameStatement(const JorvDBString& item);
    int insertName(JorvDBString& item);
    bool updateName(const JorvDBString& item);
    bool deleteName(int ID);
    bool getNamen(QList<JorvDBString>& list);

    // Clubs.
    int insertVerein(Club& club);
    bool updateVerein(Club& club);
    bool getVereine(JorvDBList<Club>& list, const Club* filter, int order);
    bool getVereineWithoutLogo(JorvDBList<Club>& list, const Club* filter, int order);
    bool getVerein(Club& club, int ID, bool withLogo);
    // Refused while any person exists.
    bool deleteAllVereine();

    // Persons.
    int insertSportler(Athlete& athlete);
    bool updateAthlete(Athlete& athlete);
    bool getAthletes(JorvDBList<Athlete>& list, const Athlete* filter, int order);
    bool getCommissaires(JorvDBList<Athlete>& list, const Athlete* filter, int order);
    bool getResponsibles(JorvDBList<Athlete>& list, const Athlete* filter, int order);
    bool getPersons(JorvDBList<Athlete>& list, const Athlete* filter, int order);
    // The persons of one club as getPersons() without filter and order
    // gives them (Athlete::getOfClub()).
    bool getPersonsOfClub(JorvDBList<Athlete>& list, int club);
    bool getAthlete(Athlete& athlete, int ID);
    // The person with the name and federation of its club; false when the
    // club cannot be read, although the person is filled.
    bool getExpandedAthlete(ExpandedAthlete& item, int ID);
    // The same for many persons in two statements per few hundred IDs: each
    // person that getExpandedAthlete() finds, under its ID. False, with
    // nothing found, when a statement failed.
    bool getExpandedAthletes(QHash<int, ExpandedAthlete>& found, const QList<int>& ids);
    // A person (ID above 0) or the contact of club -ID.
    bool getPerson(Athlete& item, int ID);

    // Competitions.
    int insertWettkampf(Competition& competition);
    bool updateCompetition(Competition& competition);
    bool getWettkaempfe(JorvDBList<Competition>& list, const Competition* filter);
    bool getWettkampf(Competition& competition, int ID);

    // Nations and federations.
    int insertNameIcon(NameIcon& item);
    bool updateNameIcon(NameIcon& item);
    bool deleteNameIcon(NameIcon& item);

    // A person or club as a text that another file can resolve:
    // "Last, First|Club" for a person, "Club" for a club (ID -club).
    QString portablePerson(int ID);
    int resolvePortablePerson(const QString& text);

    // True after a joinSportler() that merged two distinct non-zero IDs.
    bool lastJoinMerged = false;

signals:
    void signalNameChanged(int ID);
    void signalVereinChanged(int ID);
    void signalSportlerChanged(int ID);
    void signalNameRemoved(int ID);
    void signalVereinRemoved(int ID);
    void signalSportlerRemoved(int ID);
    void signalWettkampfChanged(int ID);
    void signalWettkampfRemoved(int ID);
    void signalNameIconChanged(NameIcon item);
    void signalNameIconRemoved(NameIcon item);

private:
    // Error text "<operation>(): " and the text of the record's error code;
    // a failed statement (code 0) keeps its own reason.
    void setRecordError(const char* operation, int code);
    // False (the reason in lastError) when the persons cannot be read, or
    // when one matches: then the refusal text is set.
    bool noPersonsLeft(const Athlete* filter);
};

Q_DECLARE_METATYPE(NameIcon)
