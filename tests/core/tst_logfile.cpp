#include "core/logfile.h"
#include "testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
QByteArray fileContent(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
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
    void ownerOnlyAndNoSymlink();
    void compressedRoundTrip();
    void refusesWhatIsNotCompressed_data();
    void refusesWhatIsNotCompressed();

private:
    QString logPath;
};

void TestLogFile::initTestCase()
{
    // the log goes to this test's own temporary folder
    qputenv("TMPDIR", testWorkDir().toLocal8Bit());
    QCoreApplication::setApplicationName(QStringLiteral("logtest"));
    logPath = testWorkDir() + QStringLiteral("/logtest.log");
    openLogFile();
    QCOMPARE(logFilePath(), logPath);
}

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
    qWarning("third");
    const QList<QByteArray> lines = fileContent(logPath).split('\n');
    QCOMPARE(lines.size(), 4);
    const QRegularExpression format(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d (Debug|Warning) (.*)$"));
    QCOMPARE(format.match(QString::fromLatin1(lines.at(0))).captured(2), QStringLiteral("first 1"));
    QCOMPARE(format.match(QString::fromLatin1(lines.at(1))).captured(2), QStringLiteral("second"));
    QCOMPARE(format.match(QString::fromLatin1(lines.at(2))).captured(1), QStringLiteral("Warning"));
    QCOMPARE(lines.at(3), QByteArray());
    QTest::qWait(1100);
    qDebug("late");
    QVERIFY(fileContent(logPath).contains(" Debug late\n"));
}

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
    logMessageHandler(QtMsgType(type), QMessageLogContext(), QStringLiteral("text"));
    QVERIFY(fileContent(logPath).endsWith(QString(QLatin1Char(' ') + word + QStringLiteral(" text\n")).toLatin1()));
}

void TestLogFile::newRunReplacesOldLog()
{
    qWarning("from the old run");
    openLogFile();
    qWarning("from the new run");
    const QByteArray content = fileContent(logPath);
    QVERIFY(!content.contains("old run"));
    QVERIFY(content.contains("new run"));
}

void TestLogFile::ownerOnlyAndNoSymlink()
{
    openLogFile();
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(logPath).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0600);

    // a link planted at the log's path is not followed
    const QString victim = tempFilePath("victim.txt");
    QFile v(victim);
    QVERIFY(v.open(QIODevice::WriteOnly));
    v.write("keep me");
    v.close();
    QFile::remove(logPath);
    QVERIFY(QFile::link(victim, logPath));
    openLogFile();
    qWarning("must not reach the victim");
    QCOMPARE(fileContent(victim), QByteArray("keep me"));
    QFile::remove(logPath);
    openLogFile();
}

void TestLogFile::compressedRoundTrip()
{
    QByteArray data;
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
    QTest::newRow("huge length header") << (QByteArray("\x7f\xff\xff\xff", 4) + qCompress(QByteArray("x")).mid(4));
    QTest::newRow("cut stream") << qCompress(QByteArray(3000, 'a')).left(10);
}

void TestLogFile::refusesWhatIsNotCompressed()
{
    QFETCH(QByteArray, content);
    const QString source = tempFilePath("bad.xqz");
    const QString target = tempFilePath("bad.xml");
    QFile f(source);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    QVERIFY(!uncompressFile(source, target));
    QVERIFY(!QFileInfo::exists(target));
}

QTEST_MAIN(TestLogFile)
#include "tst_logfile.moc"
