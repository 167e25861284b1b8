/*
 * Runs the competition window against a local HTTP server and checks what it shows, asks for and
 * reports. init() gives each test row a new server and points the calendar query at it.
 * searchFor() sets the answer, starts a search and waits for the tabs. The tests then reach the
 * window's parts through their object names, so these names and the German texts belong to what is
 * checked. cleanup() ends the engine before the server it talks to is deleted.
 */
#include "core/siteaddresses.h"
#include "frame/httpcompetitionwidget.h"
#include "frame/httpengine.h"
#include "frame/jorvdateedit.h"
#include "eventwatch.h"
#include "httptestserver.h"
#include "testsupport.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGridLayout>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>
#include "testmain.h"

namespace tst_httpcompetitionwidget {

namespace {

// searchFor() asks for two days either side, 8 to 12 May, so this date is the middle of the range
// and the one the date field must show afterwards.
const QDate day(2026, 5, 10);

// One element of the calendar's JSON answer. The date goes out in ISO form, 2026-05-10, while the
// window has to show 10.05.2026, so a label with the right date proves the conversion.
QJsonObject record(const QString& nation, const QString& name, const QString& url = QString(),
                   const QString& place = QStringLiteral("Halle"))
{
    return QJsonObject{ { "date", day.toString(Qt::ISODate) },
                        { "name", name },
                        { "place", place },
                        { "nation", nation },
                        { "url", url } };
}

QByteArray json(const QJsonArray& array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QStringList tabTitles(const QTabWidget& tabs)
{
    QStringList titles;
    for (int i = 0; i < tabs.count(); ++i)
        titles << tabs.tabText(i);
    return titles;
}

// The buttons of a page in the order they were added.
QList<CompetitionButton*> buttonsOf(QWidget* page)
{
    // The search has to be recursive, which findChildren() is by default: the grid of a page holds
    // a widget for each competition, and the button sits inside that.
    return page->findChildren<CompetitionButton*>();
}

// Button and label are found through their shared parent. This holds only while each competition
// has a parent widget of its own; with the buttons directly on the page, each one would yield the
// page's first label.
QLabel* labelOf(CompetitionButton* button)
{
    return button->parentWidget()->findChild<QLabel*>();
}

} // namespace

// Takes the URLs the desktop would open, so that no browser starts.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // "file" and "javascript" are caught too, so that a link which should not exist is recorded
    // instead of reaching the desktop. Qt calls the handler by its name, so open() must stay a
    // slot that takes a QUrl.
    UrlCatcher()
    {
        for (const char* scheme : { "http", "https", "file", "javascript" })
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    ~UrlCatcher() override
    {
        // Keep this list equal to the one in the constructor; a scheme added only there would not
        // be unset here.
        for (const char* scheme : { "http", "https", "file", "javascript" })
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }
};

// Qt Test runs the private slots in the order declared and feeds each function the rows of its
// namesake ending in _data. init() and cleanup() run around every row, not just around every
// function.
class TestHttpCompetitionWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void groupsBecomeTabs();
    void emptyAnswerShowsTheReader();
    void twoColumns();
    void competitionText_data();
    void competitionText();
    void datesReadAsTheOffice_data();
    void datesReadAsTheOffice();
    void linkOpensInTheBrowser_data();
    void linkOpensInTheBrowser();
    void choosingACompetition();
    void goSearchesAroundTheDate();
    void goTakesTheTypedDate_data();
    void goTakesTheTypedDate();
    void flags_data();
    void flags();

private:
    // Searches the days around `day` and waits for this many tabs.
    bool searchFor(HttpCompetitionWidget& widget, const QByteArray& answer, int tabs);

    // Made in init() and deleted in cleanup(), so it is valid only while a test runs, and its list
    // of requests starts empty for each row.
    HttpTestServer* server = nullptr;
};

void TestHttpCompetitionWidget::initTestCase()
{
    // Only Germany gets a flag file, looked up relative to the working directory. Its size of 9 x
    // 6 differs from the 32 x 32 and 48 x 32 expected for SUI and AUT, so flags() can tell that
    // the picture came from this file.
    QImage flag(9, 6, QImage::Format_RGB32);
    flag.fill(Qt::black);
    QVERIFY(QDir().mkpath(QStringLiteral("DE")));
    QVERIFY(flag.save(QStringLiteral("DE/flag.png")));
}

void TestHttpCompetitionWidget::init()
{
    server = new HttpTestServer;
    QVERIFY(server->start());
    // Has to be in place before a test searches, or the query would go to another address than
    // this server's.
    setSiteAddress(Site::CalendarQuery, server->url(QStringLiteral("/kalender")).toString());
}

void TestHttpCompetitionWidget::cleanup()
{
    // The engine goes first, so that no request is still using the server when it is deleted. The
    // final wait of 0 ms runs the event loop once, which lets pending deletions happen before the
    // next test.
    HttpEngine::instance()->quit();
    setSiteAddress(Site::CalendarQuery, QString());
    delete server;
    server = nullptr;
    QTest::qWait(0);
}

// True once the tab widget holds the wanted number of tabs, false if that has not happened within
// the default time of qWaitFor(). Only the number ends the wait, so a second search on the same
// window should expect a different number than is there already, as choosingACompetition() does
// with two and then one.
bool TestHttpCompetitionWidget::searchFor(HttpCompetitionWidget& widget, const QByteArray& answer,
                                          int tabs)
{
    server->defaultAnswer.body = answer;
    widget.search(day.addDays(-2), day.addDays(2));
    auto* tabWidget = widget.findChild<QTabWidget*>(QStringLiteral("tabs"));
    return QTest::qWaitFor([&] { return tabWidget->count() == tabs; }) && tabWidget->count() == tabs;
}

void TestHttpCompetitionWidget::groupsBecomeTabs()
{
    HttpCompetitionWidget widget;
    // Four records of three nations: the tabs follow the first appearance of each nation, and the
    // second GER record joins the tab that exists already. Hence three tabs, with two buttons on
    // the first.
    QVERIFY(searchFor(widget,
                      json({ record("GER", "Pokal"), record("INT", "Cup"), record("FRA", "Coupe"),
                             record("GER", "Meisterschaft") }),
                      3));

    auto* tabs = widget.findChild<QTabWidget*>(QStringLiteral("tabs"));
    QCOMPARE(tabTitles(*tabs), (QStringList{ "GER", "international", "FRA" }));
    QVERIFY(!tabs->tabIcon(0).isNull());    // DE/flag.png
    QVERIFY(tabs->tabIcon(1).isNull());
    QVERIFY(tabs->tabIcon(2).isNull());     // no FR/flag.png here
    QCOMPARE(buttonsOf(tabs->widget(0)).size(), 2);
    QCOMPARE(widget.windowTitle(), QStringLiteral("Wettbewerbe"));
    // The test does not call show(); the search itself has to bring up the window.
    QVERIFY(widget.isVisible());
    QCOMPARE(widget.findChild<QLabel*>(QStringLiteral("heading"))->text(),
             QStringLiteral("<h2>08.05.2026 - 12.05.2026</h2>"));
    QCOMPARE(widget.findChild<JorvDateEdit*>(QStringLiteral("dateEdit"))->date(), day);
}

void TestHttpCompetitionWidget::emptyAnswerShowsTheReader()
{
    HttpCompetitionWidget widget;
    // An answer without competitions still gives one tab, so the wait is for 1, not 0. That tab
    // has a title and an icon but no buttons.
    QVERIFY(searchFor(widget, "[]", 1));

    auto* tabs = widget.findChild<QTabWidget*>(QStringLiteral("tabs"));
    QCOMPARE(tabs->tabText(0), QStringLiteral("Trelvan"));
    QVERIFY(!tabs->tabIcon(0).isNull());
    QVERIFY(buttonsOf(tabs->widget(0)).isEmpty());
}

void TestHttpCompetitionWidget::twoColumns()
{
    HttpCompetitionWidget widget;
    QJsonArray five;
    for (int i = 0; i < 5; ++i)
        five.append(record("SUI", QStringLiteral("c%1").arg(i)));
    QVERIFY(searchFor(widget, json(five), 1));

    QWidget* page = widget.findChild<QTabWidget*>(QStringLiteral("tabs"))->widget(0);
    auto* grid = qobject_cast<QGridLayout*>(page->layout());
    QVERIFY(grid);
    const QList<CompetitionButton*> buttons = buttonsOf(page);
    QCOMPARE(buttons.size(), 5);
    // The entries fill the rows from left to right: entry i stands in row i / 2 and column i % 2,
    // so the fifth one, c4, comes to row 2, column 0.
    const QList<QPoint> places{ { 0, 0 }, { 0, 1 }, { 1, 0 }, { 1, 1 }, { 2, 0 } };
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(buttons.at(i)->competition().name, QStringLiteral("c%1").arg(i));
        QCOMPARE(buttons.at(i)->text(), QStringLiteral("OK"));
        int row, column, rows, columns;
        // The grid contains the button's parent, not the button; indexOf() would return -1 for the
        // button itself.
        grid->getItemPosition(grid->indexOf(buttons.at(i)->parentWidget()), &row, &column, &rows, &columns);
        QCOMPARE(QPoint(row, column), places.at(i));
    }
    // Five entries use the rows 0 to 2. Row 3 is the first empty one and takes the spare height,
    // which keeps the entries together at the top.
    QCOMPARE(grid->rowStretch(3), 10);
    QCOMPARE(grid->columnMinimumWidth(0), 20);
}

void TestHttpCompetitionWidget::competitionText_data()
{
    // Name, url and place are sent to the window; text is the exact rich text expected in the
    // label.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("text");

    const QString date = QStringLiteral("10.05.2026");
    QTest::newRow("without url") << "Pokal" << "" << "Halle" << "<b>Pokal</b><br>Halle<br>" + date;
    // The label's text is HTML, so the & of the address has to stand as &amp; inside href.
    // linkOpensInTheBrowser() checks that a click gives the plain & again.
    QTest::newRow("with url") << "Pokal" << "https://example.org/pokal?id=3&day=1" << "Halle"
                              << "<b><a href=\"https://example.org/pokal?id=3&amp;day=1\">Pokal</a></b><br>Halle<br>" + date;
    // Markup in name and place is to be shown as typed, hence escaped, and an address with the
    // scheme file gives no link. The label then has just the tags the window adds itself.
    QTest::newRow("markup and a file url")
        << "<i>Pokal</i><a href=\"http://evil\">x</a>" << "file:///etc/passwd" << "<b>Halle</b>"
        << "<b>&lt;i&gt;Pokal&lt;/i&gt;&lt;a href=&quot;http://evil&quot;&gt;x&lt;/a&gt;</b><br>&lt;b&gt;Halle&lt;/b&gt;<br>" + date;
    QTest::newRow("script url") << "Pokal" << "javascript:alert(1)" << "Halle"
                                << "<b>Pokal</b><br>Halle<br>" + date;
    // A quote would end the href attribute early. The expected text shows that such an address is
    // dropped, not escaped.
    QTest::newRow("quote in url") << "Pokal" << "http://example.org/\"onclick=\"x" << "Halle"
                                  << "<b>Pokal</b><br>Halle<br>" + date;
}

void TestHttpCompetitionWidget::competitionText()
{
    QFETCH(QString, name);
    QFETCH(QString, url);
    QFETCH(QString, place);
    QFETCH(QString, text);

    HttpCompetitionWidget widget;
    QVERIFY(searchFor(widget, json({ record("GER", name, url, place) }), 1));

    const QList<CompetitionButton*> buttons =
        buttonsOf(widget.findChild<QTabWidget*>(QStringLiteral("tabs"))->widget(0));
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(labelOf(buttons.at(0))->text(), text);
}

void TestHttpCompetitionWidget::datesReadAsTheOffice_data()
{
    QTest::addColumn<QString>("locale");
    for (const QString& locale : userLocales())
        QTest::newRow(locale.toLatin1().constData()) << locale;
}

void TestHttpCompetitionWidget::datesReadAsTheOffice()
{
    QFETCH(QString, locale);
    // Set before the window is made, so that its dates are formatted under this locale. Locals go
    // in reverse order, so it also outlasts the window.
    const DefaultLocaleScope language(locale);
    HttpCompetitionWidget widget;
    QVERIFY(searchFor(widget, json({ record("GER", "Pokal") }), 1));
    // The expected texts are the same for each row: day, month and year with dots, whatever the
    // user's locale would prefer.
    QCOMPARE(widget.findChild<QLabel*>(QStringLiteral("heading"))->text(),
             QStringLiteral("<h2>08.05.2026 - 12.05.2026</h2>"));
    const QList<CompetitionButton*> buttons =
        buttonsOf(widget.findChild<QTabWidget*>(QStringLiteral("tabs"))->widget(0));
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(labelOf(buttons.at(0))->text(), QStringLiteral("<b>Pokal</b><br>Halle<br>10.05.2026"));
}

void TestHttpCompetitionWidget::linkOpensInTheBrowser_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("opened");   // empty: no link

    QTest::newRow("https") << "Pokal" << "https://example.org/pokal?id=3&day=1"
                           << "https://example.org/pokal?id=3&day=1";
    // Here the name brings an anchor of its own. Neither that nor the file address may open
    // anything.
    QTest::newRow("file url and markup") << "<a href=\"http://evil\">Pokal</a>"
                                         << "file:///etc/passwd" << "";
}

void TestHttpCompetitionWidget::linkOpensInTheBrowser()
{
    QFETCH(QString, name);
    QFETCH(QString, url);
    QFETCH(QString, opened);

    HttpCompetitionWidget widget;
    widget.resize(600, 300);
    QVERIFY(searchFor(widget, json({ record("GER", name, url) }), 1));
    // The clicks below go to positions inside the label, so the window must be on screen and laid
    // out first.
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QLabel* label = labelOf(buttonsOf(widget.findChild<QTabWidget*>(QStringLiteral("tabs"))->widget(0)).at(0));
    UrlCatcher catcher;

    // The name stands first; click along its line until something opens.
    const QRect area = label->contentsRect();
    // Where the text lies depends on the font, so a raster is tried: every 3 pixels down and, from
    // 2 up to 38, every 6 pixels across, seven points a line. Both loops stop at the first opened
    // address, which leaves exactly one in the list. Without a link the whole raster is clicked.
    for (int y = area.top() + 1; y < area.bottom() && catcher.opened.isEmpty(); y += 3) {
        for (int x = area.left() + 2; x < area.left() + 40 && catcher.opened.isEmpty(); x += 6)
            QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    }

    if (opened.isEmpty())
        QVERIFY(catcher.opened.isEmpty());
    else
        QCOMPARE(catcher.opened, QList<QUrl>{ QUrl(opened) });
}

void TestHttpCompetitionWidget::choosingACompetition()
{
    HttpCompetitionWidget widget;
    QList<Competition> chosen;
    connect(&widget, &HttpCompetitionWidget::WettkampfSelected, this,
            [&chosen](Competition competition) { chosen << competition; });
    QVERIFY(searchFor(widget,
                      json({ record("GER", "Pokal", "", "Halle"),
                             record("GER", "Meisterschaft", "", "Sporthalle West"),
                             record("AUT", "Cup") }),
                      2));
    auto* tabs = widget.findChild<QTabWidget*>(QStringLiteral("tabs"));
    // The QPointer becomes null when the page is destroyed. This later shows that a new search
    // deletes the old pages instead of merely taking them off the tab widget.
    QPointer<QWidget> firstPage = tabs->widget(0);
    // The second button is taken on purpose: a window that reported the first competition whatever
    // was clicked would fail here.
    CompetitionButton* button = buttonsOf(firstPage).at(1);
    // mouseClick() aims at the middle of the button, which means nothing until the layout has
    // given it a size.
    QTRY_VERIFY(button->isVisible() && !button->geometry().isEmpty());
    QTest::mouseClick(button, Qt::LeftButton);

    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.at(0).date, day);
    QCOMPARE(chosen.at(0).Ort, QStringLiteral("Sporthalle West"));
    QCOMPARE(chosen.at(0).Name, QStringLiteral("Meisterschaft"));
    // The answer has no field for ID or Veranstalter, so they stay at 0 and empty. Choosing hides
    // the window but keeps its tabs until the next search.
    QCOMPARE(chosen.at(0).ID, 0);
    QVERIFY(chosen.at(0).Veranstalter.isEmpty());
    QVERIFY(!widget.isVisible());
    QCOMPARE(tabs->count(), 2);

    // A later search starts with fresh tabs.
    QVERIFY(searchFor(widget, json({ record("SUI", "Coupe") }), 1));
    QCOMPARE(tabTitles(*tabs), QStringList{ "SUI" });
    QVERIFY(firstPage.isNull());
    QVERIFY(widget.isVisible());
}

void TestHttpCompetitionWidget::goSearchesAroundTheDate()
{
    HttpCompetitionWidget widget;
    server->defaultAnswer.body = "[]";
    auto* dateEdit = widget.findChild<JorvDateEdit*>(QStringLiteral("dateEdit"));
    QCOMPARE(dateEdit->date(), QDate::currentDate());
    // 1 March lets the range cross the end of a month: two days back is 27 February, as 2026 is no
    // leap year, and two days on is 3 March.
    dateEdit->setDate(QDate(2026, 3, 1));
    QTest::mouseClick(widget.findChild<QToolButton*>(QStringLiteral("go")), Qt::LeftButton);

    QTRY_COMPARE(server->requests.size(), 1);
    QVERIFY(server->requests.at(0).target.endsWith("?FROM=2026-02-27&UNTIL=2026-03-03"));
    QCOMPARE(dateEdit->date(), QDate(2026, 3, 1));
    // Waits for the answer to be shown, so that the request is over before the window goes out of
    // scope.
    QTRY_COMPARE(widget.findChild<QTabWidget*>(QStringLiteral("tabs"))->count(), 1);
}

void TestHttpCompetitionWidget::goTakesTheTypedDate_data()
{
    QTest::addColumn<QString>("typed");    // over the whole date shown
    QTest::addColumn<QString>("more");     // typed after the window was minimized and restored
    QTest::addColumn<QByteArray>("range"); // searched; empty: refused, nothing searched

    // The two parts join to one text: "1.3.20" and "26" give 1.3.2026, so the range is again 27
    // February to 3 March. In the rows below, "1.3.202" has a year of three digits, and 31.02.2026
    // is complete but no day of the calendar.
    QTest::newRow("finished after the window came back") << "1.3.20" << "26" << QByteArray("FROM=2026-02-27&UNTIL=2026-03-03");
    QTest::newRow("with commas") << "1,3,2" << "026" << QByteArray("FROM=2026-02-27&UNTIL=2026-03-03");
    QTest::newRow("year unfinished") << "1.3.20" << "2" << QByteArray();
    QTest::newRow("31 February") << "31.02.20" << "26" << QByteArray();
}

// The date field keeps what is typed while the window is minimized; "go"
// searches around the date typed, or says why the text is no date and
// searches nothing.
void TestHttpCompetitionWidget::goTakesTheTypedDate()
{
    QFETCH(QString, typed);
    QFETCH(QString, more);
    QFETCH(QByteArray, range);
    PromptRecorder prompts;
    HttpCompetitionWidget widget;
    server->defaultAnswer.body = "[]";
    widget.show();
    // The date field gets keyboard input only in an active window, and the test cannot count on a
    // window manager to activate it.
    QApplication::setActiveWindow(&widget);
    auto* dateEdit = widget.findChild<JorvDateEdit*>(QStringLiteral("dateEdit"));
    QVERIFY(dateEdit);
    dateEdit->setFocus(Qt::TabFocusReason);
    // Selects the date shown, so that the typed text replaces it instead of being inserted.
    QTest::keyClick(dateEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(dateEdit, typed);
    widget.showMinimized();
    QVERIFY(widget.isMinimized());
    // Takes the activation away as well, as minimizing does on a desktop. The field loses the
    // focus with half a date in it, and must not correct or discard that text.
    QApplication::setActiveWindow(nullptr);
    widget.showNormal();
    QApplication::setActiveWindow(&widget);
    QTest::keyClicks(dateEdit, more);
    const QString text = dateEdit->findChild<QLineEdit*>()->text();
    // Started just before the click, so that only requests caused by "go" are in it.
    DebugLog sent;
    QTest::mouseClick(widget.findChild<QToolButton*>(QStringLiteral("go")), Qt::LeftButton);

    if (range.isEmpty()) {
        QCOMPARE(prompts.prompts.size(), 1);
        QCOMPARE(prompts.prompts.first().title, QStringLiteral("Wettbewerbe"));
        QVERIFY2(prompts.prompts.first().text.startsWith(QStringLiteral("Im Feld <b>Datum</b> steht kein Datum")),
                 qPrintable(prompts.prompts.first().text));
        // The refused text has to stay as it was, so that the user can correct it.
        QCOMPARE(dateEdit->typedText(), text);
        // Nothing was sent, nor is anything left to send later.
        QVERIFY(runQueued());
        QVERIFY(sent.lines().filter(QRegularExpression(QStringLiteral("^GET "))).isEmpty());
        QVERIFY(server->requests.isEmpty());
        return;
    }
    QTRY_COMPARE(server->requests.size(), 1);
    QVERIFY2(server->requests.at(0).target.endsWith("?" + range), server->requests.at(0).target.constData());
    QCOMPARE(dateEdit->date(), QDate(2026, 3, 1));
    QVERIFY(prompts.prompts.isEmpty());
}

void TestHttpCompetitionWidget::flags_data()
{
    // An invalid size stands for a nation without a flag. Otherwise each point is checked against
    // the colour at the same index.
    QTest::addColumn<QString>("nation");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<QPoint>>("points");
    QTest::addColumn<QList<QRgb>>("colours");

    QTest::newRow("file") << "GER" << QSize(9, 6) << QList<QPoint>{ { 0, 0 } } << QList<QRgb>{ qRgb(0, 0, 0) };
    QTest::newRow("missing file") << "CZE" << QSize() << QList<QPoint>() << QList<QRgb>();
    QTest::newRow("unknown") << "XYZ" << QSize() << QList<QPoint>() << QList<QRgb>();
    QTest::newRow("international") << "INT" << QSize() << QList<QPoint>() << QList<QRgb>();
    // The middle and two arms of the cross are white, while the corner and the point (4, 4)
    // between the arms are red.
    QTest::newRow("switzerland") << "SUI" << QSize(32, 32)
                                 << QList<QPoint>{ { 1, 1 }, { 16, 16 }, { 16, 8 }, { 8, 16 }, { 4, 4 } }
                                 << QList<QRgb>{ qRgb(255, 0, 0), qRgb(255, 255, 255), qRgb(255, 255, 255),
                                                 qRgb(255, 255, 255), qRgb(255, 0, 0) };
    // The points lie on both sides of each border between the stripes: rows 0 to 10 red, 11 to 21
    // white, 22 to 31 red, which is 11 + 11 + 10 = 32 rows.
    QTest::newRow("austria") << "AUT" << QSize(48, 32)
                             << QList<QPoint>{ { 0, 0 }, { 47, 10 }, { 0, 11 }, { 47, 21 }, { 0, 22 }, { 47, 31 } }
                             << QList<QRgb>{ qRgb(0xED, 0x29, 0x39), qRgb(0xED, 0x29, 0x39), qRgb(255, 255, 255),
                                             qRgb(255, 255, 255), qRgb(0xED, 0x29, 0x39), qRgb(0xED, 0x29, 0x39) };
}

void TestHttpCompetitionWidget::flags()
{
    QFETCH(QString, nation);
    QFETCH(QSize, size);
    QFETCH(QList<QPoint>, points);
    QFETCH(QList<QRgb>, colours);

    const QPixmap flag = flagForNation(nation);
    if (!size.isValid()) {
        QVERIFY(flag.isNull());
        return;
    }
    QCOMPARE(flag.size(), size);
    const QImage image = flag.toImage();
    // QColor made from a QRgb ignores the alpha part, so only red, green and blue are compared.
    for (int i = 0; i < points.size(); ++i)
        QCOMPARE(QColor(image.pixel(points.at(i))), QColor(colours.at(i)));
}

JORV_TEST_MAIN(TestHttpCompetitionWidget)

} // namespace tst_httpcompetitionwidget
#include "tst_httpcompetitionwidget.moc"
