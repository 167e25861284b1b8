// Network interfaces: kinds and usability from the interface table and the
// flags, and the rescans of the interface manager over a scripted list.
#include "net/extendednetworkinterface.h"
#include "net/ifmanager.h"
#include "testsupport.h"

#include <QtTest>
#include "testmain.h"

// Qt Test stores column values in QVariant, which needs the type declared as a metatype. The macro
// has to stand at global scope, outside the test's namespace.
Q_DECLARE_METATYPE(SystemInterface)
Q_DECLARE_METATYPE(QList<SystemInterface>)

namespace tst_ifmanager {

namespace {

using Flags = QNetworkInterface::InterfaceFlags;

const Flags upRunning = QNetworkInterface::IsUp | QNetworkInterface::IsRunning;
// Multicast matters here: the table below expects a wired interface without it to be up but not
// usable.
const Flags lanFlags = upRunning | QNetworkInterface::CanBroadcast | QNetworkInterface::CanMulticast;
const Flags loFlags = upRunning | QNetworkInterface::IsLoopBack;

// Builds one system entry as a scan would list it. Only the IP of each address entry is set, with
// no netmask or broadcast address, and the order of addresses is kept because the first IPv4
// address counts.
SystemInterface iface(int index, const QString& name, Flags flags, const QStringList& addresses, int tableType)
{
    SystemInterface entry;
    entry.index = index;
    entry.name = name;
    entry.humanReadableName = name;
    entry.flags = flags;
    entry.tableType = tableType;
    for (const QString& address : addresses) {
        QNetworkAddressEntry addressEntry;
        addressEntry.setIp(QHostAddress(address));
        entry.addressEntries.append(addressEntry);
    }
    return entry;
}

// The flags hold no multicast, yet the tests expect this interface to be usable; loopback is the
// exception to the multicast rule.
SystemInterface loopback()
{
    return iface(1, QStringLiteral("lo"), loFlags, {QStringLiteral("127.0.0.1")}, 24);
}

// Index and name are fixed, so two calls with different arguments describe the same interface in
// two states. An empty ip gives an entry with no address at all, not one with a null address.
SystemInterface wired(const QString& ip = QStringLiteral("10.0.0.2"), Flags flags = lanFlags)
{
    return iface(2, QStringLiteral("eth0"), flags, ip.isEmpty() ? QStringList() : QStringList{ip}, 6);
}

// The list a test hands to the manager; the manager owns it, the test steers it.
class ScriptedSource : public InterfaceSource
{
public:
    // The list is read anew on each call, so changing listed between two rescans is enough to play
    // a change of the system.
    QList<SystemInterface> interfaces() override { return listed; }
    QList<SystemInterface> listed;
};

// Records the manager's reports as "new eth0", "up eth0", "down eth0", "rescaned".
class Reports
{
public:
    // The lambdas capture this and are connected without a context object, so the manager must not
    // emit once the Reports object is gone. It must also exist before the first rescan, or the
    // early reports are missed.
    explicit Reports(IfManager& manager)
    {
        QObject::connect(&manager, &IfManager::newIface, [this](const ExtendedNetworkInterface* i) {
            events << QStringLiteral("new ") + i->name();
            pointers << i;
        });
        QObject::connect(&manager, &IfManager::ifUp, [this](const ExtendedNetworkInterface* i) {
            events << QStringLiteral("up ") + i->name();
            pointers << i;
        });
        QObject::connect(&manager, &IfManager::ifDown, [this](const ExtendedNetworkInterface* i) {
            events << QStringLiteral("down ") + i->name();
            pointers << i;
        });
        // This report adds an event but no pointer, so the same index in events and pointers need
        // not mean the same report.
        QObject::connect(&manager, &IfManager::rescaned, [this] { events << QStringLiteral("rescaned"); });
    }
    QStringList events;
    QList<const ExtendedNetworkInterface*> pointers;
};

} // namespace

// Holds the tests as private slots, which Qt Test finds through the meta-object. A slot named with
// the suffix _data fills the table for the slot of the same name, which then runs once per row.
class TestIfManager : public QObject
{
    Q_OBJECT

private slots:
    void interfaceTable_data();
    void interfaceTable();
    void firstIPv4Address();
    void assignKeepsKindOfSameIndex();
    void qtTypesMapToTableTypes_data();
    void qtTypesMapToTableTypes();
    void systemLoopbackDecodesAsLoopback();
    void scanTimer();
    void rescan_data();
    void rescan();
    void rescanDebugLines();
    void entriesKeepTheirAddresses();
};

// Each row gives one system entry and what the manager must make of it. Neighbouring rows mostly
// differ in a single input, the table type, a flag or the address, so that a failing row points to
// the rule that broke.
void TestIfManager::interfaceTable_data()
{
    // The values of each row must follow in the order and with the exact types of these columns;
    // the names are the ones interfaceTable() fetches.
    QTest::addColumn<SystemInterface>("system");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("medium");
    QTest::addColumn<bool>("tunnelFlag");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("usable");

    const QStringList v4{QStringLiteral("192.168.1.5")};
    const QStringList v6only{QStringLiteral("fe80::1")};
    // Multicast is included on purpose: the rows with these flags are expected to be unusable, and
    // a missing multicast flag must not be the reason.
    const Flags ppp = upRunning | QNetworkInterface::IsPointToPoint | QNetworkInterface::CanMulticast;

    // Usable without multicast, with the table type present here and missing in the next row,
    // where the loopback flag alone must decide the kind.
    QTest::newRow("loopback") << loopback() << "Loopback" << 0 << false << true << true;
    QTest::newRow("loopback without table row")
        << iface(1, "lo", loFlags, {"127.0.0.1"}, 0) << "Loopback" << 0 << false << true << true;
    QTest::newRow("wired") << iface(2, "eth0", lanFlags, v4, 6) << "LAN" << 1 << false << true << true;
    // The flags are those of the working wired row; the missing IPv4 address alone makes the
    // interface count as down.
    QTest::newRow("wired without IPv4") << iface(2, "eth0", lanFlags, v6only, 6) << "LAN" << 1 << false << false
                                        << false;
    // Up and usable part ways here: the address and the running flag suffice for up, but usable
    // also needs multicast.
    QTest::newRow("wired without multicast")
        << iface(2, "eth0", upRunning | QNetworkInterface::CanBroadcast, v4, 6) << "LAN" << 1 << false << true
        << false;
    // The address is still there, but without the running flag the interface is neither up nor
    // usable.
    QTest::newRow("wired, cable out") << iface(2, "eth0", QNetworkInterface::IsUp | QNetworkInterface::CanMulticast,
                                               v4, 6)
                                      << "LAN" << 1 << false << false << false;
    QTest::newRow("token ring") << iface(3, "tr0", lanFlags, v4, 9) << "LAN" << 1 << false << true << true;
    QTest::newRow("FDDI") << iface(3, "fddi0", lanFlags, v4, 15) << "LAN" << 1 << false << true << true;
    QTest::newRow("WLAN") << iface(4, "wlan0", lanFlags, v4, 71) << "WLAN" << 2 << false << true << true;
    // Types 23 and 37 are expected as "Tunnel" with medium 3 and the tunnel flag set. Type 131
    // below has the same kind name but medium 0 and no flag, so the name alone does not tell them
    // apart.
    QTest::newRow("PPP dial-up") << iface(5, "ppp0", ppp, v4, 23) << "Tunnel" << 3 << true << true << false;
    QTest::newRow("ATM") << iface(5, "atm0", lanFlags, v4, 37) << "Tunnel" << 3 << true << true << false;
    // With type 0 there is no table row to go by, and the point-to-point flag supplies the kind.
    QTest::newRow("point-to-point without table row")
        << iface(5, "ptp0", ppp, v4, 0) << "point-to-point" << 0 << false << true << false;
    QTest::newRow("tunnel") << iface(6, "tun0", lanFlags, v4, 131) << "Tunnel" << 0 << false << true << false;
    QTest::newRow("mobile broadband") << iface(7, "wwan0", lanFlags, v4, 243) << "Mobile" << 3 << false << true
                                      << false;
    QTest::newRow("mobile broadband 2") << iface(7, "wwan1", lanFlags, v4, 244) << "Mobile" << 4 << false << true
                                        << false;
    QTest::newRow("WiMAX") << iface(7, "wman0", lanFlags, v4, 237) << "Mobile" << 8 << false << true << false;
    QTest::newRow("other table type") << iface(8, "x0", lanFlags, v4, 53) << "Mobile" << 6 << false << true
                                      << false;
    // An unknown kind is not ruled out by itself: this row and the next differ in usability, and
    // this one has the multicast flag.
    QTest::newRow("no table row, multicast") << iface(9, "y0", lanFlags, v4, 0) << "UNKNOWN" << 0 << false << true
                                             << true;
    QTest::newRow("no table row, no multicast")
        << iface(9, "y0", upRunning, v4, 0) << "UNKNOWN" << 0 << false << true << false;
}

void TestIfManager::interfaceTable()
{
    QFETCH(SystemInterface, system);
    QFETCH(QString, kind);
    QFETCH(int, medium);
    QFETCH(bool, tunnelFlag);
    QFETCH(bool, up);
    QFETCH(bool, usable);

    DebugLog log;
    // The list is filled before the move, because afterwards the manager owns the source and the
    // local pointer is empty.
    auto owned = std::make_unique<ScriptedSource>();
    owned->listed = {system};
    IfManager manager(std::move(owned));
    Reports reports(manager);
    manager.rescan();
    // QCOMPARE leaves the function on a mismatch, so front() is not reached with an empty list.
    QCOMPARE(int(manager.interfaces().size()), 1);
    const ExtendedNetworkInterface& entry = manager.interfaces().front();
    // An "up" report is expected exactly when the entry is up after its first scan; a new
    // interface that is down gets none.
    QCOMPARE(reports.events.contains(QStringLiteral("up ") + system.name), up);
    QCOMPARE(entry.interfaceKindName(), kind);
    QCOMPARE(entry.medium(), medium);
    QCOMPARE(entry.tunnelFlag(), tunnelFlag);
    QCOMPARE(entry.isUp(), up);
    QCOMPARE(entry.isUsable(), usable);
    QCOMPARE(entry.hasIPv4(), !entry.ipv4Address().isNull());
    QCOMPARE(entry.index(), system.index);
    QCOMPARE(entry.name(), system.name);
}

void TestIfManager::firstIPv4Address()
{
    // The IPv6 address comes first and must be skipped; of the two IPv4 addresses the earlier one
    // is taken.
    const ExtendedNetworkInterface entry(
        iface(2, "eth0", lanFlags, {"fe80::1", "10.1.2.3", "10.9.9.9"}, 6));
    QVERIFY(entry.hasIPv4());
    QCOMPARE(entry.ipv4Address(), QHostAddress(QStringLiteral("10.1.2.3")));

    // An entry built without system data must answer with neutral values, not with leftovers.
    const ExtendedNetworkInterface none;
    QVERIFY(!none.hasIPv4());
    QVERIFY(none.ipv4Address().isNull());
    QVERIFY(!none.isUp());
    QCOMPARE(none.medium(), 0);
    QCOMPARE(none.interfaceKind(), int(ExtendedNetworkInterface::KindUnknown));
}

void TestIfManager::assignKeepsKindOfSameIndex()
{
    ExtendedNetworkInterface entry(iface(2, "eth0", lanFlags, {"10.0.0.2"}, 6));
    QCOMPARE(entry.interfaceKindName(), QStringLiteral("LAN"));

    // Same index: the fresh data is taken, the table is not read again.
    entry.assign(iface(2, "eth0", upRunning, {"10.0.0.3"}, 71));
    // Type 71 would read as WLAN, so the unchanged LAN shows that the kind was kept while the
    // address below is new.
    QCOMPARE(entry.interfaceKindName(), QStringLiteral("LAN"));
    QCOMPARE(entry.ipv4Address(), QHostAddress(QStringLiteral("10.0.0.3")));
    QVERIFY(!entry.isUsable());   // the fresh flags lack multicast

    // Another index: the table is read again.
    entry.assign(iface(4, "wlan0", lanFlags, {"10.0.0.4"}, 71));
    // The index went from 2 to 4, and that alone makes type 71 count this time.
    QCOMPARE(entry.interfaceKindName(), QStringLiteral("WLAN"));
    QVERIFY(entry.isUsable());
}

// Pins the translation from Qt's interface types to the numbers the interface table is keyed by.
// The last three rows expect 0, the value that interfaceTable_data() uses for entries without a
// table row.
void TestIfManager::qtTypesMapToTableTypes_data()
{
    QTest::addColumn<int>("qtType");
    QTest::addColumn<int>("tableType");

    QTest::newRow("Loopback") << int(QNetworkInterface::Loopback) << 24;
    QTest::newRow("Ethernet") << int(QNetworkInterface::Ethernet) << 6;
    QTest::newRow("Fddi") << int(QNetworkInterface::Fddi) << 15;
    QTest::newRow("Wifi") << int(QNetworkInterface::Wifi) << 71;
    QTest::newRow("Ppp") << int(QNetworkInterface::Ppp) << 23;
    QTest::newRow("Ieee80216") << int(QNetworkInterface::Ieee80216) << 237;
    QTest::newRow("Virtual") << int(QNetworkInterface::Virtual) << 131;
    QTest::newRow("Unknown") << int(QNetworkInterface::Unknown) << 0;
    QTest::newRow("Slip") << int(QNetworkInterface::Slip) << 0;
    QTest::newRow("Ieee1394") << int(QNetworkInterface::Ieee1394) << 0;
}

void TestIfManager::qtTypesMapToTableTypes()
{
    QFETCH(int, qtType);
    QFETCH(int, tableType);
    // The row holds the enum as int, so it is cast back for the call.
    QCOMPARE(QtInterfaceSource::tableTypeOf(QNetworkInterface::InterfaceType(qtType)), tableType);
}

// Runs the real source on the machine's own interfaces, so it can check only what holds on any
// host. Where no loopback interface is listed, the loop compares nothing and the test passes.
void TestIfManager::systemLoopbackDecodesAsLoopback()
{
    DebugLog log;
    QtInterfaceSource source;
    const QList<SystemInterface> listed = source.interfaces();
    for (const SystemInterface& system : listed) {
        if (!(system.flags & QNetworkInterface::IsLoopBack))
            continue;
        const ExtendedNetworkInterface entry(system);
        QCOMPARE(entry.interfaceKindName(), QStringLiteral("Loopback"));
        // Comparing with isUp() instead of true keeps the test valid on a machine whose loopback
        // is down.
        QCOMPARE(entry.isUsable(), entry.isUp());
    }
}

void TestIfManager::scanTimer()
{
    // No rescan is called here, so the empty list checked at the end proves that the constructor
    // does not scan.
    IfManager manager(std::make_unique<ScriptedSource>());
    QVERIFY(manager.scanTimer().isActive());
    // The interval is in milliseconds, so a repeating scan every five seconds.
    QCOMPARE(manager.scanTimer().interval(), 5000);
    QVERIFY(!manager.scanTimer().isSingleShot());
    QVERIFY(manager.interfaces().empty());   // the first scan is the owner's
}

// Each row holds two scans and the exact reports expected from each, "rescaned" closing both. The
// second list of reports starts from empty, so it shows only what changed between the scans.
void TestIfManager::rescan_data()
{
    QTest::addColumn<QList<SystemInterface>>("first");
    QTest::addColumn<QList<SystemInterface>>("second");
    QTest::addColumn<QStringList>("firstEvents");
    QTest::addColumn<QStringList>("secondEvents");

    // Two ways of being down: this entry keeps its address but is not running, the next is running
    // but has no address.
    const SystemInterface noCable = wired(QStringLiteral("10.0.0.2"), QNetworkInterface::IsUp | QNetworkInterface::CanMulticast);
    const SystemInterface noAddress = wired(QString());
    // All "new" reports of a scan come before its first "up", so a listener knows every new
    // interface before one of them comes up. The same list again causes no report but the closing
    // one.
    QTest::newRow("new interfaces that are up")
        << QList<SystemInterface>{loopback(), wired()} << QList<SystemInterface>{loopback(), wired()}
        << QStringList{"new lo", "new eth0", "up lo", "up eth0", "rescaned"} << QStringList{"rescaned"};
    QTest::newRow("new interface that is down")
        << QList<SystemInterface>{noCable} << QList<SystemInterface>{noCable}
        << QStringList{"new eth0", "rescaned"} << QStringList{"rescaned"};
    // A changed address is reported as a second "up" with no "down" before it.
    QTest::newRow("IPv4 changes while up")
        << QList<SystemInterface>{loopback(), wired()}
        << QList<SystemInterface>{loopback(), wired(QStringLiteral("10.0.0.3"))}
        << QStringList{"new lo", "new eth0", "up lo", "up eth0", "rescaned"} << QStringList{"up eth0", "rescaned"};
    QTest::newRow("goes down") << QList<SystemInterface>{wired()} << QList<SystemInterface>{noCable}
                               << QStringList{"new eth0", "up eth0", "rescaned"}
                               << QStringList{"down eth0", "rescaned"};
    QTest::newRow("loses its address") << QList<SystemInterface>{wired()} << QList<SystemInterface>{noAddress}
                                       << QStringList{"new eth0", "up eth0", "rescaned"}
                                       << QStringList{"down eth0", "rescaned"};
    QTest::newRow("comes up") << QList<SystemInterface>{noCable} << QList<SystemInterface>{wired()}
                              << QStringList{"new eth0", "rescaned"} << QStringList{"up eth0", "rescaned"};
    // An interface missing from the second list gets no "down" report; the test body also expects
    // its entry to stay.
    QTest::newRow("vanishes") << QList<SystemInterface>{loopback(), wired()} << QList<SystemInterface>{loopback()}
                              << QStringList{"new lo", "new eth0", "up lo", "up eth0", "rescaned"}
                              << QStringList{"rescaned"};
    // The second scan lists eth0 before lo, which must neither report lo again nor change the
    // order of the entries already kept.
    QTest::newRow("added later, in the system's order")
        << QList<SystemInterface>{loopback()} << QList<SystemInterface>{wired(), loopback()}
        << QStringList{"new lo", "up lo", "rescaned"} << QStringList{"new eth0", "up eth0", "rescaned"};
}

void TestIfManager::rescan()
{
    QFETCH(QList<SystemInterface>, first);
    QFETCH(QList<SystemInterface>, second);
    QFETCH(QStringList, firstEvents);
    QFETCH(QStringList, secondEvents);

    DebugLog log;
    auto owned = std::make_unique<ScriptedSource>();
    // The raw pointer is taken before the move and stays valid as long as the manager, the new
    // owner, keeps the source.
    ScriptedSource* source = owned.get();
    IfManager manager(std::move(owned));
    Reports reports(manager);

    source->listed = first;
    manager.rescan();
    // Comparing the whole list catches surplus reports and a wrong order, not just missing ones.
    QCOMPARE(reports.events, firstEvents);

    // Only the events are cleared; the pointers of the first scan stay, so the loop at the end
    // covers both scans.
    reports.events.clear();
    source->listed = second;
    manager.rescan();
    QCOMPARE(reports.events, secondEvents);

    // Every interface ever seen stays, in the order first seen; the reports
    // point to the manager's own entries.
    QStringList names;
    for (const ExtendedNetworkInterface& entry : manager.interfaces())
        names << entry.name();
    // Rebuilds the expected order from the input by taking each name at its first appearance: {lo}
    // and then {eth0, lo} gives lo, eth0.
    QStringList seen;
    for (const QList<SystemInterface>& scan : {first, second})
        for (const SystemInterface& system : scan)
            if (!seen.contains(system.name))
                seen << system.name;
    QCOMPARE(names, seen);
    // The addresses are compared, not the contents, since a report pointing to an equal copy would
    // otherwise pass. qAsConst keeps the loop from detaching the list.
    for (const ExtendedNetworkInterface* reported : qAsConst(reports.pointers)) {
        bool own = false;
        for (const ExtendedNetworkInterface& entry : manager.interfaces())
            own = own || reported == &entry;
        QVERIFY(own);
    }
}

// Steps one interface through appearing, changing its address and losing it, and checks the debug
// text after each scan. The counts add up over all three scans because the log is not cleared
// between them.
void TestIfManager::rescanDebugLines()
{
    auto owned = std::make_unique<ScriptedSource>();
    ScriptedSource* source = owned.get();
    IfManager manager(std::move(owned));
    DebugLog log;

    source->listed = {wired()};
    manager.rescan();
    // The number behind the name is the index, which wired() sets to 2.
    QVERIFY(log.has(QStringLiteral("append new interface eth0 2")));
    QVERIFY(log.has(QStringLiteral("interface state changed eth0 true")));

    source->listed = {wired(QStringLiteral("10.0.0.9"))};
    manager.rescan();
    QCOMPARE(log.count(QStringLiteral("IfManager:: rescan:  IPv4 changed during rescan!!")), 1);
    // The first "true" line came from the first scan, the second from the address change, although
    // the interface was up all the time.
    QCOMPARE(log.count(QStringLiteral("interface state changed eth0 true")), 2);

    source->listed = {wired(QString())};
    manager.rescan();
    QVERIFY(log.has(QStringLiteral("interface state changed eth0 false")));
    // Losing the address counts as going down, not as a changed address, so the count stays at
    // one.
    QCOMPARE(log.count(QStringLiteral("IfManager:: rescan:  IPv4 changed during rescan!!")), 1);
}

// Receivers of the reports may keep the pointers, so growing the manager's list must not move its
// entries. A container that reallocates, as std::vector does, would fail here.
void TestIfManager::entriesKeepTheirAddresses()
{
    DebugLog log;
    auto owned = std::make_unique<ScriptedSource>();
    ScriptedSource* source = owned.get();
    IfManager manager(std::move(owned));
    Reports reports(manager);

    source->listed = {loopback()};
    manager.rescan();
    // Taken while the list holds a single entry, to be compared after 300 more have been added.
    const ExtendedNetworkInterface* first = &manager.interfaces().front();

    for (int i = 0; i < 300; ++i) {
        source->listed.append(iface(100 + i, QStringLiteral("veth%1").arg(i), lanFlags,
                                    {QStringLiteral("10.1.%1.%2").arg(i / 200).arg(i % 200 + 1)}, 6));
        manager.rescan();
    }
    // The loopback entry plus the 300 added ones.
    QCOMPARE(int(manager.interfaces().size()), 301);
    QCOMPARE(&manager.interfaces().front(), first);
    QCOMPARE(first->name(), QStringLiteral("lo"));
    // Every pointer handed out by a report still points to its entry.
    QCOMPARE(reports.pointers.at(0), first);
    // The last report carrying a pointer is the "up" of the interface added last, so it must point
    // to the final entry.
    QCOMPARE(reports.pointers.last(), &manager.interfaces().back());
    // Positions 0 and 1 hold "new lo" and "up lo", so position 2 is the "new" report of the first
    // interface added. Reading its name after 299 further additions shows that the old pointer
    // still leads to the right entry.
    QCOMPARE(reports.pointers.at(2)->name(), QStringLiteral("veth0"));
}

JORV_TEST_GUILESS_MAIN(TestIfManager)

} // namespace tst_ifmanager
#include "tst_ifmanager.moc"
