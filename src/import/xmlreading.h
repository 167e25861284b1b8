// Pieces shared by the readers of entry files in XML: the element search
// and the parsing with its warning box.
#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QString>

// The first direct child element of parent with exactly this tag name;
// otherwise the first hit of the same search in each child in turn. A null
// parent gives a null element.
QDomElement findXmlElement(const QString& tag, const QDomNode& parent);

// The direct child elements of parent with this tag name, in order.
QList<QDomElement> childElements(const QDomNode& parent, const QString& tag);

// Parses bytes into document. A syntax error sets errorText to its line and
// column and shows the warning box titled title (its text translated in that
// context); the tree read up to the error stays in document.
void parseEntryXml(QDomDocument& document, const QByteArray& bytes, QString& errorText, const char* title);

// The gender of a text: "m" at the start 1, "w" or "f" 2, any case; else 0.
int genderFromXmlText(const QString& text);
