// The common part of every person the system keeps: athletes, commissaires,
// responsible persons and the contact person of a club. A birth date knows
// which of its parts its source gave (a file may give the year alone, or
// the month and the year): merging compares only those.
#pragma once

#include "model/textkey.h"

#include <QDate>
#include <QString>

// The names of a person whose keys similarPersons() compares.
enum class PersonName { First, Last };

// The parts of a birth date its source gave; the others were filled in (the
// 1st of the month, 1 January).
enum class DateParts : quint8 { Whole, MonthAndYear, Year };

class Person
{
public:
    Person() = default;
    Person(const Person& other) = default;
    // Clears through the virtual clear() first, then copies every field.
    Person& operator=(const Person& other);
    // Not virtual: a Person lives as a value or as the base part of an
    // athlete, which adds the virtual destructor.
    ~Person() = default;

    enum CheckFlag : quint16 {
        NameTooShort = 0x01,
        BirthDateWrong = 0x02,
        GenderMissing = 0x04,
        NationWrong = 0x08
    };

    // True when no check flag is set; checkFlags tells which rule failed.
    virtual bool check();
    virtual void clear();
    // Same birth year and the same names apart from case, blanks, dots and
    // hyphens; names whose keys both hold nothing (nameHoldsNothing()) are
    // the same only when their texts are (foldedNameText()).
    virtual bool isSame(const Person& other) const;
    // Orders persons by what isSame() compares, the birth year, then the
    // names: 0 for the same person, else below or above 0.
    int compareSame(const Person& other) const;
    // No birth years that differ, and the same person, or names of which one
    // holds the other (also swapped) or that have more than three quarters
    // of their trigrams in common; a person whose names hold nothing is
    // similar to none but the same.
    virtual bool isSimilar(const Person& other) const;
    // Both name keys hold nothing (keyHoldsNothing()): names of only
    // blanks, digits and punctuation.
    bool nameHoldsNothing() const;
    // Every stored value equal.
    virtual bool isEqual(const Person& other) const;
    virtual bool isDifferent(const Person& other) const;
    // Takes over the other's values of a similar person; conflicts that are
    // not taken are appended to report as HTML lines. True when some value
    // was taken. A value the other lacks (an empty text, no birth date, no
    // gender) is no difference, also with takeAll: it never replaces an own
    // one. The other's birth date counts only in the parts it was given: a
    // year alone, or a month and year, that the own date has is no
    // difference either. An own date of the year alone (given so, or
    // 1 January), or of the month alone given so, is refined by the other's.
    virtual bool merge(const Person& other, bool takeAll, QString* report);

    bool setVorname(const QString& text);
    bool setNachname(const QString& text);
    // "Last, First" or "First Last and further words".
    bool setName(const QString& fullName);
    void setPLZ(const QString& text);
    void setOrt(const QString& text);
    void setStr(const QString& text);
    void setTel(const QString& text);
    void setFax(const QString& text);
    void setEmail(const QString& text);
    void setNation(const QString& text);
    void setLanguage(const QString& text);
    void setPOC(const QString& text);
    void setEmergencyPhone(const QString& text);
    void setBirthDate(const QString& text);

    QString displayName(bool lastNameFirst) const;
    // In the program-wide name order.
    QString displayName() const;
    QString birthDateText(bool full) const;
    // Years between the birth year and the year of at (today when at is not
    // valid); -1 without a birth date.
    int age(QDate at = QDate()) const;
    // Every text stored with the person as a read of the stored row gives
    // it (storedText(), then the setter).
    void toStoredForm();
    // The message for the first text of the person that holds a NUL
    // character (none can be stored), empty when none does.
    QString refusedText() const;

    QString Vorname;
    QString Nachname;
    QString PLZ;
    QString Ort;
    QString Str;
    QString Tel;
    QString Fax;
    QString Email;
    QString Nation;
    QString Language;
    QString POC;
    QString EmergencyPhone;
    QDate birthDate;
    // The parts of birthDate its source gave.
    DateParts birthDateParts = DateParts::Whole;
    int gender = 0;
    quint16 checkFlags = 0;
    // Match keys of the names, built when a comparison needs them and made
    // anew once the name changed.
    TextKey firstNameKey;
    TextKey lastNameKey;

private:
    friend class SimilarPersons;

    const QString& firstKey() const;
    const QString& lastKey() const;
    const QString& key(PersonName name) const;
};

// The rule of similar persons (Person::isSimilar()) over a pair, its parts
// told by ask: ask.same() (isSame()), ask.holdsNothing() (the names of
// either hold nothing), ask.contains(ownHolds, own, other) (the own key of
// that name holds the other's key of that name, or, ownHolds false, the
// other's holds the own; an empty key is in no key) and ask.namesSimilar()
// (the trigram similarity of the display names). The pair itself tells
// them, or what an index of many persons counted.
template <typename Ask>
bool similarPersons(const Person& own, const Person& other, const Ask& ask)
{
    if (own.birthDate.isValid() && other.birthDate.isValid() && own.birthDate.year() != other.birthDate.year())
        return false;
    if (ask.same())
        return true;
    if (ask.holdsNothing())
        return false;
    using N = PersonName;
    const auto either = [&ask](N name) { return ask.contains(true, name, name) || ask.contains(false, name, name); };
    if (either(N::First) && either(N::Last))
        return true;
    if ((ask.contains(true, N::Last, N::First) || ask.contains(false, N::First, N::Last))
        && (ask.contains(true, N::First, N::Last) || ask.contains(false, N::Last, N::First)))
        return true;
    return ask.namesSimilar();
}
