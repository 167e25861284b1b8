/*
 * Turns the time slots of the plan into training blocks, tracks whether each is planned, running
 * or finished, and sends the starters of the running block to the stations through the engine.
 * Each block has two dates, kind 0 on the competition area and kind 1 on the training area, with
 * states of their own. startTraining() makes a block run, and sendBlocks() sends it until no
 * starter has time left, then marks it finished. The timer repeats the sending and opens the
 * reminders, of which one at a time is kept in m_MessageBox. Changes of state are told by
 * statusChanged.
 */
#include "duvuvtrainingszeiten.h"

#include "core/helpers.h"
#include "core/usermessages.h"
#include "model/rorezarivivezedb.h"
#include "net/veltoaddress.h"
#include "running/duvuvnetengine.h"
#include "running/duvuvsettings.h"
#include "running/runningtime.h"

#include <QDebug>
#include <QMessageBox>

namespace {

// The most blocks a plan gets.
constexpr int maxBlocks = 10;
// A training-area block this many seconds ahead gets the soon-reminder,
// within nowSeconds the now-reminder.
constexpr int soonSeconds = 300;
constexpr int nowSeconds = 90;
// The third time value of the training data (its meaning lies with the
// receiving stations).
constexpr time_t thirdValue = 600;

QDateTime currentTime()
{
    // Sending and reminding both take their present time from RunningTime, as startTraining()
    // does, so begins and comparisons follow one clock.
    return QDateTime::fromMSecsSinceEpoch(RunningTime::currentMSecs());
}

QString clockText(const QDateTime& time)
{
    return time.toString(QStringLiteral("hh:mm"));
}

} // namespace

DuvuvTrainingszeiten::DuvuvTrainingszeiten(QWidget* window, RorezarivIvezeDB* db, DuvuvNetEngine* engine)
    : DuvuvTimeStore(db), m_Window(window)
{
    setEngine(engine);
}

DuvuvTrainingszeiten::~DuvuvTrainingszeiten() = default;

void DuvuvTrainingszeiten::setEngine(DuvuvNetEngine* engine)
{
    if (engine == m_Engine)
        return;
    // The old engine is cut off first, or its signals would still arrive here. With a null engine
    // the object goes on without connections, and sendBlocks() then sends nothing.
    if (m_Engine)
        disconnect(m_Engine, nullptr, this, nullptr);
    m_Engine = engine;
    if (!engine)
        return;
    connect(engine, &DuvuvNetEngine::PauseOnAll, this, &DuvuvTrainingszeiten::PauseOnAll);
    connect(engine, &DuvuvNetEngine::newAppPresent, this, &DuvuvTrainingszeiten::newApp);
    // The timer outlives a change of engine, so the unique connection keeps timeout() from running
    // twice per tick after a second engine is set.
    connect(&m_Timer, &QTimer::timeout, this, &DuvuvTrainingszeiten::timeout, Qt::UniqueConnection);
    m_Timer.setSingleShot(true);
    m_Timer.start(RunningTime::waitMSecs(1));
}

QList<TrainingsBlock>& DuvuvTrainingszeiten::getTrainingsList()
{
    // A filled list is kept as it is, because shifted begins, states and reminder marks live only
    // in it; a plan read anew does not alter it. An empty list is tried again at each call.
    if (!m_TrainingsList.isEmpty())
        return m_TrainingsList;
    const qint64 lead = wholeSeconds(m_beforeMinutes);
    QDateTime from;
    Timeslot slot;
    while (m_TrainingsList.size() < maxBlocks && getNextTimeslotNEW(from, slot)) {
        TrainingsBlock block;
        for (int a = 0; a < slot.areas.size() && a < 3; ++a) {
            const QList<TimelineBlock>& blocks = slot.areas.at(a);
            if (blocks.isEmpty())
                continue;
            block.firstNr[a] = blocks.first().firstStartNr;
            // Starting one below the first number makes the sum of the counts end on the last
            // starter: first 5 with blocks of 4 and 3 starters gives 4 + 7 = 11. This relies on
            // consecutive start numbers.
            block.lastNr[a] = block.firstNr[a] - 1;
            for (const TimelineBlock& timeline : blocks)
                block.lastNr[a] += timeline.count;
            qDebug("DuvuvTrainingszeiten::getTrainingsList FL=%d TimeEntries: %d", a + 1, int(blocks.size()));
        }
        // Training on the competition area takes as long as the slot and ends when the slot
        // begins: a slot at 10:00 of 1800 s is trained from 09:30. On the training area it begins
        // the lead earlier, so 45 minutes give 09:15.
        block.wettkampfFlaeche.begin = slot.begin.addSecs(-slot.duration);
        block.wettkampfFlaeche.length = slot.duration;
        block.trainingsFlaeche.begin = slot.begin.addSecs(-lead);
        block.trainingsFlaeche.length = slot.duration;
        m_TrainingsList.append(block);
        // Moves the search past this slot; otherwise the same slot would be found until the list
        // is full.
        from = searchOnAfter(slot);
    }
    return m_TrainingsList;
}

bool DuvuvTrainingszeiten::shiftTraining(int index, int seconds)
{
    if (index < 0 || index >= m_TrainingsList.size())
        return false;
    TrainingsBlock& block = m_TrainingsList[index];
    block.wettkampfFlaeche.begin = block.wettkampfFlaeche.begin.addSecs(seconds);
    block.trainingsFlaeche.begin = block.trainingsFlaeche.begin.addSecs(seconds);
    // With a new begin the reminders already shown no longer fit, so both may come again. No
    // signal is emitted; the caller refreshes its own display.
    block.trainingsFlaeche.reminded = 0;
    return true;
}

bool DuvuvTrainingszeiten::startTraining(int index, int kind)
{
    if (index < 0 || index >= m_TrainingsList.size() || kind < 0 || kind > 1)
        return false;
    // The next full minute after now + 90 s.
    const qint64 secs = RunningTime::currentSecs() + 90;
    // Cutting to the full minute puts the begin 31 to 90 s ahead: at 10:00:20 the sum is 10:01:50
    // and the begin 10:01:00.
    const QDateTime begin = QDateTime::fromSecsSinceEpoch(secs - secs % 60);
    // At most one block of a kind may run, since sendBlocks() stops at the first running one. The
    // block that ran before becomes planned again, not finished.
    for (TrainingsBlock& block : m_TrainingsList) {
        if (block.termin(kind).state == TrainingsTermin::Running)
            block.termin(kind).state = TrainingsTermin::Planned;
    }
    TrainingsTermin& termin = m_TrainingsList[index].termin(kind);
    termin.state = TrainingsTermin::Running;
    termin.begin = begin;
    sendBlocks(kind);
    emit statusChanged();
    return true;
}

void DuvuvTrainingszeiten::sendBlocks(int kind)
{
    if (kind < 0 || kind > 1)
        return;
    int index = 0;
    while (index < m_TrainingsList.size() && m_TrainingsList.at(index).termin(kind).state != TrainingsTermin::Running)
        ++index;
    if (index >= m_TrainingsList.size())
        return;
    TrainingsBlock& block = m_TrainingsList[index];
    const QDateTime now = currentTime();
    // Only the time of day of the begin is used, on today's date, so that the starters' times can
    // be compared with now.
    const QDateTime t0(now.date(), block.termin(kind).begin.time(), Qt::LocalTime);
    qDebug("DuvuvTrainingszeiten::sendBlocks block %d now %s begin %s", index, qPrintable(now.toString(Qt::ISODate)),
           qPrintable(t0.toString(Qt::ISODate)));

    // The starters and their times as one state of the file. Starters the
    // file would not give are no block without starters left: it is not
    // ended, and goes with the next round of the cycle.
    ACStartResultlist list;
    QHash<int, double> minutesOf;
    const FileRead read = m_Database ? m_Database->read([&] {
        int competition = 0;
        if (!readCurrentWettkampf(competition))
            return false;
        list = ACStartResultlist(m_Database, nullptr, competition, -1);
        if (!list.readError.isEmpty())
            return false;
        for (const ACStartResult& entry : qAsConst(list.entries)) {
            // Each discipline's minutes are read once per call. Kind 0 counts the training time,
            // kind 1 the riding time, since that training runs in step with the competition.
            if (!minutesOf.contains(entry.combinedId))
                minutesOf.insert(entry.combinedId, kind == 0 ? getTrainingTime(entry.combinedId)
                                                             : planRidingTime(entry.combinedId));
        }
        return true;
    })
                                     : FileRead();
    if (!read.read()) {
        qDebug("DuvuvTrainingszeiten::sendBlocks not sent, the file could not be read: %s", qPrintable(read.reason));
        return;
    }
    bool sent = false;
    for (int area = 1; area <= 3; ++area) {
        const int first = block.firstNr[area - 1];
        const int last = block.lastNr[area - 1];
        // A first number of 0 marks an area without starters in this block.
        if (first == 0)
            continue;
        QDateTime t = t0;
        TrainingsData data;
        for (const ACStartResult& entry : list.entries) {
            // Only starters still without judgements take time.
            if (entry.startNumber < first || entry.startNumber > last || entry.state != 7)
                continue;
            // The time is added before the check, so starters already through still push the later
            // ones back. With a begin at 10:00, 6 minutes each and now 10:08, the first ends at
            // 10:06 and is left out; 10:12 and 10:18 are sent.
            t = t.addSecs(wholeSeconds(minutesOf.value(entry.combinedId)));
            if (isBefore(t, now))
                continue;
            TrainingsEntry item{};
            item.time = time_t(t.toSecsSinceEpoch());
            // Cut to what the message carries, on a character boundary.
            toCharBuffer(item.name, entry.sheetName, TrainingsData::nameField);
            data.entries.append(item);
        }
        if (data.entries.isEmpty())
            continue;
        // Set before the engine is checked: without an engine a block with starters left stays
        // running and ends only when its time is over.
        sent = true;
        data.first = time_t(t0.toSecsSinceEpoch());
        // After the loop t is the end of the last starter's time, so first and second enclose the
        // area's whole training.
        data.second = time_t(t.toSecsSinceEpoch());
        data.third = thirdValue;
        if (!m_Engine)
            continue;
        if (kind == 1) {
            qDebug("DuvuvTrainingszeiten::sendBlocks %d entries to RadedizorAdorev FL=%d", int(data.entries.size()),
                   area);
            m_Engine->sendTrainingsZeiten(area, data, nullptr);
        } else {
            qDebug("DuvuvTrainingszeiten::sendBlocks %d entries to Anzeige FL=%d", int(data.entries.size()), area);
            // Kind 0 is addressed to the display of the area, while kind 1 above goes out without
            // an address of its own.
            const VeltoAddress display(AppAnzeige, area, 0);
            m_Engine->sendTrainingsZeiten(area, data, &display);
        }
    }
    // No area has a starter whose time is still to end, so the block is over. This is the only
    // place where a block becomes finished.
    if (!sent) {
        block.termin(kind).state = TrainingsTermin::Finished;
        emit statusChanged();
    }
}

QMessageBox* DuvuvTrainingszeiten::showInformation(const QString& text, int icon)
{
    UserPrompt prompt;
    prompt.title = QStringLiteral("DuvuvTrainingszeiten");
    prompt.text = text;
    prompt.icon = icon;
    prompt.buttons = QMessageBox::Ok;
    prompt.defaultButton = QMessageBox::Ok;
    prompt.parent = m_Window;
    return showModelessPrompt(prompt);
}

// Opens at most one message per call and returns it, or null when nothing is due. Further blocks
// that are due wait for a later call.
QMessageBox* DuvuvTrainingszeiten::remind()
{
    const QTime now = currentTime().time();
    for (TrainingsBlock& block : getTrainingsList()) {
        TrainingsTermin& termin = block.trainingsFlaeche;
        if (termin.state != TrainingsTermin::Planned)
            continue;
        const int s = now.secsTo(termin.begin.time());
        if (s < 0 || s > soonSeconds)
            continue;
        const bool soon = s > nowSeconds;
        // Bit 1 stands for the soon-reminder, bit 2 for the now-reminder. At 200 s ahead the mark
        // becomes 1 and the next ticks stay quiet; at 85 s bit 2 is still missing, so the second
        // message comes and sets 3.
        if (termin.reminded & (soon ? 1 : 2))
            continue;
        termin.reminded |= soon ? 1 : 3;
        const QString when = soon ? tr("demnächst") : tr("<b>jetzt</b>");
        return showInformation(tr("Das Training für den Bock <b>%1 - %2</b> sollte %4 beginnen.<br><br>Ist der "
                                  "geplante <b>Wettkampfbeginn</b> des Blocks <b>%3</b> noch realistisch?")
                                   .arg(block.firstNr[0])
                                   .arg(block.lastNr[0])
                                   .arg(clockText(block.competitionBegin()), when),
                               QMessageBox::Information);
    }
    return nullptr;
}

void DuvuvTrainingszeiten::timeout()
{
    // The first tick comes from the single shot started in setEngine(); from here on the timer
    // repeats at the longer interval.
    if (m_Timer.isSingleShot()) {
        m_Timer.setSingleShot(false);
        m_Timer.start(RunningTime::waitMSecs(10));
    }
    // The options as one state of the file; a tick without them does
    // nothing, the next one asks again.
    bool inBreaks = false;
    bool trainingArea = false;
    const FileRead options = readSettings([&] {
        inBreaks = isTrainingInBreaks();
        trainingArea = hasTrainingArea();
        return true;
    });
    if (!options.read()) {
        qDebug("DuvuvTrainingszeiten::timeout: the options could not be read: %s", qPrintable(options.reason));
        return;
    }
    if (!inBreaks && !trainingArea)
        return;
    // The two kinds take turns in a cycle of six ticks: training area on the third, competition
    // area on the sixth, which also resets the count.
    if (++m_Tick == 3)
        sendBlocks(1);
    if (m_Tick > 5) {
        m_Tick = 0;
        sendBlocks(0);
    }

    QMessageBox* opened = nullptr;
    // Comparing with the option as last seen shows the note when it is switched on, not at every
    // tick. While a message is open the comparison waits, so the change is not lost.
    if (!m_MessageBox && inBreaks != m_TrainingInBreaks) {
        m_TrainingInBreaks = inBreaks;
        if (m_TrainingInBreaks) {
            opened = showInformation(
                tr("Sie haben <b>Training auf der Wettkampffläche</b> geplant.<br><br>Bitte aktivieren Sie <b>vor "
                   "dem Wettkampf und in den Pause</b> bei ALLEN Obleuten die <b>Pausen-Taste</b>. Nur so kann die "
                   "Trainingszeit automatisch angezeigt werden.<br><br><b>Hinweis:</b><br>Sie können die Pause auch "
                   "über das 'Ergebnisse' Fenster des Redozazazeruvs aktivieren."),
                QMessageBox::Information);
        }
    }
    if (!m_MessageBox && !opened && trainingArea)
        opened = remind();
    if (opened) {
        m_MessageBox = opened;
        // The finished signal is what frees m_MessageBox; without it no further note or reminder
        // could open.
        connect(opened, &QDialog::finished, this, &DuvuvTrainingszeiten::dialogFinished);
        opened->setModal(false);
    }
    // An unanswered message is brought to the front again at every tick that gets this far.
    if (m_MessageBox) {
        m_MessageBox->show();
        m_MessageBox->raise();
        m_MessageBox->activateWindow();
    }
}

// A station that has just appeared gets the running block at once instead of waiting for its turn
// in the cycle.
void DuvuvTrainingszeiten::newApp(AppLocation addr)
{
    switch (addr.addr.type) {
    case AppAnzeige:
    case AppInfoTerm:
        sendBlocks(0);
        break;
    case AppRadedizorAdorev: {
        // Without the option the file would not give, nothing: the cycle
        // sends the blocks once it is read.
        bool trainingArea = false;
        const FileRead option = readSettings([&trainingArea] {
            trainingArea = hasTrainingArea();
            return true;
        });
        if (!option.read()) {
            qDebug("DuvuvTrainingszeiten::newApp: the option could not be read: %s", qPrintable(option.reason));
            break;
        }
        if (!trainingArea)
            break;
        // A sub address of 0 is taken for VeltoTrainingszeiten, which must not run beside this
        // training: the user is warned and nothing is sent.
        if (addr.addr.sub != 0) {
            sendBlocks(1);
        } else {
            showInformation(tr("Sie haben <b>Training auf extra Trainingsfläche</b> geplant.<br>Zusätzlich haben Sie "
                               "<b>VeltoTrainingszeiten</b> im Einsatz!<br><br><b>Das ist nicht erlaubt!!<br>Bitte "
                               "schalten Sie VeltoTrainingszeiten aus oder verwenden es in einem getrennten "
                               "Netzwerk!</b>"),
                            QMessageBox::Warning);
        }
        break;
    }
    default:
        break;
    }
}

void DuvuvTrainingszeiten::PauseOnAll(bool on)
{
    qDebug("DuvuvTrainingszeiten::PauseOnAll()");
    // Only stored; a pause neither starts nor ends a block.
    m_PauseOnAll = on;
}

void DuvuvTrainingszeiten::dialogFinished(int result)
{
    if (m_MessageBox)
        m_MessageBox->deleteLater();
    m_MessageBox = nullptr;
    qDebug("dialogFinished, result=%d", result);
}

// Like the two slots below it does nothing: these events do not affect the training blocks.
void DuvuvTrainingszeiten::Ampel(bool, int) {}

void DuvuvTrainingszeiten::NextStarter(const NetStarterLong*, int) {}

void DuvuvTrainingszeiten::startClock(int, int) {}
