/*
 * Registers the document creators with the base dialog and answers the signals the lists emit
 * while they are built. Start times come from the time store; points and factors come from the
 * settings getters, each run through readSetting() so that a refused read leaves the caller's
 * value alone.
 */
#include "duvuvprintdialog.h"

#include "documents/ergebnislistcreator.h"
#include "documents/lizenzcontrolcreator.h"
#include "documents/starterlistcreator.h"
#include "documents/statisticscreator.h"
#include "documents/wertungsblattcreator.h"
#include "documents/wertungsbogencreator.h"
#include "frame/settingsread.h"
#include "model/rorezarivivezedb.h"
#include "records/bdrdoccreator.h"
#include "records/medaillendoccreator.h"
#include "records/startgeldcreator.h"
#include "records/ucidoccreator.h"
#include "running/duvuvsettings.h"
#include "running/duvuvtimestore.h"

#include <QAbstractButton>
#include <QButtonGroup>

#include <cmath>

DuvuvPrintDialog::DuvuvPrintDialog(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement,
                                   int competitionId)
    : PrintDialog(parent, competitionId), m_db(db)
{
    auto* starterlist = new StarterlistCreator(db, reglement, competitionId);
    connect(starterlist, &StarterlistCreator::addTimes, this, &DuvuvPrintDialog::addTimes, Qt::DirectConnection);
    connect(starterlist, &StarterlistCreator::getQualiPoints, this, &DuvuvPrintDialog::getQualiPoints,
            Qt::DirectConnection);
    connect(starterlist, &StarterlistCreator::getFactor, this, &DuvuvPrintDialog::getFactor, Qt::DirectConnection);
    add(starterlist);
    add(new WertungsBogenCreator(db, reglement, competitionId));
    add(new StartgeldCreator(db, reglement, competitionId));
    add(new MedaillenDocCreator(db, reglement, competitionId));
    add(new LizenzControlCreator(db, reglement, competitionId));
    add(new WertungsBlattCreator(db, reglement, competitionId));
    auto* ergebnisliste = new ErgebnislistCreator(db, reglement, competitionId);
    // The signal is inherited from StarterlistCreator. Only the points are connected for the
    // results list, not start times or factors.
    connect(ergebnisliste, &StarterlistCreator::getQualiPoints, this, &DuvuvPrintDialog::getQualiPoints,
            Qt::DirectConnection);
    add(ergebnisliste);
    add(new StatisticsCreator(db, reglement, competitionId));
    add(new UciDocCreator(db, reglement, competitionId));
    add(new BdrDocCreator(db, reglement, competitionId));
}

// The creators go before the options widgets they made.
DuvuvPrintDialog::~DuvuvPrintDialog() = default;

void DuvuvPrintDialog::add(DocCreator* creator)
{
    // Owned first, so the dialog deletes the creator whatever follows.
    m_owned.emplace_back(creator);
    // Read before addCreator() lengthens the list, so it is the new creator's position and button
    // id: 0 for the first, 9 for the tenth.
    const int index = creators.size();
    addCreator(creator);
    if (creator->supportedOutputs() == 0)
        creatorGroup->button(index)->setEnabled(false);
}

void DuvuvPrintDialog::addTimes(ACStartResultlist& list)
{
    DuvuvTimeStore::addTimes(list, m_db);
}

bool DuvuvPrintDialog::readSetting(const std::function<void()>& get)
{
    // The getter gives no result of its own, so the lambda returns true and a failure shows only
    // in the outcome of the read.
    const FileRead read = readWith(m_db, [&get] {
        get();
        return true;
    });
    if (!read.read())
        qWarning("DuvuvPrintDialog: a setting of the list was not read: %s", qPrintable(read.reason));
    return read.read();
}

void DuvuvPrintDialog::getQualiPoints(int combinedId, int& points)
{
    // The setting holds hundredths: this gives them back exactly.
    double stored = 0;
    // The value goes to a local first, so points changes only after a good read. Without the
    // leading :: the name would mean this slot. lround is needed because the product may fall just
    // short: 0.29 * 100.0 is slightly below 29, and int() alone would give 28.
    if (readSetting([&stored, combinedId] { stored = ::getQualiPoints(combinedId); }))
        points = int(std::lround(stored * 100.0));
}

void DuvuvPrintDialog::getFactor(int combinedId, double& factor)
{
    double stored = 0;
    // Passed on unscaled, unlike the points.
    if (readSetting([&stored, combinedId] { stored = ::getFactor(combinedId); }))
        factor = stored;
}
