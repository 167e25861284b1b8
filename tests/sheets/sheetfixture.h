// Shared pieces of the score-sheet tests: an entries file with two clubs,
// athletes of a given age on the competition day, and entries built from
// athletes and exercise codes.
#pragma once

#include "model/accompetitordata.h"
#include "model/competition.h"

#include <QDate>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

class MeldeListeDB;
class QPaintDevice;
class QPainter;

extern const QDate competitionDay;

Competition competitionOn(const QDate& date);

// The codes by place; an empty text leaves its place empty.
ACCompetitorData sheetEntry(int discipline, const QList<int>& regulars, const QStringList& codes,
                            int ageClass = 7, int gender = 1);

// Codes 'first' to 'first + count - 1' with the letter a, one per place.
QStringList codeRun(int first, int count);

// Page geometry as the sheet's painters measure it: line heights of the
// painter's font at a point size on its device, the title height of the
// landscape pages, and the footer line with today's date.
double lineHeightAt(const QPainter& painter, int pointSize);
int titleHeight(const QPainter& painter);
QString footerDate();
double footerHeight(QPainter& painter);
// The page whose content rectangle (above the footer line) is content.
QRectF pageAround(QPaintDevice& device, const QRectF& content);

// The page objects of a written PDF file; -1 when it is no complete PDF.
int pdfPageCount(const QString& path);

class SheetFixture
{
public:
    SheetFixture();
    ~SheetFixture();
    SheetFixture(const SheetFixture&) = delete;
    SheetFixture& operator=(const SheetFixture&) = delete;

    // An athlete who is age years old on the day.
    int athlete(const QString& first, const QString& last, int age, int gender, int club,
                const QDate& day = competitionDay);

    MeldeListeDB* db;
    int clubA = 0; // "RV Adler", federation "BDR"
    int clubB = 0; // "RSV Blitz", federation "SRB"
};
