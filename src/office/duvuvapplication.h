// The office's main window: the suite's main window specialised for the
// competition office. It owns the competition database "Velto.ldb" (opened
// read-write in the constructor, bound to the property store) and the
// network engine (its status bar), adds the office's numbered menu entries,
// shows the current competition in the status text and switches between the
// phase windows (0 start, 1 preparation, 2 options, 3 running), guarding the
// entry into preparation and into the running phase.
//
// Init() runs 1000 ms after construction and after every database switch:
// it checks the database (an unusable file is kept aside by the frame, one
// another program held while the user chose not to wait is left alone, an
// alternative database whose folder is unreachable is neither opened nor
// created) and its creation version. Every box goes through askUser(),
// every dialog through runDialog(). GUI thread only.
//
// The status text, the version check, the entry check of the running phase
// and the print dialog's competition are read as one state of the file
// each: while another program holds it, the status text shows the file's
// state and the version check waits, both done again once the file is
// free; the entry check tells why it cannot decide; the print dialog
// follows the current competition (PrintDialog::followCompetition()).
#pragma once

#include "frame/applicationwindow.h"
#include "model/rorezarivivezedb.h"

#include <QPointer>

#include <functional>

class DuvuvNetEngine;
class PrintDialog;
class QAction;
class ReglementViewer;

// The program's version: the application version, the creation version
// stored in a new competition and the one compared with it.
extern const char officeVersion[];
extern const char officeAppName[];
extern const char officeHelpFile[];
extern const char officeDBFile[];
extern const char officeInstanceKey[];

class DuvuvApplication : public ApplicationWindow
{
    Q_OBJECT

public:
    using EngineFactory = std::function<DuvuvNetEngine*(RorezarivIvezeDB* db, ReglementDB* rules, QWidget* parent)>;

    DuvuvApplication();
    ~DuvuvApplication() override;

    // Replaces how the constructor makes the network engine (tests); an
    // empty factory restores the plain engine.
    static void setEngineFactory(EngineFactory factory);
    // The minimum window size for the available screen size.
    static QSize minimumSizeFor(const QSize& available);

    RorezarivIvezeDB* database() { return &m_db; }
    ReglementDB* rules() { return &reglement; }
    DuvuvNetEngine* engine() const { return m_engine; }
    // The phase shown and its window.
    int phase() const { return m_phase; }
    QWidget* phaseWindow() const { return centralWidget(); }
    QMenu* dateiMenu() const { return fileMenu; }
    // The status text of the current competition.
    QString statusText() const;

public slots:
    void languageChanged() override;
    void about() override;
    // Switches to phase which after its checks; a refused check leaves
    // everything as it was.
    void setMainWindow(int which);
    void openStartWindow();
    bool open();
    void neu();
    void Drucken();
    void showReglement();
    void showFormulars();
    void compare();
    void Export();
    void displayWettkampf();
    void Init();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The creation version (an empty file gets this one) and the record
    // sets of a UCI competition; a file that would not give them is checked
    // again once it is free.
    void checkVersion();
    bool mayPrepare();
    bool mayRun();
    // The stored judgements could not be read: the user is told why.
    void tellJudgementsUnread(const QString& reason);
    // The competition file is open; else the user is told that it is not
    // and how to open it.
    bool mayWork();
    // "Datei - Open...", as the menu reads.
    static QString openActionPath();
    // A box titled with the window title.
    int tellUser(const QString& text, int icon, int buttons = 0x400, int defaultButton = 0x400);
    bool alternativeFolderMissing() const;

    RorezarivIvezeDB m_db;
    DuvuvNetEngine* m_engine = nullptr;
    PrintDialog* m_printDialog = nullptr;
    ReglementViewer* m_reglementViewer = nullptr;
    QAction* m_warningsAction = nullptr;
    QAction* m_bugfixAction = nullptr;
    int m_phase = -1;
    // The status text and the version check wait for the file to be free.
    bool m_statusUnread = false;
    bool m_versionUnread = false;
};

// Tells the user once, in one critical box, when no language folder holds
// the rules database; true when one does.
bool reportMissingRules();
