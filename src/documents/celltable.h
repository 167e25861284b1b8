// Compact tables of a workbook being read: its strings one after another in
// one buffer (a long one apart, to be shared), and a sheet's cells as one
// array sorted by position.
#pragma once

#include <QString>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

class StringTable
{
public:
    void clear()
    {
        chars.clear();
        ends.clear();
        longTexts.clear();
        longCharacters = 0;
    }
    int count() const { return int(ends.size()); }
    qint64 characters() const { return chars.size() + longCharacters; }
    // The index of the appended text.
    int append(const QString& text)
    {
        if (text.size() > longText) {
            longTexts.emplace(count(), QString(text.constData(), text.size()));
            longCharacters += text.size();
        } else {
            chars += text;
        }
        ends.push_back(chars.size());
        return count() - 1;
    }
    // Empty when out of range. A long text is handed out shared, not
    // copied: a workbook may show one text of millions of characters in
    // each of a million cells.
    QString at(int index) const
    {
        if (index < 0 || index >= count())
            return QString();
        if (!longTexts.empty()) {
            const auto found = longTexts.find(index);
            if (found != longTexts.end())
                return found->second;
        }
        const int start = index == 0 ? 0 : ends[size_t(index) - 1];
        return chars.mid(start, ends[size_t(index)] - start);
    }
    // The characters of a text; 0 when out of range.
    int length(int index) const
    {
        if (index < 0 || index >= count())
            return 0;
        if (!longTexts.empty()) {
            const auto found = longTexts.find(index);
            if (found != longTexts.end())
                return found->second.size();
        }
        return ends[size_t(index)] - (index == 0 ? 0 : ends[size_t(index) - 1]);
    }
    void squeeze()
    {
        chars.squeeze();
        ends.shrink_to_fit();
    }

private:
    // Texts longer than this are kept whole, each a string of its own.
    static constexpr int longText = 256;

    QString chars;
    std::vector<int> ends;  // where each text ends in chars
    std::map<int, QString> longTexts;  // by index
    qint64 longCharacters = 0;
};

template <class Value>
class CellTable
{
public:
    void clear()
    {
        entries.clear();
        sorted = true;
    }
    qint64 size() const { return qint64(entries.size()); }
    void reserve(qint64 cells) { entries.reserve(size_t(cells)); }
    void add(int row, int column, const Value& value)
    {
        const quint64 k = key(row, column);
        if (!entries.empty() && k <= entries.back().first)
            sorted = false;
        entries.emplace_back(k, value);
    }
    // Orders what was added by position; of a cell given more than once the
    // last one counts.
    void finish()
    {
        if (!sorted) {
            std::stable_sort(entries.begin(), entries.end(),
                             [](const Entry& a, const Entry& b) { return a.first < b.first; });
            auto out = entries.begin();
            for (auto it = entries.begin(); it != entries.end(); ++it) {
                if (std::next(it) != entries.end() && std::next(it)->first == it->first)
                    continue;
                *out++ = std::move(*it);
            }
            entries.erase(out, entries.end());
            sorted = true;
        }
        if (entries.capacity() > 2 * entries.size())
            entries.shrink_to_fit();
    }
    // Null when the cell was not given; only after finish().
    const Value* find(int row, int column) const
    {
        const quint64 k = key(row, column);
        const auto it = std::lower_bound(entries.begin(), entries.end(), k,
                                         [](const Entry& e, quint64 wanted) { return e.first < wanted; });
        return it != entries.end() && it->first == k ? &it->second : nullptr;
    }

    // The first cell at or after the position, row by row: true with its
    // position; false when there is none. Only after finish().
    bool next(int& row, int& column) const
    {
        if (row < 0) {
            row = 0;
            column = 0;
        }
        column = std::max(column, 0);
        const auto it = std::lower_bound(entries.begin(), entries.end(), key(row, column),
                                         [](const Entry& e, quint64 wanted) { return e.first < wanted; });
        if (it == entries.end())
            return false;
        row = int(it->first >> 32);
        column = int(quint32(it->first));
        return true;
    }

private:
    using Entry = std::pair<quint64, Value>;
    static quint64 key(int row, int column) { return quint64(quint32(row)) << 32 | quint32(column); }

    std::vector<Entry> entries;
    bool sorted = true;
};
