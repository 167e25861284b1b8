// The web update of record sets against a local server: a complete reply,
// a short one, connection and HTTP errors, a server whose certificate is not
// trusted, reply lines that must not be taken, and the two best-list tabs
// taking their own column of one reply.
#include "core/helpers.h"
#include "core/siteaddresses.h"
#include "httptestserver.h"
#include "records/duvuvbuiltinrecords.h"
#include "recordsbed.h"
#include "testsupport.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include "testmain.h"

namespace tst_recordsupdate {

namespace {

// Checks how record sets are updated from a web list, with a local server in place of the real
// one. The helpers build a reply whose values can be worked out again from discipline, age class
// and gender, so that a test can tell whether each value reached its own cell. A test queues an
// answer, points a tab at the server and lets runUpdate click the button and wait; it then looks
// at the prompts, the stored cells and the update date. Two tests also feed text straight to
// processResponse, which returns the number of lines taken.
const int disciplines[] = {1, 2, 4, 5, 6, 7};

// Joins discipline and category as the reply spells them: discipline 2, class 6, gender 2 gives
// "2er Kunst Juniorinnen". A class other than 7 or 6 is named as pupils.
QString replyName(int diszi, int ak, int gender)
{
    static const QHash<int, QString> prefixes{{1, "1er Kunst"}, {2, "2er Kunst"},  {4, "4er Kunst"},
                                              {5, "4er Einrad"}, {6, "6er Kunst"}, {7, "6er Einrad"}};
    QString category;
    if (ak == 7)
        category = gender == 2 ? QStringLiteral("Elite Frauen") : QStringLiteral("Elite");
    else if (ak == 6)
        category = gender == 2 ? QStringLiteral("Juniorinnen") : QStringLiteral("Junioren");
    else
        category = gender == 2 ? QStringLiteral("Schülerinnen") : QStringLiteral("Schüler");
    return prefixes.value(diszi) + QLatin1Char(' ') + category;
}

// The test value of a cell in hundredths.
int cellValue(int diszi, int ak, int gender)
{
    // Differs for each cell in use, so a value stored in the wrong cell is noticed. Discipline 1,
    // class 7, gender 1 gives 10000 + 1000 + 700 + 10 = 11710, or 117.10 points.
    return 10000 + diszi * 1000 + ak * 100 + gender * 10;
}

QString points(int hundredths)
{
    // Writes a decimal comma and always two decimals: 11710 becomes "117,10".
    return QString::asprintf("%d,%02d", hundredths / 100, hundredths % 100);
}

// One line per cell, name|value|value - 5 points; limit: at most so many.
QByteArray reply(int limit = 1000)
{
    QStringList lines;
    for (int diszi : disciplines) {
        for (int ak = 7; ak >= 5; --ak) {
            // Disciplines 6 and 7 have one gender row, the others two, so the full reply has 4 * 3
            // * 2 + 2 * 3 = 30 lines. The order matters for a limit: the first five lines are
            // discipline 1 with both genders of classes 7 and 6, then gender 1 of class 5.
            for (int gender = 1; gender <= ((diszi == 6 || diszi == 7) ? 1 : 2); ++gender) {
                const int value = cellValue(diszi, ak, gender);
                lines << replyName(diszi, ak, gender) + QLatin1Char('|') + points(value) + QLatin1Char('|')
                             + points(value - 500);
            }
        }
    }
    return lines.mid(0, limit).join(QLatin1Char('\n')).toUtf8();
}

QPushButton* updateButton(QWidget& tab)
{
    for (QPushButton* b : tab.findChildren<QPushButton*>()) {
        if (b->text() == QLatin1String("Update"))
            return b;
    }
    return nullptr;
}

int storedHundredths(DuvuvRecordsBase& set, int diszi, int ak, int gender)
{
    // The cast cuts off decimals and does not round.
    return int(set.getValue(diszi, ak, gender) * 100.0);
}

} // namespace

class TestRecordsUpdate : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void completeReply();
    void shortReply();
    void failures_data();
    void failures();
    void untrustedServer();
    void rejectedLines();
    void bestListColumns();
    void bestListUpdate();

private:
    // Clicks Update of the tab and waits for the reply.
    void runUpdate(DuvuvRecordsBase& tab);

    // Made in init and deleted in cleanup, which Qt Test runs around each test function and each
    // data row, so no test sees another's cells or requests.
    RecordsBed* bed = nullptr;
    HttpTestServer* server = nullptr;
};

void TestRecordsUpdate::init()
{
    bed = new RecordsBed;
    QVERIFY(bed->open(QStringLiteral("update")));
    server = new HttpTestServer;
    QVERIFY(server->start());
    // Set before a test creates its tabs: bestListUpdate gives its tabs no address of their own
    // and expects the request at this path.
    setSiteAddress(Site::BestListUpdate, server->url(QStringLiteral("/WJB_Velto.php")).toString());
}

void TestRecordsUpdate::cleanup()
{
    // The address still names the server deleted next, and it is kept outside the bed, so it has
    // to be replaced here.
    setSiteAddress(Site::BestListUpdate, QString());
    delete server;
    server = nullptr;
    delete bed;
    bed = nullptr;
}

// The button is disabled while a request runs, and its return to enabled is taken as the end of
// the update. The check right after the click runs before any event is processed, so the tab must
// disable the button within the click itself. A failed QVERIFY leaves only this helper; the
// calling test goes on.
void TestRecordsUpdate::runUpdate(DuvuvRecordsBase& tab)
{
    QPushButton* button = updateButton(tab);
    QVERIFY(button);
    QVERIFY(button->isEnabled());
    button->click();
    QVERIFY(!button->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 10000);
}

void TestRecordsUpdate::completeReply()
{
    server->queueAnswer(200, reply());
    DuvuvRecordsBase set(QStringLiteral("Web"), nullptr, &bed->office.db, nullptr);
    set.setUpdateURL(server->url(QStringLiteral("/list")).toString());
    set.buildTab();

    PromptRecorder prompts;
    runUpdate(set);
    QVERIFY(prompts.prompts.isEmpty());
    QCOMPARE(server->requests.size(), 1);
    QCOMPARE(server->requests.first().method, QByteArray("GET"));
    QCOMPARE(server->requests.first().target, QByteArray("/list"));
    for (int diszi : disciplines) {
        for (int ak = 5; ak <= 7; ++ak) {
            for (int gender = 1; gender <= ((diszi == 6 || diszi == 7) ? 1 : 2); ++gender)
                QCOMPARE(storedHundredths(set, diszi, ak, gender), cellValue(diszi, ak, gender));
        }
    }
    QCOMPARE(set.getDate(true), QDate::currentDate());
}

// The full list after the NUL byte makes the test sharp: if it were read, all cells would be
// filled and no box would appear. The separator needs its explicit length of 2, as a plain C
// string would end at the NUL.
void TestRecordsUpdate::shortReply()
{
    // Cut at a NUL byte: what follows it is not read.
    server->queueAnswer(200, reply(5) + QByteArray("\n\0", 2) + reply());
    DuvuvRecordsBase set(QStringLiteral("Web"), nullptr, &bed->office.db, nullptr);
    set.setUpdateURL(server->url(QStringLiteral("/list")).toString());
    set.buildTab();

    PromptRecorder prompts;
    runUpdate(set);
    QCOMPARE(prompts.prompts.size(), 1);
    const UserPrompt& box = prompts.prompts.first();
    QCOMPARE(box.title, QStringLiteral("Update"));
    QCOMPARE(box.icon, int(QMessageBox::Critical));
    QCOMPARE(box.buttons, int(QMessageBox::Ok));
    QVERIFY(box.text.startsWith(QLatin1String("Es ist ein <b>Verbindungsfehler zum update server</b> aufgetreten:<br><br><b>")));
    QVERIFY2(box.text.contains(QStringLiteral("nicht vollständig aktualisiert")), qPrintable(box.text));
    // The five lines taken stay, with today as update date.
    QCOMPARE(storedHundredths(set, 1, 7, 1), cellValue(1, 7, 1));
    QCOMPARE(storedHundredths(set, 1, 5, 1), cellValue(1, 5, 1));
    // Class 5, gender 2 would have been the sixth line. 1000, or 10.00 points, is what a cell
    // without a stored value reads as.
    QCOMPARE(storedHundredths(set, 1, 5, 2), 1000);
    QCOMPARE(set.getDate(true), QDate::currentDate());
}

void TestRecordsUpdate::failures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    // Status 0 is no HTTP status; it tells the test to close the server so that the connection is
    // refused.
    QTest::newRow("refused") << 0 << "refused";
    QTest::newRow("not found") << 404 << "Not Found";
    QTest::newRow("server error") << 500 << "Internal Server Error";
}

void TestRecordsUpdate::failures()
{
    QFETCH(int, status);
    QFETCH(QString, error);

    // Taken while the server still listens, as the refused case closes it next. The HTTP error
    // cases send the complete list as their body, so stored cells would show that an error reply
    // had been used.
    QUrl address = server->url(QStringLiteral("/list"));
    if (status == 0)
        server->close();
    else
        server->queueAnswer(status, reply());
    DuvuvRecordsBase set(QStringLiteral("Web"), nullptr, &bed->office.db, nullptr);
    set.setUpdateURL(address.toString());
    set.buildTab();

    PromptRecorder prompts;
    runUpdate(set);
    QCOMPARE(prompts.prompts.size(), 1);
    QVERIFY2(prompts.prompts.first().text.contains(error, Qt::CaseInsensitive),
             qPrintable(prompts.prompts.first().text));
    QVERIFY(prompts.prompts.first().text.contains(QLatin1String("Verbindungsfehler")));
    // Cell keys end in discipline, class and gender, as in RecordWeb_272. None may have been
    // written, and the date stays at the one a set has before its first update.
    QVERIFY(bed->stored().keys().filter(QRegularExpression(QStringLiteral("_\\d\\d\\d$"))).isEmpty());
    QCOMPARE(set.getDate(true), QDate(2000, 1, 1));
}

void TestRecordsUpdate::untrustedServer()
{
    HttpTestServer tls(HttpTestServer::Tls);
    QVERIFY(tls.start());
    tls.queueAnswer(200, reply());
    DuvuvRecordsBase set(QStringLiteral("Web"), nullptr, &bed->office.db, nullptr);
    set.setUpdateURL(tls.url(QStringLiteral("/list")).toString());
    QVERIFY(set.getUpdateURL().startsWith(QLatin1String("https://")));
    set.buildTab();

    PromptRecorder prompts;
    runUpdate(set);
    QCOMPARE(prompts.prompts.size(), 1);
    QCOMPARE(prompts.prompts.first().title, QStringLiteral("Update"));
    // The connection is given up during the TLS handshake, so no HTTP request arrives and the
    // queued answer stays unsent.
    QCOMPARE(tls.requests.size(), 0);
    QVERIFY(bed->stored().keys().filter(QRegularExpression(QStringLiteral("_\\d\\d\\d$"))).isEmpty());
    QCOMPARE(set.getDate(true), QDate(2000, 1, 1));
}

void TestRecordsUpdate::rejectedLines()
{
    // Two of the ten lines are taken, those with exactly 10,00 and 300.00: both limits are
    // inclusive, and a decimal point serves as well as a comma. The others fail for values outside
    // the limits (0, 9,99, 300,01 and 1.18), for a women's category in disciplines 6 and 7, for a
    // name that does not begin with the discipline, or for a missing value.
    const QString lines = QStringLiteral("1er Kunst Elite|0\n"
                                         "1er Kunst Elite Frauen|9,99\n"
                                         "2er Kunst Elite|300,01\n"
                                         "6er Kunst Elite Frauen|150,00\n"
                                         "6er Einrad Juniorinnen|150,00\n"
                                         "1er Kunst Junioren|1.18\n"
                                         "Schüler 1er|120,00\n"
                                         "2er Kunst Junioren|10,00\n"
                                         "2er Kunst Elite Frauen|300.00\n"
                                         "4er Kunst Schüler\n");
    DuvuvRecordsBase set(QStringLiteral("Web"), nullptr, &bed->office.db, nullptr);
    QCOMPARE(set.processResponse(lines), 2);
    QCOMPARE(bed->stored().keys().filter(QRegularExpression(QStringLiteral("_\\d\\d\\d$"))),
             (QStringList{"RecordWeb_261", "RecordWeb_272"}));
    // 10.00 is also what an empty cell reads as, so it is the key list above that proves this line
    // was stored.
    QCOMPARE(storedHundredths(set, 2, 6, 1), 1000);
    QCOMPARE(storedHundredths(set, 2, 7, 2), 30000);

    // Through the web: the rejected lines count as missing.
    server->queueAnswer(200, lines.toUtf8());
    set.setUpdateURL(server->url().toString());
    set.buildTab();
    PromptRecorder prompts;
    runUpdate(set);
    QCOMPARE(prompts.prompts.size(), 1);
    QVERIFY(prompts.prompts.first().text.contains(QStringLiteral("unvollständig")));
}

void TestRecordsUpdate::bestListColumns()
{
    DuvuvWBRecords wb(nullptr, &bed->office.db, nullptr);
    DuvuvWjbRecords wjb(nullptr, &bed->office.db, nullptr, "WJB");
    // The first tab takes the first value, the second tab the second. The line without a second
    // separator is taken by neither; the one that ends in a separator gives the first tab 140,00
    // and the second nothing.
    const QString lines = QStringLiteral("1er Frauen|190,50|185,10\n1er Elite|150,00\n2er Elite|140,00|");
    QCOMPARE(wb.processResponse(lines), 2);
    QCOMPARE(wjb.processResponse(lines), 1);
    QCOMPARE(storedHundredths(wb, 1, 7, 2), 19050);
    QCOMPARE(storedHundredths(wjb, 1, 7, 2), 18510);
    QCOMPARE(storedHundredths(wb, 1, 7, 1), 1000);
    QCOMPARE(storedHundredths(wjb, 1, 7, 1), 1000);
    QCOMPARE(storedHundredths(wb, 2, 7, 1), 14000);
    QCOMPARE(storedHundredths(wjb, 2, 7, 1), 1000);

    // The cell of the tab shows the new value.
    QLabel* cell = nullptr;
    // Value labels carry their combined ID as a property. On other labels the property is missing
    // and toInt yields 0.
    for (QLabel* label : wb.findChildren<QLabel*>()) {
        if (label->property("combinedID").toInt() == makeCombinedID(1, 2, 7))
            cell = label;
    }
    QVERIFY(cell);
    QCOMPARE(cell->text(), QString::fromLatin1(formatPoints(19050)));
}

void TestRecordsUpdate::bestListUpdate()
{
    // One answer per tab, as each tab sends its own request.
    server->queueAnswer(200, reply());
    server->queueAnswer(200, reply());
    DuvuvWBRecords wb(nullptr, &bed->office.db, nullptr);
    DuvuvWjbRecords wjb(nullptr, &bed->office.db, nullptr, "WJB");
    PromptRecorder prompts;
    runUpdate(wb);
    runUpdate(wjb);
    QVERIFY(prompts.prompts.isEmpty());
    QCOMPARE(server->requests.size(), 2);
    QCOMPARE(server->requests.at(1).target, QByteArray("/WJB_Velto.php"));
    QCOMPARE(storedHundredths(wb, 4, 6, 1), cellValue(4, 6, 1));
    // The second column is 5 points lower: 14610 - 500 = 14110 for this cell. A tab that read the
    // wrong column would be off by exactly that.
    QCOMPARE(storedHundredths(wjb, 4, 6, 1), cellValue(4, 6, 1) - 500);
    QCOMPARE(storedHundredths(wjb, 7, 5, 1), cellValue(7, 5, 1) - 500);
    QCOMPARE(wb.getDate(true), QDate::currentDate());
    QCOMPARE(wjb.getDate(true), QDate::currentDate());
}

JORV_TEST_MAIN(TestRecordsUpdate)

} // namespace tst_recordsupdate
#include "tst_recordsupdate.moc"
