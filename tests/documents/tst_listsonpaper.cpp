// The office's lists printed as a newcomer prints them on the small papers
// the print dialog offers: the results list, the start list with every
// option, the time plan and the licence list of a competition with long
// names, on A6 upright and turned. Each is printed with no column lost at
// the page's edge, every value and head whole, the date of the page header
// whole and no type smaller than the paper allows; or, where the paper
// cannot hold its tables readably, the user is offered the paper turned
// before anything is printed.
#include "documents/ergebnislistcreator.h"
#include "documents/lizenzcontrolcreator.h"
#include "documents/starterlistcreator.h"
#include "listfixture.h"
#include "model/competition.h"
#include "pagerecorder.h"
#include "printedtables.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QPageLayout>
#include <QPageSize>
#include <QtTest>
#include "testmain.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace tst_listsonpaper {

namespace {

enum class List { Results, EveryOption, TimePlan, Licences };

template<typename Creator>
class Open : public Creator
{
public:
    using Creator::Creator;
    QTextDocument& bodyDocument() { return this->body; }
};

// A competition of singles and pairs of long names of clubs with long
// names, most of them judged.
bool longNamesCompetition(ListFixture& f)
{
    if (!f.open(QStringLiteral("paper.ldb")))
        return false;
    Competition competition;
    if (!f.db.getWettkampf(competition, f.competition))
        return false;
    competition.Name = QStringLiteral("Internationaler Hallenradsport-Pokal 2026");
    competition.Ort = QStringLiteral("Sankt Georgen im Schwarzwald");
    competition.date = QDate(2026, 12, 12);
    if (!f.db.updateCompetition(competition))
        return false;
    const int clubs[] = {
        f.club(QStringLiteral("Kunstrad- und Einradsportgemeinschaft Oberschleißheim-Lustheim 1894 e.V."),
               QStringLiteral("Landesverband 4")),
        f.club(QStringLiteral("Radfahrerverein Wanderlust Sankt Georgen im Schwarzwald"),
               QStringLiteral("Landesverband 7")),
        f.hessen};
    // The singles first, then the pairs, as a start list orders them.
    for (int i = 0; i < 24; ++i) {
        const int club = clubs[i % 3];
        const int discipline = i < 16 ? 1 : 2;
        QList<int> athletes;
        for (int a = 0; a < discipline; ++a)
            athletes << f.athlete(QStringLiteral("Maximilian%1").arg(10 * i + a),
                                  QStringLiteral("Brandenburger-Hohenstein%1").arg(10 * i + a), club);
        const int sheet = f.entry(QStringLiteral("Starter %1").arg(8000 + i), club, discipline, athletes, 12065);
        f.start(sheet, 101 + i);
        if (i % 5 != 4)
            f.judgeFinal(sheet, 10 + i);
    }
    return true;
}

void checkEveryOption(QWidget* options, const QStringList& only = {})
{
    for (QCheckBox* box : options->findChildren<QCheckBox*>()) {
        if (box->objectName().startsWith(QLatin1String("option")) && !box->isChecked() && box->isEnabled()
            && (only.isEmpty() || only.contains(box->objectName())))
            box->click();
    }
}

// The creator of the list of the fixture's competition, its options made
// with the parent and checked as the list has them, and its body.
std::unique_ptr<DocCreator> listCreator(List list, ListFixture& f, QWidget& parent, QTextDocument** body)
{
    std::unique_ptr<DocCreator> creator;
    switch (list) {
    case List::Results: {
        auto* results = new Open<ErgebnislistCreator>(&f.db, &f.rules, f.competition);
        checkEveryOption(results->optionsWidget(&parent));
        *body = &results->bodyDocument();
        creator.reset(results);
        break;
    }
    case List::EveryOption:
    case List::TimePlan: {
        auto* start = new Open<StarterlistCreator>(&f.db, &f.rules, f.competition);
        QObject::connect(
            start, &StarterlistCreator::getFactor, start, [](int, double& factor) { factor = 1.25; },
            Qt::DirectConnection);
        QObject::connect(
            start, &StarterlistCreator::getQualiPoints, start, [](int, int& points) { points = 11700; },
            Qt::DirectConnection);
        // Six minutes a starter from nine o'clock of the competition's day,
        // a pause among the singles.
        QObject::connect(
            start, &StarterlistCreator::addTimes, start,
            [](ACStartResultlist& planned) {
                const QDateTime nine(QDate(2026, 12, 12), QTime(9, 0));
                for (int i = 0; i < planned.entries.size(); ++i)
                    planned.times.insert(planned.entries.at(i).startNumber,
                                         ACPlannedStart{i == 10 ? 30 : 0, nine.addSecs(360 * i)});
            },
            Qt::DirectConnection);
        QWidget* options = start->optionsWidget(&parent);
        if (list == List::EveryOption)
            checkEveryOption(options);
        else
            checkEveryOption(options, {QStringLiteral("option32"), QStringLiteral("option128")});
        *body = &start->bodyDocument();
        creator.reset(start);
        break;
    }
    case List::Licences: {
        auto* licences = new Open<LizenzControlCreator>(&f.db, &f.rules, f.competition);
        licences->optionsWidget(&parent);
        *body = &licences->bodyDocument();
        creator.reset(licences);
        break;
    }
    }
    return creator;
}

} // namespace

class TestListsOnPaper : public QObject
{
    Q_OBJECT
private slots:
    void onSmallPaper_data();
    void onSmallPaper();
    void headsOnEveryPage_data();
    void headsOnEveryPage();
};

void TestListsOnPaper::onSmallPaper_data()
{
    QTest::addColumn<int>("list");
    QTest::addColumn<int>("orientation");
    const struct
    {
        const char* name;
        List list;
    } lists[] = {{"results list", List::Results},
                 {"start list, every option", List::EveryOption},
                 {"time plan", List::TimePlan},
                 {"licence list", List::Licences}};
    for (const auto& l : lists) {
        QTest::addRow("%s, A6 upright", l.name) << int(l.list) << int(QPageLayout::Portrait);
        QTest::addRow("%s, A6 turned", l.name) << int(l.list) << int(QPageLayout::Landscape);
    }
}

void TestListsOnPaper::onSmallPaper()
{
    QFETCH(int, list);
    QFETCH(int, orientation);
    ListFixture f;
    QVERIFY(longNamesCompetition(f));
    PromptRecorder prompts;
    prompts.queueAction(0);  // the paper turned, where it is offered
    QWidget parent;
    QTextDocument* body = nullptr;
    const std::unique_ptr<DocCreator> creator = listCreator(List(list), f, parent, &body);
    creator->create();
    QVERIFY(!body->isEmpty());
    PageRecorder printed;
    printed.setPageSize(QPageSize(QPageSize::A6));
    printed.setPageOrientation(QPageLayout::Orientation(orientation));
    DebugLog quiet;
    creator->print(&printed);

    // Asked at most once, and only to offer the paper turned.
    QVERIFY(prompts.prompts.size() <= 1);
    if (!prompts.prompts.isEmpty()) {
        QCOMPARE(prompts.prompts[0].kind, UserPrompt::Question);
        QCOMPARE(prompts.prompts[0].actions.size(), 1);
    }
    QVERIFY(!printed.pages.isEmpty());
    const QStringList faults = unreadableTables(*body, printed);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 12).join(QStringLiteral(", "))));
    QVERIFY2(printed.pageOf(QStringLiteral("12.12.2026")) == 0, qPrintable(printed.texts(0).join(QLatin1Char('|'))));
    const QStringList small = printed.belowTypeFloor();
    QVERIFY2(small.isEmpty(), qPrintable(small.mid(0, 12).join(QStringLiteral(", "))));
}

void TestListsOnPaper::headsOnEveryPage_data()
{
    QTest::addColumn<int>("paper");
    QTest::newRow("A4") << int(QPageSize::A4);
    QTest::newRow("A5") << int(QPageSize::A5);
    QTest::newRow("A6") << int(QPageSize::A6);
}

// The start list with every option of 420 starters in five areas, a table
// of all disciplines each, from a page of its own, printed on A4, A5 and A6
// (turned where the paper offers it): every page shows every column head
// above its rows, whichever page of its table it is.
void TestListsOnPaper::headsOnEveryPage()
{
    QFETCH(int, paper);
    ListFixture f;
    QVERIFY(judgedCompetition(f, 420));
    PromptRecorder prompts;
    prompts.queueAction(0);  // the paper turned, where it is offered
    QWidget parent;
    QTextDocument* body = nullptr;
    const std::unique_ptr<DocCreator> creator = listCreator(List::EveryOption, f, parent, &body);
    creator->create();
    PageRecorder printed;
    printed.setPageSize(QPageSize(QPageSize::PageSizeId(paper)));
    DebugLog quiet;
    creator->print(&printed);
    QVERIFY2(printed.pages.size() > 10, qPrintable(QString::number(printed.pages.size())));

    const QStringList heads = {QStringLiteral("Start"), QStringLiteral("Name"),  QStringLiteral("Diszi"),
                               QStringLiteral("Prüfs."), QStringLiteral("Aufg."), QStringLiteral("x"),
                               QStringLiteral("Multi"), QStringLiteral("Ausgef.")};
    static const QRegularExpression startNumber(QStringLiteral("^\\d{3}( AK)?$"));
    for (int page = 0; page < printed.pages.size(); ++page) {
        const QList<PageRecorder::Text>& texts = printed.pages.at(page);
        // The top of the page's rows: its first start number.
        qreal rows = std::numeric_limits<qreal>::max();
        for (const PageRecorder::Text& text : texts) {
            if (startNumber.match(text.text.trimmed()).hasMatch())
                rows = qMin(rows, text.at.y());
        }
        QVERIFY2(rows < std::numeric_limits<qreal>::max(), qPrintable(QStringLiteral("page %1").arg(page + 1)));
        for (const QString& head : heads) {
            const bool above = std::any_of(texts.cbegin(), texts.cend(), [&](const PageRecorder::Text& text) {
                return text.at.y() < rows && text.text.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(head);
            });
            QVERIFY2(above, qPrintable(QStringLiteral("page %1 of %2: %3 missing in %4")
                                           .arg(page + 1)
                                           .arg(printed.pages.size())
                                           .arg(head, printed.texts(page).mid(0, 20).join(QLatin1Char('|')))));
        }
    }
}

JORV_TEST_MAIN(TestListsOnPaper)

} // namespace tst_listsonpaper
#include "tst_listsonpaper.moc"
