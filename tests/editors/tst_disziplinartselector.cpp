// The discipline chooser in both forms: the radio buttons in two rows, what
// it shows and reports after setDiszi, a click or a choice, an empty list,
// and a new list that keeps or loses the shown discipline.
#include "editors/disziplinartselector.h"
#include "frame/jorvcombobox.h"
#include "testsupport.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>
#include "testmain.h"

namespace tst_disziplinartselector {

namespace {

// Six entries fill the two rows of buttons evenly. The numbers skip 3, so place and number drift
// apart: 6er Kunst is number 6 at position 4. A mix-up of position and number therefore shows up
// in the tests below.
const QList<JorvDBString> standard{
    { QStringLiteral("1er Kunst"), 1 },  { QStringLiteral("2er Kunst"), 2 },  { QStringLiteral("4er Kunst"), 4 },
    { QStringLiteral("4er Einrad"), 5 }, { QStringLiteral("6er Kunst"), 6 }, { QStringLiteral("6er Einrad"), 7 },
};

// Collects the first argument of every signal the spy has caught, in order. Nothing is cleared, so
// a later call returns the earlier reports as well.
QList<int> reported(const QSignalSpy& spy)
{
    QList<int> out;
    for (const QList<QVariant>& args : spy)
        out << int(args.first().value<DISZIPLINART>());
    return out;
}

// Reads what the user would see, independently of currentDiszi. The form without a combo box must
// have a button group; with no button checked the text is empty.
QString shownText(const DisziplinArtSelector& selector)
{
    if (selector.comboBox())
        return selector.comboBox()->currentText();
    const QAbstractButton* checked = selector.buttonGroup()->checkedButton();
    return checked ? checked->text() : QString();
}

} // namespace

// Qt Test runs each slot as a test of its own, and a slot ending in _data supplies the rows for
// the slot of the same name.
class TestDisziplinArtSelector : public QObject
{
    Q_OBJECT
private slots:
    void radioLayout();
    void comboForm();
    void setDiszi_data();
    void setDiszi();
    void userChoice_data();
    void userChoice();
    void emptyList_data();
    void emptyList();
    void newList_data();
    void newList();
};

void TestDisziplinArtSelector::radioLayout()
{
    DisziplinArtSelector selector(nullptr, standard, 4, false);
    QVERIFY(!selector.comboBox());
    auto* box = selector.findChild<QGroupBox*>();
    QVERIFY(box);
    QCOMPARE(box->title(), QStringLiteral("Disziplin:"));
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    QVERIFY(grid);

    QStringList rows[2];
    // Walks the grid column by column, as the list fills it: entries 0 and 1 make the first
    // column, 2 and 3 the second. A gap fails the test before its widget is used.
    for (int column = 0; column < grid->columnCount(); ++column) {
        for (int row = 0; row < 2; ++row) {
            QLayoutItem* item = grid->itemAtPosition(row, column);
            QVERIFY(item);
            rows[row] << qobject_cast<QRadioButton*>(item->widget())->text();
        }
    }
    // The loop looks at two rows only, so a third one would be noticed just here.
    QCOMPARE(grid->rowCount(), 2);
    // The parentheses keep the macro from taking the commas inside the braces as separators of its
    // own arguments.
    QCOMPARE(rows[0], (QStringList{ "1er Kunst", "4er Kunst", "6er Kunst" }));
    QCOMPARE(rows[1], (QStringList{ "2er Kunst", "4er Einrad", "6er Einrad" }));
    QCOMPARE(selector.currentDiszi(), 4);
    QCOMPARE(selector.buttonGroup()->checkedButton()->text(), QStringLiteral("4er Kunst"));
}

void TestDisziplinArtSelector::comboForm()
{
    DisziplinArtSelector selector(nullptr, standard, 6, true);
    QVERIFY(!selector.buttonGroup());
    auto* combo = selector.findChild<JorvComboBox*>(QStringLiteral("Disziplin Art"));
    QVERIFY(combo);
    QCOMPARE(combo, selector.comboBox());
    QVERIFY(!combo->isEditable());
    QCOMPARE(combo->count(), 6);
    QCOMPARE(combo->currentText(), QStringLiteral("6er Kunst"));
    // The item's data is the discipline's number, not its index, which is 4 here.
    QCOMPARE(comboData(combo).toInt(), 6);
    QCOMPARE(selector.currentDiszi(), 6);
}

void TestDisziplinArtSelector::setDiszi_data()
{
    QTest::addColumn<bool>("asCombo");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("diszi");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QList<int>>("signalled");

    for (bool asCombo : { false, true }) {
        const char* form = asCombo ? "combo box" : "radio buttons";
        QTest::addRow("%s: another discipline", form) << asCombo << 1 << 5 << "4er Einrad" << QList<int>{ 5 };
        QTest::addRow("%s: the shown discipline", form) << asCombo << 5 << 5 << "4er Einrad" << QList<int>{};
        // Number 3 is not in the list, so the choice falls back to the first entry. That moves it
        // from 7 to 1, and the signal carries 1, not the 3 asked for.
        QTest::addRow("%s: unknown number", form) << asCombo << 7 << 3 << "1er Kunst" << QList<int>{ 1 };
        // The fallback lands on the entry already shown, so nothing is reported.
        QTest::addRow("%s: unknown number on the first", form) << asCombo << 1 << 0 << "1er Kunst" << QList<int>{};
    }
}

void TestDisziplinArtSelector::setDiszi()
{
    QFETCH(bool, asCombo);
    QFETCH(int, start);
    QFETCH(int, diszi);
    QFETCH(QString, shown);
    QFETCH(QList<int>, signalled);

    DisziplinArtSelector selector(nullptr, standard, start, asCombo);
    // The spy is attached after construction, so only what setDiszi causes is counted.
    QSignalSpy spy(&selector, &DisziplinArtSelector::signalDisziChanged);
    selector.setDiszi(diszi);
    QCOMPARE(shownText(selector), shown);
    QCOMPARE(reported(spy), signalled);
    // Reported once, the same number again is nothing new.
    selector.setDiszi(diszi);
    // The spy still holds the first call's report, so an unchanged list means the second call
    // added none. This also holds for an unknown number: after 3 fell back to 1, asking for 3
    // again stays on 1.
    QCOMPARE(reported(spy), signalled);
}

void TestDisziplinArtSelector::userChoice_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QList<int>>("signalled");

    // Positions count from 0 in the list: 1 is 2er Kunst, the start choice of both selectors, and
    // 4 is 6er Kunst, reported as number 6.
    QTest::newRow("the checked button") << 1 << QList<int>{};
    QTest::newRow("another button") << 4 << QList<int>{ 6 };
}

void TestDisziplinArtSelector::userChoice()
{
    QFETCH(int, position);
    QFETCH(QList<int>, signalled);

    DisziplinArtSelector radios(nullptr, standard, 2, false);
    radios.show();
    // The simulated click needs a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&radios));
    QSignalSpy radioSpy(&radios, &DisziplinArtSelector::signalDisziChanged);
    // The group's button ids are list positions. Were they discipline numbers, id 1 would be 1er
    // Kunst and the first row would report a change.
    QTest::mouseClick(radios.buttonGroup()->button(position), Qt::LeftButton);
    QCOMPARE(reported(radioSpy), signalled);

    DisziplinArtSelector combo(nullptr, standard, 2, true);
    QSignalSpy comboSpy(&combo, &DisziplinArtSelector::signalDisziChanged);
    combo.comboBox()->setCurrentIndex(position);
    // QComboBox emits activated only when a user picks an item, not from setCurrentIndex, so the
    // test sends it by hand. Both steps together may give one report at most.
    emit combo.comboBox()->activated(position);
    QCOMPARE(reported(comboSpy), signalled);
}

void TestDisziplinArtSelector::emptyList_data()
{
    QTest::addColumn<bool>("asCombo");
    QTest::newRow("radio buttons") << false;
    QTest::newRow("combo box") << true;
}

void TestDisziplinArtSelector::emptyList()
{
    QFETCH(bool, asCombo);

    DisziplinArtSelector selector(nullptr, {}, 4, asCombo);
    QSignalSpy spy(&selector, &DisziplinArtSelector::signalDisziChanged);
    // With nothing to choose from, the start number 4 is dropped and 0 stands for no discipline.
    QCOMPARE(selector.currentDiszi(), 0);
    selector.setDiszi(4);
    // Calls the change handler directly, since an empty selector offers nothing to click. It must
    // not report a discipline of 0.
    selector.changed();
    QCOMPARE(selector.currentDiszi(), 0);
    QCOMPARE(spy.count(), 0);
}

void TestDisziplinArtSelector::newList_data()
{
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("current");
    QTest::addColumn<QList<int>>("signalled");

    // Number 5 moves from position 3 to position 1 in the new list. It counts as the same choice
    // because the number decides, so no signal is sent.
    QTest::newRow("kept") << 5 << 5 << QList<int>{};
    // Number 6 is absent from the new list, so its first entry, number 2, is taken and reported.
    QTest::newRow("missing: the first") << 6 << 2 << QList<int>{ 2 };
}

void TestDisziplinArtSelector::newList()
{
    QFETCH(int, shown);
    QFETCH(int, current);
    QFETCH(QList<int>, signalled);

    DisziplinArtSelector selector(nullptr, standard, shown, true);
    QSignalSpy spy(&selector, &DisziplinArtSelector::signalDisziChanged);
    const QList<JorvDBString> unicycles{ { QStringLiteral("2er Einrad"), 2 }, { QStringLiteral("4er Einrad"), 5 } };
    selector.setDisziList(unicycles);
    QCOMPARE(selector.comboBox()->count(), 2);
    // Number 2 is called 2er Kunst in the old list, so this text proves that the items were
    // replaced, not merely cut down.
    QCOMPARE(selector.comboBox()->itemText(0), QStringLiteral("2er Einrad"));
    QCOMPARE(selector.currentDiszi(), current);
    QCOMPARE(reported(spy), signalled);
}

JORV_TEST_MAIN(TestDisziplinArtSelector)

} // namespace tst_disziplinartselector
#include "tst_disziplinartselector.moc"
