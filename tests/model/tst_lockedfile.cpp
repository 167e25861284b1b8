// Writes to the office file while another connection holds a lock on it (a
// program of the suite reading it, a backup): each write is refused with the
// database's message when the lock stays, or stored once the lock goes
// within the busy time; either way the connection is back in autocommit mode
// afterwards, the next write is stored, and it is still there when the file
// is read from a fresh connection after close().
#include "core/jorvdb.h"
#include "core/jorvprops.h"
#include "lockholder.h"
#include "model/acjudgementdata.h"
#include "officefixture.h"
#include "testsupport.h"

#include <QtTest>
#include "testmain.h"

#include <sqlite3.h>

#include <functional>

namespace tst_lockedfile {

namespace {

using Write = std::function<bool(OfficeFixture&, int)>;

// Every row of every table, as text, table by table.
QStringList dumpRows(const std::function<QList<QStringList>(const QString&)>& read)
{
    QStringList out;
    const QList<QStringList> tables = read(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                          "ORDER BY name;"));
    for (const QStringList& table : tables) {
        out << QStringLiteral("[%1]").arg(table.value(0));
        for (const QStringList& row : read(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid;").arg(table.value(0))))
            out << row.join(QLatin1Char('|'));
    }
    return out;
}

// The file's content as the office's own connection sees it.
QStringList ownView(JorvDB& db)
{
    return dumpRows([&db](const QString& sql) {
        QueryResult result;
        db.query(sql, result);
        return result.rows;
    });
}

// The file's content as a fresh connection reads it.
QStringList freshView(const QString& path)
{
    sqlite3* raw = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const QStringList rows = dumpRows([raw](const QString& sql) {
        QList<QStringList> out;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(raw, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
            return out;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
            out << row;
        }
        sqlite3_finalize(stmt);
        return out;
    });
    sqlite3_close(raw);
    return rows;
}

ACJudgementData judgement(OfficeFixture& fx, int sheet, int jury, int execution)
{
    ACJudgementData j;
    j.WbID = sheet;
    j.WettID = fx.competition;
    j.Gericht = jury;
    j.State = 4;
    j.AbzugAusf = execution;
    return j;
}

} // namespace

} // namespace tst_lockedfile

Q_DECLARE_METATYPE(tst_lockedfile::Write)
Q_DECLARE_METATYPE(LockHolder::Kind)

namespace tst_lockedfile {

class TestLockedFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writeUnderLock_data();
    void writeUnderLock();

private:
    std::unique_ptr<OfficeFixture> fx;
    int club = 0;
    int anna = 0;
    int sheet = 0;
    int team = 0;
};

void TestLockedFile::init()
{
    fx = std::make_unique<OfficeFixture>();
    QVERIFY(fx->open(QStringLiteral("office.ldb")));
    JorvProps::setDB(&fx->db);
    club = fx->club(QStringLiteral("RV Adler"), QStringLiteral("BDR"));
    anna = fx->athlete(QStringLiteral("Anna"), QStringLiteral("Berg"), club);
    sheet = fx->entry(QStringLiteral("Anna Berg"), club, 1, {anna}, 1000);
    ACTeamData t;
    t.discipline = 1;
    t.regulars = {anna};
    t.setName(QStringLiteral("Annas Team"));
    t.Email = QStringLiteral("team@example.org");
    team = fx->db.insertTeam(t);
    QVERIFY(club > 0 && anna > 0 && sheet > 0 && team > 0);
}

void TestLockedFile::cleanup()
{
    JorvProps::setDB(nullptr);
    fx.reset();
}

void TestLockedFile::writeUnderLock_data()
{
    QTest::addColumn<Write>("write");
    QTest::addColumn<LockHolder::Kind>("kind");
    QTest::addColumn<bool>("released");   // the lock goes within the busy time

    const QList<QPair<const char*, Write>> writes = {
        {"judgement", [this](OfficeFixture& f, int n) {
             ACJudgementData j = judgement(f, sheet, 1 + n % 3, 100 + n);
             return f.db.insertJudgement(j) > 0;
         }},
        {"judgement list", [this](OfficeFixture& f, int n) {
             QList<ACJudgementData> list = {judgement(f, sheet, 1, 200 + n), judgement(f, sheet, 2, 300 + n)};
             return f.db.insertJudgements(list);
         }},
        {"absent mark", [this](OfficeFixture& f, int n) { return f.db.setAbsent(sheet, f.competition, n % 2 == 0); }},
        {"entry of a team", [this](OfficeFixture& f, int n) {
             ACCompetitorData entry;
             entry.team.discipline = 1;
             entry.team.regulars = {anna};
             entry.team.ID = team;
             entry.team.BestDatum = QDate(2020, 1, 1 + n);
             entry.Verein = club;
             entry.setName(QStringLiteral("Kür %1").arg(n));
             return f.db.insertStarter(entry) > 0;
         }},
        {"club", [](OfficeFixture& f, int n) { return f.club(QStringLiteral("RV %1").arg(n), QStringLiteral("BDR")) > 0; }},
        {"person", [this](OfficeFixture& f, int n) {
             return f.athlete(QStringLiteral("Berta"), QStringLiteral("Bach %1").arg(n), club) > 0;
         }},
        {"team", [this](OfficeFixture& f, int n) {
             ACTeamData t;
             t.discipline = 1;
             t.regulars = {anna};
             t.setName(QStringLiteral("Team %1").arg(n));
             return f.db.insertTeam(t) > 0;
         }},
        {"property", [](OfficeFixture&, int n) { return JorvProps::setInt("LOCKTEST", n); }},
    };
    for (const auto& write : writes) {
        for (LockHolder::Kind kind : {LockHolder::Shared, LockHolder::Reserved, LockHolder::Exclusive}) {
            for (bool released : {false, true}) {
                QTest::addRow("%s, %s %s", write.first, LockHolder::name(kind), released ? "let go" : "held")
                    << write.second << kind << released;
            }
        }
    }
}

void TestLockedFile::writeUnderLock()
{
    QFETCH(Write, write);
    QFETCH(LockHolder::Kind, kind);
    QFETCH(bool, released);

    const QString path = fx->db.fileName;
    const QStringList before = freshView(path);
    bool written = false;
    {
        LockHolder holder(path, kind, released ? JorvDB::busyTimeoutMs / 10 : -1);
        QVERIFY(holder.took());
        written = write(*fx, 1);
        if (!written)
            QVERIFY2(fx->db.lastError.contains(QLatin1String("locked")), qPrintable(fx->db.lastError));
        QVERIFY(sqlite3_get_autocommit(fx->db.handle) != 0);
    }
    QCOMPARE(written, released);
    const QStringList afterFirst = freshView(path);
    QCOMPARE(afterFirst == before, !released);
    QCOMPARE(ownView(fx->db), afterFirst);

    // Nothing is left open: the next write is stored for good.
    QVERIFY2(write(*fx, 2), qPrintable(fx->db.lastError));
    QVERIFY(sqlite3_get_autocommit(fx->db.handle) != 0);
    const QStringList stored = ownView(fx->db);
    QVERIFY(stored != afterFirst);
    fx->db.close();
    QCOMPARE(freshView(path), stored);
}

JORV_TEST_MAIN(TestLockedFile)

} // namespace tst_lockedfile
#include "tst_lockedfile.moc"
