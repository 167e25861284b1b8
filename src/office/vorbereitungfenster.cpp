/*
 * Fills the button column with the steps of the preparation, whose slots each run one dialog
 * through execDialog(). updateEmailButton() reads the current competition and its start list and
 * from them sets the e-mail button, the notice and the automatic first dialog. It runs at the end
 * of the constructor, after the start list dialog, and when the database reports itself free after
 * a refused read. m_unread and m_opening carry the outcome from one call to the next.
 */
#include "vorbereitungfenster.h"

#include "core/jorvdb.h"
#include "frame/iconprovider.h"
#include "frame/jorvdblisting.h"
#include "phasebuttons.h"
#include "model/rorezarivivezedb.h"
#include "running/duvuvsettings.h"
#include "running/duvuvstarterlisteedit.h"
#include "running/officeservices.h"
#include "sheets/acstartresultlist.h"

#include <QLabel>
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
    m_readNotice = newReadNotice(m_buttonColumn);
    column->addWidget(m_readNotice);

    // What the file would not give at the opening is read once it is free.
    if (db) {
        // The signal can come at other times too, so it leads to a new read only if the last one
        // was refused. With this window as context, the connection ends when the window is
        // destroyed.
        connect(db, &JorvDB::freeAgain, this, [this] {
            if (m_unread)
                updateEmailButton();
        });
    }
    // Created before updateEmailButton() is called below, because that call may start it.
    m_competitionTimer = new QTimer(this);
    m_competitionTimer->setObjectName(QStringLiteral("competitionTimer"));
    m_competitionTimer->setSingleShot(true);
    m_competitionTimer->setInterval(competitionDelayMs);
    connect(m_competitionTimer, &QTimer::timeout, this, &VorbereitungFenster::Wettkampf);
    m_emailButton->setEnabled(false);
    updateEmailButton();
}

void VorbereitungFenster::updateEmailButton()
{
    // The current competition and its start list as the file gives them.
    int current = 0;
    FileRead read;
    if (db) {
        read = db->read([&current] {
            current = getCurrentWettkampf();
            return true;
        });
    }
    bool listed = false;
    // Without a current competition no list is loaded, and listed stays false.
    if (read.read() && current != 0) {
        const ACStartResultlist list(db, reglement, current, -1);
        // The list reports its own read error. It is merged into read, so that a refusal at either
        // stage leads to the same unread branch below.
        if (!list.readError.isEmpty()) {
            read.state = list.readHeld ? FileRead::Held : FileRead::Failed;
            read.reason = list.readError;
        }
        listed = !list.entries.isEmpty();
    }
    m_unread = !read.read();
    if (m_unread) {
        // Neither a new office nor an empty start list: it is not known.
        m_emailButton->setEnabled(false);
        showUnreadNotice(m_readNotice, read, tr("Der Wettkampf kann gerade nicht gelesen werden: %1"),
                         tr("Er wird wieder gelesen, sobald die Datei frei ist."),
                         tr("Der Wettkampf kann nicht gelesen werden: %1"));
        // Returns before m_opening is cleared, so an opening whose read was refused can still ask
        // for the competition data after a later successful read.
        return;
    }
    m_readNotice->hide();
    m_emailButton->setEnabled(listed);
    // The flag is copied and then cleared by the first successful read. A later call that finds no
    // competition, such as the one after the start list dialog, therefore does not start the timer
    // again.
    const bool opening = m_opening;
    m_opening = false;
    // A new office is first asked for its competition data, unless the user
    // runs a dialog of the window already.
    if (current == 0 && opening && m_buttonColumn->isEnabled())
        m_competitionTimer->start();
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
    // The window may be destroyed while the dialog runs; the guarded pointer shows this before a
    // member is touched.
    QPointer<VorbereitungFenster> self(this);
    execDialog(new DuvuvStarterlisteEdit(this, db, reglement));
    // The dialog may have filled or emptied the start list, so the button is decided anew.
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
