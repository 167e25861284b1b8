#include "durchfuehrungfenster.h"

#include "core/languageregistry.h"
#include "core/programfolder.h"
#include "core/reglementdb.h"
#include "core/usermessages.h"
#include "documents/jorvdocprinter.h"
#include "duvuvergebnisseeinlesen.h"
#include "duvuvhandwertung.h"
#include "duvuvnetengine.h"
#include "duvuvsettings.h"
#include "duvuvsiegerehrung.h"
#include "duvuvtrainingsdialog.h"
#include "duvuvtrainingszeiten.h"
#include "frame/iconprovider.h"
#include "frame/jorvdblisting.h"
#include "frame/jorvdialog.h"
#include "frame/printerdialog.h"
#include "model/accompetitordata.h"
#include "model/acjudgementlist.h"
#include "model/competition.h"
#include "model/rorezarivivezedb.h"
#include "officeservices.h"
#include "sheets/accompetitorsheet.h"
#include "sheets/acstartresultlist.h"
#include "sheets/printjobseam.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

// The judgement state of a finished start, and those that keep a discipline
// from being complete: not judged yet, aborted.
const int stateFinal = 4;
const int stateNotJudged = 7;
const int stateAborted = 2;
const int maxCopies = 10;
const int initUrkundenMs = 500;

// What the automatic output of one sheet prints with, copied when the sheet
// arrives.
struct OutputSetup
{
    QString printerName;
    int copiesErgebnisliste = 1;
    int copiesWertungsblatt = 1;
    bool languageByNation = false;
};

// The rules database "Reglement.ldb" of the language of the entry's regular
// athletes, opened read-only; null when they share no language with a rules
// database or it does not open (the database reports that itself).
std::shared_ptr<ReglementDB> languageRules(ACCompetitorSheet& sheet)
{
    const LanguageEntry language = sheet.team.preferredLanguage(0);
    if (!language.hasReglement || language.folder.isEmpty())
        return nullptr;
    auto rules = std::make_shared<ReglementDB>();
    if (!rules->open(languagePath(language.folder + QStringLiteral("/Reglement.ldb")), true))
        return nullptr;
    return rules;
}

// The result sheet of the entry with its latest judgements, landscape A4;
// the competition and the athletes read before it goes to the printer. A
// sheet the file would not give is not printed: the log says why. What came
// of the read.
FileRead printResultSheet(RorezarivIvezeDB* db, ReglementDB* rules, const ACCompetitorData& entry,
                          const ACJudgementList& judgements, int competitionId, const OutputSetup& setup)
{
    Competition competition;
    auto athletes = std::make_shared<AthleteSnapshot>();
    std::shared_ptr<ACCompetitorSheet> sheet;
    const FileRead read = db->read([&] {
        db->getWettkampf(competition, competitionId);
        sheet = std::make_shared<ACCompetitorSheet>(db, entry, rules, competition);
        sheet->team.snapshot = athletes.get();
        return athletes->read(db, entry.team.regulars + entry.team.substitutes);
    });
    if (!read.read()) {
        qWarning("DurchfuehrungFenster::wertungReceived WB: %d, result sheet not printed: %s", entry.ID,
                 qPrintable(read.reason));
        return read;
    }
    std::shared_ptr<ReglementDB> ownRules;
    if (setup.languageByNation) {
        ownRules = languageRules(*sheet);
        if (ownRules)
            sheet->setReglementDB(ownRules.get());
    }
    PrintJob job;
    job.printerName = setup.printerName;
    job.orientation = QPageLayout::Landscape;
    job.copies = setup.copiesWertungsblatt;
    job.description = QStringLiteral("Wertungsblatt %1").arg(entry.StartNr);
    // The job owns the sheet, its athletes and the language's rules until
    // it is done.
    job.draw = [sheet, athletes, ownRules, judgements](QPrinter* printer) {
        sheet->judgements = judgements;
        sheet->print(printer, 3);
    };
    printJob(job);
    return read;
}

// The ranked list in the results form, the HTML to print.
QString resultsListHtml(const ACStartResultlist& list)
{
    QString html;
    ACStartResultlist ranked = list;
    ranked.toHtml(html, ACStartResultlist::ResultList,
                  ACStartResultlist::GroupHead | ACStartResultlist::ColumnHead | ACStartResultlist::ClubColumn);
    return html;
}

// The ranked list's HTML, portrait A4.
void printResultsList(const QString& listHtml, const OutputSetup& setup)
{
    auto html = std::make_shared<QString>(listHtml);
    PrintJob job;
    job.printerName = setup.printerName;
    job.orientation = QPageLayout::Portrait;
    job.copies = setup.copiesErgebnisliste;
    job.description = QStringLiteral("Ergebnisliste");
    job.draw = [html](QPrinter* printer) {
        QTextDocument body;
        body.setHtml(*html);
        JorvDocPrinter().print(printer, &body, nullptr, QString());
    };
    printJob(job);
}

// No entry is left unjudged or aborted. An empty list has no discipline to
// complete.
bool disciplineComplete(const ACStartResultlist& list)
{
    if (list.entries.isEmpty())
        return false;
    for (const ACStartResult& entry : list.entries) {
        if (entry.state == stateNotJudged || entry.state == stateAborted)
            return false;
    }
    return true;
}

// The red line of the sheets a Chief sent that are not in the file yet: in
// the room the column leaves it below its buttons, every start number,
// wrapped, or, where they do not all fit, how many there are, said as fully
// as the room allows. Its tooltip names them all.
class UnstoredLine : public QLabel
{
public:
    explicit UnstoredLine(QWidget* parent) : QLabel(parent) {}

    // The texts from the fullest to the shortest.
    void setTexts(const QStringList& fullestFirst)
    {
        texts = fullestFirst;
        setToolTip(texts.value(0));
        pick();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        pick();
    }

    void showEvent(QShowEvent* event) override
    {
        QLabel::showEvent(event);
        pick();
    }

private:
    // The line is given all of the room, whatever its text: the fullest
    // text that fits it, else the shortest. Not shown, it has no room yet:
    // the fullest.
    void pick()
    {
        if (!isVisible()) {
            setText(texts.value(0));
            return;
        }
        for (const QString& text : qAsConst(texts)) {
            setText(text);
            if (heightForWidth(width()) <= height())
                return;
        }
    }

    QStringList texts;
};

} // namespace

DurchfuehrungFenster::DurchfuehrungFenster(DuvuvApplication* application, RorezarivIvezeDB* db,
                                           ReglementDB* reglement, DuvuvNetEngine* engine)
    : DuvuvMainWindow(tr("Wettkampf Durchführung"), application, db, reglement), m_netEngine(engine)
{
    qDebug("DurchfuehrungFenster::DurchfuehrungFenster m_netEngine=%p", static_cast<void*>(engine));
    buildButtonColumn();
    if (m_netEngine) {
        connect(m_netEngine, &DuvuvNetEngine::wertungPresent, this, &DurchfuehrungFenster::wertungReceived);
        connect(m_netEngine, &DuvuvNetEngine::unstoredSheetsChanged, this, &DurchfuehrungFenster::showUnstored);
        showUnstored(m_netEngine->unstoredSheets());
    }
    // Connected before it is set: a stored switch asks for the printer now.
    initAutoPrint();
    m_trainingszeiten = new DuvuvTrainingszeiten(this, db, engine);
    QTimer::singleShot(initUrkundenMs, this, &DurchfuehrungFenster::initUrkunden);
    // What the file would not give is read, and the output it held back
    // made, once it is free.
    if (db)
        connect(db, &JorvDB::freeAgain, this, &DurchfuehrungFenster::readAgain);
}

DurchfuehrungFenster::~DurchfuehrungFenster()
{
    delete m_trainingszeiten;
}

void DurchfuehrungFenster::buildButtonColumn()
{
    auto* column = new QVBoxLayout(m_buttonColumn);
    column->setContentsMargins(0, 10, 0, 10);
    auto button = [this, column](const QString& text, const char* name, void (DurchfuehrungFenster::*slot)()) {
        auto* pushButton = new QPushButton(text, m_buttonColumn);
        pushButton->setObjectName(QString::fromLatin1(name));
        column->addWidget(pushButton);
        connect(pushButton, &QPushButton::clicked, this, slot);
        return pushButton;
    };
    button(tr("Wettkampf eintragen"), "wettkampf", &DurchfuehrungFenster::Wettkampf);
    button(tr("Optionen"), "optionen", &DurchfuehrungFenster::Optionen);
    // Runs the judge assignment like the preparation window's button.
    button(tr("Kampfrichter einteilen"), "kampfrichter", &DurchfuehrungFenster::Kampfrichter);
    column->addSpacing(30);
    button(tr("letzte Änderungen"), "letzteAenderungen", &DurchfuehrungFenster::letzteAnderung);
    button(tr("Handwertung"), "handwertung", &DurchfuehrungFenster::Manuell);
    button(tr("Ergebnisse"), "ergebnisse", &DurchfuehrungFenster::Einlesen);
    button(tr("Training"), "training", &DurchfuehrungFenster::Training);
    button(tr("Urkunden"), "urkunden", &DurchfuehrungFenster::Urkunden);
    button(tr("Siegerehrung"), "siegerehrung", &DurchfuehrungFenster::Siegerehrung);
    button(tr("email versenden"), "email", &DurchfuehrungFenster::Email)->setIcon(IconProvider::getIcon(IconMail));
    column->addSpacing(10);
    button(tr("Rekorde"), "rekorde", &DurchfuehrungFenster::Records);
    column->addSpacing(10);
    m_autoPrintBox = new QCheckBox(tr("Autoprint"), m_buttonColumn);
    m_autoPrintBox->setObjectName(QStringLiteral("autoPrintBox"));
    m_autoPrintBox->setTristate(false);
    column->addWidget(m_autoPrintBox);
    m_autoUrkundenBox = new QCheckBox(tr("auto Urkunden"), m_buttonColumn);
    m_autoUrkundenBox->setObjectName(QStringLiteral("autoUrkundenBox"));
    m_autoUrkundenBox->setTristate(false);
    column->addWidget(m_autoUrkundenBox);
    column->addSpacing(30);
    m_unstoredLabel = new UnstoredLine(m_buttonColumn);
    m_unstoredLabel->setObjectName(QStringLiteral("unstoredLabel"));
    m_unstoredLabel->setWordWrap(true);
    m_unstoredLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Wrapped within the column the buttons make: it never widens it. It
    // takes the room down to the print button, also while it is hidden,
    // so that the buttons keep their places.
    QSizePolicy room(QSizePolicy::Ignored, QSizePolicy::Expanding);
    room.setRetainSizeWhenHidden(true);
    m_unstoredLabel->setSizePolicy(room);
    m_unstoredLabel->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    m_unstoredLabel->hide();
    column->addWidget(m_unstoredLabel, 1);
    columnTakesTheRoom();
    connect(m_autoPrintBox, &QCheckBox::stateChanged, this, &DurchfuehrungFenster::autoPrint);
    connect(m_autoUrkundenBox, &QCheckBox::stateChanged, this, &DurchfuehrungFenster::autoUrkunden);
}

void DurchfuehrungFenster::showUnstored(const QList<int>& startNumbers)
{
    QStringList numbers;
    for (int startNr : startNumbers)
        numbers << QString::number(startNr);
    const int count = startNumbers.size();
    static_cast<UnstoredLine*>(m_unstoredLabel)
        ->setTexts({tr("Noch nicht in der Wettkampfdatei gespeichert: %1").arg(numbers.join(QStringLiteral(", "))),
                    tr("Noch nicht in der Wettkampfdatei gespeichert: %1 Wertungsbögen").arg(count),
                    tr("%1 Wertungsbögen nicht gespeichert").arg(count), tr("%1 nicht gespeichert").arg(count)});
    m_unstoredLabel->setVisible(!startNumbers.isEmpty());
}

void DurchfuehrungFenster::Wettkampf()
{
    execDialog(officeServices().wettkampfEdit(this, db, reglement, true));
}

void DurchfuehrungFenster::Optionen()
{
    DuvuvNetEngine* const engine = m_netEngine;
    execDialog(officeServices().optionen(this, db, reglement, [engine]() {
        if (engine)
            engine->sendFactors();
    }));
}

void DurchfuehrungFenster::Kampfrichter()
{
    execDialog(officeServices().kampfrichterEdit(this, db, reglement));
}

void DurchfuehrungFenster::letzteAnderung()
{
    execDialog(officeServices().dbAdmin(this, db, reglement, true));
}

void DurchfuehrungFenster::Manuell()
{
    auto* dialog = new DuvuvHandwertung(this, db, reglement);
    connect(dialog, &DuvuvHandwertung::wertungPresent, this, &DurchfuehrungFenster::wertungReceived);
    if (m_netEngine)
        connect(dialog, &DuvuvHandwertung::wertungPresent, m_netEngine, &DuvuvNetEngine::sendHandwertung);
    // The juries' editors want the room; the window's own size hint is no
    // guide, as they show only once the jury count is read (while another
    // program holds the file, after the window opened).
    execDialog(dialog, Opening::FillingTheArea);
}

bool DurchfuehrungFenster::raiseSubWindow(const char* className)
{
    const QList<QMdiSubWindow*> windows = m_mdiArea->subWindowList();
    for (QMdiSubWindow* window : windows) {
        if (window->widget() && qstrcmp(window->widget()->metaObject()->className(), className) == 0) {
            window->showNormal();
            m_mdiArea->setActiveSubWindow(window);
            return true;
        }
    }
    return false;
}

void DurchfuehrungFenster::openSubWindow(QWidget* widget)
{
    QMdiSubWindow* window =
        m_mdiArea->addSubWindow(widget, Qt::CustomizeWindowHint | Qt::WindowSystemMenuHint
                                            | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    connect(widget, &QObject::destroyed, window, &QMdiSubWindow::close);
    window->show();
}

void DurchfuehrungFenster::Einlesen()
{
    if (raiseSubWindow("DuvuvErgebnisseEinlesen"))
        return;
    auto* intake = new DuvuvErgebnisseEinlesen(this, db, reglement, m_netEngine);
    openSubWindow(intake);
    // Its lists want the room: at its own size hint a list hides the
    // results behind a sideways scroll bar.
    if (auto* window = qobject_cast<QMdiSubWindow*>(intake->parentWidget()))
        fillArea(window);
}

void DurchfuehrungFenster::Training()
{
    if (!raiseSubWindow("DuvuvTrainingsDialog"))
        openSubWindow(new DuvuvTrainingsDialog(this, db, m_trainingszeiten));
}

void DurchfuehrungFenster::Siegerehrung()
{
    execDialog(new DuvuvSiegerehrung(this, db, reglement, m_netEngine));
}

void DurchfuehrungFenster::Email()
{
    execDialog(officeServices().email(this, db, reglement, false));
}

void DurchfuehrungFenster::Records()
{
    execDialog(officeServices().rekorde(this, db, reglement));
}

void DurchfuehrungFenster::Urkunden()
{
    execDialog(officeServices().urkundenExport(this, db, reglement));
}

void DurchfuehrungFenster::autoPrint(int state)
{
    setAutoPrint(state != 0);
    if (state == 0)
        return;

    QPrinter printer(QPrinter::ScreenResolution);
    PrinterDialog printerDialog(&printer, this);
    printerDialog.title = tr("configure AutoPrint");
    if (printerDialog.exec() != 1) {
        m_autoPrintBox->setChecked(false);
        return;
    }
    if (!printer.outputFileName().isEmpty()) {
        m_autoPrintBox->setChecked(false);
        UserPrompt prompt;
        prompt.title = tr("configure AutoPrint");
        prompt.text = tr("Autoprint kann nicht in ein Datei erfolgen!");
        prompt.icon = QMessageBox::Information;
        prompt.parent = this;
        askUser(prompt);
        return;
    }

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(new QLabel(tr("Wie viele Kopien sollen gedruckt werden?"), content));
    auto* form = new QFormLayout();
    layout->addLayout(form);
    auto* listCopies = new QSpinBox(content);
    listCopies->setObjectName(QStringLiteral("copiesErgebnisliste"));
    listCopies->setRange(0, maxCopies);
    listCopies->setValue(m_copiesErgebnisliste);
    form->addRow(tr("Ergebnisliste:"), listCopies);
    auto* sheetCopies = new QSpinBox(content);
    sheetCopies->setObjectName(QStringLiteral("copiesWertungsblatt"));
    sheetCopies->setRange(0, maxCopies);
    sheetCopies->setValue(m_copiesWertungsblatt);
    form->addRow(tr("Wertungsblatt:"), sheetCopies);
    auto* byNation = new QCheckBox(content);
    byNation->setObjectName(QStringLiteral("languageByNation"));
    byNation->setChecked(m_languageByNation);
    byNation->setToolTip(tr("Sprache für den Ausdruck wird anhand der Nation des Starters bestimmt"));
    form->addRow(tr("Sprache entsprechend Nation"), byNation);
    WidgetDialog copiesDialog(content, this, Qt::WindowFlags());
    runDialog(copiesDialog);

    m_printerName = printer.printerName();
    m_copiesErgebnisliste = listCopies->value();
    m_copiesWertungsblatt = sheetCopies->value();
    m_languageByNation = byNation->isChecked();
}

bool DurchfuehrungFenster::readSwitch(QCheckBox* box, bool (*stored)(), bool& unread)
{
    bool on = false;
    const auto ask = [&on, stored] {
        on = stored();
        return true;
    };
    const FileRead read = readSettings(ask, db);
    // Held: it is read once the file is free. Until it is read the box
    // takes no click, which would store a switch over the file's.
    unread = read.held();
    box->setEnabled(read.read());
    if (!read.read()) {
        box->setToolTip(unreadNoticeText(read, tr("Die Einstellung kann gerade nicht gelesen werden: %1"),
                                         tr("Sie wird gelesen, sobald die Datei frei ist."),
                                         tr("Die Einstellung kann nicht gelesen werden: %1")));
        return false;
    }
    box->setToolTip(QString());
    box->setChecked(on);
    return true;
}

void DurchfuehrungFenster::initAutoPrint()
{
    readSwitch(m_autoPrintBox, isAutoPrint, m_autoPrintUnread);
}

void DurchfuehrungFenster::initUrkunden()
{
    readSwitch(m_autoUrkundenBox, isAutoUrkunden, m_autoUrkundenUnread);
}

void DurchfuehrungFenster::readAgain()
{
    if (m_autoPrintUnread)
        initAutoPrint();
    if (m_autoUrkundenUnread)
        initUrkunden();
    // The output of the sheets the file held back, each once.
    const QMap<int, HeldOutput> held = m_heldOutput;
    m_heldOutput.clear();
    for (auto it = held.cbegin(); it != held.cend(); ++it)
        automaticOutput(it.key(), it.value());
}

void DurchfuehrungFenster::autoUrkunden(int state)
{
    setAutoUrkunden(state != 0);
    if (state != 0)
        Urkunden();
}

void DurchfuehrungFenster::wertungReceived(int WbId)
{
    // This reaction makes what an earlier one held back.
    m_heldOutput.remove(WbId);
    RorezarivIvezeDB* const database = db;
    ReglementDB* const rules = reglement;
    DuvuvNetEngine* const engine = m_netEngine;
    automaticOutput(WbId, HeldOutput{true, true});
    officeServices().checkRecord(database, rules, WbId, [engine](int StartNr, const QString& name) {
        if (engine)
            engine->sendRecord(StartNr, name);
    });
}

void DurchfuehrungFenster::automaticOutput(int WbId, HeldOutput due)
{
    // Boxes of the certificate export and the record check's questions run
    // nested event loops in which this may run again for another sheet: one
    // reaction keeps everything it works on here.
    RorezarivIvezeDB* const database = db;
    ReglementDB* const rules = reglement;
    OutputSetup setup;
    setup.printerName = m_printerName;
    setup.copiesErgebnisliste = m_copiesErgebnisliste;
    setup.copiesWertungsblatt = m_copiesWertungsblatt;
    setup.languageByNation = m_languageByNation;

    // The switches, the current competition, the sheet and its judgements as
    // one state of the file; what the file would not give is printed,
    // written and exported not at all, never as a sheet without judgements,
    // an empty list or on a switch's default: the log says why, and what
    // another program held back is made once the file is free.
    int competitionId = 0;
    bool printing = false;
    bool certificates = false;
    ACCompetitorData entry;
    ACJudgementList judgements;
    int state = stateNotJudged;
    bool found = false;
    const FileRead read = database->read([&] {
        if (!readCurrentWettkampf(competitionId))
            return false;
        printing = isAutoPrint();
        certificates = isAutoUrkunden();
        found = database->getACCompetitorById(entry, WbId);
        if (found)
            database->getLatestJudgements(judgements, WbId, competitionId, &state);
        return true;
    });
    if (!read.read()) {
        qWarning("DurchfuehrungFenster::wertungReceived WB: %d not read: %s", WbId, qPrintable(read.reason));
        if (read.held())
            m_heldOutput.insert(WbId, due);
        return;
    }
    if (!found) {
        qWarning("DurchfuehrungFenster::wertungReceived WB: %d not found", WbId);
        return;
    }
    HeldOutput still{false, false};
    if (due.sheet && printing && setup.copiesWertungsblatt > 0 && !judgements.isEmpty() && state == stateFinal)
        still.sheet = printResultSheet(database, rules, entry, judgements, competitionId, setup).held();

    if (due.list) {
        // The list, ranked and shown with the file's settings (the decimal
        // mark, the order of names), as one state of the file.
        ACStartResultlist list;
        QString html;
        bool complete = false;
        const FileRead listRead = database->read([&] {
            list = ACStartResultlist(database, rules, competitionId, entry.getDisci(), entry.getAgeClass(),
                                     entry.getGender());
            if (!list.readError.isEmpty())
                return false;
            complete = disciplineComplete(list);
            if (complete) {
                list.sortByResult();
                if (printing)
                    html = resultsListHtml(list);
            }
            return true;
        });
        if (!listRead.read()) {
            qWarning("DurchfuehrungFenster::wertungReceived WB: %d, results list not read: %s", WbId,
                     qPrintable(listRead.reason));
            still.list = listRead.held();
        } else if (complete) {
            if (printing && setup.copiesErgebnisliste > 0)
                printResultsList(html, setup);
            if (certificates)
                officeServices().exportUrkunden(list, false);
        }
    }
    if (still.sheet || still.list)
        m_heldOutput.insert(WbId, still);
}
