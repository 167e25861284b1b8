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

const int competition = 1;
const int clubCount = 300;

struct Entry
{
    int club;
    int discipline;
    int gender;
    int ageClass;
    int athletes[6];
    int given;
    int id = 0;
    int startNr = 0;
};

struct Juror
{
    int difficulty;
    int execution;
    int marks[30];
};

struct Figures
{
    double entries = 0, entriesRaw = 0, entriesRecord = 0;
    double judgements = 0, judgementsRaw = 0, judgementsRecord = 0;
    double scoring = 0, scoringRaw = 0;
    double results = 0, resultsRaw = 0;
    int listSize = 0;
};

double ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type != QtDebugMsg)
        fprintf(stderr, "%s\n", qPrintable(text));
}

int athleteCount(int discipline)
{
    return discipline == 1 ? 1 : discipline == 2 ? 2 : discipline <= 5 ? 4 : 6;
}

// Singles half of the field, pairs 30 %, teams of four 15 %, of six 5 %,
// grouped by discipline as a start list is.
std::vector<Entry> makeEntries(int n, int firstAthlete, std::mt19937& rng)
{
    std::vector<Entry> entries;
    int athlete = firstAthlete;
    for (int i = 0; i < n; ++i) {
        const int r = int(rng() % 100);
        Entry e{};
        e.discipline = r < 50 ? 1 : r < 80 ? 2 : r < 95 ? (r % 2 ? 4 : 5) : (r % 2 ? 6 : 7);
        e.gender = 1 + int(rng() % 2);
        e.ageClass = 1 + int(rng() % 7);
        e.club = 1 + int(rng() % clubCount);
        for (int a = 0; a < athleteCount(e.discipline); ++a)
            e.athletes[a] = athlete++;
        e.given = 8000 + int(rng() % 15000);
        entries.push_back(e);
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return makeCombinedID(a.discipline, a.gender, a.ageClass) < makeCombinedID(b.discipline, b.gender, b.ageClass);
    });
    return entries;
}

Juror makeJuror(std::mt19937& rng)
{
    Juror j{};
    j.difficulty = int(rng() % 500);
    j.execution = int(rng() % 400);
    for (int& m : j.marks)
        m = int(rng() % 3);
    return j;
}

QString code(int discipline, int place)
{
    return QStringLiteral("%1%2a").arg(discipline).arg(place + 1, 3, 10, QLatin1Char('0'));
}

bool check(bool ok, const char* what)
{
    if (!ok)
        fprintf(stderr, "failed: %s\n", what);
    return ok;
}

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

// Writes entries and judgements with statements prepared once; the caller
// chooses the transactions.
struct RawWriter
{
    Raw& raw;
    sqlite3_stmt* entry;
    sqlite3_stmt* judgement;
    sqlite3_stmt* times;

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
        sqlite3_stmt* s = entry;
        int c = 1;
        sqlite3_bind_null(s, c++);
        sqlite3_bind_int(s, c++, e.club);
        const QByteArray name = QStringLiteral("Starter %1").arg(k).toUtf8();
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
        return int(sqlite3_last_insert_rowid(raw.db));
    }

    // A judgement with its times.
    void storeJudgement(const Entry& e, int jury, const Juror& j)
    {
        sqlite3_stmt* w = judgement;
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
        sqlite3_bind_int64(times, 1, sqlite3_last_insert_rowid(raw.db));
        sqlite3_bind_int(times, 2, 300);
        for (int u = 3; u <= 8; ++u)
            sqlite3_bind_int(times, u, 0);
        sqlite3_step(times);
        sqlite3_reset(times);
    }
};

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

bool fillAddresses(RorezarivIvezeDB& db, int athletes, std::mt19937& rng)
{
    db.exec("BEGIN;");
    for (int c = 1; c <= clubCount; ++c) {
        Club club;
        club.setName(QStringLiteral("RV Verein %1").arg(c));
        club.Verband = QStringLiteral("Verband %1").arg(c % 17);
        club.Nation = QStringLiteral("GER");
        if (db.insertVerein(club) != c)
            return check(false, "club");
    }
    for (int a = 1; a <= athletes; ++a) {
        Athlete athlete;
        athlete.Verein = 1 + int(rng() % clubCount);
        athlete.setVorname(QStringLiteral("Vorname%1").arg(a));
        athlete.setNachname(QStringLiteral("Nachname%1").arg(a));
        if (db.insertSportler(athlete) != a)
            return check(false, "athlete");
    }
    return db.exec("COMMIT;");
}

bool run(int n, Figures& f)
{
    QTemporaryDir dir;
    std::mt19937 rng(4711u + unsigned(n));
    std::vector<Entry> entries = makeEntries(n, 1, rng);
    int athletes = 0;
    for (const Entry& e : entries)
        athletes += athleteCount(e.discipline);
    std::vector<Juror> jurors;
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
    RawWriter recordWriter(record);
    QElapsedTimer t;
    QElapsedTimer r;
    qint64 layerNs = 0;
    qint64 recordNs = 0;
    int k = 0;
    for (Entry& e : entries) {
        ACCompetitorData c;
        c.Verein = e.club;
        c.setName(QStringLiteral("Starter %1").arg(++k));
        c.setDisci(e.discipline, true);
        c.setGender(e.gender);
        c.setAgeClass(e.ageClass);
        for (int a = 0; a < athleteCount(e.discipline); ++a)
            c.setAthlete(a, e.athletes[a]);
        for (int u = 0; u < 30; ++u)
            c.setFigure(u, code(e.discipline, u));
        c.setGiven(e.given);
        t.start();
        e.id = db.insertStarter(c);
        layerNs += t.nsecsElapsed();
        if (e.id < 1)
            return check(false, "insertStarter");
        r.start();
        record.exec("BEGIN;");
        recordWriter.storeEntry(e, k);
        record.exec("COMMIT;");
        recordNs += r.nsecsElapsed();
    }
    f.entries = double(layerNs) / 1e6;
    f.entriesRecord = double(recordNs) / 1e6;
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].startNr = 101 + int(i);
        db.setStartNr(StarterIdPair{entries[i].id, entries[i].startNr});
    }
    rawStartList(record, entries);
    Raw raw(rawPath);
    {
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
            ACJudgementData judgement;
            judgement.WbID = e.id;
            judgement.WettID = competition;
            judgement.Startnummer = e.startNr;
            judgement.Gericht = jury;
            judgement.State = JudgementFinal;
            judgement.Ansager = QStringLiteral("Ansager");
            judgement.Schreiber = QStringLiteral("Schreiber");
            judgement.Obmann = QStringLiteral("Obmann");
            judgement.AbzugSchw = j.difficulty;
            judgement.AbzugAusf = j.execution;
            for (int m = 0; m < 30; ++m)
                judgement.marks[m + 1].X = quint8(j.marks[m]);
            judgement.times.total = 300;
            t.start();
            const int id = db.insertJudgement(judgement);
            layerNs += t.nsecsElapsed();
            if (id < 1)
                return check(false, "insertJudgement");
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
        jr = 0;
        for (const Entry& e : entries)
            for (int jury = 1; jury <= 3; ++jury)
                writer.storeJudgement(e, jury, jurors[jr++]);
        raw.exec("COMMIT;");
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
    t.restart();
    rawScoring(raw, entries);
    f.scoringRaw = ms(t);

    // results list of the whole competition
    StartErgebnisList list;
    t.restart();
    if (!check(db.getErgebnisListe(list, competition, 0, QString()), "getErgebnisListe"))
        return false;
    f.results = ms(t);
    f.listSize = list.size();
    {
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
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << atoi(argv[i]);
    if (sizes.isEmpty())
        sizes = {1000, 5000, 20000};

    QList<Figures> all;
    printf("%7s  %-20s %9s %9s %9s %7s %9s %7s\n", "N", "operation", "ms", "us each", "record ms", "ratio",
           "batch ms", "ratio");
    for (int n : sizes) {
        Figures f;
        if (!run(n, f))
            return 1;
        all << f;
        const struct { const char* name; double t, record, batch; int count; } rows[] = {
            {"store entries", f.entries, f.entriesRecord, f.entriesRaw, n},
            {"store 3N judgements", f.judgements, f.judgementsRecord, f.judgementsRaw, 3 * n},
            {"score every sheet", f.scoring, 0, f.scoringRaw, n},
            {"results list", f.results, 0, f.resultsRaw, 0},
        };
        for (const auto& r : rows) {
            printf("%7d  %-20s %9.1f", n, r.name, r.t);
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
