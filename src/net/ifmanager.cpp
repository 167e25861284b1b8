/*
 * Polls the interface source on a timer and turns the differences between scans into signals.
 * rescan() matches each listed interface to a known entry by index, then updates or adds it.
 * newIface is emitted while the list is being worked through, whereas ifUp and ifDown wait until
 * all of it has been applied; rescaned closes the pass.
 */
#include "ifmanager.h"

#include <QVector>

namespace {
constexpr int scanIntervalMs = 5000;
}

IfManager::IfManager(QObject* parent) : IfManager(std::make_unique<QtInterfaceSource>(), parent)
{
}

IfManager::IfManager(std::unique_ptr<InterfaceSource> source, QObject* parent)
    : QObject(parent), source(std::move(source))
{
    timer.setInterval(scanIntervalMs);
    connect(&timer, &QTimer::timeout, this, &IfManager::rescan);
    timer.start();
}

IfManager::~IfManager() = default;

void IfManager::setSource(std::unique_ptr<InterfaceSource> newSource)
{
    source = std::move(newSource);
}

void IfManager::rescan()
{
    QVector<const ExtendedNetworkInterface*> changed;
    const QList<SystemInterface> listed = source ? source->interfaces() : QList<SystemInterface>();
    for (const SystemInterface& fresh : listed) {
        ExtendedNetworkInterface* entry = nullptr;
        for (ExtendedNetworkInterface& candidate : known) {
            if (candidate.index() == fresh.index) {
                entry = &candidate;
                break;
            }
        }
        if (entry) {
            // The old state has to be read before assign() overwrites it.
            const bool wasUp = entry->isUp();
            const bool hadIPv4 = entry->hasIPv4();
            const QHostAddress oldAddress = entry->ipv4Address();
            entry->assign(fresh);
            if (wasUp == entry->isUp()) {
                // An address change without a change of state is reported as well, so an interface
                // that stays up gets another ifUp. Without an earlier IPv4 address it was down,
                // and gaining one is reported only if that brings it up.
                if (hadIPv4 && oldAddress != entry->ipv4Address()) {
                    qDebug("IfManager:: rescan:  IPv4 changed during rescan!!");
                    changed.append(entry);
                }
            } else {
                changed.append(entry);
            }
        } else {
            // Appending to a deque leaves existing elements in place, which the pointers in
            // changed depend on.
            known.emplace_back(fresh);
            const ExtendedNetworkInterface* added = &known.back();
            if (added->isUp())
                changed.append(added);
            qDebug("append new interface %s %d", qPrintable(added->name()), added->index());
            emit newIface(added);
        }
    }
    for (const ExtendedNetworkInterface* iface : changed) {
        const bool up = iface->isUp();
        qDebug("interface state changed %s %s", qPrintable(iface->name()), up ? "true" : "false");
        if (up)
            emit ifUp(iface);
        else
            emit ifDown(iface);
    }
    emit rescaned();
}
