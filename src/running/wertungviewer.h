// The live result display of one competition area, as a display station
// shows it: start number and name under a traffic light, discipline,
// declared points, the riding clock (yellow 15 s before the maximum, red
// from minute 5), the running score, the exercises done, the place reached
// and a ranking line.
//
// It is fed with the display messages of the area's Chief: the next starter,
// running scores, the traffic light, the place, record notices, the clock
// and pauses. A final score (state 4) is highlighted and stays for at least
// 15 seconds: a next starter arriving meanwhile is shown when the hold ends,
// and later scores are kept but not shown. Records passed by pointer are
// copied; the pointers need only live during the call.
//
// Without an attached display store the discipline title comes from the
// record, and no standing against the finished starters, no factors and no
// logo take effect.
//
// Waits go by RunningTime (replaceable); nothing is asked of the user.
#pragma once

#include "net/netrecords.h"
#include "sheets/acstartresultlist.h"

#include <QColor>
#include <QDir>
#include <QWidget>

#include <memory>

class JorvTextView;
class QProgressBar;
class ResizeLabel;
class VeltoClock;

class WertungViewer : public QWidget
{
    Q_OBJECT
public:
    enum LogoType { LogoNone = 0, LogoNation = 1, LogoVerband = 2, LogoClub = 3 };
    Q_ENUM(LogoType)

    explicit WertungViewer(QWidget* parent);
    ~WertungViewer() override;

    // The display-form clock writing into the clock label.
    VeltoClock* displayClock() const { return clock.get(); }

    // 1 to 3: the area's pause (name "Fläche <area>", "Pause"); any other
    // value ends it.
    void showPause(int area);
    // The final-score highlight (yellow); while on, the traffic light is
    // only remembered.
    void setHighlight(bool on);
    void setStartNumber(int nr);
    void showRankingText(const QString& text);
    // The ranking line of a finished starter; an empty name clears it.
    void showLastResult(int startNr, const char* name, int points, const char* nation);
    void storeNextStarter(const NetStarterLong* starter);
    // The progress bar 1/50 of the width, the ranking view 22 % of the height.
    void adjustSizes();
    // Re-applies the remembered light when the start-number label shows one.
    void reapplyLight();
    void setClockCountDown(bool down);
    // Enables or disables the score, place and gap labels.
    void setResultsEnabled(bool on);

public slots:
    void Ampel(bool rot);
    void Platz(int platz);
    void NextStarter(const NetStarterLong* starter);
    void AnzeigeWertung(const NetStarter* starter);
    void displayRecord(int StartNr, QString name);
    void allowWertung(bool on);
    void useErwirtschaftet(bool on);
    void showProgress(bool on);
    void showDelta(bool on);
    void uhrStarted();
    void AmpelRot();
    void AmpelGruen();
    void Achtung();
    void minute(int min);
    void displayNextStarter();

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void buildLayout();
    void setLight(const QColor& background, const QColor& text);
    // The standing against the finished starters; without a display store
    // there is none.
    void refreshRanking();
    void showStanding(int value);
    int factorPoints(int points, int combinedId) const;
    void updateLogo();
    void showWithoutLogo();
    // The NetStarter fields of currentStarter.
    NetStarter currentScore() const;
    void takeScore(const NetStarter& score);
    void showBig(const QString& text);

    QColor redLightText{ QStringLiteral("white") };
    QColor greenLightText{ QStringLiteral("black") };
    ResizeLabel* startNrLabel = nullptr;
    ResizeLabel* clockLabel = nullptr;
    ResizeLabel* nameLabel = nullptr;
    ResizeLabel* disziLabel = nullptr;
    ResizeLabel* scoreLabel = nullptr;
    ResizeLabel* declaredLabel = nullptr;
    ResizeLabel* infoLabel = nullptr;
    ResizeLabel* logoLabel = nullptr;
    ResizeLabel* placeLabel = nullptr;
    ResizeLabel* deltaUpLabel = nullptr;
    ResizeLabel* deltaDownLabel = nullptr;
    QProgressBar* progressBar = nullptr;
    JorvTextView* rankingView = nullptr;
    ResizeLabel* graphLabel = nullptr;
    std::unique_ptr<VeltoClock> clock;
    bool highlightOn = false;
    bool ampelRed = true;
    qint64 lastFinalTime = 0;
    NetStarterLong currentStarter;
    NetStarterLong lastFinalStarter;
    ACStartResultlist rankingList;
    bool wertungAllowed = true;
    bool ascending = false;
    bool withFactors = false;
    bool graphical = false;
    bool deltaShown = false;
    int progressMax = 0;
    QDir logoDir;
    LogoType logoType = LogoNone;
};
