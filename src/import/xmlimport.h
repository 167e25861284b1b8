// Reads the suite's own entries XML ("Meldung"), plain or compressed: the
// clubs with the contact person and logos, the persons, and one entry per
// Starter with its team; it also answers the competition, the rules year
// and the judgements of the file. A birth date without its day (or without
// day and month) tells the parts it gave. A compressed file is inflated in
// memory; nothing is written beside it. GUI thread only.
#pragma once

#include "import/entryxml.h"
#include "model/meldeimporter.h"

#include <QFile>

class Club;

class XmlImport : public MeldeImporter
{
    Q_OBJECT

public:
    // Largest inflated size of a compressed file that is read.
    static const qint64 maxInflatedSize;

    // Opens and parses the file; a file that cannot be opened or holds no
    // Meldung leaves an error text and no document.
    explicit XmlImport(const QString& fileName);
    ~XmlImport() override;

    // See findXmlElement(): in the whole document, or below parent (a null
    // parent gives a null element).
    EntryXmlNode getNode(const QString& tag) const;
    EntryXmlNode getNode(const QString& tag, const EntryXmlNode& parent) const;

public slots:
    bool readVereine() override;
    bool readSportler() override;
    bool ImportWettbewerb(Competition& competition) override;
    int getReglement() override;
    int getWertungen(WertungList& list) override;
    bool readStarter() override;

private:
    // The Starter elements of Startpositionen.
    QList<EntryXmlNode> starterElements() const;
    // The club below node into club's name and federation; false without
    // a club name.
    bool readClub(const EntryXmlNode& node, Club& club) const;
    // The entry's club below the Starter and its ID in the club list;
    // 0 (warning and error text set) when there is none.
    int starterClubId(const EntryXmlNode& starter, Club& club);
    bool readPerson(const EntryXmlNode& node, Athlete& person) const;
    // The entry's head: gender and age class from their letters where it
    // gives both, else from its discipline. False (error text set, naming
    // the entry) with an age class that is none of the letters, or without
    // either letter and without a discipline.
    bool readHeader(const EntryXmlNode& kopf, ACCompetitorData& entry);
    bool readUebungen(const EntryXmlNode& starter, ACCompetitorData& entry);
    bool readJudgement(const EntryXmlNode& wertung, Wertung_t& judgement) const;
    void readLogos();

    EntryXml document;
    QFile file;
};
