// The live result display with a display store: the standing against the
// finished starters as text rows or as a scale, scores and places with
// factors, the out-of-competition result, the discipline title from the
// store, and flags and logos from the folders below the working directory
// with the one report of those that cannot be shown.
#include "frame/resizelabel.h"
#include "net/netstore.h"
#include "running/jorvtextview.h"
#include "running/wertungviewer.h"
#include "runningfixture.h"
#include "testsupport.h"

#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QtTest>
#include "testmain.h"

#include <cstring>

namespace tst_wertungviewerstanding {

namespace {

// Sender of every message that the tests put into a store.
const VeltoAddress chief1(AppChief, 1, 0);
// Shared by finished and current starters unless a test passes another number, so that they are
// ranked against each other.
const int discipline = 57;

struct Display
{
    Display()
    {
        viewer.setWindowTitle(QStringLiteral("Fläche 1"));
        viewer.resize(400, 300);
        viewer.show();
    }
    ResizeLabel* label(const char* name) const { return viewer.findChild<ResizeLabel*>(QLatin1String(name)); }
    QString text(const char* name) const { return label(name)->text(); }
    JorvTextView* ranking() const { return viewer.findChild<JorvTextView*>(QStringLiteral("rankingView")); }
    WertungViewer viewer{ nullptr };
};

// Adds the fields that the standing needs to the common record: the combined number, the
// discipline title and the nation. The declared value is 120,00 and the sheet has three exercises.
// qstrncpy cuts texts that are too long and always ends them with a zero byte.
NetStarterLong starter(int startNr, const char* name, int combinedId = discipline, const char* club = "RV Adler",
                       const char* nation = "GER")
{
    NetStarterLong s = nextStarterRecord(startNr, name, club, 12000, 3);
    s.combinedID = quint32(combinedId);
    qstrncpy(s.diszi, "1er Frauen U19", sizeof(s.diszi));
    qstrncpy(s.Nation, nation, sizeof(s.Nation));
    return s;
}

// A finished starter of the store: place and result, out of competition or not.
void finished(NetStore& store, int startNr, const char* name, int place, int result, int combinedId = discipline,
              bool ooc = false)
{
    // The store is told about the starter first, because the result entry below gets no name or
    // discipline, only the start number that links the two.
    const NetStarterLong s = starter(startNr, name, combinedId);
    store.NextStarterReceived(&s, chief1);
    StartErgebnisList list;
    // Leaves the entry allocated below to the list, so there is no delete in this function.
    list.autoDelete = true;
    auto* entry = new StartErgebnisList_t;
    // Gives every field that is not set below a defined value of zero. It has to come before the
    // assignments.
    std::memset(entry, 0, sizeof(*entry));
    entry->StartNr = startNr;
    entry->rank = place;
    entry->result = result;
    entry->isOOC = ooc ? 1 : 0;
    list.append(entry);
    store.ErgebnisListReceived(list, chief1);
}

// Results 200,00, 150,00 and 100,00 on area 1, and one of area 2 that the
// text standing leaves out.
void threeFinished(NetStore& store)
{
    finished(store, 101, "Anna Alt", 1, 20000);
    finished(store, 102, "Berta Bach", 2, 15000);
    finished(store, 103, "Carla Christ", 3, 10000);
    // Its 175,00 lies between the first two results on purpose. If it were counted, a score of
    // 160,00 would be 15,00 behind the next better one, while the scale row expects 40,00.
    finished(store, 201, "Zoe Zweite", 1, 17500);
}

// Shows the next starter and a running score of value, at two of three
// exercises, so that the standing is refreshed and shown.
void runningScore(Display& d, int startNr, int value)
{
    // The name is the same for every number, even for 102, which the store knows as Berta Bach.
    // What ties the current starter to a stored result is therefore the number.
    const NetStarterLong next = starter(startNr, "Dora Dorn");
    d.viewer.NextStarter(&next);
    const NetStarter first = scoreRecord(startNr, "Dora Dorn", value, 2);
    d.viewer.AnzeigeWertung(&first);
    const NetStarter second = scoreRecord(startNr, "Dora Dorn", value, 2);
    d.viewer.AnzeigeWertung(&second);
}

bool writeImage(const QString& path)
{
    // A new QImage has undefined pixels, so it is filled before saving. The folder is created
    // first, because save does not make missing folders; if that fails, nothing is written.
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && image.save(path, "PNG");
}

// An empty list stands for a starter without a club, which logoReport counts separately from a
// missing file.
ACStartResult withClub(int startNr, const QStringList& clubs)
{
    ACStartResult entry;
    entry.startNumber = startNr;
    entry.clubs = clubs;
    return entry;
}

} // namespace

class TestWertungViewerStanding : public QObject
{
    Q_OBJECT

private slots:
    void standing_data();
    void standing();
    void withoutStore();
    void outOfCompetition();
    void factorNotice_data();
    void factorNotice();
    void scoreAndPlaceWithFactors();
    void disciplineFromStore();
    void logoReport();
    void logoOfCorrectedName();

private:
    // Keeps its entries from one test or row to the next, so tests that count prompts clear it
    // first.
    PromptRecorder prompts;
};

// The gaps are measured to the next better and the next worse result and stay empty where there is
// none. The rows show the finished starters next to the current one, with places that already
// allow for the running score. The scale cases have no rows because the text view is hidden there.
void TestWertungViewerStanding::standing_data()
{
    QTest::addColumn<bool>("scale");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("nations");
    QTest::addColumn<QStringList>("rows");   // of the text standing
    QTest::addColumn<QString>("up");
    QTest::addColumn<QString>("down");
    QTest::addColumn<QString>("place");
    // A tie in the text standing counts as the result below: the gap down is 0,00, the gap up is
    // 200,00 - 150,00 = 50,00, and the place is shared.
    QTest::newRow("equal to the middle")
        << false << 104 << 15000 << false << QStringList{"1 Anna Alt 200,00", "2 Berta Bach 150,00"} << "(50,00)"
        << "(0,00)" << "2.";
    // Anna Alt moves to place 2, because the running score takes the first.
    QTest::newRow("above every one") << false << 104 << 25000 << false << QStringList{"2 Anna Alt 200,00"} << ""
                                     << "(50,00)" << "1.";
    // With 50,00 the gap up to 100,00 is 50,00, and the three finished starters keep their places.
    QTest::newRow("below every one") << false << 104 << 5000 << false << QStringList{"3 Carla Christ 100,00"}
                                     << "(50,00)" << "" << "4.";
    // 150,00 - 120,00 = 30,00 up and 120,00 - 100,00 = 20,00 down. Carla Christ drops from 3 to 4,
    // and the nation follows the name.
    QTest::newRow("between, with nations")
        << false << 104 << 12000 << true << QStringList{"2 Berta Bach (GER) 150,00", "4 Carla Christ (GER) 100,00"}
        << "(30,00)" << "(20,00)" << "3.";
    // The starter on the area is not compared with itself.
    QTest::newRow("own entry left out") << false << 102 << 15000 << false
                                        << QStringList{"1 Anna Alt 200,00", "4 Carla Christ 100,00"} << "(50,00)"
                                        << "(50,00)" << "3.";
    // On the scale a result equal to the value counts as above.
    QTest::newRow("scale, equal to the middle") << true << 104 << 15000 << false << QStringList() << "(0,00)"
                                                << "(50,00)" << "3.";
    // 200,00 - 160,00 = 40,00 up and 160,00 - 150,00 = 10,00 down.
    QTest::newRow("scale, between") << true << 104 << 16000 << false << QStringList() << "(40,00)" << "(10,00)"
                                    << "2.";
    QTest::newRow("scale, above every one") << true << 104 << 25000 << false << QStringList() << "" << "(50,00)"
                                            << "1.";
    QTest::newRow("scale, below every one") << true << 104 << 5000 << false << QStringList() << "(50,00)" << ""
                                            << "4.";
}

void TestWertungViewerStanding::standing()
{
    QFETCH(bool, scale);
    QFETCH(int, current);
    QFETCH(int, value);
    QFETCH(bool, nations);
    QFETCH(QStringList, rows);
    QFETCH(QString, up);
    QFETCH(QString, down);
    QFETCH(QString, place);
    SteppedTime time;
    // Declared before the Display so that it outlives the viewer, which is given a pointer to it.
    NetStore store(nullptr);
    threeFinished(store);
    Display d;
    d.viewer.setNetStore(&store);
    d.viewer.useGraphicalRanglist(scale);
    // Choosing nation logos also adds the nation code to the names in the rows.
    if (nations)
        d.viewer.setLogoType(WertungViewer::LogoNation);
    runningScore(d, current, value);

    QCOMPARE(d.text("deltaUpLabel"), up);
    QCOMPARE(d.text("deltaDownLabel"), down);
    QCOMPARE(d.text("placeLabel"), place);
    // Scale and text view exclude each other; the setting decides which one is visible.
    QCOMPARE(d.label("graphLabel")->isHidden(), !scale);
    QCOMPARE(d.ranking()->isHidden(), scale);
    if (scale) {
        QVERIFY(!d.label("graphLabel")->pixmap(Qt::ReturnByValue).isNull());
        // Without scores allowed nothing is drawn.
        d.viewer.allowWertung(false);
        const NetStarter again = scoreRecord(current, "Dora Dorn", value, 2);
        // The score is sent again after scores are disallowed, so that the viewer has a fresh
        // reason to draw and must leave it out.
        d.viewer.AnzeigeWertung(&again);
        QVERIFY(d.label("graphLabel")->isHidden());
        return;
    }
    // The cells of a row come out one per line.
    QStringList cells = d.ranking()->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList shown;
    // Three cells make a row: place, name with an optional nation, and result. The condition i + 2
    // < size drops an incomplete group at the end, so seven cells would give two rows.
    for (int i = 0; i + 2 < cells.size(); i += 3)
        shown << cells.mid(i, 3).join(QLatin1Char(' ')).simplified();
    QCOMPARE(shown, rows);
}

// Without a store there is nothing to compare with: even with the scale switched on, the graph
// stays hidden and the sample place and gap are cleared. A place that is received directly is
// still shown.
void TestWertungViewerStanding::withoutStore()
{
    SteppedTime time;
    Display d;
    d.viewer.useGraphicalRanglist(true);
    runningScore(d, 104, 15000);
    QCOMPARE(d.ranking()->toPlainText(), QString());
    QCOMPARE(d.text("deltaUpLabel"), QString());
    QCOMPARE(d.text("placeLabel"), QString());
    QVERIFY(d.label("graphLabel")->isHidden());
    d.viewer.Platz(4);
    QCOMPARE(d.ranking()->toPlainText(), QStringLiteral("4. Platz"));
}

void TestWertungViewerStanding::outOfCompetition()
{
    SteppedTime time;
    NetStore store(nullptr);
    threeFinished(store);
    // Same number as the running starter below, marked out of competition. That alone must
    // suppress the standing, although three others are there to compare with.
    finished(store, 104, "Dora Dorn", -1, 9000, discipline, true);
    Display d;
    d.viewer.setNetStore(&store);
    runningScore(d, 104, 15000);
    QCOMPARE(d.ranking()->toPlainText(), QString());
    QCOMPARE(d.text("placeLabel"), QString());

    // A place of -1 gives a heading instead of a place number.
    d.viewer.Platz(-1);
    QCOMPARE(d.ranking()->toPlainText(), QStringLiteral("Ergebnis"));
}

// The notice depends on factors being there, not on a store. Without them the score counts with
// factor 1 and still carries the stars; with 1.25, 100,00 becomes 125,00.
void TestWertungViewerStanding::factorNotice_data()
{
    QTest::addColumn<bool>("withStore");
    QTest::addColumn<bool>("withFactors");
    QTest::addColumn<int>("notices");
    QTest::addColumn<QString>("score");
    QTest::newRow("no store") << false << false << 1 << "* 100,00 *";
    QTest::newRow("store without factors") << true << false << 1 << "* 100,00 *";
    QTest::newRow("store with factors") << true << true << 0 << "* 125,00 *";
}

void TestWertungViewerStanding::factorNotice()
{
    QFETCH(bool, withStore);
    QFETCH(bool, withFactors);
    QFETCH(int, notices);
    QFETCH(QString, score);
    SteppedTime time;
    NetStore store(nullptr);
    if (withFactors) {
        FactorList factors{{discipline, 1.25}};
        store.FactorListReceived(factors, chief1);
    }
    QWidget parent;
    // Created with new because the parent deletes it. The store is declared before the parent, so
    // it is still there when the viewer goes.
    auto* viewer = new WertungViewer(&parent);
    viewer->setWindowTitle(QStringLiteral("Fläche 2"));
    if (withStore)
        viewer->setNetStore(&store);
    prompts.prompts.clear();
    viewer->useFaktoren(true);
    QCOMPARE(prompts.prompts.size(), notices);
    if (notices) {
        const UserPrompt& notice = prompts.prompts.at(0);
        QCOMPARE(notice.title, QStringLiteral("Fläche 2"));
        // The box belongs to the viewer's parent, not to the viewer itself.
        QCOMPARE(notice.parent, &parent);
        QCOMPARE(notice.buttons, int(QMessageBox::Ok));
        QCOMPARE(notice.text, QStringLiteral("Es liegen z.Z. <b>noch keine Faktoren</b> vor!<br><br>Bitte stellen Sie "
                                             "sicher, das diese noch vom Duvuv gesendet werden!<br>Sonst wird der "
                                             "<b>Faktor 1.00</b> verwendet."));
    }
    // Switched off, nothing is said.
    viewer->useFaktoren(false);
    viewer->useFaktoren(true);
    QCOMPARE(prompts.prompts.size(), 2 * notices);

    const NetStarterLong next = starter(104, "Dora Dorn");
    viewer->NextStarter(&next);
    const NetStarter running = scoreRecord(104, "Dora Dorn", 10000, 1);
    viewer->AnzeigeWertung(&running);
    QCOMPARE(viewer->findChild<ResizeLabel*>(QStringLiteral("scoreLabel"))->text(), score);
}

void TestWertungViewerStanding::scoreAndPlaceWithFactors()
{
    SteppedTime time;
    NetStore store(nullptr);
    // Two disciplines ranked together: 200,00 and 150,00 × 1.25 = 187,50.
    finished(store, 101, "Anna Alt", 1, 20000);
    finished(store, 301, "Erna Ende", 1, 15000, 58);
    // Only discipline 58 has a factor. Anna Alt in 57 counts with her plain 200,00.
    FactorList factors{{58, 1.25}};
    store.FactorListReceived(factors, chief1);
    Display d;
    d.viewer.setNetStore(&store);
    prompts.prompts.clear();
    d.viewer.useFaktoren(true);
    QVERIFY(prompts.prompts.isEmpty());

    NetStarterLong next = starter(104, "Dora Dorn", 58);
    d.viewer.NextStarter(&next);
    // 152,00 × 1.25 = 190,00, which lies between 200,00 and 187,50.
    const NetStarter running = scoreRecord(104, "Dora Dorn", 15200, 1);
    d.viewer.AnzeigeWertung(&running);
    QCOMPARE(d.text("scoreLabel"), QStringLiteral("* 190,00 *"));

    // 190,00 with factors is second among all; the area's own place is 1.
    d.viewer.Platz(1);
    // Once a place is received, the score without its factor is added after the slash.
    QCOMPARE(d.text("scoreLabel"), QStringLiteral("* 190,00 * / 152,00"));
    QCOMPARE(d.ranking()->toPlainText(), QStringLiteral("2. Platz (1)"));

    // Without finished starters only the received place is shown.
    NetStore empty(nullptr);
    d.viewer.setNetStore(&empty);
    d.viewer.Platz(3);
    QCOMPARE(d.ranking()->toPlainText(), QStringLiteral("3. Platz"));
    // The empty store has no factors either, so the same 152,00 stands on both sides of the slash.
    QCOMPARE(d.text("scoreLabel"), QStringLiteral("* 152,00 * / 152,00"));
}

// The title is found through the combined number: the store knows 57 only from starter 101, yet
// the title appears for 104.
void TestWertungViewerStanding::disciplineFromStore()
{
    SteppedTime time;
    NetStore store(nullptr);
    const NetStarterLong known = starter(101, "Anna Alt");
    store.NextStarterReceived(&known, chief1);
    Display d;
    d.viewer.setNetStore(&store);
    NetStarterLong next = starter(104, "Dora Dorn");
    // Differs from the title in the store, so that the label shows which source was used.
    qstrncpy(next.diszi, "aus dem Datensatz", sizeof(next.diszi));
    d.viewer.NextStarter(&next);
    QCOMPARE(d.text("disziLabel"), QStringLiteral("1er Frauen U19"));

    d.viewer.setNetStore(nullptr);
    d.viewer.NextStarter(&next);
    QCOMPARE(d.text("disziLabel"), QStringLiteral("aus dem Datensatz"));
}

// Gives one starter for each way a logo can fail and expects a single box that covers them all,
// followed by the total.
void TestWertungViewerStanding::logoReport()
{
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("LOGOS/Clubs"));
    QVERIFY(writeImage(folder + QStringLiteral("/RV_Adler.png")));
    // The file exists under the right name but holds no image, so it must be reported as
    // unreadable and not as missing.
    QVERIFY(writeTestFile(folder + QStringLiteral("/RC_Comet.png"), "no image"));
    QWidget parent;
    auto* viewer = new WertungViewer(&parent);
    viewer->setWindowTitle(QStringLiteral("Fläche 3"));
    ACStartResultlist starters;
    // 101 has no club, 102 and 105 share a club without a file, 103 has the unreadable file and
    // 104 the good one. The missing file is listed once but counts for two starters, so the total
    // is 1 + 2 + 1 = 4 of 5.
    starters.entries = {withClub(101, {}), withClub(102, {QStringLiteral("RSV Blitz")}),
                        withClub(103, {QStringLiteral("RC Comet")}), withClub(104, {QStringLiteral("RV Adler")}),
                        withClub(105, {QStringLiteral("RSV Blitz")})};
    prompts.prompts.clear();
    viewer->setLogoType(WertungViewer::LogoClub, starters);

    QCOMPARE(prompts.prompts.size(), 1);
    const UserPrompt& report = prompts.prompts.at(0);
    QCOMPARE(report.title, QStringLiteral("Fläche 3"));
    QCOMPARE(report.parent, &parent);
    // arg fills in both %1 places with the same folder.
    QCOMPARE(report.text,
             QStringLiteral("Bei folgenden Startern <b>fehlt die Angabe</b> für <b>Verein::<br>101 <br></b>"
                            "Dies betrifft <b>insgesamt 1 starter</b>!</b><br><br>"
                            "Im Verzeichnis <b>'%1' </b>fehlen folgende Dateien: <br>RSV_Blitz, "
                            "<br>Dies betrifft <b>insgesamt 2 starter</b>!</b><br><br>"
                            "Im Verzeichnis <b>'%1' </b>können folgende Dateien nicht gelesen werden: <br>"
                            "RC_Comet.png, <br>Dies betrifft <b>insgesamt 1 starter</b>!"
                            "<br><br><b>Es können bei insgesamt 4 von 5 Startern keine Logos dargestellt "
                            "werden!</b></html>")
                 .arg(folder));
    // The name makes room for the logo.
    QCOMPARE(viewer->findChild<ResizeLabel*>(QStringLiteral("nameLabel"))->scaledSize().width(), 70);

    // Every logo found: no box; no logos: the name takes the whole width.
    viewer->setLogoType(WertungViewer::LogoClub, ACStartResultlist());
    // The same starters again, but without logos there is nothing to look for, so the number of
    // boxes stays at one.
    viewer->setLogoType(WertungViewer::LogoNone, starters);
    QCOMPARE(prompts.prompts.size(), 1);
    QCOMPARE(viewer->findChild<ResizeLabel*>(QStringLiteral("nameLabel"))->scaledSize().width(), 0);
}

// Club names become file names by replacing characters: the slash turns into an underscore, and
// the colon with its space into a single one.
void TestWertungViewerStanding::logoOfCorrectedName()
{
    SteppedTime time;
    const QString clubs = QDir::current().absoluteFilePath(QStringLiteral("LOGOS/Clubs"));
    QVERIFY(writeImage(clubs + QStringLiteral("/RV_Adler_Nord_1896.png")));
    // The brackets are part of the name and must match as they are. Read as a wildcard pattern,
    // they would stand for just one character out of the set.
    QVERIFY(writeImage(clubs + QStringLiteral("/RV_[Sued].png")));
    // Names match in any case.
    QVERIFY(writeImage(QDir::current().absoluteFilePath(QStringLiteral("LOGOS/Nationen/aut.png"))));
    prompts.prompts.clear();
    Display d;
    const auto hasLogo = [&d] { return !d.label("logoLabel")->pixmap(Qt::ReturnByValue).isNull(); };

    // No list of starters is passed here, and no report is expected, not even for the club without
    // a file.
    d.viewer.setLogoType(WertungViewer::LogoClub);
    const NetStarterLong nord = starter(101, "Anna Alt", discipline, "RV Adler/Nord: 1896");
    d.viewer.NextStarter(&nord);
    QVERIFY(hasLogo());
    const NetStarterLong other = starter(102, "Berta Bach", discipline, "RSV Blitz");
    d.viewer.NextStarter(&other);
    // A starter without a logo file must not keep the logo of the one before.
    QVERIFY(!hasLogo());
    const NetStarterLong brackets = starter(103, "Carla Christ", discipline, "RV [Sued]");
    d.viewer.NextStarter(&brackets);
    QVERIFY(hasLogo());

    d.viewer.setLogoType(WertungViewer::LogoNation);
    // The change applies to the starter already on display: her nation is GER, which has no file
    // here, so the club logo goes away at once.
    QVERIFY(!hasLogo());
    // This club has no file, so the logo found next can only be that of the nation.
    const NetStarterLong austrian = starter(104, "Dora Dorn", discipline, "RSV Blitz", "AUT");
    d.viewer.NextStarter(&austrian);
    QVERIFY(hasLogo());
    d.viewer.setLogoType(WertungViewer::LogoNone);
    QVERIFY(!hasLogo());
    QVERIFY(prompts.prompts.isEmpty());
}

JORV_TEST_MAIN(TestWertungViewerStanding)

} // namespace tst_wertungviewerstanding
#include "tst_wertungviewerstanding.moc"
