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

#include <sqlite3.h>

#include <memory>

namespace tst_importtransaction {

namespace {

// The rows of a table as another connection sees them.
int committedRows(const QString& path, const char* table)
{
    sqlite3* raw = nullptr;
    int rows = -1;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(raw, (QByteArray("SELECT COUNT(*) FROM ") + table + ';').constData(), -1, &stmt,
                              nullptr)
               == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        rows = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
    return rows;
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
    sqlite3* raw = nullptr;
    QList<int> ids;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(raw, (QByteArray("SELECT ID FROM ") + table + " ORDER BY ID;").constData(), -1, &stmt,
                              nullptr)
               == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW)
            ids << sqlite3_column_int(stmt, 0);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
    return ids;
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

JORV_TEST_MAIN(TestImportTransaction)

} // namespace tst_importtransaction
#include "tst_importtransaction.moc"
