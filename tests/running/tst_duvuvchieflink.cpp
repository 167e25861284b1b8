// The link of each area with its Chief, played by fake Chiefs over the
// private loopback network with the link's tick 20 times faster (a receipt of
// a sheet sent to the Chief keeps the program's whole reply time): the
// schedule of the competition requests and an unusable silent Chief, Chiefs
// above the area count, the comparison of competitions and its question,
// the qualification points, the comparison of results lists with the sheets
// the Chief lacks, a comparison while another program holds the file, and
// the lamps of the areas.
#include "enginefixture.h"
#include "eventwatch.h"
#include "lockholder.h"
#include "net/statuslabel.h"
#include "running/duvuvsettings.h"

#include <QMessageBox>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>
#include "testmain.h"

#include <algorithm>

namespace tst_duvuvchieflink {

namespace {

constexpr int scale = 20;
constexpr int visitMs = 3000 / scale;   // an area is served once every three ticks

const QStringList codes = {QStringLiteral("1001a"), QStringLiteral("1002b")};

// The timer of the engine's state machine, whose ticks serve the areas in
// turn.
QTimer* stateTimer(DuvuvNetEngine& engine)
{
    return engine.findChild<QTimer*>(QStringLiteral("stateTimer"), Qt::FindDirectChildrenOnly);
}

// The messages the Chief took, one letter each: R competition request, W
// competition, Q qualification points, E results-list request, S request
// for sheets, B score sheet.
QString trace(const FakeChief& chief)
{
    QString letters;
    for (const FakeStation::Message& m : chief.messages()) {
        if (m.family == WireMsg::Obmann && m.sub == WireMsg::WettkampfRequest)
            letters += QLatin1Char('R');
        else if (m.family == WireMsg::Gericht && m.sub == WireMsg::Wettkampf)
            letters += QLatin1Char('W');
        else if (m.family == WireMsg::Obmann && m.sub == WireMsg::Quali)
            letters += QLatin1Char('Q');
        else if (m.family == WireMsg::Obmann && m.sub == WireMsg::ErgebnisListRequest)
            letters += QLatin1Char('E');
        else if (m.family == WireMsg::Obmann && m.sub == WireMsg::RequestWertung)
            letters += QLatin1Char('S');
        else if (m.family == WireMsg::Gericht && m.sub == WireMsg::Starter)
            letters += QLatin1Char('B');
        else
            letters += QLatin1Char('?');
    }
    return letters;
}

// The trace without the score sheets: those the office queued for the Chief
// while the link was made may still be under way once it is ready.
QString linkTrace(const FakeChief& chief)
{
    return trace(chief).remove(QLatin1Char('B'));
}

// Every status text the engine showed while the spy lived: the next one (a
// sheet sent to the Chief) may replace a text at once.
QStringList shownTexts(const QSignalSpy& shown)
{
    QStringList texts;
    for (const QList<QVariant>& arguments : shown)
        texts << arguments.at(0).toString();
    return texts;
}

bool showedTextStarting(const QSignalSpy& shown, const QString& start)
{
    const QStringList texts = shownTexts(shown);
    return std::any_of(texts.cbegin(), texts.cend(), [&start](const QString& t) { return t.startsWith(start); });
}

QString competitionQuestion(int area, const QString& chiefName, const QDate& chiefDate, const QDate& ownDate)
{
    return QStringLiteral("<b>Die Wettkampfdaten sind unterschiedlich!</b><br><br><b>Chief %1:</b><br>\u2068%2\u2069 am "
                          "%3<br><br>Redozazazeruv:</b><br>\u2068Pokal\u2069 am %4<br><br><br><br>Handelt es sich um den "
                          "gleichen Wettkampf?")
        .arg(area)
        .arg(chiefName, chiefDate.toString(QStringLiteral("dd.MM.yyyy")),
             ownDate.toString(QStringLiteral("dd.MM.yyyy")));
}

QByteArray competitionBody(const QByteArray& name, const QDate& date)
{
    return TestBodies::wettkampf(date.day(), date.month(), date.year(), "Halle", "RV", name);
}

using Results = QList<QPair<int, int>>;   // start number, result

QByteArray resultsBody(const Results& results)
{
    QByteArray body;
    for (const auto& r : results)
        body += TestBodies::ergebnis(quint16(r.first), 1, quint32(r.second));
    return body;
}

StatusLabel* lamp(DuvuvNetEngine& engine, int area)
{
    return engine.findChild<StatusLabel*>(QStringLiteral("judgeLabel%1").arg(area));
}

} // namespace

class TestDuvuvChiefLink : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void silentChiefBecomesUnusable();
    void chiefAboveAreaCountIsIgnored();
    void competitionComparison_data();
    void competitionComparison();
    void refusedChiefComesBack();
    void competitionWhileReadyIsOutOfBand();
    void competitionWhileQuestionOpenIsIgnored();
    void linkMessagesOnlyFromTheChief_data();
    void linkMessagesOnlyFromTheChief();
    void qualiPoints_data();
    void qualiPoints();
    void resultsListComparison_data();
    void resultsListComparison();
    void resultsListOutsideItsStepIsIgnored();
    void comparisonWhileTheFileIsLocked_data();
    void comparisonWhileTheFileIsLocked();
    void lostChiefFallsBackToIdle();
    void chiefStartedAgainIsLinkedAgain_data();
    void chiefStartedAgainIsLinkedAgain();

private:
    std::unique_ptr<EngineFixture> fx;
    QList<int> area1;   // sheets 101 ... 107
};

void TestDuvuvChiefLink::init()
{
    REQUIRE_PRIVATE_NETWORK();
    fx = std::make_unique<EngineFixture>();
    QVERIFY(fx->setUp());
    fx->engine->setTimeScale(scale, 1);
    setAreaCount(2);
    const QStringList names = {"Anna Berg", "Berta Kunz", "Carla Lenz", "Doris Mai", "Emma Nolte", "Frida Ost",
                               "Greta Pohl"};
    area1.clear();
    for (int i = 0; i < names.size(); ++i) {
        area1 << fx->sheet(101 + i, names.at(i), 1, codes);
        QVERIFY(area1.last() > 0);
    }
    QVERIFY(fx->sheet(201, QStringLiteral("Clara Dorn"), 1, codes) > 0);
}

void TestDuvuvChiefLink::cleanup()
{
    fx.reset();
}

void TestDuvuvChiefLink::silentChiefBecomesUnusable()
{
    FakeChief chief(1);
    chief.script.answerWettkampf = false;
    // The state machine's ticks so far as each competition request arrives.
    int ticks = 0;
    const EventWatch ticking(stateTimer(*fx->engine), QEvent::Timer, [&] { ++ticks; });
    QList<int> ticksWhenAsked;
    connect(&chief, &FakePeer::delivered, this, [&](const FakePeer::Delivery& d) {
        if (quint8(d.payload.at(1)) == WireMsg::WettkampfRequest)
            ticksWhenAsked << ticks;
    });
    chief.play();
    QVERIFY(fx->meet(chief));
    QCOMPARE(fx->engine->linkState(0), LinkConnected);
    QVERIFY(lamp(*fx->engine, 1)->isBlinking());

    QTRY_COMPARE_WITH_TIMEOUT(fx->engine->linkState(0), LinkUnusable, 15000);
    // Asked on every visit, the office's competition pushed with every
    // third request, then nothing more.
    QTRY_COMPARE(trace(chief), QStringLiteral("RRRWRRRWRRRWRR"));
    // One request a visit, an area being visited every third tick: the
    // eleventh comes ten visits after the first at the soonest.
    QCOMPARE(ticksWhenAsked.size(), 11);
    QVERIFY2(ticksWhenAsked.last() >= 10 * 3, qPrintable(QStringLiteral("after %1 ticks").arg(ticksWhenAsked.last())));
    QCOMPARE(chief.competitions().first().first, QByteArray("Pokal"));
    QCOMPARE(chief.competitions().first().second, officeFixtureDate());
    QVERIFY(fx->visitsPassed(6, &chief));
    QCOMPARE(trace(chief), QStringLiteral("RRRWRRRWRRRWRR"));
    QCOMPARE(fx->engine->linkState(0), LinkUnusable);
    QVERIFY(lamp(*fx->engine, 1)->isBlinking());
    QVERIFY(fx->prompts->prompts.isEmpty());
}

void TestDuvuvChiefLink::chiefAboveAreaCountIsIgnored()
{
    FakeChief chief(3, "CHIEF-3");
    chief.script.wettkampfDate = officeFixtureDate();
    chief.play();
    QVERIFY(fx->meet(chief));
    QVERIFY(fx->visitsPassed(12, &chief));
    QCOMPARE(trace(chief), QString());
    QCOMPARE(fx->engine->linkState(2), LinkIdle);

    // What it sends for the link changes nothing.
    const QSignalSpy shown(fx->engine.get(), &QStatusBar::messageChanged);
    QVERIFY(fx->delivered(chief, chief.sendToOffice(WireMsg::Gericht, WireMsg::Wettkampf,
                                                    competitionBody("Pokal", officeFixtureDate()))));
    QVERIFY(fx->delivered(chief, chief.sendToOffice(WireMsg::Anzeige, WireMsg::ErgebnisList,
                                                    resultsBody({{301, 1000}}))));
    QVERIFY(fx->visitsPassed(3, &chief));
    QCOMPARE(fx->engine->linkState(2), LinkIdle);
    QCOMPARE(trace(chief), QString());
    QVERIFY(fx->prompts->prompts.isEmpty());
    QVERIFY2(!showedTextStarting(shown, QStringLiteral("Ignoring")), qPrintable(shownTexts(shown).join(" | ")));
}

void TestDuvuvChiefLink::competitionComparison_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("days");        // the Chief's date after the office's
    QTest::addColumn<int>("answer");      // 0: no question expected
    QTest::addColumn<int>("state");       // the link's state in the end

    QTest::newRow("leading part of the name, same date") << QByteArray("Pok") << 0 << 0 << int(LinkReady);
    QTest::newRow("same name, other date, accepted") << QByteArray("Pokal") << 1 << int(QMessageBox::Yes)
                                                     << int(LinkReady);
    QTest::newRow("other name, refused") << QByteArray("Pokal <B>") << 0 << int(QMessageBox::No)
                                         << int(LinkUnusable);
    QTest::newRow("longer name than the office's") << QByteArray("Pokal 2") << 0 << int(QMessageBox::No)
                                                   << int(LinkUnusable);
}

void TestDuvuvChiefLink::competitionComparison()
{
    QFETCH(QByteArray, name);
    QFETCH(int, days);
    QFETCH(int, answer);
    QFETCH(int, state);

    FakeChief chief(1);
    chief.script.results = {{101, 1000}, {102, 1000}, {103, 1000}, {104, 1000},
                            {105, 1000}, {106, 1000}, {107, 1000}};
    chief.script.wettkampfName = name;
    chief.play();
    if (answer)
        fx->prompts->queueAnswer(answer);
    const QDate date = officeFixtureDate().addDays(days);
    chief.script.wettkampfDate = date;
    QVERIFY(fx->meet(chief));
    QTRY_COMPARE_WITH_TIMEOUT(int(fx->engine->linkState(0)), state, 15000);

    if (!answer) {
        QVERIFY(fx->prompts->prompts.isEmpty());
    } else {
        QCOMPARE(fx->prompts->prompts.size(), 1);
        const UserPrompt& question = fx->prompts->prompts.first();
        QCOMPARE(question.kind, UserPrompt::Question);
        QCOMPARE(question.defaultButton, int(QMessageBox::No));
        QCOMPARE(question.text, competitionQuestion(1, QString::fromUtf8(name).toHtmlEscaped(), date,
                                                    officeFixtureDate()));
    }
    if (state == LinkReady) {
        // Points, results list, and all sheets asked for once the wait is
        // over; the request for the sheets may still be on its way.
        QTRY_COMPARE(trace(chief).remove(QLatin1Char('R')).remove(QLatin1Char('W')), QStringLiteral("QES"));
        QCOMPARE(chief.requestedSheets(), QList<int>{0});
    } else {
        QVERIFY(fx->visitsPassed(4, &chief));
        QVERIFY(!trace(chief).contains(QLatin1Char('Q')));
        QCOMPARE(trace(chief).endsWith(QLatin1Char('R')), true);
        const QString before = trace(chief);
        QVERIFY(fx->visitsPassed(4, &chief));
        QCOMPARE(trace(chief), before);
        QCOMPARE(int(fx->engine->linkState(0)), state);
    }
}

void TestDuvuvChiefLink::refusedChiefComesBack()
{
    FakeChief chief(1);
    chief.script.wettkampfName = "Kür";
    chief.script.results = {{101, 1000}};
    fx->prompts->queueAnswer(QMessageBox::No);
    QVERIFY(fx->link(chief, LinkUnusable));
    QCOMPARE(fx->prompts->prompts.size(), 1);

    QVERIFY(fx->delivered(chief, chief.sendToOffice(WireMsg::Gericht, WireMsg::Wettkampf,
                                                    competitionBody("Pokal", officeFixtureDate()))));
    // Taken back into the link: on a busy machine its next tick may already
    // have sent the points by the time this looks.
    const LinkState taken = fx->engine->linkState(0);
    QVERIFY2(taken >= LinkSendQuali && taken != LinkUnusable, qPrintable(QString::number(taken)));
    QTRY_COMPARE_WITH_TIMEOUT(fx->engine->linkState(0), LinkReady, 15000);
    QCOMPARE(chief.qualiLists().size(), 1);
    QCOMPARE(fx->prompts->prompts.size(), 1);
}

void TestDuvuvChiefLink::competitionWhileReadyIsOutOfBand()
{
    FakeChief chief(1);
    QVERIFY(fx->link(chief));
    const QString before = linkTrace(chief);
    const QSignalSpy shown(fx->engine.get(), &QStatusBar::messageChanged);
    // Even one that differs: no question, the link stays.
    QVERIFY(fx->delivered(chief, chief.sendToOffice(WireMsg::Gericht, WireMsg::Wettkampf,
                                                    competitionBody("Pokal", officeFixtureDate()))));
    QCOMPARE(fx->engine->linkState(0), LinkReady);
    QVERIFY2(shownTexts(shown).contains(QStringLiteral("Got out-of-band Wettkampf from Chief 1 ...")),
             qPrintable(shownTexts(shown).join(" | ")));
    QVERIFY(fx->visitsPassed(3, &chief));
    QCOMPARE(linkTrace(chief), before);
    QVERIFY(fx->prompts->prompts.isEmpty());
}

void TestDuvuvChiefLink::competitionWhileQuestionOpenIsIgnored()
{
    ModalPrompts boxes(4 * visitMs);
    boxes.answers = {QMessageBox::Yes};
    FakeChief chief(1);
    chief.script.wettkampfName = "Kür";
    chief.script.results = {{101, 1000}};
    FakeChief other(2, "CHIEF-2");
    chief.script.wettkampfDate = officeFixtureDate();
    bool secondHandled = false;
    boxes.whileOpen = [&](const UserPrompt&) {
        if (secondHandled)
            return;
        secondHandled = true;
        // Another differing competition while the question is open; the
        // other area's link goes on meanwhile.
        QVERIFY(fx->delivered(chief, chief.sendToOffice(WireMsg::Gericht, WireMsg::Wettkampf,
                                                        competitionBody("Kür 2", officeFixtureDate()))));
        QCOMPARE(fx->engine->linkState(0), LinkCheckWettkampf);
    };
    QVERIFY(fx->meet(other));
    QVERIFY(fx->link(chief));
    QVERIFY(secondHandled);
    QCOMPARE(boxes.prompts.size(), 1);
    QCOMPARE(boxes.deepest, 1);
    // The Chief of area 2 was asked meanwhile.
    QVERIFY(other.wettkampfRequests() > 0);
}

void TestDuvuvChiefLink::linkMessagesOnlyFromTheChief_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("judge") << int(AppJury);
    QTest::newRow("display") << int(AppAnzeige);
}

void TestDuvuvChiefLink::linkMessagesOnlyFromTheChief()
{
    QFETCH(int, type);
    FakeChief chief(1);
    chief.script.answerErgebnisList = false;
    FakeStation station(VeltoAddress(type, 1, type == AppJury ? 1 : 0), "STATION", 3);
    QVERIFY(fx->meet(station));
    QVERIFY(fx->link(chief, LinkAskErgebnisList));
    const QSignalSpy shown(fx->engine.get(), &QStatusBar::messageChanged);

    QVERIFY(fx->delivered(station, station.sendToOffice(WireMsg::Anzeige, WireMsg::ErgebnisList,
                                                        resultsBody({{101, 1000}}))));
    QCOMPARE(fx->engine->linkState(0), LinkAskErgebnisList);
    QVERIFY(fx->delivered(station, station.sendToOffice(WireMsg::Gericht, WireMsg::Wettkampf,
                                                        competitionBody("Kür", officeFixtureDate()))));
    QCOMPARE(fx->engine->linkState(0), LinkAskErgebnisList);
    QVERIFY(fx->prompts->prompts.isEmpty());
    QVERIFY2(!showedTextStarting(shown, QStringLiteral("Got out-of-band")), qPrintable(shownTexts(shown).join(" | ")));
}

void TestDuvuvChiefLink::qualiPoints_data()
{
    QTest::addColumn<bool>("qualification");
    QTest::newRow("qualification competition") << true;
    QTest::newRow("no qualification") << false;
}

void TestDuvuvChiefLink::qualiPoints()
{
    QFETCH(bool, qualification);
    setQualiWettkampf(qualification);
    setQualiPoints(makeCombinedID(1, 2, 7), 12.34);
    setQualiPoints(makeCombinedID(7, 1, 3), 101.5);

    FakeChief chief(1);
    QVERIFY(fx->link(chief));
    QCOMPARE(chief.qualiLists().size(), 1);
    const QList<QPair<int, int>> list = chief.qualiLists().first();
    QCOMPARE(list.size(), 98);
    int at = 0;
    for (int diszi = 1; diszi <= 7; ++diszi) {
        for (int ak = 1; ak <= 7; ++ak) {
            for (int gender = 1; gender <= 2; ++gender) {
                const int id = diszi * 24 + gender * 8 + ak;
                int points = qualification ? 3000 : 0;
                if (qualification && id == makeCombinedID(1, 2, 7))
                    points = 1234;
                if (qualification && id == makeCombinedID(7, 1, 3))
                    points = 10150;
                QCOMPARE(list.at(at), qMakePair(id, points));
                ++at;
            }
        }
    }
}

void TestDuvuvChiefLink::resultsListComparison_data()
{
    QTest::addColumn<Results>("results");
    QTest::addColumn<int>("answer");         // to the question, 0: none expected
    QTest::addColumn<QString>("question");
    QTest::addColumn<QList<int>>("sent");     // start numbers of the sheets sent to the Chief
    QTest::addColumn<int>("waits");          // visits before all sheets are asked for
    QTest::addColumn<bool>("extraBox");
    QTest::addColumn<int>("state");

    const QList<int> all = {101, 102, 103, 104, 105, 106, 107};
    Results complete;
    for (int nr : all)
        complete << qMakePair(nr, 1000);
    const QString tail = QStringLiteral("<br><br></b>Es scheint es wurde kein neuer Wettkampf begonnen.<br>Wollen "
                                        "Sie den Chief trotzdem verwenden?");

    QTest::newRow("the Chief lacks all seven") << Results() << 0 << QString() << all << 2 << false
                                               << int(LinkReady);
    QTest::newRow("the Chief has them all") << complete << 0 << QString() << QList<int>() << 0 << false
                                            << int(LinkReady);
    QTest::newRow("some without result, some absent")
        << Results{{101, 1000}, {102, -100000}, {103, 0}} << 0 << QString()
        << QList<int>{102, 104, 105, 106, 107} << 1 << false << int(LinkReady);
    QTest::newRow("wrong and extra starters, accepted")
        << (Results{{201, 900}, {150, 800}} + complete) << int(QMessageBox::Yes)
        << QStringLiteral("Der Chief <b>Fläche 1</b> hat falsche Starter:<br><b>201 <br><br></b>Der Chief "
                          "<b>Fläche 1</b> hat mehr Starter als das Redozazazeruv:<br><b>150 ")
               + tail
        << QList<int>() << 0 << true << int(LinkReady);
    QTest::newRow("extra starters only, accepted")
        << Results{{150, 800}, {199, 700}} << int(QMessageBox::Yes)
        << QStringLiteral("Der Chief <b>Fläche 1</b> hat mehr Starter als das Redozazazeruv:<br><b>150 199 ") + tail
        << all << 2 << true << int(LinkReady);
    QTest::newRow("wrong starters, refused") << Results{{201, 900}} << int(QMessageBox::No)
                                             << QStringLiteral("Der Chief <b>Fläche 1</b> hat falsche "
                                                               "Starter:<br><b>201 ")
                                                    + tail
                                             << QList<int>() << 0 << false << int(LinkUnusable);
}

void TestDuvuvChiefLink::resultsListComparison()
{
    QFETCH(Results, results);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(QList<int>, sent);
    QFETCH(int, waits);
    QFETCH(bool, extraBox);
    QFETCH(int, state);

    if (answer)
        fx->prompts->queueAnswer(answer);
    // At which tick of the state machine the link entered each state, at
    // the latest (the first look that saw it) and at the earliest (the look
    // before, which saw the state before): it is looked at before every
    // tick, and a look that comes late only widens the span.
    QMap<int, int> seenFirst;
    QMap<int, int> enteredAfter;
    int ticks = 0;
    int lookedAt = 0;
    const auto look = [&] {
        const int now = fx->engine->linkState(0);
        if (!seenFirst.contains(now)) {
            seenFirst.insert(now, ticks);
            enteredAfter.insert(now, lookedAt);
        }
        lookedAt = ticks;
    };
    const EventWatch ticking(stateTimer(*fx->engine), QEvent::Timer, [&] {
        look();
        ++ticks;
    });
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, look);
    watch.start(2);
    FakeChief chief(1);
    chief.script.results = results;
    QVERIFY(fx->link(chief, LinkState(state)));
    QTRY_COMPARE(chief.startersReceived(), sent);

    // The box about extra starters opens in its turn, after the question.
    const QList<UserPrompt>& prompts = fx->prompts->prompts;
    QTRY_COMPARE(prompts.size(), (answer ? 1 : 0) + (extraBox ? 1 : 0));
    if (answer) {
        QCOMPARE(prompts.first().kind, UserPrompt::Question);
        QCOMPARE(prompts.first().text, question);
    }
    if (extraBox) {
        QCOMPARE(prompts.last().kind, UserPrompt::Message);
        QCOMPARE(prompts.last().icon, int(QMessageBox::Warning));
        QCOMPARE(prompts.last().text,
                 QStringLiteral("Der Chief hat mehr Starter als das Redozazazeruv. Die zusätzlichen Starter können "
                                "nicht automatisch verarbeitet werden! <br><br><b>Sie müssen die Ergebnisse der "
                                "zusätzlichen Starter beim Chief ausdrucken!"));
    }
    if (state == LinkUnusable) {
        QVERIFY(fx->visitsPassed(3, &chief));
        QVERIFY(chief.requestedSheets().isEmpty());
        return;
    }
    // All sheets asked for once, after the wait the missing count asks for:
    // one visit for every three missing sheets, plus one (the request may
    // still be on its way when the link turns ready).
    QTRY_COMPARE(chief.requestedSheets(), QList<int>{0});
    QCOMPARE(trace(chief).count(QLatin1Char('E')), 1);
    // The link waits so many visits of its area, one every third tick, and
    // asks at the visit after them; the span seen is never shorter.
    const int waited = seenFirst.value(LinkReady) - enteredAfter.value(LinkSyncWertungen);
    QVERIFY2(waited >= waits * 3 + 1, qPrintable(QStringLiteral("asked after %1 ticks").arg(waited)));
}

void TestDuvuvChiefLink::resultsListOutsideItsStepIsIgnored()
{
    FakeChief chief(1);
    chief.script.results = {{101, 1000}};
    QVERIFY(fx->link(chief));
    const QString before = linkTrace(chief);
    const QSignalSpy shown(fx->engine.get(), &QStatusBar::messageChanged);
    QVERIFY(fx->delivered(chief, chief.sendToOffice(WireMsg::Anzeige, WireMsg::ErgebnisList,
                                                    resultsBody({{201, 900}}))));
    QVERIFY2(shownTexts(shown).contains(QStringLiteral("Ignoring out-of-band Ergebnislist from Chief 1 ...")),
             qPrintable(shownTexts(shown).join(" | ")));
    QCOMPARE(fx->engine->linkState(0), LinkReady);
    QVERIFY(fx->visitsPassed(3, &chief));
    QCOMPARE(linkTrace(chief), before);
    QVERIFY(fx->prompts->prompts.isEmpty());
    QVERIFY(!lamp(*fx->engine, 1)->isBlinking());
}

void TestDuvuvChiefLink::comparisonWhileTheFileIsLocked_data()
{
    QTest::addColumn<int>("waiting");   // the state in which the link waits for the Chief's answer

    QTest::newRow("competition") << int(LinkAskWettkampf);
    QTest::newRow("results list") << int(LinkAskErgebnisList);
}

// Another program holds the file under an exclusive lock while the Chief's
// competition or results list arrives: the office cannot read its own, and
// asks the Chief again, neither asking the user nor giving the Chief up;
// once the file is free, the link goes on to ready.
void TestDuvuvChiefLink::comparisonWhileTheFileIsLocked()
{
    QFETCH(int, waiting);

    FakeChief chief(1);
    chief.script.results = {{101, 1000}, {102, 1000}, {103, 1000}, {104, 1000},
                            {105, 1000}, {106, 1000}, {107, 1000}};
    const bool competition = waiting == LinkAskWettkampf;
    // It answers once the file is held.
    (competition ? chief.script.answerWettkampf : chief.script.answerErgebnisList) = false;
    QVERIFY(fx->link(chief, LinkState(waiting)));
    QStringList told;
    connect(fx->engine.get(), &QStatusBar::messageChanged, this, [&](const QString& text) { told << text; });
    QList<int> states;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        const int now = fx->engine->linkState(0);
        if (states.isEmpty() || states.last() != now)
            states << now;
    });
    watch.start(2);
    {
        LockHolder other(fx->office.db.fileName, LockHolder::Exclusive);
        QVERIFY(other.took());
        const int requestsBefore = competition ? chief.wettkampfRequests() : chief.ergebnisListRequests();
        (competition ? chief.script.answerWettkampf : chief.script.answerErgebnisList) = true;
        // More answers than the link would wait for unanswered requests.
        QTRY_VERIFY_WITH_TIMEOUT((competition ? chief.wettkampfRequests() : chief.ergebnisListRequests())
                                     > requestsBefore + 12,
                                 30000);
        QVERIFY(fx->engine->linkState(0) == LinkState(waiting)
                || fx->engine->linkState(0) == LinkState(waiting + 1));
    }
    QTRY_COMPARE_WITH_TIMEOUT(fx->engine->linkState(0), LinkReady, 15000);
    const QString what = competition ? QStringLiteral("Der Wettkampf") : QStringLiteral("Die Ergebnisliste");
    QVERIFY2(told.contains(what + QStringLiteral(" von Chief 1 kann nicht verglichen werden (die Datei wird von "
                                                 "einem anderen Programm benutzt), frage erneut ...")),
             qPrintable(told.join(QLatin1Char('\n'))));
    QVERIFY(!states.contains(LinkUnusable));
    QVERIFY(fx->prompts->prompts.isEmpty());
    QTRY_COMPARE(chief.requestedSheets(), QList<int>{0});
}

void TestDuvuvChiefLink::lostChiefFallsBackToIdle()
{
    FakeChief chief(1);
    chief.script.results = {{101, 1000}};
    QVERIFY(fx->link(chief));
    chief.sendShutdown();
    QTRY_COMPARE(fx->engine->linkState(0), LinkIdle);
    QVERIFY(fx->visitsPassed(3));
    QVERIFY(!lamp(*fx->engine, 1)->isBlinking());
    // Red as the lamp of the area without Chief.
    QCOMPARE(lamp(*fx->engine, 1)->backgroundColor(), lamp(*fx->engine, 2)->backgroundColor());
    QVERIFY(lamp(*fx->engine, 1)->backgroundColor() != QColor(Qt::green));
}

void TestDuvuvChiefLink::chiefStartedAgainIsLinkedAgain_data()
{
    QTest::addColumn<bool>("ping");   // its start ping reaches the office; else its juries' names come first

    QTest::newRow("its start ping") << true;
    QTest::newRow("start ping lost, its juries' names first") << false;
}

// The Chief of a ready link dies and starts again under the same address,
// without a shutdown, and waits for the office. The office greets it as a
// new Chief at once, on its start ping or (lost) its new run's first packet:
// the link starts afresh where a new Chief's starts, and the Chief gets the
// competition request, the qualification points, the request for its
// results list and for all its sheets, as on its first link.
void TestDuvuvChiefLink::chiefStartedAgainIsLinkedAgain()
{
    QFETCH(bool, ping);

    FakeChief chief(1);
    chief.script.results = {{101, 1000}};
    QVERIFY(fx->link(chief));
    const QString firstLink = linkTrace(chief);
    const int before = chief.messages().size();
    const int sheetRequests = chief.requestedSheets().size();
    // The Chief's messages when the office greets it, and the link's state
    // once the greeting is done (the link takes three visits to go on).
    QList<QPair<int, int>> greeted;
    connect(fx->engine.get(), &QStatusBar::messageChanged, this, [&](const QString& text) {
        if (text != QLatin1String("Chief 1 connected."))
            return;
        const int messages = chief.messages().size();
        QTimer::singleShot(0, this, [&, messages] { greeted << qMakePair(int(fx->engine->linkState(0)), messages); });
    });

    chief.restart(ping);
    fx->engine->netIo()->sendPong();
    QTRY_VERIFY_WITH_TIMEOUT(chief.knowsOffice(), 10000);
    if (!ping)
        chief.sendJury("Ober", {{"Ansa", "Schreib"}});
    QTRY_COMPARE_WITH_TIMEOUT(greeted.size(), 1, 10000);
    QCOMPARE(greeted.first(), qMakePair(int(LinkConnected), before));
    QTRY_VERIFY_WITH_TIMEOUT(chief.requestedSheets().size() > sheetRequests, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(fx->engine->linkState(0), LinkReady, 15000);
    QString again = trace(chief).mid(before);
    again.remove(QLatin1Char('B'));
    QCOMPARE(again, firstLink);
    QCOMPARE(greeted.size(), 1);
    QVERIFY(fx->prompts->prompts.isEmpty());
}

JORV_TEST_MAIN(TestDuvuvChiefLink)

} // namespace tst_duvuvchieflink
#include "tst_duvuvchieflink.moc"
