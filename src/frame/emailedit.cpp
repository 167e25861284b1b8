/*
 * Checks the text at each change with the field's own validator and recolours it through the style
 * sheet.
 */
#include "emailedit.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

EmailEdit::EmailEdit(QWidget* parent) : QLineEdit(parent)
{
    setValidator(emailValidator(this));
    connect(this, &QLineEdit::textChanged, this, &EmailEdit::adjustTextColor);
}

QRegularExpressionValidator* EmailEdit::emailValidator(QObject* parent)
{
    const QRegularExpression pattern(QStringLiteral(R"(\b\S+@[A-Z0-9.-]+\.[A-Z]{2,4}\b)"),
                                     QRegularExpression::CaseInsensitiveOption);
    return new QRegularExpressionValidator(pattern, parent);
}

void EmailEdit::adjustTextColor()
{
    // validate() takes both arguments by non-const reference and therefore needs local variables.
    QString input = text();
    int pos = 0;
    const QValidator* check = validator();
    const bool complete = check && check->validate(input, pos) == QValidator::Acceptable;
    setStyleSheet(complete ? QStringLiteral("QLineEdit { color: black;}")
                           : QStringLiteral("QLineEdit { color: red;}"));
}
