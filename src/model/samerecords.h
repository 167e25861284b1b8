// Indexes of a record list, each look-up the comparisons of a search in an
// ordered table, however the records are named: SameRecords finds what
// JorvDBList::findSame() finds, ListedIds the first record of an ID. Each
// follows its list: the records appended since the last look-up are indexed
// before the next, and an index whose list got shorter is made anew. A
// record must keep what makes it the same, and its ID, while it is listed.
#pragma once

#include "core/jorvdblist.h"

#include <map>
#include <set>
#include <vector>

// The positions of the records ordered so that the same records stand
// together (JorvDBListTraits<T>::compareSame(), 0 for the same records).

template <typename T>
class SameRecords
{
public:
    explicit SameRecords(const JorvDBList<T>& list) : list(list), positions(Order{&list}) {}
    SameRecords(const SameRecords&) = delete;
    SameRecords& operator=(const SameRecords&) = delete;

    // The first listed record, other than the given one (and any record of
    // its ID), that is the same as it; null when there is none.
    const T* findSame(const T& record)
    {
        follow();
        const int ownId = Traits::id(record);
        // compareSame() is 0 exactly for the same records.
        const auto same = positions.equal_range(record);
        for (auto position = same.first; position != same.second; ++position) {
            const T& element = list.at(*position);
            if (Traits::id(element) != ownId)
                return &element;
        }
        return nullptr;
    }

    // The positions of the listed records that are the same as record
    // (whatever their IDs), ascending.
    std::vector<int> positionsOfSame(const T& record)
    {
        follow();
        const auto same = positions.equal_range(record);
        return std::vector<int>(same.first, same.second);
    }

    // Forgets the list's records, as when the list was emptied.
    void clear()
    {
        positions.clear();
        indexed = 0;
    }

private:
    using Traits = JorvDBListTraits<T>;

    // Indexes the records appended since the last look-up; an index whose
    // list got shorter is made anew.
    void follow()
    {
        if (indexed > list.size())
            clear();
        for (; indexed < list.size(); ++indexed)
            positions.insert(indexed);
    }

    // Positions by their records; a record looked up stands for itself.
    struct Order
    {
        using is_transparent = void;
        const JorvDBList<T>* list;

        bool operator()(int a, int b) const { return Traits::compareSame(list->at(a), list->at(b)) < 0; }
        bool operator()(int a, const T& b) const { return Traits::compareSame(list->at(a), b) < 0; }
        bool operator()(const T& a, int b) const { return Traits::compareSame(a, list->at(b)) < 0; }
    };

    const JorvDBList<T>& list;
    // Equal records in list order: a multiset puts each one after those
    // equal to it.
    std::multiset<int, Order> positions;
    int indexed = 0;
};

// The positions of the listed records that JorvDBList<T>::findSimilar()
// asks about (similar to the record, of another ID), ascending, walked.
template <typename T>
std::vector<int> walkedSimilar(const JorvDBList<T>& list, const T& record)
{
    using Traits = JorvDBListTraits<T>;
    std::vector<int> similar;
    for (int i = 0; i < list.size(); ++i) {
        if (Traits::id(list.at(i)) != Traits::id(record) && Traits::isSimilar(list.at(i), record))
            similar.push_back(i);
    }
    return similar;
}

// The position of the first record of each ID.
template <typename T>
class ListedIds
{
public:
    explicit ListedIds(JorvDBList<T>& list) : list(list) {}
    ListedIds(const ListedIds&) = delete;
    ListedIds& operator=(const ListedIds&) = delete;

    // The first listed record of the ID; null when there is none.
    T* find(int id)
    {
        if (indexed > list.size())
            clear();
        for (; indexed < list.size(); ++indexed)
            positions.emplace(JorvDBListTraits<T>::id(list.at(indexed)), indexed);
        const auto found = positions.find(id);
        if (found == positions.end() || JorvDBListTraits<T>::id(list.at(found->second)) != id)
            return nullptr;
        return &list[found->second];
    }

    void clear()
    {
        positions.clear();
        indexed = 0;
    }

private:
    JorvDBList<T>& list;
    std::map<int, int> positions;
    int indexed = 0;
};
