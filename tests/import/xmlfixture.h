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

    WertungListeDB* db;
    ReglementDB* rules;
    Competition competition;
    ACCompetitorData single;
    ACCompetitorData pair;
    int clubA = 0;
    int clubB = 0;

private:
    bool ready = false;
};

// Lines of the text of every element of the file's tree below root, as
// "path=text" ("Startpositionen/Starter/Kopfdaten/WBName=..."), attributes
// as "path@name=value" sorted per element.
QStringList xmlTreeLines(const QByteArray& xml);
