// The trigram similarity at the cost of the texts: isSimilar(), the search
// of a list for many texts at once and the titles matched against one text
// give what searching each trigram in the other text gives (the reference
// below), on texts of letters of both cases, letters that fold to others,
// blanks, characters beyond the basic plane (with case and without) and
// halves of them on their own; texts of millions of characters are compared
// in a moment.
#include "core/helpers.h"
#include "core/similartexts.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QtTest>
#include "testmain.h"

#include <cmath>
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

JORV_TEST_MAIN(TestSimilarTexts)

} // namespace tst_similartexts
#include "tst_similartexts.moc"
