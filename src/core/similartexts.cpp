#include "similartexts.h"

#include <algorithm>

namespace {

// A character as a comparison without regard to case folds it.
inline quint64 folded(uint character)
{
    if (character < 0x80)
        return character - 'A' < 26u ? character + 32 : character;
    return QChar::toCaseFolded(character);
}

// Calls each(key, searchable) for the trigram at every position of the
// padded text, in order: the three characters folded as a trigram on its own
// folds them (a low surrogate after a high one inside it as the character
// they make), packed into one number. A search never finds a trigram where it
// would start with the low half of a character: there it is not searchable.
template <class Each>
void forEachTrigram(const QString& text, Each each)
{
    const int size = text.size();
    if (size < 3)
        return;
    const QChar* c = text.constData();
    const auto lowHalf = [c](int i) { return i > 0 && c[i].isLowSurrogate() && c[i - 1].isHighSurrogate(); };
    // The character at i inside a trigram that starts before it.
    const auto inside = [&](int i) {
        return lowHalf(i) ? folded(QChar::surrogateToUcs4(c[i - 1], c[i])) : folded(c[i].unicode());
    };
    quint64 previous = folded(c[0].unicode());
    quint64 second = inside(1);
    for (int at = 0; at + 3 <= size; ++at) {
        const bool cut = lowHalf(at);
        const quint64 first = cut ? folded(c[at].unicode()) : previous;
        const quint64 third = inside(at + 2);
        each(first << 42 | second << 21 | third, !cut);
        previous = second;
        second = third;
    }
}

int indexOf(const std::vector<quint64>& keys, quint64 key)
{
    const auto found = std::lower_bound(keys.begin(), keys.end(), key);
    return found != keys.end() && *found == key ? int(found - keys.begin()) : -1;
}

void sortDistinct(std::vector<quint64>& keys)
{
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

// The distinct trigrams of the padded text, ordered; only those a search
// finds when searchable.
std::vector<quint64> trigramKeys(const QString& text, bool searchable)
{
    std::vector<quint64> keys;
    forEachTrigram(text, [&](quint64 key, bool found) {
        if (found || !searchable)
            keys.push_back(key);
    });
    sortDistinct(keys);
    return keys;
}

// Which of the keys a search finds in the padded text.
std::vector<bool> heldKeys(const std::vector<quint64>& keys, const QString& text)
{
    std::vector<bool> held(keys.size(), false);
    forEachTrigram(text, [&](quint64 key, bool searchable) {
        const int index = searchable ? indexOf(keys, key) : -1;
        if (index >= 0)
            held[size_t(index)] = true;
    });
    return held;
}

double percentOf(int hits, int size, int otherSize)
{
    const int divisor = std::min(size, otherSize) - 2;
    return divisor > 0 ? double(hits) * 100.0 / double(divisor) : 0;
}

// The character at i folded after the one before it.
inline quint64 foldedAfter(const QChar* c, int i)
{
    return i > 0 && c[i].isLowSurrogate() && c[i - 1].isHighSurrogate()
               ? folded(QChar::surrogateToUcs4(c[i - 1], c[i]))
               : folded(c[i].unicode());
}

// Calls each(key) for the piece of length characters (1 to 3) at every
// position of the text, packed into one number: its first character folded
// on its own, each further one after the one before it. The pieces of three
// characters are the keys forEachTrigram() makes.
//
// A search without regard to case folds a text it finds as these pieces
// fold it, with one exception: inside a longer text it folds a low
// surrogate after the high one before it, where a piece folds its first
// character on its own. Pieces of three characters that begin with a low
// surrogate are therefore left out (withLowFirst false): a text that
// contains another holds each of its other pieces.
template <class Each>
void forEachPiece(const QString& text, int length, Each each, bool withLowFirst = true)
{
    const QChar* c = text.constData();
    for (int at = 0; at + length <= text.size(); ++at) {
        if (!withLowFirst && c[at].isLowSurrogate())
            continue;
        quint64 key = folded(c[at].unicode());
        for (int k = 1; k < length; ++k)
            key = key << 21 | foldedAfter(c, at + k);
        each(key);
    }
}

// The distinct pieces that a text holding the whole text holds: for three
// characters, without those that begin with a low surrogate.
std::vector<quint64> distinctPieces(const QString& text, int length)
{
    std::vector<quint64> keys;
    forEachPiece(text, length, [&keys](quint64 key) { keys.push_back(key); }, length < 3);
    sortDistinct(keys);
    return keys;
}

} // namespace

FoldedText foldedForComparison(const QString& text)
{
    FoldedText out(text.size());
    const QChar* c = text.constData();
    uint* folded = out.data();
    for (int i = 0; i < text.size(); ++i)
        folded[i] = uint(foldedAfter(c, i));
    return out;
}

int compareFolded(const FoldedText& a, const FoldedText& b)
{
    const int common = std::min(a.size(), b.size());
    if (a.constData() != b.constData()) {
        const auto differ = std::mismatch(a.constBegin(), a.constBegin() + common, b.constBegin());
        if (differ.first != a.constBegin() + common)
            return *differ.first < *differ.second ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

QString paddedForTrigrams(const QString& text)
{
    const QString pad(2, QLatin1Char(' '));
    return pad + text.simplified() + pad;
}

// The trigrams of the shorter text are ordered, and the longer one is
// walked, looking each of its trigrams up among them.
int trigramHits(const QString& text, const QString& other)
{
    int hits = 0;
    if (text.size() <= other.size()) {
        const std::vector<quint64> keys = trigramKeys(text, false);
        const std::vector<bool> held = heldKeys(keys, other);
        forEachTrigram(text, [&](quint64 key, bool) { hits += held[size_t(indexOf(keys, key))] ? 1 : 0; });
    } else {
        const std::vector<quint64> keys = trigramKeys(other, true);
        forEachTrigram(text, [&](quint64 key, bool) { hits += indexOf(keys, key) >= 0 ? 1 : 0; });
    }
    return hits;
}

SimilarTexts::SimilarTexts(const QStringList& list)
{
    std::vector<QString> padded;
    for (const QString& text : list) {
        padded.push_back(text.isEmpty() ? QString() : paddedForTrigrams(text));
        forEachTrigram(padded.back(), [this](quint64 key, bool) { keys.push_back(key); });
    }
    sortDistinct(keys);
    for (int i = 0; i < list.size(); ++i) {
        Text text;
        text.empty = list.at(i).isEmpty();
        text.size = padded[size_t(i)].size();
        forEachTrigram(padded[size_t(i)], [&](quint64 key, bool) { text.trigrams << indexOf(keys, key); });
        texts.push_back(text);
    }
}

SimilarTexts::Held SimilarTexts::held(const QString& other) const
{
    Held held;
    held.empty = other.isEmpty();
    if (!held.empty) {
        const QString padded = paddedForTrigrams(other);
        held.size = padded.size();
        held.keys = heldKeys(keys, padded);
    }
    return held;
}

bool SimilarTexts::isSimilar(int index, const Held& held, double threshold, double* percent) const
{
    const Text& text = texts[size_t(index)];
    double reached = 0;
    bool similar = false;
    if (text.empty) {
        reached = held.empty ? 100 : 0;
        similar = held.empty;
    } else if (!held.empty) {
        int hits = 0;
        for (const int key : text.trigrams)
            hits += held.keys[size_t(key)] ? 1 : 0;
        reached = percentOf(hits, text.size, held.size);
        similar = reached > threshold;
    }
    if (percent)
        *percent = reached;
    return similar;
}

int SimilarTexts::mostSimilar(const QString& other, double* percent) const
{
    const Held found = held(other);
    double best = percent ? *percent : 0;
    int index = -1;
    for (size_t i = 0; i < texts.size(); ++i) {
        double reached = 0;
        if (isSimilar(int(i), found, best, &reached)) {
            index = int(i);
            best = reached;
        }
    }
    if (percent)
        *percent = index >= 0 ? best : 0;
    return index;
}

// The texts' trigrams (where a search finds them) are ordered, each with the
// texts that hold it. Each entry of the list is walked once: the texts
// holding its trigrams gather its hits, and only they are compared with it.
// Every other text reaches 0 % with it, which beats only a percentage below
// 0 (once, then 0 is the best). An empty entry is 100 % like an empty text
// and like nothing else: an empty text finds the last empty entry.
QVector<int> findMostSimilarEach(const QStringList& list, const QStringList& texts, QVector<double>& percents)
{
    const int count = texts.size();
    percents.resize(count);
    QVector<int> found(count, -1);
    std::vector<double> best(percents.begin(), percents.end());
    std::vector<int> sizes(size_t(count), 0);
    std::vector<std::pair<quint64, int>> held;  // trigram, text
    std::vector<int> belowZero;
    for (int t = 0; t < count; ++t) {
        if (texts.at(t).isEmpty())
            continue;
        const QString padded = paddedForTrigrams(texts.at(t));
        sizes[size_t(t)] = padded.size();
        forEachTrigram(padded, [&](quint64 key, bool searchable) {
            if (searchable)
                held.emplace_back(key, t);
        });
        if (best[size_t(t)] < 0)
            belowZero.push_back(t);
    }
    std::sort(held.begin(), held.end());
    held.erase(std::unique(held.begin(), held.end()), held.end());
    std::vector<quint64> keys;
    std::vector<int> firstHolder;  // of each key, into held
    for (size_t i = 0; i < held.size(); ++i) {
        if (keys.empty() || keys.back() != held[i].first) {
            keys.push_back(held[i].first);
            firstHolder.push_back(int(i));
        }
    }
    firstHolder.push_back(int(held.size()));

    std::vector<int> keyCounts(keys.size(), 0);
    std::vector<int> touchedKeys;
    std::vector<int> hits(size_t(count), 0);
    std::vector<int> touchedTexts;
    int lastEmpty = -1;
    for (int i = 0; i < list.size() && count > 0; ++i) {
        if (list.at(i).isEmpty()) {
            lastEmpty = i;
            continue;
        }
        const QString entry = paddedForTrigrams(list.at(i));
        forEachTrigram(entry, [&](quint64 key, bool) {
            const int k = indexOf(keys, key);
            if (k >= 0 && keyCounts[size_t(k)]++ == 0)
                touchedKeys.push_back(k);
        });
        for (const int k : touchedKeys) {
            for (int h = firstHolder[size_t(k)]; h < firstHolder[size_t(k) + 1]; ++h) {
                const int t = held[size_t(h)].second;
                if (hits[size_t(t)] == 0)
                    touchedTexts.push_back(t);
                hits[size_t(t)] += keyCounts[size_t(k)];
            }
            keyCounts[size_t(k)] = 0;
        }
        touchedKeys.clear();
        for (const int t : touchedTexts) {
            const double reached = percentOf(hits[size_t(t)], entry.size(), sizes[size_t(t)]);
            if (reached > best[size_t(t)]) {
                best[size_t(t)] = reached;
                found[t] = i;
            }
            hits[size_t(t)] = 0;
        }
        touchedTexts.clear();
        for (const int t : belowZero) {
            if (0 > best[size_t(t)]) {
                best[size_t(t)] = 0;
                found[t] = i;
            }
        }
        belowZero.clear();
    }
    for (int t = 0; t < count; ++t) {
        if (texts.at(t).isEmpty() && lastEmpty >= 0) {
            found[t] = lastEmpty;
            best[size_t(t)] = 100;
        }
        percents[t] = found[t] >= 0 ? best[size_t(t)] : 0;
    }
    return found;
}

// ---------------------------------------------------------------- TextIndex

void TextIndex::Postings::build(std::vector<std::pair<quint64, int>>& pairs, bool withCounts)
{
    std::sort(pairs.begin(), pairs.end());
    keys.reserve(pairs.size());
    texts.reserve(pairs.size());
    start.reserve(pairs.size() + 1);
    if (withCounts)
        counts.reserve(pairs.size());
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (keys.empty() || keys.back() != pairs[i].first) {
            keys.push_back(pairs[i].first);
            start.push_back(int(texts.size()));
        }
        if (i > 0 && pairs[i] == pairs[i - 1]) {
            if (withCounts)
                ++counts.back();
            continue;
        }
        texts.push_back(pairs[i].second);
        if (withCounts)
            counts.push_back(1);
    }
    start.push_back(int(texts.size()));
    keys.shrink_to_fit();
    texts.shrink_to_fit();
    start.shrink_to_fit();
    counts.shrink_to_fit();
    pairs.clear();
}

const TextIndex::Postings& TextIndex::shortPieces(int length) const
{
    Postings& made = pieces[length - 1];
    if (!made.start.empty())
        return made;
    std::vector<std::pair<quint64, int>> pairs;
    for (int i = 0; i < texts.size(); ++i) {
        if (texts.at(i).size() >= length)
            forEachPiece(texts.at(i), length, [&](quint64 key) { pairs.emplace_back(key, i); });
    }
    made.build(pairs, false);
    return made;
}

std::pair<const int*, const int*> TextIndex::Postings::of(quint64 key, int* index) const
{
    const auto found = std::lower_bound(keys.begin(), keys.end(), key);
    if (found == keys.end() || *found != key)
        return {nullptr, nullptr};
    const size_t k = size_t(found - keys.begin());
    if (index)
        *index = int(k);
    return {texts.data() + start[k], texts.data() + start[k + 1]};
}

// The texts are walked once for each kind of piece, so that only the pairs
// of one kind are held at a time.
TextIndex::TextIndex(const QStringList& list) : texts(list)
{
    qint64 characters = 0;
    std::vector<std::pair<quint64, int>> wholePairs[2];
    for (int i = 0; i < list.size(); ++i) {
        const QString& text = list.at(i);
        sizes.push_back(text.size());
        characters += text.size();
        if (text.isEmpty())
            emptyTexts.push_back(i);
        else if (text.size() <= 2)
            forEachPiece(text, text.size(), [&](quint64 key) { wholePairs[text.size() - 1].emplace_back(key, i); });
    }
    for (int length = 0; length < 2; ++length)
        whole[length].build(wholePairs[length], false);

    std::vector<std::pair<quint64, int>> pairs;
    pairs.reserve(size_t(characters) + 4 * size_t(list.size()));
    for (int i = 0; i < list.size(); ++i) {
        const QString& text = list.at(i);
        const QString paddedText = text.isEmpty() ? QString() : paddedForTrigrams(text);
        paddedSizes.push_back(paddedText.size());
        forEachTrigram(paddedText, [&](quint64 key, bool) { pairs.emplace_back(key, i); });
    }
    padded.build(pairs, true);

    pairs.reserve(size_t(characters));
    for (int i = 0; i < list.size(); ++i)
        forEachPiece(list.at(i), 3, [&](quint64 key) { pairs.emplace_back(key, i); }, false);
    pieces[2].build(pairs, false);
    trigramCounts.assign(sizes.size(), 0);
    for (const int text : pieces[2].texts)
        ++trigramCounts[size_t(text)];
    for (int i = 0; i < size(); ++i) {
        if (sizes[size_t(i)] >= 3 && trigramCounts[size_t(i)] == 0)
            noTrigrams.push_back(i);
    }
    counted.assign(sizes.size(), 0);
}

// The texts that share a trigram with the other (found as a search finds
// it) gather its hits, each trigram as often as the text holds it; every
// other text reaches 0 %.
std::vector<int> TextIndex::similar(const QString& other, double threshold) const
{
    if (other.isEmpty())
        return emptyTexts;
    if (padded.keys.empty() && threshold >= 0)
        return {};
    const QString paddedOther = paddedForTrigrams(other);
    std::vector<int> held;
    forEachTrigram(paddedOther, [&](quint64 key, bool searchable) {
        int index = -1;
        if (searchable && padded.of(key, &index).first)
            held.push_back(index);
    });
    std::sort(held.begin(), held.end());
    held.erase(std::unique(held.begin(), held.end()), held.end());
    std::vector<int> touched;
    for (const int k : held) {
        for (int p = padded.start[size_t(k)]; p < padded.start[size_t(k) + 1]; ++p) {
            const int text = padded.texts[size_t(p)];
            if (counted[size_t(text)] == 0)
                touched.push_back(text);
            counted[size_t(text)] += padded.counts[size_t(p)];
        }
    }
    std::vector<int> found;
    if (threshold < 0) {
        // Also 0 % is above it: every text that is not empty.
        for (int text = 0; text < size(); ++text) {
            if (sizes[size_t(text)] > 0)
                found.push_back(text);
        }
    } else {
        for (const int text : touched) {
            if (percentOf(counted[size_t(text)], paddedSizes[size_t(text)], paddedOther.size()) > threshold)
                found.push_back(text);
        }
        std::sort(found.begin(), found.end());
    }
    for (const int text : touched)
        counted[size_t(text)] = 0;
    return found;
}

// The texts holding the other's rarest piece, kept while they hold each of
// the others: the cost of the fewest texts that hold one of its pieces.
std::vector<int> TextIndex::holding(const QString& other) const
{
    if (other.isEmpty() || size() == 0)
        return {};
    const int length = std::min(3, other.size());
    const Postings& held = length < 3 ? shortPieces(length) : pieces[2];
    std::vector<std::pair<const int*, const int*>> ranges;
    for (const quint64 key : distinctPieces(other, length)) {
        const auto range = held.of(key);
        if (range.first == range.second)
            return {};
        ranges.push_back(range);
    }
    if (ranges.empty()) {
        // Only low surrogates begin pieces of three characters of it: any
        // text as long may hold it.
        std::vector<int> found;
        for (int text = 0; text < size(); ++text) {
            if (sizes[size_t(text)] >= other.size())
                found.push_back(text);
        }
        return found;
    }
    std::sort(ranges.begin(), ranges.end(), [](const auto& a, const auto& b) {
        return a.second - a.first < b.second - b.first;
    });
    std::vector<int> found(ranges.front().first, ranges.front().second);
    for (size_t r = 1; r < ranges.size() && !found.empty(); ++r) {
        const auto& range = ranges[r];
        found.erase(std::remove_if(found.begin(), found.end(),
                                   [&range](int text) { return !std::binary_search(range.first, range.second, text); }),
                    found.end());
    }
    return found;
}

// Texts of one or two characters are found by the pieces of the other of
// their length; each longer text counts the other's distinct trigrams it
// holds, and the other holds all of the text's when they are as many as
// the text's own (a text without such trigrams may be held by any).
std::vector<int> TextIndex::heldBy(const QString& other) const
{
    std::vector<int> found;
    if (other.isEmpty())
        return found;
    for (int length = 1; length <= 2 && length <= other.size(); ++length) {
        if (whole[length - 1].keys.empty())
            continue;
        for (const quint64 key : distinctPieces(other, length)) {
            const auto range = whole[length - 1].of(key);
            if (range.first)
                found.insert(found.end(), range.first, range.second);
        }
    }
    if (other.size() >= 3 && size() > 0) {
        std::vector<int> touched;
        for (const quint64 key : distinctPieces(other, 3)) {
            const auto range = pieces[2].of(key);
            for (const int* text = range.first; text != range.second; ++text) {
                if (counted[size_t(*text)]++ == 0)
                    touched.push_back(*text);
            }
        }
        for (const int text : touched) {
            if (counted[size_t(text)] == trigramCounts[size_t(text)])
                found.push_back(text);
            counted[size_t(text)] = 0;
        }
        found.insert(found.end(), noTrigrams.begin(), noTrigrams.end());
    }
    std::sort(found.begin(), found.end());
    return found;
}
