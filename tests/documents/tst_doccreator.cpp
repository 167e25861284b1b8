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
#include "pagerecorder.h"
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

#include <unistd.h>

namespace tst_doccreator {

namespace {

// A table creator as the office's lists are: a header from the competition,
// a table and, after a page break, a second page.
class TableCreator : public JorvDocCreator
{
public:
    explicit TableCreator(MeldeListeDB* db, int competition = 1) : JorvDocCreator(db, nullptr, competition) {}

    QString title() override { return QStringLiteral("Startliste"); }
    void create() override
    {
        modes << outputMode;
        if (onCreate)
            onCreate();
        createHeader();
        QFont font = body.defaultFont();
        font.setPointSize(10);
        body.setDefaultFont(font);
        body.setHtml(QStringLiteral("<table width=\"100%\" border=\"1\"><tr><th>Name</th><th>Punkte</th></tr>"
                                    "<tr><td>Anna Berg</td><td align=\"right\">12,50</td></tr></table>")
                     + pageBreakHtml + QStringLiteral("<p>Zweite Seite</p>"));
    }

    QTextDocument& bodyDocument() { return body; }
    QTextDocument& headerDocument() { return header; }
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

// The frame's defaults, nothing overridden.
class PlainCreator : public DocCreator
{
public:
    PlainCreator() : DocCreator(3) {}
    int competition() const { return competitionId; }
    QTextDocument& bodyDocument() { return body; }
};

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QImage filled(const QSize& size, const QColor& color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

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

QStringList workFolderEntries()
{
    return QDir(testWorkDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
}

} // namespace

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
    void defaultFileName_data();
    void defaultFileName();

private:
    PromptRecorder* prompts = nullptr;
    DesktopRecorder* desktop = nullptr;
    MeldeListeDB* db = nullptr;
};

void TestDocCreator::init()
{
    prompts = new PromptRecorder;
    desktop = new DesktopRecorder;
    db = new MeldeListeDB;
    QVERIFY(db->open(tempFilePath(QStringLiteral("entries.ldb")), false));
    JorvProps::setDB(db);
    Competition cup;
    cup.date = QDate(2026, 3, 14);
    cup.Ort = QStringLiteral("Halle");
    cup.Name = QStringLiteral("Cup <A>");
    QCOMPARE(db->insertWettkampf(cup), 1);
}

void TestDocCreator::cleanup()
{
    JorvProps::setDB(nullptr);
    delete db;
    db = nullptr;
    delete desktop;
    desktop = nullptr;
    delete prompts;
    prompts = nullptr;
}

void TestDocCreator::frameDefaults()
{
    PlainCreator creator;
    QCOMPARE(creator.title(), QStringLiteral("Title"));
    QCOMPARE(creator.documentTitle(), QStringLiteral("Title"));
    QCOMPARE(creator.supportedOutputs(), 31);
    QCOMPARE(creator.defaultFileName(), QString());
    QCOMPARE(creator.competition(), 3);
    creator.setCompetition(5);
    QCOMPARE(creator.competition(), 5);

    QWidget parent;
    QWidget* options = creator.optionsWidget(&parent);
    auto* label = qobject_cast<QLabel*>(options);
    QVERIFY(label);
    QVERIFY(label->text().isEmpty());
    QCOMPARE(label->parentWidget(), &parent);
    QCOMPARE(creator.optionsWidget(nullptr), options);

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
        QVERIFY(creator.modes.isEmpty());
    }
    PrintDialogStandIn printer;
    TableCreator creator(db);
    creator.print();
    QCOMPARE(creator.modes, QList<int>({0}));
    QCOMPARE(printer.titles, QStringList{ QStringLiteral("Print Document") });
    QCOMPARE(printer.files.size(), 1);
    QCOMPARE(pdfPageCount(printer.files.first()), 2);

    // The frame's own paint gives one empty page.
    PlainCreator plain;
    plain.print();
    QCOMPARE(printer.files.size(), 2);
    QCOMPARE(pdfPageCount(printer.files.last()), 1);
    QVERIFY(desktop->urls.isEmpty());
    QVERIFY(prompts->prompts.isEmpty());
}

void TestDocCreator::previewPaintsThroughCreator()
{
    TableCreator creator(db);
    int shownPages = -1;
    prompts->queueDialog([&shownPages, &creator](QDialog& dialog) {
        auto* preview = qobject_cast<PrintPreview*>(&dialog);
        if (preview && creator.modes == QList<int>({0})) {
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
    creator.create();
    PageRecorder printer;
    creator.print(&printer);
    QCOMPARE(printer.pages.size(), 1);
    QCOMPARE(printer.texts(0), QStringList({"Gezeichnet"}));

    PrintDialogStandIn standIn;
    creator.print();
    QCOMPARE(creator.modes, QList<int>({0, 0}));
    QCOMPARE(pdfPageCount(standIn.files.value(0)), 1);
}

void TestDocCreator::outputModeBeforeCreate_data()
{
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
    QVERIFY(QMetaObject::invokeMethod(&creator, slot.toLatin1().constData()));
    QCOMPARE(creator.modes, QList<int>({mode}));
    QCOMPARE(desktop->urls, QList<QUrl>({QUrl::fromLocalFile(path)}));
    QVERIFY(QFileInfo(path).size() > 0);
    QVERIFY(prompts->prompts.isEmpty());
}

void TestDocCreator::exportFormats_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("start");

    // CSV has no mark of its own: its first line with text.
    const QByteArray csv = "\nName;Punkte;\n";
    QTest::newRow("no suffix under CSV") << "excel" << "CSV" << "liste" << "liste.csv" << csv;
    QTest::newRow("capital CSV under xlsx") << "excel" << "Excel 2007" << "liste.CSV" << "liste.CSV" << csv;
    QTest::newRow("txt under xlsx") << "excel" << "Excel 2007" << "liste.txt" << "liste.txt.xlsx" << QByteArray("PK");
    QTest::newRow("no suffix under xls") << "excel" << "Excel 2003" << "liste" << "liste.xls"
                                         << QByteArray("\xd0\xcf\x11\xe0");
    QTest::newRow("no suffix under RTF") << "word" << "RichText" << "brief" << "brief.rtf" << QByteArray("{\\rtf1");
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
    chooseFile(*prompts, folder.filePath(typed), filter, &seen);
    QVERIFY(QMetaObject::invokeMethod(&creator, slot.toLatin1().constData()));

    const QString path = folder.filePath(written);
    QCOMPARE(creator.chosenFile(), path);
    const QByteArray content = contentOf(path);
    QVERIFY2(start.startsWith('\n') ? content.contains(start) : content.startsWith(start), content.left(40).constData());
    QCOMPARE(desktop->urls, QList<QUrl>({QUrl::fromLocalFile(path)}));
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
    REQUIRE_ORACLE(Oracle::haveLibreOffice(), "LibreOffice");
    TableCreator creator(db);
    const QString path = QDir(freshFolder()).filePath(QStringLiteral("brief.odt"));
    chooseFile(*prompts, path, QStringLiteral("Office"));
    creator.word();
    const QStringList text = Oracle::libreOfficeConvert({path}, QStringLiteral("txt:Text"));
    const QString shown = QString::fromUtf8(contentOf(text.first()));
    QVERIFY2(shown.contains(QStringLiteral("Anna Berg")) && shown.contains(QStringLiteral("Zweite Seite")),
             qPrintable(shown));
}

void TestDocCreator::htmlExportThenRebuilt()
{
    TableCreator creator(db);
    creator.setFooter(QStringLiteral("Fußtext"));
    const QDir folder(freshFolder());
    chooseFile(*prompts, folder.filePath(QStringLiteral("liste.html")), QStringLiteral("HTML"));
    creator.word();
    const QString exported = creator.bodyDocument().toPlainText();
    QVERIFY(exported.indexOf(QStringLiteral("Startliste")) < exported.indexOf(QStringLiteral("Anna Berg")));
    QVERIFY(exported.indexOf(QStringLiteral("Anna Berg")) < exported.indexOf(QStringLiteral("Fußtext")));
    const QString html = QString::fromUtf8(contentOf(creator.chosenFile()));
    QVERIFY(html.contains(QStringLiteral("Startliste")) && html.contains(QStringLiteral("Fußtext")));

    const QString csv = folder.filePath(QStringLiteral("liste.csv"));
    chooseFile(*prompts, csv, QStringLiteral("CSV"));
    creator.excel();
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
    creator.onCreate = [folder] { QDir(folder).removeRecursively(); };
    const QString path = QDir(folder).filePath(name);
    chooseFile(*prompts, path, filter);
    QVERIFY(QMetaObject::invokeMethod(&creator, slot.toLatin1().constData()));

    QCOMPARE(creator.modes.size(), 1);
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
    QTest::newRow("closed") << int(QMessageBox::Cancel) << false;
    QTest::newRow("replaced") << int(QMessageBox::Yes) << true;
}

void TestDocCreator::overwrite()
{
    QFETCH(int, answer);
    QFETCH(bool, replaced);
    const QString path = QDir(freshFolder()).filePath(QStringLiteral("brief.rtf"));
    QVERIFY(writeTestFile(path, "alt\r\n"));
    TableCreator creator(db);
    chooseFile(*prompts, path, QStringLiteral("RichText"));
    prompts->queueAnswer(answer);
    creator.word();

    QCOMPARE(prompts->prompts.size(), 1);
    const UserPrompt& question = prompts->prompts[0];
    QCOMPARE(question.title, QStringLiteral("Datei existiert"));
    QCOMPARE(question.text, QStringLiteral("brief.rtf already exists.\nDo you want to replace it?"));
    QCOMPARE(question.buttons, int(QMessageBox::Yes | QMessageBox::No));
    QCOMPARE(question.defaultButton, int(QMessageBox::No));
    QCOMPARE(question.icon, int(QMessageBox::Warning));
    if (replaced) {
        QVERIFY(contentOf(path).startsWith("{\\rtf1"));
        QCOMPARE(desktop->urls.size(), 1);
    } else {
        QCOMPARE(contentOf(path), QByteArray("alt\r\n"));
        QVERIFY(creator.modes.isEmpty());
        QVERIFY(desktop->urls.isEmpty());
    }
}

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
    QCOMPARE(first.folder, QDir::currentPath());
    QCOMPARE(QFileInfo(first.proposed).absoluteFilePath(), QDir::current().filePath(QStringLiteral("Startliste_Cup_A_2026")));
    QCOMPARE(JorvProps::getString("PrintPath"), folder);

    FileChoice second;
    chooseFile(*prompts, QDir(testWorkDir()).filePath(QStringLiteral("b.pdf")), QStringLiteral("PDF"), &second);
    creator.pdf();
    QCOMPARE(second.folder, folder);
    QCOMPARE(JorvProps::getString("PrintPath"), testWorkDir());
    QCOMPARE(desktop->urls.size(), 2);
}

void TestDocCreator::printPathTheStoreRefuses_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("stored");
    QTest::newRow("1023 bytes") << 1023 << true;
    QTest::newRow("1024 bytes") << 1024 << false;
}

// The export goes on whether or not its folder could be kept.
void TestDocCreator::printPathTheStoreRefuses()
{
    QFETCH(int, bytes);
    QFETCH(bool, stored);
    const QString folder = folderOfPathBytes(bytes);
    QVERIFY(!folder.isEmpty());
    QVERIFY(JorvProps::setString("PrintPath", testWorkDir()));
    TableCreator creator(db);
    const QString path = folder + QStringLiteral("/a.pdf");
    chooseFile(*prompts, path, QStringLiteral("PDF"));
    creator.pdf();

    QCOMPARE(creator.chosenFile(), path);
    QCOMPARE(desktop->urls, QList<QUrl>({QUrl::fromLocalFile(path)}));
    QCOMPARE(JorvProps::getString("PrintPath"), stored ? folder : testWorkDir());
    if (stored) {
        QVERIFY(prompts->prompts.isEmpty());
        return;
    }
    QCOMPARE(prompts->prompts.size(), 1);
    QCOMPARE(prompts->prompts[0].text,
             QStringLiteral("Die Einstellung <b>Exportverzeichnis</b> wurde <b>nicht gespeichert</b>.<br><br>Der Text "
                            "ist mit 1024 Bytes zu lang und wird nicht gespeichert (höchstens 1023 Bytes; ein Umlaut "
                            "zählt zwei)."));
    QCOMPARE(prompts->prompts[0].icon, int(QMessageBox::Warning));
}

void TestDocCreator::missingFolderRefused()
{
    TableCreator creator(db);
    const QString path = QDir(testWorkDir()).filePath(QStringLiteral("missing/a.rtf"));
    chooseFile(*prompts, path, QStringLiteral("RichText"));
    creator.word();
    QCOMPARE(prompts->prompts.size(), 1);
    QCOMPARE(prompts->prompts[0].title, QStringLiteral("Dir"));
    QCOMPARE(prompts->prompts[0].text,
             QStringLiteral("Das Verzeichnis ist <b>schreibgeschützt</b>.<br>Die Datei kann nicht angelegt werden!"));
    QCOMPARE(prompts->prompts[0].icon, int(QMessageBox::Warning));
    QVERIFY(creator.chosenFile().isEmpty());
    QVERIFY(creator.modes.isEmpty());
    QVERIFY(desktop->urls.isEmpty());
    QVERIFY(JorvProps::getString("PrintPath").isEmpty());
}

void TestDocCreator::readOnlyFolderRefused()
{
    if (geteuid() == 0)
        QSKIP("root may write into a read-only folder; the missing folder covers the refusal");
    const QString folder = QDir(testWorkDir()).filePath(QStringLiteral("readonly"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    TableCreator creator(db);
    chooseFile(*prompts, QDir(folder).filePath(QStringLiteral("a.pdf")), QStringLiteral("PDF"));
    creator.pdf();
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(prompts->prompts.size(), 1);
    QCOMPARE(prompts->prompts[0].title, QStringLiteral("Dir"));
    QVERIFY(creator.modes.isEmpty());
    QVERIFY(desktop->urls.isEmpty());
}

void TestDocCreator::header_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("content");
    QTest::addColumn<int>("bannerLayout");
    QTest::addColumn<QSize>("left");
    QTest::addColumn<QSize>("right");
    QTest::addColumn<QSize>("banner");
    QTest::addColumn<QString>("html");

    const QString title = "<H2>Startliste</H2>";
    const QString name = "<big>Cup &lt;A&gt;</big>\n";
    const QString place = "<big>Halle&nbsp;&nbsp;&nbsp;&nbsp;14.03.2026</big>\n";
    const QString table = "<table width=\"100%\">\n<tr><td width=\"20%\" align=\"left\">\n%1"
                          "</td><td width=\"60%\" align=\"center\" valign=\"middle\">\n"
                          + title + name + "<br>" + place + "</td><td width=\"20%\" align=\"right\">\n%2"
                          "</td></tr></table>\n";
    QTest::newRow("table without logos") << 0 << 7 << 1 << QSize() << QSize() << QSize() << table.arg("", "");
    QTest::newRow("table with both logos")
        << 0 << 7 << 1 << QSize(300, 128) << QSize(100, 100) << QSize()
        << table.arg("<img src=\"logo_left.png\" width=\"150\" height=\"64\">",
                     "<img src=\"logo_right.png\" width=\"64\" height=\"64\">");
    QTest::newRow("banner layout, nothing shown") << 1 << 0 << 1 << QSize() << QSize() << QSize()
                                                  << QString("<p align=\"center\">\n</p>");
    QTest::newRow("banner scaled, every line")
        << 1 << 7 << 1 << QSize() << QSize() << QSize(1460, 200)
        << "<p align=\"center\">\n<img src=\"logo_banner.png\" width=\"467\" height=\"64\">" + title + name
               + "&nbsp;&nbsp;&nbsp;&nbsp;" + place + "</p>";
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
    for (int n = 0; n < logos.size(); ++n) {
        if (logos[n].isValid())
            QVERIFY(JorvProps::setHeaderLogo(n, filled(logos[n], Qt::red)));
    }

    TableCreator creator(db);
    DebugLog log;
    creator.createHeader();
    // The pictures are referred to where the program wrote them.
    QString written = headerHtml(log);
    static const QRegularExpression source(QStringLiteral("src=\"([^\"]*)/(logo_[a-z]+\\.png)\""));
    for (QRegularExpressionMatchIterator it = source.globalMatch(written); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QVERIFY(QFileInfo::exists(match.captured(1) + QLatin1Char('/') + match.captured(2)));
        QVERIFY(QFileInfo(match.captured(1)).absoluteFilePath() != QDir::currentPath());
    }
    written.replace(source, QStringLiteral("src=\"\\2\""));
    QCOMPARE(written, html);
    QCOMPARE(creator.headerDocument().pageSize(), QSizeF(535, 782));
    QCOMPARE(creator.headerDocument().defaultFont().pointSize(), 10);
}

void TestDocCreator::headerLogosOutsideWorkFolder()
{
    QVERIFY(JorvProps::setHeaderLogo(0, filled(QSize(150, 64), Qt::red)));
    QVERIFY(JorvProps::setHeaderLogo(1, filled(QSize(150, 64), Qt::green)));
    const QStringList before = workFolderEntries();
    TableCreator creator(db);
    creator.create();
    PreviewPrinter printer;
    creator.print(&printer);
    QCOMPARE(workFolderEntries(), before);

    QCOMPARE(printer.pages().size(), 2);
    QImage page(printer.width(), printer.height(), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawPicture(0, 0, *printer.pages().first());
    painter.end();
    bool red = false;
    bool green = false;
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
    creator.setOrientation(1);
    const QDir folder(freshFolder());
    const QString rtf = folder.filePath(QStringLiteral("quer.rtf"));
    chooseFile(*prompts, rtf, QStringLiteral("RichText"));
    creator.word();
    QCOMPARE(creator.headerDocument().pageSize(), QSizeF(782, 535));
    QCOMPARE(creator.bodyDocument().pageSize(), QSizeF(782, 535));
    QVERIFY(contentOf(rtf).contains("\\paperw16840\\paperh11900"));

    chooseFile(*prompts, folder.filePath(QStringLiteral("quer.csv")), QStringLiteral("CSV"));
    creator.excel();
    QCOMPARE(creator.bodyDocument().pageSize(), QSizeF(11.69, 8.26));

    PageRecorder printer;
    creator.print(&printer);
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
}

void TestDocCreator::defaultFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");

    QTest::newRow("title, competition and year")
        << "Deutsche Meisterschaft" << QDate(2024, 5, 4) << "Startliste_Deutsche_Meisterschaft_2024";
    QTest::newRow("year already in the name") << "Cup 2024" << QDate(2024, 5, 4) << "Startliste_Cup_2024";
    QTest::newRow("runs of underscores") << "_Cup__" << QDate(2024, 5, 4) << "Startliste_Cup_2024";
    QTest::newRow("competition missing") << QString() << QDate() << "Startliste_";
}

void TestDocCreator::defaultFileName()
{
    QFETCH(QString, name);
    QFETCH(QDate, date);
    QFETCH(QString, expected);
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
