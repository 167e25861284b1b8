// The office's print dialog: its ten documents in order, the answers to the
// start and results lists' questions, the competition handed to every
// document, the planned start times, printing the start list and the
// documents that offer nothing yet or only a spreadsheet, every printed
// document with nothing to show saying why, and every document of a file
// another program holds or reads.
#include "core/jorvprops.h"
#include "core/reglementdb.h"
#include "documents/doccreator.h"
#include "documents/ergebnislistcreator.h"
#include "documents/starterlistcreator.h"
#include "entriesfixture.h"
#include "frame/jorvcombobox.h"
#include "frame/jorvdbselector.h"
#include "lockholder.h"
#include "office/duvuvprintdialog.h"
#include "office/installofficeservices.h"
#include "officefixture.h"
#include "pagerecorder.h"
#include "printdialogstandin.h"
#include "rulesfixture.h"
#include "running/duvuvsettings.h"
#include "running/officeservices.h"
#include "testsupport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include "testmain.h"

#include <memory>

namespace tst_duvuvprintdialog {

namespace {

// The dialog with its creators in view.
class Dialog : public DuvuvPrintDialog
{
public:
    using DuvuvPrintDialog::DuvuvPrintDialog;

    QList<DocCreator*> documents() const { return creators; }
    StarterlistCreator* starterlist() const { return qobject_cast<StarterlistCreator*>(creators.value(0)); }
    ErgebnislistCreator* ergebnisliste() const { return qobject_cast<ErgebnislistCreator*>(creators.value(6)); }
};

QRadioButton* choice(const PrintDialog& dialog, int index)
{
    return dialog.findChild<QRadioButton*>(QStringLiteral("creator%1").arg(index));
}

// Women's elite singles.
const int singles = makeCombinedID(1, 2, 7);

} // namespace

class TestDuvuvPrintDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tenDocumentsInOrder();
    void qualificationPoints_data();
    void qualificationPoints();
    void factor_data();
    void factor();
    void answersOfAHeldFile_data();
    void answersOfAHeldFile();
    void competitionReachesEveryDocument();
    void startListPrinted();
    void nothingToShowSaysWhy_data();
    void nothingToShowSaysWhy();
    void heldFileMakesNothing_data();
    void heldFileMakesNothing();
    void settingsOfTheFile_data();
    void settingsOfTheFile();
    void installedInTheTable();

private:
    // Anna Abel (101) and Anna Brandt (102) of one club, judged finally by
    // two juries.
    void judgedStarters();

    std::unique_ptr<OfficeFixture> office;
    ReglementDB rules;
};

void TestDuvuvPrintDialog::init()
{
    office = std::make_unique<OfficeFixture>();
    QVERIFY(office->open(QStringLiteral("print.ldb")));
    JorvProps::setDB(&office->db);
    if (!rules.isOpen())
        QVERIFY(rules.open(createRulesFile(tempFilePath(QStringLiteral("rules.ldb"))), true));
}

void TestDuvuvPrintDialog::cleanup()
{
    JorvProps::setDB(nullptr);
    office.reset();
}

void TestDuvuvPrintDialog::judgedStarters()
{
    const int club = office->club(QStringLiteral("RV Adler"), QStringLiteral("Hessen"));
    int number = 101;
    for (const QString& name : {QStringLiteral("Abel"), QStringLiteral("Brandt")}) {
        const int sheet =
            office->entry(name, club, 1, {office->athlete(QStringLiteral("Anna"), name, club)}, 10000, 7, 0,
                          {QStringLiteral("1001a"), QStringLiteral("1002b")});
        office->start(sheet, number);
        for (int jury = 1; jury <= 2; ++jury)
            QVERIFY(office->judge(sheet, jury, 4, 0, 100 * number % 7) > 0);
        ++number;
    }
}

void TestDuvuvPrintDialog::tenDocumentsInOrder()
{
    Dialog dialog(nullptr, &office->db, &rules, office->competition);
    QStringList classes;
    QStringList titles;
    QList<bool> choosable;
    for (int i = 0; i < dialog.documents().size(); ++i) {
        classes << QString::fromLatin1(dialog.documents().at(i)->metaObject()->className());
        titles << choice(dialog, i)->text();
        choosable << choice(dialog, i)->isEnabled();
    }
    QCOMPARE(classes, QStringList({ "StarterlistCreator", "WertungsBogenCreator", "StartgeldCreator",
                                    "MedaillenDocCreator", "LizenzControlCreator", "WertungsBlattCreator",
                                    "ErgebnislistCreator", "StatisticsCreator", "UciDocCreator", "BdrDocCreator" }));
    QCOMPARE(titles.at(0), QStringLiteral("Starterliste"));
    QCOMPARE(titles.at(2), QStringLiteral("Nenngeldquittungen"));
    QCOMPARE(titles.at(3), QStringLiteral("Medaillenübersicht"));
    QCOMPARE(titles.at(6), QStringLiteral("Ergebnisliste"));
    QCOMPARE(titles.at(8), QStringLiteral("Spezialitäten"));
    QCOMPARE(titles.at(9), QStringLiteral("BDR Dokumente"));
    // Every document can be chosen.
    QCOMPARE(choosable, QList<bool>({ true, true, true, true, true, true, true, true, true, true }));
    QVERIFY(choice(dialog, 0)->isChecked());
    QVERIFY(dialog.findChild<QPushButton*>(QStringLiteral("printButton"))->isEnabled());
}

void TestDuvuvPrintDialog::qualificationPoints_data()
{
    QTest::addColumn<bool>("quali");
    QTest::addColumn<QString>("stored");  // empty: no setting
    QTest::addColumn<int>("combinedId");
    QTest::addColumn<int>("points");

    QTest::newRow("12.5 points") << true << "1250" << singles << 1250;
    QTest::newRow("29 hundredths") << true << "29" << singles << 29;
    QTest::newRow("no setting") << true << "" << singles << 3000;
    QTest::newRow("invalid class") << true << "" << -5 << 3000;
    QTest::newRow("no qualification competition") << false << "1250" << singles << 0;
}

void TestDuvuvPrintDialog::qualificationPoints()
{
    QFETCH(bool, quali);
    QFETCH(QString, stored);
    QFETCH(int, combinedId);
    QFETCH(int, points);

    setQualiWettkampf(quali);
    if (!stored.isEmpty())
        JorvProps::setString("DuvuvQualiPoints_17w", stored);
    Dialog dialog(nullptr, &office->db, &rules, office->competition);
    int fromStartList = -1;
    emit dialog.starterlist()->getQualiPoints(combinedId, fromStartList);
    QCOMPARE(fromStartList, points);
    int fromResults = -1;
    emit dialog.ergebnisliste()->getQualiPoints(combinedId, fromResults);
    QCOMPARE(fromResults, points);
}

void TestDuvuvPrintDialog::factor_data()
{
    QTest::addColumn<double>("stored");  // below 0: no setting
    QTest::addColumn<int>("combinedId");
    QTest::addColumn<double>("factor");

    QTest::newRow("stored") << 1.37 << singles << 1.37;
    QTest::newRow("no setting") << -1.0 << singles << 1.0;
    QTest::newRow("invalid class") << 1.37 << -5 << 1.0;
}

void TestDuvuvPrintDialog::factor()
{
    QFETCH(double, stored);
    QFETCH(int, combinedId);
    QFETCH(double, factor);

    if (stored >= 0)
        setFactor(singles, stored);
    Dialog dialog(nullptr, &office->db, &rules, office->competition);
    double answer = -1.0;
    emit dialog.starterlist()->getFactor(combinedId, answer);
    QCOMPARE(answer, getFactor(combinedId));
    QCOMPARE(answer, factor);
    // The results list asks only for qualification points.
    double unanswered = -1.0;
    emit dialog.ergebnisliste()->getFactor(combinedId, unanswered);
    QCOMPARE(unanswered, -1.0);
}

void TestDuvuvPrintDialog::answersOfAHeldFile_data()
{
    QTest::addColumn<bool>("factor");   // else the qualification points
    QTest::addColumn<bool>("held");
    for (const bool factor : {false, true}) {
        QTest::addRow("%s, file free", factor ? "factor" : "points") << factor << false;
        QTest::addRow("%s, another program holds the file", factor ? "factor" : "points") << factor << true;
    }
}

// A list's question about a setting another program's hold would not give
// gets no answer (the value it came with stays), never the default.
void TestDuvuvPrintDialog::answersOfAHeldFile()
{
    QFETCH(bool, factor);
    QFETCH(bool, held);
    setQualiWettkampf(true);
    setQualiPoints(singles, 12.5);
    setFactor(singles, 1.37);
    Dialog dialog(nullptr, &office->db, &rules, office->competition);
    DebugLog log;
    const auto other = held ? std::make_unique<LockHolder>(office->db.fileName, LockHolder::Exclusive) : nullptr;
    QVERIFY(!other || other->took());
    if (factor) {
        double answer = -1.0;
        emit dialog.starterlist()->getFactor(singles, answer);
        QCOMPARE(answer, held ? -1.0 : 1.37);
    } else {
        int points = -1;
        emit dialog.starterlist()->getQualiPoints(singles, points);
        QCOMPARE(points, held ? -1 : 1250);
    }
    QCOMPARE(log.lines(QtWarningMsg).filter(QStringLiteral("not read outside a read")), QStringList());
}

void TestDuvuvPrintDialog::competitionReachesEveryDocument()
{
    Competition second = newCompetition(QStringLiteral("Meisterschaft"), QStringLiteral("Kassel"), QDate(2025, 6, 1));
    const int id = office->db.insertWettkampf(second);
    Dialog dialog(nullptr, &office->db, &rules, office->competition);
    for (DocCreator* document : dialog.documents())
        QVERIFY2(document->defaultFileName().contains(QStringLiteral("Pokal")), document->metaObject()->className());

    dialog.setCompetition(id);
    for (DocCreator* document : dialog.documents())
        QVERIFY2(document->defaultFileName().contains(QStringLiteral("Meisterschaft_2025")),
                 qPrintable(document->defaultFileName()));
}

void TestDuvuvPrintDialog::startListPrinted()
{
    const int club = office->club(QStringLiteral("RV Adler"), QStringLiteral("Hessen"));
    const int anna = office->athlete(QStringLiteral("Anna"), QStringLiteral("Abel"), club);
    const int berta = office->athlete(QStringLiteral("Berta"), QStringLiteral("Brandt"), club);
    office->start(office->entry(QStringLiteral("Abel"), club, 1, { anna }, 10000), 101);
    office->start(office->entry(QStringLiteral("Brandt"), club, 1, { berta }, 10000), 102);
    setCurrentWettkampf(office->competition);
    PromptRecorder prompts;
    Dialog dialog(nullptr, &office->db, &rules, office->competition);

    // Every entry gets its planned start: from 09:00, six minutes each.
    ACStartResultlist list(&office->db, &rules, office->competition, -1);
    emit dialog.starterlist()->addTimes(list);
    QCOMPARE(list.times.size(), 2);
    QCOMPARE(list.times.value(101).start, QDateTime(officeFixtureDate(), QTime(9, 0)));
    QCOMPARE(list.times.value(102).start, QDateTime(officeFixtureDate(), QTime(9, 6)));

    // With its times, the start list shows the starters and when they start.
    auto* times = dialog.findChild<QCheckBox*>(QStringLiteral("option32"));
    QVERIFY(times);
    times->click();
    PageRecorder recorder;
    dialog.starterlist()->create();
    dialog.starterlist()->print(&recorder);
    QVERIFY(!recorder.pages.isEmpty());
    QVERIFY(recorder.pageOf(QStringLiteral("Abel")) >= 0);
    QVERIFY(recorder.pageOf(QStringLiteral("Brandt")) >= 0);
    QVERIFY(recorder.pageOf(QStringLiteral("Beginn: 09:00")) >= 0);

    // The dialog's print button prints the chosen start list.
    PrintDialogStandIn printer;
    dialog.findChild<QPushButton*>(QStringLiteral("printButton"))->click();
    QCOMPARE(printer.files.size(), 1);
    QVERIFY(pdfPageCount(printer.files.at(0)) >= 1);

    // The fee receipts are printed, previewed or saved as PDF only.
    choice(dialog, 2)->setChecked(true);
    dialog.auswahlChanged(2);
    for (const char* name : { "printButton", "previewButton", "pdfButton" })
        QVERIFY2(dialog.findChild<QPushButton*>(QLatin1String(name))->isEnabled(), name);
    for (const char* name : { "officeButton", "excelButton" })
        QVERIFY2(!dialog.findChild<QPushButton*>(QLatin1String(name))->isEnabled(), name);

    // The special documents begin with the UCI workbooks: a spreadsheet
    // export only; the other documents offer every output.
    choice(dialog, 8)->setChecked(true);
    dialog.auswahlChanged(8);
    QVERIFY(dialog.findChild<QPushButton*>(QStringLiteral("excelButton"))->isEnabled());
    for (const char* name : { "printButton", "previewButton", "pdfButton", "officeButton" })
        QVERIFY2(!dialog.findChild<QPushButton*>(QLatin1String(name))->isEnabled(), name);
    dialog.documents().at(8)->optionsWidget(nullptr)->findChild<QButtonGroup*>()->button(2)->click();
    for (const char* name : { "printButton", "previewButton", "pdfButton", "officeButton", "excelButton" })
        QVERIFY2(dialog.findChild<QPushButton*>(QLatin1String(name))->isEnabled(), name);

    // The federation's results table is a spreadsheet export only.
    choice(dialog, 9)->setChecked(true);
    dialog.auswahlChanged(9);
    QVERIFY(dialog.findChild<QPushButton*>(QStringLiteral("excelButton"))->isEnabled());
    for (const char* name : { "printButton", "previewButton", "pdfButton", "officeButton" })
        QVERIFY2(!dialog.findChild<QPushButton*>(QLatin1String(name))->isEnabled(), name);
}

void TestDuvuvPrintDialog::nothingToShowSaysWhy_data()
{
    QTest::addColumn<int>("document");
    // A start list is saved, nobody judged yet.
    QTest::addColumn<bool>("started");
    QTest::addColumn<QString>("says");

    const QString noList = QStringLiteral("Es ist noch keine Starterliste gespeichert.");
    const QString notJudged = QStringLiteral("Von den gewählten Startern ist noch keiner fertig gewertet.");
    QTest::newRow("start list") << 0 << false << "Es sind noch keine Starter eingeteilt.";
    QTest::newRow("score sheets") << 1 << false << noList;
    QTest::newRow("fee receipts") << 2 << false << noList;
    QTest::newRow("medal table") << 3 << false << "Starter pro Disziplin:";
    QTest::newRow("check lists") << 4 << false << "Die Ergebnisliste konnte nicht gelesen werden.";
    QTest::newRow("judged sheets") << 5 << false << noList;
    QTest::newRow("results list") << 6 << false << noList;
    QTest::newRow("judge statistics") << 7 << false << noList;
    QTest::newRow("judged sheets, nobody judged") << 5 << true << notJudged;
    QTest::newRow("judge statistics, nobody judged") << 7 << true << notJudged;
}

// Every printable document previewed before there is anything to show in
// it: one page that says why, no white page, no box.
void TestDuvuvPrintDialog::nothingToShowSaysWhy()
{
    QFETCH(int, document);
    QFETCH(bool, started);
    QFETCH(QString, says);

    const DefaultLocaleScope german(QStringLiteral("de_DE"));
    const int club = office->club(QStringLiteral("RV Adler"), QStringLiteral("Hessen"));
    const int anna = office->athlete(QStringLiteral("Anna"), QStringLiteral("Abel"), club);
    const int sheet = office->entry(QStringLiteral("Abel"), club, 1, { anna }, 10000);
    if (started)
        office->start(sheet, 101);
    setCurrentWettkampf(office->competition);
    PromptRecorder prompts;
    Dialog dialog(nullptr, &office->db, &rules, office->competition);
    choice(dialog, document)->setChecked(true);
    dialog.auswahlChanged(document);
    QVERIFY(dialog.findChild<QPushButton*>(QStringLiteral("previewButton"))->isEnabled());

    DocCreator* creator = dialog.documents().at(document);
    PageRecorder pages;
    creator->create();
    creator->print(&pages);
    QVERIFY(!pages.pages.isEmpty());
    // A heading may wrap into lines.
    const QString page = pages.texts(0).join(QLatin1Char(' '));
    QVERIFY2(page.contains(says), qPrintable(page));
    QCOMPARE(prompts.prompts.size(), 0);
    if (document != 3)
        QCOMPARE(pages.pages.size(), 1);
}

void TestDuvuvPrintDialog::heldFileMakesNothing_data()
{
    QTest::addColumn<int>("document");
    QTest::addColumn<QString>("output");   // "print", "pdf" or "spreadsheet"
    QTest::addColumn<int>("hold");         // -1: none, else the other program's LockHolder::Kind
    QTest::addColumn<bool>("sinceOpening"); // the other program holds the file when the document is chosen

    const struct
    {
        int document;
        const char* name;
        const char* output;
        bool readsOptions;
    } documents[] = {
        {0, "start list", "print", false},        {1, "score sheets", "print", true},
        {2, "fee receipts", "print", true},       {3, "medal table", "print", false},
        {4, "check lists", "print", false},       {5, "judged sheets", "print", true},
        {6, "results list", "print", true},       {6, "results list", "pdf", false},
        {6, "results list", "spreadsheet", false}, {7, "judge statistics", "print", true},
        {8, "factor ranking", "print", false},
    };
    for (const auto& document : documents) {
        const QByteArray name = QByteArray(document.name) + ", " + document.output;
        QTest::newRow(name + ", file free") << document.document << document.output << -1 << false;
        QTest::newRow(name + ", a long read") << document.document << document.output << int(LockHolder::Shared)
                                              << false;
        QTest::newRow(name + ", held") << document.document << document.output << int(LockHolder::Exclusive)
                                       << false;
        if (document.readsOptions)
            QTest::newRow(name + ", held since it was chosen")
                << document.document << document.output << int(LockHolder::Exclusive) << true;
    }
}

// A document whose data the file would not give, because another program
// holds it, is made not at all: one box says so in the program's words,
// nothing is printed and no file is written, never an empty or partial
// document. The choices of a document chosen while the file is held fill
// themselves once it is free, and the document is made then. Another
// program that reads the file is no hindrance.
void TestDuvuvPrintDialog::heldFileMakesNothing()
{
    QFETCH(int, document);
    QFETCH(QString, output);
    QFETCH(int, hold);
    QFETCH(bool, sinceOpening);

    const DefaultLocaleScope german(QStringLiteral("de_DE"));
    judgedStarters();
    setCurrentWettkampf(office->competition);
    PromptRecorder prompts;

    // The choices the document shows on a free file.
    const auto choicesOf = [](DocCreator* creator) {
        QList<int> counts;
        QWidget* options = creator->optionsWidget(nullptr);
        QList<JorvDBSelector*> selectors = options->findChildren<JorvDBSelector*>();
        if (auto* own = qobject_cast<JorvDBSelector*>(options))
            selectors.prepend(own);
        for (const JorvDBSelector* selector : qAsConst(selectors))
            counts << selector->comboBox()->count();
        return counts;
    };
    QList<int> choices;
    {
        Dialog free(nullptr, &office->db, &rules, office->competition);
        choice(free, document)->setChecked(true);
        free.auswahlChanged(document);
        choices = choicesOf(free.documents().at(document));
    }

    std::unique_ptr<LockHolder> other;
    const auto take = [&] {
        other = otherProgram(office->db.fileName, hold);
        return !other || other->took();
    };
    if (sinceOpening)
        QVERIFY(take());
    Dialog dialog(nullptr, &office->db, &rules, office->competition);
    choice(dialog, document)->setChecked(true);
    dialog.auswahlChanged(document);
    DocCreator* creator = dialog.documents().at(document);
    if (document == 8)
        creator->optionsWidget(nullptr)->findChild<QButtonGroup*>()->button(3)->click();
    if (!sinceOpening)
        QVERIFY(take());

    // The output as its button makes it: the printer, or the export file.
    // An export the file refuses runs no file dialog.
    int run = 0;
    QString target;
    int fileDialogs = 0;
    bool choosing = false;
    const auto make = [&] {
        const QString file =
            tempFilePath(QStringLiteral("out%1.%2").arg(++run).arg(output == QLatin1String("spreadsheet")
                                                                       ? QStringLiteral("xlsx")
                                                                       : QStringLiteral("pdf")));
        PrintDialogStandIn printer;
        if (output == QLatin1String("print")) {
            creator->print();
            return printer.files.value(0);
        }
        target = file;
        if (!choosing) {
            choosing = true;
            prompts.queueDialog([&](QDialog& chooser) {
                choosing = false;
                ++fileDialogs;
                static_cast<QFileDialog&>(chooser).selectFile(target);
                return int(QDialog::Accepted);
            });
        }
        if (output == QLatin1String("pdf"))
            creator->pdf();
        else
            creator->excel();
        return file;
    };
    // The export folder the settings cannot keep while another program
    // uses the file is told on its own; the export goes on.
    const auto told = [&prompts] {
        QList<UserPrompt> said;
        for (const UserPrompt& prompt : qAsConst(prompts.prompts)) {
            if (!prompt.text.startsWith(QStringLiteral("Die Einstellung <b>Exportverzeichnis</b>")))
                said << prompt;
        }
        return said;
    };
    const QString made = make();
    if (hold == LockHolder::Exclusive) {
        QCOMPARE(told().size(), 1);
        const UserPrompt refusal = told().first();
        QCOMPARE(refusal.icon, int(QMessageBox::Critical));
        QVERIFY2(refusal.text.contains(JorvDB::busyText()), qPrintable(refusal.text));
        QVERIFY2(refusal.text.contains(creator->documentTitle().toHtmlEscaped()), qPrintable(refusal.text));
        QVERIFY2(!QFileInfo::exists(made), qPrintable(made));
        QCOMPARE(fileDialogs, 0);
        other.reset();
        if (sinceOpening)
            QTRY_COMPARE(choicesOf(creator), choices);
        prompts.prompts.clear();
        const QString again = make();
        QVERIFY2(prompts.prompts.isEmpty(), qPrintable(prompts.prompts.value(0).text));
        QVERIFY(QFileInfo::exists(again));
        return;
    }
    QVERIFY2(told().isEmpty(), qPrintable(told().value(0).text));
    QCOMPARE(choicesOf(creator), choices);
    QVERIFY2(QFileInfo::exists(made), qPrintable(made));
    if (output != QLatin1String("spreadsheet"))
        QVERIFY(pdfPageCount(made) >= 1);
}

void TestDuvuvPrintDialog::settingsOfTheFile_data()
{
    QTest::addColumn<int>("document");
    QTest::addColumn<QString>("key");     // the setting stored
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shows");   // a pattern the printed document holds with it
    QTest::addColumn<bool>("held");       // another program takes the file as the settings are read

    // Points with a decimal point, not a date.
    const QString point = QStringLiteral("(?<![\\d.])\\d+\\.\\d\\d(?![\\d.])");
    const struct
    {
        int document;
        const char* name;
        const char* key;
        const char* value;
        QString shows;
    } documents[] = {
        {0, "start list", "NAMEFORMAT", "1", QStringLiteral("Abel, Anna")},
        {1, "score sheets", "DEZIMALSEPARATION", ".", point},
        {2, "fee receipts", "DuvuvStargeld_Valuta", "CHF", QStringLiteral("CHF")},
        {6, "results list", "DEZIMALSEPARATION", ".", point},
        {7, "judge statistics", "DEZIMALSEPARATION", ".", point},
    };
    for (const auto& document : documents) {
        for (bool held : {false, true}) {
            QTest::addRow("%s, %s, %s", document.name, document.key, held ? "held" : "free")
                << document.document << QString::fromLatin1(document.key) << QString::fromLatin1(document.value)
                << document.shows << held;
        }
    }
}

// A document shows the settings the file holds, read as it is made: one
// the file would not give (another program takes it just then) makes
// nothing and says why in one box, never a document with a default the
// file did not give.
void TestDuvuvPrintDialog::settingsOfTheFile()
{
    QFETCH(int, document);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, shows);
    QFETCH(bool, held);

    const DefaultLocaleScope german(QStringLiteral("de_DE"));
    judgedStarters();
    setCurrentWettkampf(office->competition);
    QVERIFY(JorvProps::setString(key.toUtf8().constData(), value));
    DebugLog log;
    PromptRecorder prompts;
    Dialog dialog(nullptr, &office->db, &rules, office->competition);
    choice(dialog, document)->click();
    DocCreator* creator = dialog.documents().at(document);

    PrintDialogStandIn printer;
    {
        const HoldAtLookUp other(&office->db, "JorvProps", held ? QStringLiteral("exclusive") : QString());
        dialog.findChild<QPushButton*>(QStringLiteral("printButton"))->click();
        QCOMPARE(other.took, held);
    }
    const QStringList unread = log.lines(QtWarningMsg).filter(QStringLiteral("not read outside a read"));
    QVERIFY2(unread.isEmpty(), qPrintable(unread.join(QLatin1Char('\n'))));
    if (held) {
        QCOMPARE(prompts.prompts.size(), 1);
        QVERIFY2(prompts.prompts.first().text.contains(JorvDB::busyText()), qPrintable(prompts.prompts.first().text));
        QVERIFY2(prompts.prompts.first().text.contains(creator->documentTitle().toHtmlEscaped()),
                 qPrintable(prompts.prompts.first().text));
        QVERIFY(printer.files.isEmpty() || !QFileInfo::exists(printer.files.first()));
        return;
    }
    QVERIFY2(prompts.prompts.isEmpty(), qPrintable(prompts.prompts.value(0).text));
    QCOMPARE(printer.files.size(), 1);
    const QString text = pdfLayoutText(printer.files.first());
    QVERIFY2(text.contains(QRegularExpression(shows)), qPrintable(text));
}

void TestDuvuvPrintDialog::installedInTheTable()
{
    OfficeServices saved = officeServices();
    installOfficeServices();
    QWidget parent;
    PrintDialog* dialog = officeServices().printDialog(&parent, &office->db, &rules, office->competition);
    QVERIFY(qobject_cast<DuvuvPrintDialog*>(dialog));
    QCOMPARE(dialog->parentWidget(), &parent);
    officeServices() = saved;
}

JORV_TEST_MAIN(TestDuvuvPrintDialog)

} // namespace tst_duvuvprintdialog
#include "tst_duvuvprintdialog.moc"
