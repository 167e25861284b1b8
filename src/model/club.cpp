/*
 * Keeps clubs as rows of table "vereine" and decides whether two clubs are the same, similar or
 * can be merged. The SELECT lists, readClubs(), storeStatement() and createTable() go by column
 * position, so they must keep one common order. Names are compared through a key derived from the
 * name and cached until the name changes. SimilarClubs answers the question of Club::isSimilar()
 * for many clubs against one unchanging list, using an index of the keys built on first need.
 * Logos pass through setPixmap(), which turns them into PNG bytes within a size limit.
 */
#include "club.h"

#include "core/helpers.h"
#include "core/jorvdb.h"
#include "core/recordtable.h"
#include "core/similartexts.h"

#include <QBuffer>
#include <QDebug>
#include <QPixmap>

#include <algorithm>
#include <iterator>

namespace {
const char* const table = "vereine";

// What a name key leaves out: blank up to the digit 1 (a range:
// punctuation, parentheses, ampersand, slash, 0 and 1 included), the other
// digits, dot and both quotes; together the characters from blank to 9.
bool removedFromKey(QChar c)
{
    // Letters lie above the digit 9 and stay, umlauts included; so do the colon and the semicolon,
    // which follow it directly.
    return c.unicode() >= u' ' && c.unicode() <= u'9';
}

// The trigram similarity of the name keys of similar clubs, in percent.
const double similarTrigrams = 75;

// Names of similar clubs: the same name, or, when neither key holds
// nothing, one key holding the other or (trigramsSimilar()) more than
// similarTrigrams of their trigrams in common. The parts are told by the
// caller: of the pair itself, or of what an index of many keys counted.
template <typename Holds, typename Held, typename TrigramsSimilar>
bool similarNames(bool same, bool holdsNothing, Holds ownHolds, Held ownHeld, TrigramsSimilar trigramsSimilar)
{
    // The order matters: the three callables run only when both keys hold something. An empty key
    // would be contained in every other key, and similarPositions() has no count to ask when the
    // key looked up holds nothing.
    return same || (!holdsNothing && (ownHolds() || ownHeld() || trigramsSimilar()));
}

// The columns of a read, with or without the logo.
QString selectFrom(bool withLogo)
{
    // With the logo the columns come in table order, without it in the order named here; both must
    // agree in the first twelve, as readClubs() takes them by position.
    QString statement = withLogo ? QStringLiteral("SELECT * FROM ")
                                 : QStringLiteral("SELECT ID, Name, Verband, Nummer, Fachwart, PLZ, Ort,        Str, "
                                                  "Tel, Email, Fax, Nation FROM ");
    return statement + QLatin1String(table);
}

// Appends the clubs of a statement of selectFrom().
bool readClubs(JorvDB* db, const QString& statement, JorvDBList<Club>& list)
{
    QueryResult result;
    // A failed query leaves the list as it was; clearing it beforehand is up to the caller.
    if (!db->query(statement, result))
        return false;
    for (const QStringList& row : qAsConst(result.rows)) {
        Club c;
        c.ID = intFromText(row.value(0));
        // Assigned directly rather than by setName(), so the text stays as the row holds it,
        // without blanks being simplified.
        c.Name = row.value(1);
        c.Verband = row.value(2);
        c.Nummer = row.value(3);
        c.contact.setName(row.value(4));
        c.contact.setPLZ(row.value(5));
        c.contact.setOrt(row.value(6));
        c.contact.setStr(row.value(7));
        c.contact.setTel(row.value(8));
        c.contact.setEmail(row.value(9));
        c.contact.setFax(row.value(10));
        c.Nation = row.value(11);
        // A thirteenth value exists only in a read with the logo. A club read without it has an
        // empty logo, and storeStatement() would write that empty logo over the stored one.
        if (row.size() > 12)
            c.logo.setPng(uncompressFromBase64(row.at(12)));
        list.append(c);
    }
    return true;
}
} // namespace

// ---------------------------------------------------------------- ClubLogo

bool ClubLogo::setPixmap(const QPixmap& pixmap)
{
    // Bytes that could not be decoded arrive here as a null pixmap, so a failed setPng() also
    // drops the previous logo.
    if (pixmap.isNull()) {
        png.clear();
        return false;
    }
    QPixmap picture = pixmap;
    // A negative width or height of the limit means no limit. Pictures are only made smaller,
    // never enlarged: with a limit of 100 x 50, one of 400 x 100 becomes 100 x 25.
    if (maximumSize.width() >= 0 && maximumSize.height() >= 0
        && (picture.width() > maximumSize.width() || picture.height() > maximumSize.height()))
        picture = picture.scaled(maximumSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const bool written = picture.save(&buffer, "PNG");
    png = written ? bytes : QByteArray();
    return written;
}

// The bytes are decoded and encoded again, so png may differ from what was passed in, even for a
// picture within the limit. Empty bytes clear the logo and give false.
bool ClubLogo::setPng(const QByteArray& bytes)
{
    QPixmap pixmap;
    if (!bytes.isEmpty())
        pixmap.loadFromData(bytes);
    return setPixmap(pixmap);
}

// Applies the new limit to the present logo at once. A larger limit does not bring back detail
// lost by earlier scaling, and without a logo the result is false although the limit is set.
bool ClubLogo::setMaximumSize(const QSize& size)
{
    maximumSize = size;
    const QByteArray bytes = png;
    return setPng(bytes);
}

// -------------------------------------------------------------------- Club

Club::Club() : logo(maxLogoSize())
{
    clear();
}

// Empties the logo's bytes but leaves its size limit, which the constructor set before calling
// this.
void Club::clear()
{
    ID = 0;
    lastError = 0;
    Name.clear();
    Verband.clear();
    Nation.clear();
    Nummer.clear();
    nameKey.clear();
    contact.clear();
    // Set after contact.clear(), so that clearing cannot take the role away again: the contact of
    // a club is always a Fachwart here.
    contact.attributes |= Athlete::FachwartRole;
    logo.png.clear();
}

void Club::setName(const QString& text)
{
    Name = text.simplified();
    // The cached key belongs to the old name; kept, it would let comparisons go on with that name.
    nameKey.clear();
}

const QString& Club::key() const
{
    return nameKey.of(Name, [](const QString& name) {
        QString text = name.simplified();
        // remove_if() moves the kept characters to the front and truncate() cuts the rest: "RSV
        // 1895 Nord" becomes "RSVNord", the same as for "RSV Nord". A name such as "1899" leaves
        // nothing.
        text.truncate(int(std::remove_if(text.begin(), text.end(), removedFromKey) - text.begin()));
        return sqlSafe(text);
    });
}

// Strict equality of the stored data, the ID and the logo bytes included; for clubs that merely
// carry the same name see isSameName().
bool Club::operator==(const Club& other) const
{
    return ID == other.ID && Name == other.Name && Verband == other.Verband && Nation == other.Nation
           && Nummer == other.Nummer && contact.isEqual(other.contact) && logo.png == other.logo.png;
}

bool Club::isSameName(const Club& other) const
{
    return compareName(other) == 0;
}

int Club::compareName(const Club& other) const
{
    const QString& own = key();
    // Called for its effect: it fills the other club's cached key, from which folded() is read in
    // the next step. key() above does this for the own one.
    other.key();
    if (const int keys = compareFolded(nameKey.folded(), other.nameKey.folded()))
        return keys;
    // The keys are equal here, so testing one is enough. Where they hold nothing, the full names
    // decide; otherwise "1899" and "1900" would count as the same club.
    return keyHoldsNothing(own) ? compareFolded(foldedNameText(Name), foldedNameText(other.Name)) : 0;
}

bool Club::isSimilar(const Club& other) const
{
    const QString& own = key();
    const QString& theirs = other.key();
    // "RSV Nord" and "RSV Nord Berlin" are similar because the key "RSVNord" is part of
    // "RSVNordBerlin". The leading :: is needed, as the member isSimilar() hides the function for
    // texts. The same rule is applied in SimilarClubs::similarPositions(); a change here must be
    // made there too.
    return similarNames(
        isSameName(other), keyHoldsNothing(own) || keyHoldsNothing(theirs),
        [&] { return own.contains(theirs, Qt::CaseInsensitive); },
        [&] { return theirs.contains(own, Qt::CaseInsensitive); },
        [&] { return ::isSimilar(own, theirs, similarTrigrams, 3, Qt::CaseInsensitive); });
}

// Notes the list's size at this moment; later calls compare it to notice that the list has grown
// or shrunk. A change that keeps the size goes unnoticed.
SimilarClubs::SimilarClubs(const JorvDBList<Club>& list) : list(list), prepared(list.size()), sameNames(list)
{
}

SimilarClubs::~SimilarClubs() = default;

// The keys that hold nothing are left out: they are similar to no other.
QStringList SimilarClubs::keysOf(const JorvDBList<Club>& list)
{
    QStringList keys;
    keys.reserve(list.size());
    // A key that holds nothing becomes an empty entry instead of being skipped, so that position i
    // in the index stays position i in the list.
    for (const Club& club : list)
        keys.append(keyHoldsNothing(club.key()) ? QString() : club.key());
    return keys;
}

// A listed club is similar only when its name is the same as the club's,
// or its key shares trigrams with the club's key, holds it or is held by
// it: the clubs of the same name and those that the index's count of the
// key names, in list order, are each decided as the walk of the list
// decides them, from what the index counted, and asked as the walk asks.
// Only a key that the count names as possibly held or holding is searched.
const Club* SimilarClubs::findSimilar(const Club& club, bool ask, RecordAnswers* answers)
{
    if (list.size() != prepared)
        return list.findSimilar(club, ask, answers);
    // Positions ascend, so the first club accepted is the first in list order. Without asking,
    // that is simply the first similar one; with asking, a club not confirmed leads on to the
    // next. The result points into the list.
    for (const int i : similarPositions(club)) {
        if (!ask || JorvDBList<Club>::askIfSame(club, list.at(i), answers))
            return &list.at(i);
    }
    return nullptr;
}

// Returns a reference to the member similar, which the next lookup of another club refills; copy
// it to keep it longer.
const std::vector<int>& SimilarClubs::similarPositions(const Club& club)
{
    if (asked && answeredAlike(*asked, club) && list.size() == prepared)
        return similar;
    asked = std::make_unique<Club>(club);
    similar.clear();
    const int ownId = club.ID;
    if (list.size() != prepared) {
        // Walked, and not kept: the list may grow again.
        asked.reset();
        similar = walkedSimilar(list, club);
        return similar;
    }
    // Must be ascending: set_union() and binary_search() below rely on it.
    const std::vector<int> same = sameNames.positionsOfSame(club);
    const QString& theirs = club.key();
    const bool holdsNothing = keyHoldsNothing(theirs);
    std::vector<int> candidates = same;
    std::unique_ptr<TextIndex::Count> counted;
    // Without a usable key only clubs of the same name remain as candidates, and counted stays
    // null. The index is built at the first lookup that needs it and then serves the later ones.
    if (!holdsNothing) {
        if (!keys)
            keys = std::make_unique<TextIndex>(keysOf(list));
        counted = std::make_unique<TextIndex::Count>(*keys, theirs, similarTrigrams);
        const std::vector<int> named = counted->candidates();
        std::vector<int> merged;
        // Joins both ascending lists without duplicates, for example 2, 5 and 3, 5 to 2, 3, 5, so
        // that no club is decided or asked about twice.
        std::set_union(candidates.begin(), candidates.end(), named.begin(), named.end(), std::back_inserter(merged));
        candidates.swap(merged);
    }
    for (const int i : candidates) {
        const QString& own = list.at(i).key();
        // A club is not similar to itself: entries with its ID are passed over, which for an ID of
        // 0 means every entry with ID 0. Passing holdsNothing on to similarNames() is what keeps
        // the callables from using a null counted.
        if (list.at(i).ID != ownId
            && similarNames(
                std::binary_search(same.begin(), same.end(), i), holdsNothing || keyHoldsNothing(own),
                [&] { return counted->mayHold(i) && own.contains(theirs, Qt::CaseInsensitive); },
                [&] { return counted->mayBeHeld(i) && theirs.contains(own, Qt::CaseInsensitive); },
                [&] { return counted->similar(i); }))
            similar.push_back(i);
    }
    return similar;
}

// False means that nothing was taken, either because the clubs are not similar or because there
// was nothing to take; differences left open appear in the report alone. The ID stays.
bool Club::merge(const Club& other, bool takeAll, QString* report)
{
    if (!isSimilar(other))
        return false;
    bool taken = false;
    // An empty or equal text of the other club changes nothing. Otherwise it fills an empty own
    // text, or replaces it under takeAll; failing both, it is reported: Nummer "12" against "15"
    // stays "12" and adds a line "12 --> 15".
    const auto mergeText = [&](QString& own, const QString& theirs, const char* label) {
        if (theirs.isEmpty() || theirs == own)
            return false;
        if (own.isEmpty() || takeAll) {
            own = theirs;
            taken = true;
            return true;
        }
        if (report)
            *report += QLatin1String(label) + isolatedNameHtml(own) + QStringLiteral(" --> ") + isolatedNameHtml(theirs)
                       + QStringLiteral("<br>\n");
        return false;
    };
    if (mergeText(Name, other.Name, "<b>Name:</b>  "))
        nameKey.clear();
    mergeText(Verband, other.Verband, "<b>Verband:</b>  ");
    mergeText(Nation, other.Nation, "<b>Nation:</b>  ");
    mergeText(Nummer, other.Nummer, "<b>Nummer:</b>  ");

    if (!other.logo.png.isEmpty() && other.logo.png != logo.png) {
        if (logo.png.isEmpty() || takeAll) {
            // Copies the whole logo object, so the other logo's size limit comes along with its
            // bytes.
            logo = other.logo;
            taken = true;
        } else if (report) {
            *report += QStringLiteral("<b>Logo</b> ist geändert<br>\n");
        }
    }

    // Collected separately so that the heading for the contact is written only when the contact
    // has differences to report.
    QString contactReport;
    if (contact.merge(other.contact, takeAll, &contactReport))
        taken = true;
    if (report) {
        if (!contactReport.isEmpty())
            *report += QStringLiteral("<p>Kontakt:<br>") + contactReport;
        qDebug("Club.merge %s", qPrintable(*report));
    }
    return taken;
}

SqlStatement Club::storeStatement() const
{
    // The thirteen values follow in the column order of createTable(). The statement replaces the
    // whole row, so each column has to be given, unchanged ones too.
    SqlStatement s = SqlStatement::insertOrReplace(table, 13);
    s.rowId(ID);
    s.nextText(sqlSafe(Name));
    s.nextText(sqlSafe(Verband));
    s.nextText(sqlSafe(Nummer));
    // Always "Nachname, Vorname": setName splits that form exactly, whatever
    // the name order of the program.
    s.nextText(sqlSafe(contact.displayName(true)));
    for (const QString* text : {&contact.PLZ, &contact.Ort, &contact.Str, &contact.Tel, &contact.Email, &contact.Fax,
                                &Nation})
        s.nextText(sqlSafe(*text));
    // The counterpart of uncompressFromBase64() in readClubs(); both must change together.
    s.nextText(compressToBase64(logo.png));
    s.sql(" );");
    return s;
}

const QString& Club::sqlInsertUpdate()
{
    sql = storeStatement().toText();
    return sql;
}

// Builds a fresh club the way readClubs() does, so whatever the row does not hold, such as
// lastError or further data of the contact, falls back to its initial value. The logo is taken
// over without being encoded again.
void Club::toStoredForm()
{
    Club read;
    read.ID = ID;
    read.logo = logo;
    read.Name = storedText(Name);
    read.Verband = storedText(Verband);
    read.Nummer = storedText(Nummer);
    read.Nation = storedText(Nation);
    read.contact.setName(storedText(contact.displayName(true)));
    read.contact.setPLZ(storedText(contact.PLZ));
    read.contact.setOrt(storedText(contact.Ort));
    read.contact.setStr(storedText(contact.Str));
    read.contact.setTel(storedText(contact.Tel));
    read.contact.setEmail(storedText(contact.Email));
    read.contact.setFax(storedText(contact.Fax));
    *this = read;
}

QString Club::refusedText() const
{
    // The club's own texts come first; the contact is examined only when they give no message.
    const QString own = RecordTable::refusedText({{QT_TRANSLATE_NOOP("RecordTable", "Name"), &Name},
                                                  {QT_TRANSLATE_NOOP("RecordTable", "Verband"), &Verband},
                                                  {QT_TRANSLATE_NOOP("RecordTable", "Nummer"), &Nummer},
                                                  {QT_TRANSLATE_NOOP("RecordTable", "Nation"), &Nation}});
    return own.isEmpty() ? contact.refusedText() : own;
}

int Club::insertIntoDB(JorvDB* db)
{
    return RecordTable::insertRecord(db, *this);
}

bool Club::updateInDB(JorvDB* db)
{
    return RecordTable::updateRecord(db, *this);
}

bool Club::createTable(JorvDB* db)
{
    // New columns belong at the end, and in upgradeTable() as well: a column added by ALTER TABLE
    // goes last, and new and upgraded tables must have the same order.
    return RecordTable::createOrUpgrade(
        db, QLatin1String(table),
        QStringLiteral("CREATE TABLE %1 ( ID       INTEGER PRIMARY KEY,Name     VARCHAR(32),Verband  VARCHAR(32),"
                       "Nummer   VARCHAR(16),Fachwart VARCHAR(32),PLZ      VARCHAR(10),Ort      VARCHAR(32),"
                       "Str      VARCHAR(32),Tel      VARCHAR(32),Email    VARCHAR(64),Fax      VARCHAR(32),"
                       "Nation   VARCHAR (4),Logo     BLOB ) ;")
            .arg(QLatin1String(table)),
        upgradeTable);
}

bool Club::upgradeTable(JorvDB* db)
{
    const QStringList columns = RecordTable::columnNames(db, table);
    bool ok = true;
    if (!columns.contains(QLatin1String("Nation")))
        ok = RecordTable::addColumn(db, "ALTER Club",
                                    QString::asprintf("ALTER TABLE %s ADD COLUMN Nation VARCHAR (4);", table));
    if (!columns.contains(QLatin1String("Logo")))
        ok = RecordTable::addColumn(db, "ALTER Club", QString::asprintf("ALTER TABLE %s ADD COLUMN Logo BLOB;", table));
    return ok;
}

bool Club::deleteFromDB(JorvDB* db, int id)
{
    return RecordTable::deleteRow(db, table, id, ";");
}

bool Club::deleteAll(JorvDB* db)
{
    return RecordTable::deleteAllRows(db, table, "delete_vereine");
}

bool Club::readFromDB(JorvDB* db, JorvDBList<Club>& list, const Club* filter, int order, bool withLogo)
{
    // Cleared before the check of db, so a failed read never leaves clubs of an earlier one in the
    // list.
    list.clear();
    if (!db)
        return false;
    QString statement = selectFrom(withLogo);
    // ID, Name and Nummer are the fields that count; one that is 0 or empty sets no condition.
    // Name and Nummer must match as stored, not by key.
    if (filter) {
        RecordTable::Conditions where;
        if (filter->ID != 0)
            where.add(QStringLiteral(" ID = %1").arg(filter->ID));
        if (!filter->Name.isEmpty())
            where.add(QStringLiteral(" Name = ") + sqlSafeLiteral(filter->Name));
        if (!filter->Nummer.isEmpty())
            where.add(QStringLiteral(" Nummer = ") + sqlSafeLiteral(filter->Nummer));
        statement += where.text();
    }
    // PLZ is a text column and sorts character by character, "10115" before "9000". With other
    // values of order the sequence is left to the database.
    switch (order) {
    case 1: statement += QStringLiteral(" ORDER BY Name"); break;
    case 2: statement += QStringLiteral(" ORDER BY Verband"); break;
    case 3: statement += QStringLiteral(" ORDER BY PLZ"); break;
    default: break;
    }
    statement += QLatin1Char(';');
    return readClubs(db, statement, list);
}

bool Club::getById(JorvDB* db, Club& out, int id, bool withLogo)
{
    Club filter;
    // readFromDB() treats an ID of 0 as no condition and would then read every club, so readById()
    // is given the ID itself as well.
    filter.ID = id;
    return RecordTable::readById(id, out, filter, [db, withLogo](JorvDBList<Club>& list, const Club* f) {
        return readFromDB(db, list, f, 0, withLogo);
    });
}

bool Club::getByIds(JorvDB* db, const QList<int>& ids, QHash<int, Club>& out, bool withLogo)
{
    return RecordTable::readByIds(ids, out, [db, withLogo](const QString& condition, JorvDBList<Club>& list) {
        // readClubs() appends, so the list is emptied first to hold just the clubs of the present
        // condition.
        list.clear();
        return db && readClubs(db, selectFrom(withLogo) + QStringLiteral(" WHERE ") + condition + QLatin1Char(';'), list);
    });
}
