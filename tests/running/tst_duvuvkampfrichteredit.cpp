// The judge assignment over a small office database: the grids per
// configured area, filled from the stored start list (its blocks, pauses
// and lone starters with the start list's times, as the start-list window
// shows them) or saying that none is stored, the entry fields per jury
// count, the commissaire rows following the count; the assignment saved
// into the property store alone and shown again by a new dialog (also after
// the file was opened anew, and after the start list was made anew), areas
// without a grid or start list keeping their stored blocks, the question
// before a changed assignment is closed, and the check of letters that name
// no commissaire; at most 26 commissaires (A to Z), a stored assignment past
// its bounds shown as such and replaced, and a refused save that says why
// and keeps what was stored.
#include "core/jorvprops.h"
#include "core/reglementdb.h"
#include "frame/jorvcombobox.h"
#include "frame/jorvdbselector.h"
#include "lockholder.h"
#include "officefixture.h"
#include "rulesfixture.h"
#include "running/duvuvkampfrichteredit.h"
#include "running/duvuvsettings.h"
#include "running/duvuvstarterlisteedit.h"
#include "running/duvuvstartlisttree.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>
#include "testmain.h"

#include <memory>

namespace tst_duvuvkampfrichteredit {

namespace {

// The middle argument 2 is fixed, so the tests name a class by discipline and age class alone. The
// same ID goes into storeRow() as a block's value, into setRidingTime() and into
// setDisziIncluded().
int women(int diszi, int ak)
{
    return makeCombinedID(diszi, 2, ak);
}

// Gives an empty string both for a cell without an item and for one whose widget is no label, so
// gridRows() can ask for cells that may not exist without checking first.
QString widgetText(QLayoutItem* item)
{
    auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    return label ? label->text() : QString();
}

// The grid row by row: the time, then the caption or the number of entry
// fields ("time|caption", "time|3 fields").
QStringList gridRows(CommissairAssign* assign)
{
    // The static cast relies on the area's layout being a QGridLayout; nothing checks it at run
    // time.
    auto* grid = static_cast<QGridLayout*>(assign->layout());
    QStringList rows;
    for (int row = 0; row < grid->rowCount(); ++row) {
        // Entry fields are counted over the whole row. A row that has them is described by their
        // number, even if it also holds labels.
        int fields = 0;
        for (int column = 0; column < grid->columnCount(); ++column) {
            QLayoutItem* item = grid->itemAtPosition(row, column);
            fields += item && qobject_cast<QLineEdit*>(item->widget()) ? 1 : 0;
        }
        // Column 0 holds the time and column 1 the caption. A row with neither fields nor a time
        // is left out, so spacer or unused grid rows don't disturb the comparison.
        const QString time = widgetText(grid->itemAtPosition(row, 0));
        if (fields > 0)
            rows << time + QStringLiteral("|%1 fields").arg(fields);
        else if (!time.isEmpty())
            rows << time + QLatin1Char('|') + widgetText(grid->itemAtPosition(row, 1));
    }
    return rows;
}

// Types the name into the selector of the row.
void typeName(CommissairSelection* selection, int row, const QString& name)
{
    // Column 1 of the row holds the selector. The row must exist, because itemAtPosition() gives
    // null past the last one and the call to widget() comes before the check.
    auto* grid = selection->findChild<QGridLayout*>();
    auto* selector = qobject_cast<NamenSelector*>(grid->itemAtPosition(row, 1)->widget());
    // A failure here returns from this helper only. The calling test goes on, but counts as
    // failed.
    QVERIFY(selector);
    // Clearing comes first, so the name replaces the old text instead of being added to it. An
    // empty name types nothing and thus just empties the field.
    selector->comboBox()->lineEdit()->clear();
    QTest::keyClicks(selector->comboBox()->lineEdit(), name);
}

// Types one character into each field of the area's grid, in grid order;
// a blank leaves the field empty.
void typeLetters(CommissairAssign* assign, const QString& letters)
{
    auto* grid = static_cast<QGridLayout*>(assign->layout());
    // Counts fields across the blocks of the area, not per block. With two juries a block has five
    // fields, so characters 0 to 4 fill the first block and 5 to 9 the second.
    int i = 0;
    for (int row = 0; row < grid->rowCount(); ++row) {
        for (int column = 0; column < grid->columnCount(); ++column) {
            QLayoutItem* item = grid->itemAtPosition(row, column);
            auto* field = item ? qobject_cast<QLineEdit*>(item->widget()) : nullptr;
            if (!field)
                continue;
            // Fields past the end of the string are cleared as well. A short string such as "A"
            // therefore sets the first field and empties the others.
            field->clear();
            if (i < letters.size() && letters.at(i) != QLatin1Char(' '))
                QTest::keyClicks(field, letters.mid(i, 1));
            // Counts on for a blank too, otherwise the following letters would slip one field
            // forward.
            ++i;
        }
    }
}

// The characters of the area's fields in grid order, a blank for an empty one.
QString shownLetters(CommissairAssign* assign)
{
    // The blocks are joined without a separator. Blanks keep their place, so the result can be
    // compared directly with the string given to typeLetters().
    QString letters;
    for (const JudgeAssignmentBlock& block : assign->blocks())
        letters += block.letters;
    return letters;
}

// Every row of every table but the property store, table by table.
QStringList otherTables(JorvDB* db)
{
    QStringList dump;
    QueryResult tables;
    // The tables are read from SQLite's own catalogue and sorted by name, so two dumps list them
    // in the same order and a table added in between shows up as a difference.
    db->query("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name;", tables);
    for (const QStringList& table : qAsConst(tables.rows)) {
        // The property store is the one table a save may change, so it is left out of the
        // comparison.
        if (table.first() == QLatin1String("JorvProps"))
            continue;
        QueryResult rows;
        db->query(QStringLiteral("SELECT * FROM \"%1\";").arg(table.first()), rows);
        // The table's name stands before its rows, so an empty table still leaves a trace in the
        // dump and equal rows in different tables stay apart.
        dump << table.first();
        for (const QStringList& row : qAsConst(rows.rows))
            dump << row.join(QLatin1Char('|'));
    }
    return dump;
}

} // namespace

// QtTest runs init() and cleanup() around each test and each data row, so a row finds a new office
// database and an empty prompt list. Only the rules file is shared between them. A slot ending in
// _data supplies the rows for the slot of the same name without it. As the class is declared in a
// .cpp file, its moc output has to be included at the end.
class TestDuvuvKampfrichterEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void gridsPerArea_data();
    void gridsPerArea();
    void scheduleOfStoredStartlist();
    void withoutStartlist();
    void countChangesRows();
    void rowLetters_data();
    void rowLetters();
    void savedAssignmentShownAgain();
    void changedAssignmentAsksBeforeClosing();
    void storedBlocksFollowTheirTitles_data();
    void storedBlocksFollowTheirTitles();
    void checkNamesUnknownLetters();
    void areasNotShownKeepTheirBlocks();
    void countBoundedByLetters();
    void storedAssignmentPastBoundsReplaced();
    void refusedSaveSaysWhy_data();
    void refusedSaveSaysWhy();

private:
    QStringList rowLabels(CommissairSelection* selection) const;
    QByteArray fileBytes() const;
    // A women's entry of the class with its start number.
    int startingEntry(const QString& name, int diszi, int ak, int points, int startNr);
    // The ID puts the row into an area: 101 and up belong to area 1, 201 and up to area 2. A wbId
    // of 0 makes a block of the class in value, -1 a pause of value minutes, and an entry's ID a
    // lone starter.
    void storeRow(int id, int wbId, int value, int count);

    QString rulesPath;
    // Records the message boxes and gives the answers queued for them. A test that expects no
    // question checks that this list is empty.
    std::unique_ptr<PromptRecorder> prompts;
    std::unique_ptr<OfficeFixture> office;
    std::unique_ptr<ReglementDB> rules;
    // ID of the club that startingEntry() uses. init() sets it anew, since it belongs to the
    // database just created.
    int club = 0;
};

void TestDuvuvKampfrichterEdit::initTestCase()
{
    // Made once for the whole run; init() opens it again for each test.
    rulesPath = createRulesFile(tempFilePath(QStringLiteral("Reglement.ldb")));
    QVERIFY(!rulesPath.isEmpty());
}

void TestDuvuvKampfrichterEdit::init()
{
    // Installed before the databases are opened, so that a prompt raised while opening would be
    // recorded too.
    prompts = std::make_unique<PromptRecorder>();
    office = std::make_unique<OfficeFixture>();
    QVERIFY(office->open(QStringLiteral("Velto.ldb")));
    // JorvProps works on a database that office owns. cleanup() must take the pointer back before
    // office is destroyed.
    JorvProps::setDB(&office->db);
    rules = std::make_unique<ReglementDB>();
    QVERIFY(rules->open(rulesPath, true));
    club = office->club(QStringLiteral("RV Halle"), QStringLiteral("BDR"));
    // The three classes the tests make entries for.
    for (const int id : { women(1, 7), women(1, 6), women(2, 7) })
        setDisziIncluded(id, true);
    // The expected times in the grids count from here.
    setBeginTime(QTime(9, 0));
    // Each class counts with its own riding time, which scheduleOfStoredStartlist() needs for its
    // different lengths.
    setUseCommonRidingTime(false);
}

void TestDuvuvKampfrichterEdit::cleanup()
{
    // Has to come before office.reset(), or the property store would be left pointing at a
    // destroyed database.
    JorvProps::setDB(nullptr);
    rules.reset();
    office.reset();
    prompts.reset();
}

int TestDuvuvKampfrichterEdit::startingEntry(const QString& name, int diszi, int ak, int points, int startNr)
{
    const int id = office->entry(name, club, diszi, {}, points, ak);
    // The start number is what makes the entry part of a start list; withoutStartlist() calls
    // entry() alone to get one without it.
    office->start(id, startNr);
    return id;
}

void TestDuvuvKampfrichterEdit::storeRow(int id, int wbId, int value, int count)
{
    // A failed insert marks the test as failed but returns only from this helper.
    QVERIFY(office->db.addTemplateEntry(Vorlage_t{ id, wbId, value, count }));
}

QStringList TestDuvuvKampfrichterEdit::rowLabels(CommissairSelection* selection) const
{
    QStringList labels;
    // findChildren() also finds labels nested deeper and labels that are no row letters. The bold
    // tag at the start picks out the letters.
    for (QLabel* label : selection->findChildren<QLabel*>()) {
        if (label->text().startsWith(QStringLiteral("<b>")))
            labels << label->text();
    }
    // Sorted so the result doesn't depend on the order in which the labels were created. For the
    // single letters A to Z this is also the row order.
    labels.sort();
    return labels;
}

QByteArray TestDuvuvKampfrichterEdit::fileBytes() const
{
    QFile file(office->db.fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestDuvuvKampfrichterEdit::gridsPerArea_data()
{
    QTest::addColumn<int>("areas");
    QTest::addColumn<int>("juries");
    QTest::addColumn<int>("fields");

    // A block has two fields per jury and one more for the area: 2 x 1 + 1 = 3, 2 x 3 + 1 = 7, 2 x
    // 2 + 1 = 5.
    QTest::newRow("1 area, 1 jury") << 1 << 1 << 3;
    QTest::newRow("2 areas, 3 juries") << 2 << 3 << 7;
    QTest::newRow("3 areas, 2 juries") << 3 << 2 << 5;
}

void TestDuvuvKampfrichterEdit::gridsPerArea()
{
    QFETCH(int, areas);
    QFETCH(int, juries);
    QFETCH(int, fields);
    setAreaCount(areas);
    setJuryCount(juries);
    // One block in each area.
    for (int area = 1; area <= areas; ++area) {
        // Start number and row ID are both area x 100 + 1, so area 2 gets 201 for each.
        startingEntry(QStringLiteral("A%1").arg(area), 1, 7, 100, area * 100 + 1);
        storeRow(area * 100 + 1, 0, women(1, 7), 1);
    }

    DuvuvKampfrichterEdit dialog(nullptr, &office->db, rules.get());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Kommissäre einteilen"));
    for (int area = 1; area <= 3; ++area) {
        CommissairAssign* assign = dialog.assign(area);
        // An area past the configured count has no widget, and assign() says so with null.
        QCOMPARE(assign != nullptr, area <= areas);
        if (!assign)
            continue;
        QCOMPARE(assign->area(), area);
        const QList<QLineEdit*> edits = assign->findChildren<QLineEdit*>();
        QCOMPARE(edits.size(), fields);
        for (QLineEdit* edit : edits)
            QCOMPARE(edit->maxLength(), 1);
        auto* grid = static_cast<QGridLayout*>(assign->layout());
        // Row 0 holds the block's caption and row 1 its fields. Column 2 is the field that exists
        // once, whatever the number of juries.
        QVERIFY(grid->itemAtPosition(1, 2));
        // Jury j has its two fields in columns 3j + 1 and 3j + 2, so jury 1 uses 4 and 5, jury 2
        // uses 7 and 8, and jury 3 uses 10 and 11.
        for (int j = 1; j <= juries; ++j) {
            QVERIFY(grid->itemAtPosition(1, 3 * j + 1));
            QVERIFY(grid->itemAtPosition(1, 3 * j + 2));
        }
        // The stretch lies on the column right after the last field. With three juries the last
        // field is in column 11 and the stretch in 12, which keeps the fields together on the
        // left.
        QCOMPARE(grid->columnStretch(3 * (juries + 1)), 10);
    }
    int captions = 0;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        captions += label->text().startsWith(QStringLiteral("Fläche <b>")) ? 1 : 0;
    QCOMPARE(captions, areas);
    // Five commissaire rows are the start value when nothing is stored, for one, two or three
    // juries alike.
    QCOMPARE(dialog.selection()->rowCount(), 5);
}

void TestDuvuvKampfrichterEdit::scheduleOfStoredStartlist()
{
    setAreaCount(2);
    setJuryCount(2);
    // Half minutes are deliberate: only a fractional sum shows how a block's length is rounded.
    setRidingTime(women(1, 7), 6.5);
    setRidingTime(women(1, 6), 5);
    setRidingTime(women(2, 7), 7);
    // Area 1: a block of three, a pause of 15 minutes, a block of one; area
    // 2: a block of one and then a lone starter of the same class.
    startingEntry(QStringLiteral("A1"), 1, 7, 100, 101);
    startingEntry(QStringLiteral("A2"), 1, 7, 200, 102);
    startingEntry(QStringLiteral("A3"), 1, 7, 300, 103);
    startingEntry(QStringLiteral("C1"), 2, 7, 100, 104);
    startingEntry(QStringLiteral("B1"), 1, 6, 100, 201);
    const int lone = startingEntry(QStringLiteral("B2"), 1, 6, 200, 202);
    // With a count of 0 the block takes the three starters 101 to 103 of its class.
    storeRow(101, 0, women(1, 7), 0);
    storeRow(102, -1, 15, 104);
    // A pause of 15 minutes between the two blocks of area 1.
    storeRow(103, 0, women(2, 7), 0);
    // Row IDs only give the order within the area and need not equal a start number: this third
    // row takes the starter with number 104.
    storeRow(201, 0, women(1, 6), 1);
    // The block before has a count of 1 and so takes B1 only, which leaves B2 of the same class
    // for a row of its own.
    storeRow(202, lone, 0, 0);

    DuvuvKampfrichterEdit dialog(nullptr, &office->db, rules.get());
    // 3 x 6.5 minutes take 20, a pause its 15, one 2er 7.
    QCOMPARE(gridRows(dialog.assign(1)),
             (QStringList{ "09:00|1er Kunst Elite Frauen", "09:20|5 fields", "09:20|Pause",
                           "09:35|2er Kunst Elite Frauen", "09:42|5 fields" }));
    // A block's field row shows its end time: 09:00 plus 5 minutes is 09:05, where the lone
    // starter begins, and another 5 minutes make 09:10. The lone starter gets fields like a block,
    // while the pause in area 1 has none.
    QCOMPARE(gridRows(dialog.assign(2)),
             (QStringList{ "09:00|1er Kunst Juniorinnen", "09:05|5 fields", "09:05|B2", "09:10|5 fields" }));

    // The start-list window shows the same items at the same times.
    setForceDisziAdapt(false);
    DuvuvStarterlisteEdit startlist(nullptr, &office->db, rules.get());
    for (int area = 1; area <= 2; ++area) {
        QStringList shown;
        // The trees are indexed by area number, starting at 1.
        const DuvuvStartlistTree* tree = startlist.m_trees.at(area);
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            shown << tree->topLevelItem(i)->text(0) + QLatin1Char('|') + tree->topLevelItem(i)->text(1).trimmed();
        QStringList captions;
        // The start-list window has no rows for entry fields, so these are dropped before
        // comparing. What remains is the start time and caption of each item.
        for (const QString& row : gridRows(dialog.assign(area))) {
            if (!row.endsWith(QLatin1String(" fields")))
                captions << row;
        }
        QCOMPARE(captions, shown);
    }
    QVERIFY(prompts->prompts.isEmpty());
}

void TestDuvuvKampfrichterEdit::withoutStartlist()
{
    setAreaCount(2);
    // Entries without start numbers make no start list.
    office->entry(QStringLiteral("A1"), club, 1, {}, 100, 7);
    DuvuvKampfrichterEdit dialog(nullptr, &office->db, rules.get());
    for (int area = 1; area <= 2; ++area) {
        CommissairAssign* assign = dialog.assign(area);
        // The message takes the place of the grid: one label and no field, so nothing can be typed
        // for an area without blocks.
        QVERIFY(assign->findChildren<QLineEdit*>().isEmpty());
        const QList<QLabel*> labels = assign->findChildren<QLabel*>();
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first()->text(), QStringLiteral("Für Fläche %1 ist keine Starterliste gespeichert.").arg(area));
    }
}

void TestDuvuvKampfrichterEdit::countChangesRows()
{
    DuvuvKampfrichterEdit dialog(nullptr, &office->db, rules.get());
    CommissairSelection* selection = dialog.selection();
    QCOMPARE(selection->countBox()->value(), 5);
    QCOMPARE(rowLabels(selection),
             QStringList({"<b>A:</b>", "<b>B:</b>", "<b>C:</b>", "<b>D:</b>", "<b>E:</b>"}));
    QList<NamenSelector*> selectors = selection->findChildren<NamenSelector*>();
    QCOMPARE(selectors.size(), 5);
    // The name in row A is the marker that shows later whether existing rows survive the changes
    // of the count.
    selectors.first()->setCurrentText(QStringLiteral("Anna Richter"), true);

    selection->countBox()->setValue(3);
    // Widgets handed to deleteLater() stay children until their deferred delete is delivered. No
    // event loop runs here, so without this call findChildren() could still count the two removed
    // rows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(selection->rowCount(), 3);
    QCOMPARE(rowLabels(selection), QStringList({"<b>A:</b>", "<b>B:</b>", "<b>C:</b>"}));
    QCOMPARE(selection->findChildren<NamenSelector*>().size(), 3);

    selection->countBox()->setValue(4);
    QCOMPARE(rowLabels(selection), QStringList({"<b>A:</b>", "<b>B:</b>", "<b>C:</b>", "<b>D:</b>"}));
    selectors = selection->findChildren<NamenSelector*>();
    QCOMPARE(selectors.size(), 4);
    auto* grid = selection->findChild<QGridLayout*>();
    QVERIFY(grid);
    // Row D was removed and made again, so it must come back empty, while row A below keeps its
    // name.
    auto* newSelector = qobject_cast<NamenSelector*>(grid->itemAtPosition(3, 1)->widget());
    QVERIFY(newSelector);
    QVERIFY(newSelector->currentText().isEmpty());
    auto* kept = qobject_cast<NamenSelector*>(grid->itemAtPosition(0, 1)->widget());
    QCOMPARE(kept->currentText(), QStringLiteral("Anna Richter"));
}

void TestDuvuvKampfrichterEdit::rowLetters_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("letter");

    QTest::newRow("first") << 0 << QStringLiteral("A");
    QTest::newRow("Z") << 25 << QStringLiteral("Z");
    // The letters go on as in a spreadsheet. Row 98 is 26 single letters plus 72, and 72 = 2 x 26
    // + 20 gives the third letter C and the twenty-first letter U.
    QTest::newRow("after Z") << 26 << QStringLiteral("AA");
    QTest::newRow("last of 99") << 98 << QStringLiteral("CU");
}

void TestDuvuvKampfrichterEdit::rowLetters()
{
    QFETCH(int, row);
    QFETCH(QString, letter);
    // rowLetter() itself has no limit at Z; the bound of 26 lies in the count box, which
    // countBoundedByLetters() checks.
    QCOMPARE(CommissairSelection::rowLetter(row), letter);
}

void TestDuvuvKampfrichterEdit::savedAssignmentShownAgain()
{
    setAreaCount(2);
    setJuryCount(2);
    startingEntry(QStringLiteral("A1"), 1, 7, 100, 101);
    startingEntry(QStringLiteral("C1"), 2, 7, 100, 102);
    startingEntry(QStringLiteral("B1"), 1, 6, 100, 201);
    storeRow(101, 0, women(1, 7), 1);
    storeRow(102, 0, women(2, 7), 1);
    storeRow(201, 0, women(1, 6), 1);
    // The apostrophe checks that a name reaches the database unharmed by SQL quoting.
    const QStringList names{ QStringLiteral("Anna Richter"), QStringLiteral("Bernd O'Neill"),
                             QStringLiteral("Carla Zeh") };
    // Two blocks of five fields in area 1, one in area 2.
    const QString area1 = QStringLiteral("ABC BCA  C");
    const QString area2 = QStringLiteral("CBA A");

    // On the heap, because the dialog deletes itself when it is closed; the QPointer turns null
    // when that has happened.
    auto* dialog = new DuvuvKampfrichterEdit(nullptr, &office->db, rules.get());
    QPointer<DuvuvKampfrichterEdit> alive(dialog);
    dialog->show();
    QVERIFY(!dialog->modified());
    dialog->selection()->countBox()->setValue(3);
    for (int row = 0; row < names.size(); ++row)
        typeName(dialog->selection(), row, names.at(row));
    typeLetters(dialog->assign(1), area1);
    typeLetters(dialog->assign(2), area2);
    QVERIFY(dialog->modified());
    // Taken after the typing and right before save(), so a difference can only come from saving.
    const QStringList before = otherTables(&office->db);

    QVERIFY(dialog->save());
    QVERIFY(!dialog->modified());
    QVERIFY(dialog->isVisible());
    QCOMPARE(otherTables(&office->db), before);
    // Closing a saved assignment asks nothing.
    dialog->close();
    // The deletion comes through the event loop, so the check is repeated until the pointer is
    // null.
    QTRY_VERIFY(alive.isNull());
    QVERIFY(prompts->prompts.isEmpty());

    // Builds a new dialog on each call, so what it shows comes from the database. Loading must not
    // count as a change either, hence the check of modified().
    auto shownAgain = [&] {
        DuvuvKampfrichterEdit again(nullptr, &office->db, rules.get());
        QCOMPARE(again.selection()->countBox()->value(), 3);
        QCOMPARE(again.selection()->names(), names);
        QCOMPARE(shownLetters(again.assign(1)), area1);
        QCOMPARE(shownLetters(again.assign(2)), area2);
        QVERIFY(!again.modified());
    };
    shownAgain();
    // The file opened anew, as after a restart.
    const QString path = office->db.fileName;
    // The property store is detached while the database is closed and attached again only once it
    // is open. The path was copied before, as open() needs it after the close.
    JorvProps::setDB(nullptr);
    office->db.close();
    QVERIFY(office->db.open(path, false));
    JorvProps::setDB(&office->db);
    shownAgain();
    QVERIFY(prompts->prompts.isEmpty());
}

void TestDuvuvKampfrichterEdit::changedAssignmentAsksBeforeClosing()
{
    startingEntry(QStringLiteral("A1"), 1, 7, 100, 101);
    storeRow(101, 0, women(1, 7), 0);
    auto* dialog = new DuvuvKampfrichterEdit(nullptr, &office->db, rules.get());
    QPointer<DuvuvKampfrichterEdit> alive(dialog);
    dialog->show();
    typeName(dialog->selection(), 0, QStringLiteral("Anna Richter"));
    QVERIFY(dialog->modified());

    // Abort keeps the dialog with its input.
    prompts->queueAnswer(QMessageBox::Abort);
    dialog->close();
    QCoreApplication::processEvents();
    QVERIFY(alive);
    QVERIFY(dialog->isVisible());
    QCOMPARE(prompts->prompts.size(), 1);
    QVERIFY(prompts->prompts.first().text.contains(QStringLiteral("noch nicht gespeichert")));
    QCOMPARE(dialog->selection()->names().first(), QStringLiteral("Anna Richter"));

    // Typing the shown text back is no change.
    typeName(dialog->selection(), 0, QString());
    // modified() compares what is shown with what was loaded or saved, and doesn't just remember
    // that a key was pressed.
    QVERIFY(!dialog->modified());
    typeLetters(dialog->assign(1), QStringLiteral("A"));
    QVERIFY(dialog->modified());
    // Discard closes it and stores nothing.
    prompts->queueAnswer(QMessageBox::Discard);
    dialog->close();
    QTRY_VERIFY(alive.isNull());
    QCOMPARE(prompts->prompts.size(), 2);
    JudgeAssignment stored;
    // getJudgeAssignment() gives false when no assignment is stored, so neither the aborted nor
    // the discarded closing wrote one.
    QVERIFY(!getJudgeAssignment(stored));
}

void TestDuvuvKampfrichterEdit::storedBlocksFollowTheirTitles_data()
{
    QTest::addColumn<QStringList>("storedTitles");
    QTest::addColumn<QStringList>("storedLetters");
    QTest::addColumn<QStringList>("shownTitles");
    QTest::addColumn<QString>("expected");

    QTest::newRow("same blocks") << QStringList{ "X", "Y" } << QStringList{ "ABC", "CBA" } << QStringList{ "X", "Y" }
                                 << QStringLiteral("ABCCBA");
    // Stored blocks are found by title, not by position: the new block W gets three blanks, and X
    // and Y keep their letters although both moved down by one.
    QTest::newRow("a block put in front") << QStringList{ "X", "Y" } << QStringList{ "ABC", "CBA" }
                                          << QStringList{ "W", "X", "Y" } << QStringLiteral("   ABCCBA");
    // The letters of Y are dropped with their block and do not slip to Z.
    QTest::newRow("a block taken out") << QStringList{ "X", "Y", "Z" } << QStringList{ "ABC", "CBA", "BBB" }
                                       << QStringList{ "X", "Z" } << QStringLiteral("ABCBBB");
    // Equal titles are matched in order, each stored block once. The third X finds none left and
    // stays empty.
    QTest::newRow("the same title twice") << QStringList{ "X", "X" } << QStringList{ "ABC", "CBA" }
                                          << QStringList{ "X", "X", "X" } << QStringLiteral("ABCCBA   ");
    // One stored letter fills the first of three fields; blocks() gives the rest as blanks.
    QTest::newRow("fewer juries stored") << QStringList{ "X" } << QStringList{ "A" } << QStringList{ "X" }
                                         << QStringLiteral("A  ");
}

void TestDuvuvKampfrichterEdit::storedBlocksFollowTheirTitles()
{
    QFETCH(QStringList, storedTitles);
    QFETCH(QStringList, storedLetters);
    QFETCH(QStringList, shownTitles);
    QFETCH(QString, expected);
    QList<StartlistScheduleItem> schedule;
    for (const QString& title : shownTitles)
        schedule << StartlistScheduleItem{ StartlistScheduleItem::Block, QTime(9, 0), 5, title, 1 };
    QList<JudgeAssignmentBlock> stored;
    for (int i = 0; i < storedTitles.size(); ++i)
        stored << JudgeAssignmentBlock{ storedTitles.at(i), storedLetters.at(i) };

    // Built without the dialog, so the schedule can be given directly. The last argument is one
    // jury, which makes three fields per block.
    CommissairAssign assign(nullptr, &office->db, 1, schedule, 1);
    assign.setBlocks(stored);
    QCOMPARE(shownLetters(&assign), expected);
    QCOMPARE(assign.blocks().size(), shownTitles.size());
}

void TestDuvuvKampfrichterEdit::checkNamesUnknownLetters()
{
    setAreaCount(2);
    setJuryCount(1);
    startingEntry(QStringLiteral("A1"), 1, 7, 100, 101);
    startingEntry(QStringLiteral("B1"), 1, 6, 100, 201);
    storeRow(101, 0, women(1, 7), 0);
    storeRow(201, 0, women(1, 6), 0);
    DuvuvKampfrichterEdit dialog(nullptr, &office->db, rules.get());
    dialog.selection()->countBox()->setValue(3);
    typeName(dialog.selection(), 0, QStringLiteral("Anna Richter"));
    typeName(dialog.selection(), 1, QStringLiteral("Bernd Ott"));
    // Row C has no name; a small letter names the row of its capital.
    typeLetters(dialog.assign(1), QStringLiteral("AbA"));
    // One letter that names no row, one whose row has no name, and an empty field, which is not
    // reported.
    typeLetters(dialog.assign(2), QStringLiteral("<C "));

    dialog.test();
    QCOMPARE(prompts->prompts.size(), 1);
    QCOMPARE(prompts->prompts.first().icon, int(QMessageBox::Warning));
    const QString text = prompts->prompts.first().text;
    // The sign is escaped because the prompt is shown as rich text, where a bare one would begin a
    // tag. The ending also shows that area 2 is the only area listed after the introduction.
    QVERIFY2(text.endsWith(QStringLiteral("<br><br>Fläche 2, 09:00 1er Kunst Juniorinnen: &lt;, C")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("Fläche 1")));

    // The small a counts as row A here as well, and the blank between is accepted.
    typeLetters(dialog.assign(2), QStringLiteral("B a"));
    dialog.test();
    QCOMPARE(prompts->prompts.size(), 2);
    QCOMPARE(prompts->prompts.last().icon, int(QMessageBox::Information));
    QCOMPARE(prompts->prompts.last().text, QStringLiteral("Alle eingetragenen Buchstaben bezeichnen einen Kommissär."));
    // The check changes nothing.
    JudgeAssignment stored;
    QVERIFY(!getJudgeAssignment(stored));
}

void TestDuvuvKampfrichterEdit::areasNotShownKeepTheirBlocks()
{
    setAreaCount(2);
    JudgeAssignment before;
    before.names = QStringList{ QStringLiteral("Anna Richter") };
    // The first slot belongs to a configured area without a start list, the slot at index 2 lies
    // past the configured count of two. Neither has a grid to read letters from, so save() must
    // carry both over from what was stored.
    before.areas[0] = { { QStringLiteral("1er Kunst Elite Frauen"), QStringLiteral("AAA") } };
    before.areas[2] = { { QStringLiteral("2er Kunst Elite Frauen"), QStringLiteral("A") } };
    QVERIFY(setJudgeAssignment(before));
    // No start list is stored: no grid shows a block.
    DuvuvKampfrichterEdit dialog(nullptr, &office->db, rules.get());
    // A single stored name gives a single row, so the count follows the stored assignment and not
    // the start value of five.
    QCOMPARE(dialog.selection()->names(), before.names);
    typeName(dialog.selection(), 0, QStringLiteral("Berta Ott"));
    QVERIFY(dialog.save());

    JudgeAssignment after;
    QVERIFY(getJudgeAssignment(after));
    QCOMPARE(after.names, QStringList{ QStringLiteral("Berta Ott") });
    QCOMPARE(after.areas, before.areas);
}

void TestDuvuvKampfrichterEdit::countBoundedByLetters()
{
    DuvuvKampfrichterEdit dialog(nullptr, &office->db, rules.get());
    QSpinBox* count = dialog.selection()->countBox();
    QCOMPARE(count->maximum(), 26);
    // The spin box cuts the value to its maximum, and stepUp() from there neither goes past it nor
    // wraps round.
    count->setValue(99);
    QCOMPARE(count->value(), 26);
    count->stepUp();
    QCOMPARE(count->value(), 26);
    QCOMPARE(dialog.selection()->rowCount(), 26);
    const QStringList labels = rowLabels(dialog.selection());
    QCOMPARE(labels.size(), 26);
    QCOMPARE(labels.last(), QStringLiteral("<b>Z:</b>"));

    // All 26 are stored and shown again.
    QStringList names;
    for (int row = 0; row < 26; ++row)
        names << QStringLiteral("Name %1").arg(CommissairSelection::rowLetter(row));
    // Sets the rows directly instead of typing 26 names; the way through the keyboard is covered
    // by the other tests.
    dialog.selection()->setNames(names);
    QVERIFY(dialog.save());
    DuvuvKampfrichterEdit again(nullptr, &office->db, rules.get());
    QCOMPARE(again.selection()->names(), names);
    QVERIFY(prompts->prompts.isEmpty());
}

void TestDuvuvKampfrichterEdit::storedAssignmentPastBoundsReplaced()
{
    // 27 names, as a program that allowed more may have stored them.
    QVERIFY(JorvProps::setInt("DuvuvKommissaere", 27));
    // The keys are numbered from 1, so commissaire A is stored under the number 1.
    for (int i = 1; i <= 27; ++i)
        QVERIFY(JorvProps::setString(QByteArray("DuvuvKommissaer_" + QByteArray::number(i)).constData(), "Old"));

    DuvuvKampfrichterEdit dialog(nullptr, &office->db, rules.get());
    // The warning comes while the dialog is being built, before anything is typed or saved.
    QCOMPARE(prompts->prompts.size(), 1);
    const UserPrompt& shown = prompts->prompts.first();
    QCOMPARE(shown.icon, int(QMessageBox::Warning));
    QCOMPARE(shown.text, QStringLiteral("Die in <b>%1</b> gespeicherte Einteilung kann nicht gezeigt werden.<br><br>"
                                        "Es sind 27 Kommissäre gespeichert; höchstens 26 (A bis Z) sind möglich."
                                        "<br><br><b>Speichern</b> ersetzt sie.")
                             .arg(QDir::toNativeSeparators(office->db.fileName)));
    // None of the 27 names is taken over, not even the first 26; the dialog starts with five empty
    // rows.
    QCOMPARE(dialog.selection()->names(), (QStringList{ "", "", "", "", "" }));

    typeName(dialog.selection(), 0, QStringLiteral("Anna Richter"));
    QVERIFY(dialog.save());
    JudgeAssignment stored;
    QVERIFY(getJudgeAssignment(stored));
    QCOMPARE(stored.names, (QStringList{ "Anna Richter", "", "", "", "" }));
    // An underscore matches any one character in LIKE. Without the escape the pattern would also
    // find the count's own key DuvuvKommissaere and give 6. Five rows mean that empty names are
    // stored too and that the old entries 6 to 27 are gone.
    QCOMPARE(office->db.count("JorvProps", "WHERE key LIKE 'DuvuvKommissaer\\_%' ESCAPE '\\'"), 5);
}

void TestDuvuvKampfrichterEdit::refusedSaveSaysWhy_data()
{
    QTest::addColumn<int>("change");

    QTest::newRow("the file busy") << 0;
    QTest::newRow("a name too long") << 1;
    QTest::newRow("half a character in a letter field") << 2;
}

void TestDuvuvKampfrichterEdit::refusedSaveSaysWhy()
{
    QFETCH(int, change);
    setAreaCount(1);
    setJuryCount(1);
    startingEntry(QStringLiteral("A1"), 1, 7, 100, 101);
    storeRow(101, 0, women(1, 7), 0);
    DuvuvKampfrichterEdit dialog(nullptr, &office->db, rules.get());
    dialog.selection()->countBox()->setValue(2);
    typeName(dialog.selection(), 0, QStringLiteral("Anna Richter"));
    typeLetters(dialog.assign(1), QStringLiteral("A"));
    QVERIFY(dialog.save());
    // The state the database must still hold after the refused save.
    const JudgeAssignment saved = dialog.shown();

    // A change common to the three cases, so that the second save has something new to write.
    typeName(dialog.selection(), 1, QStringLiteral("Bernd Ott"));
    // Declared outside the branch so that the lock lasts through the save() below.
    std::unique_ptr<LockHolder> other;
    QString reason;
    if (change == 0) {
        // A shared lock of another connection still lets the dialog read, but keeps SQLite from
        // completing a write to the file.
        other = std::make_unique<LockHolder>(office->db.fileName, LockHolder::Shared);
        QVERIFY(other->took());
        reason = JorvDB::heldText();
    } else if (change == 1) {
        // Each x takes one byte in UTF-8, so 1024 of them are just one byte over the limit of
        // 1023.
        const QString name = QString(1024, QLatin1Char('x'));
        dialog.selection()->setNames({ QStringLiteral("Anna Richter"), name });
        reason = QStringLiteral("Name des Kommissärs B: Der Text ist mit 1024 Bytes zu lang und wird nicht "
                                "gespeichert (höchstens 1023 Bytes; ein Umlaut zählt zwei).");
    } else {
        // Pasted into a field of one character, a character of two UTF-16
        // units leaves its first half.
        QLineEdit* field = dialog.assign(1)->findChildren<QLineEdit*>().at(1);
        field->insert(QString::fromUcs4(U"\U0001F600"));
        // Makes sure that half of the pair really stayed in the field; otherwise the save would
        // have nothing to refuse.
        QCOMPARE(field->text().size(), 1);
        reason = QStringLiteral("Fläche 1, Block 1, Buchstaben: Der Text enthält an Stelle 2 ein unvollständiges "
                                "Zeichen und wird nicht gespeichert.");
    }

    QVERIFY(!dialog.save());
    QCOMPARE(prompts->prompts.size(), 1);
    const UserPrompt& shown = prompts->prompts.first();
    QCOMPARE(shown.icon, int(QMessageBox::Critical));
    // The reason is escaped, as it is plain text put into a rich-text message.
    QCOMPARE(shown.text, QStringLiteral("Die Einteilung wurde <b>nicht gespeichert</b>.<br><br>") + reason.toHtmlEscaped());
    // The input still counts as unsaved, so closing the dialog would ask again instead of losing
    // it.
    QVERIFY(dialog.modified());
    other.reset();
    // A refused save must not leave its transaction open, or later writes would become part of it.
    QVERIFY(!office->db.inTransaction());
    JudgeAssignment stored;
    QVERIFY(getJudgeAssignment(stored));
    QCOMPARE(stored, saved);
}

JORV_TEST_MAIN(TestDuvuvKampfrichterEdit)

} // namespace tst_duvuvkampfrichteredit
#include "tst_duvuvkampfrichteredit.moc"
