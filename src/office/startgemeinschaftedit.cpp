#include "startgemeinschaftedit.h"

#include "core/jorvprops.h"
#include "core/reglementdb.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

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
        disziplinen = builtIn.getDisziplinen();
    }
    group->setObjectName(QStringLiteral("startgemeinschaftGroup"));
    group->setExclusive(false);

    QVBoxLayout* layout = new QVBoxLayout(this);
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
        if (diszi.id == 1)
            continue;
        QCheckBox* box = new QCheckBox(diszi.text, this);
        box->setChecked(JorvProps::getStartgemeinschaft(diszi.id));
        grid->addWidget(box, i, 1);
        group->addButton(box, diszi.id);
    }
    connect(group, &QButtonGroup::idClicked, this, &StartgemeinschaftEdit::buttonPressed);

    layout->addSpacing(30);
    layout->addLayout(centredRow(
        new QLabel(tr("<b>Hinweise zu nationalen Regelungen:</b><p>Derzeit sind keine nationalen Einschränkungen "
                      "bekannt."),
                   this)));
    layout->addStretch(10);
}

void StartgemeinschaftEdit::buttonPressed(int diszi)
{
    JorvProps::setStartgemeinschaft(diszi, !JorvProps::getStartgemeinschaft(diszi));
}
