/*
 * Checks the HTML a rich-text editor returns once the document services are installed: a bare
 * fragment without page tags, with formatting and escapes kept, ending at the first NUL.
 * initTestCase() installs the services before the tests run, and each test then fills and reads an
 * editor of its own.
 */
#include "documents/documentservices.h"
#include "frame/mrichtextedit.h"
#include "testsupport.h"

#include <QtTest>
#include "testmain.h"

namespace tst_mrichtexthtml {

// The rich-text editor's HTML through the documents' own writer.
class TestMRichTextHtml : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void emptyDocumentHasNoEnvelope();
    void formattedText();
    void endsAtNul();
};

void TestMRichTextHtml::initTestCase()
{
    installDocumentServices();
}

void TestMRichTextHtml::emptyDocumentHasNoEnvelope()
{
    MRichTextEdit editor(nullptr);
    const QString html = editor.toHtml();
    // Even an empty editor gives some HTML, so the missing tags are not due to an empty result.
    QVERIFY(!html.isEmpty());
    for (const char* tag : { "<!DOCTYPE", "<html", "<head", "<body", "</body>", "</html>" })
        QVERIFY2(!html.contains(QLatin1String(tag)), qPrintable(html));
}

void TestMRichTextHtml::formattedText()
{
    MRichTextEdit editor(nullptr);
    // Two no-break spaces and a plain one must come back as a single space, and the image must not
    // be embedded as data.
    editor.setHtml(QStringLiteral("<p>ein <b>fettes</b>\u00a0\u00a0 Wort &lt;x&gt; <img src=\"bild.png\"></p>"
                                  "<ul><li>Punkt</li></ul>"));
    const QString html = editor.toHtml();
    QVERIFY2(html.contains(QStringLiteral("ein <b>fettes</b> Wort &lt;x&gt;")), qPrintable(html));
    QVERIFY2(html.contains(QStringLiteral("<ul><li>Punkt</li>")), qPrintable(html));
    QVERIFY(!html.contains(QStringLiteral("&nbsp;")));
    QVERIFY(!html.contains(QStringLiteral("data:image")));
    QVERIFY(!html.contains(QLatin1String("<body")));
    QVERIFY(!html.contains(QLatin1String("</html>")));
}

void TestMRichTextHtml::endsAtNul()
{
    MRichTextEdit editor(nullptr);
    // QString carries the NUL along, so the text after it does reach the editor.
    editor.setPlainText(QStringLiteral("vorher") + QChar(0) + QStringLiteral("nachher"));
    const QString html = editor.toHtml();
    QVERIFY2(html.endsWith(QStringLiteral("vorher")), qPrintable(html));
}

JORV_TEST_MAIN(TestMRichTextHtml)

} // namespace tst_mrichtexthtml
#include "tst_mrichtexthtml.moc"
