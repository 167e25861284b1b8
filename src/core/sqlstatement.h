// The store statement of a record table with its values kept apart from its
// text. toText() writes every value as its literal, as the record tables
// have always written their statements: a number in decimal, a text between
// apostrophes with its apostrophes doubled, NULL. JorvDB::exec() runs the
// same statement prepared once per shape (the text with a ? in place of
// every value) with the values bound: each value is stored exactly as its
// literal would be, as a column converts a bound value as it converts the
// literal (a text '12' in an INTEGER column becomes the number 12 either
// way).
//
// The text may hold several statements, each ending with ';'. The shape
// must be one of a few (a table's store statement): JorvDB keeps every
// shape it ran prepared while the file is open.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <cstring>

class SqlStatement
{
public:
    struct Value
    {
        enum Kind { Null, Number, Text };
        Kind kind = Null;
        qint64 number = 0;
        QString text;

        bool operator==(const Value& other) const
        {
            return kind == other.kind && number == other.number && text == other.text;
        }
    };

    // Room for this many values (the statement grows beyond it as needed).
    explicit SqlStatement(int values = 0);
    // "INSERT OR REPLACE INTO <table> VALUES ( ", the start of a record's
    // store statement of this many values.
    static SqlStatement insertOrReplace(const char* table, int values);

    // Text of the statement (a keyword, a table, a separator); it holds no
    // ?, which stands for a value.
    void sql(const char* text)
    {
        Q_ASSERT(!strchr(text, '?'));
        shapeText += text;
    }
    void null();
    void number(qint64 value);
    // A text stored as it is given: the caller makes it SQL-safe first
    // where the table stores the SQL-safe form.
    void text(const QString& value);
    // The next value of a value list: ", " and the value.
    void nextNumber(qint64 value);
    void nextText(const QString& value);
    void nextLetter(char value);
    // A record's row ID: NULL when it is not above 0, so that SQLite gives
    // the row the next one.
    void rowId(qint64 id);

    // The statement with every value written as its literal.
    QString toText() const;
    // The text with a ? in place of every value.
    const QByteArray& shape() const { return shapeText; }
    const QVector<Value>& values() const { return valueList; }

    bool operator==(const SqlStatement& other) const
    {
        return shapeText == other.shapeText && valueList == other.valueList;
    }
    bool operator!=(const SqlStatement& other) const { return !(*this == other); }

private:
    QByteArray shapeText;
    QVector<Value> valueList;
};
