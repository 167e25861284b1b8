// The set-up dialog of an operated clock (non-modal, child of the clock): the
// minute sound on or off, for a clock with full controls the choice between
// the beep and the wave files, and a time to set ("Set") or to start from
// ("Set + Start"). The sound choices are stored at once in the property
// store ("ClockSoundOn", "ClockUseWav"). The dialog shows the sound settings
// as the clock read them; while the clock could not read them (another
// program holds the file) the sound switch is disabled, and it is shown
// once the clock has read them.
#pragma once

#include <QDialog>

class QGroupBox;
class QRadioButton;
class QToolButton;
class QTimeEdit;
class VeltoClock;

class VeltoClockConfig : public QDialog
{
    Q_OBJECT
public:
    explicit VeltoClockConfig(VeltoClock* clock);

public slots:
    void soundToggled(bool on);
    // Sets the edited time and holds the clock there.
    void setClock();
    // Starts the clock from the edited time and closes.
    void startClock();
    // 0 beep, 1 wave files.
    void setMode(int id);
    // Shows the clock's sound settings (stores nothing).
    void showSound();

protected:
    void showEvent(QShowEvent* e) override;

private:
    VeltoClock* clock;
    QTimeEdit* timeEdit = nullptr;
    QToolButton* soundButton = nullptr;
    QGroupBox* soundGroup = nullptr;
    QRadioButton* beepButton = nullptr;
    QRadioButton* waveButton = nullptr;
};
