/*
 * Composes mails to clubs, with a chosen file and, on request, one PDF of score sheets per club.
 * send() reads the competition and clubs, stops with one box if something is lacking, then builds
 * the complete list of mails before handing it to SendMailMenu. Both send() and createSheetPdf()
 * build a results list and pass one club's part to writeSheetPdf(), which does its own read and
 * then draws. The flag beforeCompetition picks the wording and the form and orientation of the
 * sheets, and the two check boxes are consulted at the time of sending or drawing.
 */
#include "duvuvemail.h"

#include "core/basetext.h"
#include "core/helpers.h"
#include "core/usermessages.h"
#include "documents/printedsheets.h"
#include "documents/starterrules.h"
#include "emailvereinlisting.h"
#include "frame/applicationwindow.h"
#include "frame/dateidialog.h"
#include "frame/helpviewer.h"
#include "frame/iconprovider.h"
#include "frame/settingsread.h"
#include "model/club.h"
#include "model/competition.h"
#include "model/rorezarivivezedb.h"
#include "running/duvuvsettings.h"
#include "sendmailmenu.h"
#include "sheets/accompetitorsheet.h"
#include "sheets/acstartresultlist.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QSet>
#include <QTextEdit>
#include <QVBoxLayout>

#include <memory>

namespace {

// A critical or information box on the dialog with an OK button.
void tell(QWidget* parent, const QString& title, const QString& text, int icon)
{
    UserPrompt prompt;
    prompt.parent = parent;
    prompt.title = title;
    prompt.text = text;
    prompt.icon = icon;
    askUser(prompt);
}

} // namespace

DuvuvEmail::DuvuvEmail(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement, bool beforeCompetition)
    : QDialog(parent), db(db), reglement(reglement), beforeCompetition(beforeCompetition)
{
    setWindowTitle(tr("Email versenden"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Wählen Sie die zu benachrichtigenden Vereine und die zu sendenden Daten."), this));

    list = new EmailVereinListing(this, db);
    layout->addWidget(list);

    auto* contentLabel = new QLabel(tr("Inhalt:"), this);
    QFont bold = contentLabel->font();
    bold.setBold(true);
    contentLabel->setFont(bold);
    layout->addWidget(contentLabel);
    text = new QTextEdit(this);
    // The mail body is taken with toPlainText(), so formatting pasted here would be lost on
    // sending.
    text->setAcceptRichText(false);
    // Tab goes on to the attachment, as in every other field of the window.
    text->setTabChangesFocus(true);
    // The greeting names the competition the file holds: while another
    // program holds it, a notice says so and the greeting follows once it
    // is free, unless the user wrote one meanwhile.
    const auto competition = std::make_shared<Competition>();
    // The first function fills competition and the second uses it for the greeting. Both hold the
    // shared pointer because they can run after the constructor has returned.
    auto* greeting = new SettingsRead(
        this, db,
        [this, competition] {
            if (this->db)
                this->db->getWettkampf(*competition, getCurrentWettkampf());
            return true;
        },
        [this, competition] {
            if (text->toPlainText().isEmpty()) {
                text->setPlainText(
                    tr("Liebe Sportfreunde,\n\nim Anhang findet ihr die %1 für %2").arg(documentWord(), competition->Name)
                    + QStringLiteral("\n\n") + tr("Mit sportlichem Gruss") + QLatin1Char('\n'));
            }
        });
    layout->addWidget(greeting->notice());
    layout->addWidget(text);
    // Loading starts only now because its outcome writes into text or shows the notice, and both
    // have to be in place by then.
    greeting->load();

    auto* attachRow = new QHBoxLayout;
    attachRow->addSpacing(10);
    attachRow->addWidget(new QLabel(documentWord(), this));
    attachment = new QLineEdit(this);
    attachRow->addWidget(attachment);
    auto* browse = new QPushButton(baseText(81), this);
    // Without focus the button is left out of the tab order, so Tab goes from the attachment field
    // straight on to the check boxes.
    browse->setFocusPolicy(Qt::NoFocus);
    connect(browse, &QPushButton::clicked, this, &DuvuvEmail::Browse);
    attachRow->addWidget(browse);
    attachRow->addSpacing(50);
    auto* boxes = new QVBoxLayout;
    sheets = new QCheckBox(beforeCompetition ? tr("Wertungsbogen") : tr("Wertungsblatt"), this);
    language = new QCheckBox(tr("Sprache entsprechend Nation"), this);
    language->setToolTip(tr("Sprache für den Wertungsbogen wird anhand der Nation des Starters bestimmt"));
    language->setEnabled(false);
    connect(sheets, &QCheckBox::stateChanged, this, &DuvuvEmail::useWBs);
    boxes->addWidget(sheets);
    boxes->addWidget(language);
    attachRow->addLayout(boxes);
    attachRow->addSpacing(10);
    layout->addLayout(attachRow);

    layout->addWidget(new QLabel(QStringLiteral("<html><hr></html>"), this));

    auto* buttons = new QHBoxLayout;
    buttons->addSpacing(50);
    auto* helpButton = new QPushButton(IconProvider::getIcon(IconHelp), ApplicationWindow::actionText(900), this);
    connect(helpButton, &QPushButton::clicked, this, &DuvuvEmail::help);
    buttons->addWidget(helpButton);
    buttons->addStretch();
    auto* sendButton = new QPushButton(IconProvider::getIcon(IconMail), tr("senden"), this);
    connect(sendButton, &QPushButton::clicked, this, &DuvuvEmail::send);
    buttons->addWidget(sendButton);
    buttons->addStretch();
    auto* closeButton = new QPushButton(IconProvider::getIcon(IconClose), baseText(66), this);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    buttons->addWidget(closeButton);
    buttons->addSpacing(50);
    layout->addLayout(buttons);
}

// The fields are child widgets and are deleted with the dialog by Qt; db and reglement belong to
// the caller and are left alone.
DuvuvEmail::~DuvuvEmail() = default;

QString DuvuvEmail::documentWord() const
{
    return beforeCompetition ? tr("Starterliste") : tr("Ergebnisliste");
}

void DuvuvEmail::help()
{
    HelpViewer::showHelp("DuvuvEmail");
}

void DuvuvEmail::Browse()
{
    UserPrompt prompt;
    prompt.kind = UserPrompt::OpenFile;
    prompt.parent = this;
    prompt.title = tr("select File");
    prompt.directory = attachment->text();
    prompt.filter = QStringLiteral("PDF (*.pdf *.PDF);;all files (*)");
    const UserAnswer answer = askUser(prompt);
    // An empty path means that no file was chosen; the attachment entered before then stays.
    if (!answer.path.isEmpty())
        attachment->setText(answer.path);
}

void DuvuvEmail::useWBs(int state)
{
    // Disabling leaves the check mark as it is. writeSheetPdf() looks at the mark alone, so a
    // language choice made earlier still counts when createSheetPdf() is called with the sheets
    // box off.
    language->setEnabled(state != 0);
}

void DuvuvEmail::send()
{
    QString error;
    Competition competition;
    const QList<int> ids = list->selectedIds(true);
    // The competition and the clubs as one state of the file, then, with
    // their score sheets, the results list (which tells its own unread
    // sheets): what the file would not give sends no mail, never one
    // without its data.
    QList<Club> clubs;
    bool found = false;
    int competitionId = 0;
    FileRead read;
    if (db) {
        // The function returns true even when there is no current competition; found carries that
        // separately, so that a file that could not be read and a missing competition get
        // different messages.
        read = db->read([&] {
            competitionId = getCurrentWettkampf();
            found = db->getWettkampf(competition, competitionId);
            for (int id : ids) {
                Club club;
                db->getVerein(club, id, false);
                clubs << club;
            }
            return true;
        });
    }
    ACStartResultlist results;
    // The results list is built only for score sheets; a mail with just the chosen file needs no
    // more than the competition and the clubs.
    if (db && read.read() && sheets->isChecked())
        results = ACStartResultlist(db, reglement, competitionId, -1);
    const QString unread = !read.read() ? read.reason : results.readError;
    if (!unread.isEmpty())
        error += unreadText(unread);
    else if (!db || !found)
        error += QStringLiteral("<b>") + tr("Der Wettkampf konnte nicht gefunden werden!") + QStringLiteral("</b><br>");
    // Checked apart from the data errors, so that a missing selection is shown together with them
    // in one box.
    if (ids.isEmpty())
        error += tr("Es ist <b>keine Adresse</b> ausgewält.") + QStringLiteral("<br>");
    if (!error.isEmpty()) {
        tell(this, QStringLiteral("email"), error, 3);
        return;
    }

    tell(this, tr("email Anhang"),
         QStringLiteral("<html>")
             + tr("Es wird jetzt Ihr email-Programm mit den benötigten Daten geöffnet. Leider wird das automatische "
                  "Anhängen von Dateien nicht von allen Programmen unterstützt.<br><br>Prüfen Sie bitte, ob die "
                  "hinter <b>Attachment:</b> angegebenen Datei(en) angehängt ist/sind.<br><br><b>ACHTUNG:</b><br>Wenn "
                  "Sie <b>auch die Wertungsbogen</b> versenden, wird jeweils eine email pro Verein geöffnet! "
                  "<br>Dafür ist es dringend erforderlich, das ihr <b>mail-Programm jetzt schon geöffnet ist!</b>"),
         1);

    const QString subject = documentWord() + QLatin1Char(' ') + competition.Name;
    QString body = text->toPlainText();
    // The text becomes part of a "mailto:" link, where an ampersand separates the fields and would
    // cut the body short. For example, the words Kür & "Pflicht" arrive with the ampersand gone
    // and single quotes around Pflicht.
    body.replace(QLatin1Char('"'), QLatin1Char('\''));
    body.remove(QLatin1Char('&'));
    QStringList common;
    // A relative path is resolved against this program's working directory, which the mail program
    // need not share; hence the absolute form.
    if (!attachment->text().isEmpty())
        common << QFileInfo(attachment->text()).absoluteFilePath();
    // The PDF files are written here, and painting could not start in a folder that does not
    // exist.
    QDir().mkpath(QDir::tempPath());

    QList<SendMailMenu::Mail> mails;
    QStringList recipients;
    QSet<QString> usedNames;
    QString failed;
    for (const Club& club : qAsConst(clubs)) {
        const QStringList addresses = club.contact.Email.split(QLatin1Char(','));
        // Without score sheets each club gets the same content, so the addresses are gathered for
        // a single mail made after the loop. With them every club needs a mail of its own, since
        // the attachment differs.
        if (!sheets->isChecked()) {
            recipients << addresses;
            continue;
        }
        // Two clubs whose names give the same file name must not share a
        // file: the second gets its ID in the name.
        QString name = DateiDialog::correctFilename(club.Name, false);
        // Names are compared in lower case because some file systems treat them as equal. If the
        // file names are "SV Nord" and then "sv nord" for the club with ID 12, the second becomes
        // "sv nord_12".
        if (usedNames.contains(name.toLower()))
            name += QLatin1Char('_') + QString::number(club.ID);
        usedNames.insert(name.toLower());
        QString path = QDir::tempPath() + QLatin1Char('/') + name + QStringLiteral(".pdf");
        QString sheetsUnread;
        // Two failures are told apart by sheetsUnread. With a reason in it the whole sending stops
        // before a mail is handed over; left empty, the file could not be started, and only this
        // club is skipped and named at the end.
        if (!writeSheetPdf(results.getVerein(club.Name), competitionId, path, sheetsUnread)) {
            if (!sheetsUnread.isEmpty()) {
                // Not one mail of a sending that lacks a club's sheets.
                tell(this, QStringLiteral("email"), unreadText(sheetsUnread), 3);
                return;
            }
            failed += QStringLiteral("<b>") + isolatedNameHtml(club.Name) + QStringLiteral("</b>: ")
                      + tr("Die Datei '%1' kannn nicht geöffnet werden").arg(path.toHtmlEscaped())
                      + QStringLiteral("<br>");
            continue;
        }
        // The cast makes a copy, so that the club's PDF is not added to common, which the next
        // clubs use as well.
        mails << SendMailMenu::Mail{ addresses, subject, body, QStringList(common) << QFileInfo(path).absoluteFilePath() };
    }
    if (!sheets->isChecked())
        mails << SendMailMenu::Mail{ recipients, subject, body, common };

    // The desktop's answers come while the window goes on. Once it has
    // refused a mail, no further one is handed over; the files of the mails
    // not opened are named to the user instead, also when the dialog has
    // been closed meanwhile.
    const QPointer<DuvuvEmail> dialog(this);
    // The answer can come after send() has returned, so the function keeps its own copy of the
    // mails; a reference to the local list would be dangling. The guarded pointer turns null when
    // the dialog is deleted, and the prompt then has no parent.
    SendMailMenu::sendMails(mails, [dialog, mails](int refused, const QList<int>& untried) {
        QStringList files = mails.at(refused).attachments;
        for (const int index : untried) {
            for (const QString& file : mails.at(index).attachments) {
                // The file in common is attached to each mail but should be named once. With mail
                // 1 refused and mail 2 untried, the list holds the common file, the PDF of mail 1
                // and the PDF of mail 2.
                if (!files.contains(file))
                    files << file;
            }
        }
        UserPrompt prompt;
        prompt.parent = dialog;
        prompt.title = QStringLiteral("email");
        prompt.text = noMailProgramText(files);
        prompt.icon = 3;
        showModelessPrompt(prompt);
    });
    if (!failed.isEmpty())
        tell(this, QStringLiteral("email"), failed, 3);
}

QString DuvuvEmail::noMailProgramText(const QStringList& files)
{
    QString text = tr("Es konnte <b>kein email-Programm gestartet</b> werden; die email wurde nicht erstellt.");
    if (files.isEmpty())
        return text + QStringLiteral("<br>");
    text += QStringLiteral("<br><br>")
            + tr("Die Dateien, die angehängt werden sollten, liegen hier und können von Hand versendet werden:");
    // The message is HTML, so a path with an ampersand or angle bracket has to be escaped to be
    // shown as it is.
    for (const QString& file : files)
        text += QStringLiteral("<br>") + QDir::toNativeSeparators(file).toHtmlEscaped();
    return text + QStringLiteral("<br>");
}

bool DuvuvEmail::createSheetPdf(const QString& clubName, QString& fileName)
{
    int competitionId = 0;
    const FileRead current = readWith(db, [&competitionId] {
        competitionId = getCurrentWettkampf();
        return true;
    });
    ACStartResultlist results;
    if (current.read())
        results = ACStartResultlist(db, reglement, competitionId, -1);
    // One string serves both stages: it starts with the reason of a failed read, if there was one,
    // and writeSheetPdf() may fill it later. If it is still empty after a failure, painting could
    // not start and the message names the file instead.
    QString unread = current.read() ? results.readError : current.reason;
    if (unread.isEmpty() && writeSheetPdf(results.getVerein(clubName), competitionId, fileName, unread))
        return true;
    showMessage(unread.isEmpty() ? tr("Die Datei '%1' kannn nicht geöffnet werden").arg(fileName)
                                 : unreadText(unread),
                3);
    return false;
}

QString DuvuvEmail::unreadText(const QString& reason)
{
    return QStringLiteral("<b>") + tr("Die Daten können nicht gelesen werden:") + QStringLiteral("</b> ")
           + reason.toHtmlEscaped() + QStringLiteral("<br>");
}

bool DuvuvEmail::writeSheetPdf(const ACStartResultlist& clubList, int competitionId, QString& fileName,
                               QString& unread)
{
    // The sheets carry the competition as the office's own print of them
    // does: name, date, place and organiser of the current competition.
    // Everything read before the file is begun: sheets the file would not
    // give make no file.
    QList<int> ids;
    // The sheet ids are collected first because PrintedSheets takes them all in one call, within
    // the same read as the competition.
    for (const ACStartResult& entry : clubList.entries)
        ids.append(entry.sheetId);
    Competition competition;
    PrintedSheets printed;
    FileRead read;
    if (db) {
        read = db->read([&] {
            db->getWettkampf(competition, competitionId);
            return printed.read(db, ids, competitionId, !beforeCompetition).read();
        });
    }
    if (!read.read()) {
        unread = read.reason;
        return false;
    }

    // The suffix goes into the caller's own string, so that an attachment or an error message made
    // from it names the file really written.
    ensureSuffix(fileName, QStringLiteral("pdf"));
    // Output format and file name have to be set before the painter begins, since QPrinter does
    // not accept a change of them while it is active.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    printer.setPageOrientation(beforeCompetition ? QPageLayout::Portrait : QPageLayout::Landscape);
    const int form = beforeCompetition ? 1 : 3;

    ACCompetitorSheet sheet(db, reglement, competition);
    // The team reads from printed without owning it. Because printed is declared before sheet, it
    // is destroyed after it, so the pointer stays valid for the sheet's whole life, also on the
    // early return below.
    sheet.team.snapshot = &printed.athletes;
    QPainter painter;
    // Here unread is left untouched, which tells the callers that painting could not start and
    // that the data was read.
    if (!painter.begin(&printer))
        return false;
    // The same counter goes to each printPages() call, so the count carries on from one sheet to
    // the next.
    int pageCounter = 0;
    // The rules databases of the starters' languages, opened on first use.
    StarterRules languageRules(reglement);
    for (const PrintedSheets::Sheet& one : printed.sheets) {
        // The entry is set before the rules are chosen, because forAthletes() picks them by the
        // athletes of sheet.team.
        sheet.setCompetitor(one.entry);
        ACJudgementList judgements = one.judgements;
        if (!judgements.hasRun())
            judgements.clear();
        // Assigned for each entry, also when the list is empty; otherwise the sheet would still
        // carry the judgements of the entry printed before.
        sheet.judgements = judgements;
        sheet.setReglementDB(language->isChecked() ? languageRules.forAthletes(sheet.team) : reglement);
        sheet.printPages(&painter, &pageCounter, form);
    }
    painter.end();
    sheet.team.snapshot = nullptr;
    return true;
}
