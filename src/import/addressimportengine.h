// Merges the clubs and persons an importer read into the address part of an
// open database. Every imported record is matched against the stored ones
// (same record, or a similar one the user confirms); a stored record is
// changed only after the user confirmed the differences; new records are
// stored or handed to the editor hooks. The importer's temporary IDs are
// replaced by database IDs in the engine's own copies of its lists, which
// keep the importer's order: position i of both lists is the same record.
//
// Each record is stored in a savepoint of its own inside the import's write
// transaction (ImportTransaction), which is committed every few hundred
// records and before every question or editor; an import that stops halfway
// keeps what was committed. GUI thread only; questions and editors run
// modally inside the import.
#pragma once

#include "core/jorvdblist.h"
#include "model/athlete.h"
#include "model/club.h"

#include <QObject>
#include <QString>
#include <QVector>

class AddressDB;
class AddressImport;
class ImportTransaction;
class StoredClubs;
class StoredPersons;
template <typename T>
class StoredSearch;

class AddressImportEngine : public QObject
{
    Q_OBJECT

public:
    AddressImportEngine();
    ~AddressImportEngine() override;

    // Runs the importer and merges its clubs, then its persons. False when
    // there is no importer, the importer fails, a new club gets no ID or
    // (unless keepInvalidSportler) a new person gets none.
    bool importAddresses(AddressImport* importer, AddressDB* db, bool quiet);

    // HTML texts of the last import.
    QString errorText;
    QString report;
    // Set by each import: no similarity questions, no UCI-ID warnings, no
    // closing summary.
    bool quiet = false;
    // New records go to the editor hooks instead of being stored directly.
    bool interactive = false;
    // A club found in the database is compared with it; changes are asked.
    bool askClubChanges = true;
    // Clubs that no imported person belongs to are left out.
    bool dropClubsWithoutPersons = true;
    // A new person that gets no ID is counted as faulty instead of ending
    // the import.
    bool keepInvalidSportler = false;
    // The most stored persons read kept for the look-ups (each club's
    // narrowed to those that its imported persons still to come find):
    // past it the other clubs are let go and read again when needed.
    int keptPersonsBound = 50000;
    JorvDBList<Club> vereine;
    JorvDBList<Athlete> sportler;
    // Position i: the stored person that person i of sportler was mapped
    // to, as it was stored then (found, with the changes taken over, or
    // stored new); ID 0 when it got none. What its ID is checked against
    // later: another program may have deleted that person since and given
    // its ID to another one.
    QVector<Athlete> mappedPersons;

public slots:
    // Bit 0: the nations of the last import's clubs and persons, bit 1 the
    // federations of its clubs, each missing one stored as a new row.
    virtual bool importNationen(AddressDB* db, unsigned flags);
    // Hooks for new or incomplete records. A hook that stores the record
    // leaves its database ID in the record's ID.
    virtual void editVerein(AddressDB* db, Club* club);
    // Base: tells the user that the person is incomplete; ID 0.
    virtual void invalidSportler(AddressDB* db, Athlete* person);
    virtual void editSportler(AddressDB* db, Athlete* person);

protected:
    // Asks before writing the imported values into the stored record of
    // that ID; values missing in the store are written without a question.
    void confirmVereinChanges(int dbId, Club& imported, AddressDB* db);
    // The same for a person: the person as stored afterwards (as read, or as
    // written); ID 0 when it could not be read.
    Athlete confirmSportlerChanges(int dbId, Athlete& imported, AddressDB* db);
    // Why the stored persons could not be read, as rich text.
    QString personsUnreadText(AddressDB* db) const;
    bool mergeNationen(AddressDB* db);
    bool mergeVerbaende(AddressDB* db);

    // The write transaction of the running import: the entries engine
    // opens one for its whole run, an address import on its own opens its
    // own. Null between imports.
    ImportTransaction* transaction = nullptr;
    // An importer whose lists were read just before (for the summary of the
    // import dialog), with the result of that run: the next import takes
    // the lists as they are instead of running the importer again, and
    // forgets it.
    void takeAsRead(AddressImport* importer, bool result);
    // Runs the importer unless it was taken as read, and takes it as read:
    // its result.
    bool readFirst(AddressImport* importer);
    // Ends the import with the message of a lost transaction; false then.
    bool stillStoring();
    // What the editors opened by the running import check their club or
    // person against (the stored records as the import follows them); null
    // outside the import's clubs and persons.
    StoredSearch<Club>* storedClubs() const;
    StoredSearch<Athlete>* storedPersons() const;

private:
    bool importAddressRecords(AddressImport* importer, bool read, AddressDB* db);
    void nationsFromSportler();
    void prepareVereine();
    bool importVereine(AddressDB* db);
    bool importSportler(AddressDB* db);
    // Stores each text missing from known as a row of table; the summary
    // line with the counts.
    template <class Row>
    void mergeNames(AddressDB* db, const QStringList& texts, const QStringList& known, const QString& summary,
                    const char* debugLine);

    AddressImport* readImporter = nullptr;
    bool readResult = false;
    StoredClubs* clubSearch = nullptr;
    StoredPersons* personSearch = nullptr;
};
