/*
 * Writes small documents through writeDocumentHtml and checks the HTML that comes back. Tests of
 * the content go through written(), which hands the writer a closed buffer in memory and returns
 * its bytes as text. The device test calls the writer directly, because there the state of the
 * device is the point. The last test puts in a writer of its own and has to bring the plain one
 * back before its local list goes out of scope.
 */
#include "frame/documentseam.h"
#include "testsupport.h"

#include <QBuffer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QtTest>
#include "testmain.h"

namespace tst_documentseam {

namespace {

const QChar noBreak(0x00a0);

// Writes through the seam into a fresh buffer; the text, or a null text when
// writing failed.
QString written(QTextDocument& document, const HtmlWriteOptions& options)
{
    QBuffer buffer;
    // The buffer goes in closed; the writer opens it and closes it again, and data() stays
    // readable after that.
    if (!writeDocumentHtml(&buffer, &document, options))
        return QString();
    return QString::fromUtf8(buffer.data());
}

HtmlWriteOptions options(bool bodyOnly, bool noEmbeddedImages, bool plainBlanks)
{
    // Each switch is set, so callers do not lean on the defaults of HtmlWriteOptions.
    HtmlWriteOptions result;
    result.bodyOnly = bodyOnly;
    result.noEmbeddedImages = noEmbeddedImages;
    result.plainBlanks = plainBlanks;
    return result;
}

} // namespace

class TestDocumentSeam : public QObject
{
    Q_OBJECT
private slots:
    void envelope_data();
    void envelope();
    void blanks_data();
    void blanks();
    void imagesByName();
    void deviceHandling();
    void installedWriterIsCalled();
};

void TestDocumentSeam::envelope_data()
{
    QTest::addColumn<bool>("bodyOnly");
    QTest::newRow("whole page") << false;
    QTest::newRow("body only") << true;
}

void TestDocumentSeam::envelope()
{
    QFETCH(bool, bodyOnly);
    QTextDocument document;
    document.setPlainText(QStringLiteral("Erste Zeile\nZweite <Zeile> & mehr"));
    const QString html = written(document, options(bodyOnly, false, false));
    QVERIFY(html.contains(QStringLiteral("Erste Zeile")));
    QVERIFY(html.contains(QStringLiteral("Zweite &lt;Zeile&gt; &amp; mehr")));
    // One loop serves both rows: a whole page must hold each of the six tags, a body alone none of
    // them.
    for (const char* tag : { "<!DOCTYPE", "<html", "<head", "<body", "</body>", "</html>" })
        QCOMPARE(html.contains(QLatin1String(tag)), !bodyOnly);
    if (bodyOnly)
        QVERIFY(html.trimmed().startsWith(QStringLiteral("<p")));
}

void TestDocumentSeam::blanks_data()
{
    QTest::addColumn<bool>("plainBlanks");
    QTest::addColumn<QString>("expected");
    // The input of both rows is a, two no-break spaces, one blank, b. Kept, the two become
    // entities in front of the blank; as plain blanks, the run of three shrinks to one.
    QTest::newRow("no-break spaces kept") << false << "a&nbsp;&nbsp; b";
    QTest::newRow("plain blanks") << true << "a b";
}

void TestDocumentSeam::blanks()
{
    QFETCH(bool, plainBlanks);
    QFETCH(QString, expected);
    QTextDocument document;
    document.setPlainText(QStringLiteral("a") + noBreak + noBreak + QStringLiteral(" b"));
    const QString html = written(document, options(true, false, plainBlanks));
    QVERIFY2(html.contains(expected), qPrintable(html));
    // Holds for both rows: the raw character U+00A0 is gone, turned into an entity or a blank.
    QVERIFY(!html.contains(noBreak));
    if (plainBlanks)
        QVERIFY(!html.contains(QStringLiteral("  ")));
}

void TestDocumentSeam::imagesByName()
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextImageFormat image;
    image.setName(QStringLiteral("DE/flag.png"));
    cursor.insertText(QStringLiteral("Flagge "));
    cursor.insertImage(image);
    const QString html = written(document, options(true, true, true));
    // The document was given a name for the picture and no data. The tag is compared without its
    // end, so that other attributes may follow src.
    QVERIFY2(html.contains(QStringLiteral("<img src=\"DE/flag.png\"")), qPrintable(html));
}

void TestDocumentSeam::deviceHandling()
{
    QTextDocument document;
    document.setPlainText(QStringLiteral("Text"));

    // Read-only: refused, nothing written.
    QByteArray bytes("alt");
    // The buffer works on bytes itself, not on a copy, so a stray write would show in the
    // comparison below.
    QBuffer readOnly(&bytes);
    QVERIFY(readOnly.open(QIODevice::ReadOnly));
    QVERIFY(!writeDocumentHtml(&readOnly, &document, HtmlWriteOptions()));
    QCOMPARE(bytes, QByteArray("alt"));

    // Not open yet: opened, written and closed.
    QBuffer closed;
    QVERIFY(writeDocumentHtml(&closed, &document, HtmlWriteOptions()));
    QVERIFY(!closed.isOpen());
    QVERIFY(closed.data().contains("Text"));

    // A file that cannot be created.
    QFile missing(testWorkDir() + QStringLiteral("/no/such/folder/page.html"));
    // Opening a file for writing creates no folders, so this fails at the open.
    QVERIFY(!writeDocumentHtml(&missing, &document, HtmlWriteOptions()));

    QBuffer buffer;
    QVERIFY(!writeDocumentHtml(&buffer, nullptr, HtmlWriteOptions()));
    QVERIFY(!writeDocumentHtml(nullptr, &document, HtmlWriteOptions()));
}

void TestDocumentSeam::installedWriterIsCalled()
{
    QList<HtmlWriteOptions> calls;
    // The call returns the writer it replaces; an empty one stands for the plain writer.
    const HtmlDocumentWriter before =
        setHtmlDocumentWriter([&calls](QIODevice* device, QTextDocument* document, const HtmlWriteOptions& given) {
            calls << given;
            // written() passes a closed buffer, so the writer has to open it.
            device->open(QIODevice::WriteOnly);
            device->write(document->toPlainText().toUtf8());
            return true;
        });
    QVERIFY(!before);
    QTextDocument document;
    document.setPlainText(QStringLiteral("eigener Schreiber"));
    QCOMPARE(written(document, options(true, false, true)), QStringLiteral("eigener Schreiber"));
    QCOMPARE(calls.size(), 1);
    QVERIFY(calls[0].bodyOnly);
    QVERIFY(!calls[0].noEmbeddedImages);
    QVERIFY(calls[0].plainBlanks);

    // An empty writer brings the plain one back.
    setHtmlDocumentWriter(HtmlDocumentWriter());
    QVERIFY(written(document, options(true, false, false)).contains(QStringLiteral("<p")));
    // Still one call: the second text came from the plain writer.
    QCOMPARE(calls.size(), 1);
}

JORV_TEST_MAIN(TestDocumentSeam)

} // namespace tst_documentseam
#include "tst_documentseam.moc"
