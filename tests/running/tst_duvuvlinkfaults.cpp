// The links with the Chiefs under faults, over the private loopback network
// with the link's tick 4 times faster (slow; 20 times where no withheld
// request is repeated): control messages whose acknowledgements a fake
// Chief withholds are reported and asked again; and
// the whole intake road with three fake Chiefs and two fake displays whose
// datagrams are lost, doubled and held back, beside a station that sends a
// corpus of malformed messages and datagrams.
#include "enginefixture.h"
#include "running/duvuvsettings.h"

#include <QMessageBox>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>
#include "testmain.h"

namespace tst_duvuvlinkfaults {

namespace {

constexpr int scale = 4;
constexpr int visitMs = 3000 / scale;
// Where no request is repeated while one is withheld, the link ticks as
// fast as in the other link tests; the receipt of a sheet keeps the slow
// reply time.
constexpr int fastScale = 20;
constexpr int fastVisitMs = 3000 / fastScale;

const QStringList codes = {QStringLiteral("1001a"), QStringLiteral("1002b")};

// A sheet of as many juries, each with its own execution deduction.
FakeChief::Sheet judged(int startNr, const QByteArray& name, int juries)
{
    QList<int> executions;
    for (int jury = 1; jury <= juries; ++jury)
        executions << 200 + 10 * jury + startNr % 7;
    return judgedSheet(startNr, name, executions, codes);
}

} // namespace

class TestDuvuvLinkFaults : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lostControlMessageIsAskedAgain_data();
    void lostControlMessageIsAskedAgain();
    void intakeUnderFaults();

private:
    std::unique_ptr<EngineFixture> fx;
};

void TestDuvuvLinkFaults::init()
{
    REQUIRE_PRIVATE_NETWORK();
    fx = std::make_unique<EngineFixture>();
    QVERIFY(fx->setUp());
    fx->engine->setTimeScale(scale);
}

void TestDuvuvLinkFaults::cleanup()
{
    fx.reset();
}

void TestDuvuvLinkFaults::lostControlMessageIsAskedAgain_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("sub");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("stateAtText");   // the link's state when the text shows; -1: any
    // The link repeats a request on every visit until its Chief answers
    // (competition and results-list requests, and the results-list request
    // that waits behind the qualification points in the transport's queue).
    // From the state where that begins until it has reached the second
    // state, the link ticks slowly enough to stay below its limit of
    // unanswered requests while the transport gives the withheld one up
    // (the qualification points sent again begin a new count); elsewhere,
    // and in the rows where nothing repeats (0), it ticks fast.
    QTest::addColumn<int>("slowFrom");
    QTest::addColumn<int>("slowUntil");

    QTest::newRow("competition request")
        << int(WireMsg::Obmann) << int(WireMsg::WettkampfRequest)
        << "Chief 1 hat die Anfrage nach dem Wettkampf nicht bestätigt, frage erneut ..." << -1
        << int(LinkAskWettkampf) << int(LinkCheckWettkampf);
    QTest::newRow("qualification points")
        << int(WireMsg::Obmann) << int(WireMsg::Quali)
        << "Chief 1 hat die Qualipunkte nicht bestätigt, sende erneut ..." << int(LinkSendQuali)
        << int(LinkSendQuali) << int(LinkSendQuali);
    QTest::newRow("results-list request")
        << int(WireMsg::Obmann) << int(WireMsg::ErgebnisListRequest)
        << "Chief 1 hat die Anfrage nach der Ergebnisliste nicht bestätigt, frage erneut ..." << -1
        << int(LinkAskErgebnisList) << int(LinkCheckErgebnisList);
    QTest::newRow("request for sheets")
        << int(WireMsg::Obmann) << int(WireMsg::RequestWertung)
        << "Chief 1 hat die Anforderung der Wertungen nicht bestätigt, frage erneut ..." << int(LinkSyncWertungen)
        << 0 << 0;
    QTest::newRow("pause request") << int(WireMsg::Anzeige) << int(WireMsg::Pause)
                                   << "Chief 1 hat die Pausenanforderung nicht bestätigt!" << int(LinkReady) << 0
                                   << 0;
}

void TestDuvuvLinkFaults::lostControlMessageIsAskedAgain()
{
    QFETCH(int, family);
    QFETCH(int, sub);
    QFETCH(QString, text);
    QFETCH(int, stateAtText);
    QFETCH(int, slowFrom);
    QFETCH(int, slowUntil);

    fx->engine->setTimeScale(fastScale, scale);
    QList<int> statesAtText;
    connect(fx->engine.get(), &QStatusBar::messageChanged, this, [&](const QString& message) {
        if (message == text)
            statesAtText << fx->engine->linkState(0);
    });
    FakeChief chief(1);
    chief.script.results = {};
    chief.setAckWithheld([family, sub](const QByteArray& payload) {
        return payload.size() >= 2 && quint8(payload.at(0)) == family && quint8(payload.at(1)) == sub;
    });
    if (family == WireMsg::Anzeige) {
        QVERIFY(fx->link(chief));
        fx->engine->requestPause(1);
    } else {
        chief.script.wettkampfDate = officeFixtureDate();
        chief.play();
        QVERIFY(fx->meet(chief));
        if (slowFrom > 0) {
            QVERIFY(QTest::qWaitFor([&] { return fx->engine->linkState(0) >= slowFrom; }, 20000));
            fx->engine->setTimeScale(scale);
        }
    }
    // Given up after the transport's resends.
    QTRY_VERIFY_WITH_TIMEOUT(!statesAtText.isEmpty(), 20000);
    if (stateAtText >= 0)
        QCOMPARE(statesAtText.first(), stateAtText);

    // Acknowledged again: the link comes through and stays ready for four
    // visits of its area.
    chief.setAckWithheld(std::function<bool(const QByteArray&)>());
    QTRY_VERIFY_WITH_TIMEOUT(fx->engine->linkState(0) >= slowUntil && fx->engine->linkState(0) <= LinkReady, 30000);
    fx->engine->setTimeScale(fastScale, scale);
    QTRY_COMPARE_WITH_TIMEOUT(fx->engine->linkState(0), LinkReady, 30000);
    QVERIFY(fx->visitsPassed(4, &chief));
    QCOMPARE(fx->engine->linkState(0), LinkReady);
    QVERIFY(fx->prompts->prompts.isEmpty());
    if (sub == WireMsg::Quali && family == WireMsg::Obmann)
        QVERIFY(chief.qualiLists().size() >= 2);
    if (sub == WireMsg::RequestWertung)
        QVERIFY(chief.requestedSheets().size() >= 2);
    if (family == WireMsg::Anzeige)
        QCOMPARE(chief.pauseRequests(), QList<bool>{true});
}

void TestDuvuvLinkFaults::intakeUnderFaults()
{
    setAreaCount(3);
    fx->engine->enableWarnings(false);
    ModalPrompts boxes(visitMs);
    const QStringList names = {"Anna Berg", "Berta Kunz", "Carla Lenz", "Doris Mai", "Emma Nolte", "Frida Ost",
                               "Greta Pohl", "Hanna Quast", "Ida Roth"};
    QMap<int, int> idOf;   // start number -> sheet ID
    QList<FakeChief::Sheet> sheets[3];
    for (int i = 0; i < names.size(); ++i) {
        const int area = i / 3 + 1;
        const int startNr = area * 100 + i % 3 + 1;
        const int id = fx->sheet(startNr, names.at(i), 1, codes);
        QVERIFY(id > 0);
        idOf.insert(startNr, id);
        sheets[area - 1] << judged(startNr, names.at(i).toUtf8(), 1 + i % 3);
    }

    QSignalSpy present(fx->engine.get(), &DuvuvNetEngine::wertungPresent);
    std::vector<std::unique_ptr<FakeChief>> chiefs;
    for (int area = 1; area <= 3; ++area) {
        chiefs.push_back(std::make_unique<FakeChief>(area, "CHIEF-" + QByteArray::number(area), quint32(area * 11)));
        FakeChief& chief = *chiefs.back();
        chief.injectFaults(10, 10, 10);
        // It lacks its area's last sheet, which the office sends it, and
        // judges that one later.
        chief.script.sheets = sheets[area - 1].mid(0, 2);
        chief.script.results = {{area * 100 + 1, 1500}, {area * 100 + 2, 1400}};
        chief.script.wettkampfDate = officeFixtureDate();
        chief.play();
    }
    FakeDisplay display1(1, AppAnzeige, "DISPLAY-1", 5);
    FakeDisplay display2(2, AppInfoTerm, "INFO-2", 6);
    display1.injectFaults(10, 10, 10);
    display2.injectFaults(10, 10, 10);

    // A judge station sends a corpus of malformed messages, and datagrams
    // that are corrupt or cut short.
    FakeStation noise(VeltoAddress(AppJury, 1, 2), "NOISE", 9);
    FakePeer::Faults broken;
    broken.corruptPercent = 10;
    broken.truncatePercent = 10;
    noise.setFaults(FakePeer::Outgoing, broken);

    for (FakeStation* s : QList<FakeStation*>{chiefs[0].get(), chiefs[1].get(), chiefs[2].get(), &display1,
                                              &display2, &noise})
        QVERIFY(fx->meet(*s));
    for (int area = 1; area <= 3; ++area)
        QTRY_COMPARE_WITH_TIMEOUT(fx->engine->linkState(area - 1), LinkReady, 60000);
    // Every judged sheet came once with the request for all sheets, and the
    // sheet each Chief lacked went to it.
    QTRY_COMPARE_WITH_TIMEOUT(present.count(), 6, 30000);
    for (int area = 1; area <= 3; ++area)
        QTRY_VERIFY_WITH_TIMEOUT(chiefs[size_t(area - 1)]->startersReceived().contains(area * 100 + 3), 20000);
    // Their receipts reached the office.
    QTRY_VERIFY_WITH_TIMEOUT(chiefs[0]->isIdle() && chiefs[1]->isIdle() && chiefs[2]->isIdle(), 20000);

    // The noise while the Chiefs send their sheets: two again, unchanged,
    // the third judged now, and one changed sheet each. (Sent after the sheets the Chiefs lacked: its
    // broken acknowledgements hold up the office's outgoing packets, and a
    // sheet for a Chief would wait longer than the shortened reply time.)
    QRandomGenerator random(77);
    for (int family = 0; family <= 6; ++family) {
        for (int sub = 0; sub <= 13; ++sub) {
            for (int length : {0, 3, 283, 1019}) {
                QByteArray body(length, '\0');
                for (char& c : body)
                    c = char(random.bounded(256));
                noise.sendToOffice(family, sub, body);
            }
        }
    }

    for (int area = 1; area <= 3; ++area) {
        FakeChief& chief = *chiefs[size_t(area - 1)];
        for (const FakeChief::Sheet& sheet : qAsConst(sheets[area - 1]))
            chief.sendSheet(sheet);
        FakeChief::Sheet changed = sheets[area - 1].first();
        changed.judgements.first().AbzugAusf += 5;
        chief.sendSheet(changed);
    }
    QTRY_VERIFY_WITH_TIMEOUT(chiefs[0]->isIdle() && chiefs[1]->isIdle() && chiefs[2]->isIdle() && noise.isIdle(),
                             150000);
    QTRY_COMPARE_WITH_TIMEOUT(present.count(), names.size() + 3, 20000);

    QMap<int, int> announcements;
    for (const QList<QVariant>& args : qAsConst(present))
        ++announcements[args.first().toInt()];
    for (auto it = idOf.cbegin(); it != idOf.cend(); ++it) {
        const int startNr = it.key();
        const bool changed = startNr % 100 == 1;
        QCOMPARE(announcements.value(it.value()), changed ? 2 : 1);
        const int juries = sheets[startNr / 100 - 1].at(startNr % 100 - 1).judgements.size();
        QCOMPARE(fx->count("wertung", QStringLiteral("WbID = %1").arg(it.value())), juries);
        if (changed)
            QCOMPARE(fx->count("wertung", QStringLiteral("WbID = %1 AND Gericht = 1 AND AbzugAusf = %2")
                                              .arg(it.value())
                                              .arg(sheets[startNr / 100 - 1].first().judgements.first().AbzugAusf + 5)),
                     1);
    }
    QVERIFY2(boxes.prompts.isEmpty(), qPrintable(boxes.prompts.value(0).text));
    QVERIFY(boxes.deepest <= 1);
    // The displays got the discipline's full results list last.
    QTRY_COMPARE_WITH_TIMEOUT(display1.lines().last(),
                              QStringLiteral("Ergebnisse 101 102 103 201 202 203 301 302 303"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(display2.lines().last(),
                              QStringLiteral("Ergebnisse 101 102 103 201 202 203 301 302 303"), 20000);
}

JORV_TEST_MAIN(TestDuvuvLinkFaults)

} // namespace tst_duvuvlinkfaults
#include "tst_duvuvlinkfaults.moc"
