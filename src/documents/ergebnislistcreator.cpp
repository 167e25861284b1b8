/*
 * Builds the options panel of the results list and turns its settings into a list of results.
 * readList() takes the entries of the chosen disciplines from the selector, cuts them to the
 * checked federation, passes them through the time window and sorts what is left. The panel's
 * widgets are held in QPointers, null before optionsWidget() has run and again once the panel is
 * destroyed, so they are tested before use outside the build. A new selection or competition
 * refills the federation box, because its choices come from the selector's list.
 */
#include "ergebnislistcreator.h"

#include "model/acjudgementdata.h"
#include "presentdisziselector.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

using L = ACStartResultlist;

QTimeEdit* timeEdit(QWidget* parent, const char* name, const QTime& time)
{
    auto* edit = new QTimeEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setDisplayFormat(QStringLiteral("hh:mm"));
    edit->setTime(time);
    return edit;
}

} // namespace

// ---- Timefilter ------------------------------------------------------------

Timefilter::Timefilter(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 0, 0, 0);
    auto* check = new QCheckBox(tr("Zeit"), this);
    check->setObjectName(QStringLiteral("timeCheck"));
    check->setChecked(false);
    layout->addWidget(check);

    auto* times = new QWidget(this);
    // A new check box is already unchecked, so setChecked(false) emits no toggled signal; the
    // times must be disabled here to match it.
    times->setEnabled(false);
    connect(check, &QCheckBox::toggled, times, &QWidget::setEnabled);
    layout->addWidget(times);
    auto* timesLayout = new QHBoxLayout(times);
    timesLayout->setContentsMargins(5, 0, 0, 0);
    fromEdit = timeEdit(times, "fromEdit", QTime(0, 0));
    // Shown as "23:59" but the whole last minute lies inside.
    toEdit = timeEdit(times, "toEdit", QTime(23, 59, 59));
    timesLayout->addWidget(new QLabel(tr("von") + QLatin1Char(':'), times));
    timesLayout->addWidget(fromEdit);
    timesLayout->addWidget(new QLabel(tr("bis") + QLatin1Char(':'), times));
    timesLayout->addWidget(toEdit);
}

// Works in two passes: the first collects the ids of disciplines with a hit, the second fetches
// those disciplines from the full list. With a window from 10:00 to 11:00, a discipline judged at
// 09:50 and 10:05 therefore keeps both results.
ACStartResultlist Timefilter::filter(const ACStartResultlist& list) const
{
    // Disabled by its box, by this filter being switched off, or above.
    if (!fromEdit->isEnabledTo(parentWidget()))
        return list;
    const QTime from = fromEdit->time();
    const QTime to = toEdit->time();
    QList<int> disciplines;
    for (const ACStartResult& entry : list.entries) {
        // An id is taken once; otherwise a second hit would append the whole discipline again.
        if (entry.state != JudgementFinal || !entry.time.isValid() || disciplines.contains(entry.combinedId))
            continue;
        const QTime t = entry.time.time();
        if (t < from || t > to)
            continue;
        disciplines << entry.combinedId;
        qDebug() << "Timefilter: " << entry.time << entry.disciplineTitle << entry.sheetName;
    }
    ACStartResultlist result;
    // Set before the loop so that a window matching no discipline still passes on the read error.
    result.readError = list.readError;
    for (int i = 0; i < disciplines.size(); ++i) {
        ACStartResultlist part = list.getDisziplin(disciplines.at(i));
        part.sortByResult();
        // The first part becomes the result with all its fields; later parts add only their
        // entries.
        if (i == 0)
            result = std::move(part);
        else
            result.entries += part.entries;
    }
    return result;
}

// ---- ErgebnislistCreator ---------------------------------------------------

ErgebnislistCreator::ErgebnislistCreator(MeldeListeDB* db, ReglementDB* reglement, int competitionId)
    : StarterlistCreator(db, reglement, competitionId)
{
    listType = L::ResultList;
    sheetNames = QStringList{QStringLiteral("Ergebnisse")};
}

QString ErgebnislistCreator::title()
{
    return tr("Ergebnisliste");
}

QWidget* ErgebnislistCreator::optionsWidget(QWidget* parent)
{
    // While the panel lives, a further call returns it and ignores the parent given. Once it is
    // destroyed the pointer is null and a new panel is built.
    if (optionsPanel)
        return optionsPanel;
    optionsPanel = new QWidget(parent);
    auto* layout = new QHBoxLayout(optionsPanel);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* box = new QGroupBox(optionsPanel);
    newOptionGroup(box);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(5, 0, 5, 0);
    grid->setSpacing(0);
    grid->addWidget(addOption(box, L::AthleteNames, tr("Sportler"), tr("Mannschaften mit Namen aller Sportler"), true),
                    0, 0);
    grid->addWidget(addOption(box, L::JuryNames, tr("Jury"), tr("Angabe aller beteiligter Jurymitglieder"), true), 0,
                    1);
    grid->addWidget(addOption(box, L::UpperCaseSurnames, tr("versal"), tr("Nachname in Großbuchstaben"), false), 1, 0);
    grid->addWidget(addOption(box, L::QualiPoints, tr("Quali."), QString(), false), 1, 1);
    grid->addWidget(addOption(box, L::BestColumn, tr("Bestl."), QString(), false), 1, 2);
    grid->addWidget(addOption(box, L::NationColumn, nationText(), tr("Verein mit Nation"), false), 2, 0);
    grid->addWidget(addOption(box, L::FederationColumn, federationText(), tr("Verein mit Verband"), false), 2, 1);
    layout->addWidget(box);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    layout->addLayout(column);
    column->addStretch();
    disziSelector = new PresentDisziSelector(optionsPanel, db, reglement, competitionId, true);
    disziSelector->setObjectName(QStringLiteral("disziSelector"));
    column->addWidget(disziSelector);
    timefilter = new Timefilter(optionsPanel);
    timefilter->setObjectName(QStringLiteral("timefilter"));
    column->addWidget(timefilter);

    auto* federationRow = new QHBoxLayout;
    federationRow->setContentsMargins(5, 0, 0, 0);
    federationCheck = new QCheckBox(tr("nur Verband") + QLatin1Char(':'), optionsPanel);
    federationCheck->setObjectName(QStringLiteral("federationCheck"));
    federationBox = new QComboBox(optionsPanel);
    federationBox->setObjectName(QStringLiteral("federationBox"));
    federationBox->setEnabled(false);
    connect(federationCheck.data(), &QCheckBox::toggled, federationBox.data(), &QComboBox::setEnabled);
    federationRow->addWidget(federationCheck);
    federationRow->addWidget(federationBox);
    column->addLayout(federationRow);

    connect(disziSelector.data(), &PresentDisziSelector::entrySelected, this, &ErgebnislistCreator::disziSelected);
    // fillFederations() needs both the box and the selector and would return without filling if
    // called before they exist.
    fillFederations();
    return optionsPanel;
}

// The id -1 stands for all disciplines. Disabling the filter also disables its time fields, so
// filter() returns the list uncut even if its box is checked. A null entry leaves the filter as it
// is but still refills the federations.
void ErgebnislistCreator::disziSelected(const JorvDBString* entry)
{
    if (entry && timefilter)
        timefilter->setEnabled(entry->id == -1);
    fillFederations();
}

void ErgebnislistCreator::fillFederations()
{
    if (!federationBox || !disziSelector)
        return;
    QStringList federations;
    disziSelector->getStartResultlist(false).getVerbaende(federations);
    // Clearing drops the user's earlier choice; after the refill the first federation is the
    // current one.
    federationBox->clear();
    federationBox->addItems(federations);
}

void ErgebnislistCreator::setCompetition(int id)
{
    StarterlistCreator::setCompetition(id);
    // The selector must change before the refill, or the box would offer the federations of the
    // previous competition.
    if (disziSelector)
        disziSelector->setCompetition(id);
    fillFederations();
}

void ErgebnislistCreator::readList()
{
    if (!disziSelector) {
        list.entries.clear();
        list.readError.clear();
        return;
    }
    list = disziSelector->getStartResultlist(true);
    // The federation cut comes before the time window, so only that federation's judgements count
    // for the window. If its athletes were judged at 09:00 and others at 10:30, a window from
    // 10:00 to 11:00 drops the discipline.
    if (federationBox && federationCheck && federationCheck->isChecked())
        list = list.getVerband(federationBox->currentText());
    if (timefilter)
        list = timefilter->filter(list);
    // Needed also because the filter hands the list back unsorted while it is not in force.
    list.sortByResult();
}
