/*
 * Counts traffic per station code and hands the totals out once a minute. The counting calls lock
 * one mutex and change an entry of a map. The timer slot copies the entries into lists under the
 * same lock, zeroes them and emits the lists after unlocking. Averages are not stored: sums and
 * counts are kept and divided when the report is printed. Printing works on the copied lists
 * alone, so it needs no lock.
 */
#include "veltonetstatistic.h"

#include "veltoaddress.h"

namespace {

constexpr int reportIntervalMs = 60000;

const char* const redBold = "<font color=\"red\"><b>";
const char* const redBoldEnd = "</b></font>";

// Milliseconds as the 16-bit maximum of the counters can hold them.
quint16 clampMs(int ms)
{
    // Clamped before the cast, which would otherwise wrap: 70000 becomes 65535, and a negative
    // time becomes 0.
    return quint16(qBound(0, ms, 0xFFFF));
}

void addTime(quint32& sum, quint16& max, int ms)
{
    // A negative time adds nothing; cast directly, it would become a huge unsigned number.
    sum += quint32(qMax(0, ms));
    max = qMax(max, clampMs(ms));
}

// "s.mmm", in red bold when above limit.
QString timeText(quint32 ms, quint32 limit)
{
    // The limit itself still passes: with limit 100, 100 ms prints as plain 0.100 and 101 ms is
    // marked.
    const bool marked = ms > limit;
    return QString::asprintf("%s%d.%03d%s", marked ? redBold : "", int(ms / 1000), int(ms % 1000),
                             marked ? redBoldEnd : "");
}

QString redBoldNumber(int value)
{
    return QString::asprintf("%s%d%s", redBold, value, redBoldEnd);
}

} // namespace

VeltoNetStatistic::VeltoNetStatistic()
{
    // Lets the list travel through queued connections, whose arguments are stored by type name.
    qRegisterMetaType<NetStatisticList>("NetStatisticList");
    timer.setInterval(reportIntervalMs);
    connect(&timer, &QTimer::timeout, this, &VeltoNetStatistic::timeout);
    timer.start();
}

VeltoNetStatistic::~VeltoNetStatistic() = default;

template<typename Change>
void VeltoNetStatistic::count(quint32 code, Change change)
{
    // Held while change runs. The mutex is not recursive, so change must not call a counting
    // method.
    std::lock_guard<std::mutex> lock(mutex);
    // An unknown code gets a zeroed entry here, which then appears in the reports.
    NetStatisticEntry& entry = entries[code];
    entry.key = code;
    change(entry);
}

void VeltoNetStatistic::countPongSent()
{
    count(0, [](NetStatisticEntry& e) { ++e.sent; });
}

void VeltoNetStatistic::countPong(quint32 code)
{
    // Does not go through count(), since that would create an entry for an unknown code.
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = entries.find(code);
    if (found != entries.end())
        ++found->second.pongs;
}

void VeltoNetStatistic::addEchoDelay(int ms)
{
    // For key 0 the delay sum belongs to the pongs, so printStatistic divides it by pongs and not
    // by sent.
    count(0, [ms](NetStatisticEntry& e) {
        addTime(e.ackDelaySum, e.ackDelayMax, ms);
        ++e.pongs;
    });
}

void VeltoNetStatistic::countSent(quint32 code)
{
    count(code, [](NetStatisticEntry& e) { ++e.sent; });
}

void VeltoNetStatistic::countResent(quint32 code)
{
    count(code, [](NetStatisticEntry& e) { ++e.resent; });
}

void VeltoNetStatistic::countFailed(quint32 code)
{
    count(code, [](NetStatisticEntry& e) { ++e.failed; });
}

void VeltoNetStatistic::addAckDelay(quint32 code, int ms)
{
    count(code, [ms](NetStatisticEntry& e) { addTime(e.ackDelaySum, e.ackDelayMax, ms); });
}

void VeltoNetStatistic::addProcTime(quint32 code, int ms)
{
    count(code, [ms](NetStatisticEntry& e) {
        ++e.received;
        addTime(e.procTimeSum, e.procTimeMax, ms);
    });
}

void VeltoNetStatistic::countDuplicate(quint32 code)
{
    count(code, [](NetStatisticEntry& e) { ++e.duplicates; });
}

void VeltoNetStatistic::timeout()
{
    // Filled under the lock and emitted after it, so a directly connected slot can call the
    // counters without a deadlock.
    QList<NetStatisticList> lists;
    {
        std::lock_guard<std::mutex> lock(mutex);
        NetStatisticList list;
        for (auto& keyed : entries) {
            // Checked before appending: with 32 entries a list, 70 keys give lists of 32, 32 and
            // 6, and exactly 32 keys give one list.
            if (list.size() == maxStatisticEntries) {
                lists.append(list);
                list.clear();
            }
            list.append(keyed.second);
            // Zeroed but not erased, so countPong still finds the station in the next minute.
            keyed.second = NetStatisticEntry();
            keyed.second.key = keyed.first;
        }
        // Appended even when empty, so a report is emitted before any station is known.
        lists.append(list);
    }
    for (const NetStatisticList& list : qAsConst(lists))
        emit sendStatistic(list);
}

void VeltoNetStatistic::printStatistic(NetStatisticList list)
{
    for (const NetStatisticEntry& e : qAsConst(list)) {
        QString name;
        QString delays;
        if (e.key == 0) {
            name = QStringLiteral("Alive");
            // No echo in the whole interval; this also keeps the division below from dividing by
            // zero.
            if (e.pongs == 0)
                delays = QString::fromLatin1(redBold) + QStringLiteral("DEAD") + QString::fromLatin1(redBoldEnd);
            else
                delays = timeText(e.ackDelaySum / e.pongs, 100) + QLatin1Char('/') + timeText(e.ackDelayMax, 100);
        } else {
            const VeltoAddress addr = VeltoAddress::fromStationCode(e.key);
            if (addr.type == AppJury && addr.sub == 0)
                continue;
            name = addr.typeName();
            if (addr.type != AppDuvuv)
                name += QLatin1Char('_') + QString::number(addr.area);
            // The mean is taken per packet sent: 400 ms over 4 packets prints 0.100. With nothing
            // sent the field stays empty.
            if (e.sent != 0)
                delays = timeText(e.ackDelaySum / e.sent, 250) + QLatin1Char('/') + timeText(e.ackDelayMax, 500);
        }

        QString sending = e.sent ? QString::asprintf("%d/", e.sent) : QStringLiteral("-/");
        sending += e.resent ? QString::asprintf("<b>%d</b>/", e.resent) : QStringLiteral("-/");
        sending += e.failed ? redBoldNumber(e.failed) : QStringLiteral("-");

        QString receiving = e.received ? QString::asprintf("%d/", e.received) : QStringLiteral("-/");
        receiving += e.duplicates ? redBoldNumber(e.duplicates) : QStringLiteral("-");
        receiving += QStringLiteral("&nbsp;&nbsp;");
        receiving += e.pongs ? QString::number(e.pongs) : redBoldNumber(0);

        QString delivery;
        if (e.received != 0)
            delivery = timeText(e.procTimeSum / e.received, 150) + QLatin1Char('/') + timeText(e.procTimeMax, 250);

        qDebug("%s:\t %s   %s \t%s %s", qPrintable(name), qPrintable(sending), qPrintable(delays),
               qPrintable(receiving), qPrintable(delivery));
    }
}
