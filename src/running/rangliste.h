// The ranking page of the award ceremony: a title line over a paging text
// view (3 seconds per line) that shows a ranking as an HTML table. Until the
// first ranking arrives it shows a placeholder table. endPage() comes from
// the view at the end of each page cycle, or at once for a null text. The
// title is fitted to its share of the page, never below the view's floor.
#pragma once

#include <QWidget>

class JorvTextView;
class ResizeLabel;

class Rangliste : public QWidget
{
    Q_OBJECT
public:
    explicit Rangliste(QWidget* parent);

    // The title line shows title, the view the text; a null text shows
    // nothing new and emits endPage() at once.
    void setTexts(const QString& title, const QString& text);

    JorvTextView* view() const { return textView; }
    ResizeLabel* title() const { return titleLabel; }

    // The shares of the page its title and view ask for tell nothing of a
    // page that was never laid out: it asks for room to show its
    // placeholder table unwrapped in the view's floor type, at the height a
    // text view asks for, below the title.
    QSize sizeHint() const override;

signals:
    void endPage();

public slots:
    // Back to the top; the paging starts again.
    void moveToTop();

protected:
    // The title's share of the page changes with the page.
    void resizeEvent(QResizeEvent* e) override;

private:
    JorvTextView* textView;
    ResizeLabel* titleLabel;
};
