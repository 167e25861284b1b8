// The office's competition database ("Velto.ldb"): the competition database
// with the start list (table "starterliste"), which gives every sheet its
// start number, and the start-list template (table "vorlage").
#pragma once

#include "core/jorvdblist.h"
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
    // The start number of the sheet's start-list row, 0 without one.
    int getStartNr(int WbId) override;
    // Read together, a statement per few hundred sheets.
    void getStartNrs(QHash<int, int>& numbers, const QList<int>& ids) override;
    // Every row of the start list.
    bool getStarterIds(QList<StarterIdPair>& list) override;

    // Start list.
    bool clearStartlist();
    bool setStartNr(const StarterIdPair& entry);
    int countStartlist();
    bool deleteStartNr(int WbId);
    // The sheet of a start number, 0 when none.
    int getWbIdByStartNr(int StartNr);
    // The same in wbId (0 when none); false, with the reason in lastError,
    // when the start list cannot be read.
    bool findWbIdByStartNr(int StartNr, int& wbId);

    // Start-list template.
    bool clearTemplate();
    bool addTemplateEntry(const Vorlage_t& entry);
    bool getStartlistTemplate(PointerList<Vorlage_t>& list);

private:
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
