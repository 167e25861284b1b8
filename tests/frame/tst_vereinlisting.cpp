/*
 * Checks the list of clubs against a database of its own: its columns, the picture in the logo
 * column, and how its rows follow changes to the stored clubs. A test fills a ListBed with clubs,
 * builds a ClubList on it and then reads the tree and the count label back. Prompts go to a
 * PromptRecorder and calls for an editor to a recording function, so the tests can check both
 * without a user. The bed is declared before the list because the list is given a pointer to the
 * bed's database.
 */
#include "frame/editoropeners.h"
#include "frame/vereinlisting.h"
#include "listbed.h"
#include "testsupport.h"

#include "core/helpers.h"

#include <QBuffer>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QTreeWidget>
#include <QtTest>
#include "testmain.h"

namespace tst_vereinlisting {

namespace {

class ClubList : public VereinListing
{
public:
    explicit ClubList(ListBed& bed) : VereinListing(nullptr, &bed.db) {}

    using VereinListing::countLabel;
    using VereinListing::tree;
};

QByteArray pngPicture()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestVereinListing : public QObject
{
    Q_OBJECT
private slots:
    void columns();
    void logoColumn_data();
    void logoColumn();
    void liveUpdates();
    void refusedDelete();
    void editorCalls();
};

void TestVereinListing::columns()
{
    ListBed bed;
    QVERIFY(bed.ok);
    const int blitz = bed.club(QStringLiteral("RSV Blitz"));
    bed.club(QStringLiteral("RV Adler"));
    ClubList list(bed);
    QCOMPARE(headerTexts(list.tree), QStringList({ "Vereinsname", "Nation", "Verband", "Logo" }));
    QCOMPARE(rowNames(list.tree), QStringList({ "RSV Blitz", "RV Adler" }));
    QCOMPARE(list.tree->header()->sectionResizeMode(0), QHeaderView::Stretch);
    QVERIFY(!list.tree->header()->stretchLastSection());
    const QTreeWidgetItem* item = list.findItem(blitz);
    QCOMPARE(item->type(), int(QTreeWidgetItem::UserType));
    QCOMPARE(item->checkState(0), Qt::Unchecked);
    QCOMPARE(QStringList({ item->text(1), item->text(2) }), QStringList({ "GER", "BDR" }));
    QCOMPARE(list.countLabel->text(), QStringLiteral("0 Vereine ausgewählt"));
}

void TestVereinListing::logoColumn_data()
{
    QTest::addColumn<QByteArray>("stored"); // the logo column's bytes, before compression
    QTest::addColumn<bool>("icon");

    QTest::newRow("picture") << pngPicture() << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("no picture") << QByteArray("not a picture at all") << false;
    // A PNG starts with an 8-byte signature and a 25-byte header chunk, so 30 bytes end inside
    // that chunk's checksum: the start is genuine, but there is no image data.
    QTest::newRow("cut picture") << pngPicture().left(30) << false;
}

void TestVereinListing::logoColumn()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, icon);
    ListBed bed;
    QVERIFY(bed.ok);
    // The logo is written before the list is built, so the list meets these bytes when it first
    // reads the club.
    const int id = bed.club(QStringLiteral("RV Adler"));
    // Written as another program may have stored it.
    QVERIFY(bed.db.exec(QStringLiteral("UPDATE vereine SET Logo = '%1' WHERE ID = %2;")
                            .arg(stored.isEmpty() ? QString() : compressToBase64(stored))
                            .arg(id)));
    ClubList list(bed);
    const QTreeWidgetItem* item = list.findItem(id);
    QVERIFY(item);
    QCOMPARE(!item->icon(3).isNull(), icon);
    QCOMPARE(item->text(3), icon ? QString() : QStringLiteral(" "));
}

void TestVereinListing::liveUpdates()
{
    ListBed bed;
    QVERIFY(bed.ok);
    const int adler = bed.club(QStringLiteral("RV Adler"));
    ClubList list(bed);
    PromptRecorder recorder;

    const int blitz = bed.club(QStringLiteral("RSV Blitz"), pngPicture());
    // Rows go by name and not by time of entry: "RSV Blitz" was added second but stands first,
    // since S sorts before V.
    QCOMPARE(rowNames(list.tree), QStringList({ "RSV Blitz", "RV Adler" }));
    QVERIFY(!isTicked(list.findItem(blitz)));
    QVERIFY(!list.findItem(blitz)->icon(3).isNull());

    list.findItem(adler)->setCheckState(0, Qt::Checked);
    Club c;
    QVERIFY(bed.db.getVerein(c, adler, true));
    c.setName(QStringLiteral("Adler 1890"));
    QVERIFY(bed.db.updateVerein(c));
    // The new name moves the club from second to first place, and the tick must go with the club
    // instead of staying at its old position.
    QCOMPARE(rowNames(list.tree), QStringList({ "Adler 1890", "RSV Blitz" }));
    QVERIFY(isTicked(list.findItem(adler)));
    QVERIFY(!isTicked(list.findItem(blitz)));

    QVERIFY(bed.db.deleteVerein(adler));
    QCOMPARE(rowNames(list.tree), QStringList({ "RSV Blitz" }));
    // The deleted club was the only ticked one, so the count must fall back to 0 with it.
    QCOMPARE(list.countLabel->text(), QStringLiteral("0 Vereine ausgewählt"));
    // Removing every club at once empties the list.
    QVERIFY(bed.db.deleteAllVereine());
    QCOMPARE(list.tree->topLevelItemCount(), 0);
    QVERIFY(recorder.prompts.isEmpty());
}

void TestVereinListing::refusedDelete()
{
    ListBed bed;
    QVERIFY(bed.ok);
    const int adler = bed.club(QStringLiteral("RV Adler"));
    bed.person("Anna", "Adler", adler);
    ClubList list(bed);
    list.setWindowTitle(QStringLiteral("Vereine"));
    list.findItem(adler)->setCheckState(0, Qt::Checked);
    PromptRecorder recorder;
    recorder.queueAnswer(QMessageBox::Yes);
    list.delSelected();
    // The first prompt takes the queued Yes, the second is the refusal. Checking the size first
    // keeps at(1) within the list, since a failed QCOMPARE leaves the test.
    QCOMPARE(recorder.prompts.size(), 2);
    const UserPrompt& warning = recorder.prompts.at(1);
    QCOMPARE(warning.title, QStringLiteral("Vereine"));
    QCOMPARE(warning.text, QStringLiteral("Löschen nicht möglich:\nDem Verein sind noch Sportler zugeordnet!"));
    QCOMPARE(warning.icon, int(QMessageBox::Warning));
    QCOMPARE(warning.buttons, int(QMessageBox::Ok));
    QVERIFY(isTicked(list.findItem(adler)));
}

void TestVereinListing::editorCalls()
{
    ListBed bed;
    QVERIFY(bed.ok);
    const int adler = bed.club(QStringLiteral("RV Adler"));
    ClubList list(bed);
    QList<QList<int>> calls;
    // The call returns the opener that was set before, which is kept to be put back. The lambda
    // only records its arguments and returns null in place of a dialog.
    const ClubEditorOpener previous
        = setClubEditorOpener([&](AddressDB* db, ReglementDB* rules, int id, bool copy) -> JorvDialog* {
              calls.append({ db == &bed.db ? 1 : 0, rules ? 1 : 0, id, copy ? 1 : 0 });
              return nullptr;
          });
    list.neu();
    list.tree->setCurrentItem(list.findItem(adler));
    list.dupSelected();
    list.itemDoubleClicked(list.findItem(adler), 1);
    // Put back before the comparison: a failed QCOMPARE returns at once, and the opener would go
    // on referring to local variables that are gone.
    setClubEditorOpener(previous);
    // A new club has id 0; duplicating passes the current club's id with copy set, a double-click
    // the clicked club's id without it.
    QCOMPARE(calls, QList<QList<int>>({ { 1, 0, 0, 0 }, { 1, 0, adler, 1 }, { 1, 0, adler, 0 } }));
}

JORV_TEST_MAIN(TestVereinListing)

} // namespace tst_vereinlisting
#include "tst_vereinlisting.moc"
