#include "duvuvoptionenzeiten.h"

#include "core/helpers.h"
#include "frame/jorvdecimalbox.h"
#include "optionencells.h"
#include "running/duvuvsettings.h"

#include <QCheckBox>
#include <QDebug>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimeEdit>

namespace {

// A row of the widgets (or a layout) between two stretches.
QHBoxLayout* centredRow(const QList<QWidget*>& widgets, QLayout* layout = nullptr)
{
    QHBoxLayout* row = new QHBoxLayout;
    row->addStretch(10);
    for (QWidget* widget : widgets)
        row->addWidget(widget);
    if (layout)
        row->addLayout(layout);
    row->addStretch(10);
    return row;
}

JorvDecimalBox* minutesBox(double minimum, double maximum)
{
    JorvDecimalBox* box = new JorvDecimalBox;
    box->setSingleStep(0.5);
    box->setDecimals(1);
    box->setRange(minimum, maximum);
    return box;
}

QString bold(const QString& text)
{
    return QStringLiteral("<b>") + text + QStringLiteral("</b>");
}

} // namespace

DuvuvOptionenZeiten::DuvuvOptionenZeiten(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement)
    : DuvuvOptionenDisziTable(parent, db, reglement)
{
    QGridLayout* outer = grid;

    outer->addWidget(new QLabel(QStringLiteral("<b>") + tr("geplante Fahrzeit"), this), 0, 0, Qt::AlignHCenter);
    outer->setRowMinimumHeight(1, 10);
    outer->setColumnStretch(2, 10);

    // The riding times.
    ridingWidget = new QWidget(this);
    ridingWidget->setObjectName(QStringLiteral("ridingWidget"));
    ridingGrid = new QGridLayout(ridingWidget);
    outer->addWidget(ridingWidget, 2, 0);
    grid = ridingGrid;
    trainingMode = false;
    buildGrid(true);

    QCheckBox* useCommon = new QCheckBox(this);
    useCommon->setObjectName(QStringLiteral("useCommon"));
    commonTime = minutesBox(4, 8);
    commonTime->setParent(this);
    commonTime->setObjectName(QStringLiteral("commonTime"));
    commonTime->setValue(getRidingTime(0));
    connect(commonTime, &JorvDecimalBox::valueChanged, this,
            &DuvuvOptionenZeiten::inputCommonTime);
    outer->addLayout(centredRow({useCommon, new QLabel(bold(tr("alle Disziplinen:")), this), commonTime}), 3, 0);
    // Connected first: a stored on-state shows the common time at once.
    connect(useCommon, &QCheckBox::toggled, this, &DuvuvOptionenZeiten::inputUseCommon);
    commonTime->setEnabled(useCommonRidingTime());
    useCommon->setChecked(useCommonRidingTime());

    outer->setRowMinimumHeight(4, 10);
    QFormLayout* form = new QFormLayout;
    JorvDecimalBox* doubleTime = minutesBox(10, 120);
    doubleTime->setObjectName(QStringLiteral("doubleTime"));
    doubleTime->setValue(getDoubleTime());
    connect(doubleTime, &JorvDecimalBox::valueChanged, this, &DuvuvOptionenZeiten::doppelStart);
    form->addRow(bold(tr("Doppelstarts:")), doubleTime);
    QTimeEdit* begin = new QTimeEdit;
    begin->setObjectName(QStringLiteral("beginTime"));
    begin->setDisplayFormat(QStringLiteral("hh:mm"));
    begin->setTime(getBeginTime());
    connect(begin, &QTimeEdit::timeChanged, this, &DuvuvOptionenZeiten::beginTime);
    form->addRow(bold(tr("Beginn:")), begin);
    outer->addLayout(centredRow({}, form), 5, 0);

    // The training times.
    outer->setColumnMinimumWidth(1, 10);
    outer->addWidget(new QLabel(QStringLiteral("<b>") + tr("Trainingszeit Wettkampffläche"), this), 0, 2,
                     Qt::AlignHCenter);
    trainingWidget = new QWidget(this);
    trainingWidget->setObjectName(QStringLiteral("trainingWidget"));
    trainingGrid = new QGridLayout(trainingWidget);
    outer->addWidget(trainingWidget, 2, 2, Qt::AlignHCenter);
    grid = trainingGrid;
    trainingMode = true;
    buildGrid(false);
    grid = outer;
    trainingWidget->setEnabled(false);

    QCheckBox* onFloor = new QCheckBox(this);
    onFloor->setObjectName(QStringLiteral("trainingOnFloor"));
    outer->addLayout(centredRow({onFloor, new QLabel(tr("Training auf Wettkampffläche"), this)}), 3, 2);
    // Connected first: a stored on-state enables the training grid.
    connect(onFloor, &QCheckBox::toggled, this, &DuvuvOptionenZeiten::trainingWettkampf);
    onFloor->setChecked(isTrainingInBreaks());

    QFormLayout* trainingForm = new QFormLayout;
    QCheckBox* area = new QCheckBox;
    area->setObjectName(QStringLiteral("trainingArea"));
    trainingForm->addRow(QStringLiteral("<b>") + tr("Trainingsfläche:"), area);
    beforeStartLabel = new QLabel(bold(tr("Training vor Start:")));
    beforeStartBox = new QSpinBox;
    beforeStartBox->setObjectName(QStringLiteral("beforeStart"));
    beforeStartBox->setSingleStep(1);
    beforeStartBox->setRange(10, 120);
    beforeStartBox->setValue(int(getTrainingBeforeTime()));
    connect(beforeStartBox, qOverload<int>(&QSpinBox::valueChanged), this, &DuvuvOptionenZeiten::beforeStart);
    trainingForm->addRow(beforeStartLabel, beforeStartBox);
    outer->addLayout(centredRow({}, trainingForm), 5, 2);
    connect(area, &QCheckBox::toggled, this, &DuvuvOptionenZeiten::trainingEinfahrt);
    area->setChecked(hasTrainingArea());
    setHasTrainingArea(area->isChecked());

    const int rows = outer->rowCount();
    outer->setRowMinimumHeight(rows, 20);
    outer->addWidget(new QLabel(tr("Zeit pro Starter in <b>Minuten<b>"), this), rows + 1, 0, 1,
                     outer->columnCount(), Qt::AlignCenter);
    outer->setRowStretch(rows + 2, 10);
}

DuvuvOptionenZeiten::~DuvuvOptionenZeiten() = default;

QWidget* DuvuvOptionenZeiten::createCell(int diszi, int ak, int gender)
{
    if (ak < 5 || ak > 7)
        return nullptr;
    const int id = makeCombinedID(diszi, gender, ak);
    JorvDecimalBox* box = trainingMode ? minutesBox(1, 10) : minutesBox(4, 8);
    box->setAlignment(Qt::AlignRight);
    box->setProperty("combinedID", id);
    if (trainingMode) {
        box->setValue(getTrainingTime(id));
        connect(box, &JorvDecimalBox::valueChanged, this, &DuvuvOptionenZeiten::inputTraining);
    } else {
        box->setValue(getRidingTime(id));
        connect(box, &JorvDecimalBox::valueChanged, this, &DuvuvOptionenZeiten::input);
    }
    return box;
}

void DuvuvOptionenZeiten::input(double time)
{
    int id = 0;
    if (senderCombinedId(sender(), id))
        setRidingTime(id, time);
}

void DuvuvOptionenZeiten::inputCommonTime(double time)
{
    setRidingTime(0, time);
}

void DuvuvOptionenZeiten::inputUseCommon(bool common)
{
    ridingWidget->setEnabled(!common);
    commonTime->setEnabled(common);
    setUseCommonRidingTime(common);
    for (int column = 0; column < ridingGrid->columnCount(); ++column) {
        for (int row = 0; row < ridingGrid->rowCount(); ++row) {
            QLayoutItem* item = ridingGrid->itemAtPosition(row, column);
            JorvDecimalBox* box = item ? qobject_cast<JorvDecimalBox*>(item->widget()) : nullptr;
            if (!box || !box->property("combinedID").isValid())
                continue;
            const QSignalBlocker blocker(box);
            box->setValue(getRidingTime(box->property("combinedID").toInt()));
        }
    }
}

void DuvuvOptionenZeiten::inputTraining(double time)
{
    int id = 0;
    if (senderCombinedId(sender(), id))
        setTrainingTime(id, time);
}

void DuvuvOptionenZeiten::doppelStart(double time)
{
    setDoubleTime(time);
}

void DuvuvOptionenZeiten::beginTime(QTime time)
{
    setBeginTime(time);
}

void DuvuvOptionenZeiten::trainingWettkampf(bool on)
{
    trainingWidget->setEnabled(on);
    setTrainingInBreaks(on);
}

void DuvuvOptionenZeiten::trainingEinfahrt(bool on)
{
    setHasTrainingArea(on);
}

void DuvuvOptionenZeiten::beforeStart(int minutes)
{
    qDebug("beforeStart=%d", minutes);
    setTrainingBeforeTime(minutes);
}
