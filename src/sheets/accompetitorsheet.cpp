/*
 * Holds one competitor's entry together with its team and checks both against the rules of the
 * discipline. Each test clears the error text and its own flag before it starts, then records its
 * findings as flag bits and as lines that begin with the two-digit number of the check. The tests
 * also write to the entry: club, age class, gender and declared points are brought in line with
 * the team and the exercises. The team works on its own view of the entry, so the setters for
 * gender and age class hand the entry to it again after a change. testAll() runs the tests in a
 * fixed order and joins their messages, and testAndSave() stores the entry only if no flag is
 * left.
 */
#include "accompetitorsheet.h"

#include "core/helpers.h"
#include "core/jorvprops.h"
#include "core/languageregistry.h"
#include "core/localtime.h"
#include "core/reglementdb.h"
#include "model/meldelistedb.h"

#include <QDebug>
#include <QMetaType>

namespace {

// Exercises after which nothing may follow.
const QList<int> finalUebungen = { 1301, 2250 };

// Exercise numbers up to this one are ridden on two cycles, higher ones on
// one cycle.
const int lastOnTwoCycles = 2260;

enum class CycleKind { None, TwoCycles, OneCycle };

// Expects a number other than 0, because an empty place would count as two cycles. 2260 still
// gives TwoCycles, 2261 gives OneCycle.
CycleKind kindOf(int number)
{
    return number <= lastOnTwoCycles ? CycleKind::TwoCycles : CycleKind::OneCycle;
}

// Stands for "no competition" wherever the sheet's date is invalid.
const Competition& emptyCompetition()
{
    // Static because callers receive a reference, which has to stay valid after the return.
    static const Competition empty;
    return empty;
}

void registerTypes()
{
    // The static initialiser makes the registration run once, however many sheets are constructed.
    // Qt needs a registered type to carry AK values through queued signal connections.
    static const int ak = qRegisterMetaType<AK>("AK");
    Q_UNUSED(ak)
}

} // namespace

Competition ACCompetitorSheet::defaultWettkampf;

ACCompetitorSheet::ACCompetitorSheet(MeldeListeDB* db, ReglementDB* reglement, const Competition& competition)
    : meldeDB(db), reglement(reglement), competition(competition), team(db, reglement, ACTeamData())
{
    registerTypes();
}

ACCompetitorSheet::ACCompetitorSheet(MeldeListeDB* db, const ACCompetitorData& entry, ReglementDB* reglement,
                                     const Competition& competition)
    : ACCompetitorSheet(db, reglement, competition)
{
    // The delegated constructor has already built the team from an empty record, so the entry is
    // set here to reach both the sheet and the team.
    setCompetitor(entry);
}

// Takes over the entry, the databases and the competition, but no test results: flags and messages
// start empty and the tests have to be run again. A competition without a valid date arrives as
// the empty one.
ACCompetitorSheet::ACCompetitorSheet(const ACCompetitorSheet& other)
    : ACCompetitorSheet(other.meldeDB, other.reglement, other.getWettkampf())
{
    setCompetitor(other.competitor);
}

ACCompetitorSheet::ACCompetitorSheet(MeldeListeDB* db, int entryId, ReglementDB* reglement,
                                     const Competition& competition)
    : ACCompetitorSheet(db, reglement, competition)
{
    // The result of the load is dropped here, so a caller who must know whether the id exists has
    // to call loadCompetitor() itself.
    loadCompetitor(entryId);
}

ACCompetitorSheet::~ACCompetitorSheet() = default;

// ---------------------------------------------------------------------------
// Entry and competition

bool ACCompetitorSheet::setCompetitor(const ACCompetitorData& entry)
{
    // A new entry invalidates everything derived from the old one, so flags, messages, judgements
    // and the exercise list are dropped along with it. The exercise indexes may stay, since they
    // are matched by the list they were built from and not by the entry.
    competitor = entry;
    team.setCompetitor(competitor);
    errorFlags = 0;
    ruleFlags = 0;
    errorText.clear();
    judgements.clear();
    reglementUebungen.clear();
    return true;
}

bool ACCompetitorSheet::loadCompetitor(int id)
{
    ACCompetitorData entry;
    // Without a database the lookup is skipped and found is false. The entry is set in either
    // case, so the previous competitor never remains in the sheet after a failed load.
    const bool found = meldeDB && meldeDB->getACCompetitorById(entry, id);
    setCompetitor(entry);
    return found;
}

void ACCompetitorSheet::setWettkampf(const Competition& c)
{
    competition = c;
}

const Competition& ACCompetitorSheet::getWettkampf() const
{
    return competition.date.isValid() ? competition : emptyCompetition();
}

void ACCompetitorSheet::setReglementDB(ReglementDB* r)
{
    reglement = r;
}

QDate ACCompetitorSheet::checkDate() const
{
    if (competition.date.isValid())
        return competition.date;
    // A sheet shown without a competition of its own (a list, a header, a
    // hook) belongs to the competition the office runs: its classes are
    // those the print shows.
    if (defaultWettkampf.date.isValid())
        return defaultWettkampf.date;
    // Last resort when neither the sheet nor the office has a competition with a valid date: the
    // day set for the sheet, otherwise today.
    return checkDay.isValid() ? checkDay : currentDay();
}

// ---------------------------------------------------------------------------
// Athletes, gender and age class

void ACCompetitorSheet::getAthletes(JorvDBList<ExpandedAthlete>& out, int mode, bool upperCaseSurnames)
{
    team.expandedAthletes(out, mode, upperCaseSurnames);
}

void ACCompetitorSheet::getAthleteIds(QList<int>& out, int mode)
{
    team.athleteIds(out, mode);
}

QString ACCompetitorSheet::getTeamName(const ACCompetitorData& entry, bool flag, bool* hasNumber)
{
    // The sheet's own entry is answered by the existing team; another entry gets a temporary team,
    // so the state of this sheet is not touched.
    if (entry == competitor)
        return team.displayName(flag, hasNumber);
    ACTeam other(meldeDB, reglement, entry);
    return other.displayName(flag, hasNumber);
}

void ACCompetitorSheet::getAgeClasses(QList<Altersklasse>& out)
{
    team.ageClassesAt(out, checkDate(), 0);
}

bool ACCompetitorSheet::anyAthleteTooOld(const Altersklasse& ageClass)
{
    return team.anyOlderThan(ageClass, checkDate(), 0);
}

void ACCompetitorSheet::getAgeClassList(JorvDBList<JorvDBString>& out)
{
    out.clear();
    QList<Altersklasse> classes;
    team.ageClassesAt(classes, checkDate(), 0);
    const int gender = team.gender(0);
    const bool freeGender = getGenderMode() == 2;
    for (const Altersklasse& ageClass : qAsConst(classes)) {
        // The value packs gender and class into one number: gender times 256 plus the class. Class
        // 5 gives 261 for men and 517 for women.
        const JorvDBString men(ageClass.nameM, 1 * 256 + ageClass.ak);
        // A women's team gets the women's class first and, where the gender is free, the men's
        // class as well. Mixed teams (3) are listed with the men, and so is a team of any other
        // gender value if the gender is free.
        if (gender == 2) {
            out.append(JorvDBString(ageClass.nameW, 2 * 256 + ageClass.ak));
            if (freeGender)
                out.append(men);
        } else if (gender == 1 || gender == 3 || freeGender) {
            out.append(men);
        }
    }
}

int ACCompetitorSheet::getMaxUebungen()
{
    if (!reglement)
        return FigureCodeList::Places;
    return reglement->getFigureCount(competitor.getDisci(), competitor.getAgeClass(), nullptr, nullptr);
}

int ACCompetitorSheet::getWheelGroupCount()
{
    if (competitor.getDisci() != 2)
        return 0;
    // The count is a by-product of testUebungen(), so calling this also replaces the error text
    // and may set the exercise flag and the declared points.
    testUebungen();
    return separatorRows;
}

int ACCompetitorSheet::getGenderMode() const
{
    return competitor.getDisci() == 1 ? 0 : 2;
}

void ACCompetitorSheet::setGender(int gender)
{
    // Where the gender is not free, the argument is ignored and the team decides. A mixed team (3)
    // is then stored as 1, because the entry has no value of its own for it.
    if (getGenderMode() != 2)
        gender = team.gender(0);
    if (gender == 3)
        gender = 1;
    competitor.setGender(gender);
    team.setCompetitor(competitor);
}

void ACCompetitorSheet::setAgeClass(int ageClass)
{
    competitor.setAgeClass(ageClass);
    team.setCompetitor(competitor);
}

// ---------------------------------------------------------------------------
// Exercises, points and header

const QList<Uebung>& ACCompetitorSheet::getReglementUebungen()
{
    if (!reglement) {
        reglementUebungen.clear();
        return reglementUebungen;
    }
    const int discipline = competitor.getDisci();
    const QString folder = LanguageRegistry::current()->folder;
    // The list is reused only while its first exercise has the entry's discipline and the language
    // folder is the same, since the exercises are read again after a language change. An empty
    // list never counts as cached and is fetched again on each call.
    if (!reglementUebungen.isEmpty() && reglementUebungen.constFirst().code.discipline() == discipline
        && cacheLanguage == folder)
        return reglementUebungen;
    UebungFilter filter;
    filter.discipline = discipline;
    reglement->getUebungen(reglementUebungen, &filter);
    cacheLanguage = folder;
    return reglementUebungen;
}

// Searches the current reglementUebungen and does not fill it, so getReglementUebungen() has to
// run first. The pointer leads into that list and is valid only until the list is changed or
// replaced. Null means that the place is empty or the code is not in the list.
const Uebung* ACCompetitorSheet::cachedUebung(const FigureCode& code)
{
    if (!code.isSet())
        return nullptr;
    // A list fill switches between the shared caches of a few disciplines:
    // the index of each of them is kept while its cache lives.
    auto index = uebungIndexes.begin();
    // Lists are compared by their shared data and not by content, which is quick. The copy kept in
    // each index holds that data alive, so its address cannot be reused by another list, and a
    // write to reglementUebungen detaches it and leads to a new index.
    while (index != uebungIndexes.end() && !index->uebungen.isSharedWith(reglementUebungen))
        ++index;
    if (index == uebungIndexes.end()) {
        // At most eight indexes are kept, and the one built first goes. This also releases its
        // copy of the exercise list.
        if (uebungIndexes.size() >= 8)
            uebungIndexes.removeFirst();
        UebungIndex made;
        made.uebungen = reglementUebungen;
        for (int i = 0; i < made.uebungen.size(); ++i) {
            const QString text = made.uebungen.at(i).code.text();
            // If a code text occurs twice, the first place wins, as it would in a search from the
            // front.
            if (!made.places.contains(text))
                made.places.insert(text, i);
        }
        uebungIndexes.append(made);
        index = uebungIndexes.end() - 1;
    }
    const auto place = index->places.constFind(code.text());
    return place == index->places.constEnd() ? nullptr : &reglementUebungen.at(place.value());
}

void ACCompetitorSheet::getUebungen(QList<Uebung>& out)
{
    getReglementUebungen();
    out.clear();
    for (int i = 0; i < FigureCodeList::Places; ++i) {
        // The result has one element for each place of the sheet. Empty places and unknown codes
        // give a default Uebung, so the index in the list stays the place on the sheet.
        const Uebung* known = cachedUebung(competitor.figures.at(i));
        out.append(known ? *known : Uebung());
    }
}

int ACCompetitorSheet::getAufgestellt()
{
    // An entry without figures keeps its stored value, as there is nothing to add up.
    if (competitor.hasNoFigures())
        return competitor.aufgestellt;
    QList<Uebung> places;
    getUebungen(places);
    double sum = 0;
    for (const Uebung& uebung : qAsConst(places))
        sum += uebung.points;
    // Points become whole hundredths, so a sum of 7.70 gives 770. Rounding is needed because the
    // double sum may lie slightly beside the exact value, and plain truncation could lose a
    // hundredth.
    return roundHalfEven(sum * 100.0);
}

bool ACCompetitorSheet::getHeader(ACSheetHeader& out)
{
    out.clubList = team.clubNames(2);
    out.federationList = team.federations(2);
    out.clubs = out.clubList.join(QStringLiteral(" / "));
    out.federations = out.federationList.join(QStringLiteral(" / "));
    const ACTeamData& record = competitor.team;
    // Read once, so that the best and the declared points in one header carry the same decimal
    // mark.
    const char mark = decimalMark();
    out.bestPoints = record.Best == 0 ? QString() : QString::fromLatin1(formatPoints(int(record.Best), mark));
    out.bestPlace = record.BestOrt;
    // 1 January 1970 is treated like an invalid date and leaves the field empty.
    out.bestDate = (!record.BestDatum.isValid() || record.BestDatum == QDate(1970, 1, 1))
                       ? QString()
                       : dateText(record.BestDatum);
    QString discipline;
    team.disciplineName(discipline);
    // The class in the title follows checkDate(), which can fall back to the office's competition,
    // while the competition field below holds only the sheet's own one.
    out.disciplineTitle = discipline + QLatin1Char(' ') + team.ageClassText(checkDate(), 0);
    out.declaredPoints = QString::fromLatin1(formatPoints(getAufgestellt(), mark));
    out.sheetName = competitor.WbName;
    out.checkSum = QString::asprintf("%08X", competitor.figures.checkSum());
    if (competitor.StartNr > 0)
        out.startNumber = QString::number(competitor.StartNr);
    out.competition = getWettkampf();
    return true;
}

// ---------------------------------------------------------------------------
// Checks

void ACCompetitorSheet::addError(int check, const QString& message)
{
    errorText += QString::asprintf("%02d: ", check) + message + QLatin1Char('\n');
}

bool ACCompetitorSheet::testAthletesAndAge()
{
    const int flags = AthletesFlag | AgeClassFlag;
    errorText.clear();
    // Only the bits of this test are cleared, so the results of the other tests survive when it is
    // run alone.
    errorFlags &= ~flags;
    ruleFlags |= flags;
    const QDate date = checkDate();

    if (!team.isValidAt(date, 0)) {
        const QString teamErrors = team.errorText();
        if (!teamErrors.isEmpty()) {
            errorFlags |= AthletesFlag;
            for (const QString& line : teamErrors.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                addError(0, line);
        }
        if (team.ageClassAt(date, 0) == 0)
            errorFlags |= AgeClassFlag;
    }

    int club = 0;
    // The club is -1 for a Startgemeinschaft, the first club of the team otherwise, and 0 if the
    // team has none. The entry is changed before the signal goes out, so a receiver already reads
    // the new value.
    if (team.isStartgemeinschaft()) {
        club = -1;
        if (!JorvProps::getStartgemeinschaft(competitor.getDisci())) {
            errorFlags |= AthletesFlag;
            addError(0, tr("Startgemeinschaften sind nicht erlaubt"));
        }
    } else {
        const QList<int> clubs = team.clubIds(0);
        club = clubs.isEmpty() ? 0 : clubs.first();
    }
    if (club != competitor.Verein) {
        competitor.Verein = club;
        emit clubChanged(club);
    }

    const int ageClass = team.ageClassAt(date, 0);
    // Taking the entry again below drops the team's messages; these belong
    // to this very computation.
    const QString ageClassErrors = team.ageClassErrors();
    if (ageClass != competitor.getAgeClass()) {
        competitor.setAgeClass(ageClass);
        team.setCompetitor(competitor);
        emit ageClassChanged(ageClass);
    }

    const int gender = team.gender(0);
    mixedTeam = gender == 3;
    const int common = mixedTeam ? 1 : gender;
    // Where the gender is free, only a change to 1 is forced. A women's team entered among the men
    // keeps its choice, while a team with gender 1 or 3 cannot stay entered as 2.
    if (common != competitor.getGender() && (common == 1 || getGenderMode() != 2))
        setGender(common);

    for (const QString& line : ageClassErrors.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        addError(1, line);

    qDebug() << "ACCompetitorSheet::testAthletesAndAge()" << errorText;
    return (errorFlags & flags) == 0;
}

bool ACCompetitorSheet::testUebungen()
{
    errorText.clear();
    errorFlags &= ~UebungenFlag;
    ruleFlags |= UebungenFlag;
    separatorRows = 0;

    int numbers[FigureCodeList::Places];
    for (int i = 0; i < FigureCodeList::Places; ++i)
        numbers[i] = competitor.figures.at(i).number();

    CycleKind lastKind = CycleKind::None;
    int onTwoCycles = 0;
    int onOneCycle = 0;
    bool afterFinal = false;
    int gap = 0;
    // p counts places from 1, as the messages show them. gap is the number of empty places
    // directly before p; it is evaluated only at a filled place, so empty places at the end of the
    // sheet are no error.
    for (int p = 1; p <= FigureCodeList::Places; ++p) {
        const int n = numbers[p - 1];
        if (n == 0) {
            ++gap;
            continue;
        }
        const CycleKind kind = kindOf(n);
        int& kindCount = kind == CycleKind::TwoCycles ? onTwoCycles : onOneCycle;
        // The first change between the cycle kinds is accepted and its empty places become
        // separatorRows: places 1 to 3 on two cycles, 4 and 5 empty and 6 on one cycle give 2. If
        // the new kind has been ridden before, as in two, one, two, this is a return to a closed
        // block and an error.
        if (lastKind != CycleKind::None && kind != lastKind) {
            if (kindCount > 0) {
                addError(2, kind == CycleKind::TwoCycles
                                ? tr("Übung %1 auf zwei Rädern '%2' nach Übung auf einem Rad.").arg(p).arg(n)
                                : tr("Übung %1 auf einem Rad '%2' nach Übung auf zwei Rädern.").arg(p).arg(n));
            } else {
                separatorRows = gap;
            }
            // The places between the two blocks are meant to stay empty.
            gap = 0;
            ++kindCount;
        } else {
            ++kindCount;
            if (afterFinal)
                addError(2, tr("Übung %1 nach der Schlußübung!").arg(p));
        }
        afterFinal = finalUebungen.contains(n);
        // With places 2 and 3 empty and place 4 filled, gap is 2 and the message names places 2 to
        // 3.
        if (gap != 0)
            addError(2, tr("Übung %1 bis %2 nicht definiert").arg(p - gap).arg(p - 1));
        // Numbers are compared, not whole codes, so variants of one number count as repeated. The
        // break limits each place to its next repetition: the same number at 1, 4 and 7 reports 1
        // + 4 and 4 + 7.
        for (int q = p + 1; q <= FigureCodeList::Places; ++q) {
            if (numbers[q - 1] == n) {
                addError(2, tr("Übungsgruppe '%1' mehrfach enthalten (%2 + %3)").arg(n).arg(p).arg(q));
                break;
            }
        }
        gap = 0;
        lastKind = kind;
    }

    if (reglement) {
        const int discipline = competitor.getDisci();
        int maxOnOneCycle = 0;
        int minOnOneCycle = 0;
        const int allowed =
            reglement->getFigureCount(discipline, competitor.getAgeClass(), &maxOnOneCycle, &minOnOneCycle);
        if (onTwoCycles + onOneCycle > allowed)
            addError(2, tr("mehr als die erlaubten %1 Übungen definiert").arg(allowed));
        if (discipline == 2) {
            // A maximum of 0 sets no limit.
            if (maxOnOneCycle > 0 && onOneCycle > maxOnOneCycle)
                addError(2, tr("mehr als die erlaubten %1 Übungen auf einem Rad").arg(maxOnOneCycle));
            if (onOneCycle < minOnOneCycle)
                addError(2, tr("weniger als die erforderlichen %1 Übungen auf einem Rad").arg(minOnOneCycle));
            if (onTwoCycles == 0)
                addError(2, tr("keine Übungen auf zwei Rädern"));
        }

        // Fills the list that cachedUebung() searches below.
        getReglementUebungen();
        // The declared points start from the base points of the rules. A code missing from the
        // rules adds nothing and is reported, yet the sum is stored all the same.
        double sum = ReglementDB::basePoints(reglement);
        for (int p = 1; p <= FigureCodeList::Places; ++p) {
            const FigureCode& code = competitor.figures.at(p - 1);
            if (!code.isSet())
                continue;
            if (const Uebung* known = cachedUebung(code))
                sum += known->points;
            else
                addError(2, tr("Nr %1: Übung '%2' nicht im Reglement").arg(p).arg(code.text()));
        }
        competitor.setGiven(sum);
    }

    if (!errorText.isEmpty())
        errorFlags |= UebungenFlag;
    return (errorFlags & UebungenFlag) == 0;
}

bool ACCompetitorSheet::testFolgeuebungen()
{
    errorText.clear();
    errorFlags &= ~FolgeuebungenFlag;
    ruleFlags |= FolgeuebungenFlag;
    if (!reglement) {
        // A cleared rule flag marks the check as not applied. The message still explains why, but
        // the result is true, so an entry can pass with text in errorText.
        ruleFlags &= ~FolgeuebungenFlag;
        addError(3, tr("Übergänge nicht getestet --- no Reglement-Database"));
        return true;
    }
    QList<RestrictedPassage> passages;
    if (!reglement->getRestrictedPassagesList(passages, competitor.getDisci())) {
        errorFlags |= FolgeuebungenFlag;
        addError(3, tr("Reglement-Database Fehler"));
        return false;
    }
    if (passages.isEmpty()) {
        ruleFlags &= ~FolgeuebungenFlag;
        return true;
    }
    for (int p = 1; p <= FigureCodeList::Places; ++p) {
        const FigureCode& code = competitor.figures.at(p - 1);
        if (!code.isSet())
            continue;
        for (const RestrictedPassage& passage : qAsConst(passages)) {
            if (passage.code != code)
                continue;
            // The place right after p must hold a permitted number. An empty place or the end of
            // the sheet counts as 0 and fails, so an exercise with a restricted passage cannot
            // come last.
            const int next = p < FigureCodeList::Places ? competitor.figures.at(p).number() : 0;
            if (next == 0 || !passage.followers.contains(next)) {
                errorFlags |= FolgeuebungenFlag;
                addError(3, tr("Übung %1 '%2' --- keine/falsche Folgeübung").arg(p).arg(code.text()));
            }
            // The first passage listed for the code decides; further ones for the same code are
            // not looked at.
            break;
        }
    }
    return (errorFlags & FolgeuebungenFlag) == 0;
}

// Common start of the checks that count exercises against a limit. The rule flag stays cleared
// until checkLimit() learns that a limit exists. False means that no rules are available, and the
// callers then pass the check with a notice.
bool ACCompetitorSheet::startLimitCheck(int check, int flag, const QString& notTested)
{
    errorText.clear();
    errorFlags &= ~flag;
    ruleFlags &= ~flag;
    if (!reglement)
        addError(check, notTested);
    return reglement != nullptr;
}

bool ACCompetitorSheet::testStanddrehungen()
{
    if (!startLimitCheck(4, StanddrehungenFlag, tr("Standdrehungen nicht getestet --- no Reglement-Database")))
        return true;
    QList<int> turns;
    const int allowed = reglement->getTurnsOnSpotList(turns, competitor.getDisci());
    int count = 0;
    for (int i = 0; i < FigureCodeList::Places; ++i) {
        const int n = competitor.figures.at(i).number();
        if (n != 0 && turns.contains(n))
            ++count;
    }
    return checkLimit(4, StanddrehungenFlag, allowed, count, tr("mehr als die erlaubten %1 Standdrehungen"));
}

bool ACCompetitorSheet::testEinzeln()
{
    if (!startLimitCheck(5, EinzelnFlag, tr("Einzeln nicht getestet --- no Reglement-Database")))
        return true;
    QList<FigureCode> separate;
    const int allowed = reglement->getSeparateList(separate, competitor.getDisci());
    int count = 0;
    for (int i = 0; i < FigureCodeList::Places; ++i) {
        const FigureCode& code = competitor.figures.at(i);
        if (code.isSet() && separate.contains(code))
            ++count;
    }
    return checkLimit(5, EinzelnFlag, allowed, count, tr("mehr als die erlaubten %1 Einzel Übungen"));
}

bool ACCompetitorSheet::checkLimit(int check, int flag, int allowed, int count, const QString& tooMany)
{
    // A limit of 0 means that the discipline has no such rule: the flag stays cleared and any
    // count passes. A negative limit reports a database error. With a limit of 2, two exercises
    // pass and three fail.
    if (allowed != 0)
        ruleFlags |= flag;
    if (allowed < 0) {
        errorFlags |= flag;
        addError(check, tr("Reglement-Database Fehler"));
    } else if (allowed > 0 && count > allowed) {
        errorFlags |= flag;
        addError(check, tooMany.arg(allowed));
    }
    return (errorFlags & flag) == 0;
}

bool ACCompetitorSheet::testAll(bool manualScoring)
{
    errorFlags = 0;
    // Runs first because it may correct the age class, on which the number of exercises allowed in
    // testUebungen() depends.
    testAthletesAndAge();
    // Each test clears errorText, so the lines have to be collected after each call and put back
    // at the end.
    QString lines = errorText;
    if (!manualScoring) {
        testUebungen();
        lines += errorText;
        testFolgeuebungen();
        lines += errorText;
        testStanddrehungen();
        lines += errorText;
        testEinzeln();
        lines += errorText;
    }
    errorText = lines;
    return errorFlags == 0;
}

bool ACCompetitorSheet::testAndSave()
{
    // A failed check stores nothing, but the corrections the tests made to club, age class, gender
    // and points remain in the entry held here.
    if (!testAll(false) || !meldeDB)
        return false;
    // An ID above 0 marks an entry that is already stored and is updated; any other is inserted,
    // which counts as successful only if the insert returns a value above 0.
    if (competitor.ID > 0)
        return meldeDB->updateStarter(competitor);
    return meldeDB->insertStarter(competitor) > 0;
}
