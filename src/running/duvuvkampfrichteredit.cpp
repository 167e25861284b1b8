#include "duvuvkampfrichteredit.h"

#include "duvuvsettings.h"
#include "frame/applicationwindow.h"
#include "frame/iconprovider.h"
#include "frame/jorvdbselector.h"
#include "frame/jorvtoucharea.h"
#include "model/rorezarivivezedb.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const int initialCommissaires = 5;
const int maxCommissaires = 99;
const int letters = 26;
const int menuTextNew = 1;

// Removes the item from the grid and deletes it with its widget.
void removeCell(QGridLayout* grid, int row, int column)
{
    QLayoutItem* item = grid->itemAtPosition(row, column);
    if (!item)
        return;
    grid->removeItem(item);
    delete item->widget();
    delete item;
}

} // namespace

CommissairSelection::CommissairSelection(QWidget* parent, AddressDB* db) : QWidget(parent), m_db(db)
{
    auto* layout = new QVBoxLayout(this);
    m_grid = new QGridLayout();
    m_grid->setVerticalSpacing(0);
    layout->addLayout(m_grid);
    layout->addStretch(10);
    auto* bottom = new QHBoxLayout();
    layout->addLayout(bottom);
    bottom->addWidget(new QLabel(tr("Anzahl:"), this));
    m_countBox = new QSpinBox(this);
    m_countBox->setRange(0, maxCommissaires);
    m_countBox->setValue(0);
    bottom->addWidget(m_countBox);
    bottom->addStretch(10);
    auto* add = new QPushButton(IconProvider::getIcon(IconNew), ApplicationWindow::actionText(menuTextNew), this);
    add->setObjectName(QStringLiteral("neu"));
    bottom->addWidget(add);
    connect(m_countBox, qOverload<int>(&QSpinBox::valueChanged), this, &CommissairSelection::changeCount);
}

int CommissairSelection::rowCount() const
{
    return m_grid->count() / 2;
}

QString CommissairSelection::rowLetter(int row)
{
    QString letter;
    for (int rest = row + 1; rest > 0; rest = (rest - 1) / letters)
        letter.prepend(QChar('A' + (rest - 1) % letters));
    return letter;
}

void CommissairSelection::changeCount(int newCount)
{
    while (rowCount() < newCount) {
        const int row = rowCount();
        m_grid->addWidget(new QLabel(QStringLiteral("<b>%1:</b>").arg(rowLetter(row)), this), row, 0);
        m_grid->addWidget(new NamenSelector(this, m_db, QString()), row, 1);
    }
    while (rowCount() > newCount && rowCount() > 0) {
        const int row = rowCount() - 1;
        removeCell(m_grid, row, 1);
        removeCell(m_grid, row, 0);
    }
}

CommissairAssign::CommissairAssign(QWidget* parent, AddressDB* db, int area,
                                   const QList<StartlistScheduleItem>& schedule)
    : QWidget(parent), m_db(db), m_area(area)
{
    const int juries = qBound(1, getJuryCount(), 3);
    const int w = fontMetrics().horizontalAdvance(QLatin1Char('W'));
    auto* grid = new QGridLayout(this);
    grid->setSpacing(0);
    // Texts of the data stay plain, whatever they hold.
    auto label = [this](const QString& text) {
        auto* shown = new QLabel(text, this);
        shown->setTextFormat(Qt::PlainText);
        return shown;
    };
    // A time keeps the width of a "W" from the caption beside it.
    auto time = [&label, w](const QTime& t) {
        QLabel* shown = label(t.toString(QStringLiteral("hh:mm")));
        shown->setContentsMargins(0, 0, w, 0);
        return shown;
    };
    int row = 0;
    if (schedule.isEmpty()) {
        grid->addWidget(label(QCoreApplication::translate("CommissairAssign",
                                                          "Für Fläche %1 ist keine Starterliste gespeichert.")
                                  .arg(area)),
                        row++, 0, 1, 3 * (juries + 1) + 1);
    }
    for (const StartlistScheduleItem& item : schedule) {
        grid->addWidget(time(item.begin), row, 0);
        grid->addWidget(label(item.title.trimmed()), row++, 1, 1, 3 * (juries + 1));
        if (item.kind == StartlistScheduleItem::Pause)
            continue;
        grid->addWidget(time(item.end()), row, 0);
        auto field = [this, grid, w, row](int column) {
            auto* edit = new QLineEdit(this);
            edit->setMaxLength(1);
            edit->setFixedWidth(2 * w);
            grid->addWidget(edit, row, column);
        };
        field(2);
        for (int j = 1; j <= juries; ++j) {
            field(3 * j + 1);
            field(3 * j + 2);
        }
        ++row;
    }
    grid->setColumnMinimumWidth(1, w);
    for (int j = 1; j <= juries; ++j)
        grid->setColumnMinimumWidth(3 * j, w);
    grid->setColumnStretch(3 * (juries + 1), 10);
    grid->setRowStretch(row, 10);
}

DuvuvKampfrichterEdit::DuvuvKampfrichterEdit(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement)
    : JorvDialog(parent, db, reglement, QPixmap()), m_db(db)
{
    setWindowTitle(tr("Kommissäre einteilen"));
    // A long day's grids scroll where the window has too little room for
    // them; the buttons below stay in view.
    auto* layout = new QVBoxLayout(this);
    auto* area = new JorvTouchArea(this);
    layout->addWidget(area, 10);
    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    createButtons(this, layout, TestButton | SaveButton | HelpButton);

    const int areas = qBound(1, getAreaCount(), maxAreas);
    grid->addWidget(new QLabel(tr("Kommissäre"), content), 0, 0);
    for (int a = 1; a <= areas; ++a)
        grid->addWidget(new QLabel(tr("Fläche <b>%1</b>").arg(a), content), 0, a, Qt::AlignCenter);
    m_selection = new CommissairSelection(content, db);
    grid->addWidget(m_selection, 1, 0);
    const QVector<QList<StartlistScheduleItem>> schedule = storedStartlistSchedule(db, reglement, areas);
    for (int a = 1; a <= areas; ++a) {
        m_assign[a] = new CommissairAssign(content, db, a, schedule.at(a - 1));
        grid->addWidget(m_assign[a], 1, a);
    }
    m_selection->countBox()->setValue(initialCommissaires);
    area->setWidget(content);
}

DuvuvKampfrichterEdit::~DuvuvKampfrichterEdit() = default;

CommissairAssign* DuvuvKampfrichterEdit::assign(int area) const
{
    return area >= 1 && area <= maxAreas ? m_assign[area] : nullptr;
}

bool DuvuvKampfrichterEdit::modified()
{
    return false;
}

void DuvuvKampfrichterEdit::test() {}

bool DuvuvKampfrichterEdit::save()
{
    return true;
}
