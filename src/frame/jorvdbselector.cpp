/*
 * Keeps a combo box and the list m_entries in step, item i of the box being entry i of the list,
 * and turns index changes, typed text and button clicks into signals. setEntries() refills both;
 * selected() reports an entry and resets m_editText, which later typing overwrites. save() checks
 * m_editText and passes it to store(), which compares it with the entry's text and has the
 * receivers write it. The box's insert policy doubles as a mode switch: unless it is NoInsert,
 * setEntries() puts an empty entry with id 0 in front for text not stored yet. NamenSelector works
 * in that mode.
 */
#include "jorvdbselector.h"

#include "core/basetext.h"
#include "core/helpers.h"
#include "core/usermessages.h"
#include "frame/iconprovider.h"
#include "frame/jorvcombobox.h"
#include "model/addressdb.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

const int defaultMinimumWidth = 200;
const int smallestComboWidth = 50;
const int sortIconSize = 32;

QPushButton* toolButton(QWidget* parent, const char* name, const QIcon& icon, const QString& toolTip)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(icon);
    button->setToolTip(toolTip);
    // Fixed in both directions, so spare width in the row goes to the combo box and not to the
    // buttons.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace

JorvDBSelector::JorvDBSelector(QWidget* parent, int flags, int width) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_combo = new JorvComboBox(true, this);
    // inserting() reads this policy back, so it decides how save() and setEntries() behave and not
    // only what Return does in the box.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    // An editable combo box completes typed text by itself.
    m_combo->setEditable(false);
    m_combo->setDuplicatesEnabled(true);
    m_combo->setInputMethodHints(Qt::ImhNoPredictiveText);
    layout->addWidget(m_combo);

    // This also fires for index changes made by the code, which is why the methods below block the
    // box's signals and call selected() themselves.
    connect(m_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &JorvDBSelector::selected);
    // Also fires when the user picks the item that is already current, where currentIndexChanged
    // stays quiet.
    connect(m_combo, &QComboBox::textActivated, this, &JorvDBSelector::editTextChanged);
    connect(m_combo, &QComboBox::editTextChanged, this, &JorvDBSelector::editTextChanged);

    if (flags & Edit) {
        m_editButton = toolButton(this, "editButton", IconProvider::getIcon(IconEdit),
                                  tr("ermöglicht die Bearbeitung des ausgewählten Eintrags"));
        m_editButton->setCheckable(true);
        m_editButton->setChecked(false);
        connect(m_editButton, &QPushButton::toggled, this, &JorvDBSelector::toggleEdit);
        // There are no items yet. The owner has to call allowEdit(true) after filling the list,
        // because the item count is checked only during that call.
        allowEdit(false);
    }
    if (flags & Save) {
        m_saveButton = toolButton(this, "saveButton", IconProvider::getIcon(IconSave),
                                  tr("speichert den ausgewählten Eintrag in der Datenbank"));
        m_saveButton->setFocusPolicy(Qt::NoFocus);
        connect(m_saveButton, &QPushButton::clicked, this, &JorvDBSelector::save);
    }
    if (flags & Delete) {
        m_deleteButton = toolButton(this, "deleteButton", IconProvider::getIcon(IconDelete),
                                    tr("löscht den ausgewählten Eintrag aus der Datenbank"));
        // Without a focus policy a click leaves the keyboard focus where it was.
        m_deleteButton->setFocusPolicy(Qt::NoFocus);
        connect(m_deleteButton, &QPushButton::clicked, this, &JorvDBSelector::remove);
    }
    if (flags & Sort) {
        QIcon icon;
        // Checked (On) means descending and shows the down icon; unchecked (Off) means ascending
        // and shows the up icon, matching reversOrder().
        icon.addPixmap(IconProvider::getIcon(IconDown).pixmap(sortIconSize, sortIconSize),
                       QIcon::Normal, QIcon::On);
        icon.addPixmap(IconProvider::getIcon(IconUp).pixmap(sortIconSize, sortIconSize),
                       QIcon::Normal, QIcon::Off);
        m_sortButton = toolButton(this, "sortButton", icon, tr("Sortierung auf-/absteigend"));
        m_sortButton->setFocusPolicy(Qt::NoFocus);
        m_sortButton->setCheckable(true);
        connect(m_sortButton, &QPushButton::toggled, this, &JorvDBSelector::reversOrder);
    }
    // The buttons join the row here in a fixed order, whatever the flags; those not asked for are
    // still null and are skipped.
    for (QPushButton* button : { m_editButton, m_saveButton, m_deleteButton, m_sortButton }) {
        if (button)
            layout->addWidget(button);
    }

    if (width < 1) {
        m_combo->setMinimumWidth(defaultMinimumWidth);
    } else {
        // With width 300 and save and delete buttons 30 wide each, the box gets 240; with width 80
        // only 20 would be left, so it gets 50.
        int comboWidth = width;
        if (m_deleteButton)
            comboWidth -= m_deleteButton->width();
        if (m_saveButton)
            comboWidth -= m_saveButton->width();
        m_combo->setFixedWidth(qMax(comboWidth, smallestComboWidth));
    }
}

bool JorvDBSelector::inserting() const
{
    return m_combo->insertPolicy() != QComboBox::NoInsert;
}

void JorvDBSelector::allowEdit(bool allow)
{
    if (allow && m_combo->count() > 0) {
        if (m_editButton) {
            m_editButton->setEnabled(true);
        } else {
            // Without an edit button the box becomes editable at once. Its line edit is new then,
            // so the length limit has to be set again.
            m_combo->setEditable(true);
            applyMaxLength();
        }
        return;
    }
    if (m_editButton)
        m_editButton->setEnabled(false);
    m_combo->setEditable(false);
}

void JorvDBSelector::setEntries(const QList<JorvDBString>& list)
{
    // Read before the box is cleared, since the text is needed to find the same entry again in the
    // new list.
    const QString shown = m_combo->currentText();
    // updateEntries() passes m_entries itself when no list is linked. Such a list may already have
    // its empty front entry, and a second one must not be added on each refresh.
    const bool own = &list == &m_entries;
    if (!own)
        m_entries = list;
    // The selector's own entries of an inserting selector already start
    // with the empty entry.
    const bool hasEmptyFront = own && !m_entries.isEmpty() && m_entries.first().id == 0
                               && m_entries.first().text.isEmpty();
    if (inserting() && !hasEmptyFront)
        m_entries.prepend(JorvDBString(QString(), 0));

    // A start number typed and refused keeps the selector on no entry.
    const bool none = !m_combo->numberRefusal().isEmpty();
    // Clearing and filling would otherwise run selected() for passing states of the list. The
    // signals of the selector itself are not blocked, so the report made by setCurrentText() still
    // gets out.
    const QSignalBlocker blocker(m_combo);
    m_combo->clear();
    for (const JorvDBString& entry : qAsConst(m_entries))
        m_combo->addItem(entry.text, entry.id);
    if (none)
        m_combo->setCurrentIndex(-1);
    else
        setCurrentText(shown, false);
    if (m_deleteButton)
        m_deleteButton->setEnabled(!m_entries.isEmpty());
}

void JorvDBSelector::setEntryList(PointerList<JorvDBString>* list)
{
    m_linked = list;
    updateEntries();
}

void JorvDBSelector::updateEntries()
{
    if (!m_linked) {
        setEntries(m_entries);
        return;
    }
    // The entries are copied, so the owner may clear or free the linked ones without invalidating
    // what currentEntry() points to.
    QList<JorvDBString> fresh;
    for (const JorvDBString* entry : qAsConst(m_linked->items))
        fresh.append(*entry);
    setEntries(fresh);
}

// Id 0 stands for an entry not in the database yet: remove() turns it down, and store() inserts it
// instead of asking whether to overwrite.
int JorvDBSelector::currentId() const
{
    return comboData(m_combo).toInt();
}

QString JorvDBSelector::currentText() const
{
    return m_combo->currentText();
}

QString JorvDBSelector::currentEntryText() const
{
    const JorvDBString* entry = currentEntry();
    return entry ? entry->text : QString();
}

// The pointer leads into m_entries and holds only until the next refill. It is null when no item
// is current or the box has more items than the list.
const JorvDBString* JorvDBSelector::currentEntry() const
{
    const int index = m_combo->currentIndex();
    if (index < 0 || index >= m_entries.size())
        return nullptr;
    return &m_entries.at(index);
}

QString JorvDBSelector::editText() const
{
    return m_editText;
}

// The box signals an index only when it changes. Blocking that signal and calling selected()
// directly gives one report even if the index was current already. The inner scope lifts the block
// before receivers run.
void JorvDBSelector::makeCurrent(int index)
{
    {
        const QSignalBlocker blocker(m_combo);
        m_combo->setCurrentIndex(index);
    }
    selected(index);
}

void JorvDBSelector::setCurrentText(const QString& text, bool insert)
{
    if (!m_entries.isEmpty() && !text.isEmpty()) {
        for (int i = 0; i < m_entries.size(); ++i) {
            if (m_entries.at(i).text == text) {
                makeCurrent(i);
                return;
            }
        }
    }
    if (insert && inserting()) {
        // The index has to move first: selected(0) sets m_editText to the front entry's empty
        // text, and the text set afterwards replaces it through editTextChanged(). Only the item
        // takes the text; m_entries.first() stays empty, so save() sees a difference.
        m_combo->setCurrentIndex(0);
        m_combo->setItemText(0, text);
        // With no items at all, as in a NamenSelector without a database, the two calls above have
        // no effect and this one alone shows the text.
        m_combo->setEditText(text);
        return;
    }
    // After a refill the first item added is already current, so only the report remains to be
    // made. With an empty list selected() reports null and id 0.
    selected(0);
}

void JorvDBSelector::setCurrentId(int id)
{
    if (m_combo->findData(id) < 0)
        return;
    {
        const QSignalBlocker blocker(m_combo);
        selectComboData(m_combo, id);
    }
    selected(m_combo->currentIndex());
}

// A refill recreates the items without icons, so icons have to be set again after it.
void JorvDBSelector::setItemIcon(int index, const QIcon& icon)
{
    m_combo->setItemIcon(index, icon);
}

void JorvDBSelector::setMaxLength(int length)
{
    // Kept because a line edit exists only while the box is editable; applyMaxLength() gives the
    // limit to each new one.
    m_maxLength = length;
    if (length > 0 && m_combo->lineEdit())
        m_combo->lineEdit()->setMaxLength(length);
    // Room for about four fifths of the longest text: a length of 30 asks for 24 characters.
    m_combo->setMinimumContentsLength(length * 8 / 10);
}

void JorvDBSelector::setSortOrder(int order)
{
    m_sortOrder = order;
    if (m_sortButton)
        m_sortButton->setChecked(order == Descending);
    if (m_sortOrder != order) {
        m_sortOrder = order;
        emit sortOrderChanged(sortOrder_t(order));
    }
}

void JorvDBSelector::selected(int index)
{
    if (index >= 0 && index < m_entries.size()) {
        const JorvDBString& entry = m_entries.at(index);
        if (m_deleteButton)
            m_deleteButton->setEnabled(entry.id != 0);
        // Set before the signals, so a receiver calling editText() already gets the new entry's
        // text. Text typed for the previous entry is lost here.
        m_editText = entry.text;
        // A receiver may refill this selector, which frees the entry.
        const int id = entry.id;
        emit entrySelected(&entry);
        emit idSelected(id);
        return;
    }
    m_editText.clear();
    emit entrySelected(nullptr);
    emit idSelected(0);
}

void JorvDBSelector::editTextChanged(QString newText)
{
    m_editText = newText;
}

void JorvDBSelector::applyMaxLength()
{
    if (m_combo->lineEdit() && m_maxLength != 0)
        m_combo->lineEdit()->setMaxLength(m_maxLength);
}

void JorvDBSelector::toggleEdit()
{
    const bool checked = m_editButton && m_editButton->isChecked();
    // Switching editing off removes the line edit, and currentText() falls back to the item's old
    // text. The typed text survives in m_editText, so receivers called by save() have to read
    // editText().
    m_combo->setEditable(checked);
    applyMaxLength();
    if (checked)
        m_editText = currentEntryText();
    else
        save();
}

// Runs for a click and also when setSortOrder() flips the button. Nothing is reordered here; the
// order is only noted and reported.
void JorvDBSelector::reversOrder(bool reverse)
{
    qDebug("JorvDBSelector::setReverseOrder %d", reverse ? 1 : 0);
    m_sortOrder = reverse ? Descending : Ascending;
    emit sortOrderChanged(sortOrder_t(m_sortOrder));
}

void JorvDBSelector::warn(const QString& text)
{
    UserPrompt prompt;
    prompt.kind = UserPrompt::Message;
    prompt.icon = QMessageBox::Warning;
    prompt.title = windowTitle();
    prompt.text = text;
    prompt.parent = this;
    askUser(prompt);
}

void JorvDBSelector::remove()
{
    const int id = currentId();
    // setEntries() enables the delete button whenever the list has entries, even if the one chosen
    // has id 0, so that case is answered here.
    if (id == 0) {
        UserPrompt prompt;
        prompt.kind = UserPrompt::Message;
        prompt.icon = QMessageBox::Information;
        prompt.title = windowTitle();
        prompt.text = tr("Der Eintrag befindet sich noch nicht in der Datenbank");
        prompt.parent = this;
        askUser(prompt);
        return;
    }
    if (!askYesNo(windowTitle(), baseText(86).arg(isolatedName(currentEntryText())), QMessageBox::Question, false,
                  this))
        return;
    QString errText;
    emit removeCurrentEntry(errText);
    if (!errText.isEmpty())
        warn(errText);
}

// Item and entry change together; if the entry kept its old text, the next save() would see a
// change again. The index is read after the receivers ran, so a refill made by them is respected.
void JorvDBSelector::renameCurrent()
{
    const int index = m_combo->currentIndex();
    if (index < 0)
        return;
    m_combo->setItemText(index, m_editText);
    if (index < m_entries.size())
        m_entries[index].text = m_editText;
}

void JorvDBSelector::save()
{
    m_saveResult = NotStored;
    QString errText;
    const int index = m_combo->currentIndex();
    if (m_editText.isEmpty())
        errText = tr("Ein leerer Eintrag kann nicht gespeichert werden!");
    else if (index < 0 || index >= m_entries.size())
        errText = tr("Der Eintrag ist unbekannt!");
    else
        emit checkEntryValid(errText);
    if (errText.isEmpty())
        store(errText);
    if (!errText.isEmpty()) {
        // store() sets Stored before it emits, so an error text from a receiver has to take that
        // back.
        m_saveResult = NotStored;
        warn(errText);
    }
}

void JorvDBSelector::store(QString& errText)
{
    QString changeText;
    const QString entryText = currentEntryText();
    if (m_editText == entryText) {
        // The text is the same, but the owner may hold other changed data for this entry; a
        // message written here leads on to the insert or the question below.
        emit checkEntryChanged(changeText);
    } else if (!inserting()) {
        // A receiver that leaves the text empty has written the entry. Any text it writes becomes
        // the opening of the question below, and choosing to overwrite emits this signal a second
        // time.
        emit updateCurrentEntry(changeText);
        if (changeText.isEmpty()) {
            renameCurrent();
            m_saveResult = Stored;
            return;
        }
    } else {
        changeText = tr("<html>Sie haben den Eintrag<br><b>%1</b> geändert in <b>%2</b>.")
                         .arg(isolatedNameHtml(entryText), isolatedNameHtml(m_editText));
    }
    if (changeText.isEmpty()) {
        m_saveResult = Unchanged;
        return;
    }
    // A new text "abc" in the empty front entry differs from "" and gets a change message above,
    // but with id 0 there is nothing to overwrite, so it is inserted without a question.
    if (currentId() == 0) {
        m_saveResult = Stored;
        emit insertCurrentEntry(errText);
        return;
    }

    UserPrompt prompt;
    prompt.kind = UserPrompt::Question;
    prompt.icon = QMessageBox::Question;
    prompt.title = windowTitle();
    prompt.text = changeText + QStringLiteral("<br><br>") + tr("Was wollen Sie tun?");
    prompt.buttons = QMessageBox::Cancel;
    prompt.defaultButton = QMessageBox::Cancel;
    prompt.actions.append({ tr("überschreiben"), QIcon() });
    if (inserting())
        prompt.actions.append({ tr("neu anlegen"), QIcon() });
    prompt.parent = this;
    const UserAnswer answer = askUser(prompt);
    // The numbers are positions in prompt.actions: 0 overwrites, 1 creates a new entry. For any
    // other answer m_saveResult stays NotStored, as save() set it.
    if (answer.action == 0) {
        m_saveResult = Stored;
        emit updateCurrentEntry(errText);
        if (errText.isEmpty())
            renameCurrent();
    } else if (answer.action == 1) {
        m_saveResult = Stored;
        emit insertCurrentEntry(errText);
    }
}

NamenSelector::NamenSelector(QWidget* parent, AddressDB* database, const QString& name)
    : JorvDBSelector(parent, database ? Save | Delete : 0, -1), m_database(database)
{
    // setNames() allocates the entries with new and deletes none itself, so the list has to own
    // them.
    m_names.autoDelete = true;
    setEntryList(&m_names);
    // Must come before setNames(): only with this policy does setEntries() add the empty front
    // entry that holds a name not stored yet.
    comboBox()->setInsertPolicy(QComboBox::InsertAtCurrent);
    comboBox()->setEditable(true);
    setNames(-1);
    setCurrentText(name, true);

    // The slots write into a local QString of the emitting method, which reads it as soon as the
    // emission returns.
    connect(this, &JorvDBSelector::insertCurrentEntry, this, &NamenSelector::insertName,
            Qt::DirectConnection);
    connect(this, &JorvDBSelector::updateCurrentEntry, this, &NamenSelector::updateName,
            Qt::DirectConnection);
    connect(this, &JorvDBSelector::removeCurrentEntry, this, &NamenSelector::removeName,
            Qt::DirectConnection);
    if (m_database) {
        connect(m_database, &AddressDB::signalNameChanged, this,
                QOverload<>::of(&NamenSelector::setNames));
        connect(m_database, &AddressDB::signalNameRemoved, this,
                QOverload<int>::of(&NamenSelector::setNames));
    }
}

NamenSelector::~NamenSelector() = default;

void NamenSelector::setNames(int idx)
{
    if (!m_database)
        return;
    QString shown;
    // If the name with id idx is the current one, its text is not kept, and the refill falls back
    // to the empty front entry. For any other id the shown text, even one only typed, is put back
    // after the refill.
    if (idx != currentId())
        shown = currentText();
    m_names.clear();
    QList<JorvDBString> names;
    if (m_database->getNamen(names)) {
        for (const JorvDBString& name : qAsConst(names))
            m_names.append(new JorvDBString(name.text, name.id));
    }
    qDebug("NamenSelector::setNames  listcount = %d", m_names.count());
    updateEntries();
    if (!shown.isEmpty())
        setCurrentText(shown, true);
}

void NamenSelector::setNames()
{
    setNames(-1);
}

void NamenSelector::insertName(QString& errText)
{
    if (!m_database)
        return;
    JorvDBString name(currentText(), 0, true);
    if (m_database->insertName(name) < 1)
        errText = m_database->lastError;
}

void NamenSelector::updateName(QString& errText)
{
    if (!m_database)
        return;
    // The box is editable, so currentText() is the typed new name while currentId() is still the
    // id of the item being renamed.
    const JorvDBString name(currentText(), currentId(), true);
    if (!m_database->updateName(name))
        errText = m_database->lastError;
}

void NamenSelector::removeName(QString& errText)
{
    if (!m_database)
        return;
    if (!m_database->deleteName(currentId()))
        errText = m_database->lastError;
}
