// The entries importer over one received score-sheet header (VeltoStarter):
// the club with its federation, the athletes, the entry with its exercise
// codes, the rules year, the start number as sheet id and the absence or
// medical certificate as one judgement. A Chief station imports the sheet
// the office sent through it.
//
// The record is not owned: it points into the received message and lives
// only while the codec announces it. setStarter() turns its multi-byte
// fields from network into host order in place, so it is called once per
// record. Without a record every pass answers its default (no clubs, no
// persons, no entry, rules 2006, sheet id -1, no judgement).
#pragma once

#include "model/meldeimporter.h"
#include "net/netrecords.h"

#include <QDate>

class NetImport : public MeldeImporter
{
    Q_OBJECT

public:
    explicit NetImport(NetStarter_t* starter);
    ~NetImport() override;

    // Keeps the record and converts it to host order (not a null one).
    void setStarter(NetStarter_t* starter);
    // Status 3: the sheet runs out of competition.
    bool isOOC() const;

    // A packed birth date ((year % 100) × 512 + (month − 1) × 32 + day) in
    // the century that puts it at or before currentYear; invalid when the
    // packed day or month is none (0xFFE0: no date).
    static QDate birthDate(quint16 packed, int currentYear);

public slots:
    bool readVereine() override;
    bool readSportler() override;
    int getReglement() override;
    // Empties list and makes it own its records; then one judgement for the
    // sheet: state 6 (absent) for status 1, none for 0 and 3 (out of
    // competition), state 5 (medical certificate) for any other status.
    // Whether the list is not empty.
    int getWertungen(WertungList& list) override;
    int getWbId() override;
    bool readStarter() override;

private:
    NetStarter_t* record = nullptr;
};
