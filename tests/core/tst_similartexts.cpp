// The trigram similarity at the cost of the texts: isSimilar(), the search
// of a list for many texts at once and the titles matched against one text
// give what searching each trigram in the other text gives (the reference
// below), on texts of letters of both cases, letters that fold to others,
// blanks, characters beyond the basic plane (with case and without) and
// halves of them on their own; texts of millions of characters are compared
// in a moment. The count of a text against an index of texts names the
// texts similar to it exactly as that search does, and among those it names
// as holding it or held by it every text that a search without regard to
// case finds holding it or held by it; what it counted keeps it from naming
// texts that share many trigrams but are neither; texts folded once compare
// as such a comparison does.
#include "core/helpers.h"
#include "core/similartexts.h"
#include "testsupport.h"

#include <QtTest>
#include "testmain.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

namespace tst_similartexts {

namespace {

// The n-gram test by searching each n-gram of the first text in the whole
// second one.
bool similarBySearching(const QString& a, const QString& b, double threshold, double* percent)
{
    double reached = 0;
    bool result = false;
    if (a.isEmpty()) {
        reached = b.isEmpty() ? 100 : 0;
        result = b.isEmpty();
    } else if (!b.isEmpty()) {
        const QString pad(2, QLatin1Char(' '));
        const QString A = pad + a.simplified() + pad;
        const QString B = pad + b.simplified() + pad;
        int hits = 0;
        for (int i = 0; i + 3 <= A.size(); ++i) {
            if (B.indexOf(A.mid(i, 3), 0, Qt::CaseInsensitive) >= 0)
                ++hits;
        }
        const int divisor = qMin(A.size(), B.size()) - 2;
        reached = divisor > 0 ? double(hits) * 100.0 / double(divisor) : 0;
        result = reached > threshold;
    }
    *percent = reached;
    return result;
}

int mostSimilarBySearching(const QStringList& list, const QString& text, double* percent)
{
    double best = *percent;
    int index = -1;
    for (int i = 0; i < list.size(); ++i) {
        double reached = 0;
        if (similarBySearching(list.at(i), text, best, &reached)) {
            index = i;
            best = reached;
        }
    }
    *percent = index >= 0 ? best : 0;
    return index;
}

// Texts made of pieces that fold, fold to others, or are halves of
// characters.
class Texts
{
public:
    explicit Texts(unsigned seed) : random(seed) {}
    QString make(int most)
    {
        static const QString high(QChar(0xD801));
        static const QString low(QChar(0xDC00));
        static const QStringList pieces = {
            QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("K"), QStringLiteral(" "),
            QStringLiteral("  "), QStringLiteral("\t"), QStringLiteral("er"), QStringLiteral("ER"),
            QStringLiteral("\u00DF"), QStringLiteral("\u1E9E"), QStringLiteral("\u017F"), QStringLiteral("s"),
            QStringLiteral("\u03A3"), QStringLiteral("\u03C3"), QStringLiteral("\u03C2"), QStringLiteral("\u212A"),
            QStringLiteral("\u0130"), QStringLiteral("i"), QStringLiteral("\u00B5"), QStringLiteral("\u03BC"),
            QStringLiteral("\u01C5"), QStringLiteral("\u01C6"), high + low, QString(QChar(0xD801)) + QChar(0xDC28),
            QString(QChar(0xD835)) + QChar(0xDC00), high, low, QStringLiteral("1er Kunst"), QStringLiteral("Frauen")};
        QString made;
        for (int i = int(random() % unsigned(most + 1)); i > 0; --i)
            made += pieces.at(int(random() % unsigned(pieces.size())));
        return made;
    }
    unsigned next(unsigned below) { return random() % below; }
    QStringList list(int most, int length)
    {
        QStringList made;
        for (int i = int(random() % unsigned(most + 1)); i > 0; --i)
            made << make(length);
        return made;
    }
    double threshold()
    {
        const unsigned kind = random() % 4;
        return kind == 0 ? 0.0 : kind == 1 ? -1.0 : double(40 + random() % 60);
    }

private:
    std::mt19937 random;
};

} // namespace

class TestSimilarTexts : public QObject
{
    Q_OBJECT

private slots:
    void similarAsBySearching();
    void titlesMatchedAsByTheListSearch();
    void eachMatchedAsByTheListSearch();
    void longTexts_data();
    void longTexts();
    void countAsByTheListSearch();
    void countOfWordsAroundACoreAsByTheListSearch();
    void sharedTrigramsNameNone_data();
    void sharedTrigramsNameNone();
    void foldedAsCompared();
};

void TestSimilarTexts::similarAsBySearching()
{
    Texts texts(97);
    for (int round = 0; round < 4000; ++round) {
        const QString a = texts.make(round % 2 ? 4 : 12);
        const QString b = texts.make(round % 2 ? 12 : 4);
        const double threshold = texts.threshold();
        double expected = -1;
        double percent = -2;
        const bool similar = similarBySearching(a, b, threshold, &expected);
        QCOMPARE(isSimilar(a, b, threshold, 3, Qt::CaseInsensitive, &percent), similar);
        QCOMPARE(percent, expected);
    }
}

void TestSimilarTexts::titlesMatchedAsByTheListSearch()
{
    Texts texts(95);
    for (int round = 0; round < 1000; ++round) {
        const QStringList titles = texts.list(5, 6);
        const QString title = texts.make(8);
        const double threshold = texts.threshold();
        double expectedPercent = threshold;
        double percent = threshold;
        const int expected = mostSimilarBySearching(titles, title, &expectedPercent);
        QCOMPARE(SimilarTexts(titles).mostSimilar(title, &percent), expected);
        QCOMPARE(percent, expectedPercent);
        // And the search of the list as it is.
        percent = threshold;
        QCOMPARE(findMostSimilar(titles, title, &percent), expected);
        QCOMPARE(percent, expectedPercent);
    }
}

// Empty entries and texts among them, percentages to beat from below 0 to
// above any reached.
void TestSimilarTexts::eachMatchedAsByTheListSearch()
{
    Texts texts(96);
    for (int round = 0; round < 600; ++round) {
        const QStringList list = texts.list(30, 8);
        const QStringList asked = texts.list(8, 8);
        QVector<double> percents;
        QVector<int> expected;
        QVector<double> expectedPercents;
        for (const QString& text : asked) {
            percents << texts.threshold();
            double percent = percents.last();
            expected << mostSimilarBySearching(list, text, &percent);
            expectedPercents << percent;
        }
        QCOMPARE(findMostSimilarEach(list, asked, percents), expected);
        QCOMPARE(percents, expectedPercents);
    }
}

// Texts of millions of characters, one of them or both: searching each
// trigram of one in the other would take hours when both are long.
void TestSimilarTexts::longTexts_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<double>("percent");
    // Under the sanitizers, which look for memory faults in the same walk,
    // texts of a tenth of the length: still far too long for a search of
    // each trigram in the other text.
    const int million = sanitizedBuild ? 100000 : 1000000;
    const QString millions(2 * million, QLatin1Char('a'));
    // Every trigram of a's is b's: the hits are a's positions, over the
    // trigrams of the shorter.
    QTest::newRow("long, short") << millions << QStringLiteral("aaaa") << (2 * million + 2) * 100.0 / 6;
    QTest::newRow("short, long") << QStringLiteral("AAAA") << millions << 100.0;
    QTest::newRow("long, long") << millions << QString(million, QLatin1Char('A'))
                                << (2 * million + 2) * 100.0 / (million + 2);
    QTest::newRow("long, long, nothing alike") << millions << QString(3 * million, QLatin1Char('b')) << 0.0;
}

void TestSimilarTexts::longTexts()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(double, percent);
    const qint64 before = threadProcessorMs();
    double reached = -1;
    QCOMPARE(isSimilar(a, b, 75, 3, Qt::CaseInsensitive, &reached), percent > 75);
    QCOMPARE(reached, percent);
    QVector<double> percents{75};
    QCOMPARE(findMostSimilarEach({a, QStringLiteral("x")}, {b}, percents), QVector<int>{percent > 75 ? 0 : -1});
    QCOMPARE(percents.first(), percent > 75 ? percent : 0);
    reached = 75;
    QCOMPARE(SimilarTexts({a}).mostSimilar(b, &reached), percent > 75 ? 0 : -1);
    VERIFY_NOT_STALLED(before);
}

namespace {

// A probe of the index: a text of its own, part of a listed text, or a
// listed text with more around it, as it is or in the other case.
QString probeOf(Texts& texts, const QStringList& list)
{
    const unsigned kind = texts.next(5);
    if (kind == 0 || list.isEmpty())
        return texts.make(kind == 0 ? 8 : 3);
    QString listed = list.at(int(texts.next(unsigned(list.size()))));
    if (kind == 1 || kind == 2) {
        const int from = int(texts.next(unsigned(listed.size() + 1)));
        listed = listed.mid(from, int(texts.next(unsigned(listed.size() - from + 1))));
    } else {
        listed = texts.make(3) + listed + texts.make(3);
    }
    return kind % 2 ? listed.toUpper() : listed;
}

// The indexes of the texts for which holds(i).
template <typename Holds>
std::vector<int> textsWhere(const QStringList& list, Holds holds)
{
    std::vector<int> found;
    for (int i = 0; i < list.size(); ++i) {
        if (holds(i))
            found.push_back(i);
    }
    return found;
}

} // namespace

namespace {

// What the counts of probes named, against what the search found.
struct CountTally
{
    int holdingFound = 0;
    int holdingNamed = 0;
    int heldFound = 0;
    int heldNamed = 0;
    int similarFound = 0;
};

// The count of other against the list (taken apart as it is, in index, and
// simplified, in similarities) names exactly the texts the search finds
// similar, and among those it names as holding the other or held by it
// every text that a search without regard to case finds holding it or held
// by it.
void checkCount(const QStringList& list, const TextIndex& index, const TextIndex& similarities,
                const QString& other, double threshold, CountTally& tally, const QString& where)
{
    const std::vector<int> similar = textsWhere(list, [&](int i) {
        double percent = 0;
        return !other.simplified().isEmpty() && similarBySearching(list.at(i), other, threshold, &percent);
    });
    const std::vector<int> holding = textsWhere(list, [&](int i) {
        return !other.isEmpty() && list.at(i).contains(other, Qt::CaseInsensitive);
    });
    const std::vector<int> held = textsWhere(list, [&](int i) {
        return !list.at(i).isEmpty() && other.contains(list.at(i), Qt::CaseInsensitive);
    });
    const TextIndex::Count similarity(similarities, other.simplified(), threshold);
    QVERIFY2(textsWhere(list, [&](int i) { return similarity.similar(i); }) == similar,
             qPrintable(where + QStringLiteral(": similar")));
    const TextIndex::Count count(index, other, threshold);
    const std::vector<int> namedHolding = textsWhere(list, [&](int i) { return count.mayHold(i); });
    const std::vector<int> namedHeld = textsWhere(list, [&](int i) { return count.mayBeHeld(i); });
    QVERIFY2(std::includes(namedHolding.begin(), namedHolding.end(), holding.begin(), holding.end()),
             qPrintable(where + QStringLiteral(": holding")));
    QVERIFY2(std::includes(namedHeld.begin(), namedHeld.end(), held.begin(), held.end()),
             qPrintable(where + QStringLiteral(": held")));
    QVERIFY2(count.candidates() == textsWhere(list, [&](int i) {
                 return count.similar(i) || count.mayHold(i) || count.mayBeHeld(i);
             }),
             qPrintable(where + QStringLiteral(": candidates")));
    tally.holdingFound += int(holding.size());
    tally.holdingNamed += int(namedHolding.size());
    tally.heldFound += int(held.size());
    tally.heldNamed += int(namedHeld.size());
    tally.similarFound += int(similar.size());
}

QStringList simplifiedTexts(const QStringList& list)
{
    QStringList simplified;
    for (const QString& text : list)
        simplified << text.simplified();
    return simplified;
}

} // namespace

// Lists of short texts and of texts past 500 characters (which a search
// walks in another way), each text counted by probes that are parts of
// listed texts or hold them, in both cases, against percentages to beat of
// 0 and above, before the texts are taken apart and after: the count names
// exactly the texts the search finds similar (of the texts simplified, as
// the similarity compares them), and among those it names as possibly
// holding the probe or held by it every text that a search without regard
// to case finds holding it or held by it, with few others beside them.
void TestSimilarTexts::countAsByTheListSearch()
{
    Texts texts(98);
    CountTally tally;
    int takenApart = 0;
    // Under the sanitizers, which look for memory faults in the same code,
    // a fifth of the lists (every kind of list among them), and the counts
    // below asked of a fifth.
    const int share = sanitizedBuild ? 5 : 1;
    for (int round = 0; round < 600 / share; ++round) {
        QStringList list = texts.list(round % 20 ? 30 : 6, round % 5 ? 6 : 12);
        if (round % 20 == 0) {
            for (QString& text : list)
                text = text.repeated(int(80 + texts.next(40)));
        }
        const TextIndex index(list);
        const TextIndex similarities(simplifiedTexts(list));
        QCOMPARE(index.size(), list.size());
        for (int probe = 0; probe < 10; ++probe) {
            checkCount(list, index, similarities, probeOf(texts, list), std::max(0.0, texts.threshold()), tally,
                       QStringLiteral("round %1").arg(round));
        }
        takenApart += index.isTakenApart() ? 1 : 0;
    }
    // Most lists are counted both walked and taken apart; the probes reach
    // every answer often, and the count names few texts that are not held
    // or holding.
    QVERIFY2(takenApart * share > 400, qPrintable(QString::number(takenApart)));
    QVERIFY2(tally.holdingFound * share > 3000 && tally.heldFound * share > 3000 && tally.similarFound * share > 3000,
             qPrintable(QStringLiteral("%1 %2 %3").arg(tally.holdingFound).arg(tally.heldFound).arg(tally.similarFound)));
    QVERIFY2(tally.holdingNamed < tally.holdingFound * 5 / 4 && tally.heldNamed < tally.heldFound * 5 / 4,
             qPrintable(QStringLiteral("%1 of %2, %3 of %4")
                            .arg(tally.holdingNamed)
                            .arg(tally.holdingFound)
                            .arg(tally.heldNamed)
                            .arg(tally.heldFound)));
}

// Hundreds of words of their own, each around a core that all share, of
// lengths in several bands, counted by words of the list (as they are, in
// capitals, a part, with more around) and others: the rare trigrams of a
// probe are walked first and take in few texts, the core's are looked up
// for those; the count names what the search finds, as above.
void TestSimilarTexts::countOfWordsAroundACoreAsByTheListSearch()
{
    std::mt19937 random(4712);
    const auto word = [&random](int length) {
        QString made;
        for (int i = 0; i < length; ++i)
            made += QChar('a' + int(random() % 26));
        return made;
    };
    CountTally tally;
    // Under the sanitizers, which look for memory faults in the same code,
    // one of the lists (words of every band of lengths), and the counts
    // below asked of a twelfth.
    const int share = sanitizedBuild ? 12 : 1;
    for (int round = 0; round < 12 / share; ++round) {
        QStringList list;
        for (int i = 0; i < 400; ++i) {
            QString text = word(int(4 + random() % 120));
            text.insert(int(random() % unsigned(text.size() + 1)), QStringLiteral("xyz"));
            list << (random() % 5 == 0 ? text.toUpper() : text);
        }
        const TextIndex index(list);
        const TextIndex similarities(simplifiedTexts(list));
        for (int probe = 0; probe < 30; ++probe) {
            QString other = list.at(int(random() % unsigned(list.size())));
            switch (random() % 5) {
            case 0: other = other.toUpper(); break;
            case 1: other = other.mid(int(random() % unsigned(other.size()))); break;
            case 2: other = word(3) + other + word(3); break;
            case 3: other = word(int(4 + random() % 120)); break;
            default: break;
            }
            const double threshold = probe % 3 ? 75.0 : double(40 + random() % 60);
            checkCount(list, index, similarities, other, threshold, tally,
                       QStringLiteral("round %1, probe %2").arg(round).arg(probe));
        }
    }
    QVERIFY2(tally.holdingFound * share > 100 && tally.heldFound * share > 100 && tally.similarFound * share > 100,
             qPrintable(QStringLiteral("%1 %2 %3").arg(tally.holdingFound).arg(tally.heldFound).arg(tally.similarFound)));
}

// Texts that hold every trigram of a small alphabet, and a tail of their
// own, counted by texts of that alphabet only, longer and shorter than
// they are: what the count holds decides that none is similar, holding or
// held, so none is named, however many trigrams each shares.
void TestSimilarTexts::sharedTrigramsNameNone_data()
{
    QTest::addColumn<int>("listed");
    QTest::addColumn<int>("probed");
    QTest::newRow("listed shorter") << 60 << 253;
    QTest::newRow("listed longer") << 256 << 253;
    QTest::newRow("listed as long") << 120 << 120;
    QTest::newRow("probed shorter") << 256 << 40;
}

void TestSimilarTexts::sharedTrigramsNameNone()
{
    QFETCH(int, listed);
    QFETCH(int, probed);
    std::mt19937 random(4711);
    // The 27 groups of three of a, b and c in 29 letters.
    const QString everyGroup = QStringLiteral("aaabaacabbabcacbaccbbbcbcccaa");
    QStringList list;
    for (int i = 0; i < 500; ++i) {
        // The number of the text in letters after c, then random ones.
        QString text = everyGroup;
        for (int n = i;; n /= 23) {
            text += QChar('d' + n % 23);
            if (n < 23)
                break;
        }
        while (text.size() < listed)
            text += QChar('d' + int(random() % 23));
        list << text;
    }
    const TextIndex index(list);
    // Under the sanitizers, which look for memory faults in the same code,
    // a tenth of the probes.
    const int probes = sanitizedBuild ? 5 : 50;
    for (int probe = 0; probe < probes; ++probe) {
        QString other;
        for (int i = 0; i < probed; ++i)
            other += QChar('a' + int(random() % 3));
        const TextIndex::Count count(index, other, 75);
        QVERIFY2(count.candidates().empty(),
                 qPrintable(QStringLiteral("probe %1 names %2 texts").arg(probe).arg(count.candidates().size())));
        for (const QString& text : qAsConst(list)) {
            double percent = 0;
            QVERIFY(!isSimilar(text, other, 75, 3, Qt::CaseInsensitive, &percent));
        }
    }
}

// Texts folded once are equal exactly when a comparison without regard to
// case finds them equal, and in the same order.
void TestSimilarTexts::foldedAsCompared()
{
    Texts texts(99);
    int equal = 0;
    for (int round = 0; round < 20000; ++round) {
        const QString a = texts.make(4);
        const QString b = round % 3 ? texts.make(4) : (round % 2 ? a.toUpper() : a.toLower());
        const int expected = a.compare(b, Qt::CaseInsensitive);
        const int compared = compareFolded(foldedForComparison(a), foldedForComparison(b));
        QVERIFY2((compared > 0) == (expected > 0) && (compared < 0) == (expected < 0),
                 qPrintable(QStringLiteral("round %1: %2 against %3").arg(round).arg(compared).arg(expected)));
        equal += expected == 0 ? 1 : 0;
    }
    QVERIFY2(equal > 3000, qPrintable(QString::number(equal)));
}

JORV_TEST_MAIN(TestSimilarTexts)

} // namespace tst_similartexts
#include "tst_similartexts.moc"
