// The legacy score sheet of one entry: a plain entry record of the entries
// database with its plain judgement records. It answers the header texts,
// the athletes and the exercises of the sheet, checks the record against the
// rules (correcting it in place and leaving its flag words in it) and tells
// how alike the juries marked a run.
#pragma once

#include "core/jorvdblist.h"
#include "core/reglementdb.h"
#include "core/uebung.h"
#include "model/competition.h"
#include "model/wertung.h"
#include "sheets/jorvprint.h"

#include <QByteArray>
#include <QList>
#include <QString>

class Athlete;
class ExpandedAthlete;
class MeldeListeDB;
struct Starter_t;

// An age-class number, as entries and combined IDs carry it.
using AK = int;

struct WertungsbogenHeader
{
    QString vereine;
    QString verband;
    QString bestleistung;
    QString pbOrt;
    QString pbDatum;
    QString disziAk;
    QString aufgestellt;
    QString wbName;
    QString pruefsumme;
    QString extraText;
    QString startNr;
    Competition wettkampf;
};

// How alike two judgements marked the exercises, per kind of mark: 1 fully
// alike, 0 not at all.
struct Korrelation
{
    double x = 0;
    double w = 0;
    double s = 0;
    double o = 0;
    double p = 0;
};

// The absolute correlation of two series of the given length (at least 1).
// When a series is constant the closeness of the two means counts instead.
double korrelation(const double* a, const double* b, int length);

class Wertungsbogen : public JorvPrint
{
    Q_OBJECT
public:
    // Bits of the entry's errorFlags (the check failed) and ruleFlags (the
    // check ran with its data), one per check.
    enum CheckFlag {
        TeamFlag = 0x01,
        AgeClassFlag = 0x02,
        UebungenFlag = 0x04,
        FolgeuebungenFlag = 0x08,
        StanddrehungenFlag = 0x10,
        EinzelnFlag = 0x20,
    };

    // The databases and the competition may be null; the entry stays the
    // caller's and is corrected in place by the checks. Without competition
    // the sheet takes the default competition when that has a date.
    Wertungsbogen(MeldeListeDB* database, Starter_t* entry, ReglementDB* rules, const Competition* competition);
    // Frees the judgements only when the sheet owns them.
    ~Wertungsbogen() override;

    // The competition of sheets built later without one; null (or one
    // without date) makes them have none.
    static void setWettkampf(const Competition* competition);
    // The gender rule of sheets built later (on by default): 0 in
    // discipline 1, 2 in every other.
    static void setSimpleGenderRule(bool on);
    void setReglement(ReglementDB* rules);

    // Shares the judgement records of list (in its order) without owning
    // them; records the sheet owned before are freed.
    void setWertungen(const WertungList& list);

    // Fills the whole header; the competition part from the judgement when
    // one is given. The check sum is recomputed on the way. False with error
    // set when the entries database or a club is missing (texts filled so
    // far stay).
    bool getHeader(WertungsbogenHeader& header, const Wertung_t* judgement);

    // The persons of the athlete places from place 0 up to the last filled
    // one, a cleared athlete for an empty place among them. False with error
    // set without entries database or when an athlete cannot be read (those
    // read so far stay in the list). The second argument has no effect.
    bool getAthletes(QList<ExpandedAthlete>& athletes, bool unused, bool upperCaseSurname);

    // One record per place up to the last filled one: the place's code with
    // the rules' text and points when the rules know it, an empty record for
    // an empty place. Always true.
    bool getUebungen(QList<Uebung>& uebungen);
    // The rules' exercises of the entry's discipline, cached; empty without
    // rules database.
    const QList<Uebung>& reglementUebungen();
    // The start number of the first judgement, else the entry's from 100 up,
    // else 0.
    int getStartNr() const;
    // Computes the check sum of the codes and stores it in the entry.
    quint32 checkSum();

    int getGenderMode() const;
    int getMaxUebungen();

    // The checks. Each writes its numbered lines into error, clears its bit
    // of errorFlags first and answers true when it stays clear. testAll runs
    // them all (with manual scoring only the first two) and keeps their
    // lines in error; true when no check failed.
    bool testAll(bool Handwertung);
    bool testTeam();
    bool testAthletesAndAge();
    bool testUebungen();
    bool testFolgeuebungen();
    bool testStanddrehungen();
    bool testEinzeln();

    // One record per pair of judgements, by their places in wertungen:
    // (1, 2), (1, 3) ... (n - 1, n). Empty when the entry has no exercises.
    void getKorrelation(QList<Korrelation>& out);

    // Prints pages until the judgements are spent: each page draws the
    // first judgement (four of them on a landscape printer) and removes
    // them, also when the page was not printed. A sheet without judgements
    // prints one empty sheet.
    using JorvPrint::print;
    void print(QPainter* painter, int* pageCounter) override;
    // A portrait viewport gets the score sheet of the first judgement, a
    // landscape one the training sheet of the first four.
    void paintPage(const QRect& viewport) override;

signals:
    void AkChanged(AK ak);
    void VereinChanged(int ID);

public:
    MeldeListeDB* meldeDB;
    Starter_t* starter;
    ReglementDB* reglement;
    const Competition* wettkampf;
    QString error;
    QList<Uebung> uebungenCache;
    // The age classes all athletes share, filled by the age check.
    PointerList<Altersklasse_t> ageClasses;
    bool simpleGenderRule;
    bool newReglement = false;
    // The age check admitted an athlete through a row for a limited number.
    bool ageClassByException = false;
    // The judgements of the sheet; the sheet owns them when autoDelete is set.
    WertungList wertungen;

private:
    // The code of the place (0..29) as stored, empty for an empty place.
    QByteArray code(int place) const;
    void addLine(int check, const QString& message);
    // The start of a check: empties error, clears the check's bit in
    // errorFlags and sets (tested) or clears it in ruleFlags. False without
    // entry.
    bool startCheck(int flag, bool tested);
    // False, with the check failed and not tested, without entries database.
    bool hasEntriesDatabase(int flag);
    // The athlete of the ID at place (0-based) of the entry for check: true
    // when read; else a line of the check says that the athlete is not in
    // the file, or that the file would not give the athletes, and why.
    bool readAthlete(Athlete& athlete, int id, int check, int place);
    // The end of a check: true when its bit stayed clear.
    bool passed(int flag) const;
    // The end of the counted-exercise checks.
    bool countPrefixes(int check, int flag, int allowed, const PointerList<UebungNr_t>& prefixes,
                       const QString& tooMany);
};
