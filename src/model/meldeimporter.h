// The bases of every entries importer (files of the suite, the federation's
// registration files, entry workbooks, a score sheet received over the
// network). A reader turns its source into three lists: clubs, persons and
// entries. Records that arrive without a database ID get temporary negative
// IDs (minus the size of their list after adding them), by which the records
// of one source refer to each other: a person's club, an entry's club and
// the athletes of an entry's team.
//
// An importer may run more than once; every run starts from empty lists.
// Failures are reported only by false results and errorText; nothing is
// asked of the user. GUI thread only.
#pragma once

#include "core/jorvdblist.h"
#include "model/accompetitordata.h"
#include "model/athlete.h"
#include "model/club.h"
#include "model/samerecords.h"
#include "model/wertung.h"

#include <QObject>
#include <QString>

class Competition;

class AddressImport : public QObject
{
    Q_OBJECT

public:
    explicit AddressImport(const QString& fileName);
    ~AddressImport() override;

    // The characters of one name of a club or person (its first or last
    // name) that an importer takes: far above any real name. A name of
    // thousands of characters is no name; a file that holds one is refused
    // whole, with a message that names the record.
    static constexpr int maxNameLength = 256;
    // A text of a file as a message shows it: a text longer than
    // maxNameLength cut there, with "…". Laying out a box costs far more
    // than the length of its text.
    static QString shownText(const QString& text);

    // Merges the club into the listed club of the same name key (empty
    // values filled, its contact becomes the club's responsible person), or
    // appends a copy; a club without ID gets the next temporary ID and its
    // contact the responsible role. Always true: a club whose name is longer
    // than maxNameLength is not listed, and the run of import() fails with a
    // message naming it.
    bool addVerein(const Club& club);
    // Appends a copy unless the same person is listed (same club, birth year
    // and name key). On the copy: an empty nation is taken from an old-style
    // licence ("GER12345678"), ID 0 becomes the next temporary ID and a
    // person without any role becomes an athlete. Always true; a person of a
    // name longer than maxNameLength is refused as a club is.
    bool addSportler(const Athlete& person);
    // The ID of the first listed record, other than the given one, that is
    // the same record; 0 when there is none. Nothing is asked.
    int findVerein(const Club& club) const;
    int findSportler(const Athlete& person) const;

    QString errorText;
    QString fileName;
    // Set by a reader whose import needs no closing summary.
    bool noReport = false;
    JorvDBList<Club> vereine;
    JorvDBList<Athlete> sportler;

public slots:
    // Empties the club and person lists, reads the clubs, then the persons.
    // A club pass that fails without a text of its own leaves "keinen Verein
    // gefunden" as the error text. A name past maxNameLength fails the run:
    // the lists are emptied and the error text names the first such record.
    virtual bool import();
    virtual bool readVereine() = 0;
    virtual bool readSportler() = 0;

protected:
    // Whether this run met a name past maxNameLength.
    bool nameRefused() const { return !nameRefusal.isEmpty(); }
    // Ends a run that met one: the lists emptied, the message as the error
    // text; false.
    bool refuseNames();

private:
    // Keeps the message for the first record whose name is past the bound:
    // what, the start of its name and its length.
    void refuseName(const QString& what, const QString& name, int length);

    // The message for the first name past the bound in this run; empty
    // while there is none.
    QString nameRefusal;

    // The same records in the lists (club, birth year and names of a
    // person; the name of a club) and the first club of an ID, each found in
    // the comparisons of a search in an ordered table: a large file is read
    // in about linear time, whatever names it holds. Started anew by
    // import().
    mutable SameRecords<Club> sameVereine{vereine};
    mutable SameRecords<Athlete> sameSportler{sportler};
    ListedIds<Club> vereinIds{vereine};
};

class MeldeImporter : public AddressImport
{
    Q_OBJECT

public:
    explicit MeldeImporter(const QString& fileName);
    ~MeldeImporter() override;

    // An entry with an ID merges into the listed entry of that ID (false,
    // with the differences logged, when they disagree) or is appended; an
    // entry without ID is appended with the next temporary ID.
    bool mergeCompetitor(ACCompetitorData& entry);

    // Gender and age class of an entry from a category text such as a
    // discipline heading ("Juniorinnen", "Schüler B", "U15 Women"); an empty
    // text changes nothing. The age classes named by an age (junior, the
    // U-classes, pupils) are tested before the elite words, so that "Men"
    // inside "Women" does not make a junior class elite.
    static void classFromText(ACCompetitorData& entry, const QString& text);

    JorvDBList<ACCompetitorData> starter;

public slots:
    // Empties the entry list, reads clubs and persons, then the entries
    // (also when the address part failed); the result of the entries. After
    // a good address part every club after the first whose contact has no
    // name gets the first club's contact.
    bool import() override;
    // The competition the source names: false when it names none.
    virtual bool ImportWettbewerb(Competition& competition);
    // The rules year the source was made for; 2006 for old or unknown rules.
    virtual int getReglement();
    // The judgements the source carries, added to list; their number.
    virtual int getWertungen(WertungList& list);
    // The score-sheet ID the source carries; -1 for none.
    virtual int getWbId();
    virtual bool readStarter();

private:
    // The listed entry of an ID (the first one). Started anew by import().
    ListedIds<ACCompetitorData> starterIds{starter};
};
