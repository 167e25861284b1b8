// The entries XML writer: the tree of an export, its value formats, the
// file layout, the compressed form, failed writes and the legacy sheets.
#include "core/jorvprops.h"
#include "frame/importformat.h"
#include "import/xmlexporter.h"
#include "model/wertunglistedb.h"
#include "sheets/accompetitorsheet.h"
#include "sheets/wertungsbogen.h"
#include "ordinaryuser.h"
#include "testsupport.h"
#include "xmlfixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include "testmain.h"

#include <memory>

namespace tst_xmlexporter {

namespace {

// The lines of the tree whose path starts with prefix.
QStringList linesUnder(const QStringList& lines, const QString& prefix)
{
    QStringList out;
    for (const QString& line : lines) {
        // The match is on raw text, not on whole path steps. A prefix without a closing "=" or "@"
        // also takes in longer names: "Kopfdaten/Team" covers TeamName and TeamMail alike. Order
        // and duplicates are kept, which the list comparisons below rely on.
        if (line.startsWith(prefix))
            out << line;
    }
    return out;
}

} // namespace

// Each test exports fixture sheets and checks the result as flat lines, "path=text" for an element
// and "path@name=value" for an attribute. Qt Test calls init() and cleanup() by name around each
// test, so changes to a club or team start from a new fixture the next time.
class TestXmlExporter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void noSheet();
    void header();
    void single();
    void pairOfTwoClubs();
    void judgementSheets();
    void decimalSeparator();
    void fileLayout();
    void compressed();
    // Qt Test runs the slot ending in _data first and then the test of the same name once for each
    // row it added.
    void failedWrite_data();
    void failedWrite();
    void emptyFileName();
    void legacySheets();
    void factory_data();
    void factory();

private:
    // Exports the sheets (single, pair) into a new plain file; its tree.
    QStringList exportTree(bool withSingle, bool withPair, int vereinId = 0);

    // Owned here and replaced for each test and each data row. It supplies the database, the
    // rules, the competition and the two sheets.
    std::unique_ptr<XmlSourceFiles> files;
};

void TestXmlExporter::init()
{
    files.reset(new XmlSourceFiles);
    // A failure here makes Qt Test skip the test body, so the tests can use the fixture without
    // checking it again.
    QVERIFY(files->ok());
}

void TestXmlExporter::cleanup()
{
    files.reset();
}

// Returns an empty list as soon as exporting a sheet or finishing the file fails. The single goes
// in before the pair.
QStringList TestXmlExporter::exportTree(bool withSingle, bool withPair, int vereinId)
{
    const QString path = tempFilePath(QStringLiteral("export.xml"));
    {
        // 17 is more than the two sheets exported here at most, so a count copied from the
        // constructor would be noticed in the tree.
        XmlExporter exporter(path, 17, vereinId, false);
        if (withSingle) {
            // The sheet is deleted at the end of this block, before finish(). The exporter must
            // therefore have taken over all it needs by the time exportSheet() returns.
            std::unique_ptr<ACCompetitorSheet> sheet(files->singleSheet());
            if (!exporter.exportSheet(*sheet))
                return {};
        }
        if (withPair) {
            std::unique_ptr<ACCompetitorSheet> sheet(files->pairSheet());
            if (!exporter.exportSheet(*sheet))
                return {};
        }
        // Called explicitly to get its result; leaving it to the destructor would hide a failure.
        if (!exporter.finish())
            return {};
    }
    return xmlTreeLines(readFileBytes(path));
}

void TestXmlExporter::noSheet()
{
    const QStringList lines = exportTree(false, false);
    // The whole tree is compared: without a sheet the file is still written, but has no software,
    // competition or start list part.
    QCOMPARE(lines, QStringList({QStringLiteral("Meldung/Version=20030602"),
                                 QStringLiteral("Meldung/Datum=") + QDate::currentDate().toString("dd.MM.yyyy")}));
}

void TestXmlExporter::header()
{
    Club club;
    QVERIFY(files->db->getVerein(club, files->clubA, false));
    club.contact.setVorname(QStringLiteral("Karl"));
    club.contact.setNachname(QStringLiteral("Kontakt"));
    club.contact.setOrt(QStringLiteral("Adlerstadt"));
    club.contact.setEmail(QStringLiteral("k@example.org"));
    // Must be stored before the export, because exportTree() passes on just the club's ID and the
    // contact has to come from the database.
    QVERIFY(files->db->updateVerein(club));

    // Two sheets are exported so that the checks for a single occurrence mean something: the head
    // may not be repeated with the second sheet.
    const QStringList lines = exportTree(true, true, files->clubA);
    QVERIFY(lines.contains("Meldung/Software/Programm=Kavo2008-Qt"));
    QVERIFY(lines.contains("Meldung/Software/Release=4.4.7.2"));
    QVERIFY(lines.contains("Meldung/Software/Reglement=15.03.2022"));
    QVERIFY(lines.contains("Meldung/Wettkampf/Name=Hallen-Cup"));
    QVERIFY(lines.contains("Meldung/Wettkampf/Ausrichter=RV 'Adler'"));
    QVERIFY(lines.contains("Meldung/Wettkampf/Datum=14.03.2026"));
    QVERIFY(lines.contains("Meldung/Verantwortlich/Ort=/Adlerstadt"));
    QVERIFY(lines.contains("Meldung/Verantwortlich/Email=k@example.org"));
    QCOMPARE(linesUnder(lines, "Meldung/Verantwortlich/Name=").size(), 1);
    // The count given to the constructor (17) never reaches the file.
    QVERIFY(lines.contains("Meldung/Startpositionen/Anzahl=2"));
    QCOMPARE(lines.count("Meldung/Software/Release=4.4.7.2"), 1);

    // No entering club: no contact.
    QVERIFY(linesUnder(exportTree(true, false), "Meldung/Verantwortlich").isEmpty());
}

void TestXmlExporter::single()
{
    const QStringList lines = exportTree(true, false);
    const QString kopf = QStringLiteral("Meldung/Startpositionen/Starter/Kopfdaten/");
    QVERIFY(lines.contains(kopf + "AK=E"));
    QVERIFY(lines.contains(kopf + "Geschlecht=w"));
    QVERIFY(lines.contains(kopf + "WBName=Anna Berger"));
    QVERIFY(lines.contains(kopf + "Verein=RV Adler"));
    QVERIFY(lines.contains(kopf + "Verband=BDR"));
    // An unknown best result still gives its elements, with empty text, whereas a missing start
    // number or team leaves the element out altogether, as the checks below show.
    QVERIFY(lines.contains(kopf + "Bestleistung/Punkte="));
    QVERIFY(lines.contains(kopf + "Bestleistung/Datum="));
    QVERIFY(linesUnder(lines, kopf + "Startnummer").isEmpty());
    QVERIFY(linesUnder(lines, kopf + "Team").isEmpty());
    QVERIFY(lines.contains(kopf + "Sportler/Lizenznummer=10012345678"));
    QVERIFY(lines.contains(kopf + "Sportler/Jahrgang=1990"));
    // The birthday is split: the year is the text of Jahrgang, month and day are attributes of
    // Geb, without leading zeros.
    QVERIFY(lines.contains(kopf + "Sportler/Geb@Monat=3"));
    QVERIFY(lines.contains(kopf + "Sportler/Geb@Tag=1"));
    // Club and federation stand once in the head of the entry here. They move to the single riders
    // when these come from different clubs, see pairOfTwoClubs().
    QVERIFY(linesUnder(lines, kopf + "Sportler/Verein").isEmpty());

    const QString bogen = QStringLiteral("Meldung/Startpositionen/Starter/Wertungsbogen/");
    // The third element carries 5, not 3: the number is not a running count of the elements
    // written, and gaps stay visible.
    QCOMPARE(linesUnder(lines, bogen + "Uebung/LaufendeNummer="),
             QStringList({bogen + "Uebung/LaufendeNummer=1", bogen + "Uebung/LaufendeNummer=2",
                          bogen + "Uebung/LaufendeNummer=5"}));
    QVERIFY(lines.contains(bogen + "Uebung/Uebungsnummer=1004a"));
    QVERIFY(lines.contains(bogen + "Aufgestellt=10,30"));
    // Eight upper-case hex digits, padded with zeros: a sum of 0x1A2B would read 00001A2B.
    QVERIFY(lines.contains(bogen + "Pruefsumme=" + QString::asprintf("%08X", files->single.figures.checkSum())));
    QVERIFY(linesUnder(lines, "Meldung/Startpositionen/Starter/Wertungsblatt").isEmpty());
}

void TestXmlExporter::pairOfTwoClubs()
{
    const QStringList lines = exportTree(false, true);
    const QString kopf = QStringLiteral("Meldung/Startpositionen/Starter/Kopfdaten/");
    QVERIFY(lines.contains(kopf + "Startnummer=12"));
    QVERIFY(linesUnder(lines, kopf + "Verein").isEmpty());
    QVERIFY(linesUnder(lines, kopf + "Verband").isEmpty());
    // With two clubs the head names none, and each rider has an own one, in the order of the
    // riders.
    QCOMPARE(linesUnder(lines, kopf + "Sportler/Verein="),
             QStringList({kopf + "Sportler/Verein=RV Adler", kopf + "Sportler/Verein=RSV Berg"}));
    QVERIFY(lines.contains(kopf + "Substitute/Verein=RSV Berg"));
    QVERIFY(lines.contains(kopf + "Substitute/Verband=WRV"));
    QVERIFY(lines.contains(kopf + "Substitute/Lizenznummer="));
    QVERIFY(lines.contains(kopf + "TeamName=Adler + Berg"));
    QVERIFY(lines.contains(kopf + "TeamMail=team@example.org"));
    QVERIFY(lines.contains(kopf + "Bestleistung/Punkte=45,50"));
    QVERIFY(lines.contains(kopf + "Bestleistung/Datum=17.05.2025"));
    QVERIFY(lines.contains(kopf + "Bestleistung/Ort=Bonn"));

    // A stored team without e-mail: the name only.
    ACTeamData team;
    // Only the stored team is changed, files->pair stays as it is. The second tree thus shows that
    // the export goes by the database record.
    QVERIFY(files->db->getTeamById(team, files->pair.team.ID));
    team.Email.clear();
    QVERIFY(files->db->updateTeam(team));
    const QStringList without = exportTree(false, true);
    QVERIFY(without.contains(kopf + "TeamName=Adler + Berg"));
    QVERIFY(linesUnder(without, kopf + "TeamMail").isEmpty());
}

void TestXmlExporter::judgementSheets()
{
    const QStringList lines = exportTree(false, true);
    const QString blatt = QStringLiteral("Meldung/Startpositionen/Starter/Wertungsblatt");
    // Juries 1 and 2 share the competition's sheet; jury 0 has its own.
    QCOMPARE(linesUnder(lines, blatt + "/Wettkampf@Name="),
             QStringList({blatt + "/Wettkampf@Name=Hallen-Cup", blatt + "/Wettkampf@Name=Training"}));
    // Dates in these attributes are written year first, unlike those in the head: the same day is
    // 14.03.2026 in Meldung/Wettkampf/Datum.
    QVERIFY(lines.contains(blatt + "/Wettkampf@Datum=2026-03-14"));
    QVERIFY(lines.contains(blatt + "/Wettkampf@Datum=2026-02-01"));
    QVERIFY(lines.contains(blatt + "/Wettkampf@Zeit=18:30"));
    QCOMPARE(linesUnder(lines, blatt + "/Wettkampf@Zeit").size(), 1);
    // The order follows the sheets, not the jury numbers: both juries of the shared sheet come
    // first, then jury 0.
    QCOMPARE(linesUnder(lines, blatt + "/Wertung@Kampfgericht="),
             QStringList({blatt + "/Wertung@Kampfgericht=1", blatt + "/Wertung@Kampfgericht=2",
                          blatt + "/Wertung@Kampfgericht=0"}));
    QVERIFY(lines.contains(blatt + "/Status=Abgeschlossen"));
    QVERIFY(lines.contains(blatt + "/Status="));
    QVERIFY(lines.contains(blatt + "/Obmann@Name=Otto Obmann"));
    // Times only where the opening judgement has them.
    QCOMPARE(linesUnder(lines, blatt + "/Zeiten@"),
             QStringList({blatt + "/Zeiten@m1=3", blatt + "/Zeiten@m3=-2", blatt + "/Zeiten@total=3:05"}));
    // Start and end marks, tactical marks of the first judgement only.
    const QStringList marks = linesUnder(lines, blatt + "/Wertung/Uebung@");
    QVERIFY(marks.contains(blatt + "/Wertung/Uebung@LfdNr=0"));
    QVERIFY(marks.contains(blatt + "/Wertung/Uebung@LfdNr=31"));
    QVERIFY(marks.contains(blatt + "/Wertung/Uebung@T=+2"));
    QVERIFY(marks.contains(blatt + "/Wertung/Uebung@TP=1,50"));
    // The count of one shows that the other judgements leave the T attribute out; the same goes
    // for Taktisch below.
    QCOMPARE(marks.count(blatt + "/Wertung/Uebung@T=+2"), 1);
    QCOMPARE(linesUnder(lines, blatt + "/Wertung/Abzug@Taktisch"),
             QStringList({blatt + "/Wertung/Abzug@Taktisch=1,50"}));
    QVERIFY(lines.contains(blatt + "/Wertung/Abzug@Ausf=1,50"));
    QVERIFY(lines.contains(blatt + "/Wertung/Abzug@Schw=0,20"));
    QVERIFY(lines.contains(blatt + "/Wertung/Ansager@Name=Ada"));
    // Declared 9,50 + tactical 1,50 - 1,50 - 0,20.
    QVERIFY(lines.contains(blatt + "/Wertung/Ausgefahren=9,30"));
    QVERIFY(lines.contains(blatt + "/Wertung/Ausgefahren=7,30"));
}

void TestXmlExporter::decimalSeparator()
{
    // The separator is set through this database, so it has to be attached first.
    JorvProps::setDB(files->db);
    QVERIFY(JorvProps::setDezimalSeparation('.'));
    const QStringList lines = exportTree(false, true);
    // Detached only after the export, which still needs the setting, and before cleanup() deletes
    // the fixture the database came from.
    JorvProps::setDB(nullptr);
    QVERIFY(lines.contains("Meldung/Startpositionen/Starter/Wertungsblatt/Wertung/Abzug@Ausf=1.50"));
}

void TestXmlExporter::fileLayout()
{
    const QString path = tempFilePath(QStringLiteral("layout.xml"));
    {
        // finish() is deliberately not called in this block, so the file read below exists only if
        // the destructor writes it.
        XmlExporter exporter(path, 1, 0, false);
        std::unique_ptr<ACCompetitorSheet> sheet(files->pairSheet());
        QVERIFY(exporter.exportSheet(*sheet));
    } // written by the destructor
    const QByteArray bytes = readFileBytes(path);
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    // Splitting at the bare line feed also checks the line ends: with CR LF a '\r' would stay on
    // each line and the exact comparisons would fail.
    const QList<QByteArray> lines = bytes.split('\n');
    QCOMPARE(lines.at(0), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // Only the start and the end of this line are checked, the server part of the address is left
    // open.
    QVERIFY(lines.at(1).startsWith("<?xml-stylesheet type=\"text/xsl\" href=\""));
    QVERIFY(lines.at(1).endsWith("/xml/2005/KavoExport.xsl\" ?>"));
    QCOMPARE(lines.at(2), QByteArray("<Meldung>"));
    QCOMPARE(lines.at(3), QByteArray(" <Version>20030602</Version>"));

    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty())
        QSKIP("xmllint is not installed; well-formedness not checked");
    QProcess lint;
    // --noout drops the printed document and --nonet forbids network access, so the exit code
    // alone tells whether the file is well-formed.
    lint.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("--nonet"), path});
    QVERIFY(lint.waitForFinished());
    QCOMPARE(lint.exitCode(), 0);
}

void TestXmlExporter::compressed()
{
    const QString path = tempFilePath(QStringLiteral("export.xqz"));
    XmlExporter exporter(path, 1, 0, true);
    std::unique_ptr<ACCompetitorSheet> sheet(files->pairSheet());
    QVERIFY(exporter.exportSheet(*sheet));
    // The uncompressed document, fetched as the reference for both the length and the content of
    // the file.
    const QByteArray plain = exporter.documentBytes();
    QVERIFY(exporter.finish());
    const QByteArray bytes = readFileBytes(path);
    QVERIFY(bytes.size() > 6);
    // The first four bytes hold the plain length, highest byte first: 00 00 10 20 is 4128. The
    // cast to uchar matters where char is signed, as a byte from 0x80 up would otherwise fill the
    // upper bits with ones.
    const quint32 length = (quint32(uchar(bytes[0])) << 24) | (quint32(uchar(bytes[1])) << 16)
                           | (quint32(uchar(bytes[2])) << 8) | quint32(uchar(bytes[3]));
    QCOMPARE(int(length), plain.size());
    // The low four bits of the first zlib byte name the method, and 8 is deflate: 0x78 & 0x0F = 8.
    QCOMPARE(uchar(bytes[4]) & 0x0F, 8); // zlib stream
    QCOMPARE(qUncompress(bytes), plain);
}

void TestXmlExporter::failedWrite_data()
{
    QTest::addColumn<bool>("compress");
    QTest::addColumn<bool>("readOnlyFolder");
    // In the rows without a read-only folder the file size limit makes the write fail.
    QTest::newRow("plain, write fails") << false << false;
    QTest::newRow("compressed, write fails") << true << false;
    QTest::newRow("plain, folder read-only") << false << true;
}

void TestXmlExporter::failedWrite()
{
    QFETCH(bool, compress);
    QFETCH(bool, readOnlyFolder);
    // The read-only folder an ordinary user's, whom its mode stops.
    OrdinaryUser user;
    const QString folder = user.folder() + QStringLiteral("/out");
    QVERIFY(QDir().mkpath(folder));
    const QString existing = folder + QStringLiteral("/old.xml");
    const QByteArray oldBytes = "old export\n";
    QVERIFY(writeTestFile(existing, oldBytes));
    QVERIFY(OrdinaryUser::give(folder) && OrdinaryUser::give(existing));
    // Hidden files are listed too, so that a temporary file left behind by the failed write shows
    // up in the comparison at the end.
    const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);

    PromptRecorder recorder;
    // Starts as true, so the check below holds only if finish() really reported the failure.
    bool written = true;
    QString error;
    {
        std::unique_ptr<FileSizeLimit> limit;
        QFile::Permissions permissions = QFile(folder).permissions();
        // Built before the rights or the file size are restricted, so that the restriction meets
        // the exporter and not the fixture.
        std::unique_ptr<ACCompetitorSheet> sheet(files->pairSheet());
        if (readOnlyFolder) {
            // Read and execute without write: the folder can still be entered and listed, but no
            // file can be created in it.
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
            if (!user.become())
                QSKIP(qPrintable(user.whyNot()));
        } else {
            limit.reset(new FileSizeLimit(20));
        }
        // Without an active limit the write would succeed and the test would say nothing about
        // failures.
        QVERIFY(readOnlyFolder || limit->active);
        XmlExporter exporter(existing, 1, 0, compress);
        // Succeeds although nothing can be written: the sheet only goes into the document, and the
        // failure appears in finish().
        QVERIFY(exporter.exportSheet(*sheet));
        written = exporter.finish();
        error = exporter.errorText;
        // The limit, the user and the folder mode are put back before the results are checked,
        // since the checks read the folder and a failing QVERIFY leaves the function at once.
        limit.reset();
        user.back();
        QFile::setPermissions(folder, permissions);
    } // the destructor writes nothing more
    QVERIFY(!written);
    QVERIFY(!error.isEmpty());
    // Exactly one message: the destructor must not try again and report a second time.
    QCOMPARE(recorder.prompts.size(), 1);
    QCOMPARE(recorder.prompts.first().title, QStringLiteral("XmlExporter"));
    QCOMPARE(recorder.prompts.first().icon, 3);
    QVERIFY(recorder.prompts.first().text.contains(existing));
    // The earlier export has to survive byte for byte, so the target may not be truncated before
    // the new content is complete.
    QCOMPARE(readFileBytes(existing), oldBytes);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), before);
}

void TestXmlExporter::emptyFileName()
{
    PromptRecorder recorder;
    {
        XmlExporter exporter(QString(), 1, 0, false);
        std::unique_ptr<ACCompetitorSheet> sheet(files->singleSheet());
        QVERIFY(!exporter.exportSheet(*sheet));
        // Without a file name the sheet is refused, yet finish() reports success and shows no
        // message: having nothing to write is not a failed write.
        QVERIFY(exporter.finish());
    }
    QVERIFY(recorder.prompts.isEmpty());
}

void TestXmlExporter::legacySheets()
{
    Starter_t single;
    files->single.toStarter(single);
    Starter_t pair;
    files->pair.toStarter(pair);
    Wertung_t judgement;
    // Fields not set below have to be zero, as a local struct starts with undefined content.
    memset(&judgement, 0, sizeof(judgement));
    judgement.WbID = files->pair.ID;
    judgement.WettID = files->competition.ID;
    judgement.Gericht = 1;
    judgement.State = JudgementFinal;
    // Deductions are held in hundredths: 110 is expected as 1,10 in the file.
    judgement.AbzugAusf = 110;

    const QString path = tempFilePath(QStringLiteral("legacy.xml"));
    {
        XmlExporter exporter(path, 2, 0, false);
        // The calls go through the base class, as they do for a caller that holds the pointer from
        // createMeldeExporter().
        MeldeExporter& base = exporter;
        Wertungsbogen first(files->db, &single, files->rules, &files->competition);
        QVERIFY(base.exportWertungsbogen(first));
        Competition other = files->competition;
        // The second sheet names another competition, while the head is expected to carry the name
        // from the first one.
        other.Name = QStringLiteral("Anderer Cup");
        Wertungsbogen second(files->db, &pair, files->rules, &other);
        WertungList judgements;
        judgements.append(&judgement);
        second.setWertungen(judgements);
        QVERIFY(base.exportWertungsbogen(second));
        QVERIFY(base.finish());
    }
    const QStringList lines = xmlTreeLines(readFileBytes(path));
    QVERIFY(lines.contains("Meldung/Wettkampf/Name=Hallen-Cup"));
    QVERIFY(lines.contains("Meldung/Startpositionen/Anzahl=2"));
    QCOMPARE(linesUnder(lines, "Meldung/Startpositionen/Starter/Kopfdaten/WBName=").size(), 2);
    QVERIFY(lines.contains("Meldung/Startpositionen/Starter/Kopfdaten/WBName=Anna Berger"));
    QVERIFY(lines.contains("Meldung/Startpositionen/Starter/Kopfdaten/TeamName=Adler + Berg"));
    QVERIFY(lines.contains("Meldung/Startpositionen/Starter/Wertungsblatt/Wertung/Abzug@Ausf=1,10"));
}

void TestXmlExporter::factory_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("made");
    QTest::addColumn<bool>("compressed");
    QTest::newRow("entries xml") << int(ImportKavoXml) << true << false;
    QTest::newRow("entries xml or xqz") << int(ImportKavo) << true << false;
    QTest::newRow("compressed") << int(ImportKavoXqz) << true << true;
    // For formats without an entries writer the factory returns null instead of an exporter.
    QTest::newRow("federation xml") << int(ImportKurasXml) << false << false;
    QTest::newRow("pdf") << int(ImportPdf) << false << false;
}

void TestXmlExporter::factory()
{
    QFETCH(int, format);
    QFETCH(bool, made);
    QFETCH(bool, compressed);
    // The name ends in .xml for all rows, so it is the format and not the extension that decides
    // about compression.
    const QString path = tempFilePath(QStringLiteral("made.xml"));
    std::unique_ptr<MeldeExporter> exporter(createMeldeExporter(path, format, 1));
    QCOMPARE(exporter != nullptr, made);
    if (!made)
        return;
    QVERIFY(exporter->finish());
    const QByteArray bytes = readFileBytes(path);
    QCOMPARE(bytes.startsWith("<?xml"), !compressed);
    // On a plain file qUncompress() finds no zlib data behind the first four bytes and returns an
    // empty array, so the result is false as the row expects.
    QCOMPARE(qUncompress(bytes).startsWith("<?xml"), compressed);
}

// The class with Q_OBJECT is declared in this .cpp, so the code moc generates for it must be
// included below. It stands outside the namespace because moc qualifies the names itself.
JORV_TEST_MAIN(TestXmlExporter)

} // namespace tst_xmlexporter
#include "tst_xmlexporter.moc"
