// Everything a message codec emitted: for each signal its name, its
// arguments as values (what a pointer or a list carried copied out during the
// emission) and a short line of its key fields for tables of cases.
#pragma once

#include "net/veltoprotocol.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

Q_DECLARE_METATYPE(NetStarterLong)
Q_DECLARE_METATYPE(NetStarter)
Q_DECLARE_METATYPE(StartErgebnisList_t)
Q_DECLARE_METATYPE(QList<StartErgebnisList_t>)
Q_DECLARE_METATYPE(QList<Wertung_t>)

class ProtocolEvents : public QObject
{
    Q_OBJECT

public:
    struct Event
    {
        QString signal;       // e.g. "AmpelReceived"
        QVariantList args;    // in signal order; pointers and lists as values
        QString line;         // the key fields, e.g. "Ampel 1 from 1.1.0"

        template <typename T>
        T arg(int i) const
        {
            return args.value(i).value<T>();
        }
    };

    explicit ProtocolEvents(VeltoProtocol& codec);

    QList<Event> events;

    QList<Event> of(const QString& signal) const;
    QStringList lines() const;
    void clear() { events.clear(); }

private:
    void add(const QString& signal, const QVariantList& args, const QString& line);
};

// "type.area.sub"
QString addressText(const VeltoAddress& addr);
