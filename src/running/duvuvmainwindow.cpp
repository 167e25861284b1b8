#include "duvuvmainwindow.h"

#include "core/basetext.h"
#include "core/usermessages.h"
#include "frame/helpviewer.h"
#include "frame/iconprovider.h"
#include "frame/veltotitle.h"
#include "officeservices.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A row of a stretch and the button.
void addButtonRow(QVBoxLayout* column, QPushButton* button)
{
    auto* row = new QHBoxLayout();
    row->addStretch();
    row->addWidget(button);
    column->addLayout(row);
}

} // namespace

DuvuvMainWindow::DuvuvMainWindow(const QString& title, DuvuvApplication* application, RorezarivIvezeDB* db,
                                 ReglementDB* reglement)
    : QWidget(nullptr), db(db), reglement(reglement), m_application(application)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_title = new VeltoTitle(title, this);
    m_title->setObjectName(QStringLiteral("title"));
    layout->addWidget(m_title);

    auto* row = new QHBoxLayout();
    row->setContentsMargins(5, 0, 5, 5);
    layout->addLayout(row);

    auto* left = new QVBoxLayout();
    m_leftColumn = left;
    row->addLayout(left);
    m_buttonColumn = new QWidget(this);
    m_buttonColumn->setObjectName(QStringLiteral("buttonColumn"));
    left->addWidget(m_buttonColumn);
    left->addStretch(10);

    m_printButton = new QPushButton(IconProvider::getIcon(IconPrint), baseText(77), this);
    m_printButton->setObjectName(QStringLiteral("printButton"));
    addButtonRow(left, m_printButton);
    auto* helpButton = new QPushButton(IconProvider::getIcon(IconHelp), baseText(76), this);
    helpButton->setObjectName(QStringLiteral("helpButton"));
    addButtonRow(left, helpButton);
    auto* backButton = new QPushButton(IconProvider::getIcon(IconMainMenu), tr("Hauptmenü"), this);
    backButton->setObjectName(QStringLiteral("mainMenuButton"));
    addButtonRow(left, backButton);
    connect(helpButton, &QPushButton::clicked, this, &DuvuvMainWindow::help);
    connect(backButton, &QPushButton::clicked, this, &DuvuvMainWindow::close);

    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    row->addWidget(m_mdiArea, 30);
    m_mdiArea->viewport()->installEventFilter(this);

    if (const auto& attach = officeServices().attachPhaseWindow)
        attach(this, application);
}

DuvuvMainWindow::~DuvuvMainWindow() = default;

void DuvuvMainWindow::columnTakesTheRoom()
{
    // The stretch below the column gives way to it.
    m_leftColumn->setStretch(m_leftColumn->indexOf(m_buttonColumn) + 1, 0);
    m_leftColumn->setStretchFactor(m_buttonColumn, 10);
}

void DuvuvMainWindow::fillArea(QMdiSubWindow* window)
{
    const auto known = std::find_if(m_filling.begin(), m_filling.end(),
                                     [window](const Filling& filling) { return filling.window == window; });
    if (known != m_filling.end()) {
        fit(*known);
        return;
    }
    m_filling.erase(std::remove_if(m_filling.begin(), m_filling.end(),
                                   [](const Filling& filling) { return !filling.window; }),
                    m_filling.end());
    // It opens at the area's origin, in view: the area scrolls there (with
    // the other sub-windows).
    m_mdiArea->horizontalScrollBar()->setValue(0);
    m_mdiArea->verticalScrollBar()->setValue(0);
    m_filling.append(Filling{window, QRect()});
    fit(m_filling.last());
    connect(window, &QMdiSubWindow::windowStateChanged, this,
            [this, window](Qt::WindowStates before, Qt::WindowStates now) {
                const Qt::WindowStates notNormal = Qt::WindowMinimized | Qt::WindowMaximized;
                if ((before & notNormal) && !(now & notNormal))
                    fillArea(window);
            });
}

void DuvuvMainWindow::fit(Filling& filling)
{
    QMdiSubWindow* window = filling.window;
    if (!window || (window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
        return;
    // At the area's origin as the operator scrolled it: where it is larger
    // than the part in view, what the operator scrolled out of view stays
    // so, and the scroll bars keep telling it.
    const QPoint corner(-m_mdiArea->horizontalScrollBar()->value(), -m_mdiArea->verticalScrollBar()->value());
    window->setGeometry(QRect(corner, m_mdiArea->viewport()->size().expandedTo(window->minimumSizeHint())));
    filling.placed = window->geometry();
}

bool DuvuvMainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_mdiArea->viewport() && event->type() == QEvent::Resize) {
        // Either the area changed size, or scroll bars came or went: those
        // of a filling window's least size, or of a window moved by hand.
        const bool areaResized = m_mdiArea->size() != m_areaSize;
        m_areaSize = m_mdiArea->size();
        for (Filling& filling : m_filling) {
            if (filling.window && (areaResized || filling.window->geometry() == filling.placed))
                fit(filling);
        }
    }
    return QWidget::eventFilter(watched, event);
}

int DuvuvMainWindow::execDialog(QDialog* dialog, Opening opening)
{
    int result = -1;
    if (dialog) {
        QMdiSubWindow* sub = m_mdiArea->addSubWindow(dialog, Qt::Dialog);
        if (opening == Opening::FillingTheArea)
            fillArea(sub);
        connect(dialog, &QObject::destroyed, sub, &QWidget::close);
        // The dialog goes when its run ends; closing it inside the run only
        // ends the run, so the runner never sees it deleted.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        QPointer<QDialog> guard(dialog);
        // Quitting the program during the run destroys this window (and the
        // dialog with it) before the run returns.
        QPointer<DuvuvMainWindow> self(this);
        m_buttonColumn->setEnabled(false);
        result = runDialog(*dialog);
        if (!self)
            return result;
        m_buttonColumn->setEnabled(true);
        delete guard.data();
    }
    emit updateWettkampf();
    return result;
}

bool DuvuvMainWindow::close()
{
    if (!m_buttonColumn->isEnabled()) {
        UserPrompt prompt;
        prompt.title = QStringLiteral("Rorezariviveze");
        prompt.text = tr("Die aktuelle Aktion kann nicht unterbrochen werden!<br><br><b>Sie müssen die laufende "
                         "Aktion erst abschließen bevor Sie zum Hauptmenü wechseln können!</b>");
        prompt.icon = QMessageBox::Information;
        prompt.parent = this;
        askUser(prompt);
        return false;
    }
    m_mdiArea->closeAllSubWindows();
    emit openStartWindow();
    return true;
}

void DuvuvMainWindow::help()
{
    QString anchor = QString::fromLatin1(metaObject()->className());
    if (QMdiSubWindow* active = m_mdiArea->activeSubWindow()) {
        if (QWidget* widget = active->widget())
            anchor += QLatin1Char('_') + QString::fromLatin1(widget->metaObject()->className());
    }
    qDebug("anchor=%s", qPrintable(anchor));
    HelpViewer::showHelp(anchor);
    if (HelpViewer* viewer = HelpViewer::viewer())
        viewer->setWindowIcon(windowIcon());
}
