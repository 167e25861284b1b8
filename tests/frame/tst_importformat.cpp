/*
 * Data-driven tests fix which format number detectImportFormat() gives for a file, and which
 * display name and suffix belong to each number. The detect rows write real files, so suffix and
 * content decide together; the unreadable rows show what is left when only the suffix can decide.
 * The numbers are plain ints repeated in the three tables, so a renumbering has to be carried
 * through all of them.
 */
#include "frame/importformat.h"
#include "ordinaryuser.h"
#include "testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCodec>
#include <QtTest>
#include "testmain.h"

namespace tst_importformat {

namespace {

// An empty result means that the write failed; detect() checks for it before it looks at the
// format.
QString writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = tempFilePath(name);
    return writeTestFile(path, bytes) ? path : QString();
}

} // namespace

// QtTest runs each test slot once for every row of the slot with the same name and the ending
// _data, and finds the two by that name.
class TestImportFormat : public QObject
{
    Q_OBJECT
private slots:
    void detect_data();
    void detect();
    void unreadableFiles_data();
    void unreadableFiles();
    void namesAndSuffixes_data();
    void namesAndSuffixes();
};

void TestImportFormat::detect_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("format");

    // Shared by several rows. It has no Wertungsblatt, so a row that needs both words appends one,
    // even behind the closing root tag: the file need not be well-formed to be recognized.
    const QByteArray meldung = "<?xml version=\"1.0\"?>\n<Meldung version=\"20030602\"><Verein/></Meldung>\n";
    QTest::newRow("xqz in capitals, content ignored") << "Export.XQZ" << QByteArray("<Kunstradmeldung/>") << 4;
    QTest::newRow("ldb") << "Velto.ldb" << QByteArray() << 9;
    // The order of the checks matters here: the inner Kunstradmeldung alone would mean 1, but the
    // outer element must win with 14.
    QTest::newRow("Tosk xml before the rest") << "t.xml"
                                              << QByteArray("<cycleball_notification><Kunstradmeldung/></cycleball_notification>") << 14;
    QTest::newRow("federation xml, any case") << "k.xml" << QByteArray("<KUNSTRADMELDUNG><Meldung/></KUNSTRADMELDUNG>") << 1;
    QTest::newRow("team entries before Meldung") << "team.xml" << QByteArray("<Teammeldung><Meldung/></Teammeldung>") << 11;
    QTest::newRow("entries with judgement sheets") << "w.xml"
                                                   << meldung + "<Wertungsblatt/>" << 4;
    QTest::newRow("own export: stylesheet line, judgement sheets")
        << "e.xml"
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?xml-stylesheet type=\"text/xsl\" href=\"x.xsl\" ?>\n"
                      "<!-- export -->\n<Meldung>\n <Startpositionen><Starter><Wertungsblatt/></Starter></Startpositionen>")
        << 4;
    // Judgement sheets next to Meldung give 7 unless Meldung is itself the root element, as in the
    // two rows above, which stay 4.
    QTest::newRow("both words under another root") << "j.xml"
                                                   << QByteArray("<Judgements><Meldung/><Wertungsblatt/></Judgements>") << 7;
    QTest::newRow("both words, no element") << "t.xml" << QByteArray("Meldung Wertungsblatt") << 7;
    QTest::newRow("entries") << "m.xml" << meldung << 4;
    QTest::newRow("entries in capital suffix") << "M.XML" << meldung << 4;
    QTest::newRow("other xml") << "o.xml" << QByteArray("<?xml version=\"1.0\"?><root/>") << 0;
    // 9993 blanks and the 7 letters of Meldung make exactly 10000 bytes, so the word just fits.
    // One blank more in the next row pushes the last letter out, and the result drops to 0.
    QTest::newRow("Meldung at byte 9993") << "edge.xml" << QByteArray(9993, ' ') + "Meldung" << 4;
    QTest::newRow("Meldung after 10000 bytes") << "late.xml" << QByteArray(9994, ' ') + "Meldung" << 0;
    // The length is given because the constructor would otherwise stop at the zero byte: 3 + 1 +
    // 10 = 14.
    QTest::newRow("text ends at the first zero byte") << "zero.xml" << QByteArray("<a>\0<Meldung/>", 14) << 0;
    // In UTF-16 each of these letters is followed by a zero byte, so the word never stands in the
    // file in one piece.
    const QTextCodec* utf16 = QTextCodec::codecForName("UTF-16LE");
    QTest::newRow("UTF-16 xml") << "u16.xml" << utf16->fromUnicode(QStringLiteral("<Meldung/>")) << 0;
    QTest::newRow("pdf") << "a.Pdf" << QByteArray("%PDF") << 6;
    QTest::newRow("xls") << "a.xls" << QByteArray() << 10;
    QTest::newRow("xlsx") << "a.XLSX" << QByteArray() << 10;
    QTest::newRow("training csv, mixed case") << "z.csv" << QByteArray("Training;Verein;Zeit\n") << 12;
    // 95 + 8 = 103: the first 100 bytes hold only TRAIN, so the file counts as any other csv.
    QTest::newRow("TRAINING beyond 100 bytes") << "late.csv" << QByteArray(95, ';') + "TRAINING" << 13;
    QTest::newRow("other csv") << "x.csv" << QByteArray("Name;Verein\n") << 13;
    QTest::newRow("other suffix") << "entries.txt" << meldung << 0;
    QTest::newRow("no suffix") << "Meldung" << meldung << 0;
}

void TestImportFormat::detect()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, format);
    const QString path = writeFile(name, content);
    QVERIFY(!path.isEmpty());
    QCOMPARE(detectImportFormat(QFileInfo(path)), format);
}

void TestImportFormat::unreadableFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format");
    QTest::newRow("xml") << "gone.xml" << 0;
    QTest::newRow("csv") << "gone.csv" << 13;
    QTest::newRow("xqz") << "gone.xqz" << 4;
}

void TestImportFormat::unreadableFiles()
{
    QFETCH(QString, name);
    QFETCH(int, format);
    // A missing file, and an existing one without read permission for an
    // ordinary user, whom its mode stops.
    QCOMPARE(detectImportFormat(QFileInfo(tempFilePath(name))), format);
    OrdinaryUser user;
    // The content would give 4 as xml and 12 as csv if it could be read, so a successful read
    // cannot pass for the expected 0 and 13.
    const QString path = user.put(writeFile(name, "<Meldung/>TRAINING"), name);
    QVERIFY(!path.isEmpty());
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    if (!user.become())
        QSKIP(qPrintable(user.whyNot()));
    // Confirms the premise: if the file could still be opened, the comparison below would prove
    // nothing about unreadable files.
    QVERIFY(!QFile(path).open(QIODevice::ReadOnly));
    QCOMPARE(detectImportFormat(QFileInfo(path)), format);
}

void TestImportFormat::namesAndSuffixes_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("0") << 0 << "unknown" << "";
    QTest::newRow("1") << 1 << "BDR/Kuras  (XML)" << "xml";
    // 2, 3 and 4 share a name and differ only in suffix. The suffix belongs to the number, not to
    // the file examined: an .xqz file is detected as 4, whose suffix is xml.
    QTest::newRow("2") << 2 << "Kavo  (XML,XQZ)" << "xml";
    QTest::newRow("3") << 3 << "Kavo  (XML,XQZ)" << "xqz";
    QTest::newRow("4") << 4 << "Kavo  (XML,XQZ)" << "xml";
    QTest::newRow("5") << 5 << "unknown" << "";
    QTest::newRow("6") << 6 << "PDF" << "pdf";
    QTest::newRow("7") << 7 << "Kavo judgement (CSV,XLS)" << "csv";
    QTest::newRow("8") << 8 << "Kavo judgement (CSV,XLS)" << "xls";
    QTest::newRow("9") << 9 << "Datenbank (LDB)" << "ldb";
    QTest::newRow("10") << 10 << "HKG (XLS,XLSX)" << "xls";
    QTest::newRow("11") << 11 << "unknown" << "";
    QTest::newRow("12") << 12 << "Trainingszeiten (CSV)" << "csv";
    QTest::newRow("13") << 13 << "Tosk (XML,CSV)" << "csv";
    QTest::newRow("14") << 14 << "Tosk (XML,CSV)" << "xml";
    // 15 and -1 lie just outside the known numbers and must give the same answer as an unused one.
    QTest::newRow("15") << 15 << "unknown" << "";
    QTest::newRow("-1") << -1 << "unknown" << "";
}

void TestImportFormat::namesAndSuffixes()
{
    QFETCH(int, format);
    QFETCH(QString, name);
    QFETCH(QString, suffix);
    QCOMPARE(importFormatName(format), name);
    const char* text = importFormatSuffix(format);
    // Needed before the comparison: fromLatin1() turns a null pointer into a null string, which
    // equals an empty one, so the rows without a suffix would pass unnoticed.
    QVERIFY(text);
    QCOMPARE(QString::fromLatin1(text), suffix);
}

JORV_TEST_MAIN(TestImportFormat)

} // namespace tst_importformat
#include "tst_importformat.moc"
