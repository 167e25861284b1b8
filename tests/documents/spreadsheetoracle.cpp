/*
 * Runs outside programs as child processes and hands their output to the tests as JSON, strings or
 * file paths. The Python scripts below print one JSON document to standard output, which runPython
 * parses; LibreOffice writes files instead, and libreOfficeRows sends its CSV output through
 * Python as well. Every process gets the environment of oracleEnvironment, and a failed one yields
 * empty output, which the readers pass on as empty objects, lists or strings. The cell lookups at
 * the end work on the objects that readXlsx and readXls return.
 */
#include "spreadsheetoracle.h"

#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

// An absolute path, so a different Python that comes first in PATH is not picked up.
const QString python = QStringLiteral("/usr/bin/python3");

// An oracle that has not ended by then has hung: a spreadsheet program alone
// takes some 13 s of a core to start, and a machine busy with other work
// leaves it a small part of a core, as it does the test.
const int oracleMilliseconds = 15 * 60 * 1000;

// Cells with neither value nor style are left out, so a lookup of one finds an empty object. A
// formula arrives as its text, since the workbook is loaded without data_only. plain turns values
// JSON cannot hold, such as dates, into strings, and rgb gives None for theme and indexed colours.
const char* const openpyxlScript = R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
def rgb(c):
    return c.rgb if c is not None and c.type == 'rgb' else None
def plain(v):
    return v if v is None or isinstance(v, (bool, int, float, str)) else str(v)
out = {"sheets": [], "active": wb.active.title}
for ws in wb.worksheets:
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is None and not c.has_style:
                continue
            b = c.border
            cells[c.coordinate] = {
                "value": plain(c.value), "type": c.data_type, "format": c.number_format,
                "bold": bool(c.font.b), "size": c.font.sz, "color": rgb(c.font.color),
                "fill": c.fill.fgColor.rgb if c.fill.fill_type == 'solid' else None,
                "border": [b.left.style, b.right.style, b.top.style, b.bottom.style],
                "horizontal": c.alignment.horizontal, "vertical": c.alignment.vertical,
                "wrap": bool(c.alignment.wrap_text)}
    widths = {k: d.width for k, d in ws.column_dimensions.items() if d.customWidth}
    m = ws.page_margins
    out["sheets"].append({
        "name": ws.title, "cells": cells, "merged": sorted(str(r) for r in ws.merged_cells.ranges),
        "widths": widths,
        "margins": {"left": m.left, "right": m.right, "top": m.top, "bottom": m.bottom,
                    "header": m.header, "footer": m.footer},
        "paperSize": ws.page_setup.paperSize, "orientation": ws.page_setup.orientation})
print(json.dumps(out))
)";

// Keys count from zero, so A1 is "0,0". formatting_info is needed for the fonts, borders and
// merged ranges. The end row and column of a merged range are exclusive: A1:B1 comes out as [0, 1,
// 0, 2]. Font heights are in twentieths of a point, so 10 points read as 200.
const char* const xlrdScript = R"(
import json, sys, xlrd
bk = xlrd.open_workbook(sys.argv[1], formatting_info=True)
out = {"sheets": []}
for sh in bk.sheets():
    cells = {}
    for r in range(sh.nrows):
        for c in range(sh.ncols):
            cell = sh.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_EMPTY:
                continue
            xf = bk.xf_list[cell.xf_index]
            font = bk.font_list[xf.font_index]
            fmt = bk.format_map.get(xf.format_key)
            b = xf.border
            cells["%d,%d" % (r, c)] = {
                "type": cell.ctype, "value": cell.value, "format": fmt.format_str if fmt else None,
                "horizontal": xf.alignment.hor_align, "vertical": xf.alignment.vert_align,
                "border": [b.left_line_style, b.right_line_style, b.top_line_style, b.bottom_line_style],
                "height": font.height, "bold": bool(font.bold)}
    widths = {str(k): v.width for k, v in sh.colinfo_map.items()}
    out["sheets"].append({"name": sh.name, "cells": cells, "merged": [list(m) for m in sh.merged_cells],
                          "widths": widths})
print(json.dumps(out))
)";

// Rows count from 1, so the first code lands in A1. The confirmation is printed only after the
// save, and an exception before it ends Python with a non-zero exit code.
const char* const numberFormatsScript = R"(
import json, sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
value = float(sys.argv[2])
for row, code in enumerate(json.loads(sys.argv[3]), 1):
    cell = ws.cell(row=row, column=1, value=value)
    cell.number_format = code
wb.save(sys.argv[1])
print(json.dumps({"written": True}))
)";

// Opening with newline='' leaves line breaks to the csv module, which keeps those inside quoted
// fields. The outer list follows the order of the arguments.
const char* const csvScript = R"(
import csv, json, sys
rows = []
for path in sys.argv[1:]:
    with open(path, encoding='utf-8', newline='') as f:
        rows.append(list(csv.reader(f)))
print(json.dumps(rows))
)";

// The environment of every oracle: the system's, with the language fixed to
// C in UTF-8. What an oracle writes must not follow the system's language:
// under a German one LibreOffice writes "123,45" and "WAHR" into its CSV
// files where the tests read "123.45" and "TRUE".
QProcessEnvironment oracleEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Programs using gettext prefer LANGUAGE to LC_ALL when choosing their message language, so
    // setting the two below would not be enough.
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return environment;
}

bool pythonHas(const char* module)
{
    // Importing the module in a fresh interpreter is the test: a missing one raises an exception,
    // which gives a non-zero exit code.
    if (!QFileInfo::exists(python))
        return false;
    QProcess p;
    p.setProcessEnvironment(oracleEnvironment());
    p.start(python, {QStringLiteral("-c"), QStringLiteral("import %1").arg(QLatin1String(module))});
    return p.waitForFinished(oracleMilliseconds) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QByteArray run(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment = oracleEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(environment);
    p.start(program, arguments);
    // A program that cannot start, runs out of time, crashes or reports an error gives an empty
    // array, with its error output in the warning. The exit status is checked before the code
    // because the code means nothing after a crash.
    if (!p.waitForFinished(oracleMilliseconds) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
        return QByteArray();
    }
    return p.readAllStandardOutput();
}

QJsonDocument runPython(const char* script, const QStringList& arguments)
{
    // With -c the arguments begin at sys.argv[1]. Empty or invalid output parses to a null
    // document, whose object() and array() are empty, so callers need no separate error path.
    return QJsonDocument::fromJson(run(python, QStringList{QStringLiteral("-c"), QLatin1String(script)} + arguments));
}

} // namespace

bool Oracle::haveOpenpyxl()
{
    // Starting an interpreter for each test would be slow, so the answer is found once and kept
    // for the life of the process.
    static const bool have = pythonHas("openpyxl");
    return have;
}

bool Oracle::haveXlrd()
{
    static const bool have = pythonHas("xlrd");
    return have;
}

bool Oracle::haveLibreOffice()
{
    // Python is required too, because libreOfficeRows parses the converted CSV files with it.
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty() && QFileInfo::exists(python);
}

bool Oracle::libreOfficeReadsBack()
{
    return !sanitizedBuild && haveLibreOffice();
}

bool Oracle::haveXmllint()
{
    return !QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty();
}

QJsonObject Oracle::readXlsx(const QString& path)
{
    return runPython(openpyxlScript, {path}).object();
}

QJsonObject Oracle::readXls(const QString& path)
{
    return runPython(xlrdScript, {path}).object();
}

bool Oracle::writeNumberFormats(const QString& path, const QStringList& codes, double value)
{
    // The codes travel as one JSON argument, and no shell is involved, so quotes, semicolons and
    // backslashes in them arrive unchanged. Seventeen significant digits are enough to restore any
    // finite double exactly: 0.1 is passed as 0.10000000000000001 and reads back as the same
    // number.
    const QByteArray list = QJsonDocument(QJsonArray::fromStringList(codes)).toJson(QJsonDocument::Compact);
    const QJsonObject result = runPython(numberFormatsScript, {path, QString::number(value, 'g', 17),
                                                                QString::fromUtf8(list)})
                                   .object();
    return result.value(QStringLiteral("written")).toBool() && QFileInfo(path).isFile();
}

QStringList Oracle::libreOfficeConvert(const QStringList& paths, const QString& target)
{
    // A fresh home folder gives LibreOffice a profile of its own, apart from the user's settings
    // and from an instance already running. It is deleted when the function returns, after the
    // conversion has ended.
    QTemporaryDir home;
    static int conversions = 0;
    // Each call in a process gets its own folder, converted-1, then converted-2, so files of the
    // same name from different calls do not overwrite each other. Within one call the base names
    // must differ.
    const QString outDir = QDir::currentPath() + QStringLiteral("/converted-%1").arg(++conversions);
    QDir().mkpath(outDir);
    QProcessEnvironment environment = oracleEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    QStringList arguments = {QStringLiteral("--headless"), QStringLiteral("--convert-to"), target,
                             QStringLiteral("--outdir"), outDir};
    // CSV files as the office writes them: ";", quotes, UTF-8.
    if (std::all_of(paths.begin(), paths.end(), [](const QString& p) { return p.endsWith(QLatin1String(".csv")); }))
        arguments.prepend(QStringLiteral("--infilter=Text - txt - csv (StarCalc):59,34,76,1"));
    arguments += paths;
    run(QStringLiteral("soffice"), arguments, environment);
    QStringList converted;
    // The part before the first colon is the file extension: "csv:Text - txt - csv
    // (StarCalc):44,34,76" gives "csv", and plain "xlsx" stays whole. The returned paths are put
    // together from names, not looked up on disk, so a failed conversion shows only when a file is
    // opened.
    const QString suffix = target.section(QLatin1Char(':'), 0, 0);
    for (const QString& path : paths)
        converted << outDir + QLatin1Char('/') + QFileInfo(path).completeBaseName() + QLatin1Char('.') + suffix;
    return converted;
}

QVector<QVector<QStringList>> Oracle::libreOfficeRows(const QStringList& paths)
{
    // The options 44, 34 and 76 mean comma, double quote and UTF-8, matching the defaults of
    // Python's csv reader and the encoding the script opens with. If one converted file is
    // missing, the script fails and the result is empty for all of them.
    const QStringList csv = libreOfficeConvert(paths, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"));
    QVector<QVector<QStringList>> files;
    const QJsonArray all = runPython(csvScript, csv).array();
    for (const QJsonValue& file : all) {
        QVector<QStringList> rows;
        for (const QJsonValue& row : file.toArray()) {
            QStringList fields;
            // The csv reader delivers every field as a string, so toString loses nothing, and
            // numbers stay as LibreOffice printed them.
            for (const QJsonValue& field : row.toArray())
                fields << field.toString();
            rows << fields;
        }
        files << rows;
    }
    return files;
}

QString Oracle::xpath(const QString& xmlPath, const QString& expression)
{
    // Trimming drops the line break at the end, so a single value can be compared directly; breaks
    // between several values stay.
    return QString::fromUtf8(run(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), expression, xmlPath})).trimmed();
}

QJsonObject Oracle::sheet(const QJsonObject& book, int index)
{
    // A missing key or an index out of range gives an empty object, not an error, and the cell
    // lookups built on this behave the same way.
    return book.value(QStringLiteral("sheets")).toArray().at(index).toObject();
}

QJsonObject Oracle::xlsxCell(const QJsonObject& book, const QString& reference, int index)
{
    return sheet(book, index).value(QStringLiteral("cells")).toObject().value(reference).toObject();
}

QJsonObject Oracle::xlsCell(const QJsonObject& book, int row, int column, int index)
{
    // Both scripts store their cells under "cells" and differ only in the key, so the lookup is
    // shared: row 0, column 2 becomes "0,2", the cell C1.
    return xlsxCell(book, QStringLiteral("%1,%2").arg(row).arg(column), index);
}
