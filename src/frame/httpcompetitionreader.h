// Readers of web competition calendars. A reader asks one web source for the
// competitions of a date range and delivers them, grouped by nation, through
// competitionsReceived: once per group, filtered to the asked range (an
// answer without any usable competition is one empty group). The answer
// comes later through the event loop; a new query before it arrived only
// replaces the range with which the answer is filtered.
//
// An answer that came with a network error is delivered all the same; each
// delivered group then shows the notice "CompetitionReader" through askUser,
// until the user ticks its "nicht erneut informieren." box.
//
// HttpTrelvanReader reads the federation portal's calendar over HttpEngine.
// The answer is a JSON array of objects "date" ("yyyy-MM-dd"), "name",
// "place", "nation", "url" and "source"; it is untrusted input, and the
// records keep its texts as they came (whoever shows them escapes them).
#pragma once

#include <QDate>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QUrl>

class QNetworkReply;

// One competition of a web calendar.
struct HttpCompetition
{
    QDate date;                   // null when missing or unreadable
    QString name;
    QString place;
    QString nation;               // three-letter code, or "INT" for an international event
    QString url;                  // the competition's web page, may be empty
};

class HttpCompetitionReader : public QObject
{
    Q_OBJECT
public:
    HttpCompetitionReader() = default;

    // Shows the partial-data notice when due, keeps the records in the range
    // and emits competitionsReceived with them.
    void sendCompetitions(QList<HttpCompetition>& list);
    // On or after the first day and on or before the last day of the last
    // query; an unset bound does not limit.
    bool inRange(const QDate& date) const;

    // The source's picture (null when it has none).
    const QPixmap& icon() const { return m_icon; }

signals:
    // One group of competitions; the list lives only during the emission.
    void competitionsReceived(QList<HttpCompetition>& result);

public slots:
    // Display name of the source.
    virtual QString name() = 0;
    // Starts the lookup of the competitions from .. until.
    virtual void query(const QDate& from, const QDate& until) = 0;

protected:
    QDate m_from;
    QDate m_until;
    QPixmap m_icon;
    bool m_partialData = false;   // the answer being delivered came with a network error
    bool m_dontTellAgain = false; // the user switched the partial-data notice off
};

class HttpTrelvanReader : public HttpCompetitionReader
{
    Q_OBJECT
public:
    // The portal's display name and the federation results platform's name
    // in the answer's "source".
    static const char portalName[];
    static const char resultsSource[];

    // The portal's calendar query script (Site::CalendarQuery).
    static QUrl calendarAddress();

    HttpTrelvanReader();

    QString name() override;
    // Without a first day: yesterday, or two days before the last day;
    // without a last day: two days after the first.
    void query(const QDate& from, const QDate& until) override;

public slots:
    void dataFromHttp(QNetworkReply* reply);
};
