/*
 * Turns a team record into what lists, sheets and checks show: athlete IDs become full records,
 * and names, clubs, messages and age classes are derived from those. The lists of athletes and
 * clubs go through expandedAthletes(), which calls reload() and then picks from the shared
 * resolved records. ACTeam points its base at its own copy of the record, and setTeam() drops the
 * resolved athletes and the age class cache together. Whoever changes ownTeam in another way must
 * call invalidate() and mind that ageClassesAt() keeps its result per date. checkTeam() and
 * computeAgeClasses() fill two separate message texts.
 */
#include "acteam.h"

#include "core/jorvprops.h"
#include "core/localtime.h"
#include "core/nameicon.h"
#include "model/accompetitordata.h"
#include "model/addressdb.h"
#include "model/club.h"

#include <QCoreApplication>
#include <QDebug>
#include <QRegularExpression>

namespace {

QString tr(const char* text)
{
    // These classes and free functions bring no translation context of their own, so their texts
    // are looked up under the fixed context "Teams".
    return QCoreApplication::translate("Teams", text);
}

// Stands between an athlete's name and the remark, so that check messages and age class messages
// are laid out alike.
const QString nameSeparator = QStringLiteral("   --- ");

// Age in years at the date: a person without birth date counts as born in
// the year 0.
int ageAt(const Person& person, QDate date)
{
    // Only the years count: somebody born in December 2010 is 15 on every day of 2025. Without a
    // birth date the result is the year itself, such as 2025, which lies far outside 3 to 70 and
    // is therefore reported for a regular by computeAgeClasses().
    return date.year() - (person.birthDate.isValid() ? person.birthDate.year() : 0);
}

bool inRange(int age, int minAge, int maxAge)
{
    // Both limits belong to the range, so 15 to 16 takes the ages 15 and 16.
    return minAge <= age && age <= maxAge;
}

// Uses up one place of the first allowance that covers the age and still has
// one; false when none helps.
bool useAllowance(Altersklasse& ageClass, int age)
{
    for (AgeAllowance& allowance : ageClass.allowances) {
        if (!inRange(age, allowance.minAge, allowance.maxAge))
            continue;
        // The count drops even when no place was left, and the search goes on because a later
        // allowance may cover the same age. With a count of 1 the first athlete brings it to 0 and
        // gets the place; the second brings it to -1 and does not.
        if (--allowance.count >= 0)
            return true;
    }
    return false;
}

QString idList(const QList<int>& ids)
{
    // The IDs 3 and 7 give "(3, 7)", an empty list "()".
    QStringList texts;
    for (int id : ids)
        texts << QString::number(id);
    return QLatin1Char('(') + texts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

// ---------------------------------------------------------------------------
// AthleteSnapshot

bool AthleteSnapshot::read(AddressDB* db, const QList<int>& ids)
{
    QHash<int, ExpandedAthlete> more;
    // On failure asked stays as it was, so holds() remains false for these IDs and a team view
    // reads them itself instead of reporting them as missing.
    if (!db || !db->getExpandedAthletes(more, ids))
        return false;
    for (int id : ids) {
        // An ID that was asked for but has no athlete is kept in asked alone: holds() is then true
        // and find() null, which tells "no such athlete" from "not read yet".
        if (id > 0)
            asked.insert(id);
    }
    // An ID read a second time gets the newer record.
    found.insert(more);
    return true;
}

void AthleteSnapshot::clear()
{
    asked.clear();
    found.clear();
}

const ExpandedAthlete* AthleteSnapshot::find(int id) const
{
    const auto athlete = found.constFind(id);
    // The pointer leads into the hash, so it must not be kept across a later read() or clear().
    return athlete == found.constEnd() ? nullptr : &athlete.value();
}

// ---------------------------------------------------------------------------
// ACTeamAthletes

ACTeamAthletes::ACTeamAthletes(AddressDB* addressDb, ACTeamData* team) : addressDb(addressDb), team(team) {}

void ACTeamAthletes::athleteIds(QList<int>& out, int which) const
{
    out.clear();
    if (which == 0 || which == 2)
        out += team->regulars;
    if (which == 1 || which == 2)
        out += team->substitutes;
}

void ACTeamAthletes::invalidate()
{
    // Emptying resolved is enough to force a new read, whatever resolvedTeamId says, because
    // reload() skips its work only for a list that is not empty.
    resolved.clear();
    resolveErrors.clear();
}

void ACTeamAthletes::reload()
{
    // Both conditions are needed: the ID alone would keep the empty result of a failed read, the
    // filled list alone would serve a former team's athletes. A line-up changed under the same ID
    // is not noticed here, and new teams that share the ID 0 look alike; both need invalidate()
    // first.
    if (team->ID == resolvedTeamId && !resolved.isEmpty())
        return;
    resolvedTeamId = team->ID;
    resolved.clear();
    resolveErrors.clear();
    const QList<int> ids = team->regulars + team->substitutes;
    // The athletes the snapshot does not hold, read together.
    QList<int> unread;
    for (int id : ids) {
        // An ID the snapshot was asked for is not read again, even when it found nobody. Without a
        // snapshot every positive ID is read.
        if (id > 0 && !(snapshot && snapshot->holds(id)))
            unread.append(id);
    }
    AthleteSnapshot own;
    if (!unread.isEmpty() && addressDb) {
        const FileRead read = addressDb->read([&] { return own.read(addressDb, unread); });
        // resolved stays empty after a failed read, so the next list tries again. The athletes the
        // snapshot does hold are not taken either, which keeps part of a team from passing as the
        // whole.
        if (!read.read()) {
            resolveErrors = tr("Die Sportler können nicht gelesen werden: %1").arg(read.reason) + QLatin1Char('\n');
            return;
        }
    }
    // The position is counted over regulars and substitutes together, empty places included, and
    // goes into the message plus one: with four regulars, a missing first substitute is number 5.
    for (int p = 0; p < ids.size(); ++p) {
        const int id = ids.at(p);
        if (id <= 0)
            continue;
        // Without an addressDb own stays empty, so IDs the snapshot does not hold end up as not
        // found.
        const ExpandedAthlete* athlete = snapshot && snapshot->holds(id) ? snapshot->find(id) : own.find(id);
        if (athlete)
            resolved.append(*athlete);
        else
            resolveErrors += tr("Sportler Nummer %1 nicht in der Datenbank!").arg(p + 1) + QLatin1Char('\n');
    }
}

void ACTeamAthletes::expandedAthletes(JorvDBList<ExpandedAthlete>& out, int which, bool upperSurname)
{
    out.clear();
    reload();
    QList<int> ids;
    athleteIds(ids, which);
    // Walking the IDs instead of resolved gives the order of the team's lists and limits the
    // result to the selection, since resolved holds both lists.
    for (int id : qAsConst(ids)) {
        if (id <= 0)
            continue;
        for (const ExpandedAthlete& athlete : qAsConst(resolved)) {
            if (athlete.ID != id)
                continue;
            out.append(athlete);
            // Only the copy in out is changed; resolved keeps the surname as entered for later
            // lists.
            if (upperSurname)
                out.last().setNachname(athlete.Nachname.toUpper());
            // An athlete listed twice is also in resolved twice. Stopping at the first match gives
            // two copies; without it there would be four.
            break;
        }
    }
}

JorvDBList<Athlete> ACTeamAthletes::athletes(int which)
{
    JorvDBList<ExpandedAthlete> expanded;
    expandedAthletes(expanded, which, false);
    JorvDBList<Athlete> out;
    for (const ExpandedAthlete& athlete : qAsConst(expanded))
        out.append(athlete);
    return out;
}

QStringList ACTeamAthletes::clubNames(int which)
{
    JorvDBList<ExpandedAthlete> expanded;
    expandedAthletes(expanded, which, false);
    QList<int> seen;
    QStringList names;
    for (const ExpandedAthlete& athlete : qAsConst(expanded)) {
        // Repeats are told by the club's ID, not by its name, so two clubs of the same name both
        // appear and the names line up with clubIds().
        if (seen.contains(athlete.Verein))
            continue;
        seen.append(athlete.Verein);
        names.append(athlete.clubName);
    }
    return names;
}

QList<int> ACTeamAthletes::clubIds(int which)
{
    JorvDBList<ExpandedAthlete> expanded;
    expandedAthletes(expanded, which, false);
    QList<int> ids;
    for (const ExpandedAthlete& athlete : qAsConst(expanded)) {
        if (!ids.contains(athlete.Verein))
            ids.append(athlete.Verein);
    }
    return ids;
}

QStringList ACTeamAthletes::federations(int which)
{
    JorvDBList<ExpandedAthlete> expanded;
    expandedAthletes(expanded, which, false);
    QStringList texts;
    for (const ExpandedAthlete& athlete : qAsConst(expanded)) {
        if (!texts.contains(athlete.clubVerband))
            texts.append(athlete.clubVerband);
    }
    return texts;
}

QStringList ACTeamAthletes::nations(int which)
{
    JorvDBList<ExpandedAthlete> expanded;
    expandedAthletes(expanded, which, false);
    QStringList texts;
    for (const ExpandedAthlete& athlete : qAsConst(expanded)) {
        if (!texts.contains(athlete.Nation))
            texts.append(athlete.Nation);
    }
    return texts;
}

bool ACTeamAthletes::isStartgemeinschaft()
{
    return clubIds(2).size() > 1;
}

int ACTeamAthletes::gender(int which)
{
    JorvDBList<ExpandedAthlete> expanded;
    expandedAthletes(expanded, which, false);
    int result = 0;
    for (const ExpandedAthlete& athlete : qAsConst(expanded)) {
        // The first athlete who differs from those before settles the answer: 1, 1, 2 gives 3.
        if (result != 0 && result != athlete.gender)
            return 3;
        result = athlete.gender;
    }
    return result;
}

QStringList ACTeamAthletes::athleteNames(int which)
{
    QStringList names;
    JorvDBList<ExpandedAthlete> expanded;
    // The two lists are resolved in separate passes because only the substitutes are put in
    // brackets, and only when they follow the regulars.
    if (which == 0 || which == 2) {
        expandedAthletes(expanded, 0, false);
        for (const ExpandedAthlete& athlete : qAsConst(expanded))
            names.append(athlete.displayName());
    }
    if (which == 1 || which == 2) {
        expandedAthletes(expanded, 1, false);
        for (const ExpandedAthlete& athlete : qAsConst(expanded)) {
            names.append(which == 2 ? QStringLiteral("( ") + athlete.displayName() + QStringLiteral(" )")
                                    : athlete.displayName());
        }
    }
    return names;
}

QList<int> ACTeamAthletes::ages(int which, QDate date)
{
    JorvDBList<ExpandedAthlete> expanded;
    expandedAthletes(expanded, which, false);
    QList<int> result;
    for (const ExpandedAthlete& athlete : qAsConst(expanded))
        result.append(athlete.age(date));
    return result;
}

QString ACTeamAthletes::nationText(int kind)
{
    const QString separator = QStringLiteral(" / ");
    switch (kind) {
    case 1:
        return nations(2).join(separator);
    case 2: {
        const QStringList codes = nations(2);
        // No nation gives an empty text and several give their codes joined; only a single one can
        // be looked up for its long name.
        if (codes.size() != 1)
            return codes.join(separator);
        return addressDb ? Nations(addressDb, codes.first()).LongName : QString();
    }
    case 3:
        return clubNames(2).join(separator);
    case 4:
        return federations(2).join(separator);
    default:
        return team->Name;
    }
}

QImage ACTeamAthletes::emblem(int kind)
{
    if (!addressDb)
        return QImage();
    switch (kind) {
    case 1: {
        const QList<int> ids = clubIds(2);
        Club club;
        // An image that cannot be decoded comes back null from QImage::fromData(), so callers need
        // to handle just one kind of "no emblem".
        if (ids.size() == 1 && addressDb->getVerein(club, ids.first(), true))
            return QImage::fromData(club.logo.png);
        return QImage();
    }
    case 2: {
        const QStringList names = federations(2);
        if (names.size() == 1)
            return QImage::fromData(Federations(addressDb, names.first()).icon);
        return QImage();
    }
    case 3: {
        const QStringList codes = nations(2);
        if (codes.size() == 1)
            return QImage::fromData(Nations(addressDb, codes.first()).icon);
        return QImage();
    }
    default:
        return QImage();
    }
}

LanguageEntry ACTeamAthletes::preferredLanguage(int which)
{
    JorvDBList<ExpandedAthlete> expanded;
    expandedAthletes(expanded, which, false);
    const QList<LanguageEntry> candidates = LanguageRegistry::languages(true);
    LanguageEntry result;
    for (const ExpandedAthlete& athlete : qAsConst(expanded)) {
        LanguageEntry own;
        // A language entered for the athlete goes before that of the nation. If its name is not
        // among the candidates, own stays empty and the nation is not asked.
        if (!athlete.Language.isEmpty()) {
            for (const LanguageEntry& candidate : candidates) {
                if (candidate.name == athlete.Language) {
                    own = candidate;
                    break;
                }
            }
        } else if (const LanguageEntry* entry = LanguageRegistry::forNation(athlete.Nation)) {
            own = *entry;
        }
        if (result.folder.isEmpty()) {
            // Languages are compared by their folder, not by their name.
            result = own;
        } else if (own.folder != result.folder) {
            qDebug() << "preferredLanguage differ" << result.name << own.name;
            return LanguageEntry();
        }
    }
    return result;
}

// ---------------------------------------------------------------------------
// ACTeam

ACTeam::ACTeam(AddressDB* db, ReglementDB* reglementDb)
    : ACTeamAthletes(db, nullptr), meldeDb(db), reglementDb(reglementDb)
{
    // The base is built before ownTeam exists, so it starts with a null pointer and gets the
    // address only here. The public constructors delegate to this one and can then fill the
    // record.
    team = &ownTeam;
}

ACTeam::ACTeam(AddressDB* db, ReglementDB* reglementDb, int teamId) : ACTeam(db, reglementDb)
{
    loadTeam(teamId);
}

ACTeam::ACTeam(AddressDB* db, ReglementDB* reglementDb, const ACTeamData& t) : ACTeam(db, reglementDb)
{
    setTeam(t);
}

ACTeam::ACTeam(AddressDB* db, ReglementDB* reglementDb, const ACCompetitorData& entry) : ACTeam(db, reglementDb)
{
    setCompetitor(entry);
}

// The copy reads its own team record, never the other's.
ACTeam::ACTeam(const ACTeam& other)
    : ACTeamAthletes(other),
      meldeDb(other.meldeDb),
      reglementDb(other.reglementDb),
      ownTeam(other.ownTeam),
      ageClassCache(other.ageClassCache),
      ageClassDate(other.ageClassDate),
      ageClassMessages(other.ageClassMessages),
      substituteOutside(other.substituteOutside),
      checkMessages(other.checkMessages)
{
    // The base copy brought along the other view's pointer, which would tie this view to a record
    // that may change or go away.
    team = &ownTeam;
    // The snapshot is not owned and may be gone before this copy is, so the copy reads for itself.
    snapshot = nullptr;
}

ACTeam& ACTeam::operator=(const ACTeam& other)
{
    if (this == &other)
        return *this;
    // This also copies the team and snapshot pointers, so both have to be set again after it.
    ACTeamAthletes::operator=(other);
    meldeDb = other.meldeDb;
    reglementDb = other.reglementDb;
    ownTeam = other.ownTeam;
    ageClassCache = other.ageClassCache;
    ageClassDate = other.ageClassDate;
    ageClassMessages = other.ageClassMessages;
    substituteOutside = other.substituteOutside;
    checkMessages = other.checkMessages;
    team = &ownTeam;
    snapshot = nullptr;
    return *this;
}

ACTeam::~ACTeam() = default;

bool ACTeam::setTeam(const ACTeamData& t)
{
    // The new record may carry the same ID as the old one, in which case reload() would go on
    // serving the former athletes.
    invalidate();
    ownTeam = t;
    ageClassMessages.clear();
    checkMessages.clear();
    ageClassCache.clear();
    // An invalid date matches no day, so the next ageClassesAt() computes anew instead of
    // returning the classes of the former team.
    ageClassDate = QDate();
    return ownTeam.check();
}

bool ACTeam::loadTeam(int id)
{
    bool found = false;
    if (meldeDb)
        found = ACTeamData::getById(*meldeDb, ownTeam, id);
    else
        ownTeam.clear();
    // The record already stands in ownTeam. A copy is passed so that setTeam() can drop the caches
    // and run the check without assigning the record to itself.
    const bool checked = setTeam(ACTeamData(ownTeam));
    // A stored team counts as loaded even when its check fails.
    return found || checked;
}

bool ACTeam::setCompetitor(const ACCompetitorData& entry)
{
    const bool result = setTeam(entry.team);
    ACTeamData stored;
    if (ownTeam.ID > 0 && meldeDb && ACTeamData::getById(*meldeDb, stored, ownTeam.ID)) {
        // Kept from before takeStored() adds the stored athletes; otherwise the log would compare
        // the stored team with a record that already contains it.
        const ACTeamData mine = ownTeam;
        if (ownTeam.takeStored(stored))
            logDifferences(mine, stored);
    }
    // This comes after the reconciliation because the stored name taken over may itself be empty.
    if (ownTeam.Name.isEmpty())
        ownTeam.setName(entry.WbName);
    return result;
}

void ACTeam::logDifferences(const ACTeamData& mine, const ACTeamData& stored)
{
    // Every athlete of the entry strikes one ID off this list. With 1, 2, 3 stored and 1, 2, 4 in
    // the entry, 4 is logged as not in the team and 3 remains to be logged at the end.
    QList<int> remaining = stored.regulars + stored.substitutes;
    for (int id : mine.regulars + mine.substitutes) {
        if (id <= 0 || remaining.removeOne(id))
            continue;
        qDebug("ACTeam (ACCompetitorData) ERROR:  Athletes differ team=%d athlete %d not in team", mine.ID, id);
        qDebug("team from DB:");
        stored.dump();
        qDebug("team:");
        mine.dump();
    }
    if (!remaining.isEmpty())
        qDebug() << "ACTeam (ACCompetitorData) Athletes differ team=" << mine.ID << "substitutes"
                 << idList(remaining);
}

void ACTeam::disciplineName(QString& out)
{
    out.clear();
    if (reglementDb)
        out = reglementDb->disziName(ownTeam.discipline);
}

QString ACTeam::displayName(bool joinSameSurname, bool* hasNumber)
{
    // A single and a pair are named by their athletes and return before hasNumber is touched, so a
    // caller that passes it should set it beforehand.
    if (ownTeam.discipline == 1) {
        const JorvDBList<Athlete> regulars = athletes(0);
        return regulars.isEmpty() ? QString() : regulars.first().displayName();
    }
    if (ownTeam.discipline == 2) {
        const JorvDBList<Athlete> regulars = athletes(0);
        // A pair with an athlete who could not be resolved gets no name rather than half of one.
        if (regulars.size() != 2)
            return QString();
        const Athlete& a = regulars.at(0);
        const Athlete& b = regulars.at(1);
        if (joinSameSurname && a.Nachname == b.Nachname) {
            // The name format decides between "Muster, Eva + Ina" and "Eva + Ina Muster".
            if (JorvProps::getNameFormat())
                return b.Nachname + QStringLiteral(", ") + a.Vorname + QStringLiteral(" + ") + b.Vorname;
            return a.Vorname + QStringLiteral(" + ") + b.Vorname + QLatin1Char(' ') + b.Nachname;
        }
        // Ordered by surname, so the pair has the same name whichever of the two is entered first.
        return a.Nachname < b.Nachname ? a.Nachname + QStringLiteral(" / ") + b.Nachname
                                       : b.Nachname + QStringLiteral(" / ") + a.Nachname;
    }

    if (hasNumber)
        *hasNumber = false;
    QString result = isStartgemeinschaft() ? QStringLiteral("SG: ") : QString();
    result += namingClubs(clubNames(2), false);
    const QString suffix = numberSuffix();
    if (!suffix.isEmpty()) {
        result += suffix;
        if (hasNumber) {
            *hasNumber = true;
            qDebug("hasNumber set to %d", 1);
        }
    }
    return result;
}

QString ACTeam::namingClubs(const QStringList& clubs, bool blanksKept)
{
    static const QRegularExpression digits(QStringLiteral("[1234567890]"));
    QStringList named;
    for (QString club : clubs) {
        // Works on the loop's own copy of the name. Taking the digits out of "RSV Jagstfeld 1920"
        // leaves a blank at the end, which simplified() then removes.
        club.remove(digits);
        named << (blanksKept ? club : club.simplified());
    }
    return named.join(QStringLiteral(" / "));
}

QString ACTeam::numberSuffix() const
{
    static const QRegularExpression number(QStringLiteral(" (\\d+|[XIV]+|[xiv]+)"));
    const QRegularExpressionMatch match = number.match(ownTeam.Name);
    // More than two characters are not taken as a team's number, which keeps a year out: "RSV
    // Jagstfeld 2" gives " 2", "RSV Jagstfeld 1920" gives nothing.
    if (match.hasMatch() && match.captured(1).size() <= 2)
        return QLatin1Char(' ') + match.captured(1);
    return QString();
}

bool ACTeam::isNamedByRule(const QString& sheetName)
{
    const QString name = storedText(sheetName);
    if (name.isEmpty())
        return false;
    // A rule that yields no name, as for a pair with one athlete missing, matches nothing.
    const auto same = [&name](const QString& candidate) {
        return !candidate.isEmpty() && storedText(candidate) == name;
    };
    if (same(displayName(false, nullptr)))
        return true;
    if (ownTeam.discipline == 1)
        return false;
    if (ownTeam.discipline == 2)
        return same(displayName(true, nullptr));

    // Named by the clubs of all its athletes, or by the regulars' clubs
    // alone (a guest substitute's club named nothing), as now or with the
    // blanks a club's digits left.
    const QStringList regularClubs = clubNames(0);
    const QString suffix = numberSuffix();
    const QString prefix = isStartgemeinschaft() ? QStringLiteral("SG: ") : QString();
    // Judged by the regulars alone. With regulars of club A and a substitute of club B, the
    // present name is "SG: A / B", while the name by the regulars is plain "A".
    const QString regularPrefix = clubIds(0).size() > 1 ? QStringLiteral("SG: ") : QString();
    for (const bool blanksKept : {false, true}) {
        if (same(prefix + namingClubs(clubNames(2), blanksKept) + suffix)
            || same(regularPrefix + namingClubs(regularClubs, blanksKept) + suffix))
            return true;
    }
    // A team of one club under that club's name as it is written.
    for (const QStringList& clubs : {clubNames(2), regularClubs}) {
        // Here the club's digits stay, so "RSV Jagstfeld 1920" is recognised, and so is the same
        // name followed by " 2".
        if (clubs.size() == 1 && (same(clubs.first()) || same(clubs.first() + suffix)))
            return true;
    }
    return false;
}

void ACTeam::checkTeam(int which)
{
    ownTeam.check();
    checkMessages.clear();
    const int flags = ownTeam.checkFlags;
    if ((which == 0 || which == 2) && (flags & TeamDataBase::RegularsFaulty))
        checkMessages += tr("Stammsportler sind fehlerhaft") + QLatin1Char('\n');
    if ((which == 1 || which == 2) && (flags & TeamDataBase::SubstitutesFaulty))
        checkMessages += tr("Ersatzsportler sind fehlerhaft") + QLatin1Char('\n');
    // Repeats are searched only after the record's own check found a list faulty. Each athlete is
    // compared with those behind him, so one listed three times is named twice.
    if (!checkMessages.isEmpty()) {
        JorvDBList<Athlete> rest = athletes(which);
        while (!rest.isEmpty()) {
            const Athlete athlete = rest.takeFirst();
            for (const Athlete& other : qAsConst(rest)) {
                if (other.ID == athlete.ID) {
                    checkMessages += athlete.displayName() + nameSeparator + tr("mehrfach enthalten") + QLatin1Char('\n');
                    break;
                }
            }
        }
    }
    // Name and discipline concern the whole team and are reported whatever which selects. The same
    // goes for the resolve errors added below.
    if (flags & TeamDataBase::NameMissing)
        checkMessages += tr("Das Team MUSS einen Namen haben") + QLatin1Char('\n');
    if (flags & TeamDataBase::DisciplineMissing)
        checkMessages += tr("Keine/ungültige Disziplin") + QLatin1Char('\n');
    // Resolve first, so that a missing athlete is reported by the first
    // check too, not only once some list has been asked for.
    reload();
    checkMessages += resolveErrors;
}

bool ACTeam::isValidAt(QDate date, int which)
{
    checkTeam(which);
    QList<Altersklasse> classes;
    ageClassesAt(classes, date, which);
    // The age class messages do not count by themselves. A substitute who fits no class makes the
    // team invalid only with which 2, where ageClassesAt() then returns no classes.
    return checkMessages.isEmpty() && !classes.isEmpty();
}

// Starts from the classes the rules give for the discipline and strikes out those a regular does
// not fit. Substitutes strike out nothing; they add messages and may set substituteOutside.
// Allowance places are used up in the candidates themselves, so the returned classes carry reduced
// counts.
QList<Altersklasse> ACTeam::computeAgeClasses(QDate date)
{
    if (!date.isValid())
        date = currentDay();
    ageClassMessages.clear();
    substituteOutside = false;
    const JorvDBList<Athlete> regulars = athletes(0);
    QList<int> regularAges;
    for (const Athlete& athlete : regulars) {
        const int age = ageAt(athlete, date);
        // An implausible age is only reported; the athlete still takes part in the matching below.
        if (age < 3 || age > 70)
            ageClassMessages += athlete.displayName() + nameSeparator
                                + tr("kein/falscher Jahrgang (Alter=%1)").arg(age) + QLatin1Char('\n');
        regularAges.append(age);
    }
    if (!reglementDb) {
        ageClassMessages += tr("no Reglement-Database") + QLatin1Char('\n');
        return QList<Altersklasse>();
    }

    QList<Altersklasse> candidates;
    reglementDb->getAltersklassen(candidates, ownTeam.discipline, 0);
    for (int age : qAsConst(regularAges)) {
        // Runs backwards so that removeAt() does not shift classes still to be looked at. For a
        // class of 15 to 18 with one place for 19 to 22, the ages 16, 17 and 20 fit; a second
        // athlete of 20 finds the place used, and the class goes.
        for (int i = candidates.size() - 1; i >= 0; --i) {
            Altersklasse& candidate = candidates[i];
            if (!inRange(age, candidate.minAge, candidate.maxAge) && !useAllowance(candidate, age))
                candidates.removeAt(i);
        }
    }
    if (candidates.isEmpty()) {
        ageClassMessages += tr("Keine gemeinsame Altersklasse") + QLatin1Char('\n');
        return candidates;
    }

    bool allFit = true;
    const JorvDBList<Athlete> substitutes = athletes(1);
    for (const Athlete& athlete : substitutes) {
        const int age = ageAt(athlete, date);
        int fits = 0;
        bool outside = true;
        for (Altersklasse& candidate : candidates) {
            if (inRange(age, candidate.minAge, candidate.maxAge)) {
                ++fits;
                outside = false;
                continue;
            }
            // Allowances are tried only as long as no class has taken this substitute, so at most
            // one allowance place is used up for him.
            if (fits != 0)
                continue;
            for (AgeAllowance& allowance : candidate.allowances) {
                if (!inRange(age, allowance.minAge, allowance.maxAge))
                    continue;
                // An allowance that covers the age is enough not to be outside, even when its
                // places are used up. Such a substitute leads only to the general hint at the end.
                outside = false;
                if (--allowance.count >= 0) {
                    fits = 1;
                    break;
                }
            }
        }
        if (fits != candidates.size())
            allFit = false;
        if (outside) {
            substituteOutside = true;
            ageClassMessages += tr("Ersatz") + QStringLiteral(": ") + athlete.displayName() + nameSeparator
                                + tr("Keine gemeinsame Altersklasse") + QLatin1Char('\n');
        }
    }
    if (!allFit)
        ageClassMessages += tr("nicht alle Kombinationen/Altersklassen mit Ersatzsportler möglich") + QLatin1Char('\n');
    return candidates;
}

void ACTeam::ageClassesAt(QList<Altersklasse>& out, QDate date, int which)
{
    if (!date.isValid())
        date = currentDay();
    out.clear();
    // The date is the only key of the cache, and the messages and substituteOutside belong to the
    // same computation. A date asked for again therefore returns without touching them.
    if (date != ageClassDate) {
        ageClassDate = date;
        ageClassCache = computeAgeClasses(date);
    }
    // A substitute who fits nowhere leaves no class for the team as a whole. The regulars' classes
    // stay in the cache and are still given for other selections.
    if (which == 2 && substituteOutside)
        return;
    out = ageClassCache;
}

int ACTeam::ageClassAt(QDate date, int which)
{
    QList<Altersklasse> classes;
    ageClassesAt(classes, date, which);
    for (const Altersklasse& ageClass : qAsConst(classes)) {
        // The class set in the record is kept while it is among the possible ones; otherwise the
        // first possible class is taken, and 0 when there is none.
        if (ageClass.ak == ownTeam.ageClass)
            return ageClass.ak;
    }
    return classes.isEmpty() ? 0 : classes.first().ak;
}

QString ACTeam::ageClassText(QDate date, int which)
{
    // Has to come before the search, because it brings ageClassCache to the date asked for.
    const int number = ageClassAt(date, which);
    for (const Altersklasse& ageClass : qAsConst(ageClassCache)) {
        // Only gender 2 gets nameW; a mixed team is shown with nameM.
        if (ageClass.ak == number)
            return ownTeam.gender == 2 ? ageClass.nameW : ageClass.nameM;
    }
    return QString();
}

void ACTeam::ageClassChoices(QList<JorvDBString>& out, QDate date, int which)
{
    out.clear();
    QList<Altersklasse> classes;
    ageClassesAt(classes, date, which);
    for (const Altersklasse& ageClass : qAsConst(classes))
        out.append(JorvDBString(ownTeam.gender == 2 ? ageClass.nameW : ageClass.nameM, ageClass.ak));
}

bool ACTeam::anyOlderThan(const Altersklasse& ageClass, QDate date, int which)
{
    if (!date.isValid())
        date = currentDay();
    const JorvDBList<Athlete> selected = athletes(which);
    for (const Athlete& athlete : selected) {
        // Only the upper limit counts, without allowances. An athlete without a birth date has the
        // year as age and so counts as older for any usual limit.
        if (ageAt(athlete, date) > ageClass.maxAge)
            return true;
    }
    return false;
}
