// One record set in the property store and as a tab: the key names, the
// rounding of values and the category rules, a set without keys, the list
// of set names, the outdated rule, the names of web reply lines, the tab
// built offscreen (cells, editing, values typed with a comma or a point
// under any system language and kept through the window hidden or
// minimized, labels, buttons), the homepage and the opening of documents.
#include "core/helpers.h"
#include "core/jorvprops.h"
#include "decimaltyping.h"
#include "frame/jorvdecimalbox.h"
#include "records/duvuvrecordsbase.h"
#include "recordsbed.h"
#include "testsupport.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include "testmain.h"

#include <functional>
#include <memory>

namespace tst_duvuvrecordsbase {

namespace {

using SetAction = std::function<void(DuvuvRecordsBase&)>;

// Despite its name it finds the text anywhere in a label. It has to, because an old check date
// stands behind "<font color=\"red\"><b>". The first match wins; null means that no label holds
// the text, which some tests want to see.
QLabel* labelStarting(QWidget& tab, const QString& text)
{
    for (QLabel* label : tab.findChildren<QLabel*>()) {
        if (label->text().contains(text))
            return label;
    }
    return nullptr;
}

// Compares the whole caption, and returns null where the tab has no such button. The tests use
// that to show that a button was left out.
QPushButton* button(QWidget& tab, const QString& text)
{
    for (QPushButton* b : tab.findChildren<QPushButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// Zero for today, negative for a day ahead.
int daysAgo(const QDate& date)
{
    return int(date.daysTo(QDate::currentDate()));
}

} // namespace

} // namespace tst_duvuvrecordsbase

// Has to stand at global scope, outside the namespace, so that SetAction can be a column of the
// key table.
Q_DECLARE_METATYPE(tst_duvuvrecordsbase::SetAction)

namespace tst_duvuvrecordsbase {

// Each test function, and each row of a table, gets a new bed and with it an empty property store.
// Tests that compare the whole store, such as keyNames and setWithoutKeys, depend on this.
class TestDuvuvRecordsBase : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keyNames_data();
    void keyNames();
    void values_data();
    void values();
    void categoryRules();
    void setWithoutKeys();
    void longSetName();
    void recordList();
    void textsStoredExactlyOrRefused_data();
    void textsStoredExactlyOrRefused();
    void recordListFull();
    void outdated_data();
    void outdated();
    void configurable_data();
    void configurable();
    void replyNames_data();
    void replyNames();

    void tabCells();
    void dateLabels_data();
    void dateLabels();
    void editingStoresValueAndDate();
    void typedValue_data();
    void typedValue();
    void typedValueThroughTheWindow_data();
    void typedValueThroughTheWindow();
    void tabButtons();
    void homepage();
    void openDocument_data();
    void openDocument();

private:
    std::unique_ptr<DuvuvRecordsBase> shownWithRecordAt150();

    // Made in init and deleted in cleanup. The sets of a test hold a pointer to its database, so
    // they are locals that end before cleanup runs.
    RecordsBed* bed = nullptr;
};

void TestDuvuvRecordsBase::init()
{
    bed = new RecordsBed;
    QVERIFY(bed->open(QStringLiteral("records")));
}

void TestDuvuvRecordsBase::cleanup()
{
    delete bed;
    bed = nullptr;
}

// A value key is "Record", the set name, an underscore and three digits for discipline, category
// and gender: setValue(1, 7, 1) writes RecordUCI_171. The other keys carry a word instead, whose
// spelling counts: Homepage and UpdateURL have capitals, the rest are lower case. Changing one
// would cut existing data off from its set.
void TestDuvuvRecordsBase::keyNames_data()
{
    QTest::addColumn<SetAction>("action");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("elite open 1er") << SetAction([](DuvuvRecordsBase& s) { s.setValue(1, 7, 1, 216.4); })
                                    << "RecordUCI_171" << "21640";
    QTest::newRow("junior women 2er") << SetAction([](DuvuvRecordsBase& s) { s.setValue(2, 6, 2, 130.75); })
                                      << "RecordUCI_262" << "13075";
    QTest::newRow("title") << SetAction([](DuvuvRecordsBase& s) { s.setTitle(QStringLiteral("Welt")); })
                           << "RecordUCI_title" << "Welt";
    QTest::newRow("type") << SetAction([](DuvuvRecordsBase& s) { s.setType(2); }) << "RecordUCI_type" << "2";
    QTest::newRow("condition") << SetAction([](DuvuvRecordsBase& s) { s.setCondition(QStringLiteral("<b>c</b>")); })
                               << "RecordUCI_condition" << "<b>c</b>";
    QTest::newRow("approval") << SetAction([](DuvuvRecordsBase& s) { s.setApproval(QStringLiteral("a.pdf")); })
                              << "RecordUCI_approval" << "a.pdf";
    QTest::newRow("homepage") << SetAction([](DuvuvRecordsBase& s) { s.setHomepage(QStringLiteral("http://h")); })
                              << "RecordUCI_Homepage" << "http://h";
    QTest::newRow("update") << SetAction([](DuvuvRecordsBase& s) { s.setUpdateURL(QStringLiteral("http://u")); })
                            << "RecordUCI_UpdateURL" << "http://u";
    QTest::newRow("icon") << SetAction([](DuvuvRecordsBase& s) { s.setIconFile(QStringLiteral("i.png")); })
                          << "RecordUCI_icon" << "i.png";
    QTest::newRow("white") << SetAction([](DuvuvRecordsBase& s) { s.setWhitelist(QStringLiteral("SUI;")); })
                           << "RecordUCI_whitelist" << "SUI;";
    QTest::newRow("black") << SetAction([](DuvuvRecordsBase& s) { s.setBlacklist(QStringLiteral(";KOR")); })
                           << "RecordUCI_blacklist" << ";KOR";
    // Dates are stored as days since 2000-01-01, so January 11 of that year is 10. For the visit
    // on 2024-04-23 this gives 8879.
    QTest::newRow("updated") << SetAction([](DuvuvRecordsBase& s) {
        const QDate d(2000, 1, 11);
        s.setDate(true, &d);
    }) << "RecordUCI_updated" << "10";
    QTest::newRow("visited") << SetAction([](DuvuvRecordsBase& s) {
        const QDate d(2024, 4, 23);
        s.setDate(false, &d);
    }) << "RecordUCI_visited" << QString::number(QDate(2000, 1, 1).daysTo(QDate(2024, 4, 23)));
}

void TestDuvuvRecordsBase::keyNames()
{
    QFETCH(SetAction, action);
    QFETCH(QString, key);
    QFETCH(QString, value);

    DuvuvRecordsBase set(QStringLiteral("UCI"), nullptr, &bed->office.db, nullptr);
    action(set);
    const QMap<QString, QString> stored = bed->stored();
    // Compares the whole list of keys, so the action must write this one key and nothing beside
    // it, and making the set must write nothing.
    QCOMPARE(stored.keys(), QStringList{key});
    QCOMPARE(stored.value(key), value);
}

// Written values are rounded to hundredths: 149.997 becomes 15000, where cutting would give 14999.
// Reading adds a thousandth, so 15000 comes back as 150.001. A zero keeps its key, with "0", and
// reads as 0.001, which tells it from a category without a key at 10.001.
void TestDuvuvRecordsBase::values_data()
{
    QTest::addColumn<double>("written");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<double>("read");

    QTest::newRow("150.004") << 150.004 << "15000" << 150.001;
    QTest::newRow("149.997 rounds up") << 149.997 << "15000" << 150.001;
    QTest::newRow("183.37") << 183.37 << "18337" << 183.371;
    QTest::newRow("0 removes") << 0.0 << "0" << 0.001;
}

void TestDuvuvRecordsBase::values()
{
    QFETCH(double, written);
    QFETCH(QString, stored);
    QFETCH(double, read);

    DuvuvRecordsBase set(QStringLiteral("S"), nullptr, &bed->office.db, nullptr);
    set.setValue(4, 6, 1, written);
    QCOMPARE(bed->stored().value(QStringLiteral("RecordS_461")), stored);
    // Compared with a tolerance, since sums of decimal fractions are not exact in a double.
    QVERIFY(qAbs(set.getValue(4, 6, 1) - read) < 1e-9);
}

void TestDuvuvRecordsBase::categoryRules()
{
    DuvuvRecordsBase set(QStringLiteral("S"), nullptr, &bed->office.db, nullptr);
    // Categories run from 5 to 7. Outside them nothing is written, and reading gives exactly 0.0,
    // neither the 10.001 of an empty category nor the 0.001 of a stored zero.
    set.setValue(1, 4, 1, 99);
    set.setValue(1, 8, 1, 99);
    QVERIFY(bed->stored().isEmpty());
    QCOMPARE(set.getValue(1, 4, 1), 0.0);
    QCOMPARE(set.getValue(1, 8, 1), 0.0);

    // No women's value of the 6er disciplines is ever read, yet one is
    // written.
    set.setValue(6, 7, 2, 120);
    set.setValue(7, 5, 2, 120);
    QCOMPARE(bed->stored().value(QStringLiteral("RecordS_672")), QStringLiteral("12000"));
    QCOMPARE(bed->stored().value(QStringLiteral("RecordS_752")), QStringLiteral("12000"));
    QCOMPARE(set.getValue(6, 7, 2), 0.0);
    QCOMPARE(set.getValue(7, 5, 2), 0.0);
    // Writing the women's value has not touched the open one, which still has no key and reads as
    // the default.
    QVERIFY(qAbs(set.getValue(6, 7, 1) - 10.001) < 1e-9);
}

// A name without keys is usable at once: type 5, both dates at day zero, every category at 10.00.
// The last check matters for sets that are merely looked at: reading must not write these
// defaults.
void TestDuvuvRecordsBase::setWithoutKeys()
{
    DuvuvRecordsBase set(QStringLiteral("Neu"), nullptr, &bed->office.db, nullptr);
    QCOMPARE(set.getTitle(), QString());
    QCOMPARE(set.getType(), 5);
    QCOMPARE(set.getDate(true), QDate(2000, 1, 1));
    QCOMPARE(set.getDate(false), QDate(2000, 1, 1));
    QVERIFY(set.isConfigurable());
    for (int ak = 5; ak <= 7; ++ak)
        QVERIFY(qAbs(set.getValue(2, ak, 2) - 10.001) < 1e-9);
    QVERIFY(bed->stored().isEmpty());
}

void TestDuvuvRecordsBase::longSetName()
{
    // "Record" + 47 bytes + "_whitelist" is the longest key of 63 bytes.
    const QString fits(47, QLatin1Char('n'));
    DuvuvRecordsBase longest(fits, nullptr, &bed->office.db, nullptr);
    // The white list is taken because its key has one of the longest endings; if it fits, the
    // shorter keys of this set fit too.
    longest.setWhitelist(QStringLiteral("SUI"));
    QCOMPARE(longest.getWhitelist(), QStringLiteral("SUI"));

    // 46 characters and one umlaut of two bytes: 48 bytes.
    const QString tooLong = QString(46, QLatin1Char('n')) + QStringLiteral("ä");
    DuvuvRecordsBase set(tooLong, nullptr, &bed->office.db, nullptr);
    DebugLog log;
    // The limit is on the name and not on the single key: the title key would have just 60 bytes,
    // 6 + 48 + 6, and is refused all the same. So a set cannot end up with some settings stored
    // and others not.
    QVERIFY(!set.setTitle(QStringLiteral("Titel")));
    QCOMPARE(JorvProps::lastError(),
             QStringLiteral("Der Name des Rekords ist für seine Einstellungen zu lang (höchstens 47 Bytes)."));
    QVERIFY(!set.setValue(1, 7, 1, 150));
    const QDate date(2024, 1, 1);
    // The refused date is seen in the log and in the unchanged store. The reads below give the
    // defaults of a set without keys.
    set.setDate(true, &date);
    QCOMPARE(bed->stored().size(), 1); // the longest name's white list
    QVERIFY(log.lines().join(QLatin1Char('\n')).contains(QLatin1String("too long")));
    QCOMPARE(set.getTitle(), QString());
    QCOMPARE(set.getDate(true), QDate(2000, 1, 1));
}

void TestDuvuvRecordsBase::recordList()
{
    // The raw text has an empty start, an empty entry and a double name. Reading drops all three
    // and keeps the order of first appearance.
    JorvProps::setString("Record_List", QStringLiteral(";UCI;;WB;UCI"));
    QCOMPARE(DuvuvRecordsBase::getRecordList(), (QStringList{"UCI", "WB"}));

    // WB is listed already and is not added twice. The text checked below shows that the cleaned
    // list is what gets written back.
    DuvuvRecordsBase::addToRecordList(QStringLiteral("WB"));
    DuvuvRecordsBase::addToRecordList(QStringLiteral("SUI"));
    QCOMPARE(JorvProps::getString("Record_List"), QStringLiteral("UCI;WB;SUI"));

    DuvuvRecordsBase set(QStringLiteral("WB"), nullptr, &bed->office.db, nullptr);
    set.setTitle(QStringLiteral("WB"));
    set.setValue(1, 7, 1, 200);
    // Names are case-sensitive here, so "wb" removes nothing.
    DuvuvRecordsBase::removeFromRecordList(QStringLiteral("wb"));
    QCOMPARE(DuvuvRecordsBase::getRecordList(), (QStringList{"UCI", "WB", "SUI"}));
    DuvuvRecordsBase::removeFromRecordList(QStringLiteral("WB"));
    QCOMPARE(JorvProps::getString("Record_List"), QStringLiteral("UCI;SUI"));
    // Removing takes the name off the list and no more. Title and values stay in the store, and
    // adding the name again would bring the set back with them.
    QCOMPARE(set.getTitle(), QStringLiteral("WB"));
    QCOMPARE(bed->stored().value(QStringLiteral("RecordWB_171")), QStringLiteral("20000"));
}

void TestDuvuvRecordsBase::textsStoredExactlyOrRefused_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("reason"); // empty: stored
    // With the two bytes of the umlaut 1021 characters make exactly 1023 bytes, the longest text
    // accepted; one more character makes 1024. The limit counts bytes, not characters.
    const QString c1021(1021, QLatin1Char('c'));
    QTest::newRow("1023 bytes") << c1021 + "ä" << "";
    QTest::newRow("1024 bytes") << c1021 + "cä"
                                << "Der Text ist mit 1024 Bytes zu lang und wird nicht gespeichert (höchstens 1023 "
                                   "Bytes; ein Umlaut zählt zwei).";
    QTest::newRow("a NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b")
                           << "Der Text enthält ein Nullzeichen und wird nicht gespeichert.";
}

void TestDuvuvRecordsBase::textsStoredExactlyOrRefused()
{
    QFETCH(QString, value);
    QFETCH(QString, reason);
    DuvuvRecordsBase set(QStringLiteral("S"), nullptr, &bed->office.db, nullptr);
    // An older value is stored first to show that a refused text neither replaces nor shortens it.
    QVERIFY(set.setCondition(QStringLiteral("alt")));
    QCOMPARE(set.setCondition(value), reason.isEmpty());
    if (!reason.isEmpty())
        QCOMPARE(JorvProps::lastError(), reason);
    QCOMPARE(set.getCondition(), reason.isEmpty() ? value : QStringLiteral("alt"));
}

void TestDuvuvRecordsBase::recordListFull()
{
    // 21 names of 47 bytes and one of 15: 1023 bytes with their separators.
    QStringList names;
    // Pads the number with "n" to 47 characters, which gives 21 different names of the longest
    // permitted size. The sum is 21 * 47 + 21 separators + 15 = 1023.
    for (int i = 0; i < 21; ++i)
        names << QStringLiteral("%1").arg(i, 47, 10, QLatin1Char('n'));
    QVERIFY(JorvProps::setString("Record_List", names.join(QLatin1Char(';'))));
    // Asks beforehand whether a name would still fit, and an empty answer means yes. Asking
    // changes nothing: the list compared further down holds neither of the two names asked for.
    QCOMPARE(DuvuvRecordsBase::recordListRefusal(QString(15, QLatin1Char('x'))), QString());
    const QString refusal = DuvuvRecordsBase::recordListRefusal(QString(16, QLatin1Char('x')));
    QCOMPARE(refusal, QStringLiteral("In der Liste der Rekorde ist für '\u2068%1\u2069' kein Platz mehr: die Namen aller Rekorde "
                                     "hätten zusammen 1024 Bytes, höchstens 1023 sind möglich. Bitte löschen Sie "
                                     "zuerst einen nicht mehr benötigten Rekord.")
                          .arg(QString(16, QLatin1Char('x'))));

    QVERIFY(!DuvuvRecordsBase::addToRecordList(QString(16, QLatin1Char('x'))));
    QCOMPARE(JorvProps::lastError(), refusal);
    QCOMPARE(DuvuvRecordsBase::getRecordList(), names);
    // A name listed already takes no room.
    QVERIFY(DuvuvRecordsBase::addToRecordList(names.first()));
    QVERIFY(DuvuvRecordsBase::addToRecordList(QString(15, QLatin1Char('x'))));
    QCOMPARE(JorvProps::getString("Record_List").toUtf8().size(), 1023);
    // The list is exactly full now. Even one letter needs a separator as well and would bring it
    // to 1025 bytes.
    QVERIFY(!DuvuvRecordsBase::addToRecordList(QStringLiteral("y")));
}

// The younger of the two dates counts, and 14 days are still in time. Visited 15 and updated 14
// days before is current; with both at 15 the set is outdated.
void TestDuvuvRecordsBase::outdated_data()
{
    QTest::addColumn<int>("visitedBefore");
    QTest::addColumn<int>("updatedBefore");
    QTest::addColumn<bool>("outdated");

    QTest::newRow("visited 14 days, values a year") << 14 << 365 << false;
    QTest::newRow("updated 14 days, visited a year") << 365 << 14 << false;
    QTest::newRow("both 15 days") << 15 << 15 << true;
    QTest::newRow("visited 15, updated 14") << 15 << 14 << false;
    QTest::newRow("both today") << 0 << 0 << false;
}

void TestDuvuvRecordsBase::outdated()
{
    QFETCH(int, visitedBefore);
    QFETCH(int, updatedBefore);
    QFETCH(bool, outdated);

    // A fixed day, so the result does not depend on when the test runs.
    const QDate reference(2025, 6, 30);
    DuvuvRecordsBase set(QStringLiteral("S"), nullptr, &bed->office.db, nullptr);
    const QDate visited = reference.addDays(-visitedBefore);
    const QDate updated = reference.addDays(-updatedBefore);
    set.setDate(false, &visited);
    set.setDate(true, &updated);
    QCOMPARE(set.getDate(false), visited);
    QCOMPARE(set.getDate(true), updated);
    QCOMPARE(set.isOutdated(reference), outdated);
    // Day differences to an invalid date are 0.
    QVERIFY(!set.isOutdated(QDate()));
}

void TestDuvuvRecordsBase::configurable_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("configurable");
    // Types 1, 2 and 5 can be configured, 0, 3 and 4 cannot. A set without a type key reads as 5
    // and is configurable too.
    for (int type = 0; type <= 5; ++type)
        QTest::addRow("type %d", type) << type << (type != 0 && type != 3 && type != 4);
}

void TestDuvuvRecordsBase::configurable()
{
    QFETCH(int, type);
    QFETCH(bool, configurable);
    DuvuvRecordsBase set(QStringLiteral("S"), nullptr, &bed->office.db, nullptr);
    set.setType(type);
    QCOMPARE(set.isConfigurable(), configurable);
}

// Discipline, category and gender are read from the same name by three functions with rules of
// their own, so one name can match in one and miss in another. What fits nothing gives discipline
// 0, category 5 and gender 1.
void TestDuvuvRecordsBase::replyNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("diszi");
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("gender");

    QTest::newRow("1er women") << "1er Frauen" << 1 << 7 << 2;
    QTest::newRow("2er juniors") << "2er Junioren" << 2 << 6 << 1;
    QTest::newRow("2er junior women") << "2er Juniorinnen" << 2 << 6 << 2;
    QTest::newRow("4er Kunst open") << "4er Kunst Offen" << 4 << 5 << 1;
    // Einrad raises the discipline by one, 4 to 5 and 6 to 7, in whatever case it is written.
    // Without that word the 4er stays at 4 and the 6er at 6.
    QTest::newRow("4er Einrad elite") << "4er Einrad Elite" << 5 << 7 << 1;
    QTest::newRow("4er einrad lower case") << "4er einrad" << 5 << 5 << 1;
    QTest::newRow("6er Kunst") << "6er Kunst elite" << 6 << 7 << 1;
    QTest::newRow("6er EINRAD") << "6er EINRAD U19" << 7 << 6 << 1;
    QTest::newRow("Männer by ner") << "1er Männer" << 1 << 7 << 1;
    // Case counts for this word: "Männer" gives category 7, "MÄNNER" falls back to 5. The same
    // holds for U19 and u19 in the next row.
    QTest::newRow("NER other case") << "1er MÄNNER" << 1 << 5 << 1;
    QTest::newRow("u19 other case") << "1er u19" << 1 << 5 << 1;
    // Category and gender differ on the same word: FRAUEN in capitals is still category 7, but the
    // gender needs the exact spelling and stays 1.
    QTest::newRow("frauen any case") << "1er FRAUEN" << 1 << 7 << 1;
    QTest::newRow("Weiblich") << "2er weiblich" << 2 << 5 << 2;
    QTest::newRow("Schülerinnen") << "1er Schülerinnen" << 1 << 5 << 2;
    QTest::newRow("INNEN other case") << "1er SCHÜLERINNEN" << 1 << 5 << 1;
    // The discipline is taken from the start of the name and nowhere else, and "1ER" in the next
    // row shows that its case counts. The 0 marks a line without a known discipline.
    QTest::newRow("discipline not first") << "Schüler 1er" << 0 << 5 << 1;
    QTest::newRow("prefix case") << "1ER Elite" << 0 << 7 << 1;
}

void TestDuvuvRecordsBase::replyNames()
{
    QFETCH(QString, name);
    QFETCH(int, diszi);
    QFETCH(int, category);
    QFETCH(int, gender);
    QCOMPARE(DuvuvRecordsBase::disciplineFromName(name), diszi);
    QCOMPARE(DuvuvRecordsBase::categoryFromName(name), category);
    QCOMPARE(DuvuvRecordsBase::genderFromName(name), gender);
}

void TestDuvuvRecordsBase::tabCells()
{
    DuvuvRecordsBase set(QStringLiteral("Neu"), nullptr, &bed->office.db, nullptr);
    // The zero removes the cell from the tab and has to be written before buildTab, which decides
    // on the cells. Other categories have no key and still get a cell, at 10.00.
    set.setValue(2, 6, 1, 0);
    set.buildTab();

    QSet<int> ids;
    const QList<JorvDecimalBox*> boxes = set.findChildren<JorvDecimalBox*>();
    for (JorvDecimalBox* box : boxes) {
        int diszi = 0;
        int gender = 0;
        int ak = 0;
        // The ID holds discipline, gender and category in this order, while setValue and the keys
        // put the category before the gender. The junior cell written as (2, 6, 1) is therefore
        // makeCombinedID(2, 1, 6).
        QVERIFY(splitCombinedID(diszi, gender, ak, box->property("combinedID").toInt()));
        QVERIFY(ak >= 5 && ak <= 7);
        QVERIFY(!((diszi == 6 || diszi == 7) && gender == 2));
        QCOMPARE(box->minimum(), 10.0);
        QCOMPARE(box->maximum(), 300.0);
        QCOMPARE(box->decimals(), 2);
        QCOMPARE(box->value(), 10.0);
        ids.insert(box->property("combinedID").toInt());
    }
    // Four disciplines with both genders, two without women, three
    // categories each, less the 2er junior cell holding 0.
    QCOMPARE(boxes.size(), 4 * 6 + 2 * 3 - 1);
    // The set drops duplicates, so equal sizes prove that no two of the 29 cells share an ID. A
    // shared one would make two cells write the same record.
    QCOMPARE(ids.size(), boxes.size());
    QVERIFY(!ids.contains(makeCombinedID(2, 1, 6)));

    // Both dates are 2000-01-01: the check date is red, the update date not.
    QLabel* checked = labelStarting(set, QStringLiteral("geprüft: "));
    QLabel* updated = labelStarting(set, QStringLiteral("aktualisiert: "));
    QVERIFY(checked && updated);
    QVERIFY(checked->text().startsWith(QLatin1String("<font color=\"red\"><b>")));
    QVERIFY(!updated->text().contains(QLatin1String("red")));
    QVERIFY(labelStarting(set, QStringLiteral("Bedingungen: keine")));
}

void TestDuvuvRecordsBase::dateLabels_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDate>("checked");
    QTest::addColumn<QDate>("updated");
    QTest::addColumn<QString>("checkedText");
    QTest::addColumn<QString>("updatedText");
    // A long date in German whatever the language; a check date more than
    // two weeks old in red.
    for (const QString& locale : userLocales()) {
        // Kept in a variable of its own so that the pointer handed to addRow stays valid for both
        // calls.
        const QByteArray name = locale.toLatin1();
        QTest::addRow("%s: checked long ago", name.constData())
            << locale << QDate(2024, 3, 5) << QDate(2023, 12, 31)
            << QStringLiteral("<font color=\"red\"><b>geprüft: Dienstag, 5. März 2024")
            << "aktualisiert: Sonntag, 31. Dezember 2023";
        // A check date ahead is not more than two weeks old and stays without colour. The update
        // date in the first row is older still and is not red either: just the check date carries
        // the warning.
        QTest::addRow("%s: checked ahead", name.constData())
            << locale << QDate(2099, 6, 1) << QDate(2027, 1, 16) << QStringLiteral("geprüft: Montag, 1. Juni 2099")
            << "aktualisiert: Samstag, 16. Januar 2027";
    }
}

void TestDuvuvRecordsBase::dateLabels()
{
    QFETCH(QString, locale);
    QFETCH(QDate, checked);
    QFETCH(QDate, updated);
    QFETCH(QString, checkedText);
    QFETCH(QString, updatedText);
    // Set before buildTab, which writes the labels, and in force until the test ends. The expected
    // texts are the same for all languages.
    const DefaultLocaleScope language(locale);
    DuvuvRecordsBase set(QStringLiteral("Datum"), nullptr, &bed->office.db, nullptr);
    set.setDate(false, &checked);
    set.setDate(true, &updated);
    set.buildTab();
    QLabel* checkedLabel = labelStarting(set, QStringLiteral("geprüft: "));
    QLabel* updatedLabel = labelStarting(set, QStringLiteral("aktualisiert: "));
    QVERIFY(checkedLabel && updatedLabel);
    QCOMPARE(checkedLabel->text(), checkedText);
    QCOMPARE(updatedLabel->text(), updatedText);
}

void TestDuvuvRecordsBase::editingStoresValueAndDate()
{
    DuvuvRecordsBase set(QStringLiteral("Neu"), nullptr, &bed->office.db, nullptr);
    // An old update date is needed first, otherwise the change to today could not be seen.
    const QDate old(2020, 1, 1);
    set.setDate(true, &old);
    set.buildTab();
    JorvDecimalBox* women2er = nullptr;
    for (JorvDecimalBox* box : set.findChildren<JorvDecimalBox*>()) {
        if (box->property("combinedID").toInt() == makeCombinedID(2, 2, 7))
            women2er = box;
    }
    QVERIFY(women2er);
    QLabel* updated = labelStarting(set, QStringLiteral("aktualisiert: "));
    QVERIFY(updated && !updated->text().contains(longDateText(QDate::currentDate())));

    // Changing the cell stores the value at once, without a save step. It also sets the update
    // date to today and rewrites the label in place, so the pointer taken before still shows the
    // new text.
    women2er->setValue(123.45);
    QCOMPARE(bed->stored().value(QStringLiteral("RecordNeu_272")), QStringLiteral("12345"));
    QCOMPARE(set.getDate(true), QDate::currentDate());
    QCOMPARE(updated->text(), QStringLiteral("aktualisiert: ") + longDateText(QDate::currentDate()));
}

namespace {

// The value cell of the women's 2er elite record of the set.
JorvDecimalBox* women2erCell(DuvuvRecordsBase& set)
{
    // No two cells share an ID, as tabCells checks, so the first match is the cell. Null means the
    // tab was built without it, which happens when the stored value is 0.
    for (JorvDecimalBox* box : set.findChildren<JorvDecimalBox*>()) {
        if (box->property("combinedID").toInt() == makeCombinedID(2, 2, 7))
            return box;
    }
    return nullptr;
}

} // namespace

// The set "Neu" shown, the women's 2er elite record at 150,00.
std::unique_ptr<DuvuvRecordsBase> TestDuvuvRecordsBase::shownWithRecordAt150()
{
    // The value is stored before buildTab because the cells take theirs from the store while the
    // tab is built. The caller owns the set; a null result means that the value could not be
    // stored.
    auto set = std::make_unique<DuvuvRecordsBase>(QStringLiteral("Neu"), nullptr, &bed->office.db, nullptr);
    if (!set->setValue(2, 7, 2, 150))
        return nullptr;
    set->buildTab();
    set->show();
    return set;
}

void TestDuvuvRecordsBase::typedValue_data()
{
    addDecimalTypingColumns();
    // 10 to 300 points with two decimals.
    addDecimalTypingRows(QStringLiteral("women 2er"), everyBoxTyping(-1, 45.3));
    // A meant value of -1 stands for a refused text: 160,255 has a decimal too many, 300,01 is
    // above the maximum of 300. Both marks give the same 160.25.
    addDecimalTypingRows(QStringLiteral("women 2er"),
                         {{QStringLiteral("160.25"), 160.25}, {QStringLiteral("160,25"), 160.25},
                          {QStringLiteral("160,255"), -1}, {QStringLiteral("300,01"), -1}});
}

// A record value typed with either mark is stored as meant; a text that is
// no value of the cell stores nothing and stays, refused.
void TestDuvuvRecordsBase::typedValue()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(double, meant);
    // Has to come before the set is built, so that the cell is made under this language. The next
    // check shows that it displays a comma in each of them.
    const SystemLanguage language(locale);
    const std::unique_ptr<DuvuvRecordsBase> set = shownWithRecordAt150();
    QVERIFY(set);
    JorvDecimalBox* cell = women2erCell(*set);
    QVERIFY(cell);
    QCOMPARE(cell->text(), QStringLiteral("150,00"));

    typeIntoDecimalBox(cell, typed);
    QVERIFY_DECIMAL_ENDED(cell, typed, meant, 150.0);
    // An accepted text is stored in hundredths, 160.25 as 16025. A refused one leaves the 15000
    // from before the typing.
    QCOMPARE(bed->stored().value(QStringLiteral("RecordNeu_272")),
             QString::number(meant >= 0 ? qRound(meant * 100) : 15000));
}

void TestDuvuvRecordsBase::typedValueThroughTheWindow_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("typed");    // before the window is redrawn
    QTest::addColumn<QString>("more");     // typed after it
    QTest::addColumn<QString>("stored");   // hundredths

    for (const QString& way : windowRedraws()) {
        // "18" is already a value of its own when the window is redrawn. If the redraw reformatted
        // the cell, the ",4" typed after it would land behind "18,00" and not give 18,40.
        QTest::addRow("%s, typed on", qPrintable(way)) << way << "18" << ",4" << "1840";
        // Refused: the value from before the typing stays stored.
        QTest::addRow("%s, refused", qPrintable(way)) << way << "18,4" << "05" << "15000";
    }
}

// A record value typed "18", the window minimized and restored, then ",4"
// typed stores 18,40.
void TestDuvuvRecordsBase::typedValueThroughTheWindow()
{
    QFETCH(QString, way);
    QFETCH(QString, typed);
    QFETCH(QString, more);
    QFETCH(QString, stored);
    const std::unique_ptr<DuvuvRecordsBase> set = shownWithRecordAt150();
    QVERIFY(set);
    JorvDecimalBox* cell = women2erCell(*set);
    QVERIFY(cell);
    if (!typeOnThroughRedraw(cell, typed, way, more))
        return;
    // The text must stay as typed, "18,4" and not "18,40": a reformatted cell would show that the
    // redraw or the storing had touched it.
    QCOMPARE(cell->text(), typed + more);
    QCOMPARE(bed->stored().value(QStringLiteral("RecordNeu_272")), stored);
    // The 15000 doubles as the mark of a refused row, which works because no accepted row ends at
    // this value.
    QCOMPARE(cell->showsRefusal(), stored == QLatin1String("15000"));
}

void TestDuvuvRecordsBase::tabButtons()
{
    // Without an approval form and an update address the tab leaves both buttons out. The homepage
    // button is there in any case and explains itself when no address is set.
    DuvuvRecordsBase bare(QStringLiteral("Bare"), nullptr, &bed->office.db, nullptr);
    bare.buildTab();
    QVERIFY(!button(bare, QStringLiteral("Antrag")));
    QVERIFY(!button(bare, QStringLiteral("Update")));
    QVERIFY(button(bare, QStringLiteral("Homepage")));

    DuvuvRecordsBase full(QStringLiteral("Full"), nullptr, &bed->office.db, nullptr);
    // All settings are written before buildTab, since the buttons and labels are chosen while the
    // tab is built.
    full.setApproval(QStringLiteral("form.pdf"));
    full.setUpdateURL(QStringLiteral("http://127.0.0.1:9/list"));
    full.setCondition(QStringLiteral("<b>Nur</b> bei Meisterschaften"));
    // 14 days is the last age that is not shown in red, the same limit as for outdated sets.
    const QDate recent = QDate::currentDate().addDays(-14);
    full.setDate(false, &recent);
    full.buildTab();
    QVERIFY(button(full, QStringLiteral("Antrag")));
    QVERIFY(button(full, QStringLiteral("Update")));
    QVERIFY(labelStarting(full, QStringLiteral("Bedingungen: ")));
    QVERIFY(!labelStarting(full, QStringLiteral("keine")));
    QLabel* checked = labelStarting(full, QStringLiteral("geprüft: "));
    QVERIFY(checked && !checked->text().contains(QLatin1String("red")));

    DesktopRecorder desktop;
    PromptRecorder prompts;
    // The stored form name is relative, and the file lies in the working directory of the test.
    // The click has to hand over the absolute path, and the file must exist, or a message would
    // appear instead.
    writeTestFile(QStringLiteral("form.pdf"), "%PDF");
    button(full, QStringLiteral("Antrag"))->click();
    QCOMPARE(desktop.urls, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(QStringLiteral("form.pdf")).absoluteFilePath())});
    QVERIFY(prompts.prompts.isEmpty());
}

void TestDuvuvRecordsBase::homepage()
{
    DuvuvRecordsBase set(QStringLiteral("H"), nullptr, &bed->office.db, nullptr);
    set.buildTab();
    // The title of the window becomes the title of the message, which the first block checks.
    set.setWindowTitle(QStringLiteral("Rekorde"));
    {
        // Each block has its own recorders, so the counts start from zero at every click.
        PromptRecorder prompts;
        DesktopRecorder desktop;
        button(set, QStringLiteral("Homepage"))->click();
        QCOMPARE(prompts.prompts.size(), 1);
        QCOMPARE(prompts.prompts.first().text, QStringLiteral("Für diese Rekorde ist keine Homepage definiert"));
        QCOMPARE(prompts.prompts.first().title, QStringLiteral("Rekorde"));
        QVERIFY(desktop.urls.isEmpty());
    }

    // Set after the tab was built and still used by the button: the address is read at the click,
    // not kept from buildTab.
    set.setHomepage(QStringLiteral("https://records.test/list"));
    {
        PromptRecorder prompts;
        // The recorder notes the address but reports that opening failed. A page that did not open
        // must not count as visited, so the check date stays at day zero and the user gets a
        // message.
        DesktopRecorder failing(false);
        button(set, QStringLiteral("Homepage"))->click();
        QCOMPARE(failing.urls, QList<QUrl>{QUrl(QStringLiteral("https://records.test/list"))});
        QCOMPARE(prompts.prompts.size(), 1);
        QCOMPARE(set.getDate(false), QDate(2000, 1, 1));
    }
    {
        PromptRecorder prompts;
        DesktopRecorder desktop;
        button(set, QStringLiteral("Homepage"))->click();
        QCOMPARE(desktop.urls.size(), 1);
        QVERIFY(prompts.prompts.isEmpty());
        // Opening the page successfully is what marks the set as checked today. The label follows
        // without a new tab and loses its red.
        QCOMPARE(set.getDate(false), QDate::currentDate());
        QLabel* checked = labelStarting(set, QStringLiteral("geprüft: "));
        QVERIFY(checked && !checked->text().contains(QLatin1String("red")));
        QCOMPARE(daysAgo(set.getDate(false)), 0);
    }
}

// A missing local file is found out beforehand and not handed over. A missing program shows just
// in the failed hand-over, so there the desktop has been given the address and a message appears
// as well. Web addresses are handed over without a search for a file.
void TestDuvuvRecordsBase::openDocument_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("makeFile");
    QTest::addColumn<bool>("openerWorks");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("handedOver");

    QTest::newRow("missing local file") << "UCI/missing.pdf" << false << true << "kann nicht gefunden werden" << false;
    QTest::newRow("missing file URL") << "file:///nowhere/x.pdf" << false << true << "kann nicht gefunden werden"
                                      << false;
    QTest::newRow("local file") << "form <1>.pdf" << true << true << "" << true;
    QTest::newRow("local file, no program") << "form <1>.pdf" << true << false << "kein geeignetes Programm" << true;
    QTest::newRow("web address") << "https://records.test/a?b=c#d" << false << true << "" << true;
    QTest::newRow("web address, no program") << "http://records.test/" << false << false
                                             << "kein geeignetes Programm" << true;
}

void TestDuvuvRecordsBase::openDocument()
{
    QFETCH(QString, address);
    QFETCH(bool, makeFile);
    QFETCH(bool, openerWorks);
    QFETCH(QString, message);
    QFETCH(bool, handedOver);

    if (makeFile)
        QVERIFY(writeTestFile(address, "%PDF"));
    QWidget parent;
    parent.setWindowTitle(QStringLiteral("Fenster"));
    PromptRecorder prompts;
    DesktopRecorder desktop(openerWorks);
    const QUrl url = DuvuvRecordsBase::urlFromText(address);
    const bool ok = DuvuvRecordsBase::openDocument(&parent, url);
    // Success and silence go together: openDocument returns true exactly where no message is
    // expected.
    QCOMPARE(ok, message.isEmpty());
    if (message.isEmpty()) {
        QVERIFY(prompts.prompts.isEmpty());
    } else {
        QCOMPARE(prompts.prompts.size(), 1);
        QVERIFY2(prompts.prompts.first().text.contains(message), qPrintable(prompts.prompts.first().text));
        QCOMPARE(prompts.prompts.first().title, QStringLiteral("Fenster"));
        // A file name is data of the page: shown, never read as markup.
        QVERIFY(!prompts.prompts.first().text.contains(QLatin1String("<1>")));
    }
    QCOMPARE(desktop.urls.size(), handedOver ? 1 : 0);
    // An address with a scheme reaches the desktop unchanged, query and fragment included. One
    // without is taken as a local file and turned into a file URL with its absolute path, as the
    // check after this one expects.
    if (handedOver && !url.scheme().isEmpty())
        QCOMPARE(desktop.urls.first(), url);
    if (handedOver && url.scheme().isEmpty())
        QCOMPARE(desktop.urls.first(), QUrl::fromLocalFile(QFileInfo(address).absoluteFilePath()));
}

JORV_TEST_MAIN(TestDuvuvRecordsBase)

} // namespace tst_duvuvrecordsbase
#include "tst_duvuvrecordsbase.moc"
