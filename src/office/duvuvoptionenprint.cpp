/*
 * Lets the user choose between two page headings, a text between two logos or one wide banner with
 * selectable text lines. Stored values arrive through SettingsRead in one struct, and showStored()
 * spreads them over the widgets; later changes go back to JorvProps slot by slot. The banner
 * height is stored in screen dots but edited in millimetres, with dotsPerCm converting both ways.
 * Since showStored() uses the widgets without checking for null, all of them must be built before
 * load() is called.
 */
#include "duvuvoptionenprint.h"

#include "core/basetext.h"
#include "core/jorvprops.h"
#include "core/usermessages.h"
#include "frame/logoinput.h"
#include "frame/settingsread.h"
#include "frame/tabstops.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDebug>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

// 96 dots per inch divided by 2.54 cm per inch is about 37.8 dots per cm. It is static and thus
// common to all instances; the constructor replaces it with the value of the primary screen.
double DuvuvOptionenPrint::dotsPerCm = 96 / 2.54;

namespace {

// Rounded to the nearest whole number, halves to even.
int roundEven(double value)
{
    // nearbyint() follows the current rounding mode, by default to nearest with halves to even:
    // 2.5 becomes 2 and 3.5 becomes 4.
    return int(std::nearbyint(value));
}

QLabel* ruler(QWidget* parent)
{
    return new QLabel(QStringLiteral("<hr>"), parent);
}

LogoInput* logoInput(QWidget* parent, const char* name, const QSize& display, const QSize& maximum)
{
    LogoInput* input = new LogoInput(parent, display, false);
    input->setObjectName(QLatin1String(name));
    input->setMaxSize(maximum);
    return input;
}

} // namespace

DuvuvOptionenPrint::DuvuvOptionenPrint(QWidget* parent, RorezarivIvezeDB* db) : QWidget(parent), db(db)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The vertical resolution is taken because only a height is converted; without a screen 96
    // dots per inch are assumed.
    dotsPerCm = (screen ? screen->logicalDotsPerInchY() : 96.0) / 2.54;

    layoutGroup = new QButtonGroup(this);
    layoutGroup->setExclusive(true);
    contentGroup = new QButtonGroup(this);
    // The check boxes are independent of each other; the group merely collects their clicks in one
    // signal.
    contentGroup->setExclusive(false);
    bannerGroup = new QButtonGroup(this);
    bannerGroup->setExclusive(true);

    QGridLayout* layout = new QGridLayout(this);
    const int columns = 4;
    layout->addWidget(new QLabel(QStringLiteral("<html><b>") + tr("Kopfzeile:") + QStringLiteral("</b></html>"), this),
                      0, 0, 1, columns, Qt::AlignLeft);
    // The stored choices as one state of the file: ones the file would not
    // give are neither shown as their defaults nor written back as such.
    const auto stored = std::make_shared<Stored>();
    settings = new SettingsRead(
        this, JorvProps::database(),
        [stored] {
            // The scope lasts until the function returns, so every getter below runs within it.
            // The prefix "HEADER_" also covers the logo keys put together in the loop.
            JorvProps::ReadScope scope;
            scope.preload("HEADER_");
            scope.preload("BANNER_");
            stored->banner = JorvProps::getHeaderLayout();
            stored->content = JorvProps::getHeaderContent();
            stored->limited = JorvProps::getBannerLayout();
            stored->height = JorvProps::getHeaderMaxHeight();
            for (int which = LogoLeft; which <= LogoBanner; ++which) {
                // The enum value is both array index and part of the key, so renumbering whichLogo
                // would assign stored images to other places.
                const QByteArray key = QByteArray("HEADER_LOGO_") + QByteArray::number(which);
                stored->logos[which] = JorvProps::getImage(key.constData(), &stored->logoStored[which]);
            }
            return true;
        },
        [this, stored] { showStored(*stored); });
    layout->addWidget(settings->notice(), 0, 1, 1, columns - 1);
    layout->addWidget(ruler(this), 1, 0, 1, columns);
    layout->setRowMinimumHeight(1, 20);

    QRadioButton* logosButton = new QRadioButton(this);
    logosButton->setObjectName(QStringLiteral("layoutLogos"));
    // The ids 0 and 1 are the very values that layoutSelected() compares and stores.
    layoutGroup->addButton(logosButton, 0);
    layout->addWidget(logosButton, 2, 1, Qt::AlignCenter);
    logosWidget = buildLogosWidget();
    layout->addWidget(logosWidget, 2, 2);

    layout->addWidget(ruler(this), 3, 0, 1, columns);
    layout->setRowMinimumHeight(3, 20);

    QRadioButton* bannerButton = new QRadioButton(this);
    bannerButton->setObjectName(QStringLiteral("layoutBanner"));
    layoutGroup->addButton(bannerButton, 1);
    layout->addWidget(bannerButton, 4, 1, Qt::AlignCenter);
    // bannerGroup and contentGroup must exist by now, as this call puts buttons into both.
    bannerWidget = buildBannerWidget();
    layout->addWidget(bannerWidget, 4, 2);

    layout->addWidget(ruler(this), 5, 0, 1, columns);
    layout->setRowMinimumHeight(5, 20);
    layout->setRowMinimumHeight(6, 20);
    layout->setRowStretch(7, 10);
    QHBoxLayout* hint = new QHBoxLayout;
    hint->addStretch();
    hint->addWidget(new QLabel(tr("<b>Klicken Sie auf die Logos</b> links bzw. rechts, um dieses zu ändern.<br>"
                                  "Wählen Sie eine nicht darstellbare Datei, um ein Logo zu löschen."),
                               this));
    hint->addStretch();
    layout->addLayout(hint, 8, 0, 1, columns);
    layout->setRowStretch(9, 10);
    layout->setColumnStretch(0, 10);
    layout->setColumnStretch(3, 10);

    // getLogo is overloaded; qOverload<>() picks the slot without a parameter.
    connect(logoLeft, &LogoInput::logoChanged, this, qOverload<>(&DuvuvOptionenPrint::getLogo));
    connect(logoRight, &LogoInput::logoChanged, this, &DuvuvOptionenPrint::getLogoRight);
    connect(logoBanner, &LogoInput::logoChanged, this, &DuvuvOptionenPrint::getLogoBanner);
    connect(maxHeight, qOverload<int>(&QSpinBox::valueChanged), this, &DuvuvOptionenPrint::maxHeightChanged);
    connect(bannerGroup, &QButtonGroup::idClicked, this, &DuvuvOptionenPrint::bannerLayout);
    // buttonClicked and idClicked report only clicks, not setChecked(). That is why showStored()
    // calls the matching slots or repeats their work itself.
    connect(contentGroup, qOverload<QAbstractButton*>(&QButtonGroup::buttonClicked), this,
            &DuvuvOptionenPrint::contentChanged);
    connect(layoutGroup, &QButtonGroup::idClicked, this, &DuvuvOptionenPrint::layoutSelected);

    settings->guard(this);
    settings->load();
}

void DuvuvOptionenPrint::showStored(const Stored& stored)
{
    // A logo not stored yet is stored as it is taken. Showing what is
    // stored stores nothing.
    const QList<LogoInput*> inputs{logoLeft, logoRight, logoBanner};
    for (int which = LogoLeft; which <= LogoBanner; ++which) {
        const QSignalBlocker quiet(inputs.at(which));
        const QImage logo = stored.logoStored[which] ? stored.logos[which] : JorvProps::getHeaderLogo(which);
        inputs.at(which)->setLogo(QPixmap::fromImage(logo));
    }
    {
        // The box holds the stored height within its range.
        const QSignalBlocker quiet(maxHeight);
        // At 96 dots per inch a stored 64 gives 640 / 37.8 = 16.9, shown as 17 mm. With signals
        // blocked, a height moved into the range of the box is not written back.
        maxHeight->setValue(roundEven(stored.height * 10 / dotsPerCm));
    }
    // The mask decides box by box: a content of 5 checks the boxes with bits 1 and 4 and leaves
    // the one with bit 2 unchecked.
    for (QAbstractButton* box : contentGroup->buttons())
        box->setChecked(stored.content & box->property("HeaderContent").toInt());

    // Building writes the choices it shows.
    bannerGroup->button(stored.limited ? 1 : 0)->setChecked(true);
    JorvProps::setBannerLayout(bannerGroup->checkedId());
    // Repeats what bannerLayout() does after a click, since checking by program does not call it.
    maxHeight->setEnabled(bannerGroup->checkedId() == 1);
    const int headerLayout = stored.banner ? 1 : 0;
    layoutGroup->button(headerLayout)->setChecked(true);
    layoutSelected(headerLayout);
    // Sets the labels to match their boxes and writes the mask anew from the boxes, so a stored
    // bit that has no box is dropped: 9 becomes 1.
    contentChanged();
}

DuvuvOptionenPrint::~DuvuvOptionenPrint() = default;

QWidget* DuvuvOptionenPrint::buildLogosWidget()
{
    // Logos and preview share one widget so that layoutSelected() can enable or disable them with
    // a single call.
    QWidget* widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("logosWidget"));
    QVBoxLayout* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QHBoxLayout* row = new QHBoxLayout;
    column->addLayout(row);

    logoLeft = logoInput(widget, "logoLeft", QSize(150, 64), QSize(1050, 640));
    row->addWidget(logoLeft);
    QLabel* preview = new QLabel(QStringLiteral("<html><font size=+2>") + tr("Starterliste") +
                                     QStringLiteral("</font><br><b>") + baseText(12) + QStringLiteral("<br>") +
                                     baseText(13),
                                 widget);
    preview->setObjectName(QStringLiteral("preview"));
    // The preview's 300 and the two logos of 150 each add up to 600, the display width of the
    // banner.
    preview->setFixedSize(300, 64);
    preview->setAlignment(Qt::AlignCenter);
    row->addWidget(preview);
    logoRight = logoInput(widget, "logoRight", QSize(150, 64), QSize(1050, 640));
    row->addWidget(logoRight);
    return widget;
}

QWidget* DuvuvOptionenPrint::buildBannerWidget()
{
    QWidget* widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("bannerWidget"));
    QVBoxLayout* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    logoBanner = logoInput(widget, "logoBanner", QSize(600, 64), QSize(4200, 420));
    column->addWidget(logoBanner);

    QHBoxLayout* widthRow = new QHBoxLayout;
    widthRow->addStretch();
    QRadioButton* full = new QRadioButton(tr("volle Breite"), widget);
    full->setObjectName(QStringLiteral("fullWidth"));
    // Id 0 means full width and id 1 limited height; bannerLayout() stores the id and enables the
    // height box for 1 only.
    bannerGroup->addButton(full, 0);
    widthRow->addWidget(full);
    widthRow->addSpacing(20);
    QRadioButton* limited = new QRadioButton(tr("max. Höhe [mm]:"), widget);
    limited->setObjectName(QStringLiteral("limitedHeight"));
    bannerGroup->addButton(limited, 1);
    widthRow->addWidget(limited);
    maxHeight = new QSpinBox(widget);
    maxHeight->setObjectName(QStringLiteral("maxHeight"));
    // The range is in millimetres and also limits what showStored() can display: a stored height
    // beyond it appears as the nearer end.
    maxHeight->setRange(10, 50);
    maxHeight->setSingleStep(1);
    widthRow->addWidget(maxHeight);
    widthRow->addWidget(new QLabel(QStringLiteral(" ") + tr("(standard: 17mm)"), widget));
    widthRow->addStretch();
    column->addLayout(widthRow);
    column->addSpacing(20);

    // Creates contentForm, so it has to run before the form is added to the row below.
    buildContentForm();
    QHBoxLayout* contentRow = new QHBoxLayout;
    contentRow->addStretch();
    contentRow->addLayout(contentForm);
    contentRow->addStretch();
    // Only here do the form's boxes and labels get their parent widget; the form belonged to no
    // widget when they were added.
    column->addLayout(contentRow);
    return widget;
}

void DuvuvOptionenPrint::buildContentForm()
{
    contentForm = new QFormLayout;
    const struct
    {
        // Each row has a bit of its own, so that the checked rows can be combined into one number.
        int bit;
        const char* name;
        QString text;
    } rows[] = {
        {1, "contentTitle",
         QStringLiteral("&nbsp;&nbsp;<html><font size=+2>") + tr("Starterliste")},
        {2, "contentCompetition", QStringLiteral("&nbsp;&nbsp;<b>") + baseText(12)},
        {4, "contentPlace", QStringLiteral("&nbsp;&nbsp;<b>") + baseText(13)},
    };
    for (const auto& row : rows) {
        QCheckBox* box = new QCheckBox;
        box->setObjectName(QLatin1String(row.name));
        box->setProperty("HeaderContent", row.bit);
        contentGroup->addButton(box);
        // The box takes the label place of the row and the text the field place; contentChanged()
        // fetches them by these roles.
        contentForm->addRow(box, new QLabel(row.text));
    }
    tabToEachButton(contentGroup);
}

void DuvuvOptionenPrint::getLogo(whichLogo which)
{
    LogoInput* input = which == LogoLeft ? logoLeft : which == LogoRight ? logoRight : logoBanner;
    // The picture is taken from the input as PNG bytes and decoded again. Bytes that cannot be
    // decoded yield a null image, which is passed on as it is.
    const QImage image = QImage::fromData(input->logoData("PNG"));
    if (JorvProps::setHeaderLogo(which, image))
        return;
    UserPrompt prompt;
    prompt.title = tr("Logo Auswahl");
    prompt.text = tr("Das logo kann nicht gespeichert werden.");
    prompt.icon = QMessageBox::Information;
    prompt.buttons = QMessageBox::Ok;
    prompt.defaultButton = QMessageBox::Ok;
    prompt.parent = this;
    askUser(prompt);
}

// logoChanged does not say which input sent it, so each input has a small slot of its own that
// adds this.
void DuvuvOptionenPrint::getLogo()
{
    getLogo(LogoLeft);
}

void DuvuvOptionenPrint::getLogoRight()
{
    getLogo(LogoRight);
}

void DuvuvOptionenPrint::getLogoBanner()
{
    getLogo(LogoBanner);
}

void DuvuvOptionenPrint::bannerLayout(int id)
{
    JorvProps::setBannerLayout(id);
    maxHeight->setEnabled(id == 1);
}

void DuvuvOptionenPrint::maxHeightChanged(int mm)
{
    // At 96 dots per inch 20 mm become 75.6, stored as 76. Reading that back gives 20.1 and so 20
    // again: a millimetre spans several dots, and rounding to whole dots does not shift the shown
    // value.
    JorvProps::setHeaderMaxHeight(roundEven(mm * dotsPerCm / 10));
}

void DuvuvOptionenPrint::layoutSelected(int id)
{
    // Any other id, such as the -1 a group reports when nothing is checked, changes neither
    // widgets nor store.
    if (id != 0 && id != 1)
        return;
    // Exactly one of the two areas is enabled afterwards, the one belonging to the chosen layout.
    logosWidget->setEnabled(id == 0);
    bannerWidget->setEnabled(id == 1);
    JorvProps::setHeaderLayout(id);
}

void DuvuvOptionenPrint::contentChanged()
{
    // The mask is built from all rows each time, whichever box was clicked. With title and place
    // checked it is 1 | 4 = 5.
    int mask = 0;
    for (int row = 0; row < contentForm->rowCount(); ++row) {
        QLayoutItem* labelItem = contentForm->itemAt(row, QFormLayout::LabelRole);
        QLayoutItem* fieldItem = contentForm->itemAt(row, QFormLayout::FieldRole);
        QAbstractButton* button = labelItem ? qobject_cast<QAbstractButton*>(labelItem->widget()) : nullptr;
        if (!button)
            continue;
        // The text beside an unchecked box is greyed out, so the form shows which lines the
        // heading will have.
        if (QLabel* label = fieldItem ? qobject_cast<QLabel*>(fieldItem->widget()) : nullptr)
            label->setEnabled(button->isChecked());
        if (button->isChecked())
            mask |= button->property("HeaderContent").toInt();
    }
    qDebug("contentMask = %02X", mask);
    JorvProps::setHeaderContent(mask);
}
