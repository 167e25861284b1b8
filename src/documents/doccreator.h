// The base of every printable or exportable document: a creator fills a
// rich-text body (and, where wanted, a page header) in create(), or draws
// the document itself in paint() and leaves the body empty; this class gives
// every creator the same five outputs: print, preview, PDF, spreadsheet
// (xlsx, xls or CSV) and word processor (RTF, ODT or HTML).
//
// Every output slot sets the output mode, runs create() and produces the
// output; it asks for what it needs on its own: the printer through the print
// seam (askPrintDialog), the export file through getFileName() (a QFileDialog
// run by runDialog(); the target folder is kept under "PrintPath"), the
// preview through runDialog(). Messages and questions go through askUser();
// an exported file is opened with the desktop's default program through
// openDesktopUrl(). A failed export is reported with "Die Daten %1 konnten
// nicht erstellt werden!" and opens nothing; a cancelled dialog or a refused
// overwrite ends the output quietly.
//
// A document whose data the file would not give (another program holds
// it, or it could not be read) is refused by create() (refuse()): nothing
// of it is printed, shown or written, and the output tells the user why in
// one box, never as an empty or partial document. So is one whose settings
// the file would not give: the settings of the property store are read in
// one read of the file before create() and before a document is drawn, and
// everything the document asks of the store meanwhile is answered from that
// read, never from a default the file did not give. An export whose file
// name or folder the file would not give is refused before the file dialog.
//
// A print, preview or PDF whose tables the paper cannot hold readably (see
// JorvDocPrinter) asks before any page is made: where the paper turned
// holds them it offers to print it so, else it says why nothing is printed.
// The answer holds for that paper and orientation until the next output.
//
// The page header's logos are written as PNG files into a temporary folder
// of the running program (removed at exit) and referenced from there.
#pragma once

#include "core/jorvprops.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTextDocument>

class Competition;
class QFileDialog;
class QPainter;
class QPrinter;
class QWidget;

// A4 in points (595 × 842): the page of the header and of word-processor
// exports is this less 60 points each way.
extern const QSizeF a4PointSize;
// Put into a body's HTML, starts a new page.
extern const QString pageBreakHtml;

class DocCreator : public QObject
{
    Q_OBJECT

public:
    // Output bits of supportedOutputs().
    enum Output { PrintOutput = 1, PreviewOutput = 2, PdfOutput = 4, ExcelOutput = 8, WordOutput = 16 };

    explicit DocCreator(int competitionId);
    ~DocCreator() override;

    // The export file dialog: proposes defaultFileName() in the folder under
    // "PrintPath", runs the dialog, gives a name without an offered suffix
    // the first suffix of the selected filter, refuses a folder that cannot
    // be written ("Dir"), stores the folder and asks before replacing a file.
    // True with the chosen name in fileName; false, with the user told why,
    // when the file would not give the proposed name or folder.
    bool getFileName(QFileDialog* dialog);
    // Builds the page header from the competition, in the layout of the
    // property store's header settings.
    void setHeader(const Competition& competition);

public slots:
    virtual void setCompetition(int id);
    virtual QString title();
    // A widget with the creator's options, made on the first call with the
    // given parent, which owns it; an empty label by default.
    virtual QWidget* optionsWidget(QWidget* parent);
    // Bit set of Output values; all five by default.
    virtual int supportedOutputs();
    virtual QString defaultFileName();
    virtual QString documentTitle();
    // Fills the body (and the header where wanted); clears the body by default.
    virtual void create();
    // Draws the document when create() leaves the body empty; true when
    // something was printed. Draws nothing by default.
    virtual bool paint(QPainter* painter);

    void print();
    void preview();
    void pdf();
    void excel();
    void word();
    void print(QPrinter* printer);

public:
    // Tells the user, in one box, that the document was not made because
    // its data could not be read, and why.
    void tellNotMade(const QString& reason);

signals:
    // A change of the options changed what supportedOutputs() answers.
    void supportedOutputChanged();

protected:
    // Called by create() when the file would not give what the document
    // shows; reason in the program's or the database's words. The output
    // then makes nothing and tells why.
    void refuse(const QString& reason);
    // The document was refused since its output began.
    bool refused() const { return !refusal.isEmpty(); }

    // 0 printer, preview or PDF; 1 spreadsheet; 2 word processor or HTML.
    int outputMode = 0;
    QString fileName;
    QTextDocument body;
    QTextDocument header;
    // Printed at the foot of every page and appended to HTML output; may
    // hold HTML.
    QString footer;
    // As the printer's orientation values: 0 portrait, 1 landscape.
    int orientation = 0;
    // The sheet names of a spreadsheet export.
    QStringList sheetNames;
    int competitionId = 0;
    QPointer<QWidget> options;

private:
    // Runs create() under the settings of one read; false, with body and
    // header emptied and the user told why, when it refused the document.
    bool build();
    // Reads every setting of the property store in one read of the file:
    // while scope lives, what the document asks of the store is answered
    // from that read. False, with the document refused, when the file
    // would not give them.
    bool readSettings(JorvProps::ReadScope& scope);
    // getFileName() with these filters, the one beginning with preselected
    // chosen.
    bool chooseExportFile(QFileDialog& dialog, const QStringList& filters, const QString& preselected);
    // Writes the word-processor file of the chosen suffix; false on failure.
    bool writeWordFile(const QString& suffix);
    bool writeHtml();
    // Opens the exported file, or reports that it could not be made.
    void finishExport(bool written);
    // What becomes of a print whose tables the printer's paper cannot hold
    // readably (JorvDocPrinter::NarrowPaper), as the user decides.
    int askNarrowPaper(QPrinter* printer, bool turnedHolds);
    // The header and word-processor page: A4 less 60 points, turned with
    // the orientation.
    QSizeF textPageSize() const;

    // The answers of askNarrowPaper() per paper and orientation while one
    // output runs.
    QHash<QString, int> narrowPaperAnswers;
    // The last print was called off by the user.
    bool printRefused = false;
    // Why the document being built was refused; empty while it is not.
    QString refusal;
};
