// Writing a results workbook through XlsxWriter, beside the cheapest way to
// the same cells: their sheet XML written with QXmlStreamWriter straight into
// a QuaZip entry, with only the parts a workbook needs. Also the export of a
// results document through JorvExcelWriter (both of its saves included).
// Milliseconds, median of five rounds; a growth line from the first size to
// the last.
//
// Usage: bench_spreadsheets [rows ...]   (default: 1000 10000)

#include "documents/jorvexcelwriter.h"
#include "documents/xlsxwriter.h"

#include "benchtiming.h"

#include <quazip.h>
#include <quazipfile.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// An odd count leaves one middle value, so the median is the time of a real round and one slow
// outlier cannot move it far.
const int rounds = 5;
// Ties together value(), headers and the writers' loops. The baseline builds cell references from
// one letter, so this must stay at 26 or below.
const int columns = 8;

double timed(const std::function<void()>& run)
{
    return bench::medianOf(rounds, run);
}

// The cells of row r: place, start number, name, club, points, judges,
// deduction, remark.
QVariant value(int r, int c)
{
    // The type inside the QVariant matters as much as the value: writeBaseline picks the cell kind
    // and the number format from it. The place goes out as text, the start number as an int.
    switch (c) {
    case 0:
        return QString::number(r + 1);
    case 1:
        return 100 + r;
    case 2:
        return QStringLiteral("Starterin %1 Mustermann").arg(r);
    // Clubs repeat after 300 rows while starter names never do, so the data mixes recurring and
    // unique strings.
    case 3:
        return QStringLiteral("RV Verein %1").arg(r % 300);
    case 4:
        return 150.0 + r * 0.01;
    case 5:
        return r % 7;
    case 6:
        // Runs from 0 to 6 in half steps and stays a double even when it is zero, so the column
        // keeps one number format.
        return (r % 13) * 0.5;
    default:
        // An empty QString is still a string variant, so the baseline writes an empty text cell in
        // nine rows of ten and does not skip the column.
        return r % 10 == 0 ? QStringLiteral("Rekord") : QString();
    }
}

// The order must follow the cases of value(). A shorter list would still compile but leave null
// pointers at its end.
const char* const headers[columns] = {"Platz", "Nr.", "Name", "Verein", "Punkte", "Kampfrichter", "Abzug",
                                      "Bemerkung"};

// Headings take sheet row 0, so data row r lands on sheet row r + 1. Construction, styles, saving
// and discarding all lie inside the function and therefore count towards its time.
void writeWithXlsxWriter(const QString& path, int rows)
{
    XlsxWriter writer(path, false);
    writer.addSheet(QStringLiteral("Ergebnisse"));
    writer.fitPage(QSizeF(8.26, 11.69), QMarginsF());
    CellStyle header = writer.defaultStyle();
    header.font.setWeight(75);
    header.border = 2;
    // Starts again from the default style, so the marked cells take neither the bold font nor the
    // border of the header.
    CellStyle marked = writer.defaultStyle();
    marked.background = QBrush(QColor(0xea, 0xf6, 0x1d));
    for (int c = 0; c < columns; ++c) {
        writer.write(0, c, QString::fromLatin1(headers[c]), header);
        // Each column gets an equal share, 0.125 with eight columns, and the shares add up to 1.
        writer.setScaledColumnWidth(c, 1.0 / columns);
    }
    for (int r = 0; r < rows; ++r) {
        // Every hundredth row becomes a group row in place of its data: r = 99 gives "Gruppe 0", r
        // = 199 gives "Gruppe 1". With 1000 rows that makes 10 group rows and 990 data rows.
        if (r % 100 == 99) {
            writer.merge(r + 1, 0, 1, columns, header);
            writer.write(r + 1, 0, QStringLiteral("Gruppe %1").arg(r / 100), header);
            continue;
        }
        for (int c = 0; c < columns; ++c) {
            // Marks the name in rows 0, 50, 100 and so on. These never meet a group row, whose r
            // leaves 49 when divided by 50.
            if (r % 50 == 0 && c == 2)
                writer.write(r + 1, c, value(r, c), marked);
            else
                writer.write(r + 1, c, value(r, c));
        }
    }
    if (!writer.save(path))
        fprintf(stderr, "saving %s failed\n", qPrintable(path));
    writer.discard();
}

// Writes one complete part and closes it, because QuaZip can have only one entry of an archive
// open for writing at a time.
bool addEntry(QuaZip& zip, const QString& name, const QByteArray& data)
{
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(name)))
        return false;
    entry.write(data);
    entry.close();
    // Asked only after close(), since closing finishes the compressed entry and can itself fail.
    return entry.getZipError() == ZIP_OK;
}

// The same cells with inline strings and three fixed formats.
void writeBaseline(const QString& path, int rows)
{
    QuaZip zip(path);
    // mdCreate starts a new archive over an existing file, so later rounds do not append to the
    // result of the first.
    zip.open(QuaZip::mdCreate);
    // The part names listed here must match the entries added below, or a reader cannot tell what
    // those parts are.
    addEntry(zip, QStringLiteral("[Content_Types].xml"),
             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Types xmlns=\"http://schemas."
             "openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" ContentType=\"application/"
             "vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" ContentType=\"application/"
             "xml\"/><Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-"
             "officedocument.spreadsheetml.sheet.main+xml\"/><Override PartName=\"/xl/styles.xml\" ContentType=\""
             "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/><Override PartName=\"/xl/"
             "worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml."
             "worksheet+xml\"/></Types>");
    addEntry(zip, QStringLiteral("_rels/.rels"),
             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships xmlns=\"http://"
             "schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"http://"
             "schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/"
             "workbook.xml\"/></Relationships>");
    // The r:id of the sheet is resolved through workbook.xml.rels, so its rId1 must be the
    // worksheet relationship there.
    addEntry(zip, QStringLiteral("xl/workbook.xml"),
             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<workbook xmlns=\"http://schemas."
             "openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"http://schemas.openxmlformats.org/"
             "officeDocument/2006/relationships\"><sheets><sheet name=\"Ergebnisse\" sheetId=\"1\" r:id=\"rId1\"/>"
             "</sheets></workbook>");
    addEntry(zip, QStringLiteral("xl/_rels/workbook.xml.rels"),
             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships xmlns=\"http://"
             "schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"http://"
             "schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/"
             "sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
             "2006/relationships/styles\" Target=\"styles.xml\"/></Relationships>");
    // The cellXfs entries are addressed by position: 0 is plain, 1 bold for the headings, 2 two
    // decimals, 3 whole numbers. Reordering them changes the meaning of the style numbers passed
    // to cell() below.
    addEntry(zip, QStringLiteral("xl/styles.xml"),
             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<styleSheet xmlns=\"http://schemas."
             "openxmlformats.org/spreadsheetml/2006/main\"><numFmts count=\"2\"><numFmt numFmtId=\"164\" "
             "formatCode=\"0.00 \"/><numFmt numFmtId=\"165\" formatCode=\"0 \"/></numFmts><fonts count=\"2\"><font>"
             "<sz val=\"10\"/><name val=\"Calibri\"/></font><font><b/><sz val=\"10\"/><name val=\"Calibri\"/></font>"
             "</fonts><fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
             "patternType=\"gray125\"/></fill></fills><borders count=\"1\"><border><left/><right/><top/><bottom/>"
             "<diagonal/></border></borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
             "borderId=\"0\"/></cellStyleXfs><cellXfs count=\"4\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
             "borderId=\"0\" xfId=\"0\"/><xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
             "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/><xf numFmtId=\"165\" "
             "fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs></styleSheet>");

    // Opened only after the other parts are closed. The XML streams straight into the compressing
    // entry, so the sheet is never held in memory as a whole.
    QuaZipFile sheet(&zip);
    sheet.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("xl/worksheets/sheet1.xml")));
    QXmlStreamWriter xml(&sheet);
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    xml.writeStartElement(QStringLiteral("worksheet"));
    xml.writeAttribute(QStringLiteral("xmlns"), QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main"));
    xml.writeStartElement(QStringLiteral("sheetData"));
    // Takes zero-based row and column and writes the one-based reference: r = 1, c = 2 becomes
    // "C2".
    const auto cell = [&xml](int r, int c, const QVariant& v, int style) {
        xml.writeStartElement(QStringLiteral("c"));
        QString ref(QChar('A' + c));
        ref += QString::number(r + 1);
        xml.writeAttribute(QStringLiteral("r"), ref);
        xml.writeAttribute(QStringLiteral("s"), QString::number(style));
        if (v.userType() == QMetaType::QString) {
            // Inline text keeps the string in the cell itself, so the package needs no shared
            // strings part.
            xml.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
            xml.writeStartElement(QStringLiteral("is"));
            xml.writeTextElement(QStringLiteral("t"), v.toString());
            xml.writeEndElement();
        } else {
            // Seventeen significant digits are enough to read the same double back.
            xml.writeTextElement(QStringLiteral("v"), QString::number(v.toDouble(), 'g', 17));
        }
        xml.writeEndElement();
    };
    xml.writeStartElement(QStringLiteral("row"));
    xml.writeAttribute(QStringLiteral("r"), QStringLiteral("1"));
    for (int c = 0; c < columns; ++c)
        cell(0, c, QString::fromLatin1(headers[c]), 1);
    xml.writeEndElement();
    for (int r = 0; r < rows; ++r) {
        xml.writeStartElement(QStringLiteral("row"));
        // One is added for the heading row and one because sheet rows count from 1. It must agree
        // with cell(), which gets r + 1 and adds the other one itself.
        xml.writeAttribute(QStringLiteral("r"), QString::number(r + 2));
        for (int c = 0; c < columns; ++c) {
            const QVariant v = value(r, c);
            cell(r + 1, c, v, v.userType() == QMetaType::Double ? 2 : v.userType() == QMetaType::Int ? 3 : 0);
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    // The entry has to be closed before the archive, whose closing writes the directory of all
    // entries.
    sheet.close();
    zip.close();
}

QString resultsHtml(int rows)
{
    QString html = QStringLiteral("<p><b>Ergebnisliste</b></p><table width=\"100%\"><thead><tr>");
    for (const char* h : headers)
        html += QStringLiteral("<th>%1</th>").arg(QLatin1String(h));
    html += QStringLiteral("</tr></thead>");
    for (int r = 0; r < rows; ++r) {
        // Each arg() fills the lowest placeholder left, so the calls must follow the column order.
        // Points and deduction become text with a decimal comma: row 1 shows 150,01 and 0,50.
        html += QStringLiteral("<tr><td align=\"center\">%1</td><td>%2</td><td>%3</td><td>%4</td>"
                               "<td align=\"right\">%5</td><td>%6</td><td>%7</td><td>%8</td></tr>")
                    .arg(r + 1)
                    .arg(100 + r)
                    .arg(value(r, 2).toString(), value(r, 3).toString())
                    .arg(QString::number(value(r, 4).toDouble(), 'f', 2).replace('.', ','))
                    .arg(value(r, 5).toInt())
                    .arg(QString::number(value(r, 6).toDouble(), 'f', 2).replace('.', ','))
                    .arg(value(r, 7).toString());
    }
    return html + QStringLiteral("</table>");
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which chooses its platform plugin while it is constructed.
    bench::useOffscreenUnlessSet();
    QApplication app(argc, argv);
    qInstallMessageHandler(bench::quietMessages);
    const QList<int> sizes = bench::sizesFromArguments(argc, argv, {1000, 10000});
    QTemporaryDir dir;
    printf("%8s %12s %12s %8s %16s\n", "rows", "XlsxWriter", "baseline", "ratio", "JorvExcelWriter");
    struct Times
    {
        int rows;
        double writer, baseline, document;
    };
    std::vector<Times> all;
    for (int rows : sizes) {
        const QString xlsx = dir.filePath(QStringLiteral("writer.xlsx"));
        const QString baseline = dir.filePath(QStringLiteral("baseline.xlsx"));
        const double writerMs = timed([&] { writeWithXlsxWriter(xlsx, rows); });
        const double baselineMs = timed([&] { writeBaseline(baseline, rows); });
        // The document is built once per size outside the timing, so the last column measures the
        // export and not the HTML import.
        QTextDocument doc;
        QFont font = doc.defaultFont();
        font.setPointSize(10);
        doc.setDefaultFont(font);
        doc.setHtml(resultsHtml(rows));
        doc.setPageSize(QSizeF(8.26, 11.69));
        const QString exported = dir.filePath(QStringLiteral("export.xlsx"));
        // Each round uses a new writer on the same document and overwrites the same file.
        const double documentMs = timed([&] {
            JorvExcelWriter writer;
            writer.write(exported, &doc);
        });
        printf("%8d %12.1f %12.1f %8.2f %16.1f\n", rows, writerMs, baselineMs, writerMs / baselineMs, documentMs);
        // Shows the finished line at once even when the output is piped, before a larger size
        // starts.
        fflush(stdout);
        all.push_back({rows, writerMs, baselineMs, documentMs});
    }
    if (all.size() > 1) {
        const Times& a = all.front();
        const Times& b = all.back();
        // Compares the first and last size as given, not the smallest and largest. For 1000 and
        // 10000 rows the row factor is 10.0; a time factor near 10 means linear growth.
        printf("at %d rows against %d (rows x %.1f): XlsxWriter x %.2f, baseline x %.2f, JorvExcelWriter x %.2f\n",
               b.rows, a.rows, double(b.rows) / a.rows, b.writer / a.writer, b.baseline / a.baseline,
               b.document / a.document);
    }
    return 0;
}
