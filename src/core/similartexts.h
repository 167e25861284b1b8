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
