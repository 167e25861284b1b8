/*
 * Stacks a fitted title over a paging text view and works out the size the page asks for.
 * placeholderTable() serves twice: the constructor shows it until setTexts() brings a ranking, and
 * sizeHint() measures it, so the table width asked for does not depend on the ranking shown. The
 * view's endPage is passed on as the page's own signal, which setTexts() also emits itself for a
 * null text.
 */
#include "rangliste.h"

#include "frame/resizelabel.h"
#include "jorvtextview.h"

#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QString placeholderTable()
{
    QString text = QStringLiteral("<html><table border=\"0\" width=\"100%\">");
    const QString grey[2] = { QStringLiteral("<font color=\"#2f2f2f\">"), QStringLiteral("</font>") };
    const QString struck[2] = { QStringLiteral("<s>"), QStringLiteral("</s>") };
    const QString bold[2] = { QStringLiteral("<b>"), QStringLiteral("</b>") };
    const QString none[2];
    for (int i = 1; i <= 24; ++i) {
        // The first match wins: row 4 is struck, row 6 bold, rows 1, 2, 3 and 5 grey. Rows 7 to 24
        // stay plain, since the strings of none are null and add nothing.
        const QString* markup = i == 4 ? struck : i == 6 ? bold : i <= 5 ? grey : none;
        const QString& open = markup[0];
        const QString& close = markup[1];
        text += QStringLiteral("<tr><td>") + open + QString::asprintf("1%02d", i) + close
                + QStringLiteral("</td><td>") + open
                + QString::asprintf("Starter #%d auf dieser Fl&auml;che.", i) + close
                + QStringLiteral("</td><td align=\"right\">") + open + QStringLiteral("123.12") + close
                + QStringLiteral("</td></tr>");
    }
    return text + QStringLiteral("</table></html>");
}

} // namespace

Rangliste::Rangliste(QWidget* parent)
    : QWidget(parent)
    , textView(new JorvTextView(this, 3.0))
    , titleLabel(new ResizeLabel(this))
{
    QFont bold = font();
    bold.setWeight(75);
    setFont(bold);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetNoConstraint);

    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setFont(bold);
    titleLabel->setScaledSize(QSize(0, 10));
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setText(QStringLiteral("<html>Fl&auml;che 1</html>"));
    layout->addWidget(titleLabel);

    textView->setObjectName(QStringLiteral("textView"));
    textView->setFitMode(1);
    textView->setSizePercent(QSize(90, 100));
    connect(textView, &JorvTextView::endPage, this, &Rangliste::endPage);
    layout->addWidget(textView);
    textView->newText(placeholderTable());
    // The title is never smaller than the ranking's lines may be.
    titleLabel->setSmallestPointSize(textView->floorPointSize());
}

QSize Rangliste::sizeHint() const
{
    QTextDocument placeholder;
    QFont type = textView->document()->defaultFont();
    type.setPointSize(textView->floorPointSize());
    placeholder.setDefaultFont(type);
    QTextOption unwrapped = placeholder.defaultTextOption();
    unwrapped.setWrapMode(QTextOption::NoWrap);
    placeholder.setDefaultTextOption(unwrapped);
    placeholder.setHtml(placeholderTable());
    // A table as wide as a page of no width is as wide as its cells.
    placeholder.setPageSize(QSizeF(0, -1));
    // Rounded up so that no fraction of the width is lost, plus the frame on both sides: 300.2
    // with a frame of 1 gives 303. Naming QTextEdit's sizeHint() bypasses any override in
    // JorvTextView.
    const QSize view(int(std::ceil(placeholder.size().width())) + 2 * textView->frameWidth(),
                     textView->QTextEdit::sizeHint().height());
    const QSize title = titleLabel->minimumSizeHint();
    // A layout's spacing() can be -1, which must not shorten the height.
    const int spacing = std::max(0, layout()->spacing());
    return QWidget::sizeHint().expandedTo(
        QSize(std::max(view.width(), title.width()), title.height() + spacing + view.height()));
}

void Rangliste::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Makes the layout ask for the title's size hints again after the page has changed size.
    titleLabel->updateGeometry();
}

void Rangliste::setTexts(const QString& title, const QString& text)
{
    titleLabel->setText(title);
    // Only a null text emits endPage() below; an empty but non-null one does not.
    textView->newText(text);
    if (text.isNull())
        emit endPage();
}

void Rangliste::moveToTop()
{
    textView->newText();
}
