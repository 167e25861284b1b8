/*
 * Reads a competition entry file in XML and fills the importer's lists with clubs, then people,
 * then starters with their figures. The constructor loads and parses the file; a failure there
 * leaves its message in errorText, and the read passes return false on a null document.
 * readVereine(), readSportler() and readStarter() have to run in this order, since the later ones
 * look up what the earlier ones added, with an ID of 0 as no match. They share readVerein() and
 * readPerson(), so that an element yields the same club or person in different passes.
 */
#include "kurasxmlimport.h"

#include "core/helpers.h"
#include "import/xmlreading.h"
#include "model/club.h"
#include "model/competition.h"

#include <QtDebug>

namespace {

// Versions 8 to 18 come from the table; the two tests around it catch all other numbers, so the
// index cannot leave the array.
int rulesYear(int version)
{
    if (version <= 7)
        return 2006;
    static const int years[] = {2008, 2011, 2012, 2012, 2014, 2016, 2017, 2020, 2021, 2022, 2025};
    // This bound belongs to the length of the table: a year appended there needs it raised by one,
    // or the new entry is never reached.
    if (version >= 19)
        return 2026;
    // Version 8 is index 0 and version 18 index 10, the last one. Version 14, for example, gives
    // years[6], which is 2017.
    return years[version - 8];
}

} // namespace

KurasXmlImport::KurasXmlImport(const QString& fileName)
    : MeldeImporter(fileName)
{
    file.setFileName(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        errorText = tr("file couldn't be opened");
        return;
    }
    QByteArray bytes;
    if (!readEntryFile(file, bytes, errorText) || !parseEntryXml(document, bytes, errorText, "KurasXmlImport", fileName))
        return;
    if (findElement(QStringLiteral("Kunstradmeldung")).isNull()) {
        errorText = tr("Die Datei enthält nicht das erwartete Datenformat.<br>Wahrscheinlich handelt es sich um eine "
                       "<b>Kavo XML</b> Meldung.");
        // The XML was well formed but of another format. Clearing it makes the read passes stop at
        // their isNull() test instead of searching a foreign document.
        document.clear();
    }
}

KurasXmlImport::~KurasXmlImport()
{
    file.close();
}

EntryXmlNode KurasXmlImport::findElement(const QString& tag) const
{
    return findXmlElement(tag, document.document());
}

EntryXmlNode KurasXmlImport::findElement(const QString& tag, const EntryXmlNode& context) const
{
    return findXmlElement(tag, context);
}

QList<EntryXmlNode> KurasXmlImport::starterElements() const
{
    return childElements(findElement(QStringLiteral("Kunstradmeldung")), QStringLiteral("Starter"));
}

// Gives the later passes their starting club. 0 means there is none, the same value that
// findVerein() results are tested against.
int KurasXmlImport::firstClubId() const
{
    return vereine.isEmpty() ? 0 : vereine.first().ID;
}

// A file without a Hauptversion element is treated as 2017, the year rulesYear() gives for version
// 14.
int KurasXmlImport::getReglement()
{
    const EntryXmlNode version = findElement(QStringLiteral("Hauptversion"));
    const int year = version.isNull() ? 2017 : rulesYear(intFromText(version.text()));
    qDebug().noquote() << "Reglement-Version: " + version.text() + " --> " + QString::number(year);
    return year;
}

// All four elements are required. The fields are assigned as they are found, so after false the
// competition may already hold some of the new values: without a Veranstalter, Name and Ort have
// been replaced.
bool KurasXmlImport::ImportWettbewerb(Competition& competition)
{
    const EntryXmlNode wettbewerb = findElement(QStringLiteral("Wettbewerb"));
    if (wettbewerb.isNull())
        return false;
    const EntryXmlNode name = findElement(QStringLiteral("Wettbewerbsname"), wettbewerb);
    if (name.isNull())
        return false;
    competition.Name = name.text();
    const EntryXmlNode place = findElement(QStringLiteral("Wettbewerbsort"), wettbewerb);
    if (place.isNull())
        return false;
    competition.Ort = place.text();
    const EntryXmlNode organiser = findElement(QStringLiteral("Veranstalter"), wettbewerb);
    if (organiser.isNull())
        return false;
    competition.Veranstalter = organiser.text();
    const EntryXmlNode date = findElement(QStringLiteral("Wettbewerbsdatum"), wettbewerb);
    if (date.isNull())
        return false;
    // Text in another form than 2024-05-14 gives an invalid QDate, and the result is then false
    // although the other three fields are set.
    competition.date = QDate::fromString(date.text(), QStringLiteral("yyyy-MM-dd"));
    return competition.date.isValid();
}

// Picks the club name by rank: a filled Verein wins over a filled VereinStarter, and that over the
// entering club of the whole file. False only when none of them gives a name. Just the name and
// Verband are set; the rest of club stays as the caller passed it.
bool KurasXmlImport::readVerein(const EntryXmlNode& element, Club& club) const
{
    club.setName(enteringClub);
    club.Verband.clear();
    const EntryXmlNode starterClub = findElement(QStringLiteral("VereinStarter"), element);
    if (!starterClub.isNull() && !starterClub.text().isEmpty()) {
        club.setName(starterClub.text());
        // The Verband is read only along with a VereinStarter, and it is kept when a Verein
        // element replaces the name below.
        const EntryXmlNode verband = findElement(QStringLiteral("Verband"), element);
        if (!verband.isNull() && !verband.text().isEmpty())
            club.Verband = verband.text();
    }
    const EntryXmlNode verein = findElement(QStringLiteral("Verein"), element);
    if (!verein.isNull() && !verein.text().isEmpty())
        club.setName(verein.text());
    return !club.Name.isEmpty();
}

// First pass: adds the entering club with its contact person, then the clubs named in the head and
// the athletes of each starter.
bool KurasXmlImport::readVereine()
{
    if (document.isNull())
        return false;
    Club club;
    const EntryXmlNode responsible = findElement(QStringLiteral("Verantwortlich"));
    Athlete& contact = club.contact;
    // The Verantwortlich element is not tested before: the loop relies on a null node having no
    // first child.
    for (EntryXmlNode child = responsible.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        const QString text = child.text();
        if (tag == QLatin1String("VornameVerantwortlich"))
            contact.setVorname(text);
        else if (tag == QLatin1String("NachnameVerantwortlich"))
            contact.setNachname(text);
        else if (tag == QLatin1String("StrasseVerantwortlich"))
            contact.setStr(text);
        else if (tag == QLatin1String("PLZVerantwortlich"))
            contact.setPLZ(text);
        else if (tag == QLatin1String("OrtVerantwortlich"))
            contact.setOrt(text);
        else if (tag == QLatin1String("TelefonVerantwortlich"))
            contact.setTel(text);
        else if (tag == QLatin1String("FaxVerantwortlich"))
            contact.setFax(text);
        else if (tag == QLatin1String("EmailVerantwortlich"))
            contact.setEmail(text);
    }

    const EntryXmlNode entering = findElement(QStringLiteral("VereinMeldung"));
    if (!entering.isNull() && !entering.text().isEmpty()) {
        club.setName(entering.text());
        if (!addVerein(club)) {
            errorText = tr("Zuordnung des Vereins fehlgeschlagen.");
            return false;
        }
        // Has to be set before the starters are read, because readVerein() falls back on it for a
        // Kopf or Sportler that names no club.
        enteringClub = club.Name;
    }

    for (const EntryXmlNode& starter : starterElements()) {
        for (EntryXmlNode child = starter.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            // The same object is reused, so it is emptied first; otherwise the contact read above
            // would go along with the starters' clubs.
            club.clear();
            const QString tag = child.tagName();
            if (tag != QLatin1String("Kopf") && tag != QLatin1String("Sportler"))
                continue;
            // A club is passed again for each element that resolves to it, so addVerein()
            // regularly gets clubs it has already seen.
            if (readVerein(child, club) && !addVerein(club)) {
                errorText = tr("Zuordnung des Vereins fehlgeschlagen.");
                return false;
            }
        }
    }
    return !vereine.isEmpty();
}

// True when the element holds both names or a UCIId; one name alone is not taken over. The other
// fields are optional and do not change the result.
bool KurasXmlImport::readPerson(const EntryXmlNode& element, Athlete& athlete) const
{
    athlete.clear();
    bool read = false;
    const EntryXmlNode first = findElement(QStringLiteral("Vorname"), element);
    const EntryXmlNode last = findElement(QStringLiteral("Nachname"), element);
    if (!first.isNull() && !last.isNull()) {
        athlete.setVorname(first.text());
        athlete.setNachname(last.text());
        read = true;
    }
    const EntryXmlNode uci = findElement(QStringLiteral("UCIId"), element);
    if (!uci.isNull()) {
        // The ID may be written in groups: "100 123 456 78" becomes "10012345678".
        athlete.uciId = uci.text().remove(QLatin1Char(' '));
        read = true;
    }
    const EntryXmlNode nation = findElement(QStringLiteral("Nation"), element);
    const EntryXmlNode lkz = findElement(QStringLiteral("LKZ"), element);
    // LKZ counts only when Nation is absent or empty.
    if (!nation.isNull() && !nation.text().isEmpty())
        athlete.setNation(nation.text());
    else if (!lkz.isNull() && !lkz.text().isEmpty())
        athlete.setNation(lkz.text());
    const EntryXmlNode birth = findElement(QStringLiteral("Gebdat"), element);
    if (!birth.isNull()) {
        // Expects year, month, day: "2008-05-14" gives three parts and QDate(2008, 5, 14). With
        // another number of parts the date stays as clear() left it.
        const QStringList parts = birth.text().split(QLatin1Char('-'), Qt::SkipEmptyParts);
        if (parts.size() == 3)
            athlete.birthDate = QDate(intFromText(parts[0]), intFromText(parts[1]), intFromText(parts[2]));
    }
    const EntryXmlNode gender = findElement(QStringLiteral("Geschlecht"), element);
    if (!gender.isNull())
        athlete.gender = genderFromXmlText(gender.text());
    // Calls the setter only for an element that exists, so an absent one keeps the cleared value.
    const auto take = [&](const char* tag, void (Person::*setter)(const QString&)) {
        const EntryXmlNode found = findElement(QLatin1String(tag), element);
        if (!found.isNull())
            (athlete.*setter)(found.text());
    };
    take("PLZ", &Person::setPLZ);
    take("Ort", &Person::setOrt);
    take("Strasse", &Person::setStr);
    take("Telefon", &Person::setTel);
    take("Email", &Person::setEmail);
    return read;
}

// Second pass: adds the athletes with the ID of their club, which is why it refuses to run without
// clubs.
bool KurasXmlImport::readSportler()
{
    if (document.isNull())
        return false;
    if (vereine.isEmpty()) {
        errorText = tr("kein Verein gefunden");
        return false;
    }
    // Declared outside the loops: a starter whose Kopf yields no club goes on with the club of the
    // starter before. readStarter() must follow the same rule, or it looks for athletes under
    // another club.
    int currentClub = firstClubId();
    Club club;
    Athlete athlete;
    for (const EntryXmlNode& starter : starterElements()) {
        for (EntryXmlNode child = starter.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            const QString tag = child.tagName();
            if (tag == QLatin1String("Kopf")) {
                if (readVerein(child, club)) {
                    currentClub = findVerein(club);
                    if (currentClub == 0) {
                        qWarning().noquote() << "unknown Verein: " + club.Name;
                        errorText = tr("unbekannter Verein");
                        return false;
                    }
                }
            } else if (tag == QLatin1String("Sportler")) {
                // An unreadable person is merely skipped here; readStarter() ends with an error on
                // the same element.
                if (!readPerson(child, athlete))
                    continue;
                // readVerein() may also answer with the entering club, so currentClub is used only
                // when no name was found or the club is not in the list.
                const int own = readVerein(child, club) ? findVerein(club) : 0;
                athlete.Verein = own != 0 ? own : currentClub;
                if (!addSportler(athlete)) {
                    errorText = tr("Zuordnung der Sportler fehlgeschlagen.");
                    return false;
                }
            }
        }
    }
    return !sportler.isEmpty();
}

// Third pass: builds one entry per starter from its head, its athletes and its figures. The first
// error ends the pass, and the starters merged before it are not taken back here.
bool KurasXmlImport::readStarter()
{
    if (document.isNull())
        return false;
    int counter = 1;
    // The club that the person pass gave athletes without a club of their
    // own, so that they are found again in the person list.
    int currentClub = firstClubId();
    Club club;
    Athlete athlete;
    ACCompetitorData entry;
    for (const EntryXmlNode& starter : starterElements()) {
        entry.clear();
        // Set anew for each starter, unlike currentClub, which carries over from the one before.
        entry.Verein = firstClubId();
        entry.ID = counter;
        int placed = 0;
        for (EntryXmlNode child = starter.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            const QString tag = child.tagName();
            if (tag == QLatin1String("Kopf")) {
                if (readVerein(child, club)) {
                    entry.Verein = findVerein(club);
                    if (entry.Verein == 0) {
                        qWarning().noquote() << "unknown Verein: " + club.Name;
                        errorText = tr("unbekannter Verein");
                        return false;
                    }
                    currentClub = entry.Verein;
                }
                if (!readKopf(child, entry))
                    return false;
            } else if (tag == QLatin1String("Sportler")) {
                if (!readPerson(child, athlete)) {
                    qWarning("inv. sportler");
                    errorText = tr("nicht decodierbare Sporter data");
                    return false;
                }
                const int own = readVerein(child, club) ? findVerein(club) : 0;
                if (own != 0) {
                    athlete.Verein = own;
                    // Athletes of different clubs make a joint team, marked by club 0. With a head
                    // of club 3 and athletes of clubs 3 and 5, the second one sets 0. It stays 0
                    // after that, since own is not 0 in this branch and so differs again.
                    if (own != entry.Verein) {
                        qDebug("------------ STARTGEMEINSCHAFT...........");
                        entry.Verein = 0;
                    }
                } else {
                    athlete.Verein = currentClub;
                }
                // The person is read again from the XML and matched against the list, so names,
                // club and the other fields must be filled just as in readSportler().
                const int id = findSportler(athlete);
                if (id == 0) {
                    qWarning().noquote() << "inv. sportler '" + athlete.displayName() + "' Id=" << athlete.ID
                                         << "VereinID=" << athlete.Verein;
                    errorText = tr("invalid Sporter reference");
                    return false;
                }
                // An entry takes six athletes, in places 0 to 5. A seventh is logged and left out,
                // but the starter is still imported.
                if (placed < 6) {
                    entry.setAthlete(placed, id);
                    ++placed;
                } else {
                    qWarning().noquote() << "Warning: to many Sportler for " + entry.WbName;
                }
            }
        }
        // Runs after the child loop, so the entry is complete with club, class and athletes when
        // it is merged.
        if (!readUebungen(starter, entry) || !mergeCompetitor(entry))
            return false;
        ++counter;
    }
    // A file without starters is no error here, while the two passes before return false when
    // their list is empty.
    return true;
}

// Only the Disziplin is required. A missing best result leaves 0 points, no date and no place, and
// a missing Startername gives an empty name.
bool KurasXmlImport::readKopf(const EntryXmlNode& kopf, ACCompetitorData& entry)
{
    const EntryXmlNode discipline = findElement(QStringLiteral("Disziplin"), kopf);
    if (discipline.isNull()) {
        errorText = tr("keine Disziplin");
        return false;
    }
    classFromText(entry, discipline.text());
    entry.team.BestDatum = QDate();
    entry.team.Best = 0;
    entry.team.BestOrt.clear();
    const EntryXmlNode best = findElement(QStringLiteral("Bestleistung"), kopf);
    if (!best.isNull()) {
        const EntryXmlNode bestPoints = findElement(QStringLiteral("PunkteBestleistung"), best);
        // The points are narrowed to 16 bits, so a value above 65535 would wrap around.
        if (!bestPoints.isNull())
            entry.team.Best = quint16(pointsFromText(bestPoints.text()));
        const EntryXmlNode date = findElement(QStringLiteral("DatumBestleistung"), best);
        // At most 63 bytes are passed on. The pointer leads into a temporary that lives until the
        // end of this statement, so it must not be kept.
        if (!date.isNull())
            entry.team.BestDatum = dateFromText(date.text().toUtf8().left(63).constData());
        const EntryXmlNode place = findElement(QStringLiteral("OrtBestleistung"), best);
        if (!place.isNull())
            entry.setBestOrt(place.text());
    }
    const EntryXmlNode name = findElement(QStringLiteral("Startername"), kopf);
    entry.setName(name.isNull() ? QString() : name.text());
    return true;
}

// Fills the figures by their stated position, not by their order in the file; gaps are accepted.
// The declared points are required even when there are no figures.
bool KurasXmlImport::readUebungen(const EntryXmlNode& starter, ACCompetitorData& entry)
{
    const EntryXmlNode uebungen = findElement(QStringLiteral("Uebungen"), starter);
    for (EntryXmlNode uebung = uebungen.firstChildElement(QStringLiteral("Uebung")); !uebung.isNull();
         uebung = uebung.nextSiblingElement(QStringLiteral("Uebung"))) {
        const EntryXmlNode order = findElement(QStringLiteral("Reihenfolge"), uebung);
        if (order.isNull()) {
            errorText = tr("keine laufende Nummer");
            return false;
        }
        // Positions count from 1 in the file and from 0 in the entry: "1" is place 0 and "30" is
        // place 29, while "0" and "31" are refused.
        const int place = intFromText(order.text()) - 1;
        if (place < 0 || place > 29) {
            errorText = tr("ungültige Übungsanzahl");
            return false;
        }
        // Tested before the place is written, so that a repeated position ends the import instead
        // of replacing the earlier figure.
        if (!entry.figure(place).isEmpty()) {
            errorText = tr("Übung doppelt definiert");
            return false;
        }
        const EntryXmlNode number = findElement(QStringLiteral("Nr"), uebung);
        if (number.isNull()) {
            errorText = tr("keine Übungs Nummer");
            return false;
        }
        if (!entry.setFigure(place, number.text())) {
            errorText = tr("ungültige Ügungsnummer");
            return false;
        }
    }
    const EntryXmlNode declared = findElement(QStringLiteral("Aufgestellt"), starter);
    if (declared.isNull()) {
        errorText = tr("keine aufgestellten Punkte");
        return false;
    }
    entry.setGiven(pointsFromText(declared.text()));
    return true;
}
