#include "meldeimporter.h"

#include "core/uciid.h"

#include <QtDebug>

namespace {

// The club, birth year and hash of the names of a person, which the same
// person shares.
QPair<QPair<int, int>, uint> samePerson(const Athlete& person)
{
    return qMakePair(qMakePair(person.Verein, person.birthDate.isValid() ? person.birthDate.year() : 0),
                     person.sameNameHash());
}

// The ID of the first listed record, other than the given one, that is the
// same record, as list.findId(record, false) finds it; 0 when there is none.
// Looked up through the positions of the records by a key that the same
// records share, caught up with the records appended since and started
// anew when the list got shorter.
template <typename T, typename Key, typename KeyOf>
int findListed(const JorvDBList<T>& list, QHash<Key, QVector<int>>& positions, int& indexed, const T& record,
               KeyOf keyOf)
{
    if (indexed > list.size()) {
        positions.clear();
        indexed = 0;
    }
    for (; indexed < list.size(); ++indexed)
        positions[keyOf(list.at(indexed))].append(indexed);
    const auto candidates = positions.constFind(keyOf(record));
    if (candidates == positions.constEnd())
        return 0;
    for (int position : candidates.value()) {
        const T& element = list.at(position);
        if (element.ID != record.ID && JorvDBListTraits<T>::isSame(element, record))
            return element.ID;
    }
    return 0;
}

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
    return findListed(vereine, vereinPositions, indexedVereine, club, [](const Club& c) { return c.sameNameHash(); });
}

int AddressImport::findSportler(const Athlete& person) const
{
    return findListed(sportler, sportlerPositions, indexedSportler, person, samePerson);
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
    sportlerPositions.clear();
    indexedSportler = 0;
    vereinPositions.clear();
    indexedVereine = 0;
    if (!readVereine()) {
        if (errorText.isEmpty())
            errorText = tr("keinen Verein gefunden") + QStringLiteral("<br><br>");
        return false;
    }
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
    starterPositions.clear();
    indexedStarter = 0;
    if (AddressImport::import() && vereine.size() > 1) {
        const Athlete firstContact = vereine.first().contact;
        for (int i = 1; i < vereine.size(); ++i) {
            if (vereine.at(i).contact.displayName().isEmpty())
                vereine[i].contact = firstContact;
        }
    }
    return readStarter();
}

bool MeldeImporter::mergeCompetitor(ACCompetitorData& entry)
{
    if (entry.ID != 0) {
        if (ACCompetitorData* listed = listedEntry(entry.ID)) {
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

ACCompetitorData* MeldeImporter::listedEntry(int id)
{
    if (indexedStarter > starter.size()) {
        starterPositions.clear();
        indexedStarter = 0;
    }
    for (; indexedStarter < starter.size(); ++indexedStarter) {
        const int listedId = starter.at(indexedStarter).ID;
        if (!starterPositions.contains(listedId))
            starterPositions.insert(listedId, indexedStarter);
    }
    const auto found = starterPositions.constFind(id);
    if (found == starterPositions.constEnd() || starter.at(found.value()).ID != id)
        return nullptr;
    return &starter[found.value()];
}

void MeldeImporter::classFromText(ACCompetitorData& entry, const QString& text)
{
    if (text.isEmpty())
        return;
    const auto has = [&text](const char* word) { return text.contains(QLatin1String(word)); };
    const auto hasAnyCase = [&text](const char* word) {
        return text.contains(QLatin1String(word), Qt::CaseInsensitive);
    };

    const bool women = has("innen") || has("Frauen") || has("eibl") || hasAnyCase("female") || hasAnyCase("omen")
                       || hasAnyCase("girl");
    entry.setGender(women ? 2 : 1);

    int ageClass = 0;
    if (hasAnyCase("Junior") || has("U19")) {
        ageClass = 6;
    } else if (has("U9")) {
        ageClass = 1;
    } else if (has("U11")) {
        ageClass = 2;
    } else if (has("U13")) {
        ageClass = 3;
    } else if (has("U15")) {
        ageClass = 4;
    } else if (has("Sch") || hasAnyCase("pupil")) {
        if (has("D"))
            ageClass = 1;
        else if (has("C"))
            ageClass = 2;
        else if (has("B"))
            ageClass = 3;
        else if (has("A"))
            ageClass = 4;
        else
            ageClass = 5;
    } else if (has("Frauen") || has("ner") || hasAnyCase("Elite") || hasAnyCase("Men")) {
        ageClass = 7;
    }
    entry.setAgeClass(ageClass);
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
