// Entry workbooks of the federation's form, written by the tests as xlsx
// and xls: version marker, the "figure" sheet, both header layouts with
// their label fallbacks, athletes, exercises and the sheet-warnings box.
#include "documents/excelwriter.h"
#include "import/cahkimport.h"
#include "importfixture.h"
#include "model/competition.h"
#include "testsupport.h"
#include "workbookfixtures.h"

#include <QDate>
#include <QtTest>
#include "testmain.h"
#include <quazip.h>
#include <quazipfile.h>

namespace tst_cahkimport {

namespace {

using Cells = QMap<QPair<int, int>, QVariant>;

// One sheet to be written. The cell keys are zero-based pairs of row and column, so {1, 6} is cell
// G2 and {12, 0} is A13.
struct Sheet
{
    QString name;
    Cells cells;
};

// Writes the sheets in the given order, which is also the order in which the importer meets them.
// The path alone is handed to ExcelWriter::create(), so its suffix is what separates the xlsx rows
// of the tests from the xls ones. False means that nothing usable was written, and callers wrap
// the call in QVERIFY so that a failed fixture is not mistaken for an importer result.
bool writeBook(const QString& path, const QVector<Sheet>& sheets)
{
    std::unique_ptr<ExcelWriter> writer = ExcelWriter::create(path);
    if (!writer)
        return false;
    for (const Sheet& sheet : sheets) {
        if (!writer->addSheet(sheet.name))
            return false;
        // write() names no sheet, so the cells have to follow the addSheet() of their own sheet
        // before the next one is added. QMap hands them out sorted by row and then by column.
        for (auto it = sheet.cells.constBegin(); it != sheet.cells.constEnd(); ++it)
            writer->write(it.key().first, it.key().second, it.value());
    }
    return writer->save(path);
}

// Gives each position a code of its own, five characters long: position 4 becomes "1004a" and
// position 30 becomes "1030a". A code found in the wrong place therefore tells which row it came
// from.
QString code(int position)
{
    return QStringLiteral("1%1a").arg(position, 3, 10, QLatin1Char('0'));
}

// 30 exercise rows from row start on, positions 1 to 30.
void addExercises(Cells& cells, int start)
{
    // Row start + i carries position i + 1. With the start of 12 used by both layouts, position 1
    // is in row index 12 (sheet row 13) and position 30 in row index 41; exercises_data() relies
    // on these numbers.
    for (int i = 0; i < 30; ++i) {
        cells[{start + i, 0}] = i + 1;
        cells[{start + i, 1}] = code(i + 1);
    }
}

// An entry sheet of the newer layout with two athletes.
Sheet newerEntry(const QString& name, const QString& club = QStringLiteral("TJ Sokol Brno"))
{
    // Column G holds the data of the entry from G2 down: category, best result, federation, club,
    // competition name, date and organiser. The athletes start in row 3, with the UCI ID in A, the
    // name in C and the birth date in E.
    Cells c;
    c[{1, 6}] = QStringLiteral("Women Elite");
    c[{2, 6}] = QStringLiteral("123.45");
    c[{3, 6}] = QStringLiteral("CZE");
    // An empty club leaves G5 without any cell, which makes the sheet unusable for the importer.
    // sheetWithoutClub() and workbookYieldingNothing() build their bad sheets this way.
    if (!club.isEmpty())
        c[{4, 6}] = club;
    c[{5, 6}] = QStringLiteral("Český pohár");
    c[{6, 6}] = QStringLiteral("2024-05-01");
    // The organiser carries the sheet's name, so a test can tell from Competition::Veranstalter
    // which sheet the competition was read from.
    c[{7, 6}] = QStringLiteral("Organiser ") + name;
    c[{2, 0}] = QStringLiteral("100 123 456 78");
    // The two blanks after the surname are deliberate input: the expected result is "NOVAK" and
    // "Jana Petra", without a leading blank in the first names.
    c[{2, 2}] = QStringLiteral("NOVAK  Jana Petra");
    c[{2, 4}] = QStringLiteral("03.05.1990");
    c[{3, 2}] = QStringLiteral("SVOBODA Eva");
    // A number and not a text: a year alone, which has to arrive as 1 January 1985.
    c[{3, 4}] = 1985;
    c[{4, 2}] = QStringLiteral("X");  // ends the athletes
    // Stands below the end mark and must not become an athlete. The tests notice it through the
    // count of two athletes and the empty third place of the entry.
    c[{5, 2}] = QStringLiteral("NEVER Read");
    c[{9, 0}] = QStringLiteral("Seq.");
    addExercises(c, 12);
    return {name, c};
}

// The sheet by which a workbook is recognised as the form. Its marker in A1 decides the layout and
// the year of the rules. The text in G8 is where an entry of the newer layout has its organiser,
// so competitionSheet() can see when the competition is read from this sheet instead.
Sheet figureTab(const QVariant& marker = QStringLiteral("2022"))
{
    Cells c;
    c[{0, 0}] = marker;
    c[{7, 6}] = QStringLiteral("figure sheet G8");
    return {QStringLiteral("figure"), c};
}

// The workbook file with one of its parts replaced.
bool replacePart(const QString& path, const QString& part, const QByteArray& bytes)
{
    // All parts are held in memory because the archive is written anew under the same path. The
    // rewritten archive has its parts in the order of their names, not in their former order.
    QMap<QString, QByteArray> parts;
    {
        // The inner block ends the life of the reading QuaZip, and so closes the file, before
        // mdCreate below truncates and rewrites it.
        QuaZip zip(path);
        if (!zip.open(QuaZip::mdUnzip))
            return false;
        for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
            QuaZipFile file(&zip);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            parts.insert(zip.getCurrentFileName(), file.readAll());
        }
    }
    // QMap::insert() replaces the value of an existing key. A part name that the archive does not
    // have would be added as a further part and the old content would stay, so the name given must
    // match exactly.
    parts.insert(part, bytes);
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (auto it = parts.constBegin(); it != parts.constEnd(); ++it) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(it.key())) || file.write(it.value()) != it.value().size())
            return false;
        // Each entry has to be closed before the next one is opened, since a zip archive is
        // written one entry at a time.
        file.close();
    }
    // Closing writes the central directory, so an error there shows only afterwards; that is why
    // getZipError() is asked after close() and not before.
    zip.close();
    return zip.getZipError() == 0;
}

// Wraps rows in the smallest worksheet part the tests need. The bytes are put in as they are,
// without escaping, so that a test can also hand in markup of extreme depth or size.
QByteArray sheetXml(const QByteArray& sheetData)
{
    return "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<sheetData>" + sheetData + "</sheetData></worksheet>";
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot named with _data first to fill the
// table of the test of that name. QFETCH reads a column of the current row, and QTEST compares a
// value with the column named. As the class is declared in a .cpp file, its Q_OBJECT needs the
// .moc include at the end.
class TestCahkImport : public QObject
{
    Q_OBJECT

private slots:
    void versionMarker_data();
    void versionMarker();
    void figureSheet_data();
    void figureSheet();
    void importNewerLayout_data();
    void importNewerLayout();
    void categoryOfTheSheet_data();
    void categoryOfTheSheet();
    void olderLayoutAndLabels_data();
    void olderLayoutAndLabels();
    void names_data();
    void names();
    void birthDates_data();
    void birthDates();
    void exercises_data();
    void exercises();
    void sheetWithoutClub_data();
    void sheetWithoutClub();
    void competitionSheet();
    void refusedWorkbooks_data();
    void refusedWorkbooks();
    void noFileOpenWhileImporterLives_data();
    void noFileOpenWhileImporterLives();
    void sheetNameInItsBox_data();
    void sheetNameInItsBox();
    void workbookYieldingNothing_data();
    void workbookYieldingNothing();
};

void TestCahkImport::versionMarker_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QVariant>("marker");
    QTest::addColumn<bool>("newer");
    QTest::addColumn<int>("year");
    // Every marker is tried in both file formats, since a number and a text may be stored
    // differently in each. "2020B" and the number 2020 share the year 2020 but not the layout.
    // "2015" and a missing marker both give the older layout with the rules of 2017.
    for (const char* suffix : {"xlsx", "xls"}) {
        const QString s = QString::fromLatin1(suffix);
        QTest::addRow("%s 2020B", suffix) << s << QVariant("2020B") << true << 2020;
        QTest::addRow("%s 2022", suffix) << s << QVariant(2022) << true << 2022;
        QTest::addRow("%s 2020", suffix) << s << QVariant(2020) << false << 2020;
        QTest::addRow("%s 2015", suffix) << s << QVariant("2015") << false << 2017;
        QTest::addRow("%s empty", suffix) << s << QVariant() << false << 2017;
    }
}

void TestCahkImport::versionMarker()
{
    QFETCH(QString, suffix);
    QFETCH(QVariant, marker);
    const QString path = tempFilePath("marker." + suffix);
    Sheet figure = figureTab(marker);
    // An invalid QVariant stands for "no cell at all". The key is removed so that the writer is
    // never asked to write A1.
    if (!marker.isValid())
        figure.cells.remove({0, 0});
    QVERIFY(writeBook(path, {figure, newerEntry("E1")}));
    CahkImport import(path);
    QVERIFY(import.hasWorkbook());
    QTEST(import.isNewerLayout(), "newer");
    QTEST(import.getReglement(), "year");
}

void TestCahkImport::figureSheet_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("workbook");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("clubs");
    // The sheet is found whatever the case of its name. Both sheets hold an entry, yet one club is
    // expected, as the two name the same club.
    QTest::newRow("FIGURE") << QStringList{"FIGURE", "E1"} << true << QString() << 1;
    QTest::newRow("without figure") << QStringList{"Blatt", "E1"} << false
                                    << "'Figure' sheet nicht gefunden - das ist keine CAHK Datei." << 0;
    // "figure-list" is filled like a good entry, but no club may come from it and no box may
    // appear: it counts neither as an entry nor as an unusable sheet.
    QTest::newRow("figure-list only") << QStringList{"figure", "figure-list"} << true << QString() << 0;
}

void TestCahkImport::figureSheet()
{
    QFETCH(QStringList, names);
    const QString path = tempFilePath("figure.xlsx");
    QVector<Sheet> sheets;
    for (const QString& name : names)
        sheets << newerEntry(name);
    // The marker goes to the first sheet whatever its name. In the row "without figure" it
    // therefore stands on "Blatt", and the workbook has to be refused all the same: the marker
    // does not replace the sheet's name.
    sheets[0].cells[{0, 0}] = QStringLiteral("2022");
    QVERIFY(writeBook(path, sheets));
    // Made before the importer, so that a prompt raised by the constructor would be recorded as
    // well.
    PromptRecorder prompts;
    CahkImport import(path);
    QTEST(import.hasWorkbook(), "workbook");
    // Checked before import() is called: the missing sheet is already reported by the constructor.
    QTEST(import.errorText, "error");
    import.import();
    QTEST(import.vereine.size(), "clubs");
    QVERIFY(prompts.prompts.isEmpty());
}

void TestCahkImport::importNewerLayout_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("xlsx") << "xlsx";
    QTest::newRow("xls") << "xls";
}

void TestCahkImport::importNewerLayout()
{
    QFETCH(QString, suffix);
    const QString path = tempFilePath("entries." + suffix);
    // Both entries name the same club and the same two athletes. The import has to merge them into
    // one club and two athletes but keep two starters.
    QVERIFY(writeBook(path, {figureTab(), newerEntry("E1"), newerEntry("E2", "TJ Sokol Brno")}));
    CahkImport import(path);
    QVERIFY2(import.import(), qPrintable(import.errorText));

    QCOMPARE(import.vereine.size(), 1);
    const Club& club = import.vereine.first();
    QCOMPARE(club.Name, QString("TJ Sokol Brno"));
    QCOMPARE(club.Verband, QString("CZE"));
    QCOMPARE(club.Nation, QString("CZE"));

    QCOMPARE(import.sportler.size(), 2);
    const Athlete& novak = import.sportler.first();
    QCOMPARE(novak.Nachname, QString("NOVAK"));
    QCOMPARE(novak.Vorname, QString("Jana Petra"));
    // The cell reads "100 123 456 78"; the blanks are dropped from the stored ID.
    QCOMPARE(novak.uciId.text, QString("10012345678"));
    // "03.05.1990" is read with the day first: 3 May, not 5 March.
    QCOMPARE(novak.birthDate, QDate(1990, 5, 3));
    QCOMPARE(novak.Nation, QString("CZE"));
    QCOMPARE(novak.gender, 2);
    QCOMPARE(novak.Verein, club.ID);
    QCOMPARE(import.sportler.at(1).birthDate, QDate(1985, 1, 1));

    QCOMPARE(import.starter.size(), 2);
    const ACCompetitorData& entry = import.starter.first();
    // Starters are numbered from 1 in the order of the sheets.
    QCOMPARE(entry.ID, 1);
    QCOMPARE(import.starter.at(1).ID, 2);
    QCOMPARE(entry.Verein, club.ID);
    QCOMPARE(entry.getGender(), 2);
    QCOMPARE(entry.getAgeClass(), 7);
    // "123.45" is stored in hundredths, hence 12345.
    QCOMPARE(int(entry.team.Best), 12345);
    QCOMPARE(entry.getAthleteId(0), novak.ID);
    QCOMPARE(entry.getAthleteId(1), import.sportler.at(1).ID);
    // 0 stands for an empty place. The third place stays empty because the "X" in C5 ends the
    // list.
    QCOMPARE(entry.getAthleteId(2), 0);
    QCOMPARE(entry.figure(0), code(1));
    QCOMPARE(entry.figure(29), code(30));
    QVERIFY(entry.WbName.isEmpty());

    Competition competition;
    QVERIFY(import.ImportWettbewerb(competition));
    QCOMPARE(competition.Name, QString("Český pohár"));
    // After import() the competition comes from the sheet read last, here E2.
    QCOMPARE(competition.Veranstalter, QString("Organiser E2"));
    QCOMPARE(competition.date, QDate(2024, 5, 1));
    QVERIFY(competition.Ort.isEmpty());
}

// G2 holds the category as the rules name it; gender and age class of the
// entry and the gender of every athlete of the sheet are read from it, the
// discipline from the exercise codes. A category naming no age class is
// elite; one naming no women is men or open.
void TestCahkImport::categoryOfTheSheet_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<int>("gender");
    QTest::addColumn<int>("ageClass");
    QTest::newRow("junior women") << "1er Kunst Juniorinnen" << 2 << 6;
    QTest::newRow("pairs elite open") << "2er Kunst Elite offen" << 1 << 7;
    QTest::newRow("pupils U13 women") << "1er Kunst Schülerinnen U13" << 2 << 3;
    QTest::newRow("pupils open") << "4er Kunst Schüler offen" << 1 << 5;
    QTest::newRow("elite women") << "1er Kunst Elite Frauen" << 2 << 7;
    // No words on gender or age: both defaults apply, giving men or open (1) and elite (7).
    QTest::newRow("discipline alone: elite men") << "1er Kunst" << 1 << 7;
}

void TestCahkImport::categoryOfTheSheet()
{
    QFETCH(QString, category);
    QFETCH(int, gender);
    QFETCH(int, ageClass);
    Sheet entry = newerEntry("E1");
    // Replaces only G2 of an otherwise good entry, so a difference between the rows of the table
    // can come from nothing but the category.
    entry.cells[{1, 6}] = category;
    const QString path = tempFilePath("category.xlsx");
    QVERIFY(writeBook(path, {figureTab(), entry}));
    CahkImport import(path);
    QVERIFY2(import.import(), qPrintable(import.errorText));
    QCOMPARE(import.starter.size(), 1);
    QCOMPARE(import.starter.first().getGender(), gender);
    QCOMPARE(import.starter.first().getAgeClass(), ageClass);
    // The same for every row, also for "2er Kunst" and "4er Kunst": the exercise codes are
    // identical in all of them, and they decide, not the category's text.
    QCOMPARE(import.starter.first().getDisci(), 1);
    QCOMPARE(import.sportler.size(), 2);
    for (const Athlete& athlete : qAsConst(import.sportler))
        QCOMPARE(athlete.gender, gender);
}

void TestCahkImport::olderLayoutAndLabels_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("xlsx") << "xlsx";
    QTest::newRow("xls") << "xls";
}

// The older layout's cells; a short category and a two-letter federation
// give way to the values right of their labels; a date without cell and
// label stays missing.
void TestCahkImport::olderLayoutAndLabels()
{
    QFETCH(QString, suffix);
    Cells c;
    // F8 is the category's cell in the older layout. If its text were used, the entry would be
    // elite; the expected age class 6 shows that "Junior Women" beside the label in J2 was taken.
    c[{7, 5}] = QStringLiteral("Women");                // 5 characters: the label decides
    c[{1, 8}] = QStringLiteral("Discipline:");
    c[{1, 9}] = QStringLiteral("Junior Women");
    c[{3, 5}] = QStringLiteral("RC Wien");
    // G4 is the federation's cell. Its two letters are passed over in favour of "AUT", which
    // stands two columns right of the label in I3.
    c[{3, 6}] = QStringLiteral("AT");
    c[{2, 8}] = QStringLiteral("Federation");
    c[{2, 10}] = QStringLiteral("AUT");                 // the empty cell between is passed
    c[{4, 8}] = QStringLiteral("Federal");              // later labels are not looked at
    c[{4, 9}] = QStringLiteral("GER");
    c[{6, 6}] = QStringLiteral("Organiser old");        // G7, as F7 is empty
    c[{2, 2}] = QStringLiteral("HUBER Anna");
    addExercises(c, 12);                                // the default start row 13
    const QString path = tempFilePath("older." + suffix);
    // The marker 2019 selects the older layout. The sheet is built from its cells directly, as
    // newerEntry() would put its values into the cells of the newer one.
    QVERIFY(writeBook(path, {figureTab(2019), {QStringLiteral("E1"), c}}));
    CahkImport import(path);
    QVERIFY(!import.isNewerLayout());
    QVERIFY2(import.import(), qPrintable(import.errorText));
    QCOMPARE(import.vereine.first().Name, QString("RC Wien"));
    QCOMPARE(import.vereine.first().Verband, QString("AUT"));
    QCOMPARE(import.sportler.first().Nation, QString("AUT"));
    QCOMPARE(import.starter.first().getAgeClass(), 6);
    QCOMPARE(import.starter.first().getGender(), 2);
    QCOMPARE(import.starter.first().figure(0), code(1));
    Competition competition;
    QVERIFY(import.ImportWettbewerb(competition));
    QCOMPARE(competition.Veranstalter, QString("Organiser old"));
    // Neither a date nor a competition name is in the sheet. Both stay unset, and
    // ImportWettbewerb() still succeeds.
    QVERIFY(!competition.date.isValid());
    QVERIFY(competition.Name.isEmpty());
}

void TestCahkImport::names_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("first");
    QTest::newRow("surname first") << "NOVAK Jan Petr" << "NOVAK" << "Jan Petr";
    QTest::newRow("letter outside Latin-1 inside a word") << "DVOŘÁK Petr" << "Petr" << "DVOŘÁK";
    QTest::newRow("first letter outside Latin-1") << "Šimon Jan" << "Jan" << "Šimon";
    // The Latin spelling wins when both are in the cell, and the words in the other script are
    // dropped.
    QTest::newRow("beside its spelling in another script") << "IVANOV Ivan Иванов Иван" << "IVANOV" << "Ivan";
    // Without Latin words the whole text becomes the surname, its two blanks reduced to one, and
    // "..." fills the place of the first name.
    QTest::newRow("other script only") << "Иванов  Иван" << "Иванов Иван" << "...";
    QTest::newRow("question mark dropped") << "NOVAK ? Jan" << "NOVAK" << "Jan";
}

void TestCahkImport::names()
{
    QFETCH(QString, cell);
    Athlete athlete;
    // Called directly, without a workbook: splitting a name depends on the cell's text alone.
    setNameSurnameFirst(athlete, cell);
    QTEST(athlete.Nachname, "last");
    QTEST(athlete.Vorname, "first");
}

void TestCahkImport::birthDates_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QVariant>("cell");
    QTest::addColumn<QDate>("birth");
    // The parts of the date the workbook gave: a year alone is no more.
    QTest::addColumn<int>("parts");
    const int whole = int(DateParts::Whole);
    QTest::newRow("date cell") << "xlsx" << QVariant(QDate(1991, 7, 14)) << QDate(1991, 7, 14) << whole;
    QTest::newRow("date text") << "xls" << QVariant("14/07/1991") << QDate(1991, 7, 14) << whole;
    QTest::newRow("ISO text") << "xlsx" << QVariant("1991-07-14") << QDate(1991, 7, 14) << whole;
    // The date is filled up to 1 January, so only the parts tell a known birthday from a known
    // year. Code that shows or compares dates needs both values.
    QTest::newRow("year") << "xls" << QVariant(1985) << QDate(1985, 1, 1) << int(DateParts::Year);
    // 1940 is not taken as a year of birth, and the date stays invalid. The parts are then Whole,
    // as they are for a text that is no date; they say something only beside a valid date.
    QTest::newRow("year 1940") << "xlsx" << QVariant(1940) << QDate() << whole;
    QTest::newRow("nothing") << "xls" << QVariant("unknown") << QDate() << whole;
}

void TestCahkImport::birthDates()
{
    QFETCH(QString, suffix);
    QFETCH(QVariant, cell);
    Sheet entry = newerEntry("E1");
    // E3, the birth date of the first athlete. The second athlete keeps its own, so the check
    // below looks at first().
    entry.cells[{2, 4}] = cell;
    const QString path = tempFilePath("birth." + suffix);
    QVERIFY(writeBook(path, {figureTab(), entry}));
    CahkImport import(path);
    QVERIFY(import.import());
    QTEST(import.sportler.first().birthDate, "birth");
    QTEST(int(import.sportler.first().birthDateParts), "parts");
}

void TestCahkImport::exercises_data()
{
    QTest::addColumn<int>("row");  // changed exercise row, from 12
    QTest::addColumn<QVariant>("position");
    QTest::addColumn<QVariant>("code");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("emptyPlace");  // -1: all 30 codes set
    // Row 15 is the row of position 4 (12 + 3). Positions run from 1 to 30, so 0 and 31 are the
    // nearest values outside on either side, and each makes the whole import fail.
    QTest::newRow("position 0") << 15 << QVariant(0) << QVariant(code(4)) << false << -1;
    QTest::newRow("position 31") << 15 << QVariant(31) << QVariant(code(4)) << false << -1;
    // Row 41 is the last exercise row. Without its position only 29 are left, and that fails as
    // well, though its code is still there.
    QTest::newRow("empty position") << 41 << QVariant() << QVariant(code(30)) << false << -1;
    // "1004" lacks the fifth character. The count of positions is still right, so the import
    // succeeds, and only place 3, which is position 4 counted from 0, stays empty.
    QTest::newRow("short code") << 15 << QVariant(4) << QVariant("1004") << true << 3;
    // The row of position 5 says 2: place 2 gets that row's code, place 5 none.
    QTest::newRow("later row overwrites") << 16 << QVariant(2) << QVariant(code(5)) << true << 4;
}

void TestCahkImport::exercises()
{
    QFETCH(int, row);
    QFETCH(QVariant, position);
    QFETCH(QVariant, code);
    QFETCH(bool, ok);
    QFETCH(int, emptyPlace);
    Sheet entry = newerEntry("E1");
    // As in versionMarker(), an invalid value means that the cell is missing, not that it holds an
    // empty text.
    if (position.isValid())
        entry.cells[{row, 0}] = position;
    else
        entry.cells.remove({row, 0});
    entry.cells[{row, 1}] = code;
    const QString path = tempFilePath("exercises.xlsx");
    QVERIFY(writeBook(path, {figureTab(), entry}));
    CahkImport import(path);
    QCOMPARE(import.import(), ok);
    if (!ok) {
        QCOMPARE(import.errorText, QString("ungültige Übungsanzahl"));
        return;
    }
    const ACCompetitorData& e = import.starter.first();
    for (int i = 0; i < 30; ++i) {
        // Walks through all 30 places, so a wrong row is shown to change no place but its own. For
        // "later row overwrites" place 1 holds "1005a" in place of "1002a", place 4 is empty, and
        // the other 28 are as written.
        if (i == emptyPlace)
            QVERIFY(e.figure(i).isEmpty());
        else if (row == 16 && i == 1)
            QCOMPARE(e.figure(i), code.toString());
        else
            QCOMPARE(e.figure(i), tst_cahkimport::code(i + 1));
    }
}

// The box comes once per unusable sheet, during the first club pass, up to
// ten of them and then one for the rest; such a sheet yields nothing.
void TestCahkImport::sheetWithoutClub_data()
{
    QTest::addColumn<int>("unusable");
    QTest::addColumn<QStringList>("boxes");

    // The texts of the boxes for the sheets Leer1 to Leer followed by count. U+2068 and U+2069
    // isolate the name's writing direction, so a name written from right to left cannot reorder
    // the sentence around it.
    const auto named = [](int count) {
        QStringList texts;
        for (int i = 1; i <= count; ++i)
            texts << QStringLiteral("<html>invalid/empty sheet '\u2068Leer%1\u2069' ignored!</html>").arg(i);
        return texts;
    };
    QTest::newRow("one") << 1 << named(1);
    // Ten is the last count at which each sheet has its own box. With thirteen there are eleven
    // boxes: ten with names and one for the remaining 3.
    QTest::newRow("ten") << 10 << named(10);
    QTest::newRow("thirteen") << 13
                              << (named(10) << QStringLiteral("<html>3 more invalid/empty sheets ignored!</html>"));
}

void TestCahkImport::sheetWithoutClub()
{
    QFETCH(int, unusable);
    QFETCH(QStringList, boxes);
    QVector<Sheet> sheets{figureTab()};
    for (int i = 1; i <= unusable; ++i)
        sheets << newerEntry(QStringLiteral("Leer%1").arg(i), QString());
    // The good sheet comes last, so the import is shown to go on after the unusable ones.
    sheets << newerEntry("E2", "RV Gut");
    const QString path = tempFilePath("noclub.xls");
    QVERIFY(writeBook(path, sheets));
    PromptRecorder prompts;
    CahkImport import(path);
    QVERIFY(import.import());
    QStringList texts;
    for (const UserPrompt& prompt : prompts.prompts) {
        QCOMPARE(prompt.title, QString("CAHK import"));
        texts << prompt.text;
    }
    QCOMPARE(texts, boxes);
    // The error text is set although import() returned true: one usable entry is enough for
    // success, and the text reports the sheets left out. Callers must not take a text alone for a
    // failure.
    QCOMPARE(import.errorText, QString("Zuordnung des Vereins fehlgeschlagen."));
    QCOMPARE(import.vereine.size(), 1);
    QCOMPARE(import.sportler.size(), 2);
    QCOMPARE(import.starter.size(), 1);
    // A second run succeeds too but raises no further box; the number of prompts stays as it was
    // after the first.
    QVERIFY(import.import());
    QCOMPARE(prompts.prompts.size(), boxes.size());
}

// A sheet's name in its box as written, whatever markup it holds, and cut
// after as many characters as a name may have (an xlsx workbook names its
// sheets with texts of any length).
void TestCahkImport::sheetNameInItsBox_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    const int name = AddressImport::maxNameLength;
    QTest::newRow("markup") << "<b>Leer</b> & Co" << "&lt;b&gt;Leer&lt;/b&gt; &amp; Co";
    // The longest name shown whole. The next row goes past the limit and gets an ellipsis after
    // the characters that are kept, so its text is one character longer than the limit.
    QTest::newRow("as long as a name") << QString(name, QLatin1Char('L')) << QString(name, QLatin1Char('L'));
    QTest::newRow("of 100000 characters")
        << QString(100000, QLatin1Char('L')) << QString(name, QLatin1Char('L')) + QChar(0x2026);
}

void TestCahkImport::sheetNameInItsBox()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    const QString path = tempFilePath("named.xlsx");
    // The form's sheet and an empty sheet of that name.
    const QString marker = QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>2022</v></c></row>");
    QVERIFY(Fixture::writeXlsx(path, {{QStringLiteral("figure"), QString(), marker, QByteArray()},
                                      {name, QString(), QString(), QByteArray()}},
                               {}, {0}, {}));
    PromptRecorder prompts;
    CahkImport import(path);
    // The only sheet beside "figure" is empty, so nothing is left to import and the result is
    // false, unlike in sheetWithoutClub().
    QVERIFY(!import.import());
    QCOMPARE(prompts.prompts.size(), 1);
    QCOMPARE(prompts.prompts.first().text, "<html>invalid/empty sheet '\u2068" + shown + "\u2069' ignored!</html>");
}

void TestCahkImport::competitionSheet()
{
    const QString path = tempFilePath("competition.xlsx");
    QVERIFY(writeBook(path, {figureTab(), newerEntry("E1"), newerEntry("E2")}));
    CahkImport import(path);
    QVERIFY(import.import());
    Competition last;
    QVERIFY(import.ImportWettbewerb(last));
    QCOMPARE(last.Veranstalter, QString("Organiser E2"));
    // This call matters for what follows. Before it ImportWettbewerb() reads the last entry; after
    // it the same call reads the figure sheet, as the organiser from G8 shows. Anyone who needs
    // the competition of the entries has to fetch it before asking for the rules.
    QCOMPARE(import.getReglement(), 2022);
    Competition first;
    QVERIFY(import.ImportWettbewerb(first));
    QCOMPARE(first.Veranstalter, QString("figure sheet G8"));

    // A file that does not exist gives the same message as a file that is no workbook. The object
    // stays usable: import() and ImportWettbewerb() return false and the year is 0.
    CahkImport none(tempFilePath("missing.xlsx"));
    QCOMPARE(none.errorText, QString("falsches Dateiformat - das ist keine CAHK Datei."));
    QVERIFY(!none.import());
    QCOMPARE(none.getReglement(), 0);
    QVERIFY(!none.ImportWettbewerb(first));
}

// A workbook past the bounds of a workbook, on any of its sheets, is
// refused as a whole with a message naming the file: none of its entries is
// read, not even those of the good sheets before it.
void TestCahkImport::refusedWorkbooks_data()
{
    QTest::addColumn<QByteArray>("lastSheet");
    QTest::addColumn<QByteArray>("sharedStrings");  // replacing the workbook's when not empty
    QTest::addColumn<QString>("reason");
    QTest::newRow("nested 100000 deep") << sheetXml(nestedXml(100000)) << QByteArray() << "zu tief verschachtelt";
    QByteArray rows;
    // 201 rows of 10000 cells are 2,010,000 cells, each with the shortest of contents, so that it
    // is their number and not their text that counts.
    for (int row = 0; row < 201; ++row)
        rows += "<row>" + QByteArray("<c><v>1</v></c>").repeated(10000) + "</row>";
    QTest::newRow("more cells than a workbook holds") << sheetXml(rows) << QByteArray() << "zu groß";
    // Each cell's text counts where the cell shows it.
    QTest::newRow("a long shared text in more cells than the characters of cells allow")
        << sheetXml("<row r=\"3\">" + QByteArray("<c t=\"s\"><v>0</v></c>").repeated(5) + "</row>")
        << "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>"
               + QByteArray(16 << 20, 't') + "</t></si></sst>"
        << "zu groß";
}

void TestCahkImport::refusedWorkbooks()
{
    QFETCH(QByteArray, lastSheet);
    QFETCH(QByteArray, sharedStrings);
    QFETCH(QString, reason);
    const QString path = tempFilePath("refused.xlsx");
    QVERIFY(writeBook(path, {figureTab(), newerEntry("E1"), newerEntry("E2")}));
    // sheet3.xml is the part of E2, the third sheet written. The two sheets before it stay good,
    // which is what shows that the refusal covers the whole workbook.
    QVERIFY(replacePart(path, QStringLiteral("xl/worksheets/sheet3.xml"), lastSheet));
    if (!sharedStrings.isEmpty())
        QVERIFY(replacePart(path, QStringLiteral("xl/sharedStrings.xml"), sharedStrings));
    // The repetitive content compresses to almost nothing. The check makes sure that the refusal
    // cannot come from the size of the file itself, only from what it unpacks to.
    QVERIFY(QFileInfo(path).size() < 256 * 1024);
    PromptRecorder prompts;
    // Lives until the end of the function, so both the constructor and import() run under the
    // limit. It is made after the fixtures, whose large byte arrays are built beforehand.
    const MemoryLimit limit(800);
    CahkImport import(path);
    QCOMPARE(import.errorText, refusedFileText(path, reason));
    QVERIFY(!import.hasWorkbook());
    QVERIFY(!import.import());
    QVERIFY(import.vereine.isEmpty() && import.sportler.isEmpty() && import.starter.isEmpty());
    QVERIFY(prompts.prompts.isEmpty());
}

void TestCahkImport::noFileOpenWhileImporterLives_data()
{
    // Fills the table of the running test with the same column and rows, xlsx and xls.
    importNewerLayout_data();
}

// The import dialog keeps its importer, and the importer its reader: the
// workbook is read when the importer is made and no file stays open; the
// file may go and the import still has all of it.
void TestCahkImport::noFileOpenWhileImporterLives()
{
    QFETCH(QString, suffix);
    const QString path = tempFilePath("entries." + suffix);
    QVERIFY(writeBook(path, {figureTab(), newerEntry("E1"), newerEntry("E2", "TJ Sokol Brno")}));
    CahkImport import(path);
    QVERIFY(import.errorText.isEmpty());
    // Asked while the importer is alive and before import(), the moment at which a reader working
    // on demand would still hold the file.
    QCOMPARE(openDescriptors(path), 0);
    QVERIFY(QFile::remove(path));
    QVERIFY2(import.import(), qPrintable(import.errorText));
    QCOMPARE(import.sportler.size(), 2);
    QCOMPARE(import.starter.size(), 2);
    QCOMPARE(import.starter.at(1).figure(29), code(30));
    // The rules' year comes from the figure sheet, so that sheet too must have been kept after the
    // file was removed.
    QCOMPARE(import.getReglement(), 2022);
}

// A workbook that yields nothing says what was looked for and not found:
// the "figure" sheet of the form in a new, empty workbook or in one of a
// newcomer's own columns, a sheet of an entry beside it, the club of an
// entry; a file that is no workbook says so.
void TestCahkImport::workbookYieldingNothing_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("boxes");
    const QString noFigure = QStringLiteral("'Figure' sheet nicht gefunden - das ist keine CAHK Datei.");
    const QString noEntry =
        QStringLiteral("Keine Meldung gefunden - die Datei hat neben dem Blatt 'figure' kein Blatt einer Meldung.");
    for (const QString& suffix : {QStringLiteral("xlsx"), QStringLiteral("xls")}) {
        // Names each row by its content and format, such as "empty workbook, xls", and returns the
        // row so that the values can be streamed into it. The content column is the key by which
        // the test below chooses what to write.
        const auto row = [&suffix](const char* name) -> QTestData& {
            return QTest::addRow("%s, %s", name, qPrintable(suffix));
        };
        row("empty workbook") << suffix << "empty" << noFigure << 0;
        row("a newcomer's columns") << suffix << "columns" << noFigure << 0;
        row("the form without entries") << suffix << "figure" << noEntry << 0;
        // Two boxes, one for each of the two entries without a club. The other rows fail without
        // asking the user anything.
        row("entries without their club") << suffix << "no club" << "Zuordnung des Vereins fehlgeschlagen." << 2;
    }
    QTest::newRow("no workbook") << "xlsx" << "text" << "falsches Dateiformat - das ist keine CAHK Datei." << 0;
}

void TestCahkImport::workbookYieldingNothing()
{
    QFETCH(QString, suffix);
    QFETCH(QString, content);
    const QString path = tempFilePath("nothing." + suffix);
    if (content == QLatin1String("empty")) {
        // One sheet without cells under a name that is not "figure".
        QVERIFY(writeBook(path, {{QStringLiteral("Tabelle1"), {}}}));
    } else if (content == QLatin1String("columns")) {
        Cells c;
        const QStringList columns = {"Vorname", "Nachname", "Geschlecht", "Geburtsdatum", "Verein",
                                     "Nation", "UCI-ID",   "Disziplin",  "Altersklasse"};
        const QStringList anna = {"Anna", "Berger", "w", "01.03.1990", "RV Adler", "GER", "10012345678",
                                  "1er Kunstradsport", "Frauen"};
        for (int column = 0; column < columns.size(); ++column) {
            // Headers in the first row and one athlete in the second: a sensible table, but
            // without the form's sheet, so the same message as for the empty workbook is expected.
            c[{0, column}] = columns[column];
            c[{1, column}] = anna[column];
        }
        QVERIFY(writeBook(path, {{QStringLiteral("Meldung"), c}}));
    } else if (content == QLatin1String("figure")) {
        QVERIFY(writeBook(path, {figureTab()}));
    } else if (content == QLatin1String("no club")) {
        QVERIFY(writeBook(path, {figureTab(), newerEntry("E1", QString()), newerEntry("E2", QString())}));
    } else {
        // Plain text under the suffix xlsx: the content has to be judged, not the name of the
        // file.
        QVERIFY(writeTestFile(path, "Vorname;Nachname\nAnna;Berger\n"));
    }
    PromptRecorder prompts;
    CahkImport import(path);
    QVERIFY(!import.import());
    QTEST(import.errorText, "error");
    // A failed import leaves none of the three lists partly filled.
    QVERIFY(import.vereine.isEmpty() && import.sportler.isEmpty() && import.starter.isEmpty());
    QTEST(int(prompts.prompts.size()), "boxes");
}

JORV_TEST_MAIN(TestCahkImport)

} // namespace tst_cahkimport
#include "tst_cahkimport.moc"
