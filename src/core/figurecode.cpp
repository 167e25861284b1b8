#include "figurecode.h"

#include "helpers.h"

#include <QDebug>

#include <array>

namespace {
// Returned for places outside the list.
const FigureCode emptyFigureCode;
} // namespace

FigureCode::FigureCode(const QString& text)
{
    *this = text;
}

FigureCode& FigureCode::operator=(const QString& text)
{
    if (isValidCode(text))
        code = text;
    else
        code.clear();
    return *this;
}

bool FigureCode::isValidCode(const QString& text)
{
    // Discipline digit, three digits, a lower-case letter and at most one
    // more letter a ("[124567][0-9]{3}[a-z]a?"), checked by hand: lists
    // of hundreds of score sheets check thousands of codes.
    const int size = text.size();
    if (size != 5 && size != 6)
        return false;
    const ushort first = text.at(0).unicode();
    if (first != '1' && first != '2' && (first < '4' || first > '7'))
        return false;
    for (int i = 1; i <= 3; ++i) {
        const ushort digit = text.at(i).unicode();
        if (digit < '0' || digit > '9')
            return false;
    }
    const ushort letter = text.at(4).unicode();
    if (letter < 'a' || letter > 'z')
        return false;
    return size == 5 || text.at(5).unicode() == 'a';
}

int FigureCode::discipline() const
{
    if (code.isEmpty())
        return 0;
    const int d = code.at(0).digitValue();
    switch (d) {
    case 1: case 2: case 4: case 5: case 6: case 7:
        return d;
    default:
        return 0;
    }
}

int FigureCode::number() const
{
    return code.isEmpty() ? 0 : intFromText(code);
}

int disziOfFigureCode(const FigureCode& code)
{
    return code.discipline();
}

namespace {

// The reflected CRC-32 of each byte value, without inversion.
const std::array<quint32, 256> crcOfByte = [] {
    std::array<quint32, 256> table{};
    for (quint32 byte = 0; byte < 256; ++byte) {
        quint32 crc = byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1u ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        table[byte] = crc;
    }
    return table;
}();

// The check sum step over the bytes of a code; byte(i) is its i-th byte as
// a signed char.
template <class Byte>
quint32 checkSumStep(quint32 sum, int size, Byte byte)
{
    if (size == 0)
        return sum;
    // Reflected CRC-32 over 16 bits per code, without the final
    // inversion: the group number (modulo 1000) and the letters.
    int number = 0;
    for (int i = 0; i < size && byte(i) >= '0' && byte(i) <= '9' && number < 100000000; ++i)
        number = number * 10 + (byte(i) - '0');
    const int letter = (size > 4 ? int(byte(4)) : 0) - 'a';
    quint32 value = quint32((number % 1000) * 25 + letter);
    if (size > 5)
        value *= 25;
    for (int i = 0; i < 2; ++i) {
        sum = (sum >> 8) ^ crcOfByte[(sum ^ value) & 0xffu];
        value >>= 8;
    }
    return sum;
}

} // namespace

quint32 addToCheckSum(quint32 sum, const QByteArray& code)
{
    return checkSumStep(sum, code.size(), [&code](int i) { return static_cast<signed char>(code.at(i)); });
}

FigureCodeList::FigureCodeList() : codes(Places)
{
}

void FigureCodeList::clear()
{
    codes = QVector<FigureCode>(Places);
    discipline = 0;
}

const FigureCode& FigureCodeList::at(int index) const
{
    if (index >= 0 && index < codes.size())
        return codes.at(index);
    qDebug("return Null figure");
    return emptyFigureCode;
}

bool FigureCodeList::setAt(int index, const FigureCode& code)
{
    if (index < 0 || index >= codes.size())
        return false;
    if (discipline != 0 && code.discipline() != discipline) {
        codes[index] = FigureCode();
        updateDiscipline();
        return false;
    }
    codes[index] = code;
    updateDiscipline();
    return true;
}

bool FigureCodeList::setAt(int index, const QString& text)
{
    return setAt(index, FigureCode(text));
}

bool FigureCodeList::fitsDiscipline(const FigureCode& code) const
{
    return discipline == 0 || code.discipline() == discipline;
}

int FigureCodeList::updateDiscipline()
{
    discipline = 0;
    for (const FigureCode& code : qAsConst(codes)) {
        const int d = code.discipline();
        if (d != 0) {
            discipline = d;
            break;
        }
    }
    return discipline;
}

bool FigureCodeList::operator==(const FigureCodeList& other) const
{
    return codes == other.codes;
}

quint32 FigureCodeList::checkSum() const
{
    quint32 sum = 0;
    // A set code is plain ASCII, so its characters are its bytes.
    for (const FigureCode& code : codes) {
        const QString text = code.text();
        sum = checkSumStep(sum, text.size(), [&text](int i) { return static_cast<signed char>(text.at(i).unicode()); });
    }
    return sum;
}

bool FigureCodeList::sameCheckSum(const FigureCodeList& other) const
{
    if (discipline != other.discipline)
        return false;
    return checkSum() == other.checkSum();
}

int FigureCodeList::sharedInPlace(const FigureCodeList& other) const
{
    int shared = 0;
    for (int i = 0; i < Places; ++i) {
        if (at(i).isSet() && at(i) == other.at(i))
            ++shared;
    }
    return shared;
}
