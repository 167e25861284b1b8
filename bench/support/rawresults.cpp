/*
 * Reads a competition's tables through prepared statements into plain structs, then computes a
 * result per start number from them. Rows flow from each, which steps a statement, into the
 * lambdas of rawRead, which fill the vectors and hashes of RawRead. Scoring begins after the last
 * query, because it keeps pointers into the judgements and needs the entries complete.
 */
#include "rawresults.h"

#include <QByteArray>

#include <sqlite3.h>

#include <cmath>
#include <cstdio>

namespace bench {

// An SQL NULL comes back as a null pointer, which fromUtf8 turns into a null QString.
QString text(sqlite3_stmt* s, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, column)));
}

void each(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& row, int bind)
{
    sqlite3_stmt* s = nullptr;
    // After a failed prepare there is no statement to finalize; row is not called, so the caller's
    // container stays as it was.
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
        fprintf(stderr, "raw prepare failed: %s\n", sqlite3_errmsg(db));
        return;
    }
    // An unbound parameter counts as NULL, so a query with "= ?" and bind 0 matches no row.
    if (bind)
        sqlite3_bind_int(s, 1, bind);
    while (sqlite3_step(s) == SQLITE_ROW)
        row(s);
    sqlite3_finalize(s);
}

void rawRead(sqlite3* db, int competition, RawRead& r)
{
    r = RawRead();
    // One transaction lets all queries see the same state of the database and spares a lock for
    // each of them.
    sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
    each(db, "SELECT WbId, StartNr FROM starterliste;",
         [&](sqlite3_stmt* s) { r.starts.emplace_back(sqlite3_column_int(s, 0), sqlite3_column_int(s, 1)); });
    each(db,
         "SELECT ID, Verein, WbName, s0, s1, s2, s3, s4, s5, Prufsumme, m_w, Diszi, AK, Bestleistung, "
         "aufgestellt FROM starter;",
         [&](sqlite3_stmt* s) {
             RawEntry e;
             e.id = sqlite3_column_int(s, 0);
             e.club = sqlite3_column_int(s, 1);
             e.name = text(s, 2);
             // s0 to s5 are the result columns 3 to 8.
             for (int a = 0; a < 6; ++a)
                 e.athletes[a] = sqlite3_column_int(s, 3 + a);
             e.checkSum = sqlite3_column_int(s, 9);
             e.gender = char(sqlite3_column_text(s, 10)[0]);
             e.discipline = char(sqlite3_column_text(s, 11)[0]);
             e.ageClass = char(sqlite3_column_text(s, 12)[0]);
             e.best = sqlite3_column_int(s, 13);
             e.given = sqlite3_column_int(s, 14);
             r.entries.push_back(e);
         });
    each(db, "SELECT ID, Verein, Vorname, Nachname, Nation FROM sportler;", [&](sqlite3_stmt* s) {
        r.athletes.insert(sqlite3_column_int(s, 0),
                          RawAthlete{sqlite3_column_int(s, 1), text(s, 2), text(s, 3), text(s, 4)});
    });
    each(db, "SELECT ID, Name, Verband FROM vereine;",
         [&](sqlite3_stmt* s) { r.clubs.insert(sqlite3_column_int(s, 0), RawClub{text(s, 1), text(s, 2)}); });
    QByteArray judgements = "SELECT WbID, Gericht, State, timeStamp, Ansager, Schreiber, Obmann, AbzugSchw, AbzugAusf";
    // Each round appends two columns after the nine fixed ones, so the pairs lie at 9 and 10, 11
    // and 12, up to 25 and 26.
    for (int t = 1; t <= 9; ++t)
        judgements += QStringLiteral(", T%1_LFD, T%1_PKT").arg(t).toLatin1();
    judgements += " FROM wertung WHERE WettID = ? ORDER BY WbID, ID;";
    each(
        db, judgements.constData(),
        [&](sqlite3_stmt* s) {
            RawJudgement j;
            j.sheet = sqlite3_column_int(s, 0);
            j.jury = sqlite3_column_int(s, 1);
            j.state = sqlite3_column_int(s, 2);
            j.stamp = sqlite3_column_int64(s, 3);
            j.announcer = text(s, 4);
            j.scribe = text(s, 5);
            j.chief = text(s, 6);
            j.difficulty = sqlite3_column_int(s, 7);
            j.execution = sqlite3_column_int(s, 8);
            // Points are kept by number, so a number entered twice counts once, with its later
            // points: 5 with 30, then 5 with 20, adds 20. Numbers outside 1 to 30 are dropped.
            int byNumber[31] = {};
            for (int t = 0; t < 9; ++t) {
                const int number = sqlite3_column_int(s, 9 + 2 * t);
                if (number >= 1 && number <= 30)
                    byNumber[number] = sqlite3_column_int(s, 10 + 2 * t);
            }
            j.tactical = 0;
            // The sum is cut to 16 bits at each step, so it wraps at 65536.
            for (int v : byNumber)
                j.tactical = quint16(j.tactical + v);
            r.judgements.push_back(j);
        },
        competition);
    each(
        db, "SELECT wb FROM OOC WHERE competition = ?;",
        [&](sqlite3_stmt* s) { r.ooc.insert(sqlite3_column_int(s, 0)); }, competition);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);

    // Newest judgement of each jury per sheet; the score of final sheets.
    QHash<int, const RawJudgement*> latest[3];
    QHash<int, int> state;
    for (const RawJudgement& j : r.judgements) {
        if (j.jury < 1 || j.jury > 3)
            continue;
        // A new key starts with a null pointer. The pointers stay valid because r.judgements no
        // longer grows.
        const RawJudgement*& kept = latest[j.jury - 1][j.sheet];
        // On equal stamps the earlier row stays, which is the one with the lower ID.
        if (!kept || kept->stamp < j.stamp)
            kept = &j;
    }
    // Juries go in ascending order, so the state of the highest jury with a judgement decides for
    // the sheet.
    for (int jury = 0; jury < 3; ++jury) {
        for (auto it = latest[jury].constBegin(); it != latest[jury].constEnd(); ++it)
            state[it.key()] = it.value()->state;
    }
    QHash<int, int> given;
    for (const RawEntry& e : r.entries)
        given.insert(e.id, e.given);
    for (const auto& start : r.starts) {
        const int sheet = start.first;
        int result = 0;
        if (state.contains(sheet)) {
            const int s = state.value(sheet);
            if (s == 4) {
                double D = 0, E = 0, T = 0;
                int n = 0;
                // n is at least 1 here, since a state exists only where some jury has a judgement.
                for (const auto& jury : latest) {
                    if (const RawJudgement* j = jury.value(sheet)) {
                        D += j->difficulty;
                        E += j->execution;
                        T += j->tactical;
                        ++n;
                    }
                }
                // With two juries, D 300, E 500 and T 100 this is 59300 / 2 = 29650, and a given
                // 15000 yields 14650. The 0.05 lifts an exact half, which nearbyint would
                // otherwise round to the even neighbour: 29650.5 becomes 29651.
                const int base = int(std::nearbyint((T + 30000.0 * n - D - E) / n + 0.05));
                result = given.value(sheet) - 30000 + base;
            } else {
                result = s == 5 ? -99998 : -99999;
            }
        }
        // Start number 999 and sheets without an entry get no result. A start without a judgement
        // keeps 0, and a repeated start number keeps its last result.
        if (start.second != 999 && given.contains(sheet))
            r.results[start.second] = result;
    }
}

} // namespace bench
