// The line edit of the club views: a read-only look without frame that
// reports clicks as focused(), red text while its validator rejects the
// input, and the start of the text shown after a programmatic change.
#pragma once

#include <QLineEdit>

class QMouseEvent;

class JorvLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit JorvLineEdit(QWidget* parent);

    // Read-only: the base background without frame, a click reported to
    // the parent's slot emitFocused() when it has one; editable: the text
    // background with frame.
    virtual void setReadOnly(bool readOnly);

signals:
    // A mouse release on the read-only line edit.
    void focused();

public slots:
    // Sets the text and shows its start.
    virtual void setText(QString text);
    // Black while the input is acceptable (or without validator), else red.
    void adjustTextColor();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
