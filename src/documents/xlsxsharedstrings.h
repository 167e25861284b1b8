// The shared-string table of an xlsx workbook: the strings read with the
// workbook keep their entries as written (rich text included), new strings
// are appended, an equal plain string is shared. The strings are kept as
// plain texts in one compact table; the part is parsed into a tree only when
// strings were added and it is written again.
#pragma once

#include "celltable.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <vector>

class QIODevice;

namespace ReadBounds {
class Budget;
}

class XlsxSharedStrings
{
public:
    // From the part's XML; empty bytes or a part that is no XML give an empty
    // table. A part that nests deeper, holds more strings or more markup than
    // the bounds of a workbook allow, or more characters than the budget
    // leaves (the workbook's, or without one that of one workbook), leaves
    // the table empty and refused.
    explicit XlsxSharedStrings(const QByteArray& xml = QByteArray(), ReadBounds::Budget* budget = nullptr);
    ~XlsxSharedStrings();
    // Lets go of the part's bytes, kept to write it again: for a workbook that
    // is only read.
    void dropSource() { original = QByteArray(); }

    static QByteArray skeleton();

    // The index of the text, appended when it is not in the table yet.
    int add(const QString& text);
    // The plain text of an entry (rich text runs joined); empty when out of range.
    QString text(int index) const { return table.at(index); }
    // The characters of an entry's plain text.
    int length(int index) const { return table.length(index); }
    int count() const { return table.count(); }
    qint64 characters() const { return table.characters(); }
    // Past a bound (ReadBounds).
    bool isRefused() const { return refused == TooDeep || refused == TooLarge; }
    bool isTooDeep() const { return refused == TooDeep; }

    bool isModified() const { return table.count() > loaded; }
    bool write(QIODevice* device) const;

private:
    enum Refusal { NotRefused, TooDeep, TooLarge, NoXml };
    Refusal read(ReadBounds::Budget& budget);

    QByteArray original;
    StringTable table;
    std::vector<bool> plain;  // entries of one text element only, which add() shares
    std::map<QString, int> plainIndex;  // ordered: the texts are the file's
    bool indexed = false;
    int loaded = 0;
    Refusal refused = NotRefused;
};
