/*
 * Turns a creator's rich-text body, header and footer into printed pages, a preview or an exported
 * file. Exports first settle fileName through getFileName() and print() first asks for the
 * printer; every output then sets outputMode and calls build(), which runs create() and succeeds
 * if refusal is still empty. Print, preview and PDF meet in print(QPrinter*), which hands a filled
 * body to JorvDocPrinter and sends an empty one to paint(); the other exports pick their writer by
 * the suffix of fileName. The steps share their state through members, so their order matters:
 * printRefused, for instance, tells something about a PDF after print(QPrinter*) has run.
 */
#include "doccreator.h"

#include "core/basetext.h"
#include "core/helpers.h"
#include "core/jorvdb.h"
#include "core/usermessages.h"
#include "frame/settingwarning.h"
#include "jorvcsvwriter.h"
#include "jorvdocprinter.h"
#include "jorvexcelwriter.h"
#include "jorvhtmlwriter.h"
#include "jorvrtfwriter.h"
#include "model/competition.h"
#include "printpreview.h"
#include "sheets/printdialogseam.h"
#include "sheets/typefloor.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocumentWriter>
#include <QUrl>

const QSizeF a4PointSize = QPageSize::size(QPageSize::A4, QPageSize::Point);
const QString pageBreakHtml = QStringLiteral("\n<p style='page-break-before:always'>\n");

namespace {

const char* const printPathKey = "PrintPath";
const int replaceQuestionText = 85;

// The suffixes a name filter offers: the text after its first "(", without
// "*", "." and ")", split at blanks.
QStringList suffixesOf(const QString& filter)
{
    // "Excel 2003   - xls( *.xls  )" gives the one suffix "xls". Without a "(" indexOf() answers
    // -1, the cut starts at 0 and the whole text is split.
    QString patterns = filter.mid(filter.indexOf(QLatin1Char('(')) + 1);
    patterns.remove(QLatin1Char('*'));
    patterns.remove(QLatin1Char('.'));
    patterns.remove(QLatin1Char(')'));
    return patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Any value other than 1 counts as portrait.
QPageLayout::Orientation pageOrientation(int orientation)
{
    return orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// Writes a header picture into the program's own temporary folder (never
// into the working folder); its path, or an empty text when it could not be
// written.
QString headerPicture(const QImage& image, const char* name)
{
    // Made on the first call and kept until the program ends, because the header refers to its
    // pictures by path and is read again long after setHeader() returned. A picture saved under
    // the same name replaces the earlier one.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/kavo-header-XXXXXX"));
    if (!folder.isValid()) {
        qWarning("DocCreator: no folder for the header pictures: %s", qPrintable(folder.errorString()));
        return QString();
    }
    const QString path = folder.filePath(QLatin1String(name));
    if (!image.save(path, "PNG")) {
        qWarning("DocCreator: header picture %s not written", qPrintable(path));
        return QString();
    }
    return path;
}

QString imageTag(const QString& path, const QSize& size)
{
    return QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\">")
        .arg(path.toHtmlEscaped())
        .arg(size.width())
        .arg(size.height());
}

// The image tag of a logo scaled into the box, or nothing without a logo.
QString logoTag(const QImage& logo, const char* name, const QSize& box)
{
    if (logo.isNull())
        return QString();
    const QString path = headerPicture(logo, name);
    if (path.isEmpty())
        return QString();
    // The file keeps the logo at full size; the scaled copy serves to work out width and height.
    // In a box of 150 by 64 a logo of 300 by 300 is shown as 64 by 64, and a small one of 100 by
    // 50 grows to 128 by 64.
    return imageTag(path, logo.scaled(box, Qt::KeepAspectRatio, Qt::FastTransformation).size());
}

} // namespace

DocCreator::DocCreator(int competitionId) : competitionId(competitionId) {}

DocCreator::~DocCreator() = default;

// ---- virtual slots ---------------------------------------------------------

void DocCreator::setCompetition(int id)
{
    competitionId = id;
}

QString DocCreator::title()
{
    return QStringLiteral("Title");
}

QWidget* DocCreator::optionsWidget(QWidget* parent)
{
    // options is a QPointer and turns null when the parent deletes the label, so the next call
    // makes a new one instead of returning a dangling pointer. While the label lives, the parent
    // of a later call is ignored.
    if (!options)
        options = new QLabel(QString(), parent);
    return options;
}

int DocCreator::supportedOutputs()
{
    return PrintOutput | PreviewOutput | PdfOutput | ExcelOutput | WordOutput;
}

QString DocCreator::defaultFileName()
{
    return QString();
}

QString DocCreator::documentTitle()
{
    return title();
}

void DocCreator::create()
{
    // The body left empty is what makes print(QPrinter*) turn to paint().
    body.clear();
}

bool DocCreator::paint(QPainter*)
{
    return false;
}

// ---- outputs ---------------------------------------------------------------

void DocCreator::print()
{
    narrowPaperAnswers.clear();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(pageOrientation(orientation));
    if (!askPrintDialog(&printer, nullptr, tr("Print Document")))
        return;
    // Set before build(), because create() runs in there and a creator can shape its document by
    // the mode.
    outputMode = 0;
    if (!build())
        return;
    print(&printer);
}

void DocCreator::preview()
{
    narrowPaperAnswers.clear();
    PrintPreview dialog(nullptr, Qt::WindowFlags());
    // The body is built once, below; each request of the preview for pages then runs
    // print(QPrinter*) on that same body. The overload has to be named, since print() without
    // arguments is a slot too.
    connect(&dialog, &PrintPreview::paintRequested, this, QOverload<QPrinter*>::of(&DocCreator::print));
    outputMode = 0;
    if (!build())
        return;
    runDialog(dialog);
}

void DocCreator::print(QPrinter* printer)
{
    if (!printer)
        return;
    // The date printed is today's in the zone of the system as it is now.
    followSystemTimeZone();
    // Set again although the callers may have done so: create() can have changed orientation since
    // then. It also means that the creator's orientation replaces one picked in the print dialog.
    printer->setPageOrientation(pageOrientation(orientation));
    // Reset for each run, so that pdf() learns about this print and not about an earlier one.
    printRefused = false;
    if (body.isEmpty()) {
        // A document drawn here asks the store as it draws: what it asks
        // comes from one read, or nothing is drawn.
        JorvProps::ReadScope settings;
        refusal.clear();
        if (!readSettings(settings)) {
            // The user is told right below; the flag keeps pdf() from reporting the same failure a
            // second time through finishExport().
            printRefused = true;
            tellNotMade(refusal);
            return;
        }
        QPainter painter;
        if (!painter.begin(printer)) {
            qWarning("DocCreator::print: the printer cannot be painted on");
            return;
        }
        paint(&painter);
        painter.end();
        return;
    }
    JorvDocPrinter printerWriter;
    // Runs in the middle of printerWriter.print(), when the writer finds the tables too wide. The
    // answer travels as an int because doccreator.h does not know the enum; here it becomes the
    // writer's choice again, and a Cancel is noted for pdf().
    printerWriter.whenTablesTooWide = [this, printer](bool turnedHolds) {
        const auto choice = JorvDocPrinter::NarrowPaper(askNarrowPaper(printer, turnedHolds));
        printRefused = choice == JorvDocPrinter::NarrowPaper::Cancel;
        return choice;
    };
    printerWriter.print(printer, &body, &header, footer);
}

bool DocCreator::build()
{
    // create() returns nothing, so refusal is the one sign of failure: it is emptied here, filled
    // by refuse() from readSettings() or from create(), and tested after the read. The inner block
    // ends the settings' scope before tellNotMade() opens its box.
    refusal.clear();
    {
        JorvProps::ReadScope settings;
        if (readSettings(settings))
            create();
    }
    if (refusal.isEmpty())
        return true;
    // Nothing of a document the file did not give whole.
    body.clear();
    // The header goes as well, since create() may have called setHeader() before it met the data
    // it could not read.
    header.clear();
    tellNotMade(refusal);
    return false;
}

bool DocCreator::readSettings(JorvProps::ReadScope& scope)
{
    JorvDB* store = JorvProps::database();
    // Without a store there is nothing to read and nothing to refuse; the document is made all the
    // same.
    if (!store)
        return true;
    const FileRead read = store->read([&scope] {
        scope.preload("");
        return true;
    });
    // Every false answer of this method comes with a refusal, so callers may test refused() in
    // place of the result, as getFileName() does.
    if (!read.read())
        refuse(read.reason);
    return read.read();
}

void DocCreator::tellNotMade(const QString& reason)
{
    UserPrompt prompt;
    prompt.title = documentTitle();
    prompt.icon = QMessageBox::Critical;
    // Both texts are escaped because the message is HTML. They go into one arg() call, which fills
    // all places in a single pass: a title that itself holds "%2" is left as it is, where two
    // chained calls would put the reason into it.
    prompt.text = tr("<b>%1</b> wurde nicht erstellt: Die Daten können nicht gelesen werden.<br><br>%2")
                      .arg(documentTitle().toHtmlEscaped(), reason.toHtmlEscaped());
    askUser(prompt);
}

void DocCreator::refuse(const QString& reason)
{
    // The first reason stays, so a later error that follows from it does not hide it. An empty
    // reason is replaced by a general text, because an empty refusal would mean that the document
    // was not refused.
    if (refusal.isEmpty())
        refusal = reason.isEmpty() ? tr("Unbekannter Fehler beim Lesen der Datei.") : reason;
}

// The user is told that the tables do not fit the paper readably; the
// paper turned is offered where it holds them. One question per paper and
// orientation while an output runs: the preview asks for its pages again
// whenever it is set up anew.
int DocCreator::askNarrowPaper(QPrinter* printer, bool turnedHolds)
{
    const QPageLayout layout = printer->pageLayout();
    // Upright A4 gives "A4/0" and A4 on its side "A4/1", so each orientation of a paper has its
    // own answer.
    const QString key = layout.pageSize().key() + QLatin1Char('/') + QString::number(int(layout.orientation()));
    const auto known = narrowPaperAnswers.constFind(key);
    if (known != narrowPaperAnswers.constEnd())
        return known.value();
    const QSizeF paper = layout.fullRect(QPageLayout::Millimeter).size();
    // The shorter side is what counts, so the size named is the same either way up: for A4 it
    // comes from 210 mm both upright and turned.
    const QString smallest =
        QLocale().toString(TypeFloor::printedPoints(std::min(paper.width(), paper.height())), 'f', 1);
    const QString name = layout.pageSize().name().toHtmlEscaped();
    const QString document = documentTitle().toHtmlEscaped();
    UserPrompt prompt;
    prompt.title = tr("Papier zu klein");
    prompt.icon = QMessageBox::Warning;
    // Stands unless the user picks the turned print: closing the box, its Cancel button and the
    // case where no turn helps all end as Cancel.
    int answer = int(JorvDocPrinter::NarrowPaper::Cancel);
    if (turnedHolds) {
        prompt.kind = UserPrompt::Question;
        const bool upright = layout.orientation() == QPageLayout::Portrait;
        // %3 and %5 are opposites: on upright paper %3 reads "hochkant" and %5 "quer", on turned
        // paper the other way round. A change of one condition needs the same change in the other.
        prompt.text = tr("Die Tabellen von <b>%1</b> passen auf %2 %3 nicht lesbar: Auch in der kleinsten Schrift, "
                         "die dieses Papier erlaubt (%4 pt), fänden nicht alle Spalten mit ihren Werten und "
                         "Überschriften Platz.<br><br>Auf %2 %5 passen sie. Soll <b>%1</b> auf %2 %5 gedruckt "
                         "werden?")
                          .arg(document, name, upright ? tr("hochkant") : tr("quer"), smallest,
                               upright ? tr("quer") : tr("hochkant"));
        prompt.buttons = QMessageBox::Cancel;
        prompt.defaultButton = QMessageBox::Cancel;
        prompt.actions = {PromptButton(tr("Gedreht drucken"))};
        prompt.defaultAction = 0;
        if (askUser(prompt).action == 0)
            answer = int(JorvDocPrinter::NarrowPaper::Turn);
    } else {
        prompt.text = tr("Die Tabellen von <b>%1</b> passen auf %2 weder hochkant noch quer lesbar: Auch in der "
                         "kleinsten Schrift, die dieses Papier erlaubt (%3 pt), fänden nicht alle Spalten mit ihren "
                         "Werten und Überschriften Platz.<br><br>Es wurde nichts gedruckt. Wählen Sie ein größeres "
                         "Papier.")
                          .arg(document, name, smallest);
        askUser(prompt);
    }
    // A Cancel is remembered too; otherwise a preview would open the same box at each new request
    // for its pages.
    narrowPaperAnswers.insert(key, answer);
    return answer;
}

void DocCreator::pdf()
{
    QFileDialog dialog(nullptr, tr("Export PDF"));
    dialog.setNameFilter(QStringLiteral("PDF document ( *.pdf )"));
    if (!getFileName(&dialog))
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    printer.setPageOrientation(pageOrientation(orientation));
    outputMode = 0;
    // The answers of the output before are dropped here, ahead of the print that may ask; the same
    // paper can be asked about again for this document.
    narrowPaperAnswers.clear();
    if (!build())
        return;
    print(&printer);
    // A print the user called off after being told why leaves no file.
    if (!printRefused)
        finishExport(pdfWritten(printer));
}

void DocCreator::excel()
{
    QFileDialog dialog(nullptr, tr("Export Excel"));
    const QString xlsx = QStringLiteral("Excel 2007  - xslx(");
    if (!chooseExportFile(dialog,
                          {xlsx + QStringLiteral(" *.xlsx ") + QStringLiteral(")"),
                           QStringLiteral("Excel 2003   - xls(") + QStringLiteral(" *.xls ") + QStringLiteral(" )"),
                           QStringLiteral("CSV Text document (") + QStringLiteral(" *.csv ") + QStringLiteral(" )")},
                          QStringLiteral("Excel 2007  - xslx")))
        return;
    const QString suffix = QFileInfo(fileName).suffix();
    outputMode = 1;
    if (!build())
        return;
    // The sides of A4 in inches, swapped for landscape, while textPageSize() works in points.
    body.setPageSize(orientation == 1 ? QSizeF(11.69, 8.26) : QSizeF(8.26, 11.69));
    bool written = false;
    // The test looks for the suffix within the pattern, not the reverse, so "CSV" passes as well
    // as "csv". An empty suffix or a part such as "cs" would pass too; the test counts on
    // getFileName() having settled the name on an offered suffix.
    if (QStringLiteral(" *.csv ").contains(suffix, Qt::CaseInsensitive)) {
        JorvCsvWriter writer;
        written = writer.write(fileName, &body);
    } else {
        JorvExcelWriter writer;
        writer.sheetNames = sheetNames;
        written = writer.write(fileName, &body);
    }
    finishExport(written);
}

void DocCreator::word()
{
    QFileDialog dialog(nullptr, tr("Export Word"));
    if (!chooseExportFile(dialog,
                          {QStringLiteral("RichText  - rtf(") + QStringLiteral(" *.rtf ") + QStringLiteral(")"),
                           QStringLiteral("Office 2003  - odt(") + QStringLiteral(" *.odt ") + QStringLiteral(" )"),
                           QStringLiteral("HTML document (") + QStringLiteral(" *.html ") + QStringLiteral(" )")},
                          QStringLiteral("RichText  - rtf")))
        return;
    const QString suffix = QFileInfo(fileName).suffix();
    outputMode = 2;
    if (!build())
        return;
    qDebug() << "document size:" << body.size() << "pageSize:" << body.pageSize();
    // Worked out after build(), so that an orientation set in create() is the one used.
    body.setPageSize(textPageSize());
    finishExport(writeWordFile(suffix));
}

bool DocCreator::chooseExportFile(QFileDialog& dialog, const QStringList& filters, const QString& preselected)
{
    dialog.setNameFilters(filters);
    // The dialog keeps its filters with single blanks.
    const QString wanted = preselected.simplified();
    // Both sides are compared with runs of blanks reduced to one: "Excel 2007  - xslx" becomes
    // "Excel 2007 - xslx" and finds the filter that begins so. The dialog's own wording of the
    // filter is handed back to it. If none matches, the dialog's selection stays as it was.
    for (const QString& filter : dialog.nameFilters()) {
        if (filter.simplified().startsWith(wanted)) {
            dialog.selectNameFilter(filter);
            break;
        }
    }
    return getFileName(&dialog);
}

// The three formats take different parts: RTF gets body, header and footer separately, ODT the
// body alone, and HTML one text joined from all three. Any suffix that is neither RTF nor ODT ends
// as HTML.
bool DocCreator::writeWordFile(const QString& suffix)
{
    if (QStringLiteral(" *.rtf ").contains(suffix, Qt::CaseInsensitive)) {
        JorvRtfWriter writer;
        return writer.write(fileName, &body, &header, footer);
    }
    if (QStringLiteral(" *.odt ").contains(suffix, Qt::CaseInsensitive)) {
        // Opened here: the toolkit's writer loses memory on a file it
        // cannot open, and reports no failed write.
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        QTextDocumentWriter writer(&file, QByteArrayLiteral("ODF"));
        const bool written = writer.write(&body);
        // Closed before the error is read, because closing writes out what is still buffered and
        // that last write can fail as well, for instance on a full disk.
        file.close();
        return written && file.error() == QFileDevice::NoError;
    }
    return writeHtml();
}

bool DocCreator::writeHtml()
{
    const QString text = header.toHtml(QByteArrayLiteral("utf8")) + QStringLiteral("<p clear=\"all\">")
                         + body.toHtml(QByteArrayLiteral("utf8")) + QStringLiteral("<p clear=\"all\">") + footer;
    // toHtml() gives a whole HTML document for each part; reading the joined text back in makes
    // one document of them. The body then holds header and footer too, so it cannot serve another
    // output until create() has filled it anew.
    body.setHtml(text);
    JorvHtmlWriter writer;
    return writer.write(fileName, &body);
}

void DocCreator::finishExport(bool written)
{
    if (written)
        openDesktopUrl(QUrl::fromLocalFile(fileName));
    else
        showMessage(tr("Die Daten %1 konnten nicht erstellt werden!").arg(fileName), QMessageBox::Critical);
}

QSizeF DocCreator::textPageSize() const
{
    // 595 × 842 less 60 each way is 535 × 782, and 782 × 535 in landscape.
    const QSizeF page = a4PointSize - QSizeF(60, 60);
    return orientation == 1 ? page.transposed() : page;
}

// ---- the export file -------------------------------------------------------

bool DocCreator::getFileName(QFileDialog* dialog)
{
    // The name proposed and the folder as the file holds them, or no file
    // dialog at all.
    refusal.clear();
    QString storedFolder;
    {
        JorvProps::ReadScope settings;
        if (readSettings(settings)) {
            // "." is the folder proposed while none has been stored.
            storedFolder = JorvProps::getString(printPathKey, ".");
            fileName = defaultFileName();
        }
    }
    // Catches both sources of a refusal: the settings that could not be read and a
    // defaultFileName() that called refuse().
    if (refused()) {
        fileName.clear();
        tellNotMade(refusal);
        return false;
    }
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // The dialog would ask about the name as typed, before a suffix is added below; the question
    // about replacing a file therefore comes at the end of this method, for the final name.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setModal(true);
    dialog->setDirectory(storedFolder);
    dialog->selectFile(fileName);
    if (runDialog(*dialog) != QDialog::Accepted || dialog->selectedFiles().isEmpty()
        || dialog->selectedFiles().constFirst().isEmpty()) {
        fileName.clear();
        return false;
    }

    fileName = dialog->selectedFiles().constFirst();
    const QString suffix = QFileInfo(fileName).suffix();
    QStringList extensions;
    for (const QString& filter : dialog->nameFilters())
        extensions += suffixesOf(filter);
    qDebug() << "extentions:" << extensions;
    // The suffix may belong to any of the filters, not just the selected one: "liste.csv" stays as
    // typed while xlsx is selected, and excel() then writes CSV. In "liste.2" the suffix "2" is
    // not offered, so the name gets the first suffix of the selected filter.
    if (suffix.isEmpty() || !extensions.contains(suffix, Qt::CaseInsensitive)) {
        const QStringList offered = suffixesOf(dialog->selectedNameFilter());
        if (!offered.isEmpty())
            ensureSuffix(fileName, offered.constFirst());
    }

    // Looked up after the suffix is settled, since these checks and the question below must
    // concern the file that will be written.
    const QFileInfo file(fileName);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir() || !folder.isWritable()) {
        UserPrompt prompt;
        prompt.title = QStringLiteral("Dir");
        prompt.text = tr("Das Verzeichnis ist <b>schreibgeschützt</b>.<br>Die Datei kann nicht angelegt werden!");
        prompt.icon = QMessageBox::Warning;
        prompt.buttons = QMessageBox::Ok;
        prompt.defaultButton = QMessageBox::Ok;
        askUser(prompt);
        fileName.clear();
        return false;
    }
    // A folder the store cannot keep is told; the export goes on.
    if (!JorvProps::setString(printPathKey, folder.absoluteFilePath()))
        warnSettingNotStored(tr("Exportverzeichnis"), nullptr);
    // By now the folder has been stored, even if the user declines here. Any answer but Yes
    // empties fileName, which the last line turns into false.
    if (file.exists()) {
        UserPrompt prompt;
        prompt.kind = UserPrompt::Question;
        prompt.title = QStringLiteral("Datei existiert");
        prompt.text = baseText(replaceQuestionText).arg(file.fileName());
        prompt.icon = QMessageBox::Warning;
        prompt.buttons = QMessageBox::Yes | QMessageBox::No;
        prompt.defaultButton = QMessageBox::No;
        if (askUser(prompt).button != QMessageBox::Yes)
            fileName.clear();
    }
    return !fileName.isEmpty();
}

// ---- page header -----------------------------------------------------------

void DocCreator::setHeader(const Competition& competition)
{
    const QString titleLine = QStringLiteral("<H2>") + documentTitle() + QStringLiteral("</H2>");
    const QString nameLine = QStringLiteral("<big>") + competition.Name.toHtmlEscaped() + QStringLiteral("</big>\n");
    const QString placeLine = QStringLiteral("<big>") + competition.Ort.toHtmlEscaped()
                              + QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;")
                              + dateText(competition.date) + QStringLiteral("</big>\n");

    // Every setting first, the logos last: a logo not stored yet is stored
    // as it is taken, and a write ends the answers of the document's read.
    const bool banner = JorvProps::getHeaderLayout();
    const int content = banner ? JorvProps::getHeaderContent() : 0;
    const bool scaled = banner && JorvProps::getBannerLayout();
    const int maxHeight = scaled ? JorvProps::getHeaderMaxHeight() : 0;
    // The list is filled by layout, so a place in it is not the logo's number: logos.at(0) is logo
    // 2 for a banner and logo 0 otherwise, and logos.at(1) exists without a banner alone.
    QList<QImage> logos;
    for (int n : banner ? QList<int>{2} : QList<int>{0, 1})
        logos << JorvProps::getHeaderLogo(n);

    QString html;
    if (!banner) {
        const QSize logoBox(150, 64);
        html = QStringLiteral("<table width=\"100%\">\n<tr><td width=\"20%\" align=\"left\">\n");
        html += logoTag(logos.at(0), "logo_left.png", logoBox);
        html += QStringLiteral("</td><td width=\"60%\" align=\"center\" valign=\"middle\">\n");
        html += titleLine + nameLine + QStringLiteral("<br>") + placeLine;
        html += QStringLiteral("</td><td width=\"20%\" align=\"right\">\n");
        html += logoTag(logos.at(1), "logo_right.png", logoBox);
        html += QStringLiteral("</td></tr></table>\n");
    } else {
        html = QStringLiteral("<p align=\"center\">\n");
        const QImage& picture = logos.at(0);
        if (!picture.isNull()) {
            // If the picture cannot be written, the header goes on without it and keeps its text
            // lines.
            const QString path = headerPicture(picture, "logo_banner.png");
            if (!path.isEmpty()) {
                if (scaled) {
                    // A picture of 1460 by 400 with a maxHeight of 100 is shown as 365 by 100; a
                    // very wide one is held by the 730 instead.
                    const QSize box(730, maxHeight);
                    html += imageTag(path, picture.scaled(box, Qt::KeepAspectRatio, Qt::FastTransformation).size());
                } else {
                    html += QStringLiteral("<img src=\"%1\" >").arg(path.toHtmlEscaped());
                }
            }
        }
        // content is a set of bits: 1 the title, 2 the name, 4 the place and date. With 6 the name
        // and the place follow each other with blanks between them; with 5 the title and the place
        // appear and the blanks are left out.
        if (content & 1)
            html += titleLine;
        if (content & 2)
            html += nameLine;
        if ((content & 2) && (content & 4))
            html += QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;");
        if (content & 4)
            html += placeLine;
        html += QStringLiteral("</p>");
    }

    header.clear();
    QFont font = header.defaultFont();
    // The base for the header's text: H2 and big are sizes relative to it.
    font.setPointSize(10);
    header.setDefaultFont(font);
    // Takes the orientation as it is now, so a creator has to set orientation before it calls
    // setHeader(); a later change would leave the header at the old page width.
    header.setPageSize(textPageSize());
    header.setHtml(html);
    qDebug("DocCreator::setHeader: %s", qPrintable(html));
}
