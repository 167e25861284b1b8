// Storage at competition size: a temporary office database with N starters
// (singles, pairs and teams of 300 clubs) and three juries' final judgements
// each. Every operation is timed beside raw SQLite baselines on a file of the
// same layout and pragmas, with prepared statements: the batch baseline
// writes or reads all rows in one transaction, the per-record baseline
// writes one record (an entry, a judgement with its times) per transaction,
// as the office stores them. The first shows what the layer costs over the
// bare rows, the second what is left once the transactions are paid.
//
// Usage: bench_storage [N ...]   (default: 1000 5000 20000)

#include "competitiongenerator.h"
#include "core/helpers.h"
#include "model/accompetitordata.h"
#include "model/acjudgementdata.h"
#include "model/acjudgementlist.h"
#include "model/athlete.h"
#include "model/club.h"
#include "model/rorezarivivezedb.h"
#include "model/startergebnislist.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using namespace bench;

// Written as WettID with every judgement and looked up again by the scoring and the results
// statement. The layer and the raw side must use the same number, or the reads find no judgements.
const int competition = 1;

// Times are in milliseconds. The plain field is the model layer, Raw the batch baseline and Record
// the baseline with a transaction for each record. Scoring and results only read, so they have no
// Record figure.
struct Figures
{
    double entries = 0, entriesRaw = 0, entriesRecord = 0;
    double judgements = 0, judgementsRaw = 0, judgementsRecord = 0;
    double scoring = 0, scoringRaw = 0;
    double results = 0, resultsRaw = 0;
    int listSize = 0;
};

// ---- raw SQLite baseline ----

struct Raw
{
    sqlite3* db = nullptr;
    // SQLite keeps the synchronous setting per connection and not in the file, so it has to be set
    // again here even though the layer has already opened the same file.
    explicit Raw(const QString& path) { sqlite3_open(path.toUtf8().constData(), &db); sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr); }
    // sqlite3_close refuses while prepared statements are still open. Declare a RawWriter or
    // RawScoring after its Raw, so that it is destroyed, and its statements finalised, first.
    ~Raw() { sqlite3_close(db); }
    sqlite3_stmt* prepare(const QByteArray& sql)
    {
        // Stays null when the prepare fails. The run then goes on with only the message below:
        // binding and stepping a null statement return an error, and finalising one does nothing.
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) != SQLITE_OK)
            fprintf(stderr, "raw prepare failed: %s\n", sqlite3_errmsg(db));
        return s;
    }
    void exec(const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
};

QByteArray placeholders(int n)
{
    QByteArray text;
    // The comma comes before every mark but the first: 3 gives "?,?,?".
    for (int i = 0; i < n; ++i)
        text += i ? ",?" : "?";
    return text;
}

// Reads every column of every row as text, as the database layer does.
int readAll(sqlite3_stmt* s)
{
    // The statement is left at its end; the caller resets it before binding or running it again.
    int rows = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        const int n = sqlite3_data_count(s);
        // The text is thrown away. The call itself makes SQLite decode the value and convert it to
        // text, and that is the cost to be measured.
        for (int c = 0; c < n; ++c)
            sqlite3_column_text(s, c);
        ++rows;
    }
    return rows;
}

// Writes entries and judgements with statements prepared once; the caller
// chooses the transactions.
struct RawWriter
{
    // Kept for the rowid lookups after an insert, so the connection must outlive the writer.
    Raw& raw;
    sqlite3_stmt* entry;
    sqlite3_stmt* judgement;
    sqlite3_stmt* times;

    // The INSERTs name no columns, so each count must equal the number of columns of its table. If
    // the layout changes, change the count here and the bindings in the store methods together, or
    // the prepare fails.
    explicit RawWriter(Raw& raw)
        : raw(raw),
          entry(raw.prepare("INSERT INTO starter VALUES (" + placeholders(48) + ");")),
          judgement(raw.prepare("INSERT INTO wertung VALUES (" + placeholders(197) + ");")),
          times(raw.prepare("INSERT INTO zeiten VALUES (" + placeholders(8) + ");"))
    {
    }
    ~RawWriter()
    {
        sqlite3_finalize(entry);
        sqlite3_finalize(judgement);
        sqlite3_finalize(times);
    }

    int storeEntry(const Entry& e, int k)
    {
        // Binds the 48 parameters in column order, with c running along: 1 the null ID, 2 the
        // club, 3 the name, 4 to 9 the athletes, 10 to 12 fillers, 13 to 15 the letters, 16 a
        // zero, 17 the given points, 18 to 47 the exercise codes, 48 a zero. A step added or
        // dropped shifts everything after it.
        sqlite3_stmt* s = entry;
        int c = 1;
        sqlite3_bind_null(s, c++);
        sqlite3_bind_int(s, c++, e.club);
        const QByteArray name = QStringLiteral("Starter %1").arg(k).toUtf8();
        sqlite3_bind_text(s, c++, name.constData(), -1, SQLITE_TRANSIENT);
        // All six places are bound. makeEntries zeroes the entry first, so a single has its one
        // athlete here and five zeros.
        for (int a = 0; a < 6; ++a)
            sqlite3_bind_int(s, c++, e.athletes[a]);
        sqlite3_bind_int(s, c++, 0);
        sqlite3_bind_int(s, c++, 0);
        sqlite3_bind_text(s, c++, "", -1, SQLITE_STATIC);
        const char g[2] = {sexToChar(e.gender), 0}, d[2] = {disziToChar(e.discipline), 0}, a[2] = {akToChar(e.ageClass), 0};
        sqlite3_bind_text(s, c++, g, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, c++, d, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, c++, a, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(s, c++, 0);
        sqlite3_bind_int(s, c++, e.given);
        for (int u = 0; u < 30; ++u) {
            const QByteArray text = code(e.discipline, u).toUtf8();
            // SQLITE_TRANSIENT makes SQLite take a copy. It is needed because text is gone at the
            // end of each turn, long before sqlite3_step reads the value.
            sqlite3_bind_text(s, c++, text.constData(), -1, SQLITE_TRANSIENT);
        }
        sqlite3_bind_int(s, c++, 0);
        sqlite3_step(s);
        // A statement that has been stepped takes no new bindings until it is reset. The old
        // bindings survive the reset, but the next call overwrites all 48.
        sqlite3_reset(s);
        return int(sqlite3_last_insert_rowid(raw.db));
    }

    // A judgement with its times.
    void storeJudgement(const Entry& e, int jury, const Juror& j)
    {
        // Parameters 1 to 12 are the null ID, six numbers, three names and the two deductions. The
        // 30 marks follow with five columns each, 13 to 162, and zeros fill the rest.
        sqlite3_stmt* w = judgement;
        int c = 1;
        sqlite3_bind_null(w, c++);
        for (int v : {e.id, competition, e.startNr, 1700000000, 4, jury})
            sqlite3_bind_int(w, c++, v);
        for (const char* t : {"Ansager", "Schreiber", "Obmann"})
            sqlite3_bind_text(w, c++, t, -1, SQLITE_STATIC);
        sqlite3_bind_int(w, c++, j.difficulty);
        sqlite3_bind_int(w, c++, j.execution);
        // Only the first of the five columns of a mark carries a value: mark 0 goes to parameter
        // 13, mark 1 to 18, mark 29 to 158.
        for (int m = 0; m < 30; ++m)
            for (int f = 0; f < 5; ++f)
                sqlite3_bind_int(w, c++, f == 0 ? j.marks[m] : 0);
        // c stands at 163 here, so 35 zeros complete the 197 parameters.
        while (c <= 197)
            sqlite3_bind_int(w, c++, 0);
        sqlite3_step(w);
        sqlite3_reset(w);
        // The rowid of the judgement just inserted links the times to it. It has to be read before
        // the times are inserted, because that insert changes the connection's last rowid.
        sqlite3_bind_int64(times, 1, sqlite3_last_insert_rowid(raw.db));
        sqlite3_bind_int(times, 2, 300);
        for (int u = 3; u <= 8; ++u)
            sqlite3_bind_int(times, u, 0);
        sqlite3_step(times);
        sqlite3_reset(times);
    }
};

// Needs the IDs and start numbers in the entries, so it comes after storeEntry and storeStartList
// of the layer have filled them in.
void rawStartList(Raw& raw, const std::vector<Entry>& entries)
{
    raw.exec("BEGIN;");
    sqlite3_stmt* s = raw.prepare("INSERT INTO starterliste VALUES (?,?);");
    for (const Entry& e : entries) {
        sqlite3_bind_int(s, 1, e.id);
        sqlite3_bind_int(s, 2, e.startNr);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    raw.exec("COMMIT;");
}

// Reads the judgements of one sheet with their times, every column as text,
// with statements prepared once (inside the caller's transaction).
struct RawScoring
{
    sqlite3_stmt* judgements;
    sqlite3_stmt* times;

    explicit RawScoring(Raw& raw)
        : judgements(raw.prepare("SELECT * FROM wertung WHERE WbID = ? AND WettID = ?;")),
          times(raw.prepare("SELECT * FROM zeiten WHERE ID = ?;"))
    {
    }
    ~RawScoring()
    {
        sqlite3_finalize(judgements);
        sqlite3_finalize(times);
    }

    // The average deduction of the sheet.
    int score(const Entry& e)
    {
        sqlite3_bind_int(judgements, 1, e.id);
        sqlite3_bind_int(judgements, 2, competition);
        int deduction = 0, n = 0;
        while (sqlite3_step(judgements) == SQLITE_ROW) {
            const int cols = sqlite3_data_count(judgements);
            for (int c = 0; c < cols; ++c)
                sqlite3_column_text(judgements, c);
            // Result columns count from 0 and parameters from 1, so columns 10 and 11 are the
            // difficulty and execution that storeJudgement bound as 11 and 12.
            deduction += sqlite3_column_int(judgements, 10) + sqlite3_column_int(judgements, 11);
            ++n;
            sqlite3_bind_int64(times, 1, sqlite3_column_int64(judgements, 0));
            readAll(times);
            // Without the reset the times statement would refuse the ID of the next judgement.
            sqlite3_reset(times);
        }
        sqlite3_reset(judgements);
        // Integer division: deductions of 200, 300 and 401 give 901 / 3 = 300. A sheet without
        // judgements gives 0.
        return n ? deduction / n : 0;
    }
};

// The LEFT JOIN gives one row for each judgement, and one row with nulls for a starter without
// any. The WettID condition must stay in the ON part: in the WHERE part it would drop the unjudged
// starters.
QByteArray resultsStatement()
{
    QStringList tactical;
    // Builds the column list wertung.T1_PKT to wertung.T9_PKT for the %s below.
    for (int t = 1; t <= 9; ++t)
        tactical << QStringLiteral("wertung.T%1_PKT").arg(t);
    return QString::asprintf(
               "SELECT starter.ID, wertung.Startnummer,  starter.WbName, vereine.Name, vereine.Verband, "
               "vereine.Nation , starter.aufgestellt, starter.Bestleistung, starter.m_w, starter.Diszi, starter.Ak,  "
               "sportler.Nation , starter.Verein, starter.Prufsumme, wertung.Gericht, wertung.state, "
               "wertung.timeStamp, wertung.AbzugSchw, wertung.AbzugAusf, %s FROM starter, vereine, sportler LEFT "
               "JOIN wertung ON starter.ID =  wertung.WbID AND wertung.WettID = %d WHERE (vereine.ID = "
               "starter.Verein OR starter.Verein = -vereine.ID ) AND sportler.ID = starter.s0 ORDER BY starter.ID;",
               qPrintable(tactical.join(QStringLiteral(", ")) + QLatin1Char(' ')), competition)
        .toUtf8();
}

// ---- the office database ----

bool run(int n, Figures& f)
{
    // Declared first and so destroyed last: the directory is removed after the connections to the
    // files in it are gone.
    QTemporaryDir dir;
    // The seed depends on n alone, so a size gets the same field whichever other sizes run with
    // it.
    std::mt19937 rng(4711u + unsigned(n));
    std::vector<Entry> entries = makeEntries(n, 1, rng);
    const int athletes = athleteCount(entries);
    std::vector<Juror> jurors;
    // Drawn before any timing and in a fixed order, so that each way stores the same judgements:
    // jury j of entry i, counted from 0, has index 3 * i + j - 1.
    for (int i = 0; i < 3 * n; ++i)
        jurors.push_back(makeJuror(rng));

    RorezarivIvezeDB db;
    const QString officePath = dir.filePath(QStringLiteral("Velto.ldb"));
    const QString rawPath = dir.filePath(QStringLiteral("raw.ldb"));
    const QString recordPath = dir.filePath(QStringLiteral("record.ldb"));
    if (!check(db.open(officePath, false), "open") || !fillAddresses(db, athletes, rng))
        return false;
    for (const QString& path : {rawPath, recordPath}) {
        RorezarivIvezeDB layout; // the same tables and indexes for the baselines
        if (!check(layout.open(path, false), "open raw") || !fillAddresses(layout, athletes, rng))
            return false;
    }

    // Entries, each as the office stores it, and each beside the same row
    // written raw in a transaction of its own (the two alternate, so that
    // both see the same machine).
    Raw record(recordPath);
    // Prepares its statements here, outside the timed stretches, and keeps them for the judgements
    // further down.
    RawWriter recordWriter(record);
    QElapsedTimer t;
    QElapsedTimer r;
    qint64 layerNs = 0;
    qint64 recordNs = 0;
    int k = 0;
    // By reference, because storeEntry of the layer puts the new ID into the entry. The start list
    // and both kinds of judgements depend on that ID.
    for (Entry& e : entries) {
        ++k;
        t.start();
        const bool stored = storeEntry(db, e, k);
        layerNs += t.nsecsElapsed();
        if (!stored)
            return false;
        r.start();
        record.exec("BEGIN;");
        recordWriter.storeEntry(e, k);
        record.exec("COMMIT;");
        recordNs += r.nsecsElapsed();
    }
    f.entries = double(layerNs) / 1e6;
    f.entriesRecord = double(recordNs) / 1e6;
    // Gives the entries their start numbers, so it must come before either raw start list and
    // before the judgements, which carry the number too.
    storeStartList(db, entries);
    rawStartList(record, entries);
    Raw raw(rawPath);
    {
        // Created before the timer restarts, so that preparing the statements does not count.
        RawWriter writer(raw);
        t.restart();
        raw.exec("BEGIN;");
        k = 0;
        for (const Entry& e : entries)
            writer.storeEntry(e, ++k);
        raw.exec("COMMIT;");
        f.entriesRaw = ms(t);
    }
    rawStartList(raw, entries);

    // judgements, the same way
    layerNs = 0;
    recordNs = 0;
    size_t jr = 0;
    for (const Entry& e : entries) {
        for (int jury = 1; jury <= 3; ++jury) {
            const Juror& j = jurors[jr++];
            t.start();
            const bool stored = storeJudgement(db, e, competition, jury, j);
            layerNs += t.nsecsElapsed();
            if (!stored)
                return false;
            r.start();
            record.exec("BEGIN;");
            recordWriter.storeJudgement(e, jury, j);
            record.exec("COMMIT;");
            recordNs += r.nsecsElapsed();
        }
    }
    f.judgements = double(layerNs) / 1e6;
    f.judgementsRecord = double(recordNs) / 1e6;
    {
        RawWriter writer(raw);
        t.restart();
        raw.exec("BEGIN;");
        // Back to the first juror, so the batch writes the same judgements in the same order as
        // the loop above.
        jr = 0;
        for (const Entry& e : entries)
            for (int jury = 1; jury <= 3; ++jury)
                writer.storeJudgement(e, jury, jurors[jr++]);
        raw.exec("COMMIT;");
        f.judgementsRaw = ms(t);
    }

    // Scoring every sheet, three times each way in turns; the fastest of
    // each counts.
    f.scoring = f.scoringRaw = 1e12;
    // Takes in a value from every sheet scored, by the layer and raw, so that the results are
    // used. A total of zero makes run() report failure, which is what a size of 0 leads to.
    long long sum = 0;
    for (int round = 0; round < 3; ++round) {
        t.restart();
        for (const Entry& e : entries) {
            ACJudgementList list;
            int state = 0;
            db.getLatestJudgements(list, e.id, competition, &state);
            // Each entry was given three judgements, so another count means that storing or
            // reading went wrong and the time would be worthless.
            if (list.size() != 3)
                return check(false, "getLatest");
            sum += e.given - list.average().totalDeduction;
        }
        // The start value of 1e12 ms lies far above any real time, so the first round replaces it.
        f.scoring = std::min(f.scoring, ms(t));
        RawScoring rawScoring(raw);
        t.restart();
        raw.exec("BEGIN;");
        for (const Entry& e : entries)
            sum += rawScoring.score(e) == 0 ? 0 : 1;
        raw.exec("COMMIT;");
        f.scoringRaw = std::min(f.scoringRaw, ms(t));
    }

    // The results list of the whole competition, three times each way; the
    // fastest of each counts.
    f.results = f.resultsRaw = 1e12;
    // Prepared once for all rounds and only reset between them; the raw time covers stepping and
    // reading, not the preparation.
    sqlite3_stmt* s = raw.prepare(resultsStatement());
    for (int round = 0; round < 3; ++round) {
        StartErgebnisList list;
        t.restart();
        if (!check(db.getErgebnisListe(list, competition, 0, QString()), "getErgebnisListe"))
            return false;
        f.results = std::min(f.results, ms(t));
        f.listSize = list.size();
        t.restart();
        readAll(s);
        sqlite3_reset(s);
        f.resultsRaw = std::min(f.resultsRaw, ms(t));
    }
    sqlite3_finalize(s);
    return sum != 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quietMessages);
    // With at least one argument the helper's own defaults never apply; without arguments the
    // larger sizes given here are used.
    const QList<int> sizes = argc > 1 ? sizesFromArguments(argc, argv) : QList<int>{1000, 5000, 20000};

    QList<Figures> all;
    printf("%7s  %-20s %9s %9s %9s %7s %9s %7s\n", "N", "operation", "ms", "us each", "record ms", "ratio",
           "batch ms", "ratio");
    for (int n : sizes) {
        Figures f;
        if (!run(n, f))
            return 1;
        all << f;
        // A zero marks a figure that does not exist: record 0 prints dashes for the baseline per
        // record, count 0 a dash for the time per item.
        const struct { const char* name; double t, record, batch; int count; } rows[] = {
            {"store entries", f.entries, f.entriesRecord, f.entriesRaw, n},
            {"store 3N judgements", f.judgements, f.judgementsRecord, f.judgementsRaw, 3 * n},
            {"score every sheet", f.scoring, 0, f.scoringRaw, n},
            {"results list", f.results, 0, f.resultsRaw, 0},
        };
        for (const auto& r : rows) {
            printf("%7d  %-20s %9.1f", n, r.name, r.t);
            // From milliseconds in total to microseconds each: 500 ms for 1000 entries are 500 us.
            if (r.count > 0)
                printf(" %9.1f", 1000.0 * r.t / r.count);
            else
                printf(" %9s", "-");
            if (r.record > 0)
                printf(" %9.1f %7.2f", r.record, r.t / r.record);
            else
                printf(" %9s %7s", "-", "-");
            printf(" %9.1f %7.2f\n", r.batch, r.batch > 0 ? r.t / r.batch : 0.0);
        }
        printf("%7d  (results list: %d entries)\n", n, f.listSize);
    }
    // Each run either adds its figures or ends the program, so all and sizes match by index. From
    // 1000 to 5000 starters the size factor is x5; a time factor near 5 means linear growth, a
    // larger one that the cost per item rises.
    if (all.size() > 1) {
        printf("\ngrowth against the first size (%d starters), time and size:\n", sizes.first());
        for (int i = 1; i < all.size(); ++i) {
            const Figures& a = all.first();
            const Figures& b = all.at(i);
            printf("  x%-5.0f entries %.1f, judgements %.1f, scoring %.1f, results %.1f\n",
                   double(sizes.at(i)) / sizes.first(), b.entries / a.entries, b.judgements / a.judgements,
                   b.scoring / a.scoring, b.results / a.results);
        }
    }
    return 0;
}
