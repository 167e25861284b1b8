// The lamp of the status bar: its three colours, its frame and its blinking
// between its own colour and yellow.
#include "net/statuslabel.h"
#include "eventwatch.h"
#include "lanfixture.h"
#include "testsupport.h"

#include <QtTest>
#include "testmain.h"

namespace tst_statuslabel {

namespace {

// These expected shades are written out here and not read from StatusLabel, so a changed shade in
// the label fails the comparisons.
const QColor green(QStringLiteral("#00E900"));
const QColor yellow(QStringLiteral("yellow"));
const QColor red(QStringLiteral("#Ff4040"));

// A name other than green or yellow falls through to red, here and in colorOf(). The two functions
// must keep the same fallback, or a row would set one colour and expect another.
void setColor(StatusLabel& label, const QString& name)
{
    if (name == QLatin1String("green"))
        label.setGreen();
    else if (name == QLatin1String("yellow"))
        label.setYellow();
    else
        label.setRed();
}

QColor colorOf(const QString& name)
{
    return name == QLatin1String("green") ? green : name == QLatin1String("yellow") ? yellow : red;
}

} // namespace

// QtTest finds the private slots through the meta-object and runs them as tests. A slot ending in
// _data supplies the rows for the slot of the same name without that ending, so both must be
// renamed together.
class TestStatusLabel : public QObject
{
    Q_OBJECT

private slots:
    void newLabel();
    void colors_data();
    void colors();
    void blinkSteps_data();
    void blinkSteps();
    void blinkTimer();
    void colorChangeWhileBlinking_data();
    void colorChangeWhileBlinking();
};

void TestStatusLabel::newLabel()
{
    StatusLabel label;
    QVERIFY(label.alignment() & Qt::AlignLeft);
    QVERIFY(label.autoFillBackground());
    QVERIFY(!label.isBlinking());
}

void TestStatusLabel::colors_data()
{
    QTest::addColumn<QString>("color");
    QTest::newRow("green") << "green";
    QTest::newRow("yellow") << "yellow";
    QTest::newRow("red") << "red";
}

void TestStatusLabel::colors()
{
    QFETCH(QString, color);
    StatusLabel label;
    setColor(label, color);

    // A palette holds separate brushes for the active, inactive and disabled states. A lamp
    // coloured in one group alone would look different once its window lost the focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QBrush brush = label.palette().brush(group, label.backgroundRole());
        QCOMPARE(brush.color(), colorOf(color));
        QCOMPARE(brush.style(), Qt::SolidPattern);
    }
    // QFrame packs shape and shadow into this one number, so a change to either fails here.
    QCOMPARE(label.frameStyle(), 38);
    QVERIFY(!label.isBlinking());
}

void TestStatusLabel::blinkSteps_data()
{
    QTest::addColumn<QString>("color");
    QTest::addColumn<QColor>("second");   // what the first blink step shows
    QTest::newRow("green alternates with yellow") << "green" << yellow;
    QTest::newRow("red alternates with yellow") << "red" << yellow;
    QTest::newRow("yellow shows no change") << "yellow" << yellow;
}

void TestStatusLabel::blinkSteps()
{
    QFETCH(QString, color);
    QFETCH(QColor, second);
    StatusLabel label;
    setColor(label, color);

    // The steps are called directly and blinking is never started, so no timer takes part. A green
    // lamp must go yellow, green, yellow; the third step shows that the cycle repeats.
    label.slotBlink();
    QCOMPARE(label.backgroundColor(), second);
    label.slotBlink();
    QCOMPARE(label.backgroundColor(), colorOf(color));
    label.slotBlink();
    QCOMPARE(label.backgroundColor(), second);
}

void TestStatusLabel::blinkTimer()
{
    StatusLabel label;
    label.setGreen();
    label.startBlink();
    QVERIFY(label.isBlinking());

    // Its timer ticks every half second, and each tick changes the colour,
    // nothing else: yellow with the first, green again with the second.
    QTimer* blink = activeTimer(label);
    QVERIFY(blink);
    const int period = blink->interval();
    QCOMPARE(period, 500);
    QVERIFY(!blink->isSingleShot());
    int ticks = 0;
    const EventWatch ticking(blink, QEvent::Timer, [&] { ++ticks; });
    QList<QPair<int, QColor>> changes;
    // Each change is stored with the tick count at that moment. The pair {1, yellow} holds because
    // the tick is counted before the label reacts to it.
    const EventWatch painted(&label, QEvent::PaletteChange, [&] { changes << qMakePair(ticks, label.backgroundColor()); });
    // The label is still green here, so yellow must be awaited first; waiting for green would
    // succeed at once.
    QTRY_COMPARE(label.backgroundColor(), yellow);
    QTRY_COMPARE(label.backgroundColor(), green);
    QCOMPARE(changes, (QList<QPair<int, QColor>>{{1, yellow}, {2, green}}));

    // Starting again while it blinks keeps the running period.
    label.startBlink();
    QVERIFY(label.isBlinking());

    // The count is taken right before stopping, with no return to the event loop between, so no
    // tick can slip in.
    const int ticked = ticks;
    label.stopBlink();
    QVERIFY(!label.isBlinking());
    QCOMPARE(label.backgroundColor(), green);
    // Stopped, its timer ticks no more: a timer set after the period ran
    // out fires after any tick due before it.
    QVERIFY(runPastTimers(2 * period));
    QCOMPARE(ticks, ticked);
    QCOMPARE(label.backgroundColor(), green);
}

void TestStatusLabel::colorChangeWhileBlinking_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("red, then green") << "red" << "green";
    QTest::newRow("green, then red") << "green" << "red";
    // In this row the new colour equals the blink colour, so each colour check expects yellow and
    // isBlinking() alone tells the states apart.
    QTest::newRow("green, then yellow") << "green" << "yellow";
}

void TestStatusLabel::colorChangeWhileBlinking()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    StatusLabel label;
    setColor(label, before);
    label.startBlink();
    label.slotBlink();
    QCOMPARE(label.backgroundColor(), yellow);

    // The change comes while yellow is showing. The new colour must appear at once and the cycle
    // start over from it, so the next step gives yellow again.
    setColor(label, after);
    QCOMPARE(label.backgroundColor(), colorOf(after));
    QVERIFY(label.isBlinking());
    // It now alternates between the new colour and yellow.
    label.slotBlink();
    QCOMPARE(label.backgroundColor(), yellow);
    label.slotBlink();
    QCOMPARE(label.backgroundColor(), colorOf(after));
    // This extra step leaves the lamp on yellow, so that stopBlink() has to bring back the lamp's
    // own colour.
    label.slotBlink();

    label.stopBlink();
    QVERIFY(!label.isBlinking());
    QCOMPARE(label.backgroundColor(), colorOf(after));
}

JORV_TEST_MAIN(TestStatusLabel)

} // namespace tst_statuslabel
#include "tst_statuslabel.moc"
