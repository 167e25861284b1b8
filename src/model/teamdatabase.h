// The abstract team record: the athletes that ride one score sheet together
// (regulars in riding order and substitutes), with discipline, gender, age
// class, name and the check of its composition.
#pragma once

#include <QList>
#include <QString>

class TeamDataBase
{
public:
    // Result bits of check().
    enum CheckFlag {
        RegularsFaulty = 0x01,
        NameMissing = 0x02,
        AgeClassMissing = 0x04,
        DisciplineMissing = 0x08,
        SubstitutesFaulty = 0x10
    };

    TeamDataBase();
    virtual ~TeamDataBase();
    TeamDataBase(const TeamDataBase&) = default;
    TeamDataBase& operator=(const TeamDataBase&) = default;

    virtual void clear();
    virtual bool check();
    virtual int minAthletes() const = 0;
    virtual int maxAthletes() const = 0;
    virtual int maxSubstitutes() const = 0;
    virtual void dump() const;

    // Stores the text simplified.
    void setName(const QString& text);
    bool contains(int id) const;
    // Moves the ID from the substitutes to the end of the regulars (0 ignored).
    void addRegular(int id);
    void addRegulars(const QList<int>& ids);
    // Appends the ID to the substitutes when it is in neither list (0 ignored).
    void addSubstitute(int id);
    // Moves the ID from the regulars to the end of the substitutes (0 ignored).
    void makeSubstitute(int id);

    bool isSimilar(const TeamDataBase& other) const;
    bool sameAthletes(const TeamDataBase& other) const;
    bool sameRegulars(const TeamDataBase& other) const;
    bool operator==(const TeamDataBase& other) const;
    bool operator!=(const TeamDataBase& other) const { return !(*this == other); }

    QString UCIName;
    QList<int> regulars;
    QList<int> substitutes;
    int discipline = 0;
    int gender = 0;
    int ageClass = 0;
    int lastError = 0;
    int checkFlags = 0;
    QString Name;
    int ID = 0;
};
