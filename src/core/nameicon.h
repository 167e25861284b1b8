// Reference tables of a short code, a long name and a picture: the nations
// with their flags and the federations with their logos. New tables are
// filled with the built-in rows, the pictures taken from the files below
// "LOGOS" in the working folder.
#pragma once

#include "core/jorvdblist.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class JorvDB;

class NameIcon
{
public:
    NameIcon();
    virtual ~NameIcon();
    NameIcon(const NameIcon&) = default;
    NameIcon& operator=(const NameIcon&) = default;

    // Empties icon, Name and LongName and sets the ID 0; the table name and
    // the statement stay.
    virtual void clear();
    virtual bool isValid() const;
    virtual bool createTable(JorvDB* db);

    void setName(const QString& text);
    void setLongName(const QString& text);

    // ID, Name, LongName and icon equal (table name and statement are not
    // compared).
    bool operator==(const NameIcon& other) const;
    bool operator!=(const NameIcon& other) const { return !(*this == other); }

    QString& insertStatement();
    // Stores a new row: its ID, or -1 when the file refused it (the ID then
    // stays 0, RecordTable::insertedId()).
    int insert(JorvDB* db);
    bool update(JorvDB* db);
    // Deletes the row and clears this object.
    bool deleteFromDB(JorvDB* db);
    // Creates and fills the table when it is missing.
    bool ensureTable(JorvDB* db);

    // The rows of this object's table: by the filter's ID when it has one,
    // else by its Name, else all.
    bool readList(JorvDB* db, JorvDBList<NameIcon>& out, const NameIcon* filter) const;
    bool readById(JorvDB* db, NameIcon& out, int ID) const;

    QByteArray icon;
    QString tableName;
    int ID = 0;
    QString statement;
    QString Name;
    QString LongName;

protected:
    // Takes ID, Name, LongName and icon of row; the table name stays.
    void assignRow(const NameIcon& row);
    // Fills this object with the first row matching its code or ID; an empty
    // row when there is none.
    void lookUp(JorvDB* db);
    // Creates the table and inserts the built-in rows, each with the picture
    // of folder + code + ".png" when that file exists.
    bool createFilled(JorvDB* db, const char* const (*rows)[2], int count, const QString& folder);
};

class Nations : public NameIcon
{
public:
    Nations();
    Nations(JorvDB* db, const QString& code);
    Nations(JorvDB* db, int ID);
    ~Nations() override;
    Nations(const Nations&) = default;
    Nations& operator=(const Nations&) = default;

    Nations& operator=(const NameIcon& other);

    // Creates the table with the 36 built-in nations.
    bool createTable(JorvDB* db) override;

    static void defaultCodes(QStringList& codes);
    // The codes of the stored nations (false), or the built-in codes when the
    // table cannot be read or is empty (true).
    static bool getCodes(JorvDB* db, QStringList& codes);
};

class Federations : public NameIcon
{
public:
    Federations();
    Federations(JorvDB* db, const QString& code);
    Federations(JorvDB* db, int ID);
    ~Federations() override;
    Federations(const Federations&) = default;
    Federations& operator=(const Federations&) = default;

    Federations& operator=(const NameIcon& other);

    // Creates the table with the 17 built-in federations.
    bool createTable(JorvDB* db) override;

    static void getNames(JorvDB* db, QStringList& names);
    // The built-in federations (ID 0, no picture). With index, the position
    // of the one most like text (a code for up to three characters, else a
    // long name) is stored there, -1 for none.
    static JorvDBList<NameIcon> builtInFederations(const QString& text, int* index);
};
