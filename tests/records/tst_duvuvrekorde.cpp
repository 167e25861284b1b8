// The records dialog: its tabs in order, the set list with duplicates, the
// refusal to delete or configure a built-in set, deleting a set for good,
// the configuration dialog with its closing information, closing refused
// while a value cell holds a text that is no value, the dialog in the
// office table, and the dialog and the set list while another program holds
// the file.
#include "core/jorvprops.h"
#include "frame/jorvdecimalbox.h"
#include "lockholder.h"
#include "records/duvuvcustomerrecords.h"
#include "records/duvuvrekorde.h"
#include "records/recordservices.h"
#include "recordsbed.h"
#include "running/officeservices.h"
#include "testsupport.h"

#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>
#include "testmain.h"

#include <memory>

namespace tst_duvuvrekorde {

namespace {

QStringList captions(const DuvuvRekorde& dialog)
{
    QStringList out;
    for (int i = 0; i < dialog.tabWidget()->count(); ++i)
        out << dialog.tabWidget()->tabText(i);
    return out;
}

const QString reopenText = QStringLiteral(
    "Sie müssen die Übersicht der Rekorde schließen und erneut öffnen, damit die Änderungen aktiv werden.");

} // namespace

class TestDuvuvRekorde : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void freshDatabase();
    void setListWithDuplicates();
    void builtinSetRefused();
    void deleteSet();
    void cancelledConfiguration();
    void newSet();
    void closeRefusedWhileAValueIsNoNumber();
    void installedInTheTable();
    void openedDuringHold_data();
    void openedDuringHold();
    void setListDuringHold_data();
    void setListDuringHold();
    void linksOfAHeldFile_data();
    void linksOfAHeldFile();

private:
    std::unique_ptr<PromptRecorder> prompts;
    std::unique_ptr<RecordsBed> bed;
    DuvuvRekorde* open() { return new DuvuvRekorde(nullptr, &bed->office.db, &bed->reglement); }
};

void TestDuvuvRekorde::init()
{
    prompts.reset(new PromptRecorder);
    bed.reset(new RecordsBed);
    QVERIFY(bed->open(QStringLiteral("rekorde")));
}

void TestDuvuvRekorde::cleanup()
{
    bed.reset();
    prompts.reset();
}

void TestDuvuvRekorde::freshDatabase()
{
    std::unique_ptr<DuvuvRekorde> dialog(open());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Rekorde"));
    QCOMPARE(captions(*dialog), QStringList({"Weltrekord", "WB", "WJB", "Schweizerrekord", "Österreichischer Rekord",
                                             "Asian Record"}));
    QStringList tips;
    QWidget* corner = dialog->tabWidget()->cornerWidget(Qt::TopRightCorner);
    QVERIFY(corner);
    for (QToolButton* button : corner->findChildren<QToolButton*>())
        tips << button->toolTip();
    QCOMPARE(tips, QStringList({"aktuellen Rekord löschen", "aktuellen Rekord konfigurieren", "neuen Rekord anlegen"}));
    QCOMPARE(corner->findChild<QToolButton*>(QStringLiteral("addTabButton"))->text(), QStringLiteral("+"));
    QVERIFY(dialog->minimumWidth() >= dialog->sizeHint().width());
}

void TestDuvuvRekorde::setListWithDuplicates()
{
    JorvProps::setString("Record_List", QStringLiteral("WJB;WJB;Club"));
    DuvuvRecordsBase club(QStringLiteral("Club"), nullptr, &bed->office.db, nullptr);
    club.setTitle(QStringLiteral("Vereinsrekord"));
    club.setType(RecordOther);
    std::unique_ptr<DuvuvRekorde> dialog(open());
    const QStringList shown = captions(*dialog);
    QCOMPARE(shown.count(QStringLiteral("WJB")), 1);
    QCOMPARE(shown.indexOf(QStringLiteral("WJB")), 2);
    QCOMPARE(shown.at(3), QStringLiteral("Vereinsrekord"));
    QCOMPARE(shown.size(), 7);
}

void TestDuvuvRekorde::builtinSetRefused()
{
    std::unique_ptr<DuvuvRekorde> dialog(open());
    const QStringList list = DuvuvRecordsBase::getRecordList();
    QVERIFY(list.contains(QStringLiteral("UCI")));
    dialog->tabWidget()->setCurrentIndex(0);
    dialog->closeTab();
    dialog->configureTab();
    QCOMPARE(prompts->prompts.size(), 2);
    for (const UserPrompt& prompt : qAsConst(prompts->prompts)) {
        QCOMPARE(prompt.title, QStringLiteral("Rekorde"));
        QCOMPARE(prompt.text, QStringLiteral("<b>\u2068Weltrekord\u2069</b> kann weder konfiguriert noch entfernt werden."));
        QCOMPARE(prompt.icon, int(QMessageBox::Information));
    }
    QVERIFY(prompts->dialogs.isEmpty());
    QCOMPARE(dialog->tabWidget()->count(), 6);
    QCOMPARE(DuvuvRecordsBase::getRecordList(), list);
}

void TestDuvuvRekorde::deleteSet()
{
    const QMap<QString, QString> keys = [this] {
        std::unique_ptr<DuvuvRekorde> dialog(open());
        return bed->stored();
    }();
    {
        // A title with markup is shown escaped.
        DuvuvRecordsBase asia(QStringLiteral("ASIA"), nullptr, &bed->office.db, nullptr);
        asia.setTitle(QStringLiteral("Asian <Record>"));
    }
    std::unique_ptr<DuvuvRekorde> dialog(open());
    QStringList list = DuvuvRecordsBase::getRecordList();
    QVERIFY(list.removeAll(QStringLiteral("ASIA")) == 1);
    dialog->tabWidget()->setCurrentIndex(5);
    prompts->queueAnswer(QMessageBox::No);
    dialog->closeTab();
    QCOMPARE(prompts->prompts.size(), 1);
    const UserPrompt question = prompts->prompts.first();
    QCOMPARE(question.title, QStringLiteral("Rekord löschen"));
    QCOMPARE(question.text, QStringLiteral("Wolle Sie den <b>\u2068Asian &lt;Record&gt;\u2069</b> wirklich löschen?"));
    QCOMPARE(question.defaultButton, int(QMessageBox::No));
    QCOMPARE(dialog->tabWidget()->count(), 6);

    prompts->queueAnswer(QMessageBox::Yes);
    dialog->closeTab();
    QCOMPARE(dialog->tabWidget()->count(), 5);
    QCOMPARE(DuvuvRecordsBase::getRecordList(), list);
    // The set's keys stay.
    QCOMPARE(bed->stored().value(QStringLiteral("RecordASIA_whitelist")), keys.value("RecordASIA_whitelist"));
    dialog.reset(open());
    QVERIFY(!captions(*dialog).contains(QStringLiteral("Asian <Record>")));
    QCOMPARE(dialog->tabWidget()->count(), 5);
}

void TestDuvuvRekorde::cancelledConfiguration()
{
    std::unique_ptr<DuvuvRekorde> dialog(open());
    dialog->tabWidget()->setCurrentIndex(3);
    QString edited;
    prompts->queueDialog([&edited](QDialog& d) {
        auto* config = qobject_cast<DuvuvCustomerRecordsConfig*>(&d);
        edited = config ? config->configPage()->setName() : QStringLiteral("?");
        return int(QDialog::Rejected);
    });
    dialog->configureTab();
    QCOMPARE(edited, QStringLiteral("SUI"));
    QCOMPARE(prompts->dialogs.size(), 1);
    QCOMPARE(prompts->dialogs.first().className, QStringLiteral("DuvuvCustomerRecordsConfig"));
    QCOMPARE(prompts->dialogs.first().title, QStringLiteral("Rekord Konfiguration"));
    QCOMPARE(prompts->prompts.size(), 1);
    QCOMPARE(prompts->prompts.first().title, QStringLiteral("Rekord config"));
    QCOMPARE(prompts->prompts.first().text, reopenText);
}

void TestDuvuvRekorde::newSet()
{
    std::unique_ptr<DuvuvRekorde> dialog(open());
    dialog->tabWidget()->setCurrentIndex(0);
    QString edited = QStringLiteral("?");
    bool modified = false;
    prompts->queueDialog([&edited, &modified](QDialog& d) {
        auto* config = qobject_cast<DuvuvCustomerRecordsConfig*>(&d);
        if (config) {
            edited = config->configPage()->setName();
            modified = config->modified();
        }
        return int(QDialog::Rejected);
    });
    dialog->findChild<QToolButton*>(QStringLiteral("addTabButton"))->click();
    QCOMPARE(edited, QString());
    QVERIFY(modified);
    QCOMPARE(prompts->prompts.last().text, reopenText);
}

// The cells store what is typed at once; a text that is no value keeps the
// dialog open with its set in front until it is corrected or dropped.
void TestDuvuvRekorde::closeRefusedWhileAValueIsNoNumber()
{
    QPointer<DuvuvRekorde> dialog(open());
    dialog->show();
    QApplication::setActiveWindow(dialog);
    dialog->tabWidget()->setCurrentIndex(0);
    JorvDecimalBox* cell = dialog->tabWidget()->widget(0)->findChild<JorvDecimalBox*>();
    QVERIFY(cell);
    const double before = cell->value();
    cell->setFocus(Qt::TabFocusReason);
    QTest::keyClick(cell, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(cell, QStringLiteral("1,234"));
    dialog->tabWidget()->setCurrentIndex(3);

    QVERIFY(!dialog->close());
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->tabWidget()->currentIndex(), 0);
    QVERIFY(cell->hasFocus());
    QVERIFY(cell->showsRefusal());
    QCOMPARE(cell->value(), before);
    QCOMPARE(prompts->prompts.size(), 1);
    QCOMPARE(prompts->prompts.first().title, QStringLiteral("Rekorde"));
    QVERIFY2(prompts->prompts.first().text.startsWith(
                 QStringLiteral("Ein Zahlenfeld enthält keine Zahl, die gespeichert werden kann:<br><b>1,234</b>")),
             qPrintable(prompts->prompts.first().text));

    // Escape gives up the text; then the dialog closes.
    QTest::keyClick(cell, Qt::Key_Escape);
    QVERIFY(dialog->close());
    QCOMPARE(prompts->prompts.size(), 1);
    delete dialog.data();
}

void TestDuvuvRekorde::installedInTheTable()
{
    const OfficeServices saved = officeServices();
    installRecordServices();
    QDialog* dialog = officeServices().rekorde(nullptr, &bed->office.db, &bed->reglement);
    QVERIFY(qobject_cast<DuvuvRekorde*>(dialog));
    delete dialog;
    officeServices() = saved;
}

void TestDuvuvRekorde::openedDuringHold_data()
{
    QTest::addColumn<QString>("hold");  // "": free; "held"; "look-up": taken as the sets are read

    QTest::newRow("free") << QString();
    QTest::newRow("held") << QStringLiteral("held");
    QTest::newRow("taken as the sets are read") << QStringLiteral("look-up");
    QTest::newRow("taken as the tabs are read") << QStringLiteral("tabs");
}

// The dialog opened while another program holds the file shows the file's
// state, not sets read as their defaults, and brings no built-in set up to
// date from such defaults: a world record above the built-in one and a
// built-in set updated since stay as stored. Once the file is free the sets
// are shown.
void TestDuvuvRekorde::openedDuringHold()
{
    QFETCH(QString, hold);

    {
        std::unique_ptr<DuvuvRekorde> first(open());
    }
    DuvuvRecordsBase world(QStringLiteral("UCI"), nullptr, &bed->office.db, nullptr);
    QVERIFY(world.setValue(1, 7, 2, 199.5));
    DuvuvRecordsBase swiss(QStringLiteral("SUI"), nullptr, &bed->office.db, nullptr);
    QVERIFY(swiss.setTitle(QStringLiteral("Rekord der Schweiz")));
    QVERIFY(DuvuvRecordsBase::addToRecordList(QStringLiteral("Club")));
    const QStringList list = DuvuvRecordsBase::getRecordList();
    DebugLog log;
    std::unique_ptr<LockHolder> other;
    std::unique_ptr<HoldAtLookUp> atLookUp;
    if (hold == QLatin1String("held")) {
        other = std::make_unique<LockHolder>(bed->office.db.fileName, LockHolder::Exclusive);
        QVERIFY(other->took());
    } else if (hold == QLatin1String("look-up")) {
        atLookUp = std::make_unique<HoldAtLookUp>(&bed->office.db, "JorvProps", QStringLiteral("exclusive"));
    } else if (hold == QLatin1String("tabs")) {
        // The read of every set's settings, after the built-in sets were
        // brought up to date.
        atLookUp = std::make_unique<HoldAtLookUp>(&bed->office.db, "JorvProps WHERE substr(key, 1, 6) = 'Record'",
                                                  QStringLiteral("exclusive"));
    }
    std::unique_ptr<DuvuvRekorde> dialog(open());
    auto* state = dialog->findChild<QLabel*>(QStringLiteral("fileState"));
    if (!hold.isEmpty()) {
        QVERIFY(!state->isHidden());
        QVERIFY2(state->text().contains(JorvDB::busyText()), qPrintable(state->text()));
        QCOMPARE(dialog->tabWidget()->count(), 0);
        QVERIFY(!dialog->tabWidget()->cornerWidget(Qt::TopRightCorner)->isEnabled());
        if (atLookUp)
            QVERIFY(atLookUp->took);
        other.reset();
        atLookUp.reset();
        QCOMPARE(DuvuvRecordsBase::getRecordList(), list);
    }
    QTRY_VERIFY(state->isHidden());
    QVERIFY(dialog->tabWidget()->cornerWidget(Qt::TopRightCorner)->isEnabled());
    QCOMPARE(captions(*dialog), QStringList({"Weltrekord", "WB", "WJB", "Rekord der Schweiz",
                                             "Österreichischer Rekord", "Asian Record", ""}));
    QCOMPARE(int(world.getValue(1, 7, 2) * 100), 19950);
    QCOMPARE(DuvuvRecordsBase::getRecordList(), list);
    const QStringList unread = log.lines(QtWarningMsg).filter(QStringLiteral("not read outside a read"));
    QVERIFY2(unread.isEmpty(), qPrintable(unread.join(QLatin1Char('\n'))));
}

void TestDuvuvRekorde::setListDuringHold_data()
{
    QTest::addColumn<bool>("add");   // a set added; else one removed
    QTest::addColumn<bool>("held");  // another program takes the file as the list is read

    for (bool add : {true, false}) {
        for (bool held : {false, true})
            QTest::addRow("%s, %s", add ? "add" : "remove", held ? "held" : "free") << add << held;
    }
}

// The list of sets is changed from the list the file holds: one the file
// would not give changes nothing (false, with the file's state), never a
// list that has lost the other sets.
void TestDuvuvRekorde::setListDuringHold()
{
    QFETCH(bool, add);
    QFETCH(bool, held);

    QVERIFY(JorvProps::setString("Record_List", QStringLiteral("A;B;C")));
    DebugLog log;
    bool changed = false;
    {
        const HoldAtLookUp other(&bed->office.db, "JorvProps", held ? QStringLiteral("exclusive") : QString());
        changed = add ? DuvuvRecordsBase::addToRecordList(QStringLiteral("D"))
                      : DuvuvRecordsBase::removeFromRecordList(QStringLiteral("B"));
        QCOMPARE(other.took, held);
    }
    QCOMPARE(changed, !held);
    if (held)
        QCOMPARE(JorvProps::lastError(), JorvDB::heldText());
    const QStringList expected = held ? QStringList{"A", "B", "C"}
                                      : add ? QStringList{"A", "B", "C", "D"} : QStringList{"A", "C"};
    QCOMPARE(DuvuvRecordsBase::getRecordList(), expected);
    const QStringList unread = log.lines(QtWarningMsg).filter(QStringLiteral("not read outside a read"));
    QVERIFY2(unread.isEmpty(), qPrintable(unread.join(QLatin1Char('\n'))));
}

void TestDuvuvRekorde::linksOfAHeldFile_data()
{
    QTest::addColumn<QString>("link");   // the button: "homepage" or "approval"
    QTest::addColumn<bool>("held");      // another program holds the file as it is pressed
    for (const char* link : {"homepage", "approval"}) {
        QTest::addRow("%s, file free", link) << link << false;
        QTest::addRow("%s, held", link) << link << true;
    }
}

// A set's homepage and approval form open as the file names them. While
// another program holds the file nothing is opened and one box says why,
// never that the set has no homepage or that a file named "" is missing.
void TestDuvuvRekorde::linksOfAHeldFile()
{
    QFETCH(QString, link);
    QFETCH(bool, held);
    const bool homepage = link == QLatin1String("homepage");
    const QString address = homepage ? QStringLiteral("https://club.example.org/rekorde")
                                     : QStringLiteral("https://club.example.org/antrag.pdf");
    DuvuvRecordsBase set(QStringLiteral("Club"), nullptr, &bed->office.db, nullptr);
    QVERIFY(homepage ? set.setHomepage(address) : set.setApproval(address));
    DesktopRecorder desktop;
    DebugLog log;
    {
        const auto other = otherProgram(bed->office.db.fileName, held ? QStringLiteral("exclusive") : QString());
        if (other)
            QVERIFY(other->took());
        if (homepage)
            set.showHomepage();
        else
            set.showApprovalSheet();
    }
    QCOMPARE(desktop.urls, held ? QList<QUrl>() : QList<QUrl>{QUrl(address)});
    QCOMPARE(prompts->prompts.size(), held ? 1 : 0);
    if (held)
        QVERIFY2(prompts->prompts.first().text.contains(JorvDB::heldText().toHtmlEscaped()),
                 qPrintable(prompts->prompts.first().text));
    const QStringList unread = log.lines(QtWarningMsg).filter(QStringLiteral("not read outside a read"));
    QVERIFY2(unread.isEmpty(), qPrintable(unread.join(QLatin1Char('\n'))));
}

JORV_TEST_MAIN(TestDuvuvRekorde)

} // namespace tst_duvuvrekorde
#include "tst_duvuvrekorde.moc"
