/*
 * Turns the start list of one competition into the HTML body of a licence check or of a list of
 * absent starters. create() empties the previous result, takes the mode from the checked button
 * and hands over to one of two builders, both of which first fill the shared member results
 * through readList(). The licence check then walks the clubs and calls clubPersons() for each one,
 * which scans results again; the other builder filters results by state. After a refused read the
 * body stays as create() emptied it.
 */
#include "lizenzcontrolcreator.h"

#include "core/helpers.h"
#include "model/acjudgementdata.h"
#include "model/athlete.h"
#include "model/competition.h"
#include "sheets/accompetitorsheet.h"
#include "starterlistcreator.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>

#include <algorithm>

namespace {

// A start of an athlete: start number and discipline title.
using Start = QPair<int, QString>;

} // namespace

struct LizenzControlCreator::ClubPerson
{
    ExpandedAthlete athlete;
    QList<Start> starts;
};

LizenzControlCreator::LizenzControlCreator(MeldeListeDB* db, ReglementDB* reglement, int competitionId)
    : JorvDocCreator(db, reglement, competitionId)
{
}

LizenzControlCreator::~LizenzControlCreator() = default;

QString LizenzControlCreator::title()
{
    return tr("Checklisten");
}

int LizenzControlCreator::supportedOutputs()
{
    return 255;
}

// Builds the widget on the first call; while it exists, later calls return the same one and ignore
// parent.
QWidget* LizenzControlCreator::optionsWidget(QWidget* parent)
{
    if (options)
        return options;
    auto* box = new QGroupBox(parent);
    box->setContentsMargins(10, 0, 10, 0);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(5, 0, 5, 0);
    modeGroup = std::make_unique<QButtonGroup>();
    modeGroup->setExclusive(true);

    auto* licences = new QRadioButton(tr("Lizenzkontrolle"), box);
    licences->setObjectName(QStringLiteral("licenceButton"));
    licences->setToolTip(tr("Lister aller Sportler sortiert nach Verein"));
    licences->setChecked(true);
    // The explicit id matters: without one Qt hands out negative ids, and the comparisons with
    // Mode in create() and documentTitle() would match nothing.
    modeGroup->addButton(licences, LicenceCheck);
    row->addWidget(licences);

    detailsBox = new QCheckBox(tr("Details"), box);
    detailsBox->setObjectName(QStringLiteral("detailsBox"));
    detailsBox->setToolTip(tr("zusätzlich alle Starts pro Sportler"));
    detailsBox->setChecked(false);
    row->addWidget(detailsBox);
    row->addSpacing(40);

    auto* nonStarters = new QRadioButton(tr("Startausfälle"), box);
    nonStarters->setObjectName(QStringLiteral("nonStartersButton"));
    modeGroup->addButton(nonStarters, NonStarters);
    row->addWidget(nonStarters);
    row->addStretch(10);

    options = box;
    return box;
}

QString LizenzControlCreator::documentTitle()
{
    if (!modeGroup)
        return QString();
    switch (modeGroup->checkedId()) {
    case LicenceCheck: return tr("Lizenzkontrolle");
    case NonStarters: return tr("Startausfälle");
    default: return QString();
    }
}

void LizenzControlCreator::create()
{
    // Cleared before anything can fail, so that a refused read or an unknown mode leaves nothing
    // of the previous run.
    body.clear();
    sheetNames.clear();
    const int mode = modeGroup ? modeGroup->checkedId() : int(LicenceCheck);
    if (mode == LicenceCheck)
        createLicenceCheck();
    else if (mode == NonStarters)
        createNonStarters();
}

// False means an empty list as well as a failed read; callers ask refused() to tell a refusal from
// the rest. Sorting here also fixes the order in which clubPersons() meets the starts.
bool LizenzControlCreator::readList()
{
    results = ACStartResultlist(db, reglement, competitionId, -1);
    results.sortByStartNr();
    return listRead(results) && !results.entries.isEmpty();
}

// The licence numbers, birth dates and start numbers stand on one line: the
// printer gives their columns the room they need; the cells' padding keeps
// the columns apart on paper.
void LizenzControlCreator::createLicenceCheck()
{
    const QString oneLine = QStringLiteral(" style=\"white-space:pre\"");
    // A null detailsBox counts as ticked, so the starts are listed when no options were shown.
    const bool details = !detailsBox || detailsBox->isChecked();
    if (!readList()) {
        if (!refused())
            setBody(tr("<H1>Die Ergebnisliste konnte nicht gelesen werden.</H1>"));
        return;
    }
    QString html = QStringLiteral("<html>");
    QStringList clubs;
    results.getVereine(clubs);
    // The comparison ignores case but follows no locale: character codes decide, so "Übach" comes
    // after "Zwickau". Names that differ only in case keep the order getVereine() gave.
    std::stable_sort(clubs.begin(), clubs.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    // The athletes of every club as one state of the file.
    const FileRead read = db->read([&] {
        appendClubs(html, clubs, details, oneLine);
        return true;
    });
    if (!wasRead(read))
        return;
    setBody(html);
}

void LizenzControlCreator::appendClubs(QString& html, const QStringList& clubs, bool details, const QString& oneLine)
{
    for (const QString& club : clubs) {
        const QList<ClubPerson> persons = clubPersons(club);
        html += QStringLiteral("<br>\n<table width=\"100%\" border=\"0\" cellpadding=\"1\">\n<thead><tr> "
                               "<th colspan=\"6\" align=\"left\">\n%1</th></tr></thead>\n")
                    .arg(club.toHtmlEscaped());
        for (const ClubPerson& person : persons) {
            const ExpandedAthlete& a = person.athlete;
            // Both kinds of row fill the six columns of the heading: 1+2+1+1+1 here, 1+1+1+3 for a
            // start. All values go into one arg() call, so a "%2" inside a name is not taken for a
            // placeholder.
            html += QStringLiteral(" <tr> <td width=\"5%\"></td> \n<td colspan=\"2\">%1</td> \n<td align=\"center\" "
                                   "width=\"18%\"%5>%2</td>\n<td align=\"center\" width=\"22%\"%5>%3</td>\n<td "
                                   "width=\"5%\" align=\"center\"%5>%4</td></tr> \n")
                        .arg(a.displayName().toHtmlEscaped(), a.uciId.text.toHtmlEscaped(), a.birthDateText(true),
                             QString(QLatin1Char(sexToChar(a.gender))), oneLine);
            if (!details)
                continue;
            for (const Start& start : person.starts)
                html += QStringLiteral("<tr><td width=\"5%\"></td>\n<td align=\"center\" width=\"10%\"%3>%1</td>\n<td "
                                       "width=\"50%\">%2</td>\n<td colspan=\"3\"></td></tr>\n")
                            .arg(QString::number(start.first), start.second.toHtmlEscaped(), oneLine);
        }
        html += QStringLiteral("</table>\n");
    }
}

// Starts 12 and 40 of the same athlete give one person with two starts, 12 first, because results
// is sorted by start number.
QList<LizenzControlCreator::ClubPerson> LizenzControlCreator::clubPersons(const QString& club)
{
    ACCompetitorSheet sheet(db, reglement, Competition());
    QList<ClubPerson> persons;
    for (const ACStartResult& entry : qAsConst(results.entries)) {
        // Skips entries of other clubs before their sheet is loaded, which would otherwise happen
        // for every entry and club.
        if (!entry.clubs.contains(club))
            continue;
        sheet.loadCompetitor(entry.sheetId);
        JorvDBList<ExpandedAthlete> athletes;
        sheet.getAthletes(athletes, 0, false);
        const Start start(entry.startNumber, entry.disciplineTitle);
        for (const ExpandedAthlete& athlete : qAsConst(athletes)) {
            if (athlete.clubName != club)
                continue;
            // Compared by ID, so two athletes with the same name stay apart.
            const auto known = std::find_if(persons.begin(), persons.end(),
                                            [&athlete](const ClubPerson& p) { return p.athlete.ID == athlete.ID; });
            if (known != persons.end())
                known->starts.append(start);
            else
                persons.append(ClubPerson{athlete, {start}});
        }
    }
    return persons;
}

void LizenzControlCreator::createNonStarters()
{
    const bool read = readList();
    if (refused())
        return;
    ACStartResultlist absent;
    for (const ACStartResult& entry : qAsConst(results.entries)) {
        if (entry.state == JudgementAttest || entry.state == JudgementAbsent)
            absent.entries.append(entry);
    }
    QString html = QStringLiteral("<html>");
    // An empty competition list also ends here, since readList() is false for it; the second
    // heading needs entries of which none is absent or excused.
    if (!read)
        html = tr("<H1>Die Ergebnisliste konnte nicht gelesen werden.</H1>");
    else if (absent.entries.isEmpty())
        html = tr("<H1>z.Z liegen keine Startausfälle vor.</H1>");
    else
        absent.toHtml(html, ACStartResultlist::StartList, 31);
    sheetNames = areaSheetNames(absent);
    setBody(html);
}
