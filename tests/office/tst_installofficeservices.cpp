// The office's dialogs take the place of the running's stand-ins once the
// office installs them; what it does not have yet stays a stand-in.
#include "office/duvuvdbadmin.h"
#include "office/duvuvoptionenzeiten.h"
#include "office/installofficeservices.h"
#include "optionsfixture.h"
#include "running/officeservices.h"
#include "testsupport.h"

#include <QDialog>
#include <QWidget>
#include <QtTest>

#include <memory>

class TestInstallOfficeServices : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void timesPage();
    void entriesWindowAndOtherStandIns();
    void recordCheck();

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
    officeServices() = saved;
    store.reset();
}

void TestInstallOfficeServices::timesPage()
{
    QWidget parent;
    std::unique_ptr<QWidget> standIn(officeServices().optionenZeiten(nullptr, &store->office.db, nullptr));
    QVERIFY(!qobject_cast<DuvuvOptionenZeiten*>(standIn.get()));

    installOfficeServices();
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
    officeServices().checkRecord(&store->office.db, nullptr, 4711, [](int, const QString&) {});
    QVERIFY(log.has(QStringLiteral("DuvuvRecordChecker::checkRecord WB: 4711 not found")));
}

QTEST_MAIN(TestInstallOfficeServices)
#include "tst_installofficeservices.moc"
