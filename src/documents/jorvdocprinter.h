// Prints a rich-text document page by page: page header on top, footer with
// date, footer text and page number at the bottom, at least 10 mm from every
// paper edge, scaled from screen units to the device's resolution, with page
// breaks that keep tables together, a table's heading with its table and the
// rows heading a part of a table with the part (TableBreaks). The pages end
// with the last one that shows something of the body, and a page break the
// document forces makes no page that shows nothing of it. A print whose
// tables' breaks had to be placed one at a time (the slow way) says so in
// the log, naming the document. Each page draws what lies on it: the tables
// that run over pages are drawn a page at a time (BodyPainter), so that a
// page of a long table costs no more than one of a short one. A body too
// long for the toolkit's text layout to draw has its far text drawn by the
// printer (FarText). A body longer than the toolkit's layout can place (some
// 3,900 A5 pages at 1200 dpi) is refused before any page is made, and the
// user is told why.
//
// The tables are fitted to the page's width (TableColumns), their type set
// smaller where that keeps words whole, never below the smallest type the
// paper allows (TypeFloor). A body whose tables the page cannot hold
// readably even so is printed on the paper turned, as the caller decides
// (whenTablesTooWide), before any page is made. On a paper narrower than A4
// a page header taller than a fifth of the page is set smaller, as far as
// the smallest type allows; in a page header a line may end after a run of
// no-break spaces, so that the date after the place stays whole on a narrow
// page.
#pragma once

#include "jorvdocwriter.h"

#include <QTextImageFormat>
#include <QVector>

#include <functional>
#include <memory>

class QPageLayout;
class QPagedPaintDevice;
class QTextDocument;

class JorvDocPrinter : public JorvDocWriter
{
public:
    JorvDocPrinter();
    ~JorvDocPrinter();

    // Prints the body; header may be null or empty; the footer text may hold
    // HTML and line breaks, when empty the body's title stands in the footer.
    // Works on copies: the caller's documents stay as they are. Reads the
    // page layout, resolution and (of a QPrinter) the print range of the
    // device; a selection or current-page range prints nothing.
    void print(QPagedPaintDevice* device, QTextDocument* body, QTextDocument* header,
               const QString& footerText);

    // What becomes of a body whose tables the page cannot hold readably,
    // not even in the smallest type the paper allows (their values and the
    // words of their heads whole, a few letters of each column of text on a
    // line): printed as it is, on the paper turned, or not at all.
    enum class NarrowPaper { PrintAsIs, Turn, Cancel };
    // Asked before any page is made, with whether the paper turned holds
    // them. Unset: the paper is turned where that holds them, else the body
    // is printed as it is.
    std::function<NarrowPaper(bool turnedHolds)> whenTablesTooWide;

protected:
    bool begin() override;
    bool end() override;
    void tableBegin(QTextTable* table) override;
    void frameBegin(QTextFrame* frame) override;
    void image(const QTextImageFormat& format) override;

    double scale = 1.0;  // device resolution / screen resolution
    // The printed area in device pixels, relative to the paintable area;
    // right and bottom inclusive.
    int contentLeft = 0;
    int contentTop = 0;
    int contentRight = -1;
    int contentBottom = -1;
    std::unique_ptr<QTextDocument> bodyCopy;
    std::unique_ptr<QTextDocument> headerCopy;
    std::unique_ptr<QTextDocument> footerDocument;
    bool scalingPass = false;
    // The smallest type the paper allows, in the points of the copies, and
    // the paper's short side.
    qreal smallestPoints = 0;
    qreal paperShortSideMm = 0;

    // Places the page breaks of a table in the page-break pass; its cells
    // are in place in their rows by then. Rows of the table may be left out.
    virtual void placePageBreaks(QTextTable* table);
    // Whether the breaks found on the model of a table's pages stand, once
    // set: laidOutAsModelled tells whether the layout put every block of the
    // table where the model did. When not, the breaks are taken back and
    // placed one at a time.
    virtual bool modelledBreaksStand(QTextTable* table, bool laidOutAsModelled);

    // Every table drawn by the document's own drawing, which goes over all
    // pages of a table for each page it draws (the reference the drawing of
    // a page's rows alone must give).
    bool tablesDrawnByTheDocument = false;
    // The tables of the last print drawn a page at a time.
    int tablesDrawnByPage = 0;

    // The tables of the last print, and those whose breaks were placed one
    // at a time: the model of their pages does not follow them, or the
    // layout did not put them where the model did.
    int tablesPlaced = 0;
    int tablesNotModelled = 0;
    int tablesNotAsModelled = 0;

private:
    struct ImageChange
    {
        int position;
        int length;
        QTextImageFormat format;
    };

    void releaseDocuments();
    void setContent(const QPageLayout& layout, qreal resolution);
    bool paperHoldsTables(QPagedPaintDevice* device, qreal resolution);
    static void lineEndsAfterSpacing(QTextDocument* doc);
    void headerToAFifth(int contentHeight);
    void scaleDocument(QTextDocument* doc);
    void paintPages(QPagedPaintDevice* device, int firstPage, int lastPage);
    void logPlacedOneAtATime() const;
    // The page breaks the body forces before its paragraphs, from forcedFrom
    // up to the position until, and before a table: none makes a page of
    // blank paragraphs only.
    void forcedBreaksUntil(int until);
    void noEmptyPageBefore(const QTextBlock& forced, QTextTable* table);
    // The paragraph after a table that ends in the last 128th of a page
    // starts the next page.
    void paragraphAfterTableOnNextPage(QTextTable* table);
    // Whether the body, laid out, lies within what the layout can place.
    bool withinReach(qreal bodyHeight);
    void refuseTooLong(QPagedPaintDevice* device, int bodyHeight) const;

    int imageSearchFrom = 0;
    QVector<ImageChange> imageChanges;
    bool cellsAligned = false;  // the body copy has cells aligned in the middle or at the bottom
    int forcedFrom = 0;         // the body's position up to which forced breaks were looked at
    qreal reached = 0;          // the top of the last table placed
    bool beyondReach = false;   // a table lies past what the layout can place
};
