// The xlsx package: its XML tree keeps what it reads, parts nobody changed
// are saved byte for byte, and workbooks written by other programs are read.
#include "documents/readbounds.h"
#include "documents/xlsxpackage.h"
#include "documents/xlsxsharedstrings.h"
#include "documents/xlsxworksheet.h"
#include "documents/xmltree.h"
#include "testsupport.h"

#include <quazip.h>
#include <quazipfile.h>

#include <QTextCodec>
#include <QtTest>
#include "testmain.h"

namespace tst_xlsxpackage {

namespace {

// The map is sorted by name, so comparing two of them covers names and contents but not the order
// inside the archive. A file that is no zip gives an empty map.
QMap<QString, QByteArray> zipEntries(const QString& path)
{
    QMap<QString, QByteArray> entries;
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        return entries;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile entry(&zip);
        entry.open(QIODevice::ReadOnly);
        entries.insert(zip.getCurrentFileName(), entry.readAll());
    }
    return entries;
}

// The line end after the declaration is not kept when an XmlTree is written, so a part that was
// parsed and written anew would differ from these bytes.
const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

// A workbook as another program might write it: a prefixed main namespace,
// another prefix for relationships, inline and rich-text strings, a
// calculation chain, and parts this package knows nothing of.
void writeForeignWorkbook(const QString& path)
{
    // The details differ from what this package writes itself. The workbook's target is an
    // absolute path while the sheets' are relative to xl/, the relationships stand in another
    // order than the sheets and have to be matched by Id, and the sheet ids 7 and 9 are not
    // positions. One cell of row 3 has no reference, and there is no styles part.
    XlsxPackage package;
    package.setPartData("[Content_Types].xml",
                        declaration + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                                      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                                      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                                      "<Override PartName=\"/xl/book.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                                      "<Override PartName=\"/xl/sheets/first.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                                      "<Override PartName=\"/xl/sheets/second.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                                      "<Override PartName=\"/xl/strings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
                                      "<Override PartName=\"/xl/calcChain.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml\"/>"
                                      "</Types>");
    package.setPartData("_rels/.rels",
                        declaration + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                      "<Relationship Id=\"R1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"/xl/book.xml\"/>"
                                      "</Relationships>");
    package.setPartData("xl/book.xml",
                        declaration + "<x:workbook xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                      "xmlns:rel=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">\r\n"
                                      "  <x:bookViews><x:workbookView activeTab=\"1\"/></x:bookViews>\r\n"
                                      "  <x:sheets><x:sheet name=\"Eins\" sheetId=\"7\" rel:id=\"S1\"/>"
                                      "<x:sheet name=\"Zwei\" sheetId=\"9\" rel:id=\"S2\"/></x:sheets>\r\n"
                                      "</x:workbook>");
    package.setPartData("xl/_rels/book.xml.rels",
                        declaration + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                      "<Relationship Id=\"S2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"sheets/second.xml\"/>"
                                      "<Relationship Id=\"S1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"sheets/first.xml\"/>"
                                      "<Relationship Id=\"T\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"strings.xml\"/>"
                                      "<Relationship Id=\"C\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain\" Target=\"calcChain.xml\"/>"
                                      "</Relationships>");
    package.setPartData("xl/strings.xml",
                        declaration + "<x:sst xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"2\" uniqueCount=\"2\">"
                                      "<x:si><x:t>Anna</x:t></x:si>"
                                      "<x:si><x:r><x:rPr><x:b/></x:rPr><x:t>Fett</x:t></x:r><x:r><x:t xml:space=\"preserve\"> und mehr</x:t></x:r>"
                                      "<x:rPh sb=\"0\" eb=\"1\"><x:t>ignored</x:t></x:rPh></x:si></x:sst>");
    package.setPartData("xl/sheets/first.xml",
                        declaration + "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">\r\n"
                                      "<x:sheetPr><x:tabColor rgb=\"FF00FF00\"/></x:sheetPr>\r\n"
                                      "<x:sheetData>"
                                      "<x:row r=\"2\" spans=\"1:4\" ht=\"30\" customHeight=\"1\">"
                                      "<x:c r=\"A2\" t=\"s\" s=\"0\"><x:v>0</x:v></x:c>"
                                      "<x:c r=\"B2\" t=\"s\"><x:v>1</x:v></x:c>"
                                      "<x:c r=\"C2\"><x:v>2.5</x:v></x:c>"
                                      "<x:c r=\"D2\" t=\"b\"><x:v>1</x:v></x:c></x:row>"
                                      "<x:row r=\"3\"><x:c r=\"A3\" t=\"inlineStr\"><x:is><x:t>inline</x:t></x:is></x:c>"
                                      "<x:c r=\"C3\" cm=\"1\"><x:f>SUM(C2:C2)*2</x:f><x:v>5</x:v></x:c>"
                                      "<x:c t=\"str\"><x:f>A2</x:f><x:v>Anna</x:v></x:c></x:row>"
                                      "</x:sheetData>\r\n"
                                      "<x:conditionalFormatting sqref=\"A1\"><x:cfRule type=\"expression\" priority=\"1\"><x:formula>1</x:formula></x:cfRule></x:conditionalFormatting>\r\n"
                                      "<x:pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>\r\n"
                                      "</x:worksheet>");
    package.setPartData("xl/sheets/second.xml",
                        declaration + "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                      "<x:sheetData><x:row r=\"1\"><x:c r=\"A1\"><x:v>1</x:v></x:c></x:row></x:sheetData></x:worksheet>");
    package.setPartData("xl/calcChain.xml",
                        declaration + "<calcChain xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><c r=\"C3\" i=\"7\"/></calcChain>");
    package.setPartData("customXml/item1.xml", "<data>unknown to the package</data>");
    // QVERIFY returns from this helper alone, not from the test that called it. The callers open
    // the file next, and that fails too if it was not written.
    QVERIFY(package.save(path));
}

} // namespace

// The tests climb from the XML tree through texts and references to whole packages on disk. Those
// that need the foreign workbook write a fresh one, so they do not depend on each other's order.
class TestXlsxPackage : public QObject
{
    Q_OBJECT

private slots:
    void treeKeepsWhatItReads();
    void declarationAsRead_data();
    void declarationAsRead();
    void treeRefusesBadXml();
    void attributesOfOneTag_data();
    void attributesOfOneTag();
    void memoryOfATree_data();
    void memoryOfATree();
    void childrenInSchemaOrder();
    void spreadsheetText_data();
    void spreadsheetText();
    void cellReferences_data();
    void cellReferences();
    void newWorkbookParts();
    void foreignWorkbookIsRead();
    void untouchedPartsStayByteForByte();
    void editedSheetKeepsWhatItDoesNotKnow();
    void columnRangesAreSplit();
    void notAWorkbook();
    void fullDiskKeepsTheOldFile();
};

void TestXlsxPackage::treeKeepsWhatItReads()
{
    // The text collects what a careless reader loses: comments, the order of attributes, an
    // instruction, a CDATA section, white space between elements and character references.
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!--before-->\n"
                           "<x:root xmlns:x=\"urn:a\" zeta=\"1\" alpha=\"a &amp; &quot;b&quot;\" x:own=\"&#10;\">"
                           "<!-- note -->\n  <x:unknown q=\"&lt;\">text &amp; more&#13;</x:unknown>"
                           "<?target some data?><![CDATA[raw <data>]]><empty></empty></x:root>";
    XmlTree tree;
    QVERIFY(tree.parse(xml));
    QCOMPARE(tree.root->name, QString("x:root"));
    QCOMPARE(tree.root->localName(), QString("root"));
    // The prefix includes its colon, so it can be put straight before a local name. child() below
    // goes by the local name and finds x:unknown as "unknown".
    QCOMPARE(tree.root->prefix(), QString("x:"));
    QCOMPARE(tree.root->namespacePrefix("urn:a"), QString("x:"));
    // A namespace that is not declared gives a null string, which a caller can tell from an empty
    // one.
    QVERIFY(tree.root->namespacePrefix("urn:b").isNull());
    QCOMPARE(tree.root->child("unknown")->innerText(), QString("text & more\r"));
    // Three things may change: the line break after the declaration goes, <empty></empty> becomes
    // <empty/>, and a line break ends the file. The references &#10; and &#13; have to be written
    // again, since an XML reader turns a raw line feed in an attribute into a space and a raw
    // carriage return in text into a line feed.
    QCOMPARE(tree.toByteArray(),
             QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><!--before-->"
                        "<x:root xmlns:x=\"urn:a\" zeta=\"1\" alpha=\"a &amp; &quot;b&quot;\" x:own=\"&#10;\">"
                        "<!-- note -->\n  <x:unknown q=\"&lt;\">text &amp; more&#13;</x:unknown>"
                        "<?target some data?><![CDATA[raw <data>]]><empty/></x:root>\n"));
    // A known attribute is changed in its place, a new one goes to the end, and removing one
    // closes the gap. The four become xmlns:x, zeta, x:own and new; a namespace declaration counts
    // as an attribute like the others.
    tree.root->setAttribute("zeta", "2");
    tree.root->setAttribute("new", "3");
    tree.root->removeAttribute("alpha");
    QCOMPARE(tree.root->attributes.size(), 4);
    QCOMPARE(tree.root->attributes[0].name, QString("xmlns:x"));
    QCOMPARE(tree.root->attributes[1].value, QString("2"));
    QCOMPARE(tree.root->attributes[3].name, QString("new"));
}

void TestXlsxPackage::declarationAsRead_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QByteArray>("declaration");
    // The standalone value survives as it was read, while the encoding is written as UTF-8 whether
    // or not the source named one.
    QTest::newRow("standalone") << QByteArray("<?xml version=\"1.0\" standalone=\"yes\"?><a/>")
                                << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
    // Single quotes in the source become double quotes.
    QTest::newRow("not standalone") << QByteArray("<?xml version='1.0' standalone='no'?><a/>")
                                    << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>");
    // The three bytes of the mark are accepted before the declaration and not written back.
    QTest::newRow("after a byte-order mark") << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" standalone=\"yes\"?><a/>")
                                             << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
    // A document without a declaration gets one, with no standalone value made up.
    QTest::newRow("no declaration") << QByteArray("<a/>") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
}

void TestXlsxPackage::declarationAsRead()
{
    QFETCH(QByteArray, xml);
    XmlTree tree;
    QVERIFY(tree.parse(xml));
    QFETCH(QByteArray, declaration);
    QCOMPARE(tree.toByteArray(), declaration + "<a/>\n");
}

void TestXlsxPackage::treeRefusesBadXml()
{
    XmlTree tree;
    QString error;
    QVERIFY(!tree.parse("<a><b></a>", &error));
    QVERIFY(!error.isEmpty());
    // A failed parse leaves no half-built tree behind, so callers can test root.
    QVERIFY(!tree.root);
    // An empty document is an error as well, and the error text is optional.
    QVERIFY(!tree.parse(""));
}

namespace {

// A start tag "<b" of this many attributes, their values between double and
// single quotes in turn; a value may hold ">" and the other quote.
QByteArray wideTag(int attributes, bool markupInValues = false)
{
    // wideTag(2) gives <b a0="" a1=''/>, and with markup in the values <b a0=">'" a1='>"'/>. A
    // scanner that ends the tag at the first ">" or a value at the wrong quote would count too few
    // attributes.
    QByteArray tag("<b");
    for (int i = 0; i < attributes; ++i) {
        // The number keeps the names different, since XML forbids the same attribute twice in one
        // tag and the document has to be well-formed.
        tag += " a" + QByteArray::number(i);
        if (i % 2)
            tag += markupInValues ? "='>\"'" : "=''";
        else
            tag += markupInValues ? "=\">'\"" : "=\"\"";
    }
    return tag + "/>";
}

QByteArray utf16(const QByteArray& latin1, bool bigEndian)
{
    // Latin-1 codes are the first 256 of Unicode, so a zero byte on the proper side makes each a
    // UTF-16 unit. No byte-order mark is added; rows that want one put it in front themselves.
    QByteArray out;
    for (char c : latin1) {
        out += bigEndian ? '\0' : c;
        out += bigEndian ? c : '\0';
    }
    return out;
}

// Little-endian UTF-32 after its byte-order mark.
QByteArray utf32(const QByteArray& latin1)
{
    // The length has to be given: the mark itself contains zero bytes, at which a plain C string
    // would end. Its first two bytes are also the little-endian UTF-16 mark, so a reader has to
    // look at all four to tell the two apart.
    QByteArray out("\xff\xfe\0\0", 4);
    for (char c : latin1)
        out += c + QByteArray(3, '\0');
    return out;
}

// A declaration of the encoding, then the text in that encoding.
QByteArray encoded(const char* encoding, const QByteArray& latin1)
{
    // The declaration stays in ASCII and only the text after it is converted.
    return "<?xml version=\"1.0\" encoding=\"" + QByteArray(encoding) + "\"?>"
           + QTextCodec::codecForName(encoding)->fromUnicode(QString::fromLatin1(latin1));
}

} // namespace

// The attributes of each start tag are counted before the document is read
// (a reader compares each with those before it): past the bound it is
// refused. Markup inside comments, sections and instructions is no tag;
// quotes inside values and comments do not lead the count astray, in
// whatever encoding the reader reads. No workbook's part has a document
// type, and no text or markup is longer than the characters of a workbook.
void TestXlsxPackage::attributesOfOneTag_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("refused");

    // Taken from ReadBounds so that the rows move with the bound. It is inclusive: this many
    // attributes are read, one more is refused.
    const int bound = ReadBounds::maxXmlElementAttributes;
    QTest::newRow("at the bound") << "<r>" + wideTag(bound) + "</r>" << false;
    QTest::newRow("one past the bound") << "<r>" + wideTag(bound + 1) + "</r>" << true;
    // The count starts again at each tag; fifty tags at the bound together are no reason to
    // refuse.
    QTest::newRow("many tags at the bound") << "<r>" + wideTag(bound).repeated(50) + "</r>" << false;
    QTest::newRow("values holding > and quotes") << "<r>" + wideTag(bound, true) + "</r>" << false;
    QTest::newRow("past the bound, values holding >") << "<r>" + wideTag(bound + 1, true) + "</r>" << true;
    // In this row and the next two the wide tag is just text, so its attributes must not be
    // counted.
    QTest::newRow("wide tag in a comment") << "<r><!-- " + wideTag(300) + " --></r>" << false;
    QTest::newRow("wide tag in a section") << "<r><![CDATA[" + wideTag(300) + "]]></r>" << false;
    QTest::newRow("wide tag in an instruction") << "<r><?pi " + wideTag(300) + "?></r>" << false;
    // Refused for the document type itself. The entity hides a wide tag in its value, and the
    // comment before it holds a lone quote that could mislead a scanner.
    QTest::newRow("a document type, which no workbook's part has")
        << "<!DOCTYPE r [<!-- ' --><!ENTITY e \"<b" + QByteArray(" a='1'").repeated(300) + ">\">]><r/>" << true;
    // A scanner that took the quote in the comment for the start of a value would run over the
    // wide tag and miss it.
    QTest::newRow("quote in a comment before a wide tag") << "<!-- \" --><r>" + wideTag(bound + 1) + "</r>" << true;
    // There is no byte-order mark here, so the encoding has to be recognised from the zero bytes
    // around the first "<".
    QTest::newRow("UTF-16, little-endian, past the bound")
        << utf16("<r>" + wideTag(bound + 1) + "</r>", false) << true;
    QTest::newRow("UTF-16, big-endian, past the bound") << utf16("<r>" + wideTag(bound + 1) + "</r>", true) << true;
    // The two bytes of the mark contain no zero, so they can be joined as a plain literal, unlike
    // the UTF-32 mark.
    QTest::newRow("UTF-16 at the bound") << "\xff\xfe" + utf16("<r>" + wideTag(bound) + "</r>", false) << false;
    QTest::newRow("UTF-16 naming its encoding, past the bound")
        << "\xff\xfe" + utf16("<?xml version='1.0' encoding='UTF-16'?><r>" + wideTag(bound + 1) + "</r>", false)
        << true;
    // Three tags at the bound with a lone quote before them: a scanner that lost its place could
    // take them for one tag and refuse a good document.
    QTest::newRow("UTF-32, a quote in a comment before tags at the bound")
        << utf32("<r><!-- \" -->" + wideTag(bound).repeated(3) + "</r>") << false;
    QTest::newRow("UTF-32 past the bound") << utf32("<r>" + wideTag(bound + 1) + "</r>") << true;
    // In EBCDIC "<", the quotes and the space have other byte values than in ASCII, so a scan of
    // the raw bytes for ASCII markup would find no tag.
    QTest::newRow("EBCDIC past the bound") << encoded("IBM037", "<r>" + wideTag(bound + 1) + "</r>") << true;
    QTest::newRow("EBCDIC at the bound") << encoded("IBM037", "<r>" + wideTag(bound) + "</r>") << false;
    QTest::newRow("Latin-1 past the bound") << encoded("ISO-8859-1", "<r>" + wideTag(bound + 1) + "</r>") << true;
    // The body of the comment alone takes maxCharacters; with the markup around it the document is
    // longer.
    QTest::newRow("a comment longer than a workbook's characters")
        << "<r><!--" + QByteArray(int(ReadBounds::maxCharacters), 'c') + "--></r>" << true;
}

void TestXlsxPackage::attributesOfOneTag()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, refused);
    XmlTree tree;
    QString error;
    QCOMPARE(tree.parse(xml, &error), !refused);
    // pastBounds() tells a document that is too large from one that is malformed. The refused rows
    // are well-formed as far as the tags go, so it has to be set for them.
    QCOMPARE(tree.pastBounds(), refused);
    QCOMPARE(error.isEmpty(), !refused);
    if (!refused)
        QVERIFY(tree.root);
}

// A tree counts what it keeps against its memory: a value written over and
// over is kept once, values of their own each take their bytes, past the
// bound the document is refused.
void TestXlsxPackage::memoryOfATree_data()
{
    // Both rows parse the same number of elements of the same length. They differ only in whether
    // the attribute values repeat.
    QTest::addColumn<bool>("ownValues");
    QTest::addColumn<bool>("refused");
    QTest::newRow("one value for all") << false << false;
    QTest::newRow("values of their own, past the memory") << true << true;
}

void TestXlsxPackage::memoryOfATree()
{
    QFETCH(bool, ownValues);
    QFETCH(bool, refused);
    // Under the sanitizers, which look for memory faults in the same
    // counting and take some times as long, the document is given an eighth
    // of a document's memory as its budget: the same count refuses it. The
    // normal build fills the whole memory of a document without a budget.
    const qint64 memory = sanitizedBuild ? XmlTree::maxBytes / 8 : XmlTree::maxBytes;
    // The budget has the usual limits for nodes, attributes and characters and is lowered in
    // memory alone, so it is the memory that refuses the document. It is built in both cases but
    // handed to parse() only in a sanitized build.
    ReadBounds::Budget budget(XmlTree::maxNodes, XmlTree::maxAttributes, ReadBounds::maxCharacters, memory);
    // One more element than the memory holds when every value is its own.
    const qint64 elementBytes = XmlTree::nodeBytes + XmlTree::attributeListBytes + 2 * XmlTree::attributeBytes
                                + 2 * XmlTree::stringBytes(12);
    // The division rounds down to what still fits, and one more goes past it: with 1000 bytes and
    // 300 per element, 3 fit and the fourth makes 1200.
    const int elements = int(memory / elementBytes) + 1;
    // The elements written into one buffer, their values' digits in place.
    static const QByteArray element = "<e a=\"000000000000\" b=\"000000000000\"/>";
    // Offsets of the first digit inside one element: 6 for a and 23 for b. The second search
    // starts at "b=" so as not to find the quotes of a.
    const int aDigits = element.indexOf('"') + 1;
    const int bDigits = element.indexOf('"', element.indexOf("b=")) + 1;
    QByteArray xml = "<r>" + element.repeated(elements) + "</r>";
    if (ownValues) {
        // data() detaches the array once, and the digits are then written through the pointer. The
        // array must not be resized while it is in use.
        char* const data = xml.data();
        // Writes a number right-aligned over the twelve zeros: 305 puts 5, 0 and 3 at offsets 11,
        // 10 and 9. For 0 the loop does nothing and the zeros stand.
        const auto write = [data](qint64 at, qint64 n) {
            for (qint64 i = at + 11; n > 0; --i, n /= 10)
                data[i] = char('0' + n % 10);
        };
        for (int i = 0; i < elements; ++i) {
            // 3 is the length of "<r>". The 64-bit arithmetic keeps the offset from overflowing an
            // int with this many elements.
            const qint64 at = 3 + qint64(i) * element.size();
            // Element i gets 2i and 2i + 1, so no value occurs twice, neither within an element
            // nor between a and b.
            write(at + aDigits, 2 * qint64(i));
            write(at + bDigits, 2 * qint64(i) + 1);
        }
    }
    XmlTree tree;
    QCOMPARE(tree.parse(xml, nullptr, sanitizedBuild ? &budget : nullptr), !refused);
    QCOMPARE(tree.pastBounds(), refused);
    if (!refused) {
        // The count shows that nothing was dropped to stay within the memory.
        QCOMPARE(int(tree.root->children.size()), elements);
        QCOMPARE(tree.root->children.back()->attribute("b"), QString("000000000000"));
        // Changing one value leaves the others as they were.
        tree.root->children.front()->setAttribute("b", "1");
        QCOMPARE(tree.root->children.back()->attribute("b"), QString("000000000000"));
    }
}

void TestXlsxPackage::childrenInSchemaOrder()
{
    XmlTree tree;
    // The tree starts with two elements of known order and, between them, one the order list does
    // not know.
    QVERIFY(tree.parse("<x:worksheet xmlns:x=\"urn:x\"><x:sheetData/><x:foreign/><x:drawing/></x:worksheet>"));
    const QStringList& order = XlsxWorksheet::elementOrder();
    XmlNode* root = tree.root.get();
    // The children are asked for out of order on purpose. pageSetup goes before drawing, dimension
    // before sheetData, mergeCells before pageSetup, pageMargins between those two, and hyperlinks
    // before pageMargins.
    root->ensureChild("pageSetup", order);
    root->ensureChild("dimension", order);
    root->ensureChild("mergeCells", order);
    root->ensureChild("pageMargins", order);
    root->ensureChild("hyperlinks", order);
    // An element that exists is returned as it is, not added a second time.
    QCOMPARE(root->ensureChild("sheetData", order), root->child("sheetData"));
    QStringList names;
    for (const XmlNode* c : root->childElements())
        names << c->name;
    // Elements of no known place keep theirs; the known ones go before the
    // first that comes later.
    QCOMPARE(names, QStringList({"x:dimension", "x:sheetData", "x:foreign", "x:mergeCells", "x:hyperlinks",
                                 "x:pageMargins", "x:pageSetup", "x:drawing"}));
}

void TestXlsxPackage::spreadsheetText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain") << "Müller" << "Müller";
    // Tab and line feed are ordinary characters in XML text and pass unchanged.
    QTest::newRow("tab and line feed") << "a\tb\nc" << "a\tb\nc";
    // Controls become _x, four upper-case hex digits and _, so 0x1F gives _x001F_. The literal is
    // split after \x01 because "b" is a hex digit and would be read as part of the escape.
    QTest::newRow("controls") << QStringLiteral("a\x01" "b\x1f") << "a_x0001_b_x001F_";
    // A raw carriage return would be turned into a line feed by the next XML reader, so it is
    // escaped although XML allows the character.
    QTest::newRow("carriage return") << "a\r\nb" << "a_x000D_\nb";
    QTest::newRow("not XML") << QString(QChar(0xFFFF)) << "_xFFFF_";
    // A text that already looks like an escape has its first underscore escaped: _x005F_ stands
    // for "_", followed by the rest x0041_. Without this, reading it back would give "A".
    QTest::newRow("looks escaped") << "_x0041_" << "_x005F_x0041_";
    // Neither can be taken for an escape: G is no hex digit, and _x12 is too short and has no
    // closing underscore. They stay as they are.
    QTest::newRow("almost escaped") << "_x00G1_ _x12" << "_x00G1_ _x12";
}

void TestXlsxPackage::spreadsheetText()
{
    QFETCH(QString, text);
    QTEST(XmlTree::escapeSpreadsheetText(text), "escaped");
    // Reading back what was written has to give the text again, including the texts that look like
    // escapes.
    QCOMPARE(XmlTree::unescapeSpreadsheetText(XmlTree::escapeSpreadsheetText(text)), text);
}

// Rows and columns count from 0 on the left and are A1 references on the right. The letters count
// from A = 1 in base 26: AZ is 1 * 26 + 26 = 52, less one is 51, and XFD is 24 * 676 + 6 * 26 + 4
// = 16384, less one is 16383.
void TestXlsxPackage::cellReferences_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("reference");
    QTest::newRow("A1") << 0 << 0 << "A1";
    QTest::newRow("Z9") << 8 << 25 << "Z9";
    QTest::newRow("AA10") << 9 << 26 << "AA10";
    QTest::newRow("AZ1") << 0 << 51 << "AZ1";
    QTest::newRow("last") << 1048575 << 16383 << "XFD1048576";
}

void TestXlsxPackage::cellReferences()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QTEST(Xlsx::cellReference(row, column), "reference");
    QFETCH(QString, reference);
    // Neither -1 is a valid result, so a parse that returned true without setting both would fail
    // the comparison.
    int r = -1;
    int c = -1;
    QVERIFY(Xlsx::parseCellReference(reference, &r, &c));
    QCOMPARE(r, row);
    QCOMPARE(c, column);
    // The dollar sign of an absolute column and small letters are accepted.
    QVERIFY(Xlsx::parseCellReference("$" + reference.toLower(), &r, &c));
    // The list holds what lies just outside: row 0, the column after XFD and the row after
    // 1048576. The others lack a row or a column, have them in the wrong order, name a range or
    // use four letters.
    for (const char* bad : {"A0", "1A", "", "A", "XFE1", "A1048577", "A1:B2", "ABCD1"})
        QVERIFY2(!Xlsx::parseCellReference(bad, &r, &c), bad);
}

void TestXlsxPackage::newWorkbookParts()
{
    std::unique_ptr<XlsxPackage> package = XlsxPackage::createNew();
    QCOMPARE(package->sheetCount(), 0);
    // addSheet() returns the index from 0, while the part names count from 1: index 1 is
    // sheet2.xml.
    QCOMPARE(package->addSheet("Eins"), 0);
    QCOMPARE(package->addSheet("Zwei"), 1);
    QCOMPARE(package->sheetPartName(1), QString("xl/worksheets/sheet2.xml"));
    package->worksheet(1)->setString(0, 0, "x", -1);
    package->setCurrentSheet(1);
    const QString path = tempFilePath("neu.xlsx");
    QVERIFY(package->save(path));
    const QMap<QString, QByteArray> entries = zipEntries(path);
    // The keys come sorted, "[" before "_" before the letters. The comparison is exact, so an
    // extra part fails it as much as a missing one.
    QCOMPARE(entries.keys(), QStringList({"[Content_Types].xml", "_rels/.rels", "xl/_rels/workbook.xml.rels",
                                          "xl/sharedStrings.xml", "xl/styles.xml", "xl/workbook.xml",
                                          "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"}));
    // Formulas are written without results, as editedSheetKeepsWhatItDoesNotKnow() shows, so the
    // program opening the workbook is told to calculate them on loading.
    QVERIFY(entries["xl/workbook.xml"].contains("<calcPr fullCalcOnLoad=\"1\"/>"));
    QVERIFY(!entries.contains("xl/calcChain.xml"));
    // The current sheet is marked in its own view, and no other sheet may be marked as well, since
    // a program would show both as selected together.
    QVERIFY(entries["xl/worksheets/sheet2.xml"].contains("<sheetView workbookViewId=\"0\" tabSelected=\"1\"/>"));
    QVERIFY(!entries["xl/worksheets/sheet1.xml"].contains("tabSelected"));

    // A second package reads the file, so the values come from the disk and not from what the
    // first one still holds.
    XlsxPackage read;
    QVERIFY(read.open(path));
    QCOMPARE(read.sheetNames(), QStringList({"Eins", "Zwei"}));
    QCOMPARE(read.currentSheet(), 1);
    QCOMPARE(read.worksheet(1)->read(0, 0).toString(), QString("x"));
    QCOMPARE(read.contentType("xl/worksheets/sheet1.xml"), Xlsx::worksheetContentType);
}

void TestXlsxPackage::foreignWorkbookIsRead()
{
    const QString path = tempFilePath("fremd.xlsx");
    writeForeignWorkbook(path);
    XlsxPackage package;
    QVERIFY2(package.open(path), qPrintable(package.errorString()));
    // The workbook is found through the relationships of the package, not under a fixed name such
    // as xl/workbook.xml.
    QCOMPARE(package.workbookPartName(), QString("xl/book.xml"));
    QCOMPARE(package.sheetNames(), QStringList({"Eins", "Zwei"}));
    QCOMPARE(package.sheetPartName(0), QString("xl/sheets/first.xml"));
    // activeTab="1" in the workbook counts from 0 and means the second sheet.
    QCOMPARE(package.currentSheet(), 1);
    XlsxWorksheet* sheet = package.worksheet(0);
    QVERIFY(sheet);
    QCOMPARE(sheet->read(1, 0), QVariant("Anna"));
    // The runs of a rich text are joined, "Fett" and " und mehr", with the leading space kept. The
    // phonetic text in x:rPh is no part of the value.
    QCOMPARE(sheet->read(1, 1), QVariant("Fett und mehr"));
    QCOMPARE(sheet->read(1, 2), QVariant(2.5));
    QCOMPARE(sheet->read(1, 3), QVariant(true));
    QCOMPARE(sheet->read(2, 0), QVariant("inline"));
    // A formula is read as its text with "=" in front; the result 5 stored beside it is not
    // returned.
    QCOMPARE(sheet->read(2, 2), QVariant("=SUM(C2:C2)*2"));
    QCOMPARE(sheet->read(2, 3), QVariant("=A2"));  // no reference: the next column
    // A cell that is not in the sheet gives an invalid variant, which differs from an empty text.
    QVERIFY(!sheet->read(0, 0).isValid());
    // The rows r="2" and r="3" are 1 and 2 when counted from 0, and the last column is D, index 3.
    QCOMPARE(sheet->firstRow(), 1);
    QCOMPARE(sheet->lastRow(), 2);
    QCOMPARE(sheet->lastColumn(), 3);
    // The inline string of A3 is read from the sheet itself and not added to the shared ones.
    QCOMPARE(package.sharedStrings()->count(), 2);
}

void TestXlsxPackage::untouchedPartsStayByteForByte()
{
    const QString path = tempFilePath("fremd.xlsx");
    writeForeignWorkbook(path);
    const QMap<QString, QByteArray> before = zipEntries(path);
    const QString saved = tempFilePath("gespeichert.xlsx");
    {
        XlsxPackage package;
        QVERIFY(package.open(path));
        // Asking for a sheet parses it. That alone must not mark it as changed, or it would be
        // written anew and lose its bytes.
        QVERIFY(package.worksheet(1));  // read, not changed
        // This workbook has no styles part. Asking for the styles has to work and still must not
        // add a part to the saved file.
        QVERIFY(package.styles());
        QVERIFY(package.save(saved));
    }
    QCOMPARE(zipEntries(saved), before);

    const QString edited = tempFilePath("bearbeitet.xlsx");
    {
        XlsxPackage package;
        QVERIFY(package.open(path));
        package.worksheet(0)->setString(0, 0, "neu", -1);
        QVERIFY(package.save(edited));
    }
    const QMap<QString, QByteArray> after = zipEntries(edited);
    // A changed sheet makes the calculation chain stale: it goes.
    QVERIFY(!after.contains("xl/calcChain.xml"));
    // Removing the part is not enough: an entry left in the content types or the relationships
    // would point to a part that no longer exists.
    QVERIFY(!after["[Content_Types].xml"].contains("calcChain"));
    QVERIFY(!after["xl/_rels/book.xml.rels"].contains("calcChain"));
    // The workbook part stays the same when just a text is added, while the edits with a formula
    // in editedSheetKeepsWhatItDoesNotKnow() add a calcPr to it.
    for (const char* same : {"_rels/.rels", "xl/book.xml", "xl/sheets/second.xml", "customXml/item1.xml"})
        QCOMPARE(after.value(same), before.value(same));
    // The new string goes to the end, with the part's own prefix. The indexes 0 and 1 that the
    // cells already use must keep their meaning.
    QVERIFY(after["xl/strings.xml"].contains("<x:si><x:t>neu</x:t></x:si></x:sst>"));
    QVERIFY(after["xl/strings.xml"].contains("count=\"3\" uniqueCount=\"3\""));
    // What reading skips is still kept in the tree and written back with the part.
    QVERIFY(after["xl/strings.xml"].contains("<x:rPh sb=\"0\" eb=\"1\"><x:t>ignored</x:t></x:rPh>"));
}

void TestXlsxPackage::editedSheetKeepsWhatItDoesNotKnow()
{
    const QString path = tempFilePath("fremd.xlsx");
    writeForeignWorkbook(path);
    const QString edited = tempFilePath("bearbeitet.xlsx");
    {
        XlsxPackage package;
        QVERIFY(package.open(path));
        XlsxWorksheet* sheet = package.worksheet(0);
        sheet->setNumber(1, 2, 4, -1);      // keeps the cell's missing format
        // The formula is given without "=" and goes into B5, a row the sheet did not have. The
        // last argument becomes the cell's s attribute.
        sheet->setFormula(4, 1, "SUM(C2:C3)", 3);
        sheet->setPageSetup(9, false);
        QVERIFY(package.save(edited));
    }
    XlsxPackage package;
    QVERIFY(package.open(edited));
    // The part is compared as text because the names with their prefix and the order of elements
    // and attributes matter here, not only the values read from them.
    const QString xml = QString::fromUtf8(package.partData("xl/sheets/first.xml"));
    QVERIFY2(xml.contains("<x:sheetPr><x:tabColor rgb=\"FF00FF00\"/></x:sheetPr>"), qPrintable(xml));
    // The row's height stays, but its spans attribute goes: it describes the columns in use, which
    // an edit can make wrong.
    QVERIFY(xml.contains("<x:row r=\"2\" ht=\"30\" customHeight=\"1\">"));
    QVERIFY(xml.contains("<x:c r=\"A2\" t=\"s\" s=\"0\"><x:v>0</x:v></x:c>"));
    QVERIFY(xml.contains("<x:c r=\"C2\"><x:v>4</x:v></x:c>"));
    // The formula keeps its attribute and its stored 5 although C2, on which it depends, is now 4.
    // The fullCalcOnLoad checked below has the opening program bring it up to date.
    QVERIFY(xml.contains("<x:c r=\"C3\" cm=\"1\"><x:f>SUM(C2:C2)*2</x:f><x:v>5</x:v></x:c>"));
    // The new formula has no x:v, as nothing here calculates its result.
    QVERIFY(xml.contains("<x:c r=\"B5\" s=\"3\"><x:f>SUM(C2:C3)</x:f></x:c>"));
    // The sheet had no dimension. It is added from the cells in use, from row 2 to the new row 5
    // and from column A to D.
    QVERIFY(xml.contains("<x:dimension ref=\"A2:D5\"/>"));
    QVERIFY(xml.contains("<x:conditionalFormatting sqref=\"A1\">"));
    // The margins the sheet had stay; the page setup comes right after them.
    QVERIFY(xml.contains("<x:pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
                         "footer=\"0.3\"/>\n<x:pageSetup paperSize=\"9\" orientation=\"landscape\"/>"));
    QVERIFY(package.partData("xl/book.xml").contains("<x:calcPr fullCalcOnLoad=\"1\"/>"));
    // Reading puts the "=" in front again that setFormula() was given without.
    QCOMPARE(package.worksheet(0)->read(4, 1), QVariant("=SUM(C2:C3)"));
}

void TestXlsxPackage::columnRangesAreSplit()
{
    // min and max count columns from 1 and include both ends. Column 7 and everything after 8 have
    // no entry.
    XmlTree tree;
    QVERIFY(tree.parse("<worksheet><cols><col min=\"1\" max=\"5\" width=\"9\" style=\"2\"/>"
                       "<col min=\"8\" max=\"8\" width=\"4\"/></cols><sheetData/></worksheet>"));
    auto colsOf = [](XlsxWorksheet& s) {
        QStringList found;
        for (const XmlNode* col : s.xml().root->child("cols")->childElements())
            found << QStringLiteral("%1-%2:%3").arg(col->attribute("min"), col->attribute("max"), col->attribute("width"));
        return found;
    };
    // The worksheet takes over the tree it is given, so it gets one of its own, parsed from the
    // bytes of the first. Column widths need no shared strings or package, hence the nullptr.
    auto loaded = std::make_unique<XmlTree>();
    QVERIFY(loaded->parse(tree.toByteArray()));
    XlsxWorksheet worksheet(std::move(loaded), nullptr);
    // setColumnWidth() takes the first and last column from 0. Column 2 is therefore 3 in the
    // file, and the range 1-5 falls into 1-2, 3-3 and 4-5.
    worksheet.setColumnWidth(2, 2, 20);  // inside the first range
    worksheet.setColumnWidth(7, 7, 5);   // the same range exactly
    // Column 6 of the file has no entry yet and gets one between 4-5 and 8-8, keeping the ranges
    // in rising order.
    worksheet.setColumnWidth(5, 5, 6);   // between the two
    worksheet.setColumnWidth(0, 0, 1);   // at the start of a range
    QCOMPARE(colsOf(worksheet), QStringList({"1-1:1", "2-2:9", "3-3:20", "4-5:9", "6-6:6", "8-8:5"}));
    // Index 3 is the piece 4-5. The parts of a split range keep its other attributes, here the
    // style.
    QCOMPARE(worksheet.xml().root->child("cols")->childElements()[3]->attribute("style"), QString("2"));
}

void TestXlsxPackage::notAWorkbook()
{
    const QString text = tempFilePath("text.xlsx");
    QVERIFY(writeTestFile(text, "no zip at all"));
    XlsxPackage package;
    QVERIFY(!package.open(text));
    QVERIFY(!package.errorString().isEmpty());
    // After a failed open the package is empty but usable: it has no sheets, and worksheet() gives
    // null instead of reading outside a list.
    QCOMPARE(package.sheetCount(), 0);
    QVERIFY(!package.worksheet(0));

    XlsxPackage other;
    other.setPartData("[Content_Types].xml", "<Types/>");
    other.setPartData("readme.txt", "hello");
    const QString saved = tempFilePath("other.xlsx");
    QVERIFY(!other.save(saved));  // nothing to save without a workbook
    QVERIFY(!QFile::exists(saved));

    const QString zipWithoutWorkbook = tempFilePath("plain.zip");
    {
        QuaZip zip(zipWithoutWorkbook);
        QVERIFY(zip.open(QuaZip::mdCreate));
        // The entry writes through the zip, so it is closed first; closing the zip then writes the
        // directory that makes the archive readable.
        QuaZipFile entry(&zip);
        QVERIFY(entry.open(QIODevice::WriteOnly, QuaZipNewInfo("[Content_Types].xml")));
        entry.write("<Types/>");
        entry.close();
        zip.close();
    }
    // The package that failed before is used again, and its error has to be the one of this
    // attempt. The archive opens well but names no workbook.
    QVERIFY(!package.open(zipWithoutWorkbook));
    QCOMPARE(package.errorString(), QString("no workbook"));
    QVERIFY(!package.open(tempFilePath("missing.xlsx")));
}

void TestXlsxPackage::fullDiskKeepsTheOldFile()
{
    std::unique_ptr<XlsxPackage> package = XlsxPackage::createNew();
    package->addSheet("Eins");
    package->worksheet(0)->setString(0, 0, "neu", -1);
    const QString whole = tempFilePath("whole.xlsx");
    // This save gives the length of the finished file. The second save writes the same content, so
    // a limit one byte lower stops it at the very end.
    QVERIFY(package->save(whole));
    const QString path = tempFilePath("full.xlsx");
    QVERIFY(writeTestFile(path, "old workbook"));
    {
        // The disk is full just before the last byte: only the end of the
        // file, the zip's directory, is cut.
        FileSizeLimit limit(QFileInfo(whole).size() - 1);
        // Where no limit can be set, the save would succeed and the test would prove nothing.
        if (!limit.active)
            QSKIP("no file size limit here");
        QVERIFY(!package->save(path));
    }
    QVERIFY(!package->errorString().isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The old content is intact, so the new file must not be written over it before it is
    // complete.
    QCOMPARE(file.readAll(), QByteArray("old workbook"));
    // Hidden and system files are listed too, since a leftover temporary file may have such a
    // name. Filtering by the base name leaves the files of other tests out.
    const QStringList left = QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    QCOMPARE(left.filter(QFileInfo(path).completeBaseName()), QStringList({QFileInfo(path).fileName()}));
}

JORV_TEST_MAIN(TestXlsxPackage)

} // namespace tst_xlsxpackage
#include "tst_xlsxpackage.moc"
