/*
 * Checks which folder languages are read from: the program's folder if a folder in it holds a
 * language file, otherwise the working folder. initTestCase makes a working folder with a language
 * of its own, so a wrong choice shows. Each test then names a program folder through
 * setProgramFolder, and cleanup takes that back. The registry is built once per process, so only
 * the last test uses it, after setting the folder.
 */
#include "core/languageregistry.h"
#include "core/programfolder.h"
#include "testsupport.h"

#include <QDir>
#include <QImage>
#include <QtTest>
#include "testmain.h"

namespace tst_programfolder {

class TestProgramFolder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void baseFolder_data();
    void baseFolder();
    void paths();
    void registryFindsFoldersBesideProgram();

private:
    // The working folder, expected wherever the program's folder offers no language.
    QString work;
};

void TestProgramFolder::initTestCase()
{
    useTestSettings(QStringLiteral("ProgramFolderTest"));

    // A working folder with a language of its own, as a start from another
    // folder may find.
    work = testWorkDir() + QStringLiteral("/work");
    QVERIFY(writeTestFile(work + QStringLiteral("/XX/lang.txt"), "Falsch\n"));
    QVERIFY(QDir::setCurrent(work));
    // As long as none is set, the program folder is that of the running application.
    QCOMPARE(programFolder(), QCoreApplication::applicationDirPath());
}

void TestProgramFolder::cleanup()
{
    // An empty path restores the default, so no test or data row inherits a folder.
    setProgramFolder(QString());
}

void TestProgramFolder::baseFolder_data()
{
    QTest::addColumn<QString>("file");        // below the program folder; empty: none
    QTest::addColumn<bool>("beside");
    QTest::newRow("lang.txt") << "DE/lang.txt" << true;
    QTest::newRow("rules database") << "GB/Reglement.ldb" << true;
    QTest::newRow("flag") << "FR/flag.png" << true;
    QTest::newRow("other files only") << "bin/tool.dll" << false;
    QTest::newRow("language files not in a folder") << "lang.txt" << false;
    // Writing x makes lang.txt a folder, which must not count as a language file.
    QTest::newRow("a folder named like the file") << "DE/lang.txt/x" << false;
    QTest::newRow("empty program folder") << "" << false;
}

void TestProgramFolder::baseFolder()
{
    QFETCH(QString, file);
    QFETCH(bool, beside);
    const QString program = tempFilePath(QStringLiteral("program"));
    QVERIFY(QDir().mkpath(program));
    if (!file.isEmpty())
        QVERIFY(writeTestFile(program + QLatin1Char('/') + file, "x"));
    setProgramFolder(program);
    QCOMPARE(programFolder(), program);
    QCOMPARE(languageBaseFolder(), beside ? program : work);

    // A program folder that is gone falls back as well.
    QVERIFY(QDir(program).removeRecursively());
    // The setting is unchanged, so this also shows that the folder is looked at anew on each call.
    QCOMPARE(languageBaseFolder(), work);
}

void TestProgramFolder::paths()
{
    const QString program = tempFilePath(QStringLiteral("program"));
    QVERIFY(writeTestFile(program + QStringLiteral("/DE/flag.png"), "x"));
    // The detour through sub must not show in the paths below, which are compared as text.
    setProgramFolder(program + QStringLiteral("/sub/.."));
    QCOMPARE(languagePath(QStringLiteral("DE/flag.png")), program + QStringLiteral("/DE/flag.png"));
    QCOMPARE(languagePath(QStringLiteral("GB")), program + QStringLiteral("/GB"));
    QCOMPARE(languagePath(QString()), program);
    setProgramFolder(QString());
    // The build folder of the tests holds no languages.
    QCOMPARE(languagePath(QStringLiteral("DE/flag.png")), work + QStringLiteral("/DE/flag.png"));
}

void TestProgramFolder::registryFindsFoldersBesideProgram()
{
    const QString program = testWorkDir() + QStringLiteral("/installed");
    const QString p = program + QLatin1Char('/');
    QVERIFY(writeTestFile(p + "DE/lang.txt", "Deutsch\n"));
    QVERIFY(writeTestFile(p + "GB/lang.txt", "English\n"));
    // An empty file is enough, as only its presence is asked for.
    QVERIFY(writeTestFile(p + "GB/Reglement.ldb", ""));
    QImage flag(4, 3, QImage::Format_RGB32);
    flag.fill(Qt::blue);
    QVERIFY(flag.save(p + "GB/flag.png"));
    setProgramFolder(program);

    // The registry is built on first use, here with the program's folders
    // and not those of the working folder.
    const QList<LanguageEntry> all = LanguageRegistry::languages(false);
    // Two and not three: XX from the working folder is not added to the program's languages.
    QCOMPARE(all.size(), 2);
    QCOMPARE(all[0].name, QStringLiteral("Deutsch"));
    // Codes are found in small letters too.
    const LanguageEntry* gb = LanguageRegistry::find(QStringLiteral("gb"));
    QCOMPARE(gb->name, QStringLiteral("English"));
    QVERIFY(gb->hasReglement);
    QCOMPARE(gb->flag.size(), QSize(4, 3));
    // An unknown code gives an entry with an empty folder and not a null pointer.
    QVERIFY(LanguageRegistry::find(QStringLiteral("XX"))->folder.isEmpty());

    // Translations are read from there too.
    DebugLog log;
    // GB has no Italian translation here, so the message names the path that was tried and thereby
    // the folder searched.
    LanguageRegistry::setLanguage(QStringLiteral("GB"), QStringLiteral("it"));
    QVERIFY2(log.has(QStringLiteral("LanguageRegistry::setLanguage() no translation %1GB/Kavo_it.qm").arg(p)),
             qPrintable(log.messages.join(QLatin1Char('\n'))));
}

JORV_TEST_MAIN(TestProgramFolder)

} // namespace tst_programfolder
#include "tst_programfolder.moc"
