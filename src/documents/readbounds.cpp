#include "readbounds.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QTextCodec>
#include <QXmlStreamReader>

#include <cstring>
#include <memory>

namespace {

// The first c in [p, end), or end.
const char* findByte(const char* p, const char* end, char c)
{
    const void* hit = std::memchr(p, c, size_t(end - p));
    return hit ? static_cast<const char*>(hit) : end;
}

// Whether [p, end) begins with the text.
bool startsWith(const char* p, const char* end, const char* text)
{
    const size_t length = std::strlen(text);
    return size_t(end - p) >= length && std::memcmp(p, text, length) == 0;
}

// Just after the first text in [p, end), or end.
const char* after(const char* p, const char* end, const char* text)
{
    const qptrdiff length = qptrdiff(std::strlen(text));
    for (;; ++p) {
        p = findByte(p, end, text[0]);
        if (end - p < length)
            return end;
        if (std::memcmp(p, text, size_t(length)) == 0)
            return p + length;
    }
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Whether the entity declaration whose name ("ENTITY" after "<!") starts
// at p gives the entity a value of its own: after its name (and the "%"
// of a parameter entity) comes a quoted literal, not an external id.
bool declaresValue(const char* p, const char* end)
{
    p += 6;
    const auto blanks = [&] {
        while (p != end && isBlank(*p))
            ++p;
    };
    blanks();
    if (p != end && *p == '%') {
        ++p;
        blanks();
    }
    while (p != end && !isBlank(*p) && *p != '"' && *p != '\'')
        ++p;
    blanks();
    return p != end && (*p == '"' || *p == '\'');
}

// Just after a declaration whose "<!" lies before p: its quoted literals,
// and an internal subset between brackets with its own declarations,
// comments and instructions. Tells whether the subset declares an entity
// of its own.
const char* afterDeclaration(const char* p, const char* end, bool* internalEntity)
{
    int brackets = 0;
    while (p != end) {
        const char c = *p;
        if (c == '"' || c == '\'') {
            p = findByte(p + 1, end, c);
            if (p == end)
                return end;
        } else if (c == '[') {
            ++brackets;
        } else if (c == ']') {
            --brackets;
        } else if (c == '>' && brackets <= 0) {
            return p + 1;
        } else if (c == '<' && startsWith(p + 1, end, "!--")) {
            p = after(p + 4, end, "-->");
            continue;
        } else if (c == '<' && startsWith(p + 1, end, "?")) {
            p = after(p + 2, end, "?>");
            continue;
        } else if (c == '<' && startsWith(p + 1, end, "!ENTITY") && declaresValue(p + 2, end)) {
            *internalEntity = true;
        }
        ++p;
    }
    return end;
}

ReadBounds::XmlCheck checkTags(const char* p, const char* const end, ReadBounds::DocumentTypes types,
                               qint64& elements)
{
    // Every text and every piece of markup is held whole by a reader.
    const auto tooLong = [](const char* from, const char* to) { return to - from > ReadBounds::maxCharacters; };
    for (;;) {
        const char* const text = p;
        p = findByte(p, end, '<');
        if (tooLong(text, p))
            return ReadBounds::XmlTooLarge;
        if (p == end)
            return ReadBounds::XmlWithinBounds;
        const char* const markup = p++;
        if (startsWith(p, end, "!--")) {
            p = after(p + 3, end, "-->");
        } else if (startsWith(p, end, "![CDATA[")) {
            p = after(p + 8, end, "]]>");
        } else if (startsWith(p, end, "?")) {
            p = after(p + 1, end, "?>");
        } else if (startsWith(p, end, "!")) {
            if (types == ReadBounds::NoDocumentType)
                return ReadBounds::XmlTooLarge;
            bool internalEntity = false;
            p = afterDeclaration(p + 1, end, &internalEntity);
            if (internalEntity)
                return ReadBounds::XmlTooLarge;
        } else {
            // A tag: each attribute has a quoted value; ">" ends the tag
            // outside of them.
            if (p != end && *p != '/')
                ++elements;
            int values = 0;
            for (; p != end && *p != '>'; ++p) {
                if (*p == '"' || *p == '\'') {
                    p = findByte(p + 1, end, *p);
                    if (p == end)
                        break;
                    if (++values > ReadBounds::maxXmlElementAttributes)
                        return ReadBounds::XmlTooLarge;
                }
            }
            if (p != end)
                ++p;
        }
        if (tooLong(markup, p))
            return ReadBounds::XmlTooLarge;
    }
}

// ---- the encoding a stream reader reads -----------------------------------------------

// The encoding a stream reader takes from the first four bytes, as it does:
// a byte-order mark, or the zero bytes around a "<" of UTF-16 or UTF-32;
// UTF-8 otherwise. With the width of its units, their order, and the bytes
// of the mark that its decoder drops.
struct FirstGuess
{
    int mib = 106;
    int width = 1;
    bool bigEndian = false;
    int mark = 0;
};

FirstGuess firstGuess(const QByteArray& xml)
{
    FirstGuess guess;
    if (xml.size() < 4)
        return guess;
    const uchar a = uchar(xml[0]), b = uchar(xml[1]), c = uchar(xml[2]), d = uchar(xml[3]);
    if (a == 0 && b == 0 && c == 0xfe && d == 0xff)
        guess = {1017, 4, true, 4};
    else if (a == 0xff && b == 0xfe && c == 0 && d == 0)
        guess = {1017, 4, false, 4};
    else if (a == 0x3c && b == 0 && c == 0 && d == 0)
        guess = {1019, 4, false, 0};
    else if (a == 0 && b == 0 && c == 0 && d == 0x3c)
        guess = {1018, 4, true, 0};
    else if ((a == 0xfe && b == 0xff) || (a == 0xff && b == 0xfe))
        guess = {1015, 2, a == 0xfe, 2};
    else if (a == 0x3c && b == 0)
        guess = {1014, 2, false, 0};
    else if (a == 0 && b == 0x3c)
        guess = {1013, 2, true, 0};
    else if (a == 0xef && b == 0xbb && c == 0xbf)
        guess.mark = 3;
    return guess;
}

// The encoding that the declaration names, as a stream reader reads it;
// empty without one, or when the reader finds the declaration wrong and
// stops.
QString declaredEncoding(const QByteArray& xml)
{
    QBuffer device;
    device.setData(xml);
    device.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&device);
    if (reader.readNext() != QXmlStreamReader::StartDocument)
        return QString();
    return reader.documentEncoding().toString();
}

// The codec a stream reader decodes the document with: that of the first
// guess, or the one the declaration names.
QTextCodec* readerCodec(const QByteArray& xml, const FirstGuess& guess)
{
    QTextCodec* first = QTextCodec::codecForMib(guess.mib);
    // In UTF-8, a declaration starts the document or there is none.
    if (guess.mib == 106 && !xml.mid(guess.mark, 5).startsWith("<?xml"))
        return first;
    const QString named = declaredEncoding(xml);
    QTextCodec* declared = named.isEmpty() ? nullptr : QTextCodec::codecForName(named.toLatin1());
    return declared ? declared : first;
}

// The declaration at the start of the units of the first guess: the bytes
// it takes, its characters; 0 when there is none.
int declarationBytes(const QByteArray& xml, const FirstGuess& guess, QString* declaration)
{
    const auto unit = [&](int at) {
        uint value = 0;
        for (int i = 0; i < guess.width; ++i) {
            const uint byte = uchar(xml[at + (guess.bigEndian ? i : guess.width - 1 - i)]);
            value = (value << 8) | byte;
        }
        return value;
    };
    declaration->clear();
    for (int at = guess.mark; at + guess.width <= xml.size(); at += guess.width) {
        const uint u = unit(at);
        declaration->append(QChar(u < 0x80 ? ushort(u) : ushort(0xfffd)));
        if (declaration->endsWith(QLatin1String("?>")))
            return at + guess.width;
    }
    declaration->clear();
    return 0;
}

// Blanks the encoding of the declaration that text starts with, so that a
// reader takes the text as UTF-8.
void blankEncoding(QString& text)
{
    const int end = text.startsWith(QLatin1String("<?xml")) ? text.indexOf(QLatin1String("?>")) : -1;
    const QLatin1String name("encoding");
    for (int at = text.indexOf(name); at >= 0 && at < end; at = text.indexOf(name, at + 1)) {
        if (!text.at(at - 1).isSpace())
            continue;
        int i = at + name.size();
        while (i < end && text.at(i).isSpace())
            ++i;
        if (i == end || text.at(i) != QLatin1Char('='))
            continue;
        ++i;
        while (i < end && text.at(i).isSpace())
            ++i;
        const QChar quote = i < end ? text.at(i) : QChar();
        const int close = quote == QLatin1Char('"') || quote == QLatin1Char('\'') ? text.indexOf(quote, i + 1) : -1;
        if (close < 0 || close >= end)
            continue;
        for (int k = at; k <= close; ++k)
            text[k] = QLatin1Char(' ');
    }
}

// The document decoded with the codec, from the byte at, into UTF-8 after
// out; false once out passes maxBytes. The declaration that a decoded
// document starts with loses its encoding.
bool appendDecoded(QByteArray& out, const QByteArray& xml, int at, QTextCodec* codec, qint64 maxBytes)
{
    std::unique_ptr<QTextDecoder> decoder(codec->makeDecoder());
    const int piece = 1 << 20;
    bool first = at == 0;
    for (; at < xml.size(); at += piece) {
        QString text = decoder->toUnicode(xml.constData() + at, std::min(piece, xml.size() - at));
        if (first)
            blankEncoding(text);
        first = false;
        out += text.toUtf8();
        if (out.size() > maxBytes)
            return false;
    }
    return true;
}

} // namespace

ReadBounds::XmlCheck ReadBounds::readableXml(const QByteArray& xml, DocumentTypes types, qint64 maxBytes,
                                             QByteArray* readable, qint64* elements)
{
    readable->clear();
    const FirstGuess guess = firstGuess(xml);
    QTextCodec* codec = readerCodec(xml, guess);
    if (codec->mibEnum() == 106 && guess.mib == 106) {
        if (xml.size() > maxBytes)
            return XmlTooLarge;
        *readable = xml;
        return checkStartTags(xml, types, elements);
    }
    // Decoded here as the reader would decode it: the declaration as read
    // with the first guess, the rest with the codec it names.
    QByteArray out = QByteArrayLiteral("\xEF\xBB\xBF");
    bool within = true;
    if (codec->mibEnum() == guess.mib) {
        within = appendDecoded(out, xml, 0, codec, maxBytes);
    } else {
        QString declaration;
        const int rest = declarationBytes(xml, guess, &declaration);
        blankEncoding(declaration);
        out += declaration.toUtf8();
        within = appendDecoded(out, xml, rest, codec, maxBytes);
    }
    // A reader takes these bytes as UTF-8, or they are no document to read.
    if (!within || readerCodec(out, firstGuess(out))->mibEnum() != 106)
        return XmlTooLarge;
    *readable = out;
    return checkStartTags(out, types, elements);
}

ReadBounds::XmlCheck ReadBounds::checkStartTags(const QByteArray& utf8, DocumentTypes types, qint64* elements)
{
    qint64 tags = 0;
    const XmlCheck check = checkTags(utf8.constData(), utf8.constData() + utf8.size(), types, tags);
    if (elements)
        *elements = tags;
    return check;
}

ReadBounds::XmlCheck ReadBounds::checkXml(const QByteArray& xml, qint64 maxElements)
{
    QByteArray readable;
    if (readableXml(xml, NoInternalEntities, maxXmlBytes, &readable) != XmlWithinBounds)
        return XmlTooLarge;
    QXmlStreamReader reader(readable);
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
    case QXmlStreamReader::DTD:
        // What the walk of the tags refuses, as the reader read it.
        for (const QXmlStreamEntityDeclaration& entity : reader.entityDeclarations()) {
            if (entity.systemId().isEmpty() && entity.publicId().isEmpty())
                return XmlTooLarge;
        }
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
    if (++elements > maxElements || elementAttributes > maxXmlElementAttributes)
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
