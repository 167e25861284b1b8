/*
 * Builds station records from received headers and compares them, with the host name held as a
 * fixed-size, NUL-padded field.
 */
#include "applocation.h"

#include <cstring>

AppLocation AppLocation::fromHeader(const NetHeader& header, qint64 now)
{
    AppLocation app;
    app.addr = header.senderAddress();
    app.setHostName(header.hostName);
    app.updateTime = now;
    app.heardTime = 0;
    app.counter = header.counter;
    app.packetId = header.packetId;
    return app;
}

bool AppLocation::isSameStation(const AppLocation& other) const
{
    // The comparison ends at the first NUL, or at the field size if there is none.
    return addr == other.addr && std::strncmp(hostName, other.hostName, VeltoNet::hostNameSize) == 0;
}

QString AppLocation::hostNameText() const
{
    return hostNameFromField(hostName);
}

void AppLocation::setHostName(const char* name)
{
    copyHostName(hostName, name);
}
