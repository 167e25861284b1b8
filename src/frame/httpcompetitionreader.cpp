/*
 * Fetches a calendar as JSON and turns it into records that are filtered and emitted group by
 * group. query() fixes the date range, clears the partial-data flag and sends the request. The
 * answer comes back to dataFromHttp(), which parses it, collects the records by nation and passes
 * each group to sendCompetitions() in the base class. That function reads the range and the flag
 * from the members the earlier steps have set.
 */
#include "httpcompetitionreader.h"

#include "core/programfolder.h"
#include "core/siteaddresses.h"
#include "core/usermessages.h"
#include "httpengine.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QNetworkReply>
#include <QStringList>

namespace {

const char dateFormat[] = "yyyy-MM-dd";

HttpCompetition competitionFromJson(const QJsonObject& object)
{
    HttpCompetition competition;
    // A missing key gives an empty string, and a text not in this form gives a null date; the
    // record is still returned and is judged later by inRange().
    competition.date = QDate::fromString(object.value(QLatin1String("date")).toString(),
                                         QLatin1String(dateFormat));
    competition.name = object.value(QLatin1String("name")).toString();
    competition.place = object.value(QLatin1String("place")).toString();
    competition.nation = object.value(QLatin1String("nation")).toString();
    competition.url = object.value(QLatin1String("url")).toString();
    // An international event that the federation's results platform lists
    // under the organiser's nation.
    if (competition.place.contains(QLatin1String("(INT)"))
        && competition.nation == QLatin1String("GER")
        && object.value(QLatin1String("source")).toString()
               == QLatin1String(HttpTrelvanReader::resultsSource)) {
        // This happens before the records are grouped, so the event lands in the "INT" group and
        // not among the German ones.
        competition.nation = QStringLiteral("INT");
    }
    return competition;
}

} // namespace

void HttpCompetitionReader::sendCompetitions(QList<HttpCompetition>& list)
{
    if (m_partialData && !m_dontTellAgain) {
        UserPrompt prompt;
        prompt.title = QStringLiteral("CompetitionReader");
        prompt.text = tr("Es konnten nicht alle Daten von <b>%1</b> gelesen werden.")
                          .arg(name().toHtmlEscaped());
        prompt.icon = QMessageBox::Information;
        prompt.checkBoxText = tr("nicht erneut informieren.");
        m_dontTellAgain = askUser(prompt).checked;
    }
    QList<HttpCompetition> kept;
    for (const HttpCompetition& competition : qAsConst(list)) {
        if (inRange(competition.date))
            kept.append(competition);
    }
    emit competitionsReceived(kept);
}

bool HttpCompetitionReader::inRange(const QDate& date) const
{
    // Both bounds are inclusive. As soon as one is set, a null or invalid date fails; with neither
    // set it passes.
    if (!m_from.isNull() && !(date.isValid() && date >= m_from))
        return false;
    if (!m_until.isNull() && !(date.isValid() && date <= m_until))
        return false;
    return true;
}

const char HttpTrelvanReader::portalName[] = "Trelvan";
const char HttpTrelvanReader::resultsSource[] = "TrelvanErgebnisdienst";

QUrl HttpTrelvanReader::calendarAddress()
{
    return QUrl(siteAddress(Site::CalendarQuery));
}

HttpTrelvanReader::HttpTrelvanReader()
{
    m_icon = QPixmap(languagePath(QStringLiteral("DE/flag.png")));
}

QString HttpTrelvanReader::name()
{
    return QLatin1String(portalName);
}

void HttpTrelvanReader::query(const QDate& from, const QDate& until)
{
    m_from = from;
    m_until = until;
    // The first day is settled before the last, which may be derived from it. On the 10th, a query
    // without bounds covers the 9th to the 11th; with only the 10th as last day it covers the 8th
    // to the 10th.
    if (m_from.isNull())
        m_from = m_until.isNull() ? QDate::currentDate().addDays(-1) : m_until.addDays(-2);
    if (m_until.isNull())
        m_until = m_from.addDays(2);
    m_partialData = false;
    // One arg() call with all three texts replaces them in a single pass, so a percent sign in the
    // address is not taken for a placeholder.
    const QUrl url(QStringLiteral("%1?FROM=%2&UNTIL=%3")
                       .arg(calendarAddress().toString(), m_from.toString(QLatin1String(dateFormat)),
                            m_until.toString(QLatin1String(dateFormat))));
    // The slot is named by a string in the form the SLOT macro yields, leading 1 included. The
    // compiler does not check it, so it must follow any change to the slot's name or parameter.
    HttpEngine::instance()->get(url, this, "1dataFromHttp(QNetworkReply *)");
}

void HttpTrelvanReader::dataFromHttp(QNetworkReply* reply)
{
    if (reply->error() != QNetworkReply::NoError)
        m_partialData = true;
    QJsonParseError parseError;
    // An aborted reply is closed and has nothing left to read.
    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qDebug("HttpTrelvanReader::dataFromHttp error parsing data %s",
               qPrintable(parseError.errorString()));
        return;
    }
    if (!document.isArray()) {
        qDebug("HttpTrelvanReader::dataFromHttp JSON data ok, but not an array --> wrong format");
        return;
    }
    const QJsonArray array = document.array();
    qDebug("HttpTrelvanReader::dataFromHttp isArray: %d count %d", 1, int(array.size()));

    // Groups in the order their nation first appears, records in answer order.
    QStringList nations;
    // A QHash has no dependable order, so the list beside it keeps the sequence of the groups.
    QHash<QString, QList<HttpCompetition>> groups;
    for (const QJsonValue& element : array) {
        const QJsonObject object = element.toObject();
        const QJsonValue date = object.value(QLatin1String("date"));
        // An element that is no object turns into an empty one and is dropped here too. A date
        // text that cannot be read passes this test, so a group may turn out empty after the
        // filtering.
        if (date.isUndefined() || date.isNull())
            continue;
        const HttpCompetition competition = competitionFromJson(object);
        if (!groups.contains(competition.nation))
            nations.append(competition.nation);
        groups[competition.nation].append(competition);
    }
    if (nations.isEmpty()) {
        QList<HttpCompetition> none;
        sendCompetitions(none);
        return;
    }
    for (const QString& nation : qAsConst(nations))
        sendCompetitions(groups[nation]);
}
