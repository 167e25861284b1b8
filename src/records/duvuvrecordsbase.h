// One record set: a named list of record scores, one per discipline, record
// category (5 pupils, 6 juniors, 7 elite) and gender (1 open, 2 women), with
// its title, type, conditions, nation lists, approval form, homepage, web
// update address and the dates of the last update and the last homepage
// check. Everything lives in the property store of the open competition
// database under keys made from the set name ("Record<name>_title", ...);
// the names of all sets are the property "Record_List".
//
// The object is at once the accessor of the set chosen by its name and the
// widget showing that set as a tab of the records dialog: the discipline
// grid with one value cell per class, the conditions, an approval button,
// the update button of the web update, the two date labels and a homepage
// button. The record check uses the same accessors without a tab and
// switches the set name from set to set.
//
// Keys are at most 63 bytes long: a set name longer than 47 bytes of UTF-8
// reads only defaults and writes nothing (a warning is logged).
//
// Every setter answers whether the store took the value: a text the store
// cannot hold exactly (JorvProps::refusal()), a write the file refuses or a
// set name too long for its keys is not stored, and the reason is in
// JorvProps::lastError(). The list of set names is one text as well, so it
// holds only as many sets as their names fit into it.
#pragma once

#include "core/jorvdb.h"
#include "core/jorvprops.h"
#include "frame/duvuvoptionendiszitable.h"

#include <QByteArray>
#include <QDate>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <QUrl>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;
class QTextBrowser;

// Types of a set ("Record<name>_type", 5 when missing).
enum RecordSetType {
    RecordWorld = 0,       // built in
    RecordContinental = 1, // white list counts, other nations are asked
    RecordNational = 2,    // only the white list counts
    RecordBestEver = 3,    // WB, web service
    RecordBestOfYear = 4,  // WJB, web service
    RecordOther = 5,       // no nation condition
};

class DuvuvRecordsBase : public DuvuvOptionenDisziTable
{
    Q_OBJECT

public:
    DuvuvRecordsBase(const QString& setName, QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement);
    ~DuvuvRecordsBase() override;

    // The tab icon; here the picture file named by the set's icon key.
    virtual QIcon icon();
    // Lower bound of a value cell.
    virtual double minimumValue(int diszi, int ak, int gender);
    // Builds the tab; call once, after the fixed data of a subclass are
    // written.
    virtual void buildTab();
    // Parses a reply of the web update; answers the number of lines taken.
    virtual int processResponse(const QString& reply);

    QString setName() const { return name; }
    void setSetName(const QString& setName) { name = setName; }

    QString getTitle() const;
    bool setTitle(const QString& text);
    int getType() const;
    bool setType(int type);
    QString getCondition() const;
    bool setCondition(const QString& text);
    QString getApproval() const;
    bool setApproval(const QString& text);
    QString getHomepage() const;
    bool setHomepage(const QString& text);
    QString getUpdateURL() const;
    bool setUpdateURL(const QString& text);
    QString getIconFile() const;
    bool setIconFile(const QString& text);
    QString getWhitelist() const;
    bool setWhitelist(const QString& text);
    QString getBlacklist() const;
    bool setBlacklist(const QString& text);

    // Points of a record; 0 outside the categories 5..7 and for the women
    // of the 6er disciplines, 10.001 for a missing key.
    double getValue(int diszi, int ak, int gender) const;
    // Stores int(100 × value + 0.3) hundredths; nothing outside 5..7.
    bool setValue(int diszi, int ak, int gender, double value);
    // Shows a value received from the web in its cell and stores it.
    void setCellValue(int diszi, int ak, int gender, double value);

    // Stores date (today when null) as the last update (updated) or the
    // last homepage check.
    void setDate(bool updated, const QDate* date);
    QDate getDate(bool updated) const;
    // Both dates more than 14 days before date.
    bool isOutdated(const QDate& date) const;

    // The stored list; ask it inside a read of the file, which tells a list
    // the file would not give from an empty one.
    static QStringList getRecordList();
    // Why the name cannot be added to the list of set names (the names
    // would not fit into one stored text together, or the file would not
    // give the list); empty when it can.
    static QString recordListRefusal(const QString& setName);
    // False, with the reason in JorvProps::lastError(), when the name was
    // not added.
    static bool addToRecordList(const QString& setName);
    // The set's own keys stay in the store. False, with the reason in
    // JorvProps::lastError(), when the list was not changed.
    static bool removeFromRecordList(const QString& setName);

    bool isConfigurable() const;

    // Opens a file or web address with the desktop's default program; a
    // missing local file or a failing desktop is told in a box. True when
    // no box was needed.
    static bool openDocument(QWidget* parent, const QUrl& url);
    // The address of a stored text: a URL with a scheme, else a local path
    // (relative to the working folder).
    static QUrl urlFromText(const QString& text);

    // Codes of a discipline name of a web reply; discipline 0: no
    // discipline.
    static int disciplineFromName(const QString& name);
    static int categoryFromName(const QString& name);
    static int genderFromName(const QString& name);

    // The first day of the day numbers.
    static QDate dayZero();

public slots:
    virtual void input(double factor);
    void showHomepage();
    void showApprovalSheet();
    void updateFromHttp();
    void response(QNetworkReply* reply);

protected:
    QWidget* createCell(int diszi, int ak, int gender) override;
    // The label of a date as the file holds it; unchanged while the file
    // would not give it.
    void refreshDateLabel(bool updated);
    // A text of the set (get) as one read of the file; false, after a box
    // with the file's state, when it would not give it.
    bool readText(QString (DuvuvRecordsBase::*get)() const, QString& text);
    // The full key of a suffix; empty (and a warning) when it would be
    // longer than 63 bytes.
    QByteArray key(const char* suffix) const;
    QString text(const char* suffix) const;
    bool storeText(const char* suffix, const QString& value);
    bool storeNumber(const char* suffix, int value);
    // Runs steps as one change of the file (a savepoint), so that what they
    // read is what they change: a file that refuses it gets none of it.
    template <class Steps>
    static void inOneChange(const char* savepoint, Steps steps)
    {
        if (JorvDB* file = JorvProps::database()) {
            if (!file->inSavepoint(savepoint, [&steps] {
                    steps();
                    return true;
                }))
                qWarning("DuvuvRecordsBase: %s not written: %s", savepoint, qPrintable(file->lastError));
        } else {
            steps();
        }
    }
    // Takes the reply lines with at least minFields fields, the value in
    // field valueField (from 0); only lines naming a cell that exists and
    // holding a value of 10.00 to 300.00 are stored and counted.
    int takeReplyLines(const QString& reply, int minFields, int valueField);

    QUrl updateUrl;
    QNetworkAccessManager* network = nullptr;
    QPushButton* updateButton = nullptr;
    QLabel* updatedLabel = nullptr;
    QLabel* checkedLabel = nullptr;
    QTextBrowser* conditionView = nullptr;
    QString name;

private:
    // recordListRefusal(), with names the list the name would be added to.
    static QString listRefusal(const QString& setName, QStringList& names);
};
