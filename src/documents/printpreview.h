// The print preview: a dialog around the toolkit's page view with a tool bar
// to choose a printer and print, export a PDF, export all pages as pictures,
// page through the document, zoom and fit. It knows no documents: whenever
// pages are needed it emits paintRequested(QPrinter*) and whoever opened it
// paints the whole document on that printer.
//
// The zoom box is the program's decimal box with a percent suffix: it shows
// the zoom with one decimal and the program's decimal mark ("100,0%") and
// takes a percentage from 1 to 1000 typed with a comma or a point, with or
// without "%", on Return or on leaving it; a text that is no such
// percentage stays, drawn as refused, and Return says why (Escape shows the
// zoom again). While text is typed there, a new layout of the pages leaves
// it alone. The tool button beside it offers the zooms 50 % to 150 %.
//
// The printer dialog, the file dialogs and every message go through the
// prompt layer (PrinterDialog, askUser(), runDialog()); exported files are
// not opened. A picture export puts as many whole pages into one image as
// its height allows (raster images end at 32767 pixels); further pages go
// into further files named like the chosen one with "-2", "-3", … before the
// suffix. A picture or PDF file that cannot be written is reported.
#pragma once

#include <QDialog>

class JorvDecimalBox;
class PrinterDialog;
class QAction;
class QActionGroup;
class QIntValidator;
class QLabel;
class QLineEdit;
class QPrintPreviewWidget;
class QPrinter;

// Whether a PDF printer has written its output file. The printer reports
// nothing itself: a file it could not open leaves it in its error state, and
// a document that printed nothing leaves no file.
bool pdfWritten(const QPrinter& printer);

class PrintPreview : public QDialog
{
    Q_OBJECT

public:
    // With an A4 printer of its own (high resolution).
    PrintPreview(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    // With the caller's printer, which the dialog does not delete.
    PrintPreview(QPrinter* printer, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~PrintPreview() override;

    QPrinter* printer() const { return m_printer; }
    QPrintPreviewWidget* previewWidget() const { return m_preview; }

    // The most pages one picture of that page height holds.
    static int pagesPerPicture(int pageHeight);
    // The file of picture number index (from 0) of a picture export.
    static QString pictureFileName(const QString& fileName, int index);

signals:
    void paintRequested(QPrinter* printer);

public slots:
    void previewChanged();
    void pageNumEdited();
    void navigate(QAction* action);
    void fit(QAction* action);
    void zoomIn();
    void zoomOut();
    void zoomFactorChanged();
    void selectPrinter();
    void pdf();
    void print();
    void picture();

private:
    void build();
    void updateNavigation();
    // The zoom in the zoom box, unheard; text typed there stays while the
    // zoom is the one it was typed over, unless forced.
    void updateZoomText(bool force);
    // Zooms to the percentage chosen from the tool button's list.
    void zoomTo(double percent);
    void setFitting(bool on);

    bool m_ownsPrinter = false;
    QPrinter* m_printer = nullptr;
    QPrintPreviewWidget* m_preview = nullptr;
    PrinterDialog* m_printerDialog = nullptr;
    QLineEdit* m_pageNumEdit = nullptr;
    QIntValidator* m_pageValidator = nullptr;
    QLabel* m_pageCountLabel = nullptr;
    JorvDecimalBox* m_zoomBox = nullptr;
    QActionGroup* m_navigationGroup = nullptr;
    QAction* m_nextPage = nullptr;
    QAction* m_previousPage = nullptr;
    QActionGroup* m_fitGroup = nullptr;
    QAction* m_fitWidth = nullptr;
    QAction* m_fitPage = nullptr;
    QActionGroup* m_zoomGroup = nullptr;
    QAction* m_zoomIn = nullptr;
    QAction* m_zoomOut = nullptr;
};
