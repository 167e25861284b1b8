/*
 * Offers a discipline's stored teams in a combo box and announces the pick. The entries shown,
 * headed by an empty one, and the teams behind them are parallel lists matched by position alone,
 * so both have to be refilled together.
 */
#include "acteamselector.h"

#include "core/helpers.h"
#include "frame/jorvcombobox.h"
#include "model/meldelistedb.h"

#include <cstring>

void fillMannschaft(Mannschaft_t& out, const ACTeamData& team)
{
    memset(&out, 0, sizeof(out));
    // Six places, taken from the array itself: a seventh regular is dropped, and with two regulars
    // the last four places stay 0 from the memset.
    const int places = int(sizeof(out.athletes) / sizeof(out.athletes[0]));
    for (int i = 0; i < places && i < team.regulars.size(); ++i)
        out.athletes[i] = team.regulars.at(i);
    out.discipline = team.discipline;
    toCString(out.name, team.Name, int(sizeof(out.name)));
}

ACTeamSelector::ACTeamSelector(QWidget* parent, MeldeListeDB* db, int diszi)
    : JorvDBSelector(parent, 0, -1), m_db(db)
{
    m_entries.autoDelete = true;
    connect(this, &JorvDBSelector::entrySelected, this, &ACTeamSelector::selected);
    if (diszi != 0)
        setDiszi(DISZIPLINART(diszi));
    setEntryList(&m_entries);
}

ACTeamSelector::~ACTeamSelector() = default;

void ACTeamSelector::setDiszi(DISZIPLINART diszi)
{
    if (diszi == m_diszi)
        return;
    m_diszi = diszi;
    updateStarter();
    allowEdit(false);
}

void ACTeamSelector::updateStarter()
{
    const int chosen = currentId();
    m_entries.clear();
    m_teams.clear();
    m_entries.append(new JorvDBString(QString(), 0));
    // Teams of discipline 0 are none; the query would read every team.
    if (m_db && m_diszi != 0)
        m_db->getTeams(m_teams, m_diszi);
    for (const ACTeamData& team : qAsConst(m_teams))
        m_entries.append(new JorvDBString(team.Name, team.ID));
    updateEntries();
    setCurrentId(chosen);
}

void ACTeamSelector::selected(const JorvDBString*)
{
    // Row 3 is m_teams.at(2). The empty row 0 gives -1 and no current row gives -2; both end as no
    // team.
    const int index = comboBox()->currentIndex() - 1;
    if (index >= 0 && index < m_teams.size()) {
        const ACTeamData& team = m_teams.at(index);
        emit signalTeamSelected(team);
        // Lives on the stack, so receivers may use the pointer only during the emit.
        Mannschaft_t mannschaft;
        fillMannschaft(mannschaft, team);
        emit signalMannschaftChanged(&mannschaft);
        return;
    }
    ACTeamData none;
    none.regulars = QList<int>{ -1 };
    emit signalTeamSelected(none);
    emit signalMannschaftChanged(nullptr);
}
