// The document creator frame: its five outputs through the print seam, the
// preview, the export file dialog and the writers; the page header built
// from the competition; the default file name.
#include "core/jorvprops.h"
#include "documents/doccreator.h"
#include "documents/jorvdoccreator.h"
#include "documents/previewprinter.h"
#include "documents/printpreview.h"
#include "filechoice.h"
#include "model/meldelistedb.h"
#include "ordinaryuser.h"
#include "pagerecorder.h"
#include "printedtables.h"
#include "printdialogstandin.h"
#include "spreadsheetoracle.h"
#include "testsupport.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPicture>
#include <QPrintPreviewWidget>
#include <QRegularExpression>
#include <QtTest>
#include "testmain.h"

#include <functional>


namespace tst_doccreator {

namespace {

// A table creator as the office's lists are: a header from the competition,
// a table and, after a page break, a second page.
class TableCreator : public JorvDocCreator
{
public:
    // The default competition 1 is the one init() inserts; defaultFileName() passes other ids to
    // reach other names and a competition that does not exist.
    explicit TableCreator(MeldeListeDB* db, int competition = 1) : JorvDocCreator(db, nullptr, competition) {}

    QString title() override { return QStringLiteral("Startliste"); }
    void create() override
    {
        // The mode is noted on entry, so the list shows both what the output had set before it
        // called create() and how often the document was built.
        modes << outputMode;
        // The hook runs after the file was chosen and before anything is written, which lets
        // failedExport() take the folder away between the two.
        if (onCreate)
            onCreate();
        createHeader();
        QFont font = body.defaultFont();
        font.setPointSize(10);
        body.setDefaultFont(font);
        // The tests rely on this content: the table's head gives the CSV line "Name;Punkte;", and
        // the page break makes the two pages that the print and preview tests count.
        body.setHtml(QStringLiteral("<table width=\"100%\" border=\"1\"><tr><th>Name</th><th>Punkte</th></tr>"
                                    "<tr><td>Anna Berg</td><td align=\"right\">12,50</td></tr></table>")
                     + pageBreakHtml + QStringLiteral("<p>Zweite Seite</p>"));
    }

    QTextDocument& bodyDocument() { return body; }
    QTextDocument& headerDocument() { return header; }
    // Stays empty when the export was refused before a file was accepted, and otherwise holds the
    // name with the suffix that was added.
    const QString& chosenFile() const { return fileName; }
    void setFooter(const QString& text) { footer = text; }
    void setOrientation(int value) { orientation = value; }

    QList<int> modes;
    std::function<void()> onCreate;
};

// A creator that draws its document and leaves the body empty.
class DrawingCreator : public DocCreator
{
public:
    DrawingCreator() : DocCreator(1) {}

    void create() override
    {
        // Noted before the base's create(), which empties the body. The empty body is what sends
        // the output to paint() instead of printing the document.
        modes << outputMode;
        DocCreator::create();
    }
    bool paint(QPainter* painter) override
    {
        painter->drawText(QPointF(50, 50), QStringLiteral("Gezeichnet"));
        return true;
    }

    QList<int> modes;
};

// A creator of a list of starters whose points stand in so many columns,
// each value on its line, under a header from the competition.
class WideTableCreator : public JorvDocCreator
{
public:
    // The number of columns decides how wide the table gets, and with it whether a paper holds it
    // upright, only turned or not at all.
    WideTableCreator(MeldeListeDB* db, int columns) : JorvDocCreator(db, nullptr, 1), columns(columns) {}

    QString title() override { return QStringLiteral("Punkteliste"); }
    void create() override
    {
        createHeader();
        QFont font = body.defaultFont();
        font.setPointSize(10);
        body.setDefaultFont(font);
        // Without white-space:pre a cell could be broken into several lines and the table would
        // shrink to fit; the narrow paper tests need columns that cannot give way.
        const QString oneLine = QStringLiteral(" style=\"white-space:pre\"");
        // The head stands in a thead of its own, with one cell per column named R1, R2 and so on;
        // narrowPaper() looks for the last of these names on the printed pages.
        QString html = QStringLiteral("<table width=\"100%\" cellpadding=\"1\"><thead><tr><th>Name</th>");
        for (int c = 1; c <= columns; ++c)
            html += QStringLiteral("<th%1>R%2</th>").arg(oneLine).arg(c);
        html += QStringLiteral("</tr></thead>");
        for (int r = 0; r < 12; ++r) {
            html += QStringLiteral("<tr><td>Anna-Lena Berg%1</td>").arg(r);
            // The row and the column can be told from a value: column 3 of row 2 gives a 1, then
            // 10 + 3, a comma and 10 + 2, thus "113,12".
            for (int c = 1; c <= columns; ++c)
                html += QStringLiteral("<td%1>1%2,%3</td>").arg(oneLine).arg(10 + c).arg(10 + r);
            html += QStringLiteral("</tr>");
        }
        body.setHtml(html + QStringLiteral("</table>"));
    }

    QTextDocument& bodyDocument() { return body; }
    void setOrientation(int value) { orientation = value; }

private:
    int columns;
};

// The frame's defaults, nothing overridden.
class PlainCreator : public DocCreator
{
public:
    // Competition 3 is not in the database of the tests; the frame merely keeps the number, and
    // frameDefaults() reads it back.
    PlainCreator() : DocCreator(3) {}
    int competition() const { return competitionId; }
    QTextDocument& bodyDocument() { return body; }
};

// A file that cannot be opened gives a marker instead of an empty array, so that a failing
// comparison tells a missing file from an empty one.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A single pure colour in RGB32, so that headerLogosOutsideWorkFolder() can find the logo again by
// an exact comparison of pixels.
QImage filled(const QSize& size, const QColor& color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// The header is read from the debug messages, not from the document, because QTextDocument would
// give back HTML rewritten in its own form. The log has to exist before createHeader() is called;
// the first matching message counts, and without one the returned marker makes the comparison fail
// with a clear text.
QString headerHtml(const DebugLog& log)
{
    const QString prefix = QStringLiteral("DocCreator::setHeader: ");
    for (const QString& line : log.messages) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return QStringLiteral("<no header logged>");
}

// A new empty folder of the working folder, so that no test meets the files
// of another.
QString freshFolder()
{
    const QString folder = tempFilePath(QStringLiteral("out"));
    QDir().mkpath(folder);
    return folder;
}

// The words of a text as a reader takes them in, whatever blanks keep them
// apart; a word joined by a hyphen as its parts, as a line may end there.
QStringList wordsAtHyphens(QString text)
{
    // The non-breaking blanks between place and date become plain ones, and the parts left empty
    // by a run of blanks are dropped. The hyphen stays with the part before it:
    // "Hallenradsport-Pokal" gives "Hallenradsport-" and "Pokal".
    text.replace(QChar(QChar::Nbsp), QLatin1Char(' '));
    text.replace(QLatin1Char('-'), QStringLiteral("- "));
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Gives names only, files and folders alike, in the sorted order of QDir, so that a list taken
// before an output can be compared directly with one taken after it.
QStringList workFolderEntries()
{
    return QDir(testWorkDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
}

} // namespace

// An output runs its dialogs and prompts inside the call that starts it. A test therefore queues
// the file choice, the answers and the dialog handlers first, then starts the output, and
// afterwards checks what the recorders took down.
class TestDocCreator : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void frameDefaults();
    void printThroughPrintDialog();
    void previewPaintsThroughCreator();
    void drawingCreatorPrintsThroughPaint();
    void outputModeBeforeCreate_data();
    void outputModeBeforeCreate();
    void exportFormats_data();
    void exportFormats();
    void odtReadByWordProcessor();
    void htmlExportThenRebuilt();
    void failedExport_data();
    void failedExport();
    void overwrite_data();
    void overwrite();
    void printPathKept();
    void printPathTheStoreRefuses_data();
    void printPathTheStoreRefuses();
    void missingFolderRefused();
    void readOnlyFolderRefused();
    void header_data();
    void header();
    void headerLogosOutsideWorkFolder();
    void landscapePages();
    void headerOnPaper_data();
    void headerOnPaper();
    void narrowPaper_data();
    void narrowPaper();
    void narrowPaperAskedOncePerOutput();
    void narrowPaperCalledOffExportsNothing();
    void defaultFileName_data();
    void defaultFileName();

private:
    // The recorders and the database are made anew in init() for each test and each data row, so
    // the counts of prompts and opened files start at zero.
    PromptRecorder* prompts = nullptr;
    DesktopRecorder* desktop = nullptr;
    MeldeListeDB* db = nullptr;
};

// Prepares an empty database with one competition. The recorders come first, so that they are
// already in place while the database is opened and filled.
void TestDocCreator::init()
{
    prompts = new PromptRecorder;
    desktop = new DesktopRecorder;
    db = new MeldeListeDB;
    QVERIFY(db->open(tempFilePath(QStringLiteral("entries.ldb")), false));
    // The settings are kept in this database, so it must be open before a test reads or stores
    // one; a new file means that no print path is set yet.
    JorvProps::setDB(db);
    Competition cup;
    cup.date = QDate(2026, 3, 14);
    cup.Ort = QStringLiteral("Halle");
    // The angle brackets test two things at once: the page header has to escape them, and the
    // proposed file name has to do without them.
    cup.Name = QStringLiteral("Cup <A>");
    // The id must be 1, because the creators of these tests ask for competition 1 by default.
    QCOMPARE(db->insertWettkampf(cup), 1);
}

void TestDocCreator::cleanup()
{
    // Detached before the database is deleted, so that the settings are not left with a pointer to
    // an object that is gone.
    JorvProps::setDB(nullptr);
    delete db;
    db = nullptr;
    delete desktop;
    desktop = nullptr;
    delete prompts;
    prompts = nullptr;
}

// Checks what a creator gets that overrides nothing. The derived creators of the program build on
// these values, so a change here reaches them too.
void TestDocCreator::frameDefaults()
{
    PlainCreator creator;
    QCOMPARE(creator.title(), QStringLiteral("Title"));
    QCOMPARE(creator.documentTitle(), QStringLiteral("Title"));
    QCOMPARE(creator.supportedOutputs(), 31);
    QCOMPARE(creator.defaultFileName(), QString());
    QCOMPARE(creator.competition(), 3);
    // The number can be changed after construction; a creator is not tied to the competition it
    // was made for.
    creator.setCompetition(5);
    QCOMPARE(creator.competition(), 5);

    QWidget parent;
    // The widget is made with the parent of the first call. A later call returns the same widget
    // even when it passes no parent, as the last comparison of this group shows.
    QWidget* options = creator.optionsWidget(&parent);
    auto* label = qobject_cast<QLabel*>(options);
    QVERIFY(label);
    QVERIFY(label->text().isEmpty());
    QCOMPARE(label->parentWidget(), &parent);
    QCOMPARE(creator.optionsWidget(nullptr), options);

    // Some text is put in first; only then does an empty body prove that the base's create()
    // clears it.
    creator.bodyDocument().setPlainText(QStringLiteral("x"));
    creator.create();
    QVERIFY(creator.bodyDocument().isEmpty());
}

void TestDocCreator::printThroughPrintDialog()
{
    {
        PrintDialogStandIn cancel(false);
        TableCreator creator(db);
        creator.print();
        QCOMPARE(cancel.calls, 1);
        // An empty list shows that the document is built only after the dialog was accepted; a
        // cancelled print costs no work.
        QVERIFY(creator.modes.isEmpty());
    }
    PrintDialogStandIn printer;
    TableCreator creator(db);
    creator.print();
    // Mode 0 is the one for paper. The preview and the PDF export use it too, while the
    // spreadsheet export sets 1 and the text export 2.
    QCOMPARE(creator.modes, QList<int>({0}));
    QCOMPARE(printer.titles, QStringList{ QStringLiteral("Print Document") });
    QCOMPARE(printer.files.size(), 1);
    QCOMPARE(pdfPageCount(printer.files.first()), 2);

    // The frame's own paint gives one empty page.
    PlainCreator plain;
    // PlainCreator has an empty body and no paint() of its own, and must still yield a printable
    // document.
    plain.print();
    QCOMPARE(printer.files.size(), 2);
    QCOMPARE(pdfPageCount(printer.files.last()), 1);
    // Printing opens no file on the desktop, unlike the exports, which hand over the file they
    // have written.
    QVERIFY(desktop->urls.isEmpty());
    QVERIFY(prompts->prompts.isEmpty());
}

void TestDocCreator::previewPaintsThroughCreator()
{
    TableCreator creator(db);
    // Stays at -1 unless the handler meets a PrintPreview whose document has been built, so a
    // wrong dialog or a wrong order fails the comparison below.
    int shownPages = -1;
    // The handler runs while preview() has its dialog open. It captures local variables by
    // reference, which is sound because preview() returns before they go out of scope.
    prompts->queueDialog([&shownPages, &creator](QDialog& dialog) {
        auto* preview = qobject_cast<PrintPreview*>(&dialog);
        if (preview && creator.modes == QList<int>({0})) {
            // The pages are laid out again at this point, so the count comes from the creator's
            // own printing and not from an empty preview.
            preview->previewWidget()->updatePreview();
            shownPages = preview->previewWidget()->pageCount();
        }
        return int(QDialog::Rejected);
    });
    creator.preview();
    QCOMPARE(prompts->dialogs.size(), 1);
    QCOMPARE(prompts->dialogs[0].className, QStringLiteral("PrintPreview"));
    QCOMPARE(shownPages, 2);
}

void TestDocCreator::drawingCreatorPrintsThroughPaint()
{
    DrawingCreator creator;
    // Printing to a given printer does not build the document, so create() has to be called first.
    creator.create();
    PageRecorder printer;
    creator.print(&printer);
    QCOMPARE(printer.pages.size(), 1);
    QCOMPARE(printer.texts(0), QStringList({"Gezeichnet"}));

    PrintDialogStandIn standIn;
    creator.print();
    // One entry comes from the direct call of create() above and one from print() with its dialog;
    // print(&printer) in between added none.
    QCOMPARE(creator.modes, QList<int>({0, 0}));
    // value(0) gives an empty name if nothing was printed, so the test fails at the comparison
    // instead of stopping at an index out of range.
    QCOMPARE(pdfPageCount(standIn.files.value(0)), 1);
}

void TestDocCreator::outputModeBeforeCreate_data()
{
    // The output is named by its slot, so that one test body can start all three exports.
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("mode");

    QTest::newRow("pdf") << "pdf" << "PDF" << "a.pdf" << 0;
    QTest::newRow("excel") << "excel" << "CSV" << "a.csv" << 1;
    QTest::newRow("word") << "word" << "RichText" << "a.rtf" << 2;
}

void TestDocCreator::outputModeBeforeCreate()
{
    QFETCH(QString, slot);
    QFETCH(QString, filter);
    QFETCH(QString, name);
    QFETCH(int, mode);
    TableCreator creator(db);
    const QString path = QDir(freshFolder()).filePath(name);
    chooseFile(*prompts, path, filter);
    // The slot is found by its name at run time, so renaming pdf(), excel() or word() breaks this
    // call and not the build. The call is direct on the same thread: the export is finished when
    // it returns.
    QVERIFY(QMetaObject::invokeMethod(&creator, slot.toLatin1().constData()));
    // A single entry also shows that the document was built once and not a second time for
    // writing.
    QCOMPARE(creator.modes, QList<int>({mode}));
    // The file is handed to the desktop once, under the path that was chosen.
    QCOMPARE(desktop->urls, QList<QUrl>({QUrl::fromLocalFile(path)}));
    QVERIFY(QFileInfo(path).size() > 0);
    QVERIFY(prompts->prompts.isEmpty());
}

void TestDocCreator::exportFormats_data()
{
    // The columns hold the slot, the filter picked in the dialog, the name typed there, the name
    // the file must end up with and the bytes it must begin with.
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("start");

    // CSV has no mark of its own: its first line with text.
    const QByteArray csv = "\nName;Punkte;\n";
    // A name without a suffix takes that of the chosen filter.
    QTest::newRow("no suffix under CSV") << "excel" << "CSV" << "liste" << "liste.csv" << csv;
    // A suffix that names a known format wins over the filter, in capitals too, and the name is
    // left as typed; the content must then be CSV although the filter says xlsx.
    QTest::newRow("capital CSV under xlsx") << "excel" << "Excel 2007" << "liste.CSV" << "liste.CSV" << csv;
    // The suffix txt names none of the offered formats, so it is treated as part of the name and
    // the filter's suffix follows it. An xlsx file is a ZIP package, which begins with "PK".
    QTest::newRow("txt under xlsx") << "excel" << "Excel 2007" << "liste.txt" << "liste.txt.xlsx" << QByteArray("PK");
    QTest::newRow("no suffix under xls") << "excel" << "Excel 2003" << "liste" << "liste.xls"
                                         << QByteArray("\xd0\xcf\x11\xe0");
    QTest::newRow("no suffix under RTF") << "word" << "RichText" << "brief" << "brief.rtf" << QByteArray("{\\rtf1");
    // The start shows that the suffix decides the format and not just the name: odt is a ZIP
    // package as well, whereas RTF would begin with "{\rtf1".
    QTest::newRow("odt under RTF") << "word" << "RichText" << "brief.odt" << "brief.odt" << QByteArray("PK");
    QTest::newRow("no suffix under HTML") << "word" << "HTML" << "brief" << "brief.html"
                                          << QByteArray("<!DOCTYPE html>");
}

void TestDocCreator::exportFormats()
{
    QFETCH(QString, slot);
    QFETCH(QString, filter);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QByteArray, start);
    TableCreator creator(db);
    FileChoice seen;
    const QDir folder(freshFolder());
    // The choice is queued before the slot runs; what the dialog showed is written to seen during
    // the call and checked further down.
    chooseFile(*prompts, folder.filePath(typed), filter, &seen);
    QVERIFY(QMetaObject::invokeMethod(&creator, slot.toLatin1().constData()));

    const QString path = folder.filePath(written);
    // The creator keeps the final name, including a suffix it has added itself.
    QCOMPARE(creator.chosenFile(), path);
    const QByteArray content = contentOf(path);
    // The CSV start begins with a line break because other lines may come before the table's head;
    // it is searched for anywhere, the other formats only at the beginning of the file.
    QVERIFY2(start.startsWith('\n') ? content.contains(start) : content.startsWith(start), content.left(40).constData());
    QCOMPARE(desktop->urls, QList<QUrl>({QUrl::fromLocalFile(path)}));
    // The titles and filter lists are compared word for word, as the order of the filters and
    // their texts are what the user sees in the dialog.
    if (slot == QLatin1String("excel")) {
        QCOMPARE(seen.title, QStringLiteral("Export Excel"));
        QCOMPARE(seen.filters, QStringList({"Excel 2007 - xslx( *.xlsx )", "Excel 2003 - xls( *.xls )",
                                            "CSV Text document ( *.csv )"}));
    } else {
        QCOMPARE(seen.title, QStringLiteral("Export Word"));
        QCOMPARE(seen.filters, QStringList({"RichText - rtf( *.rtf )", "Office 2003 - odt( *.odt )",
                                            "HTML document ( *.html )"}));
    }
}

void TestDocCreator::odtReadByWordProcessor()
{
    // The check needs an installed LibreOffice, since it is a foreign program that has to read the
    // file and not the library that wrote it.
    REQUIRE_ORACLE(Oracle::libreOfficeReadsBack(), "LibreOffice");
    TableCreator creator(db);
    const QString path = QDir(freshFolder()).filePath(QStringLiteral("brief.odt"));
    chooseFile(*prompts, path, QStringLiteral("Office"));
    creator.word();
    // The file is converted to plain text. The name from the table and the line after the page
    // break must both arrive, so neither page may be lost.
    const QStringList text = Oracle::libreOfficeConvert({path}, QStringLiteral("txt:Text"));
    const QString shown = QString::fromUtf8(contentOf(text.first()));
    QVERIFY2(shown.contains(QStringLiteral("Anna Berg")) && shown.contains(QStringLiteral("Zweite Seite")),
             qPrintable(shown));
}

void TestDocCreator::htmlExportThenRebuilt()
{
    TableCreator creator(db);
    // TableCreator sets no footer by itself; this text is unique in the document and shows where
    // the footer ends up.
    creator.setFooter(QStringLiteral("Fußtext"));
    const QDir folder(freshFolder());
    chooseFile(*prompts, folder.filePath(QStringLiteral("liste.html")), QStringLiteral("HTML"));
    creator.word();
    const QString exported = creator.bodyDocument().toPlainText();
    // For the text export, header and footer are merged into the body. The positions have to rise
    // from the title through the table to the footer.
    QVERIFY(exported.indexOf(QStringLiteral("Startliste")) < exported.indexOf(QStringLiteral("Anna Berg")));
    QVERIFY(exported.indexOf(QStringLiteral("Anna Berg")) < exported.indexOf(QStringLiteral("Fußtext")));
    const QString html = QString::fromUtf8(contentOf(creator.chosenFile()));
    QVERIFY(html.contains(QStringLiteral("Startliste")) && html.contains(QStringLiteral("Fußtext")));

    const QString csv = folder.filePath(QStringLiteral("liste.csv"));
    // The same creator exports a second time, while its body still holds the merged header and
    // footer of the first export.
    chooseFile(*prompts, csv, QStringLiteral("CSV"));
    creator.excel();
    // Two entries, 2 and then 1, show that the second export built its document anew. Without that
    // the CSV would carry the page header and the footer as rows.
    QCOMPARE(creator.modes, QList<int>({2, 1}));
    QVERIFY(!creator.bodyDocument().toPlainText().contains(QStringLiteral("Fußtext")));
    QVERIFY(!contentOf(csv).contains("Fußtext"));
    QVERIFY(!contentOf(csv).contains("Startliste"));
}

void TestDocCreator::failedExport_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("name");

    // The rows go through the six file formats, since a failure to write has to be noticed for
    // each of them.
    QTest::newRow("pdf") << "pdf" << "PDF" << "a.pdf";
    QTest::newRow("xlsx") << "excel" << "Excel 2007" << "a.xlsx";
    QTest::newRow("csv") << "excel" << "CSV" << "a.csv";
    QTest::newRow("rtf") << "word" << "RichText" << "a.rtf";
    QTest::newRow("odt") << "word" << "Office" << "a.odt";
    QTest::newRow("html") << "word" << "HTML" << "a.html";
}

void TestDocCreator::failedExport()
{
    QFETCH(QString, slot);
    QFETCH(QString, filter);
    QFETCH(QString, name);
    // The folder was there when the file was chosen and is gone when the
    // document is written.
    const QString folder = freshFolder();
    TableCreator creator(db);
    // The folder is captured by value. The hook removes it from within create(), so the check made
    // when the file was chosen has already passed and the writing itself has to fail.
    creator.onCreate = [folder] { QDir(folder).removeRecursively(); };
    const QString path = QDir(folder).filePath(name);
    chooseFile(*prompts, path, filter);
    QVERIFY(QMetaObject::invokeMethod(&creator, slot.toLatin1().constData()));

    // The document was built, which tells this failure apart from a folder refused beforehand,
    // where modes stays empty.
    QCOMPARE(creator.modes.size(), 1);
    // A file that could not be written must not be opened; the user gets one critical message with
    // the full path instead.
    QVERIFY(desktop->urls.isEmpty());
    QCOMPARE(prompts->prompts.size(), 1);
    QCOMPARE(prompts->prompts[0].title, QStringLiteral("Kavo - Qt"));
    QCOMPARE(prompts->prompts[0].icon, int(QMessageBox::Critical));
    QCOMPARE(prompts->prompts[0].text, QStringLiteral("Die Daten %1 konnten nicht erstellt werden!").arg(path));
}

void TestDocCreator::overwrite_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("replaced");

    QTest::newRow("refused") << int(QMessageBox::No) << false;
    // Closing the question without an answer must be as harmless as a No.
    QTest::newRow("closed") << int(QMessageBox::Cancel) << false;
    QTest::newRow("replaced") << int(QMessageBox::Yes) << true;
}

void TestDocCreator::overwrite()
{
    QFETCH(int, answer);
    QFETCH(bool, replaced);
    const QString path = QDir(freshFolder()).filePath(QStringLiteral("brief.rtf"));
    // The old content has a Windows line end, so that even a rewrite that changes nothing but line
    // ends would be seen.
    QVERIFY(writeTestFile(path, "alt\r\n"));
    TableCreator creator(db);
    chooseFile(*prompts, path, QStringLiteral("RichText"));
    prompts->queueAnswer(answer);
    creator.word();

    QCOMPARE(prompts->prompts.size(), 1);
    const UserPrompt& question = prompts->prompts[0];
    QCOMPARE(question.title, QStringLiteral("Datei existiert"));
    // The question names the file without its folder.
    QCOMPARE(question.text, QStringLiteral("brief.rtf already exists.\nDo you want to replace it?"));
    QCOMPARE(question.buttons, int(QMessageBox::Yes | QMessageBox::No));
    // No is the default, so pressing Enter without reading keeps the old file.
    QCOMPARE(question.defaultButton, int(QMessageBox::No));
    QCOMPARE(question.icon, int(QMessageBox::Warning));
    // With a Yes the file is written over and opened. In the other cases the old bytes stay, and
    // the document is not even built, since the question comes before create().
    if (replaced) {
        QVERIFY(contentOf(path).startsWith("{\\rtf1"));
        QCOMPARE(desktop->urls.size(), 1);
    } else {
        QCOMPARE(contentOf(path), QByteArray("alt\r\n"));
        QVERIFY(creator.modes.isEmpty());
        QVERIFY(desktop->urls.isEmpty());
    }
}

// Two exports in a row by one creator: the folder of the first has to be proposed in the second,
// and the second replaces it in the settings.
void TestDocCreator::printPathKept()
{
    TableCreator creator(db);
    FileChoice first;
    const QString folder = QDir(testWorkDir()).filePath(QStringLiteral("exports"));
    QVERIFY(QDir().mkpath(folder));
    chooseFile(*prompts, QDir(folder).filePath(QStringLiteral("a.pdf")), QStringLiteral("PDF"), &first);
    creator.pdf();
    QCOMPARE(first.title, QStringLiteral("Export PDF"));
    QCOMPARE(first.filters, QStringList({"PDF document ( *.pdf )"}));
    // No folder is stored yet, so the dialog starts in the current one.
    QCOMPARE(first.folder, QDir::currentPath());
    // The proposal is made of title, competition and year. "Cup <A>" becomes "Cup_A": the brackets
    // are dropped and the blank turns into one underscore.
    QCOMPARE(QFileInfo(first.proposed).absoluteFilePath(), QDir::current().filePath(QStringLiteral("Startliste_Cup_A_2026")));
    QCOMPARE(JorvProps::getString("PrintPath"), folder);

    FileChoice second;
    chooseFile(*prompts, QDir(testWorkDir()).filePath(QStringLiteral("b.pdf")), QStringLiteral("PDF"), &second);
    creator.pdf();
    QCOMPARE(second.folder, folder);
    // The stored folder follows the latest export and is not fixed by the first.
    QCOMPARE(JorvProps::getString("PrintPath"), testWorkDir());
    QCOMPARE(desktop->urls.size(), 2);
}

void TestDocCreator::printPathTheStoreRefuses_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("stored");
    // The two rows stand on either side of the limit: 1023 bytes are the longest text the settings
    // take, 1024 the first that is refused.
    QTest::newRow("1023 bytes") << 1023 << true;
    QTest::newRow("1024 bytes") << 1024 << false;
}

// The export goes on whether or not its folder could be kept.
void TestDocCreator::printPathTheStoreRefuses()
{
    QFETCH(int, bytes);
    QFETCH(bool, stored);
    // The length is counted in bytes of the folder's path, without the file name; the file itself
    // is longer still and must be writable all the same.
    const QString folder = folderOfPathBytes(bytes);
    QVERIFY(!folder.isEmpty());
    // A known value is stored beforehand, so that a refused folder can be told by the old value
    // still being there.
    QVERIFY(JorvProps::setString("PrintPath", testWorkDir()));
    TableCreator creator(db);
    const QString path = folder + QStringLiteral("/a.pdf");
    chooseFile(*prompts, path, QStringLiteral("PDF"));
    creator.pdf();

    // These two checks hold for both rows: the file keeps its name and is opened even if the
    // folder could not be remembered.
    QCOMPARE(creator.chosenFile(), path);
    QCOMPARE(desktop->urls, QList<QUrl>({QUrl::fromLocalFile(path)}));
    QCOMPARE(JorvProps::getString("PrintPath"), stored ? folder : testWorkDir());
    if (stored) {
        QVERIFY(prompts->prompts.isEmpty());
        return;
    }
    QCOMPARE(prompts->prompts.size(), 1);
    // The message names the setting, the length found and the limit, so that the user can tell why
    // the next dialog will start elsewhere.
    QCOMPARE(prompts->prompts[0].text,
             QStringLiteral("Die Einstellung <b>Exportverzeichnis</b> wurde <b>nicht gespeichert</b>.<br><br>Der Text "
                            "ist mit 1024 Bytes zu lang und wird nicht gespeichert (höchstens 1023 Bytes; ein Umlaut "
                            "zählt zwei)."));
    QCOMPARE(prompts->prompts[0].icon, int(QMessageBox::Warning));
}

void TestDocCreator::missingFolderRefused()
{
    TableCreator creator(db);
    // The folder "missing" is never made. The export must not create it.
    const QString path = QDir(testWorkDir()).filePath(QStringLiteral("missing/a.rtf"));
    chooseFile(*prompts, path, QStringLiteral("RichText"));
    creator.word();
    QCOMPARE(prompts->prompts.size(), 1);
    QCOMPARE(prompts->prompts[0].title, QStringLiteral("Dir"));
    // A missing folder gets the same message as a write-protected one.
    QCOMPARE(prompts->prompts[0].text,
             QStringLiteral("Das Verzeichnis ist <b>schreibgeschützt</b>.<br>Die Datei kann nicht angelegt werden!"));
    QCOMPARE(prompts->prompts[0].icon, int(QMessageBox::Warning));
    // The refusal comes before anything is changed: no file name is taken over, no document built,
    // no file opened and no print path stored.
    QVERIFY(creator.chosenFile().isEmpty());
    QVERIFY(creator.modes.isEmpty());
    QVERIFY(desktop->urls.isEmpty());
    QVERIFY(JorvProps::getString("PrintPath").isEmpty());
}

void TestDocCreator::readOnlyFolderRefused()
{
    // A folder of an ordinary user's own that takes no new file, which
    // stops that user.
    OrdinaryUser user;
    // The folder lies in the ordinary user's own, so that this user can reach it after the switch.
    const QString folder = user.folder() + QStringLiteral("/readonly");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(OrdinaryUser::give(folder));
    // Mode 0555 allows reading and entering but not writing. It does not stop root, which is why
    // the export below has to run as an ordinary user.
    QVERIFY(setFolderMode(folder, 0555));
    TableCreator creator(db);
    chooseFile(*prompts, QDir(folder).filePath(QStringLiteral("a.pdf")), QStringLiteral("PDF"));
    // The switch comes last, when folder, creator and file choice are ready. Where it is not
    // possible the test is skipped, as the mode alone would prove nothing.
    if (!user.become())
        QSKIP(qPrintable(user.whyNot()));
    creator.pdf();
    // Switched back before the checks, because a failing check leaves the method at once and the
    // rest of the run would go on as the other user.
    user.back();
    QVERIFY(!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("a.pdf"))));
    QCOMPARE(prompts->prompts.size(), 1);
    QCOMPARE(prompts->prompts[0].title, QStringLiteral("Dir"));
    QVERIFY(creator.modes.isEmpty());
    QVERIFY(desktop->urls.isEmpty());
}

void TestDocCreator::header_data()
{
    // Layout 0 is the table with a logo on either side, 1 the centred paragraph with a banner. In
    // content, 2 shows the name alone, 5 title and place without the name, 7 all three and 0
    // nothing.
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("content");
    QTest::addColumn<int>("bannerLayout");
    QTest::addColumn<QSize>("left");
    QTest::addColumn<QSize>("right");
    QTest::addColumn<QSize>("banner");
    QTest::addColumn<QString>("html");

    const QString title = "<H2>Startliste</H2>";
    // The name is expected escaped; unescaped, "<A>" would be read as a tag and vanish from the
    // page.
    const QString name = "<big>Cup &lt;A&gt;</big>\n";
    const QString place = "<big>Halle&nbsp;&nbsp;&nbsp;&nbsp;14.03.2026</big>\n";
    // The places %1 and %2 take the left and the right logo. The cells stay in the table without
    // logos, so the middle column keeps its 60 percent.
    const QString table = "<table width=\"100%\">\n<tr><td width=\"20%\" align=\"left\">\n%1"
                          "</td><td width=\"60%\" align=\"center\" valign=\"middle\">\n"
                          + title + name + "<br>" + place + "</td><td width=\"20%\" align=\"right\">\n%2"
                          "</td></tr></table>\n";
    QTest::newRow("table without logos") << 0 << 7 << 1 << QSize() << QSize() << QSize() << table.arg("", "");
    // Logos are set to a height of 64 with their proportions kept: 300 x 128 becomes 300 * 64 /
    // 128 = 150 wide, and 100 x 100 becomes 64 x 64.
    QTest::newRow("table with both logos")
        << 0 << 7 << 1 << QSize(300, 128) << QSize(100, 100) << QSize()
        << table.arg("<img src=\"logo_left.png\" width=\"150\" height=\"64\">",
                     "<img src=\"logo_right.png\" width=\"64\" height=\"64\">");
    QTest::newRow("banner layout, nothing shown") << 1 << 0 << 1 << QSize() << QSize() << QSize()
                                                  << QString("<p align=\"center\">\n</p>");
    // The banner is brought to a height of 64 as well: 1460 * 64 / 200 = 467.2, written as 467.
    // Name and place share a line here, parted by four non-breaking blanks.
    QTest::newRow("banner scaled, every line")
        << 1 << 7 << 1 << QSize() << QSize() << QSize(1460, 200)
        << "<p align=\"center\">\n<img src=\"logo_banner.png\" width=\"467\" height=\"64\">" + title + name
               + "&nbsp;&nbsp;&nbsp;&nbsp;" + place + "</p>";
    // With banner layout 0 no width or height is written, so the picture keeps its own size.
    // Without the name, the four blanks before the place go too.
    QTest::newRow("banner at its own size, title and place")
        << 1 << 5 << 0 << QSize() << QSize() << QSize(1460, 200)
        << "<p align=\"center\">\n<img src=\"logo_banner.png\" >" + title + place + "</p>";
    QTest::newRow("name only") << 1 << 2 << 1 << QSize() << QSize() << QSize()
                               << "<p align=\"center\">\n" + name + "</p>";
}

void TestDocCreator::header()
{
    QFETCH(int, layout);
    QFETCH(int, content);
    QFETCH(int, bannerLayout);
    QFETCH(QSize, left);
    QFETCH(QSize, right);
    QFETCH(QSize, banner);
    QFETCH(QString, html);
    QVERIFY(JorvProps::setHeaderLayout(layout));
    QVERIFY(JorvProps::setHeaderContent(content));
    QVERIFY(JorvProps::setBannerLayout(bannerLayout));
    const QList<QSize> logos = {left, right, banner};
    // The index is the number of the logo in the settings: 0 left, 1 right, 2 banner. A default
    // QSize is invalid and means that this logo is not set.
    for (int n = 0; n < logos.size(); ++n) {
        if (logos[n].isValid())
            QVERIFY(JorvProps::setHeaderLogo(n, filled(logos[n], Qt::red)));
    }

    TableCreator creator(db);
    // Must be there before createHeader(), because headerHtml() finds the header among the
    // messages logged during that call.
    DebugLog log;
    creator.createHeader();
    // The pictures are referred to where the program wrote them.
    QString written = headerHtml(log);
    // The first group takes the folder, the second the file name. The folder differs from run to
    // run, so it is checked on its own and then cut out before the comparison.
    static const QRegularExpression source(QStringLiteral("src=\"([^\"]*)/(logo_[a-z]+\\.png)\""));
    for (QRegularExpressionMatchIterator it = source.globalMatch(written); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QVERIFY(QFileInfo::exists(match.captured(1) + QLatin1Char('/') + match.captured(2)));
        // The program must not leave its pictures in the folder it was started from.
        QVERIFY(QFileInfo(match.captured(1)).absoluteFilePath() != QDir::currentPath());
    }
    // Only the file name is kept, as in src="logo_left.png", which is the form the expected texts
    // use.
    written.replace(source, QStringLiteral("src=\"\\2\""));
    QCOMPARE(written, html);
    // Upright page; landscapePages() expects the same two numbers the other way round.
    QCOMPARE(creator.headerDocument().pageSize(), QSizeF(535, 782));
    QCOMPARE(creator.headerDocument().defaultFont().pointSize(), 10);
}

void TestDocCreator::headerLogosOutsideWorkFolder()
{
    // Two colours, so that the left and the right logo can be told apart on the printed page.
    QVERIFY(JorvProps::setHeaderLogo(0, filled(QSize(150, 64), Qt::red)));
    QVERIFY(JorvProps::setHeaderLogo(1, filled(QSize(150, 64), Qt::green)));
    // Taken before the creator is made: building and printing together must not add a file to the
    // working folder.
    const QStringList before = workFolderEntries();
    TableCreator creator(db);
    creator.create();
    PreviewPrinter printer;
    creator.print(&printer);
    QCOMPARE(workFolderEntries(), before);

    QCOMPARE(printer.pages().size(), 2);
    // The first page was recorded as a picture and is replayed on an image of the printer's size.
    // It starts out white, so red or green can only come from the logos.
    QImage page(printer.width(), printer.height(), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawPicture(0, 0, *printer.pages().first());
    // The painter is ended before the image is read, so that the drawing is complete.
    painter.end();
    bool red = false;
    bool green = false;
    // Only the top quarter is searched, where the header stands: red must show in the left half
    // and green in the right. This proves that the pictures were found when printing, not just
    // referred to.
    for (int y = 0; y < page.height() / 4; ++y) {
        for (int x = 0; x < page.width(); ++x) {
            red = red || (x < page.width() / 2 && page.pixel(x, y) == qRgb(255, 0, 0));
            green = green || (x >= page.width() / 2 && page.pixel(x, y) == qRgb(0, 255, 0));
        }
    }
    QVERIFY(red);
    QVERIFY(green);
}

void TestDocCreator::landscapePages()
{
    TableCreator creator(db);
    // The value 1 is QPageLayout::Landscape; header, body, RTF file and printer all have to follow
    // it.
    creator.setOrientation(1);
    const QDir folder(freshFolder());
    const QString rtf = folder.filePath(QStringLiteral("quer.rtf"));
    chooseFile(*prompts, rtf, QStringLiteral("RichText"));
    creator.word();
    QCOMPARE(creator.headerDocument().pageSize(), QSizeF(782, 535));
    QCOMPARE(creator.bodyDocument().pageSize(), QSizeF(782, 535));
    // RTF measures in twentieths of a point: 16840 / 20 = 842 and 11900 / 20 = 595, which is A4
    // lying on its side.
    QVERIFY(contentOf(rtf).contains("\\paperw16840\\paperh11900"));

    chooseFile(*prompts, folder.filePath(QStringLiteral("quer.csv")), QStringLiteral("CSV"));
    creator.excel();
    // For the spreadsheet the body's page is given in inches, the long side of A4 being 297 / 25.4
    // = 11.69. The size left over from the text export must not remain.
    QCOMPARE(creator.bodyDocument().pageSize(), QSizeF(11.69, 8.26));

    PageRecorder printer;
    // The orientation is taken from the creator and set on the printer that is passed in.
    creator.print(&printer);
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
}

void TestDocCreator::headerOnPaper_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("asWritten");  // the header in the sizes it is written in
    const int portrait = QPageLayout::Portrait;
    const int landscape = QPageLayout::Landscape;
    // Both header layouts run through the same five papers, which gives ten rows.
    for (int form : {0, 1}) {
        const char* layoutName = form == 0 ? "table" : "banner";
        QTest::addRow("%s, A4", layoutName) << form << int(QPageSize::A4) << portrait << true;
        QTest::addRow("%s, A5", layoutName) << form << int(QPageSize::A5) << portrait << true;
        QTest::addRow("%s, A5 landscape", layoutName) << form << int(QPageSize::A5) << landscape << true;
        // The table's middle column wraps the lines on A6 upright, the
        // banner's paragraph over the page's width does not.
        QTest::addRow("%s, A6", layoutName) << form << int(QPageSize::A6) << portrait << (form == 1);
        // Here the height is what runs short: 105 mm less two margins of at least 10 mm leave 85
        // mm, and a fifth of that is 17 mm. Both layouts have to shrink.
        QTest::addRow("%s, A6 landscape", layoutName) << form << int(QPageSize::A6) << landscape << false;
    }
}

// The page header of a competition with a long name and place, printed on
// A4, A5 and A6: the date after the place is drawn whole, and every word of
// the header (a line may end after a hyphen); the header takes no more
// than a fifth of the page: at its sizes where it does so (A4, A5), else set
// smaller, no smaller than the paper allows.
void TestDocCreator::headerOnPaper()
{
    QFETCH(int, layout);
    QFETCH(int, paper);
    QFETCH(int, orientation);
    QFETCH(bool, asWritten);
    QVERIFY(JorvProps::setHeaderLayout(layout));
    QVERIFY(JorvProps::setHeaderContent(7));
    Competition cup;
    // The competition made by init() is changed and not a second one added, as the creator reads
    // number 1; this has to happen before the header is built.
    QVERIFY(db->getWettkampf(cup, 1));
    cup.Name = QStringLiteral("Internationaler Hallenradsport-Pokal der Jugend 2026");
    cup.Ort = QStringLiteral("Sankt Georgen im Schwarzwald");
    cup.date = QDate(2026, 12, 12);
    QVERIFY(db->updateCompetition(cup));
    TableCreator creator(db);
    creator.setOrientation(orientation);
    creator.create();
    PageRecorder printed;
    // The paper is set before printing, because the header is fitted to it while the pages are
    // made.
    printed.setPageSize(QPageSize(QPageSize::PageSizeId(paper)));
    DebugLog quiet;
    static_cast<DocCreator&>(creator).print(&printed);
    QVERIFY(!printed.pages.isEmpty());

    // The header's texts: those above the table's head.
    const QList<PageRecorder::Text>& page = printed.pages.first();
    // The table's head cell "Name" marks where the header ends. A text is recorded at its base
    // line, so its ascent is taken off to get the upper edge.
    qreal tableTop = 0;
    for (const PageRecorder::Text& text : page) {
        if (text.text == QLatin1String("Name"))
            tableTop = text.at.y() - text.ascent;
    }
    // Guards the checks below: with no table found, the limit would be 0 and the header would seem
    // empty.
    QVERIFY(tableTop > 0);
    QStringList words;
    qreal headerTop = 1e9;
    qreal headerBottom = 0;
    // The largest type tells whether the header was shrunk: above 14 points it stands as written,
    // below that it was set smaller.
    qreal largest = 0;
    for (const PageRecorder::Text& text : page) {
        if (text.at.y() > tableTop)
            continue;
        words += wordsAtHyphens(text.text);
        headerTop = std::min(headerTop, text.at.y() - text.ascent);
        headerBottom = std::max(headerBottom, text.at.y() + text.descent);
        largest = std::max(largest, printed.printedPoints(text));
    }
    // The expected words go through the same splitting as the printed ones, so a line break at a
    // hyphen or a blank does no harm, while a word cut in the middle is reported.
    for (const QString& word : wordsAtHyphens(cup.Name + QLatin1Char(' ') + cup.Ort + QStringLiteral(" 12.12.2026")))
        QVERIFY2(words.contains(word), qPrintable(word + QStringLiteral(" in ") + words.join(QLatin1Char('|'))));
    const QStringList small = printed.belowTypeFloor();
    QVERIFY2(small.isEmpty(), qPrintable(small.join(QStringLiteral(", "))));
    // The title is the header's largest type: an h2 of 10 points' text.
    QVERIFY2(asWritten == (largest > 14), qPrintable(QString::number(largest)));
    const QPageLayout paperLayout = printed.pageLayout();
    // At least 10 mm are counted at the top and at the bottom, even if the printer's own margins
    // are smaller. A4 upright thus leaves at most 277 mm, and the header at most 55.4 mm of it.
    const qreal margins = std::max(10.0, paperLayout.margins(QPageLayout::Millimeter).top())
                          + std::max(10.0, paperLayout.margins(QPageLayout::Millimeter).bottom());
    const qreal contentHeight = (paperLayout.fullRect(QPageLayout::Millimeter).height() - margins) / 25.4
                                * printed.resolution();
    QVERIFY2(headerBottom - headerTop <= contentHeight / 5,
             qPrintable(QStringLiteral("%1 of %2").arg(headerBottom - headerTop).arg(contentHeight)));
}

// What the user meets before a wide table is printed: no prompt, a question that offers to turn
// the paper, or a message that nothing can be printed. The value travels as an int through the
// test data and is cast back in narrowPaper().
enum class Asked { Nothing, TurnOffered, Refused };

void TestDocCreator::narrowPaper_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("orientation");  // the creator's
    QTest::addColumn<int>("asked");
    QTest::addColumn<bool>("turn");        // the answer to the offer
    QTest::addColumn<int>("printed");      // -1: nothing printed, else the paper's orientation
    const int portrait = QPageLayout::Portrait;
    const int landscape = QPageLayout::Landscape;
    // The column counts are chosen for A6: 6 columns fit upright, 18 only on the turned paper and
    // 40 neither way.
    QTest::newRow("readable upright") << 6 << portrait << int(Asked::Nothing) << false << portrait;
    QTest::newRow("readable turned, turned") << 18 << portrait << int(Asked::TurnOffered) << true << landscape;
    QTest::newRow("readable turned, called off") << 18 << portrait << int(Asked::TurnOffered) << false << -1;
    // The same 18 columns raise no question if the creator asks for landscape from the start,
    // because the paper already lies the right way.
    QTest::newRow("landscape creator, turned upright") << 18 << landscape << int(Asked::Nothing) << false
                                                      << landscape;
    QTest::newRow("readable neither way") << 40 << portrait << int(Asked::Refused) << false << -1;
}

// A list whose columns A6 upright cannot hold readably, not even in the
// smallest type A6 allows: the user is asked before anything is printed
// and offered the paper turned where that holds it, or told why nothing is
// printed; what is printed keeps every value and head whole on the paper.
void TestDocCreator::narrowPaper()
{
    QFETCH(int, columns);
    QFETCH(int, orientation);
    QFETCH(int, asked);
    QFETCH(bool, turn);
    QFETCH(int, printed);
    WideTableCreator creator(db, columns);
    creator.setOrientation(orientation);
    // Action 0 is the button that turns the paper. In the rows without a prompt the queued cancel
    // is simply not used.
    if (turn)
        prompts->queueAction(0);
    else
        prompts->queueAnswer(QMessageBox::Cancel);
    PageRecorder recorder;
    recorder.setPageSize(QPageSize(QPageSize::A6));
    // Needed here, since printing to a given printer does not build the document.
    creator.create();
    DebugLog quiet;
    static_cast<DocCreator&>(creator).print(&recorder);

    switch (Asked(asked)) {
    case Asked::Nothing:
        QVERIFY(prompts->prompts.isEmpty());
        break;
    case Asked::TurnOffered:
        QCOMPARE(prompts->prompts.size(), 1);
        QCOMPARE(prompts->prompts[0].kind, UserPrompt::Question);
        // There is a single action besides calling off; the text has to name both the list and the
        // paper, so that the user knows what does not fit.
        QCOMPARE(prompts->prompts[0].actions.size(), 1);
        QCOMPARE(prompts->prompts[0].actions[0].text, QStringLiteral("Gedreht drucken"));
        QVERIFY2(prompts->prompts[0].text.contains(QStringLiteral("<b>Punkteliste</b> passen auf A6 hochkant")),
                 qPrintable(prompts->prompts[0].text));
        break;
    case Asked::Refused:
        QCOMPARE(prompts->prompts.size(), 1);
        // A message and not a question, as there is nothing to choose when neither orientation
        // holds the table.
        QCOMPARE(prompts->prompts[0].kind, UserPrompt::Message);
        QVERIFY2(prompts->prompts[0].text.contains(QStringLiteral("weder hochkant noch quer")),
                 qPrintable(prompts->prompts[0].text));
        QVERIFY(prompts->prompts[0].text.contains(QStringLiteral("Es wurde nichts gedruckt")));
        break;
    }
    // After a cancel or a refusal not even a first page may have been started.
    if (printed < 0) {
        QVERIFY(recorder.pages.isEmpty());
        return;
    }
    QVERIFY(!recorder.pages.isEmpty());
    // After the offer was accepted the printer itself has to be turned, not only the layout of the
    // table.
    QCOMPARE(int(recorder.pageLayout().orientation()), printed);
    const QStringList faults = unreadableTables(creator.bodyDocument(), recorder);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral(", "))));
    // The head of the last column, R18 for 18 columns, is the first thing to be lost when a table
    // runs off the right edge.
    QVERIFY(recorder.pageOf(QStringLiteral("R%1").arg(columns)) >= 0);
}

// The preview asks for its pages again and again: the question comes once
// per paper and orientation while the output runs, and again with the next
// output.
void TestDocCreator::narrowPaperAskedOncePerOutput()
{
    WideTableCreator creator(db, 18);
    int pages = 0;
    // Only one action is queued, although the handler below has the pages made several times.
    prompts->queueAction(0);
    prompts->queueDialog([&pages](QDialog& dialog) {
        auto* preview = qobject_cast<PrintPreview*>(&dialog);
        if (preview) {
            preview->previewWidget()->updatePreview();
            // The paper is changed inside the open preview, as a user would do it; both refreshes
            // that follow use A6 and may ask only once between them.
            preview->printer()->setPageSize(QPageSize(QPageSize::A6));
            preview->previewWidget()->updatePreview();
            preview->previewWidget()->updatePreview();
            pages = preview->previewWidget()->pageCount();
        }
        return int(QDialog::Rejected);
    });
    DebugLog quiet;
    creator.preview();
    QCOMPARE(prompts->prompts.size(), 1);
    QVERIFY(pages > 0);
    QCOMPARE(prompts->prompts[0].kind, UserPrompt::Question);

    // The second output gets a different answer. The answer given before must not carry over, so
    // the question has to come up again.
    prompts->queueAnswer(QMessageBox::Cancel);
    prompts->queueDialog([](QDialog& dialog) {
        if (auto* preview = qobject_cast<PrintPreview*>(&dialog)) {
            preview->printer()->setPageSize(QPageSize(QPageSize::A6));
            preview->previewWidget()->updatePreview();
        }
        return int(QDialog::Rejected);
    });
    creator.preview();
    // The recorder keeps counting across both previews: one question from each.
    QCOMPARE(prompts->prompts.size(), 2);
}

// A PDF the user calls off when told the paper is too narrow is no failed
// export: nothing is written, opened or reported besides the question.
void TestDocCreator::narrowPaperCalledOffExportsNothing()
{
    // With 90 columns the table is too wide for the export's paper in either orientation, so the
    // user gets the message without an offer.
    WideTableCreator creator(db, 90);
    const QString path = QDir(freshFolder()).filePath(QStringLiteral("wide.pdf"));
    chooseFile(*prompts, path, QStringLiteral("PDF"));
    DebugLog quiet;
    creator.pdf();
    QCOMPARE(prompts->prompts.size(), 1);  // why nothing is printed, and nothing else
    QCOMPARE(prompts->prompts[0].kind, UserPrompt::Message);
    QVERIFY(prompts->prompts[0].text.contains(QStringLiteral("Es wurde nichts gedruckt")));
    // The chosen file must not be left behind, not even an empty one, and no critical message as
    // in failedExport() may follow.
    QVERIFY(!QFile::exists(path));
    QVERIFY(desktop->urls.isEmpty());
}

void TestDocCreator::defaultFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");

    // Title, name and year are joined by underscores, and blanks within the name become
    // underscores too.
    QTest::newRow("title, competition and year")
        << "Deutsche Meisterschaft" << QDate(2024, 5, 4) << "Startliste_Deutsche_Meisterschaft_2024";
    // The year is not added a second time if the name already holds it.
    QTest::newRow("year already in the name") << "Cup 2024" << QDate(2024, 5, 4) << "Startliste_Cup_2024";
    // The underscores around the name must not add to those that join the parts; a single one
    // remains at each joint.
    QTest::newRow("runs of underscores") << "_Cup__" << QDate(2024, 5, 4) << "Startliste_Cup_2024";
    // The empty name makes the test use an id that is not in the database; only the title and its
    // underscore are left.
    QTest::newRow("competition missing") << QString() << QDate() << "Startliste_";
}

void TestDocCreator::defaultFileName()
{
    QFETCH(QString, name);
    QFETCH(QDate, date);
    QFETCH(QString, expected);
    // Only competition 1 exists at this point, so 99 stands for a missing one unless a new
    // competition replaces it below.
    int id = 99;
    if (!name.isEmpty()) {
        Competition competition;
        competition.Name = name;
        competition.Ort = QStringLiteral("Ort");
        competition.date = date;
        id = db->insertWettkampf(competition);
        QVERIFY(id > 0);
    }
    TableCreator creator(db, id);
    QCOMPARE(creator.defaultFileName(), expected);
}

JORV_TEST_MAIN(TestDocCreator)

} // namespace tst_doccreator
#include "tst_doccreator.moc"
