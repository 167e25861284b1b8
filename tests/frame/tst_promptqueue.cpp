// Boxes of a queue open one at a time in the order posted, never from inside
// post(), each a moment after the one before was answered; a box posted
// under the key of a waiting one takes its place, one whose cause has gone
// is passed over. A notice opens in its turn without waiting for the user,
// follows its cause while it is open and holds the next box back until it
// is closed. A box whose condition for its turn does not hold keeps its
// place: the boxes behind it wait, a notice behind it opens.
#include "eventwatch.h"
#include "frame/promptqueue.h"
#include "testsupport.h"

#include <QMessageBox>
#include <QPointer>
#include <QtTest>
#include "testmain.h"

namespace tst_promptqueue {

class TestPromptQueue : public QObject
{
    Q_OBJECT

private slots:
    void oneAtATimeInOrder_data();
    void oneAtATimeInOrder();
    void nextOpensAfterThePause();
    void noticeHoldsItsTurn_data();
    void noticeHoldsItsTurn();
    void waitingBoxKeepsItsPlace_data();
    void waitingBoxKeepsItsPlace();
};

namespace {

// A post described as "text", "text|key" or "text|key|gone" (its build says
// it no longer holds).
void post(PromptQueue& queue, const QString& description, QStringList& answered)
{
    const QStringList parts = description.split(QLatin1Char('|'));
    const QString text = parts.value(0);
    const bool gone = parts.value(2) == QLatin1String("gone");
    queue.post(
        [text, gone](UserPrompt& prompt) {
            prompt.text = text;
            return !gone;
        },
        [text, &answered](const UserAnswer&) { answered << text; }, parts.value(1));
}

}   // namespace

void TestPromptQueue::oneAtATimeInOrder_data()
{
    QTest::addColumn<QStringList>("posts");
    QTest::addColumn<QStringList>("whileFirstOpen");
    QTest::addColumn<QString>("withdrawn");   // while the first box is open
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("in the order posted") << QStringList{"A", "B", "C"} << QStringList() << QString()
                                         << QStringList{"A", "B", "C"};
    QTest::newRow("posted while one is open")
        << QStringList{"A"} << QStringList{"B", "C"} << QString() << QStringList{"A", "B", "C"};
    QTest::newRow("a newer one takes the place of the waiting one of its key")
        << QStringList{"A|a", "B|b", "C|c"} << QStringList{"B2|b"} << QString() << QStringList{"A", "B2", "C"};
    QTest::newRow("the key of the open one waits behind the others")
        << QStringList{"A|a", "B"} << QStringList{"A2|a"} << QString() << QStringList{"A", "B", "A2"};
    QTest::newRow("one whose cause has gone is passed over")
        << QStringList{"A", "B|b|gone", "C"} << QStringList() << QString() << QStringList{"A", "C"};
    QTest::newRow("withdrawn while it waits")
        << QStringList{"A", "B|b", "C"} << QStringList() << QStringLiteral("b") << QStringList{"A", "C"};
}

void TestPromptQueue::oneAtATimeInOrder()
{
    QFETCH(QStringList, posts);
    QFETCH(QStringList, whileFirstOpen);
    QFETCH(QString, withdrawn);
    QFETCH(QStringList, shown);

    PromptQueue queue;
    queue.setGap(10);
    QStringList opened;
    QStringList answered;
    int open = 0;
    int deepest = 0;
    const UserPromptHandler previous = setUserPromptHandler([&](const UserPrompt& prompt) {
        opened << prompt.text;
        deepest = qMax(deepest, ++open);
        if (opened.size() == 1) {
            for (const QString& description : qAsConst(whileFirstOpen))
                post(queue, description, answered);
            if (!withdrawn.isEmpty())
                queue.withdraw(withdrawn);
            // Timers and events go on while a box is open: the queue's
            // timer had its turn.
            runPastTimers(10);
        }
        --open;
        return defaultAnswer(prompt);
    });
    for (const QString& description : qAsConst(posts))
        post(queue, description, answered);
    // Nothing opens from inside post().
    QVERIFY(opened.isEmpty());
    QTRY_COMPARE(answered.size(), shown.size());
    QVERIFY(runPastTimers(10));
    setUserPromptHandler(previous);

    QCOMPARE(opened, shown);
    QCOMPARE(answered, shown);
    QCOMPARE(deepest, 1);
    QCOMPARE(queue.waiting(), 0);
    QVERIFY(!queue.isShowing());
}

// The next box opens no sooner than the pause after the answer to the one
// before, however late the machine lets it open: a timer of the pause,
// started as the box before is answered, has ticked before it opens.
void TestPromptQueue::nextOpensAfterThePause()
{
    PromptQueue queue;
    queue.setGap(300);
    QObject context;
    int answers = 0;
    int pausesOver = 0;
    QList<int> pausesOverAtOpening;
    const UserPromptHandler previous = setUserPromptHandler([&](const UserPrompt& prompt) {
        pausesOverAtOpening << pausesOver;
        ++answers;
        QTimer::singleShot(300, Qt::PreciseTimer, &context, [&pausesOver] { ++pausesOver; });
        return defaultAnswer(prompt);
    });
    UserPrompt prompt;
    queue.post(prompt);
    queue.post(prompt);
    QTRY_COMPARE(pausesOverAtOpening.size(), 2);
    // Posted after the answers: it too waits for the pause.
    queue.post(prompt);
    QTRY_COMPARE(pausesOverAtOpening.size(), 3);
    setUserPromptHandler(previous);

    QCOMPARE(answers, 3);
    // The first at once; each later one once the pause after the answer
    // before it had passed.
    QCOMPARE(pausesOverAtOpening, (QList<int>{0, 1, 2}));
}

void TestPromptQueue::noticeHoldsItsTurn_data()
{
    QTest::addColumn<QString>("end");   // how the notice ends: withdrawn, by the user, its cause gone
    QTest::newRow("withdrawn") << "withdrawn";
    QTest::newRow("closed by the user") << "user";
    QTest::newRow("its cause gone") << "gone";
}

void TestPromptQueue::noticeHoldsItsTurn()
{
    QFETCH(QString, end);

    PromptRecorder recorder;
    PromptQueue queue;
    queue.setGap(10);
    int waiting = 2;
    QStringList answered;
    post(queue, QStringLiteral("A"), answered);
    queue.postNotice(
        [&waiting](UserPrompt& prompt) {
            prompt.title = QStringLiteral("Hinweis");
            prompt.text = QStringLiteral("%1 warten").arg(waiting);
            return waiting > 0;
        },
        QStringLiteral("notice"));
    post(queue, QStringLiteral("B"), answered);
    QTRY_COMPARE(recorder.prompts.size(), 2);
    QCOMPARE(recorder.prompts.at(0).text, QStringLiteral("A"));
    QCOMPARE(recorder.prompts.at(1).text, QStringLiteral("2 warten"));
    QCOMPARE(recorder.boxes.size(), 1);
    QPointer<QMessageBox> box = recorder.boxes.first();
    QVERIFY(box);
    QVERIFY(queue.isOpen(QStringLiteral("notice")));

    // It follows its cause; B waits behind it.
    waiting = 1;
    queue.retell(QStringLiteral("notice"));
    QVERIFY(box->text().contains(QStringLiteral("1 warten")));
    QVERIFY(runPastTimers(10));
    QCOMPARE(recorder.prompts.size(), 2);

    if (end == QLatin1String("withdrawn")) {
        queue.withdraw(QStringLiteral("notice"));
    } else if (end == QLatin1String("user")) {
        box->button(QMessageBox::Ok)->click();
    } else {
        waiting = 0;
        queue.retell(QStringLiteral("notice"));
    }
    QTRY_VERIFY(!box);
    QTRY_COMPARE(recorder.prompts.size(), 3);
    QCOMPARE(recorder.prompts.at(2).text, QStringLiteral("B"));
    QCOMPARE(answered, (QStringList{"A", "B"}));
}

void TestPromptQueue::waitingBoxKeepsItsPlace_data()
{
    QTest::addColumn<bool>("failsInItsBuild");   // its condition breaks while it is built
    QTest::newRow("not ready when its turn comes") << false;
    QTest::newRow("the condition breaks while it is built") << true;
}

// A question that may open only while a file can be read: its turn comes
// while the file is held. The box posted after it waits; a notice posted
// after it opens; once the file is free and the queue resumes, the question
// opens before the box behind it.
void TestPromptQueue::waitingBoxKeepsItsPlace()
{
    QFETCH(bool, failsInItsBuild);

    PromptRecorder recorder;
    PromptQueue queue;
    queue.setGap(10);
    bool free = failsInItsBuild;
    int builds = 0;
    QStringList answered;
    queue.post(
        [&](UserPrompt& prompt) {
            ++builds;
            if (failsInItsBuild && builds == 1)
                free = false;   // the file was taken just now
            prompt.text = QStringLiteral("Q");
            return free;
        },
        [&answered](const UserAnswer&) { answered << QStringLiteral("Q"); }, QStringLiteral("question"),
        [&free] { return free; });
    post(queue, QStringLiteral("B"), answered);
    queue.postNotice(
        [](UserPrompt& prompt) {
            prompt.text = QStringLiteral("N");
            return true;
        },
        QStringLiteral("notice"));
    QTRY_COMPARE(recorder.prompts.size(), 1);
    QCOMPARE(recorder.prompts.first().text, QStringLiteral("N"));
    QVERIFY(runPastTimers(10));
    QCOMPARE(recorder.prompts.size(), 1);
    QVERIFY(queue.holds(QStringLiteral("question")));
    recorder.boxes.first()->button(QMessageBox::Ok)->click();
    QVERIFY(runPastTimers(10));
    QVERIFY(answered.isEmpty());

    // Resumed while still held: nothing opens.
    queue.resume();
    QVERIFY(runPastTimers(10));
    QVERIFY(answered.isEmpty());
    free = true;
    queue.resume();
    QTRY_COMPARE(answered, (QStringList{"Q", "B"}));
}

JORV_TEST_MAIN(TestPromptQueue)

}   // namespace tst_promptqueue
#include "tst_promptqueue.moc"
