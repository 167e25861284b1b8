/*
 * Keeps a team's athletes as two lists of IDs, and edits, judges and compares them. An ID of 0 or
 * less is an empty place. check() collects the faults as bits in checkFlags and takes the
 * permitted numbers from the derived class. The editing methods move an ID between the lists, but
 * the lists are public, so check() tests for athletes standing in both. The comparisons differ in
 * strictness, from isSimilar(), which counts shared athletes, to operator==, which also wants the
 * same order.
 */
#include "model/teamdatabase.h"

#include <QDebug>

namespace {

// Empty places may repeat: {0, 0, 5} gives false, {5, 0, 5} gives true.
bool hasPositiveTwice(const QList<int>& ids)
{
    for (int i = 0; i < ids.size(); ++i) {
        if (ids.at(i) <= 0)
            continue;
        for (int j = i + 1; j < ids.size(); ++j) {
            if (ids.at(j) == ids.at(i))
                return true;
        }
    }
    return false;
}

int countPositive(const QList<int>& ids)
{
    int n = 0;
    for (int id : ids) {
        if (id > 0)
            ++n;
    }
    return n;
}

// The list without its trailing empty places.
QList<int> withoutTrailingEmpty(QList<int> ids)
{
    // Only the end is cut, since removing an inner empty place would shift the athletes behind it:
    // {7, 0, 9, 0} becomes {7, 0, 9}.
    while (!ids.isEmpty() && ids.last() <= 0)
        ids.removeLast();
    return ids;
}

} // namespace

TeamDataBase::TeamDataBase()
{
    // A virtual call in a constructor does not reach a derived override, so a derived class has to
    // set up its own members.
    TeamDataBase::clear();
}

TeamDataBase::~TeamDataBase() = default;

void TeamDataBase::clear()
{
    discipline = 0;
    gender = 0;
    ageClass = 0;
    ID = 0;
    checkFlags = 0;
    Name.clear();
    UCIName.clear();
    regulars.clear();
    substitutes.clear();
}

bool TeamDataBase::check()
{
    checkFlags = 0;
    if (regulars.isEmpty() || hasPositiveTwice(regulars))
        checkFlags |= RegularsFaulty;
    if (Name.isEmpty())
        checkFlags |= NameMissing;
    if (ageClass == 0)
        checkFlags |= AgeClassMissing;
    if (discipline == 0)
        checkFlags |= DisciplineMissing;

    if (hasPositiveTwice(substitutes))
        checkFlags |= SubstitutesFaulty;
    for (int id : substitutes) {
        if (id > 0 && regulars.contains(id))
            checkFlags |= SubstitutesFaulty;
    }

    int n = 0;
    int lastPosition = 0;
    for (int i = 0; i < regulars.size(); ++i) {
        if (regulars.at(i) > 0) {
            ++n;
            lastPosition = i + 1;
        }
    }
    // {7, 0, 9} has two athletes but the last at position 3, so it is faulty; {7, 9, 0} gets past
    // this test, as its empty place is at the end.
    if (n != lastPosition) {
        checkFlags |= RegularsFaulty; // an empty place before an athlete
    } else if (n < minAthletes()) {
        checkFlags |= RegularsFaulty;
    } else if (n > maxAthletes()) {
        checkFlags |= RegularsFaulty;
    }

    if (countPositive(substitutes) > maxSubstitutes()) {
        checkFlags |= SubstitutesFaulty;
        return false;
    }
    return checkFlags == 0;
}

void TeamDataBase::dump() const
{
    qDebug() << "TeamDataBase:" << ID << Name << UCIName << regulars << substitutes;
    qDebug() << "TeamDataBase:"
             << "gender" << gender << "disci" << discipline << "age" << ageClass;
}

void TeamDataBase::setName(const QString& text)
{
    // A name of blanks only becomes empty here, and check() then reports NameMissing.
    Name = text.simplified();
}

bool TeamDataBase::contains(int id) const
{
    return regulars.contains(id) || substitutes.contains(id);
}

void TeamDataBase::addRegular(int id)
{
    if (id == 0)
        return;
    // Taken out of the substitutes so that the athlete does not stand in both lists; one who is
    // already a regular keeps the riding position.
    substitutes.removeOne(id);
    if (!regulars.contains(id))
        regulars.append(id);
}

void TeamDataBase::addRegulars(const QList<int>& ids)
{
    for (int id : ids)
        addRegular(id);
}

void TeamDataBase::addSubstitute(int id)
{
    if (id != 0 && !contains(id))
        substitutes.append(id);
}

void TeamDataBase::makeSubstitute(int id)
{
    if (id == 0)
        return;
    // Later regulars move up: {4, 5, 6} without 5 is {4, 6}. An ID in neither list still becomes a
    // substitute.
    regulars.removeOne(id);
    if (!substitutes.contains(id))
        substitutes.append(id);
}

bool TeamDataBase::isSimilar(const TeamDataBase& other) const
{
    int k = qMax(regulars.size(), other.regulars.size());
    // k is the number of shared athletes still needed. With no substitutes on either side more
    // than half is enough, 4 of 6; otherwise it is the full length of the longer list of regulars.
    if (substitutes.isEmpty() && other.substitutes.isEmpty())
        k = k / 2 + 1;
    if (discipline != other.discipline)
        return false;
    // Empty places (IDs of 0 or less) are no shared athletes.
    for (int id : regulars) {
        if (id > 0 && other.contains(id))
            --k;
    }
    if (k > 0) {
        for (int id : substitutes) {
            if (id > 0 && other.contains(id))
                --k;
        }
    }
    return k <= 0;
}

bool TeamDataBase::sameAthletes(const TeamDataBase& other) const
{
    // With equal sizes one direction of the test is enough, provided no ID is repeated. contains()
    // looks in both lists, so {1, 2} with substitute 3 matches {1, 3} with substitute 2.
    if (discipline != other.discipline || regulars.size() != other.regulars.size()
        || substitutes.size() != other.substitutes.size())
        return false;
    for (int id : other.regulars) {
        if (!contains(id))
            return false;
    }
    for (int id : other.substitutes) {
        if (!contains(id))
            return false;
    }
    return true;
}

bool TeamDataBase::sameRegulars(const TeamDataBase& other) const
{
    // Riding order does not matter here: {1, 2, 3} and {3, 1, 2} are the same.
    if (regulars.size() != other.regulars.size())
        return false;
    for (int id : regulars) {
        if (!other.regulars.contains(id))
            return false;
    }
    return true;
}

bool TeamDataBase::operator==(const TeamDataBase& other) const
{
    if (ID != other.ID || gender != other.gender || discipline != other.discipline
        || ageClass != other.ageClass || Name != other.Name || UCIName != other.UCIName) {
        qDebug() << "TeamDataBase== ID" << ID << other.ID << "gender" << gender << other.gender
                 << "disci" << discipline << other.discipline << "age" << ageClass
                 << other.ageClass << "Name" << Name << other.Name << "UCIName" << UCIName
                 << other.UCIName;
        return false;
    }
    // From here on order counts, but empty places at the end do not: {7, 9, 0} equals {7, 9}.
    const QList<int> mine = withoutTrailingEmpty(regulars);
    const QList<int> theirs = withoutTrailingEmpty(other.regulars);
    if (mine != theirs) {
        qDebug() << "TeamDataBase== regulars" << mine << theirs;
        return false;
    }
    const QList<int> mySubstitutes = withoutTrailingEmpty(substitutes);
    const QList<int> theirSubstitutes = withoutTrailingEmpty(other.substitutes);
    if (mySubstitutes != theirSubstitutes) {
        qDebug() << "TeamDataBase== substitutes" << mySubstitutes << theirSubstitutes;
        return false;
    }
    return true;
}
