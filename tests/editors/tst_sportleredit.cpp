// The person editor: what opening sets (preset club, copy, once per
// person), an untouched new form counting as unchanged, the inputs, the
// UCI-ID field's colour as drawn, "Neu" after a save, the check messages,
// the duplicate search and the merge, removals reported by the database,
// the names typed from field to field by Tab, Backtab and Return,
// the roles the role boxes do not show, and a birth date typed (into the
// empty field of a person without one, over one erased), refused also after
// the window was minimized or hidden.
#include "core/basetext.h"
#include "core/jorvprops.h"
#include "editors/sportleredit.h"
#include "editors/vereinselector.h"
#include "entriesbed.h"
#include "entriesfixture.h"
#include "frame/editoropeners.h"
#include "frame/jorvcombobox.h"
#include "frame/jorvdateedit.h"
#include "frame/nationselector.h"
#include "frame/sportlerlisting.h"
#include "lockholder.h"
#include "model/starter_t.h"
#include "testsupport.h"
#include "typedinput.h"

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>
#include "testmain.h"

#include <cstring>
#include <memory>

namespace tst_sportleredit {

namespace {

const QString title = QStringLiteral("Kavoline-Qt Person");

// A person that passes every check: an athlete of the club.
Athlete validPerson(int club)
{
    Athlete a = newPerson(QStringLiteral("Anna"), QStringLiteral("Berg"), club);
    a.birthDate = QDate(2000, 3, 1);
    a.gender = 2;
    a.Nation = QStringLiteral("GER");
    a.attributes = Athlete::AthleteRole;
    a.uciId.setText(QStringLiteral("10012345678"));
    a.Email = QStringLiteral("anna@rv-halle.de");
    return a;
}

QLineEdit* field(SportlerEdit* editor, const char* name)
{
    return editor->findChild<QLineEdit*>(QLatin1String(name));
}

// Types a woman athlete into the editor, the UCI-ID finished with Return.
void typeAthlete(SportlerEdit* editor, const QString& first, const QString& last, const QDate& born,
                 const QString& uciId)
{
    field(editor, "vorname")->setText(first);
    field(editor, "nachname")->setText(last);
    editor->findChild<JorvDateEdit*>(QStringLiteral("geburt"))->setDate(born);
    editor->findChildren<QCheckBox*>().at(0)->setChecked(true);
    editor->slotGeschlechtInput(2);
    QLineEdit* uci = field(editor, "lizense");
    QTest::keyClicks(uci, uciId);
    QTest::keyClick(uci, Qt::Key_Return);
}

// Types over the whole birth date field, as after Tab and Ctrl+A.
JorvDateEdit* typeBirthDate(SportlerEdit* editor, const QString& typed)
{
    auto* geburt = editor->findChild<JorvDateEdit*>(QStringLiteral("geburt"));
    geburt->setFocus(Qt::TabFocusReason);
    QTest::keyClick(geburt, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(geburt, typed);
    return geburt;
}

int personCount(AddressDB& db)
{
    JorvDBList<Athlete> persons;
    db.getPersons(persons, nullptr, 0);
    return persons.size();
}

// Anna stored (her ID in id), and a person imported who is the same but for
// the first name.
Athlete importedBeside(AddressDB& db, int club, const QString& first, int* id)
{
    Athlete stored = validPerson(club);
    *id = db.insertSportler(stored);
    Athlete imported = validPerson(club);
    imported.setVorname(first);
    return imported;
}

QStringList titles(const PromptRecorder& prompts)
{
    QStringList out;
    for (const UserPrompt& prompt : prompts.prompts)
        out.append(prompt.title);
    return out;
}

// The pixels of the widget as drawn that are clearly red, and those of dark
// text.
QPair<int, int> redAndDarkPixels(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    int red = 0;
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.red() > 150 && colour.green() < 100 && colour.blue() < 100)
                ++red;
            else if (colour.red() < 100 && colour.green() < 100 && colour.blue() < 100)
                ++dark;
        }
    }
    return { red, dark };
}

void closeAll()
{
    PromptRecorder discard;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* editor = qobject_cast<SportlerEdit*>(widget)) {
            editor->undoAll();
            editor->close();
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestSportlerEdit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void untouchedNewFormUnchanged_data();
    void untouchedNewFormUnchanged();
    void copy();
    void openRaisesOpenEditor();
    void firstClubAndItsNation();
    void checkMessages_data();
    void checkMessages();
    void importedAnswersHeld_data();
    void importedAnswersHeld();
    void uciIdChecked_data();
    void uciIdChecked();
    void uciIdOnFinishing();
    void uciIdDrawnRed_data();
    void uciIdDrawnRed();
    void newAfterSave_data();
    void newAfterSave();
    void unchangedIdentitySkipsSearch();
    void mergeStoredKeepsSmallerId();
    void newIdenticalShowsStored_data();
    void newIdenticalShowsStored();
    void namesWithoutLetters_data();
    void namesWithoutLetters();
    void removedElsewhere_data();
    void removedElsewhere();
    void clubContactKeepsBit();
    void typedBirthDateStored_data();
    void typedBirthDateStored();
    void namesTypedFieldToField_data();
    void namesTypedFieldToField();
    void birthDateTypedAnew_data();
    void birthDateTypedAnew();
    void newPersonStepsFromNoRecord_data();
    void newPersonStepsFromNoRecord();
    void refusedBirthDateNotSaved_data();
    void refusedBirthDateNotSaved();
    void closingWithTypedBirthDate_data();
    void closingWithTypedBirthDate();
    void importedPersonsInOneWindow_data();
    void importedPersonsInOneWindow();
    void importedStoredPersonAskedOnce_data();
    void importedStoredPersonAskedOnce();
    void keptPersonEditorFollowsNothing_data();
    void keptPersonEditorFollowsNothing();
    void defaultClubOfAHeldFile_data();
    void defaultClubOfAHeldFile();
    void clubListOfAHeldFile_data();
    void clubListOfAHeldFile();

private:
    std::unique_ptr<EntriesBed> bed;
    int club = 0;
};

void TestSportlerEdit::init()
{
    bed.reset(new EntriesBed);
    QVERIFY(bed->ok);
    JorvProps::setDB(&bed->db);
    Club c = newClub(QStringLiteral("RV Halle"));
    c.Nation = QStringLiteral("AUT");
    club = bed->db.insertVerein(c);
    QVERIFY(club > 0);
}

void TestSportlerEdit::cleanup()
{
    closeAll();
    JorvProps::setDB(nullptr);
    bed.reset();
}

void TestSportlerEdit::untouchedNewFormUnchanged_data()
{
    QTest::addColumn<QString>("opening");
    QTest::addColumn<bool>("secondClub");   // else the first club listed
    for (const char* language : { "German", "English" }) {
        QTest::addRow("%s, list filter", language) << "filter" << true;
        QTest::addRow("%s, DEFAULT_CLUB", language) << "default" << true;
        QTest::addRow("%s, no preset", language) << "none" << false;
        QTest::addRow("%s, Neu of the person list", language) << "list" << true;
    }
}

void TestSportlerEdit::untouchedNewFormUnchanged()
{
    QFETCH(QString, opening);
    QFETCH(bool, secondClub);
    const bool german = QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("German"));
    QLocale::setDefault(QLocale(german ? QLocale::German : QLocale::English));
    const auto language = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    // Listed after "RV Halle".
    Club second = newClub(QStringLiteral("Zeitzer RSV"));
    second.Nation = QStringLiteral("SUI");
    const int secondId = bed->db.insertVerein(second);
    QVERIFY(secondId > 0);
    if (opening == QLatin1String("default"))
        QVERIFY(JorvProps::setDefaultClub(secondId));
    PromptRecorder prompts;
    SportlerEdit* editor = nullptr;
    if (opening == QLatin1String("list")) {
        // As the "Meldungen" window opens it: its person list narrowed to
        // the club.
        const PersonEditorOpener before = setPersonEditorOpener(
            [](AddressDB* db, ReglementDB* rules, int id, bool copy, int clubId) -> JorvDialog* {
                return SportlerEdit::open(db, rules, id, copy, clubId);
            });
        const auto restore = qScopeGuard([&before] { setPersonEditorOpener(before); });
        SportlerListing listing(nullptr, &bed->db);
        listing.setSingleVerein(secondId);
        listing.neu();
        editor = qobject_cast<SportlerEdit*>(JorvDialog::findDialog("SportlerEdit", 0));
    } else {
        editor = SportlerEdit::open(&bed->db, nullptr, 0, false, opening == QLatin1String("filter") ? secondId : 0);
    }
    QVERIFY(editor);

    // The club preset or shown is the new person's, with its nation; the
    // form counts as unchanged, also after the editor's own "Neu".
    const int shownClub = secondClub ? secondId : club;
    QCOMPARE(editor->editedPerson().Verein, shownClub);
    QCOMPARE(editor->editedPerson().Nation, QLatin1String(secondClub ? "SUI" : "AUT"));
    QVERIFY(!editor->modified());
    QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("newButton")), Qt::LeftButton);
    QVERIFY2(prompts.prompts.isEmpty(), qPrintable(titles(prompts).join(QLatin1Char(','))));
    QVERIFY(!editor->modified());

    // One letter typed is input: "Neu" asks first.
    QTest::keyClicks(field(editor, "vorname"), QStringLiteral("A"));
    QVERIFY(editor->modified());
    prompts.queueAnswer(QMessageBox::Abort);
    QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("newButton")), Qt::LeftButton);
    QCOMPARE(prompts.prompts.size(), 1);
    QVERIFY(prompts.prompts.at(0).text.contains(QStringLiteral("noch nicht gespeichert")));
    QCOMPARE(field(editor, "vorname")->text(), QStringLiteral("A"));

    // Emptied again, the form closes without a question.
    field(editor, "vorname")->clear();
    QPointer<SportlerEdit> closing(editor);
    editor->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(closing.isNull());
    QCOMPARE(prompts.prompts.size(), 1);
}

void TestSportlerEdit::copy()
{
    Athlete source = validPerson(club);
    const int id = bed->db.insertSportler(source);
    PromptRecorder prompts;
    prompts.queueAnswer(QMessageBox::No); // the copy is similar to its source
    SportlerEdit* editor = SportlerEdit::open(&bed->db, nullptr, id, true, 0);
    QCOMPARE(editor->id(), 0);
    QCOMPARE(editor->editedPerson().Vorname, QStringLiteral("Kopie: Anna"));
    QCOMPARE(editor->editedPerson().Nachname, QStringLiteral("Kopie: Berg"));
    QVERIFY(editor->modified());
    QVERIFY(editor->save());
    QVERIFY(editor->id() > id);
    QCOMPARE(personCount(bed->db), 2);
}

void TestSportlerEdit::openRaisesOpenEditor()
{
    Athlete person = validPerson(club);
    const int id = bed->db.insertSportler(person);
    SportlerEdit* first = SportlerEdit::open(&bed->db, nullptr, id, false, 0);
    QCOMPARE(SportlerEdit::open(&bed->db, nullptr, id, false, 0), first);
    QVERIFY(SportlerEdit::open(&bed->db, nullptr, id, true, 0) != first);
    QCOMPARE(first->windowTitle(), title);
    QVERIFY(!first->modified());
}

void TestSportlerEdit::firstClubAndItsNation()
{
    bed->club(QStringLiteral("Zeitz"));
    SportlerEdit* editor = SportlerEdit::open(&bed->db, nullptr, 0, false, 0);
    // The selector lists "RV Halle" first and announces it, as what the
    // new form shows before anything is typed.
    QCOMPARE(editor->editedPerson().Verein, club);
    QCOMPARE(editor->editedPerson().Nation, QStringLiteral("AUT"));
    QVERIFY(!editor->modified());
}

void TestSportlerEdit::checkMessages_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");

    QTest::newRow("name") << "name" << "Der Sportler MUSS einen Namen und Vornamen haben!";
    QTest::newRow("club") << "club" << "Der Sportler MUSS einem Verein zugeordnet sein!";
    QTest::newRow("birth date") << "birth" << "Der Sportler hat keinen gültigen Jahrgang!";
    QTest::newRow("gender") << "gender" << "Der Sportler hat kein gültiges Geschlecht!";
    QTest::newRow("nation") << "nation" << "Der Sportler hat keine gültige Nation!";
    QTest::newRow("e-mail") << "email" << "Verantwortliche benötigen eine gültige email!";
    QTest::newRow("role") << "role" << "Die Person MUSS eine Funktion (Sportler/Kommissär/Verantwortlicher) haben!";
    QTest::newRow("responsible: no birth date, malformed e-mail") << "responsible" << "";
}

void TestSportlerEdit::checkMessages()
{
    QFETCH(QString, change);
    QFETCH(QString, message);

    Athlete person = validPerson(club);
    if (change == QLatin1String("name"))
        person.setVorname(QStringLiteral("A"));
    if (change == QLatin1String("club")) {
        // Only with no club to offer does a person stay without one.
        QVERIFY(bed->db.deleteVerein(club));
        person.Verein = 0;
    }
    if (change == QLatin1String("birth"))
        person.birthDate = QDate();
    if (change == QLatin1String("gender"))
        person.gender = 0;
    if (change == QLatin1String("nation"))
        person.Nation = QStringLiteral("GE");
    if (change == QLatin1String("email")) {
        person.attributes = Athlete::AthleteRole | Athlete::ResponsibleRole;
        person.Email.clear();
    }
    if (change == QLatin1String("role"))
        person.attributes = 0;
    if (change == QLatin1String("responsible")) {
        person.attributes = Athlete::ResponsibleRole;
        person.birthDate = QDate();
        person.uciId.setText(QStringLiteral("12"));
        person.Email = QStringLiteral("no address");
    }

    PromptRecorder prompts;
    SportlerEdit* editor = SportlerEdit::openImported(&bed->db, &person);
    if (message.isEmpty()) {
        QVERIFY(prompts.prompts.isEmpty());
        QVERIFY(editor->save());
        QVERIFY(person.ID > 0);
        QVERIFY(!person.birthDate.isValid());
        return;
    }
    // A failing imported person is saved at once, which shows why.
    QCOMPARE(prompts.prompts.size(), 1);
    QCOMPARE(prompts.prompts.at(0).title, title);
    QCOMPARE(prompts.prompts.at(0).icon, int(QMessageBox::Critical));
    QCOMPARE(prompts.prompts.at(0).text, message + QStringLiteral("<br>"));
    QCOMPARE(person.ID, 0);
    QCOMPARE(personCount(bed->db), 0);
    if (change == QLatin1String("birth")) {
        // No birth date shows as an empty field.
        auto* geburt = editor->findChild<JorvDateEdit*>(QStringLiteral("geburt"));
        QVERIFY(geburt->date().isNull());
        QCOMPARE(geburt->findChild<QLineEdit*>()->text(), QString());
        QVERIFY(editor->editedPerson().birthDate.isNull());
    }
}

// An imported person of a stored person's name or of a similar one, saved
// in the editor opened for it after its first check: nothing the import's
// look-up or the editor itself told or asked of the person is told or asked
// again. A similar person answered not the same (by the look-up, or at the
// opening) is stored as a new one; the merge with the same person declined,
// the save is refused, saying why, without the warning or the question.
void TestSportlerEdit::importedAnswersHeld_data()
{
    QTest::addColumn<QString>("first");      // of the imported person; the stored one is Anna
    QTest::addColumn<bool>("lookUpAnswered");  // the look-up answered the similar one not the same
    QTest::addColumn<QStringList>("opening");  // the boxes as the editor opens
    QTest::addColumn<QStringList>("saving");   // and as it is saved
    QTest::addColumn<int>("persons");
    const QString merge = QStringLiteral("merge");
    QTest::newRow("similar, answered by the look-up") << "Annas" << true << QStringList() << QStringList() << 2;
    QTest::newRow("similar, answered at the opening")
        << "Annas" << false << QStringList{"Ähnliche Einträge"} << QStringList() << 2;
    QTest::newRow("the same, merge declined")
        << "Anna" << false << QStringList{"Eintrag vorhanden", merge} << QStringList{"declined"} << 1;
}

void TestSportlerEdit::importedAnswersHeld()
{
    QFETCH(QString, first);
    QFETCH(bool, lookUpAnswered);
    QFETCH(QStringList, opening);
    QFETCH(QStringList, saving);
    QFETCH(int, persons);
    int id = 0;
    Athlete imported = importedBeside(bed->db, club, first, &id);
    QVERIFY(id > 0);
    RecordAnswers answers;
    if (lookUpAnswered)
        answers.notSame.insert(id);
    const auto kinds = [](const PromptRecorder& prompts) {
        QStringList out;
        for (const UserPrompt& prompt : prompts.prompts) {
            if (prompt.text.contains(QStringLiteral("Sind die Sportler identisch")))
                out << QStringLiteral("merge");
            else if (prompt.text.contains(QStringLiteral("nicht zusammenführen")))
                out << QStringLiteral("declined");
            else
                out << prompt.title;
        }
        return out;
    };
    PromptRecorder prompts;
    for (int i = 0; i < 4; ++i)
        prompts.queueAnswer(QMessageBox::No);
    std::unique_ptr<SportlerEdit> editor(SportlerEdit::openImported(&bed->db, &imported, nullptr, nullptr, &answers));
    QCOMPARE(kinds(prompts), opening);
    prompts.prompts.clear();
    QCOMPARE(editor->save(), persons == 2);
    QCOMPARE(kinds(prompts), saving);
    QCOMPARE(personCount(bed->db), persons);
    QCOMPARE(imported.ID > 0, persons == 2);
}

// An athlete whose UCI-ID is not eleven digits: the editor of a stored one
// refuses to save it, saying why; an imported one whose only fault that is
// is stored as the import stores it (which warned of it), and one with
// another fault is told of that one alone.
void TestSportlerEdit::uciIdChecked_data()
{
    QTest::addColumn<bool>("imported");
    QTest::addColumn<bool>("birthDate");
    QTest::addColumn<QString>("message");  // empty: saved
    QTest::newRow("stored") << false << true << "Der Sportler hat keine gültige UCI-ID!<br>";
    QTest::newRow("imported, its only fault") << true << true << "";
    QTest::newRow("imported, without birth date") << true << false << "Der Sportler hat keinen gültigen Jahrgang!<br>";
}

void TestSportlerEdit::uciIdChecked()
{
    QFETCH(bool, imported);
    QFETCH(bool, birthDate);
    QFETCH(QString, message);
    Athlete person = validPerson(club);
    person.uciId.setText(QStringLiteral("1001234567"));
    if (!birthDate)
        person.birthDate = QDate();
    PromptRecorder prompts;
    SportlerEdit* editor = nullptr;
    if (imported) {
        editor = SportlerEdit::openImported(&bed->db, &person);
    } else {
        QVERIFY(bed->db.insertSportler(person) > 0);
        editor = SportlerEdit::open(&bed->db, nullptr, person.ID, false, 0);
        QVERIFY(!editor->save());
    }
    if (message.isEmpty()) {
        QVERIFY2(prompts.prompts.isEmpty(), qPrintable(prompts.prompts.value(0).text));
        QVERIFY(editor->save());
        QVERIFY(person.ID > 0);
        Athlete stored;
        QVERIFY(bed->db.getAthlete(stored, person.ID));
        QCOMPARE(stored.uciId.text, QStringLiteral("1001234567"));
        return;
    }
    QCOMPARE(prompts.prompts.size(), 1);
    QCOMPARE(prompts.prompts.at(0).icon, int(QMessageBox::Critical));
    QCOMPARE(prompts.prompts.at(0).text, message);
}

void TestSportlerEdit::uciIdOnFinishing()
{
    Athlete person = validPerson(club);
    const int id = bed->db.insertSportler(person);
    SportlerEdit* editor = SportlerEdit::open(&bed->db, nullptr, id, false, 0);
    QLineEdit* uci = field(editor, "lizense");
    uci->clear();
    QTest::keyClicks(uci, QStringLiteral("12345"));
    QTest::keyClick(uci, Qt::Key_Return);
    QCOMPARE(editor->editedPerson().uciId.text, QStringLiteral("10012345678"));
    QTest::keyClicks(uci, QStringLiteral("678901"));
    QTest::keyClick(uci, Qt::Key_Return);
    QCOMPARE(editor->editedPerson().uciId.text, QStringLiteral("12345678901"));
    QVERIFY(editor->modified());
}

void TestSportlerEdit::uciIdDrawnRed_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("red");
    QTest::newRow("10 digits") << "1001234567" << true;
    QTest::newRow("11 digits") << "10012345678" << false;
    QTest::newRow("2 digits") << "10" << true;
}

void TestSportlerEdit::uciIdDrawnRed()
{
    QFETCH(QString, typed);
    QFETCH(bool, red);
    SportlerEdit* editor = SportlerEdit::open(&bed->db, nullptr, 0, false, 0);
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    QLineEdit* uci = field(editor, "lizense");
    QTest::keyClicks(uci, typed);
    QCOMPARE(uci->text(), typed);
    // The text as the field paints it: red until eleven digits stand there.
    const QPair<int, int> pixels = redAndDarkPixels(uci);
    QCOMPARE(pixels.first > 0, red);
    QCOMPARE(pixels.second > 0, !red);
}

void TestSportlerEdit::newAfterSave_data()
{
    QTest::addColumn<QString>("nation"); // of the person saved first
    QTest::newRow("the club's nation") << "AUT";
    QTest::newRow("another nation") << "GER";
}

void TestSportlerEdit::newAfterSave()
{
    QFETCH(QString, nation);
    Athlete first = validPerson(club);
    first.Nation = nation;
    const int id = bed->db.insertSportler(first);
    PromptRecorder prompts;
    SportlerEdit* editor = SportlerEdit::open(&bed->db, nullptr, id, false, 0);
    field(editor, "tel")->setText(QStringLiteral("0345 1"));
    QVERIFY(editor->save());

    QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("newButton")), Qt::LeftButton);
    // What the window shows is what the new person holds: the club shown,
    // with its nation, as for the first person of a new editor.
    auto* clubs = editor->findChild<VereinSelector*>(QStringLiteral("verein"));
    auto* nations = editor->findChild<NationSelector*>(QStringLiteral("nation"));
    QCOMPARE(editor->id(), 0);
    QCOMPARE(clubs->currentId(), club);
    QCOMPARE(editor->editedPerson().Verein, club);
    QCOMPARE(nations->currentText(), QStringLiteral("AUT"));
    QCOMPARE(editor->editedPerson().Nation, QStringLiteral("AUT"));
    QVERIFY(field(editor, "vorname")->text().isEmpty());

    // An emptied nation comes back when the club shown is chosen once more.
    nations->setEditText(QString());
    QVERIFY(editor->editedPerson().Nation.isEmpty());
    emit clubs->comboBox()->activated(clubs->comboBox()->currentIndex()); // the popup's click on it
    QCOMPARE(nations->currentText(), QStringLiteral("AUT"));
    QCOMPARE(editor->editedPerson().Nation, QStringLiteral("AUT"));

    typeAthlete(editor, QStringLiteral("Berta"), QStringLiteral("Kranz"), QDate(2001, 5, 5),
                QStringLiteral("10087654321"));
    QVERIFY(editor->save());
    QVERIFY(prompts.prompts.isEmpty());
    Athlete stored;
    QVERIFY(bed->db.getAthlete(stored, editor->id()));
    QCOMPARE(stored.Vorname, QStringLiteral("Berta"));
    QCOMPARE(stored.Verein, club);
    QCOMPARE(stored.Nation, QStringLiteral("AUT"));
}

void TestSportlerEdit::unchangedIdentitySkipsSearch()
{
    Athlete person = validPerson(club);
    const int id = bed->db.insertSportler(person);
    Athlete twin = validPerson(club);
    twin.setVorname(QStringLiteral("Anne")); // similar
    bed->db.insertSportler(twin);
    PromptRecorder prompts;
    SportlerEdit* editor = SportlerEdit::open(&bed->db, nullptr, id, false, 0);
    field(editor, "tel")->setText(QStringLiteral("0345 1"));
    QVERIFY(editor->modified());
    QVERIFY(editor->save());
    QVERIFY(prompts.prompts.isEmpty());
    Athlete stored;
    QVERIFY(bed->db.getAthlete(stored, id));
    QCOMPARE(stored.Tel, QStringLiteral("0345 1"));
}

void TestSportlerEdit::mergeStoredKeepsSmallerId()
{
    Athlete keep = validPerson(club);
    const int smaller = bed->db.insertSportler(keep);
    Athlete other = validPerson(club);
    other.setVorname(QStringLiteral("Annika"));
    const int larger = bed->db.insertSportler(other);
    Starter_t pair = plainEntry(club, QStringLiteral("Paar"), 2, { larger, larger, larger, larger, larger, larger });
    const int sheet = bed->db.insertStarter(pair);
    QVERIFY(sheet > 0);

    PromptRecorder prompts;
    prompts.queueAnswer(QMessageBox::Ok);  // findSame
    prompts.queueAnswer(QMessageBox::Yes); // merge
    SportlerEdit* editor = SportlerEdit::open(&bed->db, nullptr, larger, false, 0);
    field(editor, "vorname")->setText(QStringLiteral("Anna"));
    QVERIFY(editor->save());
    QCOMPARE(titles(prompts), (QStringList{ QStringLiteral("Eintrag vorhanden"), title }));
    QVERIFY(prompts.prompts.at(1).text.contains(QStringLiteral("identisch")));
    QCOMPARE(editor->id(), smaller);
    QVERIFY(!editor->modified());
    Athlete gone;
    QVERIFY(!bed->db.getAthlete(gone, larger));
    Starter_t filter;
    std::memset(&filter, 0, sizeof filter);
    filter.ID = sheet;
    PointerList<Starter_t> rows;
    QVERIFY(bed->db.getStarter(rows, &filter, 0));
    QCOMPARE(rows.size(), 1);
    for (int i = 0; i < 6; ++i)
        QCOMPARE(rows.at(0)->s[i], smaller);
}

void TestSportlerEdit::newIdenticalShowsStored_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("yes") << int(QMessageBox::Yes);
    QTest::newRow("no") << int(QMessageBox::No);
}

void TestSportlerEdit::newIdenticalShowsStored()
{
    QFETCH(int, answer);
    Athlete stored = validPerson(club);
    stored.Tel = QStringLiteral("0345 1");
    const int id = bed->db.insertSportler(stored);
    PromptRecorder prompts;
    prompts.queueAnswer(QMessageBox::Ok); // findSame
    prompts.queueAnswer(answer);
    SportlerEdit* editor = SportlerEdit::open(&bed->db, nullptr, 0, false, club);
    typeAthlete(editor, QStringLiteral("anna"), QStringLiteral("Berg"), QDate(2000, 5, 5),
                QStringLiteral("10012345678"));
    QCOMPARE(editor->save(), answer == QMessageBox::Yes);
    QCOMPARE(titles(prompts), (QStringList{ QStringLiteral("Eintrag vorhanden"), title }));
    QCOMPARE(personCount(bed->db), 1);
    if (answer == QMessageBox::Yes) {
        QCOMPARE(editor->id(), id);
        QCOMPARE(editor->editedPerson().Vorname, QStringLiteral("Anna"));
        QCOMPARE(editor->editedPerson().Tel, QStringLiteral("0345 1"));
        QVERIFY(!editor->modified());
    } else {
        QCOMPARE(editor->id(), 0);
        QCOMPARE(editor->editedPerson().Vorname, QStringLiteral("anna"));
        QVERIFY(editor->modified());
    }
}

// Names whose keys hold nothing (only digits, blanks and punctuation): a
// new person is the same only as a stored one of the same name texts and
// similar to no other, whatever trigrams their shown names share; another
// is stored without a question.
void TestSportlerEdit::namesWithoutLetters_data()
{
    QTest::addColumn<QString>("storedFirst");
    QTest::addColumn<QString>("storedLast");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<bool>("same");
    QTest::newRow("dots and hyphens, other texts") << "- -" << "01" << ". --" << "01" << false;
    QTest::newRow("dots and hyphens, the same texts") << "- -" << "01" << "-  -" << "01" << true;
    QTest::newRow("numbers one apart") << "01" << "1234567890123" << "01" << "1234567890124" << false;
    QTest::newRow("number into letters") << "Anna" << "1234567890123" << "01" << "1234567890123" << false;
    QTest::newRow("letters into number") << "01" << "1234567890123" << "Anna" << "1234567890123" << false;
}

void TestSportlerEdit::namesWithoutLetters()
{
    QFETCH(QString, storedFirst);
    QFETCH(QString, storedLast);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(bool, same);
    Athlete stored = validPerson(club);
    stored.setVorname(storedFirst);
    stored.setNachname(storedLast);
    const int id = bed->db.insertSportler(stored);
    PromptRecorder prompts;
    prompts.queueAnswer(QMessageBox::Ok);  // findSame
    prompts.queueAnswer(QMessageBox::Yes); // the stored person
    SportlerEdit* editor = SportlerEdit::open(&bed->db, nullptr, 0, false, club);
    typeAthlete(editor, first, last, QDate(2000, 5, 5), QStringLiteral("10012345678"));
    QVERIFY(editor->save());
    if (same) {
        QCOMPARE(titles(prompts), (QStringList{ QStringLiteral("Eintrag vorhanden"), title }));
        QCOMPARE(editor->id(), id);
        QCOMPARE(personCount(bed->db), 1);
    } else {
        QCOMPARE(titles(prompts), QStringList());
        QVERIFY(editor->id() > 0 && editor->id() != id);
        QCOMPARE(personCount(bed->db), 2);
    }
}

void TestSportlerEdit::removedElsewhere_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("discard") << int(QMessageBox::Discard);
    QTest::newRow("save") << int(QMessageBox::Save);
}

void TestSportlerEdit::removedElsewhere()
{
    QFETCH(int, answer);
    Athlete person = validPerson(club);
    const int id = bed->db.insertSportler(person);
    PromptRecorder prompts;
    prompts.queueAnswer(answer);
    QPointer<SportlerEdit> editor = SportlerEdit::open(&bed->db, nullptr, id, false, 0);
    QVERIFY(bed->db.deleteSportler(id));
    QCOMPARE(prompts.prompts.size(), 1);
    QVERIFY(prompts.prompts.at(0).text.startsWith(QStringLiteral("Der Datensatz wurde in der Datenbank gelöscht!")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (answer == QMessageBox::Discard) {
        QVERIFY(editor.isNull());
        QCOMPARE(personCount(bed->db), 0);
    } else {
        QVERIFY(!editor.isNull());
        QVERIFY(editor->id() > 0);
        QVERIFY(!editor->modified());
        QCOMPARE(personCount(bed->db), 1);
    }
}

void TestSportlerEdit::clubContactKeepsBit()
{
    Athlete contact = validPerson(club);
    contact.attributes = Athlete::AthleteRole | Athlete::FachwartRole;
    const int id = bed->db.insertSportler(contact);
    PromptRecorder prompts;
    QPointer<SportlerEdit> editor = SportlerEdit::open(&bed->db, nullptr, id, false, 0);
    QVERIFY(!editor->modified());
    QCOMPARE(editor->editedPerson().attributes, Athlete::AthleteRole | Athlete::FachwartRole);
    // A role box changed by the user keeps the contact's bit too.
    editor->findChildren<QCheckBox*>().at(1)->setChecked(true);
    QCOMPARE(editor->editedPerson().attributes,
             Athlete::AthleteRole | Athlete::CommissaireRole | Athlete::FachwartRole);
    editor->findChildren<QCheckBox*>().at(1)->setChecked(false);
    editor->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(editor.isNull());
    QVERIFY(prompts.prompts.isEmpty());
    Athlete stored;
    QVERIFY(bed->db.getAthlete(stored, id));
    QVERIFY(stored.isFachwart());
}

void TestSportlerEdit::typedBirthDateStored_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("born");
    QTest::newRow("as on a form") << "14.03.2012" << QDate(2012, 3, 14);
    QTest::newRow("1 January 1970") << "1.1.1970" << QDate(1970, 1, 1);
    QTest::newRow("day Tab month Tab year") << "15\t06\t2013" << QDate(2013, 6, 15);
}

void TestSportlerEdit::typedBirthDateStored()
{
    QFETCH(QString, typed);
    QFETCH(QDate, born);
    Athlete person = validPerson(club);
    const int id = bed->db.insertSportler(person);
    PromptRecorder prompts;
    SportlerEdit* editor = SportlerEdit::open(&bed->db, nullptr, id, false, 0);
    typeBirthDate(editor, typed);
    QCOMPARE(editor->editedPerson().birthDate, born);

    // Stored and read back as that day; the editor finds its own save
    // unchanged in the database.
    QVERIFY(editor->save());
    QVERIFY2(prompts.prompts.isEmpty(), qPrintable(titles(prompts).join(QLatin1Char(','))));
    Athlete stored;
    QVERIFY(bed->db.getAthlete(stored, id));
    QCOMPARE(stored.birthDate, born);
    QVERIFY(!editor->modified());
}

void TestSportlerEdit::namesTypedFieldToField_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("keys");   // typed, or the key named: Tab, Backtab, Return
    QTest::addColumn<QString>("vorname");
    QTest::addColumn<QString>("nachname");

    QTest::newRow("first name, Tab, surname") << "vorname" << QStringList{"Tim", "Tab", "Fischer"} << "Tim"
                                              << "Fischer";
    QTest::newRow("surname, Backtab, first name") << "nachname" << QStringList{"Fischer", "Backtab", "Tim"} << "Tim"
                                                  << "Fischer";
    QTest::newRow("first name, Return, surname") << "vorname" << QStringList{"Tim", "Return", "Fischer"} << "Tim"
                                                 << "Fischer";
}

// A new person typed as a user types, keys sent where the keyboard is: the
// key that leaves one name field lands the next key in the other, which
// holds what was typed there, as the person does.
void TestSportlerEdit::namesTypedFieldToField()
{
    QFETCH(QString, start);
    QFETCH(QStringList, keys);
    QFETCH(QString, vorname);
    QFETCH(QString, nachname);

    PromptRecorder prompts;
    SportlerEdit* editor = SportlerEdit::open(&bed->db, nullptr, 0, false, club);
    QVERIFY(QTest::qWaitForWindowActive(editor));
    field(editor, start.toLatin1().constData())->setFocus(Qt::MouseFocusReason);
    const QHash<QString, Qt::Key> named{
        {QStringLiteral("Tab"), Qt::Key_Tab},
        {QStringLiteral("Backtab"), Qt::Key_Backtab},
        {QStringLiteral("Return"), Qt::Key_Return},
    };
    for (const QString& key : qAsConst(keys)) {
        if (named.contains(key)) {
            QTest::keyClick(QGuiApplication::focusWindow(), named.value(key));
            continue;
        }
        for (const QChar c : key)
            QTest::keyClick(QGuiApplication::focusWindow(), c.toLatin1());
    }
    QCOMPARE(field(editor, "vorname")->text(), vorname);
    QCOMPARE(field(editor, "nachname")->text(), nachname);
    QCOMPARE(editor->editedPerson().Vorname, vorname);
    QCOMPARE(editor->editedPerson().Nachname, nachname);
    QVERIFY(prompts.prompts.isEmpty());
}

void TestSportlerEdit::birthDateTypedAnew_data()
{
    QTest::addColumn<QLocale>("language");
    QTest::addColumn<bool>("stored");      // a stored person born 01.03.2000, else a new one
    QTest::addColumn<QString>("keys");     // pressKeys(), Click into the field, Cut (Ctrl+X)
    QTest::addColumn<QDate>("born");       // null: no birth date
    const QLocale languages[] = {QLocale(QLocale::German), QLocale(QLocale::English)};
    for (const QLocale& language : languages) {
        const QByteArray name = QLocale::languageToString(language.language()).toLatin1();
        QTest::addRow("%s, new person, a click and a date", name.constData())
            << language << false << "Click 14.03.2012" << QDate(2012, 3, 14);
        QTest::addRow("%s, erased by Backspace, typed without points", name.constData())
            << language << true << "SelectAll Backspace 15032012" << QDate(2012, 3, 15);
        QTest::addRow("%s, erased by Ctrl+X, typed with points", name.constData())
            << language << true << "SelectAll Cut 15.3.2012" << QDate(2012, 3, 15);
        QTest::addRow("%s, erased and left", name.constData())
            << language << true << "SelectAll Delete Tab" << QDate();
    }
}

// A person without birth date shows an empty field, and the first date
// typed into it is the birth date; a birth date is retyped the way any text
// is, over the whole field erased; a field erased and left is no birth date,
// which the check of an athlete refuses.
void TestSportlerEdit::birthDateTypedAnew()
{
    QFETCH(QLocale, language);
    QFETCH(bool, stored);
    QFETCH(QString, keys);
    QFETCH(QDate, born);
    const SystemLanguage system(language.name());
    Athlete person = validPerson(club);
    const int id = stored ? bed->db.insertSportler(person) : 0;
    PromptRecorder prompts;
    SportlerEdit* editor = SportlerEdit::open(&bed->db, nullptr, id, false, 0);
    QApplication::setActiveWindow(editor);
    auto* geburt = editor->findChild<JorvDateEdit*>(QStringLiteral("geburt"));
    QLineEdit* text = geburt->findChild<QLineEdit*>();
    QCOMPARE(text->text(), stored ? QStringLiteral("01.03.2000") : QString());
    geburt->setFocus(Qt::OtherFocusReason);
    for (const QString& key : keys.split(QLatin1Char(' '))) {
        if (key == QLatin1String("Click"))
            QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, text->rect().center());
        else if (key == QLatin1String("Cut"))
            QTest::keyClick(geburt, Qt::Key_X, Qt::ControlModifier);
        else
            pressKeys(geburt, key);
    }
    QCOMPARE(editor->editedPerson().birthDate, born);
    QCOMPARE(text->text(), born.isValid() ? born.toString(QStringLiteral("dd.MM.yyyy")) : QString());
    QVERIFY(!geburt->holdsTyped());
    QVERIFY(editor->modified());
    if (!stored)
        return;

    Athlete read;
    if (born.isValid()) {
        QVERIFY(editor->save());
        QVERIFY2(prompts.prompts.isEmpty(), qPrintable(titles(prompts).join(QLatin1Char(','))));
        QVERIFY(bed->db.getAthlete(read, id));
        QCOMPARE(read.birthDate, born);
        return;
    }
    QVERIFY(!editor->save());
    QCOMPARE(prompts.prompts.size(), 1);
    QVERIFY(prompts.prompts.first().text.contains(QStringLiteral("Der Sportler hat keinen gültigen Jahrgang!")));
    QVERIFY(bed->db.getAthlete(read, id));
    QCOMPARE(read.birthDate, person.birthDate);
}

// "Neu" after a person born 12.05.1987: the new person's empty birth date
// field, stepped by an arrow key or a page key, starts from today, never
// from the birth date of the person shown before, and the day stepped to is
// what the new person holds.
void TestSportlerEdit::newPersonStepsFromNoRecord_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QDate>("born");
    QTest::newRow("Up") << "Up" << QDate(2024, 3, 15);
    QTest::newRow("Up twice") << "Up Up" << QDate(2024, 3, 16);
    QTest::newRow("Down twice") << "Down Down" << QDate(2024, 3, 14);
    QTest::newRow("PageUp") << "PageUp" << QDate(2024, 3, 15);
}

void TestSportlerEdit::newPersonStepsFromNoRecord()
{
    QFETCH(QString, keys);
    QFETCH(QDate, born);
    const TodayScope today(QDate(2024, 3, 15));
    Athlete first = validPerson(club);
    first.birthDate = QDate(1987, 5, 12);
    const int id = bed->db.insertSportler(first);
    PromptRecorder prompts;
    SportlerEdit* editor = SportlerEdit::open(&bed->db, nullptr, id, false, 0);
    QApplication::setActiveWindow(editor);
    auto* geburt = editor->findChild<JorvDateEdit*>(QStringLiteral("geburt"));
    QLineEdit* text = geburt->findChild<QLineEdit*>();
    QCOMPARE(text->text(), QStringLiteral("12.05.1987"));
    QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("newButton")), Qt::LeftButton);
    QCOMPARE(editor->id(), 0);
    QCOMPARE(text->text(), QString());
    QVERIFY(!editor->editedPerson().birthDate.isValid());

    QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, text->rect().center());
    pressKeys(geburt, keys);
    QCOMPARE(text->text(), born.toString(QStringLiteral("dd.MM.yyyy")));
    QCOMPARE(editor->editedPerson().birthDate, born);
    QVERIFY(prompts.prompts.isEmpty());
}

void TestSportlerEdit::refusedBirthDateNotSaved_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("way");      // how the window was redrawn before saving
    QTest::addColumn<QLocale>("language");
    const QLocale languages[] = { QLocale(QLocale::German), QLocale(QLocale::English) };
    for (const QLocale& language : languages) {
        for (const char* way : { "not redrawn", "minimized and restored", "hidden and shown" }) {
            const QByteArray name = QLocale::languageToString(language.language()).toLatin1();
            QTest::addRow("%s, year unfinished, %s", name.constData(), way) << "14.03.20" << way << language;
            QTest::addRow("%s, 31 February, %s", name.constData(), way) << "31.02.2011" << way << language;
        }
    }
}

void TestSportlerEdit::refusedBirthDateNotSaved()
{
    QFETCH(QString, typed);
    QFETCH(QString, way);
    QFETCH(QLocale, language);
    QLocale::setDefault(language);
    const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    Athlete person = validPerson(club);
    const int id = bed->db.insertSportler(person);
    PromptRecorder prompts;
    SportlerEdit* editor = SportlerEdit::open(&bed->db, nullptr, id, false, 0);
    QApplication::setActiveWindow(editor);
    JorvDateEdit* geburt = typeBirthDate(editor, typed);
    QTest::keyClick(geburt, Qt::Key_Tab);
    QVERIFY(geburt->showsRefusal());
    QVERIFY(editor->modified());
    if (way == QLatin1String("minimized and restored")) {
        editor->showMinimized();
        QVERIFY(editor->isMinimized());
        editor->showNormal();
    } else if (way == QLatin1String("hidden and shown")) {
        editor->hide();
        editor->show();
    }
    QApplication::setActiveWindow(editor);
    // The typed text, its refusal and the editor's count of it are kept.
    QCOMPARE(geburt->typedText(), typed);
    QVERIFY(geburt->showsRefusal());
    QVERIFY(editor->modified());

    // "Speichern" refuses, names the field and puts the focus on it.
    QPushButton* saveButton = nullptr;
    for (QPushButton* button : editor->findChildren<QPushButton*>()) {
        if (button->text() == baseText(64))
            saveButton = button;
    }
    QVERIFY(saveButton);
    QTest::mouseClick(saveButton, Qt::LeftButton);
    QCOMPARE(prompts.prompts.size(), 1);
    QCOMPARE(prompts.prompts.at(0).title, title);
    QVERIFY(prompts.prompts.at(0).text.startsWith(
        QStringLiteral("Im Feld <b>geboren</b> steht kein Datum, das gespeichert werden kann:<br><b>") + typed));
    QVERIFY(geburt->hasFocus());
    QCOMPARE(geburt->typedText(), typed);
    Athlete stored;
    QVERIFY(bed->db.getAthlete(stored, id));
    QCOMPARE(stored.birthDate, person.birthDate);
    QVERIFY(editor->modified());
}

void TestSportlerEdit::closingWithTypedBirthDate_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("open");
    QTest::addColumn<int>("prompts");
    QTest::newRow("abort") << int(QMessageBox::Abort) << true << 1;
    QTest::newRow("discard") << int(QMessageBox::Discard) << false << 1;
    // The save names the field, then the editor stays open (Retry).
    QTest::newRow("save") << int(QMessageBox::Save) << true << 3;
}

void TestSportlerEdit::closingWithTypedBirthDate()
{
    QFETCH(int, answer);
    QFETCH(bool, open);
    QFETCH(int, prompts);
    Athlete person = validPerson(club);
    const int id = bed->db.insertSportler(person);
    PromptRecorder recorder;
    QPointer<SportlerEdit> editor = SportlerEdit::open(&bed->db, nullptr, id, false, 0);
    JorvDateEdit* geburt = typeBirthDate(editor, QStringLiteral("14.03.20"));
    QVERIFY(editor->modified());

    // Closed while typing: the common question comes.
    recorder.queueAnswer(answer);
    editor->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(recorder.prompts.size(), prompts);
    QVERIFY(recorder.prompts.at(0).text.contains(QStringLiteral("noch nicht gespeichert")));
    if (prompts == 3) {
        QVERIFY(recorder.prompts.at(1).text.startsWith(QStringLiteral("Im Feld <b>geboren</b>")));
        QCOMPARE(recorder.prompts.at(2).text, QStringLiteral("Die Daten konnten nicht gespeichert werden!"));
    }
    QCOMPARE(!editor.isNull(), open);
    if (open)
        QCOMPARE(geburt->typedText(), QStringLiteral("14.03.20"));
    Athlete stored;
    QVERIFY(bed->db.getAthlete(stored, id));
    QCOMPARE(stored.birthDate, person.birthDate);
}

namespace {

// What the editor shows and holds of its person.
QStringList shownPerson(SportlerEdit* editor)
{
    Athlete edited = editor->editedPerson();
    QStringList shown{edited.sqlInsertUpdate(), QStringLiteral("modified %1").arg(editor->modified())};
    for (QLineEdit* line : editor->findChildren<QLineEdit*>())
        shown << line->objectName() + QLatin1Char('=') + line->text();
    for (QCheckBox* box : editor->findChildren<QCheckBox*>())
        shown << box->text() + QLatin1Char('=') + QString::number(box->isChecked());
    shown << editor->findChild<VereinSelector*>(QStringLiteral("verein"))->currentText();
    return shown;
}

} // namespace

// The persons of an import shown one after the other in one editor: each as
// a new editor of its own shows and checks it (the form of a new person
// first), however the one before was left: saved (also as the same person
// that comes next), with a birth date typed and not taken, or of another
// club and nation; and each person gets its stored record back.
void TestSportlerEdit::importedPersonsInOneWindow_data()
{
    QTest::addColumn<QString>("left"); // "saved", "typed birth date", "other club", "same"
    QTest::newRow("after a person saved") << "saved";
    QTest::newRow("after a birth date typed and not taken") << "typed birth date";
    QTest::newRow("after a person of another club and nation") << "other club";
    QTest::newRow("after the same person saved") << "same";
}

void TestSportlerEdit::importedPersonsInOneWindow()
{
    QFETCH(QString, left);
    Club other = newClub(QStringLiteral("RV Wien"));
    other.Nation = QStringLiteral("AUT");
    QVERIFY(bed->db.insertVerein(other) > 0);
    PromptRecorder prompts;
    Athlete first = validPerson(left == QLatin1String("other club") ? other.ID : club);
    std::unique_ptr<SportlerEdit> reused(SportlerEdit::openImported(&bed->db, &first));
    if (left == QLatin1String("typed birth date")) {
        QApplication::setActiveWindow(reused.get());
        auto* geburt = reused->findChild<JorvDateEdit*>(QStringLiteral("geburt"));
        geburt->setFocus(Qt::TabFocusReason);
        QTest::keyClick(geburt, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(geburt, QStringLiteral("31.02.1999"));
        QVERIFY(geburt->holdsTyped());
    } else {
        QVERIFY(reused->save());
        QVERIFY(first.ID > 0);
    }
    reused->hide();
    reused->releaseImported();

    QVERIFY(prompts.prompts.isEmpty());

    Athlete next = validPerson(club);
    if (left != QLatin1String("same")) {
        next.setVorname(QStringLiteral("Berta"));
        next.Nation.clear();
    }
    Athlete alone = next;
    // What each asks when it opens (the same person: that it exists, once,
    // and whether to merge, answered No).
    const auto asked = [](PromptRecorder& recorder) {
        QStringList texts;
        for (const UserPrompt& prompt : qAsConst(recorder.prompts))
            texts << prompt.title + QLatin1Char(' ') + prompt.text;
        return texts;
    };
    QStringList reusedAsked;
    std::unique_ptr<SportlerEdit> fresh;
    {
        PromptRecorder recorder;
        SportlerEdit::openImported(&bed->db, &next, nullptr, reused.get());
        reusedAsked = asked(recorder);
    }
    {
        PromptRecorder recorder;
        fresh.reset(SportlerEdit::openImported(&bed->db, &alone));
        QCOMPARE(reusedAsked, asked(recorder));
    }
    QCOMPARE(reusedAsked.size(), left == QLatin1String("same") ? 2 : 0);
    QCOMPARE(shownPerson(reused.get()), shownPerson(fresh.get()));
    if (left == QLatin1String("same"))
        return;
    QVERIFY(reused->save());
    QVERIFY(next.ID > 0);
    QCOMPARE(reused->editedPerson().ID, next.ID);
    QVERIFY(prompts.prompts.isEmpty());
}

// An imported person of a stored person's name, or of a similar one: the
// editor opened for it warns once that the person exists (or asks once
// whether the two are the same) before the merge question, with the
// import's look-up and without. Yes to both keeps the stored person.
void TestSportlerEdit::importedStoredPersonAskedOnce_data()
{
    QTest::addColumn<QString>("first");      // of the imported person; the stored one is Anna
    QTest::addColumn<bool>("lookUp");
    QTest::addColumn<QStringList>("asked"); // the titles of the boxes before the merge question
    QTest::newRow("the same name") << "Anna" << false << QStringList{"Eintrag vorhanden"};
    QTest::newRow("the same name, the import's look-up") << "Anna" << true << QStringList{"Eintrag vorhanden"};
    QTest::newRow("a similar name") << "Annas" << false << QStringList{"Ähnliche Einträge"};
    QTest::newRow("a similar name, the import's look-up") << "Annas" << true << QStringList{"Ähnliche Einträge"};
}

void TestSportlerEdit::importedStoredPersonAskedOnce()
{
    QFETCH(QString, first);
    QFETCH(bool, lookUp);
    QFETCH(QStringList, asked);
    int id = 0;
    Athlete imported = importedBeside(bed->db, club, first, &id);
    QVERIFY(id > 0);
    StoredPersons persons(&bed->db);
    if (lookUp)
        QVERIFY(persons.club(club));
    PromptRecorder prompts;
    for (int i = 0; i < asked.size() + 1; ++i)
        prompts.queueAnswer(QMessageBox::Yes);
    std::unique_ptr<SportlerEdit> editor(
        SportlerEdit::openImported(&bed->db, &imported, lookUp ? &persons : nullptr));
    QCOMPARE(titles(prompts), asked + QStringList{title});
    QCOMPARE(prompts.prompts.last().text, QStringLiteral("Sind die Sportler identisch und können zusammengeführt werden ?"));
    QCOMPARE(imported.ID, id);
    QCOMPARE(imported.Vorname, QStringLiteral("Anna"));
    QCOMPARE(personCount(bed->db), 1);
}

// An editor closed and kept for the next person of an import: the person it
// saved last, changed or removed elsewhere meanwhile, brings no box and is
// not stored again.
void TestSportlerEdit::keptPersonEditorFollowsNothing_data()
{
    QTest::addColumn<bool>("removed");
    QTest::newRow("person changed elsewhere") << false;
    QTest::newRow("person removed elsewhere") << true;
}

void TestSportlerEdit::keptPersonEditorFollowsNothing()
{
    QFETCH(bool, removed);
    PromptRecorder prompts;
    Athlete imported = validPerson(club);
    std::unique_ptr<SportlerEdit> kept(SportlerEdit::openImported(&bed->db, &imported));
    QVERIFY(kept->save());
    kept->hide();
    kept->releaseImported();
    QVERIFY(imported.ID > 0);
    const int stored = bed->db.count("sportler");
    if (removed) {
        QVERIFY(bed->db.deleteSportler(imported.ID));
    } else {
        Athlete changed = imported;
        changed.setNachname(QStringLiteral("Anders"));
        QVERIFY(bed->db.updateAthlete(changed));
    }
    QCoreApplication::processEvents();
    QVERIFY2(prompts.prompts.isEmpty(), qPrintable(prompts.prompts.value(0).text));
    QCOMPARE(bed->db.count("sportler"), stored - (removed ? 1 : 0));
}

void TestSportlerEdit::defaultClubOfAHeldFile_data()
{
    QTest::addColumn<bool>("held");
    QTest::addColumn<QString>("field");   // the field typed into while the file is held
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("preset");     // the form ends with the default club
    QTest::newRow("file free") << false << "vorname" << QString() << true;
    QTest::newRow("held, nothing typed") << true << "vorname" << QString() << true;
    QTest::newRow("held, a name typed meanwhile") << true << "vorname" << QStringLiteral("Ida") << false;
    QTest::newRow("held, a birth date begun meanwhile") << true << "geburt" << QStringLiteral("12.0") << false;
}

// A new person opened while another program holds the file gets no club
// the file did not name: once it is free, the untouched form shows the
// default club as a form opened then would, unchanged; a form the user
// began meanwhile keeps what was typed and the club it shows.
void TestSportlerEdit::defaultClubOfAHeldFile()
{
    QFETCH(bool, held);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(bool, preset);
    Club second = newClub(QStringLiteral("Zeitzer RSV"));
    second.Nation = QStringLiteral("SUI");
    const int secondId = bed->db.insertVerein(second);
    QVERIFY(secondId > 0 && JorvProps::setDefaultClub(secondId));
    PromptRecorder prompts;
    DebugLog log;
    auto other = held ? std::make_unique<LockHolder>(bed->db.fileName, LockHolder::Exclusive) : nullptr;
    SportlerEdit* editor = SportlerEdit::open(&bed->db, nullptr, 0, false, 0);
    QVERIFY(editor);
    if (held) {
        QVERIFY(other->took());
        QVERIFY(editor->editedPerson().Verein != secondId);
        if (!typed.isEmpty())
            QTest::keyClicks(editor->findChild<QWidget*>(field), typed);
        other->release();
        // The club list is read again; the default club follows it.
        QTRY_VERIFY(editor->findChild<VereinSelector*>()->comboBox()->count() >= 2);
    }
    if (preset) {
        QTRY_COMPARE(editor->editedPerson().Verein, secondId);
        QCOMPARE(editor->editedPerson().Nation, QStringLiteral("SUI"));
        QVERIFY(!editor->modified());
    } else {
        if (field == QLatin1String("vorname"))
            QCOMPARE(editor->editedPerson().Vorname, typed);
        else
            QCOMPARE(editor->findChild<JorvDateEdit*>(field)->typedText(), typed);
        QVERIFY(editor->modified());
        QVERIFY(editor->editedPerson().Verein != secondId);
    }
    QVERIFY(prompts.prompts.isEmpty());
    QCOMPARE(log.lines(QtWarningMsg).filter(QStringLiteral("setting DEFAULT_CLUB")), QStringList());
}

void TestSportlerEdit::clubListOfAHeldFile_data()
{
    QTest::addColumn<bool>("stored");   // a stored person of the second club, else a new one
    QTest::addColumn<bool>("held");     // another program holds the file as the club list is read
    QTest::addColumn<QString>("shown"); // the club the list shows once the file is free ("" none)
    QTest::newRow("new person, file free") << false << false << "RV Halle";
    QTest::newRow("new person opened while held") << false << true << "";
    QTest::newRow("stored person, list read again") << true << false << "Zeitzer RSV";
    QTest::newRow("stored person, list read again while held") << true << true << "Zeitzer RSV";
}

// Without a default club, a new person's form shows the first club of the
// list, when the file gave it as the form opened; opened while another
// program held the file, the list read once it is free chooses none by
// itself. A stored person's club stays chosen when the list is read again
// (a club changed elsewhere), also when another program held the file then.
// Nothing of the person changes by the list's reading.
void TestSportlerEdit::clubListOfAHeldFile()
{
    QFETCH(bool, stored);
    QFETCH(bool, held);
    QFETCH(QString, shown);
    Club second = newClub(QStringLiteral("Zeitzer RSV"));
    second.Nation = QStringLiteral("SUI");
    const int secondId = bed->db.insertVerein(second);
    QVERIFY(secondId > 0);
    Athlete person = validPerson(secondId);
    const int id = stored ? bed->db.insertSportler(person) : 0;
    PromptRecorder prompts;
    DebugLog log;
    std::unique_ptr<LockHolder> other;
    if (held && !stored)
        other = std::make_unique<LockHolder>(bed->db.fileName, LockHolder::Exclusive);
    SportlerEdit* editor = SportlerEdit::open(&bed->db, nullptr, id, false, 0);
    QVERIFY(editor);
    const Athlete opened = editor->editedPerson();
    auto* list = editor->findChild<VereinSelector*>();
    if (stored) {
        if (held)
            other = std::make_unique<LockHolder>(bed->db.fileName, LockHolder::Exclusive);
        emit bed->db.signalVereinChanged(club);
    }
    if (other) {
        QVERIFY(other->took());
        const QSignalSpy free(&bed->db, &JorvDB::freeAgain);
        other->release();
        QTRY_VERIFY(free.count() > 0);
        QCOMPARE(list->comboBox()->count(), 2);
    }
    QCOMPARE(list->comboBox()->currentText(), shown);
    QCOMPARE(editor->editedPerson().Verein, shown.isEmpty() ? 0 : stored ? secondId : club);
    if (held)
        QVERIFY(!editor->editedPerson().isDifferent(opened));
    QVERIFY(!editor->modified());
    QVERIFY(prompts.prompts.isEmpty());
}

JORV_TEST_MAIN(TestSportlerEdit)

} // namespace tst_sportleredit
#include "tst_sportleredit.moc"
