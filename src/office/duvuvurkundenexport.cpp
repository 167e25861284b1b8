/*
 * Exports a competition's results as semicolon-separated text files for certificates. The dialog
 * reads its stored settings through m_settings, which also guards the export controls. A click
 * runs initExport(), which collects the results, the settings and, for a factor ranking, the
 * factors, sorts the list and passes it to one of two writers: exportFiles() makes a file per
 * discipline title, exportDisziplinArtFiles() one per kind of discipline. Both open and close
 * their files through CertificateFiles, which gathers failures for one closing box, and both leave
 * the lines to writeEntry(). Their overloads without settings read these first.
 */
#include "duvuvurkundenexport.h"

#include "core/helpers.h"
#include "core/jorvdb.h"
#include "core/jorvprops.h"
#include "core/reglementdb.h"
#include "core/usermessages.h"
#include "documents/presentdisziselector.h"
#include "frame/applicationwindow.h"
#include "frame/dateidialog.h"
#include "frame/directoryinput.h"
#include "frame/iconprovider.h"
#include "frame/settingsread.h"
#include "frame/veltotitle.h"
#include "model/competition.h"
#include "model/rorezarivivezedb.h"
#include "running/duvuvsettings.h"
#include "sheets/acstartresultlist.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSet>
#include <QVBoxLayout>

#include <memory>

namespace {

// Matches the Sportler columns of writeHeader(); writeEntry() pads shorter teams up to this
// number, so both must change together.
const int maxAthletes = 6;
// Discipline kinds 0 to 7 have a file slot.
const int kindSlots = 8;

// Gives the free functions here the translations of the dialog's own tr(), so the context has to
// stay equal to the class name.
QString exportText(const char* source)
{
    return QCoreApplication::translate("DuvuvUrkundenExport", source);
}

// folderKey is shared by the folder field and readSettingsInRead(), and force2erKey by slot2er()
// and readSettingsInRead(); with differing keys a stored choice would not be found again.
const char* const folderKey = "UrkundenPath";
const char* const force2erKey = "UrkundenForce2er";

// A free function, because exportFiles() is static and has no dialog to show a message from. With
// OK as the only button, the answer is not needed.
void tellUser(const QString& text, int icon)
{
    UserPrompt prompt;
    prompt.title = exportText("Urkunden");
    prompt.text = text;
    prompt.icon = icon;
    prompt.buttons = QMessageBox::Ok;
    prompt.defaultButton = QMessageBox::Ok;
    askUser(prompt);
}

// The files of one export. A path opened again within the export is
// extended without a second header, so that nothing written before is lost;
// a path first opened in the export is replaced. Paths that could not be
// opened or written are collected for the closing box.
class CertificateFiles
{
public:
    explicit CertificateFiles(const QString& folder) : folder(folder) {}

    // The open file of the title; null when it cannot be opened. shownPath
    // receives the path as the user reads it.
    std::unique_ptr<QFile> start(const QString& title, QString* shownPath)
    {
        // Titles that end up as the same file name share one file within an export.
        const QString path = QDir(folder).filePath(DateiDialog::correctFilename(title, false) + QStringLiteral(".txt"));
        *shownPath = QDir::toNativeSeparators(path);
        // The absolute path is the key in the set of written files, also when the folder is
        // relative, such as the default ".".
        const QString absolute = QFileInfo(path).absoluteFilePath();
        auto file = std::make_unique<QFile>(absolute);
        const bool again = written.contains(absolute);
        // Binary mode: line ends stay a single line feed everywhere.
        if (!file->open(again ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate)) {
            qWarning("Urkunden: %s: %s", qPrintable(absolute), qPrintable(file->errorString()));
            fail(*shownPath);
            return nullptr;
        }
        // Entered only after a successful open. A path whose first open failed still counts as
        // new, so a later attempt truncates it and writes the header.
        if (!again) {
            written.insert(absolute);
            DuvuvUrkundenExport::writeHeader(file.get());
        }
        return file;
    }

    // Closes the file; a write that failed marks its path.
    void finish(std::unique_ptr<QFile>& file, const QString& shownPath)
    {
        // A null file is accepted, so callers can finish a slot that was never opened or is
        // already closed.
        if (!file)
            return;
        file->close();
        // Looked at after close(), because closing flushes the buffered lines and a full disk may
        // show only then.
        if (file->error() != QFileDevice::NoError) {
            qWarning("Urkunden: %s: %s", qPrintable(file->fileName()), qPrintable(file->errorString()));
            fail(shownPath);
        }
        file.reset();
    }

    // Counts different paths, not openings: files opened in the order A, B, A count as 2.
    int fileCount() const { return written.size(); }

    // Shows the critical box naming the failed paths; false when none failed.
    bool reportFailures() const
    {
        if (failed.isEmpty())
            return false;
        // The box shows rich text, so the paths are escaped; a folder name with "&" or "<" would
        // otherwise garble the message.
        QStringList paths;
        for (const QString& path : failed)
            paths << QStringLiteral("<b>'%1'</b>").arg(path.toHtmlEscaped());
        tellUser(exportText("Folgende Urkundendateien konnten <b>nicht geschrieben</b> werden:<br><br>%1"
                            "<br><br>Bitte prüfen Sie, ob das Verzeichnis existiert und beschreibbar ist.")
                     .arg(paths.join(QStringLiteral("<br>"))),
                 QMessageBox::Critical);
        return true;
    }

private:
    // Keeps the order of the first failures and names a path once, even if it fails again when it
    // is reopened.
    void fail(const QString& shownPath)
    {
        if (!failed.contains(shownPath))
            failed << shownPath;
    }

    QString folder;
    // Absolute paths opened in this export; a path in here already has its header.
    QSet<QString> written;
    // Paths in the form shown to the user, unlike those in written.
    QStringList failed;
};

QCheckBox* optionBox(const char* text, const char* toolTip, QWidget* parent)
{
    auto* box = new QCheckBox(exportText(text), parent);
    box->setToolTip(exportText(toolTip));
    return box;
}

} // namespace

DuvuvUrkundenExport::DuvuvUrkundenExport(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement)
    : JorvDialog(parent, db, reglement, QPixmap()), m_db(db), m_reglement(reglement)
{
    setWindowTitle(tr("Velto UrkundenExport - Qt"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new VeltoTitle(tr("Urkunden Export"), this));
    layout->addSpacing(10);

    // The current competition and the export's settings as the file holds
    // them; while another program holds it, a notice says so, nothing can
    // be exported or changed, and they are read once it is free.
    struct Stored
    {
        int competition = 0;
        Settings settings;
    };
    // Shared by the two functions below, which run after the constructor's locals are gone: the
    // first fills it from the file, the second carries it into the widgets.
    const auto stored = std::make_shared<Stored>();
    m_settings = new SettingsRead(
        this, db,
        [stored] {
            stored->competition = getCurrentWettkampf();
            return readSettingsInRead(stored->settings);
        },
        [this, stored] {
            // The selector is set anew only for a different competition, so that an unchanged one
            // does not disturb the list already shown.
            if (stored->competition != m_competition) {
                m_competition = stored->competition;
                m_selector->setCompetition(m_competition);
            }
            m_folder->setStoredPath(stored->settings.folder);
            // Without the blocker, setChecked() would call slot2er() and write the value just read
            // back to the store.
            const QSignalBlocker blocker(m_force2er);
            m_force2er->setChecked(stored->settings.force2er);
        });
    layout->addWidget(m_settings->notice());
    // The list of the competition the file names now (none while it would
    // not name one: the settings' read fills it in).
    if (db) {
        db->read([this] {
            m_competition = getCurrentWettkampf();
            return true;
        });
    }
    m_selector = new PresentDisziSelector(this, db, reglement, m_competition, true);
    layout->addWidget(m_selector);

    const QString exportCaption = ApplicationWindow::actionText(16);
    auto* folderBox = new QGroupBox(exportCaption, this);
    auto* folderRow = new QHBoxLayout(folderBox);
    // Starts with an empty path; the stored folder arrives through setStoredPath() once the
    // settings are read.
    m_folder = new DirectoryInput(folderBox, QString(), folderKey);
    m_folder->setMinimumWidth(400);
    folderRow->addWidget(m_folder);
    auto* exportButton = new QPushButton(IconProvider::getIcon(IconDocument), exportCaption, folderBox);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    exportButton->setToolTip(tr("Erstellt eine Textdatei im ausgewählten Verzeichnis"));
    folderRow->addWidget(exportButton);
    layout->addWidget(folderBox);
    connect(exportButton, &QPushButton::clicked, this, &DuvuvUrkundenExport::initExport);

    layout->addSpacing(10);
    auto* grid = new QGridLayout;
    grid->setColumnStretch(2, 10);
    grid->setHorizontalSpacing(10);
    auto* optionsLabel = new QLabel(QStringLiteral("<b>%1</b>").arg(tr("Optionen:")), this);
    grid->addWidget(optionsLabel, 0, 0);
    m_force2er = optionBox("Sonderbehandlung 2er Geschwister",
                           "Mit dieser Option werden 2ER Geschwister wie folgt exportiert:\nSportler1='Vorname' "
                           "Sportler2='Vorname Nachname' ",
                           this);
    grid->addWidget(m_force2er, 0, 1);
    m_allStarters = optionBox("alle Starter (auch Attest/Fehlt)",
                              "Mit dieser Option werden ALLE Starter exportiert,\nauch wenn sie (noch) nicht gewertet "
                              "sind.\nDiese Option ist sinnvoll, um die Urkundenvorlage zu testen.",
                              this);
    grid->addWidget(m_allStarters, 1, 1);

    // One parent for the three options that go with merged files, so slotDisziChanged() can switch
    // them together.
    m_factorPanel = new QWidget(this);
    auto* panelGrid = new QGridLayout(m_factorPanel);
    panelGrid->setContentsMargins(0, 0, 0, 0);
    m_kindTogether = optionBox("Disziplinart zusammen",
                               "Mit dieser Option werden die Starter aller Alterklasse und Geschlecht einer "
                               "Disziplinart\nin eine Datei geschrieben. (hilfreich bei wenig Startern pro "
                               "Altersklasse)",
                               m_factorPanel);
    panelGrid->addWidget(m_kindTogether, 0, 1);
    m_factorPlaces = optionBox("Platzierung mit Faktoren",
                               "Mit dieser Option wird die Platzierung über alle Starter mit Hilfe der "
                               "Faktoren\nermittelt. (z.B. Weinpreis)",
                               m_factorPanel);
    panelGrid->addWidget(m_factorPlaces, 1, 1);
    // Shown and switched with the factor ranking; no step of the export
    // reads it yet.
    m_factorPoints = optionBox("Punkte mit Faktoren",
                               "Mit dieser Option werden sie ausgefahrenen Punkte mit Faktoren\nermittelt. (z.B. "
                               "Weinpreis)",
                               m_factorPanel);
    panelGrid->addWidget(m_factorPoints, 2, 1);
    grid->addWidget(m_factorPanel, 2, 1, 1, 2);
    layout->addLayout(grid);

    connect(m_force2er, &QCheckBox::stateChanged, this, &DuvuvUrkundenExport::slot2er);
    connect(m_factorPlaces, &QCheckBox::stateChanged, this, &DuvuvUrkundenExport::slotFactors);

    layout->addSpacing(10);
    layout->addStretch();
    createButtons(this, layout, HelpButton);

    connect(m_selector, &JorvDBSelector::entrySelected, this, &DuvuvUrkundenExport::slotDisziChanged);
    // Called once by hand so that the boxes start in a state that fits the selector's present
    // entry.
    slotDisziChanged();

    // The group box holds both the folder field and the export button, so one guard covers the
    // two.
    m_settings->guard(folderBox);
    m_settings->guard(m_force2er);
    // Comes last because applying the settings uses m_selector, m_folder and m_force2er, which
    // must all exist by then.
    m_settings->load();
}

// Saves the choice at once, as 1 or 0. Ticks set while loading do not get here, since their signal
// is blocked.
void DuvuvUrkundenExport::slot2er(int state)
{
    JorvProps::setInt(force2erKey, state != 0 ? 1 : 0);
}

// Has to run inside a read of the file, so that its values belong to the same state as whatever
// else that read fetches. It reports no failure itself; callers go by the result of the
// surrounding read. The folder defaults to "." and the sibling option to on.
bool DuvuvUrkundenExport::readSettingsInRead(Settings& settings)
{
    settings.folder = JorvProps::getString(folderKey, ".");
    settings.force2er = JorvProps::getBool(force2erKey, true);
    settings.decimalMark = JorvProps::getDezimalSeparation();
    return true;
}

// For callers that are not already inside a read: wraps readSettingsInRead() in one of its own.
FileRead DuvuvUrkundenExport::readSettings(Settings& settings)
{
    return readWith(JorvProps::database(), [&settings] { return readSettingsInRead(settings); });
}

// Keeps the options consistent. Ranking with factors forces merged files and leaves out the
// unplaced starters, and locks both boxes; without it the points option is cleared and locked.
// Switching it off frees "Disziplinart zusammen" but leaves its tick.
void DuvuvUrkundenExport::slotFactors(int state)
{
    const bool factors = state != 0;
    if (factors) {
        m_kindTogether->setChecked(true);
        m_allStarters->setChecked(false);
    } else {
        m_factorPoints->setChecked(false);
    }
    m_kindTogether->setEnabled(!factors);
    m_allStarters->setEnabled(!factors);
    m_factorPoints->setEnabled(factors);
}

// The panel is usable only while the selector's id is -1. For any other id the ticks are cleared
// as well as disabled, because initExport() reads the boxes without asking whether they are
// enabled.
void DuvuvUrkundenExport::slotDisziChanged()
{
    if (m_selector->currentId() == -1) {
        m_factorPanel->setEnabled(true);
    } else {
        m_factorPlaces->setChecked(false);
        m_kindTogether->setChecked(false);
        m_factorPanel->setEnabled(false);
    }
    // Called directly because stateChanged is not emitted when the tick was already as wanted; the
    // dependent boxes would then keep their old state.
    slotFactors(m_factorPlaces->checkState());
}

// Checks everything before the first file is touched: settings not loaded, results or data
// unreadable, or competition not found each end in a message and no export.
void DuvuvUrkundenExport::initExport()
{
    if (!m_settings->isRead()) {
        showMessage(tr("Die Urkunden wurden nicht erstellt: Die Ergebnisse können nicht gelesen werden.<br><br>%1")
                        .arg(m_settings->notice()->text().toHtmlEscaped()),
                    QMessageBox::Critical);
        return;
    }
    // The list brings its own readError. If that is set, the read below is skipped and its text
    // goes into the message.
    ACStartResultlist results = m_selector->getStartResultlist(true);
    // The competition, the settings and the factors of the list's
    // disciplines as one state of the file.
    Competition competition;
    bool found = false;
    Settings settings;
    QHash<int, double> factors;
    FileRead read;
    if (results.readError.isEmpty()) {
        read = m_db->read([&] {
            found = m_db->getWettkampf(competition, m_competition);
            // Factors are fetched only for a factor ranking. A discipline whose factor is 0 or
            // less gets no entry in the table.
            if (m_factorPlaces->isChecked()) {
                QList<JorvDBString> disciplines;
                results.getDisziplinen(disciplines);
                for (const JorvDBString& discipline : qAsConst(disciplines)) {
                    const double factor = getFactor(discipline.id);
                    if (factor > 0)
                        factors.insert(discipline.id, factor);
                }
            }
            return readSettingsInRead(settings);
        });
    }
    // A competition, results or settings the file would not give write no
    // files.
    const QString unread = !results.readError.isEmpty() ? results.readError : read.reason;
    if (!unread.isEmpty()) {
        showMessage(tr("Die Urkunden wurden nicht erstellt: Die Ergebnisse können nicht gelesen werden.<br><br>%1")
                        .arg(unread.toHtmlEscaped()),
                    QMessageBox::Critical);
        return;
    }
    // Here the file could be read but holds no competition with this id, hence a message of its
    // own.
    if (!found) {
        showMessage(tr("Wettkampfdaten nicht gefunden"), QMessageBox::Critical);
        return;
    }
    // Has to be in place before the list is sorted with factors.
    results.factors = factors;
    if (m_factorPlaces->isChecked())
        results.sortWithFactors();
    else
        results.sortByResult();
    // The folder the field shows: one the store refused stays there, to be
    // corrected, and is still the one the user chose.
    const QFileInfo shown(m_folder->text());
    // If the field does not name an existing folder, for example because it is empty, the stored
    // folder read above remains in use.
    if (shown.isDir())
        settings.folder = shown.absoluteFilePath();
    // A factor ranking also takes the first branch, since slotFactors() keeps this box ticked with
    // it.
    if (m_kindTogether->isChecked())
        exportDisziplinArtFiles(results, m_allStarters->isChecked(), settings);
    else
        exportFiles(results, m_allStarters->isChecked(), settings);
}

// Static, with no dialog needed: reads the settings and writes, or puts the export off while the
// file is held.
void DuvuvUrkundenExport::exportFiles(const ACStartResultlist& results, bool allStarters)
{
    Settings settings;
    const FileRead read = readSettings(settings);
    if (read.read()) {
        exportFiles(results, allStarters, settings);
        return;
    }
    // Not into a folder or with options the file did not give: written once
    // it is free again, as it is then.
    qWarning("Urkunden: the settings were not read, no file written: %s", qPrintable(read.reason));
    JorvDB* db = JorvProps::database();
    // The list is copied into the function, as the caller's may be gone by then. The call starts
    // again at this overload, so a file held once more is waited for once more. Failures of
    // another kind end with the warning above.
    if (read.held() && db)
        whenFreeAgain(db, db, [results, allStarters] { exportFiles(results, allStarters); });
}

// Walks the sorted list and changes files whenever the combined id changes. With ids 5, 5, 8, 5
// and a title for each id, it opens the first file, then the second, then the first again to
// extend it; two files result.
void DuvuvUrkundenExport::exportFiles(const ACStartResultlist& results, bool allStarters, const Settings& settings)
{
    const QString& folder = settings.folder;
    CertificateFiles files(folder);
    std::unique_ptr<QFile> file;
    QString shownPath;
    bool started = false;
    int currentId = 0;
    for (const ACStartResult& entry : results.entries) {
        // Place 0 marks an entry without a placing; it is exported only with "alle Starter".
        if (entry.place == 0 && !allStarters)
            continue;
        // The started flag is needed because currentId begins at 0, which alone could not be told
        // from a first entry with id 0. The id is noted even if opening failed, so a bad path is
        // not tried again for each entry of the run.
        if (!started || entry.combinedId != currentId) {
            files.finish(file, shownPath);
            file = files.start(entry.disciplineTitle, &shownPath);
            currentId = entry.combinedId;
            started = true;
        }
        if (file)
            writeEntry(file.get(), entry, settings);
    }
    files.finish(file, shownPath);

    // One failed path is enough to suppress the success message.
    if (files.reportFailures())
        return;
    // No file means that no entry passed the filter. With exactly one, shownPath still holds its
    // path, since no other was opened.
    if (files.fileCount() == 0)
        tellUser(exportText("Für die ausgewählte Disziplin stehen <b>noch keine Ergebnisse</b> zur Verfügung."
                            "<br><br>Es wurde keine Datei erzeugt!"),
                 QMessageBox::Information);
    else if (files.fileCount() == 1)
        tellUser(exportText("Urkundendatei <b>'%1'</b> erstellt.").arg(shownPath.toHtmlEscaped()),
                 QMessageBox::Information);
    else
        tellUser(exportText("Die Urkundendateien wurden pro Disziplin im Verzeichnis: <b>'%1'</b> erstellt.")
                     .arg(QDir::toNativeSeparators(QDir(folder).absolutePath()).toHtmlEscaped()),
                 QMessageBox::Information);
}

// Unlike the matching overload of exportFiles(), this one does not wait for a held file: it
// reports the reason and writes nothing.
void DuvuvUrkundenExport::exportDisziplinArtFiles(const ACStartResultlist& results, bool allStarters)
{
    Settings settings;
    const FileRead read = readSettings(settings);
    if (!read.read()) {
        showMessage(tr("Die Urkunden wurden nicht erstellt: Die Ergebnisse können nicht gelesen werden.<br><br>%1")
                        .arg(read.reason.toHtmlEscaped()),
                    QMessageBox::Critical);
        return;
    }
    exportDisziplinArtFiles(results, allStarters, settings);
}

// Opens a file for each kind up front and keeps them open together, so the entries can come in any
// order, as in a ranking across classes. A kind without entries gets a file with just the header.
void DuvuvUrkundenExport::exportDisziplinArtFiles(const ACStartResultlist& results, bool allStarters,
                                                  const Settings& settings)
{
    const QString& folder = settings.folder;
    CertificateFiles files(folder);
    std::unique_ptr<QFile> slot[kindSlots];
    QString shownPaths[kindSlots];

    // An empty rule set takes the place of a missing one; it is declared here so that it outlives
    // the pointer to it.
    ReglementDB noRules;
    ReglementDB* rules = m_reglement ? m_reglement : &noRules;
    const QList<JorvDBString> kinds = rules->getDisziplinen();
    for (const JorvDBString& kind : kinds) {
        // The kind's id is the index into the arrays, so ids outside 0 to 7 must not get past this
        // line.
        if (kind.id < 0 || kind.id >= kindSlots)
            continue;
        // Should a kind be listed twice, its earlier file is closed and checked before the slot is
        // filled again; on an empty slot this does nothing.
        files.finish(slot[kind.id], shownPaths[kind.id]);
        slot[kind.id] = files.start(kind.text, &shownPaths[kind.id]);
    }
    for (const ACStartResult& entry : results.entries) {
        if (entry.place == 0 && !allStarters)
            continue;
        int discipline = 0;
        int gender = 0;
        int ageClass = 0;
        // Mixed-gender teams (gender 3) belong to no class and are left out.
        if (!splitCombinedID(discipline, gender, ageClass, entry.combinedId) || discipline < 1 || discipline > 7
            || gender < 1 || gender > 2 || ageClass < 1 || ageClass > 7)
            continue;
        // The slot is null if the rules do not list the kind or its file could not be opened; the
        // latter is named in the closing box.
        if (slot[discipline])
            writeEntry(slot[discipline].get(), entry, settings);
    }
    // All files are closed before reporting, because finish() is where failed writes are noticed.
    for (int i = 0; i < kindSlots; ++i)
        files.finish(slot[i], shownPaths[i]);

    if (files.reportFailures())
        return;
    tellUser(exportText("Die Urkundendateien wurden pro Disziplin im Verzeichnis: <b>'%1'</b> erstellt.")
                 .arg(QDir::toNativeSeparators(folder + QLatin1Char('/')).toHtmlEscaped()),
             QMessageBox::Information);
}

// The column order must match writeEntry(): five columns about the entry, then the athletes.
void DuvuvUrkundenExport::writeHeader(QIODevice* file)
{
    file->write("Name;Verein;Disziplin;Platz;Ausgefahren;Sportler1;Sportler2;Sportler3;Sportler4;Sportler5;"
                "Sportler6\n");
}

// Writes several lines for a team, so that its members take turns in the Sportler1 column: one
// line for a single athlete, two for a pair, four for a team of four. Each line repeats the
// entry's data and names the whole team.
void DuvuvUrkundenExport::writeEntry(QIODevice* file, const ACStartResult& entry, const Settings& settings)
{
    const bool force2er = settings.force2er;
    const int n = entry.names.size();
    // Without names there is no line, though exportFiles() has by then already started the file.
    if (n == 0)
        return;
    // The first five columns, the same on every line of the entry. A negative result is written as
    // 0 points.
    const QString fixed = entry.sheetName + QLatin1Char(';') + entry.clubs.join(QStringLiteral(" / "))
                          + QLatin1Char(';') + entry.disciplineTitle + QLatin1Char(';')
                          + QString::number(entry.place) + QLatin1Char(';')
                          + QString::fromLatin1(formatPoints(qMax(entry.result, 0), settings.decimalMark));

    QStringList surnames;
    QStringList firstNames;
    for (const QString& name : entry.names) {
        // Names are stored as "Nachname|Vorname". Without a bar the whole text counts as the
        // surname and the first name stays empty.
        const int bar = name.indexOf(QLatin1Char('|'));
        surnames << (bar < 0 ? name : name.left(bar));
        firstNames << (bar < 0 ? QString() : name.mid(bar + 1));
    }

    // Positions: the stored order for one or two athletes; from three on,
    // long names alternate with short ones (widest, narrowest, second
    // widest, ...), measured as the whole stored text.
    QVector<int> order;
    if (n <= 2) {
        for (int i = 0; i < n; ++i)
            order << i;
    } else {
        // Widths in the application's font stand for the length of a name, as the number of
        // letters says little about the space it takes.
        const QFontMetrics metrics(QApplication::font());
        QVector<int> widths;
        for (const QString& name : entry.names)
            widths << metrics.horizontalAdvance(name);
        QList<int> left;
        for (int i = 0; i < n; ++i)
            left << i;
        // Widths 50, 80, 30, 60 give the order 1, 2, 3, 0: widest 80, narrowest 30, then 60 and
        // the remaining 50. The pairs formed below thus join a long name with a short one.
        while (!left.isEmpty()) {
            int widest = 0;
            // Of equally wide names the first is taken here and the last in the search for the
            // narrowest, so four equal names come out as 0, 3, 1, 2.
            for (int i = 1; i < left.size(); ++i) {
                if (widths[left[i]] > widths[left[widest]])
                    widest = i;
            }
            order << left.takeAt(widest);
            // With an odd number of names the list runs out after the widest step.
            if (left.isEmpty())
                break;
            int narrowest = 0;
            for (int i = 1; i < left.size(); ++i) {
                if (widths[left[i]] <= widths[left[narrowest]])
                    narrowest = i;
            }
            order << left.takeAt(narrowest);
        }
    }
    // Takes a position in the new order, not an index into entry.names.
    const auto fullName = [&](int position) {
        const int i = order[position];
        return firstNames[i] + QLatin1Char(' ') + surnames[i];
    };
    // Only a pair with exactly equal surnames counts as siblings, and only with the option on.
    const bool siblings = n == 2 && force2er && surnames[0] == surnames[1];

    // Athletes are handled in pairs along the new order; a single one forms a group alone. Four
    // athletes give two groups, at positions 0 and 2.
    const int groupSize = n == 1 ? 1 : 2;
    const int groups = n == 1 ? 1 : n / 2;
    for (int k = 0; k < groups; ++k) {
        const int first = k * groupSize;
        for (int m = 0; m < groupSize; ++m) {
            QString line = fixed;
            for (int u = 0; u < groupSize; ++u) {
                // Rotates the pair: in the group starting at 2, the first line names positions 2,
                // 3 and the second 3, 2.
                const int position = first + (m + u) % groupSize;
                line += QLatin1Char(';');
                // For siblings the leading athlete appears by first name alone, so the two columns
                // read together as "Vorname" and "Vorname Nachname".
                line += (siblings && u == 0) ? firstNames[order[position]] : fullName(position);
            }
            // The others follow the leading pair in their order; for four athletes the third line
            // names positions 2, 3, 0, 1.
            for (int position = 0; position < n; ++position) {
                if (position < first || position >= first + groupSize)
                    line += QLatin1Char(';') + fullName(position);
            }
            // Empty columns fill up to six athletes: a pair gets four, which makes eleven columns
            // as in the header.
            for (int missing = n; missing < maxAthletes; ++missing)
                line += QLatin1Char(';');
            line += QLatin1Char('\n');
            // Written in the system's local 8-bit encoding, so the same names can give different
            // bytes on differently set up machines.
            file->write(line.toLocal8Bit());
        }
    }
}
