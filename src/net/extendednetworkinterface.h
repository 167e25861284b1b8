// Network interfaces with their decoded kind and the rules by which the
// transport uses them.
#pragma once

#include <QHostAddress>
#include <QList>
#include <QNetworkAddressEntry>
#include <QNetworkInterface>
#include <QString>

// One interface as the operating system lists it.
struct SystemInterface
{
    int index = 0;
    QString name;
    QString humanReadableName;
    QNetworkInterface::InterfaceFlags flags;
    QList<QNetworkAddressEntry> addressEntries;
    int tableType = 0;   // IANA type of its row in the interface table; 0 = no row
};

// Where the interfaces come from; replaceable so that another platform (or a
// test) can supply its own list.
class InterfaceSource
{
public:
    virtual ~InterfaceSource();
    // The interfaces of the computer, in the system's order.
    virtual QList<SystemInterface> interfaces() = 0;
};

// The interfaces Qt reports, their Qt type mapped to the interface-table type.
class QtInterfaceSource : public InterfaceSource
{
public:
    QList<SystemInterface> interfaces() override;
    // The table type of a Qt interface type; 0 (no row) when there is none.
    static int tableTypeOf(QNetworkInterface::InterfaceType type);
};

class ExtendedNetworkInterface
{
public:
    enum Kind
    {
        KindUnknown = 0,
        KindLoopback = 1,
        KindLan = 2,
        KindWlan = 3,
        KindMobile = 4,
        KindPointToPoint = 5,
        KindTunnel = 6
    };

    ExtendedNetworkInterface() = default;
    // Takes the interface and reads its row of the interface table.
    explicit ExtendedNetworkInterface(const SystemInterface& iface);
    // Takes the interface's fresh data; the interface table is read again only
    // when the index changes.
    void assign(const SystemInterface& iface);

    bool isSameIndex(const ExtendedNetworkInterface& other) const { return data.index == other.data.index; }
    int index() const { return data.index; }
    QString name() const { return data.name; }
    QString humanReadableName() const { return data.humanReadableName; }
    QNetworkInterface::InterfaceFlags flags() const { return data.flags; }
    QList<QNetworkAddressEntry> addressEntries() const { return data.addressEntries; }

    int medium() const { return mediumClass; }
    bool tunnelFlag() const { return tunnel; }
    // The kind, decoded on first use and then kept.
    int interfaceKind() const;
    QString interfaceKindName() const;
    static QString kindName(int kind);

    bool hasIPv4() const;
    // Up and running with an IPv4 address.
    bool isUp() const;
    // Up, and loopback, or a LAN, WLAN or unknown kind that can multicast.
    bool isUsable() const;
    // The first IPv4 address, or a null address.
    QHostAddress ipv4Address() const;

private:
    void readInterfaceTable();

    SystemInterface data;
    int mediumClass = 0;       // 0 none, 1 wired, 2 wireless, 3, 4, 6, 8 other media
    bool tunnel = false;       // point-to-point protocol and ATM
    mutable int ifType = 0;    // decoded kind; 0 = not yet decoded
};
