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
// competition to every creator before a run.
//
// Where the competition is one the file names (the office's current one,
// followCompetition()), the dialog reads it before every run
// (readCompetition()). While the file would not give it, the dialog shows
// the file's state instead of making documents of another competition: it
// reads it again once the file is free, and an output pressed meanwhile
// reads it again first and, still refused, makes nothing and says why in
// one box.
#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>

#include <functional>

class DocCreator;
class JorvDB;
class QButtonGroup;
class QGridLayout;
class QGroupBox;
class QLabel;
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
    // The competition is the one current() answers, asked inside a read of
    // db.
    void followCompetition(JorvDB* db, std::function<int()> current);
    // Reads the followed competition and hands it to every creator; false,
    // with the file's state shown, when the file would not give it. True
    // without a followed competition.
    bool readCompetition();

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
    // The chosen creator when its document can be made now; null when none
    // is chosen or, with the user told why, when the file would not give
    // the followed competition.
    DocCreator* ready();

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

private:
    QLabel* fileState;
    QPointer<JorvDB> followedDB;
    std::function<int()> currentCompetition;
    // The file would not give the followed competition, and why.
    bool unread = false;
    QString unreadReason;
};
