// Installs the record check into the table of services the competition
// running calls (see running/officeservices.h) in place of its stand-ins: a
// DuvuvRecordChecker made for each received sheet, its recordAchieved handed
// on, and one made for each check of the record sets' age. The office calls it at start (through installOfficeServices()); tests
// call it when they need the real check. Calling it again changes nothing.
#pragma once

void installRecordServices();
