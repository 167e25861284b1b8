// The judged sheets: the landscape result pages of the final sheets, the
// table of every jury's marks with the comparison formulas as a workbook
// (read back with openpyxl, recalculated by LibreOffice), the heading row,
// and the gathered messages of the sheets that are not final.
#include "documents/wertungsblattcreator.h"
#include "filechoice.h"
#include "frame/jorvdbselector.h"
#include "pagerecorder.h"
#include "printdialogstandin.h"
#include "rulesfixture.h"
#include "sheetdocfixture.h"
#include "spreadsheetoracle.h"
#include "testsupport.h"
#include "textink.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QtTest>
#include "testmain.h"

namespace tst_wertungsblattcreator {

namespace {

class Wertungsblatt : public WertungsBlattCreator
{
public:
    Wertungsblatt(SheetDocFixture& f) : WertungsBlattCreator(&f.db, &f.rules, f.competition) {}

    QTextDocument& bodyDocument() { return body; }
    int pageOrientation() const { return orientation; }
    void setOutputMode(int mode) { outputMode = mode; }
};

// The creator over a fixture with its options built.
struct BlattCase
{
    bool open(const QString& name)
    {
        if (!f.open(name))
            return false;
        creator.reset(new Wertungsblatt(f));
        return true;
    }
    // The options as the print dialog shows them before a run: built once,
    // then given the competition, which refills the selectors.
    void choose()
    {
        creator->optionsWidget(&parent);
        creator->setCompetition(f.competition);
    }
    // The spreadsheet export as openpyxl reads it, with the file; an xls
    // file is only written.
    QJsonObject exportBook(const QString& name, QString* path = nullptr)
    {
        DesktopRecorder desktop;
        const QString book = tempFilePath(name);
        const bool legacy = name.endsWith(QLatin1String(".xls"));
        chooseFile(prompts, book, legacy ? QStringLiteral("Excel 2003") : QStringLiteral("Excel 2007"));
        choose();
        creator->excel();
        if (path)
            *path = book;
        if (desktop.urls != QList<QUrl>({QUrl::fromLocalFile(book)}))
            return QJsonObject();
        return legacy ? QJsonObject{{"written", true}} : Oracle::readXlsx(book);
    }

    PromptRecorder prompts;
    SheetDocFixture f;
    std::unique_ptr<Wertungsblatt> creator;
    QWidget parent;
};

QJsonValue cellValue(const QJsonObject& book, const QString& reference)
{
    return Oracle::xlsxCell(book, reference).value(QStringLiteral("value"));
}

QString cellText(const QJsonObject& book, const QString& reference)
{
    const QJsonValue value = cellValue(book, reference);
    return value.isDouble() ? QString::number(value.toDouble()) : value.toString();
}

// The cells of the row, from column A, as texts ("" for empty).
QStringList rowTexts(const QJsonObject& book, int row, int columns)
{
    QStringList texts;
    for (int c = 0; c < columns; ++c)
        texts << cellText(book, WertungsBlattCreator::columnLetter(c) + QString::number(row));
    return texts;
}

// The rows holding anything.
QList<int> usedRows(const QJsonObject& book)
{
    QList<int> rows;
    const QJsonObject cells = Oracle::sheet(book).value(QStringLiteral("cells")).toObject();
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        if (it.value().toObject().value(QStringLiteral("value")).isNull())
            continue;
        QString reference = it.key();
        reference.remove(QRegularExpression(QStringLiteral("^[A-Z]+")));
        const int row = reference.toInt();
        if (!rows.contains(row))
            rows << row;
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Three final judgements of Anna (101, exercises 1 to 3): jury 3 sees two X
// in exercise 1, jury 2 two W in exercise 2, where juries 1 and 3 give a
// tactical count; only jury 3 marks an O at the end.
int threeJuries(SheetDocFixture& f)
{
    const int anna = f.single(QStringLiteral("Anna"), 101, figures(3));
    f.judgeMarks(anna, 1, JudgementFinal, {{1, markOf(1, 0, 0, 0)}, {2, markOf(0, 1, 0, 0, 0, 1, 50)}});
    f.judgeMarks(anna, 2, JudgementFinal, {{1, markOf(1, 0, 0, 0)}, {2, markOf(0, 2, 0, 0)}});
    f.judgeMarks(anna, 3, JudgementFinal, {{1, markOf(2, 0, 0, 0)}, {2, markOf(0, 1, 0, 0, 0, 1, 50)},
                                           {31, markOf(0, 0, 0, 1)}});
    return anna;
}

} // namespace

class TestWertungsBlattCreator : public QObject
{
    Q_OBJECT
private slots:
    void basics();
    void columnLetter_data();
    void columnLetter();
    void threeJudgementsTable();
    void oneJudgementTable();
    void handJudgementHoldsNoMarksPerExercise();
    void headingRow();
    void twelveExercises();
    void formulasRecalculated_data();
    void formulasRecalculated();
    void dataTextsEscaped();
    void notFinalGathered();
    void nothingFinalPrinted();
    void finalSheetsPrinted();
    void wholeOnPaper_data();
    void wholeOnPaper();
};

void TestWertungsBlattCreator::basics()
{
    SheetDocFixture f;
    QVERIFY(f.open(QStringLiteral("basics.ldb")));
    Wertungsblatt creator(f);
    QCOMPARE(creator.title(), QStringLiteral("Wertungsblatt"));
    QCOMPARE(creator.supportedOutputs(), 15);
    QCOMPARE(creator.pageOrientation(), 1);
}

void TestWertungsBlattCreator::columnLetter_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("letter");
    QTest::newRow("first") << 0 << "A";
    QTest::newRow("last single") << 25 << "Z";
    QTest::newRow("first double") << 26 << "AA";
    QTest::newRow("second double") << 27 << "AB";
    QTest::newRow("B row") << 52 << "BA";
}

void TestWertungsBlattCreator::columnLetter()
{
    QFETCH(int, index);
    QFETCH(QString, letter);
    QCOMPARE(WertungsBlattCreator::columnLetter(index), letter);
}

void TestWertungsBlattCreator::threeJudgementsTable()
{
    REQUIRE_ORACLE(Oracle::haveOpenpyxl(), "openpyxl");
    BlattCase c;
    QVERIFY(c.open(QStringLiteral("three.ldb")));
    threeJuries(c.f);
    const QJsonObject book = c.exportBook(QStringLiteral("three.xlsx"));
    QVERIFY(!book.isEmpty());

    // Heading row 1, the empty row 2, the start row 3, exercises in 4 to 6,
    // the end row 7 and the result row 8.
    QCOMPARE(usedRows(book), QList<int>({1, 3, 4, 5, 6, 7, 8}));
    // T in E, F, G and its formula in H; P from I on, X from M on.
    QCOMPARE(cellValue(book, QStringLiteral("H3")).toString(), QStringLiteral("=EXACT(E3,G3)"));
    QCOMPARE(Oracle::xlsxCell(book, QStringLiteral("H3")).value(QStringLiteral("type")).toString(),
             QStringLiteral("f"));
    QCOMPARE(rowTexts(book, 3, 8), QStringList({"101", "", "", "", "", "", "", "=EXACT(E3,G3)"}));
    // The tactical count "+1" is a number cell.
    QCOMPARE(rowTexts(book, 5, 8), QStringList({"101", "2", "1102a", "Figur 2", "1", "", "1", "=EXACT(E5,G5)"}));
    QCOMPARE(cellValue(book, QStringLiteral("L3")).toString(), QStringLiteral("=EXACT(I3,K3)"));
    QCOMPARE(rowTexts(book, 4, 16),
             QStringList({"101", "1", "1101a", "Figur 1", "", "", "", "=EXACT(E4,G4)", "", "", "", "=EXACT(I4,K4)",
                          "1", "1", "2", "=EXACT(M4,O4)"}));
    QCOMPARE(cellValue(book, QStringLiteral("AB7")).toString(), QStringLiteral("=EXACT(Y7,AA7)"));
    QCOMPARE(cellText(book, QStringLiteral("AA7")), QStringLiteral("1"));
    QCOMPARE(rowTexts(book, 7, 4), QStringList({"101", "", "", ""}));

    // The result row: the counts of X and W per jury, nothing under T, P
    // and the formulas.
    QCOMPARE(rowTexts(book, 8, 28),
             QStringList({"101", "", "", "ERGEBNIS:", "", "", "", "", "", "", "", "", "1", "1", "2", "", "1", "2",
                          "1", "", "", "", "", "", "", "", "1", ""}));

    // Each jury's cells in its colour, the formula cells without.
    for (const auto& expected : {qMakePair(QStringLiteral("M5"), QStringLiteral("FFF4EEA5")),
                                 qMakePair(QStringLiteral("N5"), QStringLiteral("FFECF5FF")),
                                 qMakePair(QStringLiteral("O5"), QStringLiteral("FFEFDCC3"))})
        QCOMPARE(Oracle::xlsxCell(book, expected.first).value(QStringLiteral("fill")).toString(), expected.second);
    QVERIFY(Oracle::xlsxCell(book, QStringLiteral("P5")).value(QStringLiteral("fill")).isNull());
    QVERIFY(c.prompts.prompts.isEmpty());
}

void TestWertungsBlattCreator::oneJudgementTable()
{
    REQUIRE_ORACLE(Oracle::haveOpenpyxl(), "openpyxl");
    BlattCase c;
    QVERIFY(c.open(QStringLiteral("one.ldb")));
    const int anna = c.f.single(QStringLiteral("Anna"), 101, figures(1));
    c.f.judgeMarks(anna, 1, JudgementFinal, {{1, markOf(0, 0, 1, 0)}});
    const QJsonObject book = c.exportBook(QStringLiteral("one.xlsx"));
    QCOMPARE(cellValue(book, QStringLiteral("F3")).toString(), QStringLiteral("=EXACT(E3,E3)"));
    QCOMPARE(cellValue(book, QStringLiteral("H3")).toString(), QStringLiteral("=EXACT(G3,G3)"));
    QCOMPARE(rowTexts(book, 4, 16),
             QStringList({"101", "1", "1101a", "Figur 1", "", "=EXACT(E4,E4)", "", "=EXACT(G4,G4)", "",
                          "=EXACT(I4,I4)", "", "=EXACT(K4,K4)", "1", "=EXACT(M4,M4)", "", "=EXACT(O4,O4)"}));
    QCOMPARE(usedRows(book), QList<int>({1, 3, 4, 5, 6}));
}

// A judgement typed in at the office beside one of a station: its
// difficulty entries, totals and form's mark are tied to no exercise, so
// its cells of the exercise rows stay empty (no entry's points read as
// counts); its totals stand in the result row.
void TestWertungsBlattCreator::handJudgementHoldsNoMarksPerExercise()
{
    REQUIRE_ORACLE(Oracle::haveOpenpyxl(), "openpyxl");
    BlattCase c;
    QVERIFY(c.open(QStringLiteral("hand.ldb")));
    const int anna = c.f.single(QStringLiteral("Anna"), 101, figures(2));
    c.f.judgeMarks(anna, 1, JudgementFinal, {{1, markOf(1, 0, 0, 0)}, {2, markOf(0, 1, 0, 0)}});
    ACJudgementData hand;
    hand.WbID = anna;
    hand.Gericht = 2;
    hand.State = JudgementFinal;
    hand.setPercentForm();
    hand.setPercentMarks({qMakePair(100, 3.5), qMakePair(50, 4.0)});
    hand.marks[0].W = 2;
    QVERIFY(c.f.store(hand) > 0);
    const QJsonObject book = c.exportBook(QStringLiteral("hand.xlsx"));
    QVERIFY(!book.isEmpty());

    QCOMPARE(rowTexts(book, 4, 22),
             QStringList({"101", "1", "1101a", "Figur 1", "", "", "=EXACT(E4,F4)", "", "", "=EXACT(H4,I4)", "1", "",
                          "=EXACT(K4,L4)", "", "", "=EXACT(N4,O4)", "", "", "=EXACT(Q4,R4)", "", "",
                          "=EXACT(T4,U4)"}));
    QCOMPARE(rowTexts(book, 5, 22),
             QStringList({"101", "2", "1102a", "Figur 2", "", "", "=EXACT(E5,F5)", "", "", "=EXACT(H5,I5)", "", "",
                          "=EXACT(K5,L5)", "1", "", "=EXACT(N5,O5)", "", "", "=EXACT(Q5,R5)", "", "",
                          "=EXACT(T5,U5)"}));
    for (const char* cell : {"E6", "F6", "H6", "I6", "K6", "L6", "N6", "O6", "Q6", "R6", "T6", "U6"})
        QVERIFY2(cellText(book, QString::fromLatin1(cell)).isEmpty(), cell);
    QCOMPARE(rowTexts(book, 7, 22),
             QStringList({"101", "", "", "ERGEBNIS:", "", "", "", "", "", "", "1", "", "", "1", "2", "", "", "", "",
                          "", "", ""}));
}

void TestWertungsBlattCreator::headingRow()
{
    REQUIRE_ORACLE(Oracle::haveOpenpyxl(), "openpyxl");
    BlattCase c;
    QVERIFY(c.open(QStringLiteral("heading.ldb")));
    // Sheets of one and of two juries: the heading stands over the wider.
    const int anna = c.f.single(QStringLiteral("Anna"), 101, figures(1));
    c.f.judgeMarks(anna, 1, JudgementFinal, {});
    const int berta = c.f.single(QStringLiteral("Berta"), 102, figures(1));
    c.f.judgeMarks(berta, 1, JudgementFinal, {});
    c.f.judgeMarks(berta, 2, JudgementFinal, {});
    const QJsonObject book = c.exportBook(QStringLiteral("heading.xlsx"));
    QCOMPARE(rowTexts(book, 1, 23),
             QStringList({"Startnummer", "Lfd. Nr.", "Übungs Nr.", "Übungstext", "T", "T", "", "P", "P", "",
                          "X", "X", "", "W", "W", "", "S", "S", "", "O", "O", "", ""}));
    // Berta's rows start after Anna's five and an empty row.
    QCOMPARE(cellValue(book, QStringLiteral("G10")).toString(), QStringLiteral("=EXACT(E10,F10)"));

    // Without a final sheet the heading has three letters a kind.
    BlattCase empty;
    QVERIFY(empty.open(QStringLiteral("empty.ldb")));
    const QJsonObject none = empty.exportBook(QStringLiteral("empty.xlsx"));
    QCOMPARE(rowTexts(none, 1, 8), QStringList({"Startnummer", "Lfd. Nr.", "Übungs Nr.", "Übungstext", "T", "T",
                                               "T", ""}));
}

void TestWertungsBlattCreator::twelveExercises()
{
    REQUIRE_ORACLE(Oracle::haveOpenpyxl(), "openpyxl");
    BlattCase c;
    QVERIFY(c.open(QStringLiteral("twelve.ldb")));
    // Places 13 and 14 hold codes the rules do not know: no rows.
    const int anna = c.f.single(QStringLiteral("Anna"), 101, figures(12) << QStringLiteral("1103c")
                                                                         << QStringLiteral("1999a"));
    c.f.judgeMarks(anna, 1, JudgementFinal, {});
    c.f.judgeMarks(anna, 2, JudgementFinal, {});
    const QJsonObject book = c.exportBook(QStringLiteral("twelve.xlsx"));
    QList<int> rows{1};
    for (int r = 3; r <= 17; ++r)
        rows << r;
    QCOMPARE(usedRows(book), rows);
    QStringList numbers;
    for (int r = 3; r <= 17; ++r)
        numbers << cellText(book, QStringLiteral("B%1").arg(r));
    QCOMPARE(numbers, QStringList({"", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "", ""}));
    QCOMPARE(cellText(book, QStringLiteral("D17")), QStringLiteral("ERGEBNIS:"));
    QCOMPARE(cellValue(book, QStringLiteral("G16")).toString(), QStringLiteral("=EXACT(E16,F16)"));
}

void TestWertungsBlattCreator::formulasRecalculated_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("truth");  // how LibreOffice shows TRUE and FALSE
    QTest::addColumn<QString>("falsehood");
    QTest::newRow("xlsx") << "recalc.xlsx" << "TRUE" << "FALSE";
    // The boolean result of a formula read from an xls file shows as a number.
    QTest::newRow("xls") << "recalc.xls" << "1" << "0";
}

void TestWertungsBlattCreator::formulasRecalculated()
{
    REQUIRE_ORACLE(Oracle::libreOfficeReadsBack(), "LibreOffice");
    QFETCH(QString, name);
    QFETCH(QString, truth);
    QFETCH(QString, falsehood);
    BlattCase c;
    QVERIFY(c.open(QStringLiteral("recalc.ldb")));
    threeJuries(c.f);
    QString path;
    QVERIFY(!c.exportBook(name, &path).isEmpty() || !Oracle::haveOpenpyxl());
    const QVector<QStringList> rows = Oracle::libreOfficeRows({path}).value(0);
    QVERIFY(rows.size() >= 8);
    const auto formulas = [&rows](int row) {
        QStringList values;
        for (int column = 7; column < 28; column += 4)
            values << rows.at(row - 1).value(column);
        return values;
    };
    const QString t = truth;
    const QString f = falsehood;
    // T, P, X, W, S, O: false where the first and the last jury differ.
    QCOMPARE(formulas(3), QStringList({t, t, t, t, t, t}));
    QCOMPARE(formulas(4), QStringList({t, t, f, t, t, t}));
    QCOMPARE(formulas(5), QStringList({t, t, t, t, t, t}));
    QCOMPARE(formulas(6), QStringList({t, t, t, t, t, t}));
    QCOMPARE(formulas(7), QStringList({t, t, t, t, t, f}));
}

void TestWertungsBlattCreator::dataTextsEscaped()
{
    REQUIRE_ORACLE(Oracle::haveOpenpyxl(), "openpyxl");
    BlattCase c;
    QVERIFY(c.open(QStringLiteral("escaped.ldb")));
    QVERIFY(execOnFile(c.f.rules.fileName, {QStringLiteral("UPDATE uebungen SET Text = 'Sitz <Lenker> & Sattel' "
                                                           "WHERE Nr = '1101a';")}));
    const int anna = c.f.single(QStringLiteral("Anna"), 101, figures(2));
    c.f.judgeMarks(anna, 1, JudgementFinal, {});
    const QJsonObject book = c.exportBook(QStringLiteral("escaped.xlsx"));
    QCOMPARE(cellText(book, QStringLiteral("D4")), QStringLiteral("Sitz <Lenker> & Sattel"));
    QCOMPARE(cellText(book, QStringLiteral("D5")), QStringLiteral("Figur 2"));
}

void TestWertungsBlattCreator::notFinalGathered()
{
    REQUIRE_ORACLE(Oracle::haveOpenpyxl(), "openpyxl");
    BlattCase c;
    QVERIFY(c.open(QStringLiteral("gathered.ldb")));
    const int anna = c.f.single(QStringLiteral("Anna"), 101, figures(1));
    c.f.judgeMarks(anna, 1, JudgementFinal, {});
    const int berta = c.f.single(QStringLiteral("Berta"), 102, figures(1));
    c.f.judgeMarks(berta, 1, JudgementAborted, {});
    const int clara = c.f.single(QStringLiteral("Clara"), 103, figures(1));
    QVERIFY(c.f.db.setAbsent(clara, c.f.competition, true));
    const int dora = c.f.single(QStringLiteral("Dora"), 104, figures(1));
    QVERIFY(c.f.db.setAbsent(dora, c.f.competition, false));
    c.f.single(QStringLiteral("Emma"), 105, figures(1));
    const int frieda = c.f.single(QStringLiteral("Frieda"), 106, figures(1));
    c.f.judgeMarks(frieda, 1, JudgementRunning, {});

    const QJsonObject book = c.exportBook(QStringLiteral("gathered.xlsx"));
    QCOMPARE(usedRows(book), QList<int>({1, 3, 4, 5, 6}));
    QCOMPARE(cellText(book, QStringLiteral("A3")), QStringLiteral("101"));
    QCOMPARE(c.prompts.prompts.size(), 1);
    const UserPrompt& message = c.prompts.prompts.first();
    QCOMPARE(message.icon, int(QMessageBox::Critical));
    QCOMPARE(message.text, QStringLiteral("Starter '102' ist <b>Abgebrochen</b>.<br>"
                                          "Starter '103' hat Attest/Fehlt.<br>"
                                          "Starter '104' hat Attest/Fehlt.<br>"
                                          "Starter '105' ist noch nicht gewertet.<br>"
                                          "Starter '106' wird gerade gewerted.<br>"));
}

void TestWertungsBlattCreator::nothingFinalPrinted()
{
    BlattCase c;
    QVERIFY(c.open(QStringLiteral("nothing.ldb")));
    const int anna = c.f.single(QStringLiteral("Anna"), 101, figures(1));
    c.f.judgeMarks(anna, 1, JudgementAborted, {});
    c.choose();
    c.creator->setOutputMode(0);
    c.creator->create();
    // The printed page says why, starter by starter, instead of staying
    // white; no box.
    const QString said = c.creator->bodyDocument().toPlainText();
    QVERIFY2(said.contains(QStringLiteral("Von den gewählten Startern ist noch keiner fertig gewertet.")),
             qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("Starter '101' ist Abgebrochen.")), qPrintable(said));
    QVERIFY(c.prompts.prompts.isEmpty());
    // Drawn straight onto a printer, nothing is drawn and the box says why.
    PageRecorder recorder;
    QPainter painter(&recorder);
    QVERIFY(!c.creator->paint(&painter));
    painter.end();
    QVERIFY(recorder.texts(0).isEmpty());
    QCOMPARE(c.prompts.prompts.size(), 1);
    QCOMPARE(c.prompts.prompts.first().text, QStringLiteral("Starter '101' ist <b>Abgebrochen</b>.<br>"));
}

void TestWertungsBlattCreator::finalSheetsPrinted()
{
    BlattCase c;
    QVERIFY(c.open(QStringLiteral("printed.ldb")));
    threeJuries(c.f);
    c.f.single(QStringLiteral("Berta"), 102, figures(1));
    const int clara = c.f.single(QStringLiteral("Clara"), 103, figures(2));
    c.f.judgeMarks(clara, 1, JudgementFinal, {});
    c.f.judgeMarks(clara, 2, JudgementFinal, {});

    // Through the print dialog: one landscape result page per final sheet.
    c.choose();
    PrintDialogStandIn printer;
    c.creator->print();
    QCOMPARE(printer.files.size(), 1);
    QCOMPARE(pdfPageCount(printer.files.first()), 2);

    PageRecorder recorder;
    c.creator->print(&recorder);
    QCOMPARE(recorder.pageLayout().orientation(), QPageLayout::Landscape);
    QCOMPARE(recorder.pages.size(), 2);
    QVERIFY(recorder.shows(0, QStringLiteral("Anna")) && !recorder.shows(0, QStringLiteral("Clara")));
    QVERIFY(recorder.shows(1, QStringLiteral("Clara")));
    QCOMPARE(c.prompts.prompts.size(), 2);
    QCOMPARE(c.prompts.prompts.last().text, QStringLiteral("Starter '102' ist noch nicht gewertet.<br>"));
}

// The judged sheets printed on the paper the user takes in the print
// dialog: start number 101 and results of three digits whole in their
// fields and apart from the texts beside them, seen on the toolkit's
// painting of each text.
void TestWertungsBlattCreator::wholeOnPaper_data()
{
    QTest::addColumn<QPageSize::PageSizeId>("paper");
    QTest::newRow("A4") << QPageSize::A4;
    QTest::newRow("A5") << QPageSize::A5;
    QTest::newRow("A6") << QPageSize::A6;
}

void TestWertungsBlattCreator::wholeOnPaper()
{
    QFETCH(QPageSize::PageSizeId, paper);
    BlattCase c;
    QVERIFY(c.open(QStringLiteral("paper.ldb")));
    threeJuries(c.f);
    c.choose();
    PageRecorder recorder;
    recorder.setPageSize(QPageSize(paper));
    c.creator->print(&recorder);
    QCOMPARE(recorder.pages.size(), 1);
    QCOMPARE(recorder.pageLayout().orientation(), QPageLayout::Landscape);
    QStringList texts = recorder.texts(0);
    texts.replaceInStrings(QRegularExpression(QStringLiteral("^\\s+|\\s+$")), QString());
    // Ridden 100,50, 100,00 and 100,50 on 100,00 declared, averaged 100,33.
    for (const char* number : {"101", "100,50", "100,00", "100,33"})
        QVERIFY2(texts.contains(QLatin1String(number)), number);
    const QStringList faults = cutOrCrowded(recorder);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral(", "))));
}

JORV_TEST_MAIN(TestWertungsBlattCreator)

} // namespace tst_wertungsblattcreator
#include "tst_wertungsblattcreator.moc"
