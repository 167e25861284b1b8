/*
 * Checks a folder field, which examines its text when the user leaves it and stores the path under
 * a key, and the settings dialog that builds such fields from a table. The tests work the real
 * widgets with keys and clicks and then compare the text left in the field, the prompts caught by
 * a PromptRecorder and the value in the store. JorvProps reaches the store through one database
 * set for the whole process, so init opens and sets it before each data row and cleanup takes it
 * away again.
 */
#include "core/jorvdb.h"
#include "core/jorvprops.h"
#include "frame/directoryinput.h"
#include "testsupport.h"

#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include "testmain.h"

namespace tst_directoryinput {

namespace {

const char* const key = "UrkundenPath";
// The same text as the default in stored(). Getting it back means that the key has no value, which
// an empty path stored by mistake would not look like.
const QString notStored = QStringLiteral("<not stored>");

QString stored(const char* name = key)
{
    return JorvProps::getString(name, "<not stored>");
}

// Replaces the field's text as a user would and leaves it with Return.
void typeAndLeave(DirectoryInput& input, const QString& text)
{
    QLineEdit* edit = input.lineEdit();
    // With everything selected the first key replaces the old text. An empty text sends no such
    // key, so Delete has to clear the field instead.
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar c : text) {
        // A key of its own for a character beyond ASCII, as a keyboard
        // with umlauts sends it.
        if (c.unicode() < 0x80)
            QTest::keyClick(edit, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // Return makes the line edit emit editingFinished, and the field does its check then. A prompt
    // may appear during this call, so the recorder has to exist before it.
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

// The folders and the file are made once and only read by the tests. The database belongs to a
// single data row, so a value stored by one row is not meant to be seen by the next.
class TestDirectoryInput : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void typedFolder_data();
    void typedFolder();
    void refusedTextIsNotCheckedAgain();
    void folderTheStoreRefuses_data();
    void folderTheStoreRefuses();
    void unchangedFieldDoesNothing();
    void fieldWithoutKeyNeverStores();
    void browse_data();
    void browse();
    void folderDialog_data();
    void folderDialog();

private:
    // Owned by the test and valid only between init and cleanup.
    JorvDB* db = nullptr;
    QString oldFolder;
    QString newFolder;
    QString file;
};

void TestDirectoryInput::initTestCase()
{
    oldFolder = testWorkDir() + QStringLiteral("/old");
    newFolder = testWorkDir() + QStringLiteral("/new folder");
    QVERIFY(QDir().mkpath(oldFolder));
    QVERIFY(QDir().mkpath(newFolder));
    file = tempFilePath(QStringLiteral("a file.txt"));
    QFile f(file);
    // Opening for writing creates the file, and the QFile closes it when it goes out of scope. An
    // empty file is enough for a path that exists but is no folder.
    QVERIFY(f.open(QIODevice::WriteOnly));
}

void TestDirectoryInput::init()
{
    db = new JorvDB;
    // Several rows check that nothing is stored, so this path must not lead to a database that
    // still holds values of an earlier row.
    QVERIFY(db->open(tempFilePath(QStringLiteral("props.ldb")), false));
    JorvProps::setDB(db);
}

void TestDirectoryInput::cleanup()
{
    // Taken out of JorvProps before it is deleted, so that JorvProps is never left with a pointer
    // to a deleted database.
    JorvProps::setDB(nullptr);
    delete db;
    db = nullptr;
}

void TestDirectoryInput::typedFolder_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("storedPath");    // empty: nothing stored
    QTest::addColumn<QString>("warning");       // empty: no prompt
    QTest::addColumn<bool>("keepsText");
    const QString work = testWorkDir();
    QTest::newRow("existing folder") << work + "/new folder" << work + "/new folder" << "" << true;
    // The store gets the absolute path while the field keeps the text as typed. This row needs the
    // work folder as the current one.
    QTest::newRow("relative folder, stored absolute") << "new folder" << work + "/new folder" << "" << true;
    // typedFolder replaces FILE with the name of the real file, so that file has to lie directly
    // in the work folder.
    QTest::newRow("a file") << work + "/FILE" << "" << "<b>%1</b> ist kein Verzeichnis!" << false;
    QTest::newRow("missing") << work + "/missing" << ""
                             << "Das angegebene Verzeichnis: <b>%1</b> existiert nicht!" << false;
    // The prompt is rich text, so the typed characters must be escaped; otherwise "<b>" would
    // switch to bold and vanish from the message.
    QTest::newRow("missing, markup shown as text") << "a<b>c" << ""
                                                   << "Das angegebene Verzeichnis: <b>a&lt;b&gt;c</b> existiert nicht!"
                                                   << false;
    // An emptied field is no error: the old folder comes back without a prompt and nothing is
    // stored.
    QTest::newRow("empty") << "" << "" << "" << false;
}

void TestDirectoryInput::typedFolder()
{
    QFETCH(QString, typed);
    QFETCH(QString, storedPath);
    QFETCH(QString, warning);
    QFETCH(bool, keepsText);
    typed.replace(QStringLiteral("FILE"), QFileInfo(file).fileName());
    PromptRecorder recorder;
    DirectoryInput input(nullptr, oldFolder, key);
    input.show();
    typeAndLeave(input, typed);

    QCOMPARE(stored(), storedPath.isEmpty() ? notStored : storedPath);
    QCOMPARE(input.text(), keepsText ? typed : oldFolder);
    if (warning.isEmpty()) {
        QVERIFY(recorder.prompts.isEmpty());
        return;
    }
    QCOMPARE(recorder.prompts.size(), 1);
    const UserPrompt& prompt = recorder.prompts[0];
    // Where the expected text has a %1 it takes the path as typed. The markup row has none,
    // because there the prompt shows the escaped form.
    QCOMPARE(prompt.text, warning.contains(QLatin1String("%1")) ? warning.arg(typed) : warning);
    QCOMPARE(prompt.icon, int(QMessageBox::Warning));
    QVERIFY(prompt.title.isEmpty());
    QCOMPARE(prompt.buttons, int(QMessageBox::Ok));
}

void TestDirectoryInput::refusedTextIsNotCheckedAgain()
{
    PromptRecorder recorder;
    DirectoryInput input(nullptr, testWorkDir() + QStringLiteral("/gone"), key);
    input.show();
    typeAndLeave(input, file);
    QCOMPARE(recorder.prompts.size(), 1);
    // The text put back is no edit: leaving again checks nothing, even though
    // the old folder does not exist.
    QTest::keyClick(input.lineEdit(), Qt::Key_Return);
    QCOMPARE(recorder.prompts.size(), 1);
    QCOMPARE(stored(), notStored);
}

// The limit counts bytes and not characters: 1023 still fit, 1024 don't. An umlaut takes two bytes
// in UTF-8, so the umlaut rows reach the same length with fewer characters and would expose a
// check that counts characters.
void TestDirectoryInput::folderTheStoreRefuses_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("umlaut");
    QTest::addColumn<QString>("reason");    // empty: stored
    QTest::newRow("1023 bytes: stored") << 1023 << false << "";
    QTest::newRow("1023 bytes with an umlaut: stored") << 1023 << true << "";
    QTest::newRow("1024 bytes: refused")
        << 1024 << false
        << "Der Text ist mit 1024 Bytes zu lang und wird nicht gespeichert (höchstens 1023 Bytes; ein Umlaut zählt "
           "zwei).";
    QTest::newRow("1024 bytes with an umlaut: refused")
        << 1024 << true
        << "Der Text ist mit 1024 Bytes zu lang und wird nicht gespeichert (höchstens 1023 Bytes; ein Umlaut zählt "
           "zwei).";
}

void TestDirectoryInput::folderTheStoreRefuses()
{
    QFETCH(int, bytes);
    QFETCH(bool, umlaut);
    QFETCH(QString, reason);
    const QString folder = folderOfPathBytes(bytes, umlaut);
    // An empty path means that the folder could not be made; typing it would test the emptied
    // field instead.
    QVERIFY(!folder.isEmpty());
    // A known old value shows that a refused path leaves the stored one as it was.
    QVERIFY(JorvProps::setString(key, oldFolder));
    PromptRecorder recorder;
    DirectoryInput input(nullptr, oldFolder, key);
    input.setWindowTitle(QStringLiteral("Urkunden"));
    input.show();
    typeAndLeave(input, folder);
    // Unlike a wrong folder, this text stays in the field: the folder exists, only the store can't
    // take it.
    QCOMPARE(input.text(), folder);
    if (reason.isEmpty()) {
        QVERIFY(recorder.prompts.isEmpty());
        QCOMPARE(stored(), folder);
        return;
    }
    QCOMPARE(stored(), oldFolder);
    const QString warning = "Die Einstellung <b>Verzeichnis</b> wurde <b>nicht gespeichert</b>.<br><br>" + reason;
    QCOMPARE(recorder.prompts.size(), 1);
    QCOMPARE(recorder.prompts[0].text, warning);
    QCOMPARE(recorder.prompts[0].title, QStringLiteral("Urkunden"));
    QCOMPARE(recorder.prompts[0].icon, int(QMessageBox::Warning));
    QCOMPARE(recorder.prompts[0].parent, &input);

    // The kept text is tried again on the next way out.
    emit input.lineEdit()->editingFinished();
    QCOMPARE(recorder.prompts.size(), 2);
    QCOMPARE(recorder.prompts[1].text, warning);
    QCOMPARE(input.text(), folder);
    // Corrected, it is stored; a wrong folder then brings that one back.
    typeAndLeave(input, newFolder);
    QCOMPARE(stored(), newFolder);
    typeAndLeave(input, file);
    QCOMPARE(input.text(), newFolder);
    // The third prompt is the one for the file. Storing the corrected folder in between added
    // none.
    QCOMPARE(recorder.prompts.size(), 3);
    QCOMPARE(stored(), newFolder);
}

void TestDirectoryInput::unchangedFieldDoesNothing()
{
    PromptRecorder recorder;
    DirectoryInput input(nullptr, testWorkDir() + QStringLiteral("/gone"), key);
    input.show();
    QTest::keyClick(input.lineEdit(), Qt::Key_Return);
    // A line edit also emits this when it loses the focus, so leaving a field that was not edited
    // must neither warn nor store.
    emit input.lineEdit()->editingFinished();
    QVERIFY(recorder.prompts.isEmpty());
    QCOMPARE(stored(), notStored);

    // A stored folder is written again only after an edit.
    typeAndLeave(input, newFolder);
    QCOMPARE(stored(), newFolder);
    // Changes the store behind the field's back. If Return wrote the unchanged text again,
    // "elsewhere" would be lost.
    QVERIFY(JorvProps::setString(key, QStringLiteral("elsewhere")));
    QTest::keyClick(input.lineEdit(), Qt::Key_Return);
    QCOMPARE(stored(), QStringLiteral("elsewhere"));
}

void TestDirectoryInput::fieldWithoutKeyNeverStores()
{
    PromptRecorder recorder;
    DirectoryInput input(nullptr, oldFolder, nullptr);
    input.show();
    typeAndLeave(input, newFolder);
    // Meant for the folder choice that the browse button opens; it is queued before the click,
    // since the click returns only after the choice.
    recorder.queueAnswer(QMessageBox::Ok, newFolder);
    input.findChild<QPushButton*>(QStringLiteral("browseButton"))->click();
    QCOMPARE(input.text(), newFolder);
    QueryResult rows;
    // Without a key there is no name to look up, so the whole table is read to see that nothing
    // was written under any name.
    QVERIFY(db->query("SELECT key FROM JorvProps;", rows));
    QVERIFY(rows.rows.isEmpty());
    QCOMPARE(recorder.prompts.size(), 1);     // the folder choice only
    // Its check still answers.
    QCOMPARE(input.checkedPath(), newFolder);
}

void TestDirectoryInput::browse_data()
{
    QTest::addColumn<bool>("choose");
    QTest::newRow("folder chosen") << true;
    QTest::newRow("cancelled") << false;
}

void TestDirectoryInput::browse()
{
    QFETCH(bool, choose);
    PromptRecorder recorder;
    DirectoryInput input(nullptr, oldFolder, key);
    input.show();
    // An empty folder stands for a cancelled choice, as with Qt's own folder dialog.
    recorder.queueAnswer(QMessageBox::Ok, choose ? newFolder : QString());
    auto* button = input.findChild<QPushButton*>(QStringLiteral("browseButton"));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("Browse ..."));
    // Without this the click would take the focus from the line edit, and half-typed text would be
    // checked before the folder choice opens.
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    button->click();

    QCOMPARE(recorder.prompts.size(), 1);
    const UserPrompt& prompt = recorder.prompts[0];
    QCOMPARE(prompt.kind, UserPrompt::Directory);
    QCOMPARE(prompt.title, QStringLiteral("Verzeichnisauswahl"));
    QCOMPARE(prompt.directory, oldFolder);
    QCOMPARE(prompt.parent, &input);
    QCOMPARE(input.text(), choose ? newFolder : oldFolder);
    // A chosen folder is stored at once, with no Return in the field.
    QCOMPARE(stored(), choose ? newFolder : notStored);
}

void TestDirectoryInput::folderDialog_data()
{
    QTest::addColumn<bool>("withOk");
    QTest::newRow("with OK") << true;
    QTest::newRow("without OK") << false;
}

void TestDirectoryInput::folderDialog()
{
    QFETCH(bool, withOk);
    PromptRecorder recorder;
    QVERIFY(JorvProps::setString("PrintPath", newFolder));
    // The row with the null label ends the table although it has a key, and the row after it is
    // never reached. That leaves two fields.
    const DirProp rows[] = {
        { "Urkunden", key },
        { "Druck", "PrintPath" },
        { nullptr, "MELDE_IMPORT_PATH" },
        { "Nie", "NeverShown" },
    };
    DirPropDialog dialog(nullptr, rows, withOk);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Pfad Einstellung"));
    const QList<DirectoryInput*> inputs = dialog.findChildren<DirectoryInput*>();
    QCOMPARE(inputs.size(), 2);
    auto* form = dialog.findChild<QFormLayout*>();
    QVERIFY(form);
    QCOMPARE(form->rowCount(), 2);
    const auto labelOf = [form](int row) {
        return qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget())->text();
    };
    QCOMPARE(labelOf(0), QStringLiteral("<b>Urkunden:</b>"));
    QCOMPARE(labelOf(1), QStringLiteral("<b>Druck:</b>"));
    const auto inputOf = [form](int row) {
        return qobject_cast<DirectoryInput*>(form->itemAt(row, QFormLayout::FieldRole)->widget());
    };
    // The first key has no value yet, so its field starts empty; the second shows the path stored
    // above.
    QCOMPARE(inputOf(0)->text(), QString());
    QCOMPARE(inputOf(1)->text(), newFolder);

    // Each field stores under its own key.
    dialog.show();
    typeAndLeave(*inputOf(0), oldFolder);
    QCOMPARE(stored(), oldFolder);
    QCOMPARE(stored("PrintPath"), newFolder);

    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("okButton"));
    // Without the button findChild gives null. The typed folder was stored before this point, so
    // OK only closes the dialog.
    QCOMPARE(ok != nullptr, withOk);
    if (ok) {
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        ok->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    QVERIFY(recorder.prompts.isEmpty());
}

JORV_TEST_MAIN(TestDirectoryInput)

} // namespace tst_directoryinput
#include "tst_directoryinput.moc"
