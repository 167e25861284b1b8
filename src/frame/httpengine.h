// The program's one queue of web requests: GET, POST and PUT requests are
// served strictly one at a time over one network access manager, each with
// an inactivity time-out (restarted by every sign of progress) and a fixed
// number of attempts, 1 s apart after a failure. The next request starts
// 100 ms after a success, 1 s after a final failure.
//
// A request names a receiver object and its slot in Qt's string form
// ("1dataFromHttp(QNetworkReply *)"); the slot must take one QNetworkReply*
// or nothing. It is called exactly once, when the request has finished for
// good, successful or not, with the reply; the engine deletes the reply
// later, so the receiver keeps no pointer to it. A request without receiver
// ends with the signal finished. A receiver destroyed while its request is
// under way is never called; its waiting requests are dropped.
//
// A GET may save its answer into a file: the answer is drained into
// "<file>.part" while it arrives and replaces the file only once it is
// complete, so a failed download leaves an existing file as it was. An
// answer that cannot be saved counts as a failed attempt; when the last
// attempt fails so, the receiver gets a reply finished with error 5
// (operation cancelled) and a text naming the file, and the log a warning.
// Answers
// kept in memory are limited to maxAnswerSize; a larger one is aborted and
// ends as a failed request without further attempts.
//
// https requests keep the toolkit's certificate checks: a server whose
// certificate is not trusted fails like any other network error.
//
// The engine asks the user (through askUser) only when a download target is
// blocked ("Download") and in enableHttp ("Internetzugriff"). Everything runs
// on the GUI thread; the mutex guards only the queue's structure and is never
// held while a box is shown or a request is sent.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QTimer>

class QNetworkAccessManager;
class QUrl;
class QUrlQuery;

// One queued request.
struct HttpRequest
{
    enum Operation { Get = 1, Post = 2, Put = 3 };

    QByteArray body;              // sent by POST and PUT
    QNetworkRequest request;      // URL and headers
    int operation = Get;
    QObject* receiver = nullptr;  // not owned; null: the request ends with finished
    QByteArray member;            // the receiver's slot in Qt's string form, or empty
    QString saveAs;               // file that takes the answer; empty: kept in the reply
};

// A reply finished with an error as soon as it exists, without data: the
// reply of every request while internet access is switched off (error 99 and
// an explaining text), and the one that stands in for an answer that could
// not be saved.
class InvalidReply : public QNetworkReply
{
    Q_OBJECT
public:
    InvalidReply();
    // The failed reply's request, URL and operation with this error.
    InvalidReply(const QNetworkReply& failed, NetworkError error, const QString& text);

    void abort() override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
};

class HttpEngine : public QObject
{
    Q_OBJECT
public:
    // Largest answer kept in memory (requests without file target).
    static constexpr qint64 maxAnswerSize = 5 * 1024 * 1024;

    // "Kavo-HttpEngine (<system name and version> <architecture>) <host name>"
    // once an engine has been built; "Kavo-HttpEngine" before.
    static QString userAgent;

    // The existing engine, or a new one.
    static HttpEngine* instance();

    void get(const QUrl& url, const QString& saveAs, QObject* receiver, const char* member);
    void get(const QUrl& url, QObject* receiver, const char* member);
    // A form POST (the form's query text in UTF-8) or a POST of raw data;
    // neither names a receiver.
    void post(const QUrl& url, const QUrlQuery& form);
    void post(const QUrl& url, const QByteArray& data);
    // The caller's request unchanged.
    void put(const QNetworkRequest& request, const QByteArray& data, QObject* receiver,
             const char* member);

    void setTimeout(int milliseconds) { m_timeout = milliseconds; }
    void setMaxAttempts(int attempts) { m_maxAttempts = attempts; }

    ~HttpEngine() override;

signals:
    // A request that names no receiver slot has finished.
    void finished(QNetworkReply* reply);
    // A part of a download was written to disk; size is the bytes saved so far.
    void downloadProgress(QString filename, qlonglong size);

public slots:
    // Asks whether internet access is allowed, stores the answer in the user
    // setting "HTTP_enabled" and applies it to this engine.
    void enableHttp();
    void httpResponse(QNetworkReply* reply);
    void progress();
    void timeout();
    void sendFromQueue();
    void objectDeleted(QObject* object);
    // Drops every request, ends the reply under way and retires the engine:
    // a later instance() builds a fresh one.
    void quit();

private:
    HttpEngine();

    void enqueue(HttpRequest* request);
    void dequeue();
    void clearQueue();
    bool checkReceiver(HttpRequest* request);
    void shutDown();
    // Checks that a download target can be replaced and removes a stale
    // ".part" file; shows the "Download" box and fails otherwise.
    static bool prepareTarget(const QString& saveAs);
    static QString partName(const QString& saveAs) { return saveAs + QStringLiteral(".part"); }
    // Appends what the reply holds to the ".part" file; false when it could
    // not all be written.
    static bool savePart(QNetworkReply* reply, const QString& saveAs);
    static bool replaceTarget(const QString& saveAs);
    // Aborts an answer without file target that grew beyond maxAnswerSize.
    void checkAnswerSize();
    void invokeReceiver(const HttpRequest& request, QNetworkReply* reply);
    void logRequest(const HttpRequest& request) const;

    QList<HttpRequest*> m_queue;
    QMutex m_mutex;
    QNetworkAccessManager* m_manager = nullptr;
    QNetworkReply* m_reply = nullptr;
    int m_maxAttempts = 3;
    int m_timeout = 10000;
    int m_attempts = 0;
    QTimer m_timer;
    bool m_busy = false;
    bool m_internetAllowed = true;
    bool m_tooLarge = false;      // the reply under way was aborted for its size

    static HttpEngine* s_instance;
};
