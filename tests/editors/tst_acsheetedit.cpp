// The score-sheet editor on an entries file with clubs, athletes and a
// stored team and a small rules file: opening once per sheet, copies and the
// manual-scoring mode; the input updates (athletes, start community, team,
// gender, discipline, age classes at the competition date); the test report;
// saving with its questions and refusals; changes made elsewhere; the best
// points' bound; declared points typed with a comma or a point under any
// system language and kept through the window hidden or minimized; choosing
// the form and printing.
#include "core/basetext.h"
#include "core/jorvprops.h"
#include "editors/acfigureselectiontable.h"
#include "editors/acsheetedit.h"
#include "editors/acteamselector.h"
#include "editors/athleteselectiontable.h"
#include "editors/disziplinartselector.h"
#include "editors/editorinstall.h"
#include "editors/sportleredit.h"
#include "editors/vereinedit.h"
#include "frame/editoropeners.h"
#include "frame/jorvcombobox.h"
#include "frame/jorvdateedit.h"
#include "frame/jorvdbselector.h"
#include "frame/jorvdecimalbox.h"
#include "decimaltyping.h"
#include "lockholder.h"
#include "pagerecorder.h"
#include "rulesbed.h"
#include "rulesfixture.h"
#include "testsupport.h"
#include "typedinput.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QValidator>
#include <QtTest>
#include "testmain.h"

namespace tst_acsheetedit {

namespace {

const QString A = QStringLiteral("1101a");
const QString B = QStringLiteral("1102a");
const QString Pair = QStringLiteral("2002a");
// A pair rides exercises on two wheels and eight on one.
const QStringList pairCodes = {Pair,    "2003a", "2301a", "2302a", "2303a",
                               "2304a", "2305a", "2306a", "2307a", "2308a"};

// A new rules file, made without its set-up messages.
QString quietRules()
{
    const DebugLog quiet;
    return createExerciseRules(tempFilePath(QStringLiteral("rules.ldb")));
}

// The rules file with teams of four too.
QString rulesOfTeamsOfFour()
{
    const QString path = quietRules();
    return addTeamsOfFour(path) ? path : QString();
}

// Clubs, athletes (women) and a stored pair over the rules file (with teams
// of four where asked).
class Bed
{
public:
    explicit Bed(bool teamsOfFour = false) : sheets(teamsOfFour ? rulesOfTeamsOfFour() : quietRules())
    {
        EntriesBed& e = sheets.entries;
        alpha = e.club(QStringLiteral("RV Alpha"));
        beta = e.club(QStringLiteral("RV Beta"));
        gamma = e.club(QStringLiteral("RV Gamma"));
        anna = e.athlete(QStringLiteral("Anna"), QStringLiteral("Alt"), alpha, 2000);
        berta = e.athlete(QStringLiteral("Berta"), QStringLiteral("Bau"), alpha, 2000);
        cora = e.athlete(QStringLiteral("Cora"), QStringLiteral("Cul"), beta, 2000);
        dora = e.athlete(QStringLiteral("Dora"), QStringLiteral("Dum"), alpha, 2000);
        team = e.team(2, QStringLiteral("Team Alpha"), { anna, berta }, { dora });
        ok = sheets.ok && team > 0 && dora > 0;
    }

    StartNumberDB* db() { return &sheets.entries.db; }
    ReglementDB* rules() { return &sheets.rules; }

    // A stored single of Anna with the codes, its declared points the sum
    // of theirs; start number when given.
    int single(const QString& name, const QStringList& codes, int startNumber = 0)
    {
        ACCompetitorData record = SheetBed::entry(1, 7, codes);
        record.setAthlete(0, anna);
        record.team.gender = 2;
        record.Verein = alpha;
        record.setName(name);
        ACCompetitorSheet sheet(db(), record, rules(), Competition());
        record.setGiven(sheet.getAufgestellt());
        const int id = db()->insertStarter(record);
        if (startNumber > 0)
            db()->startNumbers.insert(id, startNumber);
        return id;
    }

    // A stored pair's sheet of "Team Alpha" ridden by Anna and Berta (Dora
    // its substitute), its declared points the sum of its exercises'.
    int teamSheet()
    {
        ACCompetitorData record = SheetBed::entry(2, 7, pairCodes);
        record.setAthlete(0, anna);
        record.setAthlete(1, berta);
        record.team.gender = 2;
        record.team.ID = team;
        record.team.Best = 4000;
        record.Verein = alpha;
        record.setName(QStringLiteral("Alt / Bau"));
        ACCompetitorSheet sheet(db(), record, rules(), Competition());
        record.setGiven(sheet.getAufgestellt());
        return db()->insertStarter(record);
    }

    // A new editor of the sheet, not shown.
    ACSheetEdit* edit(int id, bool handwertung = false)
    {
        return new ACSheetEdit(db(), rules(), id, false, handwertung);
    }

    ACCompetitorData stored(int id)
    {
        ACCompetitorData record;
        db()->getACCompetitorById(record, id);
        return record;
    }

    SheetBed sheets;
    int alpha = 0, beta = 0, gamma = 0;
    int anna = 0, berta = 0, cora = 0, dora = 0;
    int team = 0;
    bool ok = false;
};

// Deletes the editor at the end unless it went away itself.
struct Editor
{
    explicit Editor(ACSheetEdit* e) : editor(e) {}
    ~Editor() { delete editor.data(); }
    ACSheetEdit* operator->() const { return editor.data(); }

    template <class T>
    T* child(const char* name) const
    {
        return editor->findChild<T*>(QLatin1String(name));
    }
    QLineEdit* name() const { return child<QLineEdit>("sheetName"); }
    ACAthleteSelectionTable* athletes() const { return child<ACAthleteSelectionTable>("athletes"); }
    ACFigureSelectionTable* figures() const { return child<ACFigureSelectionTable>("figures"); }
    DisziplinArtSelector* diszi() const { return child<DisziplinArtSelector>("diszi"); }
    JorvDBSelector* ageClasses() const { return child<JorvDBSelector>("ageClasses"); }
    ACTeamSelector* team() const { return child<ACTeamSelector>("team"); }
    QCheckBox* sg() const { return child<QCheckBox>("sg"); }
    // The button "Drucken" or the print preview's.
    QPushButton* printButton(bool preview) const
    {
        QPushButton* found = nullptr;
        for (QPushButton* button : editor->findChildren<QPushButton*>())
            found = button->text() == baseText(preview ? 79 : 77) ? button : found;
        return found;
    }

    // Chooses the athlete in the athletes table's row among those it
    // offers, as the user does; false when it offers none of that ID.
    bool chooseAthlete(int row, int id) const
    {
        const JorvDBList<Athlete>& offered = athletes()->athleteList();
        int index = 0;
        while (index < offered.size() && offered.at(index).ID != id)
            ++index;
        if (index >= offered.size())
            return false;
        athletes()->selected(row, 1, index + 1);
        return true;
    }

    // Chooses the code in the exercise table's row as the user does.
    void chooseFigure(int row, const QString& code) const
    {
        figures()->selected(row, 0, figures()->codeChoices().indexOf(code));
    }

    QPointer<ACSheetEdit> editor;
};

// Bed's file bound to the property store while it lives, allowing start
// communities of pairs as given, and a new pair's sheet of Anna and the
// partner in its editor, with the boxes and the log recorded.
struct PairOfABoundFile
{
    PairOfABoundFile(bool allowed, int Bed::*partner)
        : allowedStored((JorvProps::setDB(bed.db()), JorvProps::setStartgemeinschaft(2, allowed))),
          editor(bed.edit(0))
    {
        editor.diszi()->setDiszi(2);
        editor.athletes()->setIds({ bed.anna, bed.*partner });
    }
    ~PairOfABoundFile()
    {
        delete editor.editor.data();
        JorvProps::setDB(nullptr);
    }
    bool ok() const { return bed.ok && allowedStored && editor.editor; }

    Bed bed;
    PromptRecorder recorder;
    DebugLog log;
    const bool allowedStored;
    Editor editor;
};

// The regular athletes without the empty places at the end.
QList<int> regulars(const ACCompetitorData& record)
{
    QList<int> ids = record.team.regulars;
    while (!ids.isEmpty() && ids.last() == 0)
        ids.removeLast();
    return ids;
}

QStringList baseTexts(const QList<int>& ids)
{
    QStringList texts;
    for (int id : ids)
        texts << baseText(id);
    texts.sort();
    return texts;
}

QStringList buttonTexts(QWidget* editor)
{
    QStringList texts;
    for (QPushButton* button : editor->findChildren<QPushButton*>()) {
        if (button->isVisibleTo(editor) && !button->text().isEmpty() && button->objectName() != "help"
            && !button->parent()->inherits("JorvDBSelector") && button->objectName().isEmpty()
            && !button->parentWidget()->inherits("ReglementViewer"))
            texts << button->text();
    }
    texts.sort();
    return texts;
}

// Width and height of the first page of a PDF file.
QSizeF pdfPageSize(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QSizeF();
    const QByteArray all = file.readAll();
    const QByteArray key("/MediaBox [");
    const int at = all.indexOf(key);
    const int end = all.indexOf(']', at);
    if (at < 0 || end < 0)
        return QSizeF();
    const QList<QByteArray> numbers = all.mid(at + key.size(), end - at - key.size()).simplified().split(' ');
    return numbers.size() == 4 ? QSizeF(numbers.at(2).toDouble(), numbers.at(3).toDouble()) : QSizeF();
}

// A sheet of Anna Alt open and shown in its editor, with one of its decimal
// fields: the declared points of a hand-scored single's sheet
// ("aufgestellt") or the best points of a team's sheet ("Pers. Bestl").
struct DecimalFieldEditor
{
    explicit DecimalFieldEditor(const QString& field)
        : declared(field == QLatin1String("aufgestellt")),
          id(bed.ok ? bed.single(QStringLiteral("Anna Alt"), declared ? QStringList() : QStringList{ A }) : 0),
          editor(bed.edit(id, declared)),
          box(editor.child<JorvDecimalBox>(declared ? "given" : "bestPoints"))
    {
        editor->show();
    }
    // The field's points in hundredths, as edited and as stored.
    int edited() const { return declared ? editor->editedRecord().aufgestellt : int(editor->editedRecord().team.Best); }
    int stored() { return declared ? bed.stored(id).aufgestellt : int(bed.stored(id).team.Best); }

    Bed bed;
    PromptRecorder recorder;
    const bool declared;
    const int id;
    Editor editor;
    JorvDecimalBox* box;
};

// The editor's save refuses a decimal box holding no number, naming its
// field, and gives it the focus to correct the text.
void checkSaveRefused(const Editor& editor, const PromptRecorder& recorder, JorvDecimalBox* box,
                      const QString& field)
{
    QVERIFY(!editor->save());
    QCOMPARE(recorder.prompts.size(), 1);
    QCOMPARE(recorder.prompts.first().title, QStringLiteral("Wertungsbogen"));
    QVERIFY2(recorder.prompts.first().text.startsWith(
                 QStringLiteral("Im Feld <b>%1</b> steht keine Zahl, die gespeichert werden kann:").arg(field)),
             qPrintable(recorder.prompts.first().text));
    QVERIFY(box->hasFocus());
}

} // namespace

class TestACSheetEdit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void openRaisesTheOpenEditor();
    void buttonsInViewOnASmallScreen_data();
    void buttonsInViewOnASmallScreen();
    void copyOpensASecondEditor();
    void unknownIdOpensAModifiedEmptySheet();
    void manualScoringOnlyWithoutExercises();
    void withoutRulesNoChooserButTheLabel();
    void installedOpenerOpensTheEditor();
    void importedSheetGetsTheRecordBack_data();
    void importedSheetGetsTheRecordBack();
    void importedSheetsInOneWindow_data();
    void importedSheetsInOneWindow();
    void keptSheetEditorFollowsNothing_data();
    void keptSheetEditorFollowsNothing();
    void opensWithAllItsContent_data();
    void opensWithAllItsContent();

    void athletesSetClubsAndName_data();
    void athletesSetClubsAndName();
    void newSheetGetsDisciplineOne();
    void startCommunityBoxOfAHeldFile_data();
    void startCommunityBoxOfAHeldFile();
    void teamNameQuestion_data();
    void teamNameQuestion();
    void womenKeepAChosenGenderOnlyUnderTheFreeRule_data();
    void womenKeepAChosenGenderOnlyUnderTheFreeRule();
    void disciplineChangeWithExercises_data();
    void disciplineChangeWithExercises();
    void ageClassesAtTheCompetitionDate_data();
    void ageClassesAtTheCompetitionDate();
    void manualScoringPoints();
    void decimalFieldsTyped_data();
    void decimalFieldsTyped();
    void decimalFieldsThroughTheWindow_data();
    void decimalFieldsThroughTheWindow();
    void fieldsFollowTypedOrAllText();

    void testReportSections();
    void testReportManualScoring();
    void testOfAHeldFile_data();
    void testOfAHeldFile();

    void saveQuestions_data();
    void saveQuestions();
    void saveFailingSheet();
    void saveRenamed_data();
    void saveRenamed();
    void saveRefusedByVeto();
    void saveStoresTheClubAndLeavesUnmodified();
    void undoRestoresTheLoadedRecord();

    void changedElsewhere();
    void ownSaveAndChangesElsewhere_data();
    void ownSaveAndChangesElsewhere();
    void placedSheetStaysItself_data();
    void placedSheetStaysItself();
    void removedElsewhere_data();
    void removedElsewhere();
    void savedUnderATeamNumber_data();
    void savedUnderATeamNumber();
    void unrelatedChangesLeaveTheEditor_data();
    void unrelatedChangesLeaveTheEditor();
    void teamChangeTakesBestPerformanceOnly();

    void bestPointsEmptyAreNone();
    void bestDateTyped();
    void bestDateEmptyWithoutOne();
    void typedBestDateStaysThroughUpdates();

    void printFollowsTheChosenForm_data();
    void printFollowsTheChosenForm();
    void previewFollowsTheChosenForm();
    void printTakesTypedBestDate_data();
    void printTakesTypedBestDate();
    void printTakesTypedBestPoints_data();
    void printTakesTypedBestPoints();

private:
    QPointer<ACSheetEdit> lastOpened;
};

void TestACSheetEdit::init()
{
    ACCompetitorSheet::defaultWettkampf = Competition();
}

void TestACSheetEdit::cleanup()
{
    ACCompetitorSheet::defaultWettkampf = Competition();
}

// ---------------------------------------------------------------------------
// Opening

void TestACSheetEdit::openRaisesTheOpenEditor()
{
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    const int id = bed.single(QStringLiteral("Anna Alt"), { A });
    Editor first(ACSheetEdit::open(bed.db(), bed.rules(), id, false, false));
    QVERIFY(first.editor);
    QCOMPARE(first->id(), id);
    QVERIFY(first->isVisible());
    QVERIFY(!first->modified());
    Editor again(ACSheetEdit::open(bed.db(), bed.rules(), id, false, false));
    QCOMPARE(again.editor.data(), first.editor.data());
    again.editor.clear();
    QCOMPARE(recorder.prompts.size(), 0);
}

void TestACSheetEdit::opensWithAllItsContent_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("wholeTable");   // all exercise rows without scrolling

    QTest::newRow("1280 x 800") << QSize(1280, 800) << false;
    QTest::newRow("1920 x 1200") << QSize(1920, 1200) << true;
}

void TestACSheetEdit::opensWithAllItsContent()
{
    QFETCH(QSize, screen);
    QFETCH(bool, wholeTable);
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    // The desktop's usual font, not the offscreen platform's larger one.
    const QFont usual = QApplication::font();
    auto restoreFont = qScopeGuard([&usual] { QApplication::setFont(usual); });
    QFont small = usual;
    small.setPointSize(9);
    QApplication::setFont(small);
    const int id = bed.single(QStringLiteral("Anna Alt"), { A, B });
    Editor editor(ACSheetEdit::open(bed.db(), bed.rules(), id, false, false));
    QVERIFY(QTest::qWaitForWindowExposed(editor.editor));
    QTest::qWait(0);   // the fit after the first show

    // Opened on a screen of that size: the editor fits it, and nothing of
    // the content lies beside the window (a screen too low for the content
    // only makes it scroll up and down).
    const QSize size = editor->openingSize(QRect(QPoint(), screen));
    QVERIFY(size.width() <= screen.width() && size.height() <= screen.height() - 100);
    editor->resize(size);
    QCoreApplication::processEvents();
    const auto* area = editor->findChild<QScrollArea*>();
    QTRY_COMPARE(area->widget()->width(), area->viewport()->width());
    QVERIFY(!area->horizontalScrollBar()->isVisible());
    QVERIFY(area->widget()->minimumSizeHint().width() <= area->viewport()->width());
    // Where the screen is high enough, all exercise rows show at once.
    QCOMPARE(editor.figures()->height() == editor.figures()->maximumHeight(), wholeTable);
    QCOMPARE(recorder.prompts.size(), 0);
}

void TestACSheetEdit::buttonsInViewOnASmallScreen_data()
{
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QList<int>>("buttons");   // base texts of the buttons

    QTest::newRow("exercises") << false << QList<int>{ 77, 79, 82, 72, 64, 66 };
    QTest::newRow("manual scoring") << true << QList<int>{ 82, 72, 64, 66 };
}

void TestACSheetEdit::buttonsInViewOnASmallScreen()
{
    QFETCH(bool, manual);
    QFETCH(QList<int>, buttons);
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    Editor editor(bed.edit(0, manual));
    editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor.editor));
    QTest::qWait(0);   // the fit after the first show
    // As it opens on a 1366 x 768 screen; then the athlete is chosen, and
    // the content grows.
    editor->resize(editor->openingSize(QRect(0, 0, 1366, 768)));
    QCoreApplication::processEvents();
    editor.athletes()->setIds({ bed.anna });
    QCoreApplication::processEvents();
    QVERIFY(editor->height() <= 768 - 100);

    // Each of the editor's buttons lies inside the window and, where it
    // scrolls with the content, inside the part of the content in view.
    const auto* area = editor->findChild<QScrollArea*>();
    const QRect window = editor->rect();
    const QRect viewport(area->viewport()->mapTo(editor.editor, QPoint()), area->viewport()->size());
    const QStringList wanted = baseTexts(buttons);
    QStringList inView;
    for (QPushButton* button : editor->findChildren<QPushButton*>()) {
        if (!wanted.contains(button->text()))
            continue;
        const QRect at(button->mapTo(editor.editor, QPoint()), button->size());
        QVERIFY2(button->isVisible() && window.contains(at), qPrintable(button->text()));
        QVERIFY2(!area->isAncestorOf(button) || viewport.contains(at), qPrintable(button->text()));
        inView << button->text();
    }
    inView.sort();
    QStringList all = wanted;
    all.sort();
    QCOMPARE(inView, all);
    QCOMPARE(recorder.prompts.size(), 0);
}

void TestACSheetEdit::copyOpensASecondEditor()
{
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    const int id = bed.single(QStringLiteral("Anna Alt"), { A, B }, 7);
    Editor first(ACSheetEdit::open(bed.db(), bed.rules(), id, false, false));
    Editor copy(ACSheetEdit::open(bed.db(), bed.rules(), id, true, false));
    QVERIFY(copy.editor && copy.editor != first.editor);
    QCOMPARE(copy->id(), 0);
    QVERIFY(copy->modified());
    QCOMPARE(copy->editedRecord().WbName, QStringLiteral("Kopie Anna Alt"));
    QCOMPARE(copy.name()->text(), QStringLiteral("Kopie Anna Alt"));
    QCOMPARE(copy->editedRecord().StartNr, 7);
    QCOMPARE(copy->editedRecord().aufgestellt, 330);
    QCOMPARE(copy->editedRecord().figure(1), B);
    QCOMPARE(first->id(), id);
}

void TestACSheetEdit::unknownIdOpensAModifiedEmptySheet()
{
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    Editor editor(ACSheetEdit::open(bed.db(), bed.rules(), 4711, false, false));
    QCOMPARE(editor->id(), 0);
    QVERIFY(editor->modified());
    QVERIFY(regulars(editor->editedRecord()).isEmpty());
    QVERIFY(editor->editedRecord().hasNoFigures());
    QVERIFY(editor.name()->text().isEmpty());
}

void TestACSheetEdit::manualScoringOnlyWithoutExercises()
{
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    const int withExercises = bed.single(QStringLiteral("Anna Alt"), { A });
    Editor normal(bed.edit(withExercises, true));
    QVERIFY(!normal->manualScoring());
    QVERIFY(normal.figures());
    QVERIFY(normal.child<QLabel>("checkSum"));
    QVERIFY(!normal.child<JorvDecimalBox>("given"));
    QCOMPARE(buttonTexts(normal.editor),
             baseTexts({ 77, 82, 72, 66, 64, 79 }));

    Editor manual(bed.edit(0, true));
    QVERIFY(manual->manualScoring());
    QVERIFY(!manual.figures());
    QVERIFY(!manual.child<QLabel>("checkSum"));
    QVERIFY(!manual.child<QWidget>("rules"));
    QVERIFY(!manual.child<QPushButton>("help"));
    QCOMPARE(buttonTexts(manual.editor), baseTexts({ 82, 72, 66, 64 }));
    QVERIFY(manual.child<JorvDecimalBox>("given"));
}

void TestACSheetEdit::withoutRulesNoChooserButTheLabel()
{
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    Editor editor(new ACSheetEdit(bed.db(), nullptr, 0, false, false));
    QVERIFY(!editor.diszi());
    QVERIFY(!editor.ageClasses());
    bool label = false;
    for (QLabel* l : editor->findChildren<QLabel*>())
        label = label || l->text() == QStringLiteral("Disziplin:");
    QVERIFY(label);
    QCOMPARE(editor->editedRecord().getDisci(), 1);
}

void TestACSheetEdit::installedOpenerOpensTheEditor()
{
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    const SheetEditorOpener before = setSheetEditorOpener(SheetEditorOpener());
    const PersonEditorOpener personsBefore = setPersonEditorOpener(PersonEditorOpener());
    const ClubEditorOpener clubsBefore = setClubEditorOpener(ClubEditorOpener());
    installEditorOpeners();
    const int id = bed.single(QStringLiteral("Anna Alt"), { A });
    Editor editor(qobject_cast<ACSheetEdit*>(openSheetEditor(bed.db(), bed.rules(), id, false, false)));
    QVERIFY(editor.editor);
    QCOMPARE(editor->id(), id);
    // Persons and clubs open their real editors too.
    std::unique_ptr<JorvDialog> person(openPersonEditor(bed.db(), bed.rules(), bed.anna, false, 0));
    QVERIFY(qobject_cast<SportlerEdit*>(person.get()));
    QCOMPARE(person->id(), bed.anna);
    std::unique_ptr<JorvDialog> club(openClubEditor(bed.db(), bed.rules(), bed.alpha, false));
    QVERIFY(qobject_cast<VereinEdit*>(club.get()));
    QCOMPARE(club->id(), bed.alpha);
    setSheetEditorOpener(before);
    setPersonEditorOpener(personsBefore);
    setClubEditorOpener(clubsBefore);
}

void TestACSheetEdit::importedSheetGetsTheRecordBack_data()
{
    QTest::addColumn<bool>("saved");
    QTest::newRow("saved") << true;
    QTest::newRow("never saved") << false;
}

void TestACSheetEdit::importedSheetGetsTheRecordBack()
{
    QFETCH(bool, saved);
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    ACCompetitorData incoming = SheetBed::entry(1, 7, { A });
    incoming.setAthlete(0, bed.anna);
    incoming.setName(QStringLiteral("Anna Alt"));
    incoming.ID = -3; // the import's temporary ID
    ACCompetitorSheet imported(bed.db(), incoming, bed.rules(), Competition());
    {
        Editor editor(new ACSheetEdit(&imported));
        QCOMPARE(editor->id(), -3);
        QCOMPARE(editor->editedRecord().figure(0), A);
        QVERIFY(!editor->manualScoring());
        editor.chooseFigure(1, B);
        if (saved)
            QVERIFY(editor->save());
        QCOMPARE(imported.competitor.ID, -3); // handed back when the editor goes
    }
    if (saved) {
        QVERIFY(imported.competitor.ID > 0);
        QCOMPARE(imported.competitor.figure(1), B);
        QCOMPARE(bed.db()->countStarters(), 1);
    } else {
        QCOMPARE(imported.competitor.ID, -3);
        QVERIFY(imported.competitor.figure(1).isEmpty());
        QCOMPARE(bed.db()->countStarters(), 0);
    }
}

// The exercise codes of the record, in their places.
QStringList figuresOf(const ACCompetitorData& record)
{
    QStringList codes;
    for (int i = 0; i < 30; ++i)
        codes << record.figure(i);
    return codes;
}

// What an editor shows and holds of its entry.
QStringList shownEntry(const Editor& editor)
{
    QList<int> ids;
    editor.athletes()->getIds(ids);
    QStringList ages;
    for (int i = 0; i < editor.ageClasses()->comboBox()->count(); ++i)
        ages << editor.ageClasses()->comboBox()->itemText(i);
    QStringList teams;
    for (int i = 0; i < editor.team()->comboBox()->count(); ++i)
        teams << editor.team()->comboBox()->itemText(i);
    const auto* bestDate = editor.child<JorvDateEdit>("bestDate");
    const auto* bestPoints = editor.child<JorvDecimalBox>("bestPoints");
    return {QStringLiteral("record %1").arg(editor->editedRecord() == editor->loadedRecord()),
            QStringLiteral("id %1, modified %2").arg(editor->id()).arg(editor->modified()),
            editor.name()->text(),
            QStringLiteral("athletes %1 of %2").arg(QVariant::fromValue(ids).toStringList().join(' '))
                .arg(editor.athletes()->rowsInUse()),
            editor.child<QLabel>("clubs")->text(),
            QStringLiteral("sg %1 %2").arg(editor.sg()->isChecked()).arg(editor.sg()->isEnabled()),
            QStringLiteral("discipline %1").arg(editor.diszi()->currentDiszi()),
            QStringLiteral("age %1 of %2").arg(editor.ageClasses()->currentId()).arg(ages.join('|')),
            QStringLiteral("team %1 of %2").arg(editor.team()->currentId()).arg(teams.join('|')),
            QStringLiteral("best %1 %2 %3").arg(bestPoints->text(), bestDate->text()).arg(bestDate->holdsTyped()),
            QStringLiteral("figures %1").arg(figuresOf(editor->editedRecord()).join(' '))};
}

// The entries of an import shown one after the other in one editor: each as
// a new editor of its own shows it, whatever the one before showed or was
// left with (another discipline and team, the start community ticked, a
// best date typed and not taken), also with a team stored after the window
// was built; and each entry gets its record back as last saved.
void TestACSheetEdit::importedSheetsInOneWindow_data()
{
    QTest::addColumn<QString>("before"); // "single", "pair" of the team, "club pair"
    QTest::addColumn<QString>("left");   // "", "sg", "typed date"
    QTest::addColumn<QString>("next");   // as before, "other single" or "new team"

    QTest::newRow("single after the team's pair") << "pair" << "" << "single";
    QTest::newRow("single of another club after a single") << "single" << "" << "other single";
    QTest::newRow("pair after one with the start community ticked") << "club pair" << "sg" << "club pair";
    QTest::newRow("pair after a single left with a best date typed") << "single" << "typed date" << "club pair";
    QTest::newRow("the pair of a team stored since, after a pair") << "club pair" << "" << "new team";
}

void TestACSheetEdit::importedSheetsInOneWindow()
{
    QFETCH(QString, before);
    QFETCH(QString, left);
    QFETCH(QString, next);
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    const auto entry = [&bed](const QString& kind) {
        const bool pair = !kind.endsWith(QLatin1String("single"));
        ACCompetitorData record = SheetBed::entry(pair ? 2 : 1, 7, pair ? pairCodes : QStringList{A});
        record.setAthlete(0, kind == QLatin1String("other single") ? bed.cora : bed.anna);
        if (pair)
            record.setAthlete(1, kind == QLatin1String("new team") ? bed.cora : bed.berta);
        if (kind == QLatin1String("pair"))
            record.team.ID = bed.team;
        record.ID = -2; // the import's temporary ID
        return record;
    };

    ACCompetitorSheet first(bed.db(), entry(before), bed.rules(), Competition());
    Editor reused(new ACSheetEdit(&first));
    reused->show();
    if (left == QLatin1String("sg")) {
        QVERIFY(reused.sg()->isEnabled());
        reused.sg()->click();
        QVERIFY(reused.sg()->isChecked());
    } else if (left == QLatin1String("typed date")) {
        QApplication::setActiveWindow(reused.editor);
        auto* date = reused.child<JorvDateEdit>("bestDate");
        date->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(date, QStringLiteral("31.02.2019"));
        QVERIFY(date->holdsTyped());
    }
    // Closed as the import's run of it ends: saved, or left as it is.
    const bool saving = left != QLatin1String("typed date");
    if (saving)
        QVERIFY2(reused->save(), qPrintable(recorder.prompts.isEmpty() ? QString() : recorder.prompts.last().text));
    reused->hide();
    reused->releaseImported();
    QCOMPARE(first.competitor.ID > 0, saving);

    ACCompetitorData record = entry(next);
    if (next == QLatin1String("new team")) {
        ACTeamData team;
        team.discipline = 2;
        team.setName(QStringLiteral("Team Neu"));
        team.regulars = {bed.anna, bed.cora};
        QVERIFY(bed.db()->insertTeam(team) > 0);
        record.team.ID = team.ID;
    }
    ACCompetitorSheet second(bed.db(), record, bed.rules(), Competition());
    ACCompetitorSheet alone(bed.db(), record, bed.rules(), Competition());
    reused->loadImported(&second);
    reused->show();
    Editor fresh(new ACSheetEdit(&alone));
    fresh->show();
    QCOMPARE(shownEntry(reused), shownEntry(fresh));

    QVERIFY2(reused->save(), qPrintable(recorder.prompts.isEmpty() ? QString() : recorder.prompts.last().text));
    reused->releaseImported();
    QVERIFY(second.competitor.ID > 0);
    QCOMPARE(second.competitor.ID, reused->loadedRecord().ID);
    QVERIFY(recorder.prompts.isEmpty());
}

// ---------------------------------------------------------------------------
// Input updates

void TestACSheetEdit::athletesSetClubsAndName_data()
{
    QTest::addColumn<QStringList>("athletes"); // names of Bed's athletes
    QTest::addColumn<QString>("action");       // "", "team", "team off", "sg"
    QTest::addColumn<bool>("sgChecked");
    QTest::addColumn<bool>("sgEnabled");
    QTest::addColumn<QString>("clubs");
    QTest::addColumn<QString>("offeredClub"); // "" all clubs
    QTest::addColumn<bool>("offeredTeam");
    QTest::addColumn<QString>("name");

    QTest::newRow("one club") << QStringList{ "anna", "berta" } << "" << false << true << "RV Alpha"
                              << "RV Alpha" << false << "Alt / Bau";
    QTest::newRow("two clubs") << QStringList{ "anna", "cora" } << "" << true << false << "RV Alpha / RV Beta"
                               << "" << false << "Alt / Cul";
    QTest::newRow("stored team") << QStringList{} << "team" << false << false << "RV Alpha" << "" << true
                                 << "Team Alpha";
    QTest::newRow("empty team entry") << QStringList{} << "team off" << false << true << "RV Alpha"
                                      << "RV Alpha" << false << "Team Alpha";
    QTest::newRow("SG ticked") << QStringList{ "anna", "berta" } << "sg" << true << true << "RV Alpha" << ""
                               << false << "Alt / Bau";
}

void TestACSheetEdit::athletesSetClubsAndName()
{
    QFETCH(QStringList, athletes);
    QFETCH(QString, action);
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    Editor editor(bed.edit(0));
    editor.diszi()->setDiszi(2);
    QCOMPARE(editor->editedRecord().getDisci(), 2);

    const QHash<QString, int> ids{ { "anna", bed.anna }, { "berta", bed.berta }, { "cora", bed.cora } };
    QList<int> chosen;
    for (const QString& a : athletes)
        chosen << ids.value(a);
    if (!chosen.isEmpty())
        editor.athletes()->setIds(chosen);
    if (action.startsWith("team"))
        editor.team()->setCurrentId(bed.team);
    if (action == "team off")
        editor.team()->setCurrentId(0);
    if (action == "sg")
        editor.sg()->click();

    QTEST(editor.sg()->isChecked(), "sgChecked");
    QTEST(editor.sg()->isEnabled(), "sgEnabled");
    QTEST(editor.child<QLabel>("clubs")->text(), "clubs");
    QFETCH(QString, offeredClub);
    QCOMPARE(editor.athletes()->club(), offeredClub.isEmpty() ? 0 : bed.alpha);
    QFETCH(bool, offeredTeam);
    QCOMPARE(editor.athletes()->team(), offeredTeam ? bed.team : 0);
    if (offeredTeam) {
        QCOMPARE(editor.athletes()->athleteList().size(), 3); // regulars and the substitute
    }
    QTEST(editor.name()->text(), "name");
    QCOMPARE(editor->editedRecord().WbName, editor.name()->text());
    QCOMPARE(recorder.prompts.size(), 0);
}

void TestACSheetEdit::newSheetGetsDisciplineOne()
{
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    Editor editor(bed.edit(0));
    QCOMPARE(editor->editedRecord().getDisci(), 1);
    QCOMPARE(editor.diszi()->currentDiszi(), 1);
    QCOMPARE(editor.athletes()->rowsInUse(), 1);
    QCOMPARE(editor.team()->diszi(), 1);
    QCOMPARE(editor.team()->comboBox()->count(), 1); // the empty entry; the team is a pair
    editor.diszi()->setDiszi(2);
    QCOMPARE(editor.athletes()->rowsInUse(), 2);
    QCOMPARE(editor.team()->comboBox()->count(), 2);
}

void TestACSheetEdit::startCommunityBoxOfAHeldFile_data()
{
    QTest::addColumn<bool>("allowed"); // start communities of pairs, as stored when the athletes change
    QTest::addColumn<bool>("held");    // another program holds the file as they change
    QTest::newRow("file free, allowed") << true << false;
    QTest::newRow("file free, not allowed") << false << false;
    QTest::newRow("held, allowed") << true << true;
    QTest::newRow("held, not allowed") << false << true;
}

// A pair's editor shows the box "SG" clickable while the file allows start
// communities of pairs. Other athletes chosen while another program holds
// the file leave the box unclickable, not as the rule stood before; once
// the file is free it follows the rule the file holds.
void TestACSheetEdit::startCommunityBoxOfAHeldFile()
{
    QFETCH(bool, allowed);
    QFETCH(bool, held);
    PairOfABoundFile pair(true, &Bed::berta);
    QVERIFY(pair.ok());
    Bed& bed = pair.bed;
    const Editor& editor = pair.editor;
    QVERIFY(editor.sg()->isEnabled());

    QVERIFY(JorvProps::setStartgemeinschaft(2, allowed));
    auto other = otherProgram(bed.db()->fileName, held ? QStringLiteral("exclusive") : QString());
    if (other)
        QVERIFY(other->took());
    editor.athletes()->setIds({ bed.anna, bed.dora });
    QCOMPARE(editor.sg()->isEnabled(), allowed && !held);
    other.reset();
    QTRY_COMPARE(editor.sg()->isEnabled(), allowed);
    QVERIFY(!editor.sg()->isChecked());
    QCOMPARE(pair.recorder.prompts.size(), 0);
    QCOMPARE(pair.log.lines(QtWarningMsg).filter(QStringLiteral("not read outside a read")), QStringList());
}

void TestACSheetEdit::teamNameQuestion_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("name");

    QTest::newRow("empty name") << "" << 0 << false << "Team Alpha";
    QTest::newRow("same name") << "Team Alpha" << 0 << false << "Team Alpha";
    QTest::newRow("other name, Yes") << "Unser Paar" << int(QMessageBox::Yes) << true << "Team Alpha";
    QTest::newRow("other name, No") << "Unser Paar" << int(QMessageBox::No) << true << "Unser Paar";
}

void TestACSheetEdit::teamNameQuestion()
{
    QFETCH(QString, typed);
    QFETCH(int, answer);
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    Editor editor(bed.edit(0));
    editor.diszi()->setDiszi(2);
    editor.name()->setText(typed);
    if (answer)
        recorder.queueAnswer(answer);
    editor.team()->setCurrentId(bed.team);

    QFETCH(bool, asked);
    QCOMPARE(recorder.prompts.size(), asked ? 1 : 0);
    if (asked) {
        const UserPrompt& q = recorder.prompts.at(0);
        QVERIFY(q.title.isEmpty());
        QCOMPARE(q.icon, int(QMessageBox::Question));
        QCOMPARE(q.defaultButton, int(QMessageBox::Yes));
        QCOMPARE(q.text, QStringLiteral("Wollen Sie den Name des Wertungsbogens an den Teamnamen anpassen?<p>"
                                        "\u2068Unser Paar\u2069<b> --> \u2068Team Alpha\u2069</b>"));
    }
    QTEST(editor.name()->text(), "name");
    QCOMPARE(editor->editedRecord().team.ID, bed.team);
    QCOMPARE(regulars(editor->editedRecord()), QList<int>({ bed.anna, bed.berta }));
}

void TestACSheetEdit::womenKeepAChosenGenderOnlyUnderTheFreeRule_data()
{
    QTest::addColumn<int>("discipline");
    QTest::addColumn<int>("gender");

    QTest::newRow("pairs: chosen freely") << 2 << 1;
    QTest::newRow("singles: follows the athlete") << 1 << 2;
}

void TestACSheetEdit::womenKeepAChosenGenderOnlyUnderTheFreeRule()
{
    QFETCH(int, discipline);
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    Editor editor(bed.edit(0));
    editor.diszi()->setDiszi(discipline);
    editor.athletes()->setIds(discipline == 2 ? QList<int>{ bed.anna, bed.berta } : QList<int>{ bed.anna });
    QCOMPARE(editor->editedRecord().getGender(), 2);

    // The user chooses the open class; then the athletes are taken again.
    const JorvDBString open(QStringLiteral("open"), 256 + 7);
    editor->slotAgeSelected(&open);
    QCOMPARE(editor->editedRecord().getGender(), 1);
    editor->updateAgeClassesAndGender();
    QTEST(editor->editedRecord().getGender(), "gender");
}

void TestACSheetEdit::disciplineChangeWithExercises_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Ok") << int(QMessageBox::Ok);
    QTest::newRow("Cancel") << int(QMessageBox::Cancel);
}

void TestACSheetEdit::disciplineChangeWithExercises()
{
    QFETCH(int, answer);
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    const int id = bed.single(QStringLiteral("Anna Alt"), { A, B });
    Editor editor(bed.edit(id));
    editor.name()->setText(QStringLiteral("Mein Name"));
    recorder.queueAnswer(answer);
    editor.diszi()->setDiszi(2);

    QCOMPARE(recorder.prompts.size(), 1);
    const UserPrompt& box = recorder.prompts.at(0);
    QCOMPARE(box.text, QStringLiteral("Vor dem Wechsel der Disziplin müssen alle Übungen gelöscht werden!"));
    QCOMPARE(box.icon, int(QMessageBox::Critical));
    QCOMPARE(box.buttons, int(QMessageBox::Ok | QMessageBox::Cancel));
    QCOMPARE(box.defaultButton, int(QMessageBox::Cancel));
    const ACCompetitorData& edited = editor->editedRecord();
    if (answer == QMessageBox::Ok) {
        QCOMPARE(edited.getDisci(), 2);
        QVERIFY(edited.hasNoFigures());
        QCOMPARE(editor.diszi()->currentDiszi(), 2);
        QCOMPARE(editor.athletes()->rowsInUse(), 2);
        QVERIFY(editor.name()->text() != QStringLiteral("Mein Name"));
    } else {
        QCOMPARE(edited.getDisci(), 1);
        QCOMPARE(edited.figure(0), A);
        QCOMPARE(edited.figure(1), B);
        QCOMPARE(editor.diszi()->currentDiszi(), 1);
        QCOMPARE(editor.name()->text(), QStringLiteral("Mein Name"));
        QCOMPARE(edited.WbName, QStringLiteral("Mein Name"));
    }
}

void TestACSheetEdit::ageClassesAtTheCompetitionDate_data()
{
    QTest::addColumn<bool>("competition");
    QTest::addColumn<int>("ageClass");
    // Born 18 years before this year: junior today, elite from 1 January.
    QTest::newRow("current competition next year") << true << 7;
    QTest::newRow("no current competition") << false << 6;
}

void TestACSheetEdit::ageClassesAtTheCompetitionDate()
{
    QFETCH(bool, competition);
    QFETCH(int, ageClass);
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    const int year = QDate::currentDate().year();
    const int junior = bed.sheets.entries.athlete(QStringLiteral("Jule"), QStringLiteral("Jung"), bed.alpha,
                                                  year - 18);
    if (competition) {
        ACCompetitorSheet::defaultWettkampf.date = QDate(year + 1, 1, 20);
        ACCompetitorSheet::defaultWettkampf.Name = QStringLiteral("Hallenmeisterschaft");
    }
    Editor editor(bed.edit(0));
    editor.athletes()->setIds({ junior });
    QList<int> offered;
    for (int i = 0; i < editor.ageClasses()->comboBox()->count(); ++i)
        offered << editor.ageClasses()->comboBox()->itemData(i).toInt();
    QCOMPARE(offered, QList<int>({ 2 * 256 + ageClass }));
    QCOMPARE(editor->editedRecord().getAgeClass(), ageClass);
}

void TestACSheetEdit::manualScoringPoints()
{
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    Editor editor(bed.edit(0, true));
    auto* given = editor.child<JorvDecimalBox>("given");
    QCOMPARE(given->value(), 0.1); // declared points 0 show as the floor
    QCOMPARE(editor->editedRecord().aufgestellt, 0);
    given->setValue(12.34);
    QCOMPARE(editor->editedRecord().aufgestellt, 1234);
    given->setValue(0.0);
    QCOMPARE(editor->editedRecord().aufgestellt, 10);
}

void TestACSheetEdit::decimalFieldsTyped_data()
{
    addDecimalTypingColumns();
    // Declared points: 0,1 to 250 points with two decimals.
    addDecimalTypingRows(QStringLiteral("aufgestellt"), everyBoxTyping(2.5, 45.3));
    addDecimalTypingRows(QStringLiteral("aufgestellt"), {{QStringLiteral("204.40"), 204.4}, {QStringLiteral("0"), -1}});
    // Best points: 0 to 655,35 (the most the record holds) with two decimals.
    addDecimalTypingRows(QStringLiteral("Pers. Bestl"), everyBoxTyping(2.5, 45.3));
    addDecimalTypingRows(QStringLiteral("Pers. Bestl"), { { QStringLiteral("12|5"), -1 },
                                                          { QStringLiteral("655,35"), 655.35 },
                                                          { QStringLiteral("655.36"), -1 },
                                                          { QStringLiteral("700,00"), -1 } });
}

// Declared points (of a hand-scored sheet) and best points typed with
// either mark are the points meant and saved; any other text stays,
// refused, and the save refuses it naming the field.
void TestACSheetEdit::decimalFieldsTyped()
{
    QFETCH(QString, box);
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(double, meant);
    const SystemLanguage language(locale);
    DecimalFieldEditor sheet(box);
    QVERIFY(sheet.bed.ok);
    const Editor& editor = sheet.editor;
    const PromptRecorder& recorder = sheet.recorder;
    JorvDecimalBox* field = sheet.box;
    QVERIFY(field);
    QCOMPARE(field->text(), sheet.declared ? QStringLiteral("0,10") : QString());
    field->setValue(12.5);
    QCOMPARE(field->text(), QStringLiteral("12,50"));

    typeIntoDecimalBox(field, typed);
    QVERIFY_DECIMAL_ENDED(field, typed, meant, 12.5);
    const int hundredths = meant >= 0 ? qRound(meant * 100) : 1250;
    QCOMPARE(sheet.edited(), hundredths);
    QVERIFY(editor->modified());
    QVERIFY(recorder.prompts.isEmpty());

    if (meant >= 0) {
        QVERIFY(editor->save());
        QCOMPARE(sheet.stored(), hundredths);
        QVERIFY(!editor->modified());
        return;
    }
    checkSaveRefused(editor, recorder, field, box);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(field->text(), typed);
    QCOMPARE(sheet.stored(), 0);
}

void TestACSheetEdit::decimalFieldsThroughTheWindow_data()
{
    QTest::addColumn<QString>("field");    // as a refusal names it
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("typed");    // before the window is redrawn
    QTest::addColumn<QString>("more");     // typed after it
    QTest::addColumn<int>("stored");       // hundredths saved; -1: the save is refused

    for (const QString& way : windowRedraws()) {
        for (const char* field : {"aufgestellt", "Pers. Bestl"}) {
            QTest::addRow("%s, %s, typed on", field, qPrintable(way)) << field << way << "18" << ",4" << 1840;
            QTest::addRow("%s, %s, two marks", field, qPrintable(way)) << field << way << "18," << ",4" << -1;
        }
        QTest::addRow("aufgestellt, %s, too many decimals", qPrintable(way))
            << "aufgestellt" << way << "18,41" << "5" << -1;
        QTest::addRow("Pers. Bestl, %s, a separator", qPrintable(way)) << "Pers. Bestl" << way << "12|" << "5" << -1;
    }
}

// Declared points (of a hand-scored sheet) and best points typed stay
// through the window hidden, minimized or behind another one; the save
// takes them, or refuses naming the field.
void TestACSheetEdit::decimalFieldsThroughTheWindow()
{
    QFETCH(QString, field);
    QFETCH(QString, way);
    QFETCH(QString, typed);
    QFETCH(QString, more);
    QFETCH(int, stored);
    DecimalFieldEditor sheet(field);
    QVERIFY(sheet.bed.ok);
    const Editor& editor = sheet.editor;
    const PromptRecorder& recorder = sheet.recorder;
    JorvDecimalBox* box = sheet.box;
    if (!typeOnThroughRedraw(box, typed, way, more))
        return;
    QVERIFY(editor->modified());

    if (stored >= 0) {
        QVERIFY(editor->save());
        QVERIFY2(recorder.prompts.isEmpty(), qPrintable(recorder.prompts.value(0).text));
        QCOMPARE(sheet.stored(), stored);
        QCOMPARE(box->text(), QStringLiteral("18,40"));
        QVERIFY(!editor->modified());
        return;
    }
    checkSaveRefused(editor, recorder, box, field);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(box->showsRefusal());
    QCOMPARE(box->text(), typed + more);
    QCOMPARE(sheet.stored(), 0);
    QVERIFY(editor->modified());
    // Undo drops the text with every other input: the floor of declared
    // points, no best points.
    editor->undoAll();
    QCOMPARE(box->text(), sheet.declared ? QStringLiteral("0,10") : QString());
    QVERIFY(!editor->modified());
}

void TestACSheetEdit::fieldsFollowTypedOrAllText()
{
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    const int id = bed.single(QStringLiteral("Anna Alt"), { A });
    Editor editor(bed.edit(id));
    QVERIFY(!editor->modified());
    auto* place = editor.child<QLineEdit>("bestPlace");
    place->setText(QStringLiteral("Bonn"));
    QVERIFY(editor->editedRecord().team.BestOrt.isEmpty());
    QTest::keyClicks(place, QStringLiteral("Ulm"));
    QCOMPARE(editor->editedRecord().team.BestOrt, QStringLiteral("BonnUlm"));
    editor.name()->setText(QStringLiteral("Anna \"Alt\""));
    QCOMPARE(editor->editedRecord().WbName, QStringLiteral("Anna 'Alt'"));
    QVERIFY(editor->modified());
}

// ---------------------------------------------------------------------------
// Test report

void TestACSheetEdit::testReportSections()
{
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    // An exercise the rules do not list.
    const int id = bed.single(QStringLiteral("Anna Alt"), { A, QStringLiteral("1199a") });
    Editor editor(bed.edit(id));
    editor->test();
    QCOMPARE(recorder.prompts.size(), 1);
    const UserPrompt& report = recorder.prompts.at(0);
    QCOMPARE(report.title, QStringLiteral("Testergebnis"));
    QCOMPARE(report.icon, int(QMessageBox::NoIcon));
    QCOMPARE(report.buttons, int(QMessageBox::Ok));
    const QString& html = report.text;
    QVERIFY(html.startsWith("<HTML><BODY><br><b>Sportler</b>  .....  <font color=\"#00FF00\"><b>OK</b></font><br>"));
    QVERIFY(html.endsWith("</BODY></HTML>"));
    const QStringList titles{ "Sportler", "Jahrgang", "Übungen", "Übergänge", "Standdrehungen", "Einzeln" };
    int at = 0;
    for (const QString& title : titles) {
        const int next = html.indexOf("<br><b>" + title + "</b>", at);
        QVERIFY2(next >= at, qPrintable(title));
        at = next;
    }
    QVERIFY(html.contains("<b>Übungen</b>  .....  <font color=\"#FF0000\"><b>FEHLER</b></font><br>02: "));
    QVERIFY(html.contains("1199a"));
}

void TestACSheetEdit::testReportManualScoring()
{
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    Editor editor(bed.edit(0, true));
    editor.athletes()->setIds({ bed.anna });
    editor->test();
    QCOMPARE(recorder.prompts.size(), 1);
    const QString& html = recorder.prompts.at(0).text;
    QVERIFY(html.contains("<b>Sportler</b>  .....  <font color=\"#00FF00\"><b>OK</b></font><br>"));
    for (const char* title : { "Übungen", "Übergänge", "Standdrehungen", "Einzeln" })
        QVERIFY2(html.contains(QStringLiteral("<b>%1</b>  .....  <b>nicht getestet</b><br>").arg(QString::fromUtf8(title))), title);
}

void TestACSheetEdit::testOfAHeldFile_data()
{
    QTest::addColumn<QString>("hold");   // "", "exclusive", "read": another program's, as "Prüfen" is pressed
    QTest::addColumn<bool>("allowed");   // start communities of pairs, as stored
    QTest::addColumn<bool>("report");    // the test report is shown (else one box with the file's state)
    QTest::addColumn<bool>("refused");   // the report says start communities are not allowed
    QTest::newRow("file free, allowed") << QString() << true << true << false;
    QTest::newRow("file free, not allowed") << QString() << false << true << true;
    QTest::newRow("held, not allowed") << QStringLiteral("exclusive") << false << false << false;
    QTest::newRow("held, allowed") << QStringLiteral("exclusive") << true << false << false;
    QTest::newRow("read by another program, not allowed") << QStringLiteral("read") << false << true << true;
}

// "Prüfen" on a pair of two clubs: the report says whether the file allows
// the start community. While another program holds the file no report of
// athletes or rules it would not give is shown, but one box in the
// program's words; a reader is no hindrance.
void TestACSheetEdit::testOfAHeldFile()
{
    QFETCH(QString, hold);
    QFETCH(bool, allowed);
    QFETCH(bool, report);
    QFETCH(bool, refused);
    PairOfABoundFile pair(allowed, &Bed::cora);
    QVERIFY(pair.ok());
    const Editor& editor = pair.editor;
    QVERIFY(editor.sg()->isChecked());
    {
        const auto other = otherProgram(pair.bed.db()->fileName, hold);
        if (other)
            QVERIFY(other->took());
        editor->test();
    }
    QCOMPARE(pair.recorder.prompts.size(), 1);
    const UserPrompt& shown = pair.recorder.prompts.first();
    QCOMPARE(shown.title == QLatin1String("Testergebnis"), report);
    QCOMPARE(shown.text.contains(QStringLiteral("Startgemeinschaften sind nicht erlaubt")), refused);
    if (!report)
        QVERIFY2(shown.text.contains(JorvDB::heldText().toHtmlEscaped()), qPrintable(shown.text));
    QCOMPARE(pair.log.lines(QtWarningMsg).filter(QStringLiteral("not read outside a read")), QStringList());
}

// ---------------------------------------------------------------------------
// Saving

void TestACSheetEdit::saveQuestions_data()
{
    QTest::addColumn<int>("startNumber");
    QTest::addColumn<QStringList>("storedCodes");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("asked"); // "points", "name"
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("name");      // the name afterwards

    // The editor adds exercise B to the stored ones.
    QTest::newRow("not start-listed") << 0 << QStringList{ A } << "Meine Kür" << QList<int>{} << QStringList{}
                                      << true << "Meine Kür";
    QTest::newRow("raised points, No") << 3 << QStringList{ A } << "Anna Alt" << QList<int>{ QMessageBox::No }
                                       << QStringList{ "points" } << false << "Anna Alt";
    QTest::newRow("raised points, Yes") << 3 << QStringList{ A } << "Anna Alt"
                                        << QList<int>{ QMessageBox::Yes } << QStringList{ "points" } << true
                                        << "Anna Alt";
    QTest::newRow("points from 0") << 3 << QStringList{} << "Anna Alt" << QList<int>{} << QStringList{} << true
                                   << "Anna Alt";
    QTest::newRow("name lacks athlete, Yes") << 3 << QStringList{} << "Meine Kür"
                                             << QList<int>{ QMessageBox::Yes } << QStringList{ "name" } << false
                                             << "Anna Alt";
    QTest::newRow("name lacks athlete, No") << 3 << QStringList{} << "Meine Kür" << QList<int>{ QMessageBox::No }
                                            << QStringList{ "name" } << true << "Meine Kür";
    QTest::newRow("other letter case") << 3 << QStringList{} << "ANNA ALT" << QList<int>{ QMessageBox::No }
                                       << QStringList{ "name" } << true << "ANNA ALT";
}

void TestACSheetEdit::saveQuestions()
{
    QFETCH(int, startNumber);
    QFETCH(QStringList, storedCodes);
    QFETCH(QString, storedName);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, asked);
    QFETCH(bool, stored);
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    const int id = bed.single(storedName, storedCodes, startNumber);
    const ACCompetitorData before = bed.stored(id);
    Editor editor(bed.edit(id));
    QVERIFY(!editor->modified());
    editor.chooseFigure(storedCodes.size(), B);
    QVERIFY(editor->modified());
    for (int answer : answers)
        recorder.queueAnswer(answer);

    QCOMPARE(editor->save(), stored);
    QCOMPARE(recorder.prompts.size(), asked.size());
    for (int i = 0; i < asked.size(); ++i) {
        const UserPrompt& q = recorder.prompts.at(i);
        QCOMPARE(q.icon, int(QMessageBox::Critical));
        QCOMPARE(q.buttons, int(QMessageBox::Yes | QMessageBox::No));
        if (asked.at(i) == "points") {
            QCOMPARE(q.defaultButton, int(QMessageBox::No));
            QVERIFY(q.text.startsWith("Die aufgestellten Punkte wurden von <b>1,10</b> auf <b>3,30 erhöht!</b>"));
        } else {
            QCOMPARE(q.defaultButton, int(QMessageBox::Yes));
            QCOMPARE(q.text, QStringLiteral("Der Name des Wertungsbogens sollte <b>den/die Sportlernamen</b> "
                                            "enthalten<br><br>Wollen Sie den Namen des Wertungsbogen anpassen?"));
        }
    }
    const ACCompetitorData after = bed.stored(id);
    if (stored) {
        QCOMPARE(after.figure(storedCodes.size()), B);
        QVERIFY(!editor->modified());
        QCOMPARE(editor->id(), id);
    } else {
        QVERIFY(after == before);
        QVERIFY(editor->modified());
    }
    QTEST(editor.name()->text(), "name");
    QCOMPARE(bed.db()->countStarters(), 1);
}

void TestACSheetEdit::saveFailingSheet()
{
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    Editor editor(bed.edit(0));
    editor.chooseFigure(0, A); // no athlete
    QVERIFY(!editor->save());
    QCOMPARE(recorder.prompts.size(), 2);
    QCOMPARE(recorder.prompts.at(0).text,
             QStringLiteral("Die Daten konnten nicht gespeichert werden, weil der Wertungsbogen Fehler enthält!"));
    QCOMPARE(recorder.prompts.at(0).icon, int(QMessageBox::Critical));
    QCOMPARE(recorder.prompts.at(0).title, editor->windowTitle());
    QCOMPARE(recorder.prompts.at(1).title, QStringLiteral("Testergebnis"));
    QVERIFY(recorder.prompts.at(1).text.contains("<b>Sportler</b>  .....  <font color=\"#FF0000\">"));
    QCOMPARE(bed.db()->countStarters(), 0);
    QCOMPARE(editor->id(), 0);
}

void TestACSheetEdit::saveRenamed_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("as new sheet") << int(QMessageBox::Yes);
    QTest::newRow("overwrite") << int(QMessageBox::No);
}

void TestACSheetEdit::saveRenamed()
{
    QFETCH(int, answer);
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    const int id = bed.single(QStringLiteral("Anna Alt"), { A });
    Editor editor(bed.edit(id));
    editor.name()->setText(QStringLiteral("Anna Alt <neu>"));
    recorder.queueAnswer(answer);
    QVERIFY(editor->save());
    QCOMPARE(recorder.prompts.size(), 1);
    const UserPrompt& q = recorder.prompts.at(0);
    QCOMPARE(q.icon, int(QMessageBox::Question));
    QCOMPARE(q.defaultButton, int(QMessageBox::Yes));
    QCOMPARE(q.text, QStringLiteral("Sie haben den Namen des Wertungsbogens '\u2068Anna Alt\u2069' geändert.<br><br>Wollen Sie "
                                    "die Änderungen <b>als neuen Bogen speichern?</b>"));
    QVERIFY(!editor->modified());
    if (answer == QMessageBox::Yes) {
        QCOMPARE(bed.db()->countStarters(), 2);
        QVERIFY(editor->id() > id);
        QCOMPARE(bed.stored(id).WbName, QStringLiteral("Anna Alt"));
        QCOMPARE(bed.stored(editor->id()).WbName, QStringLiteral("Anna Alt <neu>"));
    } else {
        QCOMPARE(bed.db()->countStarters(), 1);
        QCOMPARE(editor->id(), id);
        QCOMPARE(bed.stored(id).WbName, QStringLiteral("Anna Alt <neu>"));
    }
}

void TestACSheetEdit::saveRefusedByVeto()
{
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    const int id = bed.single(QStringLiteral("Anna Alt"), { A });
    const ACCompetitorData before = bed.stored(id);
    Editor editor(bed.edit(id));
    editor.chooseFigure(1, B);
    QObject::connect(bed.db(), &MeldeListeDB::competitorHook,
                     [](ACCompetitorData&, bool& ok) { ok = false; });
    QVERIFY(!editor->save());
    QCOMPARE(recorder.prompts.size(), 1);
    // Told in words: the store's own text stays in the log.
    QCOMPARE(recorder.prompts.at(0).text, QStringLiteral("Der Wertungsbogen wurde nicht gespeichert."));
    QCOMPARE(recorder.prompts.at(0).icon, int(QMessageBox::Critical));
    QVERIFY(bed.stored(id) == before);
    QVERIFY(editor->modified());

    // A new sheet is refused the same way.
    Editor fresh(bed.edit(0));
    fresh.athletes()->setIds({ bed.anna });
    QVERIFY(!fresh->save());
    QCOMPARE(recorder.prompts.last().text, QStringLiteral("Der Wertungsbogen wurde nicht gespeichert."));
    QCOMPARE(bed.db()->countStarters(), 1);
}

void TestACSheetEdit::saveStoresTheClubAndLeavesUnmodified()
{
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    Editor editor(bed.edit(0));
    editor.athletes()->setIds({ bed.cora });
    editor.chooseFigure(0, A);
    QCOMPARE(editor->editedRecord().Verein, 0);
    QSignalSpy changed(bed.db(), &MeldeListeDB::signalStarterChanged);
    QVERIFY(editor->save());
    QCOMPARE(changed.size(), 1);
    const int id = editor->id();
    QVERIFY(id > 0);
    QVERIFY(!editor->modified());
    QCOMPARE(bed.stored(id).Verein, bed.beta);
    QCOMPARE(bed.stored(id).WbName, QStringLiteral("Cora Cul"));

    // Saved again as an update: the database's own change signal shows no
    // "taken from the database" box.
    editor.chooseFigure(1, B);
    QVERIFY(editor->save());
    QCOMPARE(changed.size(), 2);
    QCOMPARE(editor->id(), id);
    QVERIFY(!editor->modified());
    QCOMPARE(bed.stored(id).figure(1), B);
    QCOMPARE(recorder.prompts.size(), 0);
}

void TestACSheetEdit::undoRestoresTheLoadedRecord()
{
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    const int id = bed.single(QStringLiteral("Anna Alt"), { A });
    Editor editor(bed.edit(id));
    editor.chooseFigure(1, B);
    editor.name()->setText(QStringLiteral("Anders"));
    QVERIFY(editor->modified());
    recorder.queueAnswer(QMessageBox::Yes);
    editor->askForUndo();
    QVERIFY(!editor->modified());
    QCOMPARE(editor.name()->text(), QStringLiteral("Anna Alt"));
    QVERIFY(editor->editedRecord().figure(1).isEmpty());
}

// ---------------------------------------------------------------------------
// Changes made elsewhere

void TestACSheetEdit::changedElsewhere()
{
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    const int id = bed.single(QStringLiteral("Anna Alt"), { A });
    Editor editor(bed.edit(id));
    editor.name()->setText(QStringLiteral("Getippt"));

    ACCompetitorData other = bed.stored(id);
    other.setBestOrt(QStringLiteral("Bremen"));
    QVERIFY(bed.db()->updateACCompetitor(other));
    QCOMPARE(recorder.prompts.size(), 1);
    QCOMPARE(recorder.prompts.at(0).text, QStringLiteral("Wertungsbogen NEU aus der Datenbank übernommen !"));
    QCOMPARE(recorder.prompts.at(0).icon, int(QMessageBox::Warning));
    QCOMPARE(editor->editedRecord().team.BestOrt, QStringLiteral("Bremen"));
    QCOMPARE(editor.child<QLineEdit>("bestPlace")->text(), QStringLiteral("Bremen"));
    QCOMPARE(editor.name()->text(), QStringLiteral("Anna Alt"));
    QVERIFY(editor->modified());
}

// A sheet open in its editor is saved there, or changed elsewhere while it
// is open: the pair's sheet of "Team Alpha" saved with its substitute Dora
// chosen to ride in Berta's place, or with another best place typed; a
// single's sheet saved with another exercise; the pair's sheet renamed by
// another program (its own connection, the change then announced as the
// office hears of it) or saved by another window of the office. The editor's
// own save raises no box and leaves it showing, unmodified, what the file
// reads back; a change made elsewhere is told once and taken into the
// editor, which then counts as modified.
void TestACSheetEdit::ownSaveAndChangesElsewhere_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("told");         // the box "taken from the database"
    QTest::addColumn<QList<int>>("riders"); // as the sheet reads back: 'A' Anna, 'B' Berta, 'D' Dora
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("bestPlace");

    const QList<int> annaBerta = {'A', 'B'};
    // A pair's name, made of its riders, is changed only by the operator
    // (not placed: nothing is asked).
    QTest::newRow("own save, the substitute riding") << "substitute" << false << QList<int>{'A', 'D'}
                                                     << "Alt / Bau" << "";
    QTest::newRow("own save, a plain change") << "best place" << false << annaBerta << "Alt / Bau" << "Bremen";
    QTest::newRow("own save of a single") << "single" << false << QList<int>{'A'} << "Anna Alt" << "";
    QTest::newRow("another program's change") << "other program" << true << annaBerta << "Paar Alpha" << "";
    QTest::newRow("another window's save") << "other window" << true << annaBerta << "Paar Alpha" << "";
}

void TestACSheetEdit::ownSaveAndChangesElsewhere()
{
    QFETCH(QString, change);
    QFETCH(bool, told);
    QFETCH(QList<int>, riders);
    QFETCH(QString, name);
    QFETCH(QString, bestPlace);
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    const bool single = change == QLatin1String("single");
    const int id = single ? bed.single(QStringLiteral("Anna Alt"), {A}) : bed.teamSheet();
    QVERIFY(id > 0);
    const QString path = bed.db()->fileName;
    const QHash<int, int> athletes = {{'A', bed.anna}, {'B', bed.berta}, {'D', bed.dora}};
    Editor editor(bed.edit(id));
    editor->show();
    const ACCompetitorData opened = editor->editedRecord();

    const bool own = !told;
    if (change == QLatin1String("substitute")) {
        // Chosen in the second row among the team's athletes, as the user
        // does.
        QVERIFY(editor.chooseAthlete(1, bed.dora));
        QCOMPARE(regulars(editor->editedRecord()), (QList<int>{bed.anna, bed.dora}));
    } else if (change == QLatin1String("best place")) {
        QLineEdit* place = editor.child<QLineEdit>("bestPlace");
        place->selectAll();
        QTest::keyClicks(place, bestPlace);
    } else if (single) {
        editor.chooseFigure(1, B);
    } else if (change == QLatin1String("other program")) {
        QVERIFY(otherConnectionRuns(path, QStringLiteral("UPDATE starter SET WbName = '%1' WHERE ID = %2;")
                                              .arg(name)
                                              .arg(id)
                                              .toUtf8()
                                              .constData()));
        emit bed.db()->signalStarterChanged(id);
    } else {
        ACCompetitorData other = bed.stored(id);
        other.setName(name);
        QVERIFY(bed.db()->updateStarter(other));
    }
    if (own)
        QVERIFY2(editor->save(), qPrintable(recorder.prompts.isEmpty() ? QString() : recorder.prompts.last().text));

    QStringList boxes;
    for (const UserPrompt& prompt : qAsConst(recorder.prompts))
        boxes << prompt.text;
    QCOMPARE(boxes, told ? QStringList{QStringLiteral("Wertungsbogen NEU aus der Datenbank übernommen !")}
                         : QStringList());
    if (told)
        QCOMPARE(recorder.prompts.first().icon, int(QMessageBox::Warning));

    // What the file holds, as another connection reads its row and as the
    // program reads the entry.
    QList<int> expected;
    for (int rider : riders)
        expected << athletes.value(rider);
    QStringList row;
    for (int rider : expected)
        row << QString::number(rider);
    while (row.size() < 2)
        row << QStringLiteral("0");
    QCOMPARE(textsElsewhere(path, "SELECT WbName, s0, s1 FROM starter WHERE ID = " + QByteArray::number(id) + ";"),
             QStringList{name + QLatin1Char('|') + row.join(QLatin1Char('|'))});
    const ACCompetitorData read = bed.stored(id);
    QCOMPARE(regulars(read), expected);
    QCOMPARE(read.WbName, name);
    QCOMPARE(read.team.BestOrt, bestPlace);
    if (change == QLatin1String("substitute")) {
        // Berta stands down: the team's substitute now.
        QCOMPARE(read.team.substitutes, QList<int>{bed.berta});
    } else if (!single) {
        QCOMPARE(read.team.substitutes, QList<int>{bed.dora});
    }
    if (single)
        QCOMPARE(read.figure(1), B);

    // The editor shows the file's sheet: as saved, or taken over with the
    // edits it held counted as a change.
    QCOMPARE(editor->editedRecord(), read);
    QCOMPARE(editor.name()->text(), name);
    QCOMPARE(editor->modified(), told);
    if (told)
        QCOMPARE(editor->loadedRecord(), opened);
}

void TestACSheetEdit::placedSheetStaysItself_data()
{
    QTest::addColumn<int>("discipline");    // 1 Olga Rad's single, 2 the pair, 4 RV Alpha's four
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<bool>("changed");       // single: Anna for Olga; pair: Dora for Berta; four: Cora for Erna
    QTest::addColumn<QList<int>>("answers"); // to the questions in turn, 0 their default
    QTest::addColumn<QStringList>("asked");  // "name": take the athletes' name?, "new": a new sheet?
    QTest::addColumn<QString>("placed");     // the placed sheet afterwards: name, riders (first letters)
    QTest::addColumn<QString>("added");      // a new sheet, not placed; empty: none

    const int no = QMessageBox::No;
    const QStringList name = {"name"};
    const QStringList both = {"name", "new"};
    // A single's and a pair's name, made of their athletes, asks the name
    // question, then whether the sheet so renamed is a new one.
    QTest::newRow("single, operator's name, as it is") << 1 << "Olgas Kür" << false << QList<int>{} << QStringList{}
                                                       << "Olgas Kür|O" << "";
    QTest::newRow("single, another athlete, default") << 1 << "Olga Rad" << true << QList<int>{0, 0} << both
                                                      << "Olga Rad|O" << "Anna Alt|A";
    QTest::newRow("single, another athlete, name kept") << 1 << "Olga Rad" << true << QList<int>{no} << name
                                                        << "Olga Rad|A" << "";
    QTest::newRow("single, another athlete, renamed in place") << 1 << "Olga Rad" << true << QList<int>{0, no}
                                                               << both << "Anna Alt|A" << "";
    const QString program = QStringLiteral("Alt / Bau");
    const QString own = QStringLiteral("Paar Alpha");
    QTest::newRow("pair, program's name, as it is") << 2 << program << false << QList<int>{} << QStringList{}
                                                    << "Alt / Bau|AB" << "";
    QTest::newRow("pair, program's name, substitute riding, default")
        << 2 << program << true << QList<int>{0, 0} << both << "Alt / Bau|AB" << "Alt / Dum|AD";
    QTest::newRow("pair, operator's name, as it is") << 2 << own << false << QList<int>{} << QStringList{}
                                                     << "Paar Alpha|AB" << "";
    QTest::newRow("pair, operator's name, substitute riding, default")
        << 2 << own << true << QList<int>{0, 0} << both << "Paar Alpha|AB" << "Alt / Dum|AD";
    QTest::newRow("pair, operator's name, substitute riding, No")
        << 2 << own << true << QList<int>{no} << name << "Paar Alpha|AD" << "";
    // A team's name made of its clubs follows them; the operator's stays
    // unless the name question's Yes takes the clubs' name, saved again
    // without being asked for a new sheet.
    const QString clubs = QStringLiteral("RV Alpha");
    const QString girls = QStringLiteral("Alpha-Mädchen");
    QTest::newRow("four, program's name, a rider of another club")
        << 4 << clubs << true << QList<int>{} << QStringList{} << "SG: RV Alpha / RV Beta|ABDC" << "";
    QTest::newRow("four, operator's name, as it is") << 4 << girls << false << QList<int>{} << QStringList{}
                                                     << "Alpha-Mädchen|ABDE" << "";
    QTest::newRow("four, operator's name, a rider of another club, default")
        << 4 << girls << true << QList<int>{0} << name << "SG: RV Alpha / RV Beta|ABDC" << "";
    QTest::newRow("four, operator's name, a rider of another club, No")
        << 4 << girls << true << QList<int>{no} << name << "Alpha-Mädchen|ABDC" << "";
}

// A sheet placed on the start list under number 101, under the name the
// program gives its athletes or under the operator's, saved in its editor
// as it is or with another athlete: Olga Rad's single given Anna, the pair
// of Anna and Berta given Dora (its substitute) in Berta's place, or RV
// Alpha's four (Anna, Berta, Dora, Erna) given Cora of RV Beta in Erna's
// place, saved again after the name question's Yes. A sheet saved as it
// is asks nothing. A single's or a pair's sheet with another athlete asks
// whether to take the athletes' name, then whether the sheet so renamed is
// a new sheet: on the defaults the placed sheet stays as it was and a new
// one, not placed, holds the change. A team's name made of its clubs
// follows them without a question, and the operator's name taken over by
// the name question's Yes renames the sheet itself: one sheet, the placed
// one.
void TestACSheetEdit::placedSheetStaysItself()
{
    QFETCH(int, discipline);
    QFETCH(QString, storedName);
    QFETCH(bool, changed);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, asked);
    QFETCH(QString, placed);
    QFETCH(QString, added);
    Bed bed(discipline == 4);
    QVERIFY(bed.ok);
    JorvProps::setDB(bed.db());
    const auto unbind = qScopeGuard([] { JorvProps::setDB(nullptr); });
    QVERIFY(JorvProps::setStartgemeinschaft(4, true));
    PromptRecorder recorder;
    EntriesBed& e = bed.sheets.entries;
    const int olga = e.athlete(QStringLiteral("Olga"), QStringLiteral("Rad"), bed.alpha, 2000);
    const int erna = e.athlete(QStringLiteral("Erna"), QStringLiteral("Ems"), bed.alpha, 2000);
    QVERIFY(olga > 0 && erna > 0);
    const QHash<int, QChar> letters = {{bed.anna, 'A'}, {bed.berta, 'B'}, {bed.cora, 'C'},
                                       {bed.dora, 'D'}, {erna, 'E'},       {olga, 'O'}};
    int id = 0;
    if (discipline == 2) {
        id = bed.teamSheet();
    } else {
        ACCompetitorData record = SheetBed::entry(discipline, 7, discipline == 1 ? QStringList{A}
                                                                                : QStringList{"4001a", "4002a"});
        record.team.gender = 2;
        record.Verein = bed.alpha;
        record.team.regulars = discipline == 1 ? QList<int>{olga} : QList<int>{bed.anna, bed.berta, bed.dora, erna};
        ACCompetitorSheet sheet(bed.db(), record, bed.rules(), Competition());
        record.setGiven(sheet.getAufgestellt());
        id = bed.db()->insertStarter(record);
    }
    QVERIFY(id > 0);
    ACCompetitorData stored = bed.stored(id);
    stored.setName(storedName);
    QVERIFY(bed.db()->updateACCompetitor(stored));
    bed.db()->startNumbers.insert(id, 101);
    const auto sheetRow = [&](int sheet) {
        const ACCompetitorData read = bed.stored(sheet);
        QString riders;
        for (int rider : regulars(read))
            riders += letters.value(rider, QLatin1Char('?'));
        return read.WbName + QLatin1Char('|') + riders;
    };
    QCOMPARE(sheetRow(id), storedName + QLatin1Char('|') + (discipline == 1 ? "O" : discipline == 2 ? "AB" : "ABDE"));

    Editor editor(bed.edit(id));
    if (changed) {
        // A rider of another club is offered once "SG" is ticked.
        if (discipline == 4)
            editor.sg()->click();
        const int row = discipline == 1 ? 0 : discipline == 2 ? 1 : 3;
        QVERIFY(editor.chooseAthlete(row, discipline == 1 ? bed.anna : discipline == 2 ? bed.dora : bed.cora));
    }
    // Each question's default is Yes (checked below).
    for (int answer : answers)
        recorder.queueAnswer(answer == 0 ? int(QMessageBox::Yes) : answer);
    // The name question's Yes corrects the name only: saved once more.
    bool saved = editor->save();
    if (!saved)
        saved = editor->save();
    QVERIFY(saved);

    const QString which = discipline <= 2 ? QStringLiteral("den/die Sportlernamen") : QStringLiteral("den Vereinsnamen");
    const QHash<QString, QString> questions = {
        {QStringLiteral("name"), QStringLiteral("Der Name des Wertungsbogens sollte <b>%1</b> enthalten<br><br>Wollen "
                                                "Sie den Namen des Wertungsbogen anpassen?")
                                     .arg(which)},
        {QStringLiteral("new"), QStringLiteral("Sie haben den Namen des Wertungsbogens '\u2068%1\u2069' geändert.<br><br>"
                                               "Wollen Sie die Änderungen <b>als neuen Bogen speichern?</b>")
                                    .arg(storedName)}};
    QStringList expected;
    for (const QString& question : qAsConst(asked))
        expected << questions.value(question);
    QStringList texts;
    for (const UserPrompt& prompt : qAsConst(recorder.prompts)) {
        texts << prompt.text;
        QCOMPARE(prompt.defaultButton, int(QMessageBox::Yes));
    }
    QCOMPARE(texts, expected);

    // What the file holds, as another connection reads it: the placed
    // sheet under its number, and a new one without.
    QList<int> ids = intsElsewhere(bed.db()->fileName, "SELECT ID FROM starter ORDER BY ID;");
    QCOMPARE(ids.size(), added.isEmpty() ? 1 : 2);
    QCOMPARE(ids.first(), id);
    QCOMPARE(sheetRow(id), placed);
    QCOMPARE(bed.db()->getStartNr(id), 101);
    QVERIFY(!editor->modified());
    if (added.isEmpty()) {
        QCOMPARE(editor->id(), id);
    } else {
        QCOMPARE(sheetRow(ids.last()), added);
        QCOMPARE(bed.db()->getStartNr(ids.last()), 0);
        QCOMPARE(editor->id(), ids.last());
    }
    QCOMPARE(editor.name()->text(), (added.isEmpty() ? placed : added).section(QLatin1Char('|'), 0, 0));
}

void TestACSheetEdit::removedElsewhere_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Save") << int(QMessageBox::Save);
    QTest::newRow("Discard") << int(QMessageBox::Discard);
}

void TestACSheetEdit::removedElsewhere()
{
    QFETCH(int, answer);
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    const int id = bed.single(QStringLiteral("Anna Alt"), { A });
    Editor editor(ACSheetEdit::open(bed.db(), bed.rules(), id, false, false));
    editor.chooseFigure(1, B);
    recorder.queueAnswer(answer);
    QVERIFY(bed.db()->deleteStarter(id));
    QCOMPARE(recorder.prompts.size(), 1);
    const UserPrompt& q = recorder.prompts.at(0);
    QCOMPARE(q.icon, int(QMessageBox::Warning));
    QCOMPARE(q.buttons, int(QMessageBox::Discard | QMessageBox::Save));
    QCOMPARE(q.defaultButton, int(QMessageBox::Discard));
    QCOMPARE(q.text, QStringLiteral("Der Datensatz wurde in der Datenbank gelöscht!<br>Was sollen mit den hier "
                                    "angezeigten/eingegebenen Werten passieren? "));
    if (answer == QMessageBox::Save) {
        QVERIFY(editor->id() > 0);
        QCOMPARE(bed.db()->countStarters(), 1);
        QCOMPARE(bed.stored(editor->id()).figure(1), B);
        QVERIFY(!editor->modified());
    } else {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!editor.editor);
        QCOMPARE(recorder.prompts.size(), 1); // no save question on closing
        QCOMPARE(bed.db()->countStarters(), 0);
    }
}

// A pair's sheet of the stored team "Team Alpha" (Anna, Berta, substitute
// Dora) is saved in its editor: under its own team; after another program
// deleted that team and stored "Fremd" (Cora alone, or Cora and Dora, the
// substitute the sheet was opened with, none of its riders) under its
// number; or under a team stored since the editor opened ("Team Neu": Anna,
// Cora), chosen in the team selector. It reads back, through the program's read
// and as another connection reads its row, with the team whose athletes it
// names, or without a team: another team's number is not saved with it,
// and that team's best result stays its own.
void TestACSheetEdit::savedUnderATeamNumber_data()
{
    QTest::addColumn<QString>("team");  // "own", "another's number", "another's with its substitute" or "new"
    QTest::newRow("its own team") << "own";
    QTest::newRow("another team's number") << "another's number";
    QTest::newRow("another team's number, holding the sheet's substitute") << "another's with its substitute";
    QTest::newRow("its team deleted elsewhere") << "gone";
    QTest::newRow("a team stored since") << "new";
}

void TestACSheetEdit::savedUnderATeamNumber()
{
    QFETCH(QString, team);
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    const int id = bed.teamSheet();
    QVERIFY(id > 0);
    const QString path = bed.db()->fileName;

    Editor editor(bed.edit(id));
    QCOMPARE(editor->editedRecord().team.substitutes, QList<int>{bed.dora});
    int newTeam = 0;
    if (team.startsWith(QLatin1String("another's"))) {
        const int second = team == QLatin1String("another's number") ? 0 : bed.dora;
        QVERIFY(otherConnectionRuns(path, QStringLiteral("DELETE FROM Teams WHERE ID = %1; INSERT INTO Teams (ID, s0, "
                                                         "s1, Diszi, Name, Best) VALUES (%1, %2, %3, 2, 'Fremd', "
                                                         "9999);")
                                              .arg(bed.team)
                                              .arg(bed.cora)
                                              .arg(second)
                                              .toUtf8()
                                              .constData()));
    } else if (team == QLatin1String("gone")) {
        QVERIFY(otherConnectionRuns(path, QStringLiteral("DELETE FROM Teams WHERE ID = %1;")
                                              .arg(bed.team)
                                              .toUtf8()
                                              .constData()));
    } else if (team == QLatin1String("new")) {
        newTeam = bed.sheets.entries.team(2, QStringLiteral("Team Neu"), {bed.anna, bed.cora}, {});
        QVERIFY(newTeam > 0);
        editor.team()->updateStarter();
        editor.team()->setCurrentId(newTeam);
    }
    const QStringList teamsBefore = textsElsewhere(path, "SELECT * FROM Teams ORDER BY ID;");
    QVERIFY2(editor->save(), qPrintable(recorder.prompts.isEmpty() ? QString() : recorder.prompts.last().text));

    const ACCompetitorData read = bed.stored(editor->id());
    const int number = textsElsewhere(path, "SELECT teamID FROM starter WHERE ID = "
                                                + QByteArray::number(editor->id()) + ";")
                           .value(0)
                           .toInt();
    if (team == QLatin1String("own")) {
        QCOMPARE(regulars(read), (QList<int>{bed.anna, bed.berta}));
        QCOMPARE(read.team.substitutes, QList<int>{bed.dora});
        QCOMPARE(read.team.Name, QStringLiteral("Team Alpha"));
        QCOMPARE(number, bed.team);
    } else if (team == QLatin1String("new")) {
        QCOMPARE(regulars(read), (QList<int>{bed.anna, bed.cora}));
        QVERIFY(read.team.substitutes.isEmpty());
        QCOMPARE(read.team.Name, QStringLiteral("Team Neu"));
        QCOMPARE(number, newTeam);
    } else {
        QCOMPARE(regulars(read), (QList<int>{bed.anna, bed.berta}));
        QVERIFY(read.team.substitutes.isEmpty());
        QCOMPARE(read.team.Name, read.WbName);
        QCOMPARE(read.team.ID, 0);
        QCOMPARE(number, 0);
        // The other team's row as that program stored it, its best result
        // not overwritten by the sheet's.
        QCOMPARE(textsElsewhere(path, "SELECT * FROM Teams ORDER BY ID;"), teamsBefore);
    }
    QCOMPARE(read.team.ID, number);
    // The editor shows what was saved, and holds it as saved.
    QCOMPARE(editor->editedRecord(), read);
    QVERIFY(!editor->modified());
}

void TestACSheetEdit::unrelatedChangesLeaveTheEditor_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("refreshed");

    QTest::newRow("other team") << "other team" << false;
    QTest::newRow("substitute") << "substitute" << false;
    QTest::newRow("unrelated club") << "unrelated club" << false;
    QTest::newRow("regular athlete") << "regular" << true;
    QTest::newRow("athletes' club") << "club" << true;
}

void TestACSheetEdit::unrelatedChangesLeaveTheEditor()
{
    QFETCH(QString, change);
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    const int other = bed.sheets.entries.team(2, QStringLiteral("Team Beta"), { bed.cora, bed.dora });
    Editor editor(bed.edit(0));
    editor.diszi()->setDiszi(2);
    editor.team()->setCurrentId(bed.team);
    QCOMPARE(editor->editedRecord().team.substitutes, QList<int>({ bed.dora }));
    QSignalSpy refreshes(editor.athletes(), &ComboBoxDelegateTable::valuesChanged);

    if (change == "other team") {
        ACTeamData t;
        QVERIFY(bed.db()->getTeamById(t, other));
        t.Best = 5000;
        QVERIFY(bed.db()->updateTeam(t));
    } else if (change == "substitute" || change == "regular") {
        Athlete a;
        QVERIFY(bed.db()->getAthlete(a, change == "regular" ? bed.berta : bed.dora));
        a.setVorname(QStringLiteral("Neu"));
        QVERIFY(bed.db()->updateAthlete(a));
    } else {
        Club c;
        QVERIFY(bed.db()->getVerein(c, change == "club" ? bed.alpha : bed.gamma, false));
        c.setName(QStringLiteral("Neu"));
        QVERIFY(bed.db()->updateVerein(c));
    }
    QFETCH(bool, refreshed);
    QCOMPARE(!refreshes.isEmpty(), refreshed);
    QCOMPARE(recorder.prompts.size(), 0);
}

void TestACSheetEdit::teamChangeTakesBestPerformanceOnly()
{
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    Editor editor(bed.edit(0));
    editor.diszi()->setDiszi(2);
    editor.team()->setCurrentId(bed.team);
    ACTeamData t;
    QVERIFY(bed.db()->getTeamById(t, bed.team));
    t.Best = 12345;
    t.BestOrt = QStringLiteral("Erfurt");
    t.BestDatum = QDate(2024, 5, 4);
    t.setName(QStringLiteral("Anderer Name"));
    t.ageClass = 7;
    QVERIFY(bed.db()->updateTeam(t));
    const ACTeamData& mine = editor->editedRecord().team;
    QCOMPARE(mine.Best, quint16(12345));
    QCOMPARE(mine.BestOrt, QStringLiteral("Erfurt"));
    QCOMPARE(mine.BestDatum, QDate(2024, 5, 4));
    QCOMPARE(mine.Name, QStringLiteral("Team Alpha"));
    QCOMPARE(editor.child<JorvDecimalBox>("bestPoints")->text(), QStringLiteral("123,45"));
}

// ---------------------------------------------------------------------------
// Best points

// An empty box is no best points, as the record's 0: the box opens empty
// for them, and emptying it stores 0.
void TestACSheetEdit::bestPointsEmptyAreNone()
{
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    const int id = bed.single(QStringLiteral("Anna Alt"), { A });
    {
        Editor editor(bed.edit(id));
        editor.child<JorvDecimalBox>("bestPoints")->setValue(655.35);
        QVERIFY(editor->save());
    }
    QCOMPARE(int(bed.stored(id).team.Best), 65535);

    Editor editor(bed.edit(id));
    editor->show();
    QVERIFY(!editor->modified());
    auto* best = editor.child<JorvDecimalBox>("bestPoints");
    QCOMPARE(best->text(), QStringLiteral("655,35"));
    QApplication::setActiveWindow(editor.editor);
    best->setFocus(Qt::TabFocusReason);
    QTest::keyClick(best, Qt::Key_Backspace);
    QTest::keyClick(best, Qt::Key_Tab);
    QCOMPARE(best->text(), QString());
    QVERIFY(!best->showsRefusal());
    QCOMPARE(int(editor->editedRecord().team.Best), 0);
    QVERIFY(editor->save());
    QVERIFY(recorder.prompts.isEmpty());
    QCOMPARE(int(bed.stored(id).team.Best), 0);

    Editor again(bed.edit(id));
    QCOMPARE(again.child<JorvDecimalBox>("bestPoints")->text(), QString());
    QVERIFY(!again->modified());
}

void TestACSheetEdit::bestDateTyped()
{
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    const int id = bed.single(QStringLiteral("Anna Alt"), { A });
    const QDate storedBefore = bed.stored(id).team.BestDatum;
    Editor editor(bed.edit(id));
    editor->show();
    QApplication::setActiveWindow(editor.editor);
    auto* date = editor.child<JorvDateEdit>("bestDate");
    date->setFocus(Qt::TabFocusReason);
    QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(date, QStringLiteral("4.5.2019"));
    QCOMPARE(editor->editedRecord().team.BestDatum, QDate(2019, 5, 4));
    // A wrong date typed over it stays in the field to correct; the record
    // keeps its day.
    QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(date, QStringLiteral("31.02.2019"));
    QVERIFY(recorder.prompts.isEmpty());
    QVERIFY(date->showsRefusal());
    QCOMPARE(editor->editedRecord().team.BestDatum, QDate(2019, 5, 4));
    QVERIFY(editor->modified());

    // Saving refuses, names the field and stores nothing.
    QVERIFY(!editor->save());
    QCOMPARE(recorder.prompts.size(), 1);
    QCOMPARE(recorder.prompts.first().title, QStringLiteral("Wertungsbogen"));
    QVERIFY(recorder.prompts.first().text.startsWith(
        QStringLiteral("Im Feld <b>Datum der persönlichen Bestleistung</b> steht kein Datum")));
    QVERIFY(date->hasFocus());
    QCOMPARE(bed.stored(id).team.BestDatum, storedBefore);
    // Escape: the day taken before is stored.
    QTest::keyClick(date, Qt::Key_Escape);
    QVERIFY(editor->save());
    QCOMPARE(bed.stored(id).team.BestDatum, QDate(2019, 5, 4));
}

// A sheet without best date shows an empty field: the first date typed,
// wherever the click put the cursor, is its best date; the field emptied and
// left is no best date again, stored as none.
void TestACSheetEdit::bestDateEmptyWithoutOne()
{
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    const int id = bed.single(QStringLiteral("Anna Alt"), { A });
    QVERIFY(bed.stored(id).team.BestDatum.isNull());
    Editor editor(bed.edit(id));
    editor->show();
    QApplication::setActiveWindow(editor.editor);
    auto* date = editor.child<JorvDateEdit>("bestDate");
    QLineEdit* text = date->findChild<QLineEdit*>();
    QCOMPARE(text->text(), QString());
    QVERIFY(!editor->modified());

    QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, text->rect().center());
    QTest::keyClicks(date, QStringLiteral("4.5.2019"));
    QCOMPARE(editor->editedRecord().team.BestDatum, QDate(2019, 5, 4));
    QVERIFY(editor->save());
    QCOMPARE(bed.stored(id).team.BestDatum, QDate(2019, 5, 4));

    pressKeys(date, QStringLiteral("SelectAll Backspace Tab"));
    QVERIFY(!date->holdsTyped());
    QVERIFY(editor->editedRecord().team.BestDatum.isNull());
    QVERIFY(editor->save());
    QVERIFY(bed.stored(id).team.BestDatum.isNull());
    QVERIFY(recorder.prompts.isEmpty());
}

void TestACSheetEdit::typedBestDateStaysThroughUpdates()
{
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    const int id = bed.single(QStringLiteral("Anna Alt"), { A });
    Editor editor(bed.edit(id));
    editor->show();
    auto* date = editor.child<JorvDateEdit>("bestDate");
    date->setFocus(Qt::TabFocusReason);
    QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(date, QStringLiteral("4.5.2019"));
    QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(date, QStringLiteral("12.05.20"));
    // Anna changed elsewhere refreshes the editor; the text typed stays.
    Athlete anna;
    QVERIFY(bed.db()->getAthlete(anna, bed.anna));
    anna.setOrt(QStringLiteral("Halle"));
    QVERIFY(bed.db()->updateAthlete(anna));
    QCOMPARE(date->typedText(), QStringLiteral("12.05.20"));
    QVERIFY(editor->modified());
    // Undo drops it with every other input.
    editor->undoAll();
    QVERIFY(date->typedText().isEmpty());
    QVERIFY(!editor->modified());
    QVERIFY(recorder.prompts.isEmpty());
}

// ---------------------------------------------------------------------------
// Printing

void TestACSheetEdit::printFollowsTheChosenForm_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("landscape");
    QTest::newRow("Wertungsbogen") << 0 << false;
    QTest::newRow("Trainingsbogen") << 1 << true;
}

void TestACSheetEdit::printFollowsTheChosenForm()
{
    QFETCH(int, action);
    QFETCH(bool, landscape);
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    const int id = bed.single(QStringLiteral("Anna Alt"), { A, B });
    Editor editor(bed.edit(id));
    const QString pdf = tempFilePath(QStringLiteral("sheet.pdf"));
    recorder.queueAction(action);
    recorder.queueDialog([pdf](QDialog& dialog) {
        qobject_cast<QPrintDialog*>(&dialog)->printer()->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    recorder.queueAnswer(QMessageBox::Save, pdf);
    editor->print();

    const UserPrompt& form = recorder.prompts.at(0);
    QCOMPARE(form.text, QStringLiteral("Welches Formular ?"));
    QCOMPARE(form.icon, int(QMessageBox::Question));
    QCOMPARE(form.buttons, int(QMessageBox::NoButton));
    QCOMPARE(form.actions.size(), 2);
    QCOMPARE(form.actions.at(0).text, QStringLiteral("Wertungsbogen"));
    QCOMPARE(form.actions.at(1).text, QStringLiteral("Trainingsbogen"));
    QCOMPARE(editor->trainingForm(), landscape);
    QCOMPARE(recorder.dialogs.size(), 1);
    QVERIFY(pdfPageCount(pdf) >= 1);
    const QSizeF page = pdfPageSize(pdf);
    QVERIFY(page.isValid());
    QCOMPARE(page.width() > page.height(), landscape);
}

void TestACSheetEdit::previewFollowsTheChosenForm()
{
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    const int id = bed.single(QStringLiteral("Anna Alt"), { A });
    Editor editor(bed.edit(id));
    for (int action : { 1, 0 }) {
        QPageLayout::Orientation shown = QPageLayout::Portrait;
        int pages = 0;
        recorder.queueAction(action);
        recorder.queueDialog([&shown, &pages](QDialog& dialog) {
            auto* view = dialog.findChild<QPrintPreviewWidget*>();
            view->updatePreview();
            pages = view->pageCount();
            shown = view->orientation() == QPrinter::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
            return int(QDialog::Accepted);
        });
        QPushButton* previewButton = editor.printButton(true);
        QVERIFY(previewButton);
        previewButton->click();
        QCOMPARE(recorder.prompts.last().text, QStringLiteral("Welches Formular ?"));
        QVERIFY(pages >= 1);
        QCOMPARE(shown, action == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    }
}

void TestACSheetEdit::printTakesTypedBestDate_data()
{
    QTest::addColumn<bool>("preview");
    QTest::addColumn<QString>("keys");     // typed over the whole best date
    QTest::addColumn<QDate>("printed");    // invalid: refused, nothing printed
    for (const bool preview : { false, true }) {
        const char* way = preview ? "preview" : "print";
        QTest::addRow("%s, year unfinished", way) << preview << "12.05.20" << QDate();
        QTest::addRow("%s, 31 February", way) << preview << "31.02.2019" << QDate();
        // Typed text that is a date, not yet taken: an editing key made it.
        QTest::addRow("%s, a date left by an editing key", way) << preview << "14.5.2019 Home Delete"
                                                                << QDate(2019, 5, 4);
    }
}

void TestACSheetEdit::printTakesTypedBestDate()
{
    QFETCH(bool, preview);
    QFETCH(QString, keys);
    QFETCH(QDate, printed);
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    const int id = bed.single(QStringLiteral("Anna Alt"), { A });
    Editor editor(bed.edit(id));
    editor->show();
    QApplication::setActiveWindow(editor.editor);
    const QDate before = editor->editedRecord().team.BestDatum;
    auto* date = editor.child<JorvDateEdit>("bestDate");
    date->setFocus(Qt::TabFocusReason);
    pressKeys(date, keys);
    const QString typed = date->typedText();
    QVERIFY(!typed.isEmpty());

    PageRecorder pages;
    const QString pdf = tempFilePath(QStringLiteral("sheet.pdf"));
    recorder.queueAction(0);
    recorder.queueDialog([preview, &pages, pdf](QDialog& dialog) {
        if (preview)
            QMetaObject::invokeMethod(&dialog, "paintRequested", Qt::DirectConnection, Q_ARG(QPrinter*, &pages));
        else
            qobject_cast<QPrintDialog*>(&dialog)->printer()->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    // The PDF's file name, asked for after the print dialog.
    if (!preview)
        recorder.queueAnswer(QMessageBox::Save, pdf);
    QPushButton* button = editor.printButton(preview);
    QVERIFY(button);
    button->click();

    if (!printed.isValid()) {
        // Refused as by saving: the field is named, nothing is printed and
        // the text stays to correct.
        QCOMPARE(recorder.prompts.size(), 1);
        QCOMPARE(recorder.prompts.first().title, QStringLiteral("Wertungsbogen"));
        QVERIFY(recorder.prompts.first().text.startsWith(
            QStringLiteral("Im Feld <b>Datum der persönlichen Bestleistung</b> steht kein Datum")));
        QVERIFY(recorder.dialogs.isEmpty());
        QVERIFY(pages.pages.isEmpty());
        QCOMPARE(date->typedText(), typed);
        QVERIFY(date->hasFocus());
        QCOMPARE(editor->editedRecord().team.BestDatum, before);
        return;
    }
    // Taken first, then the form chosen and the sheet printed with that day.
    QCOMPARE(recorder.prompts.size(), preview ? 1 : 2);
    QCOMPARE(recorder.prompts.first().text, QStringLiteral("Welches Formular ?"));
    QCOMPARE(recorder.dialogs.size(), 1);
    QVERIFY(date->typedText().isEmpty());
    QCOMPARE(date->date(), printed);
    QCOMPARE(editor->editedRecord().team.BestDatum, printed);
    if (preview) {
        QVERIFY(pages.pageOf(QStringLiteral("04.05.2019")) >= 0);
        QCOMPARE(pages.pageOf(QStringLiteral("14.05.2019")), -1);
    } else {
        QVERIFY(pdfPageCount(pdf) >= 1);
    }
}

void TestACSheetEdit::printTakesTypedBestPoints_data()
{
    QTest::addColumn<bool>("preview");
    QTest::addColumn<QString>("typed");    // over the whole best points
    QTest::addColumn<QString>("printed");  // empty: refused, nothing printed
    for (const bool preview : { false, true }) {
        const char* way = preview ? "preview" : "print";
        QTest::addRow("%s, a separator", way) << preview << "12|5" << QString();
        QTest::addRow("%s, a letter", way) << preview << "12,5x" << QString();
    }
    QTest::addRow("preview, a point") << true << "12.5" << "12,50";
}

// The sheet prints the best points the box shows; a text that is no number
// stops the print and the preview as it stops a save.
void TestACSheetEdit::printTakesTypedBestPoints()
{
    QFETCH(bool, preview);
    QFETCH(QString, typed);
    QFETCH(QString, printed);
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    const int id = bed.single(QStringLiteral("Anna Alt"), { A });
    Editor editor(bed.edit(id));
    editor->show();
    auto* best = editor.child<JorvDecimalBox>("bestPoints");
    QApplication::setActiveWindow(editor.editor);
    best->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(best, typed);

    PageRecorder pages;
    recorder.queueAction(0);
    recorder.queueDialog([&pages](QDialog& dialog) {
        QMetaObject::invokeMethod(&dialog, "paintRequested", Qt::DirectConnection, Q_ARG(QPrinter*, &pages));
        return int(QDialog::Accepted);
    });
    QPushButton* button = editor.printButton(preview);
    QVERIFY(button);
    button->click();

    if (printed.isEmpty()) {
        QCOMPARE(recorder.prompts.size(), 1);
        QCOMPARE(recorder.prompts.first().title, QStringLiteral("Wertungsbogen"));
        QVERIFY2(recorder.prompts.first().text.startsWith(
                     QStringLiteral("Im Feld <b>Pers. Bestl</b> steht keine Zahl")),
                 qPrintable(recorder.prompts.first().text));
        QVERIFY(recorder.dialogs.isEmpty());
        QVERIFY(pages.pages.isEmpty());
        QCOMPARE(best->text(), typed);
        QVERIFY(best->hasFocus());
        QCOMPARE(int(editor->editedRecord().team.Best), 0);
        return;
    }
    QCOMPARE(recorder.prompts.first().text, QStringLiteral("Welches Formular ?"));
    QCOMPARE(recorder.dialogs.size(), 1);
    QCOMPARE(best->text(), printed);
    QVERIFY(pages.pageOf(printed) >= 0);
}

// An editor closed and kept for the next entry of an import: the entry it
// saved last, changed or removed elsewhere meanwhile, brings no box and is
// not stored again.
void TestACSheetEdit::keptSheetEditorFollowsNothing_data()
{
    QTest::addColumn<bool>("removed");
    QTest::newRow("entry changed elsewhere") << false;
    QTest::newRow("entry removed elsewhere") << true;
}

void TestACSheetEdit::keptSheetEditorFollowsNothing()
{
    QFETCH(bool, removed);
    Bed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;
    ACCompetitorData record = SheetBed::entry(1, 7, {A});
    record.setAthlete(0, bed.anna);
    record.ID = -2; // the import's temporary ID
    ACCompetitorSheet imported(bed.db(), record, bed.rules(), Competition());
    Editor kept(new ACSheetEdit(&imported));
    kept->show();
    QVERIFY(kept->save());
    kept->hide();
    kept->releaseImported();
    const int id = imported.competitor.ID;
    QVERIFY(id > 0);
    const int stored = bed.db()->countStarters();
    if (removed) {
        QVERIFY(bed.db()->deleteStarter(id));
    } else {
        ACCompetitorData changed = imported.competitor;
        changed.setName(QStringLiteral("Anders"));
        QVERIFY(bed.db()->updateACCompetitor(changed));
    }
    QCoreApplication::processEvents();
    QVERIFY2(recorder.prompts.isEmpty(), qPrintable(recorder.prompts.value(0).text));
    QCOMPARE(bed.db()->countStarters(), stored - (removed ? 1 : 0));
    QVERIFY(kept.editor);
}

JORV_TEST_MAIN(TestACSheetEdit)

} // namespace tst_acsheetedit
#include "tst_acsheetedit.moc"
