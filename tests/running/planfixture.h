// A small office database for the time plan and the training times: the
// competition "Pokal" current, begin 09:00, two areas, and entries with a
// rider each (an entry without one is left out of every start list).
#pragma once

#include "officefixture.h"

#include <QString>

class PlanFixture
{
public:
    PlanFixture() = default;
    ~PlanFixture();
    PlanFixture(const PlanFixture&) = delete;
    PlanFixture& operator=(const PlanFixture&) = delete;

    // Opens the database and binds the settings to it; false on failure.
    bool setUp();

    // A women's elite entry of the discipline at the start number; its
    // sheet ID, or -1.
    int add(int startNr, const QString& name, int discipline = 1);
    // A pause of the start-list template in front of the start number.
    bool pause(int startNr, int minutes);
    // The combined id of the entries add() makes.
    static int combined(int discipline);
    // The planned start at the fixture's date.
    static QDateTime at(int hour, int minute, int second = 0);

    OfficeFixture office;
    int club = 0;

private:
    int templateRows = 0;
};
