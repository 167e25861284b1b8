// Reads the federation's online registration ("Kunstradmeldung"): the
// competition, the entering club with its responsible person, and one entry
// per Starter with its category, best result, athletes and declared
// exercises. GUI thread only.
#pragma once

#include "model/meldeimporter.h"

#include <QDomDocument>
#include <QDomElement>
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
    QDomElement findElement(const QString& tag) const;
    QDomElement findElement(const QString& tag, const QDomNode& context) const;
    // The club an element names (entering club, VereinStarter, Verein);
    // false when it names none.
    bool readVerein(const QDomNode& element, Club& club) const;
    bool readPerson(const QDomNode& element, Athlete& athlete) const;
    bool readKopf(const QDomNode& kopf, ACCompetitorData& entry);
    bool readUebungen(const QDomNode& starter, ACCompetitorData& entry);
    // The Starter elements of Kunstradmeldung.
    QList<QDomElement> starterElements() const;
    // The ID of the first listed club; 0 without clubs.
    int firstClubId() const;

    QDomDocument document;
    QFile file;
    QString enteringClub;
};
