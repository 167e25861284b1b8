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
// of the closing message. A competition or results the file would not give
// (another program holds it) write no file: a critical box says why. Every
// box goes through askUser(), titled "Urkunden".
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

class DuvuvUrkundenExport : public JorvDialog
{
    Q_OBJECT

public:
    DuvuvUrkundenExport(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement);

    // One file per discipline of the list, which holds each discipline's
    // entries together; entries without place only with allStarters. Into
    // the stored certificate folder, or the folder given.
    static void exportFiles(const ACStartResultlist& results, bool allStarters);
    static void exportFiles(const ACStartResultlist& results, bool allStarters, const QString& folder);
    // One file per discipline kind of the rules database, every kind's file
    // made, also when it gets no entry; entries of no valid class are left
    // out.
    void exportDisziplinArtFiles(const ACStartResultlist& results, bool allStarters);
    void exportDisziplinArtFiles(const ACStartResultlist& results, bool allStarters, const QString& folder);
    static void writeHeader(QIODevice* file);
    // The lines of one entry: one per athlete heading it (none without
    // athletes).
    static void writeEntry(QIODevice* file, const ACStartResult& entry);

public slots:
    void slot2er(int state);
    void slotFactors(int state);
    void slotDisziChanged();
    void initExport();

private:
    RorezarivIvezeDB* m_db;
    ReglementDB* m_reglement;
    int m_competition;
    PresentDisziSelector* m_selector;
    DirectoryInput* m_folder;
    QCheckBox* m_force2er;
    QCheckBox* m_allStarters;
    QWidget* m_factorPanel;
    QCheckBox* m_kindTogether;
    QCheckBox* m_factorPlaces;
    QCheckBox* m_factorPoints;
};
