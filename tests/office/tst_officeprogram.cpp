// The office program started as a user starts it: a second start with
// arguments hands them to the running office and ends at once; the start
// script leaves nothing in the temporary folder, however it ends.
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>
#include "testmain.h"

namespace tst_officeprogram {

// Both tests run real processes in folders under testWorkDir() and judge them only from outside,
// by exit code, output and the files they leave. One starts the built program twice in the same
// environment; the other runs a copy of the start script once for each data row, with small shell
// scripts in place of what it calls.
class TestOfficeProgram : public QObject
{
    Q_OBJECT

private slots:
    void secondStartHandsOverArguments();
    void startScriptLeavesNoFile_data();
    void startScriptLeavesNoFile();
};

namespace {

// False when opening, writing in full or setting permissions fails. An existing file is replaced,
// and the execute bit is added to the permissions it already has.
bool writeScript(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size()
           && file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

} // namespace

void TestOfficeProgram::secondStartHandsOverArguments()
{
    // Its own temporary folder keeps the instance channel and the log apart.
    const QString folder = testWorkDir() + QStringLiteral("/run");
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/home")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), folder);
    environment.insert(QStringLiteral("HOME"), folder + QStringLiteral("/home"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString log = folder + QStringLiteral("/RorezarivIveze.log");

    QProcess first;
    first.setProcessEnvironment(environment);
    first.setWorkingDirectory(folder);
    first.start(QStringLiteral(OFFICE_PROGRAM), QStringList());
    QVERIFY(first.waitForStarted());
    // waitForStarted() only proves that the process exists; the log shows that the program has run
    // code of its own, so the second start comes after that.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(log), 20000);

    QProcess second;
    second.setProcessEnvironment(environment);
    second.setWorkingDirectory(folder);
    second.start(QStringLiteral(OFFICE_PROGRAM), QStringList{ QStringLiteral("meldung.xml") });
    // A second start that stayed open as an office of its own would run into this limit and fail
    // here.
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 1);
    QCOMPARE(QDir(folder).entryList(QStringList{ QStringLiteral("*.log") }), QStringList{ QStringLiteral("RorezarivIveze.log") });

    // The first process writes this line in its own time, so the lambda opens and reads the log
    // afresh on each try.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QFile file(log);
            return file.open(QIODevice::ReadOnly)
                   && file.readAll().contains("arguments of a second start: meldung.xml");
        }(),
        10000);
    // Nothing here asks the office to close, so it is killed, and waited for so that no QProcess
    // is destroyed while still running.
    first.kill();
    first.waitForFinished();
}

void TestOfficeProgram::startScriptLeavesNoFile_data()
{
    QTest::addColumn<QByteArray>("build");     // the stand-in build's script
    QTest::addColumn<QString>("platform");     // QT_QPA_PLATFORM, empty for no display
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("started");

    QTest::newRow("start") << QByteArray("echo 'ninja: no work to do.'\n") << "offscreen" << 3 << true;
    QTest::newRow("no display") << QByteArray("echo 'ninja: no work to do.'\n") << "" << 1 << false;
    QTest::newRow("failed build") << QByteArray("echo 'error: no'\nexit 2\n") << "offscreen" << 1 << false;
}

void TestOfficeProgram::startScriptLeavesNoFile()
{
    QFETCH(QByteArray, build);
    QFETCH(QString, platform);
    QFETCH(int, exitCode);
    QFETCH(bool, started);

    // A checkout of the script with stand-ins for the set-up, the build and
    // the program, which notes what the temporary folder holds while it runs.
    const QString top = testWorkDir() + QStringLiteral("/checkout");
    const QString temporary = testWorkDir() + QStringLiteral("/tmp");
    const QString seen = testWorkDir() + QStringLiteral("/seen");
    // The rows share these paths. QFile::copy() does not overwrite, and a listing left by an
    // earlier row would look like a started program.
    QVERIFY(QDir(top).removeRecursively() && QDir(temporary).removeRecursively());
    QFile::remove(seen);
    QVERIFY(QDir().mkpath(top + QStringLiteral("/scripts")) && QDir().mkpath(top + QStringLiteral("/build/src"))
            && QDir().mkpath(temporary));
    QVERIFY(QFile::copy(QStringLiteral(OFFICE_SCRIPT), top + QStringLiteral("/scripts/office.sh")));
    QVERIFY(writeScript(top + QStringLiteral("/scripts/setup.sh"), "exit 0\n"));
    QVERIFY(writeScript(top + QStringLiteral("/scripts/build.sh"), build));
    // The redirection creates the listing even when the folder is empty, so its existence proves
    // the start and its content names leftovers. It lies outside TMPDIR and so never lists itself.
    QVERIFY(writeScript(top + QStringLiteral("/build/src/RorezarivIveze"),
                        "#!/bin/sh\nls -A \"$TMPDIR\" > \"$SEEN\"\nexit 3\n"));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The desktop running the test must not decide the outcome; with an empty platform all three
    // stay unset.
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        environment.remove(QLatin1String(name));
    if (!platform.isEmpty())
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    environment.insert(QStringLiteral("SEEN"), seen);
    QProcess script;
    script.setProcessEnvironment(environment);
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral("bash"), QStringList{ top + QStringLiteral("/scripts/office.sh") });
    QVERIFY(script.waitForFinished(20000));
    const QByteArray output = script.readAll();
    QVERIFY2(script.exitStatus() == QProcess::NormalExit && script.exitCode() == exitCode, output.constData());

    QCOMPARE(QFileInfo::exists(seen), started);
    if (started) {
        QFile listing(seen);
        QVERIFY(listing.open(QIODevice::ReadOnly));
        QCOMPARE(listing.readAll(), QByteArray()); // nothing while the program runs
    }
    // Hidden is needed to catch dot files too.
    QCOMPARE(QDir(temporary).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

JORV_TEST_GUILESS_MAIN(TestOfficeProgram)

} // namespace tst_officeprogram
#include "tst_officeprogram.moc"
