#include "jorvdb.h"

#include "helpers.h"
#include "sqlstatement.h"
#include "usermessages.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QMessageBox>
#include <QMutexLocker>
#include <QThread>
#include <QVarLengthArray>
#include <QVector>

#include <crypt.h>
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

// SQLite counts every allocation under a global lock unless told otherwise
// before its first use; nothing here reads those counts, and statements
// built as text allocate a lot while they are parsed.
void configureSqlite()
{
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    Q_UNUSED(configured)
}

} // namespace

JorvDB::JorvDB()
{
    configureSqlite();
    heldLook.setInterval(heldLookMs);
    connect(&heldLook, &QTimer::timeout, this, &JorvDB::lookAgain);
    access.onHeld = [this] { heldFound(); };
    access.onFree = [this] { freeFound(); };
}

JorvDB::~JorvDB()
{
    close();
}

QString JorvDB::errorText(int code)
{
    switch (code) {
    case 0: return QStringLiteral("Ok");
    case 1: return QCoreApplication::translate("JorvDB", "Keine Datenbank geöffnet.");
    case 2: return QCoreApplication::translate("JorvDB", "Die Datenbank ist Zugriffgeschützt.");
    case 3: return QCoreApplication::translate("JorvDB", "Die Datenbank ist lesegeschützt.");
    case 4: return QCoreApplication::translate("JorvDB", "Die Datenbank ist schreibgeschützt.");
    case 5: return QCoreApplication::translate("JorvDB", "Das Layout konnte nicht gelesen werden.");
    case 7: return QCoreApplication::translate("JorvDB", "Die Ergebnisse konnten nicht gelesen werden.");
    case 8: return QCoreApplication::translate("JorvDB", "Dies ist keine Datenbank vom erforderlichen Typ!");
    case 9: return QCoreApplication::translate("JorvDB", "Der angegebene Index ist ungültig (<=0).");
    default: return QStringLiteral("????");
    }
}

QString JorvDB::embeddedNulText()
{
    return QCoreApplication::translate("JorvDB", "Der Text enthält ein Nullzeichen und wird nicht gespeichert.");
}

QString JorvDB::sqliteVersion()
{
    return QString::fromLatin1(sqlite3_libversion());
}

QString JorvDB::sqliteMessage(WriteAccessState::Kind kind, const char* message)
{
    const QString text = access.failure(handle, kind, message);
    if (access.failedByLock())
        ++refusals.byLock;
    else
        lastFailure = text;
    noteRefusal(text);
    return text;
}

void JorvDB::noteRefusal(const QString& reason)
{
    ++refusals.refused;
    lastRefusal = reason;
}

JorvDB::ReadMark JorvDB::readMark()
{
    QMutexLocker locker(&mutex);
    return refusals;
}

FileRead JorvDB::readSince(const ReadMark& mark, bool ok)
{
    QMutexLocker locker(&mutex);
    FileRead outcome;
    if (refusals.byLock != mark.byLock) {
        outcome.state = FileRead::Held;
        outcome.reason = heldText();
    } else if (refusals.refused != mark.refused) {
        outcome.state = FileRead::Failed;
        outcome.reason = lastRefusal;
    } else if (!ok) {
        outcome.state = FileRead::Failed;
        outcome.reason = lastError;
    }
    return outcome;
}

void JorvDB::heldFound()
{
    // Looked at again from the event loop of the connection's thread.
    if (!heldLook.isActive() && heldLook.thread() == QThread::currentThread()
        && QThread::currentThread()->eventDispatcher())
        heldLook.start();
}

void JorvDB::freeFound()
{
    if (heldLook.thread() == QThread::currentThread())
        heldLook.stop();
    QMetaObject::invokeMethod(this, [this] { emit freeAgain(); }, Qt::QueuedConnection);
}

void JorvDB::lookAgain()
{
    // Never while a statement or a batch of queries runs.
    if (!access.held() || !mutex.tryLock()) {
        if (!access.held())
            heldLook.stop();
        return;
    }
    mutex.unlock();
    // A file that may only be read was held for a read: a read that runs
    // now (waiting for nothing while it is held) finds it free.
    if (writeAccess(Look::Now).state == WriteAccess::Protected && access.held())
        schemaNames("SELECT name, sql FROM sqlite_master WHERE type='table' LIMIT 1;");
}

bool JorvDB::init()
{
    return true;
}

bool JorvDB::open(const QString& path, bool readOnly)
{
    for (;;) {
        const Opening opening = openOnce(path, readOnly);
        busy = opening == Opening::Busy;
        if (opening == Opening::NotOpened)
            return false;
        if (busy && tryAgain(path))
            continue;
        emit newDB();
        return opening == Opening::Accepted;
    }
}

QString JorvDB::busyText()
{
    return WriteAccessState::busyText();
}

QString JorvDB::heldText()
{
    return WriteAccessState::heldText();
}

bool JorvDB::tryAgain(const QString& path)
{
    // The buttons say what the text says they say: this question may come
    // before the toolkit's own texts are in the program's language (the
    // first file is opened before the language is applied).
    const QString retry = QCoreApplication::translate("JorvDB", "Wiederholen");
    const QString cancel = QCoreApplication::translate("JorvDB", "Abbrechen");
    UserPrompt prompt;
    prompt.kind = UserPrompt::Question;
    prompt.title = QStringLiteral("Kavo - Qt");
    prompt.text = QCoreApplication::translate(
                      "JorvDB",
                      "Die Datei <b>%1</b> wird gerade von einem anderen Programm benutzt (z.B. einem zweiten "
                      "Programm, einem Datenbank-Werkzeug oder einer Datensicherung) und kann jetzt nicht gelesen "
                      "werden. Sie bleibt <b>unverändert</b>.<br><br>Warten Sie, bis das andere Programm fertig ist, "
                      "oder beenden Sie es, und wählen Sie dann <b>%2</b>. Mit <b>%3</b> bleibt die Datei "
                      "geschlossen.")
                      .arg(QDir::toNativeSeparators(path).toHtmlEscaped(), retry.toHtmlEscaped(),
                           cancel.toHtmlEscaped());
    prompt.icon = QMessageBox::Warning;
    prompt.buttons = QMessageBox::Retry | QMessageBox::Cancel;
    prompt.buttonTexts = {qMakePair(int(QMessageBox::Retry), retry), qMakePair(int(QMessageBox::Cancel), cancel)};
    // Nobody to answer (no desktop) must not mean trying for ever.
    prompt.defaultButton = QMessageBox::Cancel;
    return askUser(prompt).button == QMessageBox::Retry;
}

JorvDB::Opening JorvDB::openOnce(const QString& path, bool readOnly)
{
    const QByteArray utf8Path = path.toUtf8();
    if (handle)
        close();
    lastError = errorText(0);
    fileName = path;
    heldLook.stop();
    access.reset();
    lastFailure.clear();

    const int flags = readOnly
        ? (SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE)
        : (SQLITE_OPEN_READWRITE | (createsMissingFile ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX
           | SQLITE_OPEN_PRIVATECACHE);
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(utf8Path.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        lastError = db ? fromText(sqlite3_errmsg(db)) : fromText(sqlite3_errstr(rc));
        sqlite3_close(db);
        handle = nullptr;
        showMessage(path + QStringLiteral("<br>") + lastError, 3);
        return Opening::NotOpened;
    }
    handle = db;
    sqlite3_exec(handle, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    // A lock held for a moment by another connection (a reader of the
    // suite, a backup) is waited for; one held longer refuses the statement.
    sqlite3_busy_handler(handle, &WriteAccessState::waitForLock, &access);
    sqlite3_rollback_hook(handle, &WriteAccessState::rolledBack, &access);

    // A file that is not writable, or whose folder takes no journal (which
    // every write makes beside the file), counts as read-only.
    access.opened(path, readOnly);
    const bool fileReadOnly = access.readOnlyFile();

    readLocked = false;
    writeLocked = false;
    // What the file holds is read, and a new file set up, in one
    // transaction: once the first read got the file, no other program can
    // change it until the set-up is done, and a set-up that fails halfway
    // leaves nothing behind. A file that refuses that first read is busy,
    // whatever it holds: it is neither taken for a new file nor for one of
    // another kind.
    const int mark = holdAnnouncements();
    const bool inOwnTransaction = sqlite3_exec(handle, "BEGIN;", nullptr, nullptr, nullptr) == SQLITE_OK;
    QueryResult schema;
    query("SELECT name FROM sqlite_master WHERE type='table';", schema);
    bool accepted = false;
    if (!access.held()) {
        readDescriptor();
        readLocked = !rdPasswd.isEmpty();
        writeLocked = !wrPasswd.isEmpty() || fileReadOnly;
        const bool skipInit = fileReadOnly && !descriptorValid;
        accepted = !skipInit && init();
    }
    if (inOwnTransaction && sqlite3_get_autocommit(handle) == 0) {
        if (accepted && sqlite3_exec(handle, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK) {
            accepted = false;
            lastError = sqliteMessage(WriteAccessState::Kind::Write);
        }
        // A refused COMMIT leaves the transaction open.
        if (!accepted && sqlite3_get_autocommit(handle) == 0)
            sqlite3_exec(handle, "ROLLBACK;", nullptr, nullptr, nullptr);
    }
    releaseAnnouncements(mark, accepted);
    if (accepted)
        return Opening::Accepted;

    if (!access.held()) {
        readDescriptor();
        if (descriptorMagic == expectedMagic && !access.held()) {
            writeLocked = true;
            // Its set-up failed: it may be read, not written.
            lastError = setUpFailure();
            access.setUpFailed(lastError);
            showMessage(path + QStringLiteral("<br>") + lastError, 3);
            return Opening::Refused;
        }
    }
    const bool wasBusy = access.held();
    close();
    if (wasBusy) {
        lastError = busyText();
        qDebug("%s", qPrintable(QStringLiteral("busy: ") + path));
        return Opening::Busy;
    }
    showMessage(path + QStringLiteral("<br>") + lastError, 3);
    return Opening::Refused;
}

void JorvDB::close()
{
    QMutexLocker locker(&mutex);
    finalizeKeptStatements();
    if (handle) {
        sqlite3_close(handle);
        handle = nullptr;
    }
    access.reset();
    if (heldLook.thread() == QThread::currentThread())
        heldLook.stop();
    qDebug("JorvDB::close()");
}

bool JorvDB::mayRead()
{
    if (!handle || readLocked) {
        setErrorCode(handle ? 3 : 1);
        noteRefusal(lastError);
        return false;
    }
    return true;
}

bool JorvDB::mayExec()
{
    if (!handle || readLocked || writeLocked) {
        setErrorCode(handle ? 2 : 1);
        noteRefusal(lastError);
        return false;
    }
    return true;
}

bool JorvDB::exec(const char* sql, int* rowId)
{
    setUpOnceWritable();
    QMutexLocker locker(&mutex);
    if (!mayExec())
        return false;
    char* message = nullptr;
    access.writeStarts(handle);
    const int rc = sqlite3_exec(handle, sql ? sql : "", nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        lastError = sqliteMessage(WriteAccessState::Kind::Write, message);
        sqlite3_free(message);
        qDebug("%s", qPrintable(QStringLiteral("SQL FAILED: '") + fromText(sql)
                                + QStringLiteral("': ") + lastError));
        return false;
    }
    access.writeRan(handle);
    if (rowId)
        *rowId = int(sqlite3_last_insert_rowid(handle));
    return true;
}

bool JorvDB::execKept(const QByteArray& sql)
{
    setUpOnceWritable();
    QMutexLocker locker(&mutex);
    if (!mayExec())
        return false;
    // A statement that cannot be prepared leaves its reason in lastError.
    if (sqlite3_stmt* stmt = keptStatement(sql.constData())) {
        access.writeStarts(handle);
        const int rc = sqlite3_step(stmt);
        const bool done = rc == SQLITE_DONE || rc == SQLITE_ROW;
        if (!done)
            lastError = sqliteMessage(WriteAccessState::Kind::Write);
        sqlite3_reset(stmt);
        if (done) {
            access.writeRan(handle);
            return true;
        }
    }
    qDebug("%s", qPrintable(QStringLiteral("SQL FAILED: '") + fromText(sql.constData()) + QStringLiteral("': ")
                            + lastError));
    return false;
}

bool JorvDB::statementText(const QString& sql, QByteArray& utf8)
{
    utf8 = sql.toUtf8();
    // Handed on as C text, the statement would end at the NUL: a part of it
    // would run, or a value would be stored cut.
    if (!utf8.contains('\0'))
        return true;
    lastError = embeddedNulText();
    qDebug("%s", qPrintable(QStringLiteral("SQL REFUSED: ") + lastError));
    return false;
}

bool JorvDB::exec(const QString& sql, int* rowId)
{
    QByteArray utf8;
    return statementText(sql, utf8) && exec(utf8.constData(), rowId);
}

int JorvDB::execInsert(const char* sql)
{
    int rowId = -1;
    return exec(sql, &rowId) ? rowId : -1;
}

int JorvDB::execInsert(const QString& sql)
{
    QByteArray utf8;
    return statementText(sql, utf8) ? execInsert(utf8.constData()) : -1;
}

bool JorvDB::query(const char* sql, QueryResult& result)
{
    QMutexLocker locker(&mutex);
    return queryUnlocked(sql, result);
}

bool JorvDB::query(const QString& sql, QueryResult& result)
{
    QByteArray utf8;
    if (!statementText(sql, utf8)) {
        result = QueryResult();
        return false;
    }
    return query(utf8.constData(), result);
}

bool JorvDB::QueryBatch::query(const QString& sql, QueryResult& result)
{
    QByteArray utf8;
    if (!db->statementText(sql, utf8)) {
        result = QueryResult();
        return false;
    }
    return db->queryUnlocked(utf8.constData(), result);
}

bool JorvDB::QueryBatch::queryKept(const char* sql, const QVector<qint64>& values,
                                   const std::function<void(const JorvDBRow&)>& row)
{
    if (!db->mayRead())
        return false;
    db->setErrorCode(0);
    sqlite3_stmt* stmt = db->keptStatement(sql);
    if (!stmt)
        return false;
    for (int i = 0; i < values.size(); ++i)
        sqlite3_bind_int64(stmt, i + 1, values.at(i));
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        row(JorvDBRow(stmt));
    if (rc != SQLITE_DONE)
        db->lastError = db->sqliteMessage(WriteAccessState::Kind::Read);
    else
        db->access.ran();
    // Done with: the statement holds no lock of the file until it runs again.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE;
}

sqlite3_stmt* JorvDB::keptStatement(const char* sql, int* length)
{
    for (const KeptStatement& kept : keptStatements) {
        if (kept.text == sql) {
            if (length)
                *length = kept.length;
            return kept.statement;
        }
    }
    // Prepared so that it prepares itself again when the tables change.
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(handle, sql, -1, &stmt, &tail) != SQLITE_OK || !stmt) {
        lastError = sqliteMessage(WriteAccessState::Kind::Read);
        sqlite3_finalize(stmt);
        return nullptr;
    }
    const int used = tail ? int(tail - sql) : int(strlen(sql));
    keptStatements.push_back({sql, stmt, used});
    if (length)
        *length = used;
    return stmt;
}

void JorvDB::finalizeKeptStatements()
{
    for (const KeptStatement& kept : keptStatements)
        sqlite3_finalize(kept.statement);
    keptStatements.clear();
}

bool JorvDB::exec(const SqlStatement& statement, int* rowId)
{
    // The texts in UTF-8 one after the other, bound in place; a text with
    // a NUL is refused as exec() refuses a statement text that holds one.
    const QVector<SqlStatement::Value>& values = statement.values();
    QByteArray utf8;
    int size = 0;
    for (const SqlStatement::Value& value : values)
        size += value.text.size();
    utf8.reserve(size);
    QVarLengthArray<int, 64> ends(values.size());
    for (int i = 0; i < values.size(); ++i) {
        const QString& text = values.at(i).text;
        const QChar* c = text.constData();
        const QChar* const end = c + text.size();
        // Plain ASCII is its own UTF-8 (most texts are).
        while (c != end && c->unicode() - 1u < 0x7Fu)
            ++c;
        if (c == end) {
            for (const QChar ascii : text)
                utf8 += char(ascii.unicode());
        } else {
            const QByteArray bytes = text.toUtf8();
            if (bytes.contains('\0')) {
                lastError = embeddedNulText();
                qDebug("%s", qPrintable(QStringLiteral("SQL REFUSED: ") + lastError));
                return false;
            }
            utf8 += bytes;
        }
        ends[i] = utf8.size();
    }
    setUpOnceWritable();
    QMutexLocker locker(&mutex);
    if (!mayExec())
        return false;
    const char* sql = statement.shape().constData();
    int next = 0;
    bool ok = true;
    access.writeStarts(handle);
    for (;;) {
        while (*sql == ' ' || *sql == '\n')
            ++sql;
        if (*sql == '\0')
            break;
        int length = 0;
        sqlite3_stmt* stmt = keptStatement(sql, &length);
        if (!stmt) {
            ok = false;
            break;
        }
        const int count = sqlite3_bind_parameter_count(stmt);
        if (count > values.size() - next) {
            lastError = QStringLiteral("a value of the statement is missing");
            ok = false;
            break;
        }
        for (int i = 0; i < count; ++i, ++next) {
            const SqlStatement::Value& value = values.at(next);
            const int begin = next > 0 ? ends[next - 1] : 0;
            switch (value.kind) {
            case SqlStatement::Value::Null: sqlite3_bind_null(stmt, i + 1); break;
            case SqlStatement::Value::Number: sqlite3_bind_int64(stmt, i + 1, value.number); break;
            case SqlStatement::Value::Text:
                // An empty text is a text, not NULL: never a null pointer.
                sqlite3_bind_text(stmt, i + 1, utf8.isNull() ? "" : utf8.constData() + begin, ends[next] - begin,
                                  SQLITE_STATIC);
                break;
            }
        }
        const int rc = sqlite3_step(stmt);
        ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
        if (!ok)
            lastError = sqliteMessage(WriteAccessState::Kind::Write);
        // Done with: it holds no lock of the file, nor the texts bound.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (!ok)
            break;
        sql += length;
    }
    if (!ok) {
        qDebug("%s", qPrintable(QStringLiteral("SQL FAILED: '") + statement.toText() + QStringLiteral("': ")
                                + lastError));
        return false;
    }
    access.writeRan(handle);
    if (rowId)
        *rowId = int(sqlite3_last_insert_rowid(handle));
    return true;
}

int JorvDB::execInsert(const SqlStatement& statement)
{
    int rowId = -1;
    return exec(statement, &rowId) ? rowId : -1;
}

bool JorvDB::queryUnlocked(const char* sql, QueryResult& result)
{
    result.columnNames.clear();
    result.columnTypes.clear();
    result.rows.clear();
    const auto start = [this, &result](sqlite3_stmt* stmt) {
        const int columnCount = sqlite3_column_count(stmt);
        for (int i = 0; i < columnCount; ++i) {
            result.columnNames.append(columnText(columnNameTexts, i, sqlite3_column_name(stmt, i)));
            result.columnTypes.append(columnText(columnTypeTexts, i, sqlite3_column_decltype(stmt, i)));
        }
    };
    return runQueryUnlocked(sql, start, [&result](sqlite3_stmt* stmt) {
        const JorvDBRow current(stmt);
        const int n = sqlite3_data_count(stmt);
        QStringList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.append(current.text(i));
        result.rows.append(row);
    });
}

bool JorvDB::queryRows(const char* sql, const std::function<void(const JorvDBRow&)>& row)
{
    QMutexLocker locker(&mutex);
    return runQueryUnlocked(sql, nullptr, [&row](sqlite3_stmt* stmt) { row(JorvDBRow(stmt)); });
}

bool JorvDB::runQueryUnlocked(const char* sql, const std::function<void(sqlite3_stmt*)>& start,
                              const std::function<void(sqlite3_stmt*)>& row)
{
    if (!mayRead())
        return false;
    setErrorCode(0);
    // Prepared so that a statement refused because another connection
    // changed the schema since (a table or an index made) is prepared again
    // and run once more instead of failing.
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(handle, sql ? sql : "", -1, &stmt, nullptr) != SQLITE_OK) {
        lastError = sqliteMessage(WriteAccessState::Kind::Read);
        sqlite3_finalize(stmt);
        return false;
    }
    if (!stmt) // empty statement text
        return true;
    if (start)
        start(stmt);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        row(stmt);
    if (rc != SQLITE_DONE) {
        // A failure while stepping (I/O error, busy or damaged file) must not
        // look like a shorter result.
        lastError = sqliteMessage(WriteAccessState::Kind::Read);
        sqlite3_finalize(stmt);
        return false;
    }
    sqlite3_finalize(stmt);
    access.ran();
    return true;
}

int JorvDBRow::integer(int column) const
{
    // atoi is strtol cast to int.
    return int(integer64(column));
}

qint64 JorvDBRow::integer64(int column) const
{
    if (sqlite3_column_type(statement, column) == SQLITE_INTEGER)
        return sqlite3_column_int64(statement, column);
    const char* value = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (!value)
        return 0;
    // As int64FromText: the number at the start of the text (its first 255 bytes).
    char buffer[256];
    qstrncpy(buffer, value, sizeof(buffer));
    return std::strtoll(buffer, nullptr, 10);
}

QString JorvDBRow::text(int column) const
{
    // Integers (most of the values read) are written here: their decimal
    // form is exactly SQLite's text of them, and the small ones are shared.
    if (sqlite3_column_type(statement, column) == SQLITE_INTEGER) {
        static const QVector<QString> small = [] {
            QVector<QString> texts;
            texts.reserve(1000);
            for (int v = 0; v < 1000; ++v)
                texts.append(QString::number(v));
            return texts;
        }();
        const sqlite3_int64 value = sqlite3_column_int64(statement, column);
        return value >= 0 && value < small.size() ? small.at(int(value)) : QString::number(value);
    }
    const char* value = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return value ? fromText(value, sqlite3_column_bytes(statement, column)) : QString(QLatin1String(""));
}

const char* JorvDBRow::textBytes(int column, int& size) const
{
    size = 0;
    if (sqlite3_column_type(statement, column) != SQLITE_TEXT)
        return nullptr;
    const char* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    size = sqlite3_column_bytes(statement, column);
    return bytes;
}

int JorvDBRow::count() const
{
    return sqlite3_data_count(statement);
}

QString JorvDBRow::value(int column) const
{
    return column >= 0 && column < sqlite3_data_count(statement) ? text(column) : QString();
}

bool JorvDB::columns(const char* table, QueryResult& result)
{
    const QString sql = QString::asprintf("SELECT *  FROM %s  LIMIT 0;", table ? table : "");
    return query(sql, result);
}

QString JorvDB::columnText(ColumnTexts& known, int column, const char* utf8)
{
    if (!utf8)
        return QString();
    if (size_t(column) >= known.size())
        known.resize(size_t(column) + 1);
    std::pair<std::string, QString>& entry = known[size_t(column)];
    if (entry.second.isNull() || entry.first != utf8) {
        entry.first = utf8;
        entry.second = QString::fromUtf8(utf8);
    }
    return entry.second;
}

bool JorvDB::beginSavepoint(const char* name, bool outermost)
{
    if (outermost)
        return execKept("BEGIN IMMEDIATE;");
    return execKept(QByteArray("SAVEPOINT ") + name + ';');
}

bool JorvDB::endSavepoint(const char* name, bool ok, bool outermost)
{
    if (outermost) {
        if (ok && execKept("COMMIT;"))
            return true;
        // A refused COMMIT leaves the transaction open.
        rollBackOpenTransaction();
        return false;
    }
    if (ok && execKept(QByteArray("RELEASE ") + name + ';'))
        return true;
    // Nested: only its part is undone; the enclosing savepoints go on. A
    // failure that already ended the whole transaction left nothing to undo.
    const QString reason = lastError;
    if (inTransaction())
        exec((QByteArray("ROLLBACK TO ") + name + "; RELEASE " + name + ';').constData());
    lastError = reason;
    return false;
}

void JorvDB::rollBackOpenTransaction()
{
    const QString reason = lastError;
    if (inTransaction() && !exec("ROLLBACK;"))
        qWarning("%s", qPrintable(QStringLiteral("JorvDB: a transaction could not be rolled back: ") + lastError));
    lastError = reason;
}

bool JorvDB::beginWrite()
{
    if (inWrite() || inTransaction()) {
        lastError = QStringLiteral("cannot start a transaction within a transaction");
        return false;
    }
    if (!execKept("BEGIN IMMEDIATE;"))
        return false;
    writeMark = holdAnnouncements();
    return true;
}

bool JorvDB::commitWrite()
{
    if (!inWrite())
        return false;
    const int mark = writeMark;
    writeMark = -1;
    bool ok = inTransaction();
    if (!ok)
        lastError = QStringLiteral("cannot commit - no transaction is active");
    else if (!execKept("COMMIT;"))
        ok = false;
    if (!ok)
        rollBackOpenTransaction();
    releaseAnnouncements(mark, ok);
    return ok;
}

void JorvDB::rollbackWrite()
{
    if (!inWrite())
        return;
    const int mark = writeMark;
    writeMark = -1;
    rollBackOpenTransaction();
    releaseAnnouncements(mark, false);
}

int JorvDB::holdAnnouncements()
{
    ++heldDepth;
    return int(held.size());
}

void JorvDB::releaseAnnouncements(int mark, bool ok)
{
    --heldDepth;
    if (!ok)
        held.resize(size_t(mark));
    if (heldDepth > 0 || held.empty())
        return;
    // A receiver may write again and hold announcements of its own.
    std::vector<std::function<void()>> ready;
    ready.swap(held);
    for (const std::function<void()>& announcement : ready)
        announcement();
}

bool JorvDB::inTransaction()
{
    QMutexLocker locker(&mutex);
    return handle && sqlite3_get_autocommit(handle) == 0;
}

bool JorvDB::beginRead()
{
    QMutexLocker locker(&mutex);
    if (!mayRead())
        return false;
    // Deferred: the file is locked for reading by the first read.
    if (sqlite3_exec(handle, "BEGIN DEFERRED;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        lastError = sqliteMessage(WriteAccessState::Kind::Read);
        return false;
    }
    return true;
}

void JorvDB::endRead(bool ok)
{
    QMutexLocker locker(&mutex);
    if (!handle || sqlite3_get_autocommit(handle) != 0)
        return;
    // Nothing was written: either end lets the read lock go, and keeps the
    // reason of a failure.
    if (sqlite3_exec(handle, ok ? "COMMIT;" : "ROLLBACK;", nullptr, nullptr, nullptr) != SQLITE_OK
        && sqlite3_get_autocommit(handle) == 0)
        sqlite3_exec(handle, "ROLLBACK;", nullptr, nullptr, nullptr);
}

QString JorvDB::setUpFailure() const
{
    // What init() said, or, where later steps of it left "Ok", the last
    // statement the file refused.
    if (lastError.isEmpty() || lastError == errorText(0))
        return lastFailure.isEmpty() ? errorText(6) : lastFailure;
    return lastError;
}

bool JorvDB::setUpOnceWritable(WriteAccess* met)
{
    {
        QMutexLocker locker(&mutex);
        // A password the file held at the opening keeps it locked until it
        // is opened again.
        if (!handle || readLocked || !wrPasswd.isEmpty() || sqlite3_get_autocommit(handle) == 0
            || !access.openingProtectionEnds(handle))
            return false;
        // The write lock taken without waiting, and kept for the set-up:
        // no other program writes the file between the look and the end of
        // the set-up.
        const WriteAccess looked = access.look(handle, true);
        if (met)
            *met = looked;
        if (!looked.writable())
            return true;
    }
    const QString keptError = lastError;
    const int mark = holdAnnouncements();
    // What the file holds now, as an opening reads it: its passwords lock
    // it; a file that lost its Descriptor is not set up (as new).
    readDescriptor();
    readLocked = !rdPasswd.isEmpty();
    writeLocked = !wrPasswd.isEmpty();
    const bool byPassword = readLocked || writeLocked;
    const bool described = descriptorValid;
    bool done = false;
    if (described && !byPassword) {
        lastError = errorText(0);
        done = init();
    }
    QString outcome = QStringLiteral("done");
    {
        QMutexLocker locker(&mutex);
        if (done && sqlite3_exec(handle, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK) {
            done = false;
            lastError = sqliteMessage(WriteAccessState::Kind::Write);
        }
        // A refused COMMIT leaves the transaction open.
        if (!done && sqlite3_get_autocommit(handle) == 0)
            sqlite3_exec(handle, "ROLLBACK;", nullptr, nullptr, nullptr);
        if (done) {
            access.openingProtectionEnded();
        } else {
            writeLocked = true;
            if (!described) {
                outcome = errorText(8);
                access.setUpFailed(outcome);
            } else if (byPassword) {
                outcome = QStringLiteral("locked by a password");
            } else {
                outcome = setUpFailure();
                // Unless another program's lock refused it, or the folder
                // or the file took no write again (looked at again later).
                if (!access.held() && access.openingProtectionEnds(handle))
                    access.setUpFailed(outcome);
            }
        }
    }
    qDebug("%s", qPrintable(QStringLiteral("set up once writable: ") + fileName + QStringLiteral(": ") + outcome));
    lastError = keptError;
    releaseAnnouncements(mark, done);
    return true;
}

WriteAccess JorvDB::writeAccess(Look look)
{
    if (look == Look::Now) {
        WriteAccess met;
        if (setUpOnceWritable(&met) && met.state == WriteAccess::Held)
            return met;
    }
    QMutexLocker locker(&mutex);
    if (!handle) {
        WriteAccess none;
        none.state = WriteAccess::Failed;
        none.reason = errorText(1);
        none.advice = none.reason;
        return none;
    }
    if (readLocked || writeLocked || access.mayNotWrite(handle, look == Look::Now)) {
        // A lock that a password not entered set.
        const bool password = (readLocked && !rdPasswd.isEmpty()) || (writeLocked && !wrPasswd.isEmpty());
        return access.protectedAccess(handle, password);
    }
    if (look == Look::Known || sqlite3_get_autocommit(handle) == 0)
        return access.known();
    return access.look(handle);
}

QStringList JorvDB::tables()
{
    return schemaNames("SELECT name, sql FROM sqlite_master WHERE type='table';");
}

QStringList JorvDB::indexes()
{
    return schemaNames("SELECT name, sql FROM sqlite_master WHERE type='index';");
}

QStringList JorvDB::schemaNames(const char* statement)
{
    QStringList names;
    QMutexLocker locker(&mutex);
    if (!mayRead())
        return names;
    setErrorCode(0);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(handle, statement, -1, &stmt, nullptr) != SQLITE_OK) {
        lastError = sqliteMessage(WriteAccessState::Kind::Read);
        sqlite3_finalize(stmt);
        return names;
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        names.append(fromText(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))));
    if (rc == SQLITE_DONE)
        access.ran();
    else
        lastError = sqliteMessage(WriteAccessState::Kind::Read);
    sqlite3_finalize(stmt);
    return names;
}

bool JorvDB::isNewFile()
{
    QueryResult schema;
    return query("SELECT name FROM sqlite_master WHERE type='table';", schema) && schema.rows.isEmpty();
}

bool JorvDB::tableExists(const QString& name)
{
    return tables().contains(name, Qt::CaseSensitive);
}

int JorvDB::count(const char* table, const char* condition)
{
    QString sql = QString::asprintf("SELECT COUNT(*) FROM %s ", table ? table : "");
    if (condition)
        sql += QString::fromUtf8(condition);
    sql += QLatin1Char(';');
    QueryResult result;
    if (!query(sql, result)) {
        unreadOutsideRead(sql);
        return 0;
    }
    if (result.rows.isEmpty() || result.rows.first().isEmpty())
        return 0;
    return intFromText(result.rows.first().first());
}

void JorvDB::unreadOutsideRead(const QString& what)
{
    if (inTransaction())
        return;
    QString reason;
    {
        QMutexLocker locker(&mutex);
        reason = lastError;
    }
    qWarning("JorvDB::unreadOutsideRead() %s not read outside a read of the file: %s", qUtf8Printable(what),
             qUtf8Printable(reason));
}

qint64 JorvDB::dataVersion()
{
    QueryResult result;
    if (!query("PRAGMA data_version;", result) || result.rows.isEmpty() || result.rows.first().isEmpty())
        return -1;
    return int64FromText(result.rows.first().first());
}

bool JorvDB::vacuum()
{
    if (!handle || readLocked || writeLocked) {
        setErrorCode(4);
        return false;
    }
    return exec("VACUUM;");
}

bool JorvDB::readDescriptor()
{
    const QString keptError = lastError;
    const bool keptReadLock = readLocked;
    descriptorValid = false;
    readLocked = false;
    QueryResult result;
    query("SELECT * FROM Descriptor;", result);
    readLocked = keptReadLock;
    lastError = keptError;
    if (!result.rows.isEmpty() && result.rows.first().size() == 4) {
        const QStringList& row = result.rows.first();
        descriptorMagic = intFromText(row.at(0));
        descriptorVersion = row.at(1);
        rdPasswd = row.at(2);
        wrPasswd = row.at(3);
        descriptorValid = true;
    } else {
        descriptorMagic = -1;
        descriptorVersion.clear();
        rdPasswd.clear();
        wrPasswd.clear();
    }
    return descriptorValid;
}

bool JorvDB::writeDescriptor()
{
    if (!handle || readLocked || writeLocked) {
        setErrorCode(4);
        return false;
    }
    // Look again before rebuilding: a Descriptor written since the last read
    // (by setMagic, say) must not be dropped with its magic and passwords.
    if (descriptorValid || readDescriptor())
        return true;
    // A new file has no table to drop: that is no failure worth a log line.
    exec("DROP TABLE IF EXISTS Descriptor;");
    exec("CREATE TABLE Descriptor (  magic INTEGER, version VARCHAR(128),  rdPasswd VARCHAR(16), wrPasswd VARCHAR(16) ); ");
    const QString insert = QStringLiteral("INSERT INTO Descriptor VALUES (  %1 , %2, %3 , %4 ); ")
                               .arg(descriptorMagic)
                               .arg(sqlSafeLiteral(descriptorVersion), sqlSafeLiteral(rdPasswd),
                                    sqlSafeLiteral(wrPasswd));
    return exec(insert);
}

int JorvDB::magic()
{
    readDescriptor();
    return descriptorMagic;
}

QString JorvDB::version()
{
    readDescriptor();
    return descriptorVersion;
}

bool JorvDB::setMagic(int magic)
{
    if (!writeDescriptor())
        return false;
    return exec(QString::asprintf("UPDATE Descriptor SET magic = %d;", magic));
}

bool JorvDB::setVersion(const char* text)
{
    if (!writeDescriptor())
        return false;
    QByteArray bytes(text ? text : "");
    bytes.truncate(utf8CutLength(bytes, 128));
    return exec(QStringLiteral("UPDATE Descriptor SET version = %1;").arg(sqlLiteral(fromText(bytes.constData()))));
}

bool JorvDB::setVersion(const QByteArray& text)
{
    if (text.contains('\0')) {
        lastError = embeddedNulText();
        return false;
    }
    return setVersion(text.constData());
}

QString JorvDB::passwordHash(const char* password)
{
    if (!password)
        return QString();
    // DES crypt takes its salt from the password's first two characters;
    // only letters, digits, '.' and '/' are valid salt characters.
    const auto saltChar = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '/';
    };
    if (strlen(password) < 2 || !saltChar(password[0]) || !saltChar(password[1]))
        return QString();
    const char salt[3] = {password[0], password[1], '\0'};
    struct crypt_data data;
    memset(&data, 0, sizeof(data));
    const char* hashed = crypt_r(password, salt, &data);
    if (!hashed || hashed[0] == '*' || strlen(hashed) != 13)
        return QString();
    return QString::fromLatin1(hashed);
}

bool JorvDB::setPassword(const char* column, const char* password)
{
    QString hashed;
    if (password) {
        hashed = passwordHash(password);
        if (hashed.isEmpty()) {
            lastError = QCoreApplication::translate(
                "JorvDB", "Das Passwort ist nicht zulässig: es muss mit zwei Buchstaben, Ziffern, '.' oder '/' beginnen.");
            return false;
        }
    }
    if (!writeDescriptor())
        return false;
    QByteArray bytes = hashed.toLatin1().left(16);
    return exec(QString::asprintf("UPDATE Descriptor SET %s = '%s';", column, bytes.constData()));
}

bool JorvDB::setReadPassword(const char* password)
{
    return setPassword("rdPasswd", password);
}

bool JorvDB::setWritePassword(const char* password)
{
    return setPassword("wrPasswd", password);
}

bool JorvDB::unlock(const char* password, const QString& stored, bool& lock)
{
    if (!password) {
        lock = true;
        return false;
    }
    const QString hashed = passwordHash(password);
    // A stored text that is no valid hash (empty, or a failure token of
    // crypt) never unlocks anything.
    lock = hashed.isEmpty() || stored.size() != 13 || stored.startsWith(QLatin1Char('*')) || hashed != stored;
    return !lock;
}

bool JorvDB::unlockRead(const char* password)
{
    if (!password) {
        readLocked = true;
        return false;
    }
    readDescriptor();
    return unlock(password, rdPasswd, readLocked);
}

bool JorvDB::unlockWrite(const char* password)
{
    if (!password) {
        writeLocked = true;
        return false;
    }
    readDescriptor();
    return unlock(password, wrPasswd, writeLocked);
}
