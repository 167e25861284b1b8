// The two views of a club record used by the club editor: VereinView with
// name, nation, federation, number and logo, and AnsprechpartnerView with
// the club's contact person ("Fachwart") and the contact's address. Both
// work directly on a Club the caller owns and keeps alive: every input
// writes its (simplified) value into the record at once, updateAll() writes
// the record back into the inputs.
//
// Only the editing form exists: the read-only form of VereinView has no
// user, so readOnly is accepted there and changes nothing.
#pragma once

#include <QGroupBox>
#include <QPixmap>
#include <QString>

class AddressDB;
class Club;
class JorvLineEdit;
class LogoInput;
class NationSelector;
class QLineEdit;
class QMouseEvent;

class VereinView : public QGroupBox
{
    Q_OBJECT
public:
    VereinView(QWidget* parent, AddressDB* db, Club* club, bool readOnly);

signals:
    void focused();

public slots:
    void updateAll();
    void emitFocused();
    void slotVereinInput(QString input);
    void slotNationInput(QString input);
    void slotVerbandInput(QString input);
    void slotNummerInput(QString input);
    void slotLogoInput();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    AddressDB* db;
    Club* club;
    QLineEdit* name = nullptr;
    JorvLineEdit* verband = nullptr;
    JorvLineEdit* nummer = nullptr;
    NationSelector* nation = nullptr;
    LogoInput* logo = nullptr;
};

class AnsprechpartnerView : public QGroupBox
{
    Q_OBJECT
public:
    AnsprechpartnerView(QWidget* parent, Club* club, bool readOnly);

signals:
    void focused();

public slots:
    void updateAll();
    void emitFocused();
    // Only text the user typed reaches the contact's names: the display
    // name shown by updateAll() would not split back into the same names.
    void slotFachwartInput(QString input);
    void slotPLZInput(QString input);
    void slotOrtInput(QString input);
    void slotStrInput(QString input);
    void slotTelInput(QString input);
    void slotFaxInput(QString input);
    void slotEmailInput(QString input);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Club* club;
    JorvLineEdit* fachwart;
    JorvLineEdit* plz;
    JorvLineEdit* ort;
    JorvLineEdit* str;
    JorvLineEdit* tel;
    JorvLineEdit* fax;
    JorvLineEdit* email;
};
