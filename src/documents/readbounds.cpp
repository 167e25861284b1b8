#include "readbounds.h"

#include <QCoreApplication>
#include <QDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The first unit c in [p, end), or end.
template <typename T>
const T* findUnit(const T* p, const T* end, T c)
{
    if constexpr (sizeof(T) == 1) {
        const void* hit = std::memchr(p, c, size_t(end - p));
        return hit ? static_cast<const T*>(hit) : end;
    } else {
        return std::find(p, end, c);
    }
}

// Whether [p, end) begins with the ASCII text.
template <typename T>
bool startsWith(const T* p, const T* end, const char* text)
{
    for (; *text; ++text, ++p) {
        if (p == end || *p != T(uchar(*text)))
            return false;
    }
    return true;
}

// Just after the first ASCII text in [p, end), or end.
template <typename T>
const T* after(const T* p, const T* end, const char* text)
{
    const qptrdiff length = qptrdiff(std::strlen(text));
    for (;; ++p) {
        p = findUnit(p, end, T(uchar(text[0])));
        if (end - p < length)
            return end;
        if (startsWith(p, end, text))
            return p + length;
    }
}

// Just after a declaration whose "<!" lies before p: its quoted literals,
// and an internal subset between brackets with its own declarations,
// comments and instructions.
template <typename T>
const T* afterDeclaration(const T* p, const T* end)
{
    int brackets = 0;
    while (p != end) {
        const T c = *p;
        if (c == T('"') || c == T('\'')) {
            p = findUnit(p + 1, end, c);
            if (p == end)
                return end;
        } else if (c == T('[')) {
            ++brackets;
        } else if (c == T(']')) {
            --brackets;
        } else if (c == T('>') && brackets <= 0) {
            return p + 1;
        } else if (c == T('<') && startsWith(p + 1, end, "!--")) {
            p = after(p + 4, end, "-->");
            continue;
        } else if (c == T('<') && startsWith(p + 1, end, "?")) {
            p = after(p + 2, end, "?>");
            continue;
        }
        ++p;
    }
    return end;
}

template <typename T>
ReadBounds::XmlCheck checkTags(const T* p, const T* const end)
{
    for (;;) {
        p = findUnit(p, end, T('<'));
        if (p == end)
            return ReadBounds::XmlWithinBounds;
        ++p;
        if (startsWith(p, end, "!--")) {
            p = after(p + 3, end, "-->");
        } else if (startsWith(p, end, "![CDATA[")) {
            p = after(p + 8, end, "]]>");
        } else if (startsWith(p, end, "?")) {
            p = after(p + 1, end, "?>");
        } else if (startsWith(p, end, "!")) {
            p = afterDeclaration(p + 1, end);
        } else {
            // A tag: each attribute has a quoted value; ">" ends the tag
            // outside of them.
            int values = 0;
            for (; p != end && *p != T('>'); ++p) {
                if (*p == T('"') || *p == T('\'')) {
                    p = findUnit(p + 1, end, *p);
                    if (p == end)
                        return ReadBounds::XmlWithinBounds;
                    if (++values > ReadBounds::maxXmlElementAttributes)
                        return ReadBounds::XmlTooLarge;
                }
            }
        }
    }
}

} // namespace

ReadBounds::XmlCheck ReadBounds::checkStartTags(const QByteArray& xml)
{
    const char* data = xml.constData();
    const qsizetype size = xml.size();
    // UTF-16 (or UTF-32) as a stream reader takes it: a byte-order mark, or
    // a zero byte among the first two.
    const uchar first = size > 0 ? uchar(data[0]) : 1;
    const uchar second = size > 1 ? uchar(data[1]) : 1;
    const bool bigEndian = (first == 0xfe && second == 0xff) || first == 0;
    const bool littleEndian = (first == 0xff && second == 0xfe) || (first != 0 && second == 0);
    if (!bigEndian && !littleEndian)
        return checkTags(data, data + size);
    std::u16string units(size_t(size / 2), u'\0');
    for (size_t i = 0; i < units.size(); ++i) {
        const uchar a = uchar(data[2 * i]);
        const uchar b = uchar(data[2 * i + 1]);
        units[i] = char16_t(bigEndian ? (a << 8) | b : (b << 8) | a);
    }
    return checkTags(units.data(), units.data() + units.size());
}

ReadBounds::XmlCheck ReadBounds::checkXml(const QByteArray& xml, qint64 maxElements)
{
    if (checkStartTags(xml) != XmlWithinBounds)
        return XmlTooLarge;
    QXmlStreamReader reader(xml);
    XmlCounter counter(maxElements);
    while (!reader.atEnd()) {
        reader.readNext();
        const XmlCheck check = counter.count(reader);
        if (check != XmlWithinBounds)
            return check;
    }
    return XmlWithinBounds;
}

ReadBounds::XmlCheck ReadBounds::XmlCounter::count(const QXmlStreamReader& reader)
{
    switch (reader.tokenType()) {
    case QXmlStreamReader::StartElement:
        return startElement(reader.attributes().size());
    case QXmlStreamReader::EndElement:
        endElement();
        break;
    default:
        break;
    }
    return XmlWithinBounds;
}

ReadBounds::XmlCheck ReadBounds::XmlCounter::startElement(qint64 elementAttributes)
{
    if (++depth > maxXmlDepth)
        return XmlTooDeep;
    if (++elements > maxElements)
        return XmlTooLarge;
    attributes += elementAttributes;
    if (attributes > maxXmlAttributes)
        return XmlTooLarge;
    return XmlWithinBounds;
}

namespace {

QString named(const char* text, const QString& path)
{
    return QCoreApplication::translate("ReadBounds", text).arg(QDir::toNativeSeparators(path).toHtmlEscaped());
}

} // namespace

QString ReadBounds::tooDeepText(const QString& path)
{
    return named(QT_TRANSLATE_NOOP("ReadBounds", "Die Datei <b>%1</b> ist beschädigt oder zu tief verschachtelt."),
                 path);
}

QString ReadBounds::tooLargeText(const QString& path)
{
    return named(QT_TRANSLATE_NOOP("ReadBounds", "Die Datei <b>%1</b> ist beschädigt oder zu groß."), path);
}
