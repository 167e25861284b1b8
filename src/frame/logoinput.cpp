/*
 * Holds one picture and lets it come and go by file, clipboard, mouse and drag. Whatever the
 * source, a new picture passes through setLogo(const QPixmap&), which limits its size, stores it
 * in m_logo, redraws the box and emits the signal; removing is the same path with a null pixmap.
 * The box shows a scaled copy, while copying, dragging out and logoData() use the stored picture.
 * The mouse handlers share m_pressPoint to tell a click from a drag, a null point meaning that no
 * press is pending.
 */
#include "logoinput.h"

#include "core/basetext.h"
#include "core/usermessages.h"
#include "frame/iconprovider.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDebug>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>

namespace {

const char* const dragFormat = "image/png";
const int textDelete = 67;
const int textCopy = 69;
const int textPaste = 71;

// An empty path, which toLocalFile() gives for a URL that is no local file, yields false, and so
// does a folder.
bool namesExistingFile(const QString& path)
{
    const QFileInfo info(path.trimmed());
    return info.exists() && info.isFile();
}

// Looks for the word anywhere, so it serves a single format as well as a joined list of them;
// "application/x-qt-image" matches too.
bool isImageFormat(const QString& format)
{
    return format.contains(QLatin1String("image"), Qt::CaseInsensitive);
}

} // namespace

// The label handles neither mouse nor drop events itself. They arrive at this widget, whose
// handlers compare the position with the label's geometry.
LogoInput::LogoInput(QWidget* parent, const QSize& displaySize, bool withButtons)
    : QWidget(parent), m_displaySize(displaySize)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_box = new QLabel(this);
    m_box->setObjectName(QStringLiteral("logoBox"));
    QPalette palette;
    const QColor paper(QStringLiteral("#FEFEFE"));
    palette.setColor(QPalette::Button, paper);
    palette.setColor(QPalette::Window, paper);
    palette.setColor(QPalette::Base, paper);
    m_box->setPalette(palette);
    m_box->setAutoFillBackground(true);
    m_box->setFocusPolicy(Qt::NoFocus);
    m_box->setFrameStyle(QFrame::Panel);
    m_box->setLineWidth(1);
    m_box->setAlignment(Qt::AlignCenter);
    m_box->setToolTip(tr("Bild per Drag&Drop oder über das Contextmenü einfügen"));
    layout->addWidget(m_box);
    m_box->setFixedSize(m_displaySize);
    showLogo();

    if (withButtons) {
        layout->addStretch(10);
        auto* open = new QPushButton(IconProvider::getIcon(IconFolder), QString(), this);
        open->setObjectName(QStringLiteral("openButton"));
        open->setToolTip(tr("Öffnet Dialog zur Dateiauswahl"));
        connect(open, &QPushButton::clicked, this, &LogoInput::loadLogo);
        layout->addWidget(open);
        auto* remove = new QPushButton(IconProvider::getIcon(IconDelete), QString(), this);
        remove->setObjectName(QStringLiteral("removeButton"));
        remove->setToolTip(tr("Löscht as Logo"));
        connect(remove, &QPushButton::clicked, this, &LogoInput::removeLogo);
        layout->addWidget(remove);
    }
    // Without this Qt delivers no drag or drop events to the widget.
    setAcceptDrops(true);
}

bool LogoInput::maxSizeApplies() const
{
    return m_maxSize.width() >= 0 && m_maxSize.height() >= 0;
}

void LogoInput::showLogo()
{
    if (!m_logo.isNull()) {
        // Small pictures are enlarged too: in a 100x100 box a 400x200 logo shows as 100x50 and a
        // 20x10 one also as 100x50. The stored logo is not touched.
        m_box->setPixmap(m_logo.scaled(m_displaySize, Qt::KeepAspectRatio, Qt::FastTransformation));
        return;
    }
    QString text = QStringLiteral("LOGO");
    if (maxSizeApplies())
        text += QString::asprintf("\n%dx%d", m_maxSize.width(), m_maxSize.height());
    m_box->setText(text);
}

void LogoInput::setLogo(const QPixmap& pixmap)
{
    m_logo = pixmap;
    // One side over the limit is enough: with a maximum of 200x100, a 400x100 picture becomes
    // 200x50. A null pixmap measures 0x0, so it is never scaled and is stored as it is.
    if (maxSizeApplies() && (pixmap.width() > m_maxSize.width() || pixmap.height() > m_maxSize.height()))
        m_logo = pixmap.scaled(m_maxSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    showLogo();
    // Sent after storing, so a receiver that calls logoData() gets the new picture.
    emit logoChanged(m_logo);
}

void LogoInput::setLogo(const QByteArray& data)
{
    QPixmap pixmap;
    pixmap.loadFromData(data);
    setLogo(pixmap);
}

void LogoInput::setMaxSize(const QSize& size)
{
    m_maxSize = size;
    // The placeholder text names the maximum size, so it has to be drawn again.
    showLogo();
}

void LogoInput::setDisplaySize(const QSize& size)
{
    m_displaySize = size;
    m_box->setFixedSize(size);
    showLogo();
}

QByteArray LogoInput::logoData(const char* format) const
{
    QByteArray bytes;
    if (m_logo.isNull())
        return bytes;
    // The buffer writes straight into bytes, so nothing has to be copied out after saving.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    m_logo.save(&buffer, format ? format : "PNG");
    return bytes;
}

void LogoInput::loadLogo()
{
    UserPrompt prompt;
    prompt.kind = UserPrompt::OpenFile;
    prompt.title = tr("Open File");
    prompt.directory = QDir::currentPath();
    prompt.filter = tr("Images (*.png *.xpm *.jpg *.gif)");
    prompt.parent = this;
    const QString path = askUser(prompt).path;
    // An empty path leaves the present logo alone, whereas a chosen file that does not decode
    // gives a null pixmap and empties the field.
    if (path.isEmpty())
        return;
    setLogo(QPixmap(path));
}

void LogoInput::removeLogo()
{
    setLogo(QPixmap());
}

// Just remembers where a left press on the box began; the move or the release decides what it
// means. Any other press forgets it.
void LogoInput::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_box->geometry().contains(event->pos()))
        m_pressPoint = event->pos();
    else
        m_pressPoint = QPoint();
}

void LogoInput::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || m_pressPoint.isNull()) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // The distance is the horizontal plus the vertical way: with a start distance of 10, a move by
    // (6, 3) still counts as part of a click and one by (6, 4) starts the drag.
    if ((event->pos() - m_pressPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    auto* data = new QMimeData;
    data->setData(QLatin1String(dragFormat), logoData("PNG"));
    auto* drag = new QDrag(this);
    // The drag object takes ownership of the mime data, and Qt disposes of the drag itself once it
    // has ended.
    drag->setMimeData(data);
    runDrag(*drag);
    // Forgotten after the drag, so that a release arriving later is not taken for a click that
    // opens the file dialog.
    m_pressPoint = QPoint();
    event->accept();
}

void LogoInput::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pressPoint.isNull()) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Cleared before the prompt runs, so the press is used up by the time other events are
    // handled.
    m_pressPoint = QPoint();
    loadLogo();
    event->accept();
}

void LogoInput::runDrag(QDrag& drag)
{
    // Returns when the drag has ended. The resulting action is not looked at, so the logo stays in
    // the field even after a move.
    drag.exec(Qt::MoveAction);
}

QAction* LogoInput::runMenu(QMenu& menu, const QPoint& globalPos)
{
    return menu.exec(globalPos);
}

void LogoInput::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_box->geometry().contains(event->pos())) {
        QWidget::contextMenuEvent(event);
        return;
    }
    QMenu menu;
    QAction* copy = menu.addAction(IconProvider::getIcon(IconCopy), baseText(textCopy));
    copy->setEnabled(!m_logo.isNull());
    QAction* paste = menu.addAction(IconProvider::getIcon(IconPaste), baseText(textPaste));
    const QMimeData* clipboardData = QApplication::clipboard()->mimeData();
    paste->setEnabled(clipboardData && clipboardData->hasImage());
    // Stays null without a logo. The test of chosen for null below has to come first, or a
    // cancelled menu would equal this action.
    QAction* remove = nullptr;
    if (!m_logo.isNull())
        remove = menu.addAction(IconProvider::getIcon(IconDelete), baseText(textDelete));

    QAction* chosen = runMenu(menu, QCursor::pos());
    if (!chosen)
        return;
    if (chosen == copy)
        QApplication::clipboard()->setPixmap(m_logo);
    else if (chosen == paste)
        setLogo(QApplication::clipboard()->pixmap());
    else if (chosen == remove)
        removeLogo();
}

// Decides by file existence and format names without decoding anything, so a picture accepted here
// can still fail in dropEvent().
void LogoInput::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    const bool acceptable = (data->hasUrls() && namesExistingFile(data->urls().value(0).toLocalFile()))
                            || (data->hasText() && namesExistingFile(QUrl(data->text()).toLocalFile()))
                            || data->hasImage()
                            || isImageFormat(data->formats().join(QLatin1Char(';')));
    if (acceptable)
        event->acceptProposedAction();
    else
        event->ignore();
}

void LogoInput::dragMoveEvent(QDragMoveEvent* event)
{
    // The drag may enter anywhere on the widget, but a drop is possible just over the box, not
    // over the buttons.
    event->setAccepted(m_box->geometry().contains(event->pos()));
}

// Tries the sources in turn: image data, the first URL, text read as a URL, then raw data of any
// image format. A source that does not decode passes on to the next, and the drop is accepted at
// the first success.
void LogoInput::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        qDebug() << "image rect:" << image.rect();
        const QPixmap pixmap = QPixmap::fromImage(image);
        if (!pixmap.isNull()) {
            setLogo(pixmap);
            event->acceptProposedAction();
            return;
        }
    }
    // A null pixmap stands for failure, both for an empty path and for a file that cannot be read
    // as a picture.
    auto loaded = [](const QString& path) {
        return path.isEmpty() ? QPixmap() : QPixmap(QFileInfo(path).absoluteFilePath());
    };
    if (data->hasUrls()) {
        const QPixmap pixmap = loaded(data->urls().value(0).toLocalFile().trimmed());
        if (!pixmap.isNull()) {
            setLogo(pixmap);
            event->acceptProposedAction();
            return;
        }
    }
    if (data->hasText()) {
        // Dropped URL lists end their lines with CR LF, which would otherwise become part of the
        // file name.
        const QPixmap pixmap = loaded(QUrl(data->text()).toLocalFile().remove(QLatin1String("\r\n")));
        if (!pixmap.isNull()) {
            setLogo(pixmap);
            event->acceptProposedAction();
            return;
        }
    }
    for (const QString& format : data->formats()) {
        if (!isImageFormat(format))
            continue;
        setLogo(data->data(format));
        // setLogo() decodes and stores in one step, so success shows in m_logo afterwards.
        if (!m_logo.isNull()) {
            event->acceptProposedAction();
            return;
        }
    }
    event->ignore();
}
