// The queue of changed score sheets to the Chiefs, with a fake Chief over the
// private loopback network, the link ticks 20 and the reply time 8 times
// shorter (a receipt must outrun the reply time even when the machine is
// busy with other tests): one sheet at
// a time, each after its receipt or the reply time; receipts for other
// sheets, the Chief's error text, and the sheets that cannot or need not go
// (unusable Chief, starter already called up, outside the start list, hand
// scored, already judged), whose boxes, opened by the operator's own
// change, answer a Return at once; the operator's answer about a judged sheet kept
// while the sheet waits for a file another program holds; nothing before
// the office address is held; the queue's lock is never taken twice.
#include "boxopening.h"
#include "enginefixture.h"
#include "eventwatch.h"
#include "entriesfixture.h"
#include "lockholder.h"
#include "model/accompetitordata.h"
#include "running/duvuvsettings.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QtTest>
#include "testmain.h"

namespace tst_duvuvsendqueue {

namespace {

constexpr int scale = 20;
constexpr int replyScale = 8;
constexpr int replyMs = 5000 / replyScale;

const QStringList codes = {QStringLiteral("1001a"), QStringLiteral("1002b")};

QString notSent(const QString& name, int startNr, const QString& reason)
{
    return QStringLiteral("Der Starter '<b>\u2068%1\u2069</b>', Startnummer <b>%2</b> konnte nicht an den Chief gesendet "
                          "werden.<br><br><b>%3</b><br><br>")
        .arg(name)
        .arg(startNr)
        .arg(reason);
}

// Collects the log's lock-tracing lines while it lives, and those of them
// logged as warnings.
class LockTrace
{
public:
    LockTrace() { previous = qInstallMessageHandler(&LockTrace::handle); }
    ~LockTrace() { qInstallMessageHandler(previous); }
    static QStringList lines;
    static QStringList warnings;

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (!text.contains(QStringLiteral("LOCK_MUTEX")))
            return;
        lines << text;
        if (type != QtDebugMsg)
            warnings << text;
    }
    QtMessageHandler previous = nullptr;
};
QStringList LockTrace::lines;
QStringList LockTrace::warnings;

} // namespace

class TestDuvuvSendQueue : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void changedSheetsGoOneAtATime_data();
    void changedSheetsGoOneAtATime();
    void receiptForAnotherSheetChangesNothing();
    void receiptForNoSheetIgnored_data();
    void receiptForNoSheetIgnored();
    void sheetsThatCannotGo_data();
    void sheetsThatCannotGo();
    void judgedSheetAsks_data();
    void judgedSheetAsks();
    void unreadJudgementsKeepTheSheet();
    void ownActionBoxAnswersAReturnAtOnce_data();
    void ownActionBoxAnswersAReturnAtOnce();
    void ownActionBoxOpensOverAStandingBox_data();
    void ownActionBoxOpensOverAStandingBox();
    void sheetsOfAHeldFileWait_data();
    void sheetsOfAHeldFileWait();
    void sheetChangedWhileBoxOpenWaits();
    void answerWaitsWithTheSheet_data();
    void answerWaitsWithTheSheet();
    void longQuestionWhileTheHoldComesAndGoes();
    void answerEndsWithTheOffice();
    void nothingQueuedBeforeOfficeAddress();

private:
    // Warnings the engine raised so far (its boxes are queued).
    QStringList warnings();
    // The Chief of area 1 linked, Anna's sheet judged.
    bool linkWithAnnaJudged();

    std::unique_ptr<EngineFixture> fx;
    std::unique_ptr<FakeChief> chief;
    int anna = 0;    // 101
    int berta = 0;   // 102
    int carla = 0;   // 103
    int clara = 0;   // 201
};

void TestDuvuvSendQueue::init()
{
    REQUIRE_PRIVATE_NETWORK();
    fx = std::make_unique<EngineFixture>();
    QVERIFY(fx->setUp());
    fx->engine->setTimeScale(scale, replyScale);
    setAreaCount(2);
    anna = fx->sheet(101, QStringLiteral("Anna Berg"), 1, codes);
    berta = fx->sheet(102, QStringLiteral("Berta Kunz"), 1, codes);
    carla = fx->sheet(103, QStringLiteral("Carla Lenz"), 1, codes);
    clara = fx->sheet(201, QStringLiteral("Clara Dorn"), 1, codes);
    QVERIFY(anna > 0 && berta > 0 && carla > 0 && clara > 0);
    QCOMPARE(fx->count("starter", QStringLiteral("Prufsumme = 0")), 0);
}

void TestDuvuvSendQueue::cleanup()
{
    chief.reset();
    fx.reset();
}

QStringList TestDuvuvSendQueue::warnings()
{
    QCoreApplication::processEvents();
    QStringList texts;
    for (const UserPrompt& p : qAsConst(fx->prompts->prompts)) {
        if (p.icon == QMessageBox::Warning)
            texts << p.text;
    }
    return texts;
}

bool TestDuvuvSendQueue::linkWithAnnaJudged()
{
    chief = std::make_unique<FakeChief>(1);
    chief->script.results = {{101, 900}, {102, 800}, {103, 700}};
    return fx->link(*chief) && fx->office.judge(anna, 1, 4, 100, 200) > 0;
}

void TestDuvuvSendQueue::changedSheetsGoOneAtATime_data()
{
    QTest::addColumn<int>("answer");   // FakeChief::StarterAnswer
    QTest::addColumn<QString>("reason");   // of each warning; empty: none

    QTest::newRow("receipts") << int(FakeChief::Receipt) << QString();
    QTest::newRow("error text") << int(FakeChief::ErrorText) << QStringLiteral("Bogen &lt;gesperrt&gt;");
    QTest::newRow("no answer") << int(FakeChief::Silence) << QStringLiteral("Keine Antwort vom Chief");
}

void TestDuvuvSendQueue::changedSheetsGoOneAtATime()
{
    QFETCH(int, answer);
    QFETCH(QString, reason);

    chief = std::make_unique<FakeChief>(1);
    chief->script.results = {{101, 900}, {102, 800}, {103, 700}};
    QVERIFY(fx->link(*chief));
    QVERIFY(chief->startersReceived().isEmpty());
    chief->script.starterAnswer = FakeChief::StarterAnswer(answer);
    chief->script.starterError = "Bogen <gesperrt>";

    // Three sheets changed at once, the way the database reports them. The
    // first may go out while the others are reported. As each arrives at
    // the Chief: how many sheets before it had ended, answered (sent, or
    // refused with the Chief's text) or given up once their reply time ran
    // out.
    const QSignalSpy warned(fx->engine.get(), &DuvuvNetEngine::warningToShow);
    const QSignalSpy shown(fx->engine.get(), &QStatusBar::messageChanged);
    const auto ended = [&] {
        int sent = 0;
        for (const QList<QVariant>& message : shown)
            sent += message.at(0).toString().endsWith(QLatin1String(" an den Chief gesendet")) ? 1 : 0;
        return int(warned.count()) + sent;
    };
    QList<int> endedWhenSent;
    connect(chief.get(), &FakePeer::delivered, this, [&](const FakePeer::Delivery&) {
        const int sent = chief->startersReceived().size();
        while (endedWhenSent.size() < sent)
            endedWhenSent << ended();
    });
    for (int id : {anna, berta, carla}) {
        Starter_t entry;
        QVERIFY(fx->office.db.getStarterById(entry, id));
        QVERIFY(fx->office.db.updateStarter(entry));
    }
    QTRY_COMPARE(chief->startersReceived(), (QList<int>{101, 102, 103}));
    // Each next one went only once the one before had ended: without an
    // answer, once its reply time ran out.
    QCOMPARE(endedWhenSent, (QList<int>{0, 1, 2}));
    const QList<FakeStation::Message> sheets = chief->messagesOf(WireMsg::Gericht, WireMsg::Starter);
    QCOMPARE(FakeChief::starterName(sheets.at(1)), QByteArray("Berta Kunz"));

    if (reason.isEmpty()) {
        QTRY_COMPARE(fx->engine->currentMessage(), QStringLiteral("Wertungsbogen 103 an den Chief gesendet"));
        // Its reply time ran out meanwhile; a warning would have been shown.
        QVERIFY(fx->rested(*chief, replyMs * 2) && boxesHadTheirChance());
        QVERIFY(warnings().isEmpty());
    } else {
        QTRY_COMPARE(warnings().size(), 3);
        QCOMPARE(warnings(), QStringList({notSent(QStringLiteral("Anna Berg"), 101, reason),
                                          notSent(QStringLiteral("Berta Kunz"), 102, reason),
                                          notSent(QStringLiteral("Carla Lenz"), 103, reason)}));
    }
}

void TestDuvuvSendQueue::receiptForAnotherSheetChangesNothing()
{
    chief = std::make_unique<FakeChief>(1);
    chief->script.results = {{101, 900}, {102, 800}, {103, 700}};
    QVERIFY(fx->link(*chief));
    chief->script.receiptNumber = 102;

    const DebugLog log;
    // The ticks of the engine's reply timer as each warning is told.
    auto* reply = fx->engine->findChild<QTimer*>(QStringLiteral("replyTimer"), Qt::FindDirectChildrenOnly);
    QVERIFY(reply);
    int ranOut = 0;
    const EventWatch ticks(reply, QEvent::Timer, [&] { ++ranOut; });
    QList<int> ranOutWhenWarned;
    connect(fx->engine.get(), &DuvuvNetEngine::warningToShow, this, [&] { ranOutWhenWarned << ranOut; });
    fx->engine->sendStarter(anna);
    QTRY_COMPARE(chief->messagesOf(WireMsg::Gericht, WireMsg::Starter).size(), 1);
    // The receipt of 102 was only logged: 101 waited for its answer until
    // its reply time ran out.
    QTRY_VERIFY(log.has(QStringLiteral("wbResponseReceived for StartNR=102")));
    QTRY_COMPARE(warnings().size(), 1);
    QCOMPARE(ranOutWhenWarned, QList<int>{1});
    QCOMPARE(warnings().first(), notSent(QStringLiteral("Anna Berg"), 101, QStringLiteral("Keine Antwort vom Chief")));
}

void TestDuvuvSendQueue::receiptForNoSheetIgnored_data()
{
    QTest::addColumn<QByteArray>("error");
    QTest::newRow("error text") << QByteArray("kein Bogen");
    QTest::newRow("receipt") << QByteArray();
}

// A Chief answers start number 0 while no sheet is in flight (none was
// sent yet): that answers nothing the office sent.
void TestDuvuvSendQueue::receiptForNoSheetIgnored()
{
    QFETCH(QByteArray, error);
    chief = std::make_unique<FakeChief>(1);
    chief->script.results = {{101, 900}, {102, 800}, {103, 700}};
    QVERIFY(fx->link(*chief));
    const QString shown = fx->engine->currentMessage();

    const int packet = chief->sendToOffice(WireMsg::Gericht, WireMsg::StarterResponse,
                                           TestBodies::starterResponse(0, 0, 1, 7, error));
    QVERIFY(fx->delivered(*chief, packet));
    QVERIFY(boxesHadTheirChance());
    QVERIFY(warnings().isEmpty());
    QCOMPARE(fx->engine->currentMessage(), shown);

    // The queue goes on as before.
    fx->engine->sendStarter(anna);
    QTRY_COMPARE(fx->engine->currentMessage(), QStringLiteral("Wertungsbogen 101 an den Chief gesendet"));
    QVERIFY(warnings().isEmpty());
}

void TestDuvuvSendQueue::sheetsThatCannotGo_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("startNr");       // of the sheet sent
    QTest::addColumn<QString>("warning");   // empty: none
    QTest::addColumn<QString>("info");      // the information box; empty: none

    QTest::newRow("unusable Chief")
        << "unusable" << 101
        << notSent(QStringLiteral("Anna Berg"), 101, QStringLiteral("Der Chief kann nicht verwendet werden!"))
        << QString();
    QTest::newRow("starter already called up")
        << "called" << 101
        << notSent(QStringLiteral("Anna Berg"), 101, QStringLiteral("Der Starter wurde bereits aufgerufen!"))
        << QString();
    QTest::newRow("area above the count")
        << "ready" << 305
        << notSent(QStringLiteral("Eva Fink"), 305, QStringLiteral("Starter nicht in Starterliste!")) << QString();
    // One area only; another program tries to take the file just as the
    // area count is read: the count is the file's, never its default.
    QTest::newRow("area above the count, file taken as the count is read")
        << "count held" << 201
        << notSent(QStringLiteral("Clara Dorn"), 201, QStringLiteral("Starter nicht in Starterliste!")) << QString();
    QTest::newRow("not in the start list") << "ready" << 0 << QString() << QString();
    QTest::newRow("sheet unknown") << "ready" << -1
                                   << notSent(QString(), 0, QStringLiteral("Wertungsbogen nicht gefunden!"))
                                   << QString();
    const QString handOnly = QStringLiteral(
        "Der Starter <b>%1, \u2068%2\u2069</b> steht nur als <b>Handwertung</b> zur Verfügung. Der Wertungsbogen kann deshalb "
        "nicht an den Chief gesendet werden!<br><br>Geben Sie den Bogen entweder vollständig ein, oder stellen Sie "
        "dem Chief einen Ausdruck zur Verfügung!");
    QTest::newRow("hand scored, Chief linked") << "hand" << 101 << QString()
                                               << handOnly.arg(101).arg(QStringLiteral("Anna Berg"));
    QTest::newRow("hand scored, no Chief") << "hand idle" << 201 << QString() << QString();
    QTest::newRow("hand scored, start number below 100") << "hand" << 50 << QString() << QString();
}

void TestDuvuvSendQueue::sheetsThatCannotGo()
{
    QFETCH(QString, situation);
    QFETCH(int, startNr);
    QFETCH(QString, warning);
    QFETCH(QString, info);

    chief = std::make_unique<FakeChief>(1);
    chief->script.results = {{101, 900}, {102, 800}, {103, 700}};
    if (situation == QLatin1String("unusable")) {
        fx->prompts->queueAnswer(QMessageBox::No);
        chief->script.wettkampfName = "Kür";
        QVERIFY(fx->link(*chief, LinkUnusable));
    } else {
        QVERIFY(fx->link(*chief));
    }
    if (situation == QLatin1String("called")) {
        TestBodies::StarterLong next;
        next.startNr = 101;
        next.name = "Anna Berg";
        QVERIFY(fx->delivered(*chief, chief->sendNextStarter(next)));
    }
    int id = startNr == -1 ? 4711 : startNr == 101 ? anna : startNr == 201 ? clara : 0;
    if (startNr == 305 || startNr == 0 || startNr == 50) {
        id = fx->sheet(startNr, QStringLiteral("Eva Fink"), 1, codes);
        QVERIFY(id > 0);
    }
    if (situation.startsWith(QLatin1String("hand")))
        QVERIFY(fx->office.db.exec(QStringLiteral("UPDATE starter SET Prufsumme = 0 WHERE ID = %1;").arg(id)));
    const int promptsBefore = fx->prompts->prompts.size();

    std::unique_ptr<HoldAtLookUp> atCount;
    if (situation == QLatin1String("count held")) {
        setAreaCount(1);
        atCount = std::make_unique<HoldAtLookUp>(&fx->office.db, "JorvProps WHERE key = 'DuvuvAreaCount'",
                                                 QStringLiteral("exclusive"));
    }
    fx->engine->sendStarter(id);
    atCount.reset();
    // The queue goes on with the next sheet.
    fx->engine->sendStarter(berta);
    const bool unusable = situation == QLatin1String("unusable");
    if (unusable)
        QTRY_COMPARE(warnings().size(), 2);   // both sheets of the unusable Chief
    else
        QTRY_COMPARE(chief->startersReceived(), QList<int>{102});
    QVERIFY(fx->rested(*chief, replyMs));
    QCOMPARE(chief->startersReceived(), unusable ? QList<int>() : QList<int>{102});

    QStringList shownWarnings = warnings();
    if (unusable)
        shownWarnings.removeLast();
    QCOMPARE(shownWarnings, warning.isEmpty() ? QStringList() : QStringList{warning});
    QStringList infos;
    for (const UserPrompt& p : fx->prompts->prompts.mid(promptsBefore)) {
        if (p.icon == QMessageBox::Information)
            infos << p.text;
    }
    QCOMPARE(infos, info.isEmpty() ? QStringList() : QStringList{info});
}

// A file running two competitions over the same sheets (a qualification
// and a final): what the Chief is told of a sheet, and whether the operator
// is asked before it goes, follows from its judgements in the competition
// the Chief runs, whatever the other competition holds.
void TestDuvuvSendQueue::judgedSheetAsks_data()
{
    QTest::addColumn<int>("state");     // of the judgement in the first competition; 0: none
    QTest::addColumn<int>("second");    // of the one in the second competition; 0: none
    QTest::addColumn<int>("sentIn");    // the competition the office and its Chief run: 1 or 2
    QTest::addColumn<int>("answer");    // 0: no question expected
    QTest::addColumn<bool>("sent");
    QTest::addColumn<int>("status");    // of the sheet the Chief gets: 1 absent, 2 certificate

    QTest::newRow("judged, send anyway") << 4 << 0 << 1 << int(QMessageBox::Yes) << true << 0;
    QTest::newRow("judged, keep") << 4 << 0 << 1 << int(QMessageBox::No) << false << 0;
    QTest::newRow("absent") << 6 << 0 << 1 << 0 << true << 1;
    QTest::newRow("medical certificate") << 5 << 0 << 1 << 0 << true << 2;
    QTest::newRow("judged in the first, sent in the second") << 4 << 0 << 2 << 0 << true << 0;

    QTest::newRow("final in 1, absent in 2, sent in 1") << 4 << 6 << 1 << int(QMessageBox::Yes) << true << 0;
    QTest::newRow("final in 1, absent in 2, kept in 1") << 4 << 6 << 1 << int(QMessageBox::No) << false << 0;
    QTest::newRow("final in 1, absent in 2, sent in 2") << 4 << 6 << 2 << 0 << true << 1;
    QTest::newRow("absent in 1, final in 2, sent in 1") << 6 << 4 << 1 << 0 << true << 1;
    QTest::newRow("absent in 1, final in 2, sent in 2") << 6 << 4 << 2 << int(QMessageBox::Yes) << true << 0;
    QTest::newRow("absent in 1, final in 2, kept in 2") << 6 << 4 << 2 << int(QMessageBox::No) << false << 0;
    QTest::newRow("absent in both, sent in 1") << 6 << 6 << 1 << 0 << true << 1;
    QTest::newRow("absent in both, sent in 2") << 6 << 6 << 2 << 0 << true << 1;
    QTest::newRow("certificate in 1, absent in 2, sent in 1") << 5 << 6 << 1 << 0 << true << 2;
    QTest::newRow("certificate in 1, absent in 2, sent in 2") << 5 << 6 << 2 << 0 << true << 1;
}

void TestDuvuvSendQueue::judgedSheetAsks()
{
    QFETCH(int, state);
    QFETCH(int, second);
    QFETCH(int, sentIn);
    QFETCH(int, answer);
    QFETCH(bool, sent);
    QFETCH(int, status);

    // The final, on the same day at the same place.
    const int first = fx->office.competition;
    Competition finalRound = newCompetition(QStringLiteral("Finale"), QStringLiteral("Halle"), officeFixtureDate());
    const int finale = fx->office.db.insertWettkampf(finalRound);
    QVERIFY(finale > first);
    if (state)
        QVERIFY(fx->office.judge(anna, 1, state, 100, 200) > 0);
    if (second) {
        fx->office.competition = finale;
        const int stored = fx->office.judge(anna, 1, second, 100, 200);
        fx->office.competition = first;
        QVERIFY(stored > 0);
    }
    chief = std::make_unique<FakeChief>(1);
    chief->script.results = {{101, 900}, {102, 800}, {103, 700}};
    if (sentIn == 2) {
        setCurrentWettkampf(finale);
        chief->script.wettkampfName = "Finale";
    }
    QVERIFY(fx->link(*chief));
    if (answer)
        fx->prompts->queueAnswer(answer);

    fx->engine->sendStarter(anna);
    fx->engine->sendStarter(berta);
    QTRY_COMPARE(chief->startersReceived(), sent ? (QList<int>{101, 102}) : QList<int>{102});
    QList<UserPrompt> questions;
    for (const UserPrompt& p : qAsConst(fx->prompts->prompts)) {
        if (p.kind == UserPrompt::Question)
            questions << p;
    }
    QCOMPARE(questions.size(), answer ? 1 : 0);
    if (answer) {
        QCOMPARE(questions.first().text, QStringLiteral("Der Starter <b>101</b> wurde bereits gewertet!<br><br>Wollen "
                                                        "Sie den Wertungsbogen trotzdem senden?"));
        QCOMPARE(questions.first().defaultButton, int(QMessageBox::No));
    }
    QVERIFY(warnings().isEmpty());
    if (sent) {
        const QList<FakeStation::Message> starters = chief->messagesOf(WireMsg::Gericht, WireMsg::Starter);
        QCOMPARE(int(WireBytes(starters.first().body).getBe16(512)), 101);
        QCOMPARE(int(WireBytes(starters.first().body).getU8(475)), status);
    }
}

void TestDuvuvSendQueue::ownActionBoxAnswersAReturnAtOnce_data()
{
    QTest::addColumn<bool>("handOnly");   // scored by hand only; else judged
    QTest::addColumn<QString>("text");    // of the box
    QTest::newRow("already judged: send after all?") << false << "trotzdem senden?";
    QTest::newRow("scored by hand only") << true << "nur als <b>Handwertung</b>";
}

// The operator, working in another window, changes a sheet, which goes to
// the Chief at once; the box it raises, shown by the standard handler, takes
// the keyboard, and a Return given as soon as it has it answers it with its
// default: nothing more is needed, and the sheet asked about stays.
void TestDuvuvSendQueue::ownActionBoxAnswersAReturnAtOnce()
{
    QFETCH(bool, handOnly);
    QFETCH(QString, text);

    QVERIFY(linkWithAnnaJudged());
    if (handOnly)
        QVERIFY(fx->office.db.exec(QStringLiteral("UPDATE starter SET Prufsumme = 0 WHERE ID = %1;").arg(anna)));
    QVERIFY(fx->rested(*chief, replyMs));
    QWidget window;
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));

    auto standard = std::make_unique<StandardBoxes>();
    QStringList answered;
    QPointer<QMessageBox> last;
    QTimer operatorAtTheKeys;
    operatorAtTheKeys.setInterval(10);
    connect(&operatorAtTheKeys, &QTimer::timeout, this, [&] {
        QMessageBox* box = openMessageBox();
        if (!box || box == last || QGuiApplication::focusWindow() != box->windowHandle())
            return;
        last = box;
        answered << box->text();
        keyToTheKeyboard(Qt::Key_Return);
    });
    operatorAtTheKeys.start();
    // Never left waiting on a box the Return did not answer.
    QObject context;
    bool leftOpen = false;
    QTimer::singleShot(10000, &context, [&leftOpen] {
        if (QMessageBox* open = openMessageBox()) {
            leftOpen = true;
            open->done(0);
        }
    });
    fx->engine->sendStarter(anna);
    QTRY_VERIFY_WITH_TIMEOUT(!answered.isEmpty() && !openMessageBox(), 15000);
    QVERIFY(fx->rested(*chief, replyMs));
    operatorAtTheKeys.stop();
    standard.reset();

    QVERIFY(!leftOpen);
    QCOMPARE(answered.size(), 1);
    QVERIFY2(answered.first().contains(text), qPrintable(answered.first()));
    QVERIFY(!openMessageBox());
    QVERIFY(!chief->startersReceived().contains(101));
}

void TestDuvuvSendQueue::ownActionBoxOpensOverAStandingBox_data()
{
    QTest::addColumn<bool>("handOnly");   // scored by hand only; else judged
    QTest::addColumn<QString>("text");    // of the box
    QTest::addColumn<QString>("answer");  // the operator's click on it
    QTest::addColumn<bool>("sent");       // the sheet goes to the Chief
    QTest::newRow("already judged: send after all? Ja") << false << "trotzdem senden?" << "click on Ja" << true;
    QTest::newRow("scored by hand only") << true << "nur als <b>Handwertung</b>" << "click on OK" << false;
}

// A box the network raised stands unanswered while the operator types in
// another window. The operator changes a sheet, which goes to the Chief at
// once: its box opens at once over the standing box, with the keyboard,
// and the operator's answer decides the sheet. Then the operator clicks the
// standing box away and types on, a digit or a Return every 150 ms: every
// key reaches the typing window, no box takes one.
void TestDuvuvSendQueue::ownActionBoxOpensOverAStandingBox()
{
    QFETCH(bool, handOnly);
    QFETCH(QString, text);
    QFETCH(QString, answer);
    QFETCH(bool, sent);

    QVERIFY(linkWithAnnaJudged());
    if (handOnly)
        QVERIFY(fx->office.db.exec(QStringLiteral("UPDATE starter SET Prufsumme = 0 WHERE ID = %1;").arg(anna)));
    QVERIFY(fx->rested(*chief, replyMs));
    QWidget typing;
    auto* input = new QLineEdit(&typing);
    QStringList entries;
    connect(input, &QLineEdit::returnPressed, this, [input, &entries] {
        entries << input->text();
        input->clear();
    });
    typing.show();
    QApplication::setActiveWindow(&typing);
    QVERIFY(QTest::qWaitForWindowActive(&typing));
    input->setFocus();

    StandardBoxes standard;
    emit fx->engine->warningToShow(QStringLiteral("Der Chief meldet eine Störung."));
    QTRY_VERIFY(openMessageBox());
    const QPointer<QMessageBox> standing = openMessageBox();
    QVERIFY(runPastTimers(50));
    QCOMPARE(QGuiApplication::focusWindow(), typing.windowHandle());

    // The operator answers the box as soon as it has the keyboard (it is
    // modal: the test goes on once it is answered).
    QString askedText;
    bool overTheStandingBox = false;
    QTimer operatorAtTheBox;
    operatorAtTheBox.setInterval(10);
    connect(&operatorAtTheBox, &QTimer::timeout, this, [&] {
        QMessageBox* box = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* found = qobject_cast<QMessageBox*>(widget);
            if (found && found != standing && found->isVisible())
                box = found;
        }
        if (!box || !askedText.isEmpty() || QGuiApplication::focusWindow() != box->windowHandle())
            return;
        askedText = box->text();
        overTheStandingBox = standing && standing->isVisible();
        actOnBox(box, answer);
    });
    operatorAtTheBox.start();
    // Never left waiting on a box nobody answered.
    QObject context;
    QTimer::singleShot(10000, &context, [&standing] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (modal != standing)
                static_cast<QDialog*>(modal)->done(0);
        }
    });
    fx->engine->sendStarter(anna);
    QTRY_VERIFY_WITH_TIMEOUT(!askedText.isEmpty() && !QApplication::activeModalWidget(), 15000);
    operatorAtTheBox.stop();
    QVERIFY2(askedText.contains(text), qPrintable(askedText));
    QVERIFY(overTheStandingBox);
    if (sent)
        QTRY_VERIFY(chief->startersReceived().contains(101));

    actOnBox(standing, QStringLiteral("click on OK"));
    QTRY_VERIFY(!standing);
    // Back into the typing window.
    typing.activateWindow();
    QTRY_COMPARE(QGuiApplication::focusWindow(), typing.windowHandle());
    input->setFocus();
    KeyStream keys(150);
    const QStringList typed = {"12", "7", "305", "4", "18"};
    for (const QString& entry : typed)
        QVERIFY2(keys.type(entry + QLatin1Char('\n')), "no window had the keyboard");
    QCOMPARE(entries, typed);
    QVERIFY(!openMessageBox());
    QVERIFY(fx->rested(*chief, replyMs));
    QCOMPARE(chief->startersReceived().contains(101), sent);
}

// The sheet's judgements cannot be read (a damaged or foreign file): it may
// have been judged, so it does not go without the question; the operator is
// told why, as for any sheet that cannot go.
void TestDuvuvSendQueue::unreadJudgementsKeepTheSheet()
{
    chief = std::make_unique<FakeChief>(1);
    chief->script.results = {{101, 900}, {102, 800}, {103, 700}};
    QVERIFY(fx->link(*chief));
    QVERIFY(fx->office.judge(anna, 1, 4, 100, 200) > 0);
    QVERIFY(fx->office.db.exec(QStringLiteral("ALTER TABLE wertung RENAME TO wertung_away;")));

    fx->engine->sendStarter(anna);
    QTRY_COMPARE(warnings().size(), 1);
    QVERIFY(fx->rested(*chief, replyMs));
    QVERIFY(chief->startersReceived().isEmpty());
    const QString told = warnings().first();
    const QString unreadable = notSent(QStringLiteral("Anna Berg"), 101, QString());
    QVERIFY2(told.startsWith(unreadable.left(unreadable.indexOf(QLatin1String("<b></b>")) + 3)), qPrintable(told));
    QVERIFY2(told.contains(QLatin1String("wertung")), qPrintable(told));
    for (const UserPrompt& p : qAsConst(fx->prompts->prompts))
        QVERIFY(p.kind != UserPrompt::Question);
}

void TestDuvuvSendQueue::sheetsOfAHeldFileWait_data()
{
    QTest::addColumn<QString>("hold");   // "", "exclusive", "read": another program's
    QTest::newRow("file free") << QString();
    QTest::newRow("another program holds the file") << QStringLiteral("exclusive");
    QTest::newRow("another program reads the file") << QStringLiteral("read");
}

// Sheets changed while another program holds the file cannot be read: they
// are no sheets that are not there. They wait, in their order, the status
// line says why, and they go to the Chief once the file is free; no box
// says that a sheet was not found. A reader is no hindrance.
void TestDuvuvSendQueue::sheetsOfAHeldFileWait()
{
    QFETCH(QString, hold);
    chief = std::make_unique<FakeChief>(1);
    chief->script.results = {{101, 900}, {102, 800}, {103, 700}};
    QVERIFY(fx->link(*chief));
    const auto other = otherProgram(fx->office.db.fileName, hold);
    QVERIFY(!other || other->took());
    fx->engine->sendStarter(berta);
    fx->engine->sendStarter(carla);
    if (hold == QLatin1String("exclusive")) {
        QCOMPARE(fx->engine->currentMessage(),
                 QStringLiteral("Die Wertungsbögen für die Chiefs warten: ") + JorvDB::busyText()
                     + QStringLiteral(" Sie werden gesendet, sobald die Datei frei ist."));
        QCOMPARE(warnings(), QStringList());
        other->release();
    }
    QTRY_COMPARE_WITH_TIMEOUT(chief->startersReceived(), (QList<int>{102, 103}), 20000);
    QCOMPARE(warnings(), QStringList());
}

void TestDuvuvSendQueue::sheetChangedWhileBoxOpenWaits()
{
    chief = std::make_unique<FakeChief>(1);
    chief->script.results = {{101, 900}, {102, 800}, {103, 700}};
    QVERIFY(fx->link(*chief));
    QVERIFY(fx->office.judge(anna, 1, 4, 100, 200) > 0);

    LockTrace::lines.clear();
    LockTrace::warnings.clear();
    LockTrace trace;
    ModalPrompts boxes(2 * replyMs);
    boxes.answers = {QMessageBox::Yes};
    boxes.whileOpen = [&](const UserPrompt&) {
        // Changed while the question is open: only appended.
        fx->engine->sendStarter(berta);
        fx->engine->sendStarter(carla);
    };
    fx->engine->sendStarter(anna);
    // The question opens from the event loop.
    QTRY_COMPARE(boxes.prompts.size(), 1);
    QTRY_COMPARE(chief->startersReceived(), (QList<int>{101, 102, 103}));
    QCOMPARE(boxes.deepest, 1);
    // Taken by this thread only and never twice: a trace, no warning.
    for (const QString& line : qAsConst(LockTrace::lines)) {
        QVERIFY2(line.contains(QStringLiteral("new thread is")), qPrintable(line));
    }
    QCOMPARE(LockTrace::warnings, QStringList());
}

namespace {

const QString judgedQuestion = QStringLiteral("Der Starter <b>101</b> wurde bereits gewertet!<br><br>Wollen Sie den "
                                              "Wertungsbogen trotzdem senden?");

QString heldQueue()
{
    return QStringLiteral("Die Wertungsbögen für die Chiefs warten: ") + JorvDB::busyText()
           + QStringLiteral(" Sie werden gesendet, sobald die Datei frei ist.");
}

// Every prompt was the question about Anna's judged sheet, No its default.
bool allAboutAnna(const QList<UserPrompt>& prompts)
{
    for (const UserPrompt& p : prompts) {
        if (p.kind != UserPrompt::Question || p.text != judgedQuestion || p.defaultButton != QMessageBox::No)
            return false;
    }
    return true;
}

} // namespace

void TestDuvuvSendQueue::answerWaitsWithTheSheet_data()
{
    QTest::addColumn<bool>("hold");            // another program takes the file while the box is open
    QTest::addColumn<QString>("meanwhile");    // done while the box is open, before the hold
    QTest::addColumn<QList<int>>("answers");   // the operator's, in turn; then Return (No)
    QTest::addColumn<int>("asked");
    QTest::addColumn<QList<int>>("sent");      // the start numbers the Chief gets, in order

    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    QTest::newRow("Ja, file free") << false << QString() << QList<int>{yes} << 1 << QList<int>{101, 102};
    QTest::newRow("Nein, file free") << false << QString() << QList<int>{no} << 1 << QList<int>{102};
    QTest::newRow("Ja, held while open") << true << QString() << QList<int>{yes} << 1 << QList<int>{101, 102};
    QTest::newRow("Nein, held while open") << true << QString() << QList<int>{no} << 1 << QList<int>{102};
    // What the Yes answered is gone: the sheet is asked about as it stands.
    QTest::newRow("Ja, held, judged again meanwhile, Return")
        << true << QStringLiteral("judged") << QList<int>{yes} << 2 << QList<int>{102};
    QTest::newRow("Ja, held, judged again meanwhile, Ja again")
        << true << QStringLiteral("judged") << QList<int>{yes, yes} << 2 << QList<int>{101, 102};
    QTest::newRow("Ja, file free, judged again meanwhile, Return")
        << false << QStringLiteral("judged") << QList<int>{yes} << 2 << QList<int>{102};
    // The sheet stored again, or put out of competition, is queued behind
    // the second sheet and asked about there; the Yes still sends the
    // waiting one in its place.
    QTest::newRow("Ja, held, sheet stored again meanwhile")
        << true << QStringLiteral("stored") << QList<int>{yes} << 2 << QList<int>{101, 102};
    QTest::newRow("Ja, held, out of competition meanwhile")
        << true << QStringLiteral("out of competition") << QList<int>{yes} << 2 << QList<int>{101, 102};
}

// The question about Anna's judged sheet, with Berta's sheet queued behind
// it while the box is open. Another program takes the file while the box is
// open and lets it go once the sheet waits: the answer waits with the sheet,
// which goes once, first, unasked, or stays back on No. Carla's sheet,
// queued last, shows that nothing else went.
void TestDuvuvSendQueue::answerWaitsWithTheSheet()
{
    QFETCH(bool, hold);
    QFETCH(QString, meanwhile);
    QFETCH(QList<int>, answers);
    QFETCH(int, asked);
    QFETCH(QList<int>, sent);

    QVERIFY(linkWithAnnaJudged());

    std::unique_ptr<LockHolder> other;
    bool done = false;
    ModalPrompts boxes(replyMs / 2);
    boxes.answers = answers;
    boxes.whileOpen = [&](const UserPrompt&) {
        if (boxes.prompts.size() > 1)
            return;
        fx->engine->sendStarter(berta);
        Starter_t entry;
        if (meanwhile == QLatin1String("judged"))
            done = fx->office.judge(anna, 2, 4, 100, 210) > 0;
        else if (meanwhile == QLatin1String("stored"))
            done = fx->office.db.getStarterById(entry, anna) && fx->office.db.updateStarter(entry);
        else if (meanwhile == QLatin1String("out of competition")) {
            fx->office.db.setOOC(fx->office.competition, anna);
            done = fx->office.db.isOOC(fx->office.competition, anna);
        }
        if (hold)
            other = std::make_unique<LockHolder>(fx->office.db.fileName, LockHolder::Exclusive);
    };
    fx->engine->sendStarter(anna);
    QTRY_COMPARE(boxes.prompts.size(), 1);
    QCOMPARE(done, !meanwhile.isEmpty());
    if (hold) {
        QVERIFY(other && other->took());
        // Answered while held: the sheet waits, and so does Berta's.
        QTRY_COMPARE(fx->engine->currentMessage(), heldQueue());
        QCOMPARE(boxes.prompts.size(), 1);
        QCOMPARE(chief->startersReceived(), QList<int>());
        other->release();
    }
    QTRY_COMPARE_WITH_TIMEOUT(chief->startersReceived(), sent, 20000);
    fx->engine->sendStarter(carla);
    QTRY_COMPARE_WITH_TIMEOUT(chief->startersReceived(), sent + QList<int>{103}, 20000);
    QCOMPARE(boxes.prompts.size(), asked);
    QVERIFY(allAboutAnna(boxes.prompts));
    QCOMPARE(boxes.deepest, 1);
    QCOMPARE(warnings(), QStringList());
}

// The question stays open while the stations go on: another program takes
// the file, a Chief sends a score sheet, which is stored once the file is
// free, the other program takes the file again, and the operator says Yes
// while it holds it. The sheet goes once the file is free, unasked.
void TestDuvuvSendQueue::longQuestionWhileTheHoldComesAndGoes()
{
    QVERIFY(linkWithAnnaJudged());

    std::unique_ptr<LockHolder> other;
    bool tookFirst = false;
    bool storedWhileOpen = false;
    ModalPrompts boxes(replyMs);
    boxes.answers = {QMessageBox::Yes};
    boxes.whileOpen = [&](const UserPrompt&) {
        if (boxes.prompts.size() > 1)
            return;
        other = std::make_unique<LockHolder>(fx->office.db.fileName, LockHolder::Exclusive);
        tookFirst = other->took();
        const int packet = chief->sendSheet(judgedSheet(103, "Carla Lenz", {300, 280, 290}, codes));
        // The sheet met the other program: it is named unstored.
        QTRY_VERIFY(fx->engine->unstoredSheets().contains(103));
        other->release();
        storedWhileOpen = fx->delivered(*chief, packet);
        other = std::make_unique<LockHolder>(fx->office.db.fileName, LockHolder::Exclusive);
    };
    fx->engine->sendStarter(anna);
    QTRY_COMPARE(boxes.prompts.size(), 1);
    QVERIFY(tookFirst);
    QVERIFY(storedWhileOpen);
    QVERIFY(other->took());
    QTRY_COMPARE(fx->engine->currentMessage(), heldQueue());
    QCOMPARE(chief->startersReceived(), QList<int>());
    other->release();

    QTRY_COMPARE_WITH_TIMEOUT(chief->startersReceived(), QList<int>{101}, 20000);
    fx->engine->sendStarter(berta);
    QTRY_COMPARE_WITH_TIMEOUT(chief->startersReceived(), (QList<int>{101, 102}), 20000);
    QCOMPARE(boxes.prompts.size(), 1);
    QVERIFY(allAboutAnna(boxes.prompts));
    QCOMPARE(executionsInForce(fx->office.db, carla, fx->office.competition), (QList<int>{300, 280, 290}));
    QCOMPARE(warnings(), QStringList());
}

// The office is ended while the sheet waits with the operator's Yes: the
// answer went with it. Started again, the sheet changed again is asked
// about anew.
void TestDuvuvSendQueue::answerEndsWithTheOffice()
{
    QVERIFY(linkWithAnnaJudged());

    std::unique_ptr<LockHolder> other;
    ModalPrompts boxes(replyMs / 2);
    boxes.answers = {QMessageBox::Yes};
    boxes.whileOpen = [&](const UserPrompt&) {
        if (!other)
            other = std::make_unique<LockHolder>(fx->office.db.fileName, LockHolder::Exclusive);
    };
    fx->engine->sendStarter(anna);
    QTRY_COMPARE(fx->engine->currentMessage(), heldQueue());
    QVERIFY(other->took());

    chief.reset();
    fx->restartEngine();
    fx->engine->setTimeScale(scale, replyScale);
    other->release();
    chief = std::make_unique<FakeChief>(1);
    chief->script.results = {{101, 900}, {102, 800}, {103, 700}};
    QVERIFY(fx->link(*chief));
    QCOMPARE(boxes.prompts.size(), 1);

    Starter_t entry;
    QVERIFY(fx->office.db.getStarterById(entry, anna));
    QVERIFY(fx->office.db.updateStarter(entry));
    fx->engine->sendStarter(carla);
    QTRY_COMPARE_WITH_TIMEOUT(chief->startersReceived(), QList<int>{103}, 20000);
    QCOMPARE(boxes.prompts.size(), 2);
    QVERIFY(allAboutAnna(boxes.prompts));
}

void TestDuvuvSendQueue::nothingQueuedBeforeOfficeAddress()
{
    Starter_t entry;
    QVERIFY(fx->office.db.getStarterById(entry, anna));
    QVERIFY(fx->office.db.updateStarter(entry));
    fx->engine->sendStarter(berta);

    chief = std::make_unique<FakeChief>(1);
    chief->script.results = {{101, 900}, {102, 800}, {103, 700}};
    QVERIFY(fx->link(*chief));
    QVERIFY(fx->rested(*chief, 2 * replyMs));
    QCOMPARE(chief->startersReceived(), QList<int>());

    // Once the address is held, a change goes out.
    QVERIFY(fx->office.db.updateStarter(entry));
    QTRY_COMPARE(chief->startersReceived(), QList<int>{101});
}

JORV_TEST_MAIN(TestDuvuvSendQueue)

} // namespace tst_duvuvsendqueue
#include "tst_duvuvsendqueue.moc"
