// The award ceremony ("Siegerehrung"): the office chooses a discipline and
// how many places to honour ("alle Starter", "nur Podest" = 3, "bis Platz:"
// with a spin box); the dialog shows the ranking of the discipline's finished
// starters and tells the displays, through the network engine, which
// discipline and how many places to show.
//
// With an engine it first asks every area's Chief to pause, sends all
// results lists to the displays and, after checkDelayMs(), looks at the
// areas' pause flags: while some are not in pause a question names them;
// Abort closes the dialog. Only then can a discipline be chosen. Without an
// engine the discipline list stays disabled. The cut keeps every entry whose
// place lies within the limit, ties included. A limit change before any
// discipline is chosen only stores the limit. The destructor ends the
// ceremony on the displays (discipline 0, limit 0).
//
// Disciplines (or the competition the office runs and the area count, read
// with them) or a ranking the file would not give (another program holds
// it) are no competition without disciplines and no ranking without
// finishers: a notice above says why, the ranking view shows the notice in
// place of the ranking, the displays are told nothing of it, and both are
// read again once the file is free (JorvDB::freeAgain). Until the area
// count is read, the pause is asked of, and checked for, the areas whose
// Chief the engine links, never of a count taken as its default.
#pragma once

#include "frame/jorvdialog.h"

class DuvuvNetEngine;
class QButtonGroup;
class QFrame;
class QLabel;
class QSpinBox;
class Rangliste;
class RorezarivIvezeDB;

class DuvuvSiegerehrung : public JorvDialog
{
    Q_OBJECT

public:
    DuvuvSiegerehrung(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement, DuvuvNetEngine* engine);
    ~DuvuvSiegerehrung() override;

    // The wait between the pause requests and the check of the pause flags;
    // 2000 ms unless a test shortens it.
    static int checkDelayMs();
    static void setCheckDelayMs(int ms);

    Rangliste* rangliste() const { return m_rangliste; }
    int limit() const { return m_limit; }

public slots:
    void selectDiszi(int combinedDiszi);
    void checkChiefs();
    void limitTypeChanged(int type);
    void limitChanged(int limit);

private:
    // Builds the discipline buttons from the file, or notes why it would
    // not give them.
    void readDisciplines();
    // The notice of the disciplines, or a ranking, that the file would not
    // give (held: because another program holds it), for the reason given.
    static QString unreadText(bool held, const QString& reason, bool disciplines);
    void showReadNotice();
    // The file is free again: reads what it would not give.
    void readAgain();
    // The areas whose Chiefs are asked to pause and checked: those of the
    // area count, or, before the file gave it, those whose Chief the engine
    // links.
    QList<int> ceremonyAreas() const;

    int m_wettkampf;
    // The area count; 0 until the file gave it.
    int m_areas = 0;
    int m_limit = 0;
    RorezarivIvezeDB* m_db;
    Rangliste* m_rangliste;
    QButtonGroup* m_disziGroup = nullptr;
    QFrame* m_disziFrame;
    DuvuvNetEngine* m_netEngine;
    QSpinBox* m_limitBox;
    QLabel* m_readNotice;
    // Why the disciplines, or the ranking asked for last, could not be
    // read; empty when they were.
    QString m_disciplinesUnread;
    QString m_rankingUnread;
    // The discipline of the ranking that could not be read.
    int m_unreadDiszi = -1;
};
