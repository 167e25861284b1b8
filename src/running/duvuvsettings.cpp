/*
 * Keeps the settings of a competition as key and value pairs behind JorvProps, so that callers
 * deal in minutes, amounts and switches while the stored form stays a plain text or whole number.
 * Decimal values are scaled to tenths or hundredths on the way in and divided again on the way
 * out, and the getters supply a default where nothing is stored. Settings that differ by
 * discipline get their key from disziKey(), and a getter and its setter must use the same Suffix
 * to meet at the same key. The judge assignment spreads over many keys, so it is checked as a
 * whole first and then written inside one savepoint.
 */
#include "duvuvsettings.h"

#include "core/helpers.h"
#include "core/jorvdb.h"
#include "core/jorvprops.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDebug>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace {

// These texts are the stored names of the settings, odd spellings included: with a changed key, a
// value stored earlier is no longer found and the default takes its place.
const char* const creationVersionKey = "DuvuvCreationVersion";
const char* const currentWettkampfKey = "DuvuvCurrentWettkampf";
const char* const uciRankingKey = "DuvuvUciRanking";
const char* const areaCountKey = "DuvuvAreaCount";
const char* const juryCountKey = "DuvuvJuryCount";
const char* const handwertungKey = "DuvuvIsHandwertung";
const char* const ridingTimePrefix = "DuvuvRidingTime_";
const char* const commonRidingTimeKey = "DuvuvRidingTime_COMMON";
const char* const useCommonRidingTimeKey = "DuvuvRidingTime_USE_COMMON";
const char* const doubleTimeKey = "DuvuvDoubleTime";
const char* const beginTimeKey = "DuvuvBeginTime";
const char* const sortByClubKey = "DuvuvSortByClub";
const char* const disziIncludedPrefix = "DuvuvDisziIncluded_";
const char* const autoDisziAdaptKey = "DuvuvAutoDisziAdapt";
const char* const forceDisziAdaptKey = "DuvuvForceDisziAdapt";
const char* const forceStrictAkKey = "DuvuvForceStrictAk";
const char* const qualiPointsPrefix = "DuvuvQualiPoints_";
const char* const factorPrefix = "DuvuvFactor_";
const char* const qualiWettkampfKey = "DuvuvQualiWettkampf";
const char* const startgeldPrefix = "DuvuvStargeld_";
const char* const portoKey = "DuvuvStargeld_Porto";
const char* const valutaKey = "DuvuvStargeld_Valuta";
const char* const autoPrintKey = "DuvuvAutoPrint";
const char* const autoUrkundenKey = "DuvuvAutoUrkunden";
const char* const trainingInBreaksKey = "DuvuvTrainingInBreaks";
const char* const trainingTimePrefix = "DuvuvTrainingTime_";
const char* const trainingBeforeTimeKey = "DuvuvTrainingBeforeTime";
const char* const hasTrainingAreaKey = "DuvuvHasTrainingArea";
// The judge assignment: the number of names, then one key per name
// ("DuvuvKommissaer_1" ...); per area the number of blocks
// ("DuvuvEinteilung_1") and per block its letters ("DuvuvEinteilung_1_1")
// and its title ("DuvuvEinteilungTitel_1_1").
const char* const commissaireCountKey = "DuvuvKommissaere";
// Also the beginning of the count's key "DuvuvKommissaere", so a search by this prefix meets the
// count as well as the names.
const char* const commissairePrefix = "DuvuvKommissaer";
const char* const assignmentPrefix = "DuvuvEinteilung";

const char* const timeFormat = "HH:mm";
// Passed to getStartgeld() and setStartgeld() in place of a combined id to mean the postage; both
// test for it before disziKey() tries to split it.
const int postageId = -1;

// How a per-discipline key names its discipline.
enum class Suffix {
    Exact,   // discipline, age class and gender as given
    Shared   // gender taken as male, age classes below 5 as 5
};

// The key of a per-discipline setting, or an empty one when the id does not
// split into a valid discipline, gender and age class.
QByteArray disziKey(const char* prefix, int combinedID, Suffix suffix)
{
    int diszi = 0;
    int sex = 0;
    int ak = 0;
    if (!splitCombinedID(diszi, sex, ak, combinedID))
        return QByteArray();
    // Several ids fall together here: age class 3 with gender 2 ends at the key of age class 5
    // with gender 1, so a value set for one of them is set for the other too.
    if (suffix == Suffix::Shared) {
        sex = 1;
        ak = qMax(ak, 5);
    }
    QByteArray key(prefix);
    key.append(disziToChar(diszi));
    key.append(akToChar(ak));
    key.append(sexToChar(sex));
    return key;
}

int toTenths(double value)
{
    // Cuts off rather than rounds: 5.27 minutes are stored as 52 and read back as 5.2.
    return int(value * 10.0);
}

// Points and money: the nearest hundredth, so that 0.29 is 29 and not the 28
// that truncating 28.999... would give.
int toHundredths(double value)
{
    return int(std::lround(value * 100.0));
}

// The default is given in the stored unit: 60 stands for 6.0.
double getTenths(const char* key, int defaultTenths)
{
    return JorvProps::getInt(key, defaultTenths) / 10.0;
}

double getHundredths(const char* key, int defaultHundredths)
{
    return JorvProps::getInt(key, defaultHundredths) / 100.0;
}

// A switch is stored as 1 or 0.
void setSwitch(const char* key, bool on)
{
    JorvProps::setInt(key, on ? 1 : 0);
}

} // namespace

QString getCreationVersion()
{
    return JorvProps::getString(creationVersionKey, "");
}

void setCreationVersion(const QString& version)
{
    JorvProps::setString(creationVersionKey, version);
}

int getCurrentWettkampf()
{
    // For callers that cannot handle a failed read: the failure is reported to the database object
    // instead of being returned. Code that must tell a failure from "none chosen" calls
    // readCurrentWettkampf().
    int id = 0;
    if (!readCurrentWettkampf(id))
        JorvProps::database()->unreadOutsideRead(QStringLiteral("setting %1").arg(QLatin1String(currentWettkampfKey)));
    return id;
}

// Keeps two cases apart that both leave id at 0: true with 0 means that no competition is stored,
// false that the setting could not be read. A negative stored number counts as 0.
bool readCurrentWettkampf(int& id)
{
    QString text;
    bool found = false;
    const bool read = JorvProps::lookUp(currentWettkampfKey, text, found);
    id = found && !text.isEmpty() ? qMax(0, intFromText(text)) : 0;
    return read;
}

void setCurrentWettkampf(int id)
{
    // A negative id is dropped and the earlier choice stays; 0 is accepted and reads back just
    // like a setting never stored.
    if (id >= 0)
        JorvProps::setInt(currentWettkampfKey, id);
}

int getUciRanking()
{
    const int uciClass = JorvProps::getInt(uciRankingKey, -1);
    // The setter stores its number unchecked, so the range is enforced here: whatever lies outside
    // -1 to 7 reads as -1, the same as nothing stored.
    return uciClass < -1 || uciClass > 7 ? -1 : uciClass;
}

void setUciRanking(int uciClass)
{
    JorvProps::setInt(uciRankingKey, uciClass);
}

int getAreaCount()
{
    const int count = JorvProps::getInt(areaCountKey, 2);
    // A stored count out of range falls back to the default, not to the nearest bound: 5 reads as
    // 2, not as 3.
    return count < 1 || count > 3 ? 2 : count;
}

void setAreaCount(int count)
{
    if (count >= 1 && count <= 3)
        JorvProps::setInt(areaCountKey, count);
}

int getJuryCount()
{
    const int count = JorvProps::getInt(juryCountKey, 2);
    // Logs the number as stored, before the range check: a stored 7 is logged as 7 while the
    // caller gets 2.
    qDebug("getJuryCount = %d", count);
    return count < 1 || count > 3 ? 2 : count;
}

void setJuryCount(int count)
{
    if (count >= 1 && count <= 3)
        JorvProps::setInt(juryCountKey, count);
}

bool isHandwertung()
{
    // Read as a number, not with getBool() like the other switches: each stored value above 0
    // counts as on.
    return JorvProps::getInt(handwertungKey, 0) > 0;
}

void setHandwertung(bool on)
{
    setSwitch(handwertungKey, on);
}

double getRidingTime(int combinedID)
{
    const QByteArray key = disziKey(ridingTimePrefix, combinedID, Suffix::Shared);
    // The common time applies in two cases: when it is switched on for all disciplines, and when
    // the id gives no key of its own. Without a stored value both ways lead to 6.0 minutes.
    if (key.isEmpty() || useCommonRidingTime())
        return getTenths(commonRidingTimeKey, 60);
    return getTenths(key.constData(), 60);
}

void setRidingTime(int combinedID, double minutes)
{
    const QByteArray key = disziKey(ridingTimePrefix, combinedID, Suffix::Shared);
    // An id that does not split sets the common time. A valid id sets its own time even while the
    // common one is switched on; getRidingTime() returns that time once the switch is off.
    JorvProps::setInt(key.isEmpty() ? commonRidingTimeKey : key.constData(), toTenths(minutes));
}

bool useCommonRidingTime()
{
    return JorvProps::getBool(useCommonRidingTimeKey, false);
}

void setUseCommonRidingTime(bool on)
{
    setSwitch(useCommonRidingTimeKey, on);
}

double getDoubleTime()
{
    return getTenths(doubleTimeKey, 200);
}

void setDoubleTime(double minutes)
{
    JorvProps::setInt(doubleTimeKey, toTenths(minutes));
}

QTime getBeginTime()
{
    // A stored text that does not fit the format yields an invalid QTime, which is handed on as it
    // is.
    return QTime::fromString(JorvProps::getString(beginTimeKey, "09:00"), QLatin1String(timeFormat));
}

void setBeginTime(const QTime& time)
{
    // An invalid time would turn into an empty text, so it is dropped and the earlier time stays.
    // Seconds are lost: 09:30:45 is stored as 09:30.
    if (time.isValid())
        JorvProps::setString(beginTimeKey, time.toString(QLatin1String(timeFormat)));
}

bool isSortByClub()
{
    return JorvProps::getBool(sortByClubKey, false);
}

void setSortByClub(bool on)
{
    setSwitch(sortByClubKey, on);
}

bool isDisziIncluded(int combinedID)
{
    const QByteArray key = disziKey(disziIncludedPrefix, combinedID, Suffix::Exact);
    // An id without a key counts as not included, and the setter ignores it.
    return !key.isEmpty() && JorvProps::getBool(key.constData(), false);
}

void setDisziIncluded(int combinedID, bool on)
{
    const QByteArray key = disziKey(disziIncludedPrefix, combinedID, Suffix::Exact);
    if (!key.isEmpty())
        setSwitch(key.constData(), on);
}

bool isAutoDisziAdapt()
{
    // This switch and isForceDisziAdapt() are on until switched off; the other switches in these
    // settings start off.
    return JorvProps::getBool(autoDisziAdaptKey, true);
}

void setAutoDisziAdapt(bool on)
{
    setSwitch(autoDisziAdaptKey, on);
}

bool isForceDisziAdapt()
{
    return JorvProps::getBool(forceDisziAdaptKey, true);
}

void setForceDisziAdapt(bool on)
{
    setSwitch(forceDisziAdaptKey, on);
}

bool isForceStrictAk()
{
    return JorvProps::getBool(forceStrictAkKey, false);
}

void setForceStrictAk(bool on)
{
    setSwitch(forceStrictAkKey, on);
}

double getQualiPoints(int combinedID)
{
    // Outside a qualification the points are 0, whatever is stored. The stored points are left
    // alone and count again when the switch is turned back on.
    if (!isQualiWettkampf())
        return 0.0;
    const QByteArray key = disziKey(qualiPointsPrefix, combinedID, Suffix::Exact);
    // The value for an id without a key is written in points, the default beside it in hundredths;
    // both mean 30 and have to be changed together. getFactor(), getStartgeld() and
    // getTrainingTime() pair their defaults in the same way.
    return key.isEmpty() ? 30.0 : getHundredths(key.constData(), 3000);
}

void setQualiPoints(int combinedID, double points)
{
    const QByteArray key = disziKey(qualiPointsPrefix, combinedID, Suffix::Exact);
    if (!key.isEmpty())
        JorvProps::setInt(key.constData(), toHundredths(points));
}

double getFactor(int combinedID)
{
    const QByteArray key = disziKey(factorPrefix, combinedID, Suffix::Exact);
    return key.isEmpty() ? 1.0 : getHundredths(key.constData(), 100);
}

void setFactor(int combinedID, double factor)
{
    const QByteArray key = disziKey(factorPrefix, combinedID, Suffix::Exact);
    // The 0.03 lifts a product that falls just short of a whole number over it before the cut:
    // 1.15 * 100 gives 114.999... and is stored as 115. A true third decimal is still cut off, so
    // 1.158 is stored as 115 too.
    if (!key.isEmpty())
        JorvProps::setInt(key.constData(), int(factor * 100.0 + 0.03));
}

bool isQualiWettkampf()
{
    return JorvProps::getBool(qualiWettkampfKey, false);
}

void setQualiWettkampf(bool on)
{
    setSwitch(qualiWettkampfKey, on);
}

double getStartgeld(int combinedID)
{
    if (combinedID == postageId)
        return getHundredths(portoKey, 55);
    const QByteArray key = disziKey(startgeldPrefix, combinedID, Suffix::Shared);
    return key.isEmpty() ? 3.0 : getHundredths(key.constData(), 300);
}

void setStartgeld(int combinedID, double amount)
{
    // Has to come before disziKey(): the postage has a fixed key of its own and is no discipline.
    if (combinedID == postageId) {
        JorvProps::setInt(portoKey, toHundredths(amount));
        return;
    }
    const QByteArray key = disziKey(startgeldPrefix, combinedID, Suffix::Shared);
    if (!key.isEmpty())
        JorvProps::setInt(key.constData(), toHundredths(amount));
}

QString getStartgeldValuta()
{
    return JorvProps::getString(valutaKey, "EUR");
}

bool setStartgeldValuta(const QString& currency)
{
    // An empty currency counts as success without a write, and the one stored before stays.
    return currency.isEmpty() || JorvProps::setString(valutaKey, currency);
}

bool isAutoPrint()
{
    return JorvProps::getBool(autoPrintKey, false);
}

void setAutoPrint(bool on)
{
    setSwitch(autoPrintKey, on);
}

bool isAutoUrkunden()
{
    return JorvProps::getBool(autoUrkundenKey, false);
}

void setAutoUrkunden(bool on)
{
    setSwitch(autoUrkundenKey, on);
}

bool isTrainingInBreaks()
{
    return JorvProps::getBool(trainingInBreaksKey, false);
}

void setTrainingInBreaks(bool on)
{
    setSwitch(trainingInBreaksKey, on);
}

double getTrainingTime(int combinedID)
{
    const QByteArray key = disziKey(trainingTimePrefix, combinedID, Suffix::Shared);
    return key.isEmpty() ? 5.0 : getTenths(key.constData(), 50);
}

void setTrainingTime(int combinedID, double minutes)
{
    const QByteArray key = disziKey(trainingTimePrefix, combinedID, Suffix::Shared);
    if (!key.isEmpty())
        JorvProps::setInt(key.constData(), toTenths(minutes));
}

double getTrainingBeforeTime()
{
    // Whole minutes, stored unscaled, unlike the riding and training times, which are kept in
    // tenths.
    return JorvProps::getInt(trainingBeforeTimeKey, 30);
}

void setTrainingBeforeTime(int minutes)
{
    JorvProps::setInt(trainingBeforeTimeKey, minutes);
}

bool hasTrainingArea()
{
    return JorvProps::getBool(hasTrainingAreaKey, false);
}

void setHasTrainingArea(bool on)
{
    setSwitch(hasTrainingAreaKey, on);
}

namespace {

QByteArray commissaireKey(int row)
{
    // Rows count from 0, keys from 1: row 0 is "DuvuvKommissaer_1".
    return QByteArray(commissairePrefix) + '_' + QByteArray::number(row + 1);
}

QByteArray blockCountKey(int area)
{
    return QByteArray(assignmentPrefix) + '_' + QByteArray::number(area);
}

QByteArray blockKey(int area, int block, bool title)
{
    // The area already counts from 1, the block from 0: area 2, block 0 gives
    // "DuvuvEinteilungTitel_2_1" for the title and "DuvuvEinteilung_2_1" for the letters.
    return QByteArray(assignmentPrefix) + (title ? "Titel_" : "_") + QByteArray::number(area) + '_'
           + QByteArray::number(block + 1);
}

QString assignmentText(const char* text)
{
    return QCoreApplication::translate("JudgeAssignment", text);
}

// Why the assignment cannot be stored exactly, naming the part; empty when
// it can.
QString assignmentRefusal(const JudgeAssignment& assignment)
{
    if (assignment.names.size() > JudgeAssignment::maxNames) {
        return assignmentText("Es können höchstens %1 Kommissäre (A bis Z) eingeteilt werden, nicht %2.")
            .arg(JudgeAssignment::maxNames)
            .arg(assignment.names.size());
    }
    for (int row = 0; row < assignment.names.size(); ++row) {
        const QString reason = JorvProps::refusal(assignment.names.at(row));
        // Names the judge by letter, row 2 as C. The size check above has to come first, so that
        // the letter stays within A to Z.
        if (!reason.isEmpty())
            return assignmentText("Name des Kommissärs %1: %2").arg(QChar('A' + row)).arg(reason);
    }
    for (int area = 1; area <= JudgeAssignment::areaCount; ++area) {
        // value() gives an empty list for an area the assignment lacks, so such an area passes
        // here and is later stored with 0 blocks.
        const QList<JudgeAssignmentBlock> blocks = assignment.areas.value(area - 1);
        if (blocks.size() > JudgeAssignment::maxBlocks) {
            return assignmentText("Fläche %1 hat %2 Blöcke; höchstens %3 können gespeichert werden.")
                .arg(area)
                .arg(blocks.size())
                .arg(JudgeAssignment::maxBlocks);
        }
        for (int block = 0; block < blocks.size(); ++block) {
            QString reason = JorvProps::refusal(blocks.at(block).title);
            if (!reason.isEmpty())
                return assignmentText("Fläche %1, Block %2, Titel: %3").arg(area).arg(block + 1).arg(reason);
            reason = JorvProps::refusal(blocks.at(block).letters);
            if (!reason.isEmpty())
                return assignmentText("Fläche %1, Block %2, Buchstaben: %3").arg(area).arg(block + 1).arg(reason);
        }
    }
    return QString();
}

// The keys of the numbered texts of an assignment (names, block titles and
// letters) that are stored now, of earlier assignments too.
bool storedAssignmentKeys(QList<QByteArray>& keys)
{
    // The forms of commissaireKey() and blockKey().
    static const QRegularExpression numbered(
        QStringLiteral("^(%1_[0-9]+|%2(Titel)?_[0-9]+_[0-9]+)$")
            .arg(QRegularExpression::escape(QLatin1String(commissairePrefix)),
                 QRegularExpression::escape(QLatin1String(assignmentPrefix))));
    keys.clear();
    for (const char* prefix : { commissairePrefix, assignmentPrefix }) {
        QStringList stored;
        if (!JorvProps::keys(prefix, stored))
            return false;
        // The prefix search also brings up the counts, "DuvuvKommissaere" and "DuvuvEinteilung_1".
        // The pattern leaves them out, since it asks for a number after the name prefix and for
        // two after the block prefix; otherwise setJudgeAssignment() would remove the counts it
        // has just written.
        for (const QString& key : qAsConst(stored)) {
            if (numbered.match(key).hasMatch())
                keys << key.toUtf8();
        }
    }
    return true;
}

} // namespace

// False with an empty refusal means that no count of names was found; false with a text means that
// a stored count is out of bounds. In both cases the assignment comes back empty. The refusal
// pointer may be null.
bool getJudgeAssignment(JudgeAssignment& assignment, QString* refusal)
{
    assignment = JudgeAssignment();
    if (refusal)
        refusal->clear();
    JorvProps::ReadScope scope;
    // The two prefixes begin all the keys read below, the counts included.
    scope.preload(commissairePrefix);
    scope.preload(assignmentPrefix);
    bool found = false;
    const int names = JorvProps::getInt(commissaireCountKey, 0, &found);
    if (!found)
        return false;
    // A count past its bound is not cut to it: the assignment read would not
    // be the one stored.
    if (names < 0 || names > JudgeAssignment::maxNames) {
        if (refusal) {
            *refusal = assignmentText("Es sind %1 Kommissäre gespeichert; höchstens %2 (A bis Z) sind möglich.")
                           .arg(names)
                           .arg(JudgeAssignment::maxNames);
        }
        return false;
    }
    for (int row = 0; row < names; ++row)
        assignment.names << JorvProps::getString(commissaireKey(row).constData());
    for (int area = 1; area <= JudgeAssignment::areaCount; ++area) {
        // An area whose count was never stored has no blocks; that is no error.
        const int blocks = JorvProps::getInt(blockCountKey(area).constData(), 0);
        if (blocks < 0 || blocks > JudgeAssignment::maxBlocks) {
            if (refusal) {
                *refusal = assignmentText("Für Fläche %1 sind %2 Blöcke gespeichert; höchstens %3 sind möglich.")
                               .arg(area)
                               .arg(blocks)
                               .arg(JudgeAssignment::maxBlocks);
            }
            // The names and perhaps earlier areas are already filled in; they are cleared so that
            // the caller never gets half an assignment.
            assignment = JudgeAssignment();
            return false;
        }
        QList<JudgeAssignmentBlock>& list = assignment.areas[area - 1];
        for (int block = 0; block < blocks; ++block) {
            // Title first, then letters, in the order of the block's fields.
            list << JudgeAssignmentBlock{ JorvProps::getString(blockKey(area, block, true).constData()),
                                          JorvProps::getString(blockKey(area, block, false).constData()) };
        }
    }
    return true;
}

bool setJudgeAssignment(const JudgeAssignment& assignment)
{
    JorvDB* db = JorvProps::database();
    if (!db)
        return false;
    // Checked before anything is written, so that a refusal can name the judge or block at fault
    // and leaves the stored assignment untouched.
    const QString refusal = assignmentRefusal(assignment);
    if (!refusal.isEmpty())
        return JorvProps::refuse(refusal);
    // Two parallel lists: the text at an index belongs to the key at the same index, so both must
    // grow in the same order, for a block the title before the letters.
    QList<QByteArray> keys;
    QStringList texts;
    for (int row = 0; row < assignment.names.size(); ++row) {
        keys << commissaireKey(row);
        texts << assignment.names.at(row);
    }
    for (int area = 1; area <= JudgeAssignment::areaCount; ++area) {
        const QList<JudgeAssignmentBlock> blocks = assignment.areas.value(area - 1);
        for (int block = 0; block < blocks.size(); ++block) {
            keys << blockKey(area, block, true) << blockKey(area, block, false);
            texts << blocks.at(block).title << blocks.at(block).letters;
        }
    }
    return db->inSavepoint("judge_assignment", [&] {
        // Whatever is stored of an earlier assignment and not written now
        // goes, whichever counts were stored with it.
        QList<QByteArray> stored;
        if (!storedAssignmentKeys(stored))
            return false;
        // With three names stored earlier and two now, this set holds the keys ending in _1 and
        // _2; the one ending in _3 is stored but not in the set, and the last loop removes it.
        const QSet<QByteArray> written(keys.cbegin(), keys.cend());
        if (!JorvProps::setInt(commissaireCountKey, assignment.names.size()))
            return false;
        // Each area gets its count, 0 included. The removal below does not touch counts, so an
        // area that has lost its blocks would otherwise keep its old number.
        for (int area = 1; area <= JudgeAssignment::areaCount; ++area) {
            if (!JorvProps::setInt(blockCountKey(area).constData(), assignment.areas.value(area - 1).size()))
                return false;
        }
        for (int i = 0; i < keys.size(); ++i) {
            if (!JorvProps::setString(keys.at(i).constData(), texts.at(i)))
                return false;
        }
        for (const QByteArray& key : qAsConst(stored)) {
            if (!written.contains(key) && !JorvProps::write(key.constData(), nullptr))
                return false;
        }
        return true;
    });
}
