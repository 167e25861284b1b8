// Switches the application's tool tips on and off: installed as an event
// filter on the application object, it swallows every tool-tip event while
// it is disabled. Switching stores the choice as "TOOLTIP" (1 or 0) in the
// property store of the open competition file.
#pragma once

#include <QObject>

class TooltipEater : public QObject
{
    Q_OBJECT

public:
    TooltipEater() = default;

    bool isEnabled() const { return enabled; }

public slots:
    void setTooltip(bool enable);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool enabled = false;
};
