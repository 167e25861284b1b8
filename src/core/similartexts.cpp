#include "similartexts.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <numeric>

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
// The text is size characters, c(i) the one at i.
template <class CharAt, class Each>
void forEachTrigramOf(int size, CharAt c, Each each)
{
    if (size < 3)
        return;
    const auto lowHalf = [&c](int i) { return i > 0 && c(i).isLowSurrogate() && c(i - 1).isHighSurrogate(); };
    // The character at i inside a trigram that starts before it.
    const auto inside = [&](int i) {
        return lowHalf(i) ? folded(QChar::surrogateToUcs4(c(i - 1), c(i))) : folded(c(i).unicode());
    };
    quint64 previous = folded(c(0).unicode());
    quint64 second = inside(1);
    for (int at = 0; at + 3 <= size; ++at) {
        const bool cut = lowHalf(at);
        const quint64 first = cut ? folded(c(at).unicode()) : previous;
        const quint64 third = inside(at + 2);
        each(first << 42 | second << 21 | third, !cut);
        previous = second;
        second = third;
    }
}

template <class Each>
void forEachTrigram(const QString& text, Each each)
{
    const QChar* c = text.constData();
    forEachTrigramOf(text.size(), [c](int i) { return c[i]; }, each);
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

// Calls each(key) for the piece of length characters (1 or 2) at every
// position of the text, packed into one number: its first character folded
// on its own, the second after the first. A search without regard to case
// folds a text of one or two characters and the place it finds it in so.
template <class Each>
void forEachPiece(const QString& text, int length, Each each)
{
    const QChar* c = text.constData();
    for (int at = 0; at + length <= text.size(); ++at) {
        quint64 key = folded(c[at].unicode());
        if (length > 1)
            key = key << 21 | foldedAfter(c, at + 1);
        each(key);
    }
}

std::vector<quint64> distinctPieces(const QString& text, int length)
{
    std::vector<quint64> keys;
    forEachPiece(text, length, [&keys](quint64 key) { keys.push_back(key); });
    sortDistinct(keys);
    return keys;
}

// The trigrams of a text padded with two blanks each side, as it is (the
// padding not written out), by their place: each(key, place, searchable) for every position, in order
// (searchable as forEachTrigram() tells it). Inside: the trigram lies
// within the text. Found: it lies within the text, and a text that holds
// the whole text holds it with the same trigram at a place where a search
// finds it: not where it begins with the low half of a character, nor, at
// the text's first character, where that is a low surrogate (a search may
// find a text that begins with one after the high half of a character,
// where its trigram is folded as a character of two halves).
enum TrigramPlace { EdgeTrigram, InsideTrigram, FoundTrigram };

template <class Each>
void forEachPlacedTrigram(const QString& text, Each each)
{
    if (text.isEmpty())
        return;
    const int size = text.size();
    const QChar* c = text.constData();
    const auto padded = [c, size](int i) { return i >= 2 && i < size + 2 ? c[i - 2] : QChar(u' '); };
    int at = 0;  // into the padded text
    forEachTrigramOf(size + 4, padded, [&](quint64 key, bool searchable) {
        const bool inside = at >= 2 && at + 1 <= size;
        const bool found = inside && searchable && !(at == 2 && text.at(0).isLowSurrogate());
        each(key, found ? FoundTrigram : inside ? InsideTrigram : EdgeTrigram, searchable);
        ++at;
    });
}

// The trigrams of a text that a text holding it holds where a search finds
// them: how many, and how many distinct. A text without halves of
// characters has each of its trigrams inside found: that the other holds
// as many of them as the text has tells that it holds all, and their
// distinct ones need not be counted (0).
std::pair<int, int> foundTrigrams(const QString& text)
{
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSurrogate(); }))
        return {std::max(0, text.size() - 2), 0};
    std::vector<quint64> keys;
    forEachPlacedTrigram(text, [&keys](quint64 key, TrigramPlace place, bool) {
        if (place == FoundTrigram)
            keys.push_back(key);
    });
    const int found = int(keys.size());
    sortDistinct(keys);
    return {found, int(keys.size())};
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

// Keys ranked by their order. The keys of three characters of the first 128
// (as folded trigrams of most names are) are ranked through a table when
// there are many positions of keys to rank, each in a step.
struct TextIndex::Ranks
{
    std::vector<quint64> keys;
    std::vector<int> table;

    static int tableCode(quint64 key)
    {
        const quint64 mask = (quint64(1) << 21) - 1;
        const quint64 a = key >> 42;
        const quint64 b = key >> 21 & mask;
        const quint64 c = key & mask;
        return a < 128 && b < 128 && c < 128 ? int(a << 14 | b << 7 | c) : -1;
    }

    // -1 when no text holds the key.
    int of(quint64 key) const
    {
        const int code = table.empty() ? -1 : tableCode(key);
        return code >= 0 ? table[size_t(code)] : indexOf(keys, key);
    }

    int size() const { return int(keys.size()); }

    // The keys that each(text, take) gives take for each of textCount texts,
    // of positions in all.
    template <typename Each>
    void build(int textCount, qint64 positions, Each each);
};

// The entries of one band of texts: for each rank, the texts that hold the
// key (ascending), with how often, when counted (a text that holds it more
// often than a count holds is listed again with the rest); the most that
// one text of the band holds it.
struct TextIndex::Band
{
    int shortest = 0;
    int longest = 0;
    // The least of the found trigrams of a text of the band that has some.
    int leastFound = 0;
    std::vector<int> start;  // by rank, one more
    std::vector<int> texts;
    std::vector<quint8> counts;
    std::vector<int> most;  // by rank, when counted

    int entries(int rank) const { return start[size_t(rank) + 1] - start[size_t(rank)]; }
};

namespace {

// The most keys gathered before they are merged into those gathered
// already.
const size_t keysMergedAtOnce = 1 << 20;
// The positions of keys from which keys are ranked through a table.
const qint64 positionsRankedByTable = 1 << 17;
const int mostCounted = 0xFF;
// The counts that walk every text before the texts are taken apart.
const int countsWalked = 2;

// A trigram of a text's edge (with a blank of the padding) is kept apart
// from the same trigram inside a text, marked by the bit no trigram uses.
const quint64 edgeTrigram = quint64(1) << 63;

// The band of a text of size characters (at least 1): 0 for 1, 1 for 2 and
// 3, 2 for 4 to 7 ...
int bandOfSize(int size)
{
    int band = 0;
    while (size > 1) {
        size >>= 1;
        ++band;
    }
    return band;
}

// The texts of the bands (band(text), -1 for none) entered by the keys
// that each(text, take) gives: three walks of the texts (for the entries
// of each rank, then to fill them in), keys ranked by ranks. Nothing is
// held for each position.
template <typename Each, typename BandOf>
void fillBands(const TextIndex::Ranks& ranks, int textCount, Each each, BandOf bandOf,
               std::vector<TextIndex::Band>& bands, bool counted)
{
    const int rankCount = ranks.size();
    for (TextIndex::Band& band : bands) {
        band.start.assign(size_t(rankCount) + 1, 0);
        if (counted)
            band.most.assign(size_t(rankCount), 0);
    }
    // For each rank, the last text that held it and how often.
    std::vector<int> last(size_t(rankCount), -1);
    std::vector<int> run(size_t(rankCount), 0);
    for (int text = 0; text < textCount; ++text) {
        const int b = bandOf(text);
        if (b < 0)
            continue;
        std::vector<int>& start = bands[size_t(b)].start;
        each(text, [&](quint64 key) {
            const size_t r = size_t(ranks.of(key));
            if (last[r] != text) {
                last[r] = text;
                run[r] = 0;
            }
            if (run[r]++ % mostCounted == 0 && (counted || run[r] == 1))
                ++start[r + 1];
        });
    }
    std::vector<std::vector<int>> next;
    for (TextIndex::Band& band : bands) {
        std::partial_sum(band.start.begin(), band.start.end(), band.start.begin());
        band.texts.resize(size_t(band.start.back()));
        if (counted)
            band.counts.resize(band.texts.size());
        next.emplace_back(band.start.begin(), band.start.end() - 1);
    }
    std::fill(last.begin(), last.end(), -1);
    std::vector<int> slot(size_t(rankCount), 0);
    for (int text = 0; text < textCount; ++text) {
        const int b = bandOf(text);
        if (b < 0)
            continue;
        TextIndex::Band& band = bands[size_t(b)];
        std::vector<int>& free = next[size_t(b)];
        each(text, [&](quint64 key) {
            const size_t r = size_t(ranks.of(key));
            if (last[r] != text) {
                last[r] = text;
                run[r] = 0;
            } else if (!counted) {
                return;
            }
            if (run[r] % mostCounted == 0) {
                slot[r] = free[r]++;
                band.texts[size_t(slot[r])] = text;
            }
            ++run[r];
            if (counted) {
                ++band.counts[size_t(slot[r])];
                band.most[r] = std::max(band.most[r], run[r]);
            }
        });
    }
}

// The rank of each text's band among the bands that hold texts, for the
// texts of the sizes (0: in no band); bands counts them. All in one band
// when the ranks of the bands would hold more than the texts' positions.
std::vector<int> bandsOf(const std::vector<int>& sizes, int rankCount, qint64 positions, int* bands)
{
    std::vector<int> of(sizes.size(), -1);
    std::vector<int> rankOfBand(32, -1);
    *bands = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        if (sizes[i] == 0)
            continue;
        int& rank = rankOfBand[size_t(bandOfSize(sizes[i]))];
        if (rank < 0)
            rank = (*bands)++;
        of[i] = rank;
    }
    if (*bands > 1 && qint64(*bands) * (rankCount + 1) > positions + 65536) {
        for (int& band : of)
            band = band < 0 ? -1 : 0;
        *bands = 1;
    }
    return of;
}

} // namespace

// Keys of three characters of the first 128 are marked in a table, others
// gathered in parts and merged into one ordered list; the table's keys,
// in order, are merged with those.
template <typename Each>
void TextIndex::Ranks::build(int textCount, qint64 positions, Each each)
{
    const bool byTable = positions >= positionsRankedByTable;
    if (byTable)
        table.assign(size_t(1) << 21, -1);
    std::vector<quint64> gathered;
    const auto merge = [&] {
        sortDistinct(gathered);
        std::vector<quint64> merged;
        merged.reserve(keys.size() + gathered.size());
        std::set_union(keys.begin(), keys.end(), gathered.begin(), gathered.end(), std::back_inserter(merged));
        keys.swap(merged);
        gathered.clear();
    };
    for (int text = 0; text < textCount; ++text) {
        each(text, [&](quint64 key) {
            const int code = byTable ? tableCode(key) : -1;
            if (code >= 0)
                table[size_t(code)] = 0;
            else
                gathered.push_back(key);
        });
        if (gathered.size() >= keysMergedAtOnce)
            merge();
    }
    if (byTable) {
        // The codes in order are the keys in order.
        for (int code = 0; code < int(table.size()); ++code) {
            if (table[size_t(code)] == 0)
                gathered.push_back(quint64(code >> 14) << 42 | quint64(code >> 7 & 127) << 21 | quint64(code & 127));
        }
    }
    merge();
    keys.shrink_to_fit();
    if (byTable) {
        for (int rank = 0; rank < size(); ++rank) {
            const int code = tableCode(keys[size_t(rank)]);
            if (code >= 0)
                table[size_t(code)] = rank;
        }
    }
}

TextIndex::TextIndex(const QStringList& list) : texts(list)
{
    for (int i = 0; i < list.size(); ++i) {
        const QString& text = list.at(i);
        sizes.push_back(text.size());
        const std::pair<int, int> found = foundTrigrams(text);
        inside.push_back(found.first);
        insideKeys.push_back(found.second);
        if (text.size() >= 3 && found.first == 0)
            heldByAny.push_back(i);
    }
    counted.assign(sizes.size(), Sums());
}

void TextIndex::takeApart() const
{
    if (trigrams)
        return;
    trigrams = std::make_unique<Ranks>();
    qint64 positions = 0;
    for (const int size : sizes)
        positions += size == 0 ? 0 : size + 2;
    const auto trigramsOf = [&](int i, auto take) {
        forEachPlacedTrigram(texts.at(i), [&take](quint64 key, TrigramPlace place, bool) {
            take(place == EdgeTrigram ? key | edgeTrigram : key);
        });
    };
    trigrams->build(size(), positions, trigramsOf);
    int bandCount = 0;
    const std::vector<int> bandOf = bandsOf(sizes, trigrams->size(), positions, &bandCount);
    bands.resize(size_t(bandCount));
    for (int i = 0; i < size(); ++i) {
        if (bandOf[size_t(i)] < 0)
            continue;
        Band& band = bands[size_t(bandOf[size_t(i)])];
        const int size = sizes[size_t(i)];
        band.shortest = band.longest == 0 ? size : std::min(band.shortest, size);
        band.longest = std::max(band.longest, size);
        const int found = inside[size_t(i)];
        if (found > 0)
            band.leastFound = band.leastFound == 0 ? found : std::min(band.leastFound, found);
    }
    fillBands(*trigrams, size(), trigramsOf, [&bandOf](int i) { return bandOf[size_t(i)]; }, bands, true);
    // A count looks up a few keys: the table served the walks of every
    // position.
    trigrams->table = std::vector<int>();

    // The texts of one and two characters by the piece they are.
    const auto wholeOf = [&](int i, auto take) {
        const QString& text = texts.at(i);
        if (!text.isEmpty() && text.size() <= 2)
            forEachPiece(text, text.size(), take);
    };
    wholeRanks = std::make_unique<Ranks>();
    wholeRanks->build(size(), 0, wholeOf);
    whole.resize(1);
    fillBands(*wholeRanks, size(), wholeOf, [](int) { return 0; }, whole, false);
}

TextIndex::~TextIndex() = default;

// The texts holding the other's rarest piece, kept while they hold each of
// the others: the cost of the fewest texts that hold one of its pieces.
std::vector<int> TextIndex::holdingShort(const QString& other) const
{
    const int length = other.size();
    const std::vector<quint64> wanted = distinctPieces(other, length);
    if (!trigrams) {
        std::vector<int> found;
        std::vector<bool> has(wanted.size());
        for (int i = 0; i < size(); ++i) {
            std::fill(has.begin(), has.end(), false);
            forEachPiece(texts.at(i), length, [&](quint64 key) {
                const int k = indexOf(wanted, key);
                if (k >= 0)
                    has[size_t(k)] = true;
            });
            if (std::all_of(has.begin(), has.end(), [](bool held) { return held; }))
                found.push_back(i);
        }
        return found;
    }
    std::unique_ptr<Ranks>& ranks = pieceRanks[length - 1];
    std::vector<Band>& held = pieces[length - 1];
    if (!ranks) {
        qint64 positions = 0;
        for (const int size : sizes)
            positions += size;
        const auto piecesOf = [&](int i, auto take) { forEachPiece(texts.at(i), length, take); };
        ranks = std::make_unique<Ranks>();
        ranks->build(size(), positions, piecesOf);
        held.resize(1);
        fillBands(*ranks, size(), piecesOf, [](int) { return 0; }, held, false);
    }
    const Band& band = held.front();
    std::vector<std::pair<const int*, const int*>> ranges;
    for (const quint64 key : wanted) {
        const int r = ranks->of(key);
        if (r < 0)
            return {};
        ranges.emplace_back(band.texts.data() + band.start[size_t(r)], band.texts.data() + band.start[size_t(r) + 1]);
    }
    std::sort(ranges.begin(), ranges.end(),
              [](const auto& a, const auto& b) { return a.second - a.first < b.second - b.first; });
    std::vector<int> found(ranges.front().first, ranges.front().second);
    for (size_t r = 1; r < ranges.size() && !found.empty(); ++r) {
        const auto& range = ranges[r];
        found.erase(std::remove_if(found.begin(), found.end(),
                                   [&range](int text) { return !std::binary_search(range.first, range.second, text); }),
                    found.end());
    }
    return found;
}

std::vector<int> TextIndex::heldShort(const QString& other) const
{
    std::vector<int> found;
    if (!trigrams) {
        std::vector<quint64> held[2];
        for (int length = 1; length <= 2 && length <= other.size(); ++length)
            held[length - 1] = distinctPieces(other, length);
        for (int i = 0; i < size(); ++i) {
            const int length = sizes[size_t(i)];
            if (length >= 1 && length <= 2) {
                forEachPiece(texts.at(i), length, [&](quint64 key) {
                    if (indexOf(held[length - 1], key) >= 0)
                        found.push_back(i);
                });
            }
        }
        return found;
    }
    const Band& band = whole.front();
    for (int length = 1; length <= 2 && length <= other.size(); ++length) {
        for (const quint64 key : distinctPieces(other, length)) {
            const int r = wholeRanks->of(key);
            if (r >= 0)
                found.insert(found.end(), band.texts.begin() + band.start[size_t(r)],
                             band.texts.begin() + band.start[size_t(r) + 1]);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

namespace {

// The entries ordered, each first once, with the flags of its entries
// joined.
template <typename First>
std::vector<std::pair<First, int>> joinedByFirst(std::vector<std::pair<First, int>> entries)
{
    std::sort(entries.begin(), entries.end());
    std::vector<std::pair<First, int>> joined;
    for (const auto& entry : entries) {
        if (!joined.empty() && joined.back().first == entry.first)
            joined.back().second |= entry.second;
        else
            joined.push_back(entry);
    }
    return joined;
}

// The least hits of a text of size characters at least by which it is
// similar to an other of otherSize above threshold; none above the most
// an int holds.
int leastSimilarHits(int size, int otherSize, double threshold)
{
    const int divisor = std::min(size, otherSize) + 2;
    if (!(threshold < std::numeric_limits<double>::infinity()) || divisor <= 0)
        return std::numeric_limits<int>::max();
    int hits = std::max(0, int(std::min(threshold * divisor / 100.0, 1e9)));
    while (hits > 0 && percentOf(hits - 1, size + 4, otherSize + 4) > threshold)
        --hits;
    while (!(percentOf(hits, size + 4, otherSize + 4) > threshold))
        ++hits;
    return hits;
}

} // namespace

// In each band, the other's trigrams (found as a search finds them) are
// walked from the rarest on; the texts that hold one gather its hits, each
// trigram as often as the text holds it: the hits of the trigram similarity
// of the text and the other. A text that holds the other holds the other's
// found trigrams inside it, each where the other has it (as many and as
// many distinct as the other has); one that the other holds has its own
// found trigrams inside the other. While the trigrams not walked yet could
// still give a text of the band what one of these asks, each as often as
// one text of the band holds it at most, a text holding one is taken in;
// then only the texts taken in gather the rest, looked up in each trigram's
// texts when they are fewer. Until the texts are taken apart, each text is
// walked instead, its positions looked up among the other's trigrams. Texts
// too short for trigrams, and texts of none that need be found, are found
// by their pieces or their length.
TextIndex::Count::Count(const TextIndex& index, const QString& other, double threshold)
{
    if (other.isEmpty() || index.size() == 0)
        return;
    if (!index.trigrams && ++index.walkingCounts > countsWalked)
        index.takeApart();
    const int otherSize = other.size();
    // The other's trigrams where a search finds them, each with the places
    // it has there: bit 1 inside, bit 2 found inside.
    std::vector<std::pair<quint64, int>> held;
    int otherFound = 0;
    forEachPlacedTrigram(other, [&](quint64 key, TrigramPlace place, bool searchable) {
        if (searchable)
            held.emplace_back(key, place == FoundTrigram ? 3 : place == InsideTrigram ? 1 : 0);
        otherFound += place == FoundTrigram ? 1 : 0;
    });
    const std::vector<std::pair<quint64, int>> distinct = joinedByFirst(held);
    // Each trigram once, as the ranks of its entries inside texts (with its
    // places) and at their edges (with none: they count only as hits).
    struct Key
    {
        int rank;
        int places;
    };
    std::vector<Key> keys;
    int otherFoundKeys = 0;
    for (const auto& entry : distinct) {
        otherFoundKeys += entry.second & 2 ? 1 : 0;
        if (!index.trigrams)
            continue;
        const int inner = index.trigrams->of(entry.first);
        const int edge = index.trigrams->of(entry.first | edgeTrigram);
        if (inner >= 0)
            keys.push_back({inner, entry.second});
        if (edge >= 0)
            keys.push_back({edge, 0});
    }
    std::vector<int> touched;
    std::vector<Sums>& counted = index.counted;
    const auto add = [](Sums& sums, int count, int places) {
        sums.all += count;
        if (places & 1) {
            sums.inside += count;
            ++sums.insideKeys;
        }
        if (places & 2) {
            sums.found += count;
            ++sums.foundKeys;
        }
    };
    if (!index.trigrams) {
        // Each text walked: its positions whose trigram is one of the
        // other's (a trigram of a text's edge only as a hit), each trigram
        // of its inside once among the distinct ones. The other's trigrams
        // of three characters of the first 128 are marked in a table when
        // there are many positions to walk, so that most positions are
        // told at once.
        std::vector<quint64> otherKeys;
        for (const auto& entry : distinct)
            otherKeys.push_back(entry.first);
        qint64 positions = 0;
        for (const int size : index.sizes)
            positions += size;
        std::vector<bool> marked;
        if (positions >= 1 << 16) {
            marked.assign(size_t(1) << 21, false);
            for (const quint64 key : otherKeys) {
                const int code = Ranks::tableCode(key);
                if (code >= 0)
                    marked[size_t(code)] = true;
            }
        }
        std::vector<int> lastText(distinct.size(), -1);
        for (int text = 0; text < index.size(); ++text) {
            Sums& sums = counted[size_t(text)];
            forEachPlacedTrigram(index.texts.at(text), [&](quint64 key, TrigramPlace place, bool) {
                const int code = marked.empty() ? -1 : Ranks::tableCode(key);
                if (code >= 0 && !marked[size_t(code)])
                    return;
                const int k = indexOf(otherKeys, key);
                if (k < 0)
                    return;
                ++sums.all;
                if (place == EdgeTrigram)
                    return;
                const int places = distinct[size_t(k)].second;
                const bool first = lastText[size_t(k)] != text;
                lastText[size_t(k)] = text;
                if (places & 1) {
                    ++sums.inside;
                    sums.insideKeys += first ? 1 : 0;
                }
                if (places & 2) {
                    ++sums.found;
                    sums.foundKeys += first ? 1 : 0;
                }
            });
            if (sums.all > 0)
                touched.push_back(text);
        }
    }
    for (const Band& band : index.bands) {
        // The keys of the band, rarest first, and what they could still give.
        std::vector<Key> ordered;
        qint64 canGive[3] = {0, 0, 0};  // to all hits, inside, found inside
        int foundInBand = 0;
        for (const Key& key : keys) {
            if (band.entries(key.rank) == 0)
                continue;
            ordered.push_back(key);
            const int most = band.most[size_t(key.rank)];
            canGive[0] += most;
            canGive[1] += key.places & 1 ? most : 0;
            canGive[2] += key.places & 2 ? most : 0;
            foundInBand += key.places & 2 ? 1 : 0;
        }
        // What a text of the band needs at least: hits, found trigrams of
        // the other (each of them: none of the band holds the other when
        // one is in none of its texts), its own trigrams inside.
        const qint64 unreachable = std::numeric_limits<int>::max();
        const qint64 similarNeeds = leastSimilarHits(band.shortest, otherSize, threshold);
        const qint64 holdingNeeds = otherSize >= 3 && otherFound > 0 && band.longest >= otherSize
                                            && foundInBand == otherFoundKeys
                                        ? otherFound
                                        : unreachable;
        const qint64 heldNeeds = band.shortest <= otherSize && band.leastFound > 0 ? band.leastFound : unreachable;
        if (similarNeeds >= unreachable && holdingNeeds >= unreachable && heldNeeds >= unreachable)
            continue;
        std::sort(ordered.begin(), ordered.end(),
                  [&band](const Key& a, const Key& b) { return band.entries(a.rank) < band.entries(b.rank); });
        // Whether a text taken in may still be named by what is left: one
        // that missed a found trigram of the other cannot hold it.
        int foundWalked = 0;
        const auto mayStillBeNamed = [&](int text) {
            const Sums& sums = counted[size_t(text)];
            const int size = index.sizes[size_t(text)];
            return sums.all + canGive[0] >= similarNeeds
                   || (holdingNeeds < unreachable && size >= otherSize && sums.foundKeys >= foundWalked)
                   || (heldNeeds < unreachable && size <= otherSize
                       && sums.inside + canGive[1] >= index.inside[size_t(text)]);
        };
        std::vector<int> taken;
        for (const Key& key : ordered) {
            // A text that held none of the found trigrams walked holds none
            // of the other.
            const bool takingIn = canGive[0] >= similarNeeds || canGive[1] >= heldNeeds
                                  || (foundWalked == 0 && canGive[2] >= holdingNeeds);
            const int first = band.start[size_t(key.rank)];
            const int end = band.start[size_t(key.rank) + 1];
            if (takingIn || qint64(taken.size()) * 8 >= end - first) {
                for (int p = first; p < end; ++p) {
                    const int text = band.texts[size_t(p)];
                    Sums& sums = counted[size_t(text)];
                    if (sums.all == 0) {
                        if (!takingIn)
                            continue;
                        taken.push_back(text);
                    }
                    add(sums, band.counts[size_t(p)], key.places);
                }
            } else {
                const int* entries = band.texts.data();
                for (const int text : taken) {
                    int p = int(std::lower_bound(entries + first, entries + end, text) - entries);
                    for (; p < end && entries[p] == text; ++p)
                        add(counted[size_t(text)], band.counts[size_t(p)], key.places);
                }
            }
            const int most = band.most[size_t(key.rank)];
            canGive[0] -= most;
            canGive[1] -= key.places & 1 ? most : 0;
            canGive[2] -= key.places & 2 ? most : 0;
            foundWalked += key.places & 2 ? 1 : 0;
            if (!takingIn) {
                // Those that can no longer be named gather nothing more
                // (what they gathered is kept to be cleared).
                const auto left = std::stable_partition(taken.begin(), taken.end(), mayStillBeNamed);
                touched.insert(touched.end(), left, taken.end());
                taken.erase(left, taken.end());
            }
        }
        touched.insert(touched.end(), taken.begin(), taken.end());
    }
    for (const int text : touched) {
        const Sums& sums = counted[size_t(text)];
        const int size = index.sizes[size_t(text)];
        int flags = 0;
        if (percentOf(sums.all, size + 4, otherSize + 4) > threshold)
            flags |= Similar;
        if (otherFound > 0 && size >= otherSize && sums.found >= otherFound && sums.foundKeys >= otherFoundKeys)
            flags |= Holds;
        if (size >= 3 && size <= otherSize && sums.inside >= index.inside[size_t(text)]
            && sums.insideKeys >= index.insideKeys[size_t(text)])
            flags |= Held;
        if (flags)
            named.emplace_back(text, flags);
    }
    for (const int text : touched)
        counted[size_t(text)] = Sums();
    // The texts that a short other is in, or that are in the other while
    // none of their trigrams need be.
    std::vector<std::pair<int, int>> more;
    if (otherSize <= 2) {
        for (const int text : index.holdingShort(other))
            more.emplace_back(text, Holds);
    } else if (otherFound == 0) {
        for (int text = 0; text < index.size(); ++text) {
            if (index.sizes[size_t(text)] >= otherSize)
                more.emplace_back(text, Holds);
        }
    }
    for (const int text : index.heldShort(other))
        more.emplace_back(text, Held);
    for (const int text : index.heldByAny) {
        if (index.sizes[size_t(text)] <= otherSize)
            more.emplace_back(text, Held);
    }
    named.insert(named.end(), more.begin(), more.end());
    named = joinedByFirst(named);
}

std::vector<int> TextIndex::Count::candidates() const
{
    std::vector<int> out;
    out.reserve(named.size());
    for (const auto& entry : named)
        out.push_back(entry.first);
    return out;
}

int TextIndex::Count::flagsOf(int text) const
{
    const auto found = std::lower_bound(named.begin(), named.end(), std::make_pair(text, 0));
    return found != named.end() && found->first == text ? found->second : 0;
}
