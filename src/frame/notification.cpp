#include "notification.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const int popupWidth = 300;
// Distance of the left edge from the screen's right edge.
const int rightOffset = 309;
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

    int x = 0;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        x = area.right() - area.left() - rightOffset;
    }
    move(x, 0);

    setWindowOpacity(restingOpacity);
    activeBefore = QApplication::activeWindow();
    show();

    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &Notification::finish);
    if (seconds < 0)
        timer.start(defaultMilliseconds);
    else if (seconds > 0)
        timer.start(seconds * 1000);
}

void Notification::critical(const QString& title, const QString& text, int seconds)
{
    new Notification(QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical), title,
                     text, qMax(seconds, 0), true);
}

void Notification::warning(const QString& title, const QString& text, int seconds)
{
    new Notification(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning), title,
                     text, seconds, false);
}

void Notification::information(const QString& title, const QString& text, int seconds)
{
    new Notification(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation),
                     title, text, seconds, false);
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
