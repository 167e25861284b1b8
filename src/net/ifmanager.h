// Watches the network interfaces of the computer and reports new ones and
// changes of the ones it knows.
#pragma once

#include "extendednetworkinterface.h"

#include <QObject>
#include <QTimer>

#include <deque>
#include <memory>

class IfManager : public QObject
{
    Q_OBJECT

public:
    // Scans the system's interfaces (through Qt) every 5000 ms; the first
    // scan is the owner's call of rescan().
    explicit IfManager(QObject* parent = nullptr);
    explicit IfManager(std::unique_ptr<InterfaceSource> source, QObject* parent = nullptr);
    ~IfManager() override;

    void setSource(std::unique_ptr<InterfaceSource> source);

    // Every interface ever seen, in the order first seen. The list only grows
    // and its entries never move, so pointers to them stay valid.
    const std::deque<ExtendedNetworkInterface>& interfaces() const { return known; }

    const QTimer& scanTimer() const { return timer; }

signals:
    void ifUp(const ExtendedNetworkInterface* iface);
    void ifDown(const ExtendedNetworkInterface* iface);
    void newIface(const ExtendedNetworkInterface* iface);
    void rescaned();

public slots:
    void rescan();

private:
    std::unique_ptr<InterfaceSource> source;
    std::deque<ExtendedNetworkInterface> known;
    QTimer timer;
};
