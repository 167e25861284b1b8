// The print command's dialog: the user picks one of the document creators
// (a radio button each, its options widget beside it) and an output (print,
// preview, PDF, word processor, spreadsheet). The output buttons are enabled
// by what the chosen creator supports and call that creator's output slot;
// the dialog stays open.
//
// The creators are the owner's: it creates them, adds them once in the order
// they are to be listed and keeps them as long as the dialog; the dialog
// never deletes them. The options widgets belong to the dialog. The chosen
// creator and its options stay between runs; setCompetition() hands the
// competition to every creator before a run. The dialog asks the user
// nothing itself.
#pragma once

#include <QDialog>
#include <QList>

class DocCreator;
class QButtonGroup;
class QGridLayout;
class QGroupBox;
class QPushButton;

class PrintDialog : public QDialog
{
    Q_OBJECT

public:
    PrintDialog(QWidget* parent, int competitionId);
    ~PrintDialog() override;

    // Lists the creator below the others; the first one added is chosen.
    void addCreator(DocCreator* creator);
    void setCompetition(int id);

public slots:
    // Enables the options of the creator at that position and the outputs
    // it supports; an invalid position leaves print and preview only.
    void auswahlChanged(int id);
    // Re-evaluates the outputs of the chosen creator.
    void supportedOutputChanged();
    void printAll();
    void previewAll();
    void Pdf();
    void Html();
    void Xls();

protected:
    // The chosen creator, or null.
    DocCreator* chosen() const;

    QButtonGroup* creatorGroup;
    QPushButton* printButton;
    QPushButton* previewButton;
    QPushButton* officeButton;
    QPushButton* pdfButton;
    QPushButton* excelButton;
    QGridLayout* choiceGrid;
    QGroupBox* choiceBox;
    int competitionId;
    QList<DocCreator*> creators;
};
