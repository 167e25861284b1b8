/*
 * Reads an entries XML file, plain or compressed, and turns it into clubs, athletes, entries,
 * competition data and judgements. The constructor loads, inflates and parses the file; when it
 * gives up early it leaves the reason in errorText, and the public readers start by testing for a
 * null document. The readers of the entries build on each other and must run in order:
 * readVereine() collects the clubs, readSportler() gives each athlete the ID of a club, and
 * readStarter() looks both up to fill the entries. Each of them walks the same Starter elements
 * again. ImportWettbewerb(), getReglement() and getWertungen() stand apart from that order and
 * read straight from the document.
 */
#include "xmlimport.h"

#include "core/helpers.h"
#include "documents/readbounds.h"
#include "import/xmlreading.h"
#include "model/club.h"
#include "model/competition.h"

#include <QFileInfo>
#include <QtDebug>

#include <zlib.h>

#include <cstring>
#include <map>

// Inflated data is held to the bound for XML bytes, so a small compressed file cannot fill the
// memory.
const qint64 XmlImport::maxInflatedSize = ReadBounds::maxXmlBytes;

namespace {

// dateFromText() takes a C string, so the text is handed over as UTF-8, cut to 63 bytes. The
// temporary byte array lives until the call returns.
QDate dateOfText(const QString& text)
{
    return dateFromText(text.toUtf8().left(63).constData());
}

// A reason for refusing an entry, shown as rich text: the entry's name (as
// a text of the file is shown) above the reason.
QString entryReason(const QString& name, const QString& reason)
{
    if (name.isEmpty())
        return reason;
    return isolatedNameHtml(name) + QStringLiteral("<br>") + reason;
}

// The results lead the caller different ways: NotCompressed lets it parse the bytes as they are,
// while TooLarge ends the import.
enum class Inflated { Done, NotCompressed, TooLarge };

// The inflated bytes of qCompress output (a 4-byte big-endian size, then a
// zlib stream). The bytes are counted as they come: whatever the size says,
// more than limit bytes are refused. Data that zlib could not have made of
// this input, or that is no complete zlib stream, is not compressed data.
Inflated inflateCompressed(const QByteArray& data, qint64 limit, QByteArray* out)
{
    out->clear();
    // Four bytes of size and the two bytes of a zlib header are the least that compressed data can
    // have.
    if (data.size() < 6)
        return Inflated::NotCompressed;
    // The casts to uchar matter where char is signed: a byte from 0x80 up would otherwise be
    // widened to a negative number and spoil the higher bytes. The bytes 00 01 00 00 give 65536.
    const quint32 size = (quint32(uchar(data[0])) << 24) | (quint32(uchar(data[1])) << 16)
                         | (quint32(uchar(data[2])) << 8) | quint32(uchar(data[3]));
    // Deflate cannot shrink data by more than about 1032 to 1, so a larger size cannot be true.
    // For 100 bytes, 96 of them stream, the bound is 96 * 1032 + 64 = 99136. The product is
    // computed in 64 bits and cannot overflow.
    if (size > quint64(data.size() - 4) * 1032u + 64u)
        return Inflated::NotCompressed;
    // Refused before any inflating; the loop below still counts, as the size may be given too
    // small.
    if (qint64(size) > limit)
        return Inflated::TooLarge;
    // Zero initialisation also sets the allocator pointers to null, which makes zlib use its
    // default allocation.
    z_stream stream{};
    // The const is cast away only to fit the field's type; inflate() does not write to its input.
    // The pointer leads into data, which must live until the loop ends.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData() + 4));
    stream.avail_in = uInt(data.size() - 4);
    if (inflateInit(&stream) != Z_OK)
        return Inflated::NotCompressed;
    out->reserve(int(size));
    char buffer[65536];
    Inflated result = Inflated::NotCompressed;
    // The whole input is set once and the output is fetched in pieces of up to 64 KB. The loop
    // ends at the end of the stream, at the limit or at the first status other than Z_OK. That
    // covers input that stops short: with nothing left to read and nothing produced, inflate()
    // reports Z_BUF_ERROR.
    for (;;) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        const int status = ::inflate(&stream, Z_NO_FLUSH);
        // avail_out tells what is still free in the buffer: with 60000 bytes free, 5536 were
        // produced.
        const qint64 produced = qint64(sizeof buffer) - stream.avail_out;
        // Tested before appending, so out never grows beyond the limit.
        if (out->size() + produced > limit) {
            result = Inflated::TooLarge;
            break;
        }
        // Must come before the status is tested, because the call that reports Z_STREAM_END may
        // deliver the last bytes as well.
        out->append(buffer, int(produced));
        if (status == Z_STREAM_END) {
            result = Inflated::Done;
            break;
        }
        if (status != Z_OK)
            break;  // damaged, or the stream ends before it is complete
    }
    // Every way out of the loop leads here, so the memory zlib allocated is released whatever the
    // result.
    inflateEnd(&stream);
    // A partial result is dropped: the caller gets either the complete data or none.
    if (result != Inflated::Done)
        out->clear();
    return result;
}

int attributeNumber(const EntryXmlNode& element, const char* name)
{
    return intFromText(element.attribute(QLatin1String(name)));
}

// Both callers pass a mark that starts out as zeros. Marks for the start and the end are read
// without P, which then stays 0.
void readFaults(const EntryXmlNode& element, WertungMark_t& mark, bool withP)
{
    mark.X = quint8(attributeNumber(element, "X"));
    mark.W = quint8(attributeNumber(element, "W"));
    mark.S = quint8(attributeNumber(element, "S"));
    mark.O = quint8(attributeNumber(element, "O"));
    if (withP)
        mark.P = quint8(attributeNumber(element, "P"));
}

} // namespace

// Does the whole loading, so a caller can tell from errorText whether the file is usable. Each
// early return comes before the document is ready for the readers.
XmlImport::XmlImport(const QString& fileName)
    : MeldeImporter(fileName)
{
    file.setFileName(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        errorText = tr("file couldn't be opened");
        return;
    }
    QByteArray bytes;
    if (!readEntryFile(file, bytes, errorText))
        return;
    // The ending of the name alone decides whether inflating is tried, in upper or lower case; any
    // other file goes to the parser as it is.
    if (fileName.endsWith(QLatin1String("xqz"), Qt::CaseInsensitive)) {
        // Inflated in memory; when the bytes are no compressed data they are
        // parsed as they are and rejected by the parser.
        QByteArray inflated;
        switch (inflateCompressed(bytes, maxInflatedSize, &inflated)) {
        case Inflated::Done:
            qDebug("open compressed file");
            // Swapping hands the data over without copying it.
            bytes.swap(inflated);
            break;
        case Inflated::TooLarge:
            errorText = ReadBounds::tooLargeText(fileName);
            return;
        case Inflated::NotCompressed:
            break;
        }
    }
    if (!parseEntryXml(document, bytes, errorText, "XmlImport", fileName))
        return;
    // Well-formed XML can still be some other format; the element "Meldung" is what marks a file
    // of this one.
    if (getNode(QStringLiteral("Meldung")).isNull()) {
        errorText = tr("Die Datei enthält nicht das erwartete Datenformat.<br>Wahrscheinlich handelt es sich um eine "
                       "<b>BDR/Kuras XML</b> Meldung.");
        // Clearing makes the document null, so a reader called in spite of the error returns at
        // once.
        document.clear();
        return;
    }
    qDebug().noquote() << "XML-Version: " << getNode(QStringLiteral("Version")).text();
}

XmlImport::~XmlImport()
{
    file.close();
}

EntryXmlNode XmlImport::getNode(const QString& tag) const
{
    return findXmlElement(tag, document.document());
}

EntryXmlNode XmlImport::getNode(const QString& tag, const EntryXmlNode& parent) const
{
    return findXmlElement(tag, parent);
}

// Shared by the three readers of clubs, athletes and entries, so that they see the same entries in
// the same order. Without "Startpositionen" they are meant to find no entry and report failure
// through their empty lists.
QList<EntryXmlNode> XmlImport::starterElements() const
{
    return childElements(getNode(QStringLiteral("Startpositionen")), QStringLiteral("Starter"));
}

// Sets only the name and the Verband, both emptied first because callers reuse one Club for many
// nodes. The contact is left alone, and readVereine() relies on that. False means no club name was
// found; the Verband may be set even then.
bool XmlImport::readClub(const EntryXmlNode& node, Club& club) const
{
    club.setName(QString());
    club.Verband.clear();
    const EntryXmlNode verband = getNode(QStringLiteral("Verband"), node);
    if (!verband.isNull())
        club.Verband = verband.text();
    const EntryXmlNode verein = getNode(QStringLiteral("Verein"), node);
    if (verein.isNull())
        return false;
    // simplified() trims the name and reduces each run of white space to one blank, so "RV  Muster
    // " and "RV Muster" are the same club.
    club.setName(verein.text().simplified());
    // An empty club name names no club.
    return !club.Name.isEmpty();
}

// The first pass over the entries. The contact is read into club before the loop, and since
// readClub() does not touch it, each club handed to addVerein() carries it. False for a file
// without entries.
bool XmlImport::readVereine()
{
    if (document.isNull())
        return false;
    vereine.clear();
    Club club;
    const EntryXmlNode contact = getNode(QStringLiteral("Verantwortlich"));
    for (EntryXmlNode child = contact.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        const QString text = child.text();
        if (tag == QLatin1String("Name")) {
            club.contact.setName(text);
        } else if (tag == QLatin1String("Strasse")) {
            club.contact.setStr(text);
        } else if (tag == QLatin1String("Ort")) {
            // Only the first slash divides: "12345/Stadt/Ortsteil" gives the postcode "12345" and
            // the place "Stadt/Ortsteil". A text without a slash is taken as the place alone.
            const QStringList parts = text.split(QLatin1Char('/'));
            if (parts.size() >= 2) {
                club.contact.setPLZ(parts.first());
                club.contact.setOrt(parts.mid(1).join(QLatin1Char('/')));
            } else {
                club.contact.setOrt(text);
            }
        } else if (tag == QLatin1String("Telefon")) {
            club.contact.setTel(text);
        } else if (tag == QLatin1String("Fax")) {
            club.contact.setFax(text);
        } else if (tag == QLatin1String("Email")) {
            club.contact.setEmail(text);
        }
    }

    for (const EntryXmlNode& starter : starterElements()) {
        // Every entry must lead to a club name; one without it ends the reading of the whole file.
        if (!readClub(starter, club)) {
            errorText = tr("Zuordnung des Vereins fehlgeschlagen.");
            return false;
        }
        addVerein(club);
        const EntryXmlNode kopf = getNode(QStringLiteral("Kopfdaten"), starter);
        // Riders and substitutes may name clubs of their own, which must be known before
        // readSportler() looks them up. Children without a club are passed over, which is no
        // error.
        for (EntryXmlNode child = kopf.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (readClub(child, club))
                addVerein(club);
        }
    }
    // Logos name their club, so they can be assigned only when all clubs have been collected.
    readLogos();
    return !vereine.isEmpty();
}

void XmlImport::readLogos()
{
    // The first club of each name, found by a search in the names' order:
    // a logo costs the same whatever clubs the file lists.
    std::map<QString, int> clubs;
    for (int i = 0; i < vereine.size(); ++i)
        clubs.emplace(vereine.at(i).Name, i);
    // Goes on from the first logo through all nodes after it on the same level, so text and
    // elements that name no club have to be skipped.
    for (EntryXmlNode node = getNode(QStringLiteral("Logo")); !node.isNull(); node = node.nextSibling()) {
        const EntryXmlNode logo = node.toElement();
        if (logo.isNull() || !logo.hasAttribute(QLatin1String("Verein")))
            continue;
        const QString name = logo.attribute(QLatin1String("Verein"));
        const auto club = clubs.find(name);
        // A logo for a club that no entry names is ignored, not refused.
        if (club == clubs.end())
            continue;
        vereine[club->second].logo.setPng(QByteArray::fromBase64(logo.text().toLatin1()));
        qDebug().noquote() << "Logo impoted" << name;
    }
}

// Gives 0 when the entry has no club name or its club was not found, with errorText already set,
// so callers only need to stop. Afterwards club holds the entry's club until the next readClub()
// overwrites it.
int XmlImport::starterClubId(const EntryXmlNode& starter, Club& club)
{
    const int id = readClub(starter, club) ? findVerein(club) : 0;
    if (id == 0) {
        qWarning().noquote() << "unknown Verein: " + club.Name;
        errorText = tr("unbekannter Verein");
    }
    return id;
}

// The second pass, which needs the clubs of readVereine(). Collects riders and substitutes alike,
// since an athlete's role belongs to the entry and is read by readStarter().
bool XmlImport::readSportler()
{
    if (document.isNull())
        return false;
    Club club;
    Athlete person;
    for (const EntryXmlNode& starter : starterElements()) {
        const int entryClub = starterClubId(starter, club);
        if (entryClub == 0)
            return false;
        const EntryXmlNode kopf = getNode(QStringLiteral("Kopfdaten"), starter);
        for (EntryXmlNode child = kopf.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            if (child.tagName() != QLatin1String("Sportler") && child.tagName() != QLatin1String("Substitute"))
                continue;
            // A person with nothing to identify them is passed over in this pass; readStarter()
            // refuses the file for the same person.
            if (!readPerson(child, person))
                continue;
            // A club named by the athlete counts if it is known, else the club of the entry.
            // readStarter() follows the same rule, so that its search meets the athletes stored
            // here. entryClub was fetched before, because readClub() overwrites club.
            const int own = readClub(child, club) ? findVerein(club) : 0;
            person.Verein = own != 0 ? own : entryClub;
            if (!addSportler(person)) {
                errorText = tr("Zuordnung der Sportler fehlgeschlagen.");
                return false;
            }
        }
    }
    return !sportler.isEmpty();
}

// Clears person first, so one object can serve for many nodes. The result tells whether a name, a
// licence element or a nation with text was found; a birth date or gender alone does not make a
// person.
bool XmlImport::readPerson(const EntryXmlNode& node, Athlete& person) const
{
    person.clear();
    bool read = false;
    const EntryXmlNode first = getNode(QStringLiteral("Vorname"), node);
    const EntryXmlNode last = getNode(QStringLiteral("Nachname"), node);
    const EntryXmlNode name = getNode(QStringLiteral("Name"), node);
    // The two separate parts are preferred, as they need no splitting. The whole name is used only
    // when one of them is missing.
    if (!first.isNull() && !last.isNull()) {
        person.setVorname(first.text());
        person.setNachname(last.text());
        read = true;
    } else if (!name.isNull()) {
        person.setName(name.text());
        read = true;
    }
    const EntryXmlNode licence = getNode(QStringLiteral("Lizenznummer"), node);
    if (!licence.isNull()) {
        // Blanks that group the digits are removed: "123 456 789 01" becomes "12345678901".
        person.uciId = licence.text().remove(QLatin1Char(' '));
        read = true;
    }
    const EntryXmlNode nation = getNode(QStringLiteral("Nation"), node);
    if (!nation.isNull() && !nation.text().isEmpty()) {
        person.setNation(nation.text());
        read = true;
    }
    const EntryXmlNode year = getNode(QStringLiteral("Jahrgang"), node);
    // The year carries the date: without "Jahrgang" the day and month in "Geb" are not looked at.
    if (!year.isNull()) {
        const EntryXmlNode geb = getNode(QStringLiteral("Geb"), node);
        const auto given = [&geb](const char* attribute) {
            return !geb.isNull() && geb.hasAttribute(QLatin1String(attribute));
        };
        // A missing day or month is read as 1, so that a valid date can be made. The year 1990
        // alone gives 1 January 1990, marked as Year; with month 5 and no day it gives 1 May 1990,
        // marked as MonthAndYear.
        const auto part = [&geb, &given](const char* attribute) {
            return given(attribute) ? intFromText(geb.attribute(QLatin1String(attribute))) : 1;
        };
        person.birthDate = QDate(intFromText(year.text()), part("Monat"), part("Tag"));
        // What the file lacks was filled in: the date tells only the parts
        // it gave (a day without its month tells nothing of either).
        person.birthDateParts = !given("Monat") ? DateParts::Year
                                : !given("Tag") ? DateParts::MonthAndYear
                                                : DateParts::Whole;
    }
    const EntryXmlNode gender = getNode(QStringLiteral("Geschlecht"), node);
    // Without the element the gender stays as clear() left it.
    if (!gender.isNull())
        person.gender = genderFromXmlText(gender.text());
    return read;
}

// The third pass, which needs the clubs and athletes of the two before it. The first problem ends
// it with false, although entries merged earlier are by then already in the list.
bool XmlImport::readStarter()
{
    if (document.isNull())
        return false;
    int counter = 1;
    Club club;
    Athlete person;
    ACCompetitorData entry;
    for (const EntryXmlNode& starter : starterElements()) {
        const int entryClub = starterClubId(starter, club);
        if (entryClub == 0)
            return false;
        // One object serves for all entries, so the team, exercises and numbers of the one before
        // must go first.
        entry.clear();
        entry.Verein = entryClub;
        // Entries are numbered from 1 in the order of the file.
        entry.ID = counter;
        const EntryXmlNode kopf = getNode(QStringLiteral("Kopfdaten"), starter);
        if (!readHeader(kopf, entry))
            return false;
        qDebug().noquote() << "got HeaderData for:" << entry.WbName;
        for (EntryXmlNode child = kopf.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            const QString tag = child.tagName();
            if (tag == QLatin1String("TeamName")) {
                entry.team.setName(child.text());
                qDebug().noquote() << "Teamname:" << entry.team.Name;
            } else if (tag == QLatin1String("TeamMail")) {
                entry.team.Email = child.text();
                qDebug().noquote() << "Team email:" << entry.team.Email;
            } else if (tag == QLatin1String("Sportler") || tag == QLatin1String("Substitute")) {
                // Here an unreadable person is an error: skipping one would leave a gap in the
                // line-up without notice.
                if (!readPerson(child, person)) {
                    qWarning("inv. sportler");
                    errorText = tr("nicht decodierbare Sporter data");
                    return false;
                }
                // The same choice of club as in readSportler(), since the search below compares
                // with what was stored there.
                const int own = readClub(child, club) ? findVerein(club) : 0;
                if (own != 0) {
                    person.Verein = own;
                    // A rider from a club other than the entry's sets the entry's club to 0,
                    // because the line-up no longer belongs to one club.
                    if (own != entry.getClubId())
                        entry.Verein = 0;
                } else {
                    // Taken from entryClub and not from entry.Verein, which an earlier rider may
                    // already have set to 0.
                    person.Verein = entryClub;
                }
                const int id = findSportler(person);
                if (id == 0) {
                    qWarning().noquote() << "inv. sportler '" + person.displayName() + "' Id=" << person.ID
                                         << "VereinID=" << person.Verein;
                    errorText = tr("invalid Sporter reference");
                    return false;
                }
                // The athletes are added in the order of the file, so the order of the riders
                // there becomes that of the team.
                if (tag == QLatin1String("Substitute"))
                    entry.team.addSubstitute(id);
                else
                    entry.team.addRegular(id);
            }
        }
        // The order counts: only an entry whose exercises were read completely is passed on to
        // mergeCompetitor().
        if (!readUebungen(starter, entry) || !mergeCompetitor(entry))
            return false;
        ++counter;
    }
    // After the loop the name starter means the importer's list of entries again; inside it, it
    // meant the XML element. A file with a single entry may give the start number through its file
    // name: a number from 101 to 999 is used, so 205 is taken while 100 and 1000 are not, and a
    // number given in the file itself is kept.
    if (starter.size() == 1) {
        const int number = intFromText(QFileInfo(fileName).fileName());
        qDebug("one starter, nr=%d", number);
        if (number >= 101 && number <= 999 && starter.first().StartNr == 0)
            starter.first().StartNr = number;
    }
    return !starter.isEmpty();
}

// Fills in class, best result, name and start number. It fails only for an invalid age class
// letter or, where the letters are not both there, a missing discipline; whatever else is absent
// keeps an empty value.
bool XmlImport::readHeader(const EntryXmlNode& kopf, ACCompetitorData& entry)
{
    // Gender and age class come from their letters where the head gives
    // both; the discipline is read only where it does not.
    const EntryXmlNode gender = getNode(QStringLiteral("Geschlecht"), kopf);
    const EntryXmlNode ageClass = getNode(QStringLiteral("AK"), kopf);
    if (!gender.isNull() && !ageClass.isNull()) {
        entry.setGender(genderFromXmlText(gender.text()));
        const QString letter = ageClass.text().simplified();
        static const char letters[] = "DCBASJE";
        // Checking the length first keeps at(0) off an empty text, and the bound of 128 admits
        // ASCII characters only.
        const char* found =
            letter.size() == 1 && letter.at(0).unicode() < 128 ? strchr(letters, letter.at(0).toLatin1()) : nullptr;
        // strchr() also finds the zero that ends the string, so a match on that zero has to be
        // ruled out separately.
        if (!found || !*found) {
            errorText = entryReason(getNode(QStringLiteral("WBName"), kopf).text(), tr("ungültige Altersklasse"));
            return false;
        }
        // Position plus one, the reverse of ageClassLetter() in the export: "A" stands at index 3
        // and gives class 4.
        entry.setAgeClass(int(found - letters) + 1);
    } else {
        const EntryXmlNode discipline = getNode(QStringLiteral("Disziplin"), kopf);
        if (discipline.isNull()) {
            errorText = entryReason(getNode(QStringLiteral("WBName"), kopf).text(), tr("keine Disziplin"));
            return false;
        }
        classFromText(entry, discipline.text());
    }

    // These values remain when the head names no best result, or only some parts of one.
    entry.team.BestDatum = QDate();
    entry.team.Best = 0;
    entry.team.BestOrt.clear();
    const EntryXmlNode best = getNode(QStringLiteral("Bestleistung"), kopf);
    if (!best.isNull()) {
        const EntryXmlNode bestPoints = getNode(QStringLiteral("Punkte"), best);
        if (!bestPoints.isNull())
            entry.team.Best = quint16(pointsFromText(bestPoints.text()));
        const EntryXmlNode date = getNode(QStringLiteral("Datum"), best);
        if (!date.isNull()) {
            // The date may lack its day or its month, counted from the front: "12.05.2010" is
            // complete, "05.2010" becomes 1 May 2010 and "2010" becomes 1 January 2010. Empty
            // parts are dropped, so "..2010" counts as a year alone. With more than three parts
            // the best result has no date.
            const QStringList parts = date.text().split(QLatin1Char('.'), Qt::SkipEmptyParts);
            if (parts.size() == 3)
                entry.team.BestDatum = QDate(intFromText(parts[2]), intFromText(parts[1]), intFromText(parts[0]));
            else if (parts.size() == 2)
                entry.team.BestDatum = QDate(intFromText(parts[1]), intFromText(parts[0]), 1);
            else if (parts.size() == 1)
                entry.team.BestDatum = QDate(intFromText(parts[0]), 1, 1);
            if (!entry.team.BestDatum.isValid())
                entry.team.BestDatum = QDate();
        }
        const EntryXmlNode place = getNode(QStringLiteral("Ort"), best);
        if (!place.isNull())
            entry.setBestOrt(place.text());
    }
    entry.WbName = getNode(QStringLiteral("WBName"), kopf).text();
    const EntryXmlNode number = getNode(QStringLiteral("Startnummer"), kopf);
    if (!number.isNull()) {
        bool ok = false;
        // The whole text must be a decimal number: "12a" fails and gives 0, which stands for no
        // start number.
        const int value = number.text().toInt(&ok, 10);
        entry.StartNr = ok ? value : 0;
        qDebug("StartNumber=%d ok=%d", entry.StartNr, int(ok));
    }
    return true;
}

// Puts each exercise into the place its number names, so the elements may come in any order and
// leave gaps. On failure the entry is partly filled, and readStarter() gives it up.
bool XmlImport::readUebungen(const EntryXmlNode& starter, ACCompetitorData& entry)
{
    const EntryXmlNode bogen = getNode(QStringLiteral("Wertungsbogen"), starter);
    // Takes only direct children of "Wertungsbogen", because the judgements use the tag "Uebung"
    // for their marks as well.
    for (EntryXmlNode uebung = bogen.firstChildElement(QStringLiteral("Uebung")); !uebung.isNull();
         uebung = uebung.nextSiblingElement(QStringLiteral("Uebung"))) {
        const EntryXmlNode number = getNode(QStringLiteral("LaufendeNummer"), uebung);
        if (number.isNull()) {
            errorText = tr("keine laufende Nummer");
            return false;
        }
        const int slot = intFromText(number.text());
        // Numbers run from 1 to 30 and places from 0 to 29; the check keeps slot - 1 within that
        // range.
        if (slot < 1 || slot > 30) {
            errorText = entryReason(entry.WbName, tr("ungültige Übungsanzahl"));
            return false;
        }
        // A place already filled means that the number came twice. The second exercise is refused,
        // since nothing tells which of them is meant.
        if (!entry.figure(slot - 1).isEmpty()) {
            errorText = entryReason(entry.WbName, tr("Übung doppelt definiert"));
            return false;
        }
        const EntryXmlNode code = getNode(QStringLiteral("Uebungsnummer"), uebung);
        if (code.isNull()) {
            errorText = entryReason(entry.WbName, tr("keine Übungs Nummer"));
            return false;
        }
        const QString text = code.text();
        // An empty code is allowed and leaves the place free, so a later element may still use the
        // same number.
        if (text.isEmpty())
            continue;
        if (!entry.setFigure(slot - 1, text)) {
            errorText = entryReason(entry.WbName, tr("ungültige Ügungsnummer"));
            qDebug().noquote() << "decodeFigures failed:" << slot - 1 << text;
            return false;
        }
    }
    // Required even for an entry without any exercise.
    const EntryXmlNode declared = getNode(QStringLiteral("Aufgestellt"), starter);
    if (declared.isNull()) {
        errorText = entryReason(entry.WbName, tr("keine aufgestellten Punkte"));
        return false;
    }
    entry.setGiven(pointsFromText(declared.text()));
    return true;
}

// The four elements must exist, though name, place and organiser may be empty; the date must be
// valid. The fields are filled one after the other, so after false the competition may be partly
// set and should not be used.
bool XmlImport::ImportWettbewerb(Competition& competition)
{
    if (document.isNull())
        return false;
    qDebug("XmlImport::ImportWettbewerb");
    const EntryXmlNode wettkampf = getNode(QStringLiteral("Wettkampf"));
    const EntryXmlNode name = getNode(QStringLiteral("Name"), wettkampf);
    if (name.isNull())
        return false;
    competition.Name = name.text();
    qDebug().noquote() << "Wettkampf=" << competition.Name;
    const EntryXmlNode place = getNode(QStringLiteral("Ort"), wettkampf);
    if (place.isNull())
        return false;
    competition.Ort = place.text();
    const EntryXmlNode organiser = getNode(QStringLiteral("Ausrichter"), wettkampf);
    if (organiser.isNull())
        return false;
    competition.Veranstalter = organiser.text();
    const EntryXmlNode date = getNode(QStringLiteral("Datum"), wettkampf);
    if (date.isNull())
        return false;
    competition.date = dateOfText(date.text());
    return competition.date.isValid();
}

// Gives the year of the regulations the file was made with: 2006 without a document or without the
// element, and 0 when the element's text is no date.
int XmlImport::getReglement()
{
    if (document.isNull())
        return 2006;
    const EntryXmlNode reglement = getNode(QStringLiteral("Reglement"));
    if (reglement.isNull())
        return 2006;
    const QDate date = dateOfText(reglement.text());
    int year = date.isValid() ? date.year() : 0;
    const EntryXmlNode program = getNode(QStringLiteral("Programm"));
    const EntryXmlNode release = getNode(QStringLiteral("Release"));
    // Files of this one program release count as 2012, whatever date they give; both texts must
    // match exactly.
    if (!program.isNull() && program.text() == QLatin1String("Velto") && !release.isNull()
        && release.text() == QLatin1String("2.0.9.27"))
        year = 2012;
    qDebug().noquote() << "Reglement-Version: " + reglement.text() + " --> " + QString::number(year);
    return year;
}

// The result is 1 when judgements were found and 0 when not, so it is no count. Without a document
// the list is left as it was; otherwise its old content is dropped first.
int XmlImport::getWertungen(WertungList& list)
{
    if (document.isNull())
        return 0;
    list.clear();
    // The list owns the judgements created with new below and deletes them itself.
    list.autoDelete = true;
    // Walks the first sheet found and the nodes after it on the same level, which are the sheets
    // of one entry.
    for (EntryXmlNode node = getNode(QStringLiteral("Wertungsblatt")); !node.isNull(); node = node.nextSibling()) {
        Wertung_t prepared;
        // The zeros carry meaning later on: State 0 means that no status was recognised, and LFD 0
        // marks a free place for a tactical mark.
        memset(&prepared, 0, sizeof(prepared));
        const EntryXmlNode wettkampf = getNode(QStringLiteral("Wettkampf"), node);
        if (!wettkampf.attribute(QLatin1String("Name")).isEmpty())
            qDebug().noquote() << "Wettkampf=" << wettkampf.attribute(QLatin1String("Name"));
        const EntryXmlNode obmann = getNode(QStringLiteral("Obmann"), node);
        if (!obmann.attribute(QLatin1String("Name")).isEmpty())
            toCharBuffer(prepared.Obmann, obmann.attribute(QLatin1String("Name")), 32);
        const EntryXmlNode status = getNode(QStringLiteral("Status"), node);
        if (!status.isNull()) {
            // The state is the index plus one, so "Abgeschlossen" at index 3 gives 4. The null
            // holds the place of state 3, which has no text, and must stay for the later numbers
            // to be right.
            static const char* const states[] = {"Aktiv", "Abgebrochen", nullptr, "Abgeschlossen", "Attest", "Fehlt"};
            const QString text = status.text();
            for (int i = 0; i < 6; ++i) {
                if (states[i] && text == QLatin1String(states[i]))
                    prepared.State = i + 1;
            }
            if (prepared.State == 0)
                qDebug().noquote() << "unknown WertungsSate=" + text;
            qDebug().noquote() << "WertungsSate=" + text + " => " + QString::number(prepared.State);
        }
        // Compared after the loop to see whether this sheet added a judgement of its own.
        const int before = list.size();
        for (EntryXmlNode wertung = node.firstChildElement(QStringLiteral("Wertung")); !wertung.isNull();
             wertung = wertung.nextSiblingElement(QStringLiteral("Wertung"))) {
            // Each jury starts from a copy of what the sheet says for all of them, so the status
            // and Obmann are in every judgement.
            Wertung_t judgement = prepared;
            if (readJudgement(wertung, judgement))
                list.append(new Wertung_t(judgement));
        }
        // A sheet without a usable judgement, such as one that only says "Fehlt", still yields one
        // entry, so its state is not lost.
        if (list.size() == before) {
            qDebug("no Kampfrichter found, adding at least the State...");
            list.append(new Wertung_t(prepared));
        }
        qDebug("-------------------");
    }
    qDebug("%d Wertungen found!", list.size());
    return list.isEmpty() ? 0 : 1;
}

// Missing elements leave the values the caller prepared. After false the judgement may be partly
// filled; the caller works on a copy and drops it.
bool XmlImport::readJudgement(const EntryXmlNode& wertung, Wertung_t& judgement) const
{
    const int jury = attributeNumber(wertung, "Kampfgericht");
    if (jury < 0 || jury > 3)
        return false;
    judgement.Gericht = jury;
    qDebug("\tKampfgericht=%d", jury);
    // A mark that cannot be placed makes the result false, but reading goes on, so the log shows
    // every such mark of the judgement and not just the first.
    bool ok = true;
    for (EntryXmlNode child = wertung.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        const QString name = child.attribute(QLatin1String("Name"));
        // pointsFromText() gets a C string, cut to 31 bytes. The reference to child is good only
        // within this round of the loop, where the lambda is used.
        const auto pointsOf = [&child](const char* attribute) {
            return pointsFromText(child.attribute(QLatin1String(attribute)).toUtf8().left(31).constData());
        };
        if (tag == QLatin1String("Ansager")) {
            if (!name.isEmpty())
                toCharBuffer(judgement.Ansager, name, 32);
        } else if (tag == QLatin1String("Schreiber")) {
            if (!name.isEmpty())
                toCharBuffer(judgement.Schreiber, name, 32);
        } else if (tag == QLatin1String("Abzug")) {
            judgement.AbzugSchw = pointsOf("Schw");
            judgement.AbzugAusf = pointsOf("Ausf");
            // The tactical sum is only logged; the tactical marks themselves come from the
            // elements "Taktisch".
            qDebug("\tAbzug: %d %d %d", judgement.AbzugAusf, pointsOf("Taktisch"), judgement.AbzugSchw);
        } else if (tag == QLatin1String("Uebung")) {
            const int number = attributeNumber(child, "LfdNr");
            // Numbers 1 to 30 lead to index 0 to 29, so the check keeps the access below inside
            // that range.
            if (number < 1 || number > 30) {
                qDebug("LfdNr = %d OUT OF RANGE!", number);
                ok = false;
                continue;
            }
            readFaults(child, judgement.Uebung[number - 1], true);
        } else if (tag == QLatin1String("VorStart")) {
            readFaults(child, judgement.A, false);
        } else if (tag == QLatin1String("NachEnde")) {
            readFaults(child, judgement.E, false);
        } else if (tag == QLatin1String("Taktisch")) {
            WertungTactical_t* free = nullptr;
            // The loop variable must be a reference, so that free points into the judgement itself
            // and not at a copy.
            for (WertungTactical_t& entry : judgement.T) {
                if (entry.LFD == 0) {
                    free = &entry;
                    break;
                }
            }
            if (!free) {
                qDebug("too many taktische Wertungen!");
                ok = false;
                continue;
            }
            // A number other than 0 is what marks the place as taken for the next search.
            free->LFD = quint8(attributeNumber(child, "LfdNr"));
            free->CNT = quint8(attributeNumber(child, "Anzahl"));
            free->PKT = pointsOf("Pkt");
        } else {
            // An unknown element is logged and passed over, so files with additional elements can
            // still be read.
            qDebug("\tTag='%s'", qPrintable(tag));
        }
    }
    return ok;
}
