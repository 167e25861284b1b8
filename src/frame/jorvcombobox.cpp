#include "jorvcombobox.h"

#include <QFontMetrics>

namespace {

const int minimumWidthMargin = 18;

} // namespace

JorvComboBox::JorvComboBox(QWidget* parent, const char* objectName) : QComboBox(parent)
{
    setObjectName(QString::fromLatin1(objectName));
    setInputMethodHints(Qt::ImhNoPredictiveText);
}

JorvComboBox::JorvComboBox(bool editable, QWidget* parent, const char* objectName)
    : JorvComboBox(parent, objectName)
{
    setEditable(editable);
}

void JorvComboBox::setMinimumChars(int chars)
{
    const int width = chars * fontMetrics().horizontalAdvance(QLatin1Char('x')) + minimumWidthMargin;
    if (width > minimumWidth())
        setMinimumWidth(width);
}

void JorvComboBox::addItems(const QStringList& items)
{
    QComboBox::addItems(items);
    int longest = 0;
    for (const QString& item : items)
        longest = qMax(longest, item.size());
    setMinimumChars(longest);
}

bool selectComboData(QComboBox* combo, const QVariant& value, int role)
{
    const int index = combo->findData(value, role);
    if (index < 0)
        return false;
    combo->setCurrentIndex(index);
    return true;
}

QVariant comboData(const QComboBox* combo, int role)
{
    return combo->currentData(role);
}
