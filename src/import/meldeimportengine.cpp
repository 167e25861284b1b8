#include "meldeimportengine.h"

#include "core/helpers.h"
#include "core/jorvprops.h"
#include "core/recordtable.h"
#include "core/reglementdb.h"
#include "core/usermessages.h"
#include "import/importtransaction.h"
#include "model/acteam.h"
#include "model/acteamdata.h"
#include "model/club.h"
#include "model/competition.h"
#include "model/meldeimporter.h"
#include "model/meldelistedb.h"
#include "sheets/accompetitorsheet.h"

#include <QHash>
#include <QInputDialog>
#include <QMessageBox>
#include <QScopedValueRollback>
#include <QSet>
#include <QTextDocument>
#include <QtDebug>

#include <algorithm>

namespace {

const QString importerTitle = QStringLiteral("Kavo-Qt Importer");

void tellUser(const QString& text, int icon)
{
    UserPrompt prompt;
    prompt.title = importerTitle;
    prompt.text = text;
    prompt.icon = icon;
    prompt.buttons = QMessageBox::Ok;
    prompt.defaultButton = QMessageBox::Ok;
    askUser(prompt);
}

bool askImporter(const QString& text, bool defaultYes)
{
    return askYesNo(importerTitle, text, QMessageBox::Question, defaultYes);
}

// Source ID -> position of the records at the same positions of two lists
// (the first position of an ID counts).
template <typename T>
QHash<int, int> firstPositions(const JorvDBList<T>& source, const JorvDBList<T>& mapped)
{
    QHash<int, int> positions;
    const int n = qMin(source.size(), mapped.size());
    for (int i = 0; i < n; ++i) {
        const int from = JorvDBListTraits<T>::id(source.at(i));
        if (!positions.contains(from))
            positions.insert(from, i);
    }
    return positions;
}

// Replaces the first occurrence of every source ID of the list that has a
// position by the database ID of the mapped record there; the positions
// used are appended to used.
template <typename T>
void mapFirstOccurrences(QList<int>& ids, const QHash<int, int>& positions, const JorvDBList<T>& mapped,
                         QList<int>& used)
{
    QSet<int> done;
    for (int& id : ids) {
        const auto found = positions.constFind(id);
        if (found == positions.constEnd() || done.contains(id))
            continue;
        done.insert(id);
        id = JorvDBListTraits<T>::id(mapped.at(found.value()));
        used << found.value();
    }
}

// One row of the changes known since a rules year: the years it applies to
// and its item.
struct RulesChange
{
    int from;
    int to;
    const char* item;
};

const RulesChange rulesChanges[] = {
    { 2010, 2010, QT_TRANSLATE_NOOP("MeldeImportEngine", "<li>2011: neue Einradübungen</li>") },
    { 2011, 2011,
      QT_TRANSLATE_NOOP("MeldeImportEngine",
                        "<li>2012: <b>neues Reglement Einrad</b><br>neue Übungen im 1er und 2er Kunstfahren</li>") },
    { 2012, 2013, QT_TRANSLATE_NOOP("MeldeImportEngine", "<li>2014: überarbeitetes Reglement Einrad</li>") },
    { 2014, 2015, QT_TRANSLATE_NOOP("MeldeImportEngine", "<li>2016: überarbeitetes Reglement Kunst- und Einrad</li>") },
    { 2016, 2019,
      QT_TRANSLATE_NOOP("MeldeImportEngine", "<li><b>2020:</b> neue Übungen im 1er und 2er Kunstfahren<br>"
                                             "<b>stark überarbeitetes Reglement Mannschaften und Einrad</b></li>") },
    { 2020, 2020,
      QT_TRANSLATE_NOOP("MeldeImportEngine", "<li><b>2021:</b> Punktwerte im 1er Kunstfahren<br>Drehsprung, Handstände") },
    { 2022, 2022,
      QT_TRANSLATE_NOOP("MeldeImportEngine", "<li><b>2022:</b> Punktwerte im 4er/6er Kunstfahren<br>taktische Übungen") },
    // The last row: written in three pieces.
    { 2025, 2025,
      QT_TRANSLATE_NOOP("MeldeImportEngine",
                        "<b>2025:</b> Punktwerte Schlußübungen 1er Kunstfahren<br>neue Übungsgruppe 1113") },
};

} // namespace

MeldeImportEngine::MeldeImportEngine() = default;

MeldeImportEngine::~MeldeImportEngine() = default;

bool MeldeImportEngine::importMeldung(MeldeImporter* importer, MeldeListeDB* db, ReglementDB* reglement,
                                      bool keepName, bool askStartNumbers, bool quiet)
{
    importedIds.clear();
    changedIds.clear();
    sameIds.clear();
    lineUpsTaken.clear();
    lineUpWords.clear();
    notStored.clear();
    detailsCut = false;
    teamPlans.clear();
    // Ages are checked against today in the zone of the system as it is now.
    followSystemTimeZone();
    ImportTransaction run(db);
    transaction = &run;
    const bool ok = importRun(importer, db, reglement, keepName, askStartNumbers, quiet);
    // An import that ended early keeps the clubs and persons it stored.
    run.commit();
    const bool stored = stillStoring();
    // Their summary blocks, unless the import wrote them already.
    reportAddresses();
    transaction = nullptr;
    return ok && stored;
}

QString MeldeImportEngine::noEntriesText(const MeldeImporter* importer)
{
    return tr("keinen 'Starter' gefunden.") + QStringLiteral("<br><br>") + importer->errorText;
}

bool MeldeImportEngine::importRun(MeldeImporter* importer, MeldeListeDB* db, ReglementDB* reglement,
                                  bool keepName, bool askStartNumbers, bool quiet)
{
    // The rules the source was made for are settled once it is read, before
    // anything is stored: a source refused for them leaves the file as it
    // was, and its reason is the error text; the question about other rules
    // decides only the score sheets. A source that cannot be read is
    // refused for that by the address part.
    RulesAnswer rules = RulesAnswer::Same;
    if (importer && readFirst(importer)) {
        rules = checkReglement(reglement, importer->getReglement());
        if (rules == RulesAnswer::Refused) {
            report.clear();
            qDebug().noquote() << errorText;
            return false;
        }
    }
    const QString sheetsRefused = rules == RulesAnswer::No ? errorText : QString();
    if (!importAddresses(importer, db, quiet))
        return false;
    if (rules == RulesAnswer::No) {
        // The clubs and persons stay stored; no score sheet nor its team is.
        errorText = sheetsRefused;
        qDebug().noquote() << errorText;
        // The summary tells what the file holds of them.
        transaction->commit();
        reportAddresses();
        showSummary(importer, quiet);
        return false;
    }
    // A Yes to the rules question: every entry opens its editor.
    if (rules == RulesAnswer::Yes)
        interactive = true;
    const bool teamsRead = importTeams(importer, db);
    if (starter.isEmpty()) {
        errorText = noEntriesText(importer);
        qDebug().noquote() << errorText;
        return false;
    }
    if (!teamsRead) {
        // The clubs and persons stay stored; no score sheet is stored
        // without knowing the stored teams.
        qDebug().noquote() << errorText;
        return false;
    }

    bool accepted = true;
    {
        // The rules file and the settings do not change during the import:
        // each question is asked once. The athletes of every entry are read
        // together once they are all stored (unless editors may change
        // them meanwhile).
        const ReglementDB::ReadScope rules(reglement);
        const JorvProps::ReadScope settings;
        AthleteSnapshot athletes;
        StoredEntryIndex stored;
        int storedRead = -1;
        ACCompetitorSheet sheet(db, reglement, Competition());
        // Today's date asked of the system once: each question reads the
        // time zone again.
        sheet.setCheckDay(QDate::currentDate());
        if (!interactive) {
            QList<int> ids;
            for (const ACCompetitorData& entry : qAsConst(starter))
                ids << entry.team.regulars << entry.team.substitutes;
            athletes.read(db, ids);
            sheet.team.snapshot = &athletes;
        }
        int ignored = 0;
        // Why each entry that is not stored was not, as rich text, and its
        // name (an empty reason: stored, or the same as a stored one).
        QVector<QString> reasons(starter.size());
        QVector<QString> names(starter.size());
        inFile = QVector<EntryInFile>(starter.size());
        lineUpChanges = QVector<QPair<QString, QString>>(starter.size());
        int reached = 0;
        // What the file would not give (another program holds it) decides
        // no entry: neither the entry nor the ones after it are stored.
        const auto stopUnread = [&](int from, const QString& unread) {
            qDebug().noquote() << unread;
            errorText += unread;
            accepted = false;
            for (int k = from; k < starter.size(); ++k) {
                if (reasons.at(k).isEmpty())
                    reasons[k] = unread;
            }
        };
        for (int i = 0; i < starter.size(); ++i, reached = i) {
            ACCompetitorData& entry = starter[i];
            TeamPlan& plan = teamPlans[i];
            // An athlete whose person is gone: the entry is neither checked
            // nor named after whoever holds the ID now, nor offered to an
            // editor. Told at once as a refused entry is, without editors.
            reasons[i] = athletesGone(db, i, entry, interactive ? nullptr : &athletes);
            if (!reasons[i].isEmpty()) {
                if (!interactive)
                    showMessage(tr("Der Starter <b>%1</b> wurde nicht importiert.").arg(isolatedNameHtml(entry.WbName))
                                    + QStringLiteral("<br>") + reasons[i],
                                QMessageBox::Critical);
                continue;
            }
            sheet.setCompetitor(entry);
            const bool prepared = prepareSheet(sheet, keepName, askStartNumbers);
            // The name the entry was given, else the source's.
            names[i] = sheet.competitor.WbName.isEmpty() ? entry.WbName : sheet.competitor.WbName;
            if (!prepared) {
                reasons[i] = tr("keine Startnummer eingegeben").toHtmlEscaped();
                continue;
            }
            // The checks read the athletes and whether start communities
            // are allowed as one state of the file.
            bool passed = false;
            const FileRead checked = db->read([&sheet, &passed] {
                passed = sheet.testAll(false);
                return true;
            });
            if (!checked.read()) {
                stopUnread(i, tr("Die Wertungsbögen können nicht geprüft werden:<br>%1")
                                  .arg(checked.reason.toHtmlEscaped()));
                break;
            }
            if (!passed) {
                // The checks' lines, before an editor checks again.
                const QString failed = checkLines(sheet.errorText);
                // Its editor carries out its team's plan as every store.
                EditedEntry edited;
                edited.plan = plan;
                {
                    // An editor opened for it stores it as every entry.
                    const QScopedValueRollback<EntryStore> storing(editedEntryStore, entryStore(db, i, edited));
                    invalidSheet(&sheet);
                }
                entry = sheet.competitor;
                if (entry.ID <= 0)
                    reasons[i] = edited.refused.isEmpty() ? failed : edited.refused;
                continue;
            }
            if (!askStartNumbers) {
                // Brought up to date after every event loop: an editor or
                // another window may have stored entries.
                if (storedRead != transaction->eventLoops()) {
                    if (storedRead < 0)
                        stored.follow(db);
                    storedRead = transaction->eventLoops();
                    entryIndex = stored.update(db) ? &stored : nullptr;
                }
                QString unread;
                StoredEntryIndex::Match same;
                const int duplicate = findDuplicate(sheet, plan.teamOf(sheet.competitor), unread, same);
                if (duplicate < 0) {
                    // Stored entries the file would not give are no entry
                    // without duplicate.
                    stopUnread(i, unread);
                    break;
                }
                if (duplicate != 0) {
                    // The stored sheet of the entry's riders and exercises
                    // is the entry: it reads back with the file's line-up,
                    // unless the import may change another sheet alone.
                    // Under another name it may be one the program gave
                    // the athletes before, which follows them (takeLineUp()
                    // decides).
                    const bool other = same.ID == duplicate && mayChange(duplicate)
                                       && (!ACTeamData::readsBackAs(same.riders, same.substitutes,
                                                                    sheet.competitor.team)
                                           || same.name != storedText(sheet.competitor.WbName));
                    const LineUpTaken taken =
                        other ? takeLineUp(db, sheet.competitor, duplicate, i, plan, unread) : LineUpTaken::Same;
                    if (taken == LineUpTaken::Unread) {
                        stopUnread(i, unread);
                        break;
                    }
                    if (taken == LineUpTaken::Refused) {
                        reasons[i] = unread;
                        if (transaction->lost())
                            break;
                        showMessage(unread, QMessageBox::Critical);
                        continue;
                    }
                    if (taken == LineUpTaken::Same) {
                        ++ignored;
                        sameIds << duplicate;
                    }
                    if (transaction->lost())
                        break;
                    continue;
                }
            }
            QString refusal;
            if (interactive) {
                editEntry(sheet, i, plan, refusal);
            } else {
                ACCompetitorData stored = sheet.competitor;
                if (storeEntry(db, stored, i, &plan, refusal)) {
                    sheet.competitor = stored;
                    if (entryIndex)
                        entryIndex->add(sheet.competitor);
                } else {
                    sheet.competitor.ID = 0;
                    if (transaction->lost())
                        break;
                    showMessage(refusal, QMessageBox::Critical);
                }
            }
            entry = sheet.competitor;
            if (entry.ID <= 0)
                reasons[i] = Qt::mightBeRichText(refusal) ? refusal : refusal.toHtmlEscaped();
            if (transaction->lost())
                break;
        }
        sheet.team.snapshot = nullptr;
        entryIndex = nullptr;
        transaction->commit();
        if (!stillStoring()) {
            // The entries stored in the lost records are not in the file,
            // nor those not reached.
            for (int i = 0; i < starter.size(); ++i) {
                const int id = starter.at(i).ID;
                // A stored sheet given the file's line-up in them is not
                // changed either.
                const bool changeLost = !lineUpChanges.at(i).second.isEmpty() && inFile.at(i).changed == 0;
                if (i >= reached || (id > 0 && !inFile.at(i).ids.contains(id)) || changeLost) {
                    reasons[i] = transaction->lostText();
                    // New again: the file does not hold it.
                    if (id > 0)
                        starter[i].ID = 0;
                }
            }
            accepted = false;
        }
        reportAddresses();
        // What the file holds, as the commits that succeeded told it.
        for (int i = 0; i < inFile.size(); ++i) {
            importedIds += inFile.at(i).ids;
            countTeam(teamPlans.at(i), inFile.at(i).team);
        }
        reportTeams();
        report += tr("<br><b>%1 neue</b> Wertungsbögen übernommen<br><b>%2 identische</b> Wertungsbögen ignoriert<br>")
                      .arg(importedIds.size())
                      .arg(ignored);
        reportLineUpsTaken();
        reportNotStored(names, reasons);
    }

    showSummary(importer, quiet);
    return accepted;
}

void MeldeImportEngine::showSummary(const MeldeImporter* importer, bool quiet)
{
    if (importer->noReport || quiet)
        return;
    UserPrompt summary;
    summary.title = QStringLiteral("Kavo - Qt");
    summary.text = report;
    summary.icon = QMessageBox::Information;
    summary.buttons = QMessageBox::Ok;
    summary.defaultButton = QMessageBox::Ok;
    // Every record not taken over, when the box names only the first of
    // a kind.
    if (detailsCut)
        summary.detailedText = (addressesNotStored + lineUpsTaken + notStored).join(QLatin1Char('\n'));
    askUser(summary);
}

QString MeldeImportEngine::athletesGone(AddressDB* db, int index, const ACCompetitorData& entry,
                                       const AthleteSnapshot* snapshot) const
{
    // The athletes the entry names that were mapped from its source: those
    // an editor put in their place were chosen as they are stored.
    QList<int> positions;
    for (int position : athletesMapped.value(index)) {
        const int id = mappedPersons.id(position);
        if (id > 0 && (entry.team.regulars.contains(id) || entry.team.substitutes.contains(id)))
            positions << position;
    }
    // Each as stored now with its club: from the snapshot, which holds
    // those whose club was there, else read.
    QList<int> unread;
    for (int position : qAsConst(positions)) {
        const int id = mappedPersons.id(position);
        if (!(snapshot && snapshot->find(id)))
            unread << id;
    }
    // Read as every entry's check reads them: through statements the file
    // keeps prepared.
    QHash<int, Athlete> read;
    QSet<int> clubs;
    if (!unread.isEmpty()) {
        QList<int> clubIds;
        if (!Athlete::getEachById(db, unread, read))
            return personsUnreadText(db);
        for (const Athlete& person : qAsConst(read))
            clubIds << person.Verein;
        if (!RecordTable::storedIds(db, "vereine", clubIds, clubs))
            return tr("Die gespeicherten Vereine können nicht gelesen werden:<br>%1")
                .arg(db->lastError.toHtmlEscaped());
    }
    QStringList gone;
    for (int position : qAsConst(positions)) {
        const Athlete& mapped = mappedPersons.at(position);
        // Named only when something is wrong with it.
        const auto name = [&mapped] { return isolatedNameHtml(mapped.displayName()); };
        const Athlete* now = snapshot ? snapshot->find(mapped.ID) : nullptr;
        const bool clubThere = now || clubs.contains(read.value(mapped.ID).Verein);
        if (!now) {
            const auto found = read.constFind(mapped.ID);
            now = found == read.constEnd() ? nullptr : &found.value();
        }
        if (!now) {
            gone << tr("Der Sportler <b>%1</b> ist nicht mehr in der Datenbank.").arg(name());
        } else if (!mappedPersons.stillMeant(position, *now)) {
            gone << tr("Der Sportler <b>%1</b> ist nicht mehr in der Datenbank: seine Nummer trägt jetzt <b>%2</b>.")
                        .arg(name(), isolatedNameHtml(now->displayName()));
        } else if (now->Verein <= 0) {
            gone << tr("Der Sportler <b>%1</b> gehört keinem Verein mehr an.").arg(name());
        } else if (!clubThere) {
            const QString club = clubNames.value(now->Verein);
            gone << tr("Der Verein <b>%1</b> des Sportlers <b>%2</b> ist nicht mehr in der Datenbank.")
                        .arg(club.isEmpty() ? tr("Nummer %1").arg(now->Verein) : isolatedNameHtml(club), name());
        }
    }
    return gone.join(QStringLiteral("<br>"));
}

QString MeldeImportEngine::checkLines(const QString& lines)
{
    QStringList shown;
    for (const QString& line : lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        shown << line.toHtmlEscaped();
    return shown.isEmpty() ? tr("Die Prüfung des Wertungsbogens ist fehlgeschlagen.").toHtmlEscaped()
                           : shown.join(QStringLiteral("<br>"));
}

void MeldeImportEngine::reportNotStored(const QVector<QString>& names, const QVector<QString>& reasons)
{
    QVector<QPair<QString, QString>> named;
    for (int i = 0; i < reasons.size(); ++i) {
        if (reasons.at(i).isEmpty())
            continue;
        // An entry not reached by its name in the source; one without a
        // name by its place there.
        QString name = names.at(i).isEmpty() ? starter.at(i).WbName : names.at(i);
        if (name.isEmpty())
            name = tr("Wertungsbogen %1 der Meldung").arg(i + 1);
        named.append({name, reasons.at(i)});
    }
    reportNotTakenOver(tr("<br><b>%1 nicht übernommene</b> Wertungsbögen:"), named, &notStored);
}

void MeldeImportEngine::reportLineUpsTaken()
{
    QVector<QPair<QString, QString>> named;
    for (int i = 0; i < inFile.size(); ++i) {
        if (inFile.at(i).changed == 0)
            continue;
        changedIds << inFile.at(i).changed;
        lineUpWords << lineUpChanges.value(i).second;
        named.append(lineUpChanges.value(i));
    }
    // Each named with what changed: its name, its riders, its substitutes.
    reportNotTakenOver(tr("<br><b>%1 geänderte</b> Wertungsbögen:"), named, &lineUpsTaken);
    inFile.clear();
    lineUpChanges.clear();
}

bool MeldeImportEngine::writeTeam(MeldeListeDB* db, ACCompetitorData& entry, TeamPlan& plan, QString& refusal)
{
    ACTeamData team = plan.team;
    const bool written = plan.storeNew ? db->insertTeam(team) > 0 : db->updateTeam(team);
    if (!written) {
        QString name = team.Name;
        name.remove(QChar(0));
        refusal = tr("Das Team <b>%1</b> kann nicht gespeichert werden:<br>%2")
                      .arg(isolatedNameHtml(name), db->lastError.toHtmlEscaped());
        return false;
    }
    if (plan.storeNew) {
        entry.team.ID = team.ID;
        entry.team.setName(team.Name);
    }
    return true;
}

bool MeldeImportEngine::entryTeam(MeldeListeDB* db, ACCompetitorData& entry, TeamPlan* plan, QString& refusal,
                                  TeamWritten& written, const ACCompetitorData* replacing)
{
    const auto unread = [&refusal, db] {
        refusal = tr("Die gespeicherten Teams können nicht gelesen werden:<br>%1").arg(db->lastError.toHtmlEscaped());
        return false;
    };
    // The plan's new team, unless the entry names a stored team now (its
    // editor chose one).
    if (plan && plan->storeNew && entry.team.ID <= 0) {
        const int own = replacing ? replacing->team.ID : 0;
        if (own > 0 && own == plan->meant) {
            // The replaced entry's own team, the one the line-up was taken
            // for: when it still holds what that entry read back with it and
            // no other entry names it, nothing else reads it, and it takes
            // the line-up itself.
            ACTeamData now;
            bool stored = false;
            if (!ACTeamData::readStored(*db, own, now, stored))
                return unread();
            // The entries naming it as the file holds them: from the index
            // of the stored entries, brought up to date (what other
            // programs wrote since read again), without a walk of all the
            // entries; else read.
            bool alone = false;
            JorvDBList<ACCompetitorData> named;
            if (entryIndex ? !entryIndex->update(db) : !db->getTeamCompetitors(named, own, 0)) {
                refusal = tr("Die gespeicherten Wertungsbögen können nicht gelesen werden:<br>%1")
                              .arg(db->lastError.toHtmlEscaped());
                return false;
            }
            if (entryIndex)
                alone = !entryIndex->teamNamedBy(own, replacing->ID);
            else
                alone = std::all_of(named.cbegin(), named.cend(), [replacing](const ACCompetitorData& other) {
                    return other.ID == replacing->ID;
                });
            if (stored && alone && ACTeamData::holdsLineUp(now, replacing->team)) {
                TeamPlan inPlace;
                inPlace.update = true;
                inPlace.team = ACTeamData::withLineUp(now, entry.team);
                written.updated = writeTeam(db, entry, inPlace, refusal);
                if (written.updated) {
                    // The entry's row carries its team's best result.
                    entry.team.ID = own;
                    entry.team.setName(inPlace.team.Name);
                    entry.team.Email = inPlace.team.Email;
                    entry.team.BestDatum = inPlace.team.BestDatum;
                    entry.team.BestOrt = inPlace.team.BestOrt;
                    entry.team.Best = inPlace.team.Best;
                }
                return written.updated;
            }
        }
        written.added = writeTeam(db, entry, *plan, refusal);
        return written.added;
    }
    if (entry.team.ID <= 0)
        return true;
    ACTeamData now;
    bool stored = false;
    if (!ACTeamData::readStored(*db, entry.team.ID, now, stored))
        return unread();
    // The team found is the one meant while it holds the athletes it held.
    const bool found = plan && plan->found.ID == entry.team.ID;
    if (stored && (!found || now.sameAthletes(plan->found))) {
        if (!plan || !plan->update || plan->team.ID != entry.team.ID)
            return true;
        written.updated = writeTeam(db, entry, *plan, refusal);
        return written.updated;
    }
    qDebug("MeldeImportEngine::entryTeam(): team %d of %s is gone", entry.team.ID, qPrintable(entry.WbName));
    written.gone = true;
    if (!storedAsTeam(entry.team)) {
        entry.team.ID = 0;
        return true;
    }
    TeamPlan anew;
    anew.storeNew = true;
    anew.team = entry.team;
    anew.team.ID = 0;
    written.added = writeTeam(db, entry, anew, refusal);
    return written.added;
}

bool MeldeImportEngine::storeEntry(MeldeListeDB* db, ACCompetitorData& entry, int index, TeamPlan* plan,
                                   QString& refusal, TeamWritten* written, const ACCompetitorData* replacing)
{
    refusal.clear();
    if (written)
        *written = TeamWritten();
    ACCompetitorData stored = entry;
    const bool update = stored.ID > 0;
    if (!update)
        stored.ID = 0;
    // The veto hook first: its receivers may ask the user, which must not
    // happen while the savepoint holds the file.
    if (!db->passesHook(stored, update ? "updateStarter" : "insertStarter")) {
        // The user said no to what the store asked before writing.
        qDebug("MeldeImportEngine::storeEntry(): %s", qPrintable(db->lastError));
        refusal = tr("Der Starter <b>%1</b> wurde nicht importiert.").arg(isolatedNameHtml(stored.WbName));
        return false;
    }
    TeamWritten team;
    const bool ok = transaction->store("import_entry", [&] {
        // Read where no other program can change them until the entry is
        // stored.
        team = TeamWritten();
        if (replacing) {
            // The entry it replaces as it reads back now: as it was read.
            JorvDBList<ACCompetitorData> now;
            ACCompetitorData filter;
            filter.ID = replacing->ID;
            if (!db->getACCompetitors(now, &filter, 0)) {
                refusal = tr("Die gespeicherten Wertungsbögen können nicht gelesen werden:<br>%1")
                              .arg(db->lastError.toHtmlEscaped());
                return false;
            }
            if (now.size() != 1 || !(now.first() == *replacing)) {
                refusal = tr("Der Wertungsbogen <b>%1</b> wurde inzwischen geändert oder gelöscht; die Besetzung "
                             "der Meldung wurde nicht übernommen.")
                              .arg(isolatedNameHtml(replacing->WbName));
                return false;
            }
        }
        refusal = athletesGone(db, index, stored, nullptr);
        if (!refusal.isEmpty())
            return false;
        if (!entryTeam(db, stored, plan, refusal, team, replacing))
            return false;
        // The team row the replaced entry named before goes once no entry
        // names it and the entry's team now holds what it held.
        if ((update ? db->updateACCompetitor(stored) : db->insertPassedStarter(stored) > 0)
            && (!replacing || db->dropTeamLeft(replacing->team.ID, stored.team.ID)))
            return true;
        refusal = db->lastError;
        return false;
    });
    if (!ok) {
        if (refusal.isEmpty())
            refusal = transaction->lost() ? transaction->lostText() : db->lastError;
        return false;
    }
    entry = stored;
    if (written)
        *written = team;
    // Counted once the file holds it.
    transaction->whenCommitted([this, index, id = stored.ID, team, changed = replacing != nullptr] {
        if (index >= inFile.size())
            return;
        EntryInFile& held = inFile[index];
        if (changed)
            held.changed = id;
        else if (!held.ids.contains(id))
            held.ids << id;
        held.team.added = held.team.added || team.added;
        held.team.updated = held.team.updated || team.updated;
        held.team.gone = held.team.gone || team.gone;
    });
    return true;
}

void MeldeImportEngine::countTeam(const TeamPlan& plan, const TeamWritten& written)
{
    if (written.added)
        ++teamsAdded;
    if (written.updated)
        ++teamsUpdated;
    // A team counted as found is one no more.
    if (written.gone && plan.identical)
        --teamsIdentical;
}

MeldeImportEngine::EntryStore MeldeImportEngine::entryStore(MeldeListeDB* db, int index, EditedEntry& edited)
{
    return [this, db, index, &edited](ACCompetitorData& entry, QString& why) {
        // What the import stored before is committed first: a commit the
        // file refuses below undoes this entry alone.
        if (!transaction->commit()) {
            why = transaction->lostText();
            edited.refused = why;
            return false;
        }
        ACCompetitorData stored = entry;
        TeamWritten team;
        bool ok = storeEntry(db, stored, index, &edited.plan, why, &team);
        // Committed now: the editor stays open, and the file is not held
        // while it waits. It is told what reached the file.
        QString notCommitted;
        if (!transaction->commitRecord(notCommitted) && ok) {
            ok = false;
            why = notCommitted;
        }
        // What the file said, with the entry it refused.
        if (!ok && !Qt::mightBeRichText(why))
            why = tr("Der Wertungsbogen <b>%1</b> wurde nicht gespeichert:<br>%2")
                      .arg(isolatedNameHtml(stored.WbName), why.toHtmlEscaped());
        edited.refused = ok ? QString() : why;
        if (!ok)
            return false;
        entry = stored;
        // Done once: the next save stores the entry as it is now, with the
        // team it named (one stored now is found as any stored team).
        edited.plan.update = false;
        if (team.added) {
            edited.plan.storeNew = false;
            edited.plan.found = stored.team;
        }
        return true;
    };
}

void MeldeImportEngine::editEntry(ACCompetitorSheet& sheet, int index, TeamPlan& plan, QString& refusal)
{
    MeldeListeDB* db = sheet.meldeDB;
    // The editor stores the entry as the import stores every entry: a new
    // team of the plan in the entry's own savepoint, so that the file holds
    // both or neither.
    EditedEntry edited;
    edited.plan = plan;
    const QScopedValueRollback<EntryStore> storing(editedEntryStore, entryStore(db, index, edited));
    editSheet(&sheet);
    if (sheet.competitor.ID > 0)
        return;
    // Why: its last save refused, or its athletes gone meanwhile (which the
    // editor's own checks refuse first).
    refusal = edited.refused.isEmpty() ? athletesGone(db, index, sheet.competitor, nullptr) : edited.refused;
    if (refusal.isEmpty())
        refusal = tr("Der Wertungsbogen wurde im Editor nicht gespeichert.").toHtmlEscaped();
}

bool MeldeImportEngine::importTeams(MeldeImporter* importer, MeldeListeDB* db)
{
    starter = importer->starter;

    // Each entry is mapped once from its source IDs, so that a database ID
    // equal to another record's source ID is not mapped a second time.
    const QHash<int, int> clubAt = firstPositions(importer->vereine, vereine);
    const QHash<int, int> personAt = firstPositions(importer->sportler, sportler);
    athletesMapped.clear();
    clubNames.clear();
    for (const Club& club : qAsConst(vereine)) {
        if (club.ID > 0 && !club.Name.isEmpty())
            clubNames.insert(club.ID, club.Name);
    }
    for (ACCompetitorData& entry : starter) {
        const auto club = clubAt.constFind(entry.Verein);
        if (club != clubAt.constEnd())
            entry.Verein = vereine.at(club.value()).ID;
        // The club of a source left out without name: no club rather than
        // an ID that points nowhere.
        if (entry.Verein < 0) {
            qDebug().noquote() << "no club for entry" << entry.WbName << "club" << entry.Verein << "-> 0";
            entry.Verein = 0;
        }
        QList<int> persons;
        mapFirstOccurrences(entry.team.regulars, personAt, sportler, persons);
        mapFirstOccurrences(entry.team.substitutes, personAt, sportler, persons);
        athletesMapped << persons;
    }

    JorvDBList<ACTeamData> teams;
    if (!starter.isEmpty()) {
        // Teams the file would not give are no teams the look-up finds none
        // of: no entry would find its stored team.
        const FileRead read = db->read([&] { return db->getTeams(teams, nullptr); });
        if (!read.read()) {
            errorText += tr("Die gespeicherten Teams können nicht gelesen werden:<br>%1")
                             .arg(read.reason.toHtmlEscaped());
            return false;
        }
    }
    teamsAdded = 0;
    teamsUpdated = 0;
    teamsIdentical = 0;
    teamPlans.clear();
    // Each entry is decided against the stored teams that share its
    // athletes, not against every stored team.
    const SimilarTeams storedTeams(teams);
    const auto question = [db](const ACTeamData& team, const ACTeamData& stored) {
        return similarTeamQuestion(db, team, stored);
    };
    for (ACCompetitorData& entry : starter) {
        entry.ID = 0;
        TeamPlan plan;
        ACTeamData team = entry.team;
        if (team.Name.isEmpty())
            team.setName(entry.WbName);
        // Stored teams are other records than the source's team, whatever
        // ID the source gave it.
        team.ID = 0;
        const ACTeamData* found = storedTeams.findSame(team);
        if (!found)
            found = storedTeams.findSimilar(team, true, question);

        if (found && !ACTeamData::holdsLineUp(*found, team)) {
            // The stored team, with another line-up than the file's: an
            // entry of it would read back the stored athletes. The file's
            // line-up is stored as a team of its own under the stored team's
            // name, with the entry; the stored team stays as its entries
            // read it.
            plan.storeNew = true;
            plan.meant = found->ID;
            plan.team = ACTeamData::withLineUp(*found, team);
            plan.team.ID = 0;
            // The sheet sees the team as it will be stored, without a number
            // until it is.
            entry.team.ID = 0;
            entry.team.setName(plan.team.Name);
            entry.team.Email = plan.team.Email;
            entry.team.BestDatum = plan.team.BestDatum;
            entry.team.BestOrt = plan.team.BestOrt;
            entry.team.Best = plan.team.Best;
            teamPlans.append(plan);
            continue;
        }

        if (!found) {
            // Stored with the entry, once it passed its checks.
            if (storedAsTeam(team)) {
                plan.storeNew = true;
                plan.team = team;
                // The sheet sees the team as it will be stored, without a
                // number until it is.
                entry.team.ID = 0;
                entry.team.setName(team.Name);
            }
            teamPlans.append(plan);
            continue;
        }
        entry.team.ID = found->ID;
        entry.team.Name = found->Name;
        plan.found = *found;
        if (ACTeamData::newerBest(team, *found)) {
            plan.update = true;
            plan.team = *found;
            plan.team.BestDatum = team.BestDatum;
            plan.team.BestOrt = team.BestOrt;
            plan.team.Best = team.Best;
        } else {
            // Storing the entry writes its best result into its team: it
            // carries the stored one, which is not older.
            entry.team.BestDatum = found->BestDatum;
            entry.team.BestOrt = found->BestOrt;
            entry.team.Best = found->Best;
            plan.identical = true;
            ++teamsIdentical;
        }
        teamPlans.append(plan);
    }
    return true;
}

void MeldeImportEngine::reportTeams()
{
    report += tr("<br><b>%1 neue</b> Teams übernommen<br><b>%2</b> Teams <b>aktualisiert</b><br>"
                 "<b>%3 identische</b> Teams ignoriert<br>")
                  .arg(teamsAdded)
                  .arg(teamsUpdated)
                  .arg(teamsIdentical);
}

MeldeImportEngine::RulesAnswer MeldeImportEngine::checkReglement(ReglementDB* reglement, int year)
{
    if (year <= 2007) {
        errorText = tr("Die Meldung basiert auf dem <b>veralteten Reglement</b> (1998 - 2006).")
                    + tr("<br><br>Die Wertungsbögen können nicht importiert werden.<br>")
                    + tr("<br>Der Import wurde abgebrochen, bevor etwas gespeichert wurde.");
        return RulesAnswer::Refused;
    }
    const QString version = reglement ? reglement->version() : QString();
    const int rulesYear = dateFromText(version.toLatin1().constData()).year();
    if (rulesYear == year)
        return RulesAnswer::Same;

    QString items;
    const int rows = int(sizeof(rulesChanges) / sizeof(rulesChanges[0]));
    int first = rows;
    for (int i = 0; i < rows; ++i) {
        if (year >= rulesChanges[i].from && year <= rulesChanges[i].to) {
            first = i;
            break;
        }
    }
    for (int i = first; i < rows; ++i) {
        const QString item = tr(rulesChanges[i].item);
        items += i == rows - 1 ? QStringLiteral("<li> ") + item + QStringLiteral("</li>") : item;
    }
    if (first == rows)
        items = QStringLiteral("<li><b>") + tr("unbekanntes Reglement - keine Änderungen bekannt")
                + QStringLiteral("</b></li>");

    QString text = tr("Sie verwenden das Reglement Stand: <b>%1</b><br>Die Meldung beruht auf dem Reglement von: "
                      "<b>%2</b>.<br>")
                       .arg(version.toHtmlEscaped())
                       .arg(year);
    text += tr("<br>Folgende Änderungen sind bekannt: <ul>") + items + QStringLiteral("</ul>");
    if (rulesYear < year)
        text += QStringLiteral("<b>") + tr("Bitte aktualisieren Sie ihre Software!<br>");
    text += tr("<br><b>Prüfen Sie die Wertungsbögen bitte sorgfältig!</b>");
    text += QStringLiteral("<p>") + tr("Wollen Sie die Wertungsbogen importieren?");
    if (!askImporter(text, true)) {
        errorText = tr("Die Wertungsbögen wurden nicht importiert: die Meldung beruht auf dem Reglement von "
                       "<b>%1</b>, das Programm verwendet das Reglement Stand <b>%2</b>.")
                        .arg(year)
                        .arg(version.toHtmlEscaped());
        return RulesAnswer::No;
    }
    return RulesAnswer::Yes;
}

bool MeldeImportEngine::prepareSheet(ACCompetitorSheet& sheet, bool keepName, bool askStartNumbers)
{
    ACCompetitorData& entry = sheet.competitor;
    if (!keepName || entry.WbName.isEmpty()) {
        const QString oldName = entry.WbName;
        entry.setName(sheet.getTeamName(entry, false, nullptr));
        // The sheet's team took the old name; it is checked with the new one.
        const ACCompetitorData named = entry;
        sheet.setCompetitor(named);
        if (entry.getDisci() > 2 && entry.WbName != oldName) {
            ACSheetHeader header;
            sheet.getHeader(header);
            // A team the file gave no name: named by its athletes.
            ACTeamData unnamed = entry.team;
            unnamed.Name.clear();
            const QString before = oldName.isEmpty() ? teamShownName(sheet.meldeDB, unnamed) : oldName;
            tellUser(tr("Der Name der Mannschaft: <br><b>%1<br>%2</b><br><br>wurde automatisch angepaßt:<br>"
                        "von: <b>%3</b><br>nach: <b>%4</b>")
                         .arg(header.disciplineTitle.toHtmlEscaped(), isolatedNameHtml(header.clubs),
                              isolatedNameHtml(before), isolatedNameHtml(entry.WbName)),
                     QMessageBox::Information);
        }
    }
    qDebug() << "MeldeImportEngine::prepareSheet" << (keepName ? "true" : "false")
             << (askStartNumbers ? "true" : "false") << entry.StartNr;

    if (askStartNumbers) {
        const int number = entry.StartNr;
        if (number != 999 && (number < 100 || number > 399)) {
            ACSheetHeader header;
            sheet.getHeader(header);
            QInputDialog input;
            input.setWindowTitle(QStringLiteral("Velto-Qt"));
            input.setInputMode(QInputDialog::IntInput);
            input.setIntRange(100, 399);
            input.setIntStep(1);
            input.setLabelText(tr("Bitte geben Sie die Startnummer ein:\n\n%1   %2   %3")
                                   .arg(isolatedName(entry.WbName), header.disciplineTitle, header.declaredPoints));
            if (runDialog(input) != QDialog::Accepted)
                return false;
            entry.StartNr = input.intValue();
        }
        const ACCompetitorData numbered = entry;
        sheet.setCompetitor(numbered);
    }
    return true;
}

int MeldeImportEngine::findDuplicate(ACCompetitorSheet& sheet, int teamId, QString& unread,
                                     StoredEntryIndex::Match& same)
{
    same = StoredEntryIndex::Match();
    ACCompetitorData filter = sheet.competitor;
    const QString name = filter.WbName;
    // The stored entries' names as the store gives them back.
    const QString storedName = storedText(name);
    filter.WbName.clear();
    filter.team.ID = 0;

    const auto failed = [&unread](const FileRead& read) {
        unread = tr("Die gespeicherten Wertungsbögen können nicht gelesen werden:<br>%1")
                     .arg(read.reason.toHtmlEscaped());
        return -1;
    };
    QList<StoredEntryIndex::Match> matches;
    const FileRead read = storedMatches(sheet.meldeDB, filter, matches);
    if (!read.read())
        return failed(read);
    // What Yes does: the entry is imported as a sheet of its own (while
    // the import may change one chosen sheet alone, the chosen sheet's
    // check decides what becomes of it).
    const QString yesText = lineUpFor == 0
                                ? tr("<b>Ja</b>: Die Meldung wird als weiterer Wertungsbogen gespeichert.")
                                : tr("<b>Ja</b>: Die Meldung wird als eigener Wertungsbogen gelesen; sie ändert den "
                                     "gewählten Bogen nur, wenn sie zu ihm gehört.");
    // The same riders and exercises: the same sheet, whatever substitutes
    // each names.
    if (!matches.isEmpty()) {
        QStringList names;
        for (const StoredEntryIndex::Match& match : qAsConst(matches)) {
            if (match.name == storedName) {
                if (match.ID != 0) {
                    same = match;
                    return match.ID;
                }
                continue;
            }
            names << isolatedNameHtml(match.name);
        }
        // A stored sheet under a name the program gave its athletes, now or
        // before, is the team's own sheet under another spelling: no
        // question, it is the entry.
        for (const StoredEntryIndex::Match& match : qAsConst(matches)) {
            if (match.ID == 0)
                continue;
            bool byRule = false;
            const FileRead named = sheet.meldeDB->read([&] {
                ACCompetitorData stored;
                if (sheet.meldeDB->getACCompetitorById(stored, match.ID))
                    byRule = namedByRule(sheet.meldeDB, stored);
                return true;
            });
            if (!named.read())
                return failed(named);
            if (byRule) {
                same = match;
                return match.ID;
            }
        }
        // No: the first stored sheet is the entry; it takes the entry's
        // line-up when that differs and the import may change it.
        const StoredEntryIndex::Match& first = matches.first();
        const bool takesLineUp = mayChange(first.ID)
                                 && !ACTeamData::readsBackAs(first.riders, first.substitutes, sheet.competitor.team);
        const QString noText
            = (takesLineUp ? tr("<b>Nein</b>: Kein weiterer Wertungsbogen; <b>%1</b> übernimmt die Besetzung der "
                                "Meldung (Sportler und Ersatzsportler).")
                           : tr("<b>Nein</b>: Kein weiterer Wertungsbogen; <b>%1</b> bleibt unverändert."))
                  .arg(isolatedNameHtml(first.name));
        const QString text = tr("Der Wertungsbogen <b>%1</b> existiert bereits unter folgenden Namen:<ul><li>%2</li>"
                                "</ul><p>Wollen Sie trotzdem importieren?")
                                 .arg(isolatedNameHtml(name), names.join(QStringLiteral("</li><li>")))
                             + QStringLiteral("<p>") + yesText + QStringLiteral("<br>") + noText;
        if (askImporter(text, false))
            return 0;
        same = matches.first();
        return same.ID;
    }

    if (teamId == 0)
        return 0;
    filter.team.ID = teamId;
    const FileRead teamRead = storedMatches(sheet.meldeDB, filter, matches);
    if (!teamRead.read())
        return failed(teamRead);
    if (matches.isEmpty())
        return 0;
    QStringList names;
    int sameName = 0;
    QString keptName = matches.first().name;
    for (const StoredEntryIndex::Match& match : qAsConst(matches)) {
        names << isolatedNameHtml(match.name);
        if (match.name == storedName && match.ID != 0) {
            sameName = match.ID;
            keptName = match.name;
            break;
        }
    }
    const QString text = tr("Der Wertungsbogen <b>%1</b> existiert für das <b>Team %2 </b>bereits unter folgenden "
                            "Namen:<ul><li>%3</li></ul><p><b><font color=\"red\">Aber mit unterschiedlicher "
                            "Besetzung!</font></b><p>Wollen Sie importieren?")
                             .arg(isolatedNameHtml(name),
                                  isolatedNameHtml(teamShownName(sheet.meldeDB, sheet.competitor.team)),
                                  names.join(QStringLiteral("</li><li>")))
                         + QStringLiteral("<p>") + yesText + QStringLiteral("<br>")
                         + tr("<b>Nein</b>: Die Meldung wird nicht übernommen; <b>%1</b> bleibt unverändert.")
                               .arg(isolatedNameHtml(keptName));
    if (askImporter(text, true))
        return 0;
    return sameName != 0 ? sameName : matches.first().ID;
}

bool MeldeImportEngine::namedByRule(MeldeListeDB* db, const ACCompetitorData& stored)
{
    ACTeam team(db, nullptr, stored);
    return team.isNamedByRule(stored.WbName);
}

MeldeImportEngine::LineUpTaken MeldeImportEngine::takeLineUp(MeldeListeDB* db, const ACCompetitorData& entry,
                                                              int storedId, int index, TeamPlan& plan, QString& why)
{
    // The stored sheet as it reads back, and the persons of both line-ups
    // for the words of the change, as one state of the file.
    ACCompetitorData stored;
    QHash<int, Athlete> persons;
    bool found = false;
    bool storedByRule = false;
    bool entryByRule = false;
    const FileRead read = db->read([&] {
        JorvDBList<ACCompetitorData> list;
        ACCompetitorData filter;
        filter.ID = storedId;
        if (!db->getACCompetitors(list, &filter, 0))
            return false;
        found = list.size() == 1;
        if (!found)
            return true;
        stored = list.first();
        if (!Athlete::getEachById(db, stored.team.regulars + stored.team.substitutes + entry.team.regulars
                                          + entry.team.substitutes,
                                  persons))
            return false;
        storedByRule = namedByRule(db, stored);
        entryByRule = storedByRule && namedByRule(db, entry);
        return true;
    });
    if (!read.read()) {
        why = tr("Die gespeicherten Wertungsbögen können nicht gelesen werden:<br>%1").arg(read.reason.toHtmlEscaped());
        return LineUpTaken::Unread;
    }
    if (!found) {
        why = tr("Der gespeicherte Wertungsbogen dieser Meldung wurde inzwischen gelöscht.").toHtmlEscaped();
        return LineUpTaken::Refused;
    }
    // A sheet of the same line-up under a name the program gave its
    // athletes before (an earlier release named a team otherwise) takes the
    // name the program gives them now; one the operator named, or one the
    // file names itself, is the same sheet as it is. A name that reads as
    // the import's but for blanks (those a club's digits left in a name the
    // program made before) stays as stored.
    const bool nameFollows = storedByRule && stored.WbName.simplified() != storedText(entry.WbName).simplified();
    const bool renamed = nameFollows && entryByRule;
    if (ACTeamData::readsBackAs(stored.team.regulars, stored.team.substitutes, entry.team) && !renamed)
        return LineUpTaken::Same;

    // Nothing but its line-up and the team that holds it changes, unless
    // the line-up makes the team a start community or one club's team
    // (a guest substitute came or went): then the sheet starts for the
    // club the entry's checks found. A name the program gave the stored
    // athletes (now or before) follows them: the sheet takes the name the
    // import gave the entry, as every reader names a team of those
    // athletes; a name the operator gave stays.
    ACCompetitorData changed = stored;
    changed.Verein = entry.Verein;
    if (nameFollows)
        changed.WbName = entry.WbName;
    const ACTeamData& given = entry.team;
    changed.team.ID = given.ID;
    changed.team.regulars = given.regulars;
    changed.team.substitutes = given.substitutes;
    changed.team.setName(given.Name);
    changed.team.Email = given.Email;
    changed.team.BestDatum = given.BestDatum;
    changed.team.BestOrt = given.BestOrt;
    changed.team.Best = given.Best;
    if (!storeEntry(db, changed, index, &plan, why, nullptr, &stored)) {
        if (!Qt::mightBeRichText(why))
            why = tr("Der Wertungsbogen <b>%1</b> wurde nicht geändert:<br>%2")
                      .arg(isolatedNameHtml(stored.WbName), why.toHtmlEscaped());
        return LineUpTaken::Refused;
    }
    if (entryIndex)
        entryIndex->add(changed);

    // The change in words, each name set apart.
    const auto names = [&persons](const QList<int>& ids) { return athleteNames(ids, persons); };
    QStringList words;
    if (changed.WbName != stored.WbName)
        words << tr("Name jetzt: %1; bisher: %2").arg(isolatedNameHtml(changed.WbName), isolatedNameHtml(stored.WbName));
    if (!ACTeamData::readsBackAs(stored.team.regulars, given.substitutes, given))
        words << tr("Sportler jetzt: %1; bisher: %2").arg(names(given.regulars), names(stored.team.regulars));
    if (!ACTeamData::readsBackAs(given.regulars, stored.team.substitutes, given))
        words << tr("Ersatzsportler jetzt: %1; bisher: %2").arg(names(given.substitutes), names(stored.team.substitutes));
    lineUpChanges[index] = {stored.WbName, words.join(QStringLiteral("<br>"))};
    return LineUpTaken::Changed;
}

FileRead MeldeImportEngine::storedMatches(MeldeListeDB* db, const ACCompetitorData& filter,
                                         QList<StoredEntryIndex::Match>& out)
{
    out.clear();
    if (entryIndex) {
        out = entryIndex->matches(filter);
        return FileRead();
    }
    JorvDBList<ACCompetitorData> read;
    const FileRead outcome = db->read([&] { return db->getACCompetitors(read, &filter, 0); });
    if (!outcome.read())
        return outcome;
    for (const ACCompetitorData& entry : qAsConst(read))
        out.append(StoredEntryIndex::Match::of(entry));
    return outcome;
}

void MeldeImportEngine::invalidSheet(ACCompetitorSheet* sheet)
{
    // A plain text box: the first line holds no markup.
    showMessage(tr("Import Error\nWbName='%1'\n\n%2").arg(isolatedName(sheet->competitor.WbName), sheet->errorText),
                QMessageBox::Critical);
}

void MeldeImportEngine::editSheet(ACCompetitorSheet* sheet)
{
    Q_UNUSED(sheet)
}

void MeldeImportEngine::dumpSheets() const
{
    for (const ACCompetitorData& entry : starter)
        entry.dump();
}
