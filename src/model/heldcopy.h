// A Chief's copy of a score sheet that would replace judgements corrected by
// hand at the office, kept in the competition file until the office's
// question about it is answered, and with the answer once it was "Nein".
//
// The office's own table "chiefkopie" holds one row per start number (the
// suite's other programs do not read it): the area of the Chief that sent
// the copy, its place among the questions (the order of arrival), the
// juries the question is about, the copy itself (the entry, then the
// judgements, as the Chief sent them) and the juries whose hand correction
// an answer "Nein" kept against the judgement this copy holds for them. A
// row whose question was answered with "Nein" stays for its answer: the
// same copy sent again is not asked about again.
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
    // The juries the question is about; empty once it was answered.
    QList<int> asked;
    // The juries whose hand correction an answer "Nein" kept.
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
