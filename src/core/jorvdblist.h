// Lists that carry records between the database layer and the rest of the
// program.
#pragma once

#include <QList>

// A value list of records of one type.
template <typename T>
class JorvDBList : public QList<T>
{
public:
    JorvDBList() = default;
    JorvDBList(const QList<T>& other) : QList<T>(other) {}
    virtual ~JorvDBList() = default;
};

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
