// The print preview dialog with its tool bar, zoom and picture export, and
// the printer that records pages as pictures.
#include "documents/documentservices.h"
#include "documents/previewprinter.h"
#include "documents/printpreview.h"
#include "filechoice.h"
#include "frame/documentseam.h"
#include "frame/jorvdecimalbox.h"
#include "frame/jorvdialog.h"
#include "testsupport.h"
#include "typedinput.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPicture>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <QtTest>
#include "testmain.h"

namespace tst_printpreview {

namespace {

// Paints pages on every printer it is asked to: page i (from 0) gets a black
// square of 10 pixels at (10 + 20 i, 10), its mark.
class PagePainter : public QObject
{
public:
    // The painter must outlive the previews connected to it. The tests declare it before the
    // preview, so it is destroyed after it.
    explicit PagePainter(int pages) : pages(pages) {}

    // Connected to paintRequested. Printer and creator are noted before anything is drawn, so the
    // record shows the state in which the preview handed the printer over.
    void paint(QPrinter* printer)
    {
        printers << printer;
        creators << printer->creator();
        QPainter painter(printer);
        for (int i = 0; i < pages; ++i) {
            // A page is started only between two pages: the painter begins on the first one, and a
            // call before it would leave an empty page at the front.
            if (i > 0)
                printer->newPage();
            painter.fillRect(markOf(i), Qt::black);
        }
    }

    // Thirty marks fit across a page; then they start again on the left.
    static QRect markOf(int page) { return QRect(10 + 20 * (page % 30), 10, 10, 10); }

    int pages;
    // One entry for each paint, a refresh of the preview included. The pointers are not owned and
    // only serve to be compared, as a printer may be gone with its preview.
    QList<QPrinter*> printers;
    QStringList creators;
};

// Looks for the object name, not the text shown. The result is null if there is no such action.
QAction* action(PrintPreview& preview, const char* name)
{
    return preview.findChild<QAction*>(QLatin1String(name));
}

JorvDecimalBox* zoomBox(PrintPreview& preview)
{
    return preview.findChild<JorvDecimalBox*>(QStringLiteral("zoomFactor"));
}

QLineEdit* zoomEdit(PrintPreview& preview)
{
    return zoomBox(preview)->findChild<QLineEdit*>();
}

// The list of zooms of the tool button beside the zoom box.
QList<QAction*> zoomChoices(PrintPreview& preview)
{
    return preview.findChild<QToolButton*>(QStringLiteral("zoomChoices"))->menu()->actions();
}

// A zoom as the zoom box shows it: one decimal, in the program's mark (a
// comma while no database says otherwise), then "%".
QString zoomText(qreal factor)
{
    // For example 0.755 becomes 75.5, then "75,5" and at last "75,5%".
    return QString::number(factor * 100, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')) + QLatin1Char('%');
}

// Both fit actions are looked at, since either one means that the zoom follows the window instead
// of a number.
bool fitting(PrintPreview& preview)
{
    return action(preview, "fitWidth")->isChecked() || action(preview, "fitPage")->isChecked();
}

// A preview showing the painter's pages.
std::unique_ptr<PrintPreview> previewOf(PagePainter& pages)
{
    // The signal is connected before the update, because the update is what asks for the pages;
    // the other way round the preview would stay without them. The explicit update also spares the
    // tests from showing the window.
    auto preview = std::make_unique<PrintPreview>();
    QObject::connect(preview.get(), &PrintPreview::paintRequested, &pages, &PagePainter::paint);
    preview->previewWidget()->updatePreview();
    return preview;
}

// Exports the painter's pages as pictures into the file, under the PNG filter.
void exportPictures(PromptRecorder& recorder, PagePainter& pages, const QString& path)
{
    // The preview lives only as long as this call, so callers check the files, the recorder and
    // the painter, not the preview.
    auto preview = previewOf(pages);
    // The choice is queued before the trigger, because the file dialog is answered while the
    // trigger is still running.
    chooseFile(recorder, path, QStringLiteral("PNG"));
    action(*preview, "picture")->trigger();
}

// Compares the exact colour, so callers ask for points well inside a mark or well outside it,
// where no smoothed edge can lie.
bool isBlack(const QImage& image, const QPoint& at)
{
    return image.pixel(at) == qRgb(0, 0, 0);
}

bool isWhite(const QImage& image, const QPoint& at)
{
    return image.pixel(at) == qRgb(255, 255, 255);
}

// An editor dialog whose contents are one line of text.
class TextDialog : public JorvDialog
{
public:
    TextDialog() : JorvDialog(nullptr, nullptr, nullptr, QPixmap()) {}
    void printContents(QPainter* painter, int* page, int) override
    {
        // The count is raised by one for the single page drawn, which editorPreview expects to see
        // as one page.
        ++*page;
        painter->drawText(QPointF(100, 100), QStringLiteral("Editor"));
    }
};

} // namespace

// The functions ending in _data fill the table for the test of the same name, which Qt Test then
// runs once for each row.
class TestPrintPreview : public QObject
{
    Q_OBJECT
private slots:
    void toolBarInOrder();
    void opensFittedToWidth();
    void typedZoom_data();
    void typedZoom();
    void typedZoomSurvivesNewLayout();
    void zoomItem();
    void closedWithARefusedZoom_data();
    void closedWithARefusedZoom();
    void navigation_data();
    void navigation();
    void pictureOfAllPages();
    void pictureSuffixFromFilter();
    void longDocumentInSeveralPictures();
    void pictureNotSaved();
    void pdfAction();
    void pdfNotWritten_data();
    void pdfNotWritten();
    void printSetsCreator();
    void printerChoice();
    void recorderStartsAfresh();
    void editorPreview();
};

void TestPrintPreview::toolBarInOrder()
{
    PrintPreview preview;
    auto* bar = preview.findChild<QToolBar*>();
    QVERIFY(bar);
    QVERIFY(!bar->isFloatable());
    QVERIFY(!bar->isMovable());
    QStringList items;
    // Separators become "|", embedded widgets are listed by object name because their action has
    // no text of its own to compare, and the rest by text. Order and grouping are thus checked in
    // one comparison.
    for (QAction* item : bar->actions()) {
        if (item->isSeparator())
            items << QStringLiteral("|");
        else if (auto* widgetAction = qobject_cast<QWidgetAction*>(item))
            items << widgetAction->defaultWidget()->objectName();
        else
            items << item->text();
    }
    QCOMPARE(items, QStringList({"Print", "PDF", "Picture", "|", "Previous page", "Next page", "pageNumber",
                                 "pageCount", "|", "Zoom out", "Zoom in", "zoomFactor", "zoomChoices", "|",
                                 "Fit width", "Fit page"}));
    QCOMPARE(preview.windowTitle(), QStringLiteral("Print Preview"));
    QCOMPARE(zoomBox(preview)->suffix(), QStringLiteral("%"));
    QStringList zoomItems;
    for (const QAction* item : zoomChoices(preview))
        zoomItems << item->text();
    QCOMPARE(zoomItems, QStringList({"50%", "75%", "90%", "100%", "110%", "125%", "150%"}));
    QVERIFY(preview.width() <= 800);
}

void TestPrintPreview::opensFittedToWidth()
{
    PagePainter pages(1);
    auto preview = previewOf(pages);
    // No fit was asked for: the width is what a new preview starts with.
    QVERIFY(action(*preview, "fitWidth")->isChecked());
    QVERIFY(!action(*preview, "fitPage")->isChecked());
    QCOMPARE(preview->previewWidget()->zoomMode(), QPrintPreviewWidget::FitToWidth);

    // The fitted zoom depends on the window size, so the step is checked against the value found
    // and not against a fixed number.
    const qreal before = preview->previewWidget()->zoomFactor();
    // One step multiplies the zoom by 1.1 and ends the fitting, so that a later resize does not
    // undo it.
    action(*preview, "zoomIn")->trigger();
    QVERIFY(!fitting(*preview));
    QVERIFY(qAbs(preview->previewWidget()->zoomFactor() - before * 1.1) < 1e-6);
    QCOMPARE(zoomEdit(*preview)->text(), zoomText(preview->previewWidget()->zoomFactor()));

    action(*preview, "fitPage")->trigger();
    QVERIFY(action(*preview, "fitPage")->isChecked());
    QCOMPARE(preview->previewWidget()->zoomMode(), QPrintPreviewWidget::FitInView);
    // Starts from the other fit mode, so leaving it is checked from both.
    action(*preview, "zoomOut")->trigger();
    QVERIFY(!fitting(*preview));
    action(*preview, "fitWidth")->trigger();
    QVERIFY(action(*preview, "fitWidth")->isChecked());
    QCOMPARE(preview->previewWidget()->zoomMode(), QPrintPreviewWidget::FitToWidth);
}

void TestPrintPreview::typedZoom_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");    // after typing
    QTest::addColumn<double>("factor");    // 0: not taken, the preview stays fitted
    QTest::addColumn<QString>("after");    // after Return
    QTest::addColumn<QString>("refusal");  // said in a warning on Return

    // The rows are kept apart from the system language, since each must give the same result under
    // every one. A factor of 0 marks a text that is refused.
    const struct
    {
        const char* typed;
        const char* shown;
        double factor;
        const char* after;
        const char* refusal;
    } rows[] = {
        { "250", "250", 2.5, "250,0%", "" },
        { "250%", "250%", 2.5, "250,0%", "" },
        { "250 %", "250 %", 2.5, "250,0%", "" },
        { "125.0", "125.0", 1.25, "125,0%", "" },
        { "75,5", "75,5", 0.755, "75,5%", "" },
        { "12,5%", "12,5%", 0.125, "12,5%", "" },
        { "2,5", "2,5", 0.025, "2,5%", "" },
        { "2.5", "2.5", 0.025, "2,5%", "" },
        { "45,30", "45,30", 0.453, "45,3%", "" },
        { "45.30", "45.30", 0.453, "45,3%", "" },
        { "1,234", "1,234", 0, "1,234", "<b>1,234</b> hat zu viele Nachkommastellen; hier sind höchstens 1 möglich." },
        { "12,55%", "12,55%", 0, "12,55%",
          "<b>12,55</b> hat zu viele Nachkommastellen; hier sind höchstens 1 möglich." },
        { "1.2,5", "1.2,5", 0, "1.2,5",
          "<b>1.2,5</b> hat mehr als ein Dezimalzeichen; Komma und Punkt stehen beide für das Dezimalzeichen." },
        { "x", "x", 0, "x",
          "<b>x</b> ist keine Zahl; eine Zahl hat Ziffern und höchstens ein Komma oder einen Punkt als "
          "Dezimalzeichen." },
        // Above 1000 the text stays, refused.
        { "12345", "12345", 0, "12345", "<b>12345</b> ist größer als 1000,0 und hier nicht möglich." },
        { "1000,5%", "1000,5%", 0, "1000,5%", "<b>1000,5</b> ist größer als 1000,0 und hier nicht möglich." },
    };
    // Running all rows under each language shows that comma and point are read the same way
    // whatever the system uses as its decimal mark.
    for (const QString& locale : systemLanguages()) {
        for (const auto& row : rows) {
            // The language is part of the row name, so a failure tells which one it was. The
            // refusals are read as UTF-8 because they contain umlauts; the typed texts are plain
            // ASCII.
            QTest::addRow("%s, %s", row.typed, qPrintable(locale))
                << locale << QString::fromLatin1(row.typed) << QString::fromLatin1(row.shown)
                << row.factor << QString::fromLatin1(row.after) << QString::fromUtf8(row.refusal);
        }
    }
}

void TestPrintPreview::typedZoom()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(double, factor);
    QFETCH(QString, after);
    QFETCH(QString, refusal);
    // Set before the preview exists, so that its widgets are built under this language.
    const SystemLanguage language(locale);
    PromptRecorder recorder;
    PagePainter pages(1);
    auto preview = previewOf(pages);
    preview->show();
    JorvDecimalBox* box = zoomBox(*preview);
    QLineEdit* edit = zoomEdit(*preview);
    // Kept because the warning quotes it as the zoom that Esc would bring back.
    const QString fittedText = edit->text();
    QCOMPARE(fittedText, zoomText(preview->previewWidget()->zoomFactor()));
    const qreal fitted = preview->previewWidget()->zoomFactor();
    // Everything is selected first, so the typed text replaces the fitted zoom instead of being
    // added to it.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, typed);
    QCOMPARE(edit->text(), shown);
    // The pages follow once the zoom is taken, not while it is typed.
    QCOMPARE(preview->previewWidget()->zoomFactor(), fitted);
    QTest::keyClick(box, Qt::Key_Return);
    // A refused text leaves the fitted zoom in force. A taken one is divided by 100: "12,5%" gives
    // 0.125.
    QCOMPARE(preview->previewWidget()->zoomFactor(), factor > 0 ? factor : fitted);
    // Only a zoom that was taken ends the fitting; after a refusal the preview goes on following
    // the window.
    QCOMPARE(fitting(*preview), factor == 0);
    // A taken zoom is written anew with one decimal and the percent sign, so "45.30" becomes
    // "45,3%". A refused text stays as it was typed, to be corrected.
    QCOMPARE(edit->text(), after);
    // Drawn without the text selected by Return, whose glyphs on the
    // selection's colour may come out reddish.
    edit->deselect();
    if (refusal.isEmpty()) {
        QVERIFY(recorder.prompts.isEmpty());
        QCOMPARE(redPixels(box), 0);
        return;
    }
    // The refused text is marked in red in the box, in addition to the warning.
    QVERIFY(redPixels(box) > 0);
    QCOMPARE(recorder.prompts.size(), 1);
    QCOMPARE(recorder.prompts.first().icon, int(QMessageBox::Warning));
    // The refusal quotes the number without the percent sign, as for "12,55%", which is named as
    // 12,55.
    QCOMPARE(recorder.prompts.first().text,
             refusal + QStringLiteral("<br>Bitte korrigieren Sie die Zahl; mit Esc bleibt es bei %1.").arg(fittedText));
    // Escape shows the zoom again.
    QTest::keyClick(box, Qt::Key_Escape);
    // Both the text and the colour must go back, so no trace of the refused entry is left.
    QCOMPARE(edit->text(), zoomText(preview->previewWidget()->zoomFactor()));
    QCOMPARE(redPixels(box), 0);
}

// Text typed into the zoom box stays while the pages are laid out anew.
void TestPrintPreview::typedZoomSurvivesNewLayout()
{
    PromptRecorder recorder;
    PagePainter pages(2);
    auto preview = previewOf(pages);
    JorvDecimalBox* box = zoomBox(*preview);
    QLineEdit* edit = zoomEdit(*preview);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    // The text ends in a comma and is deliberately unfinished: rewriting the box at this moment
    // would lose what the user is typing.
    QTest::keyClicks(box, QStringLiteral("80,"));
    // The preview is fitted to the width, so a wider window changes its zoom. The update and the
    // change of page are two more occasions on which the box might be filled again.
    preview->resize(preview->width() + 50, preview->height());
    preview->previewWidget()->updatePreview();
    preview->previewWidget()->setCurrentPage(2);
    QCOMPARE(edit->text(), QStringLiteral("80,"));
    // The 5 completes the "80," still standing there. Had the text been replaced or the cursor
    // moved, the result would not be 80,5 and the factor not 0.805.
    QTest::keyClicks(box, QStringLiteral("5"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(preview->previewWidget()->zoomFactor(), 0.805);
    QCOMPARE(edit->text(), QStringLiteral("80,5%"));
    // Zooming replaces what the box shows.
    action(*preview, "zoomIn")->trigger();
    QCOMPARE(edit->text(), zoomText(preview->previewWidget()->zoomFactor()));
    QVERIFY(recorder.prompts.isEmpty());
}

void TestPrintPreview::zoomItem()
{
    PagePainter pages(1);
    auto preview = previewOf(pages);
    // The list starts with 50%, so index 1 is 75%.
    zoomChoices(*preview).at(1)->trigger();
    QCOMPARE(preview->previewWidget()->zoomFactor(), 0.75);
    QCOMPARE(zoomEdit(*preview)->text(), QStringLiteral("75,0%"));
    QVERIFY(!fitting(*preview));
}

void TestPrintPreview::closedWithARefusedZoom_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("window closed") << "window";
}

// The preview stores nothing: a zoom refused in its box never holds it open.
void TestPrintPreview::closedWithARefusedZoom()
{
    QFETCH(QString, how);
    PromptRecorder recorder;
    PagePainter pages(1);
    auto preview = previewOf(pages);
    preview->show();
    // Keyboard focus goes only to widgets of the active window, and the test depends on the box
    // gaining and then losing it.
    QApplication::setActiveWindow(preview.get());
    JorvDecimalBox* box = zoomBox(*preview);
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(box, QStringLiteral("x"));
    // Moving the focus away makes the box judge its text. Unlike Return, this marks the refusal
    // without showing a warning, as the empty list of prompts at the end confirms.
    preview->previewWidget()->setFocus(Qt::TabFocusReason);
    QVERIFY(box->showsRefusal());
    // Escape goes to the pages and not to the box, where it would only bring back the last zoom
    // instead of closing the window.
    if (how == QLatin1String("Escape"))
        QTest::keyClick(preview->previewWidget(), Qt::Key_Escape);
    else
        QVERIFY(preview->close());
    QVERIFY(!preview->isVisible());
    QVERIFY(recorder.prompts.isEmpty());
}

void TestPrintPreview::navigation_data()
{
    QTest::addColumn<int>("pageCount");
    QTest::addColumn<bool>("nextEnabled");

    QTest::newRow("page 1 of 1") << 1 << false;
    QTest::newRow("page 1 of 3") << 3 << true;
}

void TestPrintPreview::navigation()
{
    QFETCH(int, pageCount);
    QFETCH(bool, nextEnabled);
    PagePainter pages(pageCount);
    auto preview = previewOf(pages);
    QCOMPARE(preview->previewWidget()->pageCount(), pageCount);
    QCOMPARE(preview->findChild<QLabel*>(QStringLiteral("pageCount"))->text(), QStringLiteral("/ %1").arg(pageCount));
    QLineEdit* pageNumber = preview->findChild<QLineEdit*>(QStringLiteral("pageNumber"));
    QCOMPARE(pageNumber->text(), QStringLiteral("1"));
    // Page 1 is current from the start, so there is no way back, whatever the number of pages.
    QVERIFY(!action(*preview, "previousPage")->isEnabled());
    QCOMPARE(action(*preview, "nextPage")->isEnabled(), nextEnabled);
    // The steps below need a second and a third page, so the row with one page ends here.
    if (pageCount < 3)
        return;

    action(*preview, "nextPage")->trigger();
    QCOMPARE(preview->previewWidget()->currentPage(), 2);
    QVERIFY(action(*preview, "previousPage")->isEnabled());
    // Setting the text from code does not emit editingFinished, so the signal is sent by hand in
    // place of Return.
    pageNumber->setText(QStringLiteral("3"));
    emit pageNumber->editingFinished();
    QCOMPARE(preview->previewWidget()->currentPage(), 3);
    action(*preview, "previousPage")->trigger();
    // Turning the page by the action must also update the number in the field, here from 3 to 2.
    QCOMPARE(pageNumber->text(), QStringLiteral("2"));
}

void TestPrintPreview::pictureOfAllPages()
{
    PromptRecorder recorder;
    PagePainter pages(3);
    const QString path = tempFilePath(QStringLiteral("pages.png"));
    exportPictures(recorder, pages, path);
    QCOMPARE(recorder.dialogs.size(), 1);
    QCOMPARE(recorder.dialogs[0].title, QStringLiteral("Export to pixmap"));
    QVERIFY(recorder.prompts.isEmpty());

    // A fresh printer gives the page size in pixels, so the expected picture size needs no fixed
    // numbers.
    PreviewPrinter reference;
    const QImage image(path);
    // The pages are stacked from top to bottom without gaps: one page wide and three high.
    QCOMPARE(image.size(), QSize(reference.width(), 3 * reference.height()));
    for (int page = 0; page < 3; ++page) {
        // The first row of this page within the whole picture: page 2 starts at twice the page
        // height.
        const int top = page * reference.height();
        // All three mark positions are checked on each page and only its own may be black. On page
        // 1 that is (34, 14) below the top of the page, while (14, 14) and (54, 14) stay white. A
        // page painted twice or in the wrong place would show here.
        for (int mark = 0; mark < 3; ++mark) {
            const QPoint at = PagePainter::markOf(mark).center() + QPoint(0, top);
            QVERIFY2(mark == page ? isBlack(image, at) : isWhite(image, at), qPrintable(QString::number(page)));
        }
        // The middle of the page holds no mark, so it shows whether the background was filled with
        // white.
        QVERIFY(isWhite(image, QPoint(reference.width() / 2, top + reference.height() / 2)));
    }
}

void TestPrintPreview::pictureSuffixFromFilter()
{
    PromptRecorder recorder;
    PagePainter pages(1);
    // The name has no suffix on purpose; the chosen filter has to supply it.
    const QString path = QDir(testWorkDir()).filePath(QStringLiteral("bare"));
    exportPictures(recorder, pages, path);
    QVERIFY(!QFile::exists(path));
    // The format is read from the file itself, so the suffix and the contents are both checked.
    QCOMPARE(QImageReader(path + QStringLiteral(".png")).format(), QByteArray("png"));
}

void TestPrintPreview::longDocumentInSeveralPictures()
{
    PreviewPrinter reference;
    const int perPicture = PrintPreview::pagesPerPicture(reference.height());
    // The height of one picture is limited to 32767 pixels. The integer division drops the page
    // that would only fit in part: with pages 1000 high it would be 32.
    QCOMPARE(perPicture, 32767 / reference.height());
    // The index counts from 0 and the name from 1, so index 2 gives "-3". The number goes before
    // the suffix of the file name, and the dot in the folder name must not be mistaken for it.
    QCOMPARE(PrintPreview::pictureFileName(QStringLiteral("/a.b/x.png"), 2), QStringLiteral("/a.b/x-3.png"));

    PromptRecorder recorder;
    // Two pages more than one picture holds, so a second picture is needed that is only partly
    // filled.
    const int count = perPicture + 2;
    PagePainter pages(count);
    const QString path = QDir(testWorkDir()).filePath(QStringLiteral("long.png"));
    exportPictures(recorder, pages, path);
    QVERIFY(recorder.prompts.isEmpty());

    // The first picture keeps the chosen name without a number; counting starts with "-2" at the
    // second.
    const QImage first(path);
    const QImage second(QDir(testWorkDir()).filePath(QStringLiteral("long-2.png")));
    QCOMPARE(first.size(), QSize(reference.width(), perPicture * reference.height()));
    // The last picture is only as high as its two pages and is not filled up to the full height.
    QCOMPARE(second.size(), QSize(reference.width(), 2 * reference.height()));
    QVERIFY(!QFile::exists(QDir(testWorkDir()).filePath(QStringLiteral("long-3.png"))));
    // Division by perPicture picks the picture and the remainder the place in it: with 32 to a
    // picture, page 33 would be the second page of the second picture. Its mark has started again
    // on the left after thirty pages, which markOf() takes into account.
    for (int page = 0; page < count; ++page) {
        const QImage& image = page < perPicture ? first : second;
        const int top = (page % perPicture) * reference.height();
        QVERIFY2(isBlack(image, PagePainter::markOf(page).center() + QPoint(0, top)), qPrintable(QString::number(page)));
    }
}

void TestPrintPreview::pictureNotSaved()
{
    PromptRecorder recorder;
    PagePainter pages(1);
    // The folder does not exist, so the picture cannot be written there.
    const QString path = QDir(testWorkDir()).filePath(QStringLiteral("missing/picture.png"));
    exportPictures(recorder, pages, path);
    // The file dialog is recorded under dialogs, so the one prompt here is the error message
    // alone.
    QCOMPARE(recorder.prompts.size(), 1);
    QCOMPARE(recorder.prompts[0].icon, int(QMessageBox::Critical));
    QCOMPARE(recorder.prompts[0].text, QStringLiteral("Die Daten %1 konnten nicht erstellt werden!").arg(path));
}

void TestPrintPreview::pdfAction()
{
    PromptRecorder recorder;
    PagePainter pages(2);
    auto preview = previewOf(pages);
    const QString path = QDir(testWorkDir()).filePath(QStringLiteral("preview"));
    // The question for the PDF name is recorded as a prompt, unlike the file dialog of the picture
    // export, so it is counted in prompts below.
    recorder.queueAnswer(QMessageBox::Ok, path);
    action(*preview, "pdf")->trigger();
    QCOMPARE(recorder.prompts.size(), 1);
    QCOMPARE(recorder.prompts[0].kind, UserPrompt::SaveFile);
    QCOMPARE(recorder.prompts[0].title, QStringLiteral("Export to PDF"));
    QCOMPARE(recorder.prompts[0].filter, QStringLiteral("*.pdf"));
    // The name was given without a suffix; the export has to add ".pdf" itself.
    QFile pdf(path + QStringLiteral(".pdf"));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");
    // Showing the pages has already led to a paint of its own, so only the last entry belongs to
    // the export. It must be the printer of the preview.
    QCOMPARE(pages.printers.last(), preview->printer());

    // Cancelled: nothing printed.
    const int painted = pages.printers.size();
    // No answer is queued this time, which counts as cancelling. The number of paints must stay
    // the same, so the pages are not even asked for.
    action(*preview, "pdf")->trigger();
    QCOMPARE(pages.printers.size(), painted);
}

void TestPrintPreview::pdfNotWritten_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("painted");

    // The pages are still painted once: the failure comes from the file that cannot be written,
    // not from the painting.
    QTest::newRow("folder missing") << QStringLiteral("missing/preview.pdf") << true;
    // With nothing connected to the signal no page is drawn, and this must be reported as a
    // failure too.
    QTest::newRow("nothing painted") << QStringLiteral("empty.pdf") << false;
}

void TestPrintPreview::pdfNotWritten()
{
    QFETCH(QString, file);
    QFETCH(bool, painted);
    PromptRecorder recorder;
    PagePainter pages(1);
    // The preview is neither shown nor updated, so a paint that is counted can only come from the
    // export.
    PrintPreview preview;
    if (painted)
        connect(&preview, &PrintPreview::paintRequested, &pages, &PagePainter::paint);
    const QString path = QDir(testWorkDir()).filePath(file);
    recorder.queueAnswer(QMessageBox::Ok, path);
    action(preview, "pdf")->trigger();
    QCOMPARE(pages.printers.size(), painted ? 1 : 0);
    // The first prompt is the question for the name, the second the error message.
    QCOMPARE(recorder.prompts.size(), 2);
    QCOMPARE(recorder.prompts[1].icon, int(QMessageBox::Critical));
    QCOMPARE(recorder.prompts[1].text, QStringLiteral("Die Daten %1 konnten nicht erstellt werden!").arg(path));
    QVERIFY(!QFile::exists(path));
}

void TestPrintPreview::printSetsCreator()
{
    PagePainter pages(1);
    // The printer belongs to the test and is handed to the preview. It writes a PDF file, so no
    // real printer is needed.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(tempFilePath(QStringLiteral("printed.pdf")));
    PrintPreview preview(&printer);
    connect(&preview, &PrintPreview::paintRequested, &pages, &PagePainter::paint);
    preview.print();
    // There is one paint only, on the very printer handed in and not on a copy.
    QCOMPARE(pages.printers, QList<QPrinter*>({&printer}));
    // The painter reads the creator when it is asked for the pages, so the preview must set it
    // before it emits the signal.
    QCOMPARE(pages.creators.last(), QStringLiteral("Kavo"));
    QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A4);
}

void TestPrintPreview::printerChoice()
{
    PromptRecorder recorder;
    PagePainter pages(1);
    PrintPreview preview;
    connect(&preview, &PrintPreview::paintRequested, &pages, &PagePainter::paint);
    // The print dialog prints into a file, whose name is then confirmed.
    const QString path = QDir(testWorkDir()).filePath(QStringLiteral("chosen.pdf"));
    // The function acts as the user: it names an output file and accepts the dialog. The cast is
    // unchecked and relies on the print dialog being the first dialog to open.
    recorder.queueDialog([path](QDialog& dialog) {
        static_cast<QPrintDialog&>(dialog).printer()->setOutputFileName(path);
        return int(QDialog::Accepted);
    });
    // Both answers are queued before the trigger, since the dialog and the question that follows
    // it are run within that one call.
    recorder.queueAnswer(QMessageBox::Ok, path);
    action(preview, "selectPrinter")->trigger();
    QCOMPARE(recorder.dialogs.size(), 1);
    // The preview was never updated, so this single entry is the print itself.
    QCOMPARE(pages.printers, QList<QPrinter*>({preview.printer()}));
    QCOMPARE(pages.creators, QStringList({"Kavo"}));
    QVERIFY(QFileInfo(path).size() > 0);

    // Cancelled: nothing printed.
    recorder.queueDialog(int(QDialog::Rejected));
    // The list still has the one paint from above, so the rejected dialog asked for no pages.
    action(preview, "selectPrinter")->trigger();
    QCOMPARE(pages.printers.size(), 1);
}

void TestPrintPreview::recorderStartsAfresh()
{
    PreviewPrinter printer;
    // Fonts given in points are scaled by the logical resolution, so the two must agree for text
    // to keep its size against the rest of the page.
    QCOMPARE(printer.resolution(), printer.logicalDpiX());
    QPainter painter;
    QVERIFY(painter.begin(&printer));
    painter.drawText(QPointF(20, 20), QStringLiteral("one"));
    // The page is changed while the painter stays active, as a document of several pages does it.
    QVERIFY(printer.newPage());
    painter.drawText(QPointF(20, 20), QStringLiteral("two"));
    QVERIFY(painter.end());
    QCOMPARE(printer.pages().size(), 2);
    // The text of the second page is on its picture.
    QImage second(200, 100, QImage::Format_RGB32);
    // A new image has undefined pixels, so without the white fill the search for ink below would
    // mean nothing.
    second.fill(Qt::white);
    QPainter onImage(&second);
    // The second page is at index 1; it is played back onto the image, as only pixels can show
    // that its text was recorded.
    onImage.drawPicture(0, 0, *printer.pages().at(1));
    onImage.end();
    bool inked = false;
    // The text starts at x = 20 on the base line y = 20, so its glyphs lie to the right of and
    // mostly above that point. Any pixel that is not white will do, which keeps the test free of
    // the font in use, and both loops stop at the first one found.
    for (int x = 20; x < 60 && !inked; ++x) {
        for (int y = 5; y < 25 && !inked; ++y)
            inked = second.pixel(x, y) != qRgb(255, 255, 255);
    }
    QVERIFY(inked);

    // Beginning again on the same printer must drop the two old pages and open the first new one
    // at once. The count is 1 before anything is drawn, and end() adds no further page.
    QVERIFY(painter.begin(&printer));
    QCOMPARE(printer.pages().size(), 1);
    painter.end();
    QCOMPARE(printer.pages().size(), 1);
}

void TestPrintPreview::editorPreview()
{
    // Installs the factory through which the preview() of an editor dialog opens a PrintPreview.
    installDocumentServices();
    PromptRecorder recorder;
    // Stays -1 if the dialog that opens is not a PrintPreview, which tells that case apart from a
    // preview with 0 pages.
    int shownPages = -1;
    recorder.queueDialog([&shownPages](QDialog& dialog) {
        auto* preview = qobject_cast<PrintPreview*>(&dialog);
        if (preview) {
            // The function runs in place of showing the dialog, so the pages have to be laid out
            // by hand before they can be counted.
            preview->previewWidget()->updatePreview();
            shownPages = preview->previewWidget()->pageCount();
        }
        return int(QDialog::Rejected);
    });
    TextDialog editor;
    editor.preview();
    QCOMPARE(recorder.dialogs.size(), 1);
    QCOMPARE(recorder.dialogs[0].className, QStringLiteral("PrintPreview"));
    QCOMPARE(shownPages, 1);
    // The factory is shared by the whole program, so it is set back to an empty one after the
    // test.
    setPrintPreviewFactory(PrintPreviewFactory());
}

JORV_TEST_MAIN(TestPrintPreview)

} // namespace tst_printpreview
#include "tst_printpreview.moc"
