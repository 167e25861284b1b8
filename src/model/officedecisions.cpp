#include "model/officedecisions.h"

#include "core/jorvdb.h"
#include "model/heldcopy.h"
#include "model/wertunglistedb.h"

#include <cstring>

namespace {

const char* const decisionTable = "handwertung";

// The columns the file's table of decisions has.
struct DecisionColumns
{
    bool table = false;
    bool stamp = false;   // "Stempel": the named row's time stamp
    bool chief = false;   // "Chief": what the decision stands against
    bool whole() const { return table && stamp && chief; }
};

// False when the table's columns cannot be read.
bool readDecisionColumns(JorvDB* db, DecisionColumns& columns)
{
    columns = DecisionColumns();
    const QByteArray sql =
        QStringLiteral("SELECT name FROM pragma_table_info('%1');").arg(QLatin1String(decisionTable)).toUtf8();
    return db->queryRows(sql.constData(), [&columns](const JorvDBRow& row) {
        const QString name = row.text(0);
        columns.table = true;
        if (name == QLatin1String("Stempel"))
            columns.stamp = true;
        else if (name == QLatin1String("Chief"))
            columns.chief = true;
    });
}

// A name of the table (alias h) that carries no stamp: the previous
// version names its rows by ID, sheet and jury only and leaves the columns
// it does not know at their default (NULL; an empty text or 0 hold no stamp
// either).
QString unstamped(const char* h)
{
    return QStringLiteral("(%1.Stempel IS NULL OR %1.Stempel IN (0, ''))").arg(QLatin1String(h));
}

// The row of wertung (alias w) that a name (alias h) names by ID, sheet and
// jury.
QString namedRow(const char* w, const char* h)
{
    return QStringLiteral("%1.ID = %2.ID AND %1.WbID = %2.WbID AND %1.Gericht = %2.Gericht")
        .arg(QLatin1String(w), QLatin1String(h));
}

bool sameMark(const WertungMark_t& a, const WertungMark_t& b)
{
    return a.X == b.X && a.W == b.W && a.S == b.S && a.O == b.O && a.P == b.P;
}

// The value of column "Chief" for the side: NULL when unknown, an empty
// blob for none, else the judgement's bytes.
QString chiefLiteral(const OfficeDecisions::ChiefSide& side)
{
    switch (side.kind) {
    case OfficeDecisions::ChiefSide::Unknown: return QStringLiteral("NULL");
    case OfficeDecisions::ChiefSide::None: return QStringLiteral("X''");
    case OfficeDecisions::ChiefSide::Judgement: break;
    }
    const QByteArray bytes(reinterpret_cast<const char*>(&side.judgement), int(sizeof(Wertung_t)));
    return QStringLiteral("X'%1'").arg(QString::fromLatin1(bytes.toHex()));
}

}   // namespace

OfficeDecisions::ChiefSide OfficeDecisions::ChiefSide::of(const Wertung_t* judgement)
{
    ChiefSide side;
    side.kind = judgement ? Judgement : None;
    if (judgement)
        side.judgement = *judgement;
    return side;
}

bool OfficeDecisions::ChiefSide::holds(const Wertung_t* other) const
{
    switch (kind) {
    case Unknown: return false;
    case None: return other == nullptr;
    case Judgement: break;
    }
    return other != nullptr && sameJudgement(*other, judgement);
}

bool OfficeDecisions::ChiefSide::operator==(const ChiefSide& other) const
{
    return kind == other.kind
           && (kind != Judgement || std::memcmp(&judgement, &other.judgement, sizeof(Wertung_t)) == 0);
}

bool OfficeDecisions::sameJudgement(const Wertung_t& received, const Wertung_t& stored)
{
    const Wertung_t a = ACJudgementData(received).toWertung();
    const Wertung_t b = ACJudgementData(stored).toWertung();
    if (a.State != b.State || a.AbzugSchw != b.AbzugSchw || a.AbzugAusf != b.AbzugAusf)
        return false;
    if (!sameMark(a.A, b.A) || !sameMark(a.E, b.E))
        return false;
    for (int i = 0; i < 30; ++i) {
        if (!sameMark(a.Uebung[i], b.Uebung[i]))
            return false;
    }
    for (int i = 0; i < 9; ++i) {
        if (a.T[i].PKT != b.T[i].PKT || a.T[i].LFD != b.T[i].LFD || a.T[i].CNT != b.T[i].CNT)
            return false;
    }
    return true;
}

bool OfficeDecisions::sameOfJury(const Wertung_t* a, const Wertung_t* b)
{
    if (!a || !b)
        return !a && !b;
    return sameJudgement(*a, *b);
}

bool OfficeDecisions::createTable(JorvDB* db)
{
    if (!db)
        return false;
    DecisionColumns columns;
    if (!readDecisionColumns(db, columns))
        return false;
    const QString table = QLatin1String(decisionTable);
    if (!columns.whole()
        && !db->inSavepoint("decision_table", [&] {
               if (!columns.table)
                   return db->exec(QStringLiteral("CREATE TABLE %1 ( ID INTEGER PRIMARY KEY, WbID INTEGER, Gericht "
                                                  "INTEGER, Stempel INTEGER, Chief BLOB );")
                                       .arg(table));
               // A table of an older file: its names get their stamps below.
               const QString add = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2;");
               return (columns.stamp || db->exec(add.arg(table, QLatin1String("Stempel INTEGER"))))
                      && (columns.chief || db->exec(add.arg(table, QLatin1String("Chief BLOB"))));
           }))
        return false;
    // Names without a stamp: those of an older file, or ones the previous
    // version wrote since. Looked for first, so that a file without any is
    // not written.
    int waiting = 0;
    const QByteArray look =
        QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 h WHERE %2);").arg(table, unstamped("h")).toUtf8();
    if (!db->queryRows(look.constData(), [&waiting](const JorvDBRow& row) { waiting = row.integer(0); }))
        return false;
    if (!waiting)
        return true;
    // Each takes the stamp of the row it names, as far as that row is still
    // the one of its sheet and jury; the names of rows gone are dropped.
    return db->inSavepoint("stamp_decisions", [&] {
        return db->exec(QStringLiteral("DELETE FROM %1 WHERE %2 AND NOT EXISTS (SELECT 1 FROM wertung w WHERE %3);")
                            .arg(table, unstamped(decisionTable), namedRow("w", decisionTable)))
               && db->exec(QStringLiteral("UPDATE %1 SET Stempel = (SELECT w.timeStamp FROM wertung w WHERE %3) "
                                          "WHERE %2;")
                               .arg(table, unstamped(decisionTable), namedRow("w", decisionTable)));
    });
}

QString OfficeDecisions::forgetSheetStatement(JorvDB* db, int WbID)
{
    DecisionColumns columns;
    if (!db || !readDecisionColumns(db, columns) || !columns.table)
        return QString();
    if (WbID > 0)
        return QStringLiteral("DELETE FROM %1 WHERE WbID = %2;").arg(QLatin1String(decisionTable)).arg(WbID);
    return QStringLiteral("DELETE FROM %1;").arg(QLatin1String(decisionTable));
}

QString OfficeDecisions::forgetRowStatement(JorvDB* db, int ID)
{
    DecisionColumns columns;
    if (!db || !readDecisionColumns(db, columns) || !columns.table)
        return QString();
    return QStringLiteral("DELETE FROM %1 WHERE ID = %2;").arg(QLatin1String(decisionTable)).arg(ID);
}

bool OfficeDecisions::mark(JorvDB* db, int ID, const ChiefSide& chief)
{
    if (!db || ID < 1)
        return false;
    DecisionColumns columns;
    if (!readDecisionColumns(db, columns))
        return false;
    // A file whose table could not be brought up to date when it was
    // opened (another program held it) gets the columns now.
    if (!columns.whole() && !createTable(db))
        return false;
    // The name is taken from the row as stored.
    return db->exec(QStringLiteral("INSERT OR REPLACE INTO %1 (ID, WbID, Gericht, Stempel, Chief) SELECT ID, WbID, "
                                   "Gericht, timeStamp, %2 FROM wertung WHERE ID = %3;")
                        .arg(QLatin1String(decisionTable), chiefLiteral(chief))
                        .arg(ID));
}

bool OfficeDecisions::read(JorvDB* db, int WbID, int WettID)
{
    *this = OfficeDecisions();
    if (!db || !judgements.read(db, WbID, WettID))
        return false;
    const auto failed = [this] {
        *this = OfficeDecisions();
        return false;
    };
    DecisionColumns columns;
    if (!readDecisionColumns(db, columns))
        return failed();
    // A file made before the office kept its decisions has no such table;
    // one made before the names held stamps and judgements (and which the
    // program may only read) names its rows by ID, sheet and jury.
    if (columns.table) {
        // A judgement's bytes as the Chief sent it, or none; anything else
        // is not known.
        const int size = int(sizeof(Wertung_t));
        QString sql = QStringLiteral("SELECT h.ID, h.Gericht");
        if (columns.chief)
            sql += QStringLiteral(", h.Chief IS NULL, length(h.Chief), CASE WHEN length(h.Chief) = %1 THEN "
                                  "hex(h.Chief) END")
                       .arg(size);
        sql += QStringLiteral(" FROM %1 h JOIN wertung w ON %2").arg(QLatin1String(decisionTable), namedRow("w", "h"));
        // A name without a stamp (the previous version's) names its row by
        // ID, sheet and jury.
        if (columns.stamp)
            sql += QStringLiteral(" AND (%1 OR w.timeStamp IS h.Stempel)").arg(unstamped("h"));
        sql += QStringLiteral(" WHERE h.WbID = %1;").arg(WbID);
        const QByteArray text = sql.toUtf8();
        if (!db->queryRows(text.constData(), [&](const JorvDBRow& row) {
                const int jury = row.integer(1);
                if (!JudgementsInForce::isJury(jury) || judgements.judgement(jury).ID != row.integer(0))
                    return;
                const size_t i = size_t(jury - 1);
                decision[i] = true;
                if (!columns.chief || row.integer(2) != 0)
                    return;
                const QByteArray bytes = QByteArray::fromHex(row.text(4).toLatin1());
                if (row.integer(3) == 0) {
                    against[i].kind = ChiefSide::None;
                } else if (bytes.size() == size) {
                    against[i].kind = ChiefSide::Judgement;
                    std::memcpy(&against[i].judgement, bytes.constData(), sizeof(Wertung_t));
                }
            }))
            return failed();
    }
    // Only the hand scoring writes the percentage form.
    for (int jury : judgements.juries()) {
        if (judgements.form(jury) == JudgementForm::Percent)
            decision[size_t(jury - 1)] = true;
    }
    return true;
}

bool OfficeDecisions::decided(int jury) const
{
    return judgements.holds(jury) && decision[size_t(jury - 1)];
}

QList<int> OfficeDecisions::decidedJuries() const
{
    QList<int> juries;
    for (int jury : judgements.juries()) {
        if (decided(jury))
            juries << jury;
    }
    return juries;
}

const OfficeDecisions::ChiefSide& OfficeDecisions::standsAgainst(int jury) const
{
    static const ChiefSide unknown;
    return decided(jury) ? against[size_t(jury - 1)] : unknown;
}

OfficeDecisions::Verdict OfficeDecisions::verdictOn(const QList<Wertung_t>& copy, const QList<int>& accepted) const
{
    Verdict verdict;
    for (int jury : decidedJuries()) {
        const Wertung_t* chiefs = HeldCopy::judgementOf(copy, jury);
        // A copy without a judgement of the jury has nothing to replace it
        // with: neither asked about nor given to the Chief by an answer.
        if (!chiefs) {
            verdict.staying.append(jury);
            verdict.untouched.append(jury);
            continue;
        }
        if (accepted.contains(jury))
            continue;
        verdict.staying.append(jury);
        // A copy agreeing with the office, or holding what the decision
        // stands against, changes nothing.
        const bool agrees = sameJudgement(*chiefs, judgements.judgement(jury).toWertung());
        if (!agrees && !standsAgainst(jury).holds(chiefs))
            verdict.named.append(jury);
    }
    return verdict;
}

bool OfficeDecisions::decide(JorvDB* db, const QList<ACJudgementData>& stored, const HeldCopy* held) const
{
    const auto isAbsence = [](int state) { return state == JudgementAttest || state == JudgementAbsent; };
    // A copy of the Chief is known: held for a question, or in force for a
    // jury the office did not decide.
    bool chiefKnown = held != nullptr;
    for (int jury : judgements.juries()) {
        if (!decided(jury) && !isAbsence(judgements.state(jury)))
            chiefKnown = true;
    }
    for (const ACJudgementData& j : stored) {
        const int jury = j.Gericht;
        if (j.ID < 1 || !JudgementsInForce::isJury(jury))
            continue;
        ChiefSide side;
        if (decided(jury)) {
            side = standsAgainst(jury);
        } else if (judgements.holds(jury) && !isAbsence(judgements.state(jury))) {
            const Wertung_t chiefs = judgements.judgement(jury).toWertung();
            side = ChiefSide::of(&chiefs);
        } else if (held) {
            side = ChiefSide::of(held->judgementOf(jury));
        } else if (chiefKnown) {
            side.kind = ChiefSide::None;
        }
        if (!mark(db, j.ID, side))
            return false;
    }
    return true;
}

bool OfficeDecisions::keep(WertungListeDB* db, const QList<Wertung_t>& copy, const Verdict& verdict,
                           bool rewritten) const
{
    QList<int> unchanged = verdict.staying;
    for (int jury : verdict.named + verdict.untouched)
        unchanged.removeAll(jury);
    if (!rewritten)
        return standAgainst(db, copy, unchanged);
    // The sheet's judgements go only all together: the judgement in force
    // of each jury the office decided goes back in as it was, as the
    // office's decision still.
    for (int jury : verdict.staying) {
        ACJudgementData again = judgements.judgement(jury);
        again.ID = 0;
        const ChiefSide side =
            unchanged.contains(jury) ? ChiefSide::of(HeldCopy::judgementOf(copy, jury)) : standsAgainst(jury);
        if (!db || db->insertJudgement(again) < 1 || !mark(db, again.ID, side))
            return false;
    }
    return true;
}

bool OfficeDecisions::standAgainst(JorvDB* db, const QList<Wertung_t>& copy, const QList<int>& juries) const
{
    for (int jury : juries) {
        if (!decided(jury))
            continue;
        const ChiefSide side = ChiefSide::of(HeldCopy::judgementOf(copy, jury));
        if (side != standsAgainst(jury) && !mark(db, judgements.judgement(jury).ID, side))
            return false;
    }
    return true;
}
