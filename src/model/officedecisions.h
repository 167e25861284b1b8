// What the office decided of a sheet's judgements: the one home of that
// rule. The hand scoring, the receipt of the Chiefs' sheets and the
// questions about them all ask it, and every write of a decision goes
// through it.
//
// Which juries the office decided: a jury's judgement in force
// (JudgementsInForce) is the office's decision when the office's table
// "handwertung" names its row, or when it is in the percentage form (only
// the hand scoring writes that form, also into files made before the
// table). A name gives the row's ID together with its sheet, its jury and
// its time stamp as stored, all checked when it is read: SQLite gives the
// ID of a row another program deleted to a later row, and that row is no
// decision of the office. Every row the office inserts drops a name its ID
// left behind (ACJudgementData::insertIntoDB), and the names of a sheet go
// with its rows.
//
// What a decision stands against: the Chief's judgement of its jury (or
// that the Chief had none) when the office decided it, what a later copy
// agreed with or did not change, or what an answer "Nein" kept the
// decision against. Not known where the office knew no copy of the Chief
// (a sheet scored by hand only), for a percentage row without a name, and
// for a name of a file made before names held it.
//
// The verdict on a Chief's copy: every decided jury stays the office's
// decision, apart from those an answer "Ja" accepted the copy for. A copy
// speaks only of the juries it holds a judgement of: a decided jury it holds
// none of stays the office's decision, whatever the answer, standing against
// what it stood against, and is never asked about (a sheet's judgement of a
// jury stays in force until a newer one of that jury comes). A copy that
// holds the office's own judgement of a decided jury agrees with it, and one
// that holds what the decision stands against does not change it: neither
// is asked about, and the decision stands against what the copy holds from
// then on. Any other copy would change the decided jury: it is asked about,
// naming the jury, and the decision stands against what it stood against
// until the answer. The juries the office did not decide are the Chief's.
//
// The suite's other programs neither read nor write the table; the previous
// version of the office writes its names by row ID, sheet and jury only,
// also into a file this version brought up to date (the columns it does not
// know left at their default: no stamp, what the decision stands against
// not known). A name without a stamp counts for the row of its ID while
// that row's sheet and jury match. A file made before the names held stamps
// and judgements gets the columns when it is opened for writing; there and
// before every write of the office's decisions each name without a stamp
// is stamped from its row, names of rows gone are dropped, and the answers
// the older version kept with its held copies are taken over (see
// RorezarivIvezeDB::takeOverOlderDecisions()). A file the program may only
// read is read as it is.
#pragma once

#include "model/judgementinforce.h"
#include "model/wertung.h"

#include <QList>
#include <QString>

#include <array>

struct HeldCopy;
class JorvDB;
class WertungListeDB;

class OfficeDecisions
{
public:
    // What a decision stands against.
    struct ChiefSide
    {
        enum Kind { Unknown, None, Judgement };
        Kind kind = Unknown;
        Wertung_t judgement{};   // Judgement

        // The Chief's judgement of the jury; None for null.
        static ChiefSide of(const Wertung_t* judgement);
        // A copy holding this judgement of the jury (null: none) holds what
        // the decision stands against; never for Unknown.
        bool holds(const Wertung_t* judgement) const;
        bool operator==(const ChiefSide& other) const;
        bool operator!=(const ChiefSide& other) const { return !(*this == other); }
    };

    // What a Chief's copy means for the juries the office decided.
    struct Verdict
    {
        // Asked about: the decided juries the copy would change, ascending.
        QList<int> named;
        // Every decided jury that stays the office's (the named ones at
        // least until the answer), ascending.
        QList<int> staying;
        // Of those, the juries the copy holds no judgement of: it leaves
        // them as they are, what they stand against too.
        QList<int> untouched;
    };

    // Two judgements are the same when they agree in state, deductions,
    // marks and tactical entries; IDs, competition, start number, time
    // stamp, names and times are not compared. Each is compared in the form
    // it is stored in (tactical entries in mark order).
    static bool sameJudgement(const Wertung_t& a, const Wertung_t& b);
    // Two copies hold the same judgement of a jury, or neither holds one.
    static bool sameOfJury(const Wertung_t* a, const Wertung_t* b);

    // The table made, or brought up to date: a column it lacks added, and
    // each name without a stamp stamped from its row, or dropped when its
    // row is gone. Writes nothing to a table that is up to date.
    static bool createTable(JorvDB* db);
    // The statements that forget the decisions of a sheet's rows (WbID 0:
    // of all rows), or of one row; empty when the file has no such table.
    // Run with the rows' deletion.
    static QString forgetSheetStatement(JorvDB* db, int WbID);
    static QString forgetRowStatement(JorvDB* db, int ID);
    // Names the stored row of the ID as the office's decision, standing
    // against chief (not known without); in the caller's transaction.
    static bool mark(JorvDB* db, int ID, const ChiefSide& chief);
    static bool mark(JorvDB* db, int ID) { return mark(db, ID, ChiefSide()); }

    // Reads the sheet's judgements in force in the competition (-1: in
    // any) and which of them the office decided; false when they cannot be
    // read (nothing read then).
    bool read(JorvDB* db, int WbID, int WettID);

    const JudgementsInForce& inForce() const { return judgements; }
    // The jury's judgement in force is the office's decision.
    bool decided(int jury) const;
    QList<int> decidedJuries() const;
    // What the decision of the jury stands against (Unknown without one).
    const ChiefSide& standsAgainst(int jury) const;

    // The verdict on a Chief's copy; accepted: juries an answer "Ja"
    // accepted the copy for (a jury the copy holds no judgement of stays
    // the office's all the same).
    Verdict verdictOn(const QList<Wertung_t>& copy, const QList<int>& accepted = QList<int>()) const;

    // The writes, each in the caller's transaction, of what was read:
    // - the hand scoring's judgements, just stored as new rows, named the
    //   office's decisions, each standing against the Chief's judgement of
    //   its jury as far as the office knows it (held: the copy held for a
    //   question, null without);
    bool decide(JorvDB* db, const QList<ACJudgementData>& stored, const HeldCopy* held) const;
    // - the copy, stored or held under the verdict: each staying decision
    //   it does not change stands against what it holds for the jury; with
    //   rewritten (the sheet's rows were deleted) every staying decision is
    //   first written again as a new row of the office;
    bool keep(WertungListeDB* db, const QList<Wertung_t>& copy, const Verdict& verdict, bool rewritten) const;
    // - an answer "Nein" about the copy: the decisions of the juries stand
    //   against what it holds for them.
    bool standAgainst(JorvDB* db, const QList<Wertung_t>& copy, const QList<int>& juries) const;

private:
    JudgementsInForce judgements;
    std::array<bool, JudgementPick::juries> decision{};
    std::array<ChiefSide, JudgementPick::juries> against{};
};
