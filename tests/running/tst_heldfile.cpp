// The running day while another program holds the competition file under
// an exclusive lock (a second program, a database tool, a backup): the
// hand scoring with a start number chosen and a save, the results window
// opened, and the office's network started with a Chief linking and sending
// a sheet. No window and no network waits for the other program longer than
// the busy time, once: a 10 ms timer goes on ticking, and the event loop is
// held at most that long more than the same work holds it on a free file,
// counted without the time the machine kept the thread from a processor. Each window says in the program's words what it
// could not read or store, stores nothing, and reads again by itself once
// the file is free; the save can be repeated; the network's sheet is stored
// then and its Chief counts it delivered.
#include "enginefixture.h"
#include "eventloophold.h"
#include "lanfixture.h"
#include "lockholder.h"
#include "frame/jorvcombobox.h"
#include "frame/jorvdbselector.h"
#include "model/acjudgementdata.h"
#include "running/duvuvergebnisseeinlesen.h"
#include "running/duvuvhandwertung.h"
#include "running/duvuvsettings.h"
#include "running/handwertungedit.h"
#include "running/jorvtextview.h"

#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QSpinBox>
#include <QtTest>
#include "testmain.h"

#include <functional>
#include <memory>

namespace tst_heldfile {

namespace {

const QStringList codes = {QStringLiteral("1001a"), QStringLiteral("1002b")};

// How long the other program holds the file while the window is at work.
constexpr int holdMs = 2000;
// What a loaded machine adds to a handler, beside the busy wait once.
constexpr qint64 slackMs = 250;

QString labelText(const QWidget& parent, const char* name)
{
    const auto* label = parent.findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

} // namespace

class TestHeldFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void duringALock_data();
    void duringALock();

private:
    // Runs work from the event loop while another program holds the file
    // for holdMs (and until the work is done); the event loop's longest and
    // whole hold meanwhile. Without the lock: the same on a free file.
    void whileHeld(const std::function<void()>& work, qint64& longest, qint64& total, bool locked = true);
    int judgements(int wbId);

    std::unique_ptr<EngineFixture> fx;
    int anna = 0;    // 101, judged
    int berta = 0;   // 102
    int clara = 0;   // 201, judged
};

void TestHeldFile::init()
{
    REQUIRE_PRIVATE_NETWORK();
    fx = std::make_unique<EngineFixture>();
    QVERIFY(fx->setUp());
    setAreaCount(2);
    setJuryCount(1);
    anna = fx->sheet(101, QStringLiteral("Anna Berg"), 1, codes);
    berta = fx->sheet(102, QStringLiteral("Berta Kunz"), 1, codes);
    clara = fx->sheet(201, QStringLiteral("Clara Dorn"), 1, codes);
    QVERIFY(anna > 0 && berta > 0 && clara > 0);
    for (int sheet : {anna, clara}) {
        ACJudgementData j;
        j.WbID = sheet;
        j.WettID = fx->office.competition;
        j.Gericht = 1;
        j.State = JudgementFinal;
        j.AbzugAusf = 150;
        QVERIFY(fx->office.db.insertJudgement(j) > 0);
    }
}

void TestHeldFile::cleanup()
{
    fx.reset();
}

int TestHeldFile::judgements(int wbId)
{
    return fx->count("wertung", QStringLiteral("WbID = %1").arg(wbId));
}

void TestHeldFile::whileHeld(const std::function<void()>& work, qint64& longest, qint64& total, bool locked)
{
    std::unique_ptr<LockHolder> other;
    if (locked) {
        other = std::make_unique<LockHolder>(fx->office.db.fileName, LockHolder::Exclusive);
        QVERIFY(other->took());
    }
    EventLoopHold hold;
    bool done = false;
    QTimer::singleShot(0, [&] {
        work();
        done = true;
    });
    // The event loop as the program runs it: it waits for its events
    // (QTest's waits would sleep instead).
    QEventLoop loop;
    QTimer::singleShot(holdMs, &loop, &QEventLoop::quit);
    loop.exec();
    longest = hold.longestMs();
    total = hold.totalMs();
    QVERIFY(done);
}

void TestHeldFile::duringALock_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("hand scoring, a start number chosen, a save") << "hand scoring";
    QTest::newRow("results window opened") << "results";
    QTest::newRow("office network started, a Chief's sheet") << "network";
}

void TestHeldFile::duringALock()
{
    SKIP_WITHOUT_PROCESSOR_WAIT();
    QFETCH(QString, window);
    qint64 longest = 0;
    qint64 total = 0;
    // The same work's hold on a free file (a sanitizer's build is slower).
    qint64 free = 0;
    const auto checkHolds = [&] {
        const qint64 allowed = JorvDB::busyTimeoutMs + slackMs + free;
        QVERIFY2(longest <= allowed, qPrintable(QStringLiteral("held %1 ms at once (free: %2)").arg(longest).arg(free)));
        // Waited for once, not on every statement or every tick.
        QVERIFY2(total <= allowed + slackMs, qPrintable(QStringLiteral("held %1 ms in all").arg(total)));
    };
    qint64 unused = 0;
    const QStringList before = freshView(fx->office.db.fileName);

    if (window == QLatin1String("hand scoring")) {
        DuvuvHandwertung dialog(nullptr, &fx->office.db, &fx->rules);
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        dialog.show();
        QComboBox* combo = dialog.sheetSelector()->comboBox();
        whileHeld([&] { combo->setCurrentIndex(combo->findData(berta)); }, free, unused, false);
        QCOMPARE(dialog.loadedSheet(), berta);
        combo->setCurrentIndex(combo->findData(0));
        QCOMPARE(dialog.loadedSheet(), 0);
        whileHeld([&] { combo->setCurrentIndex(combo->findData(berta)); }, longest, total);
        checkHolds();
        // Not read, and why; nothing to type into.
        QCOMPARE(dialog.loadedSheet(), 0);
        QCOMPARE(labelText(dialog, "nameLabel"),
                 QStringLiteral("<b>Der Wertungsbogen kann gerade nicht gelesen werden</b>"));
        QCOMPARE(labelText(dialog, "readNotice"),
                 QStringLiteral("Der Wertungsbogen kann gerade nicht gelesen werden: ") + JorvDB::heldText()
                     + QStringLiteral("\nEs wird wieder gelesen, sobald die Datei frei ist."));
        QVERIFY(!dialog.findChild<QWidget*>(QStringLiteral("juryPanel"))->isEnabled());
        // Read once the file is free.
        QTRY_COMPARE(dialog.loadedSheet(), berta);
        QCOMPARE(labelText(dialog, "nameLabel"), QStringLiteral("Berta Kunz"));
        QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("readNotice"))->isHidden());
        QVERIFY(dialog.findChild<QWidget*>(QStringLiteral("juryPanel"))->isEnabled());

        // A save while the file is held is refused in the program's words
        // and keeps the input; repeated once it is free, it stores.
        dialog.editor(1)->difficultyGroup(0)->boxes().at(0)->setValue(2.0);
        bool saved = true;
        whileHeld([&] { saved = dialog.save(); }, longest, total);
        checkHolds();
        QVERIFY(!saved);
        QCOMPARE(fx->prompts->prompts.size(), 1);
        QCOMPARE(fx->prompts->prompts.last().text, QStringLiteral("Die Wertung konnte nicht gespeichert werden:<br>")
                                                        + JorvDB::heldText().toHtmlEscaped());
        QVERIFY(dialog.modified());
        QCOMPARE(freshView(fx->office.db.fileName), before);
        QVERIFY(dialog.save());
        QCOMPARE(judgements(berta), 1);
    } else if (window == QLatin1String("results")) {
        std::unique_ptr<DuvuvErgebnisseEinlesen> intake;
        const auto open = [&] {
            intake = std::make_unique<DuvuvErgebnisseEinlesen>(nullptr, &fx->office.db, &fx->rules, fx->engine.get());
            intake->setAttribute(Qt::WA_DeleteOnClose, false);
            intake->show();
        };
        whileHeld(open, free, unused, false);
        intake.reset();
        whileHeld(open, longest, total);
        checkHolds();
        for (int area = 0; area < 2; ++area) {
            QCOMPARE(intake->ergebnisView(area)->toPlainText(),
                     QStringLiteral("Die Ergebnisse können gerade nicht gelesen werden.\n") + JorvDB::heldText()
                         + QStringLiteral("\nSie werden wieder gelesen, sobald die Datei frei ist."));
        }
        // Read again, by itself, once the file is free: the judged starts.
        QTRY_VERIFY(intake->ergebnisView(0)->toPlainText().contains(QStringLiteral("Berg")));
        QTRY_VERIFY(intake->ergebnisView(1)->toPlainText().contains(QStringLiteral("Dorn")));
        QCOMPARE(freshView(fx->office.db.fileName), before);
    } else {
        FakeChief chief(1);
        chief.script.results = {{101, 1000}, {102, 1000}};
        const FakeChief::Sheet sheet = judgedSheet(102, "Berta Kunz", {280}, codes);
        chief.script.sheets = {sheet};
        fx->engine->setTimeScale(10, 1);
        whileHeld(
            [&] {
                QVERIFY(fx->engine->startNetwork());
                chief.ping();
                chief.sendSheet(sheet);
            },
            longest, total);
        checkHolds();
        // Taken only once it is in the file; the office asks for it again.
        QVERIFY(!chiefBelief(chief).value(102, false));
        QVERIFY(fx->engine->isOffice());
        QVERIFY(fx->link(chief));
        QTRY_VERIFY_WITH_TIMEOUT(chiefBelief(chief).value(102, false), 20000);
        QCOMPARE(judgements(berta), 1);
        QVERIFY(fx->engine->unstoredSheets().isEmpty());
    }
    // Never SQLite's words.
    for (const UserPrompt& prompt : qAsConst(fx->prompts->prompts))
        QVERIFY2(!prompt.text.contains(QLatin1String("database")), qPrintable(prompt.text));
}

JORV_TEST_MAIN(TestHeldFile)

} // namespace tst_heldfile
#include "tst_heldfile.moc"
