// The combo box for a three-letter nation code. It offers the built-in
// nation codes; an editable selector accepts only letters while typing,
// shows them as capitals and keeps the text red until three are typed.
//
// Validator is the check behind it: it upper-cases the input, validates it
// against its regular expression and paints the text of its parent widget
// red unless the input is acceptable.
#pragma once

#include <QComboBox>
#include <QPointer>
#include <QRegExpValidator>
#include <QStringList>

class Validator : public QRegExpValidator
{
public:
    Validator(const QRegExp& regExp, QObject* parent);

    State validate(QString& input, int& pos) const override;
};

class NationSelector : public QComboBox
{
public:
    // Editable selectors showing code (a QString code is passed on as
    // UTF-8; a null char pointer shows the first built-in code).
    NationSelector(QWidget* parent, const char* code);
    NationSelector(QWidget* parent, const QString& code);
    NationSelector(bool editable, QWidget* parent, const char* code);
    NationSelector(bool editable, QWidget* parent, const QString& code);
    ~NationSelector() override;

    // Makes the first item equal to code current and shows code, also over
    // text typed into the field. A code that is not offered replaces the
    // text of item 0 and is shown as passed. Null changes nothing.
    void setNation(const char* code);

private:
    void build(bool editable, const char* code);

    // The line edit holds it too; it goes when the line edit goes.
    QPointer<Validator> m_validator;
    QStringList m_codes;
};
