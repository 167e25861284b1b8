// The rules database "Reglement.ldb" of a language folder, opened read-only:
// disciplines, age classes, exercises and what a score sheet may declare.
#pragma once

#include "core/figurecode.h"
#include "core/helpers.h"
#include "core/jorvdb.h"
#include "core/jorvdblist.h"
#include "core/uebung.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QtGlobal>

// Up to count members of a team may have an age in this range although it
// lies outside the age class's own range.
struct AgeAllowance
{
    AgeAllowance() = default;
    AgeAllowance(int count, int minAge, int maxAge) : count(count), minAge(minAge), maxAge(maxAge) {}
    int count = 0;
    int minAge = 0;
    int maxAge = 0;
};

// One age class with all its rows merged.
struct Altersklasse
{
    int ak = 0;
    int minAge = 0;
    int maxAge = 0;
    QList<AgeAllowance> allowances;
    QString nameM;
    QString nameW;
};

// One row of the age-class table as a plain record.
struct Altersklasse_t
{
    qint32 ak;
    qint32 minAge;
    qint32 maxAge;
    qint32 allowance; // 0 = main row, n > 0 = allowance for n members
    char nameM[32];
    char nameW[32];
};

// Exercise code of a plain list: UTF-8, NUL-terminated.
struct UebungNr_t
{
    char Nr[8];
};

// The exercise that follows the one with code Nr must have one of the
// numbers in follow (0 = none).
struct Folgeuebung_t
{
    char Nr[8];
    qint16 follow[6];
};

struct TaktischEntry
{
    FigureCode code;
    int anzahl = 0;
    QList<int> ziffern; // hundredths of a point, in anzahl order
};

struct RestrictedPassage
{
    FigureCode code;
    QList<int> followers; // exercise numbers allowed to follow
};

class ReglementDB : public JorvDB
{
public:
    ReglementDB();
    ~ReglementDB() override;

    bool init() override;

    bool isNewReglement();
    int validityYears();
    QString versionText();
    static int basePoints(const ReglementDB* reglement);
    static int athletesPerDiszi(int diszi);

    const QList<JorvDBString>& getDisziplinen();
    QString disziName(int diszi);
    void getDisziAkList(QList<JorvDBString>& list);
    QString disziAkName(int combinedID);
    QString disziAkName(int diszi, int sex, int ak);

    // While one lives, getAltersklassen(), getFigureCount(),
    // getTurnsOnSpotList(), getSeparateList(), getRestrictedPassagesList()
    // and getUebungen() of a discipline alone read each discipline (and age
    // class) once and answer from memory afterwards: a list that builds a
    // row per entry, or an import that checks every entry, asks the same
    // questions for every one. Scopes nest; the memory goes with the
    // outermost and with every open of a file. A question whose statement
    // failed is not remembered.
    class ReadScope
    {
    public:
        explicit ReadScope(ReglementDB* db);
        ~ReadScope();
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;

    private:
        QPointer<ReglementDB> db;
    };

    // Age classes.
    void getAltersklassen(QList<Altersklasse>& list, int diszi, int ak);
    void getAltersklassenList(PointerList<Altersklasse_t>& list, int diszi, int ak);

    // Exercises.
    int getFigureCount(int diszi, int ak, int* maxOnOneBike, int* minOnOneBike);
    int getTurnsOnSpotList(QList<int>& list, int diszi);
    int getStanddrehungen(PointerList<UebungNr_t>& list, int diszi);
    int getSeparateList(QList<FigureCode>& list, int diszi);
    int getEinzeln(PointerList<UebungNr_t>& list, int diszi);
    bool getTaktisch(TaktischEntry& entry, const FigureCode& code);
    bool getUebungen(QList<Uebung>& list, const UebungFilter* filter);
    bool getRestrictedPassagesList(QList<RestrictedPassage>& list, int diszi);
    bool getUebergaenge(PointerList<Folgeuebung_t>& list, int diszi);

    QList<JorvDBString> disziplinen;
    bool reloadDisziplinen = true;
    int reglementYear = -1;

private:
    int readYear();
    // getAltersklassen(); false when the statement failed.
    bool readAltersklassen(QList<Altersklasse>& list, int diszi, int ak);
    int readNumberList(const char* table, const char* caller, int diszi, QList<int>* numbers,
                       QList<FigureCode>* codes, PointerList<UebungNr_t>* plain);
    struct FigureCount
    {
        int count = -1;
        int maxOnOneBike = 0;
        int minOnOneBike = 0;
    };
    // getFigureCount(); false when the statement failed (the answer is the
    // built-in one then).
    bool readFigureCount(int diszi, int ak, FigureCount& answer);
    bool readUebungen(QList<Uebung>& list, const UebungFilter* filter);
    bool readRestrictedPassages(QList<RestrictedPassage>& list, int diszi);

    // Inside a read scope the answer remembered under key, else read(answer)
    // and, when it is true, remembered; the result of read or true.
    template <class Key, class Answer, class Read>
    bool remember(QHash<Key, Answer>& memory, const Key& key, Answer& answer, Read read)
    {
        if (readScopes > 0) {
            const auto known = memory.constFind(key);
            if (known != memory.constEnd()) {
                answer = known.value();
                return true;
            }
        }
        if (!read(answer))
            return false;
        if (readScopes > 0)
            memory.insert(key, answer);
        return true;
    }
    // What was read inside a read scope, by discipline (and age class).
    struct Remembered
    {
        QHash<QPair<int, int>, QList<Altersklasse>> altersklassen;
        QHash<QPair<int, int>, FigureCount> figureCounts;
        QHash<int, QPair<QList<int>, int>> turnsOnSpot;
        QHash<int, QPair<QList<FigureCode>, int>> separate;
        QHash<int, QList<RestrictedPassage>> passages;
        QHash<int, QList<Uebung>> uebungen;
    };
    int readScopes = 0;
    Remembered remembered;
};
