// A lamp of the station status bar: a left-aligned label whose background
// shows one of three colours (green: the station is present, yellow: an
// optional station is missing, red: a required station is missing) and that
// can blink between its colour and yellow.
//
// The colour operations set the colour at once and make it the label's own
// colour, also while the label blinks: it then alternates between the new
// colour and yellow, and stopBlink leaves the new colour.
#pragma once

#include <QColor>
#include <QLabel>

class QTimer;

class StatusLabel : public QLabel
{
    Q_OBJECT

public:
    // The blink period in ms.
    static constexpr int blinkIntervalMs = 500;

    explicit StatusLabel(QWidget* parent = nullptr);

    void setGreen();
    void setYellow();
    void setRed();

    // Starts alternating every 500 ms unless the label already blinks.
    void startBlink();
    // Stops alternating and shows the label's own colour.
    void stopBlink();
    bool isBlinking() const;

    // The colour the background shows now.
    QColor backgroundColor() const;

public slots:
    // One blink step: the blink colour when the label's own colour shows,
    // otherwise the own colour again.
    void slotBlink();

private:
    void setColor(const QColor& color);
    void setBackground(const QColor& color);

    QColor blinkColor{QStringLiteral("yellow")};
    QColor baseColor{QStringLiteral("yellow")};
    QTimer* blinkTimer;
};
