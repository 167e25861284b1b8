// An entries file with judgements and the fixture rules, holding the sheets
// the entries XML tests write: a single of club "RV Adler" with gaps in its
// exercise places, and a pair of two clubs with a stored team, a start
// number and three judgements (juries 1 and 2 of one competition, a
// training judgement of jury 0).
#pragma once

#include "model/competition.h"
#include "model/accompetitordata.h"

#include <QString>

class ACCompetitorSheet;
class ReglementDB;
class WertungListeDB;

class XmlSourceFiles
{
public:
    XmlSourceFiles();
    ~XmlSourceFiles();
    XmlSourceFiles(const XmlSourceFiles&) = delete;
    XmlSourceFiles& operator=(const XmlSourceFiles&) = delete;

    bool ok() const { return ready; }
    // A new sheet of the entry, with its judgements for the pair.
    ACCompetitorSheet* singleSheet();
    ACCompetitorSheet* pairSheet();
    ACCompetitorSheet* validSheet(int index);

    WertungListeDB* db;
    ReglementDB* rules;
    Competition competition;
    ACCompetitorData single;
    ACCompetitorData pair;
    // Two singles that pass every check of the fixture rules: Anna's and
    // Carla's (start number 7), each with 1001a and 1002b.
    ACCompetitorData valid[2];
    int clubA = 0;
    int clubB = 0;

private:
    bool ready = false;
};

// Lines of the text of every element of the file's tree below root, as
// "path=text" ("Startpositionen/Starter/Kopfdaten/WBName=..."), attributes
// as "path@name=value" sorted per element.
QStringList xmlTreeLines(const QByteArray& xml);

class MeldeImporter;
// The importer's lists as lines: "club <ID> <name> <federation>",
// "person <ID> <last>,<first> <birth yyyy-MM-dd> g<gender> <licence> <nation>
// club<ID>", "entry <ID> <name> g<gender> ak<age class> club<ID> nr<start
// number> given<hundredths> best<hundredths>/<date>/<place> team<name>
// athletes<IDs> subs<IDs> codes<places 1..30 up to the last set>".
QStringList importerLines(const MeldeImporter& importer);

// The bytes of a file; empty when it cannot be read.
QByteArray readFileBytes(const QString& path);
// Whether a line contains part.
bool hasLine(const QStringList& lines, const QString& part);
// An XML file of the root element whose text is an entity that expands to
// 16 * 8^10 bytes; body holds "%1" where the entity goes.
QByteArray entityBomb(const QByteArray& root, const QByteArray& body);
// An XML file of the root whose body ("%1" where the entity goes) refers to
// an external entity of the file at path.
QByteArray externalEntity(const QByteArray& root, const QString& path, const QByteArray& body);
