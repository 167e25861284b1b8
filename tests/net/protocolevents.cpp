/*
 * Turns the signals of a message codec into a list of recorded events that a test can compare
 * afterwards. The constructor connects a handler to the codec's signals; a handler copies the
 * arguments into QVariants, builds a one-line text from the key fields and passes both to add(),
 * which appends them to events. Events therefore stand in the order of emission across different
 * signals, and of() and lines() only read that list. The free functions on top build the pieces of
 * text that several handlers share.
 */
#include "protocolevents.h"

#include "net/netimport.h"

namespace {

// Starts with a space, so callers append it directly to their text: "Ampel 1" becomes "Ampel 1
// from 1.1.0".
QString fromAddr(const VeltoAddress& addr)
{
    return QStringLiteral(" from ") + addressText(addr);
}

// Reads up to the terminating NUL and decodes as UTF-8. The quotes keep an empty text visible in
// the line as ''; a null pointer gives '' as well.
QString quoted(const char* text)
{
    return QLatin1Char('\'') + QString::fromUtf8(text) + QLatin1Char('\'');
}

// Shared by the two signals that carry a NetStarterLong, so their lines differ only in the leading
// name. The three texts go in with one arg() call, which replaces in a single pass: a "%4" inside
// a starter's name stays as it is instead of being filled with the next text.
QString starterLongLine(const QString& name, const NetStarterLong* s, const VeltoAddress& from)
{
    return QStringLiteral("%1 %2 %3 %4 %5")
               .arg(name)
               .arg(s->StartNr)
               .arg(quoted(s->name), quoted(s->Verband), quoted(s->Nation))
           + fromAddr(from);
}

} // namespace

// Plain decimals without padding: type 1, area 1, sub 0 gives "1.1.0". Expected lines in tables of
// cases depend on this form.
QString addressText(const VeltoAddress& addr)
{
    return QStringLiteral("%1.%2.%3").arg(addr.type).arg(addr.area).arg(addr.sub);
}

// With this as the context object, the connections end when either the recorder or the codec is
// destroyed. The codec has to emit in the thread the recorder lives in: only then do the handlers
// run directly, during the emission, while the pointers and references they are given are still
// valid.
ProtocolEvents::ProtocolEvents(VeltoProtocol& codec)
{
    using P = VeltoProtocol;
    // Wraps a copy of a value type, which must be known to the meta-type system; hence the
    // Q_DECLARE_METATYPE lines in the header. The handlers capture it by value because they
    // outlive the constructor.
    const auto v = [](const auto& value) { return QVariant::fromValue(value); };

    connect(&codec, &P::startClockReceived, this, [=](int sec, VeltoAddress from) {
        add("startClockReceived", {sec, v(from)}, QStringLiteral("startClock %1").arg(sec) + fromAddr(from));
    });
    connect(&codec, &P::stopClockReceived, this,
            [=](VeltoAddress from) { add("stopClockReceived", {v(from)}, "stopClock" + fromAddr(from)); });
    connect(&codec, &P::resetClockReceived, this,
            [=](VeltoAddress from) { add("resetClockReceived", {v(from)}, "resetClock" + fromAddr(from)); });
    connect(&codec, &P::countDownReceived, this, [=](bool down, VeltoAddress from) {
        add("countDownReceived", {down, v(from)}, QStringLiteral("countDown %1").arg(int(down)) + fromAddr(from));
    });
    connect(&codec, &P::WettkampfReceived, this, [=](Competition c, VeltoAddress from) {
        // The four texts are filled in by one arg() call, so a percent sign followed by a digit in
        // a place or competition name is not taken for a placeholder.
        add("WettkampfReceived", {v(c), v(from)},
            QStringLiteral("Wettkampf %1 %2/%3/%4")
                    .arg(c.date.toString(Qt::ISODate), c.Ort, c.Veranstalter, c.Name)
                + fromAddr(from));
    });
    connect(&codec, &P::KampfrichterReceived, this, [=](QString a, QString s, QString o, VeltoAddress from) {
        add("KampfrichterReceived", {a, s, o, v(from)},
            QStringLiteral("Kampfrichter %1/%2/%3").arg(a, s, o) + fromAddr(from));
    });
    // What the importer reads of the header, while it lives.
    connect(&codec, &P::StarterReceived, this, [=](NetImport& importer) {
        // Runs before anything is read from the importer. The importer comes by reference and is
        // not kept; only plain values taken from it go into the event.
        importer.import();
        // first() must not be called on an empty list, so a message without starters or clubs
        // gives an empty name or club. Of several, only the first counts, whereas the athletes are
        // collected completely.
        const QString name = importer.starter.isEmpty() ? QString() : importer.starter.first().WbName;
        const QString club = importer.vereine.isEmpty() ? QString() : importer.vereine.first().Name;
        QStringList athletes;
        // qAsConst keeps the loop from detaching, and so copying, the importer's list.
        for (const Athlete& athlete : qAsConst(importer.sportler))
            athletes.append(athlete.Vorname + QLatin1Char(' ') + athlete.Nachname);
        // Club and athletes are found only in the arguments, at index 3 and 4. The signal has no
        // sender address, so the line ends without " from ...".
        add("StarterReceived", {importer.getWbId(), importer.getReglement(), name, club, athletes},
            QStringLiteral("Starter %1 rules %2 '%3'").arg(importer.getWbId()).arg(importer.getReglement()).arg(name));
    });
    connect(&codec, &P::CurrentUebungReceived, this, [=](int index, VeltoAddress from) {
        add("CurrentUebungReceived", {index, v(from)},
            QStringLiteral("CurrentUebung %1").arg(index) + fromAddr(from));
    });
    // Neither arguments nor sender: args stays empty and the line is the bare word.
    connect(&codec, &P::WbFreigebenReceived, this, [=] { add("WbFreigebenReceived", {}, "WbFreigeben"); });
    connect(&codec, &P::WbAbschliessenReceived, this, [=] { add("WbAbschliessenReceived", {}, "WbAbschliessen"); });
    connect(&codec, &P::UebungsWertungReceived, this, [=](NetUebungsWertung_t w, VeltoAddress from) {
        add("UebungsWertungReceived", {v(w), v(from)},
            QStringLiteral("UebungsWertung %1 index %2").arg(w.StartNr).arg(w.index) + fromAddr(from));
    });
    connect(&codec, &P::FullWertungReceived, this, [=](Wertung_t w, VeltoAddress from) {
        add("FullWertungReceived", {v(w), v(from)},
            QStringLiteral("FullWertung %1 state %2").arg(w.Startnummer).arg(w.State) + fromAddr(from));
    });
    connect(&codec, &P::StarterResponseReceived, this,
            [=](int number, int checkSum, const char* error, VeltoAddress from) {
                // The error text is copied into a QByteArray, since the pointer need not stay
                // valid after the emission.
                add("StarterResponseReceived", {number, checkSum, QByteArray(error), v(from)},
                    QStringLiteral("StarterResponse %1 %2 %3").arg(number).arg(checkSum).arg(quoted(error))
                        + fromAddr(from));
            });
    connect(&codec, &P::StatusRequestReceived, this,
            [=](VeltoAddress from) { add("StatusRequestReceived", {v(from)}, "StatusRequest" + fromAddr(from)); });
    connect(&codec, &P::NextStarterReceived, this, [=](const NetStarterLong* s, VeltoAddress from) {
        // Stores the struct itself, not the pointer, so a test reads it with
        // arg<NetStarterLong>(0). The pointer must not be null.
        add("NextStarterReceived", {v(*s), v(from)}, starterLongLine("NextStarter", s, from));
    });
    connect(&codec, &P::RequestedStarterReceived, this, [=](const NetStarterLong* s, VeltoAddress from) {
        add("RequestedStarterReceived", {v(*s), v(from)}, starterLongLine("RequestedStarter", s, from));
    });
    connect(&codec, &P::AnzeigeWertungReceived, this, [=](const NetStarter* s, VeltoAddress from) {
        add("AnzeigeWertungReceived", {v(*s), v(from)},
            QStringLiteral("AnzeigeWertung %1 %2").arg(s->StartNr).arg(quoted(s->name)) + fromAddr(from));
    });
    connect(&codec, &P::AmpelReceived, this, [=](bool rot, VeltoAddress from) {
        add("AmpelReceived", {rot, v(from)}, QStringLiteral("Ampel %1").arg(int(rot)) + fromAddr(from));
    });
    connect(&codec, &P::PlatzReceived, this, [=](int platz, VeltoAddress from) {
        add("PlatzReceived", {platz, v(from)}, QStringLiteral("Platz %1").arg(platz) + fromAddr(from));
    });
    connect(&codec, &P::PauseReceived, this, [=](bool on, VeltoAddress from) {
        add("PauseReceived", {on, v(from)}, QStringLiteral("Pause %1").arg(int(on)) + fromAddr(from));
    });
    connect(&codec, &P::ErgebnisListReceived, this, [=](StartErgebnisList& list, VeltoAddress from) {
        QList<StartErgebnisList_t> entries;
        QStringList numbers;
        // The list holds pointers, so the entries are copied one by one into a list of values.
        // Start numbers 3 and 7 give "ErgebnisList [3,7] from 1.1.0", an empty list "ErgebnisList
        // [] from 1.1.0".
        for (const StartErgebnisList_t* entry : qAsConst(list.items)) {
            entries.append(*entry);
            numbers.append(QString::number(entry->StartNr));
        }
        add("ErgebnisListReceived", {v(entries), v(from)},
            QStringLiteral("ErgebnisList [%1]").arg(numbers.join(QLatin1Char(','))) + fromAddr(from));
    });
    connect(&codec, &P::StarterRequestReceived, this, [=](StarterRequestList& request, VeltoAddress from) {
        QStringList numbers;
        for (int number : qAsConst(request))
            numbers.append(QString::number(number));
        add("StarterRequestReceived", {v(request), v(from)},
            QStringLiteral("StarterRequest [%1]").arg(numbers.join(QLatin1Char(','))) + fromAddr(from));
    });
    connect(&codec, &P::TrainingsZeitenReceived, this,
            [=](time_t timestamp, int flaeche, TrainingsData data, VeltoAddress from) {
                // The time is stored as qint64, whatever type time_t is on the platform. In the
                // line, "area" is flaeche and not the area of the sender's address, and of the
                // data only the number of entries appears; the entries themselves are in argument
                // 2.
                add("TrainingsZeitenReceived", {qint64(timestamp), flaeche, v(data), v(from)},
                    QStringLiteral("TrainingsZeiten %1 area %2 entries %3")
                            .arg(qint64(timestamp))
                            .arg(flaeche)
                            .arg(data.entries.size())
                        + fromAddr(from));
            });
    connect(&codec, &P::FactorListReceived, this, [=](FactorList& list, VeltoAddress from) {
        QStringList factors;
        for (const FactorEntry& entry : qAsConst(list))
            factors.append(QStringLiteral("%1:%2").arg(entry.combinedID).arg(entry.factor));
        // Keeps the order of the list: IDs 12 and 15 with factors 2 and 3 read "FactorList
        // [12:2,15:3]".
        add("FactorListReceived", {v(list), v(from)},
            QStringLiteral("FactorList [%1]").arg(factors.join(QLatin1Char(','))) + fromAddr(from));
    });
    connect(&codec, &P::RecordReceived, this, [=](int startNr, QString name) {
        add("RecordReceived", {startNr, name}, QStringLiteral("Record %1 '%2'").arg(startNr).arg(name));
    });
    connect(&codec, &P::SiegerehrungReceived, this, [=](int combinedDiszi, int limit) {
        add("SiegerehrungReceived", {combinedDiszi, limit},
            QStringLiteral("Siegerehrung %1 %2").arg(combinedDiszi).arg(limit));
    });
    connect(&codec, &P::WholeWertungReceived, this, [=](Starter_t starter, WertungList& list, VeltoAddress from) {
        QList<Wertung_t> judgements;
        // Copied as values like the result list above; the line tells only how many there are, so
        // a check of their content has to use argument 1.
        for (const Wertung_t* judgement : qAsConst(list.items))
            judgements.append(*judgement);
        add("WholeWertungReceived", {v(starter), v(judgements), v(from)},
            QStringLiteral("WholeWertung %1 %2 judgements %3")
                    .arg(starter.StartNr)
                    .arg(quoted(starter.WbName))
                    .arg(judgements.size())
                + fromAddr(from));
    });
    connect(&codec, &P::RequestWertungReceived, this, [=](short number, VeltoAddress from) {
        // The short is stored as an int, because QVariant has no constructor for short.
        add("RequestWertungReceived", {number, v(from)},
            QStringLiteral("RequestWertung %1").arg(number) + fromAddr(from));
    });
    connect(&codec, &P::RequestWettkampfReceived, this, [=](const VeltoAddress* from) {
        // The sender comes as a pointer here; its value is stored, so argument 0 reads as a
        // VeltoAddress as with the other signals.
        add("RequestWettkampfReceived", {v(*from)}, "RequestWettkampf" + fromAddr(*from));
    });
    connect(&codec, &P::RequestErgebnisListReceived, this, [=](VeltoAddress from) {
        add("RequestErgebnisListReceived", {v(from)}, "RequestErgebnisList" + fromAddr(from));
    });
    connect(&codec, &P::QualiListReceived, this, [=](QualiList& list, VeltoAddress from) {
        QStringList points;
        for (const QualiEntry& entry : qAsConst(list))
            points.append(QStringLiteral("%1:%2").arg(entry.combinedID).arg(entry.points));
        add("QualiListReceived", {v(list), v(from)},
            QStringLiteral("Quali [%1]").arg(points.join(QLatin1Char(','))) + fromAddr(from));
    });
    connect(&codec, &P::ReadyReceived, this,
            [=](VeltoAddress from) { add("ReadyReceived", {v(from)}, "Ready" + fromAddr(from)); });
    connect(&codec, &P::TextMessageReceived, this, [=](NetTextMessage message, VeltoAddress from) {
        // The free text is filled in last: with chained arg() calls, a "%2" in it would otherwise
        // be replaced by the message type.
        add("TextMessageReceived", {v(message), v(from)},
            QStringLiteral("TextMessage %1 %2 '%3'")
                    .arg(message.time.toString(QStringLiteral("hh:mm:ss")))
                    .arg(message.type)
                    .arg(message.text)
                + fromAddr(from));
    });
}

// Compares the whole name, case included, with the strings given to add() above. A misspelt name
// gives an empty list, just like a signal that was never emitted. The result is a copy and does
// not grow with later events.
QList<ProtocolEvents::Event> ProtocolEvents::of(const QString& signal) const
{
    QList<Event> found;
    for (const Event& event : events) {
        if (event.signal == signal)
            found.append(event);
    }
    return found;
}

// One line per event in the same order, so line i belongs to events[i]. After clear() it starts
// from empty again.
QStringList ProtocolEvents::lines() const
{
    QStringList list;
    for (const Event& event : events)
        list.append(event.line);
    return list;
}

void ProtocolEvents::add(const QString& signal, const QVariantList& args, const QString& line)
{
    events.append(Event{signal, args, line});
}
