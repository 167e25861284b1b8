// The intake road of a judged score sheet: a fake Chief sends the whole
// sheet (VeltoWholeWertung, three juries) over loopback to the office's
// network engine, which checks it, stores its judgements, builds the
// discipline's results list and sends it to two fake displays; a sheet is
// done when both displays took (and acknowledged) the whole list. Timed per
// sheet (median and 99th percentile) on competition databases of N entries
// with their judgements; the start list holds 99 starters per area, the
// sheets sent are those of area 1.
//
// Beside it, in the same run, the raw baseline of one sheet: the same
// SQLite writes (delete and inserts of the sheet's judgements in one
// transaction, prepared statements, on the same file), the same
// results-list query, and one raw UDP round trip over loopback for the
// sheet and for every results-list datagram of both displays, of the same
// sizes.
//
// It runs in a private network namespace with only loopback up (it enters
// one itself when it may).
//
// Usage: bench_intake [sheets per size] [N ...]   (default: 300 sheets; 300 3000)

#include "competitiongenerator.h"
#include "core/jorvprops.h"
#include "fakestations.h"
#include "lanfixture.h"
#include "model/rorezarivivezedb.h"
#include "model/startergebnislist.h"
#include "privatenetwork.h"
#include "running/duvuvnetengine.h"
#include "running/duvuvsettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

using namespace bench;

// An area owns one hundred of the start numbers, and the numbering below begins at its 1, so 99 is
// the most that fits before the next hundred.
constexpr int perArea = 99;
// Has to match the engine's own split of a results list, since the wait for a sheet counts
// datagrams: set too high, the wait could end before the whole list is there; too low, it could
// run into its timeout.
constexpr int listEntriesPerDatagram = 127;
constexpr int warmUp = 10;

struct Stats
{
    double median = 0;
    double p99 = 0;
};

// Takes its values by copy because it sorts them. With an even count the median is the upper of
// the two middle values: 20 values give index 10. Empty input gives zeros.
Stats statsOf(std::vector<double> values)
{
    Stats s;
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    s.median = values[values.size() / 2];
    // The index is cut down to a whole number and held below the size: 300 values give index 297,
    // 20 values give 19, the largest.
    s.p99 = values[std::min(values.size() - 1, size_t(double(values.size()) * 0.99))];
    return s;
}

double msSince(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Runs the event loop until done, at most timeoutMs; false on timeout.
bool runUntil(const std::function<bool()>& done, int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    // WaitForMoreEvents sleeps until some event comes. This timer wakes the loop every 20 ms, so
    // that done and the timeout are looked at again even when the network is silent.
    QTimer wake;
    wake.start(20);
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// One loopback UDP round trip of size bytes, in ms.
class Echo
{
public:
    Echo()
    {
        // Port 0 lets the system pick a free port; the sockets find each other through
        // localPort().
        a.bind(QHostAddress(QHostAddress::LocalHost), 0);
        b.bind(QHostAddress(QHostAddress::LocalHost), 0);
    }
    double roundTrip(int size)
    {
        const QByteArray bytes(size, 'x');
        QElapsedTimer t;
        t.start();
        a.writeDatagram(bytes, QHostAddress::LocalHost, b.localPort());
        // The sockets are waited for directly, without the event loop, so no handling of the
        // stations or the engine falls into the raw time.
        while (!b.hasPendingDatagrams())
            b.waitForReadyRead(1000);
        QByteArray in(int(b.pendingDatagramSize()), '\0');
        b.readDatagram(in.data(), in.size());
        b.writeDatagram(in, QHostAddress::LocalHost, a.localPort());
        while (!a.hasPendingDatagrams())
            a.waitForReadyRead(1000);
        a.readDatagram(in.data(), in.size());
        return msSince(t);
    }

private:
    QUdpSocket a;
    QUdpSocket b;
};

// The raw writes of one sheet's judgements: the rows as stored, written
// again with prepared statements in one transaction.
class RawWrites
{
public:
    // Opens a second connection to the database file and prepares the statements once, so that
    // write() times their execution and not the parsing of SQL. False if the file or one of the
    // statements fails.
    bool open(const QString& path)
    {
        if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
            return false;
        sqlite3_exec(db, "PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);
        // The column names come from the table itself, so the statements follow its schema. ID is
        // left out of both select and insert, and the rows written back carry none of their own.
        sqlite3_stmt* info = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA table_info(wertung);", -1, &info, nullptr);
        QStringList columns;
        while (sqlite3_step(info) == SQLITE_ROW)
            columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 1)));
        sqlite3_finalize(info);
        columns.removeAll(QStringLiteral("ID"));
        columnCount = columns.size();
        // One "?" per column with the last comma cut off: three columns give "?,?,?".
        const QString placeholders = QStringLiteral("?,").repeated(columnCount).chopped(1);
        return prepare(&select, "SELECT " + columns.join(',') + " FROM wertung WHERE WbID = ?1;")
               && prepare(&remove, QStringLiteral("DELETE FROM wertung WHERE WbID = ?1;"))
               && prepare(&insert, "INSERT INTO wertung (" + columns.join(',') + ") VALUES (" + placeholders + ");")
               && prepare(&begin, QStringLiteral("BEGIN;")) && prepare(&commit, QStringLiteral("COMMIT;"));
    }
    ~RawWrites()
    {
        // Statements go before the connection, as sqlite3_close refuses to close while one is
        // still open. Finalizing a null statement does nothing, so a half-opened object can be
        // destroyed too.
        for (sqlite3_stmt* s : {select, remove, insert, begin, commit})
            sqlite3_finalize(s);
        sqlite3_close(db);
    }
    // Reads the sheet's rows (as values) for the writes.
    void load(int wbId)
    {
        rows.clear();
        sqlite3_bind_int(select, 1, wbId);
        while (sqlite3_step(select) == SQLITE_ROW) {
            QList<QByteArray> row;
            for (int c = 0; c < columnCount; ++c)
                row << QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(select, c)));
            rows << row;
        }
        // Without the reset the next sheet's bind would be refused as misuse.
        sqlite3_reset(select);
        sheet = wbId;
    }
    // Deletes the loaded sheet's rows and inserts the same values again, so the judgements stay as
    // they were for the next query. Returns the milliseconds from BEGIN to the end of COMMIT.
    double write()
    {
        QElapsedTimer t;
        t.start();
        step(begin);
        sqlite3_bind_int(remove, 1, sheet);
        step(remove);
        for (const QList<QByteArray>& row : qAsConst(rows)) {
            // Parameters count from 1, columns from 0. SQLITE_STATIC spares a copy of the text and
            // holds because rows keeps the bytes unchanged until the step is done.
            for (int c = 0; c < columnCount; ++c)
                sqlite3_bind_text(insert, c + 1, row.at(c).constData(), row.at(c).size(), SQLITE_STATIC);
            step(insert);
        }
        step(commit);
        return msSince(t);
    }

private:
    bool prepare(sqlite3_stmt** statement, const QString& sql)
    {
        return sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, statement, nullptr) == SQLITE_OK;
    }
    // Runs a statement that gives no rows and resets it at once, ready for its next binding.
    static void step(sqlite3_stmt* s)
    {
        sqlite3_step(s);
        sqlite3_reset(s);
    }

    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    int columnCount = 0;
    int sheet = 0;
    QList<QList<QByteArray>> rows;
};

// Builds the sheet from the stored entry, with judgements that depend on variant. Variant 0 gives
// jury 1 an AbzugAusf of 201 and a first X of 1.
FakeChief::Sheet sheetOf(const Starter_t& entry, int variant)
{
    FakeChief::Sheet sheet;
    sheet.startNr = entry.StartNr;
    sheet.gender = entry.m_w;
    sheet.ak = entry.AK;
    // The length is bounded by the field's size, so a text that fills its field without a closing
    // zero is not read past its end.
    sheet.name = QByteArray(entry.WbName, int(qstrnlen(entry.WbName, sizeof(entry.WbName))));
    for (int i = 0; i < 30; ++i)
        sheet.codes << QByteArray(entry.u[i], int(qstrnlen(entry.u[i], sizeof(entry.u[i]))));
    for (int jury = 1; jury <= 3; ++jury) {
        Wertung_t w;
        std::memset(&w, 0, sizeof(w));
        w.Startnummer = entry.StartNr;
        w.State = 4;
        w.AbzugSchw = 100 + jury;
        // When 99 starters take turns, a starter comes back with a variant 99 higher. Its X values
        // then repeat, as 99 is divisible by 3, but this value differs, so the sheet is not the
        // same as before.
        w.AbzugAusf = 200 + variant + jury;
        for (int m = 0; m < 10; ++m)
            w.Uebung[m].X = quint8((variant + m + jury) % 3);
        sheet.judgements << w;
    }
    return sheet;
}

struct Run
{
    int entries = 0;
    Stats intake;
    // Statistics of each sheet's sum of write, query and round trips, so its median need not equal
    // the sum of the three medians below.
    Stats baseline;
    Stats sql;
    Stats query;
    Stats udp;
    int listEntries = 0;
};

// Sets up one database, engine and stations, then times the sheets one after another. Locals are
// destroyed in reverse order, so stations and engine go before the database, and the database
// before its folder.
bool runSize(int n, int sheets, Run& run)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Velto.ldb"));
    RorezarivIvezeDB db;
    // A fixed seed, so that runs of the same size start from the same random sequence.
    std::mt19937 rng(4711);
    int competition = 0;
    if (!fillJudgedCompetition(db, path, n, rng, competition))
        return false;
    // At most 99 starters per area in the start list.
    QList<int> area1;
    {
        // The ids are read before the start list is emptied, as they come from that list.
        QueryResult ids;
        db.query(QStringLiteral("SELECT WbId FROM starterliste ORDER BY StartNr;"), ids);
        if (!check(db.exec(QStringLiteral("DELETE FROM starterliste;")), "start list"))
            return false;
        for (int i = 0; i < ids.rows.size() && i < 3 * perArea; ++i) {
            const int id = ids.rows.at(i).value(0).toInt();
            // Index 0 gets 101, 98 gets 199, 99 gets 201 and 296, the last, gets 399. Later
            // entries stay without a start number however large the database is.
            const int startNr = (i / perArea + 1) * 100 + i % perArea + 1;
            db.setStartNr(StarterIdPair{id, startNr});
            if (i < perArea)
                area1 << id;
        }
    }
    JorvProps::setDB(&db);
    setCurrentWettkampf(competition);
    setAreaCount(2);

    TransportOptions options;
    options.hostName = QStringLiteral("OFFICE");
    DuvuvNetEngine engine(&db, nullptr, nullptr, makeSeams(options));
    engine.setTimeScale(20);
    if (!check(engine.startNetwork(), "office address"))
        return false;

    FakeChief chief(1, "CHIEF-1");
    FakeDisplay display1(1, AppAnzeige, "DISPLAY-1");
    FakeDisplay display2(2, AppAnzeige, "DISPLAY-2");
    // The script is filled before play() sets the chief going.
    for (int id : qAsConst(area1)) {
        Starter_t entry;
        db.getStarterById(entry, id);
        chief.script.results << qMakePair(int(entry.StartNr), 1000);
    }
    chief.script.wettkampfDate = QDate(2024, 5, 4);
    chief.play();
    // One station after the other makes itself known; the next waits until this one knows the
    // office and the engine lists it.
    for (FakeStation* s : QList<FakeStation*>{&chief, &display1, &display2}) {
        s->ping();
        if (!check(runUntil([&] { return s->knowsOffice() && stationOf(*engine.netIo(), s->hostName()); }),
                   "station"))
            return false;
    }
    if (!check(runUntil([&] { return engine.linkState(0) == LinkReady; }, 30000), "link ready"))
        return false;
    // The result is not looked at: displays still busy after two seconds do not stop the run. The
    // wait after it has a condition that is never met and so just runs the event loop for half a
    // second.
    runUntil([&] { return display1.isIdle() && display2.isIdle(); }, 2000);
    runUntil([] { return false; }, 500);   // the displays' start data

    int lists[2] = {0, 0};
    // A display also receives other messages; the first two payload bytes pick out the datagrams
    // of a results list.
    QObject::connect(&display1, &FakePeer::delivered, [&](const FakePeer::Delivery& d) {
        if (quint8(d.payload.at(0)) == WireMsg::Anzeige && quint8(d.payload.at(1)) == WireMsg::ErgebnisList)
            ++lists[0];
    });
    QObject::connect(&display2, &FakePeer::delivered, [&](const FakePeer::Delivery& d) {
        if (quint8(d.payload.at(0)) == WireMsg::Anzeige && quint8(d.payload.at(1)) == WireMsg::ErgebnisList)
            ++lists[1];
    });

    RawWrites raw;
    if (!check(raw.open(path), "raw connection"))
        return false;
    Echo echo;
    std::vector<double> intake, baseline, sql, query, udp;
    long listEntries = 0;
    // The first rounds do the full work but are left out of the figures; 300 sheets make 310
    // rounds. Starters are taken in turn, beginning again after the last.
    for (int k = 0; k < sheets + warmUp; ++k) {
        const int id = area1.at(k % area1.size());
        Starter_t entry;
        db.getStarterById(entry, id);
        const int combined = makeCombinedID(entry.Diszi, entry.m_w, entry.AK);
        // Read ahead of the timing, to know how long a list the displays must get. Entries without
        // a start number are not counted.
        StartErgebnisList before;
        db.getErgebnisListe(before, competition, combined, QString());
        int entries = 0;
        for (const StartErgebnisList_t* e : qAsConst(before.items))
            entries += e && e->StartNr > 0 ? 1 : 0;
        // Rounded up: 127 entries need one datagram, 128 need two. An empty list still counts as
        // one.
        const int datagrams = qMax(1, (entries + listEntriesPerDatagram - 1) / listEntriesPerDatagram);

        // Cleared before each sheet, or the lists counted for the one before would end the wait at
        // once.
        lists[0] = lists[1] = 0;
        QElapsedTimer t;
        t.start();
        chief.sendSheet(sheetOf(entry, k));
        if (!check(runUntil([&] { return lists[0] >= datagrams && lists[1] >= datagrams; }), "results lists"))
            return false;
        const double took = msSince(t);

        // The raw road of the same sheet.
        raw.load(id);
        const double write = raw.write();
        QElapsedTimer q;
        q.start();
        StartErgebnisList list;
        db.getErgebnisListe(list, competition, combined, QString());
        StartErgebnisList::sortByStartNr(list);
        const double read = msSince(q);
        // Comes to 1016 bytes.
        double trip = echo.roundTrip(4 + 280 + 3 * 244);
        int left = entries;
        for (int d = 0; d < datagrams; ++d) {
            const int inThis = qMin(left, listEntriesPerDatagram);
            left -= inThis;
            // Each size is measured once and doubled for the two displays. A list of 130 entries
            // goes as 127 and 3, which is 1020 and 28 bytes.
            trip += 2 * echo.roundTrip(4 + 8 * inThis);
        }
        if (k < warmUp)
            continue;
        intake.push_back(took);
        sql.push_back(write);
        query.push_back(read);
        udp.push_back(trip);
        baseline.push_back(write + read + trip);
        listEntries += entries;
    }
    run.entries = n;
    run.intake = statsOf(intake);
    run.baseline = statsOf(baseline);
    run.sql = statsOf(sql);
    run.query = statsOf(query);
    run.udp = statsOf(udp);
    // The mean list length per timed sheet, cut down to a whole number.
    run.listEntries = int(listEntries / qMax(1, sheets));
    // The global pointer is cleared before db, which it points to, goes out of scope.
    JorvProps::setDB(nullptr);
    return true;
}

int runBenchmark(int sheets, const QList<int>& sizes)
{
    printf("intake of a judged sheet until stored and its results list taken by two displays, %d sheets per size\n",
           sheets);
    printf("%8s %10s %18s %18s %8s   %s\n", "entries", "list", "intake med/p99", "baseline med/p99", "ratio",
           "baseline parts (median): sql / query / udp");
    QList<Run> runs;
    for (int n : sizes) {
        Run run;
        // A failed size ends the benchmark with exit code 1; the lines of the sizes before it are
        // already out.
        if (!runSize(n, sheets, run))
            return 1;
        runs << run;
        printf("%8d %10d %8.3f /%8.3f %8.3f /%8.3f %8.2f   %.3f / %.3f / %.3f ms\n", run.entries, run.listEntries,
               run.intake.median, run.intake.p99, run.baseline.median, run.baseline.p99,
               run.intake.median / run.baseline.median, run.sql.median, run.query.median, run.udp.median);
        fflush(stdout);
    }
    // Compares each size with the one before it. From 300 to 3000 the entries grow x10.0, and an
    // intake factor near 1 would mean the time hardly depends on the database's size.
    for (int i = 1; i < runs.size(); ++i) {
        printf("%d -> %d entries (x%.1f): intake median x%.2f\n", runs.at(i - 1).entries, runs.at(i).entries,
               double(runs.at(i).entries) / runs.at(i - 1).entries,
               runs.at(i).intake.median / runs.at(i - 1).intake.median);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is constructed, since that is when Qt chooses its platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler(quietMessages);
    // Outside a private network the run is handed over with the same arguments, and its result
    // becomes the exit code.
    if (!privateNetwork())
        return runInPrivateNetwork(argc, argv);
    // At least 20 sheets; a word that is no number reads as 0 and so gives 20 as well.
    const int sheets = argc > 1 ? qMax(20, atoi(argv[1])) : 300;
    QList<int> sizes;
    // At least 300 entries, enough for the 297 start numbers of three full areas: an argument of
    // 100 is raised to 300.
    for (int i = 2; i < argc; ++i)
        sizes << qMax(300, atoi(argv[i]));
    if (sizes.isEmpty())
        sizes = {300, 3000};
    return runBenchmark(sheets, sizes);
}
