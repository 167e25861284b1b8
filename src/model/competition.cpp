/*
 * Stores competitions as rows of one table, reads them back through a filter and compares two of
 * them for duplicate checks. Columns are matched by position, so the table's creation, the store
 * statement and the read must keep the same order: ID, day, place, organiser, name. Insert, update
 * and delete go through RecordTable, while a read by ID runs the general read with a filter that
 * holds nothing else.
 */
#include "competition.h"

#include "core/helpers.h"
#include "core/jorvdb.h"
#include "core/recordtable.h"

#include <QtGlobal>

namespace {
const char* const table = "wettkampf";

// All three texts must pass, so one differing organiser is enough to keep two competitions apart.
bool textsAlike(const Competition& a, const Competition& b, double threshold)
{
    return isSimilar(a.Name, b.Name, threshold, 3, Qt::CaseInsensitive)
           && isSimilar(a.Ort, b.Ort, threshold, 3, Qt::CaseInsensitive)
           && isSimilar(a.Veranstalter, b.Veranstalter, threshold, 3, Qt::CaseInsensitive);
}
} // namespace

// lastError and sql keep their values.
void Competition::clear()
{
    date = QDate();
    Ort.clear();
    Veranstalter.clear();
    Name.clear();
    ID = 0;
}

bool Competition::isValid() const
{
    return date.isValid() && !Ort.isEmpty() && !Name.isEmpty();
}

bool Competition::isSame(const Competition& other) const
{
    return date == other.date && textsAlike(*this, other, 95);
}

// The distance counts both ways: the 3rd and the 5th of a month pass, the 3rd and the 6th do not.
// Qt gives 0 days when either date is invalid, so then the texts alone decide.
bool Competition::isSimilar(const Competition& other) const
{
    return qAbs(date.daysTo(other.date)) <= 2 && textsAlike(*this, other, 80);
}

SqlStatement Competition::storeStatement() const
{
    SqlStatement s = SqlStatement::insertOrReplace(table, 5);
    s.rowId(ID);
    s.sql(", ");
    // A missing date is stored as NULL, which the read turns back into no date.
    if (date.isValid())
        s.number(dateToSeconds(date));
    else
        s.null();
    for (const QString* text : {&Ort, &Veranstalter, &Name})
        s.nextText(sqlSafe(*text));
    s.sql(" );");
    return s;
}

// The reference points at the member, so the next call overwrites the text it shows.
const QString& Competition::sqlInsertUpdate()
{
    sql = storeStatement().toText();
    return sql;
}

QString Competition::refusedText() const
{
    return RecordTable::refusedText({{QT_TRANSLATE_NOOP("RecordTable", "Ort"), &Ort},
                                     {QT_TRANSLATE_NOOP("RecordTable", "Veranstalter"), &Veranstalter},
                                     {QT_TRANSLATE_NOOP("RecordTable", "Name"), &Name}});
}

int Competition::insertIntoDB(JorvDB* db)
{
    return RecordTable::insertRecord(db, *this);
}

bool Competition::updateInDB(JorvDB* db)
{
    return RecordTable::updateRecord(db, *this);
}

bool Competition::createTable(JorvDB* db)
{
    return db && db->exec(QString::asprintf(
               "CREATE TABLE %s ( ID INTEGER PRIMARY KEY,Datum INTEGER,Ort VARCHAR(32),Veranstalter VARCHAR(32),Name VARCHAR(32) ) ;",
               table));
}

bool Competition::upgradeTable(JorvDB*)
{
    return true;
}

bool Competition::deleteFromDB(JorvDB* db, int ID)
{
    return RecordTable::deleteRow(db, table, ID, ";");
}

bool Competition::deleteAll(JorvDB* db)
{
    return RecordTable::deleteAllRows(db, table, "delete_competitions");
}

// The list is emptied before anything can fail, so after false it never holds rows of an earlier
// read. The filter's date is not looked at.
bool Competition::readFromDB(JorvDB* db, JorvDBList<Competition>& out, const Competition* filter)
{
    out.clear();
    if (!db)
        return false;
    RecordTable::Conditions where;
    if (filter) {
        // An ID of 0 sets no condition; a filter with nothing else set therefore reads the whole
        // table.
        if (filter->ID != 0)
            where.add(QStringLiteral(" ID = %1").arg(filter->ID));
        if (!filter->Ort.isEmpty())
            where.add(QStringLiteral(" Ort = ") + sqlSafeLiteral(filter->Ort));
        if (!filter->Name.isEmpty())
            where.add(QStringLiteral(" Name = ") + sqlSafeLiteral(filter->Name));
        if (!filter->Veranstalter.isEmpty())
            where.add(QStringLiteral(" Veranstalter = ") + sqlSafeLiteral(filter->Veranstalter));
    }
    const QString statement = QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)) + where.text()
                              + QLatin1Char(';');
    QueryResult result;
    if (!db->query(statement, result))
        return false;
    for (const QStringList& row : qAsConst(result.rows)) {
        Competition c;
        c.clear();
        c.ID = intFromText(row.value(0));
        // Seconds at noon; NULL, 0 or a bare year is no date.
        c.date = storedDate(row.value(1));
        c.Ort = row.value(2);
        c.Veranstalter = row.value(3);
        c.Name = row.value(4);
        out.append(c);
    }
    return true;
}

bool Competition::getById(JorvDB* db, Competition& out, int ID)
{
    Competition filter;
    filter.ID = ID;
    return RecordTable::readById(ID, out, filter, [db](JorvDBList<Competition>& list, const Competition* f) {
        return readFromDB(db, list, f);
    });
}
