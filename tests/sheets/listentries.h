// Builders of the entries of the stations' results list for the tests of
// its texts, orderings and HTML.
#pragma once

#include "model/startergebnislist.h"

#include <QString>

// Combined ID of discipline 1, gender 2, age class 3 ("1erSWB").
extern const int singleWomenB;

StartErgebnisList_t starterEntry(int startNr, const QString& name, int combinedID = singleWomenB, int rank = 0,
                                 int result = 0);
// Text 1 and text 2 from text, split after 31 bytes.
StartErgebnisList_t headerEntry(int combinedID, const QString& text = QString(), int begin = 0, int quali = 0);
StartErgebnisList_t pauseEntry(int seconds, int mark = 0);

// Appends a copy of the entry that the list owns.
StartErgebnisList_t* add(StartErgebnisList& list, const StartErgebnisList_t& entry);
