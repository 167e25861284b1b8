// Storage at competition size: a temporary office database with N starters
// (singles, pairs and teams of 300 clubs) and three juries' final judgements
// each. Every operation is timed beside a raw SQLite baseline that writes or
// reads the same rows with prepared statements in one transaction.
//
// Usage: bench_storage [N ...]   (default: 100 1000 5000)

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

const int competition = 1;

struct Figures
{
    double entries = 0, entriesRaw = 0;
    double judgements = 0, judgementsRaw = 0;
    double scoring = 0, scoringRaw = 0;
    double results = 0, resultsRaw = 0;
    int listSize = 0;
};

// ---- raw SQLite baseline ----

struct Raw
{
    sqlite3* db = nullptr;
    explicit Raw(const QString& path) { sqlite3_open(path.toUtf8().constData(), &db); sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr); }
    ~Raw() { sqlite3_close(db); }
    sqlite3_stmt* prepare(const QByteArray& sql)
    {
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
    for (int i = 0; i < n; ++i)
        text += i ? ",?" : "?";
    return text;
}

// Reads every column of every row as text, as the database layer does.
int readAll(sqlite3_stmt* s)
{
    int rows = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        const int n = sqlite3_data_count(s);
        for (int c = 0; c < n; ++c)
            sqlite3_column_text(s, c);
        ++rows;
    }
    return rows;
}

void rawEntries(Raw& raw, std::vector<Entry>& entries)
{
    raw.exec("BEGIN;");
    sqlite3_stmt* s = raw.prepare("INSERT INTO starter VALUES (" + placeholders(48) + ");");
    int k = 0;
    for (Entry& e : entries) {
        int c = 1;
        sqlite3_bind_null(s, c++);
        sqlite3_bind_int(s, c++, e.club);
        const QByteArray name = QStringLiteral("Starter %1").arg(++k).toUtf8();
        sqlite3_bind_text(s, c++, name.constData(), -1, SQLITE_TRANSIENT);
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
            sqlite3_bind_text(s, c++, text.constData(), -1, SQLITE_TRANSIENT);
        }
        sqlite3_bind_int(s, c++, 0);
        sqlite3_step(s);
        sqlite3_reset(s);
        e.id = int(sqlite3_last_insert_rowid(raw.db));
    }
    sqlite3_finalize(s);
    raw.exec("COMMIT;");
}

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

void rawJudgements(Raw& raw, const std::vector<Entry>& entries, const std::vector<Juror>& jurors)
{
    raw.exec("BEGIN;");
    sqlite3_stmt* w = raw.prepare("INSERT INTO wertung VALUES (" + placeholders(197) + ");");
    sqlite3_stmt* z = raw.prepare("INSERT INTO zeiten VALUES (" + placeholders(8) + ");");
    size_t k = 0;
    for (const Entry& e : entries) {
        for (int jury = 1; jury <= 3; ++jury) {
            const Juror& j = jurors[k++];
            int c = 1;
            sqlite3_bind_null(w, c++);
            for (int v : {e.id, competition, e.startNr, 1700000000, 4, jury})
                sqlite3_bind_int(w, c++, v);
            for (const char* t : {"Ansager", "Schreiber", "Obmann"})
                sqlite3_bind_text(w, c++, t, -1, SQLITE_STATIC);
            sqlite3_bind_int(w, c++, j.difficulty);
            sqlite3_bind_int(w, c++, j.execution);
            for (int m = 0; m < 30; ++m)
                for (int f = 0; f < 5; ++f)
                    sqlite3_bind_int(w, c++, f == 0 ? j.marks[m] : 0);
            while (c <= 197)
                sqlite3_bind_int(w, c++, 0);
            sqlite3_step(w);
            sqlite3_reset(w);
            sqlite3_bind_int64(z, 1, sqlite3_last_insert_rowid(raw.db));
            sqlite3_bind_int(z, 2, 300);
            for (int u = 3; u <= 8; ++u)
                sqlite3_bind_int(z, u, 0);
            sqlite3_step(z);
            sqlite3_reset(z);
        }
    }
    sqlite3_finalize(w);
    sqlite3_finalize(z);
    raw.exec("COMMIT;");
}

void rawScoring(Raw& raw, const std::vector<Entry>& entries)
{
    raw.exec("BEGIN;");
    sqlite3_stmt* w = raw.prepare("SELECT * FROM wertung WHERE WbID = ? AND WettID = ?;");
    sqlite3_stmt* z = raw.prepare("SELECT * FROM zeiten WHERE ID = ?;");
    long long total = 0;
    for (const Entry& e : entries) {
        sqlite3_bind_int(w, 1, e.id);
        sqlite3_bind_int(w, 2, competition);
        int deduction = 0, n = 0;
        while (sqlite3_step(w) == SQLITE_ROW) {
            const int cols = sqlite3_data_count(w);
            for (int c = 0; c < cols; ++c)
                sqlite3_column_text(w, c);
            deduction += sqlite3_column_int(w, 10) + sqlite3_column_int(w, 11);
            ++n;
            sqlite3_bind_int64(z, 1, sqlite3_column_int64(w, 0));
            readAll(z);
            sqlite3_reset(z);
        }
        sqlite3_reset(w);
        total += n ? deduction / n : 0;
    }
    sqlite3_finalize(w);
    sqlite3_finalize(z);
    raw.exec("COMMIT;");
    if (total < 0)
        fprintf(stderr, "?\n");
}

QByteArray resultsStatement()
{
    QStringList tactical;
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
    QTemporaryDir dir;
    std::mt19937 rng(4711u + unsigned(n));
    std::vector<Entry> entries = makeEntries(n, 1, rng);
    const int athletes = athleteCount(entries);
    std::vector<Juror> jurors;
    for (int i = 0; i < 3 * n; ++i)
        jurors.push_back(makeJuror(rng));

    RorezarivIvezeDB db;
    const QString officePath = dir.filePath(QStringLiteral("Velto.ldb"));
    const QString rawPath = dir.filePath(QStringLiteral("raw.ldb"));
    if (!check(db.open(officePath, false), "open") || !fillAddresses(db, athletes, rng))
        return false;
    {
        RorezarivIvezeDB layout; // the same tables and indexes for the baseline
        if (!check(layout.open(rawPath, false), "open raw") || !fillAddresses(layout, athletes, rng))
            return false;
    }

    QElapsedTimer t;
    // entries
    t.start();
    if (!storeEntries(db, entries))
        return false;
    f.entries = ms(t);
    storeStartList(db, entries);
    {
        Raw raw(rawPath);
        std::vector<Entry> copy = entries;
        t.restart();
        rawEntries(raw, copy);
        f.entriesRaw = ms(t);
        for (size_t i = 0; i < copy.size(); ++i)
            copy[i].startNr = entries[i].startNr;
        rawStartList(raw, copy);
    }

    // judgements
    t.restart();
    size_t jr = 0;
    for (const Entry& e : entries) {
        for (int jury = 1; jury <= 3; ++jury) {
            if (!storeJudgement(db, e, competition, jury, jurors[jr++]))
                return false;
        }
    }
    f.judgements = ms(t);
    {
        Raw raw(rawPath);
        t.restart();
        rawJudgements(raw, entries, jurors);
        f.judgementsRaw = ms(t);
    }

    // scoring every sheet
    t.restart();
    long long sum = 0;
    for (const Entry& e : entries) {
        ACJudgementList list;
        int state = 0;
        db.getLatestJudgements(list, e.id, competition, &state);
        if (list.size() != 3)
            return check(false, "getLatest");
        sum += e.given - list.average().totalDeduction;
    }
    f.scoring = ms(t);
    {
        Raw raw(rawPath);
        t.restart();
        rawScoring(raw, entries);
        f.scoringRaw = ms(t);
    }

    // results list of the whole competition
    StartErgebnisList list;
    t.restart();
    if (!check(db.getErgebnisListe(list, competition, 0, QString()), "getErgebnisListe"))
        return false;
    f.results = ms(t);
    f.listSize = list.size();
    {
        Raw raw(rawPath);
        sqlite3_stmt* s = raw.prepare(resultsStatement());
        t.restart();
        readAll(s);
        f.resultsRaw = ms(t);
        sqlite3_finalize(s);
    }
    return sum != 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quietMessages);
    const QList<int> sizes = sizesFromArguments(argc, argv);

    QList<Figures> all;
    printf("%7s  %-22s %10s %10s %7s\n", "N", "operation", "ms", "raw ms", "ratio");
    for (int n : sizes) {
        Figures f;
        if (!run(n, f))
            return 1;
        all << f;
        const struct { const char* name; double t, raw; } rows[] = {
            {"store entries", f.entries, f.entriesRaw},
            {"store 3N judgements", f.judgements, f.judgementsRaw},
            {"score every sheet", f.scoring, f.scoringRaw},
            {"results list", f.results, f.resultsRaw},
        };
        for (const auto& r : rows)
            printf("%7d  %-22s %10.1f %10.1f %7.1f\n", n, r.name, r.t, r.raw, r.raw > 0 ? r.t / r.raw : 0.0);
        printf("%7d  (results list: %d entries)\n", n, f.listSize);
    }
    if (all.size() > 1) {
        printf("\ngrowth against the first size (%d starters):\n", sizes.first());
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
