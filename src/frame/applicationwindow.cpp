/*
 * Builds the common main window of the programs: application identity, five menus, language
 * choice, check of the rules, help and orderly closing. Most menu entries carry a number as their
 * action data, and actionText() turns it into a caption, both when the entry is built and when
 * recaption() renews it. A LanguageChange event leads to languageChanged(), which checks the
 * rules, renews the captions and removes empty menus. The constructor sets the application names
 * before anything uses default settings, and builds the menus before it connects their actions.
 * Closing first closes the open dialogs and is refused while one of them holds changes.
 */
#include "applicationwindow.h"

#include "helpviewer.h"
#include "iconprovider.h"
#include "jorvaction.h"
#include "jorvdialog.h"
#include "languagedialog.h"
#include "tooltipeater.h"

#include "core/basetext.h"
#include "core/helpers.h"
#include "core/languageregistry.h"
#include "core/localtime.h"
#include "core/programfolder.h"
#include "core/siteaddresses.h"
#include "core/usermessages.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStyleFactory>
#include <QTimer>

namespace {

// The maker's name, under which every program of the suite keeps its
// per-user settings.
const QString organisation = QStringLiteral("Kavo_Velto");

// Runs the toolkit's own about box, so that it goes through the dialog
// runner like every other dialog.
class AboutQtBox : public QDialog
{
    Q_OBJECT
public:
    AboutQtBox(QWidget* parent, const QString& title) : QDialog(parent) { setWindowTitle(title); }

    // Uses the parent for the toolkit's box because this dialog itself is never shown, and reports
    // Accepted however that box was closed.
    int exec() override
    {
        QMessageBox::aboutQt(parentWidget(), windowTitle());
        return QDialog::Accepted;
    }
};

// Makes a menu caption from a form label: "Name:" becomes "Name". Every colon goes, not only the
// last.
QString withoutColon(int baseId)
{
    return baseText(baseId).remove(QLatin1Char(':')).trimmed();
}

QString withDots(int baseId)
{
    return baseText(baseId) + QLatin1String("...");
}

} // namespace

// The number is the one stored as the action's data, so a new numbered entry needs a case here;
// otherwise it reads "unknown id" from the start and after each recaption(). The texts are looked
// up on every call, which lets a second call after a language change give the new language.
QString ApplicationWindow::actionText(int id)
{
    switch (id) {
    case 0: return tr("Datei");
    case 1: return tr("Neu");
    case 2: return withoutColon(11);
    case 3:
    case 302: return baseText(60);
    case 4: return baseText(0);
    case 10: return tr("Import...");
    case 11: return tr("Verbinden...");
    case 12: return withDots(65);
    case 13: return withDots(64);
    case 14: return tr("Vergleichen...");
    case 15: return tr("Schützen...");
    case 16: return tr("Export...");
    case 90: return withDots(77);
    case 99: return tr("Quit");
    case 100: return tr("Einstellungen");
    case 101: return tr("Schrift");
    case 103: return tr("Style");
    case 104: return tr("Vordergrund");
    case 105: return tr("Hintergrund");
    case 110: return tr("Sprache") + QLatin1String("...");
    case 120: return tr("Tastenbelegung");
    case 130: return tr("Fullscreen");
    case 140: return tr("Namen Format");
    // Both name formats are built from the same two base texts: 141 joins them with a space, 142
    // in reverse order with a comma, so the captions show the formats themselves.
    case 141: return withoutColon(56) + QLatin1Char(' ') + withoutColon(55);
    case 142: return withoutColon(55) + QLatin1String(", ") + withoutColon(56);
    case 145: return tr("Dezimal Trennzeichen");
    case 146: return tr(",  (Komma)");
    case 147: return tr(".  (Punkt)");
    case 148: return tr("Email Einstellungen");
    case 150: return tr("Startgemeinschaften ...");
    case 151: return tr("Mannschaften U13/U11");
    case 155: return tr("Layout");
    case 156: return baseText(18).remove(QLatin1Char('\n'));
    case 157: return baseText(42);
    case 160: return withDots(78);
    case 170: return baseText(12).replace(QLatin1Char(':'), QLatin1String("..."));
    case 171: return tr("Jury");
    case 172: return tr("aktuelle Übung");
    case 173: return tr("alternierende Zeilenfarbe");
    case 180: return tr("Ende Signal");
    case 181: return tr("Netzwerkwarnungen");
    case 182:
    case 206: return tr("Aktualisierung");
    case 183: return tr("Stammverein");
    case 197: return tr("Internetzugriff");
    case 198: return tr("Netzwerk Bugfix");
    case 199: return tr("Windows Bugfix");
    case 200: return tr("Werkzeuge");
    case 201: return baseText(80);
    case 202: return tr("Formulare");
    case 203: return tr("alle WB prüfen");
    case 204: return tr("Teams melden");
    case 205: return tr("Netzwerk rücksetzen");
    case 207: return tr("InternetAdapter");
    case 300: return tr("Application");
    case 301: return baseText(29);
    case 303: return tr("Korrigieren");
    case 304: return tr("WB Senden");
    case 305: return tr("Sync Dialog");
    case 900: return baseText(76);
    // Translated in the context of Qt's own message box, so the text comes from a translation that
    // covers that class, not from this window's texts.
    case 901: return QCoreApplication::translate("QMessageBox", "Help");
    case 910: return tr("über Kavo");
    case 912: return tr("über Velto");
    case 913: return tr("überTosk");
    case 980: return tr("Tutorials");
    case 990: return QCoreApplication::translate("QMessageBox", "About Qt");
    case 991: return tr("Tooltipps");
    // A whole notice in rich text instead of a caption; no entry built here carries this number.
    case 1000:
        return tr("Wenn Sie die <b>online-Hilfe</b> oder die <b>Reglementtexte</b> geöffnet haben, kann es "
                  "etwas dauern, bis die Dokumente gelesen werden.<br><br>Bei einigen wenigen Programmen z.B. "
                  "<b>Kavo und VeltoTraining</b> müssen Sie das <b>Programm neu starten</b> damit auch das "
                  "<b>Hauptfenster die neue Einstellung übernimmt</b>!");
    default: return QStringLiteral("unknown id");
    }
}

ApplicationWindow::ApplicationWindow(const QString& appName, const QString& version, const char* help,
                                     bool needsRules)
    : QMainWindow(nullptr), needsReglement(needsRules), tooltipEater(new TooltipEater)
{
    QCoreApplication::setAttribute(Qt::AA_DontShowIconsInMenus, false);
    const QString name = QStringLiteral("%1 - Qt").arg(appName);
    // The object name is more than an internal label: help() passes it to the viewer, and about()
    // and aboutQt() use it as the box title.
    setObjectName(name);
    setWindowTitle(name);
    // Without a given name, the program "Kavo" gets "KavoHelp.html".
    helpFile = help ? QString::fromUtf8(help) : appName + QStringLiteral("Help.html");
    // Organisation and application name decide where a default-constructed QSettings reads and
    // writes, so they must be set before the first one is used, for instance in restoreSettings().
    QCoreApplication::setOrganizationName(organisation);
    QCoreApplication::setOrganizationDomain(siteAddress(Site::MakerHost));
    QCoreApplication::setApplicationName(appName);
    QCoreApplication::setApplicationVersion(version);

    setMenuBar(new QMenuBar(this));
    fileMenu = addMenu(nullptr, 0);
    buildFileMenu();
    settingsMenu = addMenu(nullptr, 100);
    buildSettingsMenu();
    toolsMenu = addMenu(nullptr, 200);
    applicationMenu = addMenu(nullptr, 300);
    helpMenu = addMenu(nullptr, 900);
    buildHelpMenu();
    // The menus enter the bar in this order; the tools and application menus are still empty here
    // unless something fills them before languageChanged() drops them.
    for (QMenu* menu : { fileMenu, settingsMenu, toolsMenu, applicationMenu, helpMenu })
        menuBar()->addMenu(menu);

    // Installed on the application object, the filter sees the events of all widgets, not just
    // those of this window.
    QCoreApplication::instance()->installEventFilter(tooltipEater.get());
    // Needs the action made by buildHelpMenu(), as the corner widget below needs the button made
    // by buildSettingsMenu().
    connect(tooltipAction, &QAction::toggled, tooltipEater.get(), &TooltipEater::setTooltip);
    menuBar()->setCornerWidget(languageButton, Qt::TopRightCorner);
}

ApplicationWindow::~ApplicationWindow() = default;

QSettings ApplicationWindow::userSettings(const QString& appName)
{
    // Names the program explicitly, so the settings of another program of the suite can be opened
    // as well. The object is created directly in the caller's variable, as QSettings cannot be
    // copied.
    return QSettings(organisation, appName);
}

// A menu of the bar (parent null) or a sub-menu appended to parent, with
// its id as the data of its menu action.
QMenu* ApplicationWindow::addMenu(QMenu* parent, int id)
{
    QMenu* menu = parent ? parent->addMenu(actionText(id)) : new QMenu(actionText(id), this);
    // Lets recaption() rename a sub-menu through its parent's action list like an ordinary entry.
    menu->menuAction()->setData(id);
    return menu;
}

// The entry has no receiver of its own: a choice is reported by the group's triggered signal,
// which hands over the action and with it the number.
QAction* ApplicationWindow::addGroupEntry(QMenu* menu, QActionGroup* group, int id)
{
    auto* action = new JorvAction(menu, actionText(id), nullptr, nullptr, QKeySequence(), id);
    action->setCheckable(true);
    group->addAction(action);
    return action;
}

void ApplicationWindow::buildFileMenu()
{
    fileMenu->addSeparator()->setData(98);
    // Quitting closes the windows instead of ending the event loop directly, so closeEvent() still
    // decides whether edited data allows it.
    new JorvAction(fileMenu, IconProvider::getIcon(IconClose), actionText(99), QCoreApplication::instance(),
                   SLOT(closeAllWindows()), QKeySequence::Quit, 99);
}

void ApplicationWindow::buildSettingsMenu()
{
    new JorvAction(settingsMenu, actionText(101), this, SLOT(chooseFont()), QKeySequence(), 101);

    QMenu* styles = addMenu(settingsMenu, 103);
    const QStringList keys = QStyleFactory::keys();
    for (const QString& key : keys)
        styles->addAction(key);
    connect(styles, &QMenu::triggered, this, &ApplicationWindow::styleSelected);

    languageButton = new QPushButton(this);
    languageButton->setObjectName(QStringLiteral("languageButton"));
    // One dialog serves the button, the menu entry and the forced choice in setLanguage(); it is
    // built once and owned by this window.
    languageDialog = new LanguageDialog(needsReglement, this);
    // The dialog runs through the dialog runner like every other.
    connect(languageButton, &QPushButton::clicked, this, &ApplicationWindow::chooseLang);
    new JorvAction(settingsMenu, actionText(110), this, SLOT(chooseLang()), QKeySequence(), 110);

    nameFormatMenu = addMenu(settingsMenu, 140);
    nameFormatGroup = new QActionGroup(this);
    // Exactly one of the two formats can be ticked, so ticking one in checkEntry() clears the
    // other.
    nameFormatGroup->setExclusive(true);
    addGroupEntry(nameFormatMenu, nameFormatGroup, 141);
    addGroupEntry(nameFormatMenu, nameFormatGroup, 142);
    connect(nameFormatGroup, &QActionGroup::triggered, this, &ApplicationWindow::nameFormatSelected);

    dezimalTrennerMenu = addMenu(settingsMenu, 145);
    dezimalTrennerGroup = new QActionGroup(this);
    dezimalTrennerGroup->setExclusive(true);
    addGroupEntry(dezimalTrennerMenu, dezimalTrennerGroup, 146);
    addGroupEntry(dezimalTrennerMenu, dezimalTrennerGroup, 147);
    connect(dezimalTrennerGroup, &QActionGroup::triggered, this, &ApplicationWindow::dezimalTrennerSelected);

    settingsMenu->addSeparator()->setData(179);
}

void ApplicationWindow::buildHelpMenu()
{
    new JorvAction(helpMenu, IconProvider::getIcon(IconHelp), actionText(901), this, SLOT(help()),
                   QKeySequence::HelpContents, 901);
    // Kept in a member because languageChanged() takes the window icon from it.
    aboutAction = new JorvAction(helpMenu, IconProvider::getIcon(IconProgram), actionText(912), this,
                                 SLOT(about()), QKeySequence(Qt::CTRL | Qt::Key_F1), 912);
    new JorvAction(helpMenu, IconProvider::getIcon(IconVideo), actionText(980), this, SLOT(tutorials()),
                   QKeySequence(), 980);
    new JorvAction(helpMenu, IconProvider::getIcon(IconQt), actionText(990), this, SLOT(aboutQt()),
                   QKeySequence(), 990);
    tooltipAction = helpMenu->addAction(actionText(991));
    tooltipAction->setData(991);
    // Starts unticked, so the first tick from the stored settings is a real change and emits
    // toggled.
    tooltipAction->setCheckable(true);
}

QDate ApplicationWindow::today()
{
    return currentDay();
}

void ApplicationWindow::setToday(const QDate& date)
{
    setCurrentDay(date);
}

bool ApplicationWindow::contextMenuOnHold()
{
    return false;
}

// An empty folder in the returned entry means that no language has been chosen; only then is the
// dialog shown here.
void ApplicationWindow::setLanguage()
{
    HelpViewer::setSource(helpFile);
    const LanguageEntry* entry = LanguageRegistry::setLanguage(QString(), QString());
    if (entry->folder.isEmpty() && languageDialog) {
        // No language is chosen yet: the start's stays in force meanwhile,
        // and the dialog is left only with one chosen.
        languageDialog->requireChoice(true);
        runDialog(*languageDialog);
        // Taken back at once, since the same dialog serves chooseLang(), where the user may leave
        // without a choice.
        languageDialog->requireChoice(false);
    }
}

void ApplicationWindow::chooseLang()
{
    if (languageDialog)
        runDialog(*languageDialog);
}

// Runs from restoreSettings() at the start and again on each LanguageChange event, so every step
// has to bear repetition.
void ApplicationWindow::languageChanged()
{
    // A copy, so that name and flag stay those of the folder being checked even while a message
    // box of checkReglement() is open.
    const LanguageEntry entry = *LanguageRegistry::current();
    if (needsReglement)
        checkReglement(entry.folder);
    if (languageButton) {
        languageButton->setText(entry.name);
        // The flag is scaled to the height of one text line. A null image gives an empty pixmap,
        // which removes the flag of the previous language from the button.
        const QPixmap flag = entry.flag.isNull()
            ? QPixmap()
            : entry.flag.scaledToHeight(QFontMetrics(font()).height(), Qt::FastTransformation);
        languageButton->setIcon(QIcon(flag));
    }
    // Comes before dropIfEmpty(), which blanks the title of an empty menu; the other way round the
    // caption would be set again.
    recaption();
    if (aboutAction)
        setWindowIcon(aboutAction->icon());
    dropIfEmpty(toolsMenu);
    dropIfEmpty(applicationMenu);
}

// Opens the rules of the language folder (beside the program first, then in
// the working folder) and warns when their date does not fit today's. A
// missing file is not opened at all (the database's own message would only
// repeat the path with the engine's words): the one box says which language
// folder lacks it. Without a language no rules are opened. The rules of
// the folder checked last are not checked again: a change of the fallback
// language alone, or the start's own check after the first start's choice,
// would only repeat what the user was told.
void ApplicationWindow::checkReglement(const QString& folder)
{
    if (rulesChecked && folder == checkedRulesFolder)
        return;
    // Noted before the rules are opened and any box is shown, so a language change arriving while
    // a box is open does not start the same check again.
    rulesChecked = true;
    checkedRulesFolder = folder;
    const QString file = QStringLiteral("Reglement.ldb");
    const QString path = languagePath(folder + QLatin1Char('/') + file);
    // Without a folder the file is not even looked for, since the path would shrink to
    // "/Reglement.ldb" and no longer lie in a language folder.
    const bool missing = folder.isEmpty() || !QFileInfo(path).isFile();
    // Otherwise the rules of the previous language would stay open under the new one.
    if (missing)
        reglement.close();
    if (missing || !reglement.open(path, true)) {
        // Rules another program holds were told about when they were
        // opened; they are opened again at the next language change.
        if (!missing && reglement.isBusy()) {
            // Forgets the check, so the next call with the same folder is not skipped by the test
            // at the top.
            rulesChecked = false;
            return;
        }
        QString text = tr("<b>Das Reglement kann nicht geöffnet werden!</b><br><br>Wahrscheinlich: <ul><li>ist Ihr "
                          "Installation fehlerhaft!!</li><li>wird die ausgewählte Sprache nicht mehr "
                          "unterstützt</li></ul><br><b>Wählen Sie unbedingt eine andere Sprache!</b>");
        // Without a language there is no language folder to name: the
        // program's own folder is none.
        if (folder.isEmpty())
            text += tr("<br><br>Es ist keine Sprache gewählt.");
        else if (missing)
            text += tr("<br><br>Im Sprachordner <b>%1</b> fehlt die Datei <b>Reglement.ldb</b>.")
                        .arg(QDir::toNativeSeparators(languagePath(folder)).toHtmlEscaped());
        showMessage(text, QMessageBox::Critical);
        return;
    }
    const QByteArray version = reglement.version().toUtf8();
    const int rulesYear = dateFromText(version.constData()).year();
    // The first year in which the rules count as outdated: rules of 2024 with two years of
    // validity give 2026, so 2025 passes and 2026 brings the first message.
    const int limitYear = rulesYear + reglement.validityYears();
    const QDate now = today();
    if (now.year() >= limitYear) {
        showMessage(tr("<b><font color=#FF0000>Das Reglement ist wahrscheinlich nicht mehr gültig!</font><br><br>"
                       "Bitte aktualisieren Sie die Software!</b>"),
                    QMessageBox::Critical);
    } else if (rulesYear - now.year() > 1) {
        // The clock must lie at least two years behind the rules: for rules of 2024 the year 2023
        // is accepted, as rules may come out ahead of their year, while 2022 asks the user about
        // the date.
        showMessage(tr("Das Datum ihres Rechner ist wesentlich älter als das Reglement!<br><br>Ist <b>heute</b> "
                       "wirklich der <b><font color=#FF0000>%1</font></b>?")
                        .arg(dateText(now)),
                    QMessageBox::Critical);
    }
}

// Captions every numbered entry of the bar, the five menus and the two
// groups anew; entries without a number keep their text.
void ApplicationWindow::recaption()
{
    // Takes the menus now in the bar. A menu removed by dropIfEmpty() is no longer among them and
    // keeps its blank title.
    QList<QAction*> actions = menuBar()->actions();
    for (QMenu* menu : { fileMenu, settingsMenu, helpMenu, toolsMenu, applicationMenu })
        actions += menu->actions();
    // The loop above reaches only the direct entries of the five menus; the two formats and the
    // two separators sit one level deeper and are added through their groups.
    actions += nameFormatGroup->actions();
    actions += dezimalTrennerGroup->actions();
    for (QAction* action : qAsConst(actions)) {
        const QVariant id = action->data();
        // Separators carry numbers too, such as 98 and 179, for which actionText() has no caption,
        // so they are left out.
        if (id.isValid() && !action->isSeparator())
            action->setText(actionText(id.toInt()));
    }
}

// Only the entry in the bar goes. The menu object stays, so contextMenuEvent() can go on asking it
// for its actions.
void ApplicationWindow::dropIfEmpty(QMenu* menu)
{
    if (!menu->actions().isEmpty())
        return;
    menu->setTitle(QString());
    menuBar()->removeAction(menu->menuAction());
}

void ApplicationWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        qDebug("languageChanged: %s", "ApplicationWindow");
        languageChanged();
        qDebug("languageChanged: %s", "ApplicationWindow DONE");
    }
    // The base class gets every event, the language change included, after the captions are
    // renewed.
    QMainWindow::changeEvent(event);
}

void ApplicationWindow::closeEvent(QCloseEvent* event)
{
    // Guarded pointers, because closing one dialog may delete others of the list; those have
    // become null and are skipped.
    QList<QPointer<JorvDialog>> dialogs;
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) {
        if (auto* dialog = qobject_cast<JorvDialog*>(widget))
            dialogs << dialog;
    }
    bool failed = false;
    // Goes on after a failure, so all unmodified dialogs are closed and only those that need the
    // user stay open.
    for (const QPointer<JorvDialog>& dialog : qAsConst(dialogs)) {
        if (!dialog)
            continue;
        // A modified dialog is not asked to close at all: it counts as a failure and stays with
        // its data.
        if (dialog->modified() || !dialog->close())
            failed = true;
    }
    if (!failed) {
        event->accept();
        // Closes the windows still left once this one is done. The application object is the
        // context, so the timer fires even if this window has been deleted by then.
        QTimer::singleShot(100, QCoreApplication::instance(), &QApplication::closeAllWindows);
    } else {
        event->ignore();
        // Delayed so that the message does not open in the middle of the close event.
        QTimer::singleShot(500, this, &ApplicationWindow::tellCloseFailed);
    }
}

// Looks again instead of relying on the earlier result: if any JorvDialog still exists, one
// message is shown, however many there are. If none is left, the closing is tried once more.
void ApplicationWindow::tellCloseFailed()
{
    qDebug("tellCloseFailed()");
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) {
        if (qobject_cast<JorvDialog*>(widget)) {
            UserPrompt prompt;
            prompt.title = QStringLiteral("Kavo-Qt");
            prompt.text = tr("<b>Bitte schliessen Sie die Fenster</b> mit bearbeiteten Daten.");
            prompt.icon = QMessageBox::Warning;
            prompt.parent = this;
            askUser(prompt);
            return;
        }
    }
    close();
}

// The application menu doubles as the context menu of the window; while it has no entries, the
// base class handles the event.
void ApplicationWindow::contextMenuEvent(QContextMenuEvent* event)
{
    if (!applicationMenu->actions().isEmpty())
        applicationMenu->exec(QCursor::pos());
    else
        QMainWindow::contextMenuEvent(event);
}

void ApplicationWindow::help()
{
    HelpViewer::showHelp(objectName());
    // The viewer is asked for after showHelp() and may be null, in which case there is no icon to
    // set.
    if (HelpViewer* viewer = HelpViewer::viewer())
        viewer->setWindowIcon(windowIcon());
}

void ApplicationWindow::tutorials()
{
    openDesktopUrl(QUrl(QStringLiteral("https://%1/tutorials").arg(siteAddress(Site::MakerHost))));
}

void ApplicationWindow::toggleFullScreen()
{
    // Flips the full-screen bit alone, so a maximised window is maximised again after leaving full
    // screen.
    setWindowState(windowState() ^ Qt::WindowFullScreen);
}

void ApplicationWindow::about()
{
    showAbout(this, QString());
}

// Parent may be null, which gives an empty title. The extra text is placed into rich text as it
// is, so it has to be valid markup; about() passes none.
void ApplicationWindow::showAbout(QWidget* parent, const QString& extraText)
{
    const QString homepage = QStringLiteral("https://%1").arg(siteAddress(Site::MakerHost));
    const QString text = QStringLiteral("<b>") + QCoreApplication::applicationName() + QStringLiteral("</b><br><br>")
                         + tr("Programm Version") + QStringLiteral(": <b>") + QCoreApplication::applicationVersion()
                         + QStringLiteral("</b> ") + QStringLiteral("&nbsp;&nbsp;(")
                         + QSysInfo::buildCpuArchitecture() + QLatin1Char(' ') + QSysInfo::kernelType()
                         + QStringLiteral(")<br>") + extraText + QStringLiteral("<br><br>")
                         + tr("Bug-Reports bitte an") + QStringLiteral(": ")
                         + QStringLiteral("<a href=\"mailto:%1\">%1</a>").arg(contactAddress())
                         + QStringLiteral("<br>") + tr("Homepage") + QStringLiteral(" : ")
                         + QStringLiteral("<a href=\"%1\">%1</a>").arg(homepage);
    UserPrompt prompt;
    prompt.title = parent ? parent->objectName() : QString();
    prompt.text = text;
    prompt.icon = QMessageBox::Information;
    prompt.parent = parent;
    askUser(prompt);
}

void ApplicationWindow::aboutQt()
{
    // Lives on the stack, as runDialog() returns only after the box was closed.
    AboutQtBox box(this, objectName());
    runDialog(box);
}

#include "applicationwindow.moc"
