// What a display station keeps of the competition from the network: the
// starters announced as next or requested, their states, places and results
// from the results lists, the factors and the discipline titles. A results
// display asks it for ranked lists per discipline and area.
//
// It learns from the codec's display messages (connected by the
// constructor); received records and lists are copied, never kept. Start
// numbers of a results list that it does not know yet are asked of the list's
// sender with one starter request, except in a flood of lists (the 20th and
// later list each within 2 s of the previous one) until a longer pause.
// Nothing is ever removed; a factor list replaces all factors.
//
// GUI thread only; the slots run during the codec's emissions.
#pragma once

#include "net/netrecords.h"
#include "net/veltoaddress.h"
#include "sheets/acstartresultlist.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <ctime>
#include <functional>

class ReglementDB;
class VeltoProtocol;

class NetStore : public QObject
{
    Q_OBJECT

public:
    // Learns from codec and asks it for unknown starters; null: a store fed
    // by hand that asks nobody.
    explicit NetStore(VeltoProtocol* codec);
    ~NetStore() override;

    bool hasFactors() const;
    // The out-of-competition flag of the start number; false when unknown.
    bool isOOC(int startNumber) const;
    // "all" for -1; the rules database's title when the store has one, else
    // the title received for the id (empty when none came).
    QString getDisziName(int combinedDiszi) const;
    // The received factor, 1.0 when none.
    double getFactor(int combinedDiszi) const;
    // value × factor rounded to the nearest integer, halves to even.
    int withFactor(int value, int combinedDiszi) const;

    // The ranked copies of the entries of the discipline (-1: all) and area
    // (below 1: all): final, certified and absent entries always, the others
    // unless onlyFinished. True when no matching entry is still unfinished.
    bool fillResultlist(QString& title, ACStartResultlist& list, int combinedDiszi, int area, bool onlyFinished);
    // All entries with their results times their factors, ranked as one
    // discipline; titled "Ergebnis mit Faktoren".
    bool fillFactorResultlist(QString& title, ACStartResultlist& list, bool onlyFinished);
    int indexOfStarter(int startNumber) const;
    // The entries of the area (below 1: all) by start number.
    void fillStarterList(ACStartResultlist& list, int area);
    // The area's (0 to 3) next discipline with a title, in turn, whose list
    // is not empty (at most once round); false when no title is known.
    bool fillNextDiszi(QString& title, ACStartResultlist& list, int areaIndex, bool onlyFinished);

    // The seconds since 1970 the flood of results lists is timed by; the
    // system clock unless replaced.
    void setTimeSource(std::function<time_t()> source);

signals:
    // A results list left the discipline without unfinished entries.
    void disziFinished(QString Disziname);

public slots:
    void NextStarterReceived(const NetStarterLong* starter, VeltoAddress from);
    void AnzeigeWertungReceived(const NetStarter* starter, VeltoAddress from);
    void ErgebnisListReceived(StartErgebnisList& list, VeltoAddress from);
    void FactorListReceived(FactorList& list, VeltoAddress from);

private:
    ACStartResultlist results;
    QHash<int, QString> disziTitles;
    VeltoProtocol* codec;
    int rotation[4] = { 0, 0, 0, 0 };
    int listBurst = 0;
    time_t lastListTime = 0;
    ReglementDB* rules = nullptr;
    std::function<time_t()> now;
};
