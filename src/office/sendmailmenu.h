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
#pragma once

#include <QChar>
#include <QMenu>
#include <QString>
#include <QStringList>

class QAction;

class SendMailMenu : public QMenu
{
    Q_OBJECT

public:
    explicit SendMailMenu(QWidget* parent);

    // Composes one mail and hands it to the desktop; false when the desktop
    // could not open it (no mail program). The caller tells the user.
    static bool sendMail(const QStringList& addresses, const QString& subject, const QString& body,
                         const QStringList& attachments);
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
