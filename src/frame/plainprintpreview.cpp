/*
 * Builds a dialog that a page view fills edge to edge, gives it a printer of its own and passes
 * the view's paint requests on through the dialog's own signal.
 */
#include "plainprintpreview.h"

#include "core/basetext.h"

#include <QPageSize>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QVBoxLayout>

namespace {

const int printPreviewText = 79;

} // namespace

PlainPrintPreview::PlainPrintPreview(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setWindowTitle(baseText(printPreviewText));
    m_printer->setPageSize(QPageSize(QPageSize::A4));
    m_printer->setFullPage(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_preview = new QPrintPreviewWidget(m_printer.get(), this);
    layout->addWidget(m_preview);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &PlainPrintPreview::paintRequested);
}

// The base class deletes a dialog's children after the members are gone; left to that, the view
// would outlive m_printer.
PlainPrintPreview::~PlainPrintPreview()
{
    // The view paints from the printer until it is gone.
    delete m_preview;
}
