// The stored start list as a schedule: per competition area its top-level
// items (blocks, pauses and lone starters) in running order, with the start
// time and length in minutes that the start-list window shows for them.
//
// It reads the stored start numbers and template rows as the start-list
// window reads them back (the entries of offered classes with a start
// number, in start-number order; a block row takes the next entries of its
// key, as many as it counts or all that remain), and times them as that
// window does: from the begin time, each block for the riding time of its key
// times its starters, each pause for its minutes, rounded up to whole
// minutes. Nothing is written. The settings and the file are read as they
// are asked: ask inside one read of the file (JorvDB::read()), which tells
// a read the file refused from a stored list. GUI thread only.
#pragma once

#include <QList>
#include <QString>
#include <QTime>
#include <QVector>

class ReglementDB;
class RorezarivIvezeDB;

struct StartlistScheduleItem
{
    enum Kind { Block, Pause, Starter };
    Kind kind = Block;
    QTime begin;
    int minutes = 0;
    QString title;     // a block's title, "Pause", a lone starter's name
    int starters = 0;  // 0 for a pause

    QTime end() const { return begin.addSecs(60 * minutes); }
};

// The title of a start-list block of that key: the start communities' common
// title or the club's name (by club), else the discipline and age class
// named in the rules, each word followed by a blank and the second cut to six
// characters; "unknown Disziplin" when nothing names it. A club's name is
// read from the file.
QString startlistBlockTitle(RorezarivIvezeDB* db, ReglementDB* rules, int key, bool byClub);

// The schedules of areas 1..areas at index area - 1; an area without stored
// rows has an empty one.
QVector<QList<StartlistScheduleItem>> storedStartlistSchedule(RorezarivIvezeDB* db, ReglementDB* rules, int areas);
