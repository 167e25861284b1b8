// The results list of a competition as the stations exchange it: one plain
// entry per starter, a header entry before the starters of each discipline.
#pragma once

#include "core/jorvdblist.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtGlobal>

struct StartErgebnisList_t
{
    qint32 StartNr;        // 0 in a discipline header entry
    qint32 rank;           // place within the discipline, 0 = not ranked
    qint32 aufgestellt;    // declared points (hundredths)
    qint32 Bestleistung;   // best performance (hundredths)
    qint32 result;         // final points, or one of the result codes below
    qint32 avgExecution;   // average execution deduction of the juries counted
    qint32 combinedID;
    qint32 WbID;
    qint32 lastTime;       // seconds since 1970 of the latest judgement counted
    qint32 Prufsumme;
    char WbName[32];
    char club[32];
    char Verband[32];
    char Nation[4];
    quint8 isOOC;
};
static_assert(sizeof(StartErgebnisList_t) == 144, "StartErgebnisList_t is exchanged as 144 bytes");

enum ErgebnisCode {
    ERGEBNIS_NO_RESULT = -100000,
    ERGEBNIS_ABSENT = -99999,
    ERGEBNIS_ATTEST = -99998
};

class ReglementDB;

// The athletes' names of one score sheet (sheet ID, names), for lists that
// show them instead of the sheet name.
using StartErgebnisNameGroups = QList<QPair<int, QStringList>>;

// The list owns its entries once autoDelete is set. Three kinds of entry:
// a starter (start number above 0), a discipline header (0: the discipline
// text in WbName and club, the begin time in seconds after midnight of the
// first day in aufgestellt, the qualification points in result) and a pause
// (-1: its length in seconds in aufgestellt).
//
// The operations below belong to the score sheets and are defined there;
// only code that links the sheets library calls them.
class StartErgebnisList : public PointerList<StartErgebnisList_t>
{
public:
    // Kinds of list.
    enum ListKind { ResultList = 0, StartList = 1, PlainList = 2 };

    // Flags of toHtml. A plain list keeps only captions, club, nation and
    // federation; the discipline column drops qualification and times.
    enum HtmlFlag {
        HtmlCaptions = 0x2,      // captions in the head rows
        HtmlClub = 0x4,          // club column
        HtmlBest = 0x8,          // best column and the B mark
        HtmlQuali = 0x10,        // qualification points and the Q mark
        HtmlTimes = 0x20,        // begin times and pauses (start lists)
        HtmlNoDeclared = 0x40,   // no declared-points column
        HtmlAthleteNames = 0x80, // names from the name groups
        HtmlCheckSum = 0x200,    // check-sum column
        HtmlDiscipline = 0x400,  // discipline column, one table for all
        HtmlNation = 0x800,      // nation instead of federation
        HtmlMulti = 0x2000,      // best column captioned "x Multi"
        HtmlFederation = 0x4000, // federation column
    };

    // The result column's text of the entry in a list of the kind.
    static QString getResultText(int kind, const StartErgebnisList_t* entry);
    static QString clubCaption();
    static QString federationCaption();
    // Text 1 and text 2 of a header entry decoded together; empty for any
    // other entry.
    static QString getDisziName(const StartErgebnisList_t* entry);

    // Each run of starters between headers and pauses by place, equal
    // places keeping their order.
    static void sortByPlace(StartErgebnisList& list);
    // Starters by start number (a pause staying in front of its starter),
    // the header of its discipline in front of every change of discipline.
    static void sortByStartNr(StartErgebnisList& list);
    // The discipline texts of the header entries from the rules database;
    // nothing without one.
    static void fillDisziNames(StartErgebnisList& list, ReglementDB* rules);

    // Replaces out with the list as an HTML document. A row limit above 0
    // ends the list after that many starters; a width below 1 makes the
    // tables as wide as the page, else that many pixels wide.
    static void toHtml(QString& out, StartErgebnisList& list, int kind, int flags, int rowLimit, int width,
                       const QStringList* juryNames, const StartErgebnisNameGroups* nameGroups);
};

// The judgement in force of one jury as the results list counts it.
struct ErgebnisJury
{
    qint64 timeStamp = 0;  // seconds since 1970; 0 = no judgement taken
    qint32 AbzugSchw = 0;
    qint32 AbzugAusf = 0;
    qint32 tactical[9] = {};
    qint32 State = 0;
};

// The finished entry: the juries' points averaged with integer arithmetic
// (the sum gains 1 when more than one jury counted), the result codes for
// no final judgement, medical certificate and absence.
StartErgebnisList_t finishErgebnis(const StartErgebnisList_t& entry, const ErgebnisJury (&juries)[3]);

// Ranks every unranked starter, discipline by discipline: starters out of
// competition after the others, then by result (higher first) and average
// execution deduction (lower first); equal values share a place.
void rankErgebnisList(StartErgebnisList& list);
