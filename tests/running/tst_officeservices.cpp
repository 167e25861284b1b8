// The stand-ins of the office's dialogs and services until the office
// installs its own: placeholder dialogs with the real titles, no record
// found, every record set current, a print dialog without creators, and
// the certificate files written per discipline into the folder of
// "UrkundenPath" with the box that tells the user.
#include "core/jorvdb.h"
#include "core/jorvprops.h"
#include "documents/printdialog.h"
#include "running/officeservices.h"
#include "sheets/acstartresultlist.h"
#include "testsupport.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QtTest>
#include "testmain.h"

#include <functional>

namespace tst_officeservices {

namespace {

using DialogMaker = std::function<QDialog*(QWidget*)>;

// Each written file must start with exactly this line of eleven fields: five about the entry, then
// six for athletes.
const QByteArray header = "Name;Verein;Disziplin;Platz;Ausgefahren;Sportler1;Sportler2;Sportler3;Sportler4;"
                          "Sportler5;Sportler6";

// Builds one result entry. The points count hundredths, so 12345 appears in a file as 123,45, and
// a name is given as "Muster|Anna" and written as "Anna Muster". Both clubs are fixed for every
// entry, because only certificateLine() looks at how they are joined.
ACStartResult result(const QString& name, int combinedId, const QString& discipline, int place, int points,
                     const QStringList& names)
{
    ACStartResult entry;
    entry.sheetName = name;
    entry.combinedId = combinedId;
    entry.disciplineTitle = discipline;
    entry.place = place;
    entry.result = points;
    entry.clubs = QStringList{ QStringLiteral("RV Halle"), QStringLiteral("RV Nord") };
    entry.names = names;
    return entry;
}

// Reads a file as lines without their line ends. A file that can't be opened gives an empty list,
// so callers must compare the size before they touch an element.
QList<QByteArray> fileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    // Text ending in a line feed splits into one empty piece too many: "a\nb\n" gives three
    // pieces, of which the last is dropped. Just one is dropped, so a surplus blank line at the
    // end would still be counted.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

} // namespace tst_officeservices

// The macro specialises a Qt template and therefore has to stand at global scope, which is why the
// namespace is closed before it and opened again after it. Without it the maker could not be a
// test data column or be fetched with QFETCH.
Q_DECLARE_METATYPE(tst_officeservices::DialogMaker)

namespace tst_officeservices {

// Each test runs between init() and cleanup(), with its own prompt recorder and properties
// database. The export tests count every file in the folder, so nothing but the exported files may
// be put there.
class TestOfficeServices : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void placeholderDialogs_data();
    void placeholderDialogs();
    void noRecordFound();
    void recordSetsCurrent();
    void printDialogStandIn();
    void certificateFiles_data();
    void certificateFiles();
    void noResultsNoFile();
    void certificateLine();

private:
    std::unique_ptr<PromptRecorder> prompts;
    // JorvProps works on this object through a plain pointer, so it has to live until that pointer
    // is taken back in cleanup().
    std::unique_ptr<JorvDB> db;
    QString folder;
};

void TestOfficeServices::init()
{
    prompts = std::make_unique<PromptRecorder>();
    db = std::make_unique<JorvDB>();
    QVERIFY(db->open(tempFilePath(QStringLiteral("props.ldb")), false));
    // This has to come before the setString() below, which stores the folder through JorvProps.
    JorvProps::setDB(db.get());
    folder = tempFilePath(QStringLiteral("urkunden"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(JorvProps::setString("UrkundenPath", folder));
}

void TestOfficeServices::cleanup()
{
    // The pointer is taken back before the database is destroyed, so that JorvProps is not left
    // pointing at a dead object.
    JorvProps::setDB(nullptr);
    db.reset();
    prompts.reset();
}

// The services take different argument lists. Each row wraps its call in a maker that needs just
// the parent, so one test body serves them all.
void TestOfficeServices::placeholderDialogs_data()
{
    QTest::addColumn<DialogMaker>("make");
    QTest::addColumn<QString>("title");

    // The lambdas copy this local, since they are called only after this function has returned.
    const OfficeServices s = standardOfficeServices();
    QTest::newRow("competition") << DialogMaker([s](QWidget* p) { return s.wettkampfEdit(p, nullptr, nullptr, true); })
                                 << QStringLiteral("Wettkampf");
    QTest::newRow("entries") << DialogMaker([s](QWidget* p) { return s.dbAdmin(p, nullptr, nullptr, true); })
                             << QStringLiteral("Meldungen");
    QTest::newRow("options") << DialogMaker([s](QWidget* p) { return s.optionen(p, nullptr, nullptr, {}); })
                             << QStringLiteral("Optionen");
    QTest::newRow("certificates") << DialogMaker([s](QWidget* p) { return s.urkundenExport(p, nullptr, nullptr); })
                                  << QStringLiteral("Velto UrkundenExport - Qt");
    QTest::newRow("e-mail") << DialogMaker([s](QWidget* p) { return s.email(p, nullptr, nullptr, false); })
                            << QStringLiteral("Email versenden");
    QTest::newRow("records") << DialogMaker([s](QWidget* p) { return s.rekorde(p, nullptr, nullptr); })
                             << QStringLiteral("Rekorde");
    QTest::newRow("judges") << DialogMaker([s](QWidget* p) { return s.kampfrichterEdit(p, nullptr, nullptr); })
                            << QStringLiteral("Kommissäre einteilen");
}

void TestOfficeServices::placeholderDialogs()
{
    QFETCH(DialogMaker, make);
    QFETCH(QString, title);

    QWidget parent;
    // The dialog becomes a child of the widget on the stack and is deleted with it, so the test
    // doesn't delete it itself.
    QDialog* dialog = make(&parent);
    QVERIFY(dialog);
    QCOMPARE(dialog->parent(), &parent);
    QCOMPARE(dialog->windowTitle(), title);
}

void TestOfficeServices::noRecordFound()
{
    int records = 0;
    // The callback would count each record reported. It refers to a local variable, so the check
    // right after covers only calls made before checkRecord() returns.
    standardOfficeServices().checkRecord(nullptr, nullptr, 12, [&](int, const QString&) { ++records; });
    QCOMPARE(records, 0);
    QVERIFY(prompts->prompts.isEmpty());
}

void TestOfficeServices::recordSetsCurrent()
{
    QWidget parent;
    const OfficeServices services = standardOfficeServices();
    // The answer has to be true with neither a box shown nor a child object left behind on the
    // parent.
    QVERIFY(services.checkOutdated(&parent, nullptr, nullptr));
    QVERIFY(parent.findChildren<QObject*>().isEmpty());
    QVERIFY(prompts->prompts.isEmpty());
}

void TestOfficeServices::printDialogStandIn()
{
    const OfficeServices s = standardOfficeServices();
    QWidget parent;
    // As with the placeholder dialogs, the parent owns the result and deletes it at the end of the
    // test.
    PrintDialog* print = s.printDialog(&parent, nullptr, nullptr, 3);
    QVERIFY(print);
    QCOMPARE(print->parent(), &parent);
    QVERIFY(prompts->prompts.isEmpty());
}

void TestOfficeServices::certificateFiles_data()
{
    QTest::addColumn<bool>("allStarters");
    QTest::addColumn<bool>("twoDisciplines");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QList<int>>("lines");

    const QString one = QStringLiteral("1er_Kunst_Elite_Frauen.txt");
    const QString two = QStringLiteral("2er_Kunst_Elite_Frauen.txt");
    // The line counts include the header. With placed entries only, Anna and Berta give 1 + 2 = 3
    // lines; with all starters Clara, who has place 0, makes it 4. The second discipline has one
    // entry and so a file of 2 lines.
    QTest::newRow("placed only") << false << false << QStringList{ one } << QList<int>{ 3 };
    QTest::newRow("all starters") << true << false << QStringList{ one } << QList<int>{ 4 };
    QTest::newRow("two disciplines") << false << true << QStringList{ one, two } << QList<int>{ 3, 2 };
}

// Exports three or four entries and compares the files, their line counts and the single box with
// the row. The lists "files" and "lines" run in parallel, so a new row needs both at the same
// length.
void TestOfficeServices::certificateFiles()
{
    QFETCH(bool, allStarters);
    QFETCH(bool, twoDisciplines);
    QFETCH(QStringList, files);
    QFETCH(QList<int>, lines);

    const QString first = QStringLiteral("1er Kunst Elite Frauen");
    ACStartResultlist list;
    list.entries << result(QStringLiteral("Anna"), 43, first, 1, 12345, { QStringLiteral("Muster|Anna") })
                 << result(QStringLiteral("Berta"), 43, first, 2, 11000, { QStringLiteral("Beispiel|Berta") })
                 << result(QStringLiteral("Clara"), 43, first, 0, -99999, { QStringLiteral("Fehlt|Clara") });
    if (twoDisciplines)
        list.entries << result(QStringLiteral("Duo"), 67, QStringLiteral("2er Kunst Elite Frauen"), 1, 9000,
                               { QStringLiteral("Eins|Dora"), QStringLiteral("Zwei|Eva") });
    // A file of an earlier export is replaced.
    QVERIFY(writeTestFile(folder + QLatin1Char('/') + files.first(), "old;line\nold;line\nold;line\nold;line\n"));

    standardOfficeServices().exportUrkunden(list, allStarters);

    for (int i = 0; i < files.size(); ++i) {
        const QList<QByteArray> written = fileLines(folder + QLatin1Char('/') + files.at(i));
        // The size is compared first, because first() on the empty list of an unreadable file
        // would be invalid. In the row with all starters the old file also has four lines, so
        // there it is the header that tells the new file from the old one.
        QCOMPARE(written.size(), lines.at(i));
        QCOMPARE(written.first(), header);
    }
    // Finds files beyond the expected ones, such as one for a discipline without entries in the
    // list.
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), files.size());
    QCOMPARE(prompts->prompts.size(), 1);
    QCOMPARE(prompts->prompts.first().title, QStringLiteral("Urkunden"));
    // For a single file the box names its full path; for more than one it names only the folder.
    const QString text = files.size() == 1
        ? QStringLiteral("Urkundendatei <b>'%1'</b> erstellt.").arg(folder + QLatin1Char('/') + files.first())
        : QStringLiteral("Die Urkundendateien wurden pro Disziplin im Verzeichnis: <b>'%1'</b> erstellt.")
              .arg(QDir(folder).absolutePath());
    QCOMPARE(prompts->prompts.first().text, text);
}

void TestOfficeServices::noResultsNoFile()
{
    // The only entry has place 0 and all starters are not asked for, so nothing is left to write.
    // The user must still get one box, and no file with just a header may appear.
    ACStartResultlist list;
    list.entries << result(QStringLiteral("Clara"), 43, QStringLiteral("1er Kunst Elite Frauen"), 0, -99999,
                           { QStringLiteral("Fehlt|Clara") });

    standardOfficeServices().exportUrkunden(list, false);

    QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());
    QCOMPARE(prompts->prompts.size(), 1);
    QCOMPARE(prompts->prompts.first().title, QStringLiteral("Urkunden"));
    QCOMPARE(prompts->prompts.first().text,
             QStringLiteral("Für die ausgewählte Disziplin stehen <b>noch keine Ergebnisse</b> zur Verfügung."
                            "<br><br>Es wurde keine Datei erzeugt!"));
}

// Checks a whole line, field by field. Two athletes fill the first two of six fields, and the four
// semicolons at the end stand for the four empty ones, so the line has eleven fields like the
// header.
void TestOfficeServices::certificateLine()
{
    ACStartResultlist list;
    // The second entry has a place and points, and all starters are exported, so its missing names
    // are the only reason for it to drop out.
    list.entries << result(QStringLiteral("Team Halle"), 43, QStringLiteral("1er Kunst Elite Frauen"), 3, 12345,
                           { QStringLiteral("Muster|Anna"), QStringLiteral("Beispiel|Berta Maria") })
                 << result(QStringLiteral("Ohne"), 43, QStringLiteral("1er Kunst Elite Frauen"), 2, 10000, {});

    standardOfficeServices().exportUrkunden(list, true);

    const QList<QByteArray> written = fileLines(folder + QStringLiteral("/1er_Kunst_Elite_Frauen.txt"));
    // An entry without athletes gets no certificate.
    QCOMPARE(written.size(), 2);
    QCOMPARE(QString::fromLocal8Bit(written.at(1)),
             QStringLiteral("Team Halle;RV Halle / RV Nord;1er Kunst Elite Frauen;3;123,45;Anna Muster;"
                            "Berta Maria Beispiel;;;;"));
}

JORV_TEST_MAIN(TestOfficeServices)

} // namespace tst_officeservices
#include "tst_officeservices.moc"
