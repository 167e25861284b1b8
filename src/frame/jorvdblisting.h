// The base of every list of database entries (persons, clubs, score
// sheets): a sortable tree of rows that the user can tick, search, open,
// duplicate and delete, with a label counting the ticked rows.
//
// Row convention of every subclass: each entry is one top-level item of type
// QTreeWidgetItem::UserType whose column 0 carries the entry's database id
// as an int under Qt::UserRole and a check box; a column of dates carries
// its sort key (JorvListItem). The subclass builds the
// header and rows in fill() and then calls the base part; it opens and
// deletes single entries in openEditor() and deleteEntry() and reports their
// failures itself. The commands on "the selected entries" act on the ticked
// rows, or, when none is ticked, on the current row. Deleting asks first
// through askUser(). A language change rebuilds the list through fill().
//
// A list the file would not give (another program holds it) is no empty
// list: the subclass hands what came of its reads to listRead() or
// rowRead(); a list not read shows no rows, a notice above them says why,
// and it is filled again once the file is free (JorvDB::freeAgain).
#pragma once

#include <QFrame>
#include <QIcon>
#include <QList>
#include <QMenu>
#include <QTreeWidgetItem>

class AddressDB;
class JorvDialog;
struct FileRead;
class QDate;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QWidget;

// A hidden line of plain text, wrapped, that a window shows while the file
// would not give what it lists: what could not be read, and why. It comes
// and goes without putting its dialog's buttons out of their room, and the
// dialog returns to its size once it has gone (followNotice()).
QLabel* newReadNotice(QWidget* parent);
// What such a line says of a read the file refused: for a file another
// program holds, heldText with the program's words (JorvDB::busyText()) for
// %1 and, on a line of its own, again (that it is read once the file is
// free); for any other refusal, failedText with the reason for %1.
QString unreadNoticeText(const FileRead& read, const QString& heldText, const QString& again,
                         const QString& failedText);
// Shows that text on the notice.
void showUnreadNotice(QLabel* notice, const FileRead& read, const QString& heldText, const QString& again,
                      const QString& failedText);

// A row of a list. A column whose text does not sort as what it shows (a
// date shown as "dd.MM.yyyy", which sorts by the day of the month as text)
// carries a key under SortKeyRole; the rows sort by that column's keys in
// either direction, and the text shown stays as it is.
class JorvListItem : public QTreeWidgetItem
{
public:
    static constexpr int SortKeyRole = Qt::UserRole + 1;

    explicit JorvListItem(int type = QTreeWidgetItem::UserType) : QTreeWidgetItem(type) {}

    // The column sorts by the date; rows without a date come first.
    void setDateKey(int column, const QDate& date);

    // By the keys of the sort column where both rows have one, otherwise
    // by the texts.
    bool operator<(const QTreeWidgetItem& other) const override;
};

class JorvDBListing : public QFrame
{
    Q_OBJECT

public:
    // Builds the frame and runs the base part of fill(); the subclass's
    // constructor then runs its own fill().
    JorvDBListing(QWidget* parent, AddressDB* database);
    ~JorvDBListing() override;

    // The plural name of the listed entries; "???" by default.
    virtual QString title();
    // The list's symbol; empty by default.
    virtual QIcon icon();
    // The word for counted child rows.
    virtual QString unitName();

    // Wide enough for every header section.
    QSize sizeHint() const override;

    // The ids of the ticked rows (all levels, tree order); when none is
    // ticked and tickedOnly is false, the current row's id alone.
    QList<int> selectedIds(bool tickedOnly);
    // The current row's id; 0 without a current row.
    int currentId();
    // The top-level row of entry id; null when there is none.
    QTreeWidgetItem* findItem(int id);
    // The file refused the list's last read: it shows no rows until it is
    // filled again.
    bool isUnread() const { return unread; }

public slots:
    // Opens the row's entry.
    virtual void itemDoubleClicked(QTreeWidgetItem* item, int col);
    void itemDoubleClicked(QTreeWidgetItem* item);
    void openSelected(bool copy);
    void openSelected();
    void dupSelected();
    // Asks, then deletes the selected entries.
    void delSelected();
    // A new entry; nothing by default.
    virtual void neu();
    void resetAll();
    // Recounts the ticked rows into the count label.
    void itemClicked();
    void selectAll(bool state);
    void selectAll();
    // Makes the previous or next row containing the search text (any
    // column, any case) the current row; never wraps around.
    void searchUp();
    void searchDown();

protected:
    // (Re)builds the list. The base part rebuilds the context menu and the
    // labels; subclasses build header and rows first, then call it.
    virtual void fill();
    // Opens the editor of entry id (0: a new entry; copy: as a copy);
    // null by default.
    virtual JorvDialog* openEditor(int id, bool copy);
    // Deletes one entry; nothing by default.
    virtual void deleteEntry(int id);
    // The warning after the database refused a change: intro followed by
    // the database's last error text, titled with the window title.
    void warnRefused(const QString& intro);
    // What came of the read of the whole list (fill()): read, the notice
    // goes; not read, the rows go, the notice says why and, when another
    // program held the file, the list is filled again once it is free.
    // True when it was read.
    bool listRead(const FileRead& read);
    // What came of a read of one entry's row (after a change the database
    // told): one the file refused leaves the list unread as listRead()
    // does; true when it was read.
    bool rowRead(const FileRead& read);
    // The header stops stretching its last section, column stretched takes
    // the free width and every other column fits its contents.
    void fitColumns(int stretched);

    // The context menu acts on the current row, not the row under the mouse.
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

    AddressDB* db;
    QTreeWidget* tree;
    QMenu contextMenu;
    QLabel* countLabel;
    QLabel* allLabel;
    QLineEdit* searchField;
    // Why the list could not be read; hidden while it is read.
    QLabel* readNotice;

private:
    void search(bool up);
    // Fills an unread list again (the file is free again).
    void readAgain();
    bool unread = false;
    bool confirmDeletion(const QString& question);
};
