// The dialog that sets the program's language: one button with flag and name
// per installed language (only those with a rules database when asked), or
// a notice that the installation lacks its languages. Choosing a language
// whose program texts are not translated first asks, through askUser(),
// whether the untranslated texts are to be shown in German or English. The
// choice goes to LanguageRegistry::setLanguage, which makes every window
// re-caption itself; then the dialog closes. While no language is chosen
// (the owner's first start, requireChoice()) or none is in force, the dialog
// cannot be left without choosing one: Escape and the window's close button
// leave it open (the notice of a damaged installation closes as always).
// The owner runs it modally through runDialog() as often as needed; it is
// built once.
#pragma once

#include <QDialog>

class QAbstractButton;

class LanguageDialog : public QDialog
{
    Q_OBJECT

public:
    LanguageDialog(bool onlyWithRules, QWidget* parent);

    // Whether the next run must end with a language chosen, as on a start
    // with none stored, whatever language the start speaks meanwhile.
    void requireChoice(bool required) { choiceRequired = required; }

public slots:
    void languageSelected(QAbstractButton* button);
    // Escape and the close button: refused while a choice is required or
    // no language is in force.
    void reject() override;

private:
    // The dialog shows language buttons, not the installation notice.
    bool offersLanguages = false;
    bool choiceRequired = false;
};
