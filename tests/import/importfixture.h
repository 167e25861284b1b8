// Shared pieces of the import engine tests: a reader of a source given as
// lists, and a fresh entries file with a rules file beside it.
#pragma once

#include "model/accompetitordata.h"
#include "model/athlete.h"
#include "model/club.h"
#include "model/meldeimporter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class MeldeListeDB;
class PromptRecorder;
class ReglementDB;

// A reader of a fixed source. Records without ID get temporary IDs as a
// file reader would give them; persons and entries refer to clubs and
// persons by those IDs (-1, -2, ... in list order).
class SourceReader : public MeldeImporter
{
public:
    SourceReader() : MeldeImporter(QStringLiteral("source.xml")) {}

    QList<Club> clubs;
    QList<Athlete> persons;
    QList<ACCompetitorData> entries;
    // 0: the reader does not answer the rules year.
    int rulesYear = 0;

    bool readVereine() override;
    bool readSportler() override;
    bool readStarter() override;
    int getReglement() override;
};

// A club of nation GER with a contact person.
Club sourceClub(const QString& name, int id = 0);
// An athlete that passes every check: born in 1990, woman, GER, valid UCI-ID.
Athlete sourceAthlete(const QString& first, const QString& last, int club, int id = 0);
// A single of discipline 1 with two exercises the fixture rules know.
ACCompetitorData sourceSingle(const QString& name, int club, int athlete, int id = 0);

// The club RV Adler and its athletes Anna Berger, Berta Bach (without a
// birth date, so faulty) and Carla Cremer, of the rules year 2022; which of
// them have entries is the caller's.
void adlerWithFaultyBerta(SourceReader& reader);

// Names of letters alone (the first a capital), each number its own.
QString lettersName(int number);

// The titles of the prompts recorded, in order.
QStringList promptTitles(const PromptRecorder& recorder);
// The texts of the prompts of that title, in order.
QStringList promptTexts(const PromptRecorder& recorder, const QString& title);

// Stores the clubs and, as athletes of the first of them, the persons of
// these first and last names (born 1990, women of GER with a valid UCI-ID),
// all in one transaction, as an entries file holds them before an import.
bool storeAddresses(MeldeListeDB* db, const QStringList& clubs, const QVector<QStringList>& athletes);

// Stores the team of a single of the athlete under the name, with a best
// result of best (hundredths of a point) on that day; its ID, -1 when the
// store refused it.
int storeSingleTeam(MeldeListeDB* db, int athlete, const QString& name, const QDate& day, int best);

// Clubs or athletes whose name keys hold nothing (names of only digits,
// blanks and punctuation) imported into stored ones, as the columns and
// rows of a test's table: clubs (else athletes, all of one club "RV
// Adler"), the stored names, the imported ones, for each imported record
// the stored one it is (-1: a new one), quiet (else asked). Athletes are
// written "first|last". Such a record is the same only as one of the same
// name text and similar to no other, so each ends in the record meant
// without a question.
void namesWithoutLettersRows();
// The current row of that table: its stored records stored into db, the
// imported ones listed in reader, each club with an athlete of its own.
struct NamesWithoutLetters
{
    NamesWithoutLetters(MeldeListeDB* db, SourceReader& reader);
    // Whether the i-th imported record ended in the record meant: the stored
    // one, or a new one.
    bool endedAsMeant(int i, int id) const;

    bool clubs = false;
    QStringList stored;
    QStringList imported;
    QList<int> meant;
    bool quiet = false;
    QList<int> storedIds;  // of the stored records, in order
};

// Elements "a" nested this deep.
QByteArray nestedXml(int levels);
// The message that refuses the file at path for being past the bounds of
// what is read: reason "zu tief verschachtelt" or "zu groß".
QString refusedFileText(const QString& path, const QString& reason);

// A fresh entries file and the fixture rules (of 2022) read-only.
class ImportFiles
{
public:
    ImportFiles();
    ~ImportFiles();
    ImportFiles(const ImportFiles&) = delete;
    ImportFiles& operator=(const ImportFiles&) = delete;

    bool ok() const;
    // Every row of the table, as text, in ID order.
    QStringList rows(const char* table);

    MeldeListeDB* db;
    ReglementDB* rules;
};
