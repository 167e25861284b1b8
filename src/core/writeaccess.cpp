/*
 * Keeps track of whether an SQLite file can be written and, where it cannot, words the reason and
 * the advice for the user. opened() records a protection found at opening; afterwards failure()
 * turns SQLite's errors into a hold (a lock of another connection) or a refusal (read-only), and
 * ran(), writeRan() and wrote() take these back when statements succeed. A write needs
 * writeStarts() before it and writeRan() after it, because the second compares with the change
 * count the first stored. waitForLock() has the form of an SQLite busy handler and gives up at
 * once while a hold is known. look() tries the lock itself, known() answers from the flags alone,
 * and protectedAccess() picks the texts.
 */
#include "writeaccess.h"

#include "helpers.h"
#include "jorvdb.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

#include <iterator>

namespace {

// The folder in which SQLite makes the journal of a write: the one of the
// file itself, a link followed.
QString folderOf(const QString& path)
{
    const QFileInfo info(path);
    // canonicalFilePath() is empty for a file that does not exist; the absolute path then still
    // yields a folder.
    const QString file = info.canonicalFilePath();
    return QFileInfo(file.isEmpty() ? info.absoluteFilePath() : file).absolutePath();
}

// Whether the process may write at path, as its opens are checked (by its
// effective user and groups).
bool writableFor(const QString& path)
{
#ifdef Q_OS_UNIX
    return faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
#else
    return QFileInfo(path).isWritable();
#endif
}

// SQLite creates its journal beside the file, so a writable file in a protected folder still
// cannot be written.
bool folderWritable(const QString& path)
{
    return writableFor(folderOf(path));
}

// Takes plain and extended result codes: the low byte holds the primary code. SQLITE_BUSY_SNAPSHOT
// is 517, and 517 & 0xff is 5, SQLITE_BUSY.
bool lockCode(int code)
{
    return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
}

} // namespace

QString WriteAccessState::busyText()
{
    return QCoreApplication::translate("JorvDB", "Die Datei wird gerade von einem anderen Programm benutzt.");
}

QString WriteAccessState::heldText()
{
    return busyText() + QLatin1Char(' ')
           + QCoreApplication::translate("JorvDB", "Versuchen Sie es noch einmal, wenn das andere Programm fertig "
                                                   "ist.");
}

// Forgets everything known about the previous file. The callbacks stay installed, and onFree is
// not called even if a hold was on. waitClock needs no reset, as each wait restarts it.
void WriteAccessState::reset()
{
    fileName.clear();
    openCause = WriteAccess::NoCause;
    refusedCause = WriteAccess::NoCause;
    setUpError.clear();
    writeHeld = false;
    readHeld = false;
    lastByLock = false;
    looking = false;
    waitsBegun = 0;
    pausesAsked = 0;
    changesMark = 0;
    rollback = false;
}

void WriteAccessState::opened(const QString& path, bool readOnly)
{
    // Must come first: it clears fileName and openCause, which are set below.
    reset();
    fileName = path;
    // The file is checked before its folder, so where both are protected the cause is ReadOnly.
    if (readOnly || !writableFor(path))
        openCause = WriteAccess::ReadOnly;
    else if (!folderWritable(path))
        openCause = WriteAccess::Folder;
    else
        openCause = WriteAccess::NoCause;
}

// Returning 1 makes SQLite try the lock again; 0 makes it give up and report the statement as
// busy. count is the number of earlier calls for the same wait, so 0 marks a new one.
int WriteAccessState::waitForLock(void* state, int count)
{
    auto* self = static_cast<WriteAccessState*>(state);
    if (count == 0)
        self->waitClock.start();
    // With a hold already known, each further statement fails at once instead of using up the
    // whole busy time again. The same goes for the probe in look(), which must not wait.
    if (self->held() || self->looking)
        return 0;
    // SQLite's own steps of waiting, up to the busy time in all.
    static const int steps[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    // Measured by the clock rather than by adding up the steps, so sleeps that overrun and the
    // time spent in onWait count too.
    const qint64 left = busyTimeoutMs - self->waitClock.elapsed();
    if (left <= 0)
        return 0;
    // Past the end of the table the last step repeats, and the remaining time caps it: call 3
    // sleeps 10 ms, call 20 sleeps 100 ms, but only 30 ms if 30 are left.
    const int step = int(qMin<qint64>(steps[qMin(count, int(std::size(steps)) - 1)], left));
    // Once per wait, and before the first sleep, so onWait can react before the thread pauses.
    if (count == 0) {
        ++self->waitsBegun;
        if (self->onWait)
            self->onWait();
    }
    // Adds up the pauses asked for, not the time really slept.
    self->pausesAsked += quint64(step);
    sqlite3_sleep(step);
    return 1;
}

// Turns the error of the statement that just failed into the text for the user and notes the hold
// or refusal behind it. Call it before anything else runs on the handle, since SQLite keeps only
// the latest error.
QString WriteAccessState::failure(sqlite3* handle, Kind kind, const char* message)
{
    const int code = sqlite3_extended_errcode(handle);
    const QString text = fromText(message ? message : sqlite3_errmsg(handle));
    lastByLock = lockCode(code);
    if (lastByLock) {
        // A lock of another connection that outlasted the busy wait;
        // SQLITE_LOCKED is the same within this process. Logged as the hold
        // begins: every statement refused while it lasts (a list repainted
        // asks the file for each number it writes) belongs to it.
        if (!held()) {
            qDebug("%s", qPrintable(QStringLiteral("held by another connection: ") + fileName + QStringLiteral(" (")
                                    + text + QLatin1Char(')')));
        }
        // Has to follow the log line above: it makes held() true, which would suppress that line.
        noteHeld(kind);
        return heldText();
    }
    // A read-only error counts as a refusal for writes only; with another kind it falls through to
    // SQLite's own text.
    if ((code & 0xff) == SQLITE_READONLY && kind == Kind::Write) {
        qDebug("%s", qPrintable(QStringLiteral("refused as read-only: ") + fileName + QStringLiteral(" (") + text
                                + QLatin1Char(')')));
        // Sets refusedCause, which the choice of text below depends on.
        noteReadOnly(code);
        return refusedCause == WriteAccess::Folder
                   ? QCoreApplication::translate("JorvDB", "Die Datenbank kann nicht geschrieben werden, weil ihr "
                                                           "Ordner schreibgeschützt ist.")
                   : JorvDB::errorText(4);
    }
    return text;
}

// Read and write holds are kept apart because a successful read ends only the first. onHeld is
// called just on the change from free to held, not when the second flag joins the first.
void WriteAccessState::noteHeld(Kind kind)
{
    const bool wasHeld = held();
    if (kind == Kind::Write)
        writeHeld = true;
    else
        readHeld = true;
    if (!wasHeld && onHeld)
        onHeld();
}

void WriteAccessState::noteReadOnly(int extendedCode)
{
    // The folder is the more exact finding: it replaces ReadOnly, while a later general read-only
    // code does not replace Folder.
    if (extendedCode == SQLITE_READONLY_DIRECTORY)
        refusedCause = WriteAccess::Folder;
    else if (refusedCause == WriteAccess::NoCause)
        refusedCause = WriteAccess::ReadOnly;
}

// A statement succeeded without proving that a write gets through. That ends a read hold, but a
// write hold stays, and onFree is called only when neither is left.
void WriteAccessState::ran()
{
    if (!readHeld)
        return;
    readHeld = false;
    if (!writeHeld)
        free();
}

void WriteAccessState::writeStarts(sqlite3* handle)
{
    // Inside an open transaction the mark stays that of its beginning, so the commit is compared
    // with the count before the first change.
    if (sqlite3_get_autocommit(handle) == 0)
        return;
    changesMark = sqlite3_total_changes(handle);
    rollback = false;
}

// Decides whether a successful statement really put changes into the file. With the mark at 10,
// BEGIN and two inserted rows bring the count to 12, but the open transaction leads to ran(); at
// COMMIT autocommit is back on and 12 differs from 10, so wrote() is called and the mark becomes
// 12.
void WriteAccessState::writeRan(sqlite3* handle)
{
    const int changes = sqlite3_total_changes(handle);
    // The rollback flag is needed besides the count, because sqlite3_total_changes() does not go
    // down again when changes are rolled back.
    if (sqlite3_get_autocommit(handle) == 0 || rollback || changes == changesMark) {
        ran();
        return;
    }
    changesMark = changes;
    wrote();
}

// In the form of an SQLite rollback hook, with the object passed as state. The flag lasts until
// writeStarts() next runs outside a transaction.
void WriteAccessState::rolledBack(void* state)
{
    static_cast<WriteAccessState*>(state)->rollback = true;
}

void WriteAccessState::wrote()
{
    // A write that got through disproves an earlier refusal, whether or not a hold was on.
    refusedCause = WriteAccess::NoCause;
    if (!held())
        return;
    // Both flags are cleared before free(), so that onFree already finds the file free.
    writeHeld = false;
    readHeld = false;
    free();
}

void WriteAccessState::free()
{
    if (onFree)
        onFree();
}

// Checks a noted refusal against the present permissions, so that it ends once both file and
// folder are writable. Does nothing when no refusal is noted; openCause is left alone.
void WriteAccessState::lookAtRefusal()
{
    if (refusedCause == WriteAccess::NoCause)
        return;
    const bool folder = folderWritable(fileName);
    if (writableFor(fileName) && folder)
        refusedCause = WriteAccess::NoCause;
    else if (!folder)
        refusedCause = WriteAccess::Folder;
}

// True when the file was protected at opening but could be written now without opening it again.
// That needs SQLite to hold it open for writing (0; a read-only connection gives 1) and both
// permissions to be there. It only reports; openCause stays as it is.
bool WriteAccessState::openingProtectionEnds(sqlite3* handle) const
{
    return openCause != WriteAccess::NoCause && setUpError.isEmpty() && handle
           && sqlite3_db_readonly(handle, "main") == 0 && writableFor(fileName) && folderWritable(fileName);
}

// With now set, a noted refusal is first checked against the permissions on disk; otherwise the
// last known state answers. Locks play no part here.
bool WriteAccessState::mayNotWrite(sqlite3* handle, bool now)
{
    if (now)
        lookAtRefusal();
    return readOnlyFile() || refusedCause != WriteAccess::NoCause || !setUpError.isEmpty()
           || (handle && sqlite3_db_readonly(handle, "main") == 1);
}

WriteAccess WriteAccessState::heldAccess()
{
    WriteAccess access;
    access.state = WriteAccess::Held;
    access.reason = QCoreApplication::translate("JorvDB", "die Datei wird von einem anderen Programm benutzt");
    access.advice = heldText();
    return access;
}

// Answers from the flags without touching the file, so it costs no lock and may lag behind what
// look() would find.
WriteAccess WriteAccessState::known() const
{
    return held() ? heldAccess() : WriteAccess();
}

// With keep, a successful look leaves the transaction open, and the caller must end it. Called
// inside an open transaction, BEGIN fails and the answer is Failed.
WriteAccess WriteAccessState::look(sqlite3* handle, bool keep)
{
    // On a file known to be held, the exclusive lock a commit needs; else
    // the write lock, which readers leave free. Taken without waiting for
    // it, and let go at once unless the caller keeps it.
    const bool wasHeld = held();
    looking = true;
    // A known hold may come from a reader that blocks only the commit. BEGIN IMMEDIATE could
    // succeed beside it and report the file as free too early, hence the exclusive lock.
    const int rc = sqlite3_exec(handle, wasHeld ? "BEGIN EXCLUSIVE;" : "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
    looking = false;
    if (rc == SQLITE_OK) {
        if (!keep)
            sqlite3_exec(handle, "ROLLBACK;", nullptr, nullptr, nullptr);
        if (wasHeld) {
            writeHeld = false;
            readHeld = false;
            free();
        }
        return WriteAccess();
    }
    // The lock is only reported: neither hold flag is set and onHeld is not called.
    if (lockCode(rc))
        return heldAccess();
    WriteAccess failed;
    failed.state = WriteAccess::Failed;
    failed.reason = fromText(sqlite3_errmsg(handle));
    // The advice is shown as HTML, so the raw error text is escaped; the reason is a plain line.
    failed.advice = failed.reason.toHtmlEscaped();
    return failed;
}

// Builds the description of a lasting protection: first the cause, then whether it can end while
// the file stays open, then the matching texts.
WriteAccess WriteAccessState::protectedAccess(sqlite3* handle, bool password) const
{
    // Each cause: its clause for a line of text, and what it is and what to
    // do, with the file as %1 and, where it has one, the cause's detail as
    // %2.
    struct CauseTexts
    {
        WriteAccess::Cause cause;
        const char* reason;
        const char* advice;
    };
    static const CauseTexts texts[] = {
        {WriteAccess::SetUpFailed, QT_TRANSLATE_NOOP("JorvDB", "die Datei konnte nicht eingerichtet werden"),
         QT_TRANSLATE_NOOP("JorvDB",
                           "Die Datenbank <b>konnte nicht eingerichtet werden und kann nicht bearbeitet werden!</b> Sie "
                           "können lediglich die vorliegenden Daten ausdrucken!<br><br>Grund: %2<br><br>Beheben Sie die "
                           "Ursache und öffnen Sie die Datei '<b>%1</b>' dann noch einmal (Datei → Open oder ein neuer "
                           "Start des Programms).")},
        {WriteAccess::Password, QT_TRANSLATE_NOOP("JorvDB", "die Datei ist mit einem Passwort geschützt"),
         QT_TRANSLATE_NOOP("JorvDB",
                           "Die Datenbank ist <b>Passwort geschützt und kann nicht bearbeitet werden!</b> Sie können "
                           "lediglich die vorliegenden Daten ausdrucken!<br><br>Um arbeiten zu können, muss das "
                           "Passwort mit dem Programm entfernt werden, mit dem es vergeben wurde, und die Datei "
                           "'<b>%1</b>' dann noch einmal geöffnet werden (Datei → Open oder ein neuer Start des "
                           "Programms).")},
        {WriteAccess::Folder, QT_TRANSLATE_NOOP("JorvDB", "der Ordner der Datei ist schreibgeschützt"),
         QT_TRANSLATE_NOOP("JorvDB",
                           "Die Datenbank liegt in einem <b>schreibgeschützten Ordner und kann nicht bearbeitet "
                           "werden!</b> Sie können lediglich die vorliegenden Daten ausdrucken!<br><br>Der Ordner "
                           "'<b>%2</b>' braucht Schreibrechte: beim Speichern legt das Programm dort neben der Datei "
                           "eine Hilfsdatei an. Um arbeiten zu können, müssen Sie dem Ordner Schreibrechte geben, oder "
                           "das Programm mit dem richtigen Benutzer starten, und die Datei '<b>%1</b>' dann noch einmal "
                           "öffnen (Datei → Open oder ein neuer Start des Programms).")},
        {WriteAccess::ReadOnly, QT_TRANSLATE_NOOP("JorvDB", "die Datei ist schreibgeschützt"),
         QT_TRANSLATE_NOOP("JorvDB",
                           "Die Datenbank ist <b>schreibgeschützt und kann nicht bearbeitet werden!</b> Sie können "
                           "lediglich die vorliegenden Daten ausdrucken!<br><br>Um arbeiten zu können, müssen Sie der "
                           "Datei '<b>%1</b>' Schreibrechte geben, oder das Programm mit dem richtigen Benutzer "
                           "starten, und die Datei dann noch einmal öffnen (Datei → Open oder ein neuer Start des "
                           "Programms).")},
    };

    WriteAccess access;
    access.state = WriteAccess::Protected;
    // SQLite opened the file for reading only: no write until it is opened
    // again, whatever its permissions are now.
    const bool openedForReading = handle && sqlite3_db_readonly(handle, "main") == 1;
    // What was found at opening goes before a later refusal; the connection's own read-only state
    // counts only when neither gave a cause.
    WriteAccess::Cause readOnlyCause = openCause != WriteAccess::NoCause ? openCause : refusedCause;
    if (readOnlyCause == WriteAccess::NoCause && openedForReading)
        readOnlyCause = WriteAccess::ReadOnly;
    // A failed set-up outranks the password, and the password outranks the permissions.
    access.cause = !setUpError.isEmpty() ? WriteAccess::SetUpFailed : password ? WriteAccess::Password : readOnlyCause;
    // A Folder cause on a connection open for writing gives false here, so its advice comes from
    // endingTexts; with a read-only connection it is true and the advice asks to open the file
    // again.
    access.untilOpenedAgain = access.cause == WriteAccess::SetUpFailed || access.cause == WriteAccess::Password
                              || access.cause == WriteAccess::NoCause || openedForReading;
    // A protection that ends with the file or its folder given write
    // permission while the file stays open: what to do, and that nothing
    // more is needed then.
    static const CauseTexts endingTexts[] = {
        {WriteAccess::Folder, nullptr,
         QT_TRANSLATE_NOOP("JorvDB",
                           "Die Datenbank liegt in einem <b>schreibgeschützten Ordner und kann nicht bearbeitet "
                           "werden!</b> Sie können lediglich die vorliegenden Daten ausdrucken!<br><br>Der Ordner "
                           "'<b>%2</b>' braucht Schreibrechte: beim Speichern legt das Programm dort neben der Datei "
                           "eine Hilfsdatei an. Um arbeiten zu können, müssen Sie dem Ordner Schreibrechte geben; "
                           "sobald er sie hat, kann die Datei '<b>%1</b>' wieder bearbeitet werden, ohne dass sie "
                           "noch einmal geöffnet werden muss.")},
        {WriteAccess::ReadOnly, nullptr,
         QT_TRANSLATE_NOOP("JorvDB",
                           "Die Datenbank ist <b>schreibgeschützt und kann nicht bearbeitet werden!</b> Sie können "
                           "lediglich die vorliegenden Daten ausdrucken!<br><br>Um arbeiten zu können, müssen Sie der "
                           "Datei '<b>%1</b>' Schreibrechte geben; sobald sie sie hat, kann sie wieder bearbeitet "
                           "werden, ohne dass sie noch einmal geöffnet werden muss.")},
    };

    const QString file = fileName.toHtmlEscaped();
    for (const CauseTexts& entry : texts) {
        if (entry.cause != access.cause)
            continue;
        access.reason = QCoreApplication::translate("JorvDB", entry.reason);
        const char* adviceText = entry.advice;
        if (!access.untilOpenedAgain) {
            for (const CauseTexts& ending : endingTexts) {
                if (ending.cause == access.cause)
                    adviceText = ending.advice;
            }
        }
        // Translated at each call, as the static tables hold only the source texts.
        const QString advice = QCoreApplication::translate("JorvDB", adviceText);
        if (access.cause == WriteAccess::SetUpFailed)
            access.advice = advice.arg(file, setUpError.toHtmlEscaped());
        else if (access.cause == WriteAccess::Folder)
            access.advice = advice.arg(file, QDir::toNativeSeparators(folderOf(fileName)).toHtmlEscaped());
        else
            access.advice = advice.arg(file);
        return access;
    }
    // Locked by the program itself (a file of another kind).
    access.reason = JorvDB::errorText(2);
    // Reached with NoCause, which has no entry in the table; one text then serves as both reason
    // and advice.
    access.advice = access.reason;
    return access;
}
