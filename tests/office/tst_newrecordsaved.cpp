// A new record saved in each editor of the office that makes one while
// another program reads the file (its read refuses the commit that follows
// the insert) or holds it, as a user meets them: the person and the club
// editor of the entries window and of an entries import, a score sheet
// copied in the entries list, the competition dialog and the configuration
// of a new record set. What each Save says, what the file holds as a
// connection of its own reads it, and whether closing the editor asks: a
// record whose save the file refused is still new and still in its editor,
// and the next Save, or the Save chosen when the editor is closed, stores it
// once the file is free. No editor says saved what the file does not hold.
#include "adminbed.h"
#include "core/basetext.h"
#include "core/helpers.h"
#include "editors/acsheetedit.h"
#include "editors/editorinstall.h"
#include "editors/sportleredit.h"
#include "editors/vereinedit.h"
#include "editors/vereinselector.h"
#include "editors/vereinview.h"
#include "editors/wettkampfedit.h"
#include "frame/applicationwindow.h"
#include "frame/importformat.h"
#include "frame/jorvdateedit.h"
#include "frame/jorvdbselector.h"
#include "frame/mrichtextedit.h"
#include "frame/sportlerlisting.h"
#include "frame/vereinlisting.h"
#include "import/meldeimportdialog.h"
#include "lockholder.h"
#include "office/duvuvdbadmin.h"
#include "office/duvuvsheetlisting.h"
#include "office/duvuvwettkampfedit.h"
#include "office/installofficeservices.h"
#include "openwindows.h"
#include "running/duvuvsettings.h"
#include "records/duvuvcustomerrecords.h"
#include "running/officeservices.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>
#include "testmain.h"

#include <memory>

namespace tst_newrecordsaved {

namespace {

// The number a query of one count gives, read through a connection of its
// own; -1 when it cannot read.
int countElsewhere(const QString& path, const QByteArray& query)
{
    return intsElsewhere(path, query).value(0, -1);
}

// The editor of a new record the administration opens on the tab of the
// listing given (its first action); none when it opens none.
template <class Listing, class Editor>
Editor* newRecordOf(DuvuvDBAdmin& admin)
{
    admin.findChild<QTabWidget*>()->setCurrentWidget(admin.findChild<Listing*>());
    buttonWithText(&admin, ApplicationWindow::actionText(1))->click();
    return topLevel<Editor>();
}

// An entries file of one entry: Erna Neu of the new club "RV Neu", a woman of
// the elite with two exercises the fixture rules know.
QByteArray entriesOfANewClub()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Meldung><Version>20030602</Version>"
           "<Software><Reglement>15.03.2022</Reglement></Software><Startpositionen>"
           "<Starter><Kopfdaten><AK>E</AK><Geschlecht>w</Geschlecht><WBName>Erna Neu</WBName>"
           "<Verein>RV Neu</Verein><Sportler><Vorname>Erna</Vorname><Nachname>Neu</Nachname>"
           "<Lizenznummer>10012345678</Lizenznummer><Nation>GER</Nation><Jahrgang>1990</Jahrgang>"
           "<Geb Tag=\"1\" Monat=\"3\"/><Geschlecht>w</Geschlecht></Sportler></Kopfdaten><Wertungsbogen>"
           "<Uebung><LaufendeNummer>1</LaufendeNummer><Uebungsnummer>1001a</Uebungsnummer></Uebung>"
           "<Uebung><LaufendeNummer>2</LaufendeNummer><Uebungsnummer>1002b</Uebungsnummer></Uebung>"
           "<Aufgestellt>7,50</Aufgestellt></Wertungsbogen></Starter></Startpositionen></Meldung>\n";
}

const QString unsavedQuestion = QStringLiteral("Die Daten wurden bearbeitet, aber noch nicht gespeichert.<br><br>"
                                               "Was wollen Sie tun?");

// What became of a new record in its editor: what the first Save said
// (while the file was used, when it was), whether the editor still held the
// unsaved record after it and how many of the record the file held then;
// what the next step said (the Save again, or closing the editor, with
// "Speichern" to its question and "Wiederholen" when told that the save
// failed) and whether the editor was closed by it.
struct Outcome
{
    bool reached = false;
    QStringList firstTold;
    bool stillUnsaved = false;
    int heldMeanwhile = -1;
    QStringList thenTold;
    bool closed = false;
};

} // namespace

class TestNewRecordSaved : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void savedOnceTheFileIsFree_data();
    void savedOnceTheFileIsFree();

private:
    // Saves the editor's record, as its Save button does, while the file
    // is free, read or held (lock), then saves again or closes it.
    void use(QDialog& editor, int lock, bool closing, const QByteArray& count, Outcome& outcome);
    // Opens the editor the way the user does, with the record typed in.
    QDialog* openFilled(const QString& editor);
    // The entries import with the program's editors, each saved as it
    // opens, but the editor of that class used as use() does.
    bool importWith(const char* editorClass, int lock, bool closing, const QByteArray& count, Outcome& outcome);

    std::unique_ptr<AdminBed> bed;
    std::unique_ptr<PromptRecorder> prompts;
    std::unique_ptr<DuvuvDBAdmin> admin;
    OfficeServices services;
    QPointer<QDialog> open;
};

void TestNewRecordSaved::init()
{
    bed = std::make_unique<AdminBed>();
    QVERIFY(bed->ok);
    prompts = std::make_unique<PromptRecorder>();
    services = officeServices();
    installEditorOpeners();
    installOfficeServices();
}

void TestNewRecordSaved::cleanup()
{
    if (open) {
        // Nothing asked any more: the editor goes with what it holds.
        if (auto* record = qobject_cast<JorvDialog*>(open.data()))
            record->undoAll();
        delete open.data();
    }
    admin.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setImportedClubEditor(nullptr);
    setImportedPersonEditor(nullptr);
    officeServices() = services;
    prompts.reset();
    bed.reset();
}

QDialog* TestNewRecordSaved::openFilled(const QString& editor)
{
    RorezarivIvezeDB* db = &bed->office.db;
    int sheet = 0;
    if (editor == QLatin1String("sheet")) {
        // A stored single, copied in the entries list.
        const int rider = bed->office.athlete(QStringLiteral("Anna"), QStringLiteral("Alt"), bed->club);
        sheet = bed->office.entry(QStringLiteral("Anna Alt"), bed->club, 1, {rider}, 750, 7, 0,
                                  {QStringLiteral("1001a"), QStringLiteral("1002b")});
        if (sheet < 1)
            return nullptr;
        // Its class is one the competition offers.
        setDisziIncluded(makeCombinedID(1, 2, 7), true);
    }
    if (editor == QLatin1String("person") || editor == QLatin1String("club") || editor == QLatin1String("sheet"))
        admin = std::make_unique<DuvuvDBAdmin>(nullptr, db, &bed->rules, false);
    if (editor == QLatin1String("person")) {
        auto* person = newRecordOf<SportlerListing, SportlerEdit>(*admin);
        if (!person)
            return nullptr;
        QTest::keyClicks(person->findChild<QLineEdit*>(QStringLiteral("vorname")), QStringLiteral("Nora"));
        QTest::keyClicks(person->findChild<QLineEdit*>(QStringLiteral("nachname")), QStringLiteral("Neumann"));
        person->findChild<JorvDateEdit*>(QStringLiteral("geburt"))->setDate(QDate(1995, 5, 17));
        person->findChildren<QRadioButton*>().at(1)->click();
        QComboBox* club = person->findChild<VereinSelector*>(QStringLiteral("verein"))->comboBox();
        club->setCurrentIndex(club->findData(bed->club));
        person->findChild<QComboBox*>(QStringLiteral("nation"))->setEditText(QStringLiteral("GER"));
        QLineEdit* uci = person->findChild<QLineEdit*>(QStringLiteral("lizense"));
        QTest::keyClicks(uci, QStringLiteral("10012345601"));
        QTest::keyClick(uci, Qt::Key_Return);
        for (QCheckBox* role : person->findChildren<QCheckBox*>()) {
            if (role->text() == QLatin1String("Sportler") && !role->isChecked())
                role->click();
        }
        return person;
    }
    if (editor == QLatin1String("club")) {
        auto* club = newRecordOf<VereinListing, VereinEdit>(*admin);
        if (!club)
            return nullptr;
        auto* view = club->findChild<VereinView*>();
        QTest::keyClicks(view->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly).value(0),
                         QStringLiteral("RV Neu"));
        view->findChild<QComboBox*>()->setEditText(QStringLiteral("GER"));
        return club;
    }
    if (editor == QLatin1String("sheet")) {
        auto* listing = admin->findChild<DuvuvSheetListing*>();
        admin->findChild<QTabWidget*>()->setCurrentWidget(listing);
        QTreeWidget* tree = listing->findChild<QTreeWidget*>();
        QTreeWidgetItem* row = sheetRow(tree, sheet);
        if (!row)
            return nullptr;
        tree->setCurrentItem(row);
        listing->dupSelected();
        return topLevel<ACSheetEdit>();
    }
    if (editor == QLatin1String("competition")) {
        // The dialog of a new office, which asks for its first competition.
        if (!db->deleteWettkampf(bed->office.competition))
            return nullptr;
        setCurrentWettkampf(0);
        auto* dialog = new DuvuvWettkampfEdit(nullptr, db, &bed->rules, false);
        dialog->findChild<WettkampfEdit*>(QStringLiteral("wettkampfEdit"))->selector()->comboBox()->setEditText(
            QStringLiteral("Herbstpokal"));
        dialog->findChild<QLineEdit*>(QStringLiteral("ortEdit"))->setText(QStringLiteral("Kassel"));
        dialog->findChild<JorvDateEdit*>(QStringLiteral("dateEdit"))->setDate(QDate::currentDate().addDays(30));
        return dialog;
    }
    // A new record set of the records window, as its button for a new set
    // opens it.
    auto* config = new DuvuvCustomerRecordsConfig(nullptr, db, &bed->rules, QString());
    config->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* type = config->findChild<QComboBox*>(QStringLiteral("typeCombo"));
    type->setCurrentIndex(type->findData(5));
    config->findChild<QLineEdit*>(QStringLiteral("nameEdit"))->setText(QStringLiteral("Neu"));
    config->findChild<QLineEdit*>(QStringLiteral("homepageEdit"))->setText(QStringLiteral("https://club.example.org"));
    config->findChild<MRichTextEdit*>(QStringLiteral("conditionEdit"))->setPlainText(QStringLiteral("nur Hallen"));
    return config;
}

void TestNewRecordSaved::use(QDialog& editor, int lock, bool closing, const QByteArray& count, Outcome& outcome)
{
    outcome.reached = true;
    auto* competition = qobject_cast<DuvuvWettkampfEdit*>(&editor);
    QPushButton* save = competition ? competition->findChild<QPushButton*>(QStringLiteral("okButton"))
                                    : buttonWithText(&editor, baseText(64));
    if (!save)
        return;
    const QString path = bed->office.db.fileName;
    int told = prompts->prompts.size();
    {
        const auto other = otherProgram(path, lock);
        if (other && !other->took())
            return;
        save->click();
    }
    for (; told < prompts->prompts.size(); ++told)
        outcome.firstTold << prompts->prompts.at(told).text;
    auto* record = qobject_cast<JorvDialog*>(&editor);
    outcome.stillUnsaved = record ? record->modified() : editor.result() != QDialog::Accepted;
    outcome.heldMeanwhile = countElsewhere(path, count);

    // The other program is done. The competition dialog closes with the
    // competition stored.
    if (competition && editor.result() == QDialog::Accepted) {
        outcome.closed = true;
    } else if (closing) {
        outcome.closed = editor.close();
    } else {
        save->click();
        outcome.closed = competition && editor.result() == QDialog::Accepted;
    }
    for (; told < prompts->prompts.size(); ++told)
        outcome.thenTold << prompts->prompts.at(told).text;
}

bool TestNewRecordSaved::importWith(const char* editorClass, int lock, bool closing, const QByteArray& count,
                                    Outcome& outcome)
{
    const QString file = tempFilePath(QStringLiteral("neu.xml"));
    if (!writeTestFile(file, entriesOfANewClub()))
        return false;
    for (int i = 0; i < 3; ++i) {
        prompts->queueDialog([=, &outcome](QDialog& editor) {
            if (!outcome.reached && editor.inherits(editorClass)) {
                use(editor, lock, closing, count, outcome);
                return int(QDialog::Accepted);
            }
            auto* record = qobject_cast<JorvDialog*>(&editor);
            return int(record && record->save() ? QDialog::Accepted : QDialog::Rejected);
        });
    }
    MeldeImportDialog dialog(true);
    return dialog.importChosenFile(file, ImportKavo, &bed->office.db, &bed->rules, false, false, false);
}

// Each row: the editor, the other program (none, a reader for the length of
// the first Save, or one that holds the file then), and whether the user
// then saves again or closes the editor.
void TestNewRecordSaved::savedOnceTheFileIsFree_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<int>("lock"); // -1: none, else the other program's LockHolder::Kind
    QTest::addColumn<bool>("closing");
    QTest::addColumn<QByteArray>("count"); // how many of the record the file holds
    QTest::addColumn<QString>("refused");  // what a refused first Save says
    QTest::addColumn<QString>("unsaved");  // what closing the editor says while its record is unsaved
    QTest::addColumn<bool>("closeSaves");  // and whether its default answer saves the record

    const QString held = JorvDB::heldText();
    // The dialog of a new office closes only with its competition stored.
    const QString firstCompetition =
        QStringLiteral("Wettkampf <b>Name und Datum</b> müssen zwingend als erstes eingegeben werden!");
    const struct
    {
        const char* editor;
        const char* name;
        QByteArray count;
        QString refused;
        QString unsaved;
        bool closeSaves;
    } editors[] = {
        {"person", "person editor of the entries window",
         "SELECT COUNT(*) FROM sportler WHERE Nachname = 'Neumann';", held, unsavedQuestion, true},
        {"imported person", "person editor of an entries import",
         "SELECT COUNT(*) FROM sportler WHERE Vorname = 'Erna' AND Nachname = 'Neu';", held, unsavedQuestion, true},
        {"club", "club editor of the entries window", "SELECT COUNT(*) FROM vereine WHERE Name = 'RV Neu';", held,
         unsavedQuestion, true},
        {"imported club", "club editor of an entries import", "SELECT COUNT(*) FROM vereine WHERE Name = 'RV Neu';",
         held, unsavedQuestion, true},
        {"sheet", "score sheet copied in the entries list",
         "SELECT COUNT(*) FROM starter WHERE WbName = 'Kopie Anna Alt';", held, unsavedQuestion, true},
        {"competition", "competition dialog of a new office",
         "SELECT COUNT(*) FROM wettkampf WHERE Name = 'Herbstpokal';", held, firstCompetition, false},
        {"record set", "new record set", "SELECT COUNT(*) FROM JorvProps WHERE key = 'RecordNeu_title';",
         QStringLiteral("Der Rekord wurde <b>nicht gespeichert</b>.<br><br>") + held, unsavedQuestion, true},
    };
    for (const auto& editor : editors) {
        for (const int lock : {-1, int(LockHolder::Shared), int(LockHolder::Exclusive)}) {
            const char* other = lock < 0 ? "file free" : lock == LockHolder::Shared ? "read" : "held";
            for (const bool closing : {false, true}) {
                QTest::addRow("%s, %s, %s", editor.name, other, closing ? "closed" : "saved again")
                    << QString::fromLatin1(editor.editor) << lock << closing << editor.count << editor.refused
                    << editor.unsaved << editor.closeSaves;
            }
        }
    }
}

void TestNewRecordSaved::savedOnceTheFileIsFree()
{
    QFETCH(QString, editor);
    QFETCH(int, lock);
    QFETCH(bool, closing);
    QFETCH(QByteArray, count);
    QFETCH(QString, refused);
    QFETCH(QString, unsaved);
    QFETCH(bool, closeSaves);
    const QString path = bed->office.db.fileName;
    QCOMPARE(countElsewhere(path, count), 0);

    Outcome outcome;
    bool imported = true;
    if (editor.startsWith(QLatin1String("imported"))) {
        imported = importWith(editor.endsWith(QLatin1String("club")) ? "VereinEdit" : "SportlerEdit", lock, closing,
                              count, outcome);
    } else {
        open = openFilled(editor);
        QVERIFY(open);
        QVERIFY2(prompts->prompts.isEmpty(), qPrintable(prompts->prompts.value(0).text));
        use(*open, lock, closing, count, outcome);
    }
    QVERIFY(outcome.reached);

    const bool used = lock >= 0;
    if (used) {
        // Refused, in the program's words; the record stays in its editor,
        // unsaved, and the file holds none of it.
        QCOMPARE(outcome.firstTold, QStringList{refused});
        QVERIFY(outcome.stillUnsaved);
    } else {
        QVERIFY2(outcome.firstTold.isEmpty(), qPrintable(outcome.firstTold.join(QLatin1Char('\n'))));
        QVERIFY(!outcome.stillUnsaved);
    }
    QCOMPARE(outcome.heldMeanwhile, used ? 0 : 1);
    // Saved again once the file is free: stored without a word more. Closed:
    // the editor asks, and its default answer stores the record and closes
    // it (the competition dialog of a new office says that it needs its
    // competition and stays open).
    const bool asks = closing && used;
    QCOMPARE(outcome.thenTold, asks ? QStringList{unsaved} : QStringList());
    QCOMPARE(outcome.closed, asks ? closeSaves : closing || editor == QLatin1String("competition"));
    QCOMPARE(countElsewhere(path, count), asks && !closeSaves ? 0 : 1);
    // An import goes on: the entry of the file is stored.
    QVERIFY(imported);
    if (editor.startsWith(QLatin1String("imported")))
        QCOMPARE(countElsewhere(path, "SELECT COUNT(*) FROM starter WHERE WbName = 'Erna Neu';"), 1);
}

JORV_TEST_MAIN(TestNewRecordSaved)

} // namespace tst_newrecordsaved
#include "tst_newrecordsaved.moc"
