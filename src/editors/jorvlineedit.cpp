/*
 * Keeps a line edit's look in step with its state: the read-only switch decides frame and
 * background and turns mouse releases into a signal, while each text change has the validator's
 * verdict recolour the text.
 */
#include "jorvlineedit.h"

#include <QMouseEvent>
#include <QPalette>

JorvLineEdit::JorvLineEdit(QWidget* parent) : QLineEdit(parent)
{
    setInputMethodHints(Qt::ImhNoPredictiveText);
    connect(this, &QLineEdit::textChanged, this, &JorvLineEdit::adjustTextColor);
}

void JorvLineEdit::setReadOnly(bool readOnly)
{
    if (readOnly) {
        setBackgroundRole(QPalette::Base);
        setFrame(false);
        QWidget* parent = parentWidget();
        // Looked up by name, since the parent may be any widget; the unique connection keeps
        // repeated calls from delivering focused() twice.
        if (parent && parent->metaObject()->indexOfSlot("emitFocused()") >= 0)
            connect(this, SIGNAL(focused()), parent, SLOT(emitFocused()), Qt::UniqueConnection);
    } else {
        setBackgroundRole(QPalette::Text);
        setFrame(true);
    }
    QLineEdit::setReadOnly(readOnly);
}

void JorvLineEdit::setText(QString text)
{
    QLineEdit::setText(text);
    setCursorPosition(0);
}

void JorvLineEdit::adjustTextColor()
{
    if (!validator() || hasAcceptableInput())
        setStyleSheet(QStringLiteral("QLineEdit { color: black;}"));
    else
        setStyleSheet(QStringLiteral("QLineEdit { color: red;}"));
}

void JorvLineEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (isReadOnly()) {
        emit focused();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}
