// Sends the start list (before the competition) or the results list (during
// and after it) to the clubs checked in the list: the office composes one
// "mailto:" link per mail and the desktop's mail program opens it for the
// user to check and send. The list itself is a file the user picks; on
// request each club also gets its score sheets drawn into one PDF file in the
// temporary folder (portrait entry sheets before the competition, landscape
// result sheets with the latest judgements after it).
//
// The competition, the clubs and the score sheets are read before any mail
// is made: what the file would not give (another program holds it) is told
// in an "email" box and no mail goes, never one with an empty or partial
// attachment. The greeting the window opens with names the current
// competition; while the file is held a notice says so and the greeting
// follows once it is free.
//
// Nothing is stored; the PDF files stay in the temporary folder. The mails go
// to the desktop one after another while the window goes on (a mail's
// answer is not waited for). When the desktop cannot open a mail (no mail
// program), the user is told so when its answer comes, in an "email" box
// that does not wait, together with the files that were to be attached, so
// that they can be sent by hand; no further mail is tried in that sending.
#pragma once

#include <QDialog>
#include <QString>

class ACStartResultlist;
class EmailVereinListing;
class QCheckBox;
class QLineEdit;
class QTextEdit;
class ReglementDB;
class RorezarivIvezeDB;

class DuvuvEmail : public QDialog
{
    Q_OBJECT

public:
    DuvuvEmail(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement, bool beforeCompetition);
    ~DuvuvEmail() override;

    // Writes the club's score sheets of the current competition into one PDF
    // file; fileName gets the suffix ".pdf" when it lacks it. A file that
    // cannot be started, or sheets the file would not give (no file is
    // written then), are reported to the user; false then.
    bool createSheetPdf(const QString& clubName, QString& fileName);

    EmailVereinListing* vereinList() const { return list; }
    QLineEdit* attachmentField() const { return attachment; }
    QTextEdit* textField() const { return text; }
    QCheckBox* sheetBox() const { return sheets; }
    QCheckBox* languageBox() const { return language; }

public slots:
    void send();
    void help();
    void Browse();
    void useWBs(int state);

private:
    // The club's part of the results list of the competition as
    // createSheetPdf() writes it, without the report; false when painting
    // cannot start, or, with unread saying why, when the file would not
    // give the sheets.
    bool writeSheetPdf(const ACStartResultlist& clubList, int competitionId, QString& fileName, QString& unread);
    // What the user is told of data the file would not give.
    static QString unreadText(const QString& reason);
    // "Starterliste" or "Ergebnisliste".
    QString documentWord() const;
    // The message when the desktop could not open a mail, naming the files
    // that were to be attached.
    static QString noMailProgramText(const QStringList& files);

    RorezarivIvezeDB* db;
    ReglementDB* reglement;
    bool beforeCompetition;
    EmailVereinListing* list;
    QLineEdit* attachment;
    QTextEdit* text;
    QCheckBox* sheets;
    QCheckBox* language;
};
