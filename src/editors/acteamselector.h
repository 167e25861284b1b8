// The combo box of the score-sheet editor that ties a sheet to one of the
// stored teams of its discipline, or to none (the empty first entry, id 0).
//
// The teams are read from the entries database when the discipline changes
// and only then. Besides the selector's own entrySelected (whose id is the
// team's ID), every selection is announced by signalTeamSelected (the team
// by value; for no team an empty team whose only regular is -1) and by
// signalMannschaftChanged (the team as a plain record, null for no team).
// The combo box cannot be edited and the selector has no buttons.
#pragma once

#include "core/jorvdblist.h"
#include "frame/jorvdbselector.h"
#include "model/acteamdata.h"
#include "model/disziplinart.h"

#include <QtGlobal>

#include <cstddef>

class MeldeListeDB;

// A team as plain bytes, zero-filled before use.
struct Mannschaft_t
{
    qint32 athletes[6];   // regular athlete IDs in order, 0 = empty place
    qint32 discipline;
    char name[32];        // UTF-8, at most 31 bytes and a NUL
};

static_assert(sizeof(Mannschaft_t) == 60, "Mannschaft_t must keep its 60-byte layout");
static_assert(offsetof(Mannschaft_t, discipline) == 24, "Mannschaft_t layout");
static_assert(offsetof(Mannschaft_t, name) == 28, "Mannschaft_t layout");

// Fills out (zeroed first) from the team's regulars, discipline and name.
void fillMannschaft(Mannschaft_t& out, const ACTeamData& team);

class ACTeamSelector : public JorvDBSelector
{
    Q_OBJECT
public:
    // diszi 0: empty until setDiszi() gets a discipline.
    ACTeamSelector(QWidget* parent, MeldeListeDB* db, int diszi);
    ~ACTeamSelector() override;

    int diszi() const { return m_diszi; }

signals:
    void signalTeamSelected(ACTeamData team);
    void signalMannschaftChanged(const Mannschaft_t* team);

public slots:
    // Reads the teams only when the discipline differs from the one held.
    void setDiszi(DISZIPLINART diszi);
    // Re-reads the teams of the discipline (none for discipline 0) and
    // selects the team chosen before again, which announces it (even when
    // it stays current); when it is gone nothing more is announced. The
    // refill itself announces the entry it shows, as every refill of the
    // selector does.
    void updateStarter();
    // The combo box's current index decides, not the entry passed.
    void selected(const JorvDBString* item);

private:
    MeldeListeDB* m_db;
    int m_diszi = 0;
    JorvDBList<ACTeamData> m_teams;
    PointerList<JorvDBString> m_entries;
};
