#include "storerefusals.h"

#include "chiefsheetstore.h"
#include "duvuvnetengine.h"
#include "frame/promptqueue.h"
#include "model/rorezarivivezedb.h"
#include "receiptengine.h"

#include <QMessageBox>
#include <QStringList>

namespace {

// A Chief resends a packet for a little over 2 s: a sheet the file refused
// is asked for again only after that (in steps of the receipt's time).
constexpr int resendSpanTicks = 5;
// A sheet the file refused for another reason than a lock is asked for
// again after this many steps for each refusal in a row, at most the last.
constexpr int retryTicks = 4;
constexpr int longestRetryTicks = 20;
// The notice about a busy file names at most this many start numbers.
constexpr int namedInNotice = 20;

const char* const refusedBoxKey = "refused";

}   // namespace

class StoreRefusals::Watch
{
public:
    explicit Watch(StoreRefusals& refusals) : refusals(refusals), before(refusals.unstored()) {}
    ~Watch() { refusals.tellUnstoredChanged(before); }

private:
    StoreRefusals& refusals;
    const QList<int> before;
};

StoreRefusals::StoreRefusals(RorezarivIvezeDB* db, ReceiptEngine& engine, const ChiefSheetStore& store)
    : db(db), engine(engine), store(store)
{
}

QList<int> StoreRefusals::unstored() const
{
    QList<int> numbers;
    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        // A copy the file was last known to hold is in it, also while the
        // file cannot be read.
        if (it->refused && it->refusedCopy != knownInFile.value(it.key()))
            numbers.append(it.key());
    }
    return numbers;
}

bool StoreRefusals::waiting() const
{
    return heldByOther || !records.isEmpty();
}

bool StoreRefusals::waitingForWrites() const
{
    for (const Record& record : records) {
        if (record.untilWritable)
            return true;
    }
    return false;
}

void StoreRefusals::taken(const ChiefSheet& sheet)
{
    const Watch watch(*this);
    const int startNr = sheet.starter.StartNr;
    records.remove(startNr);
    knownInFile.insert(startNr, ChiefCopies::digestOf(sheet));
}

void StoreRefusals::rejected(int startNr)
{
    const Watch watch(*this);
    records.remove(startNr);
}

void StoreRefusals::decidedOver(int startNr, const QByteArray& digest)
{
    const Watch watch(*this);
    knownInFile.insert(startNr, digest);
}

void StoreRefusals::forgetFile()
{
    const Watch watch(*this);
    knownInFile.clear();
}

void StoreRefusals::refused(const ChiefSheet& sheet)
{
    const Watch watch(*this);
    const int startNr = sheet.starter.StartNr;
    Record& record = records[startNr];
    record.area = sheet.area;
    record.refused = true;
    record.refusedCopy = ChiefCopies::digestOf(sheet);
    ++record.refusals;
    // Why, as the refusal left it (the reason of a refusal for another
    // cause is the database's own): looking at the file again now could
    // find a hold just ended and tell a lock as another reason.
    const QString storeError = db ? db->lastError : QString();
    const WriteAccess access = db ? db->writeAccess(JorvDB::Look::Known) : WriteAccess();
    const bool byLock = access.state == WriteAccess::Held;
    const bool mayNotWrite = access.state == WriteAccess::Protected;
    const QString reason = byLock        ? DuvuvNetEngine::tr("die Wettkampfdatei wird von einem anderen Programm benutzt")
                           : mayNotWrite ? access.reason
                                         : storeError;
    record.waitTicks = byLock ? resendSpanTicks : qMin(retryTicks * record.refusals, longestRetryTicks);
    // A file that may not be written is not asked again before it takes
    // writes; where that takes a new opening of the file, the user is told
    // to open it again, and nothing is promised before.
    record.untilWritable = mayNotWrite;
    const bool openAgain = mayNotWrite && access.untilOpenedAgain;
    engine.tellStatus(
        (openAgain ? DuvuvNetEngine::tr("Wertungsbogen %1 vom Chief %2 nicht gespeichert (%3): die Datei muss noch "
                                        "einmal geöffnet werden, sobald sie beschrieben werden kann (Datei → Open "
                                        "oder ein neuer Start des Programms)")
         : mayNotWrite
             ? DuvuvNetEngine::tr("Wertungsbogen %1 vom Chief %2 nicht gespeichert (%3), er wird angefordert, sobald "
                                  "die Datei beschrieben werden kann")
             : DuvuvNetEngine::tr("Wertungsbogen %1 vom Chief %2 nicht gespeichert (%3), er wird noch einmal "
                                  "angefordert"))
            .arg(startNr)
            .arg(sheet.area)
            .arg(reason));
    if (byLock) {
        heldByOther = true;
        return;   // the notice follows what waits (the watch's end)
    }
    if (engine.boxes().holds(QLatin1String(refusedBoxKey)))
        return;
    if (mayNotWrite && !protectedTold) {
        // A file that may not be written, told once: what it is and what
        // to do.
        protectedTold = true;
        const QString text =
            (openAgain ? DuvuvNetEngine::tr("Der Wertungsbogen <b>%1</b> vom <b>Chief %2</b> kann nicht in der "
                                            "Wettkampfdatei gespeichert werden:<br><br>%3<br><br>Sobald die Datei "
                                            "noch einmal geöffnet ist und beschrieben werden kann, werden die "
                                            "Wertungsbögen noch einmal vom Chief angefordert; bis sie in der Datei "
                                            "sind, nennt die Statuszeile ihre Startnummern.")
                       : DuvuvNetEngine::tr("Der Wertungsbogen <b>%1</b> vom <b>Chief %2</b> kann nicht in der "
                                            "Wettkampfdatei gespeichert werden:<br><br>%3<br><br>Sobald die Datei "
                                            "beschrieben werden kann, werden die Wertungsbögen noch einmal vom Chief "
                                            "angefordert; bis sie in der Datei sind, nennt die Statuszeile ihre "
                                            "Startnummern."))
                .arg(startNr)
                .arg(sheet.area)
                .arg(access.advice);
        engine.boxes().postNotice(
            [this, startNr, area = sheet.area, text](UserPrompt& prompt) {
                return protectedNotice(startNr, area, text, prompt);
            },
            QLatin1String(refusedBoxKey));
    } else if (!mayNotWrite && record.refusals == 1) {
        // Another reason in a box of its own, for the first refusal of a
        // sheet.
        postSheetBox(startNr, sheet.area,
                     DuvuvNetEngine::tr("Der Wertungsbogen <b>%1</b> vom <b>Chief %2</b> konnte nicht gespeichert "
                                        "werden:<br><br>%3<br><br>Er wird noch einmal vom Chief angefordert.")
                         .arg(startNr)
                         .arg(sheet.area)
                         .arg(reason.toHtmlEscaped()));
    }
}

void StoreRefusals::postSheetBox(int startNr, int area, const QString& text)
{
    engine.boxes().post(
        [this, startNr, area, text](UserPrompt& prompt) {
            // Passed over once the sheet is in the file.
            if (!records.value(startNr).refused)
                return false;
            prompt.title = DuvuvNetEngine::sheetBoxTitle(startNr, area);
            prompt.icon = QMessageBox::Warning;
            prompt.text = text;
            return true;
        },
        PromptQueue::Answered(), QLatin1String(refusedBoxKey));
}

bool StoreRefusals::protectedNotice(int startNr, int area, const QString& text, UserPrompt& prompt)
{
    // Passed over (or closed) once every refused sheet is in the file.
    if (unstored().isEmpty())
        return false;
    prompt.title = DuvuvNetEngine::sheetBoxTitle(startNr, area);
    prompt.icon = QMessageBox::Warning;
    // Once the file takes writes the sheets are on their way: what the
    // notice said to do is done.
    prompt.text = waitingForWrites()
                      ? text
                      : DuvuvNetEngine::tr("Die Wettkampfdatei kann wieder beschrieben werden. Die Wertungsbögen, die "
                                           "sie nicht gespeichert hat, werden noch einmal vom Chief angefordert; bis "
                                           "sie in der Datei sind, nennt die Statuszeile ihre Startnummern.");
    return true;
}

void StoreRefusals::noticeIfWaiting()
{
    if (!heldByOther || noticeShown || engine.boxes().holds(QLatin1String(refusedBoxKey)) || unstored().isEmpty())
        return;
    engine.boxes().postNotice([this](UserPrompt& prompt) { return busyNotice(prompt); },
                              QLatin1String(refusedBoxKey));
}

bool StoreRefusals::busyNotice(UserPrompt& prompt)
{
    // Passed over (or closed) once every sheet is in the file; posted again
    // when one waits.
    const QList<int> waiting = unstored();
    if (waiting.isEmpty())
        return false;
    noticeShown = true;
    prompt.icon = QMessageBox::Warning;
    prompt.title = DuvuvNetEngine::tr("Wertungsbögen der Chiefs");
    // Told as it is when the notice opens or follows: the file still held,
    // or free again (a notice that waited behind another box) with the
    // sheets still to come.
    if (waiting.size() == 1) {
        const int startNr = waiting.first();
        const int area = records.value(startNr).area;
        prompt.text = (heldByOther ? DuvuvNetEngine::tr("Die Wettkampfdatei wird gerade von einem anderen Programm "
                                                        "benutzt. Der Wertungsbogen <b>%1</b> vom <b>Chief %2</b> ist "
                                                        "deshalb noch nicht gespeichert.<br><br>Er wird noch einmal vom "
                                                        "Chief angefordert, sobald die Datei wieder frei ist. Bis dahin "
                                                        "nennt die Statuszeile die Startnummern, die noch nicht in der "
                                                        "Datei sind.")
                                   : DuvuvNetEngine::tr("Die Wettkampfdatei wurde von einem anderen Programm benutzt. "
                                                        "Der Wertungsbogen <b>%1</b> vom <b>Chief %2</b> ist deshalb "
                                                        "noch nicht gespeichert.<br><br>Die Datei ist wieder frei, er "
                                                        "wird noch einmal vom Chief angefordert. Bis dahin nennt die "
                                                        "Statuszeile die Startnummern, die noch nicht in der Datei "
                                                        "sind."))
                          .arg(startNr)
                          .arg(area);
        return true;
    }
    QStringList numbers;
    for (int i = 0; i < waiting.size() && i < namedInNotice; ++i)
        numbers << QString::number(waiting.at(i));
    if (waiting.size() > namedInNotice)
        numbers << QStringLiteral("…");
    prompt.text = (heldByOther ? DuvuvNetEngine::tr("Die Wettkampfdatei wird gerade von einem anderen Programm "
                                                    "benutzt. <b>%1</b> Wertungsbögen der Chiefs sind deshalb noch "
                                                    "nicht gespeichert: <b>%2</b><br><br>Sie werden noch einmal vom "
                                                    "Chief angefordert, sobald die Datei wieder frei ist. Bis dahin "
                                                    "nennt die Statuszeile die Startnummern, die noch nicht in der "
                                                    "Datei sind.")
                               : DuvuvNetEngine::tr("Die Wettkampfdatei wurde von einem anderen Programm benutzt. "
                                                    "<b>%1</b> Wertungsbögen der Chiefs sind deshalb noch nicht "
                                                    "gespeichert: <b>%2</b><br><br>Die Datei ist wieder frei, sie "
                                                    "werden noch einmal vom Chief angefordert. Bis dahin nennt die "
                                                    "Statuszeile die Startnummern, die noch nicht in der Datei sind."))
                      .arg(waiting.size())
                      .arg(numbers.join(QStringLiteral(", ")));
    return true;
}

void StoreRefusals::chiefLinked(int area)
{
    // Its link asked it for all its sheets just now; those still missing
    // after its resends are asked for one by one.
    for (Record& record : records) {
        if (record.refused && record.area == area)
            record.waitTicks = resendSpanTicks;
    }
}

void StoreRefusals::tick(bool takesWrites)
{
    const Watch watch(*this);
    // No other program holds the file any more; once it takes writes, what
    // it refuses is told again. An open notice says so.
    const bool wasHeld = heldByOther;
    heldByOther = false;
    noticeShown = false;
    if (wasHeld)
        engine.boxes().retell(QLatin1String(refusedBoxKey));
    if (takesWrites)
        protectedTold = false;
    const bool waitedForWrites = waitingForWrites();
    // Sheets the file refused, asked for again; one of a Chief whose sheets
    // are not taken (any more) would be rejected. While the file does not
    // tell the area count, each waits for a later tick.
    for (auto it = records.begin(); it != records.end();) {
        bool usable = false;
        if (!store.readUsableChief(it->area, usable)) {
            ++it;
            continue;
        }
        if (!usable) {
            it = records.erase(it);
            continue;
        }
        if (it->untilWritable) {
            // The file may not be written: asked for once it takes writes.
            if (!takesWrites) {
                ++it;
                continue;
            }
            it->untilWritable = false;
            it->waitTicks = 0;
        }
        if (it->waitTicks > 0) {
            --it->waitTicks;
        } else if (engine.chiefLink(it->area) == LinkReady) {
            it->waitTicks = qMin(retryTicks * qMax(1, it->refusals), longestRetryTicks);
            engine.askAgain(it->area, it.key());
        }
        // Else asked for when its Chief is linked again.
        ++it;
    }
    // An open notice of a file that may not be written says that it takes
    // writes again.
    if (waitedForWrites && !waitingForWrites())
        engine.boxes().retell(QLatin1String(refusedBoxKey));
}

void StoreRefusals::tellUnstoredChanged(const QList<int>& before)
{
    const QList<int> now = unstored();
    if (now == before) {
        noticeIfWaiting();
        return;
    }
    engine.tellUnstored(now);
    if (now.isEmpty()) {
        engine.boxes().withdraw(QLatin1String(refusedBoxKey));
        engine.tellStatus(DuvuvNetEngine::tr("Alle Wertungsbögen der Chiefs sind in der Wettkampfdatei gespeichert"));
    } else {
        engine.boxes().retell(QLatin1String(refusedBoxKey));
        noticeIfWaiting();
    }
}
