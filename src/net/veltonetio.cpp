#include "veltonetio.h"

#include "netheader.h"
#include "veltoaddress.h"

int VeltoNetIo::protocolVersion()
{
    return VeltoNet::protocolVersion;
}

QString VeltoNetIo::appTypeName(int type)
{
    static const char* const words[AppTypeCount] = {
        "NetMon", "Chief", "Jury", "Duvuv", "Anzeige", "InfoTerm", "Ausbilder", "RadedizorAdorev", "Timekeeper"};
    if (type < 0 || type >= AppTypeCount)
        return QStringLiteral("UNKNOWN");
    return QLatin1String(words[type]);
}

quint32 VeltoNetIo::checksum(const uchar* datagram)
{
    return datagramChecksum(datagram);
}
