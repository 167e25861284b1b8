/*
 * Queries a calendar reader against a local test server and checks what it asks for and what it
 * makes of the answer. Each row gets a fresh server, whose address replaces that of the calendar,
 * so no request leaves the machine. The server returns prepared JSON, the reader filters it by
 * date and groups it by nation, and a Collector writes each delivered group down as a short text.
 * Where an answer delivers nothing, the tests wait for a line in the debug log instead of a
 * signal.
 */
#include "core/siteaddresses.h"
#include "frame/httpcompetitionreader.h"
#include "frame/httpengine.h"
#include "httptestserver.h"
#include "testsupport.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QtTest>
#include "testmain.h"

namespace tst_httpcompetitionreader {

namespace {

// The middle of the dates used here: record() takes it by default, and the queries are laid around
// it, so the grouping does not depend on the current date.
const QDate day(2026, 5, 10);

QJsonObject record(const QString& nation, const QString& name, const QDate& date = day,
                   const QString& place = QStringLiteral("Halle"), const QString& source = QString())
{
    QJsonObject object{ { "name", name },       { "place", place },
                        { "nation", nation },   { "url", "https://example.org/" + name },
                        { "source", source } };
    // An invalid date leaves the key out altogether. A key with the value null is another case and
    // is built by hand in the data rows.
    if (date.isValid())
        object.insert(QStringLiteral("date"), date.toString(Qt::ISODate));
    return object;
}

QByteArray json(const QJsonArray& array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// Every delivered group as "nation:name,name"; the nation of an empty group
// is left empty.
class Collector : public QObject
{
public:
    explicit Collector(HttpCompetitionReader& reader)
    {
        // With the collector as context, the connection ends when the collector is destroyed.
        connect(&reader, &HttpCompetitionReader::competitionsReceived, this,
                [this](QList<HttpCompetition>& result) {
                    QStringList names;
                    for (const HttpCompetition& competition : qAsConst(result))
                        names << competition.name;
                    // Takes the nation from the first record alone. Two German records a and c
                    // read "GER:a,c", an empty group reads ":".
                    groups << (result.isEmpty() ? QString() : result.first().nation) + QLatin1Char(':')
                                  + names.join(QLatin1Char(','));
                    records += result;
                });
    }
    QStringList groups;
    // The records of all groups in one list, for tests that look at single fields.
    QList<HttpCompetition> records;
};

} // namespace

class TestHttpCompetitionReader : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void queryAddress_data();
    void queryAddress();
    void answerGroups_data();
    void answerGroups();
    void recordFields();
    void partialDataNotice();
    void errorWithoutJsonDeliversNothing();
    void newQueryReplacesRange();
    void pictureFromLanguageFolder();

private:
    HttpTestServer* server = nullptr;
};

void TestHttpCompetitionReader::initTestCase()
{
    // The size of 8 by 5 is what pictureFromLanguageFolder() recognises the picture by.
    QImage flag(8, 5, QImage::Format_RGB32);
    flag.fill(Qt::black);
    QVERIFY(QDir().mkpath(QStringLiteral("DE")));
    QVERIFY(flag.save(QStringLiteral("DE/flag.png")));
}

void TestHttpCompetitionReader::init()
{
    // A new server for each row, so its list of requests starts empty.
    server = new HttpTestServer;
    QVERIFY(server->start());
    server->defaultAnswer.body = "[]";
    // Comes after start(), because the address belongs to the running server.
    setSiteAddress(Site::CalendarQuery, server->url(QStringLiteral("/kalender/termine.php")).toString());
}

void TestHttpCompetitionReader::cleanup()
{
    // The engine stops before the server goes, so no request is still running against a deleted
    // server.
    HttpEngine::instance()->quit();
    setSiteAddress(Site::CalendarQuery, QString());
    delete server;
    server = nullptr;
    // Gives pending events a turn before the next row begins.
    QTest::qWait(0);
}

void TestHttpCompetitionReader::queryAddress_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("until");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");

    const QDate today = QDate::currentDate();
    // A missing end is filled in around the one given. Without dates the range is yesterday to
    // tomorrow; from 10 May alone it runs to the 12th, up to 10 May alone it starts on the 8th.
    // Each of these spans three days.
    QTest::newRow("no dates") << QDate() << QDate() << today.addDays(-1) << today.addDays(1);
    QTest::newRow("first day only") << day << QDate() << day << QDate(2026, 5, 12);
    QTest::newRow("last day only") << QDate() << day << QDate(2026, 5, 8) << day;
    QTest::newRow("both days") << QDate(2026, 5, 1) << QDate(2026, 6, 30) << QDate(2026, 5, 1)
                               << QDate(2026, 6, 30);
}

void TestHttpCompetitionReader::queryAddress()
{
    QFETCH(QDate, from);
    QFETCH(QDate, until);
    QFETCH(QDate, first);
    QFETCH(QDate, last);

    HttpTrelvanReader reader;
    reader.query(from, until);
    QTRY_COMPARE(server->requests.size(), 1);

    // Compared as a whole, so the order of the two parameters and the form of the dates are fixed,
    // for example FROM=2026-05-01&UNTIL=2026-06-30.
    const QByteArray expected = "/kalender/termine.php?FROM=" + first.toString("yyyy-MM-dd").toLatin1()
                                + "&UNTIL=" + last.toString("yyyy-MM-dd").toLatin1();
    QCOMPARE(server->requests.at(0).target, expected);
    QCOMPARE(server->requests.at(0).method, QByteArray("GET"));
}

void TestHttpCompetitionReader::answerGroups_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QString>("debugLine");

    const QString source = QLatin1String(HttpTrelvanReader::resultsSource);
    // An empty answer still delivers one empty group, so a listener learns that the query is over.
    QTest::newRow("empty array") << QByteArray("[]") << QStringList{ ":" } << "isArray: 1 count 0";
    // Groups follow the first record of each nation: c joins a although b stands between them.
    QTest::newRow("nations in order of appearance")
        << json({ record("GER", "a"), record("FRA", "b"), record("GER", "c"), record("SUI", "d") })
        << QStringList{ "GER:a,c", "FRA:b", "SUI:d" } << "isArray: 1 count 4";
    // The nation becomes INT when three things meet: nation GER, "(INT)" in the place, and the
    // source of the results platform. The next two rows each break one of them and keep the
    // nation; small letters in "(int)" do not count either.
    QTest::newRow("international from the results platform")
        << json({ record("GER", "a", day, "Halle (INT)", source), record("GER", "b") })
        << QStringList{ "INT:a", "GER:b" } << QString();
    QTest::newRow("international mark from another source")
        << json({ record("GER", "a", day, "Halle (INT)", "Kalender"), record("GER", "b", day, "Halle (int)", source) })
        << QStringList{ "GER:a,b" } << QString();
    QTest::newRow("international mark outside Germany")
        << json({ record("AUT", "a", day, "Halle (INT)", source) }) << QStringList{ "AUT:a" } << QString();
    QJsonObject nullDate = record("FRA", "null date");
    nullDate.insert(QStringLiteral("date"), QJsonValue());
    // The log counts 3 elements, as they arrive; the two without a date are dropped before
    // grouping and leave no group for SUI or FRA.
    QTest::newRow("elements without date")
        << json({ record("SUI", "no date", QDate()), nullDate, record("GER", "a") })
        << QStringList{ "GER:a" } << "isArray: 1 count 3";
    // With nothing left, the outcome is the same as for an empty array.
    QTest::newRow("only elements without date")
        << json({ record("SUI", "no date", QDate()) }) << QStringList{ ":" } << QString();
    // The query covers 9 to 11 May, both included. The record of 12 May is dropped, but its nation
    // keeps a group, now empty; a missing date leaves none.
    QTest::newRow("one day after the range")
        << json({ record("GER", "a"), record("FRA", "late", day.addDays(2)), record("GER", "b", day.addDays(1)) })
        << QStringList{ "GER:a,b", ":" } << QString();
    QTest::newRow("one day before the range")
        << json({ record("GER", "early", day.addDays(-2)) }) << QStringList{ ":" } << QString();
    // A date that is not in ISO form drops the record, and the other one of the same nation stays.
    QTest::newRow("unreadable date")
        << json({ record("GER", "a"), QJsonObject{ { "date", "10.05.2026" }, { "nation", "GER" }, { "name", "b" } } })
        << QStringList{ "GER:a" } << QString();
    // A missing nation forms a group of its own under the empty name.
    QTest::newRow("empty nation") << json({ record("", "a"), record("GER", "b") })
                                  << QStringList{ ":a", "GER:b" } << QString();
    // No group at all here, not even an empty one: an answer in the wrong form delivers nothing.
    QTest::newRow("not an array") << QByteArray("{\"date\":\"2026-05-10\"}") << QStringList()
                                  << "JSON data ok, but not an array --> wrong format";
    QTest::newRow("invalid JSON") << QByteArray("[{\"date\":") << QStringList() << "error parsing data";
}

void TestHttpCompetitionReader::answerGroups()
{
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, groups);
    QFETCH(QString, debugLine);

    server->defaultAnswer.body = answer;
    HttpTrelvanReader reader;
    Collector collector(reader);
    // Has to exist before the query, or the lines of the answer would be missed.
    DebugLog log;
    reader.query(day.addDays(-1), day.addDays(1));
    // Waits for the log and not for a group, since two of the rows expect none.
    QTRY_VERIFY(log.has(QStringLiteral("HttpEngine::httpResponse finished error=0")));

    QCOMPARE(collector.groups, groups);
    // Rows with an empty text do not check the log.
    if (!debugLine.isEmpty()) {
        const QStringList lines = log.lines();
        const bool logged = std::any_of(lines.cbegin(), lines.cend(),
                                        [&](const QString& line) { return line.contains(debugLine); });
        QVERIFY2(logged, qPrintable(lines.join('\n')));
    }
}

void TestHttpCompetitionReader::recordFields()
{
    // Written out by hand to add an unknown key and a name with angle brackets: the first is
    // ignored, the second must arrive unchanged.
    server->defaultAnswer.body =
        R"([{"date":"2026-05-10","name":"Pokal <der> Stadt","place":"Sporthalle Nord",)"
        R"("nation":"GER","url":"https://example.org/pokal","source":"x","extra":1}])";
    HttpTrelvanReader reader;
    Collector collector(reader);
    // A range of one day includes that day.
    reader.query(day, day);
    QTRY_COMPARE(collector.records.size(), 1);

    const HttpCompetition& competition = collector.records.at(0);
    QCOMPARE(competition.date, day);
    QCOMPARE(competition.name, QStringLiteral("Pokal <der> Stadt"));
    QCOMPARE(competition.place, QStringLiteral("Sporthalle Nord"));
    QCOMPARE(competition.nation, QStringLiteral("GER"));
    QCOMPARE(competition.url, QStringLiteral("https://example.org/pokal"));
}

void TestHttpCompetitionReader::partialDataNotice()
{
    // An error status with readable JSON: the records are delivered all the same, together with a
    // notice that some are missing.
    server->defaultAnswer.status = 500;
    server->defaultAnswer.body = json({ record("GER", "a"), record("FRA", "b") });
    // One attempt only, so the error counts as final right away.
    HttpEngine::instance()->setMaxAttempts(1);
    HttpTrelvanReader reader;
    Collector collector(reader);
    PromptRecorder recorder;

    // Shown for both groups while the box stays unticked.
    reader.query(day, day);
    QTRY_COMPARE(collector.groups.size(), 2);
    // One notice for each group, so two nations mean two prompts.
    QCOMPARE(recorder.prompts.size(), 2);
    const UserPrompt& prompt = recorder.prompts.at(0);
    QCOMPARE(prompt.title, QStringLiteral("CompetitionReader"));
    QCOMPARE(prompt.text, QStringLiteral("Es konnten nicht alle Daten von <b>Trelvan</b> gelesen werden."));
    QCOMPARE(prompt.checkBoxText, QStringLiteral("nicht erneut informieren."));
    QCOMPARE(prompt.checkBoxChecked, false);
    QCOMPARE(prompt.buttons, int(QMessageBox::Ok));
    QCOMPARE(collector.groups, (QStringList{ "GER:a", "FRA:b" }));

    // Ticked at the first group: never again for this reader.
    UserAnswer ticked;
    ticked.button = QMessageBox::Ok;
    ticked.checked = true;
    recorder.queueAnswer(ticked);
    reader.query(day, day);
    QTRY_COMPARE(collector.groups.size(), 4);
    // One more prompt, not two: the tick at the first group already silences the second group of
    // the same answer.
    QCOMPARE(recorder.prompts.size(), 3);
    reader.query(day, day);
    QTRY_COMPARE(collector.groups.size(), 6);
    // The groups keep coming, only the notice stays away.
    QCOMPARE(recorder.prompts.size(), 3);
}

void TestHttpCompetitionReader::errorWithoutJsonDeliversNothing()
{
    server->defaultAnswer.status = 404;
    server->defaultAnswer.body = "<html>not found</html>";
    HttpEngine::instance()->setMaxAttempts(1);
    HttpTrelvanReader reader;
    Collector collector(reader);
    PromptRecorder recorder;
    DebugLog log;
    reader.query(day, day);
    // 203 is the code of Qt for content not found, which a status of 404 leads to.
    QTRY_VERIFY(log.has(QStringLiteral("HttpEngine::httpResponse finished error=203")));

    QVERIFY(collector.groups.isEmpty());
    // The notice goes with delivered records; without any there is no prompt.
    QVERIFY(recorder.prompts.isEmpty());
}

void TestHttpCompetitionReader::newQueryReplacesRange()
{
    HttpTestServer::Answer slow;
    slow.delay = 300;
    slow.body = json({ record("GER", "old range", day), record("GER", "new range", day.addDays(10)) });
    // Meant for the first request, which is answered 300 ms late, when the second query has
    // already set its own range. The second request gets the default answer with the same records.
    server->queueAnswer(slow);
    server->defaultAnswer.body = slow.body;
    HttpTrelvanReader reader;
    Collector collector(reader);
    reader.query(day, day);
    reader.query(day.addDays(10), day.addDays(10));

    QTRY_COMPARE(collector.groups.size(), 2);
    // Both answers are filtered by the range in force on arrival, 20 May, so the late one also
    // drops "old range".
    QCOMPARE(collector.groups, (QStringList{ "GER:new range", "GER:new range" }));
    // The first request is not called off; two groups arrive from two requests.
    QCOMPARE(server->requests.size(), 2);
}

void TestHttpCompetitionReader::pictureFromLanguageFolder()
{
    HttpTrelvanReader reader;
    QCOMPARE(reader.name(), QStringLiteral("Trelvan"));
    // Matches the flag that initTestCase() saved in the folder DE.
    QCOMPARE(reader.icon().size(), QSize(8, 5));
}

JORV_TEST_MAIN(TestHttpCompetitionReader)

} // namespace tst_httpcompetitionreader
#include "tst_httpcompetitionreader.moc"
