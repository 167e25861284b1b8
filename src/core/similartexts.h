// The trigram similarity of texts as isSimilar() and findMostSimilar()
// (helpers.h) define it for trigrams compared without regard to case, at the
// cost of the texts compared: each text is walked once and its trigrams are
// looked up among a sorted set of trigrams, instead of every trigram of one
// text being searched for in the whole other text. A name of millions of
// characters costs its length, not its length times another.
//
// What a comparison counts: both texts simplified and padded with two blanks
// each side; each position of the first text whose trigram the second holds
// (the characters folded as a search without regard to case folds them, so
// a search never finds a trigram that starts in the low half of a
// character); over the trigrams of the shorter text.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

// The positions of the first padded text whose trigram the second holds.
int trigramHits(const QString& padded, const QString& otherPadded);
// Two blanks, the simplified text, two blanks: what a comparison walks.
QString paddedForTrigrams(const QString& text);

// Texts to be compared, each as the first text of isSimilar(), with others
// asked one by one: an other text is walked once for all of them (a workbook
// may hold a million texts to be matched against a competition's titles).
class SimilarTexts
{
public:
    explicit SimilarTexts(const QStringList& texts);

    // Which of the texts' trigrams an other text holds.
    struct Held
    {
        std::vector<bool> keys;
        int size = 0;  // of the padded text
        bool empty = true;
    };
    Held held(const QString& other) const;

    // isSimilar(texts[index], other, threshold, 3, Qt::CaseInsensitive,
    // percent) of the other text that gave held.
    bool isSimilar(int index, const Held& held, double threshold, double* percent = nullptr) const;
    // findMostSimilar(texts, other, percent).
    int mostSimilar(const QString& other, double* percent) const;

private:
    struct Text
    {
        bool empty = false;
        int size = 0;           // of the padded text
        QVector<int> trigrams;  // into keys, one for each position
    };
    std::vector<quint64> keys;  // of the texts' trigrams, ordered
    std::vector<Text> texts;
};

// findMostSimilar(list, texts[i], &percents[i]) for each of the texts, in one
// walk of the list: each entry's trigrams are looked up among those of the
// texts, and only the texts sharing one of them are compared with it. The
// list costs its characters once, however many texts are matched against it
// (the rows of a workbook's table against the entries of a competition).
// percents holds one value for each text: in, the percentage to beat; out,
// the one reached (0 when none was found). The index found for each text.
QVector<int> findMostSimilarEach(const QStringList& list, const QStringList& texts, QVector<double>& percents);

// A text folded as a comparison without regard to case folds it: each
// character as QChar::toCaseFolded() folds it, a low surrogate after a high
// one as the character the two make. Two texts are equal without regard to
// case exactly when their folded forms are equal, and the folded forms,
// compared as they are, order texts as QString::compare() without regard to
// case does: a text is folded once and then compared at the cost of a plain
// comparison, however long a prefix texts share. Copies share the folded
// characters, as copies of a QString do.
using FoldedText = QVector<uint>;
FoldedText foldedForComparison(const QString& text);
// Below, at or above 0 as a is before, equal to or after b.
int compareFolded(const FoldedText& a, const FoldedText& b);

// Texts (the name keys or names of a list of records) taken apart once
// into their trigrams, to find for many other texts, one by one, those of
// them that are similar to it by their trigrams, that hold it or that it
// holds, the way the duplicate checks of names compare texts without regard
// to case. An other text is counted against the texts (Count): how many
// positions of each of them hold one of its trigrams, which decides the
// trigram similarity at once and is the count filter of containment.
//
// The texts are kept in bands of length (1, 2 to 3, 4 to 7, ...). In each
// band the other's trigrams are walked from the rarest on, and a text that
// shares none of those walked yet is left out as soon as the trigrams left
// cannot reach what any of the questions asks of a text of the band, each
// trigram counted as often as one text of the band holds it at most (the
// prefix filter); the texts taken in are then counted whole. A text that
// shares nothing with the other costs nothing, and none is taken apart
// again.
//
// A text is taken apart as it is, padded with two blanks each side: for
// the trigram similarity of isSimilar() the texts (and the other text) are
// to be simplified already; containment is told of the texts as they are.
// Each trigram is kept once, with the texts that hold it and how often.
//
// A piece of one or two characters is taken from one position, folded as a
// search without regard to case folds it (the second after the first);
// trigrams are folded as forEachTrigram() folds them. The pieces of one
// and two characters of the texts are taken apart only when a text that
// short is first looked for. One index is not for use from several
// threads at once.
class TextIndex
{
public:
    // The texts are taken apart at the third count (or by takeApart()):
    // until then each count walks every text, as a few counts cost less
    // than taking them apart.
    explicit TextIndex(const QStringList& texts);
    ~TextIndex();
    void takeApart() const;
    bool isTakenApart() const { return trigrams != nullptr; }
    TextIndex(const TextIndex&) = delete;
    TextIndex& operator=(const TextIndex&) = delete;

    int size() const { return int(sizes.size()); }

    // An other text counted against the listed texts.
    class Count
    {
    public:
        // threshold: of the trigram similarity told by similar(), 0 or
        // above (infinite: none is similar). None is named for an empty
        // other.
        Count(const TextIndex& index, const QString& other, double threshold);

        // The listed texts that similar(), mayHold() or mayBeHeld() name,
        // ascending.
        std::vector<int> candidates() const;
        // isSimilar(text, other, threshold, 3, Qt::CaseInsensitive) of the
        // listed text, exactly.
        bool similar(int text) const { return flagsOf(text) & Similar; }
        // False when the listed text does not contain the other as
        // QString::contains() finds it without regard to case (an empty
        // text is in no text).
        bool mayHold(int text) const { return flagsOf(text) & Holds; }
        // False when the other does not contain the listed text so (an
        // empty text is in no text).
        bool mayBeHeld(int text) const { return flagsOf(text) & Held; }

    private:
        enum Flag { Similar = 1, Holds = 2, Held = 4 };
        int flagsOf(int text) const;

        // The texts named by any flag, ascending, with their flags.
        std::vector<std::pair<int, int>> named;
    };

    // Distinct keys, ordered, each by its rank.
    struct Ranks;
    // The keys of a band of texts: for each rank the texts that hold it.
    struct Band;

private:
    // The texts holding every piece of other (of 1 or 2 characters) of its
    // length, ascending.
    std::vector<int> holdingShort(const QString& other) const;
    // The texts of 1 or 2 characters whose piece other holds, ascending.
    std::vector<int> heldShort(const QString& other) const;

    const QStringList texts;
    std::vector<int> sizes;
    // The trigrams of each text that a text holding it holds where a search
    // finds them: how many, and how many distinct (0 where how many tells
    // enough).
    std::vector<int> inside;
    std::vector<int> insideKeys;
    // The trigrams of the padded texts, those of a text's edge apart, in
    // bands of length; the counts made before they were taken apart.
    mutable std::unique_ptr<Ranks> trigrams;
    mutable std::vector<Band> bands;
    mutable int walkingCounts = 0;
    // The pieces of 1 and 2 characters of the texts, taken apart when a
    // text that short is first looked for; the texts of 1 and 2 characters
    // by the one piece they are.
    mutable std::unique_ptr<Ranks> pieceRanks[2];
    mutable std::vector<Band> pieces[2];
    mutable std::unique_ptr<Ranks> wholeRanks;
    mutable std::vector<Band> whole;
    // Texts of 3 characters or more that any text as long may hold.
    std::vector<int> heldByAny;
    // What one count sums of a text, kept zero between counts: the hits of
    // every trigram of the other; those of the trigrams it has inside
    // (with how many distinct), and of those it has found inside.
    struct Sums
    {
        int all = 0;
        int inside = 0;
        int insideKeys = 0;
        int found = 0;
        int foundKeys = 0;
    };
    mutable std::vector<Sums> counted;
};
