// The club editor: the checks before saving, the duplicate search and the
// merge, the nation question, following changes and removals reported by
// the database, "Neu", and the club handed over by the import.
#include "editors/vereinedit.h"
#include "editors/vereinview.h"
#include "entriesbed.h"
#include "entriesfixture.h"
#include "lockholder.h"
#include "pictures.h"
#include "testsupport.h"
#include "textorder.h"

#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QtTest>
#include "testmain.h"

#include <memory>

namespace tst_vereinedit {

namespace {

// The tests call the slots of this form in place of typing; what they pass ends up in the club the
// editor holds and saves.
VereinView* view(VereinEdit* editor)
{
    return editor->findChild<VereinView*>();
}

// Asks the database, not the editor, so the number shows whether save() really added, merged or
// refused a row.
int clubCount(AddressDB& db)
{
    JorvDBList<Club> clubs;
    db.getVereineWithoutLogo(clubs, nullptr, 0);
    return clubs.size();
}

// One string "title|text" for each prompt, in the order shown. Comparing the whole list checks
// number, order and wording at once, and an empty list means that nothing was asked.
QStringList texts(const PromptRecorder& prompts)
{
    QStringList out;
    for (const UserPrompt& prompt : prompts.prompts)
        out.append(prompt.title + QLatin1Char('|') + prompt.text);
    return out;
}

// Closes every editor still open, deleting it.
void closeAll()
{
    PromptRecorder discard;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* editor = qobject_cast<VereinEdit*>(widget)) {
            // Drops the input first, so that closing finds no unsaved changes to ask about.
            editor->undoAll();
            editor->close();
        }
    }
    // The editors are deleted through posted events, which would otherwise wait for an event loop.
    // Sending them here makes sure the editors are gone when this function returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The window title of the editor, which is also the title of its own messages. The questions about
// existing or similar clubs have titles of their own.
const QString title = QStringLiteral("Kavoline-Qt Verein");
const QString notice = QStringLiteral("Vereinsdaten NEU aus der Datenbank übernommen !");

} // namespace

// Each test runs on a database of its own, made in init(). The usual course is a PromptRecorder
// with its answers queued in the order of the questions, then the editor, input through the form's
// slots and save(). Afterwards the recorded prompts, the editor's state and the stored rows are
// compared. The recorder has to exist before the step that asks.
class TestVereinEdit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void checks_data();
    void checks();
    void unchangedNameRunsNoSearch();
    void newClubLikeStoredShowsStored();
    void storedNameKeepsTheMessageInOrder_data();
    void storedNameKeepsTheMessageInOrder();
    void twoSimilarClubsNoInserts();
    void namesWithoutLetters_data();
    void namesWithoutLetters();
    void copy_data();
    void copy();
    void renameMerges_data();
    void renameMerges();
    void refusedDeletionIsShown();
    void nationQuestion();
    void removedElsewhere_data();
    void removedElsewhere();
    void newAsksFirst();
    void untouchedNewFormUnchanged();
    void imported();
    void storedLogoOpensUnmodified();
    void openRaisesOpenEditor();
    void savedWhileTheFileIsHeld_data();
    void savedWhileTheFileIsHeld();

private:
    // Holds a bed only while a test runs; cleanup() leaves it empty.
    std::unique_ptr<EntriesBed> bed;
};

void TestVereinEdit::init()
{
    bed.reset(new EntriesBed);
    QVERIFY(bed->ok);
}

void TestVereinEdit::cleanup()
{
    // The editors keep a pointer to the bed's database, so they have to go before the bed does.
    closeAll();
    bed.reset();
}

// An empty message stands for a club that is accepted and stored; otherwise the message is the
// complete text expected after the opening html tag.
void TestVereinEdit::checks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("nation");
    QTest::addColumn<QString>("message");

    const QString noName = QStringLiteral("Der Verein MUSS einen Namen haben!<br>");
    // The two blanks before "haben" belong to the text compared.
    const QString noNation = QStringLiteral("Der Verein MUSS eine Nationalität  haben!<br>");
    // A name needs more than one character; blanks alone do not count, however many there are.
    QTest::newRow("one character") << "X" << "GER" << noName;
    QTest::newRow("blanks") << "   " << "GER" << noName;
    QTest::newRow("no nation") << "RV Halle" << "" << noNation;
    // Both faults are reported in a single box, the name first. A nation of one blank counts as
    // missing.
    QTest::newRow("both") << "" << " " << noName + noNation;
    QTest::newRow("two-character nation") << "RV Halle" << "DE" << QString();
}

void TestVereinEdit::checks()
{
    QFETCH(QString, name);
    QFETCH(QString, nation);
    QFETCH(QString, message);

    PromptRecorder prompts;
    VereinEdit* editor = VereinEdit::open(&bed->db, nullptr, 0, false);
    view(editor)->slotVereinInput(name);
    view(editor)->slotNationInput(nation);
    // save() returns true exactly in the rows without a message.
    QCOMPARE(editor->save(), message.isEmpty());
    if (message.isEmpty()) {
        QVERIFY(prompts.prompts.isEmpty());
        // A new club has ID 0 until it is stored; a positive ID shows that the editor took over
        // the one of the new row.
        QVERIFY(editor->id() > 0);
        QVERIFY(!editor->modified());
        QCOMPARE(clubCount(bed->db), 1);
        return;
    }
    QCOMPARE(prompts.prompts.size(), 1);
    QCOMPARE(prompts.prompts.at(0).text, QStringLiteral("<html>") + message);
    QCOMPARE(prompts.prompts.at(0).title, title);
    QCOMPARE(prompts.prompts.at(0).icon, int(QMessageBox::Critical));
    // The checks run before anything is written, so a refused club leaves no row behind.
    QCOMPARE(clubCount(bed->db), 0);
}

// Two clubs of the same name are stored already. Saving another field of the first must not bring
// up the second: the duplicate search runs for a changed name, and here only the federation
// changes.
void TestVereinEdit::unchangedNameRunsNoSearch()
{
    const int first = bed->club(QStringLiteral("RV Halle"));
    bed->club(QStringLiteral("RV Halle"));
    PromptRecorder prompts;
    VereinEdit* editor = VereinEdit::open(&bed->db, nullptr, first, false);
    QVERIFY(!editor->modified());
    view(editor)->slotVerbandInput(QStringLiteral("BDR"));
    QVERIFY(editor->modified());
    QVERIFY(editor->save());
    QCOMPARE(texts(prompts), QStringList());
    Club stored;
    // Read back from the database, so the change is shown to be stored and not just kept in the
    // editor.
    QVERIFY(bed->db.getVerein(stored, first, false));
    QCOMPARE(stored.Verband, QStringLiteral("BDR"));
}

// "rv  halle" counts as the stored "RV Halle": neither case nor the doubled blank makes a
// difference. Instead of adding a row the editor changes over to the stored club.
void TestVereinEdit::newClubLikeStoredShowsStored()
{
    const int stored = bed->club(QStringLiteral("RV Halle"));
    PromptRecorder prompts;
    VereinEdit* editor = VereinEdit::open(&bed->db, nullptr, 0, false);
    view(editor)->slotVereinInput(QStringLiteral("rv  halle"));
    view(editor)->slotNationInput(QStringLiteral("GER"));
    QVERIFY(editor->save());
    // Two messages in this order: the club exists already, then the stored data were taken over.
    // The characters U+2068 and U+2069 around the name isolate its writing direction from the
    // sentence.
    QCOMPARE(texts(prompts), (QStringList{ QStringLiteral("Eintrag vorhanden|Verein '\u2068RV Halle\u2069' existiert bereits!\n"),
                                           title + QLatin1Char('|') + notice }));
    QCOMPARE(editor->id(), stored);
    QCOMPARE(editor->editedClub().Name, QStringLiteral("RV Halle"));
    QVERIFY(!editor->modified());
    QCOMPARE(clubCount(bed->db), 1);
}

// A stored club whose name holds a right-to-left override, or is Hebrew or
// Arabic with a number, typed again: the message that it exists already
// reads in the program's order, and the club shown is the stored one, its
// name as stored.
void TestVereinEdit::storedNameKeepsTheMessageInOrder_data()
{
    // In these names the direction of writing can spill over into the text around them: by an
    // explicit override, by right-to-left letters, or by digits that follow such letters.
    QTest::addColumn<QString>("stored");
    QTest::newRow("override") << QStringLiteral("RV \u202EHalle");
    QTest::newRow("Hebrew") << QStringLiteral("\u05D9\u05E8\u05D5\u05E9\u05DC\u05D9\u05DD");
    QTest::newRow("Arabic with a number") << QStringLiteral("\u0646\u0627\u062F\u064A 1920");
}

void TestVereinEdit::storedNameKeepsTheMessageInOrder()
{
    QFETCH(QString, stored);
    const int storedId = bed->club(stored);
    PromptRecorder prompts;
    VereinEdit* editor = VereinEdit::open(&bed->db, nullptr, 0, false);
    view(editor)->slotVereinInput(stored);
    view(editor)->slotNationInput(QStringLiteral("GER"));
    QVERIFY(editor->save());
    QCOMPARE(editor->id(), storedId);
    // The isolating characters belong to the message alone and must not get into the name itself.
    QCOMPARE(editor->editedClub().Name, stored);
    QVERIFY(!prompts.prompts.isEmpty());
    // The recorded prompt is made into a real message box, since the order in which text reads is
    // settled only when it is laid out.
    const std::unique_ptr<QMessageBox> box(newMessageBox(prompts.prompts.first()));
    QString why;
    // The three parts have to appear one after the other as read on screen; on failure the reason
    // is left in why and printed.
    QVERIFY2(readsInOrder(laidOutText(*box),
                          { words(QStringLiteral("Verein '")), name(stored), words(QStringLiteral("' existiert bereits!")) },
                          &why),
             qPrintable(why));
}

// "Halle" is similar to both stored clubs but the same as neither, so there is one question for
// each. Two times No means a club of its own: two rows become three.
void TestVereinEdit::twoSimilarClubsNoInserts()
{
    bed->club(QStringLiteral("RV Halle"));
    bed->club(QStringLiteral("RSV Halle"));
    PromptRecorder prompts;
    // Queued answers are used up in order, one for each question.
    prompts.queueAnswer(QMessageBox::No);
    prompts.queueAnswer(QMessageBox::No);
    VereinEdit* editor = VereinEdit::open(&bed->db, nullptr, 0, false);
    view(editor)->slotVereinInput(QStringLiteral("Halle"));
    view(editor)->slotNationInput(QStringLiteral("GER"));
    QVERIFY(editor->save());
    QCOMPARE(prompts.prompts.size(), 2);
    for (const UserPrompt& prompt : qAsConst(prompts.prompts)) {
        QCOMPARE(prompt.title, QStringLiteral("Ähnliche Einträge"));
        QVERIFY(prompt.text.contains(QStringLiteral("<b>\u2068Halle\u2069</b>")));
    }
    QVERIFY(editor->id() > 0);
    QCOMPARE(clubCount(bed->db), 3);
}

// A name whose key holds nothing (only digits, blanks and punctuation) is
// the same only as a stored one of the same text and similar to no other:
// a new club of another such name, or of one with letters around it, is
// stored without a question.
void TestVereinEdit::namesWithoutLetters_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("same");
    QTest::newRow("other digits") << "04" << "1860" << false;
    // Surrounding and doubled blanks are ignored: " 1860  (3) " is the same name as "1860 (3)".
    QTest::newRow("the same digits, blanks aside") << "1860 (3)" << " 1860  (3) " << true;
    QTest::newRow("other signs") << "1. 2. 0" << "1/2/0" << false;
    // This row and the next check both directions: letters around the same digits make another
    // name, whichever of the two was stored first.
    QTest::newRow("digits into letters around them") << "TSV 1860" << "1860" << false;
    QTest::newRow("letters around stored digits") << "1860" << "TSV 1860" << false;
}

void TestVereinEdit::namesWithoutLetters()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, same);
    const int storedId = bed->club(stored);
    PromptRecorder prompts;
    VereinEdit* editor = VereinEdit::open(&bed->db, nullptr, 0, false);
    view(editor)->slotVereinInput(typed);
    view(editor)->slotNationInput(QStringLiteral("GER"));
    QVERIFY(editor->save());
    if (same) {
        // value(0) gives an empty string if nothing was asked, so the comparison fails instead of
        // reading past the end. The message names the club as stored, not as typed.
        QCOMPARE(texts(prompts).value(0), QStringLiteral("Eintrag vorhanden|Verein '\u2068%1\u2069' existiert bereits!\n").arg(stored));
        QCOMPARE(editor->id(), storedId);
        QCOMPARE(clubCount(bed->db), 1);
    } else {
        QCOMPARE(texts(prompts), QStringList());
        // Stored as a row of its own, next to the one that was there.
        QVERIFY(editor->id() > 0 && editor->id() != storedId);
        QCOMPARE(clubCount(bed->db), 2);
    }
}

void TestVereinEdit::copy_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("no: a new club") << int(QMessageBox::No);
    QTest::newRow("yes: the source") << int(QMessageBox::Yes);
}

void TestVereinEdit::copy()
{
    QFETCH(int, answer);
    const int source = bed->club(QStringLiteral("RV Halle"));
    PromptRecorder prompts;
    prompts.queueAnswer(answer);
    // The last argument asks for a copy. The source only provides the data: the ID is 0, the name
    // gets "Kopie: " in front, and the form counts as modified at once because the copy is not
    // stored yet.
    VereinEdit* editor = VereinEdit::open(&bed->db, nullptr, source, true);
    QCOMPARE(editor->id(), 0);
    QCOMPARE(editor->editedClub().Name, QStringLiteral("Kopie: RV Halle"));
    QVERIFY(editor->modified());
    QVERIFY(editor->save());
    // The prefixed name is still similar to the source, so the copy's first save asks about the
    // very club it was made from.
    QCOMPARE(prompts.prompts.at(0).title, QStringLiteral("Ähnliche Einträge"));
    Club stored;
    // Whatever the answer, the source keeps its name; "Kopie: " must never reach its row.
    QVERIFY(bed->db.getVerein(stored, source, false));
    QCOMPARE(stored.Name, QStringLiteral("RV Halle"));
    // No stores the copy as a second club after this single question. Yes drops it, and the editor
    // goes on with the source.
    if (answer == QMessageBox::No) {
        QCOMPARE(prompts.prompts.size(), 1);
        QVERIFY(editor->id() != source && editor->id() > 0);
        QCOMPARE(clubCount(bed->db), 2);
    } else {
        // mid(1) leaves out the question already checked above; what remains is the notice that
        // the stored data were taken over.
        QCOMPARE(texts(prompts).mid(1), QStringList{ title + QLatin1Char('|') + notice });
        QCOMPARE(editor->id(), source);
        QCOMPARE(clubCount(bed->db), 1);
    }
}

void TestVereinEdit::renameMerges_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("ok") << int(QMessageBox::Ok);
    QTest::newRow("cancel") << int(QMessageBox::Cancel);
}

// Giving a club the name of another stored one merges the two, after two questions: one that the
// name exists, one that the athletes will be moved. The queued answers follow that order, and the
// data row sets only the second.
void TestVereinEdit::renameMerges()
{
    QFETCH(int, answer);
    const int target = bed->club(QStringLiteral("RV Halle"));
    const int old = bed->club(QStringLiteral("RSV Leipzig"));
    // A member of the old club; the club of this athlete afterwards shows whether the merge took
    // place.
    const int person = bed->athlete(QStringLiteral("Anna"), QStringLiteral("Berg"), old);
    PromptRecorder prompts;
    prompts.queueAnswer(QMessageBox::Ok); // findSame
    prompts.queueAnswer(answer);
    VereinEdit* editor = VereinEdit::open(&bed->db, nullptr, old, false);
    view(editor)->slotVereinInput(QStringLiteral("RV Halle"));
    // Cancelling the second question makes save() fail.
    QCOMPARE(editor->save(), answer == QMessageBox::Ok);
    QCOMPARE(prompts.prompts.at(0).title, QStringLiteral("Eintrag vorhanden"));
    QVERIFY(prompts.prompts.at(1).text.contains(QStringLiteral("bestehenden Verein '\u2068RV Halle\u2069' zugwiesen")));
    Athlete moved;
    QVERIFY(bed->db.getAthlete(moved, person));
    Club oldRow;
    if (answer == QMessageBox::Ok) {
        // The merge moves the athlete to the target, deletes the old row and lets the editor show
        // the target, leaving one club.
        QCOMPARE(moved.Verein, target);
        QVERIFY(!bed->db.getVerein(oldRow, old, false));
        QCOMPARE(editor->id(), target);
        QVERIFY(!editor->modified());
        QCOMPARE(clubCount(bed->db), 1);
    } else {
        // After Cancel the database is as before: the athlete's club, the old row and its name are
        // unchanged.
        QCOMPARE(moved.Verein, old);
        QVERIFY(bed->db.getVerein(oldRow, old, false));
        QCOMPARE(oldRow.Name, QStringLiteral("RSV Leipzig"));
        QCOMPARE(clubCount(bed->db), 2);
    }
}

// Here the old club still has a score sheet, so its row cannot be deleted at the end of the merge.
// No answers are queued: the test relies on the recorder's default answers to let the merge go
// ahead.
void TestVereinEdit::refusedDeletionIsShown()
{
    const int target = bed->club(QStringLiteral("RV Halle"));
    const int old = bed->club(QStringLiteral("RSV Leipzig"));
    Starter_t sheet = plainEntry(old, QStringLiteral("Bogen"), 1);
    QVERIFY(bed->db.insertStarter(sheet) > 0);
    PromptRecorder prompts;
    VereinEdit* editor = VereinEdit::open(&bed->db, nullptr, old, false);
    view(editor)->slotVereinInput(QStringLiteral("RV Halle"));
    // Still a success: the editor moves on to the target although the old row stays, which is why
    // two clubs are counted below.
    QVERIFY(editor->save());
    // The refusal comes last, after the questions of the merge, and as a warning, not as an error
    // like the failed checks.
    QCOMPARE(prompts.prompts.last().text, QStringLiteral("Dem Verein sind noch Wertungsbogen zugeordnet!"));
    QCOMPARE(prompts.prompts.last().title, title);
    QCOMPARE(prompts.prompts.last().icon, int(QMessageBox::Warning));
    QCOMPARE(editor->id(), target);
    QCOMPARE(clubCount(bed->db), 2);
}

// Changing the nation of a stored club asks whether its athletes should follow. With Yes, Anna
// Berg is stored with AUT too.
void TestVereinEdit::nationQuestion()
{
    const int club = bed->club(QStringLiteral("RV Halle"));
    const int person = bed->athlete(QStringLiteral("Anna"), QStringLiteral("Berg"), club);
    PromptRecorder prompts;
    prompts.queueAnswer(QMessageBox::Yes);
    VereinEdit* editor = VereinEdit::open(&bed->db, nullptr, club, false);
    view(editor)->slotNationInput(QStringLiteral("AUT"));
    QVERIFY(editor->save());
    QCOMPARE(prompts.prompts.size(), 1);
    QVERIFY(prompts.prompts.at(0).text.contains(QStringLiteral("Sie haben die Nationalität geändert.")));
    Athlete stored;
    QVERIFY(bed->db.getAthlete(stored, person));
    QCOMPARE(stored.Nation, QStringLiteral("AUT"));

    // A new club is never asked.
    PromptRecorder none;
    VereinEdit* fresh = VereinEdit::open(&bed->db, nullptr, 0, false);
    view(fresh)->slotVereinInput(QStringLiteral("Einrad Wien"));
    view(fresh)->slotNationInput(QStringLiteral("AUT"));
    QVERIFY(fresh->save());
    QCOMPARE(texts(none), QStringList());
}

void TestVereinEdit::removedElsewhere_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("discard") << int(QMessageBox::Discard);
    QTest::newRow("save") << int(QMessageBox::Save);
}

void TestVereinEdit::removedElsewhere()
{
    QFETCH(int, answer);
    const int club = bed->club(QStringLiteral("RV Halle"));
    PromptRecorder prompts;
    prompts.queueAnswer(answer);
    // A guarded pointer, because Discard deletes the editor and the test has to notice that
    // without touching freed memory.
    QPointer<VereinEdit> editor = VereinEdit::open(&bed->db, nullptr, club, false);
    // Deleted directly in the database, past the editor. The editor hears of it and asks before
    // deleteVerein() returns, so the prompt can be checked on the next line.
    QVERIFY(bed->db.deleteVerein(club));
    QCOMPARE(prompts.prompts.size(), 1);
    QVERIFY(prompts.prompts.at(0).text.startsWith(QStringLiteral("Der Datensatz wurde in der Datenbank gelöscht!")));
    // A discarded editor goes by a posted deletion, which has to be carried out before the pointer
    // is looked at.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (answer == QMessageBox::Discard) {
        QVERIFY(editor.isNull());
        QCOMPARE(clubCount(bed->db), 0);
    } else {
        QVERIFY(!editor.isNull());
        // Stored again as a new row (SQLite may give it the freed ID).
        QVERIFY(editor->id() > 0);
        QVERIFY(!editor->modified());
        QCOMPARE(clubCount(bed->db), 1);
    }
}

// Going on to an empty form must not lose input silently: the unsaved federation brings up the
// question first. After Discard the form is empty with ID 0, and the stored club still has no
// federation.
void TestVereinEdit::newAsksFirst()
{
    const int club = bed->club(QStringLiteral("RV Halle"));
    PromptRecorder prompts;
    prompts.queueAnswer(QMessageBox::Discard);
    VereinEdit* editor = VereinEdit::open(&bed->db, nullptr, club, false);
    view(editor)->slotVerbandInput(QStringLiteral("BDR"));
    editor->editNext();
    QCOMPARE(prompts.prompts.size(), 1);
    QVERIFY(prompts.prompts.at(0).text.contains(QStringLiteral("noch nicht gespeichert")));
    QCOMPARE(editor->id(), 0);
    QVERIFY(editor->editedClub().Name.isEmpty());
    QVERIFY(!editor->modified());
    Club stored;
    QVERIFY(bed->db.getVerein(stored, club, false));
    QVERIFY(stored.Verband.isEmpty());
}

// Neither opening an empty form nor pressing the button for a new one counts as input, so closing
// afterwards asks nothing.
void TestVereinEdit::untouchedNewFormUnchanged()
{
    bed->club(QStringLiteral("RV Halle"));
    PromptRecorder prompts;
    QPointer<VereinEdit> editor = VereinEdit::open(&bed->db, nullptr, 0, false);
    // The click below needs the button on screen.
    editor->show();
    QVERIFY(!editor->modified());
    QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("newButton")), Qt::LeftButton);
    QVERIFY(!editor->modified());
    editor->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(editor.isNull());
    QCOMPARE(texts(prompts), QStringList());
}

void TestVereinEdit::imported()
{
    Club record = newClub(QStringLiteral("Einrad Wien"));
    record.Nation = QStringLiteral("AUT");
    {
        PromptRecorder prompts;
        // The editor gets a pointer to the caller's record, not just its values: after saving, the
        // new ID is found in the record itself.
        VereinEdit* editor = VereinEdit::openImported(&bed->db, &record);
        // An imported club is not stored yet, so it counts as modified without any typing, and
        // save() has something to do.
        QVERIFY(editor->modified());
        QVERIFY(editor->save());
        QVERIFY(record.ID > 0);
        QCOMPARE(record.ID, editor->id());
    }
    Club unsaved = newClub(QStringLiteral("Einrad Graz"));
    {
        PromptRecorder prompts;
        prompts.queueAnswer(QMessageBox::Discard);
        QPointer<VereinEdit> editor = VereinEdit::openImported(&bed->db, &unsaved);
        // Closing asks once about the unsaved club; Discard then ends the editor without storing
        // it.
        editor->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(editor.isNull());
        QCOMPARE(prompts.prompts.size(), 1);
    }
    // ID 0 tells the importer that the club was not stored. The one row counted next comes from
    // the first half of the test.
    QCOMPARE(unsaved.ID, 0);
    QCOMPARE(clubCount(bed->db), 1);
}

// Loading and displaying a logo must not count as a change. A form that wrote its picture back
// while being filled would make the club look modified and ask on closing.
void TestVereinEdit::storedLogoOpensUnmodified()
{
    Club club = newClub(QStringLiteral("RV Halle"));
    // The largest size is set before the picture, as the logo's conversion goes by it.
    club.logo.setMaximumSize(Club::maxLogoSize());
    QVERIFY(club.logo.setPng(pngOf(400, 200)));
    const int id = bed->db.insertVerein(club);
    QVERIFY(id > 0);
    PromptRecorder prompts;
    VereinEdit* editor = VereinEdit::open(&bed->db, nullptr, id, false);
    QVERIFY(!editor->editedClub().logo.png.isEmpty());
    QVERIFY(!editor->modified());
    // Filling the form a second time has to leave the club as unmodified as the first time did.
    view(editor)->updateAll();
    QVERIFY(!editor->modified());
    QVERIFY(editor->save());
    QCOMPARE(texts(prompts), QStringList());
}

// There is one editor for each stored club: opening it again returns the same object, so two
// windows cannot hold different input for one row. A copy is a new club and gets an editor of its
// own.
void TestVereinEdit::openRaisesOpenEditor()
{
    const int club = bed->club(QStringLiteral("RV Halle"));
    VereinEdit* first = VereinEdit::open(&bed->db, nullptr, club, false);
    QCOMPARE(VereinEdit::open(&bed->db, nullptr, club, false), first);
    VereinEdit* copy = VereinEdit::open(&bed->db, nullptr, club, true);
    QVERIFY(copy != first);
    QCOMPARE(first->windowTitle(), title);
}

void TestVereinEdit::savedWhileTheFileIsHeld_data()
{
    QTest::addColumn<bool>("renamed");   // the stored clubs are searched for the new name first
    QTest::newRow("federation changed") << false;
    QTest::newRow("renamed") << true;
}

// A save while another program holds the file waits for it once, within
// the busy time (the busy waits counted, with the pauses they ask for), is
// refused in the program's words, stores nothing and keeps the input;
// repeated once the file is free, it stores.
void TestVereinEdit::savedWhileTheFileIsHeld()
{
    QFETCH(bool, renamed);
    const int club = bed->club(QStringLiteral("RV Halle"));
    PromptRecorder prompts;
    VereinEdit* editor = VereinEdit::open(&bed->db, nullptr, club, false);
    if (renamed)
        view(editor)->slotVereinInput(QStringLiteral("RV Halle-Nord"));
    else
        view(editor)->slotVerbandInput(QStringLiteral("BDR"));
    // Taken after the input but before the save, as what the file holds for someone opening it
    // afresh. The refused save is measured against it.
    const QStringList before = freshView(bed->db.fileName);
    // Starts as true, so the check below fails too if the timer never gets to call save().
    bool saved = true;
    const quint64 waitsBefore = bed->db.lockWaits();
    const quint64 pausedBefore = bed->db.lockPausesMs();
    {
        // The lock lasts until the end of this block; the second save further down then finds the
        // file free.
        LockHolder other(bed->db.fileName, LockHolder::Exclusive);
        QVERIFY(other.took());
        QEventLoop loop;
        // Runs save() from within an event loop, as a pressed button would, and leaves the loop as
        // soon as it returns.
        QTimer::singleShot(0, [&] {
            saved = editor->save();
            loop.quit();
        });
        loop.exec();
    }
    QVERIFY(!saved);
    // Exactly one wait, for the renamed club too, although its name is searched before anything is
    // written. A second wait would double the time the user sits in front of a blocked window.
    QCOMPARE(bed->db.lockWaits(), waitsBefore + 1);
    const quint64 paused = bed->db.lockPausesMs() - pausedBefore;
    // Some pause has to have been asked for, and their sum stays within the busy time.
    QVERIFY2(paused > 0 && paused <= quint64(JorvDB::busyTimeoutMs), qPrintable(QString::number(paused)));
    QCOMPARE(texts(prompts), QStringList{title + QLatin1Char('|') + JorvDB::heldText()});
    QCOMPARE(freshView(bed->db.fileName), before);
    // The refused input is still in the form and still counts as unsaved, so the same save can
    // simply be repeated.
    QVERIFY(editor->modified());

    QVERIFY(editor->save());
    Club stored;
    QVERIFY(bed->db.getVerein(stored, club, false));
    // Each data row changes one field; the other has to keep its stored value, an empty federation
    // or the old name.
    QCOMPARE(stored.Name, renamed ? QStringLiteral("RV Halle-Nord") : QStringLiteral("RV Halle"));
    QCOMPARE(stored.Verband, renamed ? QString() : QStringLiteral("BDR"));
    // Still just the message of the refused save; the repeated one says nothing.
    QCOMPARE(prompts.prompts.size(), 1);
}

JORV_TEST_MAIN(TestVereinEdit)

} // namespace tst_vereinedit
#include "tst_vereinedit.moc"
