/*
 * Holds a person's texts, birth date and gender, and decides when two records mean the same
 * person. Comparisons run on match keys derived from the two names: the setters and merge() drop a
 * key when its name changes, and firstKey() and lastKey() supply it again on demand. compareSame()
 * gives the strict order behind isSame(), while isSimilar() feeds the looser rule of
 * similarPersons(), which in turn guards merge(). Code that writes Vorname or Nachname directly
 * has to clear the matching key as well, or comparisons may go on with the old name.
 */
#include "person.h"

#include "core/basetext.h"
#include "core/helpers.h"
#include "core/recordtable.h"
#include "core/jorvprops.h"

#include <QLocale>

namespace {

// The SQL-safe name without blanks, dots and hyphens.
QString matchKey(const QString& name)
{
    // Blanks, dots and hyphens go so that spellings such as "Hans-Peter" and "Hans Peter" give one
    // key. Case is left alone here; compareSame() compares the folded form.
    QString key = sqlSafe(name);
    key.remove(QLatin1Char(' '));
    key.remove(QLatin1Char('.'));
    key.remove(QLatin1Char('-'));
    return key;
}

// No valid QDate has the year 0, so a missing date never equals a real year in compareSame(), and
// two missing dates equal each other.
int birthYear(const QDate& date)
{
    return date.isValid() ? date.year() : 0;
}

QString reportLine(const QString& label, const QString& own, const QString& other)
{
    // The three texts go into one arg() call, which replaces all places at once: a name that
    // itself contains "%2" is not filled in again.
    return QStringLiteral("<b>%1</b>  %2 --> %3<br>\n")
        .arg(label, isolatedNameHtml(own), isolatedNameHtml(other));
}

QString genderText(int gender)
{
    return baseText(gender == 1 ? 58 : 59);
}

// Whether the date own (valid or not) equals other in the parts of other.
bool sameInParts(const QDate& own, const QDate& other, DateParts parts)
{
    // The year counts for every value of parts. Against a year-only 1 January 1990, an own 12 May
    // 1990 is the same; against a month-and-year 1 March 1990 it is not.
    if (!own.isValid() || own.year() != other.year())
        return false;
    if (parts == DateParts::Year)
        return true;
    return own.month() == other.month() && (parts == DateParts::MonthAndYear || own.day() == other.day());
}

// A date as its parts give it, in the form of every date of the office.
QString partsText(const QDate& date, DateParts parts)
{
    // Filled-in parts are left out, so a year-only 1 January 1990 reads "1990" and not like a
    // known day. The C locale keeps the digits independent of the user's settings.
    if (parts == DateParts::Year)
        return QLocale::c().toString(date, QStringLiteral("yyyy"));
    if (parts == DateParts::MonthAndYear)
        return QLocale::c().toString(date, QStringLiteral("MM.yyyy"));
    return dateText(date);
}

} // namespace

QString Person::refusedText() const
{
    // QT_TRANSLATE_NOOP only marks a label for translation in the context "RecordTable" and passes
    // it on untranslated. The order of the list decides which text is reported when several are
    // refused.
    return RecordTable::refusedText({{QT_TRANSLATE_NOOP("RecordTable", "Vorname"), &Vorname},
                                     {QT_TRANSLATE_NOOP("RecordTable", "Nachname"), &Nachname},
                                     {QT_TRANSLATE_NOOP("RecordTable", "PLZ"), &PLZ},
                                     {QT_TRANSLATE_NOOP("RecordTable", "Ort"), &Ort},
                                     {QT_TRANSLATE_NOOP("RecordTable", "Straße"), &Str},
                                     {QT_TRANSLATE_NOOP("RecordTable", "Telefon"), &Tel},
                                     {QT_TRANSLATE_NOOP("RecordTable", "Fax"), &Fax},
                                     {QT_TRANSLATE_NOOP("RecordTable", "E-Mail"), &Email},
                                     {QT_TRANSLATE_NOOP("RecordTable", "Nation"), &Nation},
                                     {QT_TRANSLATE_NOOP("RecordTable", "Sprache"), &Language},
                                     {QT_TRANSLATE_NOOP("RecordTable", "Ansprechpartner"), &POC},
                                     {QT_TRANSLATE_NOOP("RecordTable", "Notfalltelefon"), &EmergencyPhone}});
}

// Runs each text through its setter instead of assigning it, so blanks are simplified after
// storedText() and the keys of the two names are dropped.
void Person::toStoredForm()
{
    setVorname(storedText(Vorname));
    setNachname(storedText(Nachname));
    setPLZ(storedText(PLZ));
    setOrt(storedText(Ort));
    setStr(storedText(Str));
    setTel(storedText(Tel));
    setFax(storedText(Fax));
    setEmail(storedText(Email));
    setNation(storedText(Nation));
    setLanguage(storedText(Language));
    setPOC(storedText(POC));
    setEmergencyPhone(storedText(EmergencyPhone));
}

Person& Person::operator=(const Person& other)
{
    // Without this test a self-assignment would lose everything, as clear() empties the object
    // before the copying starts.
    if (this == &other)
        return *this;
    clear();
    Vorname = other.Vorname;
    Nachname = other.Nachname;
    PLZ = other.PLZ;
    Ort = other.Ort;
    Str = other.Str;
    Tel = other.Tel;
    Fax = other.Fax;
    Email = other.Email;
    Nation = other.Nation;
    Language = other.Language;
    POC = other.POC;
    EmergencyPhone = other.EmergencyPhone;
    birthDate = other.birthDate;
    birthDateParts = other.birthDateParts;
    gender = other.gender;
    checkFlags = other.checkFlags;
    // The keys belong to the names copied above, so they can come along instead of being built
    // anew.
    firstNameKey = other.firstNameKey;
    lastNameKey = other.lastNameKey;
    return *this;
}

bool Person::check()
{
    // The reference year is taken once per run.
    static const int referenceYear = QDate::currentDate().year();
    // Starts from zero and collects every failed rule, so one run can set several flags.
    checkFlags = 0;
    if (Vorname.size() < 2 || Nachname.size() < 2)
        checkFlags |= NameTooShort;
    // Compares years only, without month and day. With 2020 as the reference year, birth years
    // 1920 to 2017 pass.
    if (!birthDate.isValid() || referenceYear - birthDate.year() > 100 || referenceYear - birthDate.year() < 3)
        checkFlags |= BirthDateWrong;
    if (gender != 1 && gender != 2)
        checkFlags |= GenderMissing;
    if (Nation.size() != 3)
        checkFlags |= NationWrong;
    return checkFlags == 0;
}

void Person::clear()
{
    Vorname.clear();
    Nachname.clear();
    PLZ.clear();
    Ort.clear();
    Str.clear();
    Tel.clear();
    Fax.clear();
    Email.clear();
    Nation.clear();
    Language.clear();
    POC.clear();
    EmergencyPhone.clear();
    gender = 0;
    birthDate = QDate();
    birthDateParts = DateParts::Whole;
    firstNameKey.clear();
    lastNameKey.clear();
}

// The key is derived from Vorname through matchKey() when it is asked for, which is why
// setVorname() and merge() need only clear it.
const QString& Person::firstKey() const
{
    return firstNameKey.of(Vorname, matchKey);
}

const QString& Person::lastKey() const
{
    return lastNameKey.of(Nachname, matchKey);
}

bool Person::isSame(const Person& other) const
{
    return compareSame(other) == 0;
}

int Person::compareSame(const Person& other) const
{
    const int year = birthYear(birthDate);
    const int otherYear = birthYear(other.birthDate);
    if (year != otherYear)
        return year < otherYear ? -1 : 1;
    // The returned key is not used here; the call makes sure it is built before folded() is read
    // below. The same goes for the last names.
    firstKey();
    other.firstKey();
    if (const int first = compareFolded(firstNameKey.folded(), other.firstNameKey.folded()))
        return first;
    lastKey();
    other.lastKey();
    if (const int last = compareFolded(lastNameKey.folded(), other.lastNameKey.folded()))
        return last;
    // Reaching this line means the folded keys of both persons agree, so asking this person alone
    // is enough. Names such as "." and "-" can both shrink to empty keys, and only their texts
    // then tell them apart.
    if (!nameHoldsNothing())
        return 0;
    if (const int first = compareFolded(foldedNameText(Vorname), foldedNameText(other.Vorname)))
        return first;
    return compareFolded(foldedNameText(Nachname), foldedNameText(other.Nachname));
}

bool Person::nameHoldsNothing() const
{
    return keyHoldsNothing(firstKey()) && keyHoldsNothing(lastKey());
}

const QString& Person::key(PersonName name) const
{
    return name == PersonName::First ? firstKey() : lastKey();
}

bool Person::isSimilar(const Person& other) const
{
    // Answers the questions of similarPersons() directly from the two persons. As a local class of
    // a member function it may call the private key().
    struct Pair
    {
        const Person& own;
        const Person& other;
        // isSame() is virtual, so a derived class that overrides it changes this part of the
        // similarity rule too.
        bool same() const { return own.isSame(other); }
        bool holdsNothing() const { return own.nameHoldsNothing() || other.nameHoldsNothing(); }
        bool contains(bool ownHolds, PersonName ownName, PersonName otherName) const
        {
            const QString& ownKey = own.key(ownName);
            const QString& otherKey = other.key(otherName);
            // The holder is passed first: ownHolds false swaps the two keys, asking whether the
            // other's key holds the own one.
            return ownHolds ? keyContains(ownKey, otherKey) : keyContains(otherKey, ownKey);
        }
        bool namesSimilar() const
        {
            // The leading :: is needed, since the plain name would find the member
            // Person::isSimilar() and not the free function for texts.
            return ::isSimilar(own.displayName(), other.displayName(), 75, 3, Qt::CaseInsensitive);
        }
    };
    return similarPersons(*this, other, Pair{*this, other});
}

bool Person::isEqual(const Person& other) const
{
    // Texts are compared exactly, including case. The match keys, checkFlags and birthDateParts do
    // not count.
    return Vorname == other.Vorname && Nachname == other.Nachname && PLZ == other.PLZ && Ort == other.Ort
           && Str == other.Str && Tel == other.Tel && Fax == other.Fax && Email == other.Email
           && Nation == other.Nation && Language == other.Language && POC == other.POC
           && EmergencyPhone == other.EmergencyPhone && birthDate == other.birthDate
           && gender == other.gender;
}

bool Person::isDifferent(const Person& other) const
{
    // Goes through the virtual isEqual(), so a class that overrides that one gets a matching
    // answer here.
    return !isEqual(other);
}

bool Person::merge(const Person& other, bool takeAll, QString* report)
{
    // Must come before any value is taken, because merging changes the names it compares. A
    // refusal leaves the report untouched and returns false, just as a merge that took nothing
    // does.
    if (!isSimilar(other))
        return false;
    bool taken = false;

    // A text is offered when the other has one and it differs from the own.
    auto mergeText = [&](QString& own, const QString& theirs, const QString& lineStart, bool labelled) {
        // Returns true only when own was overwritten, which the calls for the names use to drop
        // the key. The captured taken gathers the result over all fields.
        if (theirs.isEmpty() || theirs == own)
            return false;
        // An empty own text is filled even without takeAll, and no line is reported for it. Only
        // two differing, non-empty texts form a conflict.
        if (own.isEmpty() || takeAll) {
            own = theirs;
            taken = true;
            return true;
        }
        if (report) {
            if (labelled)
                *report += reportLine(lineStart, own, theirs);
            else
                *report += lineStart + isolatedNameHtml(own) + QStringLiteral(" --> ") + isolatedNameHtml(theirs)
                           + QStringLiteral("<br>\n");
        }
        return false;
    };

    // mergeText() writes the field directly and not through setVorname(), so the outdated key is
    // cleared here.
    if (mergeText(Vorname, other.Vorname, baseText(56), true))
        firstNameKey.clear();
    if (mergeText(Nachname, other.Nachname, baseText(55), true))
        lastNameKey.clear();
    mergeText(PLZ, other.PLZ, baseText(49), true);
    mergeText(Ort, other.Ort, baseText(50), true);
    mergeText(Str, other.Str, baseText(48), true);
    mergeText(Tel, other.Tel, baseText(51), true);
    mergeText(Fax, other.Fax, baseText(52), true);
    mergeText(Email, other.Email, baseText(53), true);
    mergeText(Nation, other.Nation, baseText(63), true);

    // The other's date counts in the parts it was given; an own date that
    // gives less (the year alone, also as 1 January, or the month alone) is
    // refined by it.
    if (other.birthDate.isValid() && !sameInParts(birthDate, other.birthDate, other.birthDateParts)) {
        // An own 1 January 1990 is refined by 12 May 1990, and so is an own May 1990 given as
        // month and year. An own 12 May 1990 against a given March 1990 is a conflict: it is taken
        // with takeAll, otherwise reported.
        const bool ownRefined = birthDate.isValid() && birthDate.year() == other.birthDate.year()
                                && (birthDateParts == DateParts::Year
                                    || (birthDate.month() == 1 && birthDate.day() == 1)
                                    || (birthDateParts == DateParts::MonthAndYear
                                        && birthDate.month() == other.birthDate.month()));
        if (!birthDate.isValid() || ownRefined || takeAll) {
            birthDate = other.birthDate;
            // Date and parts move together; otherwise a later merge would treat filled-in parts as
            // known, or known ones as filled in.
            birthDateParts = other.birthDateParts;
            taken = true;
        } else if (report) {
            *report += reportLine(baseText(57), partsText(birthDate, birthDateParts),
                                  partsText(other.birthDate, other.birthDateParts));
        }
    }

    // Only 1 and 2 are a gender: any other value tells none.
    const bool otherHasGender = other.gender == 1 || other.gender == 2;
    if (otherHasGender && gender != other.gender) {
        // Only the unset value 0 is filled silently; 1 against 2 is a conflict that needs takeAll
        // or goes to the report.
        if (gender == 0 || takeAll) {
            gender = other.gender;
            taken = true;
        } else if (report) {
            *report += reportLine(QStringLiteral("Geschlecht"), genderText(gender), genderText(other.gender));
        }
    }

    // These line starts already carry their own markup and colon, hence labelled is false and
    // reportLine() is bypassed.
    mergeText(Language, other.Language, QStringLiteral("<b>Sprache:</b>  "), false);
    mergeText(POC, other.POC, QStringLiteral("<b>Notfall:</b>  "), false);
    mergeText(EmergencyPhone, other.EmergencyPhone, QStringLiteral("<b>Notfall Tel,:</b>  "), false);
    return taken;
}

bool Person::setVorname(const QString& text)
{
    // The text is stored whatever the result; the return value only tells whether more than two
    // characters are left after simplifying.
    Vorname = text.simplified();
    firstNameKey.clear();
    return Vorname.size() > 2;
}

bool Person::setNachname(const QString& text)
{
    Nachname = text.simplified();
    lastNameKey.clear();
    return Nachname.size() > 2;
}

bool Person::setName(const QString& fullName)
{
    const QString text = fullName.simplified();
    QString first;
    QString last;
    const int comma = text.indexOf(QLatin1Char(','));
    // "Meier, Anna Maria" splits at the first comma into last name "Meier" and first name "Anna
    // Maria"; the blank after the comma is removed by the setter.
    if (comma >= 0) {
        last = text.left(comma);
        first = text.mid(comma + 1);
    } else {
        // "Anna von Berg" gives the first name "Anna" and the last name "von Berg". A single word
        // becomes the first name, the last name is emptied and the result is false.
        const int blank = text.indexOf(QLatin1Char(' '));
        first = blank >= 0 ? text.left(blank) : text;
        last = blank >= 0 ? text.mid(blank + 1) : QString();
    }
    // Both results are kept in variables so that both setters run; joined directly with &&, a
    // short last name would leave the old first name in place.
    const bool lastOk = setNachname(last);
    const bool firstOk = setVorname(first);
    return lastOk && firstOk;
}

void Person::setPLZ(const QString& text) { PLZ = text.simplified(); }
void Person::setOrt(const QString& text) { Ort = text.simplified(); }
void Person::setStr(const QString& text) { Str = text.simplified(); }
void Person::setTel(const QString& text) { Tel = text.simplified(); }
void Person::setFax(const QString& text) { Fax = text.simplified(); }
void Person::setEmail(const QString& text) { Email = text.simplified(); }
void Person::setNation(const QString& text) { Nation = text.simplified(); }
void Person::setLanguage(const QString& text) { Language = text.simplified(); }
void Person::setPOC(const QString& text) { POC = text.simplified(); }
void Person::setEmergencyPhone(const QString& text) { EmergencyPhone = text.simplified(); }

void Person::setBirthDate(const QString& text)
{
    // The bytes are held in a variable because constData() points into them while dateFromText()
    // reads. The limit of 63 counts UTF-8 bytes, not characters.
    const QByteArray bytes = text.simplified().toUtf8().left(63);
    birthDate = dateFromText(bytes.constData());
    // The parts are reset to Whole on each call, so a caller that knows only the year or the month
    // was given has to set birthDateParts afterwards.
    birthDateParts = DateParts::Whole;
}

QString Person::displayName(bool lastFirst) const
{
    // Without this, a person with no names would show a bare separator instead of an empty text.
    if (Vorname.isEmpty() && Nachname.isEmpty())
        return QString();
    // Made in the room it takes: names may be long.
    QString name;
    name.reserve(Vorname.size() + Nachname.size() + 2);
    if (lastFirst)
        name.append(Nachname).append(QStringLiteral(", ")).append(Vorname);
    else
        name.append(Vorname).append(QLatin1Char(' ')).append(Nachname);
    return name;
}

QString Person::displayName() const
{
    // The :: picks the program-wide setting, so display and the trigram comparison in isSimilar()
    // use the same order for both persons.
    return displayName(::lastNameFirst);
}

QString Person::birthDateText(bool full) const
{
    if (!birthDate.isValid())
        return QString();
    return full ? dateText(birthDate) : QString::number(birthDate.year());
}

int Person::age(QDate at) const
{
    if (!birthDate.isValid())
        return -1;
    if (!at.isValid())
        at = QDate::currentDate();
    // Month and day are ignored: someone born in December 2000 counts as 20 throughout 2020.
    return at.year() - birthDate.year();
}
