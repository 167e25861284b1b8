/*
 * Edits a competition's day, name, place and organiser, with a selector that lists the stored
 * competitions by name. The inputs feed the working record m_wettkampf through their change
 * signals; selecting an entry loads the stored competition into the inputs and so into that
 * record. Saving runs through the selector: saveEntry() calls its save(), the selector answers
 * with a signal to insert or update, and slotSave() writes the record and notes a refusal in
 * members that saveEntry() reads afterwards. Changes reported by the database refill the list
 * through update(). WettkampfDialog wraps the form with two buttons and keeps the chosen id.
 */
#include "wettkampfedit.h"

#include "core/basetext.h"
#include "core/helpers.h"
#include "frame/httpcompetitionwidget.h"
#include "frame/iconprovider.h"
#include "frame/jorvcombobox.h"
#include "frame/jorvdateedit.h"
#include "frame/jorvdbselector.h"
#include "model/addressdb.h"

#include <QCalendarWidget>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

WettkampfEdit::WettkampfEdit(QWidget* parent, AddressDB* db, bool withSaveButtons, bool singleWettkampf)
    : QGroupBox(tr("Wettbewerb"), parent), m_single(singleWettkampf), m_db(db), m_today(currentDay())
{
    m_entries.autoDelete = true;
    // The date field is created with this same day, which emits no dateChanged to the slot
    // connected later, so the record needs the day set by hand.
    m_wettkampf.date = m_today;
    auto* form = new QFormLayout(this);

    auto* dayRow = new QWidget(this);
    auto* dayLayout = new QHBoxLayout(dayRow);
    dayLayout->setContentsMargins(0, 0, 0, 0);
    m_dateEdit = new JorvDateEdit(m_today, dayRow);
    m_dateEdit->setObjectName(QStringLiteral("dateEdit"));
    m_dateEdit->setCalendarPopup(true);
    m_dateEdit->calendarWidget()->setFirstDayOfWeek(Qt::Monday);
    // New competitions cannot lie before today. showCompetition() lowers this limit for stored
    // ones.
    m_dateEdit->setMinimumDate(m_today);
    connect(m_dateEdit, &JorvDateEdit::dateChanged, this, &WettkampfEdit::slotDatumInput);
    dayLayout->addWidget(m_dateEdit);
    auto* searchButton = new QToolButton(dayRow);
    searchButton->setObjectName(QStringLiteral("searchButton"));
    searchButton->setIcon(IconProvider::getIcon(IconInternet));
    searchButton->setToolTip(tr("Sucht im <b>Internet</b> nach <b>Ausschreibungen</b> <br>für das angegebenen Datum"));
    connect(searchButton, &QToolButton::clicked, this, &WettkampfEdit::searchHttp);
    dayLayout->addWidget(searchButton);
    form->addRow(tr("Tag:"), dayRow);

    m_selector = new JorvDBSelector(this, 0, -1);
    m_selector->setObjectName(QStringLiteral("nameSelector"));
    m_selector->comboBox()->setEditable(true);
    // With InsertAtCurrent, confirming a typed name replaces the text of the current item.
    // NoInsert leaves the items as they are when the form is bound to a single competition.
    m_selector->comboBox()->setInsertPolicy(m_single ? QComboBox::NoInsert : QComboBox::InsertAtCurrent);
    // The selector gets the address of the member list, so later refills change that list in place
    // and only have to report it with updateEntries().
    m_selector->setEntryList(&m_entries);
    connect(m_selector->comboBox(), &QComboBox::editTextChanged, this, &WettkampfEdit::slotWettkampfInput);
    connect(m_selector, &JorvDBSelector::entrySelected, this, &WettkampfEdit::selected);
    form->addRow(tr("Wettbewerb") + QLatin1Char(':'), m_selector);

    m_ortEdit = new QLineEdit(this);
    m_ortEdit->setObjectName(QStringLiteral("ortEdit"));
    m_ortEdit->setInputMethodHints(Qt::ImhNoPredictiveText);
    connect(m_ortEdit, &QLineEdit::textChanged, this, &WettkampfEdit::slotOrtInput);
    form->addRow(tr("Ort:"), m_ortEdit);

    m_veranstalterEdit = new QLineEdit(this);
    m_veranstalterEdit->setObjectName(QStringLiteral("veranstalterEdit"));
    m_veranstalterEdit->setInputMethodHints(Qt::ImhNoPredictiveText);
    connect(m_veranstalterEdit, &QLineEdit::textChanged, this, &WettkampfEdit::slotVeranstalterInput);
    form->addRow(tr("Veranstalter:"), m_veranstalterEdit);

    if (withSaveButtons) {
        auto* buttons = new mysave(this);
        // The buttons only trigger the selector, which then asks for the insert, update or removal
        // through the signals connected below.
        connect(buttons, &mysave::save, m_selector, &JorvDBSelector::save);
        connect(buttons, &mysave::remove, m_selector, &JorvDBSelector::remove);
        form->addRow(buttons);
    }

    // The selector's questions are answered within its emission.
    connect(m_selector, &JorvDBSelector::insertCurrentEntry, this, QOverload<>::of(&WettkampfEdit::slotSave),
            Qt::DirectConnection);
    // A direct connection makes the slot finish before the selector goes on. saveEntry() relies on
    // this to find the failure members set when save() returns, and checkEntryChanged() to add to
    // the caller's text in time.
    connect(m_selector, &JorvDBSelector::removeCurrentEntry, this, &WettkampfEdit::slotRemove,
            Qt::DirectConnection);
    connect(m_selector, &JorvDBSelector::updateCurrentEntry, this, &WettkampfEdit::slotUpdate,
            Qt::DirectConnection);
    connect(m_selector, &JorvDBSelector::checkEntryChanged, this, &WettkampfEdit::checkEntryChanged,
            Qt::DirectConnection);

    // Filling comes last, because a selection made by it runs selected(), which writes into the
    // inputs created above.
    if (m_db) {
        connect(m_db, &AddressDB::signalWettkampfChanged, this, &WettkampfEdit::update);
        connect(m_db, &AddressDB::signalWettkampfRemoved, this, &WettkampfEdit::update);
        update();
    }
}

WettkampfEdit::~WettkampfEdit() = default;

void WettkampfEdit::setCurrentId(int id)
{
    // In single mode the list holds just the entry with this id, so it is refilled before the id
    // can be selected.
    if (m_single) {
        m_singleId = id;
        update();
    }
    m_selector->setCurrentId(id);
}

// Takes a typed day first, since a text that is no date must not be saved as the previous day.
// Returns Stored or Unchanged as the selector reports it, and NotStored without a database or
// after a refused write.
WettkampfEdit::SaveResult WettkampfEdit::saveEntry()
{
    if (!m_dateEdit->finishTyping(tr("Tag:")))
        return NotStored;
    // slotSave() returns nothing to the selector, so a refused write is known only through these
    // members. They are cleared before each save, or an earlier failure would be reported again.
    m_writeFailed = false;
    m_failedUpdateId = 0;
    m_selector->save();
    if (!m_db)
        return NotStored;
    // Checked before the selector's own result, which does not carry the database's refusal.
    if (m_writeFailed) {
        // A refused rename left the typed name in the selector's item: the
        // stored competition comes back.
        if (m_failedUpdateId > 0) {
            update();
            m_selector->setCurrentId(m_failedUpdateId);
        }
        return NotStored;
    }
    switch (m_selector->lastSaveResult()) {
    case JorvDBSelector::Stored: return Stored;
    case JorvDBSelector::Unchanged: return Unchanged;
    case JorvDBSelector::NotStored: break;
    }
    return NotStored;
}

int WettkampfEdit::currentId() const
{
    return m_selector ? m_selector->currentId() : 0;
}

void WettkampfEdit::slotWettkampfInput(QString input)
{
    m_wettkampf.Name = input.simplified();
}

void WettkampfEdit::slotOrtInput(QString input)
{
    m_wettkampf.Ort = input.simplified();
}

void WettkampfEdit::slotVeranstalterInput(QString input)
{
    m_wettkampf.Veranstalter = input.simplified();
}

void WettkampfEdit::slotDatumInput(QDate date)
{
    m_wettkampf.date = date;
}

// Refills the selector from the database; it hides QWidget::update() and does not repaint. In
// single mode only the competition with m_singleId is listed.
void WettkampfEdit::update()
{
    if (!m_db)
        return;
    // Clearing deletes the entries, and the selector works on this same list, so updateEntries()
    // must follow once it is filled again.
    m_entries.clear();
    JorvDBList<Competition> competitions;
    m_db->getWettkaempfe(competitions, nullptr);
    for (const Competition& competition : qAsConst(competitions)) {
        if (!m_single || competition.ID == m_singleId)
            m_entries.append(new JorvDBString(competition.Name, competition.ID));
    }
    m_selector->updateEntries();
}

// Loads the chosen competition afresh from the database. An entry with id 0, or one that can no
// longer be read, empties the fields and sets the day to today; a null entry leaves them as they
// are.
void WettkampfEdit::selected(const JorvDBString* entry)
{
    if (!m_db || !entry)
        return;
    // The selector changes its text with its signals blocked.
    m_wettkampf.Name = m_selector->currentText().simplified();
    Competition competition;
    if (entry->id != 0 && m_db->getWettkampf(competition, entry->id))
        showCompetition(&competition);
    else
        showCompetition(nullptr);
}

// Works through the inputs: their change signals carry the values on into m_wettkampf, so the
// record needs no assignment here.
void WettkampfEdit::showCompetition(const Competition* competition)
{
    if (!competition) {
        m_ortEdit->setText(QString());
        m_veranstalterEdit->setText(QString());
        // The limit is set before the date here and below, because the field does not take a day
        // outside its range. With today 10 May, a stored competition of 3 May first lowers the
        // minimum to 3 May; with no stored entry selected the minimum stays 10 May.
        m_dateEdit->setMinimumDate(m_today);
        m_dateEdit->setDate(m_today);
        return;
    }
    m_ortEdit->setText(competition->Ort);
    m_veranstalterEdit->setText(competition->Veranstalter);
    // A competition without a valid day is shown with today.
    const QDate date = competition->date.isValid() ? competition->date : m_today;
    // A stored competition keeps its own day, also one before today.
    m_dateEdit->setMinimumDate(m_selector->currentId() != 0 ? qMin(m_today, date) : m_today);
    m_dateEdit->setDate(date);
    if (!m_db)
        m_selector->setCurrentText(competition->Name, true);
}

// Appends one line for each of place, organiser and day that differs from the stored row. The text
// belongs to the emitter and is extended, not replaced. If the current entry has no stored row,
// nothing is added.
void WettkampfEdit::checkEntryChanged(QString& text)
{
    if (!m_db)
        return;
    Competition stored;
    if (!m_db->getWettkampf(stored, m_selector->currentId()))
        return;
    if (stored.Ort != m_wettkampf.Ort)
        text += tr("der <b>Ort</b> wurde geändert<br>");
    if (stored.Veranstalter != m_wettkampf.Veranstalter)
        text += tr("der <b>Veranstalter</b> wurde geändert<br>");
    if (stored.date != m_wettkampf.date)
        text += tr("das <b>Datum</b> wurde geändert<br>");
}

void WettkampfEdit::slotSave(int ID)
{
    if (!m_db)
        return;
    // Writes a copy, so setting the name and ID leaves the working record as it was typed.
    Competition competition = m_wettkampf;
    // The shown name, also when the selector changed it with its signals
    // blocked.
    competition.Name = m_selector->currentText().simplified();
    competition.ID = ID;
    int resultId = ID;
    bool ok;
    // An ID below 1 inserts and takes the new row's id as the result; any other updates that row.
    // With ID 0 and a returned 12, entry 12 is selected below; with ID 7 it stays 7, even when the
    // update is refused.
    if (ID < 1) {
        resultId = m_db->insertWettkampf(competition);
        ok = resultId > 0;
    } else {
        ok = m_db->updateCompetition(competition);
        // Only a refused update is remembered by id, so that saveEntry() can bring the stored
        // values back. A refused insert has no stored row to return to.
        if (!ok)
            m_failedUpdateId = ID;
    }
    if (!ok) {
        m_writeFailed = true;
        showMessage(m_db->lastError, QMessageBox::Critical);
    }
    // After a failed insert the typed values stay as they are.
    if (resultId > 0)
        m_selector->setCurrentId(resultId);
}

// The selector's insert signal lands here; id 0 stands for a row that does not exist yet.
void WettkampfEdit::slotSave()
{
    slotSave(0);
}

// Takes nothing out of the list itself: update() is connected to the database's removal signal and
// refills it. A refused deletion is shown to the user.
void WettkampfEdit::slotRemove()
{
    if (!m_db)
        return;
    if (!m_db->deleteWettkampf(m_selector->currentId()))
        showMessage(m_db->lastError, QMessageBox::Critical);
}

void WettkampfEdit::slotUpdate()
{
    slotSave(m_selector->currentId());
}

void WettkampfEdit::searchHttp()
{
    // The search is for the day the field shows: a day typed is taken
    // first, a text that is no date stops it.
    if (!m_dateEdit->finishTyping(tr("Tag:")))
        return;
    // Created at the first search and then reused, so the connection is made once and one hit is
    // not delivered twice.
    if (!m_httpWidget) {
        m_httpWidget = new HttpCompetitionWidget(this);
        connect(m_httpWidget, &HttpCompetitionWidget::WettkampfSelected, this, &WettkampfEdit::WettkampfSelected);
    }
    // Searches two days to either side of the shown day: for 10 May the range runs from 8 May to
    // 12 May.
    const QDate day = m_dateEdit->date();
    m_httpWidget->search(day.addDays(-2), day.addDays(2));
}

// The parameter is a copy, so clearing the organiser affects only what the form shows; that field
// is left empty for the user.
void WettkampfEdit::WettkampfSelected(Competition wettkampf)
{
    wettkampf.Veranstalter.clear();
    // The name goes in first, because showCompetition() asks the selector's current id to decide
    // how early the day may be.
    m_selector->setCurrentText(wettkampf.Name, true);
    showCompetition(&wettkampf);
}

// The two buttons hold no logic of their own; their clicks are passed on as the signals save and
// remove, which WettkampfEdit connects to its selector.
mysave::mysave(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(10);
    auto* saveButton = new QPushButton(IconProvider::getIcon(IconSave), QString(), this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setToolTip(tr("Speichert den ausgewählten Wettkampf"));
    connect(saveButton, &QPushButton::clicked, this, &mysave::save);
    layout->addWidget(saveButton);
    auto* removeButton = new QPushButton(IconProvider::getIcon(IconDelete), QString(), this);
    removeButton->setObjectName(QStringLiteral("removeButton"));
    removeButton->setToolTip(tr("Löscht den ausgewählten Wettkampf"));
    connect(removeButton, &QPushButton::clicked, this, &mysave::remove);
    layout->addWidget(removeButton);
}

// The parent argument is ignored, so the dialog is a top-level window that no other widget owns.
// The form comes without its own save buttons, since OK() does the saving.
WettkampfDialog::WettkampfDialog(QWidget*, AddressDB* db) : QDialog(nullptr), m_db(db)
{
    setWindowTitle(QStringLiteral("Wettkampf Dialog"));
    auto* layout = new QVBoxLayout(this);
    m_edit = new WettkampfEdit(this, db, false, false);
    layout->addWidget(m_edit);
    auto* row = new QHBoxLayout;
    auto* okButton = new QPushButton(baseText(73), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    connect(okButton, &QPushButton::clicked, this, &WettkampfDialog::OK);
    row->addWidget(okButton);
    auto* cancelButton = new QPushButton(baseText(68), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(cancelButton);
    layout->addLayout(row);
}

void WettkampfDialog::OK()
{
    if (m_db) {
        m_edit->saveEntry();
        // Read after saving, because inserting a new competition gives it an id and selects it.
        // Without a database the id is left untouched.
        m_chosenId = m_edit->currentId();
    }
    accept();
}
