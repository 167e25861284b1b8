/*
 * Prepares the database a time plan is computed from. Settings are written only after they are
 * bound to the opened database, and the club must exist before riders are added to it; the
 * destructor unbinds the settings while the database is still there.
 */
#include "planfixture.h"

#include "core/helpers.h"
#include "core/jorvprops.h"
#include "running/duvuvsettings.h"

PlanFixture::~PlanFixture()
{
    JorvProps::setDB(nullptr);
}

bool PlanFixture::setUp()
{
    if (!office.open(QStringLiteral("Velto.ldb")))
        return false;
    JorvProps::setDB(&office.db);
    setCurrentWettkampf(office.competition);
    setAreaCount(2);
    setBeginTime(QTime(9, 0));
    club = office.club(QStringLiteral("RV Halle"), QStringLiteral("SBV"));
    return club > 0;
}

int PlanFixture::add(int startNr, const QString& name, int discipline)
{
    const QStringList parts = name.split(QLatin1Char(' '));
    const int rider = office.athlete(parts.value(0), parts.value(1), club);
    const int sheet = office.entry(name, club, discipline, {rider}, 1000);
    if (rider <= 0 || sheet <= 0 || !office.db.setStartNr(StarterIdPair{sheet, startNr}))
        return -1;
    return sheet;
}

bool PlanFixture::pause(int startNr, int minutes)
{
    ++templateRows;
    // The integer division drops the last two digits: the second pause, put before 205, gets 200 +
    // 2 = 202. The running count keeps pauses of one hundred apart.
    return office.db.addTemplateEntry(Vorlage_t{startNr / 100 * 100 + templateRows, -1, minutes, startNr});
}

int PlanFixture::combined(int discipline)
{
    return makeCombinedID(discipline, 2, 7);
}

QDateTime PlanFixture::at(int hour, int minute, int second)
{
    return QDateTime(officeFixtureDate(), QTime(hour, minute, second), Qt::LocalTime);
}
