/*
 * Builds two grids of minute boxes, riding times on the left and training times on the right, with
 * switches and single values below them. The base class has one grid pointer and one cell list, so
 * the constructor points grid at each inner grid in turn and splits the list afterwards.
 * Connections are made before the stored values are shown: the values are then filled in with
 * signals blocked, while the switches are set with signals on so that their slots run. After that
 * each slot passes its value to the settings.
 */
#include "duvuvoptionenzeiten.h"

#include "core/helpers.h"
#include "frame/jorvdecimalbox.h"
#include "frame/settingsread.h"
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

#include <memory>

namespace {

// A row of the widgets (or a layout) between two stretches.
QHBoxLayout* centredRow(const QList<QWidget*>& widgets, QLayout* layout = nullptr)
{
    // The equal stretches of 10 on both sides share the spare width, which centres the row. The
    // row has no parent yet, so the caller has to add it to a layout.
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
    // Holds the page's own layout while grid points at the inner ones; grid is put back once both
    // are built.
    QGridLayout* outer = grid;

    outer->addWidget(new QLabel(QStringLiteral("<b>") + tr("geplante Fahrzeit"), this), 0, 0, Qt::AlignHCenter);
    outer->setRowMinimumHeight(1, 10);
    outer->setColumnStretch(2, 10);

    // The riding times.
    ridingWidget = new QWidget(this);
    ridingWidget->setObjectName(QStringLiteral("ridingWidget"));
    ridingGrid = new QGridLayout(ridingWidget);
    outer->addWidget(ridingWidget, 2, 0);
    // buildGrid() fills whatever grid points at, and createCell() goes by trainingMode, so both
    // are set before the call.
    grid = ridingGrid;
    trainingMode = false;
    buildGrid(true);
    // A copy taken before the second buildGrid() adds its cells to the same list.
    ridingCells = cells;

    QCheckBox* useCommon = new QCheckBox(this);
    useCommon->setObjectName(QStringLiteral("useCommon"));
    commonTime = minutesBox(4, 8);
    commonTime->setParent(this);
    commonTime->setObjectName(QStringLiteral("commonTime"));
    connect(commonTime, &JorvDecimalBox::valueChanged, this,
            &DuvuvOptionenZeiten::inputCommonTime);
    outer->addLayout(centredRow({useCommon, new QLabel(bold(tr("alle Disziplinen:")), this), commonTime}), 3, 0);
    // Connected first: a stored on-state shows the common time at once.
    connect(useCommon, &QCheckBox::toggled, this, &DuvuvOptionenZeiten::inputUseCommon);

    outer->setRowMinimumHeight(4, 10);
    QFormLayout* form = new QFormLayout;
    JorvDecimalBox* doubleTime = minutesBox(10, 120);
    doubleTime->setObjectName(QStringLiteral("doubleTime"));
    connect(doubleTime, &JorvDecimalBox::valueChanged, this, &DuvuvOptionenZeiten::doppelStart);
    form->addRow(bold(tr("Doppelstarts:")), doubleTime);
    QTimeEdit* begin = new QTimeEdit;
    begin->setObjectName(QStringLiteral("beginTime"));
    begin->setDisplayFormat(QStringLiteral("hh:mm"));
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
    // The list holds the riding cells first: with 30 of them the training cells start at index 30.
    trainingCells = cells.mid(ridingCells.size());
    grid = outer;
    trainingWidget->setEnabled(false);

    QCheckBox* onFloor = new QCheckBox(this);
    onFloor->setObjectName(QStringLiteral("trainingOnFloor"));
    outer->addLayout(centredRow({onFloor, new QLabel(tr("Training auf Wettkampffläche"), this)}), 3, 2);
    // Connected first: a stored on-state enables the training grid.
    connect(onFloor, &QCheckBox::toggled, this, &DuvuvOptionenZeiten::trainingWettkampf);

    QFormLayout* trainingForm = new QFormLayout;
    QCheckBox* area = new QCheckBox;
    area->setObjectName(QStringLiteral("trainingArea"));
    trainingForm->addRow(QStringLiteral("<b>") + tr("Trainingsfläche:"), area);
    beforeStartLabel = new QLabel(bold(tr("Training vor Start:")));
    beforeStartBox = new QSpinBox;
    beforeStartBox->setObjectName(QStringLiteral("beforeStart"));
    beforeStartBox->setSingleStep(1);
    beforeStartBox->setRange(10, 120);
    // QSpinBox::valueChanged is overloaded in Qt 5, so the int form is named.
    connect(beforeStartBox, qOverload<int>(&QSpinBox::valueChanged), this, &DuvuvOptionenZeiten::beforeStart);
    trainingForm->addRow(beforeStartLabel, beforeStartBox);
    outer->addLayout(centredRow({}, trainingForm), 5, 2);
    connect(area, &QCheckBox::toggled, this, &DuvuvOptionenZeiten::trainingEinfahrt);

    // Rows 0 to 5 are in use, so rows is 6: the spacer goes to 6, the note to 7 and the spare
    // height to 8.
    const int rows = outer->rowCount();
    outer->setRowMinimumHeight(rows, 20);
    outer->addWidget(new QLabel(tr("Zeit pro Starter in <b>Minuten<b>"), this), rows + 1, 0, 1,
                     outer->columnCount(), Qt::AlignCenter);
    outer->setRowStretch(rows + 2, 10);

    struct Stored
    {
        QHash<int, double> riding;
        QHash<int, double> training;
        double common = 0;
        bool useCommon = false;
        double doubleTime = 0;
        QTime begin;
        bool inBreaks = false;
        double beforeStart = 0;
        bool area = false;
    };
    const auto stored = std::make_shared<Stored>();
    readSettings(
        [this, stored] {
            stored->riding = cellValues(ridingCells, ::getRidingTime);
            stored->training = cellValues(trainingCells, ::getTrainingTime);
            // Id 0 is the common time, kept apart from the class values; inputCommonTime() writes
            // under the same id.
            stored->common = getRidingTime(0);
            stored->useCommon = useCommonRidingTime();
            stored->doubleTime = getDoubleTime();
            stored->begin = getBeginTime();
            stored->inBreaks = isTrainingInBreaks();
            stored->beforeStart = getTrainingBeforeTime();
            stored->area = hasTrainingArea();
            return true;
        },
        [this, stored, useCommon, doubleTime, begin, onFloor, area] {
            showCellValues(ridingCells, stored->riding);
            showCellValues(trainingCells, stored->training);
            {
                // The blockers keep shown values from being stored again. They end with this
                // block, because the switches set below need their signals.
                const QSignalBlocker commonBlocker(commonTime);
                commonTime->setValue(stored->common);
                const QSignalBlocker doubleBlocker(doubleTime);
                doubleTime->setValue(stored->doubleTime);
                const QSignalBlocker beginBlocker(begin);
                begin->setTime(stored->begin);
                const QSignalBlocker beforeBlocker(beforeStartBox);
                // int() drops a fraction and the spin box holds the value within 10 to 120: a
                // stored 7.5 is shown as 10, and the blocker keeps the stored value unchanged.
                beforeStartBox->setValue(int(stored->beforeStart));
            }
            // The switches as stored: an on-state is stored once more, the
            // training area always.
            ridingWidget->setEnabled(!stored->useCommon);
            // Set here as well as in the slot, since setChecked() emits toggled only on a change:
            // a stored off-state on an unchecked box would leave the enabling undone. A stored
            // on-state runs inputUseCommon() within the next call.
            commonTime->setEnabled(stored->useCommon);
            useCommon->setChecked(stored->useCommon);
            trainingWidget->setEnabled(stored->inBreaks);
            onFloor->setChecked(stored->inBreaks);
            area->setChecked(stored->area);
            // A stored on-state was already stored by trainingEinfahrt() through toggled; for an
            // off-state on an unchecked box this is the only store.
            setHasTrainingArea(area->isChecked());
        });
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
    // The mode matters only while building: the connection fixes the slot, so a riding box and a
    // training box can carry the same id without being mixed up.
    if (trainingMode)
        connect(box, &JorvDecimalBox::valueChanged, this, &DuvuvOptionenZeiten::inputTraining);
    else
        connect(box, &JorvDecimalBox::valueChanged, this, &DuvuvOptionenZeiten::input);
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
    // Stored before the cells are read again, because getRidingTime() answers by this switch; the
    // other way round the cells would show the former state.
    setUseCommonRidingTime(common);
    // Every cell shows the common time while it is used, its own otherwise:
    // as the file gives them, or, refused, once it is free again.
    QHash<int, double> times;
    const FileRead read = settings->read([this, &times] {
        times = cellValues(ridingCells, ::getRidingTime);
        return true;
    });
    // The cells keep what they show when the read was not taken.
    if (settings->taken(read))
        showCellValues(ridingCells, times);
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
    // Disabling the grid leaves the training times stored; only the switch changes.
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
    // The box counts whole minutes, so an edit replaces a stored fraction by a whole number.
    setTrainingBeforeTime(minutes);
}
