// Writes score sheets as the suite's entries XML ("Meldung"): the
// competition, the entering club's contact, one Starter per sheet with its
// header, athletes, exercises, check sum and judgements. The document is
// built in memory and written in one piece, plain or compressed (qCompress
// of the plain bytes), by finish() or else by the destructor. The files name
// the stylesheet of the deployment (Site::ExportStyleSheet).
#pragma once

#include "import/meldeexporter.h"

#include <QDomDocument>
#include <QDomElement>

class XmlExporter : public MeldeExporter
{
public:
    // An empty file name makes an exporter that writes nothing.
    XmlExporter(const QString& fileName, int count, int vereinId, bool compress);
    // Writes the file unless finish() was called.
    ~XmlExporter() override;

    // Converts the legacy sheet (its competition is taken only for the
    // first sheet) and exports it.
    bool exportWertungsbogen(Wertungsbogen& sheet) override;
    // False without document.
    bool exportSheet(ACCompetitorSheet& sheet) override;
    // Writes the file through a save file, so that a failed write leaves an
    // existing file as it was and creates none; a failure is shown once.
    // True without document (nothing to write).
    bool finish() override;
    // Nothing is written, not by the destructor either.
    void discard() override;

    // The bytes finish() writes (before compression).
    QByteArray documentBytes();

private:
    void writeHeader(ACCompetitorSheet& sheet);
    void writeJudgements(QDomElement& starter, ACCompetitorSheet& sheet);

    // Null when the file name was empty.
    QDomDocument document;
    QDomElement root;
    // Null until the first sheet.
    QDomElement positions;
    bool headerPending = true;
    bool compress;
    bool finished = false;
};
