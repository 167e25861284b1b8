// Installs the office's own dialogs and services into the table the
// competition running calls (see running/officeservices.h), in place of the
// stand-ins there, and points the interactive entries import at the real
// club and person editors. The program calls it once at start; tests call
// it when they need the real dialogs. Entries the office does not have yet
// keep their stand-ins. Calling it again changes nothing.
#pragma once

void installOfficeServices();
