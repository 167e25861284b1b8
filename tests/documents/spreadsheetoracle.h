// Outside programs that read back the workbooks and CSV files the writers
// produce, and write workbooks for the readers: openpyxl and xlrd (through
// /usr/bin/python3 only), LibreOffice headless, and xmllint. A test that needs one that is missing skips. They
// run under the C language whatever the system's, so that what they write
// reads the same on every machine.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

namespace Oracle {

bool haveOpenpyxl();
bool haveXlrd();
// LibreOffice at hand, also to write the files some tests give the
// program's readers (those readers run under the sanitizers too).
bool haveLibreOffice();
// LibreOffice as the reader of a file the program wrote: not in a
// sanitizer build, whose checks do not reach into LibreOffice; the normal
// build checks what it reads back (each start takes some 14 s of a core).
bool libreOfficeReadsBack();
bool haveXmllint();

// The workbook as openpyxl reads it:
// {"sheets": [{"name", "cells": {"A1": {"value", "type", "format", "bold",
//   "size", "color", "fill", "border", "horizontal", "vertical", "wrap"}},
//   "merged": [...], "widths": {"A": w}, "margins": {...} or null,
//   "paperSize", "orientation"}]}
QJsonObject readXlsx(const QString& path);
// The workbook as xlrd reads it with formatting information:
// {"sheets": [{"name", "cells": {"r,c": {"type", "value", "format",
//   "horizontal", "vertical", "border", "height", "bold"}}, "merged":
//   [[r1, r2, c1, c2]], "widths": {"c": w}}]}
QJsonObject readXls(const QString& path);
// Writes a workbook with openpyxl: in its first sheet, in column A of row
// i + 1, the value in the number format codes[i], each code stored as
// given. False when it could not be written.
bool writeNumberFormats(const QString& path, const QStringList& codes, double value);
// Converts the files with LibreOffice ("xlsx", or "csv:<filter>:<options>")
// into a folder of the working folder; the converted paths in order.
QStringList libreOfficeConvert(const QStringList& paths, const QString& target);
// The first sheet of each workbook (or a ";"-separated CSV file read as
// UTF-8) as LibreOffice converts it: rows of fields.
QVector<QVector<QStringList>> libreOfficeRows(const QStringList& paths);
// Parts of what readXlsx and readXls return.
QJsonObject sheet(const QJsonObject& book, int index = 0);
QJsonObject xlsxCell(const QJsonObject& book, const QString& reference, int sheet = 0);
QJsonObject xlsCell(const QJsonObject& book, int row, int column, int sheet = 0);
// The values of an XPath over a file, one per line, as xmllint prints them.
QString xpath(const QString& xmlPath, const QString& expression);

} // namespace Oracle

#define REQUIRE_ORACLE(check, name)                                                                             \
    do {                                                                                                        \
        if (!(check))                                                                                           \
            QSKIP(name " is not at hand (the test command installs it; no LibreOffice under the sanitizers)"); \
    } while (false)
