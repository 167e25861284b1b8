#include "entriesimportexport.h"

#include "core/basetext.h"
#include "core/helpers.h"
#include "core/jorvdb.h"
#include "core/usermessages.h"
#include "frame/acsheetlisting.h"
#include "frame/dateidialog.h"
#include "frame/editoropeners.h"
#include "frame/jorvdbselector.h"
#include "import/meldeexporter.h"
#include "frame/importformat.h"
#include "import/meldeimportdialog.h"
#include "import/meldeimportengine.h"
#include "model/athlete.h"
#include "model/club.h"
#include "model/competition.h"
#include "model/rorezarivivezedb.h"
#include "running/duvuvsettings.h"
#include "sendmailmenu.h"
#include "sheets/accompetitorsheet.h"
#include "sheets/wertungsbogen.h"

#include <QCheckBox>
#include <QDebug>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The texts of the entries window.
QString text(const char* source)
{
    return QCoreApplication::translate("DuvuvDBAdmin", source);
}

EntriesImportRunner& installedRunner()
{
    static EntriesImportRunner runner;
    return runner;
}

bool runImport(MeldeImportDialog& engine, MeldeListeDB* db, ReglementDB* reglement, bool lastChangeOnly)
{
    const EntriesImportRunner& runner = installedRunner();
    return runner ? runner(engine, db, reglement, lastChangeOnly)
                  : standardEntriesImport(engine, db, reglement, lastChangeOnly);
}

Starter_t emptyStarter()
{
    Starter_t starter;
    std::memset(&starter, 0, sizeof starter);
    return starter;
}

QString pointsText(int hundredths)
{
    return QString::fromLatin1(formatPoints(hundredths));
}

// A stored sheet as the import's boxes name it: its name and start number.
QString sheetNamed(const ACCompetitorData& sheet)
{
    const QString name = QStringLiteral("<b>") + isolatedNameHtml(sheet.WbName) + QStringLiteral("</b>");
    return sheet.StartNr > 0 ? text("%1 (Startnummer %2)").arg(name).arg(sheet.StartNr)
                             : text("%1 (ohne Startnummer)").arg(name);
}

// How surely the imported record is a new version of the target: not at
// all unless gender, discipline and age class are the same; then, by
// discipline, by the same first athlete (singles), the same two athletes in
// order (pairs), or as the same team (teams: ACTeamData::identity(), its
// team row, the row's name or most of its athletes, unless its row or name
// is another of the teams known before the import; never the club, which
// every start community shares, as the teams of one club do).
ACTeamData::Identity identityWithTarget(const Starter_t& imported, const ACTeamData& importedTeam,
                                        const Starter_t& target, const ACTeamData& targetTeam,
                                        const ACTeamData::OtherTeams& others)
{
    using Identity = ACTeamData::Identity;
    if (imported.m_w != target.m_w || imported.Diszi != target.Diszi || imported.AK != target.AK)
        return Identity::None;
    switch (target.Diszi) {
    case 1:
        return imported.s0 == target.s0 ? Identity::Athletes : Identity::None;
    case 2:
        return imported.s0 == target.s0 && imported.s1 == target.s1 ? Identity::Athletes : Identity::None;
    default:
        return target.Diszi > 2 ? ACTeamData::identity(importedTeam, targetTeam, others) : Identity::None;
    }
}

} // namespace

EntriesImportRunner setEntriesImportRunner(EntriesImportRunner runner)
{
    EntriesImportRunner previous = installedRunner();
    installedRunner() = std::move(runner);
    return previous;
}

bool standardEntriesImport(MeldeImportDialog& dialog, MeldeListeDB* db, ReglementDB* reglement, bool lastChangeOnly)
{
    return dialog.importFile(db, reglement, false, false, lastChangeOnly);
}

EntriesImportExport::EntriesImportExport(const EntriesWindowParts& parts) : QObject(parts.window), parts(parts) {}

EntriesImportExport::~EntriesImportExport() = default;

bool EntriesImportExport::clubFilterShown() const
{
    return parts.sheetList && parts.clubSelector && !parts.clubSelector->currentText().isEmpty();
}

QMdiArea* EntriesImportExport::editorArea() const
{
    if (parts.mdiArea)
        return parts.mdiArea;
    auto* sub = parts.window ? qobject_cast<QMdiSubWindow*>(parts.window->parentWidget()) : nullptr;
    return sub ? sub->mdiArea() : nullptr;
}

void EntriesImportExport::inform(const QString& text, const QString& title)
{
    UserPrompt prompt;
    prompt.parent = parts.window;
    prompt.title = !title.isEmpty()           ? title
                   : !parts.informTitle.isEmpty() ? parts.informTitle
                   : parts.window                 ? parts.window->windowTitle()
                                                  : QString();
    prompt.text = text;
    askUser(prompt);
}

void EntriesImportExport::vereinImported(int ID)
{
    importedClubs.append(ID);
}

void EntriesImportExport::import()
{
    RorezarivIvezeDB* db = parts.db;
    if (!db)
        return;
    // The sheets as stored before the import: what the import adds or
    // changes is told from them. Where the file would not give them,
    // nothing is imported and a box says why.
    JorvDBList<ACCompetitorData> before;
    const FileRead beforeRead = db->read([&] { return db->getACCompetitors(before, nullptr, 0); });
    if (!beforeRead.read()) {
        inform(text("Die Meldung wurde nicht importiert: Die Wertungsbögen können nicht gelesen werden: ")
               + beforeRead.reason.toHtmlEscaped());
        return;
    }
    if (parts.sheetList) {
        if (clubFilterShown())
            parts.sheetList->setSingleVerein(0);
        parts.sheetList->selectAll(false);
    }
    if (!importDialog) {
        importDialog = std::make_unique<MeldeImportDialog>(true);
        importDialog->askClubChanges = true;
        importDialog->setMdiArea(editorArea());
    }

    importedClubs.clear();
    const QMetaObject::Connection clubs
        = connect(db, &AddressDB::signalVereinChanged, this, &EntriesImportExport::vereinImported);
    const bool selectorBlocked = parts.clubSelector && parts.clubSelector->blockSignals(true);
    runImport(*importDialog, db, parts.reglement, false);
    disconnect(clubs);
    askForAddresses();
    if (parts.clubSelector)
        parts.clubSelector->blockSignals(selectorBlocked);

    // The stored sheets the file's entries are, given the file's line-up in
    // place or found as stored: each is the file's entry for itself, never
    // the older version of another entry of the file.
    QSet<int> ownEntries;
    for (const QList<int>* ids : {&importDialog->changedIds, &importDialog->sameIds}) {
        for (int id : *ids)
            ownEntries.insert(id);
    }
    JorvDBList<ACCompetitorData> older;
    for (const ACCompetitorData& f : qAsConst(before)) {
        if (!ownEntries.contains(f.ID))
            older.append(f);
    }
    // The sheets as stored before, looked up by their rows: one the import
    // left as it was is none of its own.
    std::vector<std::pair<int, int>> beforeRows;
    for (int i = 0; i < before.size(); ++i)
        beforeRows.emplace_back(before.at(i).ID, i);
    std::sort(beforeRows.begin(), beforeRows.end());
    const auto unchanged = [&](const ACCompetitorData& b) {
        const auto row = std::lower_bound(beforeRows.cbegin(), beforeRows.cend(), std::make_pair(b.ID, 0));
        return row != beforeRows.cend() && row->first == b.ID && before.at(row->second) == b;
    };
    JorvDBList<ACCompetitorData> after;
    const FileRead afterRead = db->read([&] { return db->getACCompetitors(after, nullptr, 0); });
    if (!afterRead.read()) {
        inform(text("Die Meldung wurde importiert, die Wertungsbögen können danach aber nicht gelesen werden: %1"
                    "<br><br>Geänderte Bögen werden deshalb nicht zum Ersetzen angeboten, und es wird keine "
                    "Meldebestätigung versandt.")
                   .arg(afterRead.reason.toHtmlEscaped()));
        after.clear();
    }
    QList<ACCompetitorData> imported;
    for (ACCompetitorData b : qAsConst(after)) {
        if (unchanged(b))
            continue;
        qDebug() << "new imported:" << b.WbName;
        // The stored sheet it is the newer version of is offered to take
        // it; where several are equally close, none is.
        const QList<int> closest
            = ownEntries.contains(b.ID) ? QList<int>() : ACCompetitorData::closestSheets(b, older);
        if (closest.size() == 1) {
            offerReplacement(b, older.at(closest.first()));
        } else if (closest.size() > 1) {
            QList<ACCompetitorData> tied;
            for (int i : closest)
                tied << older.at(i);
            tellNoneReplaced(b, tied);
        }
        imported.append(b);
    }

    sendConfirmation(imported);
    if (clubFilterShown())
        parts.sheetList->setSingleVerein(parts.clubSelector->currentId());
}

void EntriesImportExport::offerReplacement(ACCompetitorData& b, const ACCompetitorData& f)
{
    RorezarivIvezeDB* db = parts.db;
    // The name the stored sheet keeps: the file's where the program named
    // it, the operator's own otherwise; one the file would not tell stays.
    bool byRule = false;
    const FileRead named = db->read([&] {
        byRule = MeldeImportEngine::namedByRule(db, f);
        return true;
    });
    const QString name = byRule && named.read() ? b.WbName : f.WbName;
    QString items;
    if (!b.team.sameRegulars(f.team))
        items += QStringLiteral("<li>") + text("Sportler") + QStringLiteral("</li>");
    if (!ACTeamData::readsBackAs(b.team.regulars, f.team.substitutes, b.team))
        items += QStringLiteral("<li>") + text("Ersatzsportler") + QStringLiteral("</li>");
    if (b.getAgeClass() != f.getAgeClass())
        items += QStringLiteral("<li>") + text("Altersklasse") + QStringLiteral("</li>");
    if (b.figures.checkSum() != f.figures.checkSum())
        items += QStringLiteral("<li>") + text("Übungen / Reihenfolge") + QStringLiteral(" </li>");
    if (b.aufgestellt != f.aufgestellt) {
        items += text("<li>Punkten alt: <b>%1</b> neu: <b>").arg(pointsText(f.aufgestellt)) + pointsText(b.aufgestellt);
        if (b.aufgestellt > f.aufgestellt)
            items += QStringLiteral("<br>") + text("Achtung: Die Punkte wurden erhöht!");
        items += QStringLiteral("</b></li>");
    }
    if (name != f.WbName)
        items += text("<li>Name jetzt: <b>%1</b>; bisher: <b>%2</b></li>")
                     .arg(isolatedNameHtml(name), isolatedNameHtml(f.WbName));
    else if (b.WbName != f.WbName)
        items += text("<li>Name in der Meldung: <b>%1</b>; der Bogen behält seinen Namen <b>%2</b></li>")
                     .arg(isolatedNameHtml(b.WbName), isolatedNameHtml(f.WbName));
    const QString question
        = text("Die Meldung scheint eine Änderung für den Starter <b>%1</b> zu enthalten.<br><br>Mit "
               "geänderten <ul>")
              .arg(isolatedNameHtml(b.WbName))
          + items + QStringLiteral("</ul>") + QStringLiteral("<br><br>")
          + text("Wollen Sie den alten Bogen <b>ersetzen?</b>") + QStringLiteral("<br><br>")
          + text("<b>Ja</b>: Der gespeicherte Bogen %1 wird mit der Meldung überschrieben.<br>"
                 "<b>Nein</b>: Beide Bögen bleiben gespeichert.")
                .arg(sheetNamed(f));
    if (!askYesNo(parts.window ? parts.window->windowTitle() : QString(), question, 4, true, parts.window))
        return;
    // The stored sheet takes the entry, under the name it keeps, the row
    // the import added for it goes, and so does the team row the stored
    // sheet named before where no sheet names it now and it holds nothing
    // the sheet's team lacks: all or none, announced once stored.
    ACCompetitorData replaced = b;
    replaced.ID = f.ID;
    replaced.WbName = name;
    if (!db->inSavepoint("replace_sheet", [&] {
            return db->updateACCompetitor(replaced) && db->deleteStarter(b.ID)
                   && db->dropTeamLeft(f.team.ID, replaced.team.ID);
        })) {
        inform(text("Der gespeicherte Bogen %1 wurde nicht ersetzt; beide Bögen bleiben gespeichert:<br><br>")
                   .arg(sheetNamed(f))
               + db->lastError.toHtmlEscaped());
        return;
    }
    b = replaced;
}

void EntriesImportExport::tellNoneReplaced(const ACCompetitorData& b, const QList<ACCompetitorData>& tied)
{
    QList<ACCompetitorData> byNumber = tied;
    std::stable_sort(byNumber.begin(), byNumber.end(),
                     [](const ACCompetitorData& a, const ACCompetitorData& b) { return a.StartNr < b.StartNr; });
    QStringList sheets;
    for (const ACCompetitorData& f : qAsConst(byNumber))
        sheets << sheetNamed(f);
    inform(text("Der Bogen <b>%1</b> der Meldung wurde als eigener Bogen gespeichert. Er scheint die Änderung eines "
                "gespeicherten Bogens zu sein, passt aber zu diesen gleich gut:<ul><li>%2</li></ul>Keiner davon "
                "wurde überschrieben. Ist er die Änderung eines davon, übernehmen Sie sie dort und löschen den "
                "Bogen der Meldung.")
               .arg(isolatedNameHtml(b.WbName), sheets.join(QStringLiteral("</li><li>"))));
}

void EntriesImportExport::askForAddresses()
{
    while (!importedClubs.isEmpty()) {
        const int id = importedClubs.takeFirst();
        Club club;
        if (!parts.db->getVerein(club, id, false))
            continue;
        if (club.contact.Email.size() > 5)
            continue;
        const QString question
            = text("Der meldende Verein <b>%1</b> hat <b>keine email Adresse</b> hinterlegt.<br><br>Haben Sie die "
                 "Meldung per email erhalten und wollen die <b>Adresse</b> (für den späteren Versand der Starter- "
                 "und Ergebnisliste) <b>jetzt eintragen?</b>")
                  .arg(isolatedNameHtml(club.Name));
        if (askYesNo(parts.window ? parts.window->windowTitle() : QString(), question, 4, true, parts.window))
            editClub(id);
    }
}

void EntriesImportExport::editClub(int ID)
{
    QPointer<JorvDialog> editor = openClubEditor(parts.db, nullptr, ID, false);
    if (!editor)
        return;
    // In the window's MDI area as a dialog sub-window while it runs.
    QPointer<QMdiArea> area = editorArea();
    QPointer<QMdiSubWindow> sub = area ? area->addSubWindow(editor, Qt::Dialog) : nullptr;
    runDialog(*editor);
    if (sub && area) {
        area->removeSubWindow(sub);
        delete sub;
    }
}

void EntriesImportExport::sendConfirmation(const QList<ACCompetitorData>& imported)
{
    if (!parts.sendMail || !parts.sendMail->isChecked() || imported.isEmpty())
        return;
    RorezarivIvezeDB* db = parts.db;
    // The competition, the sheets' texts and the clubs as one state of the
    // file: a confirmation it would not give whole is not sent, and a box
    // says why.
    Competition competition;
    QString entries;
    QStringList recipients;
    const FileRead read = db->read([&] {
        db->getWettkampf(competition, getCurrentWettkampf());
        QList<int> clubs;
        for (const ACCompetitorData& entry : imported) {
            ACCompetitorSheet sheet(db, parts.reglement, Competition());
            sheet.setCompetitor(entry);
            ACSheetHeader header;
            sheet.getHeader(header);
            entries += header.sheetName + QStringLiteral(" - ") + header.disciplineTitle + QStringLiteral("  ")
                       + baseText(43) + QLatin1Char(' ') + pointsText(entry.aufgestellt) + QStringLiteral("  ")
                       + baseText(45) + QLatin1Char(' ') + header.checkSum + QLatin1Char('\n');
            for (int club : sheet.team.clubIds(2)) {
                if (!clubs.contains(club))
                    clubs.append(club);
            }
        }
        for (int id : qAsConst(clubs)) {
            Club club;
            db->getVerein(club, id, false);
            QString recipient = DateiDialog::correctFilename(club.Name, false);
            if (club.contact.Email.size() > 6)
                recipient += QStringLiteral(" <") + club.contact.Email + QLatin1Char('>');
            recipients << recipient;
        }
        return true;
    });
    if (!read.read()) {
        inform(text("Die Meldebestätigung wurde nicht erstellt: Die Daten können gerade nicht gelesen werden.")
                   + QStringLiteral("<br><br>") + read.reason.toHtmlEscaped(),
               QStringLiteral("email"));
        return;
    }
    const QString subject = text("Meldebestätigung") + QStringLiteral(" - ") + competition.Name;
    QString body = text("Sehr geehrte Damen und Herren,\n\ndie folgenden Starter wurde in den Wettbewerb: %1 "
                      "importiert.\n\n")
                       .arg(competition.Name);
    body += entries;
    body += QStringLiteral("\n\n") + text("Mit sportlichen Grüßen\n%1").arg(competition.Veranstalter);
    body.replace(QLatin1Char('+'), QStringLiteral("und"));

    // The desktop's answer comes while the window goes on; without a mail
    // program the user sends the confirmation by hand.
    const QPointer<QWidget> window = parts.window;
    SendMailMenu::sendMail({ recipients, subject, body, QStringList() }, [window, recipients](bool taken) {
        if (taken)
            return;
        QStringList names;
        for (const QString& recipient : recipients)
            names << isolatedNameHtml(recipient);
        UserPrompt prompt;
        prompt.parent = window;
        prompt.title = QStringLiteral("email");
        prompt.icon = 2;
        prompt.text = text("Es konnte <b>kein email-Programm gestartet</b> werden; die Meldebestätigung wurde nicht "
                           "erstellt.<br><br>Empfänger: %1")
                          .arg(names.join(QStringLiteral(", ")));
        showModelessPrompt(prompt);
    });
}

void EntriesImportExport::importLastChange()
{
    RorezarivIvezeDB* db = parts.db;
    if (!db)
        return;
    if (!parts.sheetList || !parts.sheetListCurrent || !parts.sheetListCurrent()) {
        inform(text("Es können nur <b>Starter</b> per Import geändert werden!"));
        return;
    }
    const QList<int> selected = parts.sheetList->selectedIds(false);
    if (selected.size() != 1) {
        inform(text("Es kann nur <b>genau ein Starter</b> durch einen Import geändert werden!"));
        return;
    }
    Starter_t target = emptyStarter();
    if (!db->getStarterById(target, selected.first())) {
        inform(text("Der Starter konnte nicht gefunden werden!"));
        return;
    }
    const QString question = text("Soll der Starter: <br><b>%1  %2</b><br><br>wirklich geändert werden?")
                                 .arg(target.StartNr)
                                 .arg(isolatedNameHtml(QString::fromUtf8(target.WbName)))
                             + QStringLiteral("<br><br>")
                             + text("<b>Ja</b>: Als Nächstes wählen Sie die Meldedatei mit der Änderung (z.B. die "
                                    "korrigierte Meldung des Vereins); aus ihr wird nur dieser Wertungsbogen "
                                    "geändert.<br><b>Nein</b>: Es wird nichts geändert.");
    if (!askYesNo(parts.window ? parts.window->windowTitle() : QString(), question, 4, true, parts.window))
        return;

    if (clubFilterShown())
        parts.sheetList->setSingleVerein(0);
    // The stored teams: one the import adds for a row it adds is the
    // import's too, and the others are the teams known.
    JorvDBList<ACTeamData> teams;
    const FileRead teamsRead = db->read([&] { return db->getTeams(teams, nullptr); });
    QSet<int> teamsBefore;
    for (const ACTeamData& team : qAsConst(teams))
        teamsBefore.insert(team.ID);
    MeldeImportDialog engine(false);
    // A stored sheet the file gives with another line-up takes it only
    // when it is the target.
    engine.lineUpFor = target.ID;
    const bool selectorBlocked = parts.clubSelector && parts.clubSelector->blockSignals(true);
    const bool ok = runImport(engine, db, parts.reglement, true);
    if (parts.clubSelector)
        parts.clubSelector->blockSignals(selectorBlocked);

    if (ok) {
        // The target the import gave the file's line-up in place is changed,
        // and the file's entry of its riders and exercises is its entry: no
        // other entry of the file is.
        const int inPlace = engine.changedIds.indexOf(target.ID);
        bool changed = inPlace >= 0;
        // The rows the import added come in ticked; only ticked rows count,
        // so that a current row is never taken for an imported one. They
        // and the target as they are stored now, as one state of the file;
        // one the file would not give decides none: the rows stay as they
        // are.
        struct Added
        {
            Starter_t record;
            ACCompetitorData entry;
        };
        QList<Added> added;
        ACCompetitorData targetEntry;
        bool targetByRule = false;
        const FileRead read = !teamsRead.read() ? teamsRead : db->read([&] {
            // A target deleted meanwhile is known by none.
            if (db->getACCompetitorById(targetEntry, target.ID))
                targetByRule = MeldeImportEngine::namedByRule(db, targetEntry);
            for (int id : parts.sheetList->selectedIds(true)) {
                if (id == target.ID)
                    continue;
                Added row{emptyStarter(), ACCompetitorData()};
                if (!db->getStarterById(row.record, id) || !db->getACCompetitorById(row.entry, id))
                    continue;
                added.append(row);
            }
            return true;
        });
        if (!read.read())
            added.clear();
        // The one added row known best as the target, of those known as well
        // the one sharing most athletes with it; none when two or more are
        // known equally well.
        const ACTeamData::OtherTeams otherTeams(teams, targetEntry.team.ID);
        QList<ACTeamData::Identity> identities;
        QList<int> shared;
        for (const Added& row : qAsConst(added)) {
            identities << identityWithTarget(row.record, row.entry.team, target, targetEntry.team, otherTeams);
            shared << ACTeamData::sharedAthletes(row.entry.team, targetEntry.team);
        }
        const QList<int> best = ACTeamData::bestKnown(identities, shared);
        const int chosen = inPlace < 0 && read.read() && best.size() == 1 ? best.first() : -1;
        if (chosen >= 0) {
            const Starter_t& candidate = added.at(chosen).record;
            bool replace = true;
            if (target.aufgestellt != 0 && target.aufgestellt < candidate.aufgestellt) {
                const QString raised
                    = text("Die aufgestellten Punkte wurden von <b>%1</b> auf <b>%2 erhöht!</b><br><br>Für <b>Welt- "
                         "und Europameisterschaften</b> ist dies nicht zulässig!<br>In einigen Ländern (z.B. "
                         "Deutschland) ist dies lt. <b>nationaler Regelungen</b> für Meisterschaften ebenfalls "
                         "nicht zulässig!<br><br>Wollen Sie den Wertungsbogen ändern?<br>")
                          .arg(pointsText(target.aufgestellt), pointsText(candidate.aufgestellt));
                replace = askYesNo(parts.window ? parts.window->windowTitle() : QString(), raised, 3, false,
                                   parts.window);
            }
            if (replace) {
                // Under the file's name where the program named the target,
                // else under the operator's own.
                Starter_t replacement = candidate;
                replacement.ID = target.ID;
                replacement.StartNr = target.StartNr;
                if (!targetByRule)
                    std::memcpy(replacement.WbName, target.WbName, sizeof replacement.WbName);
                changed = db->updateStarter(replacement);
            }
        }
        // Every added row goes, taken or not, and a team the import added
        // for it that no entry names (the target names the one it took):
        // the import leaves nothing behind.
        const int takenTeam = changed && chosen >= 0 ? added.at(chosen).record.teamID : 0;
        for (const Added& row : qAsConst(added)) {
            if (!db->deleteStarter(row.record.ID))
                continue;
            const int team = row.record.teamID;
            if (team > 0 && team != takenTeam && !teamsBefore.contains(team))
                db->deleteTeam(team);
        }
        // The team row the target named before goes where no sheet names
        // it now and it holds nothing the target's team now lacks.
        if (changed && chosen >= 0)
            db->dropTeamLeft(targetEntry.team.ID, takenTeam);

        QString told;
        if (inPlace >= 0)
            told = text("Der Wertungsbogen <b>%1</b> wurde geändert:<br><br>%2")
                       .arg(isolatedNameHtml(QString::fromUtf8(target.WbName)), engine.lineUpWords.value(inPlace));
        if (!read.read()) {
            told += (told.isEmpty() ? QString() : QStringLiteral("<br><br>"))
                    + text("Die Wertungsbögen können nicht gelesen werden: ") + read.reason.toHtmlEscaped();
        } else if (inPlace < 0 && best.size() > 1) {
            // Each entry that could be the target with its athletes, as the
            // file gave them.
            QList<const ACCompetitorData*> tied;
            QList<int> athletes;
            for (int i : best) {
                tied << &added.at(i).entry;
                athletes << tied.last()->team.regulars << tied.last()->team.substitutes;
            }
            QHash<int, Athlete> persons;
            if (!db->read([&] { return Athlete::getByIds(db, athletes, persons); }).read())
                persons.clear();
            QStringList items;
            for (const ACCompetitorData* entry : qAsConst(tied)) {
                QStringList names;
                for (int id : entry->team.regulars + entry->team.substitutes) {
                    const auto person = persons.constFind(id);
                    if (person != persons.constEnd())
                        names << isolatedNameHtml(person->displayName());
                }
                items << isolatedNameHtml(entry->WbName)
                             + (names.isEmpty() ? QString() : QStringLiteral(": ") + names.join(QStringLiteral(", ")));
            }
            told = text("Der Wertungsbogen <b>%1</b> wurde nicht geändert: Die Meldung enthält mehrere "
                        "Wertungsbögen, die dieser Starter sein können, und keiner davon ist es eindeutig:"
                        "<ul><li>%2</li></ul>")
                       .arg(isolatedNameHtml(QString::fromUtf8(target.WbName)),
                            items.join(QStringLiteral("</li><li>")));
        } else if (!changed) {
            inform(text("Es konnte kein passender bzw. geänderter Wertungsbogen gefunden werden."),
                   QStringLiteral("Velto-Qt"));
        }
        if (!told.isEmpty())
            inform(told);
        openSheetEditor(db, parts.reglement, target.ID, false, parts.handwertung && parts.handwertung->isChecked());
    }
    if (clubFilterShown())
        parts.sheetList->setSingleVerein(parts.clubSelector->currentId());
}

namespace {

EntriesExporterMaker& installedExporterMaker()
{
    static EntriesExporterMaker maker;
    return maker;
}

} // namespace

EntriesExporterMaker setEntriesExporterMaker(EntriesExporterMaker maker)
{
    EntriesExporterMaker previous = installedExporterMaker();
    installedExporterMaker() = std::move(maker);
    return previous;
}

void EntriesImportExport::exportWB()
{
    RorezarivIvezeDB* db = parts.db;
    if (!db)
        return;
    if (!parts.sheetList || !parts.sheetListCurrent || !parts.sheetListCurrent()) {
        inform(text("Es können nur <b>Starter</b> exportiert werden!"));
        return;
    }
    const QList<int> selected = parts.sheetList->selectedIds(false);
    if (selected.isEmpty())
        return;
    static const DateiFormat formats[] = { { "Jorv/Kavo (XML)", ImportKavoXml }, { nullptr, 0 } };
    DateiDialog chooser(parts.window, false, formats, ImportKavoXml, nullptr);
    if (runDialog(chooser) != QDialog::Accepted)
        return;
    const QString fileName = chooser.getFilename();
    if (fileName.isEmpty())
        return;

    int competitionId = 0;
    const auto fail = [&](const QString& why) {
        UserPrompt prompt;
        prompt.parent = parts.window;
        prompt.title = parts.window ? parts.window->windowTitle() : QString();
        prompt.icon = 3;
        prompt.buttons = 0x00040000;       // Abort
        prompt.defaultButton = 0x00040000;
        prompt.text = text("Der Export ist fehlgeschlagen!<br><br>") + why;
        askUser(prompt);
    };
    const auto unread = [](const FileRead& read) {
        return text("Die Wertungsbögen können nicht gelesen werden: ") + read.reason.toHtmlEscaped();
    };

    // The sheets and their judgements as one state of the file; the
    // exporter is told their number. Sheets or judgements the file would
    // not give write no file.
    struct Exported
    {
        Starter_t starter;
        QList<Wertung_t> judgements;
    };
    QList<Exported> sheets;
    const FileRead read = db->read([&] {
        competitionId = getCurrentWettkampf();
        for (int id : selected) {
            Exported sheet{emptyStarter(), {}};
            if (!db->getStarterById(sheet.starter, id))
                continue;
            Wertung_t filter;
            std::memset(&filter, 0, sizeof filter);
            filter.WbID = id;
            filter.WettID = competitionId;
            WertungList judgements;
            judgements.autoDelete = true;
            if (!db->getWertung(judgements, &filter))
                return false;
            for (const Wertung_t* judgement : qAsConst(judgements.items)) {
                if (judgement)
                    sheet.judgements.append(*judgement);
            }
            sheets.append(sheet);
        }
        return true;
    });
    if (!read.read()) {
        fail(unread(read));
        return;
    }
    const EntriesExporterMaker& maker = installedExporterMaker();
    std::unique_ptr<MeldeExporter> exporter(maker ? maker(fileName, sheets.size())
                                                  : createMeldeExporter(fileName, ImportKavoXml, sheets.size(), 0));
    if (!exporter)
        return;
    // What the exporter reads of the sheets (athletes, teams, the
    // competitions of the judgements) as one state of the file too.
    bool exported = true;
    const FileRead written = db->read([&] {
        for (Exported& one : sheets) {
            WertungList judgements;
            judgements.autoDelete = true;
            for (const Wertung_t& judgement : qAsConst(one.judgements))
                judgements.append(new Wertung_t(judgement));
            Wertungsbogen sheet(db, &one.starter, parts.reglement, nullptr);
            sheet.setWertungen(judgements);
            if (!exporter->exportWertungsbogen(sheet)) {
                exported = false;
                return true;
            }
        }
        return true;
    });
    if (!written.read() || !exported) {
        // Nothing of an export the file did not give whole, or that failed.
        exporter->discard();
        fail(!written.read() ? unread(written) : exporter->errorText);
        return;
    }
    // A failed write is shown by the exporter itself.
    exporter->finish();
}
