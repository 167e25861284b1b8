#include "addressimportengine.h"

#include "core/helpers.h"
#include "core/nameicon.h"
#include "core/uciid.h"
#include "core/usermessages.h"
#include "import/importtransaction.h"
#include "import/personlookups.h"
#include "model/addressdb.h"
#include "model/meldeimporter.h"
#include "model/samerecords.h"
#include "model/storedaddresses.h"

#include <QHash>
#include <QMessageBox>
#include <QScopedValueRollback>
#include <QSet>
#include <QTextDocumentFragment>
#include <QtDebug>

#include <map>
#include <memory>
#include <set>
#include <utility>

namespace {

// A question without parent, titled "Import", Yes or No.
bool askToTakeOver(const QString& text)
{
    return askYesNo(QStringLiteral("Import"), text, QMessageBox::Question, true);
}

// Distinct non-empty texts in the order of their first occurrence. The
// texts seen are kept in their order: a text costs the same whatever texts a
// file holds.
void appendDistinct(QStringList& texts, std::set<QString>& seen, const QString& text)
{
    if (!text.isEmpty() && seen.insert(text).second)
        texts.append(text);
}

// The stored record that find(imported) finds, when it has an ID. The
// imported record's ID (its temporary ID, returned) is 0 while it is
// looked up.
template <typename T, typename Find>
const T* findStored(Find find, T& imported, int* temporaryId)
{
    *temporaryId = imported.ID;
    imported.ID = 0;
    const T* found = find(imported);
    return found && found->ID > 0 ? found : nullptr;
}

// The stored record that is the same as the imported one (found through
// same, the index of the stored records), or (unless quiet) a similar one
// the user confirms (findSimilar asks), when it has an ID.
template <typename T, typename FindSimilar>
const T* findStored(SameRecords<T>& same, FindSimilar findSimilar, T& imported, bool quiet, int* temporaryId)
{
    return findStored(
        [&](const T& record) {
            const T* found = same.findSame(storedForm(record));
            return found || quiet ? found : findSimilar(record);
        },
        imported, temporaryId);
}

// A record's name as a message names it.
QString shownRecord(const QString& name)
{
    QString shown = name;
    shown.remove(QChar(0));
    return isolatedNameHtml(shown);
}

// The message of a record the database refused (%1 its name, %2 the
// database's reason).
QString refusedRecord(const QString& text, const QString& name, const QString& reason)
{
    return text.arg(shownRecord(name), reason.toHtmlEscaped());
}

// Merges the imported record into a copy of the stored one. Values missing
// in the store are written without a question; other differences are listed
// in the question (%1 the record's name, %2 the differences, as the source
// gives them), and only a Yes writes anything, then with every imported
// value. The record is compared in the form the store would give it back:
// a text the store changes (";" becomes ",") is no difference.
template <typename T, typename Write>
void takeOverChanges(const T& stored, const T& imported, const QString& question, const QString& name, Write write)
{
    T merged = stored;
    QString changes;
    const bool taken = merged.merge(storedForm(imported), false, &changes);
    if (changes.isEmpty()) {
        if (taken)
            write(merged);
        return;
    }
    T shown = stored;
    changes.clear();
    shown.merge(imported, false, &changes);
    if (!askToTakeOver(question.arg(isolatedNameHtml(name), changes)))
        return;
    merged = stored;
    merged.merge(imported, true, nullptr);
    write(merged);
}

} // namespace

AddressImportEngine::AddressImportEngine() = default;

AddressImportEngine::~AddressImportEngine() = default;

StoredSearch<Club>* AddressImportEngine::storedClubs() const
{
    return clubSearch;
}

StoredSearch<Athlete>* AddressImportEngine::storedPersons() const
{
    return personSearch;
}

const RecordAnswers* AddressImportEngine::lookUpAnswers() const
{
    return personAnswers;
}

const RecordAnswers* AddressImportEngine::clubLookUpAnswers() const
{
    return clubAnswers;
}

void AddressImportEngine::takeAsRead(AddressImport* importer, bool result)
{
    readImporter = importer;
    readResult = result;
}

bool AddressImportEngine::readFirst(AddressImport* importer)
{
    if (importer != readImporter)
        takeAsRead(importer, importer->import());
    return readResult;
}

bool AddressImportEngine::importAddresses(AddressImport* importer, AddressDB* db, bool quiet)
{
    // Only the import that follows the run taken as read takes its lists.
    AddressImport* const taken = std::exchange(readImporter, nullptr);
    const bool read = importer && importer == taken;
    if (!importer) {
        errorText = tr("Das Format wird nicht unterstützt!");
        return false;
    }
    this->quiet = quiet;
    vereine.clear();
    sportler.clear();
    mappedPersons.clear();
    errorText.clear();
    report = QStringLiteral("<html>");
    addressesNotStored.clear();
    detailsCut = false;
    clubTally = Tally();
    personTally = Tally();
    if (transaction) {
        // Its summary blocks once the caller's last commit ran.
        const bool ok = importAddressRecords(importer, read, db);
        return stillStoring() && ok;
    }
    ImportTransaction own(db);
    transaction = &own;
    bool ok = importAddressRecords(importer, read, db);
    own.commit();
    ok = stillStoring() && ok;
    reportAddresses();
    transaction = nullptr;
    return ok;
}

void AddressImportEngine::tallyStored(Tally& tally, int position)
{
    tally.storedNew.append(position);
    transaction->whenCommitted([&tally, position] { tally.inFile.insert(position); });
}

QVector<int> AddressImportEngine::notInFile(const Tally& tally)
{
    QVector<int> positions;
    for (int position : tally.storedNew) {
        if (!tally.inFile.contains(position))
            positions.append(position);
    }
    return positions;
}

void AddressImportEngine::reportAddresses()
{
    // Stored, and carried by no commit that succeeded: the transaction that
    // held it was lost.
    const QString lost = transaction->lostText();
    if (clubTally.due) {
        clubTally.due = false;
        QVector<QPair<QString, QString>> named;
        for (int position : notInFile(clubTally)) {
            Club& club = vereine[position];
            named.append({club.Name, lost});
            club.ID = 0;
        }
        report += tr("<br><b>%1 neue</b> Vereine übernommen<br><b>%2 identische</b> Vereine ignoriert<br>")
                      .arg(clubTally.inFile.size())
                      .arg(clubTally.identical);
        reportNotTakenOver(tr("<br><b>%1 nicht übernommene</b> Vereine:"), named, &addressesNotStored);
    }
    if (personTally.due) {
        personTally.due = false;
        QVector<QPair<QString, QString>> named;
        for (int position : notInFile(personTally)) {
            Athlete& person = sportler[position];
            named.append({person.displayName(), lost});
            person.ID = 0;
        }
        report += tr("<br><b>%1 neue</b> Sportler übernommen<br><b>%2 identische</b> Sportler ignoriert<br>")
                      .arg(personTally.inFile.size())
                      .arg(personTally.identical);
        if (personTally.faulty > 0)
            report += tr("<b>%1 fehlerhafte</b> Sportler ignoriert<br>").arg(personTally.faulty);
        reportNotTakenOver(tr("<br><b>%1 nicht übernommene</b> Sportler:"), named, &addressesNotStored);
    }
}

void AddressImportEngine::reportNotTakenOver(const QString& heading, const QVector<QPair<QString, QString>>& named,
                                             QStringList* details)
{
    if (named.isEmpty())
        return;
    QStringList shown;
    for (const QPair<QString, QString>& record : named) {
        if (shown.size() < shownNotStored)
            shown << isolatedNameHtml(record.first) + QStringLiteral("<br>") + record.second;
        // In the box's details: the name as a message shows a text of a
        // file, the reason without markup.
        if (details)
            *details << shownName(record.first) + QStringLiteral(": ")
                            + QTextDocumentFragment::fromHtml(record.second)
                                  .toPlainText()
                                  .replace(QLatin1Char('\n'), QStringLiteral("; "));
    }
    report += heading.arg(named.size()) + QStringLiteral("<ul><li>") + shown.join(QStringLiteral("</li><li>"))
              + QStringLiteral("</li></ul>");
    if (named.size() > shownNotStored) {
        const int more = named.size() - shownNotStored;
        report += (details ? tr("und %1 weitere (siehe Details)").arg(more) : tr("und %1 weitere").arg(more))
                  + QStringLiteral("<br>");
        detailsCut = detailsCut || details != nullptr;
    }
}

bool AddressImportEngine::stillStoring()
{
    if (!transaction->lost())
        return true;
    const QString text = transaction->lostText();
    if (!errorText.contains(text))
        errorText += text;
    return false;
}

bool AddressImportEngine::importAddressRecords(AddressImport* importer, bool read, AddressDB* db)
{
    if (!(read ? readResult : importer->import())) {
        errorText += importer->errorText;
        qDebug().noquote() << errorText;
        return false;
    }
    vereine = importer->vereine;
    sportler = importer->sportler;

    nationsFromSportler();
    prepareVereine();
    if (!importVereine(db))
        return false;
    return importSportler(db);
}

void AddressImportEngine::nationsFromSportler()
{
    QHash<int, QString> firstNation;
    for (const Athlete& person : qAsConst(sportler)) {
        if (!person.Nation.isEmpty() && !firstNation.contains(person.Verein))
            firstNation.insert(person.Verein, person.Nation);
    }
    for (Club& club : vereine) {
        if (club.Nation.isEmpty())
            club.Nation = firstNation.value(club.ID);
    }
}

void AddressImportEngine::prepareVereine()
{
    QSet<int> clubsOfPersons;
    for (const Athlete& person : qAsConst(sportler))
        clubsOfPersons.insert(person.Verein);
    const bool drop = dropClubsWithoutPersons && !sportler.isEmpty();
    for (Club& club : vereine) {
        if (drop && !clubsOfPersons.contains(club.ID)) {
            club.setName(QString());
            continue;
        }
        club.Verband = club.Verband.simplified();
        club.Nation = club.Nation.simplified();
        club.Nummer = club.Nummer.simplified();
    }
}

bool AddressImportEngine::importVereine(AddressDB* db)
{
    // The stored clubs as read now, for the look-ups; the editors opened
    // check against the clubs as stored when they check.
    StoredClubs stored(db);
    if (!stored.read()) {
        errorText += tr("Die gespeicherten Vereine können nicht gelesen werden:<br>%1").arg(db->lastError.toHtmlEscaped());
        return false;
    }
    const QScopedValueRollback<StoredClubs*> searching(clubSearch, &stored);
    SameRecords<Club>& same = stored.same();

    // A person's club is mapped once: a database ID equal to the temporary
    // ID of a later club must not be mapped again. The persons of each
    // club as read, in list order.
    QVector<bool> mapped(sportler.size(), false);
    std::map<int, QVector<int>> personsOfClub;
    for (int i = 0; i < sportler.size(); ++i)
        personsOfClub[sportler.at(i).Verein].append(i);
    // The clubs' summary block, also when the loop ends early.
    clubTally.due = true;
    bool ok = true;
    for (int position = 0; position < vereine.size(); ++position) {
        Club& club = vereine[position];
        if (club.Name.isEmpty())
            continue;
        // The stored clubs prepared for the questions of clubs not found as
        // the same; what the user answers is the club's, which its editor
        // does not ask again.
        RecordAnswers answers;
        const QScopedValueRollback<const RecordAnswers*> answered(clubAnswers, &answers);
        const auto findSimilar = [&stored, &answers](const Club& imported) {
            return stored.similar().findSimilar(imported, true, &answers);
        };
        int temporaryId = 0;
        const Club* found = findStored(same, findSimilar, club, quiet, &temporaryId);
        int newId = 0;
        if (found) {
            newId = found->ID;
            if (askClubChanges)
                confirmVereinChanges(newId, club, db);
            qDebug("Verein in DB, mapping %d -> %d", temporaryId, newId);
            ++clubTally.identical;
        } else {
            if (interactive) {
                editVerein(db, &club);
                newId = club.ID;
            } else {
                // A club whose savepoint was rolled back stays new.
                if (!transaction->store("import_club", [&] { return db->insertVerein(club) > 0; }))
                    club.ID = 0;
                newId = club.ID;
                qDebug("map Verein %d -> %d", temporaryId, newId);
                if (newId < 1 && !transaction->lost())
                    errorText += refusedRecord(tr("Der Verein <b>%1</b> kann nicht gespeichert werden:<br>%2"),
                                               club.Name, db->lastError);
            }
            if (newId < 1) {
                if (errorText.isEmpty())
                    errorText = tr("Der Import wurde abgebrochen: der Verein <b>%1</b> wurde nicht gespeichert.")
                                    .arg(shownRecord(club.Name));
                ok = false;
                break;
            }
            tallyStored(clubTally, position);
        }
        if (!stillStoring()) {
            ok = false;
            break;
        }
        club.ID = newId;
        const auto persons = personsOfClub.find(temporaryId);
        for (int i : persons != personsOfClub.end() ? persons->second : QVector<int>()) {
            if (!mapped.at(i)) {
                sportler[i].Verein = newId;
                mapped[i] = true;
            }
        }
    }
    if (!ok)
        return false;

    // A person of a club that was left out (empty name) would keep a
    // temporary ID that points nowhere: without a club it fails its check.
    for (Athlete& person : sportler) {
        if (person.Verein < 0) {
            qDebug().noquote() << "no club for" << person.displayName() << "club" << person.Verein << "-> 0";
            person.Verein = 0;
        }
    }
    return true;
}

bool AddressImportEngine::importSportler(AddressDB* db)
{
    // The stored persons of a club are read when a person of the club is
    // first looked up (only persons of the same club are the same or
    // similar), then narrowed to those that its persons still to come
    // find, and let go after its last one: a club is read once and holds
    // little while it waits, whatever the order of the file. The editors
    // opened check against the persons as stored when they check.
    StoredPersons stored(db);
    const QScopedValueRollback<StoredPersons*> searching(personSearch, &stored);
    // The positions of each club's persons in the list, and how many of
    // them were looked up.
    struct ClubPersons
    {
        std::vector<int> positions;
        size_t done = 0;
    };
    std::map<int, ClubPersons> ofClub;
    for (int i = 0; i < sportler.size(); ++i)
        ofClub[sportler.at(i).Verein].positions.push_back(i);
    // The persons of the club still to come as they are looked up (the
    // imported form and the stored one, ID 0) and as an editor opened for
    // one checks it.
    const auto toCome = [this, &ofClub](int club) {
        JorvDBList<Athlete> persons;
        const ClubPersons& of = ofClub[club];
        for (size_t i = of.done; i < of.positions.size(); ++i) {
            Athlete person = sportler.at(of.positions[i]);
            person.ID = 0;
            persons << person << storedForm(person);
        }
        return persons;
    };

    // A club is narrowed to the persons similar to those to come as well
    // when they are looked for.
    const bool narrowSimilar = !quiet || interactive;
    // Without editors for every new person, the same decisions at the cost
    // of what the file and the database hold (ClubLookUps); StoredPersons
    // checks what the editors opened check.
    std::unique_ptr<ClubLookUps> lookUps;
    if (!referenceLookUps && !interactive)
        lookUps = std::make_unique<ClubLookUps>(db, stored, sportler, quiet, narrowSimilar, keptPersonsBound);

    // The persons' summary block, also when the loop ends early.
    personTally.due = true;
    bool ok = true;
    for (int position = 0; position < sportler.size(); ++position) {
        Athlete& person = sportler[position];
        const int club = person.Verein;
        StoredPersons::Persons* persons = lookUps ? nullptr : stored.club(club);
        if (lookUps ? !lookUps->club(position) : !persons) {
            errorText += personsUnreadText(db);
            ok = false;
            break;
        }
        // The persons of the club prepared for the questions of persons not
        // found as the same; what the user answers is the person's, which
        // its editor does not ask again.
        RecordAnswers answers;
        const QScopedValueRollback<const RecordAnswers*> answered(personAnswers, &answers);
        int temporaryId = 0;
        const Athlete* found = nullptr;
        if (lookUps) {
            found = findStored([&](const Athlete& imported) { return lookUps->find(imported, &answers); }, person,
                               &temporaryId);
        } else {
            const auto findSimilar = [persons, &answers](const Athlete& imported) {
                return persons->readSimilar().findSimilar(imported, true, &answers);
            };
            found = findStored(persons->readSame(), findSimilar, person, quiet, &temporaryId);
        }
        int newId = 0;
        // The stored person the person is mapped to: as found, or as the
        // import wrote it; storedNew: stored under an ID that was free.
        Athlete mapped;
        bool storedNew = false;
        if (found) {
            newId = found->ID;
            mapped = *found;
            Athlete written;
            if (confirmSportlerChanges(newId, person, db, &written, &mapped)) {
                if (lookUps)
                    lookUps->written(mapped, written);
                mappedPersons.written(written);
                mapped = written;
            }
            qDebug("Sportler in DB, mapping %d -> %d", temporaryId, newId);
            ++personTally.identical;
        } else {
            UCIValidator::checkAthlete(person, quiet);
            bool edited = false;
            if (interactive) {
                editSportler(db, &person);
                edited = true;
            } else if (person.check() || person.checkFlags == Athlete::UciIdWrong) {
                // A person whose savepoint was rolled back stays new.
                if (!transaction->store("import_person", [&] { return db->insertSportler(person) > 0; }))
                    person.ID = 0;
                if (person.ID < 1 && !transaction->lost()) {
                    const QString refused =
                        refusedRecord(tr("Der Sportler <b>%1</b> kann nicht gespeichert werden:<br>%2"),
                                      person.displayName(), db->lastError);
                    // Counted as faulty, the import goes on: the reason is
                    // told at once.
                    if (keepInvalidSportler)
                        showMessage(refused, QMessageBox::Critical);
                    else
                        errorText += refused;
                }
            } else {
                qDebug("!sportler.isValid() %#x", unsigned(person.checkFlags));
                invalidSportler(db, &person);
                edited = true;
            }
            newId = person.ID;
            mapped = storedForm(person);
            // Stored directly, the person got an ID that was free. An editor
            // may instead have joined it to a stored person: the same person
            // the import knows under that ID, which the editor wrote.
            const Athlete* known = edited && newId > 0 ? mappedPersons.known(newId) : nullptr;
            storedNew = !known || !known->Person::isSame(mapped);
            if (!storedNew)
                mappedPersons.written(mapped);
            if (lookUps && newId > 0) {
                // An editor may have written any person it found.
                if (edited)
                    lookUps->edited();
                else
                    lookUps->storedNew(person);
            }
            if (newId > 0) {
                qDebug("map Sportler %d -> %d", temporaryId, newId);
                tallyStored(personTally, position);
            } else if (!keepInvalidSportler) {
                if (errorText.isEmpty())
                    errorText = tr("Der Import wurde abgebrochen: der Sportler <b>%1</b> wurde nicht gespeichert.")
                                    .arg(shownRecord(person.displayName()));
                ok = false;
            } else {
                ++personTally.faulty;
            }
        }
        person.ID = newId;
        mapped.ID = newId > 0 ? newId : 0;
        mappedPersons.map(position, mapped, storedNew);
        ClubPersons& of = ofClub[club];
        if (lookUps) {
            ++of.done;
            lookUps->done();
        } else if (++of.done == of.positions.size()) {
            stored.release(club);
        } else {
            // A club that holds no stored person has nothing to narrow.
            if (!stored.narrowed(club) && persons->heldRead() > 0)
                stored.narrow(club, toCome(club), narrowSimilar);
            // What the persons to come find is more than the bound: the
            // other clubs are read again when needed.
            if (stored.held() > keptPersonsBound)
                stored.releaseAllBut(club);
        }
        if (!stillStoring())
            ok = false;
        if (!ok)
            break;
    }
    return ok;
}

bool AddressImportEngine::confirmSportlerChanges(int dbId, Athlete& imported, AddressDB* db, Athlete* written,
                                                 const Athlete* meant)
{
    Athlete stored;
    if (!db->getAthlete(stored, dbId))
        return false;
    // Another program may have given the ID to another person since.
    if (meant && !stored.Person::isSame(*meant))
        return false;
    bool wrote = false;
    takeOverChanges(stored, imported,
                    tr("Die aktuelle Meldung enthält <b>Änderungen</b> für <b>%1</b>:<p>%2<p>"
                       "Sollen die neuen Daten übernommen werden?"),
                    imported.displayName(), [this, db, written, &wrote](Athlete& merged) {
                        wrote = transaction->store("import_person", [&] { return db->updateAthlete(merged); });
                        if (wrote && written)
                            *written = storedForm(merged);
                    });
    return wrote;
}

void MappedPersons::clear()
{
    mappings.clear();
    generations.clear();
    latest.clear();
}

void MappedPersons::map(int position, const Athlete& person, bool storedNew)
{
    if (mappings.size() <= position)
        mappings.resize(position + 1);
    Mapping& mapping = mappings[position];
    mapping.person = person;
    if (person.ID <= 0)
        return;
    int& generation = generations[person.ID];
    if (storedNew) {
        ++generation;
        latest.insert(person.ID, person);
    } else if (!latest.contains(person.ID)) {
        latest.insert(person.ID, person);
    }
    mapping.generation = generation;
}

void MappedPersons::written(const Athlete& person)
{
    if (person.ID > 0)
        latest.insert(person.ID, person);
}

const Athlete* MappedPersons::known(int id) const
{
    const auto found = latest.constFind(id);
    return found == latest.constEnd() ? nullptr : &found.value();
}

int MappedPersons::id(int position) const
{
    return position >= 0 && position < mappings.size() ? mappings.at(position).person.ID : 0;
}

const Athlete& MappedPersons::at(int position) const
{
    static const Athlete none;
    return position >= 0 && position < mappings.size() ? mappings.at(position).person : none;
}

bool MappedPersons::stillMeant(int position, const Athlete& now) const
{
    const Athlete& mapped = at(position);
    if (mapped.ID <= 0 || now.ID != mapped.ID || mappings.at(position).generation != generations.value(mapped.ID))
        return false;
    const Athlete* last = known(mapped.ID);
    return now.Person::isSame(mapped) || (last && now.Person::isSame(*last));
}

QString AddressImportEngine::personsUnreadText(AddressDB* db) const
{
    return tr("Die gespeicherten Sportler können nicht gelesen werden:<br>%1").arg(db->lastError.toHtmlEscaped());
}

void AddressImportEngine::confirmVereinChanges(int dbId, Club& imported, AddressDB* db)
{
    Club stored;
    if (!db->getVerein(stored, dbId, true))
        return;
    takeOverChanges(stored, imported,
                    tr("Die aktuelle Meldung enthält <b>Änderungen</b> für den Verein <b>%1</b>:<p>%2<p>"
                       "Sollen die neuen Daten übernommen werden?"),
                    imported.Name, [this, db](Club& merged) {
                        transaction->store("import_club", [&] { return db->updateVerein(merged); });
                    });
}

void AddressImportEngine::editVerein(AddressDB* db, Club* club)
{
    Q_UNUSED(db)
    Q_UNUSED(club)
}

void AddressImportEngine::invalidSportler(AddressDB* db, Athlete* person)
{
    Q_UNUSED(db)
    showMessage(tr("Die Sportlerdaten für<br>%1<br>sind nicht vollständig!").arg(isolatedNameHtml(person->displayName())),
                QMessageBox::Critical);
    person->ID = 0;
}

void AddressImportEngine::editSportler(AddressDB* db, Athlete* person)
{
    Q_UNUSED(db)
    Q_UNUSED(person)
}

bool AddressImportEngine::importNationen(AddressDB* db, unsigned flags)
{
    bool ok = true;
    if (flags & 1)
        ok = mergeNationen(db) && ok;
    if (flags & 2)
        ok = mergeVerbaende(db) && ok;
    return ok;
}

template <class Row, class ReadStored>
bool AddressImportEngine::mergeNames(AddressDB* db, const QStringList& texts, ReadStored readStored,
                                     const QString& unreadText, const QString& summary, const QString& notTakenOver,
                                     const char* debugLine)
{
    QStringList known;
    const FileRead read = db->read([&] {
        readStored(known);
        return true;
    });
    const QString unread = read.read() ? QString() : unreadText.arg(read.reason.toHtmlEscaped());
    // The running import's transaction, else one of its own.
    std::unique_ptr<ImportTransaction> own;
    if (!transaction)
        own = std::make_unique<ImportTransaction>(db);
    const QScopedValueRollback<ImportTransaction*> storing(transaction, transaction ? transaction : own.get());
    const std::set<QString> stored(known.cbegin(), known.cend());
    Tally tally;
    // Why each text not taken over was not, by its position.
    std::map<int, QString> refused;
    for (int i = 0; i < texts.size(); ++i) {
        const QString& text = texts.at(i);
        if (!unread.isEmpty()) {
            refused[i] = unread;
            continue;
        }
        if (stored.count(text) != 0) {
            ++tally.identical;
            continue;
        }
        qDebug().noquote() << debugLine << text;
        Row row;
        row.setName(text);
        if (transaction->store("import_name", [&] { return db->insertNameIcon(row) > 0; }))
            tallyStored(tally, i);
        else
            refused[i] = transaction->lost() ? transaction->lostText() : db->lastError.toHtmlEscaped();
    }
    transaction->commit();
    for (int i : notInFile(tally))
        refused[i] = transaction->lostText();
    report += summary.arg(tally.inFile.size()).arg(tally.identical);
    QVector<QPair<QString, QString>> named;
    for (const auto& text : refused)
        named.append({texts.at(text.first), text.second});
    reportNotTakenOver(notTakenOver, named, nullptr);
    return named.isEmpty();
}

bool AddressImportEngine::mergeNationen(AddressDB* db)
{
    QStringList texts;
    std::set<QString> seen;
    for (const Club& club : qAsConst(vereine))
        appendDistinct(texts, seen, club.Nation);
    for (const Athlete& person : qAsConst(sportler))
        appendDistinct(texts, seen, person.Nation);

    // A missing table is made with the built-in nations, which are also the
    // codes known while the table is empty.
    Nations().ensureTable(db);
    return mergeNames<Nations>(
        db, texts, [db](QStringList& codes) { Nations::getCodes(db, codes); },
        tr("Die gespeicherten Nationen können nicht gelesen werden:<br>%1"),
        tr("<br><b>%1 neue</b> Nationen übernommen<br><b>%2 identische</b> Nationen ignoriert<br>"),
        tr("<br><b>%1 nicht übernommene</b> Nationen:"), "new Nation:");
}

bool AddressImportEngine::mergeVerbaende(AddressDB* db)
{
    QStringList texts;
    std::set<QString> seen;
    for (const Club& club : qAsConst(vereine))
        appendDistinct(texts, seen, club.Verband);

    Federations().ensureTable(db);
    return mergeNames<Federations>(
        db, texts, [db](QStringList& names) { Federations::getNames(db, names); },
        tr("Die gespeicherten Verbände können nicht gelesen werden:<br>%1"),
        tr("<br><b>%1 neue</b> Verbände übernommen<br><b>%2 identische</b> Verbände ignoriert<br>"),
        tr("<br><b>%1 nicht übernommene</b> Verbände:"), "new Verband:");
}
