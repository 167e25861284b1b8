// Page printing through a painter: the paintable rectangle of each page, new
// printer pages, and a printer of its own (after the print dialog) when the
// painter given is not painting on anything yet.
//
// Documents that print page by page use a plain JorvPrint for one print:
// newPage() with their painter before every page, then they draw into the
// viewport it returns. Subclasses draw their page in paintPage().
#pragma once

#include <QObject>
#include <QRect>
#include <QRectF>

class QPaintDevice;
class QPainter;
class QPrinter;

class JorvPrint : public QObject
{
    Q_OBJECT
public:
    JorvPrint();
    // Ends a print that still runs on a printer of its own.
    ~JorvPrint() override;

    // Prints one page with the painter: newPage(), then paintPage() with its
    // viewport; a print on a printer of its own is ended afterwards.
    virtual void print(QPainter* painter, int* pageCounter);
    // Prints one page on the device (a printer) with a painter of its own.
    virtual void print(QPaintDevice* device, int* pageCounter);
    // Draws the page into the viewport; this one draws its outline.
    virtual void paintPage(const QRect& viewport);

    // The paintable rectangle of the printer's page in device pixels,
    // relative to the printer's origin, at least a quarter inch from every
    // paper edge.
    static QRectF viewPortF(QPrinter* printer);
    // viewPortF() of the device rounded to whole pixels; empty when the
    // device is no printer.
    static QRect viewPort(QPaintDevice* device);

    // Prepares the next page of the output painter and returns its viewport.
    // On entry the viewport's shape chooses the orientation of a printer
    // created here. The counter increases on every call; false when the
    // print dialog was cancelled.
    bool newPage(int* pageCounter, QRect* viewport);
    // Adopts the painter when none is adopted yet, then as above.
    bool newPage(QPainter* painter, int* pageCounter, QRect* viewport);
    // Ends a print on a printer of its own and drops that printer.
    void end();

protected:
    QPainter* painter = nullptr;       // what paintPage() draws with
    bool ownsPrinter = false;          // printer was created by newPage()
    QPainter* outputPainter = nullptr; // the caller's painter, not owned
    QPrinter* printer = nullptr;       // the printer being printed on

private:
    bool newPrinterPage(QPrinter* device, int* pageCounter, QRect* viewport);
    void newDevicePage(QPaintDevice* device, int* pageCounter, QRect* viewport);
    bool setUpOwnPrinter(int* pageCounter, QRect* viewport);
};
