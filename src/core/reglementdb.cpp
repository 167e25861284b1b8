/*
 * Reads the competition rules from their database: disciplines, age classes, figure counts,
 * exercises and the exercises that may follow one another. Rows become either value types or, for
 * the PointerList methods, records with fixed character buffers. Several getters go through
 * remember() with a key and a read function whose bool tells whether the reading succeeded; the
 * answers lie in remembered, which is emptied for a new file and when the last ReadScope ends. The
 * year and the disciplines are kept separately, and init() resets them. The year, taken from the
 * version text, also selects between old and new rules.
 */
#include "reglementdb.h"

#include <QDebug>

#include <cstdio>
#include <new>

namespace {

const char* const disziplinenTable = "Disziplinen";
const char* const figuresTable = "Figures";
const char* const standdrehungenTable = "Standdrehungen";
const char* const einzelnTable = "einzeln";
const char* const folgeuebungenTable = "Folgeuebungen";
const char* const taktischTable = "taktisch";
const char* const uebungenTable = "uebungen";
const char* const altersklassenTable = "Altersklassen";

// A row with fewer columns yields an empty text here instead of an index out of range.
QString column(const QStringList& row, int index)
{
    return index < row.size() ? row.at(index) : QString();
}

// Gives 0 when the version holds no valid date; isNewReglement() then answers with the old rules.
int yearOfVersion(const QString& version)
{
    char buffer[64];
    toCString(buffer, version, int(sizeof(buffer)));
    const QDate date = dateFromText(buffer);
    return date.isValid() ? date.year() : 0;
}

QString altersklassenStatement(int diszi, int ak)
{
    QString sql = QString::asprintf("SELECT * FROM %s ", altersklassenTable);
    // 0 stands for "any" in both parameters and adds no condition for that column.
    if (diszi != 0) {
        sql += QLatin1String(" WHERE ");
        // Rows stored under the character of discipline 0 apply to every discipline and are read
        // along. The brackets are needed because AND binds tighter than OR: without them the age
        // class would restrict only the second half.
        sql += QString::asprintf("( diszi = '%c' OR diszi = '%c' ) ", disziToChar(diszi), disziToChar(0));
        if (ak != 0) {
            sql += QLatin1String(" AND ");
            sql += QString::asprintf(" Ak = '%c'", akToChar(ak));
        }
    } else if (ak != 0) {
        sql += QLatin1String(" WHERE ");
        sql += QString::asprintf(" Ak = '%c'", akToChar(ak));
    }
    sql += QLatin1Char(';');
    return sql;
}

QString codesOfDisziStatement(const char* table, int diszi)
{
    // The doubled percent sign leaves a single one in the SQL, so the pattern matches every Nr
    // that begins with the discipline's character.
    return QString::asprintf("SELECT * FROM %s WHERE Nr LIKE '%c%%'; ", table, disziToChar(diszi));
}

// A typed text inside a LIKE pattern: the wildcards % and _ and the escape
// character itself are escaped, so the text matches only itself; the
// apostrophes are doubled for the literal. The clause that names the escape
// character follows the pattern only where something was escaped.
const QChar likeEscape = QLatin1Char('!');

// Turns "50%_a!" into "50!%!_a!!". escaped is only ever set to true here, so the caller has to
// start it as false.
QString likeLiteral(const QString& text, bool* escaped)
{
    QString pattern;
    pattern.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == likeEscape) {
            pattern += likeEscape;
            *escaped = true;
        }
        pattern += c;
    }
    return sqlQuoted(pattern);
}

// before and after go in unescaped, as they carry the wanted wildcards. Text with "%" on both
// sides of "5%" becomes "Text LIKE '%5!%%' ESCAPE '!' ", while Nr with "12" and a "%" after it
// becomes "Nr LIKE '12%' ". The closing blank lets the next condition follow directly.
QString likeClause(const QString& column, const QString& before, const QString& text, const QString& after)
{
    bool escaped = false;
    QString clause = column + QStringLiteral(" LIKE '") + before + likeLiteral(text, &escaped) + after
                     + QLatin1Char('\'');
    if (escaped)
        clause += QStringLiteral(" ESCAPE '") + likeEscape + QLatin1Char('\'');
    return clause + QLatin1Char(' ');
}

void logFailure(const char* caller, const QString& error)
{
    qDebug("%s failed: %s", caller, qPrintable(error));
}

} // namespace

ReglementDB::ReglementDB()
{
    expectedMagic = REGLEMENT_DB_MAGIC;
    createsMissingFile = false;
    // Another file, or the same one anew: nothing read before holds.
    connect(this, &JorvDB::newDB, this, [this] { remembered = Remembered(); });
}

ReglementDB::~ReglementDB()
{
    disziplinen.clear();
}

bool ReglementDB::init()
{
    bool ok = true;
    if (magic() != REGLEMENT_DB_MAGIC) {
        unlockRead(nullptr);
        qDebug("This is not a Reglement-DB\n");
        ok = false;
    }
    // The resets below also run for a file with the wrong magic, so that neither the disciplines
    // nor the year of the file before survive.
    reloadDisziplinen = true;
    unlockWrite(nullptr);
    reglementYear = -1;
    return ok;
}

int ReglementDB::readYear()
{
    // -1 means not read yet. The 0 of an unreadable version is kept like a real year, so the
    // version is not parsed again on each call.
    if (reglementYear == -1)
        reglementYear = yearOfVersion(version());
    return reglementYear;
}

bool ReglementDB::isNewReglement()
{
    return readYear() > 2007;
}

// Counts the year of the version itself, so 1 means valid until the end of that same year.
int ReglementDB::validityYears()
{
    switch (readYear()) {
    case 2020:
        return 2;
    case 2017:
    case 2022:
        return 3;
    default:
        return 1;
    }
}

QString ReglementDB::versionText()
{
    const QString text = version();
    const int year = yearOfVersion(text);
    // The first year is already counted, hence the -1: a version of 2022 with three years ends in
    // 2022 + 3 - 1 = 2024, one of 2020 with two years in 2021.
    return text + QStringLiteral(" - 31.12.%1").arg(year + validityYears() - 1);
}

int ReglementDB::basePoints(const ReglementDB* reglement)
{
    // No database gives the same 0 as the new rules; only a file of 2007 or earlier, or one
    // without a readable year, gives 200.
    if (!reglement)
        return 0;
    // Asking for the year reads the file; the answer does not change the rules.
    return const_cast<ReglementDB*>(reglement)->isNewReglement() ? 0 : 200;
}

// The numbers are those of getDisziplinen(), not team sizes: 5 is "4er Einrad" and so has four
// athletes, 7 is "6er Einrad" and has six. An unknown number counts as one athlete.
int ReglementDB::athletesPerDiszi(int diszi)
{
    switch (diszi) {
    case 2: return 2;
    case 3: return 1;
    case 4: return 4;
    case 5: return 4;
    case 6: return 6;
    case 7: return 6;
    default: return 1;
    }
}

const QList<JorvDBString>& ReglementDB::getDisziplinen()
{
    if (!reloadDisziplinen)
        return disziplinen;
    // Dropped before the query, so a failed or empty read is not repeated on each call; the list
    // then stays as it is until init() sets the flag again.
    reloadDisziplinen = false;
    disziplinen.clear();
    QueryResult result;
    if (query(QString::asprintf("SELECT * FROM %s ORDER BY art;", disziplinenTable), result)) {
        for (const QStringList& row : qAsConst(result.rows)) {
            // Column 0 holds the discipline and column 1 its name; a row without a name column is
            // left out.
            if (row.size() > 1)
                disziplinen.append(JorvDBString(row.at(1), disziFromText(row.at(0))));
        }
    } else {
        // Stands in for a table that cannot be read. It has no entry for discipline 3, so
        // disziName(3) is empty then.
        disziplinen.append(JorvDBString(QStringLiteral("1er Kunst"), 1));
        disziplinen.append(JorvDBString(QStringLiteral("2er Kunst"), 2));
        disziplinen.append(JorvDBString(QStringLiteral("4er Kunst"), 4));
        disziplinen.append(JorvDBString(QStringLiteral("4er Einrad"), 5));
        disziplinen.append(JorvDBString(QStringLiteral("6er Kunst"), 6));
        disziplinen.append(JorvDBString(QStringLiteral("6er Einrad"), 7));
    }
    return disziplinen;
}

QString ReglementDB::disziName(int diszi)
{
    for (const JorvDBString& entry : getDisziplinen()) {
        if (entry.id == diszi)
            return entry.text;
    }
    return QString();
}

void ReglementDB::getDisziAkList(QList<JorvDBString>& list)
{
    list.clear();
    const QList<JorvDBString> disciplines = getDisziplinen();
    for (const JorvDBString& discipline : disciplines) {
        QList<Altersklasse> classes;
        getAltersklassen(classes, discipline.id, 0);
        // Starting at 0 also leaves out an age class numbered 0, not just one that repeats the
        // number before it.
        int previous = 0;
        for (const Altersklasse& ageClass : qAsConst(classes)) {
            if (ageClass.ak == previous)
                continue;
            previous = ageClass.ak;
            // The combined ID pairs sex 2 with nameW and sex 1 with nameM. disziAkName() searches
            // by this ID, so its callers must number the sexes the same way.
            list.append(JorvDBString(discipline.text + QLatin1Char(' ') + ageClass.nameW,
                                     makeCombinedID(discipline.id, 2, ageClass.ak)));
            list.append(JorvDBString(discipline.text + QLatin1Char(' ') + ageClass.nameM,
                                     makeCombinedID(discipline.id, 1, ageClass.ak)));
        }
    }
}

QString ReglementDB::disziAkName(int combinedID)
{
    QList<JorvDBString> list;
    // Builds the full list for a single name, asking for the age classes of each discipline; a
    // caller that needs many names does better to fetch the list once.
    getDisziAkList(list);
    for (const JorvDBString& entry : qAsConst(list)) {
        if (entry.id == combinedID)
            return entry.text;
    }
    return QString();
}

QString ReglementDB::disziAkName(int diszi, int sex, int ak)
{
    return disziAkName(makeCombinedID(diszi, sex, ak));
}

// Scopes may be nested: each adds one to the counter, and only the end of the outermost empties
// the remembered answers. A null database makes the scope do nothing; any other has to outlive it.
ReglementDB::ReadScope::ReadScope(ReglementDB* db) : db(db)
{
    if (db)
        ++db->readScopes;
}

ReglementDB::ReadScope::~ReadScope()
{
    if (db && --db->readScopes == 0)
        db->remembered = Remembered();
}

void ReglementDB::getAltersklassen(QList<Altersklasse>& list, int diszi, int ak)
{
    remember(remembered.altersklassen, qMakePair(diszi, ak), list,
             [&](QList<Altersklasse>& read) { return readAltersklassen(read, diszi, ak); });
}

// Merges the rows of one age class into one entry. A row with count 0 gives the class its own ages
// and names, any other adds an allowance of that many athletes for its age range. Rows for ages 10
// to 12 with count 0 and 13 to 14 with count 1 make one class of 10 to 12 with one allowance for
// 13 to 14.
bool ReglementDB::readAltersklassen(QList<Altersklasse>& list, int diszi, int ak)
{
    list.clear();
    QueryResult result;
    if (!query(altersklassenStatement(diszi, ak), result))
        return false;
    for (const QStringList& row : qAsConst(result.rows)) {
        const int number = akFromText(column(row, 0));
        const int minAge = intFromText(column(row, 1));
        const int maxAge = intFromText(column(row, 2));
        const int count = intFromText(column(row, 4));
        const QString nameM = column(row, 5);
        const QString nameW = column(row, 6);

        // Points into list and would dangle after an append, so it is used up before the loop
        // reaches list.append().
        Altersklasse* found = nullptr;
        for (Altersklasse& ageClass : list) {
            if (ageClass.ak == number) {
                found = &ageClass;
                break;
            }
        }
        if (found) {
            if (count != 0) {
                found->allowances.append(AgeAllowance(count, minAge, maxAge));
            } else {
                // The rows come in no fixed order. If an allowance row came first, the class was
                // created with that row's ages, and the proper ones replace them here.
                found->minAge = minAge;
                found->maxAge = maxAge;
                found->nameM = nameM;
                found->nameW = nameW;
            }
            continue;
        }
        Altersklasse ageClass;
        ageClass.ak = number;
        ageClass.minAge = minAge;
        ageClass.maxAge = maxAge;
        ageClass.nameM = nameM;
        ageClass.nameW = nameW;
        if (count != 0)
            ageClass.allowances.append(AgeAllowance(count, minAge, maxAge));
        list.append(ageClass);
    }
    return true;
}

// Gives one record per row, so unlike in getAltersklassen() a class with allowances appears
// several times, each time with its own allowance number.
void ReglementDB::getAltersklassenList(PointerList<Altersklasse_t>& list, int diszi, int ak)
{
    list.clear();
    list.autoDelete = true;
    QueryResult result;
    if (!query(altersklassenStatement(diszi, ak), result))
        return;
    for (const QStringList& row : qAsConst(result.rows)) {
        Altersklasse_t* record = new (std::nothrow) Altersklasse_t;
        if (!record) {
            list.clear();
            return;
        }
        record->ak = akFromText(column(row, 0));
        record->minAge = intFromText(column(row, 1));
        record->maxAge = intFromText(column(row, 2));
        record->allowance = intFromText(column(row, 4));
        toCharBuffer(record->nameM, column(row, 5), int(sizeof(record->nameM)));
        toCharBuffer(record->nameW, column(row, 6), int(sizeof(record->nameW)));
        list.append(record);
        // Without a discipline the statement matches the rows of all disciplines; only the first
        // one read is wanted then.
        if (diszi == 0)
            break;
    }
}

int ReglementDB::getFigureCount(int diszi, int ak, int* maxOnOneBike, int* minOnOneBike)
{
    FigureCount answer;
    remember(remembered.figureCounts, qMakePair(diszi, ak), answer,
             [&](FigureCount& read) { return readFigureCount(diszi, ak, read); });
    if (maxOnOneBike)
        *maxOnOneBike = answer.maxOnOneBike;
    if (minOnOneBike)
        *minOnOneBike = answer.minOnOneBike;
    return answer.count;
}

// Answers from the table where it can, otherwise from the figures below. The result tells only
// whether the query ran: a missing row is a valid answer, while after a failed query the answer is
// filled in all the same but reported as false.
bool ReglementDB::readFigureCount(int diszi, int ak, FigureCount& answer)
{
    QueryResult result;
    const QString sql = QString::asprintf("SELECT * FROM %s WHERE diszi = '%c' AND ak = '%c';",
                                          figuresTable, disziToChar(diszi), akToChar(ak));
    const bool read = query(sql, result);
    if (read && !result.rows.isEmpty() && result.rows.first().size() >= 3) {
        const QStringList& row = result.rows.first();
        const int count = intFromText(row.at(2));
        // A stored -1 means that the table gives no count, and the built-in figures apply as they
        // do for a missing row.
        if (count != -1) {
            answer.count = count;
            answer.minOnOneBike = intFromText(column(row, 4));
            answer.maxOnOneBike = intFromText(column(row, 5));
            return true;
        }
    }

    const bool newRules = isNewReglement();
    // Age classes up to 5 get the lower figures. In discipline 2 under the new rules, class 5 has
    // 20 figures with 4 to 12 on one bike, and class 6 has 25 with 8 to 15.
    const bool older = ak > 5;
    int count = -1;
    int minBike = 0;
    int maxBike = 0;
    switch (diszi) {
    case 1:
        count = newRules ? (older ? 30 : 25) : (older ? 28 : 22);
        break;
    case 2:
        if (newRules) {
            count = older ? 25 : 20;
            minBike = older ? 8 : 4;
            maxBike = older ? 15 : 12;
        } else {
            count = older ? 22 : 18;
            minBike = older ? 11 : 9;
            maxBike = older ? 13 : 11;
        }
        break;
    case 4: case 5: case 6: case 7:
        // Only the classes up to 5 under the old rules get 22; the bike limits stay 0 for these
        // disciplines.
        count = (newRules || older) ? 25 : 22;
        break;
    // An unknown discipline keeps the count -1, which callers have to tell from a real number.
    default:
        break;
    }
    answer.count = count;
    answer.minOnOneBike = minBike;
    answer.maxOnOneBike = maxBike;
    return read;
}

// Reads a table that mixes exercise numbers with a limit and fills whichever of the three outputs
// is not null. Returns the limit, 0 when no row states one, or -1 when the query failed.
int ReglementDB::readNumberList(const char* table, const char* caller, int diszi, QList<int>* numbers,
                                QList<FigureCode>* codes, PointerList<UebungNr_t>* plain)
{
    QueryResult result;
    if (!query(codesOfDisziStatement(table, diszi), result)) {
        logFailure(caller, lastError);
        return -1;
    }
    int allowed = 0;
    for (const QStringList& row : qAsConst(result.rows)) {
        const QString first = column(row, 0);
        const int v = intFromText(first);
        // Numbers up to 999 are no exercises: their last digit is the limit, so 103 allows 3. If
        // there are several such rows, the last one read counts.
        if (v <= 999) {
            allowed = v % 10;
            continue;
        }
        if (numbers)
            numbers->append(v);
        if (codes)
            codes->append(FigureCode(first));
        if (plain) {
            UebungNr_t* element = new (std::nothrow) UebungNr_t;
            if (!element) {
                plain->clear();
                return allowed;
            }
            toCharBuffer(element->Nr, first, int(sizeof(element->Nr)));
            plain->append(element);
        }
    }
    return allowed;
}

int ReglementDB::getTurnsOnSpotList(QList<int>& list, int diszi)
{
    // List and limit come from the same read and are remembered as a pair. A limit of -1 marks a
    // failed query, hence the test for 0 or more.
    QPair<QList<int>, int> answer;
    remember(remembered.turnsOnSpot, diszi, answer, [&](QPair<QList<int>, int>& read) {
        read.second = readNumberList(standdrehungenTable, "getTurnsOnSpotList", diszi, &read.first, nullptr, nullptr);
        return read.second >= 0;
    });
    list = answer.first;
    return answer.second;
}

int ReglementDB::getStanddrehungen(PointerList<UebungNr_t>& list, int diszi)
{
    // Emptied before the query, so a failed read leaves no records of an earlier call; the same
    // holds for getEinzeln().
    list.clear();
    list.autoDelete = true;
    return readNumberList(standdrehungenTable, "getStanddrehungen", diszi, nullptr, nullptr, &list);
}

int ReglementDB::getSeparateList(QList<FigureCode>& list, int diszi)
{
    QPair<QList<FigureCode>, int> answer;
    remember(remembered.separate, diszi, answer, [&](QPair<QList<FigureCode>, int>& read) {
        read.second = readNumberList(einzelnTable, "getSeparateList", diszi, nullptr, &read.first, nullptr);
        return read.second >= 0;
    });
    list = answer.first;
    return answer.second;
}

int ReglementDB::getEinzeln(PointerList<UebungNr_t>& list, int diszi)
{
    list.clear();
    list.autoDelete = true;
    return readNumberList(einzelnTable, "getEinzeln", diszi, nullptr, nullptr, &list);
}

// A code without rows is no failure: the result is true, with anzahl 0 and no ziffern. The code is
// set even if the query fails.
bool ReglementDB::getTaktisch(TaktischEntry& entry, const FigureCode& code)
{
    entry.code = code;
    entry.anzahl = 0;
    entry.ziffern.clear();
    const QString sql = QStringLiteral("SELECT anzahl, Ziffer FROM %1 WHERE Nr=%2 ORDER BY anzahl;")
                            .arg(QLatin1String(taktischTable), sqlLiteral(code.text()));
    QueryResult result;
    if (!query(sql, result))
        return false;
    // The rows are sorted by anzahl, so the first holds the smallest, and ziffern follows the same
    // ascending order.
    if (!result.rows.isEmpty())
        entry.anzahl = intFromText(column(result.rows.first(), 0));
    for (const QStringList& row : qAsConst(result.rows))
        entry.ziffern.append(pointsFromText(column(row, 1)));
    return true;
}

bool ReglementDB::getUebungen(QList<Uebung>& list, const UebungFilter* filter)
{
    // The exercises of a discipline, as a score sheet asks for them.
    const bool disciplineOnly = filter && filter->numberPrefix.isEmpty() && filter->textPart.isEmpty()
                                && filter->exactPoints == 0 && filter->minPoints == 0 && filter->maxPoints == 0;
    // The remembered lists are keyed by the discipline alone, so a filter with any further
    // condition, or none at all, has to read directly. A new field in the filter must be added to
    // the test above, or its condition would be ignored for a remembered list.
    if (!disciplineOnly)
        return readUebungen(list, filter);
    return remember(remembered.uebungen, filter->discipline, list,
                    [&](QList<Uebung>& read) { return readUebungen(read, filter); });
}

bool ReglementDB::readUebungen(QList<Uebung>& list, const UebungFilter* filter)
{
    list.clear();
    QString sql = QStringLiteral("SELECT Nr, Text, Ziffer FROM ") + QLatin1String(uebungenTable);
    if (filter) {
        QString prefix = filter->numberPrefix;
        // A given number prefix replaces the discipline entirely. Otherwise the exercise numbers
        // are selected by their first digit, 1 to 7, with 0 for any discipline outside that range.
        if (prefix.isEmpty()) {
            const int d = filter->discipline;
            prefix = QString::number((d >= 1 && d <= 7) ? d : 0);
        }
        // Typed texts go between apostrophes and match only themselves.
        sql += QStringLiteral(" WHERE ") + likeClause(QStringLiteral("Nr"), QString(), prefix, QStringLiteral("%"));
        if (!filter->textPart.isEmpty()) {
            sql += QStringLiteral("AND ")
                   + likeClause(QStringLiteral("Text"), QStringLiteral("%"), filter->textPart, QStringLiteral("%"));
            qDebug("Querytext=%s->%s", qPrintable(filter->textPart), qPrintable(sql));
        }
        // 0 means "not set" for all three values, so a limit of exactly 0 cannot be asked for. An
        // exact value wins over the limits; both limits, say 2 and 3.5, give "BETWEEN  2.00 and
        // 3.50".
        if (filter->exactPoints != 0)
            sql += QString::asprintf("AND Ziffer = %5.2f ", filter->exactPoints);
        else if (filter->minPoints != 0 && filter->maxPoints != 0)
            sql += QString::asprintf("AND Ziffer BETWEEN %5.2f and %5.2f ", filter->minPoints, filter->maxPoints);
        else if (filter->minPoints != 0)
            sql += QString::asprintf("AND Ziffer >= %5.2f ", filter->minPoints);
        else if (filter->maxPoints != 0)
            sql += QString::asprintf("AND Ziffer <= %5.2f ", filter->maxPoints);
    }
    sql += QStringLiteral(" ORDER BY Nr;");

    QueryResult result;
    if (!query(sql, result)) {
        logFailure("getUebungen", lastError);
        return false;
    }
    for (const QStringList& row : qAsConst(result.rows)) {
        Uebung uebung;
        uebung.code = column(row, 0);
        uebung.text = column(row, 1);
        // Scales the number from pointsFromText() down by 100, so 340 becomes 3.4.
        uebung.points = pointsFromText(column(row, 2)) / 100.0;
        // Only logged: an exercise without a text still goes into the list.
        if (uebung.text.isEmpty())
            qDebug("%s no data", qPrintable(column(row, 0)));
        list.append(uebung);
    }
    return true;
}

bool ReglementDB::getRestrictedPassagesList(QList<RestrictedPassage>& list, int diszi)
{
    return remember(remembered.passages, diszi, list,
                    [&](QList<RestrictedPassage>& read) { return readRestrictedPassages(read, diszi); });
}

bool ReglementDB::readRestrictedPassages(QList<RestrictedPassage>& list, int diszi)
{
    list.clear();
    QueryResult result;
    if (!query(codesOfDisziStatement(folgeuebungenTable, diszi), result)) {
        logFailure("getRestrictedPassagesList", lastError);
        return false;
    }
    bool ok = true;
    for (const QStringList& row : qAsConst(result.rows)) {
        RestrictedPassage passage;
        passage.code = column(row, 0);
        // Takes every column after the first as a follower, however many the table has, whereas
        // getUebergaenge() reads exactly six.
        for (int i = 1; i < row.size(); ++i)
            passage.followers.append(intFromText(row.at(i)));
        if (passage.code.isSet() && !passage.followers.isEmpty()) {
            list.append(passage);
        } else {
            // An unusable row is left out and the others are still delivered, but the result turns
            // false. A caller can therefore get a filled list together with a failure.
            qWarning("getRestrictedPassagesList failed");
            ok = false;
        }
    }
    return ok;
}

bool ReglementDB::getUebergaenge(PointerList<Folgeuebung_t>& list, int diszi)
{
    list.clear();
    list.autoDelete = true;
    QueryResult result;
    if (!query(codesOfDisziStatement(folgeuebungenTable, diszi), result)) {
        qDebug("%s", qPrintable(QStringLiteral("getUebergänge failed: ") + lastError));
        return false;
    }
    for (const QStringList& row : qAsConst(result.rows)) {
        Folgeuebung_t* record = new (std::nothrow) Folgeuebung_t;
        if (!record) {
            list.clear();
            return false;
        }
        toCharBuffer(record->Nr, column(row, 0), int(sizeof(record->Nr)));
        // A missing column is read as an empty text. The cast to qint16 keeps only numbers up to
        // 32767 intact.
        for (int i = 0; i < 6; ++i)
            record->follow[i] = qint16(intFromText(column(row, i + 1)));
        list.append(record);
    }
    return true;
}
