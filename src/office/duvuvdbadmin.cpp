/*
 * Runs the window in which the office keeps the entries of a competition: three lists in tabs, a
 * row of buttons, and the checks an entry must pass before it is stored. Buttons act on the list
 * in front or on the start-number field. Actions that depend on settings read them first through
 * database->read(), then ask, then write, so that no question box is open inside a read. The
 * database calls back into the window through two hooks, which may correct an entry or refuse it.
 * Import and export are handed to one helper that works on this window's own widgets.
 */
#include "duvuvdbadmin.h"

#include "core/basetext.h"
#include "core/helpers.h"
#include "core/jorvdb.h"
#include "core/usermessages.h"
#include "duvuvdisziadapter.h"
#include "duvuvsheetlisting.h"
#include "editors/vereinselector.h"
#include "entriesimportexport.h"
#include "frame/applicationwindow.h"
#include "frame/editoropeners.h"
#include "frame/iconprovider.h"
#include "frame/jorvdialog.h"
#include "frame/settingsread.h"
#include "frame/sportlerlisting.h"
#include "frame/vereinlisting.h"
#include "model/accompetitordata.h"
#include "model/rorezarivivezedb.h"
#include "model/starter_t.h"
#include "running/duvuvsettings.h"
#include "sheets/accompetitorsheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>
#include <memory>

namespace {

// Title of the plain message boxes, and handed to the import and export helper for its messages.
// The boxes about marking sheets use the window title instead, which differs between the two
// modes.
const char programTitle[] = "Rorezariviveze-Qt";

// Makes a button and appends it to the row, so the order of the calls is the order on screen. The
// button is returned for the caller to connect.
QPushButton* button(QWidget* parent, QHBoxLayout* row, int icon, const QString& caption,
                    const QString& toolTip = QString())
{
    auto* push = new QPushButton(caption, parent);
    // A negative icon number means a button without a picture; the out-of-competition button
    // passes -1.
    if (icon >= 0)
        push->setIcon(IconProvider::getIcon(icon));
    if (!toolTip.isEmpty())
        push->setToolTip(toolTip);
    row->addWidget(push);
    return push;
}

// A box on parent; questions with their own buttons take the kind Question.
UserPrompt box(QWidget* parent, const QString& title, const QString& text, int icon, int buttons,
               int defaultButton)
{
    // The kind follows from the icon alone: a caller that wants a question must pass the Question
    // icon, whatever buttons it names. Own buttons are added by the caller afterwards through
    // prompt.actions.
    UserPrompt prompt;
    prompt.kind = icon == QMessageBox::Question ? UserPrompt::Question : UserPrompt::Message;
    prompt.title = title;
    prompt.text = text;
    prompt.icon = icon;
    prompt.buttons = buttons;
    prompt.defaultButton = defaultButton;
    prompt.parent = parent;
    return prompt;
}

// "name<br>" for every sheet, the names set apart.
QString nameLines(const QList<QPair<QString, int>>& sheets)
{
    // An empty list gives an empty string. The result is HTML and must go into the box text as it
    // is, without being escaped again.
    QString lines;
    for (const auto& sheet : sheets)
        lines += isolatedNameHtml(sheet.first) + QStringLiteral("<br>");
    return lines;
}

} // namespace

// Builds the widgets from top to bottom and connects them afterwards. The mode is fixed here for
// the life of the window: it decides which buttons exist, which import is called and what the
// title says.
DuvuvDBAdmin::DuvuvDBAdmin(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* rules, bool running)
    : QDialog(parent), database(db), rules(rules), running(running)
{
    auto* layout = new QVBoxLayout(this);

    tabs = new QTabWidget(this);
    tabs->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    sheets = new DuvuvSheetListing(tabs, db, rules, running, false);
    persons = new SportlerListing(tabs, db);
    clubs = new VereinListing(tabs, db);
    tabs->addTab(sheets, IconProvider::getIcon(IconScoreSheets), sheets->title());
    tabs->addTab(persons, IconProvider::getIcon(IconPersons), persons->title());
    tabs->addTab(clubs, IconProvider::getIcon(IconClubs), clubs->title());
    layout->addWidget(tabs);

    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(baseText(11), this));
    vereinSelector = new VereinSelector(this, db, true);
    filter->addWidget(vereinSelector);
    filter->addStretch(10);
    auto* boxes = new QVBoxLayout;
    handwertung = new QCheckBox(QStringLiteral("Handwertung"), this);
    handwertung->setTristate(false);
    handwertung->setToolTip(tr("ermöglicht Wertungsbögen nur mit aufgestellten Punkten zu erstellen."));
    boxes->addWidget(handwertung);
    // In run mode this box is not made and sendMail keeps the nullptr from its declaration, so
    // code using it has to allow for null.
    if (!running) {
        sendMail = new QCheckBox(tr("Email senden"), this);
        sendMail->setTristate(false);
        sendMail->setChecked(true);
        sendMail->setToolTip(tr("Email für eingelesene Meldung senden."));
        boxes->addWidget(sendMail);
    }
    filter->addLayout(boxes);
    filter->addStretch(10);
    filter->addWidget(new QLabel(baseText(16), this));
    startNr = new QLineEdit(this);
    startNr->setMaxLength(3);
    filter->addWidget(startNr);
    layout->addLayout(filter);

    // The manual scoring as stored; while another program holds the file
    // the box waits, with a notice, until it is free.
    const auto manual = std::make_shared<bool>(false);
    // The first function runs as the read, the second puts the result on the widgets. Both may run
    // after the constructor has returned, hence the shared pointer instead of a local variable.
    // The second one tells the sheet list directly: the box's toggled signal is connected further
    // down, and it is not emitted at all when the stored value equals the box's present state.
    auto* settings = new SettingsRead(
        this, db,
        [manual] {
            *manual = isHandwertung();
            return true;
        },
        [this, manual] {
            handwertung->setChecked(*manual);
            sheets->setHandwertung(*manual);
        });
    layout->addWidget(settings->notice());
    settings->guard(handwertung);
    settings->load();

    layout->addWidget(new QLabel(QStringLiteral("<html><hr></html>"), this));

    auto* row = new QHBoxLayout;
    connect(button(this, row, IconOpen, baseText(75)), &QPushButton::clicked, this, &DuvuvDBAdmin::openSelected);
    connect(button(this, row, IconNew, ApplicationWindow::actionText(1)), &QPushButton::clicked, this,
            &DuvuvDBAdmin::openNew);
    if (!running) {
        connect(button(this, row, IconDelete, baseText(67)), &QPushButton::clicked, this,
                &DuvuvDBAdmin::delSelected);
    }
    row->addStretch(10);
    row->addSpacing(10);
    connect(button(this, row, -1, tr("außer Konkurrenz"),
                   tr("ermöglicht ausgewählte Starter als 'außer Konkurrenz' zu markieren")),
            &QPushButton::clicked, this, &DuvuvDBAdmin::ooc);
    connect(button(this, row, IconAttest, tr("Attest"),
                   tr("ermöglicht ausgewählte Starter als 'fehlt mit Attest' zu markieren")),
            &QPushButton::clicked, this, &DuvuvDBAdmin::attest);
    if (running) {
        // attestFehlt exists twice, so the overload has to be named. The one without a parameter
        // is meant: clicked carries a bool, the button's checked state, which has nothing to do
        // with a certificate.
        connect(button(this, row, IconAbsent, tr("Fehlt"),
                       tr("ermöglicht ausgewählte Starter als 'Fehlt' zu markieren")),
                &QPushButton::clicked, this, QOverload<>::of(&DuvuvDBAdmin::attestFehlt));
        connect(button(this, row, IconImport, ApplicationWindow::actionText(10),
                       tr("ermöglicht einen ausgewählten Wertungsbogen durch einen Import zu ändern")),
                &QPushButton::clicked, this, &DuvuvDBAdmin::importLastChange);
        setWindowTitle(tr("letzte Änderungen"));
    } else {
        connect(button(this, row, IconImport, ApplicationWindow::actionText(10), tr("ermöglicht den Import")),
                &QPushButton::clicked, this, &DuvuvDBAdmin::import);
        setWindowTitle(tr("Starter bearbeiten"));
    }
    connect(button(this, row, IconExport, ApplicationWindow::actionText(16), tr("ermöglicht den Export")),
            &QPushButton::clicked, this, &DuvuvDBAdmin::exportWB);
    row->addSpacing(10);
    row->addStretch(10);
    connect(button(this, row, IconClose, baseText(66)), &QPushButton::clicked, this, &QWidget::close);
    layout->addLayout(row);

    // A removed judgement is handled like a changed one: in both cases the list is told to update
    // the sheet's score.
    connect(db, &WertungListeDB::signalWertungChanged, sheets, &DuvuvSheetListing::updateWertung);
    connect(db, &WertungListeDB::signalWertungRemoved, sheets, &DuvuvSheetListing::updateWertung);
    // The hooks hand over references and the sender reads the corrected entry and the verdict
    // after emitting. The receiver must therefore have finished by then, which a queued connection
    // could not provide.
    connect(db, &MeldeListeDB::starterHook, this, &DuvuvDBAdmin::starterHook, Qt::DirectConnection);
    connect(db, &MeldeListeDB::competitorHook, this, &DuvuvDBAdmin::competitorHook, Qt::DirectConnection);
    // The club filter reaches the sheets and the persons; the list of clubs is not connected and
    // does not follow the selection.
    connect(vereinSelector, &VereinSelector::vereinSelected, sheets, &ACSheetListing::setSingleVerein);
    connect(vereinSelector, &VereinSelector::vereinSelected, persons, &SportlerListing::setSingleVerein);
    connect(startNr, &QLineEdit::returnPressed, this, &DuvuvDBAdmin::openWbByNr);
    connect(handwertung, &QCheckBox::toggled, sheets, &ACSheetListing::setHandwertung);

    // Filled last, because it passes on widgets that must exist by now. The question whether the
    // sheet tab is in front goes over as a function, so it is answered at the time of each call
    // and not once here.
    EntriesWindowParts parts;
    parts.window = this;
    parts.db = db;
    parts.reglement = rules;
    parts.sheetList = sheets;
    parts.sheetListCurrent = [this] { return sheetTabCurrent(); };
    parts.clubSelector = vereinSelector;
    parts.sendMail = sendMail;
    parts.handwertung = handwertung;
    parts.informTitle = QString::fromLatin1(programTitle);
    entries = new EntriesImportExport(parts);
}

DuvuvDBAdmin::~DuvuvDBAdmin() = default;

// The names are compared as strings in closeEvent(). Renaming one of these classes causes no
// compile error, but its unsaved changes would no longer hold the window open, so the list has to
// be changed along with it.
const QList<const char*>& DuvuvDBAdmin::editorClasses()
{
    // The lists' stand-in editors take the editors' places until the real
    // ones are installed.
    static const QList<const char*> classes{ "ACSheetEdit", "VereinEdit", "SportlerEdit", "EditorStandIn" };
    return classes;
}

// Null when the page in front is not a JorvDBListing; the callers test for it before they pass an
// action on.
JorvDBListing* DuvuvDBAdmin::currentListing() const
{
    return qobject_cast<JorvDBListing*>(tabs->currentWidget());
}

bool DuvuvDBAdmin::sheetTabCurrent() const
{
    return tabs->currentWidget() == sheets;
}

// The text is shown as HTML, so whatever comes from the file or the user has to be escaped by the
// caller.
void DuvuvDBAdmin::inform(const QString& text)
{
    askUser(
        box(this, QString::fromLatin1(programTitle), text, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok));
}

void DuvuvDBAdmin::tellUnread(const FileRead& read)
{
    inform(tr("Die Starter können gerade nicht gekennzeichnet werden:") + QStringLiteral("<br>")
           + read.reason.toHtmlEscaped());
}

// Takes its number from the input field, not from a parameter; openNew() therefore writes into the
// field before calling. The field is left filled, and openSelected() clears it afterwards.
void DuvuvDBAdmin::openWbByNr()
{
    bool isNumber = false;
    int number = startNr->text().toInt(&isNumber, 10);
    // Text that is no number goes on as 0, which lies below the valid range and so ends in the
    // message about an invalid number if no sheet is found for it.
    if (!isNumber)
        number = 0;
    int sheetId = 0;
    int areas = 0;
    // The number of areas and the sheet are fetched in one read, so the range check below fits the
    // same state of the file as the search.
    const FileRead read = database->read([&] {
        areas = getAreaCount();
        return database->findWbIdByStartNr(number, sheetId);
    });
    qDebug("openWbByNr StartNr=%d WbId=%d", number, sheetId);
    if (!read.read()) {
        // A start list the file would not give says nothing of the number.
        inform(tr("Die Startnummer <b>%1</b> kann nicht gesucht werden:").arg(number) + QStringLiteral("<br>")
               + read.reason.toHtmlEscaped());
        return;
    }
    if (sheetId < 1) {
        // Valid numbers run from 100 to the end of the last area's hundred. With 2 areas the limit
        // is 2 * 100 + 99 = 299: 299 is accepted, 300 and 99 are refused. The test is made just
        // for numbers without a sheet; a number that was found opens regardless.
        if (number < 100 || number > areas * 100 + 99) {
            inform(tr("<b>%1</b> ist keine gültige Startnummer!").arg(number));
            return;
        }
        if (!running) {
            inform(tr("Startnummer <b>%1</b> existiert <b>nicht</b>!").arg(number));
            return;
        }
        // newLateEntry() has already told the user when it fails, so a result below 1 ends here
        // without a second box.
        sheetId = newLateEntry(number);
        if (sheetId < 1)
            return;
    }
    openSheetEditor(database, rules, sheetId, false, handwertung->isChecked());
}

int DuvuvDBAdmin::newLateEntry(int number)
{
    // An empty entry of discipline 1, as a zero-filled plain record gives
    // it. The hook runs before the savepoint: its receivers may ask.
    Starter_t blank;
    // Clears the whole record, so every field not set afterwards is zero and not a leftover from
    // the stack.
    std::memset(&blank, 0, sizeof blank);
    blank.Diszi = 1;
    ACCompetitorData entry(blank);
    int sheetId = -1;
    // The hook is asked here by hand, and the insert below is the variant for entries that have
    // already passed it. An entry without athletes goes straight through competitorHook(), but
    // other receivers may still refuse.
    const bool passed = database->passesHook(entry, "insertStarter");
    // After a refusal the savepoint is not even opened. Inside, an insert without a valid ID or a
    // start number that cannot be set makes the step fail, so success means that both are stored.
    const bool created = passed && database->inSavepoint("late_entry", [&] {
        sheetId = database->insertPassedStarter(entry);
        return sheetId > 0 && database->setStartNr(StarterIdPair{ sheetId, number });
    });
    if (created)
        return sheetId;
    qWarning("DuvuvDBAdmin::openWbByNr() StartNr=%d not created: %s", number, qPrintable(database->lastError));
    // A refusal by the user and a failure of the database leave created false alike; passed tells
    // them apart, so that the user is not sent to the log for his own answer.
    if (!passed) {
        // The user said no to what a receiver of the hook asked.
        inform(tr("Der Starter <b>%1</b> wurde nicht angelegt.").arg(number));
        return -1;
    }
    inform(tr("Der Starter <b>%1</b> konnte nicht angelegt werden!").arg(number) + QStringLiteral("<br><br>")
           + tr("Die Wettkampfdatenbank hat den neuen Starter nicht gespeichert. Bitte versuchen Sie es noch "
                "einmal; die Ursache steht in der Protokolldatei."));
    return -1;
}

void DuvuvDBAdmin::openSelected()
{
    // A number in the field goes before the selection in the list, whichever tab is in front. It
    // is cleared even if nothing was opened, so the next click works on the selection again.
    if (!startNr->text().isEmpty()) {
        openWbByNr();
        startNr->clear();
        return;
    }
    if (JorvDBListing* listing = currentListing())
        listing->openSelected(false);
}

void DuvuvDBAdmin::openNew()
{
    // During the competition a new sheet needs a place in the start list, so the way leads through
    // the number. Persons and clubs, and sheets in preparation, are created by their lists.
    if (running && sheetTabCurrent()) {
        bool isNumber = false;
        const int shown = startNr->text().toInt(&isNumber, 10);
        QInputDialog numberBox(this);
        numberBox.setWindowTitle(baseText(16));
        numberBox.setLabelText(tr("Während der Durchführung kann ein neuer Starter<br>nur über die "
                                  "<b>Startnummer</b> angelegt werden!<br><br>Bitte geben Sie die Startnummer ein:"));
        numberBox.setInputMode(QInputDialog::IntInput);
        // A coarse limit for the input. openWbByNr() checks again with the real number of areas:
        // 350 can be entered here, but with 2 areas it is refused, as 299 is the last valid
        // number.
        numberBox.setIntRange(100, 400);
        numberBox.setIntStep(1);
        numberBox.setIntValue(isNumber ? shown : 100);
        if (runDialog(numberBox) != QDialog::Accepted)
            return;
        // The number travels through the input field, where openWbByNr() reads it. If a sheet
        // already has this number, that sheet is opened and no new one is made.
        startNr->setText(QString::number(numberBox.intValue()));
        openWbByNr();
        return;
    }
    if (JorvDBListing* listing = currentListing())
        listing->neu();
}

void DuvuvDBAdmin::delSelected()
{
    if (JorvDBListing* listing = currentListing())
        listing->delSelected();
}

void DuvuvDBAdmin::tellCloseFailed()
{
    askUser(box(this, QString::fromLatin1(programTitle),
                tr("<b>Bitte schliessen Sie die Fenster</b> mit bearbeiteten Daten."), QMessageBox::Warning,
                QMessageBox::Ok, QMessageBox::Ok));
}

// Works in three steps: sort the selected sheets by state in one read, ask about each group, write
// the answers. Say A has state 7, B state 5 and C another one. B is asked about first; if it is to
// be marked again it joins A, and the second question names both. C is just listed at the end as
// already judged.
void DuvuvDBAdmin::attestFehlt(bool attest)
{
    if (!sheetTabCurrent()) {
        inform(tr("Es kann nur <b>Startern</b> ein Attest/Fehlt zugewiesen werden!"));
        return;
    }
    // The competition and the sheets' states as one state of the file;
    // what it would not give marks nothing.
    int competition = 0;
    QList<QPair<QString, int>> toMark;
    QList<QPair<QString, int>> marked;
    QList<QPair<QString, int>> judged;
    const QList<int> selected = sheets->selectedIds(false);
    const FileRead read = database->read([&] {
        competition = getCurrentWettkampf();
        for (int id : selected) {
            ACCompetitorData sheet;
            // A selected sheet that cannot be loaded is left out of all three groups, so it is
            // neither marked nor mentioned.
            if (!database->getACCompetitorById(sheet, id))
                continue;
            ACJudgementList latest;
            int state = 0;
            // The judgements themselves are not used here; the call is made for the state it
            // delivers.
            database->getLatestJudgements(latest, id, competition, &state);
            const QPair<QString, int> entry(sheet.WbName, id);
            if (state == 7)
                toMark.append(entry);
            else if (state == 5 || state == 6)
                marked.append(entry);
            else
                judged.append(entry);
        }
        return true;
    });
    if (!read.read()) {
        tellUnread(read);
        return;
    }
    const QString word = attest ? tr("MIT") : tr("OHNE");

    if (!marked.isEmpty()) {
        UserPrompt prompt = box(this, windowTitle(), QString(), QMessageBox::Question, QMessageBox::NoButton,
                                QMessageBox::NoButton);
        prompt.text = tr("Die folgende Starter sind <b>bereits als Attest/Fehlt gekennzeichnet</b>.<br><br> Sollen sie "
                         "erneut als <b>%1 Attest</b> gekennzeichnet werden, oder <b>starten sie</b> nun doch? "
                         "<br><br><b>")
                          .arg(word)
                      + nameLines(marked);
        // The answer is the position in this list: 0 marks again, 1 clears the mark. Changing the
        // order here means changing the tests below. Any other answer leaves these sheets as they
        // are.
        prompt.actions = { PromptButton(word + QLatin1Char(' ') + tr("Attest")), PromptButton(tr("Starten")) };
        prompt.defaultAction = 0;
        const UserAnswer answer = askUser(prompt);
        if (answer.action == 0) {
            // Nothing is written yet: the sheets join the others and are named once more in the
            // confirmation that follows.
            toMark += marked;
        } else if (answer.action == 1) {
            for (const auto& entry : qAsConst(marked))
                database->clearAbsent(entry.second, competition);
        }
    }

    if (!toMark.isEmpty()) {
        UserPrompt prompt = box(this, windowTitle(), QString(), QMessageBox::Question, QMessageBox::No,
                                QMessageBox::No);
        prompt.text = tr("Sollen folgende Starter wirklich als fehlend <b>%1 Attest</b> gekennzeichnet werden? "
                         "<br><br><b>")
                          .arg(word)
                      + nameLines(toMark);
        prompt.actions = { PromptButton(attest ? tr("Attest") : tr("Fehlt")) };
        prompt.defaultAction = 0;
        // Action 0 is the one button added above; No and any other way out of the box mark
        // nothing.
        if (askUser(prompt).action == 0) {
            for (const auto& entry : qAsConst(toMark))
                database->setAbsent(entry.second, competition, attest);
        }
    }

    if (!judged.isEmpty()) {
        askUser(box(this, windowTitle(),
                    tr("Die folgenden Starter wurde bereits gewerted!<br><br><b>Attest/Fehlt ist nicht mehr "
                       "möglich! <br><br>")
                        + nameLines(judged),
                    QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok));
    }
    qDebug("resetAll");
    // Also reached when the user declined everything; the early returns above leave the list
    // alone.
    sheets->resetAll();
}

void DuvuvDBAdmin::attestFehlt()
{
    attestFehlt(false);
}

void DuvuvDBAdmin::attest()
{
    attestFehlt(true);
}

void DuvuvDBAdmin::ooc()
{
    if (!sheetTabCurrent()) {
        inform(tr("Es kann nur <b>Startern</b> ein außer Konkurrenz zugewiesen werden!"));
        return;
    }
    const QList<int> ids = sheets->selectedIds(false);
    if (!ids.isEmpty()) {
        // The competition is read before the question, so a file that cannot be read is reported
        // before the user has decided anything. With nothing selected the read and the question
        // are skipped and the list is just reset.
        int competition = 0;
        const FileRead read = database->read([&competition] {
            competition = getCurrentWettkampf();
            return true;
        });
        if (!read.read()) {
            tellUnread(read);
            return;
        }
        const int answer
            = askUser(box(this, windowTitle(),
                          tr("Wollen Sie die %1 Starter als <b>außer Konkurrenz</b> kennzeichen?<p>Hinweis:<br>Mit "
                             "<b>'nein'</b> wird außer Konkurrenz <b>entfernt</b>.")
                              .arg(ids.size()),
                          QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                          QMessageBox::Yes))
                  .button;
        // No is an action of its own here: it takes the mark away from all selected sheets.
        // Cancel, like any other answer, changes nothing and returns before the list is reset.
        if (answer == QMessageBox::Yes) {
            for (int id : ids)
                database->setOOC(competition, id);
        } else if (answer == QMessageBox::No) {
            for (int id : ids)
                database->removeOOC(competition, id);
        } else {
            return;
        }
    }
    sheets->resetAll();
}

void DuvuvDBAdmin::import()
{
    entries->import();
}

void DuvuvDBAdmin::importLastChange()
{
    entries->importLastChange();
}

void DuvuvDBAdmin::vereinImported(int ID)
{
    entries->vereinImported(ID);
}

void DuvuvDBAdmin::exportWB()
{
    entries->exportWB();
}

// Checks an entry before it is saved, in a fixed order: read the offered classes, settle the
// gender, adapt the class, then ask whether a class still missing should be added. The later steps
// depend on the gender, which is part of the class. ok is set to false on refusal and otherwise
// left untouched, so the refusal of another receiver is not overruled.
void DuvuvDBAdmin::competitorHook(ACCompetitorData& competitor, bool& ok)
{
    // An entry without athletes (a late entry made by start number) has
    // no class to adapt or to add yet: it is checked once it is saved with
    // its athletes.
    if (competitor.team.regulars.isEmpty())
        return;
    // Boxes open nested event loops while the database waits for the
    // answer: everything of this call lives in locals.
    ACCompetitorSheet sheet(database, competitor, rules, ACCompetitorSheet::defaultWettkampf);
    ACSheetHeader header;
    const int discipline = sheet.competitor.getDisci();
    // Computed anew on each call, because the gender may be corrected and the class adapted
    // between the tests below. The discipline was taken once and stays the same.
    auto classOf = [&sheet, discipline]() {
        return makeCombinedID(discipline, sheet.competitor.getGender(), sheet.competitor.getAgeClass());
    };
    // Everything but Yes counts as no, including a box closed without an answer.
    auto question = [this](const QString& text) {
        return askUser(box(this, windowTitle(), text, QMessageBox::Question,
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes))
                   .button
               == QMessageBox::Yes;
    };
    // The classes the competition offers, as the file tells them: an entry
    // they would not be told for is not let through.
    DuvuvDisziAdapter::Offer offer;
    const FileRead read = database->read([&offer, discipline] {
        offer.read({discipline});
        return true;
    });
    if (!read.read()) {
        // Without the offered classes the tests below would mean nothing, so the entry is refused
        // before anything in it has been changed.
        ok = false;
        inform(tr("Der Starter '<b>%1</b>' wird nicht gespeichert: Die Disziplinen des Wettkampfes können "
                  "gerade nicht gelesen werden.")
                   .arg(isolatedNameHtml(sheet.competitor.WbName))
               + QStringLiteral("<br><br>") + read.reason.toHtmlEscaped());
        return;
    }

    const int gender = sheet.team.gender(0);
    if (gender != sheet.competitor.getGender()) {
        // Only women may be asked whether they start in the men's class;
        // every other difference follows the athletes (an entry without
        // athletes keeps its freely chosen gender).
        if (sheet.getGenderMode() != 2 || (gender != 2 && gender != 0)) {
            // Corrected without asking. In mode 2 this concerns athletes whose gender is neither 2
            // nor 0; in the other modes it concerns every difference.
            sheet.setGender(gender);
        } else if (gender == 2 && offer.includes(makeCombinedID(discipline, gender, sheet.competitor.getAgeClass()))) {
            // Asked just when the women's class is offered too. If it is not, the chosen class
            // stays without a question, as the women have no class of their own to go to.
            sheet.getHeader(header);
            const bool keep = question(
                tr("Der Starter '<b>%1</b>' ist eigentlich <b>weiblich</b>, soll aber als '<b>%2</b>' starten, "
                   "obwohl die weibliche Disziplin auch im Wettbewerb ausgetragen wird.<p>Ist das richtig?")
                    .arg(isolatedNameHtml(sheet.competitor.WbName), header.disciplineTitle.toHtmlEscaped()));
            if (!keep)
                sheet.setGender(gender);
        }
    }
    // The sheet works on its own competitor, so corrections reach the caller by this assignment.
    // It stands before the class tests so that the corrected gender is handed back even if nothing
    // is adapted.
    competitor = sheet.competitor;

    if (offer.autoAdapt && !offer.includes(classOf())) {
        sheet.getHeader(header);
        // Kept aside because the next getHeader() overwrites the title, and the message names the
        // old and the new discipline.
        const QString old = header.disciplineTitle;
        // Only the result 1 counts as adapted. With any other result the caller's entry stays as
        // it was and the test below decides what happens.
        if (DuvuvDisziAdapter::adaptSheet(sheet, offer) == 1) {
            sheet.getHeader(header);
            askUser(box(this, baseText(15),
                        tr("Für den Starter '<b>%1</b>' wurde die Disziplin angepaßt.<br><br>von <b>%2</b><br>auf "
                           "<b>%3</b>.")
                            .arg(isolatedNameHtml(sheet.competitor.WbName), old.toHtmlEscaped(),
                                 header.disciplineTitle.toHtmlEscaped()),
                        QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok));
            competitor = sheet.competitor;
        }
    }

    // Tested again, as adapting may be switched off or may have found nothing. After a successful
    // adaptation to an offered class no question comes.
    if (!offer.includes(classOf())) {
        sheet.getHeader(header);
        const bool include = question(
            tr("Der Starter '<b>%1</b>' konnte keiner Disziplin des aktuellen Wettkampfes zugeordnet "
               "werden!<br><br>Wollen Sie die Disziplin '<b>%2</b>' in den Wettkampf <b>aufnehmen</b> und den "
               "Starter speichern?")
                .arg(isolatedNameHtml(sheet.competitor.WbName), header.disciplineTitle.toHtmlEscaped()));
        // On Yes the class is added to the competition here, while the caller is still waiting for
        // the verdict; the entry itself is saved by the caller afterwards.
        if (include)
            setDisziIncluded(classOf(), true);
        else
            ok = false;
    }
}

// The same check for callers that hold the plain record: it is converted, checked by
// competitorHook() and converted back. Without the way back, a corrected gender or class would be
// lost.
void DuvuvDBAdmin::starterHook(Starter_t& starter, bool& ok)
{
    ACCompetitorData competitor(starter);
    competitorHook(competitor, ok);
    Starter_t result;
    competitor.toStarter(result);
    std::memcpy(&starter, &result, sizeof(Starter_t));
}

// QDialog's own reject() hides the dialog without a close event, so Escape would get past the
// check for unsaved editors in closeEvent().
void DuvuvDBAdmin::reject()
{
    close();
}

void DuvuvDBAdmin::closeEvent(QCloseEvent* event)
{
    bool blocked = false;
    // Collected before the first one is closed, since closing changes the set of widgets. An
    // editor may also be destroyed while another is closing; its QPointer then becomes null and is
    // skipped.
    QList<QPointer<JorvDialog>> editors;
    // Looks through the whole program, so editors opened from other windows hold this one open as
    // well.
    for (QWidget* widget : QApplication::allWidgets()) {
        for (const char* className : editorClasses()) {
            if (widget->inherits(className)) {
                if (auto* editor = qobject_cast<JorvDialog*>(widget))
                    editors.append(editor);
                // One matching name is enough; going on could list an editor twice if it inherits
                // from two of the classes.
                break;
            }
        }
    }
    for (const QPointer<JorvDialog>& editor : qAsConst(editors)) {
        if (!editor)
            continue;
        // An editor with changes is not touched, one without is closed, and a refusal to close
        // blocks too. The loop goes on after the first hit: with one changed and two unchanged
        // editors, the two close and the changed one stays open together with this window.
        if (editor->modified() || !editor->close())
            blocked = true;
    }
    if (!blocked) {
        event->accept();
        return;
    }
    event->ignore();
    // Told half a second later, once for each close refused: a timer of its
    // own each time (named "closeFailedTimer").
    auto* later = new QTimer(this);
    // The timer belongs to the window, so a message still waiting disappears with it.
    later->setObjectName(QStringLiteral("closeFailedTimer"));
    later->setSingleShot(true);
    connect(later, &QTimer::timeout, this, [this, later] {
        // Given up for deletion before the box opens, so nothing here uses the timer once the box
        // has returned.
        later->deleteLater();
        tellCloseFailed();
    });
    later->start(500);
}
