// The e-mail dialog and its club list: the initial text, the refusal without
// checked club, one mail to all checked clubs or one per club with its PDF of
// score sheets, the texts made mail-safe, the language box, a PDF that
// cannot be written and two clubs whose names give the same file name, the
// mailed sheets with the current competition, a desktop without mail
// program and a file another program holds or reads; the list's check boxes
// by address length, its live rows and its context menu.
#include "core/jorvprops.h"
#include "core/reglementdb.h"
#include "frame/editoropeners.h"
#include "lockholder.h"
#include "model/acjudgementdata.h"
#include "office/duvuvemail.h"
#include "office/emailvereinlisting.h"
#include "office/installofficeservices.h"
#include "officefixture.h"
#include "rulesfixture.h"
#include "running/duvuvsettings.h"
#include "running/officeservices.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>
#include <QTextEdit>
#include <QTreeWidget>
#include <QUrlQuery>
#include <QtTest>
#include "testmain.h"

#include <memory>

namespace tst_duvuvemail {

namespace {

// The desktop of a test that refuses every link (no mail program).
const int refusingDesktop = -100;

// Compares the text of column 0 exactly and returns the first hit, or nullptr when no club has
// that name. The item belongs to the tree; tests ask for it again after a club was updated instead
// of keeping the old pointer.
QTreeWidgetItem* row(EmailVereinListing* list, const QString& name)
{
    QTreeWidget* tree = list->findChild<QTreeWidget*>();
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (tree->topLevelItem(i)->text(0) == name)
            return tree->topLevelItem(i);
    }
    return nullptr;
}

// Ticks the club's box the way a user would. QVERIFY leaves only this helper, so with a missing
// row the failure is recorded but the calling test runs on.
void check(EmailVereinListing* list, const QString& name)
{
    QTreeWidgetItem* item = row(list, name);
    QVERIFY(item);
    item->setCheckState(0, Qt::Checked);
}

// Takes the first value of the key with percent encoding undone, so that tests can compare with
// readable text.
QString queryValue(const QUrl& url, const QString& key)
{
    return QUrlQuery(url).queryItemValue(key, QUrl::FullyDecoded);
}

// One link can carry the key several times, once per file. The values come back in the order of
// the link, which the tests rely on when they compare whole lists.
QStringList attachments(const QUrl& url)
{
    return QUrlQuery(url).allQueryItemValues(QStringLiteral("attach"), QUrl::FullyDecoded);
}

// Width greater than height of the first page of a PDF written by Qt.
bool landscapePdf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = file.readAll();
    const QByteArray key("/MediaBox [");
    const int at = all.indexOf(key);
    const int end = all.indexOf(']', at);
    // Without the key or the closing bracket there is nothing to cut out. False then means "not
    // known to be landscape", so the caller checks separately that the file exists and has pages.
    if (at < 0 || end < 0)
        return false;
    // Cuts out what stands between the brackets: "/MediaBox [0 0 842 595]" gives the four numbers
    // 0, 0, 842 and 595. With the lower left corner at 0 0 the last two are width and height, and
    // 842 > 595 means landscape.
    const QList<QByteArray> numbers = all.mid(at + key.size(), end - at - key.size()).simplified().split(' ');
    return numbers.size() == 4 && numbers.at(2).toDouble() > numbers.at(3).toDouble();
}

} // namespace

// QtTest runs init() and cleanup() around each test function and, for those with a _data slot,
// around each of its rows. Every row therefore starts with its own fixture, while the rules and
// the temporary folder are set up once for the whole class.
class TestDuvuvEmail : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listCheckBoxes_data();
    void listCheckBoxes();
    void listFollowsTheClubEditor();
    void listMenuOnlyEdits();

    void initialText_data();
    void initialText();
    void noClubChecked();
    void oneMailToAllClubs();
    void oneMailPerClubWithSheets_data();
    void oneMailPerClubWithSheets();
    void languageBoxFollowsSheetBox();
    void browse();
    void unwritablePdf();
    void collidingFileNames();
    void mailedSheetsCarryTheCompetition_data();
    void mailedSheetsCarryTheCompetition();
    void noMailProgram_data();
    void noMailProgram();
    void answerToldWhenItComes_data();
    void answerToldWhenItComes();
    void installedInTheTable();
    void heldFileSendsNothing_data();
    void heldFileSendsNothing();

private:
    // Adds a club to the fixture's database and returns what the insert gives back, which the
    // tests use as the club's id.
    int club(const QString& name, const QString& email);

    // Made anew in init() and destroyed in cleanup(); dialogs and lists of a test are locals that
    // point into its database, so they must be gone before cleanup() runs.
    std::unique_ptr<OfficeFixture> office;
    // Opened once in initTestCase() and handed to each dialog by address.
    ReglementDB rules;
    // Where the PDFs of the score sheets are expected, without a slash at the end.
    QString tempFolder;
};

void TestDuvuvEmail::initTestCase()
{
    useTestSettings(QStringLiteral("EmailTest"));
    tempFolder = testWorkDir() + QStringLiteral("/tmp");
    QVERIFY(QDir().mkpath(tempFolder));
    // Qt takes its temporary folder from TMPDIR on Unix, so the sheets land below the test's
    // working folder, where their paths are known. It has to be set before a dialog writes its
    // first PDF.
    qputenv("TMPDIR", QFile::encodeName(tempFolder));
    QVERIFY(rules.open(createRulesFile(tempFilePath(QStringLiteral("rules.ldb"))), true));
}

void TestDuvuvEmail::init()
{
    office = std::make_unique<OfficeFixture>();
    QVERIFY(office->open(QStringLiteral("email.ldb")));
    // A global pointer into the fixture; cleanup() has to take it back before the database goes.
    JorvProps::setDB(&office->db);
    // Sending works on this global current competition. noClubChecked() sets it to 0 to reach the
    // refusal, and the next init() puts it right again.
    setCurrentWettkampf(office->competition);
    // Both values shape the mail link, so they are fixed here: the separator stands between the
    // addresses, and the attachment key must be the one attachments() looks for. Another value in
    // either would change the links the tests compare.
    QSettings settings;
    settings.setValue(QStringLiteral("MailSeparator"), QStringLiteral(";"));
    settings.setValue(QStringLiteral("MailAttach"), QStringLiteral("attach="));
}

void TestDuvuvEmail::cleanup()
{
    // Cleared before the fixture is destroyed, otherwise the global pointer would be left on a
    // dead database.
    JorvProps::setDB(nullptr);
    office.reset();
    // installedInTheTable() changes this global table; putting the standard one back keeps the
    // tests independent of their order.
    officeServices() = standardOfficeServices();
}

int TestDuvuvEmail::club(const QString& name, const QString& email)
{
    Club c;
    c.Name = name;
    c.Nation = QStringLiteral("GER");
    c.contact.setEmail(email);
    return office->db.insertVerein(c);
}

void TestDuvuvEmail::listCheckBoxes_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("checkable");

    QTest::newRow("none") << "" << false;
    QTest::newRow("6 characters") << "a@b.de" << false;
    QTest::newRow("7 characters") << "ab@c.de" << true;
    // The length of the whole string counts: each address has only 6 characters, but together with
    // the comma they make 13.
    QTest::newRow("two addresses") << "a@b.de,c@d.de" << true;
}

void TestDuvuvEmail::listCheckBoxes()
{
    QFETCH(QString, email);
    QFETCH(bool, checkable);

    // Zeta is added first and still expected below Alpha, which shows that the list sorts by name.
    // Its address is long enough for a check box in each data row, so it is the fixed part of the
    // count at the end.
    club(QStringLiteral("Zeta"), QStringLiteral("zz@zeta.de"));
    club(QStringLiteral("Alpha"), email);
    EmailVereinListing list(nullptr, &office->db);
    QTreeWidget* tree = list.findChild<QTreeWidget*>();
    QCOMPARE(tree->columnCount(), 2);
    QCOMPARE(tree->headerItem()->text(0), QStringLiteral("Verein:"));
    QCOMPARE(tree->headerItem()->text(1), QStringLiteral("Email:"));
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Alpha"));
    QCOMPARE(tree->topLevelItem(0)->text(1), email);
    QCOMPARE(tree->topLevelItem(0)->type(), 1000);
    // Asks for the raw role because checkState() would answer Unchecked both for an empty box and
    // for no box at all; only an invalid value means that the row has none.
    QCOMPARE(tree->topLevelItem(0)->data(0, Qt::CheckStateRole).isValid(), checkable);
    list.selectAll(true);
    // Selecting all must pass over rows without a box: Zeta alone gives 1, Zeta and a checkable
    // Alpha give 2.
    QCOMPARE(list.selectedIds(true).size(), checkable ? 2 : 1);
}

// Takes one club through the stages of its address: none, a first one, a changed one, none again.
// The list is never told to reload; the update in the database alone has to reach the row.
void TestDuvuvEmail::listFollowsTheClubEditor()
{
    const int id = club(QStringLiteral("Alpha"), QString());
    EmailVereinListing list(nullptr, &office->db);
    QVERIFY(!row(&list, QStringLiteral("Alpha"))->data(0, Qt::CheckStateRole).isValid());

    Club c;
    QVERIFY(office->db.getVerein(c, id, false));
    c.contact.setEmail(QStringLiteral("info@alpha.de"));
    QVERIFY(office->db.updateVerein(c));
    QTreeWidgetItem* item = row(&list, QStringLiteral("Alpha"));
    QCOMPARE(item->text(1), QStringLiteral("info@alpha.de"));
    // A first address brings the box, but unticked: a club must not become a recipient just
    // because its address was entered.
    QCOMPARE(item->checkState(0), Qt::Unchecked);
    item->setCheckState(0, Qt::Checked);

    c.contact.setEmail(QStringLiteral("new@alpha.de"));
    QVERIFY(office->db.updateVerein(c));
    // The tick set above has to survive a change of address, or editing a club would silently drop
    // it from the mailing.
    QCOMPARE(row(&list, QStringLiteral("Alpha"))->checkState(0), Qt::Checked);

    c.contact.setEmail(QString());
    QVERIFY(office->db.updateVerein(c));
    // Without an address the box goes away too, and with it the tick.
    QVERIFY(!row(&list, QStringLiteral("Alpha"))->data(0, Qt::CheckStateRole).isValid());
}

// The list here is for choosing recipients, so a club can be edited from it but neither added nor
// deleted. The menu, the double click, neu() and delSelected() are each tried.
void TestDuvuvEmail::listMenuOnlyEdits()
{
    const int id = club(QStringLiteral("Alpha"), QStringLiteral("info@alpha.de"));
    EmailVereinListing list(nullptr, &office->db);
    QMenu* menu = nullptr;
    for (QMenu* candidate : list.findChildren<QMenu*>())
        menu = candidate;
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("Bearbeiten"));

    QList<int> opened;
    // Replaces the global opener with one that only notes the club id and the copy flag and opens
    // no editor. The setter returns the opener used before, which is needed to put it back.
    const ClubEditorOpener previous = setClubEditorOpener([&opened](AddressDB*, ReglementDB*, int clubId, bool copy) {
        opened << clubId << int(copy);
        return nullptr;
    });
    list.itemDoubleClicked(row(&list, QStringLiteral("Alpha")), 0);
    // Must do nothing here. Had it called the opener, the list of notes would hold four numbers
    // instead of two.
    list.neu();
    // Put back before the comparison: a failing QCOMPARE returns at once and would leave the
    // global opener pointing at a local list that no longer exists.
    setClubEditorOpener(previous);
    // The double click alone accounts for both numbers: the id of Alpha and 0 for "not a copy".
    QCOMPARE(opened, (QList<int>{ id, 0 }));

    PromptRecorder user;
    // The answer is laid ready so that a question, if one were asked, would be confirmed. The club
    // must still be in the database afterwards.
    user.queueAnswer(0x4000); // Yes
    list.delSelected();
    Club c;
    QVERIFY(office->db.getVerein(c, id, false));
}

void TestDuvuvEmail::initialText_data()
{
    // The flag given to the dialog's constructor: true stands for the mail before the competition
    // with the starter list, false for the one after it with the results. It also decides the
    // caption of the sheet box.
    QTest::addColumn<bool>("before");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("sheetCaption");

    QTest::newRow("before") << true << "Starterliste" << "Wertungsbogen";
    QTest::newRow("after") << false << "Ergebnisliste" << "Wertungsblatt";
}

void TestDuvuvEmail::initialText()
{
    QFETCH(bool, before);
    QFETCH(QString, word);
    QFETCH(QString, sheetCaption);

    DuvuvEmail dialog(nullptr, &office->db, &rules, before);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Email versenden"));
    // The proposed text is put together from the word for the list and the name of the fixture's
    // competition, "Pokal".
    QCOMPARE(dialog.textField()->toPlainText(),
             "Liebe Sportfreunde,\n\nim Anhang findet ihr die " + word + " für Pokal\n\nMit sportlichem Gruss\n");
    QCOMPARE(dialog.sheetBox()->text(), sheetCaption);
    QVERIFY(!dialog.sheetBox()->isChecked());
    QVERIFY(!dialog.languageBox()->isChecked());
    QVERIFY(dialog.attachmentField()->text().isEmpty());
}

// Two reasons to refuse, one after the other in the same dialog: no club ticked, then a ticked
// club but no competition to be found. Neither may reach the desktop.
void TestDuvuvEmail::noClubChecked()
{
    club(QStringLiteral("Alpha"), QStringLiteral("info@alpha.de"));
    DuvuvEmail dialog(nullptr, &office->db, &rules, true);
    PromptRecorder user;
    DesktopRecorder desktop;
    dialog.send();
    QCOMPARE(user.prompts.size(), 1);
    QCOMPARE(user.prompts.first().title, QStringLiteral("email"));
    QCOMPARE(user.prompts.first().icon, 3);
    QCOMPARE(user.prompts.first().text, QStringLiteral("Es ist <b>keine Adresse</b> ausgewält.<br>"));
    QVERIFY(desktop.urls.isEmpty());

    // No competition has the id 0. Alpha is ticked as well, so that the first refusal no longer
    // applies and the second one shows.
    setCurrentWettkampf(0);
    check(dialog.vereinList(), QStringLiteral("Alpha"));
    dialog.send();
    QCOMPARE(user.prompts.last().text, QStringLiteral("<b>Der Wettkampf konnte nicht gefunden werden!</b><br>"));
    QVERIFY(desktop.urls.isEmpty());
}

// The sheet box stays unticked, so all ticked clubs share a single link.
void TestDuvuvEmail::oneMailToAllClubs()
{
    club(QStringLiteral("Gamma"), QStringLiteral("g@gamma.de"));
    club(QStringLiteral("Alpha"), QStringLiteral("a@alpha.de,b@alpha.de"));
    club(QStringLiteral("Beta"), QStringLiteral("info@beta.de"));
    // Never ticked below; its address must be missing from the recipients.
    club(QStringLiteral("Delta"), QStringLiteral("info@delta.de"));
    DuvuvEmail dialog(nullptr, &office->db, &rules, true);
    // Ticked in another order than the alphabet, so that the order of the recipients can be seen
    // to come from the list and not from the ticking.
    for (const char* name : { "Gamma", "Alpha", "Beta" })
        check(dialog.vereinList(), QString::fromLatin1(name));
    // Quotation marks and the ampersand are what the mail text has to be rid of: the double quotes
    // become single ones and the ampersand is dropped, which leaves two spaces before "bye".
    dialog.textField()->setPlainText(QStringLiteral("Say \"hi\" & bye"));
    // A bare file name on purpose: the link needs the full path, which is expected to be built
    // from the current folder.
    dialog.attachmentField()->setText(QStringLiteral("liste.pdf"));

    PromptRecorder user;
    DesktopRecorder desktop;
    dialog.send();
    QCOMPARE(user.prompts.size(), 1);
    QCOMPARE(user.prompts.first().title, QStringLiteral("email Anhang"));
    QVERIFY(user.prompts.first().text.startsWith(
        QStringLiteral("<html>Es wird jetzt Ihr email-Programm mit den benötigten Daten geöffnet.")));
    QCOMPARE(desktop.urls.size(), 1);
    const QUrl url = desktop.urls.first();
    // The comma between Alpha's two addresses has become the separator from the settings, the same
    // one that stands between the clubs.
    QCOMPARE(url.path(), QStringLiteral("a@alpha.de;b@alpha.de;info@beta.de;g@gamma.de"));
    QCOMPARE(queryValue(url, QStringLiteral("subject")), QStringLiteral("Starterliste Pokal"));
    const QString list = QDir::current().absoluteFilePath(QStringLiteral("liste.pdf"));
    // The file is named twice in the link: as readable text at the end of the body and as an
    // attachment of its own.
    QCOMPARE(queryValue(url, QStringLiteral("body")),
             "Say 'hi'  bye\n\nAttachment:\n" + QDir::toNativeSeparators(list));
    QCOMPARE(attachments(url), QStringList{ list });
}

void TestDuvuvEmail::oneMailPerClubWithSheets_data()
{
    QTest::addColumn<bool>("before");
    QTest::newRow("before the competition") << true;
    QTest::newRow("after the competition") << false;
}

// Three clubs in different states: Alpha with a judged starter, Beta with one marked absent, Gamma
// with no starter at all. Each still gets its own mail and a PDF of at least one page.
void TestDuvuvEmail::oneMailPerClubWithSheets()
{
    QFETCH(bool, before);

    const int alpha = club(QStringLiteral("Alpha"), QStringLiteral("a@alpha.de,b@alpha.de"));
    const int beta = club(QStringLiteral("Beta"), QStringLiteral("info@beta.de"));
    club(QStringLiteral("Gamma"), QStringLiteral("g@gamma.de"));
    const int anna = office->athlete(QStringLiteral("Anna"), QStringLiteral("Abel"), alpha);
    const int bea = office->athlete(QStringLiteral("Bea"), QStringLiteral("Bauer"), beta);
    const int abel = office->entry(QStringLiteral("Abel"), alpha, 1, { anna }, 10000);
    const int bauer = office->entry(QStringLiteral("Bauer"), beta, 1, { bea }, 9000);
    office->start(abel, 101);
    office->start(bauer, 102);
    office->judge(abel, 1, JudgementFinal, 100, 200);
    // An absent judgement carries no points; the sheet has to be made all the same.
    office->judge(bauer, 1, JudgementAbsent, 0, 0);

    DuvuvEmail dialog(nullptr, &office->db, &rules, before);
    for (const char* name : { "Alpha", "Beta", "Gamma" })
        check(dialog.vereinList(), QString::fromLatin1(name));
    dialog.sheetBox()->setChecked(true);
    dialog.attachmentField()->setText(testWorkDir() + QStringLiteral("/liste.pdf"));

    PromptRecorder user;
    DesktopRecorder desktop;
    dialog.send();
    // One after another, each when the desktop took the one before.
    QCOMPARE(desktop.urls.size(), 1);
    // The further mails are sent from the event loop, which QTRY_COMPARE keeps running while it
    // waits. A plain comparison would still see only the first one.
    QTRY_COMPARE(desktop.urls.size(), 3);
    // The note about the mail program comes once per sending, not once per club.
    QCOMPARE(user.prompts.size(), 1);
    const QStringList names{ "Alpha", "Beta", "Gamma" };
    const QStringList recipients{ "a@alpha.de;b@alpha.de", "info@beta.de", "g@gamma.de" };
    for (int i = 0; i < 3; ++i) {
        const QUrl url = desktop.urls.at(i);
        QCOMPARE(url.path(), recipients.at(i));
        const QString pdf = tempFolder + QLatin1Char('/') + names.at(i) + QStringLiteral(".pdf");
        // The file from the attachment field goes to each club and stands first; the club's own
        // sheets follow.
        QCOMPARE(attachments(url), (QStringList{ testWorkDir() + QStringLiteral("/liste.pdf"), pdf }));
        QVERIFY(QFileInfo::exists(pdf));
        QVERIFY2(pdfPageCount(pdf) >= 1, qPrintable(pdf));
        // Before the competition the sheets are upright, afterwards they lie on their side.
        QCOMPARE(landscapePdf(pdf), !before);
    }
    QCOMPARE(queryValue(desktop.urls.first(), QStringLiteral("subject")),
             (before ? QStringLiteral("Starterliste") : QStringLiteral("Ergebnisliste")) + QStringLiteral(" Pokal"));
}

// The language only matters for sheets, so its box can be used only while the sheet box is ticked.
// Unticking the sheets disables it but keeps its tick, so the choice is still there when they are
// ticked again.
void TestDuvuvEmail::languageBoxFollowsSheetBox()
{
    DuvuvEmail dialog(nullptr, &office->db, &rules, true);
    QVERIFY(!dialog.languageBox()->isEnabled());
    dialog.sheetBox()->setChecked(true);
    QVERIFY(dialog.languageBox()->isEnabled());
    dialog.languageBox()->setChecked(true);
    dialog.sheetBox()->setChecked(false);
    QVERIFY(!dialog.languageBox()->isEnabled());
    QVERIFY(dialog.languageBox()->isChecked());
}

void TestDuvuvEmail::browse()
{
    DuvuvEmail dialog(nullptr, &office->db, &rules, true);
    dialog.attachmentField()->setText(QStringLiteral("/start/here.pdf"));
    PromptRecorder user;
    // Two answers for two calls, used in this order: first a chosen file, then an empty name,
    // which is what a cancelled file dialog returns.
    user.queueAnswer(0, QStringLiteral("/chosen/list.pdf"));
    user.queueAnswer(0, QString());
    dialog.Browse();
    QCOMPARE(user.prompts.first().kind, UserPrompt::OpenFile);
    QCOMPARE(user.prompts.first().title, QStringLiteral("select File"));
    // What stands in the field is where the file dialog starts.
    QCOMPARE(user.prompts.first().directory, QStringLiteral("/start/here.pdf"));
    QCOMPARE(user.prompts.first().filter, QStringLiteral("PDF (*.pdf *.PDF);;all files (*)"));
    QCOMPARE(dialog.attachmentField()->text(), QStringLiteral("/chosen/list.pdf"));
    dialog.Browse();
    // The empty answer must not clear the field.
    QCOMPARE(dialog.attachmentField()->text(), QStringLiteral("/chosen/list.pdf"));
}

// One club's PDF fails among two. The other club's mail must go out as usual, and the failed club
// must get no mail without its sheets.
void TestDuvuvEmail::unwritablePdf()
{
    club(QStringLiteral("Alpha"), QStringLiteral("info@alpha.de"));
    club(QStringLiteral("Beta"), QStringLiteral("info@beta.de"));
    // A folder where Beta's PDF should go: the file cannot be started.
    QFile::remove(tempFolder + QStringLiteral("/Beta.pdf"));
    QVERIFY(QDir().mkpath(tempFolder + QStringLiteral("/Beta.pdf")));
    DuvuvEmail dialog(nullptr, &office->db, &rules, true);
    check(dialog.vereinList(), QStringLiteral("Alpha"));
    check(dialog.vereinList(), QStringLiteral("Beta"));
    dialog.sheetBox()->setChecked(true);

    PromptRecorder user;
    DesktopRecorder desktop;
    dialog.send();
    // Removed before the first comparison, because a failing one returns at once and the folder
    // would then be in the way of Beta's PDF in later tests.
    QDir(tempFolder + QStringLiteral("/Beta.pdf")).removeRecursively();
    QCOMPARE(desktop.urls.size(), 1);
    QCOMPARE(desktop.urls.first().path(), QStringLiteral("info@alpha.de"));
    // The note about the mail program and, after it, the box about the failed PDF.
    QCOMPARE(user.prompts.size(), 2);
    QCOMPARE(user.prompts.last().title, QStringLiteral("email"));
    QCOMPARE(user.prompts.last().icon, 3);
    // The two marks around the name are Unicode's first strong isolate and pop directional
    // isolate; they keep a name written from right to left from disturbing the order of the text
    // around it.
    QVERIFY(user.prompts.last().text.contains(QStringLiteral("<b>\u2068Beta\u2069</b>")));
    QVERIFY(user.prompts.last().text.contains(tempFolder + QStringLiteral("/Beta.pdf")));
    QVERIFY(!user.prompts.last().text.contains(QStringLiteral("Alpha")));
}

// A space and a slash both become an underscore, so "RSV Club" and "RSV/Club" would both be
// RSV_Club.pdf, and the second club's sheets would overwrite the first's.
void TestDuvuvEmail::collidingFileNames()
{
    club(QStringLiteral("RSV Club"), QStringLiteral("one@club.de"));
    const int second = club(QStringLiteral("RSV/Club"), QStringLiteral("two@club.de"));
    DuvuvEmail dialog(nullptr, &office->db, &rules, true);
    check(dialog.vereinList(), QStringLiteral("RSV Club"));
    check(dialog.vereinList(), QStringLiteral("RSV/Club"));
    dialog.sheetBox()->setChecked(true);

    PromptRecorder user;
    DesktopRecorder desktop;
    dialog.send();
    QTRY_COMPARE(desktop.urls.size(), 2);
    QCOMPARE(attachments(desktop.urls.at(0)), QStringList{ tempFolder + QStringLiteral("/RSV_Club.pdf") });
    // The later club gets its id added to the name: with the id 7 the file would be
    // RSV_Club_7.pdf. The first keeps the plain name.
    QCOMPARE(attachments(desktop.urls.at(1)),
             QStringList{ tempFolder + QStringLiteral("/RSV_Club_%1.pdf").arg(second) });
    QVERIFY(QFileInfo::exists(tempFolder + QStringLiteral("/RSV_Club_%1.pdf").arg(second)));
}

void TestDuvuvEmail::mailedSheetsCarryTheCompetition_data()
{
    QTest::addColumn<bool>("before");
    QTest::addColumn<QString>("language");

    QTest::newRow("entry sheet, German") << true << "de_DE";
    QTest::newRow("entry sheet, English") << true << "en_GB";
    QTest::newRow("result sheet, German") << false << "de_DE";
    QTest::newRow("result sheet, English") << false << "en_GB";
}

// Reads the PDF back as text to see that the mailed sheets carry the name, place and organiser of
// the competition, before and after it and in both languages.
void TestDuvuvEmail::mailedSheetsCarryTheCompetition()
{
    QFETCH(bool, before);
    QFETCH(QString, language);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");

    // Has to live until the sheets are written, so it is a named local of the whole test and not a
    // temporary.
    const DefaultLocaleScope locale(language);
    Competition competition;
    // The competition is changed in the database before the dialog is made, with words that can
    // hardly turn up on the sheet by chance.
    QVERIFY(office->db.getWettkampf(competition, office->competition));
    competition.Name = QStringLiteral("Hallenpokal Test");
    competition.Ort = QStringLiteral("Kelsterbach");
    competition.Veranstalter = QStringLiteral("RV Ausrichter");
    QVERIFY(office->db.updateCompetition(competition));
    const int alpha = club(QStringLiteral("Alpha"), QStringLiteral("a@alpha.de"));
    const int abel = office->entry(QStringLiteral("Abel"), alpha, 1,
                                   { office->athlete(QStringLiteral("Anna"), QStringLiteral("Abel"), alpha) }, 10000);
    office->start(abel, 101);
    office->judge(abel, 1, JudgementFinal, 100, 200);

    DuvuvEmail dialog(nullptr, &office->db, &rules, before);
    check(dialog.vereinList(), QStringLiteral("Alpha"));
    dialog.sheetBox()->setChecked(true);
    PromptRecorder user;
    DesktopRecorder desktop;
    dialog.send();
    QCOMPARE(desktop.urls.size(), 1);
    const QString pdf = attachments(desktop.urls.first()).last();
    // The layout text is full of padding and line breaks; simplified() makes each run of them one
    // space, so that names of several words can be found.
    const QString text = pdfLayoutText(pdf).simplified();
    QVERIFY2(!text.isEmpty(), qPrintable(pdf));
    // What the office's own print of the sheet shows of the competition.
    for (const QString& expected : { competition.Name, competition.Ort, competition.Veranstalter })
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in: ") + text));
}

void TestDuvuvEmail::noMailProgram_data()
{
    QTest::addColumn<bool>("withSheets");
    QTest::addColumn<bool>("withList");
    // The files named, below the working folder ("tmp/" the temporary one).
    QTest::addColumn<QStringList>("files");
    // The desktop's own opener ending as it does without a mail program
    // (3), with a failing one (4), or none on the path; or a desktop that
    // refuses.
    QTest::addColumn<int>("opener");

    QTest::newRow("one mail with the list") << false << true << QStringList{ "liste.pdf" } << refusingDesktop;
    QTest::newRow("one mail without files") << false << false << QStringList() << refusingDesktop;
    // The list goes with both clubs' mails but is expected in the message only once.
    QTest::newRow("a mail per club") << true << true << QStringList{ "liste.pdf", "tmp/Alpha.pdf", "tmp/Beta.pdf" }
                                     << refusingDesktop;
    QTest::newRow("a mail per club without the list") << true << false
                                                        << QStringList{ "tmp/Alpha.pdf", "tmp/Beta.pdf" } << refusingDesktop;
    QTest::newRow("opener without a mail program: one mail")
        << false << true << QStringList{ "liste.pdf" } << 3;
    QTest::newRow("opener without a mail program: a mail per club")
        << true << true << QStringList{ "liste.pdf", "tmp/Alpha.pdf", "tmp/Beta.pdf" } << 3;
    QTest::newRow("opener whose mail program failed")
        << true << false << QStringList{ "tmp/Alpha.pdf", "tmp/Beta.pdf" } << 4;
    QTest::newRow("no opener on the path") << true << true
                                           << QStringList{ "liste.pdf", "tmp/Alpha.pdf", "tmp/Beta.pdf" }
                                           << int(DesktopOpenerStandIn::none);
}

// However the desktop fails, the user has to learn that no mail program was started and which
// files to send by hand. The dialog ticks the same two clubs in each row; sheets, list and kind of
// failure vary.
void TestDuvuvEmail::noMailProgram()
{
    QFETCH(bool, withSheets);
    QFETCH(bool, withList);
    QFETCH(QStringList, files);
    QFETCH(int, opener);

    // Left over from another test or data row they would make the check for existing files pass
    // without this sending having written them.
    for (const char* name : { "Alpha.pdf", "Beta.pdf" })
        QFile::remove(tempFolder + QLatin1Char('/') + QLatin1String(name));
    club(QStringLiteral("Alpha"), QStringLiteral("a@alpha.de"));
    club(QStringLiteral("Beta"), QStringLiteral("info@beta.de"));
    DuvuvEmail dialog(nullptr, &office->db, &rules, true);
    check(dialog.vereinList(), QStringLiteral("Alpha"));
    check(dialog.vereinList(), QStringLiteral("Beta"));
    dialog.sheetBox()->setChecked(withSheets);
    if (withList)
        dialog.attachmentField()->setText(testWorkDir() + QStringLiteral("/liste.pdf"));

    PromptRecorder user;
    std::unique_ptr<DesktopRecorder> desktop;
    std::unique_ptr<DesktopOpenerStandIn> standIn;
    if (opener == refusingDesktop)
        desktop = std::make_unique<DesktopRecorder>(false); // no mail program
    else
        standIn = std::make_unique<DesktopOpenerStandIn>(opener);
    dialog.send();
    // Told when the desktop's answer comes; the first mail the desktop
    // refuses is the last one tried.
    QTRY_COMPARE(user.prompts.size(), 2);
    if (desktop)
        QCOMPARE(desktop->urls.size(), 1);
    else
        QCOMPARE(standIn->runs().size(), opener == DesktopOpenerStandIn::none ? 0 : 1);
    QCOMPARE(user.prompts.first().title, QStringLiteral("email Anhang"));
    const UserPrompt& told = user.prompts.last();
    QCOMPARE(told.title, QStringLiteral("email"));
    QCOMPARE(told.icon, 3);
    QVERIFY2(told.text.contains(QStringLiteral("<b>kein email-Programm gestartet</b>")), qPrintable(told.text));
    // The advice to send by hand makes sense only when there are files to name.
    QCOMPARE(told.text.contains(QStringLiteral("von Hand versendet")), !files.isEmpty());
    for (const QString& file : qAsConst(files)) {
        const QString path = QDir::toNativeSeparators(testWorkDir() + QLatin1Char('/') + file);
        // Each path stands on a line of its own. Beta's PDF is among them although its mail was
        // never tried, since the sending stops at the first refusal.
        QVERIFY2(told.text.contains(QStringLiteral("<br>") + path + QStringLiteral("<br>")), qPrintable(told.text));
        // The PDFs made stay where the message says.
        if (file.startsWith(QLatin1String("tmp/")))
            QVERIFY(QFileInfo::exists(path));
    }
    // Counts the names so that no file is listed twice and none is added: with the list and two
    // clubs that makes 3.
    QCOMPARE(told.text.count(QStringLiteral(".pdf")), files.size());
}

// The desktop's opener at work with the first mail (as while it starts the
// mail program): sending has returned and the window goes on, nothing is
// told and no further mail goes; its answer is told when it comes, naming
// the files of the mails not opened, also when the dialog was closed
// meanwhile; a mail taken tells nothing and the next one goes.
void TestDuvuvEmail::answerToldWhenItComes_data()
{
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<bool>("closed");  // the dialog before the answer
    QTest::newRow("no mail program, the dialog open") << 3 << false;
    QTest::newRow("no mail program, the dialog closed") << 3 << true;
    QTest::newRow("taken") << 0 << false;
}

void TestDuvuvEmail::answerToldWhenItComes()
{
    QFETCH(int, exitStatus);
    QFETCH(bool, closed);
    club(QStringLiteral("Alpha"), QStringLiteral("a@alpha.de"));
    club(QStringLiteral("Beta"), QStringLiteral("info@beta.de"));
    // On the heap, unlike in the other tests, so that it can be destroyed while the opener is
    // still at work.
    auto dialog = std::make_unique<DuvuvEmail>(nullptr, &office->db, &rules, true);
    check(dialog->vereinList(), QStringLiteral("Alpha"));
    check(dialog->vereinList(), QStringLiteral("Beta"));
    dialog->sheetBox()->setChecked(true);

    PromptRecorder user;
    const DesktopOpenerStandIn opener(exitStatus, DesktopOpenerStandIn::untilReleased);
    dialog->send();
    QTRY_COMPARE(opener.runs().size(), 1);
    // Started but not ended: send() has returned although the desktop has not answered yet, and
    // the only box so far is the note about the mail program.
    QCOMPARE(opener.ended(), 0);
    QCOMPARE(user.prompts.size(), 1);
    QCOMPARE(user.prompts.first().title, QStringLiteral("email Anhang"));
    if (closed)
        dialog.reset();
    opener.release();
    if (exitStatus == 0) {
        // Status 0 means the mail was taken, so the second one follows by itself and no further
        // box appears.
        QTRY_COMPARE(opener.ended(), 2);
        QCOMPARE(opener.runs().size(), 2);
        QCOMPARE(user.prompts.size(), 1);
        return;
    }
    QTRY_COMPARE(user.prompts.size(), 2);
    // After the refusal Beta's mail is not tried any more; its PDF is named in the box instead.
    QCOMPARE(opener.runs().size(), 1);
    const UserPrompt& told = user.prompts.last();
    QCOMPARE(told.title, QStringLiteral("email"));
    // With the dialog closed the pointer is null, so the box must come without a parent; otherwise
    // it belongs to the dialog.
    QCOMPARE(told.parent, static_cast<QWidget*>(dialog.get()));
    for (const char* name : { "/Alpha.pdf", "/Beta.pdf" })
        QVERIFY2(told.text.contains(QDir::toNativeSeparators(tempFolder + QLatin1String(name))), qPrintable(told.text));
}

// The dialog is reached through the global table of services here, as a caller that does not know
// its class would do; its type, parent and the flag for "after" must arrive unchanged.
void TestDuvuvEmail::installedInTheTable()
{
    installOfficeServices();
    // Declared before the dialog, so it is destroyed after it. The other way round the parent
    // would delete its child first and the unique_ptr would delete it again.
    QWidget parent;
    std::unique_ptr<QDialog> dialog(officeServices().email(&parent, &office->db, &rules, false));
    QVERIFY(qobject_cast<DuvuvEmail*>(dialog.get()));
    QCOMPARE(dialog->parentWidget(), &parent);
    QCOMPARE(static_cast<DuvuvEmail*>(dialog.get())->sheetBox()->text(), QStringLiteral("Wertungsblatt"));
}

void TestDuvuvEmail::heldFileSendsNothing_data()
{
    QTest::addColumn<int>("hold");   // -1: none, else the other program's LockHolder::Kind
    // With -1 or a shared lock the mails have to go at the first attempt; only the exclusive lock
    // leads through the refusal.
    QTest::newRow("file free") << -1;
    QTest::newRow("a long read") << int(LockHolder::Shared);
    QTest::newRow("held") << int(LockHolder::Exclusive);
}

// The results mails with each club's sheets, sent while another program
// holds the file: no mail goes and no sheet file is written, never one
// without its sheets; one box says why in the program's words. Sent again
// once the file is free, each club gets its mail. A reader is no hindrance.
void TestDuvuvEmail::heldFileSendsNothing()
{
    QFETCH(int, hold);
    const int alpha = club(QStringLiteral("Alpha"), QStringLiteral("a@alpha.de"));
    const int beta = club(QStringLiteral("Beta"), QStringLiteral("info@beta.de"));
    const int abel = office->entry(QStringLiteral("Abel"), alpha, 1,
                                   { office->athlete(QStringLiteral("Anna"), QStringLiteral("Abel"), alpha) }, 10000);
    const int bauer = office->entry(QStringLiteral("Bauer"), beta, 1,
                                    { office->athlete(QStringLiteral("Bea"), QStringLiteral("Bauer"), beta) }, 9000);
    office->start(abel, 101);
    office->start(bauer, 102);
    office->judge(abel, 1, JudgementFinal, 100, 200);
    office->judge(bauer, 1, JudgementFinal, 100, 300);

    DuvuvEmail dialog(nullptr, &office->db, &rules, false);
    check(dialog.vereinList(), QStringLiteral("Alpha"));
    check(dialog.vereinList(), QStringLiteral("Beta"));
    dialog.sheetBox()->setChecked(true);
    const QStringList pdfs{ tempFolder + QStringLiteral("/Alpha.pdf"), tempFolder + QStringLiteral("/Beta.pdf") };
    // Removed first, so that a PDF found later was written by this sending, and one that is absent
    // was truly not written.
    for (const QString& pdf : pdfs)
        QFile::remove(pdf);

    PromptRecorder user;
    DesktopRecorder desktop;
    if (hold == LockHolder::Exclusive) {
        {
            LockHolder other(office->db.fileName, LockHolder::Exclusive);
            // Makes sure that the lock was really obtained; without it the sending would meet a
            // free file and the refusal would not be tested.
            QVERIFY(other.took());
            dialog.send();
        }
        QCOMPARE(user.prompts.size(), 1);
        QCOMPARE(user.prompts.first().icon, 3);
        // The box shows HTML, so the program's sentence is looked for in its escaped form.
        QVERIFY2(user.prompts.first().text.contains(JorvDB::heldText().toHtmlEscaped()),
                 qPrintable(user.prompts.first().text));
        QVERIFY(desktop.urls.isEmpty());
        for (const QString& pdf : pdfs)
            QVERIFY2(!QFileInfo::exists(pdf), qPrintable(pdf));
        // Forgets the refusal, so that the single box counted below belongs to the second sending.
        user.prompts.clear();
        // Once the file is free.
        dialog.send();
    } else {
        // Kept in a named variable so that the other program's hold lasts while the mails are
        // sent.
        const auto other = otherProgram(office->db.fileName, hold);
        dialog.send();
    }
    // Only the note about the mail program.
    QCOMPARE(user.prompts.size(), 1);
    // Icon 1 is the one of the plain note, as opposed to 3 in the refusals.
    QCOMPARE(user.prompts.first().icon, 1);
    QTRY_COMPARE(desktop.urls.size(), 2);
    for (int i = 0; i < 2; ++i) {
        // The mails go in the order of the list, Alpha before Beta, and each carries only its own
        // club's sheets.
        QCOMPARE(attachments(desktop.urls.at(i)), QStringList{ pdfs.at(i) });
        QVERIFY2(pdfPageCount(pdfs.at(i)) >= 1, qPrintable(pdfs.at(i)));
    }
}

JORV_TEST_MAIN(TestDuvuvEmail)

} // namespace tst_duvuvemail
#include "tst_duvuvemail.moc"
