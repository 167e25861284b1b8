// A club as table "vereine" stores it: name, federation, number, nation,
// the contact person and the logo. The class owns the table's SQL.
#pragma once

#include "core/jorvdblist.h"
#include "core/similartexts.h"
#include "core/sqlstatement.h"
#include "model/athlete.h"
#include "model/samerecords.h"
#include "model/textkey.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

class JorvDB;
class QPixmap;

// A picture kept as PNG bytes no larger than its maximum size.
class ClubLogo
{
public:
    ClubLogo() = default;
    explicit ClubLogo(const QSize& maximum) : maximumSize(maximum) {}

    // Scales a larger picture down to fit (keeping its aspect ratio) and
    // keeps it as PNG. A null pixmap empties the logo and gives false.
    bool setPixmap(const QPixmap& pixmap);
    // Any picture format Qt reads; bytes that are no picture empty the logo
    // and give false.
    bool setPng(const QByteArray& bytes);
    bool setMaximumSize(const QSize& size);

    QSize maximumSize;
    QByteArray png;
};

class Club
{
public:
    Club();

    // Also gives the contact the role F.
    void clear();
    void setName(const QString& text);
    static QSize maxLogoSize() { return QSize(300, 300); }

    // Every stored value equal (the logos' maximum sizes are not compared).
    bool operator==(const Club& other) const;
    bool operator!=(const Club& other) const { return !(*this == other); }

    // Equal name keys: case, blanks, digits and punctuation do not count.
    // Names whose keys hold nothing (keyHoldsNothing()) are the same only
    // when their texts are (foldedNameText()).
    bool isSameName(const Club& other) const;
    // Orders clubs by the name keys that isSameName() compares: 0 for clubs
    // of the same name, else below or above 0.
    int compareName(const Club& other) const;
    // The same name, or keys of which one holds the other or that have
    // more than three quarters of their trigrams in common; a key that holds
    // nothing is similar to no other.
    bool isSimilar(const Club& other) const;
    // Takes over the values of a similar club and merges the contacts;
    // conflicts not taken are appended to report as HTML lines.
    bool merge(const Club& other, bool takeAll, QString* report);

    // The store statement (INSERT OR REPLACE, ID NULL when not positive).
    SqlStatement storeStatement() const;
    // Its text, kept in sql.
    const QString& sqlInsertUpdate();
    // The club as a read of its stored row gives it: its texts in their
    // stored form and the contact as far as the row keeps it (name, address,
    // telephone, e-mail and fax, the role F). ID and logo stay.
    void toStoredForm();
    // The message for a text of the club or its contact that cannot be
    // stored (it holds a NUL character), empty when every text can.
    QString refusedText() const;
    // Stores a new row: its ID, or -1 when the file refused it (the ID then
    // stays 0, RecordTable::insertedId()).
    int insertIntoDB(JorvDB* db);
    bool updateInDB(JorvDB* db);

    static bool createTable(JorvDB* db);
    static bool upgradeTable(JorvDB* db);
    static bool deleteFromDB(JorvDB* db, int id);
    static bool deleteAll(JorvDB* db);
    // Clubs matching the set fields of filter (ID, Name, Nummer). Orders:
    // 1 name, 2 federation, 3 postcode.
    static bool readFromDB(JorvDB* db, JorvDBList<Club>& list, const Club* filter, int order, bool withLogo);
    static bool getById(JorvDB* db, Club& out, int id, bool withLogo);
    // The clubs of many IDs in a statement per few hundred of them, each
    // under its ID as getById() finds it (an ID stored twice gives none).
    static bool getByIds(JorvDB* db, const QList<int>& ids, QHash<int, Club>& out, bool withLogo);

    QString Verband;
    QString Nation;
    QString Nummer;
    Athlete contact;
    int lastError = 0;
    ClubLogo logo;
    int ID = 0;
    QString Name;
    QString sql;
    // Match key of Name, built when a comparison needs it and made anew once
    // the name changed.
    TextKey nameKey;

private:
    friend class SimilarClubs;

    const QString& key() const;
};

// Duplicate checks of club lists.
template <>
struct JorvDBListTraits<Club>
{
    static QString typeWord() { return QStringLiteral("Verein"); }
    static const char* similarQuestion()
    {
        return QT_TRANSLATE_NOOP("JorvDBList",
                                 "Die Vereine <b>%1</b> und <b>%2</b> sind sehr ähnlich.<p>Handelt es sich um "
                                 "denselben Verein?<p><b>Ja</b>: Es ist ein Verein, der gespeicherte Verein <b>%2</b> "
                                 "wird genommen.<br><b>Nein</b>: <b>%1</b> ist ein anderer Verein.");
    }
    static QString name(const Club& r) { return r.Name; }
    static int id(const Club& r) { return r.ID; }
    static bool isSimilar(const Club& element, const Club& record) { return element.isSimilar(record); }
    static bool isSame(const Club& element, const Club& record) { return element.isSameName(record); }
    static int compareSame(const Club& element, const Club& record) { return element.compareName(record); }
};

// A list of clubs prepared for the similarity questions of many clubs, as
// an import asks them: the listed name keys are counted against the key of
// a club looked up (TextIndex, which takes them apart into trigrams once
// after a few clubs), and the club is decided only for the listed clubs of
// the same name and those that share trigrams or pieces with its key, from
// what was counted, not compared with every listed club. Built for a list
// that does not change while it is used (one that changed its size is
// walked as JorvDBList does).
class SimilarClubs
{
public:
    explicit SimilarClubs(const JorvDBList<Club>& list);
    ~SimilarClubs();
    SimilarClubs(const SimilarClubs&) = delete;
    SimilarClubs& operator=(const SimilarClubs&) = delete;

    // What list.findSimilar(club, ask, answers) finds, after the same
    // questions in the same order.
    const Club* findSimilar(const Club& club, bool ask, RecordAnswers* answers = nullptr);
    // The positions of the listed clubs that list.findSimilar() would ask
    // about (similar, of another ID), ascending. The last club looked up
    // is answered again without a count.
    const std::vector<int>& similarPositions(const Club& club);
    // Whether two clubs looked up are answered alike: the same name and ID.
    static bool answeredAlike(const Club& a, const Club& b) { return a.ID == b.ID && a.Name == b.Name; }

private:
    // The name keys of the listed clubs, in list order.
    static QStringList keysOf(const JorvDBList<Club>& list);

    const JorvDBList<Club>& list;
    const int prepared;
    SameRecords<Club> sameNames;
    std::unique_ptr<TextIndex> keys;
    // The last club looked up and its similar clubs.
    std::unique_ptr<Club> asked;
    std::vector<int> similar;
};
