// Who a station of the LAN is: its type, its area and its instance.
#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

// Station types of the suite; the role word of each is VeltoNetIo::appTypeName().
enum AppType
{
    AppNetMon = 0,           // listens and answers pings, never sends data
    AppChief = 1,            // chief-judge station of one area
    AppJury = 2,             // a judge; the sub-address is the judge number
    AppDuvuv = 3,            // the competition office, always area 0 and sub 0
    AppAnzeige = 4,          // display of one area
    AppInfoTerm = 5,         // information terminal, also takes display data
    AppAusbilder = 6,        // trainer's station
    AppRadedizorAdorev = 7,  // training-times station
    AppTimekeeper = 8,
    AppTypeCount = 9
};

// The address of a station. On the wire it takes two bytes: type × 16 + area,
// then sub.
struct VeltoAddress
{
    VeltoAddress() = default;
    VeltoAddress(int type, int area, int sub) : type(type), area(quint8(area)), sub(quint8(sub)) {}

    // The address read from its two wire bytes.
    static VeltoAddress fromWire(quint8 typeArea, quint8 sub);

    // The first wire byte: type × 16 + area.
    quint8 typeAreaByte() const { return quint8(type * 16 + area); }
    // The two wire bytes as one big-endian number: type × 4096 + area × 256 + sub.
    quint32 stationCode() const { return quint32(typeAreaByte()) << 8 | sub; }
    static VeltoAddress fromStationCode(quint32 code);

    // The role word of the type; "Jury" and "RadedizorAdorev" get "_<sub>" appended.
    QString typeName() const;

    bool operator==(const VeltoAddress& other) const
    {
        return type == other.type && area == other.area && sub == other.sub;
    }
    bool operator!=(const VeltoAddress& other) const { return !(*this == other); }

    int type = AppNetMon;
    quint8 area = 0;   // competition area 1..15; 0 = none
    quint8 sub = 0;    // instance within type and area; 0 = any
};

Q_DECLARE_METATYPE(VeltoAddress)
