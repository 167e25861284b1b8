/*
 * Runs the main window of the competition office: it opens the database, builds the network engine
 * whose label carries the status text, and puts one phase window at a time into the centre. Every
 * change of phase goes through setMainWindow(), which asks mayWork() and then mayPrepare() or
 * mayRun() before it touches anything. Phase windows, dialogs and engine work on m_db and
 * reglement through pointers, and that fixes the order of creation and teardown. Values that
 * belong together are fetched inside one m_db.read(); when it fails for the status text or the
 * version check, a flag is left and the freeAgain signal repeats the work.
 */
#include "duvuvapplication.h"

#include "core/basetext.h"
#include "core/helpers.h"
#include "core/jorvprops.h"
#include "core/languageregistry.h"
#include "core/programfolder.h"
#include "core/usermessages.h"
#include "documents/printdialog.h"
#include "duvuvstartfenster.h"
#include "editors/reglementviewer.h"
#include "frame/dateidialog.h"
#include "frame/iconprovider.h"
#include "frame/importformat.h"
#include "frame/jorvaction.h"
#include "model/competition.h"
#include "net/veltonetio.h"
#include "duvuvcompare.h"
#include "duvuvneu.h"
#include "uciformulardialog.h"
#include "optionenfenster.h"
#include "sendmailmenu.h"
#include "running/durchfuehrungfenster.h"
#include "running/duvuvnetengine.h"
#include "records/duvuvrecordchecker.h"
#include "running/duvuvsettings.h"
#include "running/duvuvtimestore.h"
#include "running/officeservices.h"
#include "sheets/accompetitorsheet.h"
#include "sheets/wertungsbogen.h"
#include "vorbereitungfenster.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QTimer>

const char officeVersion[] = "4.3.5";
const char officeAppName[] = "VeltoRorezariviveze";
const char officeHelpFile[] = "RorezarivIvezeHelp.html";
const char officeDBFile[] = "Velto.ldb";
const char officeInstanceKey[] = "RorezarivIveze";

namespace {

const int initDelayMs = 1000;
// Both values cap the minimum size, not the window itself: the user may still enlarge it beyond
// them.
const int maxWidth = 1100;
const int maxHeight = 800;
const int heightReserve = 40;
// Days a competition may lie in the past once judgements exist.
const int daysAfterJudging = 7;

// The factory sits in a function-local static, so it exists from the first call on and can be set
// before any window is built. While it is empty, the constructor falls back to a plain
// DuvuvNetEngine.
DuvuvApplication::EngineFactory& engineFactory()
{
    static DuvuvApplication::EngineFactory factory;
    return factory;
}

} // namespace

DuvuvApplication::DuvuvApplication()
    : ApplicationWindow(QLatin1String(officeAppName), QLatin1String(officeVersion), officeHelpFile, true)
{
    const QIcon icon = IconProvider::getIcon(IconProgram);
    setWindowIcon(icon);
    QApplication::setWindowIcon(icon);

    dbFileName = getFullDBName(officeDBFile);
    // An alternative database on a stick that is not plugged in is neither
    // created nor opened: Init() tells the user.
    if (!alternativeFolderMissing())
        m_db.open(dbFileName, false);
    // The property store keeps one database pointer for the whole program. The destructor has to
    // take it back with setDB(nullptr) before m_db goes away, and Init() binds it again after a
    // database check.
    JorvProps::setDB(&m_db);
    setLanguage();

    // The number that picks the label through actionText() is also given to the action as its last
    // argument, or stored with setData() for the two checkable entries below. Keep both numbers
    // the same when adding an entry.
    new JorvAction(fileMenu, IconProvider::getIcon(IconNew), actionText(1), this, SLOT(neu()), QKeySequence(), 1);
    new JorvAction(fileMenu, IconProvider::getIcon(IconSave), actionText(13), this, SLOT(saveAs()), QKeySequence(),
                   13);
    new JorvAction(fileMenu, IconProvider::getIcon(IconOpen), actionText(12), this, SLOT(open()), QKeySequence(), 12);
    new JorvAction(fileMenu, IconProvider::getIcon(IconCheck), actionText(14), this, SLOT(compare()), QKeySequence(),
                   14);
    new JorvAction(fileMenu, IconProvider::getIcon(IconFileExport), actionText(16), this, SLOT(Export()),
                   QKeySequence(QKeySequence::SaveAs), 16);
    new JorvAction(fileMenu, IconProvider::getIcon(IconPrint), actionText(90), this, SLOT(Drucken()), QKeySequence(),
                   90);
    JorvAction::insertMenu(settingsMenu, new SendMailMenu(this), 148);
    m_warningsAction = settingsMenu->addAction(actionText(181));
    m_warningsAction->setData(181);
    m_warningsAction->setCheckable(true);
    m_warningsAction->setChecked(true);
    m_bugfixAction = settingsMenu->addAction(actionText(198));
    m_bugfixAction->setData(198);
    m_bugfixAction->setCheckable(true);
    m_bugfixAction->setChecked(false);
    new JorvAction(toolsMenu, IconProvider::getIcon(IconRules), actionText(201), this, SLOT(showReglement()),
                   QKeySequence(), 201);
    new JorvAction(toolsMenu, IconProvider::getIcon(IconUci), actionText(202), this, SLOT(showFormulars()),
                   QKeySequence(), 202);

    // What the file would not give at the start or later is read again
    // once it is free.
    connect(&m_db, &JorvDB::freeAgain, this, [this] {
        // Each flag is set anew by the method it triggers. If the file is blocked again during the
        // repeat, the flag stays true and the next signal tries once more; after a successful read
        // further signals do nothing here.
        if (m_statusUnread)
            displayWettkampf();
        if (m_versionUnread)
            checkVersion();
    });

    // The engine must exist before displayWettkampf() runs below, because the status text is
    // written into its label, and before a phase is entered, because mayPrepare() and mayRun() use
    // it without testing for null.
    m_engine = engineFactory() ? engineFactory()(&m_db, &reglement, this) : new DuvuvNetEngine(&m_db, &reglement, this);
    connect(m_warningsAction, &QAction::toggled, m_engine, &DuvuvNetEngine::enableWarnings);
    // The action was checked before the connection was made, and toggled reports changes only, so
    // the initial state has to be handed to the engine directly.
    m_engine->enableWarnings(m_warningsAction->isChecked());
    connect(m_bugfixAction, &QAction::toggled, m_engine, &DuvuvNetEngine::enableRejoin);
    new JorvAction(toolsMenu, actionText(205), m_engine, SLOT(slotReconnect()), QKeySequence(), 205);
    setStatusBar(m_engine);

    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen)
        setMinimumSize(minimumSizeFor(screen->availableGeometry().size()));
    restoreSettings();

    // Phase 0 passes none of the checks in setMainWindow(), so a start window appears even when
    // the database could not be opened.
    setMainWindow(0);
    displayWettkampf();
    // The delay lets the constructor return before Init() can put up message boxes. Since the
    // timer is bound to this window, it lapses if the window is destroyed first.
    QTimer::singleShot(initDelayMs, this, &DuvuvApplication::Init);
}

// The central widget goes first because a phase window holds pointers to m_db, reglement and, in
// the running phase, the engine. Closing the databases earlier would leave it working on closed
// files.
DuvuvApplication::~DuvuvApplication()
{
    // The competition database first, then the rules, then the engine with
    // its transport.
    delete takeCentralWidget();
    m_db.close();
    JorvProps::setDB(nullptr);
    reglement.close();
    // The bar is the engine; the window deletes it with the transport.
    setStatusBar(nullptr);
    // displayWettkampf() and statusText() test this pointer, so clearing it keeps a late call away
    // from the deleted label.
    m_engine = nullptr;
    // The viewer was created without a parent, so no other widget deletes it; if it was never
    // shown, the pointer is null and the delete does nothing.
    delete m_reglementViewer;
}

void DuvuvApplication::setEngineFactory(EngineFactory factory)
{
    engineFactory() = std::move(factory);
}

// The minimum is the smaller of the screen's space and the caps, so the window still fits a small
// screen. An available area of 1920 x 1080 gives 1100 x 800, while 1024 x 768 gives 1024 x 728, as
// 40 are first taken off the height.
QSize DuvuvApplication::minimumSizeFor(const QSize& available)
{
    return QSize(qMin(available.width(), maxWidth), qMin(available.height() - heightReserve, maxHeight));
}

// Looks at the folder and not at the file: an alternative database that does not exist yet in a
// reachable folder does not count as missing. With the standard database the answer is false
// without a look at the disk.
bool DuvuvApplication::alternativeFolderMissing() const
{
    return usesAlternativeDB() && !QFileInfo(QFileInfo(dbFileName).absolutePath()).isDir();
}

// Returns the button the user chose. Callers that merely inform ignore it; mayRun() compares it
// with Yes. Texts are written as HTML, so names and error reasons put into them have to be escaped
// by the caller.
int DuvuvApplication::tellUser(const QString& text, int icon, int buttons, int defaultButton)
{
    UserPrompt prompt;
    prompt.title = windowTitle();
    prompt.text = text;
    prompt.icon = icon;
    prompt.buttons = buttons;
    prompt.defaultButton = defaultButton;
    prompt.parent = this;
    return askUser(prompt).button;
}

void DuvuvApplication::languageChanged()
{
    ApplicationWindow::languageChanged();
}

void DuvuvApplication::about()
{
    showAbout(this, tr("Reglement Stand:<b> %1</b> <br>Netzwerk Version:<b> %2</b> <br><br>Dieses Programm ist das "
                       "<b>Redozazazeruv-Modul</b> für die offene elektronische Wertung im Kunstradsport.")
                        .arg(reglement.versionText().toHtmlEscaped())
                        .arg(VeltoNetIo::protocolVersion()));
}

// The engine's label is the sole place where the status text is kept; it is read back from there,
// and without an engine the result is empty.
QString DuvuvApplication::statusText() const
{
    return m_engine ? m_engine->textLabel()->text() : QString();
}

// Besides the status text this sets the competition used by Wertungsbogen and ACCompetitorSheet,
// so it must run after whatever may change the current competition or the open file. With a closed
// file or no configured competition both are reset; after a failed read both keep what they had,
// since nothing new is known.
void DuvuvApplication::displayWettkampf()
{
    if (!m_db.isOpen()) {
        // Neither counts nor "no competition": nothing of the file was read.
        Wertungsbogen::setWettkampf(nullptr);
        ACCompetitorSheet::defaultWettkampf = Competition();
        if (m_engine) {
            m_engine->textLabel()->setText(
                QStringLiteral("  ")
                + tr("Die Wettkampfdatei ist nicht geöffnet: %1 oder das Programm neu starten")
                      .arg(openActionPath()));
        }
        return;
    }
    int starters = 0;
    int starts = 0;
    Competition competition;
    bool found = false;
    const FileRead read = m_db.read([&] {
        starters = m_db.countStarters();
        starts = m_db.countStartlist();
        const int id = getCurrentWettkampf();
        // An id of 0 or less means that no competition is chosen, and the lookup is then skipped.
        // A positive id whose record is not found ends in the same "not configured" text.
        found = id > 0 && m_db.getWettkampf(competition, id);
        return true;
    });
    // Neither counts nor "no competition" that the file did not give: its
    // state, until it is free again.
    m_statusUnread = !read.read();
    if (m_statusUnread) {
        if (m_engine)
            m_engine->textLabel()->setText(QStringLiteral("  ")
                                           + tr("Die Wettkampfdatei kann nicht gelesen werden: %1").arg(read.reason));
        return;
    }
    // With 120 starters and 85 starts the text begins "  120   |   85   |   ", followed by the
    // competition's name, date, place and organiser or by the note that none is configured.
    QString text = QString::asprintf("  %d   |   %d   |   ", starters, starts);
    if (found) {
        text += competition.Name + QLatin1Char(' ') + baseText(8) + QLatin1Char(' ')
                + dateText(competition.date) + QLatin1Char(' ') + baseText(9)
                + QLatin1Char(' ') + competition.Ort + QLatin1Char(' ') + baseText(14) + QLatin1Char(' ')
                + competition.Veranstalter;
        Wertungsbogen::setWettkampf(&competition);
        ACCompetitorSheet::defaultWettkampf = competition;
    } else {
        text += tr("noch kein Wettkampf konfiguriert!");
        Wertungsbogen::setWettkampf(nullptr);
        ACCompetitorSheet::defaultWettkampf = Competition();
    }
    if (m_engine)
        m_engine->textLabel()->setText(text);
}

// The dialog is made once and reused, so the competition is read again at each call; otherwise it
// would still show the one from the previous call. followCompetition() gets a function instead of
// an id for the same reason: the current id may change while the dialog lives.
void DuvuvApplication::Drucken()
{
    // The documents are those of the current competition as the file
    // names it: while it would not give it, the dialog says so and reads it
    // again once it is free.
    if (!m_printDialog) {
        m_printDialog = officeServices().printDialog(this, &m_db, &reglement, 0);
        m_printDialog->followCompetition(&m_db, [] { return getCurrentWettkampf(); });
    }
    m_printDialog->readCompetition();
    runDialog(*m_printDialog);
}

// One viewer is kept for the window's lifetime and stays open beside it. The font is set on each
// call so that a changed window font reaches it, and a minimized viewer is restored before it is
// raised.
void DuvuvApplication::showReglement()
{
    if (!m_reglementViewer)
        m_reglementViewer = new ReglementViewer(nullptr, &reglement);
    m_reglementViewer->setFont(font());
    if (m_reglementViewer->isMinimized())
        m_reglementViewer->showNormal();
    m_reglementViewer->show();
    m_reglementViewer->raise();
}

void DuvuvApplication::showFormulars()
{
    // The dialog is a child of this window and could be destroyed with it while runDialog() is
    // still running. The QPointer then becomes null, and the delete below does not hit the same
    // object twice.
    QPointer<UciFormularDialog> dialog = new UciFormularDialog(this);
    runDialog(*dialog);
    delete dialog.data();
}

void DuvuvApplication::neu()
{
    {
        DuvuvNeu dialog(this, &m_db);
        runDialog(dialog);
    }
    // Refreshed whatever the dialog's result was, and after the dialog has been destroyed at the
    // end of the block.
    displayWettkampf();
}

// A database that was switched to gets the same checks as one opened at the start, but at once and
// without the delay. If openDatabase() reports false, neither the status text nor the checks are
// touched.
bool DuvuvApplication::open()
{
    const bool opened = openDatabase(this, &m_db);
    if (opened) {
        displayWettkampf();
        Init();
    }
    return opened;
}

void DuvuvApplication::compare()
{
    static const DateiFormat formats[] = { { "Velto-Qt Datenbank", ImportDatabase }, { nullptr, 0 } };
    DateiDialog dialog(this, true, formats, ImportDatabase, nullptr);
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    // The second database is opened beside the current one and belongs to this call. The report
    // holds a pointer to it, so it is created inside the branch and is gone before other.close().
    RorezarivIvezeDB other;
    if (other.open(dialog.getFilename(), true)) {
        DuvuvCompare report(this, &m_db, &other, &reglement);
        // A file that is merely busy gets no box from here, as the text below blames the kind of
        // file, which would be misleading for a database in use elsewhere.
        runDialog(report);
    } else if (!other.isBusy()) {
        tellUser(tr("Die zu vergleichende Datenbank konnte nicht geöffnet werden!<br><br>Bitte Stellen Sie sicher, "
                    "das es sich um ein <b>Redozazazeruv Datenbank</b> handelt!"),
                 QMessageBox::Critical, QMessageBox::Abort, QMessageBox::Abort);
    }
    other.close();
}

// exportSchedule() answers with the number of blocks, or a negative value on failure. So -1 gives
// the error text, 0 a warning that 0 blocks were exported, and 12 a plain information with that
// number.
void DuvuvApplication::Export()
{
    static const DateiFormat formats[] = { { "RadedizorAdorev (CSV)", ImportJudgementCsv }, { nullptr, 0 } };
    DateiDialog dialog(this, false, formats, ImportJudgementCsv, nullptr);
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    DuvuvTimeStore times(&m_db);
    const int blocks = times.exportSchedule(dialog.getFilename());
    UserPrompt prompt;
    prompt.title = QStringLiteral("Trainingsexport");
    prompt.parent = this;
    if (blocks < 0) {
        prompt.icon = QMessageBox::Warning;
        prompt.text = tr("Es wurden <b>keine Trainingszeiten exportiert</b>, weil ein Fehler aufgetreten ist!");
    } else {
        prompt.icon = blocks == 0 ? QMessageBox::Warning : QMessageBox::Information;
        prompt.text = tr("Es wurden <b>%1 Trainingsblöcke exportiert</b>.").arg(blocks);
    }
    askUser(prompt);
}

// Each step depends on the one before: with an unreachable folder no database was opened that
// could be checked, and without an accepted database there is no version to compare. Either
// refusal ends the method before checkVersion().
void DuvuvApplication::Init()
{
    if (alternativeFolderMissing()) {
        tellUser(tr("Der Ordner der <b>alternativen Datenbank</b><br>'%1'<br>ist nicht erreichbar (z.B. ein "
                    "USB-Stick, der nicht eingesteckt ist, oder ein getrenntes Netzlaufwerk).<br><br>Es wurde "
                    "<b>keine Datenbank geöffnet oder angelegt</b>. Wählen Sie über <b>Datei - Open...</b> eine "
                    "Datenbank, oder wechseln Sie beim Beenden des Programms auf die Standard-Datenbank für den "
                    "nächsten Programmstart.")
                     .arg(dbFileName.toHtmlEscaped()),
                 QMessageBox::Critical);
        return;
    }
    if (!checkDatabase(this, &m_db))
        return;
    // A database set up anew by the check needs the property table too.
    JorvProps::setDB(&m_db);
    checkVersion();
}

// A file without starters is stamped with this program's version, so repeated calls are harmless.
// Once starters exist the stored version is left alone and a difference leads to a warning at each
// check, for example when 4.3.4 is stored and 4.3.5 is running.
void DuvuvApplication::checkVersion()
{
    int starters = 0;
    QString stored;
    int current = 0;
    int uciClass = -1;
    const FileRead read = m_db.read([&] {
        starters = m_db.countStarters();
        stored = getCreationVersion();
        current = getCurrentWettkampf();
        uciClass = getUciRanking();
        return true;
    });
    // A file that would not give them is neither told of another version
    // nor stamped with this one: it is checked once it is free.
    m_versionUnread = !read.read();
    if (m_versionUnread) {
        qWarning("DuvuvApplication: version not checked: %s", qPrintable(read.reason));
        return;
    }
    if (starters > 0) {
        if (stored != QLatin1String(officeVersion)) {
            // Both values go into a single arg() call, which fills %1 and %2 together; a percent
            // sign in the stored text is therefore not taken for a placeholder. An empty stored
            // version is shown as older than 4.0.5.
            tellUser(tr("Der Wettkampf wurde mit der Softwareversion <b>%1</b> erstellt.<br>Sie verwenden die "
                        "Softwareversion <b>%2</b>.<br><br>Durch die Verwendung unterschiedlicher Versionen kann es "
                        "zu Problemen bei der Wettkampfdurchführung kommen.")
                         .arg(stored.isEmpty() ? QStringLiteral("&lt;4.0.5") : stored.toHtmlEscaped(),
                              QLatin1String(officeVersion)),
                     QMessageBox::Warning);
        }
    } else {
        setCreationVersion(QLatin1String(officeVersion));
        stored = QLatin1String(officeVersion);
    }
    qDebug("Init version %s, created with %s, competition %d", officeVersion, qPrintable(stored), current);
    // The value -1 is what uciClass starts with and stands for no class; the records are then not
    // examined.
    if (uciClass != -1) {
        DuvuvRecordChecker checker(&m_db, &reglement);
        checker.checkOutdated(this);
    }
}

// The question concerns the next start alone: Yes empties the stored path, No leaves it, and the
// open database is not switched. Neither answer stops the closing, which is left to the base
// class.
void DuvuvApplication::closeEvent(QCloseEvent* event)
{
    if (usesAlternativeDB()) {
        UserPrompt prompt;
        prompt.text = tr("Sie verwenden gerade eine <b>alternative Datenbank</b>.<p> Wollen Sie beim nächsten "
                         "Programmstart auf ihre Standard Daten wechseln?");
        prompt.icon = QMessageBox::Question;
        prompt.buttons = QMessageBox::Yes | QMessageBox::No;
        prompt.defaultButton = QMessageBox::Yes;
        prompt.parent = this;
        if (askUser(prompt).button == QMessageBox::Yes)
            QSettings().setValue(QStringLiteral("ALTERNATIVE_DB"), QString());
    }
    ApplicationWindow::closeEvent(event);
}

void DuvuvApplication::openStartWindow()
{
    setMainWindow(0);
}

// Puts the path together from the menu's own texts, so that messages name the entries as the user
// sees them in the chosen language.
QString DuvuvApplication::openActionPath()
{
    return actionText(0) + QStringLiteral(" - ") + actionText(12);
}

bool DuvuvApplication::mayWork()
{
    if (m_db.isOpen())
        return true;
    tellUser(tr("Die Wettkampfdatei <b>%1</b> ist <b>nicht geöffnet</b>: ihre Daten können weder gelesen noch "
                "bearbeitet werden.<br><br>Öffnen Sie sie über <b>%2</b>, sobald sie erreichbar ist und kein "
                "anderes Programm sie benutzt, oder beenden Sie das Programm und starten Sie es neu.")
                 .arg(QDir::toNativeSeparators(dbFileName).toHtmlEscaped(), openActionPath().toHtmlEscaped()),
             QMessageBox::Warning);
    return false;
}

// Phase 0 is always allowed, and a number outside 0 to 3 gets the test window unchecked. mayWork()
// comes first because the other two checks read the file. mayRun() starts the network when it
// agrees, so it must stay the last check that can refuse.
void DuvuvApplication::setMainWindow(int which)
{
    if ((which == 1 || which == 2 || which == 3) && !mayWork())
        return;
    if (which == 1 && !mayPrepare())
        return;
    if (which == 3 && !mayRun())
        return;

    QWidget* window = nullptr;
    switch (which) {
    case 0:
        window = new DuvuvStartFenster(this);
        break;
    case 1:
        window = new VorbereitungFenster(this, &m_db, &reglement);
        break;
    case 2:
        window = new OptionenFenster(this, &m_db, &reglement);
        break;
    case 3:
        window = new DurchfuehrungFenster(this, &m_db, &reglement, m_engine);
        break;
    default:
        window = new DuvuvMainWindow(QStringLiteral("TEST"), this, &m_db, &reglement);
        break;
    }
    window->setFocus();
    // Taking the old window out first keeps setCentralWidget() from disposing of it, so it can be
    // hidden and deleted here once its successor is in place.
    QWidget* previous = takeCentralWidget();
    setCentralWidget(window);
    m_phase = which;
    if (previous) {
        previous->hide();
        delete previous;
    }
    // New, open and the other file entries are available in the start phase alone, so the database
    // cannot be exchanged beneath a phase window that is working on it.
    fileMenu->setEnabled(which == 0);
    // The connection ends with the window, so nothing has to be undone at the next switch. A
    // window of another class yields null and is left unconnected.
    if (auto* phaseWindow = qobject_cast<DuvuvMainWindow*>(window))
        connect(phaseWindow, &DuvuvMainWindow::updateWettkampf, this, &DuvuvApplication::displayWettkampf);
}

bool DuvuvApplication::mayPrepare()
{
    // Every stored row counts, not only the judgements in force: a starter
    // judged once stays judged.
    int judged = 0;
    const bool read = m_db.countJudgementRows(0, -1, true, judged);
    // Asked before the result of the count is looked at: once the running phase has begun, that is
    // the answer, even if the file cannot be read at the moment.
    if (m_engine->isOffice()) {
        tellUser(tr("Sie haben mit der <b>Durchführung des Wettkampfes</b> begonnen!<br>Änderungen sind jetzt nur "
                    "noch über das Menü <b>'letzte Änderungen'</b> möglich!<br><br>Sollten Sie versehentlich "
                    "'Durchführung' betätigt haben, beenden Sie das Redozazazeruv und starten es neu."),
                 QMessageBox::Critical);
        return false;
    }
    // A failed count leaves nothing to rely on, and a judged value of 0 would wrongly open the
    // preparation, so an unreadable file refuses too.
    if (!read) {
        tellJudgementsUnread(m_db.lastError);
        return false;
    }
    if (judged > 0) {
        tellUser(tr("Der Wettkampf kann nicht weiter vorbereitet werden, da bereits <b>einige Starter "
                    "gewertet</b> wurden!<br><br>Änderungen sind jetzt nur noch über das Menü <b>'letzte "
                    "Änderungen'</b> möglich!<br><br>Sollten Sie zum Test des Systems eine Testwertung "
                    "durchgeführt haben, können Sie die Wertungen über das Menü 'Datei' - Neu' löschen."),
                 QMessageBox::Critical);
        return false;
    }
    return true;
}

void DuvuvApplication::tellJudgementsUnread(const QString& reason)
{
    tellUser(tr("Die gespeicherten Wertungen können nicht gelesen werden:<br>%1").arg(reason.toHtmlEscaped()),
             QMessageBox::Critical);
}

// Decides in three stages: missing data and a past date refuse, a future date or rules from a
// later year ask the user, and the network start has the last word. Its result is returned, so a
// failed start keeps the present phase.
bool DuvuvApplication::mayRun()
{
    QString message;
    Competition competition;
    bool found = false;
    int starts = 0;
    int judgements = 0;
    bool judgementsRead = false;
    int areas = 0;
    // All values come from one read, so the competition, its start list, its judgements and the
    // number of areas belong to the same state of the file.
    const FileRead read = m_db.read([&] {
        const int id = getCurrentWettkampf();
        found = id > 0 && m_db.getWettkampf(competition, id);
        starts = m_db.countStartlist();
        judgementsRead = m_db.countJudgementRows(0, -1, false, judgements);
        areas = getAreaCount();
        return true;
    });
    // Nothing is decided from what the file would not give.
    if (!read.read()) {
        // judgementsRead is still false if the judgement count failed or was not reached; the
        // message then speaks of the judgements, otherwise of the file in general.
        if (!judgementsRead)
            tellJudgementsUnread(read.reason);
        else
            tellUser(tr("Der Wettkampf kann nicht durchgeführt werden: Die Wettkampfdatei kann nicht gelesen "
                        "werden.<br>%1")
                         .arg(read.reason.toHtmlEscaped()),
                     QMessageBox::Critical);
        return false;
    }
    if (!found)
        message = tr("Sie können den Wettkampf noch nicht durchführen, weil Sie <b>noch keine Wettkampfdaten "
                     "eingegeben</b> haben!");
    else if (starts == 0)
        message = tr("Sie können den Wettkampf noch nicht durchführen, weil Sie <b> noch keine Starterliste "
                     "erstellt</b> haben.");
    // Without judgements the competition must not lie in the past at all; with at least one it may
    // be up to 7 days old. For one held on the 10th, the 15th gives daysSince 5: refused with 0
    // judgements, accepted with 3. On the 18th it is 8 and refused in both cases.
    const int allowedDays = judgements == 0 ? 0 : daysAfterJudging;
    if (!message.isEmpty()) {
        tellUser(message, QMessageBox::Critical);
        return false;
    }

    const qint64 daysSince = competition.date.daysTo(today());
    if (daysSince > allowedDays) {
        tellUser(tr("Sie können den Wettkampf nicht durchführen, weil <b>das Wettkampfdatum in der "
                    "Vergangenheit</b> liegt."),
                 QMessageBox::Critical);
        return false;
    }
    // The message is known to be empty here, as a filled one has returned above, and from now on
    // it collects doubts for one question. Three days before the date daysSince is -3, and the
    // text names 3 days.
    if (daysSince < 0)
        message = tr("Der Wettkampf soll <b>erst in %1 Tagen</b> stattfinden.<br><br>").arg(-daysSince);
    const QDate rulesDate = dateFromText(reglement.version().toUtf8().constData());
    // Only the years are compared: rules dated 2025 raise the doubt for a competition in December
    // 2024, while rules from July 2024 do not for one in March 2024. A version text that gives no
    // valid date is passed over.
    if (rulesDate.isValid() && rulesDate.year() > competition.date.year())
        message += tr("Zum Wettkampfdatum ist das <b>Reglement noch nicht gültig</b>!<br><br>");
    if (!message.isEmpty()) {
        message += tr("Wollen Sie den Wettkampf trotzdem durchführen?");
        // No is the default, and any answer other than Yes refuses.
        if (tellUser(message, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
            return false;
    }

    // The engine gets the number of areas before the network starts, so that the limit is in place
    // when it does.
    m_engine->setMaxKampfrichter(areas);
    return m_engine->startNetwork();
}

// Belongs to no window and needs none: the box has no parent and its title is built from the
// program name. The texts are translated in the context of DuvuvApplication, since a free function
// has no tr() of its own.
bool reportMissingRules()
{
    if (!LanguageRegistry::languages(true).isEmpty())
        return true;
    QStringList folders;
    for (const QString& base : { programFolder(), QDir::currentPath() }) {
        // Paths are brought into one form before they are compared, so a program started from its
        // own folder lists that folder once instead of twice. An empty base is left out.
        const QString path = QDir::toNativeSeparators(QDir::cleanPath(base)).toHtmlEscaped();
        if (!base.isEmpty() && !folders.contains(path))
            folders << path;
    }
    UserPrompt prompt;
    prompt.title = QStringLiteral("%1 - Qt").arg(QLatin1String(officeAppName));
    prompt.text = QCoreApplication::translate(
                      "DuvuvApplication",
                      "Die Reglement-Datenbank <b>Reglement.ldb</b> wurde in keinem Sprachordner gefunden.<br><br>"
                      "Gesucht in den Sprachordnern (z.B. \"DE\") unter:<br>%1<br><br>Ohne sie können "
                      "<b>Wertungsbögen nicht geprüft</b> werden.")
                      .arg(folders.join(QStringLiteral("<br>")));
    prompt.icon = QMessageBox::Critical;
    askUser(prompt);
    return false;
}
