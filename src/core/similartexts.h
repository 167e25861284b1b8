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

// Texts (the name keys of a list of records) taken apart once into their
// trigrams and shorter pieces, to find for many other texts, one by one,
// those of them that may match it the way the duplicate checks of names
// compare texts without regard to case: similar by their trigrams, holding
// it, or held by it. The texts that share no trigram or piece with an other
// text are never looked at: an other text costs the texts that share its
// pieces, not all of them.
//
// A piece is one to three characters from one position, folded as a search
// without regard to case folds them: the first on its own, each further one
// after the one before it (a low surrogate after a high one as the
// character they make). A text that contains another holds each of its
// pieces of as many characters as it has, up to three (of three, those that
// do not begin with a low surrogate).
//
// The answers are in ascending order of the texts. One index is not for
// use from several threads at once.
class TextIndex
{
public:
    explicit TextIndex(const QStringList& texts);
    TextIndex(const TextIndex&) = delete;
    TextIndex& operator=(const TextIndex&) = delete;

    int size() const { return int(sizes.size()); }
    // The texts for which isSimilar(text, other, threshold, 3,
    // Qt::CaseInsensitive) holds, exactly.
    std::vector<int> similar(const QString& other, double threshold) const;
    // The texts that hold every piece of other of min(3, its length)
    // characters: among them every text that contains other (as
    // QString::contains() finds it without regard to case). None for an
    // empty other.
    std::vector<int> holding(const QString& other) const;
    // The texts of at least one character whose pieces of min(3, their
    // length) characters other holds, each of them: among them every such
    // text that other contains. None for an empty other.
    std::vector<int> heldBy(const QString& other) const;
    // The empty texts.
    const std::vector<int>& empty() const { return emptyTexts; }

private:
    // Ordered distinct keys, each with the texts that hold it (ascending,
    // with how often for the trigrams of the padded texts).
    struct Postings
    {
        std::vector<quint64> keys;
        std::vector<int> start;  // into texts, one more than keys
        std::vector<int> texts;
        std::vector<int> counts;  // only for the padded trigrams

        void build(std::vector<std::pair<quint64, int>>& pairs, bool counted);
        // The range of the texts of key; empty when no text holds it.
        std::pair<const int*, const int*> of(quint64 key, int* index = nullptr) const;
    };

    // The pieces of 1 or 2 characters of the texts, taken apart when a text
    // that short is first looked for.
    const Postings& shortPieces(int length) const;

    const QStringList texts;
    std::vector<int> sizes;        // of the texts
    std::vector<int> paddedSizes;  // of the texts as a trigram comparison pads them; 0 for empty ones
    std::vector<int> emptyTexts;
    Postings padded;               // trigrams of the padded texts
    mutable Postings pieces[3];    // pieces of 1, 2 and 3 characters of the texts
    Postings whole[2];             // texts of 1 and 2 characters by the one piece they are
    std::vector<int> trigramCounts;  // distinct pieces of 3 characters of each text
    std::vector<int> noTrigrams;     // texts of 3 characters or more without such pieces
    // Sums of one answer, kept zero between answers.
    mutable std::vector<int> counted;
};
