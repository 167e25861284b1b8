// The office's competition database ("Velto.ldb"): the competition database
// with the start list (table "starterliste"), which gives every sheet its
// start number, the start-list template (table "vorlage"), the Chiefs'
// copies held for a question (table "chiefkopie", HeldCopy) and the
// judgements the office decided (table "handwertung", OfficeDecisions).
#pragma once

#include "core/jorvdblist.h"
#include "model/heldcopy.h"
#include "model/officedecisions.h"
#include "model/startlist_t.h"
#include "model/wettkampfdb.h"

#include <QList>

class RorezarivIvezeDB : public WettkampfDB
{
    Q_OBJECT
public:
    RorezarivIvezeDB();
    ~RorezarivIvezeDB() override;

    // Sets up a new file (magic 640113 with the start list and its template
    // on top of every other table), upgrades a file of this kind and locks
    // any other kind.
    bool init() override;
    bool createTables() override;
    // The judgement database's delete, then the sheet's start-list rows.
    bool deleteStarter(int WbId) override;
    // The judgements of the sheet (WbId 0: all) together with the copies
    // held for its start numbers (all).
    bool deleteWertungen(int WbId) override;
    // The start number of the sheet's start-list row, 0 without one.
    int getStartNr(int WbId) override;
    // Read together, a statement per few hundred sheets.
    void getStartNrs(QHash<int, int>& numbers, const QList<int>& ids) override;
    // Every row of the start list.
    bool getStarterIds(QList<StarterIdPair>& list) override;

    // Start list.
    bool clearStartlist();
    bool setStartNr(const StarterIdPair& entry);
    // The rows of the start list; 0 also when they cannot be counted: ask
    // it inside read(), which tells a count the file refused.
    int countStartlist();
    // The sheet's start-list rows, with the copies held for them.
    bool deleteStartNr(int WbId);
    // The sheet of a start number, 0 when none.
    int getWbIdByStartNr(int StartNr);
    // The same in wbId (0 when none); false, with the reason in lastError,
    // when the start list cannot be read.
    bool findWbIdByStartNr(int StartNr, int& wbId);

    // The Chiefs' copies held for a question, in the order of arrival. A
    // plain read: no write lock is taken. A row that cannot be read as a
    // copy is left out with a warning. False when the table cannot be read.
    bool readHeldCopies(QList<HeldCopy>& copies);
    // The copy held for the start number; found tells whether there is one.
    bool findHeldCopy(int startNr, HeldCopy& copy, bool& found);
    // Keeps the copy, in place of one held for its start number. A copy
    // with a question keeps the place of the question before it, or goes
    // last.
    bool keepHeldCopy(const HeldCopy& copy);
    bool dropHeldCopy(int startNr);

    // What an older version of the office decided, in this version's form:
    // the names of its decisions given their rows' stamps
    // (OfficeDecisions::createTable()) and the answers it kept with the held
    // copies taken over (takeOverAnswers()). Part of setting up a file
    // opened for writing, and the first step of every write of the office's
    // decisions, in its transaction: the previous version may have written
    // into the file since.
    bool takeOverOlderDecisions();

    // The judgements the office's hand scoring stores for the sheet, in one
    // savepoint: what an older version decided taken over first
    // (takeOverOlderDecisions()), its absence marks in the competition
    // cleared (when clearAbsence), the judgements as new rows
    // (insertJudgements), each the office's decision standing against the
    // Chief's judgement of its jury (OfficeDecisions::decide(): the copy
    // held for a question of its start number tells it too). On failure
    // nothing is stored and lastError tells why.
    bool storeHandJudgements(int WbId, int competition, QList<ACJudgementData>& judgements, bool clearAbsence);

    // Start-list template.
    bool clearTemplate();
    bool addTemplateEntry(const Vorlage_t& entry);
    bool getStartlistTemplate(PointerList<Vorlage_t>& list);

private:
    // The answers an older version kept with the held copies, taken over
    // by the office's decisions (OfficeDecisions::standAgainst()): the rows
    // kept for them are dropped, the questions stay.
    bool takeOverAnswers();
    // The held copies of the sheet's start numbers; of all for WbId 0.
    bool dropHeldCopies(int WbId);
    bool createHeldTable();
    // The held copies of the rows the condition (a WHERE clause or empty)
    // selects.
    bool readHeld(const QString& where, QList<HeldCopy>& copies);
    // "BEGIN TRANSACTION <name>;DELETE FROM <table>;", then COMMIT and
    // VACUUM, or ROLLBACK; false when any step failed. Inside an open
    // transaction (a caller's savepoint) only the DELETE, which that
    // transaction commits or rolls back.
    bool clearTable(const char* table, const char* transaction);
    int lookUp(const QString& statement);
    // The first column of the first row in value, 0 without a row; false
    // when the statement failed.
    bool lookUp(const QString& statement, int& value);
};
