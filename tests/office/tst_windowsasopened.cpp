// Every window the office's main window and its phase windows open through
// their own buttons, as the operator meets it: the office on a laptop's
// screen of 1366 x 768 or 1024 x 768 (a task bar of 40 pixels below, a title
// bar of 30 above the window), at the size it starts with there or
// maximised, in the desktop's usual font; the competition file free, or held
// by another program as the window's button is pressed and freed once the
// window is open. The window's first inputs lie whole in sight (not behind
// a scroll bar, the edge of a sub-window, of the area of sub-windows or of
// the window) at the size it opens with, before and after the first choice
// made in it. A window that opens on its own (an editor, the print dialog)
// fits the screen with its title bar. The results window as the run
// window opens it inside the office shows each area's list in its cell and
// the row of a single whole, its result too. A window that the run window
// opens filling its area of sub-windows fills it still, its close button in
// sight, once the office is maximised or restored while it is open. In
// every editor and dialog the phase windows' buttons and the office's menus
// open, Tab walks the fields and buttons as they stand (tabwalk.h).
//
// The headless platform's screen is 800 x 600 whatever the test asks, so
// the office is given the size it takes on the screen of the row: the
// minimum size it sets for that screen (which is its start size, as
// startSizeOnThePlatformsScreen() checks on the platform's own screen), or
// the room of the screen less the title bar when maximised. An editor,
// which opens on its own, fits itself to the platform's screen, smaller
// than either screen of the table: its check is no weaker than the
// operator's screen would make it.
#include "core/jorvprops.h"
#include "core/programfolder.h"
#include "core/reglementdb.h"
#include "documents/documentservices.h"
#include "editors/editorinstall.h"
#include "frame/applicationwindow.h"
#include "inview.h"
#include "lanfixture.h"
#include "lockholder.h"
#include "model/acjudgementdata.h"
#include "model/rorezarivivezedb.h"
#include "office/duvuvapplication.h"
#include "office/installofficeservices.h"
#include "officefixture.h"
#include "resultslists.h"
#include "rulesfixture.h"
#include "running/duvuvmainwindow.h"
#include "running/duvuvnetengine.h"
#include "running/duvuvsettings.h"
#include "tabwalk.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QAbstractItemView>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTabWidget>
#include <QtTest>
#include "testmain.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace tst_windowsasopened {

// A step of the way to a window, or the first choice made in it, on the
// window it acts in.
using Step = std::function<void(QWidget* window)>;

// How the operator reaches a window and what of it is looked at.
struct Way
{
    int phase = 0;                  // the start window's button of the phase window
    QList<Step> steps;              // in the phase window, then in each window that opens
    QString window;                 // class of the window looked at
    QString page;                   // the tab chosen in it first, if any
    QStringList inputs;             // its first inputs (paths, see find())
    Step choice;                    // the first choice made in it
};

} // namespace tst_windowsasopened

Q_DECLARE_METATYPE(tst_windowsasopened::Way)

namespace tst_windowsasopened {

namespace {

const int taskBar = 40;
const int titleBar = 30;
const QDate today = officeFixtureDate();

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The widget's descendants that are in its window's view (not hidden), in
// reading order: top to bottom, left to right.
QList<QWidget*> shownIn(QWidget* parent, const std::function<bool(QWidget*)>& kind)
{
    QList<QWidget*> found;
    for (QWidget* child : parent->findChildren<QWidget*>()) {
        if (child->window() == parent->window() && child->isVisible() && kind(child))
            found << child;
    }
    QWidget* window = parent->window();
    std::stable_sort(found.begin(), found.end(), [window](QWidget* a, QWidget* b) {
        const QPoint pa = a->mapTo(window, QPoint());
        const QPoint pb = b->mapTo(window, QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return found;
}

// A widget by its path from the window: segments separated by "/", each an
// object name (the first shown one of that name), "@Class" (the first shown
// widget of that class in reading order) or "'text'" (the button of that
// text).
QWidget* find(QWidget* window, const QString& path)
{
    QWidget* at = window;
    for (const QString& segment : path.split(QLatin1Char('/'))) {
        QList<QWidget*> candidates;
        if (segment.startsWith(QLatin1Char('@'))) {
            const QByteArray type = segment.mid(1).toLatin1();
            candidates = shownIn(at, [&type](QWidget* w) { return w->inherits(type.constData()); });
        } else if (segment.startsWith(QLatin1Char('\''))) {
            const QString text = segment.mid(1, segment.size() - 2);
            candidates = shownIn(at, [&text](QWidget* w) {
                auto* button = qobject_cast<QAbstractButton*>(w);
                return button && button->text() == text;
            });
        } else {
            candidates = shownIn(at, [&segment](QWidget* w) { return w->objectName() == segment; });
            if (candidates.isEmpty()) {
                // A widget built hidden is found all the same, to be told
                // hidden.
                const QList<QWidget*> named = at->findChildren<QWidget*>(segment);
                candidates = named.mid(0, 1);
            }
        }
        if (candidates.isEmpty())
            return nullptr;
        at = candidates.first();
    }
    return at;
}

// What a step or a choice acts on, there and enabled.
#define REQUIRE_INPUT(widget, path)                                                                          \
    QVERIFY2((widget) && (widget)->isEnabled(),                                                               \
             qPrintable(QStringLiteral("%1 in %2: %3")                                                        \
                            .arg(path, QString::fromLatin1(window->metaObject()->className()),               \
                                 (widget) ? QStringLiteral("disabled") : QStringLiteral("missing"))))

// Steps.
Step press(const QString& path)
{
    return [path](QWidget* window) {
        auto* button = qobject_cast<QAbstractButton*>(find(window, path));
        REQUIRE_INPUT(button, path);
        button->click();
    };
}

Step choose(const QString& path, int index)
{
    return [path, index](QWidget* window) {
        QWidget* widget = find(window, path);
        auto* box = qobject_cast<QComboBox*>(widget);
        if (!box && widget)
            box = qobject_cast<QComboBox*>(
                shownIn(widget, [](QWidget* w) { return qobject_cast<QComboBox*>(w) != nullptr; }).value(0));
        REQUIRE_INPUT(box, path);
        QVERIFY2(index < box->count(), qPrintable(path));
        QVERIFY(box->currentIndex() != index);
        box->setCurrentIndex(index);
    };
}

Step type(const QString& path, const QString& text)
{
    return [path, text](QWidget* window) {
        QWidget* widget = find(window, path);
        REQUIRE_INPUT(widget, path);
        widget->setFocus();
        QTest::keyClicks(widget, text);
    };
}

Step tab(const QString& text)
{
    return [text](QWidget* window) {
        auto* tabs = qobject_cast<QTabWidget*>(find(window, QStringLiteral("@QTabWidget")));
        REQUIRE_INPUT(tabs, QStringLiteral("@QTabWidget"));
        int page = -1;
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == text)
                page = i;
        }
        QVERIFY2(page >= 0, qPrintable(text));
        tabs->setCurrentIndex(page);
    };
}

Step selectFirst(const QString& path)
{
    return [path](QWidget* window) {
        auto* view = qobject_cast<QAbstractItemView*>(find(window, path));
        REQUIRE_INPUT(view, path);
        const QModelIndex first = view->model()->index(0, 0);
        QVERIFY2(first.isValid(), qPrintable(path));
        view->setCurrentIndex(first);
        view->selectionModel()->select(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
}

// "Handwertung" in the run window: the sheet selector and each jury's
// first inputs; a sheet chosen.
Way handScoring()
{
    const QString jury = QStringLiteral("jury%1/%2");
    return {3,
            {press("handwertung")},
            "DuvuvHandwertung",
            "",
            {"sheetSelector", jury.arg(1).arg("difficultyLabel"), jury.arg(1).arg("group10/value0"),
             jury.arg(1).arg("group50/value0"), jury.arg(1).arg("group100/value0"), jury.arg(1).arg("count0"),
             jury.arg(2).arg("group10/value0"), jury.arg(2).arg("group50/value0"), jury.arg(2).arg("group100/value0"),
             jury.arg(2).arg("count0"), jury.arg(3).arg("group10/value0"), jury.arg(3).arg("group50/value0"),
             jury.arg(3).arg("group100/value0"), jury.arg(3).arg("count0")},
            choose("sheetSelector", 1)};
}

// A window of the office, named, and the way to it.
struct NamedWay
{
    const char* name;
    Way way;
};

// Every window the office's phase windows open through their buttons, and
// the phase windows themselves.
QList<NamedWay> officeWindows()
{
    return {
        {"Wettkampf Vorbereitung", {1, {}, "VorbereitungFenster", "", {"wettkampf", "meldungen"}, press("wettkampf")}},
        {"Wettkampf Optionen", {2, {}, "OptionenFenster", "", {"optionen", "rekorde"}, press("rekorde")}},
        {"Wettkampf Durchführung",
         {3, {}, "DurchfuehrungFenster", "", {"handwertung", "ergebnisse"}, press("wettkampf")}},
        {"Wettkampf",
         {1, {press("wettkampf")}, "DuvuvWettkampfEdit", "", {"dateEdit", "areaBox"}, choose("areaBox", 2)}},
        {"Wettkampf (Durchführung)",
         {3, {press("wettkampf")}, "DuvuvWettkampfEdit", "", {"dateEdit", "handwertungBox"}, press("handwertungBox")}},
        {"Optionen: Allgemein",
         {1, {press("optionen")}, "DuvuvOptionen", "", {"choice141", "choice146"}, press("choice142")}},
        {"Optionen: Disziplinen",
         {1, {press("optionen")}, "DuvuvOptionen", "Disziplinen", {"@DuvuvOptionenDiszi/@QCheckBox", "autoAdapt"},
          press("autoAdapt")}},
        {"Optionen: Startgemeinschaften",
         {1, {press("optionen")}, "DuvuvOptionen", "Startgemeinschaften", {"@StartgemeinschaftEdit/@QCheckBox"},
          press("@StartgemeinschaftEdit/@QCheckBox")}},
        {"Optionen: Zeiten",
         {1, {press("optionen")}, "DuvuvOptionen", "Zeiten", {"useCommon", "commonTime"}, press("useCommon")}},
        {"Optionen: Nenngeld",
         {1, {press("optionen")}, "DuvuvOptionen", "Nenngeld", {"@DuvuvOptionenStartgeld/@JorvDecimalBox", "valuta"},
          type("valuta", "EUR")}},
        {"Optionen: Faktoren",
         {1, {press("optionen")}, "DuvuvOptionen", "Faktoren", {"@DuvuvOptionenFactors/@JorvDecimalBox", "etcDefaults"},
          type("@DuvuvOptionenFactors/@JorvDecimalBox", "2")}},
        {"Optionen: Print",
         {1, {press("optionen")}, "DuvuvOptionen", "Print", {"layoutLogos", "contentTitle"}, press("layoutBanner")}},
        {"Meldungen",
         {1, {press("meldungen")}, "DuvuvDBAdmin", "", {"tree", "@VereinSelector"}, choose("@VereinSelector", 1)}},
        {"letzte Änderungen",
         {3, {press("letzteAenderungen")}, "DuvuvDBAdmin", "", {"tree", "@VereinSelector"},
          choose("@VereinSelector", 1)}},
        {"Starterliste erstellen",
         {1, {press("starterliste")}, "DuvuvStarterlisteEdit", "", {"startlist1", "'nach Verein'"},
          press("'nach Verein'")}},
        {"Zeiten der Starterliste",
         {1, {press("starterliste"), press("'Zeiten'")}, "DuvuvOptionenZeiten", "", {"useCommon", "commonTime"},
          press("useCommon")}},
        {"Kommissäre einteilen",
         {1, {press("kampfrichter")}, "DuvuvKampfrichterEdit", "", {"@NamenSelector", "area1/@QLineEdit"},
          type("area1/@QLineEdit", "A")}},
        {"Kommissäre einteilen (Durchführung)",
         {3, {press("kampfrichter")}, "DuvuvKampfrichterEdit", "", {"@NamenSelector", "area1/@QLineEdit"},
          type("area1/@QLineEdit", "A")}},
        {"Drucken", {1, {press("printButton")}, "DuvuvPrintDialog", "", {"creator0", "option128"}, press("creator1")}},
        {"Ergebnisse", {3, {press("ergebnisse")}, "DuvuvErgebnisseEinlesen", "", {"ergebnis1", "ergebnis2"},
                        press("aufsteigendeWertung")}},
        {"Handwertung", handScoring()},
        {"Training",
         {3, {press("training")}, "DuvuvTrainingsDialog", "", {"pauseTable", "shiftBox"}, press("shiftBox")}},
        {"Urkunden",
         {3, {press("urkunden")}, "DuvuvUrkundenExport", "", {"@QComboBox", "exportButton"},
          choose("@QComboBox", 1)}},
        {"Siegerehrung", {3, {press("siegerehrung")}, "DuvuvSiegerehrung", "", {"limitBox", "disziFrame/@QRadioButton"},
                          press("'nur Podest'")}},
        {"email versenden", {1, {press("email")}, "DuvuvEmail", "", {"tree", "@QTextEdit"}, press("selectAll")}},
        {"Rekorde",
         {3, {press("rekorde")}, "DuvuvRekorde", "", {"@QTabBar", "@JorvDecimalBox"}, type("@JorvDecimalBox", "1")}},
        {"Wertungsbogen",
         {1, {press("meldungen"), selectFirst("tree"), press("'Bearbeiten'")}, "ACSheetEdit", "", {"athletes", "diszi"},
          choose("diszi", 1)}},
        {"Sportler",
         {1, {press("meldungen"), tab("Personen"), selectFirst("tree"), press("'Bearbeiten'")}, "SportlerEdit", "",
          {"vorname", "geburt"}, type("vorname", "a")}},
        {"Verein",
         {1, {press("meldungen"), tab("Vereine"), selectFirst("tree"), press("'Bearbeiten'")}, "VereinEdit", "",
          {"@QLineEdit"}, type("@QLineEdit", "a")}},
    };
}

// The office's menu entry of that number triggered.
Step trigger(int action)
{
    return [action](QWidget* window) {
        QAction* found = nullptr;
        for (QAction* entry : window->window()->findChildren<QAction*>()) {
            if (entry->data() == action)
                found = entry;
        }
        QVERIFY2(found && found->isEnabled(), qPrintable(QString::number(action)));
        found->trigger();
    };
}

// The close button in the title bar of the sub-window, in its coordinates,
// as its style lays the title bar out.
QRect closeButtonOf(const QMdiSubWindow& sub)
{
    QStyleOptionTitleBar option;
    option.initFrom(&sub);
    option.subControls = QStyle::SC_All;
    option.titleBarFlags = sub.windowFlags();
    option.titleBarState = int(sub.windowState());
    option.rect = QRect(0, 0, sub.width(), sub.style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, &sub));
    return sub.style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarCloseButton, &sub);
}

// The window is of that class, or a plain dialog around a page of it.
bool isWindowOf(const QWidget* window, const QString& type)
{
    const QByteArray name = type.toLatin1();
    if (window->inherits(name.constData()))
        return true;
    if (qstrcmp(window->metaObject()->className(), "QDialog") != 0)
        return false;
    const QList<QWidget*> pages = window->findChildren<QWidget*>();
    return std::any_of(pages.cbegin(), pages.cend(),
                       [&name](QWidget* page) { return page->inherits(name.constData()); });
}

} // namespace

class TestWindowsAsOpened : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void startSizeOnThePlatformsScreen();
    void firstInputsInSight_data();
    void firstInputsInSight();
    void resultsOpenedByTheRunWindow_data();
    void resultsOpenedByTheRunWindow();
    void fillingWindowsFollowTheArea_data();
    void fillingWindowsFollowTheArea();
    void tabWalksTheInputsAsTheyStand_data();
    void tabWalksTheInputsAsTheyStand();

private:
    QString dbPath() const;
    // The office on the prepared file as it shows on that screen.
    void startOffice(const QSize& screen, bool maximised);
    // Opens the window as the operator does (the file held while its last
    // step is taken, and freed once it is open, where held), then acts on
    // it; every dialog run on the way closes after.
    void reach(const Way& way, bool held, PromptRecorder& prompts, const Step& atWindow);
    // Looks at the window as it opened and after the first choice.
    void look(QWidget* window, const Way& way, const QSize& room);

    QString home;
    QString prepared;
    QFont usualFont;
    std::unique_ptr<LockHolder> other;
    std::unique_ptr<DuvuvApplication> office;
};

void TestWindowsAsOpened::initTestCase()
{
    useTestSettings(QLatin1String(officeAppName));
    home = testWorkDir() + QStringLiteral("/home");
    qputenv("HOME", home.toUtf8());
    const QString program = testWorkDir() + QStringLiteral("/program");
    QVERIFY(writeTestFile(program + QStringLiteral("/DE/lang.txt"), "Deutsch\n"));
    const QString rules = program + QStringLiteral("/DE/Reglement.ldb");
    QCOMPARE(createRulesFile(rules), rules);
    setProgramFolder(program);
    ApplicationWindow::setToday(today);
    installDocumentServices();
    installEditorOpeners();
    installOfficeServices();
    DuvuvApplication::setEngineFactory([](RorezarivIvezeDB* db, ReglementDB* rulesDb, QWidget* parent) {
        TransportOptions options;
        options.hostName = QStringLiteral("OFFICE");
        return new DuvuvNetEngine(db, rulesDb, parent, makeSeams(options));
    });
    // The desktop's usual font, not the headless platform's larger one.
    usualFont = QApplication::font();
    QFont small = usualFont;
    small.setPointSize(9);
    QApplication::setFont(small);

    // A competition of today on two areas, judged by three juries, with its
    // start list stored and training in the pauses and on a training area;
    // nothing judged yet.
    OfficeFixture fixture;
    QVERIFY(fixture.open(QStringLiteral("prepared.ldb")));
    prepared = fixture.db.fileName;
    JorvProps::setDB(&fixture.db);
    setCurrentWettkampf(fixture.competition);
    setAreaCount(2);
    setJuryCount(3);
    setBeginTime(QTime(9, 0));
    for (const int discipline : {1, 2})
        setDisziIncluded(makeCombinedID(discipline, 2, 7), true);
    setUseCommonRidingTime(true);
    setRidingTime(-1, 6.0);
    setTrainingInBreaks(true);
    setHasTrainingArea(true);
    setTrainingBeforeTime(30);
    setCreationVersion(QStringLiteral("4.3.5"));
    const int club = fixture.club(QStringLiteral("RV Halle"), QStringLiteral("BDR"));
    const QStringList riders = {QStringLiteral("Anna Alt"), QStringLiteral("Berta Bach"),
                                QStringLiteral("Clara Dorn"), QStringLiteral("Dora Eck"),
                                QStringLiteral("Emma Fuchs"), QStringLiteral("Frida Gold")};
    for (int i = 0; i < riders.size(); ++i) {
        const QStringList name = riders.at(i).split(QLatin1Char(' '));
        const int rider = fixture.athlete(name.first(), name.last(), club);
        const int sheet = fixture.entry(riders.at(i), club, 1 + i % 2, {rider}, 1000);
        QVERIFY(sheet > 0);
        fixture.start(sheet, i < 3 ? 101 + i : 201 + i - 3);
    }
    // Area 1: a start of each discipline with pauses between, area 2 the
    // same three starts without.
    const int single = makeCombinedID(1, 2, 7);
    const int pair = makeCombinedID(2, 2, 7);
    for (const Vorlage_t& row : {Vorlage_t{101, 0, single, 1}, Vorlage_t{102, -1, 10, 102}, Vorlage_t{103, 0, pair, 1},
                                 Vorlage_t{104, -1, 10, 103}, Vorlage_t{105, 0, single, 1}, Vorlage_t{201, 0, pair, 1},
                                 Vorlage_t{202, 0, single, 1}, Vorlage_t{203, 0, pair, 1}})
        QVERIFY(fixture.db.addTemplateEntry(row));
    JorvProps::setDB(nullptr);
    fixture.db.close();
}

void TestWindowsAsOpened::cleanupTestCase()
{
    QApplication::setFont(usualFont);
}

QString TestWindowsAsOpened::dbPath() const
{
    return home + QStringLiteral("/AppData/Local/Kavo_Velto/databases/Velto.ldb");
}

void TestWindowsAsOpened::init()
{
    // A fresh home folder with the prepared file as the office's own.
    QDir(home).removeRecursively();
    QSettings().clear();
    QSettings().setValue(QStringLiteral("LANGUAGE"), QStringLiteral("DE"));
    QVERIFY(QDir().mkpath(QFileInfo(dbPath()).path()));
    QVERIFY(QFile::copy(prepared, dbPath()));
}

void TestWindowsAsOpened::cleanup()
{
    other.reset();
    office.reset();
    // The editors are windows of their own.
    QList<QPointer<QWidget>> editors;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (qobject_cast<QDialog*>(top))
            editors << top;
    }
    for (const QPointer<QWidget>& editor : qAsConst(editors))
        delete editor.data();
}

void TestWindowsAsOpened::startOffice(const QSize& screen, bool maximised)
{
    const QSize room = screen - QSize(0, taskBar);
    office = std::make_unique<DuvuvApplication>();
    office->resize(maximised ? room - QSize(0, titleBar) : DuvuvApplication::minimumSizeFor(room));
    office->show();
    QVERIFY(QTest::qWaitForWindowExposed(office.get()));
}

void TestWindowsAsOpened::startSizeOnThePlatformsScreen()
{
    // What the table's rows take for the screen they emulate: the office
    // starts at the minimum size it sets for its screen.
    PromptRecorder prompts;
    office = std::make_unique<DuvuvApplication>();
    office->show();
    QVERIFY(QTest::qWaitForWindowExposed(office.get()));
    const QSize room = office->screen()->availableGeometry().size();
    QCOMPARE(office->minimumSize(), DuvuvApplication::minimumSizeFor(room));
    QCOMPARE(office->size(), office->minimumSize());
}

void TestWindowsAsOpened::firstInputsInSight_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<bool>("held");

    for (const NamedWay& row : officeWindows()) {
        for (const QSize& screen : {QSize(1366, 768), QSize(1024, 768)}) {
            for (const bool maximised : {false, true}) {
                for (const bool held : {false, true}) {
                    // A phase window is not opened while the file is held:
                    // the office could not check whether it may.
                    if (held && row.way.steps.isEmpty())
                        continue;
                    // The print dialog's notice of a hold is a case of its
                    // own.
                    if (held && row.way.window == QLatin1String("DuvuvPrintDialog"))
                        continue;
                    QTest::addRow("%s, %dx%d, %s, %s", row.name, screen.width(), screen.height(),
                                  maximised ? "maximised" : "start size", held ? "held, then free" : "file free")
                        << row.way << screen << maximised << held;
                }
            }
        }
    }
}

void TestWindowsAsOpened::firstInputsInSight()
{
    QFETCH(Way, way);
    QFETCH(QSize, screen);
    QFETCH(bool, maximised);
    QFETCH(bool, held);

    PromptRecorder prompts;
    DebugLog log;
    const QSize room = screen - QSize(0, taskBar);
    startOffice(screen, maximised);
    if (QTest::currentTestFailed())
        return;

    reach(way, held, prompts, [&](QWidget* window) { look(window, way, room); });
}

void TestWindowsAsOpened::reach(const Way& way, bool held, PromptRecorder& prompts, const Step& atWindow)
{
    // Every dialog run on the way: the one looked at is looked at, any
    // other shows and has its next step taken, then each closes.
    int next = 0;
    bool looked = false;
    const auto takeStep = [&](QWidget* in) {
        if (next + 1 == way.steps.size() && held) {
            other = std::make_unique<LockHolder>(office->database()->fileName, LockHolder::Exclusive);
            QVERIFY(other->took());
        }
        way.steps.at(next++)(in);
    };
    const auto lookAtOpenWindow = [&] {
        QWidget* window = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && top != office.get() && isWindowOf(top, way.window))
                window = top;
        }
        if (auto* area = office->phaseWindow()->findChild<QMdiArea*>()) {
            for (QMdiSubWindow* sub : area->subWindowList()) {
                if (!window && isWindowOf(sub->widget(), way.window))
                    window = sub->widget();
            }
        }
        QVERIFY2(window, qPrintable(way.window));
        atWindow(window);
        looked = true;
    };
    // The steps left, in the window the last one opened, up to the one that
    // opens the window looked at.
    const auto walk = [&](QWidget* in) {
        while (next < way.steps.size() && !looked && !QTest::currentTestFailed()) {
            takeStep(in);
            settle();
        }
        if (QTest::currentTestFailed())
            return;
        if (!looked && next == way.steps.size())
            lookAtOpenWindow();
    };
    const PromptRecorder::DialogAction visit = [&](QDialog& dialog) {
        dialog.show();
        settle();
        if (isWindowOf(&dialog, way.window)) {
            atWindow(&dialog);
            looked = true;
        } else if (next < way.steps.size()) {
            walk(&dialog);
        }
        return int(QDialog::Rejected);
    };
    for (int i = 0; i < 4; ++i)
        prompts.queueDialog(visit);

    if (way.phase > 0) {
        office->phaseWindow()->findChild<QPushButton*>(QStringLiteral("phase%1").arg(way.phase))->click();
        QTRY_COMPARE(office->phase(), way.phase);
        settle();
    }
    if (way.phase == 2) {
        // The options window opens its dialog by itself.
        QTRY_COMPARE(prompts.dialogs.size(), 1);
    }
    QWidget* phaseWindow = office->phaseWindow();
    if (way.steps.isEmpty()) {
        atWindow(phaseWindow);
        return;
    }
    walk(phaseWindow);
    QVERIFY2(looked, qPrintable(way.window));
}

void TestWindowsAsOpened::look(QWidget* window, const Way& way, const QSize& room)
{
    settle();
    if (other) {
        QSignalSpy free(office->database(), &JorvDB::freeAgain);
        other->release();
        QTRY_VERIFY(free.count() > 0);
        settle();
    }
    // The office fits its screen; a window of its own does too.
    QVERIFY2(office->height() + titleBar <= room.height() && office->width() <= room.width(),
             qPrintable(QStringLiteral("office %1x%2").arg(office->width()).arg(office->height())));
    if (window->isWindow() && window != office.get()) {
        QVERIFY2(window->height() + titleBar <= room.height() && window->width() <= room.width(),
                 qPrintable(QStringLiteral("%1x%2").arg(window->width()).arg(window->height())));
    }
    if (!way.page.isEmpty()) {
        tab(way.page)(window);
        settle();
        if (QTest::currentTestFailed())
            return;
    }
    const auto inSight = [&](const char* when) {
        for (const QString& path : way.inputs) {
            QWidget* input = find(window, path);
            QVERIFY2(input, qPrintable(path));
            QVERIFY2(liesWhole(input), qPrintable(QStringLiteral("%1 %2: %3").arg(when, path, sightOf(input))));
        }
    };
    inSight("as it opened");
    if (QTest::currentTestFailed())
        return;
    way.choice(window);
    if (QTest::currentTestFailed())
        return;
    settle();
    inSight("after the first choice");
}

void TestWindowsAsOpened::resultsOpenedByTheRunWindow_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<int>("clubs");            // of the start beside the singles of area 2
    QTest::addColumn<bool>("longClubNames");   // every single of a club of a long name

    for (const QSize& screen : {QSize(1366, 768), QSize(1024, 768)}) {
        for (const bool maximised : {false, true}) {
            const QByteArray office = QByteArray::number(screen.width()) + 'x' + QByteArray::number(screen.height())
                                      + (maximised ? ", maximised" : ", start size");
            QTest::addRow("%s, two areas of singles", office.constData()) << screen << maximised << 1 << false;
            QTest::addRow("%s, a team of three clubs", office.constData()) << screen << maximised << 3 << false;
            QTest::addRow("%s, singles of clubs of long names", office.constData()) << screen << maximised << 1 << true;
        }
    }
}

// The results window as the operator opens it: the office on the screen,
// in its run window the button "Ergebnisse" pressed. Area 1 holds four
// singles, area 2 three singles and one start of riders of as many clubs
// (a team of four of the clubs of usual names), every start judged. The
// window opens whole in sight in the area of sub-windows; its lists fill
// their cells with the displays, headings and buttons in their places, and
// the row of a single of each area is shown whole, its result too, without
// a sideways scroll bar, also where the singles' clubs have long names.
void TestWindowsAsOpened::resultsOpenedByTheRunWindow()
{
    QFETCH(QSize, screen);
    QFETCH(bool, maximised);
    QFETCH(int, clubs);
    QFETCH(bool, longClubNames);

    const QStringList longNames = {QStringLiteral("Radfahrerverein Wanderlust Halle 1897"),
                                   QStringLiteral("Kunstrad- und Einradsportgemeinschaft Bischofswerda"),
                                   QStringLiteral("RSV Blau-Weiß Oberfrankenhausen"),
                                   QStringLiteral("Radsportclub Einigkeit Untertürkheim")};
    const QStringList usualNames = {QStringLiteral("RV Halle"), QStringLiteral("RSV Blau-Weiß Leipzig"),
                                    QStringLiteral("RKV Denkendorf")};
    const QStringList riders = {QStringLiteral("Anna Berg"), QStringLiteral("Berta Kunz"), QStringLiteral("Clara Dorn"),
                                QStringLiteral("Dora Eck")};
    {
        OfficeFixture fixture;
        QVERIFY(fixture.open(QStringLiteral("results.ldb")));
        JorvProps::setDB(&fixture.db);
        setCurrentWettkampf(fixture.competition);
        setAreaCount(2);
        setCreationVersion(QStringLiteral("4.3.5"));
        const int ownClub = fixture.club(usualNames.first(), QStringLiteral("SBV"));
        QList<int> sheets;
        for (int i = 0; i < 7; ++i) {
            const int startNr = i < riders.size() ? 101 + i : 201 + i - riders.size();
            const QString name =
                i < riders.size() ? riders.at(i) : QStringLiteral("Emma Fuchs %1").arg(i - riders.size() + 1);
            const int club = longClubNames
                                 ? fixture.club(longNames.at((i + 1) % longNames.size()), QStringLiteral("SBV"))
                                 : ownClub;
            const QStringList parts = name.split(QLatin1Char(' '));
            const int single = fixture.entry(name, club, 1, {fixture.athlete(parts.at(0), parts.at(1), club)}, 0, 7, 0,
                                             {QStringLiteral("1001a")});
            QVERIFY(single > 0 && fixture.db.setStartNr(StarterIdPair{single, startNr}));
            sheets << single;
        }
        if (clubs > 1) {
            QList<int> athletes;
            for (int i = 0; i < 4; ++i) {
                const int club = fixture.club(usualNames.at(qMin(i, clubs - 1)), QStringLiteral("SBV"));
                const QStringList name = riders.at(i).split(QLatin1Char(' '));
                athletes << fixture.athlete(name.first(), name.last(), club);
            }
            const int team = fixture.entry(riders.join(QStringLiteral(" / ")), ownClub, 4, athletes, 0);
            QVERIFY(team > 0 && fixture.db.setStartNr(StarterIdPair{team, 204}));
            sheets << team;
        }
        for (int i = 0; i < sheets.size(); ++i)
            QVERIFY(fixture.judge(sheets.at(i), 1, JudgementFinal, 0, 100 + i) > 0);
        JorvProps::setDB(nullptr);
        fixture.db.close();
        QVERIFY(QFile::remove(dbPath()));
        QVERIFY(QFile::copy(fixture.db.fileName, dbPath()));
    }

    PromptRecorder prompts;
    DebugLog log;
    startOffice(screen, maximised);
    if (QTest::currentTestFailed())
        return;
    office->phaseWindow()->findChild<QPushButton*>(QStringLiteral("phase3"))->click();
    QTRY_COMPARE(office->phase(), 3);
    settle();
    auto* button = office->phaseWindow()->findChild<QPushButton*>(QStringLiteral("ergebnisse"));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QMdiArea* area = office->phaseWindow()->findChild<QMdiArea*>();
    QVERIFY(area);
    auto* intake = area->findChild<DuvuvErgebnisseEinlesen*>();
    QVERIFY(intake);
    auto* sub = qobject_cast<QMdiSubWindow*>(intake->parentWidget());
    QVERIFY(sub);
    QTRY_VERIFY(intake->isVisible());
    settle();

    const QByteArray opened = QStringLiteral("office %1x%2, area %3x%4, sub-window %5x%6 at %7,%8")
                                  .arg(office->width())
                                  .arg(office->height())
                                  .arg(area->viewport()->width())
                                  .arg(area->viewport()->height())
                                  .arg(sub->width())
                                  .arg(sub->height())
                                  .arg(sub->x())
                                  .arg(sub->y())
                                  .toUtf8();
    const QSize room = screen - QSize(0, taskBar);
    QVERIFY2(office->height() + titleBar <= room.height() && office->width() <= room.width(), opened.constData());
    QVERIFY2(area->viewport()->rect().contains(sub->geometry()), opened.constData());
    QVERIFY2(!area->horizontalScrollBar()->isVisible() && !area->verticalScrollBar()->isVisible(), opened.constData());
    QVERIFY(!intake->ergebnisView(2));
    checkPlaces(*intake, 2);
    if (QTest::currentTestFailed())
        return;

    auto* grid = qobject_cast<QGridLayout*>(intake->layout()->itemAt(0)->layout());
    const QStringList singles = {QStringLiteral("Anna Berg"), QStringLiteral("Emma Fuchs 1")};
    for (int list = 0; list < 2; ++list) {
        const QByteArray told = opened + ", " + layoutTold(*intake, list, grid->cellRect(3, list));
        checkSingleWhole(*intake, list, singles.at(list), true, told);
        if (QTest::currentTestFailed())
            return;
    }
}

void TestWindowsAsOpened::fillingWindowsFollowTheArea_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("maximise");   // else restore from maximised

    const struct
    {
        const char* name;
        Way way;
    } windows[] = {
        {"Handwertung", handScoring()},
        {"Ergebnisse", {3, {press("ergebnisse")}, "DuvuvErgebnisseEinlesen", "", {"ergebnis1", "ergebnis2"},
                        press("aufsteigendeWertung")}},
    };
    for (const auto& row : windows) {
        for (const QSize& screen : {QSize(1366, 768), QSize(1024, 768)}) {
            for (const bool maximise : {true, false}) {
                QTest::addRow("%s, %dx%d, %s", row.name, screen.width(), screen.height(),
                              maximise ? "maximised" : "restored")
                    << row.way << screen << maximise;
            }
        }
    }
}

// The run window's windows that open filling the area of sub-windows
// ("Handwertung", run modally, and the results intake beside other work),
// opened through their buttons while the office is maximised or restored to
// its start size: each fills the area at the office's new size, its frame
// and its close button inside the part of the area in view, its first
// inputs whole in sight, before and after the first choice made in it.
void TestWindowsAsOpened::fillingWindowsFollowTheArea()
{
    QFETCH(Way, way);
    QFETCH(QSize, screen);
    QFETCH(bool, maximise);

    PromptRecorder prompts;
    DebugLog log;
    const QSize room = screen - QSize(0, taskBar);
    const ScreenRoomScope laptop(QRect(QPoint(), room));
    startOffice(screen, !maximise);
    if (QTest::currentTestFailed())
        return;
    const QSize changed = maximise ? room - QSize(0, titleBar) : DuvuvApplication::minimumSizeFor(room);
    QVERIFY(changed != office->size());

    bool looked = false;
    const auto whileOpen = [&](QWidget& window) {
        auto* sub = qobject_cast<QMdiSubWindow*>(window.parentWidget());
        QVERIFY(sub);
        QWidget* viewport = sub->mdiArea()->viewport();
        office->resize(changed);
        settle();
        QCOMPARE(office->size(), changed);

        const QRect close(sub->mapTo(viewport, closeButtonOf(*sub).topLeft()), closeButtonOf(*sub).size());
        const QByteArray told =
            QStringLiteral("office %1x%2, area %3x%4, sub-window %5x%6 at %7,%8, close button at %9,%10")
                .arg(office->width())
                .arg(office->height())
                .arg(viewport->width())
                .arg(viewport->height())
                .arg(sub->width())
                .arg(sub->height())
                .arg(sub->x())
                .arg(sub->y())
                .arg(close.x())
                .arg(close.y())
                .toUtf8();
        QVERIFY2(!close.isEmpty() && viewport->rect().contains(close), told.constData());
        QVERIFY2(sub->geometry() == viewport->rect(), told.constData());
        look(&window, way, room);
        looked = true;
    };
    prompts.queueDialog([&](QDialog& dialog) {
        dialog.show();
        settle();
        whileOpen(dialog);
        return int(QDialog::Rejected);
    });

    office->phaseWindow()->findChild<QPushButton*>(QStringLiteral("phase3"))->click();
    QTRY_COMPARE(office->phase(), 3);
    settle();
    way.steps.first()(office->phaseWindow());
    if (QTest::currentTestFailed())
        return;
    if (prompts.dialogs.isEmpty()) {
        // Not run modally: it stays open in the area beside other work.
        settle();
        QWidget* window = nullptr;
        for (QMdiSubWindow* sub : office->phaseWindow()->findChild<QMdiArea*>()->subWindowList()) {
            if (isWindowOf(sub->widget(), way.window))
                window = sub->widget();
        }
        QVERIFY2(window && window->isVisible(), qPrintable(way.window));
        whileOpen(*window);
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY(looked);
}

void TestWindowsAsOpened::tabWalksTheInputsAsTheyStand_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<bool>("chosen");   // the way's first choice made before Tab is pressed

    // Every editor and dialog the phase windows' buttons open, and those of
    // the office's menus; the options' print page also with the banner
    // chosen, which brings its choices of what the banner shows.
    for (const NamedWay& row : officeWindows()) {
        if (row.way.steps.isEmpty())
            continue;
        QTest::newRow(row.name) << row.way << false;
        if (row.way.page == QLatin1String("Print"))
            QTest::addRow("%s, Banner", row.name) << row.way << true;
    }
    const Step none = [](QWidget*) {};
    const struct
    {
        const char* name;
        int action;
        const char* window;
    } menu[] = {
        {"Neu", 1, "DuvuvNeu"},
        {"Speichern unter", 13, "DateiDialog"},
        {"Vergleichen", 14, "DateiDialog"},
        {"Export", 16, "DateiDialog"},
        {"Drucken (Menü)", 90, "DuvuvPrintDialog"},
        {"Sprache", 110, "LanguageDialog"},
        {"Reglement", 201, "ReglementViewer"},
        {"Formulare", 202, "UciFormularDialog"},
        {"Hilfe", 901, "HelpViewer"},
    };
    for (const auto& row : menu)
        QTest::newRow(row.name) << Way{0, {trigger(row.action)}, row.window, "", {}, none} << false;
}

// Each editor and dialog as its button or menu entry opens it, the office
// at its start size on a laptop's screen: Tab, pressed where the keyboard
// is from the first place it may go, visits every input, button and tab bar
// once, in the order they stand in the window (tabwalk.h says how that is
// read from their places), and never stops where nothing typed goes (the
// frame of a scroll area, a view nobody operates), nor stays in one field
// for good, nor leaves the window, before it comes round.
void TestWindowsAsOpened::tabWalksTheInputsAsTheyStand()
{
    QFETCH(Way, way);
    QFETCH(bool, chosen);

    PromptRecorder prompts;
    DebugLog log;
    startOffice(QSize(1366, 768), false);
    if (QTest::currentTestFailed())
        return;
    bool walked = false;
    reach(way, false, prompts, [&](QWidget* window) {
        if (!way.page.isEmpty()) {
            tab(way.page)(window);
            settle();
        }
        if (chosen) {
            way.choice(window);
            settle();
        }
        const QList<QWidget*> standing = standingOrder(window);
        QVERIFY(!standing.isEmpty());
        const TabWalk walk = walkTab(window, standing.first());
        const QString told = QStringLiteral("Tab: %1\nas they stand: %2").arg(widgetNames(walk.stops), widgetNames(standing));
        QVERIFY2(walk.fault.isEmpty(), qPrintable(walk.fault + QLatin1Char('\n') + told));
        QVERIFY2(walk.stops == standing, qPrintable(told));
        walked = true;
    });
    QVERIFY(walked);
}

JORV_TEST_MAIN(TestWindowsAsOpened)

} // namespace tst_windowsasopened
#include "tst_windowsasopened.moc"
