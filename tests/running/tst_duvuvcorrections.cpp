// Judgements corrected by hand at the office beside the Chiefs' judgements,
// over the office's engine on a real file with fake Chief and display
// stations: the hand scoring saves what its editors hold as final, the
// printed result sheet shows each jury as what it holds and equals the
// results list; the question about a Chief's copy names every jury whose
// hand correction it would replace (also one a newer copy changes while the
// box is open), never one the copy holds no judgement of, which stays
// whatever the answer; its answer stays with the copy it
// answered, a result the answer stores reaches the displays whatever the
// Chief's link, and a held copy whose correction is no longer in force is no
// question. While another program holds the file the held copies are read
// without waiting, only sheets the file does not hold are named, one notice
// follows the sheets that wait (after a question open meanwhile, while they
// still wait), and the run window's red line names them or says how many.
// A question that opens while the operator types in the hand scoring leaves
// every key to it. Outcomes are read from the file
// through a connection of its own, from the printed pages and from what the
// fake stations believe.
#include "boxopening.h"
#include "enginefixture.h"
#include "eventwatch.h"
#include "frame/jorvcombobox.h"
#include "frame/jorvdbselector.h"
#include "frame/promptqueue.h"
#include "lockholder.h"
#include "model/judgementinforce.h"
#include "model/officedecisions.h"
#include "pagerecorder.h"
#include "printjobrecorder.h"
#include "rulesfixture.h"
#include "running/durchfuehrungfenster.h"
#include "running/duvuvhandwertung.h"
#include "running/duvuvsettings.h"
#include "running/handwertungedit.h"
#include "sheets/acstartresultlist.h"
#include "sqltrace.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QtTest>
#include "testmain.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace tst_duvuvcorrections {

namespace {

const QStringList codes = {QStringLiteral("1001a"), QStringLiteral("1002b")};

// The link's ticks run this many times faster.
constexpr int linkScale = 20;

// A sheet as the Chief sends it, its juries in the state given.
FakeChief::Sheet sheetOf(int startNr, const QByteArray& name, const QList<int>& executions,
                         int state = JudgementFinal)
{
    FakeChief::Sheet sheet = judgedSheet(startNr, name, executions, codes);
    for (int i = 0; i < sheet.judgements.size(); ++i) {
        sheet.judgements[i].State = state;
        sheet.judgements[i].Gericht = i + 1;
    }
    return sheet;
}

// Anna's sheet as the Chief sends it, written one word per jury from jury 1
// on: the execution deduction of the Chief's final judgement (followed by
// "a": aborted), "O" the office's judgement of the jury as the file holds
// it (the Chief got it back), "-" none.
FakeChief::Sheet annaAs(const QString& words, const QMap<int, Wertung_t>& office)
{
    FakeChief::Sheet sheet = sheetOf(101, "Anna Berg", {});
    const QStringList juries = words.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int i = 0; i < juries.size(); ++i) {
        const QString& word = juries.at(i);
        if (word == QLatin1String("-"))
            continue;
        const bool aborted = word.endsWith(QLatin1Char('a'));
        const int execution = (aborted ? word.chopped(1) : word).toInt();
        Wertung_t w = word == QLatin1String("O") ? office.value(i + 1) : chiefJudgement(101, execution);
        if (aborted)
            w.State = JudgementAborted;
        w.Gericht = i + 1;
        sheet.judgements << w;
    }
    return sheet;
}

// The competition file through a connection of its own, as another
// program of the suite reads it.
struct FileView
{
    explicit FileView(const QString& path) { opened = db.open(path, true); }
    RorezarivIvezeDB db;
    bool opened = false;
};

// The judgements in force of the sheet, jury by jury, as the file holds
// them: the execution deduction of a Chief's judgement, 0 for one corrected
// by hand.
QList<int> inForceOf(const QString& path, int wbId, int competition)
{
    FileView file(path);
    return file.opened ? executionsInForce(file.db, wbId, competition) : QList<int>{-1};
}

// The judgements in force of the sheet, jury by jury, as the file holds
// them: "<jury> Chief <execution deduction>" for a Chief's judgement,
// "<jury> Hand <difficulty deduction>" for one typed by hand.
QStringList juriesRead(RorezarivIvezeDB& db, int wbId, int competition)
{
    JudgementsInForce inForce;
    if (!inForce.read(&db, wbId, competition))
        return {QStringLiteral("not read")};
    QStringList juries;
    for (int jury : inForce.juries()) {
        const ACJudgementData& j = inForce.judgement(jury);
        juries << (inForce.form(jury) == JudgementForm::Percent
                       ? QStringLiteral("%1 Hand %2").arg(jury).arg(j.AbzugSchw)
                       : QStringLiteral("%1 Chief %2").arg(jury).arg(j.AbzugAusf));
    }
    return juries;
}

// The result the printed results list gives the start.
const ACStartResult* listed(const ACStartResultlist& list, int startNr)
{
    for (const ACStartResult& e : list.entries) {
        if (e.startNumber == startNr)
            return &e;
    }
    return nullptr;
}

// The result the displays' list of the file gives the start; -1 without.
int displayedInFile(RorezarivIvezeDB& db, int competition, int startNr)
{
    StartErgebnisList list;
    if (!db.getErgebnisListe(list, competition, 0, QString()))
        return -1;
    for (const StartErgebnisList_t* e : qAsConst(list.items)) {
        if (e && e->StartNr == startNr)
            return e->result;
    }
    return -1;
}

// The result the display last got for the start; -1 without.
int displayed(const FakeDisplay& display, int startNr)
{
    int result = -1;
    for (const FakeStation::Message& message : display.messages()) {
        if (message.family != WireMsg::Anzeige || message.sub != WireMsg::ErgebnisList)
            continue;
        for (const FakeDisplay::Result& r : FakeDisplay::resultsOf(message)) {
            if (r.startNr == startNr)
                result = r.result;
        }
    }
    return result;
}

// The text printed after the label on the page ("ERGEBNIS:").
QString printedAfter(const PageRecorder& page, const QString& label)
{
    const QStringList texts = page.texts(0);
    for (int i = 0; i + 1 < texts.size(); ++i) {
        if (texts.at(i).trimmed() == label)
            return texts.at(i + 1).trimmed();
    }
    return QString();
}

QString pointsText(int hundredths)
{
    return QString::fromLatin1(formatPoints(hundredths));
}

} // namespace

class TestDuvuvCorrections : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void handCorrectionPrintedAsListed_data();
    void handCorrectionPrintedAsListed();
    void untouchedJuryStoredFinal_data();
    void untouchedJuryStoredFinal();
    void handSaveDecidesEveryJuryItStores_data();
    void handSaveDecidesEveryJuryItStores();
    void newerCopyWhileAsked_data();
    void newerCopyWhileAsked();
    void handJuryTheChiefLacks_data();
    void handJuryTheChiefLacks();
    void yesTakesWhatTheCopyHolds_data();
    void yesTakesWhatTheCopyHolds();
    void decisionThroughTheChiefsCopies_data();
    void decisionThroughTheChiefsCopies();
    void decisionRowTakenByAnotherRow_data();
    void decisionRowTakenByAnotherRow();
    void previousVersionsDecision_data();
    void previousVersionsDecision();
    void answerReachesTheDisplays_data();
    void answerReachesTheDisplays();
    void heldCopyCheckedWhenItsTurnComes_data();
    void heldCopyCheckedWhenItsTurnComes();
    void copyDuringALock_data();
    void copyDuringALock();
    void busyNoticeFollowsTheSheets();
    void questionKeepsItsPlaceThroughAHold();
    void heldCopiesReadWhileTheFileIsHeld();
    void noticeAndRedLineThroughAHold_data();
    void noticeAndRedLineThroughAHold();
    void handScoringKeepsTheKeyboardWhileAsked_data();
    void handScoringKeepsTheKeyboardWhileAsked();
    void standingQuestionSaysWhatItAsksNow_data();
    void standingQuestionSaysWhatItAsksNow();

private:
    // The hand scoring corrects the jury: difficulty entries of 3,5 and
    // 4,0 points at 100 %, stored as its Save stores them, announced as the
    // run window's button connects it.
    void correctByHand(int jury);
    // A copy of the Chief held for its question, as the office keeps it.
    HeldCopy heldCopy(const FakeChief::Sheet& sheet, const QList<int>& asked);
    // The Chief delivers the copy, and what it asks is answered: the texts
    // of the questions it raised, once the office's queue of boxes has
    // shown every box the copy and the answers raised.
    QStringList deliverAnswering(FakeChief& chief, const FakeChief::Sheet& copy, int answer);
    // The Chief linked, the display met, the run window open, printing
    // each result sheet and results list once.
    bool runWindowPrinting(FakeChief& chief, FakeDisplay& display);

    std::unique_ptr<EngineFixture> fx;
    std::unique_ptr<DurchfuehrungFenster> window;
    int anna = 0;    // 101
    int berta = 0;   // 102
};

void TestDuvuvCorrections::init()
{
    REQUIRE_PRIVATE_NETWORK();
    fx = std::make_unique<EngineFixture>();
    QVERIFY(fx->setUp());
    setJuryCount(3);
    anna = fx->sheet(101, QStringLiteral("Anna Berg"), 1, codes);
    // Another discipline: Anna's is complete once she is judged.
    berta = fx->sheet(102, QStringLiteral("Berta Kunz"), 2, {QStringLiteral("2001a")});
    QVERIFY(anna > 0 && berta > 0);
    // Declared points, so that every result is a positive one.
    QVERIFY(fx->office.db.exec(QStringLiteral("UPDATE starter SET aufgestellt = 9000;")));
}

void TestDuvuvCorrections::cleanup()
{
    window.reset();
    fx.reset();
}

void TestDuvuvCorrections::correctByHand(int jury)
{
    DuvuvHandwertung dialog(window.get(), &fx->office.db, &fx->rules);
    if (window)
        connect(&dialog, &DuvuvHandwertung::wertungPresent, window.get(), &DurchfuehrungFenster::wertungReceived);
    connect(&dialog, &DuvuvHandwertung::wertungPresent, fx->engine.get(), &DuvuvNetEngine::sendHandwertung);
    fx->prompts->queueAnswer(QMessageBox::Yes);   // the judged starter is corrected
    QComboBox* combo = dialog.sheetSelector()->comboBox();
    combo->setCurrentIndex(combo->findData(anna));
    QCOMPARE(dialog.loadedSheet(), anna);
    QList<MyDoubleSpinBox*> boxes = dialog.editor(jury)->difficultyGroup(2)->boxes();
    boxes.at(0)->setValue(3.5);
    boxes.at(1)->setValue(4.0);
    QVERIFY(dialog.save());
}

bool TestDuvuvCorrections::runWindowPrinting(FakeChief& chief, FakeDisplay& display)
{
    fx->engine->setTimeScale(linkScale, 1);
    chief.script.results = {{101, 1000}};
    if (!fx->link(chief) || !fx->meet(display))
        return false;
    window = std::make_unique<DurchfuehrungFenster>(nullptr, &fx->office.db, &fx->rules, fx->engine.get());
    configureAutoPrint(*fx->prompts, *window, 1, 1);
    return true;
}

HeldCopy TestDuvuvCorrections::heldCopy(const FakeChief::Sheet& sheet, const QList<int>& asked)
{
    HeldCopy copy;
    copy.startNr = sheet.startNr;
    copy.area = sheet.startNr / 100;
    std::memset(&copy.starter, 0, sizeof(copy.starter));
    if (!fx->office.db.getStarterById(copy.starter, fx->office.db.getWbIdByStartNr(sheet.startNr)))
        return HeldCopy();
    copy.starter.StartNr = sheet.startNr;
    copy.judgements = sheet.judgements;
    copy.asked = asked;
    return copy;
}

void TestDuvuvCorrections::handCorrectionPrintedAsListed_data()
{
    QTest::addColumn<int>("hand");           // the jury corrected by hand
    QTest::addColumn<bool>("byQuestion");    // the Chief's next copy answered with "Nein"
    // Under the sanitizers, which look for memory faults in the same code,
    // the first and the last jury by hand scoring and the middle one through
    // "Nein"; the normal build checks each jury both ways.
    for (int hand = 1; hand <= 3; ++hand) {
        if (!sanitizedBuild || hand != 2)
            QTest::addRow("jury %d by hand scoring", hand) << hand << false;
        if (!sanitizedBuild || hand == 2)
            QTest::addRow("jury %d, then Nein", hand) << hand << true;
    }
}

// One jury corrected by hand beside two from their stations, through the
// hand scoring alone and then through "Nein" to the Chief's next copy: the
// run window's printed sheet shows each jury as what it holds (the hand
// jury's entries, no stored byte as a count) and its result is the one of
// the results list, printed and read from the file; the display shows
// the file's list.
void TestDuvuvCorrections::handCorrectionPrintedAsListed()
{
    QFETCH(int, hand);
    QFETCH(bool, byQuestion);

    FakeChief chief(1);
    FakeDisplay display(1);
    PrintJobRecorder jobs;
    QVERIFY(runWindowPrinting(chief, display));
    QVERIFY(fx->delivered(chief, chief.sendSheet(sheetOf(101, "Anna Berg", {300, 280, 290}))));
    correctByHand(hand);
    if (byQuestion) {
        fx->prompts->queueAnswer(QMessageBox::No);
        const int asked = fx->prompts->prompts.size();
        QVERIFY(fx->delivered(chief, chief.sendSheet(sheetOf(101, "Anna Berg", {301, 281, 291}))));
        QTRY_COMPARE(fx->prompts->prompts.size(), asked + 1);
        QVERIFY(fx->prompts->prompts.last().text.contains(QStringLiteral("Kampfgericht <b>%1</b>").arg(hand)));
        QList<int> kept = {301, 281, 291};
        kept[hand - 1] = 0;
        QTRY_COMPARE(inForceOf(fx->office.db.fileName, anna, fx->office.competition), kept);
    }

    // The last result sheet the run window printed.
    QList<PrintJob> sheets;
    QList<PrintJob> lists;
    for (const PrintJob& job : qAsConst(jobs.jobs))
        (job.orientation == QPageLayout::Landscape ? sheets : lists) << job;
    QVERIFY(!sheets.isEmpty() && !lists.isEmpty());
    PageRecorder page;
    sheets.last().draw(&page);
    for (int jury = 1; jury <= 3; ++jury)
        QVERIFY(page.texts(0).contains(QStringLiteral("Jury %1").arg(jury)));
    QVERIFY(page.texts(0).contains(QStringLiteral("3,50")));
    QVERIFY(page.texts(0).contains(QStringLiteral("4,00")));
    for (const char* count : {"94", "144", "25", "64"})
        QVERIFY2(!page.texts(0).contains(QString::fromLatin1(count)), count);
    const QString printed = printedAfter(page, QStringLiteral("ERGEBNIS:"));

    FileView file(fx->office.db.fileName);
    QVERIFY(file.opened);
    const ACStartResultlist list(&file.db, nullptr, fx->office.competition, -1);
    const ACStartResult* entry = listed(list, 101);
    QVERIFY(entry);
    QCOMPARE(entry->state, int(JudgementFinal));
    QCOMPARE(printed, pointsText(entry->result));
    PageRecorder listPage;
    lists.last().draw(&listPage);
    QVERIFY(listPage.shows(0, printed));
    const int shown = displayedInFile(file.db, fx->office.competition, 101);
    QVERIFY(shown > 0);
    QTRY_COMPARE(displayed(display, 101), shown);
}

void TestDuvuvCorrections::untouchedJuryStoredFinal_data()
{
    QTest::addColumn<int>("state");     // of the Chief's juries
    QTest::addColumn<int>("changed");   // the jury the hand scoring changes

    QTest::newRow("aborted, jury 1 changed") << int(JudgementAborted) << 1;
    QTest::newRow("aborted, jury 2 changed") << int(JudgementAborted) << 2;
    QTest::newRow("final, jury 1 changed") << int(JudgementFinal) << 1;
    QTest::newRow("final, jury 2 changed") << int(JudgementFinal) << 2;
}

// A sheet of two juries from the Chief, one corrected by hand: the jury
// nobody changed keeps its values, and what the editors hold is final. The
// results list and the printed sheet agree on the result.
void TestDuvuvCorrections::untouchedJuryStoredFinal()
{
    QFETCH(int, state);
    QFETCH(int, changed);

    setJuryCount(2);
    FakeChief chief(1);
    QVERIFY(fx->meet(chief));
    window = std::make_unique<DurchfuehrungFenster>(nullptr, &fx->office.db, &fx->rules, fx->engine.get());
    PrintJobRecorder jobs;
    configureAutoPrint(*fx->prompts, *window, 1, 1);
    const FakeChief::Sheet sent = sheetOf(101, "Anna Berg", {300, 280}, state);
    QVERIFY(fx->delivered(chief, chief.sendSheet(sent)));
    const int untouched = 3 - changed;
    const int rowsBefore = fx->count("wertung", QStringLiteral("Gericht = %1").arg(untouched));
    jobs.jobs.clear();

    {
        DuvuvHandwertung dialog(window.get(), &fx->office.db, &fx->rules);
        connect(&dialog, &DuvuvHandwertung::wertungPresent, window.get(), &DurchfuehrungFenster::wertungReceived);
        fx->prompts->queueAnswer(QMessageBox::Yes);
        QComboBox* combo = dialog.sheetSelector()->comboBox();
        combo->setCurrentIndex(combo->findData(anna));
        QCOMPARE(dialog.loadedSheet(), anna);
        QSpinBox* x = dialog.editor(changed)->countBox(0);
        x->setValue(x->value() + 1);
        QVERIFY(dialog.save());
    }

    FileView file(fx->office.db.fileName);
    QVERIFY(file.opened);
    JudgementsInForce inForce;
    QVERIFY(inForce.read(&file.db, anna, fx->office.competition));
    QCOMPARE(inForce.juries(), (QList<int>{1, 2}));
    QCOMPARE(inForce.state(1), int(JudgementFinal));
    QCOMPARE(inForce.state(2), int(JudgementFinal));
    // The untouched jury: the Chief's values, in its own form; stored again
    // only when it was not final.
    const ACJudgementData& kept = inForce.judgement(untouched);
    QCOMPARE(inForce.form(untouched), JudgementForm::Symbols);
    QCOMPARE(kept.AbzugAusf, sent.judgements.at(untouched - 1).AbzugAusf);
    QCOMPARE(kept.AbzugSchw, sent.judgements.at(untouched - 1).AbzugSchw);
    QCOMPARE(kept.tacticalSum(), ACJudgementData(sent.judgements.at(untouched - 1)).tacticalSum());
    QCOMPARE(fx->count("wertung", QStringLiteral("Gericht = %1").arg(untouched)),
             rowsBefore + (state == JudgementFinal ? 0 : 1));
    QCOMPARE(inForce.form(changed), JudgementForm::Percent);

    const ACStartResultlist list(&file.db, nullptr, fx->office.competition, -1);
    const ACStartResult* entry = listed(list, 101);
    QVERIFY(entry);
    QCOMPARE(entry->state, int(JudgementFinal));
    QList<PrintJob> sheets;
    for (const PrintJob& job : qAsConst(jobs.jobs)) {
        if (job.orientation == QPageLayout::Landscape)
            sheets << job;
    }
    QCOMPARE(sheets.size(), 1);
    PageRecorder page;
    sheets.first().draw(&page);
    QCOMPARE(printedAfter(page, QStringLiteral("ERGEBNIS:")), pointsText(entry->result));
}

void TestDuvuvCorrections::handSaveDecidesEveryJuryItStores_data()
{
    QTest::addColumn<int>("state");       // of the Chief's juries
    QTest::addColumn<bool>("changed");    // the Chief sends a changed copy (else the same one)
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("named");   // the juries the box names; empty: no box
    QTest::addColumn<QList<int>>("inForce");

    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    // The hand scoring stores jury 1 (changed) and, when it was not final,
    // jury 2 (untouched) as final: both are the office's decisions then.
    // The changed copy changes the Chief's jury 1 only: jury 2 is asked
    // nothing.
    for (const int state : {int(JudgementAborted), int(JudgementFinal)}) {
        const QString kind = state == JudgementAborted ? QStringLiteral("aborted") : QStringLiteral("final");
        const QString named = QStringLiteral("1");
        for (const int answer : {yes, no}) {
            const QString said = answer == yes ? QStringLiteral("Ja") : QStringLiteral("Nein");
            QTest::addRow("%s, the same copy, %s", qPrintable(kind), qPrintable(said))
                << state << false << answer << QString() << QList<int>{0, 280};
            QTest::addRow("%s, a changed copy, %s", qPrintable(kind), qPrintable(said))
                << state << true << answer << named
                << (answer == yes ? QList<int>{305, 280} : QList<int>{0, 280});
        }
    }
}

// A sheet of two juries from the Chief, aborted or final; the hand scoring
// changes jury 1 and saves. Every jury it stored is the office's decision:
// the Chief's same copy again (as after any link rebuild) stores and asks
// nothing; a copy changing the Chief's jury 1 asks about that jury only
// (jury 2, stored again as final, stays the office's, the copy holding for
// it what the Chief held), "Nein" keeps it and "Ja" takes the Chief's. The
// file (through a connection of its own), the printed results list, the
// printed result sheet and the display then agree.
void TestDuvuvCorrections::handSaveDecidesEveryJuryItStores()
{
    QFETCH(int, state);
    QFETCH(bool, changed);
    QFETCH(int, answer);
    QFETCH(QString, named);
    QFETCH(QList<int>, inForce);

    setJuryCount(2);
    FakeChief chief(1);
    FakeDisplay display(1);
    PrintJobRecorder jobs;
    QVERIFY(runWindowPrinting(chief, display));
    const FakeChief::Sheet sent = sheetOf(101, "Anna Berg", {300, 280}, state);
    QVERIFY(fx->delivered(chief, chief.sendSheet(sent)));
    correctByHand(1);
    QCOMPARE(inForceOf(fx->office.db.fileName, anna, fx->office.competition), (QList<int>{0, 280}));
    const int stored = fx->count("wertung", QStringLiteral("WbID = %1").arg(anna));
    const int asked = fx->prompts->prompts.size();

    FakeChief::Sheet copy = sent;
    if (changed)
        copy.judgements[0].AbzugAusf = 305;
    fx->prompts->queueAnswer(answer);
    QVERIFY(fx->delivered(chief, chief.sendSheet(copy)));
    if (named.isEmpty()) {
        // No question, also once the pause before the next box is over.
        QVERIFY(boxesHadTheirChance());
        QCOMPARE(fx->prompts->prompts.size(), asked);
        QCOMPARE(fx->count("wertung", QStringLiteral("WbID = %1").arg(anna)), stored);
    } else {
        QTRY_COMPARE(fx->prompts->prompts.size(), asked + 1);
        QVERIFY2(fx->prompts->prompts.last().text.startsWith(
                     QStringLiteral("Die Wertung von Kampfgericht <b>%1</b> für Starter <b>101</b>").arg(named)),
                 qPrintable(fx->prompts->prompts.last().text));
    }
    QTRY_COMPARE(inForceOf(fx->office.db.fileName, anna, fx->office.competition), inForce);
    QVERIFY(chiefBelief(chief).value(101));

    // Every reader reads the same judgements.
    FileView file(fx->office.db.fileName);
    QVERIFY(file.opened);
    JudgementsInForce judgements;
    QVERIFY(judgements.read(&file.db, anna, fx->office.competition));
    const ACStartResultlist list(&file.db, nullptr, fx->office.competition, -1);
    const ACStartResult* entry = listed(list, 101);
    QVERIFY(entry);
    QCOMPARE(entry->state, judgements.sheetState());
    // Jury 2 is final whatever the answer: the sheet is.
    QCOMPARE(entry->state, int(JudgementFinal));
    const int shown = displayedInFile(file.db, fx->office.competition, 101);
    QTRY_COMPARE(displayed(display, 101), shown);
    QList<PrintJob> sheets;
    for (const PrintJob& job : qAsConst(jobs.jobs)) {
        if (job.orientation == QPageLayout::Landscape)
            sheets << job;
    }
    QVERIFY(!sheets.isEmpty());
    if (entry->state == JudgementFinal) {
        QVERIFY(shown > 0);
        QCOMPARE(shown, entry->result);
        PageRecorder page;
        sheets.last().draw(&page);
        QCOMPARE(printedAfter(page, QStringLiteral("ERGEBNIS:")), pointsText(entry->result));
    } else {
        QVERIFY(shown <= 0);
    }
}

void TestDuvuvCorrections::newerCopyWhileAsked_data()
{
    QTest::addColumn<bool>("another");   // the newer copy changes jury 2 too
    QTest::newRow("the same jury") << false;
    QTest::newRow("another jury") << true;
}

// Juries 1 and 2 corrected by hand; the Chief's copy differs in jury 1
// (its jury 2 is the office's correction it got back). While the box
// naming jury 1 is open, a newer copy arrives. "Ja" replaces jury 1 only;
// a jury the newer copy changes besides gets a question of its own, whose
// "Nein" keeps its correction.
void TestDuvuvCorrections::newerCopyWhileAsked()
{
    QFETCH(bool, another);

    FakeChief chief(1);
    QVERIFY(fx->meet(chief));
    QVERIFY(fx->delivered(chief, chief.sendSheet(sheetOf(101, "Anna Berg", {300, 280}))));
    QVERIFY(fx->correction(anna, 1, 150) > 0);
    const int second = fx->correction(anna, 2, 160);
    QVERIFY(second > 0);
    Wertung_t correction;
    QVERIFY(fx->office.db.getWertungById(correction, second));
    FakeChief::Sheet first = sheetOf(101, "Anna Berg", {301, 280});
    first.judgements[1] = correction;
    FakeChief::Sheet newer = sheetOf(101, "Anna Berg", {302, 285});
    if (!another)
        newer.judgements[1] = correction;

    QStringList asked;
    bool newerTaken = false;
    const UserPromptHandler previous = setUserPromptHandler([&](const UserPrompt& prompt) {
        UserAnswer given = defaultAnswer(prompt);
        if (prompt.kind != UserPrompt::Question)
            return given;
        asked << prompt.text;
        if (asked.size() == 1) {
            newerTaken = fx->delivered(chief, chief.sendSheet(newer));
            given.button = QMessageBox::Yes;
        } else {
            given.button = QMessageBox::No;
        }
        return given;
    });
    QVERIFY(fx->delivered(chief, chief.sendSheet(first)));
    QTRY_VERIFY(!asked.isEmpty());
    QTRY_COMPARE(inForceOf(fx->office.db.fileName, anna, fx->office.competition), (QList<int>{302, 0}));
    if (another)
        QTRY_COMPARE(asked.size(), 2);
    // No further question once the pause before the next box is over.
    QVERIFY(boxesHadTheirChance());
    setUserPromptHandler(previous);

    QVERIFY(newerTaken);
    QCOMPARE(asked.size(), another ? 2 : 1);
    QVERIFY(asked.first().startsWith(QStringLiteral("Die Wertung von Kampfgericht <b>1</b> für")));
    if (another)
        QVERIFY(asked.last().startsWith(QStringLiteral("Die Wertung von Kampfgericht <b>2</b> für")));
    // Jury 2's correction in force, as stored.
    FileView file(fx->office.db.fileName);
    OfficeDecisions decisions;
    QVERIFY(decisions.read(&file.db, anna, fx->office.competition));
    const JudgementsInForce& inForce = decisions.inForce();
    QCOMPARE(inForce.judgement(2).ID == second || inForce.judgement(2).AbzugSchw == correction.AbzugSchw, true);
    QVERIFY(decisions.decided(2));
    QVERIFY(chiefBelief(chief).value(101));
}

void TestDuvuvCorrections::handJuryTheChiefLacks_data()
{
    QTest::addColumn<int>("answer");              // to the question about the copy adding jury 3
    QTest::addColumn<QList<int>>("inForce");      // at the end
    QTest::newRow("Nein") << int(QMessageBox::No) << QList<int>{300, 280, 0};
    QTest::newRow("Ja") << int(QMessageBox::Yes) << QList<int>{300, 280, 290};
}

// Jury 3 scored by hand (its station failed); the Chief sends the sheet
// with juries 1 and 2: they are stored beside it and nothing is asked, the
// copy holding nothing to replace jury 3 with. Once the Chief's copy holds
// jury 3 too, the question names jury 3; "Nein" keeps it beside the Chief's
// juries, "Ja" takes the Chief's.
void TestDuvuvCorrections::handJuryTheChiefLacks()
{
    QFETCH(int, answer);
    QFETCH(QList<int>, inForce);

    FakeChief chief(1);
    QVERIFY(fx->meet(chief));
    QVERIFY(fx->correction(anna, 3, 150) > 0);
    const QStringList lacking = deliverAnswering(chief, sheetOf(101, "Anna Berg", {300, 280}), answer);
    QVERIFY2(lacking.isEmpty(), qPrintable(lacking.join(QLatin1Char('\n'))));
    QTRY_COMPARE(inForceOf(fx->office.db.fileName, anna, fx->office.competition), (QList<int>{300, 280, 0}));

    const QStringList asked = deliverAnswering(chief, sheetOf(101, "Anna Berg", {300, 280, 290}), answer);
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().startsWith(QStringLiteral("Die Wertung von Kampfgericht <b>3</b> für Starter <b>101</b>")),
             qPrintable(asked.first()));
    QTRY_COMPARE(inForceOf(fx->office.db.fileName, anna, fx->office.competition), inForce);
    QVERIFY(chiefBelief(chief).value(101));
}

void TestDuvuvCorrections::yesTakesWhatTheCopyHolds_data()
{
    QTest::addColumn<bool>("restarted");      // the copy held by an earlier run, naming every hand jury
    QTest::addColumn<QString>("copy");        // the Chief's copy (annaAs())
    QTest::addColumn<QString>("newer");       // the Chief's newer copy, arriving while the box is open
    QTest::addColumn<int>("answer");          // to every box
    QTest::addColumn<QStringList>("named");   // the juries each box names, in order
    QTest::addColumn<QStringList>("read");    // the juries in force then, read back
    QTest::addColumn<int>("deduction");       // the start's total deduction, hundredths
    QTest::addColumn<bool>("fed");            // the displays get the start's new result
    QTest::addColumn<QString>("earlier");     // the Chief's copy stored before the hand juries (none: empty)
    QTest::addColumn<QString>("later");       // the Chief's copy after the answers, asking nothing (none: empty)

    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    // Juries 1 and 2 typed by hand: difficulty 1,50 and 1,60, no execution
    // fault, no tactical points (a total deduction of 1,55). The Chief's
    // juries: difficulty 1,20, the execution given, tactical 0,50.
    const QStringList hand = {QStringLiteral("1 Hand 150"), QStringLiteral("2 Hand 160")};
    const QStringList both = {QStringLiteral("1, 2")};
    const QStringList one = {QStringLiteral("1")};
    const QString none;
    QTest::newRow("Ja, the copy holds every hand jury")
        << false << "310 320" << "" << yes << both << QStringList{"1 Chief 310", "2 Chief 320"} << 385 << true << none
        << none;
    QTest::newRow("Ja, the copy holds fewer")
        << false << "310" << "" << yes << one << QStringList{"1 Chief 310", "2 Hand 160"} << 270 << true << none
        << none;
    QTest::newRow("Ja, the copy holds more")
        << false << "310 320 330" << "" << yes << both
        << QStringList{"1 Chief 310", "2 Chief 320", "3 Chief 330"} << 390 << true << none << none;
    QTest::newRow("Ja, a newer copy holding fewer while the box is open")
        << false << "310 320" << "311" << yes << both << QStringList{"1 Chief 311", "2 Hand 160"} << 270 << true << none
        << none;
    QTest::newRow("Nein, the copy holds every hand jury")
        << false << "310 320" << "" << no << both << hand << 155 << false << none << none;
    QTest::newRow("Nein, the copy holds fewer")
        << false << "310" << "" << no << one << hand << 155 << false << none << none;
    QTest::newRow("Nein, the copy holds more")
        << false << "310 320 330" << "" << no << both << (hand + QStringList{"3 Chief 330"}) << 237 << true << none
        << none;
    QTest::newRow("Nein, a newer copy holding fewer while the box is open")
        << false << "310 320" << "311" << no << (both + one) << hand << 155 << false << none << none;
    QTest::newRow("after a restart, Ja, the copy holds fewer")
        << true << "310" << "" << yes << one << QStringList{"1 Chief 310", "2 Hand 160"} << 270 << false << none
        << none;
    QTest::newRow("after a restart, Nein, the copy holds fewer")
        << true << "310" << "" << no << one << hand << 155 << false << none << none;
    // The hand juries decided over the Chief's 300 and 280: jury 2, which
    // the copy lacks, still stands against 280, so a later copy holding
    // that again asks nothing.
    QTest::newRow("Ja, the copy holds fewer than the Chief's earlier copy; a later one its jury 2 again")
        << false << "310" << "" << yes << one << QStringList{"1 Chief 310", "2 Hand 160"} << 270 << true
        << "300 280" << "310 280";
    QTest::newRow("Nein, the copy holds fewer than the Chief's earlier copy; a later one its jury 2 again")
        << false << "310" << "" << no << one << hand << 155 << false << "300 280" << "310 280";
}

// Juries 1 and 2 of start 101 typed by hand; then the Chief sends 101 with
// other judgements: of both juries, of jury 1 only, or of all three. The box
// names only the hand juries the copy holds a judgement of; "Ja" replaces
// those by the Chief's, and a hand jury the copy holds none of stays in
// force as typed, also when a newer copy without it arrives while a box
// naming it is open; "Nein" keeps every hand jury, beside a jury only the
// Chief has. The same holds for a copy an earlier run held for the question
// naming every hand jury, asked again when the office starts again. A hand
// jury the copy lacks keeps what its decision stands against (the Chief's
// judgement of an earlier copy): a later copy holding that judgement again
// is not asked about. Read back through a connection of its own: the
// juries in force, no question left in the file, the result of the results
// list and of the displays' list, and the displays given the new result.
void TestDuvuvCorrections::yesTakesWhatTheCopyHolds()
{
    QFETCH(bool, restarted);
    QFETCH(QString, copy);
    QFETCH(QString, newer);
    QFETCH(int, answer);
    QFETCH(QStringList, named);
    QFETCH(QStringList, read);
    QFETCH(int, deduction);
    QFETCH(bool, fed);
    QFETCH(QString, earlier);
    QFETCH(QString, later);

    FakeChief chief(1);
    FakeDisplay display(1);
    fx->engine->setTimeScale(linkScale, 1);
    chief.script.results = {{101, 1000}};
    QVERIFY(fx->link(chief));
    QVERIFY(fx->meet(display));
    if (!earlier.isEmpty())
        QVERIFY(fx->delivered(chief, chief.sendSheet(annaAs(earlier, {}))));
    QVERIFY(fx->correction(anna, 1, 150) > 0);
    QVERIFY(fx->correction(anna, 2, 160) > 0);
    const QString path = fx->office.db.fileName;
    const FakeChief::Sheet sent = annaAs(copy, {});

    QStringList asked;
    if (restarted) {
        // As an earlier run held it: naming both hand juries.
        QVERIFY(fx->office.db.keepHeldCopy(heldCopy(sent, {1, 2})));
        fx->restartEngine();
        fx->prompts->queueAnswer(answer);
        QVERIFY(fx->engine->startNetwork());
        QTRY_VERIFY_WITH_TIMEOUT(fx->count("chiefkopie", QStringLiteral("Kampfgerichte <> ''")) == 0, 10000);
        QVERIFY(boxesHadTheirChance());
        for (const UserPrompt& prompt : qAsConst(fx->prompts->prompts)) {
            if (prompt.kind == UserPrompt::Question)
                asked << prompt.text;
        }
    } else {
        const PromptQueue* boxes = fx->engine->findChild<PromptQueue*>();
        QVERIFY(boxes);
        bool newerTaken = newer.isEmpty();
        const UserPromptHandler previous = setUserPromptHandler([&](const UserPrompt& prompt) {
            UserAnswer given = defaultAnswer(prompt);
            if (prompt.kind != UserPrompt::Question)
                return given;
            asked << prompt.text;
            if (asked.size() == 1 && !newer.isEmpty())
                newerTaken = fx->delivered(chief, chief.sendSheet(annaAs(newer, {})));
            given.button = answer;
            return given;
        });
        const bool delivered = fx->delivered(chief, chief.sendSheet(sent));
        // The office posts a question before its Chief has the
        // acknowledgement; the queue is done once it waits for nothing and
        // shows nothing.
        const bool done = QTest::qWaitFor([boxes] { return boxes->waiting() == 0 && !boxes->isShowing(); }, 10000);
        setUserPromptHandler(previous);
        QVERIFY(delivered && done && newerTaken);
        QVERIFY(chiefBelief(chief).value(101));
    }
    if (!later.isEmpty())
        asked << deliverAnswering(chief, annaAs(later, {}), answer);
    QCOMPARE(asked.size(), named.size());
    for (int i = 0; i < named.size(); ++i) {
        QVERIFY2(asked.at(i).startsWith(
                     QStringLiteral("Die Wertung von Kampfgericht <b>%1</b> für Starter <b>101</b>").arg(named.at(i))),
                 qPrintable(asked.at(i)));
    }

    FileView file(path);
    QVERIFY(file.opened);
    QTRY_COMPARE(juriesRead(file.db, anna, fx->office.competition), read);
    QCOMPARE(file.db.count("chiefkopie", "WHERE Kampfgerichte <> ''"), 0);
    const ACStartResultlist list(&file.db, nullptr, fx->office.competition, -1);
    const ACStartResult* entry = listed(list, 101);
    QVERIFY(entry);
    QCOMPARE(entry->state, int(JudgementFinal));
    QCOMPARE(entry->declared - entry->result, deduction);
    const int inFile = displayedInFile(file.db, fx->office.competition, 101);
    QCOMPARE(inFile, entry->result);
    if (fed)
        QTRY_COMPARE(displayed(display, 101), inFile);
}

QStringList TestDuvuvCorrections::deliverAnswering(FakeChief& chief, const FakeChief::Sheet& copy, int answer)
{
    const PromptQueue* boxes = fx->engine->findChild<PromptQueue*>();
    if (!boxes)
        return {QStringLiteral("no queue of boxes")};
    QStringList asked;
    const UserPromptHandler previous = setUserPromptHandler([&](const UserPrompt& prompt) {
        UserAnswer given = defaultAnswer(prompt);
        if (prompt.kind == UserPrompt::Question) {
            asked << prompt.text;
            given.button = answer;
        }
        return given;
    });
    const bool delivered = fx->delivered(chief, chief.sendSheet(copy));
    // The office posts a question before its Chief has the acknowledgement;
    // the queue is done once it waits for nothing and shows nothing.
    const bool shown = QTest::qWaitFor([boxes] { return boxes->waiting() == 0 && !boxes->isShowing(); }, 10000);
    setUserPromptHandler(previous);
    if (!delivered)
        asked << QStringLiteral("not delivered");
    if (!shown)
        asked << QStringLiteral("boxes still waiting");
    return asked;
}

void TestDuvuvCorrections::decisionThroughTheChiefsCopies_data()
{
    QTest::addColumn<QString>("decision");   // "editor" or "final" (see below)
    QTest::addColumn<int>("decided");        // the jury the office decides
    QTest::addColumn<QString>("copy");       // the Chief's next copy (annaAs())
    QTest::addColumn<int>("answer");         // to every question
    QTest::addColumn<QString>("asked");      // the juries its question names; empty: none
    QTest::addColumn<QList<int>>("after");   // in force then (as inForceOf() shows them)
    QTest::addColumn<QString>("later");      // the Chief's copy after that, changing the decided jury
    QTest::addColumn<bool>("laterAsked");
    QTest::addColumn<QList<int>>("atEnd");

    struct Case
    {
        const char* decision;
        int decided;
        const char* name;
        const char* copy;
        const char* asked;
        QList<int> ja;     // in force after "Ja"
        QList<int> nein;   // after "Nein" (or either, without a question)
        const char* later;
    };
    const QList<Case> cases = {
        {"editor", 1, "the same copy", "300", "", {0}, {0}, "360 280"},
        {"editor", 1, "a copy agreeing that adds jury 2", "O 280", "", {0, 280}, {0, 280}, "360 280"},
        {"editor", 1, "a copy that only adds jury 2", "300 280", "", {0, 280}, {0, 280}, "360 280"},
        {"editor", 1, "a copy changing it", "350", "1", {350}, {0}, "360 280"},
        {"editor", 1, "a copy changing it that adds jury 2", "350 280", "1", {350, 280}, {0, 280}, "360 280"},
        {"final", 1, "the same copy", "300a", "", {300}, {300}, "360 280"},
        {"final", 1, "a copy agreeing", "O", "", {300}, {300}, "360 280"},
        {"final", 1, "a copy agreeing that adds jury 2", "O 280", "", {300, 280}, {300, 280}, "360 280"},
        {"final", 1, "a copy changing it", "350", "1", {350}, {300}, "360 280"},
        {"editor", 2, "the same copy", "300", "", {300, 0}, {300, 0}, "300 290"},
        {"editor", 2, "a copy agreeing", "300 O", "", {300, 0}, {300, 0}, "300 290"},
        {"editor", 2, "a copy changing jury 1 only", "310", "", {310, 0}, {310, 0}, "310 290"},
        {"editor", 2, "a copy adding it", "300 280", "2", {300, 280}, {300, 0}, "300 290"},
    };
    for (const Case& c : cases) {
        for (const int answer : {int(QMessageBox::Yes), int(QMessageBox::No)}) {
            const bool yes = answer == QMessageBox::Yes;
            // The decision stands unless "Ja" gave the jury to the Chief.
            const bool stands = QLatin1String(c.asked).isEmpty() || !yes;
            QList<int> atEnd;
            for (const QString& word : QString::fromLatin1(c.later).split(QLatin1Char(' ')))
                atEnd << word.toInt();
            // The office's judgement: typed in its editor, or the Chief's
            // 300 saved final.
            if (stands && !yes)
                atEnd[c.decided - 1] = QLatin1String(c.decision) == QLatin1String("editor") ? 0 : 300;
            QTest::addRow("jury %d %s, %s, %s", c.decided,
                          QLatin1String(c.decision) == QLatin1String("editor") ? "by the editor" : "saved final",
                          c.name, yes ? "Ja" : "Nein")
                << QString::fromLatin1(c.decision) << c.decided << QString::fromLatin1(c.copy) << answer
                << QString::fromLatin1(c.asked) << (yes ? c.ja : c.nein) << QString::fromLatin1(c.later) << stands
                << atEnd;
        }
    }
}

// The Chief sent jury 1 = 300; the office decides a jury through the hand
// scoring: "editor" corrects it in its editor (jury 1 over the Chief's, or
// jury 2, of which the Chief has none), "final" stores the Chief's jury 1,
// sent as aborted, again as final. A copy of the Chief asks exactly when it
// would change the decided jury's value as the Chief held it: the same
// copy, one agreeing with the office's judgement and one that only adds a
// jury ask nothing, and the decision stays the office's through them, so
// that a later copy changing the jury asks, naming it. "Ja" gives the jury
// to the Chief, "Nein" keeps it the office's. The file is read through a
// connection of its own: the judgements in force, no question left, and
// the results list and the displays' list agreeing.
void TestDuvuvCorrections::decisionThroughTheChiefsCopies()
{
    QFETCH(QString, decision);
    QFETCH(int, decided);
    QFETCH(QString, copy);
    QFETCH(int, answer);
    QFETCH(QString, asked);
    QFETCH(QList<int>, after);
    QFETCH(QString, later);
    QFETCH(bool, laterAsked);
    QFETCH(QList<int>, atEnd);

    setJuryCount(2);
    FakeChief chief(1);
    QVERIFY(fx->meet(chief));
    const bool editor = decision == QLatin1String("editor");
    QVERIFY(fx->delivered(chief, chief.sendSheet(annaAs(editor ? QStringLiteral("300") : QStringLiteral("300a"), {}))));
    int row = -1;
    if (editor) {
        row = fx->correction(anna, decided, 150);
    } else {
        // As the hand scoring saves a jury nobody changed.
        JudgementsInForce chiefs;
        QVERIFY(chiefs.read(&fx->office.db, anna, fx->office.competition));
        QList<ACJudgementData> again{chiefs.judgement(decided)};
        again.first().State = JudgementFinal;
        QVERIFY(fx->office.db.storeHandJudgements(anna, fx->office.competition, again, false));
        row = again.first().ID;
    }
    QVERIFY(row > 0);
    QMap<int, Wertung_t> office;
    QVERIFY(fx->office.db.getWertungById(office[decided], row));
    const QString path = fx->office.db.fileName;
    const auto question = [](const QString& juries) {
        return QStringLiteral("Die Wertung von Kampfgericht <b>%1</b> für Starter <b>101</b>").arg(juries);
    };

    const QStringList first = deliverAnswering(chief, annaAs(copy, office), answer);
    QCOMPARE(first.size(), asked.isEmpty() ? 0 : 1);
    if (!asked.isEmpty())
        QVERIFY2(first.first().startsWith(question(asked)), qPrintable(first.first()));
    QTRY_COMPARE(inForceOf(path, anna, fx->office.competition), after);

    const QStringList second = deliverAnswering(chief, annaAs(later, office), answer);
    QCOMPARE(second.size(), laterAsked ? 1 : 0);
    if (laterAsked)
        QVERIFY2(second.first().startsWith(question(QString::number(decided))), qPrintable(second.first()));
    QTRY_COMPARE(inForceOf(path, anna, fx->office.competition), atEnd);
    QVERIFY(chiefBelief(chief).value(101));

    FileView file(path);
    QVERIFY(file.opened);
    QCOMPARE(file.db.count("chiefkopie", "WHERE Kampfgerichte <> ''"), 0);
    const ACStartResultlist list(&file.db, nullptr, fx->office.competition, -1);
    const ACStartResult* entry = listed(list, 101);
    QVERIFY(entry);
    QCOMPARE(entry->state, int(JudgementFinal));
    QCOMPARE(displayedInFile(file.db, fx->office.competition, 101), entry->result);
}

void TestDuvuvCorrections::decisionRowTakenByAnotherRow_data()
{
    QTest::addColumn<QString>("taker");
    QTest::newRow("the Chief's next copy") << "copy";
    QTest::newRow("another program's row of the jury, stamped before") << "earlier";
    QTest::newRow("another program's row of the jury, stamped after") << "later";
}

// The hand scoring decided jury 1 (the file's newest row). Another program
// that knows only the judgements deletes that row, and SQLite gives its row
// ID to the next row of the same sheet and jury: the Chief's copy, or that
// program's own. That row is no decision of the office: the Chief's next
// copy replaces it without a question, and every reader reads the Chief's.
void TestDuvuvCorrections::decisionRowTakenByAnotherRow()
{
    QFETCH(QString, taker);

    setJuryCount(1);
    FakeChief chief(1);
    QVERIFY(fx->meet(chief));
    const int decision = fx->correction(anna, 1, 150);
    QVERIFY(decision > 0);
    ACJudgementData stored;
    QVERIFY(fx->office.db.getJudgementById(stored, decision));
    const QString path = fx->office.db.fileName;
    QVERIFY(execOnFile(path, {QStringLiteral("DELETE FROM wertung WHERE ID = %1;").arg(decision)}));
    if (taker == QLatin1String("copy")) {
        QVERIFY(deliverAnswering(chief, annaAs(QStringLiteral("310"), {}), QMessageBox::No).isEmpty());
    } else {
        const qint64 stamp = stored.timeStampSeconds() + (taker == QLatin1String("earlier") ? -60 : 60);
        QVERIFY(execOnFile(path, {QStringLiteral("INSERT INTO wertung (WbID, WettID, Startnummer, timeStamp, State, "
                                                 "Gericht, AbzugSchw, AbzugAusf) VALUES (%1, %2, 101, %3, 4, 1, 120, "
                                                 "310);")
                                      .arg(anna)
                                      .arg(fx->office.competition)
                                      .arg(stamp)}));
    }
    QCOMPARE(inForceOf(path, anna, fx->office.competition), QList<int>{310});
    QCOMPARE(fx->count("wertung", QStringLiteral("ID = %1 AND Gericht = 1 AND WbID = %2").arg(decision).arg(anna)), 1);

    const QStringList asked = deliverAnswering(chief, annaAs(QStringLiteral("320"), {}), QMessageBox::No);
    QVERIFY2(asked.isEmpty(), qPrintable(asked.join(QLatin1Char('\n'))));
    QTRY_COMPARE(inForceOf(path, anna, fx->office.competition), QList<int>{320});
    FileView file(path);
    QVERIFY(file.opened);
    const ACStartResultlist list(&file.db, nullptr, fx->office.competition, -1);
    const ACStartResult* entry = listed(list, 101);
    QVERIFY(entry);
    QCOMPARE(entry->avgExecution, 320);
    QCOMPARE(displayedInFile(file.db, fx->office.competition, 101), entry->result);
}

void TestDuvuvCorrections::previousVersionsDecision_data()
{
    QTest::addColumn<bool>("previous");   // the decision written by the previous version
    QTest::addColumn<bool>("changed");    // the Chief's next copy changes the decided jury
    for (const bool previous : {false, true}) {
        for (const bool changed : {false, true}) {
            QTest::addRow("%s, %s", previous ? "the previous version's decision" : "this version's decision",
                          changed ? "a changed copy" : "the same copy")
                << previous << changed;
        }
    }
}

// The Chief sent jury 1 aborted; the office stores it again as final, its
// decision: this version through the hand scoring, or the previous version
// of the office into the file this version opened, as that version writes
// it (from a connection of its own): the row, its name by ID, sheet and
// jury only, and the Chief's copy the decision was made over, kept with the
// held copies. Either way the decision is the office's: the Chief's same
// copy asks nothing, a changed one asks about jury 1, and "Nein" keeps the
// decision. The file then holds the decision, named with its row's stamp
// and standing against the Chief's last copy, no copy kept beside it, and
// its results list and its displays' list agree.
void TestDuvuvCorrections::previousVersionsDecision()
{
    QFETCH(bool, previous);
    QFETCH(bool, changed);

    setJuryCount(1);
    FakeChief chief(1);
    QVERIFY(fx->meet(chief));
    const FakeChief::Sheet sent = annaAs(QStringLiteral("300a"), {});
    QVERIFY(fx->delivered(chief, chief.sendSheet(sent)));
    JudgementsInForce chiefs;
    QVERIFY(chiefs.read(&fx->office.db, anna, fx->office.competition));
    QVERIFY(chiefs.holds(1));
    const QString path = fx->office.db.fileName;
    if (previous) {
        HeldCopy madeOver = heldCopy(sent, {});
        QCOMPARE(madeOver.startNr, 101);
        madeOver.judgements = {chiefs.judgement(1).toWertung()};
        QVERIFY(execOnFile(
            path, {QStringLiteral("CREATE TEMP TABLE saved AS SELECT * FROM wertung WHERE ID = %1;")
                       .arg(chiefs.judgement(1).ID),
                   QStringLiteral("UPDATE saved SET ID = NULL, State = %1, timeStamp = max(timeStamp + 1, "
                                  "CAST(strftime('%s', 'now') AS INTEGER));")
                       .arg(int(JudgementFinal)),
                   QStringLiteral("INSERT INTO wertung SELECT * FROM saved;"),
                   QStringLiteral("INSERT OR REPLACE INTO handwertung (ID, WbID, Gericht) VALUES ((SELECT MAX(ID) "
                                  "FROM wertung), %1, 1);")
                       .arg(anna),
                   QStringLiteral("INSERT OR REPLACE INTO chiefkopie (StartNr, Flaeche, Eingang, Kampfgerichte, "
                                  "Bogen, Beibehalten) VALUES (101, 1, 1, '', X'%1', '');")
                       .arg(QString::fromLatin1(madeOver.bytes().toHex()))}));
    } else {
        QList<ACJudgementData> again{chiefs.judgement(1)};
        again.first().State = JudgementFinal;
        QVERIFY(fx->office.db.storeHandJudgements(anna, fx->office.competition, again, false));
    }

    const FakeChief::Sheet next = annaAs(changed ? QStringLiteral("350") : QStringLiteral("300a"), {});
    const QStringList asked = deliverAnswering(chief, next, QMessageBox::No);
    QCOMPARE(asked.size(), changed ? 1 : 0);
    const QString question = QStringLiteral("Die Wertung von Kampfgericht <b>1</b> für Starter <b>101</b>");
    if (changed)
        QVERIFY2(asked.first().startsWith(question), qPrintable(asked.first()));
    QVERIFY(chiefBelief(chief).value(101));

    FileView file(path);
    QVERIFY(file.opened);
    OfficeDecisions decisions;
    QVERIFY(decisions.read(&file.db, anna, fx->office.competition));
    QCOMPARE(decisions.decidedJuries(), QList<int>{1});
    QCOMPARE(decisions.inForce().state(1), int(JudgementFinal));
    QCOMPARE(decisions.inForce().judgement(1).AbzugAusf, 300);
    QVERIFY(decisions.standsAgainst(1).holds(&next.judgements.first()));
    QCOMPARE(file.db.count("handwertung", "WHERE Stempel = (SELECT timeStamp FROM wertung WHERE wertung.ID = "
                                          "handwertung.ID)"),
             1);
    QCOMPARE(file.db.count("handwertung"), 1);
    QCOMPARE(file.db.count("chiefkopie"), 0);
    const ACStartResultlist list(&file.db, nullptr, fx->office.competition, -1);
    const ACStartResult* entry = listed(list, 101);
    QVERIFY(entry);
    QCOMPARE(entry->state, int(JudgementFinal));
    QCOMPARE(entry->avgExecution, 300);
    QCOMPARE(displayedInFile(file.db, fx->office.competition, 101), entry->result);
}

void TestDuvuvCorrections::answerReachesTheDisplays_data()
{
    QTest::addColumn<QString>("chiefDuring");   // while the question is open
    QTest::newRow("the Chief stays") << QString();
    QTest::newRow("the Chief shut down") << "shutdown";
    QTest::newRow("the Chief gone without shutdown") << "gone";
}

// "Ja" stores the Chief's copy: the display gets the results list the file
// then holds, whether or not the Chief's link is still ready.
void TestDuvuvCorrections::answerReachesTheDisplays()
{
    QFETCH(QString, chiefDuring);

    auto chief = std::make_unique<FakeChief>(1);
    FakeDisplay display(1);
    fx->engine->setTimeScale(linkScale, 1);
    chief->script.results = {{101, 1000}};
    QVERIFY(fx->link(*chief));
    QVERIFY(fx->meet(display));
    QVERIFY(fx->delivered(*chief, chief->sendSheet(sheetOf(101, "Anna Berg", {300, 280}))));
    QVERIFY(fx->correction(anna, 2, 150) > 0);

    int questions = 0;
    bool shutDown = false;
    const UserPromptHandler previous = setUserPromptHandler([&](const UserPrompt& prompt) {
        UserAnswer given = defaultAnswer(prompt);
        if (prompt.kind != UserPrompt::Question)
            return given;
        ++questions;
        if (chiefDuring == QLatin1String("shutdown")) {
            chief->sendShutdown();
            shutDown = QTest::qWaitFor([&] { return fx->engine->linkState(0) == LinkIdle; }, 10000);
        } else if (chiefDuring == QLatin1String("gone")) {
            chief.reset();
        }
        given.button = QMessageBox::Yes;
        return given;
    });
    const int packet = chief->sendSheet(sheetOf(101, "Anna Berg", {300, 285}));
    QTRY_COMPARE(questions, 1);
    if (chiefDuring == QLatin1String("shutdown"))
        QVERIFY(shutDown);
    QTRY_COMPARE(inForceOf(fx->office.db.fileName, anna, fx->office.competition), (QList<int>{300, 285}));
    setUserPromptHandler(previous);
    Q_UNUSED(packet)

    FileView file(fx->office.db.fileName);
    QVERIFY(file.opened);
    const int inFile = displayedInFile(file.db, fx->office.competition, 101);
    QVERIFY(inFile > 0);
    QTRY_COMPARE(displayed(display, 101), inFile);
}

void TestDuvuvCorrections::heldCopyCheckedWhenItsTurnComes_data()
{
    QTest::addColumn<QString>("meanwhile");   // what became of the file while the office was stopped
    QTest::addColumn<bool>("asked");
    QTest::newRow("the correction in force") << QString() << true;
    QTest::newRow("the judgements deleted by another program") << "deleted" << false;
    QTest::newRow("the start number given to another sheet") << "renumbered" << false;
    QTest::newRow("Neu, the entries kept") << "neu" << false;
    QTest::newRow("Neu, the entries deleted") << "neu, entries" << false;
}

// The office stopped with a question open: the copy is held in the file.
// Started again, the question comes only while the hand correction it
// would replace is in force; a copy whose correction is gone asks nothing
// and leaves no question in the file, and "Neu" takes the held copies with
// the judgements.
void TestDuvuvCorrections::heldCopyCheckedWhenItsTurnComes()
{
    QFETCH(QString, meanwhile);
    QFETCH(bool, asked);

    FakeChief chief(1);
    QVERIFY(fx->meet(chief));
    QVERIFY(fx->delivered(chief, chief.sendSheet(sheetOf(101, "Anna Berg", {300, 280}))));
    QVERIFY(fx->correction(anna, 2, 150) > 0);
    const HeldCopy copy = heldCopy(sheetOf(101, "Anna Berg", {300, 285}), {2});
    QCOMPARE(copy.startNr, 101);
    QVERIFY(fx->office.db.keepHeldCopy(copy));

    fx->engine.reset();
    if (meanwhile == QLatin1String("deleted")) {
        QVERIFY(execOnFile(fx->office.db.fileName, {QStringLiteral("DELETE FROM wertung;")}));
    } else if (meanwhile == QLatin1String("renumbered")) {
        QVERIFY(execOnFile(fx->office.db.fileName,
                           {QStringLiteral("UPDATE starterliste SET StartNr = 199 WHERE WbId = %1;").arg(anna),
                            QStringLiteral("UPDATE starterliste SET StartNr = 101 WHERE WbId = %1;").arg(berta)}));
    } else if (meanwhile.startsWith(QLatin1String("neu"))) {
        QVERIFY(fx->office.db.deleteWertungen(0));
        QCOMPARE(fx->count("chiefkopie"), 0);
        if (meanwhile.contains(QLatin1String("entries"))) {
            QVERIFY(fx->office.db.deleteAllStarters());
            QVERIFY(fx->office.db.clearStartlist());
        }
    }
    fx->restartEngine();
    QVERIFY(fx->engine->startNetwork());
    // A box posted after the start opens after any question of the start.
    emit fx->engine->warningToShow(QStringLiteral("zuletzt"));
    QTRY_VERIFY_WITH_TIMEOUT(!fx->prompts->prompts.isEmpty()
                                 && fx->prompts->prompts.last().text == QLatin1String("zuletzt"),
                             10000);

    QStringList questions;
    for (const UserPrompt& prompt : qAsConst(fx->prompts->prompts)) {
        if (prompt.kind == UserPrompt::Question)
            questions << prompt.text;
    }
    QCOMPARE(questions.size(), asked ? 1 : 0);
    if (asked)
        QVERIFY(questions.first().startsWith(QStringLiteral("Die Wertung von Kampfgericht <b>2</b> für")));
    else
        QCOMPARE(fx->count("chiefkopie", QStringLiteral("Kampfgerichte <> ''")), 0);
}

void TestDuvuvCorrections::copyDuringALock_data()
{
    QTest::addColumn<bool>("changed");
    QTest::newRow("an identical copy") << false;
    QTest::newRow("a changed copy") << true;
}

// While another program holds the file, the Chief sends a copy of a sheet
// the file holds: it is declined, as nothing can be stored, but named as
// not in the file only when it is not the copy the file holds; once the
// file is free it is asked for again and in the file.
void TestDuvuvCorrections::copyDuringALock()
{
    QFETCH(bool, changed);

    FakeChief chief(1);
    fx->engine->setTimeScale(linkScale, 1);
    chief.script.results = {{101, 1000}};
    QVERIFY(fx->link(chief));
    window = std::make_unique<DurchfuehrungFenster>(nullptr, &fx->office.db, &fx->rules, fx->engine.get());
    const FakeChief::Sheet stored = sheetOf(101, "Anna Berg", {300, 280});
    QVERIFY(fx->delivered(chief, chief.sendSheet(stored)));
    const FakeChief::Sheet again = changed ? sheetOf(101, "Anna Berg", {300, 281}) : stored;
    chief.script.sheets = {again};
    const auto redLine = [&] {
        const auto* label = window->findChild<QLabel*>(QStringLiteral("unstoredLabel"));
        return label && !label->isHidden() ? label->text() : QString();
    };
    const auto statusLabel = [&] {
        const auto* label = fx->engine->findChild<QLabel*>(QStringLiteral("unstoredLabel"));
        return label && !label->isHidden() ? label->text() : QString();
    };
    QSignalSpy told(fx->engine.get(), &QStatusBar::messageChanged);
    {
        LockHolder other(fx->office.db.fileName, LockHolder::Exclusive);
        QVERIFY(other.took());
        chief.sendSheet(again);
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(told.cbegin(), told.cend(),
                                             [](const QList<QVariant>& args) {
                                                 return args.value(0).toString().startsWith(
                                                     QLatin1String("Wertungsbogen 101 vom Chief 1 nicht gespeichert"));
                                             }),
                                 10000);
        QCoreApplication::processEvents();
        QCOMPARE(fx->engine->unstoredSheets(), changed ? QList<int>{101} : QList<int>());
        QCOMPARE(statusLabel().isEmpty(), !changed);
        QCOMPARE(redLine().isEmpty(), !changed);
    }
    QTRY_COMPARE_WITH_TIMEOUT(inForceOf(fx->office.db.fileName, anna, fx->office.competition),
                              (changed ? QList<int>{300, 281} : QList<int>{300, 280}), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(chiefBelief(chief).value(101), 20000);
    QTRY_COMPARE(fx->engine->unstoredSheets(), QList<int>());
    QVERIFY(redLine().isEmpty());
}

// Sheets refused while another program holds the file: one notice, which
// says how many wait and names them as more come, and closes once all are
// in the file.
void TestDuvuvCorrections::busyNoticeFollowsTheSheets()
{
    FakeChief chief(1);
    fx->engine->setTimeScale(linkScale, 1);
    chief.script.results = {{101, 1000}, {102, 1000}};
    const FakeChief::Sheet first = sheetOf(101, "Anna Berg", {310});
    FakeChief::Sheet second = sheetOf(102, "Berta Kunz", {320});
    second.codes = {"2001a"};
    chief.script.sheets = {first, second};
    QVERIFY(fx->link(chief));
    QSignalSpy told(fx->engine.get(), &QStatusBar::messageChanged);
    QPointer<QMessageBox> notice;
    {
        LockHolder other(fx->office.db.fileName, LockHolder::Exclusive);
        QVERIFY(other.took());
        chief.sendSheet(first);
        QTRY_COMPARE_WITH_TIMEOUT(fx->prompts->boxes.size(), 1, 10000);
        notice = fx->prompts->boxes.first();
        QVERIFY(notice);
        QVERIFY(notice->text().contains(QLatin1String("Der Wertungsbogen <b>101</b>")));
        chief.sendSheet(second);
        QTRY_VERIFY_WITH_TIMEOUT(notice && notice->text().contains(QStringLiteral("<b>2</b> Wertungsbögen")), 20000);
        QVERIFY(notice->text().contains(QLatin1String("<b>101, 102</b>")));
        QCOMPARE(notice->windowTitle(), QStringLiteral("Wertungsbögen der Chiefs"));
    }
    QTRY_VERIFY_WITH_TIMEOUT(fx->engine->unstoredSheets().isEmpty(), 20000);
    QTRY_VERIFY(!notice);
    QCOMPARE(fx->prompts->boxes.size(), 1);
    QVERIFY(told.contains(QVariantList{QStringLiteral("Alle Wertungsbögen der Chiefs sind in der Wettkampfdatei "
                                                      "gespeichert")}));
    QCOMPARE(inForceOf(fx->office.db.fileName, berta, fx->office.competition), QList<int>{320});
}

// A question's turn comes while another program holds the file: it keeps
// its place, before a box posted after it, while the notice about the
// sheets that wait opens meanwhile, titled as a notice. The first copy
// refused in the hold is one the file holds already: nothing waits for it,
// and the notice comes with the first sheet that does. Once the file is
// free and the sheet is in it, the question opens, then the box behind it.
void TestDuvuvCorrections::questionKeepsItsPlaceThroughAHold()
{
    FakeChief chief(1);
    fx->engine->setTimeScale(linkScale, 1);
    chief.script.results = {{101, 1000}, {102, 1000}};
    FakeChief::Sheet second = sheetOf(102, "Berta Kunz", {320});
    second.codes = {"2001a"};
    chief.script.sheets = {second};
    QVERIFY(fx->link(chief));
    QVERIFY(fx->delivered(chief, chief.sendSheet(sheetOf(101, "Anna Berg", {300, 280}))));
    QVERIFY(fx->correction(anna, 1, 150) > 0);
    const FakeChief::Sheet changed = sheetOf(101, "Anna Berg", {305, 280});

    std::unique_ptr<LockHolder> other;
    bool held = false;
    ModalPrompts modal(300);
    modal.whileOpen = [&](const UserPrompt&) {
        if (modal.prompts.size() != 1)
            return;
        // While the first box is open the Chief's changed copy is held for
        // the question, then another program takes the file.
        if (!fx->delivered(chief, chief.sendSheet(changed)))
            return;
        other = std::make_unique<LockHolder>(fx->office.db.fileName, LockHolder::Exclusive);
        held = other->took();
    };
    fx->engine->displayWarning(QStringLiteral("Erste Warnung"));
    QTRY_VERIFY_WITH_TIMEOUT(held, 10000);
    QTRY_COMPARE(modal.prompts.size(), 1);
    fx->engine->displayWarning(QStringLiteral("Zweite Warnung"));

    // The copy the file holds, sent again: refused, but nothing waits.
    chief.sendSheet(changed);
    QTRY_VERIFY_WITH_TIMEOUT(chiefBelief(chief).size() == 2, 15000);
    QVERIFY(fx->engine->unstoredSheets().isEmpty());
    QVERIFY(fx->prompts->boxes.isEmpty());
    // A sheet that waits: the notice, while the question keeps its place.
    chief.sendSheet(second);
    QTRY_COMPARE_WITH_TIMEOUT(fx->prompts->boxes.size(), 1, 10000);
    const QPointer<QMessageBox> notice = fx->prompts->boxes.first();
    QVERIFY(notice);
    QCOMPARE(notice->windowTitle(), QStringLiteral("Wertungsbögen der Chiefs"));
    QVERIFY(notice->text().contains(QLatin1String("Der Wertungsbogen <b>102</b>")));
    // The question and the warning behind it still wait, also once the
    // pause before the next box is over.
    QVERIFY(boxesHadTheirChance());
    QCOMPARE(modal.prompts.size(), 1);

    other.reset();
    QTRY_VERIFY_WITH_TIMEOUT(fx->engine->unstoredSheets().isEmpty() && !notice, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(modal.prompts.size(), 3, 10000);
    QCOMPARE(modal.prompts.at(0).text, QStringLiteral("Erste Warnung"));
    QVERIFY2(modal.prompts.at(1).text.startsWith(QStringLiteral("Die Wertung von Kampfgericht <b>1</b> für Starter "
                                                                "<b>101</b>")),
             qPrintable(modal.prompts.at(1).text));
    QCOMPARE(modal.prompts.at(2).text, QStringLiteral("Zweite Warnung"));
    QCOMPARE(inForceOf(fx->office.db.fileName, berta, fx->office.competition), QList<int>{320});
    QCOMPARE(fx->prompts->boxes.size(), 1);
}

// The office takes its address while another program holds the file with
// a copy held for a question: the held copies are read only once the file
// is free, without a write lock; the receipt only looks at the file,
// without waiting, and the lock is waited for at most once (by a read of
// the settings); then the question comes.
void TestDuvuvCorrections::heldCopiesReadWhileTheFileIsHeld()
{
    FakeChief chief(1);
    QVERIFY(fx->meet(chief));
    QVERIFY(fx->delivered(chief, chief.sendSheet(sheetOf(101, "Anna Berg", {300, 280}))));
    QVERIFY(fx->correction(anna, 2, 150) > 0);
    QVERIFY(fx->office.db.keepHeldCopy(heldCopy(sheetOf(101, "Anna Berg", {300, 285}), {2})));
    fx->restartEngine();

    QStringList whileHeld;
    {
        LockHolder other(fx->office.db.fileName, LockHolder::Exclusive);
        QVERIFY(other.took());
        SqlTrace trace(&fx->office.db);
        const quint64 waits = fx->office.db.lockWaits();
        QVERIFY(fx->engine->startNetwork());
        // The receipt looks at the file a few times.
        const auto looks = [&] {
            return trace.statements.count(QStringLiteral("BEGIN IMMEDIATE;"))
                   + trace.statements.count(QStringLiteral("BEGIN EXCLUSIVE;"));
        };
        QTRY_VERIFY_WITH_TIMEOUT(looks() >= 3, 10000);
        whileHeld = trace.statements;
        QVERIFY(fx->office.db.lockWaits() <= waits + 1);
    }
    // No write tried, the held copies not read.
    for (const QString& statement : qAsConst(whileHeld)) {
        QVERIFY2(!statement.contains(QLatin1String("chiefkopie")), qPrintable(statement));
        for (const char* write : {"SAVEPOINT", "INSERT", "UPDATE", "DELETE"})
            QVERIFY2(!statement.startsWith(QLatin1String(write)), qPrintable(statement));
    }
    QTRY_COMPARE_WITH_TIMEOUT(fx->prompts->prompts.size(), 1, 10000);
    QVERIFY(fx->prompts->prompts.first().text.startsWith(QStringLiteral("Die Wertung von Kampfgericht <b>2</b> für")));
}

void TestDuvuvCorrections::noticeAndRedLineThroughAHold_data()
{
    // When the question is answered: while the file is held; once it is
    // free, the sheets still waiting (their Chiefs send nothing when asked
    // again); once every sheet is in the file.
    QTest::addColumn<QString>("answered");
    QTest::newRow("during the hold") << QStringLiteral("held");
    QTest::newRow("free, sheets waiting") << QStringLiteral("waiting");
    QTest::newRow("free, sheets stored") << QStringLiteral("stored");
}

// A question is open while another program holds the file and both Chiefs
// send seven sheets each. While it is open the run window, at the size it
// opens, names every waiting sheet in its red line (wrapped) or says how
// many, all of it readable; the notice about the waiting sheets waits its
// turn behind the question and opens once it is answered while sheets still
// wait, naming them and saying whether the file is still held. Once every
// sheet is in the file there is nothing to tell.
void TestDuvuvCorrections::noticeAndRedLineThroughAHold()
{
    QFETCH(QString, answered);
    FakeChief chief1(1);
    FakeChief chief2(2);
    fx->engine->setTimeScale(linkScale, 1);
    chief1.script.results = {{101, 1000}};
    chief2.script.results = {{201, 1000}};
    QList<FakeChief::Sheet> sheets1;
    QList<FakeChief::Sheet> sheets2;
    FakeChief::Sheet second = sheetOf(102, "Berta Kunz", {320});
    second.codes = {"2001a"};
    sheets1 << second;
    for (int n = 103; n <= 108; ++n) {
        const QByteArray name = "Rad " + QByteArray::number(n);
        QVERIFY(fx->sheet(n, QString::fromLatin1(name), 1, codes) > 0);
        sheets1 << sheetOf(n, name, {300 + n % 10});
    }
    for (int n = 201; n <= 207; ++n) {
        const QByteArray name = "Rad " + QByteArray::number(n);
        QVERIFY(fx->sheet(n, QString::fromLatin1(name), 1, codes) > 0);
        sheets2 << sheetOf(n, name, {300 + n % 10});
    }
    QList<int> waiting;
    for (const FakeChief::Sheet& sheet : sheets1 + sheets2)
        waiting << sheet.startNr;
    QVERIFY(fx->link({&chief1, &chief2}));
    // The sheets each Chief lacks have gone to it before the other program
    // takes the file: a sheet still on its way then would wait for a receipt
    // that the Chief sends only after its own sheets, which the office
    // cannot take while the file is held.
    QList<int> lacking1;
    for (const FakeChief::Sheet& sheet : qAsConst(sheets1))
        lacking1 << sheet.startNr;
    QList<int> lacking2;
    for (const FakeChief::Sheet& sheet : qAsConst(sheets2)) {
        if (sheet.startNr != 201)
            lacking2 << sheet.startNr;
    }
    QTRY_COMPARE_WITH_TIMEOUT(chief1.startersReceived(), lacking1, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(chief2.startersReceived(), lacking2, 30000);
    window = std::make_unique<DurchfuehrungFenster>(nullptr, &fx->office.db, &fx->rules, fx->engine.get());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(fx->delivered(chief1, chief1.sendSheet(sheetOf(101, "Anna Berg", {300, 280}))));
    QVERIFY(fx->correction(anna, 1, 150) > 0);
    const auto* red = window->findChild<QLabel*>(QStringLiteral("unstoredLabel"));
    QVERIFY(red);

    std::unique_ptr<LockHolder> other;
    bool answeredAsMeant = false;
    ModalPrompts modal(100);
    modal.whileOpen = [&](const UserPrompt&) {
        if (modal.prompts.size() != 1)
            return;
        other = std::make_unique<LockHolder>(fx->office.db.fileName, LockHolder::Exclusive);
        QVERIFY(other->took());
        for (const FakeChief::Sheet& sheet : sheets1)
            chief1.sendSheet(sheet);
        for (const FakeChief::Sheet& sheet : sheets2)
            chief2.sendSheet(sheet);
        QTRY_COMPARE_WITH_TIMEOUT(fx->engine->unstoredSheets(), waiting, 15000);

        // The red line: every start number or how many, none of it cut,
        // within the window above its print button.
        QTRY_VERIFY(red->isVisible() && red->height() >= red->heightForWidth(red->width()));
        bool named = true;
        for (int startNr : waiting)
            named = named && red->text().contains(QString::number(startNr));
        QVERIFY2(named || red->text().contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(waiting.size()))),
                 qPrintable(red->text()));
        QVERIFY(red->mapTo(window.get(), QPoint(0, red->height())).y() <= window->printButton()->y());
        for (int startNr : waiting)
            QVERIFY(red->toolTip().contains(QString::number(startNr)));
        // The notice waits its turn.
        QVERIFY(fx->prompts->boxes.isEmpty());

        if (answered != QLatin1String("held")) {
            QTRY_VERIFY_WITH_TIMEOUT(chief1.isIdle() && chief2.isIdle(), 30000);
            // A Chief gives a sheet up as it sends it the last time: the
            // office has read those last sends, and refused them, before the
            // file is free.
            QVERIFY(fx->readUpToNow(chief1));
            QVERIFY(fx->readUpToNow(chief2));
            if (answered == QLatin1String("waiting")) {
                chief1.script.sheets.clear();
                chief2.script.sheets.clear();
            } else {
                chief1.script.sheets = sheets1;
                chief2.script.sheets = sheets2;
            }
            const int asked = chief1.requestedSheets().count(103);
            other.reset();
            // Free: the office asks the Chiefs for the sheets again.
            QTRY_VERIFY_WITH_TIMEOUT(chief1.requestedSheets().count(103) > asked, 15000);
            if (answered == QLatin1String("stored"))
                QTRY_VERIFY_WITH_TIMEOUT(fx->engine->unstoredSheets().isEmpty(), 15000);
            QCOMPARE(fx->engine->unstoredSheets().isEmpty(), answered == QLatin1String("stored"));
            QVERIFY(fx->prompts->boxes.isEmpty());
        }
        answeredAsMeant = true;
    };
    chief1.sendSheet(sheetOf(101, "Anna Berg", {305, 280}));
    QTRY_VERIFY_WITH_TIMEOUT(modal.prompts.size() >= 1, 10000);
    QVERIFY(modal.prompts.first().text.startsWith(QStringLiteral("Die Wertung von Kampfgericht <b>1</b>")));
    QTRY_VERIFY_WITH_TIMEOUT(answeredAsMeant, 60000);

    if (answered == QLatin1String("stored")) {
        // A box posted after the answer opens: the queue has shown what
        // came before it, which is nothing.
        fx->engine->displayWarning(QStringLiteral("Nach der Frage"));
        QTRY_COMPARE_WITH_TIMEOUT(modal.prompts.size(), 2, 10000);
        QCOMPARE(modal.prompts.last().text, QStringLiteral("Nach der Frage"));
        QVERIFY(fx->prompts->boxes.isEmpty());
        QVERIFY(red->isHidden());
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(fx->prompts->boxes.size(), 1, 10000);
    QCOMPARE(modal.prompts.size(), 1);
    const QPointer<QMessageBox> notice = fx->prompts->boxes.first();
    QVERIFY(notice);
    QCOMPARE(notice->windowTitle(), QStringLiteral("Wertungsbögen der Chiefs"));
    QVERIFY2(notice->text().contains(QStringLiteral("<b>%1</b> Wertungsbögen").arg(waiting.size())),
             qPrintable(notice->text()));
    for (int startNr : waiting)
        QVERIFY2(notice->text().contains(QString::number(startNr)), qPrintable(notice->text()));
    QVERIFY2(notice->text().contains(answered == QLatin1String("held")
                                         ? QStringLiteral("Die Wettkampfdatei wird gerade von einem anderen Programm")
                                         : QStringLiteral("Die Wettkampfdatei wurde von einem anderen Programm")),
             qPrintable(notice->text()));
    other.reset();
}

// The operator types in the hand scoring, a key every intervalMs, a Return
// after the start number and after each value (Return moves on to the next
// input), and does not look up from the paper, while the Chief's changed
// copy raises the question about the hand correction it would replace: the
// start number typed chooses its sheet and every value typed is stored on
// it, none on the sheet loaded before; the question stands open until the
// operator turns to it, and the operator's "Ja" then replaces the
// correction.
void TestDuvuvCorrections::handScoringKeepsTheKeyboardWhileAsked_data()
{
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<int>("sentAfterKeys");   // the Chief's copy sent once so many keys were typed
    QTest::newRow("a key every 125 ms, sent before the start number") << 125 << 0;
    QTest::newRow("a key every 250 ms, sent before the start number") << 250 << 0;
    QTest::newRow("a key every 200 ms, sent within the first value") << 200 << 6;
}

void TestDuvuvCorrections::handScoringKeepsTheKeyboardWhileAsked()
{
    QFETCH(int, intervalMs);
    QFETCH(int, sentAfterKeys);

    const int carla = fx->sheet(201, QStringLiteral("Carla Dorn"), 2, {QStringLiteral("2001a")});
    QVERIFY(carla > 0);
    FakeChief chief(1);
    QVERIFY(fx->meet(chief));
    QVERIFY(fx->delivered(chief, chief.sendSheet(sheetOf(101, "Anna Berg", {300, 280}))));
    QVERIFY(fx->correction(anna, 1, 150) > 0);

    DuvuvHandwertung typing(nullptr, &fx->office.db, &fx->rules);
    QComboBox* combo = typing.sheetSelector()->comboBox();
    combo->setCurrentIndex(combo->findData(berta));
    QCOMPARE(typing.loadedSheet(), berta);
    typing.show();
    QApplication::setActiveWindow(&typing);
    QVERIFY(QTest::qWaitForWindowActive(&typing));
    combo->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), combo);

    // The question is shown by the standard handler. The Chief sends once
    // the operator has typed so many keys: the start number, then on to
    // the first value of jury 1 (Return moves on), then values, a Return
    // after each, until the question has been in sight for four seconds of
    // keys.
    auto standard = std::make_unique<StandardBoxes>();
    const QStringList values = {"3,5", "4", "2,5", "1", "3", "0,5", "4,5", "2"};
    QList<int> typedTenths;
    KeyStream keys(intervalMs);
    int opened = -1;
    const int keysInFourSeconds = 4000 / intervalMs;
    for (int i = -1; opened < 0 || keys.typed - opened < keysInFourSeconds; ++i) {
        QVERIFY2(i < 25, "the question never opened");
        const QString value = i < 0 ? QString() : values.at(i % values.size());
        const QString entry = i < 0 ? QStringLiteral("201\n\n") : value + QLatin1Char('\n');
        for (const QChar key : entry) {
            if (keys.typed == sentAfterKeys)
                chief.sendSheet(sheetOf(101, "Anna Berg", {301, 280}));
            QVERIFY2(keys.type(key), "no window had the keyboard");
            if (opened < 0 && openMessageBox())
                opened = keys.typed;
        }
        if (i >= 0)
            typedTenths << qRound(QLocale(QLocale::German).toDouble(value) * 10);
    }
    // The save's own questions are answered by the fixture.
    standard.reset();

    const QPointer<QMessageBox> box = openMessageBox();
    QVERIFY(box);
    QVERIFY2(box->text().contains(QStringLiteral("Die Wertung von Kampfgericht <b>1</b> für")),
             qPrintable(box->text()));
    QCOMPARE(QGuiApplication::focusWindow(), typing.windowHandle());
    QCOMPARE(typing.loadedSheet(), carla);
    QVERIFY(typing.save());
    const auto stored = [this](int sheet) {
        return fx->office.db.count("wertung", qPrintable(QStringLiteral("WHERE WbID = %1").arg(sheet)));
    };
    QCOMPARE(stored(berta), 0);
    ACJudgementList latest;
    int state = 0;
    QVERIFY(fx->office.db.getLatestJudgements(latest, carla, fx->office.competition, &state));
    QList<int> storedTenths;
    for (const ACJudgementData& judgement : latest) {
        if (judgement.Gericht != 1)
            continue;
        QList<PercentEntry> entries;
        judgement.percentMarks(entries);
        for (const PercentEntry& entry : qAsConst(entries))
            storedTenths << qRound(entry.second * 10);
    }
    QCOMPARE(storedTenths, typedTenths);

    // Unanswered all along: the hand correction holds until the operator's
    // "Ja".
    QVERIFY(box);
    QCOMPARE(inForceOf(fx->office.db.fileName, anna, fx->office.competition), (QList<int>{0, 280}));
    actOnBox(box, QStringLiteral("click on Ja"));
    QTRY_COMPARE_WITH_TIMEOUT(inForceOf(fx->office.db.fileName, anna, fx->office.competition),
                              (QList<int>{301, 280}), 20000);
}

void TestDuvuvCorrections::standingQuestionSaysWhatItAsksNow_data()
{
    QTest::addColumn<QStringList>("whileOpen");     // Anna's newer copies (annaAs()) sent while the box stands
    QTest::addColumn<QStringList>("afterAnswer");   // a copy sent after each answer but the last
    QTest::addColumn<QStringList>("inputs");        // how each box in turn is answered
    QTest::addColumn<QStringList>("says");          // what each box says then (part of its text)
    QTest::addColumn<QStringList>("buttons");       // and the buttons it shows
    QTest::addColumn<QList<int>>("inForce");        // at the end

    const QString asks = QStringLiteral("Die Wertung von Kampfgericht <b>2</b> für Starter <b>101</b>");
    const QString newer = QStringLiteral("Der <b>Chief 1</b> hat einen neueren Wertungsbogen gesandt");
    const QString settled = QStringLiteral("Die Frage zu Starter <b>101</b> hat sich erledigt");
    // Qt's own captions, as the tests install no translation.
    const QString yesNo = QStringLiteral("Yes No");
    const QString ok = QStringLiteral("OK");
    QTest::newRow("a newer copy without the jury settles it")
        << QStringList{"300"} << QStringList() << QStringList{"click on OK"} << QStringList{settled}
        << QStringList{ok} << QList<int>{300, 0};
    QTest::newRow("a newer copy holding the office's correction settles it")
        << QStringList{"300 O"} << QStringList() << QStringList{"click on OK"} << QStringList{settled}
        << QStringList{ok} << QList<int>{300, 0};
    QTest::newRow("a newer copy changing the jury again, Ja")
        << QStringList{"300 282"} << QStringList() << QStringList{"click on Ja"} << QStringList{newer}
        << QStringList{yesNo} << QList<int>{300, 282};
    QTest::newRow("settled, then a newer copy changing the jury again, Nein")
        << QStringList{"300", "300 283"} << QStringList() << QStringList{"click on Nein"} << QStringList{newer}
        << QStringList{yesNo} << QList<int>{300, 0};
    QTest::newRow("Nein, then a newer copy changing the jury again, Ja")
        << QStringList() << QStringList{"300 284"} << QStringList{"click on Nein", "click on Ja"}
        << QStringList{asks, newer} << QStringList{yesNo, yesNo} << QList<int>{300, 284};
}

// Jury 2 corrected by hand; the Chief's copy changes it, and its question
// stands in a box of the standard handler. Newer copies of the Chief arrive
// while it stands: the same box, never hidden, says what it asks about now
// (a question whose newer copy no longer changes the correction has
// settled, and says so with an OK; one about a newer copy says that it is
// about a newer copy), and the answer is about what it says. A question
// asked again after "Nein" about a newer copy says so too. Read back
// through a connection of its own: the judgements in force, no question
// left in the file.
void TestDuvuvCorrections::standingQuestionSaysWhatItAsksNow()
{
    QFETCH(QStringList, whileOpen);
    QFETCH(QStringList, afterAnswer);
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, says);
    QFETCH(QStringList, buttons);
    QFETCH(QList<int>, inForce);

    const QString asks = QStringLiteral("Die Wertung von Kampfgericht <b>2</b> für Starter <b>101</b>");
    FakeChief chief(1);
    QVERIFY(fx->meet(chief));
    QVERIFY(fx->delivered(chief, chief.sendSheet(annaAs(QStringLiteral("300 280"), {}))));
    const int corrected = fx->correction(anna, 2, 160);
    QVERIFY(corrected > 0);
    QMap<int, Wertung_t> office;
    QVERIFY(fx->office.db.getWertungById(office[2], corrected));
    const auto shownButtons = [](const QMessageBox* box) {
        QStringList shown;
        for (int standard : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Ok}) {
            const QAbstractButton* button = box->button(QMessageBox::StandardButton(standard));
            if (button && button->isVisible())
                shown << button->text().remove(QLatin1Char('&'));
        }
        return shown.join(QLatin1Char(' '));
    };

    StandardBoxes standard;
    QVERIFY(fx->delivered(chief, chief.sendSheet(annaAs(QStringLiteral("300 281"), office))));
    QTRY_VERIFY(openMessageBox());
    const QPointer<QMessageBox> first = openMessageBox();
    QVERIFY2(first->text().contains(asks), qPrintable(first->text()));
    int hidden = 0;
    EventWatch hides(first, QEvent::Hide, [&hidden] { ++hidden; });
    for (const QString& copy : qAsConst(whileOpen)) {
        QVERIFY(fx->delivered(chief, chief.sendSheet(annaAs(copy, office))));
        QVERIFY(boxesHadTheirChance());
        QCOMPARE(openMessageBox(), first.data());
    }
    QCOMPARE(hidden, 0);

    for (int i = 0; i < inputs.size(); ++i) {
        QTRY_VERIFY(openMessageBox());
        const QPointer<QMessageBox> box = openMessageBox();
        QVERIFY2(box->text().contains(says.at(i)), qPrintable(box->text()));
        QCOMPARE(shownButtons(box), buttons.at(i));
        actOnBox(box, inputs.at(i));
        QTRY_VERIFY(!box);
        if (i < afterAnswer.size())
            QVERIFY(fx->delivered(chief, chief.sendSheet(annaAs(afterAnswer.at(i), office))));
    }
    QVERIFY(boxesHadTheirChance());
    QVERIFY(!openMessageBox());
    QTRY_COMPARE(inForceOf(fx->office.db.fileName, anna, fx->office.competition), inForce);
    FileView file(fx->office.db.fileName);
    QVERIFY(file.opened);
    QCOMPARE(file.db.count("chiefkopie", "WHERE Kampfgerichte <> ''"), 0);
}

JORV_TEST_MAIN(TestDuvuvCorrections)

} // namespace tst_duvuvcorrections
#include "tst_duvuvcorrections.moc"
