// The office's window of the competition day (phase 3). It keeps the network
// engine it is given (not owned) and reacts to every stored score sheet, from
// a Chief (the engine's wertungPresent) or from the manual scoring, with the
// automatic result output:
// 1. with "Autoprint" on, the result sheet of a finished judgement is printed;
// 2. once no entry of the sheet's discipline is unjudged (7) or aborted (2),
//    the ranked results list is printed (Autoprint) and its certificate files
//    are written ("auto Urkunden");
// 3. the record check runs for every sheet; a record goes to the engine.
// Only the two switches are stored (the settings of AutoPrint and
// AutoUrkunden); printer, copies and the language switch are chosen through
// the "Autoprint" box and live as long as the window. Prints go through
// printJob(), the printer dialog through runDialog(), boxes through askUser().
//
// The "Autoprint" box is set to its stored value during construction, so a
// stored true asks for the printer at once; the "auto Urkunden" box follows
// 500 ms later and, when on, opens the certificate export. Boxes and the
// record check run nested event loops in which a further sheet may arrive:
// each reaction works on its own local objects.
//
// A switch the file would not give (another program holds it) is not taken
// as off: its box stays disabled, its tooltip says why, and it is set once
// the file is free (JorvDB::freeAgain). The output of a sheet reads the
// switches and the current competition with the sheet; what another program
// held back (the sheet, or its results list) is made once the file is free,
// once, unless the sheet was reported again meanwhile.
//
// Below the column a red label names the start numbers of the sheets a
// Chief sent that are not in the competition file yet, as the engine counts
// them, until they are: wrapped in the room down to the print button, or,
// where they do not all fit there, how many they are.
//
// The column's dialogs run modally through execDialog(); the results intake
// and the training window are non-modal sub-windows of the MDI area, at most
// one of each, raised when opened again. The manual scoring and the results
// intake open filling the area of sub-windows. "Kampfrichter einteilen" runs the
// judge assignment like the preparation window's button. The window owns the
// training-times store of the run phase.
#pragma once

#include "duvuvmainwindow.h"

#include <QMap>

class DuvuvNetEngine;
class DuvuvTrainingszeiten;
class QCheckBox;
class QLabel;
class QMdiSubWindow;

class DurchfuehrungFenster : public DuvuvMainWindow
{
    Q_OBJECT

public:
    DurchfuehrungFenster(DuvuvApplication* application, RorezarivIvezeDB* db, ReglementDB* reglement,
                         DuvuvNetEngine* engine);
    ~DurchfuehrungFenster() override;

    DuvuvTrainingszeiten* trainingszeiten() const { return m_trainingszeiten; }

public slots:
    void Wettkampf();
    // The options; their factorsChanged() sends the factors.
    void Optionen();
    void Kampfrichter();
    void letzteAnderung();
    // The manual scoring, filling the area of sub-windows; each stored sheet
    // goes to wertungReceived() and to the engine's sendHandwertung().
    void Manuell();
    // The results intake, opened once, filling the area of sub-windows.
    void Einlesen();
    // The training window, opened once.
    void Training();
    void Siegerehrung();
    void Email();
    void Records();
    // Runs the certificate export dialog.
    void Urkunden();
    // Stores the switch; when on, asks for the printer, the copies and the
    // language switch.
    void autoPrint(int state);
    // Sets the "auto Urkunden" box to the stored switch.
    void initUrkunden();
    // Stores the switch; when on, runs the certificate export dialog.
    void autoUrkunden(int state);
    // The automatic result output of the stored score sheet WbId, then
    // its record check.
    void wertungReceived(int WbId);

private:
    // The parts of a sheet's automatic output still to make.
    struct HeldOutput
    {
        bool sheet;   // the result sheet
        bool list;    // the results list and the certificate files
    };
    // The automatic output of the sheet, the parts due. Its settings are
    // read with the sheet; parts another program held back are noted in
    // m_heldOutput and made once the file is free.
    void automaticOutput(int WbId, HeldOutput due);
    // Sets the box to the stored switch that stored() reads; a switch the
    // file would not give leaves the box disabled with a tooltip that says
    // why (unread: until the file is free). True when read.
    bool readSwitch(QCheckBox* box, bool (*stored)(), bool& unread);
    // Sets the "Autoprint" box to the stored switch.
    void initAutoPrint();
    // The file is free again: what it would not give is read, and what it
    // held back made.
    void readAgain();
    void buildButtonColumn();
    // The start numbers not in the file yet.
    void showUnstored(const QList<int>& startNumbers);
    // Shows the sub-window whose widget is of the class and makes it the
    // active one; false when there is none.
    bool raiseSubWindow(const char* className);
    // Adds the non-modal widget as a closable sub-window and shows it.
    void openSubWindow(QWidget* widget);

    DuvuvNetEngine* m_netEngine;
    QCheckBox* m_autoPrintBox = nullptr;
    QCheckBox* m_autoUrkundenBox = nullptr;
    QLabel* m_unstoredLabel = nullptr;
    QString m_printerName;
    int m_copiesErgebnisliste = 1;
    int m_copiesWertungsblatt = 1;
    bool m_languageByNation = false;
    DuvuvTrainingszeiten* m_trainingszeiten = nullptr;
    // The switches wait for the file to be read.
    bool m_autoPrintUnread = false;
    bool m_autoUrkundenUnread = false;
    // The output another program held back, by sheet.
    QMap<int, HeldOutput> m_heldOutput;
};
