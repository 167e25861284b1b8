#include "duvuvkampfrichteredit.h"

#include "duvuvsettings.h"
#include "frame/applicationwindow.h"
#include "frame/iconprovider.h"
#include "frame/jorvdbselector.h"
#include "model/rorezarivivezedb.h"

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

CommissairAssign::CommissairAssign(QWidget* parent, AddressDB* db, int area)
    : QWidget(parent), m_db(db), m_area(area)
{
    const int juries = qBound(1, getJuryCount(), 3);
    const int w = fontMetrics().horizontalAdvance(QLatin1Char('W'));
    auto* grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->addWidget(new QLabel(QStringLiteral("9:00"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("1er Kunstradfahren Juniorinnen U19"), this), 0, 1, 1, 3 * (juries + 1));
    grid->addWidget(new QLabel(QStringLiteral("10:00"), this), 1, 0);
    auto field = [this, grid, w](int column) {
        auto* edit = new QLineEdit(this);
        edit->setMaxLength(1);
        edit->setFixedWidth(2 * w);
        grid->addWidget(edit, 1, column);
    };
    field(2);
    for (int j = 1; j <= juries; ++j) {
        field(3 * j + 1);
        field(3 * j + 2);
    }
    grid->setColumnMinimumWidth(1, w);
    for (int j = 1; j <= juries; ++j)
        grid->setColumnMinimumWidth(3 * j, w);
    grid->setColumnStretch(3 * (juries + 1), 10);
    grid->setRowStretch(2, 10);
}

DuvuvKampfrichterEdit::DuvuvKampfrichterEdit(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement)
    : JorvDialog(parent, db, reglement, QPixmap()), m_db(db)
{
    setWindowTitle(tr("Kommissäre einteilen"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout();
    layout->addLayout(grid, 10);
    createButtons(this, layout, TestButton | SaveButton | HelpButton);

    const int areas = qBound(1, getAreaCount(), maxAreas);
    grid->addWidget(new QLabel(tr("Kommissäre"), this), 0, 0);
    for (int area = 1; area <= areas; ++area)
        grid->addWidget(new QLabel(tr("Fläche <b>%1</b>").arg(area), this), 0, area, Qt::AlignCenter);
    m_selection = new CommissairSelection(this, db);
    grid->addWidget(m_selection, 1, 0);
    for (int area = 1; area <= areas; ++area) {
        m_assign[area] = new CommissairAssign(this, db, area);
        grid->addWidget(m_assign[area], 1, area);
    }
    m_selection->countBox()->setValue(initialCommissaires);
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
