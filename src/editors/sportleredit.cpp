/*
 * Edits one person of the address database. The fields write their input into edited, showValues()
 * goes the other way, and saved holds the state the input is measured against, so that the
 * difference of the two is what remains to be stored. Saving runs through check(), which validates
 * and looks for a same or similar person, and then saveChecked(), which reports, asks about a
 * merge or writes. The same window serves an import, for which it holds a pointer to the record,
 * the answers given and the merges declined. Presetting the default club may have to wait until
 * its file is free.
 */
#include "sportleredit.h"

#include "core/basetext.h"
#include "core/jorvprops.h"
#include "core/uciid.h"
#include "core/usermessages.h"
#include "editorboxes.h"
#include "frame/applicationwindow.h"
#include "frame/emailedit.h"
#include "frame/iconprovider.h"
#include "frame/jorvcombobox.h"
#include "frame/jorvdateedit.h"
#include "frame/jorvtoucharea.h"
#include "frame/languageselector.h"
#include "frame/nationselector.h"
#include "frame/settingsread.h"
#include "model/addressdb.h"
#include "vereinselector.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The roles that have a check box here. Athlete::FachwartRole is not among them: check() accepts
// it as a role, and attributeChanged() leaves it as it is.
constexpr int roleBits = Athlete::AthleteRole | Athlete::CommissaireRole | Athlete::ResponsibleRole;

QLabel* rightLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(QStringLiteral("<b>") + text, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A role box followed by its picture and a stretch.
QCheckBox* roleBox(const QString& text, int icon, QHBoxLayout* line, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    line->addWidget(box);
    auto* picture = new QLabel(parent);
    picture->setPixmap(IconProvider::getIcon(icon).pixmap(16, 16));
    line->addWidget(picture);
    line->addStretch();
    return box;
}

} // namespace

SportlerEdit* SportlerEdit::open(AddressDB* db, ReglementDB* reglement, int id, bool copy, int clubId)
{
    // One window for each stored person: an editor already open for this id comes forward with its
    // unsaved input. A new person (0) or a copy gets a window of its own each time.
    if (id != 0 && !copy) {
        if (auto* open = qobject_cast<SportlerEdit*>(findDialog("SportlerEdit", id))) {
            open->bringToFront();
            return open;
        }
    }
    const bool preset = clubId < 1;
    bool told = true;
    // False when the default club could not be read because the file was held; the editor then
    // opens without it and tries again later. The new editor must exist first, as
    // presetClubOnceFree() takes a copy of its form.
    if (preset)
        told = readDefaultClub(clubId);
    auto* editor = new SportlerEdit(db, reglement, id, copy, clubId);
    if (!told)
        editor->presetClubOnceFree();
    editor->bringToFront();
    return editor;
}

bool SportlerEdit::readDefaultClub(int& club)
{
    club = 0;
    const FileRead read = readWith(JorvProps::database(), [&club] {
        club = JorvProps::getDefaultClub();
        return true;
    });
    // The read may have failed after club was written, so it is set back: a club is handed out
    // only from a complete read.
    if (!read.read())
        club = 0;
    // True also when the read failed for a reason other than a held file, where waiting would not
    // help; club is 0 then.
    return read.read() || !read.held();
}

void SportlerEdit::presetClubOnceFree()
{
    // The form as it opened: until the file is free only the club list,
    // read again then, may pick a club (and its nation) by itself.
    const Athlete opened = edited;
    clubChosen = false;
    whenFreeAgain(JorvProps::database(), this, [this, opened] {
        // Club and nation are levelled out before the comparison, because the club list can set
        // both without the user. A club picked by hand is known from clubChosen instead.
        Athlete typed = edited;
        typed.Verein = opened.Verein;
        typed.Nation = opened.Nation;
        if (idle || clubChosen || typed.isDifferent(opened) || geburt->holdsTyped())
            return;
        int club = 0;
        // The file can be held again by the time it is read: then the wait starts over, with the
        // form as it is now for comparison.
        if (!readDefaultClub(club)) {
            presetClubOnceFree();
            return;
        }
        // The new form as it opens on a free file.
        if (club > 0)
            clearForm(club);
    });
}

SportlerEdit* SportlerEdit::openImported(AddressDB* db, Athlete* imported, StoredSearch<Athlete>* stored,
                                         SportlerEdit* reused, const RecordAnswers* answers)
{
    // Only an editor of the same database shows the person.
    SportlerEdit* editor = reused && reused->db == db ? reused : nullptr;
    // A reused window still carries the person before it, so its state is put back step by step; a
    // new one comes from open() with id 0, which never returns a window already open.
    if (editor) {
        // As open() shows a new person.
        editor->releaseImported();
        // releaseImported() has just set idle, under which news from the database is ignored; the
        // window is in use again.
        editor->idle = false;
        editor->errorText.clear();
        editor->identicalId = -1;
        int club = 0;
        const bool told = readDefaultClub(club);
        editor->clearForm(club);
        if (!told)
            editor->presetClubOnceFree();
    } else {
        editor = open(db, nullptr, 0, false, 0);
    }
    editor->stored = stored;
    editor->loadImported(imported);
    // After loadImported(), which empties the answers, and before check(), which hands them to the
    // search.
    if (answers)
        editor->answers = *answers;
    // Saved at once on the check just made: its warning or question is not
    // asked a second time.
    if (imported && !editor->check())
        editor->saveChecked(false);
    return editor;
}

void SportlerEdit::releaseImported()
{
    // Both pointers are borrowed from the import. saveChecked() writes through imported and
    // check() searches through stored, so this has to be called before either object goes away.
    imported = nullptr;
    stored = nullptr;
    idle = true;
}

void SportlerEdit::loadImported(Athlete* record)
{
    // Another person: nothing was asked of it yet.
    answers = RecordAnswers();
    mergeDeclined.clear();
    if (record) {
        // saved is not touched, so the person shown counts as input not yet stored.
        edited = *record;
        showValues();
    }
    // Set after showValues(); from here on check() and saveChecked() treat the person as an
    // import. Null makes this an ordinary editor again.
    imported = record;
}

SportlerEdit::SportlerEdit(AddressDB* db, ReglementDB* reglement, int id, bool copy, int clubId)
    : JorvDialog(nullptr, db, reglement, QPixmap())
{
    setSizeGripEnabled(false);
    setWindowTitle(QString::asprintf("%s Person", "Kavoline-Qt"));
    if (id > 0 && db)
        db->getAthlete(edited, id);
    saved = edited;
    // The prefixed names go into saved as well, so that they are no change by the user; ID 0, set
    // afterwards in edited alone, makes saving insert a new person.
    if (copy) {
        edited.setNachname(QStringLiteral("Kopie: ") + edited.Nachname);
        edited.setVorname(QStringLiteral("Kopie: ") + edited.Vorname);
        saved = edited;
        edited.ID = 0;
    }
    if (edited.Verein == 0 && clubId != 0)
        edited.Verein = clubId;

    auto* area = new JorvTouchArea(this);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* grid = new QGridLayout;
    grid->setSpacing(5);
    column->addLayout(grid);
    buildGrid(grid);
    column->addStretch(10);
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    auto* next = new QPushButton(IconProvider::getIcon(IconNew), ApplicationWindow::actionText(1), content);
    next->setObjectName(QStringLiteral("newButton"));
    connect(next, &QPushButton::clicked, this, &SportlerEdit::editNext);
    row->addWidget(next);
    row->addStretch();
    createButtons(this, row, SaveButton | HelpButton);
    area->setWidget(content);

    showValues();
    // What a new form shows before anything is typed (the preset club, the
    // club the selector announces and its nation) is no input of the user.
    if (edited.ID == 0 && !copy)
        saved = edited;
}

// The line edit owns the UCI-ID validator.
SportlerEdit::~SportlerEdit() = default;

void SportlerEdit::buildGrid(QGridLayout* grid)
{
    QWidget* parent = grid->parentWidget();
    const Qt::InputMethodHints plain = Qt::ImhNoPredictiveText;
    const Qt::InputMethodHints numbers = Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText;
    auto lineEdit = [parent, plain](const char* name) {
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(QLatin1String(name));
        edit->setInputMethodHints(plain);
        return edit;
    };

    grid->addWidget(rightLabel(baseText(56), parent), 0, 0);
    vorname = lineEdit("vorname");
    grid->addWidget(vorname, 0, 1);
    connect(vorname, &QLineEdit::textChanged, this, &SportlerEdit::slotVornameInput);
    auto* swap = new QPushButton(parent);
    swap->setObjectName(QStringLiteral("swapNames"));
    const QIcon swapIcon = IconProvider::getIcon(IconSwapNames);
    swap->setIcon(swapIcon);
    swap->setIconSize(swapIcon.actualSize(QSize(100, 100)));
    // A click's tool beside the names, as the other small buttons beside
    // fields: Tab (and Return) go from the first name straight to the
    // surname, whatever is typed lands there and never presses the button.
    swap->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(swap, 0, 2, 2, 1);
    connect(swap, &QPushButton::clicked, this, &SportlerEdit::swapNames);

    grid->addWidget(rightLabel(baseText(55), parent), 1, 0);
    nachname = lineEdit("nachname");
    grid->addWidget(nachname, 1, 1);
    connect(nachname, &QLineEdit::textChanged, this, &SportlerEdit::slotNachnameInput);

    grid->addWidget(rightLabel(baseText(57), parent), 2, 0);
    auto* birthRow = new QHBoxLayout;
    geburt = new JorvDateEdit(parent);
    geburt->setObjectName(QStringLiteral("geburt"));
    geburt->setBlankAllowed(true);
    birthRow->addWidget(geburt, 5);
    geschlecht = new QButtonGroup(this);
    geschlecht->setExclusive(true);
    auto* male = new QRadioButton(baseText(58), parent);
    auto* female = new QRadioButton(baseText(59), parent);
    // The button ids are the stored values of gender, by which showValues() finds the button
    // again.
    geschlecht->addButton(male, 1);
    geschlecht->addButton(female, 2);
    birthRow->addWidget(male);
    birthRow->addWidget(female);
    grid->addLayout(birthRow, 2, 1, 1, 2);
    connect(geburt, &JorvDateEdit::dateChanged, this, &SportlerEdit::slotGebDateInput);
    connect(geschlecht, &QButtonGroup::idClicked, this, &SportlerEdit::slotGeschlechtInput);

    grid->addWidget(rightLabel(baseText(11), parent), 3, 0);
    verein = new VereinSelector(parent, db, false);
    verein->setObjectName(QStringLiteral("verein"));
    grid->addWidget(verein, 3, 1, 1, 2);
    connect(verein, &VereinSelector::vereinSelected, this, &SportlerEdit::slotVereinInput);
    // Choosing the club shown once more announces it too, so that it gives
    // an emptied nation again.
    connect(verein->comboBox(), qOverload<int>(&QComboBox::activated), this, &SportlerEdit::slotVereinInput);
    // activated comes from a choice by the user and not from code that sets the index, so the flag
    // tells a picked club from a preset one.
    connect(verein->comboBox(), qOverload<int>(&QComboBox::activated), this, [this] { clubChosen = true; });

    grid->addWidget(rightLabel(baseText(63) + QStringLiteral(" / ") + tr("Sprache"), parent), 4, 0);
    auto* nationRow = new QHBoxLayout;
    nation = new NationSelector(parent, edited.Nation);
    nation->setObjectName(QStringLiteral("nation"));
    nationRow->addWidget(nation);
    language = new LanguageSelector(parent, QString());
    language->setObjectName(QStringLiteral("language"));
    nationRow->addWidget(language);
    nationRow->addStretch(2);
    grid->addLayout(nationRow, 4, 1, 1, 2);
    connect(nation, &QComboBox::editTextChanged, this, &SportlerEdit::slotNationInput);
    connect(language, &QComboBox::editTextChanged, this, &SportlerEdit::slotLanguageInput);

    grid->addWidget(rightLabel(baseText(4), parent), 5, 0);
    lizense = lineEdit("lizense");
    lizense->setMaxLength(11);
    lizense->setInputMethodHints(numbers);
    // Its parent is the field it colours.
    uciValidator = new UCIValidator(lizense);
    lizense->setValidator(uciValidator);
    grid->addWidget(lizense, 5, 1, 1, 2);
    connect(lizense, &QLineEdit::editingFinished, this, &SportlerEdit::slotLizenseInput);

    auto* roles = new QVBoxLayout;
    auto* firstLine = new QHBoxLayout;
    sportlerBox = roleBox(tr("Sportler"), IconRoleAthlete, firstLine, parent);
    kommissaerBox = roleBox(tr("Kommissär"), IconRoleCommissaire, firstLine, parent);
    auto* secondLine = new QHBoxLayout;
    verantwortlichBox = roleBox(tr("Verantwortlicher"), IconRoleResponsible, secondLine, parent);
    roles->addLayout(firstLine);
    roles->addLayout(secondLine);
    grid->addLayout(roles, 6, 1, 1, 2);
    for (QCheckBox* box : { sportlerBox, kommissaerBox, verantwortlichBox })
        connect(box, &QCheckBox::stateChanged, this, &SportlerEdit::attributeChanged);

    grid->addWidget(heading(tr("Notfall"), parent), 7, 0, 1, 3);
    grid->addWidget(rightLabel(tr("Kontaktperson") + QLatin1Char(':'), parent), 8, 0);
    emergencyPoc = lineEdit("emergencyPoc");
    grid->addWidget(emergencyPoc, 8, 1, 1, 2);
    connect(emergencyPoc, &QLineEdit::textChanged, this, &SportlerEdit::slotEmergencyPOCInput);
    grid->addWidget(rightLabel(baseText(51), parent), 9, 0);
    emergencyPhone = lineEdit("emergencyPhone");
    emergencyPhone->setInputMethodHints(numbers);
    grid->addWidget(emergencyPhone, 9, 1, 1, 2);
    connect(emergencyPhone, &QLineEdit::textChanged, this, &SportlerEdit::slotEmergencyPhoneInput);

    grid->addWidget(heading(tr("Adresse"), parent), 10, 0, 1, 3);
    grid->addWidget(rightLabel(baseText(48), parent), 11, 0);
    str = lineEdit("str");
    grid->addWidget(str, 11, 1, 1, 2);
    connect(str, &QLineEdit::textChanged, this, &SportlerEdit::slotStrInput);

    auto* plzFrame = new QFrame(parent);
    auto* plzRow = new QHBoxLayout(plzFrame);
    plzRow->setContentsMargins(0, 0, 0, 0);
    auto* plzLabel = new QLabel(baseText(49), plzFrame);
    plzRow->addWidget(plzLabel);
    plz = new QLineEdit(plzFrame);
    plz->setObjectName(QStringLiteral("plz"));
    plz->setInputMethodHints(plain);
    plzRow->addWidget(plz);
    const QFontMetrics metrics(font());
    // Label and sample post code each get a fifth more room than their text: 50 pixels of text
    // become 60.
    plzFrame->setFixedWidth(int(1.2 * metrics.horizontalAdvance(plzLabel->text()))
                            + int(1.2 * metrics.horizontalAdvance(QStringLiteral("D-888888"))));
    grid->addWidget(plzFrame, 12, 0);
    auto* ortRow = new QHBoxLayout;
    ortRow->addWidget(new QLabel(baseText(50), parent));
    ort = lineEdit("ort");
    ortRow->addWidget(ort);
    grid->addLayout(ortRow, 12, 1, 1, 2);
    connect(plz, &QLineEdit::textChanged, this, &SportlerEdit::slotPLZInput);
    connect(ort, &QLineEdit::textChanged, this, &SportlerEdit::slotOrtInput);

    grid->addWidget(rightLabel(baseText(51), parent), 13, 0);
    tel = lineEdit("tel");
    tel->setInputMethodHints(numbers);
    grid->addWidget(tel, 13, 1, 1, 2);
    connect(tel, &QLineEdit::textChanged, this, &SportlerEdit::slotTelInput);

    grid->addWidget(rightLabel(baseText(53), parent), 14, 0);
    email = new EmailEdit(parent);
    email->setObjectName(QStringLiteral("email"));
    email->setInputMethodHints(plain);
    grid->addWidget(email, 14, 1, 1, 2);
    connect(email, &QLineEdit::textChanged, this, &SportlerEdit::slotEmailInput);
}

int SportlerEdit::id()
{
    return edited.ID;
}

bool SportlerEdit::modified()
{
    // A birth date typed and not taken yet is input too.
    return saved.isDifferent(edited) || geburt->holdsTyped();
}

void SportlerEdit::showValues()
{
    // A setText() that changes a field connected to textChanged also runs its slot and so writes
    // the value into edited again.
    vorname->setText(edited.Vorname);
    nachname->setText(edited.Nachname);
    str->setText(edited.Str);
    plz->setText(edited.PLZ);
    ort->setText(edited.Ort);
    tel->setText(edited.Tel);
    email->setText(edited.Email);
    qDebug("VEREIN: %d %s", edited.Verein, qPrintable(edited.Nation));
    // Club before nation: the selector may announce the club, and slotVereinInput() then fills an
    // empty edited.Nation, which the next line shows.
    verein->setCurrentClub(edited.Verein);
    nation->setNation(edited.Nation.toLatin1().constData());
    language->setCurrentLanguage(edited.Language);
    lizense->setText(edited.uciId.text);
    emergencyPoc->setText(edited.POC);
    emergencyPhone->setText(edited.EmergencyPhone);
    // A copy, because each setChecked() that changes a box runs attributeChanged(), which rebuilds
    // edited.attributes from all three boxes. For an athlete who is also commissaire, ticking the
    // first box would drop the second role while that box still shows the person before.
    const int attributes = edited.attributes;
    sportlerBox->setChecked(attributes & Athlete::AthleteRole);
    kommissaerBox->setChecked(attributes & Athlete::CommissaireRole);
    verantwortlichBox->setChecked(attributes & Athlete::ResponsibleRole);
    // No birth date shows as an empty field.
    if (!edited.birthDate.isValid())
        edited.birthDate = QDate();
    geburt->setDate(edited.birthDate);
    // Only the ids 1 and 2 have a button. click() rather than setChecked(), since idClicked comes
    // only from a click.
    if (QAbstractButton* button = geschlecht->button(edited.gender)) {
        button->click();
    } else {
        // An exclusive group does not let its checked button be cleared, so the rule is lifted for
        // the moment and set again afterwards.
        geschlecht->setExclusive(false);
        for (QAbstractButton* any : geschlecht->buttons())
            any->setChecked(false);
        geschlecht->setExclusive(true);
    }
}

bool SportlerEdit::check()
{
    // saveChecked() reads both after a false result, so nothing of an earlier check may remain.
    identicalId = -1;
    errorText.clear();
    // A person being imported whose only fault is its UCI-ID is stored as
    // the import stores it (which told the user of it).
    const bool valid = edited.check() || (imported && edited.checkFlags == Athlete::UciIdWrong);
    const bool hasRole = edited.attributes & (roleBits | Athlete::FachwartRole);
    if (valid && hasRole) {
        // When isSame() finds no difference to the saved state, no double is searched for.
        if (edited.isSame(saved))
            return true;
        // Only a person of the same club is the same or similar. A search
        // that cannot read the stored persons decides nothing. What was
        // told and answered of a person being imported holds.
        RecordAnswers* asked = imported ? &answers : nullptr;
        JorvDBList<Athlete> persons;
        const Athlete* found = nullptr;
        // An import may bring its own search; without one the persons of the chosen club are read
        // anew at each check.
        const bool read = stored ? stored->find(edited, found, asked) : db->getPersonsOfClub(persons, edited.Verein);
        if (!read) {
            // With identicalId still -1 saveChecked() shows this text and asks nothing.
            errorText = db->lastError;
            return false;
        }
        if (!stored)
            found = findSameOrSimilar(persons, edited, asked);
        if (!found)
            return true;
        // An id without an error text makes saveChecked() ask about merging; once the user has
        // declined this person, the text below is shown instead.
        identicalId = found->ID;
        if (mergeDeclined.contains(identicalId))
            errorText = tr("<b>%1</b> ist bereits gespeichert; Sie wollten die Sportler nicht zusammenführen.<br>"
                           "Ändern Sie Namen, Jahrgang oder Verein, um den Sportler neu zu speichern.")
                            .arg(isolatedNameHtml(found->displayName()));
        return false;
    }
    // Set by edited.check() above. The loop below adds a line for each fault whose bit is set, so
    // that one box names them together.
    const quint16 flags = edited.checkFlags;
    const QList<QPair<int, QString>> messages{
        { Person::NameTooShort, tr("Der Sportler MUSS einen Namen und Vornamen haben!") },
        { Athlete::NoClub, tr("Der Sportler MUSS einem Verein zugeordnet sein!") },
        { Person::BirthDateWrong, tr("Der Sportler hat keinen gültigen Jahrgang!") },
        { Person::GenderMissing, tr("Der Sportler hat kein gültiges Geschlecht!") },
        { Person::NationWrong, tr("Der Sportler hat keine gültige Nation!") },
        { Athlete::UciIdWrong, tr("Der Sportler hat keine gültige UCI-ID!") },
        { Athlete::EmailMissing, tr("Verantwortliche benötigen eine gültige email!") },
    };
    // The UCI-ID refuses no person being imported (it was warned of).
    const quint16 refusing = imported ? quint16(flags & ~Athlete::UciIdWrong) : flags;
    for (const auto& message : messages) {
        if (refusing & message.first)
            errorText += message.second + QStringLiteral("<br>");
    }
    if (!hasRole)
        errorText += tr("Die Person MUSS eine Funktion (Sportler/Kommissär/Verantwortlicher) haben!")
                     + QStringLiteral("<br>");
    return false;
}

bool SportlerEdit::save()
{
    // finishTyping() comes before check(), so that a birth date still being typed is in edited
    // when it is examined; a date it refuses ends the save.
    if (!db || !geburt->finishTyping(baseText(57)))
        return false;
    return saveChecked(check());
}

bool SportlerEdit::saveChecked(bool valid)
{
    if (!valid) {
        // No stored person, or one the user declined to merge with: why.
        if (identicalId < 0 || mergeDeclined.contains(identicalId)) {
            showEditorBox(this, errorText, QMessageBox::Critical);
            return false;
        }
        UserPrompt question;
        question.title = windowTitle();
        question.text = tr("Sind die Sportler identisch und können zusammengeführt werden ?");
        question.icon = QMessageBox::Critical;
        question.buttons = QMessageBox::Yes | QMessageBox::No;
        // No is preset, so that a hasty Return does not merge two persons.
        question.defaultButton = QMessageBox::No;
        question.parent = this;
        if (askUser(question).button != QMessageBox::Yes) {
            // Remembered for an import only; in an ordinary editor the next save asks again.
            if (imported)
                mergeDeclined.insert(identicalId);
            return false;
        }
        // Puts the id of the surviving person into edited, so that the write below becomes an
        // update of it.
        mergeWithIdentical();
    }
    // A person is stored once the file holds it (a positive ID); any other
    // is inserted, also one whose insert the file refused before.
    const bool stored = edited.ID > 0 ? db->updateAthlete(edited) : db->insertSportler(edited) > 0;
    if (!stored) {
        showEditorBox(this, db->lastError, QMessageBox::Critical);
        return false;
    }
    // Only after a successful write: a refused one leaves the input marked as modified.
    saved = edited;
    if (imported)
        *imported = edited;
    return true;
}

void SportlerEdit::mergeWithIdentical()
{
    // Joining may announce rows as removed or changed; under this flag slotSportlerRemoved() and
    // slotSportlerChanged() stay quiet until the form shows the result.
    merging = true;
    int kept = identicalId;
    // Two stored rows have to be joined into one; a person without a row only takes over the one
    // found.
    if (edited.ID > 0)
        kept = db->joinSportler(identicalId, edited.ID);
    Athlete stored;
    if (db->getAthlete(stored, kept))
        edited = stored;
    // Set also when the row could not be read: the values in the form then go to the surviving id.
    edited.ID = kept;
    saved = edited;
    showValues();
    merging = false;
}

void SportlerEdit::undoAll()
{
    edited = saved;
    showValues();
}

void SportlerEdit::editNext()
{
    if (!askForSave())
        return;
    clearForm(0);
}

void SportlerEdit::clearForm(int clubId)
{
    // Another person: nothing was asked of it yet.
    answers = RecordAnswers();
    mergeDeclined.clear();
    edited.clear();
    if (clubId != 0)
        edited.Verein = clubId;
    showValues();
    // Copied after showValues(), as in the constructor, so that a club or nation the selectors
    // filled in is no input.
    saved = edited;
}

void SportlerEdit::slotSportlerRemoved(int ID)
{
    // Quiet for other persons, for the editor's own merge and for a released window.
    if (ID != edited.ID || merging || idle)
        return;
    if (askSaveRemovedRecord(this, tr("Der Datensatz wurde in der Datenbank gelöscht!<br>Was sollen mit den hier "
                                      "angezeigten/eingegebenen Werten passieren? "))) {
        // The old row is gone, so an update would find nothing; with 0 the save inserts the person
        // anew.
        edited.ID = 0;
        save();
        return;
    }
    // Makes the values count as saved, so that closing does not take them for open input.
    saved = edited;
    close();
}

void SportlerEdit::slotSportlerChanged(int ID)
{
    // During a merge the editor reads the surviving row itself.
    if (ID != edited.ID || merging || idle || !db)
        return;
    // Read and compared first: after the editor's own save the row equals the form, and no box
    // appears.
    Athlete stored;
    if (!db->getAthlete(stored, ID) || !stored.isDifferent(edited))
        return;
    showEditorBox(this, tr("Sportlerdaten NEU aus der Datenbank übernommen !"), QMessageBox::Warning);
    edited = stored;
    showValues();
}

void SportlerEdit::slotNachnameInput(QString input)
{
    edited.setNachname(input);
}

void SportlerEdit::slotVornameInput(QString input)
{
    edited.setVorname(input);
}

void SportlerEdit::slotLizenseInput()
{
    // Runs on Return or when the field loses the focus, so the setText() of showValues() does not
    // come through here.
    edited.uciId.setText(lizense->text());
}

void SportlerEdit::slotPLZInput(QString input)
{
    edited.setPLZ(input);
}

void SportlerEdit::slotOrtInput(QString input)
{
    edited.setOrt(input);
}

void SportlerEdit::slotStrInput(QString input)
{
    edited.setStr(input);
}

void SportlerEdit::slotTelInput(QString input)
{
    edited.setTel(input);
}

void SportlerEdit::slotEmailInput(QString input)
{
    edited.setEmail(input);
}

void SportlerEdit::slotVereinInput(int)
{
    // The argument goes unused: the club is asked of the selector, so the signals that arrive here
    // may carry different numbers.
    const Club& club = verein->currentClub();
    if (club.Name.isEmpty())
        return;
    edited.Verein = club.ID;
    qDebug("slotVereinInput: %s %s", qPrintable(club.Name), qPrintable(edited.Nation));
    // Only an empty nation is filled: a person who has one keeps it when the club changes.
    if (edited.Nation.isEmpty()) {
        nation->setNation(club.Nation.toLatin1().constData());
        // The selector may already have shown that nation (left from the
        // person before "Neu"), so that it announced nothing: the person
        // takes what it shows.
        slotNationInput(nation->currentText());
    }
}

void SportlerEdit::slotGeschlechtInput(int m_w)
{
    edited.gender = m_w == 2 ? 2 : 1;
}

void SportlerEdit::slotGebDateInput(QDate Datum)
{
    qDebug("SportlerEdit::slotGebDateInput %s", qPrintable(Datum.toString(Qt::ISODate)));
    edited.birthDate = Datum;
}

void SportlerEdit::slotNationInput(QString input)
{
    edited.setNation(input);
}

void SportlerEdit::swapNames()
{
    // Kept aside because the next line overwrites the field. Both setText() calls run the input
    // slots, so edited is swapped along.
    const QString first = vorname->text();
    vorname->setText(nachname->text());
    nachname->setText(first);
}

void SportlerEdit::slotLanguageInput(QString input)
{
    edited.setLanguage(input);
}

void SportlerEdit::slotEmergencyPOCInput(QString input)
{
    edited.setPOC(input);
}

void SportlerEdit::slotEmergencyPhoneInput(QString input)
{
    edited.setEmergencyPhone(input);
}

void SportlerEdit::attributeChanged()
{
    // The boxes own the three roles they show; every other bit (the club
    // contact among them) stays.
    int boxes = 0;
    if (sportlerBox->isChecked())
        boxes |= Athlete::AthleteRole;
    if (kommissaerBox->isChecked())
        boxes |= Athlete::CommissaireRole;
    if (verantwortlichBox->isChecked())
        boxes |= Athlete::ResponsibleRole;
    edited.attributes = (edited.attributes & ~roleBits) | boxes;
}
