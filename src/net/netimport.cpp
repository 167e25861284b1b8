/*
 * Turns one received score-sheet header into the club, athlete, entry and judgement lists of the
 * importer base. The constructor hands the record to setStarter(), which converts it in place, so
 * the passes read host-order values. The passes depend on each other: readSportler() stores the id
 * of the club readVereine() added, and readStarter() links the athletes readSportler() left in the
 * list, so they need to run in that order.
 */
#include "netimport.h"

#include "core/helpers.h"

#include <cstring>

namespace {

// Status byte of a score-sheet header.
enum HeaderStatus { StatusNormal = 0, StatusAbsent = 1, StatusOutOfCompetition = 3 };

// Judgement states.
enum { StateCertificate = 5, StateAbsent = 6 };

// The exercise codes of a header are read up to this many bytes each.
constexpr int codeBytes = 6;

} // namespace

NetImport::NetImport(NetStarter_t* starter)
    : MeldeImporter(QString())
{
    noReport = true;
    setStarter(starter);
}

NetImport::~NetImport() = default;

void NetImport::setStarter(NetStarter_t* starter)
{
    // The swap is its own inverse: handing over the same record twice would put its fields back
    // into network order on a little-endian machine.
    record = starter;
    if (record)
        record->swapByteOrder();
}

bool NetImport::isOOC() const
{
    return record && record->status == StatusOutOfCompetition;
}

QDate NetImport::birthDate(quint16 packed, int currentYear)
{
    // Example with currentYear 2024: packed 50321 gives y 98, month 5 and day 17; base is 100, so
    // the year starts as 2098, and since 98 is above 24 it becomes 1998.
    const int c = currentYear - 1900;
    const int base = (c / 100) * 100;
    const int y = packed / 512;
    const int month = (packed / 32) % 16 + 1;
    const int day = packed % 32;
    int year = 1900 + base + y;
    // A two-digit year above the current one belongs to the previous century.
    if (y > c % 100)
        year -= 100;
    return QDate(year, month, day);
}

bool NetImport::readVereine()
{
    vereine.clear();
    if (record) {
        Club club;
        club.setName(fromText(record->Verein, sizeof(record->Verein)));
        club.Verband = fromText(record->Verband, sizeof(record->Verband));
        addVerein(club);
    }
    return !vereine.isEmpty();
}

bool NetImport::readSportler()
{
    sportler.clear();
    if (record) {
        const int clubId = vereine.isEmpty() ? 0 : vereine.first().ID;
        const int currentYear = QDate::currentDate().year();
        const QString nation = fromText(record->Nation, sizeof(record->Nation));
        // Unused slots are zeroed by the sender, so an empty first or last name marks a slot to
        // skip.
        for (const NetSprotler_t& entry : record->sportler) {
            if (entry.Vorname[0] == '\0' || entry.Nachname[0] == '\0')
                continue;
            Athlete athlete;
            athlete.Verein = clubId;
            athlete.birthDate = birthDate(entry.birth, currentYear);
            athlete.setNation(nation);
            athlete.gender = entry.gender;
            athlete.setVorname(fromText(entry.Vorname, sizeof(entry.Vorname)));
            athlete.setNachname(fromText(entry.Nachname, sizeof(entry.Nachname)));
            addSportler(athlete);
        }
    }
    return !sportler.isEmpty();
}

int NetImport::getReglement()
{
    return record ? record->reglement : 2006;
}

int NetImport::getWertungen(WertungList& list)
{
    list.clear();
    list.autoDelete = true;
    if (record && record->status != StatusNormal && record->status != StatusOutOfCompetition) {
        auto* wertung = new Wertung_t;
        // Every field not set below stays 0; the list owns the record through autoDelete.
        std::memset(wertung, 0, sizeof(Wertung_t));
        wertung->WbID = getWbId();
        wertung->State = record->status == StatusAbsent ? StateAbsent : StateCertificate;
        list.append(wertung);
    }
    return !list.isEmpty();
}

int NetImport::getWbId()
{
    return record ? record->StartNr : -1;
}

bool NetImport::readStarter()
{
    starter.clear();
    if (record) {
        ACCompetitorData entry;
        entry.setName(fromText(record->WbName, sizeof(record->WbName)));
        entry.setGender(qint8(record->m_w));
        entry.setDisci(qint8(record->Diszi), true);
        entry.setAgeClass(qint8(record->AK));
        entry.StartNr = record->StartNr;
        entry.Verein = 1;
        // Positions follow the imported list, not the record's slots, so skipped slots leave no
        // gap.
        for (int i = 0; i < sportler.size(); ++i)
            entry.setAthlete(i, sportler.at(i).ID);
        for (int i = 0; i < 30; ++i)
            entry.setFigure(i, fromText(record->u[i], codeBytes));
        mergeCompetitor(entry);
    }
    return !starter.isEmpty();
}
