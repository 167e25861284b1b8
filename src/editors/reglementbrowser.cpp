/*
 * Shows the rules text of the current language and decides for each clicked link whether it is
 * played as an animation, shown as text or handed to the desktop. The text view and one label take
 * turns in the same place: the label carries an animation or a notice, and hideMovie() leads back
 * from both. A hidden label therefore means that the text is up, and a visible slider marks an
 * animation. The scroll position saved at a click is restored on the way back. The PDF button
 * works apart from this, through list files and prompts only.
 */
#include "reglementbrowser.h"

#include "core/basetext.h"
#include "core/programfolder.h"
#include "core/siteaddresses.h"
#include "core/usermessages.h"
#include "frame/iconprovider.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMovie>
#include <QScrollBar>
#include <QSlider>
#include <QTextBrowser>
#include <QTextCodec>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const int noticeMilliseconds = 5000;
const int pdfPictureSize = 64;

QToolButton* iconButton(int iconId, const char* objectName)
{
    auto* button = new QToolButton;
    button->setObjectName(QLatin1String(objectName));
    button->setIcon(IconProvider::getIcon(iconId));
    return button;
}

// The URLs of a list file: one a line, trimmed, up to the first empty line.
QStringList readUrlList(const QString& path)
{
    QStringList urls;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return urls;
    QTextStream stream(&file);
    stream.setCodec(QTextCodec::codecForName("UTF-8"));
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        if (line.isEmpty())
            break;
        urls << line;
    }
    return urls;
}

// Tab, line feed, vertical tab, form feed and carriage return.
bool isWhiteSpace(uchar c)
{
    return c >= 9 && c <= 13;
}

} // namespace

ReglementBrowser::ReglementBrowser(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 5, 0, 5);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 5, 0, 5);
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("title"));
    header->addWidget(m_title);
    header->addSpacing(10);
    QToolButton* backButton = iconButton(IconPrevious, "backButton");
    connect(backButton, &QToolButton::clicked, this, &ReglementBrowser::back);
    header->addWidget(backButton);
    QToolButton* forwardButton = iconButton(IconNext, "forwardButton");
    connect(forwardButton, &QToolButton::clicked, this, &ReglementBrowser::forward);
    header->addWidget(forwardButton);
    header->addStretch();

    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setObjectName(QStringLiteral("speedSlider"));
    m_slider->setRange(30, 200);
    m_slider->setTickInterval(25);
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_slider->setValue(100);
    m_slider->hide();
    header->addWidget(m_slider);

    m_searchBar = new QWidget;
    m_searchBar->setObjectName(QStringLiteral("searchBar"));
    auto* search = new QHBoxLayout(m_searchBar);
    search->setContentsMargins(0, 0, 0, 0);
    search->setSpacing(0);
    search->addSpacing(20);
    m_searchEdit = new QLineEdit;
    m_searchEdit->setObjectName(QStringLiteral("searchEdit"));
    search->addWidget(m_searchEdit, 10);
    QToolButton* searchButton = iconButton(IconFind, "searchButton");
    search->addWidget(searchButton);
    auto* pdfButton = iconButton(IconPdf, "pdfButton");
    m_pdfButton = pdfButton;
    search->addWidget(pdfButton);
    header->addWidget(m_searchBar, 10);
    layout->addLayout(header);

    m_text = new QTextBrowser;
    m_text->setObjectName(QStringLiteral("textView"));
    // With this off a click only emits anchorClicked, so that sourceChanged() and not the view
    // decides what happens to a link.
    m_text->setOpenLinks(false);
    layout->addWidget(m_text);

    m_label = new QLabel;
    m_label->setObjectName(QStringLiteral("movieLabel"));
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_label->hide();
    layout->addWidget(m_label);

    m_movie = new QMovie(this);
    m_noticeTimer = new QTimer(this);
    m_noticeTimer->setSingleShot(true);
    connect(m_noticeTimer, &QTimer::timeout, this, &ReglementBrowser::hideMovie);

    connect(m_slider, &QSlider::valueChanged, this, &ReglementBrowser::setSpeed);
    connect(m_searchEdit, &QLineEdit::returnPressed, this, &ReglementBrowser::searchForward);
    connect(searchButton, &QToolButton::clicked, this, &ReglementBrowser::searchForward);
    connect(pdfButton, &QToolButton::clicked, this, &ReglementBrowser::pdf);
    connect(m_text, &QTextBrowser::anchorClicked, this, &ReglementBrowser::sourceChanged);

    retranslate();
    languageChanged();
}

ReglementBrowser::~ReglementBrowser() = default;

void ReglementBrowser::retranslate()
{
    m_title->setText(QStringLiteral("<font size=+2>") + tr("Erläuterungen") + QStringLiteral("</font>"));
    m_searchEdit->setPlaceholderText(tr("Suche in der Beschreibung"));
    m_pdfButton->setToolTip(tr("Öffnet das offizielle PDF-Reglement"));
}

QString ReglementBrowser::languageFolder()
{
    return languagePath(baseText(87));
}

QString ReglementBrowser::rulesWebPage()
{
    return siteAddress(Site::RulesWebPage);
}

void ReglementBrowser::languageChanged()
{
    const QString path = QFileInfo(QDir(languageFolder()), QStringLiteral("Reglement.html")).absoluteFilePath();
    const QUrl url = QUrl::fromLocalFile(path);
    qDebug("ReglementBrowser::languageChanged() :%s", qPrintable(url.toString()));
    // setSource() does not read a page again that is already shown, so the same address has to be
    // reloaded to take in a changed file.
    if (m_text->source() == url)
        m_text->reload();
    else
        m_text->setSource(url);
}

void ReglementBrowser::showUebung(const QString& uebung)
{
    // First, because it puts the saved scroll position back; after scrollToAnchor() it would undo
    // the jump to the exercise.
    hideMovie();
    if (m_reload)
        languageChanged();
    m_reload = false;
    m_text->scrollToAnchor(uebung);
}

void ReglementBrowser::sourceChanged(QUrl src)
{
    // Each local link is offered to the movie, whose isValid() below tells an animation from other
    // files; an address elsewhere clears the file name.
    m_movie->setFileName(src.isLocalFile() ? src.toLocalFile() : QString());
    const QScrollBar* scroll = m_text->verticalScrollBar();
    m_savedScroll = scroll ? scroll->value() : -1;

    if (src.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0) {
        qDebug("URL is not a file");
        openExternal(src);
        return;
    }
    if (!QFileInfo::exists(src.toLocalFile())) {
        openExternal(webPageOf(src));
        return;
    }
    if (m_movie->isValid()) {
        // A notice still counting down would otherwise end the animation through hideMovie().
        m_noticeTimer->stop();
        m_text->hide();
        m_searchBar->hide();
        // Label and slider come before scaleMovie(), which returns at once while either is hidden.
        m_label->show();
        m_slider->show();
        // Makes the first frame current, so that scaleMovie() has a picture to measure.
        m_movie->jumpToFrame(0);
        scaleMovie();
        // Each animation starts with the slider at normal speed: one left at 150 moves back and so
        // calls setSpeed(100); one standing at 100 emits nothing.
        m_slider->setValue(100);
        m_movie->start();
        return;
    }
    // Asked after the movie test, since an animation file holds control characters too.
    if (isBinary(src))
        openExternal(src);
    else
        m_text->setSource(src);
}

bool ReglementBrowser::isBinary(const QUrl& link)
{
    if (link == m_lastLink)
        return m_binary;
    m_lastLink = link;
    QFile file(link.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return m_binary;
    m_binary = false;
    // Of a full 1024 bytes the loop looks at indexes 1022 down to 0. With one byte or none the
    // start index is negative, no byte is looked at and the file counts as text.
    const QByteArray head = file.peek(1024);
    // The last byte may be the first half of something cut off.
    for (int i = head.size() - 2; i >= 0; --i) {
        // Unsigned, so that bytes from 128 on, such as those of an umlaut in UTF-8, do not turn
        // negative and pass for control characters.
        const uchar c = uchar(head.at(i));
        if (c <= 31 && !isWhiteSpace(c)) {
            m_binary = true;
            break;
        }
    }
    return m_binary;
}

QUrl ReglementBrowser::webPageOf(const QUrl& link) const
{
    // Cuts the path down to the part below the language folders. With the base "/data/lang/" the
    // path "/data/lang/XX/a.pdf" becomes "XX/a.pdf"; with "C:/lang/" so does "/C:/lang/XX/a.pdf".
    // A path outside the base only loses its leading slash.
    QString path = link.path(QUrl::FullyDecoded);
    if (path.startsWith(QLatin1Char('/'))) {
        // A local path, also in the form "/C:/..." of a drive letter.
        const QString base = QDir::fromNativeSeparators(languageBaseFolder()) + QLatin1Char('/');
        if (path.startsWith(base))
            path = path.mid(base.size());
        else if (path.mid(1).startsWith(base))
            path = path.mid(base.size() + 1);
        else
            path = path.mid(1);
    }
    QUrl page(rulesWebPage());
    QString folder = page.path(QUrl::FullyDecoded);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // Both parts were read fully decoded; a percent sign in a file name is therefore a plain
    // character here and not the start of an escape.
    page.setPath(folder + path, QUrl::DecodedMode);
    return page;
}

void ReglementBrowser::openExternal(const QUrl& url)
{
    if (openDesktopUrl(url)) {
        showNotice(tr("<html>Das Programm zur Darstellung wird gestart.<br><br>Es kann einen Moment daueren.<br><br>"
                      "Prüfen Sie bitte ob das Programm bereits <b>geöffnet aber minimiert</b> ist, <br>"
                      "dann wird es u.U. <b>nicht angezeigt</b>!"));
    } else {
        showNotice(QStringLiteral("<html>< font size=\"+1\" color=\"red\">")
                   + tr("Auf Ihrem Computer konnte <b>kein Programm zur Darstellung</b><br>von: %1<br>"
                        "gefunden werden.")
                         .arg(url.path(QUrl::FullyDecoded).toHtmlEscaped()));
    }
}

void ReglementBrowser::showNotice(const QString& notice)
{
    m_text->hide();
    m_label->setText(notice);
    m_label->show();
    qDebug("%s", qPrintable(notice));
    m_noticeTimer->start(noticeMilliseconds);
}

bool ReglementBrowser::hideMovie()
{
    // isHidden() reports an explicit hide(), so the answer holds also while the browser as a whole
    // is not on screen. The result tells back() and forward() whether the press was used up by
    // closing something.
    if (m_label->isHidden())
        return false;
    m_noticeTimer->stop();
    m_movie->stop();
    m_slider->hide();
    m_searchBar->show();
    m_label->hide();
    m_label->setScaledContents(false);
    m_label->clear();
    // The next notice gets the room it needs, whatever the last animation
    // was fitted to.
    m_label->setMinimumSize(0, 0);
    m_label->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_text->show();
    // -1 until a first link was clicked: the text then stays where it is.
    if (m_savedScroll != -1)
        m_text->verticalScrollBar()->setValue(m_savedScroll);
    return true;
}

void ReglementBrowser::back()
{
    // A press while an animation or notice is up only closes it; the history moves with the next
    // press.
    if (!hideMovie())
        m_text->backward();
}

void ReglementBrowser::forward()
{
    if (!hideMovie())
        m_text->forward();
}

void ReglementBrowser::setSpeed(int percent)
{
    m_movie->setSpeed(qMax(1, percent));
}

void ReglementBrowser::searchForward()
{
    const QString text = m_searchEdit->text();
    if (m_text->find(text))
        return;
    // Once more from the start; a text found nowhere leaves cursor and view.
    const QTextCursor found = m_text->document()->find(text, 0);
    if (found.isNull())
        return;
    m_text->setTextCursor(found);
    m_text->ensureCursorVisible();
}

void ReglementBrowser::scaleMovie()
{
    // Only an animation is fitted; a notice keeps its text.
    if (m_label->isHidden() || m_slider->isHidden())
        return;
    m_label->clear();
    QSize frame = m_movie->currentPixmap().size();
    if (frame.isEmpty())
        frame = m_movie->frameRect().size();
    if (!frame.isEmpty()) {
        // The smaller ratio lets both sides fit, with 20 pixels of width and 60 of height kept
        // free. A browser of 820 by 360 and a frame of 400 by 300 give 2 and 1, so the animation
        // stays at 400 by 300.
        const double factor = qMin(double(width() - 20) / frame.width(), double(height() - 60) / frame.height());
        // A browser narrower than 20 or lower than 60 pixels makes the factor negative; the size
        // is then 0.
        const int w = qMax(0, int(frame.width() * factor));
        const int h = qMax(0, int(frame.height() * factor));
        // The fitted size is the most the label takes, not its least, so
        // that the browser can shrink again and refit it.
        m_label->setMinimumSize(0, 0);
        m_label->setMaximumSize(w, h);
        qDebug("setScaledSize: %dx%d", w, h);
        m_label->setScaledContents(true);
    }
    m_label->setMovie(m_movie);
}

void ReglementBrowser::pdf()
{
    UserPrompt prompt;
    prompt.kind = UserPrompt::Message;
    prompt.title = windowTitle();
    prompt.text = baseText(80);
    prompt.icon = QMessageBox::NoIcon;
    prompt.buttons = QMessageBox::NoButton;
    prompt.defaultButton = QMessageBox::NoButton;
    prompt.parent = this;
    const QSize size(pdfPictureSize, pdfPictureSize);
    for (int id : { int(IconUnicycle), int(IconCycle) }) {
        // pixmap() may return less than the size asked for but no more, so a small icon is scaled
        // up to the full 64 pixels.
        const QPixmap picture = IconProvider::getIcon(id).pixmap(size).scaled(size, Qt::KeepAspectRatio,
                                                                             Qt::SmoothTransformation);
        prompt.actions.append(PromptButton(QString(), QIcon(picture), size));
    }
    prompt.defaultAction = 1;
    // The position in prompt.actions: 0 is the unicycle, 1 the cycle, in the order appended above.
    // Each other result counts as unicycling.
    const bool cycling = askUser(prompt).action == 1;
    const QString listFile = cycling ? QStringLiteral("Reglement.url") : QStringLiteral("Einrad.url");

    QString folder = languageFolder();
    QString path = QDir(folder).absoluteFilePath(listFile);
    qDebug("%s", qPrintable(path));
    if (!QFileInfo::exists(path)) {
        // The folder changes with the list file, because openPdfList() looks for local copies in
        // it.
        folder = languagePath(QStringLiteral("GB"));
        path = QDir(folder).absoluteFilePath(listFile);
    }
    if (!QFileInfo::exists(path)) {
        tellUser(tr("Das original PDF-Dokument steht für die gewählte Sprache nicht zur Verfügung.<br>"));
        return;
    }
    openPdfList(folder, path);
}

void ReglementBrowser::openPdfList(const QString& folder, const QString& listFile)
{
    for (const QString& line : readUrlList(listFile)) {
        const QUrl listed(line);
        // An address ending in "/docs/rules.pdf" gives "rules.pdf"; one ending in a slash gives an
        // empty name, which is kept from being looked up as a file.
        const QString fileName = QFileInfo(listed.path(QUrl::FullyDecoded)).fileName();
        const QString local = QDir(folder).absoluteFilePath(fileName);
        QUrl target = listed;
        if (!fileName.isEmpty() && QFileInfo(local).isFile()) {
            target = QUrl::fromLocalFile(local);
        } else if (fileName.endsWith(QLatin1String("pdf"), Qt::CaseInsensitive)) {
            tellUser(tr("Das Reglement wird jetzt von der offiziellen Homepage geladen und im Browser geöffnet."
                        "<br><br>Wenn Sie das Dokument unter:<br><b>%1</b><br>speichern, steht es ihnen später "
                        "auch 'offline' zur Verfügung.")
                         .arg(local.toHtmlEscaped()));
        }
        if (!openDesktopUrl(target)) {
            tellUser(tr("Auf Ihrem Rechner ist kein geeignetes Programm zum Öffnen von PDF-Dokumenten registriert."
                        "<br>Sie finden das PDF-Dokument unter: <br><br><b>'%1'</b></html>")
                         .arg(local.toHtmlEscaped()));
        }
    }
}

void ReglementBrowser::tellUser(const QString& text)
{
    UserPrompt prompt;
    prompt.kind = UserPrompt::Message;
    prompt.title = windowTitle();
    prompt.text = text;
    prompt.icon = QMessageBox::Information;
    prompt.parent = this;
    askUser(prompt);
}

void ReglementBrowser::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // By now width() and height() are the new ones; while the text or a notice is up the call
    // changes nothing.
    scaleMovie();
}

void ReglementBrowser::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        qDebug("languageChanged: %s", "ReglementBrowser");
        // Texts set from code do not follow a translator by themselves, and the rules page lies in
        // a folder of its own for each language.
        retranslate();
        languageChanged();
    }
    QWidget::changeEvent(event);
}
