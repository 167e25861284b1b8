// The one widget with which the program picks a database entry: a combo box
// over a list of entries (display text and database id), with optional
// buttons to edit the text in place, to store it, to delete the entry and to
// flip the sort order.
//
// The selector never touches a database. It reports selections through
// entrySelected and idSelected (once per selection, and once per refill).
// Storing and deleting are questions to the owner: the signals with a
// QString& are emitted with an empty text, their receivers (connected
// directly, on the GUI thread) write an error or change message into it, and
// the selector acts on the text after the emission. It asks the user through
// askUser(): the deletion confirmation, the "überschreiben" / "neu anlegen"
// choice, and warnings with the owner's error texts. It never changes its
// list itself apart from renaming the current item; the owner refills it
// after a change of its database.
//
// NamenSelector is the selector over the names table of an address
// database: it inserts, renames and deletes names through the database and
// follows the database's name signals, like every other NamenSelector on it.
#pragma once

#include "core/helpers.h"
#include "core/jorvdblist.h"

#include <QList>
#include <QString>
#include <QWidget>

class AddressDB;
class JorvComboBox;
class QIcon;
class QPushButton;

class JorvDBSelector : public QWidget
{
    Q_OBJECT
public:
    enum ButtonFlag { Edit = 1, Save = 2, Delete = 4, Sort = 8 };
    enum sortOrder_t { Ascending = 0, Descending = 1 };
    Q_ENUM(sortOrder_t)
    // How the last save() ended: an error, a cancelled question or a
    // receiver's error text stored nothing; an unchanged entry needed no
    // write; otherwise the receivers were asked to write it.
    enum SaveResult { NotStored = 0, Unchanged = 1, Stored = 2 };
    Q_ENUM(SaveResult)

    // flags: ButtonFlag values ORed. width below 1: the combo box is at least
    // 200 pixels wide; otherwise the combo box is fixed at width minus the
    // current widths of the save and delete buttons, at least 50.
    JorvDBSelector(QWidget* parent, int flags, int width);

    // Editing (through the edit button, or directly without one) is possible
    // only while allow is true and there are items.
    void allowEdit(bool allow);
    // Replaces the entries; the entry of the shown text is chosen again,
    // and a start number typed and refused (JorvComboBox) leaves no entry
    // chosen.
    void setEntries(const QList<JorvDBString>& list);
    // Links the caller's list (not owned), which updateEntries() re-reads.
    void setEntryList(PointerList<JorvDBString>* list);
    void updateEntries();

    int currentId() const;
    SaveResult lastSaveResult() const { return m_saveResult; }
    // The shown text (typed text in an editable combo box).
    QString currentText() const;
    QString currentEntryText() const;
    const JorvDBString* currentEntry() const;
    // The text of the last selected entry or of the last edit.
    QString editText() const;
    // Selects the first entry with exactly this text; with insert, an
    // inserting selector shows an unknown text in its first item.
    void setCurrentText(const QString& text, bool insert);
    // Selects the first entry with this id; an unknown id changes nothing.
    void setCurrentId(int id);
    void setItemIcon(int index, const QIcon& icon);
    void setMaxLength(int length);
    void setSortOrder(int order);

    JorvComboBox* comboBox() const { return m_combo; }

signals:
    void sortOrderChanged(JorvDBSelector::sortOrder_t newOrder);
    void entrySelected(const JorvDBString* entry);
    void idSelected(int ID);
    void removeCurrentEntry(QString& errText);
    void updateCurrentEntry(QString& errText);
    void insertCurrentEntry(QString& errText);
    void checkEntryValid(QString& errText);
    void checkEntryChanged(QString& changeText);

public slots:
    void remove();
    void save();
    void selected(int index);
    void toggleEdit();
    void editTextChanged(QString newText);
    void reversOrder(bool reverse);

private:
    bool inserting() const;
    // Makes item index current and runs selected() for it exactly once.
    void makeCurrent(int index);
    // The current item and its entry take the edit text.
    void renameCurrent();
    // Storing a valid edit text: renames, inserts or asks which of both.
    void store(QString& errText);
    void applyMaxLength();
    void warn(const QString& text);

    int m_maxLength = 0;
    PointerList<JorvDBString>* m_linked = nullptr;
    QList<JorvDBString> m_entries;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_editButton = nullptr;
    QPushButton* m_sortButton = nullptr;
    JorvComboBox* m_combo = nullptr;
    QString m_editText;
    int m_sortOrder = Ascending;
    SaveResult m_saveResult = NotStored;
};

class NamenSelector : public JorvDBSelector
{
    Q_OBJECT
public:
    // Without a database the selector has no save and delete buttons and
    // its slots do nothing.
    NamenSelector(QWidget* parent, AddressDB* database, const QString& name);
    ~NamenSelector() override;

public slots:
    // Re-reads the names; the shown text stays unless it belonged to the
    // name with id idx (-1: none), even when it is not stored yet.
    void setNames(int idx);
    void setNames();
    void insertName(QString& errText);
    void updateName(QString& errText);
    void removeName(QString& errText);

private:
    AddressDB* m_database;
    PointerList<JorvDBString> m_names;
};
