// The dialog "neuer Wettkampf": the rule of its boxes, what each choice
// deletes, Cancel, refusals of a locked database in one box, and a database
// that could not be opened.
#include "core/jorvprops.h"
#include "model/acjudgementdata.h"
#include "model/club.h"
#include "model/startlist_t.h"
#include "office/duvuvneu.h"
#include "officefixture.h"
#include "running/duvuvsettings.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QMessageBox>
#include <QtTest>
#include "testmain.h"

#include <memory>

namespace tst_duvuvneu {

namespace {

// Compares the whole caption, so "Starter" does not also find "Starterliste". Null when no box
// carries the text, which starterRule() checks before it uses the three boxes.
QCheckBox* box(DuvuvNeu& dialog, const QString& text)
{
    for (QCheckBox* b : dialog.findChildren<QCheckBox*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// A failed read gives -1 and not 0, so it cannot pass for an empty club table in deletes(), where
// 0 and 1 are the expected counts.
int clubCount(RorezarivIvezeDB& db)
{
    JorvDBList<Club> clubs;
    return db.getVereine(clubs, nullptr, 0) ? clubs.size() : -1;
}

} // namespace

// QtTest runs init() and cleanup() around every test function and every data row, so each row of
// deletes() starts from the full competition that fill() builds.
class TestDuvuvNeu : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void starterRule();
    void deletes_data();
    void deletes();
    void cancelKeepsAll();
    void lockedDatabase();
    void databaseNotOpen();

private:
    // A competition with a club, two athletes, an entry with a judgement,
    // a start-list row, a start-order row and a Chief's copy held for a
    // question; the current competition.
    void fill();
    std::unique_ptr<OfficeFixture> office;
};

void TestDuvuvNeu::init()
{
    office = std::make_unique<OfficeFixture>();
    QVERIFY(office->open(QStringLiteral("neu.ldb")));
    JorvProps::setDB(&office->db);
    fill();
}

void TestDuvuvNeu::cleanup()
{
    // The settings hold a pointer to the database inside the fixture, so it is withdrawn before
    // the fixture is destroyed.
    JorvProps::setDB(nullptr);
    office.reset();
}

void TestDuvuvNeu::fill()
{
    const int club = office->club(QStringLiteral("RV Adler"), QStringLiteral("BDR"));
    const int anna = office->athlete(QStringLiteral("Anna"), QStringLiteral("Meier"), club);
    office->athlete(QStringLiteral("Berta"), QStringLiteral("Schulz"), club);
    // The returned number ties the data together: the start-list row, the judgement and the
    // start-order row below all refer to this entry, the first two lists under start number 101.
    const int sheet = office->entry(QStringLiteral("Meier Anna"), club, 1, {anna}, 5000);
    office->start(sheet, 101);
    QVERIFY(office->judge(sheet, 1, JudgementFinal, 100, 100) > 0);
    QVERIFY(office->db.addTemplateEntry(Vorlage_t{101, sheet, 0, 0}));
    // A Chief's copy held for a question about a hand correction.
    HeldCopy copy;
    copy.startNr = 101;
    copy.area = 1;
    copy.starter.StartNr = 101;
    copy.asked = {1};
    QVERIFY(office->db.keepHeldCopy(copy));
    setCurrentWettkampf(office->competition);
    // Differs from the "4.3.5" that deletes() expects once the starters are gone, so the tests can
    // tell a rewritten version from an untouched one.
    setCreationVersion(QStringLiteral("4.1.0"));
}

void TestDuvuvNeu::starterRule()
{
    DuvuvNeu dialog(nullptr, &office->db);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("neuer Wettkampf"));
    QCheckBox* starter = box(dialog, QStringLiteral("Starter"));
    QCheckBox* list = box(dialog, QStringLiteral("Starterliste"));
    QCheckBox* order = box(dialog, QStringLiteral("Startreihenfolge"));
    QVERIFY(starter && list && order);
    QVERIFY(starter->isChecked() && list->isChecked() && order->isChecked());
    QVERIFY(!list->isEnabled());

    // click() acts like the user and emits clicked(), which a plain setChecked() would not do.
    // Unticking "Starter" only frees "Starterliste"; its tick stays until the user removes it.
    starter->click();
    QVERIFY(list->isEnabled());
    QVERIFY(list->isChecked());
    list->click();
    QVERIFY(!list->isChecked());

    // Starts with "Starterliste" unticked: ticking "Starter" again must override that choice and
    // lock the box, because a start list cannot outlive its entries.
    starter->click();
    QVERIFY(list->isChecked() && !list->isEnabled());
}

// The columns are the states of the three boxes. No row unticks "Starterliste" while "Starter" is
// ticked, since the dialog rules that out.
void TestDuvuvNeu::deletes_data()
{
    QTest::addColumn<bool>("starter");
    QTest::addColumn<bool>("startlist");
    QTest::addColumn<bool>("order");
    QTest::newRow("everything") << true << true << true;
    QTest::newRow("judgements only") << false << false << false;
    QTest::newRow("keep the entries, clear the lists") << false << true << true;
    QTest::newRow("entries, keep the start order") << true << true << false;
}

void TestDuvuvNeu::deletes()
{
    QFETCH(bool, starter);
    QFETCH(bool, startlist);
    QFETCH(bool, order);

    PromptRecorder prompts;
    DuvuvNeu dialog(nullptr, &office->db);
    box(dialog, QStringLiteral("Starter"))->setChecked(starter);
    // setChecked() emits no clicked(), so the handler is called by hand to apply the rule. This
    // comes before "Starterliste" is set, as the rule may change that box.
    dialog.buttonClicked(DuvuvNeu::Starter);
    box(dialog, QStringLiteral("Starterliste"))->setChecked(startlist);
    box(dialog, QStringLiteral("Startreihenfolge"))->setChecked(order);
    dialog.accept();

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(prompts.prompts.isEmpty());
    RorezarivIvezeDB& db = office->db;
    // Expected to be empty in every row: judgements and the Chief's copies go even when all three
    // boxes are unticked.
    QCOMPARE(db.count("wertung"), 0);
    QCOMPARE(db.count("zeiten"), 0);
    QCOMPARE(db.count("chiefkopie"), 0);
    // Entries, athletes and clubs share one box. In the row "judgements only" the 1 entry, 2
    // athletes and 1 club from fill() must remain.
    QCOMPARE(db.count("starter"), starter ? 0 : 1);
    QCOMPARE(db.count("sportler"), starter ? 0 : 2);
    QCOMPARE(clubCount(db), starter ? 0 : 1);
    QCOMPARE(db.countStartlist(), startlist ? 0 : 1);
    // The start order is counted apart from the start list, as each has its own box: "entries,
    // keep the start order" expects 0 start-list rows but 1 row here.
    PointerList<Vorlage_t> rows;
    QVERIFY(db.getStartlistTemplate(rows));
    QCOMPARE(rows.size(), order ? 0 : 1);
    QCOMPARE(db.count("wettkampf"), 1);
    QCOMPARE(getCreationVersion(), starter ? QStringLiteral("4.3.5") : QStringLiteral("4.1.0"));
    // The competition's record stays, yet no competition is current afterwards, whichever boxes
    // were ticked.
    QCOMPARE(getCurrentWettkampf(), 0);
}

void TestDuvuvNeu::cancelKeepsAll()
{
    PromptRecorder prompts;
    DuvuvNeu dialog(nullptr, &office->db);
    dialog.reject();
    QCOMPARE(office->db.count("wertung"), 1);
    QCOMPARE(office->db.count("chiefkopie"), 1);
    QCOMPARE(office->db.count("starter"), 1);
    QCOMPARE(office->db.countStartlist(), 1);
    QCOMPARE(getCurrentWettkampf(), office->competition);
    QCOMPARE(getCreationVersion(), QStringLiteral("4.1.0"));
}

void TestDuvuvNeu::lockedDatabase()
{
    // A second connection holds the file's write lock.
    JorvDB other;
    QVERIFY(other.open(office->db.fileName, false));
    QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE;")));

    PromptRecorder prompts;
    DuvuvNeu dialog(nullptr, &office->db);
    // All boxes are still ticked as the dialog opens, so every deletion is attempted against the
    // lock.
    dialog.accept();
    // The lock must go before the counts below, which read the same file through the fixture's own
    // connection.
    QVERIFY(other.exec(QStringLiteral("ROLLBACK;")));
    other.close();

    QCOMPARE(prompts.prompts.size(), 1);
    const UserPrompt& prompt = prompts.prompts.at(0);
    QCOMPARE(prompt.title, QStringLiteral("neuer Wettkampf"));
    QCOMPARE(prompt.icon, int(QMessageBox::Warning));
    // One box has to name all six refused steps; the failing step's name is printed if its line is
    // absent.
    for (const char* step : {"Wertungen", "Starter", "Sportler", "Vereine", "Starterliste", "Startreihenfolge"})
        QVERIFY2(prompt.text.contains(QStringLiteral("<b>%1</b>: ").arg(QLatin1String(step))), step);
    QCOMPARE(office->db.count("wertung"), 1);
    QCOMPARE(office->db.count("chiefkopie"), 1);
    QCOMPARE(office->db.count("starter"), 1);
    QCOMPARE(getCreationVersion(), QStringLiteral("4.1.0"));
}

void TestDuvuvNeu::databaseNotOpen()
{
    const QString path = tempFilePath(QStringLiteral("broken.ldb"));
    // 43 bytes repeated 50 times: 2150 bytes of plain text that open() must refuse.
    QVERIFY(writeTestFile(path, QByteArray("this is no database at all, just some text\n").repeated(50)));
    RorezarivIvezeDB broken;
    QVERIFY(!broken.open(path, false));
    QVERIFY(!broken.isOpen());

    PromptRecorder prompts;
    {
        // The inner block destroys the dialog first, so the checks after it show what lasts beyond
        // its lifetime.
        DuvuvNeu dialog(nullptr, &broken);
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    // accept() has left a usable database under the same path, with the unreadable file moved
    // aside.
    QVERIFY(broken.isOpen());
    QCOMPARE(broken.fileName, path);
    const QFileInfo info(path);
    // The end of the new name varies, hence the wildcard; the text read back below proves that the
    // old content was kept and not overwritten.
    const QStringList aside =
        info.dir().entryList(QStringList{info.fileName() + QStringLiteral(".unusable-*")}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QFile kept(info.dir().filePath(aside.first()));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QVERIFY(kept.readAll().startsWith("this is no database"));
    QCOMPARE(prompts.prompts.size(), 1);
    QVERIFY(prompts.prompts.at(0).text.contains(aside.first()));
    broken.close();
}

JORV_TEST_MAIN(TestDuvuvNeu)

} // namespace tst_duvuvneu
#include "tst_duvuvneu.moc"
