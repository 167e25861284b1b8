// The ranking page of the award ceremony: a title line over a paging text
// view (3 seconds per line) that shows a ranking as an HTML table. Until the
// first ranking arrives it shows a placeholder table. endPage() comes from
// the view at the end of each page cycle, or at once for a null text.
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

signals:
    void endPage();

public slots:
    // Back to the top; the paging starts again.
    void moveToTop();

private:
    JorvTextView* textView;
    ResizeLabel* titleLabel;
};
