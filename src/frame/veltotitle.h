// The title band of the office's phase windows and of some dialogs: a
// centred, white, bold text two sizes larger than normal on a dark green
// band. The text is put into rich text as it is given; callers escape data
// texts themselves.
#pragma once

#include <QLabel>

class VeltoTitle : public QLabel
{
    Q_OBJECT
public:
    explicit VeltoTitle(QWidget* parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());
    explicit VeltoTitle(const QString& text, QWidget* parent = nullptr,
                        Qt::WindowFlags f = Qt::WindowFlags());

public slots:
    // Shows the text in the title's white, bold and enlarged form.
    virtual void setText(const QString& text);

private:
    void setUpBand();
};
