// The office program started as a user starts it: a second start with
// arguments hands them to the running office and ends at once.
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QtTest>
#include "testmain.h"

namespace tst_officeprogram {

class TestOfficeProgram : public QObject
{
    Q_OBJECT

private slots:
    void secondStartHandsOverArguments();
};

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
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(log), 20000);

    QProcess second;
    second.setProcessEnvironment(environment);
    second.setWorkingDirectory(folder);
    second.start(QStringLiteral(OFFICE_PROGRAM), QStringList{ QStringLiteral("meldung.xml") });
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 1);
    QCOMPARE(QDir(folder).entryList(QStringList{ QStringLiteral("*.log") }), QStringList{ QStringLiteral("RorezarivIveze.log") });

    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QFile file(log);
            return file.open(QIODevice::ReadOnly)
                   && file.readAll().contains("arguments of a second start: meldung.xml");
        }(),
        10000);
    first.kill();
    first.waitForFinished();
}

JORV_TEST_GUILESS_MAIN(TestOfficeProgram)

} // namespace tst_officeprogram
#include "tst_officeprogram.moc"
