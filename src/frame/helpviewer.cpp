/*
 * Shows HTML help pages in a single window that is made on demand. The static functions reach it
 * through sharedViewer(), which also registers its deletion. setSource chooses the page while
 * showHelp only scrolls and shows, so the page has to be loaded before an anchor in it can be
 * found. A language change and a "setlang" anchor both take the bare file name of the current page
 * and load it again through setSource, which rebuilds the search paths from the current language.
 */
#include "helpviewer.h"

#include "iconprovider.h"

#include "core/helpers.h"
#include "core/languageregistry.h"
#include "core/programfolder.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

namespace {

HelpViewer* shared = nullptr;

// The viewer stays for the whole run; it goes with the application.
void deleteSharedViewer()
{
    delete shared;
    // Resetting the pointer keeps viewer() from handing out a deleted window.
    shared = nullptr;
}

QPushButton* iconButton(int iconId, const char* name)
{
    auto* button = new QPushButton(IconProvider::getIcon(iconId), QString());
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

HelpViewer::HelpViewer()
{
    setObjectName(QStringLiteral("HelpViewer"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    auto* row = new QHBoxLayout();
    layout->addLayout(row);
    setWindowTitle(QString::asprintf("%s HelpViewer", "Kavo2008-Qt"));

    m_backButton = iconButton(IconPrevious, "backButton");
    // Both buttons start disabled because there is no history yet; the browser's two availability
    // signals switch them later.
    m_backButton->setEnabled(false);
    m_forwardButton = iconButton(IconNext, "forwardButton");
    m_forwardButton->setEnabled(false);
    QPushButton* homeButton = iconButton(IconHome, "homeButton");
    m_searchLabel = new QLabel();
    m_searchEdit = new QLineEdit();
    m_searchEdit->setObjectName(QStringLiteral("searchEdit"));
    row->addWidget(m_backButton);
    row->addWidget(m_forwardButton);
    row->addWidget(homeButton);
    row->addStretch();
    row->addSpacing(20);
    row->addWidget(m_searchLabel);
    row->addWidget(m_searchEdit);
    row->addSpacing(10);
    connect(m_searchEdit, &QLineEdit::returnPressed, this, &HelpViewer::search);

    m_browser = new QTextBrowser();
    m_browser->setObjectName(QStringLiteral("browser"));
    m_browser->setOpenExternalLinks(true);
    m_browser->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    layout->addWidget(m_browser);

    connect(m_browser, &QTextBrowser::backwardAvailable, this, &HelpViewer::setBackwardAvailable);
    connect(m_browser, &QTextBrowser::forwardAvailable, this, &HelpViewer::setForwardAvailable);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpViewer::checkAnchorClicked);
    connect(m_backButton, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forwardButton, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(homeButton, &QPushButton::clicked, m_browser, &QTextBrowser::home);

    retranslate();
    resize(640, 700);
    m_browser->setFocus();
}

HelpViewer* HelpViewer::sharedViewer()
{
    if (!shared) {
        shared = new HelpViewer();
        qAddPostRoutine(deleteSharedViewer);
    }
    return shared;
}

HelpViewer* HelpViewer::viewer()
{
    return shared;
}

void HelpViewer::showHelp(const QString& anchor)
{
    qDebug("HelpViewer::showHelp %s", qPrintable(anchor));
    HelpViewer* help = sharedViewer();
    if (!anchor.isEmpty())
        help->m_browser->scrollToAnchor(anchor);
    // Only the minimized flag is cleared, so a window that was maximized before comes back
    // maximized.
    if (help->isMinimized())
        help->setWindowState(help->windowState() & ~Qt::WindowMinimized);
    help->show();
    help->raise();
}

void HelpViewer::showHelp(const char* anchor)
{
    showHelp(anchor ? fromText(anchor) : QString());
}

void HelpViewer::setSource(const QString& fileName)
{
    HelpViewer* help = sharedViewer();
    qDebug("HelpViewer::setSource %s", qPrintable(fileName));
    const LanguageEntry* language = LanguageRegistry::current();
    // "." stands for the folder that holds the language folders.
    help->m_browser->setSearchPaths({ languagePath(language->folder), languagePath(QString()),
                                      languagePath(language->fbsLanguage.toUpper()),
                                      languagePath(QStringLiteral("DE")) });
    // The same page again is read anew: it may come from another folder now.
    const QUrl url = QUrl::fromLocalFile(fileName);
    // The source is compared as the URL that was set, not as the file found through the search
    // paths. Setting a URL that is already current would not read the file again, hence reload().
    if (help->m_browser->source() == url)
        help->m_browser->reload();
    else
        help->m_browser->setSource(url);
}

void HelpViewer::setBackwardAvailable(bool available)
{
    m_backButton->setEnabled(available);
}

void HelpViewer::setForwardAvailable(bool available)
{
    m_forwardButton->setEnabled(available);
}

void HelpViewer::search()
{
    const QString text = m_searchEdit->text();
    // The search runs forward from the cursor and, without a hit, once more from the top, so
    // repeated Return presses go round through the hits. When the text occurs nowhere, the cursor
    // is left at the start.
    if (m_browser->find(text))
        return;
    m_browser->moveCursor(QTextCursor::Start);
    m_browser->find(text);
}

// Ordinary links are left to the browser: local files open in it, web
// addresses in the desktop's browser. A "setlang" link reloads the page under
// the current language, read anew from disk.
void HelpViewer::checkAnchorClicked(const QUrl& anchor)
{
    if (anchor.isLocalFile() || anchor.scheme().compare(QLatin1String("setlang"), Qt::CaseInsensitive) != 0)
        return;
    const QString page = currentFileName();
    setSource(page);
    QTextBrowser* browser = m_browser;
    // The step over another source makes the browser leave the page, so the second call loads it
    // instead of finding it already current. Both calls are queued in this order and run once
    // control is back in the event loop; with the browser as context they are dropped if it is
    // deleted first.
    QTimer::singleShot(0, browser, [browser] { browser->setSource(QUrl(QStringLiteral("dummy"))); });
    QTimer::singleShot(0, browser, [browser, page] { browser->setSource(QUrl::fromLocalFile(page)); });
}

void HelpViewer::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        qDebug("HelpViewer::changeEvent %s", qPrintable(LanguageRegistry::current()->folder));
        retranslate();
        // The name is read from the browser's source, so it must be taken before "dummy" replaces
        // that. setSource then sees a different URL and loads the page with new search paths; the
        // registry must already name the new language when this event arrives.
        const QString page = currentFileName();
        setSource(QStringLiteral("dummy"));
        setSource(page);
    }
    QFrame::changeEvent(event);
}

void HelpViewer::retranslate()
{
    m_searchLabel->setText(tr("Suchtext:  "));
}

QString HelpViewer::currentFileName() const
{
    // Dropping the folder lets the search paths decide anew which language's copy of the page is
    // loaded.
    return QFileInfo(m_browser->source().path()).fileName();
}
