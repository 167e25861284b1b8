/*
 * Compares the HTML that writeDocumentHtml puts out before and after installDocumentServices, by
 * looking at its start and its end under different HtmlWriteOptions. fillDocument builds the
 * sample document, written() runs the writer into a byte array, and the test methods judge those
 * bytes. Installing changes the whole process, so the slot that needs the plain writer has to stay
 * ahead of the slots that install. Qt Test runs private slots in the order of their declaration.
 */
#include "documents/documentservices.h"
#include "documents/jorvdocwriter.h"
#include "frame/documentseam.h"
#include "testsupport.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QtTest>
#include "testmain.h"

namespace tst_documentservices {

namespace {

// "a", two no-break spaces, a blank, "b" and a picture that loads.
void fillDocument(QTextDocument& document)
{
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString path = tempFilePath(QStringLiteral("picture.png"));
    QVERIFY(picture.save(path));
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("a") + JorvDocWriter::noBreakSpace + JorvDocWriter::noBreakSpace
                      + QStringLiteral(" b"));
    QTextImageFormat image;
    // The format carries just the path, so the picture has to be saved before a writer can load
    // and embed it.
    image.setName(path);
    cursor.insertImage(image);
}

QByteArray written(QTextDocument& document, const HtmlWriteOptions& options)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer goes in unopened and the writer opens it. On failure the text returned matches
    // none of the starts expected in the data rows.
    if (!writeDocumentHtml(&buffer, &document, options))
        return "write failed";
    return bytes;
}

} // namespace

class TestDocumentServices : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void plainWriterBeforeInstalling();
    void htmlThroughInstalledWriter_data();
    void htmlThroughInstalledWriter();
    void readOnlyDevice();
};

void TestDocumentServices::initTestCase()
{
    // A QTextDocument takes its default font from the application, so the size is fixed before a
    // document is made.
    QFont font = QGuiApplication::font();
    font.setPointSize(10);
    QGuiApplication::setFont(font);
}

void TestDocumentServices::plainWriterBeforeInstalling()
{
    QTextDocument document;
    document.setPlainText(QStringLiteral("A"));
    QVERIFY(!written(document, HtmlWriteOptions()).startsWith("<!DOCTYPE html>\n"));
    // The same text is written on both sides of this call, so a different start can come only from
    // the installing.
    installDocumentServices();
    QVERIFY(written(document, HtmlWriteOptions()).startsWith("<!DOCTYPE html>\n<html>\n<head>\n<title></title>\n"));
}

void TestDocumentServices::htmlThroughInstalledWriter_data()
{
    QTest::addColumn<bool>("bodyOnly");
    QTest::addColumn<bool>("noEmbeddedImages");
    QTest::addColumn<bool>("plainBlanks");
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("end");

    // Plain blanks turn the two no-break spaces into ordinary ones, and the three blanks in a row
    // come out as one: "a b". The picture leaves nothing behind.
    QTest::newRow("the rich-text editor's options")
        << true << true << true << QByteArray("a b</p>\n") << QByteArray("a b</p>\n<p></p>\n");
    // The two no-break spaces become entities and the ordinary blank after them stays, so nothing
    // collapses.
    QTest::newRow("no-break spaces kept")
        << true << true << false << QByteArray("a&nbsp;&nbsp; b</p>\n") << QByteArray("</p>\n<p></p>\n");
    // Start and end enclose the base64 data, which is itself not compared.
    QTest::newRow("picture embedded")
        << true << false << true << QByteArray("a b<img src=\"data:image/png;base64,")
        << QByteArray(" ></p>\n<p></p>\n");
    QTest::newRow("whole page") << false << true << true << QByteArray("<!DOCTYPE html>\n")
                                << QByteArray("a b</p>\n<p></p>\n\n</body></html>");
}

void TestDocumentServices::htmlThroughInstalledWriter()
{
    QFETCH(bool, bodyOnly);
    QFETCH(bool, noEmbeddedImages);
    QFETCH(bool, plainBlanks);
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, end);

    installDocumentServices();
    QTextDocument document;
    fillDocument(document);
    HtmlWriteOptions options;
    options.bodyOnly = bodyOnly;
    options.noEmbeddedImages = noEmbeddedImages;
    options.plainBlanks = plainBlanks;
    const QByteArray html = written(document, options);
    QVERIFY2(html.startsWith(start), html.constData());
    QVERIFY2(html.endsWith(end), html.constData());
}

void TestDocumentServices::readOnlyDevice()
{
    installDocumentServices();
    QTextDocument document;
    document.setPlainText(QStringLiteral("A"));
    QByteArray bytes("alt");
    QBuffer buffer(&bytes);
    // Already open for reading, the buffer can't take the HTML: the call has to return false and
    // leave the three bytes alone.
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QVERIFY(!writeDocumentHtml(&buffer, &document, HtmlWriteOptions()));
    QCOMPARE(bytes, QByteArray("alt"));
}

JORV_TEST_MAIN(TestDocumentServices)

} // namespace tst_documentservices
#include "tst_documentservices.moc"
