/*
 * Builds an XML document of score sheets as a DOM tree in memory and writes it to the file in one
 * piece at the end. The constructor creates the root element; the first sheet exported adds the
 * competition and contact data and then the list of positions, and each sheet appends one Starter
 * with its judgements below that list. The number of sheets is known only at the end, so
 * documentBytes() fills it in when it turns the tree into bytes. finish() saves those bytes, and
 * the destructor calls it unless finish() or discard() came first. Without a file name the
 * document stays null, which the methods that add to it or write it test for.
 */
#include "xmlexporter.h"

#include "core/helpers.h"
#include "core/logfile.h"
#include "core/reglementdb.h"
#include "core/siteaddresses.h"
#include "core/usermessages.h"
#include "model/acjudgementdata.h"
#include "model/club.h"
#include "model/meldelistedb.h"
#include "model/wertunglistedb.h"
#include "sheets/accompetitorsheet.h"
#include "sheets/wertungsbogen.h"

#include <QBuffer>
#include <QDate>
#include <QTextCodec>
#include <QTextStream>

namespace {

// Written as element "Version" of each document; XmlImport only logs it and accepts a file with
// any value.
const char* const formatVersion = "20030602";

// Letter 1 of the string stands for class 1, so class 4 gives "A". XmlImport::readHeader() turns
// the letter back through the same string, so the two must keep the same order. A class outside 1
// to 7 gives "?", which the import refuses as an invalid age class.
QString ageClassLetter(int ageClass)
{
    static const char letters[] = "DCBASJE";
    return QString(QLatin1Char(ageClass >= 1 && ageClass <= 7 ? letters[ageClass - 1] : '?'));
}

QString genderLetter(int gender)
{
    return QString(QLatin1Char(sexToChar(gender)));
}

QString points(int hundredths)
{
    return QString::fromLatin1(formatPoints(hundredths));
}

// An invalid date gives an empty text, so the element around it is still written, but empty.
QString exportedDate(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// XmlImport::getWertungen() compares the status with these very words, so a change must be made in
// both places. Any other state gives an empty text, which the import reads as state 0.
QString stateText(int state)
{
    switch (state) {
    case JudgementAborted:
        return QStringLiteral("Abgebrochen");
    case JudgementFinal:
        return QStringLiteral("Abgeschlossen");
    case JudgementAttest:
        return QStringLiteral("Attest");
    case JudgementAbsent:
        return QStringLiteral("Fehlt");
    default:
        return QString();
    }
}

// QDom nodes are handles to shared data: parent can be passed by value and still changes the tree,
// and the returned element can be filled after it was appended.
QDomElement addElement(QDomDocument& doc, QDomNode parent, const QString& tag)
{
    QDomElement element = doc.createElement(tag);
    parent.appendChild(element);
    return element;
}

// The text goes in as a text node, so characters such as "<" and "&" are escaped when the document
// is saved. An empty text still leaves the element itself in the file.
QDomElement addText(QDomDocument& doc, QDomNode parent, const QString& tag, const QString& text)
{
    QDomElement element = addElement(doc, parent, tag);
    element.appendChild(doc.createTextNode(text));
    return element;
}

// Writes the name both whole and in its two parts; XmlImport::readPerson() prefers the parts and
// takes the whole name only when one of them is missing.
void addPerson(QDomDocument& doc, QDomElement parent, const ExpandedAthlete& athlete, bool withClub)
{
    const QDate birth = athlete.birthDate;
    addText(doc, parent, QStringLiteral("Lizenznummer"), athlete.uciId.text);
    addText(doc, parent, QStringLiteral("Nation"), athlete.Nation);
    // An invalid birth date gives the year 0 and, below, day and month 0. The date is split over
    // two elements, the year in "Jahrgang" and day and month in "Geb", and the import puts it
    // together again from both.
    addText(doc, parent, QStringLiteral("Jahrgang"), QString::number(birth.isValid() ? birth.year() : 0));
    addText(doc, parent, QStringLiteral("Name"), athlete.displayName());
    addText(doc, parent, QStringLiteral("Vorname"), athlete.Vorname);
    addText(doc, parent, QStringLiteral("Nachname"), athlete.Nachname);
    addText(doc, parent, QStringLiteral("Geschlecht"), genderLetter(athlete.gender));
    QDomElement geb = addElement(doc, parent, QStringLiteral("Geb"));
    geb.setAttribute(QStringLiteral("Tag"), birth.isValid() ? birth.day() : 0);
    geb.setAttribute(QStringLiteral("Monat"), birth.isValid() ? birth.month() : 0);
    // The club is given per person only where the head of the entry names none, as exportSheet()
    // does for a team of several clubs.
    if (withClub) {
        addText(doc, parent, QStringLiteral("Verein"), athlete.clubName);
        addText(doc, parent, QStringLiteral("Verband"), athlete.clubVerband);
    }
}

} // namespace

XmlExporter::XmlExporter(const QString& fileName, int count, int vereinId, bool compress)
    : MeldeExporter(fileName, count, vereinId), compress(compress)
{
    // It is createElement() below that makes the document non-null, so returning before it is what
    // marks an exporter that writes nothing.
    if (fileName.isEmpty())
        return;
    root = document.createElement(QStringLiteral("Meldung"));
    document.appendChild(root);
    addText(document, root, QStringLiteral("Version"), QLatin1String(formatVersion));
    addText(document, root, QStringLiteral("Datum"), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
}

// Inside a destructor the call reaches this class's finish(), not an override of a derived class.
// Its result is dropped, as finish() has already shown a failure to the user.
XmlExporter::~XmlExporter()
{
    if (!finished)
        finish();
}

// Builds a temporary sheet in the newer form and leaves all writing to exportSheet(), so both
// kinds of sheet come out in the same layout.
bool XmlExporter::exportWertungsbogen(Wertungsbogen& sheet)
{
    ACCompetitorSheet work(sheet.meldeDB, sheet.reglement, Competition());
    if (headerPending) {
        WertungsbogenHeader header;
        sheet.getHeader(header, nullptr);
        work.setWettkampf(header.wettkampf);
    }
    if (sheet.starter)
        work.setCompetitor(ACCompetitorData(*sheet.starter));
    // The order of the judgements is kept, because writeJudgements() groups neighbours; empty
    // places in the list are left out.
    for (const Wertung_t* judgement : qAsConst(sheet.wertungen.items)) {
        if (judgement)
            work.judgements.append(ACJudgementData(*judgement));
    }
    return exportSheet(work);
}

// Runs once, before "Startpositionen" is created, so that the data common to all sheets stands
// ahead of the entries in the file.
void XmlExporter::writeHeader(ACCompetitorSheet& sheet)
{
    QDomElement software = addElement(document, root, QStringLiteral("Software"));
    addText(document, software, QStringLiteral("Programm"), QStringLiteral("Kavo2008-Qt"));
    addText(document, software, QStringLiteral("Release"), QStringLiteral("4.4.7.2"));
    // Without this element XmlImport::getReglement() falls back to 2006.
    if (sheet.reglement)
        addText(document, software, QStringLiteral("Reglement"), sheet.reglement->version());

    const Competition& competition = sheet.getWettkampf();
    QDomElement wettkampf = addElement(document, root, QStringLiteral("Wettkampf"));
    addText(document, wettkampf, QStringLiteral("Name"), sqlSafe(competition.Name));
    addText(document, wettkampf, QStringLiteral("Ort"), sqlSafe(competition.Ort));
    addText(document, wettkampf, QStringLiteral("Ausrichter"), sqlSafe(competition.Veranstalter));
    addText(document, wettkampf, QStringLiteral("Datum"), exportedDate(competition.date));

    if (vereinId != 0) {
        Club club;
        // After a failed read the club is reset, so that nothing half read reaches the file; the
        // contact element is then written with the values of an empty club.
        if (!sheet.meldeDB || !sheet.meldeDB->getVerein(club, vereinId, false))
            club = Club();
        const Athlete& contact = club.contact;
        QDomElement person = addElement(document, root, QStringLiteral("Verantwortlich"));
        addText(document, person, QStringLiteral("Name"), contact.displayName());
        addText(document, person, QStringLiteral("Strasse"), contact.Str);
        // The import divides this text at its first slash: "12345/Stadt" gives back the postcode
        // "12345" and the place "Stadt", and a slash inside the place survives.
        addText(document, person, QStringLiteral("Ort"), contact.PLZ + QLatin1Char('/') + contact.Ort);
        addText(document, person, QStringLiteral("Telefon"), contact.Tel);
        addText(document, person, QStringLiteral("Fax"), contact.Fax);
        addText(document, person, QStringLiteral("Email"), contact.Email);
    }
    headerPending = false;
}

// The steps depend on their order: the common header first, then the list of positions, then the
// Starter with its head, its exercises and its judgements. The count is raised last, so it tells
// the number of Starter elements completed.
bool XmlExporter::exportSheet(ACCompetitorSheet& sheet)
{
    if (document.isNull())
        return false;
    if (headerPending)
        writeHeader(sheet);
    // Created with the first sheet, so a document without sheets has no such element. "Anzahl" is
    // added empty as its first child to hold its place until documentBytes() fills it in. The
    // count starts again from 0, whatever the constructor was given.
    if (positions.isNull()) {
        positions = addElement(document, root, QStringLiteral("Startpositionen"));
        addElement(document, positions, QStringLiteral("Anzahl"));
        count = 0;
    }

    ACSheetHeader header;
    sheet.getHeader(header);
    const ACCompetitorData& entry = sheet.competitor;
    const bool community = sheet.team.isStartgemeinschaft();

    QDomElement starter = addElement(document, positions, QStringLiteral("Starter"));
    QDomElement kopf = addElement(document, starter, QStringLiteral("Kopfdaten"));
    addText(document, kopf, QStringLiteral("Disziplin"), header.disciplineTitle);
    addText(document, kopf, QStringLiteral("AK"), ageClassLetter(entry.getAgeClass()));
    addText(document, kopf, QStringLiteral("Geschlecht"), genderLetter(entry.getGender()));
    addText(document, kopf, QStringLiteral("WBName"), header.sheetName);
    if (entry.StartNr > 0)
        addText(document, kopf, QStringLiteral("Startnummer"), QString::number(entry.StartNr));
    // A team of several clubs has no single club for the head, so addPerson() writes the club with
    // each athlete instead.
    if (!community) {
        addText(document, kopf, QStringLiteral("Verein"), header.clubs);
        addText(document, kopf, QStringLiteral("Verband"), header.federations);
    }
    QDomElement best = addElement(document, kopf, QStringLiteral("Bestleistung"));
    addText(document, best, QStringLiteral("Punkte"), header.bestPoints);
    addText(document, best, QStringLiteral("Datum"), header.bestDate);
    addText(document, best, QStringLiteral("Ort"), header.bestPlace);
    if (entry.team.ID != 0) {
        // getTeamById() fills a copy, so the sheet's own entry keeps its team as it was. Without a
        // database the name and address come from the entry itself.
        ACTeamData team = entry.team;
        if (sheet.meldeDB)
            sheet.meldeDB->getTeamById(team, entry.team.ID);
        addText(document, kopf, QStringLiteral("TeamName"), team.Name);
        if (!team.Email.isEmpty())
            addText(document, kopf, QStringLiteral("TeamMail"), team.Email);
    }
    // Mode 0 asks the sheet for the riders and mode 1 for the substitutes. The import tells the
    // two apart by the tag alone.
    for (int mode = 0; mode < 2; ++mode) {
        JorvDBList<ExpandedAthlete> athletes;
        sheet.getAthletes(athletes, mode, false);
        const QString tag = mode == 0 ? QStringLiteral("Sportler") : QStringLiteral("Substitute");
        for (const ExpandedAthlete& athlete : qAsConst(athletes))
            addPerson(document, addElement(document, kopf, tag), athlete, community);
    }

    QDomElement bogen = addElement(document, starter, QStringLiteral("Wertungsbogen"));
    QList<Uebung> uebungen;
    sheet.getUebungen(uebungen);
    for (int i = 0; i < uebungen.size(); ++i) {
        const QString code = uebungen.at(i).code.text();
        // An empty exercise is left out but still counts in the numbering: with the second of
        // three empty, the numbers 1 and 3 are written, and the import puts them back into the
        // first and third place.
        if (code.isEmpty())
            continue;
        QDomElement uebung = addElement(document, bogen, QStringLiteral("Uebung"));
        addText(document, uebung, QStringLiteral("LaufendeNummer"), QString::number(i + 1));
        addText(document, uebung, QStringLiteral("Uebungsnummer"), code);
    }
    const int declared = sheet.getAufgestellt();
    addText(document, bogen, QStringLiteral("Aufgestellt"), points(declared));
    // Eight hexadecimal digits, filled with zeros on the left: 0x1A2B is written as "00001A2B".
    addText(document, bogen, QStringLiteral("Pruefsumme"), QString::asprintf("%08X", entry.figures.checkSum()));

    writeJudgements(starter, sheet);
    ++count;
    return true;
}

// Puts neighbouring judgements of one competition into a common "Wertungsblatt", while one with
// Gericht 0 opens its own. Given as WettID/Gericht, the list 5/1, 5/2, 7/1, 7/0 makes three
// sheets: the first two together, then 7/1, then 7/0. Only neighbours are joined, so the list must
// come sorted by competition. Status, Obmann and times are taken from the judgement that opens the
// sheet.
void XmlExporter::writeJudgements(QDomElement& starter, ACCompetitorSheet& sheet)
{
    // The cast gives null for a database of another type and for none at all; the judgements are
    // then written as training.
    WertungListeDB* judgementDb = qobject_cast<WertungListeDB*>(sheet.meldeDB);
    const int declared = sheet.getAufgestellt();
    QDomElement blatt;
    int groupCompetition = 0;
    // Needed because the first WettID may be 0 and so equal the start value of groupCompetition;
    // without the flag blatt would stay a null element and its content would be lost.
    bool first = true;
    for (const ACJudgementData& judgement : qAsConst(sheet.judgements)) {
        if (first || judgement.WettID != groupCompetition || judgement.Gericht == 0) {
            first = false;
            groupCompetition = judgement.WettID;
            blatt = addElement(document, starter, QStringLiteral("Wertungsblatt"));
            QDomElement wettkampf = addElement(document, blatt, QStringLiteral("Wettkampf"));
            Competition competition;
            // Name and date of the competition are used only if it can be read. Otherwise the
            // sheet is called training and carries the judgement's own time stamp, with the time
            // of day in addition.
            if (judgement.Gericht != 0 && judgementDb && judgementDb->getWettkampf(competition, judgement.WettID)) {
                wettkampf.setAttribute(QStringLiteral("Name"), competition.Name);
                wettkampf.setAttribute(QStringLiteral("Datum"), competition.date.toString(QStringLiteral("yyyy-MM-dd")));
            } else {
                wettkampf.setAttribute(QStringLiteral("Name"), QStringLiteral("Training"));
                wettkampf.setAttribute(QStringLiteral("Datum"),
                                       judgement.timeStamp.date().toString(QStringLiteral("yyyy-MM-dd")));
                wettkampf.setAttribute(QStringLiteral("Zeit"), judgement.timeStamp.time().toString(QStringLiteral("hh:mm")));
            }
            addText(document, blatt, QStringLiteral("Status"), stateText(judgement.State));
            addElement(document, blatt, QStringLiteral("Obmann")).setAttribute(QStringLiteral("Name"), judgement.Obmann);
            const ACJudgementTimes& times = judgement.times;
            if (times.total != 0 || times.u1 != 0 || times.u2 != 0 || times.u3 != 0 || times.u4 != 0 || times.u5 != 0
                || times.u6 != 0) {
                QDomElement zeiten = addElement(document, blatt, QStringLiteral("Zeiten"));
                // Seconds as minutes and seconds: 95 becomes "1:35" and 300 becomes "5:00". A
                // total of 0 with some single time set leaves the attribute empty.
                zeiten.setAttribute(QStringLiteral("total"),
                                    times.total > 0 ? QString::asprintf("%d:%02d", times.total / 60, times.total % 60)
                                                    : QString());
                const int singles[6] = {times.u1, times.u2, times.u3, times.u4, times.u5, times.u6};
                for (int i = 0; i < 6; ++i) {
                    if (singles[i] != 0)
                        zeiten.setAttribute(QStringLiteral("m%1").arg(i + 1), singles[i]);
                }
            }
        }

        QDomElement wertung = addElement(document, blatt, QStringLiteral("Wertung"));
        wertung.setAttribute(QStringLiteral("Kampfgericht"), judgement.Gericht);
        addElement(document, wertung, QStringLiteral("Ansager")).setAttribute(QStringLiteral("Name"), judgement.Ansager);
        addElement(document, wertung, QStringLiteral("Schreiber"))
            .setAttribute(QStringLiteral("Name"), judgement.Schreiber);
        // Remembers that some mark has a tactical count, so that the sum is written below even
        // when it comes to 0.
        bool tactical = false;
        static const char* const faultNames[5] = {"X", "W", "S", "O", "P"};
        for (int i = 0; i < judgement.marks.size(); ++i) {
            const ACJudgementMark& mark = judgement.marks.at(i);
            if (mark.isEmpty())
                continue;
            QDomElement uebung = addElement(document, wertung, QStringLiteral("Uebung"));
            // The index is written as it is, without adding 1: the mark at index 3 gets number 3,
            // which the import stores in Uebung[2].
            uebung.setAttribute(QStringLiteral("LfdNr"), i);
            for (int f = 0; f < 5; ++f) {
                // The names in faultNames stand in the order of mark.value(0) to mark.value(4).
                // Zero faults are left out to keep the file short.
                if (mark.value(f) != 0)
                    uebung.setAttribute(QLatin1String(faultNames[f]), mark.value(f));
            }
            if (mark.tacticalCount != 0) {
                tactical = true;
                uebung.setAttribute(QStringLiteral("T"), QStringLiteral("+%1").arg(mark.tacticalCount));
                uebung.setAttribute(QStringLiteral("TP"), points(mark.tacticalPoints));
            }
        }
        const int tacticalSum = judgement.tacticalSum();
        QDomElement abzug = addElement(document, wertung, QStringLiteral("Abzug"));
        abzug.setAttribute(QStringLiteral("Ausf"), points(judgement.AbzugAusf));
        abzug.setAttribute(QStringLiteral("Schw"), points(judgement.AbzugSchw));
        if (tactical)
            abzug.setAttribute(QStringLiteral("Taktisch"), points(tacticalSum));
        // All figures are in hundredths and the tactical sum is added with its sign: 12050
        // declared, -150 tactical and deductions of 830 and 400 leave 10670.
        addText(document, wertung, QStringLiteral("Ausgefahren"),
                points(declared + tacticalSum - judgement.AbzugAusf - judgement.AbzugSchw));
    }
}

// May be called more than once, also between two sheets, as it changes nothing in the tree but the
// count. Without a document it gives no bytes.
QByteArray XmlExporter::documentBytes()
{
    QByteArray bytes;
    if (document.isNull())
        return bytes;
    if (!positions.isNull()) {
        QDomElement anzahl = positions.firstChildElement(QStringLiteral("Anzahl"));
        // A second call replaces the count written by the first.
        while (anzahl.hasChildNodes())
            anzahl.removeChild(anzahl.firstChild());
        anzahl.appendChild(document.createTextNode(QString::number(count)));
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QTextStream stream(&buffer);
    QTextCodec* codec = QTextCodec::codecForName("UTF-8");
    stream.setCodec(codec);
    // The tree holds no XML declaration, so it is written by hand ahead of it, with the name of
    // the codec that encodes the stream.
    stream << "<?xml version=\"1.0\" encoding=\"" << QString::fromLatin1(codec->name()) << "\"?>\n";
    stream << "<?xml-stylesheet type=\"text/xsl\" href=\"" << siteAddress(Site::ExportStyleSheet) << "\" ?>\n";
    document.save(stream, 1);
    // The stream buffers its text; flushing moves the rest into bytes before they are returned.
    stream.flush();
    stream.setDevice(nullptr);
    return bytes;
}

void XmlExporter::discard()
{
    // Only sets the flag that the destructor tests; the tree stays, so documentBytes() still gives
    // its content.
    finished = true;
}

bool XmlExporter::finish()
{
    // Set before anything can fail, so the destructor does not try again and show the same failure
    // a second time.
    finished = true;
    if (document.isNull())
        return true;
    QByteArray bytes = documentBytes();
    // qCompress() puts the uncompressed size in four bytes ahead of the zlib stream, the form
    // inflateCompressed() in the import expects.
    if (compress)
        bytes = qCompress(bytes, 9);
    QString failure;
    if (saveWholeFile(fileName, bytes, &failure))
        return true;
    const QString reason = QObject::tr("Die Datei kann nicht angelegt werden: ") + failure;
    errorText = reason;
    UserPrompt prompt;
    prompt.title = QStringLiteral("XmlExporter");
    prompt.text = QString::fromLocal8Bit(fileName8Bit) + QStringLiteral("<br>") + fileName + QStringLiteral("<p>") + reason;
    prompt.icon = 3;
    askUser(prompt);
    return false;
}
