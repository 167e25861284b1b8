/*
 * Fits a label's content to a share of its parent. Setters, resizes and moves end in rescale() or
 * go straight to scaleImage(); rescale() picks scaleImage() when a picture is held and fitText()
 * otherwise. Both take their room from sizeHint(), which reckons from the parent's contents area
 * and not from the label's present size, so fitting does not feed on its own result. The
 * scaled-contents flag of QLabel serves as the switch for this scaling.
 */
#include "resizelabel.h"

#include <QColor>
#include <QEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QPalette>
#include <QPixmap>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace {

// Bounds of the point-size search: the largest size taken to fit, and the
// smallest taken not to fit, before anything was measured.
const int smallestSize = 2;
// Doubles as the mark that no size has measured too large yet.
const int largestSize = 500;
const int maxMeasurements = 9;

// The frame line around a scaled picture.
const QColor frameLineColour(160, 160, 160);

void layOutInSize(QTextDocument& doc, const QFont& font, int pointSize)
{
    QFont sized(font);
    sized.setPointSize(pointSize);
    doc.setDefaultFont(sized);
}

// How much the laid-out text could grow (above 1) or must shrink (up to 1)
// to fit the target.
qreal fitRatio(QTextDocument& doc, bool wordWrap, const QSizeF& target)
{
    if (wordWrap) {
        doc.setPageSize(target);
        const QSizeF text = doc.size();
        qreal ratio = target.height() / text.height();
        // Lines break between words only, so a single long word can stick out past the page width.
        if (text.width() > target.width())
            ratio = std::min(ratio, target.width() / text.width());
        return ratio;
    }
    const QSizeF text = doc.size();
    return std::min(target.height() / text.height(), target.width() / text.width());
}

} // namespace

ResizeLabel::ResizeLabel(QWidget* parent, Qt::WindowFlags f)
    : QLabel(parent, f)
{
    setScaledContents(false);
    setAlignment(Qt::AlignCenter);
}

ResizeLabel::ResizeLabel(const QString& text, QWidget* parent, Qt::WindowFlags f)
    : QLabel(text, parent, f)
{
    setScaledContents(false);
    setAlignment(Qt::AlignCenter);
}

void ResizeLabel::setScaledSize(const QSize& percent)
{
    // One negative value is enough to switch scaling off; the share set before is then kept in
    // scaled.
    if (percent.width() < 0 || percent.height() < 0) {
        setScaledContents(false);
    } else {
        setScaledContents(true);
        scaled = percent;
    }
    rescale();
}

void ResizeLabel::setWordWrap(bool on)
{
    QLabel::setWordWrap(on);
    rescale();
}

void ResizeLabel::setSmallestPointSize(int size)
{
    smallest = std::max(0, size);
    rescale();
}

void ResizeLabel::setText(const QString& text)
{
    QLabel::setText(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setFrameStyle(0);
    rescale();
}

void ResizeLabel::setPixmap(const QPixmap& pixmap)
{
    // The unscaled picture is kept, so that each fitting starts from it and not from a copy
    // already shrunk.
    image = pixmap.toImage();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    scaleImage();
}

void ResizeLabel::setImage(const QImage& picture)
{
    image = picture;
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    scaleImage();
}

void ResizeLabel::setImage(const QString& filename)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    image = QImage(filename);
    scaleImage();
}

QSize ResizeLabel::sizeHint() const
{
    const QWidget* parent = parentWidget();
    if (!hasScaledContents() || !parent)
        return QLabel::sizeHint();
    // The picture setters make the policy Fixed, so this is a picture label without a picture, and
    // it takes no room.
    if (image.isNull() && sizePolicy().horizontalPolicy() == QSizePolicy::Fixed)
        return QSize(0, 0);

    const QRect area = parent->contentsRect();
    int w = area.width();
    int h = area.height();
    if (const QLayout* layout = parent->layout()) {
        w -= layout->spacing();
        h -= layout->spacing();
    }
    // A parent area 800 wide with a layout spacing of 6 leaves 794; a share of 70 makes that 555,
    // rounded down.
    if (scaled.width() > 0)
        w = w * scaled.width() / 100;
    if (scaled.height() > 0)
        h = h * scaled.height() / 100;
    if (image.isNull())
        return QSize(w, h);

    const int pictureWidth = image.width();
    const int pictureHeight = image.height();
    // In a room of 300 x 300, a 400 x 200 picture gives 150 here and becomes 300 x 150; a 200 x
    // 400 picture gives 600, too high, and becomes 150 x 300.
    const int heightAtFullWidth = w * pictureHeight / pictureWidth;
    if (heightAtFullWidth < h)
        return QSize(w, heightAtFullWidth);
    return QSize(h * pictureWidth / pictureHeight, h);
}

bool ResizeLabel::event(QEvent* e)
{
    const bool handled = QLabel::event(e);
    if (e->type() == QEvent::Move)
        rescale();
    return handled;
}

void ResizeLabel::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    rescale();
}

void ResizeLabel::rescale()
{
    if (!image.isNull())
        scaleImage();
    else if (!text().isEmpty())
        fitText();
}

void ResizeLabel::scaleImage()
{
    if (image.isNull()) {
        QLabel::setPixmap(QPixmap());
        return;
    }
    // A label without any frame style (as after setText) shows the last
    // scaled copy again.
    if (frameStyle() != 0) {
        // A new label's style is NoFrame | Plain, which is not 0, so pictures are scaled until
        // setText() sets the style to 0.
        QSize room = sizeHint();
        // A room of 300 x 150 gets a line of 450 / 80 = 5, which leaves 290 x 140 for the picture.
        const int line = std::max(1, (room.width() + room.height()) / 80);
        setLineWidth(line);
        room -= QSize(2 * line, 2 * line);
        // Taken from the parent each time, so that only the line colour differs from its
        // surroundings.
        QPalette pal = parentWidget() ? parentWidget()->palette() : palette();
        pal.setColor(QPalette::WindowText, frameLineColour);
        setPalette(pal);
        scaledImage = image.scaled(room, Qt::KeepAspectRatio, Qt::FastTransformation);
    }
    QLabel::setPixmap(QPixmap::fromImage(scaledImage));
}

void ResizeLabel::fitText()
{
    if (!hasScaledContents() || !parentWidget() || text().isEmpty())
        return;

    const QSizeF target = QSizeF(sizeHint()) * 95.0 / 100.0;
    const bool wrap = wordWrap();

    QTextDocument doc;
    doc.setDefaultFont(font());
    doc.setHtml(text());
    QTextOption option = doc.defaultTextOption();
    option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    doc.setDefaultTextOption(option);
    if (wrap) {
        doc.setPageSize(target);
    } else {
        // No page and no text width: the document takes its natural width, which fitRatio()
        // compares with the target.
        doc.setPageSize(QSizeF(-1, -1));
        doc.setTextWidth(-1);
    }

    // The search keeps fit as the largest size known to fit and over as the smallest known not to,
    // and starts from the present size, which is often close after a small resize.
    int size = font().pointSize();
    int fit = smallestSize;
    int over = largestSize;
    for (int measured = 0; measured < maxMeasurements; ++measured) {
        const qreal ratio = fitRatio(doc, wrap, target);
        if (ratio > 1)
            fit = std::max(fit, size);
        else
            over = std::min(over, size);

        // std::nearbyint rounds halves to even.
        const int guess = int(std::nearbyint(ratio * size));
        const int last = size;
        // The guess counts only if it lies between the bounds; otherwise they are halved. From 12
        // with ratio 1.5 it tries 18; there 0.9 gives 16; there 1.02 gives 16 again, not above
        // fit, so 17 is tried. If 17 is too large, the bounds are neighbours and 16 is taken.
        if (guess < over && (over == largestSize || guess > fit))
            size = guess;
        else
            size = (fit + over) / 2;

        if (over - fit == 1)
            break;
        // Measuring the same size again would tell nothing new.
        if (size == last) {
            fit = size;
            break;
        }
        layOutInSize(doc, font(), size);
    }
    fit = std::max(fit, smallest);

    // A new font can bring another layout and resize, and so another call; leaving an equal size
    // alone lets that come to rest.
    if (fit != font().pointSize()) {
        QFont fitted = font();
        fitted.setPointSize(fit);
        setFont(fitted);
    }
}

ResizeLine::ResizeLine(QWidget* parent, int heightPercent)
    : QWidget(parent)
    , left(new ResizeLabel(this))
    , right(new ResizeLabel(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(left);
    layout->addStretch(10);
    layout->addWidget(right);
    // The labels' parent is this line, so the shares are of its own area: 1000 wide with a spacing
    // of 6 gives 695 and 298. A height of 0 stands for the full height.
    if (heightPercent >= 0) {
        left->setScaledSize(QSize(70, heightPercent));
        right->setScaledSize(QSize(30, heightPercent));
    }
}
