// The jury score editor: the arithmetic of groups, deductions and result as
// the user types (with the stored decimal separator), the limit of 30
// difficulty entries, the round trip of a stored judgement through the
// boxes, deductions and tactical points typed with a comma or a point under
// any system language, and the wheel over a box without the focus.
#include "model/addressdb.h"
#include "core/jorvprops.h"
#include "decimaltyping.h"
#include "running/handwertungedit.h"
#include "testsupport.h"

#include <QLabel>
#include <QSpinBox>
#include <QtTest>
#include "testmain.h"

namespace tst_handwertungedit {

namespace {

// The search goes down through all children, and each group has its own countLabel, sumLabel and
// titleLabel, so those need the group as parent, not the editor. A missing label gives a text
// naming it, so the comparison fails readably and no null pointer is followed.
QString labelText(const QWidget* parent, const char* name)
{
    const auto* label = parent->findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

// Sets the boxes from the first on, which makes the editor compute as typing does. The list must
// not be longer than the group has boxes; boxes past its end keep their value.
void fill(SchwierigkeitEdit* group, const QList<double>& values)
{
    for (int i = 0; i < values.size(); ++i)
        group->boxes().at(i)->setValue(values.at(i));
}

// A judgement in the percentage form with difficulty entries, tactical
// points in marks 1.. and fault counts in mark 0.
ACJudgementData percentJudgement(const QList<PercentEntry>& entries, const QList<int>& tactical,
                                 const QList<int>& counts)
{
    // The identity, names and times are there to be found again after a round trip. The aborted
    // state differs from what the editor writes, so the change to a final judgement can be seen.
    ACJudgementData j;
    j.ID = 17;
    j.WbID = 4;
    j.WettID = 2;
    j.Startnummer = 103;
    j.Gericht = 2;
    j.State = JudgementAborted;
    j.timeStamp = QDateTime::fromSecsSinceEpoch(1714800000);
    j.Ansager = QStringLiteral("Ansager");
    j.Obmann = QStringLiteral("Obmann");
    j.times.total = 300;
    j.setPercentForm();
    j.setPercentMarks(entries);
    for (int i = 0; i < tactical.size(); ++i) {
        // Points are in hundredths: 50 appears as 0.5 in its box. They start at mark 1 because
        // mark 0 carries the fault counts.
        j.marks[i + 1].tacticalCount = 1;
        j.marks[i + 1].tacticalPoints = quint16(tactical.at(i));
    }
    ACJudgementMark& start = j.marks[0];
    // value() gives 0 for a missing entry, so an empty list of counts means no faults.
    start.X = quint8(counts.value(0));
    start.W = quint8(counts.value(1));
    start.S = quint8(counts.value(2));
    start.O = quint8(counts.value(3));
    // Taken after the four counts are set, since it is worked out from them: counts 1, 2, 0, 1
    // give 20 + 100 + 0 + 200 = 320.
    j.AbzugAusf = start.deduction();
    return j;
}

// Trailing zeros are cut so that an expected list can stop at the last entry with points; zeros
// before it stay, which keeps the position equal to the mark number. Without any points the list
// is empty.
QList<int> tacticalMarks(const ACJudgementData& j)
{
    QList<int> points;
    for (int k = 0; k < ACJudgementData::MarkCount; ++k)
        points << j.marks.at(k).tacticalPoints;
    while (!points.isEmpty() && points.last() == 0)
        points.removeLast();
    return points;
}

} // namespace

// Each test makes its own editor, while the stored properties, among them the decimal separator,
// come from a database made anew by init. No test can therefore leave its separator to the next
// one.
class TestHandwertungEdit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newEditorShowsZeros();
    void arithmetic_data();
    void arithmetic();
    void tooManyEntries();
    void roundTrip();
    void clearingTacticalEntry();
    void emptiedBoxIsInput();
    void typedPoints_data();
    void typedPoints();
    void wheelOnlyWithFocus();

private:
    // Both are owned here: made in init and deleted in cleanup.
    AddressDB* db = nullptr;
    PromptRecorder* prompts = nullptr;
};

void TestHandwertungEdit::init()
{
    prompts = new PromptRecorder;
    db = new AddressDB;
    QVERIFY(db->open(tempFilePath(QStringLiteral("props.ldb")), false));
    // JorvProps works on this database from here on, so it has to be set before an editor is made.
    JorvProps::setDB(db);
}

void TestHandwertungEdit::cleanup()
{
    // A prompt a test did not expect fails it here, with the prompt's text in the message. A test
    // that does expect one has to clear it or catch it with a recorder of its own.
    QVERIFY2(prompts->prompts.isEmpty(), qPrintable(prompts->prompts.value(0).text));
    // Detached before the database is deleted, so that JorvProps keeps no pointer to a deleted
    // object.
    JorvProps::setDB(nullptr);
    delete db;
    db = nullptr;
    delete prompts;
    prompts = nullptr;
}

// No judgement is loaded, so these are the values of a bare editor, and filling its labels must
// not count as a change. Groups 0, 1 and 2 are those of 10, 50 and 100 percent.
void TestHandwertungEdit::newEditorShowsZeros()
{
    HandwertungEdit edit(nullptr);
    for (const char* name : {"difficultyLabel", "executionLabel", "declaredLabel", "tacticalLabel", "totalLabel",
                             "resultLabel", "line0", "line3"})
        QCOMPARE(labelText(&edit, name), QStringLiteral("0,00"));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(labelText(edit.difficultyGroup(i), "countLabel"), QStringLiteral("<b>0</b> Abwertungen"));
        QCOMPARE(labelText(edit.difficultyGroup(i), "sumLabel"), QStringLiteral("0,00"));
    }
    QCOMPARE(labelText(edit.difficultyGroup(0), "titleLabel"), QStringLiteral("<b>10%</b>"));
    QCOMPARE(labelText(edit.tacticalGroup(), "titleLabel"), QStringLiteral("<b>Taktisch</b>"));
    QCOMPARE(labelText(edit.tacticalGroup(), "countLabel"), QStringLiteral("<b>0</b> Aufwertungen"));
    // One group alone can take 30 entries, the limit for all three together, so going over it
    // takes entries in more than one group.
    QCOMPARE(edit.difficultyGroup(2)->boxes().size(), 30);
    QCOMPARE(edit.tacticalGroup()->boxes().size(), 9);
    QVERIFY(!edit.isModified());
}

void TestHandwertungEdit::arithmetic_data()
{
    QTest::addColumn<QList<double>>("group10");
    QTest::addColumn<QList<double>>("group50");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QList<double>>("tactical");
    QTest::addColumn<int>("declared");
    QTest::addColumn<QString>("separator");
    // difficulty, execution, tactical, total deduction, result
    QTest::addColumn<QStringList>("values");
    // group values of 10 % and 50 %, then the count texts of both
    QTest::addColumn<QStringList>("groups");

    // The 10 % group gives 2.0 x 0.1 = 0.20 and the 50 % group 3.0 x 0.5 = 1.50. With 0 declared
    // the result is -1.70: it is not held at zero.
    QTest::newRow("difficulty groups")
        << QList<double>{2.0} << QList<double>{3.0} << QList<int>{0, 0, 0, 0} << QList<double>{} << 0
        << QStringLiteral(",") << QStringList{"1,70", "0,00", "0,00", "1,70", "-1,70"}
        << QStringList{"0,20", "1,50", "<b>1</b> Abwertungen", "<b>1</b> Abwertungen"};
    // Counts 3 and 1 at 0.20 and 1.00 each give 0.60 + 1.00 = 1.60.
    QTest::newRow("execution lines")
        << QList<double>{} << QList<double>{} << QList<int>{3, 0, 1, 0} << QList<double>{} << 0
        << QStringLiteral(",") << QStringList{"0,00", "1,60", "0,00", "1,60", "-1,60"}
        << QStringList{"0,00", "0,00", "<b>0</b> Abwertungen", "<b>0</b> Abwertungen"};
    // The declared points come in hundredths: 42.60 + 0.80 tactical - 3.30 deducted = 40.10. The
    // tactical points raise the result and stay out of the total deduction.
    QTest::newRow("whole result")
        << QList<double>{2.0} << QList<double>{3.0} << QList<int>{3, 0, 1, 0} << QList<double>{0.5, 0.3} << 4260
        << QStringLiteral(",") << QStringList{"1,70", "1,60", "0,80", "3,30", "40,10"}
        << QStringList{"0,20", "1,50", "<b>1</b> Abwertungen", "<b>1</b> Abwertungen"};
    QTest::newRow("stored separator")
        << QList<double>{2.0} << QList<double>{3.0} << QList<int>{3, 0, 1, 0} << QList<double>{0.5, 0.3} << 4260
        << QStringLiteral(".") << QStringList{"1.70", "1.60", "0.80", "3.30", "40.10"}
        << QStringList{"0.20", "1.50", "<b>1</b> Abwertungen", "<b>1</b> Abwertungen"};
    // A tenth at 10 % or 50 % is a hundredth or five; the group sums first.
    QTest::newRow("small values")
        << QList<double>{0.5, 0.3} << QList<double>{0.1} << QList<int>{0, 1, 0, 2} << QList<double>{} << 1000
        << QStringLiteral(",") << QStringList{"0,13", "4,50", "0,00", "4,63", "5,37"}
        << QStringList{"0,08", "0,05", "<b>2</b> Abwertungen", "<b>1</b> Abwertungen"};
    // Boxes at 0 count neither as an entry nor in the sum, wherever they stand: 1.5 and 2.5 make
    // 4.0, a tenth of it is 0.40, and the count is 2. The result is 5.00 + 1.00 - 0.40 = 5.60.
    QTest::newRow("empty boxes between")
        << QList<double>{0.0, 1.5, 0.0, 2.5} << QList<double>{} << QList<int>{0, 0, 0, 0} << QList<double>{0, 1.0}
        << 500 << QStringLiteral(",") << QStringList{"0,40", "0,00", "1,00", "0,40", "5,60"}
        << QStringList{"0,40", "0,00", "<b>2</b> Abwertungen", "<b>0</b> Abwertungen"};
}

void TestHandwertungEdit::arithmetic()
{
    QFETCH(QList<double>, group10);
    QFETCH(QList<double>, group50);
    QFETCH(QList<int>, counts);
    QFETCH(QList<double>, tactical);
    QFETCH(int, declared);
    QFETCH(QString, separator);
    QFETCH(QStringList, values);
    QFETCH(QStringList, groups);

    // Set before the editor is made, so that its labels carry the separator from the first text
    // on.
    QVERIFY(JorvProps::setDezimalSeparation(separator.at(0).toLatin1()));
    HandwertungEdit edit(nullptr);
    ACJudgementData empty;
    // Loading an empty judgement brings in the declared points and gives isModified the state it
    // compares with.
    edit.setJudgement(empty, declared);
    fill(edit.difficultyGroup(0), group10);
    fill(edit.difficultyGroup(1), group50);
    fill(edit.tacticalGroup(), tactical);
    for (int i = 0; i < 4; ++i)
        edit.countBox(i)->setValue(counts.at(i));

    QCOMPARE(labelText(&edit, "difficultyLabel"), values.at(0));
    QCOMPARE(labelText(&edit, "executionLabel"), values.at(1));
    QCOMPARE(labelText(&edit, "tacticalLabel"), values.at(2));
    QCOMPARE(labelText(&edit, "totalLabel"), values.at(3));
    QCOMPARE(labelText(&edit, "resultLabel"), values.at(4));
    QCOMPARE(labelText(edit.difficultyGroup(0), "sumLabel"), groups.at(0));
    QCOMPARE(labelText(edit.difficultyGroup(1), "sumLabel"), groups.at(1));
    QCOMPARE(labelText(edit.difficultyGroup(0), "countLabel"), groups.at(2));
    QCOMPARE(labelText(edit.difficultyGroup(1), "countLabel"), groups.at(3));
    // Hundredths per fault in the order of the count boxes: 0.20, 0.50, 1.00 and 2.00.
    const int weights[4] = {20, 50, 100, 200};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(labelText(&edit, qPrintable(QStringLiteral("line%1").arg(i))),
                 QString::fromLatin1(formatPoints(counts.at(i) * weights[i])));

    ACJudgementData built;
    // The built judgement has to agree with the labels: the same deductions in hundredths, and the
    // counts back in mark 0.
    QVERIFY(edit.judgement(built));
    QCOMPARE(built.State, int(JudgementFinal));
    QVERIFY(built.isPercentForm());
    QCOMPARE(QString::fromLatin1(formatPoints(built.AbzugSchw)), values.at(0));
    QCOMPARE(QString::fromLatin1(formatPoints(built.AbzugAusf)), values.at(1));
    QCOMPARE(int(built.marks.at(0).X), counts.at(0));
    QCOMPARE(int(built.marks.at(0).O), counts.at(3));
    // One filled list or one count other than 0 is enough for the editor to report a change.
    const bool entered = !group10.isEmpty() || !group50.isEmpty() || counts != QList<int>{0, 0, 0, 0}
                         || !tactical.isEmpty();
    QCOMPARE(edit.isModified(), entered);
}

// The limit holds across the groups: thirty entries at 10 % are accepted with 30 x 0.10 = 3.00,
// and one more in the 100 % group is too many.
void TestHandwertungEdit::tooManyEntries()
{
    HandwertungEdit edit(nullptr);
    fill(edit.difficultyGroup(0), QVector<double>(30, 1.0).toList());
    QCOMPARE(labelText(&edit, "difficultyLabel"), QStringLiteral("3,00"));
    edit.difficultyGroup(2)->boxes().at(5)->setValue(4.0);

    QCOMPARE(labelText(&edit, "difficultyLabel"), QStringLiteral("<font color=\"red\">zu viele Wertungen"));
    ACJudgementData built;
    // Over the limit no judgement is built at all, so it cannot be stored with some entries
    // missing.
    QVERIFY(!edit.judgement(built));
    QVERIFY(edit.isModified());

    // Clearing one box is enough to return to 30 entries: 29 x 0.10 + 4.00 = 6.90.
    edit.difficultyGroup(0)->boxes().at(29)->setValue(0);
    QCOMPARE(labelText(&edit, "difficultyLabel"), QStringLiteral("6,90"));
    QVERIFY(edit.judgement(built));
    QCOMPARE(built.AbzugSchw, 690);
}

void TestHandwertungEdit::roundTrip()
{
    HandwertungEdit edit(nullptr);
    const ACJudgementData stored =
        percentJudgement({{10, 2.0}, {100, 4.5}, {10, 1.0}}, {50, 30, 20}, {1, 2, 0, 1});
    edit.setJudgement(stored, 4260);

    QCOMPARE(edit.difficultyGroup(0)->boxes().at(0)->value(), 2.0);
    // The third stored entry lands in the second box of the 10 % group: entries of one percentage
    // close up, whatever stood between them in the stored order.
    QCOMPARE(edit.difficultyGroup(0)->boxes().at(1)->value(), 1.0);
    QCOMPARE(edit.difficultyGroup(0)->boxes().at(2)->value(), 0.0);
    QCOMPARE(edit.difficultyGroup(1)->value(), 0);
    QCOMPARE(edit.difficultyGroup(2)->boxes().at(0)->value(), 4.5);
    QCOMPARE(edit.tacticalGroup()->boxes().at(2)->value(), 0.2);
    QCOMPARE(edit.countBox(1)->value(), 2);
    QCOMPARE(labelText(&edit, "executionLabel"), QStringLiteral("3,20"));
    QCOMPARE(labelText(&edit, "difficultyLabel"), QStringLiteral("4,80"));
    // 42.60 declared + 1.00 tactical - 3.20 execution - 4.80 difficulty = 35.60.
    QCOMPARE(labelText(&edit, "resultLabel"), QStringLiteral("35,60"));

    // The loaded order (10, 100, 10) is written back group by group; the
    // aborted judgement becomes a final one, the rest is kept.
    ACJudgementData built;
    QVERIFY(edit.judgement(built));
    QList<PercentEntry> entries;
    built.percentMarks(entries);
    QCOMPARE(entries, (QList<PercentEntry>{{10, 2.0}, {10, 1.0}, {100, 4.5}}));
    QCOMPARE(built.AbzugSchw, 480);
    QCOMPARE(built.State, int(JudgementFinal));
    // The target was default-constructed, so these values come from the loaded judgement: the
    // editor carries over what it has no box for.
    QCOMPARE(built.ID, 17);
    QCOMPARE(built.Startnummer, 103);
    QCOMPARE(built.Obmann, QStringLiteral("Obmann"));
    QCOMPARE(built.times.total, 300);
    QCOMPARE(tacticalMarks(built), (QList<int>{0, 50, 30, 20}));
    QCOMPARE(int(built.marks.at(3).tacticalCount), 1);
    QVERIFY(edit.isModified()); // the marks moved into group order

    // The marks are in group order now, so loading and reading them back gives the same order and
    // nothing counts as changed.
    edit.setJudgement(built, 4260);
    QVERIFY(!edit.isModified());
}

// A box emptied holds no number: it counts as input, and the check before a
// save refuses it, naming the box; the value stays as it was.
void TestHandwertungEdit::emptiedBoxIsInput()
{
    // This recorder takes the prompt expected here, so the one made in init stays empty for the
    // check in cleanup.
    PromptRecorder recorder;
    HandwertungEdit edit(nullptr);
    edit.setJudgement(percentJudgement({}, {50, 30, 20}, {}), 1000);
    edit.show();
    QVERIFY(!edit.isModified());
    MyDoubleSpinBox* box = edit.tacticalGroup()->boxes().at(2);
    // A widget gets the keyboard focus only in the active window.
    QApplication::setActiveWindow(&edit);
    // Focus by Tab selects the whole text of a spin box, so the single Backspace after it empties
    // the box.
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(box->text(), QString());
    // Text and value part here: the value still says 0.2, so the empty box can be noticed only by
    // its text.
    QCOMPARE(box->value(), 0.2);
    QVERIFY(edit.isModified());
    // The given name leads the field's name in the message, and fields count from 1: box index 2
    // is "Feld 3". The focus stays in the refused box so that it can be corrected at once.
    QVERIFY(!edit.finishTyping(QStringLiteral("Jury 1")));
    QCOMPARE(recorder.prompts.size(), 1);
    QVERIFY2(recorder.prompts.first().text.startsWith(
                 QStringLiteral("Im Feld <b>Jury 1, Taktisch, Feld 3</b> steht keine Zahl")),
             qPrintable(recorder.prompts.first().text));
    QVERIFY(box->hasFocus());
    // Escape shows the value again: nothing typed is left.
    QTest::keyClick(box, Qt::Key_Escape);
    QCOMPARE(box->text(), QStringLiteral("0,2"));
    QVERIFY(!edit.isModified());
}

void TestHandwertungEdit::clearingTacticalEntry()
{
    HandwertungEdit edit(nullptr);
    edit.setJudgement(percentJudgement({}, {50, 30, 20}, {}), 1000);
    QVERIFY(!edit.isModified());
    QCOMPARE(labelText(&edit, "tacticalLabel"), QStringLiteral("1,00"));

    // Clearing the last entry takes its 20 hundredths off the stored 100; the mark itself is back
    // at 0 in the built judgement, not only left out of the label.
    edit.tacticalGroup()->boxes().at(2)->setValue(0);
    QVERIFY(edit.isModified());
    ACJudgementData built;
    QVERIFY(edit.judgement(built));
    QCOMPARE(tacticalMarks(built), (QList<int>{0, 50, 30}));
    QCOMPARE(built.tacticalSum(), 80);
    QCOMPARE(labelText(&edit, "tacticalLabel"), QStringLiteral("0,80"));
}

void TestHandwertungEdit::typedPoints_data()
{
    addDecimalTypingColumns();
    // A box takes 0 to 25 points with one decimal.
    addDecimalTypingRows(QStringLiteral("10 %"), everyBoxTyping(2.5, -1));
    addDecimalTypingRows(QStringLiteral("tactical"), everyBoxTyping(2.5, -1));
    // A second decimal that is 0 loses nothing, so "12,50" is taken as 12.5, while the second
    // comma in "2,5," makes the text no number. A meant value of -1 marks a text to be refused.
    addDecimalTypingRows(QStringLiteral("10 %"), {{QStringLiteral("12,50"), 12.5}, {QStringLiteral("2,5,"), -1}});
}

// A deduction typed the German way into a box of the 10 % group deducts a
// tenth of it; a text that is no number deducts nothing and stays, refused,
// and the Tab after it says why as Return does.
void TestHandwertungEdit::typedPoints()
{
    QFETCH(QString, box);
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(double, meant);
    // Declared before the editor, so the boxes are made, used and destroyed under the row's system
    // language.
    const SystemLanguage language(locale);
    HandwertungEdit edit(nullptr);
    edit.show();
    SchwierigkeitEdit* group = box == QLatin1String("tactical") ? edit.tacticalGroup() : edit.difficultyGroup(0);
    MyDoubleSpinBox* value = group->boxes().at(1);
    QCOMPARE(value->text(), QStringLiteral("0,0"));

    typeIntoDecimalBox(value, typed);
    QVERIFY_DECIMAL_ENDED(value, typed, meant, 0.0);
    QCOMPARE(prompts->prompts.size(), meant < 0 ? 1 : 0);
    if (meant < 0) {
        QVERIFY2(prompts->prompts.first().text.startsWith(value->refusal()), qPrintable(prompts->prompts.first().text));
        // The expected refusal is removed here, as cleanup fails a test with a prompt left over.
        prompts->prompts.clear();
    }
    // Rounded and not cut, as a product of doubles can lie just below the whole number.
    const int hundredths = meant > 0 ? qRound(meant * 100) : 0;
    // Group values are in hundredths after the percentage: 2.5 typed gives 250 in the tactical
    // group but 25 in the 10 % group.
    QCOMPARE(group->value(), group == edit.tacticalGroup() ? hundredths : hundredths / 10);
    // True for a refused text as well: it stays in the box and counts as input although the value
    // is 0.
    QCOMPARE(edit.isModified(), true);
    ACJudgementData built;
    // Building does not look at leftover text, it takes the values; refusing such text before a
    // save is the task of finishTyping.
    QVERIFY(edit.judgement(built));
    if (group == edit.tacticalGroup())
        QCOMPARE(built.tacticalSum(), hundredths);
    else
        QCOMPARE(labelText(&edit, "difficultyLabel"), QString::fromLatin1(formatPoints(hundredths / 10, ',')));
}

// The box leaves the wheel to what encloses it (the group's scroll area)
// unless it has the focus.
void TestHandwertungEdit::wheelOnlyWithFocus()
{
    HandwertungEdit edit(nullptr);
    edit.show();
    edit.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&edit));
    MyDoubleSpinBox* box = edit.difficultyGroup(0)->boxes().at(0);
    // Strong focus takes Tab and click but not the wheel. With the usual wheel focus of a spin
    // box, turning over the box would give it the focus first and then change its value.
    QCOMPARE(box->focusPolicy(), Qt::StrongFocus);
    box->setValue(1.0);
    // One notch, 120 units, is sent straight to the box. Whether the box accepts it is what
    // matters: an ignored wheel event goes on to the parent, which is how the scroll area gets it.
    const auto turnWheel = [box] {
        const QPoint inside = box->rect().center();
        QWheelEvent wheel(inside, box->mapToGlobal(inside), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &wheel);
        return wheel.isAccepted();
    };

    // The focus is put elsewhere first, because activating the window may already have given it to
    // this box.
    edit.countBox(0)->setFocus();
    QVERIFY(!box->hasFocus());
    QVERIFY(!turnWheel());
    QCOMPARE(box->value(), 1.0);

    box->setFocus();
    QVERIFY(box->hasFocus());
    QVERIFY(turnWheel());
    // One notch is one step of 0.1.
    QCOMPARE(box->value(), 1.1);
}

JORV_TEST_MAIN(TestHandwertungEdit)

} // namespace tst_handwertungedit
#include "tst_handwertungedit.moc"
