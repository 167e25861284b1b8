/*
 * Runs a sortable, tickable tree of database rows, together with its notice of a failed read, its
 * search row and its count label. Rows are told apart by the integer id in column 0, which the
 * commands collect and hand one by one to the virtual openEditor() and deleteEntry(). Subclasses
 * build their rows in fill() and then call the base part, which renews the menu and labels and
 * recounts the ticks. A failed read passes through listRead(), which empties the tree and sets
 * unread; the database's freeAgain signal then leads back to fill().
 */
#include "jorvdblisting.h"

#include "iconprovider.h"
#include "roomkeeper.h"

#include "core/basetext.h"
#include "core/jorvdb.h"
#include "core/usermessages.h"
#include "model/addressdb.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QDate>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <limits>

QLabel* newReadNotice(QWidget* parent)
{
    auto* notice = new QLabel(parent);
    notice->setObjectName(QStringLiteral("readNotice"));
    // Plain text, so that a reason containing angle brackets or ampersands is shown literally and
    // not read as markup.
    notice->setTextFormat(Qt::PlainText);
    notice->setWordWrap(true);
    notice->hide();
    followNotice(notice);
    return notice;
}

QString unreadNoticeText(const FileRead& read, const QString& heldText, const QString& again,
                         const QString& failedText)
{
    // Only the text chosen gets its %1 replaced; again is appended after the replacement, so a %1
    // inside it would stay as it is.
    return read.held() ? heldText.arg(JorvDB::busyText()) + QLatin1Char('\n') + again : failedText.arg(read.reason);
}

void showUnreadNotice(QLabel* notice, const FileRead& read, const QString& heldText, const QString& again,
                      const QString& failedText)
{
    notice->setText(unreadNoticeText(read, heldText, again, failedText));
    notice->show();
}

namespace {

// Commands of the context menu, as the data of its actions.
enum Command { EditEntry = 1, DuplicateEntry = 2, DeleteEntry = 3 };

bool isTicked(const QTreeWidgetItem* item)
{
    // A row without a check box has no value under this role and counts as not ticked. Unchecked
    // is 0, so a partially checked row counts as ticked too.
    const QVariant state = item->data(0, Qt::CheckStateRole);
    return state.isValid() && state.toBool();
}

// Tells a row without an id from one whose id is 0: toInt() yields 0 for both, and only ok
// differs. When the answer is false, id must not be used.
bool idOf(const QTreeWidgetItem* item, int& id)
{
    bool ok = false;
    id = item->data(0, Qt::UserRole).toInt(&ok);
    return ok;
}

QPushButton* squareButton(const QString& text, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    // The width is capped at the preferred height, which keeps a button with a single character
    // from growing wide.
    button->setMaximumWidth(button->sizeHint().height());
    return button;
}

QPushButton* iconButton(int icon, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(IconProvider::getIcon(icon), QString(), parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

void JorvListItem::setDateKey(int column, const QDate& date)
{
    // The day number sorts in calendar order where the text does not: 31.01.2012 is day 2455958
    // and 01.02.2012 is day 2455959, though as text "01" comes before "31". A missing date gets
    // the smallest number rather than no key, because a row without a key would be compared by its
    // text.
    setData(column, SortKeyRole,
            date.isValid() ? date.toJulianDay() : std::numeric_limits<qint64>::min());
}

bool JorvListItem::operator<(const QTreeWidgetItem& other) const
{
    // A row that is not in a tree yet has no sort column and is compared by column 0. The view
    // reverses the order for descending sorting, so rows without a date then come last.
    const QTreeWidget* view = treeWidget();
    const int column = view ? view->sortColumn() : 0;
    const QVariant mine = data(column, SortKeyRole);
    const QVariant theirs = other.data(column, SortKeyRole);
    if (mine.isValid() && theirs.isValid())
        return mine.toLongLong() < theirs.toLongLong();
    return QTreeWidgetItem::operator<(other);
}

JorvDBListing::JorvDBListing(QWidget* parent, AddressDB* database)
    : QFrame(parent), db(database), contextMenu(this)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(5);
    layout->setContentsMargins(5, 5, 5, 5);

    readNotice = newReadNotice(this);
    layout->addWidget(readNotice);

    tree = new QTreeWidget(this);
    tree->setObjectName(QStringLiteral("tree"));
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSortingEnabled(true);
    tree->setRootIsDecorated(false);
    layout->addWidget(tree);

    auto* row = new QHBoxLayout();
    layout->addLayout(row);
    countLabel = new QLabel(this);
    countLabel->setObjectName(QStringLiteral("countLabel"));
    row->addWidget(countLabel);
    row->addStretch();

    auto* searchGroup = new QWidget(this);
    searchGroup->setObjectName(QStringLiteral("searchGroup"));
    auto* searchLayout = new QHBoxLayout(searchGroup);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    searchField = new QLineEdit(searchGroup);
    searchField->setObjectName(QStringLiteral("searchField"));
    searchLayout->addWidget(searchField);
    QPushButton* up = iconButton(IconUp, "searchUp", searchGroup);
    searchLayout->addWidget(up);
    QPushButton* down = iconButton(IconDown, "searchDown", searchGroup);
    searchLayout->addWidget(down);
    row->addWidget(searchGroup);
    row->addStretch();

    allLabel = new QLabel(this);
    allLabel->setObjectName(QStringLiteral("allLabel"));
    row->addWidget(allLabel);
    row->addSpacing(10);
    QPushButton* plus = squareButton(QStringLiteral("+"), "selectAll", this);
    row->addWidget(plus);
    QPushButton* minus = squareButton(QStringLiteral("-"), "resetAll", this);
    row->addWidget(minus);

    connect(searchField, &QLineEdit::returnPressed, this, &JorvDBListing::searchDown);
    connect(up, &QPushButton::clicked, this, &JorvDBListing::searchUp);
    connect(down, &QPushButton::clicked, this, &JorvDBListing::searchDown);
    // The overload without an argument is picked on purpose: clicked() carries the checked state,
    // which is false for this plain button, and selectAll(bool) would take it as an order to
    // untick every row.
    connect(plus, &QPushButton::clicked, this, qOverload<>(&JorvDBListing::selectAll));
    connect(minus, &QPushButton::clicked, this, &JorvDBListing::resetAll);
    connect(tree, &QTreeWidget::itemDoubleClicked, this,
            qOverload<QTreeWidgetItem*, int>(&JorvDBListing::itemDoubleClicked));
    // The item and column of the signal are dropped; a click may have toggled a check box, so the
    // ticks are counted anew.
    connect(tree, &QTreeWidget::itemClicked, this, &JorvDBListing::itemClicked);
    if (db)
        connect(db, &JorvDB::freeAgain, this, &JorvDBListing::readAgain);

    // Comes last because the base part uses the tree, the labels and the search field made above.
    // While this constructor runs, virtual calls such as title() still reach the base versions;
    // the subclass's own fill() later puts its title into the count label.
    JorvDBListing::fill();
}

JorvDBListing::~JorvDBListing() = default;

QString JorvDBListing::title()
{
    return QStringLiteral("???");
}

QIcon JorvDBListing::icon()
{
    return QIcon();
}

QString JorvDBListing::unitName()
{
    return tr("child(ren)");
}

void JorvDBListing::neu()
{
}

JorvDialog* JorvDBListing::openEditor(int, bool)
{
    return nullptr;
}

void JorvDBListing::deleteEntry(int)
{
}

void JorvDBListing::warnRefused(const QString& intro)
{
    UserPrompt warning;
    warning.title = windowTitle();
    // Without a database the warning consists of the intro alone.
    warning.text = intro + (db ? db->lastError : QString());
    warning.icon = QMessageBox::Warning;
    warning.buttons = QMessageBox::Ok;
    warning.defaultButton = QMessageBox::Ok;
    warning.parent = this;
    askUser(warning);
}

bool JorvDBListing::listRead(const FileRead& read)
{
    // Set before anything else, since readAgain() relies on it to decide whether the list needs
    // filling.
    unread = !read.read();
    if (!unread) {
        readNotice->hide();
        readNotice->clear();
        return true;
    }
    // Deletes the items, so a pointer to a row, such as one from findItem(), must not be used
    // after a failed read.
    tree->clear();
    // Another program holding the file in the program's words; the list is
    // read again by itself.
    showUnreadNotice(readNotice, read, tr("Die Liste kann gerade nicht gelesen werden: %1"),
                     tr("Sie wird wieder gelesen, sobald die Datei frei ist."),
                     tr("Die Liste kann nicht gelesen werden: %1"));
    // The rows are gone, so the label has to fall back to a count of 0.
    itemClicked();
    return false;
}

bool JorvDBListing::rowRead(const FileRead& read)
{
    // A failed read of a single row empties the whole list through listRead(). A successful one
    // leaves unread as it was, because one row read does not make an unread list complete.
    return read.read() || listRead(read);
}

void JorvDBListing::readAgain()
{
    // The signal concerns the file, not this list: a list that was read keeps its rows and ticks.
    // The call is virtual and so runs the subclass's full rebuild.
    if (unread)
        fill();
}

void JorvDBListing::fitColumns(int stretched)
{
    QHeaderView* header = tree->header();
    // Switched off first, otherwise the last column would share the free width with the chosen
    // one. The other columns are measured once, against the rows present now, so this belongs
    // after the rows are built.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(stretched, QHeaderView::Stretch);
    for (int column = 0; column < tree->columnCount(); ++column) {
        if (column != stretched)
            tree->resizeColumnToContents(column);
    }
}

void JorvDBListing::fill()
{
    // fill() runs again on a language change and after a failed read; without clearing, the three
    // commands would be added a second time.
    contextMenu.clear();
    contextMenu.addAction(baseText(75))->setData(EditEntry);
    contextMenu.addAction(baseText(74))->setData(DuplicateEntry);
    contextMenu.addAction(baseText(67))->setData(DeleteEntry);
    // Counts the rows as they stand, which is why a subclass builds its rows before it calls this
    // part.
    itemClicked();
    allLabel->setText(tr("alle"));
    searchField->setPlaceholderText(tr("Suchtext"));
    // The tip is set on the group around the field, so it also appears over the two arrow buttons,
    // which have none of their own.
    searchField->parentWidget()->setToolTip(tr("Volltextsuche in der Liste"));
}

void JorvDBListing::itemClicked()
{
    int rows = 0;
    int children = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if (!isTicked(*it))
            continue;
        // Top-level rows and child rows are counted apart. With the title "Personen", three ticked
        // rows and two ticked children read "3 Personen, 2 child(ren) ausgewählt" where nothing is
        // translated; without ticked children the middle part is left out.
        if ((*it)->parent())
            ++children;
        else
            ++rows;
    }
    const QString name = title();
    QString text = QString::number(rows) + QLatin1Char(' ') + (name.isEmpty() ? tr("Zeilen") : name);
    if (children > 0)
        text += QStringLiteral(", ") + QString::number(children) + QLatin1Char(' ') + unitName();
    countLabel->setText(text + QLatin1Char(' ') + tr("ausgewählt"));
}

void JorvDBListing::selectAll(bool state)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        // Setting a check state on a row that has none would give it a check box, so such rows are
        // passed over.
        if ((*it)->data(0, Qt::CheckStateRole).isValid())
            (*it)->setCheckState(0, state ? Qt::Checked : Qt::Unchecked);
    }
    itemClicked();
}

void JorvDBListing::selectAll()
{
    selectAll(true);
}

void JorvDBListing::resetAll()
{
    selectAll(false);
}

QList<int> JorvDBListing::selectedIds(bool tickedOnly)
{
    QList<int> ids;
    int id = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if (isTicked(*it) && idOf(*it, id))
            ids << id;
    }
    const QTreeWidgetItem* current = tree->currentItem();
    // The current row stands in only when no ticked row yielded an id; once one did, the current
    // row is ignored unless it is ticked itself.
    if (ids.isEmpty() && !tickedOnly && current && idOf(current, id))
        ids << id;
    return ids;
}

int JorvDBListing::currentId()
{
    const QTreeWidgetItem* current = tree->currentItem();
    // A current row without a number in column 0 also gives 0, so 0 does not prove that no row is
    // current.
    return current ? current->data(0, Qt::UserRole).toInt() : 0;
}

QTreeWidgetItem* JorvDBListing::findItem(int id)
{
    for (int row = 0; row < tree->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = tree->topLevelItem(row);
        int itemId = 0;
        // Without the check by idOf(), a row lacking an id would pass for entry 0.
        if (idOf(item, itemId) && itemId == id)
            return item;
    }
    return nullptr;
}

void JorvDBListing::itemDoubleClicked(QTreeWidgetItem* item, int)
{
    int id = 0;
    if (item && idOf(item, id))
        openEditor(id, false);
}

void JorvDBListing::itemDoubleClicked(QTreeWidgetItem* item)
{
    // Forwards to the virtual overload, so a subclass that overrides that one changes both.
    itemDoubleClicked(item, 0);
}

void JorvDBListing::openSelected(bool copy)
{
    const QList<int> ids = selectedIds(false);
    for (int id : ids)
        openEditor(id, copy);
}

void JorvDBListing::openSelected()
{
    openSelected(false);
}

void JorvDBListing::dupSelected()
{
    openSelected(true);
}

bool JorvDBListing::confirmDeletion(const QString& question)
{
    return askYesNo(windowTitle(), question, QMessageBox::Question, true, this);
}

void JorvDBListing::delSelected()
{
    if (!confirmDeletion(tr("Sollen die ausgewählten Einträge gelöscht werden ?")))
        return;
    // The ids are copied before the first deletion, so the loop does not depend on items that
    // deleteEntry() may remove or rebuild.
    const QList<int> ids = selectedIds(false);
    for (int id : ids)
        deleteEntry(id);
}

void JorvDBListing::searchUp()
{
    search(true);
}

void JorvDBListing::searchDown()
{
    search(false);
}

void JorvDBListing::search(bool up)
{
    qDebug("search up=%d", up ? 1 : 0);
    QTreeWidgetItem* current = tree->currentItem();
    QTreeWidgetItemIterator it = current ? QTreeWidgetItemIterator(current) : QTreeWidgetItemIterator(tree);
    // Starting beside the current row makes a repeated search move on instead of finding the same
    // row again. Without a current row the first row itself is examined.
    if (current) {
        if (up)
            --it;
        else
            ++it;
    }
    const QString text = searchField->text();
    // The iterator follows tree order, child rows included, and becomes null past either end,
    // which ends the search with the current row unchanged. An empty search text is contained in
    // every text, so it simply moves to the neighbouring row.
    for (; *it; up ? --it : ++it) {
        for (int column = 0; column < tree->columnCount(); ++column) {
            if ((*it)->text(column).contains(text, Qt::CaseInsensitive)) {
                tree->setCurrentItem(*it);
                return;
            }
        }
    }
}

void JorvDBListing::contextMenuEvent(QContextMenuEvent*)
{
    const QTreeWidgetItem* current = tree->currentItem();
    int id = 0;
    // The menu opens only for a row with an id of 0 or more; a negative id gets no commands. The
    // id is a copy, so the item is not needed again once the menu has closed.
    if (!current || !idOf(current, id) || id < 0)
        return;
    const QAction* chosen = contextMenu.exec(QCursor::pos());
    if (!chosen)
        return;
    switch (chosen->data().toInt()) {
    case EditEntry:
        openEditor(id, false);
        break;
    case DuplicateEntry:
        openEditor(id, true);
        break;
    case DeleteEntry:
        if (confirmDeletion(tr("Soll dieser Eintrag gelöscht werden ?")))
            deleteEntry(id);
        break;
    default:
        break;
    }
}

void JorvDBListing::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        qDebug("languageChanged: %s", qPrintable(title()));
        // Virtual, so the subclass renews its header and rows in the new language along with the
        // base labels.
        fill();
    }
    QFrame::changeEvent(event);
}

QSize JorvDBListing::sizeHint() const
{
    const QSize frame = QFrame::sizeHint();
    const QHeaderView* header = tree->header();
    // The user can reorder columns, so the section shown last is looked up by its visual position.
    const int last = header->count() > 0 ? header->logicalIndex(header->count() - 1) : -1;
    int width = 10;
    for (int section = 0; section < header->count(); ++section) {
        const bool stretched = header->sectionResizeMode(section) == QHeaderView::Stretch
                               || (section == last && header->stretchLastSection());
        // A stretched section's present size is only the free width it was given; counting it
        // would let the hint grow with the window. One that needs 60 but is now 400 wide adds 60,
        // while the others add their actual size.
        width += stretched ? header->sectionSizeHint(section) : header->sectionSize(section);
    }
    return QSize(qMax(frame.width(), width), frame.height());
}
