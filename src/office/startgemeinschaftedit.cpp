/*
 * Builds one check box per listed discipline and fills the boxes through a SettingsRead, whose
 * first step collects the stored values in a hash and whose second step ticks the boxes. The
 * discipline's id is also the button's id in the group, which links box, hash entry and stored
 * value. A click reads the stored value again and writes its opposite. The reader is made early
 * because the layout needs its notice, but it is started last, when the boxes exist.
 */
#include "startgemeinschaftedit.h"

#include "core/jorvdb.h"
#include "core/jorvprops.h"
#include "core/reglementdb.h"
#include "frame/settingsread.h"
#include "frame/tabstops.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace {

// A row with the label between two stretches.
QHBoxLayout* centredRow(QLabel* label)
{
    QHBoxLayout* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(label);
    row->addStretch();
    return row;
}

} // namespace

StartgemeinschaftEdit::StartgemeinschaftEdit(QWidget* parent, ReglementDB* reglement)
    : QWidget(parent), group(new QButtonGroup(this))
{
    if (reglement) {
        disziplinen = reglement->getDisziplinen();
    } else {
        ReglementDB builtIn;
        // The list is kept in the member, since the temporary database ends with this block.
        disziplinen = builtIn.getDisziplinen();
    }
    group->setObjectName(QStringLiteral("startgemeinschaftGroup"));
    group->setExclusive(false);

    // Read as the file holds them; until then no box can be clicked.
    const auto stored = std::make_shared<QHash<int, bool>>();
    // Both steps share ownership of the hash, so it outlives the constructor. A repeated read
    // overwrites the entries by id.
    settings = new SettingsRead(
        this, JorvProps::database(),
        [this, stored] {
            for (const JorvDBString& diszi : qAsConst(disziplinen))
                stored->insert(diszi.id, JorvProps::getStartgemeinschaft(diszi.id));
            return true;
        },
        [this, stored] {
            // setChecked() does not emit idClicked(), so showing the values never reaches
            // buttonPressed().
            for (QAbstractButton* box : group->buttons())
                box->setChecked(stored->value(group->id(box)));
        });

    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->addWidget(settings->notice());
    layout->addLayout(centredRow(new QLabel(
        tr("<br>Geben Sie hier die Disziplinen ein, in denen Startgemeinschaften<br>d.h. <b>Sportler aus mehreren "
           "Vereinen</b> zugelassen sind.<br><br>Beachten Sie hierbei bitte die <b>nationalen Regelungen</b>.<br>"),
        this)));

    QGridLayout* grid = new QGridLayout;
    layout->addLayout(grid);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(0, 10);
    grid->setColumnStretch(2, 10);
    for (int i = 0; i < disziplinen.size(); ++i) {
        const JorvDBString& diszi = disziplinen.at(i);
        // The row number stays the list index, so the skipped discipline merely leaves an empty
        // grid row.
        if (diszi.id == 1)
            continue;
        QCheckBox* box = new QCheckBox(diszi.text, this);
        grid->addWidget(box, i, 1);
        group->addButton(box, diszi.id);
    }
    tabToEachButton(group);
    connect(group, &QButtonGroup::idClicked, this, &StartgemeinschaftEdit::buttonPressed);

    layout->addSpacing(30);
    layout->addLayout(centredRow(
        new QLabel(tr("<b>Hinweise zu nationalen Regelungen:</b><p>Derzeit sind keine nationalen Einschränkungen "
                      "bekannt."),
                   this)));
    layout->addStretch(10);

    settings->guard(this);
    settings->load();
}

void StartgemeinschaftEdit::buttonPressed(int diszi)
{
    // The stored value decides; one the file would not give flips nothing.
    bool on = false;
    const FileRead read = settings->read([diszi, &on] {
        on = JorvProps::getStartgemeinschaft(diszi);
        return true;
    });
    if (!settings->taken(read)) {
        // The click's tick goes; the box shows the file's value once read.
        QAbstractButton* box = group->button(diszi);
        // The box has already toggled when idClicked() arrives, so toggling once more restores its
        // state before the click.
        box->setChecked(!box->isChecked());
        return;
    }
    JorvProps::setStartgemeinschaft(diszi, !on);
}
