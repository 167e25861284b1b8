#include "model/judgementinforce.h"

#include "core/jorvdb.h"

#include <cstring>

namespace {

const char* const decisionTable = "handwertung";

// Whether the file has the table of the office's decisions; false when
// that cannot be read.
bool findDecisionTable(JorvDB* db, bool& exists)
{
    int tables = 0;
    const QByteArray sql =
        QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = '%1';")
            .arg(QLatin1String(decisionTable))
            .toUtf8();
    const bool read = db->queryRows(sql.constData(), [&tables](const JorvDBRow& row) { tables = row.integer(0); });
    exists = read && tables > 0;
    return read;
}

}   // namespace

bool JudgementPick::offer(int jury, qint64 stamp, int state)
{
    if (!JudgementsInForce::isJury(jury))
        return false;
    const size_t i = size_t(jury - 1);
    // Of equal stamps the one read first stays.
    if (held[i] && stamp <= stamps[i])
        return false;
    held[i] = true;
    stamps[i] = stamp;
    states[i] = state;
    return true;
}

bool JudgementPick::holds(int jury) const
{
    return JudgementsInForce::isJury(jury) && held[size_t(jury - 1)];
}

int JudgementPick::sheetState() const
{
    for (int i = juries - 1; i >= 0; --i) {
        if (held[size_t(i)])
            return states[size_t(i)];
    }
    return 7;
}

bool JudgementPick::juriesCount(int sheetState)
{
    return sheetState == JudgementFinal || sheetState == JudgementAttest || sheetState == JudgementAbsent;
}

JudgementForm JudgementsInForce::formOf(const ACJudgementData& judgement)
{
    return judgement.isPercentForm() ? JudgementForm::Percent : JudgementForm::Symbols;
}

ACJudgementMark JudgementsInForce::countsOf(const ACJudgementData& judgement, int index)
{
    if (formOf(judgement) == JudgementForm::Percent)
        return ACJudgementMark();
    return judgement.marks.value(index);
}

bool JudgementsInForce::read(JorvDB* db, int WbID, int WettID)
{
    *this = JudgementsInForce();
    if (!db)
        return false;
    Wertung_t filter;
    std::memset(&filter, 0, sizeof(filter));
    filter.WbID = WbID;
    filter.WettID = WettID;
    ACJudgementList all;
    if (!ACJudgementData::getJudgement(db, all, &filter))
        return false;
    take(all);
    return true;
}

bool JudgementsInForce::readWithDecisions(JorvDB* db, int WbID, int WettID)
{
    if (!read(db, WbID, WettID))
        return false;
    // A file made before the office kept its decisions has no such table.
    bool table = false;
    if (!findDecisionTable(db, table)) {
        *this = JudgementsInForce();
        return false;
    }
    if (table) {
        const QByteArray sql =
            QStringLiteral("SELECT ID, Gericht FROM %1 WHERE WbID = %2;").arg(QLatin1String(decisionTable)).arg(WbID).toUtf8();
        QList<QPair<int, int>> rows;
        if (!db->queryRows(sql.constData(), [&rows](const JorvDBRow& row) {
                rows.append(qMakePair(row.integer(0), row.integer(1)));
            })) {
            *this = JudgementsInForce();
            return false;
        }
        for (const auto& row : qAsConst(rows)) {
            // Named for the jury it was stored for only.
            if (isJury(row.second) && holds(row.second) && inForce[size_t(row.second - 1)].ID == row.first)
                decided[size_t(row.second - 1)] = true;
        }
    }
    for (int jury : juries()) {
        if (formOf(judgement(jury)) == JudgementForm::Percent)
            decided[size_t(jury - 1)] = true;
    }
    return true;
}

bool JudgementsInForce::createDecisionTable(JorvDB* db)
{
    return db
           && db->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 ( ID INTEGER PRIMARY KEY, WbID INTEGER, Gericht "
                                      "INTEGER );")
                           .arg(QLatin1String(decisionTable)));
}

bool JudgementsInForce::markDecided(JorvDB* db, const QList<ACJudgementData>& stored)
{
    if (!db)
        return false;
    for (const ACJudgementData& j : stored) {
        if (j.ID < 1 || !isJury(j.Gericht))
            continue;
        if (!db->exec(QStringLiteral("INSERT OR REPLACE INTO %1 (ID, WbID, Gericht) VALUES (%2, %3, %4);")
                          .arg(QLatin1String(decisionTable))
                          .arg(j.ID)
                          .arg(j.WbID)
                          .arg(j.Gericht)))
            return false;
    }
    return true;
}

QString JudgementsInForce::forgetStatement(JorvDB* db, const QString& where)
{
    bool table = false;
    if (!db || !findDecisionTable(db, table) || !table)
        return QString();
    return QStringLiteral("DELETE FROM %1 WHERE ID IN (SELECT ID FROM wertung%2);")
        .arg(QLatin1String(decisionTable), where);
}

void JudgementsInForce::take(const QList<ACJudgementData>& read)
{
    *this = JudgementsInForce();
    for (const ACJudgementData& j : read) {
        if (pick.offer(j.Gericht, j.timeStampSeconds(), j.State))
            inForce[size_t(j.Gericht - 1)] = j;
    }
}

bool JudgementsInForce::isEmpty() const
{
    return juries().isEmpty();
}

bool JudgementsInForce::holds(int jury) const
{
    return pick.holds(jury);
}

const ACJudgementData& JudgementsInForce::judgement(int jury) const
{
    static const ACJudgementData none;
    return holds(jury) ? inForce[size_t(jury - 1)] : none;
}

JudgementForm JudgementsInForce::form(int jury) const
{
    return formOf(judgement(jury));
}

bool JudgementsInForce::decidedAtOffice(int jury) const
{
    return holds(jury) && decided[size_t(jury - 1)];
}

int JudgementsInForce::state(int jury) const
{
    return holds(jury) ? judgement(jury).State : 0;
}

QList<int> JudgementsInForce::juries() const
{
    QList<int> held;
    for (int jury = 1; jury <= JudgementPick::juries; ++jury) {
        if (holds(jury))
            held << jury;
    }
    return held;
}

ACJudgementList JudgementsInForce::list() const
{
    ACJudgementList out;
    for (int jury : juries())
        out.append(judgement(jury));
    return out;
}

ACJudgementList JudgementsInForce::counted() const
{
    ACJudgementList out;
    for (int jury : juries()) {
        if (pick.counts(jury))
            out.append(judgement(jury));
    }
    return out;
}
