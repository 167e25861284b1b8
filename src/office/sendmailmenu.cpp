/*
 * Turns mails into links and passes them to openMailLink(), using two settings which the menu's
 * actions write and separator() and attachKeyword() read back. sendMail() hands over one link,
 * while sendMails() gives the whole list to a MailSending object on the heap. That object counts
 * the mails handed over and still unanswered and deletes itself when nothing is left to do.
 */
#include "sendmailmenu.h"

#include "core/usermessages.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace {

const char* const separatorKey = "MailSeparator";
const char* const attachKey = "MailAttach";

// An information box without parent and with an empty title.
void tellUser(const QString& text)
{
    UserPrompt prompt;
    prompt.text = text;
    askUser(prompt);
}

QString absolutePath(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

QString encoded(const QString& text, const QByteArray& kept = QByteArray())
{
    // The result is plain ASCII, so fromLatin1() loses nothing: "a&b c" becomes "a%26b%20c".
    // Characters in kept stay as they are.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, kept));
}

} // namespace

SendMailMenu::SendMailMenu(QWidget* parent) : QMenu(tr("Email"), parent)
{
    QSettings settings;
    const QString storedSeparator = settings.value(QLatin1String(separatorKey)).toString();
    const QString storedAttach = settings.value(QLatin1String(attachKey)).toString();

    addSection(tr("Adressen Trennzeichen"));
    auto* separators = new QActionGroup(this);
    separators->setExclusive(true);
    const QList<QPair<QString, int>> separatorChoices
        = { { tr("Komma (Standard)"), ',' }, { tr("Semikolon (Outlook)"), ';' } };
    for (const auto& choice : separatorChoices) {
        QAction* action = addAction(choice.first);
        action->setCheckable(true);
        action->setData(choice.second);
        // With nothing stored neither action is ticked. setChecked() does not emit triggered(), so
        // building the menu writes no setting.
        action->setChecked(storedSeparator == QString(QChar(choice.second)));
        separators->addAction(action);
    }
    connect(separators, &QActionGroup::triggered, this, &SendMailMenu::setSeparator);

    addSection(tr("Anhang"));
    auto* keywords = new QActionGroup(this);
    keywords->setExclusive(true);
    for (const QString& keyword : { QStringLiteral("attach="), QStringLiteral("attachment=") }) {
        QAction* action = addAction(keyword);
        action->setCheckable(true);
        action->setData(keyword);
        action->setChecked(storedAttach == keyword);
        keywords->addAction(action);
    }
    connect(keywords, &QActionGroup::triggered, this, &SendMailMenu::setAttach);
}

void SendMailMenu::setSeparator(QAction* action)
{
    if (!action)
        return;
    // The action carries the character code as a number: 59 becomes ";" again here.
    QSettings().setValue(QLatin1String(separatorKey), QString(QChar(action->data().toInt())));
}

void SendMailMenu::setAttach(QAction* action)
{
    if (!action)
        return;
    QSettings().setValue(QLatin1String(attachKey), action->data().toString());
}

QChar SendMailMenu::separator()
{
    QSettings settings;
    const QString stored = settings.value(QLatin1String(separatorKey)).toString();
    if (!stored.isEmpty() && !stored.at(0).isNull())
        return stored.at(0);
    tellUser(tr("Das Trennzeichen für mehrere Mailadressen wurde noch nicht konfiguriert!<p>Es wird das Standard "
                "Komma verwendet. Unter 'Menu - Einstellungen - Email' können Sie dies ggf. anpassen."));
    // Storing the default means the box comes once; the next call finds "," and returns early.
    settings.setValue(QLatin1String(separatorKey), QStringLiteral(","));
    return QLatin1Char(',');
}

QString SendMailMenu::attachKeyword()
{
    QSettings settings;
    const QString stored = settings.value(QLatin1String(attachKey)).toString();
    if (!stored.isEmpty())
        return stored;
    tellUser(tr("Das Schlüsselwort für den Anhang wurde noch nicht konfiguriert!<p>Es wird 'attach=' verwendet. "
                "Unter 'Menu - Einstellungen - Email' können Sie dies ggf. anpassen."));
    settings.setValue(QLatin1String(attachKey), QStringLiteral("attach="));
    return QStringLiteral("attach=");
}

QString SendMailMenu::mailSafe(const QString& text)
{
    QString safe = text;
    safe.replace(QLatin1Char('&'), QLatin1Char('+'));
    safe.replace(QLatin1Char('"'), QLatin1Char('\''));
    return safe;
}

QUrl SendMailMenu::mailLink(const Mail& mail)
{
    const QChar between = separator();
    QStringList recipients;
    // A comma or semicolon inside an address gets encoded, so only the separators put in by join()
    // divide the recipients.
    for (const QString& address : mail.addresses)
        recipients << encoded(address, QByteArrayLiteral("@"));

    QString text = mailSafe(mail.body);
    QString parameters;
    if (!mail.attachments.isEmpty()) {
        text += QStringLiteral("\n\nAttachment:");
        // The body lists the paths with native separators for the reader, and they are added after
        // mailSafe(), so an "&" in a file name survives. The parameter below keeps forward
        // slashes, as in "&attach=/tmp/a.pdf".
        for (const QString& file : mail.attachments)
            text += QLatin1Char('\n') + QDir::toNativeSeparators(absolutePath(file));
        for (const QString& file : mail.attachments)
            parameters += QLatin1Char('&') + attachKeyword() + encoded(absolutePath(file), QByteArrayLiteral("/"));
    }

    const QString link = QStringLiteral("mailto:") + recipients.join(between) + QStringLiteral("?subject=")
                         + encoded(mailSafe(mail.subject)) + QStringLiteral("&body=") + encoded(text) + parameters;
    qDebug().noquote() << link;
    return QUrl(link, QUrl::TolerantMode);
}

void SendMailMenu::sendMail(const Mail& mail, MailAnswer answer)
{
    openMailLink(mailLink(mail), std::move(answer));
}

namespace {

int patience = 5000;

// The mails of one sending on their way, one after another; it goes when
// every mail handed over has its answer and no further one is to go.
class MailSending : public QObject
{
public:
    MailSending(const QList<QUrl>& links, SendMailMenu::MailsRefused refused)
        : QObject(QCoreApplication::instance()), links(links), refused(std::move(refused))
    {
        atWork.setSingleShot(true);
        connect(&atWork, &QTimer::timeout, this, [this] { handNext(); });
    }

    void handNext()
    {
        if (next >= links.size()) {
            goIfDone();
            return;
        }
        // Both counters move before the link goes out, so an answer arriving during the call would
        // already find them right.
        const int index = next++;
        ++waiting;
        atWork.start(patience);
        // An answer may come after this object is gone; the guarded pointer then drops it.
        const QPointer<MailSending> self(this);
        openMailLink(links.at(index), [self, index](bool taken) {
            if (self)
                self->answered(index, taken);
        });
    }

private:
    void answered(int index, bool taken)
    {
        --waiting;
        if (!taken) {
            QList<int> untried;
            // With three links and the first refused before the second went, next is 1 and the
            // untried ones are 1 and 2. If the patience had already run out and the second was
            // sent, only 2 is untried.
            for (int i = next; i < links.size(); ++i)
                untried << i;
            // Set after the untried list is built, because that list starts at the old next. From
            // here on handNext() hands over nothing more.
            next = links.size();
            atWork.stop();
            refused(index, untried);
        } else if (index == next - 1) {
            // The latest mail taken: the next goes at once.
            atWork.stop();
            handNext();
            return;
        }
        goIfDone();
    }

    void goIfDone()
    {
        // Both conditions are needed: after a timeout the last mail can be out while earlier ones
        // still owe their answers.
        if (waiting == 0 && next >= links.size())
            deleteLater();
    }

    const QList<QUrl> links;
    const SendMailMenu::MailsRefused refused;
    QTimer atWork;
    int next = 0;
    int waiting = 0;
};

} // namespace

void SendMailMenu::sendMails(const QList<Mail>& mails, MailsRefused refused)
{
    // Composed before the first goes: a setting's box comes now.
    QList<QUrl> links;
    for (const Mail& mail : mails)
        links << mailLink(mail);
    (new MailSending(links, std::move(refused)))->handNext();
}

int SendMailMenu::setPatience(int milliseconds)
{
    return std::exchange(patience, milliseconds);
}
