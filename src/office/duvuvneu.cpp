/*
 * Asks which records to delete and then clears them from the competition database. The constructor
 * builds the check boxes with the ids of Choice, and buttonClicked() keeps the start list box in
 * line with the entries box. On OK, accept() lets deleteChosen() run the chosen steps in a fixed
 * order and shows what was refused. It then resets the current competition and closes the dialog,
 * whatever the outcome of the steps.
 */
#include "duvuvneu.h"

#include "core/usermessages.h"
#include "frame/applicationwindow.h"
#include "frame/tabstops.h"
#include "model/rorezarivivezedb.h"
#include "running/duvuvsettings.h"
#include "sheets/wertungsbogen.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {

// The creation version a cleared database is marked with.
const char creationVersion[] = "4.3.5";

} // namespace

DuvuvNeu::DuvuvNeu(QWidget* parent, RorezarivIvezeDB* db) : QDialog(parent), m_db(db)
{
    auto* layout = new QVBoxLayout(this);
    setWindowTitle(tr("neuer Wettkampf"));
    layout->addWidget(new QLabel(tr("Was wollen Sie <b>löschen?</b> <ul><li>Wertungen</li></ul>"), this));

    auto* boxes = new QVBoxLayout;
    boxes->setSpacing(0);
    boxes->setContentsMargins(25, 0, 0, 0);
    m_group = new QButtonGroup(this);
    // A QButtonGroup is exclusive by default, and checking one box would then uncheck the others.
    m_group->setExclusive(false);
    const auto addBox = [&](const QString& text, const QString& toolTip, int id) {
        auto* box = new QCheckBox(text, this);
        box->setChecked(true);
        if (!toolTip.isEmpty())
            box->setToolTip(toolTip);
        boxes->addWidget(box);
        m_group->addButton(box, id);
    };
    addBox(tr("Starter"),
           tr("Wenn die selben Starter z.B. in einer Masters Serie starten, ist es sinnvoll, die bisherigen "
              "Wertungsbogen nicht zu löschen."),
           Starter);
    addBox(tr("Starterliste"), QString(), Starterliste);
    addBox(tr("Startreihenfolge"),
           tr("Wenn es sich um einen gleichartigen Wettkampf handelt, ist es sinnvoll, die Reihenfolge der Starts und "
              "die Zuordnung der Disziplinen zu den Fahrflächen beizubehalten."),
           Startreihenfolge);
    layout->addLayout(boxes);
    tabToEachButton(m_group);
    connect(m_group, &QButtonGroup::idClicked, this, &DuvuvNeu::buttonClicked);
    // idClicked comes only from a click, so the rule is applied once by hand: all boxes start
    // checked, and the start list box has to be locked from the beginning.
    buttonClicked(Starter);

    layout->addSpacing(10);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &DuvuvNeu::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DuvuvNeu::reject);
    layout->addWidget(buttons);
}

void DuvuvNeu::buttonClicked(int id)
{
    if (id != Starter)
        return;
    QAbstractButton* list = m_group->button(Starterliste);
    // Without entries there is no start list to keep.
    if (m_group->button(Starter)->isChecked()) {
        list->setChecked(true);
        list->setEnabled(false);
    } else {
        // The check mark stays; the organiser can now remove it to keep the start list.
        list->setEnabled(true);
    }
}

QStringList DuvuvNeu::deleteChosen()
{
    QStringList refused;
    // The error text is taken right after its step, before a later call on the database can
    // replace lastError.
    const auto step = [&](const QString& what, bool ok) {
        if (!ok)
            refused << QStringLiteral("<b>%1</b>: %2").arg(what, m_db->lastError.toHtmlEscaped());
        return ok;
    };
    step(tr("Wertungen"), m_db->deleteWertungen(0));
    if (m_group->button(Starter)->isChecked()) {
        // Each step needs the records of the one before gone.
        const bool entriesGone = step(tr("Starter"), m_db->deleteAllStarters());
        step(tr("Sportler"), m_db->deleteAllAthletes());
        step(tr("Vereine"), m_db->deleteAllVereine());
        // The mark depends on the entries alone: refused athletes or clubs do not hold it back,
        // but entries still present do.
        if (entriesGone)
            setCreationVersion(QString::fromLatin1(creationVersion));
    }
    // A disabled box still counts as checked, so deleting the entries clears the start list too.
    if (m_group->button(Starterliste)->isChecked())
        step(tr("Starterliste"), m_db->clearStartlist());
    if (m_group->button(Startreihenfolge)->isChecked())
        step(tr("Startreihenfolge"), m_db->clearTemplate());
    return refused;
}

void DuvuvNeu::accept()
{
    if (m_db->isOpen()) {
        const QStringList refused = deleteChosen();
        if (!refused.isEmpty()) {
            UserPrompt prompt;
            prompt.title = windowTitle();
            prompt.parent = this;
            prompt.icon = QMessageBox::Warning;
            prompt.text = tr("Folgendes konnte <b>nicht gelöscht</b> werden:<br><br>%1")
                              .arg(refused.join(QStringLiteral("<br>")));
            askUser(prompt);
        }
    } else {
        qDebug("invalid Database (%s) ...", qPrintable(m_db->fileName));
        ApplicationWindow::checkDatabase(this, m_db);
    }
    // Reached after refusals and with an unusable database as well, so the old competition does
    // not stay current in either case.
    setCurrentWettkampf(0);
    Wertungsbogen::setWettkampf(nullptr);
    QDialog::accept();
}
