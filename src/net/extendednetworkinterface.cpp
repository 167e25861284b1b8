/*
 * Turns the system's interface list into entries that can be asked for their kind and usability.
 * Qt's types are mapped to interface-table numbers, readInterfaceTable() sorts these into a medium
 * class, a tunnel flag or a final kind, and interfaceKind() settles what is left with the help of
 * the flags. The decoded kind is cached until the table is read again, while up state and
 * addresses are worked out from the stored data on each call.
 */
#include "extendednetworkinterface.h"

InterfaceSource::~InterfaceSource() = default;

QList<SystemInterface> QtInterfaceSource::interfaces()
{
    QList<SystemInterface> list;
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : all) {
        SystemInterface entry;
        entry.index = iface.index();
        entry.name = iface.name();
        entry.humanReadableName = iface.humanReadableName();
        entry.flags = iface.flags();
        entry.addressEntries = iface.addressEntries();
        entry.tableType = tableTypeOf(iface.type());
        list.append(entry);
    }
    return list;
}

int QtInterfaceSource::tableTypeOf(QNetworkInterface::InterfaceType type)
{
    // These numbers are the ones readInterfaceTable() switches on. A type without a case gives 0,
    // which leaves the kind to the interface flags.
    switch (type) {
    case QNetworkInterface::Loopback: return 24;
    case QNetworkInterface::Ethernet: return 6;
    case QNetworkInterface::Fddi: return 15;
    case QNetworkInterface::Wifi: return 71;
    case QNetworkInterface::Ppp: return 23;
    case QNetworkInterface::Ieee80216: return 237;
    case QNetworkInterface::Virtual: return 131;
    default: return 0;
    }
}

ExtendedNetworkInterface::ExtendedNetworkInterface(const SystemInterface& iface) : data(iface)
{
    readInterfaceTable();
}

void ExtendedNetworkInterface::assign(const SystemInterface& iface)
{
    // Compared before data is overwritten. With an unchanged index, a kind already decoded stays
    // even if the flags differ now.
    const bool otherIndex = iface.index != data.index;
    data = iface;
    if (otherIndex)
        readInterfaceTable();
}

void ExtendedNetworkInterface::readInterfaceTable()
{
    // All three are reset first, so nothing of a previous index survives the early return below.
    mediumClass = 0;
    tunnel = false;
    ifType = KindUnknown;
    const int type = data.tableType;
    if (type == 0)
        return;   // no row for this interface
    // Types 24 and 131 fix the kind at once; the others leave ifType at KindUnknown for
    // interfaceKind() to settle. Type 71, for instance, gives medium class 2, which becomes
    // KindWlan there unless a flag decides earlier.
    switch (type) {
    case 6: case 9: case 15: mediumClass = 1; break;
    case 23: case 37: mediumClass = 3; tunnel = true; break;
    case 24: ifType = KindLoopback; break;
    case 71: mediumClass = 2; break;
    case 131: ifType = KindTunnel; break;
    case 237: mediumClass = 8; break;
    case 243: mediumClass = 3; break;
    case 244: mediumClass = 4; break;
    default: mediumClass = 6; break;
    }
    qDebug("IFTYPE to decod: %s %d %d", qPrintable(data.name), type, ifType);
}

int ExtendedNetworkInterface::interfaceKind() const
{
    // KindUnknown also means not yet decoded, so an interface that ends up with it is decoded
    // again on the next call and can still gain a kind when its flags change.
    if (ifType != KindUnknown)
        return ifType;
    // The order matters: tunnel and flags come before the medium, so a wired interface (class 1)
    // with IsPointToPoint becomes KindPointToPoint, not KindLan. Classes 3, 4, 6 and 8 fall
    // through to KindMobile.
    if (tunnel)
        ifType = KindTunnel;
    else if (data.flags & QNetworkInterface::IsPointToPoint)
        ifType = KindPointToPoint;
    else if (data.flags & QNetworkInterface::IsLoopBack)
        ifType = KindLoopback;
    else if (mediumClass == 1)
        ifType = KindLan;
    else if (mediumClass == 2)
        ifType = KindWlan;
    else if (mediumClass == 0)
        ifType = KindUnknown;
    else
        ifType = KindMobile;
    return ifType;
}

QString ExtendedNetworkInterface::interfaceKindName() const
{
    return kindName(interfaceKind());
}

QString ExtendedNetworkInterface::kindName(int kind)
{
    switch (kind) {
    case KindLoopback: return QStringLiteral("Loopback");
    case KindLan: return QStringLiteral("LAN");
    case KindWlan: return QStringLiteral("WLAN");
    case KindMobile: return QStringLiteral("Mobile");
    case KindPointToPoint: return QStringLiteral("point-to-point");
    case KindTunnel: return QStringLiteral("Tunnel");
    default: return QStringLiteral("UNKNOWN");
    }
}

bool ExtendedNetworkInterface::hasIPv4() const
{
    for (const QNetworkAddressEntry& entry : data.addressEntries) {
        if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
            return true;
    }
    return false;
}

bool ExtendedNetworkInterface::isUp() const
{
    const QNetworkInterface::InterfaceFlags upRunning = QNetworkInterface::IsUp | QNetworkInterface::IsRunning;
    // Comparing with the full mask demands both flags; an interface that is up but not running
    // counts as down.
    return (data.flags & upRunning) == upRunning && hasIPv4();
}

bool ExtendedNetworkInterface::isUsable() const
{
    if (!isUp())
        return false;
    // Loopback needs no multicast flag. Mobile, point-to-point and tunnel interfaces are refused
    // even when they are up.
    switch (interfaceKind()) {
    case KindLoopback:
        return true;
    case KindUnknown:
    case KindLan:
    case KindWlan:
        return data.flags.testFlag(QNetworkInterface::CanMulticast);
    default:
        return false;
    }
}

QHostAddress ExtendedNetworkInterface::ipv4Address() const
{
    for (const QNetworkAddressEntry& entry : data.addressEntries) {
        if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
            return entry.ip();
    }
    return QHostAddress();
}
