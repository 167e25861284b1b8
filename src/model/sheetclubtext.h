// The club text that heads a score sheet and its results-list entry.
#pragma once

#include <QString>

class AddressDB;
struct Starter_t;

// For a start community (club reference below 1) the names of the clubs of
// the entry's athletes, each club once, in athlete order, joined with " / ";
// otherwise the name of the entry's club. With federation given, it receives
// the federation of the entry's club, or of the first club of a start
// community. False, with message set to "Verein ID=%d not found in
// Melde-Database" when a club is missing or to "no Melde-Database" without a
// database; the texts built so far stay.
bool sheetClubText(AddressDB* db, const Starter_t& entry, QString& text, QString& message,
                   QString* federation = nullptr);
