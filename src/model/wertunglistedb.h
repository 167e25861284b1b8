// The score database: an entries database whose file also holds the
// judgements of the score sheets (tables "wertung" and "zeiten") and the
// sheets that run out of competition (table "OOC"). Every stored or removed
// judgement is announced; entries, competitions, athletes and the entries
// table are guarded while judgements or entries refer to them; old files are
// upgraded on open (missing judgement columns, the old team table
// "mannschaft" turned into rows of "Teams").
#pragma once

#include "model/acjudgementdata.h"
#include "model/acjudgementlist.h"
#include "model/meldelistedb.h"
#include "model/startergebnislist.h"
#include "model/startlist_t.h"
#include "model/wertung.h"

#include <QList>
#include <QStringList>

class WertungListeDB : public MeldeListeDB
{
    Q_OBJECT
public:
    WertungListeDB();
    ~WertungListeDB() override;

    // Sets up a new file (magic 640112 and table "wertung" on top of the
    // entries tables), upgrades a file of this kind, locks any other kind.
    bool init() override;
    // Refused while the competition has judgements; removes its OOC rows.
    bool deleteWettkampf(int ID) override;
    bool createTables() override;
    // Refused when the exercise codes of a judged sheet change, or when its
    // judgements cannot be read; a sheet that holds only absence marks
    // loses them once the change is stored.
    using MeldeListeDB::updateStarter;
    bool updateStarter(Starter_t& starter) override;
    // Refused when a judged sheet changes (its exercise codes only, where the
    // judgement objects are answered per competition only).
    bool updateACCompetitor(ACCompetitorData& competitor) override;
    // Refused while the sheet has judgements.
    bool deleteStarter(int ID) override;

    // In this order after the slots of the entries database. The filter
    // reads ID, WbID and WettID; WettID -1 means every competition.
    virtual bool getWertung(WertungList& list, const Wertung_t* filter);
    virtual bool getJudgements(ACJudgementList& list, const Wertung_t* filter);
    // Every sheet with its start number; here a sheet's start number is its ID.
    virtual bool getStarterIds(QList<StarterIdPair>& list);

    // The INSERT OR REPLACE text of a plain judgement (see ::sqlWertung).
    static void sqlWertung(char* buffer, Wertung_t* record);

    // Judgements.
    int insertJudgement(ACJudgementData& judgement);
    // Stores the judgements as new rows in one savepoint: all or none. Each
    // is stamped with the current time, or one second after the latest
    // stored judgement of its sheet, competition and jury when that is not
    // earlier, so that the new rows count as the latest. On success the
    // records carry their new IDs and stamps and signalWertungChanged
    // follows for every row (inside a savepoint of the caller: once that
    // one was released); on failure nothing is stored, the records stay
    // as given and lastError tells why (a judgement without a sheet is
    // refused).
    bool insertJudgements(QList<ACJudgementData>& judgements);
    bool updateJudgement(ACJudgementData& judgement);
    int insertWertung(const Wertung_t& wertung);
    bool updateWertung(const Wertung_t& wertung);
    bool deleteJudgement(int ID);
    bool deleteWertung(int ID);
    // WbID 0 deletes every judgement and all times.
    bool deleteSheetJudgements(int WbID);
    virtual bool deleteWertungen(int WbID);
    bool getLatestJudgements(ACJudgementList& list, int WbID, int WettID, int* state);
    // The stored judgement rows of the sheet (0: of every sheet) in the
    // competition (-1: in any), every row counted, not only those in force:
    // all of them, or with runsOnly those that judge a run (any State but
    // the absence marks 5 and 6). False, with the reason in lastError, when
    // the table cannot be read.
    bool countJudgementRows(int WbID, int WettID, bool runsOnly, int& rows);
    bool setAbsent(int WbID, int WettID, bool attest);
    bool clearAbsent(int WbID, int WettID);
    bool getJudgementById(ACJudgementData& out, int ID);
    bool getWertungById(Wertung_t& out, int ID);

    // Sheets out of competition.
    bool isOOC(int competition, int wb);
    void setOOC(int competition, int wb);
    void removeOOC(int competition, int wb);
    void getOOC(int competition, QList<int>& list);

    // The results list of a competition: every starter with its points
    // averaged over the judgements in force that count for its sheet
    // (JudgementPick::counts()), as the office's results list counts them;
    // a sheet still running or aborted has no result. Ranked within
    // its discipline, each discipline headed by a header entry. A combined
    // ID that is no valid one selects every discipline, an empty federation
    // every federation.
    bool getErgebnisListe(StartErgebnisList& list, int competition, int combinedID, const QString& federation);
    bool getErgebnisListe(StartErgebnisList& list, int competition, int discipline, int ageClass, int gender,
                          const QString& federation);

    // The names of the chief judges, announcers and scribes of a competition.
    bool getJury(QStringList& list, int WettID);

    // Refused while any judgement exists.
    bool deleteAllStarters();
    // Refused while any entry exists.
    bool deleteAllAthletes();
    // Refused while any judgement exists.
    bool deleteAllCompetitions();
    // Moves the rows of an old table "mannschaft" into table "Teams"; the
    // old table goes only when every team was stored.
    void convertMannschaft2Team();

signals:
    void signalWertungChanged(int ID);
    // ID 0: all judgements of a sheet, or all judgements, are gone.
    void signalWertungRemoved(int ID);

private:
    // True as well when the sheet's rows cannot be read.
    bool holdsRuns(int WbID);
    // The time stamp (seconds) of the latest stored judgement of the sheet,
    // competition and jury of j; 0 without one, -1 when it cannot be read.
    qint64 latestStamp(const ACJudgementData& j);
    void removeAbsenceMarks(int WbID);
    void refuse(const char* text);
};
