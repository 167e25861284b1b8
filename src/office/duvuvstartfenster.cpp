/*
 * Builds the office's start page from nested layouts: the title band on top, and below it a raised
 * panel with the logo beside the phase buttons, then the version and the quit button. The button
 * group carries the phase numbers, so one connection serves all three buttons, and phaseButtons()
 * hands the group to other code. The logo is painted at run time and is static, so it can be had
 * without a start window.
 */
#include "duvuvstartfenster.h"

#include "duvuvapplication.h"
#include "frame/applicationwindow.h"
#include "frame/iconprovider.h"
#include "frame/veltotitle.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const int logoSize = 160;

} // namespace

DuvuvStartFenster::DuvuvStartFenster(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = new VeltoTitle(tr("Velto-Qt Redozazazeruv"), this);
    title->setObjectName(QStringLiteral("title"));
    layout->addWidget(title);
    auto* grid = new QGridLayout();
    layout->addLayout(grid);
    // The outer rows and columns share the spare space equally, which keeps the panel in cell (1,
    // 1) centred when the window grows.
    grid->setRowStretch(0, 10);
    grid->setRowStretch(2, 10);
    grid->setColumnStretch(0, 10);
    grid->setColumnStretch(2, 10);

    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    frame->setLineWidth(3);
    frame->setMidLineWidth(3);
    grid->addWidget(frame, 1, 1);
    auto* box = new QVBoxLayout(frame);
    box->setSpacing(0);

    auto* row = new QHBoxLayout();
    row->setSpacing(10);
    box->addLayout(row);
    auto* picture = new QLabel(frame);
    picture->setObjectName(QStringLiteral("logo"));
    picture->setPixmap(logo());
    row->addWidget(picture);
    auto* buttons = new QVBoxLayout();
    row->addLayout(buttons);
    m_group = new QButtonGroup(this);
    // The order here is the order on screen, not that of the ids (1, 3, 2). The texts are only
    // marked for translation and are translated by tr() in the loop.
    const struct
    {
        const char* text;
        int id;
    } phases[] = { { QT_TR_NOOP("Vorbereitung"), 1 }, { QT_TR_NOOP("Durchführung"), 3 }, { QT_TR_NOOP("Optionen"), 2 } };
    for (const auto& phase : phases) {
        auto* button = new QPushButton(tr(phase.text), frame);
        button->setObjectName(QStringLiteral("phase%1").arg(phase.id));
        buttons->addWidget(button);
        m_group->addButton(button, phase.id);
    }

    box->addWidget(new QLabel(QStringLiteral("<html><hr></html>"), frame));
    auto* versionRow = new QHBoxLayout();
    box->addLayout(versionRow);
    auto* version = new QLabel(tr("Version: ") + QLatin1String(officeVersion), frame);
    version->setObjectName(QStringLiteral("version"));
    versionRow->addWidget(version);
    versionRow->addStretch(5);
    auto* quit = new QPushButton(IconProvider::getIcon(IconClose), ApplicationWindow::actionText(99), frame);
    quit->setObjectName(QStringLiteral("quit"));
    versionRow->addWidget(quit);

    // Connected by name because the parent is known only as a QWidget; a missing or renamed
    // setMainWindow(int) shows up at run time, not when compiling.
    if (parent)
        connect(m_group, SIGNAL(buttonClicked(int)), parent, SLOT(setMainWindow(int)));
    connect(quit, &QPushButton::clicked, qApp, &QApplication::closeAllWindows);
}

QPixmap DuvuvStartFenster::logo()
{
    // A wheel with spokes under the program's initials.
    QPixmap pixmap(logoSize, logoSize);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The centre is (80, 90). With half the pen's width the rim reaches 66 pixels out, so it spans
    // y 24 to 156 and stays inside the pixmap.
    const QPointF centre(logoSize / 2.0, logoSize / 2.0 + 10);
    painter.setPen(QPen(QColor(0, 51, 102), 8));
    painter.drawEllipse(centre, 62.0, 62.0);
    painter.setPen(QPen(QColor(0, 51, 102), 2));
    // Twelve spokes, 30 degrees apart, fill the circle. save() and restore() make each rotation
    // start from zero instead of adding to the last one.
    for (int spoke = 0; spoke < 12; ++spoke) {
        painter.save();
        painter.translate(centre);
        painter.rotate(spoke * 30.0);
        painter.drawLine(QPointF(0, 0), QPointF(0, 58));
        painter.restore();
    }
    painter.setBrush(QColor(204, 0, 0));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(centre, 12.0, 12.0);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(22);
    painter.setFont(font);
    painter.setPen(QColor(204, 0, 0));
    painter.drawText(QRectF(0, 0, logoSize, 30), Qt::AlignCenter, QStringLiteral("VELTO"));
    // Painting ends before the pixmap is handed out, as the painter still works on it until then.
    painter.end();
    return pixmap;
}
