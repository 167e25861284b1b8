// The rules search over a small rules file: the stand-alone window with its
// discipline chooser, number and text fields and the explanation of a
// pressed exercise; the form of the score-sheet editor with its points range
// and the two filters against the sheet; the points range typed with a
// comma or a point under any system language, kept through the window
// redrawn, a text that is no number stopping the search; a failing query.
#include "editors/reglementviewer.h"
#include "core/programfolder.h"
#include "editors/disziplinartselector.h"
#include "editors/reglementbrowser.h"
#include "editors/uebungviewer.h"
#include "frame/jorvdecimalbox.h"
#include "decimaltyping.h"
#include "rulesbed.h"
#include "rulesfixture.h"
#include "sheets/accompetitorsheet.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QtTest>
#include "testmain.h"

#include <memory>

namespace tst_reglementviewer {

namespace {

// Reads the first column of the tree in the order shown, so comparing with a list of codes checks
// the sorting as well as the matches.
QStringList listed(const ReglementViewer& viewer)
{
    QStringList out;
    const UebungViewer* tree = viewer.uebungViewer();
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out << tree->topLevelItem(i)->text(0);
    return out;
}

// Returns null when the form has no field of that name. The tests use this to check which fields a
// form leaves out.
QLineEdit* edit(const ReglementViewer& viewer, const char* name)
{
    return viewer.findChild<QLineEdit*>(QLatin1String(name));
}

JorvDecimalBox* points(const ReglementViewer& viewer, const char* name)
{
    return viewer.findChild<JorvDecimalBox*>(QLatin1String(name));
}

// Types into the points box as into a fresh field.
void typePoints(const ReglementViewer& viewer, const char* name, const QString& text)
{
    // Nothing is cleared first: the text is added to what the box holds, so this suits a box that
    // has not been typed into yet.
    QTest::keyClicks(points(viewer, name), text);
}

// Clears the field, types and presses the search button. With an empty text it simply searches
// with the field empty.
void typeAndSearch(ReglementViewer& viewer, const char* field, const QString& text)
{
    QLineEdit* line = edit(viewer, field);
    line->clear();
    QTest::keyClicks(line, text);
    viewer.findChild<QPushButton*>(QStringLiteral("searchButton"))->click();
}

// What a search without number, text or bounds lists for discipline 1, in the sorted order of the
// tree.
const QStringList singlesAll{ "", "1001a", "1002b", "1003c", "1004a", "1005a", "1006a", "1101a", "1101b", "1102a",
                              "1103a", "1104a", "1105a", "1106a", "1107a", "1108a", "1109a", "1110a" };

} // namespace

class TestReglementViewer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void standAloneWindow();
    void standAloneSearch_data();
    void standAloneSearch();
    void explanation();
    void embeddedForm();
    void pointsRange_data();
    void pointsRange();
    void thinning_data();
    void thinning();
    void withoutRules();
    void failingQueryKeepsList();
    void pointsTyped_data();
    void pointsTyped();
    void pointsThroughTheWindow_data();
    void pointsThroughTheWindow();

private:
    QString rulesPath;
    // Built anew for each test and data row; the tests hand out pointers to its databases.
    std::unique_ptr<SheetBed> bed;
};

void TestReglementViewer::initTestCase()
{
    // One rules file serves all tests through rulesPath. The test that damages its rules creates a
    // file of its own for that.
    rulesPath = createExerciseRules(tempFilePath(QStringLiteral("Reglement.ldb")));
    QVERIFY(!rulesPath.isEmpty());
    // The browser's rules text: the anchor 1102a lies far down.
    QByteArray html = "<html><body><p><a name=\"1001a\"></a>1001a</p>";
    // 200 lines put 1102a well below the visible part, so explanation() can recognise the jump by
    // a scroll position above 0.
    for (int i = 0; i < 200; ++i)
        html += "<p>Zeile</p>";
    html += "<p><a name=\"1102a\"></a>1102a</p>";
    for (int i = 0; i < 200; ++i)
        html += "<p>Zeile</p>";
    QVERIFY(writeTestFile(languagePath(QStringLiteral("DE/Reglement.html")), html + "</body></html>"));
}

void TestReglementViewer::init()
{
    // cleanup() has already let go of the previous bed. Otherwise the new one would be built while
    // the old one still existed.
    bed.reset(new SheetBed(rulesPath));
    QVERIFY(bed->ok);
}

void TestReglementViewer::cleanup()
{
    // The viewers are local to the test functions and gone by now, so no viewer outlives the
    // databases it was given.
    bed.reset();
}

void TestReglementViewer::standAloneWindow()
{
    // Given a rules database instead of a sheet, the viewer builds its stand-alone form, with a
    // chooser and browser of its own.
    ReglementViewer viewer(nullptr, &bed->rules);
    QVERIFY(viewer.isWindow());
    QCOMPARE(viewer.windowTitle(), QStringLiteral("Kavoline-Qt (Reglement - Suche)"));
    QVERIFY(!viewer.windowIcon().isNull());
    QCOMPARE(viewer.minimumWidth(), 640);
    QVERIFY(viewer.browser());
    QCOMPARE(viewer.browser()->toolTip(),
             QStringLiteral("Hier wird die Erklärung der ausgewählten Übung angezeigt"));
    QVERIFY(viewer.uebungViewer()->isSortingEnabled());
    QCOMPARE(edit(viewer, "numberEdit")->maxLength(), 6);
    QCOMPARE(edit(viewer, "textEdit")->maxLength(), 32);
    // The filters against the sheet and the points range belong to the form for the score-sheet
    // editor.
    QVERIFY(!viewer.findChild<QCheckBox*>());
    QVERIFY(!points(viewer, "minimumEdit"));

    // The discipline chooser as radio buttons, on discipline 1: the window
    // opens with the singles' exercises (the row without valid code first).
    auto* chooser = viewer.findChild<DisziplinArtSelector*>();
    QVERIFY(chooser);
    QVERIFY(chooser->buttonGroup());
    QCOMPARE(chooser->currentDiszi(), 1);
    QCOMPARE(listed(viewer), singlesAll);

    // Another discipline searches at once.
    chooser->buttonGroup()->buttons().at(1)->click();
    QCOMPARE(chooser->currentDiszi(), 2);
    // Comparing the start and the size is enough to show that the pairs' list replaced the
    // singles.
    QCOMPARE(listed(viewer).mid(0, 3), (QStringList{ "2001a", "2002a", "2003a" }));
    QCOMPARE(listed(viewer).size(), 31);
}

void TestReglementViewer::standAloneSearch_data()
{
    QTest::addColumn<int>("discipline");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("codes");

    // Discipline 2 is chosen, yet codes of discipline 1 are found. 1110a is missing because it
    // starts with 111, not with 110.
    QTest::newRow("number prefix beats the discipline")
        << 2 << "110" << ""
        << QStringList{ "1101a", "1101b", "1102a", "1103a", "1104a", "1105a", "1106a", "1107a", "1108a", "1109a" };
    QTest::newRow("whole number") << 1 << "1101b" << "" << QStringList{ "1101b" };
    QTest::newRow("text") << 1 << "" << "reitsitz" << QStringList{ "1001a" };
    QTest::newRow("text in the discipline") << 2 << "" << "Reitsitz" << QStringList{ "2001a" };
    // Both conditions have to hold. The number alone would bring 1101a to 1110a; the text leaves
    // 1101b.
    QTest::newRow("number and text") << 1 << "11" << "1 b" << QStringList{ "1101b" };
    // A search that finds nothing empties the list, whereas a query that fails keeps the old one,
    // as failingQueryKeepsList() shows.
    QTest::newRow("nothing found") << 1 << "" << "gibt es nicht" << QStringList();
}

void TestReglementViewer::standAloneSearch()
{
    QFETCH(int, discipline);
    QFETCH(QString, number);
    QFETCH(QString, text);
    QFETCH(QStringList, codes);

    ReglementViewer viewer(nullptr, &bed->rules);
    // Set before the typing, so the search started by Return already uses the row's discipline.
    viewer.findChild<DisziplinArtSelector*>()->setDiszi(discipline);
    QTest::keyClicks(edit(viewer, "numberEdit"), number);
    QTest::keyClicks(edit(viewer, "textEdit"), text);
    // Enter in either field searches.
    QTest::keyClick(edit(viewer, text.isEmpty() ? "numberEdit" : "textEdit"), Qt::Key_Return);
    QCOMPARE(listed(viewer), codes);
}

void TestReglementViewer::explanation()
{
    ReglementViewer viewer(nullptr, &bed->rules);
    viewer.resize(700, 600);
    viewer.show();
    // Item positions and scroll bars are only dependable once the window is laid out on the
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    ReglementBrowser* browser = viewer.browser();
    QCOMPARE(browser->textView()->source(), QUrl::fromLocalFile(languagePath(QStringLiteral("DE/Reglement.html"))));

    // Pressing an exercise scrolls the rules text to its anchor.
    UebungViewer* tree = viewer.uebungViewer();
    const QList<QTreeWidgetItem*> items = tree->findItems(QStringLiteral("1102a"), Qt::MatchExactly, 0);
    QCOMPARE(items.size(), 1);
    // The item has to be scrolled into view first, because the click below needs a point inside
    // the viewport.
    tree->scrollToItem(items.first());
    const QPoint at = tree->visualItemRect(items.first()).center();
    // Item views receive the mouse through their viewport, so the events go there and not to the
    // tree itself.
    QTest::mousePress(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTRY_VERIFY(browser->textView()->verticalScrollBar()->value() > 0);
}

void TestReglementViewer::embeddedForm()
{
    ACCompetitorSheet sheet(&bed->entries.db, &bed->rules, Competition());
    // Declared before the chooser and viewer it is the parent of. Locals are destroyed in reverse
    // order, so both children are gone before the editor, which would otherwise try to delete
    // objects on the stack.
    QWidget editor;
    DisziplinArtSelector chooser(&editor, bed->rules.getDisziplinen(), 1, true);
    ReglementViewer viewer(&editor, &sheet, &chooser);
    QVERIFY(!viewer.isWindow());
    QCOMPARE(viewer.frameShape(), QFrame::Box);
    QCOMPARE(viewer.lineWidth(), 2);
    QVERIFY(!viewer.browser());
    QVERIFY(!edit(viewer, "numberEdit"));
    // Up to 99,99 points with two decimals; empty, no bound.
    for (const char* name : { "minimumEdit", "maximumEdit" }) {
        JorvDecimalBox* box = points(viewer, name);
        QVERIFY(box);
        QCOMPARE(box->maximum(), 99.99);
        QCOMPARE(box->decimals(), 2);
        QCOMPARE(box->text(), QString());
    }
    QCOMPARE(viewer.findChild<QCheckBox*>(QStringLiteral("notOnSheet"))->text(),
             QStringLiteral("Übung nicht im Wertungsbogen"));
    QCOMPARE(viewer.findChild<QCheckBox*>(QStringLiteral("groupNotOnSheet"))->text(),
             QStringLiteral("Übungsgruppe nicht im Wertungsbogen"));

    // Built without a search; pressing an exercise explains nothing.
    QVERIFY(listed(viewer).isEmpty());
    // The text need not be a whole name: "Übung 1" brings three exercises.
    typeAndSearch(viewer, "textEdit", QStringLiteral("Übung 1"));
    QCOMPARE(listed(viewer), (QStringList{ "1101a", "1101b", "1110a" }));
    // This form has no browser to show an explanation in; the call just has to return.
    viewer.erleuterung(QStringLiteral("1101a"));

    // The discipline follows the editor's chooser.
    chooser.setDiszi(2);
    typeAndSearch(viewer, "textEdit", QStringLiteral("Reitsitz"));
    QCOMPARE(listed(viewer), QStringList{ "2001a" });
}

void TestReglementViewer::pointsRange_data()
{
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<QString>("maximum");
    QTest::addColumn<QStringList>("codes");

    QTest::newRow("no bounds") << "" << "" << singlesAll;
    // 1006a holds its points as the text "5,6", which SQLite ranks above
    // every number.
    QTest::newRow("minimum only") << "8,8" << "" << QStringList{ "1006a", "1108a", "1109a", "1110a" };
    // This bound is typed with a point and the others with a comma; both marks have to work. 1006a
    // is missing here for the same reason that it appears above: its text ranks above the number
    // 1.5.
    QTest::newRow("maximum only") << "" << "1.5" << QStringList{ "", "1005a", "1101a", "1101b" };
    QTest::newRow("both, ends included") << "3,5" << "4,4" << QStringList{ "1001a", "1002b", "1104a" };
}

void TestReglementViewer::pointsRange()
{
    QFETCH(QString, minimum);
    QFETCH(QString, maximum);
    QFETCH(QStringList, codes);

    ACCompetitorSheet sheet(&bed->entries.db, &bed->rules, Competition());
    DisziplinArtSelector chooser(nullptr, bed->rules.getDisziplinen(), 1, true);
    // The sheet, not the parent, decides on the form: even without a parent this viewer has the
    // points fields.
    ReglementViewer viewer(nullptr, &sheet, &chooser);
    typePoints(viewer, "minimumEdit", minimum);
    typePoints(viewer, "maximumEdit", maximum);
    // The box still shows the text as typed, "8,8" for example, and has not filled it up to two
    // decimals.
    QCOMPARE(points(viewer, "minimumEdit")->text(), minimum);
    // An empty text sets no condition, so the bounds alone pick the exercises.
    typeAndSearch(viewer, "textEdit", QString());
    QCOMPARE(listed(viewer), codes);
}

void TestReglementViewer::thinning_data()
{
    QTest::addColumn<QStringList>("sheetCodes");
    QTest::addColumn<bool>("exercise");
    QTest::addColumn<bool>("group");
    QTest::addColumn<QStringList>("codes");

    // The empty entry stands for a row of the sheet without an exercise; it must not filter
    // anything out.
    const QStringList onSheet{ "1101a", QString(), "1103a" };
    const QStringList found{ "1101a", "1101b", "1102a", "1103a" };
    QTest::newRow("no box: the sheet is ignored") << onSheet << false << false << found;
    // The codes on the sheet are dropped one by one: 1101a and 1103a go, while 1101b stays
    // although it shares the number 1101.
    QTest::newRow("exercise") << onSheet << true << false << QStringList{ "1101b", "1102a" };
    // Here the number without its letter counts, so 1101a on the sheet removes 1101b too. That
    // already covers the exercise filter, which is why both boxes together give the same list.
    QTest::newRow("group") << onSheet << false << true << QStringList{ "1102a" };
    QTest::newRow("both") << onSheet << true << true << QStringList{ "1102a" };
    // Without codes on the sheet there is nothing to compare with, and the boxes, though checked,
    // leave the list whole.
    QTest::newRow("sheet without codes") << QStringList() << true << true << found;
}

void TestReglementViewer::thinning()
{
    QFETCH(QStringList, sheetCodes);
    QFETCH(bool, exercise);
    QFETCH(bool, group);
    QFETCH(QStringList, codes);

    ACCompetitorSheet sheet(&bed->entries.db, SheetBed::entry(1, 3, sheetCodes), &bed->rules, Competition());
    DisziplinArtSelector chooser(nullptr, bed->rules.getDisziplinen(), 1, true);
    ReglementViewer viewer(nullptr, &sheet, &chooser);
    viewer.findChild<QCheckBox*>(QStringLiteral("notOnSheet"))->setChecked(exercise);
    viewer.findChild<QCheckBox*>(QStringLiteral("groupNotOnSheet"))->setChecked(group);
    // Together with the text, the range from 1,1 to 4,0 brings the four exercises of the list
    // called found; the boxes then thin it out.
    typePoints(viewer, "maximumEdit", QStringLiteral("4,0"));
    typePoints(viewer, "minimumEdit", QStringLiteral("1,1"));
    typeAndSearch(viewer, "textEdit", QStringLiteral("Übung"));
    QCOMPARE(listed(viewer), codes);
    // The sheet stays as it was.
    QCOMPARE(sheet.competitor.figure(0), sheetCodes.value(0));
}

void TestReglementViewer::withoutRules()
{
    // No rules database and no chooser: the search leaves the list alone.
    ACCompetitorSheet sheet(&bed->entries.db, nullptr, Competition());
    ReglementViewer viewer(nullptr, &sheet, nullptr);
    ACFigureList one;
    Uebung u;
    u.code = FigureCode(QStringLiteral("1001a"));
    one << u;
    // Puts one exercise into the tree by hand. With an empty tree, a search that cleared the list
    // could not be told from one that left it alone.
    viewer.uebungViewer()->ListChanged(one);
    typeAndSearch(viewer, "textEdit", QStringLiteral("x"));
    QCOMPARE(listed(viewer), QStringList{ "1001a" });
}

void TestReglementViewer::failingQueryKeepsList()
{
    // A separate file, because the table is dropped below and the shared rules file has to stay
    // whole for the other tests.
    const QString path = createExerciseRules(tempFilePath(QStringLiteral("Broken.ldb")));
    ReglementDB broken;
    QVERIFY(broken.open(path, true));
    ReglementViewer viewer(nullptr, &broken);
    // The window searches as it opens, so the list is full before the rules are damaged.
    QCOMPARE(listed(viewer), singlesAll);

    // The table goes while the viewer has the database open, so the next query fails.
    QVERIFY(execOnFile(path, { QStringLiteral("DROP TABLE uebungen;") }));
    DebugLog log;
    typeAndSearch(viewer, "textEdit", QStringLiteral("Reitsitz"));
    QCOMPARE(listed(viewer), singlesAll);
    // The log shows the discipline, the text and the two bounds; 0.00 stands for no bound.
    QVERIFY(log.has(QStringLiteral("ReglementViewer::suchen:  1 Reitsitz 0.00 0.00")));
    QVERIFY(!broken.lastError.isEmpty());
    QVERIFY(log.has(QStringLiteral("ERROR selecting Übungen: ") + broken.lastError));
}

void TestReglementViewer::pointsTyped_data()
{
    addDecimalTypingColumns();
    // A meant value of -1 marks a text that has to be refused. Besides the common ways of typing
    // 2.5 and 45.3, the rows try a wrong separator, the upper limit 99,99 and 100, which lies
    // beyond it.
    const QList<DecimalTyped> texts = everyBoxTyping(2.5, 45.3)
                                      + QList<DecimalTyped>{ { QStringLiteral("12|5"), -1 },
                                                             { QStringLiteral("99,99"), 99.99 },
                                                             { QStringLiteral("100"), -1 } };
    // The name is the field's label. pointsTyped() picks the box by it and expects it again in the
    // message.
    addDecimalTypingRows(QStringLiteral("Mindestpunkte"), texts);
    addDecimalTypingRows(QStringLiteral("Höchstpunkte"), texts);
}

// A bound typed with either mark is the points meant; any other text stays,
// refused, and the search stops naming the field.
void TestReglementViewer::pointsTyped()
{
    QFETCH(QString, box);
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(double, meant);
    // Set before the viewer is built, so the boxes are created under the row's language, and kept
    // to the end of the test.
    const SystemLanguage language(locale);
    PromptRecorder recorder;
    ACCompetitorSheet sheet(&bed->entries.db, &bed->rules, Competition());
    DisziplinArtSelector chooser(nullptr, bed->rules.getDisziplinen(), 1, true);
    ReglementViewer viewer(nullptr, &sheet, &chooser);
    viewer.setWindowTitle(QStringLiteral("Wertungsbogen"));
    // Without a shown window the field could not get the keyboard focus that is checked at the
    // end.
    viewer.show();
    const bool minimum = box == QLatin1String("Mindestpunkte");
    JorvDecimalBox* field = points(viewer, minimum ? "minimumEdit" : "maximumEdit");
    typeIntoDecimalBox(field, typed);
    QVERIFY_DECIMAL_ENDED(field, typed, meant, 0.0);
    // Leaving a refused text in the box brings no message by itself; the user hears of it when
    // searching.
    QVERIFY(recorder.prompts.isEmpty());

    DebugLog log;
    viewer.findChild<QPushButton*>(QStringLiteral("searchButton"))->click();
    if (meant >= 0) {
        // 2.5 typed as the minimum is logged as "2.50 0.00", as the maximum "0.00 2.50".
        // QString::arg writes a point here whatever the system language, so one expected text fits
        // all rows.
        const QString bounds = minimum ? QStringLiteral("%1 0.00").arg(meant, 0, 'f', 2)
                                       : QStringLiteral("0.00 %1").arg(meant, 0, 'f', 2);
        QVERIFY2(log.has(QStringLiteral("ReglementViewer::suchen:  1  ") + bounds), qPrintable(log.lines().join('\n')));
        QVERIFY(recorder.prompts.isEmpty());
        return;
    }
    // Refused: nothing searched, the list stays empty, the text to correct.
    QVERIFY(log.lines().filter(QStringLiteral("ReglementViewer::suchen")).isEmpty());
    // This form opens without a search, so an empty list shows that none has run since.
    QVERIFY(listed(viewer).isEmpty());
    QCOMPARE(recorder.prompts.size(), 1);
    QCOMPARE(recorder.prompts.first().title, QStringLiteral("Wertungsbogen"));
    // Only the start of the message is compared; it has to name the field by its label.
    QVERIFY2(recorder.prompts.first().text.startsWith(
                 QStringLiteral("Im Feld <b>%1</b> steht keine Zahl, nach der gesucht werden kann:").arg(box)),
             qPrintable(recorder.prompts.first().text));
    // The focus moves to the refused field and the text stays as typed, so the user can correct it
    // right there.
    QVERIFY(field->hasFocus());
    QCOMPARE(field->text(), typed);
}

void TestReglementViewer::pointsThroughTheWindow_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("typed");    // before the window is redrawn
    QTest::addColumn<QString>("more");     // typed after it
    QTest::addColumn<QString>("bounds");   // logged by the search; empty: refused

    for (const QString& way : windowRedraws()) {
        // Each way of redrawing the window gets two rows. "1" and ",1" join to 1,1 and are
        // searched as 1.10; "1|" and "1" join to "1|1", which is no number and is refused.
        QTest::addRow("%s, typed on", qPrintable(way)) << way << "1" << ",1" << "1.10 0.00";
        QTest::addRow("%s, a separator", qPrintable(way)) << way << "1|" << "1" << "";
    }
}

// A bound typed stays through the window hidden, minimized or behind
// another one; the search takes it, or refuses it.
void TestReglementViewer::pointsThroughTheWindow()
{
    QFETCH(QString, way);
    QFETCH(QString, typed);
    QFETCH(QString, more);
    QFETCH(QString, bounds);
    PromptRecorder recorder;
    ACCompetitorSheet sheet(&bed->entries.db, &bed->rules, Competition());
    DisziplinArtSelector chooser(nullptr, bed->rules.getDisziplinen(), 1, true);
    ReglementViewer viewer(nullptr, &sheet, &chooser);
    viewer.show();
    JorvDecimalBox* field = points(viewer, "minimumEdit");
    // Types the first part, redraws the window and types the rest. A helper cannot end the test
    // function itself, so its answer has to be checked here.
    if (!typeOnThroughRedraw(field, typed, way, more))
        return;
    DebugLog log;
    viewer.findChild<QPushButton*>(QStringLiteral("searchButton"))->click();
    if (!bounds.isEmpty()) {
        QVERIFY(log.has(QStringLiteral("ReglementViewer::suchen:  1  ") + bounds));
        // The search ends the typing: the accepted 1,1 is now shown with both decimals.
        QCOMPARE(field->text(), QStringLiteral("1,10"));
        QVERIFY(recorder.prompts.isEmpty());
        return;
    }
    QCOMPARE(recorder.prompts.size(), 1);
    QVERIFY(recorder.prompts.first().text.startsWith(
        QStringLiteral("Im Feld <b>Mindestpunkte</b> steht keine Zahl, nach der gesucht werden kann:")));
    QVERIFY(field->hasFocus());
    // The refusal is also marked at the field, and both typed parts are still there unchanged.
    QVERIFY(field->showsRefusal());
    QCOMPARE(field->text(), typed + more);
}

JORV_TEST_MAIN(TestReglementViewer)

} // namespace tst_reglementviewer
#include "tst_reglementviewer.moc"
