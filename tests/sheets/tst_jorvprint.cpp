/*
 * Drives the page handling of JorvPrint on plain images, line-recording devices and real PDF
 * printers, and checks page rectangles, page counters, page marks, page counts and who owns the
 * printer. The static viewport functions are tested first, because later tests take their results
 * as given. After that a painter goes through newPage, which advances the counter, fills in the
 * viewport and may begin a printer page, and finally through print, which adds paintPage. Tests
 * that count PDF pages do so after the painting has ended, since the file is complete only then.
 * Where a painter has no device, a PrintDialogStandIn answers the print dialog in place of a user.
 */
#include "printdialogstandin.h"
#include "recordingdevice.h"
#include "sheets/jorvprint.h"
#include "testsupport.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QtTest>
#include "testmain.h"

namespace tst_jorvprint {

namespace {

// A print base whose state the tests can see and whose pages are recorded.
class TestPrint : public JorvPrint
{
public:
    using JorvPrint::outputPainter;
    using JorvPrint::ownsPrinter;
    using JorvPrint::painter;
    using JorvPrint::printer;

    // Notes the rectangle, then lets the base class paint, so a test can check how often print()
    // painted a page and where, while the recorded lines stay those of the real painting.
    void paintPage(const QRect& viewport) override
    {
        viewports << viewport;
        JorvPrint::paintPage(viewport);
    }

    // One entry per paintPage call in call order; it stays empty when a print is cancelled before
    // painting.
    QList<QRect> viewports;
};

// Sets up the caller's printer in place, because a QPrinter cannot be copied. A4 is set explicitly
// so that expected rectangles do not depend on a default page size.
void pdfPrinter(QPrinter& printer, const QString& path)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
}

// Builds a white image with a separate resolution for each axis. QImage stores whole dots per
// metre, so 10 dots per mm become 10000, which reads back as 254 dpi, and 96 / 25.4 becomes 3780,
// which reads back as 96 dpi.
QImage imageOf(const QSize& size, double dotsPerMmX, double dotsPerMmY)
{
    QImage image(size, QImage::Format_RGB32);
    // A new QImage has undefined pixels; pageMarks compares a pixel with white and needs this
    // fill.
    image.fill(Qt::white);
    image.setDotsPerMeterX(qRound(dotsPerMmX * 1000));
    image.setDotsPerMeterY(qRound(dotsPerMmY * 1000));
    return image;
}

} // namespace

// Qt Test calls each slot ending in _data first and then runs the slot of the same name once per
// row of that table. The tests share no members: each builds its own printer, painter and print,
// so rows cannot influence each other.
class TestJorvPrint : public QObject
{
    Q_OBJECT
private slots:
    void dialogWithoutScreen();
    void viewPortF_data();
    void viewPortF();
    void viewPortOfNoPrinter();
    void devicePage_data();
    void devicePage();
    void pageMarks_data();
    void pageMarks();
    void pageRange_data();
    void pageRange();
    void firstPainterKept();
    void ownPrinter_data();
    void ownPrinter();
    void ownPrinterCancelled();
    void destroyedWhileOwningPrinter();
    void printPainterForm();
    void printPainterFormCancelled();
    void printPainterFormAgain();
    void printDeviceForm_data();
    void printDeviceForm();
};

// Without a handler of its own and without a real screen the print dialog
// answers cancelled instead of waiting for a user.
void TestJorvPrint::dialogWithoutScreen()
{
    // The rest of the test relies on this platform; on a real screen the first askPrintDialog
    // would open a dialog and wait.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    QPrinter printer(QPrinter::HighResolution);
    QVERIFY(!askPrintDialog(&printer));
    {
        PrintDialogStandIn dialog;
        QVERIFY(askPrintDialog(&printer));
        QCOMPARE(printer.outputFileName(), dialog.files.value(0));
    }
    QVERIFY(!askPrintDialog(&printer));
}

// A4 at 1200 dpi: 8.27 x 11.69 inches as the page size gives them.
void TestJorvPrint::viewPortF_data()
{
    // Full A4 is 9924 x 14028 dots here. A quarter inch, 300 dots, is kept free on every side,
    // leaving 9324 x 13428. The origin counts from the printer's own margin: with 3 mm, or 144
    // dots, it is 300 - 144 = 156 while the size stays the same. With 10 mm, or 468 dots, the
    // margin already exceeds the quarter inch, so the origin is 0 and the width 9924 - 2 * 468 =
    // 8988.
    QTest::addColumn<QPageLayout::Orientation>("orientation");
    QTest::addColumn<double>("margin"); // millimetres, every side
    QTest::addColumn<QRectF>("expected");
    QTest::addColumn<QRect>("rounded");
    QTest::newRow("portrait, no margins") << QPageLayout::Portrait << 0.0 << QRectF(300, 300, 9324, 13428)
                                          << QRect(300, 300, 9324, 13428);
    QTest::newRow("landscape, no margins") << QPageLayout::Landscape << 0.0 << QRectF(300, 300, 13428, 9324)
                                           << QRect(300, 300, 13428, 9324);
    // 3 mm are 0.12 inch: 0.13 inch more on every side.
    QTest::newRow("portrait, 3 mm") << QPageLayout::Portrait << 3.0 << QRectF(156, 156, 9324, 13428)
                                    << QRect(156, 156, 9324, 13428);
    // 10 mm are 0.39 inch: the printer's own paint rectangle.
    QTest::newRow("portrait, 10 mm") << QPageLayout::Portrait << 10.0 << QRectF(0, 0, 8988, 13092)
                                     << QRect(0, 0, 8988, 13092);
    QTest::newRow("landscape, 10 mm") << QPageLayout::Landscape << 10.0 << QRectF(0, 0, 13092, 8988)
                                      << QRect(0, 0, 13092, 8988);
    // Qt's default margins of a PDF printer lie below a quarter inch.
    QTest::newRow("untouched") << QPageLayout::Portrait << -1.0 << QRectF(132, 132, 9324, 13428)
                               << QRect(132, 132, 9324, 13428);
}

void TestJorvPrint::viewPortF()
{
    QFETCH(QPageLayout::Orientation, orientation);
    QFETCH(double, margin);
    QFETCH(QRectF, expected);
    QFETCH(QRect, rounded);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    QVERIFY(printer.isValid());
    // The expected rectangles are in dots of 1200 dpi, so another resolution would make every row
    // meaningless.
    QCOMPARE(printer.resolution(), 1200);
    // The row with margin -1 skips this block and measures the printer with the page layout it was
    // created with.
    if (margin >= 0) {
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(orientation);
        printer.setPageMargins(QMarginsF(margin, margin, margin, margin), QPageLayout::Millimeter);
    }
    DebugLog log;
    const QRectF viewport = JorvPrint::viewPortF(&printer);
    // The rectangle comes from floating point arithmetic on inches, so a hundredth of a dot is
    // allowed; the integer viewPort below must match exactly.
    QVERIFY2(qAbs(viewport.x() - expected.x()) < 0.01 && qAbs(viewport.y() - expected.y()) < 0.01
                 && qAbs(viewport.width() - expected.width()) < 0.01
                 && qAbs(viewport.height() - expected.height()) < 0.01,
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(viewport.x()).arg(viewport.y()).arg(viewport.width())
                            .arg(viewport.height())));
    QCOMPARE(JorvPrint::viewPort(&printer), rounded);
    QVERIFY(log.messages.first().startsWith(QLatin1String("JorvPrint::viewPortF")));
}

void TestJorvPrint::viewPortOfNoPrinter()
{
    QImage image(100, 100, QImage::Format_RGB32);
    // A device that is not a printer, and no device at all, give a null rectangle rather than a
    // failure.
    QCOMPARE(JorvPrint::viewPort(&image), QRect());
    QCOMPARE(JorvPrint::viewPortF(nullptr), QRectF());
}

// Images: margins of 9 mm (14 mm at the bottom of a portrait page, at the
// left of a landscape one); a landscape device converts its millimetres
// across with the vertical resolution and down with the horizontal one.
void TestJorvPrint::devicePage_data()
{
    // At 10 dots per mm a portrait page loses 90 dots left, right and top and 140 at the bottom:
    // 2100 - 180 = 1920 and 2970 - 230 = 2740. In "landscape, finer down" the horizontal margins
    // use 20 dots per mm, 280 left and 180 right, so 2970 - 460 = 2510 remain. The square row has
    // the wide margin at the left, so equal sides count as landscape. At 96 dpi 14 mm are 52.9
    // dots, cut to 52, hence 34 + 52 = 86.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("dotsPerMmX");
    QTest::addColumn<double>("dotsPerMmY");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("portrait 254 dpi") << QSize(2100, 2970) << 10.0 << 10.0 << QRect(90, 90, 1920, 2740);
    QTest::newRow("landscape 254 dpi") << QSize(2970, 2100) << 10.0 << 10.0 << QRect(140, 90, 2740, 1920);
    QTest::newRow("portrait, finer down") << QSize(2100, 5940) << 10.0 << 20.0 << QRect(90, 180, 1920, 5480);
    QTest::newRow("landscape, finer down") << QSize(2970, 2100) << 10.0 << 20.0 << QRect(280, 90, 2510, 1920);
    QTest::newRow("landscape, finer across") << QSize(5940, 2100) << 20.0 << 10.0 << QRect(140, 180, 5710, 1740);
    QTest::newRow("square") << QSize(1000, 1000) << 10.0 << 10.0 << QRect(140, 90, 770, 820);
    // 96 dpi: every millimetre value truncated by itself.
    QTest::newRow("portrait 96 dpi") << QSize(794, 1123) << 96 / 25.4 << 96 / 25.4 << QRect(34, 34, 794 - 68, 1123 - 86);
}

void TestJorvPrint::devicePage()
{
    QFETCH(QSize, size);
    QFETCH(double, dotsPerMmX);
    QFETCH(double, dotsPerMmY);
    QFETCH(QRect, expected);
    QImage image = imageOf(size, dotsPerMmX, dotsPerMmY);
    QPainter painter(&image);
    TestPrint print;
    // Starts away from 0 to show that a painter already on a device keeps its count: the log names
    // page 4 and the counter leaves as 5.
    int counter = 4;
    QRect viewport;
    DebugLog log;
    QVERIFY(print.newPage(&painter, &counter, &viewport));
    QCOMPARE(viewport, expected);
    QCOMPARE(counter, 5);
    // An image is no printer, so the print neither refers to one nor owns one.
    QVERIFY(!print.printer);
    QVERIFY(!print.ownsPrinter);
    QCOMPARE(print.painter, &painter);
    QVERIFY(log.messages.first().startsWith(QLatin1String("JorvPrint::newPage( page=4 device=")));
    QVERIFY(log.has(QStringLiteral("VIEWPORT: margin= %1 / %2   size=%3 / %4 dpmi: %5 / %6")
                        .arg(expected.x())
                        .arg(expected.y())
                        .arg(expected.width())
                        .arg(expected.height())
                        .arg(image.logicalDpiX() / 25.4, 0, 'f', 6)
                        .arg(image.logicalDpiY() / 25.4, 0, 'f', 6)));
}

// The dash-dot marks at the paper's top and bottom with the tripled pen; the
// painter keeps a solid pen of a third of that width.
void TestJorvPrint::pageMarks_data()
{
    // A pen of width 0 counts as width 1, so its marks are 3 wide and the painter is left with 1;
    // width 2 gives marks of 6 and leaves 2.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("penWidth");
    QTest::addColumn<int>("markWidth");
    QTest::addColumn<int>("penAfter");
    QTest::addColumn<QLineF>("bottomMark");
    QTest::newRow("portrait, cosmetic pen") << QSize(2100, 2970) << 0 << 3 << 1 << QLineF(0, 2969, 2099, 2969);
    QTest::newRow("portrait, pen 2") << QSize(2100, 2970) << 2 << 6 << 2 << QLineF(0, 2969, 2099, 2969);
    QTest::newRow("landscape") << QSize(2970, 2100) << 1 << 3 << 1 << QLineF(0, 2149, 2969, 2149);
}

void TestJorvPrint::pageMarks()
{
    QFETCH(QSize, size);
    QFETCH(int, penWidth);
    QFETCH(int, markWidth);
    QFETCH(int, penAfter);
    QFETCH(QLineF, bottomMark);
    RecordingDevice device(size, 254);
    QPainter painter(&device);
    painter.setPen(QPen(Qt::black, penWidth));
    JorvPrint print;
    int counter = 0;
    QRect viewport;
    QVERIFY(print.newPage(&painter, &counter, &viewport));
    // newPage draws two marks and nothing else; the viewport's outline comes from print().
    QCOMPARE(device.lines.size(), 2);
    QCOMPARE(device.lines.at(0).line, QLineF(0, 0, 1, 0));
    QCOMPARE(device.lines.at(1).line, bottomMark);
    for (const RecordedLine& line : qAsConst(device.lines)) {
        QCOMPARE(line.penWidth, qreal(markWidth));
        QCOMPARE(line.style, Qt::DashDotLine);
    }
    QCOMPARE(painter.pen().width(), penAfter);
    QCOMPARE(painter.pen().style(), Qt::SolidLine);

    // On pixels the bottom mark lies on the last row of a portrait page.
    if (size.height() > size.width()) {
        QImage image = imageOf(size, 10, 10);
        QPainter imagePainter(&image);
        // A fresh print is needed, because a print stays with the first painter it was given and
        // would draw on the recording device again.
        JorvPrint imagePrint;
        counter = 0;
        QVERIFY(imagePrint.newPage(&imagePainter, &counter, &viewport));
        imagePainter.end();
        // The default pen gives marks 3 pixels wide, and the first dash of a dash-dot line is four
        // pen widths, 12 pixels, long. Column 2 therefore lies inside the dash, not in a gap.
        QCOMPARE(image.pixelColor(2, size.height() - 1), QColor(Qt::black));
        QCOMPARE(image.pixelColor(2, size.height() / 2), QColor(Qt::white));
    }
}

// New printer pages begin only for counters above 0 and not below the
// range's first page.
void TestJorvPrint::pageRange_data()
{
    // The printer's first page exists as soon as painting begins, so counter 0 adds none. Without
    // a range, counters 1 and 2 each add a page, which makes 3. With a range from 3, counters 1
    // and 2 add nothing and counter 3 adds the second page.
    QTest::addColumn<int>("fromPage");
    QTest::addColumn<int>("calls");
    QTest::addColumn<int>("pages");
    QTest::newRow("range from 3, counters 0 to 2") << 3 << 3 << 1;
    QTest::newRow("range from 3, counters 0 to 3") << 3 << 4 << 2;
    QTest::newRow("no range, counters 0 to 2") << 0 << 3 << 3;
}

void TestJorvPrint::pageRange()
{
    QFETCH(int, fromPage);
    QFETCH(int, calls);
    QFETCH(int, pages);
    const QString path = tempFilePath(QStringLiteral("range.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    pdfPrinter(printer, path);
    // A fromPage of 0 leaves the printer without a range. The upper end 9 lies above every counter
    // used here, so only the first page of the range matters.
    if (fromPage > 0)
        printer.setFromTo(fromPage, 9);
    QPainter painter;
    QVERIFY(painter.begin(&printer));
    TestPrint print;
    int counter = 0;
    for (int i = 0; i < calls; ++i) {
        QRect viewport;
        QVERIFY(print.newPage(&painter, &counter, &viewport));
        // The viewport is filled in on each call, also on those that begin no new printer page.
        QCOMPARE(viewport, JorvPrint::viewPort(&printer));
        painter.drawText(viewport, 0, QString::number(i));
    }
    QCOMPARE(counter, calls);
    QCOMPARE(print.printer, &printer);
    QVERIFY(!print.ownsPrinter);
    // Ending the painter finishes the PDF file; its pages can be counted only after that.
    QVERIFY(painter.end());
    QCOMPARE(pdfPageCount(path), pages);
}

void TestJorvPrint::firstPainterKept()
{
    RecordingDevice first;
    RecordingDevice second;
    QPainter a(&first);
    QPainter b(&second);
    TestPrint print;
    int counter = 0;
    QRect viewport;
    QVERIFY(print.newPage(&a, &counter, &viewport));
    QVERIFY(print.newPage(&b, &counter, &viewport));
    QCOMPARE(counter, 2);
    QCOMPARE(print.outputPainter, &a);
    QCOMPARE(print.painter, &a);
    // Both calls drew their two marks on the first device, although the second call named another
    // painter; the counter still advanced twice.
    QCOMPARE(first.lines.size(), 4);
    QVERIFY(second.lines.isEmpty());
}

// A painter without device: the print dialog, then a printer of its own in
// the orientation of the viewport given.
void TestJorvPrint::ownPrinter_data()
{
    // Only a viewport narrower than it is high gives portrait; equal sides and an empty rectangle
    // give landscape.
    QTest::addColumn<QRect>("shape");
    QTest::addColumn<QPageLayout::Orientation>("orientation");
    QTest::newRow("narrow") << QRect(0, 0, 100, 200) << QPageLayout::Portrait;
    QTest::newRow("wide") << QRect(0, 0, 200, 100) << QPageLayout::Landscape;
    QTest::newRow("square") << QRect(0, 0, 100, 100) << QPageLayout::Landscape;
    QTest::newRow("empty") << QRect(0, 0, 0, 0) << QPageLayout::Landscape;
}

void TestJorvPrint::ownPrinter()
{
    QFETCH(QRect, shape);
    QFETCH(QPageLayout::Orientation, orientation);
    PrintDialogStandIn dialog;
    QPainter painter;
    TestPrint print;
    // The counter starts anew with a printer of the print's own: 7 is dropped, and the first page
    // leaves it at 1.
    int counter = 7;
    QRect viewport = shape;
    DebugLog log;
    QVERIFY(print.newPage(&painter, &counter, &viewport));
    QCOMPARE(dialog.calls, 1);
    QCOMPARE(counter, 1);
    QVERIFY(print.ownsPrinter);
    QVERIFY(print.printer);
    QCOMPARE(painter.device(), print.printer);
    QCOMPARE(print.printer->resolution(), 1200);
    QCOMPARE(print.printer->pageLayout().orientation(), orientation);
    QCOMPARE(viewport, JorvPrint::viewPort(print.printer));
    QVERIFY(log.has(QStringLiteral("creating PDF- device")));
    painter.drawText(viewport, 0, QStringLiteral("eins"));

    // A further page of the same print stays on the printer it owns.
    QVERIFY(print.newPage(&counter, &viewport));
    QCOMPARE(counter, 2);
    QVERIFY(print.ownsPrinter);
    QCOMPARE(dialog.calls, 1);

    // newPage leaves its own printer open for further pages, so the caller has to end the print.
    // That ends the painter, lets go of the printer and completes the file.
    print.end();
    QVERIFY(!print.printer);
    QVERIFY(!print.ownsPrinter);
    QVERIFY(!painter.isActive());
    QCOMPARE(pdfPageCount(dialog.files.value(0)), 2);
}

void TestJorvPrint::ownPrinterCancelled()
{
    PrintDialogStandIn dialog(false);
    QPainter painter;
    TestPrint print;
    int counter = 2;
    QRect viewport(0, 0, 10, 20);
    DebugLog log;
    QVERIFY(!print.newPage(&painter, &counter, &viewport));
    QCOMPARE(dialog.calls, 1);
    // A cancelled dialog still advances the counter, but does not restart it: 2 becomes 3, where
    // an accepted one would give 1.
    QCOMPARE(counter, 3);
    QVERIFY(!print.printer);
    QVERIFY(!print.ownsPrinter);
    QVERIFY(!painter.isActive());
    QVERIFY(log.has(QStringLiteral("unable to setup the printer")));
}

void TestJorvPrint::destroyedWhileOwningPrinter()
{
    PrintDialogStandIn dialog;
    // Declared outside the block so that it outlives the print. The print's destructor has to end
    // this painter, which would otherwise still be active on a printer that is gone.
    QPainter painter;
    {
        TestPrint print;
        int counter = 0;
        QRect viewport;
        QVERIFY(print.newPage(&painter, &counter, &viewport));
        painter.drawText(viewport, 0, QStringLiteral("eins"));
        QVERIFY(print.ownsPrinter);
    }
    QVERIFY(!painter.isActive());
    QCOMPARE(pdfPageCount(dialog.files.value(0)), 1);
}

void TestJorvPrint::printPainterForm()
{
    // On a device: one page with the outline of the viewport.
    RecordingDevice device;
    QPainter painter(&device);
    TestPrint print;
    int counter = 0;
    print.print(&painter, &counter);
    QCOMPARE(counter, 1);
    // The recording device's default size gives the same rectangle as the A4 portrait image at 254
    // dpi in devicePage.
    QCOMPARE(print.viewports, QList<QRect>{ QRect(90, 90, 1920, 2740) });
    // Two page marks from newPage come first, then the four sides of the outline from paintPage.
    // The top side runs to 90 + 1920 = 2010, one more than QRect::right() would give.
    QCOMPARE(device.lines.size(), 2 + 4);
    QCOMPARE(device.lines.at(2).line, QLineF(90, 90, 2010, 90));
    QVERIFY(painter.renderHints().testFlag(QPainter::Antialiasing));
    QVERIFY(painter.renderHints().testFlag(QPainter::TextAntialiasing));
    QVERIFY(painter.renderHints().testFlag(QPainter::SmoothPixmapTransform));
    painter.end();

    // Without a device: its own printer, ended after the page.
    PrintDialogStandIn dialog;
    QPainter unbound;
    TestPrint own;
    counter = 0;
    own.print(&unbound, &counter);
    QCOMPARE(counter, 1);
    QCOMPARE(own.viewports.size(), 1);
    // print() has no viewport from its caller to shape the page, and its own printer comes out in
    // landscape.
    QVERIFY(own.viewports.first().width() > own.viewports.first().height());
    // Unlike newPage, print() ends the printer it made itself, so no call of end() is needed here.
    QVERIFY(!own.printer);
    QVERIFY(!own.ownsPrinter);
    QVERIFY(!unbound.isActive());
    QCOMPARE(pdfPageCount(dialog.files.value(0)), 1);
}

void TestJorvPrint::printPainterFormCancelled()
{
    PrintDialogStandIn dialog(false);
    QPainter unbound;
    TestPrint print;
    int counter = 0;
    print.print(&unbound, &counter);
    // The counter advances as in a cancelled newPage, but paintPage is not reached.
    QCOMPARE(counter, 1);
    QVERIFY(print.viewports.isEmpty());
    QVERIFY(!print.printer);
}

// A painter whose own print has ended paints on nothing again: the next
// print asks for a printer of its own.
void TestJorvPrint::printPainterFormAgain()
{
    PrintDialogStandIn dialog;
    QPainter unbound;
    TestPrint print;
    int counter = 0;
    print.print(&unbound, &counter);
    // The counter arrives here as 1, yet the second file has a single page, because a new printer
    // of the print's own restarts the count.
    print.print(&unbound, &counter);
    QCOMPARE(dialog.calls, 2);
    QCOMPARE(print.viewports.size(), 2);
    QCOMPARE(dialog.files.size(), 2);
    QCOMPARE(pdfPageCount(dialog.files.value(1)), 1);
}

// One page on the printer per call; a new page first for counters above 0
// that are not below the range's first page.
void TestJorvPrint::printDeviceForm_data()
{
    // Pages counts the whole file, including the page that exists once painting begins: counter 1
    // without a range therefore gives 2, while counter 2 below a range from 3 gives 1.
    QTest::addColumn<int>("counter");
    QTest::addColumn<int>("fromPage");
    QTest::addColumn<int>("pages");
    QTest::newRow("counter 0") << 0 << 0 << 1;
    QTest::newRow("counter 1") << 1 << 0 << 2;
    QTest::newRow("counter 2, range from 3") << 2 << 3 << 1;
    QTest::newRow("counter 3, range from 3") << 3 << 3 << 2;
}

void TestJorvPrint::printDeviceForm()
{
    QFETCH(int, counter);
    QFETCH(int, fromPage);
    QFETCH(int, pages);
    const QString path = tempFilePath(QStringLiteral("device.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    pdfPrinter(printer, path);
    // These margins match the "portrait, 10 mm" row of viewPortF, which is where the rectangle
    // expected below comes from.
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    if (fromPage > 0)
        printer.setFromTo(fromPage, 9);
    TestPrint print;
    const int before = counter;
    print.print(&printer, &counter);
    QCOMPARE(counter, before + 1);
    // One entry even in the rows with two PDF pages: the additional page comes from newPage, and
    // painting happens once per call.
    QCOMPARE(print.viewports, QList<QRect>{ QRect(0, 0, 8988, 13092) });
    // The painter used for a printer handed in belongs to that one call, so the print must not
    // keep a pointer to it.
    QVERIFY(!print.painter);
    QCOMPARE(pdfPageCount(path), pages);
}

JORV_TEST_MAIN(TestJorvPrint)

} // namespace tst_jorvprint
#include "tst_jorvprint.moc"
