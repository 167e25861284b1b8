/*
 * Runs the office's end of the competition network from inside a status bar widget. Packets reach
 * the transport, the codec turns them into signals, and the constructor ties those signals to the
 * handlers here. startNetwork() asks for the office address; ownAddrChanged() then sets the office
 * flag, and until that is set stations are announced but not served. The state of the three areas
 * lies in parallel arrays indexed from 0, while stations name their area from 1. Data that had to
 * wait for a busy database file is remembered in held lists and flags and goes out on freeAgain.
 */
#include "duvuvnetengine.h"

#include "core/helpers.h"
#include "core/usermessages.h"
#include "duvuvsettings.h"
#include "frame/notification.h"
#include "frame/promptqueue.h"
#include "model/rorezarivivezedb.h"
#include "net/statuslabel.h"
#include "net/veltoprotocol.h"
#include "sheets/wertungsbogen.h"

#include <QDebug>
#include <QLabel>
#include <QMessageBox>
#include <QTime>

#include <cstring>

namespace {

// The tick of stateMachine() before setTimeScale() divides it; the two times below it are how long
// status bar messages about a Chief stay.
constexpr int stateMachineMs = 1000;
constexpr int chiefConnectedMs = 5000;
constexpr int chiefLostMs = 10000;
// Pop-ups given this many seconds close after 30 s; a critical one stays.
constexpr int notificationSeconds = -1;

const char* const areaDisziText = "Kunstrad- / Einradsport";

} // namespace

DuvuvNetEngine::DuvuvNetEngine(RorezarivIvezeDB* db, ReglementDB* rules, QWidget* parent)
    : DuvuvNetEngine(db, rules, parent, VeltoNetIo::Seams())
{
}

// createTransport() runs as an argument of the base constructor, before any member of this class
// exists, so it must not use one. The member transport is then taken back from the base through
// netIo().
DuvuvNetEngine::DuvuvNetEngine(RorezarivIvezeDB* db, ReglementDB* rules, QWidget* parent,
                               VeltoNetIo::Seams seams)
    : VeltoStatusBar(createTransport(std::move(seams)), parent), db(db), rules(rules), transport(netIo())
{
    // Stays false until ownAddrChanged() finds the own address to be of type AppDuvuv.
    office = false;
    tick = 0;
    for (int i = 0; i < 3; ++i) {
        links[i] = LinkIdle;
        visits[i] = 0;
    }
    // Cleared before the sheet view is built, because the view is given the address of this very
    // buffer.
    std::memset(&inFlight, 0, sizeof(inFlight));
    sheetView = std::make_unique<Wertungsbogen>(db, &inFlight, rules, nullptr);
    warnings = true;
    std::memset(juryNameTable, 0, sizeof(juryNameTable));
    boxQueue = new PromptQueue(this);
    receipt = std::make_unique<SheetReceipt>(db, rules, static_cast<SheetReceipt::Engine&>(*this), this);

    // Queued, so the warning is handled from the event loop and not inside the transport call that
    // raised it.
    connect(transport, &VeltoNetIo::Warning, this, &DuvuvNetEngine::displayWarning, Qt::QueuedConnection);

    setSizeGripEnabled(false);
    unstoredLabel = new QLabel(this);
    unstoredLabel->setObjectName(QStringLiteral("unstoredLabel"));
    unstoredLabel->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    unstoredLabel->hide();
    addPermanentWidget(unstoredLabel);
    show();

    connect(transport, &VeltoNetIo::networkAlert, this, &VeltoStatusBar::showAlert, Qt::QueuedConnection);

    // Until a real starter is set, each area shows a placeholder: area 1 gets start number 100 and
    // the name "Fläche 1", area 2 gets 200, area 3 gets 300. The lamp is red and the clock stands
    // at 0.
    for (int i = 0; i < 3; ++i) {
        FlaecheStatus& status = areas[i];
        std::memset(&status.starter, 0, sizeof(status.starter));
        status.starter.StartNr = quint16((i + 1) * 100);
        toCharBuffer(status.starter.name, tr("Fläche %1").arg(i + 1), int(sizeof(status.starter.name)));
        toCharBuffer(status.starter.diszi, QString::fromUtf8(areaDisziText), int(sizeof(status.starter.diszi)));
        status.red = true;
        status.clock = 0;
        status.running = false;
        status.pause = false;
    }

    connect(transport, &VeltoNetIo::appLost, this, &DuvuvNetEngine::appLost);
    connect(transport, &VeltoNetIo::newApp, this, &DuvuvNetEngine::newApp);
    // A station started again is greeted as a new one: a Chief's link starts
    // afresh, a display gets the office's data.
    connect(transport, &VeltoNetIo::appStartedAgain, this, &DuvuvNetEngine::newApp);
    connect(transport, &VeltoNetIo::ownAddrChanged, this, &DuvuvNetEngine::ownAddrChanged);

    connect(&stateTimer, &QTimer::timeout, this, &DuvuvNetEngine::stateMachine);
    stateTimer.setSingleShot(false);
    stateTimer.setObjectName(QStringLiteral("stateTimer"));
    stateTimer.setInterval(stateMachineMs);
    stateTimer.start();

    // Single shot: one start gives at most one wbTxError(), and a further wait needs a new start.
    // The state timer above repeats and runs from here on.
    connect(&replyTimer, &QTimer::timeout, this, &DuvuvNetEngine::wbTxError);
    replyTimer.setSingleShot(true);
    replyTimer.setObjectName(QStringLiteral("replyTimer"));

    // The codec has no parent and works on the transport, so the destructor deletes it by hand,
    // before the transport.
    codec = new VeltoProtocol(transport);
    connect(codec, &VeltoProtocol::AmpelReceived, this, qOverload<bool, VeltoAddress>(&DuvuvNetEngine::Ampel));
    connect(codec, &VeltoProtocol::startClockReceived, this, &DuvuvNetEngine::start);
    connect(codec, &VeltoProtocol::stopClockReceived, this, &DuvuvNetEngine::stop);
    connect(codec, &VeltoProtocol::resetClockReceived, this, qOverload<VeltoAddress>(&DuvuvNetEngine::resetClock));
    connect(codec, &VeltoProtocol::NextStarterReceived, this,
            qOverload<const NetStarterLong*, VeltoAddress>(&DuvuvNetEngine::NextStarter));
    connect(codec, &VeltoProtocol::AnzeigeWertungReceived, this,
            qOverload<const NetStarter*, VeltoAddress>(&DuvuvNetEngine::AnzeigeWertung));
    connect(codec, &VeltoProtocol::PlatzReceived, this, &DuvuvNetEngine::PlatzReceived);
    connect(codec, &VeltoProtocol::PauseReceived, this, &DuvuvNetEngine::PauseReceived);
    connect(codec, &VeltoProtocol::WholeWertungReceived, this, &DuvuvNetEngine::wholeWertungReceived);
    // A score sheet for the office is acknowledged once its store step has
    // ended (receiveSheet); everything else on arrival.
    transport->setAckHold([](const NetHeader& header, const uchar* payload) {
        return header.destAddress().type == AppDuvuv && VeltoProtocol::isWholeWertung(payload, header.length);
    });
    // A score sheet for the office is about its starter: a copy its Chief
    // gave up never replaces the copy of the same sheet the Chief sent after
    // it. Its key is the start number plus 1 (start number 0 has one too);
    // every other message has none.
    transport->setMessageKey([](const NetHeader& header, const uchar* payload) {
        const int startNr = header.destAddress().type == AppDuvuv
                                ? VeltoProtocol::wholeWertungStartNr(payload, header.length)
                                : -1;
        // Anything that is not a score sheet for the office arrives here as -1 and gives 0, the
        // value for no key; start number 12 gives 13.
        return quint32(startNr + 1);
    });
    connect(codec, &VeltoProtocol::KampfrichterReceived, this, &DuvuvNetEngine::KampfrichterReceived);
    connect(codec, &VeltoProtocol::StarterResponseReceived, this, &DuvuvNetEngine::wbResponseReceived);
    connect(codec, &VeltoProtocol::TextMessageReceived, this, &DuvuvNetEngine::TextMessage);
    connect(codec, &VeltoProtocol::WettkampfReceived, this, &DuvuvNetEngine::WettkampfReceived);
    connect(codec, &VeltoProtocol::ErgebnisListReceived, this, &DuvuvNetEngine::ErgebnisListReceived);

    if (db) {
        connect(db, &MeldeListeDB::signalStarterChanged, this, &DuvuvNetEngine::sendStarter);
        // What waited for the file goes on: the displays' data, then the
        // sheets for the Chiefs.
        connect(db, &JorvDB::freeAgain, this, &DuvuvNetEngine::sendHeld);
        // Qt calls slots in the order they were connected, so this connection must stay below the
        // one to sendHeld() for the displays to come first.
        connect(db, &JorvDB::freeAgain, this, [this] {
            if (!queueHeld)
                return;
            queueHeld = false;
            // Cleared only while the waiting text is still the one shown; a newer message in the
            // status bar stays.
            if (currentMessage() == heldQueueText())
                clearMessage();
            queueStarter(-1);
        });
    }
    connect(codec, &VeltoProtocol::StarterRequestReceived, this, &DuvuvNetEngine::StarterRequest);

    // The box queue opens the warning from the event loop.
    connect(this, &DuvuvNetEngine::warningToShow, this, &DuvuvNetEngine::displayWarning);

    // Queued: the transport may give a packet up before the send returned
    // its id.
    connect(transport, &VeltoNetIo::TxSuccess, this, &DuvuvNetEngine::controlDelivered, Qt::QueuedConnection);
    connect(transport, &VeltoNetIo::TxFailure, this, &DuvuvNetEngine::controlFailed, Qt::QueuedConnection);
}

DuvuvNetEngine::~DuvuvNetEngine()
{
    // The order below matters: timers and queue end first, then the box queue and the receipt go,
    // while the transport their callbacks use still exists. The transport itself goes last.
    stateTimer.stop();
    replyTimer.stop();
    endQueue();
    // No box of this engine opens any more, and no answer reaches it.
    delete boxQueue;
    boxQueue = nullptr;
    receipt.reset();
    // What the transport reports while it shuts down reaches nobody here.
    transport->disconnect(this);
    delete codec;
    codec = nullptr;
    delete transport;
    transport = nullptr;
}

VeltoNetIo* DuvuvNetEngine::createTransport(VeltoNetIo::Seams seams)
{
    // The transport starts under the type AppNetMon with area 0; the office address is asked for
    // only in startNetwork().
    return new VeltoNetIo(AppNetMon, 0, 0, std::move(seams));
}

int DuvuvNetEngine::areaIndex(int area)
{
    // Area 1 gives index 0 and area 3 gives 2; area 0 or 4 gives -1, which callers must check
    // before using an array.
    return area >= 1 && area <= 3 ? area - 1 : -1;
}

FileRead DuvuvNetEngine::readFile(const std::function<bool()>& steps) const
{
    return readSettings(steps, db);
}

// The count may be used only when this returns true. On false the reason is logged together with
// what had to wait.
bool DuvuvNetEngine::readAreaCount(int& count, const char* what) const
{
    const FileRead read = readFile([&count] {
        count = getAreaCount();
        return true;
    });
    if (!read.read())
        qDebug("DuvuvNetEngine: %s waits, the area count could not be read: %s", what, qPrintable(read.reason));
    return read.read();
}

void DuvuvNetEngine::sendHeld()
{
    if (factorsHeld) {
        factorsHeld = false;
        sendFactors();
    }
    // Each list is copied and emptied before its items are sent, so an item that has to wait again
    // goes into the emptied list for the next freeAgain and does not disturb the loop.
    const QList<VeltoAddress> displays = heldDisplays;
    heldDisplays.clear();
    for (const VeltoAddress& display : displays)
        serveDisplayAt(display);
    const QList<int> lists = heldLists.values();
    heldLists.clear();
    for (int combinedId : lists)
        sendDisziErgebnisList(combinedId);
    const QList<int> sheets = heldHandSheets.values();
    heldHandSheets.clear();
    for (int wbId : sheets)
        sendHandwertung(wbId);
    if (pauseHeld)
        announcePauseOnAll();
}

bool DuvuvNetEngine::startNetwork()
{
    transport->ping();
    // A refused address is reported in the status bar and by returning false. The office flag is
    // not set here but in ownAddrChanged().
    if (!transport->setApp(AppDuvuv, 0, 0)) {
        // The transport's own warning box follows through the queued Warning.
        showMessage(tr("Network connection unusable!"));
        return false;
    }
    return true;
}

FlaecheStatus* DuvuvNetEngine::getFlaecheStatus(int flaeche)
{
    // Takes the index from 0 to 2, not the area number from 1; anything else gives null. The
    // pointer leads into the engine's own array and ends with the engine.
    return flaeche >= 0 && flaeche < 3 ? &areas[flaeche] : nullptr;
}

void DuvuvNetEngine::setTimeScale(int divisor, int replyDivisor)
{
    // Divisor 10 makes the tick 100 ms; 0 or a negative divisor counts as 1. A reply divisor of 0
    // or less takes over the general one.
    timeDivisor = qMax(1, divisor);
    this->replyDivisor = replyDivisor > 0 ? replyDivisor : timeDivisor;
    stateTimer.setInterval(stateMachineMs / timeDivisor);
    receipt->setTimeScale(timeDivisor);
}

LinkState DuvuvNetEngine::linkState(int flaeche) const
{
    return flaeche >= 0 && flaeche < 3 ? links[flaeche] : LinkIdle;
}

// ----------------------------------------------------------------- presence

void DuvuvNetEngine::ownAddrChanged()
{
    qDebug("DuvuvNetEngine::ownAddrChanged");
    VeltoAddress own;
    transport->getOwnAddress(&own);
    // Only a change from not being the office goes on below; an address change while already the
    // office, or one that ends it, stops at the return.
    const bool wasOffice = office;
    office = own.type == AppDuvuv;
    if (wasOffice)
        return;
    // The copies held for a question before the office stopped.
    if (office)
        receipt->resume();
    // Stations heard before the office address was taken count as new now.
    // The table is copied: a box opened on the way may let it change.
    const QList<AppLocation> known = transport->stationTable();
    // If the address is still not the office's, newApp() only announces each station again and
    // serves none.
    for (const AppLocation& station : known)
        newApp(station);
    // Read again because the address may have changed while a box was open during the loop.
    transport->getOwnAddress(&own);
    office = own.type == AppDuvuv;
}

void DuvuvNetEngine::newApp(AppLocation addr)
{
    // Back: the notice that it was lost is no longer true.
    if (const QPointer<Notification> lost = lostNotices.take(addr.addr.stationCode()))
        lost->finish();
    emit newAppPresent(addr);
    // The signal above goes out in any case; only the office serves stations.
    if (!office)
        return;
    switch (addr.addr.type) {
    case AppChief:
        chiefPresent(addr.addr);
        break;
    case AppAnzeige:
    case AppInfoTerm:
        serveDisplay(addr);
        break;
    default:
        break;
    }
}

void DuvuvNetEngine::appLost(AppLocation addr)
{
    // The link is reset before the test for AppNetMon and whether or not a pop-up can be shown.
    if (addr.addr.type == AppChief)
        chiefLost(addr.addr);
    if (addr.addr.type == AppNetMon)
        return;
    NetTextMessage message;
    message.time = QTime::currentTime();
    message.type = NetTextMessage::Critical;
    message.text = tr("Das Programm ist nicht mehr erreichbar (oder wurde beendet)");
    const QPointer<Notification> notice = notify(message, addr.addr);
    // With warnings switched off notify() gives null, and nothing is recorded for newApp() to
    // close later.
    if (!notice)
        return;
    // At most one notice per station stays recorded: a second loss closes the earlier pop-up
    // before the new one takes its place.
    if (const QPointer<Notification> before = lostNotices.value(addr.addr.stationCode()))
        before->finish();
    lostNotices.insert(addr.addr.stationCode(), notice);
}

void DuvuvNetEngine::chiefPresent(const VeltoAddress& addr)
{
    showMessage(tr("Chief %1 connected.").arg(addr.area), chiefConnectedMs);
    const int index = areaIndex(addr.area);
    if (index < 0)
        return;
    // An area count the file would not give now is asked for again before
    // the link goes on (linkStep).
    int count = 0;
    areaChecked[index] = readAreaCount(count, "a Chief's presence");
    // Only a count that was really read can turn a Chief away: with two areas set up, a Chief of
    // area 3 gets the status message but no link. With the file busy the link is set and the check
    // stays open.
    if (areaChecked[index] && addr.area > count)
        return;
    links[index] = LinkConnected;
    visits[index] = 0;
    judgeLabel(addr.area)->startBlink();
}

void DuvuvNetEngine::chiefLost(const VeltoAddress& addr)
{
    showMessage(tr("Chief %1 DISconnected.").arg(addr.area), chiefLostMs);
    const int index = areaIndex(addr.area);
    if (index < 0)
        return;
    links[index] = LinkIdle;
    // Of the area's starter only the start number is reset; name, lamp and clock keep their
    // values.
    areas[index].starter.StartNr = 0;
}

// ----------------------------------------------------------- messages, boxes

void DuvuvNetEngine::TextMessage(NetTextMessage message, VeltoAddress from)
{
    notify(message, from);
}

Notification* DuvuvNetEngine::notify(const NetTextMessage& message, const VeltoAddress& from)
{
    // Switched off, text messages and loss notices give no pop-up, and callers get null.
    if (!warnings)
        return nullptr;
    QString heading = message.time.toString(QStringLiteral("HH:mm:ss  ")) + from.typeName();
    if (from.area != 0)
        heading += QStringLiteral("  ") + tr("Fläche") + QString::number(from.area);
    switch (message.type) {
    case NetTextMessage::Warning:
        return Notification::warning(heading, message.text, notificationSeconds);
    case NetTextMessage::Critical:
        return Notification::critical(heading, message.text, notificationSeconds);
    default:
        return Notification::information(heading, message.text, notificationSeconds);
    }
}

void DuvuvNetEngine::displayWarning(QString text)
{
    UserPrompt prompt;
    prompt.kind = UserPrompt::Message;
    prompt.text = text;
    prompt.icon = QMessageBox::Warning;
    prompt.buttons = QMessageBox::Ok;
    prompt.defaultButton = QMessageBox::Ok;
    prompt.parent = this;
    // The answer comes after this method has returned, so the text is captured by value. It tells
    // the transport which warning was closed.
    boxQueue->post(prompt, [this, text](const UserAnswer&) { transport->warningClosed(text); });
}

void DuvuvNetEngine::enableWarnings(bool enable)
{
    // Governs the pop-ups of notify() only; the boxes of displayWarning() open regardless.
    warnings = enable;
}

void DuvuvNetEngine::slotReconnect()
{
    transport->slotReconnect(nullptr);
}

void DuvuvNetEngine::enableRejoin(bool on)
{
    transport->enableRejoin(on);
}

void DuvuvNetEngine::languageChanged()
{
}
