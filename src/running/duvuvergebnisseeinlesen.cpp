/*
 * Builds a window of one to three columns, each pairing a live display fed by engine signals with
 * a results list read from the database. Engine signals go straight through the slots to the
 * display of their area, while stored sheets and changed entries only start that area's timer,
 * whose timeout rebuilds the list. A read that fails leaves a flag or a missing column behind, and
 * the database's freeAgain signal retries just those. Live signals count areas from 0, but lists,
 * timers and button ids work with area numbers from 1, so each crossing between the two shifts by
 * one.
 */
#include "duvuvergebnisseeinlesen.h"

#include "duvuvnetengine.h"
#include "duvuvsettings.h"
#include "jorvtextview.h"
#include "model/rorezarivivezedb.h"
#include "model/starter_t.h"
#include "sheets/acstartresultlist.h"
#include "veltoclock.h"
#include "wertungviewer.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cstring>

namespace {

const int viewerWidth = 200;
const int viewerHeight = 150;
// Finished entries ranked first; group and column heads, club, best result
// and qualification points.
const int listFlags = ACStartResultlist::GroupHead | ACStartResultlist::ColumnHead | ACStartResultlist::ClubColumn
                      | ACStartResultlist::BestColumn | ACStartResultlist::QualiPoints;

} // namespace

// The database must not be null, since the columns are read from it here; the engine may be. The
// grid and both button groups have to exist before buildAreas() runs, because it puts its widgets
// and buttons into them.
DuvuvErgebnisseEinlesen::DuvuvErgebnisseEinlesen(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement,
                                                 DuvuvNetEngine* engine)
    : JorvDialog(parent, db, reglement, QPixmap()), m_db(db), m_reglement(reglement), m_engine(engine)
{
    setWindowTitle(tr("Ergebnisse einlesen"));
    auto* layout = new QVBoxLayout(this);
    m_grid = new QGridLayout();
    layout->addLayout(m_grid, 10);
    createButtons(this, layout, HelpButton);

    m_wertungenGroup = new QButtonGroup(this);
    m_pauseGroup = new QButtonGroup(this);
    buildAreas();

    if (engine) {
        // The group ids are area numbers, so the engine is asked for area 1 to 3 and not for a
        // display index. Connecting the groups instead of the buttons also covers columns that are
        // built later.
        connect(m_wertungenGroup, &QButtonGroup::idPressed, engine,
                qOverload<int>(&DuvuvNetEngine::requestWertungen));
        connect(m_pauseGroup, &QButtonGroup::idPressed, engine, &DuvuvNetEngine::requestPause);
        connect(engine, qOverload<bool, int>(&DuvuvNetEngine::Ampel), this, &DuvuvErgebnisseEinlesen::Ampel);
        connect(engine, qOverload<const NetStarterLong*, int>(&DuvuvNetEngine::NextStarter), this,
                &DuvuvErgebnisseEinlesen::NextStarter);
        connect(engine, qOverload<const NetStarter*, int>(&DuvuvNetEngine::AnzeigeWertung), this,
                &DuvuvErgebnisseEinlesen::AnzeigeWertung);
        connect(engine, &DuvuvNetEngine::Platz, this, &DuvuvErgebnisseEinlesen::Platz);
        connect(engine, &DuvuvNetEngine::startClock, this, &DuvuvErgebnisseEinlesen::startClock);
        connect(engine, &DuvuvNetEngine::stopClock, this, &DuvuvErgebnisseEinlesen::stopClock);
        connect(engine, qOverload<int>(&DuvuvNetEngine::resetClock), this, &DuvuvErgebnisseEinlesen::resetClock);
        connect(engine, &DuvuvNetEngine::Pause, this, &DuvuvErgebnisseEinlesen::Pause);
        // Requested once the display slots are connected, so that what it emits reaches the
        // viewers. The list rebuild is connected only afterwards and is not triggered by this
        // refresh.
        engine->refreshAnzeige();
        connect(engine, &DuvuvNetEngine::wertungPresent, this, &DuvuvErgebnisseEinlesen::wertungReceived);
    }
    // An entry reported by both this signal and the engine within rebuildDelay still costs one
    // rebuild, as both only restart the same timer.
    connect(m_db, &MeldeListeDB::signalStarterChanged, this, &DuvuvErgebnisseEinlesen::wertungReceived);
    // A null first viewer means that no column was built yet, since a successful build makes at
    // least one. buildAreas() then fills the lists itself, so the loop over unread lists is needed
    // only when the columns already exist.
    connect(m_db, &JorvDB::freeAgain, this, [this] {
        if (!m_viewer[0]) {
            // The displays show their areas' state at once.
            if (buildAreas() && m_engine)
                m_engine->refreshAnzeige();
            return;
        }
        for (int area = 1; area <= maxAreas; ++area) {
            if (m_unread[area - 1])
                updateErgebnis(area);
        }
    });
}

// May succeed only once: a second success would add another set of widgets and timer connections
// over the first. The callback always returns true, so a failure here comes from the read itself
// and not from the value of the count.
bool DuvuvErgebnisseEinlesen::buildAreas()
{
    int count = 0;
    const FileRead read = m_db->read([&count] {
        count = getAreaCount();
        return true;
    });
    if (!read.read()) {
        // How many areas there are is not known: no column stands for a
        // number the file did not give.
        if (!m_areasUnread) {
            // Created at the first failure and reused by later ones, which only replace its text.
            m_areasUnread = new QLabel(this);
            m_areasUnread->setObjectName(QStringLiteral("areasUnread"));
            m_areasUnread->setWordWrap(true);
            m_areasUnread->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            m_grid->addWidget(m_areasUnread, 0, 0);
        }
        m_areasUnread->setText(unreadText(read.reason));
        return false;
    }
    // Frees grid cell 0,0 for the first area's display. On a first successful read the pointer is
    // null and the delete does nothing.
    delete m_areasUnread;
    m_areasUnread = nullptr;

    // Keeps the count within the fixed arrays: 0 gives one column, 5 gives three.
    const int areas = qBound(1, count, maxAreas);
    auto* rising = new QCheckBox(tr("aufsteigende Wertung"), this);
    rising->setObjectName(QStringLiteral("aufsteigendeWertung"));
    m_grid->addWidget(rising, 1, 0, 1, areas, Qt::AlignCenter);

    for (int i = 0; i < areas; ++i) {
        const int area = i + 1;
        auto* frame = new QFrame(this);
        frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        frame->setLineWidth(2);
        QPalette white = frame->palette();
        white.setColor(QPalette::Window, Qt::white);
        white.setColor(QPalette::Button, Qt::white);
        white.setColor(QPalette::Base, Qt::white);
        frame->setPalette(white);
        frame->setAutoFillBackground(true);
        auto* frameLayout = new QVBoxLayout(frame);
        frameLayout->setContentsMargins(0, 0, 0, 0);
        m_viewer[i] = new WertungViewer(frame);
        m_viewer[i]->setFixedSize(viewerWidth, viewerHeight);
        m_viewer[i]->showProgress(true);
        frameLayout->addWidget(m_viewer[i]);
        m_grid->addWidget(frame, 0, i, Qt::AlignCenter);
        connect(rising, &QCheckBox::toggled, m_viewer[i], &WertungViewer::useErwirtschaftet);

        m_grid->addWidget(
            new QLabel(QStringLiteral("<b>") + tr("Fläche %1").arg(area) + QStringLiteral("</b></html>"), this), 2, i,
            Qt::AlignCenter);

        m_ergebnisView[i] = new JorvTextView(this, 0);
        m_ergebnisView[i]->setObjectName(QStringLiteral("ergebnis%1").arg(area));
        m_ergebnisView[i]->setFitMode(1);
        m_ergebnisView[i]->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // The lists fill their cells: they grow with the window.
        m_grid->addWidget(m_ergebnisView[i], 3, i);
        m_rebuild[i].setSingleShot(true);
        m_rebuild[i].setInterval(rebuildDelay);
        // The area is captured by value because the loop variable is gone when the timer fires.
        connect(&m_rebuild[i], &QTimer::timeout, this, [this, area] { updateErgebnis(area); });

        auto* buttons = new QHBoxLayout();
        buttons->addStretch(10);
        auto* all = new QPushButton(tr("alle Wertungen"), this);
        all->setObjectName(QStringLiteral("alleWertungen%1").arg(area));
        buttons->addWidget(all);
        buttons->addStretch(10);
        auto* pause = new QPushButton(tr("Pause"), this);
        pause->setObjectName(QStringLiteral("pause%1").arg(area));
        buttons->addWidget(pause);
        buttons->addSpacing(10);
        m_grid->addLayout(buttons, 4, i);
        // The explicit id is what idPressed later delivers: the button in column 0 reports 1.
        m_wertungenGroup->addButton(all, area);
        m_pauseGroup->addButton(pause, area);
    }
    m_grid->setRowStretch(3, 100);
    m_grid->setRowStretch(4, 10);

    // Filled directly and not through the timers, so the lists have content as soon as the columns
    // exist.
    for (int area = 1; area <= areas; ++area)
        updateErgebnis(area);
    return true;
}

// The result is rich text, so the reason is escaped to keep characters such as < from being taken
// as markup.
QString DuvuvErgebnisseEinlesen::unreadText(const QString& reason)
{
    return QStringLiteral("<b>") + tr("Die Ergebnisse können gerade nicht gelesen werden.") + QStringLiteral("</b><br>")
           + reason.toHtmlEscaped() + QStringLiteral("<br>") + tr("Sie werden wieder gelesen, sobald die Datei frei ist.");
}

DuvuvErgebnisseEinlesen::~DuvuvErgebnisseEinlesen() = default;

bool DuvuvErgebnisseEinlesen::modified()
{
    return false;
}

WertungViewer* DuvuvErgebnisseEinlesen::viewer(int flaeche) const
{
    return viewerAt(flaeche);
}

JorvTextView* DuvuvErgebnisseEinlesen::ergebnisView(int flaeche) const
{
    return flaeche >= 0 && flaeche < maxAreas ? m_ergebnisView[flaeche] : nullptr;
}

// Null for an index outside 0..2 and also for an area without a column, as the array starts
// zeroed. The live slots rely on this and may therefore be called before the columns are built.
WertungViewer* DuvuvErgebnisseEinlesen::viewerAt(int flaeche) const
{
    return flaeche >= 0 && flaeche < maxAreas ? m_viewer[flaeche] : nullptr;
}

void DuvuvErgebnisseEinlesen::Ampel(bool rot, int flaeche)
{
    if (WertungViewer* viewer = viewerAt(flaeche))
        viewer->Ampel(rot);
}

void DuvuvErgebnisseEinlesen::Platz(int platz, int flaeche)
{
    if (WertungViewer* viewer = viewerAt(flaeche))
        viewer->Platz(platz);
}

void DuvuvErgebnisseEinlesen::NextStarter(const NetStarterLong* starter, int flaeche)
{
    if (WertungViewer* viewer = viewerAt(flaeche))
        viewer->NextStarter(starter);
}

// The starter is only passed on to the viewer; no pointer to it is kept here.
void DuvuvErgebnisseEinlesen::AnzeigeWertung(const NetStarter* starter, int flaeche)
{
    if (WertungViewer* viewer = viewerAt(flaeche))
        viewer->AnzeigeWertung(starter);
}

void DuvuvErgebnisseEinlesen::startClock(int time, int flaeche)
{
    if (WertungViewer* viewer = viewerAt(flaeche))
        viewer->displayClock()->start(time);
}

void DuvuvErgebnisseEinlesen::stopClock(int flaeche)
{
    if (WertungViewer* viewer = viewerAt(flaeche))
        viewer->displayClock()->stop();
}

void DuvuvErgebnisseEinlesen::resetClock(int flaeche)
{
    if (WertungViewer* viewer = viewerAt(flaeche))
        viewer->displayClock()->resetClock();
}

void DuvuvErgebnisseEinlesen::Pause(bool on, int flaeche)
{
    // The viewer gets the area number while paused and 0 when the pause ends, so index 0 has to be
    // shifted: a pause of the first area arrives as 1.
    if (WertungViewer* viewer = viewerAt(flaeche))
        viewer->showPause(on ? flaeche + 1 : 0);
}

// Reads and shows the list in one go. It also runs for areas without a column, where the missing
// view ends it before anything is read.
void DuvuvErgebnisseEinlesen::updateErgebnis(int flaeche)
{
    if (flaeche < 1 || flaeche > maxAreas || !m_ergebnisView[flaeche - 1])
        return;
    JorvTextView* view = m_ergebnisView[flaeche - 1];
    // This rebuild also covers sheets still waiting for the timer; left running, it would build
    // the same list a second time.
    m_rebuild[flaeche - 1].stop();

    // The list of the current competition, as one state of the file: a
    // competition the file did not name is no competition without starts.
    ACStartResultlist list;
    const FileRead read = m_db->read([&] {
        int competition = 0;
        if (!readCurrentWettkampf(competition))
            return false;
        list = ACStartResultlist::ofArea(m_db, m_reglement, competition, flaeche);
        return list.readError.isEmpty();
    });
    QString text;
    // Set anew by each attempt, so a successful read takes the area off the list of those retried
    // when the file is free.
    m_unread[flaeche - 1] = !read.read();
    if (m_unread[flaeche - 1]) {
        // Read again once the file is free.
        text = unreadText(read.reason);
    } else if (list.entries.isEmpty()) {
        text = tr("Zur Zeit stehen noch keine Daten zur Verfügung");
    } else {
        list.sortByStartNr();
        list.toHtml(text, ACStartResultlist::FinishedFirst, listFlags);
    }

    // The explanation's long sentences wrap in the view's own type: fitted
    // to the width they would shrink out of sight.
    view->setFitMode(m_unread[flaeche - 1] ? 0 : 1);
    // Taken before the text is replaced, which can move the scroll bar. Setting it back is limited
    // to the new range: a position of 400 in a list that now scrolls only to 250 ends at 250.
    const int position = view->verticalScrollBar()->value();
    view->newText(text);
    if (position != 0)
        view->verticalScrollBar()->setValue(position);
}

// Only finds the area and starts its timer; the list itself is read when the timer fires. Starting
// a running timer begins the wait again: sheets at 0, 30 and 60 ms lead to one rebuild at about
// 110 ms.
void DuvuvErgebnisseEinlesen::wertungReceived(int WbId)
{
    Starter_t starter;
    std::memset(&starter, 0, sizeof starter);
    if (!m_db->getStarterById(starter, WbId)) {
        // Whose area it is could not be read: every area is read again.
        for (int area = 1; area <= maxAreas; ++area) {
            if (m_ergebnisView[area - 1])
                m_rebuild[area - 1].start();
        }
        return;
    }
    // The hundreds of the start number give the area: 215 belongs to area 2. Numbers below 100
    // give 0 and those from 400 on give 4 or more, and both are ignored by the range check.
    const int flaeche = starter.StartNr / 100;
    if (flaeche >= 1 && flaeche <= maxAreas && m_ergebnisView[flaeche - 1])
        m_rebuild[flaeche - 1].start();
}
