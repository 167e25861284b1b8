/*
 * Makes the cup standings by merging the current competition's final results into a series of
 * discipline tables and passing these to the table writer of the chosen cup. createCupResults()
 * runs the checks and the dialogs. The series starts empty or is filled from a workbook of earlier
 * rounds, then updateResults() adds the current round to it. Data the file would not give ends the
 * run early with the document refused, while a failed check or a cancelled dialog leaves a heading
 * as the body.
 */
#include "ucidoccreator.h"

#include "core/usermessages.h"
#include "model/competition.h"
#include "model/meldelistedb.h"
#include "running/duvuvsettings.h"

#include <QDebug>
#include <QInputDialog>
#include <QMessageBox>

void UciDocCreator::createCupResults()
{
    Competition competition;
    if (!readCurrentCompetition(competition)) {
        body.setHtml(QStringLiteral("<H1>Es ist noch kein Wettkampf definiert.</H1>"));
        return;
    }
    // Holds every entry and serves for the emptiness check and the disciplines that readResults()
    // gets. updateResults() reads its own list, reduced to the finished entries.
    const ACStartResultlist all(db, reglement, competition.ID, -1);
    if (!listRead(all))
        return;
    if (all.entries.isEmpty()) {
        body.setHtml(QStringLiteral("<H1>Die Ergebnisliste konnte nicht gelesen werden.</H1>"));
        return;
    }
    // The accepted range 5 to 7 covers World Cup, World Cup final and East European Cup in the
    // numbering of uciRankingName().
    const int uciClass = getUciRanking();
    if (uciClass < 5 || uciClass > 7) {
        body.setHtml(QStringLiteral("<H1>Der Wettkampf ist nicht als WorldCup definiert.</H1>"));
        return;
    }

    // Stays empty when there are no earlier results to merge; updateResults() then forms a new
    // table for each discipline, as round 1.
    QList<CupDiscipline> series;
    int round = 1;
    UserPrompt question;
    question.kind = UserPrompt::Question;
    question.title = QStringLiteral("Cup Serien");
    question.icon = QMessageBox::Question;
    question.buttons = QMessageBox::Yes | QMessageBox::No;
    question.defaultButton = QMessageBox::Yes;
    question.text =
        tr("Haben zur aktuellen Cup Serie bereits Wettkämpfe statt gefunden?<p>Wenn 'ja', kann nun die Excel Datei "
           "der bisherigen Ergebnisse als Grundlage verwendet werden.<br><b>Möchten Sie die aktuellen Ergebnisse mit "
           "den bisherigen zusammenführen?</b>");
    bool cancelled = false;
    if (askUser(question).button == QMessageBox::Yes) {
        UserPrompt open;
        open.kind = UserPrompt::OpenFile;
        open.title = tr("Excel Cup Datei");
        open.filter = QStringLiteral("Excel (*.xlsx  *.xls)");
        const QString file = askUser(open).path;
        // Closing the file dialog without a choice is not a cancellation: the document is made
        // from the current results alone.
        if (!file.isEmpty()) {
            QList<JorvDBString> disciplines;
            all.getDisziplinen(disciplines);
            // The label shows one round less than the value returned, and the value itself is the
            // suggested round: for 3 the dialog reports 2 rounds and proposes 3. The spin box
            // limits the proposal to the range 1 to 4.
            const int found = readResults(file, series, disciplines, chosenOption == 5);
            QInputDialog input;
            input.setWindowTitle(tr("Cup Serie"));
            input.setLabelText(tr("<html>In der Eingabedatei wurden die Daten von<b> %1 Runden gefunden</b>.<br><br>"
                                  "Als welche Runde sollen die <b>aktuellen Daten</b> eingefügt werden?")
                                   .arg(found - 1));
            input.setInputMode(QInputDialog::IntInput);
            input.setIntRange(1, 4);
            input.setIntStep(1);
            input.setIntValue(found);
            if (runDialog(input) == QDialog::Accepted)
                round = input.intValue();
            else
                cancelled = true;
        }
    }

    if (cancelled) {
        body.setHtml(QStringLiteral("<H1>Die Verarbeitung wurde abgebrochen.</H1>"));
    } else {
        // The merge reads the file again and returns nothing, so a refusal in it has to be asked
        // for before a table is written.
        updateResults(series, round);
        if (refused())
            return;
        if (chosenOption == 5)
            writeEecTable(series);
        else
            writeWorldCupTable(series);
        if (outputMode == 1) {
            UserPrompt hint;
            hint.icon = QMessageBox::Information;
            hint.text = tr("Wenn Sie <b>OpenOffice</b> verwenden, sind folgende Aktionen erforderlich:<ul><li> dürcken "
                           "Sie <b>&lt;STRG&gt; + &lt;SHIFT&gt; + &lt;F9&gt;</b><br> um die Summen zu aktualisieren "
                           "</li><li>Selektieren Sie die <b>Spalte 'Name'</b> und drücken <b>'Textumbruch'</b>, um "
                           "die Namen richtig darzustellen.</li></ul>");
            askUser(hint);
        }
    }
    QFont font = body.defaultFont();
    font.setPointSize(10);
    body.setDefaultFont(font);
    setHeader(competition);
    footer.clear();
}

void UciDocCreator::updateResults(QList<CupDiscipline>& series, int round)
{
    ACStartResultlist current =
        ACStartResultlist::finishedOnly(ACStartResultlist(db, reglement, getCurrentWettkampf(), -1));
    if (!listRead(current))
        return;
    current.sortByResult();
    // Tables of earlier rounds take their entries first. The disciplines are collected only
    // afterwards, from what current then holds, and each of them gets a table of its own.
    for (CupDiscipline& table : series)
        mergeRound(table, current, round);
    qDebug("UciDocCreator::updateResults %d entires still present", int(current.entries.size()));

    QList<JorvDBString> disciplines;
    current.getDisziplinen(disciplines);
    for (const JorvDBString& discipline : qAsConst(disciplines)) {
        CupDiscipline table;
        table.sheetName = QStringLiteral("new");
        table.disciplineText = discipline.text;
        table.firstRow = -1;
        table.combinedId = discipline.id;
        mergeRound(table, current, round);
        series.append(table);
    }
}
