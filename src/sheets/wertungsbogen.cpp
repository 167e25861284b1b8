/*
 * Checks a starter's sheet of exercise codes against the rules and the entries database, prepares
 * its header and lists for display, and measures how closely the judges' marks agree. The checks
 * work on the shared Starter_t: they correct gender, club and age class in it and record their
 * outcome in its ruleFlags and errorFlags, with the wording in error. Each check clears error when
 * it starts, so testAll collects the text after each one. The order in testAll counts, since the
 * exercise check looks up its limits by the age class that the athletes' check may just have
 * corrected.
 */
#include "wertungsbogen.h"

#include "core/helpers.h"
#include "core/jorvprops.h"
#include "core/localtime.h"
#include "model/athlete.h"
#include "model/meldelistedb.h"
#include "model/sheetclubtext.h"
#include "model/starter_t.h"

#include <QDateTime>
#include <QDebug>
#include <QMetaType>
#include <QVector>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Class-wide settings that sheets copy when they are built.
Competition defaultWettkampf;
// Copied into simpleGenderRule by the constructor, so a change reaches only sheets built
// afterwards.
bool simpleGenderSwitch = true;

// Bounds every walk over starter->u and over the marks of a judgement; athletePlaces does the same
// for starter->s.
const int places = 30;
const int athletePlaces = 6;

// Exercise numbers up to this one are ridden on two cycles, higher ones on
// one cycle.
const int lastOnTwoCycles = 2260;

bool isFinal(int number)
{
    // Both numbers lie below lastOnTwoCycles, so a final exercise always closes the block on two
    // cycles.
    return number == 1301 || number == 2250;
}

// The leading number of a code.
int numberOf(const QByteArray& code)
{
    // atoi stops at the first character that is not a digit, so codes that differ only in what
    // follows the number give the same value. A code that does not start with a number gives 0.
    return code.isEmpty() ? 0 : atoi(code.constData());
}

QString codeText(const QByteArray& code)
{
    return QString::fromLatin1(code);
}

void registerTypes()
{
    // The static's initialiser runs on the first call only, so building many sheets registers the
    // type once. Qt needs the registration to carry an AK through a queued signal connection.
    static const int ak = qRegisterMetaType<AK>("AK");
    Q_UNUSED(ak)
}

} // namespace

// The sheet keeps the pointers it is given and deletes none of them, so database, starter, rules
// and competition have to outlive it. Each may be null; the methods that need one test for it.
Wertungsbogen::Wertungsbogen(MeldeListeDB* database, Starter_t* entry, ReglementDB* rules,
                             const Competition* competition)
    : meldeDB(database), starter(entry), reglement(rules), wettkampf(competition),
      simpleGenderRule(simpleGenderSwitch)
{
    registerTypes();
    newReglement = reglement && reglement->isNewReglement();
    ageClasses.autoDelete = true;
    if (!wettkampf && defaultWettkampf.date.isValid())
        wettkampf = &defaultWettkampf;
}

Wertungsbogen::~Wertungsbogen()
{
    // Ownership follows each list's autoDelete: the age classes are copies made here, while
    // judgements taken over by setWertungen still belong to their giver.
    wertungen.clear();
    ageClasses.clear();
}

void Wertungsbogen::setWettkampf(const Competition* competition)
{
    // A sheet built without a competition of its own points at defaultWettkampf, so a new default
    // also shows in sheets that already use it. An invalid date marks the default as unset, and
    // the constructor then passes it over.
    if (competition)
        defaultWettkampf = *competition;
    else
        defaultWettkampf.date = QDate();
}

void Wertungsbogen::setSimpleGenderRule(bool on)
{
    simpleGenderSwitch = on;
}

void Wertungsbogen::setReglement(ReglementDB* rules)
{
    // With null, newReglement keeps its last value, and testUebungen still goes by it when it
    // judges the order of the blocks.
    reglement = rules;
    if (reglement)
        newReglement = reglement->isNewReglement();
}

void Wertungsbogen::setWertungen(const WertungList& list)
{
    // Clearing first would empty the source if the list were handed to itself.
    if (&list == &wertungen)
        return;
    // Cleared before autoDelete changes, so that the old entries are still released under the rule
    // they were stored with.
    wertungen.clear();
    if (wertungen.autoDelete) {
        wertungen.autoDelete = false;
        qDebug("deep copy mapped to simple copy!!");
    }
    // Only the pointers are copied. The judgements have to live for as long as the sheet uses
    // them.
    wertungen.items = list.items;
    wertungen.current = 0;
}

// ---------------------------------------------------------------------------
// Reading

QByteArray Wertungsbogen::code(int place) const
{
    // Places count from 0 here. Checks that count from 1 for their messages pass place - 1, and an
    // index out of range reads as an empty place.
    if (!starter || place < 0 || place >= places)
        return QByteArray();
    const char* text = starter->u[place];
    // A code may fill its field to the last byte without a NUL, so the length is bounded by the
    // field's size.
    return QByteArray(text, int(qstrnlen(text, sizeof(starter->u[place]))));
}

// The club texts come last and decide the result, so a header is already filled in all other parts
// when false comes back for them. Only a missing starter leaves it untouched.
bool Wertungsbogen::getHeader(WertungsbogenHeader& header, const Wertung_t* judgement)
{
    if (!starter) {
        error = QStringLiteral("no Melde-Database");
        return false;
    }
    // The header may be reused from another starter, so these are emptied before the test for a
    // personal best; 0 points means there is none.
    header.bestleistung.clear();
    header.pbOrt.clear();
    header.pbDatum.clear();
    if (starter->Bestleistung != 0) {
        header.bestleistung = QString::fromLatin1(formatPoints(int(starter->Bestleistung)));
        header.pbOrt = fromText(starter->PbOrt, int(sizeof(starter->PbOrt)));
        // Read as UTC, so that the day does not shift with the computer's time zone; 0 stands for
        // no date.
        if (starter->PbDatum != 0)
            header.pbDatum = dateText(QDateTime::fromSecsSinceEpoch(starter->PbDatum, Qt::UTC).date());
    }

    // Computing the sum also stores it in starter->Prufsumme, so filling a header writes to the
    // starter.
    header.pruefsumme = QString::asprintf("%08X", checkSum());
    header.disziAk.clear();
    if (reglement)
        header.disziAk = reglement->disziAkName(starter->Diszi, starter->m_w, starter->AK);
    header.aufgestellt = QString::fromLatin1(formatPoints(int(starter->aufgestellt)));
    header.wbName = fromText(starter->WbName, int(sizeof(starter->WbName)));
    const int startNr = getStartNr();
    header.startNr = startNr != 0 ? QString::number(startNr) : QString();

    header.wettkampf = Competition();
    if (judgement) {
        Competition found;
        // Only a database of judgements is asked for the competition. The class is tested by name,
        // so renaming WertungListeDB without this string would turn every judgement into a
        // training.
        if (meldeDB && meldeDB->inherits("WertungListeDB") && meldeDB->getWettkampf(found, judgement->WettID)) {
            header.wettkampf = found;
            if (judgement->Gericht != 0)
                header.wettkampf.Name += QString::asprintf(" Kr=%d", judgement->Gericht);
        } else {
            // Without a known competition the judgement's own time stamp stands in: its local day
            // as the date and its hour and minute as the place.
            const QDateTime time = QDateTime::fromSecsSinceEpoch(stampSeconds(*judgement));
            header.wettkampf.Name = QStringLiteral("Training");
            header.wettkampf.date = time.date();
            header.wettkampf.Ort = time.toString(QStringLiteral("hh:mm"));
        }
    } else if (wettkampf) {
        header.wettkampf = *wettkampf;
    }

    return sheetClubText(meldeDB, *starter, header.vereine, error, &header.verband);
}

bool Wertungsbogen::getAthletes(QList<ExpandedAthlete>& athletes, bool, bool upperCaseSurname)
{
    athletes.clear();
    if (!meldeDB) {
        error = QStringLiteral("no Melde-Database");
        return false;
    }
    if (!starter)
        return true;
    // Empty places at the end are dropped, those in between stay as blank athletes so that index
    // and place agree. With IDs 5, 0, 7, 0, 0, 0 last becomes 2 and the list gets three entries,
    // the second one blank.
    int last = athletePlaces - 1;
    while (last >= 0 && starter->s[last] == 0)
        --last;
    for (int i = 0; i <= last; ++i) {
        ExpandedAthlete athlete;
        if (starter->s[i] != 0) {
            // On an unknown ID the athletes found so far stay in the list, so callers must go by
            // the result and not by the list's size.
            if (!meldeDB->getExpandedAthlete(athlete, starter->s[i])) {
                error = QString::asprintf("Sportler ID=%d not found in Melde-Database", starter->s[i]);
                return false;
            }
            if (upperCaseSurname)
                athlete.Nachname = athlete.Nachname.toUpper();
        }
        athletes.append(athlete);
    }
    return true;
}

// Answers a reference to the cache itself. A later call may refill it, so neither the reference
// nor pointers to its elements should be kept across calls.
const QList<Uebung>& Wertungsbogen::reglementUebungen()
{
    if (!reglement || !starter) {
        uebungenCache.clear();
        return uebungenCache;
    }
    const int discipline = starter->Diszi;
    // The first cached code tells which discipline was loaded, so a changed starter->Diszi brings
    // a new query. An empty result is not remembered and is asked for again each time.
    if (uebungenCache.isEmpty() || disziOfUebungNr(uebungenCache.first().code.text()) != discipline) {
        UebungFilter filter;
        filter.discipline = discipline;
        reglement->getUebungen(uebungenCache, &filter);
    }
    return uebungenCache;
}

bool Wertungsbogen::getUebungen(QList<Uebung>& uebungen)
{
    uebungen.clear();
    const QList<Uebung>& known = reglementUebungen();
    // Blanks are added only once a filled place follows, which drops the empty tail. Codes at
    // places 0 and 3 alone give four entries, two blank ones between them.
    int pending = 0; // empty places not yet added
    for (int place = 0; place < places; ++place) {
        const QByteArray text = code(place);
        if (text.isEmpty()) {
            ++pending;
            continue;
        }
        for (; pending > 0; --pending)
            uebungen.append(Uebung());
        // A code the rules do not know still takes its place in the list, as an exercise with
        // nothing but the code set.
        Uebung uebung;
        uebung.code = codeText(text);
        for (const Uebung& candidate : known) {
            if (candidate.code == codeText(text)) {
                uebung = candidate;
                break;
            }
        }
        uebungen.append(uebung);
    }
    return true;
}

int Wertungsbogen::getStartNr() const
{
    // The first judgement's number goes before the starter's own. A starter number below 100 is
    // answered as 0, which getHeader shows as an empty text.
    if (!wertungen.isEmpty())
        return wertungen.at(0)->Startnummer;
    if (starter && starter->StartNr >= 100)
        return starter->StartNr;
    return 0;
}

quint32 Wertungsbogen::checkSum()
{
    quint32 sum = 0;
    // Empty places are passed on too and the order is fixed, so the loop must keep visiting all
    // places from first to last for a stored sum to stay comparable.
    for (int place = 0; place < places; ++place)
        sum = addToCheckSum(sum, code(place));
    if (starter)
        starter->Prufsumme = qint32(sum);
    return sum;
}

// Tells testTeam how to treat athletes of different gender: 0 reports the difference, 1 and 2 set
// m_w to 1 instead. With 2, an m_w that is already 1 also survives a team of one gender.
int Wertungsbogen::getGenderMode() const
{
    const int discipline = starter ? starter->Diszi : 0;
    if (simpleGenderRule)
        return discipline == 1 ? 0 : 2;
    switch (discipline) {
    case 2: case 4: case 5:
        return 1;
    case 6: case 7:
        return 2;
    default:
        return 0;
    }
}

int Wertungsbogen::getMaxUebungen()
{
    // Without rules nothing limits the sheet but its own places.
    if (!reglement || !starter)
        return places;
    int count = reglement->getFigureCount(starter->Diszi, starter->AK, nullptr, nullptr);
    if (starter->Diszi != 2)
        return count;
    // The empty places between the block on two cycles and the block on one
    // cycle do not count.
    int previous = 0; // number of the last filled place's exercise
    // Counts the empty places since the last filled one and starts again at each filled place, so
    // a hole inside a block adds nothing.
    int gap = 0;
    for (int place = 0; place < places; ++place) {
        const int number = numberOf(code(place));
        if (number == 0) {
            ++gap;
            continue;
        }
        const bool oneCycle = number > lastOnTwoCycles;
        if (previous != 0) {
            const bool previousOnOne = previous > lastOnTwoCycles;
            // The step from two cycles to one counts under all rules, the reverse only under the
            // new ones; testUebungen accepts gaps by the same condition, so change both together.
            // If the rules allow 25 and places 19 and 20 are empty between the blocks, the answer
            // is 27. It never exceeds the sheet's places.
            if ((oneCycle && !previousOnOne) || (!oneCycle && previousOnOne && newReglement))
                return qMin(count + gap, places);
        }
        previous = number;
        gap = 0;
    }
    return count;
}

// ---------------------------------------------------------------------------
// Checks

void Wertungsbogen::addLine(int check, const QString& message)
{
    // The check's number leads the line, so the collected report shows which check each message
    // came from, for example "02: " for the exercises.
    error += QString::asprintf("%02d: ", check) + message + QLatin1Char('\n');
}

bool Wertungsbogen::startCheck(int flag, bool tested)
{
    error.clear();
    if (!starter)
        return false;
    // Only this check's own bits are reset, so a check can be repeated alone without losing the
    // results of the others.
    starter->errorFlags &= ~flag;
    // Two-step checks pass false here and let countPrefixes set the bit once the rules turn out to
    // have a limit.
    if (tested)
        starter->ruleFlags |= flag;
    else
        starter->ruleFlags &= ~flag;
    return true;
}

bool Wertungsbogen::hasEntriesDatabase(int flag)
{
    // Uses starter without a test, so it may only run after startCheck has answered true; the
    // callers' short-circuit order sees to that.
    if (meldeDB)
        return true;
    // A check that cannot run has not passed.
    error = QStringLiteral("no Melde-Database");
    starter->ruleFlags &= ~flag;
    starter->errorFlags |= flag;
    return false;
}

bool Wertungsbogen::passed(int flag) const
{
    // Looks at the error bit alone. A check that was skipped, with both of its bits clear,
    // therefore counts as passed.
    return (starter->errorFlags & flag) == 0;
}

bool Wertungsbogen::testAll(bool Handwertung)
{
    qDebug("Wertungsbogen::testAll( bool Handwertung )");
    if (!starter) {
        error = QStringLiteral("no Melde-Database");
        return false;
    }
    // Bits of an earlier run go first, so that with Handwertung no old result of the skipped
    // exercise checks remains.
    starter->errorFlags = 0;
    starter->ruleFlags = 0;
    // A sheet without a discipline takes it from its first filled place. This has to come before
    // the checks, which all look up their rules by Diszi.
    if (starter->Diszi == 0) {
        for (int place = 0; place < places; ++place) {
            const QByteArray text = code(place);
            if (!text.isEmpty()) {
                printf("%s\n", text.constData());
                starter->Diszi = disziOfUebungNr(text.constData());
                break;
            }
        }
        printf("Wertungsbogen::testAll Diszi set to=%d\n", starter->Diszi);
        fflush(stdout);
    }

    // Team first, then age class, then exercises: the later checks read m_w and AK as the earlier
    // ones have corrected them.
    testTeam();
    QString report = error;
    testAthletesAndAge();
    report += error;
    if (!Handwertung) {
        testUebungen();
        report += error;
        testFolgeuebungen();
        report += error;
        testStanddrehungen();
        report += error;
        testEinzeln();
        report += error;
    }
    error = report;
    qDebug().noquote() << error;
    // The flags decide, not the text: a corrected age class leaves a line in the report and the
    // result can still be true.
    return starter->errorFlags == 0;
}

bool Wertungsbogen::readAthlete(Athlete& athlete, int id, int check, int place)
{
    bool found = false;
    // The reading function answers true even if the athlete is missing, so a failed read and an
    // unknown ID stay apart and get different messages.
    const FileRead read = meldeDB->read([&] {
        found = meldeDB->getAthlete(athlete, id);
        return true;
    });
    if (!read.read())
        addLine(check, tr("Die Sportler können nicht gelesen werden: %1").arg(read.reason));
    else if (!found)
        addLine(check, tr("Sportler Nummer %1 nicht in der Datenbank!").arg(place));
    return read.read() && found;
}

// Walks the filled places, takes gender and club from the first athlete and holds the others
// against them, then compares the number of athletes with what the discipline needs. Any message
// at all makes this check fail.
bool Wertungsbogen::testTeam()
{
    if (!startCheck(TeamFlag, true) || !hasEntriesDatabase(TeamFlag))
        return false;

    const int clubBefore = starter->Verein;
    const int mode = getGenderMode();
    int count = 0;
    int lastClub = 0;
    bool first = true;
    // After an athlete that cannot be read no more are looked up, but the loop goes on counting so
    // that the team's size is still judged correctly.
    bool walking = true;
    for (int i = 0; i < athletePlaces; ++i) {
        const int id = starter->s[i];
        if (id == 0)
            continue;
        ++count;
        if (!walking)
            continue;
        Athlete athlete;
        if (!readAthlete(athlete, id, 0, i)) {
            walking = false;
            continue;
        }
        const QString name = athlete.displayName();
        // Only later places are searched, and one hit is enough. An ID at three places gives two
        // lines, one for each occurrence that has another behind it.
        for (int j = i + 1; j < athletePlaces; ++j) {
            if (starter->s[j] == id) {
                addLine(0, name + QStringLiteral("   --- ") + tr("mehrfach enthalten"));
                break;
            }
        }
        if (first) {
            // In mode 2 an m_w of 1 set beforehand is kept; otherwise the first athlete's gender
            // replaces whatever the starter held.
            if (!(mode == 2 && starter->m_w == 1))
                starter->m_w = athlete.gender;
            if (starter->Verein != athlete.Verein)
                starter->Verein = athlete.Verein;
            first = false;
        } else {
            if (athlete.gender != starter->m_w) {
                if (mode == 0)
                    addLine(0, name + QStringLiteral(" --- ") + tr("hat falsches Geschlecht"));
                else
                    starter->m_w = 1;
            }
            // A negative club number marks a team of several clubs where the discipline's setting
            // allows one. With club 12 and a second athlete from 15 it becomes -12, and the test
            // for > 0 then spares all further athletes the comparison.
            if (starter->Verein > 0 && starter->Verein != athlete.Verein) {
                if (JorvProps::getStartgemeinschaft(starter->Diszi))
                    starter->Verein = -starter->Verein;
                else
                    addLine(0, name + QStringLiteral(" --- ") + tr("ist von anderem Verein"));
            }
        }
        lastClub = athlete.Verein;
    }

    const int needed = ReglementDB::athletesPerDiszi(starter->Diszi);
    if (count < needed)
        addLine(0, tr("zu wenig Sportler"));
    else if (count > needed)
        addLine(0, tr("zu viele Sportler"));
    if (!error.isEmpty())
        starter->errorFlags |= TeamFlag;
    // Compared once after the walk, since the value may change on the way. A stored -12 turns to
    // 12 at the first athlete and back to -12 at the second, and no signal is sent.
    if (starter->Verein != clubBefore)
        emit VereinChanged(lastClub);
    return passed(TeamFlag);
}

// Collects for each athlete the age classes open to that age, keeps those common to all, and
// replaces the starter's class by the first of them if it is not among them.
bool Wertungsbogen::testAthletesAndAge()
{
    if (!startCheck(AgeClassFlag, true) || !hasEntriesDatabase(AgeClassFlag))
        return false;
    ageClassByException = false;
    ageClasses.clear();
    ageClasses.autoDelete = true;

    // Ages are taken for the competition's day; without a valid one today's date serves.
    const QDate date = wettkampf && wettkampf->date.isValid() ? wettkampf->date : currentDay();
    PointerList<Altersklasse_t> rows;
    if (reglement)
        reglement->getAltersklassenList(rows, starter->Diszi, 0);

    QList<int> common;
    bool firstAthlete = true;
    // Capped at the places in starter->s, which the loop indexes. Missing athletes are skipped
    // here, as testTeam reports them.
    const int needed = qMin(ReglementDB::athletesPerDiszi(starter->Diszi), athletePlaces);
    for (int i = 0; i < needed; ++i) {
        const int id = starter->s[i];
        if (id == 0)
            continue;
        Athlete athlete;
        if (!readAthlete(athlete, id, 1, i)) {
            starter->errorFlags |= AgeClassFlag;
            break;
        }
        // Only the years count: someone born in December 2010 is 14 from January 2024 on.
        const int age = date.year() - athlete.birthDate.year();
        if (age < 3 || age > 70) {
            addLine(1, athlete.displayName() + QStringLiteral("  --- ")
                           + tr("kein/falscher Jahrgang (Alter=%1)").arg(age));
            starter->errorFlags |= AgeClassFlag;
            continue;
        }
        QList<int> own;
        for (Altersklasse_t* row : qAsConst(rows.items)) {
            // An allowance of 0 is an ordinary row, a positive one an exception open to that many
            // athletes, a negative one an exception used up.
            if (row->allowance < 0 || age < row->minAge || age > row->maxAge)
                continue;
            if (!own.contains(row->ak))
                own.append(row->ak);
            if (row->allowance > 0) {
                ageClassByException = true;
                // The last use goes from 1 to -1 and skips 0, which would turn the exception into
                // an ordinary row without limit. An allowance of 2 runs 2, 1, -1 and so admits two
                // athletes.
                row->allowance = row->allowance == 1 ? -1 : row->allowance - 1;
            }
        }
        // The first athlete needs a flag of its own, because an empty common list may also be the
        // result of classes that did not match.
        if (firstAthlete) {
            common = own;
            firstAthlete = false;
        } else {
            // Runs backwards so that removing an entry does not shift those still to be looked at.
            for (int k = common.size() - 1; k >= 0; --k) {
                if (!own.contains(common.at(k)))
                    common.removeAt(k);
            }
        }
    }

    if (!passed(AgeClassFlag)) {
        ageClassByException = false;
        return false;
    }
    // Not tested is not failed: the rule bit goes, the error bit stays clear and the line only
    // informs.
    if (!reglement) {
        addLine(1, tr("Altersklasse nicht getestet --- no Reglement-Database"));
        starter->ruleFlags &= ~AgeClassFlag;
        return true;
    }

    // Exception rows widen an athlete's choice but are not offered themselves; a class shows up
    // only through its ordinary row. The entries are copies, as ageClasses outlives rows.
    for (const Altersklasse_t* row : qAsConst(rows.items)) {
        if (row->allowance == 0 && common.contains(row->ak))
            ageClasses.append(new Altersklasse_t(*row));
    }
    if (ageClasses.isEmpty()) {
        addLine(1, tr("Keine gemeinsame Altersklasse"));
        starter->errorFlags |= AgeClassFlag;
    } else if (!common.contains(starter->AK)) {
        // The correction is reported without setting the error bit, so the check passes with the
        // new class.
        const Altersklasse_t* corrected = ageClasses.at(0);
        starter->AK = corrected->ak;
        const char* name = starter->m_w == 1 ? corrected->nameM : corrected->nameW;
        addLine(1, tr("Altersklasse korrigiert auf '%1'").arg(fromText(name, int(sizeof(corrected->nameM)))));
        emit AkChanged(starter->AK);
    }
    if (!passed(AgeClassFlag))
        ageClassByException = false;
    return passed(AgeClassFlag);
}

// One walk over the places checks gaps, discipline, block order, repeats and the final exercise. A
// second one, made only with rules, adds up the points and finds unknown codes.
bool Wertungsbogen::testUebungen()
{
    if (!startCheck(UebungenFlag, true))
        return false;

    const int discipline = starter->Diszi;
    // 1: one cycle first, 2: two cycles first, 0: not known yet.
    int order = (discipline == 2 && !newReglement) ? 2 : 0;
    int onOne = 0;
    int onTwo = 0;
    int filled = 0;
    int previousPlace = 0; // 1-based place of the last filled one, 0 none
    bool previousOnOne = false;
    bool afterFinal = false;
    bool finalOnOne = false;
    for (int place = 1; place <= places; ++place) {
        const QByteArray text = code(place - 1);
        if (text.isEmpty())
            continue;
        ++filled;
        const int number = numberOf(text);
        const bool oneCycle = number > lastOnTwoCycles;

        // Filled places 1, 2 and 5 report 3 to 4 as undefined. In discipline 2 a gap is accepted
        // where the kind of exercise changes, under the same condition as in getMaxUebungen.
        if (place != previousPlace + 1) {
            const bool blockChange = discipline == 2 && previousPlace != 0
                                     && ((oneCycle && !previousOnOne) || (!oneCycle && previousOnOne && newReglement));
            if (!blockChange)
                addLine(2, tr("Übung %1 bis %2 nicht definiert").arg(previousPlace + 1).arg(place - 1));
        }

        if (disziOfUebungNr(text.constData()) != discipline)
            addLine(2, tr("Übung '%1' von anderer Disziplin").arg(codeText(text)));

        // Taken before the counters go up, so that 0 means this exercise is the first of its kind.
        const int seenOfKind = oneCycle ? onOne : onTwo;
        if (order == 0)
            order = oneCycle ? 1 : 2;
        // The first exercise fixes the order unless the old rules of discipline 2 have preset it,
        // and only one change of kind is accepted. For one cycle, two cycles, one cycle the order
        // is 1 and the third exercise is reported, as onTwo is already 1.
        if (oneCycle) {
            if (order == 1 && onTwo > 0)
                addLine(2, tr("Übung %1 auf einem Rad '%2' nach Übung auf zwei Rädern.").arg(place).arg(number));
            else if (order == 2 && onTwo == 0)
                addLine(2, tr("Übung %1 auf einem Rad '%2' vor Übung auf zwei Rädern.").arg(place).arg(number));
            ++onOne;
        } else {
            if (order == 2 && onOne > 0)
                addLine(2, tr("Übung %1 auf zwei Rädern '%2' nach Übung auf einem Rad.").arg(place).arg(number));
            ++onTwo;
        }

        // Compares leading numbers, so two variants of one exercise also count as a repeat. The
        // search stops at the next occurrence, so each pair of neighbours is named once.
        for (int later = place + 1; later <= places; ++later) {
            if (numberOf(code(later - 1)) == number) {
                addLine(2, tr("Übungsgruppe '%1' mehrfach enthalten (%2 + %3)").arg(number).arg(place).arg(later));
                break;
            }
        }

        // After a final exercise another one of the same kind is an error. The first exercise of
        // the other kind opens a new block and lifts the ban.
        if (afterFinal) {
            if (oneCycle == finalOnOne)
                addLine(2, tr("Übung %1 nach der Schlußübung!").arg(place));
            else if (seenOfKind == 0)
                afterFinal = false;
        }
        if (isFinal(number)) {
            afterFinal = true;
            finalOnOne = oneCycle;
        }

        previousPlace = place;
        previousOnOne = oneCycle;
    }

    checkSum();

    if (reglement) {
        // Stay 0 unless the rules fill them in, and 0 is treated below as no limit.
        int maxOnOne = 0;
        int minOnOne = 0;
        const int allowed = reglement->getFigureCount(discipline, starter->AK, &maxOnOne, &minOnOne);
        if (filled > allowed)
            addLine(2, tr("mehr als die erlaubten %1 Übungen definiert").arg(allowed));
        if (newReglement) {
            if (maxOnOne != 0 && maxOnOne < onOne)
                addLine(2, tr("mehr als die erlaubten %1 Übungen auf einem Rad").arg(maxOnOne));
            if (minOnOne != 0 && minOnOne > onOne)
                addLine(2, tr("weniger als die erforderlichen %1 Übungen auf einem Rad").arg(minOnOne));
            if (discipline == 2 && onTwo == 0)
                addLine(2, tr("keine Übung auf zwei Rädern"));
        }

        const QList<Uebung>& known = reglementUebungen();
        // The sum starts from the rules' base points. A code that is not in the rules is reported
        // and adds nothing.
        double sum = ReglementDB::basePoints(reglement);
        for (int place = 1; place <= places; ++place) {
            const QByteArray text = code(place - 1);
            if (text.isEmpty())
                continue;
            const Uebung* found = nullptr;
            for (const Uebung& candidate : known) {
                if (candidate.code == codeText(text)) {
                    found = &candidate;
                    break;
                }
            }
            if (found)
                sum += found->points;
            else
                addLine(2, tr("Nr %1: Übung '%2' nicht im Reglement").arg(place).arg(codeText(text)));
        }
        // Stored in hundredths: 123.45 points become 12345. Adding 0.5 before the floor rounds
        // away small binary errors, and the bounds keep the value within the 16 bits of the field.
        starter->aufgestellt = quint16(qBound(0.0, std::floor(sum * 100.0 + 0.5), 65535.0));
    }

    // Has to precede the notice below, which goes into the same text and would otherwise count as
    // an error.
    if (!error.isEmpty())
        starter->errorFlags |= UebungenFlag;
    // The order checks have run even without rules, so the rule bit is withdrawn only if they
    // found nothing.
    if (!reglement) {
        if (error.isEmpty())
            starter->ruleFlags &= ~UebungenFlag;
        addLine(2, tr("Übungen nicht getestet --- no Reglement-Database"));
    }
    return passed(UebungenFlag);
}

bool Wertungsbogen::testFolgeuebungen()
{
    if (!startCheck(FolgeuebungenFlag, true))
        return false;
    if (!reglement) {
        starter->ruleFlags &= ~FolgeuebungenFlag;
        addLine(3, tr("Übergänge nicht getestet --- no Reglement-Database"));
        return true;
    }
    PointerList<Folgeuebung_t> rows;
    if (!reglement->getUebergaenge(rows, starter->Diszi)) {
        addLine(3, tr("Reglement-Database Fehler"));
        starter->errorFlags |= FolgeuebungenFlag;
        return false;
    }
    // A discipline without listed transitions has nothing to test, so the check passes with its
    // rule bit cleared.
    if (rows.isEmpty()) {
        starter->ruleFlags &= ~FolgeuebungenFlag;
        return true;
    }
    for (int place = 1; place <= places; ++place) {
        const QByteArray text = code(place - 1);
        if (text.isEmpty())
            continue;
        // The following exercise must stand in the very next place; an empty place or the end of
        // the sheet gives 0.
        const int next = place < places ? numberOf(code(place)) : 0;
        for (const Folgeuebung_t* row : qAsConst(rows.items)) {
            // The whole code has to match. Exercises without a row are free in what follows them,
            // and one listed in several rows must satisfy each.
            if (text != QByteArray(row->Nr, int(qstrnlen(row->Nr, sizeof(row->Nr)))))
                continue;
            bool allowed = false;
            // The test for next > 0 keeps a 0 among the row's follow numbers from matching an
            // empty next place.
            for (qint16 follow : row->follow)
                allowed = allowed || (next > 0 && follow == next);
            if (!allowed) {
                addLine(3, tr("Übung %1 '%2' --- keine/falsche Folgeübung").arg(place).arg(codeText(text)));
                starter->errorFlags |= FolgeuebungenFlag;
            }
        }
    }
    return passed(FolgeuebungenFlag);
}

// Shared by the two checks that limit how many exercises of a group a sheet may hold. A negative
// limit means the rules could not be read, 0 that there is no limit; in the latter case the rule
// bit stays clear as startCheck left it.
bool Wertungsbogen::countPrefixes(int check, int flag, int allowed, const PointerList<UebungNr_t>& prefixes,
                                  const QString& tooMany)
{
    if (allowed < 0) {
        addLine(check, tr("Reglement-Database Fehler"));
        starter->errorFlags |= flag;
        starter->ruleFlags |= flag;
        return false;
    }
    if (allowed == 0)
        return true;
    starter->ruleFlags |= flag;
    int count = 0;
    for (int place = 0; place < places; ++place) {
        const QByteArray text = code(place);
        if (text.isEmpty())
            continue;
        for (const UebungNr_t* prefix : prefixes.items) {
            const QByteArray start(prefix->Nr, int(qstrnlen(prefix->Nr, sizeof(prefix->Nr))));
            // Every code starts with an empty text, so an empty prefix must not count. The break
            // makes an exercise count once even if both "11" and "110" are in the list.
            if (!start.isEmpty() && text.startsWith(start)) {
                ++count;
                break;
            }
        }
    }
    if (count > allowed) {
        addLine(check, tooMany.arg(allowed));
        starter->errorFlags |= flag;
    }
    return passed(flag);
}

bool Wertungsbogen::testStanddrehungen()
{
    if (!startCheck(StanddrehungenFlag, false))
        return false;
    if (!reglement) {
        addLine(4, tr("Standdrehungen nicht getestet --- no Reglement-Database"));
        return true;
    }
    PointerList<UebungNr_t> prefixes;
    const int allowed = reglement->getStanddrehungen(prefixes, starter->Diszi);
    return countPrefixes(4, StanddrehungenFlag, allowed, prefixes, tr("mehr als die erlaubten %1 Standdrehungen"));
}

bool Wertungsbogen::testEinzeln()
{
    if (!startCheck(EinzelnFlag, false))
        return false;
    if (!reglement) {
        addLine(5, tr("Einzeln nicht getestet --- no Reglement-Database"));
        return true;
    }
    // The old rules do not know this group, so the check ends with a note and passes.
    if (!newReglement) {
        addLine(5, tr("'Einzeln' gibt es erst ab 2008"));
        return true;
    }
    PointerList<UebungNr_t> prefixes;
    const int allowed = reglement->getEinzeln(prefixes, starter->Diszi);
    return countPrefixes(5, EinzelnFlag, allowed, prefixes, tr("mehr als die erlaubten %1 Einzel Übungen"));
}

// ---------------------------------------------------------------------------
// Judge correlation

double korrelation(const double* a, const double* b, int length)
{
    if (length < 1)
        return 1.0; // two empty series: nothing sets them apart
    // The amount of the linear correlation, from 0 to 1, found in two passes: the means first,
    // then the deviations from them.
    double ma = 0;
    double mb = 0;
    for (int i = 0; i < length; ++i) {
        ma += a[i];
        mb += b[i];
    }
    ma /= length;
    mb /= length;
    double saa = 0;
    double sbb = 0;
    double sab = 0;
    for (int i = 0; i < length; ++i) {
        saa += (a[i] - ma) * (a[i] - ma);
        sbb += (b[i] - mb) * (b[i] - mb);
        sab += (a[i] - ma) * (b[i] - mb);
    }
    const double d = std::sqrt(sbb) * std::sqrt(saa);
    // If a series is practically constant the quotient is undefined, so the means are compared
    // instead: 5.0 against 5.4 gives 0.6, and a distance of 1 or more gives 0.
    if (d < 0.00001) {
        const double difference = std::fabs(ma - mb);
        if (difference <= 0.00001)
            return 1.0;
        return difference < 1.0 ? 1.0 - difference : 0.0;
    }
    // The sign is dropped: 1, 2, 3 against 3, 2, 1 gives sab = -2 and d = 2, and so 1.
    return std::fabs(sab / d);
}

void Wertungsbogen::getKorrelation(QList<Korrelation>& out)
{
    out.clear();
    // Only filled places enter the series. Unused places would add pairs of marks that say nothing
    // about the judges.
    QList<int> filled;
    for (int place = 0; place < places; ++place) {
        if (!code(place).isEmpty())
            filled.append(place);
    }
    if (filled.isEmpty()) {
        qDebug("keine Uebungen --> keine Korrelation");
        return;
    }
    const int n = filled.size();
    QVector<double> a(n);
    QVector<double> b(n);
    // The kinds X, W, S, O and P of a mark.
    const auto mark = [](const WertungMark_t& m, int kind) -> double {
        switch (kind) {
        case 0: return m.X;
        case 1: return m.W;
        case 2: return m.S;
        case 3: return m.O;
        default: return m.P;
        }
    };
    // Each pair of judges is taken once, in the order 0-1, 0-2, 1-2 for three of them. Records
    // carry no judge numbers, so readers depend on this order.
    for (int i = 0; i < wertungen.count(); ++i) {
        for (int j = i + 1; j < wertungen.count(); ++j) {
            const Wertung_t& first = *wertungen.at(i);
            const Wertung_t& second = *wertungen.at(j);
            double values[5];
            for (int kind = 0; kind < 5; ++kind) {
                for (int k = 0; k < n; ++k) {
                    a[k] = mark(first.Uebung[filled.at(k)], kind);
                    b[k] = mark(second.Uebung[filled.at(k)], kind);
                }
                // P is compared by the exercises alone. Both series are refilled for every kind,
                // so the additions to the first element do not carry over.
                if (kind < 4) {
                    // The start and end marks count with the first exercise.
                    a[0] += mark(first.A, kind) + mark(first.E, kind);
                    b[0] += mark(second.A, kind) + mark(second.E, kind);
                }
                values[kind] = korrelation(a.constData(), b.constData(), n);
            }
            Korrelation record;
            record.x = values[0];
            record.w = values[1];
            record.s = values[2];
            record.o = values[3];
            record.p = values[4];
            // starter cannot be null here, since without one code() leaves every place empty and
            // the method has already returned.
            qDebug("Korrelation (%d): X=%.5f  W=%.5f S=%.5f O=%.5f P=%.5f", starter->StartNr, record.x, record.w,
                   record.s, record.o, record.p);
            out.append(record);
        }
    }
}
