#include "duvuvhandwertung.h"

#include "core/usermessages.h"
#include "duvuvsettings.h"
#include "frame/jorvcombobox.h"
#include "frame/jorvdblisting.h"
#include "frame/jorvdbselector.h"
#include "frame/jorvtoucharea.h"
#include "handwertungedit.h"
#include "model/judgementinforce.h"
#include "model/rorezarivivezedb.h"
#include "sheets/acstartresultlist.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A mark that the starter was absent ("Attest" or "Fehlt"), no judgement.
bool isAbsenceMark(int state)
{
    return state == JudgementAttest || state == JudgementAbsent;
}

} // namespace

DuvuvHandwertung::DuvuvHandwertung(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement)
    : JorvDialog(parent, db, reglement, QPixmap()), database(db), sheet(db, reglement, Competition())
{
    setWindowTitle(tr("Handwertung"));
    // The header and the juries scroll where the window has too little room
    // for them; the buttons below stay in view.
    auto* layout = new QVBoxLayout(this);
    auto* area = new JorvTouchArea(this);
    layout->addWidget(area, 1);
    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    buildHeader(content, contentLayout);
    buildJuryPanel(content, contentLayout);
    area->setWidget(content);

    connect(selector, &JorvDBSelector::entrySelected, this, &DuvuvHandwertung::changeWb);
    // Without a sheet, the header says what the selector shows: the number
    // typed that no sheet has while it shows it, else that none is chosen.
    connect(selector->comboBox(), &JorvComboBox::numberRefusalChanged, this, [this] {
        if (loadedSheet() == 0 && sheetUnread == 0)
            nameLabel->setText(noSheetHeader());
    });
    if (database) {
        connect(database, &MeldeListeDB::signalStarterChanged, this, &DuvuvHandwertung::updateSelector);
        connect(database, &MeldeListeDB::signalStarterRemoved, this, &DuvuvHandwertung::updateSelector);
        connect(database, &JorvDB::freeAgain, this, &DuvuvHandwertung::readAgain);
    }
    // The jury count and the competition with the start numbers.
    updateSelector();
    createButtons(this, layout, SaveButton | HelpButton);
}

DuvuvHandwertung::~DuvuvHandwertung() = default;

void DuvuvHandwertung::buildHeader(QWidget* parent, QVBoxLayout* layout)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    selector = new JorvDBSelector(parent, 0, 80);
    selector->setObjectName(QStringLiteral("sheetSelector"));
    selector->comboBox()->setChoiceByStartNumber(true);
    row->addWidget(selector);
    // The sheet's own texts are shown as they are; only the name line
    // carries markup of its own (the notice that no sheet is chosen).
    const auto addLabel = [parent, row](const QString& name, const QString& sample,
                                        Qt::TextFormat format = Qt::PlainText) {
        row->addSpacing(10);
        auto* label = new QLabel(sample, parent);
        label->setObjectName(name);
        label->setTextFormat(format);
        row->addWidget(label);
        return label;
    };
    nameLabel = addLabel(QStringLiteral("nameLabel"), QStringLiteral("Erika Musterfrau"), Qt::RichText);
    clubLabel = addLabel(QStringLiteral("clubLabel"), QStringLiteral("RV Musterstadt"));
    disciplineLabel = addLabel(QStringLiteral("disciplineLabel"), QStringLiteral("1er Schulerinnen C"));
    declaredLabel = addLabel(QStringLiteral("declaredLabel"), QStringLiteral("42,60"));
    row->addSpacing(50);
    row->addStretch(10);
    layout->addLayout(row);
    // What could not be read from the file, and why.
    readNotice = newReadNotice(parent);
    readNotice->setStyleSheet(QStringLiteral("color: red;"));
    layout->addWidget(readNotice);
}

void DuvuvHandwertung::buildJuryPanel(QWidget* parent, QVBoxLayout* layout)
{
    juryPanel = new QWidget(parent);
    juryPanel->setObjectName(QStringLiteral("juryPanel"));
    auto* grid = new QGridLayout(juryPanel);
    for (int n = 1; n <= 3; ++n) {
        auto* box = new QGroupBox(tr("Jury %1").arg(n), juryPanel);
        box->setObjectName(QStringLiteral("jury%1").arg(n));
        auto* boxLayout = new QVBoxLayout(box);
        auto* edit = new HandwertungEdit(box);
        boxLayout->addWidget(edit);
        grid->addWidget(box, 0, n - 1);
        // Shown once the jury count is read.
        box->setVisible(false);
        editors.append(edit);
        juryBoxes.append(box);
    }
    grid->setRowStretch(0, 10);
    grid->setColumnStretch(3, 10);
    layout->addWidget(juryPanel);
}

void DuvuvHandwertung::updateSelector()
{
    // The settings and the start list as one state of the file.
    int juries = 0;
    Competition current;
    ACStartResultlist list;
    const FileRead read = readSettings([&] {
        int id = 0;
        if (!readCurrentWettkampf(id))
            return false;
        juries = getJuryCount();
        if (database && !settingsRead)
            database->getWettkampf(current, id);
        list = ACStartResultlist(database, nullptr, id, -1);
        return list.readError.isEmpty();
    }, database);
    // The entries shown stay until the start list can be read again.
    numbersUnread = !read.read();
    numbersError = read.reason;
    showReadNotice();
    if (numbersUnread)
        return;
    if (!settingsRead) {
        // Read once, when the file first gives them.
        settingsRead = true;
        juryCount = juries;
        competition = current;
        for (int n = 1; n <= juryBoxes.size(); ++n)
            juryBoxes.at(n - 1)->setVisible(n <= juryCount);
    }
    list.sortByStartNr();
    QList<JorvDBString> entries;
    entries.reserve(list.entries.size() + 1);
    entries.append(JorvDBString(QString(), 0));
    for (const ACStartResult& entry : qAsConst(list.entries))
        entries.append(JorvDBString(QString::number(entry.startNumber), entry.sheetId));
    // A refill keeps the loaded sheet: it must not reach changeWb.
    const QSignalBlocker blocker(selector);
    selector->setEntries(entries);
}

void DuvuvHandwertung::changeWb(const JorvDBString* entry)
{
    const int newId = entry ? entry->id : selector->currentId();
    const int loadedId = loadedSheet();
    if (newId != 0 && newId == loadedId) {
        qDebug("DuvuvHandwertung::changeWB already selected!");
        return;
    }
    qDebug("DuvuvHandwertung::changeWb: %d -> %d", loadedId, newId);
    if (modified()) {
        if (newId != loadedId) {
            const QSignalBlocker blocker(selector);
            selector->setCurrentId(loadedId);
            tell(windowTitle(),
                 tr("Der <b>Wertungsbogen</b> kann nicht gewechselt werden, weil er noch <b>nicht gespeichert</b> "
                    "ist, <b>aber bereits Wertungen</b> eingegeben wurden!"),
                 QMessageBox::NoIcon);
        }
        return;
    }

    sheetUnread = 0;
    showReadNotice();
    // The sheet, its judgements and the decimal mark its points are shown
    // with as one state of the file.
    bool found = false;
    ACSheetHeader header;
    ACJudgementList latest;
    int state = 7;
    char mark = ',';
    const FileRead read = readSettings([&] {
        found = sheet.loadCompetitor(newId);
        if (!found)
            return true;
        sheet.getHeader(header);
        mark = JorvProps::getDezimalSeparation();
        return !database || database->getLatestJudgements(latest, newId, competition.ID, &state);
    }, database);
    if (!read.read()) {
        // A sheet or judgements the file did not give are no sheet that is
        // not there and not "none".
        sheet.setCompetitor(ACCompetitorData());
        showUnread(newId, read.reason);
        return;
    }
    if (!found) {
        showNoSheet();
        return;
    }
    if (!confirmLoad(state, latest)) {
        sheet.setCompetitor(ACCompetitorData());
        {
            const QSignalBlocker blocker(selector);
            selector->setCurrentId(0);
        }
        showNoSheet();
        return;
    }
    absenceMarked = std::any_of(latest.cbegin(), latest.cend(),
                                [](const ACJudgementData& j) { return isAbsenceMark(j.State); });
    if (isAbsenceMark(state))
        latest.clear();

    nameLabel->setText(header.sheetName.toHtmlEscaped());
    clubLabel->setText(header.clubs);
    disciplineLabel->setText(header.disciplineTitle);
    declaredLabel->setText(header.declaredPoints);
    // The editors' boxes show their values with the file's mark, read as
    // they are filled: a sheet is shown with it or not at all.
    const FileRead shown = readSettings([&] {
        for (HandwertungEdit* edit : qAsConst(editors))
            edit->setDecimalMark(mark);
        loadEditors(latest);
        return true;
    }, database);
    if (!shown.read()) {
        sheet.setCompetitor(ACCompetitorData());
        showUnread(newId, shown.reason);
        return;
    }
    juryPanel->setEnabled(true);
}

void DuvuvHandwertung::showUnread(int id, const QString& reason)
{
    sheetUnread = id;
    sheetError = reason;
    showNoSheet();
    nameLabel->setText(QStringLiteral("<b>") + tr("Der Wertungsbogen kann gerade nicht gelesen werden")
                       + QStringLiteral("</b>"));
    showReadNotice();
}

void DuvuvHandwertung::showReadNotice()
{
    QStringList lines;
    if (numbersUnread)
        lines << tr("Die Startnummern können gerade nicht gelesen werden: %1").arg(numbersError);
    if (sheetUnread != 0)
        lines << tr("Der Wertungsbogen kann gerade nicht gelesen werden: %1").arg(sheetError);
    if (!lines.isEmpty())
        lines << tr("Es wird wieder gelesen, sobald die Datei frei ist.");
    readNotice->setText(lines.join(QLatin1Char('\n')));
    readNotice->setVisible(!lines.isEmpty());
}

void DuvuvHandwertung::readAgain()
{
    if (numbersUnread)
        updateSelector();
    // The sheet the user chose, unless another was chosen since.
    if (sheetUnread != 0 && selector->currentId() == sheetUnread && loadedSheet() == 0)
        changeWb(nullptr);
}

QString DuvuvHandwertung::noSheetHeader() const
{
    // A start number typed that no sheet has is named.
    const QString refused = selector->comboBox()->numberRefusal();
    const QString none = refused.isEmpty() ? tr("kein Wertungsbogen ausgewählt") : refused.toHtmlEscaped();
    return QStringLiteral("<b>") + none + QStringLiteral("</b>");
}

void DuvuvHandwertung::showNoSheet()
{
    nameLabel->setText(noSheetHeader());
    clubLabel->clear();
    disciplineLabel->clear();
    declaredLabel->clear();
    juryPanel->setEnabled(false);
    absenceMarked = false;
    // Emptied, whatever the file gives: the boxes read the mark they show
    // their (empty) values with as one read.
    readSettings([this] {
        loadEditors(ACJudgementList());
        return true;
    }, database);
    showReadNotice();
}

bool DuvuvHandwertung::confirmLoad(int state, const ACJudgementList& latest)
{
    const QString starter = QString::number(sheet.competitor.StartNr) + QLatin1Char(' ') + sheet.competitor.WbName;
    QString text;
    if (state == JudgementAborted || state == JudgementFinal) {
        text = tr("Der <b>Starter %1 ist bereits gewertet</b>!<br><br>Muß die Wertung berichtigt werden?").arg(starter);
        if (!latest.isEmpty() && JudgementsInForce::formOf(latest.first()) != JudgementForm::Percent)
            text += QStringLiteral("<p><font color=\"red\"><b>")
                    + tr("ACHTUNG:<br>Es handelt sich hierbei um elektronische Wertungen!");
    } else if (isAbsenceMark(state)) {
        text = tr("Der <b>Starter %1</b> wurde von Ihnen als <b>Attest / Fehlt</b> markiert.<br><br>Startet er nun "
                  "doch?")
                   .arg(starter);
    } else {
        return true;
    }
    return askYesNo(windowTitle(), text, QMessageBox::Question, false, this);
}

void DuvuvHandwertung::loadEditors(const ACJudgementList& latest)
{
    declared = sheet.getAufgestellt();
    judgedInFile.fill(false, editors.size());
    fileJudgements.clear();
    for (int n = 1; n <= editors.size(); ++n)
        fileJudgements.append(ACJudgementData());
    for (int n = 1; n <= editors.size(); ++n) {
        ACJudgementData judgement;
        for (const ACJudgementData& j : latest) {
            if (j.Gericht == n && !isAbsenceMark(j.State)) {
                judgement = j;
                judgedInFile[n - 1] = true;
                fileJudgements[n - 1] = j;
                break;
            }
        }
        if (JudgementsInForce::formOf(judgement) != JudgementForm::Percent)
            judgement = converted(judgement);
        judgement.Gericht = n;
        judgement.WbID = sheet.competitor.ID;
        judgement.Startnummer = sheet.competitor.StartNr;
        judgement.WettID = competition.ID;
        editors.at(n - 1)->setJudgement(judgement, declared);
    }
}

ACJudgementData DuvuvHandwertung::converted(const ACJudgementData& electronic)
{
    ACJudgementData result;
    ACJudgementMark& start = result.marks[ACJudgementData::StartMark];
    for (const ACJudgementMark& mark : electronic.marks) {
        start.X = quint8(start.X + mark.X);
        start.W = quint8(start.W + mark.W);
        start.S = quint8(start.S + mark.S);
        start.O = quint8(start.O + mark.O);
    }
    QList<Uebung> exercises;
    QList<PercentEntry> entries;
    for (int k = 1; k <= 30 && k < electronic.marks.size(); ++k) {
        const ACJudgementMark& mark = electronic.marks.at(k);
        result.marks[k].tacticalCount = mark.tacticalCount;
        result.marks[k].tacticalPoints = mark.tacticalPoints;
        if (mark.P == 0)
            continue;
        if (exercises.isEmpty())
            sheet.getUebungen(exercises);
        entries.append(qMakePair(int(mark.P), exercises.value(k - 1).points));
    }
    result.setPercentForm();
    result.setPercentMarks(entries);
    return result;
}

bool DuvuvHandwertung::modified()
{
    for (int n = 1; n <= juryCount; ++n) {
        if (editors.at(n - 1)->isChanged())
            return true;
    }
    return false;
}

bool DuvuvHandwertung::save()
{
    ACCompetitorData stored;
    const bool there = database && loadedSheet() >= 1 && database->getACCompetitorById(stored, loadedSheet());
    if (!there && database && loadedSheet() >= 1 && database->lastError != JorvDB::errorText(0)) {
        // The file did not give the sheet: the input stays for a save later.
        tell(windowTitle(),
             tr("Die Wertung konnte nicht gespeichert werden:<br>%1").arg(database->lastError.toHtmlEscaped()),
             QMessageBox::Critical);
        return false;
    }
    if (!there) {
        tell(windowTitle(),
             tr("Die Wertung kann nicht gespeichert werden, weil <b>kein Wertungsbogen ausgewählt</b> ist."),
             QMessageBox::Warning);
        return false;
    }
    for (int n = 1; n <= juryCount; ++n) {
        if (!editors.at(n - 1)->finishTyping(tr("Jury %1").arg(n)))
            return false;
    }
    const bool changed = modified();
    if (!changed
        && !askYesNo(windowTitle(),
                     tr("Es wurden keine Wertungen eingegeben.<br> Soll die unveränderte Wertung erneut gespeichert "
                        "werden?"),
                     QMessageBox::NoIcon, true, this))
        return true;

    // The juries changed by the user; without any change, the file's
    // judgements again as they are. A jury neither judged in the file nor
    // changed is left empty.
    QList<ACJudgementData> judgements;
    QList<int> empty;
    QList<int> again;
    for (int n = 1; n <= juryCount; ++n) {
        HandwertungEdit* edit = editors.at(n - 1);
        if (!edit->isChanged() && judgedInFile.at(n - 1)) {
            // A jury nobody changed keeps its values; what the editor holds
            // is saved as final, so a judgement still running or aborted is
            // stored again, value for value, as final.
            if (changed && fileJudgements.at(n - 1).State == JudgementFinal)
                continue;
            ACJudgementData judgement = fileJudgements.at(n - 1);
            judgement.State = JudgementFinal;
            judgements.append(judgement);
            again.append(n);
            continue;
        }
        ACJudgementData judgement;
        if (!edit->judgement(judgement)) {
            tell(QString(), tr("Die Wertung kann nicht gespeichert werden, weil sie Fehler enthält"),
                 QMessageBox::Critical);
            return false;
        }
        judgements.append(judgement);
        if (!edit->isChanged())
            empty.append(n);
    }
    // A jury that neither judged in the file nor was typed into is stored
    // only when asked for: its judgement without deductions would lower the
    // mean deduction of the juries that judged.
    if (!empty.isEmpty() && !askYesNo(windowTitle(), leftEmptyQuestion(empty), QMessageBox::Question, false, this)) {
        for (int i = judgements.size() - 1; i >= 0; --i) {
            if (empty.contains(judgements.at(i).Gericht))
                judgements.removeAt(i);
        }
    }
    if (judgements.isEmpty())
        return true;
    for (const ACJudgementData& j : qAsConst(judgements))
        qDebug("update (%d)", j.Gericht - 1);
    // Every jury stored here is the office's decision, whatever its form.
    const bool saved = database->storeHandJudgements(loadedSheet(), competition.ID, judgements, absenceMarked);
    if (!saved) {
        tell(windowTitle(),
             tr("Die Wertung konnte nicht gespeichert werden:<br>%1").arg(database->lastError.toHtmlEscaped()),
             QMessageBox::Critical);
        return false;
    }
    absenceMarked = false;
    for (const ACJudgementData& j : qAsConst(judgements)) {
        // A judgement stored again as the file held it stays shown as it is.
        if (!again.contains(j.Gericht))
            editors.at(j.Gericht - 1)->setJudgement(j, declared);
        judgedInFile[j.Gericht - 1] = true;
        fileJudgements[j.Gericht - 1] = j;
    }
    emit wertungPresent(loadedSheet());
    return true;
}

QString DuvuvHandwertung::leftEmptyQuestion(const QList<int>& juries)
{
    if (juries.size() == 1)
        return tr("Für Kampfgericht %1 wurde nichts eingegeben. Als Wertung ohne Abzüge speichern?")
            .arg(juries.first());
    QStringList first;
    for (int i = 0; i + 1 < juries.size(); ++i)
        first << QString::number(juries.at(i));
    return tr("Für Kampfgericht %1 und %2 wurde nichts eingegeben. Als Wertungen ohne Abzüge speichern?")
        .arg(first.join(QStringLiteral(", ")))
        .arg(juries.last());
}

void DuvuvHandwertung::tell(const QString& title, const QString& text, int icon)
{
    UserPrompt message;
    message.title = title;
    message.text = text;
    message.icon = icon;
    message.parent = this;
    askUser(message);
}
