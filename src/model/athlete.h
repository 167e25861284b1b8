// A person as table "sportler" stores it: athletes, commissaires,
// responsible persons and club contacts, told apart by their role
// attributes. The class owns the table's SQL; a birth date that an older
// row holds as a bare year is read as the year alone.
#pragma once

#include "core/jorvdblist.h"
#include "core/similartexts.h"
#include "core/sqlstatement.h"
#include "core/uciid.h"
#include "model/person.h"
#include "model/samerecords.h"

#include <QHash>
#include <QList>
#include <QString>

#include <map>
#include <memory>
#include <utility>
#include <vector>

class JorvDB;
class OddClubRows;

class Athlete : public Person
{
public:
    // Role bits, stored as the letters A, C, R and F.
    enum Role { AthleteRole = 1, CommissaireRole = 2, ResponsibleRole = 4, FachwartRole = 8 };

    enum CheckFlag : quint16 { NoClub = 0x10, UciIdWrong = 0x20, EmailMissing = 0x40 };

    Athlete();
    Athlete(const Athlete& other) = default;
    Athlete& operator=(const Athlete& other) = default;

    // Adds the club, the UCI-ID of athletes and commissaires and the e-mail
    // of responsible persons and contacts; birth date and gender are only
    // needed for athletes and commissaires.
    bool check() override;
    void clear() override;

    using Person::compareSame;
    using Person::isSame;
    using Person::isSimilar;
    using Person::isEqual;
    using Person::isDifferent;
    using Person::merge;

    virtual ~Athlete();
    // The same club and the person rules.
    virtual bool isSame(const Athlete& other) const;
    // Orders athletes by club, then as Person::compareSame(): 0 when
    // isSame() holds.
    int compareSame(const Athlete& other) const;
    virtual bool isSimilar(const Athlete& other) const;
    virtual bool isEqual(const Athlete& other) const;
    virtual bool isDifferent(const Athlete& other) const;
    // The person merge, then the UCI-ID and the roles (which are combined,
    // never removed: only a role the other adds is a difference; an empty
    // UCI-ID of the other is none). Club and ID stay.
    virtual bool merge(const Athlete& other, bool takeAll, QString* report);

    bool isAthlete() const { return attributes & AthleteRole; }
    bool isCommissaire() const { return attributes & CommissaireRole; }
    bool isResponsible() const { return attributes & (ResponsibleRole | FachwartRole); }
    bool isFachwart() const { return attributes & FachwartRole; }

    static QString attributesToText(int bits);
    QString attributesText() const { return attributesToText(attributes); }
    void setAttributes(const QString& text);

    // The store statement (INSERT OR REPLACE, ID NULL when not positive).
    SqlStatement storeStatement() const;
    // Its text, kept in sql.
    const QString& sqlInsertUpdate();
    // The texts as a read of the stored row gives them: the person's and
    // the UCI-ID.
    void toStoredForm();
    // The message for a text that cannot be stored (it holds a NUL
    // character), empty when every text can.
    QString refusedText() const;
    // Stores a new row: its ID, or -1 when the file refused it (the ID then
    // stays 0, RecordTable::insertedId()).
    int insertIntoDB(JorvDB* db);
    bool updateInDB(JorvDB* db);

    static bool createTable(JorvDB* db);
    static bool upgradeTable(JorvDB* db);
    static bool deleteFromDB(JorvDB* db, int id);
    static bool deleteAll(JorvDB* db);
    // Persons with all roles of mask (0: every person) that match the set
    // fields of filter (ID, Verein, Vorname, Nachname, gender). Orders:
    // 1 last name, 2 club, 3 birth date.
    static bool getAthletes(JorvDB* db, JorvDBList<Athlete>& list, const Athlete* filter, int mask, int order);
    // The persons of one club as a read of every person gives them (the
    // club as that read takes it from its column) and in the same order,
    // that of their IDs, found through the index of the table's clubs:
    // the rows of the club's number (whole or not), and the odd rows
    // (OddClubRows) that a read takes for the club, read by their IDs.
    static bool getOfClub(JorvDB* db, JorvDBList<Athlete>& list, int club, const OddClubRows& odd);
    // The same with the odd rows looked for now (for one look at a club).
    static bool getOfClub(JorvDB* db, JorvDBList<Athlete>& list, int club);
    static bool getById(JorvDB* db, Athlete& out, int id);
    // The persons of many IDs in a statement per few hundred of them, each
    // under its ID as getById() finds it (an ID stored twice gives none).
    static bool getByIds(JorvDB* db, const QList<int>& ids, QHash<int, Athlete>& out);
    // The same, each person read by its ID through one statement the file
    // keeps prepared: for a check that reads a few persons very often.
    static bool getEachById(JorvDB* db, const QList<int>& ids, QHash<int, Athlete>& out);

    int Verein = 0;
    int lastError = 0;
    int ID = 0;
    UciId uciId;
    int attributes = 0;
    QString sql;
};

// The rows of the person table whose club value is no number within an
// int (NULL, a text, a blob, a number beyond an int: files written by
// other programs), each with the club that a read of the row takes from
// it, as IDs alone: what the reads of single clubs need besides the rows
// of the club's number, read once for the reads of many clubs. The program
// stores every club as a whole number, so a row it writes is never one of
// them; another connection's change shows in the file's data version.
class OddClubRows
{
public:
    // False when the read failed (nothing held then).
    bool read(JorvDB* db);
    // The IDs of the rows a read takes for the club, ascending.
    QList<int> idsOf(int club) const;

private:
    // (club, ID), ascending.
    std::vector<std::pair<int, int>> rows;
};

// A person with the name and federation of the club.
class ExpandedAthlete : public Athlete
{
public:
    ExpandedAthlete() = default;
    ~ExpandedAthlete() override;

    QString clubName;
    QString clubVerband;
};

// Duplicate checks of person lists; names in the program-wide order.
template <>
struct JorvDBListTraits<Athlete>
{
    static QString typeWord() { return QStringLiteral("Sportler"); }
    static const char* similarQuestion()
    {
        return QT_TRANSLATE_NOOP("JorvDBList",
                                 "Die Sportler <b>%1</b> und <b>%2</b> sind sehr ähnlich.<p>Handelt es sich um "
                                 "denselben Sportler?<p><b>Ja</b>: Es ist ein Sportler, der gespeicherte Sportler "
                                 "<b>%2</b> wird genommen.<br><b>Nein</b>: <b>%1</b> ist ein anderer Sportler.");
    }
    static QString name(const Athlete& r) { return r.displayName(); }
    static int id(const Athlete& r) { return r.ID; }
    static bool isSimilar(const Athlete& element, const Athlete& record) { return element.isSimilar(record); }
    static bool isSame(const Athlete& element, const Athlete& record) { return element.isSame(record); }
    static int compareSame(const Athlete& element, const Athlete& record) { return element.compareSame(record); }
};

// A list of persons prepared for the similarity questions of many persons,
// as an import asks them. Only persons of the same club are similar: the
// name keys and names of each club's persons are counted against those of
// a person of the club looked up (TextIndex, which takes them apart into
// trigrams once after a few persons), and the person is decided only for
// the persons of the same name and those of its club whose names share
// trigrams or pieces with its own, from what was counted, not compared
// with every listed person. Built for a list that does not change while it
// is used (one that changed its size is walked as JorvDBList does).
class SimilarPersons
{
public:
    explicit SimilarPersons(const JorvDBList<Athlete>& list);
    ~SimilarPersons();
    SimilarPersons(const SimilarPersons&) = delete;
    SimilarPersons& operator=(const SimilarPersons&) = delete;

    // What list.findSimilar(person, ask, answers) finds, after the same
    // questions in the same order.
    const Athlete* findSimilar(const Athlete& person, bool ask, RecordAnswers* answers = nullptr);
    // The positions of the listed persons that list.findSimilar() would
    // ask about (similar, of another ID), ascending. The last person
    // looked up is answered again without a count.
    const std::vector<int>& similarPositions(const Athlete& person);
    // Whether two persons looked up are answered alike: the same ID, club,
    // birth date and names.
    static bool answeredAlike(const Athlete& a, const Athlete& b);

private:
    struct ClubPersons;
    const ClubPersons& personsOf(int club);

    const JorvDBList<Athlete>& list;
    const int prepared;
    SameRecords<Athlete> samePersons;
    // The positions of each club's persons, in list order.
    std::map<int, std::vector<int>> positions;
    std::map<int, std::unique_ptr<ClubPersons>> indexed;
    // The last person looked up (and the order of names then) and its
    // similar persons.
    std::unique_ptr<Athlete> asked;
    bool askedLastNameFirst = false;
    std::vector<int> similar;
};
