/*
 * Shows the starter on a competition area with points, standing, clock and logo. Records enter
 * through NextStarter() and AnzeigeWertung() and are kept in currentStarter; displayNextStarter()
 * puts a new starter on the labels. A final score begins a hold of finalHold seconds during which
 * newer records are stored but not fully displayed. The clock's signals change the light and, from
 * the second minute on, can load rankingList, which showStanding() compares with the score as text
 * or as a drawn scale. A few flags, such as wertungAllowed and deltaShown, decide which labels are
 * visible.
 */
#include "wertungviewer.h"

#include "core/basetext.h"
#include "core/helpers.h"
#include "core/programfolder.h"
#include "core/usermessages.h"
#include "frame/dateidialog.h"
#include "frame/resizelabel.h"
#include "jorvtextview.h"
#include "net/netstore.h"
#include "runningtime.h"
#include "veltoclock.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

// A final score stays on the display at least this long (seconds).
const int finalHold = 15;
const QColor redLight(255, 64, 64);
const QColor greenLight(0, 233, 0);
const QColor highlight(QStringLiteral("yellow"));

// Weighted brightness from 0 to 255, with green counting most: yellow gives (0.299 + 0.587) * 255,
// cut to 225. setHighlight() compares such values.
int lightness(const QColor& colour)
{
    return int((0.299 * colour.redF() + 0.587 * colour.greenF() + 0.114 * colour.blueF()) * 255);
}

// The empty palette lets the widget inherit its colours again. The fill flag switched off here is
// also what reapplyLight() reads to tell whether the light is showing.
void clearColours(QWidget* widget)
{
    widget->setAutoFillBackground(false);
    widget->setPalette(QPalette());
}

// Leaves the text colour alone: if Achtung() has given the clock black digits, they stay black
// when minute() turns its background red.
void fill(QWidget* widget, const QColor& background)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, background);
    widget->setPalette(pal);
    widget->setAutoFillBackground(true);
}

void fill(QWidget* widget, const QColor& background, const QColor& text)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, text);
    widget->setPalette(pal);
    widget->setAutoFillBackground(true);
}

ResizeLabel* newLabel(QWidget* parent, const char* name, const QString& sample, const QSize& share)
{
    auto* label = new ResizeLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setScaledSize(share);
    if (!sample.isEmpty())
        label->setText(sample);
    return label;
}

void makeBold(QWidget* widget)
{
    QFont bold = widget->font();
    bold.setWeight(75);
    widget->setFont(bold);
}

// The points of a record: hundredths, negative values as sent.
int signedPoints(quint32 points)
{
    // The record field is unsigned, so 4294967295 stands for -1 hundredth. Callers that must not
    // show a negative score limit the result to 0 themselves.
    return int(qint32(points));
}

// The fields of a running score, which begin a next-starter record too.
template <typename To, typename From>
void copyScoreFields(To& to, const From& from)
{
    // memcpy takes the size of the target, so a shorter source would be read past its end; the
    // assert stops such a change at compile time. Fields outside this list, such as club, Nation
    // and combinedID, keep their values in a next-starter record.
    static_assert(sizeof(to.name) == sizeof(from.name), "names of the same size");
    to.StartNr = from.StartNr;
    to.state = from.state;
    to.uebungen = from.uebungen;
    to.points = from.points;
    to.earned = from.earned;
    std::memcpy(to.name, from.name, sizeof(to.name));
}

// With the file's decimal mark (decimalMark()).
QString pointsText(int hundredths)
{
    return QString::fromLatin1(formatPoints(hundredths));
}

// The logo folders below the working directory, by logo type.
QString logoFolder(WertungViewer::LogoType type)
{
    switch (type) {
    case WertungViewer::LogoNation:
        return QStringLiteral("LOGOS/Nationen");
    case WertungViewer::LogoVerband:
        return QStringLiteral("LOGOS/Verband");
    case WertungViewer::LogoClub:
        return QStringLiteral("LOGOS/Clubs");
    default:
        return QString();
    }
}

// The name of a logo file: a nation, federation or club text made a safe
// file name.
QString logoKey(const QString& text)
{
    return DateiDialog::correctFilename(text, false);
}

// An information box of the display with one OK button.
void inform(QWidget* display, const QString& text)
{
    UserPrompt prompt;
    prompt.title = display->windowTitle();
    prompt.text = text;
    prompt.icon = QMessageBox::Information;
    prompt.buttons = QMessageBox::Ok;
    prompt.defaultButton = QMessageBox::Ok;
    prompt.parent = display->parentWidget();
    askUser(prompt);
}

// The texts of the list joined by ", " after each, for a box.
QString listed(const QStringList& texts)
{
    QString out;
    for (const QString& text : texts)
        out += text.toHtmlEscaped() + QStringLiteral(", ");
    return out;
}

} // namespace

WertungViewer::WertungViewer(QWidget* parent)
    : QWidget(parent)
{
    // The zeroed name of lastFinalStarter means that there is no previous result, and
    // displayNextStarter() then leaves the ranking text empty.
    std::memset(&currentStarter, 0, sizeof(currentStarter));
    std::memset(&lastFinalStarter, 0, sizeof(lastFinalStarter));
    buildLayout();

    // The clock is made without a parent widget, so the smart pointer is its owner. It is started
    // before its signals are connected; this first start therefore does not reach uhrStarted(),
    // which would send the still empty record through AnzeigeWertung().
    clock.reset(new VeltoClock(clockLabel));
    clock->start(0);
    connect(clock.get(), &VeltoClock::started, this, &WertungViewer::uhrStarted);
    connect(clock.get(), &VeltoClock::stopped, this, &WertungViewer::AmpelRot);
    connect(clock.get(), &VeltoClock::Achtung, this, &WertungViewer::Achtung);
    connect(clock.get(), &VeltoClock::minute, this, &WertungViewer::minute);

    progressBar->setTextVisible(false);
    progressBar->setContentsMargins(0, 0, 0, 0);
    progressBar->setRange(0, 30);
    progressBar->setValue(15);
    progressBar->setOrientation(Qt::Vertical);

    setHighlight(false);
    allowWertung(true);
    progressBar->hide();
    showDelta(true);
    // With LogoNone this also removes the sample flag that buildLayout() put into the logo label.
    setLogoType(LogoNone);
}

// Defined here, where VeltoClock is a complete type, as the smart pointer needs for deleting the
// clock.
WertungViewer::~WertungViewer() = default;

// The texts given to the labels are samples; they stay until displayNextStarter(), or the clock
// for its own label, replaces them.
void WertungViewer::buildLayout()
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("panel"));
    outer->addWidget(panel);
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    outer->addWidget(progressBar);

    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);

    // Row 1: discipline over start number and declared points; the clock.
    disziLabel = newLabel(panel, "disziLabel", QStringLiteral("4er Kunstradsport Schulerinnen U9"), QSize(60, 7));
    disziLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    disziLabel->setTextFormat(Qt::PlainText);
    startNrLabel = newLabel(panel, "startNrLabel", QStringLiteral("100"), QSize(15, 9));
    declaredLabel = newLabel(panel, "declaredLabel", QStringLiteral("233,00"), QSize(45, 10));
    clockLabel = newLabel(panel, "clockLabel", QStringLiteral("6:00"), QSize(25, 18));
    auto* disziRow = new QHBoxLayout;
    disziRow->addWidget(disziLabel);
    disziRow->addStretch(10);
    auto* numberRow = new QHBoxLayout;
    numberRow->addStretch(10);
    numberRow->addWidget(startNrLabel);
    numberRow->addWidget(declaredLabel);
    numberRow->addStretch(10);
    auto* headColumn = new QVBoxLayout;
    headColumn->addLayout(disziRow);
    headColumn->addLayout(numberRow);
    auto* row1 = new QHBoxLayout;
    row1->addLayout(headColumn);
    row1->addStretch(10);
    row1->addWidget(clockLabel);
    column->addLayout(row1);
    column->addStretch(10);

    // Row 2: logo and name.
    logoLabel = newLabel(panel, "logoLabel", QString(), QSize(30, 25));
    logoLabel->setImage(languagePath(QStringLiteral("DE/flag.png")));
    nameLabel = newLabel(panel, "nameLabel", QString(), QSize(0, 25));
    // Plain text, so a name or club with markup characters is shown as it is and not read as rich
    // text.
    nameLabel->setTextFormat(Qt::PlainText);
    nameLabel->setWordWrap(true);
    nameLabel->setText(QStringLiteral("Anna-Katharina Mustermann-Beispiel"));
    auto* row2 = new QHBoxLayout;
    row2->addStretch(10);
    row2->addWidget(logoLabel);
    row2->addStretch(10);
    row2->addWidget(nameLabel);
    row2->addStretch(10);
    column->addLayout(row2);
    column->addStretch(10);

    // Row 3: place, score, gaps and the club.
    placeLabel = newLabel(panel, "placeLabel", QStringLiteral("1."), QSize(15, 30));
    scoreLabel = newLabel(panel, "scoreLabel", QStringLiteral("233,67"), QSize(70, 30));
    deltaUpLabel = newLabel(panel, "deltaUpLabel", QStringLiteral("(0.12)"), QSize(15, 15));
    deltaDownLabel = newLabel(panel, "deltaDownLabel", QStringLiteral("(12.12)"), QSize(15, 15));
    infoLabel = newLabel(panel, "infoLabel", QString(), QSize(100, 30));
    infoLabel->setTextFormat(Qt::PlainText);
    infoLabel->setText(QStringLiteral("RV Musterstadt-Beispielhausen 1896"));
    auto* deltas = new QVBoxLayout;
    deltas->addWidget(deltaUpLabel);
    deltas->addWidget(deltaDownLabel);
    auto* row3 = new QHBoxLayout;
    row3->addSpacing(10);
    row3->addWidget(placeLabel);
    row3->addStretch(10);
    row3->addWidget(scoreLabel);
    row3->addStretch(10);
    row3->addLayout(deltas);
    row3->addWidget(infoLabel);
    row3->addSpacing(10);
    column->addLayout(row3);
    column->addStretch(30);

    // rankingView and graphLabel stand one below the other but are used in turn: showRankingText()
    // shows the first and hides the second, drawStandingScale() does the reverse.
    rankingView = new JorvTextView(panel, -1);
    rankingView->setObjectName(QStringLiteral("rankingView"));
    rankingView->setFitMode(3);
    rankingView->setFrameShape(QFrame::Panel);
    rankingView->setLineWidth(0);
    rankingView->viewport()->setAutoFillBackground(false);
    rankingView->setSizePercent(QSize(100, 22));
    column->addWidget(rankingView);

    graphLabel = newLabel(panel, "graphLabel", QString(), QSize(100, 22));
    graphLabel->hide();
    column->addWidget(graphLabel);

    for (QWidget* label : { static_cast<QWidget*>(scoreLabel), static_cast<QWidget*>(declaredLabel),
                            static_cast<QWidget*>(infoLabel), static_cast<QWidget*>(deltaUpLabel),
                            static_cast<QWidget*>(deltaDownLabel) })
        makeBold(label);
}

bool WertungViewer::event(QEvent* e)
{
    const bool handled = QWidget::event(e);
    if (e->type() == QEvent::Move)
        adjustSizes();
    return handled;
}

void WertungViewer::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    adjustSizes();
}

void WertungViewer::adjustSizes()
{
    progressBar->setFixedWidth(width() / 50);
    // drawStandingScale() takes the same 22 % for its picture, so the area keeps its height when
    // text and scale change places: a height of 1000 gives 220.
    rankingView->setFixedHeight(height() * 22 / 100);
}

// Traffic light.

void WertungViewer::setLight(const QColor& background, const QColor& text)
{
    fill(startNrLabel, background, text);
    fill(nameLabel, background, text);
}

void WertungViewer::AmpelRot()
{
    setLight(redLight, redLightText);
    ampelRed = true;
}

void WertungViewer::AmpelGruen()
{
    setLight(greenLight, greenLightText);
    ampelRed = false;
}

// Under the highlight the colour is merely remembered, and setHighlight(false) paints it later
// from ampelRed. AmpelRot() and AmpelGruen() called directly, as by the clock's stopped(), paint
// at once.
void WertungViewer::Ampel(bool rot)
{
    if (highlightOn)
        ampelRed = rot;
    else if (rot)
        AmpelRot();
    else
        AmpelGruen();
}

void WertungViewer::reapplyLight()
{
    // An unfilled label means that the light is not showing, as after a clock start or under the
    // highlight, and it must not come back through this call.
    if (!startNrLabel->autoFillBackground())
        return;
    if (ampelRed)
        AmpelRot();
    else
        AmpelGruen();
}

void WertungViewer::setStartNumber(int nr)
{
    startNrLabel->setText(QString::number(nr));
    // A new starter begins without the warning colours of the clock and with a red light; under
    // the highlight the red is just noted in ampelRed.
    clearColours(clockLabel);
    if (highlightOn)
        ampelRed = true;
    else
        AmpelRot();
}

void WertungViewer::setHighlight(bool on)
{
    if (on) {
        clearColours(startNrLabel);
        const int yellow = lightness(highlight);
        const int background = lightness(palette().color(QPalette::Window));
        const int text = lightness(palette().color(QPalette::WindowText));
        // Yellow replaces whichever colour it resembles more. On white (255) with black text (0)
        // its 225 is 30 away from the background and 225 from the text, so the background turns
        // yellow; on black with white text the text does. A second call while highlighted comes to
        // the same choice.
        if (std::abs(yellow - background) < std::abs(yellow - text)) {
            fill(this, highlight);
        } else {
            QPalette pal = palette();
            pal.setColor(QPalette::WindowText, highlight);
            setPalette(pal);
        }
        highlightOn = true;
        return;
    }
    clearColours(this);
    highlightOn = false;
    if (ampelRed)
        AmpelRot();
    else
        AmpelGruen();
}

// Clock events.

void WertungViewer::uhrStarted()
{
    clearColours(clockLabel);
    clearColours(startNrLabel);
    clearColours(nameLabel);
    NetStarter running = currentScore();
    // uebungen takes the bar's present position, so AnzeigeWertung() renews the score and leaves
    // the bar where it is.
    running.uebungen = quint8(progressBar->value());
    AnzeigeWertung(&running);
    // During a final hold AnzeigeWertung() copies the bar position into currentStarter; the full
    // number is put back here.
    currentStarter.uebungen = quint8(progressMax);
}

void WertungViewer::Achtung()
{
    fill(clockLabel, highlight, QColor(QStringLiteral("black")));
}

void WertungViewer::minute(int min)
{
    if (min >= 5)
        fill(clockLabel, redLight);
    // Loads the ranking when the progress of the bar has not already done so in AnzeigeWertung().
    // A list that stays empty is asked for again at the next full minute.
    if (min >= 2 && rankingList.entries.isEmpty()) {
        // The previous starter's line does not come back.
        showLastResult(0, nullptr, 0, nullptr);
        refreshRanking();
        lastFinalStarter.name[0] = '\0';
    }
}

// Next starter.

void WertungViewer::NextStarter(const NetStarterLong* starter)
{
    // A record with number 999 is passed over, here as in AnzeigeWertung(), and leaves the display
    // unchanged.
    if (!starter || starter->StartNr == 999)
        return;
    storeNextStarter(starter);
}

void WertungViewer::storeNextStarter(const NetStarterLong* starter)
{
    // AnzeigeWertung() hands in currentStarter itself, already filled, and then there is nothing
    // to copy.
    if (starter != &currentStarter)
        currentStarter = *starter;
    progressMax = currentStarter.uebungen;
    // The record is stored at once, but its display waits until the final score has had its time:
    // a final 4 seconds ago leaves 15 - 4 = 11. displayNextStarter() reads currentStarter when it
    // runs, so of several records arriving during the wait the newest is shown.
    const qint64 rest = finalHold - (RunningTime::currentSecs() - lastFinalTime);
    if (rest > 0)
        QTimer::singleShot(RunningTime::waitMSecs(int(rest)), this, &WertungViewer::displayNextStarter);
    else
        displayNextStarter();
}

void WertungViewer::displayNextStarter()
{
    if (lastFinalStarter.name[0]) {
        const bool withNation = logoType == LogoNation;
        showLastResult(lastFinalStarter.StartNr, lastFinalStarter.name, signedPoints(lastFinalStarter.points),
                       withNation ? lastFinalStarter.Nation : nullptr);
    } else {
        showRankingText(QStringLiteral(""));
    }
    // The store's name for the discipline goes first; without a store the text sent with the
    // record is used.
    if (netStore)
        disziLabel->setText(netStore->getDisziName(int(currentStarter.combinedID)));
    else
        disziLabel->setText(fromText(currentStarter.diszi, sizeof(currentStarter.diszi)));
    const int points = signedPoints(currentStarter.points);
    // The score starts from the declared points but not below 0, while declaredLabel shows the
    // value as sent, even a negative one.
    scoreLabel->setText(pointsText(std::max(0, points)));
    declaredLabel->setText(pointsText(points));
    nameLabel->setText(fromText(currentStarter.name, sizeof(currentStarter.name)));
    infoLabel->setText(fromText(currentStarter.club, sizeof(currentStarter.club)));
    progressBar->reset();
    progressBar->setRange(0, progressMax);
    progressBar->setValue(0);
    placeLabel->setText(QStringLiteral(""));
    deltaUpLabel->setText(QStringLiteral(""));
    deltaDownLabel->setText(QStringLiteral(""));

    // The light stays as it was; a starter already final, certified or
    // absent is shown highlighted.
    const bool red = ampelRed;
    setStartNumber(currentStarter.StartNr);
    // setStartNumber() has just set ampelRed to true; the saved value must be back before
    // setHighlight(), which paints the light from it.
    ampelRed = red;
    setHighlight(currentStarter.state > 3);

    // The old ranking belongs to the previous starter and perhaps another discipline. Emptying it
    // makes minute() or AnzeigeWertung() load a new one.
    rankingList.entries.clear();
    updateLogo();
}

void WertungViewer::showLastResult(int startNr, const char* name, int points, const char* nation)
{
    if (!name || !*name) {
        showRankingText(QStringLiteral(""));
        return;
    }
    QString text = QString::asprintf("<html><table width=\"100%%\"><tr><td>%d&nbsp;</td><td>", startNr);
    // name and nation must point to record fields, because the sizes passed on are those of the
    // fields. Each piece has its own arg() before it is appended, so a "%1" inside a name is not
    // taken for a placeholder.
    text += fromText(name, sizeof(NetStarter::name)).toHtmlEscaped();
    if (nation)
        text += QStringLiteral(" (%1)").arg(fromText(nation, sizeof(NetStarterLong::Nation)).toHtmlEscaped());
    text += QStringLiteral("</td><td align=\"right\">%1</td></tr></table></html>")
                .arg(pointsText(std::max(0, points)));
    showRankingText(text);
}

void WertungViewer::showRankingText(const QString& text)
{
    // While scores are not allowed the text is still handed to the view but nothing is shown; it
    // appears once allowWertung(true) makes the view visible.
    if (wertungAllowed) {
        rankingView->show();
        graphLabel->hide();
    }
    rankingView->newText(text);
}

// Scores.

NetStarter WertungViewer::currentScore() const
{
    NetStarter score;
    // Fields that copyScoreFields() does not fill stay zero instead of holding stray bytes.
    std::memset(&score, 0, sizeof(score));
    copyScoreFields(score, currentStarter);
    return score;
}

void WertungViewer::takeScore(const NetStarter& score)
{
    copyScoreFields(currentStarter, score);
}

// Takes one of three ways: a score for another starter number is treated as a new starter, a score
// during the final hold is just stored, and any other is displayed with its standing and progress.
// A final score then begins the next hold.
void WertungViewer::AnzeigeWertung(const NetStarter* starter)
{
    if (!starter || starter->StartNr == 999)
        return;
    const NetStarter s = *starter;

    if (s.StartNr != currentStarter.StartNr) {
        // The next starter's record went missing: this one is on the area.
        qDebug("NextStarter LOST for %d", int(s.StartNr));
        // takeScore() comes first, since storeNextStarter() reads progressMax from the stored
        // record. Number and name appear at once, the remaining labels after a running hold. A
        // score record carries no club, Verband or Nation, so these are emptied rather than left
        // from the previous starter.
        takeScore(s);
        nameLabel->setText(fromText(s.name, sizeof(s.name)));
        setStartNumber(s.StartNr);
        currentStarter.club[0] = '\0';
        currentStarter.Verband[0] = '\0';
        currentStarter.Nation[0] = '\0';
        storeNextStarter(&currentStarter);
        return;
    }

    // One second longer than the wait in storeNextStarter(), which gives a delayed next starter
    // time to reach the labels first: 15 seconds after the final this still applies, at 16 no
    // longer. A final record repeated within that time also ends here and does not prolong the
    // hold.
    if (RunningTime::currentSecs() - lastFinalTime < finalHold + 1) {
        // The final score stays; the newer one is only kept.
        takeScore(s);
        return;
    }

    const int maximum = progressBar->maximum();
    const int value = progressBar->value();
    // Loads the ranking once more than a third is done: with a maximum of 30, 10 is not enough (30
    // > 30 fails) and 11 is. value is the bar's position before this score moves it.
    if (rankingList.entries.isEmpty() && maximum > 1 && value * 3 > maximum)
        refreshRanking();
    int v = std::max(0, signedPoints(ascending ? s.earned : s.points));
    // Before the start, with the bar at 0, no uebungen and the clock held, the plain points are
    // shown. After that the factor applies, and the asterisks mark a factored value.
    if (withFactors && (value > 0 || s.uebungen > 0 || clock->isRunning())) {
        v = factorPoints(v, int(currentStarter.combinedID));
        scoreLabel->setText(QStringLiteral("* %1 *").arg(pointsText(v)));
    } else {
        scoreLabel->setText(pointsText(v));
    }
    // Stored as sent, without the factor, because factorPlace() applies the factor to this field
    // itself.
    currentStarter.points = s.points;
    // The standing is shown after two minutes or once the bar has passed a third; showStanding()
    // does nothing as long as the ranking is empty.
    if (clock->elapsedSeconds() > 120 || value * 3 > maximum)
        showStanding(v);

    qDebug("progress: %d -> %d max.: %d", value, int(s.uebungen), maximum);
    // A number above the bar's range is ignored, and the bar keeps its position.
    if (s.uebungen <= maximum)
        progressBar->setValue(s.uebungen);

    if (s.state == 4) {
        // The whole record is copied first, as it brings fields that a score lacks, such as Nation
        // for showLastResult(); number, points and name then come from this score. lastFinalTime
        // starts the hold.
        lastFinalStarter = currentStarter;
        lastFinalStarter.StartNr = s.StartNr;
        lastFinalStarter.points = s.points;
        std::memcpy(lastFinalStarter.name, s.name, sizeof(lastFinalStarter.name));
        lastFinalTime = RunningTime::currentSecs();
        setHighlight(true);
    }
}

// The text is placed into rich text unchanged, so callers must escape what comes from elsewhere,
// as displayRecord() does.
void WertungViewer::showBig(const QString& text)
{
    showRankingText(QStringLiteral("<html><center><font size=\"+2\"><b>%1</b></font></center></html>").arg(text));
}

void WertungViewer::Platz(int platz)
{
    // factorPlace() does more than return a text: it rewrites the score label and reloads the
    // ranking. Both happen even when the text is replaced just below.
    QString text = withFactors ? factorPlace(platz) : (QStringLiteral("%1. ") + tr("Platz")).arg(platz);
    if (netStore && netStore->isOOC(currentStarter.StartNr))
        text = tr("Ergebnis");
    showBig(text);
    // The large text now carries the place, so the small place label and the gaps from the running
    // comparison are emptied.
    placeLabel->setText(QStringLiteral(""));
    deltaUpLabel->setText(QStringLiteral(""));
    deltaDownLabel->setText(QStringLiteral(""));
}

void WertungViewer::displayRecord(int StartNr, QString name)
{
    // Compared with the number on the label and not with currentStarter, which during a final hold
    // may already be the next starter.
    const int shown = startNrLabel->text().toInt();
    if (StartNr == shown)
        showBig(name.toHtmlEscaped());
    else
        qDebug("startnumber differ: %d != %d", shown, StartNr);
}

// Standing, factors and logos.

void WertungViewer::setNetStore(NetStore* store)
{
    // The store may be null; the code that uses it tests for that and falls back to plain points,
    // the record's own texts or an empty ranking.
    netStore = store;
}

int WertungViewer::factorPoints(int points, int combinedId) const
{
    if (withFactors && netStore)
        return netStore->withFactor(points, combinedId);
    return points;
}

void WertungViewer::useFaktoren(bool on)
{
    if (on && (!netStore || !netStore->hasFactors())) {
        inform(this, tr("Es liegen z.Z. <b>noch keine Faktoren</b> vor!<br><br>"
                        "Bitte stellen Sie sicher, das diese noch vom Duvuv gesendet werden!<br>"
                        "Sonst wird der <b>Faktor 1.00</b> verwendet."));
    }
    // The factors are switched on even after the box has reported that there are none yet.
    withFactors = on;
    // A loaded list holds results of the former kind, with or without factors, which do not
    // compare with the coming scores, so it is fetched again. An empty list is left to be loaded
    // when it is needed.
    if (!rankingList.entries.isEmpty())
        refreshRanking();
}

void WertungViewer::useGraphicalRanglist(bool on)
{
    graphical = on;
}

QString WertungViewer::factorPlace(int platz)
{
    const int points = std::max(0, signedPoints(currentStarter.points));
    const int factored = netStore ? netStore->withFactor(points, int(currentStarter.combinedID)) : points;
    // Shows both values: the factored one between asterisks and the plain one after the slash.
    scoreLabel->setText(QStringLiteral("* %1 * / ").arg(pointsText(factored)) + pointsText(points));
    refreshRanking();

    const QString pattern = QStringLiteral("%1. ") + tr("Platz");
    if (rankingList.entries.isEmpty())
        return pattern.arg(platz);
    // The place among all disciplines, the area's own in parentheses.
    int overall = rankingList.entries.size() + 1;
    // The list runs from the highest result down, so the first entry that is not better gives the
    // place: with 210.00 on place 1 and 200.00 on place 2, a factored 205.00 comes out as 2. If no
    // entry qualifies, the place after the last remains.
    for (const ACStartResult& entry : qAsConst(rankingList.entries)) {
        if (entry.result <= factored) {
            overall = entry.place;
            break;
        }
    }
    return pattern.arg(overall) + QStringLiteral("  (%1)").arg(platz);
}

void WertungViewer::refreshRanking()
{
    // Emptied before the tests, so an early return leaves an empty list, which the callers take to
    // mean that there is no standing to show.
    rankingList.entries.clear();
    if (!netStore || netStore->isOOC(currentStarter.StartNr))
        return;
    QString title;
    ACStartResultlist list;
    if (withFactors) {
        netStore->fillFactorResultlist(title, list, true);
    } else {
        // The store is asked for area 1 only: the display knows no area.
        netStore->fillResultlist(title, list, int(currentStarter.combinedID), 1, false);
    }
    rankingList = ACStartResultlist::finishedOnly(list);
    const int shown = startNrLabel->text().toInt();
    // The starter on display is taken out, otherwise the running score would be compared with that
    // starter's own stored result. The loop ends at the removal, so the shifted indexes do not
    // matter.
    for (int i = 0; i < rankingList.entries.size(); ++i) {
        if (rankingList.entries.at(i).startNumber == shown) {
            rankingList.entries.removeAt(i);
            break;
        }
    }
}

void WertungViewer::showStanding(int value)
{
    const QList<ACStartResult>& entries = rankingList.entries;
    if (entries.isEmpty())
        return;
    if (graphical) {
        drawStandingScale(value);
        return;
    }

    // pos becomes the first entry that the score reaches or beats, which relies on results in
    // falling order. If every result is higher, it stays at the end of the list and just the last
    // entry is shown.
    int pos = entries.size();
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).result <= value) {
            pos = i;
            break;
        }
    }

    QString text = QStringLiteral("<html><table width=\"100%\">");
    QString upperGap;
    QString lowerGap;
    // At most two rows: the entry just above the score and the one it reaches. With 210.00 on
    // place 1, 200.00 on place 2 and a score of 205.00, both gaps are 5.00, the starter gets place
    // 2 and the second row is shown as 3. With an equal score both share the place and the lower
    // gap is zero.
    for (int i = std::max(0, pos - 1); i <= pos && i < entries.size(); ++i) {
        const ACStartResult& entry = entries.at(i);
        const int r = std::max(0, entry.result);
        // An entry without a valid place gives no row and blanks the starter's place.
        if (entry.place <= 0) {
            placeLabel->setText(QStringLiteral(" "));
            continue;
        }
        int rowPlace = entry.place;
        if (r > value) {
            upperGap = QStringLiteral("(%1)").arg(pointsText(r - value));
            placeLabel->setText(QStringLiteral("%1.").arg(entry.place + 1));
        } else {
            lowerGap = QStringLiteral("(%1)").arg(pointsText(value - r));
            placeLabel->setText(QStringLiteral("%1.").arg(entry.place));
            if (r < value)
                rowPlace = entry.place + 1;
        }
        const QString nations = logoType == LogoNation
                                    ? QStringLiteral(" (%1)").arg(entry.nations.join(QLatin1Char('/')).toHtmlEscaped())
                                    : QString();
        // The three texts go into one arg() call, which fills them in a single pass, so a "%4"
        // inside a name is left alone.
        text += QStringLiteral("<tr><td width=\"5%\" align=\"center\"><b>%1</b></td><td >%2%3</td>"
                               "<td align=\"right\"><b>%4</b></td></tr>")
                    .arg(rowPlace)
                    .arg(entry.sheetName.toHtmlEscaped(), nations, pointsText(r));
    }
    text += QStringLiteral("</table></html>");
    // A gap that was not found is an empty text and clears its label, as the upper one does for a
    // starter in the lead.
    deltaUpLabel->setText(upperGap);
    deltaDownLabel->setText(lowerGap);
    showRankingText(text);
}

void WertungViewer::drawStandingScale(int value)
{
    if (!wertungAllowed)
        return;
    // The text view must go before the layout is activated, so that the picture's label is
    // measured in the place it really gets.
    rankingView->hide();
    graphLabel->show();
    // The label's width as laid out, also when it was hidden until now.
    if (QLayout* layout = graphLabel->parentWidget()->layout())
        layout->activate();

    const int width = graphLabel->width();
    const int height = this->height() * 22 / 100;
    // At least one pixel each way, because a QPixmap with an empty side is null and cannot be
    // painted on.
    QPixmap pixmap(std::max(1, width), std::max(1, height));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QColor colour = palette().color(QPalette::WindowText);
    QPen thin(colour);
    thin.setWidth(height / 36);
    QPen thick(colour);
    thick.setWidth(3 * thin.width());
    thick.setCapStyle(Qt::RoundCap);

    // The scale spans 10 points over the width; the starter's own value sits
    // at 70 % (50 % with ascending scores).
    const int baseY = height * 2 / 3;
    // With a width of 1000 the own value stands at 700, or at 500 with ascending scores. One point
    // is 100 pixels there, so a result 1.00 higher is drawn at 800.
    const int x0 = int(width / 1000.0 * 100) * (ascending ? 5 : 7);
    bool belowFound = false;
    int lowerGap = 0;
    bool aboveFound = false;
    int upperGap = 0;
    int place = 0;
    int walked = 0;
    for (const ACStartResult& entry : qAsConst(rankingList.entries)) {
        // With results in falling order the first lower entry is the nearest one below, so it is
        // taken once. upperGap is overwritten on the way down and ends with the nearest one above.
        if (entry.result < value) {
            if (!belowFound) {
                belowFound = true;
                lowerGap = value - entry.result;
                place = entry.place;
            }
        } else {
            aboveFound = true;
            upperGap = entry.result - value;
        }
        // A result left of the picture ends the loop, since those after it lie still further left.
        // The gap below has been noted by then, so it is right even when that entry is not drawn.
        const int x = int(double(entry.result - value) * width / 1000) + x0;
        if (x < 0)
            break;
        // The base line is drawn once, from the left edge to the first and best entry.
        if (walked == 0) {
            painter.setPen(thin);
            painter.drawLine(0, baseY, x, baseY);
        }
        painter.setPen(thick);
        painter.drawLine(x, baseY, x, baseY + (height - baseY) / 2);
        ++walked;
    }
    // With no lower entry the loop has counted the whole list, and the starter comes after it:
    // four better results give place 5.
    if (!belowFound)
        place = walked + 1;

    painter.setPen(thin);
    painter.setFont(startNrLabel->font());
    // A QRect made from two points includes both, hence 11 on the right for a margin of 10 on
    // either side.
    const QRect gaps(QPoint(10, 0), QPoint(width - 11, baseY - 1));
    if (belowFound) {
        painter.drawText(gaps, Qt::AlignLeft | Qt::AlignVCenter, pointsText(lowerGap));
        deltaDownLabel->setText(QStringLiteral("(%1)").arg(pointsText(lowerGap)));
    } else {
        deltaDownLabel->setText(QString());
    }
    if (aboveFound) {
        painter.drawText(gaps, Qt::AlignRight | Qt::AlignVCenter, pointsText(upperGap));
        deltaUpLabel->setText(QStringLiteral("(%1)").arg(pointsText(upperGap)));
    } else {
        deltaUpLabel->setText(QString());
    }

    // The marker of the starter's own value with the place above it.
    QFont bold = declaredLabel->font();
    bold.setBold(true);
    painter.setFont(bold);
    const int h = QFontMetrics(bold).height();
    const int t = width / 40;
    // The marker is an open V with its tip on the base line at the own value. Its arms start half
    // a line height below the middle of the space above the line, leaving room for the centred
    // place number.
    const int yMark = baseY - (baseY - h) / 2;
    painter.drawLine(x0 - t, yMark, x0, baseY);
    painter.drawLine(x0, baseY, x0 + t, yMark);
    painter.drawText(QRect(QPoint(x0 - 2 * t, 0), QPoint(x0 + 2 * t - 1, baseY - 1)), Qt::AlignCenter,
                     QString::number(place));
    // The painter must release the pixmap before the label receives it.
    painter.end();
    placeLabel->setText(QStringLiteral("%1.").arg(place));
    graphLabel->setPixmap(pixmap);
}

void WertungViewer::setLogoType(WertungViewer::LogoType type)
{
    // The empty list means that no starters are checked, so no box about absent logos appears.
    setLogoType(type, ACStartResultlist());
}

void WertungViewer::setLogoType(WertungViewer::LogoType type, ACStartResultlist StarterListe)
{
    // A value outside the three known types counts as LogoNone. logoDir is set before anything is
    // looked up, because logoFiles() searches in it.
    logoType = type >= LogoNation && type <= LogoClub ? type : LogoNone;
    logoDir = QDir(QDir::current().absoluteFilePath(logoFolder(logoType)));
    if (logoType == LogoNone) {
        nameLabel->setScaledSize(QSize(0, nameLabel->scaledSize().height()));
        updateLogo();
        return;
    }

    // Starters without the key, keys without a file, files that are no image.
    QString message;
    int missingInfo = 0;
    int missingFiles = 0;
    int unreadable = 0;
    QStringList missingKeys;
    QStringList unreadableFiles;
    const int baseTextOfType = logoType == LogoNation ? 63 : logoType == LogoVerband ? 10 : 11;
    // Each starter falls into one of three cases: no key, no file for the key, or a file that is
    // no image. The sum of the counters in the last sentence of the box thus counts nobody twice.
    for (const ACStartResult& entry : qAsConst(StarterListe.entries)) {
        const QStringList& texts = logoType == LogoNation    ? entry.nations
                                   : logoType == LogoVerband ? entry.federations
                                                             : entry.clubs;
        const QString key = logoKey(texts.join(QLatin1Char('_')));
        if (key.isEmpty()) {
            if (missingInfo == 0) {
                message = tr("Bei folgenden Startern <b>fehlt die Angabe</b> für <b>") + baseText(baseTextOfType)
                          + QStringLiteral(":<br>");
            }
            message += QStringLiteral("%1 ").arg(entry.startNumber);
            ++missingInfo;
            continue;
        }
        const QStringList files = logoFiles(key);
        if (files.isEmpty()) {
            // The counter goes by starters, the list by names: three starters of one club without
            // a logo give one file name and a count of 3.
            ++missingFiles;
            if (!missingKeys.contains(key))
                missingKeys.append(key);
        } else if (QImage(logoDir.filePath(files.first())).isNull()) {
            ++unreadable;
            if (!unreadableFiles.contains(files.first()))
                unreadableFiles.append(files.first());
        }
    }

    const QString folder = logoDir.path().toHtmlEscaped();
    if (!missingKeys.isEmpty()) {
        if (message.isEmpty()) {
            message = QStringLiteral("<html>");
        } else {
            message += QStringLiteral("<br></b>")
                       + tr("Dies betrifft <b>insgesamt %d starter</b>!")
                             .replace(QLatin1String("%d"), QString::number(missingInfo))
                       + QStringLiteral("</b><br><br>");
        }
        message += tr("Im Verzeichnis <b>'%1' </b>fehlen folgende Dateien: <br>").arg(folder) + listed(missingKeys)
                   + tr("<br>Dies betrifft <b>insgesamt %1 starter</b>!").arg(missingFiles);
    }
    if (!unreadableFiles.isEmpty()) {
        message += message.isEmpty() ? QStringLiteral("<html>") : QStringLiteral("</b><br><br>");
        message += tr("Im Verzeichnis <b>'%1' </b>können folgende Dateien nicht gelesen werden: <br>").arg(folder)
                   + listed(unreadableFiles) + tr("<br>Dies betrifft <b>insgesamt %1 starter</b>!").arg(unreadable);
    }
    if (!message.isEmpty()) {
        message += tr("<br><br><b>Es können bei insgesamt %1 von %2 Startern keine Logos dargestellt "
                      "werden!</b></html>")
                       .arg(missingInfo + missingFiles + unreadable)
                       .arg(StarterListe.entries.size());
        inform(this, message);
    }

    // The name gets the width that the logo leaves: 100 - 30 = 70 with the sizes from
    // buildLayout(). Without logos its width is set to 0 above.
    nameLabel->setScaledSize(QSize(100 - logoLabel->scaledSize().width(), nameLabel->scaledSize().height()));
    updateLogo();
}

QStringList WertungViewer::logoFiles(const QString& key) const
{
    // The key followed by a suffix, in any case as a name filter matches,
    // but compared as a name: a key may hold "[" or "]".
    const QString prefix = key + QLatin1Char('.');
    // The point in the prefix keeps longer names out: "ABC" finds "abc.png" but not "ABCD.png".
    // The files come unsorted, and callers use the first. An empty key must be ruled out
    // beforehand, as both callers do.
    QStringList files;
    for (const QString& file : logoDir.entryList(QDir::Files | QDir::Readable, QDir::Unsorted)) {
        if (file.startsWith(prefix, Qt::CaseInsensitive))
            files.append(file);
    }
    return files;
}

void WertungViewer::updateLogo()
{
    QString text;
    switch (logoType) {
    case LogoVerband:
        text = fromText(currentStarter.Verband, sizeof(currentStarter.Verband));
        break;
    case LogoClub:
        text = fromText(currentStarter.club, sizeof(currentStarter.club));
        break;
    case LogoNation:
        text = fromText(currentStarter.Nation, sizeof(currentStarter.Nation));
        break;
    default:
        break;
    }
    // No type, no text and no file all end in an empty image, so the previous starter's logo does
    // not stay beside the new name.
    const QString key = text.isEmpty() ? QString() : logoKey(text);
    const QStringList files = key.isEmpty() ? QStringList() : logoFiles(key);
    if (files.isEmpty())
        logoLabel->setImage(QImage());
    else
        logoLabel->setImage(logoDir.path() + QDir::separator() + files.first());
}

// Visibility.

void WertungViewer::allowWertung(bool on)
{
    // Remembered for showRankingText(), drawStandingScale() and the end of a pause. infoLabel
    // takes the place of the scores when they are off, and the gaps also need deltaShown.
    wertungAllowed = on;
    placeLabel->setVisible(on);
    deltaUpLabel->setVisible(on && deltaShown);
    deltaDownLabel->setVisible(on && deltaShown);
    scoreLabel->setVisible(on);
    rankingView->setVisible(on);
    infoLabel->setVisible(!on);
    if (!on)
        graphLabel->hide();
}

void WertungViewer::useErwirtschaftet(bool on)
{
    // Takes effect with the next score: AnzeigeWertung() then reads the earned value instead of
    // the points, and the drawn scale puts the starter in the middle.
    ascending = on;
}

void WertungViewer::showProgress(bool on)
{
    progressBar->setVisible(on);
}

void WertungViewer::showDelta(bool on)
{
    deltaUpLabel->setVisible(on);
    deltaDownLabel->setVisible(on);
    // Kept so that allowWertung(), also when it ends a pause, does not bring back gaps that were
    // switched off.
    deltaShown = on;
}

void WertungViewer::showPause(int area)
{
    // Areas 1 to 3 show the pause, any other number ends it. wertungAllowed is not touched while
    // the scores are hidden, so the call below can restore the former visibility from it.
    if (area >= 1 && area <= 3) {
        infoLabel->show();
        for (QWidget* w : { static_cast<QWidget*>(placeLabel), static_cast<QWidget*>(deltaUpLabel),
                            static_cast<QWidget*>(deltaDownLabel), static_cast<QWidget*>(scoreLabel),
                            static_cast<QWidget*>(rankingView), static_cast<QWidget*>(graphLabel) })
            w->hide();
        nameLabel->setText(tr("Fläche %1").arg(area));
        infoLabel->setText(tr("Pause"));
        return;
    }
    allowWertung(wertungAllowed);
    // Read from currentStarter, so a starter who was announced during the pause appears with the
    // right name and club.
    nameLabel->setText(fromText(currentStarter.name, sizeof(currentStarter.name)));
    infoLabel->setText(fromText(currentStarter.club, sizeof(currentStarter.club)));
}

void WertungViewer::setClockCountDown(bool down)
{
    clock->setCountDown(down);
}

void WertungViewer::setResultsEnabled(bool on)
{
    for (QWidget* w : { static_cast<QWidget*>(scoreLabel), static_cast<QWidget*>(placeLabel),
                        static_cast<QWidget*>(deltaUpLabel), static_cast<QWidget*>(deltaDownLabel) })
        w->setEnabled(on);
}
