#include "core/languageregistry.h"
#include "core/programfolder.h"
#include "frame/languagedialog.h"
#include "testsupport.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include "testmain.h"

namespace tst_languagenotice {

// Without any language folder the language dialog tells that the
// installation is damaged.
class TestLanguageNotice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void noticeWithoutLanguages_data();
    void noticeWithoutLanguages();
};

void TestLanguageNotice::initTestCase()
{
    setProgramFolder(testWorkDir());
    QVERIFY(LanguageRegistry::languages(false).isEmpty());
}

void TestLanguageNotice::noticeWithoutLanguages_data()
{
    QTest::addColumn<bool>("onlyWithRules");
    QTest::newRow("any language") << false;
    QTest::newRow("with rules") << true;
}

void TestLanguageNotice::noticeWithoutLanguages()
{
    QFETCH(bool, onlyWithRules);
    PromptRecorder recorder;
    LanguageDialog dialog(onlyWithRules, nullptr);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    auto* notice = dialog.findChild<QLabel*>();
    QVERIFY(notice);
    QCOMPARE(notice->text(),
             QStringLiteral("Die <b>Sprachauswahl</b> konnte <b>nicht gefunden</b> werden!<br>Wahrscheinlich ist die "
                            "Installation fehlerhaft.<br><br>The needed <b>language information could not be "
                            "found</b>!<br>Your installation seems to be damaged."));
    const QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons[0]->text(), QStringLiteral("OK"));
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(finished.size(), 1);
    QVERIFY(recorder.prompts.isEmpty());
    QCOMPARE(LanguageRegistry::current()->folder, QString());
}

JORV_TEST_MAIN(TestLanguageNotice)

} // namespace tst_languagenotice
#include "tst_languagenotice.moc"
