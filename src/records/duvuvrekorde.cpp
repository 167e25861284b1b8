/*
 * Shows the record sets as tabs of one dialog and lets the user add, configure and delete sets.
 * Nearly everything depends on whether the competition file can be read: buildSets() reads it
 * twice, once before the built-in sets are written and once for the tabs, and showRead() turns
 * each result into the flag, the notice and the state of the corner buttons. If a read fails, no
 * tab is added, and the database's freeAgain signal starts another attempt. The three corner
 * buttons lead to closeTab(), configureTab() and addTab(), the last two sharing configure(). Tabs
 * are not rebuilt after a configuration, so the user is told to reopen the dialog.
 */
#include "duvuvrekorde.h"

#include "core/helpers.h"
#include "core/jorvdb.h"
#include "core/jorvprops.h"
#include "core/usermessages.h"
#include "frame/iconprovider.h"
#include "frame/jorvdecimalbox.h"
#include "model/rorezarivivezedb.h"
#include "records/duvuvbuiltinrecords.h"
#include "records/duvuvcustomerrecords.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace {

// A null icon makes the button show its text instead; with an icon the text is dropped, so callers
// that have one pass an empty string.
QToolButton* cornerButton(QWidget* parent, const QIcon& icon, const QString& text, const QString& toolTip)
{
    auto* button = new QToolButton(parent);
    if (icon.isNull())
        button->setText(text);
    else
        button->setIcon(icon);
    button->setToolTip(toolTip);
    return button;
}

} // namespace

// The result is rich text, used by the notice label and by the box in configure(). The reason is
// escaped so that a "<" in it is shown rather than taken as markup.
QString DuvuvRekorde::unreadText(const QString& reason)
{
    return tr("<b>Die Rekorde können nicht gelesen werden:</b> %1").arg(reason.toHtmlEscaped());
}

DuvuvRekorde::DuvuvRekorde(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement)
    : JorvDialog(parent, db, reglement, QPixmap()), database(db), tabs(new QTabWidget)
{
    setWindowTitle(tr("Rekorde"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);

    auto* corner = new QWidget(tabs);
    auto* row = new QHBoxLayout(corner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    QToolButton* remove = cornerButton(corner, IconProvider::getIcon(21), QString(), tr("aktuellen Rekord löschen"));
    remove->setObjectName(QStringLiteral("closeTabButton"));
    connect(remove, &QToolButton::clicked, this, &DuvuvRekorde::closeTab);
    row->addWidget(remove);
    QToolButton* configureButton =
        cornerButton(corner, IconProvider::getIcon(46), QString(), tr("aktuellen Rekord konfigurieren"));
    configureButton->setObjectName(QStringLiteral("configureTabButton"));
    connect(configureButton, &QToolButton::clicked, this, &DuvuvRekorde::configureTab);
    row->addWidget(configureButton);
    QToolButton* add = cornerButton(corner, QIcon(), QStringLiteral("+"), tr("neuen Rekord anlegen"));
    add->setObjectName(QStringLiteral("addTabButton"));
    connect(add, &QToolButton::clicked, this, &DuvuvRekorde::addTab);
    row->addWidget(add);
    tabs->setCornerWidget(corner, Qt::TopRightCorner);

    // The notice goes in at index 0, above the tabs. It has to exist, like the corner widget,
    // before buildSets() runs, because showRead() uses both.
    fileState = new QLabel(this);
    fileState->setObjectName(QStringLiteral("fileState"));
    fileState->setWordWrap(true);
    fileState->hide();
    layout->insertWidget(0, fileState);
    // The flag keeps a later signal from adding all the tabs a second time: it is cleared once the
    // reads succeed, and from then on buildSets() is not called here.
    connect(db, &JorvDB::freeAgain, this, [this] {
        // The sets built now want the room they would have had.
        if (unread && buildSets())
            fitToContent();
    });
    buildSets();

    createButtons(this, layout, HelpButton);
    // Measured after the tabs and the button row are in place, so both count. A hint of 600 pixels
    // gives a minimum width of 800.
    const int width = sizeHint().width();
    setMinimumWidth(width + width / 3);
}

// Answers whether the read succeeded. While it has not, the corner buttons stay disabled, so no
// set can be added, changed or deleted.
bool DuvuvRekorde::showRead(const FileRead& read)
{
    unread = !read.read();
    fileState->setVisible(unread);
    tabs->cornerWidget(Qt::TopRightCorner)->setEnabled(!unread);
    if (unread)
        fileState->setText(unreadText(read.reason));
    return !unread;
}

// Tabs are added after both reads have succeeded, so a failed attempt leaves none behind and the
// whole method can be run again.
bool DuvuvRekorde::buildSets()
{
    // Nothing is shown or brought up to date from a file that would not
    // give the sets: the dialog says so and builds them once it is free.
    QStringList names;
    if (!showRead(database->read([&names] {
            names = DuvuvRecordsBase::getRecordList();
            return true;
        })))
        return false;

    // The built-in sets' fixed data first, each as one change of the file;
    // then every tab from one read of it, never from defaults.
    std::vector<std::unique_ptr<DuvuvRecordsBase>> fixed;
    // Created without a parent, these sets belong to the vector until their tabs are added. If the
    // second read fails, they are destroyed on return and the next attempt creates new ones.
    fixed.emplace_back(new DuvuvUciRecords(nullptr, database, reglement, false));
    fixed.emplace_back(new DuvuvWBRecords(nullptr, database, reglement, false));
    fixed.emplace_back(new DuvuvWjbRecords(nullptr, database, reglement, "WJB", false));
    DuvuvBuildinCustomerRecords(database).installBuiltinSets();

    // Lives until the method returns, so building the tabs below and asking for their icons and
    // titles still falls within this scope.
    JorvProps::ReadScope settings;
    if (!showRead(database->read([&names, &settings] {
            settings.preload("Record");
            // Replaces the list of the first read, which was taken before the built-in sets were
            // installed and could lack names added since.
            names = DuvuvRecordsBase::getRecordList();
            return true;
        })))
        return false;
    for (std::unique_ptr<DuvuvRecordsBase>& set : fixed) {
        set->buildTab();
        // A built-in set already has its tab, so its name must not produce a second one below.
        // With A, B and C in the list and B built in, A and C remain.
        names.removeAll(set->setName());
        // The tab widget becomes the owner, so the vector has to give the set up or it would be
        // deleted twice.
        DuvuvRecordsBase* shown = set.release();
        tabs->addTab(shown, shown->icon(), shown->getTitle());
    }
    for (const QString& name : qAsConst(names)) {
        auto* set = new DuvuvCustomerRecords(name, tabs, database, reglement);
        set->buildTab();
        tabs->addTab(set, set->icon(), set->getTitle());
    }
    return true;
}

// Takes the title from the tab, as it was when the tab was built, without reading the file.
QString DuvuvRekorde::caption(DuvuvRecordsBase* set) const
{
    return tabs->tabText(tabs->indexOf(set));
}

// Returns null after telling the user why, so callers just stop. With no tab at all, the current
// widget is null and the cast gives null too.
DuvuvRecordsBase* DuvuvRekorde::currentConfigurableSet()
{
    auto* set = qobject_cast<DuvuvRecordsBase*>(tabs->currentWidget());
    QString message;
    if (!set)
        message = tr("kein gültiger Rekord ausgewählt");
    else if (!set->isConfigurable())
        message = tr("<b>%1</b> kann weder konfiguriert noch entfernt werden.").arg(isolatedNameHtml(caption(set)));
    if (message.isEmpty())
        return set;
    UserPrompt prompt;
    prompt.kind = UserPrompt::Message;
    prompt.icon = QMessageBox::Information;
    prompt.title = tr("Rekorde");
    prompt.text = message;
    prompt.buttons = QMessageBox::Ok;
    prompt.defaultButton = QMessageBox::Ok;
    prompt.parent = this;
    askUser(prompt);
    return nullptr;
}

void DuvuvRekorde::closeTab()
{
    DuvuvRecordsBase* set = currentConfigurableSet();
    if (!set)
        return;
    UserPrompt prompt;
    prompt.kind = UserPrompt::Question;
    prompt.icon = QMessageBox::Question;
    prompt.title = tr("Rekord löschen");
    prompt.text = tr("Wolle Sie den <b>%1</b> wirklich löschen?").arg(isolatedNameHtml(caption(set)));
    prompt.buttons = QMessageBox::Yes | QMessageBox::No;
    prompt.defaultButton = QMessageBox::No;
    prompt.parent = this;
    if (askUser(prompt).button != QMessageBox::Yes)
        return;
    // The stored list is changed before the tab goes: if the file refuses, the tab stays and still
    // matches the list.
    if (!DuvuvRecordsBase::removeFromRecordList(set->setName())) {
        UserPrompt refusal;
        refusal.kind = UserPrompt::Message;
        refusal.icon = QMessageBox::Critical;
        refusal.title = tr("Rekord löschen");
        refusal.text = tr("<b>%1</b> wurde nicht gelöscht.<br><br>%2")
                           .arg(isolatedNameHtml(caption(set)), JorvProps::lastError().toHtmlEscaped());
        refusal.buttons = QMessageBox::Ok;
        refusal.defaultButton = QMessageBox::Ok;
        refusal.parent = this;
        askUser(refusal);
        return;
    }
    // Removing a tab does not delete its page, hence the explicit delete.
    tabs->removeTab(tabs->indexOf(set));
    delete set;
}

void DuvuvRekorde::configureTab()
{
    DuvuvRecordsBase* set = currentConfigurableSet();
    if (set)
        configure(set->setName());
}

// The empty name stands for a set that does not exist yet.
void DuvuvRekorde::addTab()
{
    configure(QString());
}

// The inner block ends the read scope before the dialog runs, so the preloaded settings are not
// held while the user edits. The dialog is declared outside that block to outlive it.
void DuvuvRekorde::configure(const QString& setName)
{
    {
        // The set is shown as the file holds it, from one read, or not at
        // all: its page stores every item it shows.
        std::unique_ptr<DuvuvCustomerRecordsConfig> config;
        {
            JorvProps::ReadScope settings;
            const FileRead read = database->read([&settings] {
                settings.preload("Record");
                return true;
            });
            if (!read.read()) {
                UserPrompt refusal;
                refusal.kind = UserPrompt::Message;
                refusal.icon = QMessageBox::Critical;
                refusal.title = tr("Rekorde");
                refusal.text = unreadText(read.reason);
                refusal.buttons = QMessageBox::Ok;
                refusal.defaultButton = QMessageBox::Ok;
                refusal.parent = this;
                askUser(refusal);
                return;
            }
            config = std::make_unique<DuvuvCustomerRecordsConfig>(this, database, reglement, setName);
        }
        // The unique_ptr owns the dialog; deleting itself on close would free it twice.
        config->setAttribute(Qt::WA_DeleteOnClose, false);
        runDialog(*config);
    }
    UserPrompt prompt;
    prompt.kind = UserPrompt::Message;
    prompt.icon = QMessageBox::Information;
    prompt.title = QStringLiteral("Rekord config");
    prompt.text = tr("Sie müssen die Übersicht der Rekorde schließen und erneut öffnen, damit die Änderungen aktiv "
                     "werden.");
    prompt.buttons = QMessageBox::Ok;
    prompt.defaultButton = QMessageBox::Ok;
    prompt.parent = this;
    askUser(prompt);
}

// If finishing the typed input fails, the event is ignored and the dialog stays open. The base
// class sees the event after that check has passed.
void DuvuvRekorde::closeEvent(QCloseEvent* event)
{
    if (!JorvDecimalBox::finishTypingIn(this)) {
        event->ignore();
        return;
    }
    JorvDialog::closeEvent(event);
}
