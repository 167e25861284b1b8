// An import stores its records in one write transaction: committed before
// every box, question or dialog (whose event loops let other windows
// write), committed every few hundred records with the change signals of
// what was committed, and a commit the file refuses ends the import without
// reporting anything of it as stored.
#include "core/jorvdb.h"
#include "import/importtransaction.h"
#include "import/meldeimportengine.h"
#include "importfixture.h"
#include "lockholder.h"
#include "model/meldelistedb.h"
#include "sheets/accompetitorsheet.h"
#include "testsupport.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QSignalSpy>
#include <QtTest>
#include "testmain.h"

#include <memory>

namespace tst_importtransaction {

namespace {

// The rows of a table as another connection sees them.
int committedRows(const QString& path, const char* table)
{
    return intsElsewhere(path, QByteArray("SELECT COUNT(*) FROM ") + table + ';').value(0, -1);
}

// One club, its athletes Anna and Berta, and their singles.
void twoSingles(SourceReader& reader)
{
    reader.clubs = {sourceClub(QStringLiteral("RV Adler"))};
    reader.persons = {sourceAthlete(QStringLiteral("Anna"), QStringLiteral("Berger"), -1),
                      sourceAthlete(QStringLiteral("Berta"), QStringLiteral("Bach"), -1)};
    reader.entries = {sourceSingle(QStringLiteral("Anna"), -1, -1), sourceSingle(QStringLiteral("Berta"), -1, -2)};
    reader.rulesYear = 2022;
}

// An engine whose editor of an entry that fails its checks corrects its
// first exercise and saves it; then another program reads the file (its
// shared lock refuses every commit) until the engine goes.
class CorrectedThenRead : public MeldeImportEngine
{
public:
    QString figure;
    QString path;
    std::unique_ptr<LockHolder> reader;
    QStringList refused;
    void invalidSheet(ACCompetitorSheet* sheet) override
    {
        ACCompetitorData entry = sheet->competitor;
        entry.setFigure(0, figure);
        QString why;
        if (editedEntryStore(entry, why))
            sheet->competitor = entry;
        else
            refused << why;
        reader = std::make_unique<LockHolder>(path, LockHolder::Shared);
    }
};

// The IDs of the rows of a table as another connection sees them.
QList<int> committedIds(const QString& path, const char* table)
{
    return intsElsewhere(path, QByteArray("SELECT ID FROM ") + table + " ORDER BY ID;");
}

// An engine that counts a person without birth date as faulty without an
// editor (told in a box first when told is set, which commits what was
// stored before it); from then on another program reads the file (its
// shared lock refuses every commit) or holds it (exclusive: every
// statement refused) until the engine goes, unless free.
class ReadFromTheFaulty : public MeldeImportEngine
{
public:
    QString path;
    bool told = false;
    bool free = false;
    LockHolder::Kind kind = LockHolder::Shared;
    std::unique_ptr<LockHolder> other;
    void invalidSportler(AddressDB* db, Athlete* person) override
    {
        if (told)
            MeldeImportEngine::invalidSportler(db, person);
        person->ID = 0;
        if (!free)
            other = std::make_unique<LockHolder>(path, kind);
    }
};

// The names of the records a list of "name: reason" lines names.
QStringList namesOf(const QStringList& lines)
{
    QStringList names;
    for (const QString& line : lines)
        names << line.section(QStringLiteral(": "), 0, 0);
    return names;
}

// What the file held for another connection when a box or dialog opened.
struct Seen
{
    bool open = true;   // a transaction was open on the import's connection
    QList<int> rows;    // clubs, persons, entries
};

} // namespace

class TestImportTransaction : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void committedBeforeEventLoops_data();
    void committedBeforeEventLoops();
    void committedInBatches();
    void refusedCommitStoresNothing_data();
    void refusedCommitStoresNothing();
    void summaryOfWhatWasCommitted_data();
    void summaryOfWhatWasCommitted();
    void addressSummaryOfWhatWasCommitted_data();
    void addressSummaryOfWhatWasCommitted();

private:
    Seen seen();

    ImportFiles* files = nullptr;
};

void TestImportTransaction::init()
{
    files = new ImportFiles;
    QVERIFY(files->ok());
}

void TestImportTransaction::cleanup()
{
    delete files;
    files = nullptr;
}

Seen TestImportTransaction::seen()
{
    Seen now;
    now.open = files->db->inTransaction();
    for (const char* table : {"vereine", "sportler", "starter"})
        now.rows << committedRows(files->db->fileName, table);
    return now;
}

void TestImportTransaction::committedBeforeEventLoops_data()
{
    QTest::addColumn<QString>("loop");
    QTest::addColumn<QList<int>>("rows");   // clubs, persons, entries committed when it opens

    QTest::newRow("message box") << "message" << QList<int>{1, 2, 1};
    // The rules question comes before anything is stored.
    QTest::newRow("question") << "question" << QList<int>{0, 0, 0};
    QTest::newRow("dialog") << "dialog" << QList<int>{1, 2, 1};
}

void TestImportTransaction::committedBeforeEventLoops()
{
    QFETCH(QString, loop);
    QFETCH(QList<int>, rows);

    SourceReader reader;
    twoSingles(reader);
    bool askStartNumbers = false;
    if (loop == QLatin1String("message"))
        reader.entries.last().setFigure(0, QStringLiteral("9999z"));   // fails the checks
    if (loop == QLatin1String("question"))
        reader.rulesYear = 2014;
    if (loop == QLatin1String("dialog")) {
        askStartNumbers = true;
        reader.entries.first().StartNr = 101;
        reader.entries.last().StartNr = 50;
    }

    PromptRecorder recorder;
    QList<Seen> atLoops;
    recorder.queueAnswer(QMessageBox::No);
    recorder.queueDialog([&](QDialog&) {
        atLoops << seen();
        return int(QDialog::Rejected);
    });
    const UserPromptHandler recorded = setUserPromptHandler([&](const UserPrompt& prompt) {
        atLoops << seen();
        return recorded(prompt);
    });
    MeldeImportEngine engine;
    engine.importMeldung(&reader, files->db, files->rules, false, askStartNumbers, true);
    setUserPromptHandler(recorded);

    QCOMPARE(atLoops.size(), 1);
    QVERIFY(!atLoops.first().open);
    QCOMPARE(atLoops.first().rows, rows);
    QVERIFY(!files->db->inTransaction());
}

// Two commits: after the first batch and at the end, each followed by the
// change signals of what it committed.
void TestImportTransaction::committedInBatches()
{
    SourceReader reader;
    reader.clubs = {sourceClub(QStringLiteral("RV Adler"))};
    const int persons = ImportTransaction::batchSize + 10;
    for (int i = 0; i < persons; ++i)
        reader.persons << sourceAthlete(QStringLiteral("Anna%1").arg(i), QStringLiteral("Berger"), -1);

    QList<int> committedAtSignal;
    QList<bool> openAtSignal;
    connect(files->db, &AddressDB::signalSportlerChanged, this, [&] {
        committedAtSignal << committedRows(files->db->fileName, "sportler");
        openAtSignal << files->db->inTransaction();
    });
    AddressImportEngine engine;
    PromptRecorder recorder;
    QVERIFY(engine.importAddresses(&reader, files->db, true));

    QCOMPARE(committedAtSignal.size(), persons);
    // The club and the persons fill the first batch.
    const int first = ImportTransaction::batchSize - 1;
    QCOMPARE(committedAtSignal.count(first), first);
    QCOMPARE(committedAtSignal.count(persons), persons - first);
    QVERIFY(!openAtSignal.contains(true));
}

void TestImportTransaction::refusedCommitStoresNothing_data()
{
    QTest::addColumn<int>("rulesYear");
    QTest::addColumn<int>("entries");   // stored once the file is free
    QTest::addColumn<QString>("reason");  // of the failure while the file is held

    QTest::newRow("entries stored") << 2022 << 2 << "konnten nicht gespeichert werden";
    // No to the rules question, before anything is stored: the clubs and
    // persons alone are stored, which the held file refuses as well.
    QTest::newRow("No to the rules question") << 2014 << 0 << "Die Wertungsbögen wurden nicht importiert";
}

// Another program reads the file through the end of the import: the commit
// is refused, nothing was stored, nothing is announced, and the import says
// so instead of reporting anything as stored.
void TestImportTransaction::refusedCommitStoresNothing()
{
    QFETCH(int, rulesYear);
    QFETCH(int, entries);
    QFETCH(QString, reason);

    SourceReader reader;
    twoSingles(reader);
    reader.rulesYear = rulesYear;
    MeldeImportEngine engine;
    PromptRecorder recorder;
    recorder.queueAnswer(QMessageBox::No);
    recorder.queueAnswer(QMessageBox::No);
    QSignalSpy starters(files->db, &MeldeListeDB::signalStarterChanged);
    QSignalSpy clubs(files->db, &AddressDB::signalVereinChanged);
    bool ok = true;
    {
        LockHolder reader2(files->db->fileName, LockHolder::Shared);
        QVERIFY(reader2.took());
        ok = engine.importMeldung(&reader, files->db, files->rules, false, false, true);
    }
    QVERIFY(!ok);
    QVERIFY2(engine.errorText.contains(reason) && engine.errorText.contains(JorvDB::heldText()),
             qPrintable(engine.errorText));
    QVERIFY(engine.importedIds.isEmpty());
    // Each entry lost is named, with why.
    QCOMPARE(engine.notStored.size(), entries);
    for (const QString& entry : qAsConst(engine.notStored))
        QVERIFY2(entry.contains(QLatin1String("konnten nicht gespeichert werden")), qPrintable(entry));
    QCOMPARE(starters.count(), 0);
    QCOMPARE(clubs.count(), 0);
    QVERIFY(!files->db->inTransaction());
    for (const char* table : {"vereine", "sportler", "Teams", "starter"})
        QCOMPARE(committedRows(files->db->fileName, table), 0);

    // The file free again, the same import stores everything.
    engine.errorText.clear();
    QCOMPARE(engine.importMeldung(&reader, files->db, files->rules, false, false, true), entries > 0);
    QVERIFY2(!engine.errorText.contains(QLatin1String("konnten nicht gespeichert werden")),
             qPrintable(engine.errorText));
    QCOMPARE(engine.importedIds.size(), entries);
    QCOMPARE(committedRows(files->db->fileName, "sportler"), 2);
    QCOMPARE(committedRows(files->db->fileName, "starter"), entries);
}

// Anna's entry fails its checks; its editor corrects it and saves it,
// which commits it on its own. From then on another program reads the
// file: the commit of Berta's entry, stored quietly, is refused and the
// import ends. The summary counts Anna's entry, and her new team when she
// has one, as the file holds them, and names Berta's entry alone as lost;
// no team is left that no entry names.
void TestImportTransaction::summaryOfWhatWasCommitted_data()
{
    QTest::addColumn<bool>("annasTeam");   // Anna's entry brings a new team
    QTest::addColumn<bool>("bertasTeam");  // and Berta's
    for (const bool annasTeam : {false, true}) {
        for (const bool bertasTeam : {false, true}) {
            QTest::addRow("Anna %s a new team, Berta %s", annasTeam ? "with" : "without",
                          bertasTeam ? "with one" : "without")
                << annasTeam << bertasTeam;
        }
    }
}

void TestImportTransaction::summaryOfWhatWasCommitted()
{
    QFETCH(bool, annasTeam);
    QFETCH(bool, bertasTeam);
    SourceReader reader;
    twoSingles(reader);
    if (annasTeam)
        reader.entries.first().team.Email = QStringLiteral("anna@example.org");
    if (bertasTeam)
        reader.entries.last().team.Email = QStringLiteral("berta@example.org");
    CorrectedThenRead engine;
    engine.figure = reader.entries.first().figure(0);
    engine.path = files->db->fileName;
    reader.entries.first().setFigure(0, QStringLiteral("9999z"));
    PromptRecorder recorder;
    const bool ok = engine.importMeldung(&reader, files->db, files->rules, false, false, true);
    QVERIFY(engine.reader && engine.reader->took());
    engine.reader.reset();
    QVERIFY2(engine.refused.isEmpty(), qPrintable(engine.refused.join(QLatin1Char('\n'))));
    QVERIFY(!files->db->inTransaction());

    // Anna's entry, with her team, is in the file; Berta's is not.
    const QList<int> entries = committedIds(files->db->fileName, "starter");
    QCOMPARE(entries.size(), 1);
    QCOMPARE(committedRows(files->db->fileName, "Teams"), annasTeam ? 1 : 0);
    QVERIFY2(engine.report.contains(QStringLiteral("<b>1 neue</b> Wertungsbögen übernommen")),
             qPrintable(engine.report));
    QVERIFY2(engine.report.contains(QStringLiteral("<b>%1 neue</b> Teams übernommen").arg(annasTeam ? 1 : 0)),
             qPrintable(engine.report));
    QCOMPARE(engine.importedIds, entries);
    QCOMPARE(engine.notStored.size(), 1);
    QVERIFY2(engine.notStored.first().startsWith(QStringLiteral("Berta Bach: Die zuletzt übernommenen Datensätze")),
             qPrintable(engine.notStored.first()));
    ACCompetitorData anna;
    QVERIFY(files->db->getACCompetitorById(anna, entries.first()));
    QCOMPARE(anna.WbName, QStringLiteral("Anna Berger"));
    if (annasTeam)
        QCOMPARE(committedIds(files->db->fileName, "Teams"), QList<int>{anna.team.ID});
    // The import ends saying why.
    QVERIFY(!ok);
    QVERIFY2(engine.errorText.contains(JorvDB::heldText()), qPrintable(engine.errorText));
}

// The club RV Adler and the athletes Anna, Berta (without birth date:
// faulty, counted so) and Carla are imported, by the address import or by
// the entries import with the singles of Anna and Carla. From Berta on,
// another program reads the file: the import's last commit is refused,
// carrying the club and every person stored (nothing was committed
// before), or only Carla (the box telling of Berta committed the club and
// Anna); or, after that box, it holds the file: Carla's insert is refused
// (counted as faulty, told at once), and so is the read of the stored
// teams; or the file stays free. The summary counts as new what the file
// holds and names every club and person stored that it does not hold; they
// stay new (ID 0) in the engine's lists, as do those whose insert was
// refused; every other ID of the lists is the one of its row in the file.
void TestImportTransaction::addressSummaryOfWhatWasCommitted_data()
{
    QTest::addColumn<bool>("entries");      // the entries import, else the address import
    QTest::addColumn<QString>("moment");    // "free", "whole batch", "after a box" or "held after a box"
    QTest::addColumn<QStringList>("clubs");     // in the file
    QTest::addColumn<QStringList>("persons");   // in the file
    QTest::addColumn<QStringList>("named");     // clubs, then persons, named as not taken over
    QTest::addColumn<int>("faulty");
    QTest::addColumn<int>("namedEntries");
    QTest::addColumn<bool>("imported");

    for (const bool entries : {true, false}) {
        const QByteArray way = entries ? "entries import, " : "address import, ";
        const int lostEntries = entries ? 2 : 0;
        QTest::newRow(way + "file free") << entries << "free" << QStringList{"RV Adler"}
                                         << QStringList{"Anna Berger", "Carla Cremer"} << QStringList() << 1 << 0
                                         << true;
        QTest::newRow(way + "read from Berta, nothing committed before")
            << entries << "whole batch" << QStringList() << QStringList()
            << QStringList{"RV Adler", "Anna Berger", "Carla Cremer"} << 1 << lostEntries << false;
        QTest::newRow(way + "read from Berta, after the box that tells of her")
            << entries << "after a box" << QStringList{"RV Adler"} << QStringList{"Anna Berger"}
            << QStringList{"Carla Cremer"} << 1 << lostEntries << false;
        QTest::newRow(way + "held from Berta, after the box that tells of her")
            << entries << "held after a box" << QStringList{"RV Adler"} << QStringList{"Anna Berger"}
            << QStringList() << 2 << 0 << !entries;
    }
}

void TestImportTransaction::addressSummaryOfWhatWasCommitted()
{
    QFETCH(bool, entries);
    QFETCH(QString, moment);
    QFETCH(QStringList, clubs);
    QFETCH(QStringList, persons);
    QFETCH(QStringList, named);
    QFETCH(int, faulty);
    QFETCH(int, namedEntries);
    QFETCH(bool, imported);

    SourceReader reader;
    adlerWithFaultyBerta(reader);
    reader.entries = {sourceSingle(QStringLiteral("Anna"), -1, -1), sourceSingle(QStringLiteral("Carla"), -1, -3)};
    ReadFromTheFaulty engine;
    engine.path = files->db->fileName;
    engine.told = moment.endsWith(QLatin1String("after a box"));
    engine.free = moment == QLatin1String("free");
    if (moment.startsWith(QLatin1String("held")))
        engine.kind = LockHolder::Exclusive;
    engine.keepInvalidSportler = true;
    PromptRecorder recorder;
    const bool ok = entries ? engine.importMeldung(&reader, files->db, files->rules, false, false, true)
                            : engine.importAddresses(&reader, files->db, true);
    QCOMPARE(engine.other && engine.other->took(), !engine.free);
    engine.other.reset();
    QVERIFY(!files->db->inTransaction());
    QCOMPARE(ok, imported);

    // What the file holds.
    const QList<int> clubIds = committedIds(files->db->fileName, "vereine");
    const QList<int> personIds = committedIds(files->db->fileName, "sportler");
    QStringList heldClubs;
    for (int id : clubIds) {
        Club club;
        QVERIFY(files->db->getVerein(club, id, false));
        heldClubs << club.Name;
    }
    QStringList heldPersons;
    for (int id : personIds) {
        Athlete person;
        QVERIFY(files->db->getAthlete(person, id));
        heldPersons << person.displayName();
    }
    QCOMPARE(heldClubs, clubs);
    QCOMPARE(heldPersons, persons);

    // What the summary says of it.
    const QString& report = engine.report;
    QVERIFY2(report.contains(QStringLiteral("<br><b>%1 neue</b> Vereine übernommen<br><b>0 identische</b> Vereine "
                                            "ignoriert<br>")
                                 .arg(clubIds.size())),
             qPrintable(report));
    QVERIFY2(report.contains(QStringLiteral("<br><b>%1 neue</b> Sportler übernommen<br><b>0 identische</b> Sportler "
                                            "ignoriert<br><b>%2 fehlerhafte</b> Sportler ignoriert<br>")
                                 .arg(personIds.size())
                                 .arg(faulty)),
             qPrintable(report));
    QCOMPARE(namesOf(engine.addressesNotStored), named);
    const int namedClubs = named.contains(QStringLiteral("RV Adler")) ? 1 : 0;
    const int namedPersons = named.size() - namedClubs;
    QCOMPARE(report.contains(QStringLiteral("nicht übernommene</b> Vereine:")), namedClubs > 0);
    if (namedClubs > 0)
        QVERIFY2(report.contains(QStringLiteral("<br><b>1 nicht übernommene</b> Vereine:<ul><li>\u2068RV "
                                                "Adler\u2069<br>Die zuletzt übernommenen Datensätze konnten nicht "
                                                "gespeichert werden")),
                 qPrintable(report));
    QCOMPARE(report.contains(QStringLiteral("nicht übernommene</b> Sportler:")), namedPersons > 0);
    if (namedPersons > 0)
        QVERIFY2(report.contains(QStringLiteral("<br><b>%1 nicht übernommene</b> Sportler:<ul><li>\u2068%2\u2069<br>"
                                                "Die zuletzt übernommenen Datensätze konnten nicht gespeichert werden")
                                     .arg(namedPersons)
                                     .arg(named.at(namedClubs))),
                 qPrintable(report));
    if (!imported)
        QVERIFY2(engine.errorText.contains(JorvDB::heldText()), qPrintable(engine.errorText));

    // The engine's lists: the ID of the row for what the file holds, 0 for
    // what it does not.
    QCOMPARE(engine.vereine.first().ID, clubIds.value(0, 0));
    for (const Athlete& person : qAsConst(engine.sportler)) {
        const int held = heldPersons.indexOf(person.displayName());
        QCOMPARE(person.ID, held < 0 ? 0 : personIds.at(held));
    }
    if (entries) {
        // Every entry stored was stored with Carla: in the file when free.
        const QList<int> entryIds = committedIds(files->db->fileName, "starter");
        QCOMPARE(entryIds.size(), engine.free ? 2 : 0);
        QCOMPARE(engine.importedIds, entryIds);
        QCOMPARE(engine.notStored.size(), namedEntries);
        for (const ACCompetitorData& entry : qAsConst(engine.starter))
            QCOMPARE(entry.ID > 0, engine.free);
    }
}

JORV_TEST_MAIN(TestImportTransaction)

} // namespace tst_importtransaction
#include "tst_importtransaction.moc"
