#include "importtransaction.h"

#include <QCoreApplication>
#include <QDebug>

ImportTransaction::ImportTransaction(JorvDB* db) : db(db)
{
    // Every box, question, dialog and editor of an import comes through
    // these: what was stored so far is committed before one opens.
    previousPrompts = setUserPromptHandler([this](const UserPrompt& prompt) {
        commit();
        ++loops;
        return previousPrompts ? previousPrompts(prompt) : standardUserPrompt(prompt);
    });
    previousDialogs = setDialogRunner([this](QDialog& dialog) {
        commit();
        ++loops;
        return previousDialogs ? previousDialogs(dialog) : standardDialogRunner(dialog);
    });
}

ImportTransaction::~ImportTransaction()
{
    commit();
    setUserPromptHandler(previousPrompts);
    setDialogRunner(previousDialogs);
}

bool ImportTransaction::prepareStore()
{
    if (lostRecords)
        return false;
    if (uncommitted >= batchSize && !commit())
        return false;
    // A file that refuses the lock now: the record is stored in a
    // transaction of its own (and most likely refused as well).
    if (!db->inWrite() && !db->inTransaction() && !db->beginWrite())
        qDebug("%s", qPrintable(QStringLiteral("import without transaction: ") + db->lastError));
    return true;
}

bool ImportTransaction::finishStore(bool ok)
{
    if (db->inWrite() && !db->inTransaction()) {
        // SQLite ended the transaction after the failure, with every record
        // stored in it.
        markLost();
        return false;
    }
    if (ok && db->inWrite())
        ++uncommitted;
    return ok;
}

bool ImportTransaction::commit()
{
    if (lostRecords)
        return false;
    if (storing || !db->inWrite())
        return true;
    if (!db->commitWrite()) {
        markLost();
        return false;
    }
    uncommitted = 0;
    runCommitted();
    return true;
}

bool ImportTransaction::commitRecord(QString& why)
{
    why.clear();
    if (lostRecords)
        return false;
    if (storing || !db->inWrite())
        return true;
    // A refused commit rolled back what it held: the record alone.
    const bool ok = db->commitWrite();
    uncommitted = 0;
    if (!ok) {
        waiting.clear();
        why = db->lastError;
        qDebug("%s", qPrintable(QStringLiteral("import record not committed: ") + why));
        return false;
    }
    runCommitted();
    return true;
}

void ImportTransaction::whenCommitted(std::function<void()> done)
{
    // A record stored after the transaction was lost was stored on its own
    // (an editor's save): no store() runs after the loss.
    if (db->inTransaction())
        waiting.push_back(std::move(done));
    else
        done();
}

void ImportTransaction::runCommitted()
{
    // Taken first: what runs may store again.
    const std::vector<std::function<void()>> done = std::move(waiting);
    waiting.clear();
    for (const std::function<void()>& step : done)
        step();
}

void ImportTransaction::markLost()
{
    reason = db->lastError;
    lostRecords = true;
    uncommitted = 0;
    waiting.clear();
    db->rollbackWrite();
    qDebug("%s", qPrintable(QStringLiteral("import transaction lost: ") + reason));
}

QString ImportTransaction::lostText() const
{
    return QCoreApplication::translate("ImportTransaction",
                                       "Die zuletzt übernommenen Datensätze konnten nicht gespeichert werden, der "
                                       "Import wurde abgebrochen:<br>%1")
        .arg(reason.toHtmlEscaped());
}
