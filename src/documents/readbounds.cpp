#include "readbounds.h"

#include <QCoreApplication>
#include <QDir>
#include <QXmlStreamReader>

ReadBounds::XmlCheck ReadBounds::checkXml(const QByteArray& xml, qint64 maxElements)
{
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
