/*
 * Collects a statement as two parallel parts: the text with a ? for each value, and the list of
 * the values in the same order. The value methods keep the parts in step by appending one mark and
 * one entry together, the next... forms putting a separator before them. toText() relies on that
 * pairing when it merges the two into one text.
 */
#include "sqlstatement.h"

#include <charconv>
#include <cstring>

SqlStatement::SqlStatement(int values)
{
    // The text of a value list: ", ?" a value, and its beginning and end.
    shapeText.reserve(values * 3 + 96);
    valueList.reserve(values);
}

SqlStatement SqlStatement::insertOrReplace(const char* table, int values)
{
    SqlStatement s(values);
    s.sql("INSERT OR REPLACE INTO ");
    s.sql(table);
    s.sql(" VALUES ( ");
    return s;
}

void SqlStatement::rowId(qint64 id)
{
    if (id > 0)
        number(id);
    else
        null();
}

void SqlStatement::null()
{
    shapeText += '?';
    valueList.append(Value());
}

void SqlStatement::number(qint64 value)
{
    shapeText += '?';
    Value v;
    v.kind = Value::Number;
    v.number = value;
    valueList.append(v);
}

void SqlStatement::text(const QString& value)
{
    shapeText += '?';
    Value v;
    v.kind = Value::Text;
    v.text = value;
    valueList.append(v);
}

void SqlStatement::nextNumber(qint64 value)
{
    shapeText += ", ";
    number(value);
}

void SqlStatement::nextText(const QString& value)
{
    shapeText += ", ";
    text(value);
}

void SqlStatement::nextLetter(char value)
{
    // Goes in as a text of one character, so even the letter '1' is written between apostrophes
    // and not as a number.
    nextText(QString(QLatin1Char(value)));
}

namespace {

// The decimal digits of value in digits; their number.
int decimal(qint64 value, char (&digits)[24])
{
    // The longest qint64, -9223372036854775808, takes 20 characters and so fits. to_chars() writes
    // no terminating zero: only the returned length tells where the digits end.
    return int(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
}

QChar* copyLatin1(QChar* out, const char* text, int size)
{
    for (int i = 0; i < size; ++i)
        *out++ = QLatin1Char(text[i]);
    return out;
}

} // namespace

QString SqlStatement::toText() const
{
    // Written into a text of its final size: records keep their statement.
    char digits[24];
    // The marks drop out and the literals come in. For the shape "( ?, ?" with 12 and O'B: 6 - 2
    // marks, + 2 digits, + 3 characters, 1 doubled apostrophe and 2 enclosing ones, makes 12.
    int size = shapeText.size() - valueList.size();
    for (const Value& v : valueList) {
        switch (v.kind) {
        case Value::Null: size += 4; break;
        case Value::Number: size += decimal(v.number, digits); break;
        case Value::Text: size += v.text.size() + int(v.text.count(QLatin1Char('\''))) + 2; break;
        }
    }
    // The characters start out undefined, so the loop below must write exactly size of them: a
    // kind whose literal changes has to change in both switches.
    QString s(size, Qt::Uninitialized);
    QChar* out = s.data();
    // The shape holds no ? but those of the values: it has no literal of
    // its own.
    const char* shape = shapeText.constData();
    const char* const shapeEnd = shape + shapeText.size();
    for (const Value& v : valueList) {
        // The next ? belongs to this value, as marks and values were appended in the same order.
        const char* mark = static_cast<const char*>(memchr(shape, '?', size_t(shapeEnd - shape)));
        out = copyLatin1(out, shape, int(mark - shape));
        shape = mark + 1;
        switch (v.kind) {
        case Value::Null: out = copyLatin1(out, "NULL", 4); break;
        case Value::Number: out = copyLatin1(out, digits, decimal(v.number, digits)); break;
        case Value::Text:
            *out++ = QLatin1Char('\'');
            for (const QChar c : v.text) {
                *out++ = c;
                if (c == QLatin1Char('\''))
                    *out++ = c;
            }
            *out++ = QLatin1Char('\'');
            break;
        }
    }
    // The text after the last value; without values, the whole shape.
    copyLatin1(out, shape, int(shapeEnd - shape));
    return s;
}
