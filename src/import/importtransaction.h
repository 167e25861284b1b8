// The write transaction of one import run. Every record (a club, a person,
// an entry with its team) is stored in a savepoint of its own inside one
// transaction that holds the file's write lock: a refused record leaves
// nothing, and the file is not locked and unlocked around every statement.
// The transaction is committed every few hundred records and before every
// box, question, dialog or editor opens (other windows write to the file
// while those run), and when the object goes; the next record opens a new
// one. The change signals of the records come with each commit.
//
// A commit the file refuses, or a failure after which SQLite ended the
// transaction by itself, loses the records stored since the last commit:
// lost() tells, every later store() is refused, and the import ends with
// lostText(). A record an editor saves is committed on its own
// (commitRecord()): a refused commit undoes it alone, and its editor says
// why. What the import reports stored is what whenCommitted() was told of:
// the records of the commits that succeeded. GUI thread only.
#pragma once

#include "core/jorvdb.h"
#include "core/usermessages.h"

#include <QString>

#include <functional>
#include <vector>

class ImportTransaction
{
public:
    explicit ImportTransaction(JorvDB* db);
    ~ImportTransaction();
    ImportTransaction(const ImportTransaction&) = delete;
    ImportTransaction& operator=(const ImportTransaction&) = delete;

    // Runs steps in a savepoint (name) inside the import's transaction;
    // false when a step failed (the record left nothing) or the
    // transaction was lost.
    template <class Steps>
    bool store(const char* name, Steps steps)
    {
        if (!prepareStore())
            return false;
        storing = true;
        const bool ok = db->inSavepoint(name, steps);
        storing = false;
        return finishStore(ok);
    }
    // Commits what was stored since the last commit; false when that was
    // lost. Inside a record's savepoint nothing is committed.
    bool commit();
    // The same for a record stored alone after a commit (an editor's save):
    // a commit the file refuses undoes that record only, and the import goes
    // on; false then, with the file's reason in why.
    bool commitRecord(QString& why);
    bool lost() const { return lostRecords; }
    // The message of a lost transaction for the user.
    QString lostText() const;
    // Runs done once the record stored last (by a store() that succeeded,
    // or by an editor on its own) is in the file: at once when it is (it
    // was stored without the import's transaction, also after the
    // transaction was lost), else after the commit that carries it. Never
    // when that commit is refused or the transaction lost: the record is not
    // in the file then.
    void whenCommitted(std::function<void()> done);
    // How many boxes, questions, dialogs and editors have run so far (in
    // whose event loops other parts of the program may have written).
    int eventLoops() const { return loops; }

    // Records stored between two commits.
    static constexpr int batchSize = 250;

private:
    // Commits a full batch and opens the transaction when none is open;
    // false once it was lost.
    bool prepareStore();
    bool finishStore(bool ok);
    void markLost();
    // Runs what waited for the commit that succeeded.
    void runCommitted();

    JorvDB* db;
    bool storing = false;
    bool lostRecords = false;
    QString reason;
    // Records stored since the last commit.
    int uncommitted = 0;
    // What waits for the next commit (whenCommitted()).
    std::vector<std::function<void()>> waiting;
    int loops = 0;
    UserPromptHandler previousPrompts;
    DialogRunner previousDialogs;
};
