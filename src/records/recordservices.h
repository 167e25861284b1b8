// Installs the record check and the records dialog into the table of
// services the competition running calls (see running/officeservices.h) in
// place of their stand-ins: a DuvuvRecordChecker made for each received
// sheet, its recordAchieved handed on (one the file would not give is
// checked once the file is free again), one made for each check of the record
// sets' age, and DuvuvRekorde for the "Rekorde" buttons. The office calls it
// at start (through installOfficeServices()); tests call it when they need
// the real services. Calling it again changes nothing.
#pragma once

void installRecordServices();
