/*
 * Builds the options window from separate pages in a tab widget and governs how it closes. The
 * constructor inserts the fixed pages in order and then lets addQualiPage() add one more if the
 * competition calls for it, at once or after the file has become free. A change of the factors is
 * passed on through the dialog's own signal, to which create() can attach a caller's function.
 * Each way of closing ends in done(), which can refuse.
 */
#include "duvuvoptionen.h"

#include "core/basetext.h"
#include "duvuvoptionenallgemein.h"
#include "duvuvoptionendiszi.h"
#include "duvuvoptionenfactors.h"
#include "duvuvoptionenprint.h"
#include "duvuvoptionenquali.h"
#include "duvuvoptionenstartgeld.h"
#include "duvuvoptionenzeiten.h"
#include "frame/iconprovider.h"
#include "frame/jorvdecimalbox.h"
#include "frame/jorvtoucharea.h"
#include "frame/roomkeeper.h"
#include "frame/settingsread.h"
#include "model/rorezarivivezedb.h"
#include "running/duvuvsettings.h"
#include "startgemeinschaftedit.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

DuvuvOptionen::DuvuvOptionen(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement)
    : QDialog(parent), db(db), reglement(reglement)
{
    setWindowTitle(tr("Optionen"));
    QVBoxLayout* layout = new QVBoxLayout(this);
    // The pages scroll where the room is smaller than they are (a notice
    // that the file cannot be read takes its lines): "Schließen" stays in
    // sight.
    auto* pages = new JorvTouchArea;
    pages->setObjectName(QStringLiteral("pages"));
    tabs = new QTabWidget(pages);
    tabs->setObjectName(QStringLiteral("tabs"));
    tabs->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    // Every tab shows: the pages are never narrower than their tab bar.
    tabs->setUsesScrollButtons(false);

    tabs->insertTab(0, new DuvuvOptionenAllgemein(tabs, db), tr("Allgemein"));
    tabs->insertTab(1, new DuvuvOptionenDiszi(tabs, db, reglement), tr("Disziplinen"));
    tabs->insertTab(2, new StartgemeinschaftEdit(tabs, reglement), tr("Startgemeinschaften"));
    tabs->insertTab(3, new DuvuvOptionenZeiten(tabs, db, reglement), IconProvider::getIcon(57), tr("Zeiten"));
    tabs->insertTab(4, new DuvuvOptionenStartgeld(tabs, db, reglement), IconProvider::getIcon(59), tr("Nenngeld"));
    DuvuvOptionenFactors* factors = new DuvuvOptionenFactors(tabs, db, reglement);
    // The signal is connected to the dialog's own signal, so users of the dialog need not know the
    // page.
    connect(factors, &DuvuvOptionenFactors::factorsChanged, this, &DuvuvOptionen::factorsChanged);
    tabs->insertTab(5, factors, tr("Faktoren"));
    tabs->insertTab(6, new DuvuvOptionenPrint(tabs, db), IconProvider::getIcon(26), baseText(77));
    // The page "Quali" as the file tells the competition's kind: one the
    // file would not give (another program holds it) is told once it is
    // free.
    addQualiPage();
    pages->setWidget(tabs);
    layout->addWidget(pages);

    QHBoxLayout* buttons = new QHBoxLayout;
    buttons->addStretch(10);
    QPushButton* close = new QPushButton(IconProvider::getIcon(21), baseText(66), this);
    close->setObjectName(QStringLiteral("close"));
    connect(close, &QPushButton::clicked, this, &DuvuvOptionen::close);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    keepInRoom(this);
}

DuvuvOptionen::~DuvuvOptionen() = default;

void DuvuvOptionen::addQualiPage()
{
    bool quali = false;
    const FileRead read = readWith(db, [&quali] {
        quali = isQualiWettkampf();
        return true;
    });
    if (!read.read()) {
        // Only a held file is tried again, by this same method; after another failure the window
        // stays without the page.
        if (read.held())
            whenFreeAgain(db, this, [this] { addQualiPage(); });
        return;
    }
    // The search for an existing page keeps repeated calls from adding a second one. Index 5 puts
    // the page in front of "Faktoren", which moves to 6, and the print page moves from 6 to 7.
    if (quali && !findChild<DuvuvOptionenQuali*>())
        tabs->insertTab(5, new DuvuvOptionenQuali(tabs, db, reglement), tr("Quali"));
}

void DuvuvOptionen::done(int result)
{
    // The close button, Escape and the window frame all arrive here through reject(). When the
    // typing cannot be finished, returning without the base call keeps the dialog open.
    if (!JorvDecimalBox::finishTypingIn(this))
        return;
    QDialog::done(result);
}

QDialog* DuvuvOptionen::create(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement,
                               std::function<void()> factorsChanged)
{
    DuvuvOptionen* dialog = new DuvuvOptionen(parent, db, reglement);
    // An empty function is not connected, since calling it on the signal would throw. With the
    // dialog as context the connection ends when the dialog is deleted.
    if (factorsChanged)
        connect(dialog, &DuvuvOptionen::factorsChanged, dialog, factorsChanged);
    // The dialog is returned without being shown; that is left to the caller, and a parent, if
    // given, deletes it.
    return dialog;
}
