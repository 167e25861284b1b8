// The print preview: a dialog around the toolkit's page view with a tool bar
// to choose a printer and print, export a PDF, export all pages as pictures,
// page through the document, zoom and fit. It knows no documents: whenever
// pages are needed it emits paintRequested(QPrinter*) and whoever opened it
// paints the whole document on that printer.
//
// The zoom box shows the zoom with the program's decimal mark ("100%",
// "125,5%") and takes a percentage typed with a comma or a point on Return
// or on leaving it; a text that is no percentage stays, drawn as refused,
// and Return says why (Escape shows the zoom again). While such text is
// typed, a new layout of the pages leaves it alone.
//
// The printer dialog, the file dialogs and every message go through the
// prompt layer (PrinterDialog, askUser(), runDialog()); exported files are
// not opened. A picture export puts as many whole pages into one image as
// its height allows (raster images end at 32767 pixels); further pages go
// into further files named like the chosen one with "-2", "-3", … before the
// suffix. A picture or PDF file that cannot be written is reported.
#pragma once

#include <QDialog>
#include <QDoubleValidator>

class PrinterDialog;
class QAction;
class QActionGroup;
class QComboBox;
class QIntValidator;
class QLabel;
class QLineEdit;
class QPrintPreviewWidget;
class QPrinter;

// A zoom percentage from 1 to 1000 with one decimal, with or without a
// trailing "%"; a comma and a point both are the decimal mark, whatever the
// language. While typing, more than four digits before the mark are
// refused; any other text that is no such percentage goes in and is
// Intermediate (the zoom box draws it as refused).
class ZoomFactorValidator : public QDoubleValidator
{
public:
    ZoomFactorValidator(double bottom, double top, int decimals, QObject* parent);

    State validate(QString& input, int& pos) const override;
};

class ZoomFactorEdit;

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
    // The zoom in the zoom box; typed text stays there unless forced.
    void updateZoomText(bool force);
    void setFitting(bool on);

    bool m_ownsPrinter = false;
    QPrinter* m_printer = nullptr;
    QPrintPreviewWidget* m_preview = nullptr;
    PrinterDialog* m_printerDialog = nullptr;
    QLineEdit* m_pageNumEdit = nullptr;
    QIntValidator* m_pageValidator = nullptr;
    QLabel* m_pageCountLabel = nullptr;
    QComboBox* m_zoomBox = nullptr;
    ZoomFactorEdit* m_zoomEdit = nullptr;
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
