// Reads an entry workbook (xls or xlsx) that a club filled in on the
// national federation's form: a "figure" sheet and one sheet per entry with
// the entry's header (competition, club, federation, category, best
// points), up to six athletes (a birth year alone read as such) and the 30
// rows of declared exercises. GUI thread only.
#pragma once

#include "model/meldeimporter.h"

#include <QVariant>

#include <memory>

class ExcelReader;

class CahkImport : public MeldeImporter
{
    Q_OBJECT

public:
    // Opens the workbook and reads each of its sheets once; a file that is
    // no workbook, has no "figure" sheet, or is refused by the reader (past
    // the bounds of a workbook, on opening or on reading a sheet) leaves an
    // error text and no reader, so that nothing of it is imported.
    explicit CahkImport(const QString& fileName);
    ~CahkImport() override;

    bool hasWorkbook() const { return reader != nullptr; }
    bool isNewerLayout() const { return newerLayout; }

public slots:
    // False when no sheet of an entry names its club; the error text says
    // what was missed (a workbook with no sheet of an entry beside
    // "figure" says so).
    bool readVereine() override;
    bool readSportler() override;
    // From the sheet selected at the time of the call.
    bool ImportWettbewerb(Competition& competition) override;
    // Selects the first sheet.
    int getReglement() override;
    bool readStarter() override;

private:
    enum Datum { Category, Federation, ClubName, CompetitionDate, Organiser };

    QVariant value(int row, int column) const;
    QString text(int row, int column) const;
    // A header datum from its cell (or cells) of the sheet's layout.
    QVariant headerValue(Datum datum) const;
    // The first non-empty value right of a cell (columns 5 to 24 of rows 0
    // to 10) that begins with the label; none when there is none.
    QVariant findLabelValue(const QString& label) const;
    QString federationText() const;
    bool readSheetVerein(Club& club) const;
    bool readSheetDisziplin(ACCompetitorData& entry) const;
    bool readSportlerRow(Athlete& athlete, int row) const;
    bool readSheetUebungen(ACCompetitorData& entry);
    // Selects sheet index; false when that fails or it is no entry sheet.
    bool selectEntrySheet(int index);
    // The club of the selected sheet and its ID in the club list; 0 when
    // the sheet has no club or it is not listed.
    int sheetClubId() const;

    // Boxes about unusable sheets in one pass at the most: a workbook of
    // thousands of empty sheets would otherwise hold the user at one box
    // after another; the rest are counted in one box at the end.
    static constexpr int maxSheetWarnings = 10;

    std::unique_ptr<ExcelReader> reader;
    bool newerLayout = false;
    bool sheetWarnings = true;
};

// The names of an athlete from a name cell, surname first.
void setNameSurnameFirst(Person& person, const QString& text);
