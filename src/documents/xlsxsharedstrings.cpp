#include "xlsxsharedstrings.h"

#include "xmltree.h"

#include <QXmlStreamWriter>

QByteArray XlsxSharedStrings::skeleton()
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                             "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                             "count=\"0\" uniqueCount=\"0\"/>");
}

XlsxSharedStrings::XlsxSharedStrings(std::unique_ptr<XmlTree> xmlTree) : tree(std::move(xmlTree))
{
    if (!tree || !tree->root) {
        tree = std::make_unique<XmlTree>();
        tree->parse(skeleton());
    }
    const QVector<XmlNode*> entries = tree->root->childElements(QStringLiteral("si"));
    texts.reserve(entries.size());
    for (const XmlNode* si : entries) {
        // Phonetic runs are readings, not part of the text.
        QString text;
        for (const XmlNode* part : si->childElements()) {
            const QString local = part->localName();
            if (local == QLatin1String("t"))
                text += part->innerText();
            else if (local == QLatin1String("r")) {
                for (const XmlNode* t : part->childElements(QStringLiteral("t")))
                    text += t->innerText();
            }
        }
        text = XmlTree::unescapeSpreadsheetText(text);
        if (si->childElements().size() == 1 && si->child(QStringLiteral("t")))
            plainIndex.insert(text, texts.size());
        texts.append(text);
    }
    loaded = texts.size();
}

XlsxSharedStrings::~XlsxSharedStrings() = default;

int XlsxSharedStrings::add(const QString& text)
{
    const auto found = plainIndex.constFind(text);
    if (found != plainIndex.constEnd())
        return found.value();
    const int index = texts.size();
    texts.append(text);
    plainIndex.insert(text, index);
    return index;
}

QString XlsxSharedStrings::text(int index) const
{
    return index >= 0 && index < texts.size() ? texts[index] : QString();
}

bool XlsxSharedStrings::write(QIODevice* device) const
{
    const XmlNode* root = tree->root.get();
    return tree->write(device, [this, root](const XmlNode& node, QXmlStreamWriter& writer) {
        if (&node != root)
            return false;
        writer.writeStartElement(node.name);
        for (const XmlAttribute& a : node.attributes) {
            if (a.name == QLatin1String("count") || a.name == QLatin1String("uniqueCount"))
                writer.writeAttribute(a.name, QString::number(texts.size()));
            else
                writer.writeAttribute(a.name, a.value);
        }
        for (const auto& c : node.children)
            XmlTree::writeNode(*c, writer);
        const QString si = node.prefix() + QStringLiteral("si");
        const QString t = node.prefix() + QStringLiteral("t");
        for (int i = loaded; i < texts.size(); ++i) {
            writer.writeStartElement(si);
            XmlTree::writeSpreadsheetText(writer, t, texts[i]);
            writer.writeEndElement();
        }
        writer.writeEndElement();
        return true;
    });
}
