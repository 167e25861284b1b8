// What one editor reads of a file's persons, clubs, entries and teams while
// it opens and saves its record: as much as the record touches. A person
// editor reads the persons of the person's club (and every club for its
// list of clubs); the editors an import opens check against the import's
// own look-up of the stored records and are built once for the import's
// records and filled again, so that the next record reads only itself.
// Counted are the rows the statements of the file gave, in a file of a club
// of many members besides the record's. A check that cannot read what it
// looks through (another program holds the file) refuses the save; a schema
// another program changed while the editor was open costs nothing.
#include "editors/acsheetedit.h"
#include "editors/sportleredit.h"
#include "editors/vereinedit.h"
#include "entriesfixture.h"
#include "lockholder.h"
#include "model/storedaddresses.h"
#include "rulesbed.h"
#include "sqltrace.h"
#include "testsupport.h"

#include <QLineEdit>
#include <QtTest>
#include "testmain.h"

#include <sqlite3.h>

#include <memory>

namespace tst_editorreads {

namespace {

const int bigClubMembers = 150;
const int otherClubs = 40;

// An athlete of the club that passes the person check, with a UCI-ID of its
// own.
Athlete validAthlete(const QString& first, const QString& last, int club, int number)
{
    return checkedAthlete(first, last, club, 2000, QStringLiteral("100%1").arg(number, 8, 10, QLatin1Char('0')));
}

} // namespace

// A new person or club as an import hands it to its editor, with the stored
// records the import's look-up holds.
struct ImportedRecord
{
    ImportedRecord(MeldeListeDB* db, int club)
        : db(db), persons(db), clubs(db),
          athlete(validAthlete(QStringLiteral("Berta"), QStringLiteral("Dorn"), club, 950))
    {
        this->club.setName(QStringLiteral("RSV Neu"));
        this->club.Nation = QStringLiteral("GER");
    }
    // The person's or the club's editor, of an import that looks records up
    // or of one that does not.
    JorvDialog* openEditor(bool person, bool lookUp)
    {
        if (person)
            return SportlerEdit::openImported(db, &athlete, lookUp ? &persons : nullptr);
        return VereinEdit::openImported(db, &club, lookUp ? &clubs : nullptr);
    }

    MeldeListeDB* db;
    StoredPersons persons;
    StoredClubs clubs;
    Athlete athlete;
    Club club;
};

class TestEditorReads : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void reads_data();
    void reads();
    void checkUnreadable_data();
    void checkUnreadable();
    void schemaChangedElsewhere_data();
    void schemaChangedElsewhere();

private:
    // The rows of each table the way of opening and saving read.
    QHash<QString, int> readsOf(const QString& way);

    std::unique_ptr<SheetBed> bed;
    MeldeListeDB* db = nullptr;
    int bigClub = 0;
    QList<int> bigMembers;
    int ownClub = 0;
    QList<int> ownMembers;
    int clubs = 0;
};

void TestEditorReads::init()
{
    const DebugLog quiet;
    bed = std::make_unique<SheetBed>(createExerciseRules(tempFilePath(QStringLiteral("rules.ldb"))));
    QVERIFY(bed->ok);
    db = &bed->entries.db;
    QVERIFY(db->beginWrite());
    bigClub = bed->entries.club(QStringLiteral("RV Groß"));
    bigMembers.clear();
    for (int i = 0; i < bigClubMembers; ++i) {
        Athlete member = validAthlete(QStringLiteral("Vorname%1").arg(i), QStringLiteral("Groß%1").arg(i), bigClub, i);
        bigMembers << db->insertSportler(member);
    }
    ownClub = bed->entries.club(QStringLiteral("RV Klein"));
    ownMembers.clear();
    for (const char* name : {"Alt", "Bau", "Cul"}) {
        Athlete member = validAthlete(QStringLiteral("Anna"), QString::fromLatin1(name), ownClub, 900 + ownMembers.size());
        ownMembers << db->insertSportler(member);
    }
    for (int i = 0; i < otherClubs; ++i)
        QVERIFY(bed->entries.club(QStringLiteral("RV Verein %1").arg(i)) > 0);
    QVERIFY(db->commitWrite());
    clubs = otherClubs + 2;
}

void TestEditorReads::cleanup()
{
    bed.reset();
    db = nullptr;
}

QHash<QString, int> TestEditorReads::readsOf(const QString& way)
{
    PromptRecorder recorder;
    QHash<QString, int> read;
    const auto counted = [&read](const SqlTrace& trace) {
        for (const char* table : {"sportler", "vereine", "starter", "Teams"})
            read.insert(QLatin1String(table), trace.rowsRead(QLatin1String(table)));
    };
    if (way == QLatin1String("person")) {
        std::unique_ptr<SportlerEdit> editor;
        {
            SqlTrace trace(db);
            editor.reset(SportlerEdit::open(db, nullptr, ownMembers.first(), false, 0));
            editor->findChild<QLineEdit*>(QStringLiteral("nachname"))->setText(QStringLiteral("Altmann"));
            if (!editor->save())
                return {};
            counted(trace);
        }
    } else if (way == QLatin1String("imported person")) {
        StoredPersons stored(db);
        stored.club(ownClub);
        Athlete first = validAthlete(QStringLiteral("Berta"), QStringLiteral("Dorn"), ownClub, 950);
        Athlete second = validAthlete(QStringLiteral("Clara"), QStringLiteral("Eck"), ownClub, 951);
        std::unique_ptr<SportlerEdit> editor(SportlerEdit::openImported(db, &first, &stored));
        if (!editor->save())
            return {};
        editor->releaseImported();
        SqlTrace trace(db);
        SportlerEdit::openImported(db, &second, &stored, editor.get());
        if (!editor->save() || second.ID <= 0)
            return {};
        counted(trace);
    } else if (way == QLatin1String("imported club")) {
        StoredClubs stored(db);
        if (!stored.read())
            return {};
        Club club;
        club.setName(QStringLiteral("RSV Neu"));
        club.Nation = QStringLiteral("GER");
        SqlTrace trace(db);
        std::unique_ptr<VereinEdit> editor(VereinEdit::openImported(db, &club, &stored));
        if (!editor->save() || club.ID <= 0)
            return {};
        counted(trace);
    } else {
        // Entries of a member of the big club, each of a new sheet.
        ACCompetitorData record = SheetBed::entry(1, 7, {singlesCodes().first()});
        record.setAthlete(0, bigMembers.first());
        record.ID = -1;
        ACCompetitorSheet first(db, record, &bed->rules, Competition());
        std::unique_ptr<ACSheetEdit> editor(new ACSheetEdit(&first));
        if (!editor->save())
            return {};
        editor->releaseImported();
        record.setAthlete(0, bigMembers.last());
        record.ID = -2;
        ACCompetitorSheet second(db, record, &bed->rules, Competition());
        SqlTrace trace(db);
        editor->loadImported(&second);
        if (!editor->save())
            return {};
        editor->releaseImported();
        counted(trace);
    }
    if (!recorder.prompts.isEmpty())
        return {};
    return read;
}

// Each row: the way of opening and saving, and the most rows it may read of
// each table, beyond the rows of the record's own club where told.
void TestEditorReads::reads_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("ownClub");   // the persons of the record's club may be read
    QTest::addColumn<int>("persons");    // beyond them
    QTest::addColumn<bool>("everyClub"); // every club, once, for the list of clubs
    QTest::addColumn<int>("clubs");      // beyond it
    QTest::addColumn<int>("entries");

    // The person by its ID when opened and after it was stored, its club's
    // persons for the check.
    QTest::newRow("person editor, stored person renamed") << "person" << true << 2 << true << 0 << 0;
    // The person stored before and this one, each read back by its ID.
    QTest::newRow("person editor of an import, the next person") << "imported person" << false << 2 << false << 0
                                                                 << 0;
    // The club read back after it was stored.
    QTest::newRow("club editor of an import") << "imported club" << false << 0 << false << 1 << 0;
    // The sheet's athlete by its ID for its row, and with its club for the
    // sheet's team at each refresh of the sheet (a dozen times); nothing of
    // the athlete's club of many members.
    QTest::newRow("score-sheet editor of an import, the next entry") << "imported sheet" << false << 12 << false << 12
                                                                     << 2;
}

void TestEditorReads::reads()
{
    QFETCH(QString, way);
    QFETCH(bool, ownClub);
    QFETCH(int, persons);
    QFETCH(bool, everyClub);
    QFETCH(int, clubs);
    QFETCH(int, entries);
    const QHash<QString, int> read = readsOf(way);
    QVERIFY2(!read.isEmpty(), "the record was not saved without a question");
    const QString told = QStringLiteral("%1 persons, %2 clubs, %3 entries, %4 teams")
                             .arg(read.value("sportler"))
                             .arg(read.value("vereine"))
                             .arg(read.value("starter"))
                             .arg(read.value("Teams"));
    QVERIFY2(read.value("sportler") <= persons + (ownClub ? ownMembers.size() : 0), qPrintable(told));
    QVERIFY2(read.value("vereine") <= clubs + (everyClub ? this->clubs : 0), qPrintable(told));
    QVERIFY2(read.value("starter") <= entries, qPrintable(told));
    QVERIFY2(read.value("Teams") == 0, qPrintable(told));
    // Never the persons of the big club.
    QVERIFY2(read.value("sportler") < bigClubMembers, qPrintable(told));
}

// Each row: the editor, with or without the import's look-up of the stored
// records, saving its new record while another program holds the file.
void TestEditorReads::checkUnreadable_data()
{
    QTest::addColumn<QString>("editor"); // "person" or "club"
    QTest::addColumn<bool>("lookUp");
    QTest::newRow("person editor") << "person" << false;
    QTest::newRow("person editor of an import") << "person" << true;
    QTest::newRow("club editor") << "club" << false;
    QTest::newRow("club editor of an import") << "club" << true;
}

// The save is refused with the database's message, and nothing is stored.
void TestEditorReads::checkUnreadable()
{
    QFETCH(QString, editor);
    QFETCH(bool, lookUp);
    const bool person = editor == QLatin1String("person");
    const char* table = person ? "sportler" : "vereine";
    const int before = db->count(table);
    ImportedRecord record(db, ownClub);
    Athlete& athlete = record.athlete;
    Club& club = record.club;
    QVERIFY(record.clubs.read());
    PromptRecorder recorder;
    const std::unique_ptr<JorvDialog> open(record.openEditor(person, lookUp));
    QVERIFY(recorder.prompts.isEmpty());
    {
        LockHolder holder(db->fileName, LockHolder::Exclusive);
        QVERIFY(holder.took());
        QVERIFY(!open->save());
    }
    QVERIFY(!recorder.prompts.isEmpty());
    // In the program's words, never SQLite's "database is locked".
    QVERIFY2(recorder.prompts.last().text.contains(JorvDB::heldText()), qPrintable(recorder.prompts.last().text));
    QCOMPARE(person ? athlete.ID : club.ID, 0);
    QCOMPARE(db->count(table), before);
}

void TestEditorReads::schemaChangedElsewhere_data()
{
    QTest::addColumn<QString>("editor"); // "person" or "club"
    QTest::addColumn<bool>("lookUp");
    QTest::addColumn<QByteArray>("change");
    const QByteArray index = "CREATE INDEX elsewhere ON sportler (Vorname);";
    const QByteArray table = "CREATE TABLE elsewhere (x INTEGER);";
    QTest::newRow("person editor of an import, an index made") << "person" << true << index;
    QTest::newRow("person editor of an import, a table made") << "person" << true << table;
    QTest::newRow("person editor, an index made") << "person" << false << index;
    QTest::newRow("club editor of an import, a table made") << "club" << true << table;
}

// Another program (another office opening the file, which adds its index)
// changes the file's schema while an editor of an import is open: the save
// stores the record at once, without a word.
void TestEditorReads::schemaChangedElsewhere()
{
    QFETCH(QString, editor);
    QFETCH(bool, lookUp);
    QFETCH(QByteArray, change);
    const bool person = editor == QLatin1String("person");
    const char* table = person ? "sportler" : "vereine";
    const int before = db->count(table);
    ImportedRecord record(db, ownClub);
    Athlete& athlete = record.athlete;
    Club& club = record.club;
    QVERIFY(record.clubs.read());
    PromptRecorder recorder;
    const std::unique_ptr<JorvDialog> open(record.openEditor(person, lookUp));

    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open(db->fileName.toUtf8().constData(), &other), SQLITE_OK);
    QCOMPARE(sqlite3_exec(other, change.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    QVERIFY(open->save());
    QVERIFY2(recorder.prompts.isEmpty(), qPrintable(recorder.prompts.value(0).text));
    QVERIFY(person ? athlete.ID > 0 : club.ID > 0);
    QCOMPARE(db->count(table), before + 1);
}

JORV_TEST_MAIN(TestEditorReads)

} // namespace tst_editorreads
#include "tst_editorreads.moc"
