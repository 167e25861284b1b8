// Installs the office's own dialogs and services into the table the
// competition running calls (see running/officeservices.h) in place of every
// stand-in there (the records' entries through installRecordServices(); the
// judge assignment lies in the running and is the real one from the start),
// and points the interactive entries import at the real club and person
// editors. The program calls it once at start; tests call it when they need
// the real dialogs. Calling it again changes nothing.
#pragma once

void installOfficeServices();
