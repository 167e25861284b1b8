// Every e-mail of the office is a "mailto:" link handed to the desktop's mail
// program. Mail programs differ in the character between several recipients
// and in the keyword of an attached file, so both are per-user settings
// ("MailSeparator", "MailAttach" at the top level of the program's settings),
// chosen in this menu of the settings menu. sendMail() composes the links.
//
// What a mail carries (club names, addresses, texts of imported files) is
// put into the link as data: each address, the subject, the body and each
// attachment path are percent-encoded, so that no "&", "#", "?" or "%" of
// them can add a parameter or an attachment, cut the text or garble the
// link. Mail programs decode them again.
//
// Handing a mail over never waits for the desktop: its answer, whether a
// mail program took the mail, comes later (openMailLink()), and the caller
// tells the user then.
#pragma once

#include "core/usermessages.h"

#include <QChar>
#include <QList>
#include <QMenu>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;

class SendMailMenu : public QMenu
{
    Q_OBJECT

public:
    explicit SendMailMenu(QWidget* parent);

    // One mail: its recipients, subject, body and attached files.
    struct Mail
    {
        QStringList addresses;
        QString subject;
        QString body;
        QStringList attachments;
    };

    // The mail's link, as the desktop gets it.
    static QUrl mailLink(const Mail& mail);
    // Composes one mail and hands it to the desktop; returns at once.
    // answer(taken) comes later (no mail program: not taken); the caller
    // tells the user.
    static void sendMail(const Mail& mail, MailAnswer answer);

    // Composes the mails and hands them to the desktop one after another;
    // returns at once. The next one goes when the desktop took the one
    // before, or when that one's opener is still at work after the patience
    // (it runs the mail program, which takes the next one too). A mail not
    // taken ends the sending: refused(index, untried) is told the mail's
    // index and those of the mails not handed over because of it, whenever
    // its answer comes.
    using MailsRefused = std::function<void(int refused, const QList<int>& untried)>;
    static void sendMails(const QList<Mail>& mails, MailsRefused refused);
    // How long an opener still at work holds up the next mail (5 s);
    // returns the one before.
    static int setPatience(int milliseconds);

    // The stored separator; when none is stored the user is told, "," is
    // stored and returned.
    static QChar separator();
    // The stored attachment keyword with its "="; when none is stored the
    // user is told, "attach=" is stored and returned.
    static QString attachKeyword();
    // "&" becomes "+", a double quote a single quote.
    static QString mailSafe(const QString& text);

public slots:
    void setSeparator(QAction* action);
    void setAttach(QAction* action);
};
