// The competition editor's search of the web calendar: the days around the
// chosen date, asked of a local calendar server.
#include "core/siteaddresses.h"
#include "editors/wettkampfedit.h"
#include "frame/httpcompetitionreader.h"
#include "frame/httpengine.h"
#include "frame/jorvdateedit.h"
#include "httptestserver.h"
#include "testsupport.h"

#include <QToolButton>
#include <QtTest>
#include "testmain.h"

namespace tst_wettkampfeditsearch {

class TestWettkampfEditSearch : public QObject
{
    Q_OBJECT

private slots:
    void searchCoversTwoDaysEachSide();
};

void TestWettkampfEditSearch::searchCoversTwoDaysEachSide()
{
    HttpTestServer server;
    QVERIFY(server.start());
    server.defaultAnswer.body = "[]";
    setSiteAddress(Site::CalendarQuery, server.url(QStringLiteral("/kalender")).toString());
    PromptRecorder prompts;
    {
        WettkampfEdit edit(nullptr, nullptr, false, false);
        const QDate day = QDate::currentDate().addDays(40);
        edit.findChild<JorvDateEdit*>(QStringLiteral("dateEdit"))->setDate(day);
        edit.findChild<QToolButton*>(QStringLiteral("searchButton"))->click();

        QTRY_COMPARE(server.requests.size(), 1);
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
    QTest::qWait(0);
}

JORV_TEST_MAIN(TestWettkampfEditSearch)

} // namespace tst_wettkampfeditsearch
#include "tst_wettkampfeditsearch.moc"
