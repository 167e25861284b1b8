/*
 * Stores codes, long names and pictures as rows of the table named in tableName. NameIcon builds
 * the SQL for whichever table that is, while Nations and Federations supply the name, the built-in
 * rows and the picture folder. Reading runs through readList(), which turns rows into objects;
 * readById() and lookUp() narrow it with a filter. Writing runs through insertStatement(), which
 * leaves its text in the statement member. As the table name is part of the SQL, it must be set
 * before any database call; the subclass constructors do that first.
 */
#include "nameicon.h"

#include "helpers.h"
#include "jorvdb.h"
#include "recordtable.h"

#include <QDebug>
#include <QFile>

namespace {

// A new table is filled in this order with automatic IDs, so with every insert accepted ARM gets
// ID 1 and AUS ID 2. getCodes() also falls back to these codes.
const char* const builtInNations[][2] = {
    {"ARM", "Armenia"},
    {"AUS", "Australia"},
    {"AUT", "Austria"},
    {"BEL", "Belgium"},
    {"BRA", "Brazil"},
    {"CAN", "Canada"},
    {"CRO", "Croatia"},
    {"CZE", "Czech Republic"},
    {"DEN", "Denmark"},
    {"ESP", "Spain"},
    {"FRA", "France"},
    {"GBR", "Great Britain"},
    {"GER", "Germany"},
    {"GRE", "Greece"},
    {"HKG", "Hong Kong, China"},
    {"HUN", "Hungary"},
    {"IRL", "Ireland"},
    {"ITA", "Italy"},
    {"JPN", "Japan"},
    {"LIE", "Lichtenstein"},
    {"LUX", "Luxembourg"},
    {"MAC", "Macao, China"},
    {"MAS", "Malaysia"},
    {"NED", "Netherlands"},
    {"NOR", "Norway"},
    {"PER", "Peru"},
    {"POL", "Poland"},
    {"POR", "Portugal"},
    {"ROU", "Romania"},
    {"SIN", "Singapore"},
    {"SUI", "Switzerland"},
    {"SVK", "Slovakia"},
    {"TUR", "Turkey"},
    {"UNK", "UNKNOWN"},
    {"UKR", "Ukraine"},
    {"USA", "United States of Amerika"},
};
// Taken from the array, so a row added above is stored and listed without a second edit.
const int nationCount = int(sizeof(builtInNations) / sizeof(builtInNations[0]));

// The position in this array is what builtInFederations() reports through index, so reordering the
// rows changes the meaning of an index kept elsewhere. The texts are decoded with fromUtf8(), so
// this source has to stay UTF-8 for "THÜ" and "Württemberg".
const char* const builtInFederationRows[][2] = {
    {"BAD", "Baden"},
    {"BAY", "Bayern"},
    {"BER", "Berlin"},
    {"BRA", "Brandenburg"},
    {"BRE", "Bremen"},
    {"HAM", "Hamburg"},
    {"HES", "Hessen"},
    {"MEV", "Mecklenburg-Vorpommern"},
    {"NDS", "Niedersachsen"},
    {"NRW", "Nordrhein-Westfalen"},
    {"RLP", "Rheinland-Pfalz"},
    {"SAR", "Saarland"},
    {"SAC", "Sachsen"},
    {"SAH", "Sachsen-Anhalt"},
    {"SLH", "Schleswig-Holstein"},
    {"THÜ", "Thüringen"},
    {"WTB", "Württemberg"},
};
const int federationCount = int(sizeof(builtInFederationRows) / sizeof(builtInFederationRows[0]));

const char* const nationsTable = "Nations";
const char* const federationsTable = "Federations";

} // namespace

// ---------------------------------------------------------------- NameIcon

NameIcon::NameIcon()
{
    NameIcon::clear();
}

NameIcon::~NameIcon() = default;

void NameIcon::clear()
{
    icon.clear();
    Name.clear();
    LongName.clear();
    ID = 0;
}

bool NameIcon::isValid() const
{
    // One of the two texts is enough; neither the ID nor the picture counts.
    return !Name.isEmpty() || !LongName.isEmpty();
}

bool NameIcon::createTable(JorvDB* db)
{
    if (tableName.isEmpty() || !db)
        return false;
    // The column order is fixed by two other places: insertStatement() lists its values without
    // column names, and readList() reads ID, Name, LongName and Icon as columns 0 to 3.
    return db->exec(QStringLiteral("CREATE TABLE %1 ( ID INTEGER PRIMARY KEY,Name     VARCHAR(32),LongName VARCHAR(32),Icon     BLOB ) ;")
                        .arg(tableName));
}

void NameIcon::setName(const QString& text)
{
    // Trims the ends and folds inner white space into single blanks, so " GER " is stored and
    // looked up as "GER".
    Name = text.simplified();
}

void NameIcon::setLongName(const QString& text)
{
    LongName = text.simplified();
}

bool NameIcon::operator==(const NameIcon& other) const
{
    return ID == other.ID && Name == other.Name && LongName == other.LongName && icon == other.icon;
}

QString& NameIcon::insertStatement()
{
    // OR REPLACE lets one statement serve both uses: an ID below 1 is written as NULL and SQLite
    // assigns a new one, while a given ID overwrites the whole row that has it, or creates that
    // row if it is missing.
    statement = QStringLiteral("INSERT OR REPLACE INTO ") + tableName + QStringLiteral(" VALUES ( ");
    statement += ID < 1 ? QStringLiteral("NULL") : QString::number(ID);
    statement += QStringLiteral(", ") + sqlSafeLiteral(Name);
    statement += QStringLiteral(", ") + sqlSafeLiteral(LongName);
    // The picture travels inside the SQL text, so it is compressed and written as Base64;
    // readList() reverses both steps.
    statement += QStringLiteral(", ") + sqlLiteral(compressToBase64(icon));
    statement += QStringLiteral(" );");
    qDebug("%s", qPrintable(statement));
    return statement;
}

int NameIcon::insert(JorvDB* db)
{
    // Reset before the statement is built, so that it carries NULL. An object read from the table
    // is therefore stored as a further row instead of replacing its own.
    ID = 0;
    insertStatement();
    return RecordTable::insertedId(ID, db ? db->execInsert(statement) : -1);
}

bool NameIcon::update(JorvDB* db)
{
    // With no ID the same statement would add a row instead of changing one.
    if (ID < 1 || !db)
        return false;
    return db->exec(insertStatement());
}

bool NameIcon::deleteFromDB(JorvDB* db)
{
    if (ID < 1)
        return false;
    // The object is cleared only after the row is gone, so a refused deletion leaves the ID in
    // place for another try.
    if (!RecordTable::deleteRow(db, qPrintable(tableName), ID, ";"))
        return false;
    clear();
    return true;
}

bool NameIcon::ensureTable(JorvDB* db)
{
    if (tableName.isEmpty() || !db)
        return false;
    if (db->tableExists(tableName))
        return true;
    // A virtual call: for Nations and Federations it reaches the override, which also inserts the
    // built-in rows.
    return createTable(db);
}

bool NameIcon::readList(JorvDB* db, JorvDBList<NameIcon>& out, const NameIcon* filter) const
{
    out.clear();
    if (!db)
        return false;
    RecordTable::Conditions where;
    // A filter with neither an ID nor a Name adds no condition and selects the whole table, so a
    // caller that wants one row must check its filter first, as lookUp() does.
    if (filter) {
        if (filter->ID > 0)
            where.add(QStringLiteral(" ID = %1").arg(filter->ID));
        else if (!filter->Name.isEmpty())
            where.add(QStringLiteral(" Name = ") + sqlSafeLiteral(filter->Name));
    }
    const QString sql = QStringLiteral("SELECT * FROM %1").arg(tableName) + where.text() + QLatin1Char(';');
    QueryResult result;
    if (!db->query(sql, result))
        return false;
    for (const QStringList& row : qAsConst(result.rows)) {
        NameIcon item;
        // Each item gets the table name, so that update() or deleteFromDB() on it address the
        // table it came from.
        item.tableName = tableName;
        item.ID = intFromText(row.value(0));
        item.Name = row.value(1);
        item.LongName = row.value(2);
        item.icon = uncompressFromBase64(row.value(3));
        out.append(item);
    }
    return true;
}

bool NameIcon::readById(JorvDB* db, NameIcon& out, int ID) const
{
    // The filter needs no table name, because readList() takes it from this object.
    NameIcon filter;
    filter.ID = ID;
    return RecordTable::readById(ID, out, filter, [this, db](JorvDBList<NameIcon>& list, const NameIcon* f) {
        return readList(db, list, f);
    });
}

void NameIcon::assignRow(const NameIcon& row)
{
    ID = row.ID;
    setName(row.Name);
    setLongName(row.LongName);
    icon = row.icon;
}

void NameIcon::lookUp(JorvDB* db)
{
    // Without this test an empty object would select every row and take the first. A negative ID
    // counts as no match even when a Name is set.
    if (ID > 0 || (ID == 0 && !Name.isEmpty())) {
        JorvDBList<NameIcon> rows;
        if (readList(db, rows, this) && !rows.isEmpty()) {
            assignRow(rows.first());
            return;
        }
    }
    clear();
}

bool NameIcon::createFilled(JorvDB* db, const char* const (*rows)[2], int count, const QString& folder)
{
    // Named explicitly to pass by the virtual call: the overrides call createFilled(), so a
    // virtual call here would recurse without end.
    if (!NameIcon::createTable(db))
        return false;
    for (int i = 0; i < count; ++i) {
        setName(QString::fromUtf8(rows[i][0]));
        setLongName(QString::fromUtf8(rows[i][1]));
        // One object serves for all rows, so the picture of the row before must go; a code without
        // a file is then stored with an empty picture.
        icon.clear();
        // For "GER" and the nations' folder this is "LOGOS/Nationen/GER.png", relative to the
        // working folder.
        QFile file(folder + Name + QStringLiteral(".png"));
        if (file.exists() && file.open(QIODevice::ReadOnly))
            icon = file.readAll();
        insert(db);
    }
    return true;
}

// ----------------------------------------------------------------- Nations

Nations::Nations()
{
    tableName = QLatin1String(nationsTable);
}

// The delegated constructor sets the table name that lookUp() needs. A code that is not found ends
// in clear(), so isValid() is then false and the code itself is gone.
Nations::Nations(JorvDB* db, const QString& code) : Nations()
{
    setName(code);
    lookUp(db);
}

Nations::Nations(JorvDB* db, int ID) : Nations()
{
    this->ID = ID;
    lookUp(db);
}

Nations::~Nations() = default;

Nations& Nations::operator=(const NameIcon& other)
{
    assignRow(other);
    return *this;
}

bool Nations::createTable(JorvDB* db)
{
    // Filling overwrites name, picture and ID row by row; a scratch object keeps this one's
    // contents untouched.
    Nations scratch;
    return scratch.createFilled(db, builtInNations, nationCount, QStringLiteral("LOGOS/Nationen/"));
}

void Nations::defaultCodes(QStringList& codes)
{
    codes.clear();
    for (int i = 0; i < nationCount; ++i)
        codes.append(QString::fromUtf8(builtInNations[i][0]));
}

bool Nations::getCodes(JorvDB* db, QStringList& codes)
{
    codes.clear();
    JorvDBList<NameIcon> rows;
    if (Nations().readList(db, rows, nullptr) && !rows.isEmpty()) {
        for (const NameIcon& row : qAsConst(rows))
            codes.append(row.Name);
        return false;
    }
    defaultCodes(codes);
    return true;
}

// ------------------------------------------------------------- Federations

Federations::Federations()
{
    tableName = QLatin1String(federationsTable);
}

Federations::Federations(JorvDB* db, const QString& code) : Federations()
{
    setName(code);
    lookUp(db);
}

Federations::Federations(JorvDB* db, int ID) : Federations()
{
    this->ID = ID;
    lookUp(db);
}

Federations::~Federations() = default;

Federations& Federations::operator=(const NameIcon& other)
{
    assignRow(other);
    return *this;
}

bool Federations::createTable(JorvDB* db)
{
    Federations scratch;
    return scratch.createFilled(db, builtInFederationRows, federationCount, QStringLiteral("LOGOS/Verband/"));
}

void Federations::getNames(JorvDB* db, QStringList& names)
{
    names.clear();
    JorvDBList<NameIcon> rows;
    // A failed read leaves rows empty and so gives no names; unlike Nations::getCodes() there is
    // no fallback to the built-in rows.
    Federations().readList(db, rows, nullptr);
    for (const NameIcon& row : qAsConst(rows))
        names.append(row.Name);
}

JorvDBList<NameIcon> Federations::builtInFederations(const QString& text, int* index)
{
    // Built once, on the first call. The three lists are filled in step, so a position found in
    // codes or longNames is also the position in rows.
    struct BuiltIn
    {
        JorvDBList<NameIcon> rows;
        QStringList codes;
        QStringList longNames;
        BuiltIn()
        {
            for (int i = 0; i < federationCount; ++i) {
                Federations row;
                row.setName(QString::fromUtf8(builtInFederationRows[i][0]));
                row.setLongName(QString::fromUtf8(builtInFederationRows[i][1]));
                rows.append(row);
                codes.append(row.Name);
                longNames.append(row.LongName);
            }
        }
    };
    static const BuiltIn builtIn;

    if (index) {
        // The length counts UTF-16 units, not bytes, so "THÜ" is three long and is compared with
        // the codes, while "Bade" is compared with the long names.
        if (text.isEmpty()) {
            *index = -1;
        } else if (text.length() <= 3) {
            double percent = 99;
            *index = findMostSimilar(builtIn.codes, text, &percent);
        } else {
            double percent = 95;
            *index = findMostSimilar(builtIn.longNames, text, &percent);
        }
    }
    return builtIn.rows;
}
