/*
 * Shows a document on screen and sends it to a printer, a PDF or image files, each time by
 * emitting paintRequested() with the printer that is to take the pages. Both constructors set
 * m_printer and then call build(), which makes the tool bar and the view. The view, the printer
 * dialog and the PDF export share that one printer, while the picture export paints on a recorder
 * of its own. Changes of the view come back through previewChanged(), which refreshes page number,
 * page count and zoom text. Zooming by hand releases the fit buttons.
 */
#include "printpreview.h"

#include "core/basetext.h"
#include "core/helpers.h"
#include "core/usermessages.h"
#include "frame/iconprovider.h"
#include "frame/jorvdecimalbox.h"
#include "frame/printerdialog.h"
#include "previewprinter.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPageSize>
#include <QPainter>
#include <QPicture>
#include <QPixmap>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const int printText = 77;
const int printPreviewText = 79;
// Raster images are at most this many pixels high.
const int maxPictureHeight = 32767;

void reportNotWritten(const QString& file)
{
    // The text is looked up in the translation context DocCreator; changing the text or the
    // context loses its translation.
    showMessage(QCoreApplication::translate("DocCreator", "Die Daten %1 konnten nicht erstellt werden!").arg(file),
                QMessageBox::Critical);
}

QAction* toolAction(QToolBar* bar, const char* name, int icon, const QString& text)
{
    QAction* action = bar->addAction(IconProvider::getIcon(icon), text);
    action->setObjectName(QLatin1String(name));
    return action;
}

const double minimumZoom = 1;
const double maximumZoom = 1000;
const int zoomDecimals = 1;
// The zooms the tool button beside the zoom box offers, in percent.
const int zoomChoices[] = {50, 75, 90, 100, 110, 125, 150};

} // namespace

bool pdfWritten(const QPrinter& printer)
{
    const QFileInfo written(printer.outputFileName());
    // An existing but empty file counts as not written, too.
    return printer.printerState() != QPrinter::Error && written.isFile() && written.size() > 0;
}

// ---- the dialog ------------------------------------------------------------

PrintPreview::PrintPreview(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_ownsPrinter(true), m_printer(new QPrinter(QPrinter::HighResolution))
{
    build();
}

PrintPreview::PrintPreview(QPrinter* printer, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_ownsPrinter(false), m_printer(printer)
{
    build();
}

PrintPreview::~PrintPreview()
{
    // Hidden first, so that the page number and the zoom typed are left
    // (and taken) while the view they act on still exists.
    hide();
    // The view and the print dialog refer to the printer until they are gone.
    delete m_preview;
    // Null until selectPrinter() has run once; deleting null does nothing.
    delete m_printerDialog;
    if (m_ownsPrinter)
        delete m_printer;
}

void PrintPreview::build()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setWindowTitle(baseText(printPreviewText));

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("previewToolBar"));
    bar->setFloatable(false);
    bar->setMovable(false);
    bar->setOrientation(Qt::Horizontal);
    layout->addWidget(bar);

    connect(toolAction(bar, "selectPrinter", IconPrint, baseText(printText)), &QAction::triggered, this,
            &PrintPreview::selectPrinter);
    connect(toolAction(bar, "pdf", IconPdf, QStringLiteral("PDF")), &QAction::triggered, this, &PrintPreview::pdf);
    connect(toolAction(bar, "picture", IconPicture, QStringLiteral("Picture")), &QAction::triggered, this,
            &PrintPreview::picture);
    bar->addSeparator();

    // The group serves only to give both actions one triggered signal, whose argument tells
    // navigate() which was pressed.
    m_navigationGroup = new QActionGroup(this);
    m_navigationGroup->setExclusive(false);
    m_previousPage = toolAction(bar, "previousPage", IconPrevious, QStringLiteral("Previous page"));
    m_nextPage = toolAction(bar, "nextPage", IconNext, QStringLiteral("Next page"));
    m_navigationGroup->addAction(m_previousPage);
    m_navigationGroup->addAction(m_nextPage);
    connect(m_navigationGroup, &QActionGroup::triggered, this, &PrintPreview::navigate);

    m_pageNumEdit = new QLineEdit(bar);
    m_pageNumEdit->setObjectName(QStringLiteral("pageNumber"));
    m_pageNumEdit->setAlignment(Qt::AlignRight);
    // Only page 1 is valid until previewChanged() widens the range to the real page count.
    m_pageValidator = new QIntValidator(1, 1, m_pageNumEdit);
    m_pageNumEdit->setValidator(m_pageValidator);
    connect(m_pageNumEdit, &QLineEdit::editingFinished, this, &PrintPreview::pageNumEdited);
    bar->addWidget(m_pageNumEdit);
    m_pageCountLabel = new QLabel(bar);
    m_pageCountLabel->setObjectName(QStringLiteral("pageCount"));
    bar->addWidget(m_pageCountLabel);
    bar->addSeparator();

    m_zoomGroup = new QActionGroup(this);
    m_zoomOut = toolAction(bar, "zoomOut", IconZoomOut, QStringLiteral("Zoom out"));
    m_zoomIn = toolAction(bar, "zoomIn", IconZoomIn, QStringLiteral("Zoom in"));
    m_zoomGroup->addAction(m_zoomOut);
    m_zoomGroup->addAction(m_zoomIn);
    connect(m_zoomOut, &QAction::triggered, this, &PrintPreview::zoomOut);
    connect(m_zoomIn, &QAction::triggered, this, &PrintPreview::zoomIn);

    m_zoomBox = new JorvDecimalBox(bar);
    m_zoomBox->setObjectName(QStringLiteral("zoomFactor"));
    m_zoomBox->setRange(minimumZoom, maximumZoom);
    m_zoomBox->setDecimals(zoomDecimals);
    m_zoomBox->setSuffix(QStringLiteral("%"));
    m_zoomBox->setSingleStep(10);
    m_zoomBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // The pages follow a zoom typed once it is taken, not each digit.
    m_zoomBox->setKeyboardTracking(false);
    // Connected only after range and decimals are set: a value they change must not reach
    // zoomFactorChanged() while m_preview is still null.
    connect(m_zoomBox, &JorvDecimalBox::valueChanged, this, &PrintPreview::zoomFactorChanged);
    bar->addWidget(m_zoomBox);
    auto* choices = new QToolButton(bar);
    choices->setObjectName(QStringLiteral("zoomChoices"));
    choices->setPopupMode(QToolButton::InstantPopup);
    choices->setArrowType(Qt::DownArrow);
    auto* menu = new QMenu(choices);
    for (int percent : zoomChoices) {
        // The percentage is captured by value, as the lambda runs long after the loop variable is
        // gone.
        connect(menu->addAction(QStringLiteral("%1%").arg(percent)), &QAction::triggered, this,
                [this, percent] { zoomTo(percent); });
    }
    choices->setMenu(menu);
    bar->addWidget(choices);
    bar->addSeparator();

    m_fitGroup = new QActionGroup(this);
    m_fitGroup->setExclusive(true);
    m_fitWidth = toolAction(bar, "fitWidth", IconFitWidth, QStringLiteral("Fit width"));
    m_fitPage = toolAction(bar, "fitPage", IconFitPage, QStringLiteral("Fit page"));
    for (QAction* action : {m_fitWidth, m_fitPage}) {
        action->setCheckable(true);
        m_fitGroup->addAction(action);
    }
    connect(m_fitGroup, &QActionGroup::triggered, this, &PrintPreview::fit);

    // This overwrites the page size and full-page setting of a caller's printer as well, before
    // the view is created on it.
    m_printer->setPageSize(QPageSize(QPageSize::A4));
    m_printer->setFullPage(false);

    m_preview = new QPrintPreviewWidget(m_printer, this);
    m_preview->setObjectName(QStringLiteral("previewWidget"));
    layout->addWidget(m_preview);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &PrintPreview::paintRequested);
    connect(m_preview, &QPrintPreviewWidget::previewChanged, this, &PrintPreview::previewChanged);

    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect available = screen->availableGeometry();
        // Nine tenths of the free screen, at most 800 by 1200: with 1920 by 1000 available, the
        // dialog becomes 800 by 900.
        resize(std::min(int(available.width() * 0.9), 800), std::min(int(available.height() * 0.9), 1200));
    }

    fit(m_fitWidth);
    m_fitWidth->setChecked(true);
}

void PrintPreview::updateNavigation()
{
    const int current = m_preview->currentPage();
    m_nextPage->setEnabled(current < m_preview->pageCount());
    m_previousPage->setEnabled(current > 1);
    // setText() does not emit editingFinished, so this does not lead back into pageNumEdited().
    m_pageNumEdit->setText(QString::number(current));
}

void PrintPreview::updateZoomText(bool force)
{
    // If the box were heard here, zoomFactorChanged() would set the view to the value rounded to
    // one decimal and release the fit buttons.
    const QSignalBlocker quiet(m_zoomBox);
    const double percent = m_preview->zoomFactor() * 100;
    if (force)
        m_zoomBox->setValue(percent);
    else
        m_zoomBox->setValueKeepingTyped(percent);
}

// The box is set unheard and the zoom applied by a direct call, so that a choice works even when
// the box's value does not change. With the view fitted at 100.04 percent the box shows 100,0;
// choosing 100 still sets exactly 100 and ends the fitting.
void PrintPreview::zoomTo(double percent)
{
    {
        const QSignalBlocker quiet(m_zoomBox);
        m_zoomBox->setValue(percent);
    }
    zoomFactorChanged();
}

void PrintPreview::setFitting(bool on)
{
    if (on)
        return;
    // Neither button is to stay checked, which is not what an exclusive group is for. It must be
    // exclusive again afterwards, or both could be checked at once.
    m_fitGroup->setExclusive(false);
    m_fitWidth->setChecked(false);
    m_fitPage->setChecked(false);
    m_fitGroup->setExclusive(true);
}

void PrintPreview::previewChanged()
{
    updateNavigation();
    const int pages = m_preview->pageCount();
    m_pageCountLabel->setText(QStringLiteral("/ %1").arg(pages));
    const int digits = QString::number(pages).size();
    // Room for the highest page number, measured in eights: 120 pages give the width of "888". The
    // minimum size hint adds space for the frame and margins.
    m_pageNumEdit->setFixedWidth(m_pageNumEdit->fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('8')))
                                 + m_pageNumEdit->minimumSizeHint().width());
    m_pageValidator->setRange(1, pages);
    updateZoomText(false);
}

void PrintPreview::pageNumEdited()
{
    bool ok = false;
    const int page = m_pageNumEdit->text().toInt(&ok);
    // Text that is no number, such as an empty one, leaves the view on its page.
    if (ok)
        m_preview->setCurrentPage(page);
}

void PrintPreview::navigate(QAction* action)
{
    const int current = m_preview->currentPage();
    if (action == m_previousPage)
        m_preview->setCurrentPage(current - 1);
    else if (action == m_nextPage)
        m_preview->setCurrentPage(current + 1);
    // Switches the buttons off at the ends: going back from page 2 to page 1 disables "previous".
    updateNavigation();
}

// Any action other than m_fitPage fits the width. The button is checked here because build() calls
// this without a click; setChecked() emits no triggered signal, so the call does not repeat
// itself.
void PrintPreview::fit(QAction* action)
{
    if (action == m_fitPage) {
        m_preview->fitInView();
        m_fitPage->setChecked(true);
    } else {
        m_preview->fitToWidth();
        m_fitWidth->setChecked(true);
    }
}

void PrintPreview::zoomIn()
{
    setFitting(false);
    m_preview->zoomIn(1.1);
    // Forced, so that pressing the button also replaces a text still being typed; 100 percent
    // becomes 110.
    updateZoomText(true);
}

void PrintPreview::zoomOut()
{
    setFitting(false);
    m_preview->zoomOut(1.1);
    updateZoomText(true);
}

void PrintPreview::zoomFactorChanged()
{
    // The box holds percent, the view takes a factor: 125 becomes 1.25.
    m_preview->setZoomFactor(m_zoomBox->value() / 100);
    setFitting(false);
}

void PrintPreview::selectPrinter()
{
    // Made on first use and kept for later calls, always working on the preview's own printer.
    if (!m_printerDialog) {
        m_printerDialog = new PrinterDialog(m_printer, this);
        m_printerDialog->setParent(this);
    }
    if (m_printerDialog->exec() == 1)
        print();
}

void PrintPreview::pdf()
{
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    UserPrompt prompt;
    prompt.kind = UserPrompt::SaveFile;
    prompt.title = QStringLiteral("Export to PDF");
    prompt.directory = m_printer->outputFileName();
    prompt.filter = QStringLiteral("*") + QStringLiteral(".pdf");
    prompt.parent = this;
    QString name = askUser(prompt).path;
    if (name.isEmpty())
        return;
    // "sheets" becomes "sheets.pdf"; "sheets.v2" already has a suffix and stays as it is.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".pdf");
    m_printer->setOutputFileName(name);
    print();
    // The file is checked as soon as print() returns, so whoever handles paintRequested() must
    // have finished painting by then; a queued connection would be too late.
    if (!pdfWritten(*m_printer))
        reportNotWritten(name);
}

void PrintPreview::print()
{
    // Set before painting starts, because it goes into the document's properties.
    m_printer->setCreator(QStringLiteral("Kavo"));
    emit paintRequested(m_printer);
}

int PrintPreview::pagesPerPicture(int pageHeight)
{
    // A page height of 3508 gives 32767 / 3508 = 9 pages. A page higher than the limit would give
    // 0, with which the loop in picture() would never advance, hence at least 1; a height of 0
    // must not be divided by.
    return pageHeight > 0 ? std::max(1, maxPictureHeight / pageHeight) : 1;
}

QString PrintPreview::pictureFileName(const QString& fileName, int index)
{
    if (index == 0)
        return fileName;
    const QString number = QStringLiteral("-%1").arg(index + 1);
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    if (suffix.isEmpty())
        return fileName + number;
    // Cuts the suffix and its dot, then puts the number between: index 1 turns "sheets.jpg" into
    // "sheets-2.jpg".
    return fileName.left(fileName.size() - suffix.size() - 1) + number + QLatin1Char('.') + suffix;
}

void PrintPreview::picture()
{
    QFileDialog dialog(this, QStringLiteral("Export to pixmap"));
    dialog.setNameFilters({QStringLiteral("JPEG ( *.jpg )"), QStringLiteral("PNG ( *.png )"),
                           QStringLiteral("BMP ( *.bmp )")});
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setModal(true);
    if (runDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString name = dialog.selectedFiles().constFirst();
    if (name.isEmpty())
        return;
    if (QFileInfo(name).suffix().isEmpty()) {
        const QString filter = dialog.selectedNameFilter();
        const int star = filter.indexOf(QLatin1String("*."));
        // Takes the suffix from the chosen filter: "JPEG ( *.jpg )" leaves "jpg )" after the star
        // and dot, then "jpg". QPixmap::save() picks the image format by this suffix.
        if (star >= 0)
            name += QLatin1Char('.') + filter.mid(star + 2).remove(QLatin1Char(')')).simplified();
    }

    PreviewPrinter recorder;
    emit paintRequested(&recorder);
    const QList<const QPicture*> pages = recorder.pages();
    // Size and pages are read only after the signal, when the document has been painted on the
    // recorder.
    const int width = recorder.width();
    const int height = recorder.height();
    const int perPicture = pagesPerPicture(height);
    // With 20 pages and 9 per picture, first runs through 0, 9 and 18, giving files of 9, 9 and 2
    // pages.
    for (int first = 0, index = 0; first < pages.size(); first += perPicture, ++index) {
        const int count = std::min(perPicture, int(pages.size()) - first);
        QPixmap pixmap(width, height * count);
        // A new pixmap has undefined contents, and the recorded pages need not paint their
        // background.
        pixmap.fill(Qt::white);
        QPainter painter(&pixmap);
        for (int k = 0; k < count; ++k)
            painter.drawPicture(0, k * height, *pages.at(first + k));
        // Painting must have ended before the pixmap is saved.
        painter.end();
        const QString file = pictureFileName(name, index);
        if (!pixmap.save(file)) {
            reportNotWritten(file);
            // The first file that fails ends the export; those saved before it remain.
            return;
        }
    }
}
