#include "jorvtextview.h"

#include <QContextMenuEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QScrollBar>
#include <QTextDocument>

#include <algorithm>

namespace {
const int tickMSecs = 100;
const int maxTrials = 8;
const int smallestSize = 2;
const int largestSize = 450;
// Sizes a fit looks at: below the lowest the text is shown at smallestSize,
// from the highest on at largestSize.
const int lowestTried = 3;
const int highestTried = 500;
const int maxWidthProbes = 24;

bool isSwallowed(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

// Ticks of n times the given seconds.
int ticks(double n, double seconds)
{
    return int(n * seconds * 1000 / tickMSecs);
}
} // namespace

JorvTextView::JorvTextView(QWidget* parent, double seconds)
    : QTextEdit(parent)
    , secondsPerLine(std::max(0.0, seconds))
{
    setAcceptRichText(true);
    setReadOnly(true);
    connect(this, &QTextEdit::textChanged, this, qOverload<>(&JorvTextView::newText));
    connect(&pageTimer, &QTimer::timeout, this, &JorvTextView::timeout);
    newText();
    setFitMode(0);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

int JorvTextView::lineHeight() const
{
    return std::max(1, QFontMetrics(document()->defaultFont()).height());
}

void JorvTextView::newText(QString text)
{
    if (!text.isNull()) {
        setContent(text);
        fitFont();
        return;
    }
    if (secondsPerLine > 0) {
        verticalScrollBar()->setValue(0);
        verticalScrollBar()->setEnabled(false);
        atEnd = false;
        endWait = 0;
        startWait = -2;
    }
}

void JorvTextView::newText()
{
    newText(QString());
}

void JorvTextView::setFitMode(int mode)
{
    if (mode == fitMode)
        return;
    fitMode = mode;
    if (mode == 1 || mode == 2) {
        setLineWrapMode(QTextEdit::NoWrap);
    } else {
        setLineWrapMode(QTextEdit::WidgetWidth);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    }
    fitFont();
}

void JorvTextView::setSizePercent(QSize percent)
{
    sizePercent = percent;
}

void JorvTextView::setSecondsPerLine(double seconds)
{
    secondsPerLine = std::max(0.0, seconds);
    if (isVisible())
        updateTimer();
}

void JorvTextView::setViewFont(const QFont& font)
{
    setCurrentFont(font);
    verticalScrollBar()->setSingleStep(lineHeight());
}

QSize JorvTextView::sizeHint() const
{
    const QWidget* parent = parentWidget();
    if (parent && sizePercent.width() >= 0 && sizePercent.height() >= 0)
        return QSize(sizePercent.width() * parent->width() / 100, sizePercent.height() * parent->height() / 100);
    return QTextEdit::sizeHint();
}

void JorvTextView::updateTimer()
{
    if (fitMode == 1 && secondsPerLine > 0)
        pageTimer.start(tickMSecs);
    else
        pageTimer.stop();
}

void JorvTextView::timeout()
{
    QTextDocument* doc = document();
    QScrollBar* bar = verticalScrollBar();
    if (startWait == -2) {
        if (doc && bar) {
            const int c = bar->maximum() != 0 ? bar->pageStep() : int(doc->size().height());
            startWait = ticks(c / lineHeight(), secondsPerLine);
        } else {
            startWait = 0;
        }
    }
    if (startWait >= 1) {
        --startWait;
        if (!atEnd)
            return;
    } else if (atEnd) {
        if (endWait-- < 0) {
            emit endPage();
            newText();
        }
        return;
    } else {
        if (bar) {
            int step = int(bar->singleStep() * tickMSecs / 1000);
            if (secondsPerLine > 0)
                step = int(step / secondsPerLine);
            if (bar->value() < bar->maximum()) {
                bar->setValue(bar->value() + std::max(1, step));
                return;
            }
        }
        atEnd = true;
    }

    // At the end: half a page of lines.
    int e = 10;
    if (doc && bar) {
        const int single = std::max(1, bar->singleStep());
        e = std::max(2, std::min(bar->pageStep(), int(doc->size().height())) / (2 * single));
    }
    endWait = ticks(e, secondsPerLine);
}

void JorvTextView::setContent(const QString& text)
{
    // Laid out once: at the size the last width fit found largest, which
    // makes the layout of the text the first look of the next fit (the old
    // text goes first, so that it is not laid out at that size), and with
    // the vertical scroll bar held as it is, since one shown as needed would
    // vanish with the old text and come back with the new one, each time
    // laying the text out again. The resizes this causes fit nothing.
    const Qt::ScrollBarPolicy policy = verticalScrollBarPolicy();
    if (policy == Qt::ScrollBarAsNeeded)
        setVerticalScrollBarPolicy(verticalScrollBar()->isVisible() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const bool wasFitting = fitting;
    fitting = true;
    if (fitMode == 1 && widestFit > 0 && currentPointSize() != widestFit) {
        document()->clear();
        applyPointSize(widestFit);
    }
    setText(text);
    setVerticalScrollBarPolicy(policy);
    fitting = wasFitting;
}

void JorvTextView::applyPointSize(int size)
{
    QFont font = document()->defaultFont();
    font.setPointSize(size);
    document()->setDefaultFont(font);
}

int JorvTextView::currentPointSize() const
{
    const int p = document()->defaultFont().pointSize();
    return p > 0 ? p : QFontInfo(document()->defaultFont()).pointSize();
}

void JorvTextView::fitFont()
{
    QTextDocument* doc = document();
    if (fitMode == 0 || doc->isEmpty() || fitting)
        return;
    // Resizes and moves met while fitting (the scroll bar coming or going
    // as the size changes) fit nothing.
    fitting = true;
    pageTimer.stop();
    if (fitMode == 1)
        fitWidth();
    else
        fitByTrials();
    fittedSize = size();
    fittedViewport = viewport()->size();
    fitting = false;

    if (isVisible())
        updateTimer();
}

void JorvTextView::fitWidth()
{
    // The largest size whose text is narrower than the view. The text's
    // width grows with the size, so the size found fits and the next one
    // does not. From the current size, each look at a size scales it by
    // the width to fill (one step, normally), then moves one size at a time
    // until both sides are seen; a text narrower than the view shows only
    // the view's width, so then the size is doubled.
    QTextDocument* doc = document();
    const qreal target = width();
    int fits = -1;
    int tooWide = -1;
    int p = currentPointSize();
    for (int probe = 0; probe < maxWidthProbes; ++probe) {
        p = qBound(lowestTried, p, highestTried);
        if (currentPointSize() != p)
            applyPointSize(p);
        const qreal docWidth = doc->size().width();
        const bool narrower = docWidth > 0 && docWidth < target;
        if (narrower)
            fits = std::max(fits, p);
        else
            tooWide = tooWide < 0 ? p : std::min(tooWide, p);
        if ((fits >= 0 && tooWide == fits + 1) || (!narrower && p == lowestTried) || (narrower && p == highestTried))
            break;
        int next;
        if (narrower) {
            const bool onlyView = docWidth <= viewport()->width() + 0.5;
            next = onlyView ? 2 * p : std::max(p + 1, int(p * target / docWidth));
            if (tooWide >= 0)
                next = std::min(next, tooWide - 1);
        } else {
            next = std::min(p - 1, docWidth > 0 ? int(p * target / docWidth) : p - 1);
            if (fits >= 0)
                next = std::max(next, fits + 1);
        }
        p = next;
    }
    int finalSize;
    if (fits < 0)
        finalSize = smallestSize;
    else if (fits >= highestTried)
        finalSize = largestSize;
    else
        finalSize = fits - (fits + 5) / 10;
    widestFit = fits;
    if (finalSize != currentPointSize())
        applyPointSize(finalSize);
}

void JorvTextView::fitByTrials()
{
    QTextDocument* doc = document();
    int p = currentPointSize();
    qreal prevWidth = doc->size().width();
    int best = -1;
    int finalSize = -1;
    bool decided = false;
    for (int trial = 0; trial < maxTrials && !decided; ++trial) {
        const QSizeF docSize = doc->size();
        const qreal fw = docSize.width() > 0 ? width() / docSize.width() : 1.0;
        const qreal fh = docSize.height() > 0 ? height() / docSize.height() : 1.0;
        qreal f = fw;
        if (fitMode == 2 || fitMode == 3) {
            f = fh;
            if (docSize.width() != prevWidth && fw <= fh)
                f = fw;
        }
        prevWidth = docSize.width();
        if (f > 1 && p > best)
            best = p;
        int n = int(p * f);
        if (n == p)
            n = f >= 1 ? p + 2 : p - 1;
        if (n < 3) {
            finalSize = smallestSize;
            decided = true;
        } else if (n > 500) {
            finalSize = largestSize;
            decided = true;
        } else {
            applyPointSize(n);
            p = n;
        }
    }
    if (!decided)
        finalSize = best - (best + 5) / 10;
    // Without a trial that fitted the last trial's size stays.
    if (finalSize >= 1 && finalSize != p)
        applyPointSize(finalSize);
}

bool JorvTextView::event(QEvent* e)
{
    if (isSwallowed(e->type())) {
        e->accept();
        return true;
    }
    if (e->type() == QEvent::Move && !fitsItsSize())
        fitFont();
    return QTextEdit::event(e);
}

bool JorvTextView::viewportEvent(QEvent* e)
{
    // Mouse and wheel input reach the view through its viewport.
    if (isSwallowed(e->type())) {
        e->accept();
        return true;
    }
    return QTextEdit::viewportEvent(e);
}

void JorvTextView::resizeEvent(QResizeEvent* e)
{
    QTextEdit::resizeEvent(e);
    if (!fitsItsSize())
        fitFont();
}

bool JorvTextView::fitsItsSize() const
{
    // The viewport's resizes arrive here too. Unless the text wraps, only
    // the view's own size counts: the width the text must stay under is the
    // view's, so a scroll bar that comes or goes changes nothing.
    return size() == fittedSize && (fitMode != 3 || viewport()->size() == fittedViewport);
}

void JorvTextView::contextMenuEvent(QContextMenuEvent* e)
{
    e->ignore();
}

void JorvTextView::showEvent(QShowEvent* e)
{
    QTextEdit::showEvent(e);
    updateTimer();
}

void JorvTextView::hideEvent(QHideEvent* e)
{
    QTextEdit::hideEvent(e);
    pageTimer.stop();
}
