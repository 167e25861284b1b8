// The certificate data export: ";"-separated text files for the word
// processor's certificate template, one header line and one line per
// certificate, written into the folder of the setting "UrkundenPath".
//
// The dialog chooses the discipline (or all), the folder and the options and
// writes the files of the ranked results list; exportFiles() is also called
// by the run window for every completely judged discipline. Files are local
// 8-bit text with LF line ends and no quoting. Within one export a file that
// was already written is extended, never started anew; a new export replaces
// the files. A file that cannot be written is named in a critical box instead
// of the closing message. A competition, results or settings the file would
// not give (another program holds it) write no file: a critical box says why.
// The dialog opens with the current competition and the settings as the file
// holds them; while it is held a notice says so, the folder, the options and
// the export wait, and they are read once it is free. The run window's
// automatic export waits for the file the same way and writes its files once
// it is free. Every box goes through askUser(), titled "Urkunden".
#pragma once

#include "frame/jorvdialog.h"

class ACStartResult;
class ACStartResultlist;
class PresentDisziSelector;
class QCheckBox;
class DirectoryInput;
class QIODevice;
class QWidget;
class ReglementDB;
class RorezarivIvezeDB;
class SettingsRead;
struct FileRead;

class DuvuvUrkundenExport : public JorvDialog
{
    Q_OBJECT

public:
    DuvuvUrkundenExport(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement);

    // What the files take from the competition's settings: the folder
    // ("UrkundenPath"), the treatment of sibling pairs ("UrkundenForce2er")
    // and the decimal mark.
    struct Settings
    {
        QString folder = QStringLiteral(".");
        bool force2er = true;
        char decimalMark = ',';
    };
    // The settings as one read of the file; without a bound database the
    // defaults.
    static FileRead readSettings(Settings& settings);

    // One file per discipline of the list, which holds each discipline's
    // entries together; entries without place only with allStarters. With
    // the settings as stored (waiting for a file another program holds), or
    // the ones given.
    static void exportFiles(const ACStartResultlist& results, bool allStarters);
    static void exportFiles(const ACStartResultlist& results, bool allStarters, const Settings& settings);
    // One file per discipline kind of the rules database, every kind's file
    // made, also when it gets no entry; entries of no valid class are left
    // out. With the settings as stored (none written, with a box, when the
    // file refuses them), or the ones given.
    void exportDisziplinArtFiles(const ACStartResultlist& results, bool allStarters);
    void exportDisziplinArtFiles(const ACStartResultlist& results, bool allStarters, const Settings& settings);
    static void writeHeader(QIODevice* file);
    // The lines of one entry: one per athlete heading it (none without
    // athletes).
    static void writeEntry(QIODevice* file, const ACStartResult& entry, const Settings& settings);

public slots:
    void slot2er(int state);
    void slotFactors(int state);
    void slotDisziChanged();
    void initExport();

private:
    // The settings, inside a read of the file.
    static bool readSettingsInRead(Settings& settings);

    RorezarivIvezeDB* m_db;
    ReglementDB* m_reglement;
    SettingsRead* m_settings = nullptr;
    // The current competition as the file last named it.
    int m_competition = 0;
    PresentDisziSelector* m_selector;
    DirectoryInput* m_folder;
    QCheckBox* m_force2er;
    QCheckBox* m_allStarters;
    QWidget* m_factorPanel;
    QCheckBox* m_kindTogether;
    QCheckBox* m_factorPlaces;
    QCheckBox* m_factorPoints;
};
