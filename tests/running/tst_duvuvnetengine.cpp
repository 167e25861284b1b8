// The office's network engine on a private loopback network with stations
// played by fake peers: its start state, taking the office address (also
// when a second office holds it), the replay of stations heard before,
// stations coming and going, text messages as pop-ups, warning boxes through
// queued connections and the prompt seam, the forwards to the transport and
// the end of the transport with the engine.
#include "core/jorvprops.h"
#include "core/reglementdb.h"
#include "enginefixture.h"
#include "eventwatch.h"
#include "fakepeer.h"
#include "frame/notification.h"
#include "lanfixture.h"
#include "model/rorezarivivezedb.h"
#include "net/statuslabel.h"
#include "running/duvuvnetengine.h"
#include "running/duvuvsettings.h"
#include "openwindows.h"
#include "testsupport.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QStyle>
#include <QtTest>
#include "testmain.h"

#include <memory>

namespace tst_duvuvnetengine {

namespace {

// makeEngine() gives this name to the engine's transport, and destructionEndsTransport() picks the
// engine's packets out of a peer's log by it, so both have to use the same constant.
const QByteArray officeHost = "OFFICE";

QString labelText(const QWidget* widget, const QString& name)
{
    // A missing label gives a null string instead of a crash. Null and empty strings compare
    // equal, so an expectation of empty text cannot tell a missing label from a blank one.
    const auto* label = widget->findChild<QLabel*>(name);
    return label ? label->text() : QString();
}

// The kind of a pop-up, told by its icon: "critical", "warning" or "information".
QString kindOf(const Notification* n)
{
    const auto* icon = n->findChild<QLabel*>(QStringLiteral("icon"));
    if (!icon)
        return QString();
    // The icon is compared pixel by pixel with the style's standard icons, so this holds only
    // while the pop-up draws its icon from the same style at 30x30. An unmatched image gives a
    // null string, which no expected kind equals.
    const QImage shown = icon->pixmap(Qt::ReturnByValue).toImage();
    const QPair<QString, QStyle::StandardPixmap> kinds[] = {
        {QStringLiteral("critical"), QStyle::SP_MessageBoxCritical},
        {QStringLiteral("warning"), QStyle::SP_MessageBoxWarning},
        {QStringLiteral("information"), QStyle::SP_MessageBoxInformation},
    };
    for (const auto& kind : kinds) {
        if (QApplication::style()->standardIcon(kind.second).pixmap(30, 30).toImage() == shown)
            return kind.first;
    }
    return QString();
}

// The caller owns the peer and has to keep the pointer for as long as the station is to be on the
// network; a discarded result is destroyed at once.
std::unique_ptr<FakePeer> peerAt(const VeltoAddress& addr, const QByteArray& host)
{
    FakePeer::Options options;
    options.address = addr;
    options.hostName = host;
    return std::make_unique<FakePeer>(options);
}

// Asks the transport's own list of stations, not the engine's signals. It is the usual condition
// to wait for before the effects of a peer on the engine are checked.
bool knows(const VeltoNetIo& io, const QByteArray& host)
{
    return stationOf(io, host) != nullptr;
}

// How many emissions of newAppPresent carried the station of host.
int presentCount(const QSignalSpy& spy, const QByteArray& host)
{
    // Counts from the creation of the spy on. A station heard as NetMon and reported again by the
    // replay therefore adds up to 2.
    int count = 0;
    for (const QList<QVariant>& args : spy) {
        if (args.at(0).value<AppLocation>().hostNameText().toUtf8() == host)
            ++count;
    }
    return count;
}

VeltoAddress ownAddress(const VeltoNetIo& io)
{
    VeltoAddress own;
    io.getOwnAddress(&own);
    return own;
}

// A station record without a peer behind it, for handing to the engine's slots directly. Apart
// from address and host name it stays as AppLocation builds it.
AppLocation station(int type, int area, int sub, const char* host)
{
    AppLocation app;
    app.addr = VeltoAddress(type, area, sub);
    app.setHostName(host);
    return app;
}

} // namespace

// Every test starts with a new engine that has not yet called startNetwork() and so is still a
// NetMon. Tests that need the running office call it themselves, which lets them place stations
// before or after that moment.
class TestDuvuvNetEngine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startState_data();
    void startState();
    void takesOfficeAddress();
    void secondOfficeRefusesAddress();
    void duplicateWarnsOnceWhileItsBoxIsOpen();
    void chiefLinks_data();
    void chiefLinks();
    void newAppPresentForEveryStation();
    void lostChiefFallsBackToIdle_data();
    void lostChiefFallsBackToIdle();
    void lostStationNotice_data();
    void lostStationNotice();
    void lostNoticeGoesOnceBack_data();
    void lostNoticeGoesOnceBack();
    void textMessageHeadings_data();
    void textMessageHeadings();
    void textMessageFromStation();
    void warningsAreQueued();
    void transportForwards();
    void destructionEndsTransport();

private:
    std::unique_ptr<DuvuvNetEngine> makeEngine();

    std::unique_ptr<PromptRecorder> prompts;
    // Owned by the test, like the rules below: made in init(), deleted in cleanup(). The engine
    // only gets the raw pointers, so both have to outlive it.
    RorezarivIvezeDB* db = nullptr;
    ReglementDB* rules = nullptr;
    std::unique_ptr<DuvuvNetEngine> engine;
};

void TestDuvuvNetEngine::init()
{
    REQUIRE_PRIVATE_NETWORK();
    // The recorder is made before the engine and released after it, so it covers the engine's
    // whole life, construction and destruction included.
    prompts = std::make_unique<PromptRecorder>();
    db = new RorezarivIvezeDB;
    // If the database cannot be opened, init() ends here with rules and engine still null.
    // cleanup() copes with that, as reset() and delete both accept null.
    QVERIFY(db->open(tempFilePath(QStringLiteral("Velto.ldb")), false));
    JorvProps::setDB(db);
    rules = new ReglementDB;
    engine = makeEngine();
}

void TestDuvuvNetEngine::cleanup()
{
    // The engine goes first because it was given db and rules as raw pointers. The properties then
    // let go of the database before it is deleted, so they never hold a dangling pointer.
    engine.reset();
    // Pop-ups are found as open windows of the whole application. One left over here would be
    // counted by the next test, and several tests expect an exact number.
    qDeleteAll(openWindows<Notification>());
    JorvProps::setDB(nullptr);
    delete rules;
    rules = nullptr;
    delete db;
    db = nullptr;
    prompts.reset();
}

std::unique_ptr<DuvuvNetEngine> TestDuvuvNetEngine::makeEngine()
{
    TransportOptions options;
    options.hostName = QString::fromUtf8(officeHost);
    return std::make_unique<DuvuvNetEngine>(db, rules, nullptr, makeSeams(options));
}

void TestDuvuvNetEngine::startState_data()
{
    // flaeche is the index from 0, while the name counts from 1. The start number is (index + 1) *
    // 100, so index 1 gives 200 and "Fläche 2".
    QTest::addColumn<int>("flaeche");
    QTest::addColumn<int>("startNr");
    QTest::addColumn<QString>("name");

    QTest::newRow("area 1") << 0 << 100 << QStringLiteral("Fläche 1");
    QTest::newRow("area 2") << 1 << 200 << QStringLiteral("Fläche 2");
    QTest::newRow("area 3") << 2 << 300 << QStringLiteral("Fläche 3");
}

void TestDuvuvNetEngine::startState()
{
    QFETCH(int, flaeche);
    QFETCH(int, startNr);
    QFETCH(QString, name);

    // Until startNetwork() the engine sits at the NetMon address, from which it hears stations
    // without holding the office's address.
    QCOMPARE(ownAddress(*engine->netIo()), VeltoAddress(AppNetMon, 0, 0));
    QVERIFY(!engine->isOffice());
    QVERIFY(!engine->isSizeGripEnabled());
    QVERIFY(engine->isVisible());
    QCOMPARE(engine->linkState(flaeche), LinkIdle);

    const FlaecheStatus* status = engine->getFlaecheStatus(flaeche);
    QVERIFY(status);
    QCOMPARE(int(status->starter.StartNr), startNr);
    QCOMPARE(QString::fromUtf8(status->starter.name), name);
    QCOMPARE(QByteArray(status->starter.diszi), QByteArray("Kunstrad- / Einradsport"));
    QCOMPARE(QByteArray(status->starter.club), QByteArray());
    QCOMPARE(status->starter.points, 0u);
    QCOMPARE(status->starter.combinedID, 0u);
    QVERIFY(status->red);
    QCOMPARE(status->clock, qint64(0));
    QVERIFY(!status->running);
    QVERIFY(!status->pause);

    // The indexes just outside 0 to 2 give a null pointer, so callers have to check the result
    // before using it.
    QVERIFY(!engine->getFlaecheStatus(-1));
    QVERIFY(!engine->getFlaecheStatus(3));
    QVERIFY(prompts->prompts.isEmpty());
}

void TestDuvuvNetEngine::takesOfficeAddress()
{
    // The spy is set up only now, so the single change counted is the one from the NetMon address
    // to the office address.
    QSignalSpy changes(engine->netIo(), &VeltoNetIo::ownAddrChanged);
    QVERIFY(engine->startNetwork());
    QCOMPARE(ownAddress(*engine->netIo()), VeltoAddress(AppDuvuv, 0, 0));
    QVERIFY(engine->isOffice());
    QCOMPARE(changes.count(), 1);
    QVERIFY(engine->currentMessage().isEmpty());

    // Boxes open from the event loop, so an empty list means something only after the loop has had
    // time to run.
    QVERIFY(boxesHadTheirChance());
    QVERIFY(prompts->prompts.isEmpty());
}

void TestDuvuvNetEngine::secondOfficeRefusesAddress()
{
    auto other = peerAt(VeltoAddress(AppDuvuv, 0, 0), "OTHER-OFFICE");
    // The engine has to know the other office before the attempt; otherwise the refusal would
    // depend on which packet arrives first.
    QTRY_VERIFY(knows(*engine->netIo(), "OTHER-OFFICE"));

    QVERIFY(!engine->startNetwork());
    QCOMPARE(engine->currentMessage(), QStringLiteral("Network connection unusable!"));
    // A refused attempt leaves the engine at the address it had, so it goes on as a NetMon and can
    // try again later.
    QCOMPARE(ownAddress(*engine->netIo()), VeltoAddress(AppNetMon, 0, 0));
    QVERIFY(!engine->isOffice());
    // The box opens from the event loop, after startNetwork returned.
    QVERIFY(prompts->prompts.isEmpty());
    QTRY_COMPARE(prompts->prompts.size(), 1);
    // The wait above ends with the first box. This gives a second one time to show up before the
    // count is checked again.
    QVERIFY(boxesHadTheirChance());
    QCOMPARE(prompts->prompts.size(), 1);

    const UserPrompt& box = prompts->prompts.first();
    QCOMPARE(box.kind, UserPrompt::Message);
    QCOMPARE(box.icon, int(QMessageBox::Warning));
    QCOMPARE(box.buttons, int(QMessageBox::Ok));
    QVERIFY(box.title.isEmpty());
    QCOMPARE(box.parent, static_cast<QWidget*>(engine.get()));
    QVERIFY(box.text.contains(QLatin1String("duplicated Application")));
    QVERIFY(box.text.contains(QLatin1String("OTHER-OFFICE")));

    // Once the box is closed, another attempt warns again.
    QVERIFY(!engine->startNetwork());
    QTRY_COMPARE(prompts->prompts.size(), 2);
    QCOMPARE(prompts->prompts.last().text, box.text);
    QVERIFY(!engine->isOffice());
}

void TestDuvuvNetEngine::duplicateWarnsOnceWhileItsBoxIsOpen()
{
    auto other = peerAt(VeltoAddress(AppDuvuv, 0, 0), "OTHER-OFFICE");
    QTRY_VERIFY(knows(*engine->netIo(), "OTHER-OFFICE"));

    // The user leaves the first box open while the office tries again.
    QStringList shown;
    bool nestedResult = true;
    // Takes the place of the recorder's handler because the test has to act while the box is open,
    // and the box counts as open for as long as the handler runs.
    const UserPromptHandler previous = setUserPromptHandler([&](const UserPrompt& prompt) {
        shown << prompt.text;
        // Only the first box tries again; if every box did, each new warning could lead to a
        // further attempt from inside its own handler.
        if (shown.size() == 1) {
            // The result is kept and checked outside, since QVERIFY leaves its function with a
            // plain return, which a lambda that returns an answer cannot do.
            nestedResult = engine->startNetwork();
            runQueued();   // a second warning would be queued now
        }
        return defaultAnswer(prompt);
    });

    QVERIFY(!engine->startNetwork());
    QTRY_VERIFY(!shown.isEmpty());
    QVERIFY(boxesHadTheirChance());
    QVERIFY(!nestedResult);
    // The nested attempt was refused like the first but added no box, so the first box stands for
    // both. The attempt below comes after that box is closed and warns again.
    QCOMPARE(shown.size(), 1);

    QVERIFY(!engine->startNetwork());
    QTRY_COMPARE(shown.size(), 2);
    setUserPromptHandler(previous);
}

void TestDuvuvNetEngine::chiefLinks_data()
{
    // chiefArea counts from 1, linked from 0. A link starts only for 1 <= chiefArea <= areaCount,
    // at index chiefArea - 1: area 3 of 3 links index 2, while area 3 of 2 and area 0 link
    // nothing.
    QTest::addColumn<int>("chiefArea");
    QTest::addColumn<int>("areaCount");
    QTest::addColumn<bool>("heardBefore");
    QTest::addColumn<int>("linked");   // the area index whose link starts; -1 none

    QTest::newRow("area 1 heard before") << 1 << 2 << true << 0;
    QTest::newRow("area 2 heard before") << 2 << 2 << true << 1;
    QTest::newRow("area 3 of 2 heard before") << 3 << 2 << true << -1;
    QTest::newRow("area 3 of 3 heard before") << 3 << 3 << true << 2;
    QTest::newRow("area 0 heard before") << 0 << 3 << true << -1;
    QTest::newRow("area 1 arrives later") << 1 << 1 << false << 0;
    QTest::newRow("area 2 of 1 arrives later") << 2 << 1 << false << -1;
}

void TestDuvuvNetEngine::chiefLinks()
{
    QFETCH(int, chiefArea);
    QFETCH(int, areaCount);
    QFETCH(bool, heardBefore);
    QFETCH(int, linked);

    // Set before startNetwork(), so the number of areas is in place when the Chief is replayed or
    // arrives.
    setAreaCount(areaCount);
    QSignalSpy present(engine.get(), &DuvuvNetEngine::newAppPresent);
    std::unique_ptr<FakePeer> chief;
    if (heardBefore) {
        chief = peerAt(VeltoAddress(AppChief, chiefArea, 0), "CHIEF");
        QTRY_VERIFY(knows(*engine->netIo(), "CHIEF"));
        // As NetMon the Chief is only reported.
        QCOMPARE(presentCount(present, "CHIEF"), 1);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(engine->linkState(i), LinkIdle);
        QVERIFY(engine->currentMessage().isEmpty());
    }

    QVERIFY(engine->startNetwork());
    if (!heardBefore) {
        chief = peerAt(VeltoAddress(AppChief, chiefArea, 0), "CHIEF");
        QTRY_VERIFY(knows(*engine->netIo(), "CHIEF"));
    }
    // A Chief heard before is reported once while the engine is a NetMon and once more by the
    // replay, hence 2. One that arrives later is reported only once.
    QCOMPARE(presentCount(present, "CHIEF"), heardBefore ? 2 : 1);
    // The message comes for every Chief, also for one whose area gets no link, so it does not
    // prove that a link exists.
    QCOMPARE(engine->currentMessage(), QStringLiteral("Chief %1 connected.").arg(chiefArea));
    // All three areas are checked whatever areaCount says, so a link started at a wrong index
    // shows up too. The lamps are named from 1, so index 0 belongs to judgeLabel1.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(engine->linkState(i), i == linked ? LinkConnected : LinkIdle);
        const auto* lamp = engine->findChild<StatusLabel*>(QStringLiteral("judgeLabel%1").arg(i + 1));
        QVERIFY(lamp);
        QCOMPARE(lamp->isBlinking(), i == linked);
    }
    QVERIFY(prompts->prompts.isEmpty());
}

void TestDuvuvNetEngine::newAppPresentForEveryStation()
{
    QSignalSpy present(engine.get(), &DuvuvNetEngine::newAppPresent);
    auto display = peerAt(VeltoAddress(AppAnzeige, 1, 0), "DISPLAY");
    auto jury = peerAt(VeltoAddress(AppJury, 2, 3), "JURY");
    QTRY_VERIFY(knows(*engine->netIo(), "DISPLAY") && knows(*engine->netIo(), "JURY"));
    // Compared without a further wait: newAppPresent has to be out by the time the transport lists
    // the station.
    QCOMPARE(presentCount(present, "DISPLAY"), 1);
    QCOMPARE(presentCount(present, "JURY"), 1);

    QVERIFY(engine->startNetwork());
    auto training = peerAt(VeltoAddress(AppRadedizorAdorev, 0, 1), "TRAINING");
    QTRY_VERIFY(knows(*engine->netIo(), "TRAINING"));
    // The replay reports the stations heard before once more.
    QCOMPARE(presentCount(present, "DISPLAY"), 2);
    QCOMPARE(presentCount(present, "JURY"), 2);
    QCOMPARE(presentCount(present, "TRAINING"), 1);
    for (const QList<QVariant>& args : present) {
        const AppLocation app = args.at(0).value<AppLocation>();
        if (app.hostNameText() == QLatin1String("JURY"))
            QCOMPARE(app.addr, VeltoAddress(AppJury, 2, 3));
    }
    // Display, judge and training station are reported but start no link; only a Chief does that.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(engine->linkState(i), LinkIdle);
}

void TestDuvuvNetEngine::lostChiefFallsBackToIdle_data()
{
    QTest::addColumn<bool>("warnings");

    QTest::newRow("warnings on") << true;
    QTest::newRow("warnings off") << false;
}

void TestDuvuvNetEngine::lostChiefFallsBackToIdle()
{
    QFETCH(bool, warnings);

    QVERIFY(engine->startNetwork());
    auto chief = peerAt(VeltoAddress(AppChief, 2, 0), "CHIEF-2");
    // Waits for the link and not just for the station to be known, because the fall back to idle
    // can only be seen from a connected state.
    QTRY_COMPARE(engine->linkState(1), LinkConnected);
    engine->enableWarnings(warnings);

    chief->sendShutdown();
    QTRY_COMPARE(engine->linkState(1), LinkIdle);
    QCOMPARE(engine->currentMessage(), QStringLiteral("Chief 2 DISconnected."));
    // The loss clears the start number of the lost Chief's area to 0, while area 1 keeps the 100
    // it had from the start.
    QCOMPARE(int(engine->getFlaecheStatus(1)->starter.StartNr), 0);
    QCOMPARE(int(engine->getFlaecheStatus(0)->starter.StartNr), 100);

    const QList<Notification*> shown = openWindows<Notification>();
    // The link, the message and the start number above change either way; the switch only decides
    // about the pop-up.
    if (!warnings) {
        QVERIFY(shown.isEmpty());
        return;
    }
    QCOMPARE(shown.size(), 1);
    // mid(8) cuts off the time "HH:mm:ss" and leaves the two spaces that follow it, which is why
    // the expected text starts with them.
    QCOMPARE(labelText(shown.first(), QStringLiteral("title")).mid(8), QStringLiteral("  Chief  Fläche2"));
    QCOMPARE(labelText(shown.first(), QStringLiteral("text")),
             QStringLiteral("Das Programm ist nicht mehr erreichbar (oder wurde beendet)"));
    QCOMPARE(kindOf(shown.first()), QStringLiteral("critical"));
}

void TestDuvuvNetEngine::lostStationNotice_data()
{
    // The heading has the station's name, "_" and the sub number if there is one, then the area
    // unless it is 0: a judge at area 1, sub 2 gives "Jury_2  Fläche1". A lost NetMon gives no
    // pop-up even with warnings on.
    QTest::addColumn<AppLocation>("lost");
    QTest::addColumn<bool>("office");
    QTest::addColumn<bool>("warnings");
    QTest::addColumn<QString>("heading");   // the heading after the time; empty: no pop-up

    const AppLocation display = station(AppAnzeige, 2, 0, "DISPLAY");
    QTest::newRow("display") << display << true << true << "Anzeige  Fläche2";
    QTest::newRow("display while NetMon") << display << false << true << "Anzeige  Fläche2";
    QTest::newRow("display, warnings off") << display << true << false << "";
    QTest::newRow("info terminal without area") << station(AppInfoTerm, 0, 0, "INFO") << true << true
                                                << "InfoTerm";
    QTest::newRow("judge") << station(AppJury, 1, 2, "JURY") << false << true << "Jury_2  Fläche1";
    QTest::newRow("NetMon") << station(AppNetMon, 0, 0, "MONITOR") << true << true << "";
}

void TestDuvuvNetEngine::lostStationNotice()
{
    QFETCH(AppLocation, lost);
    QFETCH(bool, office);
    QFETCH(bool, warnings);
    QFETCH(QString, heading);

    if (office)
        QVERIFY(engine->startNetwork());
    engine->enableWarnings(warnings);
    const QTime before = QTime::currentTime();
    // Called directly, without a peer, so the pop-up has to be open as soon as the call returns.
    engine->appLost(lost);

    const QList<Notification*> shown = openWindows<Notification>();
    if (heading.isEmpty()) {
        QVERIFY(shown.isEmpty());
        return;
    }
    QCOMPARE(shown.size(), 1);
    const QString title = labelText(shown.first(), QStringLiteral("title"));
    // Eight characters of time and two spaces come before the heading, so it starts at position
    // 10.
    QCOMPARE(title.mid(10), heading);
    const QTime stamp = QTime::fromString(title.left(8), QStringLiteral("HH:mm:ss"));
    QVERIFY(stamp.isValid());
    // The clock may move on to the next second between the reading above and the pop-up, so a
    // difference of one second is accepted.
    QVERIFY(qAbs(stamp.secsTo(before)) <= 1);
    QCOMPARE(labelText(shown.first(), QStringLiteral("text")),
             QStringLiteral("Das Programm ist nicht mehr erreichbar (oder wurde beendet)"));
    QCOMPARE(kindOf(shown.first()), QStringLiteral("critical"));
    // No close timer runs: the notice of a loss stays until it is closed or, as
    // lostNoticeGoesOnceBack() shows, the station returns.
    QVERIFY(!shown.first()->closeTimer().isActive());
    QVERIFY(prompts->prompts.isEmpty());
}

void TestDuvuvNetEngine::lostNoticeGoesOnceBack_data()
{
    QTest::addColumn<VeltoAddress>("lost");
    QTest::addColumn<VeltoAddress>("back");   // the station that starts after the loss
    QTest::addColumn<bool>("goes");

    const VeltoAddress chief2(AppChief, 2, 0);
    QTest::newRow("Chief 2 back") << chief2 << chief2 << true;
    QTest::newRow("display back") << VeltoAddress(AppAnzeige, 2, 0) << VeltoAddress(AppAnzeige, 2, 0) << true;
    QTest::newRow("Chief 1 new, Chief 2 still lost") << chief2 << VeltoAddress(AppChief, 1, 0) << false;
}

// A station of the running office stops; its notice shows. A station
// starts: the notice goes once the lost station is back (a Chief linked
// again), and stays while another one comes.
void TestDuvuvNetEngine::lostNoticeGoesOnceBack()
{
    QFETCH(VeltoAddress, lost);
    QFETCH(VeltoAddress, back);
    QFETCH(bool, goes);

    QVERIFY(engine->startNetwork());
    // Created after startNetwork(), so the counts below hold only stations that come while the
    // office is running.
    QSignalSpy present(engine.get(), &DuvuvNetEngine::newAppPresent);
    auto station = peerAt(lost, "STATION");
    QTRY_COMPARE(presentCount(present, "STATION"), 1);
    station->sendShutdown();
    QTRY_COMPARE(openWindows<Notification>().size(), 1);
    // The pointer turns null when the engine deletes the notice, so the test can tell a deleted
    // notice from one that is merely hidden.
    const QPointer<Notification> notice = openWindows<Notification>().first();
    QCOMPARE(labelText(notice, QStringLiteral("text")),
             QStringLiteral("Das Programm ist nicht mehr erreichbar (oder wurde beendet)"));
    // The old peer has to be gone before the next one starts, as in two of the rows both use the
    // same address.
    station.reset();

    // The host name differs from the lost station's, so a notice that goes was matched by address
    // and not by name.
    auto again = peerAt(back, "AGAIN");
    QTRY_COMPARE(presentCount(present, "AGAIN"), 1);
    if (back.type == AppChief)
        QTRY_COMPARE(engine->linkState(back.area - 1), LinkConnected);
    if (goes) {
        QTRY_VERIFY(notice.isNull());
        QVERIFY(openWindows<Notification>().isEmpty());
    } else {
        // Lets queued work run first; without it the notice could still be there only because its
        // closing had not been handled yet.
        QVERIFY(runQueued());
        QVERIFY(!notice.isNull() && notice->isVisible());
    }
}

void TestDuvuvNetEngine::textMessageHeadings_data()
{
    // Type 2 is a warning and 3 is critical; 0, 1 and 7 all come out as information. Only the
    // critical pop-up stays open, the others close after 30000 ms.
    QTest::addColumn<int>("type");
    QTest::addColumn<VeltoAddress>("from");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("closesAfterMs");   // 0: stays until closed

    QTest::newRow("warning from Chief 2") << 2 << VeltoAddress(AppChief, 2, 0) << "13:05:09  Chief  Fläche2"
                                          << "warning" << 30000;
    QTest::newRow("critical from judge") << 3 << VeltoAddress(AppJury, 1, 3) << "13:05:09  Jury_3  Fläche1"
                                         << "critical" << 0;
    QTest::newRow("information without area") << 1 << VeltoAddress(AppInfoTerm, 0, 0) << "13:05:09  InfoTerm"
                                              << "information" << 30000;
    QTest::newRow("type 0 is information") << 0 << VeltoAddress(AppAnzeige, 3, 0) << "13:05:09  Anzeige  Fläche3"
                                           << "information" << 30000;
    QTest::newRow("type 7 is information") << 7 << VeltoAddress(AppTimekeeper, 0, 0) << "13:05:09  Timekeeper"
                                           << "information" << 30000;
}

void TestDuvuvNetEngine::textMessageHeadings()
{
    QFETCH(int, type);
    QFETCH(VeltoAddress, from);
    QFETCH(QString, heading);
    QFETCH(QString, kind);
    QFETCH(int, closesAfterMs);

    NetTextMessage message;
    message.time = QTime(13, 5, 9);
    message.type = type;
    message.text = QStringLiteral("Startnummer <b>104</b> fehlt");
    engine->TextMessage(message, from);

    QList<Notification*> shown = openWindows<Notification>();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(labelText(shown.first(), QStringLiteral("title")), heading);
    QCOMPARE(labelText(shown.first(), QStringLiteral("text")), message.text);
    QCOMPARE(kindOf(shown.first()), kind);
    QCOMPARE(shown.first()->closeTimer().isActive(), closesAfterMs > 0);
    if (closesAfterMs > 0)
        QCOMPARE(shown.first()->closeTimer().interval(), closesAfterMs);

    // Switched off, the next message shows nothing; on again, it shows.
    engine->enableWarnings(false);
    engine->TextMessage(message, from);
    // The first pop-up is still open, so an unchanged count of 1 means that the second message
    // showed nothing.
    QCOMPARE(openWindows<Notification>().size(), 1);
    engine->enableWarnings(true);
    engine->TextMessage(message, from);
    // The count is 2 and not 3: a message that comes while warnings are off is dropped, not kept
    // for later.
    QCOMPARE(openWindows<Notification>().size(), 2);
}

void TestDuvuvNetEngine::textMessageFromStation()
{
    QVERIFY(engine->startNetwork());
    auto display = peerAt(VeltoAddress(AppAnzeige, 2, 0), "DISPLAY");
    // The display has to know the office before it sends, so that the message has a station to go
    // to.
    QTRY_VERIFY(display->knows(VeltoAddress(AppDuvuv, 0, 0)));

    // Office message 3: the frame, then hour, minute, second, type 2 (warning)
    // and the text with its NUL.
    const QByteArray payload = QByteArray("\x05\x03\x00\x00\x08\x1E\x00\x02", 8) + "Papier fehlt" + '\0';
    // The explicit length of 8 keeps the NUL bytes of the payload; as a plain C string it would
    // end after two bytes. The bytes 0x08, 0x1E, 0x00 are the 08:30:00 expected in the title.
    display->send(payload, VeltoAddress(AppDuvuv, 0, 0));

    QTRY_COMPARE(openWindows<Notification>().size(), 1);
    const Notification* shown = openWindows<Notification>().first();
    QCOMPARE(labelText(shown, QStringLiteral("title")), QStringLiteral("08:30:00  Anzeige  Fläche2"));
    QCOMPARE(labelText(shown, QStringLiteral("text")), QStringLiteral("Papier fehlt"));
    QCOMPARE(kindOf(shown), QStringLiteral("warning"));
}

void TestDuvuvNetEngine::warningsAreQueued()
{
    const QString text = QStringLiteral("Wertungsbogen <b>104</b> abgelehnt");
    // All three signals are emitted before the event loop runs again. Nothing may show yet, which
    // proves the connections are queued and the sender is not held up by a modal box.
    emit engine->warningToShow(text);
    emit engine->netIo()->Warning(QStringLiteral("Firewall"));
    emit engine->netIo()->networkAlert(true, QStringLiteral("Netzwerk gestört"));
    QVERIFY(prompts->prompts.isEmpty());
    QVERIFY(engine->currentMessage().isEmpty());

    // Three signals but two boxes: the network alert only sets the message line, checked at the
    // end. The boxes keep the order in which the signals were emitted.
    QTRY_COMPARE(prompts->prompts.size(), 2);
    QCOMPARE(prompts->prompts.at(0).text, text);
    QCOMPARE(prompts->prompts.at(1).text, QStringLiteral("Firewall"));
    for (const UserPrompt& box : prompts->prompts) {
        QCOMPARE(box.kind, UserPrompt::Message);
        QCOMPARE(box.icon, int(QMessageBox::Warning));
        QCOMPARE(box.buttons, int(QMessageBox::Ok));
        QVERIFY(box.title.isEmpty());
        QCOMPARE(box.parent, static_cast<QWidget*>(engine.get()));
    }
    QCOMPARE(engine->currentMessage(), QStringLiteral("Netzwerk gestört"));
}

void TestDuvuvNetEngine::transportForwards()
{
    engine->enableRejoin(true);
    QVERIFY(engine->netIo()->isRejoinEnabled());
    engine->enableRejoin(false);
    QVERIFY(!engine->netIo()->isRejoinEnabled());
    // The comparison is with the count so far, so only the box from slotReconnect() matters. That
    // box opens inside the call, without the queue the warnings go through.
    const int before = prompts->prompts.size();

    engine->slotReconnect();
    QCOMPARE(prompts->prompts.size(), before + 1);
    QCOMPARE(prompts->prompts.last().title, QStringLiteral("Netzwerk rücksetzen"));
    // Unlike the warning boxes, which have the engine as parent, this one has none.
    QVERIFY(!prompts->prompts.last().parent);
}

void TestDuvuvNetEngine::destructionEndsTransport()
{
    QVERIFY(engine->startNetwork());
    auto peer = peerAt(VeltoAddress(AppAnzeige, 1, 0), "DISPLAY");
    // The display has to have heard the office first, so that the two know each other when the
    // engine goes.
    QTRY_VERIFY(peer->knows(VeltoAddress(AppDuvuv, 0, 0)));
    const QPointer<VeltoNetIo> io = engine->netIo();

    engine.reset();
    // The transport is gone as soon as reset() returns, so a pointer taken from netIo() must not
    // be used beyond the engine's life.
    QVERIFY(io.isNull());
    // The peer reads the packet only when the event loop runs, hence the wait. The filter on host
    // name and packet type makes sure that it is this engine's farewell.
    QTRY_VERIFY(!FakePeer::select(peer->read, officeHost, PacketShutdown).isEmpty());
}

JORV_TEST_MAIN(TestDuvuvNetEngine)

} // namespace tst_duvuvnetengine
#include "tst_duvuvnetengine.moc"
