// The database file of the main-window base: its path in the database folder
// or the alternative database, the takeover of an older installation,
// switching to another file, the check after opening and the backup copy.
#include "core/jorvdb.h"
#include "frame/applicationwindow.h"
#include "frame/jorvdialog.h"
#include "model/addressdb.h"
#include "model/rorezarivivezedb.h"
#include "testsupport.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QtTest>
#include "testmain.h"

#include <cerrno>

namespace {

// Serves as application name, settings name, expected notice title and constructor argument of
// MainWindow. init() puts it back before every test, because standardPath() and takeover() set
// other application names.
const char office[] = "VeltoRorezariviveze";

// Worked out anew at each call, since init() sets HOME again for every test. The slash at the end
// lets callers append a bare file name.
QString databaseFolder()
{
    return QDir::homePath() + QStringLiteral("/AppData/Local/Kavo_Velto/databases/");
}

// What getFullDBName() has to return for the application name in office while ALTERNATIVE_DB is
// not set.
QString standardFile()
{
    return databaseFolder() + QStringLiteral("Velto.ldb");
}

// The marker names the folder of the older installation in its first line; getFullDBName() reads
// it and then renames it. takeover() builds the same path itself, because it needs it for two
// applications.
QString officeMarker()
{
    return QDir::homePath() + QStringLiteral("/Kunstrad/update/oldPath_Redozazazeruv.txt");
}

// Reads the setting through a new QSettings object. A missing key gives an empty string, so the
// tests compare with QString() to show that no alternative database is set.
QString alternative()
{
    return QSettings().value(QStringLiteral("ALTERNATIVE_DB")).toString();
}

// A file that is missing or cannot be opened gives the same empty array as an empty file.
// saveAsFails() relies on that for its missing target; where the difference matters, a test also
// asks whether the file exists.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A competition database at path holding one table of the given name.
bool makeDatabase(const QString& path, const char* table)
{
    // The second argument of open() is the read-only switch, so false lets the file be created.
    // The table name is the marker by which tableExists() later tells which file's content is in
    // use. The connection goes out of scope before the caller touches the file.
    RorezarivIvezeDB db;
    return db.open(path, false) && db.exec(QStringLiteral("CREATE TABLE %1 (x INTEGER);").arg(QLatin1String(table)));
}

// Gives a valid database of the wrong kind: a RorezarivIvezeDB refuses to open it, as
// checkUnusableFile() shows, although the file itself is intact.
bool makeAddressDatabase(const QString& path)
{
    AddressDB db;
    return db.open(path, false);
}

// Chooses this path in the next file dialog.
PromptRecorder::DialogAction choose(const QString& path)
{
    // The action runs later, when the dialog is up, so path is captured by value. The cast is
    // unchecked, which means this may be queued just where a QFileDialog comes next. The folder is
    // set first because selectFile() then gets a bare name.
    return [path](QDialog& dialog) {
        auto& files = static_cast<QFileDialog&>(dialog);
        files.setDirectory(QFileInfo(path).absolutePath());
        files.selectFile(QFileInfo(path).fileName());
        return int(QDialog::Accepted);
    };
}

// Types the name into the next DateiDialog and presses OK.
PromptRecorder::DialogAction typeName(const QString& name)
{
    // Drives the real widgets by their object names; renaming one makes findChild() return null
    // and the test crash. The dialog's own result is returned instead of a fixed Accepted, because
    // the OK button runs the dialog's checks, such as the question before replacing a file, and
    // these may keep it from being accepted.
    return [name](QDialog& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("fileName"))->setText(name);
        dialog.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        return dialog.result();
    };
}

// The smallest possible open editor for switchDBpossible(). Q_OBJECT gives it a class name of its
// own, and the test looks for that name in the log.
class SomeEditor : public JorvDialog
{
    Q_OBJECT
public:
    SomeEditor() : JorvDialog(nullptr, nullptr, nullptr, QPixmap()) {}
};

class MainWindow : public ApplicationWindow
{
    Q_OBJECT
public:
    // Sets the file name directly, so that saveAs() has a source although the window itself opened
    // no database. An empty name makes the window without a file that saveAsCancelled() needs.
    explicit MainWindow(const QString& database) : ApplicationWindow(QLatin1String(office), QString(), nullptr, false)
    {
        dbFileName = database;
    }
};

} // namespace

// Qt Test finds the private slots by name: initTestCase() runs once, init() and cleanup() run
// around every test and every data row, and a slot ending in _data supplies the rows for the test
// of the same name. A new test therefore has to be declared here to run at all.
class TestDatabaseFile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void alternativeDatabase();
    void standardPath_data();
    void standardPath();
    void takeover_data();
    void takeover();
    void virtualStore_data();
    void virtualStore();
    void switchDBpossible();
    void openNewName();
    void openUnusableFile();
    void openAsAlternative();
    void openAsStandard();
    void standardRefusesOtherKind();
    void standardCopyNotWritten();
    void openCancelled_data();
    void openCancelled();
    void checkOpenDatabase();
    void checkLocked_data();
    void checkLocked();
    void checkUnusableFile_data();
    void checkUnusableFile();
    void checkCannotMoveAside();
    void saveAsCopies();
    void saveAsOntoItself();
    void saveAsFails_data();
    void saveAsFails();
    void saveAsCancelled();
};

void TestDatabaseFile::initTestCase()
{
    // Has to come before the first init(), which already writes to QSettings.
    useTestSettings(QLatin1String(office));
}

void TestDatabaseFile::init()
{
    // Home folder and settings key are the two places from which getFullDBName() takes its path,
    // so both are put into a known state before each test.
    const QString home = tempFilePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home));
    // QDir::homePath() reads HOME at each call on Unix, so the new folder counts at once for the
    // helpers above as well as for the tested code.
    qputenv("HOME", home.toLocal8Bit());
    // Set before the next line, because a QSettings object made without arguments takes its place
    // from the application name. In the other order the key could be removed from the settings of
    // the previous test's application.
    QCoreApplication::setApplicationName(QLatin1String(office));
    QSettings().remove(QStringLiteral("ALTERNATIVE_DB"));
}

void TestDatabaseFile::cleanup()
{
    // The version is held statically and would carry over from virtualStore() into later tests.
    // Resetting it here also works after a failed check, which leaves the test function early.
    ApplicationWindow::setWindowsVersion(-1);
}

void TestDatabaseFile::alternativeDatabase()
{
    PromptRecorder recorder;
    QVERIFY(!ApplicationWindow::usesAlternativeDB());
    const QString path = tempFilePath(QStringLiteral("alt.ldb"));
    QSettings().setValue(QStringLiteral("ALTERNATIVE_DB"), path);
    QVERIFY(ApplicationWindow::usesAlternativeDB());
    // The setting wins over the file name asked for: with and without an argument the same path
    // comes back.
    QCOMPARE(ApplicationWindow::getFullDBName("Velto.ldb"), path);
    QCOMPARE(ApplicationWindow::getFullDBName(), path);
    // With an alternative database the standard folder is not even created.
    QVERIFY(!QFileInfo::exists(QDir::homePath() + QStringLiteral("/AppData")));
    // One notice for each of the two getFullDBName() calls; asking usesAlternativeDB() adds none.
    QCOMPARE(recorder.prompts.size(), 2);
    const UserPrompt& notice = recorder.prompts.first();
    QCOMPARE(notice.title, QLatin1String(office));
    QCOMPARE(notice.icon, int(QMessageBox::Information));
    QCOMPARE(notice.buttons, int(QMessageBox::Ok));
    QCOMPARE(notice.text, QStringLiteral("Hinweis:<p>Sie verwenden die <b>alternative Datenbank</b><br>'%1'").arg(path));
}

void TestDatabaseFile::standardPath_data()
{
    QTest::addColumn<QString>("application");
    QTest::addColumn<QString>("file");   // empty: no database folder
    QTest::newRow("Kavo2008") << "Kavo2008" << "KavoMelde.ldb";
    QTest::newRow("VeltoTraining2008") << "VeltoTraining2008" << "VeltoTraining.ldb";
    QTest::newRow("VeltoAusbildung") << "VeltoAusbildung" << "VeltoAusbildung.ldb";
    QTest::newRow("RadedizorAdorev") << "RadedizorAdorev" << "RadedizorAdorev.ldb";
    // Two application names share one file: this one also works on RadedizorAdorev.ldb.
    QTest::newRow("RirozuzovAdeziza") << "RirozuzovAdeziza" << "RadedizorAdorev.ldb";
    QTest::newRow("VeltoRorezariviveze") << "VeltoRorezariviveze" << "Velto.ldb";
    QTest::newRow("VeltoKampfrichter") << "VeltoKampfrichter" << "Kampfrichter.ldb";
    QTest::newRow("VeltoObmann") << "VeltoObmann" << "Obmann.ldb";
    QTest::newRow("Tosk") << "Tosk" << "Tosk.ldb";
    // The name is compared exactly, so "tosk" counts as unknown although "Tosk" in the row above
    // has a file.
    QTest::newRow("case matters") << "tosk" << "";
    QTest::newRow("unknown") << "Other" << "";
}

void TestDatabaseFile::standardPath()
{
    QFETCH(QString, application);
    QFETCH(QString, file);
    PromptRecorder recorder;
    DebugLog log;
    QCoreApplication::setApplicationName(application);
    // An unknown application gets the bare name dummy.ldb, and no folder is made for it. This
    // check needs a home without the database folder at the start of the row, since the rows
    // before it have created one in theirs.
    if (file.isEmpty()) {
        QCOMPARE(ApplicationWindow::getFullDBName(), QStringLiteral("dummy.ldb"));
        QVERIFY(!QFileInfo::exists(databaseFolder()));
    } else {
        QCOMPARE(ApplicationWindow::getFullDBName(), databaseFolder() + file);
        // The lookup prepares the folder but not the file. Creating the database is left to the
        // later open().
        QVERIFY(QFileInfo(databaseFolder()).isDir());
        QVERIFY(!QFileInfo::exists(databaseFolder() + file));
    }
    QVERIFY(log.has(QStringLiteral("getFullDBName for package ") + application));
    QVERIFY(recorder.prompts.isEmpty());
}

void TestDatabaseFile::takeover_data()
{
    // size is the length of the old database, with -1 for no file at all. lineEnd is what follows
    // the folder name in the marker; everything from the first line break or NUL on must be
    // ignored.
    QTest::addColumn<QString>("application");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("copied");
    QTest::addColumn<bool>("warned");
    QTest::addColumn<QByteArray>("lineEnd");
    const QByteArray windows("\r\nsecond line\n");
    // The length is given because the constructor would otherwise stop at the leading NUL and
    // yield an empty array. The six bytes are the NUL, the four letters and the line feed.
    const QByteArray nul("\0junk\n", 6);
    // The limit lies between these two rows: 2048 bytes are taken over, 2047 bytes count as no
    // usable database and lead to the warning.
    QTest::newRow("2048 bytes") << office << 2048 << true << false << windows;
    QTest::newRow("2047 bytes") << office << 2047 << false << true << windows;
    QTest::newRow("after a NUL") << office << 2048 << true << false << nul;
    QTest::newRow("missing") << office << -1 << false << true << nul;
    // The same short file as in the second row, but for this application the failed takeover
    // passes without a warning.
    QTest::newRow("chief judge, quiet") << "VeltoObmann" << 2047 << false << false << windows;
}

void TestDatabaseFile::takeover()
{
    QFETCH(QString, application);
    QFETCH(int, size);
    QFETCH(bool, copied);
    QFETCH(bool, warned);
    QFETCH(QByteArray, lineEnd);
    QCoreApplication::setApplicationName(application);
    const QString dbFile = application == QLatin1String(office) ? QStringLiteral("Velto.ldb")
                                                                : QStringLiteral("Obmann.ldb");
    // Each application has a marker of its own, so the file name has to follow the application
    // name set above.
    const QString marker = QDir::homePath() + QStringLiteral("/Kunstrad/update/oldPath_")
                           + (application == QLatin1String(office) ? QStringLiteral("Redozazazeruv.txt")
                                                                   : QStringLiteral("Velto-Qt.txt"));
    // The blank in the folder name is deliberate: the path also goes into a mail link, where it
    // must appear percent-encoded, here as "old%20install".
    const QString oldFolder = tempFilePath(QStringLiteral("old install"));
    // For the row without a file the size of -1 becomes 0, so content is still valid although
    // nothing is written.
    const QByteArray content(qMax(size, 0), 'o');
    if (size >= 0)
        QVERIFY(writeTestFile(oldFolder + QLatin1Char('/') + dbFile, content));
    // Written with backslashes.
    QString line = oldFolder;
    // The tested code has to turn the separators back: the warning is expected to name the source
    // with forward slashes.
    line.replace(QLatin1Char('/'), QLatin1Char('\\'));
    QVERIFY(writeTestFile(marker, line.toUtf8() + lineEnd));

    PromptRecorder recorder;
    DebugLog log;
    // The takeover happens inside this lookup. The path returned is the same whether the copy
    // worked or not; the difference shows in the file and the prompt.
    const QString path = ApplicationWindow::getFullDBName();
    QCOMPARE(path, databaseFolder() + dbFile);
    QCOMPARE(QFileInfo::exists(path), copied);
    if (copied)
        QCOMPARE(readAll(path), content);
    // The marker is renamed by appending ".txt", which makes its name end in ".txt.txt". This
    // happens after a failed takeover too.
    QVERIFY(!QFileInfo::exists(marker));
    QVERIFY(QFileInfo::exists(marker + QStringLiteral(".txt")));
    QVERIFY(log.has(QStringLiteral("Windows version: 0")));
    QCOMPARE(recorder.prompts.size(), warned ? 1 : 0);
    if (warned) {
        const UserPrompt& warning = recorder.prompts.first();
        const QString source = oldFolder + QLatin1Char('/') + dbFile;
        QCOMPARE(warning.title, QStringLiteral("Windows Migration"));
        QCOMPARE(warning.icon, int(QMessageBox::Warning));
        QCOMPARE(warning.buttons, int(QMessageBox::Ok));
        // Both values go into a single arg() call. It fills the two lowest place markers, %1 and
        // %2, so the "%20" in the link text stays as it is, and a percent sign in the path would
        // not be taken for a marker. The text is compared up to the point where the encoded path
        // begins.
        QVERIFY2(warning.text.startsWith(
                     QString::fromUtf8("Bei der <b> Übernahme </b>der Daten Ihrer bisherigen Installation ist ein "
                                       "<b>Problem</b> aufgetreten!<br>Die Daten konnten nicht von: <b>'%1'</b> "
                                       "übernommen werden.<p>Bitte setzen Sie sich mit dem Hersteller in Verbindung "
                                       "<a href=\"mailto:%2?subject=Windows%20Migration&amp;body=alte%20Installation:")
                         .arg(source, ApplicationWindow::contactAddress())),
                 qPrintable(warning.text));
        // The slash is excluded from the encoding, so the path stays readable in the link while
        // the blank does not remain.
        QVERIFY(warning.text.contains(QUrl::toPercentEncoding(source, "/")));
    }

    // The marker is used once: a second lookup neither copies nor warns.
    recorder.prompts.clear();
    // Takes away the copied file, so that a second takeover would show as a file that is there
    // again. In the rows without a copy there is nothing to remove.
    QFile::remove(path);
    QCOMPARE(ApplicationWindow::getFullDBName(), path);
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(recorder.prompts.isEmpty());
}

void TestDatabaseFile::virtualStore_data()
{
    // The stored copy is preferred for the versions 0x80 and 0xc0, but not for 0x30 or 0. It must
    // also be larger than 2048 bytes: 2049 is enough, 2048 is not, which is one byte more than
    // takeover() asks of the old file.
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("storedSize");
    QTest::addColumn<bool>("fromStore");
    QTest::newRow("Vista, 2049 bytes stored") << 0x80 << 2049 << true;
    QTest::newRow("Vista, 2048 bytes stored") << 0x80 << 2048 << false;
    QTest::newRow("Windows 10") << 0xc0 << 4000 << true;
    QTest::newRow("XP") << 0x30 << 4000 << false;
    QTest::newRow("not Windows") << 0 << 4000 << false;
}

void TestDatabaseFile::virtualStore()
{
    QFETCH(int, version);
    QFETCH(int, storedSize);
    QFETCH(bool, fromStore);
    // Set before the lookup, which decides by this version whether to look into the store at all.
    ApplicationWindow::setWindowsVersion(version);
    QCOMPARE(ApplicationWindow::windowsVersion(), version);
    // The old folder below the drive's program folder, as the working folder
    // holds it here.
    const QByteArray old(3000, 'o');
    // The two files differ in their letter, so the content of the result tells where it came from.
    // The old file with its 3000 bytes is large enough to be taken over whenever the store is not
    // used.
    const QByteArray stored(storedSize, 's');
    QVERIFY(writeTestFile(QStringLiteral("C:/Program Files/Velto/Velto.ldb"), old));
    // The store repeats the old path without its drive: "C:/Program Files/Velto" becomes
    // "VirtualStore/Program Files/Velto" below the local application data.
    QVERIFY(writeTestFile(QDir::homePath() + QStringLiteral("/AppData/Local/VirtualStore/Program Files/Velto/Velto.ldb"),
                          stored));
    QVERIFY(writeTestFile(officeMarker(), "C:\\Program Files\\Velto\n"));

    PromptRecorder recorder;
    DebugLog log;
    const QString path = ApplicationWindow::getFullDBName("Velto.ldb");
    // In all rows a file is taken over, so the stored copy is a preference and the old folder the
    // fallback, without a warning.
    QCOMPARE(readAll(path), fromStore ? stored : old);
    QVERIFY(log.has(QStringLiteral("Windows version: %1").arg(version)));
    QVERIFY(recorder.prompts.isEmpty());
}

void TestDatabaseFile::switchDBpossible()
{
    PromptRecorder recorder;
    DebugLog log;
    // A plain window and a plain dialog are open but do not stand in the way; the check is about
    // windows derived from JorvDialog.
    QWidget window;
    window.show();
    QDialog plain;
    plain.show();
    QVERIFY(ApplicationWindow::switchDBpossible());
    QVERIFY(recorder.prompts.isEmpty());

    auto* editor = new SomeEditor;
    editor->show();
    QVERIFY(!ApplicationWindow::switchDBpossible());
    // Deleted before the remaining checks, so that a failing one does not leave the editor open
    // for the following tests.
    delete editor;
    QVERIFY(log.has(QStringLiteral("switchDBpossible - found SomeEditor")));
    QCOMPARE(recorder.prompts.size(), 1);
    const UserPrompt& refusal = recorder.prompts.first();
    QCOMPARE(refusal.title, QString());
    QCOMPARE(refusal.icon, int(QMessageBox::Critical));
    QCOMPARE(refusal.text, QString::fromUtf8("Wechsel der Datenbank nicht möglich!<p>Schließen Sie alle offenen Dialoge "
                                             "und führen danach den Datenbankwechsel aus."));

    // Neither a switch nor a file choice while an editor is open.
    RorezarivIvezeDB db;
    QVERIFY(db.open(ApplicationWindow::getFullDBName(), false));
    editor = new SomeEditor;
    // The refusal comes before the file dialog, which is why no dialog is recorded below.
    QVERIFY(!ApplicationWindow::openDatabase(nullptr, &db));
    QVERIFY(!ApplicationWindow::setAlternativeDB(&db, tempFilePath(QStringLiteral("x.ldb")), false));
    // With an empty name and true as the last argument the call succeeds although the editor is
    // still open, and it shows no message.
    QVERIFY(ApplicationWindow::setAlternativeDB(&db, QString(), true));
    delete editor;
    QVERIFY(recorder.dialogs.isEmpty());
    // One refusal from the first part and one each from openDatabase() and setAlternativeDB() with
    // false.
    QCOMPARE(recorder.prompts.size(), 3);
}

void TestDatabaseFile::openNewName()
{
    RorezarivIvezeDB db;
    QVERIFY(db.open(ApplicationWindow::getFullDBName(), false));
    const QString folder = tempFilePath(QStringLiteral("chosen"));
    QVERIFY(QDir().mkpath(folder));
    // The name is chosen as "Neu"; the suffix has to be added by openDatabase().
    const QString expected = folder + QStringLiteral("/Neu.ldb");

    PromptRecorder recorder;
    QFileDialog::Options options;
    QFileDialog::FileMode mode = QFileDialog::ExistingFile;
    // The dialog exists just while openDatabase() runs, so its options and mode are copied out
    // here. choose() returns an action, which is called at once on the same dialog.
    recorder.queueDialog([&](QDialog& dialog) {
        options = static_cast<QFileDialog&>(dialog).options();
        mode = static_cast<QFileDialog&>(dialog).fileMode();
        return choose(folder + QStringLiteral("/Neu"))(dialog);
    });
    QWidget parent;
    parent.setWindowTitle(QStringLiteral("Office"));
    QVERIFY(ApplicationWindow::openDatabase(&parent, &db));
    QCOMPARE(recorder.dialogs.size(), 1);
    QCOMPARE(recorder.dialogs[0].title, QString::fromUtf8("Datenbank öffnen"));
    QVERIFY(options.testFlag(QFileDialog::DontUseNativeDialog));
    // AnyFile is needed for this case: with ExistingFile a name that does not exist yet could not
    // be accepted.
    QCOMPARE(mode, QFileDialog::AnyFile);

    // The new file is recorded as the alternative database, opened and created with the right
    // kind, all in one step.
    QCOMPARE(alternative(), expected);
    QVERIFY(db.isOpen());
    QCOMPARE(db.fileName, expected);
    QVERIFY(QFileInfo::exists(expected));
    QCOMPARE(db.magic(), int(ROREZARIVIVEZE_DB_MAGIC));
    // No answer is queued for the question. Its default button is Yes, and the file is created.
    QCOMPARE(recorder.prompts.size(), 2);
    const UserPrompt& question = recorder.prompts[0];
    QCOMPARE(question.text, QStringLiteral("Die Datei '%1' existiert nicht.<p><b>Soll sie neu angelegt und verwendet "
                                           "werden?</b>")
                                .arg(expected));
    QCOMPARE(question.icon, int(QMessageBox::Question));
    QCOMPARE(question.buttons, int(QMessageBox::Yes | QMessageBox::No));
    QCOMPARE(question.defaultButton, int(QMessageBox::Yes));
    // Opening there announces the alternative database.
    QVERIFY(recorder.prompts[1].text.startsWith(QStringLiteral("Hinweis:")));
}

void TestDatabaseFile::openUnusableFile()
{
    RorezarivIvezeDB db;
    const QString standard = ApplicationWindow::getFullDBName();
    QVERIFY(db.open(standard, false));
    const QString garbage = tempFilePath(QStringLiteral("garbage.ldb"));
    // Plain letters that no database can be read from.
    QVERIFY(writeTestFile(garbage, QByteArray(4096, 'g')));

    PromptRecorder recorder;
    recorder.queueDialog(choose(garbage));
    QWidget parent;
    parent.setWindowTitle(QStringLiteral("Office"));
    QVERIFY(!ApplicationWindow::openDatabase(&parent, &db));
    // The trial of the chosen file must not cost the user the current one: db is open on the
    // standard file again, can be written and no setting was changed.
    QVERIFY(db.isOpen());
    QCOMPARE(db.fileName, standard);
    QVERIFY(!db.writeLocked);
    QCOMPARE(alternative(), QString());
    // The database's own message first, then the step's.
    QCOMPARE(recorder.prompts.size(), 2);
    QCOMPARE(recorder.prompts[0].title, QStringLiteral("Kavo - Qt"));
    const UserPrompt& refusal = recorder.prompts[1];
    QCOMPARE(refusal.title, QStringLiteral("Office"));
    QCOMPARE(refusal.icon, int(QMessageBox::Critical));
    QVERIFY(refusal.text.startsWith(QStringLiteral("Die angegebenen Datei kann nicht verwendet werden!<br><b>")));
    // A file the user merely picked is left alone. checkDatabase() treats the program's own
    // database differently and moves it aside.
    QCOMPARE(readAll(garbage), QByteArray(4096, 'g'));
}

void TestDatabaseFile::openAsAlternative()
{
    RorezarivIvezeDB db;
    QVERIFY(db.open(ApplicationWindow::getFullDBName(), false));
    const QString chosen = tempFilePath(QStringLiteral("other.ldb"));
    QVERIFY(makeDatabase(chosen, "chosenmarker"));

    PromptRecorder recorder;
    recorder.queueDialog(choose(chosen));
    // Picks from the question's additional buttons by index: 0 is "alternativ", 1 is "Standard".
    // The standard buttons hold nothing but Cancel.
    recorder.queueAction(0);
    QWidget parent;
    parent.setWindowTitle(QStringLiteral("Office"));
    QVERIFY(ApplicationWindow::openDatabase(&parent, &db));
    // The chosen file is used where it lies; the setting points to it and nothing is copied.
    QCOMPARE(alternative(), chosen);
    QCOMPARE(db.fileName, chosen);
    QVERIFY(db.tableExists(QStringLiteral("chosenmarker")));
    QVERIFY(!db.writeLocked);

    QCOMPARE(recorder.prompts.size(), 2);
    const UserPrompt& question = recorder.prompts[0];
    QCOMPARE(question.title, QStringLiteral("Office"));
    QCOMPARE(question.icon, int(QMessageBox::Question));
    QCOMPARE(question.buttons, int(QMessageBox::Cancel));
    QCOMPARE(question.defaultButton, int(QMessageBox::Cancel));
    QCOMPARE(question.actions.size(), 2);
    QCOMPARE(question.actions[0].text, QStringLiteral("alternativ"));
    QCOMPARE(question.actions[1].text, QStringLiteral("Standard"));
    QVERIFY(question.text.startsWith(QStringLiteral("Wie wollen Sie die Datenbank verwenden?<ul>")));
}

void TestDatabaseFile::openAsStandard()
{
    RorezarivIvezeDB db;
    // Made before the setting is written below, because getFullDBName() would otherwise return the
    // alternative path and the marker table would end up in the wrong file.
    QVERIFY(makeDatabase(ApplicationWindow::getFullDBName(), "standardmarker"));
    const QString chosen = tempFilePath(QStringLiteral("backup.ldb"));
    QVERIFY(makeDatabase(chosen, "chosenmarker"));
    // Working on an alternative database so far.
    const QString current = tempFilePath(QStringLiteral("current.ldb"));
    QSettings().setValue(QStringLiteral("ALTERNATIVE_DB"), current);
    QVERIFY(db.open(current, false));

    PromptRecorder recorder;
    recorder.queueDialog(choose(chosen));
    recorder.queueAction(1);
    QVERIFY(ApplicationWindow::openDatabase(nullptr, &db));
    // Choosing the standard use also ends the work on the alternative database, so the setting is
    // gone.
    QCOMPARE(alternative(), QString());
    QCOMPARE(db.fileName, standardFile());
    // The standard file is replaced as a whole, not merged: the table of the chosen file is there
    // and the former one is not.
    QVERIFY(db.tableExists(QStringLiteral("chosenmarker")));
    QVERIFY(!db.tableExists(QStringLiteral("standardmarker")));
    // No intermediate copy may remain beside the database. The same check follows in the two
    // failure tests below.
    QCOMPARE(QDir(databaseFolder()).entryList(QDir::Files), QStringList{ "Velto.ldb" });
    QCOMPARE(recorder.prompts.size(), 1);
}

void TestDatabaseFile::standardRefusesOtherKind()
{
    RorezarivIvezeDB db;
    QVERIFY(makeDatabase(ApplicationWindow::getFullDBName(), "standardmarker"));
    QVERIFY(db.open(standardFile(), false));
    const QString chosen = tempFilePath(QStringLiteral("chosen.ldb"));
    QVERIFY(makeDatabase(chosen, "chosenmarker"));

    // The file passes the trial, then is replaced by another program's
    // database while the question is open.
    PromptRecorder recorder;
    recorder.queueDialog(choose(chosen));
    // Setting a handler returns the previous one, so an empty one is set first to get hold of the
    // recorder's. The wrapper set next can then pass every prompt on to it.
    const UserPromptHandler recording = setUserPromptHandler(UserPromptHandler());
    setUserPromptHandler([&](const UserPrompt& prompt) {
        // Of the prompts in this flow, the question how to use the file is the one with additional
        // buttons. It comes after the trial and before the copy, which is the gap this test needs.
        if (!prompt.actions.isEmpty()) {
            QFile::remove(chosen);
            makeAddressDatabase(chosen);
        }
        return recording(prompt);
    });
    recorder.queueAction(1);
    const bool switched = ApplicationWindow::openDatabase(nullptr, &db);
    // Restored before the checks: the wrapper refers to local variables, and a failing check
    // returns at once and would leave it installed.
    setUserPromptHandler(recording);

    QVERIFY(!switched);
    // The kind is checked again when the file is taken over, so the passed trial alone is not
    // enough. The former standard database must still be complete and open.
    QCOMPARE(db.fileName, standardFile());
    QVERIFY(db.isOpen());
    QVERIFY(!db.writeLocked);
    QVERIFY(db.tableExists(QStringLiteral("standardmarker")));
    QCOMPARE(QDir(databaseFolder()).entryList(QDir::Files), QStringList{ "Velto.ldb" });
    QCOMPARE(alternative(), QString());
    const UserPrompt& failure = recorder.prompts.last();
    QCOMPARE(failure.icon, int(QMessageBox::Critical));
    QVERIFY2(failure.text.startsWith(QStringLiteral("Die Datei '<b>%1</b>' konnte nicht als Standard Datenbank "
                                                    "übernommen werden.")
                                         .arg(chosen)),
             qPrintable(failure.text));
    QVERIFY(failure.text.contains(JorvDB::errorText(8)));
}

void TestDatabaseFile::standardCopyNotWritten()
{
    RorezarivIvezeDB db;
    QVERIFY(makeDatabase(ApplicationWindow::getFullDBName(), "standardmarker"));
    QVERIFY(db.open(standardFile(), false));
    const QByteArray before = readAll(standardFile());
    const QString chosen = tempFilePath(QStringLiteral("large.ldb"));
    {
        RorezarivIvezeDB large;
        QVERIFY(large.open(chosen, false));
        QVERIFY(large.exec("CREATE TABLE chosenmarker (x BLOB); INSERT INTO chosenmarker VALUES (zeroblob(4000000));"));
    }
    // The limit of 2000000 bytes set below must lie between the two sizes: the copy of the chosen
    // file fails on it, while the standard file stays under it.
    QVERIFY(QFileInfo(chosen).size() > 4000000);
    QVERIFY(before.size() < 2000000);

    PromptRecorder recorder;
    recorder.queueDialog(choose(chosen));
    recorder.queueAction(1);
    // Starts as true, so that a call that never assigned it would fail the check below.
    bool switched = true;
    {
        // The limit holds for the one call and ends with the block, before the checks and any
        // later output.
        FileSizeLimit limit(2000000);
        // Without an active limit the copy would succeed and the test would say nothing about a
        // failed write.
        QVERIFY(limit.active);
        switched = ApplicationWindow::openDatabase(nullptr, &db);
    }
    QVERIFY(!switched);
    QCOMPARE(db.fileName, standardFile());
    QVERIFY(db.isOpen());
    QVERIFY(db.tableExists(QStringLiteral("standardmarker")));
    // Compared byte by byte: the failed copy must not have touched the standard file, not even in
    // part.
    QCOMPARE(readAll(standardFile()), before);
    QCOMPARE(QDir(databaseFolder()).entryList(QDir::Files), QStringList{ "Velto.ldb" });
    QCOMPARE(recorder.prompts.last().icon, int(QMessageBox::Critical));
    QVERIFY(recorder.prompts.last().text.endsWith(QStringLiteral("<b>%1</b>").arg(qt_error_string(EFBIG))));
}

void TestDatabaseFile::openCancelled_data()
{
    QTest::addColumn<bool>("onAlternative");
    // 0 means that no answer is queued, because no question is expected when the standard database
    // is in use anyway.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("switched");
    QTest::newRow("standard in use") << false << 0 << false;
    QTest::newRow("back to the standard") << true << int(QMessageBox::Yes) << true;
    QTest::newRow("stay on the alternative") << true << int(QMessageBox::No) << false;
}

void TestDatabaseFile::openCancelled()
{
    QFETCH(bool, onAlternative);
    QFETCH(int, answer);
    QFETCH(bool, switched);
    RorezarivIvezeDB db;
    // Looked up before the alternative is set, as it would give the alternative path afterwards.
    const QString standard = ApplicationWindow::getFullDBName();
    const QString current = onAlternative ? tempFilePath(QStringLiteral("alt.ldb")) : standard;
    if (onAlternative)
        QSettings().setValue(QStringLiteral("ALTERNATIVE_DB"), current);
    QVERIFY(db.open(current, false));

    PromptRecorder recorder;
    recorder.queueDialog(QDialog::Rejected);
    if (answer)
        recorder.queueAnswer(answer);
    QCOMPARE(ApplicationWindow::openDatabase(nullptr, &db), switched);
    QCOMPARE(db.fileName, switched ? standard : current);
    // The setting survives in one case: the alternative database was in use and the user stays on
    // it.
    QCOMPARE(alternative(), switched || !onAlternative ? QString() : current);
    QCOMPARE(recorder.prompts.size(), onAlternative ? 1 : 0);
    if (onAlternative)
        QCOMPARE(recorder.prompts[0].text, QStringLiteral("Sie haben keine Datei ausgewählt.<p>Wollen Sie auf die "
                                                          "<b>Standard Datenbank</b> wechseln?"));
}

void TestDatabaseFile::checkOpenDatabase()
{
    PromptRecorder recorder;
    RorezarivIvezeDB db;
    QVERIFY(db.open(tempFilePath(QStringLiteral("fine.ldb")), false));
    // True means that the database can be worked on, not merely that it is open; checkLocked()
    // gets false for open databases.
    QVERIFY(ApplicationWindow::checkDatabase(nullptr, &db));
    QVERIFY(recorder.prompts.isEmpty());
}

void TestDatabaseFile::checkLocked_data()
{
    // 0 opened read-only, 1 read password, 2 write password, 3 a set-up that
    // failed (a view where the file's set-up makes a table)
    QTest::addColumn<int>("lock");
    QTest::addColumn<QString>("text");
    // Shared by both password rows, since the user is told the same whether reading or writing is
    // protected.
    const QString password = QString::fromUtf8("Die Datenbank ist <b>Passwort geschützt und kann nicht bearbeitet "
                                               "werden!</b> Sie können lediglich die vorliegenden Daten ausdrucken!"
                                               "<br><br>Um arbeiten zu können, muss das Passwort mit dem Programm "
                                               "entfernt werden, mit dem es vergeben wurde, und die Datei '<b>%1</b>' "
                                               "dann noch einmal geöffnet werden (Datei → Open oder ein neuer Start "
                                               "des Programms).");
    QTest::newRow("write-protected")
        << 0
        << QString::fromUtf8("Die Datenbank ist <b>schreibgeschützt und kann nicht bearbeitet werden!</b> Sie können "
                             "lediglich die vorliegenden Daten ausdrucken!<br><br>Um arbeiten zu können, müssen Sie der "
                             "Datei '<b>%1</b>' Schreibrechte geben, oder das Programm mit dem richtigen Benutzer "
                             "starten, und die Datei dann noch einmal öffnen (Datei → Open oder ein neuer Start des "
                             "Programms).");
    QTest::newRow("read password") << 1 << password;
    QTest::newRow("write password") << 2 << password;
    QTest::newRow("set-up failed")
        << 3
        << QString::fromUtf8("Die Datenbank <b>konnte nicht eingerichtet werden und kann nicht bearbeitet werden!</b> "
                             "Sie können lediglich die vorliegenden Daten ausdrucken!<br><br>Grund: view wettkampf "
                             "already exists<br><br>Beheben Sie die Ursache und öffnen Sie die Datei '<b>%1</b>' dann "
                             "noch einmal (Datei → Open oder ein neuer Start des Programms).");
}

void TestDatabaseFile::checkLocked()
{
    QFETCH(int, lock);
    QFETCH(QString, text);
    const QString path = tempFilePath(QStringLiteral("locked.ldb"));
    RorezarivIvezeDB db;
    QVERIFY(db.open(path, false));
    if (lock == 1)
        QVERIFY(db.setReadPassword("ab12"));
    if (lock == 2)
        QVERIFY(db.setWritePassword("ab12"));
    // The set-up at the next open() wants to make this table and fails on the view of the same
    // name. Its error text is the reason quoted in the expected message.
    if (lock == 3)
        QVERIFY(db.exec("DROP TABLE wettkampf; CREATE VIEW wettkampf AS SELECT 1 AS ID;"));
    // The locks take effect when the file is opened, so it is closed and opened again.
    db.close();
    PromptRecorder recorder;
    // The result is not checked. What counts is that the file is open afterwards, because a locked
    // database can still be read and printed.
    db.open(path, lock == 0);
    QVERIFY(db.isOpen());

    QWidget parent;
    parent.setWindowTitle(QStringLiteral("Office"));
    QVERIFY(!ApplicationWindow::checkDatabase(&parent, &db));
    // The last prompt is taken, since opening the file may have shown messages of its own.
    const UserPrompt& warning = recorder.prompts.last();
    QCOMPARE(warning.title, QStringLiteral("Office"));
    QCOMPARE(warning.icon, int(QMessageBox::Warning));
    QCOMPARE(warning.parent, &parent);
    QCOMPARE(warning.text, text.contains(QLatin1String("%1")) ? text.arg(path) : text);
    // A locked file stays in its place, unlike an unusable one.
    QVERIFY(QFileInfo::exists(path));
}

void TestDatabaseFile::checkUnusableFile_data()
{
    QTest::addColumn<bool>("otherKind");
    QTest::newRow("garbage") << false;
    QTest::newRow("database of another program") << true;
}

void TestDatabaseFile::checkUnusableFile()
{
    QFETCH(bool, otherKind);
    const QString folder = tempFilePath(QStringLiteral("unusable"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/Velto.ldb");
    if (otherKind)
        QVERIFY(makeAddressDatabase(path));
    else
        QVERIFY(writeTestFile(path, QByteArray(5000, 'g')));
    const QByteArray content = readAll(path);

    PromptRecorder recorder;
    RorezarivIvezeDB db;
    // checkDatabase() gets no path, so it has to be given the very object whose open() failed.
    QVERIFY(!db.open(path, false));
    QVERIFY(!db.isOpen());
    // Drops what open() itself reported, so that the count below covers checkDatabase() alone.
    recorder.prompts.clear();
    QWidget parent;
    parent.setWindowTitle(QStringLiteral("Office"));
    // The check repairs the situation: the old file is moved aside and a new database is created
    // and opened under the same name, which counts as success.
    QVERIFY(ApplicationWindow::checkDatabase(&parent, &db));
    QVERIFY(db.isOpen());
    QCOMPARE(db.fileName, path);
    QCOMPARE(db.magic(), int(ROREZARIVIVEZE_DB_MAGIC));

    const QStringList kept = QDir(folder).entryList({ QStringLiteral("Velto.ldb.unusable-*") }, QDir::Files);
    QCOMPARE(kept.size(), 1);
    // The suffix is eight digits, a hyphen and six digits, so files set aside at different times
    // can lie next to each other.
    QVERIFY(QRegularExpression(QStringLiteral("^Velto\\.ldb\\.unusable-\\d{8}-\\d{6}$")).match(kept[0]).hasMatch());
    const QString aside = folder + QLatin1Char('/') + kept[0];
    // Nothing of the unusable file may be lost, whichever kind it is.
    QCOMPARE(readAll(aside), content);

    QCOMPARE(recorder.prompts.size(), 1);
    const UserPrompt& notice = recorder.prompts[0];
    QCOMPARE(notice.title, QStringLiteral("Office"));
    QCOMPARE(notice.icon, int(QMessageBox::Warning));
    QVERIFY(notice.text.contains(QStringLiteral("'<b>%1</b>'").arg(path)));
    QVERIFY(notice.text.contains(QStringLiteral("'<b>%1</b>'").arg(aside)));
}

void TestDatabaseFile::checkCannotMoveAside()
{
    // A name so long that no longer name beside it is possible.
    const QString folder = tempFilePath(QStringLiteral("long"));
    QVERIFY(QDir().mkpath(folder));
    // 240 letters and ".ldb" make 244 characters. The suffix for setting a file aside has 25 more,
    // ".unusable-" with 10 and the digits with their hyphen with 15. That gives 269, above the 255
    // that common file systems allow for a name.
    const QString path = folder + QLatin1Char('/') + QString(240, QLatin1Char('v')) + QStringLiteral(".ldb");
    QVERIFY(writeTestFile(path, QByteArray(5000, 'g')));

    PromptRecorder recorder;
    RorezarivIvezeDB db;
    QVERIFY(!db.open(path, false));
    recorder.prompts.clear();
    QVERIFY(!ApplicationWindow::checkDatabase(nullptr, &db));
    QVERIFY(!db.isOpen());
    // When the old file cannot be moved, no new one may take its place. Hidden files are listed
    // too, so that a leftover with a leading dot would be noticed.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{ QFileInfo(path).fileName() });
    QCOMPARE(readAll(path), QByteArray(5000, 'g'));
    QCOMPARE(recorder.prompts.size(), 1);
    QCOMPARE(recorder.prompts[0].icon, int(QMessageBox::Critical));
    QVERIFY(recorder.prompts[0].text.startsWith(QStringLiteral("Die Datenbank '<b>%1</b>' kann nicht angelegt werden!"
                                                               "<br><br>Folgende Ursachen sind möglich: <ul>")
                                                    .arg(path)));
}

void TestDatabaseFile::saveAsCopies()
{
    const QString database = tempFilePath(QStringLiteral("Velto.ldb"));
    QVERIFY(makeDatabase(database, "data"));
    const QString target = tempFilePath(QStringLiteral("Sicherung"));
    MainWindow window(database);
    PromptRecorder recorder;
    QString format;
    // The format is read before the name is typed, because typeName() closes the dialog with its
    // OK button.
    recorder.queueDialog([&](QDialog& dialog) {
        format = dialog.findChild<QComboBox*>()->currentText();
        return typeName(target)(dialog);
    });
    QVERIFY(window.saveAs());
    QCOMPARE(recorder.dialogs.size(), 1);
    QCOMPARE(recorder.dialogs[0].className, QStringLiteral("DateiDialog"));
    QCOMPARE(recorder.dialogs[0].title, QStringLiteral("Kavo2008-Qt Export Dialog"));
    QCOMPARE(format, QStringLiteral("Velto-Qt Datenbank"));
    // The target was typed without a suffix, and the dialog or saveAs() has to add it. The copy
    // must match the database byte for byte.
    QCOMPARE(readAll(target + QStringLiteral(".ldb")), readAll(database));
    QVERIFY(recorder.prompts.isEmpty());
}

void TestDatabaseFile::saveAsOntoItself()
{
    const QString database = tempFilePath(QStringLiteral("Velto.ldb"));
    QVERIFY(makeDatabase(database, "data"));
    const QByteArray before = readAll(database);
    MainWindow window(database);
    PromptRecorder recorder;
    recorder.queueDialog(typeName(database));
    QVERIFY(window.saveAs());
    // Source and target are the same file here. Opening the target for writing first would empty
    // the source, so this must end as a success that leaves the file unchanged.
    QCOMPARE(readAll(database), before);
    // Only the dialog's question whether to replace it.
    QCOMPARE(recorder.prompts.size(), 1);
    QVERIFY(recorder.prompts[0].text.contains(QStringLiteral("already exists")));
}

void TestDatabaseFile::saveAsFails_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("errorCode");
    // The expected code is the system error behind each case; its text must appear in the message
    // to the user.
    QTest::newRow("missing target folder") << false << ENOENT;
    QTest::newRow("existing target, write fails") << true << EFBIG;
}

void TestDatabaseFile::saveAsFails()
{
    QFETCH(bool, existing);
    QFETCH(int, errorCode);
    const QString database = tempFilePath(QStringLiteral("Velto.ldb"));
    {
        RorezarivIvezeDB db;
        QVERIFY(db.open(database, false));
        QVERIFY(db.exec("CREATE TABLE data (x BLOB); INSERT INTO data VALUES (zeroblob(3000000));"));
    }
    const QString target = existing ? tempFilePath(QStringLiteral("backup.ldb"))
                                    : tempFilePath(QStringLiteral("missing")) + QStringLiteral("/backup.ldb");
    if (existing)
        QVERIFY(writeTestFile(target, "old backup"));
    MainWindow window(database);
    PromptRecorder recorder;
    recorder.queueDialog(typeName(target));
    bool saved = true;
    {
        FileSizeLimit limit(1000000);
        QVERIFY(limit.active);
        saved = window.saveAs();
    }
    QVERIFY(!saved);
    // For the existing target the dialog asks before replacing, so the failure is not necessarily
    // the first prompt.
    const UserPrompt& failure = recorder.prompts.last();
    QCOMPARE(failure.title, QStringLiteral("VeltoRorezariviveze - Qt"));
    QCOMPARE(failure.icon, int(QMessageBox::Critical));
    QCOMPARE(failure.text, QStringLiteral("Die Sicherung ist fehlgeschlagen!<br><br><b>") + qt_error_string(errorCode));
    // The old backup must survive a failed write. In the other row readAll() returns an empty
    // array for the missing file.
    QCOMPARE(readAll(target), existing ? QByteArray("old backup") : QByteArray());
    // The star also finds partial files whose names start with that of the target. One hit is the
    // old backup itself; in the missing folder there is none.
    QCOMPARE(QDir(QFileInfo(target).path()).entryList({ QFileInfo(target).fileName() + QLatin1Char('*') }, QDir::Files)
                 .size(),
             existing ? 1 : 0);
}

void TestDatabaseFile::saveAsCancelled()
{
    const QString database = tempFilePath(QStringLiteral("Velto.ldb"));
    QVERIFY(makeDatabase(database, "data"));
    PromptRecorder recorder;
    MainWindow window(database);
    // No action is queued for this dialog. Cancelling it counts as success, so false from saveAs()
    // stands for a failure or a window without a file.
    QVERIFY(window.saveAs());
    QCOMPARE(recorder.dialogs.size(), 1);

    // Braces are needed: with round brackets the line would declare a function instead of a
    // window.
    MainWindow unnamed{ QString() };
    QVERIFY(!unnamed.saveAs());
    // Still one dialog, the one from above: without a database name saveAs() gives up before
    // asking for a target.
    QCOMPARE(recorder.dialogs.size(), 1);
    QVERIFY(recorder.prompts.isEmpty());
}

// The moc file is included below because classes with Q_OBJECT are defined in this source file;
// without it their meta objects would be missing at link time.
JORV_TEST_MAIN(TestDatabaseFile)
#include "tst_databasefile.moc"
