// The numbered import and export file types of the office: their file
// suffixes, display names, and the type of a given file found from its suffix
// and, for XML and CSV files, from its first bytes. The file dialog, its icons
// and the import all speak of file types by these numbers.
#pragma once

#include <QString>

class QFileInfo;

// File type numbers (a plain int wherever they travel).
enum ImportFormat {
    ImportUnknown = 0,
    ImportKurasXml = 1,        // federation registration XML
    ImportKavoXml = 2,         // entries XML
    ImportKavoXqz = 3,         // compressed entries XML (written by the export)
    ImportKavo = 4,            // entries XML or its compressed form
    ImportPdf = 6,
    ImportJudgementCsv = 7,
    ImportJudgementXls = 8,
    ImportDatabase = 9,
    ImportWorkbook = 10,       // entry workbook
    ImportTeamXml = 11,
    ImportTrainingCsv = 12,
    ImportToskCsv = 13,
    ImportToskXml = 14
};

// The suffix without dot ("xml", "xqz", ...); an empty text for types
// without one and for unknown numbers.
const char* importFormatSuffix(int format);

// The display name; "unknown" for unnamed types and unknown numbers.
QString importFormatName(int format);

// The type of an existing file; 0 when not recognised. Only reads (at most
// 10000 bytes of an XML file, 100 of a CSV file); a file that cannot be read
// counts as empty.
int detectImportFormat(const QFileInfo& file);
