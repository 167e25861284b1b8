// Documents written as semicolon-separated UTF-8 text, byte for byte.
#include "documents/jorvcsvwriter.h"
#include "testsupport.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QtTest>
#include "testmain.h"

namespace tst_jorvcsvwriter {

namespace {

// Writes the document to a temporary file and returns the bytes read back, so that line ends and
// encoding are compared as they lie on disk. A file that cannot be opened gives an empty array.
QByteArray written(QTextDocument& doc, bool* ok = nullptr)
{
    const QString path = tempFilePath("liste.csv");
    JorvCsvWriter writer;
    const bool result = writer.write(path, &doc);
    if (ok)
        *ok = result;
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace

class TestJorvCsvWriter : public QObject
{
    Q_OBJECT

private slots:
    void twoRowTable();
    void documentFromHtml();
    void fields_data();
    void fields();
    void existingFileIsReplaced();
    void failedWritesAreReported();
};

// Each row starts with a line feed and each cell ends with a semicolon; one more line feed closes
// the table. An empty block outside it gives ";" and a line feed.
void TestJorvCsvWriter::twoRowTable()
{
    QTextDocument doc;
    QTextTable* table = QTextCursor(&doc).insertTable(2, 2);
    table->cellAt(0, 0).firstCursorPosition().insertText("a");
    table->cellAt(0, 1).firstCursorPosition().insertText("b");
    table->cellAt(1, 0).firstCursorPosition().insertText("c");
    table->cellAt(1, 1).firstCursorPosition().insertText("d");
    bool ok = false;
    // The table, between the document's empty block before it and after it.
    QCOMPARE(written(doc, &ok), QByteArray(";\n" "\na;b;\nc;d;\n" ";\n"));
    QVERIFY(ok);
}

void TestJorvCsvWriter::documentFromHtml()
{
    QTextDocument doc;
    doc.setHtml("<p>Ergebnisliste Müller</p><table><tr><td>1</td><td>Anna<br>Berg</td></tr>"
                "<tr><td><p>zwei</p><p>Absätze</p></td><td></td></tr></table><p>Ende</p>");
    const QByteArray bytes = written(doc);
    // The <br> arrives as U+2028 (bytes e2 80 a8) and has its field quoted. Two paragraphs in one
    // cell become two fields, so the empty cell after "zwei" and "Absätze" is the third. The
    // literal is split before "Berg" because B would otherwise be read as part of the hex escape.
    QCOMPARE(bytes, QByteArray("Ergebnisliste M\xc3\xbcller;\n"
                               "\n1;\"Anna\xe2\x80\xa8" "Berg\";"
                               "\nzwei;Abs\xc3\xa4tze;;\n"
                               "Ende;\n"));
    // The text is UTF-8 without a byte order mark.
    QVERIFY(!bytes.startsWith("\xef\xbb\xbf"));
    // A table alone gets the empty blocks Qt puts before and after it.
    doc.setHtml("<table><tr><td>x</td></tr></table>");
    QCOMPARE(written(doc), QByteArray(";\n\nx;\n;\n"));
}

void TestJorvCsvWriter::fields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("marked");  // a formula cell its creator marked
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << "Anna Berg" << false << "Anna Berg";
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("decimal comma") << "123,45" << false << "123,45";
    // A leading sign alone does not earn the apostrophe: what reads as a number stays a number,
    // while "-Anna" and "-" below are marked as text.
    QTest::newRow("negative") << "-5" << false << "-5";
    QTest::newRow("signed decimal") << "+3.5" << false << "+3.5";
    QTest::newRow("minus name") << "-Anna" << false << "'-Anna";
    QTest::newRow("minus alone") << "-" << false << "'-";
    QTest::newRow("equals") << "=x" << false << "'=x";
    QTest::newRow("plus") << "+x" << false << "'+x";
    QTest::newRow("at") << "@x" << false << "'@x";
    QTest::newRow("arithmetic") << "=1+1" << false << "'=1+1";
    // A formula stays live only when the cell is marked and the text has the shape of a creator
    // formula; the rows below fail one condition each.
    QTest::newRow("creator sum") << "=SUM(F5,I5,L5,O5)" << true << "=SUM(F5,I5,L5,O5)";
    QTest::newRow("creator large") << "=LARGE((D5~G5~J5~M5),1)" << true << "=LARGE((D5~G5~J5~M5),1)";
    QTest::newRow("a name shaped like a sum") << "=SUM(F5,I5,L5,O5)" << false << "'=SUM(F5,I5,L5,O5)";
    // The apostrophe goes in first, then the quoting: the inner quotes are doubled and the whole
    // field is wrapped.
    QTest::newRow("marked, but no creator formula") << "=HYPERLINK(\"x\")" << true << "\"'=HYPERLINK(\"\"x\"\")\"";
    QTest::newRow("hyperlink") << "=HYPERLINK(\"x\")" << false << "\"'=HYPERLINK(\"\"x\"\")\"";
    QTest::newRow("semicolon") << "a;b" << false << "\"a;b\"";
    QTest::newRow("quote") << "\"x\"" << false << "\"\"\"x\"\"\"";
    QTest::newRow("carriage return") << "a\rb" << false << "\"a\rb\"";
    QTest::newRow("line separator") << QStringLiteral("a\u2028b") << false << QStringLiteral("\"a\u2028b\"");
    // Only the first character decides about the apostrophe.
    QTest::newRow("inner equals") << "a=b" << false << "a=b";
}

void TestJorvCsvWriter::fields()
{
    QFETCH(QString, text);
    QFETCH(bool, marked);
    QTEST(JorvCsvWriter::field(text, marked), "field");
}

void TestJorvCsvWriter::existingFileIsReplaced()
{
    const QString path = tempFilePath("alt.csv");
    // The old file is far longer than the 5 bytes that replace it, so any remainder left behind
    // would show in the comparison.
    QVERIFY(writeTestFile(path, QByteArray(1000, 'x')));
    QTextDocument doc;
    doc.setPlainText("neu");
    JorvCsvWriter writer;
    QVERIFY(writer.write(path, &doc));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("neu;\n"));
}

void TestJorvCsvWriter::failedWritesAreReported()
{
    // On Linux this device can be opened, but writing to it fails as on a full disk; elsewhere the
    // test is skipped.
    if (!QFile::exists("/dev/full"))
        QSKIP("no /dev/full here");
    QTextDocument doc;
    // A long text, so that the failure does not depend on a few bytes waiting in a buffer.
    doc.setPlainText(QString(100000, QLatin1Char('x')));
    DebugLog log;
    JorvCsvWriter writer;
    QVERIFY(!writer.write("/dev/full", &doc));
    // Has to match the writer's message letter for letter.
    QVERIFY(log.has("creting the document failed"));
}

JORV_TEST_MAIN(TestJorvCsvWriter)

} // namespace tst_jorvcsvwriter
#include "tst_jorvcsvwriter.moc"
