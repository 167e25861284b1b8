// What the tests of the person, club and score-sheet lists stand on: a
// competition database in the test's working folder (bound to the property
// store while the bed lives), a small rules database, and builders of
// clubs, persons and sheets.
#pragma once

#include "core/reglementdb.h"
#include "model/rorezarivivezedb.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;

class ListBed
{
public:
    ListBed();
    ~ListBed();
    ListBed(const ListBed&) = delete;
    ListBed& operator=(const ListBed&) = delete;

    int club(const QString& name, const QByteArray& logoPng = QByteArray());
    // A woman of nation GER born on 4 May 1990 with the roles given (Athlete::Role bits).
    int person(const QString& first, const QString& last, int club, int roles = 1,
               const QString& uciId = QString());
    // A sheet of discipline 1 (one regular), 2 (two) or 4 (four) in age
    // class 7, gender 2, with the sheet's own club (0: none); with
    // substitutes, of a stored team that has them.
    int sheet(const QString& name, int discipline, const QList<int>& regulars, int ownClub,
              const QList<int>& substitutes = {}, int declared = 0, const QStringList& codes = {});
    // A single rider's sheet of the club, named name, with a new athlete of
    // the club named after the sheet ("Anna" for "Anna Adler").
    int single(const QString& name, int club, int declared = 0, const QStringList& codes = {});
    // One final judgement of jury 1 for the sheet.
    bool judge(int sheetId);
    // Gives the stored sheet a new name through the database's update.
    bool rename(int sheetId, const QString& name);

    RorezarivIvezeDB db;
    ReglementDB rules;
    bool ok = false;
};

bool isTicked(const QTreeWidgetItem* item);
// The texts of column 0 of the top-level rows, in the tree's order.
QStringList rowNames(const QTreeWidget* tree);
// The top-level row whose column 0 shows the text; null when none does.
QTreeWidgetItem* rowNamed(const QTreeWidget* tree, const QString& name);
// The texts of the header sections.
QStringList headerTexts(const QTreeWidget* tree);
