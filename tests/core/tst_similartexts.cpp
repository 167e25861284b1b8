// The trigram similarity at the cost of the texts: isSimilar(), the search
// of a list for many texts at once and the titles matched against one text
// give what searching each trigram in the other text gives (the reference
// below), on texts of letters of both cases, letters that fold to others,
// blanks, characters beyond the basic plane (with case and without) and
// halves of them on their own; texts of millions of characters are compared
// in a moment. The index of texts names the texts similar to another
// exactly as that search does, and among those it names as holding another
// or held by it every text that a search without regard to case finds
// holding it or held by it; texts folded once compare as such a comparison
// does.
#include "core/helpers.h"
#include "core/similartexts.h"
#include "testsupport.h"

#include <QElapsedTimer>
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
    void indexAsByTheListSearch();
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
    const QString millions(2000000, QLatin1Char('a'));
    // Every trigram of a's is b's: the hits are a's positions, over the
    // trigrams of the shorter.
    QTest::newRow("long, short") << millions << QStringLiteral("aaaa") << 2000002 * 100.0 / 6;
    QTest::newRow("short, long") << QStringLiteral("AAAA") << millions << 100.0;
    QTest::newRow("long, long") << millions << QString(1000000, QLatin1Char('A')) << 2000002 * 100.0 / 1000002;
    QTest::newRow("long, long, nothing alike") << millions << QString(3000000, QLatin1Char('b')) << 0.0;
}

void TestSimilarTexts::longTexts()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(double, percent);
    QElapsedTimer timer;
    timer.start();
    double reached = -1;
    QCOMPARE(isSimilar(a, b, 75, 3, Qt::CaseInsensitive, &reached), percent > 75);
    QCOMPARE(reached, percent);
    QVector<double> percents{75};
    QCOMPARE(findMostSimilarEach({a, QStringLiteral("x")}, {b}, percents), QVector<int>{percent > 75 ? 0 : -1});
    QCOMPARE(percents.first(), percent > 75 ? percent : 0);
    reached = 75;
    QCOMPARE(SimilarTexts({a}).mostSimilar(b, &reached), percent > 75 ? 0 : -1);
    QVERIFY2(timer.elapsed() < stallMilliseconds, qPrintable(QString::number(timer.elapsed())));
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

bool ascending(const std::vector<int>& found)
{
    return std::adjacent_find(found.begin(), found.end(), std::greater_equal<int>()) == found.end();
}

} // namespace

// Lists of short texts and of texts past 500 characters (which a search
// walks in another way), probed with texts that are parts of listed ones or
// hold them, in both cases: the similar texts are those the search finds
// similar, and the texts held and holding are all among those named, with
// few others beside them.
void TestSimilarTexts::indexAsByTheListSearch()
{
    Texts texts(98);
    int holdingFound = 0;
    int holdingNamed = 0;
    int heldFound = 0;
    int heldNamed = 0;
    int similarFound = 0;
    for (int round = 0; round < 600; ++round) {
        QStringList list = texts.list(round % 20 ? 30 : 6, round % 5 ? 6 : 12);
        if (round % 20 == 0) {
            for (QString& text : list)
                text = text.repeated(int(80 + texts.next(40)));
        }
        const TextIndex index(list);
        QCOMPARE(index.size(), list.size());
        for (int probe = 0; probe < 10; ++probe) {
            const QString other = probeOf(texts, list);
            const double threshold = texts.threshold();
            const std::vector<int> similar = textsWhere(list, [&](int i) {
                double percent = 0;
                return similarBySearching(list.at(i), other, threshold, &percent);
            });
            const std::vector<int> holding = textsWhere(list, [&](int i) {
                return !other.isEmpty() && list.at(i).contains(other, Qt::CaseInsensitive);
            });
            const std::vector<int> held = textsWhere(list, [&](int i) {
                return !list.at(i).isEmpty() && other.contains(list.at(i), Qt::CaseInsensitive);
            });
            QCOMPARE(index.similar(other, threshold), similar);
            const std::vector<int> namedHolding = index.holding(other);
            const std::vector<int> namedHeld = index.heldBy(other);
            QVERIFY(ascending(namedHolding) && ascending(namedHeld));
            QVERIFY2(std::includes(namedHolding.begin(), namedHolding.end(), holding.begin(), holding.end()),
                     qPrintable(QStringLiteral("round %1: holding").arg(round)));
            QVERIFY2(std::includes(namedHeld.begin(), namedHeld.end(), held.begin(), held.end()),
                     qPrintable(QStringLiteral("round %1: held").arg(round)));
            QCOMPARE(index.empty(), textsWhere(list, [&](int i) { return list.at(i).isEmpty(); }));
            holdingFound += int(holding.size());
            holdingNamed += int(namedHolding.size());
            heldFound += int(held.size());
            heldNamed += int(namedHeld.size());
            similarFound += int(similar.size());
        }
    }
    // The probes reach every answer often, and the index names few texts
    // that are not held or holding.
    QVERIFY2(holdingFound > 3000 && heldFound > 3000 && similarFound > 3000,
             qPrintable(QStringLiteral("%1 %2 %3").arg(holdingFound).arg(heldFound).arg(similarFound)));
    QVERIFY2(holdingNamed < holdingFound * 5 / 4 && heldNamed < heldFound * 5 / 4,
             qPrintable(QStringLiteral("%1 of %2, %3 of %4").arg(holdingNamed).arg(holdingFound).arg(heldNamed).arg(heldFound)));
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
