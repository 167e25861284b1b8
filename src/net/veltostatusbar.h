// The status bar of a station's main window. Besides the window's messages it
// shows lamps (StatusLabel) for the stations that matter to this station:
// three judge labels, the Chief, Anzeige and Duvuv labels and four training
// labels. Which of them are visible follows the own station type (addrChanged)
// and the number of judges or areas (setMaxKampfrichter); their colours follow
// the transport's station table (updateStatus): green for a present station,
// red for a missing required one, yellow for a missing optional one.
//
// A message longer than the room beside the lamps is shortened with an
// ellipsis instead of being cut by them; the bar's tooltip holds it whole.
//
// In the office (own type Duvuv) the judge labels are the lamps of the Chiefs
// of areas 1 to 3; a derived class may recolour them and make them blink
// through judgeLabel().
//
// The bar connects to the transport's newApp and appLost in its constructor,
// before a derived class can make its own connections: on every arrival or
// loss of a station updateStatus runs first, so the colours a derived class
// sets in its own receivers are the ones that stay. The bar does not own the
// transport, which must outlive it and must not be null. GUI thread only.
#pragma once

#include "veltoaddress.h"

#include <QList>
#include <QRect>
#include <QStatusBar>
#include <QString>

class QLabel;
class StatusLabel;
class VeltoNetIo;

class VeltoStatusBar : public QStatusBar
{
    Q_OBJECT

public:
    // All labels are created hidden; nothing is coloured until the own
    // address changes or updateStatus runs.
    VeltoStatusBar(VeltoNetIo* transport, QWidget* parent = nullptr);

    // The number of judge labels to show (in the office: the areas in use).
    // Only a Chief (captions "Jury 1" to "Jury 3") or the office (captions
    // "Chief 1" to "Chief 3") shows judge labels.
    void setMaxKampfrichter(int count);
    int maxKampfrichter() const { return maxJudges; }

    VeltoNetIo* netIo() const { return transport; }
    // The plain text label after the lamps, for the window's own status
    // text.
    QLabel* textLabel() const { return messageLabel; }
    // The message as the bar shows it: whole where it fits beside the lamps,
    // else shortened with an ellipsis (the bar's tooltip holds it whole).
    QString shownMessage() const;

public slots:
    // A red bar while alert is on, the default palette without; a text that
    // is not empty is shown for 60 s with the alert, 10 s without.
    void showAlert(bool alert, const QString& text);
    // Shows the labels that suit the new own station type, then colours them.
    void addrChanged(VeltoAddress& newAddr);
    // Colours every label from the station table; blinking is left alone.
    void updateStatus();

protected:
    // Judge label 1 to 3.
    StatusLabel* judgeLabel(int number) const { return judgeLabels[number - 1]; }
    void paintEvent(QPaintEvent* event) override;

private:
    // The widgets the bar shows beside its message, and the message's room.
    QList<QWidget*> shownItems() const;
    QRect messageRoom() const;
    StatusLabel* addLamp(const QString& name, const QString& caption);

    VeltoNetIo* const transport;
    StatusLabel* judgeLabels[3] = {};
    StatusLabel* trainingLabels[4] = {};
    StatusLabel* chiefLabel = nullptr;
    StatusLabel* anzeigeLabel = nullptr;
    StatusLabel* duvuvLabel = nullptr;
    QLabel* messageLabel = nullptr;
    int maxJudges = 3;
};
