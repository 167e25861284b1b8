// The competition editor: inserting a typed name, the overwrite question and
// its answers, saving without changes, the change lines, a refused insert,
// single-competition mode, stored competitions of the past, the earliest day
// of a new competition and a competition picked in the web calendar.
#include "editors/wettkampfedit.h"
#include "entriesfixture.h"
#include "frame/jorvcombobox.h"
#include "frame/jorvdateedit.h"
#include "frame/jorvdbselector.h"
#include "model/rorezarivivezedb.h"
#include "testsupport.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include "testmain.h"

namespace tst_wettkampfedit {

namespace {

// Read once at program start, so the dates a test stores and the dates it expects are counted from
// the same day.
const QDate today = QDate::currentDate();

// A database file of its own for one test. The rows are written and read straight through the
// database, not through the editor, so a check on them shows what was really stored.
struct Bed
{
    // The false opens the file for writing. The path is kept because some tests close this
    // database and open the same file again read-only.
    bool open(const QString& name)
    {
        path = tempFilePath(name);
        return db.open(path, false);
    }
    int add(const QString& name, const QString& ort, const QString& organiser, const QDate& date)
    {
        // Date and organiser change places here: this helper takes the organiser first,
        // newCompetition the date.
        Competition c = newCompetition(name, ort, date, organiser);
        return db.insertWettkampf(c);
    }
    // A new database holding "Pokal" in "Halle" by "RSV" on the day.
    int openWithPokal(const QString& file, const QDate& date)
    {
        // A file that can't be opened gives 0, which no stored competition has, so callers check
        // for an id above 0 before they go on.
        return open(file) ? add(QStringLiteral("Pokal"), QStringLiteral("Halle"), QStringLiteral("RSV"), date) : 0;
    }
    Competition get(int id)
    {
        Competition c;
        db.getWettkampf(c, id);
        return c;
    }
    // Counts the competitions by reading the whole list, so an extra row shows up even if the
    // editor doesn't list it.
    int count()
    {
        JorvDBList<Competition> list;
        db.getWettkaempfe(list, nullptr);
        return list.size();
    }

    QString path;
    RorezarivIvezeDB db;
};

// The editor's inputs, found by name.
struct Inputs
{
    // findChild matches type and object name and gives a null pointer when nothing fits, so
    // renaming a field in the editor breaks these tests at their first use of it. The widgets
    // belong to the editor; an Inputs must not be used after its editor is gone.
    explicit Inputs(WettkampfEdit& edit)
        : date(edit.findChild<JorvDateEdit*>(QStringLiteral("dateEdit"))),
          ort(edit.findChild<QLineEdit*>(QStringLiteral("ortEdit"))),
          organiser(edit.findChild<QLineEdit*>(QStringLiteral("veranstalterEdit"))),
          names(edit.selector()->comboBox())
    {
    }

    // The texts of the list in their order. In normal mode the empty entry for a new competition
    // comes first, in single-competition mode there is none.
    QStringList items() const
    {
        QStringList texts;
        for (int i = 0; i < names->count(); ++i)
            texts << names->itemText(i);
        return texts;
    }

    JorvDateEdit* date;
    QLineEdit* ort;
    QLineEdit* organiser;
    QComboBox* names;
};

// The expected question: what has changed, then the fixed ending. Lines from changeLines_data
// already end in a break, so there three breaks stand before the last sentence.
QString questionText(const QString& change)
{
    return change + QStringLiteral("<br><br>Was wollen Sie tun?");
}

// Holds just the prompt's own actions, in the order their indexes count. A standard button such as
// Cancel isn't among them and is checked through defaultButton.
QStringList actionTexts(const UserPrompt& prompt)
{
    QStringList texts;
    for (const PromptButton& action : prompt.actions)
        texts << action.text;
    return texts;
}

} // namespace

// Each test opens its own database file and makes a PromptRecorder before the editor, so that
// questions are recorded and answered from its queue instead of waiting for a user. Qt Test runs a
// slot ending in _data first and then calls the slot of the same name once for each row; the
// column names and types there must match the QFETCH lines.
class TestWettkampfEdit : public QObject
{
    Q_OBJECT

private slots:
    void typedNameIsInsertedWithoutQuestion();
    void typedOverStoredAsks_data();
    void typedOverStoredAsks();
    void unchangedWritesNothing();
    void changeLines_data();
    void changeLines();
    void refusedInsertIsShown();
    void singleCompetitionMode();
    void pastCompetitionKept_data();
    void pastCompetitionKept();
    void newNameNotBeforeToday();
    void typedDay();
    void webCalendarPick_data();
    void webCalendarPick();
    void dialogRemembersChosen();
    void saveButtonsRow_data();
    void saveButtonsRow();
};

void TestWettkampfEdit::typedNameIsInsertedWithoutQuestion()
{
    Bed bed;
    QVERIFY(bed.open(QStringLiteral("insert.ldb")));
    const int pokal = bed.add(QStringLiteral("Pokal"), QStringLiteral("Halle"), QString(), today.addDays(20));
    PromptRecorder prompts;
    WettkampfEdit edit(nullptr, &bed.db, false, false);
    Inputs in(edit);
    // The empty entry leads the list and is the one chosen at the start, which is why the current
    // id is 0.
    QCOMPARE(in.items(), QStringList({ QString(), QStringLiteral("Pokal") }));
    QCOMPARE(edit.currentId(), 0);

    // Blanks at both ends are dropped and runs of blanks become one: "  Kreis   Cup " is stored as
    // "Kreis Cup", and after saving the editor shows that spelling too.
    in.names->setEditText(QStringLiteral("  Kreis   Cup "));
    in.ort->setText(QStringLiteral("Kassel"));
    in.organiser->setText(QStringLiteral("RV Kassel"));
    in.date->setDate(today.addDays(3));
    QCOMPARE(edit.saveEntry(), WettkampfEdit::Stored);

    QVERIFY(prompts.prompts.isEmpty());
    QCOMPARE(bed.count(), 2);
    const int id = edit.currentId();
    // A new id proves that a row was added and Pokal wasn't overwritten. The editor has moved from
    // the empty entry to the new competition.
    QVERIFY(id > 0 && id != pokal);
    const Competition stored = bed.get(id);
    QCOMPARE(stored.Name, QStringLiteral("Kreis Cup"));
    QCOMPARE(stored.Ort, QStringLiteral("Kassel"));
    QCOMPARE(stored.Veranstalter, QStringLiteral("RV Kassel"));
    QCOMPARE(stored.date, today.addDays(3));
    QCOMPARE(in.names->currentText(), QStringLiteral("Kreis Cup"));
    QCOMPARE(in.ort->text(), QStringLiteral("Kassel"));
}

void TestWettkampfEdit::typedOverStoredAsks_data()
{
    // The action is the index of the prompt's own button, 0 to overwrite and 1 to add. The row
    // count and the old row's name are those expected after the answer: adding leaves Pokal as it
    // was and gives 2 rows, overwriting renames it and keeps 1.
    QTest::addColumn<int>("action");  // -1 Cancel
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("oldRowName");

    QTest::newRow("überschreiben") << 0 << int(WettkampfEdit::Stored) << 1 << "Landes Cup";
    QTest::newRow("neu anlegen") << 1 << int(WettkampfEdit::Stored) << 2 << "Pokal";
    QTest::newRow("Cancel") << -1 << int(WettkampfEdit::NotStored) << 1 << "Pokal";
}

void TestWettkampfEdit::typedOverStoredAsks()
{
    QFETCH(int, action);
    QFETCH(int, result);
    QFETCH(int, rows);
    QFETCH(QString, oldRowName);

    Bed bed;
    const int pokal = bed.openWithPokal(QStringLiteral("ask.ldb"), today.addDays(9));
    QVERIFY(pokal > 0);
    PromptRecorder prompts;
    // The prompt's own buttons are answered by index, the standard ones by their QMessageBox
    // value, hence the two queues for one question.
    if (action >= 0)
        prompts.queueAction(action);
    else
        prompts.queueAnswer(QMessageBox::Cancel);
    WettkampfEdit edit(nullptr, &bed.db, false, false);
    Inputs in(edit);
    // Choosing the stored competition first is what makes the later name ambiguous: it can be a
    // correction of Pokal or a new competition. With the empty entry chosen there would be no
    // question.
    edit.setCurrentId(pokal);
    QCOMPARE(in.ort->text(), QStringLiteral("Halle"));
    in.names->setEditText(QStringLiteral("Landes Cup"));

    QCOMPARE(int(edit.saveEntry()), result);
    QCOMPARE(prompts.prompts.size(), 1);
    const UserPrompt& question = prompts.prompts.at(0);
    // U+2068 and U+2069 are the Unicode marks that isolate a piece of text, so a name written from
    // right to left can't disturb the sentence around it. They are invisible but part of the text,
    // and the comparison fails without them.
    QCOMPARE(question.text,
             questionText(QStringLiteral("<html>Sie haben den Eintrag<br><b>\u2068Pokal\u2069</b> geändert in <b>\u2068Landes Cup\u2069</b>.")));
    QCOMPARE(actionTexts(question), QStringList({ QStringLiteral("überschreiben"), QStringLiteral("neu anlegen") }));
    QCOMPARE(question.defaultButton, int(QMessageBox::Cancel));
    QCOMPARE(bed.count(), rows);
    QCOMPARE(bed.get(pokal).Name, oldRowName);
    // The added row takes its other values from the fields, which Pokal had filled: the same place
    // and the same day. The editor then shows the new row, while after overwriting or Cancel it
    // stays on the old one.
    if (action == 1) {
        QVERIFY(edit.currentId() != pokal);
        const Competition added = bed.get(edit.currentId());
        QCOMPARE(added.Name, QStringLiteral("Landes Cup"));
        QCOMPARE(added.Ort, QStringLiteral("Halle"));
        QCOMPARE(added.date, today.addDays(9));
    } else {
        QCOMPARE(edit.currentId(), pokal);
    }
}

void TestWettkampfEdit::unchangedWritesNothing()
{
    Bed bed;
    const int pokal = bed.openWithPokal(QStringLiteral("same.ldb"), today.addDays(2));
    QVERIFY(pokal > 0);
    PromptRecorder prompts;
    WettkampfEdit edit(nullptr, &bed.db, false, false);
    edit.setCurrentId(pokal);
    // Watched only from here on, so that writing the test's own row above can't be counted as a
    // write by the editor.
    QSignalSpy written(&bed.db, &AddressDB::signalWettkampfChanged);
    QCOMPARE(edit.saveEntry(), WettkampfEdit::Unchanged);
    QVERIFY(prompts.prompts.isEmpty());
    QCOMPARE(written.count(), 0);
}

void TestWettkampfEdit::changeLines_data()
{
    // The stored row is "Halle", "RSV" and 5 days from today. A column that repeats one of these
    // values stands for a field left alone and must give no line.
    QTest::addColumn<QString>("ort");
    QTest::addColumn<QString>("organiser");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("lines");

    QTest::newRow("organiser") << "Halle" << "RSV Nord" << 5 << "der <b>Veranstalter</b> wurde geändert<br>";
    // A difference in upper and lower case alone counts as a change: "Halle" against "halle".
    QTest::newRow("place") << "halle" << "RSV" << 5 << "der <b>Ort</b> wurde geändert<br>";
    QTest::newRow("date") << "Halle" << "RSV" << 6 << "das <b>Datum</b> wurde geändert<br>";
    // With several changes the lines come in the order place, organiser, date. Emptying the
    // organiser is a change like any other.
    QTest::newRow("all three") << "Hall" << "" << 7
                               << "der <b>Ort</b> wurde geändert<br>der <b>Veranstalter</b> wurde geändert<br>"
                                  "das <b>Datum</b> wurde geändert<br>";
}

void TestWettkampfEdit::changeLines()
{
    QFETCH(QString, ort);
    QFETCH(QString, organiser);
    QFETCH(int, days);
    QFETCH(QString, lines);

    Bed bed;
    const int pokal = bed.openWithPokal(QStringLiteral("lines.ldb"), today.addDays(5));
    QVERIFY(pokal > 0);
    PromptRecorder prompts;
    // Index 0 answers with overwriting, so the changes must land in the same row and the count
    // stays at 1.
    prompts.queueAction(0);
    WettkampfEdit edit(nullptr, &bed.db, false, false);
    Inputs in(edit);
    edit.setCurrentId(pokal);
    in.ort->setText(ort);
    in.organiser->setText(organiser);
    in.date->setDate(today.addDays(days));

    QCOMPARE(edit.saveEntry(), WettkampfEdit::Stored);
    QCOMPARE(prompts.prompts.size(), 1);
    QCOMPARE(prompts.prompts.at(0).text, questionText(lines));
    const Competition stored = bed.get(pokal);
    QCOMPARE(stored.Ort, ort);
    QCOMPARE(stored.Veranstalter, organiser);
    QCOMPARE(stored.date, today.addDays(days));
    QCOMPARE(bed.count(), 1);
}

void TestWettkampfEdit::refusedInsertIsShown()
{
    Bed bed;
    QVERIFY(bed.open(QStringLiteral("readonly.ldb")));
    bed.add(QStringLiteral("Pokal"), QStringLiteral("Halle"), QString(), today.addDays(2));
    // Closed before the same file is opened again read-only, so that the editor works on the one
    // connection that can't write.
    bed.db.close();
    RorezarivIvezeDB readOnly;
    QVERIFY(readOnly.open(bed.path, true));
    PromptRecorder prompts;
    WettkampfEdit edit(nullptr, &readOnly, false, false);
    Inputs in(edit);
    in.names->setEditText(QStringLiteral("Neu"));
    in.ort->setText(QStringLiteral("Kassel"));

    QCOMPARE(edit.saveEntry(), WettkampfEdit::NotStored);
    QCOMPARE(prompts.prompts.size(), 1);
    QCOMPARE(prompts.prompts.at(0).icon, int(QMessageBox::Critical));
    QVERIFY(!prompts.prompts.at(0).text.isEmpty());
    // The box shows the database's own error text, so lastError must still hold the message of the
    // failed insert.
    QCOMPARE(prompts.prompts.at(0).text, readOnly.lastError);
    // The typed values stay.
    QCOMPARE(in.names->currentText(), QStringLiteral("Neu"));
    QCOMPARE(in.ort->text(), QStringLiteral("Kassel"));
    // The failed insert must not leave the editor on an id that doesn't exist; with 0 the user can
    // save the same values again.
    QCOMPARE(edit.currentId(), 0);
}

void TestWettkampfEdit::singleCompetitionMode()
{
    Bed bed;
    QVERIFY(bed.open(QStringLiteral("single.ldb")));
    const int pokal = bed.add(QStringLiteral("Pokal"), QStringLiteral("Halle"), QString(), today.addDays(2));
    const int cup = bed.add(QStringLiteral("Cup"), QStringLiteral("Kassel"), QString(), today.addDays(4));
    PromptRecorder prompts;
    // The last argument switches to single-competition mode. The list then stays empty, without
    // even the empty entry, until an id is set, and afterwards holds that one competition.
    WettkampfEdit edit(nullptr, &bed.db, false, true);
    Inputs in(edit);
    QCOMPARE(in.items(), QStringList());
    edit.setCurrentId(cup);
    QCOMPARE(in.items(), QStringList({ QStringLiteral("Cup") }));
    QCOMPARE(edit.currentId(), cup);
    QCOMPARE(in.ort->text(), QStringLiteral("Kassel"));

    // In this mode the name is just another field of the one competition, so a new name renames
    // the row without a question. The count of 2 and the untouched Pokal show that nothing was
    // added and no other row was hit.
    in.names->setEditText(QStringLiteral("Cup 2026"));
    QCOMPARE(edit.saveEntry(), WettkampfEdit::Stored);
    QVERIFY(prompts.prompts.isEmpty());
    QCOMPARE(bed.get(cup).Name, QStringLiteral("Cup 2026"));
    QCOMPARE(bed.get(pokal).Name, QStringLiteral("Pokal"));
    QCOMPARE(bed.count(), 2);
    QCOMPARE(in.items(), QStringList({ QStringLiteral("Cup 2026") }));
}

void TestWettkampfEdit::pastCompetitionKept_data()
{
    QTest::addColumn<bool>("single");
    QTest::newRow("normal") << false;
    QTest::newRow("single competition") << true;
}

void TestWettkampfEdit::pastCompetitionKept()
{
    QFETCH(bool, single);
    Bed bed;
    // A day before the earliest one allowed for a new competition. Were it raised to today when
    // the entry is loaded, saving would see a changed date and no longer report Unchanged.
    const QDate past = today.addDays(-10);
    const int pokal = bed.openWithPokal(QStringLiteral("past.ldb"), past);
    QVERIFY(pokal > 0);
    PromptRecorder prompts;
    WettkampfEdit edit(nullptr, &bed.db, false, single);
    Inputs in(edit);
    edit.setCurrentId(pokal);
    QCOMPARE(in.date->date(), past);
    // The competition built from the fields must carry the past day as well, since the field alone
    // could show the right date while another one is saved.
    QCOMPARE(edit.editedCompetition().date, past);

    QSignalSpy written(&bed.db, &AddressDB::signalWettkampfChanged);
    QCOMPARE(edit.saveEntry(), WettkampfEdit::Unchanged);
    QVERIFY(prompts.prompts.isEmpty());
    QCOMPARE(written.count(), 0);
    QCOMPARE(bed.get(pokal).date, past);
}

void TestWettkampfEdit::newNameNotBeforeToday()
{
    Bed bed;
    QVERIFY(bed.open(QStringLiteral("earliest.ldb")));
    // Starting from a past competition matters: the field has to accept its day and must go back
    // to the limit of today when the empty entry is chosen again.
    const int pokal = bed.add(QStringLiteral("Pokal"), QStringLiteral("Halle"), QString(), today.addDays(-10));
    PromptRecorder prompts;
    WettkampfEdit edit(nullptr, &bed.db, false, false);
    Inputs in(edit);
    edit.setCurrentId(pokal);
    QCOMPARE(in.date->date(), today.addDays(-10));
    // Back to the empty entry: a new competition starts today at the
    // earliest.
    in.names->setCurrentIndex(0);
    QCOMPARE(edit.currentId(), 0);
    QCOMPARE(in.date->date(), today);
    // Set from code, not typed: the field holds today and a day before it doesn't get in, so the
    // saved competition below is dated today.
    in.date->setDate(today.addDays(-3));
    QCOMPARE(in.date->date(), today);

    in.names->setEditText(QStringLiteral("Neu"));
    QCOMPARE(edit.saveEntry(), WettkampfEdit::Stored);
    QCOMPARE(bed.get(edit.currentId()).date, today);
}

void TestWettkampfEdit::typedDay()
{
    Bed bed;
    QVERIFY(bed.open(QStringLiteral("typed.ldb")));
    PromptRecorder prompts;
    WettkampfEdit edit(nullptr, &bed.db, false, false);
    // Keyboard focus needs a shown and active window; without both lines the hasFocus check
    // further down could not hold.
    edit.show();
    QApplication::setActiveWindow(&edit);
    Inputs in(edit);
    auto* field = qobject_cast<JorvDateEdit*>(in.date);
    QVERIFY(field);
    in.names->setEditText(QStringLiteral("Neu"));
    // A whole day typed as on a form, without leading zeros, over all of it.
    const QDate day = today.addDays(40);
    in.date->setFocus(Qt::TabFocusReason);
    // Ctrl+A selects the whole text, so the keys that follow replace the day shown instead of
    // being inserted into it.
    QTest::keyClick(in.date, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(in.date, day.toString(QStringLiteral("d.M.yyyy")));
    // The day counts as soon as its last digit is typed, without Enter and without leaving the
    // field.
    QCOMPARE(in.date->date(), day);
    // A day before today typed over all of it is refused: it stays in the
    // field to correct, the day typed before stays the date.
    const QString yesterday = today.addDays(-1).toString(QStringLiteral("dd.MM.yyyy"));
    QTest::keyClick(in.date, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(in.date, yesterday);
    QCOMPARE(in.date->date(), day);
    // The refusal is shown at the field itself; no message box comes up while the user is typing.
    QVERIFY(field->showsRefusal());
    QVERIFY(field->refusal().contains(QStringLiteral("ist hier nicht möglich")));
    QVERIFY(prompts.prompts.isEmpty());

    // Saving with it stores nothing and names the field.
    in.ort->setFocus(Qt::TabFocusReason);
    QCOMPARE(edit.saveEntry(), WettkampfEdit::NotStored);
    QCOMPARE(bed.count(), 0);
    QCOMPARE(prompts.prompts.size(), 1);
    QVERIFY(prompts.prompts.first().text.startsWith(QStringLiteral("Im Feld <b>Tag</b> steht kein Datum")));
    // Focus was moved to the place field before saving, so having it here again shows that the
    // refused save brought the user back. The refused text has survived both the move and the
    // save.
    QVERIFY(in.date->hasFocus());
    QCOMPARE(field->typedText(), yesterday);

    // Escape: the day typed before is stored.
    QTest::keyClick(in.date, Qt::Key_Escape);
    // Escape has dropped the refused text, so the same call that was turned down before now
    // succeeds with the day 40 days ahead.
    QCOMPARE(edit.saveEntry(), WettkampfEdit::Stored);
    QCOMPARE(bed.get(edit.currentId()).date, day);
}

void TestWettkampfEdit::webCalendarPick_data()
{
    // The second column tells whether the picked name already belongs to a stored competition,
    // which decides the id the editor must end up with.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("stored");

    QTest::newRow("new name") << "Hessen Cup" << false;
    QTest::newRow("name of a stored competition") << "Pokal" << true;
}

void TestWettkampfEdit::webCalendarPick()
{
    QFETCH(QString, name);
    QFETCH(bool, stored);

    Bed bed;
    const int pokal = bed.openWithPokal(QStringLiteral("pick.ldb"), today.addDays(30));
    QVERIFY(pokal > 0);
    PromptRecorder prompts;
    WettkampfEdit edit(nullptr, &bed.db, false, false);
    Inputs in(edit);
    // Filled beforehand to show that a pick replaces all fields: the picked competition has no
    // organiser, so this text must be gone afterwards.
    in.organiser->setText(QStringLiteral("Jemand"));

    Competition picked;
    picked.Name = name;
    picked.Ort = QStringLiteral("Wiesbaden");
    picked.date = today.addDays(12);
    edit.WettkampfSelected(picked);

    // A name already stored selects that row, an unknown one leaves the id at 0 for a new
    // competition. In both cases place and day come from the pick: for "Pokal" the fields show
    // Wiesbaden in 12 days, not the stored Halle in 30.
    QCOMPARE(edit.currentId(), stored ? pokal : 0);
    QCOMPARE(in.names->currentText(), name);
    QCOMPARE(in.ort->text(), QStringLiteral("Wiesbaden"));
    QCOMPARE(in.organiser->text(), QString());
    QCOMPARE(in.date->date(), today.addDays(12));
    const Competition edited = edit.editedCompetition();
    QCOMPARE(edited.Name, name);
    QCOMPARE(edited.Ort, QStringLiteral("Wiesbaden"));
    QVERIFY(edited.Veranstalter.isEmpty());
    QCOMPARE(edited.date, today.addDays(12));
    QVERIFY(prompts.prompts.isEmpty());
}

void TestWettkampfEdit::dialogRemembersChosen()
{
    Bed bed;
    QVERIFY(bed.open(QStringLiteral("dialog.ldb")));
    PromptRecorder prompts;
    WettkampfDialog dialog(nullptr, &bed.db);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Wettkampf Dialog"));
    // Stays 0 until a competition has been saved and the dialog accepted, so a caller can tell
    // that nothing was chosen.
    QCOMPARE(dialog.chosenId(), 0);
    auto* edit = dialog.findChild<WettkampfEdit*>();
    // A name alone is enough: place and organiser stay empty and the date is left as the editor
    // set it.
    edit->selector()->comboBox()->setEditText(QStringLiteral("Cup"));
    dialog.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(dialog.chosenId() > 0);
    QCOMPARE(bed.get(dialog.chosenId()).Name, QStringLiteral("Cup"));
}

void TestWettkampfEdit::saveButtonsRow_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("removed") << false;
    QTest::newRow("refused") << true;
}

void TestWettkampfEdit::saveButtonsRow()
{
    QFETCH(bool, readOnly);
    Bed bed;
    const int pokal = bed.openWithPokal(QStringLiteral("remove.ldb"), today.addDays(1));
    QVERIFY(pokal > 0);
    // Declared before the editor and outside the if, so that it outlives the editor, which keeps
    // using it until the end of the test.
    RorezarivIvezeDB locked;
    if (readOnly) {
        bed.db.close();
        QVERIFY(locked.open(bed.path, true));
    }
    PromptRecorder prompts;
    // Answers the question whether to remove. The error box of the read-only case comes second and
    // has no queued answer of its own.
    prompts.queueAnswer(QMessageBox::Yes);
    // The third argument gives the editor its row of buttons for saving and removing, which the
    // other tests leave out.
    WettkampfEdit edit(nullptr, readOnly ? &locked : &bed.db, true, false);
    edit.setCurrentId(pokal);
    QCOMPARE(edit.findChild<QPushButton*>(QStringLiteral("saveButton"))->toolTip(),
             QStringLiteral("Speichert den ausgewählten Wettkampf"));
    edit.findChild<QPushButton*>(QStringLiteral("removeButton"))->click();

    QCOMPARE(prompts.prompts.size(), readOnly ? 2 : 1);
    QCOMPARE(prompts.prompts.at(0).buttons, int(QMessageBox::Yes | QMessageBox::No));
    // A refused removal must leave the competition in the list. It is checked through the editor
    // here because the bed's own connection is closed in this case.
    if (readOnly) {
        QCOMPARE(prompts.prompts.at(1).icon, int(QMessageBox::Critical));
        QCOMPARE(Inputs(edit).items(), QStringList({ QString(), QStringLiteral("Pokal") }));
    } else {
        QCOMPARE(bed.count(), 0);
        QCOMPARE(Inputs(edit).items(), QStringList({ QString() }));
    }
}

JORV_TEST_MAIN(TestWettkampfEdit)

} // namespace tst_wettkampfedit
#include "tst_wettkampfedit.moc"
