/*
 * Gathers the clubs, persons and entries of a source into lists, drops or merges repeated records
 * and gives those without an ID a temporary one. import() fixes the order: clubs first, then
 * persons, then in MeldeImporter the entries. A name that is too long does not stop the pass that
 * meets it; it is only noted, and import() turns the note into a failed run with empty lists after
 * that pass.
 */
#include "meldeimporter.h"

#include "core/helpers.h"
#include "core/uciid.h"

#include <QDir>
#include <QtDebug>

namespace {

// The temporary ID of a record just appended to a list of that size.
template <typename T>
int temporaryId(const JorvDBList<T>& list)
{
    // To be called after the append: the first record of a list gets -1, the second -2. Called
    // before it, the first would get 0, which stands for no ID.
    return -list.size();
}

// The characters of a name shown in the message that refuses it.
const int shownCharacters = 40;

} // namespace

QString AddressImport::shownText(const QString& text)
{
    static_assert(maxNameLength == shownNameLength, "a name is shown whole up to its bound");
    return shownName(text);
}

void AddressImport::refuseName(const QString& what, const QString& name, int length)
{
    if (!nameRefusal.isEmpty())
        return;
    QString shown = name.left(shownCharacters);
    // The cut counts UTF-16 units and may fall inside a surrogate pair; the half left at the end
    // is dropped, which leaves 39 units.
    if (!shown.isEmpty() && shown.at(shown.size() - 1).isHighSurrogate())
        shown.chop(1);
    shown.remove(QChar(0));
    nameRefusal = tr("%1 <b>%2…</b> hat einen Namen von %3 Zeichen; ein Name hat höchstens %4 Zeichen.")
                      .arg(what, isolatedNameHtml(shown))
                      .arg(length)
                      .arg(maxNameLength);
    if (!fileName.isEmpty())
        nameRefusal += tr("<br>Die Datei <b>%1</b> wird nicht importiert.")
                           .arg(QDir::toNativeSeparators(fileName).toHtmlEscaped());
    qDebug().noquote() << "AddressImport: name of" << length << "characters refused";
}

bool AddressImport::refuseNames()
{
    errorText = nameRefusal;
    vereine.clear();
    sportler.clear();
    // The lookups are built on the two lists and have to be emptied together with them.
    sameVereine.clear();
    sameSportler.clear();
    vereinIds.clear();
    return false;
}

AddressImport::AddressImport(const QString& fileName)
    : fileName(fileName)
{
}

AddressImport::~AddressImport() = default;

int AddressImport::findVerein(const Club& club) const
{
    const Club* found = sameVereine.findSame(club);
    return found ? found->ID : 0;
}

int AddressImport::findSportler(const Athlete& person) const
{
    const Athlete* found = sameSportler.findSame(person);
    return found ? found->ID : 0;
}

bool AddressImport::addVerein(const Club& club)
{
    // A name of 256 UTF-16 units passes, one of 257 is refused. The true returned lets the reader
    // go on; import() fails the run later.
    if (club.Name.size() > maxNameLength) {
        refuseName(tr("Der Verein"), club.Name, club.Name.size());
        return true;
    }
    // The search yields only an ID; the listed record that is to be changed is then fetched by it.
    const int found = findVerein(club);
    if (found != 0) {
        Club* listed = vereinIds.find(found);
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
        // ID and role go to the listed copy; the caller's club still has ID 0 afterwards.
        Club& stored = vereine.last();
        stored.contact.attributes |= Athlete::FachwartRole;
        stored.ID = temporaryId(vereine);
    }
    return true;
}

bool AddressImport::addSportler(const Athlete& person)
{
    // The longer of the two names decides, not their sum: 200 and 200 pass together.
    const int length = qMax(person.Vorname.size(), person.Nachname.size());
    if (length > maxNameLength) {
        refuseName(tr("Der Sportler"), person.displayName(false), length);
        return true;
    }
    // Unlike a club, a repeated person is dropped and nothing of it is merged.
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
    sameVereine.clear();
    sameSportler.clear();
    vereinIds.clear();
    nameRefusal.clear();
    const bool clubs = readVereine();
    // Asked before the result of the pass, since a refused name does not make addVerein() return
    // false.
    if (nameRefused())
        return refuseNames();
    // Without clubs the persons are not read at all.
    if (!clubs) {
        if (errorText.isEmpty())
            errorText = tr("keinen Verein gefunden") + QStringLiteral("<br><br>");
        return false;
    }
    const bool persons = readSportler();
    return nameRefused() ? refuseNames() : persons;
}

MeldeImporter::MeldeImporter(const QString& fileName)
    : AddressImport(fileName)
{
}

MeldeImporter::~MeldeImporter() = default;

bool MeldeImporter::import()
{
    starter.clear();
    starterIds.clear();
    const bool addresses = AddressImport::import();
    // A file of a name past the bound is refused whole: its entries are not
    // read.
    if (nameRefused())
        return false;
    if (addresses && vereine.size() > 1) {
        // Taken as a copy before the loop writes to the list.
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
        // An ID not listed yet falls through to the append below and keeps its number.
        if (ACCompetitorData* listed = starterIds.find(entry.ID)) {
            QString report;
            listed->merge(entry, false, &report);
            // An empty report means that the two records agree.
            if (report.isEmpty())
                return true;
            qDebug().noquote() << "MeldeImporter::mergeCompetitor failed:" << report;
            return false;
        }
        starter.append(entry);
        return true;
    }
    starter.append(entry);
    // Only the listed copy gets the ID; entry itself still has 0.
    starter.last().ID = temporaryId(starter);
    qDebug().noquote() << "MeldeImport::mergeCompetitor new one:" << entry.WbName << starter.size();
    return true;
}

void MeldeImporter::classFromText(ACCompetitorData& entry, const QString& text)
{
    if (text.isEmpty())
        return;
    const auto has = [&text](const char* word) { return text.contains(QLatin1String(word)); };
    const auto hasAnyCase = [&text](const char* word) {
        return text.contains(QLatin1String(word), Qt::CaseInsensitive);
    };

    // The first three words are matched with their case, the others without. "Juniorinnen" is
    // found by "innen", "U15 Women" by "omen".
    const bool women = has("innen") || has("Frauen") || has("eibl") || hasAnyCase("female") || hasAnyCase("omen")
                       || hasAnyCase("girl");
    // A text without a women's word gives 1, even when it says nothing about gender.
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
        // Only capital letters count, D being looked for first: "Schüler B" gives 3, "Schüler"
        // without a letter 5.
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
    // A text that names no known class sets 0 and so replaces the class the entry had.
    entry.setAgeClass(ageClass);
}

bool MeldeImporter::ImportWettbewerb(Competition& competition)
{
    // The defaults from here on stand for a source that carries nothing of the kind; a reader
    // overrides those its source can answer.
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
    // Since import() returns this result, a reader without its own version ends in false even
    // after a good address part.
    return false;
}
