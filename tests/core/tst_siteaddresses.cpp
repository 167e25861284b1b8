// The table of the deployment's addresses: what ships names only hosts under
// the reserved example names, and a test's address replaces one until it is
// taken back.
#include "core/siteaddresses.h"

#include <QUrl>
#include <QtTest>
#include "testmain.h"

// QVariant carries the test rows' values, so Site must be a known metatype before addColumn and
// QFETCH use it. The macro specialises a Qt template and therefore stands outside the test's
// namespace.
Q_DECLARE_METATYPE(Site)

namespace tst_siteaddresses {

namespace {

// The host of a web address, a bare host name or a mail address.
QString hostOf(const QString& address)
{
    const int at = address.indexOf(QLatin1Char('@'));
    if (at >= 0)
        return address.mid(at + 1);
    const QUrl url(address);
    return url.host().isEmpty() ? address : url.host();
}

// Names no one can own (RFC 2606).
bool reserved(const QString& host)
{
    for (const char* suffix : {".example", ".example.org", ".example.com", ".example.net"}) {
        if (host.endsWith(QLatin1String(suffix)) || host == QLatin1String(suffix + 1))
            return true;
    }
    return false;
}

} // namespace

class TestSiteAddresses : public QObject
{
    Q_OBJECT
private slots:
    void shippedHostsAreReserved_data();
    void shippedHostsAreReserved();
    void testAddressReplacesUntilTakenBack();
};

void TestSiteAddresses::shippedHostsAreReserved_data()
{
    QTest::addColumn<Site>("site");
    QTest::newRow("UCI homepage") << Site::UciHomepage;
    QTest::newRow("best list homepage") << Site::BestListHomepage;
    QTest::newRow("best list update") << Site::BestListUpdate;
    QTest::newRow("results platform") << Site::ResultsPlatform;
    QTest::newRow("results platform name") << Site::ResultsPlatformName;
    QTest::newRow("Swiss records") << Site::SuiHomepage;
    QTest::newRow("Austrian records") << Site::AutHomepage;
    QTest::newRow("Austrian update") << Site::AutUpdate;
    QTest::newRow("Asian records") << Site::AsiaHomepage;
    QTest::newRow("calendar") << Site::CalendarQuery;
    QTest::newRow("rules web page") << Site::RulesWebPage;
    QTest::newRow("export stylesheet") << Site::ExportStyleSheet;
    QTest::newRow("maker host") << Site::MakerHost;
    QTest::newRow("contact mail") << Site::ContactMail;
    QTest::newRow("translation mail") << Site::TranslationMail;
}

void TestSiteAddresses::shippedHostsAreReserved()
{
    QFETCH(Site, site);
    const QString address = siteAddress(site);
    QVERIFY(!address.isEmpty());
    QVERIFY2(reserved(hostOf(address)), qPrintable(address));
}

void TestSiteAddresses::testAddressReplacesUntilTakenBack()
{
    // Both addresses are read before the replacement: one to compare with after it is taken back,
    // the other to show that replacing one site leaves another alone.
    const QString shipped = siteAddress(Site::CalendarQuery);
    const QString rules = siteAddress(Site::RulesWebPage);
    setSiteAddress(Site::CalendarQuery, QStringLiteral("http://127.0.0.1:8080/kalender"));
    QCOMPARE(siteAddress(Site::CalendarQuery), QStringLiteral("http://127.0.0.1:8080/kalender"));
    QCOMPARE(siteAddress(Site::RulesWebPage), rules);
    // A null string takes the replacement back. It is not stored as an empty address, as the next
    // comparison shows.
    setSiteAddress(Site::CalendarQuery, QString());
    QCOMPARE(siteAddress(Site::CalendarQuery), shipped);
}

JORV_TEST_MAIN(TestSiteAddresses)

} // namespace tst_siteaddresses
#include "tst_siteaddresses.moc"
