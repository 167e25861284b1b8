// Boxes of a queue open one at a time in the order posted, never from inside
// post(), each a moment after the one before was answered; a box posted
// under the key of a waiting one takes its place, one whose cause has gone
// is passed over. A notice opens in its turn without waiting for the user,
// follows its cause while it is open and holds the next box back until it
// is closed. A box whose condition for its turn does not hold keeps its
// place: the boxes behind it wait, a notice behind it opens. A box of the
// queue, shown by the standard handlers while the operator types in another
// window, takes no key or click meant for that window as it opens, and then
// answers by key and by click as any box.
#include "boxopening.h"
#include "eventwatch.h"
#include "frame/promptqueue.h"
#include "testsupport.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTranslator>
#include <QVBoxLayout>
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
    void boxTakesNothingMeantForAnotherWindow_data();
    void boxTakesNothingMeantForAnotherWindow();
    void answeredDeliberatelyOnceInSight_data();
    void answeredDeliberatelyOnceInSight();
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

// The window the operator types in, as the hand scoring's inputs are:
// Return moves on to the next input.
class TypingWindow : public QWidget
{
public:
    TypingWindow()
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(first);
        layout->addWidget(second);
        connect(first, &QLineEdit::returnPressed, second, [this] { second->setFocus(); });
    }

    QLineEdit* first = new QLineEdit;
    QLineEdit* second = new QLineEdit;
};

// While it lives, boxes are shown by the program's standard handlers, on
// the screen, and answered there.
class StandardBoxes
{
public:
    StandardBoxes()
        : previous(setUserPromptHandler(UserPromptHandler())),
          previousModeless(setModelessPromptHandler(ModelessPromptHandler()))
    {
    }
    ~StandardBoxes()
    {
        setUserPromptHandler(previous);
        setModelessPromptHandler(previousModeless);
    }
    StandardBoxes(const StandardBoxes&) = delete;
    StandardBoxes& operator=(const StandardBoxes&) = delete;

private:
    UserPromptHandler previous;
    ModelessPromptHandler previousModeless;
};

// A question ("Ja", "Nein", the default "Nein") or a notice, posted through
// the queue while the operator types in another window, shown by the
// standard handlers: the stray input, if any, reaches it strayMs after it
// opened; once its hold has ended, the operator's input. The question's
// answers, or whether the notice closed.
void runBox(BoxOpening& opening, QList<int>& answers, bool& closed, bool notice, const QString& stray,
            int strayMs, const QString& operatorInput)
{
    TypingWindow typing;
    typing.show();
    QApplication::setActiveWindow(&typing);
    QVERIFY(QTest::qWaitForWindowActive(&typing));
    typing.first->setFocus();
    StandardBoxes standard;
    PromptQueue queue;
    const auto build = [&](UserPrompt& prompt) {
        if (notice) {
            prompt.title = QStringLiteral("Hinweis");
            prompt.text = QStringLiteral("Die Wertungsbögen für die Chiefs warten.");
        } else {
            prompt.kind = UserPrompt::Question;
            prompt.title = QStringLiteral("Wertungsbogen");
            prompt.text = QStringLiteral("Der Starter <b>101</b> wurde bereits gewertet!<br><br>Wollen Sie den "
                                         "Wertungsbogen trotzdem senden?");
            prompt.icon = QMessageBox::Question;
            prompt.buttons = QMessageBox::Yes | QMessageBox::No;
            prompt.defaultButton = QMessageBox::No;
        }
        opening.opening(stray, strayMs, operatorInput);
        return true;
    };
    if (notice) {
        queue.postNotice(build, QStringLiteral("notice"));
        QTRY_VERIFY_WITH_TIMEOUT(queue.isOpen(QStringLiteral("notice")), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!queue.isShowing(), 20000);
        closed = true;
    } else {
        queue.post(build, [&answers](const UserAnswer& answer) { answers << answer.button; });
        QTRY_VERIFY_WITH_TIMEOUT(!answers.isEmpty(), 20000);
    }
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

void TestPromptQueue::boxTakesNothingMeantForAnotherWindow_data()
{
    QTest::addColumn<bool>("notice");
    QTest::addColumn<QString>("stray");   // meant for the typing window
    QTest::addColumn<int>("atMs");        // after the box opened

    for (bool notice : {false, true}) {
        for (const char* stray : {"Return", "Space", "Escape", "click on the default"}) {
            for (int atMs : {30, 250}) {
                QTest::addRow("%s, %s at %d ms", notice ? "notice" : "question", stray, atMs)
                    << notice << QString::fromLatin1(stray) << atMs;
            }
        }
    }
    // The letters of a button answer a box with or without Alt.
    QTest::newRow("question, letter of Nein at 30 ms") << false << "letter of Nein" << 30;
    QTest::newRow("question, Alt+letter of Nein at 30 ms") << false << "Alt+letter of Nein" << 30;
    QTest::newRow("question, the window's close at 30 ms") << false << "the window's close" << 30;
    QTest::newRow("notice, the window's close at 30 ms") << true << "the window's close" << 30;
}

// The operator types in another window (Return moves on to the next input)
// as a box of the queue opens and takes the keyboard: the key or click
// meant for that window, reaching the box before its hold ended, answers
// nothing; the box is still open when the hold ends, and a click on "Ja"
// (on "OK") then answers it.
void TestPromptQueue::boxTakesNothingMeantForAnotherWindow()
{
    QFETCH(bool, notice);
    QFETCH(QString, stray);
    QFETCH(int, atMs);

    BoxOpening opening;
    QList<int> answers;
    bool closed = false;
    runBox(opening, answers, closed, notice, stray, atMs,
           notice ? QStringLiteral("click on OK") : QStringLiteral("click on Ja"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(opening.struck);
    // As on the operator's desktop, the box took the keyboard as it opened.
    QVERIFY(opening.keyboardOnBox);
    QVERIFY(opening.openForTheUser);
    QVERIFY(!opening.abandoned);
    if (notice)
        QVERIFY(closed);
    else
        QCOMPARE(answers, QList<int>{QMessageBox::Yes});
    // Decided by the order of events: the stray input came before the hold
    // ended.
    QVERIFY(opening.heldWhenStruck);
}

void TestPromptQueue::answeredDeliberatelyOnceInSight_data()
{
    QTest::addColumn<bool>("notice");
    QTest::addColumn<bool>("german");   // Qt's own texts in German, as the program installs them
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("answer");    // the question's

    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    QTest::newRow("question, click on Ja") << false << true << "click on Ja" << yes;
    for (bool german : {true, false}) {
        const char* language = german ? "German" : "English";
        QTest::addRow("question, letter of Ja, %s", language) << false << german << "letter of Ja" << yes;
        QTest::addRow("question, Alt+letter of Ja, %s", language) << false << german << "Alt+letter of Ja" << yes;
    }
    QTest::newRow("question, Return: its default") << false << true << "Return" << no;
    QTest::newRow("question, Space: the button with the focus") << false << true << "Space" << no;
    QTest::newRow("question, Escape") << false << true << "Escape" << no;
    QTest::newRow("question, the window's close") << false << true << "the window's close" << no;
    QTest::newRow("notice, Enter") << true << true << "Enter" << 0;
    QTest::newRow("notice, click on OK") << true << true << "click on OK" << 0;
}

// Once its hold has ended the box answers as any box: a click on a button,
// its letter with or without Alt, Return and Space on its default button,
// which has the focus again, Escape on "Nein".
void TestPromptQueue::answeredDeliberatelyOnceInSight()
{
    QFETCH(bool, notice);
    QFETCH(bool, german);
    QFETCH(QString, input);
    QFETCH(int, answer);

    QTranslator qtTexts;
    if (german) {
        if (!qtTexts.load(QStringLiteral("qtbase_de"), QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
            QSKIP("the system has no German Qt translations (qttranslations5-l10n)");
        QCoreApplication::installTranslator(&qtTexts);
    }
    BoxOpening opening;
    QList<int> answers;
    bool closed = false;
    runBox(opening, answers, closed, notice, QString(), 0, input);
    QCoreApplication::removeTranslator(&qtTexts);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(opening.openForTheUser);
    QVERIFY(!opening.abandoned);
    if (notice)
        QVERIFY(closed);
    else
        QCOMPARE(answers, QList<int>{answer});
}

JORV_TEST_MAIN(TestPromptQueue)

}   // namespace tst_promptqueue
#include "tst_promptqueue.moc"
