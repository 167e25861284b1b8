/*
 * Builds the default table of dialog makers and services, and writes the certificate files for it.
 * standardOfficeServices() fills the entries, several of them through placeholderDialog(), and
 * officeServices() keeps one such table for the program and hands it out by reference. For the
 * export, exportCertificateFiles() reads the folder and decimal mark, walks the ranked entries,
 * opens a new file when the discipline changes, writes a certificateLine() per accepted entry and
 * reports the outcome through askUser().
 */
#include "officeservices.h"

#include "core/helpers.h"
#include "core/jorvprops.h"
#include "core/usermessages.h"
#include "documents/printdialog.h"
#include "duvuvkampfrichteredit.h"
#include "duvuvsettings.h"
#include "frame/dateidialog.h"
#include "sheets/acstartresultlist.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {

// Matches the columns Sportler1 to Sportler6 of the header line written in
// exportCertificateFiles(); both must change together.
const int maxCertificateAthletes = 6;

QString exportText(const char* text)
{
    // Looked up in the context DuvuvUrkundenExport, so the texts use the translations filed under
    // that name.
    return QCoreApplication::translate("DuvuvUrkundenExport", text);
}

// A dialog standing in for one the office has not installed: its title and
// a close button.
QDialog* placeholderDialog(QWidget* parent, const QString& title)
{
    auto* dialog = new QDialog(parent);
    dialog->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(new QLabel(title, dialog));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    // The Close button has the reject role, so a click on it arrives as rejected().
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return dialog;
}

// One certificate line: name, clubs, discipline, place, points (a result
// code as 0) with the decimal mark, then the athletes as "first names
// surname", six fields. The full export writes one line per pair of
// athletes; one line stands in.
QByteArray certificateLine(const ACStartResult& entry, char mark)
{
    QStringList fields;
    fields << entry.sheetName << entry.clubs.join(QStringLiteral(" / ")) << entry.disciplineTitle
           << QString::number(entry.place) << QString::fromLatin1(formatPoints(qMax(entry.result, 0), mark));
    for (int i = 0; i < maxCertificateAthletes; ++i) {
        // A name holds the surname before the bar and the first names after it, so Muster|Anna
        // comes out as Anna Muster. value() gives an empty string past the end instead of failing.
        const QStringList parts = entry.names.value(i).split(QLatin1Char('|'));
        // A missing athlete still adds an empty field: with two names four empty fields follow,
        // and the line keeps its 5 + 6 = 11 columns.
        fields << (i < entry.names.size() ? parts.value(1) + QLatin1Char(' ') + parts.value(0) : QString());
    }
    return fields.join(QLatin1Char(';')).toLocal8Bit() + '\n';
}

void exportCertificateFiles(const ACStartResultlist& results, bool allStarters)
{
    // The folder and the decimal mark as one read of the file: no file is
    // written into a folder the file did not name.
    QString folder;
    char mark = ',';
    const FileRead read = readSettings([&folder, &mark] {
        folder = JorvProps::getString("UrkundenPath", ".");
        mark = JorvProps::getDezimalSeparation();
        return true;
    });
    // Returns before the loop, so that no file is opened or truncated with settings that were not
    // read.
    if (!read.read()) {
        UserPrompt prompt;
        prompt.title = exportText("Urkunden");
        prompt.text = exportText("Es wurde keine Urkundendatei erzeugt: %1")
                          .arg((read.held() ? JorvDB::busyText() : read.reason).toHtmlEscaped());
        prompt.icon = QMessageBox::Warning;
        askUser(prompt);
        return;
    }
    QFile file;
    bool started = false;
    int currentId = 0;
    int files = 0;
    QString path;
    // Entries of one combinedId must stand together: coming back to an earlier one would open its
    // file again with Truncate and lose the lines already in it.
    for (const ACStartResult& entry : results.entries) {
        // Without athletes there is nobody to give a certificate.
        if ((entry.place == 0 && !allStarters) || entry.names.isEmpty())
            continue;
        // started covers a first combinedId of 0, which would otherwise equal the initial
        // currentId and open no file.
        if (!started || entry.combinedId != currentId) {
            started = true;
            currentId = entry.combinedId;
            // A QFile must not get a new name while it is open. Closing also flushes the previous
            // discipline's lines, and does nothing on the first pass.
            file.close();
            path = folder + QLatin1Char('/') + DateiDialog::correctFilename(entry.disciplineTitle, false)
                   + QStringLiteral(".txt");
            file.setFileName(QFileInfo(path).absoluteFilePath());
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                qWarning("exportUrkunden: %s: %s", qPrintable(file.fileName()), qPrintable(file.errorString()));
                continue;
            }
            file.write("Name;Verein;Disziplin;Platz;Ausgefahren;Sportler1;Sportler2;Sportler3;Sportler4;Sportler5;"
                       "Sportler6\n");
            ++files;
        }
        // False when this discipline's file did not open: currentId was already set, so its later
        // entries do not try again and are passed over here.
        if (file.isOpen())
            file.write(certificateLine(entry, mark));
    }
    file.close();

    UserPrompt prompt;
    prompt.title = exportText("Urkunden");
    // The texts carry HTML tags, so the path put into them is escaped; otherwise an ampersand or
    // angle bracket in a folder name would be read as markup.
    if (files == 0)
        prompt.text = exportText("Für die ausgewählte Disziplin stehen <b>noch keine Ergebnisse</b> zur Verfügung."
                                 "<br><br>Es wurde keine Datei erzeugt!");
    else if (files == 1)
        prompt.text = exportText("Urkundendatei <b>'%1'</b> erstellt.").arg(path.toHtmlEscaped());
    else
        prompt.text = exportText("Die Urkundendateien wurden pro Disziplin im Verzeichnis: <b>'%1'</b> erstellt.")
                          .arg(QDir(folder).absolutePath().toHtmlEscaped());
    prompt.icon = QMessageBox::Information;
    askUser(prompt);
}

} // namespace

OfficeServices standardOfficeServices()
{
    // Every entry gets a callable, even one that does nothing, because calling an empty
    // std::function throws std::bad_function_call.
    OfficeServices services;
    services.wettkampfEdit = [](QWidget* parent, RorezarivIvezeDB*, ReglementDB*, bool) {
        return placeholderDialog(parent, QCoreApplication::translate("DuvuvWettkampfEdit", "Wettkampf"));
    };
    services.dbAdmin = [](QWidget* parent, RorezarivIvezeDB*, ReglementDB*, bool) {
        return placeholderDialog(parent, QCoreApplication::translate("DuvuvDBAdmin", "Meldungen"));
    };
    services.optionen = [](QWidget* parent, RorezarivIvezeDB*, ReglementDB*, std::function<void()>) {
        return placeholderDialog(parent, QCoreApplication::translate("DuvuvOptionen", "Optionen"));
    };
    services.optionenZeiten = [](QWidget* parent, RorezarivIvezeDB*, ReglementDB*) -> QWidget* {
        return new QLabel(QCoreApplication::translate("DuvuvOptionen", "Zeiten"), parent);
    };
    services.adaptAll = [](MeldeListeDB*, ReglementDB*) {
        qDebug("adaptAll: no discipline adapter installed, no entry changed");
        return FileRead();
    };
    services.urkundenExport = [](QWidget* parent, RorezarivIvezeDB*, ReglementDB*) {
        return placeholderDialog(parent, QStringLiteral("Velto UrkundenExport - Qt"));
    };
    services.exportUrkunden = exportCertificateFiles;
    services.email = [](QWidget* parent, RorezarivIvezeDB*, ReglementDB*, bool) {
        return placeholderDialog(parent, QCoreApplication::translate("DuvuvEmail", "Email versenden"));
    };
    services.rekorde = [](QWidget* parent, RorezarivIvezeDB*, ReglementDB*) {
        return placeholderDialog(parent, QCoreApplication::translate("DuvuvRekorde", "Rekorde"));
    };
    services.checkRecord = [](RorezarivIvezeDB*, ReglementDB*, int WbId,
                              const std::function<void(int, const QString&)>&) {
        qDebug("checkRecord WB: %d: no record sets installed", WbId);
    };
    services.checkOutdated = [](QWidget*, RorezarivIvezeDB*, ReglementDB*) { return true; };
    services.kampfrichterEdit = [](QWidget* parent, RorezarivIvezeDB* db, ReglementDB* rules) -> QDialog* {
        return new DuvuvKampfrichterEdit(parent, db, rules);
    };
    services.printDialog = [](QWidget* parent, RorezarivIvezeDB*, ReglementDB*, int) {
        return new PrintDialog(parent, 0);
    };
    services.attachPhaseWindow = [](DuvuvMainWindow*, DuvuvApplication*) {};
    return services;
}

OfficeServices& officeServices()
{
    // Built on the first call and shared from then on: an entry assigned through the returned
    // reference is changed for every later caller.
    static OfficeServices services = standardOfficeServices();
    return services;
}
