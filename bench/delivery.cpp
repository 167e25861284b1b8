// Reliable delivery of data packets over loopback between two stations in two
// processes (each station also handles its own multicast echo): packets per
// second and the round trip from queueing a packet to its acknowledgement
// (median and 99th percentile) for 100- and 1024-byte payloads, beside a raw
// UDP echo of datagrams of the same size between the same two processes.
// Then a run with 20 % of the data packets and acknowledgements lost each
// way: every packet must arrive once and in order, none be given up.
//
// It runs in a private network namespace with only loopback up (it enters
// one itself when it may), so that it never reaches a real network.
//
// Usage: bench_delivery [packets per size]   (default 2000; the lossy run 100)

#include "net/veltonetio.h"
#include "privatenetwork.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSocketNotifier>
#include <QUdpSocket>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace {

// The program runs as two processes: the parent starts its own executable again with --peer,
// drives it by text lines on its stdin and reads the answers from its stdout, while the measured
// packets travel over sockets. In each process one LossFilter is shared between the station and
// the code that sets the loss and reads the counts. Sender keeps a single packet in flight,
// numbers it by run and sequence, and the peer checks these numbers on arrival. The peer says
// "ready" before anything is measured, and each report zeroes its delivery counters, so a report
// covers exactly the runs since the last one.
const quint16 echoPort = 20594;
const VeltoAddress peerAddress(AppChief, 1, 0);

// Debug, info and warning messages are dropped. The rest goes to stderr, because the peer's stdout
// carries the lines that the parent parses.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        fprintf(stderr, "%s\n", qPrintable(message));
}

// Scrambles a number so that neighbouring inputs give unrelated results. Unsigned arithmetic wraps
// modulo 2^64, and each step can be inverted, so different inputs never give the same result.
quint64 mix(quint64 x)
{
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// Loses outgoing data packets and acknowledgements with a chance decided by
// the seed, the kind, the packet id and the number of the datagram of that
// kind and id: the same run loses the same datagrams.
class LossFilter : public DatagramFilter
{
public:
    // Clearing the datagram numbers along with the counts makes a given seed start its pattern of
    // losses from the beginning again.
    void setLoss(int newPercent, quint64 newSeed)
    {
        std::lock_guard<std::mutex> lock(mutex);
        percent = newPercent;
        seed = newSeed;
        numbers.clear();
        lost = 0;
        total = 0;
    }

    // Data packets and acknowledgements lost and written since setLoss.
    QByteArray counts()
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Both numbers are taken under one lock, so they belong together. The text "lost total"
        // goes unchanged into the peer's report line and is split at the space by the readers.
        return QByteArray::number(lost) + ' ' + QByteArray::number(total);
    }

    Verdict filter(const Datagram& datagram) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A datagram too short for a header gets kind -1, which matches neither kind below and so
        // passes unchanged.
        const int kind = datagram.bytes.size() >= VeltoNet::headerSize ? quint8(datagram.bytes.at(15)) : -1;
        // This return comes before any counting: with a loss of 0 both counts stay 0 and the map
        // does not grow.
        if (percent == 0 || datagram.direction != Outgoing || (kind != PacketData && kind != PacketAck))
            return Verdict::unchanged(datagram);
        const quint32 id = qFromBigEndian<quint32>(datagram.bytes.constData() + 4);
        // A new key starts at 0, so the first transmission is number 1 and a repeat of the same
        // packet number 2. Each repeat thus gets a draw of its own; without the number, a packet
        // lost once would be lost at every retry.
        const int number = ++numbers[std::make_pair(kind, id)];
        // Mixing between the steps keeps the inputs apart. A plain XOR would give id 4 with number
        // 2 and id 7 with number 1 the same value, 6.
        const quint64 h = mix(mix(mix(seed ^ quint64(kind)) ^ id) ^ quint64(number));
        ++total;
        // The remainder is 0 to 99, so 20 percent loses the values 0 to 19.
        if (int(h % 100) < percent) {
            ++lost;
            return Verdict();
        }
        return Verdict::unchanged(datagram);
    }

private:
    std::mutex mutex;
    int percent = 0;
    quint64 seed = 0;
    std::map<std::pair<int, quint32>, int> numbers;
    int lost = 0;
    int total = 0;
};

VeltoNetIo::Seams seamsWith(const std::shared_ptr<LossFilter>& filter)
{
    VeltoNetIo::Seams seams;
    seams.filter = filter;
    return seams;
}

// ---- the receiving station (second process) ----

// Commands on stdin, one a line: "loss <percent> <seed>", "report", "quit".
int runPeer()
{
    auto filter = std::make_shared<LossFilter>();
    VeltoNetIo station(peerAddress.type, peerAddress.area, peerAddress.sub, seamsWith(filter));

    QUdpSocket echo;
    // On failure the peer ends without having printed "ready", which the parent takes as a failed
    // start.
    if (!echo.bind(QHostAddress::LocalHost, echoPort)) {
        fprintf(stderr, "peer: echo port: %s\n", qPrintable(echo.errorString()));
        return 1;
    }
    QObject::connect(&echo, &QUdpSocket::readyRead, &echo, [&echo] {
        // All waiting datagrams are read, since QUdpSocket does not signal the next one while an
        // earlier one is left unread.
        while (echo.hasPendingDatagrams()) {
            QByteArray bytes(int(echo.pendingDatagramSize()), '\0');
            QHostAddress from;
            quint16 port = 0;
            echo.readDatagram(bytes.data(), bytes.size(), &from, &port);
            echo.writeDatagram(bytes, from, port);
        }
    });

    // Payloads start with the run and the sequence number.
    int delivered = 0;
    int outOfOrder = 0;
    // Run 0 is never sent, as Sender counts up before its first run; the first packet therefore
    // always opens a new run.
    quint32 run = 0;
    quint32 next = 0;
    QObject::connect(&station, &VeltoNetIo::dataReceived, &station, [&](const void* data, int size, VeltoAddress&) {
        if (size < 8)
            return;
        const quint32 packetRun = qFromBigEndian<quint32>(data);
        const quint32 sequence = qFromBigEndian<quint32>(static_cast<const uchar*>(data) + 4);
        if (packetRun != run) {
            run = packetRun;
            next = 0;
        }
        if (sequence != next)
            ++outOfOrder;
        // Expecting the successor of what came, not of what was expected, lets the check recover
        // after a gap: 0, 1, 3, 4 counts one error, at 3. A duplicate counts as an error too, so
        // the full number delivered with no errors means that each packet came once and in order.
        next = sequence + 1;
        ++delivered;
    });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &input, [&] {
        char buffer[256];
        // Read directly rather than through stdio, whose buffer could swallow further lines
        // without the notifier firing for them.
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // End of input also ends the peer, so it does not linger when the parent is gone.
        if (got <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, int(got));
        int end;
        // One read may bring several commands or only part of one; an unfinished line stays in
        // pending until its end arrives.
        while ((end = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> words = pending.left(end).split(' ');
            pending.remove(0, end + 1);
            if (words.value(0) == "loss") {
                filter->setLoss(words.value(1).toInt(), words.value(2).toULongLong());
            } else if (words.value(0) == "report") {
                printf("report %d %d %s\n", delivered, outOfOrder, filter->counts().constData());
                // Stdout is a pipe here and therefore buffered; without the flush the parent would
                // wait for a line still held in this process.
                fflush(stdout);
                delivered = 0;
                outOfOrder = 0;
            } else if (words.value(0) == "quit") {
                QCoreApplication::quit();
            }
        }
    });
    printf("ready\n");
    fflush(stdout);
    return QCoreApplication::exec();
}

// ---- the sending station (this process) ----

struct Timing
{
    double medianUs = 0;
    double p99Us = 0;
    double perSecond = 0;
};

Timing timingOf(std::vector<qint64> nanoseconds, qint64 totalNs)
{
    Timing timing;
    if (nanoseconds.empty())
        return timing;
    std::sort(nanoseconds.begin(), nanoseconds.end());
    const size_t n = nanoseconds.size();
    timing.medianUs = nanoseconds[n / 2] / 1000.0;
    timing.p99Us = nanoseconds[std::min(n - 1, (n * 99 + 99) / 100 - 1)] / 1000.0;
    timing.perSecond = totalNs > 0 ? n * 1e9 / double(totalNs) : 0;
    return timing;
}

class Sender
{
public:
    Sender(QProcess& peer, std::shared_ptr<LossFilter> filter)
        : peer(peer), filter(filter), office(0, 0, 0, seamsWith(filter))
    {
        // Both outcomes end the round. A packet given up must count as well, or run would wait for
        // it forever; its time enters the figures like any other.
        QObject::connect(&office, &VeltoNetIo::TxSuccess, &office, [this](int) { ended(true); });
        QObject::connect(&office, &VeltoNetIo::TxFailure, &office, [this](int, QString) { ended(false); });
    }

    bool start()
    {
        if (!office.setApp(AppDuvuv, 0, 0))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (!office.hasStation(&peerAddress) && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // The loop ends on either condition, so the station is asked for once more to tell success
        // from the timeout.
        return office.hasStation(&peerAddress);
    }

    // Sends count packets one after the other, each queued when the one
    // before was acknowledged or given up.
    Timing run(int payloadSize, int count)
    {
        // The new number tells the peer to expect sequence 0 again, which keeps the warm-up and
        // the measured run apart.
        ++runNumber;
        payload = QByteArray(payloadSize, 'x');
        // The run fills bytes 0 to 3 and sendNext writes the sequence into bytes 4 to 7, so
        // payloadSize must be at least 8.
        qToBigEndian<quint32>(runNumber, payload.data());
        remaining = count;
        sequence = 0;
        failures = 0;
        rounds.clear();
        rounds.reserve(size_t(count));
        clock.start();
        // Sends the first packet; ended sends the others from within the event loop below. The
        // counters and the clock must be set before this, and count must be at least 1.
        sendNext();
        while (remaining > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return timingOf(rounds, clock.nsecsElapsed());
    }

    int failed() const { return failures; }
    QByteArray lossCounts() const { return filter->counts(); }

    // The peer's count of delivered and out-of-order packets since the last
    // report, and of its acknowledgements lost and written.
    bool report(int& delivered, int& outOfOrder, int* acksLost = nullptr, int* acks = nullptr)
    {
        peer.write("report\n");
        QByteArray line;
        // A read may return only part of the line, so the pieces are joined until the newline has
        // come.
        while (!line.endsWith('\n')) {
            if (!peer.waitForReadyRead(10000))
                return false;
            line += peer.readLine();
        }
        const QList<QByteArray> words = line.trimmed().split(' ');
        delivered = words.value(1).toInt();
        outOfOrder = words.value(2).toInt();
        if (acksLost)
            *acksLost = words.value(3).toInt();
        if (acks)
            *acks = words.value(4).toInt();
        return words.value(0) == "report";
    }

    void setLoss(int percent, quint64 seed)
    {
        filter->setLoss(percent, seed);
        // The peer gets a different seed, so that the two directions do not draw from the same
        // sequence. Its filter also starts counting anew.
        peer.write(QByteArray("loss ") + QByteArray::number(percent) + ' ' + QByteArray::number(seed + 1) + '\n');
        // QProcess buffers what is written; waiting here pushes the command into the pipe before
        // the next run begins.
        peer.waitForBytesWritten(1000);
    }

private:
    void sendNext()
    {
        qToBigEndian<quint32>(sequence++, payload.data() + 4);
        sentAt = clock.nsecsElapsed();
        // The same buffer serves every packet. It is overwritten only after the packet before has
        // ended.
        office.sendData(payload.constData(), payload.size(), &peerAddress);
    }

    void ended(bool success)
    {
        rounds.push_back(clock.nsecsElapsed() - sentAt);
        if (!success)
            ++failures;
        if (--remaining > 0)
            sendNext();
    }

    QProcess& peer;
    std::shared_ptr<LossFilter> filter;
    VeltoNetIo office;
    QByteArray payload;
    quint32 runNumber = 0;
    quint32 sequence = 0;
    int remaining = 0;
    int failures = 0;
    qint64 sentAt = 0;
    QElapsedTimer clock;
    std::vector<qint64> rounds;
};

// The same sizes as raw datagrams: sent to the peer's echo port and waited for.
Timing rawEcho(int datagramSize, int count)
{
    QUdpSocket socket;
    socket.bind(QHostAddress(QHostAddress::LocalHost), 0);
    QByteArray datagram(datagramSize, 'r');
    QByteArray answer(datagramSize, '\0');
    std::vector<qint64> rounds;
    rounds.reserve(size_t(count));
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i) {
        const qint64 start = clock.nsecsElapsed();
        socket.writeDatagram(datagram, QHostAddress::LocalHost, echoPort);
        while (!socket.hasPendingDatagrams())
            socket.waitForReadyRead(1000);
        socket.readDatagram(answer.data(), answer.size());
        rounds.push_back(clock.nsecsElapsed() - start);
    }
    return timingOf(rounds, clock.nsecsElapsed());
}

// The result is 1 when a packet is missing, out of order or given up, or when the peer fails to
// answer. The ratio target is only printed and does not affect it.
int runBenchmark(int count)
{
    QProcess peer;
    peer.setReadChannel(QProcess::StandardOutput);
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peer")});
    // Reading the "ready" line also removes it from the channel, so that the first report finds
    // its own line next.
    if (!peer.waitForStarted(10000) || !peer.waitForReadyRead(10000) || peer.readLine().trimmed() != "ready") {
        fprintf(stderr, "the receiving station did not start\n");
        return 1;
    }

    auto filter = std::make_shared<LossFilter>();
    Sender sender(peer, filter);
    if (!sender.start()) {
        fprintf(stderr, "the receiving station is not on the network\n");
        return 1;
    }
    int delivered = 0;
    int outOfOrder = 0;
    int status = 0;

    printf("reliable delivery over loopback, %d packets per size, one at a time\n", count);
    printf("%8s  %-16s %10s %10s %10s %8s\n", "payload", "path", "median us", "p99 us", "per s", "ratio");
    double medianRatio = 0;
    for (int size : {100, 1024}) {
        // The header size is added so that the raw datagram is as long as a data packet with its
        // header.
        rawEcho(VeltoNet::headerSize + size, 200);   // warm-up
        const Timing raw = rawEcho(VeltoNet::headerSize + size, count);
        sender.run(size, 200);                       // warm-up
        const Timing data = sender.run(size, count);
        if (!sender.report(delivered, outOfOrder))
            return 1;
        printf("%8d  %-16s %10.1f %10.1f %10.0f\n", size, "raw UDP echo", raw.medianUs, raw.p99Us, raw.perSecond);
        printf("%8d  %-16s %10.1f %10.1f %10.0f %8.2f\n", size, "data + ack", data.medianUs, data.p99Us,
               data.perSecond, data.medianUs / raw.medianUs);
        printf("%8s  delivered %d of %d (warm-up included), %d out of order, %d given up\n", "", delivered,
               count + 200, outOfOrder, sender.failed());
        medianRatio = std::max(medianRatio, data.medianUs / raw.medianUs);
        if (delivered != count + 200 || outOfOrder != 0 || sender.failed() != 0)
            status = 1;
    }
    printf("largest median ratio %.2f (target at most 2)\n", medianRatio);

    // A twentieth of the packets, but at least 20: 2000 gives 100, while 100 would give 5 and is
    // raised to 20.
    const int lossy = std::max(20, count / 20);
    const double loss = 0.2;
    sender.setLoss(20, 20240611);
    const Timing slow = sender.run(100, lossy);
    int acksLost = 0;
    int acks = 0;
    if (!sender.report(delivered, outOfOrder, &acksLost, &acks))
        return 1;
    // Must be read before the loss is switched off, since setLoss clears the counts.
    const QList<QByteArray> dataLoss = sender.lossCounts().split(' ');
    sender.setLoss(0, 0);
    // A try succeeds when both packet and acknowledgement get through: 0.8 * 0.8 = 0.64, so 1.5625
    // tries on average. The 0.5625 repeats at 200 ms each cost 112.5 ms; with a median of 100 us
    // the bound is about 8.9 packets per second.
    const double bound = 1e6 / (slow.medianUs + 200000.0 * (1.0 / ((1 - loss) * (1 - loss)) - 1));
    printf("\n20 %% loss each way, %d packets of 100 bytes:\n", lossy);
    printf("  lost %s of %s data transmissions and %d of %d acknowledgements\n", dataLoss.value(0).constData(),
           dataLoss.value(1).constData(), acksLost, acks);
    printf("  delivered %d, out of order %d, given up %d\n", delivered, outOfOrder, sender.failed());
    printf("  median round trip %.3f ms, 99th percentile %.1f ms, measured %.1f packets/s\n", slow.medianUs / 1000,
           slow.p99Us / 1000, slow.perSecond);
    printf("  bound RTT + 200 ms x (1/(1-p)^2 - 1) = %.1f packets/s (computed)\n", bound);
    if (delivered != lossy || outOfOrder != 0 || sender.failed() != 0)
        status = 1;

    peer.write("quit\n");
    peer.waitForFinished(5000);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quietMessages);
    const bool isPeer = argc > 1 && qstrcmp(argv[1], "--peer") == 0;
    // The peer inherits the parent's namespace. It gives up rather than entering one itself,
    // because a namespace of its own would have a separate loopback on which the parent could not
    // be reached.
    if (!bench::privateNetwork()) {
        if (isPeer)
            return 1;
        return bench::runInPrivateNetwork(argc, argv);
    }
    if (isPeer)
        return runPeer();
    // Text that is not a number reads as 0 and so becomes 100, the smallest count allowed.
    const int count = argc > 1 ? qMax(100, atoi(argv[1])) : 2000;
    return runBenchmark(count);
}
