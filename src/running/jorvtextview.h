// A read-only rich-text view for screens that nobody operates.
//
// It sizes the font of its document so that the text fills the view (fit
// modes 1 to 3), in fit mode 1 never below a readable floor (see
// floorPointSize()), and, in fit mode 1 with a paging speed, shows a long text
// page by page by itself: it waits one speed unit per visible line, scrolls
// slowly to the end, waits half a page of lines, emits endPage() and starts
// again at the top. Mouse presses and moves, the wheel and the keyboard are
// swallowed, and it never takes the keyboard (Tab passes it by); there is
// no context menu. Every change of the content restarts
// the paging.
#pragma once

#include <QSize>
#include <QTextEdit>
#include <QTimer>

#include <memory>

class TextPartWidths;

class JorvTextView : public QTextEdit
{
    Q_OBJECT
public:
    // secondsPerLine below 0 counts as 0: no paging.
    JorvTextView(QWidget* parent, double secondsPerLine);
    ~JorvTextView() override;

    // 0 no fitting (the view's own font), word wrap; 1 fit to the width, no wrap (wrapped at the
    // floor), paging; 2 fit to width and height, no wrap; 3 fit to width and height with word wrap.
    void setFitMode(int mode);
    int fitModeValue() const { return fitMode; }
    // Preferred width and height in percent of the parent; -1: none.
    void setSizePercent(QSize percent);
    void setSecondsPerLine(double seconds);
    double secondsPerLineValue() const { return secondsPerLine; }
    bool isPaging() const { return pageTimer.isActive(); }

    QSize sizeHint() const override;

    // The smallest size a text fitted to the width (fit mode 1) is shown
    // at: the view's own type, which the labels of its window show, and at
    // least the size whose capitals stand 7 px high. A text whose fit lies
    // below it is shown at this size wrapped at the view's width, and what
    // still does not fit (a line that may not break) scrolls sideways.
    int floorPointSize() const;

    // Sets the current character font; the vertical single step becomes
    // the line height of the document's default font.
    virtual void setViewFont(const QFont& font);

signals:
    void endPage();

public slots:
    // A non-null text replaces the content and the font is fitted; a null
    // text moves back to the top and restarts the paging.
    void newText(QString text);
    void newText();
    // One paging tick (100 ms).
    void timeout();

protected:
    bool event(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void setContent(const QString& text);
    // Fits the font to the text and the view's size unless it is fitting
    // already.
    void fitFont();
    void wrapAtFloor(bool on);
    void fitWidthAboveFloor();
    // Whether the text, laid out without wrapping at the smallest size a
    // width fit shows at the floor, is not narrower than the view, told
    // from the widths of its parts: its width fit is below the floor.
    bool widthFitBelow(int floor);
    void fitWidth(int floor);
    // Whether the widest size of the last width fit still fits the text and
    // the next size still does not, told from the widths of the text's
    // parts at those sizes without laying the whole text out there.
    bool keepsLastWidthFit();
    void fitByTrials();
    // The last fit was made for the view's present size.
    bool fitsItsSize() const;
    int currentPointSize() const;
    void applyPointSize(int size);
    void updateTimer();
    int lineHeight() const;

    QTimer pageTimer;
    double secondsPerLine = 0;
    bool atEnd = false;
    int endWait = 0;
    int startWait = -2;
    int fitMode = -1;
    QSize sizePercent{-1, -1};
    bool fitting = false;
    bool atFloor = false;
    // The view's and its viewport's sizes at the last fit; the largest size
    // the last width fit found narrower than the view (-1: none yet).
    QSize fittedSize;
    QSize fittedViewport;
    int widestFit = -1;
    std::unique_ptr<TextPartWidths> partWidths;
};
