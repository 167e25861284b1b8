// The page "Nenngeld": building stores nothing, each fee cell and the postage
// store the amount in hundredths under their keys (typed with a comma or a
// point under any system language), the currency is stored
// only when the user edits it and never empty, and the pupils' classes have
// no cell of their own.
#include "core/helpers.h"
#include "decimaltyping.h"
#include "frame/jorvdecimalbox.h"
#include "office/duvuvoptionenstartgeld.h"
#include "optionsfixture.h"
#include "running/duvuvsettings.h"
#include "testsupport.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QtTest>
#include "testmain.h"

namespace tst_duvuvoptionenstartgeld {

using Settings = QMap<QString, QString>;

namespace {

// Looks in the page's first grid layout, one row below the discipline's block row, in the age
// class's column. The result is null both for an empty place and for a widget that is no
// JorvDecimalBox, so a test that is about the cell itself checks it before use.
JorvDecimalBox* feeCell(DuvuvOptionenStartgeld& page, int diszi, int ak)
{
    return qobject_cast<JorvDecimalBox*>(widgetAt(page.findChild<QGridLayout*>(), blockRow(diszi) + 1, akColumn(ak)));
}

} // namespace

// Qt Test runs init() and cleanup() around every test and every row of a _data slot, so a row
// finds nothing an earlier one stored. Each test builds its page on that store. Where writes are
// counted, trace() comes right before the step in question; writtenKeys() then lists the keys
// written since, in order and with repeats, while stored() gives what the store holds.
class TestDuvuvOptionenStartgeld : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void buildShowsAndStoresNothing();
    void amountStored_data();
    void amountStored();
    void typedAmount_data();
    void typedAmount();
    void currencyOnlyByTheUser();
    void currencyTheStoreRefuses_data();
    void currencyTheStoreRefuses();
    void currencyTypedWhileRefused();
    void noPupilsCells();

private:
    // Replaced by init() for every row. The pages are given the address of its database, so a page
    // must be gone before the store is.
    std::unique_ptr<OptionsStore> store;
};

void TestDuvuvOptionenStartgeld::init()
{
    store.reset(new OptionsStore);
    // When init() fails, Qt Test skips the test function, so the tests use the store without
    // checking it again.
    QVERIFY(store->open());
}

void TestDuvuvOptionenStartgeld::cleanup()
{
    // The pages are locals of the test functions and already destroyed here.
    store.reset();
}

void TestDuvuvOptionenStartgeld::buildShowsAndStoresNothing()
{
    // Stored before trace(), so these three writes are not taken for the page's own.
    store->store({{"DuvuvStargeld_46m", "1275"}, {"DuvuvStargeld_Porto", "145"}, {"DuvuvStargeld_Valuta", "CHF"}});
    store->trace();
    DuvuvOptionenStartgeld page(nullptr, &store->office.db, nullptr);

    QCOMPARE(store->writtenKeys(), QStringList());
    QCOMPARE(feeCell(page, 4, 6)->value(), 12.75);
    // Nothing is stored for this class: the cell shows the default of 3.0, and the empty list of
    // written keys above shows that the default is not stored either.
    QCOMPARE(feeCell(page, 4, 7)->value(), 3.0);
    QCOMPARE(page.findChild<JorvDecimalBox*>("porto")->value(), 1.45);
    QCOMPARE(page.findChild<QLineEdit*>("valuta")->text(), QStringLiteral("CHF"));
}

void TestDuvuvOptionenStartgeld::amountStored_data()
{
    // A discipline of 0 stands for the postage; the age class is then not used.
    QTest::addColumn<int>("diszi");
    QTest::addColumn<int>("ak");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    // Discipline and age class form the end of the key, 2 and 6 giving 26m, and 12.50 becomes 1250
    // hundredths.
    QTest::newRow("2er Kunst juniors") << 2 << 6 << 12.50 << "DuvuvStargeld_26m" << "1250";
    QTest::newRow("1er Kunst pupils") << 1 << 5 << 7.0 << "DuvuvStargeld_15m" << "700";
    // Cut towards zero, 4.10 would be 409.
    QTest::newRow("a cent not lost") << 7 << 7 << 4.10 << "DuvuvStargeld_77m" << "410";
    QTest::newRow("postage") << 0 << 0 << 0.85 << "DuvuvStargeld_Porto" << "85";
    // 0.29 * 100 is slightly below 29 in a double, so cutting instead of rounding would store 28.
    QTest::newRow("postage a cent not lost") << 0 << 0 << 0.29 << "DuvuvStargeld_Porto" << "29";
}

void TestDuvuvOptionenStartgeld::amountStored()
{
    QFETCH(int, diszi);
    QFETCH(int, ak);
    QFETCH(double, amount);
    QFETCH(QString, key);
    QFETCH(QString, value);

    DuvuvOptionenStartgeld page(nullptr, &store->office.db, nullptr);
    JorvDecimalBox* box = diszi ? feeCell(page, diszi, ak) : page.findChild<JorvDecimalBox*>("porto");
    // Both look-ups can give null; the test ends here instead of calling setValue() on it.
    QVERIFY(box);
    // Traced only after the page is built, so the list holds the writes of setValue() alone.
    store->trace();
    box->setValue(amount);

    // Exactly one write: a second one under the same key would fail here too.
    QCOMPARE(store->writtenKeys(), QStringList{key});
    QCOMPARE(store->stored().value(key), value);
    // Read back through the settings function, where -1 asks for the postage, so that writing and
    // reading must agree on key and scale.
    QCOMPARE(getStartgeld(diszi ? makeCombinedID(diszi, 1, ak) : -1), amount);
}

void TestDuvuvOptionenStartgeld::typedAmount_data()
{
    // Declares the columns that typedAmount() fetches: box, locale, typed and meant.
    addDecimalTypingColumns();
    // 0 to 10000 with two decimals.
    for (const char* box : {"fee", "postage"}) {
        addDecimalTypingRows(QLatin1String(box), everyBoxTyping(2.5, 45.3));
        // Two decimals, once with each separator; both texts mean 8.75.
        addDecimalTypingRows(QLatin1String(box), {{QStringLiteral("8.75"), 8.75}, {QStringLiteral("8,75"), 8.75}});
    }
}

// A value typed with a comma or a point under any system language is
// stored as meant; a text that is no value of its box stores nothing and
// stays, refused.
void TestDuvuvOptionenStartgeld::typedAmount()
{
    QFETCH(QString, box);
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(double, meant);
    // Declared before the page, so the page is built, typed into and destroyed while this language
    // is set.
    const SystemLanguage language(locale);
    DuvuvOptionenStartgeld page(nullptr, &store->office.db, nullptr);
    page.show();
    JorvDecimalBox* cell = box == QLatin1String("fee") ? feeCell(page, 2, 6) : page.findChild<JorvDecimalBox*>("porto");
    const QString key = box == QLatin1String("fee") ? QStringLiteral("DuvuvStargeld_26m") : QStringLiteral("DuvuvStargeld_Porto");
    // 100 is the scale of the stored number: 8.75 is expected as 875.
    typeIntoOptionBox(*store, cell, key, 100, typed, meant);
}

void TestDuvuvOptionenStartgeld::currencyOnlyByTheUser()
{
    DuvuvOptionenStartgeld page(nullptr, &store->office.db, nullptr);
    QLineEdit* valuta = page.findChild<QLineEdit*>("valuta");
    // With nothing stored the field shows EUR.
    QCOMPARE(valuta->text(), QStringLiteral("EUR"));

    valuta->clear();
    QTest::keyClicks(valuta, "CHF");
    // Each key is an edit of its own, so the store goes through the partial texts and ends with
    // the whole one.
    QCOMPARE(store->stored().value("DuvuvStargeld_Valuta"), QStringLiteral("CHF"));

    // Emptied by the user: the last text stays stored.
    store->trace();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(valuta, Qt::Key_Backspace);
    QCOMPARE(valuta->text(), QString());
    // Three key presses but two writes, for "CH" and "C"; the third leaves an empty text, which is
    // not written.
    QCOMPARE(store->writtenKeys(), QStringList({"DuvuvStargeld_Valuta", "DuvuvStargeld_Valuta"}));
    QCOMPARE(store->stored().value("DuvuvStargeld_Valuta"), QStringLiteral("C"));

    // Set by the program: not stored.
    store->trace();
    // QLineEdit reports setText() as a change but not as an edit by the user.
    valuta->setText(QStringLiteral("USD"));
    QCOMPARE(store->writtenKeys(), QStringList());
    QCOMPARE(getStartgeldValuta(), QStringLiteral("C"));
}

void TestDuvuvOptionenStartgeld::currencyTheStoreRefuses_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reason");    // empty: stored
    // With "ä" taking two bytes in UTF-8, 1021 letters plus "ä" make 1023 bytes, the longest text
    // stored, and one more "a" makes 1024.
    const QString a1021(1021, QLatin1Char('a'));
    QTest::newRow("1023 bytes") << a1021 + "ä" << "";
    QTest::newRow("1024 bytes") << a1021 + "aä"
                                << "Der Text ist mit 1024 Bytes zu lang und wird nicht gespeichert (höchstens 1023 "
                                   "Bytes; ein Umlaut zählt zwei).";
    // The lone high surrogate follows three letters, hence place 4, counted from 1.
    QTest::newRow("half a surrogate pair") << QStringLiteral("EUR") + QChar(0xd83d)
                                           << "Der Text enthält an Stelle 4 ein unvollständiges Zeichen und wird "
                                              "nicht gespeichert.";
}

void TestDuvuvOptionenStartgeld::currencyTheStoreRefuses()
{
    QFETCH(QString, typed);
    QFETCH(QString, reason);
    // Set up before the page, so a box shown while building would be counted as well.
    PromptRecorder prompts;
    DuvuvOptionenStartgeld page(nullptr, &store->office.db, nullptr);
    page.setWindowTitle(QStringLiteral("Optionen"));
    QLineEdit* valuta = page.findChild<QLineEdit*>("valuta");
    // Selected so that insert() replaces the EUR shown by default; added to it, the text would be
    // three bytes longer and miss the limit under test.
    valuta->selectAll();
    // Pasted: one edit.
    valuta->insert(typed);

    // A refused text is neither cut nor taken back.
    QCOMPARE(valuta->text(), typed);
    if (reason.isEmpty()) {
        QVERIFY(prompts.prompts.isEmpty());
        QCOMPARE(getStartgeldValuta(), typed);
        return;
    }
    // The store was new, so the key is missing altogether: no shortened text and no default was
    // written in place of the refused one.
    QVERIFY(!store->stored().contains("DuvuvStargeld_Valuta"));
    QCOMPARE(prompts.prompts.size(), 1);
    QCOMPARE(prompts.prompts[0].text,
             "Die Einstellung <b>Währung</b> wurde <b>nicht gespeichert</b>.<br><br>" + reason);
    // The box carries the title of the page's window, set above for this check.
    QCOMPARE(prompts.prompts[0].title, QStringLiteral("Optionen"));
    QCOMPARE(prompts.prompts[0].icon, int(QMessageBox::Warning));
}

void TestDuvuvOptionenStartgeld::noPupilsCells()
{
    DuvuvOptionenStartgeld page(nullptr, &store->office.db, nullptr);
    QGridLayout* grid = page.findChild<QGridLayout*>();
    for (int diszi : {1, 2, 4, 5, 6, 7}) {
        for (int ak = 1; ak <= 4; ++ak)
            QVERIFY2(!widgetAt(grid, blockRow(diszi) + 1, akColumn(ak)), qPrintable(QString::number(diszi)));
        for (int ak = 5; ak <= 7; ++ak) {
            // Age classes 5 to 7 are the ones with a cell, one per discipline; the row below it
            // stays empty.
            JorvDecimalBox* cell = feeCell(page, diszi, ak);
            QVERIFY(cell);
            QCOMPARE(cell->property("combinedID").toInt(), makeCombinedID(diszi, 1, ak));
            QVERIFY(!widgetAt(grid, blockRow(diszi) + 2, akColumn(ak)));
        }
    }
    // The pupils' fee applies to the single pupils' classes.
    feeCell(page, 2, 5)->setValue(5.5);
    // The fee set in the cell of age class 5 is found for age class 3, and for a second argument
    // of 2 although the cell's own ID is made with 1.
    QCOMPARE(getStartgeld(makeCombinedID(2, 2, 3)), 5.5);
}

// Typed key by key into a text the store refuses: one warning while it
// keeps refusing, the text as typed; a stored edit ends the refusal, and the
// next refusal is told again.
void TestDuvuvOptionenStartgeld::currencyTypedWhileRefused()
{
    PromptRecorder prompts;
    DuvuvOptionenStartgeld page(nullptr, &store->office.db, nullptr);
    QLineEdit* valuta = page.findChild<QLineEdit*>("valuta");
    valuta->selectAll();
    const QString a1021(1021, QLatin1Char('a'));
    valuta->insert(a1021);
    // 1022 and 1023 bytes are stored, 1024 and 1025 refused.
    QTest::keyClicks(valuta, QStringLiteral("bcde"));
    QCOMPARE(valuta->text(), a1021 + "bcde");
    // "d" and "e" are both refused, but only the first refusal is told.
    QCOMPARE(prompts.prompts.size(), 1);
    // The store keeps the last text that fitted, 1023 bytes, while the field shows 1025.
    QCOMPARE(getStartgeldValuta(), a1021 + "bc");

    // The first Backspace leaves 1024 bytes, still refused and without a new box; the second
    // leaves 1023, which is stored and ends the refusal; the third stores 1022.
    for (int key = 0; key < 3; ++key)
        QTest::keyClick(valuta, Qt::Key_Backspace);
    QCOMPARE(getStartgeldValuta(), a1021 + "b");
    QCOMPARE(prompts.prompts.size(), 1);
    // "e" brings the text to 1023 bytes and is stored; "f" makes 1024, a new refusal with its own
    // box.
    QTest::keyClicks(valuta, QStringLiteral("ef"));
    QCOMPARE(valuta->text(), a1021 + "bef");
    QCOMPARE(prompts.prompts.size(), 2);
    QCOMPARE(getStartgeldValuta(), a1021 + "be");
}

JORV_TEST_MAIN(TestDuvuvOptionenStartgeld)

} // namespace tst_duvuvoptionenstartgeld
#include "tst_duvuvoptionenstartgeld.moc"
