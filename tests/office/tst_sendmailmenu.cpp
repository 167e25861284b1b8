// The mail menu and the composition of "mailto:" links: recipients with the
// chosen separator, subject and body made mail-safe, attachments listed in
// the body and passed as keyword parameters, the boxes and defaults when
// nothing is configured, the desktop's answer handed back, and hostile texts
// that stay data.
#include "office/sendmailmenu.h"
#include "testsupport.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QUrlQuery>
#include <QtTest>
#include "testmain.h"

namespace tst_sendmailmenu {

namespace {

using Items = QList<QPair<QString, QString>>;

// Hands one mail to the desktop, its answer left alone.
void send(const QStringList& addresses, const QString& subject, const QString& body, const QStringList& attachments)
{
    // The empty callback drops the answer, so tests that use this helper look only at what reached
    // the desktop and what was asked.
    SendMailMenu::sendMail({ addresses, subject, body, attachments }, [](bool) {});
}

// Gives the name and value pairs as a list in link order, so a comparison also catches swapped,
// extra or repeated parameters; two attachments give two pairs with the same name.
Items queryItems(const QUrl& url)
{
    // Full decoding turns escapes such as %26 and %23 back into & and #, so the values can be
    // compared with the plain texts the test passed in.
    return QUrlQuery(url).queryItems(QUrl::FullyDecoded);
}

// Starts from an empty store each time, so no test depends on what an earlier one saved. An empty
// argument leaves its key absent instead of storing an empty text, which is how the "nothing
// configured" case is made.
void configure(const QString& separator, const QString& keyword)
{
    QSettings settings;
    settings.clear();
    if (!separator.isEmpty())
        settings.setValue(QStringLiteral("MailSeparator"), separator);
    if (!keyword.isEmpty())
        settings.setValue(QStringLiteral("MailAttach"), keyword);
}

// Matches the exact label and gives null when no entry has it, so callers check the result before
// using it. The action still belongs to the menu.
QAction* actionNamed(QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

// Qt Test runs the private slots and feeds each one from the slot of the same name ending in
// _data, once per row. Q_OBJECT in a .cpp file needs the .moc include after the class.
class TestSendMailMenu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mailSafe();
    void composition_data();
    void composition();
    void nothingConfigured();
    void desktopOpenerTells_data();
    void desktopOpenerTells();
    void mailsOneAfterAnother_data();
    void mailsOneAfterAnother();
    void menuChoiceTakesEffectAtOnce();
    void checkMarksFollowTheSettings_data();
    void checkMarksFollowTheSettings();
    void hostileTextsStayData_data();
    void hostileTextsStayData();
};

// Qt Test calls this once before the other slots, thus ahead of the first configure(), which
// clears the default QSettings store.
void TestSendMailMenu::initTestCase()
{
    useTestSettings(QStringLiteral("MailMenuTest"));
}

void TestSendMailMenu::mailSafe()
{
    // The replacement goes character by character: & becomes + and a double quote becomes a single
    // one, so && gives ++ and the length stays the same.
    QCOMPARE(SendMailMenu::mailSafe(QStringLiteral("A & \"B\" &&")), QStringLiteral("A + 'B' ++"));
    QCOMPARE(SendMailMenu::mailSafe(QStringLiteral("plain")), QStringLiteral("plain"));
}

void TestSendMailMenu::composition_data()
{
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("attachments");
    QTest::addColumn<QString>("recipients");
    QTest::addColumn<QString>("mailSubject");
    QTest::addColumn<QString>("mailBody");

    const QString first = testWorkDir() + QStringLiteral("/Liste.pdf");
    const QString second = testWorkDir() + QStringLiteral("/Club A.pdf");
    // The body shows attachment paths with the platform's separators, while the keyword parameter
    // carries them with forward slashes; on Windows the two forms differ.
    const QString firstNative = QDir::toNativeSeparators(first);
    const QString secondNative = QDir::toNativeSeparators(second);

    QTest::newRow("three addresses, semicolon")
        << QStringList{ "a@x.de", "b@y.de", "c@z.de" } << ";" << "Starterliste Pokal" << "Hallo\nTschuess"
        << QStringList() << "a@x.de;b@y.de;c@z.de" << "Starterliste Pokal" << "Hallo\nTschuess";
    QTest::newRow("one address, comma") << QStringList{ "a@x.de" } << "," << "S" << "T" << QStringList() << "a@x.de"
                                        << "S" << "T";
    // An empty entry keeps its place between two separators, hence the double comma in the
    // expected recipients.
    QTest::newRow("empty address kept") << QStringList{ "a@x.de", "", "c@z.de" } << "," << "S" << "T"
                                        << QStringList() << "a@x.de,,c@z.de" << "S" << "T";
    QTest::newRow("mail-safe subject and body")
        << QStringList{ "a@x.de" } << "," << "Tom & \"Jerry\"" << "Body & \"quote\"" << QStringList() << "a@x.de"
        << "Tom + 'Jerry'" << "Body + 'quote'";
    // The list follows the text after one blank line, with a heading and then one path per line;
    // no newline ends the last path.
    QTest::newRow("one attachment") << QStringList{ "a@x.de" } << "," << "S" << "T" << QStringList{ first }
                                    << "a@x.de" << "S" << "T\n\nAttachment:\n" + firstNative;
    QTest::newRow("two attachments in order")
        << QStringList{ "a@x.de", "Club A <b@y.de>" } << ";" << "S" << "T" << QStringList{ first, second }
        << "a@x.de;Club A <b@y.de>" << "S" << "T\n\nAttachment:\n" + firstNative + "\n" + secondNative;
}

void TestSendMailMenu::composition()
{
    QFETCH(QStringList, addresses);
    QFETCH(QString, separator);
    QFETCH(QString, subject);
    QFETCH(QString, body);
    QFETCH(QStringList, attachments);
    QFETCH(QString, recipients);
    QFETCH(QString, mailSubject);
    QFETCH(QString, mailBody);

    // The keyword is stored with its equals sign, but in the parsed query that sign separates name
    // and value, so the parameter is expected as "attachment".
    configure(separator, QStringLiteral("attachment="));
    PromptRecorder user;
    DesktopRecorder desktop;
    send(addresses, subject, body, attachments);

    QCOMPARE(user.prompts.size(), 0);
    QCOMPARE(desktop.urls.size(), 1);
    const QUrl url = desktop.urls.first();
    QCOMPARE(url.scheme(), QStringLiteral("mailto"));
    QCOMPARE(url.path(QUrl::FullyDecoded), recipients);
    // The order is fixed: subject, body, then one parameter per attachment in the order given. The
    // row with two attachments thus expects four pairs.
    Items expected{ { "subject", mailSubject }, { "body", mailBody } };
    for (const QString& file : attachments)
        expected.append({ QStringLiteral("attachment"), QFileInfo(file).absoluteFilePath() });
    QCOMPARE(queryItems(url), expected);
}

void TestSendMailMenu::nothingConfigured()
{
    configure(QString(), QString());
    PromptRecorder user;
    DesktopRecorder desktop;
    // Two addresses and one attachment, so that both the separator and the keyword are needed for
    // this mail.
    send({ "a@x.de", "b@y.de" }, "S", "T", { testWorkDir() + "/a.pdf" });

    // One message for each missing setting, the separator's before the keyword's; the mail still
    // goes out afterwards.
    QCOMPARE(user.prompts.size(), 2);
    QVERIFY(user.prompts.at(0).text.startsWith(
        QStringLiteral("Das Trennzeichen für mehrere Mailadressen wurde noch nicht konfiguriert!")));
    QVERIFY(user.prompts.at(1).text.startsWith(
        QStringLiteral("Das Schlüsselwort für den Anhang wurde noch nicht konfiguriert!")));
    for (const UserPrompt& prompt : qAsConst(user.prompts)) {
        QCOMPARE(prompt.kind, UserPrompt::Message);
        QCOMPARE(prompt.icon, 1);
        QVERIFY(prompt.title.isEmpty());
        QVERIFY(!prompt.parent);
    }
    // The defaults are written to the settings as well as used for this mail, which is what keeps
    // the second mail below from asking again.
    QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("MailSeparator")).toString(), QStringLiteral(","));
    QCOMPARE(settings.value(QStringLiteral("MailAttach")).toString(), QStringLiteral("attach="));
    QCOMPARE(desktop.urls.size(), 1);
    QCOMPARE(desktop.urls.first().path(), QStringLiteral("a@x.de,b@y.de"));
    QCOMPARE(queryItems(desktop.urls.first()).last().first, QStringLiteral("attach"));

    // Stored now: the next mail asks nothing.
    send({ "a@x.de" }, "S", "T", { testWorkDir() + "/a.pdf" });
    QCOMPARE(user.prompts.size(), 2);
}

// With the desktop's own opener: whether a mail program took the mail is
// what the opener's end tells, later, and it gets the mail's link.
void TestSendMailMenu::desktopOpenerTells_data()
{
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<bool>("mailProgram");
    QTest::newRow("mail program opens the mail") << 0 << true;
    QTest::newRow("no method for mail links") << 3 << false;
    QTest::newRow("the mail program failed") << 4 << false;
    // This value marks the absence of an opener rather than an exit status. The cast is needed
    // because Qt Test requires the streamed type to match the int column.
    QTest::newRow("no opener on the path") << int(DesktopOpenerStandIn::none) << false;
}

void TestSendMailMenu::desktopOpenerTells()
{
    QFETCH(int, exitStatus);
    QFETCH(bool, mailProgram);
    configure(QStringLiteral(","), QStringLiteral("attach="));
    // The ampersands, the #, the spaces and the angle brackets make the link depend on its
    // encoding, so the comparison with the opener's argument covers that too.
    const SendMailMenu::Mail mail{ { "a@x.de", "Club & Co <b@y.de>" }, "S & T", "Body",
                                   { testWorkDir() + "/Liste #1.pdf" } };
    PromptRecorder user;
    const QUrl link = SendMailMenu::mailLink(mail);
    const DesktopOpenerStandIn opener(exitStatus);
    QList<bool> answers;
    SendMailMenu::sendMail(mail, [&answers](bool taken) { answers << taken; });
    // The answer must not arrive from within sendMail(), even when no opener can be started; it
    // comes only once the event loop runs.
    QVERIFY(answers.isEmpty());
    // Runs the event loop until the list holds exactly one answer with the expected value.
    QTRY_COMPARE(answers, QList<bool>{ mailProgram });
    // The opener is run once with the encoded link as its single argument. Without an opener there
    // is no run to compare.
    if (exitStatus != DesktopOpenerStandIn::none)
        QCOMPARE(opener.runs(), QList<QStringList>{ { QString::fromLatin1(link.toEncoded()) } });
    QCOMPARE(user.prompts.size(), 0);
}

// Three mails of one sending: the next goes when the desktop took the one
// before, or when that one's opener, still at work (running the mail
// program), has had its patience; the first mail not taken ends the
// sending and is told with the mails not handed over.
void TestSendMailMenu::mailsOneAfterAnother_data()
{
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<bool>("atWork");     // the opener stays until released
    QTest::addColumn<int>("patience");
    QTest::addColumn<int>("handedAtWork"); // mails handed over while the first is at work
    QTest::addColumn<int>("refused");      // -1: none
    // In milliseconds, far beyond the waits of this test, so in the rows using it only the end of
    // an opener can let the next mail go.
    const int hour = 3600000;
    QTest::newRow("each taken") << 0 << false << hour << 0 << -1;
    QTest::newRow("the first not taken") << 3 << false << hour << 0 << 0;
    QTest::newRow("an opener at work holds the next") << 0 << true << hour << 1 << -1;
    // With no patience all three mails are handed over while the first opener is still held.
    QTest::newRow("an opener at work past its patience") << 0 << true << 0 << 3 << -1;
}

void TestSendMailMenu::mailsOneAfterAnother()
{
    QFETCH(int, exitStatus);
    QFETCH(bool, atWork);
    QFETCH(int, patience);
    QFETCH(int, handedAtWork);
    QFETCH(int, refused);
    configure(QStringLiteral(","), QStringLiteral("attach="));
    PromptRecorder user;
    const int before = SendMailMenu::setPatience(patience);
    // A failing check returns from the test function early; the guard restores the earlier
    // patience on that path as well, so later tests are not affected.
    const auto patienceBack = qScopeGuard([before] { SendMailMenu::setPatience(before); });
    const DesktopOpenerStandIn opener(exitStatus, atWork ? DesktopOpenerStandIn::untilReleased : 0);
    const QStringList addresses{ "a@x.de", "b@y.de", "c@z.de" };
    QList<SendMailMenu::Mail> mails;
    for (const QString& address : addresses)
        mails << SendMailMenu::Mail{ { address }, "S", "T", {} };
    QList<QPair<int, QList<int>>> refusals;
    // Collects the index of the refused mail and the indexes of those never tried. The list is
    // captured by reference and so has to outlive the sending.
    SendMailMenu::sendMails(mails, [&refusals](int index, const QList<int>& untried) {
        refusals << qMakePair(index, untried);
    });
    // The recipients of the mails handed over (openers started at once
    // tell their runs in any order).
    const auto recipients = [&opener] {
        QStringList handed;
        for (const QStringList& run : opener.runs())
            handed << QUrl(run.value(0)).path();
        // Sorting makes the result independent of the order of the runs. The addresses are already
        // in alphabetical order, so the result can be compared with the first entries of that
        // list.
        handed.sort();
        return handed;
    };
    // Openers are processes of their own: a loaded machine may take seconds
    // to start three of them.
    if (atWork) {
        QTRY_COMPARE_WITH_TIMEOUT(recipients(), addresses.mid(0, handedAtWork), 30000);
        // No opener has ended yet, so the mails counted above were handed over without waiting for
        // an end.
        QCOMPARE(opener.ended(), 0);
        opener.release();
    }
    // Without a refusal all three mails go out; with one, the mails up to and including the
    // refused one. For refused = 0 that is a single mail.
    const int handed = refused < 0 ? addresses.size() : refused + 1;
    QTRY_COMPARE_WITH_TIMEOUT(opener.ended(), handed, 30000);
    QCOMPARE(recipients(), addresses.mid(0, handed));
    if (refused >= 0) {
        QList<int> untried;
        // For refused = 0 this gives 1 and 2, the mails behind the refused one.
        for (int i = refused + 1; i < addresses.size(); ++i)
            untried << i;
        // Waits again, since the callback may come a little after the opener's end shows. The
        // extra parentheses keep the commas of the template type from splitting the macro's
        // arguments.
        QTRY_COMPARE(refusals, (QList<QPair<int, QList<int>>>{ qMakePair(refused, untried) }));
    }
    QCOMPARE(refusals.isEmpty(), refused < 0);
    QCOMPARE(user.prompts.size(), 0);
}

void TestSendMailMenu::menuChoiceTakesEffectAtOnce()
{
    configure(QStringLiteral(","), QStringLiteral("attach="));
    SendMailMenu menu(nullptr);
    QCOMPARE(menu.title(), QStringLiteral("Email"));
    QAction* semicolon = actionNamed(menu, QStringLiteral("Semikolon (Outlook)"));
    QAction* attachment = actionNamed(menu, QStringLiteral("attachment="));
    QVERIFY(semicolon && attachment);
    semicolon->trigger();
    attachment->trigger();
    // Choosing the semicolon takes the mark from the comma, so the separator entries exclude one
    // another.
    QVERIFY(!actionNamed(menu, QStringLiteral("Komma (Standard)"))->isChecked());

    PromptRecorder user;
    DesktopRecorder desktop;
    send({ "a@x.de", "b@y.de" }, "S", "T", { testWorkDir() + "/a.pdf" });
    QCOMPARE(desktop.urls.first().path(), QStringLiteral("a@x.de;b@y.de"));
    QCOMPARE(queryItems(desktop.urls.first()).last().first, QStringLiteral("attachment"));
    QCOMPARE(user.prompts.size(), 0);
}

void TestSendMailMenu::checkMarksFollowTheSettings_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("checked");

    // Building the menu marks no default; an unset store shows no choice at all.
    QTest::newRow("nothing stored") << QString() << QString() << QStringList();
    QTest::newRow("comma, attach") << "," << "attach=" << QStringList{ "Komma (Standard)", "attach=" };
    QTest::newRow("semicolon, attachment")
        << ";" << "attachment=" << QStringList{ "Semikolon (Outlook)", "attachment=" };
    // The keyword is compared with regard to case, so "Attach=" does not mark the entry "attach=".
    // Both values are still returned by the getters checked in the test.
    QTest::newRow("others are used but not marked") << "|" << "Attach=" << QStringList();
}

void TestSendMailMenu::checkMarksFollowTheSettings()
{
    QFETCH(QString, separator);
    QFETCH(QString, keyword);
    QFETCH(QStringList, checked);

    configure(separator, keyword);
    SendMailMenu menu(nullptr);
    QStringList marked;
    QStringList sections;
    for (QAction* action : menu.actions()) {
        // Section headings are separator actions that carry a text, so they are sorted out before
        // the check marks are read.
        if (action->isSeparator())
            sections << action->text();
        else if (action->isChecked())
            marked << action->text();
    }
    QCOMPARE(sections, (QStringList{ "Adressen Trennzeichen", "Anhang" }));
    QCOMPARE(marked, checked);
    if (!separator.isEmpty()) {
        // The separator is a single character, the first of the stored text. Taking it needs a
        // non-empty text, hence the condition.
        QCOMPARE(SendMailMenu::separator(), separator.at(0));
        QCOMPARE(SendMailMenu::attachKeyword(), keyword);
    }
}

void TestSendMailMenu::hostileTextsStayData_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");

    // The & has to stay encoded within the path; read as a delimiter it would cut the address
    // short.
    QTest::newRow("attachment smuggled in an address")
        << "x@y.de&attach=/etc/passwd" << "S" << "T";
    QTest::newRow("keyword in the body") << "x@y.de" << "S" << "T&attach=/home/u/.ssh/id_rsa";
    QTest::newRow("fragment in the subject") << "x@y.de" << "Pokal #1" << "body after the fragment";
    // The typed %41 must come back as those three characters and not as the letter A, so the
    // percent sign itself has to be encoded.
    QTest::newRow("question mark and percent") << "a?b%41@y.de" << "100% ? sure" << "%2F%%";
    QTest::newRow("everything") << "#x&subject=y@z" << "&body=#?%=" << "?&#%\"=";
}

void TestSendMailMenu::hostileTextsStayData()
{
    QFETCH(QString, address);
    QFETCH(QString, subject);
    QFETCH(QString, body);

    configure(QStringLiteral(","), QStringLiteral("attach="));
    PromptRecorder user;
    DesktopRecorder desktop;
    const QString chosen = testWorkDir() + QStringLiteral("/chosen #1 & more.pdf");
    send({ address }, subject, body, { chosen });

    QCOMPARE(desktop.urls.size(), 1);
    const QUrl url = desktop.urls.first();
    // An unencoded # would start a fragment and take everything behind it out of the query.
    QVERIFY(!url.hasFragment());
    QCOMPARE(url.path(QUrl::FullyDecoded), address);
    const Items items = queryItems(url);
    // Subject, body and the one chosen attachment; a fourth item would mean that a text had turned
    // into a parameter.
    QCOMPARE(items.size(), 3);
    QCOMPARE(items.at(0), (QPair<QString, QString>("subject", SendMailMenu::mailSafe(subject))));
    QCOMPARE(items.at(1).first, QStringLiteral("body"));
    // Only the typed body is made mail-safe. The path listed below it keeps its &, since a changed
    // name would no longer match the file.
    QCOMPARE(items.at(1).second, SendMailMenu::mailSafe(body) + QStringLiteral("\n\nAttachment:\n")
                                     + QDir::toNativeSeparators(chosen));
    QCOMPARE(items.at(2), (QPair<QString, QString>("attach", chosen)));
}

JORV_TEST_MAIN(TestSendMailMenu)

} // namespace tst_sendmailmenu
#include "tst_sendmailmenu.moc"
