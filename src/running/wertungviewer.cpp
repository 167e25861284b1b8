#include "wertungviewer.h"

#include "core/helpers.h"
#include "core/programfolder.h"
#include "frame/resizelabel.h"
#include "jorvtextview.h"
#include "runningtime.h"
#include "veltoclock.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QPalette>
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

int lightness(const QColor& colour)
{
    return int((0.299 * colour.redF() + 0.587 * colour.greenF() + 0.114 * colour.blueF()) * 255);
}

void clearColours(QWidget* widget)
{
    widget->setAutoFillBackground(false);
    widget->setPalette(QPalette());
}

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
    return int(qint32(points));
}

// The fields of a running score, which begin a next-starter record too.
template <typename To, typename From>
void copyScoreFields(To& to, const From& from)
{
    static_assert(sizeof(to.name) == sizeof(from.name), "names of the same size");
    to.StartNr = from.StartNr;
    to.state = from.state;
    to.uebungen = from.uebungen;
    to.points = from.points;
    to.earned = from.earned;
    std::memcpy(to.name, from.name, sizeof(to.name));
}

QString pointsText(int hundredths)
{
    return QString::fromLatin1(formatPoints(hundredths));
}

} // namespace

WertungViewer::WertungViewer(QWidget* parent)
    : QWidget(parent)
{
    std::memset(&currentStarter, 0, sizeof(currentStarter));
    std::memset(&lastFinalStarter, 0, sizeof(lastFinalStarter));
    buildLayout();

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
    showWithoutLogo();
}

WertungViewer::~WertungViewer() = default;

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
    running.uebungen = quint8(progressBar->value());
    AnzeigeWertung(&running);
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
    if (!starter || starter->StartNr == 999)
        return;
    storeNextStarter(starter);
}

void WertungViewer::storeNextStarter(const NetStarterLong* starter)
{
    if (starter != &currentStarter)
        currentStarter = *starter;
    progressMax = currentStarter.uebungen;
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
    disziLabel->setText(fromText(currentStarter.diszi, sizeof(currentStarter.diszi)));
    const int points = signedPoints(currentStarter.points);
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
    ampelRed = red;
    setHighlight(currentStarter.state > 3);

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
    text += fromText(name, sizeof(NetStarter::name)).toHtmlEscaped();
    if (nation)
        text += QStringLiteral(" (%1)").arg(fromText(nation, sizeof(NetStarterLong::Nation)).toHtmlEscaped());
    text += QStringLiteral("</td><td align=\"right\">%1</td></tr></table></html>")
                .arg(pointsText(std::max(0, points)));
    showRankingText(text);
}

void WertungViewer::showRankingText(const QString& text)
{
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
    std::memset(&score, 0, sizeof(score));
    copyScoreFields(score, currentStarter);
    return score;
}

void WertungViewer::takeScore(const NetStarter& score)
{
    copyScoreFields(currentStarter, score);
}

void WertungViewer::AnzeigeWertung(const NetStarter* starter)
{
    if (!starter || starter->StartNr == 999)
        return;
    const NetStarter s = *starter;

    if (s.StartNr != currentStarter.StartNr) {
        // The next starter's record went missing: this one is on the area.
        qDebug("NextStarter LOST for %d", int(s.StartNr));
        takeScore(s);
        nameLabel->setText(fromText(s.name, sizeof(s.name)));
        setStartNumber(s.StartNr);
        currentStarter.club[0] = '\0';
        currentStarter.Verband[0] = '\0';
        currentStarter.Nation[0] = '\0';
        storeNextStarter(&currentStarter);
        return;
    }

    if (RunningTime::currentSecs() - lastFinalTime < finalHold + 1) {
        // The final score stays; the newer one is only kept.
        takeScore(s);
        return;
    }

    const int maximum = progressBar->maximum();
    const int value = progressBar->value();
    if (rankingList.entries.isEmpty() && maximum > 1 && value * 3 > maximum)
        refreshRanking();
    const int v = std::max(0, signedPoints(ascending ? s.earned : s.points));
    if (withFactors && (value > 0 || s.uebungen > 0 || clock->isRunning()))
        scoreLabel->setText(QStringLiteral("* %1 *").arg(pointsText(factorPoints(v, int(currentStarter.combinedID)))));
    else
        scoreLabel->setText(pointsText(v));
    currentStarter.points = s.points;
    if (clock->elapsedSeconds() > 120 || value * 3 > maximum)
        showStanding(v);

    qDebug("progress: %d -> %d max.: %d", value, int(s.uebungen), maximum);
    if (s.uebungen <= maximum)
        progressBar->setValue(s.uebungen);

    if (s.state == 4) {
        lastFinalStarter = currentStarter;
        lastFinalStarter.StartNr = s.StartNr;
        lastFinalStarter.points = s.points;
        std::memcpy(lastFinalStarter.name, s.name, sizeof(lastFinalStarter.name));
        lastFinalTime = RunningTime::currentSecs();
        setHighlight(true);
    }
}

void WertungViewer::showBig(const QString& text)
{
    showRankingText(QStringLiteral("<html><center><font size=\"+2\"><b>%1</b></font></center></html>").arg(text));
}

void WertungViewer::Platz(int platz)
{
    showBig((QStringLiteral("%1. ") + tr("Platz")).arg(platz));
    placeLabel->setText(QStringLiteral(""));
    deltaUpLabel->setText(QStringLiteral(""));
    deltaDownLabel->setText(QStringLiteral(""));
}

void WertungViewer::displayRecord(int StartNr, QString name)
{
    const int shown = startNrLabel->text().toInt();
    if (StartNr == shown)
        showBig(name.toHtmlEscaped());
    else
        qDebug("startnumber differ: %d != %d", shown, StartNr);
}

// Standing, factors and logos: without a display store the standing stays
// empty, factors leave the values unchanged and no logo is shown.

void WertungViewer::refreshRanking()
{
    rankingList.entries.clear();
}

void WertungViewer::showStanding(int value)
{
    Q_UNUSED(value)
}

int WertungViewer::factorPoints(int points, int combinedId) const
{
    Q_UNUSED(combinedId)
    return points;
}

void WertungViewer::updateLogo()
{
    logoLabel->setImage(QImage());
}

void WertungViewer::showWithoutLogo()
{
    logoType = LogoNone;
    nameLabel->setScaledSize(QSize(0, nameLabel->scaledSize().height()));
    updateLogo();
}

// Visibility.

void WertungViewer::allowWertung(bool on)
{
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
    deltaShown = on;
}

void WertungViewer::showPause(int area)
{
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
