/*
 * Carries out the reads, stores and deletes of persons, clubs, competitions, names and nation or
 * federation icons on the open address database. The record classes do most of the SQL; this layer
 * adds the guards before a delete, the error text and the change signals. A write runs its
 * statement first and announces the change only once that has succeeded, so listeners that read
 * again find the new state. Persons and clubs share one number space in places: a positive ID
 * names a person, a negative one the club of that number.
 */
#include "model/addressdb.h"

#include "core/recordtable.h"

#include <QCoreApplication>
#include <QDebug>

#include <limits>

namespace {

const char* const namesTable = "namen";

QString clubHasPersonsText()
{
    return QCoreApplication::translate("AddressDB", "Dem Verein sind noch Sportler zugeordnet!");
}

} // namespace

AddressDB::AddressDB()
{
    expectedMagic = ADDRESS_DB_MAGIC;
    // Qt needs the type registered before a signal carrying a NameIcon can be delivered through a
    // queued connection.
    qRegisterMetaType<NameIcon>("NameIcon");
}

AddressDB::~AddressDB() = default;

bool AddressDB::init()
{
    // Only a file that could be read and holds nothing is new: one that
    // holds any table, or could not be read, is never set up.
    if (isNewFile()) {
        qDebug("this is a new Database, setting up for usage ...");
        // The mark is set before the tables are made and replaced by -1 when either fails, so a
        // half-made file does not pass the check below.
        setMagic(ADDRESS_DB_MAGIC);
        // Both always run, clubs first.
        const bool clubs = Club::createTable(this);
        const bool persons = Athlete::createTable(this);
        if (!clubs || !persons)
            setMagic(-1);
    }
    if (magic() == ADDRESS_DB_MAGIC)
        return AddressDB::createTables();

    unlockRead(nullptr);
    unlockWrite(nullptr);
    // Set after the unlocks, so this text is the one the caller finds.
    lastError = errorText(8);
    qDebug("%s", qPrintable(lastError));
    return false;
}

// Adds what an existing file lacks and stops at the first failure; a later run passes over the
// tables already there. True means that nothing failed, not that the tables exist: a closed or
// locked database also gives true, untouched.
bool AddressDB::createTables()
{
    if (!isOpen() || readLocked || writeLocked)
        return true;
    if (!tableExists(QLatin1String(namesTable))) {
        qDebug("ADD TABLE namen");
        if (!exec(QString::asprintf("CREATE TABLE %s ( ID INTEGER PRIMARY KEY,NAME VARCHAR );", namesTable)))
            return false;
    }
    if (!tableExists(QStringLiteral("wettkampf"))) {
        qDebug("ADD TABLE wettkampf");
        if (!Competition::createTable(this) || !Competition::upgradeTable(this))
            return false;
    }
    if (!Club::upgradeTable(this))
        return false;
    return Athlete::upgradeTable(this);
}

void AddressDB::setRecordError(const char* operation, int code)
{
    // Another program holding the file is told in the program's words
    // alone: no operation's name before them.
    if (code == 0 && lastError == heldText())
        return;
    // Code 0 means the record has no reason of its own, so the text already in lastError is kept
    // behind the operation's name. It is copied first because the next line overwrites lastError.
    const QString reason = code != 0 ? errorText(code) : lastError;
    lastError = QString::fromLatin1(operation) + QStringLiteral("(): ") + reason;
}

// True only when the read succeeded and found nobody. A null filter asks about the persons of the
// whole file. When the read fails, this function sets no text of its own.
bool AddressDB::noPersonsLeft(const Athlete* filter)
{
    JorvDBList<Athlete> persons;
    // A guard that cannot look must not let the delete through.
    if (!Athlete::getAthletes(this, persons, filter, 0, 0))
        return false;
    if (!persons.isEmpty()) {
        lastError = clubHasPersonsText();
        return false;
    }
    return true;
}

// ---- names ----

QString AddressDB::nameStatement(const JorvDBString& item)
{
    QString s = QStringLiteral("INSERT OR REPLACE INTO %1 VALUES ( ").arg(QLatin1String(namesTable));
    // NULL lets SQLite assign a new key: ID 0 gives "VALUES ( NULL, ...", ID 7 gives "VALUES ( 7,
    // ..." and replaces row 7, or creates it when there is none.
    s += item.id < 1 ? QStringLiteral("NULL") : QString::number(item.id);
    s += QStringLiteral(", ") + sqlSafeLiteral(item.text) + QStringLiteral(" );");
    return s;
}

int AddressDB::insertName(JorvDBString& item)
{
    // Dropping the ID the item came with makes the statement insert a new row; otherwise it could
    // replace an existing one.
    item.id = 0;
    const int id = RecordTable::insertedId(item.id, execInsert(nameStatement(item)));
    // The ID is captured by value, so the announcement does not depend on the item still being
    // alive when it is run.
    if (id > 0)
        announce([this, announced = id] { emit signalNameChanged(announced); });
    return id;
}

bool AddressDB::updateName(const JorvDBString& item)
{
    // Without this check nameStatement() would write NULL for the ID, and the update would add a
    // second row.
    if (item.id < 1) {
        lastError = QStringLiteral("updateName(): ") + errorText(9);
        return false;
    }
    if (!exec(nameStatement(item)))
        return false;
    announce([this, announced = item.id] { emit signalNameChanged(announced); });
    return true;
}

bool AddressDB::deleteName(int ID)
{
    // Deleting a row that is not there is no SQL error, so an unknown ID is announced as removed
    // too.
    if (!exec(QStringLiteral("DELETE FROM %1 WHERE ID = %2;").arg(QLatin1String(namesTable)).arg(ID)))
        return false;
    announce([this, announced = ID] { emit signalNameRemoved(announced); });
    return true;
}

bool AddressDB::getNamen(QList<JorvDBString>& list)
{
    // Cleared before the query, so a failed read leaves an empty list and not the former one.
    list.clear();
    QueryResult result;
    const bool ok = query(QStringLiteral("SELECT ID, NAME FROM %1  ORDER BY NAME;").arg(QLatin1String(namesTable)),
                          result);
    if (!ok) {
        qDebug("%s", qPrintable(QStringLiteral("getNamen failed: ") + lastError));
        return false;
    }
    for (const QStringList& row : qAsConst(result.rows)) {
        JorvDBString item;
        item.id = intFromText(row.value(0));
        item.setText(row.value(1));
        list.append(item);
    }
    return true;
}

// ---- clubs ----

int AddressDB::insertVerein(Club& club)
{
    const int id = club.insertIntoDB(this);
    if (id > 0)
        announce([this, announced = id] { emit signalVereinChanged(announced); });
    return id;
}

bool AddressDB::updateVerein(Club& club)
{
    if (!club.updateInDB(this)) {
        setRecordError("updateVerein", club.lastError);
        return false;
    }
    announce([this, announced = club.ID] { emit signalVereinChanged(announced); });
    return true;
}

bool AddressDB::getVereine(JorvDBList<Club>& list, const Club* filter, int order)
{
    return Club::readFromDB(this, list, filter, order, true);
}

bool AddressDB::getVereineWithoutLogo(JorvDBList<Club>& list, const Club* filter, int order)
{
    return Club::readFromDB(this, list, filter, order, false);
}

bool AddressDB::getVerein(Club& club, int ID, bool withLogo)
{
    return Club::getById(this, club, ID, withLogo);
}

bool AddressDB::deleteVerein(int ID)
{
    if (ID == 0) {
        lastError = errorText(9);
        return false;
    }
    Athlete filter;
    filter.Verein = ID;
    // The guard has to come before the delete, since persons refer to their club by its number in
    // Verein.
    if (!noPersonsLeft(&filter))
        return false;
    if (!Club::deleteFromDB(this, ID))
        return false;
    announce([this, announced = ID] { emit signalVereinRemoved(announced); });
    return true;
}

bool AddressDB::deleteAllVereine()
{
    if (!noPersonsLeft(nullptr))
        return false;
    if (!Club::deleteAll(this))
        return false;
    // 0 stands for all clubs here. It cannot be mistaken for a single delete, because
    // deleteVerein() refuses ID 0.
    announce([this, announced = 0] { emit signalVereinRemoved(announced); });
    return true;
}

// ---- persons ----

int AddressDB::insertSportler(Athlete& athlete)
{
    const int id = athlete.insertIntoDB(this);
    if (id > 0)
        announce([this, announced = id] { emit signalSportlerChanged(announced); });
    return id;
}

bool AddressDB::updateAthlete(Athlete& athlete)
{
    if (!athlete.updateInDB(this)) {
        setRecordError("updateAthlete", athlete.lastError);
        return false;
    }
    announce([this, announced = athlete.ID] { emit signalSportlerChanged(announced); });
    return true;
}

bool AddressDB::getAthletes(JorvDBList<Athlete>& list, const Athlete* filter, int order)
{
    return Athlete::getAthletes(this, list, filter, Athlete::AthleteRole, order);
}

bool AddressDB::getCommissaires(JorvDBList<Athlete>& list, const Athlete* filter, int order)
{
    return Athlete::getAthletes(this, list, filter, Athlete::CommissaireRole, order);
}

bool AddressDB::getResponsibles(JorvDBList<Athlete>& list, const Athlete* filter, int order)
{
    return Athlete::getAthletes(this, list, filter, Athlete::ResponsibleRole, order);
}

bool AddressDB::getPersons(JorvDBList<Athlete>& list, const Athlete* filter, int order)
{
    // Role 0 asks for no particular role; the guard for club deletes and the portable look-up read
    // persons the same way.
    return Athlete::getAthletes(this, list, filter, 0, order);
}

bool AddressDB::getPersonsOfClub(JorvDBList<Athlete>& list, int club)
{
    return Athlete::getOfClub(this, list, club);
}

bool AddressDB::getAthlete(Athlete& athlete, int ID)
{
    return Athlete::getById(this, athlete, ID);
}

// False also when the person was found but the club was not: item then holds the person with both
// club texts emptied, so a reused item keeps none from before.
bool AddressDB::getExpandedAthlete(ExpandedAthlete& item, int ID)
{
    if (!Athlete::getById(this, item, ID))
        return false;
    Club club;
    const bool found = Club::getById(this, club, item.Verein, false);
    item.clubName = found ? club.Name : QString();
    item.clubVerband = found ? club.Verband : QString();
    return found;
}

// Reads many persons with two batch reads, one for the persons and one for their clubs, instead of
// two per person. IDs without a person, and persons without a stored club, are absent from the
// result; a failed read leaves it empty.
bool AddressDB::getExpandedAthletes(QHash<int, ExpandedAthlete>& found, const QList<int>& ids)
{
    found.clear();
    QHash<int, Athlete> persons;
    if (!Athlete::getByIds(this, ids, persons))
        return false;
    QList<int> clubIds;
    for (const Athlete& person : qAsConst(persons))
        clubIds.append(person.Verein);
    QHash<int, Club> clubs;
    if (!Club::getByIds(this, clubIds, clubs, false))
        return false;
    for (const Athlete& person : qAsConst(persons)) {
        const auto club = clubs.constFind(person.Verein);
        if (club == clubs.constEnd())
            continue;
        // The entry is created only after the club was found, because operator[] would otherwise
        // leave an empty one behind.
        ExpandedAthlete& item = found[person.ID];
        // Assigns the Athlete part alone; the club texts are not part of it and follow separately.
        static_cast<Athlete&>(item) = person;
        item.clubName = club->Name;
        item.clubVerband = club->Verband;
    }
    return true;
}

// ID 5 reads person 5, ID -12 the contact of club 12. When no club is found, item stays as it was.
bool AddressDB::getPerson(Athlete& item, int ID)
{
    if (ID > 0)
        return Athlete::getById(this, item, ID);
    // A club is named by -ID; the smallest int has no negative.
    if (ID == 0 || ID == std::numeric_limits<int>::min())
        return false;
    Club club;
    if (!Club::getById(this, club, -ID, true))
        return false;
    // The whole contact is copied first, since the copy would overwrite the club number, role and
    // nation set after it. The role is added to those the contact already has.
    item = club.contact;
    item.Verein = club.ID;
    item.attributes |= Athlete::FachwartRole;
    item.Nation = club.Nation;
    return true;
}

bool AddressDB::deleteSportler(int ID)
{
    if (!Athlete::deleteFromDB(this, ID)) {
        lastError = errorText(9);
        return false;
    }
    announce([this, announced = ID] { emit signalSportlerRemoved(announced); });
    return true;
}

// Keeps the smaller of two different IDs and deletes the other: 7 and 3 remove 7 and give 3. An ID
// of 0 counts as no person, so 0 and 3 give 3 with nothing deleted, and two zeros give -1.
// lastJoinMerged is true only for two different IDs, neither of them 0.
int AddressDB::joinSportler(int ID1, int ID2)
{
    lastJoinMerged = false;
    int result;
    if (ID1 == 0)
        result = ID2 == 0 ? -1 : ID2;
    else if (ID2 == 0 || ID1 == ID2)
        result = ID1;
    else {
        lastJoinMerged = true;
        // Compared as unsigned numbers: a negative ID counts as the larger.
        const bool firstSmaller = quint32(ID1) < quint32(ID2);
        const int removed = firstSmaller ? ID2 : ID1;
        result = firstSmaller ? ID1 : ID2;
        qDebug("doing joinSportler removing ID=%d", removed);
        deleteSportler(removed);
    }
    qDebug("Sportler %d + %d joined to ID=%d", ID1, ID2, result);
    return result;
}

// ---- competitions ----

int AddressDB::insertWettkampf(Competition& competition)
{
    const int id = competition.insertIntoDB(this);
    if (id > 0)
        announce([this, announced = id] { emit signalWettkampfChanged(announced); });
    return id;
}

bool AddressDB::updateCompetition(Competition& competition)
{
    if (!competition.updateInDB(this)) {
        setRecordError("updateCompetition", competition.lastError);
        return false;
    }
    announce([this, announced = competition.ID] { emit signalWettkampfChanged(announced); });
    return true;
}

bool AddressDB::getWettkaempfe(JorvDBList<Competition>& list, const Competition* filter)
{
    return Competition::readFromDB(this, list, filter);
}

bool AddressDB::getWettkampf(Competition& competition, int ID)
{
    return Competition::getById(this, competition, ID);
}

bool AddressDB::deleteWettkampf(int ID)
{
    if (!Competition::deleteFromDB(this, ID)) {
        lastError = errorText(9);
        return false;
    }
    announce([this, announced = ID] { emit signalWettkampfRemoved(announced); });
    return true;
}

// ---- nations and federations ----

int AddressDB::insertNameIcon(NameIcon& item)
{
    const int id = item.insert(this);
    // The signal carries the whole item, copied after the insert and so with whatever the insert
    // changed in it.
    if (id > 0)
        announce([this, announced = item] { emit signalNameIconChanged(announced); });
    return id;
}

bool AddressDB::updateNameIcon(NameIcon& item)
{
    if (!item.update(this)) {
        lastError = QStringLiteral("updateNameIcon(): failed");
        return false;
    }
    announce([this, announced = item] { emit signalNameIconChanged(announced); });
    return true;
}

bool AddressDB::deleteNameIcon(NameIcon& item)
{
    // Copied before the delete, which gets the item itself and may change it; the signal tells
    // what was removed.
    const NameIcon removed = item;
    if (!item.deleteFromDB(this)) {
        lastError = errorText(9);
        return false;
    }
    announce([this, announced = removed] { emit signalNameIconRemoved(announced); });
    return true;
}

// ---- portable person ----

QString AddressDB::portablePerson(int ID)
{
    QString text;
    int clubId;
    if (ID > 0) {
        Athlete person;
        Athlete::getById(this, person, ID);
        text = person.displayName(true) + QLatin1Char('|');
        clubId = person.Verein;
    } else {
        // The smallest int cannot be negated without overflow, so it becomes 0.
        clubId = ID == std::numeric_limits<int>::min() ? 0 : -ID;
    }
    Club club;
    if (Club::getById(this, club, clubId, true))
        text += club.Name;
    // Resolving the text for the log reads the database again, so this line costs more than its
    // output suggests.
    qDebug() << "portablePerson:" << ID << "-->" << text << "-->" << resolvePortablePerson(text);
    return text;
}

// Gives the person's ID, the negative ID for a club alone, or 0 when the text does not lead to
// exactly one record. A second separator, as in a name that contains one, makes three parts and
// gives 0.
int AddressDB::resolvePortablePerson(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    if (parts.size() != 1 && parts.size() != 2)
        return 0;
    Club clubFilter;
    Athlete personFilter;
    clubFilter.Name = parts.last();
    if (parts.size() == 2)
        personFilter.setName(parts.first());

    JorvDBList<Club> clubs;
    Club::readFromDB(this, clubs, &clubFilter, 0, true);
    // Several clubs matching the name are as useless as none, since picking one could name the
    // wrong club.
    if (clubs.size() != 1)
        return 0;
    if (parts.size() == 1)
        return -clubs.first().ID;

    // The club's number narrows the search, so persons of the same name in other clubs do not make
    // the result ambiguous.
    personFilter.Verein = clubs.first().ID;
    JorvDBList<Athlete> persons;
    Athlete::getAthletes(this, persons, &personFilter, 0, 0);
    return persons.size() == 1 ? persons.first().ID : 0;
}
