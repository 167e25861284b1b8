// Whether a connection's file takes writes now, learnt from its writes: the
// one home of JorvDB::writeAccess() and of how long a statement waits for
// another program.
//
// - The busy wait: a statement that meets another connection's lock waits
//   for it up to busyTimeoutMs, as long as the file is not known to be held.
// - Held: a write that another connection's lock refused past the wait
//   means the file is held until a write of the connection reaches the file
//   or the probe finds that a commit would pass now. A read or a ROLLBACK
//   that runs proves nothing: a program that reads the file (a backup, a
//   viewer left on a table) lets every read pass and still refuses every
//   commit. A read that a lock refused (a writer holds the file exclusively)
//   is held until a statement runs again. While the file is held, nothing
//   waits: a window that reads or writes many times in a row waits once.
// - The probe (look()): never waits. On a file held, it asks for the lock a
//   commit needs; otherwise for the write lock, which a reader does not
//   block: a reader a write would simply wait for is no hold. A lock it
//   meets is told, but only a refused write sets the held state.
// - May not be written: a file opened for reading, write-protected (or on
//   a read-only medium), in a folder where the journal of a write cannot be
//   made, a write password not entered, a set-up that failed, or a write
//   the file refused as read-only. Each is told with its reason and what to
//   do, in the program's words: to open the file again only where nothing
//   else lets it take writes (untilOpenedAgain), else that write permission
//   given to the file or its folder is all it takes.
// - Until opened again: what SQLite opened for reading only (opened so, or
//   a file not writable then), a password not entered and a set-up that
//   failed take no write until the file is opened again, which the answer
//   says (untilOpenedAgain). A file SQLite opened for writing takes writes
//   again once it and its folder do, whether its folder was write-protected
//   at the opening or a write was refused later: a look finds it so (for a
//   protection found at the opening, once the connection did the set-up
//   the opening left undone, JorvDB::writeAccess).
//
// Not thread-safe: the connection calls it under its own lock.
#pragma once

#include <QElapsedTimer>
#include <QString>

#include <functional>

struct sqlite3;

// Whether a connection may write now, and if not, why (JorvDB::writeAccess).
struct WriteAccess
{
    enum State {
        Writable,    // a write would be taken now
        Held,        // another connection holds the file: ask again later
        Protected,   // the file may not be written, for the cause below
        Failed       // another error, the database's message in reason
    };
    enum Cause {
        NoCause,
        ReadOnly,     // a write-protected file or medium, or opened for reading only
        Password,     // a read or write password not entered
        SetUpFailed,  // the file could not be set up and stays open for reading
        Folder        // the file's folder takes no new file (the journal of a write)
    };
    State state = Writable;
    Cause cause = NoCause;
    // A clause in the program's words for a line of text ("die Datei ist
    // schreibgeschützt"); for Failed the database's message.
    QString reason;
    // What it is and what to do, for a box (rich text); empty while the
    // file is writable. It asks for the file to be opened again only where
    // untilOpenedAgain says that nothing else helps.
    QString advice;

    // Protected: what keeps the file from being written ends only with the
    // file opened again; else it may end while the file stays open (a
    // folder or file given write permission).
    bool untilOpenedAgain = false;

    bool writable() const { return state == Writable; }
};

class WriteAccessState
{
public:
    // How long a statement waits for a lock another connection holds on
    // the file before it is refused.
    static constexpr int busyTimeoutMs = 300;

    // Told when the file was found held (to look again later) and when,
    // found held, it is free again. Called from inside a statement.
    std::function<void()> onHeld;
    std::function<void()> onFree;

    // A file was opened (readOnly: for reading only): what its path and
    // the way it was opened say of it. Forgets everything learnt before.
    void opened(const QString& path, bool readOnly);
    // No file is open: nothing is known.
    void reset();
    // The file counts as read-only: opened so, not writable itself, or in
    // a folder that takes no journal.
    bool readOnlyFile() const { return openCause != WriteAccess::NoCause; }
    // The file counts as read-only since the opening for a cause that has
    // ended: SQLite opened it for writing, its set-up did not fail, and the
    // file and its folder take writes now (a folder given write permission
    // while the file is open).
    bool openingProtectionEnds(sqlite3* handle) const;
    // It ended: the set-up the opening left undone is done.
    void openingProtectionEnded() { openCause = WriteAccess::NoCause; }
    // The file's set-up failed for the reason given; it stays open for
    // reading.
    void setUpFailed(const QString& why) { setUpError = why; }

    // Told as a statement begins to wait for another connection's lock,
    // before its first pause, from inside the statement; the wait goes on
    // when it returns (a test lets the other connection go just then).
    // None by default.
    std::function<void()> onWait;

    // SQLite's busy handler (its argument the state).
    static int waitForLock(void* state, int count);
    // How many times a statement began to wait for another connection's
    // lock since the file was opened.
    quint64 waits() const { return waitsBegun; }
    // The milliseconds the waits asked to pause for in all since then: at
    // most busyTimeoutMs each, however long a busy machine kept a pause.
    quint64 pausedMs() const { return pausesAsked; }

    enum class Kind { Read, Write };
    // The text of the failure of the last call on handle (message: SQLite's
    // own, when it gave one): for another connection's lock the program's
    // text, and the file is held when a write was refused; for a write the
    // file refused as read-only the program's text of that cause; else the
    // database's message.
    QString failure(sqlite3* handle, Kind kind, const char* message = nullptr);
    // The last failure was a lock of another connection.
    bool failedByLock() const { return lastByLock; }
    // A read ran: a read refused before is in the way no more.
    void ran();
    // A statement that may write (exec) begins, and ran: when it ended a
    // transaction that changed rows with a commit (its own, or one opened
    // before it), the change reached the file, and the file takes writes.
    void writeStarts(sqlite3* handle);
    void writeRan(sqlite3* handle);
    // SQLite's rollback hook (its argument the state): a transaction was
    // rolled back, so its changes never reached the file.
    static void rolledBack(void* state);
    // The file is known to be held by another connection.
    bool held() const { return writeHeld || readHeld; }

    // The file may not be written for what it and its opening say, or for
    // a write it refused as read-only (looked at again when now is true).
    bool mayNotWrite(sqlite3* handle, bool now);
    // The answer for a file that may not be written (or that the connection
    // itself keeps locked); password: a password was not entered.
    WriteAccess protectedAccess(sqlite3* handle, bool password) const;
    // From what the connection found last, without a statement.
    WriteAccess known() const;
    // Looks at the file without waiting; the caller is outside a
    // transaction. keep: a write transaction the look took stays open for
    // the caller to end (when the answer is Writable).
    WriteAccess look(sqlite3* handle, bool keep = false);

    // The program's texts of a file another program uses.
    static QString busyText();
    static QString heldText();

private:
    static WriteAccess heldAccess();
    // A write reached the file.
    void wrote();
    void noteHeld(Kind kind);
    void free();
    // A write was refused because the file may not be written: why, from
    // SQLite's extended code.
    void noteReadOnly(int extendedCode);
    // Looks whether the file and its folder may be written again after a
    // write was refused as read-only.
    void lookAtRefusal();

    QString fileName;
    // Why the file counts as read-only since it was opened.
    WriteAccess::Cause openCause = WriteAccess::NoCause;
    // Why a write was refused as read-only; until a write passes.
    WriteAccess::Cause refusedCause = WriteAccess::NoCause;
    QString setUpError;
    // The connection's count of changed rows when its transaction began,
    // and whether one was rolled back since.
    int changesMark = 0;
    bool rollback = false;
    bool writeHeld = false;
    bool readHeld = false;
    bool lastByLock = false;
    // The probe looks: a lock met is not waited for.
    bool looking = false;
    // Since the current wait began.
    QElapsedTimer waitClock;
    quint64 waitsBegun = 0;
    quint64 pausesAsked = 0;
};
