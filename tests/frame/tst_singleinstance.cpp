// The single-instance guard between real processes: this test program, run
// again with startFlag, is the other start. Every test uses a server name of
// its own, so parallel test runs and a running office never meet.
#include "eventwatch.h"
#include "frame/singleinstance.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// argv: program startFlag key yes|no [arguments of the start...]
const char* const startFlag = "--singleinstance-start";
// argv: program serveFlag key
const char* const serveFlag = "--singleinstance-serve";

// The other start: builds the guard with the given arguments, answers its
// question as told and writes what happened to stdout, one line each.
int runStart(const QStringList& args)
{
    // The list starts after the flag, since main passes arguments().mid(2): first the key, then
    // yes or no, then the arguments of the start. A missing or different second word counts as no.
    const QString key = args.value(0);
    const bool yes = args.value(1) == QLatin1String("yes");
    QTextStream out(stdout);
    // The handler stands before the guard is built, so a question is answered here and no box
    // waits for a user. The fields are separated by tabs in the order in which secondStart builds
    // its expected line.
    setUserPromptHandler([&out, yes](const UserPrompt& prompt) {
        out << "prompt\t" << prompt.icon << '\t' << prompt.buttons << '\t' << prompt.defaultButton
            << '\t' << prompt.title << '\t' << prompt.text << '\n';
        out.flush();
        UserAnswer answer;
        answer.button = yes ? QMessageBox::Yes : QMessageBox::No;
        return answer;
    });
    // The guard takes a whole argument list with the program path first. That first entry is not
    // part of what the first instance receives: a start with a, b, a is expected to arrive as a,
    // b.
    SingleInstance guard(key, QStringList(QCoreApplication::applicationFilePath()) + args.mid(2));
    const bool starts = guard.shouldStart();
    out << "shouldStart\t" << (starts ? 1 : 0) << '\n';
    return 0;
}

// A first instance that runs until it is killed. It names its working
// folder, which its killer removes.
int runServe(const QString& key)
{
    // The guard lives on the stack while the event loop runs. A kill ends the process without its
    // destructor, which is the situation startAfterKilledFirstInstanceServes needs.
    SingleInstance guard(key, { QCoreApplication::applicationFilePath() });
    QTextStream out(stdout);
    out << "serving\t" << testWorkDir() << '\n';
    // exec() does not come back by itself, so without the flush the line would stay in the buffer
    // and the parent would wait for its newline until its time limit.
    out.flush();
    return QCoreApplication::exec();
}

// The process number keeps parallel runs apart, the counter the tests within one run: process 4711
// gets names ending in -4711-1, -4711-2 and so on. Each call gives a new name, so a test calls
// this once and hands the stored key to everything that shall meet.
QString uniqueKey()
{
    static int counter = 0;
    return QStringLiteral("jorvtest-singleinstance-%1-%2")
        .arg(QCoreApplication::applicationPid())
        .arg(++counter);
}

// The order is a contract with main, which looks for the flag at position 1, and with runStart,
// which reads the key, the answer and the rest from position 2 on.
QStringList startArguments(const QString& key, bool yes, const QStringList& arguments)
{
    return QStringList{ QLatin1String(startFlag), key, QLatin1String(yes ? "yes" : "no") } + arguments;
}

// Runs another start to its end and returns its stdout lines.
QStringList runOtherStart(const QString& key, bool yes, const QStringList& arguments)
{
    // Waiting for the process does not run the event loop of this one. A first instance living
    // here therefore handles the request only afterwards, which is why the callers check the
    // received request with QTRY_COMPARE.
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(), startArguments(key, yes, arguments));
    // A start that hangs is killed after ten seconds and waited for, so no process is left behind.
    // The line returned then fails the caller's comparison and names the cause.
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
        return { QStringLiteral("did not finish") };
    }
    // The last newline would leave an empty entry at the end; skipping empty parts turns
    // "shouldStart\t0\n" into exactly one line.
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The most significant byte comes first: 4 becomes 00 00 00 04. The array has its four bytes
// before qToBigEndian writes into it.
QByteArray be32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// Works by code units, not characters, and writes no byte order mark: "Ab" becomes 00 41 00 62. A
// character outside the basic plane takes two units and so four bytes.
QByteArray utf16be(const QString& text)
{
    QByteArray bytes;
    for (QChar c : text) {
        QByteArray unit(2, '\0');
        qToBigEndian(c.unicode(), unit.data());
        bytes += unit;
    }
    return bytes;
}

// A string field of the channel: byte length and UTF-16BE code units.
QByteArray field(const QString& text)
{
    // The length counts bytes, so "Ab" has the length 4. A null string gets the length 0 like an
    // empty one, so the test of a null string writes its length 0xFFFFFFFF by hand.
    return be32(quint32(text.size() * 2)) + utf16be(text);
}

// The number of strings comes first, then each string as a field. A list of just "a" makes ten
// bytes: 4 for the count, 4 for the length 2, and 00 61.
QByteArray request(const QStringList& list)
{
    QByteArray bytes = be32(quint32(list.size()));
    for (const QString& text : list)
        bytes += field(text);
    return bytes;
}

// A client of the first instance that writes the given bytes.
std::unique_ptr<QLocalSocket> connectClient(const QString& key)
{
    // The caller owns the socket. It is null if nobody takes the connection within a second, so it
    // has to be checked before use.
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(key);
    if (!socket->waitForConnected(1000))
        return nullptr;
    return socket;
}

} // namespace

// The test tables carry this enum in a column, and QTest can store and fetch only types known to
// the meta type system.
Q_DECLARE_METATYPE(SingleInstance::RequestState)

class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void firstStartRunsWithoutQuestion();
    void secondStart_data();
    void secondStart();
    void channelFormat();
    void decodeRequest_data();
    void decodeRequest();
    void hostileClientsAreDropped_data();
    void hostileClientsAreDropped();
    void startAfterKilledFirstInstanceServes();
};

// Arguments alone must not raise a question when nobody else uses the name. The recorder is set up
// before the guard, so it would also catch a question asked in the constructor.
void TestSingleInstance::firstStartRunsWithoutQuestion()
{
    PromptRecorder recorder;
    const QString key = uniqueKey();
    SingleInstance first(key, { QStringLiteral("prog"), QStringLiteral("file.xml") });
    QVERIFY(first.shouldStart());
    QVERIFY(recorder.prompts.isEmpty());
}

void TestSingleInstance::secondStart_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<QStringList>("received");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("starts");

    const QStringList none;
    // The answer would be yes, yet the program does not start: with arguments there is no
    // question, the request is handed over and the other start ends.
    QTest::newRow("arguments, duplicates removed")
        << QStringList{ "a", "b", "a" } << true << QStringList{ "a", "b" } << false << false;
    // Without arguments the first instance still gets a request, an empty one, whatever the answer
    // to the question is.
    QTest::newRow("no arguments, answer no") << none << false << none << true << false;
    QTest::newRow("no arguments, answer yes") << none << true << none << true << true;
}

void TestSingleInstance::secondStart()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, answerYes);
    QFETCH(QStringList, received);
    QFETCH(bool, asked);
    QFETCH(bool, starts);

    const QString key = uniqueKey();
    // Building the guard is enough to be the first instance for this key; shouldStart() is not
    // called on it. The spy is connected before the other start runs, so no request can be missed.
    SingleInstance first(key, { QStringLiteral("prog") });
    QSignalSpy requests(&first, &SingleInstance::gotRequest);

    const QStringList lines = runOtherStart(key, answerYes, arguments);
    QStringList expected;
    // Each arg() belongs to the literal right before it, so the %1 in the long text is the key and
    // not one of the button numbers. The text breaks its lines with <br>, so the prompt stays one
    // line of output.
    if (asked) {
        expected << QStringLiteral("prompt\t%1\t%2\t%3\tProgrammstart\t")
                            .arg(int(QMessageBox::Critical))
                            .arg(int(QMessageBox::Yes | QMessageBox::No))
                            .arg(int(QMessageBox::No))
                        + QStringLiteral("Das Programm <b>%1</b> scheint <b>schon einmal gestartet</b> zu "
                                         "sein.<br>Wenn das Programm mehrfach gestartet wird, kann es zu "
                                         "<b>Datenverlusten</b> kommen! <br><br>Wollen Sie das Programm "
                                         "<b>trotzdem (noch einmal) starten</b>?")
                              .arg(key);
    }
    expected << QStringLiteral("shouldStart\t%1").arg(starts ? 1 : 0);
    QCOMPARE(lines, expected);

    QTRY_COMPARE(requests.count(), 1);
    QCOMPARE(requests.at(0).at(0).toStringList(), received);
}

void TestSingleInstance::channelFormat()
{
    // Stands in for the first instance to see the bytes as they arrive.
    const QString key = uniqueKey();
    QLocalServer server;
    // No guard is built for this key here. A plain server listening under the name is enough for
    // the other start to find someone and send its request.
    QVERIFY(server.listen(key));
    QProcess other;
    // The second "-x" must be dropped and the empty string kept, so four of the five arguments
    // arrive, in the order of their first appearance.
    other.start(QCoreApplication::applicationFilePath(),
                startArguments(key, false, { "-x", "Ab", "", "-x", "zz" }));
    QVERIFY(server.waitForNewConnection(10000));
    QLocalSocket* socket = server.nextPendingConnection();
    QByteArray bytes;
    QDeadlineTimer deadline(10000);
    // Bytes can still wait in the buffer after the other side has closed, so the loop ends only
    // when the socket is disconnected and empty. The deadline bounds it if the sender never
    // closes.
    while ((socket->state() == QLocalSocket::ConnectedState || socket->bytesAvailable() > 0)
           && !deadline.hasExpired()) {
        socket->waitForReadyRead(200);
        bytes += socket->readAll();
    }
    QVERIFY(other.waitForFinished(10000));

    // The literals contain zero bytes, so their length is given; without it the array would end at
    // the first zero.
    const QByteArray expected = be32(4)                                       // count
                                + be32(4) + QByteArray("\0-\0x", 4)          // "-x"
                                + be32(4) + QByteArray("\0A\0b", 4)          // "Ab"
                                + be32(0)                                     // ""
                                + be32(4) + QByteArray("\0z\0z", 4);         // "zz"
    QCOMPARE(bytes.toHex(), expected.toHex());
    QCOMPARE(other.readAllStandardOutput(), QByteArray("shouldStart\t0\n"));
}

void TestSingleInstance::decodeRequest_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<SingleInstance::RequestState>("state");
    QTest::addColumn<QStringList>("list");

    // The euro sign is 20 AC in UTF-16, so its high byte is not zero and a decoder that looks only
    // at low bytes would fail. The five units make a field of length 10.
    const QString umlaut = QString::fromUtf8("Zäh €");
    const QByteArray whole = request({ "a", umlaut });
    QTest::newRow("list") << whole << SingleInstance::RequestComplete << QStringList{ "a", umlaut };
    QTest::newRow("empty list") << be32(0) << SingleInstance::RequestComplete << QStringList();
    // The length 0xFFFFFFFF marks a null string, as in QDataStream. It must be taken for neither a
    // huge nor an odd length.
    QTest::newRow("null string") << be32(1) + be32(0xFFFFFFFF) << SingleInstance::RequestComplete
                                 << QStringList{ QString() };
    QTest::newRow("bytes after the list are ignored")
        << whole + "rest" << SingleInstance::RequestComplete << QStringList{ "a", umlaut };
    QTest::newRow("nothing yet") << QByteArray() << SingleInstance::RequestIncomplete << QStringList();
    QTest::newRow("half a count") << QByteArray(2, '\0') << SingleInstance::RequestIncomplete
                                  << QStringList();
    // Only the last byte of the euro sign is missing. The string "a" before it is complete, but
    // the result must stay empty until the whole list is there.
    QTest::newRow("string cut short") << whole.left(whole.size() - 1)
                                      << SingleInstance::RequestIncomplete << QStringList();
    QTest::newRow("string missing") << be32(2) + field("a") << SingleInstance::RequestIncomplete
                                    << QStringList();
    // Every string needs at least the 4 bytes of its length, so this count can never fit within
    // the size limit. It is refused at once, without waiting for more bytes.
    QTest::newRow("count that cannot fit") << be32(0x7FFFFFFF) << SingleInstance::RequestMalformed
                                           << QStringList();
    // The count itself takes 4 bytes and each empty string 4 more, so (limit - 4) / 4 strings just
    // fit. This count may still become a whole request and is only incomplete.
    QTest::newRow("largest count that can fit")
        << be32(quint32(SingleInstance::maxRequestBytes - 4) / 4) << SingleInstance::RequestIncomplete
        << QStringList();
    // All three bytes are there, so the request is not incomplete; an odd number of bytes cannot
    // be UTF-16.
    QTest::newRow("odd byte length") << be32(1) + be32(3) + "abc" << SingleInstance::RequestMalformed
                                     << QStringList();
    // The length is even, so it is its size alone that makes the request malformed, although the
    // bytes announced have not come.
    QTest::newRow("length beyond the limit")
        << be32(1) + be32(0x7FFFFFFE) << SingleInstance::RequestMalformed << QStringList();
}

void TestSingleInstance::decodeRequest()
{
    QFETCH(QByteArray, bytes);
    QFETCH(SingleInstance::RequestState, state);
    QFETCH(QStringList, list);

    // The old entry shows whether the list is cleared: for incomplete and malformed bytes the
    // expected list is empty too.
    QStringList decoded{ QStringLiteral("old") };
    QCOMPARE(SingleInstance::decodeRequest(bytes, decoded), state);
    QCOMPARE(decoded, list);
    // QString compares a null and an empty string as equal, so the comparison above cannot tell
    // them apart.
    if (state == SingleInstance::RequestComplete && !list.isEmpty())
        QCOMPARE(decoded.first().isNull(), list.first().isNull());
}

void TestSingleInstance::hostileClientsAreDropped_data()
{
    // What the bad client sends at once, and whether it then trickles one
    // byte every 100 ms or closes.
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<bool>("trickle");
    QTest::addColumn<bool>("held");   // until the time limit
    QTest::addColumn<QString>("why");  // it was dropped

    QTest::newRow("huge count, then silence") << be32(0x7FFFFFFF) << false << false << "it is malformed";
    // One string of 200 bytes is announced. At one byte every 100 ms it would be whole only after
    // 20 seconds, so the time limit has to strike before that.
    QTest::newRow("trickle beyond the time limit") << be32(1) + be32(200) << true << true << "it did not end in time";
    // Each character takes two bytes, so the text alone fills about the whole limit; the 8 bytes
    // of count and length push the request beyond it.
    QTest::newRow("request beyond the size limit")
        << request({ QString(SingleInstance::maxRequestBytes / 2, QLatin1Char('x')) }) << false << false
        << "it is too large";
    QTest::newRow("odd length") << be32(1) + be32(3) + "abc" << false << false << "it is malformed";
}

void TestSingleInstance::hostileClientsAreDropped()
{
    QFETCH(QByteArray, sent);
    QFETCH(bool, trickle);
    QFETCH(bool, held);
    QFETCH(QString, why);

    DebugLog log;
    const QString key = uniqueKey();
    SingleInstance first(key, { QStringLiteral("prog") });
    QSignalSpy requests(&first, &SingleInstance::gotRequest);
    const auto dropped = [&log] {
        const QStringList warnings = log.lines(QtWarningMsg);
        return std::any_of(warnings.cbegin(), warnings.cend(),
                           [](const QString& m) { return m.contains(QLatin1String("ignored")); });
    };
    bool droppedBefore = false;
    // The state is noted at the moment the request is received. Looking only after the wait below
    // could find a bad client that was dropped in between.
    connect(&first, &SingleInstance::gotRequest, this, [&] { droppedBefore = dropped(); });

    std::unique_ptr<QLocalSocket> bad = connectClient(key);
    QVERIFY(bad);
    bad->write(sent);
    bad->flush();
    QTimer trickler;
    QObject::connect(&trickler, &QTimer::timeout, bad.get(), [&bad] {
        bad->write(QByteArray(1, 'x'));
        bad->flush();
    });
    if (trickle)
        trickler.start(100);
    // What the bad client sent at once has reached the server.
    QTRY_COMPARE(bad->bytesToWrite(), qint64(0));
    QVERIFY(runQueued());

    // A proper request meanwhile is received at once: while the bad client
    // that is held until the time limit is still held.
    std::unique_ptr<QLocalSocket> good = connectClient(key);
    QVERIFY(good);
    good->write(request({ QStringLiteral("file.xml") }));
    // The bytes still waiting are written before the socket closes, so the request arrives whole.
    good->disconnectFromServer();
    QTRY_COMPARE_WITH_TIMEOUT(requests.count(), 1, 30000);
    // The other bad clients may be gone before or after the good request, so nothing is asked of
    // them here.
    if (held)
        QVERIFY(!droppedBefore);
    QCOMPARE(requests.at(0).at(0).toStringList(), QStringList{ QStringLiteral("file.xml") });

    // The bad client is dropped, by the time limit at the latest: told by
    // the reason given (the time only bounds a hang).
    QTRY_COMPARE_WITH_TIMEOUT(bad->state(), QLocalSocket::UnconnectedState, 60000);
    trickler.stop();
    QVERIFY(runQueued());
    // Still one request: nothing the bad client sent may have been passed on as a request.
    QCOMPARE(requests.count(), 1);
    QVERIFY(dropped());
    QVERIFY2(!log.lines(QtWarningMsg).filter(QStringLiteral(" ignored: ") + why).isEmpty(),
             qPrintable(log.lines(QtWarningMsg).join(QLatin1Char('\n'))));
}

void TestSingleInstance::startAfterKilledFirstInstanceServes()
{
    const QString key = uniqueKey();
    QProcess crashed;
    // The first instance has to be a process of its own, since only a kill leaves it no chance to
    // clean up. On Unix its socket file then stays behind, and the next guard has to serve the
    // name all the same.
    crashed.start(QCoreApplication::applicationFilePath(), { QLatin1String(serveFlag), key });
    QByteArray output;
    // The macro evaluates its expression again and again, and each time the new output is added
    // until the line is whole. A further evaluation after that adds nothing and stays true.
    QTRY_VERIFY_WITH_TIMEOUT((output += crashed.readAllStandardOutput()).endsWith('\n'), 10000);
    crashed.kill();
    QVERIFY(crashed.waitForFinished(10000));
    const QList<QByteArray> served = output.trimmed().split('\t');
    QCOMPARE(served.size(), 2);
    QCOMPARE(served.at(0), QByteArray("serving"));
    const QString crashedFolder = QString::fromLocal8Bit(served.at(1));
    // The path comes from another process and is about to be removed with all its content, so it
    // must first prove to be a test folder below the temporary folder.
    QVERIFY(crashedFolder.startsWith(QDir::tempPath() + QStringLiteral("/jorvtest-")));
    QVERIFY(QDir(crashedFolder).removeRecursively());

    PromptRecorder recorder;
    SingleInstance next(key, { QStringLiteral("prog") });
    QVERIFY(next.shouldStart());
    QSignalSpy requests(&next, &SingleInstance::gotRequest);
    QCOMPARE(runOtherStart(key, false, { "b.xml" }), QStringList{ QStringLiteral("shouldStart\t0") });
    QTRY_COMPARE(requests.count(), 1);
    QCOMPARE(requests.at(0).at(0).toStringList(), QStringList{ QStringLiteral("b.xml") });
    QVERIFY(recorder.prompts.isEmpty());
}

// The flags are looked at before QTest sees the arguments, so a helper process never runs the
// tests itself and cannot start further processes.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().value(1) == QLatin1String(startFlag))
        return runStart(app.arguments().mid(2));
    if (app.arguments().value(1) == QLatin1String(serveFlag))
        return runServe(app.arguments().value(2));
    TestSingleInstance test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstance.moc"
