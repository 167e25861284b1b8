/*
 * Supplies the default answers an exporter gives where a subclass overrides nothing, and picks the
 * concrete exporter for a file type.
 */
#include "meldeexporter.h"

#include "frame/importformat.h"
#include "import/xmlexporter.h"

#include <QFile>

// In the initializers fileName is the parameter, so the encoded name does not depend on member
// order.
MeldeExporter::MeldeExporter(const QString& fileName, int count, int vereinId)
    : fileName(fileName), fileName8Bit(QFile::encodeName(fileName)), count(count), vereinId(vereinId)
{
}

MeldeExporter::~MeldeExporter() = default;

bool MeldeExporter::exportWertungsbogen(Wertungsbogen& sheet)
{
    Q_UNUSED(sheet)
    return true;
}

bool MeldeExporter::exportSheet(ACCompetitorSheet& sheet)
{
    // Refuses without setting errorText.
    Q_UNUSED(sheet)
    return false;
}

bool MeldeExporter::finish()
{
    return true;
}

void MeldeExporter::discard() {}

// The exporter gets no parent here: the caller must delete it.
MeldeExporter* createMeldeExporter(const QString& fileName, int format, int count, int vereinId)
{
    switch (format) {
    case ImportKavoXml:
    case ImportKavo:
        return new XmlExporter(fileName, count, vereinId, false);
    case ImportKavoXqz:
        return new XmlExporter(fileName, count, vereinId, true);
    default:
        return nullptr;
    }
}
