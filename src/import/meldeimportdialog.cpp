#include "meldeimportdialog.h"

#include "core/helpers.h"
#include "core/jorvprops.h"
#include "core/usermessages.h"
#include "editors/acsheetedit.h"
#include "editors/sportleredit.h"
#include "frame/dateidialog.h"
#include "frame/importformat.h"
#include "frame/settingsread.h"
#include "frame/settingwarning.h"
#include "import/cahkimport.h"
#include "import/kurasxmlimport.h"
#include "import/xmlimport.h"
#include "model/competition.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>
#include <QtDebug>

#include <memory>

namespace {

const char importPathKey[] = "MELDE_IMPORT_PATH";

// The clubs the summary names, and its details; of more each tells how
// many.
const int summaryClubs = 10;
const int detailClubs = 20;
// The widest a text of the file is shown in the summary, in pixels of the
// box's font made bold: each on one line, so that the box fits a small
// screen whatever the file holds.
const int summaryTextWidth = 240;

ImportedClubEditor& clubEditor()
{
    static ImportedClubEditor editor;
    return editor;
}

ImportedPersonEditor& personEditor()
{
    static ImportedPersonEditor editor;
    return editor;
}

} // namespace

ImportedClubEditor setImportedClubEditor(ImportedClubEditor editor)
{
    ImportedClubEditor previous = clubEditor();
    clubEditor() = std::move(editor);
    return previous;
}

ImportedPersonEditor setImportedPersonEditor(ImportedPersonEditor editor)
{
    ImportedPersonEditor previous = personEditor();
    personEditor() = std::move(editor);
    return previous;
}

MeldeImportDialog::MeldeImportDialog(bool interactive)
{
    this->interactive = interactive;
}

MeldeImportDialog::~MeldeImportDialog()
{
    dropKeptEditors();
    delete fileDialog;
}

void MeldeImportDialog::dropKeptEditors()
{
    delete personEditorKept.data();
    delete sheetEditorKept.data();
}

QString MeldeImportDialog::getImportPath()
{
    return JorvProps::getString(importPathKey, "");
}

void MeldeImportDialog::setImportPath(const QString& path)
{
    qDebug() << "MeldeImportDialog::setImportPath" << path;
    // A folder the store cannot keep is told; the import goes on.
    if (!JorvProps::setString(importPathKey, path))
        warnSettingNotStored(tr("Importverzeichnis"), nullptr);
}

void MeldeImportDialog::setFileName(const QString& name)
{
    presetFileName = name;
}

MeldeImporter* MeldeImportDialog::createReader(int format, const QString& fileName)
{
    switch (format) {
    case ImportKurasXml:
        return new KurasXmlImport(fileName);
    case ImportKavoXml:
        qDebug() << "FormatXml";
        return new XmlImport(fileName);
    case ImportKavoXqz:
    case ImportKavo:
        qDebug() << "FormatCompressedXml";
        qDebug() << "FormatXml";
        return new XmlImport(fileName);
    case ImportWorkbook:
        qDebug() << "FormatHKG";
        return new CahkImport(fileName);
    default:
        return nullptr;
    }
}

UserPrompt MeldeImportDialog::summaryPrompt(MeldeImporter* reader, bool ok)
{
    UserPrompt probe;
    return summaryPrompt(reader, ok, promptRoom(probe));
}

UserPrompt MeldeImportDialog::summaryPrompt(MeldeImporter* reader, bool ok, const QSize& room)
{
    // Each text of the file on one line of the box, cut with "…" where it
    // is wider, and set apart from the box's words (rich text). The box's
    // details hold the whole texts (as a message shows a text of the file)
    // when it cut one or left clubs out: the names of the first clubs, then
    // each other text cut.
    QFont bold = QApplication::font("QMessageBox");
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const auto fitted = [&metrics](const QString& text) {
        return metrics.elidedText(AddressImport::shownText(text), Qt::ElideRight, summaryTextWidth);
    };
    const int clubs = ok ? reader->vereine.size() : 0;
    // The clubs the summary may name, each on its line, and the first of
    // them cut (summaryClubs: none).
    QStringList clubLines;
    int firstCut = summaryClubs;
    for (int i = 0; i < clubs && i < summaryClubs; ++i) {
        const QString& name = reader->vereine.at(i).Name;
        clubLines << fitted(name);
        if (firstCut == summaryClubs && clubLines.last() != AddressImport::shownText(name))
            firstCut = i;
    }
    // The texts after the clubs, each shown cut where it is wider; those
    // cut are listed in the details.
    QStringList cut;
    const auto shown = [&fitted, &cut](const QString& text) {
        const QString line = fitted(text);
        if (line != AddressImport::shownText(text))
            cut << AddressImport::shownText(text);
        return isolatedNameHtml(line);
    };
    QString rest = QStringLiteral(" </b> ") + tr("meldet");
    Competition competition;
    const bool named = reader->ImportWettbewerb(competition);
    if (named)
        rest += tr(" für:<b> %1</b><br>am <b>%2</b>")
                    .arg(shown(competition.Name), dateText(competition.date).toHtmlEscaped());
    rest += QStringLiteral(".<br><br>");
    rest += tr("%1 Sportler<br>%2 Starter").arg(reader->sportler.size()).arg(reader->starter.size());
    rest += QStringLiteral("<br><br>");
    if (!reader->vereine.isEmpty()) {
        const Club& club = reader->vereine.first();
        const Athlete& contact = club.contact;
        const bool hasName = !contact.Vorname.isEmpty() || !contact.Nachname.isEmpty();
        if (hasName || !contact.Email.isEmpty()) {
            // Every part of the mail link percent-encoded: a quote or "<" in
            // a name cannot end the attribute or start markup. The link
            // holds the texts whole.
            const auto whole = [](const QString& part) { return AddressImport::shownText(part); };
            const QString email = whole(contact.Email);
            const QString link =
                QStringLiteral("mailto:")
                + QString::fromLatin1(
                    QUrl::toPercentEncoding(whole(club.Name) + QStringLiteral(" <") + email + QStringLiteral(">"), "@"))
                + QStringLiteral("?subject=")
                + QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("Meldung ") + whole(competition.Name)));
            // Each of the contact's names as a text of the file is shown.
            Athlete shownContact = contact;
            shownContact.setVorname(whole(contact.Vorname));
            shownContact.setNachname(whole(contact.Nachname));
            rest += QStringLiteral("Kontakt:<br>") + shown(shownContact.displayName())
                    + QStringLiteral("<br>Tel. ") + shown(contact.Tel)
                    + QStringLiteral("<br><a href=\"") + link.toHtmlEscaped() + QStringLiteral("\">")
                    + shown(contact.Email) + QStringLiteral("</a><br>") + QStringLiteral("<br>");
        }
    }
    rest += tr("Wollen Sie die Meldung importieren?");

    // The summary naming the first clubs given; its details list the
    // clubs whole when it leaves one out or cuts one.
    const auto summaryOf = [&](int listed) {
        UserPrompt prompt;
        prompt.title = QStringLiteral("MeldungsImport");
        QString text = QStringLiteral("<html><b>");
        if (ok) {
            for (int i = 0; i < listed; ++i)
                text += isolatedNameHtml(clubLines.at(i)) + QStringLiteral("<br>");
            if (clubs > listed)
                text += tr("und %1 weitere Vereine").arg(clubs - listed) + QStringLiteral("<br>");
        } else {
            text += QStringLiteral("???");
        }
        prompt.text = text + rest;
        if (clubs > listed || firstCut < listed || !cut.isEmpty()) {
            QStringList details;
            for (int i = 0; i < clubs && i < detailClubs; ++i)
                details << AddressImport::shownText(reader->vereine.at(i).Name);
            if (clubs > detailClubs)
                details << tr("und %1 weitere Vereine").arg(clubs - detailClubs);
            prompt.detailedText = (details + cut).join(QLatin1Char('\n'));
        }
        prompt.icon = QMessageBox::Information;
        prompt.buttons = QMessageBox::Yes | QMessageBox::No;
        prompt.defaultButton = QMessageBox::Yes;
        return prompt;
    };
    // As many of the first clubs as let the box, its details shown, fit
    // the room it has on the screen, whatever the fonts make of a line:
    // at least one.
    const auto fits = [&room](const UserPrompt& prompt) {
        if (room.isEmpty())
            return true;
        const QSize size = promptBoxSize(prompt);
        return size.isEmpty() || size.height() <= room.height();
    };
    int listed = clubLines.size();
    UserPrompt prompt = summaryOf(listed);
    if (listed > 1 && !fits(prompt)) {
        int least = 1;           // named even where nothing fits
        int most = listed - 1;   // the most that may fit
        while (least < most) {
            const int middle = (least + most + 1) / 2;
            if (fits(summaryOf(middle)))
                least = middle;
            else
                most = middle - 1;
        }
        listed = least;
        prompt = summaryOf(listed);
    }
    return prompt;
}

bool MeldeImportDialog::importFile(MeldeListeDB* db, ReglementDB* reglement, bool keepName, bool askStartNumbers,
                                   bool quiet)
{
    if (!fileDialog)
        fileDialog = new DateiDialog(nullptr, true, nullptr, ImportKavo, &interactive);
    else
        fileDialog->setInteractive(interactive);
    // The folder of the last import, as the file holds it; while another
    // program holds the file the dialog opens where it was.
    QString folder;
    const FileRead read = readWith(JorvProps::database(), [&folder] {
        folder = getImportPath();
        return true;
    });
    if (read.read())
        fileDialog->setPath(folder);
    else
        qWarning("MeldeImportDialog: the import folder was not read: %s", qPrintable(read.reason));
    if (!presetFileName.isEmpty())
        fileDialog->setFilename(presetFileName);
    qDebug() << "m_DateiDialog->getPath" << folder;

    runDialog(*fileDialog);
    const QString fileName = fileDialog->getFilename();
    const int format = fileDialog->getFormat(true);
    if (fileName.isEmpty()) {
        qDebug() << "Import skipped";
        return false;
    }
    return importChosenFile(fileName, format, db, reglement, keepName, askStartNumbers, quiet);
}

bool MeldeImportDialog::importChosenFile(const QString& fileName, int format, MeldeListeDB* db,
                                         ReglementDB* reglement, bool keepName, bool askStartNumbers, bool quiet)
{
    const QString chosenFolder = QFileInfo(fileName).absolutePath();
    setImportPath(chosenFolder);
    qDebug() << "m_DateiDialog->setPath" << chosenFolder;

    const std::unique_ptr<MeldeImporter> reader(createReader(format, fileName));
    if (reader && interactive) {
        const bool ok = reader->import();
        if (!ok || reader->starter.isEmpty()) {
            // What the reader could not read is refused at once, with its
            // reason: the import would read the file the same way and fail.
            // So is a file that names no entry, as the import would refuse
            // it (after storing its clubs and persons).
            QString reason = reader->errorText.isEmpty() ? tr("Der Import wurde abgebrochen") : reader->errorText;
            if (ok)
                reason = noEntriesText(reader.get());
            showMessage(QStringLiteral("<html>") + reason + QStringLiteral("</html>"), QMessageBox::Critical);
            return false;
        }
        if (askUser(summaryPrompt(reader.get(), ok)).button == QMessageBox::No)
            return false;
        // The import takes the lists the summary was made of: the file is
        // read once.
        takeAsRead(reader.get(), ok);
    }
    const bool result = importMeldung(reader.get(), db, reglement, keepName, askStartNumbers, quiet);
    dropKeptEditors();
    if (!result)
        showMessage(QStringLiteral("<html>") + (errorText.isEmpty() ? tr("Der Import wurde abgebrochen") : errorText)
                        + QStringLiteral("</html>"),
                    QMessageBox::Critical);
    return result;
}

void MeldeImportDialog::importFiles(const QStringList& paths, MeldeListeDB* db, ReglementDB* reglement)
{
    QString working;
    for (const QString& item : paths) {
        working = working.isEmpty() ? item : working + QStringLiteral("*?") + item;
        qDebug() << working;
        working = expandWildcardPath(working);
        qDebug() << "---->" << working;
        if (QFileInfo(working).isFile()) {
            setFileName(working);
            importFile(db, reglement, true, false, false);
            working.clear();
        }
    }
}

QString MeldeImportDialog::expandWildcardPath(const QString& path)
{
    return expandWildcardPath(path, path.count(QLatin1Char('/')) + 1);
}

QString MeldeImportDialog::expandWildcardPath(const QString& path, int depth)
{
    const int star = path.indexOf(QLatin1Char('*'));
    if (star < 0 || depth <= 0)
        return path;
    const int slash = path.indexOf(QLatin1Char('/'), star);
    const QString head = slash < 0 ? path : path.left(slash);
    const QString rest = slash < 0 ? QString() : path.mid(slash + 1);
    const QFileInfo info(head);
    const QString pattern = info.fileName();

    // The pattern taken literally, apart from its wildcards: a joint "*?"
    // stands for the blank it replaced, "*" and "?" for any characters.
    QString expression = QRegularExpression::escape(pattern);
    expression.replace(QLatin1String("\\*\\?"), QLatin1String("\\s"));
    expression.replace(QLatin1String("\\*"), QLatin1String(".*"));
    expression.replace(QLatin1String("\\?"), QLatin1String("."));
    const QRegularExpression matcher(QRegularExpression::anchoredPattern(expression));

    const QDir dir(info.absolutePath());
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QString& entry : entries) {
        if (!matcher.match(entry).hasMatch())
            continue;
        const QString found = dir.absoluteFilePath(entry);
        if (rest.isEmpty())
            return found;
        return expandWildcardPath(found + QLatin1Char('/') + rest, depth - 1);
    }
    return path;
}

void MeldeImportDialog::runEditor(QDialog* editor, bool maximized, bool keep)
{
    QPointer<QDialog> guard(editor);
    // An editor kept for the next record is closed, not deleted.
    if (keep)
        editor->setAttribute(Qt::WA_DeleteOnClose, false);
    if (mdiArea) {
        QPointer<QMdiSubWindow> sub = mdiArea->addSubWindow(editor, Qt::Dialog);
        if (maximized)
            sub->showMaximized();
        runDialog(*editor);
        if (sub) {
            // A kept editor leaves the sub-window first (without a parent).
            if (keep && guard)
                sub->setWidget(nullptr);
            mdiArea->removeSubWindow(sub);
            delete sub;  // and an editor still in it
        }
    } else {
        runDialog(*editor);
    }
    if (!keep)
        delete guard.data();
}

void MeldeImportDialog::editVerein(AddressDB* db, Club* club)
{
    QDialog* editor = clubEditor() ? clubEditor()(db, club, storedClubs(), clubLookUpAnswers()) : nullptr;
    if (!editor) {
        qDebug() << "MeldeImportDialog::editVerein: no club editor for" << club->Name;
        return;
    }
    runEditor(editor, false);
}

void MeldeImportDialog::invalidSportler(AddressDB* db, Athlete* person)
{
    editSportler(db, person);
}

void MeldeImportDialog::editSportler(AddressDB* db, Athlete* person)
{
    QDialog* editor =
        personEditor() ? personEditor()(db, person, storedPersons(), personEditorKept, lookUpAnswers()) : nullptr;
    if (!editor) {
        qDebug() << "MeldeImportDialog::editSportler: no person editor for" << person->displayName();
        return;
    }
    auto* reusable = qobject_cast<SportlerEdit*>(editor);
    if (personEditorKept != editor)
        delete personEditorKept.data();
    personEditorKept = reusable;
    runEditor(editor, false, reusable != nullptr);
    // The person and the look-up are the import's, for this run only.
    if (reusable && personEditorKept)
        reusable->releaseImported();
}

void MeldeImportDialog::invalidSheet(ACCompetitorSheet* sheet)
{
    editSheet(sheet);
}

void MeldeImportDialog::editSheet(ACCompetitorSheet* sheet)
{
    if (sheetEditorKept && !sheetEditorKept->worksOn(sheet))
        delete sheetEditorKept.data();
    if (sheetEditorKept) {
        sheetEditorKept->loadImported(sheet);
    } else {
        sheetEditorKept = new ACSheetEdit(sheet);
        sheetEditorKept->setWindowTitle(QStringLiteral("Kavo-Qt Starter Import"));
    }
    // It stores the entry as the import stores every entry.
    sheetEditorKept->setImportedStore(editedEntryStore);
    runEditor(sheetEditorKept, true, true);
    // The import goes on with the entry as last saved.
    if (sheetEditorKept)
        sheetEditorKept->releaseImported();
}
