// The score-sheet list at competition size: a temporary office database
// with N sheets in six disciplines (the generator of the storage benchmark)
// and a rules database of the size of the real one (about 2,200 exercises,
// the age classes of every discipline). Timed for each N, best of five:
//   - building an ACSheetListing with start-number and favourites columns
//     (offscreen), which reads every sheet and computes its row from the
//     score sheet's header;
//   - the baseline: one SELECT of the entries, one rules query per
//     discipline, and a QTreeWidget of the same flags filled with the row
//     texts computed beforehand.
//
// Usage: bench_sheetlist [N ...]   (default: 400)

#include "competitiongenerator.h"
#include "core/helpers.h"
#include "core/jorvdb.h"
#include "core/jorvprops.h"
#include "core/reglementdb.h"
#include "frame/acsheetlisting.h"
#include "model/rorezarivivezedb.h"

#include <QApplication>
#include <QHash>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <sqlite3.h>

#include <cstdio>
#include <map>

namespace {

using namespace bench;

const int exerciseNumbers = 80;          // per discipline, each with letters a to d
const char* const letters[] = { "a", "b", "c", "d" };

// The disciplines of the generator with their names, and the age classes
// every discipline offers.
const std::map<int, const char*> disciplines = {
    { 1, "1er Kunstradfahren" }, { 2, "2er Kunstradfahren" }, { 4, "4er Kunstradfahren" },
    { 5, "4er Einradfahren" },   { 6, "6er Kunstradfahren" }, { 7, "6er Einradfahren" },
};

struct AgeClassRow
{
    int ak, from, to;
    const char* nameM;
    const char* nameW;
};

const AgeClassRow ageClasses[] = {
    { 1, 0, 10, "Schüler U11", "Schülerinnen U11" }, { 2, 11, 12, "Schüler U13", "Schülerinnen U13" },
    { 3, 13, 14, "Schüler U15", "Schülerinnen U15" }, { 4, 15, 16, "Junioren U17", "Juniorinnen U17" },
    { 5, 17, 18, "Junioren U19", "Juniorinnen U19" }, { 6, 19, 22, "U23", "U23" },
    { 7, 0, 99, "Elite Männer", "Elite Frauen" },
};

bool createRules(const QString& path)
{
    QStringList sql;
    for (const auto& d : disciplines) {
        sql << QStringLiteral("INSERT INTO Disziplinen VALUES (%1, '%2', %1);").arg(d.first).arg(d.second);
        for (const AgeClassRow& a : ageClasses) {
            sql << QStringLiteral("INSERT INTO Altersklassen VALUES ('%1', %2, %3, '', 0, '%4', '%5', '%6');")
                       .arg(a.ak).arg(a.from).arg(a.to).arg(a.nameM).arg(a.nameW).arg(d.first);
            sql << QStringLiteral("INSERT INTO Figures VALUES ('%1', '%2', 30, '', 0, 0);").arg(d.first).arg(a.ak);
        }
        for (int n = 1; n <= exerciseNumbers; ++n) {
            for (int l = 0; l < 4; ++l) {
                const QString code = QStringLiteral("%1%2%3").arg(d.first).arg(n, 3, 10, QLatin1Char('0')).arg(letters[l]);
                sql << QStringLiteral("INSERT INTO uebungen VALUES ('%1', 'Übung %1 mit Lenker und Sattel', %2);")
                           .arg(code)
                           .arg(1.0 + (n * 7 + l) % 90 / 10.0);
                if (n % 10 == 0)
                    sql << QStringLiteral("INSERT INTO taktisch VALUES ('%1', 1, '0.5');").arg(code);
            }
        }
    }
    return writeRulesFile(path, "15.03.2022", sql);
}

struct RawSheet
{
    int id, startNr, discipline, gender, ageClass, declared;
    quint32 checkSum;
    QString name;
};

// The cheapest list that shows the same texts: the rows read in one
// statement, the exercises once per discipline, the tree filled from texts
// computed beforehand.
int baseline(const QString& entriesPath, const QString& rulesPath)
{
    sqlite3* entries = nullptr;
    sqlite3* rules = nullptr;
    sqlite3_open_v2(entriesPath.toUtf8().constData(), &entries, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open_v2(rulesPath.toUtf8().constData(), &rules, SQLITE_OPEN_READONLY, nullptr);

    QList<RawSheet> sheets;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(entries,
                       "SELECT starter.ID, starterliste.StartNr, Diszi, m_w, AK, aufgestellt, Prufsumme, WbName"
                       " FROM starter LEFT JOIN starterliste ON starterliste.WbId = starter.ID;",
                       -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
        sheets.append({ sqlite3_column_int(s, 0), sqlite3_column_int(s, 1),
                        sqlite3_column_text(s, 2)[0] - '0', sqlite3_column_text(s, 3)[0] - '0',
                        sqlite3_column_text(s, 4)[0] - '0', sqlite3_column_int(s, 5),
                        quint32(sqlite3_column_int(s, 6)),
                        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 7))) });
    }
    sqlite3_finalize(s);

    QHash<int, QHash<QString, double>> exercises;
    QHash<int, QString> names;
    for (const auto& d : disciplines) {
        sqlite3_prepare_v2(rules, "SELECT Nr, Text, Ziffer FROM uebungen WHERE Nr LIKE ?1 ORDER BY Nr;", -1, &s,
                           nullptr);
        const QByteArray prefix = QByteArray::number(d.first) + '%';
        sqlite3_bind_text(s, 1, prefix.constData(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(s) == SQLITE_ROW)
            exercises[d.first].insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))),
                                      sqlite3_column_double(s, 2));
        sqlite3_finalize(s);
        names.insert(d.first, QString::fromUtf8(d.second));
    }

    // The decimal mark is a setting of the entries database, read once.
    const char mark = JorvProps::getDezimalSeparation();
    QList<QStringList> rows;
    for (const RawSheet& r : qAsConst(sheets)) {
        const AgeClassRow& a = ageClasses[qBound(1, r.ageClass, 7) - 1];
        rows.append({ r.name, r.startNr > 0 ? QString::number(r.startNr) : QString(),
                      names.value(r.discipline) + QLatin1Char(' ') + QString::fromUtf8(r.gender == 2 ? a.nameW : a.nameM),
                      QString::asprintf("%6s", formatPoints(r.declared, mark)), QString::asprintf("%08X", r.checkSum),
                      QString() });
    }

    QTreeWidget tree;
    tree.setSortingEnabled(true);
    tree.setRootIsDecorated(false);
    tree.setHeaderLabels({ "WB Name:", "Startnummer", "Disziplin:", "aufgestellt:", "Prüfsumme:", "sort" });
    for (int i = 0; i < rows.size(); ++i) {
        auto* item = new QTreeWidgetItem(rows.at(i), QTreeWidgetItem::UserType);
        for (int c : { 1, 3, 4, 5 })
            item->setTextAlignment(c, Qt::AlignCenter);
        item->setData(0, Qt::UserRole, sheets.at(i).id);
        item->setCheckState(0, Qt::Unchecked);
        tree.addTopLevelItem(item);
    }
    tree.sortByColumn(1, Qt::AscendingOrder);
    const int count = tree.topLevelItemCount();
    sqlite3_close(entries);
    sqlite3_close(rules);
    return count;
}

bool run(int n)
{
    QTemporaryDir dir;
    std::mt19937 rng(2604u + unsigned(n));
    std::vector<Entry> entries = makeEntries(n, 1, rng);
    RorezarivIvezeDB db;
    ReglementDB rules;
    const QString path = dir.filePath(QStringLiteral("Velto.ldb"));
    const QString rulesPath = dir.filePath(QStringLiteral("Reglement.ldb"));
    if (!check(createRules(rulesPath), "rules") || !check(rules.open(rulesPath, true), "open rules")
        || !check(db.open(path, false), "open") || !fillAddresses(db, athleteCount(entries), rng)
        || !storeEntries(db, entries))
        return false;
    storeStartList(db, entries);
    JorvProps::setDB(&db);

    int rows = 0;
    const double list = best(5, [&] {
        ACSheetListing listing(nullptr, &db, &rules, true, true);
        rows = listing.findChild<QTreeWidget*>()->topLevelItemCount();
    });
    int baseRows = 0;
    const double base = best(5, [&] { baseRows = baseline(path, rulesPath); });
    JorvProps::setDB(nullptr);
    if (!check(rows == n && baseRows == n, "row counts"))
        return false;
    printf("%6d | %9.1f %9.1f %6.2f\n", n, list, base, list / base);
    fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    bench::useOffscreenUnlessSet();
    QApplication app(argc, argv);
    qInstallMessageHandler(quietMessages);
    const QList<int> sizes = sizesFromArguments(argc, argv, { 400 });
    printf("%6s | %9s %9s %6s\n", "sheets", "list ms", "base ms", "ratio");
    for (int n : sizes) {
        if (!run(n))
            return 1;
    }
    return 0;
}
