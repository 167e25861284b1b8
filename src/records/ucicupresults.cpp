#include "ucidoccreator.h"

#include <QDebug>

void UciDocCreator::createCupResults()
{
    qDebug("UciDocCreator::createCupResults() option %d: the cup standings are not built yet", chosenOption);
}
