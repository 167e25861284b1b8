// The results list of a competition, built from the entries, clubs, athletes,
// judgements and out-of-competition marks in one query.
#include "wertunglistedb.h"

#include "core/helpers.h"
#include "judgementinforce.h"
#include "sheetclubtext.h"
#include "starter_t.h"
#include "startergebnislist.h"

#include <QDebug>

#include <cstring>

namespace {

// Reads the judgement columns of one row into the jury that gave it when the
// row is that jury's judgement in force.
void takeJudgement(JudgementPick& pick, ErgebnisJury (&juries)[3], const QStringList& row)
{
    // Columns 14 to 27 belong to the judgement, in the order the query of getErgebnisListe()
    // selects them; a column added before them shifts every index here.
    const int jury = intFromText(row.value(14));
    const int state = intFromText(row.value(15));
    const qint64 timeStamp = int64FromText(row.value(16));
    // The pick must be asked before anything is written: a row it turns down leaves the values
    // already taken for that jury as they are.
    if (!pick.offer(jury, timeStamp, state))
        return;
    ErgebnisJury& j = juries[jury - 1];
    j.timeStamp = timeStamp;
    j.State = state;
    j.AbzugSchw = intFromText(row.value(17));
    j.AbzugAusf = intFromText(row.value(18));
    for (int t = 0; t < 9; ++t)
        j.tactical[t] = intFromText(row.value(19 + t));
}

// Only the juries that count for the sheet (JudgementPick::counts()).
void keepCounted(const JudgementPick& pick, ErgebnisJury (&juries)[3])
{
    // Runs once all rows of an entry are read, since a later row can still change which juries
    // count. A jury that does not count is reset to an empty judgement.
    for (int jury = 1; jury <= JudgementPick::juries; ++jury) {
        if (!pick.counts(jury))
            juries[jury - 1] = ErgebnisJury();
    }
}

} // namespace

bool WertungListeDB::getErgebnisListe(StartErgebnisList& list, int competition, int discipline, int ageClass,
                                      int gender, const QString& federation)
{
    return getErgebnisListe(list, competition, makeCombinedID(discipline, gender, ageClass), federation);
}

bool WertungListeDB::getErgebnisListe(StartErgebnisList& list, int competition, int combinedID,
                                      const QString& federation)
{
    // Read once up front, so that marking an entry as out of competition needs no query per row.
    QList<int> ooc;
    getOOC(competition, ooc);
    list.clear();
    // The list owns the entries created with new below.
    list.autoDelete = true;

    QStringList tactical;
    for (int t = 1; t <= 9; ++t)
        tactical << QStringLiteral("wertung.T%1_PKT").arg(t);
    // One row comes back per judgement of an entry. The competition is tested in the ON part, not
    // in WHERE, so an entry without a judgement there still gives one row, its judgement columns
    // NULL. A negative Verein matches the club of the positive ID: -12 finds club 12.
    QString sql = QString::asprintf(
        "SELECT starter.ID, wertung.Startnummer,  starter.WbName, vereine.Name, vereine.Verband, vereine.Nation , "
        "starter.aufgestellt, starter.Bestleistung, starter.m_w, starter.Diszi, starter.Ak,  sportler.Nation , "
        "starter.Verein, starter.Prufsumme, wertung.Gericht, wertung.state, wertung.timeStamp, wertung.AbzugSchw, "
        "wertung.AbzugAusf, %s FROM starter, vereine, sportler LEFT JOIN wertung ON starter.ID =  wertung.WbID AND "
        "wertung.WettID = %d WHERE (vereine.ID = starter.Verein OR starter.Verein = -vereine.ID ) AND sportler.ID = "
        "starter.s0 ",
        qPrintable(tactical.join(QStringLiteral(", ")) + QLatin1Char(' ')), competition);
    // An ID that cannot be split adds no condition, and the entries of all disciplines are read.
    int d = 0, s = 0, a = 0;
    if (splitCombinedID(d, s, a, combinedID)) {
        sql += QString::asprintf("AND starter.Diszi = %c ", disziToChar(d));
        sql += QString::asprintf("AND starter.AK = '%c' ", akToChar(a));
        sql += QString::asprintf("AND starter.m_w = '%c' ", sexToChar(s));
    }
    if (!federation.isEmpty())
        sql += QStringLiteral("AND vereine.Verband = %1 ").arg(sqlSafeLiteral(federation));
    // Keeps the rows of one entry together, which the grouping in the loop depends on.
    sql += QStringLiteral("ORDER BY starter.ID;");
    qDebug("%s", qPrintable(sql));

    QueryResult result;
    if (!query(sql, result)) {
        qDebug("getErgebnisListe failed: %s", qPrintable(lastError));
        return false;
    }

    ErgebnisJury juries[3];
    JudgementPick pick;
    StartErgebnisList_t entry;
    memset(&entry, 0, sizeof(entry));
    // Differs from the ID asked for, so the first entry of a list limited to that ID still gets
    // its head.
    int lastDiscipline = combinedID + 1;
    bool first = true;
    // Called when the next entry begins and once after the loop, because an entry is complete only
    // after its last row. Start number 999 is left out of the list.
    const auto appendFinished = [&]() {
        keepCounted(pick, juries);
        if (entry.StartNr > 0 && entry.StartNr != 999)
            list.append(new StartErgebnisList_t(finishErgebnis(entry, juries)));
    };

    for (const QStringList& row : qAsConst(result.rows)) {
        const int wbId = intFromText(row.value(0));
        int startNr = intFromText(row.value(1));
        // Without a judgement the joined start number is NULL and reads as 0, so it is looked up
        // by the entry's ID; an entry that has none there either is skipped.
        if (startNr == 0)
            startNr = getStartNr(wbId);
        if (startNr == 0)
            continue;
        // Three judgements of one entry arrive as three rows with the same start number and become
        // one list entry. The previous entry must be appended before the juries and the pick are
        // reset.
        if (first || startNr != entry.StartNr) {
            if (!first)
                appendFinished();
            for (ErgebnisJury& j : juries)
                j = ErgebnisJury();
            pick.clear();
            entry.StartNr = startNr;
            entry.WbID = wbId;
            entry.isOOC = ooc.contains(wbId) ? 1 : 0;
            first = false;
        }
        toCString(entry.WbName, row.value(2), sizeof(entry.WbName));
        toCString(entry.club, row.value(3), sizeof(entry.club));
        toCString(entry.Verband, row.value(4), sizeof(entry.Verband));
        toCString(entry.Nation, row.value(5), sizeof(entry.Nation));
        entry.aufgestellt = intFromText(row.value(6));
        entry.Bestleistung = intFromText(row.value(7));
        const int sex = sexFromText(row.value(8));
        const int diszi = row.value(9).toInt();
        const int ak = row.value(10).toInt();
        entry.combinedID = makeCombinedID(diszi, sex, ak);
        // A head carries only the combined ID, all else zero. It is appended before its first
        // entry, which follows when finished.
        if (entry.combinedID != lastDiscipline) {
            auto* head = new StartErgebnisList_t;
            memset(head, 0, sizeof(*head));
            head->combinedID = entry.combinedID;
            list.append(head);
            lastDiscipline = entry.combinedID;
        }
        // For these disciplines the first athlete's nation replaces the club's.
        if (diszi >= 1 && diszi <= 3)
            toCString(entry.Nation, row.value(11), sizeof(entry.Nation));
        // Zero or a negative club ID marks a team of several clubs: singles and pairs get "SG "
        // before the club name, larger teams show their own name instead.
        if (intFromText(row.value(12)) <= 0) {
            if (diszi <= 2) {
                // The copy is needed because snprintf must not read from the buffer it writes to.
                QByteArray club(entry.club);
                snprintf(entry.club, sizeof(entry.club), "SG %s", club.constData());
            } else {
                memcpy(entry.club, entry.WbName, sizeof(entry.club));
            }
            entry.club[31] = '\0';
        }
        entry.Prufsumme = intFromText(row.value(13));
        takeJudgement(pick, juries, row);
    }
    // No further row follows to finish the last entry.
    if (!first)
        appendFinished();

    // No entries is a valid result, not a failure.
    if (list.isEmpty())
        return true;
    rankErgebnisList(list);
    for (int i = 0; i < list.size(); ++i) {
        StartErgebnisList_t* e = list.at(i);
        int disc = 0, sx = 0, age = 0;
        splitCombinedID(disc, sx, age, e->combinedID);
        // Pairs whose club text begins with "SG" get the text the score sheet uses; if the entry
        // cannot be read, the text built above stays. Heads have an empty club and are passed
        // over.
        if (disc == 2 && strncmp(e->club, "SG", 2) == 0) {
            Starter_t starter;
            if (getStarterById(starter, e->WbID)) {
                QString text, message;
                sheetClubText(this, starter, text, message);
                toCString(e->club, text, sizeof(e->club));
            }
        }
        qDebug("OOC: %d %s", e->StartNr, e->isOOC ? "true" : "false");
    }
    return true;
}
