// The check lists: the options, the licence check club by club with the
// athletes' starts, start communities and clubs differing in case, the
// non-starters with one workbook sheet per area, and data texts that hold
// HTML characters.
#include "documents/lizenzcontrolcreator.h"
#include "entriesfixture.h"
#include "filechoice.h"
#include "listfixture.h"
#include "printedtables.h"
#include "rulesfixture.h"
#include "model/acjudgementdata.h"
#include "model/club.h"
#include "spreadsheetoracle.h"
#include "testsupport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QRadioButton>
#include <QTextFrame>
#include <QTextTable>
#include <QtTest>
#include "testmain.h"

namespace tst_lizenzcontrolcreator {

namespace {

// Opens the creator's inherited body, header and sheet names to the checks. The two documents are
// handed out by reference, so they belong to the creator and must not be used after it is gone;
// sheets() gives a copy, which keeps its names when create() runs again.
class Checklisten : public LizenzControlCreator
{
public:
    // Passes on the addresses of the fixture's database and rules, so the fixture must outlive
    // this object. It also passes the fixture's competition, which is why CheckCase makes the
    // creator only after the fixture is open.
    explicit Checklisten(ListFixture& f) : LizenzControlCreator(&f.db, &f.rules, f.competition) {}

    QTextDocument& bodyDocument() { return body; }
    QTextDocument& headerDocument() { return header; }
    QStringList sheets() const { return sheetNames; }
};

// One table of the body: each row as the texts of its cells, a cell spanning
// columns given once.
using Table = QList<QStringList>;

// Reads the tables back out of the finished document, so the checks see the text as laid out and
// not the HTML it was made from. Only tables directly under the root frame are taken, in document
// order; a table nested in a cell gets no entry of its own.
QList<Table> tablesOf(QTextDocument& document)
{
    QList<Table> tables;
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table)
            continue;
        Table rows;
        for (int r = 0; r < table->rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                // cellAt() gives the same cell for every column it spans, and column() is its
                // first one. A cell over columns 1 and 2 is taken at c = 1 and skipped at c = 2,
                // so a row with spans ends up shorter than the table is wide. rowsOf() tells the
                // kinds of rows apart by that length.
                if (cell.column() != c)
                    continue;
                QTextCursor cursor = cell.firstCursorPosition();
                // Selecting from the first to the last position of the cell gives its whole text,
                // even if it holds several paragraphs.
                cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                cells << cursor.selectedText();
            }
            rows << cells;
        }
        tables << rows;
    }
    return tables;
}

// The club names heading the tables.
QStringList clubHeadings(const QList<Table>& tables)
{
    QStringList clubs;
    // value() gives an empty text where a table has no row or no cell, so a malformed table shows
    // up as a wrong heading in the comparison and not as a crash.
    for (const Table& table : tables)
        clubs << table.value(0).value(0);
    return clubs;
}

// The person rows (name, licence, birth date, gender) and start rows
// (">" start number, discipline title) of a club's table, "|" between cells.
QStringList rowsOf(const Table& table)
{
    QStringList rows;
    // Starts at 1 because row 0 is the club heading, which clubHeadings() reads.
    for (int r = 1; r < table.size(); ++r) {
        const QStringList& cells = table.at(r);
        // Five separate cells make a person row; its first cell is dropped and four remain, ending
        // for example in "|10012345678|01.03.1994|w". Any other length counts as a start row and
        // gives for example ">101|" and the title. A change to the columns or spans of the list
        // has to be followed here.
        if (cells.size() == 5)
            rows << cells.mid(1).join(QLatin1Char('|'));
        else
            rows << QLatin1Char('>') + cells.value(1) + QLatin1Char('|') + cells.value(2);
    }
    return rows;
}

// What one test needs: the fixture, the creator working on it and a parent for the options. open()
// must have succeeded before anything else is called, as the creator is null until then.
struct CheckCase
{
    bool open(const QString& name)
    {
        if (!f.open(name))
            return false;
        creator.reset(new Checklisten(f));
        return true;
    }
    // Asking for the panel is not neutral: from then on its buttons decide what create() lists,
    // whereas without it the creator runs on its own defaults. Repeated calls give the same box,
    // so a setting made through one call still holds at the next.
    QWidget* panel() { return creator->optionsWidget(&parent); }
    // An athlete of the club with a licence, born on 1 March 1994.
    int athlete(const QString& first, const QString& last, int club, const QString& licence,
                int gender = 2)
    {
        // Returns the id of the new athlete, as started() takes it. Gender 2 is listed as "w" and
        // 1 as "m"; an empty licence leaves its cell empty but in place.
        Athlete a = newPerson(first, last, club);
        a.uciId.setText(licence);
        a.birthDate = QDate(1994, 3, 1);
        a.gender = gender;
        return f.db.insertSportler(a);
    }
    // Enters the athletes as one starter for the club and gives the entry its start number. The
    // club is that of the entry and may differ from the clubs of the athletes, as in
    // startCommunity(). In the calls here the discipline number equals the number of athletes.
    int started(const QString& name, int club, int discipline, const QList<int>& athletes, int number)
    {
        const int id = f.entry(name, club, discipline, athletes, 10000);
        f.start(id, number);
        return id;
    }
    void setMode(int mode)
    {
        // Mode 1 picks the licence check and any other value the non-starters; the tests pass 3,
        // the id of that button in its group. The group is exclusive, so checking one button
        // releases the other. This makes the panel if there was none.
        panel()->findChild<QRadioButton*>(mode == 1 ? QStringLiteral("licenceButton")
                                                    : QStringLiteral("nonStartersButton"))
            ->setChecked(true);
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // parent widget goes first, then the creator, and the fixture with the database and rules the
    // creator was given goes last.
    ListFixture f;
    std::unique_ptr<Checklisten> creator;
    QWidget parent;
};

} // namespace

// QtTest runs the private slots, and one ending in _data supplies the rows for the slot of the
// same name. Each test builds its own CheckCase, so no creator or panel setting carries over from
// one to the next.
class TestLizenzControlCreator : public QObject
{
    Q_OBJECT
private slots:
    void basics();
    void optionsWidget();
    void beforeOptionsWidget();
    void athleteStartingThrice_data();
    void athleteStartingThrice();
    void clubsDifferingInCase();
    void startCommunity();
    void emptyList_data();
    void emptyList();
    void listReadAnew();
    void noNonStarters();
    void nonStartersByArea();
    void dataTextsEscaped();
    void printedWhole_data();
    void printedWhole();
};

// Without a panel the document title is empty; optionsWidget() shows that it follows the chosen
// button once the panel is there.
void TestLizenzControlCreator::basics()
{
    CheckCase c;
    QVERIFY(c.open(QStringLiteral("basics.ldb")));
    QCOMPARE(c.creator->title(), QStringLiteral("Checklisten"));
    QCOMPARE(c.creator->supportedOutputs(), 255);
    QCOMPARE(c.creator->documentTitle(), QString());
}

void TestLizenzControlCreator::optionsWidget()
{
    CheckCase c;
    QVERIFY(c.open(QStringLiteral("options.ldb")));
    auto* box = qobject_cast<QGroupBox*>(c.panel());
    QVERIFY(box);
    // The second call must give the very same box: setMode() and the tests look up buttons through
    // panel() anew and rely on finding the earlier state.
    QCOMPARE(c.panel(), box);
    QCOMPARE(box->title(), QString());
    QCOMPARE(box->contentsMargins(), QMargins(10, 0, 10, 0));
    QCOMPARE(box->layout()->contentsMargins(), QMargins(5, 0, 5, 0));

    auto* licences = box->findChild<QRadioButton*>(QStringLiteral("licenceButton"));
    auto* nonStarters = box->findChild<QRadioButton*>(QStringLiteral("nonStartersButton"));
    auto* details = box->findChild<QCheckBox*>(QStringLiteral("detailsBox"));
    QCOMPARE(licences->text(), QStringLiteral("Lizenzkontrolle"));
    QCOMPARE(licences->toolTip(), QStringLiteral("Lister aller Sportler sortiert nach Verein"));
    QVERIFY(licences->isChecked());
    QCOMPARE(details->text(), QStringLiteral("Details"));
    QCOMPARE(details->toolTip(), QStringLiteral("zusätzlich alle Starts pro Sportler"));
    QVERIFY(!details->isChecked());
    QCOMPARE(nonStarters->text(), QStringLiteral("Startausfälle"));
    // These ids are the mode numbers that setMode() and emptyList_data() use.
    QCOMPARE(licences->group()->id(licences), 1);
    QCOMPARE(nonStarters->group()->id(nonStarters), 3);
    QVERIFY(licences->group()->exclusive());
    // indexOf() counts all items of the layout, including those that are no widgets, so the
    // non-starters button stands at 3 with one item between it and the details box.
    const QLayout* row = box->layout();
    QCOMPARE(row->indexOf(licences), 0);
    QCOMPARE(row->indexOf(details), 1);
    QCOMPARE(row->indexOf(nonStarters), 3);

    QCOMPARE(c.creator->documentTitle(), QStringLiteral("Lizenzkontrolle"));
    // The title changes with the button alone, with no create() in between.
    nonStarters->setChecked(true);
    QCOMPARE(c.creator->documentTitle(), QStringLiteral("Startausfälle"));
}

// Never asks for the panel, so create() runs on the creator's defaults. These differ from the
// panel's: details are listed here, while the panel's details box starts unchecked.
void TestLizenzControlCreator::beforeOptionsWidget()
{
    CheckCase c;
    QVERIFY(c.open(QStringLiteral("before.ldb")));
    const int anna =
        c.athlete(QStringLiteral("Anna"), QStringLiteral("Ast"), c.f.hessen, QStringLiteral("10012345678"));
    c.started(QStringLiteral("Anna"), c.f.hessen, 1, {anna}, 101);
    // The licence check with details, no document title, no sheet names.
    c.creator->create();
    const QList<Table> tables = tablesOf(c.creator->bodyDocument());
    QCOMPARE(clubHeadings(tables), QStringList({"RV Adler"}));
    // One row for Anna and one for her start 101; without details there would be just the first.
    QCOMPARE(rowsOf(tables.first()).size(), 2);
    QVERIFY(rowsOf(tables.first()).at(1).startsWith(QStringLiteral(">101")));
    QCOMPARE(c.creator->sheets(), QStringList());
    QVERIFY(!c.creator->headerDocument().toPlainText().contains(QStringLiteral("Lizenzkontrolle")));
    // Shows that the header is filled, so that the missing title checked before it does not merely
    // come from an empty header.
    QVERIFY(c.creator->headerDocument().toPlainText().contains(QStringLiteral("Pokal")));
}

void TestLizenzControlCreator::athleteStartingThrice_data()
{
    QTest::addColumn<bool>("details");
    QTest::newRow("details") << true;
    QTest::newRow("without details") << false;
}

// The entries are made in the order 105, 101, 103, and the team of four names Berta before Anna,
// so the expected order can come neither from the order of insertion nor from that within the
// team.
void TestLizenzControlCreator::athleteStartingThrice()
{
    QFETCH(bool, details);
    CheckCase c;
    QVERIFY(c.open(QStringLiteral("thrice.ldb")));
    const int hessen = c.f.hessen;
    const int anna = c.athlete(QStringLiteral("Anna"), QStringLiteral("Ast"), hessen, QStringLiteral("10012345678"));
    const int berta = c.athlete(QStringLiteral("Berta"), QStringLiteral("Bach"), hessen, QStringLiteral("10087654321"));
    const int carl = c.athlete(QStringLiteral("Carl"), QStringLiteral("Cramer"), hessen, QString(), 1);
    const int dora = c.athlete(QStringLiteral("Dora"), QStringLiteral("Dorn"), hessen, QString());
    c.started(QStringLiteral("Vierer"), hessen, 4, {berta, anna, carl, dora}, 105);
    c.started(QStringLiteral("Anna"), hessen, 1, {anna}, 101);
    c.started(QStringLiteral("Paar"), hessen, 2, {anna, berta}, 103);
    // Set before create(), which reads the choice; asking for the panel would otherwise leave the
    // details off.
    c.panel()->findChild<QCheckBox*>(QStringLiteral("detailsBox"))->setChecked(details);
    c.creator->create();

    const QList<Table> tables = tablesOf(c.creator->bodyDocument());
    QCOMPARE(tables.size(), 1);
    QStringList rows = rowsOf(tables.first());
    // Cuts a start row down to ">" and its three digits, so ">101|" and the discipline title
    // become ">101" and the titles need not be known here.
    for (QString& row : rows) {
        if (row.startsWith(QLatin1Char('>')))
            row = row.left(4);
    }
    // In the order of the first starts: Anna (101), Berta (103), Carl and
    // Dora (105).
    QStringList names;
    for (const QString& row : rows) {
        if (!row.startsWith(QLatin1Char('>')))
            names << row;
    }
    QCOMPARE(names.size(), 4);
    QVERIFY2(names.at(0).contains(QStringLiteral("Anna"))
                 && names.at(0).endsWith(QStringLiteral("|10012345678|01.03.1994|w")),
             qPrintable(names.at(0)));
    QVERIFY(names.at(1).contains(QStringLiteral("Berta")));
    QVERIFY(names.at(2).contains(QStringLiteral("Carl")) && names.at(2).endsWith(QStringLiteral("||01.03.1994|m")));
    QVERIFY(names.at(3).contains(QStringLiteral("Dora")));
    if (details) {
        // Four persons, then three starts for Anna, two for Berta and one each for Carl and Dora,
        // 11 rows in all. Anna is row 0 with her starts in rows 1 to 3, Berta row 4 with hers in
        // rows 5 and 6. Each person's starts run by start number.
        QCOMPARE(rows.size(), 4 + 3 + 2 + 1 + 1);
        QCOMPARE(rows.mid(1, 3), QStringList({">101", ">103", ">105"}));
        QCOMPARE(rows.mid(5, 2), QStringList({">103", ">105"}));
    } else {
        QCOMPARE(rows.size(), 4);
    }
}

// The clubs are created, and their starters numbered, in the order Bsv, adler, Adler, so neither
// explains the expected headings. The two clubs that differ only in case must stay two tables, and
// their athletes Uta and Lea show which is which.
void TestLizenzControlCreator::clubsDifferingInCase()
{
    CheckCase c;
    QVERIFY(c.open(QStringLiteral("case.ldb")));
    // In code order "Adler", "Bsv", "adler"; ignoring case "Adler" and
    // "adler" are equal and keep that order.
    const int bsv = c.f.club(QStringLiteral("Bsv"), QStringLiteral("Bayern"));
    const int lower = c.f.club(QStringLiteral("adler"), QStringLiteral("Hessen"));
    const int upper = c.f.club(QStringLiteral("Adler"), QStringLiteral("Hessen"));
    c.started(QStringLiteral("B"), bsv, 1, {c.athlete(QStringLiteral("Bea"), QStringLiteral("B"), bsv, {})}, 101);
    c.started(QStringLiteral("L"), lower, 1, {c.athlete(QStringLiteral("Lea"), QStringLiteral("L"), lower, {})}, 102);
    c.started(QStringLiteral("U"), upper, 1, {c.athlete(QStringLiteral("Uta"), QStringLiteral("U"), upper, {})}, 103);
    c.creator->create();
    const QList<Table> tables = tablesOf(c.creator->bodyDocument());
    QCOMPARE(clubHeadings(tables), QStringList({"Adler", "adler", "Bsv"}));
    QVERIFY(rowsOf(tables.at(0)).first().contains(QStringLiteral("Uta")));
    QVERIFY(rowsOf(tables.at(1)).first().contains(QStringLiteral("Lea")));
    QCOMPARE(rowsOf(tables.at(0)).size(), 2);
    QCOMPARE(rowsOf(tables.at(1)).size(), 2);
}

// A pair with athletes of two clubs is entered under one of them. Each athlete is listed under her
// own club, so start 101 appears in both tables, and Anna's table holds nothing of Berta. "RSV
// Falke" comes before "RV Adler" because S sorts before V.
void TestLizenzControlCreator::startCommunity()
{
    CheckCase c;
    QVERIFY(c.open(QStringLiteral("community.ldb")));
    const int anna = c.athlete(QStringLiteral("Anna"), QStringLiteral("Ast"), c.f.hessen, {});
    const int berta = c.athlete(QStringLiteral("Berta"), QStringLiteral("Bach"), c.f.bayern, {});
    const int clara = c.athlete(QStringLiteral("Clara"), QStringLiteral("Cramer"), c.f.bayern, {});
    c.started(QStringLiteral("Gemeinschaft"), c.f.hessen, 2, {anna, berta}, 101);
    c.started(QStringLiteral("Clara"), c.f.bayern, 1, {clara}, 102);
    c.creator->create();
    const QList<Table> tables = tablesOf(c.creator->bodyDocument());
    QCOMPARE(clubHeadings(tables), QStringList({"RSV Falke", "RV Adler"}));
    const QStringList falke = rowsOf(tables.at(0));
    QCOMPARE(falke.size(), 4);
    QVERIFY(falke.at(0).contains(QStringLiteral("Berta")) && falke.at(1) .startsWith(QStringLiteral(">101")));
    QVERIFY(falke.at(2).contains(QStringLiteral("Clara")) && falke.at(3).startsWith(QStringLiteral(">102")));
    const QStringList adler = rowsOf(tables.at(1));
    QCOMPARE(adler.size(), 2);
    QVERIFY(adler.at(0).contains(QStringLiteral("Anna")));
}

void TestLizenzControlCreator::emptyList_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("licence check") << 1;
    QTest::newRow("non-starters") << 3;
}

// With no starter at all, both modes give this one message as the whole body. A list that has
// starters but no absent ones gives another text, see noNonStarters().
void TestLizenzControlCreator::emptyList()
{
    QFETCH(int, mode);
    CheckCase c;
    QVERIFY(c.open(QStringLiteral("empty.ldb")));
    c.setMode(mode);
    c.creator->create();
    QCOMPARE(c.creator->bodyDocument().toPlainText(), QStringLiteral("Die Ergebnisliste konnte nicht gelesen werden."));
}

void TestLizenzControlCreator::listReadAnew()
{
    CheckCase c;
    QVERIFY(c.open(QStringLiteral("anew.ldb")));
    const int anna = c.athlete(QStringLiteral("Anna"), QStringLiteral("Ast"), c.f.hessen, {});
    c.started(QStringLiteral("Anna"), c.f.hessen, 1, {anna}, 101);
    c.creator->create();
    QCOMPARE(clubHeadings(tablesOf(c.creator->bodyDocument())), QStringList({"RV Adler"}));
    const int berta = c.athlete(QStringLiteral("Berta"), QStringLiteral("Bach"), c.f.bayern, {});
    c.started(QStringLiteral("Berta"), c.f.bayern, 1, {berta}, 102);
    // The same creator runs a second time and must find Berta, entered after the first run. The
    // body is also replaced and not added to, or "RV Adler" would head two tables.
    c.creator->create();
    QCOMPARE(clubHeadings(tablesOf(c.creator->bodyDocument())), QStringList({"RSV Falke", "RV Adler"}));
}

// Anna's judgement was aborted and Berta has none yet; neither makes a non-starter, as that takes
// setAbsent().
void TestLizenzControlCreator::noNonStarters()
{
    CheckCase c;
    QVERIFY(c.open(QStringLiteral("none.ldb")));
    const int anna = c.f.sheet(QStringLiteral("Anna"), 1, 101);
    c.f.judge(anna, 1, JudgementAborted, 0, 0);
    c.f.sheet(QStringLiteral("Berta"), 1, 102);
    c.setMode(3);
    c.creator->create();
    QCOMPARE(c.creator->bodyDocument().toPlainText(), QStringLiteral("z.Z liegen keine Startausfälle vor."));
    QVERIFY(c.creator->headerDocument().toPlainText().contains(QStringLiteral("Startausfälle")));
}

// The hundreds of the start number give the area: 101 lies in area 1, 201 and 202 in area 2, 301
// in area 3. Area 1 has no absent starter and so gets no sheet. Clara shares area 2 with Berta but
// is not listed, since an aborted judgement is no absence.
void TestLizenzControlCreator::nonStartersByArea()
{
    REQUIRE_ORACLE(Oracle::haveOpenpyxl(), "openpyxl");
    CheckCase c;
    QVERIFY(c.open(QStringLiteral("areas.ldb")));
    c.f.sheet(QStringLiteral("Anna"), 1, 101);
    const int berta = c.f.sheet(QStringLiteral("Berta"), 1, 201);
    // Berta and Dora are set absent with different last arguments, false and true; both have to
    // appear in the list.
    QVERIFY(c.f.db.setAbsent(berta, c.f.competition, false));
    const int clara = c.f.sheet(QStringLiteral("Clara"), 1, 202);
    c.f.judge(clara, 1, JudgementAborted, 0, 0);
    const int dora = c.f.sheet(QStringLiteral("Dora"), 1, 301);
    QVERIFY(c.f.db.setAbsent(dora, c.f.competition, true));
    c.setMode(3);
    c.creator->create();
    const QString text = c.creator->bodyDocument().toPlainText();
    QVERIFY(text.contains(QStringLiteral("Berta")) && text.contains(QStringLiteral("Dora")));
    QVERIFY(!text.contains(QStringLiteral("Anna")) && !text.contains(QStringLiteral("Clara")));
    QCOMPARE(c.creator->sheets(), QStringList({"Fläche 2", "Fläche 3"}));

    // The workbook: one sheet per area, named after it.
    PromptRecorder prompts;
    DesktopRecorder desktop;
    const QString book = tempFilePath(QStringLiteral("ausfaelle.xlsx"));
    // The answer to the file dialog must be queued before excel() asks for it.
    chooseFile(prompts, book, QStringLiteral("Excel 2007"));
    c.creator->excel();
    // The finished workbook is handed to the desktop exactly once, as a local file.
    QCOMPARE(desktop.urls, QList<QUrl>({QUrl::fromLocalFile(book)}));
    // The names are read from the written file, so this checks the export itself and not just the
    // list sheets() returns.
    const QJsonArray sheets = Oracle::readXlsx(book).value(QStringLiteral("sheets")).toArray();
    QStringList names;
    for (const QJsonValue& sheet : sheets)
        names << sheet.toObject().value(QStringLiteral("name")).toString();
    QCOMPARE(names, QStringList({"Fläche 2", "Fläche 3"}));

    // The licence check names no sheets.
    c.setMode(1);
    // The run before left two sheet names in the creator, so this fails if create() does not clear
    // them.
    c.creator->create();
    QCOMPARE(c.creator->sheets(), QStringList());
}

void TestLizenzControlCreator::dataTextsEscaped()
{
    CheckCase c;
    QVERIFY(c.open(QStringLiteral("escaped.ldb")));
    // The discipline's title comes from the rules file and is therefore changed there, before
    // create() reads it. Unescaped, "<Kunst>" and "<Adler>" would be taken for tags and be missing
    // from the text of the cells.
    QVERIFY(execOnFile(c.f.rules.fileName,
                       {QStringLiteral("UPDATE Disziplinen SET Name = '1er <Kunst> & Rad' WHERE Nr = 1;")}));
    const int club = c.f.club(QStringLiteral("RV <Adler>"), QStringLiteral("Hessen"));
    const int anna = c.athlete(QStringLiteral("Anna <Ann>"), QStringLiteral("Ast"), club, {});
    c.started(QStringLiteral("Anna"), club, 1, {anna}, 101);
    c.creator->create();
    const QList<Table> tables = tablesOf(c.creator->bodyDocument());
    QCOMPARE(clubHeadings(tables), QStringList({"RV <Adler>"}));
    const QStringList rows = rowsOf(tables.first());
    QCOMPARE(rows.size(), 2);
    QVERIFY2(rows.at(0).contains(QStringLiteral("Anna <Ann>")), qPrintable(rows.at(0)));
    QVERIFY2(rows.at(1).contains(QStringLiteral("1er <Kunst> & Rad")), qPrintable(rows.at(1)));
}

// Six athletes give 6 person rows. Details add 7 start rows, one each for the team's start 101 and
// one for the first athlete's own start 102, and these 13 rows need a second page on A6 but still
// fit one on A5.
void TestLizenzControlCreator::printedWhole_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<bool>("details");
    QTest::addColumn<int>("pages");
    QTest::newRow("A5") << int(QPageSize::A5) << false << 1;
    QTest::newRow("A5, details") << int(QPageSize::A5) << true << 1;
    QTest::newRow("A6") << int(QPageSize::A6) << false << 1;
    QTest::newRow("A6, details") << int(QPageSize::A6) << true << 2;
}

// The licence check printed upright on small paper, with long names of a
// team: licence numbers, birth dates and start numbers drawn whole, apart
// from the texts beside them; the names over two columns keep their words
// whole, six athletes on a page.
void TestLizenzControlCreator::printedWhole()
{
    QFETCH(int, paper);
    QFETCH(bool, details);
    QFETCH(int, pages);
    CheckCase c;
    QVERIFY(c.open(QStringLiteral("printed.ldb")));
    QList<int> team;
    // The counter keeps the names and the eleven-digit licences distinct, from 10048985720 to
    // 10048985725, while all six stay equally long.
    for (int i = 0; i < 6; ++i)
        team << c.athlete(QStringLiteral("Anna-Lena%1").arg(i), QStringLiteral("Brandenburger-Hohenstein"), c.f.hessen,
                          QStringLiteral("1004898572%1").arg(i));
    c.started(QStringLiteral("Kunstrad- und Einradsportgemeinschaft Oberschleißheim"), c.f.hessen, 6, team, 101);
    c.started(QStringLiteral("Anna-Lena0"), c.f.hessen, 1, {team.first()}, 102);
    c.panel()->findChild<QCheckBox*>(QStringLiteral("detailsBox"))->setChecked(details);
    c.creator->create();
    PageRecorder printed;
    printed.setPageSize(QPageSize(QPageSize::PageSizeId(paper)));
    DebugLog quiet;
    c.creator->print(&printed);
    QVERIFY(!printed.pages.isEmpty());
    const QStringList faults = unreadableTables(c.creator->bodyDocument(), printed);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral(", "))));
    // Looks for the part up to the hyphen because a line may break there, leaving the rest of the
    // name in another text. Six hits mean that no name was lost and none was drawn twice across
    // the pages.
    int names = 0;
    for (const QList<PageRecorder::Text>& texts : printed.pages) {
        for (const PageRecorder::Text& text : texts)
            names += text.text.contains(QStringLiteral("Brandenburger-")) ? 1 : 0;
    }
    QCOMPARE(names, team.size());
    QCOMPARE(printed.pages.size(), pages);
}

JORV_TEST_MAIN(TestLizenzControlCreator)

} // namespace tst_lizenzcontrolcreator
#include "tst_lizenzcontrolcreator.moc"
