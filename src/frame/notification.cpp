#include "notification.h"

#include "core/usermessages.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const int popupWidth = 300;
// Distance from the right and bottom edges of the screen's free area, and
// from a title bar below.
const int margin = 10;
// The height of a window manager's title bar where the window system does
// not tell it (most take 24 to 40 pixels).
const int titleBarHeight = 40;
const int iconSize = 30;
const int iconSpacing = 10;
const int defaultMilliseconds = 30000;
const int clickMilliseconds = 100;
const qreal restingOpacity = 0.7;

QLabel* plainLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Texts from other stations must never be read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    return label;
}

// The title bars of the program's shown windows (not of menus, tool tips
// or frameless windows, such as other pop-ups): the band above each
// window's inside, as high as the window system's frame, or the usual title
// bar's height where that is more.
QList<QRect> titleBars()
{
    QList<QRect> bars;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        if (!window->isVisible() || (window->windowFlags() & Qt::FramelessWindowHint)
            || (type != Qt::Window && type != Qt::Dialog))
            continue;
        const QRect frame = window->frameGeometry();
        const QRect inside = window->geometry();
        const int height = std::max(titleBarHeight, inside.top() - frame.top());
        bars << QRect(frame.left(), inside.top() - height, frame.width(), height);
    }
    return bars;
}

} // namespace

Notification::Notification(const QIcon& icon, const QString& title, const QString& text,
                           int seconds, bool critical)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                           | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_Hover);

    QPalette pal = palette();
    const QColor textColour = critical ? QColor(Qt::red) : QColor(Qt::white);
    pal.setColor(QPalette::WindowText, textColour);
    pal.setColor(QPalette::Base, textColour);
    pal.setColor(QPalette::Window, QColor(QStringLiteral("#152233")));
    setPalette(pal);
    setAutoFillBackground(true);

    setFixedWidth(popupWidth);

    auto* layout = new QVBoxLayout(this);
    QLabel* titleLabel = plainLabel(QStringLiteral("title"), title, this);
    QFont bold;
    bold.setWeight(QFont::Bold);
    titleLabel->setFont(bold);
    layout->addWidget(titleLabel);

    auto* row = new QHBoxLayout;
    auto* iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("icon"));
    iconLabel->setPixmap(icon.pixmap(iconSize, iconSize));
    row->addWidget(iconLabel);
    row->addSpacing(iconSpacing);
    row->addWidget(plainLabel(QStringLiteral("text"), text, this));
    layout->addLayout(row);

    // The width is fixed, so the wrapped texts decide the height.
    ensurePolished();
    resize(popupWidth, heightForWidth(popupWidth));

    setWindowOpacity(restingOpacity);
    activeBefore = QApplication::activeWindow();
    place();
    show();

    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &Notification::finish);
    if (seconds < 0)
        timer.start(defaultMilliseconds);
    else if (seconds > 0)
        timer.start(seconds * 1000);
}

void Notification::place()
{
    QRect room = screenRoom(activeBefore);
    if (room.isEmpty()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            room = screen->availableGeometry();
    }
    QRect at(QPoint(), size());
    at.moveBottomRight(room.bottomRight() - QPoint(margin, margin));
    // Above each title bar the corner meets, and above one met there in
    // turn, up to the top of the free area.
    const QList<QRect> bars = titleBars();
    for (bool moved = true; moved && at.top() > room.top();) {
        moved = false;
        for (const QRect& bar : bars) {
            if (at.intersects(bar)) {
                at.moveBottom(bar.top() - margin);
                moved = true;
            }
        }
    }
    if (at.top() < room.top())
        at.moveTop(room.top());
    move(at.topLeft());
}

Notification* Notification::critical(const QString& title, const QString& text, int seconds)
{
    return new Notification(QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical), title, text,
                            qMax(seconds, 0), true);
}

Notification* Notification::warning(const QString& title, const QString& text, int seconds)
{
    return new Notification(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning), title, text, seconds,
                            false);
}

Notification* Notification::information(const QString& title, const QString& text, int seconds)
{
    return new Notification(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation), title, text,
                            seconds, false);
}

void Notification::finish()
{
    timer.stop();
    hide();
    deleteLater();
}

bool Notification::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::HoverEnter:
        setWindowOpacity(1.0);
        break;
    case QEvent::HoverLeave:
        setWindowOpacity(restingOpacity);
        break;
    case QEvent::MouseButtonPress:
        timer.start(clickMilliseconds);
        break;
    case QEvent::WindowActivate:
        // Where the window system activates the pop-up despite its hints,
        // the window that was active keeps the keyboard.
        if (activeBefore)
            activeBefore->activateWindow();
        break;
    default:
        break;
    }
    return QWidget::event(e);
}
