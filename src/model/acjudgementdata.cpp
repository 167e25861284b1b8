/*
 * Keeps one jury's judgement of a score sheet in memory, converts it to and from the plain record
 * and stores it in table "wertung", with its times in table "zeiten" under the same ID. The marks
 * lie in one vector: StartMark, exercises 1 to 30, then EndMark, whose bytes can also flag the
 * percentage form, in which exercise marks carry points and a factor. Storing builds one
 * positional statement from these marks, and reading takes the columns apart again by position, so
 * table layout, statement and reader must change together. The stores write times just for aborted
 * and final judgements. Row IDs are reused by SQLite, which is why inserting and deleting also
 * clear what belongs to an ID elsewhere.
 */
#include "model/acjudgementdata.h"

#include "core/helpers.h"
#include "core/jorvdb.h"
#include "core/localtime.h"
#include "core/recordtable.h"
#include "model/acjudgementlist.h"
#include "model/officedecisions.h"

#include <QDebug>

#include <cstring>

namespace {

// The two tables are joined by ID: a row of "zeiten" carries the ID of its judgement in "wertung".
// No foreign key ties them, so the code here has to keep them in step.
const char* const wertungTable = "wertung";
const char* const zeitenTable = "zeiten";

// The four bytes that mark a judgement in percentage form (in mark 31).
const quint8 percentMarker[4] = {0x19, 0x09, 0x13, 0x40};

// Returns a copy, and an all-zero mark for an index outside the vector. Readers go through this so
// that a marks vector shorter than MarkCount counts as zeros instead of being read past its end.
ACJudgementMark markOf(const QVector<ACJudgementMark>& marks, int index)
{
    return index >= 0 && index < marks.size() ? marks.at(index) : ACJudgementMark();
}

// Decides whether insertIntoDB() and updateInDB() write a row of times.
bool storesTimes(int state)
{
    return state == JudgementAborted || state == JudgementFinal;
}

// Whether the ASCII text, simplified (QString::simplified), equals other;
// without building the simplified text.
bool simplifiedEquals(const char* ascii, const QString& other)
{
    // The ASCII blanks that QString::simplified() folds: space and the range from tab to carriage
    // return. Blanks beyond ASCII are not covered, so the caller checks with isAscii() first.
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    const char* p = ascii;
    while (blank(*p))
        ++p;
    int i = 0;
    const int n = other.size();
    while (*p) {
        char c = *p++;
        // A run of blanks counts as one space, and a run at the end as nothing: "  a \t b " is
        // compared as "a b". The leading run was skipped before the loop.
        if (blank(c)) {
            while (blank(*p))
                ++p;
            if (!*p)
                break;
            c = ' ';
        }
        if (i >= n || other.at(i) != QLatin1Char(c))
            return false;
        ++i;
    }
    // The text has ended; other must have ended too, otherwise it has a longer tail.
    return i == n;
}

// The cast matters where char is signed: a byte of 0x80 or more would then be negative and pass
// the comparison.
bool isAscii(const char* text)
{
    for (; *text; ++text) {
        if (uchar(*text) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// ACJudgementMark

int absenceMarkOf(const WertungList& judgements)
{
    // Gives a common absence state for a sheet's judgements, or 0 as soon as one entry is null or
    // in another state; an empty list also gives 0. Absent outranks attest: attest, absent, attest
    // gives JudgementAbsent, because once mark holds that value it is no longer overwritten.
    int mark = 0;
    for (const Wertung_t* judgement : judgements.items) {
        if (!judgement || (judgement->State != JudgementAttest && judgement->State != JudgementAbsent))
            return 0;
        if (mark != JudgementAbsent)
            mark = judgement->State;
    }
    return mark;
}

void ACJudgementMark::clear()
{
    *this = ACJudgementMark();
}

bool ACJudgementMark::isEmpty() const
{
    // Compares with a default mark, so a mark with nothing but a factor P or a tactical count is
    // not empty.
    return *this == ACJudgementMark();
}

bool ACJudgementMark::operator==(const ACJudgementMark& other) const
{
    return X == other.X && W == other.W && S == other.S && O == other.O && P == other.P
           && tacticalCount == other.tacticalCount && tacticalPoints == other.tacticalPoints;
}

// Adds the four deduction counts and the tactical points. P and tacticalCount keep the values of
// the left side. The sums stay in the width of their fields and wrap: 250 + 10 in X gives 4.
ACJudgementMark& ACJudgementMark::operator+=(const ACJudgementMark& other)
{
    X = quint8(X + other.X);
    W = quint8(W + other.W);
    S = quint8(S + other.S);
    O = quint8(O + other.O);
    tacticalPoints = quint16(tacticalPoints + other.tacticalPoints);
    return *this;
}

// The index order 0 to 6 is shared with fieldText(), which formats 5 and 6 specially. An unknown
// index yields 0 rather than an error.
int ACJudgementMark::value(int index) const
{
    switch (index) {
    case 0: return X;
    case 1: return W;
    case 2: return S;
    case 3: return O;
    case 4: return P;
    case 5: return tacticalCount;
    case 6: return tacticalPoints;
    default: return 0;
    }
}

// With hideZero a zero becomes an empty string, whichever field it is. Otherwise a tactical count
// of 2 reads "+2", tactical points go through formatPoints(), and the rest are plain numbers.
QString ACJudgementMark::fieldText(int index, bool hideZero) const
{
    const int v = value(index);
    if (hideZero && v == 0)
        return QString();
    if (index == 5)
        return QLatin1Char('+') + QString::number(v);
    if (index == 6)
        return QString::fromLatin1(formatPoints(v));
    return QString::number(v);
}

// Weights the counts: X = 2, W = 1, O = 1 gives 40 + 50 + 200 = 290. This has a meaning only
// outside the percentage form, where X and W of an exercise are the two bytes of its points.
int ACJudgementMark::deduction() const
{
    return X * 20 + W * 50 + S * 100 + O * 200;
}

// ---------------------------------------------------------------------------
// ACJudgementTimes

bool ACJudgementTimes::isSet() const
{
    // A negative u1 to u6 does not count as set, whereas total counts with any value but zero.
    return total != 0 || u1 > 0 || u2 > 0 || u3 > 0 || u4 > 0 || u5 > 0 || u6 > 0;
}

bool ACJudgementTimes::operator==(const ACJudgementTimes& other) const
{
    return total == other.total && u1 == other.u1 && u2 == other.u2 && u3 == other.u3 && u4 == other.u4
           && u5 == other.u5 && u6 == other.u6;
}

// ---------------------------------------------------------------------------
// ACJudgementData

ACJudgementData::ACJudgementData() : marks(MarkCount)
{
    // The vector already has MarkCount elements here; clear() fills the existing ones and does not
    // change the size.
    clear();
}

// Starts from the default constructor, so marks the plain record says nothing about stay zero. The
// record's exercise array counts from 0, the marks vector from 1, hence the shift by one.
ACJudgementData::ACJudgementData(const Wertung_t& plain) : ACJudgementData()
{
    ID = plain.ID;
    WbID = plain.WbID;
    WettID = plain.WettID;
    Startnummer = plain.Startnummer;
    State = plain.State;
    Gericht = plain.Gericht;
    AbzugSchw = plain.AbzugSchw;
    AbzugAusf = plain.AbzugAusf;
    setTimeStampSeconds(stampSeconds(plain));
    Ansager = fromText(plain.Ansager, int(sizeof(plain.Ansager)));
    Schreiber = fromText(plain.Schreiber, int(sizeof(plain.Schreiber)));
    Obmann = fromText(plain.Obmann, int(sizeof(plain.Obmann)));
    times.total = plain.total;
    times.u1 = plain.u1;
    times.u2 = plain.u2;
    times.u3 = plain.u3;
    times.u4 = plain.u4;
    times.u5 = plain.u5;
    times.u6 = plain.u6;

    const auto take = [](ACJudgementMark& mark, const WertungMark_t& from) {
        mark.X = from.X;
        mark.W = from.W;
        mark.S = from.S;
        mark.O = from.O;
        mark.P = from.P;
    };
    take(marks[StartMark], plain.A);
    for (int i = 0; i < 30; ++i)
        take(marks[i + 1], plain.Uebung[i]);
    take(marks[EndMark], plain.E);
    // The record lists tactical values as separate triples, each naming its exercise in LFD.
    // Unused triples have LFD 0 and are skipped, as are numbers above 30; LFD = 4 lands in
    // marks[4].
    for (const WertungTactical_t& t : plain.T) {
        if (t.LFD < 1 || t.LFD > 30)
            continue;
        marks[t.LFD].tacticalCount = t.CNT;
        marks[t.LFD].tacticalPoints = quint16(t.PKT);
    }
}

// Leaves the statement text, lastError and the remembered time stamp alone. The latter does no
// harm, since timeStampSeconds() returns 0 for an invalid stamp before it looks at it.
void ACJudgementData::clear()
{
    WbID = 0;
    WettID = 0;
    Startnummer = 0;
    Gericht = 0;
    State = 0;
    AbzugSchw = 0;
    AbzugAusf = 0;
    times = ACJudgementTimes();
    marks.fill(ACJudgementMark());
    timeStamp = QDateTime();
    Ansager.clear();
    Schreiber.clear();
    Obmann.clear();
    ID = 0;
}

// Gives 0 for an invalid stamp. The conversion from local time is remembered together with the
// stamp it belongs to, and comparing the two notices when timeStamp was assigned directly, so
// nobody has to reset the remembered value.
qint64 ACJudgementData::timeStampSeconds() const
{
    if (!timeStamp.isValid())
        return 0;
    if (!knownStamp.isValid() || timeStamp != knownStamp) {
        knownStamp = timeStamp;
        knownSeconds = timeStamp.toSecsSinceEpoch();
    }
    return knownSeconds;
}

// Remembers the seconds along with the stamp, so the next timeStampSeconds() returns exactly this
// number without converting back. Passing 0 makes a valid stamp of 1970, which isEqual() still
// treats like an unset one, as both give 0 seconds.
void ACJudgementData::setTimeStampSeconds(qint64 seconds)
{
    timeStamp = QDateTime::fromSecsSinceEpoch(seconds);
    knownStamp = timeStamp;
    knownSeconds = seconds;
}

bool ACJudgementData::isEqual(const ACJudgementData& other) const
{
    // Time stamps compare as stored: whole seconds.
    return WbID == other.WbID && ID == other.ID && WettID == other.WettID && Startnummer == other.Startnummer
           && timeStampSeconds() == other.timeStampSeconds() && Gericht == other.Gericht && State == other.State
           && AbzugSchw == other.AbzugSchw && AbzugAusf == other.AbzugAusf && marks == other.marks
           && Ansager == other.Ansager && Schreiber == other.Schreiber && Obmann == other.Obmann
           && times == other.times;
}

bool ACJudgementData::isEqual(const Wertung_t& plain) const
{
    // Compares after conversion, so the plain record's tactical triples with an exercise number
    // outside 1 to 30 play no part.
    return isEqual(ACJudgementData(plain));
}

// Packs the sums into one number: X in bits 0 to 7, W in 8 to 15, S in 16 to 23, O in 24 to 31 and
// the tactical points in 48 to 63. Each count sum is kept in 8 bits and wraps at 256, the tactical
// sum in 16 bits.
quint64 ACJudgementData::sumMarks() const
{
    quint8 x = 0, w = 0, s = 0, o = 0;
    quint16 tactical = 0;
    for (const ACJudgementMark& m : marks) {
        x = quint8(x + m.X);
        w = quint8(w + m.W);
        s = quint8(s + m.S);
        o = quint8(o + m.O);
        tactical = quint16(tactical + m.tacticalPoints);
    }
    // In percentage form the exercises hold points in X and W, and EndMark holds the marker bytes,
    // so adding them up would give nonsense. The start mark's counts then stand alone; the
    // tactical sum is kept from the loop.
    if (isPercentForm()) {
        const ACJudgementMark first = markOf(marks, StartMark);
        x = first.X;
        w = first.W;
        s = first.S;
        o = first.O;
    }
    return quint64(x) | (quint64(w) << 8) | (quint64(s) << 16) | (quint64(o) << 24) | (quint64(tactical) << 48);
}

// Relies on the tactical points being the topmost 16 bits of sumMarks(), with nothing above them
// to mask off.
int ACJudgementData::tacticalSum() const
{
    return int(sumMarks() >> 48);
}

// All four bytes must match; one differing byte makes it an ordinary judgement whose end mark
// holds real counts.
bool ACJudgementData::isPercentForm() const
{
    const ACJudgementMark end = markOf(marks, EndMark);
    return end.X == percentMarker[0] && end.W == percentMarker[1] && end.S == percentMarker[2]
           && end.O == percentMarker[3];
}

// Overwrites the counts of EndMark, so deductions noted there are lost. The vector is grown first
// because writing to an element it does not have is not allowed. Has to come before
// setPercentMarks(), which refuses a judgement without the marker.
void ACJudgementData::setPercentForm()
{
    if (marks.size() < MarkCount)
        marks.resize(MarkCount);
    ACJudgementMark& end = marks[EndMark];
    end.X = percentMarker[0];
    end.W = percentMarker[1];
    end.S = percentMarker[2];
    end.O = percentMarker[3];
}

void ACJudgementData::percentMarks(QList<PercentEntry>& list) const
{
    list.clear();
    if (!isPercentForm())
        return;
    for (int i = 1; i <= 30; ++i) {
        const ACJudgementMark m = markOf(marks, i);
        // A factor of 0 marks an unused exercise. It is left out, so a position in the list need
        // not be the exercise number minus one.
        if (m.P == 0)
            continue;
        // X is the high and W the low byte of the points in hundredths: X = 2 and W = 238 give
        // 750, that is 7.5 points.
        const int points = (int(m.X) << 8) | int(m.W);
        list.append(qMakePair(int(m.P), points / 100.0));
    }
}

// Stores the list from exercise 1 on and puts the weighted total into AbzugSchw. With more than 30
// entries the first 30 are still stored, the rest ignored, and the result is false. S and O of the
// exercises are not touched.
bool ACJudgementData::setPercentMarks(const QList<PercentEntry>& list)
{
    if (!isPercentForm())
        return false;
    qint64 sum = 0;
    for (int i = 0; i < 30; ++i) {
        ACJudgementMark& m = marks[i + 1];
        if (i < list.size()) {
            const int factor = list.at(i).first;
            // Points to the nearest tenth, in hundredths.
            const int v = roundHalfEven(list.at(i).second * 10.0) * 10;
            // For factor 30 and 7.5 points, v is 750: P = 30, X = 2, W = 238, and 30 * 750 / 100 =
            // 225 goes into the sum, fractions cut off per entry. The factor has to fit 8 bits and
            // v 16 bits for percentMarks() to read back the same values.
            m.P = quint8(factor & 0xff);
            m.X = quint8((v >> 8) & 0xff);
            m.W = quint8(v & 0xff);
            sum += (qint64(factor) * v) / 100;
        } else {
            // Clears what an earlier, longer list left behind; a remaining factor would make
            // percentMarks() report the exercise again.
            m.X = 0;
            m.W = 0;
            m.P = 0;
        }
    }
    AbzugSchw = qint32(sum);
    return list.size() <= 30;
}

Wertung_t ACJudgementData::toWertung() const
{
    return toWertung(timeStampSeconds());
}

// Takes the seconds from the caller, so that sqlInsertUpdate() can use one and the same stamp for
// both statements it compares.
Wertung_t ACJudgementData::toWertung(qint64 stampSeconds) const
{
    Wertung_t w;
    // Zeroes the whole record, which also leaves each unused tactical triple with LFD 0, the value
    // the reading side skips.
    memset(&w, 0, sizeof(w));
    w.ID = ID;
    w.WbID = WbID;
    w.WettID = WettID;
    w.Startnummer = Startnummer;
    w.State = State;
    w.Gericht = Gericht;
    w.AbzugSchw = AbzugSchw;
    w.AbzugAusf = AbzugAusf;
    w.timeStamp = qint32(stampSeconds);
    toCString(w.Ansager, Ansager, int(sizeof(w.Ansager)));
    toCString(w.Schreiber, Schreiber, int(sizeof(w.Schreiber)));
    toCString(w.Obmann, Obmann, int(sizeof(w.Obmann)));
    w.total = quint16(quint32(times.total) & 0xffff);
    w.u1 = times.u1;
    w.u2 = times.u2;
    w.u3 = times.u3;
    w.u4 = times.u4;
    w.u5 = times.u5;
    w.u6 = times.u6;

    const auto put = [](WertungMark_t& to, const ACJudgementMark& mark) {
        to.X = mark.X;
        to.W = mark.W;
        to.S = mark.S;
        to.O = mark.O;
        to.P = mark.P;
    };
    put(w.A, markOf(marks, StartMark));
    for (int i = 0; i < 30; ++i)
        put(w.Uebung[i], markOf(marks, i + 1));
    put(w.E, markOf(marks, EndMark));

    // Packs the marks that have a tactical count into the record's few triples, in ascending
    // exercise order, the same order as sqlInsertUpdate() writes them. Tactical points without a
    // count are not carried over. When the triples run out, the remaining ones are dropped with a
    // warning.
    int used = 0;
    for (int j = 0; j < marks.size(); ++j) {
        const ACJudgementMark& m = marks.at(j);
        if (m.tacticalCount == 0)
            continue;
        if (used == MaxTactical) {
            qWarning("ACJudgementData::toWertung too many tactical!");
            break;
        }
        w.T[used].PKT = m.tacticalPoints;
        w.T[used].LFD = quint8(j);
        w.T[used].CNT = m.tacticalCount;
        ++used;
    }
    return w;
}

// Builds the store statement and keeps it in sql. The INSERT names no columns, so the values have
// to follow the table's column order exactly, one for each column; see createStatement() for that
// order.
QString ACJudgementData::sqlInsertUpdate()
{
    QString s;
    s.reserve(1024);
    const auto add = [&s](qint64 n) {
        s += QLatin1String(", ");
        appendNumber(s, n);
    };
    s += QLatin1String("INSERT OR REPLACE INTO ") + QLatin1String(wertungTable) + QLatin1String(" VALUES ( ");
    // NULL lets SQLite assign a row ID. With an ID of 1 or more, REPLACE overwrites the row of
    // that ID.
    if (ID < 1)
        s += QLatin1String("NULL");
    else
        appendNumber(s, ID);
    const qint64 stamp = timeStampSeconds();
    for (qint64 n : {qint64(WbID), qint64(WettID), qint64(Startnummer), stamp, qint64(State),
                     qint64(Gericht)})
        add(n);
    for (const QString* name : {&Ansager, &Schreiber, &Obmann})
        s += QLatin1String(", ") + sqlSafeLiteral(*name);
    add(AbzugSchw);
    add(AbzugAusf);

    const auto addMark = [&s, &add](const ACJudgementMark& m, bool withP) {
        add(m.X);
        add(m.W);
        add(m.S);
        add(m.O);
        if (withP)
            add(m.P);
        // The blanks are part of the format: sql is compared with the simplified text of
        // sqlWertung(), so a blank added or removed here makes the two differ.
        s += QLatin1Char(' ');
    };
    // The exercises come first in the table and the start and end marks after them, unlike in the
    // vector. The latter two have no column for P.
    for (int i = 1; i <= 30; ++i)
        addMark(markOf(marks, i), true);
    addMark(markOf(marks, StartMark), false);
    addMark(markOf(marks, EndMark), false);

    int used = 0;
    for (int j = 0; j < marks.size(); ++j) {
        const ACJudgementMark& m = marks.at(j);
        if (m.tacticalCount == 0)
            continue;
        add(j);
        add(m.tacticalCount);
        add(m.tacticalPoints);
        s += QLatin1Char(' ');
        ++used;
    }
    if (used > MaxTactical)
        qWarning("ACJudgementData::sqlInsertUpdate too many tactical!");
    // Fills up with empty triples, so that the number of values stays the same however many
    // exercises have tactical marks.
    for (; used < MaxTactical; ++used)
        s += QLatin1String(", 0, 0, 0 ");
    s += QLatin1String(");");
    sql = s;

    // The plain record must give the same statement.
    Wertung_t plain = toWertung(stamp);
    char buffer[WERTUNG_SQL_BUFFER_SIZE];
    sqlWertung(buffer, &plain);
    // The cheap comparison settles the usual case without building a string. Text beyond ASCII,
    // such as a name with an umlaut, or a mismatch takes the slower way through QString. A
    // difference is just logged; the statement of this object is returned either way.
    if (!isAscii(buffer) || !simplifiedEquals(buffer, sql)) {
        const QString other = fromText(buffer).simplified();
        if (other != sql) {
            qDebug("%s", qPrintable(QStringLiteral("SQL statement differ ACJudgementData:") + sql));
            qDebug("%s", qPrintable(QStringLiteral("Wertung:") + other));
        }
    }
    return sql;
}

// Always makes a new row and gives its ID, or -1 without a sheet (WbID below 1), without a
// database or when storing fails. The object's stamp is renewed even if the store then fails.
int ACJudgementData::insertIntoDB(JorvDB* db, qint64 notBefore)
{
    if (WbID < 1 || !db)
        return -1;
    // Must precede sqlInsertUpdate(): with an old ID still set the statement would replace that
    // row instead of adding one.
    ID = 0;
    // Whole seconds: the stamp as it is stored.
    setTimeStampSeconds(qMax(QDateTime::currentSecsSinceEpoch(), notBefore));
    const QString statement = sqlInsertUpdate();
    // The judgement and its times are stored together or not at all.
    int rowId = -1;
    const bool stored = db->inSavepoint("store_judgement", [&] {
        if (!db->exec(statement, &rowId))
            return false;
        // A row ID freed earlier (also by another program) may have left a
        // name of the office's decisions behind: this row is none.
        const QString forget = OfficeDecisions::forgetRowStatement(db, rowId);
        if (!forget.isEmpty() && !db->exec(forget))
            return false;
        // Without times, a row ID freed earlier may have left times behind.
        return storesTimes(State) ? writeTimes(db, rowId, times) : deleteTimes(db, rowId);
    });
    // A COMMIT refused after the INSERT ran leaves no row.
    return RecordTable::insertedId(ID, stored ? rowId : -1);
}

// Writes the whole row anew under its ID and keeps the time stamp. As the statement is an INSERT
// OR REPLACE, a row deleted in the meantime comes back instead of causing an error.
bool ACJudgementData::updateInDB(JorvDB* db)
{
    // Without an ID the statement would hold NULL and add a second row instead of changing one.
    if (ID < 1) {
        lastError = 9;
        return false;
    }
    if (!db)
        return false;
    const QString statement = sqlInsertUpdate();
    if (!storesTimes(State))
        return db->exec(statement);
    return db->inSavepoint("store_judgement", [&] { return db->exec(statement) && writeTimes(db, ID, times); });
}

void ACJudgementData::dump() const
{
    qDebug("ACJudgementData: %d %d %d %d", ID, WbID, WettID, Startnummer);
    qDebug("%s jury=%d state=%d devalDifficulty=%d devalPerformance=%d",
           qPrintable(timeStamp.toString(Qt::ISODate)), Gericht, State, AbzugSchw, AbzugAusf);
    qDebug("Announcer=%s Writer=%s Chief=%s", qPrintable(Ansager), qPrintable(Schreiber), qPrintable(Obmann));
    for (int i = 0; i < marks.size(); ++i) {
        const ACJudgementMark& m = marks.at(i);
        qDebug("[%d]\t%d\t%d\t%d\t%d\t%d\t%d\t%d", i, m.X, m.W, m.S, m.O, m.P, m.tacticalCount, m.tacticalPoints);
    }
    qDebug("Times:  %d  %d  %d  %d  %d  %d  %d", times.total, times.u1, times.u2, times.u3, times.u4, times.u5,
           times.u6);
}

// Succeeds also when there is no row for the ID; deleting nothing is no error in SQL.
bool ACJudgementData::deleteTimes(JorvDB* db, int ID)
{
    return db && db->exec(QStringLiteral("DELETE FROM %1 WHERE ID = %2;").arg(QLatin1String(zeitenTable)).arg(ID));
}

// Deletes before inserting, because ID is no unique key in "zeiten" and a second row would
// otherwise pile up. Both callers run this inside a savepoint, so a refused INSERT brings the old
// times back.
bool ACJudgementData::writeTimes(JorvDB* db, int ID, const ACJudgementTimes& times)
{
    if (!deleteTimes(db, ID))
        return false;
    QString s = QLatin1String("INSERT INTO ") + QLatin1String(zeitenTable) + QLatin1String(" VALUES (");
    appendNumber(s, ID);
    s += QLatin1String(", ");
    appendNumber(s, quint32(times.total));
    for (qint8 u : {times.u1, times.u2, times.u3, times.u4, times.u5, times.u6}) {
        s += QLatin1String(", ");
        appendNumber(s, u);
    }
    s += QLatin1String(");");
    qDebug("%s", qPrintable(s));
    return db->exec(s);
}

// Deletes the judgements of one sheet, or of every sheet when WbID is 0 or less, so a caller
// holding an unset sheet ID must not get here by accident.
bool ACJudgementData::deleteOfSheet(JorvDB* db, int WbID)
{
    if (!db)
        return false;
    // The times go in the same transaction as their judgements: SQLite hands
    // freed row IDs out again, and a new judgement must not find old times.
    const bool withTimes = db->tableExists(QLatin1String(zeitenTable));
    // Used twice for a single sheet: in the subquery that finds the times and in the deletion of
    // the judgements.
    const QString where = WbID > 0 ? QStringLiteral(" WHERE WbID = %1").arg(WbID) : QString();
    // What the office decided goes with the rows.
    QString text = OfficeDecisions::forgetSheetStatement(db, WbID);
    if (WbID > 0) {
        // The times have to go first: the subquery finds their IDs through the judgement rows, and
        // once those are gone it would match nothing. A file without the times table skips this,
        // as the statement would fail there.
        if (withTimes)
            text += QStringLiteral("DELETE FROM %1 WHERE ID IN (SELECT ID FROM %2%3);")
                        .arg(QLatin1String(zeitenTable), QLatin1String(wertungTable), where);
        text += QStringLiteral("DELETE FROM %1").arg(QLatin1String(wertungTable)) + where;
    } else {
        text += QStringLiteral("DELETE FROM %1").arg(QLatin1String(wertungTable));
        if (withTimes)
            text += QStringLiteral(";DELETE FROM %1 ;").arg(QLatin1String(zeitenTable));
    }
    // A savepoint, so that the deletion may also be part of a larger
    // transaction of the caller; the space is given back only outside one,
    // where VACUUM can run.
    if (!db->inSavepoint("delete_wertung", [&] { return db->exec(text); }))
        return false;
    // Inside a caller's transaction the result is true at once. Outside one a failing VACUUM gives
    // false although the rows are already deleted.
    return db->inTransaction() || db->exec("VACUUM;");
}

// Fixes the column positions used by sqlInsertUpdate() and getJudgement(): 0 to 11 head data, 12
// to 161 five columns for each of 30 exercises, 162 to 169 start and end mark, tactical triples
// from 170.
QString ACJudgementData::createStatement(bool withTactical)
{
    QString s = QStringLiteral(
        "CREATE TABLE %s ( ID INTEGER PRIMARY KEY,WbID INTEGER,WettID INTEGER,Startnummer INTEGER,"
        "timeStamp INTEGER,State   INT,Gericht INT,Ansager VARCHAR(32),Schreiber VARCHAR(32),"
        "Obmann VARCHAR(32),AbzugSchw INT , AbzugAusf INT");
    const auto exercise = [](int n) {
        return QStringLiteral("X%1 INT, W%1 INT, S%1 INT, O%1 INT, P%1 INT").arg(n);
    };
    for (int n = 1; n <= 28; ++n)
        s += (n == 1 ? QStringLiteral(",") : QStringLiteral(", ")) + exercise(n);
    s += QLatin1String(" ,") + exercise(29);
    s += QLatin1String(" ,") + exercise(30);
    s += QLatin1String(" ,A_X INT, A_W INT, A_S INT, A_O INT ,E_X INT, E_W INT, E_S INT, E_O INT");
    if (withTactical) {
        for (int n = 1; n <= 5; ++n)
            s += QStringLiteral(" ,T%1_LFD INT, T%1_CNT INT, T%1_PKT").arg(n);
    }
    s += QLatin1String("  ) ;");
    s.replace(QLatin1String("%s"), QLatin1String(wertungTable));
    return s;
}

// Creates the table without tactical columns and leaves adding them to upgradeTable(), so new and
// existing files get them in the same way. An existing table is kept and just upgraded.
bool ACJudgementData::createTable(JorvDB* db)
{
    if (!db)
        return false;
    if (!db->tableExists(QLatin1String(wertungTable)) && !db->exec(createStatement(false)))
        return false;
    return upgradeTable(db);
}

// Adds the times table and the tactical columns where they are absent, so it can run on each
// opening. A closed or locked database is left as it is and reported as success. Expects "wertung"
// to exist, as ALTER TABLE fails otherwise.
bool ACJudgementData::upgradeTable(JorvDB* db)
{
    if (!db || !db->isOpen() || db->readLocked || db->writeLocked)
        return true;
    bool result = true;
    if (!db->tableExists(QLatin1String(zeitenTable)))
        result = db->exec(QStringLiteral("CREATE TABLE %1 ( ID INTEGER ,total INTEGER,u1 INTEGER,u2 INTEGER,"
                                         "u3 INTEGER,u4 INTEGER,u5 INTEGER,u6 INTEGER  ) ;")
                              .arg(QLatin1String(zeitenTable)));
    QueryResult columns;
    db->columns(wertungTable, columns);
    for (int i = 1; i <= 9; ++i) {
        if (!result)
            break;
        // The LFD column stands for its whole triple; CNT and PKT are not looked for. SQLite
        // appends added columns at the end, which keeps the triples in order behind column 169.
        if (columns.columnNames.contains(QStringLiteral("T%1_LFD").arg(i)))
            continue;
        for (const char* part : {"LFD", "CNT", "PKT"}) {
            const QString text = QString::asprintf("ALTER TABLE %s ADD COLUMN T%d_%s INT;", wertungTable, i, part);
            qDebug("%s", qPrintable(text));
            result = db->exec(text);
            if (!result)
                break;
        }
    }
    return result;
}

// Fills the list with the matching judgements and their times; a null filter takes every row. An
// ID in the filter overrides the other conditions.
bool ACJudgementData::getJudgement(JorvDB* db, ACJudgementList& list, const Wertung_t* filter)
{
    list.clear();
    if (!db)
        return false;
    // The stamps become local times in the zone of the system as it is now.
    followSystemTimeZone();
    // The values are bound, so the few texts of this query are each
    // prepared once: a statement over all the columns of the table takes
    // longer to prepare than to run for one score sheet.
    QByteArray text = QByteArray("SELECT * FROM ") + wertungTable;
    QVector<qint64> values;
    if (filter) {
        if (filter->ID != 0) {
            text += " WHERE ID = ?1";
            values << filter->ID;
        } else {
            const char* joiner = " WHERE ";
            if (filter->WbID > 0) {
                values << filter->WbID;
                text += joiner + QByteArray("WbID = ?") + QByteArray::number(values.size());
                joiner = " AND ";
            }
            // Zero is a value to search for here, unlike with WbID, so a filter for all
            // competitions needs a negative WettID. WbID = 7 with WettID = -1 gives "WHERE WbID =
            // ?1"; with WettID = 0 " AND WettID = ?2" follows.
            if (filter->WettID >= 0) {
                values << filter->WettID;
                text += joiner + QByteArray("WettID = ?") + QByteArray::number(values.size());
            }
        }
    }
    text += ';';

    // The judgements and the times of each under one hold of the lock.
    JorvDB::QueryBatch batch(db);
    const bool read = batch.queryKept(text.constData(), values, [&list](const JorvDBRow& row) {
        const int columns = row.count();
        // A column the table does not have reads as 0, so a file not yet upgraded can be read too.
        const auto number = [&row, columns](int column) { return column < columns ? row.integer(column) : 0; };
        list.append(ACJudgementData());
        ACJudgementData& j = list.last();
        j.ID = number(0);
        j.WbID = number(1);
        j.WettID = number(2);
        j.Startnummer = number(3);
        j.setTimeStampSeconds(columns > 4 ? row.integer64(4) : 0);
        j.State = number(5);
        j.Gericht = number(6);
        j.Ansager = row.value(7);
        j.Schreiber = row.value(8);
        j.Obmann = row.value(9);
        j.AbzugSchw = number(10);
        j.AbzugAusf = number(11);
        for (int c = 12; c < 162; ++c) {
            // Five columns per exercise: column 23 is 11 past the start, so 11 / 5 + 1 = exercise
            // 3, and 11 % 5 = 1 selects W.
            ACJudgementMark& m = j.marks[(c - 12) / 5 + 1];
            const quint8 v = quint8(number(c));
            switch ((c - 12) % 5) {
            case 0: m.X = v; break;
            case 1: m.W = v; break;
            case 2: m.S = v; break;
            case 3: m.O = v; break;
            default: m.P = v; break;
            }
        }
        for (int k = 0; k < 2; ++k) {
            ACJudgementMark& m = j.marks[k == 0 ? StartMark : EndMark];
            const int c = 162 + 4 * k;
            m.X = quint8(number(c));
            m.W = quint8(number(c + 1));
            m.S = quint8(number(c + 2));
            m.O = quint8(number(c + 3));
        }
        // Takes complete triples up to the last column, however many the table has, and none in a
        // table without them. An exercise number of 0 is an empty triple; others outside 1 to 30
        // are logged and dropped, since they would index the wrong mark.
        for (int c = 170; c + 2 < columns; c += 3) {
            const int lfd = number(c);
            const int cnt = number(c + 1);
            const int pkt = number(c + 2);
            if (lfd >= 1 && lfd <= 30) {
                j.marks[lfd].tacticalCount = quint8(cnt);
                j.marks[lfd].tacticalPoints = quint16(pkt);
            } else if (lfd != 0) {
                qDebug("tactical out-of-range: %d %d %d ", lfd, cnt, pkt);
            }
        }
    });
    if (!read) {
        list.clear();
        qDebug("%s", qPrintable(QStringLiteral("getJudgement failed: ") + db->lastError));
        return false;
    }
    const QByteArray timesText = QByteArray("SELECT * FROM ") + zeitenTable + " WHERE ID = ?1;";
    for (ACJudgementData& j : list) {
        // A judgement without a row of times keeps the zeros it was created with. A failing query
        // here does not fail the whole read: the judgements are returned, and just the log line is
        // absent.
        const bool timesRead = batch.queryKept(timesText.constData(), {j.ID}, [&j](const JorvDBRow& t) {
            const int columns = t.count();
            const auto value = [&t, columns](int column) { return column < columns ? t.integer(column) : 0; };
            j.times.total = value(1);
            j.times.u1 = qint8(value(2));
            j.times.u2 = qint8(value(3));
            j.times.u3 = qint8(value(4));
            j.times.u4 = qint8(value(5));
            j.times.u5 = qint8(value(6));
            j.times.u6 = qint8(value(7));
        });
        if (timesRead)
            qDebug("Times for %d: %s %d,%d,%d,%d,%d,%d", j.ID, formatTime(j.times.total), j.times.u1, j.times.u2,
                   j.times.u3, j.times.u4, j.times.u5, j.times.u6);
    }
    return true;
}
