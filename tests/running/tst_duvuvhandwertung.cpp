// The manual scoring dialog on a small office database: the juries shown and
// stored per jury count, the questions before a judged or absent sheet is
// loaded (with the conversion of judgements from jury stations), the refused
// saves that store nothing (errors in an editor, no sheet, a row refused by
// the database, a box holding a text that is no number), a correction saved
// twice in one second, points typed through the window hidden or minimized,
// the refused change of sheet with unsaved input, the selector following the
// database and the sheet's texts shown as they are; juries that judged
// neither in the file nor by typing stored only when asked for, the result
// the mean over the juries stored; a number out of a box's range, its
// warning at Return and Tab alike, and the ways out of the box after it,
// Escape doing what the warning says; a start number typed at a typist's
// pace loading exactly its sheet, or none, named while the selector shows
// it, whichever way the typed number goes.
#include "boxopening.h"
#include "core/jorvprops.h"
#include "core/reglementdb.h"
#include "decimaltyping.h"
#include "frame/jorvcombobox.h"
#include "frame/jorvdbselector.h"
#include "officefixture.h"
#include "rulesfixture.h"
#include "running/duvuvhandwertung.h"
#include "running/duvuvsettings.h"
#include "running/handwertungedit.h"
#include "sheets/accompetitorsheet.h"
#include "sheets/acstartresultlist.h"
#include "testsupport.h"

#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTextDocument>
#include <QtTest>
#include "testmain.h"

namespace tst_duvuvhandwertung {

namespace {

const QString noSheetText = QStringLiteral("<b>kein Wertungsbogen ausgewählt</b>");

QString labelText(const QWidget* parent, const char* name)
{
    const auto* label = parent->findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

// What the label shows a reader: its text, or the text of its markup.
QString shownText(const QWidget* parent, const char* name)
{
    const auto* label = parent->findChild<QLabel*>(QLatin1String(name));
    if (!label)
        return QStringLiteral("<missing %1>").arg(QLatin1String(name));
    const Qt::TextFormat format = label->textFormat();
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(label->text())))
        return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// Chooses the entry of the sheet in the selector, as a click would.
void choose(DuvuvHandwertung& dialog, int sheet)
{
    QComboBox* combo = dialog.sheetSelector()->comboBox();
    combo->setCurrentIndex(combo->findData(sheet));
}

QStringList selectorTexts(DuvuvHandwertung& dialog)
{
    QStringList texts;
    QComboBox* combo = dialog.sheetSelector()->comboBox();
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

} // namespace

class TestDuvuvHandwertung : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void unjudgedSheetSaved_data();
    void unjudgedSheetSaved();
    void judgedSheetAsks_data();
    void judgedSheetAsks();
    void electronicJudgementConverted();
    void unchangedSaveAsks_data();
    void unchangedSaveAsks();
    void correctionSavedTwice();
    void juriesLeftEmpty_data();
    void juriesLeftEmpty();
    void refusedSaveStoresNothing_data();
    void refusedSaveStoresNothing();
    void changeRefusedWhileModified();
    void typedPointsSurviveTheWindow_data();
    void typedPointsSurviveTheWindow();
    void selectorFollowsDatabase();
    void headerShowsTextsAsTheyAre();
    void headerAgeClassAtCompetitionDate_data();
    void headerAgeClassAtCompetitionDate();
    void rangeWarningThenAWayOut_data();
    void rangeWarningThenAWayOut();
    void startNumberTypedAtAnyPace_data();
    void startNumberTypedAtAnyPace();

private:
    // An entry of discipline 1 with exercises of 3.5, 4.0 and 5.2 points
    // (declared 12,70) and its start number.
    int entry(const QString& name, int startNumber);
    // A judgement of a jury station: fault counts and P values per mark.
    int electronic(int sheet, int jury, int state);
    int percentForm(int sheet, int jury, int state, const QList<PercentEntry>& entries);
    int storedRows(int sheet);
    // The sheet's result in the results list of its discipline, hundredths.
    int listedResult(int sheet);

    QString rulesPath;
    OfficeFixture* office = nullptr;
    ReglementDB* rules = nullptr;
    PromptRecorder* prompts = nullptr;
    DebugLog* log = nullptr;
    int anna = 0;
    int berta = 0;
    int carla = 0;
};

void TestDuvuvHandwertung::initTestCase()
{
    rulesPath = createRulesFile(tempFilePath(QStringLiteral("Reglement.ldb")));
    QVERIFY(!rulesPath.isEmpty());
}

void TestDuvuvHandwertung::init()
{
    log = new DebugLog;
    prompts = new PromptRecorder;
    office = new OfficeFixture;
    QVERIFY(office->open(QStringLiteral("office.ldb")));
    JorvProps::setDB(&office->db);
    setCurrentWettkampf(office->competition);
    setJuryCount(2);
    rules = new ReglementDB;
    QVERIFY(rules->open(rulesPath, true));
    anna = entry(QStringLiteral("Anna"), 101);
    berta = entry(QStringLiteral("Berta"), 102);
    carla = entry(QStringLiteral("Carla"), 103);
}

void TestDuvuvHandwertung::cleanup()
{
    JorvProps::setDB(nullptr);
    delete rules;
    rules = nullptr;
    delete office;
    office = nullptr;
    delete prompts;
    prompts = nullptr;
    delete log;
    log = nullptr;
}

int TestDuvuvHandwertung::entry(const QString& name, int startNumber)
{
    ACCompetitorData e;
    e.Verein = office->club(QStringLiteral("RV ") + name, QStringLiteral("BDR"));
    e.setName(name);
    e.setDisci(1, true);
    e.setGender(2);
    e.setAgeClass(7);
    e.setAthlete(0, office->athlete(name, QStringLiteral("Muster"), e.Verein));
    e.setFigure(0, QStringLiteral("1001a"));
    e.setFigure(1, QStringLiteral("1002b"));
    e.setFigure(2, QStringLiteral("1003c"));
    e.aufgestellt = 1270;
    const int id = office->db.insertStarter(e);
    office->start(id, startNumber);
    return id;
}

int TestDuvuvHandwertung::electronic(int sheet, int jury, int state)
{
    ACJudgementData j;
    j.WbID = sheet;
    j.WettID = office->competition;
    j.Gericht = jury;
    j.State = state;
    j.Obmann = QStringLiteral("Chief");
    j.marks[1].P = 10;
    j.marks[1].X = 1;
    j.marks[2].P = 100;
    j.marks[2].S = 2;
    j.marks[3].tacticalCount = 1;
    j.marks[3].tacticalPoints = 150;
    j.marks[ACJudgementData::EndMark].O = 1;
    j.AbzugSchw = 435;
    j.AbzugAusf = 420;
    return office->db.insertJudgement(j);
}

int TestDuvuvHandwertung::percentForm(int sheet, int jury, int state, const QList<PercentEntry>& entries)
{
    ACJudgementData j;
    j.WbID = sheet;
    j.WettID = office->competition;
    j.Gericht = jury;
    j.State = state;
    j.setPercentForm();
    j.setPercentMarks(entries);
    return office->db.insertJudgement(j);
}

int TestDuvuvHandwertung::storedRows(int sheet)
{
    return office->db.count("wertung", qPrintable(QStringLiteral("WHERE WbID = %1").arg(sheet)));
}

int TestDuvuvHandwertung::listedResult(int sheet)
{
    ACStartResultlist list(&office->db, rules, office->competition, makeCombinedID(1, 2, 7));
    for (const ACStartResult& entry : qAsConst(list.entries)) {
        if (entry.sheetId == sheet)
            return entry.result;
    }
    return INT_MIN;
}

void TestDuvuvHandwertung::unjudgedSheetSaved_data()
{
    QTest::addColumn<int>("juries");
    QTest::newRow("one jury") << 1;
    QTest::newRow("two juries") << 2;
    QTest::newRow("three juries") << 3;
}

void TestDuvuvHandwertung::unjudgedSheetSaved()
{
    QFETCH(int, juries);
    setJuryCount(juries);
    DuvuvHandwertung dialog(nullptr, &office->db, rules);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Handwertung"));
    for (int n = 1; n <= 3; ++n)
        QCOMPARE(dialog.findChild<QGroupBox*>(QStringLiteral("jury%1").arg(n))->isVisibleTo(&dialog), n <= juries);
    QCOMPARE(selectorTexts(dialog), (QStringList{QString(), "101", "102", "103"}));
    QCOMPARE(dialog.loadedSheet(), 0);
    QVERIFY(dialog.findChild<QWidget*>(QStringLiteral("juryPanel"))->isEnabled());

    choose(dialog, berta);
    QCOMPARE(dialog.loadedSheet(), berta);
    QCOMPARE(labelText(&dialog, "nameLabel"), QStringLiteral("Berta"));
    QCOMPARE(labelText(&dialog, "declaredLabel"), QStringLiteral("12,70"));
    QCOMPARE(labelText(dialog.editor(1), "declaredLabel"), QStringLiteral("12,70"));
    QVERIFY(dialog.findChild<QWidget*>(QStringLiteral("juryPanel"))->isEnabled());
    QVERIFY(!dialog.modified());

    dialog.editor(1)->countBox(2)->selectAll();
    QTest::keyClicks(dialog.editor(1)->countBox(2), QStringLiteral("3"));
    dialog.editor(juries)->difficultyGroup(0)->boxes().at(0)->setValue(2.0);
    // Every jury in use judged.
    for (int n = 2; n < juries; ++n)
        dialog.editor(n)->tacticalGroup()->boxes().at(0)->setValue(0.5);
    QVERIFY(dialog.modified());
    QStringList order;
    connect(&office->db, &WertungListeDB::signalWertungChanged, this, [&order] { order << "stored"; });
    connect(&dialog, &DuvuvHandwertung::wertungPresent, this,
            [&order](int sheet) { order << QStringLiteral("present %1").arg(sheet); });

    QVERIFY(dialog.save());

    QVERIFY2(prompts->prompts.isEmpty(), qPrintable(prompts->prompts.value(0).text));
    QStringList expected = QVector<QString>(juries, QStringLiteral("stored")).toList();
    expected << QStringLiteral("present %1").arg(berta);
    QCOMPARE(order, expected);
    QCOMPARE(storedRows(berta), juries);
    ACJudgementList latest;
    int state = 0;
    QVERIFY(office->db.getLatestJudgements(latest, berta, office->competition, &state));
    QCOMPARE(latest.size(), juries);
    for (int n = 1; n <= juries; ++n) {
        const ACJudgementData& j = latest.at(n - 1);
        QCOMPARE(j.Gericht, n);
        QCOMPARE(j.State, int(JudgementFinal));
        QCOMPARE(j.Startnummer, 102);
        QVERIFY(j.isPercentForm());
    }
    QCOMPARE(latest.first().AbzugAusf, 300);
    QCOMPARE(latest.last().AbzugSchw, 20);
    QVERIFY(!dialog.modified());
    QCOMPARE(dialog.editor(1)->countBox(2)->value(), 3);
}

void TestDuvuvHandwertung::judgedSheetAsks_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("fromStation");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("loaded");

    const QString judged = QStringLiteral(
        "Der <b>Starter 101 Anna ist bereits gewertet</b>!<br><br>Muß die Wertung berichtigt werden?");
    const QString warning =
        QStringLiteral("<p><font color=\"red\"><b>ACHTUNG:<br>Es handelt sich hierbei um elektronische Wertungen!");
    const QString absent = QStringLiteral("Der <b>Starter 101 Anna</b> wurde von Ihnen als <b>Attest / Fehlt</b> "
                                          "markiert.<br><br>Startet er nun doch?");
    QTest::newRow("final, corrected") << 4 << false << int(QMessageBox::Yes) << judged << true;
    QTest::newRow("final, kept") << 4 << false << int(QMessageBox::No) << judged << false;
    QTest::newRow("aborted at a station") << 2 << true << int(QMessageBox::Yes) << judged + warning << true;
    QTest::newRow("absent, starts") << 6 << false << int(QMessageBox::Yes) << absent << true;
    QTest::newRow("attest, kept") << 5 << false << int(QMessageBox::No) << absent << false;
    QTest::newRow("still running") << 1 << false << 0 << QString() << true;
}

void TestDuvuvHandwertung::judgedSheetAsks()
{
    QFETCH(int, state);
    QFETCH(bool, fromStation);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(bool, loaded);
    QVERIFY(percentForm(anna, 2, JudgementFinal, {{50, 3.5}}) > 0);
    if (fromStation)
        QVERIFY(electronic(anna, 1, state) > 0);
    // The state of the highest jury decides.
    QVERIFY(percentForm(anna, 3, state, {{10, 4.0}}) > 0);
    setJuryCount(3);
    DuvuvHandwertung dialog(nullptr, &office->db, rules);
    if (answer)
        prompts->queueAnswer(answer);

    choose(dialog, anna);

    QCOMPARE(prompts->prompts.size(), question.isEmpty() ? 0 : 1);
    if (!question.isEmpty()) {
        const UserPrompt& asked = prompts->prompts.first();
        QCOMPARE(asked.title, QStringLiteral("Handwertung"));
        QCOMPARE(asked.text, question);
        QCOMPARE(asked.icon, int(QMessageBox::Question));
        QCOMPARE(asked.buttons, int(QMessageBox::Yes | QMessageBox::No));
        QCOMPARE(asked.defaultButton, int(QMessageBox::No));
    }
    QCOMPARE(dialog.loadedSheet(), loaded ? anna : 0);
    QCOMPARE(dialog.findChild<QWidget*>(QStringLiteral("juryPanel"))->isEnabled(), loaded);
    QCOMPARE(labelText(&dialog, "nameLabel"), loaded ? QStringLiteral("Anna") : noSheetText);
    QCOMPARE(dialog.sheetSelector()->currentId(), loaded ? anna : 0);
    const bool kept = loaded && state != JudgementAttest && state != JudgementAbsent;
    QCOMPARE(dialog.editor(2)->difficultyGroup(1)->boxes().at(0)->value(), kept ? 3.5 : 0.0);
    QCOMPARE(dialog.editor(3)->difficultyGroup(0)->boxes().at(0)->value(), kept ? 4.0 : 0.0);
    // A station's judgement shown converted is no input of the user's.
    QVERIFY(!dialog.modified());
}

// Fault totals, one difficulty entry per exercise with a P value at the
// exercise's rule points, the tactical entries; stored in the percentage form
// once the user changed it. The converted judgement of a jury not in use
// blocks nothing.
void TestDuvuvHandwertung::electronicJudgementConverted()
{
    QVERIFY(electronic(anna, 1, JudgementFinal) > 0);
    QVERIFY(electronic(anna, 3, JudgementFinal) > 0);
    DuvuvHandwertung dialog(nullptr, &office->db, rules);
    prompts->queueAnswer(QMessageBox::Yes);
    // Jury 2, of whom nothing is in the file, stored without deductions.
    prompts->queueAnswer(QMessageBox::Yes);
    choose(dialog, anna);
    QCOMPARE(dialog.loadedSheet(), anna);

    HandwertungEdit* edit = dialog.editor(1);
    QCOMPARE(edit->countBox(0)->value(), 1);
    QCOMPARE(edit->countBox(2)->value(), 2);
    QCOMPARE(edit->countBox(3)->value(), 1);
    QCOMPARE(edit->difficultyGroup(0)->boxes().at(0)->value(), 3.5);
    QCOMPARE(edit->difficultyGroup(0)->boxes().at(1)->value(), 0.0);
    QCOMPARE(edit->difficultyGroup(1)->value(), 0);
    QCOMPARE(edit->difficultyGroup(2)->boxes().at(0)->value(), 4.0);
    QCOMPARE(edit->tacticalGroup()->boxes().at(0)->value(), 1.5);
    QCOMPARE(edit->tacticalGroup()->boxes().at(1)->value(), 0.0);
    // Shown in another form, but not changed by the user.
    QVERIFY(edit->isModified());
    QVERIFY(!edit->isChanged());
    QVERIFY(!dialog.editor(2)->isModified());

    edit->tacticalGroup()->boxes().at(1)->setValue(0.5);
    QVERIFY(edit->isChanged());
    QSignalSpy present(&dialog, &DuvuvHandwertung::wertungPresent);
    QVERIFY(dialog.save());
    QCOMPARE(prompts->prompts.size(), 2);
    ACJudgementList latest;
    int state = 0;
    QVERIFY(office->db.getLatestJudgements(latest, anna, office->competition, &state));
    const ACJudgementData& stored = latest.first();
    QVERIFY(stored.isPercentForm());
    QCOMPARE(stored.AbzugAusf, 420);
    QCOMPARE(stored.AbzugSchw, 435);
    QCOMPARE(int(stored.marks.at(1).tacticalCount), 1);
    QCOMPARE(int(stored.marks.at(1).tacticalPoints), 150);
    int tactical = 0;
    for (const ACJudgementMark& mark : stored.marks)
        tactical += mark.tacticalPoints;
    QCOMPARE(tactical, 200);
    QCOMPARE(stored.Obmann, QString());
    QCOMPARE(present.count(), 1);
    QCOMPARE(storedRows(anna), 4);

    QVERIFY(dialog.editor(3)->isModified());
    QVERIFY(!dialog.modified());
    choose(dialog, berta);
    QCOMPARE(dialog.loadedSheet(), berta);
    QCOMPARE(prompts->prompts.size(), 2);
}

void TestDuvuvHandwertung::unchangedSaveAsks_data()
{
    QTest::addColumn<bool>("judged");  // both juries judged in the file
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("announced");
    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    QTest::newRow("not again") << false << QList<int>{no} << 0 << 0;
    QTest::newRow("again, without deductions") << false << QList<int>{yes, yes} << 2 << 1;
    QTest::newRow("again, juries left out") << false << QList<int>{yes, no} << 0 << 0;
    QTest::newRow("judged, again") << true << QList<int>{yes} << 4 << 1;
}

void TestDuvuvHandwertung::unchangedSaveAsks()
{
    QFETCH(bool, judged);
    QFETCH(QList<int>, answers);
    QFETCH(int, rows);
    QFETCH(int, announced);
    if (judged) {
        QVERIFY(percentForm(carla, 1, JudgementFinal, {{50, 3.5}}) > 0);
        QVERIFY(percentForm(carla, 2, JudgementFinal, {{10, 4.0}}) > 0);
        prompts->queueAnswer(QMessageBox::Yes);
    }
    DuvuvHandwertung dialog(nullptr, &office->db, rules);
    choose(dialog, carla);
    QCOMPARE(dialog.loadedSheet(), carla);
    prompts->prompts.clear();
    QSignalSpy present(&dialog, &DuvuvHandwertung::wertungPresent);
    for (int answer : qAsConst(answers))
        prompts->queueAnswer(answer);

    QVERIFY(dialog.save());

    QCOMPARE(prompts->prompts.size(), answers.size());
    QCOMPARE(prompts->prompts.first().text,
             QStringLiteral(
                 "Es wurden keine Wertungen eingegeben.<br> Soll die unveränderte Wertung erneut gespeichert werden?"));
    QCOMPARE(prompts->prompts.first().defaultButton, int(QMessageBox::Yes));
    if (answers.size() > 1)
        QCOMPARE(prompts->prompts.at(1).text, QStringLiteral("Für Kampfgericht 1 und 2 wurde nichts eingegeben. Als "
                                                             "Wertungen ohne Abzüge speichern?"));
    QCOMPARE(storedRows(carla), rows);
    QCOMPARE(present.count(), announced);
    QVERIFY(!dialog.modified());
}

// Two saves within one second: the second one counts, and stores only the
// jury changed since the first.
void TestDuvuvHandwertung::correctionSavedTwice()
{
    DuvuvHandwertung dialog(nullptr, &office->db, rules);
    choose(dialog, anna);
    dialog.editor(1)->difficultyGroup(2)->boxes().at(0)->setValue(2.0);
    dialog.editor(2)->tacticalGroup()->boxes().at(0)->setValue(0.5);
    QVERIFY(dialog.save());
    dialog.editor(1)->difficultyGroup(2)->boxes().at(0)->setValue(3.0);
    QVERIFY(dialog.save());

    QCOMPARE(storedRows(anna), 3);
    QCOMPARE(office->db.count("wertung", qPrintable(QStringLiteral("WHERE WbID = %1 AND Gericht = 2").arg(anna))), 1);
    ACJudgementList latest;
    int state = 0;
    QVERIFY(office->db.getLatestJudgements(latest, anna, office->competition, &state));
    QCOMPARE(latest.first().AbzugSchw, 300);
    QVERIFY(prompts->prompts.isEmpty());
}

void TestDuvuvHandwertung::juriesLeftEmpty_data()
{
    QTest::addColumn<int>("juries");            // the competition's jury count
    QTest::addColumn<QList<int>>("stations");   // juries whose station's judgement is in the file
    QTest::addColumn<bool>("absent");           // the file marks the starter absent
    QTest::addColumn<QList<int>>("typed");      // juries of whom three strokes are typed
    QTest::addColumn<int>("refused");           // the jury whose row the file refuses, 0 for none
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QList<int>>("stored");     // juries with a new row
    QTest::addColumn<int>("result");            // of the results list, hundredths

    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    const QString judged =
        QStringLiteral("Der <b>Starter 101 Anna ist bereits gewertet</b>!<br><br>Muß die Wertung berichtigt "
                       "werden?<p><font color=\"red\"><b>ACHTUNG:<br>Es handelt sich hierbei um elektronische "
                       "Wertungen!");
    const QString absent = QStringLiteral("Der <b>Starter 101 Anna</b> wurde von Ihnen als <b>Attest / Fehlt</b> "
                                          "markiert.<br><br>Startet er nun doch?");
    const QString unchanged =
        QStringLiteral("Es wurden keine Wertungen eingegeben.<br> Soll die unveränderte Wertung erneut gespeichert "
                       "werden?");
    const QString twoAndThree =
        QStringLiteral("Für Kampfgericht 2 und 3 wurde nichts eingegeben. Als Wertungen ohne Abzüge speichern?");
    const QString two =
        QStringLiteral("Für Kampfgericht 2 wurde nichts eingegeben. Als Wertung ohne Abzüge speichern?");
    const QString one =
        QStringLiteral("Für Kampfgericht 1 wurde nichts eingegeben. Als Wertung ohne Abzüge speichern?");
    const QString all =
        QStringLiteral("Für Kampfgericht 1, 2 und 3 wurde nichts eingegeben. Als Wertungen ohne Abzüge speichern?");
    const QString refusal =
        QStringLiteral("Die Wertung konnte nicht gespeichert werden:<br>jury %1 refused");

    // Declared 12,70. The station's judgement: difficulty 0,35 + 4,00,
    // execution 0,20 + 2 x 1,00 + 2,00, tactical 1,50; its second stroke
    // typed as 3 makes the execution 5,20: 12,70 + 1,50 - 4,35 - 5,20 = 4,65
    // alone, 12,70 - (4,35 + 5,20 - 1,50) / 3 = 10,02 beside two juries
    // without deductions; uncorrected alone 5,65. A jury typed in alone:
    // 3,00 of execution.
    QTest::newRow("one of three judged, the others without deductions")
        << 3 << QList<int>{1} << false << QList<int>{1} << 0 << QList<int>{yes, yes}
        << QStringList{judged, twoAndThree} << QList<int>{1, 2, 3} << 1002;
    QTest::newRow("one of three judged, the others left out")
        << 3 << QList<int>{1} << false << QList<int>{1} << 0 << QList<int>{yes, no}
        << QStringList{judged, twoAndThree} << QList<int>{1} << 465;
    QTest::newRow("two of three judged, the third typed")
        << 3 << QList<int>{1, 2} << false << QList<int>{3} << 0 << QList<int>{yes} << QStringList{judged}
        << QList<int>{3} << 700;
    QTest::newRow("new start, jury 2 without deductions")
        << 3 << QList<int>{} << false << QList<int>{1, 3} << 0 << QList<int>{yes} << QStringList{two}
        << QList<int>{1, 2, 3} << 1070;
    QTest::newRow("new start, jury 2 left out")
        << 3 << QList<int>{} << false << QList<int>{1, 3} << 0 << QList<int>{no} << QStringList{two}
        << QList<int>{1, 3} << 970;
    QTest::newRow("new start, nothing typed, all without deductions")
        << 3 << QList<int>{} << false << QList<int>{} << 0 << QList<int>{yes, yes} << QStringList{unchanged, all}
        << QList<int>{1, 2, 3} << 1270;
    QTest::newRow("absent starter starts, jury 1 left out")
        << 2 << QList<int>{} << true << QList<int>{2} << 0 << QList<int>{yes, no} << QStringList{absent, one}
        << QList<int>{2} << 970;
    QTest::newRow("absent starter starts, jury 1 refused by the file")
        << 2 << QList<int>{} << true << QList<int>{2} << 1 << QList<int>{yes, yes}
        << QStringList{absent, one, refusal.arg(1)} << QList<int>{} << -99999;
    QTest::newRow("one of three judged, jury 3 refused by the file")
        << 3 << QList<int>{1} << false << QList<int>{1} << 3 << QList<int>{yes, yes}
        << QStringList{judged, twoAndThree, refusal.arg(3)} << QList<int>{} << 565;
}

// A save stores the juries typed into; those judged in the file keep their
// judgement as it is; of the others one question asks whether they are
// stored without deductions. The result is the mean over the juries that
// judged; a refused row stores nothing of the save, and an absence mark
// stays until a save is stored.
void TestDuvuvHandwertung::juriesLeftEmpty()
{
    QFETCH(int, juries);
    QFETCH(QList<int>, stations);
    QFETCH(bool, absent);
    QFETCH(QList<int>, typed);
    QFETCH(int, refused);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, asked);
    QFETCH(QList<int>, stored);
    QFETCH(int, result);
    setJuryCount(juries);
    for (int jury : qAsConst(stations))
        QVERIFY(electronic(anna, jury, JudgementFinal) > 0);
    if (absent)
        QVERIFY(office->db.setAbsent(anna, office->competition, false));
    if (refused)
        QVERIFY(office->db.exec(qPrintable(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON wertung WHEN "
                                                          "NEW.Gericht = %1 BEGIN SELECT RAISE(ABORT, 'jury %1 "
                                                          "refused'); END;")
                                               .arg(refused))));
    for (int answer : qAsConst(answers))
        prompts->queueAnswer(answer);
    DuvuvHandwertung dialog(nullptr, &office->db, rules);
    choose(dialog, anna);
    QCOMPARE(dialog.loadedSheet(), anna);
    for (int jury : qAsConst(typed))
        dialog.editor(jury)->countBox(2)->setValue(3);
    QSignalSpy present(&dialog, &DuvuvHandwertung::wertungPresent);

    QCOMPARE(dialog.save(), refused == 0);

    QStringList texts;
    for (const UserPrompt& prompt : qAsConst(prompts->prompts)) {
        texts << prompt.text;
        if (prompt.text.startsWith(QStringLiteral("Für Kampfgericht"))) {
            QCOMPARE(prompt.title, QStringLiteral("Handwertung"));
            QCOMPARE(prompt.icon, int(QMessageBox::Question));
            QCOMPARE(prompt.buttons, int(QMessageBox::Yes | QMessageBox::No));
            QCOMPARE(prompt.defaultButton, int(QMessageBox::No));
        }
    }
    QCOMPARE(texts, asked);
    // The absence mark is a row of jury 1 until a save is stored.
    const bool markKept = absent && stored.isEmpty();
    for (int jury = 1; jury <= 3; ++jury) {
        const int rows = int(stations.contains(jury)) + int(stored.contains(jury)) + int(markKept && jury == 1);
        QCOMPARE(office->db.count("wertung", qPrintable(QStringLiteral("WHERE WbID = %1 AND Gericht = %2")
                                                            .arg(anna)
                                                            .arg(jury))),
                 rows);
    }
    QCOMPARE(listedResult(anna), result);
    QCOMPARE(present.count(), stored.isEmpty() ? 0 : 1);
    QCOMPARE(dialog.modified(), refused != 0);
    if (refused)
        return;
    // Saved again unchanged, the juries stored count as judged.
    prompts->prompts.clear();
    prompts->queueAnswer(QMessageBox::Yes);
    QVERIFY(dialog.save());
    QSet<int> judged(stations.cbegin(), stations.cend());
    judged.unite(QSet<int>(stored.cbegin(), stored.cend()));
    QCOMPARE(prompts->prompts.size(), juries == judged.size() ? 1 : 2);
}

void TestDuvuvHandwertung::refusedSaveStoresNothing_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("icon");
    QTest::newRow("too many entries in jury 2")
        << "entries" << QString() << QStringLiteral("Die Wertung kann nicht gespeichert werden, weil sie Fehler enthält")
        << int(QMessageBox::Critical);
    QTest::newRow("database refuses jury 2")
        << "database" << QStringLiteral("Handwertung")
        << QStringLiteral("Die Wertung konnte nicht gespeichert werden:<br>jury 2 &amp; more refused")
        << int(QMessageBox::Critical);
    QTest::newRow("no sheet") << "no sheet" << QStringLiteral("Handwertung")
                              << QStringLiteral("Die Wertung kann nicht gespeichert werden, weil <b>kein "
                                                "Wertungsbogen ausgewählt</b> ist.")
                              << int(QMessageBox::Warning);
    QTest::newRow("sheet removed") << "removed" << QStringLiteral("Handwertung")
                                   << QStringLiteral("Die Wertung kann nicht gespeichert werden, weil <b>kein "
                                                     "Wertungsbogen ausgewählt</b> ist.")
                                   << int(QMessageBox::Warning);
}

void TestDuvuvHandwertung::refusedSaveStoresNothing()
{
    QFETCH(QString, cause);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(int, icon);
    if (cause == QLatin1String("database"))
        QVERIFY(office->db.exec("CREATE TRIGGER refuse BEFORE INSERT ON wertung WHEN NEW.Gericht = 2 "
                                "BEGIN SELECT RAISE(ABORT, 'jury 2 & more refused'); END;"));
    DuvuvHandwertung dialog(nullptr, &office->db, rules);
    if (cause != QLatin1String("no sheet"))
        choose(dialog, anna);
    dialog.editor(1)->difficultyGroup(0)->boxes().at(0)->setValue(2.0);
    dialog.editor(2)->tacticalGroup()->boxes().at(0)->setValue(0.5);
    if (cause == QLatin1String("entries")) {
        for (MyDoubleSpinBox* box : dialog.editor(2)->difficultyGroup(1)->boxes())
            box->setValue(1.0);
        dialog.editor(2)->difficultyGroup(2)->boxes().at(0)->setValue(1.0);
    }
    if (cause == QLatin1String("removed")) {
        QVERIFY(office->db.deleteStarter(anna));
        QCOMPARE(dialog.loadedSheet(), anna);
    }
    QSignalSpy present(&dialog, &DuvuvHandwertung::wertungPresent);
    QSignalSpy changed(&office->db, &WertungListeDB::signalWertungChanged);

    QVERIFY(!dialog.save());

    QCOMPARE(prompts->prompts.size(), 1);
    QCOMPARE(prompts->prompts.first().title, title);
    QCOMPARE(prompts->prompts.first().text, text);
    QCOMPARE(prompts->prompts.first().icon, icon);
    QCOMPARE(office->db.count("wertung"), 0);
    QCOMPARE(present.count(), 0);
    QCOMPARE(changed.count(), 0);
    QVERIFY(dialog.modified());
}

void TestDuvuvHandwertung::changeRefusedWhileModified()
{
    DuvuvHandwertung dialog(nullptr, &office->db, rules);
    choose(dialog, anna);
    const JorvDBString again(QStringLiteral("101"), anna);
    dialog.changeWb(&again);
    QVERIFY(log->has(QStringLiteral("DuvuvHandwertung::changeWB already selected!")));
    dialog.editor(2)->tacticalGroup()->boxes().at(0)->setValue(0.5);

    choose(dialog, berta);

    QCOMPARE(prompts->prompts.size(), 1);
    QCOMPARE(prompts->prompts.first().title, QStringLiteral("Handwertung"));
    QCOMPARE(prompts->prompts.first().icon, int(QMessageBox::NoIcon));
    QCOMPARE(prompts->prompts.first().text,
             QStringLiteral("Der <b>Wertungsbogen</b> kann nicht gewechselt werden, weil er noch <b>nicht "
                            "gespeichert</b> ist, <b>aber bereits Wertungen</b> eingegeben wurden!"));
    QCOMPARE(dialog.loadedSheet(), anna);
    QCOMPARE(dialog.sheetSelector()->currentId(), anna);
    QCOMPARE(labelText(&dialog, "nameLabel"), QStringLiteral("Anna"));
    QCOMPARE(dialog.editor(2)->tacticalGroup()->boxes().at(0)->value(), 0.5);

    // A start number typed, one of a sheet or one no sheet has, is refused
    // alike; the selector shows the loaded sheet's again.
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    JorvComboBox* combo = dialog.sheetSelector()->comboBox();
    combo->setFocus(Qt::TabFocusReason);
    for (const QString& typed : {QStringLiteral("103"), QStringLiteral("104")}) {
        QVERIFY(keysToTheKeyboard(typed));
        QCOMPARE(prompts->prompts.size(), typed == QLatin1String("103") ? 2 : 3);
        QCOMPARE(prompts->prompts.last().text, prompts->prompts.first().text);
        QCOMPARE(dialog.loadedSheet(), anna);
        QCOMPARE(combo->currentText(), QStringLiteral("101"));
        QCOMPARE(combo->typedNumber(), QString());
        QCOMPARE(labelText(&dialog, "nameLabel"), QStringLiteral("Anna"));
    }
}

void TestDuvuvHandwertung::typedPointsSurviveTheWindow_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("typed");    // before the window is redrawn
    QTest::addColumn<QString>("more");     // typed after it
    QTest::addColumn<int>("deduction");    // of jury 1, hundredths; -1: the save is refused

    for (const QString& way : windowRedraws()) {
        QTest::addRow("%s, a deduction typed on", qPrintable(way)) << way << "2" << ",5" << 25;
        QTest::addRow("%s, too many decimals", qPrintable(way)) << way << "2,5" << "5" << -1;
        QTest::addRow("%s, a mark alone", qPrintable(way)) << way << "," << "" << -1;
    }
}

// Points typed stay through the window hidden, minimized or behind another
// one, typing goes on where it stopped, and the save takes them or refuses
// them, naming the box.
void TestDuvuvHandwertung::typedPointsSurviveTheWindow()
{
    QFETCH(QString, way);
    QFETCH(QString, typed);
    QFETCH(QString, more);
    QFETCH(int, deduction);
    DuvuvHandwertung dialog(nullptr, &office->db, rules);
    choose(dialog, anna);
    dialog.show();
    dialog.editor(2)->tacticalGroup()->boxes().at(0)->setValue(0.5);
    MyDoubleSpinBox* box = dialog.editor(1)->difficultyGroup(0)->boxes().at(0);
    if (!typeOnThroughRedraw(box, typed, way, more))
        return;
    QVERIFY(dialog.modified());

    if (deduction >= 0) {
        QVERIFY(dialog.save());
        QVERIFY2(prompts->prompts.isEmpty(), qPrintable(prompts->prompts.value(0).text));
        ACJudgementList latest;
        int state = 0;
        QVERIFY(office->db.getLatestJudgements(latest, anna, office->competition, &state));
        QCOMPARE(latest.first().Gericht, 1);
        QCOMPARE(latest.first().AbzugSchw, deduction);
        return;
    }
    QVERIFY(!dialog.save());
    QCOMPARE(prompts->prompts.size(), 1);
    QCOMPARE(prompts->prompts.first().title, QStringLiteral("Handwertung"));
    QVERIFY2(prompts->prompts.first().text.startsWith(
                 QStringLiteral("Im Feld <b>Jury 1, 10 %, Feld 1</b> steht keine Zahl, die gespeichert werden kann:")),
             qPrintable(prompts->prompts.first().text));
    QCOMPARE(storedRows(anna), 0);
    QCOMPARE(box->text(), typed + more);
    QVERIFY(box->hasFocus());
    QVERIFY(box->showsRefusal());
    QVERIFY(dialog.modified());
}

void TestDuvuvHandwertung::selectorFollowsDatabase()
{
    DuvuvHandwertung dialog(nullptr, &office->db, rules);
    choose(dialog, berta);
    dialog.editor(1)->countBox(0)->setValue(1);

    const int dora = entry(QStringLiteral("Dora"), 104);
    ACCompetitorData stored;
    QVERIFY(office->db.getACCompetitorById(stored, dora));
    QVERIFY(office->db.updateStarter(stored));
    QCOMPARE(selectorTexts(dialog), (QStringList{QString(), "101", "102", "103", "104"}));
    QVERIFY(office->db.deleteStarter(carla));
    QCOMPARE(selectorTexts(dialog), (QStringList{QString(), "101", "102", "104"}));

    QCOMPARE(dialog.loadedSheet(), berta);
    QCOMPARE(dialog.sheetSelector()->currentId(), berta);
    QCOMPARE(dialog.editor(1)->countBox(0)->value(), 1);
    QVERIFY(prompts->prompts.isEmpty());
}

JORV_TEST_MAIN(TestDuvuvHandwertung)

void TestDuvuvHandwertung::headerShowsTextsAsTheyAre()
{
    const int dora = entry(QStringLiteral("<i>Dora</i>"), 104);
    DuvuvHandwertung dialog(nullptr, &office->db, rules);
    choose(dialog, dora);
    QCOMPARE(dialog.loadedSheet(), dora);
    QCOMPARE(shownText(&dialog, "nameLabel"), QStringLiteral("<i>Dora</i>"));
    QCOMPARE(shownText(&dialog, "clubLabel"), QStringLiteral("RV <i>Dora</i>"));
    choose(dialog, 0);
    QCOMPARE(shownText(&dialog, "nameLabel"), QStringLiteral("kein Wertungsbogen ausgewählt"));
}

void TestDuvuvHandwertung::headerAgeClassAtCompetitionDate_data()
{
    QTest::addColumn<QDate>("competition"); // the current competition's date
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("discipline");
    QTest::newRow("competition next year") << QDate(2027, 1, 16) << QDate(2026, 12, 10)
                                           << QStringLiteral("1er Kunst Elite Frauen");
    QTest::newRow("competition last year") << QDate(2026, 12, 20) << QDate(2027, 1, 5)
                                           << QStringLiteral("1er Kunst Juniorinnen");
    QTest::newRow("no competition: today") << QDate() << QDate(2026, 12, 10) << QStringLiteral("1er Kunst Juniorinnen");
}

// The header shows the class of the printed sheet: the rider's age at the
// current competition's date, at today's only while no competition is set.
void TestDuvuvHandwertung::headerAgeClassAtCompetitionDate()
{
    QFETCH(QDate, competition);
    QFETCH(QDate, today);
    QFETCH(QString, discipline);
    const TodayScope day(today);
    const int club = office->club(QStringLiteral("RV Emma"), QStringLiteral("BDR"));
    const int emma = office->entry(QStringLiteral("Emma"), club, 1,
                                   { office->athlete(QStringLiteral("Emma"), QStringLiteral("Muster"), club,
                                                     QStringLiteral("GER"), 2008) },
                                   0);
    office->start(emma, 104);
    const Competition before = ACCompetitorSheet::defaultWettkampf;
    ACCompetitorSheet::defaultWettkampf = Competition();
    ACCompetitorSheet::defaultWettkampf.date = competition;
    DuvuvHandwertung dialog(nullptr, &office->db, rules);
    choose(dialog, emma);
    const QString shown = labelText(&dialog, "disciplineLabel");
    ACCompetitorSheet::defaultWettkampf = before;
    QCOMPARE(dialog.loadedSheet(), emma);
    QCOMPARE(shown, discipline);
}

void TestDuvuvHandwertung::rangeWarningThenAWayOut_data()
{
    QTest::addColumn<QString>("leave");     // the key after the number
    QTest::addColumn<QString>("way");       // after the warning's OK
    QTest::addColumn<QString>("text");      // the field's text then
    QTest::addColumn<bool>("changeable");   // another start can be chosen then
    QTest::addColumn<int>("warnings");      // the range warnings given after the first

    QTest::newRow("Escape") << "Return" << "Escape" << "0,0" << true << 0;
    QTest::newRow("Escape given to the window") << "Return" << "Escape to the window" << "0,0" << true << 0;
    QTest::newRow("Return again") << "Return" << "Return" << "1060" << false << 1;
    QTest::newRow("Tab") << "Return" << "Tab" << "1060" << false << 1;
    QTest::newRow("Backtab") << "Return" << "Backtab" << "1060" << false << 1;
    QTest::newRow("a click elsewhere") << "Return" << "click elsewhere" << "1060" << false << 0;
    QTest::newRow("Tab instead of Return, then Escape") << "Tab" << "Escape" << "0,0" << true << 0;
    QTest::newRow("Backtab instead of Return, then Escape") << "Backtab" << "Escape" << "0,0" << true << 0;
    QTest::newRow("Tab instead of Return, then Tab") << "Tab" << "Tab" << "1060" << false << 1;
}

// "1060" typed into a box of the 50 % group and Return, Tab or Backtab,
// each key given where the keyboard is: the range warning, shown as the
// program shows it, says that Escape keeps 0,0 and is answered with a click
// on its OK. Then Escape (where the keyboard is, or given to the window as a
// whole) does what the warning says: the field shows 0,0 again, its value
// is 0 and another start can be chosen. Return, Tab or Backtab again warn
// again, keeping the focus, and a click elsewhere leaves the field, all with
// the text kept and refused, and no other start can be chosen then. None of
// them asks to close the window.
void TestDuvuvHandwertung::rangeWarningThenAWayOut()
{
    QFETCH(QString, leave);
    QFETCH(QString, way);
    QFETCH(QString, text);
    QFETCH(bool, changeable);
    QFETCH(int, warnings);
    const auto keyToKeyboard = [](int key) {
        QWindow* keyboard = QGuiApplication::focusWindow();
        if (keyboard)
            QTest::keyClick(keyboard, Qt::Key(key));
        return keyboard != nullptr;
    };

    DuvuvHandwertung dialog(nullptr, &office->db, rules);
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    choose(dialog, anna);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    MyDoubleSpinBox* box = dialog.editor(1)->difficultyGroup(1)->boxes().at(0);
    box->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(box->hasFocus());
    for (const char digit : {'1', '0', '6', '0'})
        QVERIFY(keyToKeyboard(digit));
    QCOMPARE(box->findChild<QLineEdit*>()->text(), QStringLiteral("1060"));

    // The warning in a box of its own, answered with a click.
    QStringList shown;
    BoxOpening opening;
    const UserPromptHandler recorder = setUserPromptHandler([&](const UserPrompt& prompt) {
        shown << prompt.text;
        opening.opening(QStringLiteral("click on OK"));
        return standardUserPrompt(prompt);
    });
    const bool returned = keyToKeyboard(namedKey(leave));
    setUserPromptHandler(recorder);
    QVERIFY(returned);
    QVERIFY(opening.openForTheUser && !opening.abandoned);
    QCOMPARE(shown.size(), 1);
    const QString warning = QStringLiteral("<b>1060</b> ist größer als 25,0 und hier nicht möglich.<br>Bitte "
                                           "korrigieren Sie die Zahl; mit Esc bleibt es bei 0,0.");
    QCOMPARE(shown.first(), warning);
    QVERIFY(!openMessageBox());

    // The window the warning came from has the keyboard again.
    QTRY_COMPARE(QGuiApplication::focusWindow(), dialog.windowHandle());
    if (way == QLatin1String("Escape to the window"))
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else if (way == QLatin1String("click elsewhere"))
        QTest::mouseClick(dialog.editor(1)->countBox(0), Qt::LeftButton);
    else
        QVERIFY(keyToKeyboard(namedKey(way)));

    QCOMPARE(box->findChild<QLineEdit*>()->text(), text);
    QCOMPARE(box->value(), 0.0);
    QCOMPARE(box->showsRefusal(), !changeable);
    QCOMPARE(box->hasFocus(), way != QLatin1String("click elsewhere"));
    QCOMPARE(dialog.modified(), !changeable);
    // No question to close the window: only the warnings.
    QVERIFY(dialog.isVisible());
    QCOMPARE(prompts->prompts.size(), warnings);
    for (const UserPrompt& prompt : qAsConst(prompts->prompts))
        QCOMPARE(prompt.text, warning);

    choose(dialog, berta);
    QCOMPARE(dialog.loadedSheet(), changeable ? berta : anna);
    QCOMPARE(prompts->prompts.size(), warnings + (changeable ? 0 : 1));
    if (!changeable)
        QVERIFY(prompts->prompts.last().text.contains(QLatin1String("kann nicht gewechselt werden")));
}

void TestDuvuvHandwertung::startNumberTypedAtAnyPace_data()
{
    QTest::addColumn<QString>("typed");        // digit by digit where the keyboard is
    QTest::addColumn<QList<int>>("gaps");      // ms between the digits
    QTest::addColumn<QString>("then");         // keys, "~N" a pause, "click:N" on N in the open list
    QTest::addColumn<QStringList>("chosen");   // the sheets chosen on the way, "" none
    QTest::addColumn<QString>("header");       // the name line then
    QTest::addColumn<QString>("shown");        // the typed text the selector shows then

    const QString ida = QStringLiteral("Ida");
    const auto refused = [](const char* number) {
        return QStringLiteral("<b>keine Startnummer %1</b>").arg(QLatin1String(number));
    };
    // Every pace below and above a search's restart after 400 ms, each
    // start number at a fast and a slow one, each way on after it.
    QTest::newRow("216 as the operator typed it, Tab") << "216" << QList<int>{380, 600} << "Tab" << QStringList{ida}
                                                       << ida << "";
    QTest::newRow("216 fast, Return") << "216" << QList<int>{150, 150} << "Return" << QStringList{ida} << ida << "";
    QTest::newRow("216 slowly, a pause") << "216" << QList<int>{1500, 1500} << "~1000" << QStringList{ida} << ida
                                         << "";
    QTest::newRow("104 missing, Tab") << "104" << QList<int>{450, 450} << "Tab" << QStringList{""} << refused("104")
                                      << "104";
    QTest::newRow("104 missing slowly, Return") << "104" << QList<int>{1000, 1000} << "Return" << QStringList{""}
                                                << refused("104") << "104";
    QTest::newRow("104 missing fast, a pause") << "104" << QList<int>{150, 150} << "~1000" << QStringList{""}
                                               << refused("104") << "104";
    QTest::newRow("125 missing slowly, a pause") << "125" << QList<int>{1000, 1000} << "~1000" << QStringList{""}
                                                 << refused("125") << "125";
    QTest::newRow("125 missing, Tab") << "125" << QList<int>{600, 600} << "Tab" << QStringList{""} << refused("125")
                                      << "125";
    QTest::newRow("120, Return") << "120" << QList<int>{700, 700} << "Return" << QStringList{"Greta"} << "Greta"
                                 << "";
    QTest::newRow("120 unevenly, Tab") << "120" << QList<int>{450, 1500} << "Tab" << QStringList{"Greta"} << "Greta"
                                       << "";
    QTest::newRow("210 slowly then fast, a pause") << "210" << QList<int>{1500, 150} << "~1000"
                                                   << QStringList{"Hanna"} << "Hanna" << "";
    QTest::newRow("210, Return") << "210" << QList<int>{600, 1000} << "Return" << QStringList{"Hanna"} << "Hanna"
                                 << "";
    // Every way a refused number goes: the header says what the selector
    // shows.
    QTest::newRow("104 missing, Escape") << "104" << QList<int>{450, 450} << "Escape" << QStringList{""}
                                         << noSheetText << "";
    QTest::newRow("104 missing, taken back whole") << "104" << QList<int>{150, 150} << "Backspace Backspace Backspace"
                                                   << QStringList{""} << noSheetText << "";
    QTest::newRow("104 missing, its last digit taken back") << "104" << QList<int>{600, 600} << "Backspace"
                                                            << QStringList{""} << noSheetText << "10";
    QTest::newRow("104 missing, corrected") << "104" << QList<int>{150, 150} << "Backspace 2"
                                            << QStringList{"", "Berta"} << "Berta" << "";
    QTest::newRow("125 missing, Return, a new number begun") << "125" << QList<int>{1000, 1000} << "Return 1"
                                                             << QStringList{""} << noSheetText << "1";
    QTest::newRow("104 missing, an arrow key") << "104" << QList<int>{450, 450} << "Down Down"
                                               << QStringList{"", "", "Anna"} << "Anna" << "";
    QTest::newRow("104 missing, a click in the list") << "104" << QList<int>{150, 150} << "F4 click:216"
                                                      << QStringList{"", ida} << ida << "";
}

// With 101 loaded, a start number typed at any pace, each key where the
// keyboard is, loads exactly that sheet, or none and says so for a number
// no sheet has while the number is shown; points typed next into jury 1
// are stored on the sheet loaded only, or nowhere.
void TestDuvuvHandwertung::startNumberTypedAtAnyPace()
{
    QFETCH(QString, typed);
    QFETCH(QList<int>, gaps);
    QFETCH(QString, then);
    QFETCH(QStringList, chosen);
    QFETCH(QString, header);
    QFETCH(QString, shown);
    const QHash<QString, int> numbers{{QStringLiteral("Anna"), 101}, {QStringLiteral("Berta"), 102},
                                      {QStringLiteral("Greta"), 120}, {QStringLiteral("Hanna"), 210},
                                      {QStringLiteral("Ida"), 216}};
    QHash<QString, int> sheets{{QStringLiteral("Anna"), anna}, {QStringLiteral("Berta"), berta}};
    for (const QString& name : {QStringLiteral("Greta"), QStringLiteral("Hanna"), QStringLiteral("Ida")})
        sheets.insert(name, entry(name, numbers.value(name)));
    const int meant = sheets.value(chosen.last());
    DuvuvHandwertung dialog(nullptr, &office->db, rules);
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    choose(dialog, anna);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    JorvComboBox* combo = dialog.sheetSelector()->comboBox();
    combo->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(combo->hasFocus());
    QSignalSpy choices(dialog.sheetSelector(), &JorvDBSelector::idSelected);

    QString keys;
    for (int i = 0; i < typed.size(); ++i)
        keys += typed.at(i) + (i < gaps.size() ? QStringLiteral(" ~%1 ").arg(gaps.at(i)) : QString());
    QVERIFY(keysToTheKeyboard(keys));
    for (const QString& word : then.split(QLatin1Char(' '))) {
        if (word.startsWith(QLatin1String("click:")))
            QVERIFY(clickInList(combo, word.mid(6)));
        else
            QVERIFY(keysToTheKeyboard(word));
    }

    // Not even in passing another sheet.
    QStringList chosenOnTheWay;
    for (const QList<QVariant>& choice : qAsConst(choices))
        chosenOnTheWay << sheets.key(choice.first().toInt());
    QCOMPARE(chosenOnTheWay, chosen);
    QCOMPARE(dialog.loadedSheet(), meant);
    QCOMPARE(labelText(&dialog, "nameLabel"), header);
    QCOMPARE(combo->typedNumber(), shown);
    QCOMPARE(combo->currentText(), meant ? QString::number(numbers.value(chosen.last())) : QString());

    // Points typed next over the text of jury 1's first box, clicked into.
    MyDoubleSpinBox* box = dialog.editor(1)->difficultyGroup(0)->boxes().at(0);
    QTest::mouseClick(box->findChild<QLineEdit*>(), Qt::LeftButton);
    QCOMPARE(box->hasFocus(), meant != 0);
    keyToTheKeyboard(Qt::Key_A, Qt::ControlModifier);
    QVERIFY(keysToTheKeyboard(QStringLiteral("3,5 Tab")));
    QCOMPARE(dialog.save(), meant != 0);
    QCOMPARE(office->db.count("wertung"), meant ? 1 : 0);
    if (meant) {
        ACJudgementList latest;
        int state = 0;
        QVERIFY(office->db.getLatestJudgements(latest, meant, office->competition, &state));
        QCOMPARE(latest.size(), 1);
        QCOMPARE(latest.first().AbzugSchw, 35);
    }
}

} // namespace tst_duvuvhandwertung
#include "tst_duvuvhandwertung.moc"
