// The certificate data files: the lines of one entry, the files per
// discipline and per discipline kind with their closing boxes, the
// dialog's options, and a file another program holds or reads.
#include "core/jorvprops.h"
#include "model/acjudgementdata.h"
#include "model/competition.h"
#include "frame/directoryinput.h"
#include "frame/jorvdbselector.h"
#include "lockholder.h"
#include "office/duvuvurkundenexport.h"
#include "office/installofficeservices.h"
#include "optionsfixture.h"
#include "running/duvuvsettings.h"
#include "running/officeservices.h"
#include "sheets/acstartresultlist.h"
#include "testsupport.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include "testmain.h"

#include <memory>

namespace tst_duvuvurkundenexport {

namespace {

// Eleven columns, five for the entry and six for athletes. A line with a single athlete therefore
// ends in five semicolons.
const QByteArray header =
    "Name;Verein;Disziplin;Platz;Ausgefahren;Sportler1;Sportler2;Sportler3;Sportler4;Sportler5;Sportler6\n";

// Names whose widths differ clearly in any font.
const QString tiny = QStringLiteral("Li|Bo");
// Stored form is "surname|first names". The constants run from narrowest to widest, and the
// expected positions in writeEntry_data() rest on that order.
const QString shortName = QStringLiteral("Maier|Eva");
const QString middle = QStringLiteral("Schmidt|Hannah Lou");
const QString longName = QStringLiteral("Kaufmannsberger|Friedrich Wilhelm");
const QString longer = QStringLiteral("Hohenzollern-Sigmaringen|Wilhelmine Augusta");
const QString longest = QStringLiteral("Oberhollenzer-Wachtmeister|Maximiliane-Sophie Charlotte");

// "first names surname" of a stored name.
QString full(const QString& stored)
{
    // Section 1 onwards comes first, then section 0: "Schmidt|Hannah Lou" becomes "Hannah Lou
    // Schmidt".
    return stored.section(QLatin1Char('|'), 1) + QLatin1Char(' ') + stored.section(QLatin1Char('|'), 0, 0);
}

// Builds one result row without touching the store. The result is in hundredths, so 1234 is
// written as 12,34; a negative value is a code instead of points. Place 0 stands for an entry that
// was not placed. The two clubs are fixed so that the lines also show how clubs are joined.
ACStartResult entry(const QString& title, int combinedId, int place, int result, const QStringList& names,
                    const QString& sheetName = QStringLiteral("Team"))
{
    ACStartResult e;
    e.sheetName = sheetName;
    e.clubs = QStringList{QStringLiteral("RV Adler"), QStringLiteral("RSV Blitz")};
    e.disciplineTitle = title;
    e.combinedId = combinedId;
    e.place = place;
    e.result = result;
    e.names = names;
    return e;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from an empty one. It holds no newline
    // and does not start with the header, so the checks below fail on it.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// The static functions are tested with hand-made lists, the dialog with a judged competition in
// the store. Both write to folder(), which init() empties, so tests may count the files found
// there.
class TestDuvuvUrkundenExport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writeHeader();
    void writeEntry_data();
    void writeEntry();
    void decimalPoint();

    void oneFilePerDiscipline_data();
    void oneFilePerDiscipline();
    void fourDisciplines();
    void noEntry();
    void existingFileReplaced();
    void sameFileTwiceInOneExport();
    void unwritableFile();

    void kindFiles();
    void enablingRules();
    void factorRanking();
    void noCompetition();
    void heldFileWritesNothing_data();
    void heldFileWritesNothing();
    void automaticExportWaitsForTheFile_data();
    void automaticExportWaitsForTheFile();
    void folderTheStoreRefuses();
    void installed();

private:
    QString folder() const { return testWorkDir() + QStringLiteral("/urkunden"); }
    std::unique_ptr<OptionsStore> store;
    // Copy of the global services taken in init(). Two tests call installOfficeServices(), and
    // cleanup() puts the copy back so later tests do not inherit the change.
    OfficeServices saved;
};

// Prepares a fresh store with one competition and an empty target folder. The export finds its
// folder through the stored UrkundenPath, so the property has to point there before a test runs.
void TestDuvuvUrkundenExport::init()
{
    store = std::make_unique<OptionsStore>();
    QVERIFY(store->open());
    Competition competition;
    competition.date = officeFixtureDate();
    competition.Name = QStringLiteral("Pokal");
    store->office.competition = store->office.db.insertWettkampf(competition);
    QVERIFY(store->office.competition > 0);
    // Removes the whole folder, not only its files: unwritableFile() leaves a directory named like
    // a certificate file, which would block a later export.
    QDir(folder()).removeRecursively();
    QVERIFY(QDir().mkpath(folder()));
    QVERIFY(JorvProps::setString("UrkundenPath", folder()));
    saved = officeServices();
}

void TestDuvuvUrkundenExport::cleanup()
{
    // Goes through the reference officeServices() returns, so the assignment changes the global
    // object itself.
    officeServices() = saved;
    store.reset();
}

void TestDuvuvUrkundenExport::writeHeader()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    DuvuvUrkundenExport::writeHeader(&buffer);
    QCOMPARE(buffer.data(), header);
}

// Rows give the athletes in stored order and the athlete fields expected from them. The test adds
// the part before the athletes, which is the same for all lines of an entry.
void TestDuvuvUrkundenExport::writeEntry_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("place");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("force2er");
    // The athlete fields of each line.
    QTest::addColumn<QStringList>("lines");

    const QString anna = QStringLiteral("Müller|Anna");
    const QString ben = QStringLiteral("Müller|Ben");
    // The sibling option is on but has nothing to act on with one athlete, so the full name is
    // expected.
    QTest::newRow("single") << QStringList{shortName} << 1 << 1234 << true
                            << QStringList{QStringLiteral("Eva Maier;;;;;")};
    // With the option on, the shared surname is written once, after the second name. Each sibling
    // leads one line, so the surname moves to whoever stands second.
    QTest::newRow("siblings, option on") << QStringList{anna, ben} << 1 << 1234 << true
                                         << QStringList{QStringLiteral("Anna;Ben Müller;;;;"),
                                                        QStringLiteral("Ben;Anna Müller;;;;")};
    QTest::newRow("siblings, option off") << QStringList{anna, ben} << 1 << 1234 << false
                                          << QStringList{QStringLiteral("Anna Müller;Ben Müller;;;;"),
                                                         QStringLiteral("Ben Müller;Anna Müller;;;;")};
    // Different surnames keep both names whole, even with the option on.
    QTest::newRow("pair of two families") << QStringList{anna, shortName} << 1 << 1234 << true
                                          << QStringList{QStringLiteral("Anna Müller;Eva Maier;;;;"),
                                                         QStringLiteral("Eva Maier;Anna Müller;;;;")};
    // The surnames are compared with case, so "Müller" and "MÜLLER" count as two families and the
    // short form is not used.
    QTest::newRow("equal surnames differ in case")
        << QStringList{anna, QStringLiteral("MÜLLER|Ben")} << 1 << 1234 << true
        << QStringList{QStringLiteral("Anna Müller;Ben MÜLLER;;;;"), QStringLiteral("Ben MÜLLER;Anna Müller;;;;")};

    // Positions: widest, narrowest, second widest, second narrowest.
    const QString p1 = full(longest), p2 = full(tiny), p3 = full(longName), p4 = full(shortName);
    // The input order differs from the position order on purpose, so the sorting by width shows.
    // Positions 1 and 2 form a pair, as do 3 and 4. A line starts with its athlete, then the
    // partner, then the other pair in position order: the third line is p3, p4, p1, p2.
    QTest::newRow("four") << QStringList{shortName, longest, tiny, longName} << 2 << 1234 << true
                          << QStringList{QStringList{p1, p2, p3, p4}.join(QLatin1Char(';')) + QStringLiteral(";;"),
                                         QStringList{p2, p1, p3, p4}.join(QLatin1Char(';')) + QStringLiteral(";;"),
                                         QStringList{p3, p4, p1, p2}.join(QLatin1Char(';')) + QStringLiteral(";;"),
                                         QStringList{p4, p3, p1, p2}.join(QLatin1Char(';')) + QStringLiteral(";;")};
    // Three athletes give two lines only. Position 3, here the middle width, has no partner: it
    // closes both lines and leads none.
    QTest::newRow("three") << QStringList{shortName, longName, tiny} << 2 << 1234 << true
                           << QStringList{QStringList{full(longName), full(tiny), full(shortName)}.join(';')
                                              + QStringLiteral(";;;"),
                                          QStringList{full(tiny), full(longName), full(shortName)}.join(';')
                                              + QStringLiteral(";;;")};
    // The same alternation carried on to six: widest, narrowest, second widest, second narrowest,
    // then the two in the middle with the wider one first.
    const QString s1 = full(longest), s2 = full(tiny), s3 = full(longer), s4 = full(shortName), s5 = full(longName),
                  s6 = full(middle);
    // All six athlete fields are filled, so no semicolons follow. The leading pair moves to the
    // front and the remaining pairs keep their order.
    QTest::newRow("six") << QStringList{middle, longest, tiny, longName, shortName, longer} << 3 << 1234 << true
                         << QStringList{QStringList{s1, s2, s3, s4, s5, s6}.join(';'),
                                        QStringList{s2, s1, s3, s4, s5, s6}.join(';'),
                                        QStringList{s3, s4, s1, s2, s5, s6}.join(';'),
                                        QStringList{s4, s3, s1, s2, s5, s6}.join(';'),
                                        QStringList{s5, s6, s1, s2, s3, s4}.join(';'),
                                        QStringList{s6, s5, s1, s2, s3, s4}.join(';')};
    // An entry without athletes writes nothing at all, not a line with empty fields.
    QTest::newRow("no athletes") << QStringList() << 1 << 1234 << true << QStringList();
    // A negative result must not be printed as points: the field shows 0,00, and place 0 is
    // written as it is.
    QTest::newRow("result code") << QStringList{shortName} << 0 << -99999 << true
                                 << QStringList{QStringLiteral("Eva Maier;;;;;")};
}

void TestDuvuvUrkundenExport::writeEntry()
{
    QFETCH(QStringList, names);
    QFETCH(int, place);
    QFETCH(int, result);
    QFETCH(bool, force2er);
    QFETCH(QStringList, lines);

    // Set in the store and read back through readSettings(), so the way from the stored option to
    // the written line is covered too.
    QVERIFY(JorvProps::setInt("UrkundenForce2er", force2er ? 1 : 0));
    DuvuvUrkundenExport::Settings settings;
    QVERIFY(DuvuvUrkundenExport::readSettings(settings).read());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    DuvuvUrkundenExport::writeEntry(&buffer, entry(QStringLiteral("4er Kunst Frauen"), 100, place, result, names),
                                    settings);

    // With place 1 and result 1234 this gives "Team;RV Adler / RSV Blitz;4er Kunst
    // Frauen;1;12,34;", and the athlete fields are appended.
    const QString fixed = QStringLiteral("Team;RV Adler / RSV Blitz;4er Kunst Frauen;%1;%2;")
                              .arg(place)
                              .arg(result < 0 ? QStringLiteral("0,00") : QStringLiteral("12,34"));
    QByteArray expected;
    for (const QString& athletes : lines)
        expected += (fixed + athletes).toLocal8Bit() + '\n';
    // The file is written in the local 8-bit encoding. Both sides are decoded again so that a
    // failure prints readable names.
    QCOMPARE(QString::fromLocal8Bit(buffer.data()), QString::fromLocal8Bit(expected));
    // Lines end in a bare newline on all platforms.
    QVERIFY(!buffer.data().contains('\r'));
}

void TestDuvuvUrkundenExport::decimalPoint()
{
    QVERIFY(JorvProps::setDezimalSeparation('.'));
    DuvuvUrkundenExport::Settings settings;
    QVERIFY(DuvuvUrkundenExport::readSettings(settings).read());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // 10005 hundredths are 100 points and 5 hundredths, so the value also shows that the fraction
    // is padded to two digits: 100.05, not 100.5.
    DuvuvUrkundenExport::writeEntry(&buffer, entry(QStringLiteral("1er Kunst"), 9, 1, 10005, {shortName}), settings);
    QCOMPARE(buffer.data(), QByteArray("Team;RV Adler / RSV Blitz;1er Kunst;1;100.05;Eva Maier;;;;;\n"));
}

void TestDuvuvUrkundenExport::oneFilePerDiscipline_data()
{
    QTest::addColumn<bool>("allStarters");
    QTest::newRow("placed only") << false;
    QTest::newRow("all starters") << true;
}

void TestDuvuvUrkundenExport::oneFilePerDiscipline()
{
    QFETCH(bool, allStarters);
    ACStartResultlist list;
    const QString title = QStringLiteral("1er Kunst Frauen/Elite");
    // Three placed entries and one with place 0 and a result code, which belongs in the file only
    // when all starters are asked for.
    list.entries << entry(title, 15, 1, 3000, {shortName}, QStringLiteral("A"))
                 << entry(title, 15, 2, 2000, {tiny}, QStringLiteral("B"))
                 << entry(title, 15, 3, 1000, {middle}, QStringLiteral("C"))
                 << entry(title, 15, 0, -99998, {longName}, QStringLiteral("D"));

    // Collects the message boxes of the export, so it has to exist before the call.
    PromptRecorder prompts;
    DuvuvUrkundenExport::exportFiles(list, allStarters);

    // Spaces and the slash of the title become underscores in the file name. The slash would
    // otherwise name a subfolder; inside the lines the title keeps it.
    const QString path = QDir(folder()).filePath(QStringLiteral("1er_Kunst_Frauen_Elite.txt"));
    const QByteArray text = readFile(path);
    QVERIFY(text.startsWith(header));
    // The header counts as a line: 1 + 4 with all starters, 1 + 3 with the placed ones only.
    QCOMPARE(text.count('\n'), allStarters ? 5 : 4);
    // The leading newline ties the match to the start of a line, so it cannot hit the middle of
    // another one.
    QVERIFY(text.contains("\nA;RV Adler / RSV Blitz;1er Kunst Frauen/Elite;1;30,00;Eva Maier;;;;;\n"));
    QCOMPARE(text.contains("\nD;RV Adler / RSV Blitz;1er Kunst Frauen/Elite;0;0,00;Friedrich Wilhelm "
                           "Kaufmannsberger;;;;;\n"),
             allStarters);
    QCOMPARE(QDir(folder()).entryList(QDir::Files).size(), 1);

    QCOMPARE(prompts.prompts.size(), 1);
    QCOMPARE(prompts.prompts.at(0).title, QStringLiteral("Urkunden"));
    QCOMPARE(prompts.prompts.at(0).icon, int(QMessageBox::Information));
    // When exactly one file came out, the box names that file; fourDisciplines() shows the wording
    // for several.
    QCOMPARE(prompts.prompts.at(0).text,
             QStringLiteral("Urkundendatei <b>'%1'</b> erstellt.").arg(QDir::toNativeSeparators(path)));
}

void TestDuvuvUrkundenExport::fourDisciplines()
{
    ACStartResultlist list;
    const QStringList titles{QStringLiteral("1er Kunst Frauen"), QStringLiteral("1er Kunst Männer"),
                             QStringLiteral("2er Kunst Frauen"), QStringLiteral("4er Kunst Frauen")};
    // Ids 10 to 13 with four different titles, so each entry starts a file of its own.
    for (int i = 0; i < titles.size(); ++i)
        list.entries << entry(titles.at(i), 10 + i, 1, 1000, {shortName});

    PromptRecorder prompts;
    DuvuvUrkundenExport::exportFiles(list, false);

    QCOMPARE(QDir(folder()).entryList(QDir::Files).size(), 4);
    // Only separators are replaced; the umlaut stays in the file name.
    QVERIFY(QFile::exists(QDir(folder()).filePath(QStringLiteral("1er_Kunst_Männer.txt"))));
    QCOMPARE(prompts.prompts.size(), 1);
    // Several files are reported with a single box that names the folder instead of the files.
    QCOMPARE(prompts.prompts.at(0).text,
             QStringLiteral("Die Urkundendateien wurden pro Disziplin im Verzeichnis: <b>'%1'</b> erstellt.")
                 .arg(QDir::toNativeSeparators(QDir(folder()).absolutePath())));
}

void TestDuvuvUrkundenExport::noEntry()
{
    ACStartResultlist list;
    // The only entry is unplaced and all starters are not asked for, so nothing is left to write.
    list.entries << entry(QStringLiteral("1er Kunst"), 9, 0, -99999, {shortName});

    PromptRecorder prompts;
    DuvuvUrkundenExport::exportFiles(list, false);

    // Not even a file with just the header may appear.
    QVERIFY(QDir(folder()).entryList(QDir::Files).isEmpty());
    QCOMPARE(prompts.prompts.size(), 1);
    QVERIFY(prompts.prompts.at(0).text.contains(QStringLiteral("Es wurde keine Datei erzeugt!")));
}

void TestDuvuvUrkundenExport::existingFileReplaced()
{
    const QString path = QDir(folder()).filePath(QStringLiteral("1er_Kunst.txt"));
    // Longer than the new content, so anything left behind by an export that only overwrote the
    // beginning would show in the exact comparison below.
    QVERIFY(writeTestFile(path, "old line that is longer than what the export writes\n"
                                "and a second one, also quite long, to be sure it is gone\n"));
    ACStartResultlist list;
    list.entries << entry(QStringLiteral("1er Kunst"), 9, 1, 1000, {tiny});

    PromptRecorder prompts;
    DuvuvUrkundenExport::exportFiles(list, false);

    QCOMPARE(readFile(path), header + "Team;RV Adler / RSV Blitz;1er Kunst;1;10,00;Bo Li;;;;;\n");
}

void TestDuvuvUrkundenExport::sameFileTwiceInOneExport()
{
    // A discipline that comes back later in the list, and a second class
    // with the same title, extend the file instead of starting it anew.
    ACStartResultlist list;
    // Ids 9, 17 and 9 share one title and so one file name. The result must be one header and the
    // lines A, B and C, four newlines in all.
    list.entries << entry(QStringLiteral("1er Kunst"), 9, 1, 1000, {tiny}, QStringLiteral("A"))
                 << entry(QStringLiteral("1er Kunst"), 17, 1, 900, {tiny}, QStringLiteral("B"))
                 << entry(QStringLiteral("1er Kunst"), 9, 2, 800, {tiny}, QStringLiteral("C"));

    PromptRecorder prompts;
    DuvuvUrkundenExport::exportFiles(list, false);
    const QString path = QDir(folder()).filePath(QStringLiteral("1er_Kunst.txt"));
    QByteArray text = readFile(path);
    QCOMPARE(text.count("Name;Verein"), 1);
    QVERIFY(text.startsWith(header));
    QCOMPARE(text.count('\n'), 4);
    QVERIFY(text.contains("\nA;") && text.contains("\nB;") && text.contains("\nC;"));
    QCOMPARE(prompts.prompts.size(), 1);
    // Opened for three runs of entries, the file still counts once, so the box uses the wording
    // for a single file.
    QVERIFY(prompts.prompts.at(0).text.startsWith(QStringLiteral("Urkundendatei")));

    // The next export starts the file anew.
    list.entries.removeLast();
    // Only entry A is left. Two newlines, header and A, show that the files already begun are
    // remembered for one export call and not beyond it.
    list.entries.removeLast();
    DuvuvUrkundenExport::exportFiles(list, false);
    QCOMPARE(readFile(path).count('\n'), 2);
}

void TestDuvuvUrkundenExport::unwritableFile()
{
    // A folder in the place of one file: that file cannot be opened.
    const QString blocked = QDir(folder()).filePath(QStringLiteral("2er_Kunst.txt"));
    QVERIFY(QDir().mkpath(blocked));
    ACStartResultlist list;
    // The blocked file is in the middle, so the third entry shows that the export carries on after
    // a failure.
    list.entries << entry(QStringLiteral("1er Kunst"), 9, 1, 1000, {tiny})
                 << entry(QStringLiteral("2er Kunst"), 33, 1, 1000, {tiny, shortName})
                 << entry(QStringLiteral("4er Kunst"), 57, 1, 1000, {tiny, shortName, middle, longName});

    PromptRecorder prompts;
    DuvuvUrkundenExport::exportFiles(list, false);

    QCOMPARE(readFile(QDir(folder()).filePath(QStringLiteral("1er_Kunst.txt"))).count('\n'), 2);
    // One header and a line for each of the four athletes.
    QCOMPARE(readFile(QDir(folder()).filePath(QStringLiteral("4er_Kunst.txt"))).count('\n'), 5);
    // One critical box replaces the closing box: it names the blocked file and must not claim that
    // files were created, although two were.
    QCOMPARE(prompts.prompts.size(), 1);
    QCOMPARE(prompts.prompts.at(0).title, QStringLiteral("Urkunden"));
    QCOMPARE(prompts.prompts.at(0).icon, int(QMessageBox::Critical));
    QVERIFY(prompts.prompts.at(0).text.contains(QDir::toNativeSeparators(blocked)));
    QVERIFY(!prompts.prompts.at(0).text.contains(QStringLiteral("erstellt")));

    // A missing folder: the automatic call reports it the same way.
    QVERIFY(JorvProps::setString("UrkundenPath", folder() + QStringLiteral("/missing")));
    DuvuvUrkundenExport::exportFiles(list, false);
    QCOMPARE(prompts.prompts.size(), 2);
    QCOMPARE(prompts.prompts.at(1).icon, int(QMessageBox::Critical));
    QVERIFY(prompts.prompts.at(1).text.contains(QStringLiteral("1er_Kunst.txt")));
}

void TestDuvuvUrkundenExport::kindFiles()
{
    // The dialog works on the current competition, so it is set before the dialog is built.
    setCurrentWettkampf(store->office.competition);
    PromptRecorder prompts;
    DuvuvUrkundenExport dialog(nullptr, &store->office.db, nullptr);
    ACStartResultlist list;
    // The first two ids differ but share the leading 1, so both entries belong in 1er_Kunst.txt.
    // The third is an open class with 3 as its second part.
    list.entries << entry(QStringLiteral("1er Kunst Frauen"), makeCombinedID(1, 2, 7), 1, 1000, {tiny},
                          QStringLiteral("A"))
                 << entry(QStringLiteral("1er Kunst Männer"), makeCombinedID(1, 1, 5), 1, 1000, {tiny},
                          QStringLiteral("B"))
                 << entry(QStringLiteral("4er Kunst offen"), makeCombinedID(4, 3, 7), 1, 1000,
                          {tiny, shortName, middle, longName}, QStringLiteral("Mixed"));

    dialog.exportDisziplinArtFiles(list, false);

    // One file per discipline kind is expected, also for kinds without an entry; those hold the
    // header only.
    const QStringList expected{QStringLiteral("1er_Kunst.txt"),  QStringLiteral("2er_Kunst.txt"),
                               QStringLiteral("4er_Einrad.txt"), QStringLiteral("4er_Kunst.txt"),
                               QStringLiteral("6er_Einrad.txt"), QStringLiteral("6er_Kunst.txt")};
    QCOMPARE(QDir(folder()).entryList(QDir::Files, QDir::Name), expected);
    for (const QString& name : expected)
        QVERIFY(readFile(QDir(folder()).filePath(name)).startsWith(header));
    const QByteArray single = readFile(QDir(folder()).filePath(QStringLiteral("1er_Kunst.txt")));
    // Header, A and B.
    QCOMPARE(single.count('\n'), 3);
    QVERIFY(single.contains("\nA;") && single.contains("\nB;"));
    // The "offen" entry does not go into the kind file, which stays at its header.
    QCOMPARE(readFile(QDir(folder()).filePath(QStringLiteral("4er_Kunst.txt"))), header);
    QCOMPARE(prompts.prompts.size(), 1);
    // Here the folder is shown with a trailing slash, unlike the box after the export per
    // discipline.
    QCOMPARE(prompts.prompts.at(0).text,
             QStringLiteral("Die Urkundendateien wurden pro Disziplin im Verzeichnis: <b>'%1'</b> erstellt.")
                 .arg(QDir::toNativeSeparators(folder() + QLatin1Char('/'))));
}

// A competition with a single and a pair, both judged.
struct RankedCompetition
{
    // Sheet ids, 0 until make() has run.
    int single = 0;
    int pair = 0;
    // Needs a store whose competition is already set, as init() leaves it. Anna rides in both
    // sheets. The results 5000 and 8000 are hundredths and appear as 50,00 and 80,00. Returns
    // false as soon as one judgement could not be stored.
    bool make(OfficeFixture& o)
    {
        const int club = o.club(QStringLiteral("RV Adler"), QStringLiteral("BDR"));
        const int anna = o.athlete(QStringLiteral("Anna"), QStringLiteral("Meier"), club);
        const int berta = o.athlete(QStringLiteral("Berta"), QStringLiteral("Schulz"), club);
        single = o.entry(QStringLiteral("Meier Anna"), club, 1, {anna}, 5000);
        pair = o.entry(QStringLiteral("Meier / Schulz"), club, 2, {anna, berta}, 8000);
        o.start(single, 101);
        o.start(pair, 102);
        return o.judge(single, 1, JudgementFinal, 0, 0) > 0 && o.judge(pair, 1, JudgementFinal, 0, 0) > 0;
    }
};

// Walks the dialog through the states its options can take. The order matters, as each block
// starts from what the one before it left checked.
void TestDuvuvUrkundenExport::enablingRules()
{
    RankedCompetition ranked;
    QVERIFY(ranked.make(store->office));
    setCurrentWettkampf(store->office.competition);
    DuvuvUrkundenExport dialog(nullptr, &store->office.db, nullptr);
    // Finds a box by its visible label, so changing a label in the dialog breaks this test at the
    // QVERIFY below.
    auto box = [&](const char* text) {
        for (QCheckBox* b : dialog.findChildren<QCheckBox*>()) {
            if (b->text() == QString::fromUtf8(text))
                return b;
        }
        // The cast gives both return statements the same type; a plain nullptr would not compile
        // in a lambda with a deduced return type.
        return static_cast<QCheckBox*>(nullptr);
    };
    QCheckBox* force2er = box("Sonderbehandlung 2er Geschwister");
    QCheckBox* all = box("alle Starter (auch Attest/Fehlt)");
    QCheckBox* together = box("Disziplinart zusammen");
    QCheckBox* factorPlaces = box("Platzierung mit Faktoren");
    QCheckBox* factorPoints = box("Punkte mit Faktoren");
    QVERIFY(force2er && all && together && factorPlaces && factorPoints);
    QVERIFY(force2er->isChecked());
    QVERIFY(!all->isChecked() && !together->isChecked() && !factorPlaces->isChecked());
    // Points with factors depend on places with factors and stay locked until that box is checked.
    QVERIFY(together->isEnabled() && factorPlaces->isEnabled() && !factorPoints->isEnabled());

    factorPlaces->setChecked(true);
    // Ranking with factors compares across disciplines, so the grouping by kind is switched on and
    // locked, and the option for all starters is cleared and locked.
    QVERIFY(together->isChecked() && !together->isEnabled());
    QVERIFY(!all->isChecked() && !all->isEnabled());
    QVERIFY(factorPoints->isEnabled());

    factorPlaces->setChecked(false);
    QVERIFY(together->isEnabled() && all->isEnabled() && !factorPoints->isEnabled());

    // Checked again so that choosing a single discipline next has something to clear.
    factorPlaces->setChecked(true);
    auto* selector = dialog.findChild<JorvDBSelector*>();
    QVERIFY(selector);
    // With one discipline chosen there is nothing to group or to rank across: both boxes are
    // cleared and locked, while all starters becomes available again.
    selector->setCurrentId(makeCombinedID(1, 2, 7));
    QVERIFY(!factorPlaces->isChecked() && !together->isChecked());
    QVERIFY(!together->isEnabled() && !factorPlaces->isEnabled());
    QVERIFY(all->isEnabled());

    force2er->setChecked(false);
    // The fallback is the opposite of the expected value here and below, so a value that was never
    // stored would fail the check.
    QCOMPARE(JorvProps::getInt("UrkundenForce2er", 1), 0);
    force2er->setChecked(true);
    QCOMPARE(JorvProps::getInt("UrkundenForce2er", 0), 1);
}

void TestDuvuvUrkundenExport::factorRanking()
{
    RankedCompetition ranked;
    QVERIFY(ranked.make(store->office));
    setCurrentWettkampf(store->office.competition);
    // 50 points × 2 rank above 80 points × 1.
    setFactor(makeCombinedID(1, 2, 7), 2.0);
    setFactor(makeCombinedID(2, 2, 7), 1.0);

    PromptRecorder prompts;
    DuvuvUrkundenExport dialog(nullptr, &store->office.db, nullptr);
    for (QCheckBox* b : dialog.findChildren<QCheckBox*>()) {
        if (b->text() == QStringLiteral("Platzierung mit Faktoren"))
            b->setChecked(true);
    }
    // Runs the export the way a user does, through the button; further down initExport() is called
    // directly.
    dialog.findChild<QPushButton*>(QStringLiteral("exportButton"))->click();

    // The place follows the weighted points, but the points column keeps the plain 50,00 because
    // "Punkte mit Faktoren" is not checked.
    QVERIFY(readFile(QDir(folder()).filePath(QStringLiteral("1er_Kunst.txt"))).contains(";1;50,00;Anna Meier;"));
    QVERIFY(readFile(QDir(folder()).filePath(QStringLiteral("2er_Kunst.txt"))).contains(";2;80,00;"));
    QCOMPARE(prompts.prompts.size(), 1);

    // Ranked per discipline, each is first.
    for (QCheckBox* b : dialog.findChildren<QCheckBox*>()) {
        if (b->text() == QStringLiteral("Platzierung mit Faktoren"))
            b->setChecked(false);
    }
    // The same file has to be rewritten: the place of the pair changes from 2 to 1 once the
    // factors no longer count.
    dialog.initExport();
    QVERIFY(readFile(QDir(folder()).filePath(QStringLiteral("2er_Kunst.txt"))).contains(";1;80,00;"));
}

void TestDuvuvUrkundenExport::noCompetition()
{
    // An id that init() did not insert, so the export finds no competition data.
    setCurrentWettkampf(store->office.competition + 7);
    PromptRecorder prompts;
    DuvuvUrkundenExport dialog(nullptr, &store->office.db, nullptr);
    dialog.initExport();
    // Building the dialog stays silent; the export gives one critical box and stops before any
    // file is opened.
    QCOMPARE(prompts.prompts.size(), 1);
    QCOMPARE(prompts.prompts.at(0).text, QStringLiteral("Wettkampfdaten nicht gefunden"));
    QCOMPARE(prompts.prompts.at(0).icon, int(QMessageBox::Critical));
    QVERIFY(QDir(folder()).entryList(QDir::Files).isEmpty());
}

void TestDuvuvUrkundenExport::heldFileWritesNothing_data()
{
    QTest::addColumn<int>("hold");   // -1: none, else the other program's LockHolder::Kind
    QTest::newRow("file free") << -1;
    QTest::newRow("a long read") << int(LockHolder::Shared);
    QTest::newRow("held") << int(LockHolder::Exclusive);
}

// The certificate files of a file another program holds: none is written,
// never one without its places, and one critical box says why in the
// program's words. Exported again once the file is free, the files are
// written. A reader is no hindrance.
void TestDuvuvUrkundenExport::heldFileWritesNothing()
{
    QFETCH(int, hold);
    RankedCompetition ranked;
    QVERIFY(ranked.make(store->office));
    setCurrentWettkampf(store->office.competition);
    PromptRecorder prompts;
    DuvuvUrkundenExport dialog(nullptr, &store->office.db, nullptr);
    // Joins the contents of all files in the folder. Hidden ones are included, so a leftover under
    // a hidden name would be noticed as well.
    const auto written = [this] {
        QByteArray all;
        for (const QString& file : QDir(folder()).entryList(QDir::Files | QDir::Hidden))
            all += readFile(QDir(folder()).filePath(file));
        return all;
    };
    {
        // Holds the file until the end of this block. The block is needed so that the second
        // export below runs with the file free.
        const auto other = otherProgram(store->office.db.fileName, hold);
        dialog.initExport();
    }
    // Only the exclusive hold stops the export. In the other cases the files are already written
    // and the checks after this branch apply directly.
    if (hold == LockHolder::Exclusive) {
        QCOMPARE(prompts.prompts.size(), 1);
        QCOMPARE(prompts.prompts.at(0).icon, int(QMessageBox::Critical));
        // The box shows rich text, so the reason appears in its escaped form.
        QVERIFY2(prompts.prompts.at(0).text.contains(JorvDB::heldText().toHtmlEscaped()),
                 qPrintable(prompts.prompts.at(0).text));
        QVERIFY(written().isEmpty());
        // Emptied so that the count of one box below holds for all three rows.
        prompts.prompts.clear();
        dialog.initExport();
    }
    // The closing box of the files written.
    QCOMPARE(prompts.prompts.size(), 1);
    QCOMPARE(prompts.prompts.at(0).icon, int(QMessageBox::Information));
    QVERIFY2(written().contains(";1;50,00;Anna Meier;"), written().constData());
}

void TestDuvuvUrkundenExport::automaticExportWaitsForTheFile_data()
{
    QTest::addColumn<int>("hold");   // -1: none, else the other program's LockHolder::Kind
    QTest::newRow("file free") << -1;
    QTest::newRow("a long read") << int(LockHolder::Shared);
    QTest::newRow("held") << int(LockHolder::Exclusive);
}

// The run window's automatic export while another program holds the file
// writes nothing into a folder or with options the file did not give; once
// the file is free it writes the files as stored, once.
void TestDuvuvUrkundenExport::automaticExportWaitsForTheFile()
{
    QFETCH(int, hold);
    // The opposite of the default. An export that fell back to defaults would write "Anna;Ben
    // Müller" and be caught by the file comparison.
    QVERIFY(JorvProps::setInt("UrkundenForce2er", 0));
    // Puts the real export behind officeServices().exportUrkunden; cleanup() takes it out again.
    installOfficeServices();
    ACStartResultlist list;
    list.entries << entry(QStringLiteral("2er Kunst"), 33, 1, 1000, {QStringLiteral("Müller|Anna"),
                                                                     QStringLiteral("Müller|Ben")});
    const QString file = QDir(folder()).filePath(QStringLiteral("2er_Kunst.txt"));
    PromptRecorder prompts;
    // Started before the export so that warnings raised during the call are caught as well.
    DebugLog log;
    {
        const auto other = otherProgram(store->office.db.fileName, hold);
        // For -1 there is no other program. Otherwise the hold must really be in place, or the
        // test would pass without having tested anything.
        QVERIFY(!other || other->took());
        officeServices().exportUrkunden(list, false);
        if (hold == LockHolder::Exclusive) {
            QVERIFY(!QFile::exists(file));
            // The working directory is checked too, because a file name without its folder would
            // end up there.
            QVERIFY(QDir(QStringLiteral(".")).entryList({QStringLiteral("*.txt")}).isEmpty());
            // The wait is silent: no box appears while the file is held.
            QVERIFY(prompts.prompts.isEmpty());
        }
    }
    // Keeps the event loop running until the closing box arrives, since a postponed export can
    // only finish after the block has let go of the file.
    QTRY_COMPARE(prompts.prompts.size(), 1);
    // The siblings as the stored option says: not as the default would.
    QCOMPARE(readFile(file), header + "Team;RV Adler / RSV Blitz;2er Kunst;1;10,00;Anna Müller;Ben Müller;;;;\n"
                                 + "Team;RV Adler / RSV Blitz;2er Kunst;1;10,00;Ben Müller;Anna Müller;;;;\n");
    // The options must have been read properly, not picked up outside a read that the store would
    // log as a warning.
    QCOMPARE(log.lines(QtWarningMsg).filter(QStringLiteral("not read outside a read")), QStringList());
}

// A folder the store refuses stays in the field, and the export writes
// where the field shows, not into the folder stored before.
void TestDuvuvUrkundenExport::folderTheStoreRefuses()
{
    RankedCompetition ranked;
    QVERIFY(ranked.make(store->office));
    setCurrentWettkampf(store->office.competition);
    // One byte more than a stored value may have, so the folder exists on disk but cannot be saved
    // as a property.
    const QString refused = folderOfPathBytes(JorvProps::maxValueBytes + 1);
    QVERIFY(!refused.isEmpty());

    PromptRecorder prompts;
    DuvuvUrkundenExport dialog(nullptr, &store->office.db, nullptr);
    auto* input = dialog.findChild<DirectoryInput*>();
    // The three calls stand for typing a path and leaving the field. The last one tries to store
    // it, which fails with one box; the old value stays stored and the new text stays in the
    // field.
    input->lineEdit()->setText(refused);
    input->edited();
    input->updateProps();
    QCOMPARE(prompts.prompts.size(), 1);
    QCOMPARE(JorvProps::getString("UrkundenPath", ""), folder());
    QCOMPARE(input->text(), refused);

    // Files of the discipline kinds, as the rules name them.
    for (QCheckBox* b : dialog.findChildren<QCheckBox*>()) {
        // Checking this box also switches on the grouping by kind, so the file names are known
        // without the title of the discipline.
        if (b->text() == QStringLiteral("Platzierung mit Faktoren"))
            b->setChecked(true);
    }
    dialog.findChild<QPushButton*>(QStringLiteral("exportButton"))->click();
    // The file lies in the folder shown in the field, and the stored folder stays empty.
    QVERIFY(readFile(QDir(refused).filePath(QStringLiteral("1er_Kunst.txt"))).startsWith(header));
    QVERIFY(QDir(folder()).entryList(QDir::Files).isEmpty());
    // The first box came from the refused folder, the second closes the export.
    QCOMPARE(prompts.prompts.size(), 2);
    QCOMPARE(prompts.prompts.at(1).text,
             QStringLiteral("Die Urkundendateien wurden pro Disziplin im Verzeichnis: <b>'%1'</b> erstellt.")
                 .arg(QDir::toNativeSeparators(refused + QLatin1Char('/'))));
}

void TestDuvuvUrkundenExport::installed()
{
    installOfficeServices();
    QWidget parent;
    QDialog* dialog = officeServices().urkundenExport(&parent, &store->office.db, nullptr);
    // The service hands out a plain QDialog pointer; the cast shows that the real export dialog is
    // behind it.
    QVERIFY(qobject_cast<DuvuvUrkundenExport*>(dialog));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Velto UrkundenExport - Qt"));

    // The run window's automatic call writes the real lines: a pair gives two.
    ACStartResultlist list;
    list.entries << entry(QStringLiteral("2er Kunst"), 33, 1, 1000, {tiny, shortName});
    PromptRecorder prompts;
    officeServices().exportUrkunden(list, false);
    // Header plus one line for each of the two athletes.
    QCOMPARE(readFile(QDir(folder()).filePath(QStringLiteral("2er_Kunst.txt"))).count('\n'), 3);
    QCOMPARE(prompts.prompts.size(), 1);
}

JORV_TEST_MAIN(TestDuvuvUrkundenExport)

} // namespace tst_duvuvurkundenexport
#include "tst_duvuvurkundenexport.moc"
