// Pieces shared by the readers of entry files in XML: the element search,
// the reading and parsing of a file within the bounds of an entries file,
// and the warning box of a damaged one.
#pragma once

#include "import/entryxml.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QFile;

// The first direct child element of parent with exactly this tag name;
// otherwise the first hit of the same search in each child in turn. A null
// parent gives a null element.
EntryXmlNode findXmlElement(const QString& tag, const EntryXmlNode& parent);

// The direct child elements of parent with this tag name, in order.
QList<EntryXmlNode> childElements(const EntryXmlNode& parent, const QString& tag);

// The content of the open file; false, with errorText naming the file, when
// it is larger than an entries file may be (ReadBounds::maxXmlBytes).
bool readEntryFile(QFile& file, QByteArray& bytes, QString& errorText);

// Parses bytes, the content of fileName, into document. A document nested
// deeper or holding more elements, attributes or characters than an entries
// file may, or declaring an entity of its own (ReadBounds, EntryXml), is
// refused, nothing of it kept: the document stays null,
// errorText names the file, no box is shown, and the result is false.
// A syntax error sets errorText to its line and column and shows the
// warning box titled title (its text translated in that context); the tree
// read up to the error stays in document, and the result is true.
bool parseEntryXml(EntryXml& document, const QByteArray& bytes, QString& errorText, const char* title,
                   const QString& fileName);

// The gender of a text: "m" at the start 1, "w" or "f" 2, any case; else 0.
int genderFromXmlText(const QString& text);
