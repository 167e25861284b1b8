// The station status bar: which lamps it shows for each own station type and
// number of areas, how it colours them from the stations on the network, that
// a derived class's colours set on arrivals and losses stay, and the alert.
#include "fakepeer.h"
#include "lanfixture.h"
#include "net/statuslabel.h"
#include "net/veltostatusbar.h"
#include "testsupport.h"

#include <QTimer>
#include <QtTest>
#include "testmain.h"

#include <memory>
#include <vector>

namespace tst_veltostatusbar {

namespace {

// letter() compares lamp colours with these by ==, so each must match the bar's colour to the last
// channel; a near shade of green would come out as '?'.
const QColor green(QStringLiteral("#00E900"));
const QColor yellow(QStringLiteral("yellow"));
const QColor red(QStringLiteral("#Ff4040"));

const QByteArray ownHost = "OWN-STATION";

// The lamps in the order they were added to the bar.
QList<StatusLabel*> lamps(const VeltoStatusBar& bar)
{
    return bar.findChildren<StatusLabel*>(QString(), Qt::FindDirectChildrenOnly);
}

StatusLabel* lamp(const VeltoStatusBar& bar, const QString& name)
{
    // Gives null for an unknown name. lampColors() passes the result straight to letter(), which
    // dereferences it, so the names listed there must be object names the bar really uses.
    return bar.findChild<StatusLabel*>(name, Qt::FindDirectChildrenOnly);
}

// The captions of the lamps not hidden, in the bar's order.
QStringList shownCaptions(const VeltoStatusBar& bar)
{
    QStringList captions;
    for (StatusLabel* label : lamps(bar)) {
        // isHidden() tells the lamp's own state. isVisible() would be false for all of them in
        // visibility(), which checks the captions without ever showing the bar.
        if (!label->isHidden())
            captions << label->text();
    }
    return captions;
}

QChar letter(const StatusLabel* label)
{
    const QColor color = label->backgroundColor();
    if (color == green)
        return QLatin1Char('G');
    if (color == red)
        return QLatin1Char('R');
    // An unexpected colour becomes '?' instead of stopping the test here, so the failed comparison
    // shows which lamp is wrong beside the state of the others.
    return color == yellow ? QLatin1Char('Y') : QLatin1Char('?');
}

// One letter per lamp (G green, R red, Y yellow): judge labels 1 to 3, then
// Chief, Anzeige and Duvuv labels, then training labels 0 to 3.
QString lampColors(const VeltoStatusBar& bar)
{
    QString text;
    // With "GRR RYG YYYY" judge label 1 is green and 2 and 3 are red, the Chief label is red,
    // Anzeige yellow and Duvuv green, and the four training labels are yellow.
    const QStringList groups[] = {
        {"judgeLabel1", "judgeLabel2", "judgeLabel3"},
        {"chiefLabel", "anzeigeLabel", "duvuvLabel"},
        {"trainingLabel0", "trainingLabel1", "trainingLabel2", "trainingLabel3"},
    };
    for (const QStringList& group : groups) {
        // The text is empty only before the first group, so the space stands between groups and
        // not at the front, where it would spoil the comparison.
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        for (const QString& name : group)
            text += letter(lamp(bar, name));
    }
    return text;
}

// Address and host name must match in the same entry. Another station that holds the address under
// a different name does not count as the awaited one.
bool inTable(const VeltoNetIo& io, const VeltoAddress& addr, const QByteArray& host)
{
    for (const AppLocation& station : io.stationTable()) {
        if (station.addr == addr && station.hostNameText().toUtf8() == host)
            return true;
    }
    return false;
}

std::unique_ptr<VeltoNetIo> ownTransport()
{
    TransportOptions options;
    options.hostName = QString::fromUtf8(ownHost);
    return makeTransport(options);
}

// The number makes the host name distinct: colors() passes the size of its list plus one, so its
// peers are PEER-1, PEER-2 and so on.
std::unique_ptr<FakePeer> peerAt(const VeltoAddress& addr, int number)
{
    FakePeer::Options options;
    options.address = addr;
    options.hostName = "PEER-" + QByteArray::number(number);
    return std::make_unique<FakePeer>(options);
}

// A derived bar as the office's engine is one: it connects to the transport
// after the base and sets judge label 2 green on every arrival and loss.
class DerivedBar : public VeltoStatusBar
{
public:
    explicit DerivedBar(VeltoNetIo* io) : VeltoStatusBar(io)
    {
        // The base constructor has finished by now, and Qt calls the receivers of one signal in
        // the order of their connection. react() therefore runs after any slot the base connected
        // to the same signal.
        connect(io, &VeltoNetIo::newApp, this, &DerivedBar::react);
        connect(io, &VeltoNetIo::appLost, this, &DerivedBar::react);
    }

    // The colour judge label 1 had when this class heard of each station.
    QList<QPair<VeltoAddress, QColor>> seen;

private:
    void react(const AppLocation& app)
    {
        // The colour is read before this class changes anything, and judge label 1 is not touched
        // here at all, so the entry shows what the base had done by then.
        seen.append(qMakePair(app.addr, judgeLabel(1)->backgroundColor()));
        judgeLabel(2)->setGreen();
    }
};

} // namespace

class TestVeltoStatusBar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void construction();
    void visibility_data();
    void visibility();
    void colors_data();
    void colors();
    void lostStation();
    void derivedColorsStay();
    void alertMessages_data();
    void alertMessages();
    void alertOff();
};

void TestVeltoStatusBar::initTestCase()
{
    // QtTest runs this once before the other slots and runs none of them if it fails or skips, so
    // no test sends on an unsuitable network.
    REQUIRE_PRIVATE_NETWORK();
}

void TestVeltoStatusBar::construction()
{
    auto io = ownTransport();
    VeltoStatusBar bar(io.get());
    QCOMPARE(bar.netIo(), io.get());
    QCOMPARE(bar.maxKampfrichter(), 3);

    const QStringList names = {"judgeLabel1",    "judgeLabel2",    "judgeLabel3",    "chiefLabel",
                               "anzeigeLabel",   "duvuvLabel",     "trainingLabel0", "trainingLabel1",
                               "trainingLabel2", "trainingLabel3"};
    const QStringList captions = {"",      "",      "",      "Chief",      "Anzeige",    "Duvuv",
                                  "RadedizorAdorev", "Training 1", "Training 2", "Training 3"};
    const QList<StatusLabel*> all = lamps(bar);
    // Must hold before the loop, which uses the same index for the lamps and for both lists;
    // QCOMPARE leaves the test on a mismatch.
    QCOMPARE(all.size(), names.size());
    for (int i = 0; i < all.size(); ++i) {
        QCOMPARE(all.at(i)->objectName(), names.at(i));
        QCOMPARE(all.at(i)->text(), captions.at(i));
        QVERIFY2(all.at(i)->isHidden(), qPrintable(names.at(i)));
    }
    QVERIFY(bar.findChild<QLabel*>("messageLabel", Qt::FindDirectChildrenOnly));

    // Shown together, the lamps stand in the order they were added, right of
    // the message label.
    for (StatusLabel* label : all)
        label->show();
    bar.resize(1600, 30);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    // Starts as the right edge of the message label and then becomes the left edge of the lamp
    // just checked, so the loop asks for strictly growing left edges from lamp to lamp.
    int left = bar.findChild<QLabel*>("messageLabel")->geometry().right();
    for (StatusLabel* label : all) {
        QVERIFY2(label->geometry().left() > left, qPrintable(label->objectName()));
        left = label->geometry().left();
    }
}

void TestVeltoStatusBar::visibility_data()
{
    QTest::addColumn<int>("earlierType");   // an address taken before; -1 none
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("area");
    QTest::addColumn<int>("sub");
    QTest::addColumn<int>("maxBefore");     // setMaxKampfrichter before taking the address; -1 none
    QTest::addColumn<int>("maxAfter");      // and after it; -1 none
    QTest::addColumn<QStringList>("shown");

    const QStringList none;
    QTest::newRow("office, 2 areas") << -1 << 3 << 0 << 0 << 2 << -1 << QStringList{"Chief 1", "Chief 2"};
    QTest::newRow("office, 3 areas") << -1 << 3 << 0 << 0 << 3 << -1
                                     << QStringList{"Chief 1", "Chief 2", "Chief 3"};
    // Neither count is set, so the default of 3 that construction() checks must give three Chief
    // lamps.
    QTest::newRow("office, default count") << -1 << 3 << 0 << 0 << -1 << -1
                                           << QStringList{"Chief 1", "Chief 2", "Chief 3"};
    // The count shrinks from 3 to 1 while the address stays the same, so setMaxKampfrichter()
    // itself has to hide Chief 2 and Chief 3.
    QTest::newRow("office, count set after the address") << -1 << 3 << 0 << 0 << 3 << 1 << QStringList{"Chief 1"};
    QTest::newRow("office, no area") << -1 << 3 << 0 << 0 << 3 << 0 << none;
    QTest::newRow("chief") << -1 << 1 << 2 << 0 << 3 << -1
                           << QStringList{"Jury 1", "Jury 2", "Jury 3", "Anzeige", "Duvuv"};
    QTest::newRow("chief, 2 judges") << -1 << 1 << 2 << 0 << -1 << 2
                                     << QStringList{"Jury 1", "Jury 2", "Anzeige", "Duvuv"};
    QTest::newRow("jury") << -1 << 2 << 1 << 2 << 3 << -1 << QStringList{"Chief"};
    QTest::newRow("training station") << -1 << 7 << 0 << 0 << 3 << -1
                                      << QStringList{"RadedizorAdorev", "Training 1", "Training 2", "Training 3"};
    QTest::newRow("display") << -1 << 4 << 1 << 0 << 3 << -1 << none;
    QTest::newRow("monitor") << -1 << 0 << 0 << 0 << 3 << -1 << none;
    // Type 7 first shows the training lamps. Taking the office address must hide them again and
    // not just add the Chief lamps.
    QTest::newRow("training station, then office") << 7 << 3 << 0 << 0 << 2 << -1
                                                   << QStringList{"Chief 1", "Chief 2"};
    QTest::newRow("chief, then jury") << 1 << 2 << 1 << 1 << 3 << -1 << QStringList{"Chief"};
}

void TestVeltoStatusBar::visibility()
{
    QFETCH(int, earlierType);
    QFETCH(int, type);
    QFETCH(int, area);
    QFETCH(int, sub);
    QFETCH(int, maxBefore);
    QFETCH(int, maxAfter);
    QFETCH(QStringList, shown);

    DebugLog log;
    auto io = ownTransport();
    VeltoStatusBar bar(io.get());
    // The test is for 0 or more because 0 is a real count, used by the row "office, no area"; -1
    // alone means that the call is left out.
    if (maxBefore >= 0)
        bar.setMaxKampfrichter(maxBefore);
    if (earlierType >= 0)
        QVERIFY(io->setApp(earlierType, 1, 0));
    QVERIFY(io->setApp(type, area, sub));
    if (maxAfter >= 0)
        bar.setMaxKampfrichter(maxAfter);

    // Compares the whole list in order, so a lamp too many, a missing one or a wrong caption fails
    // alike.
    QCOMPARE(shownCaptions(bar), shown);
    if (maxAfter >= 0) {
        QCOMPARE(bar.maxKampfrichter(), maxAfter);
        QVERIFY(log.has(QStringLiteral("setMaxKampfrichter %1").arg(maxAfter)));
    }
}

void TestVeltoStatusBar::colors_data()
{
    QTest::addColumn<VeltoAddress>("own");
    QTest::addColumn<bool>("trainer");
    QTest::addColumn<QList<VeltoAddress>>("peers");
    QTest::addColumn<QString>("colors");   // see lampColors()

    const VeltoAddress office(AppDuvuv, 0, 0);
    const VeltoAddress judge1(AppJury, 1, 1);
    QTest::newRow("office, Chief of area 1")
        << office << false << QList<VeltoAddress>{{AppChief, 1, 0}} << "GRR RYG YYYY";
    QTest::newRow("office, Chief of area 0")
        << office << false << QList<VeltoAddress>{{AppChief, 0, 0}} << "RRR RYG YYYY";
    // There are three judge labels, so a Chief of area 4 has no lamp to light and all three stay
    // red. Area 0 in the row before has none either.
    QTest::newRow("office, Chief of area 4")
        << office << false << QList<VeltoAddress>{{AppChief, 4, 0}} << "RRR RYG YYYY";
    // For the office, judge label n stands for the Chief of area n: areas 2 and 3 give "RGG". The
    // judge and the display of area 1 light nothing there.
    QTest::newRow("office, Chiefs of areas 2 and 3, others of area 1")
        << office << false
        << QList<VeltoAddress>{{AppChief, 2, 0}, {AppChief, 3, 0}, {AppJury, 1, 1}, {AppAnzeige, 1, 0}}
        << "RGG RYG YYYY";
    // For a judge the labels stand for the judges of its own area. Label 1 is green for the own
    // station, label 2 for the peer, label 3 stays red.
    QTest::newRow("jury, its Chief and judge 2")
        << judge1 << false << QList<VeltoAddress>{{AppChief, 1, 0}, {AppJury, 1, 2}} << "GGR GYY YYYY";
    QTest::newRow("jury, Chief and judge of another area")
        << judge1 << false << QList<VeltoAddress>{{AppChief, 2, 0}, {AppJury, 2, 3}} << "GRR RYY YYYY";
    // In trainer mode the Chief lamp follows the trainer, and the judge labels stay red although
    // judge 2 and the own station are there. The next row shows that a Chief does not replace the
    // trainer.
    QTest::newRow("jury in trainer mode, trainer present")
        << judge1 << true << QList<VeltoAddress>{{AppAusbilder, 1, 0}, {AppChief, 1, 0}, {AppJury, 1, 2}}
        << "RRR GYY YYYY";
    QTest::newRow("jury in trainer mode, no trainer")
        << judge1 << true << QList<VeltoAddress>{{AppChief, 1, 0}} << "RRR RYY YYYY";
    QTest::newRow("chief, its display, judge 3 and the office")
        << VeltoAddress(AppChief, 2, 0) << false
        << QList<VeltoAddress>{{AppAnzeige, 2, 0}, {AppJury, 2, 3}, {AppDuvuv, 0, 0}, {AppAnzeige, 1, 0}}
        << "RRG GGG YYYY";
    // Training label n stands for station n. Label 0 is the own station and label 2 the first
    // peer; station 5 has no label, hence "GYGY".
    QTest::newRow("training station, training stations 2 and 5")
        << VeltoAddress(AppRadedizorAdorev, 0, 0) << false
        << QList<VeltoAddress>{{AppRadedizorAdorev, 0, 2}, {AppRadedizorAdorev, 0, 5}} << "RRR RYY GYGY";
}

void TestVeltoStatusBar::colors()
{
    QFETCH(VeltoAddress, own);
    QFETCH(bool, trainer);
    QFETCH(QList<VeltoAddress>, peers);
    QFETCH(QString, colors);

    DebugLog log;
    auto io = ownTransport();
    VeltoStatusBar bar(io.get());
    QVERIFY(io->setApp(own.type, own.area, own.sub));
    // Set before the peers exist, so their arrivals are coloured in the mode under test.
    io->setTrainerMode(trainer ? 1 : 0);
    QCOMPARE(io->isTrainerMode(), trainer);

    // Owns the peers until the test ends. A peer destroyed earlier could drop out of the table
    // before the colours are compared.
    std::vector<std::unique_ptr<FakePeer>> stations;
    for (const VeltoAddress& addr : peers)
        stations.push_back(peerAt(addr, int(stations.size()) + 1));
    QTRY_VERIFY(inTable(*io, own, ownHost));
    for (const auto& station : stations)
        QTRY_VERIFY(inTable(*io, station->address(), station->hostName()));

    // Compared once, without waiting: as soon as the table holds all stations the lamps must
    // already agree with it.
    QCOMPARE(lampColors(bar), colors);
}

void TestVeltoStatusBar::lostStation()
{
    DebugLog log;
    auto io = ownTransport();
    VeltoStatusBar bar(io.get());
    QVERIFY(io->setApp(AppDuvuv, 0, 0));
    auto chief = peerAt(VeltoAddress(AppChief, 2, 0), 1);
    QTRY_COMPARE(lampColors(bar), QStringLiteral("RGR RYG YYYY"));

    chief->sendShutdown();
    QTRY_COMPARE(lampColors(bar), QStringLiteral("RRR RYG YYYY"));
    QVERIFY(!inTable(*io, chief->address(), chief->hostName()));
}

void TestVeltoStatusBar::derivedColorsStay()
{
    DebugLog log;
    auto io = ownTransport();
    DerivedBar bar(io.get());
    // A receiver connected later still runs after the bar's own colouring.
    connect(io.get(), &VeltoNetIo::newApp, &bar, [&bar] { lamp(bar, "judgeLabel3")->setGreen(); });
    QVERIFY(io->setApp(AppDuvuv, 0, 0));

    auto chief = peerAt(VeltoAddress(AppChief, 1, 0), 1);
    QTRY_VERIFY(inTable(*io, chief->address(), chief->hostName()));
    // The own station's arrival is awaited too, so that the colours are compared after both
    // arrivals and not between them.
    QTRY_VERIFY(inTable(*io, VeltoAddress(AppDuvuv, 0, 0), ownHost));
    // The three green judge labels have three sources: the bar lights label 1 for the Chief of
    // area 1, react() label 2 and the lambda label 3.
    QCOMPARE(lampColors(bar), QStringLiteral("GGG RYG YYYY"));
    // When the derived class heard of the Chief, the bar had already lit its lamp.
    bool heardChief = false;
    // The own station is recorded as well, and either arrival may come first, so the Chief's entry
    // is searched by its address.
    for (const auto& seen : bar.seen) {
        if (seen.first == chief->address()) {
            heardChief = true;
            QCOMPARE(seen.second, green);
        }
    }
    QVERIFY(heardChief);

    chief->sendShutdown();
    // Label 1 turning red shows that the bar has handled the loss; only then do the checks below
    // compare what is left of the other colours.
    QTRY_COMPARE(letter(lamp(bar, "judgeLabel1")), QLatin1Char('R'));
    // A loss: the bar reddens every judge label, the derived class relights
    // label 2, the later receiver of arrivals does nothing.
    QCOMPARE(lampColors(bar), QStringLiteral("RGR RYG YYYY"));
    QCOMPARE(bar.seen.last().first, chief->address());
    QCOMPARE(bar.seen.last().second, red);
}

void TestVeltoStatusBar::alertMessages_data()
{
    QTest::addColumn<bool>("alert");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("timeoutMs");
    QTest::newRow("alert") << true << "Netzwerk unterbrochen" << 60000;
    QTest::newRow("no alert") << false << "Netzwerk wieder da" << 10000;
}

void TestVeltoStatusBar::alertMessages()
{
    QFETCH(bool, alert);
    QFETCH(QString, text);
    QFETCH(int, timeoutMs);

    auto io = ownTransport();
    VeltoStatusBar bar(io.get());
    bar.show();
    bar.showAlert(alert, text);

    QCOMPARE(bar.currentMessage(), text);
    QCOMPARE(bar.autoFillBackground(), alert);
    // Both sides are bool: with an alert the background must be red, without one it must not be.
    QCOMPARE(bar.palette().color(bar.backgroundRole()) == QColor(Qt::red), alert);
    // The bar's own timer ends the message.
    const QList<QTimer*> timers = bar.findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
    // Exactly one timer makes first() below certain to be the one that ends the message.
    QCOMPARE(timers.size(), 1);
    QVERIFY(timers.first()->isActive());
    QCOMPARE(timers.first()->interval(), timeoutMs);
}

void TestVeltoStatusBar::alertOff()
{
    auto io = ownTransport();
    VeltoStatusBar bar(io.get());
    bar.show();
    // Taken before the alert as the colour to return to. It must not be red itself, or the check
    // after the alert would prove nothing.
    const QColor normal = bar.palette().color(bar.backgroundRole());
    QVERIFY(normal != QColor(Qt::red));

    bar.showAlert(true, QString());
    // Qt draws with the group that fits the window's state, so an alert set for the active group
    // alone would lose its colour when the window is inactive.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QBrush brush = bar.palette().brush(group, bar.backgroundRole());
        QCOMPARE(brush.color(), QColor(Qt::red));
        QCOMPARE(brush.style(), Qt::SolidPattern);
    }
    QVERIFY(bar.autoFillBackground());
    QVERIFY(bar.currentMessage().isEmpty());

    bar.showAlert(false, QString());
    QVERIFY(!bar.autoFillBackground());
    // Qt clears this attribute when a default palette is set. The bar then follows its parent's
    // palette again instead of keeping a copy of the old colour.
    QVERIFY(!bar.testAttribute(Qt::WA_SetPalette));
    QCOMPARE(bar.palette().color(bar.backgroundRole()), normal);
    QVERIFY(bar.currentMessage().isEmpty());
}

JORV_TEST_MAIN(TestVeltoStatusBar)

} // namespace tst_veltostatusbar
#include "tst_veltostatusbar.moc"
