// The discipline grid: which cells it asks its subclass for (with and
// without rules, with and without names), where it places them and the
// headers, what the probe cell leaves behind, the gender rows and the order
// of the cell list, and the category captions taken from the rules.
#include "core/helpers.h"
#include "core/reglementdb.h"
#include "frame/duvuvoptionendiszitable.h"
#include "optionsfixture.h"
#include "testsupport.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QtTest>
#include "testmain.h"

namespace tst_duvuvoptionendiszitable {

namespace {

// Records every createCell() call ("discipline:age class:gender") and
// answers with a label, or null for the age classes given.
class RecordingTable : public DuvuvOptionenDisziTable
{
public:
    RecordingTable(ReglementDB* reglement, bool genders, bool names, const QList<int>& emptyAgeClasses = {})
        : DuvuvOptionenDisziTable(nullptr, nullptr, reglement), emptyAgeClasses(emptyAgeClasses)
    {
        withGender = genders;
        buildGrid(names);
    }

    QStringList calls;
    // Every widget handed out, the probe's first; a guarded pointer, so
    // that holding it cannot dangle.
    QList<QPointer<QWidget>> made;
    QList<int> emptyAgeClasses;

    QGridLayout* layout() const { return grid; }
    const QList<QWidget*>& cellList() const { return cells; }
    QString textAt(int row, int column) const
    {
        QLabel* label = qobject_cast<QLabel*>(widgetAt(grid, row, column));
        return label ? label->text() : QString();
    }

protected:
    QWidget* createCell(int diszi, int ak, int gender) override
    {
        calls.append(QStringLiteral("%1:%2:%3").arg(diszi).arg(ak).arg(gender));
        if (emptyAgeClasses.contains(ak))
            return nullptr;
        QLabel* cell = new QLabel(calls.last());
        made.append(cell);
        return cell;
    }
};

// The cells asked for when no rules decide: the probe, then every
// discipline's columns 3 to 7, 9 and 11 for disciplines 1 and 2 and 7, 9,
// 11 for the others, in block order.
const QString fixedPattern = QStringLiteral(
    "1:2:1 "
    "1:1:1 1:2:1 1:3:1 1:4:1 1:5:1 1:6:1 1:7:1 "
    "2:1:1 2:2:1 2:3:1 2:4:1 2:5:1 2:6:1 2:7:1 "
    "4:5:1 4:6:1 4:7:1 "
    "6:5:1 6:6:1 6:7:1 "
    "5:5:1 5:6:1 5:7:1 "
    "7:5:1 7:6:1 7:7:1");

} // namespace

class TestDuvuvOptionenDisziTable : public QObject
{
    Q_OBJECT

private slots:
    void fixedPatternWithoutRules_data();
    void fixedPatternWithoutRules();
    void ageClassesFollowTheRules();
    void probeNeverReachesTheGrid();
    void withoutSinglePupils_data();
    void withoutSinglePupils();
    void gendersSideBySide();
    void captionsFromTheRules_data();
    void captionsFromTheRules();
};

void TestDuvuvOptionenDisziTable::fixedPatternWithoutRules_data()
{
    QTest::addColumn<bool>("withRules");
    QTest::addColumn<bool>("names");
    QTest::addColumn<QString>("artAt");           // "row:column" of the "Art" header
    QTest::addColumn<QString>("firstName");       // the name of discipline 1, row 3 column 0
    QTest::addColumn<QString>("fifthName");       // "4er Einrad" in the fifth block

    QTest::newRow("no rules, names") << false << true << "1:0" << "<html><b>1er Kunst</b></html>"
                                     << "<html><b>4er Einrad</b></html>";
    QTest::newRow("rules, names off") << true << false << "1:1" << QString() << QString();
    QTest::newRow("no rules, names off") << false << false << "1:1" << QString() << QString();
}

void TestDuvuvOptionenDisziTable::fixedPatternWithoutRules()
{
    QFETCH(bool, withRules);
    QFETCH(bool, names);
    QFETCH(QString, artAt);
    QFETCH(QString, firstName);
    QFETCH(QString, fifthName);

    // Rules that would give other classes, were they asked.
    ReglementDB rules;
    if (withRules)
        QVERIFY(rules.open(rulesWithAgeClasses({"6|Junioren|1", "7|Elite|0"}), true));
    RecordingTable table(withRules ? &rules : nullptr, false, names);

    QCOMPARE(table.calls.join(QLatin1Char(' ')), fixedPattern);
    const QStringList art = artAt.split(QLatin1Char(':'));
    QCOMPARE(table.textAt(art.at(0).toInt(), art.at(1).toInt()), QStringLiteral("<b>Art</b>"));
    QCOMPARE(table.textAt(3, 0), firstName);
    QCOMPARE(table.textAt(15, 0), fifthName);
    // Disciplines 4 to 7 stay empty in the single pupils' columns.
    for (int column = 3; column <= 6; ++column) {
        QVERIFY(widgetAt(table.layout(), 9, column) == nullptr);
        QVERIFY(widgetAt(table.layout(), 18, column) == nullptr);
    }
    QCOMPARE(table.textAt(3, 3), QStringLiteral("1:1:1"));
    QCOMPARE(table.textAt(18, 11), QStringLiteral("7:7:1"));
}

void TestDuvuvOptionenDisziTable::ageClassesFollowTheRules()
{
    // Discipline 1 lists only the classes 5 to 7; discipline 4 a pupils'
    // class; the classes of discipline 0 belong to every discipline. The
    // name of discipline 2 holds markup characters.
    ReglementDB rules;
    QVERIFY(rules.open(rulesWithAgeClasses({"5|Schüler|1", "6|Junioren|1", "3|U13|4", "7|Elite|0"},
                                           {"UPDATE Disziplinen SET Name = '2er <Kunst> & Co' WHERE Nr = 2;"}),
                       true));
    RecordingTable table(&rules, false, true);

    QCOMPARE(table.calls.join(QLatin1Char(' ')),
             QStringLiteral("1:2:1 1:5:1 1:6:1 1:7:1 2:7:1 4:3:1 4:7:1 6:7:1 5:7:1 7:7:1"));
    // The probe answered: the pupils' headers stand, but discipline 1 has
    // no single pupils' cells.
    QCOMPARE(table.textAt(1, 4), QStringLiteral("U11"));
    for (int column = 3; column <= 6; ++column)
        QVERIFY(widgetAt(table.layout(), 3, column) == nullptr);
    QCOMPARE(table.textAt(9, 5), QStringLiteral("4:3:1"));
    QCOMPARE(table.textAt(6, 0), QStringLiteral("<html><b>2er &lt;Kunst&gt; &amp; Co</b></html>"));
    // Disciplines the rules do not name get the fixed names.
    QCOMPARE(table.textAt(12, 0), QStringLiteral("<html><b>6er Kunst</b></html>"));
}

void TestDuvuvOptionenDisziTable::probeNeverReachesTheGrid()
{
    RecordingTable table(nullptr, false, true);

    QCOMPARE(table.calls.first(), QStringLiteral("1:2:1"));
    QVERIFY(table.made.first().isNull());
    // Every other widget stands in the list, in creation order, and in the
    // grid at the row of its discipline and the column of its class.
    QCOMPARE(table.cellList().size(), table.made.size() - 1);
    for (int i = 1; i < table.made.size(); ++i) {
        QWidget* cell = table.made.at(i);
        QVERIFY(cell);
        QCOMPARE(table.cellList().at(i - 1), cell);
        const QStringList parts = qobject_cast<QLabel*>(cell)->text().split(QLatin1Char(':'));
        QCOMPARE(widgetAt(table.layout(), blockRow(parts.at(0).toInt()) + 1, akColumn(parts.at(1).toInt())), cell);
    }
}

void TestDuvuvOptionenDisziTable::withoutSinglePupils_data()
{
    QTest::addColumn<QList<int>>("emptyAgeClasses");
    QTest::addColumn<bool>("headers");

    QTest::newRow("all classes") << QList<int>() << true;
    QTest::newRow("no pupils' classes") << QList<int>{1, 2, 3, 4} << false;
}

void TestDuvuvOptionenDisziTable::withoutSinglePupils()
{
    QFETCH(QList<int>, emptyAgeClasses);
    QFETCH(bool, headers);

    RecordingTable table(nullptr, false, true, emptyAgeClasses);
    QGridLayout* grid = table.layout();

    const QStringList expected{"U9", "U11", "U13", "U15", "U9 - U15"};
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(table.textAt(1, 3 + i), headers ? expected.at(i) : QString());
    // Twelve columns of the plan; without single pupils a stretching one
    // to their right and no spacing.
    QCOMPARE(grid->columnStretch(12), headers ? 0 : 10);
    QCOMPARE(grid->columnCount(), headers ? 12 : 13);
    if (!headers) {
        QCOMPARE(grid->horizontalSpacing(), 0);
        QCOMPARE(grid->verticalSpacing(), 0);
    } else {
        QVERIFY(grid->horizontalSpacing() != 0);
        QCOMPARE(grid->verticalSpacing(), 0);
    }
    // Without genders the rows end with a stretch.
    QCOMPARE(grid->rowStretch(20), 10);
    int left = 0, top = 0, right = 0, bottom = 0;
    grid->getContentsMargins(&left, &top, &right, &bottom);
    QCOMPARE(QList<int>({left, top, right, bottom}), QList<int>({10, 0, 10, 0}));
}

void TestDuvuvOptionenDisziTable::gendersSideBySide()
{
    RecordingTable table(nullptr, true, true);

    QStringList order;
    for (QWidget* cell : table.cellList())
        order.append(qobject_cast<QLabel*>(cell)->text());
    QCOMPARE(order.join(QLatin1Char(' ')),
             QStringLiteral("1:1:1 1:1:2 1:2:1 1:2:2 1:3:1 1:3:2 1:4:1 1:4:2 1:5:1 1:5:2 1:6:1 1:6:2 1:7:1 1:7:2 "
                            "2:1:1 2:1:2 2:2:1 2:2:2 2:3:1 2:3:2 2:4:1 2:4:2 2:5:1 2:5:2 2:6:1 2:6:2 2:7:1 2:7:2 "
                            "4:5:1 4:5:2 4:6:1 4:6:2 4:7:1 4:7:2 "
                            "6:5:1 6:5:2 6:6:1 6:6:2 6:7:1 6:7:2 "
                            "5:5:1 5:5:2 5:6:1 5:6:2 5:7:1 5:7:2 "
                            "7:5:1 7:5:2 7:6:1 7:6:2 7:7:1 7:7:2"));
    // Gender 2 one row below gender 1; gender labels in column 1.
    QCOMPARE(table.textAt(6, 11), QStringLiteral("2:7:1"));
    QCOMPARE(table.textAt(7, 11), QStringLiteral("2:7:2"));
    QCOMPARE(table.textAt(15, 1), QStringLiteral("<html><b>m</b></html>"));
    QCOMPARE(table.textAt(16, 1), QStringLiteral("<html><b>w</b></html>"));
    // The name spans both gender rows; no closing stretch with genders.
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    QLayoutItem* name = table.layout()->itemAtPosition(15, 0);
    QVERIFY(name);
    table.layout()->getItemPosition(table.layout()->indexOf(name->widget()), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({15, 0, 2, 1}));
    QCOMPARE(table.layout()->rowStretch(20), 0);
}

void TestDuvuvOptionenDisziTable::captionsFromTheRules_data()
{
    QTest::addColumn<QStringList>("ageClasses");
    QTest::addColumn<QStringList>("extraRows");
    QTest::addColumn<QStringList>("captions");    // columns 3, 9 and 11 of row 0

    QTest::newRow("cut at blank and comma")
        << QStringList{"5|Schüler,U9-U15|4", "6|Jun. U19|4", "7|Masters Elite|0"} << QStringList()
        << QStringList{"<b>&nbsp;Schüler&nbsp;</b>", "<b>&nbsp;Jun.&nbsp;</b>", "<b>&nbsp;Masters&nbsp;</b>"};
    QTest::newRow("last pupils' row wins, other disciplines ignored")
        << QStringList{"1|Kinder|4", "5|Nachwuchs|4", "6|Jugend|2"} << QStringList()
        << QStringList{"<b>&nbsp;Nachwuchs&nbsp;</b>", "<b>&nbsp;Junioren&nbsp;</b>", "<b>&nbsp;Elite&nbsp;</b>"};
    QTest::newRow("markup escaped")
        << QStringList{"7|A<b>|4"} << QStringList()
        << QStringList{"<b>&nbsp;Schüler&nbsp;</b>", "<b>&nbsp;Junioren&nbsp;</b>", "<b>&nbsp;A&lt;b&gt;&nbsp;</b>"};
    // An allowance row (a team member of another age) has no name.
    QTest::newRow("allowance rows keep the caption")
        << QStringList{"3|U13 Schüler|4"}
        << QStringList{"INSERT INTO Altersklassen VALUES ('3', 13, 13, '', 1, '', '', '4');",
                       "INSERT INTO Altersklassen VALUES ('7', 13, 13, '', 1, ' ', ' ', '4');"}
        << QStringList{"<b>&nbsp;U13&nbsp;</b>", "<b>&nbsp;Junioren&nbsp;</b>", "<b>&nbsp;Elite&nbsp;</b>"};
}

void TestDuvuvOptionenDisziTable::captionsFromTheRules()
{
    QFETCH(QStringList, ageClasses);
    QFETCH(QStringList, extraRows);
    QFETCH(QStringList, captions);

    ReglementDB rules;
    QVERIFY(rules.open(rulesWithAgeClasses(ageClasses, extraRows), true));
    // The captions come from the rules also when the names do not.
    RecordingTable table(&rules, false, false);

    QCOMPARE(QStringList({table.textAt(0, 3), table.textAt(0, 9), table.textAt(0, 11)}), captions);
    QCOMPARE(table.textAt(0, 1), QStringLiteral("<b>Alter:&nbsp;</b>"));
}

JORV_TEST_MAIN(TestDuvuvOptionenDisziTable)

} // namespace tst_duvuvoptionendiszitable
#include "tst_duvuvoptionendiszitable.moc"
