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

} // namespace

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
