// The dialog "Wettkampf": the organiser chooses or enters the competition the
// office runs (the embedded competition editor) and sets the office settings
// that belong to it: the UCI ranking class, the number of competition areas
// and of juries, the qualification flag and manual scoring.
//
// OK stores everything at once: first the competition through the editor
// (with its questions); when that stored nothing, or when the rules are dated
// in a later year than the competition and the user does not want to go on,
// the dialog stays open and no setting is written. Otherwise the current
// competition and the five settings are written, the competition becomes the
// score sheets' default competition, a set UCI class runs the table's record
// check (officeServices().checkOutdated) and the dialog is accepted.
//
// In running mode the editor lists only the current competition and the
// area and jury counts cannot be changed. While no current competition is
// stored, Cancel is disabled and every close is refused with a message, so a
// new office must store one with OK first. Messages and questions go through
// askUser().
//
// The settings are shown as the file holds them. While another program holds
// it, a notice says so, the settings and OK stay disabled (OK would store
// defaults the file never gave) and the settings are read once it is free; a
// close is let through when the file told a current competition before, and
// otherwise refused with the file's state.
#pragma once

#include <QDialog>

class JorvDBSelector;
class QCheckBox;
class QComboBox;
class QPushButton;
class ReglementDB;
class RorezarivIvezeDB;
class SettingsRead;
class WettkampfEdit;

class DuvuvWettkampfEdit : public QDialog
{
    Q_OBJECT

public:
    DuvuvWettkampfEdit(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement, bool running);
    ~DuvuvWettkampfEdit() override;

public slots:
    void change();
    // Escape takes the same way as a close.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // False, after telling the user, while no current competition is stored
    // or the file would not tell one.
    bool mayClose();

    RorezarivIvezeDB* m_db;
    ReglementDB* m_reglement;
    WettkampfEdit* m_edit;
    JorvDBSelector* m_uciSelector;
    QComboBox* m_areaBox;
    QComboBox* m_juryBox;
    QCheckBox* m_qualiBox;
    QCheckBox* m_handwertungBox;
    QPushButton* m_cancelButton;
    SettingsRead* m_settings;
    // The current competition as the file last told it.
    int m_current = 0;
};
