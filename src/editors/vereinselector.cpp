#include "vereinselector.h"

#include "frame/jorvcombobox.h"
#include "model/addressdb.h"

namespace {

// The characters of a club's name the box shows at least.
const int minimumNameLength = 20;

} // namespace

VereinSelector::VereinSelector(QWidget* parent, AddressDB* db, bool withEmptyEntry)
    : JorvDBSelector(parent, 0, -1), db(db), withEmptyEntry(withEmptyEntry)
{
    // A file may hold thousands of clubs: the box takes the width of its
    // place (at least its minimum), not that of the longest name, which
    // would have every name measured whenever the box is filled.
    comboBox()->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    comboBox()->setMinimumContentsLength(minimumNameLength);
    connect(this, &JorvDBSelector::entrySelected, this, &VereinSelector::selectionChanged);
    if (db) {
        connect(db, &AddressDB::signalVereinChanged, this, &VereinSelector::initSelection);
        connect(db, &AddressDB::signalVereinRemoved, this, &VereinSelector::initSelection);
        connect(db, &JorvDB::freeAgain, this, [this] {
            if (unread)
                initSelection();
        });
    }
    entries.autoDelete = true;
    initSelection();
}

void VereinSelector::initSelection()
{
    entries.clear();
    if (withEmptyEntry)
        entries.append(new JorvDBString(QString(), 0));
    clubs.clear();
    // The logos play no part in the choice.
    unread = db && !db->read([this] { return db->getVereineWithoutLogo(clubs, nullptr, 1); }).read();
    if (unread)
        clubs.clear();
    for (const Club& club : qAsConst(clubs))
        entries.append(new JorvDBString(club.Name, club.ID));
    setEntryList(&entries);
}

void VereinSelector::selectionChanged(const JorvDBString* entry)
{
    emit vereinSelected(entry ? entry->id : 0);
}

void VereinSelector::setCurrentClub(int id)
{
    setCurrentId(id);
    emit vereinSelected(currentId());
}

const Club& VereinSelector::currentClub() const
{
    static const Club empty;
    const int id = currentId();
    for (const Club& club : clubs) {
        if (club.ID == id)
            return club;
    }
    return empty;
}
