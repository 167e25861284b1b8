#include "model/accompetitordata.h"

#include "core/helpers.h"

#include <QDebug>

#include <cstring>

namespace {

// A code field of the plain record: Latin-1 up to its NUL, at most 8 bytes.
QString codeText(const char* field)
{
    return QString::fromLatin1(field, int(qstrnlen(field, 8)));
}

QString dateText(const QDate& date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

ACCompetitorData::ACCompetitorData()
{
    clear();
}

ACCompetitorData::ACCompetitorData(const Starter_t& starter)
{
    clear();
    ID = starter.ID;
    Verein = starter.Verein;
    setName(fromText(starter.WbName, int(sizeof(starter.WbName))));
    team.fromStarter(starter);
    qDebug() << "ACCompetitorData ( const Starter_t) TeamID=" << starter.teamID << WbName;
    team.ID = starter.teamID;
    aufgestellt = starter.aufgestellt;
    // A code of another discipline than the first one set stays out.
    for (int i = 0; i < FigureCodeList::Places; ++i)
        figures.setAt(i, codeText(starter.u[i]));
    StartNr = starter.StartNr;
}

ACCompetitorData::~ACCompetitorData() = default;

void ACCompetitorData::clear()
{
    Verein = 0;
    ID = 0;
    WbName.clear();
    team.clear();
    aufgestellt = 0;
    figures.clear();
    StartNr = 0;
    error = 0;
}

bool ACCompetitorData::check()
{
    return team.check();
}

int ACCompetitorData::getClubId() const
{
    return Verein;
}

bool ACCompetitorData::setGender(int gender)
{
    team.gender = gender;
    return true;
}

bool ACCompetitorData::setDisci(int discipline, bool force)
{
    if (figures.hasNoDiscipline() || figures.discipline == discipline) {
        team.discipline = discipline;
        return true;
    }
    if (force) {
        team.discipline = discipline;
        figures.clear();
        return true;
    }
    qDebug("ACCompetitorData::setDisci failed: %d %d", figures.discipline, discipline);
    return false;
}

bool ACCompetitorData::setAgeClass(int ageClass)
{
    team.ageClass = ageClass;
    return true;
}

bool ACCompetitorData::setAthlete(int index, int athleteId)
{
    if (index < 0 || index > 5)
        return false;
    while (team.regulars.size() <= index)
        team.regulars.append(0);
    team.regulars[index] = athleteId;
    team.addRegular(athleteId); // leaves the substitutes
    return true;
}

bool ACCompetitorData::setFigure(int index, const QString& code)
{
    const bool ok = figures.setAt(index, code);
    if (ok && !figures.hasNoDiscipline())
        team.discipline = figures.discipline;
    return ok;
}

void ACCompetitorData::setGiven(int hundredths)
{
    aufgestellt = hundredths;
}

void ACCompetitorData::setGiven(double points)
{
    aufgestellt = roundHalfEven(points * 100.0);
}

void ACCompetitorData::setName(const QString& name)
{
    WbName = sqlSafe(name);
    if (team.ID == 0)
        team.setName(name);
}

void ACCompetitorData::setBestOrt(const QString& place)
{
    team.BestOrt = sqlSafe(place);
}

int ACCompetitorData::getDisci() const
{
    return figures.discipline != 0 ? figures.discipline : team.discipline;
}

int ACCompetitorData::getAthleteId(int index) const
{
    return team.regulars.value(index, 0);
}

QString ACCompetitorData::figure(int index) const
{
    return figures.at(index).text();
}

bool ACCompetitorData::hasNoFigures() const
{
    if (!figures.at(0).isSet())
        return true;
    return figures.hasNoDiscipline();
}

bool ACCompetitorData::operator==(const ACCompetitorData& other) const
{
    return ID == other.ID && Verein == other.Verein && WbName == other.WbName
           && team == other.team && aufgestellt == other.aufgestellt
           && figures == other.figures && StartNr == other.StartNr
           && figures.checkSum() == other.figures.checkSum();
}

bool ACCompetitorData::isSameSheet(const ACCompetitorData& other) const
{
    return team.sameAthletes(other.team) && figures.sameCheckSum(other.figures);
}

bool ACCompetitorData::isSimilar(const ACCompetitorData& other) const
{
    return team.isSimilar(other.team);
}

bool ACCompetitorData::merge(const ACCompetitorData& other, bool force, QString* report)
{
    bool merged = false;

    if (!other.WbName.isEmpty() && other.WbName != WbName) {
        if (force || WbName.isEmpty()) {
            setName(other.WbName);
            merged = true;
        } else if (report) {
            *report += QStringLiteral("<b>Name:</b>  ") + WbName + QStringLiteral(" --> ")
                       + other.WbName + QStringLiteral("<br>\n");
        }
    }

    if (other.team.Best != 0 && other.team.Best != team.Best) {
        if (force || team.Best == 0) {
            team.Best = other.team.Best;
            merged = true;
        } else if (report) {
            *report += QString::asprintf("<b>PbBest:</b>  %s", formatPoints(int(team.Best)));
            *report += QString::asprintf("--> %s<br>\n", formatPoints(int(other.team.Best)));
        }
    }

    if (!other.team.BestOrt.isEmpty() && other.team.BestOrt != team.BestOrt) {
        if (force || team.BestOrt.isEmpty()) {
            setBestOrt(other.team.BestOrt);
            merged = true;
        } else if (report) {
            *report += QStringLiteral("<b>PbPlace:</b>  ") + team.BestOrt + QStringLiteral(" --> ")
                       + other.team.BestOrt + QStringLiteral("<br>\n");
        }
    }

    if (other.team.BestDatum.isValid() && other.team.BestDatum != team.BestDatum) {
        if (force || !team.BestDatum.isValid()) {
            team.BestDatum = other.team.BestDatum;
            merged = true;
        } else if (report) {
            *report += QStringLiteral("<b>PbDate:</b>  ") + dateText(team.BestDatum)
                       + QStringLiteral(" --> ") + dateText(other.team.BestDatum)
                       + QStringLiteral("<br>\n");
        }
    }

    if (other.getGender() != 0 && other.getGender() != getGender()) {
        if (force || getGender() == 0) {
            setGender(other.getGender());
            merged = true;
        } else if (report) {
            *report += QString::asprintf("<b>Gender:</b> %d --> %d <br>\n", getGender(), other.getGender());
        }
    }

    if (other.getAgeClass() != 0 && other.getAgeClass() != getAgeClass()) {
        if (force || getAgeClass() == 0) {
            setAgeClass(other.getAgeClass());
            merged = true;
        } else if (report) {
            *report += QString::asprintf("<b>AgeClass:</b> %d --> %d <br>\n", getAgeClass(),
                                         other.getAgeClass());
        }
    }

    if (other.aufgestellt != 0 && other.aufgestellt != aufgestellt) {
        if (force || aufgestellt == 0) {
            setGiven(int(other.aufgestellt));
            merged = true;
        } else if (report) {
            *report += QString::asprintf("<b>Given:</b>  %s", formatPoints(int(aufgestellt)));
            *report += QString::asprintf("--> %s<br>\n", formatPoints(int(other.aufgestellt)));
        }
    }

    if (!other.team.regulars.isEmpty()) {
        team.addRegulars(other.team.regulars);
        merged = true;
    }
    if (!other.team.substitutes.isEmpty()) {
        for (int id : other.team.substitutes)
            team.addSubstitute(id);
        merged = true;
    }

    for (int i = 0; i < FigureCodeList::Places; ++i) {
        const FigureCode& theirs = other.figures.at(i);
        const FigureCode& mine = figures.at(i);
        if (!theirs.isSet() || theirs == mine)
            continue;
        if (force || !mine.isSet()) {
            setFigure(i, theirs.text());
            merged = true;
        } else if (report) {
            *report += QString::asprintf("<b>Figure[%d]:</b>", i + 1) + mine.text()
                       + QStringLiteral(" --> ") + theirs.text() + QStringLiteral("<br>\n");
        }
    }
    return merged;
}

void ACCompetitorData::dump() const
{
    qDebug() << "ID=" << ID << "ClubID=" << getClubId() << "Name=" << WbName
             << "gender=" << getGender() << "ageClass=" << getAgeClass()
             << "given=" << aufgestellt << "disci=" << getDisci();
    qDebug() << "team=" << team.ID << team.Name << "athlete IDs:" << team.regulars
             << team.substitutes << "Bestl.:" << team.Best << "on:" << team.BestDatum
             << "in:" << team.BestOrt << "email:" << team.Email;
    QString codes = QStringLiteral("Figures:");
    for (int i = 0; i < FigureCodeList::Places; ++i) {
        const FigureCode& code = figures.at(i);
        codes += code.isSet() ? QLatin1Char(' ') + code.text() : QStringLiteral(" .");
    }
    qDebug("%s", qPrintable(codes));
}

Starter_t& ACCompetitorData::toStarter(Starter_t& out) const
{
    memset(&out, 0, sizeof(out));
    out.ID = ID;
    out.Verein = Verein;
    toCharBuffer(out.WbName, WbName, int(sizeof(out.WbName)));
    team.toStarter(out);
    out.teamID = team.ID;
    out.Prufsumme = qint32(figures.checkSum());
    out.aufgestellt = quint16(aufgestellt);
    for (int i = 0; i < FigureCodeList::Places; ++i)
        toCharBuffer(out.u[i], figures.at(i).text(), int(sizeof(out.u[i])));
    out.errorFlags = 0;
    out.ruleFlags = 0;
    out.reserved[0] = 0;
    out.reserved[1] = 0;
    out.StartNr = StartNr;
    return out;
}

bool ACCompetitorData::isEqual(const Starter_t& starter) const
{
    if (Verein != starter.Verein)
        return false;
    ACTeamData recorded;
    recorded.fromStarter(starter);
    recorded.ID = starter.teamID;
    if (!team.sameAthletes(recorded) || aufgestellt != qint32(starter.aufgestellt))
        return false;
    for (int i = 0; i < FigureCodeList::Places; ++i) {
        if (figures.at(i).text() != codeText(starter.u[i]))
            return false;
    }
    if (fromText(starter.WbName, int(sizeof(starter.WbName))) != WbName || StartNr != starter.StartNr)
        return false;
    if (starter.Prufsumme != 0 && quint32(starter.Prufsumme) != figures.checkSum())
        return false;
    return ID == starter.ID;
}
