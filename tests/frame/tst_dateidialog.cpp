// The file dialog: its format tables, the checks of an accepted close for
// import and export, browsing through the file browser, the interactive
// switch, and the correction of file names under different code pages.
#include "frame/dateidialog.h"
#include "frame/jorvcombobox.h"
#include "frame/jorvdbselector.h"
#include "frame/jorvtoucharea.h"
#include "ordinaryuser.h"
#include "testsupport.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStyleOptionComboBox>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QScopeGuard>
#include <QApplication>
#include <QWheelEvent>
#include <QAbstractItemView>
#include <QTextCodec>
#include <QtTest>
#include "testmain.h"

namespace tst_dateidialog {

namespace {

// A table ends at the entry whose name is null. Its one row lets a test count on format 6 and the
// suffix "pdf"; the start id 4 that the tests pass has no row here, so the first row is selected.
const DateiFormat pdfOnly[] = { { "PDF Dokument", 6 }, { nullptr, 0 } };

// Found by object name: if the dialog renames the widget this returns null, and the callers use
// the result without a check.
QLineEdit* nameField(const DateiDialog& dialog)
{
    return dialog.findChild<QLineEdit*>(QStringLiteral("fileName"));
}

JorvDBSelector* selector(const DateiDialog& dialog)
{
    return dialog.findChild<JorvDBSelector*>(QStringLiteral("formatSelector"));
}

// Types the name and presses OK; true when the dialog closed accepted.
bool acceptWith(DateiDialog& dialog, const QString& name)
{
    // Shown first, because a dialog that was never shown is invisible anyway and the visibility
    // check below would then say nothing about the close.
    dialog.show();
    nameField(dialog)->setText(name);
    // The click runs the checks of the dialog before it returns, prompts included. A test that
    // expects a question therefore queues its answer in a PromptRecorder before it calls this.
    dialog.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    return !dialog.isVisible() && dialog.result() == QDialog::Accepted;
}

// A file that is missing or can't be opened gives an empty array, the same as an empty file.
// Compare the result with content that is not empty, or a lost file goes unnoticed.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test calls each slot ending in _data first and then runs its namesake once for each row,
// where QFETCH reads the columns by name. The tests share process-wide state: HOME, the locale
// codec, the application style and the files in the work folder. Whatever a test changes there has
// to be put back, or the order of the tests begins to matter.
class TestDateiDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void builtInTables_data();
    void builtInTables();
    void wholeFormatNames_data();
    void wholeFormatNames();
    void givenTable();
    void exportBareName();
    void existingExportTarget_data();
    void existingExportTarget();
    void unreplaceableTarget_data();
    void unreplaceableTarget();
    void emptyName_data();
    void emptyName();
    void importChecks_data();
    void importChecks();
    void cancelGivesNoName();
    void importDetectsFormat_data();
    void importDetectsFormat();
    void browseFile();
    void interactiveSwitch();
    void correctFilename_data();
    void correctFilename();
    void correctionQuestion_data();
    void correctionQuestion();

private:
    // The codec in force before the first test. Qt owns it, so it is only remembered here and
    // never deleted.
    QTextCodec* localeCodec = nullptr;
};

void TestDateiDialog::initTestCase()
{
    localeCodec = QTextCodec::codecForLocale();
    const QString home = testWorkDir() + QStringLiteral("/home");
    QVERIFY(QDir().mkpath(home));
    // On Unix Qt takes the home folder from HOME. Pointing it into the work folder keeps the
    // default folder of the dialog, and the files the tests write there, out of the real home.
    qputenv("HOME", home.toLocal8Bit());
    // A failure here ends the run before the first test, so no test works with a default folder
    // outside the work folder.
    QCOMPARE(DateiDialog::defaultFolder(), home + QStringLiteral("/Kunstrad/"));
}

// Runs after each data row, also after a failed or skipped one, so a code page set by the file
// name tests can't reach the next row.
void TestDateiDialog::cleanup()
{
    QTextCodec::setCodecForLocale(localeCodec);
}

// Each row streams its values in the order of the columns and with exactly their types. The ids
// stand in the order of the captions, and "selected" is the id a new dialog shows when it is
// constructed with 4.
void TestDateiDialog::builtInTables_data()
{
    QTest::addColumn<bool>("import");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<int>("selected");
    QTest::newRow("import") << true << "Kavo2008-Qt Import Dialog"
                            << QStringList{ "Kavo  (XML,XQZ)", "BDR/Kuras  (XML)", "HKG - CAHK (XLS,XLSX)" }
                            << QList<int>{ 4, 1, 10 } << 4;
    // Without format 4 the first row stays selected.
    QTest::newRow("export") << false << "Kavo2008-Qt Export Dialog"
                            << QStringList{ "Jorv/Kavo (XML)", "Kavo compressed (XQZ)", "BDR/Kuras  (XML)", "PDF (PDF)" }
                            << QList<int>{ 2, 3, 1, 6 } << 2;
}

void TestDateiDialog::builtInTables()
{
    QFETCH(bool, import);
    QFETCH(QString, title);
    QFETCH(QStringList, captions);
    QFETCH(QList<int>, ids);
    QFETCH(int, selected);
    PromptRecorder recorder;
    // The arguments after the first are: import or export, a format table or null for the built-in
    // one, the id to select at the start, and a flag for the interactive switch or null for a
    // dialog without that switch.
    DateiDialog dialog(nullptr, import, nullptr, 4, nullptr);
    QCOMPARE(dialog.windowTitle(), title);
    QVERIFY(dialog.isModal());
    QComboBox* combo = selector(dialog)->comboBox();
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i) {
        shown << combo->itemText(i);
        QVERIFY(!combo->itemIcon(i).isNull());
    }
    QCOMPARE(shown, captions);
    for (int id : ids) {
        selector(dialog)->setCurrentId(id);
        // With false the selected row counts even though the dialog was not accepted; with true an
        // accepted close is needed, as cancelGivesNoName shows.
        QCOMPARE(dialog.getFormat(false), id);
    }
    // The loop left the first dialog on its last id, 10 for import and 6 for export, so the start
    // selection has to be read from a new one.
    DateiDialog fresh(nullptr, import, nullptr, 4, nullptr);
    QCOMPARE(fresh.getFormat(false), selected);
    QVERIFY(!fresh.findChild<QRadioButton*>());
    QVERIFY(recorder.prompts.isEmpty());
}

namespace {

// A style whose lists leave more room beside an item's text than the base
// style does beside the text of a box, as the styles of some systems do.
class WideItemStyle : public QProxyStyle
{
public:
    // The proxy loads the style of that name itself and owns it.
    WideItemStyle(const QString& base, int extra) : QProxyStyle(base), extra(extra) {}
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        // Item views take the margin beside an item's text from this metric. Raising it alone
        // makes the items of the list wider while the other metrics stay as the base style gives
        // them, so a list sized only by its box would be too narrow.
        const int value = QProxyStyle::pixelMetric(metric, option, widget);
        return metric == PM_FocusFrameHMargin ? value + extra : value;
    }

private:
    int extra;
};

} // namespace

// Each format shows its whole name, in the box and in its list, whatever
// the style, the length of the name and its icon take, also after the touch
// area's font was made larger (Ctrl and the wheel).
void TestDateiDialog::wholeFormatNames_data()
{
    QTest::addColumn<bool>("import");
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("zoom");     // steps of the wheel with Ctrl
    QTest::addColumn<int>("margins");  // more pixels beside the text of a list's item
    // The styles depend on the platform and its plugins, so the number of rows varies: each style
    // gives ten, two for each of the four zoom steps and two with wide items.
    for (const QString& style : QStyleFactory::keys()) {
        for (const int zoom : {0, 1, 4, 8}) {
            QTest::addRow("import, %s, zoom %d", qPrintable(style), zoom) << true << style << zoom << 0;
            QTest::addRow("export, %s, zoom %d", qPrintable(style), zoom) << false << style << zoom << 0;
        }
        QTest::addRow("import, %s, wide items", qPrintable(style)) << true << style << 0 << 12;
        QTest::addRow("export, %s, wide items, zoom 4", qPrintable(style)) << false << style << 4 << 12;
    }
}

void TestDateiDialog::wholeFormatNames()
{
    QFETCH(bool, import);
    QFETCH(QString, style);
    QFETCH(int, zoom);
    QFETCH(int, margins);
    // Setting a new application style deletes the old one, so its name is kept and not its
    // pointer. The name is enough to create the style again.
    const QString before = QApplication::style()->objectName();
    // The application takes ownership of the style. Margins of 0 mean the plain style without the
    // wrapper.
    if (margins)
        QApplication::setStyle(new WideItemStyle(style, margins));
    else
        QApplication::setStyle(style);
    // A failed check returns from the middle of the test, and the guard restores the style then
    // too. As the dialog is declared later it is destroyed first, still under the style it was
    // built with.
    const auto restore = qScopeGuard([&before] { QApplication::setStyle(before); });
    PromptRecorder recorder;
    DateiDialog dialog(nullptr, import, nullptr, 4, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* area = dialog.findChild<JorvTouchArea*>();
    QVERIFY(area);
    // Read before the wheel turns, as the base for the expected size.
    const int pointSize = area->font().pointSize();
    for (int step = 0; step < zoom; ++step) {
        const QPoint at = area->viewport()->rect().center();
        // An angle delta of 120 is one notch of a usual wheel. With Ctrl held each notch makes the
        // font one point larger, so zoom 4 must end at the first size plus 4.
        QWheelEvent wheel(at, area->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(area->viewport(), &wheel);
    }
    // Lets posted layout and font events take effect; without this the box could be measured at
    // its old size.
    QApplication::processEvents();
    QComboBox* combo = selector(dialog)->comboBox();
    QCOMPARE(combo->font().pointSize(), pointSize + zoom);
    for (int i = 0; i < combo->count(); ++i) {
        combo->setCurrentIndex(i);
        // The room the style leaves the name, right of its icon.
        QStyleOptionComboBox option;
        // This fills in only what all widgets share, such as rectangle, state and font metrics.
        // The members special to a combo box have to be set by hand, or the style would compute
        // the field for a box without text and icon.
        option.initFrom(combo);
        option.editable = false;
        option.frame = true;
        option.currentText = combo->currentText();
        option.currentIcon = combo->itemIcon(i);
        option.iconSize = combo->iconSize();
        const QRect field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        // Follows the way Qt's common style draws the label: one pixel is lost on each side of the
        // text, and an icon takes its width and 4 pixels. A field of 200 pixels with an icon 16
        // wide leaves 200 - 2 - 20 = 178 for the name.
        const int room = field.width() - 2 - (option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4);
        const int text = combo->fontMetrics().boundingRect(combo->currentText()).width();
        QVERIFY2(text <= room,
                 qPrintable(QStringLiteral("%1: %2 of %3 pixels").arg(combo->currentText()).arg(text).arg(room)));
    }
    // An item of the list that takes more room than the list has is shown
    // with its name cut in the middle.
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    QVERIFY(QTest::qWaitForWindowExposed(list->window()));
    // The hint is that of the widest item with icon and margins, so this one comparison covers all
    // rows of the list. The popup has to be on screen by now, since the width of the viewport is
    // settled only then.
    const int needed = list->sizeHintForColumn(0);
    QVERIFY2(needed <= list->viewport()->width(),
             qPrintable(QStringLiteral("%1 of %2 pixels").arg(needed).arg(list->viewport()->width())));
    combo->hidePopup();
    QVERIFY(recorder.prompts.isEmpty());
}

void TestDateiDialog::givenTable()
{
    // A given table replaces the built-in one completely. Id 4 is not in it, so its first row, 6,
    // is selected, and the suffix follows from that id.
    DateiDialog dialog(nullptr, false, pdfOnly, 4, nullptr);
    QCOMPARE(selector(dialog)->comboBox()->count(), 1);
    QCOMPARE(selector(dialog)->comboBox()->itemText(0), QStringLiteral("PDF Dokument"));
    QCOMPARE(dialog.getFormat(false), 6);
    QCOMPARE(QString::fromLatin1(dialog.getFormatSuffix()), QStringLiteral("pdf"));

    // The end mark alone is a valid table and gives an empty box. It is not the same as a null
    // pointer, which selects the built-in table.
    const DateiFormat none[] = { { nullptr, 0 } };
    DateiDialog empty(nullptr, true, none, 4, nullptr);
    QCOMPARE(selector(empty)->comboBox()->count(), 0);
}

void TestDateiDialog::exportBareName()
{
    PromptRecorder recorder;
    DateiDialog dialog(nullptr, false, pdfOnly, 4, nullptr);
    // A bare name gets the default folder in front and the suffix of the selected format behind:
    // "Bericht" becomes "Bericht.pdf" in the Kunstrad folder. The check for no prompts holds only
    // while no test leaves a file of that name there.
    QVERIFY(acceptWith(dialog, QStringLiteral("Bericht")));
    QCOMPARE(dialog.getFilename(), DateiDialog::defaultFolder() + QStringLiteral("Bericht.pdf"));
    QCOMPARE(dialog.getFormat(true), 6);
    QVERIFY(recorder.prompts.isEmpty());
}

void TestDateiDialog::existingExportTarget_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("abort") << int(QMessageBox::Abort) << false;
    QTest::newRow("yes") << int(QMessageBox::Yes) << true;
}

void TestDateiDialog::existingExportTarget()
{
    QFETCH(int, answer);
    QFETCH(bool, accepted);
    const QString target = tempFilePath(QStringLiteral("liste.pdf"));
    QVERIFY(writeTestFile(target, "old export"));
    PromptRecorder recorder;
    recorder.queueAnswer(answer);
    DateiDialog dialog(nullptr, false, pdfOnly, 4, nullptr);
    // The suffix is added before the name is looked up.
    QCOMPARE(acceptWith(dialog, target.chopped(4)), accepted);
    // After Abort the dialog stays open with its text so that another name can be typed, and
    // getFilename stays empty because nothing was accepted.
    QCOMPARE(dialog.isVisible(), !accepted);
    QCOMPARE(dialog.getFilename(), accepted ? target : QString());
    // The dialog only asks; the file stays until a writer replaces it.
    QCOMPARE(readAll(target), QByteArray("old export"));
    // One question for one click: after Yes the dialog closes without a second prompt.
    QCOMPARE(recorder.prompts.size(), 1);
    const UserPrompt& question = recorder.prompts.first();
    QCOMPARE(question.title, QStringLiteral("Kavo2008-Qt Export Dialog"));
    QCOMPARE(question.text, QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(target));
    QCOMPARE(question.icon, int(QMessageBox::Information));
    QCOMPARE(question.buttons, int(QMessageBox::Yes | QMessageBox::Abort));
    QCOMPARE(question.defaultButton, int(QMessageBox::Yes));
}

void TestDateiDialog::unreplaceableTarget_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("folder of that name") << true;
    QTest::newRow("read-only file") << false;
}

void TestDateiDialog::unreplaceableTarget()
{
    QFETCH(bool, folder);
    // The read-only file refused to an ordinary user, whom its mode stops.
    OrdinaryUser user;
    // A folder can't be replaced by a file whoever runs the test, so it lies among the usual
    // temporary files. The read-only file needs a place that the ordinary user can reach.
    const QString target = folder ? tempFilePath(QStringLiteral("locked.pdf"))
                                  : user.folder() + QStringLiteral("/locked.pdf");
    if (folder) {
        QVERIFY(QDir().mkpath(target));
    } else {
        QVERIFY(writeTestFile(target, "locked"));
        // The steps that need the rights the test started with come first: write the file, give it
        // away, take its write permission. Only then does the process become the ordinary user,
        // who could no longer do all of this.
        QVERIFY(OrdinaryUser::give(target));
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner));
        // Where the process can't change its user the row is skipped with the reason, as the case
        // can't be set up there.
        if (!user.become())
            QSKIP(qPrintable(user.whyNot()));
        // Checks the setup itself: root may write to a file whatever its mode, and the dialog
        // would then have no ground to refuse.
        QVERIFY(!QFileInfo(target).isWritable());
    }
    PromptRecorder recorder;
    // Answers the question whether to replace the target. The refusal is the second prompt, which
    // is why two are counted and the last one is examined.
    recorder.queueAnswer(QMessageBox::Yes);
    DateiDialog dialog(nullptr, false, pdfOnly, 4, nullptr);
    QVERIFY(!acceptWith(dialog, target));
    QVERIFY(dialog.isVisible());
    QCOMPARE(recorder.prompts.size(), 2);
    const UserPrompt& refusal = recorder.prompts.last();
    QCOMPARE(refusal.title, QStringLiteral("Kavo2008-Qt Export Dialog"));
    QCOMPARE(refusal.icon, int(QMessageBox::Information));
    QCOMPARE(refusal.text, QString::fromUtf8("Die Datei <b>%1 kann nicht überschrieben werden</b>!<br><br>Entweder es "
                                             "fehlen die benötigten <b>Rechte</b>, oder die Datei wird von einem "
                                             "<b>anderen Programm verwendet</b>.")
                               .arg(target));
    QVERIFY(QFileInfo::exists(target));
}

void TestDateiDialog::emptyName_data()
{
    QTest::addColumn<bool>("import");
    QTest::newRow("import") << true;
    QTest::newRow("export") << false;
}

void TestDateiDialog::emptyName()
{
    QFETCH(bool, import);
    PromptRecorder recorder;
    DateiDialog dialog(nullptr, import, nullptr, 4, nullptr);
    // The empty name has to be caught before folder and suffix are added, since after that it
    // would no longer be empty.
    QVERIFY(!acceptWith(dialog, QString()));
    QVERIFY(dialog.isVisible());
    QCOMPARE(recorder.prompts.size(), 1);
    QCOMPARE(recorder.prompts[0].text, QStringLiteral("keine Datei ausgewählt"));
    // This warning has no title of its own, unlike the questions of an export, which carry the
    // title of the dialog.
    QCOMPARE(recorder.prompts[0].title, QString());
    QCOMPARE(recorder.prompts[0].icon, int(QMessageBox::Warning));
}

void TestDateiDialog::importChecks_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("existing");   // relative to the default folder when it starts with "~/"
    QTest::addColumn<QString>("accepted");   // the same for the accepted name; empty: refused
    QTest::addColumn<QString>("message");
    // Nothing in this test removes the files that a row writes, so this row has to stand before
    // the next one, which creates Meldung.xml in the default folder.
    QTest::newRow("missing bare name") << "Meldung" << "" << "" << "die angegebene Datei existiert nicht";
    QTest::newRow("suffix in the default folder") << "Meldung" << "~/Meldung.xml" << "~/Meldung.xml" << "";
    // A name that exists relative to the current folder is accepted as typed: the default folder
    // is not put in front and the path is not made absolute.
    QTest::newRow("in the working folder") << "local.xqz" << "local.xqz" << "local.xqz" << "";
    // The slash at the end makes importChecks create a folder. It exists, so the complaint is that
    // it can't be read and not that it is missing.
    QTest::newRow("unreadable") << "folder.xml" << "folder.xml/" << "" << "die Datei ist nicht lesebar";
}

void TestDateiDialog::importChecks()
{
    QFETCH(QString, typed);
    QFETCH(QString, existing);
    QFETCH(QString, accepted);
    QFETCH(QString, message);
    // Turns "~/Meldung.xml" into the default folder followed by "Meldung.xml" and leaves other
    // names alone. An empty name stays empty, so a refused row can compare getFilename with it
    // directly.
    const auto place = [](QString name) {
        return name.startsWith(QLatin1String("~/")) ? DateiDialog::defaultFolder() + name.mid(2) : name;
    };
    if (existing.endsWith(QLatin1Char('/')))
        QVERIFY(QDir().mkpath(place(existing)));
    else if (!existing.isEmpty())
        QVERIFY(writeTestFile(place(existing), "<Meldung/>"));

    PromptRecorder recorder;
    DateiDialog dialog(nullptr, true, nullptr, 4, nullptr);
    QCOMPARE(acceptWith(dialog, typed), !accepted.isEmpty());
    QCOMPARE(dialog.getFilename(), place(accepted));
    if (message.isEmpty()) {
        QVERIFY(recorder.prompts.isEmpty());
    } else {
        QCOMPARE(recorder.prompts.size(), 1);
        QCOMPARE(recorder.prompts[0].text, message);
        QCOMPARE(recorder.prompts[0].title, QString());
    }
}

void TestDateiDialog::cancelGivesNoName()
{
    PromptRecorder recorder;
    DateiDialog dialog(nullptr, false, pdfOnly, 4, nullptr);
    dialog.show();
    nameField(dialog)->setText(QStringLiteral("Bericht"));
    dialog.findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.getFilename(), QString());
    // With true the format counts only after an accepted close, and 0 stands for none. With false
    // the selected row is given in any case, here still 6.
    QCOMPARE(dialog.getFormat(true), 0);
    QCOMPARE(dialog.getFormat(false), 6);
    QVERIFY(recorder.prompts.isEmpty());
}

void TestDateiDialog::importDetectsFormat_data()
{
    QTest::addColumn<bool>("import");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("format");
    // The import formats 4 and 1 both use the suffix xml, so the name alone can't move the
    // selection from 4 to 1; the content has to.
    QTest::newRow("federation xml") << true << "kuras.xml" << QByteArray("<Kunstradmeldung/>") << 1;
    // An xlsx workbook is a ZIP archive, and such a file begins with the letters PK.
    QTest::newRow("workbook") << true << "hkg.xlsx" << QByteArray("PK") << 10;
    // A PDF has no row in the import table: the selection stays.
    QTest::newRow("format without row") << true << "doc.pdf" << QByteArray("%PDF") << 4;
    // The export table does have a row 1, but the format of an export is the user's choice. The
    // selection stays at 2, the first row, since the start id 4 has no row there.
    QTest::newRow("export keeps its format") << false << "kuras.xml" << QByteArray("<Kunstradmeldung/>") << 2;
}

void TestDateiDialog::importDetectsFormat()
{
    QFETCH(bool, import);
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, format);
    const QString path = tempFilePath(name);
    QVERIFY(writeTestFile(path, content));
    DateiDialog dialog(nullptr, import, nullptr, 4, nullptr);
    // The detection happens at once in this call; the dialog is neither shown nor accepted.
    dialog.setFilename(path);
    QCOMPARE(nameField(dialog)->text(), path);
    QCOMPARE(dialog.getFormat(false), format);
}

void TestDateiDialog::browseFile()
{
    const QString chosen = tempFilePath(QStringLiteral("chosen.xml"));
    QVERIFY(writeTestFile(chosen, "<Kunstradmeldung/>"));
    PromptRecorder recorder;
    QFileDialog::Options options;
    // Starts with a value other than the expected one, so the comparison fails if the callback
    // below never runs.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    QStringList filters;
    QList<QUrl> sidebar;
    // The recorder calls this in place of showing the file browser, and the returned value counts
    // as the result of the browser. It runs during the click on the browse button and writes to
    // the locals by reference. That the dialog is a QFileDialog, as the cast assumes, is confirmed
    // by the class name compared afterwards.
    recorder.queueDialog([&](QDialog& shown) {
        auto& files = static_cast<QFileDialog&>(shown);
        options = files.options();
        mode = files.fileMode();
        filters = files.nameFilters();
        sidebar = files.sidebarUrls();
        files.selectFile(chosen);
        return int(QDialog::Accepted);
    });
    DateiDialog dialog(nullptr, true, nullptr, 4, nullptr);
    const QString folder = testWorkDir() + QStringLiteral("/import");
    QVERIFY(QDir().mkpath(folder));
    // The folder set here has to turn up as the second entry of the sidebar.
    dialog.setPath(folder);
    nameField(dialog)->setText(QStringLiteral("start.xml"));
    dialog.findChild<QPushButton*>(QStringLiteral("browseButton"))->click();

    QCOMPARE(recorder.dialogs.size(), 1);
    QCOMPARE(recorder.dialogs[0].className, QStringLiteral("QFileDialog"));
    QCOMPARE(recorder.dialogs[0].title, QStringLiteral("Auswahl der Importdatei"));
    QVERIFY(options.testFlag(QFileDialog::DontUseNativeDialog));
    // The browser must not ask about overwriting, because DateiDialog puts that question itself
    // when OK is pressed; the user would be asked twice.
    QVERIFY(options.testFlag(QFileDialog::DontConfirmOverwrite));
    QCOMPARE(mode, QFileDialog::ExistingFile);
    // (The file dialog shows the caption's blanks simplified.)
    QCOMPARE(filters, QStringList({ "Kavo (*.xml *.XML *.xqz *.XQZ)", "Alle Dateien (*)" }));
    const QString home = QDir::homePath();
    // Compared with its order: the work folder, the folder from setPath, the Kunstrad folder in
    // the home, the downloads, and the entry that Qt shows as the computer.
    QCOMPARE(sidebar, QList<QUrl>({ QUrl::fromLocalFile(testWorkDir()), QUrl::fromLocalFile(folder),
                                    QUrl::fromLocalFile(home + QStringLiteral("/Kunstrad")),
                                    QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)),
                                    QUrl(QStringLiteral("file:")) }));
    // The chosen file went through setFilename: its format is selected.
    QCOMPARE(nameField(dialog)->text(), chosen);
    QCOMPARE(dialog.getFormat(false), 1);
    QVERIFY(recorder.prompts.isEmpty());
}

void TestDateiDialog::interactiveSwitch()
{
    // The dialog keeps the address and writes through it, so the flag is declared first and
    // outlives the dialog.
    bool interactive = false;
    DateiDialog dialog(nullptr, true, nullptr, 4, &interactive);
    auto* button = dialog.findChild<QRadioButton*>(QStringLiteral("interactiveButton"));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("interactive"));
    QVERIFY(!button->isChecked());
    button->click();
    QVERIFY(interactive);
    // A second click switches it off again: with no other radio button in its group, this one
    // works as a simple switch.
    button->click();
    QVERIFY(!interactive);
    dialog.setInteractive(true);
    QVERIFY(interactive);
    // Written at once, a later cancel changes nothing.
    dialog.reject();
    QVERIFY(interactive);
}

void TestDateiDialog::correctFilename_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("corrected");
    const QByteArray utf8("UTF-8");
    // A code page without umlauts and accents.
    const QByteArray greek("ISO-8859-7");
    // Traced: the blanks are simplified to "a b?.pdf", the question mark is dropped, and the
    // remaining blank becomes an underscore.
    QTest::newRow("blanks and question mark") << utf8 << "  a  b?.pdf" << "a_b.pdf";
    // Each slash becomes an underscore of its own, and the two are then drawn together into one.
    QTest::newRow("colon and slashes") << utf8 << "x:y//z" << "x_y_z";
    // The "./" goes as a whole. In "../x" below only the dots go and the slash becomes an
    // underscore.
    QTest::newRow("leading ./") << utf8 << "./report.pdf" << "report.pdf";
    QTest::newRow("removed") << utf8 << QString::fromUtf8("a?b`c´d~e") << "abcde";
    QTest::newRow("replaced") << utf8 << "a*b\"c<d>e|f'g" << "a_b_c_d_e_f_g";
    // The blanks around the underscore turn into underscores first, which gives "a___b___c"; runs
    // are collapsed after that.
    QTest::newRow("collapsed") << utf8 << "a _ b___c" << "a_b_c";
    // The NUL is added as a QChar, because a plain C string would end at it.
    QTest::newRow("nul") << utf8 << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << "ab";
    QTest::newRow("umlauts the code page has") << utf8 << QString::fromUtf8("Müller Straße") << QString::fromUtf8("Müller_Straße");
    // The Greek code page lacks these letters, so each umlaut becomes two letters and ß becomes
    // ss. Under UTF-8, in the row above, they stay.
    QTest::newRow("umlauts") << greek << QString::fromUtf8("Jürgen Müß Öl Äx Üy ä") << "Juergen_Muess_Oel_Aex_Uey_ae";
    // An accent is simply taken off: é becomes one letter, while an umlaut becomes two.
    QTest::newRow("accent") << greek << QString::fromUtf8("Café é") << "Cafe_e";
    // Colon and backslash become two underscores and collapse into one, so "C:\temp" ends as
    // "C_temp".
    QTest::newRow("backslashes") << utf8 << "C:\\temp\\x.pdf" << "C_temp_x.pdf";
    // Only the dots at the very start are removed. The inner ".." stays, but its separators have
    // become underscores, so it no longer names a parent folder.
    QTest::newRow("leading dots") << utf8 << "..\\..\\secret" << "_.._secret";
    QTest::newRow("hidden") << utf8 << "...hidden.pdf" << "hidden.pdf";
    QTest::newRow("step up") << utf8 << "../x" << "_x";
}

void TestDateiDialog::correctFilename()
{
    QFETCH(QByteArray, codec);
    QFETCH(QString, name);
    QFETCH(QString, corrected);
    QTextCodec* local = QTextCodec::codecForName(codec);
    // Qt may be built without a codec. Setting a null codec would bring back the one of the
    // system, and the row would then test a different code page.
    QVERIFY(local);
    QTextCodec::setCodecForLocale(local);
    PromptRecorder recorder;
    QCOMPARE(DateiDialog::correctFilename(name, false), corrected);
    QVERIFY(recorder.prompts.isEmpty());
}

void TestDateiDialog::correctionQuestion_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("result");
    // Blanks trimmed at the ends don't count as a correction worth a question. The answer 0 means
    // that none is queued.
    QTest::newRow("only blanks simplified") << QByteArray("UTF-8") << "  ab.pdf  " << 0 << false << "ab.pdf";
    QTest::newRow("changed, yes") << QByteArray("UTF-8") << "a b.pdf" << int(QMessageBox::Yes) << true << "a_b.pdf";
    // Abort gives an empty name, which is how a caller learns that the correction was declined.
    QTest::newRow("changed, abort") << QByteArray("UTF-8") << "a b.pdf" << int(QMessageBox::Abort) << true << "";
    // Transliteration always asks.
    QTest::newRow("transliterated") << QByteArray("ISO-8859-7") << QString::fromUtf8("ä") << int(QMessageBox::Yes)
                                    << true << "ae";
}

void TestDateiDialog::correctionQuestion()
{
    QFETCH(QByteArray, codec);
    QFETCH(QString, name);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(QString, result);
    QTextCodec::setCodecForLocale(QTextCodec::codecForName(codec));
    PromptRecorder recorder;
    if (answer)
        recorder.queueAnswer(answer);
    QCOMPARE(DateiDialog::correctFilename(name, true), result);
    QCOMPARE(recorder.prompts.size(), asked ? 1 : 0);
    if (!asked)
        return;
    const UserPrompt& prompt = recorder.prompts.first();
    QCOMPARE(prompt.title, QStringLiteral("Dateiname"));
    QCOMPARE(prompt.icon, int(QMessageBox::Information));
    QCOMPARE(prompt.buttons, int(QMessageBox::Yes | QMessageBox::Abort));
    QCOMPARE(prompt.defaultButton, int(QMessageBox::Yes));
    // The function is static and knows no dialog, so the question has no parent.
    QCOMPARE(prompt.parent, static_cast<QWidget*>(nullptr));
    // After Abort the result is empty, but the question still showed the proposed name, so that is
    // written out here.
    const QString corrected = answer == QMessageBox::Abort ? QStringLiteral("a_b.pdf") : result;
    // The two invisible characters around each name isolate its writing direction. Without them a
    // name in a script written from right to left could reorder the arrow and the text beside it.
    QCOMPARE(prompt.text, QStringLiteral("Der Dateiname wurde korrigiert: <br>\u2068%1\u2069 --> <br><b>\u2068%2\u2069</b><br><br>Wollen Sie "
                                         "diesen Namen verwenden?")
                              .arg(name, corrected));
}

JORV_TEST_MAIN(TestDateiDialog)

} // namespace tst_dateidialog
#include "tst_dateidialog.moc"
