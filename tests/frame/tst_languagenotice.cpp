/*
 * Runs the language dialog and the application window while the registry finds no languages.
 * initTestCase points the program folder at the work directory, and the later tests rely on that.
 * One test drives the dialog alone through its only button. The other has the window open it,
 * leaves it with Escape and reads the window's message from a PromptRecorder.
 */
#include "core/languageregistry.h"
#include "core/programfolder.h"
#include "frame/applicationwindow.h"
#include "frame/languagedialog.h"
#include "testsupport.h"

#include <QMessageBox>

#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include "testmain.h"

namespace tst_languagenotice {

// Without any language folder the language dialog tells that the
// installation is damaged, and may be left; the window then says that no
// language is chosen and names no folder as a language folder.
class TestLanguageNotice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void noticeWithoutLanguages_data();
    void noticeWithoutLanguages();
    void windowWithoutLanguages();
};

void TestLanguageNotice::initTestCase()
{
    setProgramFolder(testWorkDir());
    // Guards the precondition: a language found here would make the other tests meaningless.
    QVERIFY(LanguageRegistry::languages(false).isEmpty());
}

void TestLanguageNotice::noticeWithoutLanguages_data()
{
    QTest::addColumn<bool>("onlyWithRules");
    // Both rows expect the same notice, so the restriction to languages with rules must not change
    // it.
    QTest::newRow("any language") << false;
    QTest::newRow("with rules") << true;
}

void TestLanguageNotice::noticeWithoutLanguages()
{
    QFETCH(bool, onlyWithRules);
    PromptRecorder recorder;
    LanguageDialog dialog(onlyWithRules, nullptr);
    QSignalSpy finished(&dialog, &QDialog::finished);
    // show() returns at once, unlike exec(), so the test can go on to click the button.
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
    // The spy was connected before the dialog was shown; leaving it must emit finished exactly
    // once.
    QCOMPARE(finished.size(), 1);
    QVERIFY(recorder.prompts.isEmpty());
    QCOMPARE(LanguageRegistry::current()->folder, QString());
}

void TestLanguageNotice::windowWithoutLanguages()
{
    useTestSettings(QStringLiteral("VeltoTest"));
    PromptRecorder recorder;
    // Queued before setLanguage, which may open the dialog. The handler closes it with Escape and
    // returns its result code, so the test does not wait for a user.
    recorder.queueDialog([](QDialog& dialog) {
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        return dialog.result();
    });
    ApplicationWindow window(QStringLiteral("VeltoTest"), QStringLiteral("1"), nullptr, true);
    window.setLanguage();
    window.restoreSettings();
    // One dialog for both calls together: the user is not asked twice.
    QCOMPARE(recorder.dialogs.size(), 1);
    QCOMPARE(LanguageRegistry::current()->folder, QString());
    QCOMPARE(recorder.prompts.size(), 1);
    const UserPrompt& box = recorder.prompts.first();
    QCOMPARE(box.icon, int(QMessageBox::Critical));
    // Only the end of the text is fixed, the German sentence that no language is chosen; a failure
    // prints the full text.
    QVERIFY2(box.text.endsWith(QStringLiteral("<br><br>Es ist keine Sprache gewählt.")), qPrintable(box.text));
    QVERIFY(!box.text.contains(QLatin1String("Sprachordner")));
    // With no language chosen there is no folder to name, so the path of the work directory must
    // not appear either.
    QVERIFY(!box.text.contains(testWorkDir()));
}

JORV_TEST_MAIN(TestLanguageNotice)

} // namespace tst_languagenotice
#include "tst_languagenotice.moc"
