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
// With a display store attached (a display station's NetStore, not owned)
// the display compares the running score with the finished starters (two
// text rows with the gaps, or a graphical scale), shows scores and places
// with the discipline factors and takes the discipline title from the
// store. Without one the discipline title comes from the record, no standing
// is shown, factors leave the values unchanged and no out-of-competition
// test applies. Flags and logos come from the folders "LOGOS/Nationen",
// "LOGOS/Verband" and "LOGOS/Clubs" below the working directory, the file
// named after the starter's nation, federation or club.
//
// Points are shown with the decimal mark of the property store, read as one
// read of the file for each text; while another program holds the file,
// with the mark the file gave last (decimalMark()).
//
// Waits go by RunningTime (replaceable). Notices (no factors yet, missing
// logos) go through askUser().
#pragma once

#include "net/netrecords.h"
#include "sheets/acstartresultlist.h"

#include <QColor>
#include <QDir>
#include <QWidget>

#include <memory>

class JorvTextView;
class NetStore;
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
    // Attaches a display store (not owned); null detaches it.
    void setNetStore(NetStore* store);

public slots:
    void Ampel(bool rot);
    void Platz(int platz);
    void NextStarter(const NetStarterLong* starter);
    void AnzeigeWertung(const NetStarter* starter);
    void displayRecord(int StartNr, QString name);
    void allowWertung(bool on);
    void useErwirtschaftet(bool on);
    // Scores and places with the discipline factors; switched on before the
    // store has factors, a notice says that 1.00 applies meanwhile.
    void useFaktoren(bool on);
    void showProgress(bool on);
    void showDelta(bool on);
    // The standing as a scale instead of the two text rows.
    void useGraphicalRanglist(bool on);
    // The kind of image beside the name; with starters, those whose flag or
    // logo cannot be shown (no key, no file, no image) are reported in one
    // box.
    void setLogoType(WertungViewer::LogoType type, ACStartResultlist StarterListe);
    void setLogoType(WertungViewer::LogoType type);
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
    void drawStandingScale(int value);
    int factorPoints(int points, int combinedId) const;
    // The place text with factors: the place among all disciplines and the
    // received one in parentheses.
    QString factorPlace(int platz);
    void updateLogo();
    // The readable files of the logo folder named key followed by a suffix.
    QStringList logoFiles(const QString& key) const;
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
    NetStore* netStore = nullptr;
    bool wertungAllowed = true;
    bool ascending = false;
    bool withFactors = false;
    bool graphical = false;
    bool deltaShown = false;
    int progressMax = 0;
    QDir logoDir;
    LogoType logoType = LogoNone;
};
