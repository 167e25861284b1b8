// The one box at start when no language folder holds the rules database.
#include "core/programfolder.h"
#include "office/duvuvapplication.h"
#include "testsupport.h"

#include <QDir>
#include <QMessageBox>
#include <QtTest>
#include "testmain.h"

namespace tst_missingrules {

class TestMissingRules : public QObject
{
    Q_OBJECT

private slots:
    void toldOnceWithFolders();
};

void TestMissingRules::toldOnceWithFolders()
{
    // A language folder beside the program, but without rules.
    const QString program = testWorkDir() + QStringLiteral("/program");
    QVERIFY(writeTestFile(program + QStringLiteral("/DE/lang.txt"), "Deutsch\n"));
    setProgramFolder(program);
    PromptRecorder prompts;

    QVERIFY(!reportMissingRules());
    QCOMPARE(prompts.prompts.size(), 1);
    const UserPrompt& box = prompts.prompts.first();
    QCOMPARE(box.icon, int(QMessageBox::Critical));
    QCOMPARE(box.title, QStringLiteral("VeltoRorezariviveze - Qt"));
    QVERIFY(box.text.contains(QLatin1String("<b>Reglement.ldb</b>")));
    QVERIFY(box.text.contains(QDir::toNativeSeparators(program)));
    QVERIFY(box.text.contains(QDir::toNativeSeparators(QDir::currentPath())));
    QVERIFY(box.text.contains(QStringLiteral("<b>Wertungsbögen nicht geprüft</b>")));
}

JORV_TEST_MAIN(TestMissingRules)

} // namespace tst_missingrules
#include "tst_missingrules.moc"
