// Hostile and unlucky texts through every write and every filter of the
// storage layer, on an entries file and on the office database: texts equal
// to the column names of their table (in their own and another letter case),
// quotes of both kinds, backslash, ";", "--", "/*" and very long texts.
// Every write stores the SQL-safe form of its text (or fails, never with a
// false success), every filter finds exactly the rows that hold its text,
// and nothing else of the file changes.

#include "core/helpers.h"
#include "core/jorvprops.h"
#include "core/nameicon.h"
#include "entriesfixture.h"
#include "model/acjudgementdata.h"
#include "model/meldelistedb.h"
#include "model/rorezarivivezedb.h"
#include "model/startergebnislist.h"
#include "testsupport.h"

#include <QHash>
#include <QMap>
#include <QtTest>
#include "testmain.h"

#include <sqlite3.h>

#include <cstring>
#include <functional>
#include <memory>

namespace tst_hostiletexts {

namespace {

// ---- the file as SQLite holds it, read through a connection of its own ----

class RawFile
{
public:
    // Reads through a second connection, so the checks see what has really reached the file and
    // not what the storage layer's own objects claim. sqlite3_open creates a file that does not
    // exist, so this must be built after the layer has opened its database.
    explicit RawFile(const QString& path)
    {
        // Even a failed open can leave a handle that has to be closed. With db null every later
        // call stays harmless: exec gives false and rows gives an empty list.
        if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
            sqlite3_close(db);
            db = nullptr;
        }
        // Holds for this connection only and merely spares waiting for the disk on the deletes
        // made through it.
        exec(QStringLiteral("PRAGMA synchronous=OFF;"));
    }
    // The statements go first: sqlite3_close refuses to close a connection that still has
    // unfinalized ones. A null entry left by a failed prepare does no harm, as finalizing null
    // does nothing.
    ~RawFile()
    {
        for (sqlite3_stmt* stmt : qAsConst(statements))
            sqlite3_finalize(stmt);
        sqlite3_close(db);
    }
    // A copy would finalize the same statements and close the same connection a second time.
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    // Gives every value as text. A NULL becomes "<NULL>" and so differs from an empty text. SQL
    // that can't be prepared gives an empty list, just like a query without rows.
    QList<QStringList> rows(const QString& sql) const
    {
        QList<QStringList> out;
        if (sqlite3_stmt* stmt = statement(sql)) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                QStringList row;
                for (int i = 0; i < sqlite3_data_count(stmt); ++i) {
                    // The text is fetched before its length, because this call may convert the
                    // value to UTF-8 and the byte count has to be that of the converted text.
                    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                    row << (text ? QString::fromUtf8(text, sqlite3_column_bytes(stmt, i)) : QStringLiteral("<NULL>"));
                }
                out << row;
            }
            // The statement is kept for the next call, so it is set back to its start and holds no
            // read lock on the file meanwhile.
            sqlite3_reset(stmt);
        }
        return out;
    }

    // Every row of a table by rowid, as a hash of its values' types and
    // bytes (cheap enough to take before and after every write).
    QHash<qint64, quint64> rowHashes(const QString& table) const
    {
        QHash<qint64, quint64> out;
        // The rowid comes first as column 0, and the table's own columns follow from 1, where the
        // loop below starts.
        if (sqlite3_stmt* stmt = statement(QStringLiteral("SELECT rowid, * FROM \"%1\";").arg(table))) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                // 64-bit FNV-1a: each byte is xored in and the result multiplied, wrapping around
                // in unsigned arithmetic. The order of the bytes counts, so two columns that swap
                // their values change the hash.
                quint64 hash = 14695981039346656037u;
                const auto add = [&hash](const void* data, int size) {
                    for (int i = 0; i < size; ++i)
                        hash = (hash ^ static_cast<const uchar*>(data)[i]) * 1099511628211u;
                };
                for (int i = 1; i < sqlite3_data_count(stmt); ++i) {
                    // The type must be asked before the blob below, since that may convert the
                    // value. It enters the hash so that the number 1 and the text "1" count as
                    // different.
                    const int type = sqlite3_column_type(stmt, i);
                    add(&type, sizeof(type));
                    const void* bytes = sqlite3_column_blob(stmt, i);
                    // The length is hashed too, so bytes can't move unnoticed between neighbouring
                    // columns: "ab" and "c" differ from "a" and "bc".
                    const int size = sqlite3_column_bytes(stmt, i);
                    add(&size, sizeof(size));
                    // The pointer is null for NULL and for an empty value. The type and length
                    // already added tell these two apart.
                    if (bytes)
                        add(bytes, size);
                }
                out.insert(sqlite3_column_int64(stmt, 0), hash);
            }
            sqlite3_reset(stmt);
        }
        return out;
    }

    // Runs every statement in the text and drops any rows. It is const because the object stays
    // the same, although the file may change.
    bool exec(const QString& sql) const
    {
        return db && sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }

private:
    // The statement of the text, prepared once: the snapshots before and
    // after every write ask the same questions.
    sqlite3_stmt* statement(const QString& sql) const
    {
        // A reference into the hash, so the prepare below writes its result straight into the
        // cache. A new text starts as null, and one that failed stays null and is tried again at
        // the next call. Statements made with sqlite3_prepare_v2 prepare themselves anew after a
        // schema change, so they can be kept for the whole test.
        sqlite3_stmt*& stmt = statements[sql];
        if (!stmt && db && sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            stmt = nullptr;
        }
        return stmt;
    }

    sqlite3* db = nullptr;
    // Mutable because the reading methods are const but still add to the cache. The statements
    // belong to this object and live until its destructor.
    mutable QHash<QString, sqlite3_stmt*> statements;
};

struct Snapshot
{
    // One line "type|name|sql" for each entry of sqlite_master, in name order, so a table dropped
    // or altered by a text that ran as SQL shows up as a difference.
    QStringList schema;
    QMap<QString, QHash<qint64, quint64>> rows; // table -> rowid -> hash of the row's values
};

Snapshot snapshot(const RawFile& file)
{
    // All reads lie between BEGIN and COMMIT and so see one state of the file. The COMMIT must
    // follow, because a read left open could keep the layer's connection from completing its next
    // write.
    Snapshot s;
    // One read of the whole file.
    file.exec(QStringLiteral("BEGIN;"));
    for (const QStringList& row : file.rows(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name;")))
        s.schema << row.join(QLatin1Char('|'));
    // The table names come from the file itself, so a table that a write created or removed is
    // compared as well.
    for (const QStringList& table : file.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table';")))
        s.rows.insert(table.first(), file.rowHashes(table.first()));
    file.exec(QStringLiteral("COMMIT;"));
    return s;
}

// "table:rowid" of every row that is new, gone or changed.
QStringList changedRows(const Snapshot& before, const Snapshot& after)
{
    // Example: rows {1: a, 2: b} of a table t before and {1: a, 2: c, 3: d} after give "t:2" and
    // "t:3".
    QStringList changed;
    QStringList tables = before.rows.keys() + after.rows.keys();
    tables.removeDuplicates();
    for (const QString& table : tables) {
        // A table missing from one snapshot yields an empty hash here, so all its rows are
        // reported as new or gone.
        const QHash<qint64, quint64> a = before.rows.value(table);
        const QHash<qint64, quint64> b = after.rows.value(table);
        QList<qint64> ids = a.keys() + b.keys();
        // Rowids found in both snapshots stand in the list twice. std::unique removes only
        // neighbours, hence the sorting before it.
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        for (qint64 id : ids) {
            // The two contains checks are needed because value gives 0 for a missing rowid, which
            // is also a possible hash.
            if (!a.contains(id) || !b.contains(id) || a.value(id) != b.value(id))
                changed << QStringLiteral("%1:%2").arg(table).arg(id);
        }
    }
    return changed;
}

QString stored(const RawFile& file, const QString& table, const QString& column, qint64 rowid)
{
    // The names are put in double quotes as identifiers. They come from this test's own lists and
    // never from a hostile text.
    const QList<QStringList> rows =
        file.rows(QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE rowid = %3;").arg(column, table).arg(rowid));
    return rows.size() == 1 ? rows.first().first() : QStringLiteral("<no row>");
}

QStringList columnsOf(const RawFile& file, const QString& table)
{
    QStringList names;
    // Each row of table_info describes one column of the table, with the column's name in its
    // second field.
    for (const QStringList& row : file.rows(QStringLiteral("PRAGMA table_info(\"%1\");").arg(table)))
        names << row.at(1);
    return names;
}

// The rowids whose column holds exactly text.
QList<int> rowsHolding(const RawFile& file, const QString& table, const QString& column, const QString& text)
{
    QList<int> ids;
    // The text is compared here in C++ and never becomes part of a statement. So no quoting or
    // collation rule of SQLite can bend the result, which serves as the reference for the filters.
    // The rowid order matches the sorted IDs it is compared with.
    for (const QStringList& row :
         file.rows(QStringLiteral("SELECT rowid, \"%1\" FROM \"%2\" ORDER BY rowid;").arg(column, table))) {
        if (row.at(1) == text)
            ids << row.at(0).toInt();
    }
    return ids;
}

// ---- the texts ----

QStringList hostileTexts(const QStringList& columns)
{
    // Column names are hostile because SQLite takes a double-quoted word for a column if the table
    // has one of that name, in any letter case, and for a string otherwise. A text put into SQL
    // that way would compare a column with itself and match every row that isn't NULL there.
    QStringList texts;
    for (const QString& column : columns) {
        texts << column;
        // "Name" gives "NAME". A name already in capitals, such as "ID", gives "id" instead.
        texts << (column.toUpper() != column ? column.toUpper() : column.toLower());
    }
    // The last text repeats a unit of 12 characters, which is 15 bytes in UTF-8 as "ü" takes two
    // and "€" three. 300 repeats make 3600 characters and 4500 bytes.
    texts << QStringLiteral("'") << QStringLiteral("\"") << QStringLiteral("''") << QStringLiteral("it's")
          << QStringLiteral("\"quoted\"") << QStringLiteral("'single'") << QStringLiteral("back\\slash")
          << QStringLiteral("semi;colon") << QStringLiteral("-- comment") << QStringLiteral("/* comment")
          << QStringLiteral("comment */") << QStringLiteral("'); DROP TABLE sportler; --")
          << QStringLiteral("\" OR 1=1 --") << QStringLiteral("ID\" OR \"1\"=\"1") << QStringLiteral("x' OR 'x'='x")
          << QStringLiteral("Müller & Söhne") << QStringLiteral("ab'\"\\;--/*ü€").repeated(300);
    texts.removeDuplicates();
    return texts;
}

// Gives what is left of a text in a field of limited size. The limit counts UTF-8 bytes, not
// characters, and leaves out the terminator, so callers pass the size of a char field minus one.
QString cutTo(const QString& text, int bytes)
{
    QByteArray utf8 = text.toUtf8();
    utf8.truncate(utf8CutLength(utf8, bytes));
    return QString::fromUtf8(utf8);
}

// ---- the files ----

enum Kind { EntriesFile, OfficeFile };

// Opens a database of the given kind under a temporary path and hands that path back, so that
// RawFile can open the same file. The caller owns the result, which is null if the opening fails.
std::unique_ptr<MeldeListeDB> openFile(Kind kind, QString& path)
{
    path = tempFilePath(kind == OfficeFile ? QStringLiteral("Velto.ldb") : QStringLiteral("KavoMelde.ldb"));
    std::unique_ptr<MeldeListeDB> db(kind == OfficeFile ? new RorezarivIvezeDB : new MeldeListeDB);
    if (!db->open(path, false))
        return nullptr;
    // Both tables have to exist before the first snapshot. If they were created by a later write,
    // the schema comparison would fail.
    Nations().ensureTable(db.get());
    Federations().ensureTable(db.get());
    // JorvProps keeps this pointer beyond the call without owning the database, so cleanup() has
    // to take it back.
    JorvProps::setDB(db.get());
    return db;
}

// What one write did: the row it wrote, the texts each column must hold, and
// the further rows it may change.
struct Written
{
    bool ok = false;
    QString table;
    // The rowid of the written row, or -1 if it has to be looked up by its key. A 0 left by a
    // failed insert doesn't pass the check in writes().
    qint64 row = 0;
    // Column name to the text the file must hold there, already in its stored form.
    QMap<QString, QString> expected;
    // Entries are "table:rowid" for a single row or "table:*" for any row of a table.
    QStringList alsoChanged;
    // Not empty: the write is refused with this reason and changes nothing.
    QString refused;
};

using Write = std::function<Written(MeldeListeDB& db, const QString& text, qint64 row)>;

// One kind of write. The table supplies the column names used as texts and is the one from which
// the test deletes its rows again.
struct WriteCase
{
    QString table;
    Write write; // row 0: insert, else update that row
};

// A judgement of entry 1 in competition 1 (row 0: a new one).
ACJudgementData judgementOfEntry(qint64 row, int jury, int state)
{
    ACJudgementData j;
    j.ID = int(row);
    j.WbID = 1;
    j.WettID = 1;
    j.Gericht = jury;
    j.State = state;
    j.times.total = 300;
    return j;
}

QMap<QString, QString> sameForAll(const QStringList& columns, const QString& text)
{
    QMap<QString, QString> m;
    for (const QString& c : columns)
        m.insert(c, text);
    return m;
}

} // namespace

// The _data slots feed the slot of the same name, one run per row. Each run opens its own
// database, so no run sees the rows of another.
class TestHostileTexts : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void writes_data();
    void writes();
    void filters_data();
    void filters();

private:
    QMap<QString, WriteCase> writeCases();
};

void TestHostileTexts::cleanup()
{
    // Qt Test calls this after every data row, passed or failed. The database is local to the test
    // function and already destroyed by then, so the pointer must not stay in JorvProps.
    JorvProps::setDB(nullptr);
}

// The keys are the operation names listed in writes_data(), and both have to agree. Each write
// puts its text into all the listed text fields at once, so one call covers many columns.
QMap<QString, WriteCase> TestHostileTexts::writeCases()
{
    QMap<QString, WriteCase> cases;
    cases.insert(QStringLiteral("names"), {QStringLiteral("namen"), [](MeldeListeDB& db, const QString& text, qint64 row) {
        Written w;
        JorvDBString item(text, int(row));
        w.ok = row == 0 ? db.insertName(item) > 0 : db.updateName(item);
        w.table = QStringLiteral("namen");
        // The insert is expected to put the new ID into the record it was given. The test finds
        // the written row through it, here and in the other cases that take the ID from their
        // record.
        w.row = item.id;
        w.expected.insert(QStringLiteral("NAME"), sqlSafe(text));
        return w;
    }});
    cases.insert(QStringLiteral("clubs"), {QStringLiteral("vereine"), [](MeldeListeDB& db, const QString& text, qint64 row) {
        Written w;
        Club c;
        c.ID = int(row);
        c.Name = c.Verband = c.Nummer = c.Nation = text;
        c.contact.Vorname = c.contact.Nachname = text;
        c.contact.PLZ = c.contact.Ort = c.contact.Str = c.contact.Tel = c.contact.Email = c.contact.Fax = text;
        w.ok = row == 0 ? db.insertVerein(c) > 0 : db.updateVerein(c);
        w.table = QStringLiteral("vereine");
        w.row = c.ID;
        w.expected = sameForAll({"Name", "Verband", "Nummer", "PLZ", "Ort", "Str", "Tel", "Email", "Fax", "Nation"},
                                sqlSafe(text));
        // This column holds a name composed of the contact's two name fields, so the expected
        // value is composed the same way first and made SQL-safe as a whole.
        w.expected.insert(QStringLiteral("Fachwart"), sqlSafe(c.contact.displayName(true)));
        return w;
    }});
    cases.insert(QStringLiteral("athletes"), {QStringLiteral("sportler"), [](MeldeListeDB& db, const QString& text, qint64 row) {
        Written w;
        Athlete a;
        a.ID = int(row);
        // The text of this field is expected in column Lizense; the other text fields here share
        // the names of their columns.
        a.uciId = text;
        a.Vorname = a.Nachname = a.PLZ = a.Ort = a.Str = a.Tel = a.Email = text;
        a.Nation = a.Language = a.POC = a.EmergencyPhone = text;
        a.gender = 1;
        w.ok = row == 0 ? db.insertSportler(a) > 0 : db.updateAthlete(a);
        w.table = QStringLiteral("sportler");
        w.row = a.ID;
        w.expected = sameForAll({"Lizense", "Vorname", "Nachname", "PLZ", "Ort", "Str", "Tel", "Email", "Nation",
                                 "Language", "POC", "EmergencyPhone"},
                                sqlSafe(text));
        return w;
    }});
    cases.insert(QStringLiteral("competitions"), {QStringLiteral("wettkampf"), [](MeldeListeDB& db, const QString& text, qint64 row) {
        Written w;
        Competition c;
        c.ID = int(row);
        c.date = QDate(2024, 5, 17);
        c.Ort = c.Veranstalter = c.Name = text;
        w.ok = row == 0 ? db.insertWettkampf(c) > 0 : db.updateCompetition(c);
        w.table = QStringLiteral("wettkampf");
        w.row = c.ID;
        w.expected = sameForAll({"Ort", "Veranstalter", "Name"}, sqlSafe(text));
        return w;
    }});
    for (const QString& table : {QStringLiteral("Nations"), QStringLiteral("Federations")}) {
        // The table name is captured by value, since the function is called long after this loop
        // has ended.
        cases.insert(table, {table, [table](MeldeListeDB& db, const QString& text, qint64 row) {
            Written w;
            NameIcon item;
            // The assignment keeps only the NameIcon part of the object, so that part has to carry
            // what tells the two tables apart.
            if (table == QLatin1String("Nations"))
                item = Nations();
            else
                item = Federations();
            item.ID = int(row);
            item.Name = item.LongName = text;
            w.ok = row == 0 ? db.insertNameIcon(item) > 0 : db.updateNameIcon(item);
            w.table = table;
            w.row = item.ID;
            w.expected = sameForAll({"Name", "LongName"}, sqlSafe(text));
            return w;
        }});
    }
    for (const bool withTeam : {false, true}) {
        const QString name = withTeam ? QStringLiteral("entries of a team") : QStringLiteral("entries");
        cases.insert(name, {QStringLiteral("starter"), [withTeam](MeldeListeDB& db, const QString& text, qint64 row) {
            Written w;
            ACCompetitorData c;
            c.ID = int(row);
            c.Verein = 1;
            c.setDisci(withTeam ? 4 : 1, true);
            c.setGender(1);
            c.setAgeClass(3);
            if (withTeam) {
                c.team.ID = 1; // the team every file of this test starts with
                // Saving an entry with a team may also write the team's own row, so a change of
                // that one row is no error.
                w.alsoChanged << QStringLiteral("Teams:1");
            }
            c.WbName = text;
            // The team's BestOrt is what column PbOrt of the entry must hold.
            c.team.BestOrt = text;
            w.ok = row == 0 ? db.insertStarter(c) > 0 : db.updateStarter(c);
            w.table = QStringLiteral("starter");
            w.row = c.ID;
            w.expected = sameForAll({"WbName", "PbOrt"}, sqlSafe(text));
            return w;
        }});
    }
    cases.insert(QStringLiteral("plain entries"), {QStringLiteral("starter"), [](MeldeListeDB& db, const QString& text, qint64 row) {
        Written w;
        Starter_t s = plainEntry(1, text, 1);
        s.ID = int(row);
        // The plain record has char fields of fixed size, so a long text is cut on its way in. The
        // expected value is therefore cut first, to the field's size less the terminator, and only
        // then made SQL-safe.
        toCharBuffer(s.PbOrt, text, int(sizeof(s.PbOrt)));
        w.ok = row == 0 ? db.insertStarter(s) > 0 : db.updateStarter(s);
        w.table = QStringLiteral("starter");
        w.row = s.ID;
        w.expected.insert(QStringLiteral("WbName"), sqlSafe(cutTo(text, int(sizeof(s.WbName)) - 1)));
        w.expected.insert(QStringLiteral("PbOrt"), sqlSafe(cutTo(text, int(sizeof(s.PbOrt)) - 1)));
        return w;
    }});
    cases.insert(QStringLiteral("renamed entries"), {QStringLiteral("starter"), [](MeldeListeDB& db, const QString& text, qint64 row) {
        Written w;
        w.table = QStringLiteral("starter");
        // renameStarter needs an existing entry, so the insert round first creates one under a
        // harmless name. Both steps lie between two snapshots and appear as one new row. If the
        // insert fails, ok stays false and the test reports it.
        if (row == 0) {
            Starter_t s = plainEntry(1, QStringLiteral("Alpha"), 1);
            if (db.insertStarter(s) < 1)
                return w;
            row = s.ID;
        }
        w.ok = db.renameStarter(int(row), text);
        w.row = row;
        w.expected.insert(QStringLiteral("WbName"), sqlSafe(text));
        return w;
    }});
    cases.insert(QStringLiteral("teams"), {QStringLiteral("Teams"), [](MeldeListeDB& db, const QString& text, qint64 row) {
        Written w;
        ACTeamData t;
        t.ID = int(row);
        t.discipline = 4;
        // The four athletes that writes() stores beforehand under the IDs 1 to 4.
        t.addRegulars({1, 2, 3, 4});
        t.Name = t.UCIName = t.BestOrt = t.Email = text;
        w.ok = row == 0 ? db.insertTeam(t) > 0 : db.updateTeam(t);
        w.table = QStringLiteral("Teams");
        w.row = t.ID;
        w.expected = sameForAll({"Name", "UCIName", "BestOrt", "Email"}, sqlSafe(text));
        return w;
    }});
    cases.insert(QStringLiteral("judgements"), {QStringLiteral("wertung"), [](MeldeListeDB& db, const QString& text, qint64 row) {
        Written w;
        // The cast is valid only for the office database, so writes_data() must not offer the
        // judgements with an entries file.
        auto& scores = static_cast<WertungListeDB&>(db);
        ACJudgementData j = judgementOfEntry(row, 1, JudgementFinal);
        j.Ansager = j.Schreiber = j.Obmann = text;
        w.ok = row == 0 ? scores.insertJudgement(j) > 0 : scores.updateJudgement(j);
        w.table = QStringLiteral("wertung");
        w.row = j.ID;
        w.expected = sameForAll({"Ansager", "Schreiber", "Obmann"}, sqlSafe(text));
        // A judgement's times go to rows of their own in zeiten, so any change in that table is
        // allowed.
        w.alsoChanged << QStringLiteral("zeiten:*");
        return w;
    }});
    cases.insert(QStringLiteral("plain judgements"), {QStringLiteral("wertung"), [](MeldeListeDB& db, const QString& text, qint64 row) {
        Written w;
        auto& scores = static_cast<WertungListeDB&>(db);
        Wertung_t plain = judgementOfEntry(row, 2, JudgementAbsent).toWertung();
        // The loop sees only pointers, so the size can't come from sizeof and is given as 32. That
        // leaves 31 bytes beside the terminator: of the long text two whole units of 15 bytes and
        // one "a".
        for (char* name : {plain.Ansager, plain.Schreiber, plain.Obmann})
            toCharBuffer(name, text, 32);
        if (row == 0) {
            // Here the new ID comes from the return value and not from the record.
            w.row = scores.insertWertung(plain);
            w.ok = w.row > 0;
        } else {
            w.ok = scores.updateWertung(plain);
            w.row = row;
        }
        w.table = QStringLiteral("wertung");
        w.expected = sameForAll({"Ansager", "Schreiber", "Obmann"}, sqlSafe(cutTo(text, 31)));
        w.alsoChanged << QStringLiteral("zeiten:*");
        return w;
    }});
    cases.insert(QStringLiteral("properties"), {QStringLiteral("JorvProps"), [](MeldeListeDB&, const QString& text, qint64) {
        // Stored as given: apostrophes are doubled inside the literal, the
        // other characters stay. A text too long for the store is refused.
        Written w;
        // The key is the same each time, so the row number passed in is not used and every write
        // after the first replaces the same value.
        w.ok = JorvProps::setString("HOSTILE", text);
        w.table = QStringLiteral("JorvProps");
        w.row = -1; // found by its key below
        // The limit is in UTF-8 bytes. For a text beyond it the write has to fail, with exactly
        // this reason as the database's last error.
        if (text.toUtf8().size() > JorvProps::maxValueBytes)
            w.refused = JorvProps::refusal(text);
        else
            w.expected.insert(QStringLiteral("value"), text);
        return w;
    }});
    cases.insert(QStringLiteral("version"), {QStringLiteral("Descriptor"), [](MeldeListeDB& db, const QString& text, qint64) {
        Written w;
        w.ok = db.setVersion(text.toUtf8());
        w.table = QStringLiteral("Descriptor");
        w.row = 1;
        // The version is expected without sqlSafe and cut to 128 bytes. Of the long text that is
        // eight units of 15 bytes and the first eight bytes of the next.
        w.expected.insert(QStringLiteral("version"), cutTo(text, 128));
        return w;
    }});
    return cases;
}

void TestHostileTexts::writes_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("operation");
    const QStringList both = {"names", "clubs", "athletes", "competitions", "Nations", "Federations", "entries",
                              "entries of a team", "plain entries", "renamed entries", "teams", "properties",
                              "version"};
    // Thirteen operations on two kinds of file and the two judgement writes below make 28 runs.
    for (const QString& op : both) {
        QTest::newRow(qPrintable(QStringLiteral("entries file: ") + op)) << int(EntriesFile) << op;
        QTest::newRow(qPrintable(QStringLiteral("office: ") + op)) << int(OfficeFile) << op;
    }
    for (const QString& op : {QStringLiteral("judgements"), QStringLiteral("plain judgements")})
        QTest::newRow(qPrintable(QStringLiteral("office: ") + op)) << int(OfficeFile) << op;
}

void TestHostileTexts::writes()
{
    QFETCH(int, kind);
    QFETCH(QString, operation);
    // An operation name without a case gives an empty function, which the next check reports
    // instead of calling it.
    const WriteCase wc = writeCases().value(operation);
    QVERIFY(wc.write);
    QString path;
    auto db = openFile(Kind(kind), path);
    QVERIFY(db);
    // A club, four athletes, a team of them and an entry: what the records
    // written below refer to.
    Club club = newClub(QStringLiteral("RV Halle"));
    // The checks on the returned IDs matter: the write cases refer to club 1, athletes 1 to 4,
    // team 1 and entry 1 by fixed numbers.
    QCOMPARE(db->insertVerein(club), 1);
    for (int i = 1; i <= 4; ++i) {
        Athlete a = newPerson(QStringLiteral("Vorname%1").arg(i), QStringLiteral("Nachname"), 1);
        QCOMPARE(db->insertSportler(a), i);
    }
    ACTeamData team;
    team.discipline = 4;
    team.addRegulars({1, 2, 3, 4});
    team.setName(QStringLiteral("Vierer"));
    QCOMPARE(db->insertTeam(team), 1);
    Starter_t entry = plainEntry(1, QStringLiteral("Anna"), 1, {1});
    QCOMPARE(db->insertStarter(entry), 1);

    // Declared after the database, so this connection is closed before the layer's own.
    const RawFile file(path);
    QStringList columns = columnsOf(file, wc.table);
    // Under the sanitizers, which look for memory faults in the same writes,
    // the names of every fourth column (the texts of each other kind all).
    if (sanitizedBuild) {
        QStringList some;
        for (int i = 0; i < columns.size(); i += 4)
            some << columns.at(i);
        columns = some;
    }
    const QStringList texts = hostileTexts(columns);
    // With n texts, round k inserts text k and then overwrites it with text k + 1, the last round
    // wrapping around to the first text. So each text goes once through the insert and once
    // through the update.
    for (int k = 0; k < texts.size(); ++k) {
        // Written new, then the same row rewritten with the next text.
        qint64 row = 0;
        // The file before each write: at first as read, then as the write
        // before left it (the checks in between only read).
        Snapshot before = snapshot(file);
        for (const QString& text : {texts.at(k), texts.at((k + 1) % texts.size())}) {
            const QString what = QStringLiteral("%1 of \"%2\"").arg(row == 0 ? "insert" : "update", text.left(60));
            const Written w = wc.write(*db, text, row);
            Snapshot after = snapshot(file);
            // A refused write must leave the file as it was, so row and the earlier snapshot stay
            // valid for the next text. If the first text was refused, the second one is still
            // written with row 0.
            if (!w.refused.isEmpty()) {
                QVERIFY2(!w.ok, qPrintable(what));
                QCOMPARE(db->lastError, w.refused);
                QVERIFY2(changedRows(before, after).isEmpty(), qPrintable(what));
                continue;
            }
            QVERIFY2(w.ok, qPrintable(what + QStringLiteral(": ") + db->lastError));
            QCOMPARE(after.schema, before.schema);
            qint64 written = w.row;
            // The key column is searched for the fixed key, and finding exactly one row also
            // proves that repeated writes didn't add a second.
            if (written == -1) {
                const QList<int> keyed = rowsHolding(file, w.table, QStringLiteral("key"), QStringLiteral("HOSTILE"));
                QCOMPARE(keyed.size(), 1);
                written = keyed.first();
            }
            QVERIFY2(written > 0, qPrintable(what));
            for (auto it = w.expected.cbegin(); it != w.expected.cend(); ++it)
                QVERIFY2(stored(file, w.table, it.key(), written) == it.value(),
                         qPrintable(what + QStringLiteral(": column ") + it.key() + QStringLiteral(" holds ")
                                    + stored(file, w.table, it.key(), written).left(60)));
            const QString own = QStringLiteral("%1:%2").arg(w.table).arg(written);
            for (const QString& changed : changedRows(before, after)) {
                // A changed row passes if it is the written one, is listed itself or belongs to a
                // table listed as a whole: "zeiten:7" is cut at the colon and matches "zeiten:*".
                const bool allowed = changed == own || w.alsoChanged.contains(changed)
                                     || w.alsoChanged.contains(changed.section(QLatin1Char(':'), 0, 0) + ":*");
                QVERIFY2(allowed, qPrintable(what + QStringLiteral(" changed ") + changed));
            }
            row = written;
            // The state after the insert is the state before the update, which saves a snapshot.
            before = std::move(after);
        }
        // The file stays small: the row goes again, behind the layer's back.
        if (wc.table != QLatin1String("JorvProps") && wc.table != QLatin1String("Descriptor"))
            QVERIFY(file.exec(QStringLiteral("DELETE FROM \"%1\" WHERE rowid = %2;").arg(wc.table).arg(row)));
        // The times are stored under the ID of their judgement and have to go along with it.
        if (wc.table == QLatin1String("wertung"))
            QVERIFY(file.exec(QStringLiteral("DELETE FROM zeiten WHERE ID = %1;").arg(row)));
    }
}

void TestHostileTexts::filters_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("filter");
    // filters() picks its branch by the beginning or end of these names, and the results list
    // takes whatever matches nothing else. A new name must therefore fit one of the earlier
    // branches or come with an office file.
    const QStringList both = {"club name", "club number", "athlete first name", "athlete last name",
                              "competition place", "competition name", "competition organiser", "nation code",
                              "federation code", "entry name (plain)", "entry name (object)"};
    for (const QString& f : both) {
        QTest::newRow(qPrintable(QStringLiteral("entries file: ") + f)) << int(EntriesFile) << f;
        QTest::newRow(qPrintable(QStringLiteral("office: ") + f)) << int(OfficeFile) << f;
    }
    QTest::newRow("office: results list federation") << int(OfficeFile) << "results list federation";
}

void TestHostileTexts::filters()
{
    QFETCH(int, kind);
    QFETCH(QString, filter);
    QString path;
    auto db = openFile(Kind(kind), path);
    QVERIFY(db);
    // Null for an entries file. Only the results list uses it, and that runs on the office
    // database alone.
    auto* office = kind == OfficeFile ? static_cast<RorezarivIvezeDB*>(db.get()) : nullptr;

    // Which table and column the filter reads, how a row holding a text is
    // stored, and how the filter is asked (the IDs it gives).
    QString table;
    QString column;
    // Adds one row with the text in the column under test and says whether the layer reported
    // success.
    std::function<bool(const QString&)> store;
    // Appends the IDs of the rows found. The result tells only whether the query ran, so finding
    // nothing still has to give true.
    std::function<bool(const QString&, QList<int>&)> ask;
    int fieldBytes = 0; // a filter of a plain record holds at most its field

    // Only the field under test receives the text. The other fields are the same for every club,
    // so they can't explain a match.
    const auto clubWith = [&db](const QString& field, const QString& text) {
        Club c = newClub(QStringLiteral("RV"));
        (field == QLatin1String("Name") ? c.Name : c.Nummer) = text;
        return db->insertVerein(c) > 0;
    };
    if (filter.startsWith(QLatin1String("club"))) {
        table = QStringLiteral("vereine");
        column = filter.endsWith(QLatin1String("name")) ? QStringLiteral("Name") : QStringLiteral("Nummer");
        store = [clubWith, column](const QString& text) { return clubWith(column, text); };
        ask = [&db, column](const QString& text, QList<int>& ids) {
            // Only one field of the filter is set, because the expected rows are worked out from
            // that one column.
            Club f;
            (column == QLatin1String("Name") ? f.Name : f.Nummer) = text;
            JorvDBList<Club> list;
            const bool ok = db->getVereine(list, &f, 0);
            for (const Club& c : list)
                ids << c.ID;
            return ok;
        };
    } else if (filter.startsWith(QLatin1String("athlete"))) {
        table = QStringLiteral("sportler");
        column = filter.endsWith(QLatin1String("first name")) ? QStringLiteral("Vorname") : QStringLiteral("Nachname");
        store = [&db, column](const QString& text) {
            Athlete a = newPerson(QStringLiteral("Eva"), QStringLiteral("Muster"), 0);
            (column == QLatin1String("Vorname") ? a.Vorname : a.Nachname) = text;
            return db->insertSportler(a) > 0;
        };
        ask = [&db, column](const QString& text, QList<int>& ids) {
            Athlete f;
            (column == QLatin1String("Vorname") ? f.Vorname : f.Nachname) = text;
            JorvDBList<Athlete> list;
            const bool ok = db->getPersons(list, &f, 0);
            for (const Athlete& a : list)
                ids << a.ID;
            return ok;
        };
    } else if (filter.startsWith(QLatin1String("competition"))) {
        table = QStringLiteral("wettkampf");
        column = filter.endsWith(QLatin1String("place")) ? QStringLiteral("Ort")
                 : filter.endsWith(QLatin1String("name")) ? QStringLiteral("Name")
                                                          : QStringLiteral("Veranstalter");
        // Returns a reference to the chosen member, so storing and asking are sure to use the same
        // field.
        const auto field = [column](Competition& c) -> QString& {
            return column == QLatin1String("Ort") ? c.Ort : column == QLatin1String("Name") ? c.Name : c.Veranstalter;
        };
        store = [&db, field](const QString& text) {
            Competition c;
            c.date = QDate(2024, 5, 17);
            c.Ort = c.Name = c.Veranstalter = QStringLiteral("x");
            field(c) = text;
            return db->insertWettkampf(c) > 0;
        };
        ask = [&db, field](const QString& text, QList<int>& ids) {
            Competition f;
            field(f) = text;
            JorvDBList<Competition> list;
            const bool ok = db->getWettkaempfe(list, &f);
            for (const Competition& c : list)
                ids << c.ID;
            return ok;
        };
    } else if (filter.endsWith(QLatin1String(" code"))) {
        const bool nations = filter.startsWith(QLatin1String("nation"));
        table = nations ? QStringLiteral("Nations") : QStringLiteral("Federations");
        column = QStringLiteral("Name");
        const auto item = [nations] {
            NameIcon i;
            if (nations)
                i = Nations();
            else
                i = Federations();
            return i;
        };
        store = [&db, item](const QString& text) {
            NameIcon i = item();
            i.Name = text;
            i.LongName = QStringLiteral("long");
            return db->insertNameIcon(i) > 0;
        };
        ask = [&db, item](const QString& text, QList<int>& ids) {
            NameIcon f = item();
            f.Name = text;
            JorvDBList<NameIcon> list;
            // The same object serves as the reader and, in the last argument, as the filter.
            const bool ok = f.readList(db.get(), list, &f);
            for (const NameIcon& i : list)
                ids << i.ID;
            return ok;
        };
    } else if (filter.startsWith(QLatin1String("entry name"))) {
        table = QStringLiteral("starter");
        column = QStringLiteral("WbName");
        const bool plain = filter.endsWith(QLatin1String("(plain)"));
        store = [&db](const QString& text) {
            ACCompetitorData c;
            c.Verein = 1;
            c.setDisci(1, true);
            c.WbName = text;
            return db->insertStarter(c) > 0;
        };
        if (plain) {
            // The entries are stored through the object and so in full length, while the plain
            // filter can carry only what fits its field. A longer text is thus looked up in its
            // cut form, and the full text in the file must not count as a match.
            fieldBytes = int(sizeof(Starter_t::WbName)) - 1;
            ask = [&db](const QString& text, QList<int>& ids) {
                Starter_t f;
                // Every other field has to be zero so that it asks for nothing. A local plain
                // record would otherwise start with arbitrary bytes.
                memset(&f, 0, sizeof(f));
                toCharBuffer(f.WbName, text, int(sizeof(f.WbName)));
                PointerList<Starter_t> list;
                const bool ok = db->getStarter(list, &f, 0);
                for (const Starter_t* s : list.items)
                    ids << s->ID;
                return ok;
            };
        } else {
            ask = [&db](const QString& text, QList<int>& ids) {
                ACCompetitorData f;
                f.WbName = text;
                JorvDBList<ACCompetitorData> list;
                const bool ok = db->getACCompetitors(list, &f, 0);
                for (const ACCompetitorData& c : list)
                    ids << c.ID;
                return ok;
            };
        }
    } else {
        // The results list of a federation: an entry per club, each club of
        // one federation.
        table = QStringLiteral("vereine");
        column = QStringLiteral("Verband");
        store = [&db, office](const QString& text) {
            Club c = newClub(QStringLiteral("RV"));
            c.Verband = text;
            const int clubId = db->insertVerein(c);
            Athlete a = newPerson(QStringLiteral("Eva"), QStringLiteral("Muster"), clubId);
            const int athleteId = db->insertSportler(a);
            Starter_t s = plainEntry(clubId, QStringLiteral("Eva Muster"), 1, {athleteId});
            const int entryId = db->insertStarter(s);
            // the entry's ID is its club's ID: every club has one entry
            return clubId > 0 && athleteId > 0 && entryId == clubId
                   && office->setStartNr(StarterIdPair{entryId, 100 + entryId});
        };
        ask = [office](const QString& text, QList<int>& ids) {
            StartErgebnisList list;
            const bool ok = office->getErgebnisListe(list, 1, 0, text);
            for (const StartErgebnisList_t* e : list.items) {
                // The entries stored above have start numbers from 101 on, so an item with number
                // 0 is none of them.
                if (e->StartNr != 0)
                    ids << e->WbID;
            }
            return ok;
        };
    }

    // Every text stored once, some twice, beside ordinary rows.
    const RawFile file(path);
    const QStringList texts = hostileTexts(columnsOf(file, table));
    // The ordinary rows at both ends would turn up in the result of a filter that matches too
    // much.
    QVERIFY(store(QStringLiteral("Alpha")));
    for (int k = 0; k < texts.size(); ++k) {
        QVERIFY2(store(texts.at(k)), qPrintable(texts.at(k).left(60) + QStringLiteral(": ") + db->lastError));
        // The texts 0, 5, 10 and so on are stored twice, so the filter has to return every
        // matching row and not just the first.
        if (k % 5 == 0)
            QVERIFY(store(texts.at(k)));
    }
    QVERIFY(store(QStringLiteral("Omega")));

    const Snapshot before = snapshot(file);
    // "Alpha" checks that an ordinary text is still found. "not stored" has to give an empty list,
    // which a filter that ignores its text would not do.
    for (const QString& text : texts + QStringList{QStringLiteral("Alpha"), QStringLiteral("not stored")}) {
        const QString asked = fieldBytes > 0 ? cutTo(text, fieldBytes) : text;
        QList<int> ids;
        QVERIFY2(ask(text, ids), qPrintable(text.left(60) + QStringLiteral(": ") + db->lastError));
        std::sort(ids.begin(), ids.end());
        // The reference comes from the raw file and uses the SQL-safe form, because that is what
        // the column holds. Should two texts share one safe form, each is expected to find the
        // rows of both.
        const QList<int> expected = rowsHolding(file, table, column, sqlSafe(asked));
        QVERIFY2(ids == expected, qPrintable(QStringLiteral("\"%1\": %2 rows instead of %3")
                                                 .arg(text.left(60))
                                                 .arg(ids.size())
                                                 .arg(expected.size())));
    }
    // The filters only read, so neither the schema nor any row may differ after all of them have
    // run.
    const Snapshot after = snapshot(file);
    QCOMPARE(after.schema, before.schema);
    QCOMPARE(changedRows(before, after), QStringList());
}

JORV_TEST_MAIN(TestHostileTexts)

} // namespace tst_hostiletexts
#include "tst_hostiletexts.moc"
