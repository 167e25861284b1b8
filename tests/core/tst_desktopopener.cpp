// The desktop's opener with a stand-in on the search path that answers as
// slowly as the real one does while it starts a mail program: the event loop
// goes on meanwhile (a timer ticks, a datagram is received and answered),
// the answer is told when the opener has ended and not before, a document
// handed over never waits for the opener either, and an opener still at
// work when the program quits runs on to its end.
#include "core/detachedrun.h"
#include "core/usermessages.h"
#include "eventloophold.h"
#include "testsupport.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QUdpSocket>
#include <QUrl>
#include <QtTest>

#include <csignal>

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

// The longest the event loop may be held: a quarter of the shortest time
// the stand-in opener takes to answer (2 s), so that a loop that waited for
// the opener (held for its whole answer time) is told from a loop held by a
// loaded machine's page faults, disk waits and a sanitizer's pauses (a
// tenth of a second and more under the sanitizers beside eight busy
// processes on two cores).
constexpr qint64 heldAtMostMs = 500;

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

// The answer of the opener after 0, 2 and 8 s: told once, when the opener
// has ended; meanwhile a timer ticks, nothing holds the event loop from its
// events for a quarter of the opener's shortest answer time (the call
// included), and a datagram that arrives is acknowledged before the answer.
void TestDesktopOpener::windowGoesOnWhileTheOpenerAnswers_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("exitStatus");
    QTest::newRow("taken at once") << 0 << 0;
    QTest::newRow("no mail program, after 2 s") << 2 << 3;
    QTest::newRow("taken after 8 s") << 8 << 0;
}

void TestDesktopOpener::windowGoesOnWhileTheOpenerAnswers()
{
    SKIP_WITHOUT_PROCESSOR_WAIT();
    QFETCH(int, seconds);
    QFETCH(int, exitStatus);
    const DesktopOpenerStandIn opener(exitStatus, seconds);
    Loopback network;
    EventLoopHold hold;
    QEventLoop loop;
    QList<bool> answers;
    int endedWhenTold = -1;
    int acknowledgedWhenTold = -1;
    openMailLink(mail, [&](bool taken) {
        answers << taken;
        endedWhenTold = opener.ended();
        acknowledgedWhenTold = network.acknowledged.size();
        loop.quit();
    });
    QVERIFY(answers.isEmpty());
    network.send("Wertung 101");
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);  // never hang
    loop.exec();
    const qint64 longest = hold.longestMs();
    QVERIFY2(longest < heldAtMostMs, qPrintable(QStringLiteral("the event loop was held for %1 ms").arg(longest)));

    QCOMPARE(answers, QList<bool>{ exitStatus == 0 });
    QCOMPARE(endedWhenTold, 1);
    QCOMPARE(opener.runs(), QList<QStringList>{ { QString::fromLatin1(mail.toEncoded()) } });
    if (seconds > 0)
        QCOMPARE(acknowledgedWhenTold, 1);
    QTRY_COMPARE(network.acknowledged, QList<QByteArray>{ "ack Wertung 101" });
}

// A document goes to the same opener, which the call does not wait for.
void TestDesktopOpener::documentNeverWaitsForTheOpener()
{
    SKIP_WITHOUT_PROCESSOR_WAIT();
    const DesktopOpenerStandIn opener(0, DesktopOpenerStandIn::untilReleased);
    const QUrl pdf = QUrl::fromLocalFile(testWorkDir() + QStringLiteral("/Ergebnisliste.pdf"));
    EventLoopHold hold;
    QVERIFY(openDesktopUrl(pdf));
    const qint64 held = hold.longestMs();
    QVERIFY2(held < heldAtMostMs, qPrintable(QStringLiteral("the call held the event loop for %1 ms").arg(held)));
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
