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
    // The logos play no part in the choice.
    JorvDBList<Club> fresh;
    const bool read = !db || db->read([this, &fresh] { return db->getVereineWithoutLogo(fresh, nullptr, 1); }).read();
    if (!read && filled) {
        // The clubs shown and the one chosen stay until the file is free.
        unread = true;
        return;
    }
    const bool opening = !filled;
    // Nothing was chosen from a list that was never read.
    const bool noneChosen = unread && comboBox()->currentIndex() < 0;
    const int chosen = wanted > 0 ? wanted : currentId();
    filled = true;
    unread = !read;
    if (read)
        wanted = 0;
    clubs = read ? fresh : JorvDBList<Club>();
    entries.clear();
    if (withEmptyEntry)
        entries.append(new JorvDBString(QString(), 0));
    for (const Club& club : qAsConst(clubs))
        entries.append(new JorvDBString(club.Name, club.ID));
    {
        // The refill announces once, the club it ends with.
        const QSignalBlocker quiet(this);
        setEntryList(&entries);
    }
    if (!opening && comboBox()->findData(chosen) >= 0) {
        setCurrentId(chosen);
        return;
    }
    if (!opening && noneChosen) {
        const QSignalBlocker quiet(comboBox());
        comboBox()->setCurrentIndex(-1);
    }
    selected(comboBox()->currentIndex());
}

void VereinSelector::selectionChanged(const JorvDBString* entry)
{
    emit vereinSelected(entry ? entry->id : 0);
}

void VereinSelector::setCurrentClub(int id)
{
    // A club the unread list does not hold yet is chosen once it is read.
    wanted = unread && comboBox()->findData(id) < 0 ? id : 0;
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
