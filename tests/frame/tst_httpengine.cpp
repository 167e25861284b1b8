/*
 * Runs HttpEngine against a local server and checks its queue, repeated attempts, time-outs,
 * downloads, TLS and the switch for Internet access. A test prepares the server's answers, hands
 * requests to the engine with a Receiver as target, waits for the recorded Call and compares it
 * with what the server saw. Where the server cannot tell, because a request may not have reached
 * it yet, the engine's log is read: DebugLog counts messages and StepWatch checks their order and
 * spacing. The wording of these messages is therefore part of what the tests rely on. cleanup()
 * quits the engine, so each test works with a new one.
 */
#include "eventwatch.h"
#include "frame/httpengine.h"
#include "httptestserver.h"
#include "testsupport.h"

#include <QFile>
#include <QHostInfo>
#include <QMessageBox>
#include <QSettings>
#include <QSslSocket>
#include <QSysInfo>
#include <QThread>
#include <QUrlQuery>
#include <QtTest>
#include "testmain.h"

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace tst_httpengine {

namespace {

// What a receiver slot saw of its reply, read during the call.
struct Call
{
    QByteArray slot;
    // A QNetworkReply::NetworkError as a number; 0 is NoError, and also what remains when the slot
    // got no reply.
    int error = 0;
    QString errorText;
    QByteArray body;
    QByteArray savedFile;         // the download target's content at the call
    qint64 at = 0;                // server clock
};

// A file that is missing or cannot be read gives the same empty result as an empty one, so the
// tests compare with content that is not empty.
QByteArray fileContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes an existing file impossible to replace for the test's duration:
// write-protected for an ordinary user, immutable for root (who may replace
// write-protected files).
class ProtectedFile
{
public:
    // Check done() before relying on the protection: a file system may refuse the flag or the
    // permissions, and the test then has to be skipped.
    explicit ProtectedFile(const QString& path) : m_path(path)
    {
#ifdef Q_OS_LINUX
        // Permissions do not stop root, so only the immutable flag is tried here and the
        // permissions are left alone.
        if (::geteuid() == 0) {
            m_immutable = setImmutable(true);
            m_done = m_immutable;
            return;
        }
#endif
        m_done = QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    }
    ~ProtectedFile()
    {
#ifdef Q_OS_LINUX
        // The flag has to go first: while a file is immutable, its permissions cannot be changed
        // either. With both undone, the file can be overwritten or removed again.
        if (m_immutable)
            setImmutable(false);
#endif
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    bool done() const { return m_done; }

private:
#ifdef Q_OS_LINUX
    bool setImmutable(bool on)
    {
        // Reading is enough for these ioctl calls, and an immutable file cannot be opened for
        // writing.
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            // The flags were read first so that only this one bit changes; writing FS_IMMUTABLE_FL
            // alone would clear the file's other attributes.
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }
    bool m_immutable = false;
#endif
    QString m_path;
    bool m_done = false;
};

// The engine's steps as it logs them, seen as each is written: a message
// that begins with a watched text is a step; a step may start a timer of
// the time it must leave before the next one (a pause, a time-out), so
// that a check tells by what ran out first whether the engine kept it,
// however slow the machine: a step taken by the engine's own timer of that
// time comes after the watch's timer, started before it, has ticked.
class StepWatch
{
public:
    struct Watched
    {
        QString text;
        int ms;   // 0: no timer
    };
    struct Step
    {
        // Index into the list given to the constructor, the same number that of() takes.
        int watched;          // which text
        // Index into timers, or -1 if the watched text has no time.
        int timer = -1;       // the timer it started
        QList<bool> over;     // which timers had run out as it was written
    };

    // One watch at a time, as the message handler is a plain function and finds its object through
    // the static pointer. That pointer is set before the handler is installed, so the first
    // message already finds it.
    explicit StepWatch(QList<Watched> watched) : watched(std::move(watched))
    {
        current = this;
        previous = qInstallMessageHandler(record);
    }
    ~StepWatch()
    {
        // Gives back the handler found at the start. Anything that installs a handler during the
        // watch must have removed its own by now, or it would be cut off here.
        qInstallMessageHandler(previous);
        current = nullptr;
    }

    // The steps of the watched text, in order.
    QList<Step> of(int which) const
    {
        QList<Step> found;
        for (const Step& step : steps) {
            if (step.watched == which)
                found << step;
        }
        return found;
    }
    // The timer the step started had run out before the later step.
    static bool outlasted(const Step& earlier, const Step& later)
    {
        // False also when there is nothing to compare: a step without a timer has -1, and a timer
        // started after the later step is not in its list. So a default Step, as QList::value()
        // returns for a missing entry, makes a check fail instead of reading past the end.
        return earlier.timer >= 0 && later.over.value(earlier.timer, false);
    }

    QList<Step> steps;

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        StepWatch* watch = current;
        // The lists are not locked, and timers need the event loop of this thread, so messages of
        // other threads are only passed on to the previous handler.
        if (watch && QThread::currentThread() == qApp->thread())
            watch->seen(message);
        if (watch && watch->previous)
            watch->previous(type, context, message);
    }
    void seen(const QString& message)
    {
        // The first text that fits decides, and a message counts as one step at most. Put the
        // longer text first if one watched text begins with another.
        for (int i = 0; i < watched.size(); ++i) {
            if (!message.startsWith(watched.at(i).text))
                continue;
            Step step;
            step.watched = i;
            // Copied before the step's own timer is added, so it tells only of timers started by
            // earlier steps. With one timer that has ticked, the copy is [true].
            step.over = timers;
            if (watched.at(i).ms > 0) {
                step.timer = timers.size();
                timers << false;
                // A precise timer, because a coarse one may be some percent off and could tick
                // after the engine's own timer of the same length. The context object dies with
                // the watch, which cancels timers still running; their lambda holds a pointer to
                // it.
                QTimer::singleShot(watched.at(i).ms, Qt::PreciseTimer, &context,
                                   [this, timer = step.timer] { timers[timer] = true; });
            }
            steps << step;
            return;
        }
    }

    static StepWatch* current;
    QtMessageHandler previous = nullptr;
    const QList<Watched> watched;
    // One entry for each timer started, true once it has ticked. Entries are not removed, so the
    // indices kept in the steps stay valid.
    QList<bool> timers;
    // Declared last and so destroyed first, while the list the timers write to still exists.
    QObject context;
};

StepWatch* StepWatch::current = nullptr;

// Requests the engine sent, as it logged them.
int sentRequests(const DebugLog& log)
{
    // Counts a request as soon as the engine logs it. The server's own list would miss one whose
    // connection does not stand yet.
    return log.lines().filter(QRegularExpression(QStringLiteral("^(GET|POST|PUT) "))).size();
}

} // namespace

// Stands for the objects that hand their slot to the engine. Each slot notes its name, so a test
// can tell which one was called and how often. The server is needed only for its clock, the path
// only where a download is checked.
class Receiver : public QObject
{
    Q_OBJECT
public:
    explicit Receiver(const HttpTestServer* server = nullptr, const QString& target = QString())
        : m_server(server), m_target(target)
    {
    }
    QList<Call> calls;

public slots:
    void dataFromHttp(QNetworkReply* reply) { record("dataFromHttp", reply); }
    void load2(QNetworkReply* reply) { record("load2", reply); }
    void noArguments() { record("noArguments", nullptr); }
    // Has a parameter that a reply cannot fill; receiverMembers() expects the engine to refuse it.
    void wrongArguments(int) { record("wrongArguments", nullptr); }

private:
    void record(const QByteArray& slot, QNetworkReply* reply)
    {
        Call call;
        call.slot = slot;
        if (reply) {
            call.error = reply->error();
            call.errorText = reply->errorString();
            // A reply may come closed, for instance for a request that was not sent; reading it
            // would only draw a warning from QIODevice.
            call.body = reply->isOpen() ? reply->readAll() : QByteArray();
        }
        // Read inside the call, to show that the file is complete before the receiver hears of it,
        // not just some time later.
        if (!m_target.isEmpty())
            call.savedFile = fileContent(m_target);
        call.at = m_server ? m_server->elapsed() : 0;
        calls.append(call);
    }
    const HttpTestServer* m_server;
    QString m_target;
};

class TestHttpEngine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void requestsRunOneAfterAnother();
    void failedAttemptsAreRepeated_data();
    void failedAttemptsAreRepeated();
    void deletedReceiverIsNotCalled();
    void receiverMembers_data();
    void receiverMembers();
    void postAndPut();
    void userAgentNamesTheHost();
    void downloadEndsInTheFile();
    void blockedTargetIsNotRequested_data();
    void blockedTargetIsNotRequested();
    void failedDownloadKeepsTheTarget();
    void unsavedAnswerIsReported_data();
    void unsavedAnswerIsReported();
    void untrustedCertificateIsRefused();
    void trustedCertificateIsAccepted();
    void largeAnswerIsAbortedOnce();
    void enableHttp_data();
    void enableHttp();
    void quitDropsEveryRequest();
};

void TestHttpEngine::initTestCase()
{
    // enableHttp() writes HTTP_enabled through QSettings, so the settings of the tests are chosen
    // before the first engine exists.
    useTestSettings(QStringLiteral("HttpEngineTest"));
}

void TestHttpEngine::cleanup()
{
    // Every test starts with a fresh engine and an empty queue.
    HttpEngine::instance()->quit();
    // Runs the event loop once, so that what quit() left to be deleted is gone before the next
    // test.
    QTest::qWait(0);
}

void TestHttpEngine::requestsRunOneAfterAnother()
{
    HttpTestServer server;
    QVERIFY(server.start());
    server.queueAnswer(200, "first");
    server.queueAnswer(200, "second");
    Receiver first(&server), second(&server);
    DebugLog log;
    // The second goes out only once 100 ms have passed since the first
    // answer reached its receiver.
    StepWatch watch({{QStringLiteral("special processing required"), 100}, {QStringLiteral("GET "), 0}});
    // Both requests are handed over at once, so the order and the pause seen below are the
    // engine's work.
    HttpEngine* engine = HttpEngine::instance();
    engine->get(server.url("/1"), &first, SLOT(dataFromHttp(QNetworkReply*)));
    engine->get(server.url("/2"), &second, SLOT(dataFromHttp(QNetworkReply*)));

    QTRY_COMPARE(second.calls.size(), 1);
    QCOMPARE(first.calls.size(), 1);
    QCOMPARE(first.calls.at(0).body, QByteArray("first"));
    QCOMPARE(second.calls.at(0).body, QByteArray("second"));
    QCOMPARE(server.requests.size(), 2);
    QCOMPARE(server.requests.at(0).target, QByteArray("/1"));
    QCOMPARE(server.requests.at(1).target, QByteArray("/2"));
    const QList<StepWatch::Step> answered = watch.of(0);
    const QList<StepWatch::Step> sent = watch.of(1);
    QCOMPARE(sent.size(), 2);
    // The first answer starts timer 0 with 100 ms. The second GET must find that timer ticked,
    // thus over.at(0) true; if the engine sent too early, it would still be false.
    QVERIFY(StepWatch::outlasted(answered.value(0), sent.at(1)));
    // Nothing more once the pause after the second answer is over.
    QVERIFY(runPastTimers(100));
    QCOMPARE(first.calls.size() + second.calls.size(), 2);
    QCOMPARE(sentRequests(log), 2);
}

void TestHttpEngine::failedAttemptsAreRepeated_data()
{
    QTest::addColumn<bool>("silent");
    QTest::addColumn<int>("timeout");  // of the engine, milliseconds
    QTest::addColumn<int>("error");

    // Three time-outs of 300 ms and two pauses of 1000 ms come to about 2.9 seconds, far below the
    // 30 seconds the test waits.
    QTest::newRow("no answer") << true << 300 << int(QNetworkReply::OperationCanceledError);
    // The time-out plays no part: an answer is never late.
    QTest::newRow("error status") << false << 60000 << int(QNetworkReply::InternalServerError);
}

// Three attempts, spaced as the engine sent them: each one only once the
// time-out of a silent one before it and the pause after its failure had
// run out, told by timers of those times started as the engine logged the
// request and the failure. The server sees an attempt only once its
// connection stands and the server's turn came, later for one attempt than
// for another on a busy machine, and not at all for an attempt given up
// before that.
void TestHttpEngine::failedAttemptsAreRepeated()
{
    QFETCH(bool, silent);
    QFETCH(int, timeout);
    QFETCH(int, error);

    DebugLog log;
    HttpTestServer server;
    QVERIFY(server.start());
    server.defaultAnswer.silent = silent;
    server.defaultAnswer.status = 500;
    Receiver receiver(&server);
    HttpEngine* engine = HttpEngine::instance();
    engine->setTimeout(timeout);
    const QUrl url = server.url("/calendar");
    const QString sending = QStringLiteral("GET ") + url.toString();
    // Step 0 is a request sent, step 1 a failure that will be repeated, step 2 the last failure.
    // Only the first two start timers: the time-out, if the server is silent, and the pause of
    // 1000 ms.
    StepWatch watch({{sending, silent ? timeout : 0},
                     {QStringLiteral("HttpEngine::httpResponse error=%1, attempt").arg(error), 1000},
                     {QStringLiteral("HttpEngine::httpResponse finished error=%1").arg(error), 0}});
    engine->get(url, &receiver, SLOT(dataFromHttp(QNetworkReply*)));

    QTRY_COMPARE_WITH_TIMEOUT(receiver.calls.size(), 1, 30000);
    QCOMPARE(receiver.calls.at(0).error, error);
    const QList<StepWatch::Step> sent = watch.of(0);
    const QList<StepWatch::Step> failed = watch.of(1);
    const QList<StepWatch::Step> ended = watch.of(2);
    // Three attempts log only two failures with "attempt", since the third one is logged as
    // "finished".
    QCOMPARE(sent.size(), 3);
    QCOMPARE(failed.size(), 2);
    QCOMPARE(ended.size(), 1);
    for (int i = 0; i < 3; ++i) {
        // For i = 2 the attempt ends with the final message, because failed has only the entries 0
        // and 1. The pause before attempt i was started by failure i - 1, so the first attempt has
        // none to check.
        const StepWatch::Step& end = i < 2 ? failed.at(i) : ended.first();
        // A silent attempt is given up once its time-out ran out.
        if (silent)
            QVERIFY2(StepWatch::outlasted(sent.at(i), end), qPrintable(QString::number(i)));
        // The next one once the pause after the failure ran out.
        if (i > 0)
            QVERIFY2(StepWatch::outlasted(failed.at(i - 1), sent.at(i)), qPrintable(QString::number(i)));
    }
    if (!silent)
        QCOMPARE(server.requests.size(), 3);
    // Nothing more is sent, also once the pause after the last failure
    // is over.
    QVERIFY(runPastTimers(1000));
    QCOMPARE(log.timesOf(sending).size(), 3);
    QVERIFY(server.requests.size() <= 3);
    QCOMPARE(receiver.calls.size(), 1);
}

void TestHttpEngine::deletedReceiverIsNotCalled()
{
    HttpTestServer server;
    QVERIFY(server.start());
    HttpTestServer::Answer failing;
    failing.status = 500;
    // Leaves time to delete the receiver while its first request is under way.
    failing.delay = 300;
    server.queueAnswer(failing);
    server.queueAnswer(200, "next");
    auto* gone = new Receiver(&server);
    Receiver next(&server);
    HttpEngine* engine = HttpEngine::instance();
    engine->get(server.url("/gone"), gone, SLOT(dataFromHttp(QNetworkReply*)));
    // This one is still in the queue when its receiver is deleted, so both cases are covered: a
    // running request and a waiting one.
    engine->get(server.url("/gone-waiting"), gone, SLOT(dataFromHttp(QNetworkReply*)));
    engine->get(server.url("/next"), &next, SLOT(dataFromHttp(QNetworkReply*)));
    QTRY_COMPARE(server.requests.size(), 1);
    delete gone;

    QTRY_COMPARE_WITH_TIMEOUT(next.calls.size(), 1, 5000);
    QCOMPARE(next.calls.at(0).body, QByteArray("next"));
    // The failed request was not tried again, the waiting one was dropped.
    QCOMPARE(server.requests.size(), 2);
    QCOMPARE(server.requests.at(1).target, QByteArray("/next"));
}

void TestHttpEngine::receiverMembers_data()
{
    QTest::addColumn<QByteArray>("member");
    QTest::addColumn<QByteArray>("called");   // empty: dropped when queued

    // Written out instead of using SLOT(), which puts a "1" before the signature and leaves the
    // spaces as typed. The blank before the * must not keep the engine from finding the slot.
    QTest::newRow("reply") << QByteArray("1dataFromHttp(QNetworkReply *)") << QByteArray("dataFromHttp");
    // The digit belongs to the name and must not be confused with the leading "1".
    QTest::newRow("digit in name") << QByteArray("1load2(QNetworkReply*)") << QByteArray("load2");
    QTest::newRow("no arguments") << QByteArray("1noArguments()") << QByteArray("noArguments");
    QTest::newRow("incompatible") << QByteArray("1wrongArguments(int)") << QByteArray();
}

void TestHttpEngine::receiverMembers()
{
    QFETCH(QByteArray, member);
    QFETCH(QByteArray, called);

    HttpTestServer server;
    QVERIFY(server.start());
    server.defaultAnswer.body = "[]";
    Receiver receiver;
    Receiver later;
    DebugLog log;
    HttpEngine* engine = HttpEngine::instance();
    engine->get(server.url("/member"), &receiver, member.constData());
    // Serves as a marker: requests run in order, so once this one is answered, the one before it
    // has been handled or dropped and need not be waited for.
    engine->get(server.url("/later"), &later, SLOT(dataFromHttp(QNetworkReply*)));

    QTRY_COMPARE(later.calls.size(), 1);
    if (called.isEmpty()) {
        QVERIFY(log.has(QStringLiteral("HttpEngine::get: receiver method is not compatible, ignoring request")));
        QCOMPARE(server.requests.size(), 1);
        QVERIFY(receiver.calls.isEmpty());
    } else {
        QCOMPARE(server.requests.size(), 2);
        QCOMPARE(receiver.calls.size(), 1);
        QCOMPARE(receiver.calls.at(0).slot, called);
    }
}

void TestHttpEngine::postAndPut()
{
    HttpTestServer server;
    QVERIFY(server.start());
    HttpEngine* engine = HttpEngine::instance();
    QList<QByteArray> finishedBodies;
    // The signal reports requests that have no receiver. Only the body of the POST may turn up
    // here, since the PUT goes to its receiver's slot.
    connect(engine, &HttpEngine::finished, this,
            [&finishedBodies](QNetworkReply* reply) { finishedBodies << reply->readAll(); });
    server.queueAnswer(200, "posted");
    server.queueAnswer(200, "put");
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("club"), QStringLiteral("RV Münster"));
    form.addQueryItem(QStringLiteral("year"), QStringLiteral("2026"));
    engine->post(server.url("/form"), form);
    Receiver receiver;
    QNetworkRequest request(server.url("/put"));
    request.setRawHeader("X-Test", "kept");
    engine->put(request, "payload", &receiver, SLOT(dataFromHttp(QNetworkReply*)));

    QTRY_COMPARE(receiver.calls.size(), 1);
    QCOMPARE(finishedBodies, QList<QByteArray>{ "posted" });
    QCOMPARE(receiver.calls.at(0).body, QByteArray("put"));
    QCOMPARE(server.requests.size(), 2);
    const HttpTestServer::Request& post = server.requests.at(0);
    QCOMPARE(post.method, QByteArray("POST"));
    QCOMPARE(post.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(post.headers.value("user-agent"), HttpEngine::userAgent.toUtf8());
    // The space becomes %20, not +, and ü is sent as its two UTF-8 bytes C3 BC.
    QCOMPARE(post.body, QByteArray("club=RV%20M%C3%BCnster&year=2026"));
    const HttpTestServer::Request& put = server.requests.at(1);
    QCOMPARE(put.method, QByteArray("PUT"));
    QCOMPARE(put.body, QByteArray("payload"));
    QCOMPARE(put.headers.value("x-test"), QByteArray("kept"));
    // put() takes a complete request from the caller and keeps its headers, but does not add the
    // engine's user agent, unlike post().
    QVERIFY(!put.headers.contains("user-agent") || put.headers.value("user-agent") != HttpEngine::userAgent.toUtf8());
}

void TestHttpEngine::userAgentNamesTheHost()
{
    HttpTestServer server;
    QVERIFY(server.start());
    Receiver receiver;
    HttpEngine::instance()->get(server.url("/"), &receiver, SLOT(dataFromHttp(QNetworkReply*)));
    QTRY_COMPARE(receiver.calls.size(), 1);

    const QString expected = QStringLiteral("Kavo-HttpEngine (%1 %2) %3")
                                 .arg(QSysInfo::prettyProductName(), QSysInfo::currentCpuArchitecture(),
                                      QHostInfo::localHostName());
    QCOMPARE(HttpEngine::userAgent, expected);
    QCOMPARE(QString::fromUtf8(server.requests.at(0).headers.value("user-agent")), expected);
}

void TestHttpEngine::downloadEndsInTheFile()
{
    HttpTestServer server;
    QVERIFY(server.start());
    QByteArray body;
    // 20000 pieces of 5 bytes make 100000 bytes. The running digit lets a lost or repeated piece
    // show in the comparison.
    for (int i = 0; i < 20000; ++i)
        body += QByteArray::number(i % 10) + "abcd";
    server.defaultAnswer.body = body;
    const QString target = tempFilePath(QStringLiteral("results.txt"));
    QVERIFY(writeTestFile(target, "old results"));
    // The engine collects a download under this name. Old content in it must not end up in front
    // of the new data.
    QVERIFY(writeTestFile(target + ".part", "remnant of an earlier download"));
    Receiver receiver(&server, target);
    HttpEngine* engine = HttpEngine::instance();
    QSignalSpy progress(engine, &HttpEngine::downloadProgress);
    engine->get(server.url("/results"), target, &receiver, SLOT(dataFromHttp(QNetworkReply*)));

    QTRY_COMPARE(receiver.calls.size(), 1);
    QCOMPARE(receiver.calls.at(0).error, int(QNetworkReply::NoError));
    QCOMPARE(receiver.calls.at(0).savedFile, body);
    QCOMPARE(fileContent(target), body);
    QVERIFY(!QFile::exists(target + ".part"));
    QVERIFY(!progress.isEmpty());
    qlonglong previous = 0;
    for (const QList<QVariant>& signal : qAsConst(progress)) {
        QCOMPARE(signal.at(0).toString(), target);
        // The byte count has to grow with each signal. The last one may stay below the full
        // 100000, hence <= after the loop.
        QVERIFY(signal.at(1).toLongLong() > previous);
        previous = signal.at(1).toLongLong();
    }
    QVERIFY(previous <= body.size());
}

void TestHttpEngine::blockedTargetIsNotRequested_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("message");

    QTest::newRow("folder") << true << QStringLiteral("%1 existiert, ist aber keine Datei!");
    QTest::newRow("protected file") << false
                                    << QStringLiteral("%1 existiert, kann aber nicht überschrieben werden!");
}

void TestHttpEngine::blockedTargetIsNotRequested()
{
    QFETCH(bool, folder);
    QFETCH(QString, message);

    HttpTestServer server;
    QVERIFY(server.start());
    const QString target = tempFilePath(QStringLiteral("blocked.txt"));
    // Kept until the end of the test, so that the file is still protected when its content is
    // compared. For a folder it stays null.
    std::unique_ptr<ProtectedFile> protection;
    if (folder) {
        QVERIFY(QDir().mkpath(target));
    } else {
        QVERIFY(writeTestFile(target, "keep me"));
        protection = std::make_unique<ProtectedFile>(target);
        if (!protection->done())
            QSKIP("the file system cannot protect a file here");
    }
    PromptRecorder recorder;
    Receiver receiver;
    DebugLog log;
    HttpEngine::instance()->get(server.url("/file"), target, &receiver,
                                SLOT(dataFromHttp(QNetworkReply*)));
    // Also once the engine's pause after the refused request is over.
    QVERIFY(runPastTimers(100));
    QCOMPARE(sentRequests(log), 0);

    QCOMPARE(recorder.prompts.size(), 1);
    QCOMPARE(recorder.prompts.at(0).title, QStringLiteral("Download"));
    QCOMPARE(recorder.prompts.at(0).text, QStringLiteral("<br>") + message.arg(target)
                                              + QStringLiteral("<br><br>Die Datei kann nicht heruntergeladen werden!"));
    QVERIFY(server.requests.isEmpty());
    // The receiver gets no call, not even one with an error; the message box is the only sign that
    // the request was refused.
    QVERIFY(receiver.calls.isEmpty());
    if (!folder)
        QCOMPARE(fileContent(target), QByteArray("keep me"));
}

void TestHttpEngine::failedDownloadKeepsTheTarget()
{
    HttpTestServer server;
    QVERIFY(server.start());
    // An error status is tried again, also for a download, so three requests are expected. The
    // body of 10000 bytes is the error page, which must not replace the records.
    server.defaultAnswer.status = 404;
    server.defaultAnswer.body = QByteArray(10000, 'x');
    const QString target = tempFilePath(QStringLiteral("records.txt"));
    QVERIFY(writeTestFile(target, "last year's records"));
    Receiver receiver(&server, target);
    HttpEngine* engine = HttpEngine::instance();
    engine->get(server.url("/missing"), target, &receiver, SLOT(dataFromHttp(QNetworkReply*)));

    // The two pauses between the attempts already take 2 seconds, so the time allowed is longer
    // than the usual 5.
    QTRY_COMPARE_WITH_TIMEOUT(receiver.calls.size(), 1, 10000);
    QCOMPARE(receiver.calls.at(0).error, int(QNetworkReply::ContentNotFoundError));
    QCOMPARE(server.requests.size(), 3);
    QCOMPARE(fileContent(target), QByteArray("last year's records"));
    QVERIFY(!QFile::exists(target + ".part"));
}

void TestHttpEngine::unsavedAnswerIsReported_data()
{
    // Without a receiver slot the result comes through the finished signal. The second row thus
    // covers that way, and with a limit of one attempt also setMaxAttempts().
    QTest::addColumn<bool>("receiverSlot");
    QTest::addColumn<int>("attempts");

    QTest::newRow("receiver, after the third attempt") << true << 3;
    QTest::newRow("finished signal, one attempt") << false << 1;
}

void TestHttpEngine::unsavedAnswerIsReported()
{
    QFETCH(bool, receiverSlot);
    QFETCH(int, attempts);

    HttpTestServer server;
    QVERIFY(server.start());
    server.defaultAnswer.body = QByteArray(100, 'x');
    const QString target = tempFilePath(QStringLiteral("unsaved.txt"));
    QVERIFY(writeTestFile(target, "old"));
    Receiver receiver(&server, target);
    HttpEngine* engine = HttpEngine::instance();
    engine->setMaxAttempts(attempts);
    QList<Call> finished;
    connect(engine, &HttpEngine::finished, this, [&finished](QNetworkReply* reply) {
        Call call;
        call.slot = "finished";
        call.error = reply->error();
        call.errorText = reply->errorString();
        finished.append(call);
    });
    {
        // The answer does not fit on the disk.
        FileSizeLimit limit(10);
        if (!limit.active)
            QSKIP("no file size limit here");
        engine->get(server.url("/big"), target, receiverSlot ? &receiver : nullptr,
                    receiverSlot ? SLOT(dataFromHttp(QNetworkReply*)) : nullptr);
        // Only one of the two lists is filled, depending on the row; the sum waits for whichever
        // report comes.
        QTRY_COMPARE_WITH_TIMEOUT(receiver.calls.size() + finished.size(), 1, 10000);
    }
    const Call call = receiverSlot ? receiver.calls.at(0) : finished.at(0);
    // The network had no error here. The engine reports the failed write as a cancelled request
    // with a text of its own, and the old file stays.
    QCOMPARE(call.error, int(QNetworkReply::OperationCanceledError));
    QCOMPARE(call.errorText, QStringLiteral("Die Datei %1 konnte nicht gespeichert werden!").arg(target));
    QCOMPARE(server.requests.size(), attempts);
    QCOMPARE(fileContent(target), QByteArray("old"));
    QVERIFY(!QFile::exists(target + ".part"));
}

void TestHttpEngine::untrustedCertificateIsRefused()
{
    if (!QSslSocket::supportsSsl())
        QSKIP("no TLS library");
    HttpTestServer server(HttpTestServer::Tls);
    QVERIFY(server.start());
    Receiver receiver;
    HttpEngine::instance()->get(server.url("/secure"), &receiver, SLOT(dataFromHttp(QNetworkReply*)));

    QTRY_COMPARE_WITH_TIMEOUT(receiver.calls.size(), 1, 10000);
    QCOMPARE(receiver.calls.at(0).error, int(QNetworkReply::SslHandshakeFailedError));
    // Each of the three attempts connects but fails in the handshake, so nothing is encrypted and
    // no request is sent.
    QCOMPARE(server.connections, 3);
    QCOMPARE(server.encrypted, 0);
    QVERIFY(server.requests.isEmpty());
}

void TestHttpEngine::trustedCertificateIsAccepted()
{
    if (!QSslSocket::supportsSsl())
        QSKIP("no TLS library");
    HttpTestServer server(HttpTestServer::Tls);
    QVERIFY(server.start());
    server.defaultAnswer.body = "secret calendar";
    HttpTestServer::trustTestCertificate();
    Receiver receiver;
    HttpEngine::instance()->get(server.url("/secure"), &receiver, SLOT(dataFromHttp(QNetworkReply*)));
    QTRY_COMPARE(receiver.calls.size(), 1);
    // Taken back before the comparisons below, because a QCOMPARE that fails leaves the function
    // at once and would leave the certificate trusted for later tests.
    HttpTestServer::restoreTrust();

    QCOMPARE(receiver.calls.at(0).error, int(QNetworkReply::NoError));
    QCOMPARE(receiver.calls.at(0).body, QByteArray("secret calendar"));
    QCOMPARE(server.encrypted, 1);
}

void TestHttpEngine::largeAnswerIsAbortedOnce()
{
    HttpTestServer server;
    QVERIFY(server.start());
    // One MiB more than the engine accepts.
    server.defaultAnswer.body = QByteArray(HttpEngine::maxAnswerSize + 1024 * 1024, 'r');
    Receiver receiver;
    DebugLog log;
    HttpEngine::instance()->get(server.url("/huge"), &receiver, SLOT(dataFromHttp(QNetworkReply*)));

    QTRY_COMPARE_WITH_TIMEOUT(receiver.calls.size(), 1, 10000);
    // The same error code as for a time-out, but the cause differs: a time-out is tried again,
    // while an answer that is too large would be so the next time, too.
    QCOMPARE(receiver.calls.at(0).error, int(QNetworkReply::OperationCanceledError));
    // Not asked again, also once the pause after a failure is over.
    QVERIFY(runPastTimers(1000));
    QCOMPARE(sentRequests(log), 1);
    QCOMPARE(server.requests.size(), 1);
}

void TestHttpEngine::enableHttp_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("no") << int(QMessageBox::No) << false;
}

void TestHttpEngine::enableHttp()
{
    QFETCH(int, answer);
    QFETCH(bool, allowed);

    HttpTestServer server;
    QVERIFY(server.start());
    server.defaultAnswer.body = "answer";
    PromptRecorder recorder;
    // Must be queued before enableHttp(), which asks its question during the call.
    recorder.queueAnswer(answer);
    HttpEngine* engine = HttpEngine::instance();
    engine->enableHttp();

    QCOMPARE(recorder.prompts.size(), 1);
    const UserPrompt& prompt = recorder.prompts.at(0);
    QCOMPARE(prompt.title, QStringLiteral("Internetzugriff"));
    QVERIFY(prompt.text.endsWith(QStringLiteral("Wollen Sie den <b>Internetzugriff</b> erlauben?")));
    QCOMPARE(prompt.buttons, int(QMessageBox::Yes | QMessageBox::No));
    QCOMPARE(prompt.defaultButton, int(QMessageBox::No));
    QVERIFY(prompt.detailedText.startsWith(QStringLiteral("Das Problem liegt an OpenSSL.\n")));
    QCOMPARE(QSettings().value(QStringLiteral("HTTP_enabled")).toBool(), allowed);

    Receiver receiver;
    DebugLog log;
    // The receiver is called in both rows. Without permission it gets a reply that carries an
    // error and an empty body, so callers need no special case.
    engine->get(server.url("/"), &receiver, SLOT(dataFromHttp(QNetworkReply*)));
    QTRY_COMPARE(receiver.calls.size(), 1);
    if (allowed) {
        QCOMPARE(receiver.calls.at(0).body, QByteArray("answer"));
        QCOMPARE(server.requests.size(), 1);
    } else {
        QCOMPARE(receiver.calls.at(0).error, int(QNetworkReply::UnknownNetworkError));
        QCOMPARE(receiver.calls.at(0).errorText,
                 QStringLiteral("Internetzugriff ausgeschaltet!<br> siehe Menü - Einstellungen - Internetzugriff "));
        QVERIFY(receiver.calls.at(0).body.isEmpty());
        // Lets the event loop work off what is queued, so that a request sent late would show in
        // the log.
        QVERIFY(runQueued());
        QCOMPARE(sentRequests(log), 0);
        QVERIFY(server.requests.isEmpty());
    }
}

void TestHttpEngine::quitDropsEveryRequest()
{
    HttpTestServer server;
    QVERIFY(server.start());
    // Without an answer the first request stays open and the second has to wait, so quit() meets
    // one of each kind.
    server.defaultAnswer.silent = true;
    Receiver receiver;
    DebugLog log;
    HttpEngine* engine = HttpEngine::instance();
    QSignalSpy finished(engine, &HttpEngine::finished);
    engine->get(server.url("/silent"), &receiver, SLOT(dataFromHttp(QNetworkReply*)));
    engine->get(server.url("/waiting"), &receiver, SLOT(dataFromHttp(QNetworkReply*)));
    QTRY_COMPARE(server.requests.size(), 1);
    // Becomes null when the engine is deleted, which the test checks once the queued events have
    // run.
    QPointer<HttpEngine> old(engine);
    engine->quit();

    QVERIFY(runQueued());
    QVERIFY(old.isNull());
    QCOMPARE(sentRequests(log), 1);
    // Neither the slot nor the signal may report the dropped requests, not even as cancelled.
    QVERIFY(receiver.calls.isEmpty());
    QVERIFY(finished.isEmpty());
    QCOMPARE(server.requests.size(), 1);
    // A fresh engine serves new requests.
    server.defaultAnswer.silent = false;
    // instance() makes a new engine after quit(), so a pointer kept from before must not be used
    // again.
    HttpEngine::instance()->get(server.url("/fresh"), &receiver, SLOT(dataFromHttp(QNetworkReply*)));
    QTRY_COMPARE(receiver.calls.size(), 1);
}

JORV_TEST_MAIN(TestHttpEngine)

} // namespace tst_httpengine
#include "tst_httpengine.moc"
