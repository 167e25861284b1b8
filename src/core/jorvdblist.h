// Lists that carry records between the database layer and the rest of the
// program, with their duplicate checks (which a record's answers keep from
// telling or asking the same twice).
#pragma once

#include "core/helpers.h"
#include "core/usermessages.h"

#include <QCoreApplication>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

// What the duplicate checks of JorvDBList need to know of a record type. A
// record type that takes part specialises it right beside its class with:
//   static QString typeWord();                         word naming the kind of record
//   static const char* similarQuestion();              the question of findSimilar() in the
//                                                      context "JorvDBList" (QT_TRANSLATE_NOOP),
//                                                      %1 the record's name, %2 the element's,
//                                                      in the kind's own grammar, with what
//                                                      Yes and No do
//   static QString name(const T& r);                   name shown to the user
//   static int id(const T& r);                         database ID
//   static bool isSimilar(const T& element, const T& record);
//   static bool isSame(const T& element, const T& record);
// The checks of any other type do not compile.
template <typename T>
struct JorvDBListTraits;

// What the user was told or answered of the stored records that one record
// was checked against: the IDs of those it was warned exist already (the
// warning of findSame()) and of those it answered are the same or not (Yes
// or No to the question of findSimilar()). Checks given it tell and ask
// nothing a second time: a record warned of is found without the warning,
// one answered is taken or passed over without the question.
struct RecordAnswers
{
    QSet<int> warned;
    QSet<int> same;
    QSet<int> notSame;
};

// A value list of records of one type.
template <typename T>
class JorvDBList : public QList<T>
{
public:
    JorvDBList() = default;
    JorvDBList(const QList<T>& other) : QList<T>(other) {}
    virtual ~JorvDBList() = default;

    // The text of the question whether a similar element is the same as the
    // record, where the caller words it itself (knowing what it then does
    // with each answer); empty: the kind's question
    // (JorvDBListTraits<T>::similarQuestion()) naming both by their names.
    using Question = std::function<QString(const T& record, const T& element)>;

    // The first element similar to record, skipping the record itself (and
    // any element with its ID). With ask, the user is asked for each similar
    // element whether it is the same; No goes on with the next one. The
    // question is worded by question (when given).
    const T* findSimilar(const T& record, bool ask, RecordAnswers* answers = nullptr,
                         const Question& question = Question()) const;
    // What findSimilar() finds among the elements at positions (ascending)
    // when those elsewhere are similar to none: each is similar when
    // similar(position) tells so, and asked as findSimilar() asks.
    template <typename Positions, typename Similar>
    const T* findSimilarAt(const T& record, bool ask, const Positions& positions, Similar similar,
                           const Question& question = Question()) const;
    // The question of findSimilar(): is the similar element the same as
    // record? True for Yes. A box titled "Ähnliche Einträge" asks it in the
    // words of question when given, else in the kind's, which name both, each
    // set apart as isolatedNameHtml() sets it, and say what each answer does;
    // No is the default. An element answered before (in answers) is answered
    // so again without the question; the answer is noted there.
    static bool askIfSame(const T& record, const T& element, RecordAnswers* answers = nullptr,
                          const Question& question = Question());
    // The first element that is the same as record, skipping the record
    // itself; with warn, the user is told that it exists already (unless
    // answers notes that, which it then does).
    const T* findSame(const T& record, bool warn, RecordAnswers* answers = nullptr) const;
    // The warning of findSame() that element exists already (a box titled
    // "Eintrag vorhanden"), unless answers notes it was given for the
    // record; then noted there.
    static void warnExists(const T& element, RecordAnswers* answers);
    // ID of the same element, else (with ask) of a similar one the user
    // confirms; 0 when none.
    int findId(const T& record, bool ask) const;
};

template <typename T>
const T* JorvDBList<T>::findSimilar(const T& record, bool ask, RecordAnswers* answers,
                                   const Question& question) const
{
    using Traits = JorvDBListTraits<T>;
    const int ownId = Traits::id(record);
    for (const T& element : *this) {
        if (Traits::id(element) == ownId)
            continue;
        if (!Traits::isSimilar(element, record))
            continue;
        if (!ask || askIfSame(record, element, answers, question))
            return &element;
    }
    return nullptr;
}

template <typename T>
template <typename Positions, typename Similar>
const T* JorvDBList<T>::findSimilarAt(const T& record, bool ask, const Positions& positions, Similar similar,
                                     const Question& question) const
{
    using Traits = JorvDBListTraits<T>;
    const int ownId = Traits::id(record);
    for (const int position : positions) {
        const T& element = this->at(position);
        if (Traits::id(element) == ownId || !similar(position))
            continue;
        if (!ask || askIfSame(record, element, nullptr, question))
            return &element;
    }
    return nullptr;
}

template <typename T>
bool JorvDBList<T>::askIfSame(const T& record, const T& element, RecordAnswers* answers, const Question& question)
{
    using Traits = JorvDBListTraits<T>;
    if (answers && answers->notSame.contains(Traits::id(element)))
        return false;
    if (answers && answers->same.contains(Traits::id(element)))
        return true;
    const QString text = question ? question(record, element)
                                  : QCoreApplication::translate("JorvDBList", Traits::similarQuestion())
                                        .arg(isolatedNameHtml(Traits::name(record)),
                                             isolatedNameHtml(Traits::name(element)));
    const bool same = askYesNo(QCoreApplication::translate("JorvDBList", "Ähnliche Einträge"), text,
                               4 /* question */, false);
    if (answers)
        (same ? answers->same : answers->notSame).insert(Traits::id(element));
    return same;
}

template <typename T>
void JorvDBList<T>::warnExists(const T& element, RecordAnswers* answers)
{
    using Traits = JorvDBListTraits<T>;
    if (answers && answers->warned.contains(Traits::id(element)))
        return;
    UserPrompt prompt;
    prompt.kind = UserPrompt::Message;
    prompt.title = QCoreApplication::translate("JorvDBList", "Eintrag vorhanden");
    prompt.icon = 3; // critical
    prompt.text = QCoreApplication::translate("JorvDBList", "%1 '%2' existiert bereits!\n")
                      .arg(Traits::typeWord(), isolatedName(Traits::name(element)));
    askUser(prompt);
    if (answers)
        answers->warned.insert(Traits::id(element));
}

template <typename T>
const T* JorvDBList<T>::findSame(const T& record, bool warn, RecordAnswers* answers) const
{
    using Traits = JorvDBListTraits<T>;
    const int ownId = Traits::id(record);
    for (const T& element : *this) {
        if (Traits::id(element) == ownId || !Traits::isSame(element, record))
            continue;
        if (warn)
            warnExists(element, answers);
        return &element;
    }
    return nullptr;
}

template <typename T>
int JorvDBList<T>::findId(const T& record, bool ask) const
{
    const T* found = findSame(record, false);
    if (!found && ask)
        found = findSimilar(record, true);
    return found ? JorvDBListTraits<T>::id(*found) : 0;
}

// A list of record pointers; once autoDelete is set (as every database
// function that fills it does) the list owns its elements.
template <typename T>
class PointerList
{
public:
    PointerList() = default;
    ~PointerList() { clear(); }

    // Owning lists cannot be copied: both copies would delete the elements.
    PointerList(const PointerList&) = delete;
    PointerList& operator=(const PointerList&) = delete;

    void clear()
    {
        if (autoDelete) {
            while (!items.isEmpty()) {
                T* item = items.takeFirst();
                delete item;
            }
        } else {
            items.clear();
        }
    }

    T* take(int index)
    {
        if (index < 0 || index >= items.size())
            return nullptr;
        current = index;
        return items.takeAt(index);
    }

    int count() const { return items.count(); }
    int size() const { return items.size(); }
    bool isEmpty() const { return items.isEmpty(); }
    T* at(int index) const { return items.at(index); }
    T* operator[](int index) const { return items.at(index); }
    void append(T* item) { items.append(item); }

    QList<T*> items;
    int current = 0;
    bool autoDelete = false;
};
