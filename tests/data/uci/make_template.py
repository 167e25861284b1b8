#!/usr/bin/python3
# Writes uci_template.xlsx, a small stand-in for the UCI results workbook the
# office fills: a "General" sheet and a results sheet with a header row,
# pre-formatted result cells with custom number formats, column widths, a
# merged range, a data validation and a calculation chain.
# Run from this folder: /usr/bin/python3 make_template.py
import os
import re
import zipfile

from openpyxl import Workbook
from openpyxl.styles import Font, PatternFill
from openpyxl.worksheet.datavalidation import DataValidation

book = Workbook()
general = book.active
general.title = "General"
general["A1"] = "Event results"
general.merge_cells("A1:D1")
general["A7"] = "Competitor type"
general["A8"] = "Result type"
general["C7"] = "=1+1"
general.column_dimensions["A"].width = 24

results = book.create_sheet("Results")
heads = ["Rank", "Bib", "UCI ID", "Last name", "First name", "Nation", "Team", "Gender",
         "Birth", "Time", "Points", "Status", "Line"]
for column, head in enumerate(heads, start=1):
    cell = results.cell(row=1, column=column, value=head)
    cell.font = Font(bold=True, color="FF0000")
    cell.fill = PatternFill("solid", fgColor="FFFF00")
for row in range(2, 12):
    results.cell(row=row, column=1).number_format = "0"
    results.cell(row=row, column=11).number_format = "0.000"
results.column_dimensions["D"].width = 30
results.merge_cells("O1:P1")
results["O1"] = "Notes"
check = DataValidation(type="list", formula1='"M,W"', allow_blank=True)
results.add_data_validation(check)
check.add("H2:H200")

plain = "uci_template_plain.xlsx"
book.save(plain)

# openpyxl writes its texts inline and no calculation chain: turn the texts
# into shared strings and add a chain, as spreadsheet programs write them.
strings = []


def shared(match):
    text = match.group(3)
    if text not in strings:
        strings.append(text)
    return '<c r="%s"%s t="s"><v>%d</v></c>' % (match.group(1), match.group(2) or "", strings.index(text))


relationships = (b'<Relationship Id="rIdCalc" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
                 b'relationships/calcChain" Target="calcChain.xml"/><Relationship Id="rIdStrings" Type="http://'
                 b'schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" '
                 b'Target="sharedStrings.xml"/></Relationships>')
types = (b'<Override PartName="/xl/calcChain.xml" ContentType="application/vnd.openxmlformats-officedocument.'
         b'spreadsheetml.calcChain+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/'
         b'vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>')
with zipfile.ZipFile(plain) as source, zipfile.ZipFile("uci_template.xlsx", "w", zipfile.ZIP_DEFLATED) as target:
    for info in source.infolist():
        data = source.read(info.filename)
        if info.filename == "[Content_Types].xml":
            data = data.replace(b"</Types>", types)
        elif info.filename == "xl/_rels/workbook.xml.rels":
            data = data.replace(b"</Relationships>", relationships)
        elif info.filename.startswith("xl/worksheets/"):
            data = re.sub(r'<c r="([A-Z]+[0-9]+)"( s="[0-9]+")? t="inlineStr"><is><t>([^<]*)</t></is></c>',
                          shared, data.decode("utf-8")).encode("utf-8")
        target.writestr(info, data)
    items = "".join("<si><t>%s</t></si>" % text for text in strings)
    target.writestr("xl/sharedStrings.xml", ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                    '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="%d" '
                    'uniqueCount="%d">%s</sst>' % (len(strings), len(strings), items)).encode("utf-8"))
    target.writestr("xl/calcChain.xml", b'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                    b'<calcChain xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
                    b'<c r="C7" i="1"/></calcChain>')
os.remove(plain)
