// Boxes of a queue open one at a time in the order posted, never from inside
// post(), each a moment after the one before was answered; a box posted
// under the key of a waiting one takes its place, one whose cause has gone
// is passed over. A notice opens in its turn without waiting for the user,
// follows its cause while it is open and holds the next box back until it
// is closed. A box whose condition for its turn does not hold keeps its
// place: the boxes behind it wait, a notice behind it opens. A box of the
// queue, shown by the standard handlers while the operator types in another
// window, leaves the keyboard with that window however long the operator
// types, stands until the operator turns to it, and then answers by key and
// by click as any box. A queue of the main window's status bar shows its
// boxes over the main window, whichever window is active, also where none
// of the program's is; the box in sight says how many wait behind it.
#include "boxopening.h"
#include "frame/promptqueue.h"
#include "testsupport.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QStatusBar>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWindow>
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
    void unaskedBoxLeavesTheKeyboard_data();
    void unaskedBoxLeavesTheKeyboard();
    void answeredDeliberatelyOnceInSight_data();
    void answeredDeliberatelyOnceInSight();
    void boxStandsOverTheQueuesWindow_data();
    void boxStandsOverTheQueuesWindow();
    void standingBoxSaysHowManyWait_data();
    void standingBoxSaysHowManyWait();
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
// Return ends an entry and moves on to the next input. Every entry ended is
// kept, in order.
class TypingWindow : public QWidget
{
public:
    TypingWindow()
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(first);
        layout->addWidget(second);
        connect(first, &QLineEdit::returnPressed, this, [this] { ended(first, second); });
        connect(second, &QLineEdit::returnPressed, this, [this] { ended(second, first); });
    }

    // Shown and active, the first input with the focus; false when the
    // window never became active.
    bool takeKeyboard()
    {
        show();
        QApplication::setActiveWindow(this);
        if (!QTest::qWaitForWindowActive(this))
            return false;
        first->setFocus();
        return true;
    }

    QLineEdit* first = new QLineEdit;
    QLineEdit* second = new QLineEdit;
    QStringList entries;

private:
    void ended(QLineEdit* input, QLineEdit* next)
    {
        entries << input->text();
        input->clear();
        next->setFocus();
    }
};

// The box a question ("Ja", "Nein", the default "Nein") or a notice of the
// queue shows.
bool buildBox(UserPrompt& prompt, bool notice)
{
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
    return true;
}

// A question or a notice, posted through the queue while the operator
// works in another window, shown by the standard handlers and answered by
// the operator's input once it is in sight. The question's answers, or
// whether the notice closed.
void runBox(BoxOpening& opening, QList<int>& answers, bool& closed, bool notice, const QString& operatorInput)
{
    TypingWindow typing;
    QVERIFY(typing.takeKeyboard());
    StandardBoxes standard;
    PromptQueue queue;
    bool built = false;
    const auto build = [&](UserPrompt& prompt) {
        opening.opening(operatorInput);
        built = true;
        return buildBox(prompt, notice);
    };
    if (notice) {
        queue.postNotice(build, QStringLiteral("notice"));
        // Open from its build on, until the operator closed it.
        QTRY_VERIFY_WITH_TIMEOUT(built, 20000);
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

void TestPromptQueue::unaskedBoxLeavesTheKeyboard_data()
{
    QTest::addColumn<bool>("notice");
    QTest::addColumn<int>("intervalMs");   // between the operator's keys
    QTest::addColumn<QString>("turnedTo");  // how the operator answers at last
    QTest::addColumn<int>("answer");       // the question's
    QTest::addColumn<bool>("toTheBox");    // an entry's keys sent to the box itself at last

    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    QTest::newRow("question, a key every 125 ms, click on Ja") << false << 125 << "click on Ja" << yes << false;
    QTest::newRow("question, a key every 250 ms, click on Ja") << false << 250 << "click on Ja" << yes << false;
    QTest::newRow("question, a key every 180 ms, Return after a click into it")
        << false << 180 << "click into the box, Return" << no << false;
    QTest::newRow("notice, a key every 150 ms, click on OK") << true << 150 << "click on OK" << 0 << false;
    QTest::newRow("notice, a key every 220 ms, Return after a click into it")
        << true << 220 << "click into the box, Return" << 0 << false;
    // As a window manager that gives the box the focus all the same sends
    // the keys.
    QTest::newRow("question, a key every 200 ms, an entry to the box itself, click on Ja")
        << false << 200 << "click on Ja" << yes << true;
}

// The operator types start numbers and values, a Return after each, into
// another window, from before a box of the queue opens until four seconds
// after: every key reaches that window, in order, and none answers the box,
// which stands open; so do the keys of an entry that reach the box itself.
// Then the operator turns to it: a click on its "Ja" (on "OK") answers it,
// or a click into it gives it the keyboard and Return answers its default.
void TestPromptQueue::unaskedBoxLeavesTheKeyboard()
{
    QFETCH(bool, notice);
    QFETCH(int, intervalMs);
    QFETCH(QString, turnedTo);
    QFETCH(int, answer);
    QFETCH(bool, toTheBox);

    TypingWindow typing;
    QVERIFY(typing.takeKeyboard());
    StandardBoxes standard;
    PromptQueue queue;
    QList<int> answers;
    const QString key = QStringLiteral("box");
    const auto build = [notice](UserPrompt& prompt) { return buildBox(prompt, notice); };

    const QStringList entries = {"125", "3", "40", "2", "118", "0", "7", "65"};
    QStringList typed;
    KeyStream keys(intervalMs);
    QVERIFY(keys.type(entries.first() + QLatin1Char('\n')));
    typed << entries.first();
    if (notice)
        queue.postNotice(build, key);
    else
        queue.post(build, [&answers](const UserAnswer& given) { answers << given.button; }, key);
    // On until the box has been in sight for four seconds of keys.
    int afterOpening = -1;
    const int keysInFourSeconds = 4000 / intervalMs;
    for (int i = 1; afterOpening < keysInFourSeconds; ++i) {
        const QString entry = entries.at(i % entries.size());
        const int before = keys.typed;
        QVERIFY2(keys.type(entry + QLatin1Char('\n')), "no window had the keyboard");
        typed << entry;
        if (afterOpening >= 0)
            afterOpening += keys.typed - before;
        else if (openMessageBox())
            afterOpening = 0;
        QVERIFY2(i < 1000, "the box never opened");
    }
    if (toTheBox) {
        const QPointer<QWindow> boxWindow = openMessageBox() ? openMessageBox()->windowHandle() : nullptr;
        QVERIFY(boxWindow);
        // Let go only where the box still stands (a key may answer it).
        const auto keyToTheBox = [&boxWindow](auto key) {
            if (boxWindow)
                QTest::keyPress(boxWindow, key);
            if (boxWindow)
                QTest::keyRelease(boxWindow, key);
        };
        keyToTheBox('5');
        keyToTheBox('2');
        keyToTheBox(Qt::Key_Return);
        typed << QStringLiteral("52");
    }

    QCOMPARE(typing.entries, typed);
    QVERIFY(typing.first->text().isEmpty() && typing.second->text().isEmpty());
    QVERIFY(answers.isEmpty());
    QVERIFY(queue.isOpen(key));
    const QPointer<QMessageBox> box = openMessageBox();
    QVERIFY(box);
    QCOMPARE(QGuiApplication::focusWindow(), typing.windowHandle());

    if (turnedTo.startsWith(QLatin1String("click on"))) {
        actOnBox(box, turnedTo);
    } else {
        clickIntoBox(box);
        QTRY_COMPARE(QGuiApplication::focusWindow(), box->windowHandle());
        keyToTheKeyboard(Qt::Key_Return);
    }
    QTRY_VERIFY(!queue.isShowing());
    QTRY_VERIFY(!box);
    if (!notice)
        QCOMPARE(answers, QList<int>{answer});
    QCOMPARE(typing.entries, typed);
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
    QTest::newRow("question, Space after a click into its text")
        << false << true << "click into the text, Space" << no;
    QTest::newRow("question, Escape") << false << true << "Escape" << no;
    QTest::newRow("question, the window's close") << false << true << "the window's close" << no;
    QTest::newRow("notice, Enter") << true << true << "Enter" << 0;
    QTest::newRow("notice, click on OK") << true << true << "click on OK" << 0;
}

// Once the operator has turned to it (a click into it before a key, beside
// its text or into it) the box answers as any box: a click on a button, its
// letter with or without Alt, Return and Space on its default button, which
// has the focus, Escape on "Nein".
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
    runBox(opening, answers, closed, notice, input);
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

void TestPromptQueue::boxStandsOverTheQueuesWindow_data()
{
    QTest::addColumn<bool>("notice");
    QTest::addColumn<bool>("anotherActive");   // another window of the program active; else none of them
    QTest::newRow("question, another window of the program active") << false << true;
    QTest::newRow("question, no window of the program active") << false << false;
    QTest::newRow("notice, another window of the program active") << true << true;
    QTest::newRow("notice, no window of the program active") << true << false;
}

// The queue belongs to the main window's status bar, as the network
// engine's does. Its box opens while the operator types in another window
// of the program, or in none of them (in another program, which offscreen
// there is none of): it stands over the main window, takes no focus from the
// window system and leaves the keyboard where it was. A click into it gives
// it the keyboard, and its default button the focus: Space presses it.
void TestPromptQueue::boxStandsOverTheQueuesWindow()
{
    QFETCH(bool, notice);
    QFETCH(bool, anotherActive);

    QMainWindow main;
    auto* bar = new QStatusBar;
    main.setStatusBar(bar);
    main.resize(500, 400);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    TypingWindow typing;
    QVERIFY(typing.takeKeyboard());
    if (!anotherActive) {
        QApplication::setActiveWindow(nullptr);
        QTRY_VERIFY(!QApplication::activeWindow());
    }
    QWindow* const keyboard = QGuiApplication::focusWindow();
    StandardBoxes standard;
    PromptQueue queue(bar);
    QList<int> answers;
    const QString key = QStringLiteral("box");
    const auto build = [notice](UserPrompt& prompt) { return buildBox(prompt, notice); };
    if (notice)
        queue.postNotice(build, key);
    else
        queue.post(build, [&answers](const UserAnswer& given) { answers << given.button; }, key);
    QTRY_VERIFY(openMessageBox());
    const QPointer<QMessageBox> box = openMessageBox();
    // Whatever the window system did as it opened is over.
    QVERIFY(runPastTimers(50));
    QVERIFY(box);
    QCOMPARE(box->windowHandle()->transientParent(), main.windowHandle());
    QVERIFY(box->windowHandle()->flags() & Qt::WindowDoesNotAcceptFocus);
    QCOMPARE(QGuiApplication::focusWindow(), keyboard);
    QVERIFY(!box->isActiveWindow());

    clickIntoBox(box);
    QTRY_COMPARE(QGuiApplication::focusWindow(), box->windowHandle());
    QVERIFY(!(box->windowHandle()->flags() & Qt::WindowDoesNotAcceptFocus));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box->defaultButton()));
    keyToTheKeyboard(Qt::Key_Space);
    QTRY_VERIFY(!box);
    QTRY_VERIFY(!queue.isShowing());
    if (!notice)
        QCOMPARE(answers, QList<int>{QMessageBox::No});
}

void TestPromptQueue::standingBoxSaysHowManyWait_data()
{
    // A question posted as its text, a notice as "Hinweis: <text>", each
    // under a key of its own (its text).
    QTest::addColumn<QStringList>("posts");
    QTest::addColumn<QStringList>("whileFirstOpen");   // posted once the first box stands
    QTest::addColumn<QString>("withdrawn");            // once the first box stands (and the posts above)
    // Each box in turn: its text, then what it says of the boxes behind it
    // ("" nothing).
    QTest::addColumn<QStringList>("said");

    const QString two = QStringLiteral("Danach warten noch 2 weitere Nachrichten.");
    const QString one = QStringLiteral("Danach wartet noch eine weitere Nachricht.");
    QTest::newRow("three questions posted at once")
        << QStringList{"Erste", "Zweite", "Dritte"} << QStringList() << QString()
        << QStringList{"Erste", two, "Zweite", one, "Dritte", ""};
    QTest::newRow("two posted while the first stands")
        << QStringList{"Erste"} << QStringList{"Zweite", "Dritte"} << QString()
        << QStringList{"Erste", two, "Zweite", one, "Dritte", ""};
    QTest::newRow("one withdrawn while the first stands")
        << QStringList{"Erste", "Zweite", "Dritte"} << QStringList() << "Zweite"
        << QStringList{"Erste", one, "Dritte", ""};
    QTest::newRow("a notice among the questions")
        << QStringList{"Erste", "Hinweis: Warten", "Dritte"} << QStringList() << QString()
        << QStringList{"Erste", two, "Warten", one, "Dritte", ""};
}

// Boxes of the queue, shown by the standard handlers while the operator
// works in another window, each answered by a click once it stands: the box
// in sight says how many wait behind it, also as boxes are posted or
// withdrawn while it stands.
void TestPromptQueue::standingBoxSaysHowManyWait()
{
    QFETCH(QStringList, posts);
    QFETCH(QStringList, whileFirstOpen);
    QFETCH(QString, withdrawn);
    QFETCH(QStringList, said);

    TypingWindow typing;
    QVERIFY(typing.takeKeyboard());
    StandardBoxes standard;
    PromptQueue queue;
    queue.setGap(10);
    const QString notice = QStringLiteral("Hinweis: ");
    const auto postEach = [&queue, &notice](const QStringList& descriptions) {
        for (const QString& description : descriptions) {
            const bool isNotice = description.startsWith(notice);
            const QString text = isNotice ? description.mid(notice.size()) : description;
            const auto build = [text](UserPrompt& prompt) {
                prompt.text = text;
                return true;
            };
            if (isNotice)
                queue.postNotice(build, text);
            else
                queue.post(build, PromptQueue::Answered(), text);
        }
    };
    postEach(posts);
    QTRY_VERIFY(openMessageBox());
    postEach(whileFirstOpen);
    if (!withdrawn.isEmpty())
        queue.withdraw(withdrawn);
    for (int i = 0; i + 1 < said.size(); i += 2) {
        QTRY_VERIFY(openMessageBox() && openMessageBox()->text().contains(said.at(i)));
        const QPointer<QMessageBox> box = openMessageBox();
        QCOMPARE(box->informativeText(), said.at(i + 1));
        actOnBox(box, QStringLiteral("click on OK"));
        QTRY_VERIFY(!box);
    }
    QTRY_VERIFY(!queue.isShowing());
    QCOMPARE(queue.waiting(), 0);
    QVERIFY(runPastTimers(10));
    QVERIFY(!openMessageBox());
}

JORV_TEST_MAIN(TestPromptQueue)

}   // namespace tst_promptqueue
#include "tst_promptqueue.moc"
