/*
 * Passes web requests from a queue to Qt's network manager and hands the outcome back. get(),
 * post() and put() build an HttpRequest and give it to enqueue(), which calls sendFromQueue() at
 * once if nothing was waiting. The head stays in the queue while it is sent, so a retry simply
 * sends it again; httpResponse() decides between retry and delivery and removes it only after
 * delivery. A single-shot timer then calls sendFromQueue() for the next request. m_busy blocks a
 * second start, m_reply is the reply whose signals count, and m_attempts counts the head's
 * failures.
 */
#include "httpengine.h"

#include "core/usermessages.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QMessageBox>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QSysInfo>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

namespace {

const char userAgentBase[] = "Kavo-HttpEngine";
// Dynamic property that carries the target file on the reply, so progress() and httpResponse()
// need not look into the queue. A reply without it counts as one kept in memory.
const char fileNameProperty[] = "FILENAME";
// Answers with a file target are written out once this much waits.
const qint64 partChunk = 4096;
const int pauseAfterSuccess = 100;
const int pauseAfterFailure = 1000;

// An existing file is replaced by removing it; that needs a writable file in
// a writable folder.
bool canReplace(const QFileInfo& file)
{
    return file.isWritable() && QFileInfo(file.absolutePath()).isWritable();
}

const char* operationName(QNetworkAccessManager::Operation operation)
{
    switch (operation) {
    case QNetworkAccessManager::HeadOperation:
        return "HEAD";
    case QNetworkAccessManager::GetOperation:
        return "GET";
    case QNetworkAccessManager::PutOperation:
        return "PUT";
    case QNetworkAccessManager::PostOperation:
        return "POST";
    case QNetworkAccessManager::DeleteOperation:
        return "DEL";
    case QNetworkAccessManager::CustomOperation:
        return "CUSTOM";
    default:
        return "???";
    }
}

} // namespace

QString HttpEngine::userAgent = QString::fromLatin1(userAgentBase);
HttpEngine* HttpEngine::s_instance = nullptr;

// Emits no finished signal, so its creator has to pass it on directly, as sendFromQueue() does
// with httpResponse().
InvalidReply::InvalidReply() : QNetworkReply(nullptr)
{
    // Open before the error is set: opening clears the error text.
    QIODevice::open(QIODevice::ReadOnly);
    setOperation(QNetworkAccessManager::CustomOperation);
    setError(QNetworkReply::UnknownNetworkError,
             tr("Internetzugriff ausgeschaltet!<br> siehe Menü - Einstellungen - Internetzugriff "));
    setFinished(true);
}

InvalidReply::InvalidReply(const QNetworkReply& failed, NetworkError error, const QString& text)
    : QNetworkReply(nullptr)
{
    QIODevice::open(QIODevice::ReadOnly);
    setRequest(failed.request());
    setUrl(failed.url());
    setOperation(failed.operation());
    setError(error, text);
    setFinished(true);
}

void InvalidReply::abort()
{
}

qint64 InvalidReply::readData(char*, qint64)
{
    return -1;
}

HttpEngine* HttpEngine::instance()
{
    // The constructor enters the new object in s_instance itself. Once shutDown() has cleared the
    // pointer, the next call builds another engine.
    if (!s_instance)
        new HttpEngine;
    return s_instance;
}

HttpEngine::HttpEngine()
{
    s_instance = this;
    m_manager = new QNetworkAccessManager;
    // The manager also reports failed and aborted replies here, so a time-out or an oversized
    // answer needs only abort().
    connect(m_manager, &QNetworkAccessManager::finished, this, &HttpEngine::httpResponse);
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &HttpEngine::timeout);
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &HttpEngine::quit);
    // Built from the base each time, so that a second engine does not
    // append its suffix twice.
    userAgent = QStringLiteral("%1 (%2 %3) %4")
                    .arg(QLatin1String(userAgentBase), QSysInfo::prettyProductName(),
                         QSysInfo::currentCpuArchitecture(), QHostInfo::localHostName());
}

HttpEngine::~HttpEngine()
{
    shutDown();
}

void HttpEngine::get(const QUrl& url, QObject* receiver, const char* member)
{
    get(url, QString(), receiver, member);
}

// The unique_ptr frees the request on the early returns; release() hands it to the queue, which
// owns it from then on. The target is checked here so that a blocked file is reported at once, and
// again in sendFromQueue() because the files may have changed while the request waited.
void HttpEngine::get(const QUrl& url, const QString& saveAs, QObject* receiver, const char* member)
{
    auto request = std::make_unique<HttpRequest>();
    request->operation = HttpRequest::Get;
    request->receiver = receiver;
    request->member = member ? QByteArray(member) : QByteArray();
    request->saveAs = saveAs;
    if (!prepareTarget(saveAs))
        return;
    request->request = QNetworkRequest(url);
    request->request.setRawHeader("User-Agent", userAgent.toUtf8());
    if (!checkReceiver(request.get()))
        return;
    qDebug("HttpEngine::get %s", qPrintable(url.toString()));
    enqueue(request.release());
}

void HttpEngine::post(const QUrl& url, const QUrlQuery& form)
{
    // Encoded in full: a form body must not carry blanks or raw non-ASCII.
    post(url, form.query(QUrl::FullyEncoded).toUtf8());
}

void HttpEngine::post(const QUrl& url, const QByteArray& data)
{
    auto request = std::make_unique<HttpRequest>();
    request->operation = HttpRequest::Post;
    request->body = data;
    request->request = QNetworkRequest(url);
    request->request.setRawHeader("User-Agent", userAgent.toUtf8());
    request->request.setHeader(QNetworkRequest::ContentTypeHeader,
                               QStringLiteral("application/x-www-form-urlencoded"));
    qDebug("HttpEngine::post %s", qPrintable(url.toString()));
    enqueue(request.release());
}

// Unlike get() and post(), this does not set the engine's User-Agent; a caller who wants it puts
// it into the request.
void HttpEngine::put(const QNetworkRequest& networkRequest, const QByteArray& data,
                     QObject* receiver, const char* member)
{
    auto request = std::make_unique<HttpRequest>();
    request->operation = HttpRequest::Put;
    request->body = data;
    request->request = networkRequest;
    request->receiver = receiver;
    request->member = member ? QByteArray(member) : QByteArray();
    if (!checkReceiver(request.get()))
        return;
    qDebug("HttpEngine::put %s", qPrintable(networkRequest.url().toString()));
    enqueue(request.release());
}

// Returns true for a request that may be queued. If the receiver or the slot is missing, both
// fields are cleared, so that the request ends with the signal finished. A slot that needs
// anything but the reply, such as a QString, gives false, and the caller drops the request.
bool HttpEngine::checkReceiver(HttpRequest* request)
{
    if (!request->receiver || request->member.isEmpty()) {
        request->receiver = nullptr;
        request->member.clear();
        return true;
    }
    const QByteArray signal = QMetaObject::normalizedSignature("finished(QNetworkReply *)");
    // The + 1 skips the code digit: "1dataFromHttp(QNetworkReply *)" is compared as
    // "dataFromHttp(QNetworkReply*)".
    const QByteArray method = QMetaObject::normalizedSignature(request->member.constData() + 1);
    if (!QMetaObject::checkConnectArgs(signal.constData(), method.constData())) {
        qDebug("HttpEngine::get: receiver method is not compatible, ignoring request");
        request->receiver = nullptr;
        request->member.clear();
        return false;
    }
    // One connection per receiver is enough, however many requests it queues; without
    // UniqueConnection objectDeleted() would run once for each of them.
    connect(request->receiver, &QObject::destroyed, this, &HttpEngine::objectDeleted,
            Qt::UniqueConnection);
    return true;
}

bool HttpEngine::prepareTarget(const QString& saveAs)
{
    if (saveAs.isEmpty())
        return true;
    QString problem;
    // Both names are examined before the box is shown, so that one box can list both problems.
    for (const QString& name : { saveAs, partName(saveAs) }) {
        const QFileInfo info(name);
        if (!info.exists())
            continue;
        const QString shown = name.toHtmlEscaped();
        if (!info.isFile()) {
            problem += QStringLiteral("<br>") + tr("%1 existiert, ist aber keine Datei!").arg(shown);
            continue;
        }
        // The target itself is replaced only once the new answer is complete;
        // a ".part" file is a remnant of an earlier download.
        const bool replaceable = name == saveAs ? canReplace(info) : QFile::remove(name);
        if (!replaceable) {
            problem += QStringLiteral("<br>")
                       + tr("%1 existiert, kann aber nicht überschrieben werden!").arg(shown);
        }
    }
    if (problem.isEmpty())
        return true;
    problem += QStringLiteral("<br><br>") + tr("Die Datei kann nicht heruntergeladen werden!");
    UserPrompt prompt;
    prompt.title = tr("Download");
    prompt.text = problem;
    prompt.icon = QMessageBox::Information;
    askUser(prompt);
    return false;
}

// Only a request that finds the queue empty starts the sending; any other waits until the timer
// set by httpResponse() reaches it. A request may thus go out during the pause after the previous
// one. The timer that fires later then finds m_busy set and does nothing.
void HttpEngine::enqueue(HttpRequest* request)
{
    bool wasEmpty;
    {
        QMutexLocker lock(&m_mutex);
        wasEmpty = m_queue.isEmpty();
        m_queue.append(request);
    }
    if (wasEmpty) {
        m_attempts = 0;
        sendFromQueue();
    }
}

// The attempts are reset together with the removal, so that the next head starts with its full
// number. The queue can already be empty here when a receiver has ended the engine.
void HttpEngine::dequeue()
{
    {
        QMutexLocker lock(&m_mutex);
        if (!m_queue.isEmpty())
            delete m_queue.takeFirst();
    }
    m_attempts = 0;
}

void HttpEngine::clearQueue()
{
    QMutexLocker lock(&m_mutex);
    qDeleteAll(m_queue);
    m_queue.clear();
}

void HttpEngine::sendFromQueue()
{
    if (!m_manager)
        return;
    // A copy, because other events can run while prepareTarget() shows its box, and a quit among
    // them deletes the queued requests.
    HttpRequest head;
    {
        QMutexLocker lock(&m_mutex);
        if (m_busy) {
            lock.unlock();
            qDebug(">>>>>>>>>>>  HttpEngine::sendFromQueue  called, while active <<<<<<<<<<<<<<<<<<");
            return;
        }
        if (m_queue.isEmpty())
            return;
        head = *m_queue.first();
        // Set before a box can appear, so that a timer firing meanwhile does not start the same
        // request a second time.
        m_busy = true;
    }
    // savePart() appends, so a leftover part would end up in front of the new data.
    if (!prepareTarget(head.saveAs)) {
        dequeue();
        m_busy = false;
        QTimer::singleShot(pauseAfterSuccess, this, &HttpEngine::sendFromQueue);
        return;
    }
    if (!m_manager)   // quit while the user read the box
        return;
    m_tooLarge = false;
    if (!m_internetAllowed) {
        m_reply = new InvalidReply;
        // Counts as the last attempt, since trying again cannot help while access is off.
        // httpResponse() runs inside this call, so the receiver's slot may be called before get()
        // has returned.
        m_attempts = m_maxAttempts;
        httpResponse(m_reply);
        return;
    }
    QNetworkRequest request = head.request;
    QUrl url = request.url();
    if (url.scheme().isEmpty()) {
        url.setScheme(QStringLiteral("file"));
        request.setUrl(url);
    }
    switch (head.operation) {
    case HttpRequest::Post:
        m_reply = m_manager->post(request, head.body);
        break;
    case HttpRequest::Put:
        m_reply = m_manager->put(request, head.body);
        break;
    default:
        m_reply = m_manager->get(request);
        break;
    }
    qDebug("HttpEngine::sendFromQueue  m_reply = %p", static_cast<void*>(m_reply));
    logRequest(head);
    m_reply->setReadBufferSize(0);
    m_reply->setProperty(fileNameProperty, head.saveAs);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &HttpEngine::progress);
    connect(m_reply, &QNetworkReply::uploadProgress, this, &HttpEngine::progress);
    // The read buffer has no limit, so an answer kept in memory needs this check. One with a file
    // target is drained by progress() instead.
    if (head.saveAs.isEmpty())
        connect(m_reply, &QNetworkReply::readyRead, this, &HttpEngine::checkAnswerSize);
    m_timer.start(m_timeout);
}

void HttpEngine::logRequest(const HttpRequest& head) const
{
    qDebug("%s %s", operationName(m_reply->operation()), qPrintable(head.request.url().toString()));
    const QList<QByteArray> headers = head.request.rawHeaderList();
    for (const QByteArray& name : headers)
        qDebug("%s = %s", name.constData(), head.request.rawHeader(name).constData());
    if (!head.body.isEmpty() || head.request.header(QNetworkRequest::ContentTypeHeader).isValid()) {
        qDebug("-----  content ---------");
        qDebug("%s", head.body.constData());
    }
}

// Append mode lets successive calls add their slices. An empty answer still creates the file, so
// that replaceTarget() has something to rename. A failed write returns -1 or a smaller count, and
// neither equals the size.
bool HttpEngine::savePart(QNetworkReply* reply, const QString& saveAs)
{
    QFile part(partName(saveAs));
    // Unbuffered: a short write (a full disk) shows here, not in a flush
    // that nobody checks when the file closes.
    if (!part.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    const QByteArray data = reply->readAll();
    return part.write(data) == data.size();
}

// QFile::rename() does not overwrite, so the old file has to go first.
bool HttpEngine::replaceTarget(const QString& saveAs)
{
    if (QFileInfo::exists(saveAs) && !QFile::remove(saveAs))
        return false;
    return QFile::rename(partName(saveAs), saveAs);
}

// Serves upload and download signals alike. The timer restarts even when nothing is written, so
// with the default of 10000 ms a download may take minutes as long as signals keep coming. Less
// than partChunk stays in the reply: 3000 bytes wait, 5000 are written, and httpResponse() stores
// the remainder.
void HttpEngine::progress()
{
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply || reply != m_reply)
        return;
    m_timer.start(m_timeout);
    const QString saveAs = reply->property(fileNameProperty).toString();
    if (saveAs.isEmpty() || reply->error() != QNetworkReply::NoError)
        return;
    const qint64 available = reply->bytesAvailable();
    qDebug("saveAs %s %lld / %lld", qPrintable(saveAs), available, reply->size());
    if (available < partChunk)
        return;
    if (savePart(reply, saveAs)) {
        emit downloadProgress(saveAs, QFileInfo(partName(saveAs)).size());
    } else {
        qDebug("writing part. failed ");
        // Aborts the reply just as a time-out would, so that httpResponse() counts a failed
        // attempt.
        timeout();
    }
}

void HttpEngine::checkAnswerSize()
{
    // Every slice that arrives, not only the progress signals, which the
    // toolkit sends at most every 100 ms.
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    // The limit itself is still accepted: 5242880 bytes pass, one more aborts.
    if (!reply || reply != m_reply || reply->bytesAvailable() <= maxAnswerSize)
        return;
    qDebug("HttpEngine::checkAnswerSize answer larger than %lld bytes, aborted", maxAnswerSize);
    // Set before the abort, which can run httpResponse() before it returns.
    m_tooLarge = true;
    reply->abort();
}

// Does not retry by itself: the abort makes the manager report the reply as finished with an
// error, and httpResponse() decides what follows. Without a running reply nothing happens.
void HttpEngine::timeout()
{
    qDebug("HttpEngine::timeout() m_reply=%p", static_cast<void*>(m_reply));
    if (m_reply && !m_reply->isFinished())
        m_reply->abort();
}

void HttpEngine::httpResponse(QNetworkReply* finishedReply)
{
    qDebug("HttpEngine::httpResponse(%p) %p", static_cast<void*>(finishedReply),
           static_cast<void*>(m_reply));
    if (finishedReply && m_reply && finishedReply != m_reply)
        return;   // not the reply under way
    m_timer.stop();
    // Taken out of m_reply before anything else, so that a second report of this reply or a late
    // progress signal is ignored.
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    if (!reply) {
        qDebug(">>>>>>>>>>>>>><< void HttpEngine::httpResponse  called twice !!! <<<<<<<<<<<<<<<<<<< ");
        return;
    }
    // Kept apart from the reply's own error, because a failed save turns a good answer into a
    // failure here.
    int error = reply->error();
    const QString saveAs = reply->property(fileNameProperty).toString();
    bool notSaved = false;
    if (error == QNetworkReply::NoError && !saveAs.isEmpty()) {
        qDebug("FINALE saveAs %s %lld / %lld", qPrintable(saveAs), reply->bytesAvailable(),
               reply->size());
        // The remainder below partChunk is written first, and the old file is touched only if that
        // worked.
        notSaved = !savePart(reply, saveAs) || !replaceTarget(saveAs);
        if (notSaved)
            error = QNetworkReply::OperationCanceledError;
    }
    if (!saveAs.isEmpty() && error != QNetworkReply::NoError)
        QFile::remove(partName(saveAs));
    if (error != QNetworkReply::NoError) {
        // An answer too large for memory would be as large again.
        if (m_tooLarge)
            m_attempts = m_maxAttempts;
        // With m_maxAttempts at 3, the first two failures give 1 and 2 and lead to a retry; the
        // third gives 3 and ends the request, so it is sent three times at most. HTTP errors such
        // as 404 count as failures too.
        if (++m_attempts < m_maxAttempts) {
            qDebug("HttpEngine::httpResponse error=%d, attempt %d of %d", error, m_attempts + 1,
                   m_maxAttempts);
            m_busy = false;
            QTimer::singleShot(pauseAfterFailure, this, &HttpEngine::sendFromQueue);
            reply->deleteLater();
            return;
        }
    }
    qDebug("HttpEngine::httpResponse finished error=%d", error);
    if (notSaved) {
        // The reply itself tells of no error: its receiver gets one that does.
        qWarning("HttpEngine: the answer of %s could not be saved in %s", qPrintable(reply->url().toString()),
                 qPrintable(saveAs));
        QNetworkReply* failed = new InvalidReply(*reply, QNetworkReply::OperationCanceledError,
                                                 tr("Die Datei %1 konnte nicht gespeichert werden!").arg(saveAs));
        reply->deleteLater();
        reply = failed;
    }
    // A copy: the receiver may end the engine and its queue.
    HttpRequest head;
    if (!m_queue.isEmpty())
        head = *m_queue.first();
    // An empty member means that no slot was named. A member without receiver means that the
    // object has been destroyed; objectDeleted() leaves the member in place to keep the two cases
    // apart.
    if (head.member.isEmpty()) {
        emit finished(reply);
    } else {
        qDebug("special processing required");
        if (!head.receiver)
            qDebug("receiver was deleted, ignoring data ...");
        else
            invokeReceiver(head, reply);
    }
    // Only after the delivery: a receiver that queues a follow-up request finds the queue
    // occupied, so the new one waits for the timer below instead of being sent from within the
    // slot.
    dequeue();
    m_busy = false;
    QTimer::singleShot(error == QNetworkReply::NoError ? pauseAfterSuccess : pauseAfterFailure, this,
                       &HttpEngine::sendFromQueue);
    reply->deleteLater();
}

// For "1dataFromHttp(QNetworkReply *)" the bracket is found at 12, which gives the name
// "dataFromHttp" and, as the rest is not "()", a call with the reply. A receiver living in this
// thread is called directly, before httpResponse() schedules the reply's deletion.
void HttpEngine::invokeReceiver(const HttpRequest& request, QNetworkReply* reply)
{
    // "1name(args)": the code digit, the method's name, its arguments.
    const QByteArray signature = QMetaObject::normalizedSignature(request.member.constData() + 1);
    const int open = signature.indexOf('(');
    const QByteArray name = open > 0 ? signature.left(open) : signature;
    const bool takesReply = open > 0 && signature.mid(open) != "()";
    const bool called =
        takesReply ? QMetaObject::invokeMethod(request.receiver, name.constData(), Qt::AutoConnection,
                                               Q_ARG(QNetworkReply*, reply))
                   : QMetaObject::invokeMethod(request.receiver, name.constData(), Qt::AutoConnection);
    if (!called)
        qDebug("HttpEngine::httpResponse: %s has no method %s", request.receiver->metaObject()->className(),
               signature.constData());
}

void HttpEngine::objectDeleted(QObject* object)
{
    qDebug("object %p will be deleted now", static_cast<void*>(object));
    QMutexLocker lock(&m_mutex);
    if (m_queue.isEmpty())
        return;
    // The head stays queued without its receiver, because httpResponse() removes one entry when
    // the reply ends and would otherwise take the wrong one. The raised count stops further
    // retries.
    if (m_queue.first()->receiver == object) {
        qDebug("resetting receiver for current request ...");
        m_queue.first()->receiver = nullptr;
        m_attempts = m_maxAttempts;
    }
    // Runs from the end because takeAt() moves the later entries down; index 0 was dealt with
    // above.
    for (int i = m_queue.size() - 1; i > 0; --i) {
        if (m_queue.at(i)->receiver == object) {
            qDebug("removing request (%d) ...", i);
            delete m_queue.takeAt(i);
        }
    }
}

void HttpEngine::quit()
{
    shutDown();
    // Deleted later, because a receiver may call this from its slot while httpResponse() still has
    // to finish.
    deleteLater();
}

// Runs from quit() and again from the destructor. The queue is cleared before the manager is
// checked, so that requests added after quit() are freed as well.
void HttpEngine::shutDown()
{
    clearQueue();
    if (!m_manager)
        return;   // already ended
    qDebug("HttpEngine::quit()");
    if (s_instance == this)
        s_instance = nullptr;
    m_timer.stop();
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    QNetworkAccessManager* manager = m_manager;
    m_manager = nullptr;
    // Has to come before the abort, whose finished signal would otherwise reach httpResponse() and
    // start a delivery.
    disconnect(manager, nullptr, this, nullptr);
    if (reply) {
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
    }
    // Later: quit may run inside the manager's own finished signal (a
    // receiver ending the engine); its replies go with it.
    manager->deleteLater();
}

void HttpEngine::enableHttp()
{
    UserPrompt prompt;
    prompt.kind = UserPrompt::Question;
    prompt.title = tr("Internetzugriff");
    prompt.text = tr("Bei <b>neueren Linuxversionen</b> kann es bei der Initialisierung der "
                     "Internetverbindung zum <b>Programmabsturz</b> kommen.<br>Weiter Informationen "
                     "finden Sie unter <b>Details</b>.<p>Sollte es zum Programmabsturz kommen, wird "
                     "der Internetzugriff automatisch deaktiviert.<p>Wollen Sie den "
                     "<b>Internetzugriff</b> erlauben?");
    prompt.icon = QMessageBox::Question;
    prompt.buttons = QMessageBox::Yes | QMessageBox::No;
    prompt.defaultButton = QMessageBox::No;
    prompt.detailedText = tr("Das Problem liegt an OpenSSL.\n\nZur Lösung bitte in der Datei     "
                             "/etc/ssl/openssl.cnf \nfolgende Einträge wie dargestellt "
                             "auskommentieren\n(ein # an den Zeilenfang einfügen)\n\n[openssl_init]\n"
                             "# providers = provider_sect\n# ssl_conf = ssl_sect\n\nHinweise: \n  - "
                             "Wenn die Datei nicht existiert, sollte es auch keine Probleme geben.\n  "
                             "- Es werden root-Rechte benötigt.\n");
    // Any answer but Yes counts as a refusal. It takes effect with the next sendFromQueue(); a
    // reply under way goes on.
    const bool allowed = askUser(prompt).button == QMessageBox::Yes;
    QSettings().setValue(QStringLiteral("HTTP_enabled"), allowed);
    m_internetAllowed = allowed;
}
