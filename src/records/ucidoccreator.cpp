#include "ucidoccreator.h"

#include "running/duvuvsettings.h"

UciDocCreator::UciDocCreator(MeldeListeDB* db, ReglementDB* reglement, int competitionId)
    : PendingDocCreator(db, reglement, competitionId, tr("Spezialitäten"))
{
}

int uciPointsForPlace(int place)
{
    static const int worldCup[] = {100, 80, 70, 65, 60, 55, 50, 45, 40, 35, 33, 31, 29, 27, 25,
                                   23,  21, 19, 17, 15, 13, 11, 9,  7,  6,  5,  4,  3,  2,  1};
    static const int worldCupFinal[] = {200, 160, 140, 130, 120, 110, 100, 90, 80, 70};
    static const int eastEuropeanCup[] = {5, 4, 3, 2, 1};
    const int* table = nullptr;
    int size = 0;
    switch (getUciRanking()) {
    case 5:
        table = worldCup;
        size = int(sizeof(worldCup) / sizeof(int));
        break;
    case 6:
        table = worldCupFinal;
        size = int(sizeof(worldCupFinal) / sizeof(int));
        break;
    case 7:
        table = eastEuropeanCup;
        size = int(sizeof(eastEuropeanCup) / sizeof(int));
        break;
    default:
        return 0;
    }
    return place >= 1 && place <= size ? table[place - 1] : 0;
}
