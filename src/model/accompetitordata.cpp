/*
 * Holds one entry with its club, team and figure codes, and moves it between memory, the plain
 * record Starter_t and the SQL table of entries. Storing runs from storeValues() over
 * storeStatement() to execStore(); reading runs through getACCompetitors(), which joins each entry
 * with its stored team. The discipline lives in two places, the team and the code list, and the
 * setters keep them in step, with the codes deciding. A team ID of 0 means that the entry belongs
 * to no stored team, and several methods branch on it. merge() and closestSheets() serve the
 * comparison of a sheet with entries already held.
 */
#include "model/accompetitordata.h"

#include "core/helpers.h"
#include "core/jorvdb.h"
#include "core/recordtable.h"
#include "model/meldelistedb.h"

#include <QDebug>

#include <cstring>

namespace {

// A code field of the plain record: Latin-1 up to its NUL, at most 8 bytes.
QString codeText(const char* field)
{
    return QString::fromLatin1(field, int(qstrnlen(field, 8)));
}

const char* const starterTable = "starter";

// storeStatement() gives its values in exactly this column order, from ID to teamID, so a column
// added or moved here has to be followed there.
const char* const createStarterText =
    "CREATE TABLE %1 ( ID INTEGER PRIMARY KEY,Verein INTEGER,WbName VARCHAR(32),s0 INTEGER,s1 INTEGER,"
    "s2 INTEGER,s3 INTEGER,s4 INTEGER,s5 INTEGER,Prufsumme INTEGER,PbDatum INTEGER,PbOrt VARCHAR(32),"
    "m_w CHAR,Diszi CHAR,AK CHAR,Bestleistung INTEGER,aufgestellt INTEGER,u0 CHAR(8),u1 CHAR(8),"
    "u2 CHAR(8),u3 CHAR(8),u4 CHAR(8),u5 CHAR(8),u6 CHAR(8),u7 CHAR(8),u8 CHAR(8),u9 CHAR(8),"
    "u10 CHAR(8),u11 CHAR(8),u12 CHAR(8),u13 CHAR(8),u14 CHAR(8),u15 CHAR(8),u16 CHAR(8),u17 CHAR(8),"
    "u18 CHAR(8),u19 CHAR(8),u20 CHAR(8),u21 CHAR(8),u22 CHAR(8),u23 CHAR(8),u24 CHAR(8),u25 CHAR(8),"
    "u26 CHAR(8),u27 CHAR(8),u28 CHAR(8),u29 CHAR(8),teamID INTEGER ) ;";

// The entry columns and the columns of its stored team, 62 in all.
const char* const selectStarterText =
    "SELECT starter.ID, starter.Verein, starter.WbName,starter.s0, starter.s1, starter.s2, starter.s3, "
    "starter.s4, starter.s5,starter.Prufsumme, starter.PbDatum, starter.PbOrt, starter.m_w, "
    "starter.Diszi, starter.AK ,starter.Bestleistung, starter.aufgestellt ,starter.u0, starter.u1, "
    "starter.u2, starter.u3, starter.u4, starter.u5, starter.u6, starter.u7, starter.u8, starter.u9, "
    "starter.u10 ,starter.u11, starter.u12, starter.u13, starter.u14, starter.u15, starter.u16, "
    "starter.u17, starter.u18, starter.u19, starter.u20,starter.u21, starter.u22, starter.u23, "
    "starter.u24, starter.u25, starter.u26, starter.u27 ,starter.u28 ,starter.u29, starter.teamID , "
    "Teams.BestDatum, Teams.BestOrt, Teams.Best, Teams.Name, Teams.Diszi, Teams.Email , Teams.s0, "
    "Teams.s1, Teams.s2, Teams.s3, Teams.s4, Teams.s5, Teams.r1, Teams.r2 FROM starter LEFT JOIN "
    "Teams ON starter.teamID =  Teams.ID ";

} // namespace

ACCompetitorData::ACCompetitorData()
{
    clear();
}

ACCompetitorData::ACCompetitorData(const Starter_t& starter)
{
    clear();
    // clear() has to run before these lines, as the plain numbers hold nothing defined until then.
    ID = starter.ID;
    Verein = starter.Verein;
    // Stands before team.ID is set: setName() hands the name on to the team only while that ID is
    // 0.
    setName(fromText(starter.WbName, int(sizeof(starter.WbName))));
    team.fromStarter(starter);
    qDebug() << "ACCompetitorData ( const Starter_t) TeamID=" << starter.teamID << WbName;
    // The ID is taken from the record's own field after fromStarter(); isEqual() does the same, so
    // both look at the same team.
    team.ID = starter.teamID;
    aufgestellt = starter.aufgestellt;
    // A code of another discipline than the first one set stays out.
    for (int i = 0; i < FigureCodeList::Places; ++i)
        figures.setAt(i, codeText(starter.u[i]));
    StartNr = starter.StartNr;
}

ACCompetitorData::~ACCompetitorData() = default;

// Brings back the state of a new entry. getACCompetitors() reuses one object for its rows and
// needs this before each, or athletes and codes of the row before would stay in it. The statement
// text in sql is not touched.
void ACCompetitorData::clear()
{
    Verein = 0;
    ID = 0;
    WbName.clear();
    team.clear();
    aufgestellt = 0;
    figures.clear();
    StartNr = 0;
    error = 0;
}

bool ACCompetitorData::check()
{
    return team.check();
}

int ACCompetitorData::getClubId() const
{
    return Verein;
}

bool ACCompetitorData::setGender(int gender)
{
    team.gender = gender;
    return true;
}

// Keeps the team's discipline and that of the codes from drifting apart. Without codes, or with
// codes of the same discipline, the new one is simply taken. Otherwise force decides: with codes
// of discipline 1, setDisci(2, false) changes nothing and returns false, while setDisci(2, true)
// drops all codes and returns true.
bool ACCompetitorData::setDisci(int discipline, bool force)
{
    if (figures.hasNoDiscipline() || figures.discipline == discipline) {
        team.discipline = discipline;
        return true;
    }
    if (force) {
        team.discipline = discipline;
        figures.clear();
        return true;
    }
    qDebug("ACCompetitorData::setDisci failed: %d %d", figures.discipline, discipline);
    return false;
}

bool ACCompetitorData::setAgeClass(int ageClass)
{
    team.ageClass = ageClass;
    return true;
}

// Puts an athlete into one of the six places 0 to 5 and refuses other indices. Places before it
// are filled with 0, which getAthleteId() also gives for an empty place: with regulars 7 alone,
// index 3 and athlete 12 the list becomes 7, 0, 0, 12 before addRegular() is called.
bool ACCompetitorData::setAthlete(int index, int athleteId)
{
    if (index < 0 || index > 5)
        return false;
    while (team.regulars.size() <= index)
        team.regulars.append(0);
    team.regulars[index] = athleteId;
    team.addRegular(athleteId); // leaves the substitutes
    return true;
}

// An accepted code carries the list's discipline over to the team. A refused code leaves the team
// as it was, and so does an accepted one after which the list has no discipline.
bool ACCompetitorData::setFigure(int index, const QString& code)
{
    const bool ok = figures.setAt(index, code);
    if (ok && !figures.hasNoDiscipline())
        team.discipline = figures.discipline;
    return ok;
}

// The argument type decides the unit: setGiven(1) means one hundredth, setGiven(1.0) one point,
// stored as 100. Callers holding hundredths therefore have to pass an int.
void ACCompetitorData::setGiven(int hundredths)
{
    aufgestellt = hundredths;
}

void ACCompetitorData::setGiven(double points)
{
    // A value such as 23.45 has no exact binary form, so the product may lie just beside 2345;
    // rounding instead of cutting off keeps the hundredth.
    aufgestellt = roundHalfEven(points * 100.0);
}

// The entry keeps the SQL-safe form, while the team gets the name as given. A team with an ID
// keeps its own name, so renaming an entry does not rename a stored team.
void ACCompetitorData::setName(const QString& name)
{
    WbName = sqlSafe(name);
    if (team.ID == 0)
        team.setName(name);
}

void ACCompetitorData::setBestOrt(const QString& place)
{
    team.BestOrt = sqlSafe(place);
}

// The codes decide where they have a discipline; the team's value is the fallback for an entry
// without codes. Storing and filtering both go through here.
int ACCompetitorData::getDisci() const
{
    return figures.discipline != 0 ? figures.discipline : team.discipline;
}

int ACCompetitorData::getAthleteId(int index) const
{
    // value() gives 0 for an index outside the list, so storeValues() can ask for all six places
    // however short the list is.
    return team.regulars.value(index, 0);
}

QString ACCompetitorData::figure(int index) const
{
    return figures.at(index).text();
}

// The first place decides: a list whose place 0 is empty counts as having no figures, even if a
// later place is set.
bool ACCompetitorData::hasNoFigures() const
{
    if (!figures.at(0).isSet())
        return true;
    return figures.hasNoDiscipline();
}

// Compares the content of two entries; the error number and the last statement text do not count.
bool ACCompetitorData::operator==(const ACCompetitorData& other) const
{
    return ID == other.ID && Verein == other.Verein && WbName == other.WbName
           && team == other.team && aufgestellt == other.aufgestellt
           && figures == other.figures && StartNr == other.StartNr
           && figures.checkSum() == other.figures.checkSum();
}

// Looks at the athletes and the check sum of the codes, so two sheets can be the same although
// name, club, ID or given points differ.
bool ACCompetitorData::isSameSheet(const ACCompetitorData& other) const
{
    return team.sameAthletes(other.team) && figures.sameCheckSum(other.figures);
}

bool ACCompetitorData::isSimilar(const ACCompetitorData& other) const
{
    return team.isSimilar(other.team);
}

// Returns indices into stored, not IDs, and keeps ties in their order. With candidates sharing 2,
// 5, 5 and 3 codes, the list goes from 0 to 1, gains 2, and the last one changes nothing: the
// result is 1, 2. It is empty when no stored sheet is the same or similar.
QList<int> ACCompetitorData::closestSheets(const ACCompetitorData& sheet, const QList<ACCompetitorData>& stored)
{
    QList<int> closest;
    // Starts below 0 so that a candidate sharing no code at all still enters the list.
    int most = -1;
    for (int i = 0; i < stored.size(); ++i) {
        const ACCompetitorData& older = stored.at(i);
        if (!older.isSameSheet(sheet) && !older.isSimilar(sheet))
            continue;
        const int shared = sheet.figures.sharedInPlace(older.figures);
        if (shared > most) {
            most = shared;
            closest = {i};
        } else if (shared == most) {
            closest << i;
        }
    }
    return closest;
}

// Takes over what other gives. For each single value the same rule holds: empty, 0 or an invalid
// date in other changes nothing, a gap here is filled, and a conflict is overwritten with force or
// else left and written to report, if there is one. With an own best of 0, 2345 is taken; with
// 2300 and no force, 2300 stays and the pair is reported. IDs, club and start number are not
// merged.
bool ACCompetitorData::merge(const ACCompetitorData& other, bool force, QString* report)
{
    bool merged = false;

    if (!other.WbName.isEmpty() && other.WbName != WbName) {
        if (force || WbName.isEmpty()) {
            setName(other.WbName);
            merged = true;
        } else if (report) {
            *report += QStringLiteral("<b>Name:</b>  ") + isolatedNameHtml(WbName) + QStringLiteral(" --> ")
                       + isolatedNameHtml(other.WbName) + QStringLiteral("<br>\n");
        }
    }

    if (other.team.Best != 0 && other.team.Best != team.Best) {
        if (force || team.Best == 0) {
            team.Best = other.team.Best;
            merged = true;
        } else if (report) {
            *report += QString::asprintf("<b>PbBest:</b>  %s", formatPoints(int(team.Best)));
            *report += QString::asprintf("--> %s<br>\n", formatPoints(int(other.team.Best)));
        }
    }

    if (!other.team.BestOrt.isEmpty() && other.team.BestOrt != team.BestOrt) {
        if (force || team.BestOrt.isEmpty()) {
            setBestOrt(other.team.BestOrt);
            merged = true;
        } else if (report) {
            *report += QStringLiteral("<b>PbPlace:</b>  ") + isolatedNameHtml(team.BestOrt) + QStringLiteral(" --> ")
                       + isolatedNameHtml(other.team.BestOrt) + QStringLiteral("<br>\n");
        }
    }

    if (other.team.BestDatum.isValid() && other.team.BestDatum != team.BestDatum) {
        if (force || !team.BestDatum.isValid()) {
            team.BestDatum = other.team.BestDatum;
            merged = true;
        } else if (report) {
            *report += QStringLiteral("<b>PbDate:</b>  ") + dateText(team.BestDatum)
                       + QStringLiteral(" --> ") + dateText(other.team.BestDatum)
                       + QStringLiteral("<br>\n");
        }
    }

    if (other.getGender() != 0 && other.getGender() != getGender()) {
        if (force || getGender() == 0) {
            setGender(other.getGender());
            merged = true;
        } else if (report) {
            *report += QString::asprintf("<b>Gender:</b> %d --> %d <br>\n", getGender(), other.getGender());
        }
    }

    if (other.getAgeClass() != 0 && other.getAgeClass() != getAgeClass()) {
        if (force || getAgeClass() == 0) {
            setAgeClass(other.getAgeClass());
            merged = true;
        } else if (report) {
            *report += QString::asprintf("<b>AgeClass:</b> %d --> %d <br>\n", getAgeClass(),
                                         other.getAgeClass());
        }
    }

    if (other.aufgestellt != 0 && other.aufgestellt != aufgestellt) {
        if (force || aufgestellt == 0) {
            // The cast picks the overload for hundredths; the one for points would multiply the
            // value by 100 again.
            setGiven(int(other.aufgestellt));
            merged = true;
        } else if (report) {
            *report += QString::asprintf("<b>Given:</b>  %s", formatPoints(int(aufgestellt)));
            *report += QString::asprintf("--> %s<br>\n", formatPoints(int(other.aufgestellt)));
        }
    }

    // Athletes are handed to the team without regard to force and without a report line. The
    // result counts as merged even if other names the same athletes as this entry.
    if (!other.team.regulars.isEmpty()) {
        team.addRegulars(other.team.regulars);
        merged = true;
    }
    if (!other.team.substitutes.isEmpty()) {
        for (int id : other.team.substitutes)
            team.addSubstitute(id);
        merged = true;
    }

    // The discipline has no step of its own above: it comes in with the codes, as setFigure()
    // passes it on to the team. An empty place in other does not remove a code here.
    for (int i = 0; i < FigureCodeList::Places; ++i) {
        const FigureCode& theirs = other.figures.at(i);
        const FigureCode& mine = figures.at(i);
        if (!theirs.isSet() || theirs == mine)
            continue;
        if (force || !mine.isSet()) {
            setFigure(i, theirs.text());
            merged = true;
        } else if (report) {
            *report += QString::asprintf("<b>Figure[%d]:</b>", i + 1) + mine.text().toHtmlEscaped()
                       + QStringLiteral(" --> ") + theirs.text().toHtmlEscaped() + QStringLiteral("<br>\n");
        }
    }
    return merged;
}

void ACCompetitorData::dump() const
{
    qDebug() << "ID=" << ID << "ClubID=" << getClubId() << "Name=" << WbName
             << "gender=" << getGender() << "ageClass=" << getAgeClass()
             << "given=" << aufgestellt << "disci=" << getDisci();
    qDebug() << "team=" << team.ID << team.Name << "athlete IDs:" << team.regulars
             << team.substitutes << "Bestl.:" << team.Best << "on:" << team.BestDatum
             << "in:" << team.BestOrt << "email:" << team.Email;
    QString codes = QStringLiteral("Figures:");
    for (int i = 0; i < FigureCodeList::Places; ++i) {
        const FigureCode& code = figures.at(i);
        // The dot keeps the place of an empty code visible, so that positions can be counted off
        // in the log line.
        codes += code.isSet() ? QLatin1Char(' ') + code.text() : QStringLiteral(" .");
    }
    qDebug("%s", qPrintable(codes));
}

// Fills the caller's record and returns the same reference, so the call can be used inside an
// expression. Whatever out held before is lost.
Starter_t& ACCompetitorData::toStarter(Starter_t& out) const
{
    // Zeroes the whole record first, so the bytes behind short texts and between fields are
    // defined too.
    memset(&out, 0, sizeof(out));
    out.ID = ID;
    out.Verein = Verein;
    toCharBuffer(out.WbName, WbName, int(sizeof(out.WbName)));
    team.toStarter(out);
    out.teamID = team.ID;
    out.Prufsumme = qint32(figures.checkSum());
    // The cast keeps 16 bits, so the largest value the record can carry is 65535 hundredths, that
    // is 655.35 points.
    out.aufgestellt = quint16(aufgestellt);
    for (int i = 0; i < FigureCodeList::Places; ++i)
        toCharBuffer(out.u[i], figures.at(i).text(), int(sizeof(out.u[i])));
    out.errorFlags = 0;
    out.ruleFlags = 0;
    out.reserved[0] = 0;
    out.reserved[1] = 0;
    out.StartNr = StartNr;
    return out;
}

// Tells whether the record still holds this entry. Athletes, given points, codes, name, club,
// start number and ID are compared; gender, age class and best result have no comparison of their
// own here.
bool ACCompetitorData::isEqual(const Starter_t& starter) const
{
    if (Verein != starter.Verein)
        return false;
    ACTeamData recorded;
    recorded.fromStarter(starter);
    recorded.ID = starter.teamID;
    if (!team.sameAthletes(recorded) || aufgestellt != qint32(starter.aufgestellt))
        return false;
    for (int i = 0; i < FigureCodeList::Places; ++i) {
        if (figures.at(i).text() != codeText(starter.u[i]))
            return false;
    }
    if (fromText(starter.WbName, int(sizeof(starter.WbName))) != WbName || StartNr != starter.StartNr)
        return false;
    // A check sum of 0 in the record is taken as not given and does not make the two differ. The
    // cast undoes the signed form that toStarter() writes.
    if (starter.Prufsumme != 0 && quint32(starter.Prufsumme) != figures.checkSum())
        return false;
    return ID == starter.ID;
}

// Builds the text that stores one entry and, with a team ID, also updates that team's best result.
// It works on the passed values alone, so the order of the calls is what ties each value to its
// column.
SqlStatement ACCompetitorData::storeStatement(const StoreValues& v)
{
    SqlStatement s = SqlStatement::insertOrReplace(starterTable, 52);
    s.rowId(v.ID);
    s.nextNumber(v.Verein);
    // The setters keep the texts SQL-safe; made so again here for values
    // that were assigned directly or come from a plain record.
    s.nextText(sqlSafe(v.WbName));
    for (int i = 0; i < 6; ++i)
        s.nextNumber(v.athletes[i]);
    s.nextNumber(v.checkSum);
    // Made once because the entry's row and the team's row below both take it.
    const QString bestPlace = sqlSafe(v.bestPlace);
    s.nextNumber(v.bestDate);
    s.nextText(bestPlace);
    // Gender, discipline and age class are stored as letters; getACCompetitors() turns them back
    // into numbers when it reads the row.
    s.nextLetter(sexToChar(v.gender));
    s.nextLetter(disziToChar(v.discipline));
    s.nextLetter(akToChar(v.ageClass));
    s.nextNumber(v.best);
    s.nextNumber(v.given);
    for (int i = 0; i < FigureCodeList::Places; ++i) {
        // value() gives an empty text where the list is shorter than the places, so each code
        // column still gets its value. A text that is no valid code is stored as empty.
        const QString code = v.codes.value(i);
        s.nextText(FigureCode::isValidCode(code) ? code : QString());
    }
    s.sql(",  ");
    s.number(v.teamID);
    s.sql("  ); ");
    // On reading, the best result of the team's row replaces that of the entry. Without this
    // update a changed best result would be stored with the entry but come back with its old
    // value.
    if (v.teamID > 0) {
        s.sql("UPDATE Teams SET BestDatum = ");
        s.number(v.bestDate);
        s.sql(", BestOrt = ");
        s.text(bestPlace);
        s.sql(", Best = ");
        s.number(v.best);
        s.sql(" WHERE ID = ");
        s.number(v.teamID);
        s.sql(";");
    }
    return s;
}

// The reference points to the member sql, which the next call as well as insertIntoDB() and
// updateInDB() overwrite; copy the text to keep it.
const QString& ACCompetitorData::sqlInsertUpdate()
{
    sql = storeStatement(storeValues()).toText();
    return sql;
}

// Collects the entry as it stands, with the check sum computed from the current codes and the
// discipline taken from getDisci(), so a discipline of the codes wins over the team's.
ACCompetitorData::StoreValues ACCompetitorData::storeValues() const
{
    StoreValues v;
    v.ID = ID;
    v.Verein = Verein;
    v.WbName = WbName;
    for (int i = 0; i < 6; ++i)
        v.athletes[i] = getAthleteId(i);
    v.checkSum = qint32(figures.checkSum());
    v.bestDate = dateToSeconds(team.BestDatum);
    v.bestPlace = team.BestOrt;
    v.gender = getGender();
    v.discipline = getDisci();
    v.ageClass = getAgeClass();
    v.best = team.Best;
    v.given = aufgestellt;
    for (int i = 0; i < FigureCodeList::Places; ++i)
        v.codes.append(figures.at(i).text());
    v.teamID = team.ID;
    return v;
}

// With a team the statement text holds two commands, and the savepoint makes them take effect
// together or not at all. A single insert needs none. rowId may be null when the caller has no use
// for it.
bool ACCompetitorData::execStore(JorvDB* db, const SqlStatement& statement, bool withTeam, int* rowId)
{
    if (!db)
        return false;
    if (!withTeam)
        return db->exec(statement, rowId);
    return db->inSavepoint("store_starter", [&] { return db->exec(statement, rowId); });
}

// Ends the query as well as ordering it: each text carries the closing semicolon, so it has to be
// appended last. Any number outside 1 to 6, such as the 0 that assignCompetitorsToTeam() passes,
// leaves the rows unordered. ID is qualified for the same reason as the two columns below.
QString ACCompetitorData::orderText(int order)
{
    // Diszi and AK are columns of "Teams" too: unqualified, SQLite refuses
    // them as ambiguous in the join.
    switch (order) {
    case 1: return QStringLiteral(" ORDER BY starter.Diszi;");
    case 2: return QStringLiteral(" ORDER BY starter.AK;");
    case 3: return QStringLiteral(" ORDER BY aufgestellt;");
    case 4: return QStringLiteral(" ORDER BY Bestleistung;");
    case 5: return QStringLiteral(" ORDER BY starter.ID ASC;");
    case 6: return QStringLiteral(" ORDER BY starter.ID DESC;");
    default: return QStringLiteral(" ;");
    }
}

QString ACCompetitorData::refusedText() const
{
    // The labels are only marked for translation here and stay plain literals; each stands beside
    // a pointer to the member it describes.
    return RecordTable::refusedText(
        {{QT_TRANSLATE_NOOP("RecordTable", "Name des Wertungsbogens"), &WbName},
         {QT_TRANSLATE_NOOP("RecordTable", "Ort der Bestleistung"), &team.BestOrt}});
}

int ACCompetitorData::insertIntoDB(JorvDB* db)
{
    // Dropping the ID makes an entry read from the table a new row instead of overwriting its old
    // one. After a refused text it stays 0 and the result is -1.
    ID = 0;
    if (RecordTable::refuse(db, refusedText()))
        return -1;
    const SqlStatement statement = storeStatement(storeValues());
    sql = statement.toText();
    // With its team the entry is stored in a savepoint, whose COMMIT may be
    // refused after the INSERT ran: the row ID is the record's only then.
    int rowId = -1;
    return RecordTable::insertedId(ID, execStore(db, statement, team.ID > 0, &rowId) ? rowId : -1);
}

bool ACCompetitorData::updateInDB(JorvDB* db)
{
    // An entry without an ID has no row to update. Error 9 sets this case apart from a refused
    // text, which leaves error at 0.
    if (ID <= 0) {
        error = 9;
        return false;
    }
    if (RecordTable::refuse(db, refusedText())) {
        error = 0;
        return false;
    }
    const SqlStatement statement = storeStatement(storeValues());
    sql = statement.toText();
    return execStore(db, statement, team.ID > 0, nullptr);
}

// Can be called on a list that already has the table: it is then upgraded instead. The table of
// teams is attempted even if that of the entries failed, and the result is true only if both
// succeeded.
bool ACCompetitorData::createTable(JorvDB* db)
{
    if (!db)
        return false;
    if (db->tableExists(QLatin1String(starterTable)))
        return upgradeTable(db);
    const bool created = db->exec(QString::fromLatin1(createStarterText).arg(QLatin1String(starterTable)));
    const bool teams = ACTeamData::createTable(*db);
    return created && teams;
}

// Adds the columns an older table lacks. A null, closed or locked database counts as nothing to do
// and gives true, whereas an open one without the table gives false.
bool ACCompetitorData::upgradeTable(JorvDB* db)
{
    if (!db || !db->isOpen() || db->readLocked || db->writeLocked)
        return true;
    if (!db->tableExists(QLatin1String(starterTable)))
        return false;
    const QStringList columns = RecordTable::columnNames(db, starterTable);
    const auto alter = [db](const char* column) {
        const QString statement = QString::asprintf("ALTER TABLE %s ADD COLUMN %s;", starterTable, column);
        const bool ok = db->exec(statement);
        qDebug("%s", qPrintable(statement));
        return ok;
    };
    bool ok = true;
    // u28 stands for the pair u28 and u29. SQLite appends new columns at the end, so adding these
    // two before teamID gives the column order of a new table.
    if (!columns.contains(QLatin1String("u28"))) {
        qDebug("ALTE MELDELISTE");
        alter("u28 CHAR(8)");
        if (!alter("u29 CHAR(8)")) {
            ACTeamData::upgradeTable(*db);
            return false;
        }
    }
    if (!columns.contains(QLatin1String("teamID")))
        ok = alter("teamID INTEGER");
    // The teams are upgraded along with the entries because the query of getACCompetitors() joins
    // both tables.
    const bool teams = ACTeamData::upgradeTable(*db);
    return ok && teams;
}

// Gives the IDs in ascending order. An empty list means an empty table as well as a missing
// database or a failed query.
QList<int> ACCompetitorData::getIds(JorvDB* db)
{
    QList<int> ids;
    QueryResult result;
    if (!db || !db->query(QString::asprintf("SELECT ID FROM %s ORDER by ID;", starterTable), result))
        return ids;
    for (const QStringList& row : qAsConst(result.rows)) {
        if (row.size() == 1)
            ids.append(intFromText(row.first()));
    }
    return ids;
}

// Reads entries with their teams, narrowed by what filter holds; a null filter gives all of them.
// An ID in the filter overrides everything else. A team ID comes next and replaces discipline,
// athletes, club, gender and age class. Check sum and name narrow the result in both remaining
// cases. False leaves list empty.
bool ACCompetitorData::getACCompetitors(JorvDB* db, JorvDBList<ACCompetitorData>& list,
                                        const ACCompetitorData* filter, int order)
{
    // Emptied before the filter is looked at, so filter must not point to an element of this list.
    list.clear();
    QString s = QLatin1String(selectStarterText);
    RecordTable::Conditions where;
    // Two or more athletes of the filter select the rows after reading.
    ACTeamData filterTeam;
    if (filter) {
        if (filter->ID != 0) {
            where.add(QString::asprintf("starter.ID = %d", filter->ID));
        } else {
            if (filter->team.ID > 0) {
                where.add(QString::asprintf("starter.TeamID = %d", filter->team.ID));
            } else {
                // Discipline applies with or without athletes, while club, gender and age class
                // count only for a filter that names no athlete.
                if (filter->getDisci() != 0)
                    where.add(QString::asprintf("starter.Diszi = '%c'", disziToChar(filter->getDisci())));
                filterTeam.addRegulars(filter->team.regulars);
                if (filterTeam.regulars.size() == 1) {
                    where.add(QString::asprintf("starter.s0 = %d ", filterTeam.regulars.first()));
                } else if (filterTeam.regulars.isEmpty()) {
                    // Entries with a negative club number pass the filter for any club.
                    if (filter->Verein != 0)
                        where.add(QString::asprintf("(starter.Verein = %d OR starter.Verein < 0)", filter->Verein));
                    if (filter->getGender() != 0)
                        where.add(QString::asprintf("starter.m_w = '%c'", sexToChar(filter->getGender())));
                    // Given points in the filter switch the age class condition off.
                    if (filter->getAgeClass() != 0 && filter->aufgestellt == 0)
                        where.add(QString::asprintf("starter.AK = '%c'", akToChar(filter->getAgeClass())));
                }
            }
            // Compared in the signed form in which it is stored: a check sum of 4294967295 is -1
            // in the table and in the condition. 0 sets no condition.
            const qint32 checkSum = qint32(filter->figures.checkSum());
            if (checkSum != 0)
                where.add(QString::asprintf("starter.Prufsumme = %d", checkSum));
            if (!filter->WbName.isEmpty())
                where.add(QStringLiteral("starter.WbName = ") + sqlSafeLiteral(filter->WbName));
        }
    }
    s += where.text();
    s += orderText(order);

    // A single athlete is matched in SQL by the first place s0. From two on the query has no
    // athlete condition, and each row is checked after it is read.
    const bool teamFilter = filterTeam.regulars.size() >= 2;
    JorvDBList<ACCompetitorData> read;
    ACCompetitorData entry;
    const QByteArray sql = s.toUtf8();
    const auto readRow = [&](const JorvDBRow& row) {
        entry.clear();
        entry.ID = intFromText(row.value(0));
        entry.Verein = intFromText(row.value(1));
        // Has to come before column 47 sets team.ID, since with an ID the team would no longer
        // take over the entry's name.
        entry.setName(row.value(2));
        for (int i = 3; i <= 8; ++i)
            entry.team.addRegular(intFromText(row.value(i)));
        // Column 9, the check sum, always follows from the codes.
        entry.team.BestDatum = storedDate(row.value(10));
        entry.setBestOrt(row.value(11));
        entry.team.gender = sexFromText(row.value(12));
        entry.team.discipline = disziFromText(row.value(13));
        entry.team.ageClass = akFromText(row.value(14));
        entry.team.Best = quint16(intFromText(row.value(15)));
        entry.aufgestellt = intFromText(row.value(16));
        for (int i = 0; i < FigureCodeList::Places; ++i)
            entry.setFigure(i, row.value(17 + i));
        // Read after the codes, which may have replaced the discipline letter of column 13 with
        // their own discipline; the team is compared with that final state.
        entry.team.ID = intFromText(row.value(47));
        if (entry.team.ID > 0) {
            // Without its team row, or when that is another team's
            // (ACTeamData::isTeamOf()), the entry keeps its own best result
            // and name. (A missing row reads as discipline 0.)
            ACTeamData stored;
            stored.ID = entry.team.ID;
            // The table of teams holds the discipline as a number, unlike the letter in the
            // entry's column 13.
            stored.discipline = intFromText(row.value(52));
            stored.Name = row.value(51);
            for (int i = 54; i <= 59; ++i)
                stored.addRegular(intFromText(row.value(i)));
            for (int i = 60; i <= 61; ++i)
                stored.addSubstitute(intFromText(row.value(i)));
            if (entry.team.takeStored(stored)) {
                // From here the team's row wins: its date, place and best result replace those
                // read from the entry's own columns.
                entry.team.BestDatum = storedDate(row.value(48));
                entry.setBestOrt(row.value(49));
                entry.team.Best = quint16(intFromText(row.value(50)));
                entry.team.discipline = stored.discipline;
                entry.team.Email = row.value(53);
            } else {
                // The entry goes on as one without a team, so assignCompetitorsToTeam() may give
                // it a new one.
                entry.team.ID = 0;
            }
        }
        if (teamFilter) {
            // The return leaves the row function and so skips this row alone; reading goes on with
            // the next.
            if (!entry.team.sameRegulars(filterTeam))
                return;
            if (entry.team.regulars != filterTeam.regulars)
                qDebug() << "ACCompetitorData::getACCompetitors team filter:" << entry.WbName
                         << filterTeam.regulars << entry.team.regulars;
        }
        read.append(entry);
    };
    if (!db || !db->queryRows(sql.constData(), readRow)) {
        qDebug("%s", qPrintable(QStringLiteral("getStarter failed: ") + (db ? db->lastError : QString())));
        return false;
    }
    // Handed over only after the whole query succeeded, so a failure halfway does not leave the
    // caller with some of the rows.
    list.append(read);
    return true;
}

// Gives the stored entries of exactly this team's athletes the team's ID and returns how many were
// stored that way. An unusable team ID or database gives -1, which differs from 0 for no entry
// assigned.
int ACCompetitorData::assignCompetitorsToTeam(MeldeListeDB* db, const ACTeamData& team)
{
    if (team.ID < 1 || !db)
        return -1;
    ACCompetitorData filter;
    filter.team.addRegulars(team.regulars);
    filter.setDisci(team.discipline, true);
    JorvDBList<ACCompetitorData> list;
    // A team without athletes names no entry: the query would return every
    // entry of its discipline.
    if (!filter.team.regulars.isEmpty())
        getACCompetitors(db, list, &filter, 0);
    // With one athlete the query matches every entry that starts with them;
    // only the entries of exactly the team's athletes belong to it.
    for (int i = list.size() - 1; i >= 0; --i) {
        // Runs from the back, so that a removal does not shift the indices still to be visited.
        if (!list.at(i).team.sameRegulars(filter.team))
            list.removeAt(i);
    }
    int withTeam = 0;
    int assigned = 0;
    for (ACCompetitorData& entry : list) {
        // An entry that already has a team is left with it and merely counted for the log, even if
        // it is this very team.
        if (entry.team.ID != 0) {
            ++withTeam;
            continue;
        }
        entry.team.ID = team.ID;
        // Through the veto hook; only a stored entry counts.
        if (db->updateStarter(entry))
            ++assigned;
    }
    qDebug("ACCompetitorData::assignCompetitorsToTeam %d found, %d withTeam, %d assigned", int(list.size()),
           withTeam, assigned);
    return assigned;
}
