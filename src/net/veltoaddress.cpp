/*
 * Converts station addresses between wire bytes, station code and role word; fromStationCode
 * undoes stationCode, so 0x2305 gives type 2, area 3, sub 5.
 */
#include "veltoaddress.h"

#include "veltonetio.h"

VeltoAddress VeltoAddress::fromWire(quint8 typeArea, quint8 sub)
{
    return VeltoAddress(typeArea >> 4, typeArea & 0x0F, sub);
}

VeltoAddress VeltoAddress::fromStationCode(quint32 code)
{
    return VeltoAddress(int(code >> 12), int((code >> 8) & 0x0F), int(code & 0xFF));
}

QString VeltoAddress::typeName() const
{
    const QString word = VeltoNetIo::appTypeName(type);
    if (type == AppJury || type == AppRadedizorAdorev)
        return word + QLatin1Char('_') + QString::number(sub);
    return word;
}
