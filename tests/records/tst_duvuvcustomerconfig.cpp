// The editor of the user's own record sets: what save() refuses and stores,
// the value cells switched on and off, the type combo with the nation row
// and the nation lists, the icon from the nation pictures and the save
// question of the dialog.
#include "core/jorvprops.h"
#include "frame/mrichtextedit.h"
#include "frame/nationselector.h"
#include "records/duvuvbuiltinrecords.h"
#include "records/duvuvcustomerrecords.h"
#include "lockholder.h"
#include "recordsbed.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTextEdit>
#include <QtTest>
#include "testmain.h"

#include <memory>

namespace tst_duvuvcustomerconfig {

namespace {

// The expected texts are compared whole with what the prompt recorder caught, so wording, markup
// and the trailing <p> must match the page's strings exactly. nameText and homepageText are also
// joined, because one box can report both.
const QString existsText = QStringLiteral("Ein <b>Rekord</b> dieses Namens bzw. für die Nation <b>existiert bereits</b>!");
const QString nameText = QStringLiteral("Sie müssen dem Rekord einen <b>Namen</b> geben!<p>");
const QString homepageText =
    QStringLiteral("Sie müssen eine <b>Homepage</b> eingeben, um die <b>Rekorde prüfen</b> zu können!<p>");
const QString conditionQuestion = QStringLiteral(
    "Sie haben <b>keine Bedingungen</b> für den Rekord eingegeben. Somit kann dieser Rekord bei jedem Wettkampf "
    "<b>immer erzielt</b> werden.<br><br>Ist das korrekt?");
const QString tooLongName = QStringLiteral("Der <b>Name</b> des Rekords ist zu lang (höchstens 47 Zeichen)!<p>");

// Holds the page without its dialog and gives short access to its widgets. An empty setName opens
// a page for a new set, another name opens that stored set. The page borrows the database and the
// reglement of the bed, so a Page must be gone before cleanup() drops the bed; as a local of the
// test function it is.
struct Page
{
    explicit Page(RecordsBed& bed, const QString& setName = QString())
        : page(new DuvuvCustomerConfig(setName, nullptr, &bed.office.db, &bed.reglement))
    {
    }
    // Looks a widget up by its object name and its class, and gives null when no child has both.
    // The names used here must therefore stay the same as the object names set in the page.
    template <class T> T* child(const char* name) { return page->findChild<T*>(QLatin1String(name)); }
    QLineEdit* edit(const char* name) { return child<QLineEdit>(name); }
    void setType(int type)
    {
        // Selects by the data of the entry, not by its position, so the order of the combo may
        // change. In these tests 1 is continental, 2 national and 5 another kind.
        auto* combo = child<QComboBox>("typeCombo");
        combo->setCurrentIndex(combo->findData(type));
    }
    void setCondition(const QString& text) { child<MRichTextEdit>("conditionEdit")->setPlainText(text); }
    QCheckBox* cell(int combinedId)
    {
        // A box without the property reads as 0, so 0 is no usable ID to look for.
        for (QCheckBox* box : page->findChildren<QCheckBox*>()) {
            if (box->property("combinedID").toInt() == combinedId)
                return box;
        }
        // Null means that the page has no such cell; cells() relies on this to check for the
        // combinations left out.
        return nullptr;
    }

    std::unique_ptr<DuvuvCustomerConfig> page;
};

// Fills the list of set names with sets of up to 47 bytes so that it has
// this many bytes; the names added.
QStringList fillSetList(int bytes)
{
    // Counts in UTF-8 bytes with the separators, as the limit does. The list must already hold a
    // name, because each added name is reckoned with a ";" before it; the built-in sets from
    // init() see to that.
    QStringList names = DuvuvRecordsBase::getRecordList();
    int fill = bytes - names.join(QLatin1Char(';')).toUtf8().size();
    QStringList added;
    while (fill >= 5) {
        // ";" and a name; the last one takes the rest.
        const int part = fill > 48 ? 41 : fill;
        // The number has three digits, so "R000" and the ";" make 5 bytes and the rest is padding:
        // a part of 41 gives a name of 40 bytes. More than 48 left over means at least 8 remain
        // after taking 41, so the loop ends exactly at 0. With 49 bytes to fill, the parts are 41
        // and 8.
        added << QStringLiteral("R%1").arg(added.size(), 3, 10, QLatin1Char('0')) + QString(part - 5, QLatin1Char('x'));
        fill -= part;
    }
    names += added;
    // A gap of 1 to 4 bytes cannot be filled, and a negative one means the list is already too
    // long. Both give an empty result, as does a failed write, and the caller checks for that.
    if (fill != 0 || !JorvProps::setString("Record_List", names.join(QLatin1Char(';'))))
        return QStringList();
    return added;
}

// A new set of another kind, ready to be saved.
void fillNewSet(Page& p, const QString& title)
{
    // Type 5 needs neither a nation nor lists, and the condition is not empty, so save() has
    // nothing to ask and needs no queued answer.
    p.setType(5);
    p.edit("nameEdit")->setText(title);
    p.edit("homepageEdit")->setText(QStringLiteral("https://club.example.org"));
    p.setCondition(QStringLiteral("nur Hallen"));
}

// Reads through a records object of its own instead of the page, so the tests see what was stored
// and not what the widgets show.
double value(RecordsBed& bed, const QString& setName, int diszi, int ak, int gender)
{
    return DuvuvRecordsBase(setName, nullptr, &bed.office.db, nullptr).getValue(diszi, ak, gender);
}

} // namespace

// Each test function, and each row of a data table, runs between init() and cleanup() with a fresh
// prompt recorder and a fresh bed. Most tests take a snapshot with bed->stored(), drive a Page
// through its widgets, call save(), and then compare the prompts and the store with what they
// expect.
class TestDuvuvCustomerConfig : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void save_data();
    void save();
    void setListFull_data();
    void setListFull();
    void savedWholeOrNotAtAll_data();
    void savedWholeOrNotAtAll();
    void cells();
    void typeSwitchesNationAndLists();
    void typeSwitchedWhileHeld_data();
    void typeSwitchedWhileHeld();
    void iconFromNationPictures();
    void closingAsksToSave();

private:
    std::unique_ptr<PromptRecorder> prompts;
    std::unique_ptr<RecordsBed> bed;
};

void TestDuvuvCustomerConfig::init()
{
    // The recorder is made before the bed and dropped after it, so that it is there for as long as
    // the bed lives.
    prompts.reset(new PromptRecorder);
    bed.reset(new RecordsBed);
    QVERIFY(bed->open(QStringLiteral("config")));
    // Provides the sets the tests build on: SUI as a stored national set, ASIA as a continental
    // one, and a list of names that is not empty for fillSetList().
    DuvuvBuildinCustomerRecords(&bed->office.db).installBuiltinSets();
}

void TestDuvuvCustomerConfig::cleanup()
{
    bed.reset();
    prompts.reset();
}

void TestDuvuvCustomerConfig::save_data()
{
    // Each row describes one new set typed into the page and the outcome of save(). The stored
    // pairs name just the entries a row is about; others of the set are not checked.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("nation");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("homepage");
    QTest::addColumn<QString>("whitelist");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<int>("answer");          // to the condition question; 0: none asked
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("message");     // the box's text; empty: none
    QTest::addColumn<QString>("setName");     // of the stored set
    QTest::addColumn<QStringList>("stored");  // suffix=value pairs of the stored set

    const QString h = QStringLiteral("https://club.example.org");
    // A national set is stored under the code of its nation, so SUI collides with the built-in set
    // although the title is the user's own.
    QTest::newRow("existing national set") << 2 << "SUI" << "Schweiz" << h << "" << "nur Hallen" << 0 << false
                                           << existsText << "" << QStringList();
    // The whitelist is not typed: for a national set save() makes it from the chosen nation, here
    // "LIE;".
    QTest::newRow("new national set") << 2 << "LIE" << "Liechtenstein" << h << "" << "nur Hallen" << 0 << true << ""
                                      << "LIE"
                                      << QStringList{"_type=2", "_whitelist=LIE;", "_blacklist=",
                                                     "_title=Liechtenstein", "_Homepage=" + h};
    // Blanks are dropped from the set name, which is part of the storage keys, but stay in the
    // title.
    QTest::newRow("other with blanks") << 5 << "" << "Vereins Rekord 2025" << h << "" << "c" << 0 << true << ""
                                       << "VereinsRekord2025"
                                       << QStringList{"_type=5", "_title=Vereins Rekord 2025", "_whitelist="};
    // An apostrophe is stored as a backquote in the title and the homepage. The set name loses the
    // apostrophe, the semicolon and the blank; a semicolon in it would split the name in two in
    // Record_List.
    QTest::newRow("apostrophe") << 5 << "" << "Club's; Rekord" << "h'p" << "" << "c" << 0 << true << ""
                                << "ClubsRekord"
                                << QStringList{"_title=Club`s; Rekord", "_Homepage=h`p"};
    QTest::newRow("continental list") << 1 << "" << "Kontinent" << h << "MAC;JPN;" << "c" << 0 << true << ""
                                      << "Kontinent" << QStringList{"_type=1", "_whitelist=MAC;JPN;"};
    // Only ";" separates nations, so "MAC,JPN" is taken as one code and is reported as a whole.
    QTest::newRow("invalid continental list")
        << 1 << "" << "Kontinent" << h << "MAC,JPN" << "c" << 0 << false
        << " Die folgenden <b>Nationenkennzeichen</b> sind nicht gültig:<b><br> 'MAC,JPN'<br></b>Evtl. wurde in "
           "white- und black-list nicht '<b>;</b>' (Semikolon)</b> als Trennzeichen verwendet.<p>"
        << "" << QStringList();
    // Both missing entries are reported in a single box, the name first.
    QTest::newRow("empty name and homepage") << 5 << "" << "" << "" << "" << "c" << 0 << false
                                             << nameText + homepageText << "" << QStringList();
    // The question is the one prompt here: answering No ends the save without a further message.
    QTest::newRow("empty condition, No") << 5 << "" << "Ohne" << h << "" << "" << int(QMessageBox::No) << false << ""
                                         << "" << QStringList();
    QTest::newRow("empty condition, Yes") << 5 << "" << "Ohne" << h << "" << "" << int(QMessageBox::Yes) << true
                                          << "" << "Ohne" << QStringList{"_condition=", "_title=Ohne"};
    // 45 letters and an umlaut of two bytes in UTF-8 are 46 characters but 47 bytes, so the row
    // shows that bytes are counted.
    const QString name47 = QString(45, QLatin1Char('x')) + QStringLiteral("ä");
    QTest::newRow("set name of 47 bytes") << 5 << "" << name47 << h << "" << "c" << 0 << true << "" << name47
                                          << QStringList{"_title=" + name47};
    // One more letter makes 48 bytes and is refused.
    QTest::newRow("set name of 48 bytes") << 5 << "" << name47 + "y" << h << "" << "c" << 0 << false << tooLongName
                                          << "" << QStringList();
    // A national set: its set name is the nation's, whatever the title.
    const QString title1023 = QString(1021, QLatin1Char('t')) + QStringLiteral("ä");
    // 1021 letters and the umlaut make 1023 bytes, the longest text that is stored. With type 5
    // the set name would be made from this title and fail its own limit of 47 first.
    QTest::newRow("title of 1023 bytes") << 2 << "LIE" << title1023 << h << "" << "c" << 0 << true << "" << "LIE"
                                         << QStringList{"_title=" + title1023};
    const QString tooLongReason = QStringLiteral("Der Text ist mit 1024 Bytes zu lang und wird nicht gespeichert "
                                                 "(höchstens 1023 Bytes; ein Umlaut zählt zwei).");
    QTest::newRow("title of 1024 bytes") << 2 << "LIE" << title1023 + "t" << h << "" << "c" << 0 << false
                                         << "Der Eintrag <b>Name</b> kann nicht gespeichert werden: " + tooLongReason
                                         << "" << QStringList();
    QTest::newRow("homepage of 1024 bytes")
        << 5 << "" << "Lang" << "https://" + QString(1016, QLatin1Char('h')) << "" << "c" << 0 << false
        << "Der Eintrag <b>Homepage</b> kann nicht gespeichert werden: " + tooLongReason << "" << QStringList();
    // The address in h has 24 characters, so the lone low surrogate after it stands at place 25,
    // counted from one. It has no valid UTF-8 form.
    QTest::newRow("homepage with half a surrogate pair")
        << 5 << "" << "Halb" << h + QChar(0xdc00) << "" << "c" << 0 << false
        << "Der Eintrag <b>Homepage</b> kann nicht gespeichert werden: Der Text enthält an Stelle 25 ein "
           "unvollständiges Zeichen und wird nicht gespeichert."
        << "" << QStringList();
    // 1100 characters exceed the 1023 before any formatting is added, so the row does not depend
    // on how much markup the editor produces.
    QTest::newRow("condition too long")
        << 5 << "" << "Lang" << h << "" << QString(1100, QLatin1Char('c')) << 0 << false
        << "Die <b>Bedingungen</b> sind zu lang oder zu aufwendig formatiert (höchstens 1023 Zeichen einschließlich "
           "Formatierung)!"
        << "" << QStringList();
}

void TestDuvuvCustomerConfig::save()
{
    QFETCH(int, type);
    QFETCH(QString, nation);
    QFETCH(QString, title);
    QFETCH(QString, homepage);
    QFETCH(QString, whitelist);
    QFETCH(QString, condition);
    QFETCH(int, answer);
    QFETCH(bool, saved);
    QFETCH(QString, message);
    QFETCH(QString, setName);
    QFETCH(QStringList, stored);

    // Taken before the page exists, so that a write made while it is set up or filled in would
    // show up as well.
    const QMap<QString, QString> before = bed->stored();
    Page p(*bed);
    // A page for a new set counts as modified before anything is typed.
    QVERIFY(p.page->isModified());
    // The type comes first, because switching it replaces the nation lists; a whitelist typed
    // earlier would be lost.
    p.setType(type);
    if (!nation.isEmpty())
        p.child<NationSelector>("nationSelector")->setNation(nation.toUtf8().constData());
    p.edit("nameEdit")->setText(title);
    p.edit("homepageEdit")->setText(homepage);
    if (type == 1)
        p.edit("whitelistEdit")->setText(whitelist);
    p.setCondition(condition);
    // The answer has to be queued before save(), as the question is put and answered inside that
    // call.
    if (answer)
        prompts->queueAnswer(answer);

    QCOMPARE(p.page->save(), saved);
    QCOMPARE(p.page->isModified(), !saved);
    // What was typed stays to be corrected.
    QCOMPARE(p.edit("nameEdit")->text(), title);
    QCOMPARE(p.edit("homepageEdit")->text(), homepage);
    QStringList texts;
    for (const UserPrompt& prompt : qAsConst(prompts->prompts)) {
        QCOMPARE(prompt.title, QStringLiteral("Rekord config"));
        texts << prompt.text;
    }
    // The texts are expected in the order of the prompts. No row has both an answer and a message,
    // so at most one prompt is expected.
    QStringList expected;
    if (answer)
        expected << conditionQuestion;
    if (!message.isEmpty())
        expected << message;
    QCOMPARE(texts, expected);
    // No is the default button, so that pressing Enter by mistake does not store a record that can
    // be achieved at every competition.
    if (answer)
        QCOMPARE(prompts->prompts.first().defaultButton, int(QMessageBox::No));

    const QMap<QString, QString> after = bed->stored();
    // A refused save must leave the whole store as it was, not just the entries of this set.
    if (!saved) {
        QCOMPARE(after, before);
        return;
    }
    QCOMPARE(p.page->setName(), setName);
    QVERIFY(DuvuvRecordsBase::getRecordList().contains(setName));
    // A pair is split at its first "=", so the value may hold further ones. "_type=2" for the set
    // LIE checks that the key RecordLIE_type holds "2".
    for (const QString& pair : qAsConst(stored)) {
        const int eq = pair.indexOf(QLatin1Char('='));
        QCOMPARE(after.value(QStringLiteral("Record") + setName + pair.left(eq)), pair.mid(eq + 1));
    }
}

// The names of all sets are stored as one text joined by ";", which has the same limit of 1023
// bytes as other entries.
void TestDuvuvCustomerConfig::setListFull_data()
{
    QTest::addColumn<int>("listBytes");   // of the list with the new set
    QTest::addColumn<QString>("message"); // empty: saved
    QTest::newRow("the list at 1023 bytes") << 1023 << "";
    // The name stands between the Unicode isolate marks U+2068 and U+2069, which keep its writing
    // direction from affecting the sentence around it. They are part of the expected text.
    QTest::newRow("the list at 1024 bytes")
        << 1024
        << "In der Liste der Rekorde ist für '\u2068Neu\u2069' kein Platz mehr: die Namen aller Rekorde hätten zusammen 1024 "
           "Bytes, höchstens 1023 sind möglich. Bitte löschen Sie zuerst einen nicht mehr benötigten Rekord.";
}

void TestDuvuvCustomerConfig::setListFull()
{
    QFETCH(int, listBytes);
    QFETCH(QString, message);
    // Leaves room for the new name and its separator: filled to 1019 bytes the list reaches 1023
    // with ";Neu", filled to 1020 it would reach 1024.
    const QStringList fillers = fillSetList(listBytes - 4); // ";Neu"
    QVERIFY(!fillers.isEmpty());
    // Taken after the filling, so the later comparison includes the fillers.
    const QMap<QString, QString> before = bed->stored();
    Page p(*bed);
    fillNewSet(p, QStringLiteral("Neu"));

    QCOMPARE(p.page->save(), message.isEmpty());
    if (message.isEmpty()) {
        QVERIFY(prompts->prompts.isEmpty());
        QCOMPARE(JorvProps::getString("Record_List").toUtf8().size(), 1023);
        QVERIFY(DuvuvRecordsBase::getRecordList().endsWith(QStringLiteral("Neu")));
        return;
    }
    QCOMPARE(prompts->prompts.size(), 1);
    QCOMPARE(prompts->prompts[0].text, message);
    QCOMPARE(prompts->prompts[0].title, QStringLiteral("Rekord config"));
    QCOMPARE(prompts->prompts[0].icon, int(QMessageBox::Critical));
    // Nothing of the set stored; the page still holds a new set.
    QCOMPARE(bed->stored(), before);
    QVERIFY(p.page->isModified());
    QCOMPARE(p.page->setName(), QString());

    // With a set deleted the same page saves it.
    DuvuvRecordsBase::removeFromRecordList(fillers.first());
    // A filler takes at least 5 bytes with its separator and ";Neu" needs 4, so the list ends at
    // 1020 - 5 + 4 = 1019 bytes or fewer.
    QVERIFY(p.page->save());
    QCOMPARE(p.page->setName(), QStringLiteral("Neu"));
    QVERIFY(DuvuvRecordsBase::getRecordList().contains(QStringLiteral("Neu")));
    QCOMPARE(bed->stored().value(QStringLiteral("RecordNeu_title")), QStringLiteral("Neu"));
}

void TestDuvuvCustomerConfig::savedWholeOrNotAtAll_data()
{
    // The two locks stop the save at different points. Beside a reader SQLite lets the page write
    // inside its transaction and refuses the commit; beside a writer the page cannot start writing
    // at all. In both cases nothing may remain of the set.
    QTest::addColumn<int>("kind");
    QTest::newRow("a reader: the commit is refused") << int(LockHolder::Shared);
    QTest::newRow("a writer: the savepoint is refused") << int(LockHolder::Reserved);
}

void TestDuvuvCustomerConfig::savedWholeOrNotAtAll()
{
    QFETCH(int, kind);
    const QMap<QString, QString> before = bed->stored();
    Page p(*bed);
    fillNewSet(p, QStringLiteral("Neu"));
    {
        // The lock lasts until the end of this block, so the checks on the store and the second
        // save() below run with the file free.
        LockHolder other(bed->office.db.fileName, LockHolder::Kind(kind));
        QVERIFY(other.took());
        QVERIFY(!p.page->save());
        // A failed save has to close its transaction, or the next save() would run inside the one
        // left over.
        QVERIFY(!bed->office.db.inTransaction());
    }
    QCOMPARE(prompts->prompts.size(), 1);
    QCOMPARE(prompts->prompts[0].text,
             QStringLiteral("Der Rekord wurde <b>nicht gespeichert</b>.<br><br>") + JorvDB::heldText());
    QCOMPARE(bed->stored(), before);
    QVERIFY(p.page->isModified());
    QCOMPARE(p.page->setName(), QString());

    // Once the file is free, the same page saves the new set whole.
    QVERIFY(p.page->save());
    QCOMPARE(p.page->setName(), QStringLiteral("Neu"));
    const QMap<QString, QString> after = bed->stored();
    QCOMPARE(after.value(QStringLiteral("RecordNeu_title")), QStringLiteral("Neu"));
    // One of the set's value entries. Together with the title and the list name it shows that all
    // parts of the set arrived.
    QCOMPARE(after.value(QStringLiteral("RecordNeu_171")), QStringLiteral("1000"));
    QVERIFY(DuvuvRecordsBase::getRecordList().contains(QStringLiteral("Neu")));
}

void TestDuvuvCustomerConfig::cells()
{
    // 1er elite women of the built-in Swiss set.
    const int diszi = 1, ak = 7, gender = 2;
    // Mind the order of arguments: makeCombinedID() takes the gender before the class, setValue()
    // and getValue() take the class before the gender.
    const int id = makeCombinedID(diszi, gender, ak);
    // A value unlike the 10 that a newly checked cell gets, so the two can be told apart below.
    DuvuvRecordsBase(QStringLiteral("SUI"), nullptr, &bed->office.db, nullptr).setValue(diszi, ak, gender, 183.37);
    const QString condition = DuvuvRecordsBase(QStringLiteral("SUI"), nullptr, &bed->office.db, nullptr).getCondition();
    {
        Page p(*bed, QStringLiteral("SUI"));
        QVERIFY(!p.page->isModified());
        QVERIFY(p.cell(id)->isChecked());
        // No cells for the pupils' classes nor for the 6er women.
        QVERIFY(!p.cell(makeCombinedID(1, 2, 3)));
        QVERIFY(!p.cell(makeCombinedID(6, 2, 7)));
        // The men's cell of the same discipline and class exists, so the missing one above is due
        // to the gender.
        QVERIFY(p.cell(makeCombinedID(6, 1, 7)));
        // The long formatted conditions of the set are kept as they are.
        QVERIFY(p.page->save());
        // Makes sure that the comparison below really concerns a long text.
        QVERIFY(condition.size() > 500);
        QCOMPARE(p.page->getCondition(), condition);
        // The save without edits kept the value. The 0.001 must be added, because QCOMPARE allows
        // doubles only a tiny relative difference.
        QCOMPARE(value(*bed, QStringLiteral("SUI"), diszi, ak, gender), 183.37 + 0.001);
        p.cell(id)->setChecked(false);
        QVERIFY(p.page->isModified());
        QVERIFY(p.page->save());
    }
    // Values read back carry the accessor's 0.001.
    QCOMPARE(value(*bed, QStringLiteral("SUI"), diszi, ak, gender), 0.001);
    // A new page has to find the cell switched off from the stored value alone, as the first page
    // is gone.
    Page p(*bed, QStringLiteral("SUI"));
    QVERIFY(!p.cell(id)->isChecked());
    p.cell(id)->setChecked(true);
    QVERIFY(p.page->save());
    // Switching the cell on again starts at 10; the earlier 183.37 does not come back.
    QCOMPARE(value(*bed, QStringLiteral("SUI"), diszi, ak, gender), 10.001);
}

void TestDuvuvCustomerConfig::typeSwitchesNationAndLists()
{
    Page p(*bed, QStringLiteral("ASIA"));
    auto* nationRow = p.child<QWidget>("nationRow");
    auto* listBox = p.child<QWidget>("listBox");
    QVERIFY(!p.page->isModified());
    QVERIFY(!nationRow->isEnabled());
    QVERIFY(listBox->isEnabled());
    QCOMPARE(p.edit("whitelistEdit")->text(), QStringLiteral("MAC;JPN;HKG;"));
    QCOMPARE(p.edit("blacklistEdit")->text(), QStringLiteral("GER;SUI;AUT;CZE;SVK;HUN;"));
    // An edit that is not saved, to tell apart below whether the lists come from the store or from
    // the widget.
    p.edit("whitelistEdit")->setText(QStringLiteral("CHN;"));

    p.setType(2);
    QVERIFY(p.page->isModified());
    QVERIFY(nationRow->isEnabled());
    QVERIFY(!listBox->isEnabled());
    // Leaving the continental type empties both lists, so a set of another type does not carry
    // them along.
    QVERIFY(p.edit("whitelistEdit")->text().isEmpty());
    QVERIFY(p.edit("blacklistEdit")->text().isEmpty());

    p.setType(5);
    QVERIFY(!nationRow->isEnabled());
    QVERIFY(!listBox->isEnabled());

    // Back to continental: the stored lists replace the unsaved edit.
    p.setType(1);
    QVERIFY(listBox->isEnabled());
    QCOMPARE(p.edit("whitelistEdit")->text(), QStringLiteral("MAC;JPN;HKG;"));

    // A national set shows its nation.
    Page sui(*bed, QStringLiteral("SUI"));
    QCOMPARE(sui.child<NationSelector>("nationSelector")->currentText(), QStringLiteral("SUI"));
    QVERIFY(sui.child<QWidget>("nationRow")->isEnabled());
}

void TestDuvuvCustomerConfig::typeSwitchedWhileHeld_data()
{
    QTest::addColumn<bool>("held");   // another program holds the file while the type is switched
    QTest::newRow("file free") << false;
    QTest::newRow("held") << true;
}

// The continental type chosen again shows the nation lists stored when the
// page was made, also while another program holds the file: no empty lists
// a save would store over them.
void TestDuvuvCustomerConfig::typeSwitchedWhileHeld()
{
    QFETCH(bool, held);
    // The page is made while the file is still free, so it can read its lists; the lock is taken
    // afterwards.
    Page p(*bed, QStringLiteral("ASIA"));
    DebugLog log;
    {
        // An exclusive lock in SQLite keeps readers out too, so a switch of type that read the
        // lists from the file would get nothing.
        const auto other = otherProgram(bed->office.db.fileName, held ? QStringLiteral("exclusive") : QString());
        if (other)
            QVERIFY(other->took());
        p.setType(2);
        p.setType(1);
    }
    QCOMPARE(p.edit("whitelistEdit")->text(), QStringLiteral("MAC;JPN;HKG;"));
    QCOMPARE(p.edit("blacklistEdit")->text(), QStringLiteral("GER;SUI;AUT;CZE;SVK;HUN;"));
    // Correct lists are not enough: the switch must not have tried a read outside a read
    // transaction either. Comparing with an empty list prints the offending lines when it fails.
    QCOMPARE(log.lines(QtWarningMsg).filter(QStringLiteral("not read outside a read")), QStringList());
}

void TestDuvuvCustomerConfig::iconFromNationPictures()
{
    QVERIFY(QDir().mkpath(QStringLiteral("LOGOS/Nationen")));
    // Has the base name of the nation but is no picture, so the search for the icon must pass over
    // it.
    QVERIFY(writeTestFile(QStringLiteral("LOGOS/Nationen/LIE.txt"), "no picture"));
    // 64 by 40 is twice the size expected in the label, so the check for 32 by 20 shows that the
    // picture is scaled and keeps its proportions.
    QImage flag(64, 40, QImage::Format_RGB32);
    flag.fill(Qt::red);
    QVERIFY(flag.save(QStringLiteral("LOGOS/Nationen/LIE.png")));
    Page p(*bed);
    p.setType(2);
    // Choosing the nation is what fills in the icon; nothing is typed into iconEdit.
    p.child<NationSelector>("nationSelector")->setNation("LIE");
    // The page joins the folder and the file name with the separator of the platform, so the
    // expected path is built the same way.
    QCOMPARE(p.edit("iconEdit")->text(), QStringLiteral("LOGOS/Nationen") + QDir::separator() + "LIE.png");
    const QPixmap shown = p.child<QLabel>("iconLabel")->pixmap(Qt::ReturnByValue);
    QCOMPARE(shown.size(), QSize(32, 20));

    // A picture chosen through the open-file prompt, which starts at the
    // icon text; a cancelled choice keeps the text.
    QVERIFY(flag.save(QStringLiteral("club.png")));
    // Drops earlier prompts, so that the count and first() below refer to the file prompt.
    prompts->prompts.clear();
    prompts->queueAnswer(QMessageBox::Ok, QStringLiteral("club.png"));
    p.page->browseIcon();
    QCOMPARE(prompts->prompts.size(), 1);
    QCOMPARE(prompts->prompts.first().kind, UserPrompt::OpenFile);
    QCOMPARE(prompts->prompts.first().title, QStringLiteral("Auswahl des Icons"));
    QCOMPARE(prompts->prompts.first().directory, QStringLiteral("LOGOS/Nationen") + QDir::separator() + "LIE.png");
    QCOMPARE(p.edit("iconEdit")->text(), QStringLiteral("club.png"));
    // No answer is queued this time, which the recorder treats as a cancelled choice.
    p.page->browseIcon();
    QCOMPARE(p.edit("iconEdit")->text(), QStringLiteral("club.png"));
}

void TestDuvuvCustomerConfig::closingAsksToSave()
{
    // Has no parent and is not deleted here: the dialog deletes itself once it has closed, which
    // the guarded pointer lets the test observe.
    auto* dialog = new DuvuvCustomerRecordsConfig(nullptr, &bed->office.db, &bed->reglement, QStringLiteral("SUI"));
    QPointer<DuvuvCustomerRecordsConfig> alive(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Rekord Konfiguration"));
    QVERIFY(!dialog->modified());
    // The title has to differ from the built-in one, since setting an equal text would change
    // nothing.
    dialog->configPage()->findChild<QLineEdit*>(QStringLiteral("nameEdit"))->setText(QStringLiteral("Schweiz"));
    QVERIFY(dialog->modified());
    dialog->show();
    // Abort answers the save question by going back to the dialog, so close() must leave it alive
    // and visible with its edit.
    prompts->queueAnswer(QMessageBox::Abort);
    dialog->close();
    QVERIFY(!prompts->prompts.isEmpty());
    QVERIFY(alive);
    QVERIFY(dialog->isVisible());
    // Saved, it closes without a question.
    QVERIFY(dialog->save());
    QCOMPARE(DuvuvRecordsBase(QStringLiteral("SUI"), nullptr, &bed->office.db, nullptr).getTitle(),
             QStringLiteral("Schweiz"));
    // The count is compared before and after, as the recorder still holds the question from the
    // first close().
    const int asked = prompts->prompts.size();
    dialog->close();
    QCOMPARE(prompts->prompts.size(), asked);
    // The deletion happens later, in the event loop, so the check has to wait and process events
    // instead of looking once.
    QTRY_VERIFY(!alive);
}

JORV_TEST_MAIN(TestDuvuvCustomerConfig)

} // namespace tst_duvuvcustomerconfig
#include "tst_duvuvcustomerconfig.moc"
