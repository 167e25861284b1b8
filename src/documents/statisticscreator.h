// The judge statistics ("Jury Statistik"): for every finally judged starter
// of one discipline, or of all, how the juries judged the same run. Each
// starter gets a block of a third of a page: bar charts of each jury's
// fault counts (X, W, "|", O), of its percentage deductions (10 %, 50 %,
// 100 %) and of its execution, difficulty and tactical totals, and up to
// three columns of bars with the correlations between the juries. Every
// discipline starts with a page of its own heading.
//
// It draws directly on the printer (print, preview and PDF only; the body
// stays empty), in device units computed from the device's resolution, a
// page laid out for A4 and drawn on a smaller paper at its scale
// (PaperScale); the heading and the discipline take as many lines as they
// need. On a printer the pen is at least 0.2 mm wide; the preview's pen
// stays as it is. The options widget is the discipline chooser; without it, with an
// empty list or without the competition a critical box (showMessage) says
// so and nothing is drawn. A print, preview or PDF without any starter (no
// start list saved yet) or without a finally judged one is one page that
// says so instead. Each paint() reads the list, the competition and every
// starter's judgements anew; judgements that cannot be read end it with a
// critical box.
#pragma once

#include "jorvdoccreator.h"

#include <QList>
#include <QPointer>

class PresentDisziSelector;
class QRect;
struct Korrelation;

class StatisticsCreator : public JorvDocCreator
{
    Q_OBJECT

public:
    StatisticsCreator(MeldeListeDB* db, ReglementDB* reglement, int competitionId);

    // The correlation columns of a starter's block (left edge and width of
    // the block, its chart base line, the 10-point line height and the bar
    // width): one column per record, at most three; a record below 0.75
    // has its value beside the bar, any other inside it.
    static void drawKorrelation(QPainter* painter, int left, int width, int base, int lineHeight, int barWidth,
                                const QList<Korrelation>& records);

public slots:
    void setCompetition(int id) override;
    QString title() override;
    QWidget* optionsWidget(QWidget* parent) override;
    int supportedOutputs() override;
    // Leaves the body empty for paint(), or says why nothing is drawn.
    void create() override;
    bool paint(QPainter* painter) override;

protected:
    // The charts of one starter in the block, each jury's judgement in force
    // in the jury's place; textFactor is the line height of one point in
    // the units the page is laid out in, the texts are set in the point
    // size given (10 on A4). False, with nothing drawn, when the sheet's
    // judgements cannot be read.
    bool drawStarterBlock(QPainter* painter, const QRect& block, double textFactor, int sheetId,
                          double pointSize = 10);

private:
    QPointer<PresentDisziSelector> disziSelector;
};
