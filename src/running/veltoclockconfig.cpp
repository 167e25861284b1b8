/*
 * Edits a clock through its private fields, as its friend: switches write soundOn and useWav
 * straight into the clock and into the property store, so they hold from the next minute on.
 * showEvent() loads the time edit from the clock's maximum and shown time whenever the dialog
 * appears, and startClock() turns the edited time back into elapsed seconds. The clock in turn
 * calls showSound() when it has read its sound settings late. The clock is the dialog's parent and
 * deletes it, so the plain pointer stays valid.
 */
#include "veltoclockconfig.h"

#include "core/jorvprops.h"
#include "frame/iconprovider.h"
#include "veltoclock.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTime>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The largest time the "mm:ss" edit can hold for a maximum in seconds.
QTime editTime(qint64 seconds)
{
    // Without the limit 3600 seconds would give minute 60, an invalid QTime; they become 59:59
    // instead. 90 gives 01:30, and negative values give 00:00.
    const int s = int(qBound<qint64>(0, seconds, 59 * 60 + 59));
    return QTime(0, s / 60, s % 60);
}

} // namespace

VeltoClockConfig::VeltoClockConfig(VeltoClock* clockToSet)
    : QDialog(clockToSet)
    , clock(clockToSet)
{
    setWindowTitle(QStringLiteral("Velto Qt - ClockSetup"));
    auto* layout = new QVBoxLayout(this);

    auto* row = new QHBoxLayout;
    soundButton = new QToolButton(this);
    soundButton->setObjectName(QStringLiteral("soundButton"));
    soundButton->setCheckable(true);
    soundButton->setIcon(IconProvider::getIcon(IconSound));
    soundButton->setIconSize(QSize(48, 48).expandedTo(QApplication::globalStrut()));
    connect(soundButton, &QToolButton::toggled, this, &VeltoClockConfig::soundToggled);
    row->addWidget(soundButton);
    row->addSpacing(30);
    row->addStretch();

    timeEdit = new QTimeEdit(this);
    timeEdit->setObjectName(QStringLiteral("timeEdit"));
    timeEdit->setDisplayFormat(QStringLiteral("mm:ss"));
    // A first range; showEvent() replaces the upper end by the clock's own maximum.
    timeEdit->setTimeRange(QTime(0, 0, 0), QTime(0, 5, 0));
    row->addWidget(timeEdit);

    auto* buttons = new QVBoxLayout;
    auto* setButton = new QPushButton(tr("Set"), this);
    setButton->setObjectName(QStringLiteral("setButton"));
    connect(setButton, &QPushButton::clicked, this, &VeltoClockConfig::setClock);
    buttons->addWidget(setButton);
    auto* startButton = new QPushButton(tr("Set + Start"), this);
    startButton->setObjectName(QStringLiteral("setStartButton"));
    connect(startButton, &QPushButton::clicked, this, &VeltoClockConfig::startClock);
    buttons->addWidget(startButton);
    row->addLayout(buttons);
    layout->addLayout(row);

    // A compact clock gets no group, so soundGroup stays null and is tested before use in
    // showSound() and soundToggled().
    if (clock->fullControls) {
        soundGroup = new QGroupBox(tr("Minutenton"), this);
        soundGroup->setObjectName(QStringLiteral("soundGroup"));
        auto* groupLayout = new QHBoxLayout(soundGroup);
        auto* modes = new QButtonGroup(soundGroup);
        modes->setExclusive(true);
        beepButton = new QRadioButton(tr("Beep"), soundGroup);
        beepButton->setObjectName(QStringLiteral("beepButton"));
        waveButton = new QRadioButton(QStringLiteral(".wav"), soundGroup);
        waveButton->setObjectName(QStringLiteral("waveButton"));
        modes->addButton(beepButton, 0);
        modes->addButton(waveButton, 1);
        groupLayout->addWidget(beepButton);
        groupLayout->addWidget(waveButton);
        // idClicked comes from clicks of the user and not from setChecked(), so showSound() can
        // set the radio buttons without storing a mode.
        connect(modes, &QButtonGroup::idClicked, this, &VeltoClockConfig::setMode);
        layout->addWidget(soundGroup);
    }
    showSound();
}

void VeltoClockConfig::showSound()
{
    // Showing stores nothing: only a toggle or a click does. A switch the
    // clock could not read yet is not offered as off.
    const QSignalBlocker blocker(soundButton);
    soundButton->setChecked(clock->soundOn);
    soundButton->setEnabled(clock->soundRead);
    if (soundGroup) {
        (clock->useWav ? waveButton : beepButton)->setChecked(true);
        // Done here as well as in soundToggled(), because the blocked button does not report its
        // change.
        soundGroup->setEnabled(clock->soundRead && clock->soundOn);
    }
}

void VeltoClockConfig::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The maximum goes first: the edit cuts a time to its range, and 5:30 would become 5:00 under
    // the former limit.
    timeEdit->setMaximumTime(editTime(clock->maxSecs));
    // Shows the time as the clock does: counting down from 300 with 120 elapsed gives 180, that is
    // 03:00. Signed arithmetic turns 301 elapsed into -1, which editTime() lifts to 0, where
    // unsigned values would wrap.
    const qint64 shown = clock->countingDown ? qint64(clock->maxSecs) - clock->shownSecs : clock->shownSecs;
    timeEdit->setTime(editTime(shown));
    qDebug("VeltoClockConfig::showEvent max=%u shown=%d min=%s value=%s max=%s", clock->maxSecs, clock->shownSecs,
           qPrintable(timeEdit->minimumTime().toString(QStringLiteral("mm:ss"))),
           qPrintable(timeEdit->time().toString(QStringLiteral("mm:ss"))),
           qPrintable(timeEdit->maximumTime().toString(QStringLiteral("mm:ss"))));
    timeEdit->setFocus();
    timeEdit->setSelectedSection(QDateTimeEdit::MinuteSection);
}

void VeltoClockConfig::startClock()
{
    const QTime edited = timeEdit->time();
    int t = (edited.minute() * 60 + edited.second()) % 3600;
    qDebug("time= %d", t);
    if (clock->countingDown) {
        // start() wants elapsed seconds, while the edit holds the time left: 03:00 of 300 seconds
        // becomes 300 - 180 = 120.
        t = int(clock->maxSecs) - t;
        qDebug("time= %d", t);
    }
    clock->start(t);
    close();
}

void VeltoClockConfig::setClock()
{
    // Starting first is what carries the edited time into shownSecs; stop() then holds the clock
    // there. Listeners therefore receive started() followed by stopped().
    startClock();
    clock->stop();
}

void VeltoClockConfig::soundToggled(bool on)
{
    clock->soundOn = on;
    JorvProps::setInt("ClockSoundOn", on ? 1 : 0);
    if (soundGroup)
        soundGroup->setEnabled(on);
}

void VeltoClockConfig::setMode(int id)
{
    clock->useWav = id != 0;
    JorvProps::setInt("ClockUseWav", id);
}
