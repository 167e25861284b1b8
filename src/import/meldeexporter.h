// The base of every entries exporter: score sheets are handed to it one by
// one and the file is written at the end. The office's entries export makes
// one through createMeldeExporter() for the chosen file and type.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class ACCompetitorSheet;
class Wertungsbogen;

class MeldeExporter : public QObject
{
public:
    // count is the number of sheets the caller means to hand over; vereinId
    // the entering club whose contact the file names (0: none).
    MeldeExporter(const QString& fileName, int count, int vereinId);
    ~MeldeExporter() override;

    // Adds one legacy score sheet; the base does nothing and answers true.
    virtual bool exportWertungsbogen(Wertungsbogen& sheet);
    // Adds one score sheet; the base answers false.
    virtual bool exportSheet(ACCompetitorSheet& sheet);
    // Writes the file now; true when it was written completely, else the
    // error text tells why. The base has nothing to write.
    virtual bool finish();
    // Drops what was handed over: nothing is written, now or later. The
    // base has nothing to drop.
    virtual void discard();

    // Set by a failed export; shown by the caller after its own words.
    QString errorText;
    QString fileName;
    // The file name in the local 8-bit encoding.
    QByteArray fileName8Bit;
    int count;
    int vereinId;
};

// An exporter for the file type (2 and 4 the entries XML, 3 its compressed
// form); null for a type no exporter writes.
MeldeExporter* createMeldeExporter(const QString& fileName, int format, int count, int vereinId = 0);
