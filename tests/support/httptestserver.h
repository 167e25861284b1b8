// A local web server for tests: HTTP/1.1 on 127.0.0.1 only, answering each
// request from a queue of canned answers (then with defaultAnswer), and
// recording every request with the time it arrived and every answer with the
// time it was sent. In TLS mode each connection is encrypted with the
// self-signed certificate of tests/data/tls, which clients refuse unless
// they are told to trust it (trustTestCertificate).
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSslCertificate>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

class HttpTestServer : public QTcpServer
{
    Q_OBJECT
public:
    enum Mode { Plain, Tls };

    struct Answer
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        bool silent = false;      // never answers; the connection stays open
        int delay = 0;            // milliseconds before the answer is sent
    };

    struct Request
    {
        QByteArray method;
        QByteArray target;        // path and query as sent
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        qint64 receivedAt = 0;    // milliseconds since the server started
    };

    explicit HttpTestServer(Mode mode = Plain, QObject* parent = nullptr);

    // Listens on 127.0.0.1 on a free port.
    bool start();
    // "http://127.0.0.1:<port><path>" ("https" in TLS mode).
    QUrl url(const QString& path = QStringLiteral("/")) const;

    void queueAnswer(const Answer& answer);
    void queueAnswer(int status, const QByteArray& body);
    void queueSilence();

    qint64 elapsed() const { return m_clock.elapsed(); }

    // The test certificate; trustTestCertificate adds it to the default TLS
    // configuration's authorities (restoreTrust undoes that).
    static QSslCertificate certificate();
    static void trustTestCertificate();
    static void restoreTrust();

    Answer defaultAnswer;
    QList<Request> requests;
    QList<qint64> answeredAt;     // milliseconds since the server started
    int connections = 0;          // connections accepted
    int encrypted = 0;            // TLS connections whose handshake succeeded

signals:
    void requestReceived();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void serve(QTcpSocket* socket);
    void readRequests(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Answer& answer);

    Mode m_mode;
    QElapsedTimer m_clock;
    QList<Answer> m_answers;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};
