/*
 * Decides at construction whether this start is the first, by trying to connect to the local
 * socket named by the key. If someone answers, the arguments are encoded, written and the role is
 * "later"; otherwise this object listens under the name itself. On the listening side
 * newConnection() gives each socket a RequestReader, which gathers bytes until decodeRequest()
 * reports a whole list and then passes it through deliver() to gotRequest. The constructor works
 * with blocking waits, the reader with signals, so receiving needs a running event loop.
 */
#include "singleinstance.h"

#include "core/usermessages.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDebug>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QTimer>
#include <QtEndian>

#include <functional>

namespace {

const int connectMilliseconds = 1000;
const int writeMilliseconds = 1000;
const quint32 nullStringLength = 0xFFFFFFFFu;

// The caller must have checked that four bytes are there from pos on.
quint32 be32(const QByteArray& bytes, int pos)
{
    return qFromBigEndian<quint32>(bytes.constData() + pos);
}

// Collects one request from an accepted connection, as it arrives, and ends
// the connection when the request is whole, cannot become whole or comes too
// late. Lives as a child of its socket.
class RequestReader : public QObject
{
public:
    using Delivery = std::function<void(const QStringList&)>;

    RequestReader(QLocalSocket* socket, Delivery deliver)
        : QObject(socket), m_socket(socket), m_deliver(std::move(deliver))
    {
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] { drop("it did not end in time"); });
        connect(socket, &QLocalSocket::readyRead, this, [this] { read(false); });
        connect(socket, &QLocalSocket::disconnected, this, [this] { read(true); });
        m_deadline.start(SingleInstance::requestMilliseconds);
        // Bytes may have come, or the sender may have closed, before the signals were connected,
        // so one read is made at once.
        read(socket->state() != QLocalSocket::ConnectedState);
    }

private:
    // Decodes the whole buffer from its start each time, so no parsing state is kept between
    // arrivals. With senderClosed an incomplete request can no longer be completed and is dropped.
    void read(bool senderClosed)
    {
        if (m_finished)
            return;
        m_bytes += m_socket->readAll();
        if (m_bytes.size() > SingleInstance::maxRequestBytes) {
            drop("it is too large");
            return;
        }
        QStringList list;
        switch (SingleInstance::decodeRequest(m_bytes, list)) {
        case SingleInstance::RequestComplete:
            qDebug("got %d bytes", m_bytes.size());
            qDebug() << list;
            // Ends the connection before delivering, so neither the deadline nor the socket can
            // call in while the receiver works. This object outlives the call, since the socket is
            // only marked for later deletion.
            finish();
            m_deliver(list);
            break;
        case SingleInstance::RequestMalformed:
            drop("it is malformed");
            break;
        case SingleInstance::RequestIncomplete:
            if (senderClosed)
                drop("it was cut short");
            break;
        }
    }

    void drop(const char* reason)
    {
        if (m_finished)
            return;
        qWarning("SingleInstance: request of %d bytes ignored: %s", m_bytes.size(), reason);
        finish();
    }

    void finish()
    {
        m_finished = true;
        m_deadline.stop();
        // Disconnected before abort(), which can emit disconnected and would lead back into
        // read().
        QObject::disconnect(m_socket, nullptr, this, nullptr);
        m_socket->abort();
        // Takes this reader along, as it is the socket's child.
        m_socket->deleteLater();
    }

    QLocalSocket* m_socket;
    Delivery m_deliver;
    QTimer m_deadline;
    QByteArray m_bytes;
    bool m_finished = false;
};

} // namespace

SingleInstance::SingleInstance(const QString& key, QObject* parent)
    : SingleInstance(key, QCoreApplication::arguments(), parent)
{
}

SingleInstance::SingleInstance(const QString& key, const QStringList& arguments, QObject* parent)
    : QObject(parent), m_key(key), m_arguments(requestArguments(arguments))
{
    QLocalSocket socket;
    socket.connectToServer(m_key, QIODevice::ReadWrite);
    if (socket.waitForConnected(connectMilliseconds)) {
        qDebug("Connected!");
        // An empty argument list is sent too: it is four zero bytes, and the first instance emits
        // gotRequest with an empty list.
        socket.write(encodeRequest(m_arguments));
        socket.flush();
        // One deadline covers the whole loop: if the first wait takes 300 ms, the next gets at
        // most 700.
        const QDeadlineTimer deadline(writeMilliseconds);
        while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(int(deadline.remainingTime()))) {
        }
        socket.close();
        socket.disconnectFromServer();
        // The answered connection alone decides this, even if the request was not written
        // completely in time.
        m_firstInstance = false;
        return;
    }
    socket.disconnectFromServer();
    socket.close();

    m_server = new QLocalServer(this);
    // Must be set before listen(), which applies it when it creates the socket.
    m_server->setSocketOptions(QLocalServer::WorldAccessOption);
    bool listening = m_server->listen(m_key);
    if (!listening && m_server->serverError() == QAbstractSocket::AddressInUseError) {
        // Nobody answered under the name, so its socket file is what a
        // crashed first instance left behind.
        qDebug("SingleInstance: removing the stale server %s", qPrintable(m_key));
        QLocalServer::removeServer(m_key);
        listening = m_server->listen(m_key);
    }
    if (listening)
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::newConnection);
    else
        qDebug("listen failed %s", qPrintable(m_server->errorString()));
    qDebug("%s", qPrintable(m_server->fullServerName()));
    // Set also when listen() failed: nobody answered, so this start goes ahead, but later ones
    // cannot reach it.
    m_firstInstance = true;
}

SingleInstance::~SingleInstance()
{
    // Connections still being read end with the server, unheard.
    m_closing = true;
    // The accepted sockets are children of the server, so their readers end here while m_closing
    // can still be read. Left to ~QObject, that would happen after the members are gone.
    if (m_server) {
        m_server->close();
        delete m_server;
    }
}

bool SingleInstance::shouldStart() const
{
    if (m_firstInstance)
        return true;
    if (!m_arguments.isEmpty())
        return false;
    UserPrompt prompt;
    prompt.kind = UserPrompt::Question;
    prompt.icon = QMessageBox::Critical;
    prompt.title = QCoreApplication::translate("singleInstance", "Programmstart");
    prompt.text = QCoreApplication::translate(
                      "singleInstance",
                      "Das Programm <b>%1</b> scheint <b>schon einmal gestartet</b> zu sein.<br>"
                      "Wenn das Programm mehrfach gestartet wird, kann es zu <b>Datenverlusten</b> "
                      "kommen! <br><br>Wollen Sie das Programm <b>trotzdem (noch einmal) "
                      "starten</b>?")
                      .arg(m_key.toHtmlEscaped());
    prompt.buttons = QMessageBox::Yes | QMessageBox::No;
    prompt.defaultButton = QMessageBox::No;
    return askUser(prompt).button == QMessageBox::Yes;
}

QStringList SingleInstance::requestArguments(const QStringList& arguments)
{
    // For example, (program, a, b, a) becomes (a, b).
    QStringList list = arguments.mid(1);
    list.removeDuplicates();
    return list;
}

QByteArray SingleInstance::encodeRequest(const QStringList& list)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The stream's format must match what decodeRequest() takes apart by hand. A list holding just
    // "a" gives ten bytes: 00 00 00 01, 00 00 00 02, 00 61.
    stream << list;
    return bytes;
}

SingleInstance::RequestState SingleInstance::decodeRequest(const QByteArray& bytes, QStringList& list)
{
    // The caller's list stays empty unless the request proves complete; strings are gathered in
    // result until then.
    list.clear();
    const int size = bytes.size();
    if (size < 4)
        return RequestIncomplete;
    // The limit below is (65536 - 4) / 4 = 16383 strings; a larger count is refused before the
    // loop starts.
    const quint32 count = be32(bytes, 0);
    // Every string takes at least its length field.
    if (count > quint32(maxRequestBytes - 4) / 4)
        return RequestMalformed;
    QStringList result;
    int pos = 4;
    for (quint32 i = 0; i < count; ++i) {
        if (size - pos < 4)
            return RequestIncomplete;
        const quint32 length = be32(bytes, pos);
        pos += 4;
        // Tested before the length checks, which would refuse this value as odd and too large.
        if (length == nullStringLength) {
            result.append(QString());
            continue;
        }
        if (length % 2 != 0 || length > quint32(maxRequestBytes))
            return RequestMalformed;
        // pos is never beyond size here, so the difference is not negative when it is cast.
        if (quint32(size - pos) < length)
            return RequestIncomplete;
        // Starts out empty rather than null, so that a length of 0 stays distinct from the null
        // string.
        QString text = QLatin1String("");
        text.resize(int(length / 2));
        for (int unit = 0; unit < text.size(); ++unit)
            text[unit] = QChar(qFromBigEndian<quint16>(bytes.constData() + pos + 2 * unit));
        result.append(text);
        pos += int(length);
    }
    list = result;
    return RequestComplete;
}

void SingleInstance::newConnection()
{
    qDebug("SingleInstance::newConnection()");
    // Null in a later instance, which has no server, and when no connection is pending.
    QLocalSocket* socket = m_server ? m_server->nextPendingConnection() : nullptr;
    if (!socket)
        return;
    new RequestReader(socket, [this](const QStringList& request) { deliver(request); });
}

void SingleInstance::deliver(const QStringList& request)
{
    if (!m_closing)
        emit gotRequest(request);
}
