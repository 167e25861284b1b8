// The entries XML reader: a written file read back (plain and compressed)
// and imported, the reader's rules for small files, compressed files read
// without touching their folder, broken and hostile files.
#include "core/jorvdb.h"
#include "core/reglementdb.h"
#include "frame/importformat.h"
#include "import/meldeimportengine.h"
#include "import/xmlexporter.h"
#include "hostilefiles.h"
#include "import/xmlimport.h"
#include "importfixture.h"
#include "model/competition.h"
#include "model/meldelistedb.h"
#include "model/wertunglistedb.h"
#include "sheets/accompetitorsheet.h"
#include "testsupport.h"
#include "xmlfixture.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QtTest>
#include "testmain.h"

#include <memory>

namespace tst_xmlimport {

namespace {

// Names and bytes of every file below the folder.
QMap<QString, QByteArray> folderContent(const QString& folder)
{
    // The map is keyed by full path and sorted, so two snapshots compare equal whatever order the
    // iterator delivered the files in. An added, removed, renamed or rewritten file makes them
    // differ; an empty new folder does not, as the iterator lists files.
    QMap<QString, QByteArray> out;
    // Hidden files are listed as well, so a helper file whose name starts with a dot would not
    // escape the comparison.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.insert(path, readFileBytes(path));
    }
    return out;
}

QByteArray person(const QByteArray& inner)
{
    return "<Sportler>" + inner + "</Sportler>";
}

// Several tests lean on details of this athlete: her gender letter serves heads that state none
// themselves, and entryHead() cuts exactly that element out by its text. She has no club of her
// own, so the club has to come from the entry. It must stay above standardKopf, which is built
// from it during static initialisation in order of definition.
const QByteArray anna = person("<Lizenznummer>100 1234 5678</Lizenznummer><Nation>GER</Nation><Jahrgang>1990</Jahrgang>"
                               "<Vorname>Anna</Vorname><Nachname>Berger</Nachname><Geschlecht>w</Geschlecht>"
                               "<Geb Tag=\"1\" Monat=\"3\"/>");

// The athletes follow the entry's own elements. A head without its own gender still holds one
// further down, in the athlete, which is what lets the short heads below do without a discipline.
// A test that passes its own athletes without a gender has to put the gender into the inner part.
QByteArray kopf(const QByteArray& inner, const QByteArray& athletes = anna)
{
    return "<Kopfdaten>" + inner + athletes + "</Kopfdaten>";
}

const QByteArray standardKopf = kopf("<Disziplin>1er Kunst Elite</Disziplin><AK>E</AK><Geschlecht>w</Geschlecht>"
                                     "<WBName>Anna</WBName><Verein>RV Adler</Verein><Verband>BDR</Verband>");

// Called without arguments this is the smallest sheet the reader accepts: one exercise at place 1
// and declared points with a decimal comma, read as 350 hundredths. Passing an empty second
// argument leaves the declared points out, which makes the entry fail.
QByteArray bogen(const QByteArray& inner = "<Uebung><LaufendeNummer>1</LaufendeNummer>"
                                           "<Uebungsnummer>1001a</Uebungsnummer></Uebung>",
                 const QByteArray& declared = "<Aufgestellt>3,50</Aufgestellt>")
{
    return "<Wertungsbogen>" + inner + declared + "</Wertungsbogen>";
}

QByteArray starter(const QByteArray& kopfdaten = standardKopf, const QByteArray& wertungsbogen = bogen())
{
    return "<Starter>" + kopfdaten + wertungsbogen + "</Starter>";
}

// The count element stays at 1 however many starters are passed. The tests with two starters still
// get two entries, so the reader goes by the elements and not by this number.
QByteArray meldung(const QByteArray& starters, const QByteArray& extra = QByteArray())
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Meldung><Version>20030602</Version>" + extra
           + "<Startpositionen><Anzahl>1</Anzahl>" + starters + "</Startpositionen></Meldung>\n";
}

QByteArray uebung(const QByteArray& number, const QByteArray& code)
{
    return "<Uebung><LaufendeNummer>" + number + "</LaufendeNummer><Uebungsnummer>" + code
           + "</Uebungsnummer></Uebung>";
}

// A compressed file whose length header says 100 bytes and whose content
// inflates to this many: an entries file followed by blanks.
QByteArray understatedXqz(qint64 inflated)
{
    // The blanks fill up exactly to the wanted size: with a start of n bytes, inflated - n blanks
    // follow. The content therefore inflates to the requested number of bytes while the header
    // claims 100, so a check of the header alone would let the file pass.
    const QByteArray start = meldung(starter());
    return Hostile::compressedEntries(start, inflated - start.size(), ' ', QByteArray(), 100);
}

} // namespace

// Qt Test runs the private slots as tests, and a slot named like another with _data appended
// supplies the rows for it: the test runs once per row. Renaming one of such a pair without the
// other separates the test from its rows, and QFETCH then finds no data. The column names and
// types given in the _data slot have to match those fetched.
class TestXmlImport : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void throughEngine_data();
    void throughEngine();
    void judgements();
    void smallFiles_data();
    void smallFiles();
    void birthDateParts_data();
    void birthDateParts();
    void entryHead_data();
    void entryHead();
    void emptyClubOfEntry();
    void startNumberFromName_data();
    void startNumberFromName();
    void unreadableFile();
    void logo();
    void brokenLastEntry();
    void compressedFolderUnchanged_data();
    void compressedFolderUnchanged();
    void badCompressedFiles_data();
    void badCompressedFiles();
    void hostileFiles_data();
    void hostileFiles();
    void refusedFiles_data();
    void refusedFiles();
};

void TestXmlImport::roundTrip_data()
{
    QTest::addColumn<bool>("compress");
    QTest::newRow("plain") << false;
    QTest::newRow("compressed") << true;
}

void TestXmlImport::roundTrip()
{
    QFETCH(bool, compress);
    XmlSourceFiles source;
    QVERIFY(source.ok());
    const QString path = tempFilePath(compress ? QStringLiteral("export.xqz") : QStringLiteral("export.xml"));
    {
        // The block ends the exporter's life before the reader opens the same path, so nothing of
        // the file is still held back or open when it is read.
        XmlExporter exporter(path, 2, 0, compress);
        std::unique_ptr<ACCompetitorSheet> single(source.singleSheet());
        std::unique_ptr<ACCompetitorSheet> pair(source.pairSheet());
        QVERIFY(exporter.exportSheet(*single));
        QVERIFY(exporter.exportSheet(*pair));
        QVERIFY(exporter.finish());
    }
    // The export with its judgement sheets is an entries file.
    QCOMPARE(detectImportFormat(QFileInfo(path)), int(ImportKavo));

    // The recorder has to exist before the reader, because the constructor already parses the file
    // and can raise a prompt, as brokenLastEntry() shows.
    PromptRecorder recorder;
    XmlImport reader(path);
    QVERIFY2(reader.import(), qPrintable(reader.errorText));
    // 2022 can only come from the file: a reader that got nothing readable answers 2006 instead,
    // as unreadableFile() checks.
    QCOMPARE(reader.getReglement(), 2022);
    Competition competition;
    QVERIFY(reader.ImportWettbewerb(competition));
    QCOMPARE(competition.Name, QStringLiteral("Hallen-Cup"));
    QCOMPARE(competition.Veranstalter, QStringLiteral("RV 'Adler'"));
    QCOMPARE(competition.date, QDate(2026, 3, 14));

    // The whole list is compared, so the order and number of records count too. Records from the
    // file carry negative ids counted down from -1, and entries refer to clubs and athletes by
    // them. The pair has club0 because its riders belong to two clubs. Points are in hundredths:
    // given950 means 9.50. Empty places between exercise codes are kept, as in
    // 1001a,1002b,,,1004a, where places 3 and 4 are free.
    const QStringList lines = importerLines(reader);
    QCOMPARE(lines,
             QStringList({
                 "club -1 RV Adler BDR",
                 "club -2 RSV Berg WRV",
                 "person -1 Berger,Anna 1990-03-01 g2 10012345678 GER club-1",
                 "person -2 Dorn,Carla 1992-11-24 g2 10087654321 GER club-2",
                 "person -3 Fink,Eva 1991-06-05 g2  GER club-2",
                 "entry 1 Anna Berger g2 ak7 club-1 nr0 given1030 best0// team athletes-1 subs "
                 "codes1001a,1002b,,,1004a",
                 "entry 2 Berger/Dorn g2 ak7 club0 nr12 given950 best4550/2025-05-17/Bonn teamAdler + Berg "
                 "athletes-1,-2 subs-3 codes2001a,2105ca",
             }));
    QVERIFY(recorder.prompts.isEmpty());

}

void TestXmlImport::throughEngine_data()
{
    // The rows are the same two as for roundTrip(), plain and compressed, so a row added there
    // runs here as well.
    roundTrip_data();
}

void TestXmlImport::throughEngine()
{
    QFETCH(bool, compress);
    XmlSourceFiles source;
    QVERIFY(source.ok());
    const QString path = tempFilePath(compress ? QStringLiteral("valid.xqz") : QStringLiteral("valid.xml"));
    {
        XmlExporter exporter(path, 2, 0, compress);
        for (int i = 0; i < 2; ++i) {
            std::unique_ptr<ACCompetitorSheet> sheet(source.validSheet(i));
            QVERIFY(exporter.exportSheet(*sheet));
        }
        QVERIFY(exporter.finish());
    }
    // The reader is handed over without a call of import(): the engine does the reading itself and
    // then stores the records in the target database.
    XmlImport reader(path);
    ImportFiles target;
    QVERIFY(target.ok());
    MeldeImportEngine engine;
    PromptRecorder recorder;
    QVERIFY(engine.importMeldung(&reader, target.db, target.rules, true, false, true));
    QVERIFY(recorder.prompts.isEmpty());
    JorvDBList<ACCompetitorData> stored;
    QVERIFY(ACCompetitorData::getACCompetitors(target.db, stored, nullptr, 5));
    // The stored entries are matched to the originals by position, which needs the list to come
    // back in the order of the export. Checking the size first keeps at(i) within the list.
    QCOMPARE(stored.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const ACCompetitorData& got = stored.at(i);
        const ACCompetitorData& original = source.valid[i];
        QCOMPARE(got.WbName, original.WbName);
        QCOMPARE(got.figures, original.figures);
        QCOMPARE(got.getDisci(), original.getDisci());
        QCOMPARE(got.getGender(), original.getGender());
        QCOMPARE(got.getAgeClass(), original.getAgeClass());
        QCOMPARE(got.aufgestellt, 750); // 3,50 + 4,00 as the rules give them
        QCOMPARE(got.team.regulars.size(), 1);
        // Ids belong to one database, so the ids of athletes and clubs cannot be compared
        // directly. Each side is looked up in its own database and the contents are compared:
        // name, birth date, licence text and, further down, the club's name.
        Athlete athlete;
        QVERIFY(Athlete::getById(target.db, athlete, got.team.regulars.first()));
        Athlete expected;
        QVERIFY(Athlete::getById(source.db, expected, original.team.regulars.first()));
        QCOMPARE(athlete.displayName(), expected.displayName());
        QCOMPARE(athlete.birthDate, expected.birthDate);
        QCOMPARE(athlete.uciId.text, expected.uciId.text);
        Club club;
        QVERIFY(target.db->getVerein(club, got.Verein, false));
        Club expectedClub;
        QVERIFY(source.db->getVerein(expectedClub, original.Verein, false));
        QCOMPARE(club.Name, expectedClub.Name);
    }
}

void TestXmlImport::judgements()
{
    XmlSourceFiles source;
    QVERIFY(source.ok());
    // finish() is not called in this test; the exporter's destruction at the end of the block is
    // what precedes the reading.
    const QString path = tempFilePath(QStringLiteral("judged.xml"));
    {
        XmlExporter exporter(path, 2, 0, false);
        std::unique_ptr<ACCompetitorSheet> single(source.singleSheet());
        std::unique_ptr<ACCompetitorSheet> pair(source.pairSheet());
        QVERIFY(exporter.exportSheet(*single));
        QVERIFY(exporter.exportSheet(*pair));
    }
    XmlImport reader(path);
    WertungList list;
    // The jury-1 judgement has start and end marks and fails; jury 2 is read,
    // and the training sheet gives its own record.
    QCOMPARE(reader.getWertungen(list), 1);
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0)->Gericht, 2);
    QCOMPARE(list.at(0)->State, 4);
    QCOMPARE(QByteArray(list.at(0)->Obmann), QByteArray("Otto Obmann"));
    QCOMPARE(list.at(0)->AbzugAusf, 200);
    QCOMPARE(int(list.at(0)->Uebung[1].O), 1);
    QCOMPARE(list.at(1)->Gericht, 0);
    QCOMPARE(list.at(1)->State, 0);
}

// Each row is a whole file with one peculiarity. Most heads give an age class but no gender and no
// discipline; they pass because the reader finds the gender in the default athlete. Rows that
// replace the athlete with one lacking a gender state it in the head.
void TestXmlImport::smallFiles_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("ok");
    // A part of the expected message, looked for with contains(); empty where no message is
    // checked.
    QTest::addColumn<QString>("error");
    // A fragment of the expected record, such as nr0, not a complete line. It stays empty where
    // the import fails.
    QTest::addColumn<QString>("line");

    QTest::newRow("any version") << QByteArray(meldung(starter()).replace("20030602", "1999")) << true << ""
                                 << "entry 1 Anna g2 ak7 club-1";
    // Points may also be written with a dot: 12.5 becomes 1250 hundredths. A date of two parts is
    // month and year, and the missing day becomes the 1st, so 05.2019 gives 2019-05-01.
    QTest::newRow("best of month and year")
        << meldung(starter(kopf("<AK>A</AK><Verein>A</Verein><Bestleistung><Punkte>12.5</Punkte>"
                                "<Datum>05.2019</Datum><Ort>Ulm</Ort></Bestleistung>")))
        << true << "" << "best1250/2019-05-01/Ulm";
    QTest::newRow("best of a year") << meldung(starter(
                                           kopf("<AK>A</AK><Verein>A</Verein><Bestleistung><Datum>2019</Datum></Bestleistung>")))
                                    << true << "" << "best0/2019-01-01/";
    // A date of four parts is dropped rather than guessed at: the record has no date, and the
    // entry is still read without an error.
    QTest::newRow("best of four parts")
        << meldung(starter(kopf("<AK>A</AK><Verein>A</Verein><Bestleistung><Datum>1.1.1.2019</Datum></Bestleistung>")))
        << true << "" << "best0//";
    // Neither names nor year are needed for a person here. The g0 shows that the gender in the
    // entry's head is not passed down to an athlete who states none.
    QTest::newRow("person of a licence only")
        << meldung(starter(kopf("<AK>A</AK><Geschlecht>w</Geschlecht><Verein>A</Verein>",
                                person("<Lizenznummer>10012345678</Lizenznummer>"))))
        << true << "" << "person -1 ,  g0 10012345678";
    // With a comma the family name comes first. Without one the last word is taken, as the rows
    // with Anna Berger show; both forms end as Berger,Anna.
    QTest::newRow("person of a full name")
        << meldung(starter(kopf("<AK>A</AK><Geschlecht>w</Geschlecht><Verein>A</Verein>",
                                person("<Name>Berger, Anna</Name><Jahrgang>2008</Jahrgang><Geb/>"))))
        << true << "" << "person -1 Berger,Anna 2008-01-01";
    // The text has to be a number as a whole. 12a gives 0, meaning no start number, and not 12.
    QTest::newRow("start number not a number")
        << meldung(starter(kopf("<AK>A</AK><Verein>A</Verein><Startnummer>12a</Startnummer>"))) << true << "" << "nr0";
    // Blanks at the ends are removed and the doubled one inside becomes a single one.
    QTest::newRow("team name and mail")
        << meldung(starter(kopf("<AK>A</AK><Verein>A</Verein><TeamName> Die  Adler </TeamName>"
                                "<TeamMail>a@example.org</TeamMail>")))
        << true << "" << "teamDie Adler";
    // Place 1 is given twice with different codes. The reader refuses the entry instead of letting
    // the later code replace the earlier. The invisible characters around the name in the expected
    // text are Unicode direction isolates and belong to the message.
    QTest::newRow("exercise place twice") << meldung(starter(standardKopf, bogen(uebung("1", "1001a") + uebung("1", "1002b"))))
                                          << false << "\u2068Anna\u2069<br>Übung doppelt definiert" << "";
    QTest::newRow("exercise place 31") << meldung(starter(standardKopf, bogen(uebung("31", "1001a")))) << false
                                       << "\u2068Anna\u2069<br>ungültige Übungsanzahl" << "";
    QTest::newRow("no place") << meldung(starter(standardKopf, bogen("<Uebung><Uebungsnummer>1001a</Uebungsnummer></Uebung>")))
                              << false << "keine laufende Nummer" << "";
    QTest::newRow("no code") << meldung(starter(standardKopf, bogen("<Uebung><LaufendeNummer>2</LaufendeNummer></Uebung>")))
                             << false << "\u2068Anna\u2069<br>keine Übungs Nummer" << "";
    QTest::newRow("code of another discipline")
        << meldung(starter(standardKopf, bogen(uebung("1", "1001a") + uebung("2", "2001a")))) << false
        << "\u2068Anna\u2069<br>ungültige Ügungsnummer" << "";
    // An exercise with a number but an empty code is no error, unlike one without the code
    // element. Its place stays free: places 1 and 2 are empty and 1001a stands at place 3, hence
    // two commas before it.
    QTest::newRow("empty code skipped") << meldung(starter(standardKopf, bogen(uebung("1", "") + uebung("3", "1001a"))))
                                        << true << "" << "codes,,1001a";
    QTest::newRow("no declared points") << meldung(starter(standardKopf, bogen(uebung("1", "1001a"), ""))) << false
                                        << "\u2068Anna\u2069<br>keine aufgestellten Punkte" << "";
    // An empty club element is handled by where it stands. Directly below the entry it makes the
    // import fail; below an athlete, as in the next row, it counts as absent and the athlete gets
    // the entry's club, club-1.
    QTest::newRow("empty club below the entry")
        << meldung(starter(kopf("<AK>A</AK><Verein></Verein>"))) << false << "unbekannter Verein" << "";
    QTest::newRow("empty club below an athlete")
        << meldung(starter(kopf("<AK>A</AK><Geschlecht>w</Geschlecht><Verein>RV Adler</Verein>",
                                person("<Name>Anna Berger</Name><Verein></Verein>"))))
        << true << "" << "person -1 Berger,Anna  g0   club-1";
    // The entry names no club and its two athletes belong to different ones, so the entry itself
    // gets club 0 while both clubs come from the athletes.
    QTest::newRow("start community")
        << meldung(starter(kopf("<AK>A</AK><Geschlecht>w</Geschlecht>", person("<Name>Anna Berger</Name><Verein>RV Adler</Verein>")
                                                  + person("<Name>Carla Dorn</Name><Verein>RSV Berg</Verein>"))))
        << true << "" << "club0 nr0 given350 best0// team athletes-1,-2";
    QTest::newRow("federation file") << QByteArray("<Kunstradmeldung><Starter/></Kunstradmeldung>") << false
                                     << "<b>BDR/Kuras XML</b>" << "";
    QTest::newRow("no entries") << meldung("") << false << "keinen Verein gefunden" << "";
}

void TestXmlImport::smallFiles()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(QString, line);
    const QString path = tempFilePath(QStringLiteral("small.xml"));
    QVERIFY(writeTestFile(path, xml));
    ImportFiles rules; // the fixture rules know the exercise codes
    QVERIFY(rules.ok());
    PromptRecorder recorder;
    XmlImport reader(path);
    QCOMPARE(reader.import(), ok);
    if (!error.isEmpty())
        QVERIFY2(reader.errorText.contains(error), qPrintable(reader.errorText));
    const QStringList lines = importerLines(reader);
    if (!line.isEmpty())
        QVERIFY2(hasLine(lines, line), qPrintable(lines.join('\n')));
    QVERIFY(recorder.prompts.isEmpty());
}

// A person's birth date of Jahrgang and the attributes of Geb: what the file
// lacks is filled in (the 1st, January), and the date tells the parts the
// file gave.
void TestXmlImport::birthDateParts_data()
{
    QTest::addColumn<QByteArray>("born");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("parts");
    const QByteArray year = "<Jahrgang>1994</Jahrgang>";
    QTest::newRow("day and month") << year + "<Geb Tag=\"12\" Monat=\"5\"/>" << QDate(1994, 5, 12)
                                   << int(DateParts::Whole);
    QTest::newRow("1 January given") << year + "<Geb Tag=\"1\" Monat=\"1\"/>" << QDate(1994, 1, 1)
                                     << int(DateParts::Whole);
    // A month without a day still counts as given: the date is filled up to 1 May, and the parts
    // record that the day is not from the file.
    QTest::newRow("month alone") << year + "<Geb Monat=\"5\"/>" << QDate(1994, 5, 1) << int(DateParts::MonthAndYear);
    QTest::newRow("Geb without attributes") << year + "<Geb/>" << QDate(1994, 1, 1) << int(DateParts::Year);
    QTest::newRow("no Geb") << year << QDate(1994, 1, 1) << int(DateParts::Year);
    // The day is put into the date, giving 12 January, but the parts say only the year is known: a
    // day means nothing without its month. So the date alone does not tell what the file
    // contained.
    QTest::newRow("day without its month") << year + "<Geb Tag=\"12\"/>" << QDate(1994, 1, 12) << int(DateParts::Year);
}

void TestXmlImport::birthDateParts()
{
    QFETCH(QByteArray, born);
    QFETCH(QDate, date);
    QFETCH(int, parts);
    const QString path = tempFilePath(QStringLiteral("born.xml"));
    QVERIFY(writeTestFile(path, meldung(starter(kopf("<AK>A</AK><Geschlecht>w</Geschlecht><Verein>A</Verein>",
                                                      person("<Vorname>Anna</Vorname><Nachname>Berger</Nachname>"
                                                             + born))))));
    XmlImport reader(path);
    QVERIFY2(reader.import(), qPrintable(reader.errorText));
    QCOMPARE(reader.sportler.size(), 1);
    QCOMPARE(reader.sportler.first().birthDate, date);
    QCOMPARE(int(reader.sportler.first().birthDateParts), parts);
}

// An entry's head: gender and age class from their letters where both
// are given (its own or found deeper, as the first athlete's gender), with
// or without a discipline; from the discipline otherwise, which is then
// needed. An entry of a head refused is named.
void TestXmlImport::entryHead_data()
{
    QTest::addColumn<QByteArray>("head");
    // Where this is false the test removes the gender from the athlete, so that the reader cannot
    // find one below the entry and the row shows the effect of the head alone.
    QTest::addColumn<bool>("athleteGender");  // the athlete states hers
    QTest::addColumn<QString>("error");       // empty: read
    QTest::addColumn<int>("gender");
    QTest::addColumn<int>("ageClass");
    const QByteArray g = "<Geschlecht>w</Geschlecht>";
    const QByteArray ak = "<AK>E</AK>";
    const QByteArray men = "<Disziplin>1er Kunst Männer</Disziplin>";  // 1 and 7 where it is read
    const QString noDiscipline = QStringLiteral("\u2068Anna\u2069<br>keine Disziplin");
    const QString badAgeClass = QStringLiteral("\u2068Anna\u2069<br>ungültige Altersklasse");
    // The discipline would give gender 1, so the 2 expected here proves that the letters win when
    // both are present.
    QTest::newRow("letters and a discipline") << g + ak + men << false << "" << 2 << 7;
    QTest::newRow("letters without discipline") << g + ak << false << "" << 2 << 7;
    QTest::newRow("letters and a blank discipline") << g + ak + "<Disziplin> </Disziplin>" << false << "" << 2 << 7;
    QTest::newRow("letters and an empty discipline") << g + ak + "<Disziplin/>" << false << "" << 2 << 7;
    QTest::newRow("letters of a junior") << g + "<AK>J</AK>" << false << "" << 2 << 6;
    QTest::newRow("age class and the first athlete's gender") << ak << true << "" << 2 << 7;
    // A blank gender still counts as given. Together with the age class it avoids the need for a
    // discipline, and the gender stays 0; with no gender element at all, the same head is refused
    // further down.
    QTest::newRow("a blank gender") << "<Geschlecht> </Geschlecht>" + ak << false << "" << 0 << 7;
    // With no age class the gender letter is ignored: the head says w, which is 2, yet the result
    // is the discipline's 1. Letters count as a pair or not at all.
    QTest::newRow("gender and a discipline") << g + men << false << "" << 1 << 7;
    QTest::newRow("gender without discipline") << g << false << noDiscipline << 0 << 0;
    QTest::newRow("age class and a discipline") << ak + men << false << "" << 1 << 7;
    QTest::newRow("age class without discipline") << ak << false << noDiscipline << 0 << 0;
    // The athlete's gender does not override the discipline either, because the age class that
    // would complete the pair is missing.
    QTest::newRow("discipline alone") << men << true << "" << 1 << 7;
    QTest::newRow("category of the discipline") << QByteArray("<Disziplin>Juniorinnen</Disziplin>") << false << ""
                                                << 2 << 6;
    QTest::newRow("a discipline of no category") << QByteArray("<Disziplin>Kunstrad</Disziplin>") << false << ""
                                                 << 1 << 0;
    // Present but blank is not the same as missing: the entry is read with gender 0 and age class
    // 0, while the following row, without the element, is refused.
    QTest::newRow("a blank discipline alone") << QByteArray("<Disziplin> </Disziplin>") << false << "" << 0 << 0;
    QTest::newRow("nothing") << QByteArray() << false << noDiscipline << 0 << 0;
    QTest::newRow("gender of the first athlete alone") << QByteArray() << true << noDiscipline << 0 << 0;
    // An age class that is present but invalid is refused even though the discipline could supply
    // one; there is no falling back. In the refused rows the last two columns are placeholders
    // that are not compared.
    QTest::newRow("a blank age class") << g + "<AK> </AK>" + men << false << badAgeClass << 0 << 0;
    QTest::newRow("lower-case age class") << g + "<AK>e</AK>" + men << false << badAgeClass << 0 << 0;
    QTest::newRow("age class of two letters") << g + "<AK>EE</AK>" << false << badAgeClass << 0 << 0;
    QTest::newRow("unknown age class") << g + "<AK>X</AK>" << false << badAgeClass << 0 << 0;
}

void TestXmlImport::entryHead()
{
    QFETCH(QByteArray, head);
    QFETCH(bool, athleteGender);
    QFETCH(QString, error);
    QByteArray athlete = anna;
    // The replacement works on the exact text of the gender element in the shared athlete. If that
    // text changed, nothing would be removed and the rows about a missing gender would test
    // something else.
    if (!athleteGender)
        athlete.replace("<Geschlecht>w</Geschlecht>", "");
    const QString path = tempFilePath(QStringLiteral("head.xml"));
    const QByteArray kopfdaten = kopf(head + "<WBName>Anna</WBName><Verein>RV Adler</Verein>", athlete);
    QVERIFY(writeTestFile(path, meldung(starter(kopfdaten))));
    PromptRecorder recorder;
    XmlImport reader(path);
    QCOMPARE(reader.import(), error.isEmpty());
    // The whole message is compared, not a part as in smallFiles(), and it has to be empty where
    // the entry is read.
    QCOMPARE(reader.errorText, error);
    if (error.isEmpty()) {
        QCOMPARE(reader.starter.size(), 1);
        const ACCompetitorData& entry = reader.starter.first();
        QTEST(entry.getGender(), "gender");
        QTEST(entry.getAgeClass(), "ageClass");
        QCOMPARE(entry.WbName, QStringLiteral("Anna"));
        QCOMPARE(entry.team.regulars.size(), 1);
        // The index counts from 0 while the file counts places from 1, so place 1 is figure 0.
        QCOMPARE(entry.figure(0), QStringLiteral("1001a"));
    }
    QVERIFY(recorder.prompts.isEmpty());
}

void TestXmlImport::emptyClubOfEntry()
{
    const QString path = tempFilePath(QStringLiteral("noclub.xml"));
    QVERIFY(writeTestFile(path, meldung(starter() + starter(kopf("<AK>A</AK><Verein></Verein>")))));
    XmlImport reader(path);
    // The club step is called by itself here. It fails at the second entry, whose club is empty,
    // but the club found for the first stays in the list.
    QVERIFY(!reader.readVereine());
    QCOMPARE(reader.errorText, QStringLiteral("Zuordnung des Vereins fehlgeschlagen."));
    QCOMPARE(reader.vereine.size(), 1);
}

void TestXmlImport::startNumberFromName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number");
    QTest::newRow("205") << "205.xml" << 205;
    // Both neighbours of the three-digit row give 0: neither 1000 nor 99 is taken as a start
    // number.
    QTest::newRow("1000") << "1000.xml" << 0;
    QTest::newRow("99") << "99.xml" << 0;
}

void TestXmlImport::startNumberFromName()
{
    QFETCH(QString, name);
    QFETCH(int, number);
    // The path is put together by hand because the file's base name is what is tested: it has to
    // be exactly 205.
    const QString path = testWorkDir() + QLatin1Char('/') + name;
    QVERIFY(writeTestFile(path, meldung(starter())));
    XmlImport reader(path);
    QVERIFY(reader.import());
    QCOMPARE(reader.starter.first().StartNr, number);

    // Two entries keep their numbers.
    QVERIFY(writeTestFile(path, meldung(starter() + starter(kopf("<AK>A</AK><Verein>A</Verein><WBName>B</WBName>")))));
    XmlImport two(path);
    // With two entries the name cannot say which one it means, so it is used for neither. For
    // 205.xml the first entry now has 0 where the single entry before had 205.
    QVERIFY(two.import());
    QCOMPARE(two.starter.size(), 2);
    QCOMPARE(two.starter.first().StartNr, 0);
}

void TestXmlImport::unreadableFile()
{
    XmlImport reader(testWorkDir() + QStringLiteral("/missing.xml"));
    // The error is set by the constructor, before any reading is asked for. Later calls return
    // false or, for the rules year, the default 2006, so a caller may use the object without
    // asking first.
    QCOMPARE(reader.errorText, QStringLiteral("file couldn't be opened"));
    QVERIFY(!reader.import());
    Competition competition;
    QVERIFY(!reader.ImportWettbewerb(competition));
    QCOMPARE(reader.getReglement(), 2006);
}

void TestXmlImport::logo()
{
    // Width and height differ, so the size compared at the end would also show a mix-up of the
    // two.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(image.save(&buffer, "PNG"));
    const QByteArray logos = "<Logo Verein=\"RV Adler\">" + png.toBase64() + "</Logo><Logo Verein=\"Unbekannt\">"
                             + png.toBase64() + "</Logo>";
    const QString path = tempFilePath(QStringLiteral("logo.xml"));
    QVERIFY(writeTestFile(path, QByteArray(meldung(starter())).replace("</Meldung>", logos + "</Meldung>")));
    XmlImport reader(path);
    QVERIFY(reader.import());
    // Logos are assigned by the club name in their attribute. The second one names a club no entry
    // uses; it is passed over and does not create a club, so the list still has one.
    QCOMPARE(reader.vereine.size(), 1);
    QVERIFY(!reader.vereine.first().logo.png.isEmpty());
    QCOMPARE(QImage::fromData(reader.vereine.first().logo.png).size(), QSize(4, 3));
}

void TestXmlImport::brokenLastEntry()
{
    const QByteArray good = meldung(starter() + starter(kopf("<AK>A</AK><Verein>A</Verein><WBName>B</WBName>")));
    const QString path = tempFilePath(QStringLiteral("broken.xml"));
    // Both entries contain the element, so the last occurrence is the second entry's. Cutting
    // there leaves the first entry complete and the second without declared points and without its
    // closing tags.
    QVERIFY(writeTestFile(path, good.left(good.lastIndexOf("<Aufgestellt>"))));
    PromptRecorder recorder;
    XmlImport reader(path);
    // The syntax error is reported on construction, as error text and as a prompt. The elements
    // parsed up to the break stay available, which is why the import below still delivers the
    // first entry although it returns false.
    QVERIFY(reader.errorText.startsWith(QStringLiteral("XML-Syntax-Error ")));
    QCOMPARE(promptTitles(recorder), QStringList({"XmlImport"}));
    QVERIFY(recorder.prompts.first().text.contains(reader.errorText));
    // The second entry lacks its declared points; the first was read.
    QVERIFY(!reader.import());
    QCOMPARE(reader.starter.size(), 1);
    QCOMPARE(reader.starter.first().WbName, QStringLiteral("Anna"));
}

void TestXmlImport::compressedFolderUnchanged_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plainBeside");
    QTest::newRow("upper-case suffix") << "in" << "Meldung.XQZ" << false;
    // A reader that unpacked to the same name with the suffix xml would overwrite this neighbour,
    // and the snapshot would show it.
    QTest::newRow("plain file of the same name beside") << "in" << "Meldung.xqz" << true;
    // Replacing xqz anywhere in the path, instead of looking at the suffix, would also change the
    // folder's name.
    QTest::newRow("xqz in a folder name") << "xqz-files" << "Meldung.xqz" << false;
}

void TestXmlImport::compressedFolderUnchanged()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(bool, plainBeside);
    const QString dir = testWorkDir() + QLatin1Char('/') + folder;
    QVERIFY(QDir().mkpath(dir));
    const QString path = dir + QLatin1Char('/') + name;
    QVERIFY(writeTestFile(path, qCompress(meldung(starter()), 9)));
    if (plainBeside)
        QVERIFY(writeTestFile(dir + QStringLiteral("/Meldung.xml"), "<other/>"));
    // Taken after the last file of the set-up is written, and over the whole working folder, so a
    // file put beside or above the tested folder is noticed as well.
    const QMap<QString, QByteArray> before = folderContent(testWorkDir());
    {
        XmlImport reader(path);
        QVERIFY2(reader.import(), qPrintable(reader.errorText));
        QCOMPARE(reader.starter.size(), 1);
        // Compared twice on purpose: here while the reader lives, to find a file unpacked for the
        // time of reading, and after the block, to find something its destructor leaves, removes
        // or changes.
        QCOMPARE(folderContent(testWorkDir()), before);
    }
    QCOMPARE(folderContent(testWorkDir()), before);
}

void TestXmlImport::badCompressedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray packed = qCompress(meldung(starter()), 9);
    QTest::newRow("plain text") << QByteArray("no compressed data at all");
    QTest::newRow("truncated stream") << packed.left(packed.size() / 2);
    // qCompress puts the uncompressed length in front of the data as four bytes, highest first.
    // Setting the first two to 7f and ff claims about 2 GB (at least 2147418112 bytes) for a file
    // of a few hundred, so memory must not be reserved on the header's word.
    QByteArray forged = packed;
    forged[0] = char(0x7f);
    forged[1] = char(0xff);
    QTest::newRow("forged length") << forged;
    QTest::newRow("empty") << QByteArray();
}

void TestXmlImport::badCompressedFiles()
{
    QFETCH(QByteArray, bytes);
    const QString path = tempFilePath(QStringLiteral("bad.xqz"));
    QVERIFY(writeTestFile(path, bytes));
    PromptRecorder recorder;
    XmlImport reader(path);
    // All four rows end in the same message as a readable file of the wrong kind, and the getters
    // fall back to their defaults.
    QVERIFY(reader.errorText.contains(QStringLiteral("<b>BDR/Kuras XML</b>")));
    QVERIFY(!reader.import());
    QCOMPARE(reader.getReglement(), 2006);
}

void TestXmlImport::hostileFiles_data()
{
    QTest::addColumn<QByteArray>("xml");
    // The documents without their declaration line.
    const QByteArray body = meldung(starter(kopf("<AK>A</AK><Verein>%1</Verein>"))).mid(39);
    QTest::newRow("entity expansion") << entityBomb("Meldung", body);
    const QString secret = testWorkDir() + QStringLiteral("/secret.txt");
    writeTestFile(secret, "Geheimverein");
    QTest::newRow("external entity") << externalEntity("Meldung", secret, body);
}

void TestXmlImport::hostileFiles()
{
    QFETCH(QByteArray, xml);
    const QString path = tempFilePath(QStringLiteral("hostile.xml"));
    QVERIFY(writeTestFile(path, xml));
    PromptRecorder recorder;
    const qint64 before = threadProcessorMs();
    XmlImport reader(path);
    // The result is ignored: refusing the file and reading it without the entity's text are both
    // fine. What counts is the processor time and that neither the other file's content nor the
    // repeated letters reach a record.
    reader.import();
    QVERIFY(!costDecides || threadProcessorMs() - before < 5000);
    for (const QString& line : importerLines(reader))
        QVERIFY2(!line.contains(QStringLiteral("Geheimverein")) && !line.contains(QStringLiteral("aaaa")),
                 qPrintable(line));
}

// Files past the bounds of an entries file are refused before a tree of
// them is built, with a message naming the file, and nothing of them is
// stored. Each is a few kilobytes that would take the program down.
void TestXmlImport::refusedFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    // The surplus elements stand beside a valid sheet, so the entry itself gives no reason for a
    // refusal; the depth does.
    const QByteArray deep = meldung(starter(standardKopf, bogen() + nestedXml(300)));
    QTest::newRow("nested deeper than the bound") << "deep.xml" << deep << "zu tief verschachtelt";
    QTest::newRow("compressed, nested 100000 deep")
        << "deep.xqz" << qCompress(meldung(starter(standardKopf, nestedXml(100000))), 9) << "zu tief verschachtelt";
    QTest::newRow("compressed, a million elements")
        << "many.xqz" << qCompress(meldung(starter() + QByteArray("<a/>").repeated(1000001)), 9) << "zu groß";
    // 20000 elements are far below the million of the row above, but they carry 20000 x 200 =
    // 4000000 attributes. Counting elements alone would not cover this file, nor the next one with
    // a single wide element.
    QTest::newRow("compressed, 20000 elements of 200 attributes")
        << "attributes.xqz" << qCompress(meldung(starter() + attributeHeavyElements(200, 20000)), 9) << "zu groß";
    QTest::newRow("compressed, one element of 100000 attributes")
        << "wide.xqz" << qCompress(meldung(starter() + attributeHeavyElements(100000, 1)), 9) << "zu groß";
    QTest::newRow("compressed, an internal entity")
        << "entity.xqz" << qCompress(Hostile::file(Hostile::EntriesEntities), 9) << "zu groß";
    // One byte past the bound, with a header claiming 100. The refusal has to come from counting
    // what is really inflated.
    QTest::newRow("length header understating the content")
        << "understated.xqz" << understatedXqz(XmlImport::maxInflatedSize + 1) << "zu groß";
}

void TestXmlImport::refusedFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    // The file on disk has to be small in each row, so that its own size cannot be the cause of
    // the refusal.
    QVERIFY(bytes.size() < 256 * 1024);
    const QString path = tempFilePath(name);
    QVERIFY(writeTestFile(path, bytes));
    ImportFiles target;
    QVERIFY(target.ok());
    PromptRecorder recorder;
    {
        // The limit needs a name: an unnamed object would be destroyed at the end of its statement
        // and limit nothing. Declared before the reader, it outlasts it, and it ends with the
        // block, so the database checks below run without it.
        const MemoryLimit limit(600);
        XmlImport reader(path);
        QCOMPARE(reader.errorText, refusedFileText(path, reason));
        QVERIFY(!reader.import());
        QVERIFY(reader.vereine.isEmpty() && reader.sportler.isEmpty() && reader.starter.isEmpty());
        MeldeImportEngine engine;
        // The engine gets the same refused reader. It has to fail as well and carry the reader's
        // message on in its own error text, which is what its caller sees.
        QVERIFY(!engine.importMeldung(&reader, target.db, target.rules, true, false, true));
        QVERIFY(engine.errorText.contains(reader.errorText));
    }
    // Unlike a syntax error, which prompts on construction, a refusal is reported through the
    // error text alone.
    QVERIFY(recorder.prompts.isEmpty());
    QVERIFY(target.rows("vereine").isEmpty());
    QVERIFY(target.rows("sportler").isEmpty());
    JorvDBList<ACCompetitorData> stored;
    // The returned value is left aside; what matters is that the list stays empty.
    ACCompetitorData::getACCompetitors(target.db, stored, nullptr, 5);
    QVERIFY(stored.isEmpty());
}

JORV_TEST_MAIN(TestXmlImport)

} // namespace tst_xmlimport
#include "tst_xmlimport.moc"
