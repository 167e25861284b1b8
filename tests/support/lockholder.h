// Another connection to a database file that holds one of SQLite's locks on
// it, as another program of the suite, a backup or a viewer does: SHARED
// through a SELECT stepped to its first row, RESERVED through BEGIN
// IMMEDIATE, EXCLUSIVE through BEGIN EXCLUSIVE, or EXCLUSIVE with a row of
// its own written (a burst of another program's work, committed as it lets
// go). It runs on a thread of its own and lets the lock go when it is
// released or destroyed, or, given a connection of the office, as soon as a
// statement of that connection begins to wait for it: a lock held for a
// moment, which the busy wait outlasts however busy the machine is.
//
// ReleaseWhenAsked lets such a lock go when the program asks the user for
// the n-th time: the other program finishes while the user reads the box.
// boxesWhenFreeTwice() frees the file again while the first box of its
// freeing stands open, and gives the boxes once the event loop ran what
// that queued.
// HoldAtLookUp takes such a lock just as the office begins to read a table.
// otherProgram() makes the holder a test's "hold" column names.
// freshView() reads a whole file through a connection of its own,
// intsElsewhere() a column of numbers, textsElsewhere() rows of texts, otherConnectionRuns() changes it
// through one.
#pragma once

#include "core/jorvdb.h"
#include "core/usermessages.h"
#include "eventwatch.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class LockHolder
{
public:
    enum Kind { Shared, Reserved, Exclusive, Burst };

    // Held until release(), or, with waiter, until a statement of waiter
    // begins to wait for the lock: the statement then goes on with the
    // lock gone.
    LockHolder(const QString& path, Kind kind, JorvDB* waiter = nullptr) : waiter(waiter)
    {
        const QByteArray file = path.toUtf8();
        worker = std::thread([this, file, kind] { run(file, kind); });
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [this] { return state != Starting; });
        }
        if (waiter)
            waiter->setLockWaitHook([this] { release(); });
    }
    ~LockHolder()
    {
        if (waiter)
            waiter->setLockWaitHook(nullptr);
        release();
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // The lock was taken (and may have gone again since).
    bool took() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return taken;
    }
    // The lock has gone (released, or waited for).
    bool gone() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return state == Done;
    }
    // Lets the lock go and waits until it is gone.
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            releaseAsked = true;
        }
        changed.notify_all();
        if (worker.joinable())
            worker.join();
    }

    static const char* name(Kind kind)
    {
        return kind == Shared ? "SHARED" : kind == Reserved ? "RESERVED" : kind == Exclusive ? "EXCLUSIVE" : "a burst";
    }

private:
    enum State { Starting, Holding, Done };

    void run(const QByteArray& file, Kind kind)
    {
        sqlite3* db = nullptr;
        sqlite3_stmt* reading = nullptr;
        bool ok = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
        if (ok && kind == Shared) {
            ok = sqlite3_prepare_v2(db, "SELECT * FROM sqlite_master;", -1, &reading, nullptr) == SQLITE_OK
                 && sqlite3_step(reading) == SQLITE_ROW;
        } else if (ok) {
            const char* begin = kind == Reserved ? "BEGIN IMMEDIATE;"
                                : kind == Exclusive
                                    ? "BEGIN EXCLUSIVE;"
                                    : "CREATE TABLE IF NOT EXISTS other_program ( n INTEGER ); BEGIN EXCLUSIVE; "
                                      "INSERT INTO other_program VALUES (1);";
            ok = sqlite3_exec(db, begin, nullptr, nullptr, nullptr) == SQLITE_OK;
        }
        {
            std::unique_lock<std::mutex> lock(mutex);
            taken = ok;
            state = Holding;
            changed.notify_all();
            changed.wait(lock, [this] { return releaseAsked; });
        }
        if (reading)
            sqlite3_finalize(reading);
        else if (ok)
            sqlite3_exec(db, kind == Burst ? "COMMIT;" : "ROLLBACK;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        std::lock_guard<std::mutex> lock(mutex);
        state = Done;
    }

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::thread worker;
    JorvDB* waiter = nullptr;
    State state = Starting;
    bool taken = false;
    bool releaseAsked = false;
};

// Another program that holds the file (hold "exclusive") or reads it (any
// other hold); none for an empty hold. The caller checks that it took its
// lock.
inline std::unique_ptr<LockHolder> otherProgram(const QString& path, const QString& hold)
{
    if (hold.isEmpty())
        return nullptr;
    return std::make_unique<LockHolder>(path, hold == QLatin1String("exclusive") ? LockHolder::Exclusive
                                                                                 : LockHolder::Shared);
}

// Another program that holds a lock of the kind given (a LockHolder::Kind);
// none for a kind below 0.
inline std::unique_ptr<LockHolder> otherProgram(const QString& path, int kind)
{
    if (kind < 0)
        return nullptr;
    return std::make_unique<LockHolder>(path, LockHolder::Kind(kind));
}

// While it lives, the holder's lock goes when the user is asked for the
// asked-th time (counted from 1; 0 or less: never); every prompt then goes
// on to the handler installed before (a PromptRecorder), which answers it.
class ReleaseWhenAsked
{
public:
    ReleaseWhenAsked(LockHolder& holder, int asked)
    {
        previous = setUserPromptHandler([this, &holder, asked](const UserPrompt& prompt) {
            if (++count == asked)
                holder.release();
            return previous ? previous(prompt) : standardUserPrompt(prompt);
        });
    }
    ~ReleaseWhenAsked() { setUserPromptHandler(previous); }
    ReleaseWhenAsked(const ReleaseWhenAsked&) = delete;
    ReleaseWhenAsked& operator=(const ReleaseWhenAsked&) = delete;

    // The prompts seen so far.
    int count = 0;

private:
    UserPromptHandler previous;
};

// The boxes shown as the file, found held before, is free again
// (JorvDB::freeAgain), each answered with its default button; while the
// first one stands open the file is free once more.
inline QList<UserPrompt> boxesWhenFreeTwice(JorvDB& db)
{
    QList<UserPrompt> boxes;
    const UserPromptHandler previous = setUserPromptHandler([&db, &boxes](const UserPrompt& prompt) {
        boxes << prompt;
        if (boxes.size() == 1)
            db.freeAgain();
        UserAnswer answer;
        answer.button = prompt.defaultButton;
        return answer;
    });
    db.freeAgain();
    // A check queued behind the box had its chance too.
    runQueued();
    setUserPromptHandler(previous);
    return boxes;
}

// Every row of every table, as text, table by table; read() runs a query
// and gives its rows.
inline QStringList dumpRows(const std::function<QList<QStringList>(const QString&)>& read)
{
    QStringList out;
    const QList<QStringList> tables = read(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                          "ORDER BY name;"));
    for (const QStringList& table : tables) {
        out << QStringLiteral("[%1]").arg(table.value(0));
        for (const QStringList& row : read(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid;").arg(table.value(0))))
            out << row.join(QLatin1Char('|'));
    }
    return out;
}

// Runs statements on the file through a connection of its own, as another
// program of the suite does; true when they all ran.
inline bool otherConnectionRuns(const QString& path, const char* sql)
{
    sqlite3* raw = nullptr;
    const bool ok = sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
                    && sqlite3_exec(raw, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(raw);
    return ok;
}

// Another program leaves the file so that the office's set-up of it fails
// (a view stands where the set-up makes the competitions' table); mend
// takes the view away again.
inline bool breakSetUp(const QString& path, bool mend)
{
    return otherConnectionRuns(path, mend ? "DROP VIEW wettkampf;"
                                          : "DROP TABLE wettkampf; CREATE VIEW wettkampf AS SELECT 1 AS ID;");
}

// The numbers of the first column of the rows a query reads, as a fresh
// connection of its own reads them (waiting up to waitMs for another
// connection's lock); none when it cannot read.
inline QList<int> intsElsewhere(const QString& path, const QByteArray& sql, int waitMs = 0)
{
    QList<int> found;
    sqlite3* raw = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_busy_timeout(raw, waitMs) == SQLITE_OK
        && sqlite3_prepare_v2(raw, sql.constData(), -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW)
            found << sqlite3_column_int(statement, 0);
    }
    sqlite3_finalize(statement);
    sqlite3_close(raw);
    return found;
}

// The rows a query reads, each as its values joined by "|", as a fresh
// connection of its own reads them (waiting up to waitMs for another
// connection's lock); none when it cannot read.
inline QStringList textsElsewhere(const QString& path, const QByteArray& sql, int waitMs = 0)
{
    QStringList rows;
    sqlite3* raw = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_busy_timeout(raw, waitMs) == SQLITE_OK
        && sqlite3_prepare_v2(raw, sql.constData(), -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
                row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)));
            rows << row.join(QLatin1Char('|'));
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(raw);
    return rows;
}

// The execution deductions of a sheet's judgements (table "wertung"), jury
// by jury, as a fresh connection of its own reads them (waiting up to waitMs
// for another connection's lock).
inline QList<int> executionsSeen(const QString& path, int wbId, int waitMs = 0)
{
    return intsElsewhere(path,
                         "SELECT AbzugAusf FROM wertung WHERE WbID = " + QByteArray::number(wbId)
                             + " ORDER BY Gericht;",
                         waitMs);
}

// The file's content as a fresh connection of its own reads it (waiting up
// to waitMs for another connection's lock).
inline QStringList freshView(const QString& path, int waitMs = 0)
{
    sqlite3* raw = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    if (raw)
        sqlite3_busy_timeout(raw, waitMs);
    const QStringList rows = dumpRows([raw](const QString& sql) {
        QList<QStringList> out;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(raw, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
            return out;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
            out << row;
        }
        sqlite3_finalize(stmt);
        return out;
    });
    sqlite3_close(raw);
    return rows;
}

// Another program that takes the file (exclusive) or reads it (read) just
// as the office begins to read the table named (a statement "FROM <table>"
// starts), and lets it go with the office's next statement: a hold of the
// look-up alone. With everyRead it takes the file again at every later
// read of the table, each time for that read alone. Made with a Text, it
// holds the file at the first statement whose text holds that text.
class HoldAtLookUp
{
public:
    struct Text
    {
        QByteArray text;
    };

    HoldAtLookUp(JorvDB* db, const QByteArray& table, const QString& kind, bool everyRead = false)
        : HoldAtLookUp(db, Text{"FROM " + table}, kind, everyRead)
    {
    }
    HoldAtLookUp(JorvDB* db, const Text& text, const QString& kind, bool everyRead = false)
        : db(db), table(text.text), kind(kind), everyRead(everyRead)
    {
        if (!kind.isEmpty())
            sqlite3_trace_v2(db->handle, SQLITE_TRACE_STMT, &HoldAtLookUp::traced, this);
    }
    ~HoldAtLookUp() { sqlite3_trace_v2(db->handle, 0, nullptr, nullptr); }
    HoldAtLookUp(const HoldAtLookUp&) = delete;
    HoldAtLookUp& operator=(const HoldAtLookUp&) = delete;

    // The other program held the file at the look-up, and let it go.
    bool took = false;
    bool released = false;

private:
    static int traced(unsigned, void* context, void* statement, void*)
    {
        auto* self = static_cast<HoldAtLookUp*>(context);
        const QByteArray sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if ((!self->holder || (self->everyRead && self->released)) && sql.contains(self->table)) {
            self->holder = otherProgram(self->db->fileName, self->kind);
            self->took = self->took || self->holder->took();
            self->released = false;
        } else if (self->holder && !self->released && !sql.contains(self->table)) {
            self->holder->release();
            self->released = true;
        }
        return 0;
    }

    JorvDB* db;
    QByteArray table;
    QString kind;
    bool everyRead;
    std::unique_ptr<LockHolder> holder;
};
