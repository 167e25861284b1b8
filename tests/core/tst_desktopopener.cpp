// The desktop's opener with a stand-in on the search path that answers as
// late as the real one does while it starts a mail program (when the test
// lets it): the event loop goes on meanwhile (a datagram is received and
// answered while the opener is still at work), the answer is told when the
// opener has ended and not before, a document handed over never waits for
// the opener either (the call returns while it is at work), and an opener
// still at work when the program quits runs on to its end.
#include "core/detachedrun.h"
#include "core/usermessages.h"
#include "testsupport.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QUdpSocket>
#include <QUrl>
#include <QtTest>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

namespace {

// The argument that makes this program the office handing a mail over and
// quitting at once: the link follows.
const char officeFlag[] = "--office-quits-after-mail";

int runOffice(const QString& link)
{
    setMailOpener(MailOpener());
    openMailLink(QUrl(link), [](bool) {});
    // Quits without waiting for the answer.
    return 0;
}

// A station of the network and the office's socket on loopback; the office
// acknowledges every datagram, as the network engine does on the same
// thread as the window.
struct Loopback
{
    Loopback()
    {
        office.bind(QHostAddress(QHostAddress::LocalHost), 0);
        station.bind(QHostAddress(QHostAddress::LocalHost), 0);
        QObject::connect(&office, &QUdpSocket::readyRead, [this] {
            while (office.hasPendingDatagrams()) {
                QHostAddress from;
                quint16 port = 0;
                QByteArray datagram(int(office.pendingDatagramSize()), '\0');
                office.readDatagram(datagram.data(), datagram.size(), &from, &port);
                office.writeDatagram("ack " + datagram, from, port);
            }
        });
        QObject::connect(&station, &QUdpSocket::readyRead, [this] {
            while (station.hasPendingDatagrams()) {
                QByteArray datagram(int(station.pendingDatagramSize()), '\0');
                station.readDatagram(datagram.data(), datagram.size());
                acknowledged << datagram;
            }
        });
    }

    void send(const QByteArray& datagram) { station.writeDatagram(datagram, QHostAddress::LocalHost, office.localPort()); }

    QUdpSocket office;
    QUdpSocket station;
    QList<QByteArray> acknowledged;
};

const QUrl mail(QStringLiteral("mailto:a@b.de?subject=Ergebnisliste&body=Liebe%20Sportfreunde"));

// While it lives, the stand-in's runs are let end after a minute at the
// latest, from a thread of its own: a call that waited for the opener on the
// test's thread fails the checks that follow instead of hanging the test.
class ReleasedAtTheLatest
{
public:
    explicit ReleasedAtTheLatest(const DesktopOpenerStandIn& opener)
        : watch([this, &opener] {
              std::unique_lock<std::mutex> lock(mutex);
              if (!changed.wait_for(lock, std::chrono::minutes(1), [this] { return done; }))
                  opener.release();
          })
    {
    }
    ~ReleasedAtTheLatest()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        changed.notify_all();
        watch.join();
    }
    ReleasedAtTheLatest(const ReleasedAtTheLatest&) = delete;
    ReleasedAtTheLatest& operator=(const ReleasedAtTheLatest&) = delete;

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    std::thread watch;
};

} // namespace

class TestDesktopOpener : public QObject
{
    Q_OBJECT
private slots:
    void windowGoesOnWhileTheOpenerAnswers_data();
    void windowGoesOnWhileTheOpenerAnswers();
    void documentNeverWaitsForTheOpener();
    void openerOutlivesTheOffice();
    void programsEndTold_data();
    void programsEndTold();
};

// The answer of the opener, given at once or once the test lets it: told
// once, when the opener has ended; meanwhile a datagram that arrives is
// acknowledged while the opener is still at work, before the answer.
void TestDesktopOpener::windowGoesOnWhileTheOpenerAnswers_data()
{
    QTest::addColumn<bool>("atOnce");
    QTest::addColumn<int>("exitStatus");
    QTest::newRow("taken at once") << true << 0;
    QTest::newRow("no mail program, later") << false << 3;
    QTest::newRow("taken later") << false << 0;
}

void TestDesktopOpener::windowGoesOnWhileTheOpenerAnswers()
{
    QFETCH(bool, atOnce);
    QFETCH(int, exitStatus);
    const DesktopOpenerStandIn opener(exitStatus, atOnce ? 0 : DesktopOpenerStandIn::untilReleased);
    const ReleasedAtTheLatest hangBound(opener);
    Loopback network;
    QList<bool> answers;
    int endedWhenTold = -1;
    int acknowledgedWhenTold = -1;
    openMailLink(mail, [&](bool taken) {
        answers << taken;
        endedWhenTold = opener.ended();
        acknowledgedWhenTold = network.acknowledged.size();
    });
    QVERIFY(answers.isEmpty());
    network.send("Wertung 101");
    if (!atOnce) {
        // The event loop goes on while the opener is at work.
        QTRY_COMPARE(network.acknowledged, QList<QByteArray>{ "ack Wertung 101" });
        QCOMPARE(opener.ended(), 0);
        QVERIFY(answers.isEmpty());
        opener.release();
    }
    QTRY_COMPARE(answers, QList<bool>{ exitStatus == 0 });
    QCOMPARE(endedWhenTold, 1);
    QCOMPARE(opener.runs(), QList<QStringList>{ { QString::fromLatin1(mail.toEncoded()) } });
    if (!atOnce)
        QCOMPARE(acknowledgedWhenTold, 1);
    QTRY_COMPARE(network.acknowledged, QList<QByteArray>{ "ack Wertung 101" });
}

// A document goes to the same opener, which the call does not wait for: it
// returns while the opener is at work.
void TestDesktopOpener::documentNeverWaitsForTheOpener()
{
    const DesktopOpenerStandIn opener(0, DesktopOpenerStandIn::untilReleased);
    const ReleasedAtTheLatest hangBound(opener);
    const QUrl pdf = QUrl::fromLocalFile(testWorkDir() + QStringLiteral("/Ergebnisliste.pdf"));
    QVERIFY(openDesktopUrl(pdf));
    QTRY_COMPARE(opener.runs(), QList<QStringList>{ { QString::fromLatin1(pdf.toEncoded()) } });
    QCOMPARE(opener.ended(), 0);
    opener.release();
    QTRY_COMPARE(opener.ended(), 1);
}

// The office hands a mail over and quits while the opener is at work: the
// opener goes on and ends when its mail program is closed.
void TestDesktopOpener::openerOutlivesTheOffice()
{
    const DesktopOpenerStandIn opener(0, DesktopOpenerStandIn::untilReleased);
    QProcess office;
    office.setProcessChannelMode(QProcess::ForwardedChannels);
    office.start(QCoreApplication::applicationFilePath(),
                 { QLatin1String(officeFlag), QString::fromLatin1(mail.toEncoded()) });
    QVERIFY(office.waitForFinished(60000));
    QCOMPARE(office.exitStatus(), QProcess::NormalExit);
    QCOMPARE(office.exitCode(), 0);
    QTRY_COMPARE(opener.runs(), QList<QStringList>{ { QString::fromLatin1(mail.toEncoded()) } });
    QCOMPARE(opener.ended(), 0);
    opener.release();
    QTRY_COMPARE(opener.ended(), 1);
}

// The end of a program run on its own as told: its exit status, the
// shell's status of a program not found, and a failure of the program
// itself; the program gets its arguments as they are.
void TestDesktopOpener::programsEndTold_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::newRow("ends well") << "/bin/sh" << QStringList{ "-c", "exit 0" } << 0;
    QTest::newRow("ends with a failure") << "/bin/sh" << QStringList{ "-c", "exit 4" } << 4;
    QTest::newRow("a text no shell reads") << "/bin/sh"
                                           << QStringList{ "-c", "[ \"$1\" = '$(exit 9); \"x\" `y`' ]", "sh",
                                                           "$(exit 9); \"x\" `y`" }
                                           << 0;
    QTest::newRow("not found") << "/nonexistent/opener" << QStringList() << 127;
    QTest::newRow("ended by a signal") << "/bin/sh" << QStringList{ "-c", "kill -TERM $$" } << 128 + SIGTERM;
}

void TestDesktopOpener::programsEndTold()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QList<int> told;
    runDetached(program, arguments, [&told](int ended) { told << ended; });
    QVERIFY(told.isEmpty());
    QTRY_COMPARE(told, QList<int>{ status });
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (app.arguments().value(1) == QLatin1String(officeFlag))
        return runOffice(app.arguments().value(2));
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestDesktopOpener test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktopopener.moc"
