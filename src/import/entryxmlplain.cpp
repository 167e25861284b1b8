// The plain reading of entries files: the documents that the suite's
// programs write, read without the stream reader.
#include "entryxml.h"

#include "documents/readbounds.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace {

// What findName() returns for a name that the document does not have yet.
const int none = -1;

// Covers ASCII alone. A name with an umlaut is legal XML but stops the plain reading, and the
// stream reader takes over.
bool isNameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Whether a name of this length begins with "xml" in any case.
bool isXmlName(const char* name, int length)
{
    // Setting bit 0x20 turns an ASCII capital into its small letter, 'X' (0x58) into 'x' (0x78),
    // so one comparison serves both cases.
    return length >= 3 && (name[0] | 0x20) == 'x' && (name[1] | 0x20) == 'm' && (name[2] | 0x20) == 'l';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A character that every XML text may hold as it stands: no control
// characters but tab, line feed and carriage return, none of the C1 range,
// no non-characters.
bool isPlainCharacter(uint code)
{
    // Expects a decoded code point, not a byte. Refusing one does not call the document wrong; it
    // leaves the decision to the stream reader.
    if (code < 0x20)
        return code == '\t' || code == '\n' || code == '\r';
    if (code < 0x7f)
        return true;
    if (code < 0xa0 || (code >= 0xd800 && code < 0xe000) || (code >= 0xfdd0 && code <= 0xfdef))
        return false;
    // The mask drops the lowest bit and the plane, so the last two code points of each plane are
    // caught: 0xFFFE and 0xFFFF as well as 0x1FFFE and 0x1FFFF.
    return (code & 0xfffe) != 0xfffe && code <= 0x10ffff;
}

// Whether [p, end) is well-formed UTF-8 of plain characters.
bool isPlainUtf8(const char* p, const char* end)
{
    while (p < end) {
        const uchar first = uchar(*p);
        if (first < 0x80) {
            if (!isPlainCharacter(first))
                return false;
            ++p;
            continue;
        }
        int more = 0;
        uint code = 0;
        // The first byte tells how many bytes follow. 0xC0 and 0xC1 could begin nothing but
        // overlong forms, and 0xF5 upwards would lie past 0x10FFFF, so these ranges leave them
        // out.
        if (first >= 0xc2 && first <= 0xdf) {
            more = 1;
            code = first & 0x1f;
        } else if (first >= 0xe0 && first <= 0xef) {
            more = 2;
            code = first & 0x0f;
        } else if (first >= 0xf0 && first <= 0xf4) {
            more = 3;
            code = first & 0x07;
        } else {
            return false;
        }
        // The sequence needs more + 1 bytes. With a three-byte character and 2 bytes left, 2 <= 2
        // refuses it before the loop would read past the end.
        if (end - p <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            const uchar next = uchar(p[i]);
            if ((next & 0xc0) != 0x80)
                return false;
            // Each following byte adds six bits: 0xC3 0xA4 starts with 3, and 3 * 64 + 36 gives
            // 228, the letter U+00E4.
            code = (code << 6) | (next & 0x3f);
        }
        // Overlong forms, and what lies beyond.
        if ((more == 2 && code < 0x800) || (more == 3 && code < 0x10000) || !isPlainCharacter(code))
            return false;
        p += more + 1;
    }
    return true;
}

void appendCharacter(QString& out, uint code)
{
    // A code above 0xFFFF takes two QChars, 0x1F600 becoming 0xD83D and 0xDE00, and so counts
    // twice towards the bound of characters.
    if (QChar::requiresSurrogates(code)) {
        out += QChar(QChar::highSurrogate(code));
        out += QChar(QChar::lowSurrogate(code));
    } else {
        out += QChar(ushort(code));
    }
}

// Appends the characters of [p, end), well-formed UTF-8, to out.
void appendUtf8(QString& out, const char* p, const char* end)
{
    while (p < end) {
        const char* ascii = p;
        while (ascii < end && uchar(*ascii) < 0x80)
            ++ascii;
        if (ascii != p) {
            // A run of ASCII bytes has the same values in Latin-1, so it is appended in one go
            // instead of character by character.
            out.append(QLatin1String(p, int(ascii - p)));
            p = ascii;
            continue;
        }
        const uchar first = uchar(*p);
        const int more = first >= 0xf0 ? 3 : first >= 0xe0 ? 2 : 1;
        // The shifted mask keeps the payload of the first byte: 0x1F for one following byte, 0x0F
        // for two, 0x07 for three. Nothing is verified here, so callers run isPlainUtf8() over the
        // bytes beforehand.
        uint code = first & (0x3fu >> more);
        for (int i = 1; i <= more; ++i)
            code = (code << 6) | (uchar(p[i]) & 0x3f);
        appendCharacter(out, code);
        p += more + 1;
    }
}

const char* find(const char* p, const char* end, const char* text)
{
    const size_t length = std::strlen(text);
    for (; end - p >= qptrdiff(length); ++p) {
        // Jumps to the next place where the first character occurs and compares there. After a
        // miss it moves on by one byte, so "]]>" is still found in "]]]>", at the second bracket.
        p = static_cast<const char*>(std::memchr(p, text[0], size_t(end - p)));
        if (!p || end - p < qptrdiff(length))
            return nullptr;
        if (std::memcmp(p, text, length) == 0)
            return p;
    }
    return nullptr;
}

bool startsWith(const char* p, const char* end, const char* text)
{
    const size_t length = std::strlen(text);
    return end - p >= qptrdiff(length) && std::memcmp(p, text, length) == 0;
}

// The character of a reference's name ("amp", "#38", "#x26"); 0 for any
// other name or a character that is not plain.
uint referencedCharacter(const char* name, const char* end)
{
    const qptrdiff length = end - name;
    const auto is = [&](const char* text) {
        // Length and bytes both have to agree, so a longer name that merely begins with "lt" is
        // not taken for it.
        return length == qptrdiff(std::strlen(text)) && std::memcmp(name, text, size_t(length)) == 0;
    };
    if (is("lt"))
        return '<';
    if (is("gt"))
        return '>';
    if (is("amp"))
        return '&';
    if (is("quot"))
        return '"';
    if (is("apos"))
        return '\'';
    // At most 8 characters leave room for seven decimal or six hexadecimal digits, so the code
    // below cannot overflow its 32 bits.
    if (length < 2 || length > 8 || name[0] != '#')
        return 0;
    const bool hex = name[1] == 'x';
    const char* digit = name + (hex ? 2 : 1);
    // "#x" without a digit is no reference.
    if (digit == end)
        return 0;
    uint code = 0;
    for (; digit != end; ++digit) {
        const char c = *digit;
        uint value = 0;
        if (c >= '0' && c <= '9')
            value = uint(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            value = uint(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            value = uint(c - 'A' + 10);
        else
            return 0;
        // For "#x26" the code goes from 2 to 2 * 16 + 6 = 38, which is the ampersand.
        code = code * (hex ? 16 : 10) + value;
    }
    // Zero doubles as the refusal, so a reference to character 0 is refused along with the codes
    // that are not plain.
    return code != 0 && isPlainCharacter(code) ? code : 0;
}

} // namespace

// Makes one forward pass with p. False means that something was met which this reading does not
// decide, malformed input included, so a syntax error is never reported from here. True means that
// result is final: either the whole document was read or a bound was passed.
bool EntryXml::readPlain(const QByteArray& bytes, Result& result)
{
    startTree(bytes);
    const char* p = bytes.constData();
    const char* const end = p + bytes.size();
    ReadBounds::XmlCounter counter;
    // Set once the nodes kept are past their bound.
    bool tooMany = false;
    // Open elements' names as written, for their end tags.
    std::vector<std::pair<const char*, int>> openNames;

    const auto skipBlanks = [&] {
        while (p < end && isBlank(*p))
            ++p;
    };
    // A name of ASCII letters, digits, "_", "-" and "." at p; a prefix
    // would ask for namespaces.
    const auto name = [&](int& length) {
        const char* start = p;
        if (p == end || !isNameStart(*p))
            return false;
        while (p < end && isNameChar(*p))
            ++p;
        length = int(p - start);
        // A name may end with the bytes; callers then find p at the end where they expect more and
        // refuse there.
        return p == end || *p != ':';
    };
    // The name of an element or attribute: none of the names of "xml" that
    // are reserved.
    const auto ownName = [&](int& length) {
        const char* start = p;
        return name(length) && !isXmlName(start, length);
    };
    // After a name: "=" between blanks and a value between quotes, whose
    // characters are [value, close).
    const auto quotedValue = [&](const char*& value, const char*& close) {
        skipBlanks();
        if (p == end || *p != '=')
            return false;
        ++p;
        skipBlanks();
        if (p == end || (*p != '"' && *p != '\''))
            return false;
        const char quote = *p++;
        // Looks for the same kind of quote that opened the value, so the other kind may stand
        // inside it.
        close = static_cast<const char*>(std::memchr(p, quote, size_t(end - p)));
        if (!close)
            return false;
        value = p;
        p = close + 1;
        return true;
    };
    const auto nameIndex = [&](const char* start, int length) {
        // Asks with the bytes as written, so a QString is built just for a name seen for the first
        // time. Names here are ASCII, which makes the Latin-1 reading exact.
        const int index = findName(QLatin1String(start, length));
        return index != none ? index : addName(QString::fromLatin1(start, length));
    };
    // A comment or an instruction at p ("<!--" or "<?"), as a node.
    const auto commentOrInstruction = [&] {
        if (startsWith(p, end, "<!--")) {
            // XML allows "--" in a comment just as part of its end, so the first one found has to
            // be followed by ">". Anything else goes to the stream reader.
            const char* close = find(p + 4, end, "--");
            if (!close || close + 2 == end || close[2] != '>' || !isPlainUtf8(p + 4, close))
                return false;
            p = close + 3;
        } else if (startsWith(p, end, "<?")) {
            p += 2;
            const char* target = p;
            int length = 0;
            // The target "xml" is the declaration's, at the start only.
            if (!name(length) || (length == 3 && isXmlName(target, length)))
                return false;
            const char* close = find(p, end, "?>");
            // Content has to be set off from the target by a blank, unless the instruction ends
            // right behind its target.
            if (!close || (close != p && !isBlank(*p)) || !isPlainUtf8(p, close))
                return false;
            p = close + 2;
        } else {
            return false;
        }
        append(Other, none);
        // Passing the bound is noted apart from the return value, because false would hand the
        // document on instead of refusing it.
        tooMany = counter.node() != ReadBounds::XmlWithinBounds;
        return true;
    };
    // What lies outside the root element: blanks, comments, instructions.
    const auto outside = [&] {
        for (;;) {
            skipBlanks();
            // Stops at the end or at what looks like a start tag. A stray text, an end tag or a
            // document type reaches commentOrInstruction() and is refused there.
            if (p == end || (p[0] == '<' && p + 1 != end && isNameStart(p[1])))
                return true;
            if (!commentOrInstruction())
                return false;
            if (tooMany)
                return true;
        }
    };

    // The declaration: version 1.0, UTF-8, standalone or not.
    if (startsWith(p, end, "<?xml") && p + 5 != end && isBlank(p[5])) {
        // The blank required behind "xml" keeps an instruction whose target merely begins with it
        // from being taken for the declaration.
        p += 5;
        const auto pseudoAttribute = [&](const char* attributeName, std::initializer_list<const char*> values,
                                         Qt::CaseSensitivity cs) {
            const char* start = p;
            skipBlanks();
            // The blanks are put back when the attribute is absent, so that the next one asked for
            // still finds the blank it needs in front of it.
            if (p == start || !startsWith(p, end, attributeName)) {
                p = start;
                return false;
            }
            p += std::strlen(attributeName);
            const char* from = nullptr;
            const char* close = nullptr;
            if (!quotedValue(from, close))
                return false;
            const QByteArray value(from, int(close - from));
            for (const char* allowed : values) {
                if (value.compare(allowed, cs) == 0)
                    return true;
            }
            return false;
        };
        if (!pseudoAttribute("version", {"1.0"}, Qt::CaseSensitive))
            return false;
        const char* afterVersion = p;
        // Absent and unwelcome values both return p to behind the version. With another encoding,
        // the text "encoding" is then still in the way when "?>" is expected, and the plain
        // reading gives up.
        if (!pseudoAttribute("encoding", {"UTF-8"}, Qt::CaseInsensitive))
            p = afterVersion;
        const char* afterEncoding = p;
        if (!pseudoAttribute("standalone", {"yes", "no"}, Qt::CaseSensitive))
            p = afterEncoding;
        skipBlanks();
        if (!startsWith(p, end, "?>"))
            return false;
        p += 2;
        // The declaration gets a node but is not charged to counter; startTree() keeps room for it
        // beside the bound.
        append(Other, none);
    }
    if (!outside())
        return false;
    if (tooMany) {
        result.outcome = TooLarge;
        return true;
    }
    // No root element was found; the stream reader has to say what is wrong.
    if (p == end)
        return false;

    // The root element and everything in it.
    do {
        // On the first pass p is at a start tag, as outside() stopped there, and later passes run
        // with at least one element open. The end tag branch can therefore rely on
        // openNames.back().
        if (p == end)
            return false;
        if (*p != '<') {
            // A text up to the next markup.
            const char* close = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)));
            // Without a further "<" the root element can no longer be closed. "]]>" is not allowed
            // in a text as it stands, so it ends the plain reading too.
            if (!close || find(p, close, "]]>") || !isPlainUtf8(p, close))
                return false;
            const char* start = p;
            p = close;
            // Indentation is dropped before it is decoded, so line ends with a carriage return
            // between elements do no harm.
            if (std::all_of(start, close, isBlank))
                continue;
            const int text = characters.size();
            for (const char* from = start; from < close;) {
                // Copies up to the next reference, then the character it stands for, and goes on
                // behind the semicolon. "R", a reference named "amp" and "D" thus become "R&D".
                // The cuts fall at ASCII bytes, so no UTF-8 sequence is split.
                const char* ampersand = static_cast<const char*>(std::memchr(from, '&', size_t(close - from)));
                const char* piece = ampersand ? ampersand : close;
                appendUtf8(characters, from, piece);
                if (!ampersand)
                    break;
                const char* semicolon =
                    static_cast<const char*>(std::memchr(ampersand, ';', size_t(close - ampersand)));
                const uint code = semicolon ? referencedCharacter(ampersand + 1, semicolon) : 0;
                // Also reached when the semicolon is missing, as the code is 0 then too.
                if (code == 0)
                    return false;
                appendCharacter(characters, code);
                from = semicolon + 1;
            }
            // trimmed() takes more for blanks than isBlank() does, such as a lone no-break space,
            // and the test sees the decoded references. The stream reading drops the same texts,
            // so the characters just added are taken back.
            if (QStringView(characters).mid(text).trimmed().isEmpty()) {
                characters.truncate(text);
                continue;
            }
            // Line ends that the reader would normalise.
            if (std::memchr(start, '\r', size_t(close - start)))
                return false;
            appendText(text);
            // Refuses as soon as a bound is passed, without reading the rest of the document.
            if (counter.node() != ReadBounds::XmlWithinBounds || !withinCharacters()) {
                result.outcome = TooLarge;
                return true;
            }
            continue;
        }
        if (startsWith(p, end, "</")) {
            p += 2;
            const char* start = p;
            int length = 0;
            // The tag has to close the innermost open element. A mismatch is handed over, so that
            // the stream reader words the error.
            if (!ownName(length) || length != openNames.back().second
                || std::memcmp(start, openNames.back().first, size_t(length)) != 0)
                return false;
            skipBlanks();
            if (p == end || *p != '>')
                return false;
            ++p;
            open.pop_back();
            // open, openNames and counter follow the same nesting and have to go down together.
            openNames.pop_back();
            counter.endElement();
            continue;
        }
        if (p + 1 != end && (p[1] == '!' || p[1] == '?')) {
            // "<!" also begins CDATA sections and document types; the helper accepts neither,
            // which leaves them to the stream reader.
            if (!commentOrInstruction())
                return false;
            if (tooMany) {
                result.outcome = TooLarge;
                return true;
            }
            continue;
        }
        // A start tag.
        ++p;
        const char* elementName = p;
        int elementLength = 0;
        if (!ownName(elementLength))
            return false;
        const int firstAttribute = int(attributes.size());
        for (;;) {
            const char* beforeBlanks = p;
            skipBlanks();
            if (p == end)
                return false;
            // The slash is accepted on sight; whether ">" follows it is tested behind the loop.
            if (*p == '>' || *p == '/')
                break;
            // Attributes stand apart from the name and from each other.
            if (p == beforeBlanks)
                return false;
            const char* attributeName = p;
            int length = 0;
            const char* value = nullptr;
            const char* close = nullptr;
            if (!ownName(length) || !quotedValue(value, close))
                return false;
            // No references, no blanks that the reader would normalise.
            const auto asRead = [](char c) { return c != '<' && c != '&' && c != '\t' && c != '\n' && c != '\r'; };
            // A value with a reference, a tab or a line end would have to be changed before use,
            // so it is left to the stream reader.
            if (!std::all_of(value, close, asRead) || !isPlainUtf8(value, close))
                return false;
            const int attribute = nameIndex(attributeName, length);
            // Equal names have equal numbers, so a repeated attribute shows up by comparing
            // integers over this element's own range.
            for (size_t i = size_t(firstAttribute); i < attributes.size(); ++i) {
                if (attributes[i].name == attribute)
                    return false;
            }
            // Decoded as the texts are: a leading U+FEFF is a character of the
            // value, not a byte-order mark.
            QString text;
            appendUtf8(text, value, close);
            appendAttribute(attribute, text);
        }
        const bool empty = *p == '/';
        if (empty && (p + 1 == end || p[1] != '>'))
            return false;
        p += empty ? 2 : 1;
        // The element's name is numbered after its attributes, the other way round than in
        // readStream(). That makes no difference, since numbers are compared for equality alone.
        const int elementIndex = nameIndex(elementName, elementLength);
        // The bounds are judged before the element is opened, so a refused one gets no node.
        ReadBounds::XmlCheck check = counter.startElement(int(attributes.size()) - firstAttribute);
        if (check == ReadBounds::XmlWithinBounds && !withinCharacters())
            check = ReadBounds::XmlTooLarge;
        if (check != ReadBounds::XmlWithinBounds) {
            result.outcome = check == ReadBounds::XmlTooDeep ? TooDeep : TooLarge;
            return true;
        }
        openElement(elementIndex, firstAttribute);
        openNames.emplace_back(elementName, elementLength);
        if (empty) {
            // An empty element is closed at once. If it is the root, openNames is empty again and
            // the loop ends.
            open.pop_back();
            openNames.pop_back();
            counter.endElement();
        }
    } while (!openNames.empty());

    if (!outside())
        return false;
    if (tooMany) {
        result.outcome = TooLarge;
        return true;
    }
    // outside() also stops at a second root element; p is then short of the end and the document
    // is handed over.
    if (p != end)
        return false;
    open.clear();
    result = Result();
    return true;
}
