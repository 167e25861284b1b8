// Merges the clubs and persons an importer read into the address part of an
// open database. Every imported record is matched against the stored ones
// (same record, or a similar one the user confirms); a stored record is
// changed only after the user confirmed the differences; new records are
// stored or handed to the editor hooks. The importer's temporary IDs are
// replaced by database IDs in the engine's own copies of its lists, which
// keep the importer's order: position i of both lists is the same record.
// The stored person each person was mapped to is kept with what the import
// itself wrote of it (MappedPersons), for the entries engine to check its
// entries against; what the look-up of a person asked and was answered is
// handed to the editor opened for it, which does not ask it again.
//
// Each record is stored in a savepoint of its own inside the import's write
// transaction (ImportTransaction), which is committed every few hundred
// records and before every question or editor; an import that stops halfway
// keeps what was committed. The summary counts as new what the commits that
// succeeded stored (ImportTransaction::whenCommitted()), written once the
// import's last commit ran; a record stored in records whose commit the
// file refused is named as not taken over, and stays new (ID 0) in the
// engine's lists. GUI thread only; questions and editors run modally inside
// the import.
#pragma once

#include "core/jorvdblist.h"
#include "model/athlete.h"
#include "model/club.h"

#include <QHash>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

class AddressDB;
class AddressImport;
class ImportTransaction;
class StoredClubs;
class StoredPersons;
template <typename T>
class StoredSearch;

// The stored persons that the persons of a source were mapped to (by their
// positions in the source's list), and what the import itself wrote of
// them since: what the entries of the import are checked against as they
// are stored. Another program may meanwhile delete a mapped person, give
// its ID to another one, or change it.
class MappedPersons
{
public:
    void clear();
    // The person at position was mapped to the stored person (its ID above
    // 0) as the import found, took over or stored it; storedNew: the import
    // stored it under its ID just now, so that whoever that ID was mapped to
    // before is gone. Positions are mapped in their order.
    void map(int position, const Athlete& person, bool storedNew);
    // The import itself wrote the stored person (the changes of the source
    // taken over, or the person saved in its editor).
    void written(const Athlete& person);
    // The stored person as the import last knew it under its ID (mapped or
    // written); null when it mapped none to the ID.
    const Athlete* known(int id) const;
    // The ID of the stored person position was mapped to; 0 when none.
    int id(int position) const;
    // The person position was mapped to, as it was mapped.
    const Athlete& at(int position) const;
    // Whether now, the person stored now under the ID that position was
    // mapped to, is still that person: the same person (names and birth
    // year, whatever its club) as mapped or as the import last wrote it, and
    // its ID not given to another person the import stored since.
    bool stillMeant(int position, const Athlete& now) const;

private:
    struct Mapping
    {
        Athlete person;
        // How many persons the import had stored anew under the ID.
        int generation = 0;
    };
    QVector<Mapping> mappings;
    QHash<int, int> generations;
    QHash<int, Athlete> latest;
};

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
    // Each club and person the last import stored that the file does not
    // hold (the commit that carried it was refused), with why: "name:
    // reason", as the summary's details list them. The summary names the
    // first shownNotStored of each kind, with their reasons.
    QStringList addressesNotStored;
    static constexpr int shownNotStored = 20;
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
    // The persons are looked up in the clubs as StoredPersons keeps them
    // (read again after they were let go): the way the look-ups without
    // editors are checked against. With editors they are always.
    bool referenceLookUps = false;
    JorvDBList<Club> vereine;
    JorvDBList<Athlete> sportler;
    // The stored persons that the persons of sportler were mapped to (at
    // the same positions).
    MappedPersons mappedPersons;

public slots:
    // Bit 0: the nations of the last import's clubs and persons, bit 1 the
    // federations of its clubs, each missing one stored as a new row (in
    // the running import's transaction, else in one of its own). The
    // summary counts what the file holds once committed and names each
    // name not taken over, with why; false when there is one (the stored
    // names could not be read, a row or the commit was refused).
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
    // The same for a person; true with the person as written in written
    // when the import wrote it. With meant (the person as the look-up found
    // it), a row that holds another person now is left as it is.
    bool confirmSportlerChanges(int dbId, Athlete& imported, AddressDB* db, Athlete* written = nullptr,
                                const Athlete* meant = nullptr);
    // Why the stored persons could not be read, as rich text.
    QString personsUnreadText(AddressDB* db) const;
    bool mergeNationen(AddressDB* db);
    bool mergeVerbaende(AddressDB* db);
    // Appends to the summary the blocks of the clubs and persons of the
    // last address import, each once, as the file holds them: what the
    // commits that succeeded stored counts as new; what the import stored
    // that no commit carried (the transaction was lost) is named as not
    // taken over and becomes new again (ID 0) in the engine's lists. Called
    // once the import's last commit ran or was refused, while its
    // transaction is still set.
    void reportAddresses();
    // Appends to the summary heading (%1: how many) and the records not
    // taken over, each named (a text of the file) with why (rich text): the
    // first shownNotStored, then how many more. Each goes to details, when
    // given, as "name: reason" without markup (and the summary says the
    // details list the others); detailsCut tells that one block was cut.
    void reportNotTakenOver(const QString& heading, const QVector<QPair<QString, QString>>& named,
                            QStringList* details);
    bool detailsCut = false;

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
    // What the look-up of the person being imported told the user and was
    // answered (its editor asks none of it again); null outside the
    // import's persons.
    const RecordAnswers* lookUpAnswers() const;
    // The same of the club being imported; null outside the import's clubs.
    const RecordAnswers* clubLookUpAnswers() const;

private:
    bool importAddressRecords(AddressImport* importer, bool read, AddressDB* db);
    void nationsFromSportler();
    void prepareVereine();
    bool importVereine(AddressDB* db);
    bool importSportler(AddressDB* db);
    // What became of the records of one kind (clubs, persons, names) of
    // the running import, for its summary: its block is yet to be written
    // (due), how many were found stored or were faulty, the positions of
    // those stored new, and of them those the file holds, as the commits
    // that succeeded told.
    struct Tally
    {
        bool due = false;
        int identical = 0;
        int faulty = 0;
        QVector<int> storedNew;
        QSet<int> inFile;
    };
    // The record at position was stored new (by the running import's
    // transaction or by an editor): counted once the file holds it.
    void tallyStored(Tally& tally, int position);
    // The positions stored new that the file does not hold.
    static QVector<int> notInFile(const Tally& tally);
    // Stores each text missing from the stored names as a row of table; the
    // summary line with the counts, and the texts not taken over under
    // notTakenOver. readStored(QStringList&) reads the stored names, as one
    // state of the file; when the file would not give them, none is taken
    // over and unreadText (%1: why) says so. False when one is not taken
    // over.
    template <class Row, class ReadStored>
    bool mergeNames(AddressDB* db, const QStringList& texts, ReadStored readStored, const QString& unreadText,
                    const QString& summary, const QString& notTakenOver, const char* debugLine);

    AddressImport* readImporter = nullptr;
    bool readResult = false;
    StoredClubs* clubSearch = nullptr;
    StoredPersons* personSearch = nullptr;
    const RecordAnswers* personAnswers = nullptr;
    const RecordAnswers* clubAnswers = nullptr;
    Tally clubTally;
    Tally personTally;
};
