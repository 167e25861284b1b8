// The common part of every person the system keeps: athletes, commissaires,
// responsible persons and the contact person of a club.
#pragma once

#include "model/textkey.h"

#include <QDate>
#include <QString>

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
    // hyphens.
    virtual bool isSame(const Person& other) const;
    // Orders persons by what isSame() compares, the birth year, then the
    // names: 0 for the same person, else below or above 0.
    int compareSame(const Person& other) const;
    virtual bool isSimilar(const Person& other) const;
    // Every stored value equal.
    virtual bool isEqual(const Person& other) const;
    virtual bool isDifferent(const Person& other) const;
    // Takes over the other's values of a similar person; conflicts that are
    // not taken are appended to report as HTML lines. True when some value
    // was taken.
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
};
