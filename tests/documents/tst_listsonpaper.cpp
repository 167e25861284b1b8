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

} // namespace

class TestListsOnPaper : public QObject
{
    Q_OBJECT
private slots:
    void onSmallPaper_data();
    void onSmallPaper();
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
    std::unique_ptr<DocCreator> creator;
    QTextDocument* body = nullptr;
    switch (List(list)) {
    case List::Results: {
        auto* results = new Open<ErgebnislistCreator>(&f.db, &f.rules, f.competition);
        checkEveryOption(results->optionsWidget(&parent));
        body = &results->bodyDocument();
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
        if (List(list) == List::EveryOption)
            checkEveryOption(options);
        else
            checkEveryOption(options, {QStringLiteral("option32"), QStringLiteral("option128")});
        body = &start->bodyDocument();
        creator.reset(start);
        break;
    }
    case List::Licences: {
        auto* licences = new Open<LizenzControlCreator>(&f.db, &f.rules, f.competition);
        licences->optionsWidget(&parent);
        body = &licences->bodyDocument();
        creator.reset(licences);
        break;
    }
    }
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

JORV_TEST_MAIN(TestListsOnPaper)

} // namespace tst_listsonpaper
#include "tst_listsonpaper.moc"
