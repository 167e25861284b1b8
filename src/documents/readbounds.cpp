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

// Whether the byte starts a character of UTF-8 (is no continuation byte).
bool startsCharacter(char c)
{
    return (uchar(c) & 0xc0) != 0x80;
}

// The walk of the markup of a document, with what it counted so far.
class MarkupWalk
{
public:
    MarkupWalk(const char* begin, const char* end, ReadBounds::DocumentTypes types)
        : p(begin), end(end), types(types)
    {
    }
    ReadBounds::XmlCheck walk();
    qint64 nodes = 0;

private:
    bool references(const char* from, const char* to);
    bool nameCharacter(char c, int& name);
    const char* afterDeclaration(const char* from);

    const char* p;
    const char* const end;
    const ReadBounds::DocumentTypes types;
    qint64 names = 0;       // characters of the names in all tags
    qint64 referenced = 0;  // references in texts and values
};

// Whether the references in [from, to) ("&name;", "&#number;") are within
// the bounds: each no longer than a name, all of them no more than a
// document may hold. A name ends at a blank or another "&" as well, where a
// reader stops at a syntax error.
bool MarkupWalk::references(const char* from, const char* to)
{
    for (from = findByte(from, to, '&'); from != to; from = findByte(from, to, '&')) {
        if (++referenced > ReadBounds::maxXmlReferences)
            return false;
        int characters = 0;
        for (++from; from != to && *from != ';' && *from != '&' && !isBlank(*from); ++from) {
            if (startsCharacter(*from) && ++characters > ReadBounds::maxXmlNameLength)
                return false;
        }
    }
    return true;
}

// Counts c of a name in a tag that has name characters so far; false once
// past the bounds of one name or of all names.
bool MarkupWalk::nameCharacter(char c, int& name)
{
    return !startsCharacter(c)
           || (++name <= ReadBounds::maxXmlNameLength && ++names <= ReadBounds::maxCharacters);
}

// Just after the declaration whose "<!" lies before from, with its quoted
// literals; null when it has an internal subset (a "[" outside of them) or
// a name longer than maxXmlNameLength characters.
const char* MarkupWalk::afterDeclaration(const char* from)
{
    int name = 0;
    for (; from != end; ++from) {
        const char c = *from;
        if (c == '"' || c == '\'') {
            from = findByte(from + 1, end, c);
            if (from == end)
                return end;
            name = 0;
        } else if (c == '[') {
            return nullptr;
        } else if (c == '>') {
            return from + 1;
        } else if (isBlank(c)) {
            name = 0;
        } else if (startsCharacter(c) && ++name > ReadBounds::maxXmlNameLength) {
            return nullptr;
        }
    }
    return end;
}

ReadBounds::XmlCheck MarkupWalk::walk()
{
    // Every text and every piece of markup is held whole by a reader.
    const auto tooLong = [](const char* from, const char* to) { return to - from > ReadBounds::maxCharacters; };
    for (;;) {
        const char* const text = p;
        p = findByte(p, end, '<');
        if (tooLong(text, p) || !references(text, p))
            return ReadBounds::XmlTooLarge;
        if (p == end)
            return ReadBounds::XmlWithinBounds;
        const char* const markup = p++;
        if (startsWith(p, end, "!--")) {
            p = after(p + 3, end, "-->");
            ++nodes;
        } else if (startsWith(p, end, "![CDATA[")) {
            p = after(p + 8, end, "]]>");
            ++nodes;
        } else if (startsWith(p, end, "?")) {
            // The instruction's target, up to blanks or its end.
            const char* target = ++p;
            int name = 0;
            for (; p != end && !isBlank(*p) && *p != '?'; ++p) {
                if (!nameCharacter(*p, name))
                    return ReadBounds::XmlTooLarge;
            }
            p = after(target, end, "?>");
            ++nodes;
        } else if (startsWith(p, end, "!")) {
            if (types == ReadBounds::NoDocumentType)
                return ReadBounds::XmlTooLarge;
            p = afterDeclaration(p + 1);
            if (!p)
                return ReadBounds::XmlTooLarge;
        } else {
            // A tag: names, and attributes with a quoted value each; ">"
            // ends the tag outside of the values.
            if (p != end && *p != '/')
                ++nodes;
            int values = 0;
            int name = 0;
            for (; p != end && *p != '>'; ++p) {
                const char c = *p;
                if (c == '"' || c == '\'') {
                    const char* value = p + 1;
                    p = findByte(value, end, c);
                    if (!references(value, p))
                        return ReadBounds::XmlTooLarge;
                    if (p == end)
                        break;
                    if (++values > ReadBounds::maxXmlElementAttributes)
                        return ReadBounds::XmlTooLarge;
                    name = 0;
                } else if (isBlank(c) || c == '=' || c == '/') {
                    name = 0;
                } else if (!nameCharacter(c, name)) {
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

// Whether two encodings are forms of the same one (UTF-8, UTF-16 or UTF-32
// in either order of bytes), as a byte-order mark and a declaration may
// name them.
bool sameForm(int mib, int other)
{
    const auto form = [](int m) { return m >= 1013 && m <= 1015 ? 16 : m >= 1017 && m <= 1019 ? 32 : m; };
    return form(mib) == form(other);
}

// The byte that stands for what could not be decoded: no UTF-8 holds it.
const char undecodable = '\xff';

// Appends text to out as UTF-8. An unpaired surrogate, a zero character
// (what a decoder of UTF-8 makes of a damaged sequence when asked) and,
// when replaced, the replacement character (what other decoders make of
// one) could not be decoded: each becomes the undecodable byte.
void appendUtf8(QByteArray& out, QStringView text, bool replaced)
{
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const ushort u = text[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i;
            continue;
        }
        if (!QChar::isSurrogate(u) && u != 0 && (u != 0xfffd || !replaced))
            continue;
        out += text.mid(from, i - from).toUtf8();
        out += undecodable;
        from = i + 1;
    }
    out += text.mid(from).toUtf8();
}

// The document decoded with the codec, from the byte at, into UTF-8 after
// out; false once out passes maxBytes. The declaration that a decoded
// document starts with loses its encoding.
bool appendDecoded(QByteArray& out, const QByteArray& xml, int at, QTextCodec* codec, qint64 maxBytes)
{
    // Decoders of UTF-8, UTF-16 and UTF-32 keep the replacement character
    // for the character it is; the others give it for what they cannot
    // decode.
    const int mib = codec->mibEnum();
    const bool replaced = !sameForm(mib, 106) && !sameForm(mib, 1015) && !sameForm(mib, 1017);
    std::unique_ptr<QTextDecoder> decoder(codec->makeDecoder(QTextCodec::ConvertInvalidToNull));
    const int piece = 1 << 20;
    bool first = at == 0;
    QString pending;  // a high surrogate at the end of a piece, for the next
    for (; at < xml.size(); at += piece) {
        QString text = pending + decoder->toUnicode(xml.constData() + at, std::min(piece, xml.size() - at));
        pending.clear();
        if (first)
            blankEncoding(text);
        first = false;
        if (!text.isEmpty() && text.at(text.size() - 1).isHighSurrogate() && at + piece < xml.size()) {
            pending = text.right(1);
            text.chop(1);
        }
        appendUtf8(out, text, replaced);
        if (out.size() > maxBytes)
            return false;
    }
    // A unit cut off by the end of the document.
    if (decoder->needsMoreData())
        out += undecodable;
    return true;
}

} // namespace

ReadBounds::XmlCheck ReadBounds::readableXml(const QByteArray& xml, DocumentTypes types, qint64 maxBytes,
                                             QByteArray* readable, qint64* nodes)
{
    readable->clear();
    const FirstGuess guess = firstGuess(xml);
    QTextCodec* codec = readerCodec(xml, guess);
    if (codec->mibEnum() == 106 && guess.mib == 106) {
        if (xml.size() > maxBytes)
            return XmlTooLarge;
        *readable = xml;
        return checkStartTags(xml, types, nodes);
    }
    // Decoded here as the reader would decode it: the declaration as read
    // with the first guess, the rest with the codec it names. A byte-order
    // mark and a declaration that name different encodings leave nothing
    // that can be decoded after the declaration. The document is held as
    // written while it is decoded: both count against the bound.
    QByteArray out = QByteArrayLiteral("\xEF\xBB\xBF");
    maxBytes -= xml.size();
    bool within = true;
    if (codec->mibEnum() == guess.mib) {
        within = appendDecoded(out, xml, 0, codec, maxBytes);
    } else {
        QString declaration;
        const int rest = declarationBytes(xml, guess, &declaration);
        blankEncoding(declaration);
        out += declaration.toUtf8();
        if (guess.mark > 0 && !sameForm(codec->mibEnum(), guess.mib))
            out += undecodable;
        else
            within = appendDecoded(out, xml, rest, codec, maxBytes);
    }
    // A reader takes these bytes as UTF-8, or they are no document to read.
    if (!within || readerCodec(out, firstGuess(out))->mibEnum() != 106)
        return XmlTooLarge;
    *readable = out;
    return checkStartTags(out, types, nodes);
}

ReadBounds::XmlCheck ReadBounds::checkStartTags(const QByteArray& utf8, DocumentTypes types, qint64* nodes)
{
    MarkupWalk walk(utf8.constData(), utf8.constData() + utf8.size(), types);
    const XmlCheck check = walk.walk();
    if (nodes)
        *nodes = walk.nodes;
    return check;
}

ReadBounds::XmlCheck ReadBounds::checkXml(const QByteArray& xml, qint64 maxNodes)
{
    QByteArray readable;
    if (readableXml(xml, NoInternalSubset, maxXmlBytes, &readable) != XmlWithinBounds)
        return XmlTooLarge;
    QXmlStreamReader reader(readable);
    reader.setNamespaceProcessing(false);
    XmlCounter counter(maxNodes);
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
    case QXmlStreamReader::Characters:
        // A section counts blank or not: it is markup, like a comment.
        if (reader.isCDATA() || !reader.text().trimmed().isEmpty())
            return node();
        break;
    case QXmlStreamReader::Comment:
    case QXmlStreamReader::ProcessingInstruction:
    case QXmlStreamReader::EntityReference:
        return node();
    case QXmlStreamReader::DTD:
        // What the walk of the markup refuses, as the reader read it.
        if (!reader.entityDeclarations().isEmpty() || !reader.notationDeclarations().isEmpty())
            return XmlTooLarge;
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
    if (node() != XmlWithinBounds || elementAttributes > maxXmlElementAttributes)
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
