// Another connection to a database file that holds one of SQLite's locks on
// it, as another program of the suite, a backup or a viewer does: SHARED
// through a SELECT stepped to its first row, RESERVED through BEGIN
// IMMEDIATE, EXCLUSIVE through BEGIN EXCLUSIVE. It runs on a thread of its
// own and lets the lock go after a given time (so that a writer waiting for
// it meanwhile goes on) or when it is released or destroyed.
#pragma once

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class LockHolder
{
public:
    enum Kind { Shared, Reserved, Exclusive };

    // releaseAfterMs < 0: held until release().
    LockHolder(const QString& path, Kind kind, int releaseAfterMs = -1)
    {
        const QByteArray file = path.toUtf8();
        worker = std::thread([this, file, kind, releaseAfterMs] { run(file, kind, releaseAfterMs); });
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return state != Starting; });
    }
    ~LockHolder() { release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // The lock was taken (and may have gone again since).
    bool took() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return taken;
    }
    // The lock has gone (let go after its time, or released).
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
        return kind == Shared ? "SHARED" : kind == Reserved ? "RESERVED" : "EXCLUSIVE";
    }

private:
    enum State { Starting, Holding, Done };

    void run(const QByteArray& file, Kind kind, int releaseAfterMs)
    {
        sqlite3* db = nullptr;
        sqlite3_stmt* reading = nullptr;
        bool ok = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
        if (ok && kind == Shared) {
            ok = sqlite3_prepare_v2(db, "SELECT * FROM sqlite_master;", -1, &reading, nullptr) == SQLITE_OK
                 && sqlite3_step(reading) == SQLITE_ROW;
        } else if (ok) {
            ok = sqlite3_exec(db, kind == Reserved ? "BEGIN IMMEDIATE;" : "BEGIN EXCLUSIVE;", nullptr, nullptr,
                              nullptr)
                 == SQLITE_OK;
        }
        {
            std::unique_lock<std::mutex> lock(mutex);
            taken = ok;
            state = Holding;
            changed.notify_all();
            const auto released = [this] { return releaseAsked; };
            if (releaseAfterMs < 0)
                changed.wait(lock, released);
            else
                changed.wait_for(lock, std::chrono::milliseconds(releaseAfterMs), released);
        }
        if (reading)
            sqlite3_finalize(reading);
        else if (ok)
            sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        std::lock_guard<std::mutex> lock(mutex);
        state = Done;
    }

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::thread worker;
    State state = Starting;
    bool taken = false;
    bool releaseAsked = false;
};
