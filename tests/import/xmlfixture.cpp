/*
 * Sets up a source database and a rules file as temporary files, fills the database with clubs,
 * persons, a competition and entries, and hands out sheets built from them. The constructor
 * inserts in order of dependence, because the IDs returned by one insert go into the next records,
 * and ok() tells whether all of it worked. The sheet methods share the one database, rules and
 * competition of the fixture, which its destructor deletes. The free functions turn an XML file or
 * an importer's lists into plain text lines that tests can compare or search, and build XML files
 * with entity declarations that a reader must cope with.
 */
#include "xmlfixture.h"

#include "core/reglementdb.h"
#include "model/acjudgementdata.h"
#include "model/acteamdata.h"
#include "model/athlete.h"
#include "model/club.h"
#include "model/meldeimporter.h"
#include "model/wertunglistedb.h"
#include "rulesfixture.h"
#include "sheets/accompetitorsheet.h"
#include "testsupport.h"

#include <QDomDocument>
#include <QFile>

namespace {

Club club(const QString& name, const QString& federation)
{
    Club c;
    c.setName(name);
    c.Verband = federation;
    c.Nation = QStringLiteral("GER");
    return c;
}

Athlete person(const QString& first, const QString& last, int clubId, const QDate& born, int gender,
               const QString& licence)
{
    Athlete a;
    a.setVorname(first);
    a.setNachname(last);
    a.Verein = clubId;
    a.birthDate = born;
    a.gender = gender;
    a.Nation = QStringLiteral("GER");
    a.uciId.setText(licence);
    a.attributes = Athlete::AthleteRole;
    return a;
}

// Walks the tree depth first, so an element's attributes come before the lines of its children.
// For <a x="1"><b>t</b></a> and path "a" the result is "a@x=1", then "a/b=t".
void addLines(const QDomElement& element, const QString& path, QStringList& out)
{
    const QDomNamedNodeMap attributes = element.attributes();
    QStringList own;
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        own << path + QLatin1Char('@') + attribute.name() + QLatin1Char('=') + attribute.value();
    }
    // QDomNamedNodeMap promises no order, so the lines are sorted to make two runs comparable.
    own.sort();
    out << own;
    bool hasChildElement = false;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        hasChildElement = true;
        addLines(child, path + QLatin1Char('/') + child.tagName(), out);
    }
    // Only a leaf without attributes gets a text line. An empty one still gives "path=", so its
    // presence stays visible.
    if (!hasChildElement && attributes.count() == 0)
        out << path + QLatin1Char('=') + element.text();
}

} // namespace

// Both objects are created before anything can fail, so the destructor can delete them after an
// early return as well. Each early return leaves ready false.
XmlSourceFiles::XmlSourceFiles() : db(new WertungListeDB), rules(new ReglementDB)
{
    const QString rulesPath = createRulesFile(tempFilePath(QStringLiteral("Reglement.ldb")));
    if (rulesPath.isEmpty() || !rules->open(rulesPath, true))
        return;
    if (!db->open(tempFilePath(QStringLiteral("source.ldb")), false))
        return;
    Club adler = club(QStringLiteral("RV Adler"), QStringLiteral("BDR"));
    Club berg = club(QStringLiteral("RSV Berg"), QStringLiteral("WRV"));
    clubA = db->insertVerein(adler);
    clubB = db->insertVerein(berg);
    Athlete anna = person(QStringLiteral("Anna"), QStringLiteral("Berger"), clubA, QDate(1990, 3, 1), 2,
                          QStringLiteral("10012345678"));
    Athlete carla = person(QStringLiteral("Carla"), QStringLiteral("Dorn"), clubB, QDate(1992, 11, 24), 2,
                           QStringLiteral("10087654321"));
    // Eva has no licence number, the case of an empty text in the person data. She is the
    // substitute of the team below.
    Athlete eva = person(QStringLiteral("Eva"), QStringLiteral("Fink"), clubB, QDate(1991, 6, 5), 2, QString());
    const int annaId = db->insertSportler(anna);
    const int carlaId = db->insertSportler(carla);
    const int evaId = db->insertSportler(eva);

    competition.Name = QStringLiteral("Hallen-Cup");
    competition.Ort = QStringLiteral("Halle");
    // The quotes here and the ampersand in the team name below have a meaning of their own in XML,
    // so they only survive if writer and reader escape them properly.
    competition.Veranstalter = QStringLiteral("RV \"Adler\"");
    competition.date = QDate(2026, 3, 14);
    competition.ID = db->insertWettkampf(competition);

    single.team.discipline = 1;
    single.team.gender = 2;
    single.team.ageClass = 7;
    single.team.regulars = {annaId};
    single.Verein = clubA;
    single.setName(QStringLiteral("Anna Berger"));
    // Indexes 2 and 3 stay empty. An import that keeps the places makes importerLines show
    // "1001a,1002b,,,1004a"; one that closes the gaps shows a different text.
    single.setFigure(0, QStringLiteral("1001a"));
    single.setFigure(1, QStringLiteral("1002b"));
    single.setFigure(4, QStringLiteral("1004a"));
    single.team.BestDatum = QDate(1970, 1, 1);
    single.ID = db->insertStarter(single);

    ACTeamData team;
    team.discipline = 2;
    team.gender = 2;
    team.ageClass = 7;
    team.regulars = {annaId, carlaId};
    team.substitutes = {evaId};
    team.setName(QStringLiteral("Adler & Berg"));
    team.Email = QStringLiteral("team@example.org");
    team.Best = 4550;
    team.BestDatum = QDate(2025, 5, 17);
    team.BestOrt = QStringLiteral("Bonn");
    // The team has to be stored and given its ID before it is copied into the pair, otherwise the
    // pair would refer to a team without a row.
    team.ID = db->insertTeam(team);
    pair.team = team;
    // Anna and Carla belong to different clubs, so neither club's ID is entered.
    pair.Verein = -1;
    pair.setName(QStringLiteral("Berger/Dorn"));
    pair.setFigure(0, QStringLiteral("2001a"));
    pair.setFigure(1, QStringLiteral("2105ca"));
    pair.ID = db->insertStarter(pair);
    // Set after the insert, which therefore could not see the number. The sheets have it because
    // they are built from this member, not read back from the database. The same goes for valid[1]
    // below.
    pair.StartNr = 12;
    const int validAthletes[2] = {annaId, carlaId};
    const int validClubs[2] = {clubA, clubB};
    for (int i = 0; i < 2; ++i) {
        ACCompetitorData& entry = valid[i];
        entry.team.discipline = 1;
        entry.team.gender = 2;
        entry.team.ageClass = 7;
        entry.team.regulars = {validAthletes[i]};
        entry.Verein = validClubs[i];
        entry.setName(i == 0 ? QStringLiteral("Anna") : QStringLiteral("Carla"));
        entry.setFigure(0, QStringLiteral("1001a"));
        entry.setFigure(1, QStringLiteral("1002b"));
        entry.ID = db->insertStarter(entry);
        // The first pass ignores the initial false and starts the result afresh; the second can
        // only keep or lower it. Both IDs must be positive for ready to stay true.
        ready = (i == 0 || ready) && entry.ID > 0;
    }
    valid[1].StartNr = 7;
    ready = ready && clubA > 0 && clubB > 0 && annaId > 0 && carlaId > 0 && evaId > 0 && competition.ID > 0 && single.ID > 0
            && team.ID > 0 && pair.ID > 0;
}

XmlSourceFiles::~XmlSourceFiles()
{
    delete db;
    delete rules;
}

// The fixture keeps no pointer to the sheets it makes, so releasing them is up to the caller.
ACCompetitorSheet* XmlSourceFiles::singleSheet()
{
    return new ACCompetitorSheet(db, single, rules, competition);
}

// index must be 0 (Anna) or 1 (Carla), the bounds of valid.
ACCompetitorSheet* XmlSourceFiles::validSheet(int index)
{
    return new ACCompetitorSheet(db, valid[index], rules, competition);
}

// Each judgement starts as a copy of the one before, so a value set on an earlier one carries on
// unless it is replaced. The training judgement thus has the deduction of 200 and the single mark
// of the second, and the officials of the first. The three are only appended to the sheet here,
// not inserted into the database.
ACCompetitorSheet* XmlSourceFiles::pairSheet()
{
    auto* sheet = new ACCompetitorSheet(db, pair, rules, competition);
    ACJudgementData first;
    first.WbID = pair.ID;
    first.WettID = competition.ID;
    first.Gericht = 1;
    first.State = JudgementFinal;
    first.Obmann = QStringLiteral("Otto Obmann");
    first.Ansager = QStringLiteral("Ada");
    first.Schreiber = QStringLiteral("Sam");
    first.AbzugAusf = 150;
    first.AbzugSchw = 20;
    first.marks[0].X = 1;
    first.marks[1].W = 2;
    first.marks[1].tacticalCount = 2;
    first.marks[1].tacticalPoints = 150;
    // Index 31 lies beyond the 30 exercise places (0 to 29), so code that stops at the last
    // exercise would lose this mark.
    first.marks[31].S = 1;
    first.times.total = 185;
    first.times.u1 = 3;
    // A negative value, so that a lost sign shows.
    first.times.u3 = -2;
    first.timeStamp = QDateTime(QDate(2026, 3, 14), QTime(10, 5));
    ACJudgementData second = first;
    second.Gericht = 2;
    // Drops the marks copied from the first judgement; without this the second would hold them in
    // addition to its own.
    second.marks.fill(ACJudgementMark());
    second.marks[2].O = 1;
    second.AbzugAusf = 200;
    second.times = ACJudgementTimes();
    ACJudgementData training = second;
    training.Gericht = 0;
    training.State = JudgementRunning;
    training.timeStamp = QDateTime(QDate(2026, 2, 1), QTime(18, 30));
    sheet->judgements.append(first);
    sheet->judgements.append(second);
    sheet->judgements.append(training);
    return sheet;
}

// XML that does not parse gives an empty list, never a partial one. Paths begin with the tag of
// the root element.
QStringList xmlTreeLines(const QByteArray& xml)
{
    QDomDocument document;
    QStringList out;
    if (!document.setContent(xml))
        return out;
    addLines(document.documentElement(), document.documentElement().tagName(), out);
    return out;
}

QStringList importerLines(const MeldeImporter& importer)
{
    QStringList out;
    // Name and federation go in with one arg call, so a "%3" inside the name is not taken for the
    // federation's placeholder.
    for (const Club& c : importer.vereine)
        out << QStringLiteral("club %1 %2 %3").arg(c.ID).arg(c.Name, c.Verband);
    for (const Athlete& a : importer.sportler) {
        out << QStringLiteral("person %1 %2,%3 %4 g%5 %6 %7 club%8")
                   .arg(a.ID)
                   .arg(a.Nachname, a.Vorname, a.birthDate.toString(QStringLiteral("yyyy-MM-dd")))
                   .arg(a.gender)
                   .arg(a.uciId.text, a.Nation)
                   .arg(a.Verein);
    }
    const auto ids = [](const QList<int>& list) {
        QStringList texts;
        for (int id : list)
            texts << QString::number(id);
        return texts.join(QLatin1Char(','));
    };
    for (const ACCompetitorData& e : importer.starter) {
        QStringList codes;
        for (int i = 0; i < 30; ++i)
            codes << e.figure(i);
        // Only empty places after the last code go; those in between stay as empty items between
        // commas.
        while (!codes.isEmpty() && codes.last().isEmpty())
            codes.removeLast();
        // Each arg call fills the lowest placeholders still open, so the calls must follow the
        // numbers. The last one supplies six texts at once, %9 to %14.
        out << QStringLiteral("entry %1 %2 g%3 ak%4 club%5 nr%6 given%7 best%8/%9/%10 team%11 athletes%12 subs%13 codes%14")
                   .arg(e.ID)
                   .arg(e.WbName)
                   .arg(e.getGender())
                   .arg(e.getAgeClass())
                   .arg(e.Verein)
                   .arg(e.StartNr)
                   .arg(e.aufgestellt)
                   .arg(e.team.Best)
                   .arg(e.team.BestDatum.toString(QStringLiteral("yyyy-MM-dd")), e.team.BestOrt, e.team.Name,
                        ids(e.team.regulars), ids(e.team.substitutes), codes.join(QLatin1Char(',')));
    }
    return out;
}

QByteArray readFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Looks for part anywhere in a line, with case: "nr1" is also found in "nr12".
bool hasLine(const QStringList& lines, const QString& part)
{
    for (const QString& line : lines) {
        if (line.contains(part))
            return true;
    }
    return false;
}

QByteArray entityBomb(const QByteArray& root, const QByteArray& body)
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE " + root + " [\n<!ENTITY a \"aaaaaaaaaaaaaaaa\">\n";
    char previous = 'a';
    // Each entity from b to k is eight references to the one before. b expands to 8 * 16 = 128
    // bytes, c to 1024, and k, ten steps up, to about 17 GB, while the file itself stays tiny.
    for (char c = 'b'; c <= 'k'; ++c) {
        xml += QByteArray("<!ENTITY ") + c + " \"" + (QByteArray("&") + previous + ";").repeated(8) + "\">\n";
        previous = c;
    }
    return xml + "]>\n" + QByteArray(body).replace("%1", "&k;");
}

QByteArray externalEntity(const QByteArray& root, const QString& path, const QByteArray& body)
{
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE " + root + " [<!ENTITY x SYSTEM \"file://" + path.toUtf8()
           + "\">]>\n" + QByteArray(body).replace("%1", "&x;");
}
