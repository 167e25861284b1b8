/*
 * Shows one jury's judgement as editable boxes and builds it back from them. Each box change in a
 * difficulty or tactical group makes that group recompute its own value and signal the editor. A
 * fault count is stored first, and then, in both cases, updateDisplay() builds a complete
 * judgement from the inputs and writes the sums to the labels. Loading runs the other way: the
 * judgement is spread over the boxes with their signals blocked, the labels are refreshed, and the
 * result is kept as the state to compare later changes with. The judgement last loaded stays the
 * base of every build, so it has to be set before the boxes are filled.
 */
#include "handwertungedit.h"

#include "core/basetext.h"
#include "core/helpers.h"
#include "duvuvsettings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cstring>

namespace {

const int maxBoxes = 30;
// Above this a box counts as filled.
const double emptyLimit = 0.05;

// Hundredths of a box value: to the nearest tenth, half to even.
int boxHundredths(double value)
{
    // The rounding is done on tenths, so the result is a multiple of 10 and carries no binary
    // noise of the double: 2.3 gives 23 and then 230, while 0.25 gives 2.5, which goes to the even
    // 2 and then to 20.
    return roundHalfEven(value * 10.0) * 10;
}

QString pointsText(int hundredths, char mark)
{
    return QString::fromLatin1(formatPoints(hundredths, mark));
}

// One line of the execution part. The multiplier text and the weight state the same factor twice
// and must be changed together. The weight serves the line's own label only; the execution
// deduction itself comes from deduction() of the start mark.
struct FaultLine
{
    const char* caption;
    const char* multiplier;
    int weight; // hundredths
};

// The row number is the fault index everywhere: in counts, countBoxes and lineLabels, and in
// judgement(), which writes rows 0 to 3 to X, W, S and O. Reordering the rows alone would store
// counts under the wrong fault. The captions are only marked for translation here and are
// translated when the labels are made.
const FaultLine faultLines[4] = {
    {QT_TRANSLATE_NOOP("HandwertungEdit", "Xe"), "* 0,2 =", 20},
    {QT_TRANSLATE_NOOP("HandwertungEdit", "Wellen"), "* 0,5 =", 50},
    {QT_TRANSLATE_NOOP("HandwertungEdit", "Striche"), "* 1,0 =", 100},
    {QT_TRANSLATE_NOOP("HandwertungEdit", "Kreise"), "* 2,0 =", 200},
};

QLabel* ruleLabel(QWidget* parent)
{
    return new QLabel(QStringLiteral("<hr>"), parent);
}

} // namespace

// ---------------------------------------------------------------------------
// MyDoubleSpinBox

MyDoubleSpinBox::MyDoubleSpinBox(QWidget* parent) : JorvDecimalBox(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Points are typed from the paper box after box: a number the box
    // refuses is said at Tab as at Return, not passed over unseen.
    setTabAsReturn(true);
}

void MyDoubleSpinBox::wheelEvent(QWheelEvent* event)
{
    // An ignored wheel event goes on to the parent widget, so the scroll area can move instead of
    // a score changing unnoticed under the pointer.
    if (hasFocus())
        JorvDecimalBox::wheelEvent(event);
    else
        event->ignore();
}

// ---------------------------------------------------------------------------
// SchwierigkeitEdit

SchwierigkeitEdit::SchwierigkeitEdit(QWidget* parent, int percent, int count)
    : QWidget(parent), percentage(percent), boxCount(qMin(count, maxBoxes))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* head = new QHBoxLayout;
    const QString title = isTactical() ? QStringLiteral("<b>") + tr("Taktisch") + QStringLiteral("</b>")
                                       : QStringLiteral("<b>%1%</b>").arg(percentage);
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    head->addWidget(titleLabel);
    head->addStretch(10);
    countLabel = new QLabel(tr("0 Abwertungen"), this);
    countLabel->setObjectName(QStringLiteral("countLabel"));
    head->addWidget(countLabel, 2);
    head->addStretch(10);
    sumLabel = new QLabel(QStringLiteral("0,00"), this);
    sumLabel->setObjectName(QStringLiteral("sumLabel"));
    head->addWidget(sumLabel, 2);
    layout->addLayout(head);

    // Made without a parent because setWidget() below hands it to the scroll area, which then owns
    // it and, through it, the boxes.
    auto* grid = new QWidget;
    auto* gridLayout = new QGridLayout(grid);
    for (int i = 0; i < boxCount; ++i) {
        auto* box = new MyDoubleSpinBox(grid);
        box->setObjectName(QStringLiteral("value%1").arg(i));
        box->setDecimals(1);
        box->setSingleStep(0.1);
        box->setRange(0, 25);
        box->setAlignment(Qt::AlignRight);
        // The slot takes no argument: it sums up all boxes again, so it does not matter which one
        // changed.
        connect(box, &JorvDecimalBox::valueChanged, this, &SchwierigkeitEdit::input);
        gridLayout->addWidget(box, i / 4, i % 4);
        valueBoxes.append(box);
    }
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollArea"));
    // Tab goes from box to box, never to the area's frame.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setWidget(grid);
    // Measured only after all boxes are in the grid, since the size hint depends on them.
    scroll->setMinimumWidth(grid->sizeHint().width() + 20);
    layout->addWidget(scroll);
}

bool SchwierigkeitEdit::isTactical() const
{
    // Both conditions are needed. The 100 % difficulty group has the same percentage and differs
    // only by its 30 boxes, so another box count for the tactical group would give it the title
    // and texts of a difficulty group.
    return percentage == 100 && boxCount == 9;
}

void SchwierigkeitEdit::input()
{
    int filled = 0;
    qint64 sum = 0;
    // Sums hundredths as integers. In the 10 % group the boxes 1.5 and 2.3 give 150 + 230 = 380,
    // and 380 * 10 / 100 = 38 hundredths. Each box adds a multiple of 10, so the division leaves
    // no remainder for 10, 50 or 100 %.
    for (const MyDoubleSpinBox* box : qAsConst(valueBoxes)) {
        if (box->value() > emptyLimit) {
            ++filled;
            sum += boxHundredths(box->value());
        }
    }
    groupValue = int(sum * percentage / 100);
    sumLabel->setText(pointsText(groupValue, mark));
    countLabel->setText((isTactical() ? tr("<b>%1</b> Aufwertungen") : tr("<b>%1</b> Abwertungen")).arg(filled));
    // Sent even when the group value is the same as before, so the editor rebuilds its display
    // after every change of a box.
    emit valueChanged(groupValue);
}

void SchwierigkeitEdit::setDecimalMark(char decimalMark)
{
    mark = decimalMark;
    sumLabel->setText(pointsText(groupValue, mark));
}

void SchwierigkeitEdit::setPercentEntries(const QList<PercentEntry>& entries)
{
    int next = 0;
    // One cursor runs through the entries for all boxes. With (10, 1.2), (50, 0.8), (10, 0.4) the
    // 10 % group puts 1.2 in box 0, skips the second entry, puts 0.4 in box 1 and empties the
    // rest. Past the end the cursor keeps growing, which the size checks allow for.
    for (MyDoubleSpinBox* box : qAsConst(valueBoxes)) {
        while (next < entries.size() && entries.at(next).first != percentage)
            ++next;
        // Keeps the box from starting input() for a half-filled group; the single call after the
        // loop covers all boxes.
        const QSignalBlocker blocker(box);
        box->setValue(next < entries.size() ? entries.at(next).second : 0.0);
        ++next;
    }
    input();
}

void SchwierigkeitEdit::setPointValues(const QList<int>& hundredths)
{
    for (int i = 0; i < valueBoxes.size(); ++i) {
        const QSignalBlocker blocker(valueBoxes.at(i));
        valueBoxes.at(i)->setValue(i < hundredths.size() ? hundredths.at(i) / 100.0 : 0.0);
    }
    input();
}

void SchwierigkeitEdit::percentEntries(QList<PercentEntry>& out) const
{
    out.clear();
    for (const MyDoubleSpinBox* box : valueBoxes) {
        // Empty boxes leave no gap in the list: with only boxes 1 and 4 filled, their values
        // become entries 0 and 1, and loading them again shows them in boxes 0 and 1.
        if (box->value() > emptyLimit)
            out.append(qMakePair(percentage, roundHalfEven(box->value() * 10.0) / 10.0));
    }
}

// ---------------------------------------------------------------------------
// HandwertungEdit

HandwertungEdit::HandwertungEdit(QWidget* parent) : QWidget(parent)
{
    // Built, with the store's mark and the empty judgement shown, as one
    // read of the file: the decimal boxes read the mark as they are made. A
    // mark the file would not give now comes with the judgement loaded
    // (setDecimalMark()).
    readSettings([this] {
        // The three build steps come first: the loop over the groups and setJudgement() below use
        // the tactical group, the count boxes and the labels that they create.
        auto* layout = new QVBoxLayout(this);
        layout->setSpacing(5);
        layout->setContentsMargins(5, 5, 5, 5);
        buildDifficulty(layout);
        buildExecution(layout);
        buildResult(layout);

        for (int& count : counts)
            count = 0;
        mark = JorvProps::getDezimalSeparation();
        for (SchwierigkeitEdit* group : groups + QList<SchwierigkeitEdit*>{tactical})
            group->setDecimalMark(mark);
        // Loading a zeroed judgement fills every label through the normal path and gives
        // isChanged() a first state to compare with.
        Wertung_t empty;
        std::memset(&empty, 0, sizeof(empty));
        setJudgement(empty, 0);
        return true;
    });
}

QLabel* HandwertungEdit::valueLabel(const QString& name)
{
    auto* label = new QLabel(QStringLiteral("0,00"), this);
    label->setObjectName(name);
    QFont bold = label->font();
    bold.setWeight(QFont::Bold);
    label->setFont(bold);
    return label;
}

void HandwertungEdit::buildDifficulty(QVBoxLayout* layout)
{
    const QStringList names = {QStringLiteral("group10"), QStringLiteral("group50"), QStringLiteral("group100")};
    // The order here is the index of difficultyGroup() and the order in which judgement() collects
    // the entries.
    const int percents[3] = {10, 50, 100};
    for (int i = 0; i < 3; ++i) {
        auto* group = new SchwierigkeitEdit(this, percents[i], maxBoxes);
        group->setObjectName(names.at(i));
        connect(group, &SchwierigkeitEdit::valueChanged, this, &HandwertungEdit::inputSchwierigkeit);
        layout->addWidget(group);
        groups.append(group);
    }

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(baseText(38), this), 0, 0);
    difficultyLabel = valueLabel(QStringLiteral("difficultyLabel"));
    grid->addWidget(difficultyLabel, 0, 2);
    grid->setColumnStretch(1, 10);
    grid->addWidget(ruleLabel(this), 1, 0, 1, 3);
    layout->addLayout(grid);
}

void HandwertungEdit::buildExecution(QVBoxLayout* layout)
{
    auto* lines = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        const FaultLine& line = faultLines[i];
        lines->addWidget(new QLabel(tr(line.caption), this), i, 0);
        auto* box = new QSpinBox(this);
        box->setObjectName(QStringLiteral("count%1").arg(i));
        // judgement() stores each count in a quint8, so the upper limit must not go beyond 255.
        box->setRange(0, 255);
        // The four boxes share one slot, which reads this property from its sender to find the
        // fault line.
        box->setProperty("index", i);
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &HandwertungEdit::inputAusfuehrung);
        lines->addWidget(box, i, 1);
        lines->addWidget(new QLabel(QString::fromLatin1(line.multiplier), this), i, 2);
        auto* result = valueLabel(QStringLiteral("line%1").arg(i));
        lines->addWidget(result, i, 4);
        countBoxes.append(box);
        lineLabels.append(result);
    }
    lines->setColumnMinimumWidth(4, 50);
    lines->setColumnStretch(3, 10);
    layout->addLayout(lines);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(baseText(37), this), 0, 0);
    executionLabel = valueLabel(QStringLiteral("executionLabel"));
    grid->addWidget(executionLabel, 0, 2);
    grid->setColumnStretch(1, 10);
    grid->addWidget(ruleLabel(this), 1, 0, 1, 3);
    layout->addLayout(grid);
}

void HandwertungEdit::buildResult(QVBoxLayout* layout)
{
    // The values 100 and 9 together make this the tactical group, see isTactical(). The nine boxes
    // also bound the marks that judgement() fills, from index 1 to 9.
    tactical = new SchwierigkeitEdit(this, 100, 9);
    tactical->setObjectName(QStringLiteral("tactical"));
    connect(tactical, &SchwierigkeitEdit::valueChanged, this, &HandwertungEdit::inputTaktisch);
    layout->addWidget(tactical);

    auto* grid = new QGridLayout;
    grid->addWidget(ruleLabel(this), 2, 0, 1, 3);
    declaredLabel = valueLabel(QStringLiteral("declaredLabel"));
    tacticalLabel = valueLabel(QStringLiteral("tacticalLabel"));
    totalLabel = valueLabel(QStringLiteral("totalLabel"));
    resultLabel = valueLabel(QStringLiteral("resultLabel"));
    grid->addWidget(new QLabel(baseText(43), this), 3, 0);
    grid->addWidget(declaredLabel, 3, 2);
    grid->addWidget(new QLabel(baseText(31), this), 4, 0);
    grid->addWidget(tacticalLabel, 4, 2);
    grid->addWidget(new QLabel(QStringLiteral("- ") + baseText(40), this), 5, 0);
    grid->addWidget(totalLabel, 5, 2);
    auto* resultCaption = new QLabel(baseText(33), this);
    // The font of a value label is already bold, so the caption and the result both end up bold
    // and underlined.
    QFont emphasis = resultLabel->font();
    emphasis.setUnderline(true);
    resultCaption->setFont(emphasis);
    resultLabel->setFont(emphasis);
    grid->addWidget(resultCaption, 6, 0);
    grid->addWidget(resultLabel, 6, 2);
    grid->setColumnStretch(1, 10);
    layout->addLayout(grid);
}

void HandwertungEdit::setDecimalMark(char decimalMark)
{
    // The labels hold finished texts, so each one has to be written again with the new mark. The
    // inputs stay as they are and no group signals a change.
    mark = decimalMark;
    for (SchwierigkeitEdit* group : groups + QList<SchwierigkeitEdit*>{tactical})
        group->setDecimalMark(mark);
    declaredLabel->setText(pointsText(declared, mark));
    for (int i = 0; i < lineLabels.size(); ++i)
        showCount(i, counts[i]);
    updateDisplay();
}

void HandwertungEdit::setJudgement(const ACJudgementData& judgement, int declaredPoints)
{
    // Has to come before the boxes are filled: each group signals after its loading, and the
    // updateDisplay() that follows builds on this member. The percentage form and the state are
    // set here so that every judgement built later inherits them.
    loaded = judgement;
    loaded.setPercentForm();
    loaded.State = JudgementFinal;
    declared = declaredPoints;
    declaredLabel->setText(pointsText(declared, mark));

    QList<PercentEntry> entries;
    loaded.percentMarks(entries);
    for (SchwierigkeitEdit* group : qAsConst(groups))
        group->setPercentEntries(entries);

    // Only the points above zero are taken, without their mark's index, so they fill the tactical
    // boxes from the first one on.
    QList<int> tacticalPoints;
    for (int k = 0; k < ACJudgementData::EndMark; ++k) {
        if (loaded.marks.at(k).tacticalPoints > 0)
            tacticalPoints.append(loaded.marks.at(k).tacticalPoints);
    }
    tactical->setPointValues(tacticalPoints);

    const ACJudgementMark& start = loaded.marks.at(ACJudgementData::StartMark);
    for (int i = 0; i < countBoxes.size(); ++i) {
        // With the signal blocked inputAusfuehrung() does not run, so showCount() is called
        // directly. That also keeps counts right when the box already had the value.
        const QSignalBlocker blocker(countBoxes.at(i));
        countBoxes.at(i)->setValue(start.value(i));
        showCount(i, start.value(i));
    }
    // The updates set off by the groups above still mixed new entries with old counts; this one
    // sees all inputs loaded.
    updateDisplay();
    // Taken last, when all inputs are in place. The parameter hides the method of the same name,
    // hence this->.
    shownBuilt = this->judgement(shown);
}

void HandwertungEdit::setJudgement(const Wertung_t& judgement, int declaredPoints)
{
    setJudgement(ACJudgementData(judgement), declaredPoints);
}

bool HandwertungEdit::judgement(ACJudgementData& out) const
{
    // Starting from the loaded judgement keeps whatever the editor has no input for.
    out = loaded;
    QList<PercentEntry> entries;
    for (const SchwierigkeitEdit* group : groups) {
        QList<PercentEntry> part;
        group->percentEntries(part);
        entries += part;
    }
    // The result is only returned at the end: execution and tactical points are written even when
    // the entries do not fit, and updateDisplay() shows them in that case too.
    const bool ok = out.setPercentMarks(entries);

    ACJudgementMark& start = out.marks[ACJudgementData::StartMark];
    start.X = quint8(counts[0]);
    start.W = quint8(counts[1]);
    start.S = quint8(counts[2]);
    start.O = quint8(counts[3]);
    out.AbzugAusf = start.deduction();

    // Clears what the loaded judgement brought along; otherwise old tactical points would remain
    // in marks that get no new ones.
    for (int k = 0; k < ACJudgementData::EndMark; ++k) {
        out.marks[k].tacticalCount = 0;
        out.marks[k].tacticalPoints = 0;
    }
    QList<PercentEntry> points;
    tactical->percentEntries(points);
    for (int i = 0; i < points.size(); ++i) {
        // Filled boxes are written without gaps: with boxes 2 and 5 filled, the points go to marks
        // 1 and 2. The largest box value, 25, gives 2500 and fits the quint16.
        ACJudgementMark& mark = out.marks[i + 1];
        mark.tacticalCount = 1;
        mark.tacticalPoints = quint16(boxHundredths(points.at(i).second));
    }
    return ok;
}

bool HandwertungEdit::isModified() const
{
    return differsFrom(loaded);
}

bool HandwertungEdit::isChanged() const
{
    // Without a complete judgement from the time of loading there is nothing to compare with, so
    // the inputs count as changed.
    return !shownBuilt || differsFrom(shown);
}

bool HandwertungEdit::differsFrom(const ACJudgementData& judgement) const
{
    // Asked before the comparison, because that goes by the numeric box values and cannot show a
    // refused text.
    for (const SchwierigkeitEdit* group : groups + QList<SchwierigkeitEdit*>{tactical}) {
        for (const MyDoubleSpinBox* box : group->boxes()) {
            if (box->holdsTyped())
                return true;
        }
    }
    ACJudgementData built;
    return !this->judgement(built) || built.isDifferent(judgement);
}

bool HandwertungEdit::finishTyping(const QString& juryName)
{
    for (SchwierigkeitEdit* group : groups + QList<SchwierigkeitEdit*>{tactical}) {
        const QList<MyDoubleSpinBox*> boxes = group->boxes();
        // Stops at the first box that refuses, so the boxes after it are not asked until the next
        // call. The names count the boxes from 1.
        for (int i = 0; i < boxes.size(); ++i) {
            const QString name = group == tactical
                                     ? tr("%1, Taktisch, Feld %2").arg(juryName).arg(i + 1)
                                     : tr("%1, %2 %, Feld %3").arg(juryName).arg(group->percent()).arg(i + 1);
            if (!boxes.at(i)->finishTyping(name))
                return false;
        }
    }
    return true;
}

void HandwertungEdit::inputSchwierigkeit()
{
    updateDisplay();
}

void HandwertungEdit::inputTaktisch(int)
{
    updateDisplay();
}

void HandwertungEdit::inputAusfuehrung(int value)
{
    // Called directly rather than by a signal, the slot has no sender; the index is then -1, no
    // count changes and only the display is refreshed.
    const QVariant property = sender() ? sender()->property("index") : QVariant();
    const int index = property.isValid() ? property.toInt() : -1;
    if (index >= 0 && index < 4)
        showCount(index, value);
    updateDisplay();
}

void HandwertungEdit::showCount(int index, int value)
{
    // judgement() reads the counts from this array and not from the boxes, so every change of a
    // count has to pass through here.
    counts[index] = value;
    lineLabels.at(index)->setText(pointsText(value * faultLines[index].weight, mark));
}

void HandwertungEdit::updateDisplay()
{
    // The sums come from the same build that judgement() gives its callers, so display and result
    // cannot drift apart. Only labels are written, so no input signal can lead back here.
    ACJudgementData built;
    const bool ok = judgement(built);
    const int difficulty = built.AbzugSchw;
    const int execution = built.AbzugAusf;
    const int tacticalSum = built.tacticalSum();
    totalLabel->setText(pointsText(difficulty + execution, mark));
    // With 120 tactical, 800 declared, 38 difficulty and 150 execution the result is 120 + 800 -
    // 38 - 150 = 732 hundredths.
    resultLabel->setText(pointsText(tacticalSum + declared - difficulty - execution, mark));
    difficultyLabel->setText(ok ? pointsText(difficulty, mark)
                                : QStringLiteral("<font color=\"red\">") + tr("zu viele Wertungen"));
    tacticalLabel->setText(pointsText(tacticalSum, mark));
    executionLabel->setText(pointsText(execution, mark));
}
