/*
 * Fills a combo box with the built-in nation codes and, when it is editable, checks typed text as
 * it changes. The four constructors differ only in how they pass their arguments to build(), which
 * sets up list, validator and completer before setNation() picks the starting code.
 */
#include "nationselector.h"

#include "core/nameicon.h"

#include <QCompleter>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

Validator::Validator(const QRegExp& regExp, QObject* parent) : QRegExpValidator(regExp, parent)
{
}

QValidator::State Validator::validate(QString& input, int& pos) const
{
    // Capitals come first because the selector's expression matches only A to Z; the caller's
    // string itself is changed.
    input = input.toUpper();
    const State state = QRegExpValidator::validate(input, pos);
    if (auto* widget = qobject_cast<QWidget*>(parent())) {
        // A fresh palette carries no red, so the third letter clears the colour: "GE" is
        // intermediate and red, "GER" acceptable.
        QPalette palette;
        if (state != Acceptable)
            palette.setColor(widget->foregroundRole(), Qt::red);
        widget->setPalette(palette);
    }
    return state;
}

NationSelector::NationSelector(QWidget* parent, const char* code) : QComboBox(parent)
{
    build(true, code);
}

NationSelector::NationSelector(QWidget* parent, const QString& code) : QComboBox(parent)
{
    // The temporary UTF-8 bytes live until build() returns.
    build(true, code.toUtf8().constData());
}

NationSelector::NationSelector(bool editable, QWidget* parent, const char* code) : QComboBox(parent)
{
    build(editable, code);
}

NationSelector::NationSelector(bool editable, QWidget* parent, const QString& code)
    : QComboBox(parent)
{
    build(editable, code.toUtf8().constData());
}

NationSelector::~NationSelector()
{
    // Runs before the base class destroys the line edit; if that went earlier, the QPointer is
    // null and nothing is deleted twice.
    delete m_validator;
}

void NationSelector::build(bool editable, const char* code)
{
    setEditable(editable);
    // An editable combo box completes typed text by itself.
    Nations::defaultCodes(m_codes);
    addItems(m_codes);
    if (QLineEdit* edit = lineEdit()) {
        edit->setMaxLength(3);
        m_validator = new Validator(QRegExp(QStringLiteral("[A-Z]{3}")), edit);
        edit->setValidator(m_validator);
        // A completer works only on an editable combo box.
        auto* completer = new QCompleter(m_codes, this);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        setCompleter(completer);
    }
    setInputMethodHints(Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText);
    setNation(code);
}

void NationSelector::setNation(const char* code)
{
    if (!code)
        return;
    const QString text = QString::fromUtf8(code);
    const int index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        setCurrentIndex(index);
        // Text typed over the item that was current already goes too.
        if (isEditable() && currentText() != text)
            setEditText(text);
        return;
    }
    // A second unlisted code overwrites the first, so the list never grows.
    setCurrentIndex(0);
    setItemText(0, text);
}
