// The running day while another program holds the competition file under
// an exclusive lock (a second program, a database tool, a backup): the
// hand scoring with a start number chosen and a save, the results window
// opened, and the office's network started with a Chief linking and sending
// a sheet. No window and no network waits for the other program longer than
// the busy time, once: the busy waits are counted, with the pauses they ask
// for, and the event loop goes on meanwhile (the connection looks at the held
// file by its timer, without waiting). Each window says in the program's words what it
// could not read or store, stores nothing, and reads again by itself once
// the file is free; the save can be repeated; the network's sheet is stored
// then and its Chief counts it delivered.
//
// Every kind of hold another program keeps (an exclusive lock, a write lock,
// a read transaction as a backup or a viewer keeps it, a short burst of
// writes, a reader for a moment at the look without waiting) meets every
// writer of the running day (a Chief's sheet, the hand scoring's save, an
// editor's save): what holds the file longer than the busy wait is waited
// for once, by the first write (counted, not timed), and every later write
// is declined at once until the file takes writes, whatever reads run
// meanwhile; what it refused is told in the program's words and nothing of
// it is in the file; once the other program is done it is stored. A hold
// that a write simply waits for (bursts, a reader for a moment) refuses
// nothing and tells nothing.
//
// A file the office may only read (write-protected, in a folder the user
// may not write, a write password not entered, a set-up that failed) is
// told once at the start, links its Chiefs and is read; its sheets are
// refused with one box that says what to do and stored once the file may
// be written and is opened again; where only a new opening lets it take
// writes, the status line says that the file must be opened again. A folder
// that is read-only while a Chief sends, made so while the office runs or
// already when the office opened the file, refuses its sheets the same way;
// once it takes writes again they are asked for and stored without the
// file being opened again, whether the Chief still sends them or gave them
// up. What the office tells of such a folder holds: a copy the file holds
// as it is is acknowledged and named nowhere as missing, the start's advice
// and the one notice ask for write permission and never for a new opening,
// and the notice and the red line go once the sheets are stored.
//
// The settings the running day acts on (the area and jury counts, the
// switches, the factors, the qualification points, ...) are the file's
// too: a window opened while another program holds the file says so and
// shows the file's settings once it is free, never their defaults; an
// editor stores nothing meanwhile; a step of the network engine sends and
// decides nothing on a default and goes on once the file is free. None of
// them reads a setting outside a read of the file.
#include "enginefixture.h"
#include "eventwatch.h"
#include "frame/applicationwindow.h"
#include "lanfixture.h"
#include "lockholder.h"
#include "ordinaryuser.h"
#include "frame/jorvcombobox.h"
#include "frame/jorvdbselector.h"
#include "model/acjudgementdata.h"
#include "model/officedecisions.h"
#include "running/durchfuehrungfenster.h"
#include "running/duvuvergebnisseeinlesen.h"
#include "running/duvuvhandwertung.h"
#include "running/duvuvkampfrichteredit.h"
#include "running/duvuvsettings.h"
#include "running/duvuvsiegerehrung.h"
#include "running/duvuvstarterlisteedit.h"
#include "running/duvuvtrainingsdialog.h"
#include "running/duvuvtrainingszeiten.h"
#include "running/handwertungedit.h"
#include "running/jorvtextview.h"
#include "sqltrace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QSpinBox>
#include <QPointer>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextDocument>
#include <QtTest>
#include "testmain.h"

#include <functional>
#include <memory>

namespace tst_heldfile {

namespace {

const QStringList codes = {QStringLiteral("1001a"), QStringLiteral("1002b")};

// The link's ticks run this many times faster.
constexpr int linkScale = 20;

// The file's content as a fresh connection reads it (waiting up to waitMs
// for another connection's lock), without the table of the other program
// that writes in bursts.
QStringList viewOf(const QString& path, int waitMs = 0)
{
    QStringList rows = freshView(path, waitMs);
    const int table = rows.indexOf(QStringLiteral("[other_program]"));
    if (table >= 0) {
        int end = table + 1;
        while (end < rows.size() && !rows.at(end).startsWith(QLatin1Char('[')))
            ++end;
        rows.erase(rows.begin() + table, rows.begin() + end);
    }
    return rows;
}

// Another program leaves the file so that the office's set-up of it fails
// (a view stands where the set-up makes the competitions' table) while
// everything can still be read; mend takes the view away again.
bool breakSetUpReadably(const QString& path, bool mend)
{
    return otherConnectionRuns(path, mend ? "DROP VIEW wettkampf; ALTER TABLE wettkampf_held RENAME TO wettkampf;"
                                          : "ALTER TABLE wettkampf RENAME TO wettkampf_held; CREATE VIEW wettkampf "
                                            "AS SELECT * FROM wettkampf_held;");
}

QString notEditable()
{
    return QStringLiteral("kann nicht bearbeitet werden!</b> Sie können lediglich die vorliegenden Daten "
                          "ausdrucken!<br><br>");
}

// Runs work from the event loop, as a handler of the program runs.
void fromEventLoop(const std::function<void()>& work)
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        work();
        loop.quit();
    });
    loop.exec();
}

// What a connection waited for another program's lock: the busy waits it
// began and the milliseconds they asked to pause for.
struct Waited
{
    quint64 waits = 0;
    quint64 pausedMs = 0;
    // What did not come about while the file was held; empty when all did.
    QString missing;
};

Waited waitedSince(const JorvDB& db, const Waited& before)
{
    return {db.lockWaits() - before.waits, db.lockPausesMs() - before.pausedMs, QString()};
}

Waited waitedSoFar(const JorvDB& db)
{
    return {db.lockWaits(), db.lockPausesMs(), QString()};
}

// Waited for once, within the busy time: not on every statement, every
// tick or every look.
bool waitedOnce(const Waited& waited)
{
    return waited.waits == 1 && waited.pausedMs > 0 && waited.pausedMs <= quint64(JorvDB::busyTimeoutMs);
}

QString waitsText(const Waited& waited)
{
    return QStringLiteral("%1 busy waits, %2 ms of pauses asked for").arg(waited.waits).arg(waited.pausedMs);
}

// The event loop as the program runs it (it waits for its events) until
// done(), looked at every 10 ms, or timeoutMs; whether done.
bool loopUntil(const std::function<bool()>& done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    look.start(10);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

QString labelText(const QWidget& parent, const char* name)
{
    const auto* label = parent.findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

// What a window says of a file another program holds: "held" when its
// notice names the other program; empty when it says nothing.
QString heldNotice(const QWidget& window)
{
    const auto* notice = window.findChild<QLabel*>(QStringLiteral("readNotice"));
    return notice && !notice->isHidden() && notice->text().contains(JorvDB::busyText()) ? QStringLiteral("held")
                                                                                          : QString();
}

// The warnings of a setting or a count taken for its default.
QStringList defaultsTaken(const DebugLog& log)
{
    return log.lines(QtWarningMsg).filter(QStringLiteral("not read outside a read of the file"));
}

// The lines of the log that name what waited for the file.
int waited(const DebugLog& log, const QString& what)
{
    return log.lines().filter(what).size();
}

// The red line of the sheets not in the file; empty while it is hidden.
QString unstoredLine(const QWidget& engine)
{
    const auto* label = engine.findChild<QLabel*>(QStringLiteral("unstoredLabel"));
    return label && !label->isHidden() ? label->text() : QString();
}

VeltoAddress chiefAddress(int area)
{
    return VeltoAddress(AppChief, area, 0);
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
    void holdsAndWriters_data();
    void holdsAndWriters();
    void fileMayOnlyBeRead_data();
    void fileMayOnlyBeRead();
    void folderWriteProtectedWhileAChiefSends_data();
    void folderWriteProtectedWhileAChiefSends();
    void refusalToldAsItIs_data();
    void refusalToldAsItIs();
    void openedDuringAHold_data();
    void openedDuringAHold();
    void engineStepsDuringAHold_data();
    void engineStepsDuringAHold();

private:
    // Runs work from the event loop while another program holds the file,
    // and the event loop on, as the program runs it (it waits for its
    // events), until done() and until the connection looked at the held
    // file twice by its timer; what the connection waited meanwhile.
    Waited whileHeld(const std::function<void()>& work, const std::function<bool()>& done = [] { return true; });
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

Waited TestHeldFile::whileHeld(const std::function<void()>& work, const std::function<bool()>& done)
{
    JorvDB& db = fx->office.db;
    const Waited before = waitedSoFar(db);
    LockHolder other(db.fileName, LockHolder::Exclusive);
    SqlTrace trace(&db);
    bool worked = false;
    QTimer::singleShot(0, [&] {
        work();
        worked = true;
    });
    // The connection's looks at a file found held, without waiting: they
    // come while the event loop goes on.
    const auto looked = [&] {
        return trace.statements.count(QStringLiteral("BEGIN EXCLUSIVE;")) >= 2;
    };
    loopUntil([&] { return worked && done() && looked(); }, 30000);
    Waited waited = waitedSince(db, before);
    waited.missing = !other.took() ? QStringLiteral("the other program took no lock")
                     : !worked     ? QStringLiteral("the work did not end")
                     : !done()     ? QStringLiteral("the work was not done")
                     : !looked()   ? QStringLiteral("the held file was not looked at")
                                   : QString();
    return waited;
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
    QFETCH(QString, window);
    const auto checkWaits = [](const Waited& waited) {
        QVERIFY2(waited.missing.isEmpty(), qPrintable(waited.missing + QStringLiteral(" (") + waitsText(waited) + ')'));
        // Waited for once, within the busy time, not on every statement or
        // every look of the held file.
        QVERIFY2(waitedOnce(waited), qPrintable(waitsText(waited)));
    };
    const QStringList before = freshView(fx->office.db.fileName);

    if (window == QLatin1String("hand scoring")) {
        DuvuvHandwertung dialog(nullptr, &fx->office.db, &fx->rules);
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        dialog.show();
        QComboBox* combo = dialog.sheetSelector()->comboBox();
        fromEventLoop([&] { combo->setCurrentIndex(combo->findData(berta)); });
        QCOMPARE(dialog.loadedSheet(), berta);
        combo->setCurrentIndex(combo->findData(0));
        QCOMPARE(dialog.loadedSheet(), 0);
        checkWaits(whileHeld([&] { combo->setCurrentIndex(combo->findData(berta)); }));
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
        checkWaits(whileHeld([&] { saved = dialog.save(); }));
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
        checkWaits(whileHeld(open));
        // Not even how many areas there are: said in place of them.
        QVERIFY(!intake->ergebnisView(0));
        auto* told = intake->findChild<QLabel*>(QStringLiteral("areasUnread"));
        QVERIFY(told);
        QTextDocument shown;
        shown.setHtml(told->text());
        QCOMPARE(shown.toPlainText(), QStringLiteral("Die Ergebnisse können gerade nicht gelesen werden.\n")
                                          + JorvDB::heldText()
                                          + QStringLiteral("\nSie werden wieder gelesen, sobald die Datei frei ist."));
        // Read again, by itself, once the file is free: the areas and their
        // judged starts.
        QTRY_VERIFY(intake->ergebnisView(1));
        QTRY_VERIFY(intake->ergebnisView(0)->toPlainText().contains(QStringLiteral("Berg")));
        QTRY_VERIFY(intake->ergebnisView(1)->toPlainText().contains(QStringLiteral("Dorn")));
        QCOMPARE(freshView(fx->office.db.fileName), before);
    } else {
        FakeChief chief(1);
        chief.script.results = {{101, 1000}, {102, 1000}};
        const FakeChief::Sheet sheet = judgedSheet(102, "Berta Kunz", {280}, codes);
        chief.script.sheets = {sheet};
        fx->engine->setTimeScale(10, 1);
        bool started = false;
        // Held until the office met the sheet: it names it unstored.
        checkWaits(whileHeld(
            [&] {
                started = fx->engine->startNetwork();
                chief.ping();
                chief.sendSheet(sheet);
            },
            [&] { return fx->engine->unstoredSheets().contains(102); }));
        QVERIFY(started);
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

void TestHeldFile::holdsAndWriters_data()
{
    QTest::addColumn<QString>("hold");
    QTest::addColumn<QString>("writer");
    for (const char* hold : {"exclusive", "write lock", "read transaction", "bursts", "reader at the look"}) {
        for (const char* writer : {"Chief's sheet", "hand scoring's save", "editor's save"})
            QTest::addRow("%s, %s", hold, writer) << QString::fromLatin1(hold) << QString::fromLatin1(writer);
    }
}

void TestHeldFile::holdsAndWriters()
{
    QFETCH(QString, hold);
    QFETCH(QString, writer);

    RorezarivIvezeDB& db = fx->office.db;
    const QString path = db.fileName;
    const bool lasting = hold == QLatin1String("exclusive") || hold == QLatin1String("write lock")
                         || hold == QLatin1String("read transaction");
    const int emma = fx->sheet(103, QStringLiteral("Emma Nolte"), 1, codes);
    const int frida = fx->sheet(104, QStringLiteral("Frida Ost"), 1, codes);
    QVERIFY(emma > 0 && frida > 0);

    // The writer's n-th write, run from the event loop: true when stored.
    std::function<bool(int)> write;
    // What the user is told of a refused write.
    QString refusalText;
    std::unique_ptr<FakeChief> chief;
    std::unique_ptr<DuvuvHandwertung> handScoring;
    std::unique_ptr<DuvuvKampfrichterEdit> editor;
    // A Chief's sheets: 101 changed, 102, 103, 104.
    const QList<FakeChief::Sheet> sheets = {judgedSheet(101, "Anna Berg", {260}, codes),
                                            judgedSheet(102, "Berta Kunz", {270}, codes),
                                            judgedSheet(103, "Emma Nolte", {280}, codes),
                                            judgedSheet(104, "Frida Ost", {290}, codes)};
    const QList<int> sheetIds = {anna, berta, emma, frida};
    // As a second connection reads it (without waiting for a lock).
    const auto sheetInFile = [&](int n) {
        return executionsSeen(path, sheetIds.at(n)) == QList<int>{sheets.at(n).judgements.first().AbzugAusf};
    };
    if (writer == QLatin1String("Chief's sheet")) {
        chief = std::make_unique<FakeChief>(1);
        chief->script.results = {{101, 1000}, {102, 1000}, {103, 1000}, {104, 1000}};
        fx->engine->setTimeScale(linkScale, 1);
        QVERIFY(fx->link(*chief));
        // What it sends when the office asks for a sheet.
        chief->script.sheets = sheets;
        write = [&](int n) {
            chief->sendSheet(sheets.at(n));
            // Until its store step ended: stored, or refused and named.
            bool seen = false;
            loopUntil(
                [&] {
                    seen = sheetInFile(n);
                    return seen || fx->engine->unstoredSheets().contains(sheets.at(n).startNr);
                },
                10000);
            return seen;
        };
        refusalText = QStringLiteral("Die Wettkampfdatei wird gerade von einem anderen Programm benutzt.");
    } else if (writer == QLatin1String("hand scoring's save")) {
        handScoring = std::make_unique<DuvuvHandwertung>(nullptr, &db, &fx->rules);
        handScoring->setAttribute(Qt::WA_DeleteOnClose, false);
        handScoring->show();
        QComboBox* combo = handScoring->sheetSelector()->comboBox();
        combo->setCurrentIndex(combo->findData(berta));
        QCOMPARE(handScoring->loadedSheet(), berta);
        write = [&](int n) {
            handScoring->editor(1)->difficultyGroup(0)->boxes().at(0)->setValue(1.0 + 0.5 * n);
            return handScoring->save();
        };
        refusalText = QStringLiteral("Die Wertung konnte nicht gespeichert werden:<br>")
                      + JorvDB::heldText().toHtmlEscaped();
    } else {
        editor = std::make_unique<DuvuvKampfrichterEdit>(nullptr, &db, &fx->rules);
        write = [&](int n) {
            editor->selection()->setNames({QStringLiteral("Richter %1").arg(n)});
            return editor->save();
        };
        refusalText = QStringLiteral("Die Einteilung wurde <b>nicht gespeichert</b>.<br><br>")
                      + JorvDB::heldText().toHtmlEscaped();
    }

    // The same write on a free file: stored.
    bool stored = false;
    QStringList view = viewOf(path);
    fromEventLoop([&] { stored = write(0); });
    QVERIFY(stored);
    QVERIFY(viewOf(path) != view);
    const int promptsBefore = fx->prompts->prompts.size();
    const Waited waitsBefore = waitedSoFar(db);
    const QStringList before = viewOf(path);

    std::unique_ptr<LockHolder> other;
    if (lasting) {
        other = std::make_unique<LockHolder>(path, hold == QLatin1String("exclusive")    ? LockHolder::Exclusive
                                                   : hold == QLatin1String("write lock") ? LockHolder::Reserved
                                                                                         : LockHolder::Shared);
        QVERIFY(other->took());
    } else if (hold == QLatin1String("reader at the look")) {
        // A reader at the look without waiting is no hold.
        LockHolder reader(path, LockHolder::Shared);
        QVERIFY(reader.took());
        QCOMPARE(db.writeAccess().state, WriteAccess::Writable);
        QCOMPARE(db.writeAccess(JorvDB::Look::Known).state, WriteAccess::Writable);
    }

    // Three writes in a row, each from the event loop (each meeting a burst
    // of the other program's writes, or a reader, under way until the write
    // begins to wait for it); after each the window reads, as the hand
    // scoring reads its sheet, which proves nothing of writes.
    QList<bool> written;
    for (int n = 1; n <= 3; ++n) {
        view = viewOf(path);
        std::unique_ptr<LockHolder> moment;
        if (!lasting) {
            moment = std::make_unique<LockHolder>(
                path, hold == QLatin1String("bursts") ? LockHolder::Burst : LockHolder::Shared, &db);
            QVERIFY(moment->took());
        }
        bool ok = false;
        fromEventLoop([&] { ok = write(n); });
        written << ok;
        if (moment)
            QVERIFY(moment->gone());
        moment.reset();
        if (ok)
            QVERIFY(viewOf(path) != view);
        QueryResult result;
        db.query("SELECT COUNT(*) FROM wertung;", result);
    }
    if (lasting) {
        // Refused, the hold waited for once within the busy time, nothing
        // of it in the file, told in the program's words.
        QCOMPARE(written, (QList<bool>{false, false, false}));
        const Waited waited = waitedSince(db, waitsBefore);
        QVERIFY2(waitedOnce(waited), qPrintable(waitsText(waited)));
        QCOMPARE(db.writeAccess(JorvDB::Look::Known).state, WriteAccess::Held);
        QVERIFY(!db.inTransaction());
        if (chief) {
            QCOMPARE(fx->engine->unstoredSheets(), (QList<int>{102, 103, 104}));
            QVERIFY(loopUntil([&] { return fx->prompts->prompts.size() > promptsBefore; }, 5000));
            QCOMPARE(fx->prompts->prompts.size(), promptsBefore + 1);
            QVERIFY(fx->prompts->prompts.last().text.startsWith(refusalText));
        } else {
            QCOMPARE(fx->prompts->prompts.size(), promptsBefore + 3);
            for (int i = promptsBefore; i < fx->prompts->prompts.size(); ++i)
                QCOMPARE(fx->prompts->prompts.at(i).text, refusalText);
        }
        other.reset();
        // Nothing of it in the file (looked at before the office's thread
        // runs again).
        QCOMPARE(viewOf(path), before);
        // The connection finds the file free by itself; what was refused
        // is stored then.
        QVERIFY(loopUntil([&] { return db.writeAccess(JorvDB::Look::Known).writable(); }, 5000));
        if (chief) {
            // Asked for again; the Chief counts each sheet delivered.
            QVERIFY(loopUntil([&] { return sheetInFile(1) && sheetInFile(2) && sheetInFile(3); }, 30000));
            QVERIFY(loopUntil([&] { return fx->engine->unstoredSheets().isEmpty() && chief->isIdle(); }, 30000));
            const QMap<int, bool> belief = chiefBelief(*chief);
            for (auto it = belief.cbegin(); it != belief.cend(); ++it)
                QVERIFY2(it.value(), qPrintable(QString::number(it.key())));
        } else {
            view = viewOf(path);
            QVERIFY2(write(3), qPrintable(db.lastError));
            QVERIFY(viewOf(path) != view);
        }
    } else {
        // Waited for and stored; nothing refused or told.
        QCOMPARE(written, (QList<bool>{true, true, true}));
        QCOMPARE(fx->prompts->prompts.size(), promptsBefore);
        if (chief) {
            QVERIFY(sheetInFile(1) && sheetInFile(2) && sheetInFile(3));
            QVERIFY(fx->engine->unstoredSheets().isEmpty());
            QVERIFY(loopUntil([&] { return chief->isIdle(); }, 10000));
            const QMap<int, bool> belief = chiefBelief(*chief);
            for (auto it = belief.cbegin(); it != belief.cend(); ++it)
                QVERIFY2(it.value(), qPrintable(QString::number(it.key())));
        }
        // Each write waited for its burst or its reader, once; each burst
        // is in the file.
        QCOMPARE(db.lockWaits(), waitsBefore.waits + 3);
        if (hold == QLatin1String("bursts"))
            QCOMPARE(intsElsewhere(path, "SELECT COUNT(*) FROM other_program;"), QList<int>{3});
        QCOMPARE(db.writeAccess(JorvDB::Look::Known).state, WriteAccess::Writable);
    }
    for (const UserPrompt& prompt : qAsConst(fx->prompts->prompts))
        QVERIFY2(!prompt.text.contains(QLatin1String("database")), qPrintable(prompt.text));
}

void TestHeldFile::fileMayOnlyBeRead_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("reason");   // in the status line
    QTest::addColumn<bool>("openAgain");   // only a new opening lets it take writes
    QTest::newRow("write-protected (mode 444)") << "write-protected" << "die Datei ist schreibgeschützt" << true;
    QTest::newRow("folder not writable (mode 555)") << "folder" << "der Ordner der Datei ist schreibgeschützt"
                                                    << false;
    QTest::newRow("write password not entered") << "password" << "die Datei ist mit einem Passwort geschützt"
                                                << true;
    QTest::newRow("set-up failed") << "set-up" << "die Datei konnte nicht eingerichtet werden" << true;
}

// The running day on a competition file the office may only read: the file
// write-protected or in a folder the user may not write (as an ordinary
// user, also where the tests run as root), with a write password not
// entered, or left after a set-up that failed. At the start the office says
// once what it is and what to do; a save is refused in the program's words;
// a Chief still links (the competition and the results list are read
// without a write lock) and its sheets are refused with one box that says
// what to do, and are not asked for again while the file may not be
// written; nothing is written. Where only a new opening lets the file take
// writes, the status line says that it must be opened again and promises
// no request. Once the file may be written and is opened again, the sheets
// are asked for, stored and counted delivered by the Chief, and the save
// stores.
void TestHeldFile::fileMayOnlyBeRead()
{
    QFETCH(QString, cause);
    QFETCH(QString, reason);
    QFETCH(bool, openAgain);

    RorezarivIvezeDB& db = fx->office.db;
    QString path = db.fileName;
    if (cause == QLatin1String("password"))
        QVERIFY(db.setWritePassword("ab12"));
    db.close();
    OrdinaryUser user;
    if (cause == QLatin1String("write-protected") || cause == QLatin1String("folder")) {
        path = user.put(path, QStringLiteral("Velto.ldb"));
        QVERIFY(!path.isEmpty());
        if (!user.become())
            QSKIP(qPrintable(QStringLiteral("not as an ordinary user: ") + user.whyNot()));
        QVERIFY(cause == QLatin1String("folder")
                    ? setFolderMode(user.folder(), 0555)
                    : QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    } else if (cause == QLatin1String("set-up")) {
        QVERIFY(breakSetUpReadably(path, false));
    }
    const QStringList before = freshView(path);
    fx->prompts->prompts.clear();
    QCOMPARE(db.open(path, false), cause != QLatin1String("set-up"));
    QVERIFY(db.isOpen());
    const int openPrompts = fx->prompts->prompts.size();
    QCOMPARE(openPrompts, cause == QLatin1String("set-up") ? 1 : 0);

    // The start: what it is and what to do, once, in the program's words.
    const WriteAccess access = db.writeAccess();
    QCOMPARE(access.state, WriteAccess::Protected);
    QCOMPARE(access.reason, reason);
    QString advice;
    if (cause == QLatin1String("write-protected")) {
        advice = QStringLiteral("Die Datenbank ist <b>schreibgeschützt und ") + notEditable()
                 + QStringLiteral("Um arbeiten zu können, müssen Sie der Datei '<b>%1</b>' Schreibrechte geben, oder "
                                  "das Programm mit dem richtigen Benutzer starten, und die Datei dann noch einmal "
                                  "öffnen (Datei → Open oder ein neuer Start des Programms).")
                       .arg(path);
    } else if (cause == QLatin1String("folder")) {
        advice = QStringLiteral("Die Datenbank liegt in einem <b>schreibgeschützten Ordner und ") + notEditable()
                 + QStringLiteral("Der Ordner '<b>%1</b>' braucht Schreibrechte: beim Speichern legt das Programm "
                                  "dort neben der Datei eine Hilfsdatei an. Um arbeiten zu können, müssen Sie dem "
                                  "Ordner Schreibrechte geben; sobald er sie hat, kann die Datei '<b>%2</b>' wieder "
                                  "bearbeitet werden, ohne dass sie noch einmal geöffnet werden muss.")
                       .arg(QDir::toNativeSeparators(QFileInfo(QFileInfo(path).canonicalFilePath()).absolutePath()),
                            path);
    } else if (cause == QLatin1String("password")) {
        advice = QStringLiteral("Die Datenbank ist <b>Passwort geschützt und ") + notEditable()
                 + QStringLiteral("Um arbeiten zu können, muss das Passwort mit dem Programm entfernt werden, mit "
                                  "dem es vergeben wurde, und die Datei '<b>%1</b>' dann noch einmal geöffnet werden "
                                  "(Datei → Open oder ein neuer Start des Programms).")
                       .arg(path);
    } else {
        advice = QStringLiteral("Die Datenbank <b>konnte nicht eingerichtet werden und ") + notEditable()
                 + QStringLiteral("Grund: view wettkampf already exists<br><br>Beheben Sie die Ursache und öffnen Sie "
                                  "die Datei '<b>%1</b>' dann noch einmal (Datei → Open oder ein neuer Start des "
                                  "Programms).")
                       .arg(path);
    }
    QCOMPARE(access.advice, advice);
    QVERIFY(!ApplicationWindow::checkDatabase(nullptr, &db));
    QCOMPARE(fx->prompts->prompts.size(), openPrompts + 1);
    QCOMPARE(fx->prompts->prompts.last().text, advice);
    QCOMPARE(fx->prompts->prompts.last().icon, int(QMessageBox::Warning));

    // A save: refused in the program's words, the input kept.
    DuvuvHandwertung handScoring(nullptr, &db, &fx->rules);
    handScoring.setAttribute(Qt::WA_DeleteOnClose, false);
    QComboBox* combo = handScoring.sheetSelector()->comboBox();
    combo->setCurrentIndex(combo->findData(berta));
    QCOMPARE(handScoring.loadedSheet(), berta);
    handScoring.editor(1)->difficultyGroup(0)->boxes().at(0)->setValue(2.0);
    QVERIFY(!handScoring.save());
    QCOMPARE(fx->prompts->prompts.size(), openPrompts + 2);
    QCOMPARE(fx->prompts->prompts.last().text, QStringLiteral("Die Wertung konnte nicht gespeichert werden:<br>")
                                                   + JorvDB::errorText(2));
    QVERIFY(handScoring.modified());

    // A Chief links: its competition and results list are read; the sheets
    // it sends (all of them, asked for as the link is ready) are refused,
    // told once with what to do, and not asked for again meanwhile.
    QSignalSpy told(fx->engine.get(), &QStatusBar::messageChanged);
    FakeChief chief(1);
    chief.script.results = {{101, 1000}, {102, 1000}};
    chief.script.sheets = {judgedSheet(101, "Anna Berg", {310}, codes), judgedSheet(102, "Berta Kunz", {320}, codes)};
    fx->engine->setTimeScale(linkScale, 1);
    QVERIFY(fx->link(chief));
    QTRY_COMPARE_WITH_TIMEOUT(fx->engine->unstoredSheets(), (QList<int>{101, 102}), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(chief.isIdle(), 15000);
    QVERIFY(!chiefBelief(chief).value(101, true) && !chiefBelief(chief).value(102, true));
    QTRY_COMPARE(fx->prompts->prompts.size(), openPrompts + 3);
    const UserPrompt box = fx->prompts->prompts.last();
    QVERIFY2(box.title.startsWith(QLatin1String("Wertungsbogen 10")), qPrintable(box.title));
    QVERIFY2(box.text.contains(advice), qPrintable(box.text));
    QVERIFY2(box.text.endsWith(openAgain ? QStringLiteral("Sobald die Datei noch einmal geöffnet ist und beschrieben "
                                                          "werden kann, werden die Wertungsbögen noch einmal vom Chief "
                                                          "angefordert; bis sie in der Datei sind, nennt die "
                                                          "Statuszeile ihre Startnummern.")
                                         : QStringLiteral("Sobald die Datei beschrieben werden kann, werden die "
                                                          "Wertungsbögen noch einmal vom Chief angefordert; bis sie in "
                                                          "der Datei sind, nennt die Statuszeile ihre Startnummern.")),
             qPrintable(box.text));
    const QString promise = QStringLiteral("Wertungsbogen 101 vom Chief 1 nicht gespeichert (%1), er wird angefordert, "
                                           "sobald die Datei beschrieben werden kann")
                                .arg(reason);
    const QString openIt = QStringLiteral("Wertungsbogen 101 vom Chief 1 nicht gespeichert (%1): die Datei muss noch "
                                          "einmal geöffnet werden, sobald sie beschrieben werden kann (Datei → Open "
                                          "oder ein neuer Start des Programms)")
                               .arg(reason);
    QVERIFY(told.contains(QVariantList{openAgain ? openIt : promise}));
    QVERIFY(!told.contains(QVariantList{openAgain ? promise : openIt}));
    // The link compared what it read; never SQLite's words.
    for (const QVariantList& message : qAsConst(told)) {
        const QString text = message.value(0).toString();
        QVERIFY2(!text.contains(QLatin1String("verglichen")) && !text.contains(QLatin1String("database")),
                 qPrintable(text));
    }
    // Not asked for again over several visits of the Chief's area.
    const int asked = chief.requestedSheets().size();
    QVERIFY(fx->visitsPassed(4, &chief));
    QCOMPARE(chief.requestedSheets().size(), asked);
    QCOMPARE(fx->prompts->prompts.size(), openPrompts + 3);
    QCOMPARE(freshView(path), before);
    QCOMPARE(fx->engine->linkState(0), LinkReady);

    // Writable again and opened again: the sheets are asked for and stored,
    // the Chief counts them delivered; the save stores.
    if (cause == QLatin1String("write-protected"))
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    else if (cause == QLatin1String("folder"))
        QVERIFY(setFolderMode(user.folder(), 0755));
    else if (cause == QLatin1String("password"))
        QVERIFY(otherConnectionRuns(path, "UPDATE Descriptor SET wrPasswd = '';"));
    else
        QVERIFY(breakSetUpReadably(path, true));
    db.close();
    QVERIFY(db.open(path, false));
    QVERIFY(db.writeAccess().writable());
    QTRY_VERIFY_WITH_TIMEOUT(
        executionsSeen(path, anna) == QList<int>{310} && executionsSeen(path, berta) == QList<int>{320}, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(chiefBelief(chief).value(101) && chiefBelief(chief).value(102), 20000);
    QTRY_VERIFY(fx->engine->unstoredSheets().isEmpty());
    QVERIFY(told.contains(QVariantList{QStringLiteral("Alle Wertungsbögen der Chiefs sind in der Wettkampfdatei "
                                                      "gespeichert")}));
    QCOMPARE(fx->prompts->prompts.size(), openPrompts + 3);
    handScoring.editor(1)->difficultyGroup(0)->boxes().at(0)->setValue(2.5);
    QVERIFY2(handScoring.save(), qPrintable(db.lastError));
    QVERIFY(!db.inTransaction());
}

void TestHeldFile::folderWriteProtectedWhileAChiefSends_data()
{
    QTest::addColumn<bool>("atOpening");           // the folder read-only when the office opens the file
    QTest::addColumn<bool>("givenUp");             // the Chief gave its sheets up before the folder takes writes
    QTest::addColumn<int>("failed");               // its packets given up
    QTest::addColumn<QList<int>>("requestedAfter"); // the sheets asked for once the folder takes writes

    for (const bool atOpening : {false, true}) {
        const char* const when = atOpening ? "opened in a read-only folder" : "folder made read-only after the opening";
        QTest::addRow("%s, writable again while the Chief still sends", when)
            << atOpening << false << 0 << QList<int>{101};
        QTest::addRow("%s, writable again after the Chief gave up", when)
            << atOpening << true << 2 << QList<int>{101, 102};
    }
}

// The folder of the competition file is read-only (mode 555, as an ordinary
// user) while a Chief sends two sheets: made so while the office runs, or
// already when the office opened the file (started, or quit and started
// again, on it). Each sheet is refused, the status line says it is asked
// for once the file may be written, and it is not asked for meanwhile. The
// folder takes writes again, without the file being opened again, while the
// Chief still sends the first sheet (its resends held, so that nothing
// arrives to try the file with) or after it gave both up: the receipt's
// next look finds the file writable and asks the Chief for the sheets not
// in the file, which are stored once each (as another connection reads
// them) and counted delivered by the Chief, and the status line says that
// all are stored.
void TestHeldFile::folderWriteProtectedWhileAChiefSends()
{
    QFETCH(bool, atOpening);
    QFETCH(bool, givenUp);
    QFETCH(int, failed);
    QFETCH(QList<int>, requestedAfter);

    RorezarivIvezeDB& db = fx->office.db;
    QString path = db.fileName;
    db.close();
    OrdinaryUser user;
    path = user.put(path, QStringLiteral("Velto.ldb"));
    QVERIFY(!path.isEmpty());
    if (!user.become())
        QSKIP(qPrintable(QStringLiteral("not as an ordinary user: ") + user.whyNot()));
    if (atOpening)
        QVERIFY(setFolderMode(user.folder(), 0555));
    QVERIFY(db.open(path, false));
    QCOMPARE(db.writeAccess().writable(), !atOpening);

    QSignalSpy told(fx->engine.get(), &QStatusBar::messageChanged);
    FakeChief chief(1);
    chief.script.results = {{101, 1000}, {102, 1000}};
    fx->engine->setTimeScale(linkScale, 1);
    QVERIFY(fx->link(chief));
    const QList<FakeChief::Sheet> sheets = {judgedSheet(101, "Anna Berg", {310}, codes),
                                            judgedSheet(102, "Berta Kunz", {320}, codes)};
    // What the Chief sends when it is asked for a sheet.
    chief.script.sheets = sheets;
    const QStringList before = freshView(path);

    if (!atOpening)
        QVERIFY(setFolderMode(user.folder(), 0555));
    const QString promise = QStringLiteral("Wertungsbogen %1 vom Chief 1 nicht gespeichert (der Ordner der Datei ist "
                                           "schreibgeschützt), er wird angefordert, sobald die Datei beschrieben "
                                           "werden kann");
    if (!givenUp) {
        // The Chief's resends are held from the first refusal on: its
        // packet stays in flight, and nothing arrives that would try the
        // file again.
        QObject::connect(fx->engine.get(), &QStatusBar::messageChanged, &chief, [&chief, promise](const QString& text) {
            if (text == promise.arg(101))
                chief.holdResends(true);
        });
    }
    for (const FakeChief::Sheet& sheet : sheets)
        chief.sendSheet(sheet);
    if (givenUp) {
        QTRY_COMPARE_WITH_TIMEOUT(fx->engine->unstoredSheets(), (QList<int>{101, 102}), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(chief.isIdle(), 15000);
        QCOMPARE(chiefBelief(chief), (QMap<int, bool>{{101, false}, {102, false}}));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(fx->engine->unstoredSheets(), QList<int>{101}, 10000);
        QVERIFY(chiefBelief(chief).isEmpty());
    }
    QVERIFY(told.contains(QVariantList{promise.arg(101)}));
    QCOMPARE(freshView(path), before);
    const WriteAccess refusing = db.writeAccess(JorvDB::Look::Known);
    QCOMPARE(refusing.cause, WriteAccess::Folder);
    QVERIFY(!refusing.untilOpenedAgain);
    // Nothing asked for while the file may not be written (beyond the
    // request for all sheets as the link became ready).
    const QList<int> asked = chief.requestedSheets();
    QCOMPARE(asked, QList<int>{0});
    QCOMPARE(fx->engine->linkState(0), LinkReady);

    // The folder takes writes again; the file stays open as it was. The
    // receipt's next tick looks at the file and asks for the sheets not in
    // it; what it sent has reached the Chief once a mark sent after it has.
    auto* ticker = fx->engine->findChild<QTimer*>(QStringLiteral("receiptTicker"));
    QVERIFY(ticker && ticker->isActive());
    int ticks = 0;
    LinkState linkAtTick = LinkIdle;
    const EventWatch ticking(ticker, QEvent::Timer, [&] {
        if (ticks++ == 0)
            linkAtTick = fx->engine->linkState(0);
    });
    QVERIFY(setFolderMode(user.folder(), 0755));
    QVERIFY(QTest::qWaitFor([&ticks] { return ticks > 0; }, 60000));
    QCOMPARE(linkAtTick, LinkReady);
    QVERIFY(fx->sentUpToNow(chief));
    QCOMPARE(chief.requestedSheets().mid(asked.size()), requestedAfter);
    chief.holdResends(false);
    QTRY_VERIFY_WITH_TIMEOUT(
        executionsSeen(path, anna) == QList<int>{310} && executionsSeen(path, berta) == QList<int>{320}, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(chief.isIdle(), 20000);
    QCOMPARE(chiefBelief(chief), (QMap<int, bool>{{101, true}, {102, true}}));
    int failedPackets = 0;
    for (const FakePeer::Outcome& outcome : qAsConst(chief.outcomes))
        failedPackets += outcome.success ? 0 : 1;
    QCOMPARE(failedPackets, failed);
    QList<int> requested = chief.requestedSheets().mid(asked.size());
    std::sort(requested.begin(), requested.end());
    requested.erase(std::unique(requested.begin(), requested.end()), requested.end());
    QCOMPARE(requested, requestedAfter);
    QTRY_VERIFY(fx->engine->unstoredSheets().isEmpty());
    QVERIFY(told.contains(QVariantList{QStringLiteral("Alle Wertungsbögen der Chiefs sind in der Wettkampfdatei "
                                                      "gespeichert")}));
    // One box told what the file is and what to do.
    int boxes = 0;
    for (const UserPrompt& prompt : qAsConst(fx->prompts->prompts))
        boxes += prompt.title.startsWith(QLatin1String("Wertungsbogen 10")) ? 1 : 0;
    QCOMPARE(boxes, 1);
    QVERIFY(db.writeAccess().writable());
    QVERIFY(!db.inTransaction());
}

void TestHeldFile::refusalToldAsItIs_data()
{
    QTest::addColumn<bool>("atOpening");   // the folder read-only when the office opens the file
    QTest::addColumn<QString>("copy");     // Berta's copy as the Chief sends it (see below)
    const QString asHeld = QStringLiteral("as the file holds it");
    QTest::newRow("folder made read-only after the opening") << false << asHeld;
    QTest::newRow("office started on a read-only folder") << true << asHeld;
    QTest::newRow("a copy of other codes") << false << QStringLiteral("other codes");
    QTest::newRow("a copy agreeing with the office's decision")
        << false << QStringLiteral("agreeing with the office");
}

// The folder of the competition file is read-only (mode 555, as an ordinary
// user) while a Chief sends a new sheet and a copy of Berta's: one the file
// already holds as it is, one of other exercise codes, or (the office's
// judgement of jury 1 standing against the Chief's earlier one) one holding
// the office's judgement, after which the decision stands against it. What
// the office says holds and tells what happens: the copy the file holds is
// acknowledged and named nowhere as missing, a copy that needs a write,
// however little, is refused like the new sheet; what is refused is named
// in the red line, and the one notice (like the start's advice) says that
// write permission for the folder is all it takes, never that the file must
// be opened again. Once the folder takes writes the notice says so while
// the sheets are asked for again; they are stored, and the notice and the
// red line go.
void TestHeldFile::refusalToldAsItIs()
{
    QFETCH(bool, atOpening);
    QFETCH(QString, copy);
    const bool asHeld = copy == QLatin1String("as the file holds it");
    const bool otherCodes = copy == QLatin1String("other codes");
    const QStringList changedCodes = {QStringLiteral("1001a"), QStringLiteral("1002b"), QStringLiteral("1005a")};

    RorezarivIvezeDB& db = fx->office.db;
    QString path = db.fileName;
    db.close();
    OrdinaryUser user;
    path = user.put(path, QStringLiteral("Velto.ldb"));
    QVERIFY(!path.isEmpty());
    if (!user.become())
        QSKIP(qPrintable(QStringLiteral("not as an ordinary user: ") + user.whyNot()));
    // The file holds Berta's sheet as the Chief sends it (stored by an
    // earlier run of the office).
    QVERIFY(db.open(path, false));
    const FakeChief::Sheet held = judgedSheet(102, "Berta Kunz", {320}, codes);
    for (Wertung_t w : held.judgements) {
        w.WbID = berta;
        w.WettID = fx->office.competition;
        w.Gericht = 1;
        QVERIFY(db.insertWertung(w) > 0);
    }
    // Berta's copy the Chief sends.
    FakeChief::Sheet sent = held;
    Wertung_t office{};
    if (copy == QLatin1String("agreeing with the office")) {
        // Jury 1 decided by hand over the Chief's 320; the Chief's copy
        // holds the office's judgement it got back.
        const int decided = fx->correction(berta, 1, 150);
        QVERIFY(decided > 0);
        QVERIFY(db.getWertungById(office, decided));
        sent.judgements[0] = office;
    } else if (otherCodes) {
        sent = judgedSheet(102, "Berta Kunz", {320}, changedCodes);
    }
    if (atOpening) {
        db.close();
        QVERIFY(setFolderMode(user.folder(), 0555));
        QVERIFY(db.open(path, false));
        // The start's advice.
        fx->prompts->prompts.clear();
        QVERIFY(!ApplicationWindow::checkDatabase(nullptr, &db));
        QCOMPARE(fx->prompts->prompts.size(), 1);
        const QString advice = fx->prompts->prompts.first().text;
        QVERIFY2(advice.contains(QLatin1String("sobald er sie hat, kann die Datei")), qPrintable(advice));
        QVERIFY2(!advice.contains(QLatin1String("noch einmal öffnen")) && !advice.contains(QLatin1String("Open")),
                 qPrintable(advice));
    }

    QSignalSpy told(fx->engine.get(), &QStatusBar::messageChanged);
    FakeChief chief(1);
    chief.script.results = {{101, 1000}, {102, 1000}};
    fx->engine->setTimeScale(linkScale, 1);
    QVERIFY(fx->link(chief));
    const FakeChief::Sheet added = judgedSheet(101, "Anna Berg", {310}, codes);
    chief.script.sheets = {added, sent};
    if (!atOpening)
        QVERIFY(setFolderMode(user.folder(), 0555));
    const QStringList before = freshView(path);
    const int promptsBefore = fx->prompts->prompts.size();
    for (const FakeChief::Sheet& sheet : {sent, added})
        chief.sendSheet(sheet);

    // While the folder is read-only: the copy the file holds acknowledged,
    // what needs a write named; one notice that says what it takes.
    const QList<int> refused = asHeld ? QList<int>{101} : QList<int>{101, 102};
    QTRY_COMPARE_WITH_TIMEOUT(fx->engine->unstoredSheets(), refused, 10000);
    if (asHeld)
        QTRY_VERIFY_WITH_TIMEOUT(chiefBelief(chief).value(102), 15000);
    QCOMPARE(chiefBelief(chief).value(102), asHeld);
    QVERIFY(!chiefBelief(chief).value(101));
    QCOMPARE(unstoredLine(*fx->engine),
             asHeld ? QStringLiteral("Nicht in der Wettkampfdatei: 101")
                    : QStringLiteral("Nicht in der Wettkampfdatei: 101, 102"));
    QVERIFY(told.contains(QVariantList{QStringLiteral("Wertungsbogen 101 vom Chief 1 nicht gespeichert (der Ordner "
                                                      "der Datei ist schreibgeschützt), er wird angefordert, sobald "
                                                      "die Datei beschrieben werden kann")}));
    bool bertaTold = false;
    for (const QVariantList& message : qAsConst(told))
        bertaTold |= message.value(0).toString().startsWith(QLatin1String("Wertungsbogen 102 vom Chief 1 nicht"));
    QCOMPARE(bertaTold, !asHeld);
    QTRY_COMPARE(fx->prompts->prompts.size(), promptsBefore + 1);
    const UserPrompt box = fx->prompts->prompts.last();
    QVERIFY2(box.title.startsWith(QLatin1String("Wertungsbogen 10")), qPrintable(box.title));
    QVERIFY2(box.text.contains(db.writeAccess(JorvDB::Look::Known).advice), qPrintable(box.text));
    QVERIFY2(box.text.endsWith(QStringLiteral("Sobald die Datei beschrieben werden kann, werden die Wertungsbögen "
                                              "noch einmal vom Chief angefordert; bis sie in der Datei sind, nennt "
                                              "die Statuszeile ihre Startnummern.")),
             qPrintable(box.text));
    QVERIFY2(!box.text.contains(QLatin1String("noch einmal öffnen"))
                 && !box.text.contains(QLatin1String("noch einmal geöffnet"))
                 && !box.text.contains(QLatin1String("Datei → Open")),
             qPrintable(box.text));
    QCOMPARE(fx->prompts->boxes.size(), 1);
    const QPointer<QMessageBox> notice = fx->prompts->boxes.first();
    QVERIFY(notice);
    QCOMPARE(freshView(path), before);
    const QList<int> bertaBefore = executionsSeen(path, berta);   // with the office's judgement where it decided
    QVERIFY(bertaBefore.contains(320));

    // Writable again: while the sheets are asked for again (the Chief's
    // answer held back), the notice says that the file takes writes.
    chief.holdResends(true);
    const int requests = chief.requestedSheets().count(101);
    QVERIFY(setFolderMode(user.folder(), 0755));
    QTRY_VERIFY_WITH_TIMEOUT(chief.requestedSheets().count(101) > requests, 10000);
    const QString writable = QStringLiteral("Die Wettkampfdatei kann wieder beschrieben werden. Die Wertungsbögen, "
                                            "die sie nicht gespeichert hat, werden noch einmal vom Chief angefordert; "
                                            "bis sie in der Datei sind, nennt die Statuszeile ihre Startnummern.");
    QTRY_VERIFY2(notice && notice->text().endsWith(writable), qPrintable(notice ? notice->text() : QString()));
    QCOMPARE(fx->engine->unstoredSheets(), refused);
    QCOMPARE(executionsSeen(path, anna), QList<int>{150});

    // The sheets stored; the notice and the red line go.
    chief.holdResends(false);
    QTRY_COMPARE_WITH_TIMEOUT(executionsSeen(path, anna), QList<int>{310}, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(chiefBelief(chief).value(101) && chiefBelief(chief).value(102), 20000);
    QTRY_VERIFY(fx->engine->unstoredSheets().isEmpty());
    QCOMPARE(unstoredLine(*fx->engine), QString());
    QTRY_VERIFY(notice.isNull());
    QCOMPARE(executionsSeen(path, berta), bertaBefore);
    QCOMPARE(textsElsewhere(path, "SELECT u0, u1, u2 FROM starter WHERE ID = " + QByteArray::number(berta) + ";"),
             QStringList{(otherCodes ? changedCodes : codes + QStringList{QString()}).join(QLatin1Char('|'))});
    if (office.ID > 0) {
        // The decision stands against the office's judgement the copy held.
        RorezarivIvezeDB view;
        QVERIFY(view.open(path, true));
        OfficeDecisions decisions;
        QVERIFY(decisions.read(&view, berta, -1));
        QVERIFY(decisions.decided(1));
        QVERIFY(decisions.standsAgainst(1).holds(&office));
    }
    QCOMPARE(fx->prompts->prompts.size(), promptsBefore + 1);
    QVERIFY(db.writeAccess().writable());
}

void TestHeldFile::openedDuringAHold_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("hold");            // -1: none, else the other program's LockHolder::Kind
    QTest::addColumn<QString>("fromTheFile");   // what the window shows of the file's settings
    // The file's settings are none of their defaults: three areas, one
    // jury, "auto Urkunden" on, training in the pauses.
    const QList<QPair<QString, QString>> windows = {
        {QStringLiteral("run window"), QStringLiteral("Autoprint off, auto Urkunden on")},
        {QStringLiteral("start list"), QStringLiteral("areas 3")},
        {QStringLiteral("judge assignment"), QStringLiteral("areas 3")},
        {QStringLiteral("hand scoring"), QStringLiteral("juries 1, start numbers 3")},
        {QStringLiteral("award ceremony"), QStringLiteral("disciplines 1")},
        {QStringLiteral("training"), QStringLiteral("pause table")},
    };
    for (const auto& window : windows) {
        for (const int hold : {-1, int(LockHolder::Exclusive), int(LockHolder::Shared)}) {
            const char* other = hold < 0 ? "file free" : hold == LockHolder::Exclusive ? "held" : "a long read";
            QTest::addRow("%s, %s", qPrintable(window.first), other) << window.first << hold << window.second;
        }
    }
}

// A window of the running day opened while another program holds the file
// shows none of the settings' defaults (no two areas, no two juries, no
// switch off): it says that the file is held, and shows the file's
// settings by itself once it is free. An editor stores nothing meanwhile.
// Another program that reads the file is no hindrance. No setting is read
// outside a read of the file.
void TestHeldFile::openedDuringAHold()
{
    QFETCH(QString, window);
    QFETCH(int, hold);
    QFETCH(QString, fromTheFile);
    RorezarivIvezeDB& db = fx->office.db;
    setAreaCount(3);
    setJuryCount(1);
    setAutoUrkunden(true);
    setTrainingInBreaks(true);
    JudgeAssignment assignment;
    assignment.names = QStringList{QStringLiteral("Anna Richter")};
    QVERIFY(setJudgeAssignment(assignment));
    DuvuvSiegerehrung::setCheckDelayMs(600000);
    const QStringList before = freshView(db.fileName);

    DebugLog log;
    std::unique_ptr<LockHolder> other = otherProgram(db.fileName, hold);
    QVERIFY(!other || other->took());
    const bool held = hold == LockHolder::Exclusive;

    std::unique_ptr<DuvuvTrainingszeiten> trainings;
    std::unique_ptr<QWidget> opened;
    std::function<QString()> seen;
    std::function<bool()> save;
    if (window == QLatin1String("run window")) {
        auto* run = new DurchfuehrungFenster(nullptr, &db, &fx->rules, fx->engine.get());
        opened.reset(run);
        seen = [run] {
            const auto state = [run](const char* name) {
                const auto* box = run->findChild<QCheckBox*>(QLatin1String(name));
                if (!box->isEnabled())
                    return box->toolTip().contains(JorvDB::busyText()) ? QStringLiteral("held") : QStringLiteral("?");
                return box->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
            };
            return QStringLiteral("Autoprint %1, auto Urkunden %2").arg(state("autoPrintBox"), state("autoUrkundenBox"));
        };
    } else if (window == QLatin1String("start list")) {
        auto* lists = new DuvuvStarterlisteEdit(nullptr, &db, &fx->rules);
        opened.reset(lists);
        seen = [lists] {
            return heldNotice(*lists).isEmpty() ? QStringLiteral("areas %1").arg(lists->m_trees.size() - 1)
                                                : heldNotice(*lists);
        };
        save = [lists] { return lists->save(); };
    } else if (window == QLatin1String("judge assignment")) {
        auto* judges = new DuvuvKampfrichterEdit(nullptr, &db, &fx->rules);
        opened.reset(judges);
        seen = [judges] {
            int areas = 0;
            while (areas < 3 && judges->assign(areas + 1))
                ++areas;
            return heldNotice(*judges).isEmpty() ? QStringLiteral("areas %1").arg(areas) : heldNotice(*judges);
        };
        save = [judges] { return judges->save(); };
    } else if (window == QLatin1String("hand scoring")) {
        auto* hand = new DuvuvHandwertung(nullptr, &db, &fx->rules);
        opened.reset(hand);
        seen = [hand] {
            int juries = 0;
            for (int n = 1; n <= 3; ++n)
                juries += hand->findChild<QWidget*>(QStringLiteral("jury%1").arg(n))->isHidden() ? 0 : 1;
            const int numbers = hand->sheetSelector()->comboBox()->count() - 1;
            return heldNotice(*hand).isEmpty()
                       ? QStringLiteral("juries %1, start numbers %2").arg(juries).arg(numbers)
                       : heldNotice(*hand);
        };
    } else if (window == QLatin1String("award ceremony")) {
        auto* ceremony = new DuvuvSiegerehrung(nullptr, &db, &fx->rules, fx->engine.get());
        opened.reset(ceremony);
        seen = [ceremony] {
            const int disciplines = ceremony->findChild<QFrame*>(QStringLiteral("disziFrame"))
                                        ->findChildren<QRadioButton*>()
                                        .size();
            return heldNotice(*ceremony).isEmpty() ? QStringLiteral("disciplines %1").arg(disciplines)
                                                   : heldNotice(*ceremony);
        };
    } else {
        // The run window's plan, made as the window opens.
        trainings = std::make_unique<DuvuvTrainingszeiten>(nullptr, &db, nullptr);
        auto* training = new DuvuvTrainingsDialog(nullptr, &db, trainings.get());
        opened.reset(training);
        seen = [training] {
            if (!heldNotice(*training).isEmpty())
                return heldNotice(*training);
            if (training->findChild<QTableWidget*>(QStringLiteral("pauseTable")))
                return QStringLiteral("pause table");
            return training->findChild<QLabel*>(QStringLiteral("noTraining")) ? QStringLiteral("no training")
                                                                                : QStringLiteral("?");
        };
    }
    opened->setAttribute(Qt::WA_DeleteOnClose, false);
    opened->show();

    if (held) {
        QTRY_COMPARE(seen(), window == QLatin1String("run window") ? QStringLiteral("Autoprint held, auto Urkunden held")
                                                                  : QStringLiteral("held"));
        if (save) {
            // Nothing of a window the file did not give is stored over it.
            QVERIFY(!save());
            QVERIFY2(fx->prompts->prompts.last().text.contains(JorvDB::busyText().toHtmlEscaped()),
                     qPrintable(fx->prompts->prompts.last().text));
        }
        other.reset();
        QCOMPARE(freshView(db.fileName), before);
    }
    QTRY_COMPARE_WITH_TIMEOUT(seen(), fromTheFile, 20000);
    if (window == QLatin1String("judge assignment"))
        QCOMPARE(static_cast<DuvuvKampfrichterEdit*>(opened.get())->shown().names, assignment.names);
    QCOMPARE(defaultsTaken(log), QStringList());
    opened.reset();
}

void TestHeldFile::engineStepsDuringAHold_data()
{
    QTest::addColumn<QString>("step");
    for (const char* step : {"a Chief of the third area appears", "a display appears", "the factors",
                             "the results lists", "a sheet scored by hand", "the pause on all areas",
                             "the qualification points"})
        QTest::newRow(step) << QString::fromLatin1(step);
}

// A step of the network engine while another program holds the file sends
// nothing and decides nothing on a setting's default (two areas, no
// competition, factor 1.00, the default qualification points): it waits,
// and once the file is free it goes on with the file's settings. No setting
// is read outside a read of the file.
void TestHeldFile::engineStepsDuringAHold()
{
    QFETCH(QString, step);
    RorezarivIvezeDB& db = fx->office.db;
    setAreaCount(3);
    setFactor(makeCombinedID(1, 2, 7), 1.5);
    setQualiWettkampf(true);
    setQualiPoints(makeCombinedID(1, 2, 7), 12.34);
    fx->engine->setTimeScale(linkScale, 1);
    QVERIFY(fx->engine->startNetwork());
    QSignalSpy pauseOnAll(fx->engine.get(), &DuvuvNetEngine::PauseOnAll);
    QSignalSpy told(fx->engine.get(), &QStatusBar::messageChanged);

    // What the step needs before the hold: three displays served, or the
    // Chief of area 1 at the step of its qualification points.
    std::vector<std::unique_ptr<FakeDisplay>> displays;
    const bool toDisplays = step == QLatin1String("the factors") || step == QLatin1String("the results lists")
                            || step == QLatin1String("a sheet scored by hand");
    for (int area = 1; toDisplays && area <= 3; ++area) {
        displays.push_back(std::make_unique<FakeDisplay>(area, AppAnzeige, "DISPLAY-" + QByteArray::number(area)));
        QVERIFY(fx->meet(*displays.back()));
        QTRY_COMPARE(displays.back()->lines().size(), 3);
    }
    std::unique_ptr<FakeChief> chief;
    if (step == QLatin1String("the qualification points")) {
        chief = std::make_unique<FakeChief>(1);
        QVERIFY(fx->meet(*chief));
        DuvuvNetEngineProbe::setLink(*fx->engine, 0, LinkSendQuali);
    }

    DebugLog log;
    std::unique_ptr<LockHolder> other = otherProgram(db.fileName, int(LockHolder::Exclusive));
    QVERIFY(other->took());
    // The step, until it waited for the file (counted in the log, or told in
    // the status line).
    if (step == QLatin1String("a Chief of the third area appears")) {
        chief = std::make_unique<FakeChief>(3, "CHIEF-3");
        chief->script.wettkampfDate = officeFixtureDate();
        chief->play();
        QVERIFY(fx->meet(*chief));
        QTRY_VERIFY(waited(log, QStringLiteral("a Chief's link waits")) >= 2);
        // Its area is not dropped as beyond two areas, nor asked on.
        QCOMPARE(fx->engine->linkState(2), LinkConnected);
        QCOMPARE(chief->wettkampfRequests(), 0);
    } else if (step == QLatin1String("a display appears")) {
        displays.push_back(std::make_unique<FakeDisplay>(2, AppAnzeige, "DISPLAY-2"));
        QVERIFY(fx->meet(*displays.back()));
        QTRY_VERIFY(waited(log, QStringLiteral("served once the file is free")) >= 1);
        QVERIFY(displays.back()->lines().isEmpty());
    } else if (step == QLatin1String("the factors")) {
        fx->engine->sendFactors();
        QCOMPARE(waited(log, QStringLiteral("factors sent once the file is free")), 1);
    } else if (step == QLatin1String("the results lists")) {
        fx->engine->sendAllErgebnisLists();
        QCOMPARE(waited(log, QStringLiteral("results list 0 not sent")), 1);
    } else if (step == QLatin1String("a sheet scored by hand")) {
        fx->engine->sendHandwertung(berta);
        QCOMPARE(waited(log, QStringLiteral("sendHandwertung (%1) not sent").arg(berta)), 1);
    } else if (step == QLatin1String("the pause on all areas")) {
        fx->engine->PauseReceived(true, chiefAddress(1));
        fx->engine->PauseReceived(true, chiefAddress(2));
        QCOMPARE(waited(log, QStringLiteral("pause on all areas waits")), 2);
        // Not "all in pause" of two areas.
        QCOMPARE(pauseOnAll.count(), 0);
    } else {
        QTRY_VERIFY(told.count() >= 1 && told.last().value(0).toString().startsWith(
                                             QStringLiteral("Die Qualipunkte für Chief 1 können nicht gelesen werden")));
        QCOMPARE(fx->engine->linkState(0), LinkSendQuali);
        QVERIFY(chief->qualiLists().isEmpty());
    }
    for (const auto& display : displays)
        QCOMPARE(display->lines().size(), step == QLatin1String("a display appears") ? 0 : 3);

    other.reset();
    // Once the file is free, with the file's settings.
    if (step == QLatin1String("a Chief of the third area appears")) {
        QTRY_VERIFY_WITH_TIMEOUT(chief->wettkampfRequests() > 0, 20000);
    } else if (step == QLatin1String("a display appears")) {
        QTRY_COMPARE_WITH_TIMEOUT(displays.back()->lines().size(), 3, 20000);
        QCOMPARE(displays.back()->lines().at(1), QStringLiteral("Faktoren 98"));
    } else if (step == QLatin1String("a sheet scored by hand")) {
        QTRY_COMPARE_WITH_TIMEOUT(displays.at(0)->lines().size(), 5, 20000);
        QVERIFY2(displays.at(0)->lines().at(3).startsWith(QStringLiteral("Starter 102")),
                 qPrintable(displays.at(0)->lines().join(QLatin1Char('\n'))));
    } else if (step == QLatin1String("the factors") || step == QLatin1String("the results lists")) {
        // To every display: the lists to the displays of all three areas.
        for (const auto& display : displays) {
            QTRY_COMPARE_WITH_TIMEOUT(display->lines().size(), 4, 20000);
            if (step == QLatin1String("the factors")) {
                const QList<QPair<int, int>> factors = FakeDisplay::factorsOf(display->messages().at(3));
                QVERIFY(factors.contains(qMakePair(makeCombinedID(1, 2, 7), 1500)));
            } else {
                QCOMPARE(display->lines().at(3), display->lines().at(2));
            }
        }
    } else if (step == QLatin1String("the pause on all areas")) {
        // Area 3 of three is not in pause.
        QTRY_COMPARE_WITH_TIMEOUT(pauseOnAll.count(), 1, 20000);
        QCOMPARE(pauseOnAll.first().value(0).toBool(), false);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(chief->qualiLists().size(), 1, 20000);
        QVERIFY(chief->qualiLists().first().contains(qMakePair(makeCombinedID(1, 2, 7), 1234)));
    }
    QCOMPARE(defaultsTaken(log), QStringList());
}

JORV_TEST_MAIN(TestHeldFile)

} // namespace tst_heldfile
#include "tst_heldfile.moc"
