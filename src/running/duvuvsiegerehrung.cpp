/*
 * Runs the award ceremony dialog: it reads the disciplines, waits until the Chiefs are in pause,
 * then ranks the chosen discipline and passes discipline and limit to the displays. The
 * constructor reads the disciplines and the area count first, because the pause requests and the
 * later check go by that count. A click on a discipline and a change of the limit both end in
 * selectDiszi(), which reads, sorts, cuts and shows the ranking in one go. A refused read leaves a
 * text in m_disciplinesUnread or m_rankingUnread; these texts feed the notice and tell readAgain()
 * what to repeat.
 */
#include "duvuvsiegerehrung.h"

#include "core/helpers.h"
#include "core/usermessages.h"
#include "duvuvnetengine.h"
#include "duvuvsettings.h"
#include "frame/jorvdblisting.h"
#include "model/rorezarivivezedb.h"
#include "rangliste.h"
#include "sheets/acstartresultlist.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The ids of the three radio buttons; the button group hands them to limitTypeChanged(), so they
// must stay distinct.
const int limitAll = 0;
const int limitPodium = 1;
const int limitUpTo = 2;
const int podiumPlaces = 3;
const int initialUpTo = 6;
const int resultsListOptions = 2;

// Shared by all dialogs of the program and read when a dialog is constructed, so a new value has
// no effect on a check already scheduled.
int checkDelay = 2000;

// Keeps the first limit entries and every further one that shares the last
// kept entry's place.
void cutToLimit(QList<ACStartResult>& entries, int limit)
{
    // A limit of 0 means all starters, and a list no longer than the limit has nothing to cut.
    if (limit <= 0 || entries.size() <= limit)
        return;
    // The entries must already be sorted by result. With limit 3 and the places 1, 2, 3, 3, 5,
    // lastPlace is 3, keep grows from 3 to 4 and only the entry on place 5 goes. A last place of 0
    // or less counts as no tie, so the cut is then made exactly at the limit.
    int keep = limit;
    const int lastPlace = entries.at(limit - 1).place;
    while (lastPlace > 0 && keep < entries.size() && entries.at(keep).place == lastPlace)
        ++keep;
    entries.erase(entries.begin() + keep, entries.end());
}

} // namespace

int DuvuvSiegerehrung::checkDelayMs()
{
    return checkDelay;
}

void DuvuvSiegerehrung::setCheckDelayMs(int ms)
{
    checkDelay = ms;
}

DuvuvSiegerehrung::DuvuvSiegerehrung(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement,
                                     DuvuvNetEngine* engine)
    : JorvDialog(parent, db, reglement, QPixmap()), m_wettkampf(0), m_db(db), m_netEngine(engine)
{
    setWindowTitle(QStringLiteral("Velto ") + tr("Siegerehrung") + QStringLiteral(" - Qt"));
    auto* outer = new QVBoxLayout(this);
    m_readNotice = newReadNotice(this);
    outer->addWidget(m_readNotice);
    auto* layout = new QHBoxLayout();
    outer->addLayout(layout);
    auto* left = new QVBoxLayout();
    layout->addLayout(left);

    auto* limitRow = new QHBoxLayout();
    left->addLayout(limitRow);
    auto* limitGroup = new QButtonGroup(this);
    limitGroup->setExclusive(true);
    auto* all = new QRadioButton(tr("alle Starter"), this);
    all->setChecked(true);
    limitGroup->addButton(all, limitAll);
    limitRow->addWidget(all);
    limitRow->addSpacing(10);
    limitRow->addStretch(10);
    auto* podium = new QRadioButton(tr("nur Podest"), this);
    limitGroup->addButton(podium, limitPodium);
    limitRow->addWidget(podium);
    limitRow->addSpacing(10);
    limitRow->addStretch(10);
    auto* upTo = new QRadioButton(tr("bis Platz:"), this);
    limitGroup->addButton(upTo, limitUpTo);
    limitRow->addWidget(upTo);
    m_limitBox = new QSpinBox(this);
    m_limitBox->setObjectName(QStringLiteral("limitBox"));
    m_limitBox->setRange(1, 99);
    m_limitBox->setSingleStep(1);
    m_limitBox->setValue(initialUpTo);
    limitRow->addWidget(m_limitBox);
    connect(limitGroup, &QButtonGroup::idClicked, this, &DuvuvSiegerehrung::limitTypeChanged);
    connect(m_limitBox, qOverload<int>(&QSpinBox::valueChanged), this, &DuvuvSiegerehrung::limitChanged);
    // The group signals clicks only, so the state for the preselected button is set by hand: limit
    // 0 and a disabled spin box. The discipline group does not exist yet, which is why
    // limitChanged() tests its pointer.
    limitTypeChanged(limitGroup->checkedId());

    m_disziFrame = new QFrame();
    m_disziFrame->setObjectName(QStringLiteral("disziFrame"));
    new QVBoxLayout(m_disziFrame);
    m_disziGroup = new QButtonGroup(this);
    m_disziGroup->setExclusive(true);
    // Needs the notice, the frame with its layout and the group made above, as it fills all of
    // them.
    readDisciplines();
    connect(m_disziGroup, &QButtonGroup::idClicked, this, &DuvuvSiegerehrung::selectDiszi);
    auto* scroll = new QScrollArea(this);
    // Tab goes to the disciplines, never to the area's frame.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(m_disziFrame);
    scroll->setWidgetResizable(true);
    left->addWidget(scroll);
    // Disabled until checkChiefs() finds the areas in pause or the user decides to go on
    // regardless.
    m_disziFrame->setEnabled(false);

    m_rangliste = new Rangliste(this);
    m_rangliste->setTexts(tr("Siegerehrung"), QString(QLatin1String("")));
    connect(m_rangliste, &Rangliste::endPage, m_rangliste, &Rangliste::moveToTop);
    layout->addWidget(m_rangliste);

    // What the file would not give is read again once it is free.
    if (m_db)
        connect(m_db, &JorvDB::freeAgain, this, &DuvuvSiegerehrung::readAgain);

    if (m_netEngine) {
        // Goes by m_areas, which readDisciplines() has set above if the file gave it.
        for (int area : ceremonyAreas())
            m_netEngine->requestPause(area);
        m_netEngine->sendAllErgebnisLists();
        // The dialog is the timer's context object, so a dialog destroyed within the delay is not
        // called any more.
        QTimer::singleShot(checkDelay, this, &DuvuvSiegerehrung::checkChiefs);
    }
}

DuvuvSiegerehrung::~DuvuvSiegerehrung()
{
    if (m_netEngine)
        m_netEngine->sendSiegerehrung(0, 0);
}

void DuvuvSiegerehrung::checkChiefs()
{
    // Areas count from 1 and the engine's status from 0, hence area - 1. An area without a status
    // counts as not in pause, so it is named in the question rather than passed over.
    QStringList notInPause;
    for (int area : ceremonyAreas()) {
        const FlaecheStatus* status = m_netEngine ? m_netEngine->getFlaecheStatus(area - 1) : nullptr;
        if (!status || !status->pause)
            notInPause << QString::number(area);
    }
    // Also the case when ceremonyAreas() gives no area at all: there is nobody to wait for.
    if (notInPause.isEmpty()) {
        m_disziFrame->setEnabled(true);
        return;
    }
    UserPrompt prompt;
    prompt.kind = UserPrompt::Question;
    prompt.icon = QMessageBox::Question;
    prompt.title = windowTitle();
    prompt.text = tr("Die Chiefs der <b>Flächen %1</b> befinden sich <b>nicht in der Pause!</b><br><br>"
                     "Wollen Sie trotzdem die Siegerehrung durchführen?")
                      .arg(notInPause.join(QStringLiteral(", ")));
    prompt.buttons = QMessageBox::Yes | QMessageBox::Abort;
    prompt.defaultButton = QMessageBox::Abort;
    prompt.parent = this;
    // Any answer but Yes closes the dialog.
    if (askUser(prompt).button == QMessageBox::Yes)
        m_disziFrame->setEnabled(true);
    else
        close();
}

void DuvuvSiegerehrung::readDisciplines()
{
    // The competition the office runs and its area count, which a file
    // another program held at the opening did not tell, with its starts as
    // one state of the file.
    int current = 0;
    // Results go into locals first and reach the members only after the whole read succeeded. The
    // getters answer defaults on a refused read, so areas may hold a mere default until
    // read.read() is checked.
    int areas = 0;
    ACStartResultlist competition;
    const auto ask = [&] {
        areas = getAreaCount();
        if (!readCurrentWettkampf(current))
            return false;
        competition = ACStartResultlist(m_db, reglement, current, -1);
        return competition.readError.isEmpty();
    };
    const FileRead read = readSettings(ask, m_db);
    m_disciplinesUnread = read.read() ? QString() : unreadText(read.held(), read.reason, true);
    showReadNotice();
    if (!read.read())
        return;
    m_wettkampf = current;
    m_areas = areas;
    QList<JorvDBString> disciplines;
    competition.getDisziplinen(disciplines);
    // Buttons are added without removing earlier ones. That is enough because a successful read
    // empties m_disciplinesUnread, and readAgain() calls this method only while that text is not
    // empty.
    for (const JorvDBString& discipline : qAsConst(disciplines)) {
        auto* button = new QRadioButton(discipline.text, m_disziFrame);
        m_disziFrame->layout()->addWidget(button);
        m_disziGroup->addButton(button, discipline.id);
    }
}

void DuvuvSiegerehrung::selectDiszi(int combinedDiszi)
{
    // The ranking and the settings it is shown with (the decimal mark, the
    // order of names) as one state of the file.
    ACStartResultlist list;
    // Reached from a click, from limitChanged() and from readAgain(), so it always works with the
    // current m_limit.
    QString html;
    const auto rank = [&] {
        list = ACStartResultlist::finishedOnly(ACStartResultlist(m_db, reglement, m_wettkampf, combinedDiszi));
        if (!list.readError.isEmpty())
            return false;
        // Sorting comes before the cut, since cutToLimit() keeps the front of the list and
        // compares neighbouring places.
        list.sortByResult();
        cutToLimit(list.entries, m_limit);
        list.toHtml(html, ACStartResultlist::ResultList, resultsListOptions);
        return true;
    };
    const FileRead read = readSettings(rank, m_db);
    QAbstractButton* checked = m_disziGroup->checkedButton();
    const QString title = checked ? checked->text() : tr("Diszi");
    m_rankingUnread = read.read() ? QString() : unreadText(read.held(), read.reason, false);
    showReadNotice();
    if (!m_rankingUnread.isEmpty()) {
        // No empty ranking for a discipline the file would not give, and
        // the displays are told once it is read.
        m_unreadDiszi = combinedDiszi;
        // The reason is escaped before its line breaks become tags; the other way round the tags
        // would be shown as text.
        m_rangliste->setTexts(title, QStringLiteral("<p>") + m_rankingUnread.toHtmlEscaped().replace(
                                                                 QLatin1Char('\n'), QStringLiteral("<br>"))
                                         + QStringLiteral("</p>"));
        return;
    }
    m_rangliste->setTexts(title, html);
    // The displays get the limit, not the cut list; 0 stands for all places.
    if (m_netEngine)
        m_netEngine->sendSiegerehrung(combinedDiszi, m_limit);
}

QList<int> DuvuvSiegerehrung::ceremonyAreas() const
{
    // With an area count of 2 this gives 1 and 2. With no count yet and links for the engine's
    // indexes 0 and 2 it gives 1 and 3; without an engine it is then empty.
    QList<int> areas;
    for (int area = 1; area <= 3; ++area) {
        // Without the file's count: the areas whose Chief the engine links
        // (it links those of the configured areas only).
        if (m_areas > 0 ? area <= m_areas : m_netEngine && m_netEngine->linkState(area - 1) != LinkIdle)
            areas << area;
    }
    return areas;
}

QString DuvuvSiegerehrung::unreadText(bool held, const QString& reason, bool disciplines)
{
    // Only a file held by another program is promised a further read; for other failures the text
    // gives just the reason.
    if (held) {
        return (disciplines ? tr("Die Disziplinen können gerade nicht gelesen werden: %1")
                            : tr("Die Rangliste kann gerade nicht gelesen werden: %1"))
                   .arg(JorvDB::busyText())
               + QLatin1Char('\n')
               + (disciplines ? tr("Sie werden wieder gelesen, sobald die Datei frei ist.")
                              : tr("Sie wird wieder gelesen, sobald die Datei frei ist."));
    }
    return (disciplines ? tr("Die Disziplinen können nicht gelesen werden: %1")
                        : tr("Die Rangliste kann nicht gelesen werden: %1"))
        .arg(reason);
}

void DuvuvSiegerehrung::showReadNotice()
{
    // Both texts may be set at once, and each then takes its own line. With neither set the label
    // is hidden.
    QStringList lines;
    for (const QString* text : {&m_disciplinesUnread, &m_rankingUnread}) {
        if (!text->isEmpty())
            lines << *text;
    }
    m_readNotice->setText(lines.join(QLatin1Char('\n')));
    m_readNotice->setVisible(!lines.isEmpty());
}

void DuvuvSiegerehrung::readAgain()
{
    // The disciplines come first, because this read also sets m_wettkampf, which selectDiszi()
    // needs for the ranking.
    if (!m_disciplinesUnread.isEmpty())
        readDisciplines();
    // The ranking the file would not give, unless another discipline was
    // chosen meanwhile.
    if (!m_rankingUnread.isEmpty()) {
        // checkedId() is -1 while no button is checked; the discipline noted at the failed read is
        // then used.
        const int checked = m_disziGroup->checkedId();
        selectDiszi(checked != -1 ? checked : m_unreadDiszi);
    }
}

void DuvuvSiegerehrung::limitTypeChanged(int type)
{
    if (type == limitPodium)
        limitChanged(podiumPlaces);
    else if (type == limitUpTo)
        limitChanged(m_limitBox->value());
    else
        limitChanged(0);
    // The box is open to input only for its own choice, so a change in it cannot override the
    // limit of the other two.
    m_limitBox->setEnabled(type == limitUpTo);
}

void DuvuvSiegerehrung::limitChanged(int limit)
{
    // Called for the radio buttons and directly by the spin box. The ranking is read anew rather
    // than cut further, as a raised limit needs entries that an earlier cut dropped.
    m_limit = limit;
    // Without a chosen discipline only the limit is kept; the ranking
    // follows once one is chosen.
    if (m_disziGroup && m_disziGroup->checkedId() != -1)
        selectDiszi(m_disziGroup->checkedId());
}
