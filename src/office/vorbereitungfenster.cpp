#include "vorbereitungfenster.h"

#include "frame/iconprovider.h"
#include "phasebuttons.h"
#include "model/rorezarivivezedb.h"
#include "running/duvuvsettings.h"
#include "running/duvuvstarterlisteedit.h"
#include "running/officeservices.h"
#include "sheets/acstartresultlist.h"

#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const int competitionDelayMs = 200;

} // namespace

VorbereitungFenster::VorbereitungFenster(DuvuvApplication* application, RorezarivIvezeDB* db,
                                         ReglementDB* reglement)
    : DuvuvMainWindow(tr("Wettkampf Vorbereitung"), application, db, reglement)
{
    QVBoxLayout* column = phaseColumn(m_buttonColumn);
    phaseButton(column, tr("Wettkampf eintragen"), QStringLiteral("wettkampf"), this, SLOT(Wettkampf()), 0);
    phaseButton(column, tr("Optionen"), QStringLiteral("optionen"), this, SLOT(Optionen()), 10);
    phaseButton(column, tr("Meldungen"), QStringLiteral("meldungen"), this, SLOT(Meldungen()), 10);
    phaseButton(column, tr("Starterliste erstellen"), QStringLiteral("starterliste"), this, SLOT(Starterliste()), 0);
    // Runs the judge assignment like its sister buttons.
    phaseButton(column, tr("Kampfrichter einteilen"), QStringLiteral("kampfrichter"), this, SLOT(Kampfrichter()),
                10);
    m_emailButton = phaseButton(column, tr("email versenden"), QStringLiteral("email"), this, SLOT(Email()), 10);
    m_emailButton->setIcon(IconProvider::getIcon(IconMail));
    phaseButton(column, tr("Rekorde"), QStringLiteral("rekorde"), this, SLOT(Records()), 10);

    if (getCurrentWettkampf() != 0) {
        updateEmailButton();
    } else {
        m_emailButton->setEnabled(false);
        // A new office is first asked for its competition data.
        auto* timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, &VorbereitungFenster::Wettkampf);
        timer->start(competitionDelayMs);
    }
}

void VorbereitungFenster::updateEmailButton()
{
    const ACStartResultlist list(db, reglement, getCurrentWettkampf(), -1);
    m_emailButton->setEnabled(!list.entries.isEmpty());
}

void VorbereitungFenster::Wettkampf()
{
    execDialog(officeServices().wettkampfEdit(this, db, reglement, false));
}

void VorbereitungFenster::Meldungen()
{
    execDialog(officeServices().dbAdmin(this, db, reglement, false));
}

void VorbereitungFenster::Optionen()
{
    execDialog(officeServices().optionen(this, db, reglement, {}));
}

void VorbereitungFenster::Starterliste()
{
    QPointer<VorbereitungFenster> self(this);
    execDialog(new DuvuvStarterlisteEdit(this, db, reglement));
    if (self)
        updateEmailButton();
}

void VorbereitungFenster::Kampfrichter()
{
    execDialog(officeServices().kampfrichterEdit(this, db, reglement));
}

void VorbereitungFenster::Email()
{
    execDialog(officeServices().email(this, db, reglement, true));
}

void VorbereitungFenster::Records()
{
    execDialog(officeServices().rekorde(this, db, reglement));
}
