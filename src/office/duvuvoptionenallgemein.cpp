/*
 * Ties two settings of the property store to two groups of radio buttons, with the button ids as
 * the link in both directions. The constructor gives SettingsRead one function that fetches both
 * values into a shared struct and one that checks the matching buttons. Clicks travel the other
 * way: idClicked reaches one of the two slots, which turns the id back into a value and stores it.
 * The slots leave the widgets alone, since the clicked button is already checked when they run.
 */
#include "duvuvoptionenallgemein.h"

#include "core/jorvprops.h"
#include "frame/applicationwindow.h"
#include "frame/settingsread.h"
#include "model/rorezarivivezedb.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// A group box titled like the menu entry titleId, with one radio button per
// menu entry of ids, each in the group under its id.
QGroupBox* choiceBox(int titleId, const QList<int>& ids, QButtonGroup* group)
{
    QGroupBox* box = new QGroupBox(ApplicationWindow::actionText(titleId) + QLatin1Char(':'));
    QVBoxLayout* layout = new QVBoxLayout(box);
    for (int id : ids) {
        QRadioButton* button = new QRadioButton(ApplicationWindow::actionText(id), box);
        button->setObjectName(QStringLiteral("choice%1").arg(id));
        layout->addWidget(button);
        // The explicit id is what idClicked delivers later and what button(id) looks up; without
        // it the group would give out negative ids of its own.
        group->addButton(button, id);
    }
    return box;
}

} // namespace

DuvuvOptionenAllgemein::DuvuvOptionenAllgemein(QWidget* parent, RorezarivIvezeDB* db)
    : QWidget(parent), db(db), nameFormatGroup(new QButtonGroup(this)), separatorGroup(new QButtonGroup(this))
{
    nameFormatGroup->setObjectName(QStringLiteral("nameFormatGroup"));
    separatorGroup->setObjectName(QStringLiteral("separatorGroup"));

    // Read as the file holds them; until then no choice can be clicked.
    struct Stored
    {
        bool lastNameFirst = false;
        char separator = ',';
    };
    // Shared by both functions below, which may still run after the constructor has returned.
    const auto stored = std::make_shared<Stored>();
    settings = new SettingsRead(
        this, db,
        [stored] {
            stored->lastNameFirst = JorvProps::getNameFormat();
            stored->separator = JorvProps::getDezimalSeparation();
            return true;
        },
        [this, stored] {
            // Checked by program: no click, nothing stored.
            nameFormatGroup->button(stored->lastNameFirst ? 142 : 141)->setChecked(true);
            // Any stored character other than '.' selects the comma button.
            separatorGroup->button(stored->separator == '.' ? 147 : 146)->setChecked(true);
        });

    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->addWidget(settings->notice());
    layout->addSpacing(50);
    QHBoxLayout* row = new QHBoxLayout;
    layout->addLayout(row);
    row->addSpacing(20);
    row->addStretch(10);
    row->addWidget(choiceBox(140, {141, 142}, nameFormatGroup));
    connect(nameFormatGroup, &QButtonGroup::idClicked, this, &DuvuvOptionenAllgemein::nameFormatSelected);
    row->addStretch(10);
    row->addWidget(choiceBox(145, {146, 147}, separatorGroup));
    connect(separatorGroup, &QButtonGroup::idClicked, this, &DuvuvOptionenAllgemein::dezimalTrennerSelected);
    row->addStretch(10);
    row->addSpacing(20);

    layout->addSpacing(20);
    layout->addWidget(new QLabel(
        tr("<b>Hinweis:</b><br>Im <b>Urkundenexport</b> werden die Namen <b>immer</b> als <b>'Vorname "
           "Nachname'</b> bereitgestellt,<br>unabhängig vom hier eingestellten Format!"),
        this));
    layout->addSpacing(20);
    layout->addWidget(new QLabel(tr("<b>Hinweis:</b><br>Das gewählte <b>Dezimaltrennzeichen gilt nur für die "
                                    "Ausgabe</b> (Starterliste, Wertungsblatt etc.). <br> Beim Einlesen/Import "
                                    "werden immer beide Trennzeichen unterstützt."),
                                 this));
    layout->addStretch(10);

    // These calls come last: the show function uses button(id) without a null check, and the
    // buttons exist only once choiceBox() has filled both groups.
    settings->guard(this);
    settings->load();
}

void DuvuvOptionenAllgemein::nameFormatSelected(int id)
{
    // Id 142 is stored as 1 and 141 as 0, the reverse of the mapping used for showing.
    JorvProps::setNameFormat(id == 142 ? 1 : 0);
}

void DuvuvOptionenAllgemein::dezimalTrennerSelected(int id)
{
    JorvProps::setDezimalSeparation(id == 147 ? '.' : ',');
}
