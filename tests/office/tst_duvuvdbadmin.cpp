// The entries administration window in both modes: its layout, opening and
// creating entries by start number, absence and out-of-competition marks
// and the close check against editors with unsaved changes.
#include "adminbed.h"
#include "editors/acsheetedit.h"
#include "eventwatch.h"
#include "model/starter_t.h"
#include "office/duvuvdbadmin.h"
#include "office/duvuvsheetlisting.h"
#include "office/entriesimportexport.h"
#include "editors/vereinselector.h"
#include "frame/jorvcombobox.h"
#include "frame/sportlerlisting.h"
#include "frame/vereinlisting.h"
#include "import/meldeimportdialog.h"
#include "lockholder.h"
#include "running/duvuvsettings.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>
#include "testmain.h"

#include <memory>

namespace tst_duvuvdbadmin {

namespace {

// Takes the direct children only, so buttons inside the lists of the tabs are left out. They come
// in the order in which the window holds them, and the layout test compares that order too.
QStringList buttonCaptions(const QDialog& dialog)
{
    QStringList captions;
    for (const QPushButton* button : dialog.findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
        captions.append(button->text());
    return captions;
}

// Searches all levels and returns the first match, or null if no button has this caption. The
// caption must be the one displayed, dots included.
QPushButton* buttonNamed(const QDialog& dialog, const QString& caption)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == caption)
            return button;
    }
    return nullptr;
}

// Expects the sheet list and its tree to exist: the result of the first search is used unchecked.
QTreeWidget* sheetTree(const DuvuvDBAdmin& admin)
{
    return admin.findChild<DuvuvSheetListing*>()->findChild<QTreeWidget*>();
}

// Sets the mark directly on the item, as a click on the box in column 0 would. If the row is
// missing, QVERIFY ends only this helper and the test goes on, marked as failed.
void tick(const DuvuvDBAdmin& admin, int sheetId)
{
    QTreeWidgetItem* row = sheetRow(sheetTree(admin), sheetId);
    QVERIFY(row);
    row->setCheckState(0, Qt::Checked);
}

// A sheet that is not listed counts as not ticked. A check for false therefore does not prove that
// the row is still there.
bool ticked(const DuvuvDBAdmin& admin, int sheetId)
{
    const QTreeWidgetItem* row = sheetRow(sheetTree(admin), sheetId);
    return row && row->checkState(0) == Qt::Checked;
}

// A stand-in editor whose unsaved changes the test sets.
class DirtyStandIn : public EditorStandIn
{
public:
    // In the initialiser the name outside the brackets is the member, the one inside the
    // parameter.
    explicit DirtyStandIn(bool dirty)
        : EditorStandIn(nullptr, nullptr, 0, false, QStringLiteral("Verein")), dirty(dirty)
    {
    }
    // Replaces the editor's own comparison of its data by a fixed answer, so the close check can
    // be tested without editing anything.
    bool modified() override { return dirty; }
    bool dirty;
};

// A score-sheet editor whose unsaved changes the test sets.
class DirtySheetEdit : public ACSheetEdit
{
public:
    DirtySheetEdit(MeldeListeDB* db, ReglementDB* rules, int id, bool dirty)
        : ACSheetEdit(db, rules, id, false, false), dirty(dirty)
    {
    }
    bool modified() override { return dirty; }
    bool dirty;
};

} // namespace

// Each test builds its data in the bed first and opens the window afterwards. Recorders declared
// before the action take the place of the user: they note boxes, dialogs and opened editors and
// hand out the queued answers in order.
class TestDuvuvDBAdmin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layout_data();
    void layout();
    void handwertungStartsFromSetting();
    void startNumberBounds_data();
    void startNumberBounds();
    void runModeCreatesEntry_data();
    void runModeCreatesEntry();
    void refusedCreation_data();
    void refusedCreation();
    void editByNumber_data();
    void editByNumber();
    void newWithoutNumberQuestion_data();
    void newWithoutNumberQuestion();
    void newOnSheetTabAsksNumber_data();
    void newOnSheetTabAsksNumber();
    void absence_data();
    void absence();
    void absenceOnPersonTab();
    void outOfCompetition_data();
    void outOfCompetition();
    void closeCheck_data();
    void closeCheck();
    void importAndExportButtons();
    void listsOfAHeldFile_data();
    void listsOfAHeldFile();
    void numberOfAHeldFile_data();
    void numberOfAHeldFile();
    void markingOfAHeldFile_data();
    void markingOfAHeldFile();

private:
    // Holds the database and the rules which every window of these tests points to, so it must
    // outlive them. The windows are local to the test functions and are gone before cleanup()
    // runs.
    std::unique_ptr<AdminBed> bed;
};

// Runs before every data row as well, so entries and marks of one row are not seen by the next. If
// the bed is not usable, QtTest skips the test itself.
void TestDuvuvDBAdmin::init()
{
    bed = std::make_unique<AdminBed>();
    QVERIFY(bed->ok);
}

void TestDuvuvDBAdmin::cleanup()
{
    bed.reset();
}

void TestDuvuvDBAdmin::layout_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("buttons");
    // The modes differ in two buttons: "Delete" is offered only in preparation, "Fehlt" only
    // during the run. The order counts as well, since the lists are compared as a whole.
    QTest::newRow("preparation") << false << QStringLiteral("Starter bearbeiten")
                                 << QStringList{ "Bearbeiten", "Neu",        "Delete",    "außer Konkurrenz",
                                                 "Attest",     "Import...", "Export...", "Close" };
    QTest::newRow("run") << true << QStringLiteral("letzte Änderungen")
                         << QStringList{ "Bearbeiten", "Neu",       "außer Konkurrenz", "Attest",
                                         "Fehlt",      "Import...", "Export...",        "Close" };
}

void TestDuvuvDBAdmin::layout()
{
    QFETCH(bool, running);
    QFETCH(QString, title);
    QFETCH(QStringList, buttons);

    DuvuvDBAdmin admin(nullptr, &bed->office.db, &bed->rules, running);
    QCOMPARE(admin.windowTitle(), title);
    auto* tabs = admin.findChild<QTabWidget*>();
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Wertungsbogen"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Personen"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("Vereine"));
    for (int i = 0; i < 3; ++i)
        QVERIFY(!tabs->tabIcon(i).isNull());
    QVERIFY(qobject_cast<DuvuvSheetListing*>(tabs->widget(0)));

    QStringList header;
    QTreeWidgetItem* headerItem = sheetTree(admin)->headerItem();
    for (int i = 0; i < headerItem->columnCount(); ++i)
        header.append(headerItem->text(i));
    // The start number column belongs to the run mode alone; with running false the header must
    // not contain it.
    QCOMPARE(header.contains(QStringLiteral("Startnummer")), running);

    QCOMPARE(buttonCaptions(admin), buttons);
    // The box for sending mail must be there in preparation, and ticked from the start. In the run
    // mode it must be missing altogether, not just unticked.
    bool hasMailBox = false;
    for (const QCheckBox* box : admin.findChildren<QCheckBox*>()) {
        if (box->text() == QStringLiteral("Email senden")) {
            hasMailBox = true;
            QVERIFY(box->isChecked());
        }
    }
    QCOMPARE(hasMailBox, !running);
}

void TestDuvuvDBAdmin::handwertungStartsFromSetting()
{
    // Has to be set before the window is built, because the box takes its first state from the
    // setting.
    setHandwertung(true);
    bed->office.start(bed->sheet(QStringLiteral("Anna Adler")), 101);
    EditorOpenRecorder editors;
    DuvuvDBAdmin admin(nullptr, &bed->office.db, &bed->rules, true);
    QCheckBox* box = nullptr;
    for (QCheckBox* candidate : admin.findChildren<QCheckBox*>()) {
        if (candidate->text() == QStringLiteral("Handwertung"))
            box = candidate;
    }
    QVERIFY(box);
    QVERIFY(box->isChecked());

    // The number field is a direct child of the window. Without this option the search could
    // return a line edit inside one of the lists.
    auto* input = admin.findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    input->setText(QStringLiteral("101"));
    admin.openWbByNr();
    // The first lookup leaves 101 in the field, so the second one opens the same sheet again, now
    // with the box unticked.
    box->setChecked(false);
    admin.openWbByNr();
    QCOMPARE(editors.opened.size(), 2);
    QVERIFY(editors.opened.at(0).handwertung);
    QVERIFY(!editors.opened.at(1).handwertung);
    // Unticking the box changes only what this window passes to the editors; the stored setting
    // stays as it was.
    QVERIFY(isHandwertung());
}

void TestDuvuvDBAdmin::startNumberBounds_data()
{
    QTest::addColumn<int>("areas");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("message");
    // The %1 is filled per row. A number out of range is told differently from one that is in
    // range but not stored.
    const QString invalid = QStringLiteral("<b>%1</b> ist keine gültige Startnummer!");
    const QString missing = QStringLiteral("Startnummer <b>%1</b> existiert <b>nicht</b>!");
    // Valid numbers run from 100 to 99 above the areas times 100: with one area 100 to 199, with
    // three areas 100 to 399. The rows test both ends and the first number beyond each.
    QTest::newRow("1 area, 99") << 1 << 99 << invalid.arg(99);
    QTest::newRow("1 area, 100") << 1 << 100 << missing.arg(100);
    QTest::newRow("1 area, 199") << 1 << 199 << missing.arg(199);
    QTest::newRow("1 area, 200") << 1 << 200 << invalid.arg(200);
    QTest::newRow("3 areas, 99") << 3 << 99 << invalid.arg(99);
    QTest::newRow("3 areas, 100") << 3 << 100 << missing.arg(100);
    QTest::newRow("3 areas, 399") << 3 << 399 << missing.arg(399);
    QTest::newRow("3 areas, 400") << 3 << 400 << invalid.arg(400);
    // The 0 stands for input that is not a number: the test then types "x", and the message is
    // expected to show 0.
    QTest::newRow("no number") << 2 << 0 << invalid.arg(0);
}

void TestDuvuvDBAdmin::startNumberBounds()
{
    QFETCH(int, areas);
    QFETCH(int, number);
    QFETCH(QString, message);

    // The upper bound depends on this setting, so it is made before the window exists.
    setAreaCount(areas);
    EditorOpenRecorder editors;
    DuvuvDBAdmin admin(nullptr, &bed->office.db, &bed->rules, false);
    auto* input = admin.findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    input->setText(number ? QString::number(number) : QStringLiteral("x"));
    PromptRecorder user;
    // Return in the number field starts the lookup, without any button.
    QTest::keyClick(input, Qt::Key_Return);

    QCOMPARE(user.prompts.size(), 1);
    QCOMPARE(user.prompts.at(0).text, message);
    QCOMPARE(user.prompts.at(0).title, QStringLiteral("Rorezariviveze-Qt"));
    // In preparation an unknown number only gives a message; neither an editor nor a new entry may
    // come of it.
    QVERIFY(editors.opened.isEmpty());
    QCOMPARE(sheetTree(admin)->topLevelItemCount(), 0);
}

void TestDuvuvDBAdmin::runModeCreatesEntry_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("handwertung");
    // The rows cover a lowest and a highest number of an area. The second also has manual scoring
    // switched on, which must reach the editor.
    QTest::newRow("first number of area 1") << 100 << false;
    QTest::newRow("last number of area 2, manual scoring") << 299 << true;
}

// A late entry: the new, empty entry of discipline 1 is stored with its
// start number and its editor opens, without a question (it has no
// athletes whose class could be checked yet).
void TestDuvuvDBAdmin::runModeCreatesEntry()
{
    QFETCH(int, number);
    QFETCH(bool, handwertung);
    setHandwertung(handwertung);
    EditorOpenRecorder editors;
    DuvuvDBAdmin admin(nullptr, &bed->office.db, &bed->rules, true);
    auto* input = admin.findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    input->setText(QString::number(number));
    PromptRecorder user;
    QTest::keyClick(input, Qt::Key_Return);

    QVERIFY(user.prompts.isEmpty());
    // Looks the entry up by its number in the database, so the test notices an entry stored
    // without its place in the start list.
    const int id = bed->office.db.getWbIdByStartNr(number);
    QVERIFY(id > 0);
    ACCompetitorData stored;
    QVERIFY(bed->office.db.getACCompetitorById(stored, id));
    QCOMPARE(stored.getDisci(), 1);
    QVERIFY(stored.team.regulars.isEmpty());
    QCOMPARE(stored.StartNr, number);
    QCOMPARE(editors.opened.size(), 1);
    QCOMPARE(editors.opened.at(0).kind, QStringLiteral("sheet"));
    QCOMPARE(editors.opened.at(0).id, id);
    QCOMPARE(editors.opened.at(0).handwertung, handwertung);
    // No class was added to the competition on the entry's behalf.
    for (int gender : { 1, 2 }) {
        for (int ageClass = 0; ageClass <= 7; ++ageClass)
            QVERIFY(!isDisziIncluded(makeCombinedID(1, gender, ageClass)));
    }
    // The open window must list the new entry without being reopened.
    QVERIFY(sheetRow(sheetTree(admin), id));
}

void TestDuvuvDBAdmin::refusedCreation_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("told");
    // Two of the three rows share this text: for the user it makes no difference at which write
    // the file failed.
    const QString failed = QStringLiteral(
        "Der Starter <b>150</b> konnte nicht angelegt werden!<br><br>Die Wettkampfdatenbank hat den neuen Starter "
        "nicht gespeichert. Bitte versuchen Sie es noch einmal; die Ursache steht in der Protokolldatei.");
    // Here a receiver says no, which is not a failure of the file; the text is therefore shorter
    // and names no cause.
    QTest::newRow("refused by a receiver of the hook") << QStringLiteral("hook")
                                                       << QStringLiteral("Der Starter <b>150</b> wurde nicht angelegt.");
    QTest::newRow("file locked by another program") << QStringLiteral("lock") << failed;
    QTest::newRow("start list refuses the number") << QStringLiteral("start list") << failed;
}

// A late entry that cannot be made leaves nothing behind (no entry without
// start number, no editor) and is told in words, a failure of the file apart
// from the user's own no; the database's own text goes to the log only.
void TestDuvuvDBAdmin::refusedCreation()
{
    QFETCH(QString, refusal);
    QFETCH(QString, told);
    RorezarivIvezeDB& db = bed->office.db;
    const int before = db.countStarters();
    EditorOpenRecorder editors;
    DuvuvDBAdmin admin(nullptr, &db, &bed->rules, true);
    // The connection below is tied to this object and ends with it, so the refusal cannot outlast
    // the test.
    QObject refuser;
    std::unique_ptr<LockHolder> other;
    if (refusal == QLatin1String("hook")) {
        // The flag is passed by reference, and setting it to false inside the signal stops the
        // creation.
        connect(&db, &MeldeListeDB::competitorHook, &refuser, [](ACCompetitorData&, bool& ok) { ok = false; });
    } else if (refusal == QLatin1String("lock")) {
        // With a reserved lock on an SQLite file others can still read but not write. The search
        // for number 150 therefore succeeds and finds nothing, and only storing the new entry
        // fails.
        other = std::make_unique<LockHolder>(db.fileName, LockHolder::Reserved);
        QVERIFY(other->took());
    } else {
        // The trigger makes only inserts into the start list fail. The unchanged number of
        // starters below then shows that the entry itself does not remain without a number.
        QVERIFY(db.exec("CREATE TRIGGER closedList BEFORE INSERT ON starterliste "
                        "BEGIN SELECT RAISE(ABORT, 'starterliste closed'); END;"));
    }
    auto* input = admin.findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    input->setText(QStringLiteral("150"));
    PromptRecorder user;
    // Set up just before the action, so it holds the messages of this attempt.
    DebugLog log;
    admin.openWbByNr();
    // Frees the file before the checks below read it again. In the rows without a lock there is
    // nothing to release.
    other.reset();

    QCOMPARE(user.prompts.size(), 1);
    QCOMPARE(user.prompts.at(0).title, QStringLiteral("Rorezariviveze-Qt"));
    QCOMPARE(user.prompts.at(0).text, told);
    // Copied before the next calls on the database, which could replace the text.
    const QString reason = db.lastError;
    QVERIFY(!reason.isEmpty());
    // The box only points to the log, so the actual reason has to be found there, together with
    // the number it belongs to.
    QVERIFY2(log.has(QStringLiteral("DuvuvDBAdmin::openWbByNr() StartNr=150 not created: ") + reason),
             qPrintable(log.lines().join(QLatin1Char('\n'))));
    // A transaction left open would keep the file locked and take later changes into a write that
    // was given up.
    QVERIFY(!db.inTransaction());
    QVERIFY(db.getWbIdByStartNr(150) < 1);
    QCOMPARE(db.countStarters(), before);
    QVERIFY(editors.opened.isEmpty());
}

void TestDuvuvDBAdmin::editByNumber_data()
{
    // The number goes first on every tab: even with the persons or the clubs in front, a start
    // number opens the score sheet.
    QTest::addColumn<int>("tab");
    QTest::newRow("sheets") << 0;
    QTest::newRow("persons") << 1;
    QTest::newRow("clubs") << 2;
}

void TestDuvuvDBAdmin::editByNumber()
{
    QFETCH(int, tab);
    const int sheet = bed->sheet(QStringLiteral("Anna Adler"));
    bed->office.start(sheet, 104);
    EditorOpenRecorder editors;
    DuvuvDBAdmin admin(nullptr, &bed->office.db, &bed->rules, false);
    admin.findChild<QTabWidget*>()->setCurrentIndex(tab);
    auto* input = admin.findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    input->setText(QStringLiteral("104"));
    // No row is selected, so the sheet can be found only by the number in the field.
    admin.openSelected();

    QCOMPARE(editors.opened.size(), 1);
    QCOMPARE(editors.opened.at(0).kind, QStringLiteral("sheet"));
    QCOMPARE(editors.opened.at(0).id, sheet);
    // After opening through this button the field is emptied. Otherwise the next click would open
    // the same number again instead of the selected row.
    QVERIFY(input->text().isEmpty());
}

void TestDuvuvDBAdmin::newWithoutNumberQuestion_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("kind");
    // Only score sheets have a start number, so a new person or club opens its editor directly.
    QTest::newRow("persons") << 1 << QStringLiteral("person");
    QTest::newRow("clubs") << 2 << QStringLiteral("club");
}

void TestDuvuvDBAdmin::newWithoutNumberQuestion()
{
    QFETCH(int, tab);
    QFETCH(QString, kind);
    EditorOpenRecorder editors;
    DuvuvDBAdmin admin(nullptr, &bed->office.db, &bed->rules, true);
    admin.findChild<QTabWidget*>()->setCurrentIndex(tab);
    PromptRecorder user;
    admin.openNew();

    QVERIFY(user.dialogs.isEmpty());
    QVERIFY(user.prompts.isEmpty());
    QCOMPARE(editors.opened.size(), 1);
    QCOMPARE(editors.opened.at(0).kind, kind);
    // The id 0 stands for a record that is not stored yet.
    QCOMPARE(editors.opened.at(0).id, 0);
}

void TestDuvuvDBAdmin::newOnSheetTabAsksNumber_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void TestDuvuvDBAdmin::newOnSheetTabAsksNumber()
{
    QFETCH(bool, accept);
    EditorOpenRecorder editors;
    DuvuvDBAdmin admin(nullptr, &bed->office.db, &bed->rules, true);
    PromptRecorder user;
    // These values are read inside the dialog function, since the dialog is gone when openNew()
    // returns.
    int minimum = 0;
    int maximum = 0;
    int initial = 0;
    user.queueDialog([&](QDialog& dialog) {
        // The cast is unchecked: it relies on the number question being a QInputDialog, which the
        // title check below supports only afterwards.
        auto& box = static_cast<QInputDialog&>(dialog);
        minimum = box.intMinimum();
        maximum = box.intMaximum();
        initial = box.intValue();
        // The number is set for Cancel as well. That row thus shows that a value already entered
        // is dropped and not used after all.
        box.setIntValue(230);
        return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    admin.openNew();

    QCOMPARE(user.dialogs.size(), 1);
    QCOMPARE(user.dialogs.at(0).title, QStringLiteral("Startnummer"));
    QCOMPARE(minimum, 100);
    QCOMPARE(maximum, 400);
    QCOMPARE(initial, 100);
    const int id = bed->office.db.getWbIdByStartNr(230);
    auto* input = admin.findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    if (accept) {
        QVERIFY(id > 0);
        // The accepted number is put into the field, as if it had been typed there, and leads to a
        // new entry and its editor.
        QCOMPARE(input->text(), QStringLiteral("230"));
        QCOMPARE(editors.opened.size(), 1);
        QCOMPARE(editors.opened.at(0).id, id);
    } else {
        QVERIFY(id < 1);
        QVERIFY(input->text().isEmpty());
        QVERIFY(editors.opened.isEmpty());
    }
}

void TestDuvuvDBAdmin::absence_data()
{
    QTest::addColumn<int>("before");   // state before: 7 none, 5/6 marked, 4 judged
    QTest::addColumn<bool>("attest");
    QTest::addColumn<QList<int>>("actions"); // the action clicked per question; -1: No
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("judgements");
    QTest::addColumn<QStringList>("texts"); // the start of each box

    // These are only the beginnings of the boxes. The names of the starters follow, and %1 becomes
    // "OHNE" or "MIT" depending on the mark asked for.
    const QString confirm = QStringLiteral("Sollen folgende Starter wirklich als fehlend <b>%1 Attest</b>");
    const QString again = QStringLiteral("Die folgende Starter sind <b>bereits als Attest/Fehlt gekennzeichnet</b>");
    const QString judged = QStringLiteral("Die folgenden Starter wurde bereits gewerted!");
    QTest::newRow("mark absent") << 7 << false << QList<int>{ 0 } << 6 << 1 << QStringList{ confirm.arg("OHNE") };
    QTest::newRow("mark certificate") << 7 << true << QList<int>{ 0 } << 5 << 1 << QStringList{ confirm.arg("MIT") };
    QTest::newRow("No marks nothing") << 7 << false << QList<int>{ -1 } << 7 << 0 << QStringList{ confirm.arg("OHNE") };
    // A sheet already marked brings two boxes: the first asks what to do, the second confirms the
    // new mark. State 5 becomes 6, and there is still one judgement because the old mark is
    // replaced and not added to.
    QTest::newRow("marked again") << 5 << false << QList<int>{ 0, 0 } << 6 << 1
                                  << QStringList{ again, confirm.arg("OHNE") };
    // The second button of the first box takes the mark away. No confirmation follows, and no
    // judgement is left.
    QTest::newRow("starts after all") << 6 << true << QList<int>{ 1 } << 7 << 0 << QStringList{ again };
    // Nothing is asked here. The one judgement is the score entered by the test, which an absence
    // mark must not touch.
    QTest::newRow("judged") << 4 << false << QList<int>{} << 4 << 1 << QStringList{ judged };
}

void TestDuvuvDBAdmin::absence()
{
    QFETCH(int, before);
    QFETCH(bool, attest);
    QFETCH(QList<int>, actions);
    QFETCH(int, after);
    QFETCH(int, judgements);
    QFETCH(QStringList, texts);

    // The angle brackets are part of the name on purpose: the boxes show rich text, and an
    // unescaped <Adler> would be taken for a tag and vanish.
    const int sheet = bed->sheet(QStringLiteral("Anna <Adler>"));
    // The last argument chooses the mark: true gives state 5, with a certificate, false gives
    // state 6, without.
    if (before == 5 || before == 6)
        QVERIFY(bed->office.db.setAbsent(sheet, bed->office.competition, before == 5));
    else if (before == 4)
        QVERIFY(bed->office.judge(sheet, 1, 4, 10, 10) > 0);
    DuvuvDBAdmin admin(nullptr, &bed->office.db, &bed->rules, true);
    tick(admin, sheet);

    PromptRecorder user;
    // The answers must be queued in the order of the boxes, all before the action, because each
    // box waits for its answer within the call.
    for (int action : actions) {
        if (action < 0)
            user.queueAnswer(QMessageBox::No);
        else
            user.queueAction(action);
    }
    if (attest)
        admin.attest();
    else
        admin.attestFehlt();

    // Comparing the counts first keeps the loop from reading a box that never came, and also finds
    // one too many.
    QCOMPARE(user.prompts.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        QVERIFY2(user.prompts.at(i).text.startsWith(texts.at(i)), qPrintable(user.prompts.at(i).text));
        // The name ends each box, escaped and enclosed in the two direction characters U+2068 and
        // U+2069.
        QVERIFY(user.prompts.at(i).text.endsWith(QStringLiteral("\u2068Anna &lt;Adler&gt;\u2069<br>")));
        QCOMPARE(user.prompts.at(i).title, QStringLiteral("letzte Änderungen"));
    }
    // Only the box about an existing mark has buttons of its own. The first takes its word from
    // the mark now asked for, not from the one stored.
    if (before == 5 || before == 6) {
        const QString word = attest ? QStringLiteral("MIT") : QStringLiteral("OHNE");
        const QList<PromptButton>& buttons = user.prompts.at(0).actions;
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(buttons.at(0).text, word + QStringLiteral(" Attest"));
        QCOMPARE(buttons.at(1).text, QStringLiteral("Starten"));
    }
    QCOMPARE(bed->latestState(sheet), after);
    QCOMPARE(bed->judgementCount(sheet), judgements);
    // The tick is removed whatever the outcome, even after No, so the next action does not hit the
    // same sheet by accident.
    QVERIFY(!ticked(admin, sheet));
}

void TestDuvuvDBAdmin::absenceOnPersonTab()
{
    const int sheet = bed->sheet(QStringLiteral("Anna Adler"));
    DuvuvDBAdmin admin(nullptr, &bed->office.db, &bed->rules, false);
    tick(admin, sheet);
    // The sheet stays ticked while another tab is in front. Both actions go by the tab and must
    // not mark a sheet the user cannot see.
    admin.findChild<QTabWidget*>()->setCurrentIndex(1);
    PromptRecorder user;
    admin.attest();
    admin.ooc();

    QCOMPARE(user.prompts.size(), 2);
    QCOMPARE(user.prompts.at(0).text,
             QStringLiteral("Es kann nur <b>Startern</b> ein Attest/Fehlt zugewiesen werden!"));
    QCOMPARE(user.prompts.at(1).text,
             QStringLiteral("Es kann nur <b>Startern</b> ein außer Konkurrenz zugewiesen werden!"));
    // The refusal stores nothing and also keeps the tick, unlike an action that was carried out or
    // declined on the sheet tab.
    QCOMPARE(bed->judgementCount(sheet), 0);
    QVERIFY(!bed->office.db.isOOC(bed->office.competition, sheet));
    QVERIFY(ticked(admin, sheet));
}

void TestDuvuvDBAdmin::outOfCompetition_data()
{
    QTest::addColumn<bool>("before");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("after");
    QTest::addColumn<bool>("ticksCleared");
    // No is an answer of its own here: it takes an existing mark away. Only Cancel leaves the
    // marks as they are, and it also keeps the ticks, so the user can start again with the same
    // selection.
    QTest::newRow("Yes") << false << int(QMessageBox::Yes) << true << true;
    QTest::newRow("No") << true << int(QMessageBox::No) << false << true;
    QTest::newRow("Cancel") << true << int(QMessageBox::Cancel) << true << false;
}

void TestDuvuvDBAdmin::outOfCompetition()
{
    QFETCH(bool, before);
    QFETCH(int, answer);
    QFETCH(bool, after);
    QFETCH(bool, ticksCleared);

    const int anna = bed->sheet(QStringLiteral("Anna Adler"));
    const int berta = bed->sheet(QStringLiteral("Berta Bär"));
    const int competition = bed->office.competition;
    // Both sheets start in the same state, so that one answer has to change or keep both.
    if (before) {
        bed->office.db.setOOC(competition, anna);
        bed->office.db.setOOC(competition, berta);
    }
    DuvuvDBAdmin admin(nullptr, &bed->office.db, &bed->rules, false);
    tick(admin, anna);
    tick(admin, berta);
    PromptRecorder user;
    user.queueAnswer(answer);
    admin.ooc();

    QCOMPARE(user.prompts.size(), 1);
    // The question gives the number of ticked sheets, here two, and is asked once for all of them.
    QVERIFY(user.prompts.at(0).text.startsWith(QStringLiteral("Wollen Sie die 2 Starter als")));
    QCOMPARE(user.prompts.at(0).buttons, int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel));
    QCOMPARE(user.prompts.at(0).defaultButton, int(QMessageBox::Yes));
    for (int sheet : { anna, berta }) {
        QCOMPARE(bed->office.db.isOOC(competition, sheet), after);
        // The mark must show in the list right away, as " (AK)" after the text of the first
        // column, and disappear when it is removed.
        QCOMPARE(sheetRow(sheetTree(admin), sheet)->text(0).endsWith(QStringLiteral(" (AK)")), after);
        QCOMPARE(ticked(admin, sheet), !ticksCleared);
    }
}

void TestDuvuvDBAdmin::closeCheck_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("dirty");
    QTest::newRow("clean sheet editor") << QStringLiteral("sheet") << false;
    QTest::newRow("modified sheet editor") << QStringLiteral("sheet") << true;
    QTest::newRow("clean stand-in") << QStringLiteral("stand-in") << false;
    QTest::newRow("modified stand-in") << QStringLiteral("stand-in") << true;
}

void TestDuvuvDBAdmin::closeCheck()
{
    QFETCH(QString, kind);
    QFETCH(bool, dirty);
    const int sheet = bed->sheet(QStringLiteral("Anna Adler"));
    DuvuvDBAdmin admin(nullptr, &bed->office.db, &bed->rules, false);
    // Shown because the test later reads isVisible(); a window never shown would look closed from
    // the start.
    admin.show();
    // A QPointer becomes null when its editor is deleted, so the checks below can ask for an
    // editor that closing has already removed.
    QPointer<JorvDialog> editor;
    if (kind == QStringLiteral("sheet"))
        editor = new DirtySheetEdit(&bed->office.db, &bed->rules, sheet, dirty);
    else
        editor = new DirtyStandIn(dirty);
    editor->show();
    // A stand-in opened by a list, clean, is closed either way.
    QPointer<JorvDialog> club = openClubEditor(&bed->office.db, &bed->rules, bed->club, false);
    QVERIFY(club);

    PromptRecorder user;
    // close() returns false when the window refuses to go. One editor with unsaved changes is
    // enough for that, and the window then stays open.
    QCOMPARE(admin.close(), !dirty);
    QCOMPARE(admin.isVisible(), dirty);
    // Closing may take effect only in the event loop, so the test waits; a deleted editor and a
    // hidden one both count as closed.
    QTRY_VERIFY(!club || !club->isVisible());
    if (dirty) {
        QVERIFY(editor && editor->isVisible());
        // The refusal is not told within close() itself.
        QVERIFY(user.prompts.isEmpty());
        // Told half a second later: as the close's timer runs out.
        QTimer* later = admin.findChild<QTimer*>(QStringLiteral("closeFailedTimer"), Qt::FindDirectChildrenOnly);
        QVERIFY(later && later->isActive());
        QCOMPARE(later->interval(), 500);
        // Counts how often the timer has fired. The handler below notes this count with each box,
        // so the list {1} means one box, shown after the first timeout and not before.
        int ranOut = 0;
        const EventWatch ticks(later, QEvent::Timer, [&] { ++ranOut; });
        QList<int> ranOutWhenTold;
        // Puts a handler in front of the recorder, which still gets every box. The lambda refers
        // to the variable that this very call fills, so no box may come up before the assignment
        // is done.
        const UserPromptHandler recording = setUserPromptHandler([&](const UserPrompt& prompt) {
            ranOutWhenTold << ranOut;
            return recording(prompt);
        });
        QTRY_COMPARE(user.prompts.size(), 1);
        // The handler holds references to local variables and has to be taken out before they go
        // out of scope.
        setUserPromptHandler(recording);
        QCOMPARE(ranOutWhenTold, QList<int>{1});
        QCOMPARE(user.prompts.at(0).text,
                 QStringLiteral("<b>Bitte schliessen Sie die Fenster</b> mit bearbeiteten Daten."));
        QCOMPARE(user.prompts.at(0).icon, int(QMessageBox::Warning));
        // An editor with unsaved changes was not closed by the window, so the test removes it
        // itself.
        delete editor.data();
    } else {
        // A clean editor is not only hidden but deleted, which happens later in the event loop.
        QTRY_VERIFY(!editor);
        QVERIFY(user.prompts.isEmpty());
    }
    // If the club editor is already deleted, the pointer is null and this does nothing.
    delete club.data();
}

void TestDuvuvDBAdmin::importAndExportButtons()
{
    const int sheet = bed->sheet(QStringLiteral("Anna Adler"));
    DuvuvDBAdmin admin(nullptr, &bed->office.db, &bed->rules, false);
    QList<QPair<bool, bool>> imports; // interactive, last change only
    // Replaces the import itself, so that only the way it is called is tested. Returning false
    // reports that nothing was imported; the former runner is put back below, as the next test
    // would otherwise call a lambda with a dangling reference.
    const EntriesImportRunner previous = setEntriesImportRunner(
        [&imports](MeldeImportDialog& dialog, MeldeListeDB*, ReglementDB*, bool lastChangeOnly) {
            imports.append({ dialog.interactive, lastChangeOnly });
            return false;
        });
    PromptRecorder user;
    // The button leads to an import with its dialog, while importLastChange() further down runs
    // without one and asks for the last change only.
    buttonNamed(admin, QStringLiteral("Import..."))->click();
    tick(admin, sheet);
    // Answers the one question that comes up during the next two calls.
    user.queueAnswer(QMessageBox::Yes);
    admin.importLastChange();
    admin.exportWB();
    setEntriesImportRunner(previous);

    // The order matters: first the button with dialog and all changes, then the call without
    // dialog and with the last change only.
    QCOMPARE(imports, (QList<QPair<bool, bool>>{ { true, false }, { false, true } }));
    QCOMPARE(user.prompts.size(), 1);
    QVERIFY(user.prompts.first().text.startsWith(QStringLiteral("Soll der Starter:")));
    QCOMPARE(user.prompts.first().title, admin.windowTitle());
    QCOMPARE(user.dialogs.size(), 1);
    QCOMPARE(user.dialogs.first().className, QStringLiteral("DateiDialog"));
    QVERIFY(sheetRow(sheetTree(admin), sheet));
}

void TestDuvuvDBAdmin::listsOfAHeldFile_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("hold");   // "", "exclusive", "read": another program's
    // Two modes times three states of the file give six rows. An empty hold means that no other
    // program has the file open.
    for (const bool running : {true, false}) {
        const QByteArray window = running ? "letzte Änderungen" : "Starter bearbeiten";
        QTest::newRow(window + ", file free") << running << QString();
        QTest::newRow(window + ", another program holds the file") << running << QStringLiteral("exclusive");
        QTest::newRow(window + ", another program reads the file") << running << QStringLiteral("read");
    }
}

// The window opened while another program holds the file shows no empty
// competition: each list says that the file is in use and that it is read
// once the file is free, and then fills by itself, with the judged sheet
// greyed and the absent one struck through, and the club filter offers
// every club. A file another program only reads is listed at once.
void TestDuvuvDBAdmin::listsOfAHeldFile()
{
    QFETCH(bool, running);
    QFETCH(QString, hold);
    // A second club, so that the club filter has more than the club of the bed to offer.
    const int otherClub = bed->office.club(QStringLiteral("RSV Adler"), QStringLiteral("BDR"));
    QVERIFY(otherClub > 0);
    const int anna = bed->sheet(QStringLiteral("Anna Adler"));
    const int berta = bed->sheet(QStringLiteral("Berta Bauer"));
    const int rider = bed->office.athlete(QStringLiteral("Clara"), QStringLiteral("Clara Conrad"), otherClub);
    const int clara = bed->office.entry(QStringLiteral("Clara Conrad"), otherClub, 1, {rider}, 0);
    QVERIFY(anna > 0 && berta > 0 && clara > 0);
    bed->office.start(anna, 101);
    bed->office.start(berta, 102);
    bed->office.start(clara, 103);
    // One sheet is judged, one absent and one untouched, so that each of the three ways a row can
    // look is present.
    QVERIFY(bed->office.judge(anna, 1, JudgementFinal, 100, 200) > 0);
    QVERIFY(bed->office.db.setAbsent(berta, bed->office.competition, false));
    PromptRecorder prompts;

    // The file has to be held before the window is built, because the lists are read for the first
    // time then. In the rows with a free file there is no holder, hence the check for null.
    const auto other = otherProgram(bed->office.db.fileName, hold);
    QVERIFY(!other || other->took());
    DuvuvDBAdmin admin(nullptr, &bed->office.db, &bed->rules, running);
    // The order of the lists must match the numbers below: three sheets, three persons and two
    // clubs.
    const QList<JorvDBListing*> lists{admin.findChild<DuvuvSheetListing*>(), admin.findChild<SportlerListing*>(),
                                      admin.findChild<VereinListing*>()};
    const QList<int> rows{3, 3, 2};
    QComboBox* clubFilter = admin.findChild<VereinSelector*>()->comboBox();
    // The label may not exist at all in a list that never failed to read, so the result can be
    // null.
    const auto notice = [](JorvDBListing* list) { return list->findChild<QLabel*>(QStringLiteral("readNotice")); };
    const auto tree = [](JorvDBListing* list) { return list->findChild<QTreeWidget*>(QStringLiteral("tree")); };

    if (hold == QLatin1String("exclusive")) {
        for (JorvDBListing* list : lists) {
            QCOMPARE(tree(list)->topLevelItemCount(), 0);
            QVERIFY(notice(list) && !notice(list)->isHidden());
            QCOMPARE(notice(list)->text(),
                     QStringLiteral("Die Liste kann gerade nicht gelesen werden: Die Datei wird gerade von einem "
                                    "anderen Programm benutzt.\nSie wird wieder gelesen, sobald die Datei frei ist."));
        }
        // Nothing to choose but every club.
        QCOMPARE(clubFilter->count(), 1);
        // Told in the window, not in boxes.
        QCOMPARE(prompts.prompts.size(), 0);
        // Nothing is reloaded by the test: after the release the lists must notice by themselves
        // that the file is free.
        other->release();
        // Read by itself once the file is free.
        for (int i = 0; i < lists.size(); ++i)
            QTRY_COMPARE(tree(lists.at(i))->topLevelItemCount(), rows.at(i));
    }
    // Applies to all rows. In the "read" case the other program still has the file open here, and
    // the lists must be full at once, without waiting.
    for (int i = 0; i < lists.size(); ++i) {
        QCOMPARE(tree(lists.at(i))->topLevelItemCount(), rows.at(i));
        QVERIFY(!notice(lists.at(i)) || notice(lists.at(i))->isHidden());
    }
    // One item for every club plus the two clubs by name. The filter may fill a little after the
    // lists, hence the waiting check.
    QTRY_COMPARE(clubFilter->count(), 3);
    QTreeWidget* sheets = tree(lists.first());
    // The judged sheet is disabled, the absent one struck through; the third row must have
    // neither, so the marks cannot simply be set on all rows.
    QVERIFY(!(sheetRow(sheets, anna)->flags() & Qt::ItemIsEnabled));
    QVERIFY(sheetRow(sheets, berta)->font(0).strikeOut());
    QVERIFY(sheetRow(sheets, clara)->flags() & Qt::ItemIsEnabled);
    QVERIFY(!sheetRow(sheets, clara)->font(0).strikeOut());
    QCOMPARE(prompts.prompts.size(), 0);
}

void TestDuvuvDBAdmin::numberOfAHeldFile_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("number");
    // Only 101 is in the start list. 102 is a valid number without an entry, which the run mode
    // would normally turn into a new one.
    QTest::newRow("letzte Änderungen, a stored number") << true << 101;
    QTest::newRow("letzte Änderungen, a number not stored") << true << 102;
    QTest::newRow("Starter bearbeiten, a stored number") << false << 101;
    QTest::newRow("Starter bearbeiten, a number not stored") << false << 102;
}

// A start number looked up while another program holds the file is
// neither taken for one that does not exist nor given a new entry: the box
// says that it cannot be looked up, in the program's words. Once the file
// is free, the number opens its sheet or is handled as before.
void TestDuvuvDBAdmin::numberOfAHeldFile()
{
    QFETCH(bool, running);
    QFETCH(int, number);
    const int sheet = bed->sheet(QStringLiteral("Anna Adler"));
    bed->office.start(sheet, 101);
    EditorOpenRecorder editors;
    DuvuvDBAdmin admin(nullptr, &bed->office.db, &bed->rules, running);
    auto* input = admin.findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    PromptRecorder user;
    {
        // An exclusive lock keeps others even from reading, so the lookup has no result at all.
        // The block ends the lock before the second attempt.
        LockHolder other(bed->office.db.fileName, LockHolder::Exclusive);
        QVERIFY(other.took());
        input->setText(QString::number(number));
        admin.openWbByNr();
        QCOMPARE(user.prompts.size(), 1);
        QCOMPARE(user.prompts.first().text,
                 QStringLiteral("Die Startnummer <b>%1</b> kann nicht gesucht werden:<br>").arg(number)
                     + JorvDB::heldText().toHtmlEscaped());
        QVERIFY(editors.opened.isEmpty());
    }
    // Still only Anna's sheet: the failed lookup must not have been taken for a free number.
    QCOMPARE(bed->office.db.count("starter"), 1);
    // From here on only the boxes of the second attempt count. The number is still in the field
    // and is not typed again.
    user.prompts.clear();
    admin.openWbByNr();
    // 101 opens its sheet in both modes. 102 gets a new entry in the run mode, with an id other
    // than Anna's, and in preparation only the message that it does not exist.
    if (number == 101 || running) {
        QCOMPARE(editors.opened.size(), 1);
        QCOMPARE(editors.opened.first().id == sheet, number == 101);
    } else {
        QCOMPARE(user.prompts.size(), 1);
        QCOMPARE(user.prompts.first().text, QStringLiteral("Startnummer <b>102</b> existiert <b>nicht</b>!"));
    }
}

void TestDuvuvDBAdmin::markingOfAHeldFile_data()
{
    QTest::addColumn<QString>("mark");   // "attest", "absent" or "ooc"
    QTest::addColumn<bool>("held");
    for (const char* mark : {"attest", "absent", "ooc"}) {
        // Three marks, each with the file free and held, give six rows. QtTest stores the plain C
        // string as a QString, which fits the type of the column.
        QTest::addRow("%s, file free", mark) << mark << false;
        QTest::addRow("%s, another program holds the file", mark) << mark << true;
    }
}

// Sheets marked while another program holds the file are marked in no
// competition the file did not name: one box says why, in the program's
// words, and nothing is stored. With the file free they are marked in the
// current competition.
void TestDuvuvDBAdmin::markingOfAHeldFile()
{
    QFETCH(QString, mark);
    QFETCH(bool, held);
    const int anna = bed->sheet(QStringLiteral("Anna Adler"));
    DuvuvDBAdmin admin(nullptr, &bed->office.db, &bed->rules, true);
    tick(admin, anna);
    // Taken before the lock, as the content to compare with afterwards.
    const QStringList before = freshView(bed->office.db.fileName);
    PromptRecorder user;
    DebugLog log;
    {
        // The file is held only after the window has read its lists and the sheet is ticked, so
        // the lock meets nothing but the marking.
        const auto other = held ? std::make_unique<LockHolder>(bed->office.db.fileName, LockHolder::Exclusive)
                                : nullptr;
        // Queued in the held case too. There the only box must be the notice, so the question
        // itself must not have been asked.
        if (mark == QLatin1String("ooc"))
            user.queueAnswer(QMessageBox::Yes);
        else
            user.queueAction(0);
        if (mark == QLatin1String("ooc"))
            admin.ooc();
        else if (mark == QLatin1String("attest"))
            admin.attest();
        else
            admin.attestFehlt();
    }
    // Checked after the block, when the lock is gone and the file can be read again.
    if (held) {
        QCOMPARE(user.prompts.size(), 1);
        QCOMPARE(user.prompts.first().text,
                 QStringLiteral("Die Starter können gerade nicht gekennzeichnet werden:<br>")
                     + JorvDB::heldText().toHtmlEscaped());
        QCOMPARE(freshView(bed->office.db.fileName), before);
    } else if (mark == QLatin1String("ooc")) {
        QVERIFY(bed->office.db.isOOC(bed->office.competition, anna));
    } else {
        // With the file free the same calls give state 5 with a certificate and 6 without.
        QCOMPARE(bed->latestState(anna), mark == QLatin1String("attest") ? 5 : 6);
    }
    // Holds for every row: no warning about a value used without a successful read may appear in
    // the log, whether the file was held or not.
    QCOMPARE(log.lines(QtWarningMsg).filter(QStringLiteral("not read outside a read")), QStringList());
}

JORV_TEST_MAIN(TestDuvuvDBAdmin)

} // namespace tst_duvuvdbadmin
#include "tst_duvuvdbadmin.moc"
