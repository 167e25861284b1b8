// The tree of an entries file: built in one pass, it holds what a DOM
// document built from the same stream reader holds (the tree the entry
// readers walked before), with the same syntax messages, and it refuses
// what the bounds walk refuses, also around syntax errors. Hand-made
// documents of every kind of node and error, and many mutations of a small
// entries file.
#include "documents/readbounds.h"
#include "import/entryxml.h"
#include "testsupport.h"
#include "xmlfixture.h"

#include <QDomDocument>
#include <QRandomGenerator>
#include <QXmlStreamReader>
#include <QtTest>
#include "testmain.h"

#include <algorithm>
#include <cstring>

namespace tst_entryxml {

namespace {

// Sorts by name, then by value, because the DOM keeps its attributes in a hash map and gives them
// back in no dependable order. The vector comes by value, so the sort touches only a copy.
// Attributes y=2 and x=1 become "x=1 y=2" for both trees. The order of attributes is therefore not
// compared.
QString attributeLine(QVector<QPair<QString, QString>> attributes)
{
    std::sort(attributes.begin(), attributes.end());
    QStringList parts;
    for (const auto& attribute : qAsConst(attributes))
        parts << attribute.first + QLatin1Char('=') + attribute.second;
    return parts.join(QLatin1Char(' '));
}

// What the lines take of a node of either tree.
QString elementText(const QDomNode& node)
{
    // The text of an element gathers the texts of all its descendants, so the line shows it as a
    // whole, beside the single text nodes that are listed one by one further down.
    return node.toElement().text();
}

QString elementText(const EntryXmlNode& node)
{
    return node.text();
}

QString tag(const QDomNode& node)
{
    return node.toElement().tagName();
}

QString tag(const EntryXmlNode& node)
{
    return node.tagName();
}

bool isText(const QDomNode& node)
{
    // CDATA sections count as texts here because the other tree has only isText() to ask. A
    // section and a plain text of the same content give the same line.
    return node.isText() || node.isCDATASection();
}

bool isText(const EntryXmlNode& node)
{
    return node.isText();
}

QString textValue(const QDomNode& node)
{
    return node.nodeValue();
}

QString textValue(const EntryXmlNode& node)
{
    return node.value();
}

QVector<QPair<QString, QString>> attributesOf(const QDomNode& node)
{
    // The map is copied into a vector of name and value pairs, the form EntryXmlNode already
    // returns, so attributeLine() can take either.
    const QDomNamedNodeMap map = node.attributes();
    QVector<QPair<QString, QString>> attributes;
    for (int i = 0; i < map.count(); ++i)
        attributes.append(qMakePair(map.item(i).nodeName(), map.item(i).nodeValue()));
    return attributes;
}

QVector<QPair<QString, QString>> attributesOf(const EntryXmlNode& node)
{
    return node.attributes();
}

// One line per node: depth, kind, and the element's name, attributes and
// text, or the text.
template <class Node>
void treeLines(const Node& parent, int depth, QStringList& out)
{
    // The overloads above are chosen by the type of Node, so one walk serves both trees. The
    // parent itself gets no line. For <a><b x='1'>t</b></a> the lines are "0 E a ", "0 text t", "1
    // E b x=1", "1 text t" and "2 T t".
    for (Node node = parent.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QString indent = QString::number(depth) + QLatin1Char(' ');
        if (node.isElement()) {
            out << indent + QStringLiteral("E ") + tag(node) + QLatin1Char(' ') + attributeLine(attributesOf(node));
            out << indent + QStringLiteral("text ") + elementText(node);
            // Only elements are descended into. The children stand right after their element's two
            // lines, one depth further, so a node hung under the wrong parent changes the list.
            treeLines(node, depth + 1, out);
        } else if (isText(node)) {
            out << indent + QStringLiteral("T ") + textValue(node);
        } else {
            // Comments, instructions and whatever else is neither element nor text show only their
            // depth and place. Their content and exact kind are not compared.
            out << indent + QStringLiteral("O");
        }
    }
}

// The DOM document of the bytes as the readers built it: bounds walked
// first, then the tree from the stream reader, neither processing
// namespaces; its lines, the error (or "refused ...") last.
QStringList domReading(const QByteArray& bytes)
{
    // The walk has to come before the DOM: a refused document gives one line and no tree, and no
    // DOM is built from it.
    switch (ReadBounds::checkXml(bytes)) {
    case ReadBounds::XmlTooDeep:
        return {QStringLiteral("refused deep")};
    case ReadBounds::XmlTooLarge:
        return {QStringLiteral("refused large")};
    case ReadBounds::XmlWithinBounds:
        break;
    }
    QDomDocument document;
    QXmlStreamReader reader(bytes);
    // Switched off in the reader and again in setContent() below. Prefixes then stay part of the
    // names, as in "p:c", and an undeclared prefix is no error.
    reader.setNamespaceProcessing(false);
    QString message;
    int line = 0;
    int column = 0;
    // Message, line and column are filled only when the parse fails, so they are used below only
    // if read is false.
    const bool read = document.setContent(&reader, false, &message, &line, &column);
    QStringList out;
    // The tree is listed after a failed parse too, so what an error leaves behind is compared as
    // well. The template argument has to be written out: deduced from the document, Node would be
    // QDomDocument, which cannot take the QDomNode that firstChild() returns.
    treeLines<QDomNode>(document, 0, out);
    out << (read ? QStringLiteral("read") : QStringLiteral("error %1 %2:%3").arg(message).arg(line).arg(column));
    return out;
}

// Gives the lines of domReading() from a single call of EntryXml::read(), so the two lists can be
// compared directly. Both must keep the same wording, the last line included.
QStringList treeReading(const QByteArray& bytes)
{
    EntryXml xml;
    const EntryXml::Result result = xml.read(bytes);
    switch (result.outcome) {
    case EntryXml::TooDeep:
        // A refused document must leave no tree. If one is left, the line gets an ending that
        // domReading() never produces, and the comparison fails.
        return {xml.isNull() ? QStringLiteral("refused deep") : QStringLiteral("refused deep, tree kept")};
    case EntryXml::TooLarge:
        return {xml.isNull() ? QStringLiteral("refused large") : QStringLiteral("refused large, tree kept")};
    // A syntax error goes on to the listing just as a full read does; only the last line tells
    // them apart.
    case EntryXml::Read:
    case EntryXml::SyntaxError:
        break;
    }
    QStringList out;
    treeLines(xml.document(), 0, out);
    out << (result.outcome == EntryXml::Read
                ? QStringLiteral("read")
                : QStringLiteral("error %1 %2:%3").arg(result.message).arg(result.line).arg(result.column));
    return out;
}

// The text in UTF-16 or UTF-32 of either order, after a byte-order mark.
QByteArray encoded(const QString& text, int width, bool bigEndian)
{
    QByteArray out;
    // Writes one code unit of width bytes. With width 2, the mark 0xfeff gives fe ff in big-endian
    // order, where the first shift is 8, and ff fe in little-endian order, where it is 0.
    const auto unit = [&](uint value) {
        for (int i = 0; i < width; ++i)
            out += char((value >> (8 * (bigEndian ? width - 1 - i : i))) & 0xff);
    };
    unit(0xfeff);
    // UTF-16 is written unit by unit, without joining pairs, so a lone surrogate in the text
    // reaches the bytes unchanged. The decoding rows depend on this. Any other width takes whole
    // code points.
    if (width == 2) {
        for (const QChar c : text)
            unit(c.unicode());
    } else {
        for (const uint code : text.toUcs4())
            unit(code);
    }
    return out;
}

// A declaration of the encoding, and the same as the reader reads it once
// decoded: after a byte-order mark of UTF-8, the encoding blanked.
QString declaring(const char* encoding)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(QLatin1String(encoding));
}

QByteArray declaringNone(const char* encoding)
{
    // The blanks are as long as what they replace: the 12 are the space, the word encoding, the
    // equals sign and two quotes, and the name is added to them. UTF-16 gives 18. With equal
    // lengths, the columns in syntax messages agree between the two documents that decoding()
    // compares.
    return "\xef\xbb\xbf<?xml version=\"1.0\"" + QByteArray(int(std::strlen(encoding)) + 12, ' ') + "?>";
}

// The inner bytes stand inside the deepest element: a depth of 2 around "x" gives <n><n>x</n></n>.
QByteArray nested(int depth, const QByteArray& inner = QByteArray())
{
    return QByteArray("<n>").repeated(depth) + inner + QByteArray("</n>").repeated(depth);
}

// Serves as a row of its own, as the source of the truncated row and as the start of each
// mutation. It mixes a declaration, an instruction, blanks between elements, a reference,
// attributes and an empty element, so that random changes fall on different kinds of syntax.
const QByteArray entries = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<?xml-stylesheet type=\"text/xsl\" href=\"x.xsl\" ?>\n"
                           "<Meldung>\n <Version>20030602</Version>\n <Startpositionen>\n"
                           "  <Starter>\n   <Kopfdaten>\n    <Verein>RV Adler &amp; Berg</Verein>\n"
                           "    <Sportler>\n     <Vorname>Anna</Vorname>\n     <Geb Tag=\"1\" Monat=\"3\"/>\n"
                           "    </Sportler>\n   </Kopfdaten>\n  </Starter>\n </Startpositionen>\n"
                           "<Logo Verein=\"RV Adler\">iVBORw0K</Logo></Meldung>\n";

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the table for the slot of
// the same name, which then runs once per row. The tests without a table, mutations() and
// search(), run once.
class TestEntryXml : public QObject
{
    Q_OBJECT

private slots:
    void sameAsDom_data();
    void sameAsDom();
    void mutations();
    void charactersOfTheTree_data();
    void charactersOfTheTree();
    void nodesOfEveryKind_data();
    void nodesOfEveryKind();
    void decoding_data();
    void decoding();
    void search();
};

// The rows hold input only. What is expected comes from domReading() at run time, so a row's name
// tells what the document contains but does not by itself assert that it is read or refused.
void TestEntryXml::sameAsDom_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("entries file") << entries;
    QTest::newRow("without declaration") << QByteArray("<a><b x='1'>t</b></a>");
    QTest::newRow("mixed content")
        << QByteArray("<?xml version=\"1.0\"?>\n<!-- c --><a>x <!-- in --><?pi data?>y<b>z</b> <![CDATA[ ]]>"
                      "<![CDATA[<c>]]>&#32;&#x41; &lt;&gt;&quot;&apos;</a><!-- after -->");
    QTest::newRow("references in texts")
        << QByteArray("<a><b>x &amp; y&#32;</b><c>&#32;</c><d> &lt; </d><e>&#x41;&#66;&quot;&apos;&gt;</e>"
                      "<f>&#xA0;</f><g>&#13;x</g><h>&#0;</h></a>");
    QTest::newRow("undeclared entity") << QByteArray("<a>x &nbsp; y</a>");
    QTest::newRow("declaration forms")
        << QByteArray("<?xml version='1.0' encoding='utf-8' standalone='yes' ?>\n<a b = \"1\"  c='\"'/>");
    QTest::newRow("declaration of another version") << QByteArray("<?xml version=\"1.1\"?><a/>");
    QTest::newRow("declaration not at the start") << QByteArray(" <?xml version=\"1.0\"?><a/>");
    QTest::newRow("instruction named xml") << QByteArray("<a><?xml version=\"1.0\"?></a>");
    QTest::newRow("comments") << QByteArray("<!----><a><!-- - --><!--x--->y</a>");
    QTest::newRow("blank texts") << QByteArray("<a> <b>\t</b>\n<c>\xc2\xa0</c><d>\xe3\x80\x80x</d><e> y </e></a>");
    QTest::newRow("line ends") << QByteArray("<a t=\"1\r\n2\tx\">x\r\ny\r</a>");
    QTest::newRow("internal entity") << QByteArray("<!DOCTYPE a [<!ENTITY e \"v &#60;w/&#62;\">]><a>x&e;y</a>");
    QTest::newRow("external entity") << externalEntity("a", QStringLiteral("/nonexistent"), "<a>1%12</a>");
    QTest::newRow("entity expansion") << entityBomb("a", "<a>%1</a>");
    QTest::newRow("namespaces")
        << QByteArray("<p:a xmlns:p=\"urn:p\" xmlns=\"urn:d\" p:x=\"1\" y=\"2\"><b/><p:c>t</p:c></p:a>");
    QTest::newRow("undeclared prefix") << QByteArray("<a><q:b/></a>");
    // Cut just before the empty element, so the end of input comes while several elements are
    // still open.
    QTest::newRow("truncated") << QByteArray(entries).left(entries.indexOf("<Geb"));
    QTest::newRow("truncated in a text") << QByteArray("<a><b>one</b><c>tw");
    QTest::newRow("mismatched end tag") << QByteArray("<a><b>x</c></a>");
    QTest::newRow("two roots") << QByteArray("<a/><b/>");
    QTest::newRow("text before the root") << QByteArray("x<a/>");
    QTest::newRow("text after the root") << QByteArray("<a/>x");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("declaration only") << QByteArray("<?xml version=\"1.0\"?>");
    QTest::newRow("two document types") << QByteArray("<!DOCTYPE a><!DOCTYPE a><a/>");
    QTest::newRow("duplicate attribute") << QByteArray("<a x='1' x='2'/>");
    QTest::newRow("invalid character") << QByteArray("<a>x\x01y</a>");
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf<a>\xc3\xa4</a>");
    QTest::newRow("latin-1") << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a v=\"\xe4\">\xfc</a>");
    // The byte c3 opens a two-byte character, but "(" cannot continue it.
    QTest::newRow("bad utf-8") << QByteArray("<a>\xc3(</a>");
    QTest::newRow("utf-16") << QByteArray::fromRawData(reinterpret_cast<const char*>(u"\ufeff<a>\u00e4</a>"), 16);
    // The units are in the machine's own byte order, which the mark at the front tells. The length
    // is passed explicitly because the data is full of zero bytes, at the first of which a plain C
    // string would end; the terminating unit is left out of it.
    static const char32_t utf32[] = U"\ufeff<a><!-- \" --><b x=\"1\"/>\u00e4</a>";
    QTest::newRow("utf-32, a quote in a comment")
        << QByteArray(reinterpret_cast<const char*>(utf32), int(sizeof utf32 - sizeof utf32[0]));
    QTest::newRow("byte order marks in an attribute value and a text")
        << QByteArray("<a v=\"\xef\xbb\xbfx\"><b>\xef\xbb\xbfy</b></a>");
    QTest::newRow("default attributes of the document type")
        << QByteArray("<!DOCTYPE a [<!ATTLIST b x CDATA \"1\" y CDATA #FIXED '2'>]><a><b/><b x=\"3\"/></a>");
    QTest::newRow("parameter entity") << QByteArray("<!DOCTYPE a [<!ENTITY % p \"<!ENTITY e 'x'>\"> %p;]><a>&e;</a>");
    // Texts across the reader's buffers, blanks at their edges.
    QByteArray longTexts = "<a>";
    for (int i = 0; i < 400; ++i)
        longTexts += "<t>" + QByteArray(i * 7 % 50, ' ') + QByteArray(i % 90, 'x') + QByteArray(i % 3, ' ') + "</t>";
    // The three lengths run with different periods, so blanks, letters and tags meet the edges of
    // a buffer in many combinations within some 30000 bytes. For i = 1 there are 7 blanks, one x
    // and one blank; for i = 90 there are 30 blanks and nothing else, a purely blank text.
    QTest::newRow("long texts") << longTexts + "</a>";
    // This row and the next stand on either side of the depth bound: exactly at it with a text
    // inside, then one element deeper.
    QTest::newRow("deepest allowed") << nested(ReadBounds::maxXmlDepth, "x");
    QTest::newRow("one too deep") << nested(ReadBounds::maxXmlDepth + 1);
    // Here the mismatched end tag comes before the nesting, in the next row after it. Both
    // readings have to agree on which of the two is reported.
    QTest::newRow("too deep after an error") << QByteArray("<a></b>") + nested(300) + "</a>";
    QTest::newRow("error after too deep") << QByteArray("<a>") + nested(300) + "</b>";
    // The root counts too, so as many children as the bound allows make one element too many.
    QTest::newRow("too many elements") << "<a>" + QByteArray("<b/>").repeated(int(ReadBounds::maxXmlElements)) + "</a>";
    // The division rounds down and one is added, so the total passes the bound whatever its value.
    // A bound of 250 would give 3 elements of 100 attributes, 300 in all.
    QTest::newRow("too many attributes")
        << "<a>" + attributeHeavyElements(100, int(ReadBounds::maxXmlAttributes / 100) + 1) + "</a>";
    QTest::newRow("attributes of one element at the bound")
        << "<a>" + attributeHeavyElements(ReadBounds::maxXmlElementAttributes, 2) + "</a>";
    QTest::newRow("one element of 100000 attributes") << "<a>" + attributeHeavyElements(100000, 1) + "</a>";
    // A document type names its root and an external identifier, never
    // fetched; an internal subset is refused whatever it declares.
    QTest::newRow("document type of a system identifier") << QByteArray("<!DOCTYPE a SYSTEM \"a.dtd\"><a>x</a>");
    QTest::newRow("document type of a public identifier")
        << QByteArray("<!DOCTYPE a PUBLIC \"-//x//y\" 'a.dtd'><a/>");
    QTest::newRow("empty internal subset") << QByteArray("<!DOCTYPE a []><a/>");
    QTest::newRow("element declaration") << QByteArray("<!DOCTYPE a [<!ELEMENT a ANY>]><a/>");
    QTest::newRow("notation declaration") << QByteArray("<!DOCTYPE a [<!NOTATION n SYSTEM 'n'>]><a/>");
    QTest::newRow("external entity declaration") << QByteArray("<!DOCTYPE a [<!ENTITY e SYSTEM 'e'>]><a/>");
    // The bracket stands inside the quoted identifier and so opens no internal subset.
    QTest::newRow("bracket in a literal") << QByteArray("<!DOCTYPE a SYSTEM \"[\"><a/>");
    // Names and references up to the longest.
    const QByteArray longest(ReadBounds::maxXmlNameLength, 'n');
    // Element, attribute, instruction target and end tag all carry a name of exactly the greatest
    // length. Each of the rows below makes just one name longer by a single "n", so a refusal
    // there can be traced to one kind of name.
    QTest::newRow("names at the bound")
        << "<" + longest + " " + longest + "=\"1\"><?" + longest + " x?></" + longest + ">";
    QTest::newRow("element name past the bound") << "<" + longest + "n/>";
    QTest::newRow("end tag name past the bound") << "<a></" + longest + "n>";
    QTest::newRow("attribute name past the bound") << "<a " + longest + "n=\"1\"/>";
    QTest::newRow("instruction target past the bound") << "<a><?" + longest + "n?></a>";
    QTest::newRow("document type name past the bound") << "<!DOCTYPE " + longest + "n><a/>";
    // Between "&" and ";" stand the "#", these zeros and "65": 1 + (bound - 3) + 2 characters,
    // exactly the bound. The leading zeros do not change the value, so the reference still means
    // "A". The rows past the bound add one more zero.
    const QByteArray zeros(ReadBounds::maxXmlNameLength - 3, '0');
    QTest::newRow("references at the bound") << "<a v=\"&#" + zeros + "65;\">&#" + zeros + "65;&" + longest + ";</a>";
    QTest::newRow("character reference past the bound") << "<a>&#0" + zeros + "65;</a>";
    QTest::newRow("reference in a value past the bound") << "<a v=\"&#0" + zeros + "65;\"/>";
    QTest::newRow("entity reference past the bound") << "<a>&" + longest + "n;</a>";
    // Namespace declarations are attributes as any other.
    QTest::newRow("namespace declarations") << QByteArray("<a xmlns=\"urn:d\" xmlns:p=\"urn:p\" p:x=\"1\"><p:b/></a>");
    QTest::newRow("namespace declared twice") << QByteArray("<a xmlns:p=\"u\" xmlns:p=\"v\"/>");
    // Every node kept counts as an element.
    QTest::newRow("comments past the nodes") << "<a>" + QByteArray("<!---->").repeated(int(ReadBounds::maxXmlElements)) + "</a>";
    // The document type at the front leads the same kind of count through the stream reading.
    QTest::newRow("instructions past the nodes, stream reading")
        << "<!DOCTYPE a><a>" + QByteArray("<?p?>").repeated(int(ReadBounds::maxXmlElements)) + "</a>";
    // Each group is two nodes, the element and its text, so with an even bound the groups fill it
    // and the root goes past it.
    QTest::newRow("texts past the nodes") << "<a>" + QByteArray("<b>x</b>").repeated(int(ReadBounds::maxXmlElements / 2)) + "</a>";
    QTest::newRow("CDATA sections past the nodes")
        << "<a>" + QByteArray("<![CDATA[x]]>").repeated(int(ReadBounds::maxXmlElements)) + "</a>";
    // The count has to pass the bound before any element is open, so it cannot depend on being
    // inside the root.
    QTest::newRow("comments before the root past the nodes")
        << QByteArray("<!---->").repeated(int(ReadBounds::maxXmlElements) + 1) + "<a/>";
}

void TestEntryXml::sameAsDom()
{
    QFETCH(QByteArray, bytes);
    // On a mismatch the comparison of the two lists points to the first line that differs.
    QCOMPARE(treeReading(bytes), domReading(bytes));
}

// Single-byte changes of an entries file: broken and odd documents of
// every kind read as the DOM reads them.
void TestEntryXml::mutations()
{
    const QByteArray pieces[] = {"<", ">", "&", ";", "/", "=", "\"", "'", " ", "\r\n", "a", ":", "!", "?",
                                 "-", "[", "]", "#", "\xc3\xa4", "\xc3", "&amp;", "&#", "<!--", "]]>"};
    // The fixed seed makes each run produce the same documents, so the number in a failure message
    // is enough to find the case again. Adding a piece, or changing the number or order of the
    // draws, changes the documents that follow.
    QRandomGenerator random(4711);
    for (int i = 0; i < 3000; ++i) {
        // Each round starts from the untouched file, so changes do not pile up.
        QByteArray bytes = entries;
        // The position is drawn from 0 to size - 1, so it always names an existing byte. An
        // insertion goes before that byte, never after the last one.
        const int at = int(random.bounded(quint32(bytes.size())));
        const QByteArray& piece = pieces[random.bounded(quint32(sizeof pieces / sizeof pieces[0]))];
        switch (random.bounded(3)) {
        case 0:
            bytes.insert(at, piece);
            break;
        case 1:
            bytes.replace(at, 1, piece);
            break;
        default:
            // Removes 1 to 8 bytes, fewer if the file ends sooner. The piece drawn above goes
            // unused in this case.
            bytes.remove(at, 1 + int(random.bounded(8)));
            break;
        }
        const QStringList tree = treeReading(bytes);
        const QStringList dom = domReading(bytes);
        // Compared by hand so that the message can show the changed document and both lists in
        // full. QFAIL leaves the function, so the first difference ends the test.
        if (tree != dom)
            QFAIL(qPrintable(QStringLiteral("mutation %1 of\n%2\ntree:\n%3\nDOM:\n%4")
                                 .arg(i)
                                 .arg(QString::fromUtf8(bytes), tree.join(QLatin1Char('\n')), dom.join(QLatin1Char('\n')))));
    }
}

// The texts, attribute values and names of a tree hold no more characters
// than the bound, on either reading (a document type leaves the plain one);
// no single text is longer.
void TestEntryXml::charactersOfTheTree_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("refused");
    const int bound = int(ReadBounds::maxCharacters);
    const QByteArray half(bound / 2, 'x');
    // The names "a" and "b", kept once each, take two characters.
    const QByteArray beside = half.left(half.size() - 2);
    const QByteArray stream = "<!DOCTYPE a>";
    const QByteArray atBound = "<a><b>" + beside + "</b><b>" + half + "</b></a>";
    // The sum is (half - 2) + half + 2 for the names. With a bound of 10 that is 3 + 5 + 2 = 10,
    // just allowed. The names count once each although "b" is used twice.
    QTest::newRow("texts and names at the bound") << atBound << false;
    QTest::newRow("texts and names at the bound, stream reading") << stream + atBound << false;
    QTest::newRow("one text past the bound") << "<a><b>" + QByteArray(bound + 1, 'x') + "</b></a>" << true;
    // One "x" more than the document at the bound, while each single text stays well below it;
    // only the sum can refuse it.
    QTest::newRow("texts past the bound") << "<a><b>" + beside + "</b><b>" + half + "x</b></a>" << true;
    // The texts are those of the document at the bound. The new name "c" adds the one character
    // too many.
    QTest::newRow("a name past the bound") << "<a><b>" + beside + "</b><b>" + half + "</b><c/></a>" << true;
    QTest::newRow("a name past the bound, stream reading")
        << stream + "<a><b>" + beside + "</b><b>" + half + "</b><c/></a>" << true;
    // The text and the first value fill the bound between them, so the second value and the five
    // names go past it. This shows that values and texts share one count.
    const QByteArray textAndValues = "<a><b>" + half + "</b><c v=\"" + half + "\" w=\"x\"/></a>";
    QTest::newRow("a text and values past the bound") << textAndValues << true;
    QTest::newRow("a text and values past the bound, stream reading") << stream + textAndValues << true;
}

void TestEntryXml::charactersOfTheTree()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, refused);
    EntryXml xml;
    // A refusal has to be TooLarge: neither TooDeep nor a syntax error would pass.
    QCOMPARE(xml.read(bytes).outcome, refused ? EntryXml::TooLarge : EntryXml::Read);
    QCOMPARE(xml.isNull(), refused);
}

// Nodes of every kind count as elements, the same on either reading and in
// the walk of the bounds: elements, texts, comments and instructions up to
// the bound are read, one more is refused.
void TestEntryXml::nodesOfEveryKind_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("refused");
    // Four nodes to a group, the root beside them.
    const int groups = int((ReadBounds::maxXmlElements - 1) / 4);
    // The elements left over when the bound is not a whole number of groups plus the root. With a
    // bound of 10 there are 2 groups, or 8 nodes, then 1 element left over and the root, 10 in
    // all.
    const int rest = int(ReadBounds::maxXmlElements - 1) - 4 * groups;
    const QByteArray body = QByteArray("<b>x</b><!----><?p?>").repeated(groups);
    const QByteArray atBound = "<a>" + body + QByteArray("<c/>").repeated(rest) + "</a>";
    const QByteArray past = "<a>" + body + QByteArray("<c/>").repeated(rest + 1) + "</a>";
    QTest::newRow("at the bound") << atBound << false;
    QTest::newRow("one past the bound") << past << true;
    QTest::newRow("at the bound, stream reading") << "<!DOCTYPE a>" + atBound << false;
    QTest::newRow("one past the bound, stream reading") << "<!DOCTYPE a>" + past << true;
}

void TestEntryXml::nodesOfEveryKind()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, refused);
    EntryXml xml;
    QCOMPARE(xml.read(bytes).outcome, refused ? EntryXml::TooLarge : EntryXml::Read);
    // The walk is asked directly as well, so it cannot drift from the count that EntryXml keeps
    // while building.
    QCOMPARE(ReadBounds::checkXml(bytes), refused ? ReadBounds::XmlTooLarge : ReadBounds::XmlWithinBounds);
}

// A document in another encoding is read as its characters in UTF-8 are;
// what cannot be decoded is read as a damaged byte of UTF-8 in its place,
// never as another character.
void TestEntryXml::decoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("utf8");
    const QString utf16 = declaring("UTF-16");
    // The first high and the first low surrogate. Alone, neither is a character; only high
    // followed by low forms a pair.
    const QChar high(0xd800);
    const QChar low(0xdc00);
    // In each row the second column is the same document in UTF-8. The byte ff, which occurs
    // nowhere in valid UTF-8, stands there for what cannot be decoded.
    QTest::newRow("unpaired high surrogate")
        << encoded(utf16 + QStringLiteral("<a>x") + high + QStringLiteral("y</a>"), 2, false)
        << declaringNone("UTF-16") + "<a>x\xffy</a>";
    QTest::newRow("unpaired low surrogate in a value, big-endian")
        << encoded(utf16 + QStringLiteral("<a v=\"x") + low + QStringLiteral("\"/>"), 2, true)
        << declaringNone("UTF-16") + "<a v=\"x\xff\"/>";
    // Two damaged bytes are expected, one for each surrogate, since neither finds its partner in
    // this order.
    QTest::newRow("surrogates in the wrong order")
        << encoded(utf16 + QStringLiteral("<a>") + low + high + QStringLiteral("</a>"), 2, false)
        << declaringNone("UTF-16") + "<a>\xff\xff</a>";
    // The decoder takes a mebibyte at a time: the pair's first unit ends
    // the first piece.
    const int before = (1 << 19) - 2 - utf16.size() - 3;
    // A mebibyte is 1 << 19 units of two bytes. The mark, the declaration, the "<a>" and the
    // letters take (1 << 19) - 1 of them, so the high surrogate is the last unit of the first
    // piece and the low one starts the next. A change to the text in front must be balanced in the
    // count of letters.
    const QString pair = QString::fromUcs4(U"\U0001F6B2");
    QTest::newRow("pair across the decoder's pieces")
        << encoded(utf16 + QStringLiteral("<a>") + QString(before, QLatin1Char('x')) + pair + QStringLiteral("</a>"), 2, false)
        << declaringNone("UTF-16") + "<a>" + QByteArray(before, 'x') + pair.toUtf8() + "</a>";
    // A replacement character really present in the document must stay itself and not be taken for
    // a sign of failed decoding.
    QTest::newRow("replacement character")
        << encoded(utf16 + QStringLiteral("<a>") + QChar(0xfffd) + QStringLiteral("</a>"), 2, false)
        << declaringNone("UTF-16") + "<a>\xef\xbf\xbd</a>";
    // The code of "#" replaced.
    const QString hash = declaring("UTF-32") + QStringLiteral("<a>#</a>");
    // In little-endian order the new bytes are the code 0x110000, one past the last character,
    // U+10FFFF. The lengths are given because the literals contain zero bytes.
    QTest::newRow("UTF-32 code beyond the last character")
        << encoded(hash, 4, false).replace(QByteArray("#\0\0\0", 4), QByteArray("\0\0\x11\0", 4))
        << declaringNone("UTF-32") + "<a>\xff</a>";
    // In big-endian order the new bytes are the code 0xd800, a surrogate, which is no character in
    // UTF-32.
    QTest::newRow("UTF-32 code of a surrogate")
        << encoded(hash, 4, true).replace(QByteArray("\0\0\0#", 4), QByteArray("\0\0\xd8\0", 4))
        << declaringNone("UTF-32") + "<a>\xff</a>";
    // The added line feed is a single byte, half of a UTF-16 unit.
    QTest::newRow("unit cut off at the end")
        << encoded(utf16 + QStringLiteral("<a/>"), 2, false) + "\n" << declaringNone("UTF-16") + "<a/>\xff";
    // 81 begins a two-byte character, but 20 cannot be its second byte. Only the first byte counts
    // as damaged; the space and the "y" after it survive.
    QTest::newRow("byte that starts no character of Shift_JIS")
        << declaring("Shift_JIS").toLatin1() + "<a>x\x81\x20y</a>" << declaringNone("Shift_JIS") + "<a>x\xff y</a>";
    // The mark and the declared encoding contradict each other. The expected document has a
    // damaged byte right after the declaration, and nothing of the content that follows.
    QTest::newRow("byte-order mark of UTF-8 declaring ISO-8859-1")
        << "\xef\xbb\xbf" + declaring("ISO-8859-1").toLatin1() + "<a>M\xfcller</a>" << declaringNone("ISO-8859-1") + "\xff";
    QTest::newRow("byte-order mark of UTF-16 declaring UTF-8")
        << encoded(declaring("UTF-8") + QStringLiteral("<a/>"), 2, false) << declaringNone("UTF-8") + "\xff";
    // The declared byte order is the one the mark shows, so there is no contradiction and the
    // content is read.
    QTest::newRow("byte-order mark of UTF-16 declaring UTF-16LE")
        << encoded(declaring("UTF-16LE") + QStringLiteral("<a>\u00fc</a>"), 2, false)
        << declaringNone("UTF-16LE") + "<a>\xc3\xbc</a>";
}

void TestEntryXml::decoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, utf8);
    // Both sides go through treeReading(), so the DOM plays no part here; the tree, the message
    // and its position must all agree.
    QCOMPARE(treeReading(bytes), treeReading(utf8));
}

// The element search: the direct children first, then each child's tree
// in turn; names unknown to the document find nothing.
void TestEntryXml::search()
{
    EntryXml xml;
    QCOMPARE(xml.read("<r><a><x>deep</x></a><b/><x>near</x><c><y t=\"1\">y</y></c></r>").outcome, EntryXml::Read);
    const EntryXmlNode root = xml.document().findElement(QStringLiteral("r"));
    // The "x" inside "a" comes earlier in the document, but the direct child wins. Started from
    // "a" itself, the next search finds the deeper one.
    QCOMPARE(root.findElement(QStringLiteral("x")).text(), QStringLiteral("near"));
    QCOMPARE(root.firstChildElement().findElement(QStringLiteral("x")).text(), QStringLiteral("deep"));
    // Found two levels below the root, after the trees of "a", "b" and "x" gave nothing.
    QCOMPARE(xml.document().findElement(QStringLiteral("y")).attribute(QLatin1String("t")), QStringLiteral("1"));
    QVERIFY(root.findElement(QStringLiteral("unknown")).isNull());
    QVERIFY(root.findElement(QStringLiteral("t")).isNull()); // an attribute's name
    // A search from a null node gives a null node, so calls can be chained without a check between
    // them.
    QVERIFY(EntryXmlNode().findElement(QStringLiteral("x")).isNull());
    QCOMPARE(root.firstChildElement(QStringLiteral("b")).nextSiblingElement().tagName(), QStringLiteral("x"));
    QVERIFY(root.firstChildElement(QStringLiteral("unknown")).isNull());
    // An element without text gives an empty string that is not null. Both are asked because
    // comparing QStrings treats empty and null as equal.
    QVERIFY(root.findElement(QStringLiteral("b")).text().isEmpty() && !root.findElement(QStringLiteral("b")).text().isNull());
}

JORV_TEST_MAIN(TestEntryXml)

} // namespace tst_entryxml
#include "tst_entryxml.moc"
