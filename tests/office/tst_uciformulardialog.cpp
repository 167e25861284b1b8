// The UCI forms dialog: its buttons and documents, a missing document, a
// desktop that cannot open one and one that can; the dialog stays open.
#include "office/uciformulardialog.h"
#include "testsupport.h"

#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QtTest>
#include "testmain.h"

namespace tst_uciformulardialog {

namespace {

// Matches the whole caption, line break included: "UCI Ranking\nWettbewerbe" is found only with
// its "\n". Returns null when no button has that text, which buttons() turns into a failure naming
// the caption.
QPushButton* button(QWidget& dialog, const QString& text)
{
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

} // namespace

class TestUciFormularDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void buttons();
    void missingDocument();
    void noApplication();
    void opened_data();
    void opened();
    void noSender();
};

// Qt Test runs this before each test function and each data row, so a document written by one case
// cannot make the next find it. The path is relative to the current directory, and a folder that
// does not exist is no failure.
void TestUciFormularDialog::init()
{
    QDir(QStringLiteral("UCI")).removeRecursively();
}

void TestUciFormularDialog::buttons()
{
    QWidget parent;
    // The pixmap is never painted: a size of 16 x 16 is enough for an icon that is not null, which
    // is all that is checked of the dialog's icon.
    parent.setWindowIcon(QIcon(QPixmap(16, 16)));
    auto* dialog = new UciFormularDialog(&parent);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("UCI + UEC Formulare"));
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!dialog->windowIcon().isNull());
    const QList<QPair<QString, QString>> expected{
        {QStringLiteral("Voraussetzungen"), QStringLiteral("UCI/Rules_world_record_and_UCI_ranking.pdf")},
        {QStringLiteral("Weltrekorde\n(Kunstrad)"), QStringLiteral("UCI/Form_World_Record.pdf")},
        {QStringLiteral("Europarekorde\n(Einrad)"), QStringLiteral("UCI/Form_European_Record.pdf")},
        {QStringLiteral("UCI Ranking\nWettbewerbe"), QStringLiteral("UCI/UCI_Event_Results_BLANKO.xlsx")}};
    // Equal counts plus a match for each of the distinct captions rule out a surplus button.
    QCOMPARE(dialog->findChildren<QPushButton*>().size(), expected.size());
    for (const auto& row : expected) {
        QPushButton* b = button(*dialog, row.first);
        QVERIFY2(b, qPrintable(row.first));
        QCOMPARE(b->property("FILE").toString(), row.second);
    }
    QPointer<UciFormularDialog> watched = dialog;
    dialog->close();
    // Closing only posts the deletion. No event loop runs here to carry it out, so the deferred
    // deletes are sent by hand; without this the QPointer would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(watched.isNull());
}

void TestUciFormularDialog::missingDocument()
{
    PromptRecorder prompts;
    DesktopRecorder desktop;
    UciFormularDialog dialog(nullptr);
    // The dialog lives on the stack, so Qt must not delete it if it closes.
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.show();
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        b->click();
    // One notice per click: four buttons, no document on disk.
    QCOMPARE(prompts.prompts.size(), 4);
    for (const UserPrompt& prompt : prompts.prompts) {
        QCOMPARE(prompt.title, QStringLiteral("UCI + UEC Formulare"));
        QCOMPARE(prompt.icon, int(QMessageBox::Information));
        QCOMPARE(prompt.text, QStringLiteral("Das Dokument steht nicht zur Verfügung.<br>Wahrscheinlich ist die "
                                             "Installation unvollständig."));
    }
    QVERIFY(desktop.urls.isEmpty());
    QVERIFY(dialog.isVisible());
}

// The document exists but the desktop refuses it: the request is still made once, and the notice
// then names the full path in the platform's own separators.
void TestUciFormularDialog::noApplication()
{
    QVERIFY(writeTestFile(QStringLiteral("UCI/UCI_Event_Results_BLANKO.xlsx"), "PK"));
    PromptRecorder prompts;
    DesktopRecorder desktop(false);
    UciFormularDialog dialog(nullptr);
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.show();
    button(dialog, QStringLiteral("UCI Ranking\nWettbewerbe"))->click();
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("UCI/UCI_Event_Results_BLANKO.xlsx"));
    QCOMPARE(desktop.urls, QList<QUrl>{QUrl::fromLocalFile(path)});
    QCOMPARE(prompts.prompts.size(), 1);
    QCOMPARE(prompts.prompts.at(0).text,
             QStringLiteral("Auf Ihrem Rechner ist kein geeignetes Programm zum Öffnen des Dokumentes registriert.<br>"
                            "Sie finden das Dokument unter: <br><br><b>'%1'</b>")
                 .arg(QDir::toNativeSeparators(path)));
    QVERIFY(dialog.isVisible());
}

// Each row pairs a button's caption with the document that opened() creates before pressing it.
void TestUciFormularDialog::opened_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("file");
    QTest::newRow("rules") << QStringLiteral("Voraussetzungen")
                           << QStringLiteral("UCI/Rules_world_record_and_UCI_ranking.pdf");
    QTest::newRow("European record") << QStringLiteral("Europarekorde\n(Einrad)")
                                     << QStringLiteral("UCI/Form_European_Record.pdf");
}

void TestUciFormularDialog::opened()
{
    QFETCH(QString, caption);
    QFETCH(QString, file);
    QVERIFY(writeTestFile(file, "%PDF-1.4\n"));
    PromptRecorder prompts;
    DesktopRecorder desktop(true);
    UciFormularDialog dialog(nullptr);
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.show();
    button(dialog, caption)->click();
    // The second press shows that the dialog stays usable after opening a document: the same URL
    // is recorded twice.
    button(dialog, caption)->click();
    const QUrl url = QUrl::fromLocalFile(QDir(testWorkDir()).absoluteFilePath(file));
    // The inner parentheses keep the comma in the braces from splitting the macro's arguments.
    QCOMPARE(desktop.urls, (QList<QUrl>{url, url}));
    QVERIFY(desktop.urls.at(0).isLocalFile());
    QVERIFY(prompts.prompts.isEmpty());
    QVERIFY(dialog.isVisible());
}

void TestUciFormularDialog::noSender()
{
    PromptRecorder prompts;
    DesktopRecorder desktop;
    UciFormularDialog dialog(nullptr);
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    // A direct call, not a click, so sender() is null in the slot and no button names a document:
    // neither a notice nor a desktop request may follow.
    dialog.openFormular();
    QVERIFY(prompts.prompts.isEmpty());
    QVERIFY(desktop.urls.isEmpty());
}

JORV_TEST_MAIN(TestUciFormularDialog)

} // namespace tst_uciformulardialog
#include "tst_uciformulardialog.moc"
