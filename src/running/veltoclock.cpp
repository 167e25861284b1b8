/*
 * Counts seconds from a start moment and writes them into a label given to it or onto its own
 * button. A timer merely prompts showTime(), which works out the elapsed seconds from startTime,
 * so late ticks add up to no error; shownSecs holds the second last handled and keeps it from
 * raising its events twice. A timerId of -1 means held, and then shownSecs is the time itself.
 * Starting, stopping and resetting go through halt(), which brings shownSecs up to date before the
 * timer id is dropped. The buttons call the same slots as outside callers, and languageChanged()
 * fits them to the state.
 */
#include "veltoclock.h"

#include "clocksound.h"
#include "core/jorvprops.h"
#include "duvuvsettings.h"
#include "frame/iconprovider.h"
#include "frame/resizelabel.h"
#include "labelbutton.h"
#include "runningtime.h"
#include "veltoclockconfig.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QTimer>
#include <QTimerEvent>
#include <QToolButton>

namespace {
const int tickMSecs = 500;
const unsigned int standardMaximum = 5;    // minutes
const int warningSeconds = 15;
} // namespace

VeltoClock::VeltoClock(ResizeLabel* label)
    : QWidget(nullptr)
    , stopAtEnd(true)
    , timeLabel(label)
{
    setMaxTime(standardMaximum, true);
    reset();
}

VeltoClock::VeltoClock(QWidget* parent, bool operatedForm, int style)
    : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    timeButton = new LabelButton(this);
    timeButton->setObjectName(QStringLiteral("timeButton"));
    grid->addWidget(timeButton, 0, 1, Qt::AlignHCenter);
    timeButton->setFlat(!(operatedForm && style == 1));
    if (operatedForm) {
        operated = true;
        readSoundSettings();
        // Settings the file would not give now are read once it is free.
        if (JorvDB* db = JorvProps::database()) {
            connect(db, &JorvDB::freeAgain, this, [this] {
                if (!soundRead)
                    readSoundSettings();
            });
        }
        if (style == 1) {
            compact = true;
            connect(timeButton, &LabelButton::pressed, this, &VeltoClock::startStop);
            connect(timeButton, &LabelButton::doubleClicked, this, &VeltoClock::config);
        } else {
            buildControls(grid);
        }
        // With full controls this hides the start button, because maxSecs is still 0. The reset()
        // below comes back to languageChanged() through halt() and shows the button once the
        // maximum is set.
        languageChanged();
    } else {
        grid->setContentsMargins(0, 0, 0, 0);
        soundOn = false;
    }
    setMaxTime(standardMaximum, true);
    reset();
    QTimer::singleShot(100, this, [this]() { setCountDown(); });
}

void VeltoClock::buildControls(QGridLayout* grid)
{
    grid->setContentsMargins(5, 5, 5, 5);
    const int w = fontMetrics().horizontalAdvance(QStringLiteral(" 0:00 "));

    auto* configButton = new QPushButton(this);
    configButton->setObjectName(QStringLiteral("configButton"));
    configButton->setIcon(IconProvider::getIcon(IconTimes));
    configButton->setFocusPolicy(Qt::NoFocus);
    configButton->setMaximumWidth(w);
    grid->addWidget(configButton, 0, 2);
    connect(configButton, &QPushButton::clicked, this, &VeltoClock::config);

    auto* row = new QHBoxLayout;
    startButton = new QPushButton(this);
    startButton->setObjectName(QStringLiteral("startButton"));
    startButton->setFocusPolicy(Qt::NoFocus);
    connect(startButton, &QPushButton::pressed, this, &VeltoClock::startStop);
    row->addWidget(startButton);
    row->addStretch(10);
    directionButton = new QToolButton(this);
    directionButton->setObjectName(QStringLiteral("directionButton"));
    directionButton->setFocusPolicy(Qt::NoFocus);
    directionButton->setCheckable(true);
    const int h = directionButton->sizeHint().height();
    QIcon direction;
    direction.addPixmap(IconProvider::getIcon(IconUp).pixmap(h, h), QIcon::Normal, QIcon::Off);
    direction.addPixmap(IconProvider::getIcon(IconDown).pixmap(h, h), QIcon::Normal, QIcon::On);
    directionButton->setIcon(direction);
    // The order of the two connections matters: setCountDown() runs first, so a receiver of
    // countDown that asks isCountingDown() gets the new direction.
    connect(directionButton, &QToolButton::toggled, this, qOverload<bool>(&VeltoClock::setCountDown));
    connect(directionButton, &QToolButton::toggled, this, &VeltoClock::countDown);
    row->addWidget(directionButton);
    grid->addLayout(row, 1, 1);

    resetButton = new QPushButton(QStringLiteral("0:00"), this);
    resetButton->setObjectName(QStringLiteral("resetButton"));
    resetButton->setFocusPolicy(Qt::NoFocus);
    resetButton->setMaximumWidth(w);
    grid->addWidget(resetButton, 1, 2);
    connect(resetButton, &QPushButton::clicked, this, &VeltoClock::resetClock);

    // Set last, because languageChanged() takes this flag as the promise that the three buttons
    // exist.
    fullControls = true;
}

bool VeltoClock::readSoundSettings()
{
    bool wav = false;
    bool on = false;
    const FileRead read = readSettings([&wav, &on] {
        wav = JorvProps::getInt("ClockUseWav", 0) != 0;
        on = JorvProps::getBool("ClockSoundOn", false);
        return true;
    });
    soundRead = read.read();
    if (!soundRead) {
        qDebug("VeltoClock: the sound settings could not be read: %s", qPrintable(read.reason));
        return false;
    }
    useWav = wav;
    soundOn = on;
    if (configDialog)
        configDialog->showSound();
    return true;
}

int VeltoClock::elapsedSeconds() const
{
    if (timerId == -1)
        return shownSecs;
    // The added 100 ms let a tick that comes slightly early count for its second: 2950 ms after
    // the start give 3050 / 1000 = 3, not 2.
    return int((RunningTime::currentMSecs() - startTime + 100) / 1000);
}

void VeltoClock::writeTime(int elapsed, char separator)
{
    // One second past a maximum of 300, counting down gives -1: the minutes become 0 and qMax()
    // lifts the seconds to 0, so the display stays at 0:00. Minutes wrap at 60, so 3600 seconds
    // also read 0:00.
    const int value = countingDown ? int(maxSecs) - elapsed : elapsed;
    const int minutes = (value / 60) % 60;
    const int seconds = qMax(0, value % 60);
    const QString text = QString::asprintf("%d%c%02d", minutes, separator, seconds);
    if (timeLabel)
        timeLabel->setText(text);
    else if (timeButton)
        timeButton->setText(text);
}

void VeltoClock::showTime()
{
    const int elapsed = elapsedSeconds();
    const int value = countingDown ? int(maxSecs) - elapsed : elapsed;
    const int shownMinutes = (value / 60) % 60;
    const int elapsedMinutes = (elapsed / 60) % 60;
    // The first tick in a new second writes a blank, the second tick a colon, which makes the
    // colon blink. Repeated calls within a second just rewrite the text; the code after the return
    // below runs once for a new second.
    writeTime(elapsed, (elapsed == 0 || elapsed == shownSecs) ? ':' : ' ');
    if (elapsed == shownSecs)
        return;

    // Sound settings the file would not give sound nothing; asked again on
    // the next tick.
    if (operated && !soundRead)
        readSoundSettings();
    // Taken from the displayed value. With a maximum of whole minutes it reaches 0 at the same
    // moments in both directions: of 300 seconds, 60 elapsed are 240 left.
    const int rest = value % 60;
    // A signed copy: with the unsigned maxSecs a maximum below 15 would wrap around when
    // warningSeconds is subtracted.
    const qint64 maximum = maxSecs;
    // Greater, not equal: the second of the maximum itself still gets its minute signal and sound,
    // and the clock stops one second later, at 301 for a maximum of 300.
    const bool pastEnd = elapsed > maximum && stopAtEnd;
    if (!operated || (!soundOn && elapsed != maximum)) {
        if (pastEnd) {
            // Marked as handled before stop(), which comes back to showTime() through halt();
            // those calls then return early instead of stopping a second time.
            shownSecs = elapsed;
            stop();
        } else if (rest == 0 && elapsedMinutes != 0) {
            emit minute(elapsedMinutes);
        } else if (elapsed == maximum - warningSeconds) {
            emit Achtung();
        }
    } else if (!soundOn) {
        // The end of time is sounded when it falls on a full minute.
        if (elapsedMinutes != 0 && rest == 0) {
            minuteSound(shownMinutes, elapsed);
            emit minute(elapsedMinutes);
        }
    } else if (rest == 0 && elapsedMinutes != 0) {
        minuteSound(shownMinutes, elapsed);
        if (pastEnd) {
            shownSecs = elapsed;
            stop();
        } else {
            emit minute(elapsedMinutes);
        }
    } else if (pastEnd) {
        shownSecs = elapsed;
        stop();
    } else if (elapsed == maximum - warningSeconds) {
        emit Achtung();
    }
    shownSecs = elapsed;
}

void VeltoClock::minuteSound(int shownMinutes, int elapsed)
{
    if (fullControls && useWav) {
        // The file is named after the displayed minute, so counting down from 5:00 the first full
        // minute plays 4.wav.
        QString file = QDir::currentPath() + QString::asprintf("/%s/%d.wav", "WAVE", shownMinutes);
        if (!endSound.isEmpty() && elapsed == qint64(maxSecs))
            file = endSound;
        qDebug("Soundfile=%s", qPrintable(file));
        playClockSound(file);
    } else {
        qDebug("QApplication::beep()");
        playClockSound(QString());
    }
}

void VeltoClock::setEndSound(const QString& file)
{
    const QFileInfo info(file);
    // Kept as an absolute path, so a later change of the working folder does not matter. An empty
    // name or a missing file leaves the earlier end sound in place.
    if (!file.isEmpty() && info.exists())
        endSound = info.absoluteFilePath();
}

void VeltoClock::halt()
{
    // timerId stays set during both calls, so elapsedSeconds() still measures the running time and
    // shownSecs ends on the second at which the clock is held. The halting flag keeps a stop()
    // raised by these calls from entering this block again.
    if (timerId != -1 && !halting) {
        // The second tick shows the final time with its colon.
        halting = true;
        killTimer(timerId);
        showTime();
        showTime();
        halting = false;
    }
    timerId = -1;
    languageChanged();
}

void VeltoClock::timerEvent(QTimerEvent* e)
{
    if (e->timerId() == timerId && timerId != -1)
        showTime();
    else
        QWidget::timerEvent(e);
}

void VeltoClock::languageChanged()
{
    if (!fullControls)
        return;
    directionButton->setToolTip(tr("Umschalten Uhr hoch-/herunter zählen"));
    // At or past the maximum the button goes away, and the clock must be reset before it can be
    // started by button again.
    startButton->setVisible(qint64(shownSecs) < qint64(maxSecs));
    if (timerId != -1) {
        startButton->setText(tr("Stop"));
        resetButton->hide();
    } else if (shownSecs == 0) {
        startButton->setText(tr("Start"));
        resetButton->hide();
    } else {
        startButton->setText(tr("Weiter"));
        resetButton->show();
    }
}

void VeltoClock::start(int sec)
{
    halt();
    startTime = RunningTime::currentMSecs();
    // Moving the start back makes elapsedSeconds() give sec at once: 120 puts startTime 120000 ms
    // into the past. Zero and negative values start from zero.
    if (sec > 0)
        startTime -= qint64(sec) * 1000;
    timerId = startTimer(tickMSecs, Qt::CoarseTimer);
    // This call can already stop the clock, when sec lies past the maximum; hence the test of
    // timerId before the time is rewritten.
    showTime();
    // The time started from is shown whole at once; the colon blinks from
    // the next second on.
    if (timerId != -1)
        writeTime(elapsedSeconds(), ':');
    emit started(sec);
    languageChanged();
}

void VeltoClock::start()
{
    start(0);
}

void VeltoClock::stop()
{
    halt();
    emit stopped();
}

void VeltoClock::startStop()
{
    if (timerId == -1) {
        start(shownSecs);
    } else {
        halt();
        emit stopped();
    }
    languageChanged();
}

void VeltoClock::resetClock()
{
    if (timerId == -1)
        reset();
}

void VeltoClock::config()
{
    // Sound settings the file would not give so far are asked again first.
    if (operated && !soundRead)
        readSoundSettings();
    if (!configDialog)
        configDialog = new VeltoClockConfig(this);
    configDialog->show();
    configDialog->raise();
}

void VeltoClock::setCountDown(bool down)
{
    qDebug("VeltoClock::setCountDown %p", static_cast<void*>(this));
    countingDown = down;
    // Checking the button raises toggled, which calls this slot again; by then the button has the
    // wanted state and emits nothing more, so the recursion ends.
    if (directionButton)
        directionButton->setChecked(down);
    showTime();
    if (operated && !compact && resetButton)
        resetButton->setText(QString::asprintf("%d:00", down ? int(maxSecs / 60) : 0));
}

void VeltoClock::setCountDown()
{
    setCountDown(true);
}

void VeltoClock::hideToggle(bool hide)
{
    if (directionButton)
        directionButton->setVisible(!hide);
}

void VeltoClock::hideToggle()
{
    hideToggle(true);
}

void VeltoClock::setMaxTime(uint time, bool stop)
{
    // For example 5 gives 300 and 59 gives 3540, while 60 stays 60 seconds.
    maxSecs = time <= 59 ? time * 60 : time;
    qDebug("maxTime=%d", int(maxSecs));
    emit maxTime(maxSecs);
    if (countingDown && resetButton)
        resetButton->setText(QString::asprintf("%d:00", int(maxSecs / 60)));
    stopAtEnd = stop;
}

void VeltoClock::setMaxTime(uint time)
{
    setMaxTime(time, true);
}

void VeltoClock::goOn()
{
    start(shownSecs);
}

void VeltoClock::reset()
{
    // Both values are set before showTime() and halt(): a running clock then counts from now,
    // finds 0 equal to shownSecs and is held without a minute signal, a sound or stopped().
    startTime = RunningTime::currentMSecs();
    shownSecs = 0;
    showTime();
    halt();
    if (operated)
        emit reseted();
}
