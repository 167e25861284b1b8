// The legacy score sheet of one entry (so far: what the results list and the
// network messages need of it: the header texts of clubs, federation,
// discipline and sheet name, the athletes and the judgements).
#pragma once

#include "model/competition.h"
#include "model/wertung.h"

#include <QList>
#include <QObject>
#include <QString>

class ExpandedAthlete;
class MeldeListeDB;
class ReglementDB;
struct Starter_t;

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

class Wertungsbogen : public QObject
{
    Q_OBJECT
public:
    // rules and competition may be null; the entry stays the caller's.
    Wertungsbogen(MeldeListeDB* database, Starter_t* entry, ReglementDB* rules, const Competition* competition);

    // Fills the club names, the federation, the discipline title with the
    // age class (empty without rules database) and the sheet name; false
    // with error set when the entries database or a club is missing (texts
    // filled so far stay).
    bool getHeader(WertungsbogenHeader& header, const Wertung_t* judgement);

    // The persons of the athlete places from place 0 up to the last filled
    // one, a cleared athlete for an empty place among them. False with error
    // set without entries database or when an athlete cannot be read (those
    // read so far stay in the list). The second argument has no effect.
    bool getAthletes(QList<ExpandedAthlete>& athletes, bool unused, bool upperCaseSurname);

    // Shares the judgement records of list (in its order) without owning
    // them; records the sheet owned before are freed.
    void setWertungen(const WertungList& list);

    MeldeListeDB* meldeDB;
    Starter_t* starter;
    ReglementDB* reglement;
    const Competition* wettkampf;
    QString error;
    // The judgements of the sheet; the sheet owns them when autoDelete is set.
    WertungList wertungen;
};
