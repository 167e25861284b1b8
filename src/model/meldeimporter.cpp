#include "meldeimporter.h"

#include "core/uciid.h"

#include <QtDebug>

namespace {

// The temporary ID of a record just appended to a list of that size.
template <typename T>
int temporaryId(const JorvDBList<T>& list)
{
    return -list.size();
}

template <typename T>
T* findById(JorvDBList<T>& list, int id)
{
    for (T& element : list) {
        if (JorvDBListTraits<T>::id(element) == id)
            return &element;
    }
    return nullptr;
}

} // namespace

AddressImport::AddressImport(const QString& fileName)
    : fileName(fileName)
{
}

AddressImport::~AddressImport() = default;

int AddressImport::findVerein(const Club& club) const
{
    return vereine.findId(club, false);
}

int AddressImport::findSportler(const Athlete& person) const
{
    return sportler.findId(person, false);
}

bool AddressImport::addVerein(const Club& club)
{
    const int found = findVerein(club);
    if (found != 0) {
        Club* listed = findById(vereine, found);
        if (!listed) {
            qDebug("unable to find club to merge!!");
            return true;
        }
        listed->merge(club, false, nullptr);
        listed->contact.attributes |= Athlete::FachwartRole;
        return true;
    }
    vereine.append(club);
    if (club.ID == 0) {
        Club& stored = vereine.last();
        stored.contact.attributes |= Athlete::FachwartRole;
        stored.ID = temporaryId(vereine);
    }
    return true;
}

bool AddressImport::addSportler(const Athlete& person)
{
    if (findSportler(person) != 0)
        return true;
    sportler.append(person);
    Athlete& stored = sportler.last();
    if (stored.Nation.isEmpty()) {
        const QString nation = UCIValidator::nationOfLicence(stored.uciId.text);
        if (!nation.isEmpty())
            stored.setNation(nation);
    }
    if (stored.ID == 0)
        stored.ID = temporaryId(sportler);
    if (stored.attributes == 0)
        stored.attributes = Athlete::AthleteRole;
    return true;
}

bool AddressImport::import()
{
    vereine.clear();
    sportler.clear();
    if (!readVereine())
        return false;
    return readSportler();
}

MeldeImporter::MeldeImporter(const QString& fileName)
    : AddressImport(fileName)
{
}

MeldeImporter::~MeldeImporter() = default;

bool MeldeImporter::import()
{
    starter.clear();
    AddressImport::import();
    return readStarter();
}

bool MeldeImporter::mergeCompetitor(ACCompetitorData& entry)
{
    if (entry.ID != 0) {
        if (ACCompetitorData* listed = findById(starter, entry.ID)) {
            QString report;
            listed->merge(entry, false, &report);
            if (report.isEmpty())
                return true;
            qDebug().noquote() << "MeldeImporter::mergeCompetitor failed:" << report;
            return false;
        }
        starter.append(entry);
        return true;
    }
    starter.append(entry);
    starter.last().ID = temporaryId(starter);
    qDebug().noquote() << "MeldeImport::mergeCompetitor new one:" << entry.WbName << starter.size();
    return true;
}

bool MeldeImporter::ImportWettbewerb(Competition& competition)
{
    Q_UNUSED(competition)
    return false;
}

int MeldeImporter::getReglement()
{
    return 2006;
}

int MeldeImporter::getWertungen(WertungList& list)
{
    Q_UNUSED(list)
    return 0;
}

int MeldeImporter::getWbId()
{
    return -1;
}

bool MeldeImporter::readStarter()
{
    return false;
}
