/*
 * Turns a UCI class number into its translated name by using it as an index, with one fallback
 * text for numbers outside the list.
 */
#include "ucirankingname.h"

#include <QCoreApplication>

QString uciRankingName(int uciClass)
{
    // The position is the class number, so the order must not change. The names are only marked
    // here and translated at each call, which lets them follow the current language.
    static const char* const names[] = {
        QT_TRANSLATE_NOOP("UciDocCreator", "Kategorie B (CLB)"),
        QT_TRANSLATE_NOOP("UciDocCreator", "Kategorie A (CLA)"),
        QT_TRANSLATE_NOOP("UciDocCreator", "Nationale Meisterschaft (CN)"),
        QT_TRANSLATE_NOOP("UciDocCreator", "Kontinentalmeisterschaft (CC)"),
        QT_TRANSLATE_NOOP("UciDocCreator", "Weltmeisterschaft (CM)"),
        QT_TRANSLATE_NOOP("UciDocCreator", "World Cup (WC)"),
        QT_TRANSLATE_NOOP("UciDocCreator", "World Cup Finale (WCF)"),
        QT_TRANSLATE_NOOP("UciDocCreator", "East European Cup (EEC)"),
    };
    if (uciClass < 0 || uciClass >= int(sizeof(names) / sizeof(names[0])))
        return QCoreApplication::translate("UciDocCreator", "KEIN UCI-Ranking");
    return QCoreApplication::translate("UciDocCreator", names[uciClass]);
}
