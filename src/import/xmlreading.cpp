/*
 * Reads an entries file into a node tree within fixed bounds and finds elements in it. The caller
 * opens the file, has readEntryFile() fetch the bytes and hands these to parseEntryXml(); the
 * finished tree is then searched with findXmlElement() for a nested tag or childElements() for
 * direct children. A refusal is told by false and an error text. A syntax error also sets the text
 * but gives true, so result and text have to be looked at separately.
 */
#include "xmlreading.h"

#include "core/usermessages.h"
#include "documents/readbounds.h"

#include <QCoreApplication>
#include <QFile>

EntryXmlNode findXmlElement(const QString& tag, const EntryXmlNode& parent)
{
    return parent.findElement(tag);
}

QList<EntryXmlNode> childElements(const EntryXmlNode& parent, const QString& tag)
{
    QList<EntryXmlNode> out;
    for (EntryXmlNode child = parent.firstChildElement(tag); !child.isNull(); child = child.nextSiblingElement(tag))
        out << child;
    return out;
}

bool readEntryFile(QFile& file, QByteArray& bytes, QString& errorText)
{
    // Refuses by the reported size before anything is read; the check after the loop catches files
    // whose reported size was too small.
    if (file.size() > ReadBounds::maxXmlBytes) {
        errorText = ReadBounds::tooLargeText(file.fileName());
        return false;
    }
    // As much as the file says it holds, then on while there is more (a
    // file that grew, one that tells no size) up to one byte past the bound:
    // no buffer of the bound's size for a small file.
    bytes = file.read(file.size() + 1);
    while (bytes.size() <= ReadBounds::maxXmlBytes) {
        // An empty read ends the loop, at the end of the file as well as on a read error.
        const QByteArray more = file.read(qMin<qint64>(ReadBounds::maxXmlBytes + 1 - bytes.size(), 1 << 20));
        if (more.isEmpty())
            break;
        bytes += more;
    }
    // Exactly the bound still passes; the one byte read beyond it is what shows a larger file.
    if (bytes.size() > ReadBounds::maxXmlBytes) {
        bytes.clear();
        errorText = ReadBounds::tooLargeText(file.fileName());
        return false;
    }
    return true;
}

bool parseEntryXml(EntryXml& document, const QByteArray& bytes, QString& errorText, const char* title,
                   const QString& fileName)
{
    const EntryXml::Result read = document.read(bytes);
    switch (read.outcome) {
    case EntryXml::TooDeep:
        errorText = ReadBounds::tooDeepText(fileName);
        return false;
    case EntryXml::TooLarge:
        errorText = ReadBounds::tooLargeText(fileName);
        return false;
    case EntryXml::Read:
        return true;
    case EntryXml::SyntaxError:
        // Leaves the switch for the warning below, since the tree read so far stays usable.
        break;
    }
    errorText =
        QStringLiteral("XML-Syntax-Error %1 (line %2, column %3)").arg(read.message).arg(read.line).arg(read.column);
    UserPrompt prompt;
    prompt.title = QString::fromLatin1(title);
    prompt.icon = 1;
    prompt.text = QCoreApplication::translate(
                      title, "Beim Einlesen der Meldedatei ist folgende Warnung aufgetreten:<br>%1<br><br>Sollten im "
                             "anschließenden Import <b>unerwartete Fehler</b> auftreten, ist die <b>Datei "
                             "beschädigt</b>. Anderenfalls konnte die Meldung trotzdem gelesen werden.<br>")
                      .arg(errorText);
    // The box informs and nothing more: its answer is not looked at.
    askUser(prompt);
    return true;
}

int genderFromXmlText(const QString& text)
{
    // left(1) of an empty text is empty and matches no letter, which gives 0.
    const QString start = text.left(1).toLower();
    if (start == QLatin1String("m"))
        return 1;
    if (start == QLatin1String("w") || start == QLatin1String("f"))
        return 2;
    return 0;
}
