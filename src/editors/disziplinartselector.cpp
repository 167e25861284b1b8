/*
 * Shows one discipline of a list, in radio buttons or a combo box, and reports its number when it
 * changes. Clicks, choices and setDiszi() end in changed(), which reads the number back through
 * currentDiszi() and compares it with m_lastDiszi. The shown text links the widget to m_entries,
 * so of entries with equal texts the first one's number counts.
 */
#include "disziplinartselector.h"

#include "core/basetext.h"
#include "frame/jorvcombobox.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

DisziplinArtSelector::DisziplinArtSelector(QWidget* parent, const QList<JorvDBString>& disciplines, int diszi,
                                           bool asComboBox)
    : QWidget(parent)
{
    // A queued connection can carry the signal's argument only if its type is registered.
    qRegisterMetaType<DISZIPLINART>("DISZIPLINART");
    auto* layout = new QVBoxLayout(this);
    m_entries = disciplines;

    if (asComboBox) {
        m_combo = new JorvComboBox(this, "Disziplin Art");
        m_combo->setEditable(false);
        // activated() fires for choices of the user but not for setCurrentIndex(), which is why
        // setDiszi() calls changed() itself.
        connect(m_combo, QOverload<int>::of(&QComboBox::activated), this, &DisziplinArtSelector::changed);
        setDisziList(disciplines);
        layout->addWidget(m_combo);
    } else {
        m_group = new QButtonGroup(this);
        auto* box = new QGroupBox(baseText(15), this);
        auto* grid = new QGridLayout(box);
        for (int i = 0; i < m_entries.size(); ++i) {
            auto* button = new QRadioButton(m_entries.at(i).text, box);
            // The button's id is its position in the list, not the discipline number; setDiszi()
            // finds the button by it.
            m_group->addButton(button, i);
            connect(button, &QAbstractButton::clicked, this, &DisziplinArtSelector::changed);
            // Entries 0 and 1 fill the first column; entry 3 goes to row 1, column 1.
            grid->addWidget(button, i % 2, i / 2);
        }
        if (QAbstractButton* first = m_group->button(0))
            first->setChecked(true);
        layout->addWidget(box);
    }
    setDiszi(diszi);
}

int DisziplinArtSelector::currentDiszi() const
{
    QString shown;
    if (m_group) {
        if (const QAbstractButton* checked = m_group->checkedButton())
            shown = checked->text();
    } else if (m_combo) {
        shown = m_combo->currentText();
    }
    if (shown.isEmpty())
        return 0;
    for (const JorvDBString& entry : m_entries) {
        if (entry.text == shown)
            return entry.id;
    }
    return 0;
}

void DisziplinArtSelector::changed()
{
    const int diszi = currentDiszi();
    if (diszi == m_lastDiszi)
        return;
    // Stored before the signal, so that a slot calling setDiszi() with the same number causes no
    // second report.
    m_lastDiszi = diszi;
    emit signalDisziChanged(DISZIPLINART(diszi));
}

void DisziplinArtSelector::setDiszi(int diszi)
{
    int position = 0;
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).id == diszi) {
            position = i;
            break;
        }
    }
    if (m_group) {
        if (QAbstractButton* button = m_group->button(position))
            button->setChecked(true);
    } else if (m_combo) {
        m_combo->setCurrentIndex(position);
    }
    changed();
}

void DisziplinArtSelector::setDisziList(const QList<JorvDBString>& disciplines)
{
    // The number must be read before m_entries is replaced, as the shown text is looked up in the
    // old list.
    const int shown = currentDiszi();
    m_entries = disciplines;
    if (m_combo) {
        m_itemTexts.clear();
        for (const JorvDBString& entry : qAsConst(m_entries))
            m_itemTexts << entry.text;
        m_combo->clear();
        m_combo->addItems(m_itemTexts);
        for (int i = 0; i < m_entries.size(); ++i)
            m_combo->setItemData(i, m_entries.at(i).id);
    }
    setDiszi(shown);
}
