// The score-sheet editor: how the inputs keep the edited record and the
// widgets in step. The updates call each other synchronously: the refresh
// leads through the athlete table to the athletes, gender and age classes,
// and a discipline change ends in a refresh.
#include "acsheetedit.h"

#include "core/helpers.h"
#include "core/jorvprops.h"
#include "core/usermessages.h"
#include "editors/acfigureselectiontable.h"
#include "editors/acteamselector.h"
#include "editors/athleteselectiontable.h"
#include "editors/disziplinartselector.h"
#include "frame/jorvdateedit.h"
#include "frame/jorvdbselector.h"
#include "frame/settingsread.h"
#include "model/meldelistedb.h"

#include <QCheckBox>
#include "frame/jorvdecimalbox.h"
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

void ACSheetEdit::updateAll()
{
    loadSheet();
    ACSheetHeader header;
    m_sheet.getHeader(header);
    // What is typed into the best points, the best date and the declared
    // points stays while the record keeps the value the field holds (a
    // discipline chosen, an athlete changed elsewhere).
    m_bestPoints->setValueKeepingTyped(m_edited.team.Best / 100.0);
    m_bestPlace->setText(header.bestPlace);
    m_bestDate->setDateKeepingTyped(m_edited.team.BestDatum);
    m_name->setText(header.sheetName);

    // Announces valuesChanged, which takes the athletes (slotAhleteSelected).
    m_athletes->setIds(m_edited.team.regulars);

    // Nothing when the discipline is unchanged; a record without any gets 1.
    slotDisziChanged(DISZIPLINART(m_edited.getDisci()));

    if (m_given) {
        m_given->setValueKeepingTyped(m_edited.aufgestellt / 100.0);
    } else if (m_figures) {
        m_figures->readFromDB();
        m_figures->updateAll();
    }
}

void ACSheetEdit::updateAgeClassesAndGender()
{
    loadSheet();

    int gender = m_sheet.team.gender(0);
    if (gender == 3)
        gender = 1;
    // Women in a discipline whose gender is chosen freely keep a chosen one.
    const bool keepChosen = m_edited.getGender() != 0 && gender == 2 && m_sheet.getGenderMode() == 2;
    if (!keepChosen && m_edited.getGender() != gender) {
        m_edited.setGender(gender);
        loadSheet();
    }

    if (m_ageClasses) {
        // Taken before the refill, which may announce an entry itself.
        const int wanted = m_edited.getGender() * 256 + m_edited.getAgeClass();
        JorvDBList<JorvDBString> choices;
        m_sheet.getAgeClassList(choices);
        m_ageClasses->setEntries(choices);
        m_ageClasses->setCurrentId(wanted);
    }

    {
        const QSignalBlocker blocker(m_sg);
        const bool community = m_sheet.team.isStartgemeinschaft();
        if (m_sheet.competitor.team.ID != 0 || community) {
            m_sg->setEnabled(false);
            m_sg->setChecked(community);
        } else {
            // Whether the discipline allows start communities, as the file
            // tells it; while it would not tell, nobody ticks the box, and
            // the inputs are taken again once the file is free.
            bool allowed = false;
            const int discipline = m_edited.getDisci();
            const FileRead read = readWith(m_db, [&allowed, discipline] {
                allowed = JorvProps::getStartgemeinschaft(discipline);
                return true;
            });
            if (read.read()) {
                m_sg->setEnabled(allowed);
                if (!allowed)
                    m_sg->setChecked(false);
            } else {
                m_sg->setEnabled(false);
                if (read.held() && !m_sgWaiting) {
                    m_sgWaiting = true;
                    whenFreeAgain(m_db, this, [this] {
                        m_sgWaiting = false;
                        if (!m_idle)
                            updateAgeClassesAndGender();
                    });
                }
            }
        }
    }

    if (m_sheet.competitor.team.ID != 0) {
        m_athletes->setSingleTeam(m_sheet.competitor.team.ID);
    } else {
        const QList<int> clubs = m_sheet.team.clubIds(2);
        if (m_sg->isChecked() || clubs.isEmpty() || clubs.first() <= 0)
            m_athletes->setSingleClub(0);
        else
            m_athletes->setSingleClub(clubs.first());
    }

    if (m_sheet.competitor.WbName.isEmpty()) {
        ACTeamData team = m_edited.team;
        team.check();
        if (!(team.checkFlags & TeamDataBase::RegularsFaulty)) {
            // Passes through slotName into the edited record. A name made
            // in the stored name order, which a file another program holds
            // would not tell: the field stays as it is then.
            QString name = team.Name;
            FileRead read;
            if (name.isEmpty()) {
                read = readWith(m_db, [this, &name] {
                    name = m_sheet.getTeamName(m_sheet.competitor, false, nullptr);
                    return true;
                });
            }
            if (read.read())
                m_name->setText(name);
        }
    }

    loadSheet();
    ACSheetHeader header;
    m_sheet.getHeader(header);
    m_clubs->setText(header.clubs);

    if (m_figures)
        m_figures->updateAll();
}

void ACSheetEdit::slotAhleteSelected()
{
    QList<int> ids;
    m_athletes->getIds(ids);
    for (int i = 0; i < ids.size(); ++i)
        m_edited.setAthlete(i, qMax(0, ids.at(i)));
    updateAgeClassesAndGender();
}

void ACSheetEdit::slotTeamSelected(const JorvDBString* entry)
{
    const int teamId = entry ? entry->id : 0;
    const bool changed = entry && entry->id != m_edited.team.ID;
    m_edited.team.ID = teamId;
    m_athletes->setSingleTeam(teamId);
    if (teamId == 0) {
        updateAgeClassesAndGender();
        return;
    }

    ACTeamData stored;
    if (m_db && m_db->getTeamById(stored, teamId))
        m_edited.team = stored;
    else
        m_edited.team.clear();

    const QString current = m_name->text();
    if (changed && !current.isEmpty() && current != stored.Name) {
        UserPrompt question;
        question.text = tr("Wollen Sie den Name des Wertungsbogens an den Teamnamen anpassen?")
                        + QStringLiteral("<p>") + isolatedNameHtml(current) + QStringLiteral("<b> --> ")
                        + isolatedNameHtml(stored.Name) + QStringLiteral("</b>");
        question.icon = QMessageBox::Question;
        question.buttons = QMessageBox::Yes | QMessageBox::No;
        question.defaultButton = QMessageBox::Yes;
        question.parent = this;
        if (askUser(question).button == QMessageBox::Yes)
            m_name->setText(stored.Name);
    }

    // Announces valuesChanged, which takes the team's athletes.
    m_athletes->setIds(m_edited.team.regulars);
}

void ACSheetEdit::slotAgeSelected(const JorvDBString* age)
{
    if (age) {
        m_edited.setAgeClass(age->id & 0xff);
        if (age->id >> 8)
            m_edited.setGender(age->id >> 8);
    } else {
        m_edited.setAgeClass(0);
    }
    // The number of exercises allowed depends on the age class.
    if (m_figures) {
        loadSheet();
        m_figures->updateAll();
    }
}

void ACSheetEdit::slotDisziChanged(DISZIPLINART diszi)
{
    const int wanted = diszi == 0 ? 1 : int(diszi);
    if (wanted == m_edited.getDisci())
        return;

    bool keepName = false;
    if (!m_edited.setDisci(wanted, false)) {
        if (ask(QMessageBox::Critical, tr("Vor dem Wechsel der Disziplin müssen alle Übungen gelöscht werden!"),
                QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, windowTitle())
            == QMessageBox::Ok)
            m_edited.setDisci(wanted, true);
        else
            keepName = true; // cancelled: nothing the user typed is lost
    }

    m_athletes->setRowsInUse(m_edited.team.maxAthletes());
    if (m_diszi)
        m_diszi->setDiszi(m_edited.getDisci());
    m_team->setDiszi(DISZIPLINART(m_edited.getDisci()));
    if (!keepName)
        m_edited.setName(QString());
    updateAll();
}

void ACSheetEdit::slotFiguresChanged()
{
    // The exercise table has changed the sheet's own record.
    const ACCompetitorData& sheetRecord = m_sheet.competitor;
    if (m_checkSum)
        m_checkSum->setText(QString::asprintf("%08X", sheetRecord.figures.checkSum()));
    const int points = m_sheet.getAufgestellt();
    m_edited.setGiven(points);
    if (m_points)
        m_points->setText(QString::fromLatin1(formatPoints(points)));
    m_edited.figures = sheetRecord.figures;
}

void ACSheetEdit::slotGiven(double value)
{
    m_edited.setGiven(value);
}
