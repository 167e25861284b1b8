// How the entries import names teams and their athletes in its questions
// and its words of a change: a team without a name by its athletes, and the
// question whether the file's team is a similar stored one, with each
// team's line-up and what each answer stores.
#include "meldeimportengine.h"

#include "core/helpers.h"
#include "model/athlete.h"
#include "model/meldelistedb.h"

namespace {

// Whether two team names read the same (blanks and letter case aside).
bool sameTeamName(const QString& a, const QString& b)
{
    const QString name = a.simplified();
    return !name.isEmpty() && name.compare(b.simplified(), Qt::CaseInsensitive) == 0;
}

} // namespace

QString MeldeImportEngine::athleteNames(const QList<int>& ids, const QHash<int, Athlete>& persons,
                                        const QList<int>* marking)
{
    QStringList out;
    for (int id : ids) {
        if (id <= 0)
            continue;
        const auto person = persons.constFind(id);
        QString name = person == persons.constEnd() ? tr("Nummer %1").arg(id) : isolatedNameHtml(person->displayName());
        if (marking && !marking->contains(id))
            name = QStringLiteral("<b>") + name + QStringLiteral("</b>");
        out << name;
    }
    return out.isEmpty() ? tr("keine") : out.join(QStringLiteral(", "));
}

QString MeldeImportEngine::teamShownName(const ACTeamData& team, const QHash<int, Athlete>& persons)
{
    if (!team.Name.isEmpty())
        return team.Name;
    QStringList names;
    for (const int id : team.regulars + team.substitutes) {
        const auto person = persons.constFind(id);
        if (person != persons.constEnd())
            names << person->displayName();
    }
    return names.isEmpty() ? tr("(ohne Namen)") : names.join(QStringLiteral(", "));
}

QString MeldeImportEngine::teamShownName(MeldeListeDB* db, const ACTeamData& team)
{
    if (!team.Name.isEmpty())
        return team.Name;
    QHash<int, Athlete> persons;
    const FileRead read = db->read([&] { return Athlete::getEachById(db, team.regulars + team.substitutes, persons); });
    if (!read.read())
        persons.clear();
    return teamShownName(team, persons);
}

QString MeldeImportEngine::similarTeamQuestion(MeldeListeDB* db, const ACTeamData& team, const ACTeamData& stored)
{
    QHash<int, Athlete> persons;
    const FileRead read = db->read([&] {
        return Athlete::getEachById(db, team.regulars + team.substitutes + stored.regulars + stored.substitutes,
                                    persons);
    });
    if (!read.read())
        persons.clear();
    const QString name = isolatedNameHtml(teamShownName(team, persons));
    const QString storedName = isolatedNameHtml(teamShownName(stored, persons));

    // Each team's riders and substitutes, those the other team does not list
    // so marked; athletes the file would not give are said to be unread.
    QString lineUps;
    if (read.read()) {
        const auto lineUp = [&persons](const ACTeamData& one, const ACTeamData& other) {
            return tr("Sportler: %1<br>Ersatzsportler: %2")
                .arg(athleteNames(one.regulars, persons, &other.regulars),
                     athleteNames(one.substitutes, persons, &other.substitutes));
        };
        lineUps = tr("Team der Meldung <b>%1</b>:<br>%2<p>Gespeichertes Team <b>%3</b>:<br>%4<p><b>Fett</b> gesetzte "
                     "Sportler stehen beim anderen Team nicht in derselben Zeile.")
                      .arg(name, lineUp(team, stored), storedName, lineUp(stored, team));
    } else {
        lineUps = tr("Die Sportler der Teams können nicht gelesen werden: %1").arg(read.reason.toHtmlEscaped());
    }

    // What each answer stores, as the look-up goes on from it.
    const QString yes = tr("<b>Ja</b>: Es ist dasselbe Team, jetzt in der Besetzung der Meldung: die Meldung wird "
                           "als Team <b>%1</b> mit ihren Sportlern gespeichert; die übrigen Wertungsbögen von <b>%1</b> "
                           "behalten ihre Sportler.")
                            .arg(storedName);
    // No leaves the stored team as it is; where its only sheet takes the
    // file's entry, it goes unless it holds what the team the sheet then
    // names lacks (none without a team of its own).
    const ACTeamData named = storedAsTeam(team) ? team : ACTeamData();
    const bool email = named.holdsEmailOf(stored);
    const bool best = named.holdsBestOf(stored);
    const QString left = email && best ? tr("wird es gelöscht")
                         : !email && !best
                             ? tr("bleibt es mit seiner E-Mail-Adresse und Bestleistung ohne Wertungsbogen in der "
                                  "Teamliste")
                         : !email ? tr("bleibt es mit seiner E-Mail-Adresse ohne Wertungsbogen in der Teamliste")
                                  : tr("bleibt es mit seiner Bestleistung ohne Wertungsbogen in der Teamliste");
    const QString kept = tr("das gespeicherte Team <b>%1</b> wird nicht geändert (übernimmt sein einziger "
                            "Wertungsbogen die Meldung, %2).")
                             .arg(storedName, left);
    QString no;
    if (!storedAsTeam(team))
        no = tr("<b>Nein</b>: Es ist ein anderes Team: die Meldung wird mit ihren Sportlern ohne eigenen "
                "Teameintrag gespeichert; %1")
                 .arg(kept);
    else if (sameTeamName(team.Name, stored.Name))
        no = tr("<b>Nein</b>: Es ist ein anderes Team: die Meldung wird als zweites Team namens <b>%1</b> "
                "gespeichert; %2")
                 .arg(name, kept);
    else
        no = tr("<b>Nein</b>: Es ist ein anderes Team: die Meldung wird als neues Team <b>%1</b> gespeichert; %2")
                 .arg(name, kept);

    return tr("Die Teams <b>%1</b> und <b>%2</b> sind sehr ähnlich.<p>%3<p>Handelt es sich um dasselbe Team?")
               .arg(name, storedName, lineUps)
           + QStringLiteral("<p>") + yes + QStringLiteral("<br>") + no;
}
