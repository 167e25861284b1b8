#include "core/helpers.h"
#include "core/usermessages.h"
#include "eventwatch.h"
#include "testsupport.h"
#include "textorder.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <memory>
#include "testmain.h"

namespace tst_usermessages {

namespace {

UserPrompt questionWithActions()
{
    UserPrompt prompt;
    prompt.kind = UserPrompt::Question;
    prompt.title = QStringLiteral("Datenbank");
    prompt.text = QStringLiteral("Wie wollen Sie die Datenbank verwenden?");
    prompt.icon = QMessageBox::Question;
    prompt.buttons = QMessageBox::Cancel;
    prompt.defaultButton = QMessageBox::Cancel;
    QPixmap red(8, 8);
    red.fill(Qt::red);
    prompt.actions = { { QStringLiteral("alternativ"), QIcon() }, { QStringLiteral("Standard"), QIcon(red) } };
    return prompt;
}

// Runs the standard handler and, once the box is up, lets user act on it.
UserAnswer answerBox(const UserPrompt& prompt, const std::function<void(QMessageBox*)>& user)
{
    bool acted = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box)
            user(box);
        acted = box != nullptr;
        if (box && box->isVisible())
            box->done(0);                 // never leave the test waiting
    });
    const UserAnswer answer = standardUserPrompt(prompt);
    if (!acted)
        qWarning("no message box came up");
    return answer;
}

// A window that stays open when closed, as one holding changes does.
class StaysOpen : public QWidget
{
protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

QAbstractButton* buttonWithText(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

class TestUserMessages : public QObject
{
    Q_OBJECT
private slots:
    void standardBoxActions_data();
    void standardBoxActions();
    void standardBoxCheckBoxAndDetails();
    void standardBoxDefaultAction();
    void standardButtonsInTheProgramsWords_data();
    void standardButtonsInTheProgramsWords();
    void defaultAnswerWithoutDesktopUser();
    void recorderQueues();
    void modelessBoxDoesNotWait();
    void answeredLater_data();
    void answeredLater();
    void unaskedBoxLeavesTheInputAlone_data();
    void unaskedBoxLeavesTheInputAlone();
    void recorderKeepsModelessBoxes();
    void recorderRunsDialogs();
    void unexpectedDialogIsRejected();
    void standardRunnerExecs();
    void desktopOpenerRecordsAndRestores();
    void unexpectedDesktopOpenIsRefused();
    void mailThroughTheDesktopOpener_data();
    void mailThroughTheDesktopOpener();
    void namesKeepTheBoxInItsOrder_data();
    void namesKeepTheBoxInItsOrder();
};

void TestUserMessages::standardBoxActions_data()
{
    QTest::addColumn<QString>("click");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("action");
    QTest::newRow("first action") << "alternativ" << int(QMessageBox::NoButton) << 0;
    QTest::newRow("second action") << "Standard" << int(QMessageBox::NoButton) << 1;
    QTest::newRow("standard button") << "Cancel" << int(QMessageBox::Cancel) << -1;
    QTest::newRow("escape") << "" << int(QMessageBox::Cancel) << -1;
}

void TestUserMessages::standardBoxActions()
{
    QFETCH(QString, click);
    QFETCH(int, button);
    QFETCH(int, action);
    const UserPrompt prompt = questionWithActions();
    bool iconShown = false;
    const UserAnswer answer = answerBox(prompt, [&](QMessageBox* box) {
        QCOMPARE(box->buttons().size(), 3);
        QAbstractButton* standard = buttonWithText(box, QStringLiteral("Standard"));
        iconShown = standard && !standard->icon().isNull()
                    && buttonWithText(box, QStringLiteral("alternativ"))->icon().isNull();
        QCOMPARE(box->buttonRole(standard), QMessageBox::ActionRole);
        QVERIFY(!box->checkBox());
        if (click.isEmpty())
            QTest::keyClick(box, Qt::Key_Escape);
        else
            buttonWithText(box, click == QLatin1String("Cancel") ? box->button(QMessageBox::Cancel)->text() : click)->click();
    });
    QVERIFY(iconShown);
    QCOMPARE(answer.button, button);
    QCOMPARE(answer.action, action);
    QVERIFY(answer.path.isEmpty());
}

void TestUserMessages::standardBoxCheckBoxAndDetails()
{
    UserPrompt prompt;
    prompt.text = QStringLiteral("Es konnten nicht alle Daten gelesen werden.");
    prompt.checkBoxText = QStringLiteral("nicht erneut informieren.");
    prompt.detailedText = QStringLiteral("Zeile 3: kein Datum");
    for (bool initially : { false, true }) {
        prompt.checkBoxChecked = initially;
        QString details;
        const UserAnswer answer = answerBox(prompt, [&](QMessageBox* box) {
            QVERIFY(box->checkBox());
            QCOMPARE(box->checkBox()->text(), prompt.checkBoxText);
            QCOMPARE(box->checkBox()->isChecked(), initially);
            details = box->detailedText();
            box->checkBox()->click();
            box->button(QMessageBox::Ok)->click();
        });
        QCOMPARE(details, prompt.detailedText);
        QCOMPARE(answer.button, int(QMessageBox::Ok));
        QCOMPARE(answer.action, -1);
        QCOMPARE(answer.checked, !initially);
    }
}

void TestUserMessages::standardButtonsInTheProgramsWords_data()
{
    QTest::addColumn<QString>("click");
    QTest::addColumn<int>("button");
    QTest::newRow("Wiederholen") << "Wiederholen" << int(QMessageBox::Retry);
    QTest::newRow("Abbrechen") << "Abbrechen" << int(QMessageBox::Cancel);
    QTest::newRow("escape") << "" << int(QMessageBox::Cancel);
}

// Standard buttons captioned by the program keep their roles: the answer is
// the standard button clicked, and the box's escape is its cancel.
void TestUserMessages::standardButtonsInTheProgramsWords()
{
    QFETCH(QString, click);
    QFETCH(int, button);
    UserPrompt prompt;
    prompt.kind = UserPrompt::Question;
    prompt.text = QStringLiteral("Die Datei wird gerade von einem anderen Programm benutzt.");
    prompt.buttons = QMessageBox::Retry | QMessageBox::Cancel;
    prompt.defaultButton = QMessageBox::Cancel;
    prompt.buttonTexts = {qMakePair(int(QMessageBox::Retry), QStringLiteral("Wiederholen")),
                          qMakePair(int(QMessageBox::Cancel), QStringLiteral("Abbrechen"))};
    QStringList captions;
    const UserAnswer answer = answerBox(prompt, [&](QMessageBox* box) {
        for (QAbstractButton* shown : box->buttons())
            captions << shown->text();
        if (click.isEmpty())
            QTest::keyClick(box, Qt::Key_Escape);
        else
            buttonWithText(box, click)->click();
    });
    captions.sort();
    QCOMPARE(captions, QStringList({"Abbrechen", "Wiederholen"}));
    QCOMPARE(answer.button, button);
    QCOMPARE(answer.action, -1);
}

void TestUserMessages::standardBoxDefaultAction()
{
    // An action button as default: Enter presses it, and it shows its
    // picture at the size asked for.
    UserPrompt prompt = questionWithActions();
    prompt.buttons = QMessageBox::NoButton;
    prompt.defaultButton = QMessageBox::NoButton;
    prompt.defaultAction = 1;
    prompt.actions[1].iconSize = QSize(64, 64);
    QSize iconSize;
    int buttons = 0;
    const UserAnswer answer = answerBox(prompt, [&](QMessageBox* box) {
        buttons = box->buttons().size();
        iconSize = buttonWithText(box, QStringLiteral("Standard"))->iconSize();
        QTest::keyClick(box, Qt::Key_Return);
    });
    QCOMPARE(buttons, 2);
    QCOMPARE(iconSize, QSize(64, 64));
    QCOMPARE(answer.action, 1);
    QCOMPARE(answer.button, int(QMessageBox::NoButton));

    // Nobody there: the default action is the answer.
    const UserAnswer unanswered = defaultAnswer(prompt);
    QCOMPARE(unanswered.action, 1);
    QCOMPARE(unanswered.button, int(QMessageBox::NoButton));
    prompt.defaultAction = 2; // no such button: the default button counts
    QCOMPARE(defaultAnswer(prompt).action, -1);
}

void TestUserMessages::defaultAnswerWithoutDesktopUser()
{
    // The test process's own handler answers what nobody expected with the
    // defaults: the default button, the check box as it was.
    UserPrompt prompt = questionWithActions();
    prompt.checkBoxText = QStringLiteral("merken");
    prompt.checkBoxChecked = true;
    DebugLog log;
    const UserAnswer answer = askUser(prompt);
    QCOMPARE(answer.button, int(QMessageBox::Cancel));
    QCOMPARE(answer.action, -1);
    QVERIFY(answer.checked);
    QVERIFY(log.has(QStringLiteral("unexpected prompt: Wie wollen Sie die Datenbank verwenden?")));
}

void TestUserMessages::recorderQueues()
{
    PromptRecorder recorder;
    UserPrompt prompt = questionWithActions();
    prompt.checkBoxText = QStringLiteral("merken");
    recorder.queueAction(1, true);
    UserAnswer queued;
    queued.button = QMessageBox::Cancel;
    queued.checked = true;
    recorder.queueAnswer(queued);
    recorder.queueAnswer(QMessageBox::Ok, QStringLiteral("/tmp/x"));

    UserAnswer answer = askUser(prompt);
    QCOMPARE(answer.action, 1);
    QCOMPARE(answer.button, int(QMessageBox::NoButton));
    QVERIFY(answer.checked);
    answer = askUser(prompt);
    QCOMPARE(answer.button, int(QMessageBox::Cancel));
    QCOMPARE(answer.action, -1);
    QVERIFY(answer.checked);
    QCOMPARE(askUser(prompt).path, QStringLiteral("/tmp/x"));
    answer = askUser(prompt);                 // nothing queued: the defaults
    QCOMPARE(answer.button, int(QMessageBox::Cancel));
    QVERIFY(!answer.checked);
    QCOMPARE(recorder.prompts.size(), 4);
    QCOMPARE(recorder.prompts[0].actions.size(), 2);
    QCOMPARE(recorder.prompts[0].actions[1].text, QStringLiteral("Standard"));
}

void TestUserMessages::modelessBoxDoesNotWait()
{
    QWidget window;
    UserPrompt prompt;
    prompt.title = QStringLiteral("Hinweis");
    prompt.text = QStringLiteral("<b>bald</b>");
    prompt.parent = &window;
    QPointer<QMessageBox> box = standardModelessPrompt(prompt);
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QVERIFY(!box->isModal());
    QCOMPARE(box->parentWidget(), &window);
    QCOMPARE(box->windowTitle(), QStringLiteral("Hinweis"));
    // The text in the program's direction.
    QVERIFY2(box->text().contains(QStringLiteral("<b>bald</b>")), qPrintable(box->text()));
    QSignalSpy finished(box.data(), &QDialog::finished);
    box->button(QMessageBox::Ok)->click();
    QCOMPARE(finished.count(), 1);
    QTRY_VERIFY(box.isNull());                // deleted once closed
}

void TestUserMessages::answeredLater_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("button");   // answered; -1: never
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("checked");
    QTest::newRow("an installed handler, at once") << "handler" << int(QMessageBox::NoButton) << 1 << true;
    QTest::newRow("the standard box, an action clicked")
        << "Standard" << int(QMessageBox::NoButton) << 1 << true;
    QTest::newRow("the standard box, Escape") << "Escape" << int(QMessageBox::Cancel) << -1 << false;
    QTest::newRow("the standard box, its context gone first") << "context gone" << -1 << -1 << false;
    QTest::newRow("the standard box, the window it stands over gone first")
        << "window gone" << int(QMessageBox::NoButton) << 0 << false;
    QTest::newRow("the standard box, closed with every window") << "every window closed" << -1 << -1 << false;
    QTest::newRow("the standard box, closed with the windows, one of them staying")
        << "one stays" << int(QMessageBox::NoButton) << 1 << true;
}

// A question that does not wait: an installed handler answers it before
// the call returns; the standard box is open, non-modal, when the call
// returns and answers (button, action, check box) through the callback
// once the user answered it; it goes unanswered with its context. Closed
// with every window (as the program ends) it is no answer; closed as the
// windows close while one of them stays (it holds changes), it opens
// again and waits for the user's answer.
void TestUserMessages::answeredLater()
{
    QFETCH(QString, how);
    QFETCH(int, button);
    QFETCH(int, action);
    QFETCH(bool, checked);

    UserPrompt prompt = questionWithActions();
    prompt.checkBoxText = QStringLiteral("Nicht mehr fragen");
    auto context = std::make_unique<QObject>();
    QList<UserAnswer> answers;
    const auto answered = [&answers](const UserAnswer& answer) { answers << answer; };
    if (how == QLatin1String("handler")) {
        PromptRecorder recorder;
        recorder.queueAction(1, true);
        QVERIFY(!askUserLater(prompt, context.get(), answered));
        QCOMPARE(answers.size(), 1);
        QCOMPARE(recorder.prompts.size(), 1);
    } else {
        auto window = std::make_unique<QWidget>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        prompt.parent = window.get();
        const UserPromptHandler previous = setUserPromptHandler(UserPromptHandler());
        const QPointer<QMessageBox> box = askUserLater(prompt, context.get(), answered);
        setUserPromptHandler(previous);
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QVERIFY(!box->isModal());
        QVERIFY(answers.isEmpty());
        if (how == QLatin1String("context gone")) {
            context.reset();
            QVERIFY(!box);
        } else if (how == QLatin1String("window gone")) {
            window.reset();
            QVERIFY(box && box->isVisible());
            buttonWithText(box, QStringLiteral("alternativ"))->click();
        } else if (how == QLatin1String("every window closed")) {
            QApplication::closeAllWindows();
            QVERIFY(runPastTimers(10));
            QVERIFY(box && !box->isVisible());
            QVERIFY(answers.isEmpty());
            context.reset();
        } else if (how == QLatin1String("one stays")) {
            StaysOpen editor;
            editor.show();
            QVERIFY(QTest::qWaitForWindowExposed(&editor));
            // As a close of every window meets them: the box first.
            box->windowHandle()->close();
            editor.windowHandle()->close();
            QVERIFY(!box->isVisible());
            QTRY_VERIFY(box && box->isVisible());
            QVERIFY(answers.isEmpty());
            box->checkBox()->setChecked(true);
            buttonWithText(box, QStringLiteral("Standard"))->click();
        } else if (how == QLatin1String("Escape")) {
            QTest::keyClick(box, Qt::Key_Escape);
        } else {
            box->checkBox()->setChecked(true);
            buttonWithText(box, how)->click();
        }
        QTRY_VERIFY(!box);
    }
    if (button < 0) {
        QVERIFY(answers.isEmpty());
        return;
    }
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers.first().button, button);
    QCOMPARE(answers.first().action, action);
    QCOMPARE(answers.first().checked, checked);
}

void TestUserMessages::unaskedBoxLeavesTheInputAlone_data()
{
    QTest::addColumn<bool>("question");   // askUserLater(); else a message that does not wait
    QTest::newRow("a question") << true;
    QTest::newRow("a message") << false;
}

// A box that comes unasked while the user types in another window, on a
// platform that activates every window it shows: the keyboard goes back to
// that window before the next key, and its input is not told of the round
// trip (no end of editing, the half-typed text as it was). A key reaching
// the box goes on to that input. A click into the box gives it the
// keyboard.
void TestUserMessages::unaskedBoxLeavesTheInputAlone()
{
    QFETCH(bool, question);

    QWidget window;
    auto* input = new QLineEdit(&window);
    int editingEnded = 0;
    connect(input, &QLineEdit::editingFinished, this, [&editingEnded] { ++editingEnded; });
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    input->setFocus();
    QTest::keyClick(QGuiApplication::focusWindow(), '1');
    QTest::keyClick(QGuiApplication::focusWindow(), '2');

    const UserPromptHandler previous = setUserPromptHandler(UserPromptHandler());
    const ModelessPromptHandler previousModeless = setModelessPromptHandler(ModelessPromptHandler());
    UserPrompt prompt;
    prompt.kind = question ? UserPrompt::Question : UserPrompt::Message;
    prompt.text = QStringLiteral("Der Chief hat gesendet.");
    prompt.buttons = question ? int(QMessageBox::Yes | QMessageBox::No) : int(QMessageBox::Ok);
    prompt.defaultButton = question ? QMessageBox::No : QMessageBox::Ok;
    prompt.unasked = true;
    QObject context;
    QList<UserAnswer> answers;
    QList<QWindow*> keyboardMoved;
    connect(qApp, &QGuiApplication::focusWindowChanged, &context,
            [&keyboardMoved](QWindow* window) { keyboardMoved << window; });
    const QPointer<QMessageBox> box =
        question ? askUserLater(prompt, &context, [&answers](const UserAnswer& answer) { answers << answer; })
                 : showModelessPrompt(prompt);
    setUserPromptHandler(previous);
    setModelessPromptHandler(previousModeless);
    QVERIFY(box);
    // There and back.
    QTRY_COMPARE(keyboardMoved, (QList<QWindow*>{box->windowHandle(), window.windowHandle()}));
    QCOMPARE(QGuiApplication::focusWindow(), window.windowHandle());
    QCOMPARE(QApplication::focusWidget(), input);
    QCOMPARE(editingEnded, 0);
    QTest::keyClick(QGuiApplication::focusWindow(), '5');
    // A key the window system gave the box before the keyboard came back.
    QTest::keyClick(box->windowHandle(), '7');
    QTest::keyClick(box->windowHandle(), Qt::Key_Return);
    QCOMPARE(input->text(), QStringLiteral("1257"));
    QCOMPARE(editingEnded, 1);
    QVERIFY(box && box->isVisible());
    QVERIFY(answers.isEmpty());

    QTest::mouseClick(box->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    QTRY_COMPARE(QGuiApplication::focusWindow(), box->windowHandle());
    // Let go where the keyboard is then: the box has gone with the press.
    QTest::keyPress(QGuiApplication::focusWindow(), Qt::Key_Return);
    if (QWindow* keyboard = QGuiApplication::focusWindow())
        QTest::keyRelease(keyboard, Qt::Key_Return);
    QTRY_VERIFY(!box);
    QCOMPARE(input->text(), QStringLiteral("1257"));
    if (question) {
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers.first().button, int(QMessageBox::No));
    }
}

void TestUserMessages::recorderKeepsModelessBoxes()
{
    QPointer<QMessageBox> open;
    {
        PromptRecorder recorder;
        UserPrompt prompt;
        prompt.text = QStringLiteral("erstens");
        QMessageBox* first = showModelessPrompt(prompt);
        prompt.text = QStringLiteral("zweitens");
        open = showModelessPrompt(prompt);
        QVERIFY(first && open);
        QVERIFY(!first->isVisible());          // made, not shown
        QCOMPARE(recorder.prompts.size(), 2);
        QCOMPARE(recorder.prompts[1].text, QStringLiteral("zweitens"));
        QCOMPARE(recorder.boxes.size(), 2);
        first->done(0);
        QTRY_VERIFY(recorder.boxes[0].isNull());
    }
    QVERIFY(open.isNull());                    // went with the recorder
    QTest::ignoreMessage(QtWarningMsg, "unexpected prompt: ");
    QVERIFY(!showModelessPrompt(UserPrompt()));   // the test default shows nothing
}

void TestUserMessages::recorderRunsDialogs()
{
    PromptRecorder recorder;
    QFontDialog fonts;
    fonts.setWindowTitle(QStringLiteral("Schrift"));
    QSignalSpy finished(&fonts, &QDialog::finished);
    QFont chosen(QStringLiteral("Serif"), 17);

    // An action fills the dialog; the dialog then ends with its result, so
    // that what done() hands out (here the selected font) is there.
    bool shown = true;
    recorder.queueDialog([&](QDialog& dialog) {
        shown = dialog.isVisible();
        static_cast<QFontDialog&>(dialog).setCurrentFont(chosen);
        return int(QDialog::Accepted);
    });
    QCOMPARE(runDialog(fonts), int(QDialog::Accepted));
    QVERIFY(!shown);
    QCOMPARE(fonts.selectedFont().pointSize(), 17);
    QCOMPARE(finished.count(), 1);

    // An action that closes the dialog itself keeps its result.
    recorder.queueDialog([](QDialog& dialog) {
        dialog.reject();
        return int(QDialog::Accepted);
    });
    QCOMPARE(runDialog(fonts), int(QDialog::Rejected));
    QCOMPARE(finished.count(), 2);

    recorder.queueDialog(7);
    QCOMPARE(runDialog(fonts), 7);
    QCOMPARE(runDialog(fonts), int(QDialog::Rejected));     // nothing queued
    QCOMPARE(finished.count(), 4);
    QCOMPARE(recorder.dialogs.size(), 4);
    QCOMPARE(recorder.dialogs[0].className, QStringLiteral("QFontDialog"));
    QCOMPARE(recorder.dialogs[0].title, QStringLiteral("Schrift"));
    QVERIFY(recorder.prompts.isEmpty());
}

void TestUserMessages::unexpectedDialogIsRejected()
{
    DebugLog log;
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Sprache"));
    QCOMPARE(runDialog(dialog), int(QDialog::Rejected));
    QVERIFY(log.has(QStringLiteral("unexpected dialog: QDialog Sprache")));
}

void TestUserMessages::standardRunnerExecs()
{
    const DialogRunner previous = setDialogRunner(DialogRunner());
    QDialog dialog;
    QTimer::singleShot(0, [&dialog] {
        if (QApplication::activeModalWidget() == &dialog)
            dialog.done(5);
    });
    QTimer::singleShot(5000, &dialog, &QDialog::reject);    // never hang
    const int result = runDialog(dialog);
    setDialogRunner(previous);
    QCOMPARE(result, 5);
}

void TestUserMessages::desktopOpenerRecordsAndRestores()
{
    const QUrl pdf = QUrl::fromLocalFile(QStringLiteral("/tmp/liste.pdf"));
    {
        DesktopRecorder outer(false);
        {
            DesktopRecorder inner;
            QVERIFY(openDesktopUrl(pdf));
            QCOMPARE(inner.urls, QList<QUrl>{ pdf });
        }
        QVERIFY(!openDesktopUrl(QUrl(QStringLiteral("https://example.org/"))));
        QCOMPARE(outer.urls, QList<QUrl>{ QUrl(QStringLiteral("https://example.org/")) });
    }
}

void TestUserMessages::unexpectedDesktopOpenIsRefused()
{
    DebugLog log;
    QVERIFY(!openDesktopUrl(QUrl(QStringLiteral("https://example.org/a"))));
    QVERIFY(log.has(QStringLiteral("unexpected desktop open: https://example.org/a")));
}

// A mail is taken when the desktop's opener ends well, also one that runs
// the mail program until it is closed; an opener that ends with a failure,
// as the desktop's does without a mail program, or no opener at all, takes
// none. The answer comes later, never within the call, and from an opener
// at work only when it ends. The opener gets the link as its one argument,
// whatever it holds.
void TestUserMessages::mailThroughTheDesktopOpener_data()
{
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("taken");
    QTest::newRow("a mail program took it") << 0 << 0 << true;
    QTest::newRow("no mail program") << 3 << 0 << false;
    QTest::newRow("the mail program failed") << 4 << 0 << false;
    QTest::newRow("the opener runs the mail program until it is closed")
        << 0 << int(DesktopOpenerStandIn::untilReleased) << true;
    QTest::newRow("no opener") << int(DesktopOpenerStandIn::none) << 0 << false;
}

void TestUserMessages::mailThroughTheDesktopOpener()
{
    QFETCH(int, exitStatus);
    QFETCH(int, seconds);
    QFETCH(bool, taken);
    const QString marker = testWorkDir() + QStringLiteral("/shell-ran");
    const QUrl mail(QStringLiteral("mailto:a@b.de?subject=Pokal $(touch %1)&body=\"; touch %1; \"").arg(marker));
    const DesktopOpenerStandIn opener(exitStatus, seconds);
    QList<bool> answers;
    openMailLink(mail, [&answers](bool answer) { answers << answer; });
    QVERIFY(answers.isEmpty());
    const QList<QStringList> expected =
        exitStatus == DesktopOpenerStandIn::none ? QList<QStringList>()
                                                 : QList<QStringList>{ { QString::fromLatin1(mail.toEncoded()) } };
    QTRY_COMPARE(opener.runs(), expected);
    if (seconds == DesktopOpenerStandIn::untilReleased) {
        QCOMPARE(answers, QList<bool>());
        opener.release();
    }
    QTRY_COMPARE(answers, QList<bool>{ taken });
    QVERIFY(!QFile::exists(marker));
}

// A name from a file in the program's sentence, set apart: a right-to-left
// override in it, a Hebrew name beginning the box, Arabic names with
// digits, a name that closes an isolate it did not open or leaves one open,
// a line break before an override. The box lays out the program's words
// left to right in their order, each name between the words around it, in
// a rich and in a plain box.
void TestUserMessages::namesKeepTheBoxInItsOrder_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    const QChar rlo(0x202E);
    const QString hebrew = QString::fromUtf8("\u05D9\u05E8\u05D5\u05E9\u05DC\u05D9\u05DD");
    const QString arabic = QString::fromUtf8("\u0646\u0627\u062F\u064A \u0627\u0644\u0641\u0631\u0648\u0633\u064A\u0629");
    QTest::newRow("override") << QStringLiteral("RV ") + rlo + QStringLiteral("Halle") << QStringLiteral("RV Halle");
    QTest::newRow("Hebrew first") << hebrew << QStringLiteral("RV Adler");
    QTest::newRow("Arabic with digits") << arabic + QStringLiteral(" 1") << arabic + QStringLiteral(" 2");
    QTest::newRow("an isolate closed it did not open")
        << QStringLiteral("RV") + QChar(0x2069) + rlo + QStringLiteral("Halle") << arabic;
    QTest::newRow("an isolate left open") << QChar(0x2067) + arabic << QStringLiteral("RV Halle");
    QTest::newRow("a line break before an override") << QStringLiteral("RV\n") + rlo + QStringLiteral("Halle") << hebrew;
}

void TestUserMessages::namesKeepTheBoxInItsOrder()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    for (const bool rich : { true, false }) {
        UserPrompt prompt;
        prompt.text = rich ? QStringLiteral("<b>%1</b> und <b>%2</b> sind sehr ähnlich.<p>Wollen Sie die Meldung "
                                            "importieren?")
                                 .arg(isolatedNameHtml(first), isolatedNameHtml(second))
                           : QStringLiteral("%1 und %2 existieren bereits!\nWollen Sie die Meldung importieren?")
                                 .arg(isolatedName(first), isolatedName(second));
        const std::unique_ptr<QMessageBox> box(newMessageBox(prompt));
        // A name as the box holds it, inside its isolate.
        const auto shown = [](const QString& text) { return isolatedName(text).mid(1).chopped(1); };
        QString why;
        QVERIFY2(readsInOrder(laidOutText(*box),
                              { name(shown(first)), words(QStringLiteral(" und ")), name(shown(second)),
                                words(rich ? QStringLiteral(" sind sehr ähnlich.") : QStringLiteral(" existieren bereits!")),
                                words(QStringLiteral("Wollen Sie die Meldung importieren?")) },
                              &why),
                 qPrintable(QStringLiteral("%1 box: %2").arg(rich ? "rich" : "plain", why)));
    }
}

JORV_TEST_MAIN(TestUserMessages)

} // namespace tst_usermessages
#include "tst_usermessages.moc"
