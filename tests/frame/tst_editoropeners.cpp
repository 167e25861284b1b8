/*
 * Opens editors for persons, clubs and sheets by record id and checks which window comes back: the
 * open one for the same record, a new one for a copy, a new record or another kind. openKind()
 * lets one test body serve the three kinds through data rows. Editors outlive the call that opens
 * them, so cleanup() closes them after each row. The last test replaces the opener for sheets and
 * restores it.
 */
#include "frame/editoropeners.h"
#include "listbed.h"
#include "testsupport.h"

#include "core/jorvprops.h"

#include <QApplication>
#include <QPointer>
#include <QtTest>
#include "testmain.h"

namespace tst_editoropeners {

namespace {

// Opens the stand-in of the kind (person, club, sheet) for the record.
JorvDialog* openKind(const QString& kind, ListBed& bed, int id, bool copy)
{
    if (kind == QLatin1String("person"))
        return openPersonEditor(&bed.db, nullptr, id, copy, 3);
    if (kind == QLatin1String("club"))
        return openClubEditor(&bed.db, nullptr, id, copy);
    // Whatever is not person or club ends up here, so the data rows must spell those two exactly.
    return openSheetEditor(&bed.db, &bed.rules, id, copy, true);
}

void closeAll()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        window->close();
    // Closing just queues the deletion; this carries it out at once, without an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestEditorOpeners : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void openOnce_data();
    void openOnce();
    void kindsApart();
    void personStandInClub_data();
    void personStandInClub();
    void replacedOpener();
};

void TestEditorOpeners::cleanup()
{
    closeAll();
}

void TestEditorOpeners::openOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("className");
    QTest::newRow("person") << "person" << "PersonEditorStandIn";
    QTest::newRow("club") << "club" << "ClubEditorStandIn";
    QTest::newRow("sheet") << "sheet" << "SheetEditorStandIn";
}

void TestEditorOpeners::openOnce()
{
    QFETCH(QString, kind);
    QFETCH(QString, className);
    ListBed bed;
    QVERIFY(bed.ok);
    PromptRecorder recorder;

    // A QPointer turns null when the dialog is deleted, which the check after closing relies on.
    QPointer<JorvDialog> first = openKind(kind, bed, 7, false);
    QVERIFY(first);
    QCOMPARE(QString::fromLatin1(first->metaObject()->className()), className);
    QVERIFY(first->isVisible());
    QCOMPARE(first->id(), 7);
    // The same record again raises the open editor.
    QCOMPARE(openKind(kind, bed, 7, false), first.data());
    // Another record, a copy or a new record each get an editor of their own.
    JorvDialog* other = openKind(kind, bed, 8, false);
    QVERIFY(other != first);
    JorvDialog* copy = openKind(kind, bed, 7, true);
    QVERIFY(copy != first);
    // The copy of record 7 carries id 0, like a new record, so it is not the editor of 7.
    QCOMPARE(copy->id(), 0);
    JorvDialog* fresh = openKind(kind, bed, 0, false);
    QVERIFY(fresh != copy && fresh != first);
    QVERIFY(openKind(kind, bed, 0, false) != fresh);
    // Once closed, the record opens anew.
    first->close();
    // Without this the closed dialog would still exist at the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
    JorvDialog* again = openKind(kind, bed, 7, false);
    QVERIFY(again);
    QCOMPARE(again->id(), 7);
    QVERIFY(recorder.prompts.isEmpty());
}

void TestEditorOpeners::kindsApart()
{
    ListBed bed;
    QVERIFY(bed.ok);
    JorvDialog* person = openPersonEditor(&bed.db, nullptr, 5, false, 0);
    JorvDialog* club = openClubEditor(&bed.db, nullptr, 5, false);
    JorvDialog* sheet = openSheetEditor(&bed.db, &bed.rules, 5, false, false);
    QVERIFY(person != club && club != sheet && person != sheet);
    // Id 5 is open three times by now; the kind has to decide which of them is found.
    QCOMPARE(openClubEditor(&bed.db, nullptr, 5, false), club);
}

void TestEditorOpeners::personStandInClub_data()
{
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("club");
    // The test sets 9 as the default club. A club above zero is kept, so 4 stays 4, while 0 and -1
    // give 9.
    QTest::newRow("filter club") << 4 << 4;
    QTest::newRow("no club: the default") << 0 << 9;
    QTest::newRow("negative: the default") << -1 << 9;
}

void TestEditorOpeners::personStandInClub()
{
    QFETCH(int, given);
    QFETCH(int, club);
    ListBed bed;
    QVERIFY(bed.ok);
    QVERIFY(JorvProps::setDefaultClub(9));
    PersonEditorStandIn* editor = PersonEditorStandIn::open(&bed.db, nullptr, 0, false, given);
    QCOMPARE(editor->clubId, club);
}

void TestEditorOpeners::replacedOpener()
{
    ListBed bed;
    QVERIFY(bed.ok);
    QList<int> seen;
    const SheetEditorOpener stand = setSheetEditorOpener(
        [&](MeldeListeDB*, ReglementDB*, int id, bool copy, bool manual) -> JorvDialog* {
            // The flags land in the list as 0 or 1: id 12 with both set reads 12, 1, 1.
            seen << id << copy << manual;
            return nullptr;
        });
    QCOMPARE(openSheetEditor(&bed.db, &bed.rules, 12, true, true), nullptr);
    QCOMPARE(seen, QList<int>({ 12, 1, 1 }));
    QVERIFY(!stand);
    // An empty opener brings the stand-in back.
    QVERIFY(setSheetEditorOpener(SheetEditorOpener()));
    auto* editor = qobject_cast<SheetEditorStandIn*>(openSheetEditor(&bed.db, &bed.rules, 12, false, true));
    QVERIFY(editor);
    QCOMPARE(editor->handwertung, true);
    // Still the three values of the one call to the lambda.
    QCOMPARE(seen.size(), 3);
}

JORV_TEST_MAIN(TestEditorOpeners)

} // namespace tst_editoropeners
#include "tst_editoropeners.moc"
