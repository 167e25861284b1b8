// The entry selector: filling, selecting, the width rule, sorting, storing
// and deleting with their questions; a start number typed whole at any pace
// and every way out of the typing, letters searching the entries' texts;
// and the name selector over a small address database, with several
// selectors following one database.
#include "boxopening.h"
#include "frame/jorvcombobox.h"
#include "frame/jorvdbselector.h"
#include "model/addressdb.h"
#include "testsupport.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QtTest>
#include "testmain.h"

namespace tst_jorvdbselector {

namespace {

// The expected texts are compared character for character with the recorded prompts, so any change
// of wording in the selector has to be repeated here.
const QString emptyText = QStringLiteral("Ein leerer Eintrag kann nicht gespeichert werden!");
const QString notStored = QStringLiteral("Der Eintrag befindet sich noch nicht in der Datenbank");

// Pairs texts and ids by position. The loop runs over the texts, so ids needs at least as many
// elements; ids beyond that would be ignored.
QList<JorvDBString> entries(const QStringList& texts, const QList<int>& ids)
{
    QList<JorvDBString> list;
    for (int i = 0; i < texts.size(); ++i)
        list.append(JorvDBString(texts.at(i), ids.at(i)));
    return list;
}

// Looks the button up by its object name among the selector's descendants. The result is null if
// no such button exists, and most callers use it unchecked, so ask only for buttons whose flag was
// given to the constructor.
QPushButton* button(const JorvDBSelector& selector, const char* name)
{
    return selector.findChild<QPushButton*>(QLatin1String(name));
}

// Reads the combo box itself and not the selector's entries, so the order of the items and an
// empty item in front show up in the comparison.
QStringList itemTexts(const JorvDBSelector& selector)
{
    QStringList texts;
    for (int i = 0; i < selector.comboBox()->count(); ++i)
        texts << selector.comboBox()->itemText(i);
    return texts;
}

// The owner of a selector: records every signal in order and answers the
// questions with the texts it is given.
struct Owner
{
    // Signals count from here on: a test that wants the calls made while filling creates the Owner
    // before setEntries, the others after it. The connections hold this without a context object,
    // so an Owner must stay where it is until the selector has sent its last signal.
    explicit Owner(JorvDBSelector& selector)
    {
        // A null entry and an entry with empty text are recorded differently, as "entry null" and
        // "entry ": the first means nothing is selected, the second that the empty item is.
        QObject::connect(&selector, &JorvDBSelector::entrySelected, [this](const JorvDBString* entry) {
            calls << (entry ? QStringLiteral("entry ") + entry->text : QStringLiteral("entry null"));
        });
        QObject::connect(&selector, &JorvDBSelector::idSelected,
                         [this](int id) { calls << QStringLiteral("id %1").arg(id); });
        QObject::connect(&selector, &JorvDBSelector::sortOrderChanged,
                         [this](JorvDBSelector::sortOrder_t order) { calls << QStringLiteral("order %1").arg(order); });
        // Each question is tied to its reply member by reference, so a test may set owner.update
        // or another reply after construction and still have it used.
        answer(selector, &JorvDBSelector::checkEntryValid, "valid", valid);
        answer(selector, &JorvDBSelector::checkEntryChanged, "changed", changed);
        answer(selector, &JorvDBSelector::updateCurrentEntry, "update", update);
        answer(selector, &JorvDBSelector::insertCurrentEntry, "insert", insert);
        answer(selector, &JorvDBSelector::removeCurrentEntry, "remove", remove);
    }

    // Takes the signal as a member pointer, so that the five questions, which share the signature
    // void(QString&), need only one handler. An empty reply leaves the text empty, which the
    // selector takes as no objection.
    void answer(JorvDBSelector& selector, void (JorvDBSelector::*signal)(QString&), const char* name,
                QString& reply)
    {
        // Each question must arrive with an empty text, or a leftover from the question before
        // could pass for an answer. If the check fails, QVERIFY leaves the lambda and the call is
        // not recorded either.
        QObject::connect(&selector, signal, [this, name, &reply](QString& text) {
            QVERIFY(text.isEmpty());
            calls << QLatin1String(name);
            text = reply;
        });
    }

    QStringList calls;
    // Left empty, the replies let every step pass. A text in valid, update, insert or remove is
    // the reason for a refusal, while a text in changed says what else has changed in the entry.
    QString valid, changed, update, insert, remove;
};

// Packs a prompt into one line, icon|buttons|default button|text|actions, with the enums as
// numbers and the action texts joined by commas. A whole prompt can then stand in a data row as
// one string.
QString promptLine(const UserPrompt& prompt)
{
    QStringList actions;
    for (const PromptButton& action : prompt.actions)
        actions << action.text;
    // Text and actions go into one arg() call, which replaces both places in a single pass; a
    // percent sign with a digit in the prompt's text is therefore not taken for a placeholder.
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(prompt.icon)
        .arg(prompt.buttons)
        .arg(prompt.defaultButton)
        .arg(prompt.text, actions.join(QLatin1Char(',')));
}

// Keeps the order in which the prompts appeared, so a question followed by a warning differs from
// the reverse.
QStringList promptLines(const PromptRecorder& recorder)
{
    QStringList lines;
    for (const UserPrompt& prompt : recorder.prompts)
        lines << promptLine(prompt);
    return lines;
}

// Builds the same format as promptLine for a plain warning. %2 is used twice because Ok is both
// the only button and the default, and the closing bar stands before an empty list of actions.
QString warning(const QString& text)
{
    return QStringLiteral("%1|%2|%2|%3|").arg(int(QMessageBox::Warning)).arg(int(QMessageBox::Ok)).arg(text);
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and calls a slot ending in
// _data first, to supply the rows for the test of the same name. Each test builds its own
// selector, so none depends on what another left behind.
class TestJorvDBSelector : public QObject
{
    Q_OBJECT
private slots:
    void buttons();
    void widthRule_data();
    void widthRule();
    void emptyListOnNonInsertingSelector();
    void fillingSelectsOnce();
    void refillKeepsShownText();
    void insertingSelectorHasEmptyFirstItem();
    void textSelectionIsCaseSensitive();
    void setCurrentId();
    void receiverMayRefill();
    void sortOrder();
    void maxLength();
    void editInPlaceRenames();
    void save_data();
    void save();
    void remove_data();
    void remove();
    void startNumberTyped_data();
    void startNumberTyped();

    void namesFollowTheDatabase();
    void removedNameDisappearsEverywhere();
    void typedNameSurvivesRefill();
    void failedDatabaseCallIsShown();
    void nameSelectorWithoutDatabase();

private:
    // Declared under plain private and not among the slots, or Qt Test would look at it as a test
    // function.
    void insertingSelector(JorvDBSelector& selector);
};

// Makes a selector that can take new entries. The insert policy is what counts: save() also makes
// its other selectors editable, and those get no empty first item. It is called before setEntries,
// because the empty item is added while filling.
void TestJorvDBSelector::insertingSelector(JorvDBSelector& selector)
{
    selector.comboBox()->setInsertPolicy(QComboBox::InsertAtCurrent);
    selector.comboBox()->setEditable(true);
}

void TestJorvDBSelector::buttons()
{
    // The buttons stand in the order edit, save, delete, sort, checked below through their places
    // in the layout.
    JorvDBSelector all(nullptr, JorvDBSelector::Edit | JorvDBSelector::Save | JorvDBSelector::Delete
                                    | JorvDBSelector::Sort,
                       -1);
    auto* layout = qobject_cast<QHBoxLayout*>(all.layout());
    QVERIFY(layout);
    // The combo box and four buttons; a spacer or another widget in the layout would also break
    // the count.
    QCOMPARE(layout->count(), 5);
    QCOMPARE(layout->itemAt(0)->widget(), all.comboBox());
    QVERIFY(all.comboBox()->objectName().isEmpty());
    const char* const order[] = { "editButton", "saveButton", "deleteButton", "sortButton" };
    // The combo box has place 0, so button i is found at i + 1.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(layout->itemAt(i + 1)->widget(), button(all, order[i]));
    QVERIFY(!all.comboBox()->isEditable());
    QCOMPARE(all.comboBox()->insertPolicy(), QComboBox::NoInsert);

    QPushButton* edit = button(all, "editButton");
    QVERIFY(edit->isCheckable());
    QVERIFY(!edit->isChecked());
    QVERIFY(!edit->isEnabled());   // nothing to edit yet
    QCOMPARE(edit->toolTip(), QStringLiteral("ermöglicht die Bearbeitung des ausgewählten Eintrags"));
    QCOMPARE(button(all, "saveButton")->toolTip(),
             QStringLiteral("speichert den ausgewählten Eintrag in der Datenbank"));
    QCOMPARE(button(all, "deleteButton")->toolTip(),
             QStringLiteral("löscht den ausgewählten Eintrag aus der Datenbank"));
    QCOMPARE(button(all, "sortButton")->toolTip(), QStringLiteral("Sortierung auf-/absteigend"));
    QVERIFY(button(all, "sortButton")->isCheckable());
    // Without a focus policy a click on the button leaves the keyboard in the combo box, where a
    // name may just have been typed.
    QCOMPARE(button(all, "saveButton")->focusPolicy(), Qt::NoFocus);

    // Without flags no button is created at all, not even a hidden one.
    JorvDBSelector none(nullptr, 0, -1);
    QCOMPARE(none.findChildren<QPushButton*>().size(), 0);
}

void TestJorvDBSelector::widthRule_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("fixedWidth");   // 0: not fixed, at least 200

    // Both buttons come off the given width: 300 - 2 * 100 leaves 100 for the combo box.
    const int saveDelete = JorvDBSelector::Save | JorvDBSelector::Delete;
    // Before they are shown, child widgets are 100 pixels wide.
    QTest::newRow("save and delete taken off") << saveDelete << 300 << 100;
    // 240 - 2 * 100 would leave 40, so the lower limit of 50 applies.
    QTest::newRow("at least 50") << saveDelete << 240 << 50;
    // One button comes off: 300 - 100 = 200. This fixed 200 is not the minimum of 200 that applies
    // to width 0.
    QTest::newRow("only save taken off") << int(JorvDBSelector::Save) << 300 << 200;
    // Edit and sort buttons also take up room, but the rule leaves them out, so the combo box
    // keeps the full 300.
    QTest::newRow("edit and sort not taken off")
        << (JorvDBSelector::Edit | JorvDBSelector::Sort) << 300 << 300;
    QTest::newRow("width 0") << saveDelete << 0 << 0;
}

void TestJorvDBSelector::widthRule()
{
    QFETCH(int, flags);
    QFETCH(int, width);
    QFETCH(int, fixedWidth);

    JorvDBSelector selector(nullptr, flags, width);
    QComboBox* combo = selector.comboBox();
    // A fixed width shows as equal minimum and maximum. In the other case only the minimum is set,
    // and the maximum stays at Qt's default, which means no limit.
    if (fixedWidth) {
        QCOMPARE(combo->minimumWidth(), fixedWidth);
        QCOMPARE(combo->maximumWidth(), fixedWidth);
    } else {
        QCOMPARE(combo->minimumWidth(), 200);
        QCOMPARE(combo->maximumWidth(), QWIDGETSIZE_MAX);
    }
}

void TestJorvDBSelector::emptyListOnNonInsertingSelector()
{
    JorvDBSelector selector(nullptr, JorvDBSelector::Delete, -1);
    Owner owner(selector);
    // The Owner is already connected, so what the filling announces is recorded.
    selector.setEntries({});
    QCOMPARE(selector.comboBox()->count(), 0);
    // An empty list is announced too, with a null entry and the id 0, so that a receiver can clear
    // what it showed before. Receivers have to cope with the null pointer.
    QCOMPARE(owner.calls, QStringList({ "entry null", "id 0" }));
    QVERIFY(!button(selector, "deleteButton")->isEnabled());
    QCOMPARE(selector.currentId(), 0);
    QVERIFY(!selector.currentEntry());
    QVERIFY(selector.currentEntryText().isEmpty());
}

void TestJorvDBSelector::fillingSelectsOnce()
{
    JorvDBSelector selector(nullptr, JorvDBSelector::Delete, -1);
    Owner owner(selector);
    // The first entry is not stored: the delete button still follows the
    // list, not the entry.
    selector.setEntries(entries({ "Neu", "Anna", "Bert" }, { 0, 3, 5 }));
    QCOMPARE(itemTexts(selector), QStringList({ "Neu", "Anna", "Bert" }));
    QCOMPARE(selector.comboBox()->itemData(2).toInt(), 5);
    // Three items are put in, but the selection is announced just once, entry before id, and not
    // for each change of the combo box while it is being filled.
    QCOMPARE(owner.calls, QStringList({ "entry Neu", "id 0" }));
    QVERIFY(button(selector, "deleteButton")->isEnabled());
    QCOMPARE(selector.editText(), QStringLiteral("Neu"));

    // Choosing an item in the combo box selects it.
    owner.calls.clear();
    // Set on the combo box directly, past the selector's own methods; the selector has to follow
    // and report it in the same way.
    selector.comboBox()->setCurrentIndex(2);
    QCOMPARE(owner.calls, QStringList({ "entry Bert", "id 5" }));
    QCOMPARE(selector.currentId(), 5);
    QCOMPARE(selector.currentEntry()->text, QStringLiteral("Bert"));
}

void TestJorvDBSelector::refillKeepsShownText()
{
    JorvDBSelector selector(nullptr, 0, -1);
    Owner owner(selector);
    selector.setEntries(entries({ "Anna", "Bert", "Carl" }, { 3, 5, 7 }));
    // Carl is the last of the three, so neither index 0 nor an unchanged index could pass for the
    // right result after the refill.
    selector.setCurrentId(7);
    owner.calls.clear();

    // Carl moves from index 2 to index 1. The choice follows the entry and not its place, and it
    // is announced again although it is the same one.
    selector.setEntries(entries({ "Bert", "Carl", "Dora" }, { 5, 7, 9 }));
    QCOMPARE(owner.calls, QStringList({ "entry Carl", "id 7" }));
    QCOMPARE(selector.comboBox()->currentIndex(), 1);

    owner.calls.clear();
    // Carl is gone from the list, so the first entry is chosen, here Anna with the id 3.
    selector.setEntries(entries({ "Anna", "Dora" }, { 3, 9 }));
    QCOMPARE(owner.calls, QStringList({ "entry Anna", "id 3" }));
    QCOMPARE(selector.currentId(), 3);
}

void TestJorvDBSelector::insertingSelectorHasEmptyFirstItem()
{
    PromptRecorder recorder;
    JorvDBSelector selector(nullptr, JorvDBSelector::Delete, -1);
    insertingSelector(selector);
    Owner owner(selector);
    selector.setEntries(entries({ "Anna" }, { 3 }));
    QCOMPARE(itemTexts(selector), QStringList({ "", "Anna" }));
    QCOMPARE(selector.comboBox()->itemData(0).toInt(), 0);
    // The empty item is an entry of its own with the id 0, hence "entry " and not "entry null".
    QCOMPARE(owner.calls, QStringList({ "entry ", "id 0" }));

    // Refilling from its own entries puts no second empty item in front.
    selector.updateEntries();
    QCOMPARE(itemTexts(selector), QStringList({ "", "Anna" }));

    selector.setCurrentId(3);
    QVERIFY(button(selector, "deleteButton")->isEnabled());
    selector.comboBox()->setCurrentIndex(0);
    // On the empty item there is nothing to delete. In a selector that does not insert, an entry
    // with the id 0 leaves the button enabled, as fillingSelectsOnce shows.
    QVERIFY(!button(selector, "deleteButton")->isEnabled());
    owner.calls.clear();
    // Called directly, because click() on a disabled button does nothing. The method has to notice
    // by itself that the entry is not stored.
    selector.remove();
    // The owner is not even asked; only the information prompt appears.
    QCOMPARE(owner.calls, QStringList());
    QCOMPARE(promptLines(recorder),
             QStringList(QStringLiteral("%1|%2|%2|%3|").arg(int(QMessageBox::Information)).arg(int(QMessageBox::Ok)).arg(notStored)));
}

void TestJorvDBSelector::textSelectionIsCaseSensitive()
{
    JorvDBSelector selector(nullptr, 0, -1);
    selector.setEntries(entries({ "Anna", "Bert" }, { 3, 5 }));
    selector.setCurrentText(QStringLiteral("Bert"), false);
    QCOMPARE(selector.currentId(), 5);
    // Differs from "Anna" only in its first letter. No item matches, and the selection stays on
    // Bert instead of moving to Anna or to the first entry.
    selector.setCurrentText(QStringLiteral("anna"), false);
    QCOMPARE(selector.currentId(), 5);
    QCOMPARE(selector.currentText(), QStringLiteral("Bert"));
    selector.setCurrentText(QStringLiteral("Anna"), false);
    QCOMPARE(selector.currentId(), 3);
}

void TestJorvDBSelector::setCurrentId()
{
    JorvDBSelector selector(nullptr, 0, -1);
    // The id 5 occurs twice, to settle which of the two items is chosen.
    selector.setEntries(entries({ "Anna", "Bert", "Bert" }, { 3, 5, 5 }));
    Owner owner(selector);
    // An unknown id changes nothing and is not announced, so a receiver never hears of an entry
    // that is not in the list.
    selector.setCurrentId(42);
    QCOMPARE(owner.calls, QStringList());
    QCOMPARE(selector.currentId(), 3);

    selector.setCurrentId(5);
    QCOMPARE(owner.calls, QStringList({ "entry Bert", "id 5" }));
    // Of two items with the same id the first one is taken, index 1 and not 2.
    QCOMPARE(selector.comboBox()->currentIndex(), 1);

    // The current id again still reports the selection, once.
    owner.calls.clear();
    selector.setCurrentId(5);
    QCOMPARE(owner.calls, QStringList({ "entry Bert", "id 5" }));
}

void TestJorvDBSelector::receiverMayRefill()
{
    // A receiver that refills the selector frees the entry it was handed;
    // the id announced after it is still the chosen one.
    JorvDBSelector selector(nullptr, 0, -1);
    selector.setEntries(entries({ "Anna", "Bert" }, { 3, 5 }));
    QList<int> ids;
    // The refill announces a selection of its own, which leads back into the lambda; without this
    // flag it would refill again and again without end.
    bool refilled = false;
    // The entry is left unnamed and unused, since setEntries frees it while the lambda is still
    // running.
    QObject::connect(&selector, &JorvDBSelector::entrySelected, [&selector, &refilled](const JorvDBString*) {
        if (!refilled) {
            refilled = true;
            selector.setEntries(entries({ "Anna", "Bert", "Carl" }, { 3, 5, 7 }));
        }
    });
    QObject::connect(&selector, &JorvDBSelector::idSelected, [&ids](int id) { ids << id; });
    selector.setCurrentId(5);
    QVERIFY(refilled);
    // The refill inside entrySelected may announce ids of its own, so only the last one counts. To
    // arrive at 5, the id has to be kept apart from the freed entry.
    QCOMPARE(ids.last(), 5);
}

void TestJorvDBSelector::sortOrder()
{
    DebugLog log;
    JorvDBSelector selector(nullptr, JorvDBSelector::Sort, -1);
    Owner owner(selector);
    QPushButton* sort = button(selector, "sortButton");
    // The click checks the button, which stands for order 1, the reverse order.
    sort->click();
    QCOMPARE(owner.calls, QStringList({ "order 1" }));
    QVERIFY(log.has(QStringLiteral("JorvDBSelector::setReverseOrder 1")));

    owner.calls.clear();
    // Setting the order from code moves the button along and is announced like a click.
    selector.setSortOrder(0);
    QVERIFY(!sort->isChecked());
    QCOMPARE(owner.calls, QStringList({ "order 0" }));
    // The same order again is not announced, so a receiver that sets the order in response to the
    // signal does not start a loop.
    selector.setSortOrder(0);
    QCOMPARE(owner.calls, QStringList({ "order 0" }));
    selector.setSortOrder(1);
    QVERIFY(sort->isChecked());
    QCOMPARE(owner.calls, QStringList({ "order 0", "order 1" }));
}

void TestJorvDBSelector::maxLength()
{
    JorvDBSelector selector(nullptr, JorvDBSelector::Edit, -1);
    selector.setEntries(entries({ "Anna" }, { 3 }));
    // Set while the combo box is not editable and so has no line edit. The selector has to
    // remember the limit and hand it to the line edit that appears with the click below.
    selector.setMaxLength(10);
    QCOMPARE(selector.comboBox()->minimumContentsLength(), 8);
    // A disabled button ignores click(), so editing has to be allowed first.
    selector.allowEdit(true);
    button(selector, "editButton")->click();
    QVERIFY(selector.comboBox()->lineEdit());
    QCOMPARE(selector.comboBox()->lineEdit()->maxLength(), 10);
}

void TestJorvDBSelector::editInPlaceRenames()
{
    PromptRecorder recorder;
    JorvDBSelector selector(nullptr, JorvDBSelector::Edit | JorvDBSelector::Save, -1);
    selector.setEntries(entries({ "Anna", "Bert" }, { 3, 5 }));
    selector.setCurrentId(5);
    selector.allowEdit(true);
    Owner owner(selector);
    QPushButton* edit = button(selector, "editButton");
    QVERIFY(edit->isEnabled());

    // The first click opens the item for editing with its text already in the line edit; the
    // second one further down closes it and stores.
    edit->click();
    QVERIFY(selector.comboBox()->isEditable());
    QCOMPARE(selector.editText(), QStringLiteral("Bert"));
    // The line edit belongs to the combo box only while that is editable, so the pointer must not
    // be used after the second click.
    QLineEdit* line = selector.comboBox()->lineEdit();
    // With everything selected, the typed text replaces "Bert" instead of being added to it.
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("Berta"));
    QCOMPARE(selector.editText(), QStringLiteral("Berta"));

    edit->click();
    QVERIFY(!selector.comboBox()->isEditable());
    // The text differs, so "changed" is not asked. The rename announces no selection either, since
    // the same entry stays chosen.
    QCOMPARE(owner.calls, QStringList({ "valid", "update" }));
    // The owner did not refill the selector here; on an empty reply to "update" the selector
    // renames its item itself.
    QCOMPARE(itemTexts(selector), QStringList({ "Anna", "Berta" }));
    QCOMPARE(selector.currentEntryText(), QStringLiteral("Berta"));
    QCOMPARE(recorder.prompts.size(), 0);
}

void TestJorvDBSelector::save_data()
{
    QTest::addColumn<bool>("inserting");
    QTest::addColumn<int>("currentId");        // entries: Anna 3, Bert 5 (and the empty one)
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("answers");  // valid, changed, update, insert
    QTest::addColumn<int>("action");           // -1 Cancel, else the action button clicked
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("prompts");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<JorvDBSelector::SaveResult>("result");

    // The owner objects to nothing and reports no change.
    const QStringList none{ "", "", "", "" };
    const QStringList plain{ "Anna", "Bert" };
    const QStringList withEmpty{ "", "Anna", "Bert" };
    // The beginning shared by all questions of the save: Cancel is the only standard button and
    // the default, so Return overwrites nothing. The prompt's text and the action buttons follow.
    const QString question = QStringLiteral("%1|%2|%2|").arg(int(QMessageBox::Question)).arg(int(QMessageBox::Cancel));
    // The prompt is HTML, so the & of the typed name has to appear as &amp;. The invisible marks
    // around each name isolate its writing direction, so that a name written from right to left
    // does not disturb the sentence.
    const QString changedBert = QStringLiteral("<html>Sie haben den Eintrag<br><b>\u2068Bert\u2069</b> geändert in "
                                               "<b>\u2068Bert &amp; Co\u2069</b>.<br><br>Was wollen Sie tun?");

    // An empty text is turned down before the owner is asked, hence no calls.
    QTest::newRow("empty text") << false << 5 << "" << none << -1 << QStringList() << QStringList{ warning(emptyText) }
                                << plain
        << JorvDBSelector::NotStored;
    // A refusal by "valid" ends the save: "update" does not follow, and the item keeps its old
    // text.
    QTest::newRow("owner refuses the entry")
        << false << 5 << "Berta" << QStringList{ "Name fehlt", "", "", "" } << -1 << QStringList{ "valid" }
        << QStringList{ warning("Name fehlt") } << plain
        << JorvDBSelector::NotStored;
    // A selector that does not insert can only mean a rename here, so no question is needed.
    QTest::newRow("rename without question")
        << false << 5 << "Berta" << none << -1 << QStringList{ "valid", "update" } << QStringList()
        << QStringList{ "Anna", "Berta" }
        << JorvDBSelector::Stored;
    // The owner is asked twice. Its first refusal becomes the question whether to overwrite; after
    // the click on action 0 "update" is sent again, and the second refusal is shown as a warning.
    // The item stays Bert.
    QTest::newRow("rename refused by the owner")
        << false << 5 << "Berta" << QStringList{ "", "", "gesperrt", "" } << 0
        << QStringList{ "valid", "update", "update" }
        << QStringList{ question + "gesperrt<br><br>Was wollen Sie tun?|überschreiben", warning("gesperrt") }
        << plain
        << JorvDBSelector::NotStored;
    // With the same text the owner is asked whether anything else has changed. An empty reply
    // means no, nothing is sent for storing, and the result is Unchanged and not Stored.
    QTest::newRow("unchanged text, nothing else changed")
        << false << 5 << "Bert" << none << -1 << QStringList{ "valid", "changed" } << QStringList() << plain
        << JorvDBSelector::Unchanged;
    // The reply to "changed" becomes the text of the question. There is one action only, since
    // this selector cannot create entries.
    QTest::newRow("unchanged text, owner reports a change, overwrite")
        << false << 5 << "Bert" << QStringList{ "", "Logo geändert", "", "" } << 0
        << QStringList{ "valid", "changed", "update" }
        << QStringList{ question + "Logo geändert<br><br>Was wollen Sie tun?|überschreiben" } << plain
        << JorvDBSelector::Stored;
    // A stored entry with a new text may be a rename or another entry, so an inserting selector
    // always asks. Action 0 overwrites and renames the item in place.
    QTest::newRow("inserting: overwrite")
        << true << 5 << "Bert & Co" << none << 0 << QStringList{ "valid", "update" }
        << QStringList{ question + changedBert + "|überschreiben,neu anlegen" }
        << QStringList{ "", "Anna", "Bert & Co" }
        << JorvDBSelector::Stored;
    // Action 1 sends "insert". The list stays as it was, because the new entry comes in only when
    // the owner refills the selector, which this Owner does not do.
    QTest::newRow("inserting: new entry")
        << true << 5 << "Bert & Co" << none << 1 << QStringList{ "valid", "insert" }
        << QStringList{ question + changedBert + "|überschreiben,neu anlegen" } << withEmpty
        << JorvDBSelector::Stored;
    // Cancel comes after "valid" but before anything is stored, so the only trace is that one
    // call.
    QTest::newRow("inserting: cancel")
        << true << 5 << "Bert & Co" << none << -1 << QStringList{ "valid" }
        << QStringList{ question + changedBert + "|überschreiben,neu anlegen" } << withEmpty
        << JorvDBSelector::NotStored;
    // A refused insert leads straight to a warning, unlike a refused update, which first asks
    // whether to overwrite.
    QTest::newRow("inserting: error of the receiver")
        << true << 5 << "Bert & Co" << QStringList{ "", "", "", "Name doppelt" } << 1
        << QStringList{ "valid", "insert" }
        << QStringList{ question + changedBert + "|überschreiben,neu anlegen", warning("Name doppelt") }
        << withEmpty
        << JorvDBSelector::NotStored;
    // The empty item has the id 0, so there is nothing to overwrite and the question would have
    // only one sensible answer.
    QTest::newRow("inserting: unstored entry inserted without question")
        << true << 0 << "Carl" << none << -1 << QStringList{ "valid", "insert" } << QStringList() << withEmpty
        << JorvDBSelector::Stored;
}

void TestJorvDBSelector::save()
{
    QFETCH(bool, inserting);
    QFETCH(int, currentId);
    QFETCH(QString, typed);
    QFETCH(QStringList, answers);
    QFETCH(int, action);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, prompts);
    QFETCH(QStringList, items);
    QFETCH(JorvDBSelector::SaveResult, result);

    PromptRecorder recorder;
    // The answer has to be queued before the click, since the prompt is answered while the click
    // is still being handled. In rows without a prompt the queued answer stays unused.
    if (action >= 0)
        recorder.queueAction(action);
    else
        recorder.queueAnswer(QMessageBox::Cancel);
    JorvDBSelector selector(nullptr, JorvDBSelector::Save, -1);
    if (inserting)
        insertingSelector(selector);
    else
        selector.comboBox()->setEditable(true);
    selector.setEntries(entries({ "Anna", "Bert" }, { 3, 5 }));
    // Selected before the Owner exists, so that calls holds only what the save itself sends. The
    // id 0 stands for the empty item of an inserting selector.
    selector.setCurrentId(currentId);
    QCOMPARE(selector.currentId(), currentId);
    Owner owner(selector);
    // The order of the answers is fixed by the data rows: valid, changed, update, insert.
    owner.valid = answers.at(0);
    owner.changed = answers.at(1);
    owner.update = answers.at(2);
    owner.insert = answers.at(3);
    // Comes after the selection, because choosing an item puts that item's text into the line edit
    // and would replace the typed one.
    selector.comboBox()->setEditText(typed);
    QCOMPARE(selector.editText(), typed);

    button(selector, "saveButton")->click();
    QCOMPARE(owner.calls, calls);
    QCOMPARE(promptLines(recorder), prompts);
    QCOMPARE(itemTexts(selector), items);
    QCOMPARE(selector.lastSaveResult(), result);
}

void TestJorvDBSelector::remove_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("warnings");

    // The owner is asked to delete only after Yes; with No the record stays empty.
    QTest::newRow("yes") << int(QMessageBox::Yes) << "" << QStringList{ "remove" } << QStringList();
    QTest::newRow("no") << int(QMessageBox::No) << "" << QStringList() << QStringList();
    QTest::newRow("refused by the owner") << int(QMessageBox::Yes) << "Name wird noch verwendet"
                                          << QStringList{ "remove" }
                                          << QStringList{ warning("Name wird noch verwendet") };
}

void TestJorvDBSelector::remove()
{
    QFETCH(int, answer);
    QFETCH(QString, error);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, warnings);

    PromptRecorder recorder;
    recorder.queueAnswer(answer);
    JorvDBSelector selector(nullptr, JorvDBSelector::Delete, -1);
    // The question takes its title from the selector's window title.
    selector.setWindowTitle(QStringLiteral("Namen"));
    selector.setEntries(entries({ "Anna", "Bert" }, { 3, 5 }));
    selector.setCurrentId(5);
    Owner owner(selector);
    owner.remove = error;
    button(selector, "deleteButton")->click();

    QCOMPARE(owner.calls, calls);
    QVERIFY(!recorder.prompts.isEmpty());
    // The reference points into the recorder's list and holds as long as no further prompt is
    // recorded, which is the case from here on.
    const UserPrompt& question = recorder.prompts.first();
    QCOMPARE(question.title, QStringLiteral("Namen"));
    // No is the default button, so a hasty Return deletes nothing.
    QCOMPARE(promptLine(question), QStringLiteral("%1|%2|%3|Are sure you want to delete '\u2068Bert\u2069'?|")
                                       .arg(int(QMessageBox::Question))
                                       .arg(int(QMessageBox::Yes | QMessageBox::No))
                                       .arg(int(QMessageBox::No)));
    // The first line is the question checked above; what is left are the warnings, none unless the
    // owner refused.
    QCOMPARE(promptLines(recorder).mid(1), warnings);
    // The owner refills the selector; it does not drop the item itself.
    QCOMPARE(itemTexts(selector), QStringList({ "Anna", "Bert" }));
}

void TestJorvDBSelector::startNumberTyped_data()
{
    QTest::addColumn<QString>("keys");       // where the keyboard is; click:…, redraw:…, Alt+2, refill by the test
    QTest::addColumn<QString>("chosen");     // the current item's text, "none" without one
    QTest::addColumn<QString>("typed");      // shown instead of the item
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("focus");      // "selector", "before" or "after"
    QTest::addColumn<QStringList>("calls");  // the owner's, after 101 was chosen
    QTest::addColumn<int>("escapes");        // the window's Escape shortcut

    // A refused number clears the selection, and the owner hears of it as it does of an empty
    // list.
    const QStringList none{"entry null", "id 0"};
    const QStringList the102{"entry 102", "id 2"};
    const QStringList the216{"entry 216", "id 5"};
    // On the way to 216, neither 2 nor 21 is announced; the owner gets only the finished number.
    QTest::newRow("whole number") << "216" << "216" << "" << false << "selector" << the216 << 0;
    QTest::newRow("slower than a search's pause") << "2 ~450 1 ~450 6" << "216" << "" << false << "selector"
                                                  << the216 << 0;
    // 21 begins both 210 and 216 but is no number of its own. Return ends the typing and so turns
    // it into a refusal, with no item chosen.
    QTest::newRow("beginning of numbers, Return") << "21 Return" << "none" << "21" << true << "selector" << none << 0;
    QTest::newRow("beginning of numbers, Tab") << "21 Tab" << "none" << "21" << true << "after" << none << 0;
    QTest::newRow("beginning of numbers, Backtab") << "21 Backtab" << "none" << "21" << true << "before" << none << 0;
    // A pause does not end the typing: the text 21 stays on view, 101 is still the chosen item,
    // and the owner hears nothing.
    QTest::newRow("beginning of numbers, a pause") << "21 ~600" << "101" << "21" << false << "selector"
                                                   << QStringList() << 0;
    QTest::newRow("beginning of numbers, a click elsewhere") << "21 click:after" << "none" << "21" << true
                                                             << "after" << none << 0;
    // No number begins with 104, so it is refused with its last digit, without waiting for Return
    // or a change of focus.
    QTest::newRow("no such number") << "104" << "none" << "104" << true << "selector" << none << 0;
    // A letter searches the entries' texts as in every combo box, a digit
    // begins a number; within a number every character is part of it.
    const QStringList all{"entry alle Starter", "id 6"};
    QTest::newRow("a letter no entry begins with") << "x" << "101" << "" << false << "selector" << QStringList()
                                                   << 0;
    QTest::newRow("a letter finds its entry") << "a" << "alle Starter" << "" << false << "selector" << all << 0;
    QTest::newRow("a letter into the open list") << "F4 a Return" << "alle Starter" << "" << false << "selector"
                                                 << all << 0;
    // The letter's search must not swallow the digits after it: 2 begins a number at once, and
    // both choices are announced in turn.
    QTest::newRow("a number right after a letter") << "a 216" << "216" << "" << false << "selector" << all + the216
                                                   << 0;
    QTest::newRow("a letter within a number") << "21x" << "none" << "21x" << true << "selector" << none << 0;
    QTest::newRow("a digit with Alt is no search") << "Alt+2" << "101" << "" << false << "selector" << QStringList()
                                                   << 0;
    QTest::newRow("the blank opens the list") << "Space click:120" << "120" << "" << false << "selector"
                                              << QStringList{"entry 120", "id 3"} << 0;
    // 104 is refused and clears the selection. Backspace leaves 10, and the 2 makes it 102, so the
    // owner hears of the cleared selection first and of 102 after it.
    QTest::newRow("corrected with Backspace") << "104 Backspace 2" << "102" << "" << false << "selector"
                                              << none + the102 << 0;
    // Return closes the refused number, so the next digit begins a new one; otherwise the text
    // would run on to 104120.
    QTest::newRow("a new number after Return") << "104 Return 120" << "120" << "" << false << "selector"
                                               << none + QStringList{"entry 120", "id 3"} << 0;
    // The refill must neither choose an item nor drop the refused text, and the cleared selection
    // is not announced a second time.
    QTest::newRow("refilled while refused") << "104 refill" << "none" << "104" << true << "selector" << none << 0;
    // The first Escape belongs to the typing and does not reach the window's shortcut, which would
    // otherwise close a window in the middle of an entry.
    QTest::newRow("Escape drops the typed text") << "21 Escape" << "101" << "" << false << "selector"
                                                 << QStringList() << 0;
    // With no typed text the combo box lets Escape through, and the shortcut fires once.
    QTest::newRow("Escape with nothing typed") << "Escape" << "101" << "" << false << "selector" << QStringList()
                                               << 1;
    // The arrow drops the typed 21 and moves on from the item that is still chosen, from 101 to
    // 102.
    QTest::newRow("an arrow key") << "21 Down" << "102" << "" << false << "selector" << the102 << 0;
    QTest::newRow("typed into the open list") << "F4 216" << "216" << "" << false << "selector" << the216 << 0;
    QTest::newRow("a click in the list") << "21 F4 click:210" << "210" << "" << false << "selector"
                                         << QStringList{"entry 210", "id 4"} << 0;
    // The keys are split at blanks, so the blanks in a way's name become underscores here and are
    // turned back by the test. The copy is needed because replace() changes the string it is
    // called on.
    for (const QString& way : windowRedraws())
        QTest::addRow("typed on after the window %s", qPrintable(way))
            << QStringLiteral("21 redraw:%1 6").arg(QString(way).replace(QLatin1Char(' '), QLatin1Char('_')))
            << "216" << "" << false << "selector" << the216 << 0;
}

// A start number typed into the closed selector, each key where the
// keyboard is, chooses the item of exactly that number or none, the typed
// text kept and refused in red; a pause between keys never starts it anew.
void TestJorvDBSelector::startNumberTyped()
{
    QFETCH(QString, keys);
    QFETCH(QString, chosen);
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    QFETCH(QString, focus);
    QFETCH(QStringList, calls);
    QFETCH(int, escapes);
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    // The neighbours are created in the order before, selector, after, which is Qt's default tab
    // order; Tab and Backtab from the selector therefore end in a known place.
    auto* before = new QLineEdit(&window);
    auto* selector = new JorvDBSelector(&window, 0, 80);
    auto* after = new QCheckBox(QStringLiteral("weiter"), &window);
    layout->addWidget(before);
    layout->addWidget(selector);
    layout->addWidget(after);
    JorvComboBox* combo = selector->comboBox();
    combo->setChoiceByStartNumber(true);
    const QList<JorvDBString> numbers =
        entries({"", "101", "102", "120", "210", "216", "alle Starter"}, {0, 1, 2, 3, 4, 5, 6});
    selector->setEntries(numbers);
    // Each row starts on 101, chosen before the Owner is connected, so its announcement is not in
    // the calls.
    selector->setCurrentId(1);
    Owner owner(*selector);
    // Stands for a window that closes on Escape, and the spy counts how often the key gets that
    // far. Declared after the window, the shortcut is destroyed first, so its parent does not
    // delete it a second time.
    QShortcut closing(Qt::Key_Escape, &window);
    QSignalSpy escaped(&closing, &QShortcut::activated);
    window.show();
    QApplication::setActiveWindow(&window);
    // Keyboard focus exists only in the active window, so the keys have to wait for the
    // activation.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    combo->setFocus(Qt::TabFocusReason);

    // Each word is one step. The special words are picked out first, and whatever is left goes as
    // keys to the widget that has the focus at that moment, which may have changed along the way.
    for (const QString& word : keys.split(QLatin1Char(' '))) {
        if (word.startsWith(QLatin1String("redraw:"))) {
            QVERIFY(redrawWindow(&window, word.mid(7).replace(QLatin1Char('_'), QLatin1Char(' '))));
            // A redraw may cost the window its activation, and the keys that follow need it back.
            QVERIFY(QTest::qWaitForWindowActive(&window));
        } else if (word == QLatin1String("refill")) {
            // The same entries again, as when the list is reloaded in the middle of the typing.
            selector->setEntries(numbers);
        } else if (word == QLatin1String("click:after")) {
            // Has to be tested before the general "click:" below, which would look for a list item
            // named "after".
            QTest::mouseClick(after, Qt::LeftButton);
        } else if (word.startsWith(QLatin1String("click:"))) {
            QVERIFY(clickInList(combo, word.mid(6)));
        } else if (word == QLatin1String("Alt+2")) {
            keyToTheKeyboard('2', Qt::AltModifier);
        } else {
            QVERIFY(keysToTheKeyboard(word));
        }
    }

    // With an index below 0 no item is chosen, even though the combo box may show the typed text.
    QCOMPARE(combo->currentIndex() < 0 ? QStringLiteral("none") : combo->currentText(), chosen);
    QCOMPARE(combo->typedNumber(), typed);
    QCOMPARE(combo->numberRefusal(), refused ? QStringLiteral("keine Startnummer ") + typed : QString());
    // The refusal also has to be visible: red on the widget if refused, and none otherwise, so a
    // red left over from an earlier refusal fails too.
    QCOMPARE(redPixels(combo) > 0, refused);
    // The casts give the three pointers one common type, which the conditional operator needs.
    QWidget* const focused = focus == QLatin1String("before") ? static_cast<QWidget*>(before)
                             : focus == QLatin1String("after") ? static_cast<QWidget*>(after)
                                                               : static_cast<QWidget*>(combo);
    QCOMPARE(QApplication::focusWidget(), focused);
    QCOMPARE(owner.calls, calls);
    QCOMPARE(escaped.count(), escapes);
    // However the typing ended, the list must not be left open over the window.
    QVERIFY(!combo->view()->isVisible());
}

void TestJorvDBSelector::namesFollowTheDatabase()
{
    PromptRecorder recorder;
    DebugLog log;
    AddressDB db;
    QVERIFY(db.open(tempFilePath(QStringLiteral("names.ldb")), false));
    JorvDBString existing(QStringLiteral("Anna"), 0, true);
    // The comparisons with existing.id below rely on the id of the new record being written back
    // into the entry.
    QVERIFY(db.insertName(existing) > 0);

    // Both selectors follow the same database. An empty name chooses the empty item, a known one
    // its entry.
    NamenSelector first(nullptr, &db, QString());
    NamenSelector second(nullptr, &db, QStringLiteral("Anna"));
    QCOMPARE(itemTexts(first), QStringList({ "", "Anna" }));
    QCOMPARE(second.currentId(), existing.id);

    // Inserting a typed name.
    first.comboBox()->setEditText(QStringLiteral("Zoe Maier"));
    // The current entry is the empty one, so the name is inserted without a question; the count of
    // one prompt further down confirms it.
    button(first, "saveButton")->click();
    QList<JorvDBString> names;
    QVERIFY(db.getNamen(names));
    QCOMPARE(names.size(), 2);
    QCOMPARE(names.at(1).text, QStringLiteral("Zoe Maier"));
    // Kept to show below that the rename changes this record and does not create another.
    const int zoe = names.at(1).id;
    QCOMPARE(itemTexts(first), QStringList({ "", "Anna", "Zoe Maier" }));
    // The second selector was not touched. It learns of the new name through the database, while
    // its own choice stays on Anna.
    QCOMPARE(itemTexts(second), QStringList({ "", "Anna", "Zoe Maier" }));
    QCOMPARE(first.currentId(), zoe);
    QCOMPARE(second.currentId(), existing.id);

    // Renaming it: the question, then "überschreiben".
    recorder.queueAction(0);
    first.comboBox()->setEditText(QStringLiteral("Zoe Berg"));
    button(first, "saveButton")->click();
    QCOMPARE(recorder.prompts.size(), 1);
    QCOMPARE(recorder.prompts.at(0).actions.size(), 2);
    // The list is used a second time, so the check at index 1 holds only if getNamen replaces its
    // contents instead of adding to them.
    QVERIFY(db.getNamen(names));
    QCOMPARE(names.at(1).text, QStringLiteral("Zoe Berg"));
    QCOMPARE(names.at(1).id, zoe);
    QCOMPARE(itemTexts(second), QStringList({ "", "Anna", "Zoe Berg" }));
    QCOMPARE(first.currentText(), QStringLiteral("Zoe Berg"));
    QCOMPARE(first.currentId(), zoe);
    // The logged count covers the names from the database, here 2, and not the empty item in
    // front.
    QVERIFY(log.has(QStringLiteral("NamenSelector::setNames  listcount = 2")));
}

void TestJorvDBSelector::removedNameDisappearsEverywhere()
{
    PromptRecorder recorder;
    DebugLog log;
    AddressDB db;
    QVERIFY(db.open(tempFilePath(QStringLiteral("names.ldb")), false));
    for (const char* text : { "Anna", "Bert" }) {
        JorvDBString name(QLatin1String(text), 0, true);
        QVERIFY(db.insertName(name) > 0);
    }
    // Two selectors show the name to be deleted and one shows another, so the effect on each kind
    // can be told apart.
    NamenSelector remover(nullptr, &db, QStringLiteral("Bert"));
    NamenSelector sameName(nullptr, &db, QStringLiteral("Bert"));
    NamenSelector otherName(nullptr, &db, QStringLiteral("Anna"));

    recorder.queueAnswer(QMessageBox::Yes);
    button(remover, "deleteButton")->click();
    QList<JorvDBString> names;
    QVERIFY(db.getNamen(names));
    QCOMPARE(names.size(), 1);
    // The selector that deletes and the one that merely showed the same name end alike: on the
    // empty item with the id 0, not on the next name.
    for (NamenSelector* selector : { &remover, &sameName }) {
        QCOMPARE(itemTexts(*selector), QStringList({ "", "Anna" }));
        QCOMPARE(selector->currentText(), QString());
        QCOMPARE(selector->currentId(), 0);
    }
    QCOMPARE(otherName.currentText(), QStringLiteral("Anna"));
    QCOMPARE(otherName.currentId(), names.at(0).id);
    // Just the question: the selectors that lose their name do so without a message.
    QCOMPARE(recorder.prompts.size(), 1);
}

void TestJorvDBSelector::typedNameSurvivesRefill()
{
    DebugLog log;
    AddressDB db;
    QVERIFY(db.open(tempFilePath(QStringLiteral("names.ldb")), false));
    NamenSelector typing(nullptr, &db, QString());
    // Typed but not stored; only the line edit holds this text when the refill comes.
    typing.comboBox()->setEditText(QStringLiteral("Neuer Name"));

    JorvDBString other(QStringLiteral("Carla"), 0, true);
    QVERIFY(db.insertName(other) > 0);
    // The unsaved text takes the place of the empty first item and keeps the id 0, so it still
    // counts as not stored.
    QCOMPARE(itemTexts(typing), QStringList({ "Neuer Name", "Carla" }));
    QCOMPARE(typing.currentText(), QStringLiteral("Neuer Name"));
    QCOMPARE(typing.currentId(), 0);

    // A rename refills the selector again, and the typed text has to survive that as well while
    // the other item changes.
    other.setText(QStringLiteral("Carola"));
    QVERIFY(db.updateName(other));
    QCOMPARE(typing.currentText(), QStringLiteral("Neuer Name"));
    QCOMPARE(typing.comboBox()->itemText(1), QStringLiteral("Carola"));
}

void TestJorvDBSelector::failedDatabaseCallIsShown()
{
    PromptRecorder recorder;
    DebugLog log;
    AddressDB db;
    QVERIFY(db.open(tempFilePath(QStringLiteral("names.ldb")), false));
    NamenSelector selector(nullptr, &db, QStringLiteral("Dora"));
    // Locked only after the selector is built, so that just the save fails.
    db.writeLocked = true;
    button(selector, "saveButton")->click();
    // Dora is not stored, so the save goes straight to the insert without a question, and the
    // database's error text appears as the only prompt.
    QCOMPARE(promptLines(recorder), QStringList{ warning(JorvDB::errorText(2)) });
    // The name stays on view after the failure and can be saved again without retyping.
    QCOMPARE(selector.currentText(), QStringLiteral("Dora"));
}

void TestJorvDBSelector::nameSelectorWithoutDatabase()
{
    DebugLog log;
    NamenSelector selector(nullptr, nullptr, QStringLiteral("Emil"));
    // With no database to store in, there is nothing for the buttons to do, so none are created.
    QCOMPARE(selector.findChildren<QPushButton*>().size(), 0);
    QCOMPARE(selector.currentText(), QStringLiteral("Emil"));
    QString errText;
    // Both calls return without touching errText. An empty text means no error, so a caller sees
    // neither a failure nor a sign that nothing was stored.
    selector.insertName(errText);
    selector.removeName(errText);
    QVERIFY(errText.isEmpty());
    // There are no names to fill in, but the refill must not drop the name given to the
    // constructor.
    selector.setNames();
    QCOMPARE(selector.currentText(), QStringLiteral("Emil"));
}

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included at the
// end. That happens after the namespace is closed, because moc writes the class name with its
// namespace.
JORV_TEST_MAIN(TestJorvDBSelector)

} // namespace tst_jorvdbselector
#include "tst_jorvdbselector.moc"
