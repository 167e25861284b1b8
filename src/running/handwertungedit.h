// The editor of one jury's judgement in the manual scoring, and its parts.
//
// HandwertungEdit shows the judgement of one start in the percentage form:
// the difficulty as the points of devalued exercises in three groups (10 %,
// 50 % and 100 % devaluation, 30 boxes each), the execution as four fault
// counts (Xe, Wellen, Striche, Kreise) and up to nine tactical points. While
// the user types it shows the deductions, the tactical points and the
// result against the sheet's declared points, all as points texts with the
// decimal separator of the property store: read when the editor is made
// (as one read of the file; one the file would not give then keeps ",")
// or given by setDecimalMark(), as the manual scoring gives the one it read
// with the sheet. Typing reads nothing.
//
// setJudgement() loads a judgement (it must already be in the percentage
// form); judgement() builds the judgement of the inputs on top of the loaded
// one, always with the percentage marker and State 4 ("Abgeschlossen");
// isModified() compares both. isChanged() tells whether the user changed
// the inputs since the judgement was loaded: a loaded judgement that the
// boxes show in another form (its marks in group order, points to a tenth,
// the execution deduction computed) is no change. More than 30 difficulty entries cannot be
// stored: the difficulty label then shows "zu viele Wertungen" in red and
// judgement() returns false. The editor never touches a database and asks
// the user nothing.
//
// Box values of 0.05 or less count as empty; values go in rounded to a
// tenth of a point (half to even). A comma and a point both are the decimal
// mark of a box; a text that is no number of its box is kept and refused
// (JorvDecimalBox).
#pragma once

#include "frame/jorvdecimalbox.h"
#include "model/acjudgementdata.h"

#include <QList>
#include <QSpinBox>
#include <QWidget>

class QLabel;
class QVBoxLayout;
class QWheelEvent;

// A decimal box that the mouse wheel changes only while it has the focus;
// otherwise the wheel scrolls whatever encloses it. Takes the focus by tab
// and click, never by the wheel. Tab and Backtab on a text that is no number
// of the box warn as Return does and keep the focus.
class MyDoubleSpinBox : public JorvDecimalBox
{
public:
    explicit MyDoubleSpinBox(QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

// One group of value boxes in a scroll area, four in a row, under a line
// with the group's title, the number of filled boxes and the group value
// (the sum of the boxes times the group's percentage). A group of 100 %
// with 9 boxes is the tactical group ("Taktisch", "Aufwertungen").
class SchwierigkeitEdit : public QWidget
{
    Q_OBJECT
public:
    // count is limited to 30.
    SchwierigkeitEdit(QWidget* parent, int percent, int count);

    // Box by box the points of the next entry of this group's percentage;
    // the boxes beyond the last such entry become empty.
    void setPercentEntries(const QList<PercentEntry>& entries);
    // Box i takes hundredths[i]; the other boxes become empty, values
    // beyond the last box are dropped.
    void setPointValues(const QList<int>& hundredths);
    // One entry per filled box, in box order.
    void percentEntries(QList<PercentEntry>& out) const;
    // The decimal mark of the group value's text.
    void setDecimalMark(char decimalMark);

    int percent() const { return percentage; }
    // The last computed group value in hundredths.
    int value() const { return groupValue; }
    QList<MyDoubleSpinBox*> boxes() const { return valueBoxes; }

signals:
    void valueChanged(int hundredths);

public slots:
    // Recomputes the count and the group value and emits valueChanged.
    void input();

private:
    bool isTactical() const;

    int percentage;
    int boxCount;
    QList<MyDoubleSpinBox*> valueBoxes;
    int groupValue = 0;
    char mark = ',';
    QLabel* countLabel = nullptr;
    QLabel* sumLabel = nullptr;
};

class HandwertungEdit : public QWidget
{
    Q_OBJECT
public:
    explicit HandwertungEdit(QWidget* parent);

    // Loads a judgement in the percentage form with the sheet's declared
    // points (hundredths). The loaded judgement keeps the percentage marker
    // and State 4.
    void setJudgement(const ACJudgementData& judgement, int declaredPoints);
    void setJudgement(const Wertung_t& judgement, int declaredPoints);
    // The decimal mark of every points text, shown at once.
    void setDecimalMark(char decimalMark);
    char decimalMark() const { return mark; }
    // The loaded judgement with the inputs; false with more than 30
    // difficulty entries (the first 30 are written).
    bool judgement(ACJudgementData& out) const;
    // True when the inputs give another judgement than the loaded one, or
    // none, and while a box holds typed text that is no number.
    bool isModified() const;
    // True when the inputs give another judgement than they gave when the
    // judgement was loaded, or none, and while a box holds typed text that
    // is no number.
    bool isChanged() const;
    // Before the judgement is saved: finishTyping() of every box in turn,
    // each named by the jury, its group and its place ("Jury 1, 10 %,
    // Feld 3"); false at the first box whose text is no number.
    bool finishTyping(const QString& juryName);

    SchwierigkeitEdit* difficultyGroup(int index) const { return groups.at(index); }
    SchwierigkeitEdit* tacticalGroup() const { return tactical; }
    QSpinBox* countBox(int index) const { return countBoxes.at(index); }

public slots:
    void inputSchwierigkeit();
    void inputTaktisch(int value);
    // From a fault-count box: the box's "index" property tells the fault.
    void inputAusfuehrung(int value);
    void updateDisplay();

private:
    void buildDifficulty(QVBoxLayout* layout);
    void buildExecution(QVBoxLayout* layout);
    void buildResult(QVBoxLayout* layout);
    QLabel* valueLabel(const QString& name);
    // Stores the count of fault index and shows its line.
    void showCount(int index, int value);

    // Tells isModified() or isChanged() against the given judgement.
    bool differsFrom(const ACJudgementData& judgement) const;

    ACJudgementData loaded;
    // What the inputs gave when the judgement was loaded.
    ACJudgementData shown;
    bool shownBuilt = false;
    int declared = 0;
    char mark = ',';
    int counts[4] = {0, 0, 0, 0};
    QList<SchwierigkeitEdit*> groups;
    SchwierigkeitEdit* tactical = nullptr;
    QList<QSpinBox*> countBoxes;
    QList<QLabel*> lineLabels;
    QLabel* difficultyLabel = nullptr;
    QLabel* executionLabel = nullptr;
    QLabel* declaredLabel = nullptr;
    QLabel* tacticalLabel = nullptr;
    QLabel* totalLabel = nullptr;
    QLabel* resultLabel = nullptr;
};
