#include "cupresults.h"

#include "core/helpers.h"
#include "documents/excelreader.h"
#include "ucidoccreator.h"

#include <QDebug>
#include <QMessageBox>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

QString cellText(const ExcelReader& reader, int row, int column)
{
    return reader.cell(row, column).toString();
}

// Column 0 of the row, or column 1 when column 0 is empty.
QString rowText(const ExcelReader& reader, int row)
{
    const QString text = cellText(reader, row, 0).simplified();
    return text.isEmpty() ? cellText(reader, row, 1).simplified() : text;
}

// A short text that is no number: the column heads under a title.
bool isColumnHead(const QString& text)
{
    bool number = false;
    text.toInt(&number);
    return !text.isEmpty() && text.size() <= 7 && !number;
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

// The trigram of the text at the position, each character folded as a
// comparison without regard to case folds it: a low surrogate after a high
// one of the trigram as the character they make.
quint64 trigramKey(const QString& text, int at)
{
    quint64 key = 0;
    for (int k = 0; k < 3; ++k) {
        const QChar c = text.at(at + k);
        const uint folded = k > 0 && c.isLowSurrogate() && text.at(at + k - 1).isHighSurrogate()
                                ? QChar::toCaseFolded(QChar::surrogateToUcs4(text.at(at + k - 1), c))
                                : QChar::toCaseFolded(uint(c.unicode()));
        key = key << 21 | folded;
    }
    return key;
}

QString padded(const QString& text)
{
    const QString pad(2, QLatin1Char(' '));
    return pad + text.simplified() + pad;
}

} // namespace

SimilarTitles::SimilarTitles(const QStringList& list)
{
    std::vector<QString> paddedTitles;
    for (const QString& title : list) {
        paddedTitles.push_back(title.isEmpty() ? QString() : padded(title));
        const QString& text = paddedTitles.back();
        for (int at = 0; at + 3 <= text.size(); ++at)
            keys.push_back(trigramKey(text, at));
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (int i = 0; i < list.size(); ++i) {
        Title title;
        title.empty = list.at(i).isEmpty();
        const QString& text = paddedTitles[size_t(i)];
        title.size = text.size();
        for (int at = 0; at + 3 <= text.size(); ++at)
            title.trigrams << int(std::lower_bound(keys.begin(), keys.end(), trigramKey(text, at)) - keys.begin());
        titles.push_back(title);
    }
}

int SimilarTitles::mostSimilar(const QString& text, double* percent) const
{
    // Which of the titles' trigrams the text holds. A search for a trigram
    // never finds it where it would start with the low half of a character.
    std::vector<bool> held(keys.size(), false);
    QString padText;
    if (!text.isEmpty()) {
        padText = padded(text);
        for (int at = 0; at + 3 <= padText.size(); ++at) {
            if (at > 0 && padText.at(at).isLowSurrogate() && padText.at(at - 1).isHighSurrogate())
                continue;
            const quint64 key = trigramKey(padText, at);
            const auto found = std::lower_bound(keys.begin(), keys.end(), key);
            if (found != keys.end() && *found == key)
                held[size_t(found - keys.begin())] = true;
        }
    }
    double best = percent ? *percent : 0;
    int index = -1;
    for (size_t i = 0; i < titles.size(); ++i) {
        const Title& title = titles[i];
        double similarity = 0;
        bool similar = false;
        if (title.empty) {
            similarity = text.isEmpty() ? 100 : 0;
            similar = text.isEmpty();
        } else if (!text.isEmpty()) {
            int hits = 0;
            for (const int key : title.trigrams)
                hits += held[size_t(key)] ? 1 : 0;
            const int divisor = qMin(title.size, padText.size()) - 2;
            similarity = divisor > 0 ? double(hits) * 100.0 / double(divisor) : 0;
            similar = similarity > best;
        }
        if (similar) {
            index = int(i);
            best = similarity;
        }
    }
    if (percent)
        *percent = index >= 0 ? best : 0;
    return index;
}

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
    const SimilarTitles matcher(titles);

    int rounds = 0;
    const int tables = series.size();
    for (int sheet = 0; sheet < reader->sheetCount(); ++sheet) {
        if (!reader->selectSheet(sheet)) {
            if (reader->refusal().isEmpty())
                continue;
            // A workbook past the bounds is not taken in part.
            showMessage(reader->refusal(), QMessageBox::Warning);
            series.erase(series.begin() + tables, series.end());
            return 1;
        }
        const int rowCount = reader->rowCount();
        // Only rows that hold cells can start a table: the scan goes from one
        // to the next, whatever range the sheet claims.
        int j = 0;
        for (int column = 0; reader->nextCell(j, column) && j <= rowCount; column = 0) {
            const QString title = rowText(*reader, j);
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
            table.firstRow = isColumnHead(cellText(*reader, j + 1, 0).simplified()) ? j + 2 : j + 1;
            int row = table.firstRow;
            for (; row <= rowCount; ++row) {
                if (rowText(*reader, row).isEmpty())
                    break;
                qDebug() << "readResults" << table.sheetName << row << cellText(*reader, row, 0)
                         << cellText(*reader, row, 1) << cellText(*reader, row, 2);
                CupResult result;
                result.name = cellText(*reader, row, 1);
                if (eecLayout) {
                    result.clubs = cellText(*reader, row, 2);
                    for (int k = 1; k <= 4; ++k) {
                        result.results[k] = pointsFromText(cellText(*reader, row, 3 * k));
                        result.ranks[k] = intFromText(cellText(*reader, row, 3 * k + 1));
                        result.points[k] = intFromText(cellText(*reader, row, 3 * k + 2));
                        if (result.ranks[k] > 0)
                            rounds = qMax(rounds, k);
                    }
                } else {
                    result.nations = cellText(*reader, row, 2);
                    result.clubs = cellText(*reader, row, 3);
                    for (int k = 1; k <= 4; ++k) {
                        const QString text = cellText(*reader, row, 4 + k);
                        result.results[k] = pointsFromText(text);
                        result.points[k] = intFromText(cellText(*reader, row, 9 + k));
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
    // Only the rows the table had before the round are matched.
    QStringList keys;
    for (const CupResult& row : qAsConst(table.rows))
        keys << withoutCommas(row.name);

    for (int i = 0; i < current.entries.size();) {
        const ACStartResult entry = current.entries.at(i);
        if (entry.combinedId != table.combinedId) {
            ++i;
            continue;
        }
        const double threshold = entry.names.size() <= 2 ? 90.0 : 75.0;
        const QString key = withoutCommas(ACStartResultlist::getAthleteNames(entry, true, false));
        double match = threshold;
        int found = findMostSimilar(keys, key, &match);
        if (found < 0) {
            match = threshold;
            found = findMostSimilar(keys, withoutCommas(ACStartResultlist::getAthleteNames(entry, true, true)),
                                    &match);
        }
        const QString clubs = entry.clubs.join(QStringLiteral(" / "));
        if (found >= 0 && match < 95.0 && !isSimilar(clubs, table.rows.at(found).clubs, 95.0, 3, Qt::CaseInsensitive))
            found = -1;
        if (found < 0) {
            CupResult row;
            row.name = key;
            row.nations = entry.nations.join(QStringLiteral(" / "));
            row.clubs = clubs;
            row.joinedLater = round > 1;
            table.rows.append(row);
            found = table.rows.size() - 1;
        }
        CupResult& row = table.rows[found];
        row.results[round] = entry.result;
        row.points[round] = uciPointsForPlace(entry.place);
        row.ranks[round] = entry.place;
        current.entries.removeAt(i);
    }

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
