// The federation registration reader: rules year, competition, clubs with
// their precedence, persons, entries, exercises and broken files.
#include "import/kurasxmlimport.h"
#include "importfixture.h"
#include "model/competition.h"
#include "testsupport.h"
#include "xmlfixture.h"

#include <QtTest>
#include "testmain.h"

namespace tst_kurasxmlimport {

namespace {

// The builders below nest to make a whole registration: sportler(), uebungen() and kopf() give the
// parts of a starter(), and file() wraps the starters. None of them escapes its input, so a row
// can put in raw elements or leave one out.
QByteArray sportler(const QByteArray& inner)
{
    return "<Sportler>" + inner + "</Sportler>";
}

// The UCI-ID is written with spaces on purpose: the rows of entries_data() expect it back as
// 10012345678. Several of their person lines spell out the values given here, so a change here has
// to be made there too.
const QByteArray anna = sportler("<Vorname>Anna</Vorname><Nachname>Berger</Nachname><UCIId>100 1234 5678</UCIId>"
                                 "<Gebdat>1990-05-17</Gebdat><Geschlecht>W</Geschlecht><LKZ>GER</LKZ>");

// Disziplin and Startername are fixed and inner comes after them, which is why every entry built
// with kopf() is called Anna in the expected lines, even the one whose athlete is Eva Fink.
QByteArray kopf(const QByteArray& inner = QByteArray())
{
    return "<Kopf><Disziplin>1er Kunstradsport Frauen</Disziplin><Startername>Anna</Startername>" + inner + "</Kopf>";
}

QByteArray uebungen(const QByteArray& inner = "<Uebung><Reihenfolge>1</Reihenfolge><Nr>1001a</Nr></Uebung>")
{
    return "<Uebungen>" + inner + "</Uebungen>";
}

// Parts left out of the call take valid defaults, so a row replaces just the part it tests; an
// empty string drops that part altogether. The default 3,5 has a decimal comma and is expected as
// given350, in hundredths; the row with 7.25 covers the decimal point.
QByteArray starter(const QByteArray& head = kopf(), const QByteArray& athletes = anna,
                   const QByteArray& exercises = uebungen(), const QByteArray& declared = "<Aufgestellt>3,5</Aufgestellt>")
{
    return "<Starter>" + head + athletes + exercises + declared + "</Starter>";
}

// The default header names the club that enters the athletes. Passing an empty header gives a file
// without such a club, and passing a longer one must repeat VereinMeldung if the club is still
// wanted, as responsiblePerson() does.
QByteArray file(const QByteArray& starters, const QByteArray& header = "<VereinMeldung>RV Adler</VereinMeldung>")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Kunstradmeldung><Hauptversion>17</Hauptversion>" + header
           + starters + "</Kunstradmeldung>\n";
}

// Place and code are plain text, not numbers, so that rows can write them just as a file would,
// including places out of range such as 0 and 31.
QByteArray uebung(const QByteArray& place, const QByteArray& code)
{
    return "<Uebung><Reihenfolge>" + place + "</Reihenfolge><Nr>" + code + "</Nr></Uebung>";
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot of the same name
// ending in _data. Each test writes its XML to a file first, because the reader takes a path.
class TestKurasXmlImport : public QObject
{
    Q_OBJECT

private slots:
    void rulesYear_data();
    void rulesYear();
    void competition_data();
    void competition();
    void entries_data();
    void entries();
    void responsiblePerson();
    void brokenLastEntry();
    void hostileFiles();
    void refusedFiles_data();
    void refusedFiles();
};

void TestKurasXmlImport::rulesYear_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<int>("year");
    // An absent Hauptversion and an unreadable one differ: without the element the year is 2017,
    // while text without digits counts like version 0 and gives 2006.
    QTest::newRow("missing") << QByteArray() << 2017;
    QTest::newRow("no digits") << QByteArray("<Hauptversion>neu</Hauptversion>") << 2006;
    // Pairs of main version and expected year. The ends are covered as well: 0 and 7 both give the
    // earliest year, and 25, past the last step at 19, stays at 2026. Versions 10 and 11 share
    // 2012.
    const QList<QPair<int, int>> table = {{0, 2006},  {7, 2006},  {8, 2008},  {9, 2011},  {10, 2012}, {11, 2012},
                                          {12, 2014}, {13, 2016}, {14, 2017}, {15, 2020}, {16, 2021}, {17, 2022},
                                          {18, 2025}, {19, 2026}, {25, 2026}};
    // The version is written with a leading space and a minor part, so 8 becomes " 8.3" and must
    // give 2008. A reader that ran the digits together would see 83 and land on the last year
    // instead.
    for (const auto& row : table) {
        QTest::newRow(qPrintable(QString::number(row.first)))
            << QByteArray("<Hauptversion> ") + QByteArray::number(row.first) + ".3</Hauptversion>" << row.second;
    }
}

// The year is asked for without calling import(), from a file holding at most the version. The log
// is set up before the reader so that it is already listening when the reader starts work.
void TestKurasXmlImport::rulesYear()
{
    QFETCH(QByteArray, header);
    QFETCH(int, year);
    const QString path = tempFilePath(QStringLiteral("kuras.xml"));
    QVERIFY(writeTestFile(path, "<Kunstradmeldung>" + header + "</Kunstradmeldung>"));
    DebugLog log;
    KurasXmlImport reader(path);
    QCOMPARE(reader.getReglement(), year);
    QVERIFY(hasLine(log.lines(), QStringLiteral(" --> %1").arg(year)));
}

void TestKurasXmlImport::competition_data()
{
    QTest::addColumn<QByteArray>("fields");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("expected"); // name|place|organiser|date
    // The spaces around Ulm are expected back: the place is taken over untrimmed.
    QTest::newRow("complete") << QByteArray("<Wettbewerbsname>Cup</Wettbewerbsname><Wettbewerbsort> Ulm </Wettbewerbsort>"
                                            "<Veranstalter>RV</Veranstalter><Wettbewerbsdatum>2026-03-14</Wettbewerbsdatum>")
                              << true << "Cup| Ulm |RV|2026-03-14";
    // The date in this file is valid, yet it is expected to stay empty: a missing organiser ends
    // the reading with false before the date is set, while name and place, read by then, are kept.
    QTest::newRow("no organiser") << QByteArray("<Wettbewerbsname>Cup</Wettbewerbsname><Wettbewerbsort>Ulm</Wettbewerbsort>"
                                                "<Wettbewerbsdatum>2026-03-14</Wettbewerbsdatum>")
                                  << false << "Cup|Ulm|alt|";
    // Only the form year-month-day counts as a date. The other three fields are still filled in,
    // but the result is false.
    QTest::newRow("date of day.month.year")
        << QByteArray("<Wettbewerbsname>Cup</Wettbewerbsname><Wettbewerbsort>Ulm</Wettbewerbsort>"
                      "<Veranstalter>RV</Veranstalter><Wettbewerbsdatum>14.03.2026</Wettbewerbsdatum>")
        << false << "Cup|Ulm|RV|";
}

void TestKurasXmlImport::competition()
{
    QFETCH(QByteArray, fields);
    QFETCH(bool, ok);
    QFETCH(QString, expected);
    const QString path = tempFilePath(QStringLiteral("kuras.xml"));
    QVERIFY(writeTestFile(path, "<Kunstradmeldung><Wettbewerb>" + fields + "</Wettbewerb></Kunstradmeldung>"));
    KurasXmlImport reader(path);
    Competition competition;
    // The organiser starts with a value of its own, so that a field the reader left alone ("alt")
    // can be told from one it emptied. An invalid date turns into an empty string, which is why
    // expected may end in a bar.
    competition.Veranstalter = QStringLiteral("alt");
    QCOMPARE(reader.ImportWettbewerb(competition), ok);
    QCOMPARE(QStringList({competition.Name, competition.Ort, competition.Veranstalter,
                          competition.date.toString(QStringLiteral("yyyy-MM-dd"))})
                 .join(QLatin1Char('|')),
             expected);
}

void TestKurasXmlImport::entries_data()
{
    // An empty error means the text is not checked, and lines need not be complete: each has to be
    // found within one of the importer's lines, so "given725" alone is enough. Error texts are
    // matched letter for letter against the reader's own wording, spelling included.
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("lines");

    // The full form of the three kinds of line. Records of the file carry negative IDs counting
    // down from -1, and the club of a person or entry refers to them: club-1 is RV Adler.
    QTest::newRow("one entry") << file(starter()) << true << ""
                               << QStringList({"club -1 RV Adler",
                                               "person -1 Berger,Anna 1990-05-17 g2 10012345678 GER club-1",
                                               "entry 1 Anna g2 ak7 club-1 nr0 given350 best0// teamAnna athletes-1 "
                                               "subs codes1001a"});
    QTest::newRow("best performance") << file(starter(kopf("<Bestleistung><PunkteBestleistung>45.5</PunkteBestleistung>"
                                                           "<DatumBestleistung>2025-05-17</DatumBestleistung>"
                                                           "<OrtBestleistung>Bonn</OrtBestleistung></Bestleistung>")))
                                      << true << "" << QStringList({"best4550/2025-05-17/Bonn"});
    // A birth date in the wrong form does not refuse the file, unlike the competition's date: the
    // person is kept with an empty one.
    QTest::newRow("birth date with dots")
        << file(starter(kopf(), sportler("<Vorname>Anna</Vorname><Nachname>Berger</Nachname><Gebdat>17.05.1990</Gebdat>")))
        << true << "" << QStringList({"person -1 Berger,Anna  g0"});
    // A UCI-ID is enough to accept a person without any name, whereas a first name alone, in the
    // next row, refuses the file.
    QTest::newRow("UCI-ID only") << file(starter(kopf(), sportler("<UCIId>10012345678</UCIId>"))) << true << ""
                                 << QStringList({"person -1 ,  g0 10012345678  club-1"});
    QTest::newRow("first name only") << file(starter(kopf(), sportler("<Vorname>Anna</Vorname>"))) << false
                                     << "nicht decodierbare Sporter data" << QStringList();
    // RSV Berg must lose to RC Cottbus although it comes first in the Kopf, so the element decides
    // and not the order. The Verband goes to the club that wins.
    QTest::newRow("Verein over VereinStarter")
        << file(starter(kopf("<VereinStarter>RSV Berg</VereinStarter><Verband>WRV</Verband><Verein>RC Cottbus</Verein>")))
        << true << "" << QStringList({"club -2 RC Cottbus WRV", "entry 1 Anna g2 ak7 club0"});
    // The club in the Kopf becomes record -2, behind the entering club, but the athlete stays with
    // the entering club -1; the entry itself is expected with club0.
    QTest::newRow("VereinStarter over the entering club")
        << file(starter(kopf("<VereinStarter>RSV Berg</VereinStarter>")))
        << true << "" << QStringList({"club -2 RSV Berg", "person -1 Berger,Anna 1990-05-17 g2 10012345678 GER club-1",
                                      "entry 1 Anna g2 ak7 club0"});
    // An athlete's own Verein goes before the entering club: RV Adler is -1, so the two athletes
    // get -2 and -3, and the entry they share gets club0.
    QTest::newRow("two clubs of athletes")
        << file(starter(kopf(), sportler("<Vorname>A</Vorname><Nachname>B</Nachname><Verein>RSV Berg</Verein>")
                                    + sportler("<Vorname>C</Vorname><Nachname>D</Nachname><Verein>RC Cottbus</Verein>")))
        << true << "" << QStringList({"person -1 B,A  g0   club-2", "person -2 D,C  g0   club-3", "club0"});
    // Without an entering club the one in the Kopf is the first record and also serves the
    // athlete, so person and entry agree: -1 for the first starter, -2 for the second.
    QTest::newRow("no entering club")
        << file(starter(kopf("<Verein>RSV Berg</Verein>"))
                    + starter(kopf("<Verein>RC Cottbus</Verein>"),
                              sportler("<Vorname>Eva</Vorname><Nachname>Fink</Nachname>")),
                "")
        << true << ""
        << QStringList({"person -1 Berger,Anna 1990-05-17 g2 10012345678 GER club-1", "person -2 Fink,Eva  g0   club-2",
                        "entry 1 Anna g2 ak7 club-1", "entry 2 Anna g2 ak7 club-2"});
    // One athlete more than an entry takes. The first six are kept, the seventh does not become a
    // substitute, and the import still succeeds; entries() looks for the warning in the log.
    QByteArray seven;
    for (int i = 0; i < 7; ++i)
        seven += sportler("<Vorname>A" + QByteArray::number(i) + "</Vorname><Nachname>B</Nachname>");
    QTest::newRow("seven athletes") << file(starter(kopf(), seven)) << true << ""
                                    << QStringList({"athletes-1,-2,-3,-4,-5,-6 subs"});
    // Places in the file count from 1, while figure() counts from 0, so place 0 would have no
    // exercise to go to. The next row tests the other end with 31.
    QTest::newRow("place 0") << file(starter(kopf(), anna, uebungen(uebung("0", "1001a")))) << false
                             << "ungültige Übungsanzahl" << QStringList();
    QTest::newRow("place 31") << file(starter(kopf(), anna, uebungen(uebung("31", "1001a")))) << false
                              << "ungültige Übungsanzahl" << QStringList();
    // The two codes differ, so it is the repeated place that refuses the file and not a repeated
    // exercise.
    QTest::newRow("place twice") << file(starter(kopf(), anna, uebungen(uebung("2", "1001a") + uebung("2", "1002b"))))
                                 << false << "Übung doppelt definiert" << QStringList();
    QTest::newRow("second discipline") << file(starter(kopf(), anna, uebungen(uebung("1", "1001a") + uebung("2", "2001a"))))
                                       << false << "ungültige Ügungsnummer" << QStringList();
    QTest::newRow("no place") << file(starter(kopf(), anna, uebungen("<Uebung><Nr>1001a</Nr></Uebung>"))) << false
                              << "keine laufende Nummer" << QStringList();
    QTest::newRow("no code") << file(starter(kopf(), anna, uebungen("<Uebung><Reihenfolge>1</Reihenfolge></Uebung>")))
                             << false << "keine Übungs Nummer" << QStringList();
    QTest::newRow("no declared points") << file(starter(kopf(), anna, uebungen(), "")) << false
                                        << "keine aufgestellten Punkte" << QStringList();
    // The declared points are missing from their usual spot after the exercises, as in the row
    // before, but are accepted from within the Kopf.
    QTest::newRow("declared points inside Kopf")
        << file(starter(kopf("<Aufgestellt>7.25</Aufgestellt>"), anna, uebungen(), "")) << true << ""
        << QStringList({"given725"});
    QTest::newRow("no Disziplin") << file(starter("<Kopf><Startername>X</Startername></Kopf>")) << false << ""
                                  << QStringList();
    // A registration without entries is no error: it succeeds and still brings its club.
    QTest::newRow("no Starter") << file("") << true << "" << QStringList({"club -1 RV Adler"});
    // A file of another entries format must be recognised and named in the error, not read as an
    // empty registration like the row above.
    QTest::newRow("own entries format") << QByteArray("<Meldung><Startpositionen/></Meldung>") << false
                                        << "<b>Kavo XML</b>" << QStringList();
}

void TestKurasXmlImport::entries()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(QStringList, lines);
    const QString path = tempFilePath(QStringLiteral("kuras.xml"));
    QVERIFY(writeTestFile(path, xml));
    ImportFiles rules; // the fixture rules know the exercise codes
    QVERIFY(rules.ok());
    PromptRecorder recorder;
    DebugLog log;
    KurasXmlImport reader(path);
    QCOMPARE(reader.import(), ok);
    if (!error.isEmpty())
        QVERIFY2(reader.errorText.contains(error), qPrintable(reader.errorText));
    const QStringList got = importerLines(reader);
    for (const QString& line : lines)
        QVERIFY2(hasLine(got, line), qPrintable(line + QStringLiteral("\n---\n") + got.join('\n')));
    // The tag is wrapped in a QByteArray because comparing two char pointers would compare
    // addresses. It has to match the row's name in entries_data(); after a rename of the row this
    // check would silently no longer run.
    if (QByteArray(QTest::currentDataTag()) == "seven athletes")
        QVERIFY(hasLine(log.lines(), QStringLiteral("Warning: to many Sportler for Anna")));
    // Refusals met during import() are told through errorText alone, without a box; only the
    // caller decides what to show.
    QVERIFY(recorder.prompts.isEmpty());
}

void TestKurasXmlImport::responsiblePerson()
{
    const QString path = tempFilePath(QStringLiteral("kuras.xml"));
    // The contact comes before the club it belongs to, and has an element the reader does not
    // know; neither may keep it from reaching the first club. RSV Berg from the Kopf is there to
    // give a second club.
    QVERIFY(writeTestFile(path, file(starter(kopf("<Verein>RSV Berg</Verein>")),
                                     "<Verantwortlich><VornameVerantwortlich>Karl</VornameVerantwortlich>"
                                     "<NachnameVerantwortlich>Kontakt</NachnameVerantwortlich>"
                                     "<PLZVerantwortlich>12345</PLZVerantwortlich>"
                                     "<EmailVerantwortlich>k@example.org</EmailVerantwortlich>"
                                     "<Unbekannt>x</Unbekannt></Verantwortlich>"
                                     "<VereinMeldung>RV Adler</VereinMeldung>")));
    KurasXmlImport reader(path);
    QVERIFY(reader.import());
    QCOMPARE(reader.vereine.size(), 2);
    QCOMPARE(reader.vereine.at(0).contact.Vorname, QStringLiteral("Karl"));
    QCOMPARE(reader.vereine.at(0).contact.PLZ, QStringLiteral("12345"));
    // The interface gives the first club's contact to the others.
    QCOMPARE(reader.vereine.at(1).contact.Email, QStringLiteral("k@example.org"));
}

void TestKurasXmlImport::brokenLastEntry()
{
    const QByteArray whole = file(starter() + starter(kopf(), anna));
    const QString path = tempFilePath(QStringLiteral("broken.xml"));
    // The last "<Uebungen>" is that of the second entry. The tag has 10 characters, so adding 12
    // keeps it and the "<U" of the exercise after it: the file breaks off inside a tag, with the
    // first entry complete.
    QVERIFY(writeTestFile(path, whole.left(whole.lastIndexOf("<Uebungen>") + 12)));
    PromptRecorder recorder;
    KurasXmlImport reader(path);
    // The box is there before import() is called, so the constructor already parses the file and
    // reports the syntax error.
    QCOMPARE(promptTitles(recorder), QStringList({"KurasXmlImport"}));
    QVERIFY(reader.errorText.startsWith(QStringLiteral("XML-Syntax-Error ")));
    QVERIFY(!reader.import());
    // A failed import still leaves the entry read before the break in the list, so callers have to
    // go by the result of import() and not by whether there are entries.
    QCOMPARE(reader.starter.size(), 1);
    QCOMPARE(reader.starter.first().figure(0), QStringLiteral("1001a"));
}

void TestKurasXmlImport::hostileFiles()
{
    const QString secret = testWorkDir() + QStringLiteral("/secret.txt");
    // This word exists only in the secret file, so finding it among the importer's lines would
    // prove that the external entity was followed.
    QVERIFY(writeTestFile(secret, "Geheimverein"));
    const QByteArray bomb = entityBomb("Kunstradmeldung", "<Kunstradmeldung><VereinMeldung>%1</VereinMeldung></Kunstradmeldung>");
    const QByteArray external = externalEntity(
        "Kunstradmeldung", secret, "<Kunstradmeldung><VereinMeldung>%1</VereinMeldung>" + starter() + "</Kunstradmeldung>");
    for (const QByteArray& xml : {bomb, external}) {
        const QString path = tempFilePath(QStringLiteral("hostile.xml"));
        QVERIFY(writeTestFile(path, xml));
        PromptRecorder recorder;
        // The clock starts before the reader is built, since parsing happens in its constructor.
        // Processor time of this thread is measured, so waiting does not count, and the limit of
        // 5000 ms applies only where costDecides is set.
        const qint64 before = threadProcessorMs();
        KurasXmlImport reader(path);
        // The result is left open here: what matters is that neither text shows up in the lines
        // and that the time stays within bounds.
        reader.import();
        QVERIFY(!costDecides || threadProcessorMs() - before < 5000);
        for (const QString& line : importerLines(reader))
            QVERIFY2(!line.contains(QStringLiteral("Geheimverein")) && !line.contains(QStringLiteral("aaaa")),
                     qPrintable(line));
    }
}

// A registration past the bounds of an entries file is refused before a
// tree of it is built, naming the file; nothing of it is read.
void TestKurasXmlImport::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("reason");
    // A valid entry stands before the nesting, so the empty importer lines in refusedFiles() show
    // that even what could have been read is dropped, unlike after the syntax error in
    // brokenLastEntry().
    QTest::newRow("nested deeper than the bound") << file(starter() + nestedXml(300)) << "zu tief verschachtelt";
    QTest::newRow("nested 25000 deep") << file(starter() + nestedXml(25000)) << "zu tief verschachtelt";
    QTest::newRow("an internal entity")
        << entityBomb("Kunstradmeldung", "<Kunstradmeldung><VereinMeldung>%1</VereinMeldung></Kunstradmeldung>")
        << "zu groß";
}

void TestKurasXmlImport::refusedFiles()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, reason);
    // Keeps the rows honest: the files are small on disk, so even "zu groß" is a refusal of what
    // the content would grow to, not of a huge file.
    QVERIFY(xml.size() < 256 * 1024);
    const QString path = tempFilePath(QStringLiteral("refused.xml"));
    QVERIFY(writeTestFile(path, xml));
    PromptRecorder recorder;
    // The limit has to be in place before the reader is built, because the constructor opens and
    // judges the file.
    const MemoryLimit limit(400);
    KurasXmlImport reader(path);
    // Checked before import() is called and compared as a whole, not in part as in entries(), so
    // the text must name the file as well as the reason.
    QCOMPARE(reader.errorText, refusedFileText(path, reason));
    QVERIFY(!reader.import());
    QVERIFY(importerLines(reader).isEmpty());
    QVERIFY(recorder.prompts.isEmpty());
}

JORV_TEST_MAIN(TestKurasXmlImport)

} // namespace tst_kurasxmlimport
#include "tst_kurasxmlimport.moc"
