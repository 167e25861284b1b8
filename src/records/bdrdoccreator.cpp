/*
 * Builds an HTML table of championship results with one row per athlete and puts it into the
 * document body. create() leads to createChampionshipTable(), which asks for the association,
 * collects a ranked list for each class through bdrResultList() and then reads the sheets of those
 * starts in one db->read(). The body is set only after that, so a refused read leaves no partial
 * table. Starts with state 5 or 6 that might have reached the threshold are gathered on the way
 * and named in a box at the end.
 */
#include "bdrdoccreator.h"

#include "core/helpers.h"
#include "core/usermessages.h"
#include "model/competition.h"
#include "model/meldelistedb.h"
#include "running/duvuvsettings.h"
#include "sheets/accompetitorsheet.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QRadioButton>

#include <vector>

namespace {

const QString championshipTitle = QStringLiteral("Ergebnisse LV-Meisterschaft");

// The order must match the cells written in createChampionshipTable(): 2 fixed ones, 12 shared by
// the athletes of a start and 5 per athlete make these 19 columns.
const char* const columnHeaders[] = {
    "Hauptversion", "Nebenversion", "Wettbewerbsname", "Wettbewerbsdatum", "Platzierung",
    "Startername", "Vereinsname", "LV", "Disziplin", "Ausgefahren", "Qualifikationspunkte",
    "IstQualifiziert", "IstLVMeister", "IstSportgemeinschaft", "Name", "Vorname", "Geburtsjahr",
    "UCI-Id", "AusgefahreneBezirk"};

QString cell(const QString& text)
{
    // Escaping happens here, so callers pass raw text; markup given to this function would be
    // shown literally.
    return QStringLiteral("<td>%1</td>\n").arg(text.toHtmlEscaped());
}

QString yesNo(bool yes)
{
    return yes ? QStringLiteral("Ja") : QStringLiteral("Nein");
}

// The "Ausgefahren" text: a result only for a final start; no text for a
// start without one (unjudged, being judged, aborted), whose stored
// no-result value is no points.
QString resultText(const ACStartResult& entry)
{
    switch (entry.state) {
    case 6:
        return QStringLiteral("Fehlt");
    case 5:
        return QStringLiteral("Attest");
    case 4:
        return QString::fromLatin1(formatPoints(entry.result));
    default:
        return QString();
    }
}

} // namespace

BdrDocCreator::BdrDocCreator(MeldeListeDB* db, ReglementDB* reglement, int competitionId)
    : JorvDocCreator(db, reglement, competitionId)
{
}

QStringList BdrDocCreator::stateAssociations()
{
    // The first name is also the preset of the selection in createChampionshipTable(), so the
    // order matters.
    return QStringLiteral("Baden,Bayern,Berlin,Brandenburg,Bremen,Hamburg,Hessen,Mecklenburg-Vorpommern,"
                          "Niedersachsen,Nordrhein-Westfalen,Rheinland-Pfalz,Saarland,Sachsen,Sachsen-Anhalt,"
                          "Schleswig-Holstein,Thüringen,Württemberg")
        .split(QLatin1Char(','));
}

QString BdrDocCreator::title()
{
    return tr("BDR Dokumente");
}

QWidget* BdrDocCreator::optionsWidget(QWidget* parent)
{
    // The box is built once; a further call returns it and ignores the parent it is given.
    if (options)
        return options;
    auto* box = new QGroupBox(parent);
    box->setContentsMargins(10, 0, 20, 0);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(5, 0, 5, 0);
    group = new QButtonGroup(box);
    group->setExclusive(true);
    auto* championship = new QRadioButton(championshipTitle, box);
    championship->setObjectName(QStringLiteral("championshipButton"));
    championship->setChecked(true);
    // documentTitle() compares the checked id with this 1.
    group->addButton(championship, 1);
    layout->addWidget(championship);
    layout->addStretch(10);
    options = box;
    return box;
}

int BdrDocCreator::supportedOutputs()
{
    return ExcelOutput;
}

QString BdrDocCreator::documentTitle()
{
    // Before optionsWidget() has run there is no group, and the title is "BDR".
    return group && group->checkedId() == 1 ? championshipTitle : QStringLiteral("BDR");
}

void BdrDocCreator::create()
{
    sheetNames.clear();
    orientation = 1;
    createChampionshipTable();
}

ACStartResultlist BdrDocCreator::bdrResultList(MeldeListeDB* db, ReglementDB* reglement, int competitionId,
                                               int discipline, int ageClass, int gender)
{
    ACStartResultlist list(db, reglement, competitionId, discipline, ageClass, gender);
    if (ageClass == 5) {
        // Age class 5 also takes in the entries of classes 4 to 1. The recursion ends after one
        // level, since those calls do not enter this branch.
        for (int younger = 4; younger >= 1; --younger) {
            const ACStartResultlist more = bdrResultList(db, reglement, competitionId, discipline, younger, gender);
            list.entries += more.entries;
            if (list.readError.isEmpty())
                list.readError = more.readError;
        }
    }
    if (list.entries.size() > 1) {
        // Entries merged from several age classes get the id of the first, so that the whole list
        // carries one class before it is sorted. The size check also keeps first() away from an
        // empty list.
        const int combinedId = list.entries.first().combinedId;
        for (ACStartResult& entry : list.entries)
            entry.combinedId = combinedId;
    }
    // Ranked also when alone: a lone final start is its class's winner.
    list.sortByResult();
    return list;
}

void BdrDocCreator::createChampionshipTable()
{
    QFont font = body.defaultFont();
    font.setPointSize(10);
    body.setDefaultFont(font);

    Competition competition;
    // Without a competition the body gets only a heading, and neither the warning nor the
    // selection appears.
    if (!readCompetition(competition)) {
        body.setHtml(QStringLiteral("<H1>Es ist noch kein Wettkampf definiert.</H1>"));
        return;
    }

    const bool quali = isQualiWettkampf();
    // The warning does not stop the document; the two qualification columns are left empty further
    // down.
    if (!quali) {
        UserPrompt warning;
        warning.title = title();
        warning.icon = QMessageBox::Information;
        warning.text = QStringLiteral(
            "Der Wettkampf ist nicht als <b>Qualifikation</b> gekennzeichnet!<p>Bitte füllen Sie die Spalten<br>"
            "<b>'Qualifikationspunkte'</b> und <b>'IstQualifiziert'</b> aus!!<br><br>Alternativ können Sie die "
            "Wettkampf noch als <b>Qualifikation</b> kennzeichnen und die <b>Qualifikationspunkte unter "
            "Optionen</b> eintragen.");
        askUser(warning);
    }

    const QStringList associations = stateAssociations();
    QInputDialog choice;
    choice.setWindowTitle(QStringLiteral("LV Auswahl"));
    choice.setLabelText(QStringLiteral("<html>Bitte wählen Sie <b>Ihren Landesverband</b> aus"));
    choice.setComboBoxItems(associations);
    choice.setComboBoxEditable(false);
    choice.setTextValue(associations.first());
    QString association = associations.first();
    // Cancelling does not abort the document: the association stays the first of the list,
    // "Baden".
    if (runDialog(choice) == QDialog::Accepted && associations.contains(choice.textValue()))
        association = choice.textValue();

    orientation = 1;
    QString html = QStringLiteral("<html><table width=\"100%\">") + QStringLiteral("\n<thead><tr>");
    for (const char* column : columnHeaders)
        html += QStringLiteral("<th>") + QString::fromUtf8(column) + QStringLiteral("</th>\n");
    html += QStringLiteral("</tr></thead>\n");

    // Every class's list, then their athletes as one state of the file:
    // what the file would not give refuses the document.
    struct ClassList
    {
        int threshold;
        ACStartResultlist list;
    };
    std::vector<ClassList> classes;
    // Three age classes, six disciplines and two genders give 36 lists, in the order the rows will
    // have.
    for (int ageClass = 5; ageClass <= 7; ++ageClass) {
        for (int discipline : {1, 2, 4, 5, 6, 7}) {
            for (int gender = 1; gender <= 2; ++gender) {
                int thresholdId = makeCombinedID(discipline, gender, ageClass);
                // If class 5 is not offered, the threshold comes from class 4 instead. Only the
                // threshold changes; the list below is still requested for class 5.
                if (ageClass == 5 && !isDisziIncluded(thresholdId))
                    thresholdId = makeCombinedID(discipline, gender, 4);
                // Thresholds are kept in hundredths, the unit in which they are compared with the
                // results: 85.5 points become 8550. Rounding is needed because a product such as
                // 0.29 * 100 is slightly below 29 in binary and would be cut to 28.
                const int threshold = roundHalfEven(getQualiPoints(thresholdId) * 100);
                classes.push_back(
                    ClassList{threshold, bdrResultList(db, reglement, competitionId, discipline, ageClass, gender)});
                if (!listRead(classes.back().list))
                    return;
            }
        }
    }

    const QString competitionName = competition.Name;
    const QString date = dateText(competition.date);
    QStringList noted;
    const FileRead read = db->read([&] {
        ACCompetitorSheet sheet(db, reglement, competition);
        for (const ClassList& perClass : classes) {
            const int threshold = perClass.threshold;
            for (const ACStartResult& entry : perClass.list.entries) {
                // One sheet object is reused for all starts, so this must come before
                // getAufgestellt(), team and getAthletes(), which speak of the start loaded last.
                sheet.loadCompetitor(entry.sheetId);
                // With a threshold of 8550, a start in state 5 or 6 with 9000 is noted and one
                // with exactly 8550 is not. A threshold of 0 or 1 notes nobody.
                if ((entry.state == 5 || entry.state == 6) && threshold > 1 && sheet.getAufgestellt() > threshold)
                    noted << entry.sheetName;
                // These cells are the same for every athlete of the start: a pair yields two rows
                // that differ only in the personal cells, and a start without athletes yields
                // none.
                QString common = cell(competitionName) + cell(date) + cell(QString::number(entry.place))
                                 + cell(entry.sheetName) + cell(entry.clubs.join(QStringLiteral(" / ")))
                                 + cell(association) + cell(entry.disciplineTitle) + cell(resultText(entry));
                common += cell(quali ? QString::fromLatin1(formatPoints(threshold)) : QString());
                // Reaching the threshold is enough: 8550 against 8550 gives "Ja", 8549 gives
                // "Nein".
                common += cell(quali ? yesNo(entry.result >= threshold) : QString());
                common += cell(yesNo(entry.place == 1));
                common += cell(yesNo(sheet.team.isStartgemeinschaft()));
                JorvDBList<ExpandedAthlete> athletes;
                sheet.getAthletes(athletes, 0, false);
                for (const ExpandedAthlete& athlete : athletes) {
                    html += QStringLiteral("\n<tr> <td>1</td><td>1</td>\n") + common;
                    html += cell(athlete.Nachname) + cell(athlete.Vorname) + cell(athlete.birthDateText(false))
                            + cell(athlete.uciId.text);
                    // The last column stays empty but still needs its cell, to keep the row as
                    // wide as the header.
                    html += QStringLiteral("<td></td>\n") + QStringLiteral("</tr>\n");
                }
            }
        }
        return true;
    });
    // The rows gathered so far are dropped with the local string, and the box about noted starts
    // does not appear either.
    if (!wasRead(read))
        return;
    html += QStringLiteral("</table>");
    body.setHtml(html);

    if (!noted.isEmpty()) {
        QStringList names;
        // The names go into HTML text, so they are escaped one by one before the list tags are put
        // between them.
        for (const QString& name : qAsConst(noted))
            names << name.toHtmlEscaped();
        UserPrompt warning;
        warning.title = title();
        warning.icon = QMessageBox::Information;
        warning.text = QStringLiteral("Folgende Starter sind mit <b>Attest/Fehlt</b> gemeldet, könnten aber zur "
                                      "<b>Bezirksmeisterschaft die Quali zur DM</b> geschafft haben:<ul>")
                       + QStringLiteral("<li>") + names.join(QStringLiteral("</li><li>")) + QStringLiteral("</li>")
                       + QStringLiteral("</ul><br><b>Bitte prüfen Sie dies und ergänzen ggf. das Ergebnis!</b>");
        askUser(warning);
    }
}
