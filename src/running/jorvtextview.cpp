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
        setText(text);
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

void JorvTextView::applyPointSize(int size)
{
    QFont font = document()->defaultFont();
    font.setPointSize(size);
    document()->setDefaultFont(font);
}

void JorvTextView::fitFont()
{
    QTextDocument* doc = document();
    if (fitMode == 0 || doc->isEmpty())
        return;
    pageTimer.stop();

    int p = doc->defaultFont().pointSize();
    if (p <= 0)
        p = QFontInfo(doc->defaultFont()).pointSize();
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

    if (isVisible())
        updateTimer();
}

bool JorvTextView::event(QEvent* e)
{
    if (isSwallowed(e->type())) {
        e->accept();
        return true;
    }
    if (e->type() == QEvent::Move)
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
    fitFont();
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
