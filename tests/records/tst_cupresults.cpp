// The cup series standings: the refusals, a first round without a previous
// workbook, the merge of a round into a table (name orders, thresholds, club
// confirmation, points, order), the World Cup and East European Cup
// documents printed and exported (formula rows read back with openpyxl and
// recalculated by LibreOffice), and the next round reading the exported
// workbook back.
#include "core/helpers.h"
#include "core/jorvprops.h"
#include "documents/biff8.h"
#include "documents/jorvexcelwriter.h"
#include "documents/readbounds.h"
#include "model/acjudgementdata.h"
#include "records/ucidoccreator.h"
#include "printedtables.h"
#include "recordsbed.h"
#include "running/duvuvsettings.h"
#include "spreadsheetoracle.h"
#include "testsupport.h"
#include "workbookfixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProcess>
#include <QTextTable>
#include <QtTest>
#include "testmain.h"

#include <memory>
#include <numeric>
#include <random>

namespace tst_cupresults {

namespace {

class Cup : public UciDocCreator
{
public:
    using UciDocCreator::UciDocCreator;
    using UciDocCreator::createCupResults;
    using UciDocCreator::updateResults;
    using UciDocCreator::writeEecTable;
    using UciDocCreator::writeWorldCupTable;

    void setOption(int option) { chosenOption = option; }
    void setOutputMode(int mode) { outputMode = mode; }
    void setOrientation(int pageOrientation) { orientation = pageOrientation; }
    QTextDocument& bodyDocument() { return body; }
    // Builds the printed document.
    void print()
    {
        outputMode = 0;
        createCupResults();
    }
    // Builds the document for a spreadsheet export and writes it as the
    // export does, on the export's page; false when nothing was written.
    bool exportTo(const QString& path)
    {
        outputMode = 1;
        createCupResults();
        body.setPageSize(QSizeF(11.69, 8.26));
        JorvExcelWriter writer;
        writer.sheetNames = sheetNames;
        return writer.write(path, &body);
    }
    QString text() const { return body.toPlainText(); }
    QString html() const { return body.toHtml(); }
    QStringList sheets() const { return sheetNames; }
    QString headerText() const { return header.toPlainText(); }
    QString footerText() const { return footer; }
    int fontSize() const { return body.defaultFont().pointSize(); }
};

// A cup competition of the clubs "RV Adler" and "RSV Falke".
struct CupBed
{
    bool open(const QString& name, int uciClass = 5)
    {
        if (!bed.open(name))
            return false;
        setUciRanking(uciClass);
        adler = bed.office.club(QStringLiteral("RV Adler"), QStringLiteral("Hessen"));
        falke = bed.office.club(QStringLiteral("RSV Falke"), QStringLiteral("Bayern"));
        creator.reset(new Cup(&bed.office.db, &bed.reglement, bed.office.competition));
        return adler > 0 && falke > 0;
    }
    // A final women's start of the athletes with the result (hundredths).
    void start(const QList<int>& athletes, int discipline, int result)
    {
        const int sheet = bed.office.entry(QStringLiteral("E%1").arg(++number), 0, discipline, athletes, 10000);
        bed.office.start(sheet, 100 + number);
        bed.office.judge(sheet, 1, JudgementFinal, 0, 10000 - result);
    }
    int athlete(const QString& first, const QString& last, int club)
    {
        return bed.office.athlete(first, last, club);
    }
    void single(const QString& first, const QString& last, int club, int result)
    {
        start({athlete(first, last, club)}, 1, result);
    }
    // Answers the question Yes with the workbook (an empty path cancels the
    // file choice) and the round input with the round (0 cancels it); the
    // input's proposal and label go to proposed and label.
    void previous(const QString& path, int round = 0, int* proposed = nullptr, QString* label = nullptr)
    {
        prompts.queueAnswer(QMessageBox::Yes);
        prompts.queueAnswer(QMessageBox::Ok, path);
        if (path.isEmpty())
            return;
        prompts.queueDialog([round, proposed, label](QDialog& dialog) {
            auto& input = static_cast<QInputDialog&>(dialog);
            if (proposed)
                *proposed = input.intValue();
            if (label)
                *label = input.labelText();
            if (round == 0)
                return int(QDialog::Rejected);
            input.setIntValue(round);
            return int(QDialog::Accepted);
        });
    }
    void noPrevious() { prompts.queueAnswer(QMessageBox::No); }

    PromptRecorder prompts;
    RecordsBed bed;
    int adler = 0;
    int falke = 0;
    int number = 0;
    std::unique_ptr<Cup> creator;
};

// Round 1 of a World Cup: five singles and two pairs.
void roundOne(CupBed& c)
{
    c.single(QStringLiteral("Anna"), QStringLiteral("Abel"), c.adler, 8000);
    c.single(QStringLiteral("Berta"), QStringLiteral("Becker"), c.falke, 9000);
    c.single(QStringLiteral("Clara"), QStringLiteral("Conrad <C>"), c.adler, 7000);
    c.single(QStringLiteral("Dora"), QStringLiteral("Dietz"), c.falke, 6050);
    c.single(QStringLiteral("=Emma"), QStringLiteral("Engel"), c.adler, 0);
    c.start({c.athlete(QStringLiteral("Hanna"), QStringLiteral("Hahn"), c.adler),
             c.athlete(QStringLiteral("Ida"), QStringLiteral("Ilse"), c.adler)},
            2, 5000);
    c.start({c.athlete(QStringLiteral("Jana"), QStringLiteral("Jung"), c.falke),
             c.athlete(QStringLiteral("Karla"), QStringLiteral("Klein"), c.falke)},
            2, 5500);
}

// Round 1 exported without a previous workbook as the file of that name;
// the path, empty when nothing was written.
QString exportRoundOne(CupBed& c, const QString& name)
{
    roundOne(c);
    const QString path = tempFilePath(name);
    c.noPrevious();
    return c.creator->exportTo(path) ? path : QString();
}

// The East European Cup's second round exported over the workbook of its
// first: Berta and Anna again, Frieda joining; the path of the file of that
// name, empty when nothing was written. proposed: the round the input offered.
QString exportEecSecondRound(const QString& name, int* proposed = nullptr)
{
    const QString base = QFileInfo(name).completeBaseName();
    QString previous;
    {
        CupBed first;
        if (!first.open(base + QStringLiteral("first"), 7))
            return QString();
        first.creator->setOption(5);
        previous = exportRoundOne(first, base + QStringLiteral("first.xlsx"));
        if (previous.isEmpty())
            return QString();
    }
    CupBed c;
    if (!c.open(base, 7))
        return QString();
    c.creator->setOption(5);
    c.single(QStringLiteral("Berta"), QStringLiteral("Becker"), c.falke, 7000);
    c.single(QStringLiteral("Anna"), QStringLiteral("Abel"), c.adler, 8500);
    c.single(QStringLiteral("Frieda"), QStringLiteral("Fuchs"), c.adler, 6000);
    c.previous(previous, 2, proposed);
    const QString path = tempFilePath(name);
    return c.creator->exportTo(path) ? path : QString();
}

QJsonValue value(const QJsonObject& book, const QString& reference, int sheet = 0)
{
    return Oracle::xlsxCell(book, reference, sheet).value(QStringLiteral("value"));
}

QString text(const QJsonObject& book, const QString& reference, int sheet = 0)
{
    const QJsonValue v = value(book, reference, sheet);
    return v.isDouble() ? QString::number(v.toDouble(), 'g', 15) : v.toString();
}

QStringList texts(const QJsonObject& book, int row, const QString& columns, int sheet = 0)
{
    QStringList out;
    for (const QChar column : columns)
        out << text(book, QString(column) + QString::number(row), sheet);
    return out;
}

ACStartResult entryOf(const QStringList& names, const QString& clubs, int place, int result, int combinedId = 1)
{
    ACStartResult entry;
    entry.names = names;
    entry.clubs = clubs.split(QStringLiteral(" / "));
    entry.place = place;
    entry.result = result;
    entry.combinedId = combinedId;
    entry.state = JudgementFinal;
    return entry;
}

CupResult rowOf(const QString& name, const QString& clubs, int results = 0, int points = 0)
{
    CupResult row;
    row.name = name;
    row.clubs = clubs;
    row.results[1] = results;
    row.points[1] = points;
    return row;
}

double similarity(const QString& a, const QString& b)
{
    double percent = 0;
    isSimilar(a, b, 0, 3, Qt::CaseInsensitive, &percent);  // as the merge compares a row with a name
    return percent;
}

// A workbook of sheets each holding a table at the top ("1er Kunst Frauen":
// one row) and one further down ("Spät": one row) at the rows given; the
// sheets of an xlsx workbook state the dimension given, those of an xls
// workbook DIMENSIONS of that many rows.
bool writeTables(const QString& path, int sheets, int lateRow, const QString& xlsxDimension, quint32 xlsRows)
{
    if (path.endsWith(QLatin1String(".xlsx"))) {
        const QString rows = QStringLiteral(
                                 "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
                                 "<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"B2\" t=\"s\"><v>1</v></c></row>"
                                 "<row r=\"%1\"><c r=\"A%1\" t=\"s\"><v>2</v></c></row>"
                                 "<row r=\"%2\"><c r=\"A%2\"><v>1</v></c><c r=\"B%2\" t=\"s\"><v>3</v></c></row>")
                                 .arg(lateRow + 1)
                                 .arg(lateRow + 2);
        QVector<Fixture::XlsxSheet> all;
        for (int i = 0; i < sheets; ++i)
            all.append({QStringLiteral("S%1").arg(i), xlsxDimension, rows, QByteArray()});
        return Fixture::writeXlsx(path, all,
                                  {QStringLiteral("1er Kunst Frauen"), QStringLiteral("ANNA Muster"), QStringLiteral("Spät"),
                                   QStringLiteral("BERTA Beispiel")},
                                  {0}, {});
    }
    using namespace Fixture;
    Biff records;
    records.record(0x0200, u32(0) + u32(xlsRows) + u16(0) + u16(2) + u16(0));
    records.record(0x0204, cellHeader(0, 0, 0) + longString(QStringLiteral("1er Kunst Frauen")));
    records.record(0x0203, cellHeader(1, 0, 0) + f64(1));
    records.record(0x0204, cellHeader(1, 1, 0) + longString(QStringLiteral("ANNA Muster")));
    records.record(0x0204, cellHeader(lateRow, 0, 0) + longString(QStringLiteral("Spät")));
    records.record(0x0203, cellHeader(lateRow + 1, 0, 0) + f64(1));
    records.record(0x0204, cellHeader(lateRow + 1, 1, 0) + longString(QStringLiteral("BERTA Beispiel")));
    QVector<XlsSheet> all;
    for (int i = 0; i < sheets; ++i)
        all.append({QStringLiteral("S%1").arg(i), records.stream});
    return writeTestFile(path, CompoundFile::build(QStringLiteral("Workbook"), workbookStream({}, {0}, QByteArray(), all)));
}

// The tables read, one line each: sheet, title, discipline, first row, names.
QStringList tablesOf(const QList<CupDiscipline>& series)
{
    QStringList lines;
    for (const CupDiscipline& table : series) {
        QStringList names;
        for (const CupResult& row : table.rows)
            names << row.name;
        lines << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(table.sheetName, table.disciplineText)
                     .arg(table.combinedId)
                     .arg(table.firstRow)
                     .arg(names.join(QLatin1Char(',')));
    }
    return lines;
}

// The order of the rows as the standings rank them, by scanning: for each
// position the best of it and the later rows, the first of equals, swapped
// into it.
void rankedByScanning(QList<CupResult>& rows)
{
    const auto better = [](const CupResult& row, const CupResult& other) {
        return row.points[0] > other.points[0]
               || (row.points[0] == other.points[0] && row.results[0] > other.results[0]);
    };
    for (int position = 0; position < rows.size(); ++position) {
        int best = position;
        for (int later = position + 1; later < rows.size(); ++later) {
            if (better(rows.at(later), rows.at(best)))
                best = later;
        }
        if (best != position)
            rows.swapItemsAt(position, best);
    }
}

// The merge as searching the list of rows for each entry gives it: the
// names in one order, then in the other, then the clubs of a row found below
// 95 %.
void mergedBySearching(CupDiscipline& table, ACStartResultlist& current, int round)
{
    QStringList keys;
    for (const CupResult& row : qAsConst(table.rows))
        keys << QString(row.name).remove(QLatin1Char(','));
    for (int i = 0; i < current.entries.size();) {
        const ACStartResult entry = current.entries.at(i);
        if (entry.combinedId != table.combinedId) {
            ++i;
            continue;
        }
        const double threshold = entry.names.size() <= 2 ? 90.0 : 75.0;
        const QString key = ACStartResultlist::getAthleteNames(entry, true, false).remove(QLatin1Char(','));
        double match = threshold;
        int found = findMostSimilar(keys, key, &match);
        if (found < 0) {
            match = threshold;
            found = findMostSimilar(keys, ACStartResultlist::getAthleteNames(entry, true, true).remove(QLatin1Char(',')),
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

// A table's rows and the entries left, one line each.
QStringList mergedLines(const CupDiscipline& table, const ACStartResultlist& current)
{
    QStringList lines;
    const auto values = [](const std::array<int, 5>& v) {
        return QStringLiteral("%1,%2,%3,%4,%5").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]).arg(v[4]);
    };
    for (const CupResult& row : table.rows)
        lines << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                     .arg(row.name, row.nations, row.clubs)
                     .arg(row.joinedLater)
                     .arg(values(row.results), values(row.points), values(row.ranks));
    for (const ACStartResult& entry : current.entries)
        lines << QStringLiteral("left %1|%2").arg(entry.names.join(QLatin1Char(';'))).arg(entry.combinedId);
    return lines;
}

// A workbook of one sheet of tables of a title and rows of a name each, an
// empty row between them: names rows in all, as many to a table as given.
bool writeSeries(const QString& path, int names, int perTable)
{
    QString data;
    data.reserve(names * 90);
    for (int i = 0, row = 0; i < names; ++i) {
        if (i % perTable == 0) {
            row += i > 0 ? 2 : 1;
            data += QStringLiteral("<row r=\"%1\"><c r=\"A%1\" t=\"s\"><v>0</v></c></row>").arg(row);
        }
        ++row;
        data += QStringLiteral("<row r=\"%1\"><c r=\"B%1\" t=\"inlineStr\"><is><t>NAME%2 Anna</t></is></c></row>")
                    .arg(row)
                    .arg(i);
    }
    return Fixture::writeXlsx(path, {{QStringLiteral("Cup"), QString(), data, QByteArray()}},
                              {QStringLiteral("1er Kunst Frauen")}, {0}, {});
}

// A cup series of that many starters in tables of up to 35, with long
// names and clubs, results of three digits, ranks and cup points in four
// rounds, some starters joining later; the same seed, the same series.
QList<CupDiscipline> generatedSeries(int starters, bool worldCup)
{
    static const char* const surnames[] = {"BRANDENBURGER-HOHENSTEIN", "MÜLLER-LÜDENSCHEIDT", "KOWALCZYK", "WEISS"};
    static const char* const clubs[] = {"Kunstrad- und Einradsportgemeinschaft Oberschleißheim-Lustheim",
                                        "Radfahrerverein Wanderlust Wolfenbüttel 1894 e.V.", "RV Halle"};
    std::mt19937 random{quint32(starters)};
    QList<CupDiscipline> series;
    for (int i = 0; i < starters; ++i) {
        if (i % 35 == 0) {
            series << CupDiscipline();
            series.last().sheetName = QStringLiteral("new");
            series.last().disciplineText =
                QStringLiteral("%1er Kunstradfahren Schülerinnen U%2").arg(1 + i % 2).arg(11 + i % 7);
        }
        CupResult row;
        row.name = QString::fromUtf8(surnames[random() % 4]) + QStringLiteral(" Anna-Lena%1").arg(i);
        row.clubs = QString::fromUtf8(clubs[random() % 3]);
        row.nations = QStringLiteral("GER");
        row.joinedLater = random() % 5 == 0;
        for (int k = 1; k <= 4; ++k) {
            if (k == 1 && row.joinedLater)
                continue;
            row.results[k] = 5000 + int(random() % 15000);
            row.ranks[k] = 1 + int(random() % 35);
            row.points[k] = worldCup ? uciPointsForPlace(row.ranks[k]) : int(random() % 26);
            row.results[0] += row.results[k];
            row.points[0] += row.points[k];
        }
        series.last().rows << row;
    }
    return series;
}

// The series with every starter in a club of its own: long names of
// sports clubs of many words, none of them a number alone.
QList<CupDiscipline> ownClubs(QList<CupDiscipline> series)
{
    static const char* const kinds[] = {"Radsportverein", "Rad- und Kraftfahrerverein",
                                        "Kunstrad- und Einradsportgemeinschaft", "RSV",
                                        "Radfahrerverein Wanderlust", "Turn- und Sportverein", "RV"};
    static const char* const towns[] = {"Oberschleißheim-Lustheim", "Sankt Georgen im Schwarzwald", "Wolfenbüttel",
                                        "Groß-Umstadt", "Halle", "Unterkochen", "Kirchheim unter Teck",
                                        "Bischofswerda-Großdrebnitz", "Praha"};
    int club = 0;
    for (CupDiscipline& table : series) {
        for (CupResult& row : table.rows) {
            row.clubs = QStringLiteral("%1 %2 %3 e.V.")
                            .arg(QString::fromUtf8(kinds[club % 7]), QString::fromUtf8(towns[club / 7 % 9]))
                            .arg(1880 + club);
            ++club;
        }
    }
    return series;
}

// The texts of the cells of the table's row.
QStringList rowTexts(QTextTable* table, int row)
{
    QStringList texts;
    for (int c = 0; c < table->columns(); ++c) {
        const QTextTableCell cell = table->cellAt(row, c);
        if (cell.column() == c)
            texts << QTextCursor(cell.firstCursorPosition()).block().text();
    }
    return texts;
}

} // namespace

class TestCupResults : public QObject
{
    Q_OBJECT

private slots:
    void refusals_data();
    void refusals();
    void cancelledRound();
    void firstRound_data();
    void firstRound();
    void mergeRound_data();
    void mergeRound();
    void mergeOrder();
    void worldCupExport();
    void nextRoundReadsTheWorkbook_data();
    void nextRoundReadsTheWorkbook();
    void eecPrinted();
    void eecExport();
    void eecNextRound();
    void eecExportAsItWas_data();
    void eecExportAsItWas();
    void eecColumns_data();
    void eecColumns();
    void standingsPrinted_data();
    void standingsPrinted();
    void eecClubsPrinted_data();
    void eecClubsPrinted();
    void xlsShowsWhatXlsxShows_data();
    void xlsShowsWhatXlsxShows();
    void claimedRanges_data();
    void claimedRanges();
    void rankedAsByScanning();
    void mergedAsByTheListSearch();
    void mergeCostsItsTable_data();
    void mergeCostsItsTable();
    void longTables_data();
    void longTables();
    void seriesAtTheBounds_data();
    void seriesAtTheBounds();

private:
    // The workbooks of the standings exported, each once, by the first
    // check that reads it: the path (empty when nothing was written), the
    // prompts of its export and the round its input proposed.
    enum Workbook { WorldCupXlsx, WorldCupXls, EecXlsx, EecXls, EecSecondXlsx };
    struct Exported
    {
        QString path;
        QList<UserPrompt> prompts;
        int proposed = 0;
    };
    Exported exported(Workbook workbook);
    // The first sheet of the workbook as LibreOffice computes it. Every
    // workbook above is read at the first such call, all in one start of
    // LibreOffice, which takes a core for many seconds each time.
    QVector<QStringList> libreOfficeRows(Workbook workbook);

    // Round 1 exported, its sheet renamed by the user: made by the first
    // row that reads it; the rows read it and leave it as it is.
    QString renamedRoundOne;
    QMap<Workbook, Exported> workbooks;
    QMap<Workbook, QVector<QStringList>> readBack;
};

TestCupResults::Exported TestCupResults::exported(Workbook workbook)
{
    const auto known = workbooks.constFind(workbook);
    if (known != workbooks.cend())
        return *known;
    Exported& made = workbooks[workbook];
    if (workbook == EecSecondXlsx) {
        made.path = exportEecSecondRound(QStringLiteral("eecsecond.xlsx"), &made.proposed);
        return made;
    }
    // Round 1 of the World Cup, or of the East European Cup (option 5).
    const bool eec = workbook == EecXlsx || workbook == EecXls;
    const bool xls = workbook == WorldCupXls || workbook == EecXls;
    const QString suffix = xls ? QStringLiteral("xls") : QStringLiteral("xlsx");
    const QString name = (eec ? QStringLiteral("eec_") : QStringLiteral("worldcup_")) + suffix;
    CupBed c;
    if (!c.open(name, eec ? 7 : 5))
        return made;
    if (eec)
        c.creator->setOption(5);
    made.path = exportRoundOne(c, name + QLatin1Char('.') + suffix);
    made.prompts = c.prompts.prompts;
    return made;
}

QVector<QStringList> TestCupResults::libreOfficeRows(Workbook workbook)
{
    if (readBack.isEmpty()) {
        QList<Workbook> written;
        QStringList paths;
        for (Workbook each : {WorldCupXlsx, WorldCupXls, EecXlsx, EecXls, EecSecondXlsx}) {
            const QString path = exported(each).path;
            if (path.isEmpty())
                continue;
            written << each;
            paths << path;
        }
        const QVector<QVector<QStringList>> books = Oracle::libreOfficeRows(paths);
        for (int i = 0; i < written.size() && i < books.size(); ++i)
            readBack.insert(written.at(i), books.at(i));
    }
    return readBack.value(workbook);
}

void TestCupResults::refusals_data()
{
    QTest::addColumn<int>("scenario");
    QTest::addColumn<int>("uciClass");
    QTest::addColumn<QString>("body");

    QTest::newRow("no competition") << 0 << 5 << "Es ist noch kein Wettkampf definiert.";
    QTest::newRow("no results") << 1 << 5 << "Die Ergebnisliste konnte nicht gelesen werden.";
    QTest::newRow("class 4") << 2 << 4 << "Der Wettkampf ist nicht als WorldCup definiert.";
    QTest::newRow("no UCI class") << 2 << -1 << "Der Wettkampf ist nicht als WorldCup definiert.";
}

void TestCupResults::refusals()
{
    QFETCH(int, scenario);
    QFETCH(int, uciClass);
    QFETCH(QString, body);

    CupBed c;
    QVERIFY(c.open(QStringLiteral("refusal"), uciClass));
    if (scenario == 0)
        setCurrentWettkampf(c.bed.office.competition + 10);
    if (scenario != 1)
        c.single(QStringLiteral("Anna"), QStringLiteral("Abel"), c.adler, 8000);
    c.creator->print();
    QCOMPARE(c.creator->text(), body);
    QVERIFY(c.prompts.prompts.isEmpty());
}

void TestCupResults::cancelledRound()
{
    CupBed c;
    QVERIFY(c.open(QStringLiteral("cancelled")));
    const QString book = exportRoundOne(c, QStringLiteral("round1.xlsx"));
    QVERIFY(!book.isEmpty());

    c.previous(book, 0);
    c.creator->print();
    QCOMPARE(c.creator->text(), QStringLiteral("Die Verarbeitung wurde abgebrochen."));
    QVERIFY(c.creator->headerText().contains(QStringLiteral("Pokal")));
    QCOMPARE(c.creator->footerText(), QString());
    QCOMPARE(c.creator->fontSize(), 10);
}

void TestCupResults::firstRound_data()
{
    QTest::addColumn<bool>("askForFile");
    QTest::newRow("answered No") << false;
    QTest::newRow("file choice cancelled") << true;
}

void TestCupResults::firstRound()
{
    QFETCH(bool, askForFile);
    CupBed c;
    QVERIFY(c.open(QStringLiteral("first")));
    roundOne(c);
    if (askForFile)
        c.previous(QString());
    else
        c.noPrevious();
    c.creator->print();

    const QList<UserPrompt>& prompts = c.prompts.prompts;
    QCOMPARE(prompts.size(), askForFile ? 2 : 1);
    QCOMPARE(prompts.at(0).title, QStringLiteral("Cup Serien"));
    QCOMPARE(prompts.at(0).defaultButton, int(QMessageBox::Yes));
    if (askForFile) {
        QCOMPARE(prompts.at(1).kind, UserPrompt::OpenFile);
        QCOMPARE(prompts.at(1).filter, QStringLiteral("Excel (*.xlsx  *.xls)"));
    }
    // Both disciplines on the one sheet "new", nothing highlighted; places
    // and totals as values, none for the total of 0.
    QCOMPARE(c.creator->sheets(), QStringList({"new"}));
    QVERIFY(!c.creator->html().contains(QStringLiteral("#eaf61d"), Qt::CaseInsensitive));
    const QString text = c.creator->text();
    QVERIFY2(text.contains(QStringLiteral("1\nBerta BECKER\nGER\nRSV Falke\n90,00\n90,00\n\n\n\n100\n100\n")),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("4\nDora DIETZ\nGER\nRSV Falke\n60,50\n60,50\n\n\n\n65\n65\n")));
    QVERIFY(text.contains(QStringLiteral("\n=Emma ENGEL\nGER\nRV Adler\n\n\n\n\n\n60\n60\n")));
    QVERIFY(text.contains(QStringLiteral("Clara CONRAD <C>")));
    QVERIFY(text.contains(QStringLiteral("<small>")) == false);
    QVERIFY(text.contains(QStringLiteral("1\nJana JUNG / Karla KLEIN\nGER\nRSV Falke\n55,00")));
    QCOMPARE(c.creator->fontSize(), 10);
    QCOMPARE(c.creator->footerText(), QString());
}

void TestCupResults::mergeRound_data()
{
    QTest::addColumn<QStringList>("rows");       // name|clubs of the table's rows
    QTest::addColumn<QStringList>("names");      // the entry's athletes, surname|first
    QTest::addColumn<QString>("clubs");
    QTest::addColumn<int>("matched");           // row index, -1 for a new row

    const QStringList single = {"Anna ABEL|RV Adler", "Berta BECKER|RSV Falke"};
    QTest::newRow("same name") << single << QStringList({"Becker|Berta"}) << "RSV Falke" << 1;
    QTest::newRow("other name order") << QStringList({"ABEL Anna|RV Adler", "BECKER Berta|RSV Falke"})
                                      << QStringList({"Becker|Berta"}) << "RSV Falke" << 1;
    QTest::newRow("nobody alike") << single << QStringList({"Conrad|Clara"}) << "RV Adler" << -1;
    // A pair between 90 % and 95 % alike: taken only with its clubs.
    const QStringList pair = {"Hanna HAHNE / Ida ILSE|RV Adler", "Jana JUNG / Karla KLEIN|RSV Falke"};
    QTest::newRow("pair, similar clubs") << pair << QStringList({"Hahn|Hanna", "Ilse|Ida"}) << "RV Adler" << 0;
    QTest::newRow("pair, other clubs") << pair << QStringList({"Hahn|Hanna", "Ilse|Ida"}) << "RSV Falke" << -1;
    // A team of four from above 75 %.
    QTest::newRow("team of four")
        << QStringList({"Anna ABEL / Berta BECKER / Clara CONRAD / Dora DIETZ|RV Adler"})
        << QStringList({"Abel|Anna", "Becker|Berta", "Conrad|Clara", "Engel|Emma"}) << "RV Adler" << 0;
}

void TestCupResults::mergeRound()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, names);
    QFETCH(QString, clubs);
    QFETCH(int, matched);

    CupBed c;
    QVERIFY(c.open(QStringLiteral("merge")));
    CupDiscipline table;
    table.combinedId = 1;
    for (const QString& row : rows)
        table.rows << rowOf(row.section(QLatin1Char('|'), 0, 0), row.section(QLatin1Char('|'), 1));
    ACStartResultlist current;
    current.entries << entryOf(names, clubs, 2, 7000) << entryOf({"Other|Discipline"}, "RV Adler", 1, 9000, 2);
    const QString key = ACStartResultlist::getAthleteNames(current.entries.first(), true, false).remove(',');
    if (QTest::currentDataTag() == QByteArray("pair, similar clubs")) {
        const double percent = similarity(table.rows.first().name, key);
        QVERIFY2(percent > 90 && percent < 95, qPrintable(QString::number(percent)));
    }
    if (QTest::currentDataTag() == QByteArray("team of four")) {
        const double percent = similarity(table.rows.first().name, key);
        QVERIFY2(percent > 75 && percent < 90, qPrintable(QString::number(percent)));
    }

    ::mergeRound(table, current, 2);
    // The entry left the list; the other discipline's stays.
    QCOMPARE(current.entries.size(), 1);
    QCOMPARE(current.entries.first().combinedId, 2);
    QCOMPARE(table.rows.size(), rows.size() + (matched < 0 ? 1 : 0));
    const CupResult* row = nullptr;
    for (const CupResult& r : table.rows) {
        if (r.results[2] == 7000)
            row = &r;
    }
    QVERIFY(row);
    QCOMPARE(row->points[2], 80);
    QCOMPARE(row->ranks[2], 2);
    if (matched < 0) {
        QCOMPARE(row->name, key);
        QVERIFY(row->joinedLater);
        QCOMPARE(row->clubs, clubs);
    } else {
        QCOMPARE(row->name, rows.at(matched).section(QLatin1Char('|'), 0, 0));
        QVERIFY(!row->joinedLater);
    }
}

void TestCupResults::mergeOrder()
{
    CupBed c;
    QVERIFY(c.open(QStringLiteral("order"), 7));
    CupDiscipline table;
    table.combinedId = 1;
    // Equal points: the higher results total first; equal in both, the
    // earlier row stays first.
    table.rows << rowOf("A", "X", 5000, 3) << rowOf("B", "X", 6000, 3) << rowOf("C", "X", 6000, 3)
               << rowOf("D", "X", 1000, 2);
    ACStartResultlist current;
    // Place 6 at an East European Cup gives no points.
    current.entries << entryOf({"ZETT|Zora"}, "Y", 6, 4000) << entryOf({"YPS|Yvonne"}, "Y", 1, 100);
    ::mergeRound(table, current, 1);
    QStringList order;
    for (const CupResult& row : table.rows)
        order << QStringLiteral("%1:%2:%3").arg(row.name).arg(row.points[0]).arg(row.results[0]);
    QCOMPARE(order, QStringList({"Yvonne YPS:5:100", "B:3:6000", "C:3:6000", "A:3:5000", "D:2:1000",
                                 "Zora ZETT:0:4000"}));
}

void TestCupResults::worldCupExport()
{
    REQUIRE_ORACLE(Oracle::haveOpenpyxl(), "openpyxl");
    const Exported workbook = exported(WorldCupXlsx);
    const QString path = workbook.path;
    QVERIFY(!path.isEmpty());
    // The hint for OpenOffice users after the question.
    QCOMPARE(workbook.prompts.size(), 2);
    QCOMPARE(workbook.prompts.at(1).title, QString());
    QVERIFY(workbook.prompts.at(1).text.contains(QStringLiteral("<b>OpenOffice</b>")));

    const QJsonObject book = Oracle::readXlsx(path);
    QCOMPARE(Oracle::sheet(book).value(QStringLiteral("name")).toString(), QStringLiteral("new"));
    // Five singles in rows 3 to 7; the pairs' table two header rows after
    // two empty rows, from row 12.
    QCOMPARE(texts(book, 3, "ABEJ"), QStringList({"=RANK(J3,J$3:J$7)", "Berta BECKER", "=SUM(F3:I3)", "=SUM(K3:N3)"}));
    QCOMPARE(texts(book, 7, "ABEFJK"), QStringList({"", "=Emma ENGEL", "=SUM(F7:I7)", "", "=SUM(K7:N7)", "60"}));
    // Data texts stay texts: "<" unescaped, a leading "=" no formula.
    QCOMPARE(text(book, "B5"), QStringLiteral("Clara CONRAD <C>"));
    QCOMPARE(Oracle::xlsxCell(book, "B7").value(QStringLiteral("type")).toString(), QStringLiteral("s"));
    QCOMPARE(text(book, "A10"), QStringLiteral("1er Kunst Elite Frauen").replace("1er", "2er"));
    QCOMPARE(texts(book, 12, "ABEFJK"), QStringList({"=RANK(J12,J$12:J$13)", "Jana JUNG / Karla KLEIN",
                                                     "=SUM(F12:I12)", "55", "=SUM(K12:N12)", "100"}));
    QCOMPARE(Oracle::xlsxCell(book, "A12").value(QStringLiteral("type")).toString(), QStringLiteral("f"));

    if (!Oracle::libreOfficeReadsBack())
        return;
    const QVector<QStringList> rows = libreOfficeRows(WorldCupXlsx);
    QVERIFY(rows.size() >= 13);
    QCOMPARE(rows.at(2).mid(0, 5), QStringList({"1", "Berta BECKER", "GER", "RSV Falke", "90"}));
    QCOMPARE(rows.at(2).value(9), QStringLiteral("100"));
    QCOMPARE(rows.at(5).value(0), QStringLiteral("4"));
    QCOMPARE(rows.at(11).mid(0, 2), QStringList({"1", "Jana JUNG / Karla KLEIN"}));
    QCOMPARE(rows.at(12).value(0), QStringLiteral("2"));
}

void TestCupResults::nextRoundReadsTheWorkbook_data()
{
    QTest::addColumn<bool>("legacy");
    QTest::addColumn<int>("round");
    QTest::newRow("xlsx, round 2") << false << 2;
    QTest::newRow("xlsx, round 1 again") << false << 1;
    QTest::newRow("xls, round 2") << true << 2;
}

void TestCupResults::nextRoundReadsTheWorkbook()
{
    QFETCH(bool, legacy);
    QFETCH(int, round);
    REQUIRE_ORACLE(Oracle::haveOpenpyxl(), "openpyxl");
    if (legacy && !Oracle::haveLibreOffice())
        QSKIP("LibreOffice is not at hand");
    // LibreOffice's conversion takes most of the row's time; under the
    // sanitizers the reading of xls workbooks is walked by claimedRanges (and
    // workbooks LibreOffice wrote by the workbook reader's tests).
    if (legacy && sanitizedBuild)
        QSKIP("The normal build reads the workbook LibreOffice converted");

    if (renamedRoundOne.isEmpty()) {
        QString exported;
        {
            CupBed first;
            QVERIFY(first.open(QStringLiteral("previous")));
            exported = exportRoundOne(first, QStringLiteral("previous.xlsx"));
            QVERIFY(!exported.isEmpty());
        }
        // The sheet named by the user: a table made now starts a sheet "new".
        QProcess rename;
        rename.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QStringLiteral("import openpyxl, sys\n"
                                                           "book = openpyxl.load_workbook(sys.argv[1])\n"
                                                           "book.active.title = 'Runde 1'\n"
                                                           "book.save(sys.argv[1])"),
                      exported});
        QVERIFY(rename.waitForFinished(60000) && rename.exitCode() == 0);
        renamedRoundOne = exported;
    }
    QString previous = renamedRoundOne;
    if (legacy) {
        previous = Oracle::libreOfficeConvert({previous}, QStringLiteral("xls")).value(0);
        QVERIFY(QFile::exists(previous));
    }

    CupBed c;
    QVERIFY(c.open(QStringLiteral("next")));
    c.single(QStringLiteral("Berta"), QStringLiteral("Becker"), c.falke, 7000);
    c.single(QStringLiteral("Anna"), QStringLiteral("Abel"), c.adler, 8500);
    c.single(QStringLiteral("Frieda"), QStringLiteral("Fuchs"), c.adler, 6000);
    // A discipline the first round did not have.
    c.start({c.athlete(QStringLiteral("Lena"), QStringLiteral("Lang"), c.adler)}, 4, 4000);
    int proposed = 0;
    QString label;
    c.previous(previous, round, &proposed, &label);
    c.creator->print();

    QCOMPARE(proposed, 2);
    QVERIFY(label.contains(QStringLiteral("<b> 1 Runden gefunden</b>")));
    QCOMPARE(c.prompts.dialogs.size(), 1);
    QCOMPARE(c.prompts.dialogs.first().title, QStringLiteral("Cup Serie"));
    // The workbook's sheet, then the new discipline on a sheet "new",
    // highlighted.
    QCOMPARE(c.creator->sheets(), QStringList({"Runde 1", "new"}));
    QVERIFY(c.creator->html().contains(QStringLiteral("#eaf61d"), Qt::CaseInsensitive));
    const QString text = c.creator->text();
    if (round == 2) {
        // Anna wins round 2: 80 + 100 points against Berta's 100 + 80,
        // results 80 + 85 against 90 + 70.
        QVERIFY2(text.contains(QStringLiteral("1\nAnna ABEL\nGER\nRV Adler\n165,00\n80,00\n85,00\n\n\n180\n80\n100\n")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("2\nBerta BECKER\nGER\nRSV Falke\n160,00\n90,00\n70,00\n\n\n180\n100\n80\n")));
        // Frieda joined in round 2.
        QVERIFY(text.contains(QStringLiteral("Frieda FUCHS\nGER\nRV Adler\n60,00\n\n60,00\n\n\n70\n\n70\n")));
    } else {
        QVERIFY2(text.contains(QStringLiteral("1\nAnna ABEL\nGER\nRV Adler\n85,00\n85,00\n\n\n\n100\n100\n")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Berta BECKER\nGER\nRSV Falke\n70,00\n70,00\n\n\n\n80\n80\n")));
    }
    // The pairs keep their round-1 values.
    QVERIFY(text.contains(QStringLiteral("Jana JUNG / Karla KLEIN\nGER\nRSV Falke\n55,00\n55,00\n\n\n\n100\n100\n")));
    QVERIFY(text.contains(QStringLiteral("Lena LANG")));
}

void TestCupResults::eecPrinted()
{
    CupBed c;
    QVERIFY(c.open(QStringLiteral("eec"), 7));
    c.creator->setOption(5);
    QList<CupDiscipline> series;
    CupDiscipline table;
    table.disciplineText = QStringLiteral("1er <Elite>");
    table.combinedId = makeCombinedID(1, 2, 7);
    CupResult early = rowOf(QStringLiteral("Anna ABEL"), QStringLiteral("RV Adler"), 8000, 5);
    early.ranks[1] = 1;
    table.rows << early;
    series << table;
    c.single(QStringLiteral("Anna"), QStringLiteral("Abel"), c.adler, 7000);
    c.single(QStringLiteral("Berta"), QStringLiteral("Becker"), c.falke, 7500);
    c.creator->updateResults(series, 3);
    QCOMPARE(series.size(), 1);
    c.creator->writeEecTable(series);

    // Printed: per round result, rank and points, zeros for the rounds a
    // row missed; no formula columns; the club table of club and points.
    const QString text = c.creator->text();
    QVERIFY2(text.contains(QStringLiteral("1er <Elite>\n")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Anna ABEL\nRV Adler\n80,00\n1\n5\n0,00\n0\n0\n70,00\n2\n4\n0,00\n0\n0\n")));
    QVERIFY(text.contains(QStringLiteral("Berta BECKER\nRSV Falke\n0,00\n0\n0\n0,00\n0\n0\n75,00\n1\n5\n0,00\n0\n0\n")));
    QVERIFY(text.simplified().endsWith(QStringLiteral("Club points RSV Falke 5 RV Adler 9")));
    QVERIFY(!text.contains(QLatin1Char('=')));
    QVERIFY(c.creator->sheets().isEmpty());
    // The decimal separator of the settings.
    JorvProps::setString("DEZIMALSEPARATION", QStringLiteral("."));
    c.creator->writeEecTable(series);
    QVERIFY(c.creator->text().contains(QStringLiteral("Berta BECKER\nRSV Falke\n0.00\n0\n0\n0.00\n0\n0\n75.00\n")));
}

void TestCupResults::eecExport()
{
    REQUIRE_ORACLE(Oracle::haveOpenpyxl(), "openpyxl");
    const QString path = exported(EecXlsx).path;
    QVERIFY(!path.isEmpty());
    const QJsonObject book = Oracle::readXlsx(path);
    QCOMPARE(text(book, "A1"), QStringLiteral("Artistic Cycling East European Cup"));
    QCOMPARE(text(book, "B5"), QStringLiteral("1er Kunst Elite Frauen"));
    QCOMPARE(texts(book, 6, "BCDEFPQRSTU"),
             QStringList({"Berta BECKER", "RSV Falke", "90", "1", "5", "=SUM(F6,I6,L6,O6)", "=LARGE((D6,G6,J6,M6),1)",
                          "=LARGE((D6,G6,J6,M6),2)", "=LARGE((D6,G6,J6,M6),3)", "=SUM(Q6:S6)",
                          "=RANK(T6,T$6:T$11)"}));
    QCOMPARE(texts(book, 21, "CDE"), QStringList({"RSV Falke", "=SUMIF($C$5:$C$18,C21,$P$5:$P$18)",
                                                  "=RANK(D21,D$21:D$23)"}));

    if (!Oracle::libreOfficeReadsBack())
        return;
    const QVector<QStringList> rows = libreOfficeRows(EecXlsx);
    QVERIFY(rows.size() >= 22);
    // Berta: round 1 only; the three best results 90, 0, 0.
    QCOMPARE(rows.at(5).mid(15, 6), QStringList({"5", "90", "0", "0", "90", "1"}));
    QCOMPARE(rows.at(9).mid(15, 6), QStringList({"1", "0", "0", "0", "0", "5"}));
    QCOMPARE(rows.at(14).mid(15, 6), QStringList({"4", "50", "0", "0", "50", "2"}));
    // Falke 5 + 2 + 5, Adler 4 + 3 + 1 + 4.
    QCOMPARE(rows.at(20).mid(2, 3), QStringList({"RSV Falke", "12", "1"}));
    QCOMPARE(rows.at(21).mid(2, 3), QStringList({"RV Adler", "12", "1"}));
}

void TestCupResults::eecNextRound()
{
    REQUIRE_ORACLE(Oracle::haveOpenpyxl(), "openpyxl");
    const QString path = exported(EecSecondXlsx).path;
    QVERIFY(!path.isEmpty());
    QCOMPARE(exported(EecSecondXlsx).proposed, 2);

    // Anna and Berta both have 9 cup points: Anna's 165 results first.
    const QJsonObject book = Oracle::readXlsx(path);
    QCOMPARE(text(book, "B5"), QStringLiteral("1er Kunst Elite Frauen"));
    QCOMPARE(texts(book, 6, "BCDEFGHI"), QStringList({"Anna ABEL", "RV Adler", "80", "2", "4", "85", "1", "5"}));
    QCOMPARE(texts(book, 7, "BDEFGHI"), QStringList({"Berta BECKER", "90", "1", "5", "70", "2", "4"}));
    QCOMPARE(texts(book, 9, "BDEFGHI"), QStringList({"Frieda FUCHS", "0", "0", "0", "60", "3", "3"}));
    QCOMPARE(Oracle::xlsxCell(book, "B9").value(QStringLiteral("fill")).toString(), QStringLiteral("FF86FFEC"));
    // The pairs' table keeps its values.
    QCOMPARE(texts(book, 15, "BCDEF"), QStringList({"Jana JUNG / Karla KLEIN", "RSV Falke", "55", "1", "5"}));

    if (!Oracle::libreOfficeReadsBack())
        return;
    const QVector<QStringList> rows = libreOfficeRows(EecSecondXlsx);
    QVERIFY(rows.size() >= 9);
    QCOMPARE(rows.at(5).mid(15, 6), QStringList({"9", "85", "80", "0", "165", "1"}));
    QCOMPARE(rows.at(6).mid(15, 6), QStringList({"9", "90", "70", "0", "160", "2"}));
}

// The exported standings of a second round, a starter joining in it, are
// the workbook the export has always written: its columns, widths, formulas,
// fills and styles as openpyxl and xlrd read them, compared through the
// SHA-256 of the readers' JSON (compact, keys in order) with that of the
// workbooks the export wrote before the printed table lost its spreadsheet
// columns. On a difference the JSON is left beside the workbook.
void TestCupResults::eecExportAsItWas_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("sha256");
    QTest::newRow("xlsx") << "xlsx" << QByteArray("4f76ebd544042cd5ba1c58ec7a7a29267611271f4e9ca8b7c271ed30015cd66f");
    QTest::newRow("xls") << "xls" << QByteArray("71cd66e08a1db5f76faa9f156d775b8c836ec6175225de6b2cd336b5edefff82");
}

void TestCupResults::eecExportAsItWas()
{
    QFETCH(QString, suffix);
    QFETCH(QByteArray, sha256);
    const bool xls = suffix == QLatin1String("xls");
    REQUIRE_ORACLE(Oracle::haveOpenpyxl(), "openpyxl");
    if (xls)
        REQUIRE_ORACLE(Oracle::haveXlrd(), "xlrd");
    const QString path = exportEecSecondRound(QStringLiteral("asitwas2.") + suffix);
    QVERIFY(!path.isEmpty());

    const QJsonObject book = xls ? Oracle::readXls(path) : Oracle::readXlsx(path);
    QVERIFY(!book.value(QStringLiteral("sheets")).toArray().isEmpty());
    const QByteArray json = QJsonDocument(book).toJson(QJsonDocument::Compact);
    const QByteArray hash = QCryptographicHash::hash(json, QCryptographicHash::Sha256).toHex();
    if (hash != sha256) {
        QFile kept(path + QStringLiteral(".json"));
        QVERIFY(kept.open(QIODevice::WriteOnly) && kept.write(json) == json.size());
    }
    QVERIFY2(hash == sha256, qPrintable(QStringLiteral("%1, read back in %2.json").arg(QString::fromLatin1(hash), path)));
}

// The East European Cup table has the columns it shows: printed, the
// columns of names, clubs and the four rounds, their widths those of the
// spreadsheet scaled to the whole width; for a spreadsheet export also the
// columns of its formulas, widths as they always were.
void TestCupResults::eecColumns_data()
{
    QTest::addColumn<int>("outputMode");
    QTest::addColumn<int>("columns");
    QTest::addColumn<double>("widths");  // their sum
    QTest::newRow("printed") << 0 << 15 << 100.0;
    QTest::newRow("word processor") << 2 << 15 << 100.0;
    QTest::newRow("spreadsheet") << 1 << 21 << 176.0;
}

void TestCupResults::eecColumns()
{
    QFETCH(int, outputMode);
    QFETCH(int, columns);
    QFETCH(double, widths);
    CupBed c;
    QVERIFY(c.open(QStringLiteral("eeccolumns"), 7));
    c.creator->setOutputMode(1);
    c.creator->writeEecTable(generatedSeries(12, false));
    auto* spreadsheet = qobject_cast<QTextTable*>(c.creator->bodyDocument().rootFrame()->childFrames().value(0));
    QVERIFY(spreadsheet);
    const QVector<QTextLength> spreadsheetWidths = spreadsheet->format().columnWidthConstraints();
    const QStringList spreadsheetHeads = rowTexts(spreadsheet, 2);

    c.creator->setOutputMode(outputMode);
    c.creator->writeEecTable(generatedSeries(12, false));
    auto* table = qobject_cast<QTextTable*>(c.creator->bodyDocument().rootFrame()->childFrames().value(0));
    QVERIFY(table);
    QCOMPARE(table->columns(), columns);
    const QStringList heads = rowTexts(table, 2);
    QCOMPARE(heads, spreadsheetHeads.mid(0, columns));
    QCOMPARE(heads.mid(3, 3), QStringList({"points", "rank", "EEC pts."}));
    if (columns == 21)
        QCOMPARE(heads.mid(15),
                 QStringList({"sum EEC", "best points", "2nd. best", "3rd. best", "sum points", "rank"}));
    // The title and the discipline rows span the table.
    QCOMPARE(table->cellAt(0, 0).columnSpan(), columns);
    QCOMPARE(table->cellAt(4, 1).columnSpan(), columns - 1);
    const QVector<QTextLength> shown = table->format().columnWidthConstraints();
    QCOMPARE(shown.size(), columns);
    double kept = 0;
    for (int i = 0; i < columns; ++i)
        kept += spreadsheetWidths.at(i).rawValue();
    double sum = 0;
    for (int i = 0; i < columns; ++i) {
        QCOMPARE(shown.at(i).type(), QTextLength::PercentageLength);
        sum += shown.at(i).rawValue();
        // In the proportions of the spreadsheet's columns.
        QVERIFY2(qAbs(shown.at(i).rawValue() / widths - spreadsheetWidths.at(i).rawValue() / kept) < 0.0005,
                 qPrintable(heads.at(i)));
    }
    QVERIFY2(qAbs(sum - widths) < 0.01, qPrintable(QString::number(sum)));
}

// The standings printed on the papers of the print dialog, in the
// documents' own orientation and the World Cup also upright: every number
// drawn whole, apart from the texts beside it, nothing past the page's
// edge, the words of the heads whole where the page holds them beside the
// numbers (an upright A5 page does not hold the World Cup's), and the East
// European Cup's starters more than one to a page. Where the paper cannot
// hold a table readably (the World Cup on A6 upright), the paper turned is
// offered before anything is printed, and taken.
void TestCupResults::standingsPrinted_data()
{
    QTest::addColumn<bool>("worldCup");
    QTest::addColumn<int>("starters");
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("headsWhole");
    QTest::addColumn<int>("mostPages");  // 0: not counted
    // Under the sanitizers, which look for memory faults in the same layout
    // and printing, the long series of a sixth of the starters (tables over
    // many pages all the same), their pages bounded alike.
    const int many = sanitizedBuild ? 70 : 420;
    const int several = sanitizedBuild ? 40 : 120;
    QTest::newRow("East European Cup, 20 starters, A4") << false << 20 << int(QPageSize::A4) << 1 << true << 6;
    QTest::newRow("East European Cup, 20 starters, A5") << false << 20 << int(QPageSize::A5) << 1 << true << 20;
    QTest::addRow("East European Cup, %d starters, A4", many)
        << false << many << int(QPageSize::A4) << 1 << true << (sanitizedBuild ? 15 : 86);
    QTest::addRow("East European Cup, %d starters, A5", many) << false << many << int(QPageSize::A5) << 1 << true << many;
    QTest::newRow("World Cup, 70 starters, A4") << true << 70 << int(QPageSize::A4) << 1 << true << 0;
    QTest::newRow("World Cup, 70 starters, A5") << true << 70 << int(QPageSize::A5) << 1 << true << 0;
    QTest::newRow("World Cup, 70 starters, A5 upright") << true << 70 << int(QPageSize::A5) << 0 << false << 0;
    QTest::addRow("East European Cup, %d starters, A6", several)
        << false << several << int(QPageSize::A6) << 1 << true << 0;
    QTest::newRow("World Cup, 70 starters, A6") << true << 70 << int(QPageSize::A6) << 1 << true << 0;
    QTest::newRow("World Cup, 70 starters, A6 upright") << true << 70 << int(QPageSize::A6) << 0 << true << 0;
}

void TestCupResults::standingsPrinted()
{
    QFETCH(bool, worldCup);
    QFETCH(int, starters);
    QFETCH(int, paper);
    QFETCH(int, orientation);
    QFETCH(bool, headsWhole);
    QFETCH(int, mostPages);
    CupBed c;
    QVERIFY(c.open(QStringLiteral("printed"), 7));
    const QList<CupDiscipline> series = generatedSeries(starters, worldCup);
    if (worldCup)
        c.creator->writeWorldCupTable(series);
    else
        c.creator->writeEecTable(series);
    c.creator->setOrientation(orientation);
    PageRecorder printed;
    printed.setPageSize(QPageSize(QPageSize::PageSizeId(paper)));
    DebugLog quiet;
    static_cast<DocCreator&>(*c.creator).print(&printed);
    QVERIFY(!printed.pages.isEmpty());
    const bool offered = paper == QPageSize::A6 && orientation == 0;
    QCOMPARE(c.prompts.prompts.size(), offered ? 1 : 0);
    if (offered) {
        QCOMPARE(c.prompts.prompts[0].actions.size(), 1);
        QCOMPARE(printed.pageLayout().orientation(), QPageLayout::Landscape);
    }
    const QStringList faults = unreadableTables(c.creator->bodyDocument(), printed,
                                                headsWhole ? WholeWords::NumbersAndHeads : WholeWords::OneLineNumbers);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral(", "))));
    if (mostPages > 0)
        QVERIFY2(printed.pages.size() <= mostPages, qPrintable(QString::number(printed.pages.size())));
}

// The East European Cup's club table printed after the standings, a table
// of its own: a page of it holds least to most clubs (its pages but the
// last and one it shares with the standings' end), each club once with its
// points, every word of its name drawn whole, in the order of the clubs.
void TestCupResults::eecClubsPrinted_data()
{
    QTest::addColumn<int>("starters");  // in clubs of their own
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("least");
    QTest::addColumn<int>("most");
    QTest::newRow("20 starters, A5") << 20 << int(QPageSize::A5) << 15 << 25;
    QTest::newRow("120 starters, A5") << 120 << int(QPageSize::A5) << 15 << 25;
    QTest::newRow("120 starters, A4") << 120 << int(QPageSize::A4) << 25 << 40;
}

void TestCupResults::eecClubsPrinted()
{
    QFETCH(int, starters);
    QFETCH(int, paper);
    QFETCH(int, least);
    QFETCH(int, most);
    CupBed c;
    QVERIFY(c.open(QStringLiteral("clubs"), 7));
    const QList<CupDiscipline> series = ownClubs(generatedSeries(starters, false));
    c.creator->writeEecTable(series);
    c.creator->setOrientation(1);
    PageRecorder printed;
    printed.setPageSize(QPageSize(QPageSize::PageSizeId(paper)));
    DebugLog quiet;
    static_cast<DocCreator&>(*c.creator).print(&printed);

    QStringList clubs;  // in the order printed
    QMap<QString, int> points;
    for (const CupDiscipline& table : series) {
        for (const CupResult& row : table.rows) {
            clubs << row.clubs;
            points[row.clubs] += row.points[1] + row.points[2] + row.points[3] + row.points[4];
        }
    }
    std::sort(clubs.begin(), clubs.end());
    // The club table follows the standings, on the page where they end;
    // its head row, "Club" and "points", begins each page of it. On them a
    // club's row is its name's lines and its points.
    static const QRegularExpression number(QStringLiteral("^[0-9]+$"));
    QStringList shown;  // the club rows' texts, page after page
    QList<int> clubsOnPage;
    bool sharedPage = false;  // the first of them with the standings' end
    for (int page = 0; page < printed.pages.size(); ++page) {
        const QStringList texts = printed.texts(page);
        int head = -1;
        for (int i = 0; i + 1 < texts.size(); ++i) {
            if (texts.at(i) == QLatin1String("Club") && texts.at(i + 1) == QLatin1String("points")
                && texts.value(i + 2) != QLatin1String("rank"))
                head = i + 1;
        }
        if (head < 0) {
            QVERIFY2(clubsOnPage.isEmpty(), qPrintable(QStringLiteral("page %1").arg(page + 1)));
            continue;
        }
        if (clubsOnPage.isEmpty())
            sharedPage = printed.shows(page, QStringLiteral("round 1"));
        else
            QVERIFY2(!printed.shows(page, QStringLiteral("round 1")), qPrintable(QStringLiteral("page %1").arg(page + 1)));
        int rows = 0;
        for (const QString& text : texts.mid(head + 1)) {
            shown << text;
            rows += number.match(text.trimmed()).hasMatch() ? 1 : 0;
        }
        clubsOnPage << rows;
    }
    QVERIFY(!clubsOnPage.isEmpty());
    QCOMPARE(std::accumulate(clubsOnPage.begin(), clubsOnPage.end(), 0), clubs.size());
    // A page of clubs alone holds least to most; the one they share with
    // the standings' end and the last hold the rest.
    for (int i = 0; i < clubsOnPage.size(); ++i) {
        const bool whole = i > (sharedPage ? 0 : -1) && i + 1 < clubsOnPage.size();
        QVERIFY2(clubsOnPage.at(i) <= most && (!whole || clubsOnPage.at(i) >= least),
                 qPrintable(QStringLiteral("page %1 of the clubs: %2").arg(i + 1).arg(clubsOnPage.at(i))));
    }
    // Each club's words whole and its points after them, in the clubs' order.
    QStringList expected;
    for (const QString& club : qAsConst(clubs))
        expected << club.split(QLatin1Char(' ')) << QString::number(points.value(club));
    QStringList drawn;
    for (const QString& text : qAsConst(shown))
        drawn << text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QCOMPARE(drawn, expected);
}

// Both workbooks of a standings table, as LibreOffice computes them: the
// xls file's formulas give the values of the xlsx file's, ranks, totals,
// best results and club sums alike.
void TestCupResults::xlsShowsWhatXlsxShows_data()
{
    QTest::addColumn<int>("xlsx");
    QTest::addColumn<int>("xls");
    QTest::addColumn<int>("rows");  // at least
    QTest::newRow("World Cup") << int(WorldCupXlsx) << int(WorldCupXls) << 13;
    QTest::newRow("East European Cup") << int(EecXlsx) << int(EecXls) << 22;
}

void TestCupResults::xlsShowsWhatXlsxShows()
{
    REQUIRE_ORACLE(Oracle::libreOfficeReadsBack(), "LibreOffice");
    QFETCH(int, xlsx);
    QFETCH(int, xls);
    QFETCH(int, rows);
    QVERIFY(!exported(Workbook(xlsx)).path.isEmpty());
    QVERIFY(!exported(Workbook(xls)).path.isEmpty());
    const QVector<QVector<QStringList>> books = {libreOfficeRows(Workbook(xlsx)), libreOfficeRows(Workbook(xls))};
    QVERIFY(books[0].size() >= rows);
    QCOMPARE(books[1].size(), books[0].size());
    for (int r = 0; r < books[0].size(); ++r) {
        QStringList xlsx, xls;
        for (const QString& field : books[0][r])
            xlsx << field.trimmed();
        for (const QString& field : books[1][r])
            xls << field.trimmed();
        QCOMPARE(xls, xlsx);
    }
}

// Sheets that claim far more rows than they hold, through their dimension
// or a table at their last rows: the reading goes from one row of cells to
// the next, at about the cost of the same sheets without the claim (the
// thread's processor time compared in the normal build, costDecides), and
// finds the same tables.
void TestCupResults::claimedRanges_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("sheets");
    QTest::addColumn<int>("lateRow");  // of the second table's title
    QTest::addColumn<QString>("dimension");
    QTest::addColumn<quint32>("xlsRows");
    // Under the sanitizers, which look for memory faults in the same reading,
    // a fifth of the sheets, read to the same tables within the same memory;
    // the normal build compares what their claims cost.
    const int share = sanitizedBuild ? 5 : 1;
    QTest::newRow("xlsx: dimensions of a million rows") << "xlsx" << 400 / share << 3 << "A1:B1048576" << 0u;
    QTest::newRow("xlsx: a table at the last rows") << "xlsx" << 400 / share << 1048574 << "" << 0u;
    QTest::newRow("xls: DIMENSIONS of 65536 rows") << "xls" << 4096 / share << 3 << "" << 65536u;
    QTest::newRow("xls: a table at the last rows") << "xls" << 4096 / share << 65534 << "" << 65536u;
}

void TestCupResults::claimedRanges()
{
    QFETCH(QString, suffix);
    QFETCH(int, sheets);
    QFETCH(int, lateRow);
    QFETCH(QString, dimension);
    QFETCH(quint32, xlsRows);
    const QString claiming = tempFilePath(QStringLiteral("claiming.") + suffix);
    const QString plain = tempFilePath(QStringLiteral("plain.") + suffix);
    QVERIFY(writeTables(claiming, sheets, lateRow, dimension, xlsRows));
    QVERIFY(writeTables(plain, sheets, 3, QString(), 5));
    const QList<JorvDBString> disciplines{{QStringLiteral("1er Kunst Frauen"), 7}};
    DebugLog log;
    qint64 milliseconds[2] = {0, 0};
    QList<CupDiscipline> series[2];
    for (int i = 0; i < 2; ++i) {
        const qint64 before = threadProcessorMs();
        const MemoryLimit limit(600);
        QCOMPARE(::readResults(i == 0 ? plain : claiming, series[i], disciplines, false), 1);
        milliseconds[i] = threadProcessorMs() - before;
    }
    QCOMPARE(series[1].size(), 2 * sheets);
    QCOMPARE(tablesOf(series[1]).first(), QStringLiteral("S0|1er Kunst Frauen|7|1|ANNA Muster"));
    QCOMPARE(tablesOf(series[1]).last(), QStringLiteral("S%1|Spät|0|%2|BERTA Beispiel").arg(sheets - 1).arg(lateRow + 1));
    // The same tables as without the claim, further down.
    QStringList expected = tablesOf(series[0]);
    expected.replaceInStrings(QStringLiteral("|Spät|0|4|"), QStringLiteral("|Spät|0|%1|").arg(lateRow + 1));
    QCOMPARE(tablesOf(series[1]), expected);
    QVERIFY2(!costDecides || milliseconds[1] < 4 * milliseconds[0] + 3000,
             qPrintable(QStringLiteral("%1 ms, without the claim %2 ms").arg(milliseconds[1]).arg(milliseconds[0])));
}

// The rows of a table in the order of the scan over the later rows, on
// tables of many ties, and a table of 200,000 rows in a moment.
void TestCupResults::rankedAsByScanning()
{
    std::mt19937 random(97);
    for (int round = 0; round < 400; ++round) {
        QList<CupResult> rows;
        const int count = int(random() % 70);
        const int spread = 1 + int(random() % 4);
        for (int i = 0; i < count; ++i) {
            CupResult row = rowOf(QString::number(i), QString());
            row.points[0] = int(random() % uint(spread));
            row.results[0] = int(random() % uint(spread));
            rows << row;
        }
        QList<CupResult> expected = rows;
        rankedByScanning(expected);
        rankRows(rows);
        QStringList got, wanted;
        for (int i = 0; i < rows.size(); ++i) {
            got << rows.at(i).name;
            wanted << expected.at(i).name;
        }
        QCOMPARE(got, wanted);
    }
    CupDiscipline table;
    for (int i = 0; i < 200000; ++i)
        table.rows << rowOf(QString::number(i), QString(), i % 1000, i % 7);
    ACStartResultlist current;
    const qint64 before = threadProcessorMs();
    ::mergeRound(table, current, 1);
    VERIFY_NOT_STALLED(before);
    QCOMPARE(table.rows.first().points[0], 6);
    QCOMPARE(table.rows.first().results[0], 999);
    QCOMPARE(table.rows.last().points[0], 0);
}

// Tables and entries made of a few names and clubs, written in either order,
// with and without commas, more or fewer athletes: each entry is merged
// into the row that searching the list of rows for it finds, in both name
// orders the program may show.
void TestCupResults::mergedAsByTheListSearch()
{
    CupBed c;
    QVERIFY(c.open(QStringLiteral("search")));
    const QStringList surnames = {"Abel", "Becker", "Hahn", "Hahne", "Ilse", "Meier", "Meyer", "Maier"};
    const QStringList firstNames = {"Anna", "Anne", "Berta", "Hanna", "Ida"};
    const QStringList clubNames = {"RV Adler", "RV Adler Halle", "RSV Falke", "SV Falke"};
    std::mt19937 random(97);
    const auto pick = [&random](const QStringList& from) { return from.at(int(random() % uint(from.size()))); };
    const auto athletes = [&](int count) {
        QStringList names;
        for (int i = 0; i < count; ++i)
            names << pick(surnames) + QLatin1Char('|') + pick(firstNames);
        return names;
    };
    const auto clubs = [&](int count) {
        QStringList names;
        for (int i = 0; i < count; ++i)
            names << pick(clubNames);
        return names.join(QStringLiteral(" / "));
    };
    for (int round = 0; round < 300; ++round) {
        JorvProps::setNameFormat(int(round % 2));
        CupDiscipline table;
        table.combinedId = 1;
        for (int i = int(random() % 12); i > 0; --i) {
            QStringList written;
            for (const QString& athlete : athletes(1 + int(random() % 4))) {
                const QString surname = athlete.section(QLatin1Char('|'), 0, 0);
                const QString first = athlete.section(QLatin1Char('|'), 1);
                const uint form = random() % 3;
                written << (form == 0   ? first + QLatin1Char(' ') + surname.toUpper()
                            : form == 1 ? surname.toUpper() + QStringLiteral(", ") + first
                                        : surname + QLatin1Char(' ') + first);
            }
            table.rows << rowOf(written.join(QStringLiteral(" / ")), clubs(1 + int(random() % 2)),
                                int(random() % 9000), int(random() % 100));
        }
        ACStartResultlist current;
        for (int i = int(random() % 10); i > 0; --i) {
            current.entries << entryOf(athletes(1 + int(random() % 4)), clubs(1 + int(random() % 2)),
                                       1 + int(random() % 12), int(random() % 9000), 1 + int(random() % 2));
        }
        const int merged = 1 + int(random() % 4);
        CupDiscipline expected = table;
        ACStartResultlist expectedLeft = current;
        mergedBySearching(expected, expectedLeft, merged);
        ::mergeRound(table, current, merged);
        QCOMPARE(mergedLines(table, current), mergedLines(expected, expectedLeft));
    }
}

// Tables at the most rows, merged with the entries of a large competition:
// rows whose names hold every trigram of every entry, a row whose clubs of
// millions of characters every entry is confirmed by, beside a table of
// names as a series writes them.
void TestCupResults::mergeCostsItsTable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("matchedRow");  // of every entry; -1 for new rows
    QTest::newRow("names as a series writes them") << "plain" << -1;
    QTest::newRow("names holding every entry's names") << "all names" << 0;
    QTest::newRow("clubs of millions of characters") << "long clubs" << 0;
}

void TestCupResults::mergeCostsItsTable()
{
    QFETCH(QString, kind);
    QFETCH(int, matchedRow);
    CupBed c;
    QVERIFY(c.open(QStringLiteral("cost")));
    ACStartResultlist current;
    QStringList keys;
    for (int i = 0; i < 200; ++i) {
        const QStringList names = kind == QLatin1String("long clubs")
                                      ? QStringList{"Hahn|Hanna", "Ilse|Ida"}
                                      : QStringList{QStringLiteral("Zett%1|Zora").arg(i)};
        current.entries << entryOf(names, QStringLiteral("RV Adler"), 1 + i % 10, 1000 + i);
        keys << ACStartResultlist::getAthleteNames(current.entries.last(), true, false)
             << ACStartResultlist::getAthleteNames(current.entries.last(), true, true);
    }
    // Under the sanitizers, which look for memory faults in the same walk,
    // a tenth of the rows: still far beyond what a merge comparing each
    // entry with each row would do in the time; the normal build measures
    // the table at the most rows.
    const int tableRows = sanitizedBuild ? maxCupTableRows / 10 : maxCupTableRows;
    // The long clubs made in one piece. Under the sanitizers, which look for
    // memory faults in the same walk, a quarter as long: still millions of
    // characters; the normal build measures the full length.
    QString longClubs = QStringLiteral("RV Adler / ");
    if (kind == QLatin1String("long clubs")) {
        const int characters = sanitizedBuild ? 4 << 20 : 16 << 20;
        longClubs.reserve(longClubs.size() + characters + 11);
        longClubs += QString(characters, QLatin1Char('x'));
        longClubs += QStringLiteral(" / RV Adler");
    }
    CupDiscipline table;
    table.combinedId = 1;
    const QString allNames = keys.join(QLatin1Char(' '));
    for (int i = 0; i < tableRows; ++i) {
        if (kind == QLatin1String("all names"))
            table.rows << rowOf(allNames, QStringLiteral("RV Adler"));
        else if (kind == QLatin1String("long clubs") && i == 0)
            table.rows << rowOf(QStringLiteral("Hanna HAHNE / Ida ILSE"), longClubs);
        else
            table.rows << rowOf(QStringLiteral("Anna ABEL%1").arg(i), QStringLiteral("RSV Falke"));
    }
    const qint64 before = threadProcessorMs();
    {
        const MemoryLimit limit(600);
        ::mergeRound(table, current, 1);
    }
    VERIFY_NOT_STALLED(before);
    QVERIFY(current.entries.isEmpty());
    QCOMPARE(table.rows.size(), tableRows + (matchedRow < 0 ? 200 : 0));
    int merged = 0;
    for (int i = 0; i < table.rows.size(); ++i) {
        if (table.rows.at(i).ranks[1] > 0) {
            ++merged;
            if (matchedRow >= 0)
                QCOMPARE(table.rows.at(i).name, matchedRow == 0 && kind == QLatin1String("all names")
                                                    ? allNames
                                                    : QStringLiteral("Hanna HAHNE / Ida ILSE"));
        }
    }
    QCOMPARE(merged, matchedRow < 0 ? 200 : 1);
}

// A table of as many rows as a series may have is read; one row more, and the
// workbook is refused, naming the file and the table, with nothing of it
// taken.
void TestCupResults::longTables_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("at the most rows") << maxCupTableRows;
    QTest::newRow("a row more") << maxCupTableRows + 1;
}

void TestCupResults::longTables()
{
    QFETCH(int, rows);
    const QString path = tempFilePath(QStringLiteral("long <table>.xlsx"));
    QVERIFY(writeSeries(path, rows, rows));
    QList<CupDiscipline> series;
    series << CupDiscipline();
    series.first().disciplineText = QStringLiteral("before");
    PromptRecorder prompts;
    DebugLog log;
    const int rounds = ::readResults(path, series, {{QStringLiteral("1er Kunst Frauen"), 7}}, false);
    QCOMPARE(rounds, 1);
    if (rows <= maxCupTableRows) {
        QVERIFY(prompts.prompts.isEmpty());
        QCOMPARE(series.size(), 2);
        QCOMPARE(series.last().rows.size(), rows);
        QCOMPARE(series.last().combinedId, 7);
        QCOMPARE(series.last().rows.last().name, QStringLiteral("NAME%1 Anna").arg(rows - 1));
    } else {
        QCOMPARE(prompts.prompts.size(), 1);
        QCOMPARE(prompts.prompts.first().icon, int(QMessageBox::Warning));
        QCOMPARE(prompts.prompts.first().text,
                 QStringLiteral("Die Tabelle <b>1er Kunst Frauen</b> im Blatt <b>Cup</b> der Datei <b>%1</b> hat mehr "
                                "als 10000 Zeilen.<br>So viele Starter hat keine Cup Serie: die Datei wird nicht "
                                "eingelesen.")
                     .arg(QDir::toNativeSeparators(path).toHtmlEscaped()));
        QCOMPARE(series.size(), 1);
        QCOMPARE(series.first().disciplineText, QStringLiteral("before"));
    }
}

// Tables of the most rows, up to the most cells a workbook may hold, read
// and merged with the 200 entries of a large competition within the bounds
// of time and memory; beside them a series as a cup writes it, merged as
// searching the rows for each entry merges it.
void TestCupResults::seriesAtTheBounds_data()
{
    QTest::addColumn<int>("names");
    QTest::addColumn<int>("perTable");
    QTest::newRow("20 tables of 40 starters") << 800 << 40;
    // A title for each table: names and titles make the most cells. Under
    // the sanitizers, which look for memory faults in the same reading and
    // merge, three tables of the most rows, the last one short; the normal
    // build reads and merges the most cells in the time.
    if (sanitizedBuild)
        QTest::newRow("tables of the most rows") << 3 * maxCupTableRows - 1 << maxCupTableRows;
    else
        QTest::newRow("tables of the most rows up to the most cells")
            << int(ReadBounds::maxCells - ReadBounds::maxCells / (maxCupTableRows + 1) - 1) << maxCupTableRows;
}

void TestCupResults::seriesAtTheBounds()
{
    QFETCH(int, names);
    QFETCH(int, perTable);
    CupBed c;
    QVERIFY(c.open(QStringLiteral("bounds")));
    const QString path = tempFilePath(QStringLiteral("series.xlsx"));
    QVERIFY(writeSeries(path, names, perTable));
    ACStartResultlist current;
    for (int i = 0; i < 200; ++i)
        current.entries << entryOf({QStringLiteral("Name%1|Anna").arg(i * 3)}, QStringLiteral("RV Adler"), 1 + i % 10, i);
    const bool control = names < maxCupTableRows;
    QList<CupDiscipline> expected;
    ACStartResultlist expectedLeft = current;
    DebugLog log;
    PromptRecorder prompts;
    QList<CupDiscipline> series;
    const qint64 before = threadProcessorMs();
    {
        const MemoryLimit limit(sanitizedBuild ? 1200 : 300);
        QCOMPARE(::readResults(path, series, {{QStringLiteral("1er Kunst Frauen"), 1}}, false), 1);
        if (control)
            expected = series;
        for (CupDiscipline& table : series)
            ::mergeRound(table, current, 2);
    }
    VERIFY_NOT_STALLED(before);
    QVERIFY(prompts.prompts.isEmpty());
    QCOMPARE(series.size(), (names + perTable - 1) / perTable);
    QVERIFY(current.entries.isEmpty());
    int rows = 0;
    for (const CupDiscipline& table : series)
        rows += table.rows.size();
    QVERIFY(rows >= names);
    if (control) {
        for (int i = 0; i < expected.size(); ++i) {
            mergedBySearching(expected[i], expectedLeft, 2);
            QCOMPARE(mergedLines(series.at(i), current), mergedLines(expected.at(i), expectedLeft));
        }
    }
}

JORV_TEST_MAIN(TestCupResults)

} // namespace tst_cupresults
#include "tst_cupresults.moc"
