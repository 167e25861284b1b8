/*
 * Turns the transport's station table into lamp colours and paints the bar's message in the space
 * the lamps leave. A change of the own address runs addrChanged, which first settles which lamps
 * are visible and then calls updateStatus; arrivals and losses go straight to updateStatus, which
 * changes colours but not visibility. Each recolouring starts from the colours for absent stations
 * and turns the ones it finds green, so nothing is carried over from the run before. paintEvent
 * draws the text that shownMessage returns, and both measure with messageRoom.
 */
#include "veltostatusbar.h"

#include "statuslabel.h"
#include "veltonetio.h"

#include <QBrush>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QSizeGrip>
#include <QStyleOption>

namespace {

constexpr int alertMessageMs = 60000;
constexpr int messageMs = 10000;

} // namespace

VeltoStatusBar::VeltoStatusBar(VeltoNetIo* transport, QWidget* parent) : QStatusBar(parent), transport(transport)
{
    // Judge lamps start without a caption because it depends on the own station type;
    // setMaxKampfrichter fills it in.
    for (int i = 0; i < 3; ++i)
        judgeLabels[i] = addLamp(QStringLiteral("judgeLabel%1").arg(i + 1), QString());
    chiefLabel = addLamp(QStringLiteral("chiefLabel"), VeltoNetIo::appTypeName(AppChief));
    anzeigeLabel = addLamp(QStringLiteral("anzeigeLabel"), VeltoNetIo::appTypeName(AppAnzeige));
    duvuvLabel = addLamp(QStringLiteral("duvuvLabel"), VeltoNetIo::appTypeName(AppDuvuv));
    // The index is the station's sub number, which updateStatus uses to find the lamp: 0 carries
    // the plain type name, 1 to 3 the numbered captions.
    for (int i = 0; i < 4; ++i) {
        const QString caption = i == 0 ? VeltoNetIo::appTypeName(AppRadedizorAdorev) : tr("Training %1").arg(i);
        trainingLabels[i] = addLamp(QStringLiteral("trainingLabel%1").arg(i), caption);
    }
    messageLabel = new QLabel(this);
    messageLabel->setObjectName(QStringLiteral("messageLabel"));
    addWidget(messageLabel);

    // A message shortened to its room is read whole in the tooltip.
    connect(this, &QStatusBar::messageChanged, this, [this](const QString& text) { setToolTip(text); });

    connect(transport, &VeltoNetIo::ownAddrChanged, this, &VeltoStatusBar::addrChanged);
    // updateStatus takes no arguments: whichever station came or went, it reads the whole table
    // again.
    connect(transport, &VeltoNetIo::newApp, this, &VeltoStatusBar::updateStatus);
    connect(transport, &VeltoNetIo::appLost, this, &VeltoStatusBar::updateStatus);
}

StatusLabel* VeltoStatusBar::addLamp(const QString& name, const QString& caption)
{
    auto* label = new StatusLabel(this);
    label->setObjectName(name);
    // Hidden explicitly before it is added, since addPermanentWidget would otherwise show it.
    label->hide();
    if (!caption.isEmpty())
        label->setText(caption);
    addPermanentWidget(label);
    return label;
}

void VeltoStatusBar::setMaxKampfrichter(int count)
{
    qDebug("setMaxKampfrichter %d", count);
    // Kept so that addrChanged can apply the same number again under a new station type.
    maxJudges = count;
    VeltoAddress own;
    transport->getOwnAddress(&own);
    for (int i = 1; i <= 3; ++i) {
        StatusLabel* label = judgeLabels[i - 1];
        if (own.type != AppChief && own.type != AppDuvuv) {
            label->hide();
            continue;
        }
        const QString role = VeltoNetIo::appTypeName(own.type == AppChief ? AppJury : AppChief);
        label->setText(QStringLiteral("%1 %2").arg(role).arg(i));
        // With a count of 2, lamps 1 and 2 pass (0 < 2, 1 < 2) and lamp 3 is hidden (2 < 2 fails).
        // A count of 0 hides all three, and one above 3 shows no more than three.
        label->setVisible(i - 1 < count);
    }
}

void VeltoStatusBar::addrChanged(VeltoAddress& newAddr)
{
    setMaxKampfrichter(maxJudges);
    for (StatusLabel* label : trainingLabels)
        label->hide();
    switch (newAddr.type) {
    case AppJury:
        chiefLabel->show();
        anzeigeLabel->hide();
        duvuvLabel->hide();
        break;
    case AppRadedizorAdorev:
        for (StatusLabel* label : trainingLabels)
            label->show();
        break;
    case AppChief:
        duvuvLabel->show();
        anzeigeLabel->show();
        chiefLabel->hide();
        break;
    default:
        duvuvLabel->hide();
        anzeigeLabel->hide();
        chiefLabel->hide();
        break;
    }
    updateStatus();
}

void VeltoStatusBar::updateStatus()
{
    // Hidden lamps are coloured as well, so setMaxKampfrichter can later reveal one without
    // recolouring it.
    for (StatusLabel* label : judgeLabels)
        label->setRed();
    chiefLabel->setRed();
    anzeigeLabel->setYellow();
    duvuvLabel->setYellow();
    for (StatusLabel* label : trainingLabels)
        label->setYellow();

    VeltoAddress own;
    transport->getOwnAddress(&own);
    const bool trainer = transport->isTrainerMode();
    for (const AppLocation& station : transport->stationTable()) {
        const VeltoAddress& addr = station.addr;
        if (addr.type == AppDuvuv) {
            duvuvLabel->setGreen();
        } else if (addr.type == AppRadedizorAdorev) {
            // The sub number is the array index, so stations numbered above 3 have no lamp and are
            // skipped.
            if (addr.sub <= 3)
                trainingLabels[addr.sub]->setGreen();
        } else if (own.type != AppDuvuv) {
            // In trainer mode the Chief lamp stands for an AppAusbilder station of whatever area;
            // the area comparison below applies only outside that mode.
            if (trainer) {
                if (addr.type == AppAusbilder)
                    chiefLabel->setGreen();
            } else if (addr.area == own.area) {
                if (addr.type == AppChief)
                    chiefLabel->setGreen();
                else if (addr.type == AppAnzeige)
                    anzeigeLabel->setGreen();
                else if (addr.type == AppJury && addr.sub >= 1 && addr.sub <= 3)
                    judgeLabels[addr.sub - 1]->setGreen();
            }
        } else if (addr.type == AppChief && addr.area >= 1 && addr.area <= 3) {
            // The office reads the judge lamps by area, not by jury number: the Chief of area 3
            // lights judgeLabels[2].
            judgeLabels[addr.area - 1]->setGreen();
        }
    }
}

void VeltoStatusBar::showAlert(bool alert, const QString& text)
{
    if (alert) {
        QPalette pal = palette();
        pal.setBrush(backgroundRole(), QBrush(QColor(QStringLiteral("red")), Qt::SolidPattern));
        setPalette(pal);
        // The red brush becomes visible only when Qt fills the background from the palette.
        setAutoFillBackground(true);
    } else {
        setAutoFillBackground(false);
        setPalette(QPalette());
    }
    // An empty text leaves a message already on show in place; passing it to showMessage would
    // clear it.
    if (!text.isEmpty())
        showMessage(text, alert ? alertMessageMs : messageMs);
}

QList<QWidget*> VeltoStatusBar::shownItems() const
{
    QList<QWidget*> items;
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // The size grip is left out because it gets no item frame; messageRoom accounts for it
        // separately.
        if (child->isVisible() && !child->isWindow() && !qobject_cast<QSizeGrip*>(child))
            items.append(child);
    }
    return items;
}

QRect VeltoStatusBar::messageRoom() const
{
    // Where the toolkit puts the message: from the left edge to the first
    // widget shown beside it (the lamps; the other widgets hide while a
    // message is shown), or to the size grip.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int left = 6;
    int right = width() - 12;
    for (QWidget* child : findChildren<QSizeGrip*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible())
            continue;
        if (rtl)
            left = qMax(left, child->x() + child->width());
        else
            right = qMin(right, child->x());
    }
    // The 2 pixels leave space for the frame paintEvent draws around each item. Left to right, a
    // bar 800 wide with its grip at 784 and first lamp at 600 takes right from 788 to 784 to 598,
    // giving a room of 592 from x = 6.
    for (QWidget* item : shownItems()) {
        if (rtl)
            left = qMax(left, item->x() + item->width() + 2);
        else
            right = qMin(right, item->x() - 2);
    }
    // Lamps that cover the whole bar give a width of 0, not a negative one.
    return QRect(left, 0, qMax(0, right - left), height());
}

QString VeltoStatusBar::shownMessage() const
{
    const QString message = currentMessage();
    return message.isEmpty() ? message : fontMetrics().elidedText(message, Qt::ElideRight, messageRoom().width());
}

void VeltoStatusBar::paintEvent(QPaintEvent* event)
{
    const QString message = currentMessage();
    // Without a message there is nothing to shorten, so the toolkit's own painting is enough.
    if (message.isEmpty()) {
        QStatusBar::paintEvent(event);
        return;
    }
    // As the toolkit paints the bar, but a message longer than its room is
    // shortened with an ellipsis instead of cut by the lamps.
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelStatusBar, &option, &painter, this);
    for (QWidget* item : shownItems()) {
        const QRect frame = item->geometry().adjusted(-2, -1, 2, 1);
        if (!event->rect().intersects(frame))
            continue;
        QStyleOption itemOption(0);
        itemOption.rect = frame;
        itemOption.palette = palette();
        itemOption.state = QStyle::State_None;
        style()->drawPrimitive(QStyle::PE_FrameStatusBarItem, &itemOption, &painter, item);
    }
    painter.setPen(palette().windowText().color());
    // AlignLeading follows the layout direction, so a right-to-left message starts at the right
    // edge of its room.
    painter.drawText(messageRoom(), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, shownMessage());
}
