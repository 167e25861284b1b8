// A Chief's copy of a score sheet that would change judgements the office
// decided, kept in the competition file until the office's question about
// it is answered.
//
// The office's own table "chiefkopie" holds one row per start number (the
// suite's other programs do not read it): the area of the Chief that sent
// the copy, its place among the questions (the order of arrival), the
// juries the question is about, the copy itself (the entry, then the
// judgements, as the Chief sent them) and a column of answers. An answer is
// kept with the office's decisions (OfficeDecisions); an older version
// kept the answers "Nein" in that column, and rows without a question for
// them, which the office takes over when it opens the file for writing.
#pragma once

#include "model/starter_t.h"
#include "model/wertung.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct HeldCopy
{
    // A copy holds at most one judgement of each jury.
    static constexpr int maxJudgements = 3;

    int startNr = 0;
    int area = 0;
    Starter_t starter{};
    QList<Wertung_t> judgements;
    // The juries the question is about; empty in an older version's row
    // kept for its answer.
    QList<int> asked;
    // An older version's: the juries whose hand correction an answer "Nein"
    // kept.
    QList<int> kept;

    // The copy's judgement of the jury; null when it holds none.
    const Wertung_t* judgementOf(int jury) const { return judgementOf(judgements, jury); }
    // The same of any list of judgements.
    static const Wertung_t* judgementOf(const QList<Wertung_t>& judgements, int jury);

    // The bytes the table keeps of the copy: the entry, then the judgements.
    QByteArray bytes() const;
    // The copy from those bytes; false (copy unchanged) when they are not of
    // that shape or hold more than maxJudgements judgements.
    bool setBytes(const QByteArray& bytes);

    // A list of juries as the table keeps it ("1, 2") and back; numbers that
    // are no jury are left out.
    static QString juriesText(const QList<int>& juries);
    static QList<int> juriesOf(const QString& text);
};
