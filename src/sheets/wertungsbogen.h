// The legacy score sheet of one entry (so far: what the results list needs
// of it, the club text of its header).
#pragma once

#include "model/competition.h"

#include <QObject>
#include <QString>

class MeldeListeDB;
class ReglementDB;
struct Starter_t;
struct Wertung_t;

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

    // Fills the header from the sheet's entry; false with error set when the
    // entries database or a club is missing (texts filled so far stay).
    bool getHeader(WertungsbogenHeader& header, const Wertung_t* judgement);

    QString error;

private:
    MeldeListeDB* db;
    Starter_t* starter;
    ReglementDB* rules;
    const Competition* competition;
};
