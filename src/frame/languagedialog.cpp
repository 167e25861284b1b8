/*
 * Offers the installed languages as buttons and puts the chosen one in force. The constructor
 * stores each language's folder on its button, and languageSelected() reads it back, asks for a
 * fallback where needed and hands both to LanguageRegistry. Closing runs through reject(), which
 * consults offersLanguages and choiceRequired, so both must be right before the dialog is closed.
 */
#include "languagedialog.h"

#include "core/languageregistry.h"
#include "core/programfolder.h"
#include "core/siteaddresses.h"
#include "core/usermessages.h"

#include <QButtonGroup>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVariant>
#include <QVBoxLayout>

namespace {

// The address fills both %1 markers in a single arg() call. The %20 of the subject also looks like
// a marker to arg(), which replaces the lowest number present; a second arg() call would therefore
// overwrite the encoded blanks.
QString contactLink()
{
    const QString address = siteAddress(Site::TranslationMail);
    return QStringLiteral("<b><a href=\"mailto:%1?subject=translation%20of%20Kavo\">%1</a></b>").arg(address);
}

// Untranslated on purpose: it is shown exactly when the program's texts are
// not available in the chosen language.
QString fallbackQuestion()
{
    return QStringLiteral("Leider wird die gew&auml;hlte Sprache noch nicht vollst&auml;ndig unterst&uuml;tzt. "
                          "Bitte w&auml;hlen Sie ihre bevorzugte Sprache f&uuml;r alle noch nicht &uuml;bersetzten "
                          "Texte.<p>Wenn Sie <b>Lust</b> haben, Kavo/Velto auch f&uuml;r ihre Muttersprache "
                          "<b>zu &uuml;bersetzen</b>, dann melden Sie sich einfach bei: ")
           + contactLink()
           + QStringLiteral(". <br><p><br>Unfortunately the selected language is not fully supported yet. Please "
                            "select your prefered language, to use for all untranslated text.<p>If you want to "
                            "<b>help</b> us <b>to translate</b> Kavo/Velto into your favorite language too, please "
                            "contact: ")
           + contactLink() + QLatin1Char('.');
}

} // namespace

LanguageDialog::LanguageDialog(bool onlyWithRules, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral(" "));
    // CustomizeWindowHint turns the default window hints off, so just the title bar is asked for
    // and no close button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    auto* layout = new QVBoxLayout(this);
    auto* group = new QButtonGroup(this);

    const QList<LanguageEntry> languages = LanguageRegistry::languages(onlyWithRules);
    if (languages.isEmpty()) {
        layout->addWidget(new QLabel(
            QStringLiteral("Die <b>Sprachauswahl</b> konnte <b>nicht gefunden</b> werden!<br>Wahrscheinlich ist "
                           "die Installation fehlerhaft.<br><br>The needed <b>language information could not be "
                           "found</b>!<br>Your installation seems to be damaged."),
            this));
        auto* ok = new QPushButton(QStringLiteral("OK"), this);
        layout->addWidget(ok);
        connect(ok, &QPushButton::clicked, this, &QWidget::close);
    }
    // Stays false for the notice, so that its OK button gets through reject() even while a choice
    // is required.
    offersLanguages = !languages.isEmpty();
    for (const LanguageEntry& entry : languages) {
        auto* button = new QPushButton(QIcon(entry.flag), entry.name, this);
        button->setProperty("LANG", entry.folder);
        layout->addWidget(button);
        group->addButton(button);
    }
    // One connection serves all buttons; the slot tells them apart by their LANG property.
    connect(group, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &LanguageDialog::languageSelected);
}

void LanguageDialog::languageSelected(QAbstractButton* button)
{
    if (!button)
        return;
    const LanguageEntry entry = *LanguageRegistry::find(button->property("LANG").toString());
    QString fallback;
    // A translated language skips the question and goes on with an empty fallback.
    if (!entry.hasTranslation) {
        UserPrompt question;
        question.kind = UserPrompt::Question;
        question.title = windowTitle();
        question.text = fallbackQuestion();
        question.icon = QMessageBox::Question;
        question.buttons = QMessageBox::NoButton;
        question.defaultButton = QMessageBox::NoButton;
        question.parent = this;
        question.actions = { { QStringLiteral("Deutsch"), QIcon(languagePath(QStringLiteral("DE/flag.png"))) },
                             { QStringLiteral("English"), QIcon(languagePath(QStringLiteral("GB/flag.png"))) } };
        // The action number follows the order of the list above: 0 is Deutsch and gives "de", any
        // other result gives "gb".
        fallback = askUser(question).action == 0 ? QStringLiteral("de") : QStringLiteral("gb");
    }
    LanguageRegistry::setLanguage(entry.folder, fallback);
    // Must come before close(): closing a visible dialog calls reject(), which would keep it open
    // while the flag is set.
    choiceRequired = false;
    close();
}

// Returning without calling the base class leaves the dialog visible, and QDialog then ignores the
// close request as well.
void LanguageDialog::reject()
{
    // The program must not run without a language: its texts, its rules
    // and their folder all come from it.
    if (offersLanguages && (choiceRequired || LanguageRegistry::current()->folder.isEmpty()))
        return;
    QDialog::reject();
}
