/*
 * Answers HTTP requests on the local machine from a queue of prepared answers, with or without
 * TLS. Each connection gets a socket whose bytes gather in a buffer of its own until a request is
 * complete; the request is then recorded and takes the next queued answer, or the default one when
 * the queue is empty. The queue is shared by all connections, so answers go out by the order in
 * which requests complete, whichever socket they came on. Everything runs through signals and
 * timers, so the event loop must run.
 */
#include "httptestserver.h"

#include "testsupport.h"

#include <QFile>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>

namespace {

// A file that cannot be opened gives a warning and an empty array; the caller is not told
// otherwise.
QByteArray readDataFile(const QString& name)
{
    QFile file(testDataPath(name));
    if (!file.open(QIODevice::ReadOnly))
        qWarning("HttpTestServer: cannot read %s", qPrintable(file.fileName()));
    return file.readAll();
}

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

HttpTestServer::HttpTestServer(Mode mode, QObject* parent) : QTcpServer(parent), m_mode(mode)
{
    m_clock.start();
}

bool HttpTestServer::start()
{
    // Port 0 lets the system pick a free one, so url() names a usable port only after this has
    // succeeded.
    return listen(QHostAddress::LocalHost, 0);
}

QUrl HttpTestServer::url(const QString& path) const
{
    const QString scheme = m_mode == Tls ? QStringLiteral("https") : QStringLiteral("http");
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(serverPort()).arg(path));
}

void HttpTestServer::queueAnswer(const Answer& answer)
{
    m_answers.append(answer);
}

void HttpTestServer::queueAnswer(int status, const QByteArray& body)
{
    Answer answer;
    answer.status = status;
    answer.body = body;
    m_answers.append(answer);
}

// A silent answer takes its turn in the queue like others: its request is recorded, nothing is
// written and the connection stays open.
void HttpTestServer::queueSilence()
{
    Answer answer;
    answer.silent = true;
    m_answers.append(answer);
}

QSslCertificate HttpTestServer::certificate()
{
    return QSslCertificate(readDataFile(QStringLiteral("tls/localhost.crt")), QSsl::Pem);
}

void HttpTestServer::trustTestCertificate()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(certificate());
    // Replaces the default for the whole process, so it lasts beyond this server until
    // restoreTrust() takes the certificate out.
    QSslConfiguration::setDefaultConfiguration(configuration);
}

void HttpTestServer::restoreTrust()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> authorities = configuration.caCertificates();
    authorities.removeAll(certificate());
    configuration.setCaCertificates(authorities);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

void HttpTestServer::incomingConnection(qintptr descriptor)
{
    ++connections;
    if (m_mode == Plain) {
        auto* socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        serve(socket);
        return;
    }
    auto* socket = new QSslSocket(this);
    socket->setSocketDescriptor(descriptor);
    socket->setLocalCertificate(certificate());
    // The key file must hold an elliptic curve key in PEM form.
    socket->setPrivateKey(QSslKey(readDataFile(QStringLiteral("tls/localhost.key")), QSsl::Ec));
    connect(socket, &QSslSocket::encrypted, this, [this] { ++encrypted; });
    serve(socket);
    // Comes last, once certificate, key and handlers are in place for the handshake.
    socket->startServerEncryption();
}

void HttpTestServer::serve(QTcpSocket* socket)
{
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequests(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        // Buffers are keyed by the socket's address, so a later socket at the same address must
        // not find old bytes.
        m_buffers.remove(socket);
        socket->deleteLater();
    });
}

void HttpTestServer::readRequests(QTcpSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    // One read may bring several requests or part of one: whole ones are taken in turn, the rest
    // waits for the next readyRead.
    for (;;) {
        const int headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        Request request;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            // Splits at the first colon only: "Host: localhost:80" keeps "localhost:80" as its
            // value.
            const int colon = lines.at(i).indexOf(':');
            if (colon > 0) {
                request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                       lines.at(i).mid(colon + 1).trimmed());
            }
        }
        const int length = request.headers.value("content-length", "0").toInt();
        // With the head ending at 34 and a length of 5, 43 bytes are needed; at 40 nothing is
        // removed and the head is parsed again later.
        if (buffer.size() < headEnd + 4 + length)
            return;
        request.body = buffer.mid(headEnd + 4, length);
        buffer.remove(0, headEnd + 4 + length);
        request.receivedAt = elapsed();
        requests.append(request);
        // Taken before the signal, so an answer queued by a directly connected slot serves a later
        // request.
        const Answer next = m_answers.isEmpty() ? defaultAnswer : m_answers.takeFirst();
        emit requestReceived();
        if (next.silent)
            continue;
        if (next.delay > 0) {
            // The client may hang up during the delay and the socket be deleted; the answer is
            // then dropped.
            QPointer<QTcpSocket> guarded(socket);
            QTimer::singleShot(next.delay, this, [this, guarded, next] {
                if (guarded)
                    answer(guarded, next);
            });
        } else {
            answer(socket, next);
        }
    }
}

void HttpTestServer::answer(QTcpSocket* socket, const Answer& answer)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reason(answer.status)
                      + "\r\nContent-Type: " + answer.contentType
                      + "\r\nContent-Length: " + QByteArray::number(answer.body.size())
                      + "\r\nConnection: keep-alive\r\n\r\n";
    socket->write(head + answer.body);
    // Silent and dropped answers add no time here, so positions in this list can differ from those
    // in requests.
    answeredAt.append(elapsed());
}
