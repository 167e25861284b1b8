// The score sheets of a competition's starters: one starter, one club's
// starters, one discipline's or all of them, each drawn as its score sheet
// on the printer (print, preview and PDF only; the body stays empty).
//
// The options widget offers the starter, the discipline present in the
// competition, the club and "Sprache des Starter", which prints each sheet
// with the rules database of its starter's language (so the exercise texts
// come out in that language; see StarterRules). The starter list follows
// the chosen discipline and club; it is refreshed when they change, not when
// sheets change in the database. A starter is also chosen by typing its
// start number (JorvComboBox's choice by start number); a number no starter
// has chooses none, and nothing is printed for it. Until the options widget
// exists nothing is printed. With no starter to print (no start list saved
// yet, or none in the choice) the page says so instead of staying white.
//
// A sheet that is no longer in the database is reported in a critical box
// (through showMessage) and the others print. The sheets are read as one
// state of the file before the first page is drawn (PrintedSheets): sheets,
// or choices, the file would not give (another program holds it) refuse
// the document (DocCreator) and are never told as starters not found; a
// paint() that cannot read them draws nothing and says why in a critical
// box. Choices the file would not give are read again once it is free. The
// judged sheets of WertungsBlattCreator derive from this class and share
// its options.
#pragma once

#include "core/helpers.h"
#include "jorvdoccreator.h"

#include <QList>
#include <QPointer>

class ACCompetitorSheet;
class Competition;
class JorvDBSelector;
class PrintedSheets;
struct FileRead;
class PresentDisziSelector;
class QCheckBox;
class StarterRules;

class WertungsBogenCreator : public JorvDocCreator
{
    Q_OBJECT

public:
    WertungsBogenCreator(MeldeListeDB* db, ReglementDB* reglement, int competitionId);
    ~WertungsBogenCreator() override;

    // "Sprache des Starter" exists and is checked.
    bool useStarterLanguage() const;

public slots:
    void setCompetition(int id) override;
    QString title() override;
    QWidget* optionsWidget(QWidget* parent) override;
    int supportedOutputs() override;
    // Leaves the body empty for paint(), or says why nothing is printed.
    void create() override;
    bool paint(QPainter* painter) override;
    // Refills the club and starter selectors for the chosen discipline and
    // club; the argument is not used. Refills caused by its own run are
    // ignored.
    void updateSelectors(const JorvDBString* entry);

protected:
    // The sheet IDs the starter selector asks for, in its order: the chosen
    // one, or every one for "alle Starter"; none before the options widget
    // exists.
    QList<int> chosenSheets() const;
    // Whether the choices were read; else they are read now, and when the
    // file still would not give them the document is refused.
    bool selectorsRead();
    // The competition and the chosen sheets (with judgements: their latest
    // judgements) as one state of the file.
    FileRead readSheets(PrintedSheets& sheets, Competition& competition, bool judgements);
    // A critical box per sheet the file no longer holds.
    void tellMissing(const PrintedSheets& sheets);
    // The critical box of sheets the file would not give.
    static void tellUnread(const FileRead& read);
    // With "Sprache des Starter" the sheet takes the rules of its starter's
    // language from the job's rules; otherwise it keeps its rules.
    void chooseRules(ACCompetitorSheet& sheet, StarterRules& rules);

    QPointer<JorvDBSelector> starterSelector;
    QPointer<PresentDisziSelector> disziSelector;
    QPointer<JorvDBSelector> clubSelector;
    QPointer<QCheckBox> languageBox;
    bool updating = false;
    // Why the last refill could not read the choices; empty when it could.
    QString selectorsUnread;
};
