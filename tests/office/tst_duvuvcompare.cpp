// The comparison report of two competition databases: club pairing by name
// key, the sections per team discipline with rows paired by position, the
// clubs without teams and those known to one database only, the labels, and
// the PDF output.
#include "core/reglementdb.h"
#include "frame/dateidialog.h"
#include "office/duvuvcompare.h"
#include "officefixture.h"
#include "testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QPair>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>
#include <QtTest>
#include "testmain.h"

#include <memory>

namespace tst_duvuvcompare {

namespace {

using Row = QPair<QString, QString>;

// The two cells of every table of the report, in order.
QList<Row> tableRows(QTextDocument* document)
{
    // Looks only at the direct children of the root frame, so a table nested in another frame or
    // cell is not found. A table with several rows gives only its first one.
    QList<Row> rows;
    for (QTextFrame* frame : document->rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table || table->columns() != 2)
            continue;
        // Qt marks paragraph and line breaks in a selection with the characters U+2029 and U+2028.
        // Both become a newline, so that a test can compare a cell with "Adler 1\nRV Adler\n".
        // Trimming takes off the blank after the last comma of a club list, which is why a test
        // expects "Nur Hier," and not "Nur Hier, ".
        const auto cellText = [&](int column) {
            const QTextTableCell cell = table->cellAt(0, column);
            QTextCursor cursor = cell.firstCursorPosition();
            cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            return cursor.selectedText()
                .replace(QChar::ParagraphSeparator, QLatin1Char('\n'))
                .replace(QChar::LineSeparator, QLatin1Char('\n'))
                .trimmed();
        };
        rows << Row(cellText(0), cellText(1));
    }
    return rows;
}

// A database with one club and its teams of four (one per name).
struct Side
{
    OfficeFixture office;
    bool open(const QString& name) { return office.open(name); }
    int club(const QString& name) { return office.club(name, QStringLiteral("BDR")); }
    // Creates four new athletes per call and puts the same four into every team named in that
    // call. A second call for the same club therefore adds athletes of the same names again. A
    // failed QVERIFY leaves only this helper: the calling test runs on, already marked as failed.
    void teams(int club, const QStringList& names, int discipline = 4)
    {
        QList<int> athletes;
        for (int i = 0; i < 4; ++i)
            athletes << office.athlete(QStringLiteral("Eva%1").arg(i), QStringLiteral("Teil%1").arg(i), club);
        for (const QString& name : names)
            QVERIFY(office.entry(name, club, discipline, athletes, 10000) > 0);
    }
};

} // namespace

// In each test, left is the database passed first to the report and so fills the first cell of a
// row; the second cell belongs to the database passed second.
class TestDuvuvCompare : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void identicalDatabases();
    void clubsPairedByNameKey_data();
    void clubsPairedByNameKey();
    void teamsOnlyInTheOther();
    void rowsPairedByPosition();
    void clubsOfOneDatabase();
    void rightLabel();
    void pdfFile();

private:
    std::unique_ptr<Side> left;
    std::unique_ptr<Side> right;
};

// Runs before every test function and before every data row, so no club or team of one row can be
// paired in the next. The two file names must differ, because the second one shows up as a column
// label.
void TestDuvuvCompare::init()
{
    left = std::make_unique<Side>();
    right = std::make_unique<Side>();
    QVERIFY(left->open(QStringLiteral("left.ldb")));
    QVERIFY(right->open(QStringLiteral("right.ldb")));
}

// Each report is a local object of its test and is gone by now, so none is left pointing to a
// database that is closed here.
void TestDuvuvCompare::cleanup()
{
    left.reset();
    right.reset();
}

void TestDuvuvCompare::identicalDatabases()
{
    // Both sides get the same content: one club with a team and one without, to reach the paired
    // section as well as the list of clubs without teams.
    for (Side* side : {left.get(), right.get()}) {
        side->teams(side->club(QStringLiteral("RV Adler")), {QStringLiteral("Adler 1")});
        side->club(QStringLiteral("RSV Blitz"));
    }
    ReglementDB rules;
    DuvuvCompare report(nullptr, &left->office.db, &right->office.db, &rules);
    const QString text = report.view()->toPlainText();
    QCOMPARE(report.windowTitle(), QStringLiteral("Database Compare"));
    QVERIFY(text.contains(QStringLiteral("Vergleich der Mannschaften")));
    // U+2068 and U+2069 isolate the writing direction of each name. They are invisible but part of
    // the plain text, so a search without them would fail.
    QVERIFY(text.contains(QStringLiteral("\u2068RV Adler\u2069 <-> \u2068RV Adler\u2069")));
    // RSV Blitz is without teams in both databases and is still counted once, as a pair.
    QVERIFY(text.contains(QStringLiteral("1 Vereine ohne Mannschaften")));
    QVERIFY(text.contains(QStringLiteral("RSV Blitz, ")));
    QVERIFY(!text.contains(QStringLiteral("nur in einem")));
    // The discipline names come from the rules (built-in names without).
    QVERIFY(text.contains(QStringLiteral("4er Kunst")));
    const QList<Row> rows = tableRows(report.view()->document());
    // The first table holds the two column labels, the second the one pair of teams. An empty
    // competition label on the left is replaced by fixed words, the right one is the file name up
    // to its first dot.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0), Row(QStringLiteral("aktueller Wettkampf"), QFileInfo(right->office.db.fileName).baseName()));
    QVERIFY(rows.at(1).first.startsWith(QStringLiteral("Adler 1\nRV Adler\n")));
    QVERIFY(rows.at(1).first.contains(QStringLiteral("TEIL0")));
    QCOMPARE(rows.at(1).first, rows.at(1).second);
}

void TestDuvuvCompare::clubsPairedByNameKey_data()
{
    QTest::addColumn<QString>("here");
    QTest::addColumn<QString>("there");
    // The year at the end does not count for the pairing. The next rows do the same for blanks and
    // full stops, and the last one for hyphen, brackets and also upper and lower case.
    QTest::newRow("founding year") << QStringLiteral("RV Adler 1893") << QStringLiteral("RV Adler");
    QTest::newRow("blanks and full stops") << QStringLiteral("R.V. Adler") << QStringLiteral("RVAdler");
    QTest::newRow("hyphen and brackets") << QStringLiteral("RSV-Blitz (Nord)") << QStringLiteral("rsv blitz nord");
}

void TestDuvuvCompare::clubsPairedByNameKey()
{
    QFETCH(QString, here);
    QFETCH(QString, there);
    left->teams(left->club(here), {QStringLiteral("Team")});
    right->teams(right->club(there), {QStringLiteral("Team")});
    // The report also has to work without a rules object.
    DuvuvCompare report(nullptr, &left->office.db, &right->office.db, nullptr);
    const QString text = report.view()->toPlainText();
    // The heading shows both names as they are stored, not the key they are paired by. Passing
    // both names in one arg() call keeps a %1 inside a name from being replaced.
    QVERIFY2(text.contains(QStringLiteral("\u2068%1\u2069 <-> \u2068%2\u2069").arg(here, there)), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("nur in einem")));
}

void TestDuvuvCompare::teamsOnlyInTheOther()
{
    // The left club has no team at all. It must still be paired by the team on the right and must
    // not land among the clubs without teams.
    left->club(QStringLiteral("RV Adler"));
    right->teams(right->club(QStringLiteral("RV Adler")), {QStringLiteral("Adler 6er")}, 6);
    ReglementDB rules;
    DuvuvCompare report(nullptr, &left->office.db, &right->office.db, &rules);
    QVERIFY(report.view()->toPlainText().contains(QStringLiteral("\u2068RV Adler\u2069 <-> \u2068RV Adler\u2069")));
    QVERIFY(report.view()->toPlainText().contains(QStringLiteral("6er Kunst")));
    const QList<Row> rows = tableRows(report.view()->document());
    QCOMPARE(rows.size(), 2);
    // The missing partner leaves its cell empty; the row itself stays.
    QCOMPARE(rows.at(1).first, QString());
    QVERIFY(rows.at(1).second.startsWith(QStringLiteral("Adler 6er\n")));
}

void TestDuvuvCompare::rowsPairedByPosition()
{
    left->teams(left->club(QStringLiteral("RV Adler")),
                {QStringLiteral("L1"), QStringLiteral("L2"), QStringLiteral("L3")});
    // R1, R2 and R3 are entered in two calls with different athletes, and the names differ from
    // those on the left. Only the position can bring L3 and R3 together.
    const int club = right->club(QStringLiteral("RV Adler"));
    right->teams(club, {QStringLiteral("R1"), QStringLiteral("R2")});
    right->teams(club, {QStringLiteral("R3")});
    DuvuvCompare report(nullptr, &left->office.db, &right->office.db, nullptr);
    const QList<Row> rows = tableRows(report.view()->document());
    // One table of labels plus three pairs; the loop therefore starts at 1.
    QCOMPARE(rows.size(), 4);
    for (int i = 1; i <= 3; ++i) {
        QVERIFY(rows.at(i).first.startsWith(QStringLiteral("L%1\n").arg(i)));
        QVERIFY(rows.at(i).second.startsWith(QStringLiteral("R%1\n").arg(i)));
    }
}

void TestDuvuvCompare::clubsOfOneDatabase()
{
    left->club(QStringLiteral("Nur Hier"));
    left->club(QStringLiteral("RV Adler"));
    right->club(QStringLiteral("RV Adler"));
    right->club(QStringLiteral("Nur Dort"));
    DuvuvCompare report(nullptr, &left->office.db, &right->office.db, nullptr);
    const QString text = report.view()->toPlainText();
    QVERIFY(text.contains(QStringLiteral("Vereine nur in einem der Wettkämpfe")));
    // Three different club names have no team here, but only RV Adler, known to both databases, is
    // counted. The other two belong to the section above.
    QVERIFY(text.contains(QStringLiteral("1 Vereine ohne Mannschaften")));
    const QList<Row> rows = tableRows(report.view()->document());
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0), Row(QStringLiteral("aktueller Wettkampf"), QFileInfo(right->office.db.fileName).baseName()));
    // The clubs of either side share one row, each in the cell of its own database.
    QCOMPARE(rows.at(1), Row(QStringLiteral("Nur Hier,"), QStringLiteral("Nur Dort,")));
}

void TestDuvuvCompare::rightLabel()
{
    RorezarivIvezeDB other;
    QVERIFY(other.open(tempFilePath(QStringLiteral("a.b.ldb")), false));
    const QString name = QFileInfo(other.fileName).fileName();
    // Makes sure that the name really has a second dot, as with "a.b.ldb". Only then does the
    // check below tell a cut at the first dot from a cut at the last: "a" against "a.b".
    QVERIFY(name.count(QLatin1Char('.')) >= 2);
    // Gives the report something to list, since the other database has no club.
    left->club(QStringLiteral("Nur Hier"));
    DuvuvCompare report(nullptr, &left->office.db, &other, nullptr);
    const QList<Row> rows = tableRows(report.view()->document());
    QVERIFY(!rows.isEmpty());
    QCOMPARE(rows.at(0).second, name.section(QLatin1Char('.'), 0, 0));
    other.close();
}

void TestDuvuvCompare::pdfFile()
{
    left->teams(left->club(QStringLiteral("RV Adler")), {QStringLiteral("Adler 1")});
    const QString path = tempFilePath(QStringLiteral("vergleich.pdf"));
    PromptRecorder prompts;
    // The answer has to be queued before pdf() is called, as the file dialog is answered while
    // that call is running. Both returns are cast to int because a lambda must have one return
    // type.
    prompts.queueDialog([&](QDialog& dialog) {
        auto* files = qobject_cast<DateiDialog*>(&dialog);
        if (!files)
            return int(QDialog::Rejected);
        files->setFilename(path);
        return int(QDialog::Accepted);
    });
    DuvuvCompare report(nullptr, &left->office.db, &right->office.db, nullptr);
    report.pdf();
    QCOMPARE(prompts.dialogs.size(), 1);
    QCOMPARE(prompts.dialogs.at(0).className, QStringLiteral("DateiDialog"));
    QVERIFY(pdfPageCount(path) >= 1);
}

JORV_TEST_MAIN(TestDuvuvCompare)

} // namespace tst_duvuvcompare
#include "tst_duvuvcompare.moc"
