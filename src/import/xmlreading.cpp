#include "xmlreading.h"

#include "core/usermessages.h"
#include "documents/readbounds.h"

#include <QCoreApplication>
#include <QFile>
#include <QXmlStreamReader>

QDomElement findXmlElement(const QString& tag, const QDomNode& parent)
{
    if (parent.isNull())
        return QDomElement();
    for (QDomNode child = parent.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElement() && child.toElement().tagName() == tag)
            return child.toElement();
    }
    for (QDomNode child = parent.firstChild(); !child.isNull(); child = child.nextSibling()) {
        const QDomElement found = findXmlElement(tag, child);
        if (!found.isNull())
            return found;
    }
    return QDomElement();
}

QList<QDomElement> childElements(const QDomNode& parent, const QString& tag)
{
    QList<QDomElement> out;
    for (QDomElement child = parent.firstChildElement(tag); !child.isNull(); child = child.nextSiblingElement(tag))
        out << child;
    return out;
}

bool readEntryFile(QFile& file, QByteArray& bytes, QString& errorText)
{
    if (file.size() > ReadBounds::maxXmlBytes) {
        errorText = ReadBounds::tooLargeText(file.fileName());
        return false;
    }
    bytes = file.read(ReadBounds::maxXmlBytes + 1);
    if (bytes.size() > ReadBounds::maxXmlBytes) {
        bytes.clear();
        errorText = ReadBounds::tooLargeText(file.fileName());
        return false;
    }
    return true;
}

bool parseEntryXml(QDomDocument& document, const QByteArray& bytes, QString& errorText, const char* title,
                   const QString& fileName)
{
    document = QDomDocument();
    switch (ReadBounds::checkXml(bytes)) {
    case ReadBounds::XmlTooDeep:
        errorText = ReadBounds::tooDeepText(fileName);
        return false;
    case ReadBounds::XmlTooLarge:
        errorText = ReadBounds::tooLargeText(fileName);
        return false;
    case ReadBounds::XmlWithinBounds:
        break;
    }
    // The tree is built from the same reader as the check walked, so that it
    // holds no element the check did not count.
    QXmlStreamReader reader(bytes);
    QString message;
    int line = 0;
    int column = 0;
    if (document.setContent(&reader, false, &message, &line, &column))
        return true;
    errorText = QStringLiteral("XML-Syntax-Error %1 (line %2, column %3)").arg(message).arg(line).arg(column);
    UserPrompt prompt;
    prompt.title = QString::fromLatin1(title);
    prompt.icon = 1;
    prompt.text = QCoreApplication::translate(
                      title, "Beim Einlesen der Meldedatei ist folgende Warnung aufgetreten:<br>%1<br><br>Sollten im "
                             "anschließenden Import <b>unerwartete Fehler</b> auftreten, ist die <b>Datei "
                             "beschädigt</b>. Anderenfalls konnte die Meldung trotzdem gelesen werden.<br>")
                      .arg(errorText);
    askUser(prompt);
    return true;
}

int genderFromXmlText(const QString& text)
{
    const QString start = text.left(1).toLower();
    if (start == QLatin1String("m"))
        return 1;
    if (start == QLatin1String("w") || start == QLatin1String("f"))
        return 2;
    return 0;
}
