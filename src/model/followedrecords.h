// The records of one table as they are stored now, kept for the duplicate
// checks of many records without reading the table again: a list read once,
// then each record stored since (as read again after its change). A record
// changed or removed since it was read is left out of the checks.
//
// A check finds what the same check of JorvDBList finds over every record
// stored now, read anew in the order of their IDs (the order a read of the
// table gives), after the same questions in the same order: the list read
// and the records read since are looked up in indexes of their own
// (SameRecords, and Similar: SimilarClubs or SimilarPersons, each built on
// a list that does not change). The records read since are kept in a few
// lists, each at most as long as the one before it, two lists made one when
// the later grows as long: a record stored since costs its share of a few
// indexes, not a walk of all of them.
//
// The list read stays as it was read: the look-ups of an import that
// decide by what the table held when the import read it use its indexes.
#pragma once

#include "core/jorvdblist.h"
#include "model/samerecords.h"

#include <QHash>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

// When the records of a table changed, shared by all records followed of
// that table (the persons of each club): each change of a record (stored
// anew or removed) is noted under the next version; a change of ID 0 is one
// of every record (the table emptied).
class RecordChanges
{
public:
    void note(int id)
    {
        ++now;
        if (id == 0)
            allChangedAt = now;
        else
            changedAt.insert(id, now);
    }
    int version() const { return now; }
    // Whether the record of the ID, read at version at, is still as stored.
    bool unchanged(int id, int at) const { return at >= allChangedAt && changedAt.value(id, 0) <= at; }

private:
    int now = 0;
    int allChangedAt = 0;
    QHash<int, int> changedAt;
};

template <typename T, typename Similar>
class FollowedRecords
{
public:
    explicit FollowedRecords(const RecordChanges& changes) : changes(changes), first(std::make_unique<Part>(JorvDBList<T>(), 0)) {}
    FollowedRecords(const FollowedRecords&) = delete;
    FollowedRecords& operator=(const FollowedRecords&) = delete;

    // The records read from the table now, in the order of their IDs.
    void setRead(JorvDBList<T> records)
    {
        first = std::make_unique<Part>(std::move(records), changes.version());
        current = nullptr;
        since.clear();
    }
    // The records read from the table again (as setRead()) for the checks
    // alone: the list read first stays for read(), readSame() and
    // readSimilar().
    void setReadAgain(JorvDBList<T> records)
    {
        current = std::make_unique<Part>(std::move(records), changes.version());
        since.clear();
    }
    // Keeps of the lists read (the first and the one read again) only the
    // records at the positions that kept(records, same, similar) gives
    // (ascending) for each, in their order and as of their read: looked up
    // for what kept() looked for, each finds what it found before.
    template <typename Kept>
    void narrowRead(Kept kept)
    {
        for (std::unique_ptr<Part>* part : {&first, &current}) {
            if (!*part)
                continue;
            Part& whole = **part;
            JorvDBList<T> narrowed;
            for (const int position : kept(whole.records, whole.same, whole.similar))
                narrowed.append(whole.records.at(position));
            *part = std::make_unique<Part>(std::move(narrowed), whole.version);
        }
    }
    // The records of the lists read (the first and the one read again).
    int heldRead() const { return first->records.size() + (current ? current->records.size() : 0); }

    // A record as stored now, read after its last change was noted.
    void add(const T& record)
    {
        JorvDBList<T> one;
        one.append(record);
        since.push_back(std::make_unique<Part>(std::move(one), changes.version()));
        while (since.size() >= 2 && since.back()->records.size() >= since[since.size() - 2]->records.size()) {
            JorvDBList<T> merged;
            for (size_t part = since.size() - 2; part < since.size(); ++part) {
                for (const T& listed : since[part]->records) {
                    if (stored(*since[part], listed))
                        merged.append(listed);
                }
            }
            std::stable_sort(merged.begin(), merged.end(),
                             [](const T& a, const T& b) { return Traits::id(a) < Traits::id(b); });
            since.resize(since.size() - 2);
            since.push_back(std::make_unique<Part>(std::move(merged), changes.version()));
        }
    }

    // The list read and its indexes: what the table held when it was read.
    const JorvDBList<T>& read() const { return first->records; }
    SameRecords<T>& readSame() { return first->same; }
    Similar& readSimilar() { return first->similar; }

    // What JorvDBList<T>::findSame(record, warn, answers) finds among the
    // records stored now.
    const T* findSame(const T& record, bool warn, RecordAnswers* answers = nullptr)
    {
        const int ownId = Traits::id(record);
        const T* found = nullptr;
        forEachPart([&](Part& part) {
            for (const int position : part.same.positionsOfSame(record)) {
                const T& listed = part.records.at(position);
                if (Traits::id(listed) != ownId && stored(part, listed)
                    && (!found || Traits::id(listed) < Traits::id(*found)))
                    found = &listed;
            }
        });
        if (found && warn)
            JorvDBList<T>::warnExists(*found, answers);
        return found;
    }

    // What JorvDBList<T>::findSimilar(record, ask, answers) finds among the
    // records stored now, after the same questions.
    const T* findSimilar(const T& record, bool ask, RecordAnswers* answers = nullptr)
    {
        std::vector<const T*> similar;
        forEachPart([&](Part& part) {
            for (const int position : part.similar.similarPositions(record)) {
                const T& listed = part.records.at(position);
                if (stored(part, listed))
                    similar.push_back(&listed);
            }
        });
        std::sort(similar.begin(), similar.end(),
                  [](const T* a, const T* b) { return Traits::id(*a) < Traits::id(*b); });
        for (const T* listed : similar) {
            if (!ask || JorvDBList<T>::askIfSame(record, *listed, answers))
                return listed;
        }
        return nullptr;
    }

    // The same record after the warning, else a similar one the user
    // confirms; null when there is none. With answers, nothing told or
    // answered before is told or asked again.
    const T* find(const T& record, RecordAnswers* answers = nullptr)
    {
        const T* found = findSame(record, true, answers);
        return found ? found : findSimilar(record, true, answers);
    }

private:
    using Traits = JorvDBListTraits<T>;

    // A list of records read at one version, with its indexes.
    struct Part
    {
        Part(JorvDBList<T> list, int version)
            : records(std::move(list)), version(version), same(records), similar(records)
        {
        }
        const JorvDBList<T> records;
        const int version;
        SameRecords<T> same;
        Similar similar;
    };

    bool stored(const Part& part, const T& record) const { return changes.unchanged(Traits::id(record), part.version); }

    template <typename Visit>
    void forEachPart(Visit visit)
    {
        visit(current ? *current : *first);
        for (const std::unique_ptr<Part>& part : since)
            visit(*part);
    }

    const RecordChanges& changes;
    std::unique_ptr<Part> first;
    // The records read again, when they were.
    std::unique_ptr<Part> current;
    std::vector<std::unique_ptr<Part>> since;
};
