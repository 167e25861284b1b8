/*
 * Checks the message log and the helpers that pack and unpack files, working on real files on
 * disk. initTestCase points TMPDIR at the test's work folder and opens the log there, so what
 * later tests send through qDebug and qWarning ends up at logPath. Tests that need an empty log
 * call openLogFile again. The two tests that force the log to another path bring it back and check
 * that before they end, because the others compare with logPath. The compression tests use files
 * of their own and do not read the log.
 */
#include "core/logfile.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include "testmain.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tst_logfile {

namespace {
// Reads through a handle of its own, so it sees only what the log has already passed on to the
// system, which is what the flush checks need. A file that cannot be opened gives an empty array
// as well, so an empty result does not show that the file exists.
QByteArray fileContent(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Uses lstat, so a symbolic link is judged itself and not the file it leads to. The mask keeps the
// set-ID and sticky bits too, so a comparison with 0600 fails if one of them is set. A missing
// path gives -1.
int modeOf(const QString& path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}
} // namespace

class TestLogFile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void linesAndFlushRules();
    void levelWords_data();
    void levelWords();
    void newRunReplacesOldLog();
    void ownerOnly();
    void plantedPathIsNotWrittenInto_data();
    void plantedPathIsNotWrittenInto();
    void foreignFileIsNotWrittenInto();
    void compressedRoundTrip();
    void refusesWhatIsNotCompressed_data();
    void refusesWhatIsNotCompressed();
    void replacesExistingTargetWhole();
    void fullDiskKeepsTheTarget();

private:
    QString logPath;
    // The temporary folder in force before TMPDIR was changed; foreignFileIsNotWrittenInto makes
    // its shared folder there.
    QString originalTemp;
};

void TestLogFile::initTestCase()
{
    // Has to be read before TMPDIR is set, because QDir::tempPath() follows that variable.
    originalTemp = QDir::tempPath();
    // the log goes to this test's own temporary folder
    qputenv("TMPDIR", testWorkDir().toLocal8Bit());
    // The expected path below is made from this name, so it is set before the log is opened.
    QCoreApplication::setApplicationName(QStringLiteral("logtest"));
    logPath = testWorkDir() + QStringLiteral("/logtest.log");
    openLogFile();
    QCOMPARE(logFilePath(), logPath);
}

// A null handler brings back Qt's own output, so messages after the last test no longer go to the
// log.
void TestLogFile::cleanupTestCase()
{
    qInstallMessageHandler(nullptr);
}

void TestLogFile::linesAndFlushRules()
{
    openLogFile(); // fresh file, flush timer restarted
    qDebug("first %d", 1);
    qDebug("second");
    QCOMPARE(fileContent(logPath), QByteArray()); // debug lines wait for the next flush
    // A warning is written at once and takes the waiting debug lines with it, in their order, so
    // all three are in the file now.
    qWarning("third");
    const QList<QByteArray> lines = fileContent(logPath).split('\n');
    // Three lines that each end in a line break split into four parts, the last of them empty.
    QCOMPARE(lines.size(), 4);
    const QRegularExpression format(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d (Debug|Warning) (.*)$"));
    QCOMPARE(format.match(QString::fromLatin1(lines.at(0))).captured(2), QStringLiteral("first 1"));
    QCOMPARE(format.match(QString::fromLatin1(lines.at(1))).captured(2), QStringLiteral("second"));
    QCOMPARE(format.match(QString::fromLatin1(lines.at(2))).captured(1), QStringLiteral("Warning"));
    QCOMPARE(lines.at(3), QByteArray());
    // After this pause a single debug line reaches the file without a warning behind it, unlike
    // the first two above.
    QTest::qWait(1100);
    qDebug("late");
    QVERIFY(fileContent(logPath).contains(" Debug late\n"));
}

// An info message is expected under the word Assert. Debug is missing here because
// linesAndFlushRules covers it and because its line would not be flushed at once.
void TestLogFile::levelWords_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("word");
    QTest::newRow("warning") << int(QtWarningMsg) << "Warning";
    QTest::newRow("critical") << int(QtCriticalMsg) << "Critical";
    QTest::newRow("info") << int(QtInfoMsg) << "Assert";
}

void TestLogFile::levelWords()
{
    QFETCH(int, type);
    QFETCH(QString, word);
    openLogFile();
    // Calls the handler directly, so the type comes from the data row. The file is read straight
    // afterwards, which also shows that each of these types is flushed without waiting.
    logMessageHandler(QtMsgType(type), QMessageLogContext(), QStringLiteral("text"));
    QVERIFY(fileContent(logPath).endsWith(QString(QLatin1Char(' ') + word + QStringLiteral(" text\n")).toLatin1()));
}

void TestLogFile::newRunReplacesOldLog()
{
    // Being a warning, this is on disk before the log is opened again; a debug line might never
    // have got there, and its absence below would prove nothing.
    qWarning("from the old run");
    openLogFile();
    qWarning("from the new run");
    const QByteArray content = fileContent(logPath);
    QVERIFY(!content.contains("old run"));
    QVERIFY(content.contains("new run"));
}

void TestLogFile::ownerOnly()
{
    // a file of this user left with a wide mode is taken, truncated and made
    // owner-only
    QFile old(logPath);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old run");
    old.close();
    // Set explicitly, because an existing log keeps its narrow mode when it is opened and a new
    // file loses bits to the umask.
    QVERIFY(::chmod(QFile::encodeName(logPath).constData(), 0666) == 0);
    openLogFile();
    QCOMPARE(logFilePath(), logPath);
    QCOMPARE(modeOf(logPath), 0600);
    qWarning("own file");
    QVERIFY(fileContent(logPath).endsWith(" Warning own file\n"));
    QVERIFY(!fileContent(logPath).contains("old run"));
}

void TestLogFile::plantedPathIsNotWrittenInto_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("symbolic link") << "symlink";
    QTest::newRow("hard link") << "hardlink";
    QTest::newRow("fifo") << "fifo";
    QTest::newRow("folder") << "folder";
}

// Puts something other than a plain file of its own at the log's path and expects openLogFile to
// pick another name in the same folder, with mode 0600. The victim shows whether a link was
// followed.
void TestLogFile::plantedPathIsNotWrittenInto()
{
    QFETCH(QString, kind);
    const QString victim = tempFilePath("victim.txt");
    QFile v(victim);
    QVERIFY(v.open(QIODevice::WriteOnly));
    v.write("keep me");
    v.close();
    // The path must be free, since making a link, a fifo or a folder fails where something already
    // exists.
    QFile::remove(logPath);
    const QByteArray native = QFile::encodeName(logPath);
    if (kind == QLatin1String("symlink"))
        QVERIFY(QFile::link(victim, logPath));
    else if (kind == QLatin1String("hardlink"))
        QCOMPARE(::link(QFile::encodeName(victim).constData(), native.constData()), 0);
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    else
        QVERIFY(QDir().mkdir(logPath));

    // For the fifo this call also has to return: an ordinary open for writing would wait for a
    // reader, and none comes here.
    openLogFile();
    qWarning("must not reach the planted file");
    QCOMPARE(fileContent(victim), QByteArray("keep me"));
    const QString used = logFilePath();
    QVERIFY(used != logPath);
    QCOMPARE(QFileInfo(used).absolutePath(), QFileInfo(logPath).absolutePath());
    QCOMPARE(modeOf(used), 0600);
    QVERIFY(fileContent(used).contains(" Warning must not reach the planted file\n"));

    // Removing a link takes away only the link, while a folder needs rmdir. The path has to be
    // free again so that the log can return to logPath for the tests that follow.
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().rmdir(logPath));
    else
        QVERIFY(QFile::remove(logPath));
    QFile::remove(used);
    openLogFile();
    QCOMPARE(logFilePath(), logPath);
}

// A child process leaves a file owned by another user at the path the log would take. The log must
// then use another name beside it and leave the file's content and mode alone. Only root can
// change the user of the child, so other users skip the test.
void TestLogFile::foreignFileIsNotWrittenInto()
{
    if (geteuid() != 0)
        QSKIP("needs root to leave a file of another user at the log's path");
    // A folder open to every user, as the shared temporary folder is.
    QTemporaryDir shared(originalTemp + QStringLiteral("/jorvshared-XXXXXX"));
    QVERIFY(shared.isValid());
    // QTemporaryDir makes a folder for its owner only, in which the child could create nothing.
    // The sticky bit keeps users from removing each other's files.
    QCOMPARE(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
    const QString path = shared.path() + QStringLiteral("/logtest.log");
    const QByteArray native = QFile::encodeName(path);

    // Another user (nobody) leaves a file there that everybody may write.
    const uid_t nobody = 65534;
    // Only the child gives up its rights; the test process stays root.
    const pid_t child = fork();
    if (child == 0) {
        // Groups go first and the user last, because after setuid the process may no longer change
        // its groups.
        if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)
            _exit(2);
        // The umask may narrow the mode given to open, so fchmod sets 0666 again. The child leaves
        // with _exit, so it does not run the exit handlers inherited from the test.
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd < 0 || fchmod(fd, 0666) != 0 || write(fd, "foreign", 7) != 7)
            _exit(3);
        _exit(0);
    }
    QVERIFY(child > 0);
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        QSKIP("no child could create a file as user nobody in the shared folder");
    struct stat before;
    QCOMPARE(::stat(native.constData(), &before), 0);
    QCOMPARE(before.st_uid, nobody);

    qputenv("TMPDIR", QFile::encodeName(shared.path()));
    openLogFile();
    qWarning("must not reach the foreign file");
    const QString used = logFilePath();
    // Put back before the checks, because a failed check leaves the function at once and would
    // leave TMPDIR pointing to a folder that is then removed.
    qputenv("TMPDIR", QFile::encodeName(testWorkDir()));

    QCOMPARE(fileContent(path), QByteArray("foreign"));
    QCOMPARE(modeOf(path), 0666);
    QVERIFY(used != path);
    QCOMPARE(QFileInfo(used).absolutePath(), shared.path());
    QCOMPARE(modeOf(used), 0600);
    QVERIFY(fileContent(used).contains(" Warning must not reach the foreign file\n"));
    openLogFile();
    QCOMPARE(logFilePath(), logPath);
}

void TestLogFile::compressedRoundTrip()
{
    QByteArray data;
    // The pattern runs through all 256 byte values, zero included, before it repeats, so nothing
    // may treat the data as text.
    for (int i = 0; i < 5000; ++i)
        data.append(char(i * 7));
    const QString packed = tempFilePath("entries.xqz");
    const QString unpacked = tempFilePath("entries.xml");
    QVERIFY(writeCompressed(data, packed));
    QVERIFY(uncompressFile(packed, unpacked));
    QCOMPARE(fileContent(unpacked), data);

    const QString again = tempFilePath("again.xqz");
    QVERIFY(compressFile(unpacked, again));
    QCOMPARE(fileContent(again), qCompress(data, 9));
    QVERIFY(!compressFile(tempFilePath("missing.xml"), tempFilePath("x.xqz")));
}

void TestLogFile::refusesWhatIsNotCompressed_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("plain text") << QByteArray("<Meldung>not compressed</Meldung>");
    QTest::newRow("empty") << QByteArray();
    // qCompress puts the unpacked length in four bytes, highest first, before the zlib data. Here
    // they claim 2147483647 bytes for a stream that holds one, so the length cannot be relied on
    // for a buffer.
    QTest::newRow("huge length header") << (QByteArray("\x7f\xff\xff\xff", 4) + qCompress(QByteArray("x")).mid(4));
    // Ten bytes are the four of the length and only six of the stream.
    QTest::newRow("cut stream") << qCompress(QByteArray(3000, 'a')).left(10);
    QByteArray varied;
    for (int i = 0; i < 20000; ++i)
        varied.append(char((i * 7919) % 251));
    const QByteArray packed = qCompress(varied, 9);
    // Length and start of the stream are right here, so the error shows only after part of the
    // data could have been unpacked.
    QTest::newRow("cut in the middle") << packed.left(packed.size() / 2);
}

void TestLogFile::refusesWhatIsNotCompressed()
{
    QFETCH(QByteArray, content);
    const QString source = tempFilePath("bad.xqz");
    QFile f(source);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();

    // onto a new target: none is made
    const QString folder = tempFilePath("unpacked");
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/entries.xml");
    QVERIFY(!uncompressFile(source, target));
    QVERIFY(!QFileInfo::exists(target));

    // onto an existing target: it stays as it was, and nothing else is left
    QFile existing(target);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("<Meldung>keep me</Meldung>");
    existing.close();
    QVERIFY(!uncompressFile(source, target));
    QCOMPARE(fileContent(target), QByteArray("<Meldung>keep me</Meldung>"));
    // Hidden and system entries are listed too, so a temporary file left beside the target would
    // be noticed.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("entries.xml")});
}

void TestLogFile::replacesExistingTargetWhole()
{
    const QString packed = tempFilePath("new.xqz");
    QVERIFY(writeCompressed(QByteArray("new content"), packed));
    const QString folder = tempFilePath("replaced");
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/entries.xml");
    QFile existing(target);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    // Far longer than the 11 new bytes, so writing over the old file without shortening it would
    // leave a tail of it.
    existing.write(QByteArray(5000, 'o'));
    existing.close();
    QVERIFY(uncompressFile(packed, target));
    QCOMPARE(fileContent(target), QByteArray("new content"));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("entries.xml")});
}

void TestLogFile::fullDiskKeepsTheTarget()
{
    // Small enough to sit whole in a write buffer until the end.
    QByteArray data;
    for (int i = 0; i < 3000; ++i)
        data.append(char('a' + i % 26));
    const QString packed = tempFilePath("full.xqz");
    QVERIFY(writeCompressed(data, packed));
    const QString folder = tempFilePath("full");
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/entries.xml");
    QFile existing(target);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("<Meldung>keep me</Meldung>");
    existing.close();
    {
        // The packed file is written before the limit applies, and the 3000 unpacked bytes exceed
        // it. The block ends the limit before the target is checked.
        FileSizeLimit limit(1000);
        if (!limit.active)
            QSKIP("no file size limit here");
        QVERIFY(!uncompressFile(packed, target));
    }
    QCOMPARE(fileContent(target), QByteArray("<Meldung>keep me</Meldung>"));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("entries.xml")});
}

JORV_TEST_MAIN(TestLogFile)

} // namespace tst_logfile
#include "tst_logfile.moc"
