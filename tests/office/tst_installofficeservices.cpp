// The office's dialogs take the place of the running's stand-ins once the
// office installs them; what it does not have yet stays a stand-in.
#include "core/reglementdb.h"
#include "office/duvuvdbadmin.h"
#include "office/duvuvoptionenzeiten.h"
#include "editors/sportleredit.h"
#include "editors/vereinedit.h"
#include "import/meldeimportdialog.h"
#include "running/duvuvsettings.h"
#include "model/accompetitordata.h"
#include "office/installofficeservices.h"
#include "optionsfixture.h"
#include "rulesfixture.h"
#include "running/officeservices.h"
#include "testsupport.h"

#include <QDialog>
#include <QWidget>
#include <QtTest>
#include "testmain.h"

#include <memory>

namespace tst_installofficeservices {

class TestInstallOfficeServices : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void timesPage();
    void entriesWindowAndOtherStandIns();
    void recordCheck();
    void adaptationAndImportEditors();

private:
    std::unique_ptr<OptionsStore> store;
    OfficeServices saved;
};

void TestInstallOfficeServices::init()
{
    store = std::make_unique<OptionsStore>();
    QVERIFY(store->open());
    saved = officeServices();
}

void TestInstallOfficeServices::cleanup()
{
    // Assigns through the returned reference, so the shared table itself is restored, before the
    // database the services worked on goes away.
    officeServices() = saved;
    store.reset();
}

void TestInstallOfficeServices::timesPage()
{
    QWidget parent;
    // Made without a parent, so the unique_ptr owns it; the page made further down belongs to
    // parent instead.
    std::unique_ptr<QWidget> standIn(officeServices().optionenZeiten(nullptr, &store->office.db, nullptr));
    QVERIFY(!qobject_cast<DuvuvOptionenZeiten*>(standIn.get()));

    installOfficeServices();
    // Installing a second time must do no harm: the page is still the office's own.
    installOfficeServices();

    QWidget* page = officeServices().optionenZeiten(&parent, &store->office.db, nullptr);
    QVERIFY(qobject_cast<DuvuvOptionenZeiten*>(page));
    QCOMPARE(page->parentWidget(), &parent);
}

void TestInstallOfficeServices::entriesWindowAndOtherStandIns()
{
    installOfficeServices();

    std::unique_ptr<QDialog> dialog(officeServices().dbAdmin(nullptr, &store->office.db, nullptr, true));
    QVERIFY(qobject_cast<DuvuvDBAdmin*>(dialog.get()));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("letzte Änderungen"));
    QVERIFY(officeServices().checkOutdated(nullptr, &store->office.db, nullptr));
}

void TestInstallOfficeServices::recordCheck()
{
    installOfficeServices();

    DebugLog log;
    // The new store holds no sheet 4711, so the "not found" line proves that the call reached the
    // office's checker. The log has to exist before the call to catch it.
    officeServices().checkRecord(&store->office.db, nullptr, 4711, [](int, const QString&) {});
    QVERIFY(log.has(QStringLiteral("DuvuvRecordChecker::checkRecord WB: 4711 not found")));
}

void TestInstallOfficeServices::adaptationAndImportEditors()
{
    installOfficeServices();

    // A women's entry of an age class that is not offered moves to the
    // offered one its rider can start in.
    ReglementDB rules;
    QVERIFY(rules.open(createRulesFile(tempFilePath(QStringLiteral("Reglement.ldb"))), true));
    const int club = store->office.club(QStringLiteral("RV Halle"), QStringLiteral("BDR"));
    // Born 30 years before the current year, so the rider's age class does not depend on when the
    // test runs.
    const int rider = store->office.athlete(QStringLiteral("Anna"), QStringLiteral("Alt"), club,
                                            QStringLiteral("GER"), QDate::currentDate().year() - 30);
    const int sheet = store->office.entry(QStringLiteral("Anna Alt"), club, 1, { rider }, 0, 3);
    // Offers class 7 of discipline 1, while the sheet is stored with class 3; adaptAll() therefore
    // has to move it from 3 to 7.
    setDisziIncluded(makeCombinedID(1, 2, 7), true);
    officeServices().adaptAll(&store->office.db, &rules);
    ACCompetitorData stored;
    // Read back from the database by ID, so the check sees the stored class.
    QVERIFY(store->office.db.getACCompetitorById(stored, sheet));
    QCOMPARE(stored.getAgeClass(), 7);

    PromptRecorder prompts;
    Club club2;
    // Setting an empty editor returns the one installed before, which the test can then call
    // directly. The person editor is fetched the same way, and neither stays set afterwards.
    const ImportedClubEditor clubs = setImportedClubEditor(ImportedClubEditor());
    std::unique_ptr<QDialog> clubEditor(clubs(&store->office.db, &club2, nullptr, nullptr));
    QVERIFY(qobject_cast<VereinEdit*>(clubEditor.get()));
    Athlete person;
    const ImportedPersonEditor persons = setImportedPersonEditor(ImportedPersonEditor());
    std::unique_ptr<QDialog> personEditor(persons(&store->office.db, &person, nullptr, nullptr, nullptr));
    QVERIFY(qobject_cast<SportlerEdit*>(personEditor.get()));
}

JORV_TEST_MAIN(TestInstallOfficeServices)

} // namespace tst_installofficeservices
#include "tst_installofficeservices.moc"
