#include "jorvtextview.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QDataStream>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QVector>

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
// Below this height of its capitals no line of the text can be read on a
// screen.
const qreal smallestCapPixels = 7;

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

// The size a width fit shows for the largest size whose text fits: about
// a tenth below it.
int shownSizeOf(int fits)
{
    if (fits < 0)
        return smallestSize;
    if (fits >= highestTried)
        return largestSize;
    return fits - (fits + 5) / 10;
}

// The smallest size whose text, where it is the widest that fits, is shown
// at the size given or above.
int fitShownAtLeast(int size)
{
    int fits = size;
    while (fits > lowestTried && shownSizeOf(fits - 1) >= size)
        --fits;
    while (fits < highestTried && shownSizeOf(fits) < size)
        ++fits;
    return fits;
}

// Ticks of n times the given seconds.
int ticks(double n, double seconds)
{
    return int(n * seconds * 1000 / tickMSecs);
}
} // namespace

// The widths of a document's parts, each top-level frame (a table) and each
// run of blocks between them, laid out alone at a point size without
// wrapping in a document of the same settings: a document without wrapping
// is as wide as its widest part, whether or not the document wraps now.
// They are kept by the part's content (texts, formats, table cells), so
// that for a new text only the parts not seen before are laid out, and only
// they.
class TextPartWidths
{
public:
    // Takes the parts of the document; false when one holds something that
    // may not lay out alone as it does in the document (an image, an object
    // of its own, a property of no known type).
    bool read(QTextDocument* document);
    // The document's width at the point size without wrapping, as its
    // parts make it.
    qreal width(int pointSize);
    // Keeps only the widths of the parts the document holds.
    void keepOnlyCurrent();

private:
    struct Part
    {
        int from = 0;
        int to = 0;
        QByteArray key;
    };

    bool addFrame(QDataStream& out, QTextFrame* frame);
    bool addBlock(QDataStream& out, const QTextBlock& block);
    // A number per format content, the same from one document to the next;
    // -1 for a format that cannot be told apart so.
    int formatId(int index);
    QByteArray settingsOf(const QTextDocument* document) const;
    qreal laidOutAlone(const Part& part, int pointSize) const;

    static const int maxKnownFormats = 10000;

    QTextDocument* document = nullptr;
    QVector<QTextFormat> formats;
    QVector<int> formatIds;
    QHash<QByteArray, int> knownFormats;
    QByteArray settings;
    QList<Part> parts;
    QHash<QByteArray, QHash<int, qreal>> widths;
};

bool TextPartWidths::read(QTextDocument* doc)
{
    document = doc;
    formats = doc->allFormats();
    formatIds.fill(-2, formats.size());
    const QByteArray now = settingsOf(doc);
    // Texts of ever new formats start afresh now and then.
    if (now != settings || knownFormats.size() > maxKnownFormats) {
        settings = now;
        widths.clear();
        knownFormats.clear();
    }
    parts.clear();
    Part run;
    for (QTextFrame::iterator it = doc->rootFrame()->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* frame = it.currentFrame()) {
            if (!run.key.isEmpty())
                parts.append(run);
            run = Part();
            Part part;
            part.from = frame->firstPosition() - 1;
            part.to = frame->lastPosition() + 1;
            QDataStream out(&part.key, QIODevice::WriteOnly);
            if (!addFrame(out, frame))
                return false;
            parts.append(part);
            continue;
        }
        const QTextBlock block = it.currentBlock();
        if (run.key.isEmpty())
            run.from = block.position();
        run.to = block.position() + block.length() - 1;
        QDataStream out(&run.key, QIODevice::Append);
        if (!addBlock(out, block))
            return false;
    }
    if (!run.key.isEmpty())
        parts.append(run);
    return true;
}

bool TextPartWidths::addFrame(QDataStream& out, QTextFrame* frame)
{
    const auto addContent = [this, &out](QTextFrame::iterator it) {
        for (; !it.atEnd(); ++it) {
            if (QTextFrame* child = it.currentFrame()) {
                if (!addFrame(out, child))
                    return false;
            } else if (!addBlock(out, it.currentBlock())) {
                return false;
            }
        }
        return true;
    };
    const int id = formatId(frame->formatIndex());
    if (id < 0)
        return false;
    if (QTextTable* table = qobject_cast<QTextTable*>(frame)) {
        out << quint8('T') << id << table->rows() << table->columns();
        for (int r = 0; r < table->rows(); ++r) {
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                if (cell.row() != r || cell.column() != c)
                    continue;
                const int cellId = formatId(cell.tableCellFormatIndex());
                if (cellId < 0)
                    return false;
                out << r << c << cell.rowSpan() << cell.columnSpan() << cellId;
                if (!addContent(cell.begin()))
                    return false;
            }
        }
        return true;
    }
    out << quint8('F') << id;
    return addContent(frame->begin());
}

bool TextPartWidths::addBlock(QDataStream& out, const QTextBlock& block)
{
    const int blockId = formatId(block.blockFormatIndex());
    const int charId = formatId(block.charFormatIndex());
    if (blockId < 0 || charId < 0)
        return false;
    out << quint8('B') << blockId << charId;
    // A list's format is the list's own, apart from the block's; the
    // block's number counts in its list.
    if (QTextList* list = block.textList()) {
        const int listId = formatId(list->formatIndex());
        if (listId < 0)
            return false;
        out << listId << list->itemNumber(block);
    }
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int id = formatId(fragment.charFormatIndex());
        const QTextCharFormat format = fragment.charFormat();
        // Images come from the document's own resources.
        if (id < 0 || format.isImageFormat() || format.objectType() != QTextFormat::NoObject)
            return false;
        out << id << fragment.text();
    }
    return true;
}

int TextPartWidths::formatId(int index)
{
    if (index < 0 || index >= formats.size())
        return -1;
    int& id = formatIds[index];
    if (id != -2)
        return id;
    const QTextFormat& format = formats.at(index);
    const QMap<int, QVariant> properties = format.properties();
    for (const QVariant& value : properties) {
        if (value.userType() >= QMetaType::User)
            return id = -1;
    }
    // The object a format belongs to (a table, a list) is told by where the
    // format is met; its number changes with the objects before it.
    QTextFormat content = format;
    content.clearProperty(QTextFormat::ObjectIndex);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << content;
    auto known = knownFormats.constFind(bytes);
    if (known == knownFormats.constEnd())
        known = knownFormats.insert(bytes, knownFormats.size());
    return id = known.value();
}

QByteArray TextPartWidths::settingsOf(const QTextDocument* doc) const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    QFont font = doc->defaultFont();
    font.setPointSize(1);
    const QTextOption option = doc->defaultTextOption();
    QTextFrameFormat root = doc->rootFrame()->frameFormat();
    root.clearProperty(QTextFormat::ObjectIndex);
    out << font << root << doc->indentWidth() << doc->useDesignMetrics() << doc->pageSize()
        << int(option.alignment()) << int(option.flags()) << option.tabStopDistance()
        << int(option.textDirection()) << option.useDesignMetrics()
        << quint64(quintptr(doc->documentLayout()->paintDevice()));
    return bytes;
}

qreal TextPartWidths::laidOutAlone(const Part& part, int pointSize) const
{
    QTextCursor cursor(document);
    cursor.setPosition(part.from);
    cursor.setPosition(part.to, QTextCursor::KeepAnchor);
    QTextDocument alone;
    alone.documentLayout()->setPaintDevice(document->documentLayout()->paintDevice());
    QFont font = document->defaultFont();
    font.setPointSize(pointSize);
    alone.setDefaultFont(font);
    QTextOption option = document->defaultTextOption();
    option.setWrapMode(QTextOption::NoWrap);
    alone.setDefaultTextOption(option);
    alone.rootFrame()->setFrameFormat(document->rootFrame()->frameFormat());
    alone.setIndentWidth(document->indentWidth());
    alone.setUseDesignMetrics(document->useDesignMetrics());
    QTextCursor(&alone).insertFragment(cursor.selection());
    // Laid out once, with all in place.
    alone.setPageSize(document->pageSize());
    return alone.size().width();
}

qreal TextPartWidths::width(int pointSize)
{
    qreal widest = 0;
    for (const Part& part : qAsConst(parts)) {
        QHash<int, qreal>& ofPart = widths[part.key];
        auto known = ofPart.constFind(pointSize);
        if (known == ofPart.constEnd())
            known = ofPart.insert(pointSize, laidOutAlone(part, pointSize));
        widest = std::max(widest, known.value());
    }
    return widest;
}

void TextPartWidths::keepOnlyCurrent()
{
    QHash<QByteArray, QHash<int, qreal>> current;
    for (const Part& part : qAsConst(parts)) {
        auto found = widths.constFind(part.key);
        if (found != widths.constEnd())
            current.insert(part.key, found.value());
    }
    widths.swap(current);
}

JorvTextView::JorvTextView(QWidget* parent, double seconds)
    : QTextEdit(parent)
    , secondsPerLine(std::max(0.0, seconds))
{
    setAcceptRichText(true);
    setReadOnly(true);
    // Nobody operates it: Tab passes it by, as it would swallow every key.
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QTextEdit::textChanged, this, qOverload<>(&JorvTextView::newText));
    connect(&pageTimer, &QTimer::timeout, this, &JorvTextView::timeout);
    newText();
    setFitMode(0);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

JorvTextView::~JorvTextView() = default;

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
    atFloor = false;
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (mode == 1 || mode == 2) {
        setLineWrapMode(QTextEdit::NoWrap);
    } else {
        setLineWrapMode(QTextEdit::WidgetWidth);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    }
    // Unfitted, the text is shown in the view's own type, whatever size a
    // fit before gave it.
    if (mode == 0)
        document()->setDefaultFont(font());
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
    // Laid out once: at the size shown, which the fit mostly keeps, and
    // with the vertical scroll bar held as it is, since one shown as needed
    // would vanish with the old text and come back with the new one, each
    // time laying the text out again. The resizes this causes fit nothing.
    const Qt::ScrollBarPolicy policy = verticalScrollBarPolicy();
    if (policy == Qt::ScrollBarAsNeeded)
        setVerticalScrollBarPolicy(verticalScrollBar()->isVisible() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const bool wasFitting = fitting;
    fitting = true;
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

int JorvTextView::floorPointSize() const
{
    QFont type = document()->defaultFont();
    int size = std::max(1, QFontInfo(font()).pointSize());
    type.setPointSize(size);
    while (size < largestSize && QFontMetricsF(type, this).capHeight() < smallestCapPixels)
        type.setPointSize(++size);
    return size;
}

void JorvTextView::wrapAtFloor(bool on)
{
    if (on == atFloor)
        return;
    atFloor = on;
    if (on) {
        setWordWrapMode(QTextOption::WordWrap);
        setLineWrapMode(QTextEdit::WidgetWidth);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    } else {
        setLineWrapMode(QTextEdit::NoWrap);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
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
        fitWidthAboveFloor();
    else
        fitByTrials();
    fittedSize = size();
    fittedViewport = viewport()->size();
    fitting = false;

    if (isVisible())
        updateTimer();
}

void JorvTextView::fitWidthAboveFloor()
{
    // Where one long line would take every line below the floor, the text
    // stays at the floor and its lines wrap (in their table cells) instead.
    // Unwrapped, the fit's search finds that itself; wrapped, the text's
    // parts tell whether it still does without laying it out unwrapped.
    const int floor = floorPointSize();
    bool belowFloor = atFloor && widthFitBelow(floor);
    if (!belowFloor) {
        wrapAtFloor(false);
        fitWidth(floor);
        // Not even the size shown at the floor fitted (a text whose width
        // its parts do not tell is first laid out there), or the fit lies
        // below it.
        belowFloor = widestFit < 0 || currentPointSize() < floor;
    }
    if (belowFloor) {
        wrapAtFloor(true);
        if (currentPointSize() != floor)
            applyPointSize(floor);
    }
}

bool JorvTextView::widthFitBelow(int floor)
{
    if (!partWidths)
        partWidths.reset(new TextPartWidths);
    if (!partWidths->read(document()))
        return false;
    const qreal atFloor = partWidths->width(fitShownAtLeast(floor));
    partWidths->keepOnlyCurrent();
    return !(atFloor > 0 && atFloor < width());
}

bool JorvTextView::keepsLastWidthFit()
{
    // Only a new text at the size of the last fit: the same width to stay
    // under and the same width of the page the text is laid out on, also at
    // the larger sizes looked at, which show a scroll bar shown now too.
    if (widestFit < lowestTried || widestFit >= highestTried || currentPointSize() != shownSizeOf(widestFit)
        || size() != fittedSize || viewport()->size() != fittedViewport)
        return false;
    if (verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded
        && (!verticalScrollBar()->isVisibleTo(this) || document()->size().height() <= viewport()->height()))
        return false;
    if (!partWidths)
        partWidths.reset(new TextPartWidths);
    if (!partWidths->read(document()))
        return false;
    const qreal target = width();
    const qreal atWidest = partWidths->width(widestFit);
    bool kept = atWidest > 0 && atWidest < target;
    if (kept) {
        const qreal above = partWidths->width(widestFit + 1);
        kept = !(above > 0 && above < target);
    }
    partWidths->keepOnlyCurrent();
    return kept;
}

void JorvTextView::fitWidth(int floor)
{
    // The largest size whose text is narrower than the view. The text's
    // width grows with the size, so the size found fits and the next one
    // does not. A new text is first checked against the last fit without
    // laying it out at other sizes. Else, from the size of the last fit,
    // each look at a size scales it by the width to fill (one step,
    // normally), then moves one size at a time until both sides are seen; a
    // text narrower than the view shows only the view's width, so then the
    // size is doubled. Sizes shown below the floor are not looked at.
    if (keepsLastWidthFit())
        return;
    QTextDocument* doc = document();
    const qreal target = width();
    const int lowest = std::max(lowestTried, fitShownAtLeast(floor));
    int fits = -1;
    int tooWide = -1;
    int p = widestFit > 0 ? widestFit : currentPointSize();
    for (int probe = 0; probe < maxWidthProbes; ++probe) {
        p = qBound(lowest, p, highestTried);
        if (currentPointSize() != p)
            applyPointSize(p);
        const qreal docWidth = doc->size().width();
        const bool narrower = docWidth > 0 && docWidth < target;
        if (narrower)
            fits = std::max(fits, p);
        else
            tooWide = tooWide < 0 ? p : std::min(tooWide, p);
        if ((fits >= 0 && tooWide == fits + 1) || (!narrower && p == lowest) || (narrower && p == highestTried))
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
    const int finalSize = shownSizeOf(fits);
    widestFit = fits;
    // Below the floor the size is the floor's.
    if (finalSize != currentPointSize() && finalSize >= floor)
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
