// Writes to the office file while another connection holds a lock on it (a
// program of the suite reading it, a backup): each write is refused with the
// database's message when the lock stays, or stored once the lock goes
// within the busy time; either way the connection is back in autocommit mode
// afterwards, the next write is stored, and it is still there when the file
// is read from a fresh connection after close().
//
// A new record whose insert the file refused (another connection reads it,
// so that the commit after the statement is refused, or holds it) stays
// new: nothing announced, nothing in the file, and its next insert once the
// file is free stores it.
//
// Opening a file of each kind while another connection holds it: a file
// that refuses to be read is busy, never new nor of another kind; the user
// is asked whether to try again, nothing is written into it, and it opens
// once the lock is gone.
//
// A file of each kind that cannot be written now: held by another
// connection, write-protected, with a write password not entered, or open
// after a set-up that failed. The connection's answer says which, in the
// program's words with what to do; a write is refused, nothing is written,
// and once the file takes writes again (the lock gone, the protection
// lifted and the file opened again, the password entered, the cause
// mended and the file opened again) the write is stored. While another
// connection holds the file its lock is waited for once: the reads and
// writes after the first refusal return at once, until the file was seen
// free again.
#include "core/jorvdb.h"
#include "core/jorvprops.h"
#include "core/nameicon.h"
#include "core/reglementdb.h"
#include "lockholder.h"
#include "model/acjudgementdata.h"
#include "model/addressdb.h"
#include "model/judgementinforce.h"
#include "model/meldelistedb.h"
#include "model/starter_t.h"
#include "model/wertunglistedb.h"
#include "officefixture.h"
#include "ordinaryuser.h"
#include "rulesfixture.h"
#include "testsupport.h"
#include "writeprotection.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QSignalSpy>

#include <QtTest>
#include "testmain.h"

#include <sqlite3.h>

#include <functional>
#include <memory>

namespace tst_lockedfile {

namespace {

using Write = std::function<bool(OfficeFixture&, int)>;

// The file's content as the office's own connection sees it.
QStringList ownView(JorvDB& db)
{
    return dumpRows([&db](const QString& sql) {
        QueryResult result;
        db.query(sql, result);
        return result.rows;
    });
}

ACJudgementData judgement(OfficeFixture& fx, int sheet, int jury, int execution)
{
    ACJudgementData j;
    j.WbID = sheet;
    j.WettID = fx.competition;
    j.Gericht = jury;
    j.State = 4;
    j.AbzugAusf = execution;
    return j;
}

// A kind of file the program opens: its database object and how a file of
// that kind comes to hold something.
struct FileKind
{
    std::function<std::unique_ptr<JorvDB>()> make;
    int magic;
    bool readOnly;
};

template <class DB>
FileKind addressKind(int magic)
{
    return {[] { return std::unique_ptr<JorvDB>(new DB); }, magic, false};
}

// A file of the kind holding a name (or the rules); an empty file (0 bytes)
// for an empty kind name.
bool makeFile(const QString& kindName, const FileKind& kind, const QString& path)
{
    if (kindName.isEmpty())
        return writeTestFile(path, QByteArray());
    if (kind.readOnly)
        return createRulesFile(path) == path;
    std::unique_ptr<JorvDB> db = kind.make();
    JorvDBString name(QStringLiteral("Anna Berg"), 0);
    return db->open(path, false) && static_cast<AddressDB&>(*db).insertName(name) > 0;
}

// The kinds of file the office writes.
QList<QPair<QString, FileKind>> writtenKinds()
{
    return {
        {"addresses", addressKind<AddressDB>(ADDRESS_DB_MAGIC)},
        {"entries", addressKind<MeldeListeDB>(MELDELISTE_DB_MAGIC)},
        {"scores", addressKind<WertungListeDB>(WERTUNGSLISTE_DB_MAGIC)},
        {"competition", addressKind<RorezarivIvezeDB>(ROREZARIVIVEZE_DB_MAGIC)},
    };
}

// Every kind of file the office opens: those it writes and the rules.
QList<QPair<QString, FileKind>> allKinds()
{
    return writtenKinds()
           << qMakePair(QStringLiteral("rules"),
                        FileKind{[] { return std::unique_ptr<JorvDB>(new ReglementDB); }, REGLEMENT_DB_MAGIC, true});
}

// The rows of the table as a connection of its own counts them; -1 when it
// cannot.
int rowsElsewhere(const QString& path, const QString& table)
{
    return intsElsewhere(path, "SELECT COUNT(*) FROM \"" + table.toUtf8() + "\";").value(0, -1);
}

// A new record of one kind, kept between its inserts: insert() runs the
// database's insert of it and gives its result, id() is the ID the record
// holds, table the table its row goes to.
struct NewRecord
{
    QString table;
    std::function<int()> insert;
    std::function<int()> id;
};

template <class Record, class Insert>
NewRecord keptRecord(const char* table, Record record, Insert insert)
{
    auto kept = std::make_shared<Record>(std::move(record));
    return {QLatin1String(table), [kept, insert] { return insert(*kept); }, [kept] { return kept->ID; }};
}

// The changes the database announced, by the IDs they name (a nation or
// federation by its row's ID).
class Announced
{
public:
    explicit Announced(RorezarivIvezeDB& db)
    {
        const auto take = [this](int id) { ids << id; };
        connections = {
            QObject::connect(&db, &AddressDB::signalNameChanged, take),
            QObject::connect(&db, &AddressDB::signalVereinChanged, take),
            QObject::connect(&db, &AddressDB::signalSportlerChanged, take),
            QObject::connect(&db, &AddressDB::signalWettkampfChanged, take),
            QObject::connect(&db, &AddressDB::signalNameIconChanged, [this](const NameIcon& item) { ids << item.ID; }),
            QObject::connect(&db, &MeldeListeDB::signalStarterChanged, take),
            QObject::connect(&db, &MeldeListeDB::signalTeamChanged, take),
            QObject::connect(&db, &WertungListeDB::signalWertungChanged, take),
        };
    }
    ~Announced()
    {
        for (const QMetaObject::Connection& connection : qAsConst(connections))
            QObject::disconnect(connection);
    }

    QList<int> ids;

private:
    QList<QMetaObject::Connection> connections;
};

QString busyQuestion(const QString& path)
{
    return QStringLiteral("Die Datei <b>%1</b> wird gerade von einem anderen Programm benutzt (z.B. einem zweiten "
                          "Programm, einem Datenbank-Werkzeug oder einer Datensicherung) und kann jetzt nicht gelesen "
                          "werden. Sie bleibt <b>unverändert</b>.<br><br>Warten Sie, bis das andere Programm fertig "
                          "ist, oder beenden Sie es, und wählen Sie dann <b>Wiederholen</b>. Mit <b>Abbrechen</b> "
                          "bleibt die Datei geschlossen.")
        .arg(path);
}

} // namespace

} // namespace tst_lockedfile

Q_DECLARE_METATYPE(tst_lockedfile::Write)
Q_DECLARE_METATYPE(LockHolder::Kind)
Q_DECLARE_METATYPE(tst_lockedfile::FileKind)

namespace tst_lockedfile {

class TestLockedFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writeUnderLock_data();
    void writeUnderLock();
    void openUnderLock_data();
    void openUnderLock();
    void notWritableNow_data();
    void notWritableNow();
    void heldFileWaitedForOnce_data();
    void heldFileWaitedForOnce();
    void heldUntilAWritePasses_data();
    void heldUntilAWritePasses();
    void readerIsNoHold();
    void folderTakenAwayWhileOpen();
    void folderWritableAfterTheOpening_data();
    void folderWritableAfterTheOpening();
    void readsWithoutWriteLock_data();
    void readsWithoutWriteLock();
    void refusedInsertStaysNew_data();
    void refusedInsertStaysNew();

private:
    NewRecord newRecord(const QString& kind);

    std::unique_ptr<OfficeFixture> fx;
    int club = 0;
    int anna = 0;
    int sheet = 0;
    int team = 0;
};

void TestLockedFile::init()
{
    fx = std::make_unique<OfficeFixture>();
    QVERIFY(fx->open(QStringLiteral("office.ldb")));
    JorvProps::setDB(&fx->db);
    club = fx->club(QStringLiteral("RV Adler"), QStringLiteral("BDR"));
    anna = fx->athlete(QStringLiteral("Anna"), QStringLiteral("Berg"), club);
    sheet = fx->entry(QStringLiteral("Anna Berg"), club, 1, {anna}, 1000);
    ACTeamData t;
    t.discipline = 1;
    t.regulars = {anna};
    t.setName(QStringLiteral("Annas Team"));
    t.Email = QStringLiteral("team@example.org");
    team = fx->db.insertTeam(t);
    QVERIFY(club > 0 && anna > 0 && sheet > 0 && team > 0);
}

void TestLockedFile::cleanup()
{
    JorvProps::setDB(nullptr);
    fx.reset();
}

void TestLockedFile::writeUnderLock_data()
{
    QTest::addColumn<Write>("write");
    QTest::addColumn<LockHolder::Kind>("kind");
    QTest::addColumn<bool>("released");   // the lock goes as the write waits for it

    const QList<QPair<const char*, Write>> writes = {
        {"judgement", [this](OfficeFixture& f, int n) {
             ACJudgementData j = judgement(f, sheet, 1 + n % 3, 100 + n);
             return f.db.insertJudgement(j) > 0;
         }},
        {"judgement list", [this](OfficeFixture& f, int n) {
             QList<ACJudgementData> list = {judgement(f, sheet, 1, 200 + n), judgement(f, sheet, 2, 300 + n)};
             return f.db.insertJudgements(list);
         }},
        {"absent mark", [this](OfficeFixture& f, int n) { return f.db.setAbsent(sheet, f.competition, n % 2 == 0); }},
        {"entry of a team", [this](OfficeFixture& f, int n) {
             ACCompetitorData entry;
             entry.team.discipline = 1;
             entry.team.regulars = {anna};
             entry.team.ID = team;
             entry.team.BestDatum = QDate(2020, 1, 1 + n);
             entry.Verein = club;
             entry.setName(QStringLiteral("Kür %1").arg(n));
             return f.db.insertStarter(entry) > 0;
         }},
        {"club", [](OfficeFixture& f, int n) { return f.club(QStringLiteral("RV %1").arg(n), QStringLiteral("BDR")) > 0; }},
        {"person", [this](OfficeFixture& f, int n) {
             return f.athlete(QStringLiteral("Berta"), QStringLiteral("Bach %1").arg(n), club) > 0;
         }},
        {"team", [this](OfficeFixture& f, int n) {
             ACTeamData t;
             t.discipline = 1;
             t.regulars = {anna};
             t.setName(QStringLiteral("Team %1").arg(n));
             return f.db.insertTeam(t) > 0;
         }},
        {"property", [](OfficeFixture&, int n) { return JorvProps::setInt("LOCKTEST", n); }},
    };
    for (const auto& write : writes) {
        for (LockHolder::Kind kind : {LockHolder::Shared, LockHolder::Reserved, LockHolder::Exclusive}) {
            for (bool released : {false, true}) {
                QTest::addRow("%s, %s %s", write.first, LockHolder::name(kind), released ? "let go" : "held")
                    << write.second << kind << released;
            }
        }
    }
}

void TestLockedFile::writeUnderLock()
{
    QFETCH(Write, write);
    QFETCH(LockHolder::Kind, kind);
    QFETCH(bool, released);

    const QString path = fx->db.fileName;
    const QStringList before = freshView(path);
    bool written = false;
    const quint64 waitsBefore = fx->db.lockWaits();
    {
        LockHolder holder(path, kind, released ? &fx->db : nullptr);
        QVERIFY(holder.took());
        written = write(*fx, 1);
        // The lock was met, and waited for once.
        QCOMPARE(fx->db.lockWaits(), waitsBefore + 1);
        // In the program's words, never SQLite's "database is locked".
        if (!written)
            QCOMPARE(fx->db.lastError, JorvDB::heldText());
        QVERIFY(sqlite3_get_autocommit(fx->db.handle) != 0);
    }
    QCOMPARE(written, released);
    const QStringList afterFirst = freshView(path);
    QCOMPARE(afterFirst == before, !released);
    QCOMPARE(ownView(fx->db), afterFirst);

    // Nothing is left open: the next write is stored for good.
    QVERIFY2(write(*fx, 2), qPrintable(fx->db.lastError));
    QVERIFY(sqlite3_get_autocommit(fx->db.handle) != 0);
    const QStringList stored = ownView(fx->db);
    QVERIFY(stored != afterFirst);
    fx->db.close();
    QCOMPARE(freshView(path), stored);
}

void TestLockedFile::openUnderLock_data()
{
    QTest::addColumn<QString>("kindName");    // empty: a new, empty file of the competition's kind
    QTest::addColumn<FileKind>("kind");
    QTest::addColumn<LockHolder::Kind>("lock");
    QTest::addColumn<int>("releasedAt");      // the question at which the lock goes; 0 before the open, -1 after it
    QTest::addColumn<QList<int>>("answers");  // to the questions, in order

    const int retry = QMessageBox::Retry;
    const int cancel = QMessageBox::Cancel;
    const FileKind competition = addressKind<RorezarivIvezeDB>(ROREZARIVIVEZE_DB_MAGIC);
    for (const auto& kind : allKinds()) {
        const QByteArray name = kind.first.toUtf8();
        QTest::addRow("%s, lock ends while the user is asked", name.constData())
            << kind.first << kind.second << LockHolder::Exclusive << 1 << QList<int>{retry};
        QTest::addRow("%s, the user does not wait", name.constData())
            << kind.first << kind.second << LockHolder::Exclusive << -1 << QList<int>{cancel};
    }
    QTest::newRow("competition, lock ended before the open")
        << "competition" << competition << LockHolder::Exclusive << 0 << QList<int>();
    QTest::newRow("competition, lock ends after one more try")
        << "competition" << competition << LockHolder::Exclusive << 2 << QList<int>{retry, retry};
    QTest::newRow("competition, a reader holds it")
        << "competition" << competition << LockHolder::Shared << -1 << QList<int>();
    QTest::newRow("competition, a writer holds it")
        << "competition" << competition << LockHolder::Reserved << -1 << QList<int>();
    QTest::newRow("new file, lock ends while the user is asked")
        << "" << competition << LockHolder::Exclusive << 1 << QList<int>{retry};
    QTest::newRow("new file, the user does not wait")
        << "" << competition << LockHolder::Exclusive << -1 << QList<int>{cancel};
}

void TestLockedFile::openUnderLock()
{
    QFETCH(QString, kindName);
    QFETCH(FileKind, kind);
    QFETCH(LockHolder::Kind, lock);
    QFETCH(int, releasedAt);
    QFETCH(QList<int>, answers);

    const QString path = tempFilePath(QStringLiteral("held.ldb"));
    QVERIFY(makeFile(kindName, kind, path));
    const QStringList before = freshView(path);
    const bool opensAtLast = answers.isEmpty() || answers.last() == QMessageBox::Retry;

    std::unique_ptr<JorvDB> db = kind.make();
    PromptRecorder recorder;
    for (int answer : answers)
        recorder.queueAnswer(answer);
    bool opened = false;
    {
        LockHolder holder(path, lock);
        QVERIFY(holder.took());
        if (releasedAt == 0)
            holder.release();
        ReleaseWhenAsked release(holder, releasedAt);
        opened = db->open(path, kind.readOnly);
    }
    QCOMPARE(opened, opensAtLast);
    QCOMPARE(recorder.prompts.size(), answers.size());
    for (const UserPrompt& prompt : qAsConst(recorder.prompts)) {
        QCOMPARE(prompt.text, busyQuestion(path));
        QCOMPARE(prompt.buttons, int(QMessageBox::Retry | QMessageBox::Cancel));
        QCOMPARE(prompt.defaultButton, int(QMessageBox::Cancel));
    }
    QCOMPARE(db->isBusy(), !opensAtLast);
    QCOMPARE(db->isOpen(), opensAtLast);
    if (!opensAtLast) {
        QCOMPARE(db->lastError, JorvDB::busyText());
        // Not a byte written: neither set up as new nor marked as another
        // kind; once the other program is done the file opens unasked.
        QCOMPARE(freshView(path), before);
        if (kindName.isEmpty())
            QCOMPARE(QFileInfo(path).size(), 0);
        QVERIFY(db->open(path, kind.readOnly));
        QCOMPARE(recorder.prompts.size(), answers.size());
    }
    QCOMPARE(db->magic(), kind.magic);
    db->close();
    if (kindName.isEmpty())
        QVERIFY(freshView(path).contains(QStringLiteral("[Descriptor]")));
    else
        QCOMPARE(freshView(path), before);
}

void TestLockedFile::notWritableNow_data()
{
    QTest::addColumn<QString>("kindName");
    QTest::addColumn<FileKind>("kind");
    QTest::addColumn<QString>("condition");
    for (const auto& kind : writtenKinds()) {
        for (const char* condition : {"held", "write-protected", "write-protected file", "folder not writable",
                                      "password", "set-up failed"}) {
            QTest::addRow("%s, %s", qPrintable(kind.first), condition)
                << kind.first << kind.second << QString::fromLatin1(condition);
        }
    }
}

void TestLockedFile::notWritableNow()
{
    QFETCH(QString, kindName);
    QFETCH(FileKind, kind);
    QFETCH(QString, condition);

    QString path = tempFilePath(QStringLiteral("kind.ldb"));
    QVERIFY(makeFile(kindName, kind, path));
    const bool setUpFails = condition == QLatin1String("set-up failed");
    if (setUpFails)
        QVERIFY(breakSetUp(path, false));
    std::unique_ptr<JorvDB> db = kind.make();
    if (condition == QLatin1String("password")) {
        QVERIFY(db->open(path, false));
        QVERIFY(db->setWritePassword("ab12"));
        db->close();
    }
    std::unique_ptr<WriteProtection> protection;
    if (condition == QLatin1String("write-protected")) {
        protection = std::make_unique<WriteProtection>(path);
        if (!protection->isActive())
            QSKIP(qPrintable(QStringLiteral("no write-protected file can be made: ") + protection->whyNot()));
    }
    // A file of mode 644 in a folder of mode 555, or of mode 444, for an
    // ordinary user.
    const bool fileMode = condition == QLatin1String("write-protected file");
    const bool folderMode = condition == QLatin1String("folder not writable");
    OrdinaryUser user;
    if (fileMode || folderMode) {
        path = user.put(path, QStringLiteral("kind.ldb"));
        QVERIFY(!path.isEmpty());
        if (!user.become())
            QSKIP(qPrintable(QStringLiteral("not as an ordinary user: ") + user.whyNot()));
        QVERIFY(fileMode ? QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther)
                         : setFolderMode(user.folder(), 0555));
    }
    PromptRecorder recorder;
    QCOMPARE(db->open(path, false), !setUpFails);
    QVERIFY(db->isOpen());
    std::unique_ptr<LockHolder> other;
    if (condition == QLatin1String("held")) {
        other = std::make_unique<LockHolder>(path, LockHolder::Exclusive);
        QVERIFY(other->took());
    }
    QSignalSpy free(db.get(), &JorvDB::freeAgain);
    const QStringList before = freshView(path);

    const WriteAccess access = db->writeAccess();
    const QString notEditable = QStringLiteral("kann nicht bearbeitet werden!</b> Sie können lediglich die "
                                               "vorliegenden Daten ausdrucken!<br><br>");
    const QString openAgain = QStringLiteral(" (Datei → Open oder ein neuer Start des Programms).");
    if (condition == QLatin1String("held")) {
        QCOMPARE(access.state, WriteAccess::Held);
        QCOMPARE(access.reason, QStringLiteral("die Datei wird von einem anderen Programm benutzt"));
        QCOMPARE(access.advice, QStringLiteral("Die Datei wird gerade von einem anderen Programm benutzt. Versuchen "
                                               "Sie es noch einmal, wenn das andere Programm fertig ist."));
    } else {
        QCOMPARE(access.state, WriteAccess::Protected);
        if (condition.startsWith(QLatin1String("write-protected"))) {
            QCOMPARE(access.cause, WriteAccess::ReadOnly);
            QCOMPARE(access.reason, QStringLiteral("die Datei ist schreibgeschützt"));
            QCOMPARE(access.advice, QStringLiteral("Die Datenbank ist <b>schreibgeschützt und ") + notEditable
                                        + QStringLiteral("Um arbeiten zu können, müssen Sie der Datei '<b>%1</b>' "
                                                         "Schreibrechte geben, oder das Programm mit dem richtigen "
                                                         "Benutzer starten, und die Datei dann noch einmal öffnen")
                                              .arg(path)
                                        + openAgain);
        } else if (folderMode) {
            QCOMPARE(access.cause, WriteAccess::Folder);
            QCOMPARE(access.reason, QStringLiteral("der Ordner der Datei ist schreibgeschützt"));
            QCOMPARE(access.advice,
                     QStringLiteral("Die Datenbank liegt in einem <b>schreibgeschützten Ordner und ") + notEditable
                         + QStringLiteral("Der Ordner '<b>%1</b>' braucht Schreibrechte: beim Speichern legt das "
                                          "Programm dort neben der Datei eine Hilfsdatei an. Um arbeiten zu können, "
                                          "müssen Sie dem Ordner Schreibrechte geben; sobald er sie hat, kann die "
                                          "Datei '<b>%2</b>' wieder bearbeitet werden, ohne dass sie noch einmal "
                                          "geöffnet werden muss.")
                               .arg(QFileInfo(QFileInfo(path).canonicalFilePath()).absolutePath(), path));
        } else if (condition == QLatin1String("password")) {
            QCOMPARE(access.cause, WriteAccess::Password);
            QCOMPARE(access.reason, QStringLiteral("die Datei ist mit einem Passwort geschützt"));
            QCOMPARE(access.advice, QStringLiteral("Die Datenbank ist <b>Passwort geschützt und ") + notEditable
                                        + QStringLiteral("Um arbeiten zu können, muss das Passwort mit dem Programm "
                                                         "entfernt werden, mit dem es vergeben wurde, und die Datei "
                                                         "'<b>%1</b>' dann noch einmal geöffnet werden")
                                              .arg(path)
                                        + openAgain);
        } else {
            QCOMPARE(access.cause, WriteAccess::SetUpFailed);
            QCOMPARE(access.reason, QStringLiteral("die Datei konnte nicht eingerichtet werden"));
            QCOMPARE(access.advice,
                     QStringLiteral("Die Datenbank <b>konnte nicht eingerichtet werden und ") + notEditable
                         + QStringLiteral("Grund: view wettkampf already exists<br><br>Beheben Sie die Ursache und "
                                          "öffnen Sie die Datei '<b>%1</b>' dann noch einmal")
                               .arg(path)
                         + openAgain);
            // The open said why, once.
            QCOMPARE(recorder.prompts.size(), 1);
            QCOMPARE(recorder.prompts.first().text,
                     path + QStringLiteral("<br>view wettkampf already exists"));
        }
        // Known as well as looked at.
        QCOMPARE(db->writeAccess(JorvDB::Look::Known).advice, access.advice);
        // Only a folder that took no journal at the opening of a file
        // opened for writing may end while the file stays open.
        QCOMPARE(access.untilOpenedAgain, !folderMode);
    }

    // A write is refused in the program's words; nothing is written.
    JorvDBString name(QStringLiteral("Berta Kunz"), 0);
    QVERIFY(static_cast<AddressDB&>(*db).insertName(name) < 1);
    QCOMPARE(db->lastError, access.state == WriteAccess::Held ? JorvDB::heldText() : JorvDB::errorText(2));
    QCOMPARE(freshView(path), before);
    QVERIFY(!db->inTransaction());

    // The file takes writes again.
    if (other) {
        other.reset();
        // The connection looks by itself, and says so.
        QTRY_COMPARE(free.count(), 1);
    } else if (folderMode) {
        // Looked at, without a new opening.
        QVERIFY(setFolderMode(user.folder(), 0755));
    } else if (protection || fileMode) {
        if (protection)
            protection->lift();
        else
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        // Not before it was opened again.
        QCOMPARE(db->writeAccess().state, WriteAccess::Protected);
        db->close();
        QVERIFY(db->open(path, false));
    } else if (condition == QLatin1String("password")) {
        QVERIFY(db->unlockWrite("ab12"));
    } else {
        db->close();
        QVERIFY(breakSetUp(path, true));
        QVERIFY(db->open(path, false));
    }
    QVERIFY(db->writeAccess().writable());
    QVERIFY2(static_cast<AddressDB&>(*db).insertName(name) > 0, qPrintable(db->lastError));
    db->close();
    QVERIFY(freshView(path).contains(QStringLiteral("%1|Berta Kunz").arg(name.id)));
    QCOMPARE(recorder.prompts.size(), setUpFails ? 1 : 0);
}

void TestLockedFile::heldUntilAWritePasses_data()
{
    QTest::addColumn<LockHolder::Kind>("kind");
    QTest::addColumn<QString>("between");   // what the connection does between two writes
    for (LockHolder::Kind kind : {LockHolder::Exclusive, LockHolder::Reserved, LockHolder::Shared}) {
        for (const char* between : {"nothing", "reads", "a rollback"}) {
            // A read meets an exclusive lock: it is refused too.
            QTest::addRow("%s, %s", LockHolder::name(kind), between) << kind << QString::fromLatin1(between);
        }
    }
}

// A write that another connection's lock refused past the busy wait means
// the file is held: reads that run beside the lock (a reader's) and a
// ROLLBACK prove nothing, the next writes are refused at once, without a
// second wait, and nothing is written. Once the lock is gone, the probe
// finds the file free (and says so) and a write is stored; a lock held for
// a moment is waited for again.
void TestLockedFile::heldUntilAWritePasses()
{
    QFETCH(LockHolder::Kind, kind);
    QFETCH(QString, between);

    RorezarivIvezeDB& db = fx->db;
    const QString path = db.fileName;
    const QStringList before = freshView(path);
    int n = 0;
    const auto write = [&] {
        ACJudgementData j = judgement(*fx, sheet, 1, 100 + ++n);
        return db.insertJudgement(j) > 0;
    };
    QSignalSpy free(&db, &JorvDB::freeAgain);
    const quint64 waitsBefore = db.lockWaits();
    auto other = std::make_unique<LockHolder>(path, kind);
    QVERIFY(other->took());
    for (int i = 0; i < 5; ++i) {
        QVERIFY(!write());
        QCOMPARE(db.lastError, JorvDB::heldText());
        QCOMPARE(db.writeAccess(JorvDB::Look::Known).state, WriteAccess::Held);
        if (between == QLatin1String("reads")) {
            QueryResult result;
            const bool read = db.query("SELECT COUNT(*) FROM wertung;", result);
            QCOMPARE(read, kind != LockHolder::Exclusive);
            JudgementsInForce inForce;
            QCOMPARE(inForce.read(&db, sheet, -1), kind != LockHolder::Exclusive);
        } else if (between == QLatin1String("a rollback")) {
            QVERIFY(db.exec("BEGIN; ROLLBACK;"));
        }
        // Looked at without waiting: still held.
        QCOMPARE(db.writeAccess().state, WriteAccess::Held);
        QCOMPARE(db.writeAccess(JorvDB::Look::Known).state, WriteAccess::Held);
    }
    // The lock was waited for once, by the first write.
    QCOMPARE(db.lockWaits(), waitsBefore + 1);
    QVERIFY(!db.inTransaction());
    QCOMPARE(free.count(), 0);

    other.reset();
    QCOMPARE(freshView(path), before);
    QVERIFY(db.writeAccess().writable());
    QTRY_COMPARE(free.count(), 1);
    QVERIFY2(write(), qPrintable(db.lastError));
    // Free again: a lock held for a moment (it goes as the write begins to
    // wait for it) is waited for, once, and the write stored. The judgement
    // is made before the lock is taken: the write meets the lock.
    ACJudgementData next = judgement(*fx, sheet, 1, 100 + ++n);
    LockHolder moment(path, kind, &db);
    QVERIFY(moment.took());
    QVERIFY2(db.insertJudgement(next) > 0, qPrintable(db.lastError));
    QVERIFY(moment.gone());
    QCOMPARE(db.lockWaits(), waitsBefore + 2);
}

// The probe meets another program that reads the file (for a moment, or
// for long): a write would wait for such a reader, so the file takes writes
// and nothing counts it held; the write that follows while a second reader
// reads for a moment waits for it and is stored.
void TestLockedFile::readerIsNoHold()
{
    RorezarivIvezeDB& db = fx->db;
    const QString path = db.fileName;
    {
        LockHolder reader(path, LockHolder::Shared);
        QVERIFY(reader.took());
        const WriteAccess access = db.writeAccess();
        QCOMPARE(access.state, WriteAccess::Writable);
        QCOMPARE(db.writeAccess(JorvDB::Look::Known).state, WriteAccess::Writable);
        QVERIFY(reader.took() && !reader.gone());
    }
    const quint64 waitsBefore = db.lockWaits();
    // It reads until the write begins to wait for it.
    LockHolder second(path, LockHolder::Shared, &db);
    QVERIFY(second.took());
    ACJudgementData j = judgement(*fx, sheet, 2, 250);
    QVERIFY2(db.insertJudgement(j) > 0, qPrintable(db.lastError));
    QVERIFY(second.gone());
    QCOMPARE(db.lockWaits(), waitsBefore + 1);
    QCOMPARE(db.writeAccess(JorvDB::Look::Known).state, WriteAccess::Writable);
    QVERIFY(freshView(path).join(QLatin1Char('\n')).contains(QStringLiteral("|250|")));
}

// The folder of a file opened for writing stops taking new files (the
// journal of a write): the write is refused in the program's words, never
// the database's, and the file is one that may not be written, for that
// reason; once the folder takes files again, looking at the file finds it
// writable and a write is stored.
void TestLockedFile::folderTakenAwayWhileOpen()
{
    OrdinaryUser user;
    const QString path = user.put(fx->db.fileName, QStringLiteral("office.ldb"));
    QVERIFY(!path.isEmpty());
    fx->db.close();
    if (!user.become())
        QSKIP(qPrintable(QStringLiteral("not as an ordinary user: ") + user.whyNot()));
    RorezarivIvezeDB& db = fx->db;
    QVERIFY(db.open(path, false));
    QVERIFY(db.writeAccess().writable());
    const QStringList before = freshView(path);
    QVERIFY(setFolderMode(user.folder(), 0555));
    ACJudgementData j = judgement(*fx, sheet, 1, 260);
    QVERIFY(db.insertJudgement(j) < 1);
    QCOMPARE(db.lastError, QStringLiteral("Die Datenbank kann nicht geschrieben werden, weil ihr Ordner "
                                          "schreibgeschützt ist."));
    const WriteAccess access = db.writeAccess(JorvDB::Look::Known);
    QCOMPARE(access.state, WriteAccess::Protected);
    QCOMPARE(access.cause, WriteAccess::Folder);
    QCOMPARE(access.reason, QStringLiteral("der Ordner der Datei ist schreibgeschützt"));
    QCOMPARE(db.writeAccess().state, WriteAccess::Protected);
    QVERIFY(!db.inTransaction());
    QCOMPARE(freshView(path), before);

    QVERIFY(setFolderMode(user.folder(), 0755));
    QVERIFY(db.writeAccess().writable());
    j = judgement(*fx, sheet, 1, 261);
    QVERIFY2(db.insertJudgement(j) > 0, qPrintable(db.lastError));
    db.close();
    QVERIFY(freshView(path).join(QLatin1Char('\n')).contains(QStringLiteral("|261|")));
}

void TestLockedFile::folderWritableAfterTheOpening_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("byWrite");   // found by a write, without a look before
    QTest::newRow("set up before") << "set up" << false;
    QTest::newRow("a table of the set-up missing") << "lacks a table" << false;
    QTest::newRow("a table of the set-up missing, found by a write") << "lacks a table" << true;
    QTest::newRow("its set-up fails") << "set-up fails" << false;
    QTest::newRow("its set-up fails, found by a write") << "set-up fails" << true;
    QTest::newRow("another program holds it") << "held" << false;
}

// A file opened for writing in a folder that takes no new file (the journal
// of a write): the opening skips its set-up, and the file may not be
// written, for that reason, which may end while it stays open. Once the
// folder takes files again, looking at the file, or a write, does the
// set-up the opening left undone (a table missing is made) and finds the
// file writable, and the write is stored, without a new opening and
// without a question to the user. A set-up that fails then leaves the file
// to be read, told as at an opening, with nothing written. Another program
// holding the file then is not waited for: the file is held, and set up
// once it is free.
void TestLockedFile::folderWritableAfterTheOpening()
{
    QFETCH(QString, file);
    QFETCH(bool, byWrite);

    OrdinaryUser user;
    const QString path = user.put(fx->db.fileName, QStringLiteral("office.ldb"));
    QVERIFY(!path.isEmpty());
    fx->db.close();
    if (file == QLatin1String("lacks a table"))
        QVERIFY(otherConnectionRuns(path, "DROP TABLE chiefkopie;"));
    else if (file == QLatin1String("set-up fails"))
        QVERIFY(breakSetUp(path, false));
    if (!user.become())
        QSKIP(qPrintable(QStringLiteral("not as an ordinary user: ") + user.whyNot()));
    QVERIFY(setFolderMode(user.folder(), 0555));
    PromptRecorder recorder;
    RorezarivIvezeDB& db = fx->db;
    QVERIFY(db.open(path, false));
    WriteAccess access = db.writeAccess();
    QCOMPARE(access.state, WriteAccess::Protected);
    QCOMPARE(access.cause, WriteAccess::Folder);
    QVERIFY(!access.untilOpenedAgain);
    ACJudgementData j = judgement(*fx, sheet, 1, 260);
    QVERIFY(db.insertJudgement(j) < 1);
    QCOMPARE(db.lastError, JorvDB::errorText(2));
    const QStringList before = freshView(path);
    const auto heldTables = [&path] {
        return intsElsewhere(path, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'chiefkopie';");
    };
    QCOMPARE(heldTables(), QList<int>{file == QLatin1String("lacks a table") ? 0 : 1});

    QVERIFY(setFolderMode(user.folder(), 0755));
    if (file == QLatin1String("held")) {
        LockHolder other(path, LockHolder::Exclusive);
        QVERIFY(other.took());
        const quint64 waits = db.lockWaits();
        QCOMPARE(db.writeAccess().state, WriteAccess::Held);
        QCOMPARE(db.lockWaits(), waits);
        QCOMPARE(db.writeAccess(JorvDB::Look::Known).cause, WriteAccess::Folder);
    }
    j = judgement(*fx, sheet, 1, 261);
    const bool stored = byWrite && db.insertJudgement(j) > 0;
    access = db.writeAccess(byWrite ? JorvDB::Look::Known : JorvDB::Look::Now);
    QVERIFY(!db.inTransaction());
    QCOMPARE(recorder.prompts.size(), 0);
    if (file == QLatin1String("set-up fails")) {
        QCOMPARE(access.state, WriteAccess::Protected);
        QCOMPARE(access.cause, WriteAccess::SetUpFailed);
        QVERIFY(access.untilOpenedAgain);
        QCOMPARE(access.reason, QStringLiteral("die Datei konnte nicht eingerichtet werden"));
        QVERIFY2(access.advice.contains(QLatin1String("Grund: view wettkampf already exists<br><br>")),
                 qPrintable(access.advice));
        QVERIFY(!stored);
        QVERIFY(db.insertJudgement(j) < 1);
        QCOMPARE(db.lastError, JorvDB::errorText(2));
        QCOMPARE(freshView(path), before);
        return;
    }
    QVERIFY2(access.writable(), qPrintable(access.reason));
    QCOMPARE(heldTables(), QList<int>{1});
    QVERIFY2(stored || db.insertJudgement(j) > 0, qPrintable(db.lastError));
    db.close();
    QVERIFY(freshView(path).join(QLatin1Char('\n')).contains(QStringLiteral("|261|")));
}

void TestLockedFile::readsWithoutWriteLock_data()
{
    QTest::addColumn<QString>("condition");
    QTest::newRow("writable") << "writable";
    QTest::newRow("opened for reading") << "read-only";
    QTest::newRow("write password not entered") << "password";
    QTest::newRow("a reader holds it") << "reader";
    QTest::newRow("a writer holds it") << "writer";
    QTest::newRow("held exclusively") << "exclusive";
}

// Reads in one read transaction take no write lock: a file that may only be
// read is read, a reader or a writer beside it is no hindrance; under an
// exclusive lock the read fails (never an empty result), and either way the
// connection is back in autocommit mode.
void TestLockedFile::readsWithoutWriteLock()
{
    QFETCH(QString, condition);
    RorezarivIvezeDB& db = fx->db;
    const QString path = db.fileName;
    QVERIFY(fx->judge(sheet, 1, 4, 100, 210) > 0);
    if (condition == QLatin1String("password"))
        QVERIFY(db.setWritePassword("ab12"));
    if (condition == QLatin1String("read-only") || condition == QLatin1String("password")) {
        db.close();
        QVERIFY(db.open(path, condition == QLatin1String("read-only")));
        QCOMPARE(db.writeAccess().state, WriteAccess::Protected);
    }
    std::unique_ptr<LockHolder> other;
    if (condition == QLatin1String("reader") || condition == QLatin1String("writer")
        || condition == QLatin1String("exclusive")) {
        other = std::make_unique<LockHolder>(path, condition == QLatin1String("reader")   ? LockHolder::Shared
                                                   : condition == QLatin1String("writer") ? LockHolder::Reserved
                                                                                          : LockHolder::Exclusive);
        QVERIFY(other->took());
    }
    const bool readable = condition != QLatin1String("exclusive");
    int judged = -1;
    Competition competition;
    const bool read = db.inReadTransaction([&] {
        JudgementsInForce inForce;
        if (!inForce.read(&db, sheet, -1) || !db.getWettkampf(competition, fx->competition))
            return false;
        judged = inForce.juries().size();
        return true;
    });
    QCOMPARE(read, readable);
    QVERIFY(!db.inTransaction());
    if (readable) {
        QCOMPARE(judged, 1);
        QCOMPARE(competition.Name, QStringLiteral("Pokal"));
    } else {
        QCOMPARE(db.lastError, JorvDB::heldText());
    }
    // Inside a transaction the reads are part of it.
    if (condition == QLatin1String("writable")) {
        QVERIFY(db.inSavepoint("outer", [&] {
            return db.inReadTransaction([&] { return db.getWettkampf(competition, fx->competition); })
                   && db.inTransaction();
        }));
        QVERIFY(!db.inTransaction());
    }
}

void TestLockedFile::heldFileWaitedForOnce_data()
{
    QTest::addColumn<QString>("kindName");
    QTest::addColumn<FileKind>("kind");
    QTest::addColumn<bool>("writes");   // else reads
    for (const auto& kind : allKinds()) {
        QTest::addRow("%s, reads", qPrintable(kind.first)) << kind.first << kind.second << false;
        if (!kind.second.readOnly)
            QTest::addRow("%s, writes", qPrintable(kind.first)) << kind.first << kind.second << true;
    }
}

// Twenty reads or writes in a row while another connection holds the file
// cost one busy wait, not twenty; a lock met after the file was seen free
// is waited for again.
void TestLockedFile::heldFileWaitedForOnce()
{
    QFETCH(QString, kindName);
    QFETCH(FileKind, kind);
    QFETCH(bool, writes);

    const QString path = tempFilePath(QStringLiteral("held.ldb"));
    QVERIFY(makeFile(kindName, kind, path));
    std::unique_ptr<JorvDB> db = kind.make();
    QVERIFY(db->open(path, kind.readOnly));
    int n = 0;
    const auto step = [&] {
        ++n;
        if (writes) {
            JorvDBString name(QStringLiteral("Name %1").arg(n), 0);
            return static_cast<AddressDB&>(*db).insertName(name) > 0;
        }
        QueryResult result;
        return db->query("SELECT * FROM Descriptor;", result) && result.rows.size() == 1;
    };
    const QStringList before = freshView(path);
    const quint64 waitsBefore = db->lockWaits();
    const quint64 pausedBefore = db->lockPausesMs();
    {
        LockHolder other(path, LockHolder::Exclusive);
        QVERIFY(other.took());
        for (int i = 0; i < 20; ++i) {
            QVERIFY(!step());
            QCOMPARE(db->lastError, JorvDB::heldText());
        }
        // One busy wait, within the busy time, whatever the machine adds to
        // its pauses.
        QCOMPARE(db->lockWaits(), waitsBefore + 1);
        const quint64 paused = db->lockPausesMs() - pausedBefore;
        QVERIFY2(paused > 0 && paused <= quint64(JorvDB::busyTimeoutMs), qPrintable(QString::number(paused)));
        QVERIFY(!db->inTransaction());
    }
    QCOMPARE(freshView(path), before);
    QVERIFY2(step(), qPrintable(db->lastError));
    // Free again: a lock held for a moment (it goes as the step begins to
    // wait for it) is waited for.
    LockHolder moment(path, LockHolder::Exclusive, db.get());
    QVERIFY(moment.took());
    QVERIFY2(step(), qPrintable(db->lastError));
    QVERIFY(moment.gone());
    QCOMPARE(db->lockWaits(), waitsBefore + 2);
}

NewRecord TestLockedFile::newRecord(const QString& kind)
{
    RorezarivIvezeDB* db = &fx->db;
    if (kind == QLatin1String("person")) {
        Athlete person;
        person.setVorname(QStringLiteral("Berta"));
        person.setNachname(QStringLiteral("Bach"));
        person.Verein = club;
        person.attributes = Athlete::AthleteRole;
        return keptRecord("sportler", person, [db](Athlete& a) { return db->insertSportler(a); });
    }
    if (kind == QLatin1String("club")) {
        Club c;
        c.setName(QStringLiteral("RV Neu"));
        c.Nation = QStringLiteral("GER");
        return keptRecord("vereine", c, [db](Club& r) { return db->insertVerein(r); });
    }
    if (kind == QLatin1String("competition")) {
        Competition c;
        c.Name = QStringLiteral("Herbstpokal");
        c.Ort = QStringLiteral("Halle");
        c.date = QDate(2030, 10, 4);
        return keptRecord("wettkampf", c, [db](Competition& r) { return db->insertWettkampf(r); });
    }
    if (kind == QLatin1String("team")) {
        ACTeamData t;
        t.discipline = 1;
        t.regulars = {anna};
        t.setName(QStringLiteral("Neues Team"));
        return keptRecord("Teams", t, [db](ACTeamData& r) { return db->insertTeam(r); });
    }
    if (kind == QLatin1String("entry") || kind == QLatin1String("entry of a team")
        || kind == QLatin1String("plain entry")) {
        ACCompetitorData entry;
        entry.team.discipline = 1;
        entry.team.regulars = {anna};
        entry.Verein = club;
        entry.setName(QStringLiteral("Kür neu"));
        if (kind == QLatin1String("plain entry")) {
            Starter_t plain;
            entry.toStarter(plain);
            plain.ID = 0;
            return keptRecord("starter", plain, [db](Starter_t& r) { return db->insertStarter(r); });
        }
        // With its team the entry is stored in a savepoint of its own,
        // whose COMMIT a reader refuses after the INSERT ran.
        if (kind == QLatin1String("entry of a team"))
            entry.team.ID = team;
        return keptRecord("starter", entry, [db](ACCompetitorData& r) { return db->insertStarter(r); });
    }
    if (kind == QLatin1String("judgement")) {
        // Stored with its times in a savepoint of its own.
        return keptRecord("wertung", judgement(*fx, sheet, 2, 150),
                          [db](ACJudgementData& r) { return db->insertJudgement(r); });
    }
    if (kind == QLatin1String("nation")) {
        Nations nation;
        nation.setName(QStringLiteral("XYZ"));
        nation.setLongName(QStringLiteral("Xyzland"));
        return keptRecord("Nations", nation, [db](Nations& r) { return db->insertNameIcon(r); });
    }
    auto name = std::make_shared<JorvDBString>(QStringLiteral("Anna Berg"), 0);
    return {QStringLiteral("namen"), [db, name] { return db->insertName(*name); }, [name] { return name->id; }};
}

void TestLockedFile::refusedInsertStaysNew_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<int>("lock"); // -1: the file free, else the other connection's LockHolder::Kind
    for (const char* record : {"person", "club", "competition", "team", "entry", "entry of a team", "plain entry",
                               "judgement", "name", "nation"}) {
        QTest::addRow("%s, file free", record) << QString::fromLatin1(record) << -1;
        for (LockHolder::Kind kind : {LockHolder::Shared, LockHolder::Exclusive})
            QTest::addRow("%s, %s", record, LockHolder::name(kind)) << QString::fromLatin1(record) << int(kind);
    }
}

void TestLockedFile::refusedInsertStaysNew()
{
    QFETCH(QString, record);
    QFETCH(int, lock);
    if (record == QLatin1String("nation"))
        QVERIFY(Nations().ensureTable(&fx->db));
    const NewRecord made = newRecord(record);
    const QString path = fx->db.fileName;
    const int before = rowsElsewhere(path, made.table);
    QVERIFY(before >= 0);
    Announced announced(fx->db);
    int first = 0;
    {
        const auto other = otherProgram(path, lock);
        QVERIFY(!other || other->took());
        first = made.insert();
    }
    if (lock < 0) {
        QVERIFY2(first > 0, qPrintable(fx->db.lastError));
        QCOMPARE(made.id(), first);
        QCOMPARE(rowsElsewhere(path, made.table), before + 1);
        QCOMPARE(announced.ids, QList<int>{first});
        return;
    }
    QCOMPARE(first, -1);
    QCOMPARE(fx->db.lastError, JorvDB::heldText());
    // Not in the file: the record is new still, and nothing was announced.
    QCOMPARE(made.id(), 0);
    QCOMPARE(rowsElsewhere(path, made.table), before);
    QVERIFY(announced.ids.isEmpty());
    QVERIFY(sqlite3_get_autocommit(fx->db.handle) != 0);

    // The other program is done: the next insert of the same record stores it.
    const int second = made.insert();
    QVERIFY2(second > 0, qPrintable(fx->db.lastError));
    QCOMPARE(made.id(), second);
    QCOMPARE(rowsElsewhere(path, made.table), before + 1);
    QCOMPARE(announced.ids, QList<int>{second});
}

JORV_TEST_MAIN(TestLockedFile)

} // namespace tst_lockedfile
#include "tst_lockedfile.moc"
