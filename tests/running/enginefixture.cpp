/*
 * Runs the office's network engine against played stations and gives tests points in time they can
 * rely on. The fixture first opens the database, binds the settings to it and opens the rules,
 * then builds an engine that holds pointers to both; a station must meet that engine before
 * packets can be waited for. The waiting methods combine a condition polled in the event loop with
 * a last run of queued calls, so that effects of a packet are there when they return true. Free
 * helpers build judgements and sheets, read back what was sent, and answer dialogs.
 */
#include "enginefixture.h"

#include "core/jorvprops.h"
#include "frame/notification.h"
#include "eventwatch.h"
#include "lanfixture.h"
#include "openwindows.h"
#include "model/accompetitordata.h"
#include "model/acjudgementdata.h"
#include "model/rorezarivivezedb.h"
#include "rulesfixture.h"
#include "running/durchfuehrungfenster.h"
#include "running/duvuvsettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <QtTest>

namespace {

// The host name the office's transport writes into its datagrams.
const QByteArray officeHost = "OFFICE";

} // namespace

Wertung_t chiefJudgement(int startNr, int execution)
{
    Wertung_t w;
    // Exercises and totals not named below stay zero, so two judgements differ only in start
    // number and execution deduction.
    std::memset(&w, 0, sizeof(w));
    w.Startnummer = startNr;
    w.State = 4;
    w.AbzugSchw = 120;
    w.AbzugAusf = execution;
    w.Uebung[0].X = 1;
    w.Uebung[1].W = 2;
    w.E.S = 1;
    w.T[0].PKT = 50;
    w.T[0].LFD = 2;
    w.T[0].CNT = 1;
    return w;
}

FakeChief::Sheet judgedSheet(int startNr, const QByteArray& name, const QList<int>& executions,
                             const QStringList& codes)
{
    FakeChief::Sheet sheet;
    sheet.startNr = startNr;
    sheet.gender = 2;
    sheet.ak = 7;
    sheet.name = name;
    for (const QString& code : codes)
        sheet.codes << code.toUtf8();
    for (int execution : executions)
        sheet.judgements << chiefJudgement(startNr, execution);
    return sheet;
}

int sheetInPacket(const FakePeer& station, int packetId)
{
    for (const Heard& written : FakePeer::select(station.written, station.hostName(), PacketData)) {
        if (int(written.header().packetId) != packetId)
            continue;
        // Bytes 4 and 5 are read below, hence the minimum of six; the length test must come first,
        // as at() must not be called past the end.
        const QByteArray payload = written.payload();
        if (payload.size() < 6 || quint8(payload.at(0)) != WireMsg::Duvuv
            || quint8(payload.at(1)) != WireMsg::WholeWertung)
            return 0;
        // High byte first: the bytes 1 and 44 give 1 * 256 + 44 = 300.
        return quint8(payload.at(4)) << 8 | quint8(payload.at(5));
    }
    return 0;
}

QMap<int, bool> chiefBelief(const FakePeer& chief)
{
    QMap<int, bool> belief;
    for (const FakePeer::Outcome& outcome : chief.outcomes) {
        const int startNr = sheetInPacket(chief, outcome.packetId);
        // Outcomes are taken in list order and a later one overwrites an earlier one: a sheet
        // given up in one packet and acknowledged in the next ends as true. Packets with other
        // content yield 0 and are passed over.
        if (startNr > 0)
            belief[startNr] = outcome.success;
    }
    return belief;
}

QList<int> executionsInForce(RorezarivIvezeDB& db, int wbId, int competition)
{
    ACJudgementList latest;
    QList<int> executions;
    if (!db.getLatestJudgements(latest, wbId, competition, nullptr))
        return executions;
    for (const ACJudgementData& j : qAsConst(latest))
        executions << (j.isPercentForm() ? 0 : j.AbzugAusf);
    return executions;
}

ModalPrompts::ModalPrompts(int openMs)
{
    // The handler captures this object, so the object must stay where it is until the destructor
    // puts the previous handler back.
    previous = setUserPromptHandler([this, openMs](const UserPrompt& prompt) {
        prompts.append(prompt);
        ++open;
        deepest = qMax(deepest, open);
        if (whileOpen)
            whileOpen(prompt);
        // While this waits, the event loop can raise a further prompt, which enters this same
        // handler: open then goes from 1 to 2 and deepest keeps the 2.
        QTest::qWait(openMs);
        --open;
        UserAnswer answer;
        // Taken only after the wait, so whileOpen can still queue an answer. With nested boxes the
        // inner one returns first and takes the first answer.
        answer.button = answers.isEmpty() ? prompt.defaultButton : answers.takeFirst();
        return answer;
    });
}

ModalPrompts::~ModalPrompts()
{
    setUserPromptHandler(previous);
}

EngineFixture::~EngineFixture()
{
    // The engine goes first because it uses the database, the rules and the prompts. The settings
    // let go of the database before the office member that owns it is destroyed, and the recorder
    // stays until the rest has ended.
    engine.reset();
    qDeleteAll(openWindows<Notification>());
    JorvProps::setDB(nullptr);
    prompts.reset();
}

bool EngineFixture::setUp()
{
    // In place before anything that could raise a prompt.
    prompts = std::make_unique<PromptRecorder>();
    if (!office.open(QStringLiteral("Velto.ldb")))
        return false;
    JorvProps::setDB(&office.db);
    setCurrentWettkampf(office.competition);
    setAreaCount(2);
    const QString rulesPath = createRulesFile(tempFilePath(QStringLiteral("Reglement.ldb")));
    if (rulesPath.isEmpty() || !rules.open(rulesPath, true))
        return false;
    club = office.club(QStringLiteral("RV Halle"), QStringLiteral("SBV"));
    if (club <= 0)
        return false;
    restartEngine();
    return true;
}

void EngineFixture::restartEngine()
{
    // Ended explicitly: assigning the new pointer alone would construct the second engine while
    // the first still lived on the same database.
    engine.reset();
    TransportOptions options;
    options.hostName = QString::fromLatin1(officeHost);
    options.filter = filter;
    options.clock = clock;
    engine = std::make_unique<DuvuvNetEngine>(&office.db, &rules, nullptr, makeSeams(options));
}

int EngineFixture::sheet(int startNr, const QString& name, int discipline, const QStringList& codes, bool withRider)
{
    ACCompetitorData e;
    e.Verein = club;
    e.setName(name);
    e.setDisci(discipline, true);
    e.setGender(2);
    e.setAgeClass(7);
    if (withRider) {
        const QStringList parts = name.split(QLatin1Char(' '));
        // value() gives an empty string where a part is absent, so a name of one word still makes
        // a rider; of three words the third is dropped.
        e.setAthlete(0, office.athlete(parts.value(0), parts.value(1), club));
    }
    for (int i = 0; i < codes.size(); ++i)
        e.setFigure(i, codes.at(i));
    const int id = office.db.insertStarter(e);
    if (id <= 0 || !office.db.setStartNr(StarterIdPair{id, startNr}))
        return -1;
    return id;
}

bool meetEngine(DuvuvNetEngine& engine, FakeStation& station)
{
    if (!engine.isOffice() && !engine.startNetwork())
        return false;
    // The station hears the office's ping, the office the station's answer.
    station.ping();
    // Both directions are needed: the station may know the office before the engine has entered
    // the station.
    return QTest::qWaitFor([&] { return station.knowsOffice() && stationOf(*engine.netIo(), station.hostName()); },
                           5000);
}

bool boxesHadTheirChance()
{
    return runPastTimers(QApplication::doubleClickInterval() + 100);
}

bool EngineFixture::meet(FakeStation& station)
{
    return meetEngine(*engine, station);
}

bool EngineFixture::delivered(FakeStation& station, int packetId)
{
    // Only an outcome recorded as a success ends the wait early. The queued calls are run in
    // either case, since runQueued() stands before the && below.
    const bool acknowledged = QTest::qWaitFor(
        [&] {
            for (const FakePeer::Outcome& outcome : qAsConst(station.outcomes)) {
                if (outcome.packetId == packetId)
                    return outcome.success;
            }
            return false;
        },
        10000);
    // Boxes are opened through queued connections.
    return runQueued() > 0 && acknowledged;
}

bool EngineFixture::sentUpToNow(FakeStation& station)
{
    if (runQueued() == 0)
        return false;
    const QByteArray mark = "end";   // too short for a message: no station takes it as one
    const auto marks = [&station, &mark] {
        return std::count_if(station.deliveries.cbegin(), station.deliveries.cend(),
                             [&mark](const FakePeer::Delivery& delivery) { return delivery.payload == mark; });
    };
    // Counted before sending, so marks of earlier calls don't satisfy the wait: with two already
    // delivered, it waits for the third.
    const auto before = marks();
    const VeltoAddress to = station.address();
    if (engine->netIo()->sendData(mark.constData(), mark.size(), &to) <= 0)
        return false;
    return QTest::qWaitFor([&] { return marks() > before; }, 20000) && runQueued() > 0;
}

bool EngineFixture::readUpToNow(FakeStation& station)
{
    station.ping();
    // The ping as it went out: the office's answer carries it back.
    QByteArray ping;
    // Searched from the newest backwards, because earlier pings are still in the list and an
    // answer to one of them would prove nothing about later datagrams.
    for (auto it = station.written.crbegin(); it != station.written.crend() && ping.isEmpty(); ++it) {
        if (it->kind() == PacketPing)
            ping = it->payload();
    }
    if (ping.isEmpty())
        return false;
    // Another station answers the ping too: only the office's answer counts.
    const auto answered = [&station, &ping] {
        const QList<Heard> pongs = FakePeer::select(station.read, officeHost, PacketPong);
        return std::any_of(pongs.cbegin(), pongs.cend(),
                           [&ping](const Heard& pong) { return pong.payload().startsWith(ping); });
    };
    return QTest::qWaitFor(answered, 20000) && runQueued() > 0;
}

bool EngineFixture::rested(FakeStation& station, int ms)
{
    // Timers first, the mark second: a packet sent by a timer must be queued ahead of the mark to
    // be covered by it.
    return runPastTimers(ms) && sentUpToNow(station);
}

bool EngineFixture::visitsPassed(int visits, FakeStation* station)
{
    // Found by its object name, so renaming the timer in the engine makes this return false.
    auto* timer = engine->findChild<QTimer*>(QStringLiteral("stateTimer"), Qt::FindDirectChildrenOnly);
    if (!timer || !timer->isActive())
        return false;
    // Three in a row cover each area once, wherever the turn stands when counting begins. For two
    // visits that is 6 ticks, and with an interval of 1000 ms the limit is 60000 + 6000 = 66000
    // ms.
    const int areasServed = 3;   // one a tick, in turn
    int ticks = 0;
    const EventWatch ticking(timer, QEvent::Timer, [&ticks] { ++ticks; });
    const int timeoutMs = 60000 + visits * areasServed * timer->interval();
    if (!QTest::qWaitFor([&] { return ticks >= visits * areasServed; }, timeoutMs))
        return false;
    return station ? sentUpToNow(*station) : runQueued() > 0;
}

QByteArray EngineFixture::fileBytes() const
{
    QFile file(office.db.fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int EngineFixture::count(const char* table, const QString& condition)
{
    // Kept in a local so that the pointer passed on stays valid during the call; no condition
    // becomes a null pointer.
    const QByteArray where = condition.isEmpty() ? QByteArray() : ("WHERE " + condition.toUtf8());
    return office.db.count(table, where.isEmpty() ? nullptr : where.constData());
}

bool EngineFixture::link(FakeChief& chief, LinkState until, int timeoutMs)
{
    return link(QList<FakeChief*>{&chief}, until, timeoutMs);
}

bool EngineFixture::link(const QList<FakeChief*>& chiefs, LinkState until, int timeoutMs)
{
    // All Chiefs play and meet the office before the first wait, so their links advance side by
    // side. The date must be in the script before play().
    for (FakeChief* chief : chiefs) {
        chief->script.wettkampfDate = officeFixtureDate();
        chief->play();
        if (!meet(*chief))
            return false;
    }
    for (FakeChief* chief : chiefs) {
        // Areas count from 1 in the address and from 0 in the engine: area 2 is link 1.
        const int flaeche = chief->address().area - 1;
        if (!QTest::qWaitFor([&] { return engine->linkState(flaeche) == until; }, timeoutMs))
            return false;
        // Ready asked for all sheets just before.
        if (until == LinkReady
            && !QTest::qWaitFor([&] { return !chief->requestedSheets().isEmpty(); }, timeoutMs))
            return false;
    }
    return true;
}

int EngineFixture::correction(int wbId, int jury, int difficulty)
{
    ACJudgementData j;
    j.WbID = wbId;
    j.WettID = office.competition;
    j.Gericht = jury;
    j.State = 4;
    j.setPercentForm();
    // The difficulty comes in hundredths: 150 is entered as 1.5 at 100 %.
    j.setPercentMarks({qMakePair(100, difficulty / 100.0)});
    j.Obmann = QStringLiteral("Büro");
    // Stored as the hand scoring stores it, after the Chief's judgements.
    QList<ACJudgementData> stored{j};
    if (!office.db.storeHandJudgements(wbId, office.competition, stored, false))
        return -1;
    // Read from the list and not from j, which was copied into it and doesn't get the ID.
    return stored.first().ID;
}

int acceptFirstPrinter(QDialog& dialog)
{
    // The cast is unchecked, so this may be queued only where the next dialog is a QPrintDialog.
    auto& printDialog = static_cast<QPrintDialog&>(dialog);
    printDialog.printer()->setPrinterName(QPrinterInfo::availablePrinterNames().value(0));
    return QDialog::Accepted;
}

void configureAutoPrint(PromptRecorder& prompts, DurchfuehrungFenster& window, int listCopies, int sheetCopies,
                        bool byNation)
{
    // Queued in the order in which the dialogs open, and before the box is checked, as checking it
    // opens them.
    prompts.queueDialog(acceptFirstPrinter);
    // Captures by value, because the function may be called after this one has returned.
    prompts.queueDialog([=](QDialog& dialog) {
        dialog.findChild<QSpinBox*>(QStringLiteral("copiesErgebnisliste"))->setValue(listCopies);
        dialog.findChild<QSpinBox*>(QStringLiteral("copiesWertungsblatt"))->setValue(sheetCopies);
        dialog.findChild<QCheckBox*>(QStringLiteral("languageByNation"))->setChecked(byNation);
        return int(QDialog::Accepted);
    });
    window.findChild<QCheckBox*>(QStringLiteral("autoPrintBox"))->setChecked(true);
}
