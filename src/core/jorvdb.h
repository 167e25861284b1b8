// Base of every database file of the system: one SQLite connection, SQL as
// text, the file's identity record (table "Descriptor") and its locks.
//
// open() reads the file and lets init() check or set it up inside one
// transaction, so that a set-up is stored whole or not at all. A file that
// another program holds locked past the busy wait is busy: it is closed
// untouched and the user is asked, through askUser(), whether to try again;
// it is never taken for a new file or one of another kind.
#pragma once

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include "writeaccess.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class SqlStatement;

enum {
    REGLEMENT_DB_MAGIC = 640925,
    ADDRESS_DB_MAGIC = 940829,
    MELDELISTE_DB_MAGIC = 640111,
    WERTUNGSLISTE_DB_MAGIC = 640112,
    ROREZARIVIVEZE_DB_MAGIC = 640113
};

struct QueryResult
{
    QStringList columnNames;
    QStringList columnTypes;
    QList<QStringList> rows;
};

// What came of a read of the file (JorvDB::read()): read whole, or not,
// because another program holds the file (Held: it can be read again once
// the file is free, which JorvDB::freeAgain() tells) or for another reason
// (Failed). A read that was not made says nothing of what the file holds:
// it is neither "none" nor "empty".
struct FileRead
{
    enum State { Read, Held, Failed };
    State state = Read;
    // Why it was not read: for Held the program's words (JorvDB::heldText()),
    // else the database's message; empty when it was read.
    QString reason;

    bool read() const { return state == Read; }
    bool held() const { return state == Held; }
};

// The current row of JorvDB::queryRows, read column by column without the
// text copy of every value: numbers as intFromText reads a value's text,
// texts as query() gives them.
class JorvDBRow
{
public:
    explicit JorvDBRow(sqlite3_stmt* statement) : statement(statement) {}
    int integer(int column) const;
    // The same number in 64 bits, for values that need them (time stamps).
    qint64 integer64(int column) const;
    QString text(int column) const;
    // The text of a column, or a null text past the last column (as
    // QStringList::value() gives it for a row of query()).
    QString value(int column) const;
    // A text column's bytes as stored, valid while the row is current, with
    // their number in size; null for a column that holds no text.
    const char* textBytes(int column, int& size) const;
    // The number of columns of the row.
    int count() const;

private:
    sqlite3_stmt* statement;
};

class JorvDB : public QObject
{
    Q_OBJECT
public:
    JorvDB();
    ~JorvDB() override;

    // Opens the file and lets init() check or set it up. A file another
    // program holds locked past the busy wait is busy: it is closed again
    // untouched and the user is asked whether to try again; a file is set
    // up as new only when it could be read and holds no table at all.
    bool open(const QString& path, bool readOnly);
    void close();
    virtual bool init();

    static QString errorText(int code);
    // Error text of a value refused because it holds a NUL character.
    static QString embeddedNulText();
    // Error text of a file that another program held locked.
    static QString busyText();
    // Error text of a statement refused because another program holds the
    // file: it can be repeated once that program is done.
    static QString heldText();
    static QString sqliteVersion();
    // How long a statement waits for a lock another connection holds on the
    // file (a reader, a backup) before it is refused (with heldText()).
    // Once a write was refused, the file is held until a write passes or
    // writeAccess() finds that one would (a read that runs proves nothing);
    // a read refused, until a statement runs again. Meanwhile no lock is
    // waited for: a window that reads or writes many times in a row while
    // another program holds the file waits once, not once per statement
    // (WriteAccessState).
    static constexpr int busyTimeoutMs = WriteAccessState::busyTimeoutMs;
    // While the file is held, it is looked at this often (without waiting)
    // until it is free again; then freeAgain() is emitted.
    static constexpr int heldLookMs = 250;

    bool exec(const char* sql, int* rowId = nullptr);
    bool exec(const QString& sql, int* rowId = nullptr);
    int execInsert(const char* sql);
    int execInsert(const QString& sql);
    // A record table's store statement, prepared once per shape and run
    // with its values bound; the same results, errors and log line as
    // exec() of its text. A text value that holds a NUL character is
    // refused before anything runs (it would be stored cut at the NUL).
    bool exec(const SqlStatement& statement, int* rowId = nullptr);
    int execInsert(const SqlStatement& statement);
    bool query(const char* sql, QueryResult& result);
    bool query(const QString& sql, QueryResult& result);

    // Several queries under one hold of the object's lock (a read that
    // needs a query per row takes the lock once). While it lives, no other
    // operation of the object may be called: the lock is not recursive.
    class QueryBatch
    {
    public:
        explicit QueryBatch(JorvDB* db) : db(db), locker(&db->mutex) {}
        bool query(const QString& sql, QueryResult& result);
        // A query run very often with the same text (once per score sheet):
        // prepared once and kept while the file is open, run with the
        // integers values bound to its parameters ?1, ?2, ..., every row
        // handed to row() as queryRows() does. row() must not run the same
        // query again.
        bool queryKept(const char* sql, const QVector<qint64>& values,
                       const std::function<void(const JorvDBRow&)>& row);

    private:
        JorvDB* db;
        QMutexLocker locker;
    };

    // Runs steps inside the savepoint name: all or nothing. When a step or
    // the release fails, everything since the savepoint is rolled back and
    // lastError keeps the reason of the failure. Outside a transaction the
    // savepoint is one; inside, it nests in it, so several operations that
    // use savepoints themselves can be grouped in one.
    //
    // Changes announced meanwhile (announce()) are held: they are made once
    // the outermost savepoint was released, and dropped with a part that is
    // rolled back, so that no receiver hears of a change that is undone.
    //
    // The outermost level is a transaction of its own that takes the file's
    // write lock at once (BEGIN IMMEDIATE): a step that reads before it
    // writes could not get the lock later while another connection holds
    // it, whereas the lock taken first is waited for as any busy file is.
    // When its COMMIT is refused (while another connection reads the file)
    // it ends with a ROLLBACK, so a refused write always leaves the
    // connection in the state it found it in.
    template <class Steps>
    bool inSavepoint(const char* name, Steps steps)
    {
        const int mark = holdAnnouncements();
        const bool outermost = !inTransaction();
        bool ok = beginSavepoint(name, outermost);
        if (ok)
            ok = endSavepoint(name, steps(), outermost);
        releaseAnnouncements(mark, ok);
        return ok;
    }
    // A write transaction over many savepoints (a whole import): BEGIN
    // IMMEDIATE takes the file's write lock at once. Announcements are held
    // until commitWrite() and dropped by rollbackWrite() or by a commit that
    // fails, which rolls everything back. beginWrite() is false, with the
    // reason in lastError, when a transaction is open already or the file
    // refuses the lock; commitWrite() when the commit was refused or the
    // transaction had ended meanwhile (SQLite rolls a transaction back by
    // itself after some failures), and what it held is lost then.
    bool beginWrite();
    bool commitWrite();
    void rollbackWrite();
    // A transaction opened by beginWrite() is open.
    bool inWrite() const { return writeMark >= 0; }
    // Makes a change known by calling announcement: at once, or, while a
    // savepoint of inSavepoint() is open, after the outermost one was
    // released. GUI thread only, as the change signals it emits.
    template <class Announcement>
    void announce(Announcement announcement)
    {
        if (heldDepth == 0)
            announcement();
        else
            held.emplace_back(std::move(announcement));
    }
    // A transaction is open on the connection (VACUUM cannot run then).
    bool inTransaction();

    // Runs steps (reads) in one read transaction: what they read is one
    // state of the file, and no write lock is taken, so a file the
    // connection may only read (write-protected, a password not entered) is
    // read all the same, and another program that reads the file meanwhile
    // is no hindrance. Inside a transaction the steps simply run. False
    // when the file could not be read or a step failed, with the reason in
    // lastError.
    template <class Steps>
    bool inReadTransaction(Steps steps)
    {
        const bool own = !inTransaction();
        if (own && !beginRead())
            return false;
        const bool ok = steps();
        if (own)
            endRead(ok);
        return ok;
    }

    // The one way for a window or a reader to read the file and tell a read
    // the file refused from one that found nothing: runs steps (reads) as
    // inReadTransaction() runs them, as one state of the file, and tells
    // what came of them. Held when another program's lock refused any
    // statement of them, whatever the steps made of it; Failed when any
    // other statement failed or a step said so (false, the reason in
    // lastError); otherwise Read. Not inside a QueryBatch.
    template <class Steps>
    FileRead read(Steps steps)
    {
        const ReadMark mark = readMark();
        const bool ok = inReadTransaction(steps);
        return readSince(mark, ok);
    }

    // Now: looks at the file; Known: answers from what the connection found
    // last, without a statement.
    enum class Look { Now, Known };
    // May this connection write now, and if not, why: another connection
    // holds the file (a write was refused, or a writer holds it now: ask
    // again later), the file may not be written (a write-protected file or
    // medium, a folder that takes no journal, a password not entered, a
    // set-up that failed), or another error. Looking never waits for a lock
    // and leaves the connection as it was; a reader that a write would wait
    // for is no hold. Inside a transaction of its own the connection does
    // not look. A file opened for writing whose folder (or the file itself)
    // took no write at the opening is looked at whether it does now, here
    // and by every write: then the set-up the opening left undone is done,
    // as the opening does it (init(), in one transaction, its lock taken
    // without waiting; nothing asked of the user), and the file takes
    // writes when it is done; a set-up that fails leaves the file to be
    // read, as at the opening.
    WriteAccess writeAccess(Look look = Look::Now);
    // How many times a statement of the connection began to wait for
    // another connection's lock since the file was opened.
    quint64 lockWaits() const { return access.waits(); }
    // The milliseconds those waits asked to pause for in all: at most
    // busyTimeoutMs each, however long a busy machine kept a pause.
    quint64 lockPausesMs() const { return access.pausedMs(); }
    // Told as a statement of the connection begins to wait for another
    // connection's lock, from inside the statement (under the connection's
    // lock, which it must not take); the wait goes on when it returns. A
    // test lets the other connection go just then. None by default.
    void setLockWaitHook(std::function<void()> hook) { access.onWait = std::move(hook); }
    bool columns(const char* table, QueryResult& result);
    // Runs a query and hands every result row to row() as it is read; the
    // same locks and errors as query(). For large results read in bulk.
    // row() runs under the database's lock: it must not use the database.
    bool queryRows(const char* sql, const std::function<void(const JorvDBRow&)>& row);
    QStringList tables();
    // The names of the file's indexes.
    QStringList indexes();
    bool tableExists(const QString& name);
    // 0 when the rows cannot be counted: ask it inside read(), which tells a
    // count the file refused from no rows.
    int count(const char* table, const char* condition = nullptr);
    // A value read outside read() that the file refused: the reader took a
    // default for it, which read() would have told as the file's state.
    // Logged as a warning naming what was read, so that such a reader shows
    // in the log.
    void unreadOutsideRead(const QString& what);
    // The file's data version as this connection sees it: it changes when
    // another connection committed a change of the file since, never for
    // this connection's own. -1 when it cannot be read.
    qint64 dataVersion();
    bool vacuum();

    bool readDescriptor();
    bool writeDescriptor();
    int magic();
    QString version();
    bool setMagic(int magic);
    bool setVersion(const char* text);
    // The same for a text that may hold a NUL byte: such a text is refused
    // (it would be stored cut at the NUL).
    bool setVersion(const QByteArray& text);
    bool setReadPassword(const char* password);
    bool setWritePassword(const char* password);
    bool unlockRead(const char* password);
    bool unlockWrite(const char* password);

    bool isOpen() const { return handle != nullptr; }
    // The last open() found the file locked by another program and the user
    // did not try again: the file is closed, untouched, and must be neither
    // set up anew nor put aside.
    bool isBusy() const { return busy; }
    // The file could be read and holds no table at all: a new file, the
    // only kind init() may set up.
    bool isNewFile();

    // crypt(3) DES text of a password, salted with its own first two
    // characters; empty when the password cannot be hashed that way.
    static QString passwordHash(const char* password);

signals:
    void newDB();
    // The file, found held by another connection, is free again. Told
    // through the event loop, never from inside a statement.
    void freeAgain();

public:
    int expectedMagic = -1;
    QString lastError;
    sqlite3* handle = nullptr;
    QString fileName;
    bool readLocked = false;
    bool writeLocked = false;
    bool descriptorValid = false;
    int descriptorMagic = -1;
    QString descriptorVersion;
    QString rdPasswd;
    QString wrPasswd;
    QMutex mutex;

protected:
    // False for files the program only reads (the rules database): opening
    // a missing file then fails instead of creating an empty one.
    bool createsMissingFile = true;

private:
    enum class Opening { NotOpened, Accepted, Refused, Busy };
    Opening openOnce(const QString& path, bool readOnly);
    // Asks the user whether to open the busy file again.
    static bool tryAgain(const QString& path);
    bool busy = false;
    // What the connection learnt of whether its file takes writes.
    WriteAccessState access;
    QTimer heldLook;
    // The message of the last statement the file refused (not for a lock).
    QString lastFailure;
    // Told by the access state: the file found held, or free again.
    void heldFound();
    void freeFound();
    void lookAgain();
    // Of writeAccess(Look::Now) and of every write, outside a transaction,
    // for a file that counted as read-only since the opening for a cause
    // that has ended: the set-up the opening left undone. False when there
    // is none to do; else true, with what the look met when the file was
    // not set up (another connection's lock, an error) in met, if given, or
    // a Writable one once it was tried.
    bool setUpOnceWritable(WriteAccess* met = nullptr);
    // Why the set-up (init()) failed.
    QString setUpFailure() const;
    // How many statements were refused so far, and how many of them by
    // another connection's lock (read()).
    struct ReadMark
    {
        quint64 refused = 0;
        quint64 byLock = 0;
    };
    ReadMark readMark();
    // What came of a read that began at mark; ok: what its steps said.
    FileRead readSince(const ReadMark& mark, bool ok);
    // A statement was refused (or could not run), for the reason given.
    void noteRefusal(const QString& reason);
    ReadMark refusals;
    QString lastRefusal;
    // The read transaction of inReadTransaction(): begun, and ended
    // (committed when ok, else rolled back).
    bool beginRead();
    void endRead(bool ok);
    bool queryUnlocked(const char* sql, QueryResult& result);
    // The names of the schema's rows that the statement (of name and sql)
    // selects.
    QStringList schemaNames(const char* statement);
    // The UTF-8 text of a statement; false, with the error text set, for a
    // text that holds a NUL character.
    bool statementText(const QString& sql, QByteArray& utf8);
    // Column names and declared types by column position, as the last query
    // gave them: a query of the same table reuses them instead of decoding
    // them again.
    using ColumnTexts = std::vector<std::pair<std::string, QString>>;
    static QString columnText(ColumnTexts& known, int column, const char* utf8);
    ColumnTexts columnNameTexts;
    ColumnTexts columnTypeTexts;
    bool beginSavepoint(const char* name, bool outermost);
    bool endSavepoint(const char* name, bool ok, bool outermost);
    // exec() of one statement without values (a transaction's or a
    // savepoint's), prepared once and kept while the file is open.
    bool execKept(const QByteArray& sql);
    // Whether a statement may run (the file open, not locked); else false
    // with the reason in lastError. The caller holds the lock.
    bool mayExec();
    // The same for a query (the file open, not read-locked).
    bool mayRead();
    // Ends a transaction whose end was refused: ROLLBACK, keeping the
    // reason of the refusal in lastError.
    void rollBackOpenTransaction();
    // The number of held announcements when beginWrite() opened its
    // transaction; -1 while none is open.
    int writeMark = -1;
    // Opens one level of held announcements; the number held so far.
    int holdAnnouncements();
    // Closes a level: on failure the announcements since mark are dropped;
    // leaving the outermost level makes the ones held.
    void releaseAnnouncements(int mark, bool ok);
    int heldDepth = 0;
    std::vector<std::function<void()>> held;
    bool setPassword(const char* column, const char* password);
    bool unlock(const char* password, const QString& stored, bool& lock);
    void setErrorCode(int code) { lastError = errorText(code); }
    // The statements of QueryBatch::queryKept(), execKept() and the store
    // statements by their text; finalized when the file is closed.
    struct KeptStatement
    {
        std::string text;
        sqlite3_stmt* statement;
        // The bytes of text that the statement took; the rest of the text
        // holds the statements that follow it.
        int length;
    };
    std::vector<KeptStatement> keptStatements;
    // The first statement of sql, prepared when it is first asked for;
    // length, when given, receives the number of bytes of sql it took.
    sqlite3_stmt* keptStatement(const char* sql, int* length = nullptr);
    void finalizeKeptStatements();
    // Prepares and steps a query (the caller holds the lock): start() once
    // before the first step, row() on every row.
    bool runQueryUnlocked(const char* sql, const std::function<void(sqlite3_stmt*)>& start,
                          const std::function<void(sqlite3_stmt*)>& row);
    // The message of the failure of the last call of a read or a write:
    // SQLite's own (or message when given), or the program's text for a
    // refusal by another connection's lock or by a file that may not be
    // written, which the access state notes.
    QString sqliteMessage(WriteAccessState::Kind kind, const char* message = nullptr);
};
