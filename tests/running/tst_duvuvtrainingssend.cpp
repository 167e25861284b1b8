// The training blocks on the private loopback network: a started block goes
// to the training-time stations (training area) or to the displays of its
// areas (competition area), one message per area, only with starters not
// judged yet, and again every minute of the cycle; a training-time station
// with sub-address 0 raises the warning when it appears; a file another
// program holds ends no block.
#include "core/helpers.h"
#include "enginefixture.h"
#include "lanfixture.h"
#include "lockholder.h"
#include "model/acjudgementdata.h"
#include "runningfixture.h"
#include "running/duvuvsettings.h"
#include "running/duvuvtrainingszeiten.h"
#include "running/runningtime.h"

#include <QMessageBox>
#include <QtEndian>
#include <QtTest>
#include "testmain.h"

namespace tst_duvuvtrainingssend {

namespace {

// A received training message, read field by field.
struct Training
{
    quint32 first = 0;
    quint32 second = 0;
    quint32 third = 0;
    qint32 area = 0;
    QList<QPair<quint32, QByteArray>> entries;   // time, name
};

Training trainingOf(const FakeStation::Message& message)
{
    const auto* body = reinterpret_cast<const uchar*>(message.body.constData());
    Training t;
    t.first = qFromBigEndian<quint32>(body);
    t.second = qFromBigEndian<quint32>(body + 4);
    t.third = qFromBigEndian<quint32>(body + 8);
    t.area = qFromBigEndian<qint32>(body + 20);
    for (int offset = 24; offset + 64 <= message.body.size(); offset += 64) {
        const QByteArray name(message.body.constData() + offset + 4);
        t.entries.append({qFromBigEndian<quint32>(body + offset), name});
    }
    return t;
}

QList<Training> trainingsOf(const FakeStation& station)
{
    QList<Training> list;
    for (const FakeStation::Message& message : station.messagesOf(WireMsg::Anzeige, WireMsg::TrainingsZeiten))
        list.append(trainingOf(message));
    return list;
}

quint32 secsAt(int hour, int minute)
{
    return quint32(QDateTime(QDate::currentDate(), QTime(hour, minute), Qt::LocalTime).toSecsSinceEpoch());
}

} // namespace

class TestDuvuvTrainingsSend : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void trainingAreaToTrainingStations();
    void competitionAreaToAreaDisplays();
    void cycleSendsAgain();
    void trainingStationWithSubAddressZeroWarns();
    void longNamesCutOnCharacter_data();
    void longNamesCutOnCharacter();
    void heldFileEndsNoBlock_data();
    void heldFileEndsNoBlock();

private:
    // The stations meet the office, then the trainings over the engine are
    // made with their one block.
    std::unique_ptr<DuvuvTrainingszeiten> meetAndPlan(const QList<FakeStation*>& stations);

    std::unique_ptr<EngineFixture> fx;
    std::unique_ptr<SteppedTime> clock;
    QWidget window;
};

void TestDuvuvTrainingsSend::init()
{
    REQUIRE_PRIVATE_NETWORK();
    fx = std::make_unique<EngineFixture>();
    QVERIFY(fx->setUp());
    setRidingTime(makeCombinedID(1, 2, 7), 6.0);
    setTrainingTime(makeCombinedID(1, 2, 7), 5.0);
    setBeginTime(QTime(9, 0));
    setHasTrainingArea(true);
    QVERIFY(fx->sheet(101, QStringLiteral("Anna Albers"), 1, {}) > 0);
    QVERIFY(fx->sheet(102, QStringLiteral("Berta Bauer"), 1, {}) > 0);
    QVERIFY(fx->sheet(201, QStringLiteral("Doris Dorn"), 1, {}) > 0);
    // The current time stands at 08:00 until a test moves it.
    clock = std::make_unique<SteppedTime>(1000);
    clock->now = QDateTime(QDate::currentDate(), QTime(8, 0), Qt::LocalTime).toMSecsSinceEpoch();
}

void TestDuvuvTrainingsSend::cleanup()
{
    fx.reset();
    clock.reset();
}

std::unique_ptr<DuvuvTrainingszeiten> TestDuvuvTrainingsSend::meetAndPlan(const QList<FakeStation*>& stations)
{
    for (FakeStation* station : stations) {
        if (!fx->meet(*station))
            return nullptr;
    }
    auto trainings = std::make_unique<DuvuvTrainingszeiten>(&window, &fx->office.db, fx->engine.get());
    return trainings->getTrainingsList().size() == 1 ? std::move(trainings) : nullptr;
}

void TestDuvuvTrainingsSend::trainingAreaToTrainingStations()
{
    FakeStation training(VeltoAddress(AppRadedizorAdorev, 0, 1), "TRAINING", 3);
    FakeDisplay display(1, AppAnzeige, "DISPLAY-1");
    const auto planned = meetAndPlan({&training, &display});
    QVERIFY(planned);
    DuvuvTrainingszeiten& trainings = *planned;

    // Started at 08:00 the block begins 08:01; riding 6 minutes each.
    QVERIFY(trainings.startTraining(0, 1));
    QTRY_COMPARE(trainingsOf(training).size(), 2);
    QList<Training> got = trainingsOf(training);
    std::sort(got.begin(), got.end(), [](const Training& a, const Training& b) { return a.area < b.area; });
    QCOMPARE(got.at(0).area, 1);
    QCOMPARE(got.at(0).first, secsAt(8, 1));
    QCOMPARE(got.at(0).second, secsAt(8, 13));
    QCOMPARE(got.at(0).third, 600u);
    QCOMPARE(got.at(0).entries.size(), 2);
    QCOMPARE(got.at(0).entries.at(0), qMakePair(secsAt(8, 7), QByteArray("Anna Albers")));
    QCOMPARE(got.at(0).entries.at(1), qMakePair(secsAt(8, 13), QByteArray("Berta Bauer")));
    QCOMPARE(got.at(1).area, 2);
    QCOMPARE(got.at(1).entries.size(), 1);
    QCOMPARE(got.at(1).entries.at(0), qMakePair(secsAt(8, 7), QByteArray("Doris Dorn")));

    // A judged starter drops out and takes no time.
    fx->office.judge(fx->office.db.getWbIdByStartNr(101), 1, JudgementFinal, 100, 100);
    trainings.sendBlocks(1);
    QTRY_COMPARE(trainingsOf(training).size(), 4);
    got = trainingsOf(training).mid(2);
    std::sort(got.begin(), got.end(), [](const Training& a, const Training& b) { return a.area < b.area; });
    QCOMPARE(got.at(0).entries.size(), 1);
    QCOMPARE(got.at(0).entries.at(0), qMakePair(secsAt(8, 7), QByteArray("Berta Bauer")));
    QCOMPARE(got.at(0).second, secsAt(8, 7));

    QVERIFY(fx->sentUpToNow(display));
    QVERIFY(trainingsOf(display).isEmpty());
    QCOMPARE(trainings.getTrainingsList().at(0).trainingsFlaeche.state, int(TrainingsTermin::Running));
}

void TestDuvuvTrainingsSend::competitionAreaToAreaDisplays()
{
    FakeStation training(VeltoAddress(AppRadedizorAdorev, 0, 1), "TRAINING", 3);
    FakeDisplay display1(1, AppAnzeige, "DISPLAY-1");
    FakeDisplay display2(2, AppAnzeige, "DISPLAY-2");
    const auto planned = meetAndPlan({&training, &display1, &display2});
    QVERIFY(planned);
    DuvuvTrainingszeiten& trainings = *planned;

    QVERIFY(trainings.startTraining(0, 0));
    QTRY_COMPARE(trainingsOf(display1).size(), 1);
    QTRY_COMPARE(trainingsOf(display2).size(), 1);
    const Training area1 = trainingsOf(display1).at(0);
    QCOMPARE(area1.area, 1);
    QCOMPARE(area1.entries.size(), 2);
    QCOMPARE(area1.entries.at(0), qMakePair(secsAt(8, 6), QByteArray("Anna Albers")));
    QCOMPARE(area1.entries.at(1), qMakePair(secsAt(8, 11), QByteArray("Berta Bauer")));
    QCOMPARE(area1.second, secsAt(8, 11));
    const Training area2 = trainingsOf(display2).at(0);
    QCOMPARE(area2.area, 2);
    QCOMPARE(area2.entries.size(), 1);
    QCOMPARE(area2.entries.at(0), qMakePair(secsAt(8, 6), QByteArray("Doris Dorn")));

    QVERIFY(fx->sentUpToNow(training));
    QVERIFY(fx->sentUpToNow(display1));
    QVERIFY(trainingsOf(training).isEmpty());
    QCOMPARE(trainingsOf(display1).size(), 1);

    // Once every slot has ended, the next send finds nothing: finished.
    clock->advanceSecs(12 * 60);
    trainings.sendBlocks(0);
    QCOMPARE(trainings.getTrainingsList().at(0).wettkampfFlaeche.state, int(TrainingsTermin::Finished));
}

void TestDuvuvTrainingsSend::cycleSendsAgain()
{
    setTrainingInBreaks(true);
    // A waited second lasts 2 ms: the cycle ticks every 20 ms (the clock
    // puts the length back).
    RunningTime::setMSecsPerSecond(2);
    FakeStation training(VeltoAddress(AppRadedizorAdorev, 0, 1), "TRAINING", 3);
    FakeDisplay display(1, AppAnzeige, "DISPLAY-1");
    const auto planned = meetAndPlan({&training, &display});
    QVERIFY(planned);
    DuvuvTrainingszeiten& trainings = *planned;
    QVERIFY(trainings.startTraining(0, 0));
    QVERIFY(trainings.startTraining(0, 1));
    // Each kind again once per six ticks.
    QTRY_VERIFY(trainingsOf(display).size() >= 3);
    QTRY_VERIFY(trainingsOf(training).size() >= 6);
    // The hint of the training on the competition area came once.
    QCOMPARE(fx->prompts->prompts.size(), 1);
    QVERIFY(fx->prompts->prompts.at(0).text.contains(QStringLiteral("Pausen-Taste")));
}

void TestDuvuvTrainingsSend::trainingStationWithSubAddressZeroWarns()
{
    const auto planned = meetAndPlan({});
    QVERIFY(planned);
    QVERIFY(planned->startTraining(0, 1));
    FakeStation training(VeltoAddress(AppRadedizorAdorev, 0, 0), "TRAINING", 3);
    QVERIFY(fx->meet(training));
    QTRY_COMPARE(fx->prompts->prompts.size(), 1);
    QCOMPARE(fx->prompts->prompts.at(0).icon, int(QMessageBox::Warning));
    QVERIFY(fx->prompts->prompts.at(0).text.contains(QStringLiteral("<b>VeltoTrainingszeiten</b> im Einsatz!")));
}

void TestDuvuvTrainingsSend::longNamesCutOnCharacter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sent");

    // A name field carries 59 bytes.
    QTest::newRow("fits") << QString(59, QLatin1Char('n')) << QString(59, QLatin1Char('n'));
    QTest::newRow("two-byte character across the end") << QString(30, QChar(0xC4)) << QString(29, QChar(0xC4));
    QTest::newRow("three-byte character across the end")
        << QStringLiteral("A") + QString(20, QChar(0x20AC)) << QStringLiteral("A") + QString(19, QChar(0x20AC));
}

void TestDuvuvTrainingsSend::longNamesCutOnCharacter()
{
    QFETCH(QString, name);
    QFETCH(QString, sent);
    QVERIFY(fx->sheet(103, name, 1, {}) > 0);
    FakeStation training(VeltoAddress(AppRadedizorAdorev, 0, 1), "TRAINING", 3);
    const auto planned = meetAndPlan({&training});
    QVERIFY(planned);
    QVERIFY(planned->startTraining(0, 1));
    QTRY_COMPARE(trainingsOf(training).size(), 2);
    const QList<Training> got = trainingsOf(training);
    const auto area1 = std::find_if(got.begin(), got.end(), [](const Training& t) { return t.area == 1; });
    QVERIFY(area1 != got.end());
    QCOMPARE(area1->entries.size(), 3);
    QCOMPARE(area1->entries.at(2).second, sent.toUtf8());
}

void TestDuvuvTrainingsSend::heldFileEndsNoBlock_data()
{
    QTest::addColumn<int>("hold");   // -1: none, else the other program's LockHolder::Kind
    QTest::newRow("file free") << -1;
    QTest::newRow("a long read") << int(LockHolder::Shared);
    QTest::newRow("held") << int(LockHolder::Exclusive);
}

// A round of the cycle while another program holds the file: the starters
// it would not give are no block without starters left, so the running
// block is neither ended nor sent without them; the next round once the
// file is free sends it. A reader is no hindrance.
void TestDuvuvTrainingsSend::heldFileEndsNoBlock()
{
    QFETCH(int, hold);
    FakeStation training(VeltoAddress(AppRadedizorAdorev, 0, 1), "TRAINING", 3);
    const auto planned = meetAndPlan({&training});
    QVERIFY(planned);
    DuvuvTrainingszeiten& trainings = *planned;
    QVERIFY(trainings.startTraining(0, 1));
    QTRY_COMPARE_WITH_TIMEOUT(trainingsOf(training).size(), 2, 20000);

    {
        const auto other = otherProgram(fx->office.db.fileName, hold);
        QVERIFY(!other || other->took());
        trainings.sendBlocks(1);
    }
    QCOMPARE(trainings.getTrainingsList().at(0).trainingsFlaeche.state, int(TrainingsTermin::Running));
    if (hold == LockHolder::Exclusive)
        trainings.sendBlocks(1);
    // One message per area for each round that sent.
    QTRY_COMPARE_WITH_TIMEOUT(trainingsOf(training).size(), 4, 20000);
    for (const Training& sent : trainingsOf(training))
        QVERIFY(!sent.entries.isEmpty());
    QCOMPARE(trainings.getTrainingsList().at(0).trainingsFlaeche.state, int(TrainingsTermin::Running));
}

JORV_TEST_MAIN(TestDuvuvTrainingsSend)

} // namespace tst_duvuvtrainingssend
#include "tst_duvuvtrainingssend.moc"
