// The competition editor: a group box that chooses and edits one competition
// record of an address database (date, place, organiser, name) with an
// editable name selector, a date edit with a calendar and a search of the web
// competition calendar, and line edits for place and organiser.
//
// The group box never saves by itself: the name selector drives every write.
// saveEntry() runs the selector's storing, which asks the user through
// askUser() what to do with a changed stored competition ("überschreiben",
// "neu anlegen" or Cancel), and calls back into this group box to insert or
// update the row; a refused write is shown with showMessage(). Every write
// makes the database announce the competition, which refills the selector.
//
// Two modes: normal mode lists every stored competition and can insert a
// typed name as a new one; single-competition mode lists only the
// competition given to setCurrentId() and writes a changed name into it
// without a question.
//
// The date edit accepts no day before today for a new competition; while a
// stored competition is shown it also accepts that competition's own date,
// so a competition of the past is shown and kept as it is stored. A day
// typed there that is no date of the field stops saveEntry() before the
// selector stores anything, with a warning that names the field "Tag"; the
// search of the web calendar likewise takes a day typed first, or is
// stopped the same way.
//
// mysave is a row of a save and a remove button; WettkampfDialog a modal
// dialog around the group box. The office uses neither.
#pragma once

#include "core/jorvdblist.h"
#include "model/competition.h"

#include <QDate>
#include <QDialog>
#include <QGroupBox>
#include <QPointer>
#include <QString>
#include <QWidget>

class AddressDB;
class HttpCompetitionWidget;
class JorvDBSelector;
class JorvDateEdit;
class QLineEdit;
struct JorvDBString;

class WettkampfEdit : public QGroupBox
{
    Q_OBJECT

public:
    // How saveEntry() ended.
    enum SaveResult { NotStored = 0, Unchanged = 1, Stored = 2 };

    // db may be null: then nothing is listed, read, written or removed.
    WettkampfEdit(QWidget* parent, AddressDB* db, bool withSaveButtons, bool singleWettkampf);
    ~WettkampfEdit() override;

    // In single-competition mode the listed competition becomes id; in both
    // modes the competition with that id is selected and shown.
    void setCurrentId(int id);
    // Stores the shown competition through the selector, with its questions
    // and messages: Stored when it was written, Unchanged when nothing
    // differed from the stored row, NotStored after an error, a refused
    // write, a cancelled question or a day typed that is no date.
    SaveResult saveEntry();
    // The id of the selected competition; 0 for none.
    int currentId() const;
    // Fills place, organiser and date from the competition (without a
    // database also its name); none empties them and shows today.
    void showCompetition(const Competition* competition);

    // The edited competition as the widgets show it.
    const Competition& editedCompetition() const { return m_wettkampf; }
    JorvDBSelector* selector() const { return m_selector; }

public slots:
    void slotWettkampfInput(QString input);
    void slotOrtInput(QString input);
    void slotVeranstalterInput(QString input);
    void slotDatumInput(QDate date);
    void update();
    void selected(const JorvDBString* entry);
    void checkEntryChanged(QString& text);
    void slotSave(int ID);
    void slotSave();
    void slotRemove();
    void slotUpdate();
    void searchHttp();
    void WettkampfSelected(Competition wettkampf);

private:
    Competition m_wettkampf;
    bool m_single;
    int m_singleId = 0;
    AddressDB* m_db;
    // The day the group box was built: the earliest day of a new competition.
    QDate m_today;
    JorvDateEdit* m_dateEdit = nullptr;
    QLineEdit* m_ortEdit = nullptr;
    QLineEdit* m_veranstalterEdit = nullptr;
    JorvDBSelector* m_selector = nullptr;
    PointerList<JorvDBString> m_entries;
    QPointer<HttpCompetitionWidget> m_httpWidget;
    // Set by a write that the database refused during saveEntry().
    bool m_writeFailed = false;
    int m_failedUpdateId = 0;
};

class mysave : public QWidget
{
    Q_OBJECT

public:
    explicit mysave(QWidget* parent);

signals:
    void save();
    void remove();
};

class WettkampfDialog : public QDialog
{
    Q_OBJECT

public:
    WettkampfDialog(QWidget* parent, AddressDB* db);

    // The competition chosen when the dialog was accepted; 0 before.
    int chosenId() const { return m_chosenId; }

public slots:
    void OK();

private:
    AddressDB* m_db;
    WettkampfEdit* m_edit;
    int m_chosenId = 0;
};
