#include "pagerecorder.h"
#include "recordingdevice.h"
#include "sheets/printtable.h"
#include "sheets/typefloor.h"
#include "textink.h"

#include <QImage>
#include <QPainter>
#include <QtTest>
#include "testmain.h"

Q_DECLARE_METATYPE(CellFrame)

namespace tst_printtable {

namespace {

const QRectF area(10, 20, 200, 100);

bool isDark(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 128;
}

QImage whiteImage(const QSize& size = QSize(240, 150))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace

class TestPrintTable : public QObject
{
    Q_OBJECT
private slots:
    void constructors_data();
    void constructors();
    void rowPlacement();
    void requestBeyondLastColumn();
    void twoRowCellCutAtBottom();
    void zeroPercentColumns();
    void belowOneUnitDrawsNothing_data();
    void belowOneUnitDrawsNothing();
    void noHorizontalClipping();
    void frames_data();
    void frames();
    void truncatedEndPoints();
    void penKeptAfterFramedCell();
    void brushFillsBeforeText();
    void fittedTexts_data();
    void fittedTexts();
    void linesOfAList_data();
    void linesOfAList();
    void roomRecordedHoldsTheText_data();
    void roomRecordedHoldsTheText();
};

// Each constructor, and setColumns after the plain one, give the same grid;
// a count below 1 leaves no columns.
void TestPrintTable::constructors_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("count");
    QTest::addColumn<QRectF>("expected");
    const QRectF second(10 + 50, 20, 150, 30);
    QTest::newRow("plain, setColumns array") << 0 << 2 << second;
    QTest::newRow("plain, setColumns list") << 1 << 2 << second;
    QTest::newRow("array") << 2 << 2 << second;
    QTest::newRow("list") << 3 << 2 << second;
    QTest::newRow("array, count 0") << 2 << 0 << QRectF();
    QTest::newRow("plain, setColumns array, count -1") << 0 << -1 << QRectF();
}

void TestPrintTable::constructors()
{
    QFETCH(int, form);
    QFETCH(int, count);
    QFETCH(QRectF, expected);
    const double percentages[] = { 25, 75 };
    const QVector<double> list(percentages, percentages + qMax(0, count));
    RecordingDevice device;
    QPainter painter(&device);
    const CellFrame frame(1, 1, 1, 1);
    std::unique_ptr<PrintTable> table;
    switch (form) {
    case 0:
        table.reset(new PrintTable(&painter, area, frame));
        table->setColumns(percentages, count);
        break;
    case 1:
        table.reset(new PrintTable(&painter, area, frame));
        table->setColumns(list);
        break;
    case 2:
        table.reset(new PrintTable(&painter, area, percentages, count, frame));
        break;
    default:
        table.reset(new PrintTable(&painter, area, list, frame));
        break;
    }
    table->newRow(30);
    QRectF first;
    QRectF out;
    table->cell(QStringLiteral("a"), Qt::AlignLeft, 1, 1, CellFrame(), QBrush(), &first);
    table->cell(QStringLiteral("b"), Qt::AlignLeft, 1, 1, CellFrame(), QBrush(), &out);
    QCOMPARE(out, expected);
    if (expected.isNull()) {
        QVERIFY(device.texts.isEmpty());
        QVERIFY(device.lines.isEmpty());
    } else {
        QCOMPARE(first, QRectF(10, 20, 50, 30));
        QCOMPARE(device.textStrings(), QStringList({ "a", "b" }));
    }
}

void TestPrintTable::rowPlacement()
{
    RecordingDevice device;
    QPainter painter(&device);
    PrintTable table(&painter, area, QVector<double>{ 25, 25, 50 }, CellFrame(0, 0, 0, 0));
    QRectF out;
    table.newRow(30);
    table.cell(QStringLiteral("a"), Qt::AlignLeft, 1, 1, CellFrame(), QBrush(), &out);
    QCOMPARE(out, QRectF(10, 20, 50, 30));
    table.cell(QStringLiteral("b"), Qt::AlignLeft, 2, 1, CellFrame(), QBrush(), &out);
    QCOMPARE(out, QRectF(60, 20, 150, 30));
    table.newRow(25);
    table.cell(QStringLiteral("c"), Qt::AlignLeft, 1, 1, CellFrame(), QBrush(), &out);
    QCOMPARE(out, QRectF(10, 50, 50, 25));
    table.newRow(10);
    table.cell(QStringLiteral("d"), Qt::AlignLeft, 1, 1, CellFrame(), QBrush(), &out);
    QCOMPARE(out, QRectF(10, 75, 50, 10));
}

void TestPrintTable::requestBeyondLastColumn()
{
    RecordingDevice device;
    QPainter painter(&device);
    PrintTable table(&painter, area, QVector<double>{ 50, 30, 20 }, CellFrame(1, 1, 1, 1));
    table.newRow(30);
    table.cell(QStringLiteral("a"), Qt::AlignLeft);
    QRectF out;
    table.cell(QStringLiteral("b"), Qt::AlignLeft, 3, 1, CellFrame(), QBrush(), &out);
    QCOMPARE(out, QRectF(110, 20, 100, 30));
    const int linesBefore = device.lines.size();
    QRectF untouched(1, 2, 3, 4);
    table.cell(QStringLiteral("c"), Qt::AlignLeft, 1, 1, CellFrame(), QBrush(), &untouched);
    QCOMPARE(untouched, QRectF(1, 2, 3, 4));
    QCOMPARE(device.textStrings(), QStringList({ "a", "b" }));
    QCOMPARE(device.lines.size(), linesBefore);
}

void TestPrintTable::twoRowCellCutAtBottom()
{
    RecordingDevice device;
    QPainter painter(&device);
    PrintTable table(&painter, area, QVector<double>{ 50, 50 }, CellFrame(0, 0, 0, 1));
    table.newRow(70);
    table.newRow(20);
    QRectF inside;
    table.cell(QStringLiteral("a"), Qt::AlignLeft, 1, 1, CellFrame(), QBrush(), &inside);
    QCOMPARE(inside, QRectF(10, 90, 100, 20));
    table.newRow(20);
    QRectF cut;
    table.cell(QStringLiteral("b"), Qt::AlignLeft, 1, 2, CellFrame(), QBrush(), &cut);
    QCOMPARE(cut, QRectF(10, 110, 100, 10));
    QCOMPARE(device.lines.last().line, QLineF(10, 120, 110, 120));
}

void TestPrintTable::zeroPercentColumns()
{
    QImage image = whiteImage();
    RecordingDevice device;
    for (QPaintDevice* target : { static_cast<QPaintDevice*>(&image), static_cast<QPaintDevice*>(&device) }) {
        QPainter painter(target);
        PrintTable table(&painter, area, QVector<double>{ 0, 0, 50, 50 }, CellFrame(1, 1, 1, 1));
        table.newRow(30);
        QRectF hidden(1, 2, 3, 4);
        table.cell(QStringLiteral("hidden"), Qt::AlignLeft, 2, 1, CellFrame(), QBrush(Qt::red), &hidden);
        QCOMPARE(hidden, QRectF(1, 2, 3, 4));
        QRectF shown;
        table.cell(QStringLiteral("shown"), Qt::AlignLeft, 1, 1, CellFrame(), QBrush(), &shown);
        QCOMPARE(shown, QRectF(10, 20, 100, 30));
    }
    QCOMPARE(device.textStrings(), QStringList{ "shown" });
    QCOMPARE(device.lines.size(), 4);
    QVERIFY(device.fills.isEmpty());
    QVERIFY(isDark(image, 10, 35));
    QVERIFY(!isDark(image, 9, 35));
}

// Width or height below one device unit: nothing is drawn, the position
// still moves on.
void TestPrintTable::belowOneUnitDrawsNothing_data()
{
    QTest::addColumn<double>("percent");
    QTest::addColumn<double>("height");
    QTest::newRow("narrow") << 0.4 << 30.0;
    QTest::newRow("flat") << 50.0 << 0.9;
}

void TestPrintTable::belowOneUnitDrawsNothing()
{
    QFETCH(double, percent);
    QFETCH(double, height);
    RecordingDevice device;
    QPainter painter(&device);
    PrintTable table(&painter, area, QVector<double>{ percent, 10 }, CellFrame(1, 1, 1, 1));
    table.newRow(height);
    table.cell(QStringLiteral("x"), Qt::AlignLeft, 1, 1, CellFrame(), QBrush(Qt::black));
    QVERIFY(device.texts.isEmpty());
    QVERIFY(device.lines.isEmpty());
    QVERIFY(device.fills.isEmpty());
    table.newRow(30);
    table.cell(QString(), 0);
    QRectF next;
    table.cell(QString(), 0, 1, 1, CellFrame(), QBrush(), &next);
    QCOMPARE(next, QRectF(10 + 2 * percent, 20 + height, 20, 30));
}

void TestPrintTable::noHorizontalClipping()
{
    RecordingDevice device;
    QPainter painter(&device);
    PrintTable table(&painter, area, QVector<double>{ 80, 80 }, CellFrame(0, 0, 1, 0));
    table.newRow(30);
    table.cell(QString(), 0);
    QRectF out;
    table.cell(QStringLiteral("wide"), Qt::AlignLeft, 1, 1, CellFrame(), QBrush(), &out);
    QCOMPARE(out, QRectF(170, 20, 160, 30));
    QCOMPARE(device.lines.last().line, QLineF(330, 20, 330, 50));
}

// Widths of the lines of a cell at (10, 20) of 100 x 30, per side.
void TestPrintTable::frames_data()
{
    QTest::addColumn<CellFrame>("frame");
    QTest::addColumn<CellFrame>("defaultFrame");
    QTest::addColumn<QList<int>>("widths"); // left, top, right, bottom; 0 none
    const CellFrame ones(1, 1, 1, 1);
    const CellFrame noDefault(-1, -1, -1, -1);
    QTest::newRow("{2,0,0,1}") << CellFrame(2, 0, 0, 1) << ones << QList<int>{ 2, 0, 0, 1 };
    QTest::newRow("{-1,0,0,0} takes the default") << CellFrame(-1, 0, 0, 0) << CellFrame(3, 0, 1, 2)
                                                  << QList<int>{ 3, 0, 1, 2 };
    QTest::newRow("default with a negative value") << CellFrame(0, -1, 0, 0) << CellFrame(1, 1, -1, 1)
                                                   << QList<int>{ 0, 0, 0, 0 };
    QTest::newRow("default {-1,-1,-1,-1}") << noDefault << noDefault << QList<int>{ 0, 0, 0, 0 };
    QTest::newRow("own frame beside an empty default") << CellFrame(0, 2, 0, 0) << noDefault
                                                       << QList<int>{ 0, 2, 0, 0 };
    QTest::newRow("no lines") << CellFrame(0, 0, 0, 0) << ones << QList<int>{ 0, 0, 0, 0 };
}

void TestPrintTable::frames()
{
    QFETCH(CellFrame, frame);
    QFETCH(CellFrame, defaultFrame);
    QFETCH(QList<int>, widths);
    const QList<QLineF> sides = { QLineF(10, 20, 10, 50), QLineF(10, 20, 110, 20), QLineF(110, 20, 110, 50),
                                  QLineF(10, 50, 110, 50) };

    RecordingDevice device;
    QImage image = whiteImage();
    for (QPaintDevice* target : { static_cast<QPaintDevice*>(&device), static_cast<QPaintDevice*>(&image) }) {
        QPainter painter(target);
        PrintTable table(&painter, QRectF(10, 20, 200, 100), QVector<double>{ 50, 50 }, defaultFrame);
        table.newRow(30);
        table.cell(QString(), 0, 1, 1, frame);
    }

    QList<RecordedLine> expected;
    for (int side = 0; side < 4; ++side) {
        if (widths.at(side) == 0)
            continue;
        RecordedLine line;
        line.line = sides.at(side);
        line.penWidth = widths.at(side);
        expected << line;
    }
    QCOMPARE(device.lines.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(device.lines.at(i).line, expected.at(i).line);
        QCOMPARE(device.lines.at(i).penWidth, expected.at(i).penWidth);
    }

    // On pixels: a dark middle of each side that has a line, white elsewhere.
    const QList<QPoint> middles = { QPoint(10, 35), QPoint(60, 20), QPoint(110, 35), QPoint(60, 50) };
    for (int side = 0; side < 4; ++side)
        QCOMPARE(isDark(image, middles.at(side).x(), middles.at(side).y()), widths.at(side) > 0);
}

void TestPrintTable::truncatedEndPoints()
{
    RecordingDevice device;
    QPainter painter(&device);
    PrintTable table(&painter, QRectF(10.7, 20.9, 100.6, 50), QVector<double>{ 50, 50 }, CellFrame(1, 1, 1, 1));
    table.newRow(10.8);
    table.cell(QString(), 0);
    QCOMPARE(device.lines.size(), 4);
    QCOMPARE(device.lines.at(0).line, QLineF(10, 20, 10, 31));
    QCOMPARE(device.lines.at(1).line, QLineF(10, 20, 61, 20));
    QCOMPARE(device.lines.at(2).line, QLineF(61, 20, 61, 31));
    QCOMPARE(device.lines.at(3).line, QLineF(10, 31, 61, 31));
}

void TestPrintTable::penKeptAfterFramedCell()
{
    RecordingDevice device;
    QPainter painter(&device);
    const QPen pen(QBrush(Qt::blue), 3, Qt::DashLine, Qt::RoundCap, Qt::BevelJoin);
    painter.setPen(pen);
    PrintTable table(&painter, area, QVector<double>{ 50, 50 }, CellFrame(1, 1, 1, 1));
    table.newRow(30);
    table.cell(QStringLiteral("a"), Qt::AlignCenter, 1, 1, CellFrame(2, 0, 0, 1));
    QCOMPARE(painter.pen(), pen);
    QCOMPARE(device.lines.size(), 2);
    for (const RecordedLine& line : qAsConst(device.lines)) {
        QCOMPARE(line.color, QColor(Qt::blue));
        QCOMPARE(line.style, Qt::DashLine);
    }
    QCOMPARE(device.lines.at(0).penWidth, 2.0);
    QCOMPARE(device.lines.at(1).penWidth, 1.0);
}

void TestPrintTable::brushFillsBeforeText()
{
    const QColor grey(208, 208, 208);
    QImage image = whiteImage();
    RecordingDevice device;
    for (QPaintDevice* target : { static_cast<QPaintDevice*>(&image), static_cast<QPaintDevice*>(&device) }) {
        QPainter painter(target);
        PrintTable table(&painter, area, QVector<double>{ 50, 50 }, CellFrame(1, 1, 1, 1));
        table.newRow(30);
        table.cell(QStringLiteral("I"), Qt::AlignLeft | Qt::AlignVCenter, 1, 1, CellFrame(), QBrush(grey));
    }
    QCOMPARE(device.fills.size(), 1);
    QCOMPARE(device.fills.first().rect, QRectF(10, 20, 100, 30));
    QCOMPARE(device.fills.first().color, grey);
    QCOMPARE(device.textStrings(), QStringList{ "I" });
    // The text's pixels lie on the fill; the free pixels keep its colour.
    QCOMPARE(image.pixelColor(100, 25), grey);
    QCOMPARE(image.pixelColor(60, 45), grey);
    QCOMPARE(image.pixelColor(112, 35), QColor(Qt::white));
    bool textOnFill = false;
    for (int x = 11; x < 40 && !textOnFill; ++x) {
        for (int y = 21; y < 50 && !textOnFill; ++y)
            textOnFill = isDark(image, x, y);
    }
    QVERIFY(textOnFill);
}

// A text in a cell of a table that fits its texts, on an A4 printer's page
// of 1200 dpi in 10 points (167 pixels a line), as a reader sees it: the
// texts drawn and their sizes on the paper, and the ink of each painted
// alone (whole inside its field, apart from the others). A text the cell
// holds keeps its size, also where a glyph reaches out past its pen (the
// hook of a J) or its cell is drawn at a scale; one too wide or too high
// for it is set smaller, down to the paper's floor; below that it takes two
// lines, or the font's narrower cut (its letters as high), or is shortened
// visibly: a list keeps its first items and counts the others, any other
// text ends in an ellipsis; in a cell lower than the floor's letters it is
// set at the floor and not cut. Without fitting it keeps its size and is
// cut.
void TestPrintTable::fittedTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");  // a list's items, joined with " / "; else none
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QSizeF>("cell");
    QTest::addColumn<qreal>("scale");  // of the painter
    QTest::addColumn<bool>("fitting");
    QTest::addColumn<QStringList>("drawn");  // each line a pattern
    QTest::addColumn<QString>("size");  // kept, smaller (above the floor), floor
    QTest::addColumn<bool>("narrower");  // set in the font's narrower cut
    const int right = Qt::AlignRight | Qt::AlignVCenter;
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    const int leftTop = Qt::AlignLeft | Qt::AlignTop;
    const int centre = Qt::AlignCenter;
    const QStringList none;
    const QSizeF wide(3000, 250);
    // What is drawn, line by line, as patterns; most texts drawn as given.
    const auto row = [&](const char* name, const QString& text, int alignment, const QSizeF& cell,
                         const QStringList& drawn, const char* size) {
        QTest::newRow(name) << text << none << alignment << cell << 1.0 << true << drawn << QString::fromLatin1(size)
                            << false;
    };
    row("held", "12,5", centre, QSizeF(600, 250), { "12,5" }, "kept");
    for (const char* name : { "Tim Neumann", "Jonas Weber", "Yvonne Berg", "jan", "fabian", "TSV Hausen", "TuS Ems",
                              "TV Jahn" })
        row(name, QString::fromUtf8(name), left, wide, { QString::fromUtf8(name) }, "kept");
    row("J at the top left", "Julia Braun / Katrin Wolf", leftTop, wide, { "Julia Braun / Katrin Wolf" }, "kept");
    row("f at the right", "Wolf", right, wide, { "Wolf" }, "kept");
    row("J with a blank before", " Jonas Weber", left, wide, { "Jonas Weber" }, "kept");
    row("too wide, right", "167,33", right, QSizeF(500, 250), { "167,33" }, "smaller");
    row("too wide, left", "Oberschleißheim-Lustheim", leftTop, QSizeF(1800, 250), { "Oberschleißheim-Lustheim" },
        "smaller");
    row("too wide, centred", "WERTUNGSBLATT", centre, QSizeF(1200, 250), { "WERTUNGSBLATT" }, "smaller");
    row("too high", "Rad", centre, QSizeF(600, 90), { "Rad" }, "smaller");
    row("lower than the floor", "Rad", centre, QSizeF(600, 40), { "Rad" }, "floor");
    row("two lines below the floor", "Radfahrerverein Wanderlust Wolfenbüttel", leftTop, QSizeF(1500, 400),
        { "Radfahrerverein", "Wanderlust Wolfenbüttel" }, "smaller");
    row("a word shortened", "Kunstradsportgemeinschaft", left, QSizeF(1000, 250), { "Kunstradsport\\w*…" },
        "floor");
    row("a line shortened", "Kunstrad- und Einradsportgemeinschaft Oberschleißheim", left, QSizeF(1500, 250),
        { "Kunstrad- und Einrad\\w*…" }, "floor");
    // One word a blank too wide for its cell at the floor (a caption over
    // two narrow columns of a sheet on A4), on a line of its own.
    QTest::newRow("a word in the narrower cut") << "Schwierigkeit" << none << int(Qt::AlignHCenter | Qt::AlignTop)
                                                << QSizeF(665, 173) << 1.0 << true << QStringList{ "Schwierigkeit" }
                                                << "smaller" << true;
    const QStringList clubs = { "RV Blitz Hausen", "Kunstrad- und Einradsportgemeinschaft Oberschleißheim",
                                "TSV Ems", "RSV Wolfenbüttel" };
    QTest::newRow("a list held") << QString() << QStringList(clubs.mid(0, 1)) << left << QSizeF(2500, 250) << 1.0 << true
                                 << QStringList{ "RV Blitz Hausen" } << "kept" << false;
    QTest::newRow("a list counted") << QString() << clubs << left << QSizeF(2000, 250) << 1.0 << true
                                    << QStringList{ "RV Blitz Hausen \\+ 3" } << "kept" << false;
    QTest::newRow("a list on two lines") << QString() << QStringList(clubs.mid(2)) << leftTop << QSizeF(1300, 400) << 1.0 << true
                                         << QStringList{ "TSV Ems /", "RSV Wolfenbüttel" } << "smaller" << false;
    QTest::newRow("a list's first item shortened")
        << QString() << QStringList(clubs.mid(1)) << left << QSizeF(1200, 250) << 1.0 << true
        << QStringList{ "Kunstrad- und \\w+… \\+ 2" } << "floor" << false;
    // The page drawn at four fifths of its size: 10 points print as 8.
    QTest::newRow("at four fifths, held") << "Tim" << none << left << QSizeF(1500, 250) << 0.8 << true
                                          << QStringList{ "Tim" } << "kept" << false;
    QTest::newRow("at four fifths, shortened")
        << "Kunstradsportgemeinschaft" << none << left << QSizeF(1200, 250) << 0.8 << true
        << QStringList{ "Kunstradsport\\w*…" } << "floor" << false;
    QTest::newRow("too wide, not fitting") << "167,33" << none << right << QSizeF(300, 250) << 1.0 << false
                                           << QStringList{ "167,33" } << "kept" << false;
}

void TestPrintTable::fittedTexts()
{
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    QFETCH(int, alignment);
    QFETCH(QSizeF, cell);
    QFETCH(qreal, scale);
    QFETCH(bool, fitting);
    QFETCH(QStringList, drawn);
    QFETCH(QString, size);
    QFETCH(bool, narrower);
    PageRecorder printed;
    printed.setPageSize(QPageSize(QPageSize::A4));
    {
        QPainter painter(&printed);
        painter.scale(scale, scale);
        QFont font = painter.font();
        font.setPointSize(10);
        painter.setFont(font);
        PrintTable table(&painter, QRectF(QPointF(500, 500), cell), QVector<double>{ 100 }, CellFrame(1, 1, 1, 1));
        table.setFitting(fitting);
        table.newRow(cell.height());
        table.cell(items.isEmpty() ? FieldText(text) : FieldText::list(QString(), items, QStringLiteral(" / ")),
                   alignment);
        QCOMPARE(painter.font(), font);
    }
    const QStringList texts = printed.texts(0);
    QCOMPARE(texts.size(), drawn.size());
    for (int i = 0; i < drawn.size(); ++i) {
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(drawn.at(i)));
        QVERIFY2(pattern.match(texts.at(i).trimmed()).hasMatch(), qPrintable(texts.at(i)));
    }
    // Its size on the paper.
    const qreal floor = TypeFloor::printedPoints(210);
    for (const PageRecorder::Text& t : printed.pages.first()) {
        const qreal points = printed.printedPoints(t);
        if (size == QLatin1String("kept"))
            QCOMPARE(points, 10 * scale);
        else if (size == QLatin1String("floor"))
            QVERIFY2(qAbs(points - floor) < 0.01, qPrintable(QString::number(points)));
        else
            QVERIFY2(points < 10 * scale && points > floor, qPrintable(QString::number(points)));
        const int stretch = t.font.stretch();
        QCOMPARE(stretch > 0 && stretch < QFont::Unstretched, narrower);
    }
    const QStringList faults = cutOrCrowded(printed);
    if (fitting) {
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral(", "))));
        for (const TextInk& ink : textInk(printed, 0))
            QVERIFY2(ink.ink.width() + ink.blank <= cell.width() * scale, qPrintable(QString::number(ink.ink.width())));
    } else {
        QCOMPARE(faults, QStringList{ "page 1: 167,33 cut by its field" });
    }
}

// A list of clubs set on the lines it takes at a width that holds its
// longest word, in the paper's smallest type, in a rectangle as high as
// they are said to take, from a whole device unit or from between two,
// with and without a blank before each line: every club whole, none
// counted, every line's ink inside the rectangle, nothing cut or crowded.
void TestPrintTable::linesOfAList_data()
{
    QTest::addColumn<QString>("lead");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<qreal>("top");
    for (const char* lead : { "", " " }) {
        // Some of them a line whose text fills it to its last letter.
        for (const qreal width : { 1600.0, 1800.0, 1956.0, 2030.0, 2108.0, 2398.0, 2666.0, 3100.0 }) {
            // From a whole device unit, and from between two further down
            // the page (a block centred in a higher field).
            for (const qreal top : { 500.0, 1668.910353 })
                QTest::addRow("%s%g, from %g", *lead ? "a blank before, " : "", width, top)
                    << QString::fromLatin1(lead) << width << top;
        }
    }
}

void TestPrintTable::linesOfAList()
{
    QFETCH(QString, lead);
    QFETCH(qreal, width);
    QFETCH(qreal, top);
    const QStringList clubs = { "Kunstrad- und Einradsportgemeinschaft Oberschleißheim-Lustheim", "TuS Ems",
                                "Radfahrerverein Wanderlust Wolfenbüttel 1894 e.V.", "RV Adler Tübingen",
                                "Radsportgemeinschaft Einigkeit Brandenburg an der Havel", "TSV Jahn Hausen" };
    const FieldText list = FieldText::list(lead, clubs, QStringLiteral(" / "));
    PageRecorder printed;
    printed.setPageSize(QPageSize(QPageSize::A4));
    QRectF rect(500, top, width, 0);
    {
        QPainter painter(&printed);
        QFont font = painter.font();
        font.setPointSizeF(TypeFloor::printedPoints(210));
        painter.setFont(font);
        rect.setHeight(fittedLinesHeight(&painter, width, Qt::AlignLeft, list));
        QCOMPARE(painter.font(), font);
        QCOMPARE(drawFittedLines(&painter, rect, Qt::AlignLeft, list), rect.height());
    }
    const QString drawn = printed.texts(0).join(QLatin1Char(' ')).simplified().replace(QStringLiteral("- "),
                                                                                        QStringLiteral("-"));
    QCOMPARE(drawn, clubs.join(QStringLiteral(" / ")).replace(QStringLiteral("- "), QStringLiteral("-")));
    for (const TextInk& ink : textInk(printed, 0))
        QVERIFY2(rect.contains(ink.ink), qPrintable(ink.text));
    const QStringList faults = cutOrCrowded(printed);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral(", "))));
}

// A caption of a line or of several recorded in a narrow column of a table
// on an A4 printer's page of 1200 dpi, in 10 points, and the columns then
// given the room it needs in that type: drawn in them, it keeps its size
// and its lines, whole inside its field and a blank apart from the next.
void TestPrintTable::roomRecordedHoldsTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qreal>("height");
    QTest::newRow("a word") << "Schwierigkeit" << 250.0;
    QTest::newRow("a figure") << "167,33" << 250.0;
    for (const char* caption : { "Punkt-\nWert", "Lfd.\nNr.", "Übungs\nNr.", "Ausführung\nZeichen" }) {
        const QString text = QString::fromUtf8(caption);
        QTest::newRow(qPrintable(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')))) << text << 600.0;
    }
}

void TestPrintTable::roomRecordedHoldsTheText()
{
    QFETCH(QString, text);
    QFETCH(qreal, height);
    const QVector<double> shares = { 2, 98 };
    const QRectF rect(500, 500, 4000, height);
    PageRecorder printed;
    printed.setPageSize(QPageSize(QPageSize::A4));
    {
        QPainter painter(&printed);
        QFont font = painter.font();
        font.setPointSize(10);
        painter.setFont(font);
        QVector<TextRoom> needs;
        const auto draw = [&](const QVector<double>& columns) {
            PrintTable table(&painter, rect, columns, CellFrame(1, 1, 1, 1));
            table.setFitting(true);
            table.newRow(height);
            table.cell(text, Qt::AlignCenter);
            table.cell(QStringLiteral("Wert"), Qt::AlignCenter);
        };
        {
            PrintTable probe(&painter, rect, shares, CellFrame(1, 1, 1, 1));
            probe.recordNeeds(&needs);
            probe.newRow(height);
            probe.cell(text, Qt::AlignCenter);
        }
        QCOMPARE(needs.size(), 1);
        const QVector<double> columns = columnsHolding(shares, rect.width(), needs);
        QVERIFY(columns.first() > shares.first());
        draw(columns);
    }
    QStringList lines = text.split(QLatin1Char('\n'));
    lines << QStringLiteral("Wert");
    QStringList texts;
    for (const PageRecorder::Text& drawn : printed.pages.first()) {
        texts << drawn.text.split(QLatin1Char('\n'));
        QCOMPARE(printed.printedPoints(drawn), 10.0);
    }
    QCOMPARE(texts, lines);
    const QStringList faults = cutOrCrowded(printed);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral(", "))));
}

JORV_TEST_MAIN(TestPrintTable)

} // namespace tst_printtable
#include "tst_printtable.moc"
