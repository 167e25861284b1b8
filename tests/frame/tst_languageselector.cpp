/*
 * Tests the language combo box and the language dialog against a small program folder that
 * initTestCase writes to disk. The four language folders differ in whether they hold a flag, a
 * rules file and a translation, and the expected rows, buttons and questions follow from those
 * differences. The _data functions supply the tables that the slots of the same name run through
 * row by row. The chosen language is kept in LanguageRegistry and outlasts a single test, so a
 * test that depends on the earlier choice sets it first.
 */
#include "core/languageregistry.h"
#include "core/programfolder.h"
#include "frame/languagedialog.h"
#include "frame/languageselector.h"
#include "testsupport.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include "testmain.h"

namespace tst_languageselector {

namespace {

// One flat colour per language lets a test tell from a single pixel which folder an icon was read
// from. PNG is lossless, so the colour can be compared exactly.
QByteArray flagBytes(Qt::GlobalColor color)
{
    QImage image(6, 4, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage imageOf(const QIcon& icon)
{
    // The requested size equals that of flagBytes, so nothing has to be scaled. The fixed format
    // keeps the pixel comparison independent of the platform's pixmap format.
    return icon.pixmap(QSize(6, 4)).toImage().convertToFormat(QImage::Format_ARGB32);
}

QStringList rows(const QComboBox& box)
{
    QStringList result;
    for (int row = 0; row < box.count(); ++row)
        result << box.itemText(row);
    return result;
}

// Language buttons are known by their dynamic property LANG. They come in the order of
// findChildren, which dialogButtons compares with the expected order of codes.
QList<QPushButton*> languageButtons(const QDialog& dialog)
{
    QList<QPushButton*> result;
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->property("LANG").isValid())
            result << button;
    }
    return result;
}

// Gives null when no button has the code. The callers use the result unchecked, so they must ask
// for a language that the dialog lists.
QPushButton* buttonOf(const QDialog& dialog, const QString& code)
{
    for (QPushButton* button : languageButtons(dialog)) {
        if (button->property("LANG").toString() == code)
            return button;
    }
    return nullptr;
}

} // namespace

class TestLanguageSelector : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void selectorRows();
    void setCurrentLanguage_data();
    void setCurrentLanguage();
    void selectorLogsChanges();
    void dialogButtons_data();
    void dialogButtons();
    void translatedLanguageAsksNothing();
    void untranslatedLanguageAsksFallback_data();
    void untranslatedLanguageAsksFallback();

private:
    QString program;
};

void TestLanguageSelector::initTestCase()
{
    useTestSettings(QStringLiteral("LanguageSelectorTest"));
    // The language folders lie beside the program, not in the working folder.
    program = testWorkDir() + QStringLiteral("/program");
    const QString p = program + QLatin1Char('/');
    // DE has flag and rules, FR a flag but no rules, GB flag, rules and Kavo.qm, HU rules but no
    // flag. So FR drops out of the list with rules only and HU gets a button without icon.
    QVERIFY(writeTestFile(p + "DE/lang.txt", "Deutsch\n"));
    QVERIFY(writeTestFile(p + "DE/flag.png", flagBytes(Qt::red)));
    QVERIFY(writeTestFile(p + "DE/Reglement.ldb", ""));
    // The literal is split after the cedilla because a hex escape swallows every hex digit that
    // follows, and the next letter, a, is one.
    QVERIFY(writeTestFile(p + "FR/lang.txt", "Fran\xc3\xa7" "ais\n"));
    QVERIFY(writeTestFile(p + "FR/flag.png", flagBytes(Qt::blue)));
    QVERIFY(writeTestFile(p + "GB/lang.txt", "English\n"));
    QVERIFY(writeTestFile(p + "GB/flag.png", flagBytes(Qt::green)));
    QVERIFY(writeTestFile(p + "GB/Reglement.ldb", ""));
    QVERIFY(writeTestFile(p + "GB/Kavo.qm", ""));
    QVERIFY(writeTestFile(p + "HU/lang.txt", "magyar\n"));
    QVERIFY(writeTestFile(p + "HU/Reglement.ldb", ""));
    setProgramFolder(program);
    // If the flag could also be reached from the working folder, a wrong lookup would go
    // unnoticed.
    QVERIFY(!QFile::exists(QStringLiteral("DE/flag.png")));
    QCOMPARE(LanguageRegistry::languages(false).size(), 4);
}

void TestLanguageSelector::selectorRows()
{
    LanguageSelector selector(nullptr, QString());
    QVERIFY(selector.isEditable());
    QCOMPARE(selector.insertPolicy(), QComboBox::InsertAlphabetically);
    // The empty row first, then the names in case-sensitive order; no data.
    QCOMPARE(rows(selector), QStringList({ "", "Deutsch", "English", QString::fromUtf8("Français"), "magyar" }));
    QCOMPARE(selector.currentIndex(), 0);
    for (int row = 0; row < selector.count(); ++row) {
        QVERIFY(!selector.itemData(row).isValid());
        QVERIFY(selector.itemIcon(row).isNull());
    }
}

void TestLanguageSelector::setCurrentLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("index");
    // The text of the row that is added for an unknown language; empty when an existing row has to
    // match.
    QTest::addColumn<QString>("inserted");

    QTest::newRow("empty") << QString() << 0 << QString();
    QTest::newRow("code") << "GB" << 2 << QString();
    QTest::newRow("name") << "English" << 2 << QString();
    QTest::newRow("name in other case") << "DEUTSCH" << 1 << QString();
    // Names match in any case but codes do not, so this becomes a row of its own. Case-sensitive
    // order puts small letters after capitals: behind Français in row 3 and before magyar, which
    // makes it row 4.
    QTest::newRow("code in small letters") << "gb" << 4 << "gb";
    QTest::newRow("sorts first") << "Albanian" << 1 << "Albanian";
    QTest::newRow("sorts last") << "zulu" << 5 << "zulu";
}

void TestLanguageSelector::setCurrentLanguage()
{
    QFETCH(QString, language);
    QFETCH(int, index);
    QFETCH(QString, inserted);

    // Starting on FR, row 3, makes each table row move the selection, as none of them expects
    // index 3.
    LanguageSelector selector(nullptr, QStringLiteral("FR"));
    QCOMPARE(selector.currentText(), QString::fromUtf8("Français"));
    const int before = selector.count();
    selector.setCurrentLanguage(language);
    QCOMPARE(selector.currentIndex(), index);
    QCOMPARE(selector.count(), before + (inserted.isEmpty() ? 0 : 1));
    if (!inserted.isEmpty())
        QCOMPARE(selector.itemText(index), inserted);

    // Filled anew with the language, the same row is selected.
    LanguageSelector filled(nullptr, language);
    QCOMPARE(filled.currentIndex(), index);
    QCOMPARE(rows(filled), rows(selector));
}

void TestLanguageSelector::selectorLogsChanges()
{
    LanguageSelector selector(nullptr, QStringLiteral("DE"));
    DebugLog log;
    selector.setCurrentLanguage(QStringLiteral("HU"));
    QCOMPARE(selector.currentText(), QStringLiteral("magyar"));
    QVERIFY(log.has(QStringLiteral("LanguageSelector::setCurrentLanguage \"HU\"")));
    // Counting the empty row as 0, magyar is row 4.
    QVERIFY(log.has(QStringLiteral("currentChanged 4 \"magyar\"")));
}

void TestLanguageSelector::dialogButtons_data()
{
    QTest::addColumn<bool>("onlyWithRules");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QStringList>("names");
    // The buttons follow the folder codes, so Français (FR) stands before English (GB), unlike in
    // the selector, which sorts by name.
    QTest::newRow("all") << false << QStringList{ "DE", "FR", "GB", "HU" }
                         << QStringList{ "Deutsch", QString::fromUtf8("Français"), "English", "magyar" };
    QTest::newRow("with rules only") << true << QStringList{ "DE", "GB", "HU" }
                                     << QStringList{ "Deutsch", "English", "magyar" };
}

void TestLanguageSelector::dialogButtons()
{
    QFETCH(bool, onlyWithRules);
    QFETCH(QStringList, codes);
    QFETCH(QStringList, names);

    LanguageDialog dialog(onlyWithRules, nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral(" "));
    // CustomizeWindowHint switches off the default title bar buttons, so without a close button
    // hint the dialog offers none. The system menu hint is masked out and may be set or not.
    QCOMPARE(dialog.windowFlags() & ~Qt::WindowFlags(Qt::WindowSystemMenuHint),
             Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    const QList<QPushButton*> buttons = languageButtons(dialog);
    // Equal counts mean that there is no push button without a language, such as one to cancel.
    QCOMPARE(dialog.findChildren<QPushButton*>().size(), buttons.size());
    QStringList shownCodes;
    QStringList shownNames;
    for (QPushButton* button : buttons) {
        shownCodes << button->property("LANG").toString();
        shownNames << button->text();
    }
    QCOMPARE(shownCodes, codes);
    QCOMPARE(shownNames, names);
    QCOMPARE(imageOf(buttonOf(dialog, QStringLiteral("DE"))->icon()).pixelColor(0, 0), QColor(Qt::red));
    QVERIFY(buttonOf(dialog, QStringLiteral("HU"))->icon().isNull());
    QVERIFY(!dialog.findChild<QLabel*>());
}

void TestLanguageSelector::translatedLanguageAsksNothing()
{
    PromptRecorder recorder;
    LanguageDialog dialog(false, nullptr);
    dialog.show();
    // GB has a Kavo.qm, so the click sets the language at once and leaves the fallback empty.
    QTest::mouseClick(buttonOf(dialog, QStringLiteral("GB")), Qt::LeftButton);
    QVERIFY(recorder.prompts.isEmpty());
    QCOMPARE(LanguageRegistry::current()->folder, QStringLiteral("GB"));
    QCOMPARE(LanguageRegistry::current()->fbsLanguage, QString());
    QVERIFY(!dialog.isVisible());
}

void TestLanguageSelector::untranslatedLanguageAsksFallback_data()
{
    // Index into the actions of the question, or -1 to queue no answer. A closed box ends with the
    // same fallback as English.
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("fallback");
    QTest::newRow("Deutsch") << 0 << "de";
    QTest::newRow("English") << 1 << "gb";
    QTest::newRow("box closed") << -1 << "gb";
}

void TestLanguageSelector::untranslatedLanguageAsksFallback()
{
    QFETCH(int, action);
    QFETCH(QString, fallback);

    // Clears the fallback that an earlier row left in the registry; otherwise that value could
    // satisfy the check at the end.
    LanguageRegistry::setLanguage(QStringLiteral("DE"), QString());
    PromptRecorder recorder;
    if (action >= 0)
        recorder.queueAction(action);
    LanguageDialog dialog(false, nullptr);
    dialog.show();
    QTest::mouseClick(buttonOf(dialog, QStringLiteral("FR")), Qt::LeftButton);

    QCOMPARE(recorder.prompts.size(), 1);
    const UserPrompt& question = recorder.prompts[0];
    QCOMPARE(question.title, QStringLiteral(" "));
    // The two answers are the actions checked below, so no standard button may appear.
    QCOMPARE(question.buttons, int(QMessageBox::NoButton));
    QVERIFY(question.text.startsWith(QStringLiteral("Leider wird die gew&auml;hlte Sprache noch nicht")));
    QVERIFY(question.text.contains(QStringLiteral("?subject=translation%20of%20Kavo\">")));
    QVERIFY(question.text.endsWith(QStringLiteral("</a></b>.")));
    QCOMPARE(question.actions.size(), 2);
    QCOMPARE(question.actions[0].text, QStringLiteral("Deutsch"));
    QCOMPARE(question.actions[1].text, QStringLiteral("English"));
    // The flags come from the language folders beside the program.
    QCOMPARE(imageOf(question.actions[0].icon).pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(imageOf(question.actions[1].icon).pixelColor(0, 0), QColor(Qt::green));

    // The language is taken and the dialog closed in each row, even when the question was closed
    // unanswered.
    QCOMPARE(LanguageRegistry::current()->folder, QStringLiteral("FR"));
    QCOMPARE(LanguageRegistry::current()->fbsLanguage, fallback);
    QVERIFY(!dialog.isVisible());
}

JORV_TEST_MAIN(TestLanguageSelector)

} // namespace tst_languageselector
#include "tst_languageselector.moc"
