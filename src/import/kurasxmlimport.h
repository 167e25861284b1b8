// Reads the federation's online registration ("Kunstradmeldung"): the
// competition, the entering club with its responsible person, and one entry
// per Starter with its category, best result, athletes and declared
// exercises. GUI thread only.
#pragma once

#include "import/entryxml.h"
#include "model/meldeimporter.h"

#include <QFile>

class Club;

class KurasXmlImport : public MeldeImporter
{
    Q_OBJECT

public:
    explicit KurasXmlImport(const QString& fileName);
    ~KurasXmlImport() override;

public slots:
    bool readVereine() override;
    bool readSportler() override;
    bool ImportWettbewerb(Competition& competition) override;
    int getReglement() override;
    bool readStarter() override;

private:
    // See findXmlElement(); a null context searches the whole document.
    EntryXmlNode findElement(const QString& tag) const;
    EntryXmlNode findElement(const QString& tag, const EntryXmlNode& context) const;
    // The club an element names (entering club, VereinStarter, Verein);
    // false when it names none.
    bool readVerein(const EntryXmlNode& element, Club& club) const;
    bool readPerson(const EntryXmlNode& element, Athlete& athlete) const;
    // The entry's head; false (error text set) without a discipline.
    bool readKopf(const EntryXmlNode& kopf, ACCompetitorData& entry);
    bool readUebungen(const EntryXmlNode& starter, ACCompetitorData& entry);
    // The Starter elements of Kunstradmeldung.
    QList<EntryXmlNode> starterElements() const;
    // The ID of the first listed club; 0 without clubs.
    int firstClubId() const;

    EntryXml document;
    QFile file;
    QString enteringClub;
};
