/*
 * Paints a label's background through its palette and lets a timer alternate it. The phase of the
 * blinking is not stored: each step reads the palette back and compares it with the base colour,
 * so a colour set in between is taken up at the next step. With yellow as the base colour the
 * steps change nothing visible.
 */
#include "statuslabel.h"

#include <QPalette>
#include <QTimer>

StatusLabel::StatusLabel(QWidget* parent) : QLabel(parent), blinkTimer(new QTimer(this))
{
    setAlignment(Qt::AlignLeft);
    // Without this the palette's background would not be painted.
    setAutoFillBackground(true);
    connect(blinkTimer, &QTimer::timeout, this, &StatusLabel::slotBlink);
}

void StatusLabel::setGreen()
{
    setColor(QColor(QStringLiteral("#00E900")));
}

void StatusLabel::setYellow()
{
    setColor(QColor(QStringLiteral("yellow")));
}

void StatusLabel::setRed()
{
    setColor(QColor(QStringLiteral("#Ff4040")));
}

void StatusLabel::setColor(const QColor& color)
{
    setBackground(color);
    setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    baseColor = color;
}

void StatusLabel::setBackground(const QColor& color)
{
    QPalette pal = palette();
    pal.setBrush(backgroundRole(), QBrush(color, Qt::SolidPattern));
    setPalette(pal);
}

void StatusLabel::startBlink()
{
    if (!blinkTimer->isActive())
        blinkTimer->start(blinkIntervalMs);
}

void StatusLabel::stopBlink()
{
    blinkTimer->stop();
    setBackground(baseColor);
}

bool StatusLabel::isBlinking() const
{
    return blinkTimer->isActive();
}

QColor StatusLabel::backgroundColor() const
{
    return palette().color(backgroundRole());
}

void StatusLabel::slotBlink()
{
    setBackground(backgroundColor() == baseColor ? blinkColor : baseColor);
}
