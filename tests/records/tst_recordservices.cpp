// The record check installed in the running's service table: the stand-in
// finds nothing, the installed check announces a record, the installed age
// check warns about an old set, and a final sheet
// received by the run window that beats a set reaches the display of the
// starter's area.
#include "core/jorvprops.h"
#include "enginefixture.h"
#include "fakestations.h"
#include "lanfixture.h"
#include "records/duvuvrecordsbase.h"
#include "records/recordservices.h"
#include "recordsbed.h"
#include "running/durchfuehrungfenster.h"
#include "running/duvuvnetengine.h"
#include "running/duvuvsettings.h"
#include "running/officeservices.h"
#include "testsupport.h"

#include <QtTest>
#include "testmain.h"

#include <memory>

namespace tst_recordservices {

class TestRecordServices : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void installedCheckReplacesStandIn();
    void installedAgeCheckWarns();
    void recordReachesTheDisplay();

private:
    std::unique_ptr<RecordsBed> bed;
    OfficeServices saved;
    int sheet = 0;
};

void TestRecordServices::init()
{
    saved = officeServices();
    bed = std::make_unique<RecordsBed>();
    QVERIFY(bed->open(QStringLiteral("services")));
    DuvuvRecordsBase set(QStringLiteral("A"), nullptr, &bed->office.db, nullptr);
    DuvuvRecordsBase::addToRecordList(QStringLiteral("A"));
    set.setTitle(QStringLiteral("Vereinsrekord"));
    set.setValue(1, 7, 2, 100.0);
    set.setDate(true, nullptr);
    const int club = bed->office.club(QStringLiteral("RV Halle"), QStringLiteral("Sachsen-Anhalt"));
    const int athlete = bed->office.athlete(QStringLiteral("Anna"), QStringLiteral("Muster"), club);
    sheet = bed->office.entry(QStringLiteral("Anna"), club, 1, {athlete}, 12000);
    bed->office.start(sheet, 101);
    bed->office.judge(sheet, 1, 4, 0, 0);
}

void TestRecordServices::cleanup()
{
    officeServices() = saved;
    bed.reset();
}

void TestRecordServices::installedCheckReplacesStandIn()
{
    PromptRecorder prompts;
    QList<QPair<int, QString>> records;
    const auto collect = [&records](int StartNr, const QString& name) { records.append({StartNr, name}); };

    officeServices() = standardOfficeServices();
    officeServices().checkRecord(&bed->office.db, &bed->reglement, sheet, collect);
    QVERIFY(records.isEmpty());
    QVERIFY(prompts.prompts.isEmpty());

    installRecordServices();
    installRecordServices();
    officeServices().checkRecord(&bed->office.db, &bed->reglement, sheet, collect);
    QCOMPARE(records, (QList<QPair<int, QString>>{{101, QStringLiteral("Vereinsrekord")}}));
    QCOMPARE(prompts.prompts.size(), 1);
    QCOMPARE(int(DuvuvRecordsBase(QStringLiteral("A"), nullptr, &bed->office.db, nullptr).getValue(1, 7, 2) * 100),
             12000);
}

void TestRecordServices::installedAgeCheckWarns()
{
    // The set was updated a month ago, the competition is in twenty days.
    const QDate old = QDate::currentDate().addDays(-30);
    DuvuvRecordsBase set(QStringLiteral("A"), nullptr, &bed->office.db, nullptr);
    set.setDate(true, &old);
    set.setDate(false, &old);
    Competition competition;
    competition.Name = QStringLiteral("Cup");
    competition.date = QDate::currentDate().addDays(20);
    setCurrentWettkampf(bed->office.db.insertWettkampf(competition));
    QWidget parent;
    PromptRecorder prompts;

    officeServices() = standardOfficeServices();
    QVERIFY(officeServices().checkOutdated(&parent, &bed->office.db, &bed->reglement));
    QVERIFY(prompts.prompts.isEmpty());

    installRecordServices();
    QVERIFY(!officeServices().checkOutdated(&parent, &bed->office.db, &bed->reglement));
    QCOMPARE(prompts.prompts.size(), 1);
    QCOMPARE(prompts.prompts.at(0).parent, &parent);
}

void TestRecordServices::recordReachesTheDisplay()
{
    REQUIRE_PRIVATE_NETWORK();
    installRecordServices();
    PromptRecorder prompts;
    TransportOptions options;
    options.hostName = QStringLiteral("OFFICE");
    DuvuvNetEngine engine(&bed->office.db, &bed->reglement, nullptr, makeSeams(options));
    FakeDisplay display(1, AppAnzeige, "DISPLAY-1");
    QVERIFY(meetEngine(engine, display));
    DurchfuehrungFenster window(nullptr, &bed->office.db, &bed->reglement, &engine);

    window.wertungReceived(sheet);

    QTRY_VERIFY(display.lines().contains(QStringLiteral("Rekord 101 Vereinsrekord")));
}

JORV_TEST_MAIN(TestRecordServices)

} // namespace tst_recordservices
#include "tst_recordservices.moc"
