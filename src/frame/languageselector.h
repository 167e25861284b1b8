// An editable combo box that picks one of the installed languages as data
// (an athlete's language), not the program's language. Its rows are an
// empty first row and the names of the installed languages, sorted; a
// language given by code or name selects its row, any other text is
// inserted in its alphabetical place. Users follow the combo box's own
// signals and read currentText().
#pragma once

#include "core/languageregistry.h"

#include <QComboBox>
#include <QList>

class LanguageSelector : public QComboBox
{
    Q_OBJECT

public:
    LanguageSelector(QWidget* parent, const QString& language);

    // Takes the installed languages (with or without rules) and selects the
    // language.
    void fill(const QString& language);
    // Selects the row of a language code or name, or of the text itself
    // (ignoring case); inserts the text in its place when no row has it. An
    // empty text selects the empty first row.
    void setCurrentLanguage(const QString& language);

public slots:
    void currentChanged(int idx);

private:
    QList<LanguageEntry> m_languages;
};
