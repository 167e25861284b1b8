// The competition data dialog: a new office cannot leave it without a
// competition, OK stores the competition and its settings, running mode keeps
// the counts, the UCI classes and the record check, rules of a later year,
// and saves that stored nothing keep the dialog open without a setting.
#include "core/jorvprops.h"
#include "core/reglementdb.h"
#include "editors/wettkampfedit.h"
#include "entriesfixture.h"
#include "frame/jorvcombobox.h"
#include "frame/jorvdateedit.h"
#include "frame/jorvdbselector.h"
#include "lockholder.h"
#include "office/duvuvwettkampfedit.h"
#include "office/installofficeservices.h"
#include "optionsfixture.h"
#include "rulesfixture.h"
#include "running/duvuvsettings.h"
#include "running/officeservices.h"
#include "sheets/accompetitorsheet.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include "testmain.h"

#include <memory>

namespace tst_duvuvwettkampfedit {

namespace {

// Read once at program start, so the dates in the tests all count from the same day.
const QDate today = QDate::currentDate();
const QString refusal = QStringLiteral("Wettkampf <b>Name und Datum</b> müssen zwingend als erstes eingegeben werden!");
const QString rulesQuestion = QStringLiteral("Zum angegebenen Wettkampfdatum ist ihr <b>Reglement noch nicht gültig</b>!"
                                             "<br><br>Wollen Sie trotzdem fortfahren?");

// Searches the whole tree below the parent, and both object name and type must match. A miss gives
// null, which the callers dereference at once, so a renamed widget needs its name changed here
// too.
template<typename T>
T* child(const QWidget& parent, const char* name)
{
    return parent.findChild<T*>(QLatin1String(name));
}

QComboBox* nameBox(const DuvuvWettkampfEdit& dialog)
{
    return child<WettkampfEdit>(dialog, "wettkampfEdit")->selector()->comboBox();
}

QStringList promptTexts(const PromptRecorder& prompts)
{
    QStringList texts;
    for (const UserPrompt& prompt : prompts.prompts)
        texts << prompt.text;
    return texts;
}

// Joins each entry's id and label, so a single comparison covers order, ids and wording.
QStringList uciItems(const DuvuvWettkampfEdit& dialog)
{
    QComboBox* box = child<JorvDBSelector>(dialog, "uciSelector")->comboBox();
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << QStringLiteral("%1 %2").arg(box->itemData(i).toInt()).arg(box->itemText(i));
    return texts;
}

// Selects by the class id kept as item data, not by position: the list starts with -1, so class 3
// sits at index 4. An id not in the list gives index -1, which clears the selection.
void chooseUci(const DuvuvWettkampfEdit& dialog, int uciClass)
{
    QComboBox* box = child<JorvDBSelector>(dialog, "uciSelector")->comboBox();
    box->setCurrentIndex(box->findData(uciClass));
}

// The click runs the connected slots before it returns, so callers can check results straight away
// without an event loop. A disabled button would ignore it.
void clickOk(const DuvuvWettkampfEdit& dialog)
{
    child<QPushButton>(dialog, "okButton")->click();
}

} // namespace

// The tests share global state: the options, the table of office services and the sheet's default
// competition. For this reason init and cleanup surround every test function and every data row.
class TestDuvuvWettkampfEdit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layout();
    void newOfficeCannotLeave();
    void okStoresEverything();
    void countsInRunningMode_data();
    void countsInRunningMode();
    void uciClassAndRecordCheck_data();
    void uciClassAndRecordCheck();
    void rulesOfLaterYear_data();
    void rulesOfLaterYear();
    void nothingStoredKeepsOpen_data();
    void nothingStoredKeepsOpen();
    void refusingDatabaseKeepsOpen();
    void closeWhileTheFileIsHeld_data();
    void closeWhileTheFileIsHeld();
    void installedInTheTable();

private:
    // A stored competition on the given day, made current.
    int currentCompetition(const QDate& date);

    // Built anew for each test, so no setting or competition of one test reaches the next.
    std::unique_ptr<OptionsStore> store;
    // Copy of the service table as it was before the stub went in.
    OfficeServices saved;
    int recordChecks = 0;
    // Compared by address only, to show which widget was handed to the record check.
    QWidget* recordCheckParent = nullptr;
};

// The service table is copied before the stub is set; the other way round, cleanup would put the
// stub back instead of the real entry.
void TestDuvuvWettkampfEdit::init()
{
    store = std::make_unique<OptionsStore>();
    QVERIFY(store->open());
    saved = officeServices();
    recordChecks = 0;
    recordCheckParent = nullptr;
    // Stands in for the record check: it counts the call, remembers the parent and reports true so
    // that OK can go on. It captures this test object, so it must not stay in the table after the
    // test.
    officeServices().checkOutdated = [this](QWidget* parent, RorezarivIvezeDB*, ReglementDB*) {
        ++recordChecks;
        recordCheckParent = parent;
        return true;
    };
    // A static member that outlives each test, emptied so that okStoresEverything sees only what
    // its own OK wrote.
    ACCompetitorSheet::defaultWettkampf = Competition();
}

void TestDuvuvWettkampfEdit::cleanup()
{
    officeServices() = saved;
    // Destroys the store now; otherwise the next init would construct its new store while this one
    // still exists.
    store.reset();
}

// Inserts first, because the id that is made current comes from the database. Tests call this
// before they build the dialog and before they start the trace.
int TestDuvuvWettkampfEdit::currentCompetition(const QDate& date)
{
    Competition c = newCompetition(QStringLiteral("Pokal"), QStringLiteral("Halle"), date);
    const int id = store->office.db.insertWettkampf(c);
    setCurrentWettkampf(id);
    return id;
}

void TestDuvuvWettkampfEdit::layout()
{
    // Set before the dialog is built, since the widgets are checked as the constructor leaves
    // them. Class 4 stands at index 5 of the list, so the check on currentId below would notice a
    // mix-up of id and index.
    setUciRanking(4);
    setQualiWettkampf(true);
    DuvuvWettkampfEdit dialog(nullptr, &store->office.db, nullptr, false);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Wettkampf"));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(uciItems(dialog), QStringList({ "-1 KEIN UCI-Ranking", "0 Kategorie B (CLB)", "1 Kategorie A (CLA)",
                                             "2 Nationale Meisterschaft (CN)", "3 Kontinentalmeisterschaft (CC)",
                                             "4 Weltmeisterschaft (CM)", "5 World Cup (WC)",
                                             "6 World Cup Finale (WCF)", "7 East European Cup (EEC)" }));
    QCOMPARE(child<JorvDBSelector>(dialog, "uciSelector")->currentId(), 4);
    // No area count was set in this test, so 2 is what an office without a choice of its own gets.
    QCOMPARE(child<QComboBox>(dialog, "areaBox")->currentText(), QStringLiteral("2"));
    QVERIFY(child<QComboBox>(dialog, "areaBox")->isEnabled());
    QVERIFY(child<QCheckBox>(dialog, "qualiBox")->isChecked());
    QVERIFY(!child<QCheckBox>(dialog, "handwertungBox")->isChecked());
    QVERIFY(child<QPushButton>(dialog, "okButton")->isDefault());
}

void TestDuvuvWettkampfEdit::newOfficeCannotLeave()
{
    PromptRecorder prompts;
    DuvuvWettkampfEdit dialog(nullptr, &store->office.db, nullptr, false);
    QVERIFY(!child<QPushButton>(dialog, "cancelButton")->isEnabled());
    // Tries both ways out while the dialog runs. The returned 7 is neither Accepted nor Rejected,
    // so seeing it below proves that close was refused.
    prompts.queueDialog([](QDialog& d) {
        const bool closed = d.close();
        d.reject();
        return closed ? int(QDialog::Rejected) : 7;
    });
    QCOMPARE(runDialog(dialog), 7);
    // One box for close and one for reject: each attempt is answered exactly once.
    QCOMPARE(prompts.prompts.size(), 2);
    for (const UserPrompt& prompt : qAsConst(prompts.prompts)) {
        QCOMPARE(prompt.title, QStringLiteral("Wettkampf"));
        QCOMPARE(prompt.text, refusal);
        QCOMPARE(prompt.icon, int(QMessageBox::Information));
    }

    // Once a competition is current, a close ends the dialog.
    currentCompetition(today);
    // The same recorder goes on counting, so the total of 2 further down means this close raised
    // no box. Here 3 stands for closed and 4 for refused.
    DuvuvWettkampfEdit second(nullptr, &store->office.db, nullptr, false);
    QVERIFY(child<QPushButton>(second, "cancelButton")->isEnabled());
    prompts.queueDialog([](QDialog& d) { return d.close() ? 3 : 4; });
    QCOMPARE(runDialog(second), 3);
    QCOMPARE(prompts.prompts.size(), 2);
}

// Starts without a current competition and follows OK all the way: the competition goes into the
// database, its id becomes current, the settings and the sheet default follow, and the record
// check runs once.
void TestDuvuvWettkampfEdit::okStoresEverything()
{
    PromptRecorder prompts;
    DuvuvWettkampfEdit dialog(nullptr, &store->office.db, nullptr, false);
    nameBox(dialog)->setEditText(QStringLiteral("Meisterschaft"));
    child<QLineEdit>(dialog, "ortEdit")->setText(QStringLiteral("Kassel"));
    child<JorvDateEdit>(dialog, "dateEdit")->setDate(today.addDays(7));
    chooseUci(dialog, 3);
    // The boxes hold counts starting at 1, so index 2 means 3 areas and index 0 below means 1
    // jury.
    child<QComboBox>(dialog, "areaBox")->setCurrentIndex(2);
    child<QComboBox>(dialog, "juryBox")->setCurrentIndex(0);
    child<QCheckBox>(dialog, "qualiBox")->setChecked(true);
    child<QCheckBox>(dialog, "handwertungBox")->setChecked(true);
    // Must exist before the click, because the signal is sent while the click is still running.
    QSignalSpy accepted(&dialog, &QDialog::accepted);

    clickOk(dialog);
    QCOMPARE(accepted.count(), 1);
    QVERIFY(prompts.prompts.isEmpty());
    const int id = getCurrentWettkampf();
    // 0 means that no competition is current.
    QVERIFY(id > 0);
    Competition stored;
    // Read back from the database by id, so the checks do not rely on what the editor still shows.
    QVERIFY(store->office.db.getWettkampf(stored, id));
    QCOMPARE(stored.Name, QStringLiteral("Meisterschaft"));
    QCOMPARE(stored.date, today.addDays(7));
    QCOMPARE(getAreaCount(), 3);
    QCOMPARE(getJuryCount(), 1);
    QVERIFY(isQualiWettkampf());
    QVERIFY(isHandwertung());
    QCOMPARE(getUciRanking(), 3);
    QCOMPARE(ACCompetitorSheet::defaultWettkampf.ID, id);
    QCOMPARE(ACCompetitorSheet::defaultWettkampf.Name, QStringLiteral("Meisterschaft"));
    QCOMPARE(ACCompetitorSheet::defaultWettkampf.date, today.addDays(7));
    QCOMPARE(recordChecks, 1);
    // The dialog itself is handed on as the parent.
    QCOMPARE(recordCheckParent, &dialog);
}

// The shown index is one less than the count that OK writes.
void TestDuvuvWettkampfEdit::countsInRunningMode_data()
{
    QTest::addColumn<QString>("storedAreas");
    QTest::addColumn<int>("shownIndex");
    QTest::addColumn<int>("areas");

    QTest::newRow("3 areas") << "3" << 2 << 3;
    QTest::newRow("1 area") << "1" << 0 << 1;
    // A stored 7 is not offered by the box, so it falls back to index 1, and OK then replaces the
    // 7 with 2.
    QTest::newRow("out of range") << "7" << 1 << 2;
}

// The last constructor argument turns on running mode, which locks both count boxes. OK must still
// write the counts they show.
void TestDuvuvWettkampfEdit::countsInRunningMode()
{
    QFETCH(QString, storedAreas);
    QFETCH(int, shownIndex);
    QFETCH(int, areas);

    const int id = currentCompetition(today.addDays(-1));
    // Written as raw text so that a value outside the box's range can get into the store.
    store->store({ { QStringLiteral("DuvuvAreaCount"), storedAreas }, { QStringLiteral("DuvuvJuryCount"), "3" } });
    PromptRecorder prompts;
    DuvuvWettkampfEdit dialog(nullptr, &store->office.db, nullptr, true);
    auto* areaBox = child<QComboBox>(dialog, "areaBox");
    QCOMPARE(areaBox->currentIndex(), shownIndex);
    QVERIFY(!areaBox->isEnabled());
    QVERIFY(!child<QComboBox>(dialog, "juryBox")->isEnabled());
    QCOMPARE(child<WettkampfEdit>(dialog, "wettkampfEdit")->currentId(), id);

    // Starts after the preparation, so the written keys checked below come from OK.
    store->trace();
    clickOk(dialog);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(prompts.prompts.isEmpty());
    QCOMPARE(store->stored().value(QStringLiteral("DuvuvAreaCount")), QString::number(areas));
    QCOMPARE(getJuryCount(), 3);
    // In the rows with 3 areas and 1 area the value is the same before and after, so only the
    // written key proves that OK stored it.
    QVERIFY(store->writtenKeys().contains(QStringLiteral("DuvuvAreaCount")));
    QCOMPARE(getCurrentWettkampf(), id);
}

// Only -1 stands for no ranking and skips the record check. Class 0 is a real class and needs the
// check, so a test for zero or non-zero would be wrong.
void TestDuvuvWettkampfEdit::uciClassAndRecordCheck_data()
{
    QTest::addColumn<int>("uciClass");
    QTest::addColumn<int>("checks");

    QTest::newRow("KEIN UCI-Ranking") << -1 << 0;
    QTest::newRow("Kategorie B") << 0 << 1;
    QTest::newRow("East European Cup") << 7 << 1;
}

void TestDuvuvWettkampfEdit::uciClassAndRecordCheck()
{
    QFETCH(int, uciClass);
    QFETCH(int, checks);

    currentCompetition(today);
    // Differs from the class in every row, so a save that left the ranking alone would fail.
    setUciRanking(5);
    PromptRecorder prompts;
    DuvuvWettkampfEdit dialog(nullptr, &store->office.db, nullptr, false);
    chooseUci(dialog, uciClass);
    clickOk(dialog);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(getUciRanking(), uciClass);
    QCOMPARE(store->stored().value(QStringLiteral("DuvuvUciRanking")), QString::number(uciClass));
    QCOMPARE(recordChecks, checks);
}

// The version text of the rules is read as a date and its year compared with that of the
// competition. A text that is no date raises no question.
void TestDuvuvWettkampfEdit::rulesOfLaterYear_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("stored");

    // If today were in 2030, this would be 01.01.2031, one day after the competition on
    // 31.12.2030, and the question comes.
    const QString nextYear = QStringLiteral("01.01.%1").arg(today.year() + 1);
    QTest::newRow("later year, No") << nextYear << true << int(QMessageBox::No) << false;
    QTest::newRow("later year, Yes") << nextYear << true << int(QMessageBox::Yes) << true;
    QTest::newRow("same year") << QStringLiteral("01.01.%1").arg(today.year()) << false << 0 << true;
    QTest::newRow("no date") << "Fassung neu" << false << 0 << true;
}

void TestDuvuvWettkampfEdit::rulesOfLaterYear()
{
    QFETCH(QString, version);
    QFETCH(bool, asked);
    QFETCH(int, answer);
    QFETCH(bool, stored);

    // This year's competition, the office's settings before.
    Competition c = newCompetition(QStringLiteral("Pokal"), QStringLiteral("Halle"), QDate(today.year(), 12, 31));
    // Stored but not made current, so the current id stays 0 until OK sets it.
    const int id = store->office.db.insertWettkampf(c);
    ReglementDB rules;
    QVERIFY(rules.open(createRulesFile(tempFilePath(QStringLiteral("rules.ldb")), version), true));
    PromptRecorder prompts;
    if (asked)
        prompts.queueAnswer(answer);
    DuvuvWettkampfEdit dialog(nullptr, &store->office.db, &rules, false);
    child<WettkampfEdit>(dialog, "wettkampfEdit")->setCurrentId(id);
    // One area, unlike the 2 an untouched office reports, so the last check can tell a save from
    // none.
    child<QComboBox>(dialog, "areaBox")->setCurrentIndex(0);
    store->trace();

    clickOk(dialog);
    QCOMPARE(promptTexts(prompts), asked ? QStringList{ rulesQuestion } : QStringList());
    if (asked) {
        QCOMPARE(prompts.prompts.at(0).title, QStringLiteral("Wettkampf"));
        // No is preselected, so pressing Enter does not accept rules that are not yet valid.
        QCOMPARE(prompts.prompts.at(0).defaultButton, int(QMessageBox::No));
    }
    // QDialog also reports Rejected while it has never finished, so after No this shows only that
    // it was not accepted.
    QCOMPARE(dialog.result(), stored ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(getCurrentWettkampf(), stored ? id : 0);
    // Answering No must leave every setting unwritten, not just the current competition.
    QCOMPARE(store->writtenKeys().isEmpty(), !stored);
    QCOMPARE(getAreaCount(), stored ? 1 : 2);
}

void TestDuvuvWettkampfEdit::nothingStoredKeepsOpen_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("Cancel in the overwrite question")
        << "Landes Cup"
        << QStringList{ "<html>Sie haben den Eintrag<br><b>\u2068Pokal\u2069</b> geändert in <b>\u2068Landes Cup\u2069</b>.<br><br>"
                        "Was wollen Sie tun?" };
    QTest::newRow("empty name") << "" << QStringList{ "Ein leerer Eintrag kann nicht gespeichert werden!" };
}

void TestDuvuvWettkampfEdit::nothingStoredKeepsOpen()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, texts);

    const int id = currentCompetition(today);
    PromptRecorder prompts;
    prompts.queueAnswer(QMessageBox::Cancel);
    DuvuvWettkampfEdit dialog(nullptr, &store->office.db, nullptr, false);
    // A changed count gives OK something to write, so the empty list of written keys below carries
    // weight.
    child<QComboBox>(dialog, "areaBox")->setCurrentIndex(2);
    nameBox(dialog)->setEditText(typed);
    store->trace();
    QSignalSpy finished(&dialog, &QDialog::finished);

    clickOk(dialog);
    QCOMPARE(promptTexts(prompts), texts);
    // finished is sent on accept and on reject alike, so a count of 0 means the dialog is still
    // open.
    QCOMPARE(finished.count(), 0);
    QVERIFY(store->writtenKeys().isEmpty());
    QCOMPARE(getCurrentWettkampf(), id);
    QCOMPARE(recordChecks, 0);
}

// The competition's file refuses the write while the options store stays writable, so the test
// shows that a failed save also holds back the settings.
void TestDuvuvWettkampfEdit::refusingDatabaseKeepsOpen()
{
    // The competition lies in a database that refuses every write.
    const QString path = tempFilePath(QStringLiteral("locked.ldb"));
    int id = 0;
    {
        // Lives only in this block, so the file is closed again before it is opened read-only
        // below. The id is declared outside because it is needed afterwards.
        RorezarivIvezeDB writable;
        QVERIFY(writable.open(path, false));
        Competition c = newCompetition(QStringLiteral("Pokal"), QStringLiteral("Halle"), today);
        id = writable.insertWettkampf(c);
    }
    setCurrentWettkampf(id);
    RorezarivIvezeDB readOnly;
    QVERIFY(readOnly.open(path, true));
    PromptRecorder prompts;
    // Picks the first choice in the question about the changed place, which leads on to the
    // attempt to write.
    prompts.queueAction(0);
    DuvuvWettkampfEdit dialog(nullptr, &readOnly, nullptr, false);
    child<QLineEdit>(dialog, "ortEdit")->setText(QStringLiteral("Kassel"));
    child<QComboBox>(dialog, "areaBox")->setCurrentIndex(2);
    store->trace();
    QSignalSpy finished(&dialog, &QDialog::finished);

    clickOk(dialog);
    // First the question about the change, then the critical message once the database has refused
    // it.
    QCOMPARE(prompts.prompts.size(), 2);
    QCOMPARE(prompts.prompts.at(0).text,
             QStringLiteral("der <b>Ort</b> wurde geändert<br><br><br>Was wollen Sie tun?"));
    QCOMPARE(prompts.prompts.at(1).icon, int(QMessageBox::Critical));
    QCOMPARE(finished.count(), 0);
    QVERIFY(store->writtenKeys().isEmpty());
    // The stored values come back into the editor.
    QCOMPARE(child<QLineEdit>(dialog, "ortEdit")->text(), QStringLiteral("Halle"));
}

// Closing works in just one case: a competition is current and the dialog could read it before the
// file was held. A lock from the opening on leaves the dialog not knowing, whether or not a
// competition exists.
void TestDuvuvWettkampfEdit::closeWhileTheFileIsHeld_data()
{
    QTest::addColumn<bool>("competition");   // one is current
    QTest::addColumn<bool>("heldAtOpening");
    QTest::addColumn<bool>("closes");
    QTest::newRow("competition told at the opening") << true << false << true;
    QTest::newRow("new office told at the opening") << false << false << false;
    QTest::newRow("competition, held since the opening") << true << true << false;
    QTest::newRow("new office, held since the opening") << false << true << false;
}

// A close while another program holds the file: a current competition the
// file told at the opening lets it through; otherwise the box tells the
// file's state, never that no competition is stored. Once the file is free
// the dialog knows again.
void TestDuvuvWettkampfEdit::closeWhileTheFileIsHeld()
{
    QFETCH(bool, competition);
    QFETCH(bool, heldAtOpening);
    QFETCH(bool, closes);
    if (competition)
        currentCompetition(today);
    PromptRecorder prompts;
    // Taken before the dialog is constructed, so that already its first read meets the lock.
    auto other = heldAtOpening ? std::make_unique<LockHolder>(store->office.db.fileName, LockHolder::Exclusive)
                               : nullptr;
    DuvuvWettkampfEdit dialog(nullptr, &store->office.db, nullptr, false);
    // Taken only after the constructor has read the file, so the dialog keeps what it learnt then.
    if (!other)
        other = std::make_unique<LockHolder>(store->office.db.fileName, LockHolder::Exclusive);
    // Without a lock really held, the rest would prove nothing.
    QVERIFY(other->took());
    prompts.queueDialog([](QDialog& d) { return d.close() ? 3 : 4; });
    QCOMPARE(runDialog(dialog), closes ? 3 : 4);
    if (closes) {
        QVERIFY(prompts.prompts.isEmpty());
        return;
    }
    QCOMPARE(prompts.prompts.size(), 1);
    QCOMPARE(prompts.prompts.first().text,
             QStringLiteral("Der Wettkampf kann gerade nicht gelesen werden: %1").arg(JorvDB::heldText()));
    // The same dialog object is run again, so it has to read the file anew instead of keeping its
    // earlier failure.
    other->release();
    prompts.queueDialog([](QDialog& d) { return d.close() ? 3 : 4; });
    QCOMPARE(runDialog(dialog), competition ? 3 : 4);
    // With a competition the second close is silent and the count stays 1; a new office now gets
    // the ordinary refusal as its second box.
    QCOMPARE(prompts.prompts.size(), competition ? 1 : 2);
    if (!competition)
        QCOMPARE(prompts.prompts.last().text, refusal);
}

// Checks the real table entry instead of the constructor. It overwrites the global table, which
// cleanup puts back.
void TestDuvuvWettkampfEdit::installedInTheTable()
{
    installOfficeServices();
    QWidget parent;
    // The parent owns the returned dialog and deletes it at the end of the test. The final true
    // asks for running mode, which the disabled area box confirms.
    QDialog* dialog = officeServices().wettkampfEdit(&parent, &store->office.db, nullptr, true);
    auto* edit = qobject_cast<DuvuvWettkampfEdit*>(dialog);
    QVERIFY(edit);
    QCOMPARE(edit->parentWidget(), &parent);
    QVERIFY(!child<QComboBox>(*edit, "areaBox")->isEnabled());
}

JORV_TEST_MAIN(TestDuvuvWettkampfEdit)

} // namespace tst_duvuvwettkampfedit
#include "tst_duvuvwettkampfedit.moc"
