// The score-sheet editor: the test report, saving with its questions and
// refusals, undo, the changes made elsewhere in the database, and printing.
#include "acsheetedit.h"

#include "core/basetext.h"
#include "core/helpers.h"
#include "core/usermessages.h"
#include "editors/acteamselector.h"
#include "editors/athleteselectiontable.h"
#include "frame/jorvdecimalbox.h"
#include "frame/settingsread.h"
#include "model/meldelistedb.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QScopedValueRollback>

namespace {

const int sectionCount = 6;

// The best-result date as a refusal names it.
QString bestDateField()
{
    return ACSheetEdit::tr("Datum der persönlichen Bestleistung");
}

} // namespace

int ACSheetEdit::ask(int icon, const QString& text, int buttons, int defaultButton, const QString& title)
{
    UserPrompt prompt;
    prompt.title = title;
    prompt.text = text;
    prompt.icon = icon;
    prompt.buttons = buttons;
    prompt.defaultButton = defaultButton;
    prompt.parent = this;
    return askUser(prompt).button;
}

void ACSheetEdit::message(int icon, const QString& text)
{
    ask(icon, text, QMessageBox::Ok, QMessageBox::Ok, windowTitle());
}

QString ACSheetEdit::testReport() const
{
    const QString titles[sectionCount] = { baseText(60),         baseText(61),      tr("Übungen"),
                                           tr("Übergänge"),      tr("Standdrehungen"), tr("Einzeln") };
    const QStringList lines = m_sheet.errorText.split(QLatin1Char('\n'));
    QString html = QStringLiteral("<HTML><BODY>");
    for (int section = 0; section < sectionCount; ++section) {
        const int bit = 1 << section;
        html += QStringLiteral("<br><b>") + titles[section] + QStringLiteral("</b>");
        if (!(m_sheet.ruleFlags & bit))
            html += QStringLiteral("  .....  <b>") + tr("nicht getestet") + QStringLiteral("</b><br>");
        else if (m_sheet.errorFlags & bit)
            html += QStringLiteral("  .....  <font color=\"#FF0000\"><b>") + tr("FEHLER")
                    + QStringLiteral("</b></font><br>");
        else
            html += QStringLiteral("  .....  <font color=\"#00FF00\"><b>OK</b></font><br>");
        const QString prefix = QString::asprintf("%02d:", section);
        for (const QString& line : lines) {
            if (line.startsWith(prefix))
                html += line.toHtmlEscaped() + QStringLiteral("<br>");
        }
    }
    html += QStringLiteral("</BODY></HTML>");
    return html;
}

void ACSheetEdit::test()
{
    // The checks read the athletes and whether start communities are
    // allowed as one state of the file: what it would not give (another
    // program holds it) is told, never a report of the defaults.
    const FileRead read = readWith(m_db, [this] {
        loadSheet();
        m_sheet.testAll(m_handwertung);
        return true;
    });
    if (!read.read()) {
        message(QMessageBox::Critical,
                tr("Der Wertungsbogen wurde nicht geprüft: %1").arg(read.reason.toHtmlEscaped()));
        return;
    }
    ask(QMessageBox::NoIcon, testReport(), QMessageBox::Ok, QMessageBox::Ok, tr("Testergebnis"));
}

bool ACSheetEdit::finishTyping()
{
    return m_bestPoints->finishTyping(baseText(6)) && m_bestDate->finishTyping(bestDateField())
           && (!m_given || m_given->finishTyping(baseText(43)));
}

bool ACSheetEdit::save()
{
    if (!finishTyping())
        return false;
    // A stored sheet saved as it was loaded (or last saved): nothing to ask
    // about.
    const bool asItIs = m_edited.ID > 0 && m_edited == m_loaded;
    // A team of more than two riders is named by its clubs: the name the
    // program made of them follows its athletes, and the name question's
    // Yes renames the sheet itself. A single's or a pair's is named by its
    // athletes: a change of them asks the name question, then whether the
    // sheet so renamed is a new one.
    const bool namedByClubs = m_edited.getDisci() > 2;
    // The checks read the file as one state of it; what it would not give
    // (another program holds it) is no fault of the sheet: the record stays
    // here to be saved again.
    bool tested = false;
    QString display;
    // The name loaded, kept so far, is one the program gave the athletes
    // loaded: it follows those saved.
    bool nameFollows = false;
    // The stored team of the sheet's number, read with the checks: the
    // entry is saved with it only while it is the entry's team (the
    // import's own store decides that for an entry being imported).
    ACTeamData storedTeam;
    bool teamStored = false;
    const int teamId = m_importedStore ? 0 : m_edited.team.ID;
    const auto check = [this, &tested, &display, &nameFollows, &storedTeam, &teamStored, teamId, namedByClubs] {
        loadSheet();
        tested = m_sheet.testAll(m_handwertung);
        display = m_sheet.getTeamName(m_sheet.competitor, false, nullptr);
        if (namedByClubs && m_edited.WbName == m_loaded.WbName && m_edited.WbName != display) {
            ACTeam loaded(m_db, nullptr, m_loaded);
            nameFollows = !display.isEmpty() && loaded.isNamedByRule(m_loaded.WbName);
        }
        return teamId <= 0 || !m_db || ACTeamData::readStored(*m_db, teamId, storedTeam, teamStored);
    };
    const FileRead read = readWith(m_db, check);
    if (!read.read()) {
        message(QMessageBox::Critical, read.reason);
        return false;
    }
    if (!tested) {
        message(QMessageBox::Critical,
                tr("Die Daten konnten nicht gespeichert werden, weil der Wertungsbogen Fehler enthält!"));
        test();
        return false;
    }
    // The club as the athlete check set it: the first club, -1 for a start
    // community, 0 without clubs.
    m_edited.Verein = m_sheet.competitor.Verein;
    if (teamId > 0 && m_db && !ACTeamData::isTeamOf(storedTeam, m_edited.team)) {
        // The sheet's team was deleted elsewhere, its number free or given
        // to another team: the sheet is saved without it, as it reads back,
        // and that other team's best result stays its own.
        m_edited.team.leaveStored(m_edited.WbName);
        const QSignalBlocker blocker(m_team);
        m_team->setCurrentId(0);
        m_athletes->setSingleTeam(0);
    }

    // The program's name follows the athletes: no question, the same sheet.
    if (nameFollows) {
        m_name->setText(display);
        m_adaptedName = m_edited.WbName;
    }

    if (m_edited.StartNr > 0) {
        if (m_loaded.aufgestellt > 0 && m_loaded.aufgestellt < m_edited.aufgestellt) {
            const QString before = QString::fromLatin1(formatPoints(int(m_loaded.aufgestellt)));
            const QString after = QString::fromLatin1(formatPoints(int(m_edited.aufgestellt)));
            const QString text
                = tr("Die aufgestellten Punkte wurden von <b>%1</b> auf <b>%2 erhöht!</b><br><br>Für <b>Welt- und "
                     "Europameisterschaften</b> ist dies nicht zulässig!<br>In einigen Ländern (z.B. Deutschland) ist "
                     "dies lt. <b>nationaler Regelungen</b> für Meisterschaften ebenfalls nicht zulässig!<br><br>"
                     "Wollen Sie den Wertungsbogen ändern?<br>")
                      .arg(before, after);
            if (ask(QMessageBox::Critical, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, windowTitle())
                != QMessageBox::Yes)
                return false;
        }
        if (!asItIs && !m_edited.WbName.contains(display, Qt::CaseSensitive)) {
            const QString which = m_edited.getDisci() <= 2 ? tr("den/die Sportlernamen") : tr("den Vereinsnamen");
            const QString text = tr("Der Name des Wertungsbogens sollte <b>%1</b> enthalten<br><br>Wollen Sie den "
                                    "Namen des Wertungsbogen anpassen?")
                                     .arg(which);
            if (ask(QMessageBox::Critical, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, windowTitle())
                == QMessageBox::Yes) {
                // Corrected only; the user saves again. A single's or a pair's
                // sheet so renamed is asked about as any renamed one.
                m_name->setText(display);
                if (namedByClubs)
                    m_adaptedName = m_edited.WbName;
                return false;
            }
        }
    }

    if (m_edited.ID != 0 && !m_loaded.WbName.isEmpty() && m_edited.WbName != m_loaded.WbName
        && (m_adaptedName.isEmpty() || m_edited.WbName != m_adaptedName)) {
        const QString text = tr("Sie haben den Namen des Wertungsbogens '%1' geändert.<br><br>Wollen Sie die "
                                "Änderungen <b>als neuen Bogen speichern?</b>")
                                 .arg(isolatedNameHtml(m_loaded.WbName));
        if (ask(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, windowTitle())
            == QMessageBox::Yes)
            m_edited.ID = 0; // a new entry; the old one stays
    }

    QString refusal;
    if (!store(refusal)) {
        const QString error = m_db ? m_db->lastError : QString();
        if (!refusal.isEmpty()) {
            message(QMessageBox::Critical, refusal);
        } else if (MeldeListeDB::isRefusal(error)) {
            // The user said no to what the store asked before writing.
            qDebug("ACSheetEdit::save(): %s", qPrintable(error));
            message(QMessageBox::Critical, tr("Der Wertungsbogen wurde nicht gespeichert."));
        } else {
            message(QMessageBox::Critical, error);
        }
        return false;
    }
    // The editor shows the sheet as the file reads it back: a substitute who
    // rides in a regular's place makes the regular who stands down one of
    // the team's substitutes. A read the file refuses keeps what was
    // written.
    if (!m_importedStore && m_edited.ID > 0) {
        ACCompetitorData stored;
        if (m_db->getACCompetitorById(stored, m_edited.ID))
            m_edited = stored;
    }
    m_loaded = m_edited;
    m_adaptedName.clear();
    updateAll();
    return true;
}

bool ACSheetEdit::store(QString& refusal)
{
    if (!m_db)
        return false;
    if (m_importedStore) {
        // Its change signal comes before the edited record has its ID, as
        // below.
        ACCompetitorData record = m_edited;
        const QScopedValueRollback<int> own(m_ownWrite, m_edited.ID);
        if (!m_importedStore(record, refusal))
            return false;
        m_edited = record;
        return true;
    }
    if (m_edited.ID >= 1) {
        // The veto hook first: its receivers may ask the user, and while
        // their boxes are open a change made elsewhere is told as such.
        if (!m_db->passesHook(m_edited, "updateStarter"))
            return false;
        // The change the database announces for the sheet while it writes
        // the record is this save's own.
        const QScopedValueRollback<int> own(m_ownWrite, m_edited.ID);
        return m_db->updateACCompetitor(m_edited);
    }
    // The change signal of an insert comes before the edited record has its
    // ID, so the editor does not take its own new entry for a change made
    // elsewhere.
    ACCompetitorData record = m_edited;
    if (m_db->insertStarter(record) <= 0)
        return false;
    m_edited = record;
    return true;
}

void ACSheetEdit::undoAll()
{
    m_edited = m_loaded;
    m_adaptedName.clear();
    m_bestDate->dropTyped();
    m_bestPoints->dropTyped();
    if (m_given)
        m_given->dropTyped();
    updateAll();
}

// ---------------------------------------------------------------------------
// Changes made elsewhere

void ACSheetEdit::slotSheetChanged(int ID)
{
    // The editor's own save is no change made elsewhere, whatever the file
    // reads back (the save takes that itself).
    if (m_idle || ID < 1 || ID != m_edited.ID || ID == m_ownWrite || !m_db)
        return;
    ACCompetitorData stored;
    if (!m_db->getACCompetitorById(stored, ID))
        return;
    // A change that leaves the sheet as the editor holds it tells nothing.
    if (stored == m_edited)
        return;
    message(QMessageBox::Warning, tr("Wertungsbogen NEU aus der Datenbank übernommen !"));
    m_edited = stored;
    updateAll();
}

void ACSheetEdit::slotSheetRemoved(int ID)
{
    if (m_idle || ID < 1 || ID != m_edited.ID)
        return;
    const int answer = ask(QMessageBox::Warning,
                           tr("Der Datensatz wurde in der Datenbank gelöscht!<br>Was sollen mit den hier "
                              "angezeigten/eingegebenen Werten passieren? "),
                           QMessageBox::Discard | QMessageBox::Save, QMessageBox::Discard, windowTitle());
    if (answer == QMessageBox::Save) {
        m_edited.ID = 0;
        save();
    } else {
        m_loaded = m_edited;
        close();
    }
}

void ACSheetEdit::slotTeamChanged(int ID)
{
    if (m_idle || ID < 1 || ID != m_edited.team.ID || !m_db)
        return;
    ACTeamData stored;
    if (!m_db->getTeamById(stored, ID))
        return;
    m_edited.team.BestDatum = stored.BestDatum;
    m_edited.team.BestOrt = stored.BestOrt;
    m_edited.team.Best = stored.Best;
    updateAll();
}

void ACSheetEdit::slotSportlerChanged(int ID)
{
    if (!m_idle && ID > 0 && m_edited.team.regulars.contains(ID))
        updateAll();
}

void ACSheetEdit::slotSportlerRemoved(int ID)
{
    slotSportlerChanged(ID);
}

void ACSheetEdit::slotVereinChanged(int ID)
{
    if (m_idle || ID == 0)
        return;
    loadSheet();
    if (m_sheet.team.clubIds(2).contains(ID))
        updateAll();
}

void ACSheetEdit::slotVereinRemoved(int ID)
{
    slotVereinChanged(ID);
}

// ---------------------------------------------------------------------------
// Printing

void ACSheetEdit::chooseForm()
{
    UserPrompt prompt;
    prompt.title = windowTitle();
    prompt.text = tr("Welches Formular ?");
    prompt.icon = QMessageBox::Question;
    prompt.buttons = QMessageBox::NoButton;
    prompt.defaultButton = QMessageBox::NoButton;
    prompt.actions = { PromptButton(baseText(0)), PromptButton(baseText(1)) };
    prompt.parent = this;
    m_trainingForm = askUser(prompt).action != 0;
}

void ACSheetEdit::print()
{
    // The sheet prints what the record holds: the best points and date
    // typed are taken first, as by saving, and a text that is no number or
    // no date stops the print.
    if (!finishTyping())
        return;
    chooseForm();
    JorvDialog::print();
}

void ACSheetEdit::preview()
{
    if (!finishTyping())
        return;
    chooseForm();
    JorvDialog::preview();
}

void ACSheetEdit::printPreview(QPrinter* printer)
{
    if (!printer)
        return;
    printer->setPageOrientation(m_trainingForm ? QPageLayout::Landscape : QPageLayout::Portrait);
    loadSheet();
    // Form 0 keeps the printer's orientation: portrait the entry form,
    // landscape the landscape entry form.
    m_sheet.print(printer, 0);
}
