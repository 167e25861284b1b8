// Seeded documents for the printer's tests: results lists as the office
// writes them (disciplines of singles, pairs and teams, starters out of
// competition, the jury at the end) and list-like documents (tables of one
// to ninety rows with lines and paragraphs in their cells aligned at the top,
// in the middle or at the bottom, now and then a row of tens of lines, the
// last row too, headings, text and empty paragraphs before and after the
// tables, now and then a page break between two tables as the start list,
// the cup standings and the medal document force it, now and then a table
// in parts separated by blank rows, each part after its title row or its
// own head row, as the cup standings print a series), each
// with the paper, orientation, font size and page header it is printed with.
// The same seed always gives the same document.
#pragma once

#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QTextDocument>

class QPagedPaintDevice;

struct GeneratedList
{
    QString name;  // the seed and shape, for messages
    QString html;
    QString headerHtml;  // empty: printed without a page header
    int pointSize = 10;
    QPageSize::PageSizeId paper = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;

    // The body as the office's documents hold it: the default font of the
    // point size, then the HTML.
    void buildBody(QTextDocument& body) const;
    // The page header as the office makes it; nothing without one.
    void buildHeader(QTextDocument& header) const;
    // The device gets the paper and orientation.
    void setUpPaper(QPagedPaintDevice& device) const;
};

// The body and page header of a generated list, built.
struct GeneratedDocuments
{
    explicit GeneratedDocuments(const GeneratedList& list)
    {
        list.buildBody(body);
        list.buildHeader(header);
    }

    QTextDocument body;
    QTextDocument header;
};

// A results list of minStarters to maxStarters starters.
GeneratedList generatedResultsList(quint32 seed, int minStarters, int maxStarters);
// Tables of 1 to 90 rows and text between them.
GeneratedList generatedListLike(quint32 seed);
