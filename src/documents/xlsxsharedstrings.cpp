#include "xlsxsharedstrings.h"

#include "readbounds.h"
#include "xmltree.h"

#include <QBuffer>
#include <QDebug>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <limits>

QByteArray XlsxSharedStrings::skeleton()
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                             "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                             "count=\"0\" uniqueCount=\"0\"/>");
}

XlsxSharedStrings::XlsxSharedStrings(const QByteArray& xml, ReadBounds::Budget* budget) : original(xml)
{
    ReadBounds::Budget ownBudget(XmlTree::maxNodes, XmlTree::maxAttributes, ReadBounds::maxCharacters);
    if (!original.isEmpty())
        refused = read(budget ? *budget : ownBudget);
    if (refused != NotRefused) {
        table.clear();
        plain.clear();
        qWarning() << "XlsxSharedStrings: the shared strings are"
                   << (refused == NoXml ? "no XML" : "beyond the bounds of a workbook");
    }
    table.squeeze();
    loaded = table.count();
}

XlsxSharedStrings::~XlsxSharedStrings() = default;

// One pass over the part: each "si" below the root gives the text of its "t"
// elements and of the "t" elements of its runs; phonetic runs are readings,
// not part of the text. No tree is built of the part: its elements with
// their attributes, comments and instructions count against the bounds of
// the markup of shared strings (ReadBounds::maxStringNodes and
// maxStringAttributes), which admit every string the bound of strings
// does; a part of more markup is refused before it is walked. The
// characters of the strings count against the workbook's.
XlsxSharedStrings::Refusal XlsxSharedStrings::read(ReadBounds::Budget& budget)
{
    QByteArray xml;
    qint64 markup = 0;
    if (ReadBounds::readableXml(original, ReadBounds::NoDocumentType, ReadBounds::maxXmlBytes, &xml, &markup)
            != ReadBounds::XmlWithinBounds
        || markup > ReadBounds::maxStringNodes)
        return TooLarge;
    ReadBounds::Budget walked(ReadBounds::maxStringNodes, ReadBounds::maxStringAttributes,
                              std::numeric_limits<qint64>::max());
    QBuffer device;
    device.setData(xml);
    device.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&device);
    // Names are compared without their prefixes, as written: a start tag
    // would otherwise walk every namespace declaration in scope.
    reader.setNamespaceProcessing(false);
    int depth = 0;
    int collectDepth = -1;  // of the "t" element being read
    bool inRun = false;
    bool inEntry = false;
    int elements = 0;  // child elements of the entry
    bool onlyText = true;
    QString text;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (++depth > ReadBounds::maxXmlDepth)
                return TooDeep;
            if (!walked.take(1, reader.attributes().size(), 0))
                return TooLarge;
            const QStringRef name = reader.name();
            if (depth == 2 && name == QLatin1String("si")) {
                if (table.count() >= ReadBounds::maxStrings)
                    return TooLarge;
                inEntry = true;
                elements = 0;
                onlyText = true;
                text.resize(0);
            } else if (inEntry && depth == 3) {
                ++elements;
                onlyText = onlyText && name == QLatin1String("t");
                if (name == QLatin1String("t"))
                    collectDepth = depth;
                else if (name == QLatin1String("r"))
                    inRun = true;
            } else if (inRun && depth == 4 && name == QLatin1String("t")) {
                collectDepth = depth;
            }
            break;
        }
        case QXmlStreamReader::Characters:
            if (collectDepth > 0) {
                if (!budget.takeCharacters(reader.text().size()))
                    return TooLarge;
                text += reader.text();
            }
            break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            if (!walked.take(1, 0, 0))
                return TooLarge;
            break;
        case QXmlStreamReader::DTD:
            return TooLarge;  // what the walk of the markup refuses, as the reader read it
        case QXmlStreamReader::EndElement:
            if (depth == collectDepth)
                collectDepth = -1;
            if (depth == 3)
                inRun = false;
            if (depth == 2 && inEntry) {
                inEntry = false;
                table.append(XmlTree::unescapeSpreadsheetText(text));
                plain.push_back(elements == 1 && onlyText);
            }
            --depth;
            break;
        default:
            break;
        }
    }
    return reader.hasError() ? NoXml : NotRefused;
}

int XlsxSharedStrings::add(const QString& text)
{
    if (!indexed) {
        indexed = true;
        for (int i = 0; i < loaded; ++i) {
            if (plain[size_t(i)])
                plainIndex[table.at(i)] = i;
        }
    }
    const auto found = plainIndex.find(text);
    if (found != plainIndex.end())
        return found->second;
    const int index = table.append(text);
    plainIndex.emplace(text, index);
    return index;
}

bool XlsxSharedStrings::write(QIODevice* device) const
{
    XmlTree tree;
    if (refused != NotRefused || original.isEmpty() || !tree.parse(original))
        tree.parse(skeleton());
    const XmlNode* root = tree.root.get();
    return tree.write(device, [this, root](const XmlNode& node, QXmlStreamWriter& writer) {
        if (&node != root)
            return false;
        writer.writeStartElement(node.name);
        for (const XmlAttribute& a : node.attributes) {
            if (a.name == QLatin1String("count") || a.name == QLatin1String("uniqueCount"))
                writer.writeAttribute(a.name, QString::number(table.count()));
            else
                writer.writeAttribute(a.name, a.value);
        }
        for (const auto& c : node.children)
            XmlTree::writeNode(*c, writer);
        const QString si = node.prefix() + QStringLiteral("si");
        const QString t = node.prefix() + QStringLiteral("t");
        for (int i = loaded; i < table.count(); ++i) {
            writer.writeStartElement(si);
            XmlTree::writeSpreadsheetText(writer, t, table.at(i));
            writer.writeEndElement();
        }
        writer.writeEndElement();
        return true;
    });
}
