// One entry of a competition: the score sheet of one rider, pair or team with
// its athletes, discipline, gender, age class, club, declared points, best
// result and the 30 declared exercise codes. Row type of table "starter".
#pragma once

#include "core/figurecode.h"
#include "core/jorvdblist.h"
#include "model/acteamdata.h"
#include "model/starter_t.h"

#include <QList>
#include <QString>
#include <QStringList>

class JorvDB;
class MeldeListeDB;

class ACCompetitorData
{
public:
    ACCompetitorData();
    explicit ACCompetitorData(const Starter_t& starter);
    virtual ~ACCompetitorData();
    ACCompetitorData(const ACCompetitorData&) = default;
    ACCompetitorData& operator=(const ACCompetitorData&) = default;

    virtual bool check();
    virtual int getClubId() const;
    virtual bool setGender(int gender);
    virtual bool setDisci(int discipline, bool force);
    virtual bool setAgeClass(int ageClass);
    virtual bool setAthlete(int index, int athleteId);
    virtual bool setFigure(int index, const QString& code);
    virtual void setGiven(int hundredths);
    // Rounded to hundredths, halves to the even neighbour.
    virtual void setGiven(double points);

    // Everything back to an empty entry; the statement text stays.
    void clear();

    // Stores the SQL-safe form; an entry without stored team names its team
    // record after it too.
    void setName(const QString& name);
    void setBestOrt(const QString& place);

    int getGender() const { return team.gender; }
    int getAgeClass() const { return team.ageClass; }
    int getDisci() const;
    int getAthleteId(int index) const;
    QString figure(int index) const;
    bool hasNoFigures() const;

    bool operator==(const ACCompetitorData& other) const;
    bool operator!=(const ACCompetitorData& other) const { return !(*this == other); }
    bool isSameSheet(const ACCompetitorData& other) const;
    bool isSimilar(const ACCompetitorData& other) const;
    // Of the stored sheets, the positions of those closest to sheet (a
    // file's entry): the same as it or similar to it (isSameSheet(),
    // isSimilar(): by its team's athletes), and of those the ones sharing
    // most of its exercise codes in place (a team's sheets of several
    // competitions share its athletes). One: the stored sheet it is the
    // newer version of; two or more: sheets none of which can be told to be
    // it; none: it is no stored sheet's.
    static QList<int> closestSheets(const ACCompetitorData& sheet, const QList<ACCompetitorData>& stored);

    // Takes over the values set in the other entry; without force only where
    // this entry has none, reporting each conflict as one HTML line.
    bool merge(const ACCompetitorData& other, bool force, QString* report);
    void dump() const;

    // Conversions to and from the plain record.
    Starter_t& toStarter(Starter_t& out) const;
    bool isEqual(const Starter_t& starter) const;

    // Table "starter". The store statement of an entry of a stored team
    // also carries the team's best result into its row of table "Teams";
    // both are stored together or not at all.
    const QString& sqlInsertUpdate();
    // The message for a text of the entry that cannot be stored (it holds
    // a NUL character), empty when every text can; the stores refuse such an
    // entry with it as the database's error text.
    QString refusedText() const;
    // Stores a new row: its ID, or -1 when the file refused it (the ID then
    // stays 0, RecordTable::insertedId()).
    int insertIntoDB(JorvDB* db);
    bool updateInDB(JorvDB* db);

    static bool createTable(JorvDB* db);
    static bool upgradeTable(JorvDB* db);
    static QList<int> getIds(JorvDB* db);
    // The entries that match the filter (null: all), read together with
    // their stored team. Orders: 1 discipline, 2 age class, 3 declared
    // points, 4 best result, 5 ID ascending, 6 ID descending. The start
    // number is left 0.
    static bool getACCompetitors(JorvDB* db, JorvDBList<ACCompetitorData>& list,
                                 const ACCompetitorData* filter, int order);
    // Attaches the entries of the team's athletes and discipline that have
    // no stored team yet to the team, each through the database's veto hook.
    // The number of entries stored with the team; -1 for a team without ID.
    static int assignCompetitorsToTeam(MeldeListeDB* db, const ACTeamData& team);

    // The values of one row of table "starter" as its store statement writes
    // them; shared by the entry object and the plain record.
    struct StoreValues
    {
        qint32 ID = 0;
        qint32 Verein = 0;
        QString WbName;
        qint32 athletes[6] = {0, 0, 0, 0, 0, 0};
        qint32 checkSum = 0;
        qint64 bestDate = 0;
        QString bestPlace;
        int gender = 0;
        int discipline = 0;
        int ageClass = 0;
        quint16 best = 0;
        qint32 given = 0;
        QStringList codes; // places 0..29
        qint32 teamID = 0;
    };
    // The INSERT OR REPLACE statement, followed by the update of the stored
    // team's best result when there is a team. Texts are written SQL-safe
    // and only valid codes are written.
    static SqlStatement storeStatement(const StoreValues& values);
    // The values the entry's store statement writes.
    StoreValues storeValues() const;
    // Runs a store statement; with the update of a stored team both
    // statements run in one transaction, so that a failing update takes the
    // entry's row back with it.
    static bool execStore(JorvDB* db, const SqlStatement& statement, bool withTeam, int* rowId);
    // The order suffix of the entry queries, with its closing semicolon.
    static QString orderText(int order);

    qint32 StartNr = 0;
    qint32 Verein = 0;
    QString WbName;
    FigureCodeList figures;
    ACTeamData team;
    qint32 aufgestellt = 0;
    qint32 ID = 0;
    qint32 error = 0;
    QString sql;
};

// Duplicate checks of entry lists: similar teams, or the same sheet.
template <>
struct JorvDBListTraits<ACCompetitorData>
{
    static QString typeWord() { return QStringLiteral("Wertungsbogen"); }
    static const char* similarQuestion()
    {
        return QT_TRANSLATE_NOOP("JorvDBList",
                                 "Die Wertungsbögen <b>%1</b> und <b>%2</b> sind sehr ähnlich.<p>Handelt es sich um "
                                 "denselben Wertungsbogen?<p><b>Ja</b>: Es ist ein Wertungsbogen, der gespeicherte "
                                 "Wertungsbogen <b>%2</b> wird genommen.<br><b>Nein</b>: <b>%1</b> ist ein anderer "
                                 "Wertungsbogen.");
    }
    static QString name(const ACCompetitorData& r) { return r.WbName; }
    static int id(const ACCompetitorData& r) { return r.ID; }
    static bool isSimilar(const ACCompetitorData& element, const ACCompetitorData& record)
    {
        return element.isSimilar(record);
    }
    static bool isSame(const ACCompetitorData& element, const ACCompetitorData& record)
    {
        return element.isSameSheet(record);
    }
};
