// The dialog "Optionen": every page of the settings that belong to one
// competition and are not competition data proper, in tabs: "Allgemein",
// "Disziplinen", "Startgemeinschaften", "Zeiten", "Nenngeld", "Quali" (only
// when the file tells a qualification competition as the dialog is built,
// or, while another program holds it then, once it is free), "Faktoren" and
// "Print".
//
// Each page reads its settings when it is built and stores every change at
// once, so the dialog has only a close button and stores nothing itself. It
// does not close while a decimal box holds a text that is no number: that
// box's page comes to the front and a warning says why (Escape in the box
// gives up the text). A box the user cannot see there (the cell of a class
// not offered, a time switched off) gives up its text and keeps the value it
// stored: it never holds the dialog up.
// The pages are never narrower than all their tabs side by side; they
// scroll where the dialog's room is smaller than they are, "Schließen"
// below them in sight.
// factorsChanged() repeats the factor page's signal: it fires once when the
// factor page is hidden (tab switch or closing the dialog) after factors
// were changed. The openers run it modally and delete it when it closes.
#pragma once

#include <QDialog>

#include <functional>

class QTabWidget;
class ReglementDB;
class RorezarivIvezeDB;

class DuvuvOptionen : public QDialog
{
    Q_OBJECT

public:
    DuvuvOptionen(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement);
    ~DuvuvOptionen() override;

    // The dialog made for the table of office dialogs: factorsChanged is
    // called on every factorsChanged() of the dialog.
    static QDialog* create(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement,
                           std::function<void()> factorsChanged);

    // Refused while a decimal box holds a text that is no number.
    void done(int result) override;

signals:
    void factorsChanged();

private:
    // Adds the page "Quali" when the file tells a qualification
    // competition; while another program holds the file, once it is free.
    void addQualiPage();

    RorezarivIvezeDB* db;
    ReglementDB* reglement;
    QTabWidget* tabs = nullptr;
};
