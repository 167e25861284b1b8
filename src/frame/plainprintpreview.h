// The print preview the editor dialogs use while no other preview is
// installed (see documentseam.h): a dialog around the toolkit's page view on
// an A4 printer of its own. Whenever the view needs the pages it emits
// paintRequested with that printer; whoever opened it paints the document.
#pragma once

#include <QDialog>

#include <memory>

class QPrinter;
class QPrintPreviewWidget;

class PlainPrintPreview : public QDialog
{
    Q_OBJECT

public:
    PlainPrintPreview(QWidget* parent, Qt::WindowFlags flags);
    ~PlainPrintPreview() override;

    QPrinter* printer() const { return m_printer.get(); }
    QPrintPreviewWidget* previewWidget() const { return m_preview; }

signals:
    void paintRequested(QPrinter* printer);

private:
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget* m_preview = nullptr;
};
