// The judge assignment over a small office database: the grids per
// configured area, the entry fields per jury count, the commissaire rows
// following the count, and saving that keeps the dialog open and writes
// nothing.
#include "core/jorvprops.h"
#include "frame/jorvdbselector.h"
#include "officefixture.h"
#include "running/duvuvkampfrichteredit.h"
#include "running/duvuvsettings.h"
#include "testsupport.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>
#include "testmain.h"

#include <memory>

namespace tst_duvuvkampfrichteredit {

class TestDuvuvKampfrichterEdit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void gridsPerArea_data();
    void gridsPerArea();
    void countChangesRows();
    void rowLetters_data();
    void rowLetters();
    void saveWritesNothing();

private:
    QStringList rowLabels(CommissairSelection* selection) const;
    QByteArray fileBytes() const;

    std::unique_ptr<PromptRecorder> prompts;
    std::unique_ptr<OfficeFixture> office;
};

void TestDuvuvKampfrichterEdit::init()
{
    prompts = std::make_unique<PromptRecorder>();
    office = std::make_unique<OfficeFixture>();
    QVERIFY(office->open(QStringLiteral("Velto.ldb")));
    JorvProps::setDB(&office->db);
}

void TestDuvuvKampfrichterEdit::cleanup()
{
    JorvProps::setDB(nullptr);
    office.reset();
    prompts.reset();
}

QStringList TestDuvuvKampfrichterEdit::rowLabels(CommissairSelection* selection) const
{
    QStringList labels;
    for (QLabel* label : selection->findChildren<QLabel*>()) {
        if (label->text().startsWith(QStringLiteral("<b>")))
            labels << label->text();
    }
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

    DuvuvKampfrichterEdit dialog(nullptr, &office->db, nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Kommissäre einteilen"));
    for (int area = 1; area <= 3; ++area) {
        CommissairAssign* assign = dialog.assign(area);
        QCOMPARE(assign != nullptr, area <= areas);
        if (!assign)
            continue;
        QCOMPARE(assign->area(), area);
        const QList<QLineEdit*> edits = assign->findChildren<QLineEdit*>();
        QCOMPARE(edits.size(), fields);
        for (QLineEdit* edit : edits)
            QCOMPARE(edit->maxLength(), 1);
        auto* grid = static_cast<QGridLayout*>(assign->layout());
        QVERIFY(grid->itemAtPosition(1, 2));
        for (int j = 1; j <= juries; ++j) {
            QVERIFY(grid->itemAtPosition(1, 3 * j + 1));
            QVERIFY(grid->itemAtPosition(1, 3 * j + 2));
        }
        QCOMPARE(grid->columnStretch(3 * (juries + 1)), 10);
    }
    int captions = 0;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        captions += label->text().startsWith(QStringLiteral("Fläche <b>")) ? 1 : 0;
    QCOMPARE(captions, areas);
    QCOMPARE(dialog.selection()->rowCount(), 5);
}

void TestDuvuvKampfrichterEdit::countChangesRows()
{
    DuvuvKampfrichterEdit dialog(nullptr, &office->db, nullptr);
    CommissairSelection* selection = dialog.selection();
    QCOMPARE(selection->countBox()->value(), 5);
    QCOMPARE(rowLabels(selection),
             QStringList({"<b>A:</b>", "<b>B:</b>", "<b>C:</b>", "<b>D:</b>", "<b>E:</b>"}));
    QList<NamenSelector*> selectors = selection->findChildren<NamenSelector*>();
    QCOMPARE(selectors.size(), 5);
    selectors.first()->setCurrentText(QStringLiteral("Anna Richter"), true);

    selection->countBox()->setValue(3);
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
    QTest::newRow("after Z") << 26 << QStringLiteral("AA");
    QTest::newRow("last of 99") << 98 << QStringLiteral("CU");
}

void TestDuvuvKampfrichterEdit::rowLetters()
{
    QFETCH(int, row);
    QFETCH(QString, letter);
    QCOMPARE(CommissairSelection::rowLetter(row), letter);
}

void TestDuvuvKampfrichterEdit::saveWritesNothing()
{
    auto* dialog = new DuvuvKampfrichterEdit(nullptr, &office->db, nullptr);
    QPointer<DuvuvKampfrichterEdit> alive(dialog);
    dialog->show();
    for (QLineEdit* edit : dialog->assign(1)->findChildren<QLineEdit*>())
        QTest::keyClicks(edit, QStringLiteral("AB"));
    const QByteArray before = fileBytes();
    QVERIFY(!before.isEmpty());

    QVERIFY(!dialog->modified());
    QVERIFY(dialog->save());
    dialog->test();
    QCoreApplication::processEvents();
    QVERIFY(alive);
    QVERIFY(dialog->isVisible());
    QCOMPARE(fileBytes(), before);
    // Closing asks nothing.
    dialog->close();
    QTRY_VERIFY(alive.isNull());
    QVERIFY(prompts->prompts.isEmpty());
    QCOMPARE(fileBytes(), before);
}

JORV_TEST_MAIN(TestDuvuvKampfrichterEdit)

} // namespace tst_duvuvkampfrichteredit
#include "tst_duvuvkampfrichteredit.moc"
