/*
 * Checks the list of persons against an address database that ListBed fills. Each test puts clubs
 * and persons into the bed, builds a list on its database and reads the tree's rows or the
 * recorded calls and prompts. Later changes go straight to the database, and the rows are expected
 * to follow without the test asking for a reload. The bed is declared before the list, which gets
 * a pointer to its database and so has to go first.
 */
#include "frame/editoropeners.h"
#include "frame/sportlerlisting.h"
#include "listbed.h"
#include "testsupport.h"

#include "entriesfixture.h"
#include "model/athlete.h"

#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QTreeWidget>
#include <QtTest>
#include "testmain.h"

namespace tst_sportlerlisting {

namespace {

// Makes the tree and the count label of the list public, so that the tests can read them.
// Everything else is the list as the program uses it.
class PersonList : public SportlerListing
{
public:
    explicit PersonList(ListBed& bed) : SportlerListing(nullptr, &bed.db) {}

    using SportlerListing::countLabel;
    using SportlerListing::tree;
};

// One call to open the editor. For a new person the id is 0; copy is set when the person is to be
// duplicated; club is the club the list is filtered by, or 0 without a filter.
struct PersonOpen
{
    AddressDB* db;
    ReglementDB* rules;
    int id;
    bool copy;
    int club;
};

// Takes the place of the person editor while it lives: calls are written down and no window opens.
// The previous opener is put back at the end, so the next test does not call into a spy that is
// gone.
class PersonOpenerSpy
{
public:
    PersonOpenerSpy()
    {
        // The opener holds a pointer to this object, so the spy must stay where it is and must not
        // be copied.
        previous = setPersonEditorOpener([this](AddressDB* db, ReglementDB* rules, int id, bool copy, int club) {
            calls.append({ db, rules, id, copy, club });
            return nullptr;
        });
    }
    ~PersonOpenerSpy() { setPersonEditorOpener(previous); }

    QList<PersonOpen> calls;

private:
    PersonEditorOpener previous;
};

// Moves the stored person to another club.
bool moveTo(ListBed& bed, int person, int club)
{
    // The stored record is read first and only its club changed, so the other fields survive the
    // update. False means that the person was not found or not stored.
    Athlete a;
    if (!bed.db.getAthlete(a, person))
        return false;
    a.Verein = club;
    return bed.db.updateAthlete(a);
}

// The texts come in the order of the rows as shown, so a comparison checks the sorting as well as
// the content.
QStringList column(const QTreeWidget* tree, int col)
{
    QStringList texts;
    for (int row = 0; row < tree->topLevelItemCount(); ++row)
        texts << tree->topLevelItem(row)->text(col);
    return texts;
}

} // namespace

class TestSportlerListing : public QObject
{
    Q_OBJECT
private slots:
    void columns();
    void roleMarks_data();
    void roleMarks();
    void clubFilter_data();
    void clubFilter();
    void personsMoveAcrossTheFilter();
    void ticksAcrossUpdates();
    void renamedClub();
    void refusedDelete();
    void editorCalls();
    void birthDatesSortAsDates_data();
    void birthDatesSortAsDates();
};

void TestSportlerListing::columns()
{
    ListBed bed;
    QVERIFY(bed.ok);
    const int club = bed.club(QStringLiteral("RV Adler"));
    const int anna = bed.person("Anna", "Adler", club, Athlete::AthleteRole, QStringLiteral("10012345678"));
    // No club has this number, so the person points to a club that does not exist.
    const int bea = bed.person("Bea", "Berg", 4711);
    PersonList list(bed);

    QCOMPARE(headerTexts(list.tree),
             QStringList({ "UCI-ID", "Name", "Jahrgang", "Verein:", "Nation", QString(), QString(), QString() }));
    // The last three columns are the role columns; their headers have an icon in place of a text.
    // The column before them has only a text.
    for (int col = 5; col < 8; ++col)
        QVERIFY(!list.tree->headerItem()->icon(col).isNull());
    QVERIFY(list.tree->headerItem()->icon(4).isNull());
    QCOMPARE(list.tree->header()->sortIndicatorSection(), 1);
    QCOMPARE(list.tree->header()->sectionResizeMode(1), QHeaderView::Stretch);
    QVERIFY(!list.tree->header()->stretchLastSection());

    const QTreeWidgetItem* item = list.findItem(anna);
    QVERIFY(item);
    QCOMPARE(item->type(), int(QTreeWidgetItem::UserType));
    QCOMPARE(item->checkState(0), Qt::Unchecked);
    QCOMPARE(item->text(0), QStringLiteral("10012345678"));
    Athlete stored;
    QVERIFY(bed.db.getAthlete(stored, anna));
    QCOMPARE(item->text(1), stored.displayName()); // in the program's name order
    QVERIFY(item->text(1).contains(QStringLiteral("Adler")));
    QCOMPARE(item->text(2), QStringLiteral("04.05.1990"));
    QCOMPARE(item->textAlignment(2), int(Qt::AlignCenter));
    QCOMPARE(item->text(3), QStringLiteral("RV Adler"));
    QCOMPARE(item->text(4), QStringLiteral("GER"));
    // A club that does not exist leaves the club column empty.
    QCOMPARE(list.findItem(bea)->text(3), QString());
    QCOMPARE(list.countLabel->text(), QStringLiteral("0 Personen ausgewählt"));

    // A language change makes the list anew, still sorted by name.
    QEvent change(QEvent::LanguageChange);
    // sendEvent() returns after the list has handled the event, so the result can be checked at
    // once. Two rows show that the old ones were not kept beside the new ones.
    QApplication::sendEvent(&list, &change);
    QCOMPARE(list.tree->header()->sortIndicatorSection(), 1);
    QCOMPARE(column(list.tree, 1).size(), 2);
    QVERIFY(column(list.tree, 1).first().contains(QStringLiteral("Adler")));
}

// The three marks stand in columns 5 to 7, for athlete, commissaire and responsible. The roles are
// flags, so a person can have several marks, as in the last row.
void TestSportlerListing::roleMarks_data()
{
    QTest::addColumn<int>("roles");
    QTest::addColumn<QStringList>("marks");

    QTest::newRow("none") << 0 << QStringList{ "", "", "" };
    QTest::newRow("athlete") << int(Athlete::AthleteRole) << QStringList{ " *", "", "" };
    QTest::newRow("commissaire") << int(Athlete::CommissaireRole) << QStringList{ "", " *", "" };
    QTest::newRow("responsible") << int(Athlete::ResponsibleRole) << QStringList{ "", "", " *" };
    // A club contact has no column of its own and is marked in the last one, even without the flag
    // for responsible.
    QTest::newRow("club contact counts as responsible") << int(Athlete::FachwartRole) << QStringList{ "", "", " *" };
    QTest::newRow("all") << int(Athlete::AthleteRole | Athlete::CommissaireRole | Athlete::ResponsibleRole)
                         << QStringList{ " *", " *", " *" };
}

void TestSportlerListing::roleMarks()
{
    QFETCH(int, roles);
    QFETCH(QStringList, marks);
    ListBed bed;
    QVERIFY(bed.ok);
    const int id = bed.person("Anna", "Adler", bed.club(QStringLiteral("RV Adler")), roles);
    PersonList list(bed);
    const QTreeWidgetItem* item = list.findItem(id);
    QVERIFY(item);
    QCOMPARE(QStringList({ item->text(5), item->text(6), item->text(7) }), marks);
}

// The clubs are expected in the order of the persons' names, Adler, Blitz, Christ. Without a
// filter club A therefore appears first and third, with club B between.
void TestSportlerListing::clubFilter_data()
{
    QTest::addColumn<int>("filter"); // 0 all, 1 club A, 2 club B, 3 club C (no persons)
    QTest::addColumn<QStringList>("clubs");
    QTest::addColumn<QString>("label");

    QTest::newRow("every club") << 0 << QStringList{ "RV Adler", "RSV Blitz", "RV Adler" } << "0 Personen ausgewählt";
    QTest::newRow("club A") << 1 << QStringList{ "RV Adler", "RV Adler" } << "0 Personen ausgewählt";
    QTest::newRow("club B") << 2 << QStringList{ "RSV Blitz" } << "0 Personen ausgewählt";
    QTest::newRow("club without persons") << 3 << QStringList() << "0 Personen ausgewählt";
}

void TestSportlerListing::clubFilter()
{
    QFETCH(int, filter);
    QFETCH(QStringList, clubs);
    QFETCH(QString, label);
    ListBed bed;
    QVERIFY(bed.ok);
    // The place in this array is the filter number of the table. Place 0 holds the id 0, which
    // stands for no filter.
    const int ids[] = { 0, bed.club(QStringLiteral("RV Adler")), bed.club(QStringLiteral("RSV Blitz")),
                        bed.club(QStringLiteral("RC Comet")) };
    bed.person("Anna", "Adler", ids[1]);
    bed.person("Bea", "Blitz", ids[2]);
    bed.person("Cleo", "Christ", ids[1]);
    PersonList list(bed);
    // Everything is selected before the filter is set, so a count left over from before would
    // show. Each row expects 0 afterwards, even the one that filters by no club.
    list.selectAll();
    list.setSingleVerein(ids[filter]);
    QCOMPARE(column(list.tree, 3), clubs);
    QCOMPARE(list.countLabel->text(), label);
}

void TestSportlerListing::personsMoveAcrossTheFilter()
{
    ListBed bed;
    QVERIFY(bed.ok);
    const int clubA = bed.club(QStringLiteral("RV Adler"));
    const int clubB = bed.club(QStringLiteral("RSV Blitz"));
    const int anna = bed.person("Anna", "Adler", clubA);
    const int bea = bed.person("Bea", "Blitz", clubB);
    PersonList list(bed);
    list.setSingleVerein(clubA);
    QVERIFY(list.findItem(anna));
    QVERIFY(!list.findItem(bea));

    // The same list stays open throughout: a person who leaves the club of the filter loses the
    // row, and one who joins it gets a row, without a tick.
    QVERIFY(moveTo(bed, anna, clubB));
    QVERIFY(!list.findItem(anna));
    QVERIFY(moveTo(bed, bea, clubA));
    QVERIFY(list.findItem(bea));
    QVERIFY(!isTicked(list.findItem(bea)));
    QCOMPARE(list.tree->topLevelItemCount(), 1);
    // A new person of another club stays out.
    bed.person("Cleo", "Christ", clubB);
    QCOMPARE(list.tree->topLevelItemCount(), 1);
}

void TestSportlerListing::ticksAcrossUpdates()
{
    ListBed bed;
    QVERIFY(bed.ok);
    const int club = bed.club(QStringLiteral("RV Adler"));
    const int anna = bed.person("Anna", "Adler", club);
    const int bea = bed.person("Bea", "Berg", club);
    PersonList list(bed);
    list.findItem(anna)->setCheckState(0, Qt::Checked);
    // A tick set by the program is no click, so the slot is called by hand, as a click on the row
    // would do.
    list.itemClicked();

    Athlete a;
    QVERIFY(bed.db.getAthlete(a, anna));
    a.setNation(QStringLiteral("SUI"));
    QVERIFY(bed.db.updateAthlete(a));
    // The row is looked up again after each change, as an update may put a new item in place of
    // the old one. The tick has to stay with the person either way.
    QCOMPARE(list.findItem(anna)->text(4), QStringLiteral("SUI"));
    QVERIFY(isTicked(list.findItem(anna)));
    QVERIFY(!isTicked(list.findItem(bea)));
    // A new person comes without a tick, although another row is ticked.
    const int cleo = bed.person("Cleo", "Christ", club);
    QVERIFY(!isTicked(list.findItem(cleo)));
    QCOMPARE(list.tree->topLevelItemCount(), 3);

    // The ticked person is the one deleted, so the count has to go back to 0 and must not keep
    // counting a row that is gone.
    QVERIFY(bed.db.deleteSportler(anna));
    QVERIFY(!list.findItem(anna));
    QCOMPARE(list.countLabel->text(), QStringLiteral("0 Personen ausgewählt"));
}

void TestSportlerListing::renamedClub()
{
    ListBed bed;
    QVERIFY(bed.ok);
    const int clubA = bed.club(QStringLiteral("RV Adler"));
    const int clubB = bed.club(QStringLiteral("RSV Blitz"));
    const int anna = bed.person("Anna", "Adler", clubA);
    const int cleo = bed.person("Cleo", "Christ", clubA);
    const int bea = bed.person("Bea", "Blitz", clubB);
    PersonList list(bed);
    list.findItem(anna)->setCheckState(0, Qt::Checked);

    Club c;
    QVERIFY(bed.db.getVerein(c, clubA, true));
    c.setName(QStringLiteral("RV Adler 1890"));
    // Only the club is stored anew, not its persons. Both rows of that club must still show the
    // new name, the row of the other club stays, and the ticks do not move.
    QVERIFY(bed.db.updateVerein(c));
    QCOMPARE(list.findItem(anna)->text(3), QStringLiteral("RV Adler 1890"));
    QCOMPARE(list.findItem(cleo)->text(3), QStringLiteral("RV Adler 1890"));
    QCOMPARE(list.findItem(bea)->text(3), QStringLiteral("RSV Blitz"));
    QVERIFY(isTicked(list.findItem(anna)));
    QVERIFY(!isTicked(list.findItem(cleo)));
}

void TestSportlerListing::refusedDelete()
{
    ListBed bed;
    QVERIFY(bed.ok);
    const int club = bed.club(QStringLiteral("RV Adler"));
    const int anna = bed.person("Anna", "Adler", club);
    // The sheet refers to the person, and that is what makes the database refuse the deletion
    // below.
    bed.sheet(QStringLiteral("Anna"), 1, { anna }, club);
    PersonList list(bed);
    list.setWindowTitle(QStringLiteral("Personen"));
    list.tree->setCurrentItem(list.findItem(anna));
    PromptRecorder recorder;
    // Only the question needs an answer. The second prompt is the message that the deletion was
    // refused.
    recorder.queueAnswer(QMessageBox::Yes);
    list.delSelected();
    QCOMPARE(recorder.prompts.size(), 2);
    QCOMPARE(recorder.prompts[1].title, QStringLiteral("Personen"));
    // Without this check an empty error text would pass the comparison below, and the user would
    // see a message without a reason.
    QVERIFY(bed.db.lastError.size() > 0);
    QCOMPARE(recorder.prompts[1].text, QStringLiteral("Löschen nicht möglich:\n") + bed.db.lastError);
    QCOMPARE(recorder.prompts[1].icon, int(QMessageBox::Warning));
    QVERIFY(list.findItem(anna));
}

void TestSportlerListing::editorCalls()
{
    ListBed bed;
    QVERIFY(bed.ok);
    const int club = bed.club(QStringLiteral("RV Adler"));
    const int anna = bed.person("Anna", "Adler", club);
    PersonList list(bed);
    list.tree->setCurrentItem(list.findItem(anna));
    PersonOpenerSpy editors;

    list.neu();
    list.setSingleVerein(club);
    list.neu();
    // The current row is set again because the change of the filter may have made the rows anew.
    list.tree->setCurrentItem(list.findItem(anna));
    list.dupSelected();
    list.itemDoubleClicked(list.findItem(anna), 2);
    QCOMPARE(editors.calls.size(), 4);
    // Each row holds id, copy and club of one call, in the order of the calls above: new without a
    // filter, new with the filter, duplicate, double click. The club of the filter is passed on
    // even when an existing person is opened.
    const int expected[][3] = { { 0, 0, 0 }, { 0, 0, club }, { anna, 1, club }, { anna, 0, club } };
    for (int i = 0; i < 4; ++i) {
        const PersonOpen& call = editors.calls.at(i);
        QCOMPARE(call.db, static_cast<AddressDB*>(&bed.db));
        QCOMPARE(call.rules, nullptr);
        QCOMPARE(call.id, expected[i][0]);
        QCOMPARE(call.copy, expected[i][1] != 0);
        QCOMPARE(call.club, expected[i][2]);
    }
}

void TestSportlerListing::birthDatesSortAsDates_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("situation");
    // The persons in the ascending order of their birth dates; as texts
    // "dd.mm.yyyy" the dates would sort by the day of the month.
    QTest::addColumn<QStringList>("persons");

    // Fina has no birth date and comes before all others; Gina follows with 1985. Compared as
    // texts, Anna's 12.03.2014 would come before Bea's 14.09.2000, although Bea is older.
    const QStringList all{ "Fina", "Gina", "Cleo", "Bea", "Emma", "Dora", "Anna" };
    const QStringList club{ "Cleo", "Dora", "Anna" };
    for (const char* language : { "de_DE", "en_GB" }) {
        for (int order : { int(Qt::AscendingOrder), int(Qt::DescendingOrder) }) {
            const QString tag = QStringLiteral("%1 %2 ").arg(QLatin1String(language),
                                                          order == Qt::AscendingOrder ? "up" : "down");
            QTest::newRow(qPrintable(tag + "every person")) << language << order << "all" << all;
            QTest::newRow(qPrintable(tag + "one club")) << language << order << "club" << club;
        }
    }
    // A person whose birth date changes moves to the place of the new date.
    QTest::newRow("changed date") << "de_DE" << int(Qt::AscendingOrder) << "changed"
                                  << QStringList{ "Fina", "Gina", "Cleo", "Emma", "Dora", "Anna", "Bea" };
    // A new person's row goes to its place too.
    QTest::newRow("new person") << "de_DE" << int(Qt::DescendingOrder) << "new"
                                << QStringList{ "Fina", "Gina", "Cleo", "Bea", "Emma", "Hanna", "Dora", "Anna" };
}

void TestSportlerListing::birthDatesSortAsDates()
{
    QFETCH(QString, language);
    QFETCH(int, order);
    QFETCH(QString, situation);
    QFETCH(QStringList, persons);

    // The locale is set before the list is built and stays until the test ends, so the dates are
    // made in the language of the row.
    const DefaultLocaleScope locale(language);
    ListBed bed;
    QVERIFY(bed.ok);
    const int adler = bed.club(QStringLiteral("RV Adler"));
    const int blitz = bed.club(QStringLiteral("RSV Blitz"));
    QHash<int, QString> names;
    // Stores a person and remembers the first name under the new id. The tree shows whole names in
    // the program's order, so the check goes from a row's id to this name.
    const auto born = [&bed, &names](const QString& first, int club, const QDate& day) {
        Athlete a = newPerson(first, QStringLiteral("Test"), club);
        a.birthDate = day;
        const int id = bed.db.insertSportler(a);
        names.insert(id, first);
        return id;
    };
    born(QStringLiteral("Anna"), adler, QDate(2014, 3, 12));
    const int bea = born(QStringLiteral("Bea"), blitz, QDate(2000, 9, 14));
    born(QStringLiteral("Cleo"), adler, QDate(1998, 2, 1));
    born(QStringLiteral("Dora"), adler, QDate(2013, 11, 22));
    born(QStringLiteral("Emma"), blitz, QDate(2007, 7, 5));
    born(QStringLiteral("Fina"), blitz, QDate());
    // An older row holds a bare year: 1 January of that year.
    const int gina = born(QStringLiteral("Gina"), blitz, QDate(1960, 6, 6));
    // The year is written past the usual update, straight into the table. This happens before the
    // list is built, so the list reads it as it would read an old row.
    QVERIFY(bed.db.exec(QStringLiteral("UPDATE sportler SET Jahrgang = 1985 WHERE ID = %1;").arg(gina)));

    PersonList list(bed);
    list.show();
    // The click below needs the real position and width of the header section, and these are
    // settled only once the window is shown.
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    if (situation == QLatin1String("club"))
        list.setSingleVerein(adler);
    // The user clicks the header of the birth dates (twice for descending).
    QHeaderView* header = list.tree->header();
    // The middle of the section is clicked, well away from its edges, where a press would change
    // the column width.
    const QPoint section(header->sectionViewportPosition(2) + header->sectionSize(2) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, section);
    QCOMPARE(header->sortIndicatorSection(), 2);
    // Each further click on the same section turns the order round, so one more click is enough if
    // the first one gave the other order.
    if (header->sortIndicatorOrder() != Qt::SortOrder(order))
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, section);
    QCOMPARE(int(header->sortIndicatorOrder()), order);

    // These changes come after the sorting, so the list itself has to move the row to its place.
    // Bea's new date, 30.12.2015, is the latest of all and takes her from the fourth place to the
    // last.
    if (situation == QLatin1String("changed")) {
        Athlete a;
        QVERIFY(bed.db.getAthlete(a, bea));
        a.birthDate = QDate(2015, 12, 30);
        QVERIFY(bed.db.updateAthlete(a));
    } else if (situation == QLatin1String("new")) {
        born(QStringLiteral("Hanna"), adler, QDate(2010, 10, 3));
    }

    QStringList shown;
    for (int row = 0; row < list.tree->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = list.tree->topLevelItem(row);
        // Each row carries the person's id as user data in its first column, which holds whatever
        // the order of the rows is.
        const int id = item->data(0, Qt::UserRole).toInt();
        shown << names.value(id);
        // The text shown stays the person's date text.
        Athlete stored;
        QVERIFY(bed.db.getAthlete(stored, id));
        // Sorting by date must not change what is shown, so the text is compared with the one the
        // stored person gives.
        QCOMPARE(item->text(2), stored.birthDateText(true));
    }
    // No two persons have the same date, so descending is exactly the reverse, and Fina without a
    // date comes last.
    if (order == Qt::DescendingOrder)
        std::reverse(persons.begin(), persons.end());
    QCOMPARE(shown, persons);
}

JORV_TEST_MAIN(TestSportlerListing)

} // namespace tst_sportlerlisting
#include "tst_sportlerlisting.moc"
