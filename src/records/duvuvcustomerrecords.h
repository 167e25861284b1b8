// The record sets the user keeps: national, continental and any other
// (club, regional or event) records.
//
// DuvuvCustomerRecords is such a set as a tab of the records dialog, with the
// behaviour of every set. DuvuvCustomerRecordsConfig is the dialog in which
// a set is created or changed; its page DuvuvCustomerConfig edits every
// stored item of the set: which cells hold a record (check boxes), the
// conditions, type, nation or nation lists, title, icon, homepage, update
// address and approval form. The page writes to the store only in save(),
// all of the set in one savepoint or nothing; a text the store cannot hold,
// a set name that no longer fits into the list of set names and a write the
// file refuses are told in the save's box, the page keeping what was typed.
// Every other slot changes widgets and the modified flag. A new set gets its
// set name when it is saved: the nation code of a national set, otherwise
// the title without blanks, apostrophes and semicolons.
//
// Boxes go through askUser(), the file choices through its open-file
// prompt, the condition preview through runDialog().
#pragma once

#include "frame/jorvdialog.h"
#include "records/duvuvrecordsbase.h"

class MRichTextEdit;
class NationSelector;
class QComboBox;
class QLabel;
class QLineEdit;

class DuvuvCustomerRecords : public DuvuvRecordsBase
{
public:
    DuvuvCustomerRecords(const QString& setName, QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement);
};

class DuvuvCustomerConfig : public DuvuvRecordsBase
{
    Q_OBJECT

public:
    // An empty set name edits a new set.
    DuvuvCustomerConfig(const QString& setName, QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement);

    bool isModified() const { return changed; }
    // Checks the page and stores the set; true when it was stored.
    bool save();

    // The longest stored set name, in bytes of UTF-8.
    static const int maxSetNameBytes = 47;

public slots:
    void enableNation(int index);
    void enableBlackWhiteList(int index);
    void browseFile();
    void testHomepage();
    void testApproval();
    void preview();
    void browseIcon();
    void displayIcon();
    void setIconByNation();
    void modified();

protected:
    QWidget* createCell(int diszi, int ak, int gender) override;

private:
    // The open-file prompt starting at the edit's text; a chosen file
    // becomes the text. True when one was chosen.
    bool chooseFile(const QString& title, QLineEdit* edit);
    // The set name a new set gets with this type and title.
    QString newSetName(int type, const QString& title) const;
    // Why the first text to be stored that the store would refuse cannot be
    // stored, naming its field, as a message; empty when the store takes
    // them all.
    QString refusedText(const QStringList& names, const QStringList& texts) const;

    QLineEdit* nameEdit = nullptr;
    QLineEdit* homepageEdit = nullptr;
    QLineEdit* approvalEdit = nullptr;
    QLineEdit* whitelistEdit = nullptr;
    QLineEdit* blacklistEdit = nullptr;
    QLineEdit* updateEdit = nullptr;
    QWidget* nationRow = nullptr;
    QWidget* listBox = nullptr;
    NationSelector* nationSelector = nullptr;
    QComboBox* typeCombo = nullptr;
    QLabel* iconLabel = nullptr;
    QLineEdit* iconEdit = nullptr;
    MRichTextEdit* conditionEdit = nullptr;
    // The editor's HTML of the stored condition.
    QString loadedCondition;
    // The nation lists as stored when the page was made: a continental
    // type chosen again shows them without reading the file.
    QString storedWhitelist;
    QString storedBlacklist;
    bool changed = false;
};

class DuvuvCustomerRecordsConfig : public JorvDialog
{
    Q_OBJECT

public:
    // An empty set name edits a new set. The parent is not used: the dialog
    // is a top-level window.
    DuvuvCustomerRecordsConfig(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement,
                               const QString& setName);

    bool modified() override;
    DuvuvCustomerConfig* configPage() const { return page; }

public slots:
    bool save() override;

private:
    DuvuvCustomerConfig* page;
};
