#include "frame/resizelabel.h"
#include "running/jorvtextview.h"
#include "running/rangliste.h"
#include "testsupport.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTextDocument>
#include <QtTest>

#include <memory>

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
    void textThatFitsNowhere();
    void shortTextPagesAndRestarts();
    void longTextScrollsToTheEnd();
    void hidingStopsPaging();
    void inputIsSwallowed();
    void sizeHintFromPercentages();
    void ranglistePlaceholder();
    void ranglisteTexts();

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

QTEST_MAIN(TestJorvTextView)
#include "tst_jorvtextview.moc"
