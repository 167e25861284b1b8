// The dialog "UCI + UEC Formulare": buttons that open the international
// federations' documents (rules for records and the ranking, the record
// forms, the ranking results workbook) with the desktop's default
// application. The documents lie in the folder "UCI" below the working
// directory; each button carries its document's relative path in the
// property "FILE". A missing document or a desktop that cannot open it is
// told in a box; the dialog stays open either way. It deletes itself when
// closed.
#pragma once

#include <QDialog>

class QLabel;

class UciFormularDialog : public QDialog
{
    Q_OBJECT

public:
    explicit UciFormularDialog(QWidget* parent);

public slots:
    void openFormular();

private:
    QLabel* m_hint;
};
