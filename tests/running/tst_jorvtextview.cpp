#include "frame/resizelabel.h"
#include "running/jorvtextview.h"
#include "running/rangliste.h"
#include "screenink.h"
#include "testsupport.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTextDocument>
#include <QtTest>
#include "testmain.h"

#include <memory>
#include <random>

namespace tst_jorvtextview {

namespace {

QString lines(int count, const QString& word = QStringLiteral("Zeile"))
{
    QStringList rows;
    for (int i = 1; i <= count; ++i)
        rows << QStringLiteral("%1 %2").arg(word).arg(i);
    return QStringLiteral("<html>") + rows.join(QStringLiteral("<br>")) + QStringLiteral("</html>");
}

int pointSize(const JorvTextView& view)
{
    return view.document()->defaultFont().pointSize();
}

// Ticks until the view signals the end of its page; -1 when it never does.
int ticksToEndPage(JorvTextView& view, QSignalSpy& spy, int limit = 5000)
{
    const int before = spy.count();
    for (int tick = 1; tick <= limit; ++tick) {
        view.timeout();
        if (spy.count() > before)
            return tick;
    }
    return -1;
}

// A results table as the results intake shows it: full width, aligned
// cells, one row per start.
QString resultsTable(int rows)
{
    QString html = QStringLiteral("<table width=\"100%\"><thead><tr><th align=\"center\" width=\"8%\">Start</th>"
                                  "<th align=\"left\" width=\"42%\">Name</th><th align=\"left\" width=\"32%\">Verein"
                                  "</th><th align=\"right\" width=\"18%\">Ausgef.</th></tr></thead>");
    for (int i = 1; i <= rows; ++i)
        html += QStringLiteral("<tr><td align=\"center\">( %1 )</td><td align=\"left\">Starter %2</td>"
                               "<td align=\"left\">RV Verein %3</td><td align=\"right\">&nbsp;%4,%5</td></tr>")
                    .arg(i)
                    .arg(i * 7 % 101)
                    .arg(i * 13 % 300)
                    .arg(100 + i * 37 % 150)
                    .arg(i * 11 % 100, 2, 10, QLatin1Char('0'));
    return html + QStringLiteral("</table>");
}

void applySize(QTextDocument* doc, int size)
{
    QFont font = doc->defaultFont();
    font.setPointSize(size);
    doc->setDefaultFont(font);
}

// The size shown for the text in a view of this width: about a tenth below
// the widest size whose text is narrower than the view, found size by size
// in a plain text edit of the same size and scroll bar.
int shownSize(const QString& text, int width, Qt::ScrollBarPolicy scrollBar)
{
    QWidget parent;
    QTextEdit edit(&parent);
    edit.setReadOnly(true);
    edit.setLineWrapMode(QTextEdit::NoWrap);
    edit.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit.setVerticalScrollBarPolicy(scrollBar);
    edit.setGeometry(QRect(QPoint(10, 10), QSize(width, 300)));
    parent.show();
    edit.setHtml(text);
    applySize(edit.document(), 3);
    int widest = 2;
    for (int s = 3; s < 300 && edit.document()->size().width() < width; ++s) {
        widest = s;
        applySize(edit.document(), s + 1);
    }
    return widest - (widest + 5) / 10;
}

// Results tables of several disciplines as the results intake shows them;
// names maps a row (counted over all tables) to another name.
QString resultsTables(const QList<int>& rows, const QHash<int, QString>& names = {})
{
    QString html;
    int row = 0;
    for (int table = 0; table < rows.size(); ++table) {
        html += QStringLiteral("<table width=\"100%\"><thead><tr><th colspan=\"3\" align=\"left\">Disziplin %1</th>"
                               "<th align=\"right\">Quali: 80,00</th></tr><tr><th align=\"center\" width=\"8%\">"
                               "Start</th><th align=\"left\" width=\"42%\">Name</th><th align=\"left\" "
                               "width=\"32%\">Verein</th><th align=\"right\" width=\"18%\">Ausgef.</th></tr></thead>")
                    .arg(table + 1);
        for (int i = 0; i < rows.at(table); ++i, ++row)
            html += QStringLiteral("<tr><td align=\"center\">%1</td><td align=\"left\">%2</td>"
                                   "<td align=\"left\">RV Verein %3</td><td align=\"right\">&nbsp;%4,%5</td></tr>")
                        .arg(101 + row)
                        .arg(names.value(row, QStringLiteral("Starter %1").arg(row * 7 % 101)))
                        .arg(row * 13 % 300)
                        .arg(100 + row * 37 % 150)
                        .arg(row * 11 % 100, 2, 10, QLatin1Char('0'));
        html += QStringLiteral("</table><br>\n");
    }
    return html;
}

// The width fit as this view made it in eight trials, from the size the
// view holds: each trial takes the largest size so far whose text was
// narrower than the view, scales the size by the width to fill (a size
// that stays grows by two when the text fits, else shrinks by one); the
// view then shows about a tenth below the largest size that fitted.
int trialsFit(QTextEdit& view)
{
    QTextDocument* doc = view.document();
    int p = doc->defaultFont().pointSize();
    int best = -1;
    int finalSize = -1;
    for (int trial = 0; trial < 8 && finalSize < 0; ++trial) {
        const qreal docWidth = doc->size().width();
        const qreal f = docWidth > 0 ? view.width() / docWidth : 1.0;
        if (f > 1 && p > best)
            best = p;
        int n = int(p * f);
        if (n == p)
            n = f >= 1 ? p + 2 : p - 1;
        if (n < 3) {
            finalSize = 2;
        } else if (n > 500) {
            finalSize = 450;
        } else {
            applySize(doc, n);
            p = n;
        }
    }
    if (finalSize < 0)
        finalSize = best - (best + 5) / 10;
    if (finalSize >= 1 && finalSize != p)
        applySize(doc, finalSize);
    return doc->defaultFont().pointSize();
}

// The view's own type made small, so that the readable floor below which
// it does not fit lies under most of the fits looked at.
void smallOwnType(QWidget& view)
{
    QFont type = view.font();
    type.setPointSize(5);
    view.setFont(type);
}

// The size the view shows for a text whose width fit, size by size, is
// this one: never below its floor.
int shownAtFloor(const JorvTextView& view, int fitted)
{
    return std::max(view.floorPointSize(), fitted);
}

// A shown view of the given size in a parent of its own.
struct ShownView
{
    ShownView(double secondsPerLine, int fitMode, const QSize& size)
        : view(new JorvTextView(&parent, secondsPerLine))
    {
        view->setFitMode(fitMode);
        parent.resize(size + QSize(20, 20));
        view->setGeometry(QRect(QPoint(10, 10), size));
        parent.show();
    }
    QWidget parent;
    JorvTextView* view;
};

} // namespace

class TestJorvTextView : public QObject
{
    Q_OBJECT
private slots:
    void noPagingWithoutSpeed_data();
    void noPagingWithoutSpeed();
    void modeZeroKeepsFontAndWraps();
    void fitToWidth();
    void widthFitAsTheTrials_data();
    void widthFitAsTheTrials();
    void newTextsKeepOrChangeTheFit_data();
    void newTextsKeepOrChangeTheFit();
    void newTextsOfListsAndParagraphs();
    void floorAsSizeBySize();
    void resizeFitsAgain_data();
    void resizeFitsAgain();
    void textThatFitsNowhere();
    void shortTextPagesAndRestarts();
    void longTextScrollsToTheEnd();
    void hidingStopsPaging();
    void inputIsSwallowed();
    void sizeHintFromPercentages();
    void ranglistePlaceholder();
    void ranglisteTexts();
    void ranglisteKeepsTheFloor_data();
    void ranglisteKeepsTheFloor();

private:
    PromptRecorder prompts;
};

void TestJorvTextView::noPagingWithoutSpeed_data()
{
    QTest::addColumn<double>("secondsPerLine");
    QTest::newRow("zero") << 0.0;
    QTest::newRow("negative") << -1.0;
}

void TestJorvTextView::noPagingWithoutSpeed()
{
    QFETCH(double, secondsPerLine);
    ShownView shown(secondsPerLine, 1, QSize(300, 100));
    const int before = pointSize(*shown.view);
    shown.view->newText(lines(3));
    QCOMPARE(shown.view->secondsPerLineValue(), 0.0);
    QVERIFY(!shown.view->isPaging());
    // Still fitted.
    QVERIFY(pointSize(*shown.view) != before);
    shown.view->setSecondsPerLine(1.0);
    QVERIFY(shown.view->isPaging());
    shown.view->setSecondsPerLine(0);
    QVERIFY(!shown.view->isPaging());
}

void TestJorvTextView::modeZeroKeepsFontAndWraps()
{
    ShownView shown(1.0, 0, QSize(120, 80));
    const int before = pointSize(*shown.view);
    shown.view->newText(lines(40, QStringLiteral("ein langer Satz in jeder Zeile")));
    QCOMPARE(pointSize(*shown.view), before);
    QCOMPARE(shown.view->lineWrapMode(), QTextEdit::WidgetWidth);
    QVERIFY(!shown.view->isPaging());
}

void TestJorvTextView::fitToWidth()
{
    ShownView shown(0, 1, QSize(400, 60));
    shown.view->newText(lines(20, QStringLiteral("Kurz")));
    QCOMPARE(shown.view->lineWrapMode(), QTextEdit::NoWrap);
    const qreal width = shown.view->document()->size().width();
    // About a tenth below the largest size that fitted the width.
    QVERIFY2(width <= shown.view->width(), qPrintable(QString::number(width)));
    QVERIFY2(width > shown.view->width() * 0.6, qPrintable(QString::number(width)));
}

void TestJorvTextView::widthFitAsTheTrials_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<Qt::ScrollBarPolicy>("scrollBar");
    // Whether the eight trials settle on the widest size that fits: they
    // look at every second size while the text fits, and may step over it.
    QTest::addColumn<bool>("trialsFindIt");

    const QString results = resultsTable(99);
    const QString shortResults = resultsTable(6);
    const QString plain = lines(30, QStringLiteral("Starter"));
    const QString wide = lines(12, QStringLiteral("Ein recht langer Name mit Verein und Punkten"));
    // Under the sanitizers, which look for memory faults in the same code,
    // the narrowest view and the one in which the trials step over the size
    // that fits, the long results list (most of the time) only there; the
    // normal build checks every width.
    const QList<int> widths = sanitizedBuild ? QList<int>{120, 400} : QList<int>{120, 256, 400, 700};
    for (int width : widths) {
        // At 400 px the trials alternate between 13 and 12 points from one
        // fit to the next; 14 points fit.
        if (!sanitizedBuild || width == 400)
            QTest::addRow("results list, %d px", width) << results << width << Qt::ScrollBarAsNeeded << (width != 400);
        QTest::addRow("short results list, %d px", width) << shortResults << width << Qt::ScrollBarAsNeeded << true;
        // At 120 px the trials go from 15 to 17 points and back; 16 fit.
        QTest::addRow("lines, %d px", width) << plain << width << Qt::ScrollBarAlwaysOff << (width != 120);
        QTest::addRow("long lines, %d px", width) << wide << width << Qt::ScrollBarAlwaysOff << true;
    }
}

// The view shows about a tenth below the widest size whose text is
// narrower than the view, as the eight trials did wherever they found it:
// the first time and again for the next text.
void TestJorvTextView::widthFitAsTheTrials()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(Qt::ScrollBarPolicy, scrollBar);
    QFETCH(bool, trialsFindIt);
    const QSize size(width, 300);

    QWidget parent;
    parent.resize(2 * width + 40, 340);
    JorvTextView view(&parent, 0);
    const int start = pointSize(view);
    smallOwnType(view);
    view.setFitMode(1);
    view.setVerticalScrollBarPolicy(scrollBar);
    view.setGeometry(QRect(QPoint(10, 10), size));
    QTextEdit trials(&parent);
    trials.setReadOnly(true);
    trials.setLineWrapMode(QTextEdit::NoWrap);
    trials.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    trials.setVerticalScrollBarPolicy(scrollBar);
    trials.setGeometry(QRect(QPoint(width + 30, 10), size));
    parent.show();

    const int expected = shownSize(text, width, scrollBar);
    QVERIFY(expected >= 2);
    trials.setHtml(text);

    // Below the floor at the floor, wrapped.
    const QTextEdit::LineWrapMode wrap =
        expected < view.floorPointSize() ? QTextEdit::WidgetWidth : QTextEdit::NoWrap;
    view.newText(text);
    QCOMPARE(pointSize(view), shownAtFloor(view, expected));
    QCOMPARE(view.lineWrapMode(), wrap);
    view.newText(text);
    QCOMPARE(pointSize(view), shownAtFloor(view, expected));
    QCOMPARE(view.lineWrapMode(), wrap);

    if (trialsFindIt) {
        // Each fit of the trials began at the size the last one left.
        applySize(trials.document(), start);
        for (int fit = 0; fit < 4; ++fit)
            QCOMPARE(trialsFit(trials), expected);
    }
}

void TestJorvTextView::newTextsKeepOrChangeTheFit_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<Qt::ScrollBarPolicy>("scrollBar");
    QTest::newRow("256 px, scroll bar as needed") << 256 << Qt::ScrollBarAsNeeded;
    // Under the sanitizers, which look for memory faults in the same code,
    // one view with a scroll bar as needed; the normal build checks both.
    if (!sanitizedBuild)
        QTest::newRow("400 px, scroll bar as needed") << 400 << Qt::ScrollBarAsNeeded;
    QTest::newRow("700 px, no scroll bar") << 700 << Qt::ScrollBarAlwaysOff;
}

// Texts as the results intake sends them one after the other, some that
// keep the fit and some that change it (a longer name comes and goes, a
// table comes in front, short names leave room to grow): each is shown at
// the size found size by size, and looks as in a view that shows it first.
void TestJorvTextView::newTextsKeepOrChangeTheFit()
{
    QFETCH(int, width);
    QFETCH(Qt::ScrollBarPolicy, scrollBar);
    const QString longName = QStringLiteral("Maximiliane Sophie Charlotte von Hohenberg-Lichtenstein");
    const QList<int> tables{12, 9, 15, 11};
    QHash<int, QString> shortNames;
    for (int row = 0; row < 60; ++row)
        shortNames.insert(row, QStringLiteral("A"));
    const QList<QString> texts{
        resultsTables(tables),
        resultsTables(tables),
        resultsTables(tables, {{3, QStringLiteral("Starter 99")}}),
        resultsTables({13, 8, 15, 11}),
        resultsTables({13, 8, 15, 11}, {{20, longName}}),
        resultsTables({13, 8, 15, 11}, {{20, longName}}),
        resultsTables({13, 8, 15, 11}),
        resultsTables({2, 13, 8, 15, 11}),
        resultsTables({2, 13, 8, 15, 11}, shortNames),
        resultsTables({3, 13, 8, 15, 11}),
    };

    QWidget parent;
    parent.resize(2 * width + 40, 340);
    JorvTextView view(&parent, 0);
    smallOwnType(view);
    view.setFitMode(1);
    view.setVerticalScrollBarPolicy(scrollBar);
    view.setGeometry(QRect(QPoint(10, 10), QSize(width, 300)));
    parent.show();
    for (int i = 0; i < texts.size(); ++i) {
        view.newText(texts.at(i));
        const int fitted = shownSize(texts.at(i), width, scrollBar);
        QCOMPARE(pointSize(view), shownAtFloor(view, fitted));
        QCOMPARE(view.lineWrapMode(), fitted < view.floorPointSize() ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);

        JorvTextView first(&parent, 0);
        smallOwnType(first);
        first.setFitMode(1);
        first.setVerticalScrollBarPolicy(scrollBar);
        first.setGeometry(QRect(QPoint(width + 30, 10), QSize(width, 300)));
        first.show();
        first.newText(texts.at(i));
        QCOMPARE(pointSize(first), pointSize(view));
        QCOMPARE(view.viewport()->grab().toImage(), first.viewport()->grab().toImage());
    }
}

// Other texts than tables: a heading, paragraphs, a numbered list whose
// numbers grow by a digit, a table in a table; each new text is shown at
// the size found size by size.
void TestJorvTextView::newTextsOfListsAndParagraphs()
{
    const auto text = [](int items, const QString& inner) {
        QString html = QStringLiteral("<h2 align=\"center\">Ergebnisse</h2><p>Ein <b>Absatz</b> mit "
                                      "<i>Stil</i>.</p><ol>");
        for (int i = 1; i <= items; ++i)
            html += QStringLiteral("<li>Punkt</li>");
        return html + QStringLiteral("</ol><table border=\"1\"><tr><td><table><tr><td>%1</td></tr></table></td>"
                                     "<td align=\"right\">rechts</td></tr></table><p align=\"right\">Ende</p>")
                          .arg(inner);
    };
    const QList<QString> texts{text(8, QStringLiteral("innen")), text(8, QStringLiteral("innen")),
                               text(9, QStringLiteral("innen")), text(10, QStringLiteral("innen")),
                               text(10, QStringLiteral("innen, aber viel, viel breiter als vorher")),
                               text(10, QStringLiteral("innen"))};
    const int width = 300;
    ShownView shown(0, 1, QSize(width, 300));
    smallOwnType(*shown.view);
    for (const QString& html : texts) {
        shown.view->newText(html);
        QCOMPARE(pointSize(*shown.view), shownAtFloor(*shown.view, shownSize(html, width, Qt::ScrollBarAlwaysOff)));
    }
}

// Generated results tables, one after the other in views of generated
// widths, some of whose rows name a team of up to four clubs and names of
// every length: each is shown at the size found size by size, or, where
// that lies below the view's floor, at the floor and wrapped; in a view of
// the window's own type and in one of a small type.
void TestJorvTextView::floorAsSizeBySize()
{
    std::mt19937 rng(141);
    const auto word = [&rng] {
        QString text(QChar(QLatin1Char('A' + char(rng() % 26))));
        for (int n = int(2 + rng() % 8); n > 0; --n)
            text += QChar(QLatin1Char('a' + char(rng() % 26)));
        return text;
    };
    const auto words = [&word](int count) {
        QStringList list;
        for (int i = 0; i < count; ++i)
            list << word();
        return list.join(QLatin1Char(' '));
    };
    const auto table = [&] {
        QString html = QStringLiteral("<table width=\"100%\" cellpadding=\"1\"><thead><tr><th align=\"center\" "
                                      "width=\"8%\">Start</th><th align=\"left\" width=\"41%\">Name</th><th "
                                      "align=\"left\" width=\"33%\">Verein</th><th align=\"right\" width=\"18%\">"
                                      "Ausgef.</th></tr></thead>");
        for (int row = int(2 + rng() % 7); row > 0; --row) {
            QStringList clubs;
            // Mostly one club; some rows a team's two to four.
            for (int club = rng() % 4 != 0 ? 1 : int(2 + rng() % 3); club > 0; --club)
                clubs << words(int(1 + rng() % 3));
            html += QStringLiteral("<tr><td align=\"center\" style=\"white-space:pre\">%1</td><td>%2</td><td>%3</td>"
                                   "<td align=\"right\" style=\"white-space:pre\">%4,%5</td></tr>")
                        .arg(101 + row)
                        .arg(words(int(1 + rng() % 3)), clubs.join(QStringLiteral(" / ")))
                        .arg(rng() % 300)
                        .arg(rng() % 100, 2, 10, QLatin1Char('0'));
        }
        return html + QStringLiteral("</table>");
    };

    QWidget parent;
    parent.resize(2100, 340);
    JorvTextView ownType(&parent, 0);
    JorvTextView smallType(&parent, 0);
    smallOwnType(smallType);
    parent.show();
    const int cases = sanitizedBuild ? 25 : 200;
    for (int i = 0; i < cases; ++i) {
        const QString text = table();
        const int width = int(150 + rng() % 850);
        const int fitted = shownSize(text, width, Qt::ScrollBarAsNeeded);
        int x = 10;
        for (JorvTextView* view : {&ownType, &smallType}) {
            view->setFitMode(1);
            view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            view->setGeometry(QRect(QPoint(x, 10), QSize(width, 300)));
            x += width + 20;
            view->newText(text);
            const QByteArray told = QStringLiteral("case %1, %2 px: %3").arg(i).arg(width).arg(text).toUtf8();
            QVERIFY2(pointSize(*view) == shownAtFloor(*view, fitted), told.constData());
            QVERIFY2(view->lineWrapMode() == (fitted < view->floorPointSize() ? QTextEdit::WidgetWidth
                                                                               : QTextEdit::NoWrap),
                     told.constData());
        }
    }
}

void TestJorvTextView::resizeFitsAgain_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("results") << resultsTable(99);
    // A picture in a cell: the text's width is found by laying it out
    // whole, not from its parts.
    QTest::newRow("results with a picture")
        << resultsTable(99).replace(QStringLiteral("Starter 7<"), QStringLiteral("Starter 7<img width=\"2\" height=\"2\"><"));
}

// Narrowed below the width its text fits at the floor, the view keeps the
// floor and wraps, nothing out of reach of its scroll bars; widened again,
// it fits the text unwrapped as before.
void TestJorvTextView::resizeFitsAgain()
{
    QFETCH(QString, text);
    ShownView shown(0, 1, QSize(400, 300));
    shown.view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    shown.view->newText(text);
    QCOMPARE(pointSize(*shown.view), 13);
    QCOMPARE(shown.view->lineWrapMode(), QTextEdit::NoWrap);
    shown.view->resize(256, 300);
    QCOMPARE(shownSize(text, 256, Qt::ScrollBarAsNeeded), 7);
    QCOMPARE(pointSize(*shown.view), shown.view->floorPointSize());
    QCOMPARE(shown.view->lineWrapMode(), QTextEdit::WidgetWidth);
    const QScrollBar* across = shown.view->horizontalScrollBar();
    QVERIFY(shown.view->document()->size().width()
            <= shown.view->viewport()->width() + (across->isVisible() ? across->maximum() : 0) + 1);
    shown.view->resize(400, 300);
    QCOMPARE(pointSize(*shown.view), 13);
    QCOMPARE(shown.view->lineWrapMode(), QTextEdit::NoWrap);
}

void TestJorvTextView::textThatFitsNowhere()
{
    ShownView shown(0, 2, QSize(20, 20));
    shown.view->newText(lines(60, QStringLiteral("ein viel zu langer Text fuer diese Flaeche")));
    QCOMPARE(pointSize(*shown.view), 2);
}

void TestJorvTextView::shortTextPagesAndRestarts()
{
    ShownView shown(0.5, 1, QSize(400, 300));
    shown.view->newText(lines(2));
    QVERIFY(shown.view->isPaging());
    QCOMPARE(shown.view->verticalScrollBar()->maximum(), 0);
    QSignalSpy endPage(shown.view, &JorvTextView::endPage);

    const int first = ticksToEndPage(*shown.view, endPage);
    // The start wait (one speed unit per line, 5 ticks a line) and the end
    // wait (at least two lines) come before the end of the page.
    QVERIFY2(first >= 2 * 5 + 2 * 5, qPrintable(QString::number(first)));
    QCOMPARE(endPage.count(), 1);
    // The cycle starts again and takes as long.
    QCOMPARE(ticksToEndPage(*shown.view, endPage), first);

    // Twice the speed unit: about twice the ticks.
    shown.view->setSecondsPerLine(1.0);
    shown.view->newText();
    const int slower = ticksToEndPage(*shown.view, endPage);
    QVERIFY2(slower >= 2 * first - 4 && slower <= 2 * first, qPrintable(QStringLiteral("%1 %2").arg(first).arg(slower)));
}

void TestJorvTextView::longTextScrollsToTheEnd()
{
    ShownView shown(0.1, 1, QSize(300, 120));
    shown.view->newText(lines(80));
    QScrollBar* bar = shown.view->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QSignalSpy endPage(shown.view, &JorvTextView::endPage);

    int highest = 0;
    for (int tick = 0; tick < 20000 && endPage.isEmpty(); ++tick) {
        QCOMPARE(bar->value() >= highest, true);
        highest = bar->value();
        shown.view->timeout();
    }
    QCOMPARE(endPage.count(), 1);
    QCOMPARE(highest, bar->maximum());
    QCOMPARE(bar->value(), 0);
    // The first ticks of the new page wait at the top.
    shown.view->timeout();
    QCOMPARE(bar->value(), 0);
}

void TestJorvTextView::hidingStopsPaging()
{
    ShownView shown(1.0, 1, QSize(300, 100));
    shown.view->newText(lines(3));
    QVERIFY(shown.view->isPaging());
    shown.view->hide();
    QVERIFY(!shown.view->isPaging());
    shown.view->show();
    QVERIFY(shown.view->isPaging());
    shown.view->setFitMode(2);
    QVERIFY(!shown.view->isPaging());
}

void TestJorvTextView::inputIsSwallowed()
{
    ShownView shown(0, 0, QSize(200, 80));
    shown.view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    shown.view->newText(lines(100));
    QScrollBar* bar = shown.view->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    shown.view->setFocus();
    QTest::keyClick(shown.view, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(shown.view, Qt::Key_PageDown);
    QWheelEvent wheel(QPointF(50, 40), QPointF(shown.view->viewport()->mapToGlobal(QPoint(50, 40))), QPoint(), QPoint(0, -240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(shown.view->viewport(), &wheel);
    QTest::mouseClick(shown.view->viewport(), Qt::LeftButton);
    QCOMPARE(bar->value(), 0);
    QVERIFY(!shown.view->textCursor().hasSelection());
}

void TestJorvTextView::sizeHintFromPercentages()
{
    QWidget parent;
    parent.resize(400, 300);
    JorvTextView view(&parent, 0);
    const QSize plain = view.sizeHint();
    view.setSizePercent(QSize(90, 50));
    QCOMPARE(view.sizeHint(), QSize(360, 150));
    view.setSizePercent(QSize(90, -1));
    QCOMPARE(view.sizeHint(), plain);
}

void TestJorvTextView::ranglistePlaceholder()
{
    QWidget parent;
    Rangliste page(&parent);
    page.resize(500, 400);
    QCOMPARE(page.title()->text(), QStringLiteral("<html>Fl&auml;che 1</html>"));
    QCOMPARE(page.view()->fitModeValue(), 1);
    QCOMPARE(page.view()->secondsPerLineValue(), 3.0);
    QCOMPARE(page.view()->sizeHint(), QSize(450, 400));
    const QString text = page.view()->toPlainText();
    QVERIFY(text.contains(QStringLiteral("101")));
    QVERIFY(text.contains(QStringLiteral("Starter #24 auf dieser Fläche.")));
    QVERIFY(text.contains(QStringLiteral("124")));
    QVERIFY(!text.contains(QStringLiteral("125")));
    const QString html = page.view()->toHtml();
    QVERIFY(html.contains(QStringLiteral("line-through")));
}

void TestJorvTextView::ranglisteTexts()
{
    QWidget parent;
    parent.resize(500, 400);
    Rangliste page(&parent);
    parent.show();
    QSignalSpy endPage(&page, &Rangliste::endPage);

    page.setTexts(QStringLiteral("Siegerehrung"), QStringLiteral("<html>1. Anna<br>2. Berta</html>"));
    QCOMPARE(endPage.count(), 0);
    QCOMPARE(page.title()->text(), QStringLiteral("Siegerehrung"));
    QCOMPARE(page.view()->toPlainText(), QStringLiteral("1. Anna\n2. Berta"));
    QVERIFY(page.view()->isPaging());

    page.setTexts(QStringLiteral("Pause"), QString());
    QCOMPARE(endPage.count(), 1);
    QCOMPARE(page.title()->text(), QStringLiteral("Pause"));
    QCOMPARE(page.view()->toPlainText(), QStringLiteral("1. Anna\n2. Berta"));

    // The view's end of page reaches the page; moveToTop starts it again.
    const int first = ticksToEndPage(*page.view(), endPage);
    QVERIFY(first > 0);
    page.view()->timeout();
    page.moveToTop();
    QCOMPARE(ticksToEndPage(*page.view(), endPage), first);
}

void TestJorvTextView::ranglisteKeepsTheFloor_data()
{
    QTest::addColumn<QString>("clubs");   // of the fourth place
    QTest::newRow("a single's club") << QStringLiteral("RV Halle");
    QTest::newRow("a team of four clubs")
        << QStringLiteral("Radfahrerverein Wanderlust Halle 1897 / Kunstrad- und Einradsportgemeinschaft "
                          "Bischofswerda / RSV Blau-Weiß Oberfrankenhausen / Radsportclub Einigkeit Untertürkheim");
}

// The ceremony's ranking page, one of whose places may be a team of riders
// of several clubs: every line it paints stands at least as high as
// capitals of the page's own type, never below 7 px, and nothing lies out
// of reach of its scroll bars.
void TestJorvTextView::ranglisteKeepsTheFloor()
{
    QFETCH(QString, clubs);
    QWidget parent;
    parent.resize(500, 400);
    Rangliste page(&parent);
    page.setGeometry(parent.rect());
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QString html = QStringLiteral("<table width=\"100%\">");
    for (int place = 1; place <= 6; ++place)
        html += QStringLiteral("<tr><td>%1.</td><td>Starterin %1</td><td>%2</td><td align=\"right\">%3,00</td></tr>")
                    .arg(place)
                    .arg(place == 4 ? clubs : QStringLiteral("RV Halle"))
                    .arg(200 - place);
    page.setTexts(QStringLiteral("Siegerehrung"), html + QStringLiteral("</table>"));
    JorvTextView* view = page.view();

    const int floor = qMax(7, int(QFontMetricsF(view->font()).capHeight()) - 1);
    const QList<int> lines = wholeInkRuns(view->viewport()->grab().toImage());
    QStringList heights;
    for (int height : lines)
        heights << QString::number(height);
    const QByteArray told =
        QStringLiteral("lines of %1 px, floor %2 px").arg(heights.join(QLatin1Char(' '))).arg(floor).toUtf8();
    QVERIFY2(lines.size() >= 3, told.constData());
    for (int height : lines)
        QVERIFY2(height >= floor, told.constData());
    const QScrollBar* across = view->horizontalScrollBar();
    QVERIFY(view->document()->size().width()
            <= view->viewport()->width() + (across->isVisible() ? across->maximum() : 0) + 1);
    QVERIFY(view->isPaging());
}

JORV_TEST_MAIN(TestJorvTextView)

} // namespace tst_jorvtextview
#include "tst_jorvtextview.moc"
