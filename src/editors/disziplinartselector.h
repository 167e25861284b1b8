// The chooser of a discipline (1er Kunst, 2er Kunst, 4er Kunst, 4er Einrad,
// 6er Kunst, 6er Einrad, or whatever list the rules give): a group of radio
// buttons in two rows, filled column by column, or a combo box named
// "Disziplin Art".
//
// signalDisziChanged carries the discipline number whenever the shown
// discipline differs from the one reported last: after a click or a choice
// of the user, and after setDiszi() and setDisziList() as well. Choosing the
// discipline already reported emits nothing. Signals of the construction
// reach nobody; afterwards the last reported discipline is the one shown.
#pragma once

#include "core/helpers.h"
#include "model/disziplinart.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class JorvComboBox;
class QButtonGroup;

class DisziplinArtSelector : public QWidget
{
    Q_OBJECT
public:
    DisziplinArtSelector(QWidget* parent, const QList<JorvDBString>& disciplines, int diszi, bool asComboBox);

    // The number of the first entry whose name is the shown text; 0 when
    // nothing is shown or no entry has that name.
    int currentDiszi() const;
    // Shows the first entry with that number (the first entry when none has
    // it) and reports a change like a choice of the user.
    void setDiszi(int diszi);
    // Replaces the entries and keeps the shown discipline when the new list
    // has it, else shows the first. The radio buttons keep their texts.
    void setDisziList(const QList<JorvDBString>& disciplines);

    // Null in the combo-box form.
    QButtonGroup* buttonGroup() const { return m_group; }
    // Null in the radio-button form.
    JorvComboBox* comboBox() const { return m_combo; }

signals:
    void signalDisziChanged(DISZIPLINART diszi);

public slots:
    void changed();

private:
    QList<JorvDBString> m_entries;
    QButtonGroup* m_group = nullptr;
    JorvComboBox* m_combo = nullptr;
    QStringList m_itemTexts;
    int m_lastDiszi = 0;
};
