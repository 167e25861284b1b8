#include "xmlreading.h"

#include "core/usermessages.h"

#include <QCoreApplication>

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

void parseEntryXml(QDomDocument& document, const QByteArray& bytes, QString& errorText, const char* title)
{
    QString message;
    int line = 0;
    int column = 0;
    if (document.setContent(bytes, &message, &line, &column))
        return;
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
