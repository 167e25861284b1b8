// A competition for the tests of the list documents: the office fixture with
// a rules database (for the discipline titles), clubs of two federations and
// builders of started singles and pairs with their final judgements.
#pragma once

#include "core/reglementdb.h"
#include "listcolumns.h"
#include "officefixture.h"
#include "sheets/acstartresultlist.h"

#include <QList>
#include <QString>

class QTextDocument;

// The women's elite singles and pairs of the fixture.
extern const int singles;
extern const int pairs;

struct ListFixture : OfficeFixture
{
    ReglementDB rules;
    int hessen = 0;  // club "RV Adler" of federation "Hessen"
    int bayern = 0;  // club "RSV Falke" of federation "Bayern"

    // The office database and the rules in the working folder.
    bool open(const QString& name);
    // A single (discipline 1) or pair (discipline 2) of new athletes named
    // after the sheet, declared 100,00 points, started under the number.
    int sheet(const QString& name, int discipline, int startNumber, int club = 0);
    // Final judgements of two juries with this execution deduction, at the
    // time given or the fixture's next minute; names of the first jury:
    // "Ansager|Schreiber|Obmann".
    void judgeFinal(int sheet, int execution, const QDateTime& when = QDateTime());
};

// The fixture's competition with the given number of starters, two in three
// of them singles and the others pairs, nine in ten of them judged; false
// when the fixture does not open.
bool judgedCompetition(ListFixture& f, int starters);

enum class OfficeList { Results, Start };
// The body of the list, with every column it offers, as its creator makes it.
void officeListBody(ListFixture& f, OfficeList list, QTextDocument& body);

// A builder of the body of a list of a fresh fixture's judged competition.
template<OfficeList list, int starters>
void judgedListBody(QTextDocument& body)
{
    ListFixture f;
    if (judgedCompetition(f, starters))
        officeListBody(f, list, body);
}
