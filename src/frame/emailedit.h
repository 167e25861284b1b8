// A line edit for an e-mail address: its text stays red until the address
// looks complete (something, "@", a domain with a dot and a last part of 2 to
// 4 letters), then turns black. emailValidator() is the same check for other
// fields.
#pragma once

#include <QLineEdit>

class QRegularExpressionValidator;

class EmailEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit EmailEdit(QWidget* parent = nullptr);

    // A new validator of e-mail addresses (letter case ignored), owned by
    // parent.
    static QRegularExpressionValidator* emailValidator(QObject* parent);

public slots:
    void adjustTextColor();
};
