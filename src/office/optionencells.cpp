#include "optionencells.h"

#include "frame/jorvdecimalbox.h"
#include "running/duvuvsettings.h"

#include <QGridLayout>
#include <QVariant>

bool senderCombinedId(const QObject* sender, int& id)
{
    const QVariant value = sender ? sender->property("combinedID") : QVariant();
    id = value.toInt();
    return value.isValid();
}

JorvDecimalBox* cellSpinBox(double step, double minimum, double maximum, int decimals)
{
    JorvDecimalBox* box = new JorvDecimalBox;
    box->setDecimals(decimals);
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    box->setAlignment(Qt::AlignRight);
    return box;
}

void showOfferedCells(QGridLayout* grid)
{
    for (int i = 0; i < grid->count(); ++i) {
        QWidget* widget = grid->itemAt(i)->widget();
        if (!widget)
            continue;
        const QVariant id = widget->property("combinedID");
        if (id.isValid())
            widget->setVisible(isDisziIncluded(id.toInt()));
    }
}
