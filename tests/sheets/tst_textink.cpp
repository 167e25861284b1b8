// Where the ink of a printed text lies, as the page tests measure it
// (textInk(): the texts of a page painted one after the other on one reused
// canvas, empty lines told at once, a line's ink looked for from its ends):
// the very box the plain measure finds (referenceInkBox(): each text painted
// alone on an image of its own, every pixel looked at), for hundreds of
// generated texts and for the texts at the edges of what has ink.
#include "pagerecorder.h"
#include "testsupport.h"
#include "textink.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>
#include "testmain.h"

#include <cmath>

namespace tst_textink {

namespace {

const QStringList families = { QStringLiteral("DejaVu Sans"),           QStringLiteral("DejaVu Serif"),
                               QStringLiteral("DejaVu Sans Mono"),      QStringLiteral("DejaVu Sans Condensed"),
                               QStringLiteral("DejaVu Serif Condensed"), QStringLiteral("DejaVu Sans Light"),
                               QStringLiteral("OpenSymbol") };

// What the generated texts are made of: narrow and wide glyphs, glyphs whose
// ink reaches left of their start or past their advance, accented letters,
// letters with combining marks (one and two), marks without a letter, other
// scripts (one written from right to left), a letter no font has, and
// blanks of several widths (the zero-width one the recorder drops).
const QStringList pieces = {
    QStringLiteral("i"), QStringLiteral("l"), QStringLiteral("."), QStringLiteral(","), QStringLiteral("'"),
    QStringLiteral("|"), QStringLiteral("!"), QStringLiteral("1"), QStringLiteral("W"), QStringLiteral("M"),
    QStringLiteral("@"), QStringLiteral("%"), QStringLiteral("m"), QStringLiteral("0"), QStringLiteral("7"),
    QStringLiteral("-"), QStringLiteral(":"), QStringLiteral("("), QStringLiteral("/"), QStringLiteral("_"),
    QStringLiteral("j"), QStringLiteral("f"), QStringLiteral("J"), QStringLiteral("y"), QStringLiteral("g"),
    QStringLiteral("Q"), QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("V"), QStringLiteral("a"),
    QStringLiteral("\u2014"), QStringLiteral("\u2030"), QStringLiteral("\u0416"), QStringLiteral("\u0429"),
    QStringLiteral("\u2211"), QStringLiteral("\u0192"), QStringLiteral("\u0283"), QStringLiteral("\u03A9"),
    QStringLiteral("\u03BB"), QStringLiteral("\u00E4"), QStringLiteral("\u00D6"), QStringLiteral("\u00DF"),
    QStringLiteral("\u00E9"), QStringLiteral("\u00C5"), QStringLiteral("\u00F1"), QStringLiteral("\u00C7"),
    QStringLiteral("\u0142"), QStringLiteral("\u0218"), QStringLiteral("e\u0301"), QStringLiteral("o\u0308"),
    QStringLiteral("c\u0327"), QStringLiteral("s\u0323"), QStringLiteral("A\u030A"), QStringLiteral("e\u0301\u0308"),
    QStringLiteral("\u0301"), QStringLiteral("\u05E9\u05DC"), QStringLiteral("\u6F22"), QStringLiteral(" "),
    QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("\u00A0"), QStringLiteral("\u2009"),
    QStringLiteral("\u200B"),
};

qreal between(QRandomGenerator& random, qreal lowest, qreal highest)
{
    return lowest + random.bounded(highest - lowest);
}

QString blanks(QRandomGenerator& random, int most)
{
    return QString(int(random.bounded(1, most + 1)), QLatin1Char(' '));
}

// A text of 0 to 12 pieces, or of 12 to 50 where long is asked; now and then
// blanks only, or blanks before or after it.
QString generatedText(QRandomGenerator& random, bool longText)
{
    if (random.bounded(12) == 0)
        return blanks(random, 12);
    QString text;
    for (int count = int(longText ? random.bounded(12, 51) : random.bounded(13)); count > 0; --count)
        text += pieces.at(int(random.bounded(pieces.size())));
    if (random.bounded(4) == 0)
        text.prepend(blanks(random, 4));
    if (random.bounded(4) == 0)
        text.append(blanks(random, 4));
    return text;
}

// How the generated texts were drawn, to tell that each way was drawn.
struct Drawn
{
    int turned = 0;      // painter rotated by a quarter, a half or any angle
    int scaled = 0;
    int clipped = 0;     // drawn in a clip
    int inBox = 0;       // laid out in a box narrower than the text
};

// One generated text drawn by the painter: a font of the test fonts at a
// size of small type (any length) or of large type (a short text), bold,
// italic, underlined or not; at a fractional place, now and then scaled,
// turned or sheared, drawn in a clip or in a box it overhangs.
void drawGenerated(QPainter& painter, QRandomGenerator& random, Drawn& drawn)
{
    const bool large = random.bounded(5) == 0;
    QFont font(families.at(int(random.bounded(families.size()))));
    if (random.bounded(10) == 0)
        font.setPixelSize(int(random.bounded(8, 120)));
    else
        font.setPointSizeF(large ? between(random, 12.0, 20.0) : between(random, 3.0, 10.0));
    font.setBold(random.bounded(3) == 0);
    font.setItalic(random.bounded(3) == 0);
    font.setUnderline(random.bounded(15) == 0);
    const QString text = generatedText(random, !large && random.bounded(3) == 0);
    painter.save();
    painter.setFont(font);
    // Each draw of the generator in a statement of its own: the same texts
    // whatever order a compiler evaluates a call's arguments in.
    const qreal x = between(random, -300.0, 9000.0);
    painter.translate(x, between(random, -300.0, 13000.0));
    switch (random.bounded(12)) {
    case 0:
    case 1:
        painter.rotate(90 * int(random.bounded(1, 4)));
        ++drawn.turned;
        break;
    case 2:
        if (text.size() <= 16) {
            painter.rotate(between(random, -180.0, 180.0));
            ++drawn.turned;
        }
        break;
    case 3:
        if (!large) {
            const qreal factor = between(random, 0.3, 2.0);
            const qreal across = random.bounded(3) == 0 ? between(random, 0.3, 2.0) : factor;
            painter.scale(factor, across);
            ++drawn.scaled;
        }
        break;
    case 4:
        painter.shear(between(random, -0.4, 0.4), 0);
        break;
    default:
        break;
    }
    const qreal atX = random.bounded(100.0);
    const QPointF at(atX, random.bounded(100.0) + 200);
    if (random.bounded(4) == 0) {
        const qreal left = at.x() - random.bounded(50.0);
        const qreal top = at.y() - random.bounded(300.0);
        const qreal width = between(random, 10.0, 2000.0);
        painter.setClipRect(QRectF(left, top, width, between(random, 10.0, 400.0)));
        ++drawn.clipped;
    }
    if (random.bounded(4) == 0) {
        const qreal width = painter.fontMetrics().horizontalAdvance(text) * between(random, 0.2, 1.0);
        const qreal height = between(random, 20.0, 400.0);
        int flags = random.bounded(2) == 0 ? int(Qt::AlignLeft) : int(Qt::AlignRight | Qt::AlignVCenter);
        if (random.bounded(2) == 0)
            flags |= Qt::TextDontClip;
        painter.drawText(QRectF(at, QSizeF(width, height)), flags, text);
        ++drawn.inBox;
    } else {
        painter.drawText(at, text);
    }
    painter.restore();
}

QString described(const PageRecorder::Text& text)
{
    const QTransform& t = text.transform;
    return QStringLiteral("'%1' in %2 at (%3, %4), transform %5 %6 %7 %8 %9 %10")
        .arg(text.text, text.font.toString())
        .arg(text.origin.x())
        .arg(text.origin.y())
        .arg(t.m11())
        .arg(t.m12())
        .arg(t.m21())
        .arg(t.m22())
        .arg(t.dx())
        .arg(t.dy());
}

QString described(const QRectF& box)
{
    return box.isNull() ? QStringLiteral("none")
                        : QStringLiteral("(%1, %2 %3x%4)").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height());
}

// The ink of each text of a page, by the reference and by the page tests'
// measure. The toolkit may set a glyph a fraction of a pixel apart in its
// first paintings on either kind of image (its font engines hint the
// outlines of a face all sizes share) and so move a pixel of ink across half
// covered: the measurements returned come after each measure has painted the
// page once.
struct Measured
{
    QList<QRectF> reference;
    QList<TextInk> inks;
};

Measured measured(const PageRecorder& printed, int page)
{
    Measured result;
    for (int round = 0; round < 2; ++round) {
        result.reference.clear();
        for (const PageRecorder::Text& text : printed.pages.at(page))
            result.reference << referenceInkBox(text, printed.resolution());
        result.inks = textInk(printed, page);
    }
    return result;
}

} // namespace

class TestTextInk : public QObject
{
    Q_OBJECT
private slots:
    void edgeCases_data();
    void edgeCases();
    void generatedTexts();
};

void TestTextInk::edgeCases_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underlined");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<bool>("inked");
    QTest::addColumn<bool>("leftOfStart");

    const QString sans = QStringLiteral("DejaVu Sans");
    const QString serif = QStringLiteral("DejaVu Serif");
    // A zero-width space: a text item the recorder keeps as an empty text.
    QTest::newRow("empty") << sans << false << false << QStringLiteral("\u200B") << QString() << false << false;
    QTest::newRow("blanks") << sans << false << false << QStringLiteral("     ") << QStringLiteral("     ") << false
                            << false;
    QTest::newRow("blanks of other widths") << serif << true << false << QStringLiteral("\u00A0\u2009 ")
                                            << QStringLiteral("\u00A0\u2009 ") << false << false;
    QTest::newRow("dot") << sans << false << false << QStringLiteral(".") << QStringLiteral(".") << true << false;
    QTest::newRow("dot after blanks") << serif << false << false << QStringLiteral("   .")
                                      << QStringLiteral("   .") << true << false;
    // Glyphs whose ink begins left of where the text starts.
    QTest::newRow("italic f") << serif << true << false << QStringLiteral("f") << QStringLiteral("f") << true << true;
    QTest::newRow("j") << sans << false << false << QStringLiteral("j") << QStringLiteral("j") << true << true;
    QTest::newRow("mark without letter") << sans << false << false << QStringLiteral("\u0301")
                                         << QStringLiteral("\u0301") << true << true;
    // Blanks whose only ink is their underline.
    QTest::newRow("underlined blanks") << sans << false << true << QStringLiteral("   ") << QStringLiteral("   ")
                                       << true << false;
}

// The edge cases of ink, each drawn alone at 10 pt at a fractional place:
// both measures find the same box, and it is the one a reader sees: none for
// a text without ink, and a small box on the line for a dot.
void TestTextInk::edgeCases()
{
    QFETCH(QString, family);
    QFETCH(bool, italic);
    QFETCH(bool, underlined);
    QFETCH(QString, text);
    QFETCH(QString, recorded);
    QFETCH(bool, inked);
    QFETCH(bool, leftOfStart);

    PageRecorder printed;
    {
        QPainter painter(&printed);
        QFont font(family);
        font.setPointSizeF(10);
        font.setItalic(italic);
        font.setUnderline(underlined);
        painter.setFont(font);
        painter.drawText(QPointF(1000.25, 2000.5), text);
    }
    QCOMPARE(printed.texts(0), QStringList{ recorded });
    const PageRecorder::Text& drawn = printed.pages.at(0).at(0);
    const Measured ink = measured(printed, 0);
    const QRectF reference = ink.reference.at(0);
    const QList<TextInk>& inks = ink.inks;
    QCOMPARE(inks.at(0).ink, reference);
    QCOMPARE(!reference.isNull(), inked);
    if (!inked)
        return;
    QCOMPARE(reference.left() < std::floor(drawn.at.x()), leftOfStart);
    if (text.trimmed() == QLatin1String(".")) {
        QVERIFY2(inks.at(0).line.contains(reference), qPrintable(described(reference)));
        QVERIFY2(reference.width() < inks.at(0).blank && reference.height() < inks.at(0).blank,
                 qPrintable(described(reference)));
    }
}

// Hundreds of generated texts (empty, blanks only, short and long, with
// marks, wide and narrow glyphs, in every test font, bold and italic, small
// and large type, turned, scaled, clipped, overhanging their box), drawn
// eighty to a page as a page draws them, large ones among small: the page
// tests' measure finds the reference's box for each.
void TestTextInk::generatedTexts()
{
    QRandomGenerator random(20261216);
    // Under the sanitizers, which look for memory faults in the same code,
    // the first of the pages.
    const int pages = sanitizedBuild ? 1 : 3;
    Drawn drawn;
    PageRecorder printed;
    {
        QPainter painter(&printed);
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                printed.newPage();
            for (int i = 0; i < 80; ++i)
                drawGenerated(painter, random, drawn);
        }
    }
    QCOMPARE(printed.pages.size(), pages);
    int texts = 0, inked = 0, blank = 0, leftOfStart = 0, pastField = 0;
    QStringList found;
    for (int page = 0; page < pages; ++page) {
        const QList<PageRecorder::Text>& drawnTexts = printed.pages.at(page);
        const Measured ink = measured(printed, page);
        const QList<QRectF>& reference = ink.reference;
        const QList<TextInk>& inks = ink.inks;
        QCOMPARE(inks.size(), drawnTexts.size());
        for (int i = 0; i < inks.size(); ++i) {
            const PageRecorder::Text& text = drawnTexts.at(i);
            ++texts;
            if (inks.at(i).ink != reference.at(i))
                found << QStringLiteral("page %1, text %2: %3 has %4 against %5")
                             .arg(page + 1)
                             .arg(i + 1)
                             .arg(described(text), described(inks.at(i).ink), described(reference.at(i)));
            if (reference.at(i).isNull()) {
                ++blank;
                continue;
            }
            ++inked;
            if (text.transform.type() <= QTransform::TxTranslate && reference.at(i).left() < std::floor(text.at.x()))
                ++leftOfStart;
            if (!text.field.isNull() && !text.field.contains(reference.at(i)))
                ++pastField;
        }
    }
    QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 of %2 texts: %3")
                                              .arg(found.size())
                                              .arg(texts)
                                              .arg(found.mid(0, 5).join(QStringLiteral("; ")))));
    // Every kind of text and every way of drawing it was there to compare.
    const QString tally = QStringLiteral("%1 texts, %2 inked, %3 without ink, %4 with ink left of their start, "
                                         "%5 past their field, %6 turned, %7 scaled, %8 clipped, %9 in a box")
                              .arg(texts)
                              .arg(inked)
                              .arg(blank)
                              .arg(leftOfStart)
                              .arg(pastField)
                              .arg(drawn.turned)
                              .arg(drawn.scaled)
                              .arg(drawn.clipped)
                              .arg(drawn.inBox);
    qInfo("%s", qPrintable(tally));
    QVERIFY2(texts >= pages * 80 && blank >= pages && inked >= pages * 60, qPrintable(tally));
    QVERIFY2(leftOfStart >= pages && pastField >= pages, qPrintable(tally));
    QVERIFY2(drawn.turned >= pages * 5 && drawn.scaled >= pages * 2 && drawn.clipped >= pages * 10
                 && drawn.inBox >= pages * 10,
             qPrintable(tally));
}

JORV_TEST_MAIN(TestTextInk)

} // namespace tst_textink
#include "tst_textink.moc"
