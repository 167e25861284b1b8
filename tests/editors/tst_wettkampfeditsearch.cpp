// The competition editor's search of the web calendar: the days around the
// chosen date, asked of a local calendar server; a day typed and not yet
// taken is taken first, a text that is no date stops the search.
#include "core/siteaddresses.h"
#include "editors/wettkampfedit.h"
#include "frame/httpcompetitionreader.h"
#include "frame/httpengine.h"
#include "frame/jorvdateedit.h"
#include "eventwatch.h"
#include "httptestserver.h"
#include "testsupport.h"
#include "typedinput.h"

#include <QApplication>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>
#include "testmain.h"

namespace tst_wettkampfeditsearch {

// Both tests point the calendar's address at a server of their own on this machine. That address
// and the HttpEngine are shared by the whole program, so each test ends by stopping the engine and
// clearing the address; otherwise the next test could ask a server that no longer exists.
class TestWettkampfEditSearch : public QObject
{
    Q_OBJECT

private slots:
    void searchCoversTwoDaysEachSide();
    void searchTakesTheTypedDay_data();
    void searchTakesTheTypedDay();
};

void TestWettkampfEditSearch::searchCoversTwoDaysEachSide()
{
    HttpTestServer server;
    QVERIFY(server.start());
    // An empty JSON array, a valid answer without competitions: the tests look at what was asked,
    // not at what is shown.
    server.defaultAnswer.body = "[]";
    setSiteAddress(Site::CalendarQuery, server.url(QStringLiteral("/kalender")).toString());
    PromptRecorder prompts;
    {
        // The search needs no database, so the editor gets none. The inner block destroys the
        // editor before the engine is stopped below.
        WettkampfEdit edit(nullptr, nullptr, false, false);
        const QDate day = QDate::currentDate().addDays(40);
        edit.findChild<JorvDateEdit*>(QStringLiteral("dateEdit"))->setDate(day);
        edit.findChild<QToolButton*>(QStringLiteral("searchButton"))->click();

        // The request arrives through the event loop some time after the click, so the check is
        // repeated until it is there or time runs out.
        QTRY_COMPARE(server.requests.size(), 1);
        // Two days to each side, both in ISO form: for 14 May 2030 the address ends in
        // ?FROM=2030-05-12&UNTIL=2030-05-16.
        const QByteArray range = "?FROM=" + day.addDays(-2).toString(Qt::ISODate).toLatin1()
                                 + "&UNTIL=" + day.addDays(2).toString(Qt::ISODate).toLatin1();
        QVERIFY2(server.requests.at(0).target.endsWith(range), server.requests.at(0).target.constData());

        // The calendar window is made once and kept.
        edit.findChild<QToolButton*>(QStringLiteral("searchButton"))->click();
        QTRY_COMPARE(server.requests.size(), 2);
        QCOMPARE(edit.findChildren<QDialog*>().size(), 1);
    }
    HttpEngine::instance()->quit();
    setSiteAddress(Site::CalendarQuery, QString());
    // Lets events still waiting run while the server exists; it goes away when the function
    // returns.
    QTest::qWait(0);
}

void TestWettkampfEditSearch::searchTakesTheTypedDay_data()
{
    QTest::addColumn<QString>("keys");     // typed over the whole day shown
    QTest::addColumn<QDate>("searched");   // invalid: refused, nothing searched

    // Two years ahead, so that the rows fail or pass for their form alone and never for lying
    // before today.
    const int year = QDate::currentDate().year() + 2;
    // A whole date that an editing key left, not taken yet.
    QTest::newRow("a date left by Delete") << QStringLiteral("14.5.%1 Home Delete").arg(year) << QDate(year, 5, 4);
    // Stops after two digits of the year, so the text is not yet a whole date.
    QTest::newRow("year unfinished") << QStringLiteral("14.5.20") << QDate();
    QTest::newRow("31 February") << QStringLiteral("31.2.%1").arg(year) << QDate();
}

void TestWettkampfEditSearch::searchTakesTheTypedDay()
{
    QFETCH(QString, keys);
    QFETCH(QDate, searched);
    HttpTestServer server;
    QVERIFY(server.start());
    server.defaultAnswer.body = "[]";
    setSiteAddress(Site::CalendarQuery, server.url(QStringLiteral("/kalender")).toString());
    PromptRecorder prompts;
    {
        WettkampfEdit edit(nullptr, nullptr, false, false);
        edit.show();
        QApplication::setActiveWindow(&edit);
        auto* date = edit.findChild<JorvDateEdit*>(QStringLiteral("dateEdit"));
        const QDate before = date->date();
        date->setFocus(Qt::TabFocusReason);
        QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
        // Typed text and named keys are separated by blanks. In the first row Home goes to the
        // start and Delete takes away the 1, so "14.5." becomes "4.5." and the search must use 4
        // May.
        pressKeys(date, keys);
        // Read before the click, to have the text the field must still show if the search is
        // refused.
        const QString typed = date->typedText();
        QVERIFY(!typed.isEmpty());
        // Starts to collect just before the click, so a GET line in it can only come from this
        // search.
        DebugLog sent;
        edit.findChild<QToolButton*>(QStringLiteral("searchButton"))->click();

        if (searched.isValid()) {
            QTRY_COMPARE(server.requests.size(), 1);
            const QByteArray range = "?FROM=" + searched.addDays(-2).toString(Qt::ISODate).toLatin1()
                                     + "&UNTIL=" + searched.addDays(2).toString(Qt::ISODate).toLatin1();
            QVERIFY2(server.requests.at(0).target.endsWith(range), server.requests.at(0).target.constData());
            // The click itself has taken the typed day, so the field and the search agree on the
            // date.
            QCOMPARE(date->date(), searched);
            QVERIFY(prompts.prompts.isEmpty());
        } else {
            QCOMPARE(prompts.prompts.size(), 1);
            QVERIFY2(prompts.prompts.first().text.startsWith(QStringLiteral("Im Feld <b>Tag</b> steht kein Datum")),
                     qPrintable(prompts.prompts.first().text));
            QCOMPARE(date->typedText(), typed);
            // A refused text changes nothing: the field keeps the text to correct, its date is the
            // one from before typing, and no calendar window has been made.
            QCOMPARE(date->date(), before);
            QVERIFY(edit.findChildren<QDialog*>().isEmpty());
            // Nothing was sent, nor is anything left to send later.
            QVERIFY(runQueued());
            // The log shows a request when it is sent, the server only once it has arrived, so
            // both are checked.
            QVERIFY(sent.lines().filter(QRegularExpression(QStringLiteral("^GET "))).isEmpty());
            QVERIFY(server.requests.isEmpty());
        }
    }
    HttpEngine::instance()->quit();
    setSiteAddress(Site::CalendarQuery, QString());
    QTest::qWait(0);
}

JORV_TEST_MAIN(TestWettkampfEditSearch)

} // namespace tst_wettkampfeditsearch
#include "tst_wettkampfeditsearch.moc"
