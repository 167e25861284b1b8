// The record check after every received score sheet: the starter's final
// score is compared with every listed record set, all of them read with the
// sheet as one state of the file before anything is asked; nation and condition
// questions are asked where a set needs them, the first record is announced
// (big message and recordAchieved) and every accepted set gets the new value
// and opens its approval form.
//
// The object lives for one check and never builds a tab: it only switches
// the set name of its accessors. All state of a check is kept in locals, so
// that a sheet arriving while a question is open (the questions run nested
// event loops) cannot disturb it.
#pragma once

#include "records/duvuvrecordsbase.h"

class DuvuvRecordChecker : public DuvuvRecordsBase
{
    Q_OBJECT
public:
    DuvuvRecordChecker(RorezarivIvezeDB* db, ReglementDB* reglement);

    // True when no listed set is outdated three days after the current
    // competition's date; otherwise the list of sets is shown and false.
    // Sets the file would not give are told as such, and false.
    bool checkOutdated(QWidget* parent);
    void showRecordMessage(const QString& name, const QString& score, const QString& title);

public slots:
    // False when the file would not give the sheet or the sets (another
    // program holds it): nothing was asked, announced or stored, and the
    // check is to be made again once the file is free.
    bool checkRecord(int WbID);

signals:
    void recordAchieved(int StartNr, QString name);
};
