// Files made as an attacker would make them for the readers of entries
// files, registrations and workbooks, one of each kind of attack: each is
// refused with the message naming the file and nothing of it read, read
// with what it holds, or, where it cannot be decoded, taken as the same
// file in UTF-8 with a damaged byte there is taken; under the memory limit
// of the refusal tests, and within a generous time (each takes a few
// seconds at most on a quiet machine).
// Files aimed at the look-ups of the readers and the import (names made to
// fall together in a hash, logos against clubs, blank sections) cost about
// what their controls of the same size cost, and a valid file of such
// names imports whole.
#include "documents/excelreader.h"
#include "hostilefiles.h"
#include "import/entryxml.h"
#include "import/kurasxmlimport.h"
#include "import/meldeimportengine.h"
#include "import/xmlimport.h"
#include "importfixture.h"
#include "model/meldelistedb.h"
#include "testsupport.h"
#include "xmlfixture.h"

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

// What came of reading an entries file or a registration.
struct Outcome
{
    QString errorText;
    bool imported = false;
    QStringList lines;
    QStringList prompts;
    int entries = 0;

    bool operator==(const Outcome& other) const
    {
        return errorText == other.errorText && imported == other.imported && lines == other.lines
               && prompts == other.prompts;
    }
};

template <class Reader>
Outcome readWith(const QString& path)
{
    PromptRecorder recorder;
    Reader reader(path);
    Outcome outcome;
    outcome.errorText = reader.errorText;
    outcome.imported = reader.import();
    outcome.lines = importerLines(reader);
    outcome.entries = reader.starter.size();
    for (const UserPrompt& prompt : recorder.prompts)
        outcome.prompts << prompt.title + QLatin1Char(' ') + prompt.text;
    return outcome;
}

Outcome read(const QString& path, bool registration)
{
    return registration ? readWith<KurasXmlImport>(path) : readWith<XmlImport>(path);
}

// A reason of a row: the file is taken as the same file in UTF-8 with a
// damaged byte where it holds what cannot be decoded.
const QString damaged = QStringLiteral("damaged");

// The file of an aimed construct, or of its control, written for reading.
QString aimedFile(const QString& construct, int n, bool control)
{
    const QString path = tempFilePath(QStringLiteral("aimed.") + Hostile::aimedSuffix(construct));
    return writeTestFile(path, Hostile::aimed(construct, n, control)) ? path : QString();
}

} // namespace

class TestHostileFiles : public QObject
{
    Q_OBJECT

private slots:
    void refusedOrRead_data();
    void refusedOrRead();
    void aimedAtLookups_data();
    void aimedAtLookups();
    void collidingNamesImported();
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
    QTest::newRow("50000 default attributes of the document type") << int(Hostile::AttributeDefaults) << "zu groß";
    QTest::newRow("200000 attribute lists of a registration") << int(Hostile::AttributeLists) << "zu groß";
    QTest::newRow("1100000 external entities") << int(Hostile::ExternalEntities) << "zu groß";
    QTest::newRow("document type of an external identifier") << int(Hostile::ExternalDocumentType) << "";
    QTest::newRow("comments past the nodes") << int(Hostile::Comments) << "zu groß";
    QTest::newRow("instructions past the nodes, stream reading") << int(Hostile::Instructions) << "zu groß";
    QTest::newRow("CDATA sections past the nodes") << int(Hostile::CDataSections) << "zu groß";
    QTest::newRow("comments past the nodes of a registration") << int(Hostile::RegistrationComments) << "zu groß";
    QTest::newRow("texts past the nodes") << int(Hostile::Texts) << "zu groß";
    QTest::newRow("element name of 30 MiB") << int(Hostile::LongNames) << "zu groß";
    QTest::newRow("attribute names of 3000 characters") << int(Hostile::LongAttributeNames) << "zu groß";
    QTest::newRow("names past the characters") << int(Hostile::ManyNames) << "zu groß";
    QTest::newRow("character reference of 300 digits") << int(Hostile::LongReference) << "zu groß";
    QTest::newRow("names written past the characters") << int(Hostile::RepeatedNames) << "zu groß";
    QTest::newRow("references past the bound") << int(Hostile::References) << "zu groß";
    QTest::newRow("64000 namespace declarations in scope") << int(Hostile::NamespaceNest) << "";
    QTest::newRow("64000 namespace declarations in scope, registration")
        << int(Hostile::RegistrationNamespaceNest) << "";
    QTest::newRow("64000 namespace declarations in scope, workbook") << int(Hostile::WorkbookNamespaceNest) << "";
    QTest::newRow("workbook of prefixed elements") << int(Hostile::PrefixedWorkbook) << "";
    QTest::newRow("shared strings past the nodes") << int(Hostile::SharedStringsElements) << "zu groß";
    QTest::newRow("shared strings past the attributes") << int(Hostile::SharedStringsAttributes) << "zu groß";
    QTest::newRow("sheet past the markup of sheets") << int(Hostile::SheetElements) << "zu groß";
    QTest::newRow("workbook part of comments past the nodes") << int(Hostile::WorkbookComments) << "zu groß";
    QTest::newRow("unpaired surrogate in UTF-16") << int(Hostile::UnpairedSurrogate) << damaged;
    QTest::newRow("UTF-8 byte-order mark declaring ISO-8859-1") << int(Hostile::MarkAgainstDeclaration) << damaged;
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
    const bool read = reason.isEmpty();
    const QString refusal = read || reason == damaged ? QString() : refusedFileText(path, reason);
    const qint64 before = threadProcessorMs();
    if (suffix.startsWith(QLatin1String("xls"))) {
        PromptRecorder recorder;
        const MemoryLimit limit(600);
        QString refused;
        const std::unique_ptr<ExcelReader> reader(ExcelReader::create(path, &refused));
        QCOMPARE(refused, refusal);
        QCOMPARE(!reader, !read);
        if (reader)
            QCOMPARE(reader->cell(0, 0), QVariant(1.0));
        if (kind == Hostile::PrefixedWorkbook)
            QCOMPARE(reader->cell(0, 1), QVariant(QStringLiteral("Anna")));
        QVERIFY(recorder.prompts.isEmpty());
    } else {
        Outcome outcome;
        {
            const MemoryLimit limit(600);
            outcome = ::tst_hostilefiles::read(path, Hostile::isRegistration(Hostile::Kind(kind)));
        }
        if (reason == damaged) {
            // Read as the same characters in UTF-8 with a damaged byte where
            // the file holds what cannot be decoded: the tree up to there and
            // the reader's warning, nothing of the undecodable text.
            const QString reference = tempFilePath(QStringLiteral("reference.xml"));
            QVERIFY(writeTestFile(reference, Hostile::damagedUtf8(Hostile::Kind(kind))));
            QCOMPARE(outcome, ::tst_hostilefiles::read(reference, false));
            QCOMPARE(outcome.prompts.size(), 1);
            QVERIFY(outcome.prompts.first().contains(QStringLiteral("XML-Syntax-Error")));
            for (const QString& line : qAsConst(outcome.lines))
                QVERIFY2(!line.contains(QStringLiteral("A?B")) && !line.contains(QChar(0xfffd)), qPrintable(line));
        } else {
            QCOMPARE(outcome.errorText, refusal);
            QCOMPARE(outcome.imported, read);
            QVERIFY(outcome.prompts.isEmpty());
            if (!read)
                QVERIFY(outcome.lines.isEmpty());
        }
        if (kind == Hostile::HarmlessUtf32)
            QCOMPARE(outcome.entries, 300);
        else if (read)
            QCOMPARE(outcome.entries, 1);
    }
    VERIFY_NOT_STALLED(before);
    if (kind == Hostile::ByteOrderMarkInValue) {
        // The plain reading of the suite's own files keeps the character.
        EntryXml xml;
        QCOMPARE(xml.read(bytes).outcome, EntryXml::Read);
        const QString value = xml.document().findElement(QStringLiteral("Logo")).attribute(QLatin1String("Verein"));
        QCOMPARE(value, QChar(0xfeff) + QStringLiteral("RV Adler"));
        QCOMPARE(value, streamAttribute(bytes, QStringLiteral("Logo"), QStringLiteral("Verein")));
    }
}

void TestHostileFiles::aimedAtLookups_data()
{
    QTest::addColumn<QString>("construct");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("entries");  // read; -1: refused past the bounds
    QTest::newRow("club names colliding in the club look-up") << "club-names" << 8000 << 8000;
    QTest::newRow("athlete names colliding in the athlete look-up") << "athlete-names" << 12000 << 12000;
    QTest::newRow("club names of a registration colliding") << "registration-clubs" << 8000 << 8000;
    QTest::newRow("element names sharing the low bits of their hash") << "element-names" << 60000 << 1;
    QTest::newRow("element names colliding, stream reading") << "element-names-stream" << 32768 << 1;
    QTest::newRow("logos naming no club") << "logos" << 6000 << 6000;
    QTest::newRow("blank sections past the nodes") << "blank-sections" << 1100000 << -1;
    QTest::newRow("names sharing a long prefix in the ordered tables") << "prefix-names" << 4000 << 4000;
}

void TestHostileFiles::aimedAtLookups()
{
    QFETCH(QString, construct);
    QFETCH(int, n);
    QFETCH(int, entries);
    // The sanitizers look for memory faults in the same code whatever the
    // number of names: their build reads a fourth of the names of a file
    // read (a work that grew with the square of the names still shows at
    // that size), the normal build all of them. A file refused past the
    // bounds keeps its size.
    if (sanitizedBuild && entries > 0) {
        if (entries == n)
            entries /= 4;
        n /= 4;
    }
    qint64 cost[2] = {0, 0};
    for (const bool control : {true, false}) {
        const QString path = aimedFile(construct, n, control);
        QVERIFY(!path.isEmpty());
        const qint64 before = threadProcessorMs();
        Outcome outcome;
        {
            const MemoryLimit limit(600);
            const DebugLog log;
            outcome = ::tst_hostilefiles::read(path, Hostile::aimedIsRegistration(construct));
        }
        cost[control] = threadProcessorMs() - before;
        VERIFY_NOT_STALLED(before);
        QVERIFY(outcome.prompts.isEmpty());
        if (entries < 0) {
            QCOMPARE(outcome.errorText, refusedFileText(path, QStringLiteral("zu groß")));
            QVERIFY(!outcome.imported);
            QVERIFY(outcome.lines.isEmpty());
        } else {
            QCOMPARE(outcome.errorText, QString());
            QVERIFY(outcome.imported);
            QCOMPARE(outcome.entries, entries);
        }
    }
    // What the file is aimed at costs about what its control costs, not a
    // multiple of it (in the normal build: costDecides).
    QVERIFY2(!costDecides || cost[false] <= 3 * cost[true] + 500,
             qPrintable(QStringLiteral("%1 ms aimed, %2 ms control").arg(cost[false]).arg(cost[true])));
}

void TestHostileFiles::collidingNamesImported()
{
    // A valid file whose club and athlete names collide, imported whole
    // into a fresh entries file in about the time of its control (the time
    // compared in the normal build, costDecides); under
    // the sanitizers, which look for memory faults in the same code
    // whatever the number of names, a file of an eighth of them.
    const int n = sanitizedBuild ? 2000 : 16000;
    qint64 cost[2] = {0, 0};
    for (const bool control : {true, false}) {
        const QString path = aimedFile(QStringLiteral("valid-entries"), n, control);
        QVERIFY(!path.isEmpty());
        ImportFiles target;
        QVERIFY(target.ok());
        PromptRecorder recorder;
        const DebugLog log;
        XmlImport reader(path);
        MeldeImportEngine engine;
        const qint64 before = threadProcessorMs();
        QVERIFY2(engine.importMeldung(&reader, target.db, target.rules, true, false, true),
                 qPrintable(engine.errorText));
        cost[control] = threadProcessorMs() - before;
        QVERIFY(recorder.prompts.isEmpty());
        QCOMPARE(target.rows("starter").size(), n);
        QCOMPARE(target.rows("sportler").size(), n);
        // Half the entries of a club each, half of one more.
        QCOMPARE(target.rows("vereine").size(), n / 2 + 1);
    }
    QVERIFY2(!costDecides || cost[false] <= 3 * cost[true] / 2 + 1000,
             qPrintable(QStringLiteral("%1 ms aimed, %2 ms control").arg(cost[false]).arg(cost[true])));
}

JORV_TEST_MAIN(TestHostileFiles)

} // namespace tst_hostilefiles
#include "tst_hostilefiles.moc"
