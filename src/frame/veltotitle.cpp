/*
 * Builds a label whose band is set up once by the constructor, while setText() wraps each text in
 * the markup.
 */
#include "veltotitle.h"

#include <QColor>
#include <QPalette>

namespace {
const char titlePrefix[] = "<HTML><font size=\"+2\" color=\"#FFFFFF\"><b>";
const char titleSuffix[] = "</b></font></html>";
} // namespace

VeltoTitle::VeltoTitle(QWidget* parent, Qt::WindowFlags f)
    : QLabel(parent, f)
{
    setUpBand();
}

VeltoTitle::VeltoTitle(const QString& text, QWidget* parent, Qt::WindowFlags f)
    : QLabel(parent, f)
{
    setUpBand();
    // Goes through this class's setText(); handing the text to the QLabel constructor would leave
    // it without the markup.
    setText(text);
}

void VeltoTitle::setUpBand()
{
    QPalette band;
    band.setColor(backgroundRole(), QColor(1, 80, 5));
    setPalette(band);
    setAutoFillBackground(true);
    setAlignment(Qt::AlignCenter);
}

void VeltoTitle::setText(const QString& text)
{
    QLabel::setText(QLatin1String(titlePrefix) + text + QLatin1String(titleSuffix));
}
