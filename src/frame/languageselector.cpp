/*
 * Fills the combo box with sorted language names and maps a language code to its name through
 * m_languages, which fill() must load before setCurrentLanguage() can look a code up.
 */
#include "languageselector.h"

#include <QDebug>

#include <algorithm>

LanguageSelector::LanguageSelector(QWidget* parent, const QString& language) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::InsertAlphabetically);
    fill(language);
    // Connected after fill(), so the first filling does not reach currentChanged().
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &LanguageSelector::currentChanged);
}

void LanguageSelector::fill(const QString& language)
{
    m_languages = LanguageRegistry::languages(false);
    QStringList names;
    for (const LanguageEntry& entry : qAsConst(m_languages))
        names << entry.name;
    std::sort(names.begin(), names.end());
    clear();
    addItem(QString());
    addItems(names);
    setCurrentLanguage(language);
}

void LanguageSelector::setCurrentLanguage(const QString& language)
{
    qDebug() << "LanguageSelector::setCurrentLanguage" << language;
    QString text = language;
    for (const LanguageEntry& entry : qAsConst(m_languages)) {
        if (entry.folder == language || entry.name == language) {
            text = entry.name;
            break;
        }
    }
    // The first row that sorts after the text marks its place: with rows "", "Deutsch", "English",
    // the text "Dansk" goes in at row 1, before "Deutsch".
    for (int row = 0; row < count(); ++row) {
        const int order = itemText(row).compare(text, Qt::CaseInsensitive);
        if (order == 0) {
            setCurrentIndex(row);
            return;
        }
        if (order > 0) {
            insertItem(row, text);
            setCurrentIndex(row);
            return;
        }
    }
    // No row equals the text or sorts after it, so it goes last.
    addItem(language);
    setCurrentIndex(count() - 1);
}

void LanguageSelector::currentChanged(int idx)
{
    qDebug() << "currentChanged" << idx << currentText();
}
