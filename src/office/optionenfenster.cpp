/*
 * Builds a window with two buttons and a single-shot timer, which all end in execDialog() on a
 * dialog made by officeServices(). The timer and the first button share the slot Optionen().
 */
#include "optionenfenster.h"

#include "phasebuttons.h"
#include "running/officeservices.h"

#include <QTimer>
#include <QVBoxLayout>

namespace {

const int optionsDelayMs = 100;

} // namespace

OptionenFenster::OptionenFenster(DuvuvApplication* application, RorezarivIvezeDB* db, ReglementDB* reglement)
    : DuvuvMainWindow(tr("Wettkampf Optionen"), application, db, reglement), m_timer(new QTimer(this))
{
    QVBoxLayout* column = phaseColumn(m_buttonColumn);
    phaseButton(column, tr("Optionen"), QStringLiteral("optionen"), this, SLOT(Optionen()), 10);
    phaseButton(column, tr("Rekorde"), QStringLiteral("rekorde"), this, SLOT(Records()), 10);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &OptionenFenster::Optionen);
    // The timer can fire only once the event loop runs, so the options dialog does not open inside
    // the constructor.
    m_timer->start(optionsDelayMs);
}

void OptionenFenster::Optionen()
{
    execDialog(officeServices().optionen(this, db, reglement, {}));
}

void OptionenFenster::Records()
{
    execDialog(officeServices().rekorde(this, db, reglement));
}
