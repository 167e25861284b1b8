// The record check installed in the running's service table: the stand-in
// finds nothing, the installed check announces a record, the installed age
// check warns about an old set, and a final sheet
// received by the run window that beats a set reaches the display of the
// starter's area; both checks while another program holds the file.
#include "core/jorvprops.h"
#include "enginefixture.h"
#include "eventwatch.h"
#include "fakestations.h"
#include "lanfixture.h"
#include "lockholder.h"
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
    void checksDuringHold_data();
    void checksDuringHold();
    void checkedOnceWhileItsBoxIsOpen();

private:
    // The set was updated a month ago, the current competition is in twenty
    // days.
    void ageTheSet();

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

void TestRecordServices::ageTheSet()
{
    const QDate old = QDate::currentDate().addDays(-30);
    DuvuvRecordsBase set(QStringLiteral("A"), nullptr, &bed->office.db, nullptr);
    set.setDate(true, &old);
    set.setDate(false, &old);
    Competition competition;
    competition.Name = QStringLiteral("Cup");
    competition.date = QDate::currentDate().addDays(20);
    setCurrentWettkampf(bed->office.db.insertWettkampf(competition));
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
    ageTheSet();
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

void TestRecordServices::checksDuringHold_data()
{
    QTest::addColumn<QString>("check");  // "record" (a received sheet) or "age" (the sets' age)
    QTest::addColumn<QString>("hold");   // "": free; "held"; "sets": taken as the sets are read

    for (const char* check : {"record", "age"}) {
        for (const char* hold : {"", "held", "sets"})
            QTest::addRow("%s, %s", check, *hold ? hold : "free") << check << hold;
    }
}

// A check the file would not give is not made from defaults: the record of
// a received sheet is announced, once, when the file is free again, never
// missed; sets whose age cannot be read are told as such, never as current.
void TestRecordServices::checksDuringHold()
{
    QFETCH(QString, check);
    QFETCH(QString, hold);

    installRecordServices();
    if (check == QLatin1String("age"))
        ageTheSet();
    DebugLog log;
    PromptRecorder prompts;
    QList<QPair<int, QString>> records;
    std::unique_ptr<LockHolder> other;
    std::unique_ptr<HoldAtLookUp> atSets;
    if (hold == QLatin1String("held")) {
        other = std::make_unique<LockHolder>(bed->office.db.fileName, LockHolder::Exclusive);
        QVERIFY(other->took());
    } else if (hold == QLatin1String("sets")) {
        atSets = std::make_unique<HoldAtLookUp>(&bed->office.db, "JorvProps", QStringLiteral("exclusive"));
    }

    bool current = false;
    if (check == QLatin1String("record")) {
        officeServices().checkRecord(&bed->office.db, &bed->reglement, sheet,
                                     [&records](int StartNr, const QString& name) { records.append({StartNr, name}); });
    } else {
        QWidget parent;
        current = officeServices().checkOutdated(&parent, &bed->office.db, &bed->reglement);
    }
    if (atSets)
        QVERIFY(atSets->took);
    const QStringList unread = log.lines(QtWarningMsg).filter(QStringLiteral("not read outside a read"));
    QVERIFY2(unread.isEmpty(), qPrintable(unread.join(QLatin1Char('\n'))));
    if (check == QLatin1String("age")) {
        QVERIFY(!current);
        QCOMPARE(prompts.prompts.size(), 1);
        const QString& told = prompts.prompts.first().text;
        QVERIFY2(told.contains(JorvDB::busyText()) == !hold.isEmpty(), qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("veraltet")) == hold.isEmpty(), qPrintable(told));
        return;
    }
    const QList<QPair<int, QString>> announced{{101, QStringLiteral("Vereinsrekord")}};
    if (!hold.isEmpty()) {
        QVERIFY(records.isEmpty());
        QVERIFY(prompts.prompts.isEmpty());
        QVERIFY(log.has(QStringLiteral("DuvuvRecordChecker::checkRecord WB: %1 not read: ").arg(sheet)
                        + JorvDB::heldText()));
        other.reset();
    }
    QTRY_COMPARE(records, announced);
    QCOMPARE(prompts.prompts.size(), 1);
    QCOMPARE(int(DuvuvRecordsBase(QStringLiteral("A"), nullptr, &bed->office.db, nullptr).getValue(1, 7, 2) * 100),
             12000);
    // Once, however often the file is free again.
    bed->office.db.freeAgain();
    QVERIFY(runQueued());
    QCOMPARE(records, announced);
}

// The check made once the file is free again announces its record in a box;
// while that box stands open the file is free once more: the sheet is not
// checked again behind it, nor the record announced twice.
void TestRecordServices::checkedOnceWhileItsBoxIsOpen()
{
    installRecordServices();
    QList<QPair<int, QString>> records;
    auto other = std::make_unique<LockHolder>(bed->office.db.fileName, LockHolder::Exclusive);
    QVERIFY(other->took());
    officeServices().checkRecord(&bed->office.db, &bed->reglement, sheet,
                                 [&records](int StartNr, const QString& name) { records.append({StartNr, name}); });
    QVERIFY(records.isEmpty());
    other.reset();

    const QList<UserPrompt> boxes = boxesWhenFreeTwice(bed->office.db);

    const QList<QPair<int, QString>> announced{{101, QStringLiteral("Vereinsrekord")}};
    QCOMPARE(records, announced);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(int(DuvuvRecordsBase(QStringLiteral("A"), nullptr, &bed->office.db, nullptr).getValue(1, 7, 2) * 100),
             12000);
}

JORV_TEST_MAIN(TestRecordServices)

} // namespace tst_recordservices
#include "tst_recordservices.moc"
