// Local time: the zone the C library and Qt make local times in, followed
// when the system's zone changes, and today's date as the office takes it.
//
// The C library looks at the system's zone file for every local time it
// works out (Qt asks it for every local QDateTime it makes) unless TZ names
// the zone. So the core library names the system's zone file in TZ while it
// loads, before any thread starts, and every operation that makes local
// times looks once at that file first (followSystemTimeZone()): a zone the
// system changed to is then taken at once.
#pragma once

#include <QDate>

// When TZ is unset and the zone file exists, TZ is set to name that same
// file (":" and its absolute path), so that the zone is read once, and true
// is returned. A test names a zone file of its own the same way, with TZ
// unset.
bool nameSystemTimeZone(const char* zoneFile = "/etc/localtime");

// One look at the zone file named by nameSystemTimeZone(): when the path
// leads to another file or the file changed (the system's zone was changed),
// the C library reads it again and every local time made from then on is in
// the new zone; true then. Called once at the start of each operation that
// makes local times (a list, a read of judgements or of a workbook, an
// import, a print), never per value. A zone TZ names otherwise stays.
bool followSystemTimeZone();

// Today's date as QDate::currentDate() gives it, asked of the system at most
// once a second (per thread), and again once the zone was followed: a list
// asks it for every row.
QDate currentDay();

// Replaces today's date for tests: currentDay() answers day (in every
// thread) until a null date gives the system's date back.
void setCurrentDay(const QDate& day);
