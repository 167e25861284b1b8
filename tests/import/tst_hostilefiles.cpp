// Files made as an attacker would make them for the readers of entries
// files and workbooks, one of each kind of attack: each is refused with the
// message naming the file and nothing of it read, or read with what it
// holds; under the memory limit of the refusal tests, and within a
// generous time (each takes a few seconds at most on a quiet machine, but
// the tests run three to a core).
#include "documents/excelreader.h"
#include "hostilefiles.h"
#include "import/entryxml.h"
#include "import/xmlimport.h"
#include "importfixture.h"
#include "testsupport.h"
#include "xmlfixture.h"

#include <QElapsedTimer>
#include <QXmlStreamReader>
#include <QtTest>
#include "testmain.h"

#include <memory>

namespace tst_hostilefiles {

namespace {

// The value of the attribute of the first element of that name, as a
// stream reader reads it.
QString streamAttribute(const QByteArray& xml, const QString& element, const QString& attribute)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == element)
            return reader.attributes().value(attribute).toString();
    }
    return QString();
}

} // namespace

class TestHostileFiles : public QObject
{
    Q_OBJECT

private slots:
    void refusedOrRead_data();
    void refusedOrRead();
};

void TestHostileFiles::refusedOrRead_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("reason");  // of the refusal; empty: read
    QTest::newRow("entity expanding in a workbook part") << int(Hostile::WorkbookEntities) << "zu groß";
    QTest::newRow("entity expanding in an entries file") << int(Hostile::EntriesEntities) << "zu groß";
    QTest::newRow("text beyond the count of its node") << int(Hostile::TextBeyondNodeCount) << "zu groß";
    QTest::newRow("wide tag of an entries file in EBCDIC") << int(Hostile::EntriesEncoding) << "zu groß";
    QTest::newRow("wide tag of a sheet in EBCDIC") << int(Hostile::WorkbookEncoding) << "zu groß";
    QTest::newRow("harmless UTF-32, a quote in a comment") << int(Hostile::HarmlessUtf32) << "";
    QTest::newRow("wide tag in an entity") << int(Hostile::EntityTag) << "zu groß";
    QTest::newRow("compressed text of 199 MiB") << int(Hostile::CompressedText) << "zu groß";
    QTest::newRow("workbook parts of 990000 elements each") << int(Hostile::PackageFlood) << "zu groß";
    QTest::newRow("150000 sheet records of one endless sheet") << int(Hostile::RepeatedSheets) << "zu groß";
    QTest::newRow("attribute value beginning with U+FEFF") << int(Hostile::ByteOrderMarkInValue) << "";
}

void TestHostileFiles::refusedOrRead()
{
    QFETCH(int, kind);
    QFETCH(QString, reason);
    const QByteArray bytes = Hostile::file(Hostile::Kind(kind));
    QVERIFY(!bytes.isEmpty() && bytes.size() < 8 * 1024 * 1024);
    const QString suffix = Hostile::suffix(Hostile::Kind(kind));
    const QString path = tempFilePath(QStringLiteral("hostile.") + suffix);
    QVERIFY(writeTestFile(path, bytes));
    const QString refusal = reason.isEmpty() ? QString() : refusedFileText(path, reason);
    PromptRecorder recorder;
    QElapsedTimer timer;
    timer.start();
    {
        const MemoryLimit limit(600);
        if (suffix.startsWith(QLatin1String("xls"))) {
            QString refused;
            const std::unique_ptr<ExcelReader> reader(ExcelReader::create(path, &refused));
            QCOMPARE(refused, refusal);
            QCOMPARE(!reader, !reason.isEmpty());
        } else {
            XmlImport reader(path);
            QCOMPARE(reader.errorText, refusal);
            QCOMPARE(reader.import(), reason.isEmpty());
            if (!reason.isEmpty())
                QVERIFY(importerLines(reader).isEmpty());
            else if (kind == Hostile::HarmlessUtf32)
                QCOMPARE(reader.starter.size(), 300);
        }
    }
    QVERIFY2(timer.elapsed() < 60000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(recorder.prompts.isEmpty());
    if (kind == Hostile::ByteOrderMarkInValue) {
        // The plain reading of the suite's own files keeps the character.
        EntryXml xml;
        QCOMPARE(xml.read(bytes).outcome, EntryXml::Read);
        const QString value = xml.document().findElement(QStringLiteral("Logo")).attribute(QLatin1String("Verein"));
        QCOMPARE(value, QChar(0xfeff) + QStringLiteral("RV Adler"));
        QCOMPARE(value, streamAttribute(bytes, QStringLiteral("Logo"), QStringLiteral("Verein")));
    }
}

JORV_TEST_MAIN(TestHostileFiles)

} // namespace tst_hostilefiles
#include "tst_hostilefiles.moc"
