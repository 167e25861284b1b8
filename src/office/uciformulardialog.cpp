/*
 * Builds rows of buttons which all call one slot, each carrying its document's path as a dynamic
 * property. openFormular() takes the path from the sending button, resolves it and hands the file
 * to openDesktopUrl(). Both failures are told through the same prepared prompt, which differs only
 * in its text.
 */
#include "uciformulardialog.h"

#include "core/usermessages.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

UciFormularDialog::UciFormularDialog(QWidget* parent) : QDialog(parent)
{
    // Closing destroys the object, so it must be created with new, and a plain pointer kept
    // elsewhere dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("UCI + UEC Formulare"));
    setSizeGripEnabled(false);
    if (parent)
        setWindowIcon(parent->windowIcon());

    // The dialog is the parent of each button from the start; the layouts below only place them.
    const auto documentButton = [this](const QString& caption, const char* file) {
        auto* button = new QPushButton(caption, this);
        button->setProperty("FILE", QString::fromLatin1(file));
        connect(button, &QPushButton::clicked, this, &UciFormularDialog::openFormular);
        return button;
    };

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Hier haben Sie die Möglichkeit die <b>UCI und UEC Formulare</b> zu drucken."
                                    "<br><br>Bitte prüfen Sie zuerst, ob die Zusammensetzung des Kampfgerichtes die "
                                    "<br>Voraussetzungen für die Anerkennung von Rekorden und/oder Ranking erfüllt."),
                                 this));
    layout->addSpacing(20);

    auto* rulesRow = new QHBoxLayout;
    rulesRow->addStretch(10);
    rulesRow->addWidget(documentButton(tr("Voraussetzungen"), "UCI/Rules_world_record_and_UCI_ranking.pdf"));
    rulesRow->addStretch(10);
    layout->addLayout(rulesRow);

    layout->addSpacing(20);
    auto* formsRow = new QHBoxLayout;
    formsRow->addWidget(documentButton(tr("Weltrekorde\n(Kunstrad)"), "UCI/Form_World_Record.pdf"));
    formsRow->addWidget(documentButton(tr("Europarekorde\n(Einrad)"), "UCI/Form_European_Record.pdf"));
    formsRow->addWidget(documentButton(tr("UCI Ranking\nWettbewerbe"), "UCI/UCI_Event_Results_BLANKO.xlsx"));
    layout->addLayout(formsRow);

    layout->addSpacing(20);
    auto* hintRow = new QHBoxLayout;
    hintRow->addWidget(new QLabel(QStringLiteral("<b>") + tr("Hinweis:") + QStringLiteral("</b>"), this), 0,
                       Qt::AlignTop);
    m_hint = new QLabel(tr("Das Formular wird mit der zugehörigen Anwendung gestartet.<br> Die kann etwas dauern."),
                        this);
    hintRow->addWidget(m_hint);
    hintRow->addStretch(10);
    layout->addLayout(hintRow);
    // Called after the last row so that the size is computed from the whole content.
    adjustSize();
}

void UciFormularDialog::openFormular()
{
    const QObject* button = sender();
    // sender() is null when the slot is called directly instead of through a signal; there is no
    // path to open then.
    if (!button)
        return;
    const QString file = button->property("FILE").toString();
    qDebug("open Formular: %s", qPrintable(file));
    // Resolved at the click, not when the dialog is built: with the working directory "/opt/app"
    // the record form is looked for at "/opt/app/UCI/Form_World_Record.pdf".
    const QString path = QDir::current().absoluteFilePath(file);

    UserPrompt prompt;
    prompt.title = windowTitle();
    prompt.parent = this;
    prompt.icon = QMessageBox::Information;
    prompt.buttons = QMessageBox::Ok;
    prompt.defaultButton = QMessageBox::Ok;
    // Checked before opening, so that a missing file and a missing program give different
    // messages.
    if (!QFileInfo::exists(path)) {
        prompt.text = tr("Das Dokument steht nicht zur Verfügung.<br>Wahrscheinlich ist die Installation "
                         "unvollständig.");
        askUser(prompt);
        return;
    }
    // fromLocalFile() treats the path as a file name, so a "#" in a folder name does not start a
    // URL fragment.
    if (!openDesktopUrl(QUrl::fromLocalFile(path))) {
        // The text contains HTML, so the path is escaped; otherwise an "&" or an angle bracket in
        // a folder name could be taken as markup.
        prompt.text = tr("Auf Ihrem Rechner ist kein geeignetes Programm zum Öffnen des Dokumentes registriert.<br>"
                         "Sie finden das Dokument unter: <br><br><b>'%1'</b>")
                          .arg(QDir::toNativeSeparators(path).toHtmlEscaped());
        askUser(prompt);
    }
}
