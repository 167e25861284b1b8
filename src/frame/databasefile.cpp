// Where the program's database file lives, its takeover from an older
// installation, switching to another file, the check after opening and the
// backup copy: the database-file services of the main-window base.
#include "applicationwindow.h"

#include "core/helpers.h"
#include "core/jorvdb.h"
#include "core/siteaddresses.h"
#include "core/uciid.h"
#include "core/usermessages.h"
#include "frame/dateidialog.h"
#include "frame/importformat.h"
#include "frame/jorvdialog.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryFile>
#include <QUrl>
#include <QUrlQuery>

#ifdef Q_OS_WIN
#include <QOperatingSystemVersion>
#endif

namespace {

// An empty or absent value means the standard database; everything that picks, tests or switches
// the file goes by this one setting.
const char alternativeKey[] = "ALTERNATIVE_DB";
// Inclusive bound: a source of exactly 2048 bytes is still copied, while the virtual-store bound
// below is exclusive and passes over a copy of that size.
const qint64 takeoverMinimum = 2048;   // a takeover source holds at least this
const qint64 virtualStoreMinimum = 2048; // a virtual-store copy holds more than this

// A negative value means no override, so 0 can still be injected to stand for a system other than
// Windows.
int injectedWindowsVersion = -1;

// One row ties an application name, compared exactly and case-sensitively, to the bare file name
// that getFullDBName() appends to the folder.
struct DatabaseFile
{
    const char* application;
    const char* file;
};

// Two applications may share a file: RadedizorAdorev and RirozuzovAdeziza both work on
// RadedizorAdorev.ldb, and markerName() gives them the same marker too. Renaming a file here makes
// the program look for a new path, so existing data would no longer be found.
const DatabaseFile databaseFiles[] = {
    { "Kavo2008", "KavoMelde.ldb" },
    { "VeltoTraining2008", "VeltoTraining.ldb" },
    { "VeltoAusbildung", "VeltoAusbildung.ldb" },
    { "RadedizorAdorev", "RadedizorAdorev.ldb" },
    { "RirozuzovAdeziza", "RadedizorAdorev.ldb" },
    { "VeltoRorezariviveze", "Velto.ldb" },
    { "VeltoKampfrichter", "Kampfrichter.ldb" },
    { "VeltoObmann", "Obmann.ldb" },
    { "Tosk", "Tosk.ldb" },
};

QString applicationName()
{
    return QCoreApplication::applicationName();
}

// A default-constructed QSettings takes organisation and application name from the application
// object, so the identity must be set before the first call. Each application name therefore has
// its own alternative database.
QString alternativeDB()
{
    return QSettings().value(QLatin1String(alternativeKey)).toString();
}

void storeAlternativeDB(const QString& path)
{
    QSettings().setValue(QLatin1String(alternativeKey), path);
}

// The trailing slash is part of the contract, because getFullDBName() appends the file name
// directly.
QString databaseFolder()
{
    return QDir::homePath() + QStringLiteral("/AppData/Local/Kavo_Velto/databases/");
}

// Programs without a case of their own, such as VeltoObmann and Tosk, share the last name. As
// takeOver() consumes the marker, one marker serves only the first program that gets to it.
QString markerName(const QString& application)
{
    if (application == QLatin1String("RadedizorAdorev") || application == QLatin1String("RirozuzovAdeziza"))
        return QStringLiteral("RadedizorAdorev.txt");
    if (application == QLatin1String("VeltoRorezariviveze"))
        return QStringLiteral("Redozazazeruv.txt");
    if (application == QLatin1String("Kavo2008"))
        return QStringLiteral("Kavo2008.txt");
    if (application == QLatin1String("VeltoTraining2008"))
        return QStringLiteral("Velto Training2008.txt");
    if (application == QLatin1String("VeltoAusbildung"))
        return QStringLiteral("Velto Ausbildung.txt");
    return QStringLiteral("Velto-Qt.txt");
}

QString windowTitleOf(QWidget* widget)
{
    return widget ? widget->windowTitle() : QString();
}

// The only button is also the default one, so there is no answer to evaluate and the result of
// askUser() is dropped.
void tell(const QString& title, const QString& text, int icon, QWidget* parent,
          int button = QMessageBox::Ok)
{
    UserPrompt prompt;
    prompt.title = title;
    prompt.text = text;
    prompt.icon = icon;
    prompt.buttons = button;
    prompt.defaultButton = button;
    prompt.parent = parent;
    askUser(prompt);
}

// Yes (default) or No; true unless the answer was No.
bool notRefused(QWidget* parent, const QString& text)
{
    UserPrompt prompt;
    prompt.kind = UserPrompt::Question;
    prompt.title = windowTitleOf(parent);
    prompt.text = text;
    prompt.icon = QMessageBox::Question;
    prompt.buttons = QMessageBox::Yes | QMessageBox::No;
    prompt.defaultButton = QMessageBox::Yes;
    prompt.parent = parent;
    // Anything but an explicit No counts as consent, so callers must phrase the question so that
    // Yes is the step to be taken.
    return askUser(prompt).button != QMessageBox::No;
}

// Two encodings are applied in order: the URL is percent-encoded so that spaces and umlauts in the
// path survive, then HTML-escaped because it sits in an href. The & between subject and body thus
// becomes &amp; in the markup.
QString mailLink(const QString& subject, const QString& body)
{
    QUrl mail(QStringLiteral("mailto:") + ApplicationWindow::contactAddress());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), subject);
    query.addQueryItem(QStringLiteral("body"), body);
    mail.setQuery(query);
    return QStringLiteral("<a href=\"%1\">%2</a>")
        .arg(mail.toString(QUrl::FullyEncoded).toHtmlEscaped(), ApplicationWindow::contactAddress().toHtmlEscaped());
}

// The first line of the marker file, up to its first NUL byte; the marker
// is renamed to its name with ".txt" appended whatever it held.
QString consumeMarker(const QString& marker)
{
    // Stays empty when the marker cannot be opened; the marker is renamed all the same, and
    // takeOver() then gives up without a message.
    QByteArray line;
    QFile file(marker);
    if (file.open(QIODevice::ReadOnly)) {
        line = file.readLine();
        file.close();
    }
    // For the bytes "C:/Velto", NUL, "xyz" the index is 8 and only "C:/Velto" is kept; without a
    // NUL the index is -1 and the line stays whole.
    const int nul = line.indexOf('\0');
    if (nul >= 0)
        line.truncate(nul);
    // The marker name already ends in ".txt", so the consumed one ends in ".txt.txt" and no longer
    // matches the name takeOver() looks for.
    const QString consumed = marker + QStringLiteral(".txt");
    // A marker consumed before must not keep this one alive.
    QFile::remove(consumed);
    // QFile::rename() does not overwrite an existing file, which is why the earlier consumed
    // marker has to be gone by now.
    QFile::rename(marker, consumed);
    return fromText(line.constData(), line.size());
}

// Copies the file of an older installation named by the marker file to
// target, once.
void takeOver(const QString& dbFile, const QString& target)
{
    const QString application = applicationName();
    // The marker's presence is what permits a takeover. It is consumed before the copy is tried,
    // so a failed copy is not repeated at the next start.
    const QString marker = QDir::homePath() + QStringLiteral("/Kunstrad/update/oldPath_") + markerName(application);
    if (!QFileInfo::exists(marker))
        return;
    QString oldFolder = consumeMarker(marker);
    // Slashes are unified first because both the "C:/program" test and the search for the first
    // slash below rely on forward ones.
    oldFolder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    oldFolder.remove(QLatin1Char('\n'));
    // A marker written on Windows ends its line with a carriage return too.
    oldFolder.remove(QLatin1Char('\r'));
    if (oldFolder.isEmpty())
        return;

    const int version = ApplicationWindow::windowsVersion();
    qDebug("Windows version: %d", version);
    QString source = oldFolder + QLatin1Char('/') + dbFile;
    // Windows Vista and later redirect writes below the program folder to the user's VirtualStore,
    // so the live data may be there and not beside the old program. The comparison ignores case
    // and so covers "C:\Program Files" as well.
    if (oldFolder.contains(QLatin1String("C:/program"), Qt::CaseInsensitive) && version > 127) {
        // The drive is cut off at the first slash: "C:/Program Files/Velto" gives "/Program
        // Files/Velto", which lands below VirtualStore. cleanPath() removes the doubled slash this
        // leaves.
        const QString stored = QDir::cleanPath(QDir::homePath() + QStringLiteral("/AppData/Local/VirtualStore/")
                                               + oldFolder.mid(oldFolder.indexOf(QLatin1Char('/'))) + QLatin1Char('/')
                                               + dbFile);
        const QFileInfo storedInfo(stored);
        // A missing or tiny virtual copy leaves source at the file in the installation folder.
        if (storedInfo.exists() && storedInfo.size() > virtualStoreMinimum)
            source = stored;
    }
    const QFileInfo sourceInfo(source);
    // QFile::copy() refuses an existing target, so even here a database already in place is not
    // overwritten; the caller also asks for a takeover only when the target is missing.
    if (sourceInfo.exists() && sourceInfo.size() >= takeoverMinimum && QFile::copy(source, target))
        return;
    qDebug("takeover from %s failed", qPrintable(source));
    // For these two programs a failed takeover is only logged, and they go on without the old
    // data.
    if (application == QLatin1String("VeltoObmann") || application == QLatin1String("VeltoKampfrichter"))
        return;
    tell(QStringLiteral("Windows Migration"),
         ApplicationWindow::tr("Bei der <b> Übernahme </b>der Daten Ihrer bisherigen Installation ist ein "
                               "<b>Problem</b> aufgetreten!<br>Die Daten konnten nicht von: <b>'%1'</b> übernommen "
                               "werden.<p>Bitte setzen Sie sich mit dem Hersteller in Verbindung ")
                 .arg(source.toHtmlEscaped())
             + mailLink(QStringLiteral("Windows Migration"), QStringLiteral("alte Installation:") + source),
         QMessageBox::Warning, nullptr);
}

// Copies chosen into the standard file's folder, checks that the copy opens
// as a database of db's kind, and only then replaces the standard file with
// it. db is closed afterwards; error receives the reason of a failure.
bool installAsStandard(JorvDB* db, const QString& chosen, const QString& standard, QString* error)
{
    // The trial copy is created in the standard file's own folder and is deleted when trial goes
    // out of scope, on every return path.
    QTemporaryFile trial(QFileInfo(standard).absolutePath() + QStringLiteral("/XXXXXX.ldb"));
    if (!trial.open()) {
        *error = trial.errorString();
        return false;
    }
    // Closing releases the handle but keeps the file and its name, so copyFile() and the database
    // can open it by path.
    trial.close();
    if (!copyFile(chosen, trial.fileName(), error))
        return false;
    // Opened read-only, so the check does not alter the copy. This also makes db leave the file it
    // had open, which may be the very one about to be replaced.
    const bool usable = db->open(trial.fileName(), true);
    *error = db->lastError;
    // db must let go of the trial file before it is copied and then deleted.
    db->close();
    if (!usable)
        return false;
    // Copies from the trial, not from chosen, so what is installed is exactly what was checked,
    // even if chosen has changed meanwhile.
    return copyFile(trial.fileName(), standard, error);
}

bool useAsStandard(QWidget* parent, JorvDB* db, const QString& chosen)
{
    // Must come before getFullDBName(), which would otherwise return the alternative path and make
    // that file the target of the copy.
    storeAlternativeDB(QString());
    const QString standard = ApplicationWindow::getFullDBName();
    QString error;
    if (installAsStandard(db, chosen, standard, &error))
        return ApplicationWindow::setAlternativeDB(db, QString(), false);
    db->open(standard, false);
    tell(windowTitleOf(parent),
         ApplicationWindow::tr("Die Datei '<b>%1</b>' konnte nicht als Standard Datenbank übernommen werden. "
                               "Die bisherigen Daten bleiben unverändert.<br><br><b>%2</b>")
             .arg(chosen.toHtmlEscaped(), error.toHtmlEscaped()),
         QMessageBox::Critical, parent);
    return false;
}

// The path db failed to open, moved aside under a new name with a time
// stamp; empty when it could not be moved.
QString moveAside(const QString& path)
{
    // The stamp is added after the full name, so "Velto.ldb" becomes "Velto.ldb.unusable-" plus
    // date and time. It resolves to seconds: a second move of the same path within one second
    // meets an existing name, the rename fails and the result is empty.
    const QString aside =
        path + QStringLiteral(".unusable-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    return QFile::rename(path, aside) ? aside : QString();
}

} // namespace

int ApplicationWindow::windowsVersion()
{
    // Zero and above is an override; only a negative value falls through to the real system.
    if (injectedWindowsVersion >= 0)
        return injectedWindowsVersion;
#ifdef Q_OS_WIN
    const QOperatingSystemVersion os = QOperatingSystemVersion::current();
    if (os.majorVersion() >= 10)
        return 0x00c0;
    // Minor versions step by 16: 6.0 gives 128, 6.1 gives 144 and 6.3 gives 176. All of them, like
    // 192 for version 10 and up, exceed the 127 that takeOver() compares with.
    if (os.majorVersion() == 6)
        return 0x0080 + 0x0010 * os.minorVersion();
    return 0x0030;
#else
    return 0;
#endif
}

void ApplicationWindow::setWindowsVersion(int code)
{
    injectedWindowsVersion = code;
}

QString ApplicationWindow::contactAddress()
{
    return siteAddress(Site::ContactMail);
}

// Not a plain lookup: it may show a message, create the folder and copy an old database. With an
// alternative set, the notice appears on every call and dbFile is ignored.
QString ApplicationWindow::getFullDBName(const char* dbFile)
{
    const QString alternative = alternativeDB();
    if (!alternative.isEmpty()) {
        tell(applicationName(),
             tr("Hinweis:<p>Sie verwenden die <b>alternative Datenbank</b><br>'%1'").arg(alternative.toHtmlEscaped()),
             QMessageBox::Information, nullptr);
        return alternative;
    }
    qDebug("getFullDBName for package %s", qPrintable(applicationName()));
    const QString folder = databaseFolder();
    QDir().mkpath(folder);
    const QString file = QString::fromUtf8(dbFile ? dbFile : "");
    const QString path = folder + file;
    // The path is returned whether or not the takeover succeeded, so the file may still be missing
    // and the caller has to open or create it.
    if (!QFileInfo::exists(path))
        takeOver(file, path);
    return path;
}

QString ApplicationWindow::getFullDBName()
{
    const QString application = applicationName();
    qDebug("getFullDBName for package %s", qPrintable(application));
    for (const DatabaseFile& row : databaseFiles) {
        if (application == QLatin1String(row.application))
            return getFullDBName(row.file);
    }
    // This return comes before any look at the alternative setting, so an unlisted program gets
    // the bare relative name and no notice.
    return QStringLiteral("dummy.ldb");
}

bool ApplicationWindow::usesAlternativeDB()
{
    return !alternativeDB().isEmpty();
}

bool ApplicationWindow::switchDBpossible()
{
    // allWidgets() also lists hidden and child widgets, so a JorvDialog object blocks the switch
    // for as long as it exists, not just while it is visible.
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) {
        if (!qobject_cast<JorvDialog*>(widget))
            continue;
        qDebug("switchDBpossible - found %s", widget->metaObject()->className());
        tell(QString(),
             tr("Wechsel der Datenbank nicht möglich!<p>Schließen Sie alle offenen Dialoge und führen danach den "
                "Datenbankwechsel aus."),
             QMessageBox::Critical, nullptr);
        return false;
    }
    return true;
}

bool ApplicationWindow::setAlternativeDB(JorvDB* db, const QString& path, bool force)
{
    // force skips the search for editor dialogs; a caller passing true must itself make sure that
    // none still works on the old database.
    if (!force && !switchDBpossible())
        return false;
    // The order matters: path is not handed to open() but read back from the setting by
    // getFullDBName(). The setting stays stored even when opening fails.
    storeAlternativeDB(path);
    if (db->open(getFullDBName(), false))
        return true;
    // A busy file was told about when it was opened.
    if (!db->isBusy())
        tell(QString(), db->lastError, QMessageBox::Critical, nullptr, QMessageBox::Abort);
    return false;
}

bool ApplicationWindow::openDatabase(QWidget* parent, JorvDB* db)
{
    if (!switchDBpossible())
        return false;
    // Kept because the trial opening below uses db itself and replaces its file name.
    const QString remembered = db->fileName;

    QFileDialog dialog(parent, tr("Datenbank öffnen"), QString(), tr("Datenbank (*.ldb)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // AnyFile lets the user type a name that does not exist yet, which the branch for a new
    // database depends on.
    dialog.setFileMode(QFileDialog::AnyFile);
    QString name;
    if (runDialog(dialog) == QDialog::Accepted)
        name = dialog.selectedFiles().value(0);

    // Cancelling doubles as the way back to the standard database, but the question is asked only
    // while an alternative is in use.
    if (name.isEmpty()) {
        if (usesAlternativeDB()
            && notRefused(parent, tr("Sie haben keine Datei ausgewählt.<p>Wollen Sie auf die <b>Standard "
                                     "Datenbank</b> wechseln?"))) {
            storeAlternativeDB(QString());
            return setAlternativeDB(db, QString(), false);
        }
        return false;
    }

    if (!QFileInfo::exists(name)) {
        ensureSuffix(name, QStringLiteral("ldb"));
        if (!notRefused(parent, tr("Die Datei '%1' existiert nicht.<p><b>Soll sie neu angelegt und verwendet "
                                   "werden?</b>")
                                    .arg(name.toHtmlEscaped())))
            return false;
        storeAlternativeDB(name);
        return setAlternativeDB(db, name, false);
    }

    // Tried read-only, so a file that turns out to be unsuitable is not changed by the attempt.
    const bool usable = db->open(name, true);
    // Reason and busy state must be saved now, since reopening the remembered file gives db a new
    // state.
    const QString error = db->lastError;
    const bool busy = db->isBusy();
    // The former file is restored before the question is asked, so Cancel can simply return. With
    // no former file db is closed, so it does not stay on the trial one.
    if (remembered.isEmpty())
        db->close();
    else
        db->open(remembered, false);
    if (busy)
        return false;
    if (!usable) {
        tell(windowTitleOf(parent),
             tr("Die angegebenen Datei kann nicht verwendet werden!<br><b>%1</b>").arg(error.toHtmlEscaped()),
             QMessageBox::Critical, parent);
        return false;
    }

    UserPrompt question;
    question.kind = UserPrompt::Question;
    question.title = windowTitleOf(parent);
    question.text =
        tr("Wie wollen Sie die Datenbank verwenden?<ul><li><b>Alternative Datenbank:</b><br>Die Datenbank wird "
           "anstelle der Standard Datenbank verwendet.<br>Die alternative Datenbank sollte sich <b>niemals auf "
           "einem Wechseldatenträger</b> befinden!<br></li><li><b>Standard Datenbank:</b><br>Die Standard "
           "Datenbank wird ersetzt. Dabei werden <b>die derzeitigen Daten überschrieben!</b><br>(z.B. Einspielen "
           "Datensicherung oder Export)</li></ul>");
    question.icon = QMessageBox::Question;
    question.buttons = QMessageBox::Cancel;
    question.defaultButton = QMessageBox::Cancel;
    // The order fixes the case numbers below: 0 is the alternative use, 1 the replacement of the
    // standard file. Cancel is no action and ends in the default branch.
    question.actions = { PromptButton{ tr("alternativ"), QIcon() }, PromptButton{ tr("Standard"), QIcon() } };
    question.parent = parent;
    switch (askUser(question).action) {
    case 0: return setAlternativeDB(db, name, false);
    case 1: return useAsStandard(parent, db, name);
    default: return false;
    }
}

bool ApplicationWindow::checkDatabase(QWidget* parent, JorvDB* db)
{
    // Copied at the start because the path is still needed for the messages, the move and the new
    // opening further down.
    const QString path = db->fileName;
    if (db->isOpen()) {
        // What the file says of itself; another program holding it now is
        // no reason not to work with it.
        const WriteAccess access = db->writeAccess(JorvDB::Look::Known);
        // Only the Protected state refuses the database; every other state lets the program work
        // with it.
        if (access.state != WriteAccess::Protected)
            return true;
        tell(windowTitleOf(parent), access.advice, QMessageBox::Warning, parent);
        return false;
    }

    // A file another program holds was told about when it was opened; the
    // user chose not to wait for it. It is neither put aside nor replaced.
    if (db->isBusy()) {
        qDebug("busy Database: %s", qPrintable(path));
        return false;
    }
    qDebug("invalid Database: %s", qPrintable(path));
    const QString notCreated =
        tr("Die Datenbank '<b>%1</b>' kann nicht angelegt werden!<br><br>Folgende Ursachen sind möglich: <ul><li> "
           "es existiert eine <b>fehlerhafte Datei</b> </li><li> der Name enthält <b>Umlaute oder Sonderzeichen</b> "
           "(z.B. Benutzername)</li><li> das <b>Verzeichnis</b> ist <b>schreibgeschützt</b>.</li></ul>Korrigieren "
           "sie die Berechtigungen im Dateisystem, oder starten das Programm mit dem richtigen Benutzer.")
            .arg(path.toHtmlEscaped());
    // Without a path SQLite would open a private temporary database.
    if (path.isEmpty()) {
        tell(windowTitleOf(parent), notCreated, QMessageBox::Critical, parent);
        return false;
    }
    // The unusable file must be out of the way before open(), which would otherwise meet the same
    // file again. A path with no file skips the move and goes straight to creation.
    if (QFileInfo::exists(path)) {
        const QString aside = moveAside(path);
        // If the file cannot be moved, nothing is created, so it stays untouched at its path.
        if (aside.isEmpty()) {
            tell(windowTitleOf(parent), notCreated, QMessageBox::Critical, parent);
            return false;
        }
        tell(windowTitleOf(parent),
             tr("Die Datei '<b>%1</b>' konnte nicht als Datenbank geöffnet werden. Sie wurde unverändert unter "
                "'<b>%2</b>' aufbewahrt.<br><br>An ihrer Stelle wird eine neue, leere Datenbank angelegt.")
                 .arg(path.toHtmlEscaped(), aside.toHtmlEscaped()),
             QMessageBox::Warning, parent);
    }
    // Opened read-write because the file no longer exists at this path and has to be created.
    if (db->open(path, false))
        return true;
    tell(windowTitleOf(parent), notCreated, QMessageBox::Critical, parent);
    return false;
}

// Cancelling counts as success, so a caller that goes on only after true also goes on when the
// user declined the backup.
bool ApplicationWindow::saveAs()
{
    if (dbFileName.isEmpty())
        return false;
    // The entry with the null name ends the list, as no length is passed along; new formats belong
    // before it.
    static const DateiFormat backupFormat[] = { { "Velto-Qt Datenbank", ImportDatabase }, { nullptr, 0 } };
    DateiDialog dialog(this, false, backupFormat, ImportKavo, nullptr);
    if (runDialog(dialog) != QDialog::Accepted)
        return true;
    const QString target = dialog.getFilename();
    qDebug("copy file to %s ...", qPrintable(target));
    QString error;
    if (copyFile(dbFileName, target, &error))
        return true;
    tell(windowTitle(), tr("Die Sicherung ist fehlgeschlagen!<br><br><b>") + error.toHtmlEscaped(),
         QMessageBox::Critical, this);
    return false;
}
