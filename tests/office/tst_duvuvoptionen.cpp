// The dialog "Optionen": its tabs with captions and icons (the page "Quali"
// only in a qualification competition), factorsChanged() relayed once per
// visible period of the factor page (tab switch or closing the dialog), the
// quali page following the classes offered on "Disziplinen", closing that
// stores nothing, closing refused while a box holds a text that is no
// number (but not for a box the user cannot see or correct: the cell of a
// class no longer offered, a time switched off), and the entry of the table
// of office dialogs. Every page opened while another program holds the
// file: what it tells, what it shows once the file is free, nothing stored
// meanwhile.
#include "core/basetext.h"
#include "core/helpers.h"
#include "frame/iconprovider.h"
#include "frame/jorvdecimalbox.h"
#include "lockholder.h"
#include "office/duvuvoptionen.h"
#include "office/duvuvoptionenfactors.h"
#include "office/duvuvoptionenquali.h"
#include "office/installofficeservices.h"
#include "optionsfixture.h"
#include "running/duvuvsettings.h"
#include "running/officeservices.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>
#include "testmain.h"

#include <functional>

namespace tst_duvuvoptionen {

using Settings = QMap<QString, QString>;
// What a page shows of the setting a row is about.
using Shown = std::function<QString(QWidget* page)>;

} // namespace tst_duvuvoptionen

Q_DECLARE_METATYPE(tst_duvuvoptionen::Shown)

namespace tst_duvuvoptionen {

namespace {

QImage iconImage(const QIcon& icon)
{
    return icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
}

QTabWidget* tabsOf(QDialog& dialog)
{
    return dialog.findChild<QTabWidget*>("tabs");
}

template <typename Page>
QWidget* cell(QDialog& dialog, int diszi, int ak, int gender)
{
    Page* page = dialog.findChild<Page*>();
    return page ? widgetAt(page->template findChild<QGridLayout*>(), blockRow(diszi) + gender, akColumn(ak)) : nullptr;
}

JorvDecimalBox* factorCell(QDialog& dialog, int diszi, int ak, int gender)
{
    return qobject_cast<JorvDecimalBox*>(cell<DuvuvOptionenFactors>(dialog, diszi, ak, gender));
}

void click(QDialog& dialog, const char* button)
{
    QTest::mouseClick(dialog.findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
}

// The page of the tab with this caption; null without such a tab.
QWidget* pageOf(QDialog& dialog, const QString& caption)
{
    QTabWidget* tabs = tabsOf(dialog);
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabText(i) == caption)
            return tabs->widget(i);
    }
    return nullptr;
}

// What the cell of a class on a page's grid shows: a decimal box's value, a
// check box's state.
QString cellShows(QWidget* page, int diszi, int ak, int gender)
{
    QWidget* widget = widgetAt(page->findChild<QGridLayout*>(), blockRow(diszi) + gender, akColumn(ak));
    if (auto* box = qobject_cast<JorvDecimalBox*>(widget))
        return QString::number(box->value());
    if (auto* box = qobject_cast<QCheckBox*>(widget))
        return box->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked");
    return QStringLiteral("<no cell>");
}

const QString heldNotice = QStringLiteral("Die Einstellungen können gerade nicht gelesen werden: Die Datei wird "
                                          "gerade von einem anderen Programm benutzt.\nSie werden wieder gelesen, "
                                          "sobald die Datei frei ist.");

} // namespace

class TestDuvuvOptionen : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tabs_data();
    void tabs();
    void everyTabShows_data();
    void everyTabShows();
    void factorsRelayed_data();
    void factorsRelayed();
    void qualiFollowsOfferedClasses();
    void closingStoresNothing();
    void closingRefusedWhileABoxIsNoNumber_data();
    void closingRefusedWhileABoxIsNoNumber();
    void unseenBoxDoesNotHoldTheDialog_data();
    void unseenBoxDoesNotHoldTheDialog();
    void pagesOfAHeldFile_data();
    void pagesOfAHeldFile();
    void communityClickOfAHeldFile_data();
    void communityClickOfAHeldFile();
    void officeServicesEntry();

private:
    std::unique_ptr<OptionsStore> store;
};

void TestDuvuvOptionen::init()
{
    store.reset(new OptionsStore);
    QVERIFY(store->open());
}

void TestDuvuvOptionen::cleanup()
{
    store.reset();
}

void TestDuvuvOptionen::tabs_data()
{
    QTest::addColumn<bool>("quali");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QList<int>>("icons");

    QTest::newRow("no qualification")
        << false
        << QStringList{"Allgemein", "Disziplinen", "Startgemeinschaften", "Zeiten", "Nenngeld", "Faktoren", "Print"}
        << QList<int>{-1, -1, -1, 57, 59, -1, 26};
    QTest::newRow("qualification competition")
        << true
        << QStringList{"Allgemein", "Disziplinen", "Startgemeinschaften", "Zeiten", "Nenngeld", "Quali",
                       "Faktoren", "Print"}
        << QList<int>{-1, -1, -1, 57, 59, -1, -1, 26};
}

void TestDuvuvOptionen::tabs()
{
    QFETCH(bool, quali);
    QFETCH(QStringList, captions);
    QFETCH(QList<int>, icons);

    setQualiWettkampf(quali);
    DuvuvOptionen dialog(nullptr, &store->office.db, nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Optionen"));
    QTabWidget* tabs = tabsOf(dialog);
    QStringList shown;
    for (int i = 0; i < tabs->count(); ++i) {
        shown.append(tabs->tabText(i));
        if (icons.at(i) < 0)
            QVERIFY2(tabs->tabIcon(i).isNull(), qPrintable(tabs->tabText(i)));
        else
            QCOMPARE(iconImage(tabs->tabIcon(i)), iconImage(IconProvider::getIcon(icons.at(i))));
    }
    QCOMPARE(shown, captions);
    QCOMPARE(captions.last(), baseText(77));
    QCOMPARE(bool(qobject_cast<DuvuvOptionenQuali*>(tabs->widget(5))), quali);
    QVERIFY(qobject_cast<DuvuvOptionenFactors*>(tabs->widget(quali ? 6 : 5)));

    QPushButton* close = dialog.findChild<QPushButton*>("close");
    QCOMPARE(close->text(), baseText(66));
    QCOMPARE(iconImage(close->icon()), iconImage(IconProvider::getIcon(21)));

    // Switching the setting later changes nothing in the open dialog.
    setQualiWettkampf(!quali);
    QCOMPARE(tabs->count(), captions.size());
}

void TestDuvuvOptionen::everyTabShows_data()
{
    QTest::addColumn<bool>("quali");
    QTest::newRow("seven tabs") << false;
    QTest::newRow("eight tabs") << true;
}

void TestDuvuvOptionen::everyTabShows()
{
    QFETCH(bool, quali);
    setQualiWettkampf(quali);
    // Opened as the phase windows open it: in their MDI area, here of a
    // 1280 x 800 screen.
    QMdiArea area;
    area.resize(1280, 800);
    auto* dialog = new DuvuvOptionen(nullptr, &store->office.db, nullptr);
    QMdiSubWindow* window = area.addSubWindow(dialog, Qt::Dialog);
    area.show();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));

    const QTabBar* bar = tabsOf(*dialog)->tabBar();
    QTRY_VERIFY(bar->width() >= bar->sizeHint().width());
    for (const QToolButton* arrow : bar->findChildren<QToolButton*>())
        QVERIFY(!arrow->isVisible());
    QVERIFY(bar->tabRect(bar->count() - 1).right() < bar->width());
    QVERIFY(window->width() <= 1280);
}

void TestDuvuvOptionen::factorsRelayed_data()
{
    QTest::addColumn<int>("changes");
    QTest::addColumn<bool>("byClosing");
    QTest::addColumn<int>("emitted");

    QTest::newRow("three changes, tab switch") << 3 << false << 1;
    QTest::newRow("one change, closed on the page") << 1 << true << 1;
    QTest::newRow("no change, tab switch") << 0 << false << 0;
    QTest::newRow("no change, closed on the page") << 0 << true << 0;
}

void TestDuvuvOptionen::factorsRelayed()
{
    QFETCH(int, changes);
    QFETCH(bool, byClosing);
    QFETCH(int, emitted);

    DuvuvOptionen dialog(nullptr, &store->office.db, nullptr);
    QSignalSpy relayed(&dialog, &DuvuvOptionen::factorsChanged);
    QSignalSpy page(dialog.findChild<DuvuvOptionenFactors*>(), &DuvuvOptionenFactors::factorsChanged);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    tabsOf(dialog)->setCurrentIndex(5);
    const double values[] = {1.2, 0.8, 2.5};
    const int classes[][3] = {{1, 7, 1}, {2, 1, 2}, {7, 5, 1}};
    for (int i = 0; i < changes; ++i)
        factorCell(dialog, classes[i][0], classes[i][1], classes[i][2])->setValue(values[i]);
    QCOMPARE(relayed.count(), 0);

    if (byClosing)
        click(dialog, "close");
    else
        tabsOf(dialog)->setCurrentIndex(1);
    QCOMPARE(relayed.count(), emitted);
    QCOMPARE(page.count(), emitted);
    if (changes)
        QCOMPARE(getFactor(makeCombinedID(1, 1, 7)), 1.2);

    // Nothing more when the dialog closes after that.
    dialog.close();
    QCOMPARE(relayed.count(), emitted);
}

void TestDuvuvOptionen::qualiFollowsOfferedClasses()
{
    setQualiWettkampf(true);
    DuvuvOptionen dialog(nullptr, &store->office.db, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    tabsOf(dialog)->setCurrentIndex(5);
    QWidget* points = cell<DuvuvOptionenQuali>(dialog, 4, 6, 2);
    QVERIFY(points);
    QVERIFY(!points->isVisible());

    tabsOf(dialog)->setCurrentIndex(1);
    QCheckBox* offered = qobject_cast<QCheckBox*>(
        widgetAt(dialog.findChild<QTabWidget*>("tabs")->widget(1)->findChild<QGridLayout*>(), blockRow(4) + 2,
                 akColumn(6)));
    QVERIFY(offered);
    offered->setChecked(true);
    QVERIFY(isDisziIncluded(makeCombinedID(4, 2, 6)));

    tabsOf(dialog)->setCurrentIndex(5);
    QVERIFY(points->isVisible());
    QCOMPARE(qobject_cast<JorvDecimalBox*>(points)->value(), 30.0);
    QVERIFY(!cell<DuvuvOptionenQuali>(dialog, 4, 6, 1)->isVisible());
}

void TestDuvuvOptionen::closingStoresNothing()
{
    setQualiWettkampf(true);
    DuvuvOptionen dialog(nullptr, &store->office.db, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    store->trace();
    for (int i = 0; i < tabsOf(dialog)->count(); ++i)
        tabsOf(dialog)->setCurrentIndex(i);
    click(dialog, "close");

    QVERIFY(!dialog.isVisible());
    QCOMPARE(store->writtenKeys(), QStringList());
}

void TestDuvuvOptionen::closingRefusedWhileABoxIsNoNumber_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("close button") << "close";
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("window closed") << "window";
}

// The pages store at once; a box holding a text that is no number keeps
// the dialog open with its page in front until it is corrected or dropped.
void TestDuvuvOptionen::closingRefusedWhileABoxIsNoNumber()
{
    QFETCH(QString, how);
    PromptRecorder prompts;
    store->store({{"DuvuvDisziIncluded_26w", "1"}});
    DuvuvOptionen dialog(nullptr, &store->office.db, nullptr);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    tabsOf(dialog)->setCurrentIndex(5);
    JorvDecimalBox* factor = factorCell(dialog, 2, 6, 2);
    QVERIFY(factor && factor->isVisible());
    factor->setFocus(Qt::TabFocusReason);
    QTest::keyClick(factor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(factor, QStringLiteral("0,955"));
    tabsOf(dialog)->setCurrentIndex(0);
    const auto closeIt = [&] {
        if (how == QLatin1String("close"))
            click(dialog, "close");
        else if (how == QLatin1String("Escape"))
            dialog.reject();
        else
            dialog.close();
    };

    closeIt();
    QVERIFY(dialog.isVisible());
    QCOMPARE(tabsOf(dialog)->currentIndex(), 5);
    QVERIFY(factor->hasFocus());
    QVERIFY(factor->showsRefusal());
    QCOMPARE(prompts.prompts.size(), 1);
    QCOMPARE(prompts.prompts.first().title, QStringLiteral("Optionen"));
    QVERIFY2(prompts.prompts.first().text.startsWith(QStringLiteral(
                 "Ein Zahlenfeld enthält keine Zahl, die gespeichert werden kann:<br><b>0,955</b> hat zu viele")),
             qPrintable(prompts.prompts.first().text));

    // Corrected, the factor is stored and the dialog closes.
    QTest::keyClick(factor, Qt::Key_Backspace);
    QCOMPARE(store->stored().value("DuvuvFactor_26w"), QStringLiteral("95"));
    closeIt();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(prompts.prompts.size(), 1);
}

void TestDuvuvOptionen::unseenBoxDoesNotHoldTheDialog_data()
{
    QTest::addColumn<QString>("box");     // which box, and how it went out of sight
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("how");     // how the dialog is closed

    const struct
    {
        const char* box;
        const char* typed;
    } boxes[] = {
        {"factor of a class no longer offered", "0,955"},
        {"qualification points of a class no longer offered", "12,55"},
        {"training time switched off", "11"},
        {"common riding time switched off", "7,55"},
    };
    for (const auto& box : boxes) {
        for (const char* how : {"close", "Escape", "window"})
            QTest::addRow("%s, %s", box.box, how) << box.box << box.typed << how;
    }
}

// A box holding a text that is no number, then put out of sight (the cell
// of a class unticked on "Disziplinen" is hidden, a time switched off), can
// neither be seen nor corrected: every way of closing closes the dialog,
// and what the box stored before the typing stays.
void TestDuvuvOptionen::unseenBoxDoesNotHoldTheDialog()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, how);
    PromptRecorder prompts;
    const bool factor = box.startsWith(QLatin1String("factor"));
    const bool points = box.startsWith(QLatin1String("qualification"));
    const bool training = box.startsWith(QLatin1String("training"));
    setQualiWettkampf(points);
    store->store({{"DuvuvDisziIncluded_26w", "1"}});
    const int id = makeCombinedID(2, 2, 6);
    DuvuvOptionen dialog(nullptr, &store->office.db, nullptr);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QTabWidget* tabs = tabsOf(dialog);
    JorvDecimalBox* field = nullptr;
    QCheckBox* onOff = nullptr;
    if (factor || points) {
        QWidget* page = factor ? static_cast<QWidget*>(dialog.findChild<DuvuvOptionenFactors*>())
                               : dialog.findChild<DuvuvOptionenQuali*>();
        tabs->setCurrentWidget(page);
        field = qobject_cast<JorvDecimalBox*>(factor ? cell<DuvuvOptionenFactors>(dialog, 2, 6, 2)
                                                     : cell<DuvuvOptionenQuali>(dialog, 2, 6, 2));
    } else {
        tabs->setCurrentIndex(3);
        onOff = dialog.findChild<QCheckBox*>(training ? "trainingOnFloor" : "useCommon");
        QVERIFY(onOff && !onOff->isChecked());
        onOff->click();
        field = training ? dialog.findChild<QWidget*>("trainingWidget")->findChild<JorvDecimalBox*>()
                         : dialog.findChild<JorvDecimalBox*>("commonTime");
    }
    QVERIFY(field && field->isEnabled() && field->isVisible());
    const auto storedValue = [&] {
        if (factor)
            return getFactor(id);
        if (points)
            return getQualiPoints(id);
        return training ? getTrainingTime(field->property("combinedID").toInt()) : getRidingTime(0);
    };
    const double before = storedValue();
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, typed);
    QTest::keyClick(field, Qt::Key_Tab);
    QVERIFY(field->showsRefusal());

    if (onOff) {
        onOff->click();
        QVERIFY(!field->isEnabled());
    } else {
        // The class unticked on "Disziplinen"; its cell is hidden when its
        // page shows again.
        tabs->setCurrentIndex(1);
        auto* offered = qobject_cast<QCheckBox*>(
            widgetAt(tabs->widget(1)->findChild<QGridLayout*>(), blockRow(2) + 2, akColumn(6)));
        QVERIFY(offered && offered->isChecked());
        offered->click();
        tabs->setCurrentWidget(field->parentWidget());
        QVERIFY(!field->isVisible());
    }
    QCOMPARE(field->typedText(), typed);
    if (how == QLatin1String("close"))
        click(dialog, "close");
    else if (how == QLatin1String("Escape"))
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else
        dialog.close();

    QVERIFY(!dialog.isVisible());
    QVERIFY(prompts.prompts.isEmpty());
    QVERIFY(field->typedText().isEmpty());
    QCOMPARE(field->value(), before);
    QCOMPARE(storedValue(), before);
}

void TestDuvuvOptionen::pagesOfAHeldFile_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<Settings>("stored");
    QTest::addColumn<Shown>("shown");
    QTest::addColumn<QString>("expected");   // what the page shows of the stored setting
    QTest::addColumn<bool>("held");

    const Shown nameFormat = [](QWidget* page) {
        return QString::number(page->findChild<QButtonGroup*>("nameFormatGroup")->checkedId());
    };
    const Shown offered = [](QWidget* page) { return cellShows(page, 2, 6, 2); };
    const Shown community = [](QWidget* page) {
        return page->findChild<QButtonGroup*>("startgemeinschaftGroup")->button(2)->isChecked()
                   ? QStringLiteral("checked")
                   : QStringLiteral("unchecked");
    };
    const Shown doubleTime = [](QWidget* page) {
        return QString::number(page->findChild<JorvDecimalBox*>("doubleTime")->value());
    };
    const Shown currency = [](QWidget* page) { return page->findChild<QLineEdit*>("valuta")->text(); };
    const Shown points = [](QWidget* page) { return cellShows(page, 2, 6, 2); };
    const struct
    {
        const char* tab;
        Settings stored;
        Shown shown;
        const char* expected;
    } rows[] = {
        {"Allgemein", {{"NAMEFORMAT", "1"}}, nameFormat, "142"},
        {"Disziplinen", {{"DuvuvDisziIncluded_26w", "1"}}, offered, "checked"},
        {"Startgemeinschaften", {{"STARTGEMEINSCHAFT_2", "0"}}, community, "unchecked"},
        {"Zeiten", {{"DuvuvDoubleTime", "300"}}, doubleTime, "30"},
        {"Nenngeld", {{"DuvuvStargeld_Valuta", "CHF"}}, currency, "CHF"},
        {"Quali", {{"DuvuvQualiWettkampf", "1"}, {"DuvuvDisziIncluded_26w", "1"}, {"DuvuvQualiPoints_26w", "1250"}},
         points, "12.5"},
        {"Faktoren", {{"DuvuvDisziIncluded_26w", "1"}, {"DuvuvFactor_26w", "150"}}, points, "1.5"},
    };
    for (const auto& row : rows) {
        for (const bool held : {false, true}) {
            QTest::addRow("%s, %s", row.tab, held ? "another program holds the file" : "file free")
                << QString::fromUtf8(row.tab) << row.stored << row.shown << QString::fromLatin1(row.expected)
                << held;
        }
    }
}

// A page opened while another program holds the file shows neither the
// defaults nor anything the user could store over what the file holds: it
// is disabled and says why, in the program's words, in sight at the
// dialog's opening size; nothing is written. Once the file is free it shows
// what is stored and takes input; what is stored stays. The page "Quali"
// comes once the file tells a qualification competition. No setting is read
// outside a read of the file.
void TestDuvuvOptionen::pagesOfAHeldFile()
{
    QFETCH(QString, tab);
    QFETCH(Settings, stored);
    QFETCH(Shown, shown);
    QFETCH(QString, expected);
    QFETCH(bool, held);

    store->store(stored);
    const Settings before = store->stored();
    PromptRecorder prompts;
    DebugLog log;
    auto other = held ? std::make_unique<LockHolder>(store->office.db.fileName, LockHolder::Exclusive) : nullptr;
    QVERIFY(!other || other->took());
    store->trace();
    DuvuvOptionen dialog(nullptr, &store->office.db, nullptr);
    dialog.show();
    QWidget* page = pageOf(dialog, tab);
    if (held) {
        if (tab == QLatin1String("Quali")) {
            // Not known to be a qualification competition.
            QVERIFY(!page);
        } else {
            QVERIFY(page);
            tabsOf(dialog)->setCurrentWidget(page);
            auto* notice = page->findChild<QLabel*>("readNotice");
            QVERIFY(notice && notice->isVisible());
            QCOMPARE(notice->text(), heldNotice);
            QVERIFY(page->rect().contains(notice->geometry()));
            QVERIFY(!page->isEnabled());
        }
        // Of these pages (the page "Print" and its header settings have
        // tests of their own).
        const QStringList written =
            store->writtenKeys().filter(QRegularExpression(QStringLiteral("^(?!HEADER_|BANNER_)")));
        QVERIFY2(written.isEmpty(), qPrintable(written.join(QLatin1Char(' '))));
        other->release();
        QTRY_VERIFY((page = pageOf(dialog, tab)) && page->isEnabled());
    }
    QVERIFY(page);
    tabsOf(dialog)->setCurrentWidget(page);
    QCOMPARE(shown(page), expected);
    QVERIFY(page->isEnabled());
    auto* notice = page->findChild<QLabel*>("readNotice");
    QVERIFY(notice && notice->isHidden());
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        QCOMPARE(store->stored().value(it.key()), before.value(it.key()));
    QVERIFY(prompts.prompts.isEmpty());
    // (Of these pages: the decimal boxes take their mark as they draw, and
    // the page "Print" reads its header settings, each with tests of their
    // own.)
    const QStringList unread =
        log.lines(QtWarningMsg)
            .filter(QStringLiteral("not read outside a read"))
            .filter(QRegularExpression(QStringLiteral("^(?!.*setting (DEZIMALSEPARATION|HEADER_|BANNER_))")));
    QVERIFY2(unread.isEmpty(), qPrintable(unread.mid(0, 3).join(QLatin1Char('\n'))));
}

void TestDuvuvOptionen::communityClickOfAHeldFile_data()
{
    QTest::addColumn<bool>("held");   // another program takes the file as the stored value is read
    QTest::newRow("file free") << false;
    QTest::newRow("held at the look-up") << true;
}

// A click on "Startgemeinschaften" flips the value the file holds; one the
// file would not give flips nothing (never the default): the page says so
// and shows the stored value again once the file is free.
void TestDuvuvOptionen::communityClickOfAHeldFile()
{
    QFETCH(bool, held);
    store->store({{"STARTGEMEINSCHAFT_2", "0"}});
    PromptRecorder prompts;
    DebugLog log;
    DuvuvOptionen dialog(nullptr, &store->office.db, nullptr);
    dialog.show();
    QWidget* page = pageOf(dialog, QStringLiteral("Startgemeinschaften"));
    tabsOf(dialog)->setCurrentWidget(page);
    QAbstractButton* box = page->findChild<QButtonGroup*>("startgemeinschaftGroup")->button(2);
    QVERIFY(!box->isChecked());
    {
        const HoldAtLookUp other(&store->office.db, "JorvProps", held ? QStringLiteral("exclusive") : QString());
        box->click();
        QCOMPARE(other.took, held);
    }
    auto* notice = page->findChild<QLabel*>("readNotice");
    if (held) {
        QCOMPARE(store->stored().value("STARTGEMEINSCHAFT_2"), QStringLiteral("0"));
        QVERIFY(notice->isVisible() && !page->isEnabled());
        QVERIFY(!box->isChecked());
        QTRY_VERIFY(page->isEnabled());
        QVERIFY(!box->isChecked());
    } else {
        QCOMPARE(store->stored().value("STARTGEMEINSCHAFT_2"), QStringLiteral("1"));
        QVERIFY(box->isChecked());
    }
    QVERIFY(notice->isHidden());
    QVERIFY(prompts.prompts.isEmpty());
    QCOMPARE(log.lines(QtWarningMsg).filter(QStringLiteral("setting STARTGEMEINSCHAFT")), QStringList());
}

void TestDuvuvOptionen::officeServicesEntry()
{
    const OfficeServices saved = officeServices();
    installOfficeServices();
    int calls = 0;
    QWidget parent;
    std::unique_ptr<QDialog> dialog(
        officeServices().optionen(&parent, &store->office.db, nullptr, [&calls] { ++calls; }));
    officeServices() = saved;

    QVERIFY(qobject_cast<DuvuvOptionen*>(dialog.get()));
    QCOMPARE(dialog->parentWidget(), &parent);
    emit dialog->findChild<DuvuvOptionenFactors*>()->factorsChanged();
    QCOMPARE(calls, 1);
    emit dialog->findChild<DuvuvOptionenFactors*>()->factorsChanged();
    QCOMPARE(calls, 2);
}

JORV_TEST_MAIN(TestDuvuvOptionen)

} // namespace tst_duvuvoptionen
#include "tst_duvuvoptionen.moc"
