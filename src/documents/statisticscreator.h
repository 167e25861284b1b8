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
// stays as it is. The options widget is the discipline chooser; without it
// a critical box (showMessage) says so and nothing is drawn. A print,
// preview or PDF without any starter (no start list saved yet), without a
// finally judged one is one page that says so instead; without the
// competition paint() says so in a critical box. create() and every paint()
// read the list, the competition and every drawn starter's judgements anew,
// as one state of the file, before anything is drawn: what the file would
// not give refuses the document (DocCreator), and a paint() that could not
// read it draws nothing and says why in a critical box.
#pragma once

#include "core/jorvdb.h"
#include "jorvdoccreator.h"
#include "model/competition.h"
#include "model/judgementinforce.h"
#include "sheets/acstartresultlist.h"
#include "sheets/wertungsbogen.h"

#include <QList>
#include <QPointer>

#include <vector>

class PresentDisziSelector;
class QRect;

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
    // What the block of one starter shows: the judgement in force of each
    // jury and the correlations between the juries.
    struct Block
    {
        JudgementsInForce inForce;
        QList<Korrelation> correlations;
    };
    // Reads the block of the sheet; false when its judgements cannot be
    // read.
    bool readStarterBlock(int sheetId, Block& block);
    // The charts of one starter in the rectangle, each jury's judgement in
    // force in the jury's place; textFactor is the line height of one point
    // in the units the page is laid out in, the texts are set in the point
    // size given (10 on A4). The first reads the sheet's block and is false,
    // with nothing drawn, when its judgements cannot be read.
    bool drawStarterBlock(QPainter* painter, const QRect& rect, double textFactor, int sheetId,
                          double pointSize = 10);
    void drawStarterBlock(QPainter* painter, const QRect& rect, double textFactor, const Block& block,
                          double pointSize);

private:
    QPointer<PresentDisziSelector> disziSelector;
    // Reads the chosen list, ranked, the competition and the block of each
    // finally judged starter in the list's order; what came of it (the
    // list's reason when the file would not give the list).
    FileRead readDrawn(bool& competitionFound);
    // What the last readDrawn() read.
    Competition competition;
    ACStartResultlist drawn;
    std::vector<Block> blocks;
};
