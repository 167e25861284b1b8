#include "cupresults.h"

#include "core/helpers.h"
#include "core/similartexts.h"
#include "documents/excelreader.h"
#include "ucidoccreator.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QMessageBox>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

// The columns a layout reads: the World Cup's 0 to 13, the East European
// Cup's 0 to 14.
constexpr int readColumns = 15;
using RowTexts = std::array<QString, readColumns>;

// The texts of the row's cells in the columns read, each cell read once: the
// row's cells are walked from the first one on.
void readRow(const ExcelReader& reader, int row, RowTexts& texts)
{
    for (QString& text : texts)
        text.clear();
    int at = row;
    for (int column = 0; reader.nextCell(at, column) && at == row && column < readColumns; ++column)
        texts[size_t(column)] = reader.cell(at, column).toString();
}

// Column 0 of the row, or column 1 when column 0 is empty.
QString rowText(const RowTexts& texts)
{
    const QString text = texts[0].simplified();
    return text.isEmpty() ? texts[1].simplified() : text;
}

// A short text that is no number: the column heads under a title.
bool isColumnHead(const QString& text)
{
    if (text.isEmpty() || text.size() > 7)
        return false;
    bool number = false;
    text.toInt(&number);
    return !number;
}

// A text as the log shows it: a cell may hold millions of characters, the
// log the first few hundred of them.
QString logged(const QString& text)
{
    constexpr int shown = 200;
    return text.size() > shown ? text.left(shown) + QStringLiteral("…") : text;
}

QString withoutCommas(QString text)
{
    return text.remove(QLatin1Char(','));
}

// Whether the row is better placed than the other: more cup points, or as
// many with a higher results total.
bool isBetter(const CupResult& row, const CupResult& other)
{
    return row.points[0] > other.points[0] || (row.points[0] == other.points[0] && row.results[0] > other.results[0]);
}

QString tooLongTableText(const QString& fileName, const CupDiscipline& table)
{
    return QCoreApplication::translate("CupResults",
                                       "Die Tabelle <b>%1</b> im Blatt <b>%2</b> der Datei <b>%3</b> hat mehr als %4 "
                                       "Zeilen.<br>So viele Starter hat keine Cup Serie: die Datei wird nicht "
                                       "eingelesen.")
        .arg(table.disciplineText.toHtmlEscaped(), table.sheetName.toHtmlEscaped(),
             QDir::toNativeSeparators(fileName).toHtmlEscaped())
        .arg(maxCupTableRows);
}

} // namespace

int readResults(const QString& fileName, QList<CupDiscipline>& series, const QList<JorvDBString>& disciplines,
                bool eecLayout)
{
    QString refusal;
    std::unique_ptr<ExcelReader> reader(ExcelReader::create(fileName, &refusal));
    if (!reader) {
        if (!refusal.isEmpty())
            showMessage(refusal, QMessageBox::Warning);
        return 1;
    }
    QStringList titles;
    for (const JorvDBString& discipline : disciplines)
        titles << discipline.text;
    const SimilarTexts matcher(titles);

    int rounds = 0;
    const int tables = series.size();
    // A workbook past the bounds is not taken in part.
    const auto refuse = [&](const QString& text) {
        showMessage(text, QMessageBox::Warning);
        series.erase(series.begin() + tables, series.end());
        return 1;
    };
    RowTexts cells;
    for (int sheet = 0; sheet < reader->sheetCount(); ++sheet) {
        if (!reader->selectSheet(sheet)) {
            if (reader->refusal().isEmpty())
                continue;
            return refuse(reader->refusal());
        }
        const int rowCount = reader->rowCount();
        // Only rows that hold cells can start a table: the scan goes from one
        // to the next, whatever range the sheet claims.
        int j = 0;
        for (int column = 0; reader->nextCell(j, column) && j <= rowCount; column = 0) {
            readRow(*reader, j, cells);
            const QString title = rowText(cells);
            if (title.isEmpty()) {
                ++j;
                continue;
            }
            double match = 80.0;
            const int best = matcher.mostSimilar(title, &match);
            qDebug("bestMatch idx=%d match=%5.3f", best, match);
            CupDiscipline table;
            table.sheetName = reader->currentSheetName();
            table.disciplineText = title;
            table.combinedId = best >= 0 ? disciplines.at(best).id : 0;
            readRow(*reader, j + 1, cells);
            table.firstRow = isColumnHead(cells[0].simplified()) ? j + 2 : j + 1;
            int row = table.firstRow;
            for (; row <= rowCount; ++row) {
                readRow(*reader, row, cells);
                if (rowText(cells).isEmpty())
                    break;
                if (table.rows.size() >= maxCupTableRows)
                    return refuse(tooLongTableText(fileName, table));
                qDebug() << "readResults" << logged(table.sheetName) << row << logged(cells[0]) << logged(cells[1])
                         << logged(cells[2]);
                CupResult result;
                result.name = cells[1];
                if (eecLayout) {
                    result.clubs = cells[2];
                    for (int k = 1; k <= 4; ++k) {
                        result.results[k] = pointsFromText(cells[size_t(3 * k)]);
                        result.ranks[k] = intFromText(cells[size_t(3 * k + 1)]);
                        result.points[k] = intFromText(cells[size_t(3 * k + 2)]);
                        if (result.ranks[k] > 0)
                            rounds = qMax(rounds, k);
                    }
                } else {
                    result.nations = cells[2];
                    result.clubs = cells[3];
                    for (int k = 1; k <= 4; ++k) {
                        const QString& text = cells[size_t(4 + k)];
                        result.results[k] = pointsFromText(text);
                        result.points[k] = intFromText(cells[size_t(9 + k)]);
                        if (!text.isEmpty())
                            rounds = qMax(rounds, k);
                    }
                }
                table.rows.append(result);
            }
            if (!table.rows.isEmpty())
                series.append(table);
            j = row + 1;
        }
    }
    reader->close();
    return rounds + 1;
}

void mergeRound(CupDiscipline& table, ACStartResultlist& current, int round)
{
    // The entries of the table's discipline, in list order, each with its
    // names in both orders and its clubs.
    QVector<int> taken;
    QStringList names;
    QVector<double> percents;
    QStringList clubs;
    for (int i = 0; i < current.entries.size(); ++i) {
        const ACStartResult& entry = current.entries.at(i);
        if (entry.combinedId != table.combinedId)
            continue;
        taken << i;
        const double threshold = entry.names.size() <= 2 ? 90.0 : 75.0;
        names << withoutCommas(ACStartResultlist::getAthleteNames(entry, true, false))
              << withoutCommas(ACStartResultlist::getAthleteNames(entry, true, true));
        percents << threshold << threshold;
        clubs << entry.clubs.join(QStringLiteral(" / "));
    }
    // Only the rows the table had before the round are matched; not even
    // walked for a discipline without entries.
    QStringList keys;
    if (!taken.isEmpty()) {
        for (const CupResult& row : qAsConst(table.rows))
            keys << withoutCommas(row.name);
    }
    const QVector<int> matches = findMostSimilarEach(keys, names, percents);
    // A row's clubs are walked once, however many entries are confirmed by
    // them.
    const SimilarTexts entryClubs(clubs);
    std::map<int, SimilarTexts::Held> rowClubs;

    for (int k = 0; k < taken.size(); ++k) {
        const ACStartResult& entry = current.entries.at(taken.at(k));
        // The other name order when the first finds none.
        const int order = matches.at(2 * k) >= 0 ? 0 : 1;
        int found = matches.at(2 * k + order);
        const double match = percents.at(2 * k + order);
        if (found >= 0 && match < 95.0) {
            auto held = rowClubs.find(found);
            if (held == rowClubs.end())
                held = rowClubs.emplace(found, entryClubs.held(table.rows.at(found).clubs)).first;
            if (!entryClubs.isSimilar(k, held->second, 95.0))
                found = -1;
        }
        if (found < 0) {
            CupResult row;
            row.name = names.at(2 * k);
            row.nations = entry.nations.join(QStringLiteral(" / "));
            row.clubs = clubs.at(k);
            row.joinedLater = round > 1;
            table.rows.append(row);
            found = table.rows.size() - 1;
        }
        CupResult& row = table.rows[found];
        row.results[round] = entry.result;
        row.points[round] = uciPointsForPlace(entry.place);
        row.ranks[round] = entry.place;
    }
    for (int k = taken.size() - 1; k >= 0; --k)
        current.entries.removeAt(taken.at(k));

    for (CupResult& row : table.rows) {
        row.results[0] = row.results[1] + row.results[2] + row.results[3] + row.results[4];
        row.points[0] = row.points[1] + row.points[2] + row.points[3] + row.points[4];
    }
    rankRows(table.rows);
}

void rankRows(QList<CupResult>& rows)
{
    // A tree over the positions: each node holds the position of the best
    // row of its range, the first of equals; a finished position holds none.
    const int count = rows.size();
    int leaves = 1;
    while (leaves < count)
        leaves *= 2;
    std::vector<int> best(size_t(2 * leaves), -1);
    // Of two positions, the left one first, the better one.
    const auto better = [&rows](int left, int right) {
        if (left < 0 || right < 0)
            return left < 0 ? right : left;
        return isBetter(rows.at(right), rows.at(left)) ? right : left;
    };
    const auto update = [&](int position) {
        for (int node = (leaves + position) / 2; node >= 1; node /= 2)
            best[size_t(node)] = better(best[size_t(2 * node)], best[size_t(2 * node + 1)]);
    };
    for (int position = 0; position < count; ++position)
        best[size_t(leaves + position)] = position;
    for (int node = leaves - 1; node >= 1; --node)
        best[size_t(node)] = better(best[size_t(2 * node)], best[size_t(2 * node + 1)]);
    for (int position = 0; position < count; ++position) {
        const int chosen = best[1];
        if (chosen != position)
            rows.swapItemsAt(position, chosen);
        best[size_t(leaves + position)] = -1;
        update(position);
        if (chosen != position)
            update(chosen);
    }
}
