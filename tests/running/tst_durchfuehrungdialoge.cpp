// The run window's column of the day's dialogs over a small competition with
// the office's network engine on the private loopback network: the column's
// order and spacings, the single non-modal intake and training sub-windows,
// the manual scoring reporting each stored sheet to the automatic output and
// to the display, the options' factors reaching the displays, and the judge
// assignment behind "Kampfrichter einteilen".
#include "core/jorvprops.h"
#include "enginefixture.h"
#include "lanfixture.h"
#include "running/durchfuehrungfenster.h"
#include "running/duvuvhandwertung.h"
#include "running/officeservices.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QtTest>
#include "testmain.h"

#include <memory>

namespace tst_durchfuehrungdialoge {

namespace {

// Compares the exact class name of the contained widget, so an instance of a derived class would
// not count. A sub-window without a widget adds 0, because the && is evaluated before the ?: and
// guards the metaObject() call.
int subWindowsOf(QMdiArea* area, const char* className)
{
    int count = 0;
    for (QMdiSubWindow* window : area->subWindowList())
        count += window->widget() && qstrcmp(window->widget()->metaObject()->className(), className) == 0 ? 1 : 0;
    return count;
}

} // namespace

class TestDurchfuehrungDialoge : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void buttonColumn();
    void subWindowOpenedOnce_data();
    void subWindowOpenedOnce();
    void manualScoringReachesOutputAndDisplay();
    void optionsSendFactors();
    void judgeAssignment();

private:
    void press(const char* button);

    // Declared before window, so that even plain member destruction takes the window down before
    // the database, rules and engine it was given.
    std::unique_ptr<EngineFixture> fx;
    std::unique_ptr<DurchfuehrungFenster> window;
    // Copy of the shared service table, taken in init() before a test replaces entries and written
    // back in cleanup(), so one test's replacements do not reach the next.
    OfficeServices saved;
    // Sheet ids handed to the replaced record check, in order of arrival; one report of a sheet
    // leaves one id here.
    QList<int> checked;
};

void TestDurchfuehrungDialoge::init()
{
    REQUIRE_PRIVATE_NETWORK();
    fx = std::make_unique<EngineFixture>();
    QVERIFY(fx->setUp());
    saved = officeServices();
    checked.clear();
    // Notes the sheet id and leaves the callback uncalled, so no record is announced in these
    // tests.
    officeServices().checkRecord = [this](RorezarivIvezeDB*, ReglementDB*, int WbId,
                                          const std::function<void(int, const QString&)>&) { checked << WbId; };
    window = std::make_unique<DurchfuehrungFenster>(nullptr, &fx->office.db, &fx->rules, fx->engine.get());
    window->resize(1000, 700);
    // The window has to be on screen: a sub-window's isVisible() is false while its parent window
    // is hidden.
    window->show();
}

void TestDurchfuehrungDialoge::cleanup()
{
    // The window goes first, since it was built with pointers to the fixture's database, rules and
    // engine.
    window.reset();
    officeServices() = saved;
    fx.reset();
}

// click() runs the button's slots before it returns, so callers can check the opened dialog in
// their next statement. If the button is not found, QVERIFY marks the test as failed and leaves
// only this helper; the calling test carries on.
void TestDurchfuehrungDialoge::press(const char* button)
{
    auto* pushButton = window->findChild<QPushButton*>(QString::fromLatin1(button));
    QVERIFY(pushButton);
    pushButton->click();
}

void TestDurchfuehrungDialoge::buttonColumn()
{
    // The column has no name of its own here; it is reached as the layout of the widget that holds
    // the "wettkampf" button.
    QLayout* column = window->findChild<QPushButton*>(QStringLiteral("wettkampf"))->parentWidget()->layout();
    QStringList items;
    for (int i = 0; i < column->count(); ++i) {
        QLayoutItem* item = column->itemAt(i);
        // Buttons and check boxes are both QAbstractButton and appear by their text, spacers by
        // their height. An item of another kind adds nothing to the list and would go unnoticed by
        // the comparison.
        if (auto* button = qobject_cast<QAbstractButton*>(item->widget()))
            items << button->text();
        else if (item->spacerItem())
            items << QStringLiteral("spacing %1").arg(item->spacerItem()->sizeHint().height());
    }
    QCOMPARE(items, QStringList({"Wettkampf eintragen", "Optionen", "Kampfrichter einteilen", "spacing 30",
                                 "letzte Änderungen", "Handwertung", "Ergebnisse", "Training", "Urkunden",
                                 "Siegerehrung", "email versenden", "spacing 10", "Rekorde", "spacing 10", "Autoprint",
                                 "auto Urkunden", "spacing 30"}));
    const QMargins margins = column->contentsMargins();
    QCOMPARE(margins, QMargins(0, 10, 0, 10));
    QVERIFY(!window->findChild<QPushButton*>(QStringLiteral("email"))->icon().isNull());
    QVERIFY(window->trainingszeiten());
}

void TestDurchfuehrungDialoge::subWindowOpenedOnce_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("other");

    // The two rows mirror each other: each dialog is once the one under test and once the one that
    // takes the focus away from it.
    QTest::newRow("Ergebnisse") << QStringLiteral("ergebnisse") << QStringLiteral("DuvuvErgebnisseEinlesen")
                                << QStringLiteral("training");
    QTest::newRow("Training") << QStringLiteral("training") << QStringLiteral("DuvuvTrainingsDialog")
                              << QStringLiteral("ergebnisse");
}

void TestDurchfuehrungDialoge::subWindowOpenedOnce()
{
    QFETCH(QString, button);
    QFETCH(QString, className);
    QFETCH(QString, other);
    const QByteArray name = className.toLatin1();
    QMdiArea* area = window->findChild<QMdiArea*>();
    QVERIFY(area);

    press(button.toLatin1().constData());
    QCOMPARE(subWindowsOf(area, name.constData()), 1);
    // subWindowList() uses creation order by default, so the last entry is the sub-window just
    // opened.
    QMdiSubWindow* first = area->subWindowList().last();
    QVERIFY(first->isVisible());
    // Both stay open beside each other; the second press raises the first.
    press(other.toLatin1().constData());
    QVERIFY(area->activeSubWindow() != first);
    // Minimized on purpose, so that the second press has to restore the existing sub-window as
    // well as activate it.
    first->showMinimized();
    press(button.toLatin1().constData());
    QCOMPARE(subWindowsOf(area, name.constData()), 1);
    QCOMPARE(area->activeSubWindow(), first);
    QVERIFY(!first->isMinimized());
    QVERIFY(window->findChild<QPushButton*>(QStringLiteral("wettkampf"))->isEnabled());

    // Closing the dialog closes its sub-window; the next press opens anew.
    QPointer<QMdiSubWindow> closed(first);
    first->widget()->close();
    QTRY_VERIFY(closed.isNull());
    QCOMPARE(subWindowsOf(area, name.constData()), 0);
    press(button.toLatin1().constData());
    QCOMPARE(subWindowsOf(area, name.constData()), 1);
}

void TestDurchfuehrungDialoge::manualScoringReachesOutputAndDisplay()
{
    FakeDisplay display(1, AppAnzeige, "DISPLAY-1");
    QVERIFY(fx->meet(display));
    const int id = fx->sheet(101, QStringLiteral("Anna Berg"), 1, {QStringLiteral("1001a")});
    QVERIFY(id > 0);
    QVERIFY(fx->office.judge(id, 1, 4, 100, 200) > 0);
    // Runs the event loop until the display has its first messages, so the connection is working
    // before a score is reported.
    QTRY_VERIFY(display.messages().size() >= 3);

    // Plays a stored score by emitting the dialog's signal while the dialog is running. The result
    // is Rejected, yet the sheet must still be reported: the signal counts, not how the dialog
    // ends.
    fx->prompts->queueDialog([id](QDialog& dialog) {
        auto* scoring = qobject_cast<DuvuvHandwertung*>(&dialog);
        if (scoring)
            emit scoring->wertungPresent(id);
        return int(QDialog::Rejected);
    });
    press("handwertung");
    QCOMPARE(fx->prompts->dialogs.size(), 1);
    QCOMPARE(fx->prompts->dialogs.first().className, QStringLiteral("DuvuvHandwertung"));
    QCOMPARE(checked, QList<int>{id});
    // The space after 101 in the pattern keeps a starter such as 1011 from matching.
    QTRY_VERIFY(!display.lines().filter(QRegularExpression(QStringLiteral("^Starter 101 "))).isEmpty());
}

void TestDurchfuehrungDialoge::optionsSendFactors()
{
    FakeDisplay display(1, AppAnzeige, "DISPLAY-1");
    QVERIFY(fx->meet(display));
    QTRY_VERIFY(display.messages().size() >= 3);
    // Factor lines may have arrived while the display connected, so the test counts from here and
    // expects exactly one more.
    const int before = display.lines().filter(QStringLiteral("Faktoren")).size();
    // Filled by the replaced options service when the window asks for the dialog and called from
    // the queued dialog handler. The service has to run first, as calling an empty std::function
    // throws.
    std::function<void()> factorsChanged;
    officeServices().optionen = [&](QWidget* parent, RorezarivIvezeDB*, ReglementDB*, std::function<void()> changed) {
        factorsChanged = changed;
        return new QDialog(parent);
    };
    fx->prompts->queueDialog([&](QDialog&) {
        factorsChanged();
        return int(QDialog::Accepted);
    });
    press("optionen");
    QTRY_COMPARE(display.lines().filter(QStringLiteral("Faktoren")).size(), before + 1);
}

void TestDurchfuehrungDialoge::judgeAssignment()
{
    press("kampfrichter");
    QCOMPARE(fx->prompts->dialogs.size(), 1);
    QCOMPARE(fx->prompts->dialogs.first().className, QStringLiteral("DuvuvKampfrichterEdit"));
    // The dialog's title differs from the text of the button that opens it, "Kampfrichter
    // einteilen".
    QCOMPARE(fx->prompts->dialogs.first().title, QStringLiteral("Kommissäre einteilen"));
}

JORV_TEST_MAIN(TestDurchfuehrungDialoge)

} // namespace tst_durchfuehrungdialoge
#include "tst_durchfuehrungdialoge.moc"
