// The guard against running the program twice on one computer. The first
// start becomes the server of a named local socket; a later start finds that
// server, hands it its command-line arguments and then ends, or, when it was
// started without arguments, asks the user whether to run anyway.
//
// The channel carries one request per connection, written once: a Qt data
// stream (default version, big-endian) holding a string list, that is a
// 32-bit count followed by that many strings, each a 32-bit byte length and
// its UTF-16 code units (a null string is the length 0xFFFFFFFF without
// data). The list holds the sender's arguments without the program path,
// duplicates removed (the first kept).
//
// Any local user may connect, so the first instance reads a request without
// blocking its event loop, at most maxRequestBytes within requestMilliseconds;
// an oversized, late, cut-short or malformed request is logged and dropped
// without gotRequest.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum RequestState { RequestComplete, RequestIncomplete, RequestMalformed };

    static constexpr int maxRequestBytes = 64 * 1024;
    static constexpr int requestMilliseconds = 2000;

    // Decides the role with the process's arguments.
    explicit SingleInstance(const QString& key, QObject* parent = nullptr);
    // The same with the given arguments in place of the process's (the
    // first one is the program path).
    SingleInstance(const QString& key, const QStringList& arguments, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True for the first instance; false for a later one started with
    // arguments (the first instance has them); otherwise the user's answer
    // to the "Programmstart" question.
    bool shouldStart() const;

    // The arguments a start hands over: without the program path, duplicates
    // removed.
    static QStringList requestArguments(const QStringList& arguments);
    static QByteArray encodeRequest(const QStringList& list);
    // Reads one request from bytes received so far. Incomplete: more bytes
    // may still make it whole. Malformed: no continuation can (an odd byte
    // length, a count or length that cannot fit into maxRequestBytes).
    // Bytes after a complete list are ignored.
    static RequestState decodeRequest(const QByteArray& bytes, QStringList& list);

signals:
    // A later instance sent its argument list (first instance only).
    void gotRequest(QStringList request);

public slots:
    // Starts reading the next pending connection.
    void newConnection();

private:
    void deliver(const QStringList& request);

    bool m_firstInstance = true;
    QString m_key;
    QLocalServer* m_server = nullptr;
    QStringList m_arguments;
    bool m_closing = false;
};
