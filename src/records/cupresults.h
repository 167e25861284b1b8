// The standings of a cup series (World Cup, East European Cup): one table
// per discipline with its starters and their results, cup points and ranks
// of up to four rounds. Each round's office reads the tables that the
// previous round exported as a workbook, merges its own final results as one
// round, and exports the new standings for the next round.
#pragma once

#include "sheets/acstartresultlist.h"

#include <QList>
#include <QString>

#include <array>

// One starter (a single athlete or a team) of the series.
struct CupResult
{
    // The athletes' names as the workbook writes them, or for a row made
    // from the current results the names with upper-cased surnames and no ",".
    QString name;
    // Nation codes joined with " / " (World Cup rows only).
    QString nations;
    // Club names joined with " / ".
    QString clubs;
    // Made from the current results for a round after the first.
    bool joinedLater = false;
    // Index 1..4 the rounds, index 0 the total (ranks: stays 0).
    // Held in the row itself: a workbook's table may have a million rows.
    std::array<int, 5> results{};  // hundredths; 0 = not started
    std::array<int, 5> points{};   // cup points
    std::array<int, 5> ranks{};    // places; 0 = not started
};

// One discipline's table of the series.
struct CupDiscipline
{
    // The workbook sheet the table was read from; "new" for a table made
    // from the current results.
    QString sheetName;
    // The title as the workbook writes it, or the current discipline title.
    QString disciplineText;
    // Sheet row (from 0) of the first data row; -1 for a new table.
    int firstRow = -1;
    // The current competition's discipline the title matched; 0 for none.
    int combinedId = 0;
    QList<CupResult> rows;
};

// The rows of one table of a cup series workbook, far above the starters
// of any series in one discipline. A workbook with a longer table is refused
// (told, naming the file and the table) and nothing of it is taken: each
// entry of a discipline is matched against every row of its table.
constexpr int maxCupTableRows = 10000;

// Appends the tables of the workbook (xlsx or xls) to series, matching each
// title to the disciplines given (above 80 % similar); eecLayout reads the
// East European Cup columns, else the World Cup's. Returns 1 + the number of
// rounds found, 1 when the workbook cannot be read or is refused (told to the
// user), with nothing of it appended.
int readResults(const QString& fileName, QList<CupDiscipline>& series, const QList<JorvDBString>& disciplines,
                bool eecLayout);

// Merges the entries of the table's discipline from current into the table
// as the round (taking them out of current), then totals and orders the
// rows as rankRows() does. Each entry is matched as findMostSimilar() and
// isSimilar() match it against the rows the table had before, all entries in
// one walk of the rows (similartexts.h): the table costs its characters
// once, and each row the entries sharing a trigram with it.
void mergeRound(CupDiscipline& table, ACStartResultlist& current, int round);

// Orders the rows as a selection does: for each position from the first, the
// best row of it and all later ones (most cup points, then the higher
// results total; the first of equals) is swapped into it, so that a swap may
// carry a row behind a later one of equal standing. Each choice takes steps
// as many as the rows' count has binary digits, not a scan of the later rows
// (a table may hold up to maxCupTableRows rows).
void rankRows(QList<CupResult>& rows);
