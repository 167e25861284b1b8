// Every help button of the office lands on an anchor of the help file that
// ships beside the program: in each phase window the window's own anchor and
// the combined anchor of every dialog or window its buttons open in it, the
// dialogs' own help buttons, and the person, club and score-sheet editors.
#include "core/jorvprops.h"
#include "core/programfolder.h"
#include "core/reglementdb.h"
#include "documents/documentservices.h"
#include "editors/editorinstall.h"
#include "frame/editoropeners.h"
#include "frame/jorvdialog.h"
#include "office/installofficeservices.h"
#include "office/optionenfenster.h"
#include "office/vorbereitungfenster.h"
#include "officefixture.h"
#include "running/durchfuehrungfenster.h"
#include "running/duvuvsettings.h"
#include "running/officeservices.h"
#include "testsupport.h"

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>
#include "testmain.h"

#include <algorithm>

#include <memory>

namespace tst_helpanchors {

namespace {

const QString helpPrefix = QStringLiteral("HelpViewer::showHelp ");

// The anchors of the help file beside the program.
QSet<QString> shippedAnchors()
{
    QFile file(QStringLiteral(OFFICE_PROGRAM_DIR "/DE/RorezarivIvezeHelp.html"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QTextDocument help;
    help.setHtml(QString::fromUtf8(file.readAll()));
    QSet<QString> anchors;
    for (QTextBlock block = help.begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QStringList names = it.fragment().charFormat().anchorNames();
            for (const QString& name : names)
                anchors.insert(name);
        }
    }
    return anchors;
}

// The section of the help file beside the program that the anchor opens:
// the text of the heading that holds it and of the blocks up to the next
// heading, one line each; empty when no heading holds the anchor.
QStringList shippedSection(const QString& anchor)
{
    QFile file(QStringLiteral(OFFICE_PROGRAM_DIR "/DE/RorezarivIvezeHelp.html"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QTextDocument help;
    help.setHtml(QString::fromUtf8(file.readAll()));
    const auto holds = [&anchor](const QTextBlock& block) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().anchorNames().contains(anchor))
                return true;
        }
        return false;
    };
    QStringList section;
    for (QTextBlock block = help.begin(); block.isValid(); block = block.next()) {
        const bool heading = block.blockFormat().headingLevel() > 0;
        if (section.isEmpty()) {
            if (heading && holds(block))
                section << block.text();
        } else if (heading) {
            break;
        } else {
            section << block.text();
        }
    }
    return section;
}

// The anchors the help was asked for while the log lived.
QSet<QString> askedAnchors(const DebugLog& log)
{
    QSet<QString> asked;
    for (const QString& line : log.lines()) {
        if (line.startsWith(helpPrefix))
            asked.insert(line.mid(helpPrefix.size()));
    }
    return asked;
}

// Asks for the help of the window with the dialog's sub-window active (as
// the user's click on it makes it) and, when the dialog has a help button
// of its own, of the dialog.
void askHelp(DuvuvMainWindow* window, QWidget* dialog)
{
    if (auto* sub = dialog ? qobject_cast<QMdiSubWindow*>(dialog->parentWidget()) : nullptr)
        window->findChild<QMdiArea*>()->setActiveSubWindow(sub);
    window->help();
    if (dialog && dialog->metaObject()->indexOfSlot("help()") >= 0)
        QMetaObject::invokeMethod(dialog, "help");
}

} // namespace

class TestHelpAnchors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void phaseWindows_data();
    void phaseWindows();
    void editors_data();
    void editors();
    void lastChangeImport();

private:
    QSet<QString> anchors;
    std::unique_ptr<OfficeFixture> office;
    ReglementDB rules;
};

void TestHelpAnchors::initTestCase()
{
    useTestSettings(QStringLiteral("TestHelpAnchors"));
    setProgramFolder(QStringLiteral(OFFICE_PROGRAM_DIR));
    anchors = shippedAnchors();
    QVERIFY(anchors.size() > 40);
    QVERIFY(rules.open(QStringLiteral(OFFICE_PROGRAM_DIR "/DE/Reglement.ldb"), true));

    // A competition with one entry in its start list.
    office = std::make_unique<OfficeFixture>();
    QVERIFY(office->open(QStringLiteral("office.ldb")));
    JorvProps::setDB(&office->db);
    setCurrentWettkampf(office->competition);
    const int club = office->club(QStringLiteral("RV Adler"), QStringLiteral("BDR"));
    const int anna = office->athlete(QStringLiteral("Anna"), QStringLiteral("Adler"), club);
    office->start(office->entry(QStringLiteral("Anna Adler"), club, 1, { anna }, 1000), 101);
    installDocumentServices();
    installEditorOpeners();
    installOfficeServices();
}

void TestHelpAnchors::cleanupTestCase()
{
    JorvProps::setDB(nullptr);
    office.reset();
}

void TestHelpAnchors::phaseWindows_data()
{
    QTest::addColumn<int>("phase");
    QTest::newRow("preparation") << 1;
    QTest::newRow("options") << 2;
    QTest::newRow("running") << 3;
}

// Every button of the window's column in turn: the dialog it runs is asked
// for its help while it runs, a window it opens beside the dialogs once it
// is open.
void TestHelpAnchors::phaseWindows()
{
    QFETCH(int, phase);
    PromptRecorder prompts;
    DebugLog log;
    std::unique_ptr<DuvuvMainWindow> window;
    if (phase == 1)
        window = std::make_unique<VorbereitungFenster>(nullptr, &office->db, &rules);
    else if (phase == 2)
        window = std::make_unique<OptionenFenster>(nullptr, &office->db, &rules);
    else
        window = std::make_unique<DurchfuehrungFenster>(nullptr, &office->db, &rules, nullptr);
    const QString windowClass = QString::fromLatin1(window->metaObject()->className());
    // Whatever the window opens by itself first: its timers for it run out.
    const auto opening = [&window] {
        const QList<QTimer*> timers = window->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
        return std::any_of(timers.cbegin(), timers.cend(),
                           [](const QTimer* timer) { return timer->isActive() && timer->isSingleShot(); });
    };
    QTRY_VERIFY(!opening());

    QStringList opened;
    const QList<QPushButton*> buttons =
        window->findChild<QWidget*>(QStringLiteral("buttonColumn"))->findChildren<QPushButton*>();
    for (QPushButton* button : buttons) {
        if (!button->isEnabled())
            continue;
        const int before = prompts.dialogs.size();
        prompts.queueDialog([&window](QDialog& dialog) {
            askHelp(window.get(), &dialog);
            return int(QDialog::Rejected);
        });
        button->click();
        if (prompts.dialogs.size() > before) {
            opened << prompts.dialogs.last().className;
            continue;
        }
        // A window beside the dialogs, or nothing.
        auto* area = window->findChild<QMdiArea*>();
        if (QMdiSubWindow* sub = area->subWindowList().value(0)) {
            opened << QString::fromLatin1(sub->widget()->metaObject()->className());
            askHelp(window.get(), sub->widget());
        }
        area->closeAllSubWindows();
    }
    askHelp(window.get(), nullptr);

    const QSet<QString> asked = askedAnchors(log);
    QVERIFY(asked.contains(windowClass));
    for (const QString& dialogClass : qAsConst(opened))
        QVERIFY2(asked.contains(windowClass + QLatin1Char('_') + dialogClass), qPrintable(dialogClass));
    QVERIFY2(opened.size() >= (phase == 2 ? 2 : 7), qPrintable(opened.join(QLatin1Char(' '))));
    QStringList missing;
    for (const QString& anchor : asked) {
        if (!anchors.contains(anchor))
            missing << anchor;
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
}

void TestHelpAnchors::editors_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("anchor");
    QTest::newRow("club") << 0 << QStringLiteral("VereinEdit");
    QTest::newRow("person") << 1 << QStringLiteral("SportlerEdit");
    QTest::newRow("score sheet") << 2 << QStringLiteral("ACSheetEdit");
}

void TestHelpAnchors::editors()
{
    QFETCH(int, kind);
    QFETCH(QString, anchor);
    PromptRecorder prompts;
    DebugLog log;
    JorvDialog* editor = kind == 0   ? openClubEditor(&office->db, &rules, 0, false)
                         : kind == 1 ? openPersonEditor(&office->db, &rules, 0, false, 0)
                                     : openSheetEditor(&office->db, &rules, 0, false, false);
    QVERIFY(editor);
    QCOMPARE(QString::fromLatin1(editor->metaObject()->className()), anchor);
    editor->help();
    QCOMPARE(askedAnchors(log), QSet<QString>{ anchor });
    QVERIFY(anchors.contains(anchor));
    editor->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The help of the window "letzte Änderungen" of the running phase, whose
// "Import..." changes one chosen sheet from a club's corrected file, opens
// the section that names the command and says where it is, what it asks
// for next and what it changes; the window's general section links to it.
void TestHelpAnchors::lastChangeImport()
{
    PromptRecorder prompts;
    DebugLog log;
    DurchfuehrungFenster window(nullptr, &office->db, &rules, nullptr);
    const auto opening = [&window] {
        const QList<QTimer*> timers = window.findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
        return std::any_of(timers.cbegin(), timers.cend(),
                           [](const QTimer* timer) { return timer->isActive() && timer->isSingleShot(); });
    };
    QTRY_VERIFY(!opening());
    auto* button = window.findChild<QPushButton*>(QStringLiteral("letzteAenderungen"));
    QVERIFY(button);
    QString importTip;
    const auto look = [&importTip, &window](QWidget* admin) {
        askHelp(&window, admin);
        for (const QPushButton* command : admin->findChildren<QPushButton*>()) {
            if (command->text() == QLatin1String("Import..."))
                importTip = command->toolTip();
        }
    };
    prompts.queueDialog([&look](QDialog& dialog) {
        look(&dialog);
        return int(QDialog::Rejected);
    });
    button->click();
    if (prompts.dialogs.isEmpty()) {
        auto* area = window.findChild<QMdiArea*>();
        QMdiSubWindow* sub = area->subWindowList().value(0);
        QVERIFY(sub);
        look(sub->widget());
        area->closeAllSubWindows();
    }
    QCOMPARE(importTip, QStringLiteral("ermöglicht einen ausgewählten Wertungsbogen durch einen Import zu ändern"));
    const QString anchor = QStringLiteral("DurchfuehrungFenster_DuvuvDBAdmin");
    QVERIFY(askedAnchors(log).contains(anchor));

    const QStringList section = shippedSection(anchor);
    QVERIFY(!section.isEmpty());
    QCOMPARE(section.first(), QStringLiteral("letzte Änderungen: Änderung importieren"));
    const QString text = section.mid(1).join(QLatin1Char(' '));
    for (const char* words : { "Knopf letzte Änderungen", "Import...", "genau einen Wertungsbogen ankreuzen",
                               "Soll der Starter … wirklich geändert werden?",
                               "Als Nächstes fragt das Programm nach der Datei",
                               "Geändert wird nur der gewählte Wertungsbogen",
                               "einen Namen, den Sie ihm selbst gegeben haben",
                               "Ein Team, das danach keinen Wertungsbogen mehr hat, wird gelöscht",
                               "außer es hat eine E-Mail-Adresse oder Bestleistung, die dem Team des "
                               "Wertungsbogens fehlt: dann bleibt es in der Teamliste",
                               "werden nicht als Wertungsbögen gespeichert",
                               "Neue Vereine und Sportler der Datei bleiben dagegen gespeichert",
                               "Ersatzsportler jetzt: …; bisher: …", "Name jetzt: …; bisher: …",
                               "Es konnte kein passender bzw. geänderter Wertungsbogen gefunden werden." })
        QVERIFY2(text.contains(QString::fromUtf8(words)), words);
    QVERIFY(anchors.contains(QStringLiteral("aenderung-importieren")));
    QVERIFY(shippedSection(QStringLiteral("DuvuvDBAdmin")).join(QLatin1Char(' ')).contains(
        QStringLiteral("(siehe Änderung importieren)")));
}

JORV_TEST_MAIN(TestHelpAnchors)

} // namespace tst_helpanchors
#include "tst_helpanchors.moc"
