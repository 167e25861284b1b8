/*
 * Lets the user create a record set or edit an existing one. DuvuvCustomerConfig fills its widgets
 * from the stored set, and an empty set name stands for a new one. Edits set the shared changed
 * flag, which the dialog around the page asks for through isModified(). save() first checks the
 * input, then reads what is stored, and at last writes the set inside one savepoint, so that a
 * failure leaves the store and the page's set name as they were.
 */
#include "duvuvcustomerrecords.h"

#include "core/basetext.h"
#include "core/helpers.h"
#include "core/jorvdb.h"
#include "core/jorvprops.h"
#include "core/usermessages.h"
#include "frame/iconprovider.h"
#include "frame/mrichtextedit.h"
#include "frame/nationselector.h"
#include "model/rorezarivivezedb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

const char* const configTitle = "Rekord config";
// The place of the condition among the texts save() stores.
const int conditionText = 5;

// The caption of a row of the page: bold, the tag left open.
QString caption(const QString& text)
{
    return QStringLiteral("<b>") + text + QStringLiteral(": ");
}

// Shared by the error messages and the question in save(); the result is the button the user
// chose, to be compared with the QMessageBox constants. The text is HTML, so callers escape what
// comes from input or from the store.
int showBox(int kind, int icon, const QString& text, int buttons, int defaultButton, QWidget* parent)
{
    UserPrompt prompt;
    prompt.kind = UserPrompt::Kind(kind);
    prompt.icon = icon;
    prompt.title = QString::fromLatin1(configTitle);
    prompt.text = text;
    prompt.buttons = buttons;
    prompt.defaultButton = defaultButton;
    prompt.parent = parent;
    return askUser(prompt).button;
}

void critical(const QString& text, QWidget* parent)
{
    showBox(UserPrompt::Message, QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok, parent);
}

// The codes of a nation list, split at ";".
QStringList codes(const QString& list)
{
    // Empty parts are dropped, so the closing semicolon does no harm: "GER;SUI;" gives GER and
    // SUI, and an empty list gives no codes.
    return list.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// Apostrophes of a stored text become grave accents.
QString withoutApostrophes(QString text)
{
    // The text is taken by value, so the caller's string stays as it was while the copy is
    // changed.
    return text.replace(QLatin1Char('\''), QChar(0x60));
}

} // namespace

DuvuvCustomerRecords::DuvuvCustomerRecords(const QString& setName, QWidget* parent, RorezarivIvezeDB* db,
                                           ReglementDB* reglement)
    : DuvuvRecordsBase(setName, parent, db, reglement)
{
}

DuvuvCustomerConfig::DuvuvCustomerConfig(const QString& setName, QWidget* parent, RorezarivIvezeDB* db,
                                         ReglementDB* reglement)
    : DuvuvRecordsBase(setName, parent, db, reglement)
{
    changed = false;
    withGender = true;
    // Creates the check boxes through createCell(). The virtual call reaches this class's version
    // because its own constructor is already running.
    buildGrid(true);
    // Size of the finished grid, to which the rest of the page is placed. With 10 rows and 7
    // columns, column 7 is a gap, the hint stands in column 8 from row 2 down over 8 rows, and the
    // condition editor goes into row 12 across 9 columns. Both counts have to be taken before the
    // first addition below.
    const int R = grid->rowCount();
    const int C = grid->columnCount();

    grid->setColumnMinimumWidth(C, 20);
    auto* hint = new QTextBrowser;
    hint->setHtml(tr("Bitte wählen Sie die vom Rekord berücksichtigten Disziplinen"));
    hint->setMaximumWidth(110);
    QPalette colours = hint->palette();
    colours.setColor(QPalette::Base, palette().color(QPalette::Window));
    colours.setColor(QPalette::Window, palette().color(QPalette::Window));
    hint->setPalette(colours);
    hint->setFrameShape(QFrame::NoFrame);
    grid->addWidget(hint, 2, C + 1, R - 2, 1);

    grid->setRowMinimumHeight(R, 20);
    grid->addWidget(new QLabel(caption(tr("Bedingungen"))), R + 1, 0);
    auto* previewButton = new QPushButton(IconProvider::getIcon(27), baseText(79));
    previewButton->setObjectName(QStringLiteral("previewButton"));
    connect(previewButton, &QPushButton::clicked, this, &DuvuvCustomerConfig::preview);
    grid->addWidget(previewButton, R + 1, C - 1, 1, 3, Qt::AlignRight);

    conditionEdit = new MRichTextEdit;
    conditionEdit->setObjectName(QStringLiteral("conditionEdit"));
    conditionEdit->setHtml(getCondition());
    // The editor writes its own form of the HTML, so an unedited text has to be recognised by this
    // output and not by the stored string. Taken right after loading and before the signal is
    // connected, so that loading does not count as an edit.
    loadedCondition = conditionEdit->toHtml();
    connect(conditionEdit, &MRichTextEdit::textChanged, this, &DuvuvCustomerConfig::modified);
    grid->addWidget(conditionEdit, R + 2, 0, 1, C + 2);

    grid->setRowMinimumHeight(R + 3, 20);
    auto* form = new QFormLayout;
    grid->addLayout(form, R + 4, 0, 1, C + 2);

    // The text goes in through the constructor, before the signal is connected, so filling a field
    // does not mark the page as changed.
    const auto lineEdit = [this](const QString& objectName, const QString& text) {
        auto* edit = new QLineEdit(text);
        edit->setObjectName(objectName);
        connect(edit, &QLineEdit::textChanged, this, &DuvuvCustomerConfig::modified);
        return edit;
    };

    // Type and nation.
    auto* typeRow = new QHBoxLayout;
    typeCombo = new QComboBox;
    typeCombo->setObjectName(QStringLiteral("typeCombo"));
    // The record type is kept as item data. Code reading the combo has to use that data, as the
    // position in the list is not the type.
    typeCombo->addItem(tr("Kontinentaler Rekord"), RecordContinental);
    typeCombo->addItem(tr("Nationaler Rekord"), RecordNational);
    typeCombo->addItem(tr("sonstiger Rekord"), RecordOther);
    typeRow->addWidget(typeCombo);
    typeRow->addSpacing(10);
    nationRow = new QWidget;
    nationRow->setObjectName(QStringLiteral("nationRow"));
    auto* nationLayout = new QHBoxLayout(nationRow);
    nationLayout->setContentsMargins(0, 0, 0, 0);
    nationLayout->addWidget(new QLabel(baseText(63)));
    // The cast picks the overload that takes a character pointer; a bare nullptr could fit
    // several.
    nationSelector = new NationSelector(nationRow, static_cast<const char*>(nullptr));
    nationSelector->setObjectName(QStringLiteral("nationSelector"));
    nationLayout->addWidget(nationSelector);
    typeRow->addWidget(nationRow);
    form->addRow(caption(tr("Rekord Type")), typeRow);
    // Connected after the items were added, since adding the first item already selects it and
    // would call slots whose widgets do not exist yet.
    connect(typeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DuvuvCustomerConfig::enableNation);
    connect(typeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &DuvuvCustomerConfig::enableBlackWhiteList);
    connect(nationSelector, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &DuvuvCustomerConfig::setIconByNation);

    // White and black list.
    listBox = new QWidget;
    listBox->setObjectName(QStringLiteral("listBox"));
    auto* lists = new QFormLayout(listBox);
    lists->setContentsMargins(0, 0, 0, 0);
    lists->setSpacing(0);
    whitelistEdit = lineEdit(QStringLiteral("whitelistEdit"), QString());
    blacklistEdit = lineEdit(QStringLiteral("blacklistEdit"), QString());
    lists->addRow(caption(tr("white list")), whitelistEdit);
    lists->addRow(caption(tr("black list")), blacklistEdit);
    form->addRow(new QLabel, listBox);

    auto* spacer = new QWidget;
    spacer->setMinimumHeight(10);
    form->addRow(spacer);

    nameEdit = lineEdit(QStringLiteral("nameEdit"), getTitle());
    form->addRow(caption(tr("Name")), nameEdit);

    auto* iconRow = new QHBoxLayout;
    iconLabel = new QLabel;
    iconLabel->setObjectName(QStringLiteral("iconLabel"));
    iconLabel->setMinimumWidth(32);
    iconLabel->setMaximumHeight(20);
    iconRow->addWidget(iconLabel);
    iconEdit = lineEdit(QStringLiteral("iconEdit"), getIconFile());
    // editingFinished comes when the user leaves the field or presses Enter, so the picture is not
    // loaded anew with each typed letter. It does not come after setText(); code that sets the
    // path has to call displayIcon() itself.
    connect(iconEdit, &QLineEdit::editingFinished, this, &DuvuvCustomerConfig::displayIcon);
    iconRow->addWidget(iconEdit);
    auto* browseIconButton = new QPushButton(baseText(81));
    browseIconButton->setObjectName(QStringLiteral("browseIconButton"));
    connect(browseIconButton, &QPushButton::clicked, this, &DuvuvCustomerConfig::browseIcon);
    iconRow->addWidget(browseIconButton);
    form->addRow(caption(tr("Icon")), iconRow);
    displayIcon();

    auto* homepageRow = new QHBoxLayout;
    homepageEdit = lineEdit(QStringLiteral("homepageEdit"), getHomepage());
    homepageRow->addWidget(homepageEdit);
    auto* testHomepageButton = new QPushButton(IconProvider::getIcon(30), tr("Test"));
    testHomepageButton->setObjectName(QStringLiteral("testHomepageButton"));
    connect(testHomepageButton, &QPushButton::clicked, this, &DuvuvCustomerConfig::testHomepage);
    homepageRow->addWidget(testHomepageButton);
    form->addRow(caption(tr("Homepage")), homepageRow);

    updateEdit = lineEdit(QStringLiteral("updateEdit"), getUpdateURL());
    form->addRow(caption(tr("update URL")), updateEdit);

    auto* approvalRow = new QHBoxLayout;
    approvalEdit = lineEdit(QStringLiteral("approvalEdit"), getApproval());
    approvalRow->addWidget(approvalEdit);
    auto* browseFileButton = new QPushButton(baseText(81));
    browseFileButton->setObjectName(QStringLiteral("browseFileButton"));
    connect(browseFileButton, &QPushButton::clicked, this, &DuvuvCustomerConfig::browseFile);
    approvalRow->addWidget(browseFileButton);
    auto* testApprovalButton = new QPushButton(IconProvider::getIcon(30), tr("Test"));
    testApprovalButton->setObjectName(QStringLiteral("testApprovalButton"));
    connect(testApprovalButton, &QPushButton::clicked, this, &DuvuvCustomerConfig::testApproval);
    approvalRow->addWidget(testApprovalButton);
    form->addRow(caption(tr("Antrag")), approvalRow);

    grid->setRowMinimumHeight(R + 5, 20);

    const int type = getType();
    // Has to be loaded before enableBlackWhiteList() runs below, as that method fills the two
    // fields from these members.
    storedWhitelist = getWhitelist();
    storedBlacklist = getBlacklist();
    // A national set keeps its nation as the single code of its white list, for example "SUI;",
    // which save() writes in that form.
    if (type == RecordNational) {
        const QStringList white = codes(storedWhitelist);
        if (!white.isEmpty())
            nationSelector->setNation(white.first().toUtf8().constData());
    }
    // A new set starts as RecordOther. A stored type the combo does not offer gives -1 and leaves
    // the combo without a selection.
    const int index = typeCombo->findData(setName.isEmpty() ? int(RecordOther) : type);
    if (index >= 0) {
        // The slots are called by hand, because setCurrentIndex() sends no signal when the index
        // is already the current one, as with the first entry. The blocker keeps them from running
        // twice in the other cases.
        const QSignalBlocker blocker(typeCombo);
        typeCombo->setCurrentIndex(index);
        enableNation(index);
        enableBlackWhiteList(index);
    } else {
        typeCombo->setCurrentIndex(-1);
    }
    // Undoes the flag that filling the page has set. A new set counts as changed from the start,
    // as nothing of it is stored yet.
    changed = setName.isEmpty();
}

// A null result means there is no box for the class: ak has to be 5 to 7, and diszi 6 and 7 exist
// for gender 1 only. A value above 1.0 ticks the box, which includes the 10.0 that save() stores
// for a chosen class without a record. The signal is connected after that, so the first state is
// no edit.
QWidget* DuvuvCustomerConfig::createCell(int diszi, int ak, int gender)
{
    if (ak < 5 || ak > 7 || ((diszi == 6 || diszi == 7) && gender == 2))
        return nullptr;
    auto* box = new QCheckBox;
    box->setProperty("combinedID", makeCombinedID(diszi, gender, ak));
    box->setChecked(getValue(diszi, ak, gender) > 1.0);
    connect(box, &QCheckBox::stateChanged, this, &DuvuvCustomerConfig::modified);
    return box;
}

void DuvuvCustomerConfig::modified()
{
    changed = true;
}

void DuvuvCustomerConfig::enableNation(int index)
{
    changed = true;
    nationRow->setEnabled(typeCombo->itemData(index).toInt() == RecordNational);
}

// Outside the continental type both fields are emptied. Switching back brings the lists as they
// were loaded, not what was typed in between.
void DuvuvCustomerConfig::enableBlackWhiteList(int index)
{
    const bool continental = typeCombo->itemData(index).toInt() == RecordContinental;
    listBox->setEnabled(continental);
    whitelistEdit->setText(continental ? storedWhitelist : QString());
    blacklistEdit->setText(continental ? storedBlacklist : QString());
}

// Takes the first file named after the nation that can be read as a picture, such as SUI.png for
// SUI. If none can be read, the present icon stays. The folder is relative to the working
// directory.
void DuvuvCustomerConfig::setIconByNation()
{
    changed = true;
    const QString code = nationSelector->currentText();
    const QDir folder(QStringLiteral("LOGOS/Nationen/"));
    const QStringList files =
        folder.entryList({code + QStringLiteral(".*")}, QDir::Files | QDir::Readable, QDir::Unsorted);
    for (const QString& file : files) {
        if (QImageReader(folder.filePath(file)).read().isNull())
            continue;
        iconEdit->setText(folder.path() + QDir::separator() + file);
        // Needed because setText() does not trigger editingFinished.
        displayIcon();
        return;
    }
}

// An empty or unreadable path clears the label. Otherwise the picture is fitted into 32 x 20 with
// its proportions kept: 64 x 64 becomes 20 x 20.
void DuvuvCustomerConfig::displayIcon()
{
    const QPixmap picture(iconEdit->text());
    iconLabel->setPixmap(picture.isNull() ? QPixmap() : picture.scaled(32, 20, Qt::KeepAspectRatio));
}

// Returns false and leaves the field alone when no path comes back. Otherwise the new text marks
// the page as changed through the field's textChanged signal.
bool DuvuvCustomerConfig::chooseFile(const QString& title, QLineEdit* edit)
{
    UserPrompt prompt;
    prompt.kind = UserPrompt::OpenFile;
    prompt.title = title;
    prompt.directory = edit->text();
    prompt.parent = this;
    const QString path = askUser(prompt).path;
    if (path.isEmpty())
        return false;
    edit->setText(path);
    return true;
}

void DuvuvCustomerConfig::browseIcon()
{
    if (chooseFile(tr("Auswahl des Icons"), iconEdit))
        displayIcon();
}

void DuvuvCustomerConfig::browseFile()
{
    chooseFile(tr("Auswahl der Daten"), approvalEdit);
}

void DuvuvCustomerConfig::testHomepage()
{
    // Opens what stands in the field now, so an address can be tried before it is saved.
    openDocument(this, urlFromText(homepageEdit->text()));
}

void DuvuvCustomerConfig::testApproval()
{
    openDocument(this, urlFromText(approvalEdit->text()));
}

// Shows the editor's present HTML in a separate view, unsaved edits included.
void DuvuvCustomerConfig::preview()
{
    auto* view = new QTextEdit;
    view->setHtml(conditionEdit->toHtml());
    WidgetDialog dialog(view, this, Qt::WindowFlags());
    dialog.setMinimumWidth(525);
    runDialog(dialog);
}

// For a national set the name is the nation's code without spaces, so one nation has one such set.
// Otherwise it is the title without spaces, apostrophes and semicolons: "Club Cup; A" becomes
// "ClubCupA". Different titles can therefore give the same name, which save() checks for.
QString DuvuvCustomerConfig::newSetName(int type, const QString& title) const
{
    if (type == RecordNational)
        return nationSelector->currentText().remove(QLatin1Char(' '));
    return QString(title).remove(QRegularExpression(QStringLiteral("[ ';]")));
}

// names and texts have to run in the same order. The first text the store refuses decides the
// message; an empty result means that it takes them all. The result is HTML with the inserted
// parts already escaped, so the caller must not escape it again.
QString DuvuvCustomerConfig::refusedText(const QStringList& names, const QStringList& texts) const
{
    for (int i = 0; i < texts.size(); ++i) {
        const QString reason = JorvProps::refusal(texts.at(i));
        if (reason.isEmpty())
            continue;
        // The user sees the conditions, not the formatting they are stored
        // with.
        if (i == conditionText && texts.at(i).toUtf8().size() > JorvProps::maxValueBytes)
            return tr("Die <b>Bedingungen</b> sind zu lang oder zu aufwendig formatiert (höchstens %1 Zeichen "
                      "einschließlich Formatierung)!")
                .arg(JorvProps::maxValueBytes);
        return tr("Der Eintrag <b>%1</b> kann nicht gespeichert werden: %2")
            .arg(names.at(i).toHtmlEscaped(), reason.toHtmlEscaped());
    }
    return QString();
}

// Returns true only when the whole set was stored. Input errors are collected and shown together
// before the store is touched; later checks stop at the first problem. The order matters: the name
// is settled before the check for an existing set, and the inherited name changes only after all
// checks have passed.
bool DuvuvCustomerConfig::save()
{
    const QString title = nameEdit->text();
    const QString homepage = homepageEdit->text();
    const int type = typeCombo->currentData().toInt();
    QString errors;
    if (title.isEmpty())
        errors += tr("Sie müssen dem Rekord einen <b>Namen</b> geben!") + QStringLiteral("<p>");
    if (homepage.isEmpty())
        errors += tr("Sie müssen eine <b>Homepage</b> eingeben, um die <b>Rekorde prüfen</b> zu können!")
                  + QStringLiteral("<p>");
    QString white;
    QString black;
    // Other types than these two keep both lists empty, which also replaces lists stored under an
    // earlier type.
    if (type == RecordContinental) {
        white = whitelistEdit->text();
        black = blacklistEdit->text();
    } else if (type == RecordNational) {
        const QString nation = nationSelector->currentText().remove(QLatin1Char(' '));
        if (nation.size() != 3)
            errors += tr("Sie müssen eine <b>gültige Nation</b> eingeben!") + QStringLiteral("<p>");
        white = nation + QLatin1Char(';');
    }
    QString invalid;
    const QRegularExpression nationCode(QStringLiteral("^[A-Z]{3,3}$"));
    // With "GER,SUI;aut" both parts are reported: the first because the comma does not split it,
    // the second because it is in small letters.
    for (const QString& code : codes(white) + codes(black)) {
        if (!nationCode.match(code).hasMatch())
            invalid += QStringLiteral(" '%1'").arg(code);
    }
    if (!invalid.isEmpty())
        errors += tr(" Die folgenden <b>Nationenkennzeichen</b> sind nicht gültig:<b><br>%1<br></b>Evtl. wurde in "
                     "white- und black-list nicht '<b>;</b>' (Semikolon)</b> als Trennzeichen verwendet.")
                      .arg(invalid.toHtmlEscaped())
                  + QStringLiteral("<p>");
    // The name is derived once, for a new set. An existing set keeps its name even if title or
    // nation are changed now, and its length is not checked again.
    const bool isNew = name.isEmpty();
    const QString setName = isNew ? newSetName(type, title) : name;
    if (isNew && setName.toUtf8().size() > maxSetNameBytes)
        errors += tr("Der <b>Name</b> des Rekords ist zu lang (höchstens %1 Zeichen)!").arg(maxSetNameBytes)
                  + QStringLiteral("<p>");
    if (!errors.isEmpty()) {
        critical(errors, this);
        return false;
    }

    // The HTML of an empty editor still holds the document frame, so emptiness is judged by the
    // plain text of the text field inside the editor.
    QTextEdit* plain = conditionEdit->findChild<QTextEdit*>();
    const bool noCondition = !plain || plain->toPlainText().isEmpty();
    if (noCondition) {
        const int answer = showBox(UserPrompt::Question, QMessageBox::Question,
                                   tr("Sie haben <b>keine Bedingungen</b> für den Rekord eingegeben. Somit kann dieser "
                                      "Rekord bei jedem Wettkampf <b>immer erzielt</b> werden.<br><br>Ist das "
                                      "korrekt?"),
                                   QMessageBox::No | QMessageBox::Yes, QMessageBox::No, nullptr);
        if (answer != QMessageBox::Yes)
            return false;
    }
    // What is stored already, as one state of the file: a set the file would
    // not give is neither taken for a new one nor stored over.
    bool exists = false;
    QString storedCondition;
    JorvDB* database = JorvProps::database();
    FileRead read;
    if (database) {
        // The condition belongs to the name the page still has here, so this read has to come
        // before setSetName().
        read = database->read([&] {
            exists = getRecordList().contains(setName);
            storedCondition = getCondition();
            return true;
        });
    }
    if (!read.read()) {
        critical(tr("Der Rekord wurde <b>nicht gespeichert</b>.") + QStringLiteral("<br><br>")
                     + read.reason.toHtmlEscaped(),
                 this);
        return false;
    }
    // Without this stop, a new set would be written over the existing one of that name.
    if (isNew && exists) {
        critical(tr("Ein <b>Rekord</b> dieses Namens bzw. für die Nation <b>existiert bereits</b>!"), this);
        return false;
    }

    // An unedited condition is stored as it was: the editor's HTML of a
    // richly formatted text may be too long for the store.
    QString condition;
    // With no condition the text stays empty, so that the bare frame of an empty document is not
    // stored.
    if (!noCondition)
        condition = conditionEdit->toHtml() == loadedCondition ? storedCondition : conditionEdit->toHtml();
    // The positions are fixed: names below, conditionText and the indexes in the store step all
    // count on them. The two lists need no replacement of apostrophes, as their codes were checked
    // to be three capital letters each.
    const QStringList texts{withoutApostrophes(iconEdit->text()),
                            white,
                            black,
                            withoutApostrophes(approvalEdit->text()),
                            withoutApostrophes(title),
                            withoutApostrophes(condition),
                            withoutApostrophes(homepage),
                            withoutApostrophes(updateEdit->text())};
    const QStringList names{tr("Icon"), tr("white list"),  tr("black list"), tr("Antrag"),
                            tr("Name"), tr("Bedingungen"), tr("Homepage"),   tr("update URL")};
    QString refused = refusedText(names, texts);
    // This reason is escaped here because, unlike the result of refusedText(), it is not HTML yet.
    if (refused.isEmpty())
        refused = recordListRefusal(setName).toHtmlEscaped();
    if (!refused.isEmpty()) {
        critical(refused, this);
        return false;
    }

    // All of the set or nothing: a write the store refuses undoes the ones
    // before it, and a new set stays new.
    const QString previousName = name;
    // The setters and getValue() below take no set name and work on the current one, so a new set
    // needs its name before the first write.
    setSetName(setName);
    // Stops at the first write that fails and returns false, on which the savepoint is undone. The
    // set enters the record list last, after its texts and values.
    const auto store = [&] {
        if (!setType(type) || !setIconFile(texts.at(0)) || !setWhitelist(texts.at(1)) || !setBlacklist(texts.at(2))
            || !setApproval(texts.at(3)) || !setTitle(texts.at(4)) || !setCondition(texts.at(5))
            || !setHomepage(texts.at(6)) || !setUpdateURL(texts.at(7)))
            return false;
        for (QWidget* cell : qAsConst(cells)) {
            auto* box = qobject_cast<QCheckBox*>(cell);
            int diszi = 0;
            int gender = 0;
            int ak = 0;
            // Skips cells that are no check box or whose ID cannot be split. The ID was put on the
            // box in createCell().
            if (!box || !splitCombinedID(diszi, gender, ak, box->property("combinedID").toInt()))
                continue;
            // A ticked class keeps its record, so 173.50 stays 173.50, and one without a record
            // gets 10.0 to be seen as ticked next time. Clearing the box stores 0 and so drops the
            // record.
            if (!setValue(diszi, ak, gender, box->isChecked() ? qMax(getValue(diszi, ak, gender), 10.0) : 0.0))
                return false;
        }
        return addToRecordList(setName);
    };
    if (!database || !database->inSavepoint("record_set", store)) {
        // Back to the former name, which is empty for a new set. The next attempt then derives the
        // name again from title or nation.
        setSetName(previousName);
        critical(tr("Der Rekord wurde <b>nicht gespeichert</b>.") + QStringLiteral("<br><br>")
                     + JorvProps::lastError().toHtmlEscaped(),
                 this);
        return false;
    }
    changed = false;
    return true;
}

// The page is made without a parent; adding it to the dialog's layout makes the dialog its parent
// and so its owner.
DuvuvCustomerRecordsConfig::DuvuvCustomerRecordsConfig(QWidget*, RorezarivIvezeDB* db, ReglementDB* reglement,
                                                       const QString& setName)
    : JorvDialog(nullptr, db, reglement, QPixmap()), page(new DuvuvCustomerConfig(setName, nullptr, db, reglement))
{
    setWindowIcon(IconProvider::getIcon(89));
    setWindowTitle(tr("Rekord Konfiguration"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(page);
    createButtons(this, layout, SaveButton | HelpButton);
}

// A question here, unlike the page's method of the same name, which sets the flag.
bool DuvuvCustomerRecordsConfig::modified()
{
    return page->isModified();
}

// Hands on the page's result; on false the page has kept its input and its changed flag.
bool DuvuvCustomerRecordsConfig::save()
{
    return page->save();
}
