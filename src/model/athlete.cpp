#include "athlete.h"

#include "core/helpers.h"
#include "core/jorvdb.h"
#include "core/jorvprops.h"
#include "core/recordtable.h"
#include "core/usermessages.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>

namespace {
const char* const table = "sportler";
const char roleLetters[] = {'A', 'C', 'R', 'F'};

void tellAboutRoles()
{
    UserPrompt prompt;
    prompt.title = QStringLiteral("Sportler Daten");
    prompt.text = QCoreApplication::translate(
        "Athlete",
        "Das Datenfeld <b>Sportler</b> wurde verallgemeinert und wird als <b>Personen</b> auch für Kommissäre und "
        "Verantwortliche genutzt.<p>Alle bisher gespeicherten Personen werden jetzt als <b>Sportler</b> "
        "gekennzeichnet.<p>Bitte ergänzen Sie selbständig die Kennzeichnung als Kommissär und/oder "
        "Verantworlicher.<br>Weitere Hinweise finden Sie in der Hilfe.");
    prompt.icon = QMessageBox::Information;
    prompt.buttons = QMessageBox::Ok;
    prompt.defaultButton = QMessageBox::Ok;
    askUser(prompt);
}

// The person of a row of "SELECT *" of the table.
Athlete athleteOfRow(const JorvDBRow& row)
{
    Athlete a;
    a.Verein = intFromText(row.value(0));
    a.ID = intFromText(row.value(1));
    // Jahrgang holds seconds at noon; older rows hold a bare year, which
    // gives the year alone.
    a.birthDate = storedDate(row.value(2), true);
    const qint64 stored = int64FromText(row.value(2));
    if (stored != 0 && stored >= -2999 && stored <= 2999)
        a.birthDateParts = DateParts::Year;
    a.uciId = row.value(3);
    a.setVorname(row.value(4));
    a.setNachname(row.value(5));
    a.gender = sexFromText(row.value(6));
    a.setPLZ(row.value(7));
    a.setOrt(row.value(8));
    a.setStr(row.value(9));
    a.setTel(row.value(10));
    a.setEmail(row.value(11));
    a.setNation(row.value(12));
    a.setLanguage(row.value(13));
    a.setPOC(row.value(14));
    a.setEmergencyPhone(row.value(15));
    a.setAttributes(row.value(16));
    return a;
}

// Appends the persons of a "SELECT *" statement of the table; nothing when
// the statement failed.
bool readAthletes(JorvDB* db, const QString& statement, JorvDBList<Athlete>& list)
{
    JorvDBList<Athlete> read;
    const QByteArray sql = statement.toUtf8();
    const bool ok = db->queryRows(sql.constData(), [&read](const JorvDBRow& row) { read.append(athleteOfRow(row)); });
    if (ok)
        list.append(read);
    return ok;
}
} // namespace

Athlete::Athlete()
{
    Athlete::clear();
}

Athlete::~Athlete() = default;

ExpandedAthlete::~ExpandedAthlete() = default;

bool Athlete::check()
{
    Person::check();
    if (Verein == 0)
        checkFlags |= NoClub;
    if (attributes & (AthleteRole | CommissaireRole)) {
        if (!uciId.isValid())
            checkFlags |= UciIdWrong;
    } else {
        checkFlags &= quint16(~(BirthDateWrong | GenderMissing));
    }
    if ((attributes & (ResponsibleRole | FachwartRole)) && Email.isEmpty())
        checkFlags |= EmailMissing;
    return checkFlags == 0;
}

void Athlete::clear()
{
    Person::clear();
    Verein = 0;
    ID = 0;
    attributes = 0;
    uciId = UciId();
}

bool Athlete::isSame(const Athlete& other) const
{
    return compareSame(other) == 0;
}

int Athlete::compareSame(const Athlete& other) const
{
    if (Verein != other.Verein)
        return Verein < other.Verein ? -1 : 1;
    return Person::compareSame(other);
}

bool Athlete::isSimilar(const Athlete& other) const
{
    return Verein == other.Verein && Person::isSimilar(other);
}

bool Athlete::isEqual(const Athlete& other) const
{
    return ID == other.ID && Verein == other.Verein && uciId.text == other.uciId.text
           && attributes == other.attributes && Person::isEqual(other);
}

bool Athlete::isDifferent(const Athlete& other) const
{
    return !isEqual(other);
}

bool Athlete::merge(const Athlete& other, bool takeAll, QString* report)
{
    if (!isSimilar(other))
        return false;
    bool taken = Person::merge(other, takeAll, report);
    // An empty UCI-ID and roles the other lacks are no difference: an empty
    // text never replaces the own, and roles are combined, never removed.
    if (!other.uciId.text.isEmpty() && uciId.text != other.uciId.text) {
        if (uciId.text.isEmpty() || takeAll) {
            uciId = other.uciId;
            taken = true;
        } else if (report) {
            *report += QStringLiteral("<b>UCI-ID:</b>  %1 --> %2<br>\n")
                           .arg(isolatedNameHtml(uciId.text), isolatedNameHtml(other.uciId.text));
        }
    }
    if ((other.attributes & ~attributes) != 0) {
        if (attributes == 0 || takeAll) {
            attributes |= other.attributes;
            taken = true;
        } else if (report) {
            *report += QStringLiteral("<b>Eigenschaften:</b>  %1 --> %2<br>\n").arg(attributes).arg(other.attributes);
        }
    }
    return taken;
}

QString Athlete::attributesToText(int bits)
{
    QString text;
    for (int i = 0; i < 4; ++i) {
        if (bits & (1 << i))
            text += QLatin1Char(roleLetters[i]);
    }
    return text;
}

void Athlete::setAttributes(const QString& text)
{
    attributes = 0;
    for (int i = 0; i < 4; ++i) {
        if (text.contains(QLatin1Char(roleLetters[i])))
            attributes |= 1 << i;
    }
}

void Athlete::toStoredForm()
{
    Person::toStoredForm();
    uciId = storedText(uciId.text);
}

QString Athlete::refusedText() const
{
    const QString own = RecordTable::refusedText({{QT_TRANSLATE_NOOP("RecordTable", "UCI-ID"), &uciId.text}});
    return own.isEmpty() ? Person::refusedText() : own;
}

SqlStatement Athlete::storeStatement() const
{
    SqlStatement s = SqlStatement::insertOrReplace(table, 17);
    s.number(Verein);
    s.sql(", ");
    s.rowId(ID);
    s.nextNumber(dateToSeconds(birthDate));
    s.nextText(sqlSafe(uciId.text));
    s.nextText(sqlSafe(Vorname));
    s.nextText(sqlSafe(Nachname));
    s.nextLetter(sexToChar(gender));
    for (const QString* value : {&PLZ, &Ort, &Str, &Tel, &Email, &Nation, &Language, &POC, &EmergencyPhone})
        s.nextText(sqlSafe(*value));
    s.nextText(attributesText());
    s.sql(" );");
    return s;
}

const QString& Athlete::sqlInsertUpdate()
{
    sql = storeStatement().toText();
    return sql;
}

int Athlete::insertIntoDB(JorvDB* db)
{
    return RecordTable::insertRecord(db, *this);
}

bool Athlete::updateInDB(JorvDB* db)
{
    return RecordTable::updateRecord(db, *this);
}

namespace {

// The persons of a club are found through an index of the clubs. A file
// that cannot take it now is read without: nothing fails for it.
void ensureClubIndex(JorvDB* db)
{
    if (db && !db->indexes().contains(QLatin1String("sportler_Verein")))
        db->exec(QString::asprintf("CREATE INDEX IF NOT EXISTS sportler_Verein ON %s (Verein);", table));
}

} // namespace

bool Athlete::createTable(JorvDB* db)
{
    const bool made = RecordTable::createOrUpgrade(
        db, QLatin1String(table),
        QStringLiteral("CREATE TABLE %1 ( Verein INTEGER,ID INTEGER PRIMARY KEY,Jahrgang INTEGER,Lizense VARCHAR(12),"
                       "Vorname VARCHAR(32),Nachname  VARCHAR(32),m_w CHAR,PLZ VARCHAR(10),Ort VARCHAR(32),Str VARCHAR(32),"
                       "Tel VARCHAR(32),Email VARCHAR(64),Nation VARCHAR(4),Language VARCHAR(32),POC VARCHAR(32),"
                       "EmergencyPhone VARCHAR(32),Attributes VARCHAR (32) ) ;")
            .arg(QLatin1String(table)),
        upgradeTable);
    if (made)
        ensureClubIndex(db);
    return made;
}

bool Athlete::upgradeTable(JorvDB* db)
{
    const QStringList columns = RecordTable::columnNames(db, table);
    bool ok = true;
    // Columns of later versions, in table order; each one is looked for on
    // its own, so a table that has some of them is completed cleanly.
    static const char* const later[][2] = {
        {"Nation", "VARCHAR (4)"},
        {"Language", "VARCHAR (32)"},
        {"POC", "VARCHAR (32)"},
        {"EmergencyPhone", "VARCHAR (32)"},
    };
    for (const auto& column : later) {
        if (columns.contains(QLatin1String(column[0])))
            continue;
        ok &= RecordTable::addColumn(
            db, "ALTER AdressDB",
            QString::asprintf("ALTER TABLE %s ADD COLUMN %s %s;", table, column[0], column[1]));
    }
    if (!columns.contains(QLatin1String("Attributes"))) {
        ok &= RecordTable::addColumn(db, "ALTER AdressDB",
                                     QString::asprintf("ALTER TABLE %s ADD COLUMN Attributes VARCHAR (32);", table));
        tellAboutRoles();
        ok &= db && db->exec(QString::asprintf("UPDATE %s SET Attributes = '%s';", table, "A"));
    }
    ensureClubIndex(db);
    return ok;
}

bool Athlete::deleteFromDB(JorvDB* db, int id)
{
    return RecordTable::deleteRow(db, table, id, "");
}

bool Athlete::deleteAll(JorvDB* db)
{
    return RecordTable::deleteAllRows(db, table, "delete_sportler");
}

bool Athlete::getAthletes(JorvDB* db, JorvDBList<Athlete>& list, const Athlete* filter, int mask, int order)
{
    list.clear();
    if (!db)
        return false;
    RecordTable::Conditions where;
    if (mask != 0)
        where.add(QStringLiteral("Attributes LIKE ")
                  + sqlLiteral(QLatin1Char('%') + attributesToText(mask) + QLatin1Char('%')));
    if (filter) {
        if (filter->ID > 0)
            where.add(QStringLiteral("ID = %1").arg(filter->ID));
        if (filter->Verein > 0)
            where.add(QStringLiteral("Verein = %1").arg(filter->Verein));
        if (!filter->Vorname.isEmpty())
            where.add(QStringLiteral("Vorname = ") + sqlSafeLiteral(filter->Vorname));
        if (!filter->Nachname.isEmpty())
            where.add(QStringLiteral("Nachname = ") + sqlSafeLiteral(filter->Nachname));
        if (filter->gender != 0)
            where.add(QStringLiteral("m_w = '%1'").arg(QLatin1Char(sexToChar(filter->gender))));
    }
    QString statement = QString::asprintf("SELECT * FROM %s", table) + where.text();
    switch (order) {
    case 1: statement += QStringLiteral(" ORDER BY Nachname"); break;
    case 2: statement += QStringLiteral(" ORDER BY Verein"); break;
    case 3: statement += QStringLiteral(" ORDER BY Jahrgang"); break;
    default: break;
    }
    statement += QLatin1Char(';');
    qDebug("getAthletes %s", qPrintable(statement));

    return readAthletes(db, statement, list);
}

namespace {

// The club values that are no number within an int: NULL, texts and blobs
// (which order after every number), and numbers beyond an int (whose low
// bits a read takes). Each is a range of the index of clubs.
const char* const oddClubValues[] = {"Verein IS NULL", "Verein >= ''", "Verein < -2147483648",
                                     "Verein > 2147483647"};

} // namespace

bool OddClubRows::read(JorvDB* db)
{
    rows.clear();
    if (!db)
        return false;
    QStringList parts;
    for (const char* values : oddClubValues)
        parts << QString::asprintf("SELECT Verein, ID FROM %s WHERE %s", table, values);
    const QByteArray sql = (parts.join(QStringLiteral(" UNION ALL ")) + QLatin1Char(';')).toUtf8();
    std::vector<std::pair<int, int>> read;
    // The club as a read of the whole row takes it (readAthletes()).
    if (!db->queryRows(sql.constData(), [&read](const JorvDBRow& row) {
            read.emplace_back(intFromText(row.value(0)), intFromText(row.value(1)));
        }))
        return false;
    std::sort(read.begin(), read.end());
    read.erase(std::unique(read.begin(), read.end()), read.end());
    rows.swap(read);
    return true;
}

QList<int> OddClubRows::idsOf(int club) const
{
    QList<int> ids;
    const auto first = std::lower_bound(rows.begin(), rows.end(), std::make_pair(club, std::numeric_limits<int>::min()));
    for (auto row = first; row != rows.end() && row->first == club; ++row)
        ids << row->second;
    return ids;
}

bool Athlete::getOfClub(JorvDB* db, JorvDBList<Athlete>& list, int club)
{
    OddClubRows odd;
    if (!odd.read(db)) {
        list.clear();
        return false;
    }
    return getOfClub(db, list, club, odd);
}

bool Athlete::getOfClub(JorvDB* db, JorvDBList<Athlete>& list, int club, const OddClubRows& odd)
{
    list.clear();
    if (!db)
        return false;
    // The club's number and every number less than one from it (a read
    // takes its whole part): a range of the index.
    const qint64 own = club;
    JorvDBList<Athlete> read;
    if (!readAthletes(db, QString::asprintf("SELECT * FROM %s WHERE Verein > %lld AND Verein < %lld;", table, own - 1,
                                            own + 1),
                      read))
        return false;
    // The odd rows of the club, read by their IDs as they are stored now
    // (of any ID: rows other programs wrote may hold 0 or less).
    const QList<int> ids = odd.idsOf(club);
    const int idsPerStatement = 500;
    for (int first = 0; first < ids.size(); first += idsPerStatement) {
        QStringList some;
        for (int i = first; i < qMin(first + idsPerStatement, int(ids.size())); ++i)
            some << QString::number(ids.at(i));
        if (!readAthletes(db,
                          QString::asprintf("SELECT * FROM %s WHERE ID IN (", table) + some.join(QStringLiteral(", "))
                              + QStringLiteral(");"),
                          read))
            return false;
    }
    // Mostly the rows of the club alone, in the order of their IDs (that of
    // the index within one club value): taken as they are.
    bool asRead = true;
    for (int i = 0; asRead && i < read.size(); ++i)
        asRead = read.at(i).Verein == club && (i == 0 || read.at(i - 1).ID < read.at(i).ID);
    if (asRead) {
        list.swap(read);
        return true;
    }
    std::vector<const Athlete*> ofClub;
    for (const Athlete& person : qAsConst(read)) {
        if (person.Verein == club)
            ofClub.push_back(&person);
    }
    // A row found by both reads is taken once.
    std::stable_sort(ofClub.begin(), ofClub.end(), [](const Athlete* a, const Athlete* b) { return a->ID < b->ID; });
    for (size_t i = 0; i < ofClub.size(); ++i) {
        if (i == 0 || ofClub[i]->ID != ofClub[i - 1]->ID)
            list.append(*ofClub[i]);
    }
    return true;
}

bool Athlete::getByIds(JorvDB* db, const QList<int>& ids, QHash<int, Athlete>& out)
{
    return RecordTable::readByIds(ids, out, [db](const QString& condition, JorvDBList<Athlete>& list) {
        list.clear();
        return db && readAthletes(db, QString::asprintf("SELECT * FROM %s WHERE ", table) + condition + QLatin1Char(';'),
                                  list);
    });
}

bool Athlete::getEachById(JorvDB* db, const QList<int>& ids, QHash<int, Athlete>& out)
{
    out.clear();
    if (!db)
        return false;
    const QByteArray sql = QByteArray("SELECT * FROM ") + table + " WHERE ID = ?1;";
    JorvDB::QueryBatch batch(db);
    for (int id : RecordTable::distinctIds(ids)) {
        int rows = 0;
        Athlete read;
        const bool ok = batch.queryKept(sql.constData(), {id}, [&rows, &read](const JorvDBRow& row) {
            if (++rows == 1)
                read = athleteOfRow(row);
        });
        if (!ok) {
            out.clear();
            return false;
        }
        if (rows == 1)
            out.insert(read.ID, read);
    }
    return true;
}

bool Athlete::getById(JorvDB* db, Athlete& out, int id)
{
    Athlete filter;
    filter.ID = id;
    return RecordTable::readById(id, out, filter, [db](JorvDBList<Athlete>& list, const Athlete* f) {
        return getAthletes(db, list, f, 0, 0);
    });
}

// ---------------------------------------------------------- SimilarPersons

namespace {

// The trigram similarity of the names of similar persons, in percent
// (Person::isSimilar()).
const double similarNames = 75;

// A count of keys that names no key similar by its trigrams: only
// containment is asked of keys.
const double noTrigramSimilarity = std::numeric_limits<double>::infinity();

int keyText(int person, PersonName name)
{
    return 2 * person + (name == PersonName::Last ? 1 : 0);
}

} // namespace

// The persons of one club, in list order, with their name keys (first and
// last of each, in turn) and their names (in the program's name order)
// taken apart. The names of persons whose names hold nothing are left out:
// they are similar to none but the same.
struct SimilarPersons::ClubPersons
{
    ClubPersons(const std::vector<int>& positions, const QStringList& keys, const QStringList& names)
        : positions(positions), keys(keys), names(names)
    {
    }
    const std::vector<int> positions;
    const TextIndex keys;
    const TextIndex names;
};

SimilarPersons::SimilarPersons(const JorvDBList<Athlete>& list)
    : list(list), prepared(list.size()), samePersons(list)
{
    for (int i = 0; i < prepared; ++i)
        positions[list.at(i).Verein].push_back(i);
}

SimilarPersons::~SimilarPersons() = default;

const SimilarPersons::ClubPersons& SimilarPersons::personsOf(int club)
{
    std::unique_ptr<ClubPersons>& persons = indexed[club];
    if (!persons) {
        const std::vector<int>& of = positions[club];
        QStringList keys;
        QStringList names;
        keys.reserve(2 * int(of.size()));
        names.reserve(int(of.size()));
        for (const int i : of) {
            const Athlete& person = list.at(i);
            const bool nothing = person.nameHoldsNothing();
            keys << (nothing ? QString() : person.firstKey()) << (nothing ? QString() : person.lastKey());
            QString name = nothing ? QString() : person.displayName().simplified();
            // Kept for the walks of the index, in no more room than it takes.
            name.squeeze();
            names << name;
        }
        persons = std::make_unique<ClubPersons>(of, keys, names);
    }
    return *persons;
}

// A listed person is similar only when it is the same as the person, or is
// of the same club and its name keys share trigrams or pieces with the
// person's (the names as they are or swapped), or its name shares trigrams
// with the person's: the persons of the same name and those that the
// counts of the club's indexes name, in list order, are each decided by
// the rule of the walk, from what the indexes counted, and asked as the
// walk asks. Only a key that a count names as possibly held or holding is
// searched.
const Athlete* SimilarPersons::findSimilar(const Athlete& person, bool ask, RecordAnswers* answers)
{
    if (list.size() != prepared)
        return list.findSimilar(person, ask, answers);
    for (const int i : similarPositions(person)) {
        if (!ask || JorvDBList<Athlete>::askIfSame(person, list.at(i), answers))
            return &list.at(i);
    }
    return nullptr;
}

bool SimilarPersons::answeredAlike(const Athlete& a, const Athlete& b)
{
    return a.ID == b.ID && a.Verein == b.Verein && a.birthDate == b.birthDate
           && a.Vorname == b.Vorname && a.Nachname == b.Nachname;
}

const std::vector<int>& SimilarPersons::similarPositions(const Athlete& person)
{
    if (asked && askedLastNameFirst == lastNameFirst && answeredAlike(*asked, person) && list.size() == prepared)
        return similar;
    asked = std::make_unique<Athlete>(person);
    askedLastNameFirst = lastNameFirst;
    similar.clear();
    const int ownId = person.ID;
    if (list.size() != prepared) {
        // Walked, and not kept: the list may grow again.
        asked.reset();
        similar = walkedSimilar(list, person);
        return similar;
    }
    const auto club = positions.find(person.Verein);
    if (club == positions.end())
        return similar;
    const bool holdsNothing = person.nameHoldsNothing();
    const ClubPersons* persons = holdsNothing ? nullptr : &personsOf(person.Verein);
    const std::vector<int> same = samePersons.positionsOfSame(person);
    std::vector<int> candidates = same;
    std::unique_ptr<TextIndex::Count> counts[3];
    if (persons) {
        counts[0] = std::make_unique<TextIndex::Count>(persons->keys, person.firstKey(), noTrigramSimilarity);
        counts[1] = std::make_unique<TextIndex::Count>(persons->keys, person.lastKey(), noTrigramSimilarity);
        counts[2] = std::make_unique<TextIndex::Count>(persons->names, person.displayName().simplified(), similarNames);
        std::vector<int> named;
        for (int c = 0; c < 3; ++c) {
            for (const int text : counts[c]->candidates())
                named.push_back(persons->positions[size_t(c < 2 ? text / 2 : text)]);
        }
        std::sort(named.begin(), named.end());
        std::vector<int> merged;
        std::set_union(candidates.begin(), candidates.end(), named.begin(), named.end(), std::back_inserter(merged));
        candidates.swap(merged);
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    }
    // What the counts tell of a listed person of the club.
    struct Counted
    {
        const Athlete& own;
        const Athlete& other;
        bool isSame;
        bool holdsNothingOther;
        int at;  // among the club's persons
        const std::unique_ptr<TextIndex::Count>* counts;
        bool same() const { return isSame; }
        bool holdsNothing() const { return holdsNothingOther || own.nameHoldsNothing(); }
        bool contains(bool ownHolds, PersonName ownName, PersonName otherName) const
        {
            const TextIndex::Count& count = *counts[otherName == PersonName::First ? 0 : 1];
            const int text = keyText(at, ownName);
            const QString& ownKey = own.key(ownName);
            const QString& otherKey = other.key(otherName);
            return ownHolds ? count.mayHold(text) && keyContains(ownKey, otherKey)
                            : count.mayBeHeld(text) && keyContains(otherKey, ownKey);
        }
        bool namesSimilar() const { return counts[2]->similar(at); }
    };
    for (const int i : candidates) {
        if (list.at(i).ID == ownId)
            continue;
        const bool isSame = std::binary_search(same.begin(), same.end(), i);
        // A person of the same name needs no count (and one whose name
        // holds nothing has none).
        const int at = persons && !isSame ? int(std::lower_bound(persons->positions.begin(),
                                                                 persons->positions.end(), i)
                                                - persons->positions.begin())
                                          : -1;
        if (similarPersons(list.at(i), person, Counted{list.at(i), person, isSame, holdsNothing, at, counts}))
            similar.push_back(i);
    }
    return similar;
}
